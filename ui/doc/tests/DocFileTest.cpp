// The document on the system manager's roads: save, open, truncated files, what needs saving, the
// file commands, pattern templates and the document's settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "model/ZModel.h"
#include "platform/CmdTarget.h"
#include "platform/FileLock.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "qorb/ImageIO.h"
#include "qorb/Stream.h"
#include "qorb/Texture.h"
#include "sys/InitialFileInfo.h"
#include "sys/SysManager.h"
#include "testsupport/PermissionChecks.h"
#include "testsupport/QtTestApp.h"
#include "testsupport/TestHome.h"
#include "ui/doc/CWyDoc.h"
#include "ui/doc/tests/DocFixture.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// The design data of a saved file, unpacked by the stock bzip2 tool.
std::string UnpackedBody(const fs::path& file, const fs::path& work) {
    const std::string bytes = ReadAll(file);
    std::size_t led = bytes.find("\nLED ");
    if (led == std::string::npos) return std::string();
    std::size_t start = bytes.find('\n', led + 1) + 1;
    WriteAll(work / "body.bz2", bytes.substr(start));
    const std::string cmd = "bzip2 -dc '" + (work / "body.bz2").string() + "' > '" + (work / "body").string() + "'";
    if (std::system(cmd.c_str()) != 0) return std::string();
    return ReadAll(work / "body");
}

// Whether the UTF-8 text holds a character of the CJK block (U+4E00 to U+9FFF: a lead byte E4 to E9
// and two continuation bytes).
bool HoldsChinese(const std::string& text) {
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
        if (b(0) >= 0xE4 && b(0) <= 0xE9 && (b(1) & 0xC0) == 0x80 && (b(2) & 0xC0) == 0x80) return true;
    }
    return false;
}

// Save As shows the design information dialog first: close it with Escape when it opens.
void CancelNextDialog() {
    QTimer::singleShot(0, [] {
        if (QWidget* dlg = QApplication::activeModalWidget()) QTest::keyClick(dlg, Qt::Key_Escape);
    });
}

class DocFileTest : public ::testing::Test {
protected:
    void TearDown() override {
        doc.reset();
        delete CSysManager::GetInstance();
    }
    // A design in the document as an import leaves it: nothing to save until something changes.
    void LoadSmallDesign() {
        doc->State().AdoptModel(doctest::SmallDesign());
        doc->ClearModify();
    }

    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    std::unique_ptr<CWyDoc> doc = std::make_unique<CWyDoc>();
    CSysManager* sm = CSysManager::GetInstance();
    fs::path dir = home.path();
};

}  // namespace

TEST_F(DocFileTest, SaveAndOpenRoundTrip) {
    struct Case {
        int unit;
        double scale;
        unsigned char gran;
        int rd2d, rd3d;
    } cases[] = {{0, 1.0, 0, 0, 0}, {1, 2.5, 1, 2, 1}, {2, 2.5, 0, 1, 2}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.unit << " scale " << c.scale << " gran " << int(c.gran));
        CString a, b;
        doc->ClearScene(a, b);
        LoadSmallDesign();
        doc->unit = c.unit;
        doc->precision = 3;
        doc->gridSize = 4.5;
        doc->State().SetMeshScale(c.scale);
        doc->State().m_GrainDown = c.gran;
        doc->State().m_RenderMode2D = c.rd2d;
        doc->State().m_RenderMode3D = c.rd3d;
        doc->State().m_bChanged = 1;
        const fs::path first = dir / ("design" + std::to_string(n) + ".wy");
        const fs::path second = dir / ("again" + std::to_string(n++) + ".wy");
        ASSERT_TRUE(doc->SaveDesignAs(CString(first.string())));
        EXPECT_FALSE(doc->IsSaveNecessary());

        const std::string body = UnpackedBody(first, dir);
        ASSERT_GT(body.size(), 13u);
        EXPECT_EQ(body.compare(0, 9, "PAT\nUNIT "), 0);
        EXPECT_EQ(body.substr(body.size() - 4), "FEND");

        doc->ClearScene(a, b);
        doc->unit = 0;
        ASSERT_TRUE(sm->LoadScene(CString(first.string())));
        ASSERT_TRUE(doc->GetModel());
        EXPECT_EQ(doc->unit, c.unit);
        EXPECT_EQ(doc->precision, 3);
        EXPECT_EQ(doc->gridSize, 4.5);
        EXPECT_EQ(doc->GetMeshScale(), c.scale);
        EXPECT_EQ(doc->State().m_SeamWidth, 4.0 * c.scale);
        EXPECT_EQ(doc->State().m_GrainDown, c.gran);
        EXPECT_EQ(doc->State().m_RenderMode2D, c.rd2d);
        EXPECT_EQ(doc->State().m_RenderMode3D, c.rd3d);
        int u = -1, p = -1;
        CString name;
        sm->GetUnitAndPrecision(u, p, name, 0);
        EXPECT_EQ(u, c.unit);
        EXPECT_EQ(doc->GetUnwrappedMeshSize(), 2);
        EXPECT_EQ(doc->GetUnwrappedMesh(0)->GetSplineSize(), 2);
        EXPECT_FALSE(doc->IsSaveNecessary());

        // What opened saves to the same design data, and over itself to the same file.
        const std::string saved = ReadAll(first);
        doc->State().m_bChanged = 1;
        ASSERT_TRUE(doc->SaveDesignAs(CString(second.string())));
        EXPECT_TRUE(UnpackedBody(second, dir) == body);
        doc->State().m_bChanged = 1;
        ASSERT_TRUE(doc->SaveDesignAs(CString(first.string())));
        EXPECT_TRUE(ReadAll(first) == saved);
    }
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(DocFileTest, EveryTruncationOfASavedDesignFailsCleanly) {
    LoadSmallDesign();
    doc->State().m_bChanged = 1;
    const fs::path saved = dir / "small.wy";
    ASSERT_TRUE(doc->SaveDesignAs(CString(saved.string())));
    const std::string bytes = ReadAll(saved);
    const fs::path cut = dir / "cut.wy";
    prompts.Clear();
    const qorb::ZModel* kept = doc->GetModel();
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        WriteAll(cut, bytes.substr(0, n));
        ASSERT_FALSE(sm->LoadScene(CString(cut.string()))) << "cut at " << n;
        ASSERT_EQ(prompts.Messages(), std::vector<std::string>{"无法打开该文件!"}) << "cut at " << n;
        prompts.Clear();
        // The design that was open stays, with the lock on its own file.
        ASSERT_EQ(doc->GetModel(), kept) << "cut at " << n;
        ASSERT_EQ(sm->GetHeldFilePath(), CString(saved.string()));
    }
    // The whole file still opens.
    WriteAll(cut, bytes);
    EXPECT_TRUE(sm->LoadScene(CString(cut.string())));
    EXPECT_TRUE(doc->GetModel());
}

TEST_F(DocFileTest, WhatNeedsSaving) {
    struct Case {
        const char* name;
        bool model, mesh;
        int modify;
        bool settings, changed;
        bool save, saveAs;
    } cases[] = {
        {"empty document", false, false, 0, false, false, false, false},
        {"empty model, one undo step", true, false, 1, false, false, false, false},
        {"fresh import", true, true, 0, false, false, false, true},
        {"after one undo step", true, true, 1, false, false, true, true},
        {"after a unit change", true, true, 0, true, false, true, true},
        {"after an edit", true, true, 0, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString a, b;
        doc->ClearScene(a, b);
        doc->ClearModify();
        if (c.model) {
            qorb::ZModel* m = doc->State().NewModel();
            if (c.mesh) *m = *doctest::SmallDesign();
            if (c.mesh) m->ClearUnwrappedMesh(true);  // an imported mesh: no pieces, no cut lines
        }
        doc->modifyCount = c.modify;
        doc->settingsChanged = c.settings;
        doc->State().m_bChanged = c.changed;
        EXPECT_EQ(doc->IsSaveNecessary(), c.save);
        EXPECT_EQ(doc->IsSaveAsNecessary(), c.saveAs);
    }
    // Save As of a just-imported mesh writes the file.
    const fs::path path = dir / "imported.wy";
    EXPECT_TRUE(doc->SaveDesignAs(CString(path.string())));
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(DocFileTest, SaveAsNames) {
    LoadSmallDesign();
    struct Case {
        const char* typed;
        const char* written;  // null: refused with the message
    } cases[] = {{"plain", "plain.wy"}, {"caps.WY", "caps.wy"}, {"mesh.obj", "mesh.obj"}, {"notes.txt", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        prompts.Clear();
        doc->State().m_bChanged = 1;
        bool ok = doc->SaveDesignAs(CString((dir / c.typed).string()));
        EXPECT_EQ(ok, c.written != nullptr);
        if (c.written) EXPECT_TRUE(fs::exists(dir / c.written));
        else EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"保存数据失败!"});
        EXPECT_FALSE(fs::exists(dir / c.typed) && !c.written);
    }
}

TEST_F(DocFileTest, FileCommands) {
    const fs::path saved = dir / "cmd.wy";
    LoadSmallDesign();
    doc->State().m_bChanged = 1;
    // New: Cancel keeps the design, No drops it.
    prompts.AnswerMessages({IDCANCEL});
    EXPECT_TRUE(platform::ExecuteCommand(doc.get(), 57600));
    EXPECT_TRUE(doc->GetModel());
    prompts.AnswerMessages({IDYES});
    prompts.AnswerFiles({std::nullopt});  // Yes, then no file chosen: nothing is lost
    platform::ExecuteCommand(doc.get(), 57600);
    EXPECT_TRUE(doc->GetModel());
    // Save (32771) without a file asks for one (save as, 32772).
    prompts.AnswerFiles({saved.string()});
    CancelNextDialog();
    platform::ExecuteCommand(doc.get(), 32771);
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_FALSE(doc->IsSaveNecessary());
    prompts.AnswerMessages({IDNO});
    platform::ExecuteCommand(doc.get(), 57600);
    EXPECT_EQ(doc->GetModel(), nullptr);
    // Open (32770).
    prompts.Clear();
    prompts.AnswerFiles({saved.string()});
    platform::ExecuteCommand(doc.get(), 32770);
    ASSERT_TRUE(doc->GetModel());
    EXPECT_EQ(doc->GetUnwrappedMeshSize(), 2);
    EXPECT_EQ(sm->GetFilePath(), CString(saved.string()));
    // Save with a current file writes it again without asking.
    doc->State().m_bChanged = 1;
    fs::remove(saved);
    prompts.Clear();
    platform::ExecuteCommand(doc.get(), 32771);
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_TRUE(prompts.EventsOf(platform::PromptRecorder::Event::FileDialog).empty());
}

TEST_F(DocFileTest, PatternTemplates) {
    LoadSmallDesign();
    doc->State().SetMeshScale(2.0);
    const fs::path ptn = dir / "piece.ptn";
    {
        qorb::CStreamFile out;
        ASSERT_TRUE(out.open(ptn.string().c_str(), qorb::CStreamFile::modeWrite));
        // The edit list holds piece ids: an id that is no index (or no piece selected) writes nothing.
        doc->State().m_EditPieces.push_back(doc->GetUnwrappedMesh(0)->m_MeshId + 1000);
        EXPECT_FALSE(doc->SavePatternTemplate(out));
        doc->GetModel()->AddSelUnwrappedMeshIdx(0);
        EXPECT_TRUE(doc->SavePatternTemplate(out));
        EXPECT_TRUE(out.close());
    }
    const std::string bytes = ReadAll(ptn);
    EXPECT_EQ(bytes.compare(0, 7, "PATN 2\n"), 0);
    EXPECT_EQ(bytes.substr(bytes.size() - 4), "FEND");

    // Into a design at scale 1: the same size in millimetres.
    doc->State().SetMeshScale(1.0);
    qorb::CToyMesh piece;
    int a = 0;
    double b = 0;
    ASSERT_TRUE(doc->LoadPatternTemplate(piece, CString(ptn.string()), nullptr, a, b, 1.0f));
    const qorb::CToyMesh& source = *doc->GetUnwrappedMesh(0);
    ASSERT_EQ(piece.GetSplineSize(), 2);
    EXPECT_EQ(piece.GetSpline(0).GetCtrlPt(1).x, source.GetSpline(0).GetCtrlPt(1).x / 2);
    EXPECT_EQ(piece.GetSpline(0).GetCtrlPt(2).y, source.GetSpline(0).GetCtrlPt(2).y / 2);
    EXPECT_EQ(piece.GetSpline(0).GetMagnitudeOfTangent(0, 1), source.GetSpline(0).GetMagnitudeOfTangent(0, 1) / 2);
    EXPECT_EQ(piece.GetSpline(0).m_dStartSeamWidth, 2);
    ASSERT_EQ(piece.GetLineSize(), 1);
    EXPECT_EQ(piece.GetLine(0).segments[0].z, 10);
    // At the scale it came from nothing changes.
    doc->State().SetMeshScale(2.0);
    qorb::CToyMesh same;
    ASSERT_TRUE(doc->LoadPatternTemplate(same, CString(ptn.string()), nullptr, a, b, 1.0f));
    EXPECT_EQ(same.GetSpline(0).GetCtrlPt(1).x, source.GetSpline(0).GetCtrlPt(1).x);

    // Without the trailer, or cut anywhere: refused, the piece untouched.
    const fs::path cut = dir / "cut.ptn";
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        WriteAll(cut, bytes.substr(0, n));
        qorb::CToyMesh kept(source);
        ASSERT_FALSE(doc->LoadPatternTemplate(kept, CString(cut.string()), nullptr, a, b, 1.0f)) << n;
        ASSERT_EQ(kept.GetSplineSize(), 2);
        ASSERT_EQ(kept.GetVSize(), source.GetVSize());
    }
    // An old template without a scale on its first line reads as it is.
    std::string old = bytes;
    old.replace(0, 7, "PATN\n");
    WriteAll(cut, old);
    qorb::CToyMesh plain;
    doc->State().SetMeshScale(1.0);
    ASSERT_TRUE(doc->LoadPatternTemplate(plain, CString(cut.string()), nullptr, a, b, 1.0f));
    EXPECT_EQ(plain.GetSpline(0).GetCtrlPt(1).x, source.GetSpline(0).GetCtrlPt(1).x);
}

TEST_F(DocFileTest, AutoSaveAndDeformColours) {
    doc->ApplyAutoSave(1, 35);
    EXPECT_TRUE(doc->StoreDeformColors(RGB(0x12, 0x34, 0x56), RGB(1, 2, 3)));
    EXPECT_EQ(_WYConfigure.GetValue("StretchColor", "DeformColor"), CString("563412"));
    EXPECT_EQ(_WYConfigure.GetValue("CompressColor", "DeformColor"), CString("030201"));
    EXPECT_EQ(_WYConfigure.GetValue("SaveFlag", "Autosave"), CString("1"));
    EXPECT_EQ(_WYConfigure.GetValue("TimeSpace", "Autosave"), CString("35"));
    CWyDoc other;
    EXPECT_EQ(other.State().m_bAutoSave, 1);
    EXPECT_EQ(other.State().m_AutoSaveMinutes, 35);
    const int colours[6] = {0x12, 0x34, 0x56, 1, 2, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(other.State().m_DeformColor[i], colours[i]) << i;
    // A value nobody could have written falls back to the default.
    _WYConfigure.SetValue("TimeSpace", "soon", "Autosave");
    CWyDoc third;
    EXPECT_EQ(third.State().m_AutoSaveMinutes, 20);
}

TEST_F(DocFileTest, PieceTexturesFoundBesideTheDesign) {
    LoadSmallDesign();
    // Two pieces on one image beside the design, one on a file that is nowhere.
    qorb::ZModel* model = doc->GetModel();
    model->InsertOneUnwrappedMesh(1, new qorb::CToyMesh(*model->GetUnwrappedMesh(0)));
    model->InsertOneUnwrappedMesh(2, new qorb::CToyMesh(*model->GetUnwrappedMesh(0)));
    model->GetUnwrappedMesh(0)->SetTexFileName("fur.png");
    model->GetUnwrappedMesh(1)->SetTexFileName("fur.png");
    model->GetUnwrappedMesh(2)->SetTexFileName("gone.png");
    qorb::CImagePixel image;
    image.SetSize(6, 4);
    {
        qorb::CStreamFile out;
        ASSERT_TRUE(out.open((dir / "fur.png").string().c_str(), qorb::CStreamFile::modeWrite));
        ASSERT_TRUE(qorb::PNGImage(image).Write(out));
        ASSERT_TRUE(out.close());
    }
    doc->State().m_bChanged = 1;
    const fs::path path = dir / "textured.wy";
    ASSERT_TRUE(doc->SaveDesignAs(CString(path.string())));
    ASSERT_TRUE(sm->LoadScene(CString(path.string())));
    ASSERT_EQ(doc->GetScene().GetTextureCount(), 1u);
    EXPECT_EQ(doc->GetScene().GetTexture(0)->GetImage().GetWidth(), 6u);
    EXPECT_EQ(doc->GetUnwrappedMesh(0)->GetTexIdx(), 0);
    EXPECT_EQ(doc->GetUnwrappedMesh(1)->GetTexIdx(), 0);
    EXPECT_EQ(doc->GetUnwrappedMesh(2)->GetTexIdx(), -1);
    EXPECT_EQ(doc->GetUnwrappedMesh(2)->GetTexFileName(), qorb::String("gone.png"));
}

TEST_F(DocFileTest, RegistrationOfTwoDocuments) {
    // The constructor hands its unit defaults to the manager: 10 cm of grid are 100 mm.
    EXPECT_EQ(sm->GetGridSize(0), 100.0);
    int u = -1, p = -1;
    CString name;
    sm->GetUnitAndPrecision(u, p, name, 0);
    EXPECT_EQ(u, 0);
    EXPECT_EQ(p, 2);
    EXPECT_EQ(name, CString("cm"));
    EXPECT_EQ(sm->GetPMDoc(), doc.get());

    // A second window's document takes over; closing the first leaves the second registered.
    auto second = std::make_unique<CWyDoc>();
    EXPECT_EQ(sm->GetPMDoc(), second.get());
    doc->Register();
    EXPECT_EQ(sm->GetPMDoc(), doc.get());
    second->Register();
    doc.reset();
    EXPECT_EQ(sm->GetPMDoc(), second.get());
    EXPECT_FALSE(sm->docDestroyed);
    second.reset();
    EXPECT_EQ(sm->GetPMDoc(), nullptr);
    EXPECT_TRUE(sm->docDestroyed);
}

TEST_F(DocFileTest, OnlyDesignFilesOpen) {
    LoadSmallDesign();
    doc->State().m_bChanged = 1;
    const fs::path saved = dir / "real.wy";
    ASSERT_TRUE(doc->SaveDesignAs(CString(saved.string())));
    // The same bytes under another extension are no design to open.
    fs::copy_file(saved, dir / "real.txt");
    prompts.Clear();
    EXPECT_FALSE(sm->LoadScene(CString((dir / "real.txt").string())));
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"无法打开该文件!"});
    // Our own check, for data that is not packed: the same message, once.
    const std::string body = UnpackedBody(saved, dir);
    std::string plain = ReadAll(saved);
    plain = plain.substr(0, plain.find("\nLED ") + 6) + body;
    plain.replace(plain.find("VER 3"), 5, "VER 1");
    WriteAll(dir / "plain.txt", plain);
    prompts.Clear();
    const qorb::ZModel* open = doc->GetModel();
    EXPECT_FALSE(sm->LoadScene(CString((dir / "plain.txt").string())));
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"无法打开该文件!"});
    EXPECT_EQ(doc->GetModel(), open);
    // Under its own extension the same plain data opens.
    WriteAll(dir / "plain.wy", plain);
    EXPECT_TRUE(sm->LoadScene(CString((dir / "plain.wy").string())));
    EXPECT_TRUE(doc->GetModel());
}

// A design whose model data ends early opens with what could be read; every road that opens it says
// so once, in the program's language, and the design then needs saving.
TEST_F(DocFileTest, DamagedDesignSaysSoOnceAndCountsAsChanged) {
    LoadSmallDesign();
    doc->State().m_bChanged = 1;
    const fs::path saved = dir / "whole.wy";
    ASSERT_TRUE(doc->SaveDesignAs(CString(saved.string())));
    std::string plain = ReadAll(saved);
    std::string body = UnpackedBody(saved, dir);
    plain = plain.substr(0, plain.find("\nLED ") + 6);
    plain.replace(plain.find("VER 3"), 5, "VER 1");
    // The model's last section loses its end tag: what came before it is kept.
    const std::size_t lastEnd = body.rfind("TEND ");
    ASSERT_NE(lastEnd, std::string::npos);
    WriteAll(dir / "damaged.wy", plain + body.substr(0, lastEnd) + "FEND");
    // The text comes from the resources, in the program's built-in language like its other messages.
    const std::string damagedText = platform::LoadResString(40100).str();
    EXPECT_TRUE(HoldsChinese(damagedText)) << damagedText;

    prompts.Clear();
    ASSERT_TRUE(sm->LoadScene(CString((dir / "damaged.wy").string())));
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{damagedText});
    ASSERT_TRUE(doc->GetModel());
    EXPECT_TRUE(doc->IsSaveNecessary());
    EXPECT_TRUE(sm->IsSaveNecessary());

    // The open command's road.
    prompts.Clear();
    prompts.AnswerMessages({IDNO});  // do not save the design opened before
    prompts.AnswerFiles({(dir / "damaged.wy").string()});
    ASSERT_TRUE(doc->OnProjFileOpenImpl());
    EXPECT_EQ(prompts.Messages(), (std::vector<std::string>{"要保存数据吗？", damagedText}));
    EXPECT_TRUE(doc->IsSaveNecessary());

    // The whole file opens without a word and needs no saving.
    prompts.Clear();
    WriteAll(dir / "plain.wy", plain + body);
    ASSERT_TRUE(sm->LoadScene(CString((dir / "plain.wy").string())));
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_FALSE(doc->IsSaveNecessary());
}

// Whatever is wrong with the file a user opens, on the manager's road or through the open command, the
// design that was open stays: its model, its file and information, what needs saving, and the lock on
// its file. A pipe or a device is refused at once instead of blocking or reading forever.
TEST_F(DocFileTest, FailedOpenKeepsTheOpenDesign) {
    LoadSmallDesign();
    doc->State().m_bChanged = 1;
    sm->toyName = "熊";
    const fs::path saved = dir / "open.wy";
    ASSERT_TRUE(doc->SaveDesignAs(CString(saved.string())));
    const std::string good = ReadAll(saved);
    const std::size_t led = good.find("\nLED ") + 6;
    const std::string header = good.substr(0, led), packed = good.substr(led);
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string h = header;
        h.replace(h.find(from), from.size(), to);
        return h + packed;
    };
    std::string damagedData = good;
    for (std::size_t i = led + 40; i < damagedData.size() && i < led + 80; ++i) damagedData[i] ^= 0x5a;
    const std::string png = "\x89PNG\r\n\x1a\n" + std::string(40, '\0') + "IEND";
    std::string longName = replaced("NAM open", "NAM " + std::string(100000, 'x'));
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"zeros", std::string(5000, '\0')},
        {"a PNG", png},
        {"an OBJ", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
        {"header cut at 1", good.substr(0, 1)},
        {"header cut at 20", good.substr(0, 20)},
        {"header cut at 100", good.substr(0, 100)},
        {"VER 0", replaced("VER 3", "VER 0")},
        {"damaged NAM", replaced("NAM ", "N@M ")},
        {"ASCI 1", replaced("ASCI 0", "ASCI 1")},
        {"no LED line", replaced("LED ", "LEX ")},
        {"damaged design data", damagedData},
        {"a 100000-character NAM line", longName},
    };
    auto expectKept = [&](const std::string& what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"无法打开该文件!"});
        ASSERT_TRUE(doc->GetModel());
        EXPECT_EQ(doc->GetUnwrappedMeshSize(), 2);
        EXPECT_EQ(sm->GetFilePath(), CString(saved.string()));
        EXPECT_EQ(sm->toyName, CString("熊"));
        EXPECT_EQ(sm->asciiFlag, 0);
        EXPECT_EQ(sm->GetHeldFilePath(), CString(saved.string()));
        EXPECT_FALSE(platform::FileLock::CanWrite(saved.string()));
        EXPECT_FALSE(doc->IsSaveNecessary());
        prompts.Clear();
    };
    std::vector<std::pair<std::string, fs::path>> files;
    int n = 0;
    for (const Case& c : cases) {
        const fs::path p = dir / ("bad" + std::to_string(n++) + ".wy");
        WriteAll(p, c.bytes);
        files.push_back({c.name, p});
    }
    fs::create_directory(dir / "folder.wy");
    files.push_back({"a folder", dir / "folder.wy"});
    ASSERT_EQ(mkfifo((dir / "pipe.wy").c_str(), 0600), 0);
    files.push_back({"a named pipe", dir / "pipe.wy"});
    fs::create_symlink("/dev/zero", dir / "zero.wy");
    files.push_back({"a link to /dev/zero", dir / "zero.wy"});

    prompts.Clear();
    for (const auto& [name, p] : files) {
        EXPECT_FALSE(sm->LoadScene(CString(p.string())));
        expectKept("manager: " + name);
        prompts.AnswerFiles({p.string()});
        EXPECT_FALSE(doc->OnProjFileOpenImpl());
        expectKept("open command: " + name);
    }
    // The good file still opens after all that.
    EXPECT_TRUE(sm->LoadScene(CString(saved.string())));
    EXPECT_TRUE(prompts.Messages().empty());
}

// Saving over a file keeps what the user set on it: a link stays a link and its target is written, the
// mode and group stay; new designs and exports get the mode the umask gives.
TEST_F(DocFileTest, SavesKeepTheLinkModeAndGroupOfTheTarget) {
    LoadSmallDesign();
    const mode_t mask = ::umask(027);
    for (const char* ext : {".wy", ".obj"}) {
        SCOPED_TRACE(ext);
        const fs::path fresh = dir / (std::string("fresh") + ext);
        doc->State().m_bChanged = 1;
        ASSERT_TRUE(doc->SaveDesignAs(CString(fresh.string())));
        struct stat st {};
        ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);

        const fs::path real = dir / (std::string("real") + ext), link = dir / (std::string("link") + ext);
        WriteAll(real, "old");
        ASSERT_EQ(::chmod(real.c_str(), 0604), 0);
        const gid_t group = ::geteuid() == 0 ? 1 : ::getegid();
        ASSERT_EQ(::chown(real.c_str(), uid_t(-1), group), 0);
        fs::create_symlink(real.filename(), link);
        doc->State().m_bChanged = 1;
        ASSERT_TRUE(doc->SaveDesignAs(CString(link.string())));
        EXPECT_TRUE(fs::is_symlink(link));
        ASSERT_EQ(::stat(real.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0604u);
        EXPECT_EQ(st.st_gid, group);
        EXPECT_EQ(ReadAll(real).substr(0, 7), ReadAll(fresh).substr(0, 7));
    }
    ::umask(mask);
    sm->ClearCurFile();
}

// A save over a design the user may not write (someone else's, read-only, in a folder the user may
// write) is refused with the reason, as an editor refuses it: the file stays as it was, the design
// still needs saving, and Save As takes another name.
TEST_F(DocFileTest, ASaveOverAFileTheUserMayNotWriteIsRefusedWithTheReason) {
    LoadSmallDesign();
    doc->State().m_bChanged = 1;
    const fs::path theirs = dir / "theirs.wy", mine = dir / "mine.wy";
    ASSERT_TRUE(doc->SaveDesignAs(CString(theirs.string())));
    ASSERT_EQ(::chmod(theirs.c_str(), 0444), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    }
    const std::string before = ReadAll(theirs);
    corvane::testing::PermissionChecks checks;
    doc->State().m_bChanged = 1;
    prompts.Clear();
    platform::ExecuteCommand(doc.get(), 32771);  // Save, on the design's own file
    ASSERT_EQ(prompts.Messages().size(), 1u);
    const std::string said = prompts.Messages()[0];
    EXPECT_EQ(said.rfind("文件保存时出错。请重新保存。\n", 0), 0u) << said;
    EXPECT_NE(said.find(theirs.string() + ": 没有写入该文件的权限"), std::string::npos) << said;
    EXPECT_EQ(ReadAll(theirs), before);
    struct stat st {};
    ASSERT_EQ(::stat(theirs.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_TRUE(doc->IsSaveNecessary());

    prompts.Clear();
    prompts.AnswerFiles({mine.string()});
    CancelNextDialog();
    platform::ExecuteCommand(doc.get(), 32772);  // Save As
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_EQ(ReadAll(mine).substr(0, 7), before.substr(0, 7));
    EXPECT_FALSE(doc->IsSaveNecessary());
    EXPECT_EQ(sm->GetFilePath(), CString(mine.string()));
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        files += name.find("theirs") != std::string::npos || name.find("mine") != std::string::npos;
    }
    EXPECT_EQ(files, 2);  // no temporary file left beside them
    sm->ClearCurFile();
}

// A named pipe or a device picked as a template or an import is refused at once, never waited on.
TEST_F(DocFileTest, TemplatesAndImportsReadOnlyRegularFiles) {
    LoadSmallDesign();
    const qorb::ZModel* open = doc->GetModel();
    for (const char* name : {"pipe.ptn", "pipe.obj", "pipe.kq"}) ASSERT_EQ(mkfifo((dir / name).c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero.obj");
    qorb::CToyMesh piece;
    int a = 0;
    double b = 0;
    EXPECT_FALSE(doc->LoadPatternTemplate(piece, CString((dir / "pipe.ptn").string()), nullptr, a, b, 1.0f));
    for (const char* name : {"pipe.obj", "pipe.kq", "zero.obj"}) {
        SCOPED_TRACE(name);
        prompts.Clear();
        EXPECT_FALSE(doc->ImportFile(CString((dir / name).string())));
        ASSERT_EQ(prompts.Messages().size(), 1u);
        EXPECT_EQ(prompts.Messages()[0].substr(0, prompts.Messages()[0].find('\n')), "读入数据失败!");
        EXPECT_EQ(doc->GetModel(), open);
    }
}
