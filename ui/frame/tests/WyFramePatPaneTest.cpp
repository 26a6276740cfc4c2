// The 2D pattern pane of the design window: where it sits, what it is bound to, real clicks moving
// the active pane, the running 2D tool ending when the window or the pane loses it, undo of a step
// the 2D view recorded, two windows each with its own 2D view, and what new and open reset in it.
#include "DesignWindow.h"

#include "platform/KeyState.h"
#include "platform/Prompt.h"
#include "testsupport/TestHome.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/frame/SplitFrames.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace frametest;

namespace {

QRect InMain(MainWindow& mw, CWnd* w) {
    QWidget* q = w->GetSafeWidget();
    return QRect(q->mapTo(mw.main.GetSafeWidget(), QPoint(0, 0)), q->size());
}

void Click(CWnd* view) {
    QWidget* w = view->GetSafeWidget();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() / 2, w->height() / 2));
    QApplication::processEvents();
}

}  // namespace

TEST(WyFramePatPane, ThreePanesAtTheInitialSplitsAndTheirPointers) {
    MainWindow mw(1000, 800);
    Design d(mw);
    ASSERT_TRUE(d.ok);
    CX3DTriSplitter* nested = d.frame->GetNestedSplitterWnd();
    auto* frame2D = dynamic_cast<CSplitFrame_2D*>(nested->GetPaneWnd(0));
    ASSERT_NE(frame2D, nullptr);
    EXPECT_EQ(frame2D->GetDlgCtrlID(), 11u);
    EXPECT_EQ(nested->GetPaneStyle(0), 0x102u);
    EXPECT_TRUE(nested->GetPane(0).visible);
    CPatView* pat = d.frame->m_pPatView;
    ASSERT_NE(pat, nullptr);
    EXPECT_EQ(frame2D->GetPatView(), pat);
    EXPECT_EQ(frame2D->GetActiveView(), pat);
    // Every pane knows the other two; the document knows all three.
    EXPECT_EQ(d.doc->m_pPatView, pat);
    EXPECT_EQ(pat->modelView, d.frame->m_pModelView);
    EXPECT_EQ(pat->layoutView, d.layout());
    EXPECT_EQ(d.frame->m_pModelView->m_pPatView, pat);
    EXPECT_EQ(d.layout()->m_pPatView, pat);
    EXPECT_EQ(pat->GetDocument(), d.doc.get());
    EXPECT_TRUE(pat->GetEditEngine().IsEnabled());
    EXPECT_EQ(pat->GetEditEngine().GetDocument(), d.doc.get());
    EXPECT_EQ(pat->GetEditEngine().GetView(), pat);

    // Geometry: the 3D pane on the left half, the 2D pane over the top three quarters of the right
    // half, the layout pane below it, bars of 5 between them; each view below its pane's toolbar.
    const QRect r3 = InMain(mw, d.frame->m_pModelView->GetParent()), r2 = InMain(mw, pat->GetParent()),
                rl = InMain(mw, d.layout()->GetParent());
    const QRect bar2 = InMain(mw, d.frame->PaneToolBar(1));
    EXPECT_EQ(bar2.top(), r2.top());
    EXPECT_EQ(InMain(mw, pat).top(), bar2.bottom() + 1);
    EXPECT_EQ(InMain(mw, pat).bottom(), r2.bottom());
    const QRect nestedRect = InMain(mw, nested);
    EXPECT_EQ(nestedRect.left() - InMain(mw, d.frame->GetTriSplitterWnd()).left(), 505);
    EXPECT_LT(r3.right(), nestedRect.left());
    EXPECT_GE(r2.left(), nestedRect.left());
    EXPECT_GT(r2.width(), 400);
    EXPECT_NEAR(r2.top() - nestedRect.top(), 0, 3);
    EXPECT_NEAR(r2.bottom() + 1 - nestedRect.top(), 600, 3);
    EXPECT_NEAR(rl.top() - nestedRect.top(), 605, 3);
    EXPECT_NEAR(rl.bottom() + 1, nestedRect.bottom() + 1, 3);
    EXPECT_EQ(r2.left(), rl.left());
    EXPECT_EQ(r2.width(), rl.width());
}

TEST(WyFramePatPane, RealClicksMoveTheActivePaneAndItsBorder) {
    MainWindow mw(1000, 800);
    Design d(mw);
    ASSERT_TRUE(d.ok);
    CX3DTriSplitter* outer = d.frame->GetTriSplitterWnd();
    CX3DTriSplitter* nested = d.frame->GetNestedSplitterWnd();
    CPatView* pat = d.frame->m_pPatView;
    CModelView* model = d.frame->m_pModelView;
    CLayoutView* layout = d.layout();
    struct Case {
        CGLView* view;
        int outerPane, nestedPane, activeIndex;
        bool outerLit, nestedLit;
    } cases[] = {
        {pat, 1, 0, 1, false, true},
        {layout, 1, 1, 1, false, true},  // the layout pane leaves the design's active view as it was
        {model, 0, -2, 0, true, false},
        {pat, 1, 0, 1, false, true},
    };
    for (const Case& c : cases) {
        Click(c.view);
        SCOPED_TRACE(c.view == pat ? "2D" : c.view == model ? "3D" : "layout");
        EXPECT_TRUE(c.view->IsActive());
        for (CGLView* other : {static_cast<CGLView*>(pat), static_cast<CGLView*>(model), static_cast<CGLView*>(layout)})
            if (other != c.view) { EXPECT_FALSE(other->IsActive()); }
        EXPECT_EQ(outer->GetActivePane(), c.outerPane);
        if (c.nestedPane >= 0) { EXPECT_EQ(nested->GetActivePane(), c.nestedPane); }
        EXPECT_EQ(outer->GetPane(0).highlighted, c.outerLit);
        EXPECT_EQ(nested->GetPane(c.nestedPane >= 0 ? c.nestedPane : 0).highlighted, c.nestedLit);
        EXPECT_EQ(d.frame->m_nActiveView, c.activeIndex);
        EXPECT_EQ(d.frame->IsPatPaneActive(), c.view == pat);
        EXPECT_EQ(d.doc->IsPatViewActive(), c.view == pat);
    }
}

TEST(WyFramePatPane, CtrlCInThe2DPaneReachesTheAcceleratorsUnchanged) {
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    Click(d.frame->m_pPatView);
    ASSERT_TRUE(d.frame->IsPatPaneActive());
    for (UINT key : {UINT('C'), UINT('V')}) {
        platform::KeyState::SetKey(VK_CONTROL, true);
        MSG msg;
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        d.frame->PreTranslateMessage(&msg);
        platform::KeyState::SetKey(VK_CONTROL, false);
        EXPECT_EQ(UINT(msg.wParam), key);
    }
    EXPECT_TRUE(d.frame->m_pModelView->m_ClipLines.empty());
}

TEST(WyFramePatPane, LosingTheWindowOrThePaneEndsTheRunning2DTool) {
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    CPatView* pat = d.frame->m_pPatView;
    d.Model({Square(1, 0, 0, 10), Square(2, 30, 0, 10)});
    d.frame->InitialUpdateFrame(d.doc.get(), FALSE);
    d.doc->BindViewsToDesign();
    // Deactivation of the window.
    Click(pat);
    pat->toolMode = 2;  // straight line
    d.frame->OnMDIActivate(FALSE, nullptr, d.frame.get());
    EXPECT_EQ(pat->GetToolMode(), -1);
    // The layout pane coming into use.
    d.frame->MDIActivate();
    Click(pat);
    pat->toolMode = 12;  // line length
    Click(d.layout());
    ASSERT_TRUE(d.layout()->IsActive());
    EXPECT_EQ(pat->GetToolMode(), -1);
    // A click in the layout pane while it is already active leaves a tool alone.
    pat->toolMode = 2;
    Click(d.layout());
    EXPECT_EQ(pat->GetToolMode(), 2);
}

TEST(WyFramePatPane, UndoOfAStepThe2DViewRecordedMakesThe2DViewActiveAndTheFramesUndoThe3DView) {
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    d.frame->InitialUpdateFrame(d.doc.get(), FALSE);
    qorb::ZModel* model = d.Model({Square(1, 0, 0, 10), Square(2, 30, 0, 10)});
    d.doc->BindViewsToDesign();
    ASSERT_EQ(d.doc->SplitWindowMode(), 2);
    CModelEditEngine& engine = d.frame->m_pModelView->GetEditEngine();
    qorb::cvector<int> ids;
    ids.push_back(model->GetUnwrappedMesh(0)->m_MeshId);
    auto record = [&] {
        d.doc->State().m_Pending.pieceMove = qorb::Pnt3(5, 0, 0);
        return engine.RecordUndo(34, &ids);  // a move of pieces in the 2D view
    };
    ASSERT_EQ(record(), 1);
    ASSERT_EQ(record(), 1);
    // The history alone: the 2D view becomes the active pane.
    Click(d.frame->m_pModelView);
    ASSERT_TRUE(d.frame->IsModelPaneActive());
    engine.UnDo();
    EXPECT_TRUE(d.frame->IsPatPaneActive());
    EXPECT_FALSE(d.frame->IsModelPaneActive());
    EXPECT_EQ(d.frame->m_nActiveView, 1);
    // The frame's undo from the 3D pane: the 3D view is active again afterwards.
    Click(d.frame->m_pModelView);
    d.frame->OnEditUndo();
    EXPECT_EQ(engine.m_undo.GetUndoDepth(), 0);
    EXPECT_TRUE(d.frame->IsModelPaneActive());
    EXPECT_FALSE(d.frame->IsPatPaneActive());
    EXPECT_EQ(d.frame->m_nActiveView, 0);
}

TEST(WyFramePatPane, TwoWindowsEachWithItsOwn2DViewNeverTouchEachOthersDesign) {
    MainWindow mw;
    Design one(mw), two(mw);
    ASSERT_TRUE(one.ok);
    ASSERT_TRUE(two.ok);
    qorb::ZModel* first = one.Model({Square(1, 0, 0, 10)});
    qorb::ZModel* second = two.Model({Square(1, 0, 0, 10)});
    CPatView* a = one.frame->m_pPatView;
    CPatView* b = two.frame->m_pPatView;
    ASSERT_NE(a, b);
    EXPECT_EQ(a->GetModel(), first);
    EXPECT_EQ(b->GetModel(), second);
    EXPECT_EQ(a->GetEditEngine().GetDocument(), one.doc.get());
    EXPECT_EQ(b->GetEditEngine().GetDocument(), two.doc.get());
    // The same piece id and layer in both designs: the first window's engine edits only its own.
    first->GetUnwrappedMesh(0)->m_Texts.push_back(qorb::C2DText());
    second->GetUnwrappedMesh(0)->m_Texts.push_back(qorb::C2DText());
    a->GetEditEngine().DeleteTextsOfLayer(0);
    EXPECT_TRUE(first->GetUnwrappedMesh(0)->m_Texts.empty());
    EXPECT_EQ(second->GetUnwrappedMesh(0)->m_Texts.size(), 1u);
    // A tool ended in one window (its deactivation) leaves the other's running.
    b->toolMode = 2;
    a->toolMode = 2;
    one.frame->OnMDIActivate(FALSE, nullptr, one.frame.get());
    EXPECT_EQ(a->GetToolMode(), -1);
    EXPECT_EQ(b->GetToolMode(), 2);
    // Clicks activate panes only in their own window.
    Click(a);
    EXPECT_TRUE(one.frame->IsPatPaneActive());
    EXPECT_FALSE(two.frame->IsPatPaneActive());
    EXPECT_EQ(two.frame->m_nActiveView, 0);
}

// The design window's new and open commands end the 2D view's clipboard: the copied pieces were the
// design's that went. A load shows the 2D items a user had hidden again; the grid, the ruler and
// the body contour stay as the user left them. An open that fails changes nothing.
TEST(WyFramePatPane, NewAndOpenLeaveNothingToPasteAndALoadShowsThe2DItemsAgain) {
    const std::string sample = std::string(CORVANE_SOURCE_DIR) + "/samples/bear.wy";
    if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no sample design";
    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    d.frame->InitialUpdateFrame(d.doc.get(), FALSE);
    CSysManager* sys = CSysManager::GetInstance();
    ASSERT_TRUE(sys->LoadScene(CString(sample)));
    sys->ClearCurFile();
    CPatView& v = *d.frame->m_pPatView;
    auto copyFirstPiece = [&] {
        qorb::ZModel* model = d.doc->GetModel();
        ASSERT_NE(model, nullptr);
        model->SetSelUnwrappedMeshIdx(0);
        model->AddSelUnwrappedMeshIdx(0);
        v.Copy2D();
        ASSERT_TRUE(v.IsCanPaste());
        ASSERT_FALSE(v.copiedPieces.empty());
    };
    bool* const shown[] = {&v.showSplines, &v.showCtrlPoints, &v.showTexts, &v.showFeatureLines,
                           &v.show3DGrainLines, &v.showGeneratedLines, &v.showFreehandLines};
    copyFirstPiece();
    for (bool* flag : shown) *flag = false;
    v.showGrid = true;
    v.showRuler = v.showBodyContour = false;

    // An open that fails keeps the clipboard and what is hidden.
    prompts.AnswerMessages({IDNO, IDOK});
    prompts.AnswerFiles({(home.path() / "none.wy").string()});
    EXPECT_FALSE(d.doc->OnProjFileOpenImpl());
    EXPECT_TRUE(v.IsCanPaste());
    EXPECT_FALSE(v.showTexts);

    prompts.AnswerMessages({IDNO});
    prompts.AnswerFiles({sample});
    ASSERT_TRUE(d.doc->OnProjFileOpenImpl());
    EXPECT_FALSE(v.IsCanPaste());
    EXPECT_TRUE(v.copiedPieces.empty());
    for (bool* flag : shown) EXPECT_TRUE(*flag) << flag - shown[0];
    EXPECT_TRUE(v.showGrid);
    EXPECT_FALSE(v.showRuler || v.showBodyContour);
    v.Paste2D();
    EXPECT_EQ(v.GetToolMode(), -1);

    copyFirstPiece();
    prompts.AnswerMessages({IDNO});
    d.doc->OnFileNew();
    EXPECT_FALSE(v.IsCanPaste());
    EXPECT_TRUE(v.copiedPieces.empty());
}
