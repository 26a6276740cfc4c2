// The design window's file, edit, view and display commands over its real views: the menu and the
// keys the window carries, the update handlers as the platform runs them (before a menu opens, on
// idle for the toolbars, before an accelerator fires), undo and redo by button, key and command,
// snapshots read back by PIL, import, the manual and the reconnection through the prompt handlers.
#include "DesignWindow.h"
#include "MenuItems.h"
#include "SampleDesign.h"

#include "model/ZModel.h"
#include "platform/CmdTarget.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Prompt.h"
#include "platform/ui/GLSurface.h"
#include "ui/doc/DesignFacts.h"
#include "sys/SysManager.h"
#include "sys/tests/LoopbackServer.h"
#include "testsupport/TestHome.h"
#include "ui/frame/SetColorDlg.h"
#include "ui/view3d/ModelView.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

using namespace frametest;

namespace {

void Key(QWidget* w, int key, Qt::KeyboardModifiers mods) {
    QKeyEvent press(QEvent::KeyPress, key, mods), release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

QAction* ToolbarButton(CMyToolBar& bar, UINT id) {
    const int i = bar.CommandToIndex(id);
    return i >= 0 ? bar.GetAction(i) : nullptr;
}

// The button clicked as a user clicks it.
void ClickButton(CMyToolBar& bar, QAction* button) {
    EXPECT_TRUE(corvane::testing::ClickButton(qobject_cast<QToolBar*>(bar.GetSafeWidget()), button));
}

// The menu item chosen by the keyboard through the menu bar.
void ChooseMenuItem(MainWindow& mw, UINT id) {
    QMenuBar* menus = mw.main.GetMainWindow()->menuBar();
    EXPECT_TRUE(corvane::testing::ChooseMenuItem(menus, corvane::testing::FindMenuItem(menus, id))) << id;
}

// Where a pane's window starts across the frame.
int InMainX(CWnd* w) { return w && w->GetSafeWidget() ? w->GetSafeWidget()->mapToGlobal(QPoint(0, 0)).x() : -1; }

bool LoadSample() {
    if (!CSysManager::GetInstance()->LoadScene(CString(kSample))) return false;
    CSysManager::GetInstance()->ClearCurFile();
    return true;
}

// The output lines of /usr/bin/python3 running script on args (no shell), through a file.
std::string Python(const std::filesystem::path& dir, const std::string& script, std::vector<std::string> args) {
    const std::filesystem::path out = dir / "python.out", code = dir / "script.py";
    std::ofstream(code) << "import sys\nsys.stdout = open(" << '"' << out.string() << '"' << ", 'w')\n" << script;
    args.insert(args.begin(), code.string());
    platform::ProcessOptions o;
    o.wait = true;
    if (platform::StartProcess("/usr/bin/python3", args, o).exitCode != 0) return "failed";
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(WyFrameCommands, TheDesignWindowCarriesItsMenuAndKeys) {
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    d.frame->InitialUpdateFrame(d.doc.get(), FALSE);  // the views take up their document
    std::vector<std::string> titles;
    for (QAction* a : mw.main.GetMainWindow()->menuBar()->actions()) titles.push_back(a->text().toStdString());
    const std::vector<std::string> expected = {"文件（&F）", "编辑（&E）", "视图（&V）", "三维工具（&D）", "二维工具（&T）",
                                               "纸样（&P）", "测量（&M）", "设置（&S）", "帮助（&H）"};
    EXPECT_EQ(titles, expected);
    const platform::ResAccelTable* keys = d.frame->GetAccelTable();
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->entries.size(), 23u);
    EXPECT_EQ(keys->Find('S', true, false, false), 32771u);
    EXPECT_EQ(keys->Find('P', true, false, false), 32836u);
    EXPECT_EQ(keys->Find('I', true, false, false), 32877u);
    EXPECT_EQ(keys->Find('C', false, false, false), 32831u);
    EXPECT_EQ(keys->Find('R', false, true, false), 33078u);
    EXPECT_EQ(keys->Find(VK_F1, false, false, false), 32829u);
    // An item no window answers yet shows disabled.
    auto items = OpenEveryMenu(mw);
    ASSERT_TRUE(items.count(33191));
    EXPECT_FALSE(items[33191]->isEnabled());
}

TEST(WyFrameCommands, UpdateRulesPerPaneAndDesignAsTheMenuAndToolbarsShowThem) {
    if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "no sample design";
    corvane::testing::ScopedHome home;
    struct Expect {
        UINT id;
        bool enabled[2][2];  // [sample loaded][layout pane active]
    };
    const Expect table[] = {
        {32877, {{true, true}, {true, true}}},     // import: always
        {32981, {{false, false}, {false, true}}},  // select all: the layout pane with pieces
        {32831, {{false, false}, {true, true}}},   // zoom all: a design (the layout pane leaves it as it was)
        {32800, {{false, false}, {true, false}}},  // wireframe: the 3D pane
        {32802, {{false, false}, {true, false}}},
        {32788, {{false, false}, {true, true}}},   // the standard views: a design and the 3D view
        {32872, {{false, false}, {true, true}}},
        {33007, {{false, false}, {true, true}}},   // show all (F5)
        {57643, {{false, false}, {false, false}}}, // undo: no step yet
        {32982, {{false, false}, {true, false}}},  // delete all: the 3D pane with cut lines
        {32978, {{false, false}, {false, false}}}, // delete: nothing selected
        {33254, {{true, true}, {true, true}}},     // reconnect: not linked
        {32867, {{true, true}, {true, true}}},     // grid: always
        {32829, {{true, true}, {true, true}}},     // manual
        {33081, {{true, true}, {true, true}}},     // snapshot
        {33122, {{false, false}, {true, true}}},   // background image: a design
        {32796, {{false, false}, {true, false}}},  // symmetry plane: the 3D pane
    };
    for (bool sample : {false, true})
        for (bool layout : {false, true}) {
            SCOPED_TRACE(std::string(sample ? "sample" : "no design") + (layout ? ", layout pane" : ", 3D pane"));
            MainWindow mw;
            Design d(mw);
            ASSERT_TRUE(d.ok);
            d.frame->InitialUpdateFrame(d.doc.get(), FALSE);
            if (sample) {
                ASSERT_TRUE(LoadSample());
            }
            if (layout) d.frame->ActivatePane(d.layout());
            else d.frame->ActivateModelPane();
            auto items = OpenEveryMenu(mw);
            for (const Expect& e : table) {
                // Items on the menu as it opens; the others (keys only) as an accelerator asks.
                const bool enabled = items.count(e.id) ? items[e.id]->isEnabled() : platform::IsCommandEnabled(&mw.main, e.id);
                EXPECT_EQ(enabled, e.enabled[sample][layout]) << e.id;
            }
            // The toolbars on idle: undo and redo have no step yet, zoom all follows the design.
            mw.main.SendMessage(WM_IDLEUPDATECMDUI);
            EXPECT_FALSE(ToolbarButton(d.frame->m_wndToolBar, 57643)->isEnabled());
            EXPECT_FALSE(ToolbarButton(d.frame->m_wndToolBar, 57644)->isEnabled());
            EXPECT_EQ(ToolbarButton(d.frame->m_wndToolBar, 32831)->isEnabled(), sample);
            if (!sample) continue;
            CModelView& v = *d.frame->m_pModelView;
            // Check marks follow the views' state at the next opening.
            v.m_bShowGrid = true;
            v.SetRenderMode(1);
            items = OpenEveryMenu(mw);
            EXPECT_TRUE(items[32867]->isChecked());
            EXPECT_EQ(items[32802]->isChecked(), !layout);
            EXPECT_FALSE(items[32800]->isChecked());
            // Ctrl+A: the layout pane selects every piece; in the 3D pane the command is disabled and
            // never runs (Ctrl+C there copies and arrives as Ctrl+A).
            qorb::ZModel& m = *d.doc->GetModel();
            auto selected = [&m] {
                int n = 0;
                for (int i = 0; i < m.GetPatternCount(); ++i) n += m.GetPattern(i).m_bSelected ? 1 : 0;
                return n;
            };
            for (int i = 0; i < m.GetPatternCount(); ++i) m.GetPattern(i).m_bSelected = false;
            ASSERT_GT(m.GetPatternCount(), 1);
            QWidget* pane = layout ? d.layout()->GetSafeWidget() : v.GetSafeWidget();
            Key(pane, Qt::Key_A, Qt::ControlModifier);
            EXPECT_EQ(selected(), layout ? m.GetPatternCount() : 0);

        }
}

TEST(WyFrameCommands, UndoAndRedoOfA3DEditAgreeByButtonKeyAndCommand) {
    if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "no sample design";
    corvane::testing::ScopedHome home;
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    d.frame->InitialUpdateFrame(d.doc.get(), FALSE);  // the views take up their document
    ASSERT_TRUE(LoadSample());
    d.frame->ActivateModelPane();
    CModelView& v = *d.frame->m_pModelView;
    qorb::ZModel& m = *d.doc->GetModel();
    const size_t lines = m.GetCutLine().clines.size();
    ASSERT_GT(lines, 0u);
    const DesignFacts before = d.doc->Facts();
    // One recorded 3D step: a selected cut line deleted.
    int plain = -1;
    for (size_t i = 0; i < lines && plain < 0; ++i)
        if (m.GetCutLine().clines[i].type == qorb::C3DLine::kCuttingLine) plain = int(i);
    ASSERT_GE(plain, 0);
    v.GetEditEngine().m_selCLines.push_back(plain);
    v.DeleteSelected();
    ASSERT_LT(m.GetCutLine().clines.size(), lines);
    const size_t after = m.GetCutLine().clines.size();
    const int counted = d.doc->modifyCount;
    QWidget* w = v.GetSafeWidget();
    QAction* undoButton = ToolbarButton(d.frame->m_wndToolBar, 57643);
    QAction* redoButton = ToolbarButton(d.frame->m_wndToolBar, 57644);
    const struct {
        const char* way;
        std::function<void()> undo, redo;
    } ways[] = {
        {"toolbar", [&] { ClickButton(d.frame->m_wndToolBar, undoButton); }, [&] { ClickButton(d.frame->m_wndToolBar, redoButton); }},
        {"keys", [&] { Key(w, Qt::Key_Z, Qt::ControlModifier); }, [&] { Key(w, Qt::Key_Y, Qt::ControlModifier); }},
        {"command", [&] { platform::ExecuteCommand(&mw.main, 57643); }, [&] { platform::ExecuteCommand(&mw.main, 57644); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        mw.main.SendMessage(WM_IDLEUPDATECMDUI);
        ASSERT_TRUE(undoButton->isEnabled());
        EXPECT_FALSE(redoButton->isEnabled());
        way.undo();
        EXPECT_EQ(m.GetCutLine().clines.size(), lines);
        EXPECT_EQ(d.doc->modifyCount, counted - 1);
        EXPECT_TRUE(d.frame->IsModelPaneActive());
        // The kept answers follow the undone design.
        EXPECT_EQ(d.doc->Facts().plainLineLayers, before.plainLineLayers);
        EXPECT_EQ(d.doc->Facts().boundaryLine, before.boundaryLine);
        mw.main.SendMessage(WM_IDLEUPDATECMDUI);
        ASSERT_TRUE(redoButton->isEnabled());
        way.redo();
        EXPECT_EQ(m.GetCutLine().clines.size(), after);
        EXPECT_EQ(d.doc->modifyCount, counted);
    }
    // Idle passes with nothing changed walk the design no more.
    OpenEveryMenu(mw);  // the first pass after the redo asks afresh
    const size_t walks = d.doc->FactsCache().Walks();
    for (int i = 0; i < 5; ++i) {
        mw.main.SendMessage(WM_IDLEUPDATECMDUI);
        OpenEveryMenu(mw);
    }
    EXPECT_EQ(d.doc->FactsCache().Walks(), walks);
    const DesignFacts fresh = DesignFacts::Of(m);
    EXPECT_EQ(d.doc->Facts().plainLineLayers, fresh.plainLineLayers);
    EXPECT_EQ(d.doc->Facts().notchPiece, fresh.notchPiece);
    // In the layout pane undo is disabled and Ctrl+Z does nothing.
    d.frame->ActivatePane(d.layout());
    Key(w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(m.GetCutLine().clines.size(), after);
}

// The 3D view's own keys: Delete deletes the picked cut line (one undo step); W gives the 3D pane
// the whole window and a second W gives the other panes their room back.
TEST(WyFrameCommands, The3DViewsDeleteAndWKeys) {
    if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "no sample design";
    corvane::testing::ScopedHome home;
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    d.frame->InitialUpdateFrame(d.doc.get(), FALSE);
    ASSERT_TRUE(LoadSample());
    d.frame->ActivateModelPane();
    CModelView& v = *d.frame->m_pModelView;
    QWidget* w = v.GetSafeWidget();
    qorb::ZModel& m = *d.doc->GetModel();
    const size_t lines = m.GetCutLine().clines.size();
    Key(w, Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(m.GetCutLine().clines.size(), lines) << "nothing picked: nothing deleted";
    v.GetEditEngine().m_selCLines.push_back(0);
    Key(w, Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(m.GetCutLine().clines.size(), lines - 1);
    EXPECT_TRUE(v.IsUndoAvailable());
    CX3DTriSplitter* outer = d.frame->GetTriSplitterWnd();
    ASSERT_FALSE(outer->GetPane(1).collapsed);
    const int split = InMainX(outer->GetPane(1).window);
    Key(w, Qt::Key_W, Qt::NoModifier);
    EXPECT_TRUE(outer->GetPane(1).collapsed);
    EXPECT_FALSE(outer->GetPane(0).collapsed);
    Key(w, Qt::Key_W, Qt::NoModifier);
    EXPECT_FALSE(outer->GetPane(1).collapsed);
    EXPECT_EQ(InMainX(outer->GetPane(1).window), split);
}

TEST(WyFrameCommands, SnapshotOfTheSampleInEachFormatOpensInPilAtTheViewsSize) {
    if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "no sample design";
    if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0) GTEST_SKIP() << "python3-pil missing";
    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    d.frame->InitialUpdateFrame(d.doc.get(), FALSE);  // the views take up their document
    ASSERT_TRUE(LoadSample());
    d.frame->ActivateModelPane();
    platform::ui::IGLSurface* surface = d.frame->m_pModelView->GetGL().GetSurface();
    ASSERT_NE(surface, nullptr);
    const std::string size = std::to_string(surface->Width()) + " " + std::to_string(surface->Height());
    for (const char* ext : {".jpg", ".png", ".bmp", ".tga", ".JPG", ".xyz"}) {
        SCOPED_TRACE(ext);
        const std::string path = (home.path() / (std::string("bear") + ext)).string();
        prompts.AnswerFiles({path});
        ASSERT_TRUE(platform::ExecuteCommand(&mw.main, 33081));
        const std::string written = std::string(ext) == ".xyz" ? path + ".png" : path;
        ASSERT_TRUE(std::filesystem::exists(written));
        // The picture is the bear's: more than the background colour in it.
        const std::string out = Python(home.path(),
                                       "from PIL import Image\nim = Image.open(sys.argv[1]).convert('RGB')\n"
                                       "print(im.size[0], im.size[1], len(set(im.getdata())) > 20)\n",
                                       {written});
        EXPECT_EQ(out, size + " True\n");
    }
    EXPECT_TRUE(prompts.Messages().empty());
    // Cancel writes nothing; a folder that does not exist says so.
    prompts.AnswerFiles({std::nullopt, (home.path() / "none" / "x.png").string()});
    platform::ExecuteCommand(&mw.main, 33081);
    platform::ExecuteCommand(&mw.main, 33081);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0], "保存数据失败!");
}

TEST(WyFrameCommands, BackgroundImagesMadeByPilShowInThe3DViewAndCancelOrABadFileKeepTheLast) {
    if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "no sample design";
    if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0) GTEST_SKIP() << "python3-pil missing";
    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    // 400 x 100, left half one colour and right half the other, in each format PIL writes.
    const std::string made = Python(home.path(),
                                    "from PIL import Image\n"
                                    "for name, a, b in (('rb.png', (255, 0, 0), (0, 0, 255)), ('gy.bmp', (0, 255, 0), (255, 255, 0)),\n"
                                    "                   ('mc.jpg', (255, 0, 255), (0, 255, 255)), ('wr.tga', (255, 255, 255), (255, 0, 0))):\n"
                                    "    im = Image.new('RGB', (400, 100), a)\n"
                                    "    im.paste(b, (200, 0, 400, 100))\n"
                                    "    im.save(sys.argv[1] + '/' + name)\n"
                                    "print('ok')\n",
                                    {home.path().string()});
    ASSERT_EQ(made, "ok\n");
    {
        std::ofstream bad(home.path() / "bad.png", std::ios::binary);
        bad << "\x89PNG\r\n\x1a\nnot an image at all";
    }
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    d.frame->InitialUpdateFrame(d.doc.get(), FALSE);
    ASSERT_TRUE(LoadSample());
    d.frame->ActivateModelPane();
    CModelView& v = *d.frame->m_pModelView;
    platform::ui::IGLSurface* surface = v.GetGL().GetSurface();
    ASSERT_NE(surface, nullptr);
    const int w = surface->Width(), h = surface->Height();
    // The colours at a tenth of the width from either side, on the middle row (clear of the bear).
    auto sides = [&] {
        const std::vector<std::uint8_t> px = surface->ReadPixels();
        auto at = [&](int x) {
            const std::uint8_t* p = &px[(size_t(h / 2) * w + x) * 4];
            return std::array<int, 3>{p[0], p[1], p[2]};
        };
        return std::pair{at(w / 10), at(w - 1 - w / 10)};
    };
    auto near = [](std::array<int, 3> a, std::array<int, 3> b) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(a[i] - b[i]) > 12) return false;
        return true;
    };
    struct Case {
        const char* file;
        std::array<int, 3> left, right;
    };
    const Case cases[] = {{"rb.png", {255, 0, 0}, {0, 0, 255}}, {"gy.bmp", {0, 255, 0}, {255, 255, 0}},
                          {"mc.jpg", {255, 0, 255}, {0, 255, 255}}, {"wr.tga", {255, 255, 255}, {255, 0, 0}}};
    const unsigned textures = d.doc->GetScene().GetTextureCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        prompts.AnswerFiles({(home.path() / c.file).string()});
        ASSERT_TRUE(platform::ExecuteCommand(&mw.main, 33122));
        const DocState& s = d.doc->State();
        EXPECT_TRUE(s.m_bBGImage);
        EXPECT_EQ(s.m_BGWidth, 400);
        EXPECT_EQ(s.m_BGHeight, 100);
        if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) {
            std::vector<std::uint8_t> px = surface->ReadPixels();
            for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;  // the clear alpha is 0
            QImage(px.data(), w, h, QImage::Format_RGBA8888).save(QString::fromStdString(std::string(dir) + "/bg-" + c.file + ".png"));
        }
        const auto [left, right] = sides();
        EXPECT_TRUE(near(left, c.left)) << left[0] << " " << left[1] << " " << left[2];
        EXPECT_TRUE(near(right, c.right)) << right[0] << " " << right[1] << " " << right[2];
    }
    // One texture entry, refilled by each load; the dialog asked to open with the snapshot filter.
    EXPECT_EQ(d.doc->GetScene().GetTextureCount(), textures + 1);
    const auto asked = prompts.EventsOf(platform::PromptRecorder::Event::FileDialog);
    ASSERT_FALSE(asked.empty());
    EXPECT_TRUE(asked.back().file.open);
    EXPECT_EQ(asked.back().file.filter.rfind("JPG Files (*.jpg)|*.jpg|PNG Files", 0), 0u);
    EXPECT_TRUE(prompts.Messages().empty());
    // Cancel, then a file that is not an image: the last image stays, the second says so.
    const int texture = d.doc->State().m_BGTexture;
    prompts.AnswerFiles({std::nullopt, (home.path() / "bad.png").string()});
    platform::ExecuteCommand(&mw.main, 33122);
    platform::ExecuteCommand(&mw.main, 33122);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0], "无法打开该文件!");
    EXPECT_EQ(d.doc->State().m_BGTexture, texture);
    EXPECT_EQ(d.doc->State().m_BGWidth, 400);
    v.Render();
    const auto [left, right] = sides();
    EXPECT_TRUE(near(left, {255, 255, 255}));
    EXPECT_TRUE(near(right, {255, 0, 0}));
    // The display switch hides it.
    ASSERT_TRUE(platform::ExecuteCommand(&mw.main, 33124));
    EXPECT_FALSE(near(sides().second, {255, 0, 0}));
}

TEST(WyFrameCommands, ImportByCtrlIKeepsTheDesignOnCancelAndTakesTheMesh) {
    if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "no sample design";
    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    d.frame->InitialUpdateFrame(d.doc.get(), FALSE);  // the views take up their document
    ASSERT_TRUE(LoadSample());
    d.frame->ActivateModelPane();
    CModelView& v = *d.frame->m_pModelView;
    qorb::ZModel* sample = d.doc->GetModel();
    prompts.AnswerFiles({std::nullopt});
    Key(v.GetSafeWidget(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(d.doc->GetModel(), sample);
    EXPECT_EQ(prompts.EventsOf(platform::PromptRecorder::Event::FileDialog).size(), 1u);
    const std::filesystem::path obj = home.path() / "tetra.obj";
    std::ofstream(obj) << "v 0 0 0\nv 100 0 0\nv 0 100 0\nv 0 0 100\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n";
    v.m_bStretchMode = true;
    prompts.AnswerFiles({obj.string()});
    Key(v.GetSafeWidget(), Qt::Key_I, Qt::ControlModifier);
    ASSERT_NE(d.doc->GetModel(), nullptr);
    EXPECT_EQ(d.doc->GetModel()->Get3DMesh().GetVSize(), 4);
    EXPECT_EQ(d.doc->GetModel()->Get3DMesh().GetFSize(), 4);
    EXPECT_FALSE(v.m_bStretchMode);
}

TEST(WyFrameCommands, ReconnectSaysWhetherItLinked) {
    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    d.frame->InitialUpdateFrame(d.doc.get(), FALSE);
    d.frame->ActivateModelPane();
    // Without a service to reach it fails and says so; linked, the item is disabled.
    CSysManager* sys = CSysManager::GetInstance();
    sys->netLinked = false;
    auto items = OpenEveryMenu(mw);
    EXPECT_TRUE(platform::IsCommandEnabled(&mw.main, 33254));
    ASSERT_TRUE(platform::ExecuteCommand(&mw.main, 33254));
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0], "无法连接服务器！请退出程序后再登录。");
    sys->netLinked = true;
    EXPECT_FALSE(platform::IsCommandEnabled(&mw.main, 33254));
    sys->netLinked = false;
}

TEST(WyFrameCommands, FileAndEditRulesFollowTheDesignAndTheSelection) {
    if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "no sample design";
    corvane::testing::ScopedHome home;
    enum State { kNone, kEmptyModel, kSample, kSampleSelected };
    struct Expect {
        UINT id;
        bool enabled[4];  // by State, with the 3D pane active
    };
    const Expect table[] = {
        {32878, {false, false, false, true}},  // export: a model and a selected piece
        {32771, {false, false, true, true}},   // save: a model mesh or pieces
        {32772, {false, false, true, true}},
        {33039, {false, true, true, true}},    // design information: a model
        {33144, {false, false, false, false}}, // plotter: the pieces it plots are the edit pieces
        {32981, {false, false, false, false}}, // select all: never in the 3D pane
        {32997, {false, false, false, false}}, // mirror: no line selected
    };
    for (State s : {kNone, kEmptyModel, kSample, kSampleSelected}) {
        SCOPED_TRACE(int(s));
        MainWindow mw;
        Design d(mw);
        ASSERT_TRUE(d.ok);
        d.frame->InitialUpdateFrame(d.doc.get(), FALSE);
        if (s == kEmptyModel) d.Model({});
        if (s >= kSample) {
            ASSERT_TRUE(LoadSample());
        }
        if (s == kSampleSelected) d.doc->GetModel()->GetSelUnwrappedMeshIdxArr().push_back(0);
        d.frame->ActivateModelPane();
        for (const Expect& e : table) EXPECT_EQ(platform::IsCommandEnabled(&mw.main, e.id), e.enabled[s]) << e.id;
        if (s == kSampleSelected) {
            d.doc->State().m_EditPieces.push_back(d.doc->GetModel()->GetUnwrappedMesh(0)->m_MeshId);
            EXPECT_TRUE(platform::IsCommandEnabled(&mw.main, 33144));
        }
        if (s != kSample) continue;
        // A selected cut line can be deleted and mirrored, but not on a hidden current layer.
        qorb::ZModel& m = *d.doc->GetModel();
        CModelView& v = *d.frame->m_pModelView;
        v.GetEditEngine().m_selCLines.push_back(0);
        EXPECT_TRUE(platform::IsCommandEnabled(&mw.main, 32978));
        EXPECT_TRUE(platform::IsCommandEnabled(&mw.main, 32997));
        m.SetLayerHide(d.doc->GetCurLayerId());
        EXPECT_FALSE(platform::IsCommandEnabled(&mw.main, 32997));
        m.SetLayerShow(d.doc->GetCurLayerId());
        // The layout pane deletes nothing of the 3D view.
        d.frame->ActivatePane(d.layout());
        EXPECT_FALSE(platform::IsCommandEnabled(&mw.main, 32978));
        EXPECT_FALSE(platform::IsCommandEnabled(&mw.main, 32982));
    }
}

TEST(WyFrameCommands, GridAndRulerGoTogetherInBothViews) {
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    d.frame->InitialUpdateFrame(d.doc.get(), FALSE);
    d.frame->ActivateModelPane();
    CModelView& v = *d.frame->m_pModelView;
    CLayoutView& l = *d.layout();
    QWidget* w = v.GetSafeWidget();
    struct Step {
        UINT command;  // 32867 grid (by Ctrl+G), 33257 ruler (by the menu)
        bool grid, ruler;
    };
    v.m_bShowGrid = false;
    v.m_bShowRuler = false;
    const Step steps[] = {
        {32867, true, true},    // the grid on with the ruler off: both on
        {33257, false, false},  // the ruler off with the grid on: both off
        {33257, false, true},   // the ruler alone
        {32867, true, true},
        {32867, false, true},   // the grid off leaves the ruler
    };
    for (const Step& s : steps) {
        if (s.command == 32867) Key(w, Qt::Key_G, Qt::ControlModifier);
        else ChooseMenuItem(mw, 33257);
        EXPECT_EQ(v.m_bShowGrid, s.grid);
        EXPECT_EQ(v.m_bShowRuler, s.ruler);
        EXPECT_EQ(l.m_bShowBackgroundGrid, s.grid);
        EXPECT_EQ(l.m_bShowRuler, s.ruler);
        auto items = OpenEveryMenu(mw);
        EXPECT_EQ(items[32867]->isChecked(), s.grid);
        EXPECT_EQ(items[33257]->isChecked(), s.ruler);
    }
}

TEST(WyFrameCommands, ViewEdgeCasesZoomTextureLengthsAndTheCancelledColourScale) {
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    d.frame->InitialUpdateFrame(d.doc.get(), FALSE);
    qorb::ZModel* m = d.Model({Square(1, 0, 0, 10), Square(2, 30, 0, 10)});
    CModelView& v = *d.frame->m_pModelView;
    CLayoutView& l = *d.layout();
    // Zoom all ends the running navigation tool of the active pane.
    d.frame->ActivatePane(&l);
    l.m_nNavigationMode = 2;
    ASSERT_TRUE(platform::ExecuteCommand(&mw.main, 32831));
    EXPECT_EQ(l.m_nNavigationMode, -1);
    d.frame->ActivateModelPane();
    v.m_nToolMode = TOOL_VIEW_ZOOM;
    ASSERT_TRUE(platform::ExecuteCommand(&mw.main, 32831));
    EXPECT_EQ(v.GetToolMode(), TOOL_NONE);
    // Texture mode: a texture only on the last entry (the work slot) counts for nothing.
    const int n = m->GetUnwrappedMeshSize();
    ASSERT_EQ(n, 3);
    m->GetUnwrappedMesh(n - 1)->SetTexFileName("bear.bmp");
    m->GetUnwrappedMesh(n - 1)->SetTexIdx(0);
    d.doc->modifyCount += 1;  // as the texture command counts its change
    EXPECT_FALSE(platform::IsCommandEnabled(&mw.main, 32803));
    m->GetUnwrappedMesh(0)->SetTexFileName("bear.bmp");
    m->GetUnwrappedMesh(0)->SetTexIdx(0);
    d.doc->modifyCount += 1;
    EXPECT_TRUE(platform::IsCommandEnabled(&mw.main, 32803));
    ASSERT_TRUE(platform::ExecuteCommand(&mw.main, 32803));
    EXPECT_EQ(v.GetRenderMode(), 2);
    EXPECT_EQ(d.doc->State().m_RenderMode3D, 2);
    ASSERT_TRUE(platform::ExecuteCommand(&mw.main, 33319));  // transparent
    EXPECT_EQ(v.GetRenderMode(), 3);
    // Line length while moving: both 3D flags flip, also when they differed.
    v.m_bShowLengthWhileMoving = true;
    v.m_bShowMeasureWhileMoving = false;
    platform::ExecuteCommand(&mw.main, 33095);
    EXPECT_FALSE(v.m_bShowLengthWhileMoving);
    EXPECT_TRUE(v.m_bShowMeasureWhileMoving);
    // Deformation: the colour scale cancelled ends the display, and the item is unchecked.
    v.ShowColorScaleDlg();
    ASSERT_NE(v.m_pColorScaleDlg, nullptr);
    v.m_bShowDeform = v.m_bTensionDisplay = true;
    ASSERT_TRUE(platform::IsCommandEnabled(&mw.main, 32789));
    v.m_pColorScaleDlg->OnCancel();
    EXPECT_FALSE(v.m_bShowDeform);
    EXPECT_FALSE(v.m_bTensionDisplay);
}

TEST(WyFrameCommands, ReconnectLinksToALoopbackServiceAndThenShowsDisabled) {
    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    // The service accepts every login (401) and answers the link check.
    looptest::LoopbackServer server([](looptest::Peer& peer) {
        std::int32_t code = 0;
        std::vector<unsigned char> payload;
        while (peer.Read(code, payload)) {
            if (code == 8001) peer.SendHeader(401, 0);
            else if (code == 4000) peer.SendHeader(4000, 7);
        }
    });
    CSysManager* sys = CSysManager::GetInstance();
    CSysManager::LoginRecord record{"127.0.0.1"};
    sys->loginRecord = &record;
    sys->servicePort = server.port();
    sys->netTimeoutMs = 500;
    sys->SetUserName("bear");
    sys->netLinked = false;
    {
        MainWindow mw;
        Design d(mw);
        ASSERT_TRUE(d.ok);
        ASSERT_TRUE(platform::ExecuteCommand(&mw.main, 33254));
        ASSERT_EQ(prompts.Messages().size(), 1u);
        EXPECT_EQ(prompts.Messages()[0], "成功连接服务器！");
        EXPECT_TRUE(sys->netLinked);
        EXPECT_EQ(server.accepted(), 1);
        EXPECT_FALSE(platform::IsCommandEnabled(&mw.main, 33254));  // linked: nothing to reconnect
    }
    sys->ClearSever();
    sys->netLinked = false;
    sys->loginRecord = nullptr;
    sys->SetUserName("");
}

TEST(WyFrameCommands, PaperSetupCancelledChangesNothingAndWithoutAPrinterTakesThePaperSize) {
    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    CWyDoc& doc = *d.doc;
    const int w0 = doc.m_nPrintPaperWidth, h0 = doc.m_nPrintPaperHeight;
    prompts.AnswerPageSetups({std::nullopt});
    ASSERT_TRUE(platform::ExecuteCommand(&mw.main, 33084));
    EXPECT_EQ(doc.m_nPrintPaperWidth, w0);
    EXPECT_EQ(doc.m_nPrintPaperHeight, h0);
    EXPECT_FALSE(doc.m_PrintSetup.hasDevice);
    // No printer chosen: the paper size of the dialog, in hundredths of a millimetre.
    platform::PageSetupRecord b4;
    b4.paperSize = SIZE{25000, 35300};
    b4.landscape = true;
    prompts.AnswerPageSetups({b4});
    platform::ExecuteCommand(&mw.main, 33084);
    EXPECT_EQ(doc.m_nPrintPaperWidth, 25000);
    EXPECT_EQ(doc.m_nPrintPaperHeight, 35300);
    EXPECT_TRUE(doc.m_PrintSetup.landscape);
    // A PDF printer on A4: the printer's page in whole millimetres; the next dialog starts from it.
    platform::PageSetupRecord pdf;
    pdf.hasDevice = true;
    pdf.outputFile = (home.path() / "pages.pdf").string();
    prompts.AnswerPageSetups({pdf, std::nullopt});
    platform::ExecuteCommand(&mw.main, 33084);
    EXPECT_GE(doc.m_nPrintPaperWidth, 19000);
    EXPECT_LE(doc.m_nPrintPaperWidth, 21000);
    EXPECT_GE(doc.m_nPrintPaperHeight, 28000);
    EXPECT_LE(doc.m_nPrintPaperHeight, 29700);
    EXPECT_EQ(doc.m_nPrintPaperWidth % 100, 0);
    platform::ExecuteCommand(&mw.main, 33084);
    const auto setups = prompts.EventsOf(platform::PromptRecorder::Event::PageSetup);
    ASSERT_EQ(setups.size(), 4u);
    EXPECT_EQ(setups[3].pageSetup.current.outputFile, pdf.outputFile);
    EXPECT_EQ(setups[3].pageSetup.flags, 0x4001au);
}
