// A session on the program over a copy of the sample as a user holds it together, from the start to
// the close, by key and pointer events on the real windows and menus chosen through the menu bar by
// the keyboard.
#include "SampleProgram.h"

#include "ui/frame/X3DBiSplitterWnd.h"
#include "ui/view2d/SeamChartRows.h"

#include "testsupport/PermissionChecks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

using namespace shelltest;
namespace fs = std::filesystem;
using Ev = platform::PromptRecorder::Event;

TEST(Session, CloseAfterSaveAsClosesTheDesignWindowAndTheMainMenuFollows) {
    Program p;
    ASSERT_NE(p.Frame(), nullptr);
    const std::string other = (p.home.path() / "other.wy").string();
    p.prompts().AnswerFiles({other});
    Choose(p, 32772);
    ASSERT_TRUE(fs::exists(other));
    Choose(p, 57602);
    EXPECT_EQ(p.Frame(), nullptr);
    EXPECT_TRUE(p.main->GetChildren().empty());
    EXPECT_NE(FindMenuItem(p.Bar(), 57600).action, nullptr);
    EXPECT_EQ(FindMenuItem(p.Bar(), 32772).action, nullptr);
}

namespace {

// Which of the three panes the window shows framed as the active one.
std::string Framed(CWyFrame& f) {
    std::string out;
    if (f.GetTriSplitterWnd()->GetPane(0).highlighted) out += "3D ";
    if (f.GetNestedSplitterWnd()->GetPane(0).highlighted) out += "2D ";
    if (f.GetNestedSplitterWnd()->GetPane(1).highlighted) out += "layout ";
    return out;
}

// The 3D pane is the one the design window's commands go to, and the one framed.
void Expect3DActive(Program& p, const char* when) {
    SCOPED_TRACE(when);
    CWyFrame& f = *p.Frame();
    EXPECT_TRUE(f.IsModelPaneActive());
    EXPECT_FALSE(f.IsPatPaneActive());
    EXPECT_FALSE(p.L().IsActive());
    EXPECT_EQ(Framed(f), "3D ");
    // The drawing bar and the render modes answer at once.
    p.app->OnIdle(0);
    for (UINT id : {32774u, 32769u})
        for (const auto& [bar, a] : ToolbarButtons(p.main->GetMainWindow(), id)) EXPECT_TRUE(a->isEnabled()) << id;
    EXPECT_TRUE(platform::IsCommandEnabled(p.main, 32802));
}

} // namespace

// A design opened from the command line, or by File > Open, is worked on in the 3D pane at once: the
// view letters turn it, the line tool's first click on the model starts a line. A click in one pane
// frames that pane alone.
TEST(Session, ADesignOpensWithThe3DPaneActive) {
    Program p;
    ASSERT_NE(p.Frame(), nullptr);
    Expect3DActive(p, "opened from the command line");
    const qorb::Pnt3 front = p.M().GetViewDirection();
    Key(p.M().GetSafeWidget(), Qt::Key_B);
    p.Pump();
    EXPECT_LT(p.M().GetViewDirection().z * front.z, 0) << "B shows the back";
    Key(p.M().GetSafeWidget(), Qt::Key_F);
    p.Pump();
    Choose(p, 32774);
    ASSERT_EQ(p.M().GetToolMode(), 1);
    const long lines = Lines(p);
    const auto [a, b] = ShortLineEnds(p);
    Click(p.M().GetSafeWidget(), a);
    EXPECT_FALSE(p.M().m_bFirstPoint) << "the first click started a line";
    EXPECT_EQ(p.Model()->GetSelUnwrappedMeshIdx(), -1) << "and picked no piece";
    Click(p.M().GetSafeWidget(), b);
    EXPECT_EQ(Lines(p), lines + 1);
    Escape(p.M().GetSafeWidget());

    // A click in the 2D pane, then one in the 3D pane: one frame at a time.
    Click(p.P().GetSafeWidget(), QPoint(6, 6));
    EXPECT_EQ(Framed(*p.Frame()), "2D ");
    Click(p.L().GetSafeWidget(), QPoint(p.L().GetSafeWidget()->width() - 30, 4));
    EXPECT_EQ(Framed(*p.Frame()), "layout ");
    Click(p.M().GetSafeWidget(), QPoint(6, p.M().GetSafeWidget()->height() - 6));
    EXPECT_EQ(Framed(*p.Frame()), "3D ");

    // File > Open from the 2D pane.
    Click(p.P().GetSafeWidget(), QPoint(6, 6));
    ASSERT_TRUE(p.Frame()->IsPatPaneActive());
    p.prompts().AnswerMessages({IDNO});
    p.prompts().AnswerFiles({p.design});
    Choose(p, 32770);
    ASSERT_EQ(p.prompts().EventsOf(Ev::FileDialog).size(), 1u);
    Expect3DActive(p, "opened by File > Open");
}

// The status bar's coordinates are those of the pane under the pointer, in its own form: x, y and z
// for the 3D pane, x and y for the 2D and layout panes; nothing of another pane's stays.
TEST(Session, TheStatusBarShowsOnlyThePaneUnderThePointer) {
    Program p;
    ASSERT_NE(p.Frame(), nullptr);
    CStatusBar& bar = *p.Frame()->GetStatusBar();
    auto panes = [&] {
        std::string out;
        for (int i = 1; i < bar.GetCount(); ++i) {
            const std::string t = bar.GetPaneText(i).str();
            out += (t.find(':') == std::string::npos ? std::string("-") : t.substr(0, t.find(':'))) + " ";
        }
        return out;
    };
    QWidget* layout = p.L().GetSafeWidget();
    // The layout pane made active by a click beside its pieces, then the pointer over it.
    Click(layout, QPoint(layout->width() - 30, layout->height() - 4));
    QTest::mouseMove(layout, QPoint(layout->width() / 2, layout->height() / 2));
    EXPECT_EQ(panes(), "- - x y ");
    QTest::mouseMove(p.P().GetSafeWidget(), QPoint(60, 60));
    EXPECT_EQ(panes(), "- - x y ");
    QTest::mouseMove(p.M().GetSafeWidget(), QPoint(60, 60));
    EXPECT_EQ(panes(), "- x y z ");
    QTest::mouseMove(layout, QPoint(layout->width() / 3, layout->height() / 2));
    EXPECT_EQ(panes(), "- - x y ");
}

// After the layout calculation is closed by its dialog's Close, Pieces > Edit Pattern brings the
// pieces selected in the layout pane into the 2D view: one piece, then all of them.
TEST(Session, EditPatternAfterTheLayoutBringsTheSelectedPiecesIntoThe2DView) {
    Program p;
    ASSERT_NE(p.Frame(), nullptr);
    qorb::ZModel* model = p.Model();
    const int n = model->GetPatternCount();
    ASSERT_GT(n, 2);
    Choose(p, 32974);
    ASSERT_TRUE(p.P().layoutMode);
    auto* close = qobject_cast<QAbstractButton*>(DialogControl(p.P().layoutDlg->GetSafeWidget(), IDOK));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    p.Pump();
    ASSERT_FALSE(p.P().layoutMode);
    auto shown = [&] {
        int count = 0;
        for (int i = 0; i + 1 < model->GetUnwrappedMeshSize(); ++i) count += model->GetUnwrappedMesh(i)->m_bShow ? 1 : 0;
        return count;
    };
    // One piece: a click on it in the layout pane.
    const qorb::CPattern& first = model->GetPattern(0);
    const SeamChartBox b = SeamChartBoxOf(first.m_SplineVarray);
    Click(p.L().GetSafeWidget(), InLayout(p.L(), qorb::Pnt3((b.left + b.right) / 2, (b.top + b.bottom) / 2, 0)));
    ASSERT_TRUE(first.m_bSelected);
    Choose(p, 32961);
    EXPECT_EQ(p.Doc().State().m_EditPieces.size(), 1u);
    EXPECT_EQ(shown(), 1);
    // All of them: Ctrl+A in the layout pane.
    Key(p.L().GetSafeWidget(), Qt::Key_A, Qt::ControlModifier);
    Choose(p, 32961);
    EXPECT_EQ(int(p.Doc().State().m_EditPieces.size()), model->GetUnwrappedMeshSize() - 1);
    EXPECT_EQ(shown(), model->GetUnwrappedMeshSize() - 1);
}

// Ctrl+S says in the status bar that it saved; a save into a folder the user may not write, and an
// open whose design cannot be unpacked into the full work folder, each say why.
TEST(Session, SavesAndOpensSayWhatBecameOfThem) {
    Program p;
    ASSERT_NE(p.Frame(), nullptr);
    MarkDesignChanged();
    Key(p.M().GetSafeWidget(), Qt::Key_S, Qt::ControlModifier);
    p.Pump();
    EXPECT_EQ(p.Frame()->GetStatusBar()->GetPaneText(0).str(), "已保存到 " + p.design);

    const fs::path locked = p.home.path() / "locked";
    fs::create_directories(locked);
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    {
        corvane::testing::PermissionChecks checks;
        MarkDesignChanged();
        p.prompts().AnswerFiles({(locked / "bear.wy").string()});
        Choose(p, 32772);
    }
    ::chmod(locked.c_str(), 0755);
    ASSERT_FALSE(p.prompts().Messages().empty());
    EXPECT_EQ(p.prompts().Messages().back(), "文件保存时出错。请重新保存。\n" + locked.string() + ": 没有写入该文件夹的权限");

    // The work folder full: its work file on a device that is always full.
    const fs::path work = CSysManager::GetInstance()->WorkFile("tmp.wy").str();
    fs::remove(work);
    fs::create_symlink("/dev/full", work);
    p.prompts().AnswerMessages({IDNO});
    p.prompts().AnswerFiles({p.design});
    Choose(p, 32770);
    fs::remove(work);
    EXPECT_EQ(p.prompts().Messages().back(), "无法打开该文件!\n" + work.string() + ": " + std::strerror(ENOSPC));
    EXPECT_GT(p.Model()->GetUnwrappedMeshSize(), 1) << "the open design stays";
}

// At the start no measuring tool runs: the ruler (32893) is not pressed on any bar. The ruler-picture
// button both bars hold at their ends is the measurement bar's own (33042), pressed while that bar
// shows, and a click on it hides the bar and lets it go.
TEST(Session, AtTheStartNoMeasuringToolShowsPressed) {
    Program p;
    ASSERT_NE(p.Frame(), nullptr);
    p.app->OnIdle(0);
    for (const auto& [bar, a] : ToolbarButtons(p.main->GetMainWindow(), 32893))
        EXPECT_FALSE(a->isChecked()) << bar->windowTitle().toStdString();
    const auto toggles = ToolbarButtons(p.main->GetMainWindow(), 33042);
    ASSERT_EQ(toggles.size(), 2u);
    for (const auto& [bar, a] : toggles) EXPECT_TRUE(a->isChecked()) << bar->windowTitle().toStdString();
    ASSERT_TRUE(ClickButton(toggles.front().first, toggles.front().second));
    p.app->OnIdle(0);
    EXPECT_FALSE(p.Frame()->m_wndMeasureToolBar.IsWindowVisible());
    for (const auto& [bar, a] : toggles) EXPECT_FALSE(a->isChecked()) << bar->windowTitle().toStdString();
}
