// The texture library: thumbnails of images that Pillow makes (BMP, PNG, TGA, JPEG, odd sizes, a
// damaged file) against Pillow's own pixels under the nearest-pixel rule, the dialog's listing of a
// texture folder, its buttons, its cache, the 3D view's one dialog and its return on reactivation, and
// a screenshot of the thumbnails.
#include "DesignWindow.h"
#include "DialogControls.h"

#include "platform/Prompt.h"
#include "sys/SysManager.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "qorb/Image.h"
#include "testsupport/TestHome.h"
#include "ui/frame/EasyBitmap.h"
#include "ui/frame/ModelViewDialogs.h"
#include "ui/frame/TextureSettingDlg.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

#include <QImage>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace frametest;
namespace fs = std::filesystem;

namespace {

bool HavePil() {
    static int have = -1;
    if (have < 0) have = std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") == 0;
    return have == 1;
}

void PythonWritesTextures(const fs::path& dir, const std::string& script, const std::string& args) {
    const fs::path py = dir / "make.py";
    std::ofstream(py) << script;
    const std::string cmd = "/usr/bin/python3 " + py.string() + " " + args;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// Pillow writes name (w x h, a colour pattern) and the N x N thumbnail of its own decode by the
// nearest-pixel rule, as raw RGB rows, to name.expect.
void MakeImage(const fs::path& dir, const std::string& name, int w, int h, int N) {
    PythonWritesTextures(dir,
           "import sys\nfrom PIL import Image\n"
           "name, w, h, n = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])\n"
           "im = Image.new('RGB', (w, h))\n"
           "im.putdata([((x * 37 + y * 11) % 256, (x * 5 + y * 71) % 256, (x * y * 13 + 40) % 256)"
           " for y in range(h) for x in range(w)])\n"
           "im.save(name)\n"
           "back = Image.open(name).convert('RGB')\n"
           "out = bytearray()\n"
           "for y in range(n):\n"
           "    sy = int(y * h / n + 0.5)\n"
           "    for x in range(n):\n"
           "        sx = int(x * w / n + 0.5)\n"
           "        out += bytes(back.getpixel((sx, sy))) if sx < w and sy < h else b'\\0\\0\\0'\n"
           "open(name + '.expect', 'wb').write(out)\n",
           (dir / name).string() + " " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(N));
}

std::string Bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

int MaxDiff(const QImage& thumb, const std::string& expect) {
    int worst = 0;
    const int n = thumb.width();
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const QRgb c = thumb.pixel(x, y);
            const unsigned char* e = reinterpret_cast<const unsigned char*>(expect.data()) + 3 * (y * n + x);
            worst = std::max({worst, std::abs(qRed(c) - e[0]), std::abs(qGreen(c) - e[1]), std::abs(qBlue(c) - e[2])});
        }
    return worst;
}

} // namespace

TEST(Thumbnail, NearestPixelRuleOnATwoByTwoImageAtFour) {
    qorb::CImagePixel img;
    img.SetSize(2, 2);
    img(0, 0) = qorb::CiColor(10, 20, 30, 255);
    img(1, 0) = qorb::CiColor(40, 50, 60, 255);
    img(0, 1) = qorb::CiColor(70, 80, 90, 255);
    img(1, 1) = qorb::CiColor(100, 110, 120, 255);
    const std::vector<std::uint8_t> rows = CEasyBitmap::MakeThumbnailDib(img, 4);
    ASSERT_EQ(rows.size(), 4u * 12u);  // 12 bytes a row: already a multiple of 4
    // Columns 0, 1, 2 take source columns 0, 1, 1; column 3 falls outside and stays black; rows alike.
    const int src[4] = {0, 1, 1, -1};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const std::uint8_t* p = rows.data() + 12 * y + 3 * x;
            if (src[x] < 0 || src[y] < 0) {
                EXPECT_EQ(p[0] + p[1] + p[2], 0) << x << "," << y;
                continue;
            }
            const qorb::CiColor& c = img(unsigned(src[x]), unsigned(src[y]));
            EXPECT_EQ(p[0], c[0]) << x << "," << y;
            EXPECT_EQ(p[2], c[2]) << x << "," << y;
        }
    EXPECT_TRUE(CEasyBitmap::MakeThumbnailDib(img, 0).empty());
    EXPECT_TRUE(CEasyBitmap::MakeThumbnailDib(img, CEasyBitmap::kMaxThumbSize + 1).empty());
}

TEST(Thumbnail, PillowsImagesGiveItsPixelsAndADamagedOneIsSkipped) {
    if (!HavePil()) GTEST_SKIP() << "python3-pil is not installed";
    corvane::testing::ScopedHome home;
    CEasyBitmap::ClearCache();
    struct Case {
        const char* name;
        int w, h, N, tolerance;
    } cases[] = {
        {"a.bmp", 3, 5, 8, 0}, {"b.png", 7, 2, 5, 0},  {"c.tga", 33, 17, 16, 0},
        {"d.jpg", 40, 30, 12, 0}, {"E.BMP", 1, 1, 3, 0}, {"f.bmp", 101, 3, 64, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeImage(home.path(), c.name, c.w, c.h, c.N);
        CEasyBitmap bmp;
        ASSERT_TRUE(bmp.LoadThumbnail(CString((home.path() / c.name).string()), c.N));
        ASSERT_EQ(bmp.GetImage().width(), c.N);
        ASSERT_EQ(bmp.GetImage().height(), c.N);
        EXPECT_LE(MaxDiff(bmp.GetImage(), Bytes(home.path() / (std::string(c.name) + ".expect"))), c.tolerance);
    }
    // Damaged: a BMP cut short, a header claiming a huge image, and a ".gif" with no reader.
    const std::string good = Bytes(home.path() / "f.bmp");
    std::ofstream(home.path() / "cut.bmp", std::ios::binary) << good.substr(0, good.size() / 2);
    std::string huge = good;
    huge[18] = huge[19] = huge[20] = char(0x7f);  // width
    std::ofstream(home.path() / "huge.bmp", std::ios::binary) << huge;
    std::ofstream(home.path() / "x.gif", std::ios::binary) << good;
    for (const char* bad : {"cut.bmp", "huge.bmp", "x.gif", "missing.bmp"}) {
        CEasyBitmap bmp;
        EXPECT_FALSE(bmp.LoadThumbnail(CString((home.path() / bad).string()), 16)) << bad;
        EXPECT_TRUE(bmp.GetImage().isNull());
    }
}

namespace {

struct Library : ::testing::Test {
    void SetUp() override {
        ManagerInProgramHome();
        if (!HavePil()) GTEST_SKIP() << "python3-pil is not installed";
        CEasyBitmap::ClearCache();
        lib = home.path() / "Texture";
        fs::create_directories(lib);
        // "b.BMP" and "a.bmp" are listed; the mixed case, the PNG and the damaged one are not shown.
        for (const char* n : {"a.bmp", "b.BMP", "c.Bmp", "d.png"}) MakeImage(lib, n, 20, 12, 8);
        std::ofstream(lib / "bad.bmp", std::ios::binary) << "BM not really";
        ASSERT_TRUE(d.ok);
        d.frame->InitialUpdateFrame(d.doc.get(), FALSE);
        view = d.frame->m_pModelView;
    }
    std::vector<std::string> Items(CTextureSettingDlg& dlg) {
        std::vector<std::string> out;
        for (int i = 0; i < dlg.m_listTexture.GetItemCount(); ++i) out.push_back(dlg.m_listTexture.GetItemText(i).str());
        return out;
    }
    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    fs::path lib;
    MainWindow mw;
    Design d{mw};
    CModelView* view = nullptr;
};

} // namespace

TEST_F(Library, TheFoldersBmpFilesAreListedAfterTheClearEntry) {
    CTextureSettingDlg dlg(view);
    dlg.m_strTextureFolder = CString(lib.string());
    ASSERT_TRUE(dlg.Create(CTextureSettingDlg::IDD, view));
    dlg.LoadTextureList();
    while (dlg.DecodePending(10)) {}
    EXPECT_EQ(Items(dlg), (std::vector<std::string>{"清除", "a", "b"}));
    ASSERT_EQ(dlg.m_arrFiles.size(), 3u);
    EXPECT_EQ(dlg.m_arrFiles[0].str(), "清除");
    EXPECT_EQ(dlg.m_arrFiles[2].str(), (lib / "b.BMP").string());
    // Remove with nothing selected, or the clear entry, does nothing; then "a" goes.
    dlg.OnRemove();
    dlg.m_listTexture.Select(0);
    dlg.OnRemove();
    EXPECT_EQ(Items(dlg).size(), 3u);
    dlg.m_listTexture.Select(1);
    dlg.OnRemove();
    EXPECT_EQ(Items(dlg), (std::vector<std::string>{"清除", "b"}));
    EXPECT_EQ(dlg.m_arrFiles[1].str(), (lib / "b.BMP").string());
    EXPECT_TRUE(fs::exists(lib / "a.bmp"));  // files on disk stay
    // Loading from the library folder itself lists each texture twice.
    prompts.AnswerFiles({(lib / "a.bmp").string()});
    dlg.OnLoad();
    while (dlg.DecodePending(10)) {}
    EXPECT_EQ(Items(dlg), (std::vector<std::string>{"清除", "a", "b", "a", "b"}));
    // An empty folder shows the clear entry alone; a second listing decodes nothing new.
    const std::size_t cached = CEasyBitmap::CachedCount();
    dlg.LoadTextureList();
    while (dlg.DecodePending(10)) {}
    EXPECT_EQ(CEasyBitmap::CachedCount(), cached);
    dlg.m_strTextureFolder = CString((home.path() / "none").string());
    dlg.LoadTextureList();
    EXPECT_EQ(Items(dlg), std::vector<std::string>{"清除"});
    EXPECT_TRUE(prompts.Messages().empty());
    dlg.DestroyWindow();
}

TEST_F(Library, TheViewMakesOneDialogAndItReturnsOnReactivationOnlyWithTwoPieces) {
    view->ShowTextureSettingDlg();
    CTextureSettingDlg* first = view->m_pTextureDlg;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsWindowVisible());
    first->OnCancel();  // Close hides it
    EXPECT_FALSE(first->IsWindowVisible());
    view->ShowTextureSettingDlg();
    EXPECT_EQ(view->m_pTextureDlg, first);
    EXPECT_TRUE(first->IsWindowVisible());
    // No design: after deactivation it stays hidden.
    CWyModelViewDialogs::HideForDeactivation(*view);
    EXPECT_FALSE(first->IsWindowVisible());
    CWyModelViewDialogs::ShowAfterActivation(*view);
    EXPECT_FALSE(first->IsWindowVisible());
    // Two pieces (the trailing work slot counts): it comes back.
    qorb::ZModel* model = ModelOf(*d.doc, {Square(1, 0, 0, 10)});
    ASSERT_EQ(d.doc->GetUnwrappedMeshSize(), 2);
    (void)model;
    view->m_bTextureDlgWasVisible = true;
    CWyModelViewDialogs::ShowAfterActivation(*view);
    EXPECT_TRUE(first->IsWindowVisible());
    // The document's clean-up destroys it.
    d.doc->CleanResource();
    EXPECT_EQ(view->m_pTextureDlg, nullptr);
}

TEST_F(Library, AScreenshotShowsEachTexturesThumbnail) {
    // Large, plain colours, so the shot shows at a glance which thumbnail is which.
    PythonWritesTextures(lib,
           "import os, sys\nfrom PIL import Image\nos.chdir(sys.argv[1])\n"
           "for n, c in [('red', (220, 30, 30)), ('green', (30, 200, 60)), ('blue', (40, 60, 220))]:\n"
           "    Image.new('RGB', (300, 200), c).save(n + '.bmp')\n",
           lib.string());
    for (const char* n : {"a.bmp", "b.BMP"}) fs::remove(lib / n);
    CTextureSettingDlg dlg(view);
    dlg.m_strTextureFolder = CString(lib.string());
    ASSERT_TRUE(dlg.Create(CTextureSettingDlg::IDD, view));
    dlg.LoadTextureList();
    while (dlg.DecodePending(10)) {}
    dlg.ShowWindow(SW_SHOW);
    QTest::qWait(50);
    EXPECT_EQ(Items(dlg), (std::vector<std::string>{"清除", "blue", "green", "red"}));
    const QImage shot = dlg.GetSafeWidget()->grab().toImage();
    const fs::path out = fs::path(::testing::TempDir()) / "texture_dialog.png";
    shot.save(QString::fromStdString(out.string()));
    std::printf("screenshot: %s\n", out.string().c_str());
    // Each texture's colour is on screen, inside the list.
    QListWidget* list = dlg.m_listTexture.List();
    const QRect area = list->geometry();
    auto seen = [&](QRgb want) {
        for (int y = area.top(); y < area.bottom(); ++y)
            for (int x = area.left(); x < area.right(); ++x) {
                const QRgb c = shot.pixel(x, y);
                if (std::abs(qRed(c) - qRed(want)) + std::abs(qGreen(c) - qGreen(want)) + std::abs(qBlue(c) - qBlue(want)) < 6)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(seen(qRgb(220, 30, 30)));
    EXPECT_TRUE(seen(qRgb(30, 200, 60)));
    EXPECT_TRUE(seen(qRgb(40, 60, 220)));
    dlg.DestroyWindow();
}

namespace {

// The texture file and scene texture of each piece of the design.
std::vector<std::pair<std::string, int>> Textures(CWyDoc& doc) {
    std::vector<std::pair<std::string, int>> out;
    for (int i = 0; i + 1 < doc.GetUnwrappedMeshSize(); ++i) {
        const qorb::CToyMesh* p = doc.GetUnwrappedMesh(i);
        out.emplace_back(p->GetTexFileName().str(), p->GetTexIdx());
    }
    return out;
}

} // namespace

TEST_F(Library, ApplyAndClearAreEachOneUndoStepOnTheChosenPieces) {
    const std::string sample = std::string(CORVANE_SOURCE_DIR) + "/samples/bear.wy";
    if (!fs::exists(sample)) GTEST_SKIP() << "no sample design in this tree";
    ASSERT_TRUE(CSysManager::GetInstance()->LoadScene(CString(sample)));
    CSysManager::GetInstance()->ClearCurFile();
    qorb::ZModel* model = d.doc->GetModel();
    ASSERT_NE(model, nullptr);
    ASSERT_GT(d.doc->GetUnwrappedMeshSize(), 3);
    CModelEditEngine& engine = view->GetEditEngine();
    CTextureSettingDlg dlg(view);
    dlg.m_strTextureFolder = CString(lib.string());
    ASSERT_TRUE(dlg.Create(CTextureSettingDlg::IDD, view));
    dlg.LoadTextureList();
    while (dlg.DecodePending(10)) {}
    ASSERT_EQ(Items(dlg), (std::vector<std::string>{"清除", "a", "b"}));
    const auto bare = Textures(*d.doc);

    // "b" onto the selected piece 1 only: the others keep what they had.
    model->ClearSelUnwrappedMeshIdxArr();
    model->SetSelUnwrappedMeshIdx(1);
    model->AddSelUnwrappedMeshIdx(1);
    dlg.m_nApplyRange = 1;
    dlg.UpdateData(FALSE);
    dlg.m_listTexture.Select(2);
    const int depth = engine.m_undo.GetUndoDepth();
    CPatView* pat = view->m_pPatView;
    ASSERT_NE(pat, nullptr);
    pat->toolMode = 2;  // a straight line being drawn in the 2D view ends with the apply
    dlg.OnApply();
    EXPECT_EQ(pat->GetToolMode(), -1);
    const auto oneB = Textures(*d.doc);
    for (std::size_t i = 0; i < oneB.size(); ++i)
        if (i == 1) {
            EXPECT_EQ(oneB[i].first, (lib / "b.BMP").string());
            EXPECT_GE(oneB[i].second, 0);  // the image was read and the piece has coordinates
        } else {
            EXPECT_EQ(oneB[i], bare[i]) << i;
        }
    EXPECT_EQ(engine.m_undo.GetUndoDepth(), depth + 1);

    // "a" onto all pieces; one undo gives every piece its earlier texture, redo the new one.
    dlg.m_nApplyRange = 0;
    dlg.UpdateData(FALSE);
    dlg.m_listTexture.Select(1);
    dlg.OnApply();
    const auto allA = Textures(*d.doc);
    for (const auto& [name, tex] : allA) {
        EXPECT_EQ(name, (lib / "a.bmp").string());
        EXPECT_GE(tex, 0);
    }
    EXPECT_EQ(engine.m_undo.GetUndoDepth(), depth + 2);
    engine.UnDo();
    EXPECT_EQ(Textures(*d.doc), oneB);
    engine.ReDo();
    EXPECT_EQ(Textures(*d.doc), allA);

    // Apply with nothing selected applies the file chosen before again, still as one step.
    dlg.m_listTexture.Select(-1);
    dlg.OnApply();
    EXPECT_EQ(Textures(*d.doc), allA);
    EXPECT_EQ(view->m_strTexFile.str(), (lib / "a.bmp").string());

    // Clear takes every texture off in one step; undo puts them all back.
    const int beforeClear = engine.m_undo.GetUndoDepth();
    dlg.OnClear();
    for (const auto& [name, tex] : Textures(*d.doc)) {
        EXPECT_EQ(name, "");
        EXPECT_EQ(tex, -1);
    }
    EXPECT_EQ(engine.m_undo.GetUndoDepth(), beforeClear + 1);
    engine.UnDo();
    EXPECT_EQ(Textures(*d.doc), allA);
    EXPECT_TRUE(prompts.Messages().empty());
    dlg.DestroyWindow();
}
