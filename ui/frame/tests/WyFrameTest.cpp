// The design window on offscreen Qt windows: its panes and splits, toolbars in the main window, the
// status panes, the toolbar commands, the render-mode drop-down and two windows over two documents.
#include "DesignWindow.h"
#include "SampleDesign.h"
#include "UserHands.h"

#include "platform/CmdTarget.h"
#include "sys/SysManager.h"
#include "testsupport/TestHome.h"
#include "ui/doc/CurrentDoc.h"
#include "ui/frame/SetColorDlg.h"
#include "ui/frame/SplitFrames.h"
#include "ui/view3d/ModelView.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "platform/KeyState.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace frametest;

namespace {

// The update state a command's handlers give.
struct FrameUpdateState {
    bool handled = false;
    bool enabled = false;
    int check = -1;
};

class StateRecordingCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override {
        CCmdUI::Enable(on);
        state.enabled = on;
    }
    void SetCheck(int c) override {
        CCmdUI::SetCheck(c);
        state.check = c;
    }
    FrameUpdateState state;
};

FrameUpdateState UpdateStateOf(CCmdTarget& target, UINT id) {
    StateRecordingCmdUI ui;
    ui.m_nID = id;
    ui.state.handled = target.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    return ui.state;
}

QToolBar* Bar(CWnd& w) { return qobject_cast<QToolBar*>(w.GetSafeWidget()); }

} // namespace

TEST(WyFrame, PanesSplitsAndPointers) {
    MainWindow mw(1000, 800);
    Design d(mw);
    ASSERT_TRUE(d.ok);
    CX3DTriSplitter* outer = d.frame->GetTriSplitterWnd();
    CX3DTriSplitter* nested = d.frame->GetNestedSplitterWnd();
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(outer->GetDlgCtrlID(), 59648u);
    EXPECT_EQ(nested->GetDlgCtrlID(), 1u);
    EXPECT_EQ(outer->m_pNested, nested);
    EXPECT_EQ(outer->GetPaneWnd(1), nested);
    // From the main window's 1000 x 800 client area.
    EXPECT_EQ(outer->GetSplitPos(), 500);
    EXPECT_EQ(nested->GetSplitPos(), 600);
    EXPECT_EQ(outer->GetBarSize(), 5);
    auto* layoutFrame = dynamic_cast<CSplitFrame_Layout*>(nested->GetPaneWnd(1));
    ASSERT_NE(layoutFrame, nullptr);
    EXPECT_EQ(layoutFrame->GetDlgCtrlID(), 12u);
    EXPECT_EQ(nested->GetPaneStyle(1), 0x902u);
    CLayoutView* layout = d.layout();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layoutFrame->GetActiveView(), layout);
    EXPECT_EQ(layout->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    CRect inNested, lay;
    nested->GetClientRect(&inNested);
    layoutFrame->GetWindowRect(&lay);
    // Below the 2D pane (split at 600, bar 5), with the layout pane's border of 2.
    EXPECT_NEAR(lay.Height(), inNested.Height() - 605 - 4, 2);
    // The pointers: the document's, the views' and the frame's.
    EXPECT_EQ(d.doc->m_pLayoutView, layout);
    EXPECT_EQ(d.doc->m_pFrame, d.frame.get());
    EXPECT_EQ(layout->m_pFrame, d.frame.get());
    EXPECT_EQ(layout->GetDoc(), d.doc.get());
    EXPECT_EQ(d.frame->GetModuleID(), 0);
    EXPECT_EQ(d.frame->m_nSplitMode, 2);
    EXPECT_TRUE(d.frame->IsModelViewActive());
    // The outer splitter's first pane is current and highlighted.
    EXPECT_EQ(outer->GetActivePane(), 0);
    EXPECT_TRUE(outer->GetPane(0).highlighted);
}

TEST(WyFrame, ToolbarsLiveInTheMainWindowAndTheStatusPanesAreSet) {
    MainWindow mw(1000, 800);
    Design d(mw);
    ASSERT_TRUE(d.ok);
    mw.main.RecalcLayout();
    QToolBar* main = Bar(d.frame->m_wndToolBar);
    QToolBar* measure = Bar(d.frame->m_wndMeasureToolBar);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(measure, nullptr);
    EXPECT_EQ(main->parentWidget(), mw.main.GetSafeWidget());
    EXPECT_EQ(main->windowTitle().toStdString(), "主工具栏");
    EXPECT_EQ(measure->windowTitle().toStdString(), "测量工具栏");
    EXPECT_EQ(d.frame->m_wndToolBar.GetCount(), 15);
    EXPECT_EQ(d.frame->m_wndMeasureToolBar.GetCount(), 5);
    EXPECT_EQ(d.frame->m_wndToolBar.GetItemID(10), 32833u);
    // The drawing toolbar, titled by its command's tooltip, without the buttons no handler answers.
    QToolBar* drawing = Bar(d.frame->m_wndDrawToolBar);
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->parentWidget(), mw.main.GetSafeWidget());
    EXPECT_EQ(drawing->windowTitle().toStdString(), "绘制工具栏");
    EXPECT_EQ(d.frame->m_wndDrawToolBar.CommandToIndex(32985), -1);
    EXPECT_EQ(d.frame->m_wndDrawToolBar.GetItemID(0), 32774u);
    // Active: the main and the measurement toolbars side by side on the top row, the drawing toolbar
    // upright at the left side below them; the texture toolbar waits for its command.
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(measure->isVisible());
    EXPECT_TRUE(drawing->isVisible());
    EXPECT_EQ(main->mapToGlobal(QPoint(0, 0)).y(), measure->mapToGlobal(QPoint(0, 0)).y());
    EXPECT_GE(measure->mapToGlobal(QPoint(0, 0)).x(), main->mapToGlobal(QPoint(0, 0)).x() + main->width());
    EXPECT_EQ(drawing->orientation(), Qt::Vertical);
    EXPECT_GE(drawing->mapToGlobal(QPoint(0, 0)).y(), main->mapToGlobal(QPoint(0, 0)).y() + main->height());
    EXPECT_LE(drawing->mapToGlobal(QPoint(0, 0)).x(), main->mapToGlobal(QPoint(0, 0)).x());
    EXPECT_FALSE(d.frame->IsShowTexturetoolbar());
    // The pane toolbars dock in their panes: the 3D and 2D bars shown, the layout bar waits.
    for (int which : {0, 1, 2}) {
        auto* bar = Bar(*d.frame->PaneToolBar(which));
        ASSERT_NE(bar, nullptr) << which;
        EXPECT_EQ(bar->parentWidget(), d.frame->PaneFrame(which)->GetSafeWidget()) << which;
        EXPECT_EQ(bar->isVisibleTo(bar->parentWidget()), which != 2) << which;
    }
    // Status panes after activation.
    ASSERT_EQ(mw.status.GetCount(), 5);
    EXPECT_EQ(mw.status.GetPaneText(0).str(), "就绪");
    EXPECT_EQ(mw.status.GetPaneText(3).str(), "x: 0");
    EXPECT_EQ(mw.status.GetPaneText(4).str(), "y: 0");
    EXPECT_EQ(mw.status.GetPaneText(1).str(), std::string(17, ' '));
}

TEST(WyFrame, ToolbarVisibilityCommands) {
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    CWyFrame& f = *d.frame;
    QToolBar* main = Bar(f.m_wndToolBar);
    EXPECT_EQ(UpdateStateOf(f, 32852).check, 1);
    ASSERT_TRUE(platform::ExecuteCommand(&f, 32852));
    EXPECT_FALSE(main->isVisibleTo(mw.main.GetSafeWidget()));
    EXPECT_EQ(UpdateStateOf(f, 32852).check, 0);
    platform::ExecuteCommand(&f, 32852);
    EXPECT_TRUE(main->isVisibleTo(mw.main.GetSafeWidget()));
    // 33042 on the main toolbar and 32849 on the menu both toggle the measurement bar.
    platform::ExecuteCommand(&f, 33042);
    EXPECT_EQ(UpdateStateOf(f, 32849).check, 0);
    platform::ExecuteCommand(&f, 32849);
    EXPECT_EQ(UpdateStateOf(f, 33042).check, 1);
    // The drawing bar and the pane bars go and come back; both layout-bar commands show one bar.
    struct Toggle {
        UINT id;
        CControlBar* bar;
    } toggles[] = {{32851, &f.m_wndDrawToolBar}, {32850, f.PaneToolBar(0)}, {32899, f.PaneToolBar(1)},
                   {33083, f.PaneToolBar(2)}, {33076, f.PaneToolBar(2)}};
    for (const Toggle& t : toggles) {
        const int before = UpdateStateOf(f, t.id).check;
        EXPECT_EQ(before, t.bar->IsWindowVisible() ? 1 : 0) << t.id;
        ASSERT_TRUE(platform::ExecuteCommand(&f, t.id)) << t.id;
        EXPECT_EQ(UpdateStateOf(f, t.id).check, 1 - before) << t.id;
        EXPECT_EQ(t.bar->IsWindowVisible() ? 1 : 0, 1 - before) << t.id;
    }
    EXPECT_EQ(UpdateStateOf(f, 33083).check, UpdateStateOf(f, 33076).check);
    // The texture toolbar needs a design with more than one piece; it comes with the textured mode.
    const FrameUpdateState none = UpdateStateOf(f, 32848);
    EXPECT_FALSE(none.enabled);
    EXPECT_EQ(none.check, 0);
    d.Model({Square(1, 0, 0, 10)});
    EXPECT_TRUE(UpdateStateOf(f, 32848).enabled);
    ASSERT_TRUE(platform::ExecuteCommand(&f, 32848));
    EXPECT_TRUE(f.IsShowTexturetoolbar());
    EXPECT_EQ(f.m_pModelView->GetRenderMode(), 2);
    EXPECT_EQ(UpdateStateOf(f, 33067).check, 1);
    // 33067 of the frame hides the same bar.
    ASSERT_TRUE(platform::ExecuteCommand(&f, 33067));
    EXPECT_FALSE(f.IsShowTexturetoolbar());
}

TEST(WyFrame, FindMenuItemMatchesWholeTextsExactly) {
    CMenu empty;
    empty.CreatePopupMenu();
    EXPECT_EQ(CWyFrame::FindMenuItem(&empty, "编辑"), -1);
    EXPECT_EQ(CWyFrame::FindMenuItem(nullptr, "编辑"), -1);
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(0, 100, "复制");
    menu.AppendMenu(0x800, 0, nullptr);  // a separator: no text
    menu.AppendMenu(0, 101, "编辑");
    menu.AppendMenu(0, 102, "编辑");
    menu.AppendMenu(0, 103, "Edit");
    EXPECT_EQ(CWyFrame::FindMenuItem(&menu, "编辑"), 2);
    EXPECT_EQ(CWyFrame::FindMenuItem(&menu, "Edit"), 4);
    EXPECT_EQ(CWyFrame::FindMenuItem(&menu, "edit"), -1);
    EXPECT_EQ(CWyFrame::FindMenuItem(&menu, "编"), -1);
}

TEST(WyFrame, RenderModeDropDownOpensBelowItsButtonWithTheViewMenusRenderModes) {
    if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "no sample design";
    corvane::testing::ScopedHome home;
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    d.frame->InitialUpdateFrame(d.doc.get(), TRUE);
    ASSERT_TRUE(CSysManager::GetInstance()->LoadScene(CString(kSample)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mw.main.GetSafeWidget()));
    // The view menu's render modes as it shows them, for the 3D pane.
    d.frame->ActivateModelPane();
    QMenu* modes = nullptr;
    for (QAction* top : mw.main.GetMainWindow()->menuBar()->actions())
        for (QAction* a : top->menu() ? top->menu()->actions() : QList<QAction*>())
            if (a->menu() && a->text() == "渲染模式") modes = a->menu();
    ASSERT_NE(modes, nullptr);
    emit modes->aboutToShow();
    struct Item {
        QString text;
        bool enabled, checked;
        bool operator==(const Item&) const = default;
    };
    std::vector<Item> menu, shown;
    for (QAction* a : modes->actions()) menu.push_back({a->text(), a->isEnabled(), a->isChecked()});
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_TRUE(menu[0].enabled);
    QPoint at;
    QTimer::singleShot(300, [&] {
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : popup->actions()) shown.push_back({a->text(), a->isEnabled(), a->isChecked()});
            at = popup->pos();
            popup->close();
        }
    });
    // The button's arrow clicked.
    QWidget* button = frametest::hands::ToolButton(d.frame->m_wndToolBar, 32833);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(button->width() - 4, button->height() / 2));
    QTest::qWait(500);
    EXPECT_TRUE(shown == menu);
    CRect rect;
    d.frame->m_wndToolBar.GetItemRect(d.frame->m_wndToolBar.CommandToIndex(32833), &rect);
    d.frame->m_wndToolBar.ClientToScreen(&rect);
    EXPECT_EQ(d.frame->m_LastDropDownAt, CPoint(rect.left, rect.bottom));
    EXPECT_EQ(at.y(), rect.bottom);
    // Another button's arrow opens nothing.
    d.frame->m_LastDropDownAt = CPoint(-1, -1);
    NMTOOLBAR tb;
    tb.hdr.idFrom = 146;
    tb.hdr.code = TBN_DROPDOWN;
    tb.iItem = 32779;
    d.frame->SendMessage(WM_NOTIFY, 146, reinterpret_cast<LPARAM>(&tb.hdr));
    EXPECT_EQ(d.frame->m_LastDropDownAt, CPoint(-1, -1));
}

TEST(WyFrame, TwoWindowsWorkOnTheirOwnDocuments) {
    MainWindow mw;
    auto one = std::make_unique<Design>(mw);
    ASSERT_TRUE(one->ok);
    EXPECT_EQ(GetCurrentDoc(), one->doc.get());
    auto two = std::make_unique<Design>(mw);
    ASSERT_TRUE(two->ok);
    // The second window is active: the current document, the manager's document are its own.
    EXPECT_EQ(GetCurrentDoc(), two->doc.get());
    EXPECT_EQ(CSysManager::GetInstance()->GetPMDoc(), two->doc.get());
    EXPECT_EQ(one->layout()->GetDoc(), one->doc.get());
    EXPECT_EQ(two->layout()->GetDoc(), two->doc.get());
    qorb::ZModel* first = one->Model({Square(1, 0, 0, 10), Square(2, 30, 0, 10)});
    qorb::ZModel* second = two->Model({Square(5, 0, 0, 10)});
    EXPECT_EQ(one->layout()->GetModel(), first);
    EXPECT_EQ(two->layout()->GetModel(), second);
    // Activation moves the current document and the manager's registration back.
    one->frame->MDIActivate();
    EXPECT_EQ(GetCurrentDoc(), one->doc.get());
    EXPECT_EQ(CSysManager::GetInstance()->GetPMDoc(), one->doc.get());
    // Select-all in one window leaves the other's pieces alone.
    one->layout()->SelectAllPattern();
    EXPECT_EQ(first->GetPickedPatternCount(), 2);
    EXPECT_EQ(second->GetPickedPatternCount(), 0);
    // The first window goes: the current document is no longer it, the other still works.
    one.reset();
    EXPECT_EQ(GetCurrentDoc(), two->doc.get());
    EXPECT_EQ(two->layout()->GetModel(), second);
    // The last window goes: nothing names its document any more.
    two.reset();
    EXPECT_EQ(GetCurrentDoc(), nullptr);
}

TEST(WyFrame, TheDocumentsWindowCallsReachItsFrameWhileTheFrameLives) {
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    ASSERT_NE(d.doc->m_pWindows, nullptr);
    d.frame->ActivatePane(d.layout());
    EXPECT_FALSE(d.doc->IsModelViewActive());
    d.doc->SetModelViewActive();
    EXPECT_TRUE(d.doc->IsModelViewActive());
    EXPECT_TRUE(d.frame->IsModelPaneActive());
    EXPECT_FALSE(d.layout()->IsActive());
    d.doc->SetPatViewActive();
    EXPECT_TRUE(d.doc->IsPatViewActive());
    EXPECT_FALSE(d.doc->IsModelViewActive());
    // The frame goes before its document: the document names none of it and its calls do nothing.
    d.frame->DestroyWindow();
    d.frame.reset();
    EXPECT_EQ(d.doc->m_pWindows, nullptr);
    EXPECT_EQ(d.doc->m_pFrame, nullptr);
    EXPECT_EQ(d.doc->m_pModelView, nullptr);
    EXPECT_EQ(d.doc->m_pLayoutView, nullptr);
    EXPECT_EQ(d.doc->m_pPatView, nullptr);
    EXPECT_FALSE(d.doc->IsModelViewActive());
    EXPECT_FALSE(d.doc->IsPatViewActive());
    d.doc->SetModelViewActive();
}

TEST(WyFrame, UndoOfACutLineStepMakesThe3DPaneActive) {
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    d.frame->InitialUpdateFrame(d.doc.get(), FALSE);  // the views take up their document
    qorb::ZModel* model = d.Model({});
    d.doc->BindViewsToDesign();
    // A line the edit added, with its pending entry, recorded as one cut-line step.
    qorb::C3DLine added;
    added.id = 5;
    added.type = qorb::C3DLine::kCuttingLine;
    added.cpt[0] = qorb::Pnt3(0, 0, 0);
    added.cpt[1] = qorb::Pnt3(0, 10, 0);
    model->GetCutLine().AddCLine(added);
    d.doc->State().m_Pending.cutlines.lines.push_back(added);
    d.doc->State().m_Pending.cutlines.lineKinds.push_back(3);
    CModelEditEngine& engine = d.frame->m_pModelView->GetEditEngine();
    ASSERT_EQ(engine.RecordUndo(2, nullptr), 1);
    d.frame->ActivatePane(d.layout());
    ASSERT_FALSE(d.frame->IsModelPaneActive());
    engine.UnDo();
    EXPECT_EQ(model->GetCutLine().GetCLineById(5), nullptr);
    EXPECT_TRUE(d.frame->IsModelPaneActive());
    EXPECT_TRUE(d.doc->IsModelViewActive());
}

TEST(WyFrame, CtrlCAndCtrlVInThe3DPaneArriveAsCtrlA) {
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    d.frame->ActivateModelPane();
    ASSERT_TRUE(d.frame->IsModelPaneActive());
    auto sent = [&](UINT key, bool ctrl) {
        platform::KeyState::SetKey(VK_CONTROL, ctrl);
        MSG msg;
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        d.frame->PreTranslateMessage(&msg);
        platform::KeyState::SetKey(VK_CONTROL, false);
        return UINT(msg.wParam);
    };
    EXPECT_EQ(sent('C', true), UINT('A'));
    EXPECT_EQ(sent('V', true), UINT('A'));
    EXPECT_EQ(sent('C', false), UINT('C'));
    EXPECT_EQ(sent('X', true), UINT('X'));
    // The layout pane active: unchanged.
    d.frame->ActivatePane(d.layout());
    EXPECT_FALSE(d.frame->IsModelPaneActive());
    EXPECT_EQ(sent('C', true), UINT('C'));
}

TEST(WyFrame, TextureToolsOfThe3DPaneFrame) {
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    auto* frame3D = dynamic_cast<CSplitFrame_3D*>(d.frame->GetTriSplitterWnd()->GetPaneWnd(0));
    ASSERT_NE(frame3D, nullptr);
    EXPECT_EQ(frame3D->GetDlgCtrlID(), 2u);
    EXPECT_EQ(d.frame->GetTriSplitterWnd()->GetPaneStyle(0), 0x106u);
    CModelView* view = frame3D->GetModelView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(d.frame->m_pModelView, view);
    EXPECT_EQ(d.doc->m_pModelView, view);
    EXPECT_EQ(view->m_pLayoutView, d.layout());
    d.Model({Square(1, 0, 0, 10), Square(2, 20, 0, 10)});
    // Not active: nothing changes; the items are disabled, their checks left alone.
    d.frame->ActivatePane(d.layout());
    platform::ExecuteCommand(frame3D, 32826);
    EXPECT_EQ(view->m_nToolMode, TOOL_NONE);
    // Active: a repeat ends the tool, another replaces it.
    d.frame->ActivateModelPane();
    struct Step {
        UINT id;
        int mode;
    } steps[] = {{32826, 27}, {32826, -1}, {32827, 28}, {32828, 29}, {32828, -1}};
    for (const Step& s : steps) {
        frame3D->OnCmdMsg(s.id, CN_COMMAND, nullptr, nullptr);
        EXPECT_EQ(view->m_nToolMode, s.mode) << s.id;
    }
    // Outside the textured render mode they are disabled and unchecked.
    ASSERT_NE(view->GetRenderMode(), 2);
    view->m_nToolMode = 27;
    const FrameUpdateState s = UpdateStateOf(*frame3D, 32826);
    EXPECT_TRUE(s.handled);
    EXPECT_FALSE(s.enabled);
    EXPECT_EQ(s.check, 0);
    // 33067 of the pane shows its texture bar, the tool untouched; hiding it again ends the tool.
    view->m_nToolMode = 28;
    frame3D->OnCmdMsg(33067, CN_COMMAND, nullptr, nullptr);
    EXPECT_TRUE(frame3D->m_wndTextureEditBar.IsWindowVisible());
    EXPECT_EQ(UpdateStateOf(*frame3D, 33067).check, 1);
    EXPECT_EQ(view->m_nToolMode, 28);
    frame3D->OnCmdMsg(33067, CN_COMMAND, nullptr, nullptr);
    EXPECT_FALSE(frame3D->m_wndTextureEditBar.IsWindowVisible());
    EXPECT_EQ(view->m_nToolMode, TOOL_NONE);
    EXPECT_EQ(UpdateStateOf(*frame3D, 33067).check, 0);
}

// Undo of an added-pieces step with the tension display on: leaving only the trailing work piece
// ends the five analysis displays and hides the colour scale; leaving a piece keeps them.
TEST(WyFrame, UndoOfAddedPiecesEndsTheTensionDisplayOnlyWhenNoPieceIsLeft) {
    for (const bool pieceStays : {false, true}) {
        SCOPED_TRACE(pieceStays ? "a piece stays" : "no piece stays");
        MainWindow mw;
        Design d(mw);
        ASSERT_TRUE(d.ok);
        // The views take up the document and its design, which resets the history.
        d.frame->InitialUpdateFrame(d.doc.get(), FALSE);
        qorb::ZModel* model = pieceStays ? d.Model({Square(1, 0, 0, 10)}) : d.Model({});
        d.doc->BindViewsToDesign();
        CModelView& view = *d.frame->m_pModelView;
        CModelEditEngine& engine = view.GetEditEngine();
        // The add-pieces tool: the piece joins the model before its work piece, the pending data
        // points at it.
        auto* added = new qorb::CToyMesh;
        added->m_MeshId = 7;
        model->InsertOneUnwrappedMesh(model->GetUnwrappedMeshSize() - 1, added);
        d.doc->State().m_Pending.pieces.push_back(added);
        ASSERT_EQ(engine.RecordUndo(41, nullptr), 1);
        view.ShowDeformation();
        ASSERT_TRUE(view.m_bShowDeform);
        ASSERT_TRUE(view.m_bTensionDisplay);
        ASSERT_NE(view.m_pColorScaleDlg, nullptr);
        ASSERT_TRUE(view.m_pColorScaleDlg->IsWindowVisible());
        for (bool& on : view.m_bAnalysisSwitches) on = true;
        engine.UnDo();
        EXPECT_EQ(model->GetUnwrappedMeshSize(), pieceStays ? 2 : 1) << "the added piece is out";
        EXPECT_EQ(view.m_bShowDeform, pieceStays);
        EXPECT_EQ(view.m_bTensionDisplay, pieceStays);
        for (bool on : view.m_bAnalysisSwitches) EXPECT_EQ(on, pieceStays);
        EXPECT_EQ(view.m_pColorScaleDlg->IsWindowVisible(), pieceStays);
        view.DestroyColorScaleDlg();
    }
}
