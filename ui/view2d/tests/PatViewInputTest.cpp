// The 2D view's input dispatch driven by real Qt mouse and key events on the sample design: Space,
// Esc, Alt, Shift, Delete, a key's cursor, right clicks after a copy, the arrow keys of a keyboard move
// (auto-repeated presses and one release make one undo step), with the document's staging lists
// empty after every event.
#include <gtest/gtest.h>

#include <filesystem>

#include "PatViewWindow.h"
#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "platform/Resources.h"
#include "platform/ui/Wnd.h"

using view2dtest::PatViewWindow;

namespace {

HCURSOR Cursor(unsigned id) {
    return id ? ::LoadCursor(platform::FindResourceModule("lumvane"), MAKEINTRESOURCE(id))
              : ::LoadCursor(nullptr, IDC_ARROW);
}

class PatViewInput : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
        ASSERT_TRUE(w.Open());
        ASSERT_TRUE(w.view->IsActive());
    }
    // Every event leaves the staging lists empty.
    void Staged() { EXPECT_TRUE(w.StagingEmpty()); }
    void Click(Qt::MouseButton b, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        w.Mouse(QEvent::MouseButtonPress, b, at, b, mods);
        Staged();
        w.Mouse(QEvent::MouseButtonRelease, b, at, Qt::NoButton, mods);
        Staged();
    }
    PatViewWindow w;
};

TEST_F(PatViewInput, SpaceGivesTheHandCursorAndDefaultSelection) {
    CPatView& v = *w.view;
    for (int mode : {2, 8, 27, 46, -1}) {
        SCOPED_TRACE(mode);
        v.toolMode = mode;
        v.selLines.push_back(3);
        w.Key(QEvent::KeyPress, Qt::Key_Space);
        Staged();
        EXPECT_TRUE(v.spaceDown);
        EXPECT_EQ(v.GetToolMode(), -1);  // also from the shape tools, which FreezePatEditing keeps
        EXPECT_EQ(::GetCursor(), Cursor(112));
        if (mode != 46) {
            EXPECT_TRUE(v.selLines.empty());
        }
        w.Key(QEvent::KeyRelease, Qt::Key_Space);
        EXPECT_FALSE(v.spaceDown);
        EXPECT_EQ(v.GetToolMode(), -1);
        EXPECT_EQ(::GetCursor(), Cursor(0));
        v.selLines.clear();
    }
}

TEST_F(PatViewInput, EscDropsThePasteInModeTwentySixAndEndsEveryOtherTool) {
    CPatView& v = *w.view;
    const qorb::CToyMesh& piece = *w.Model()->GetUnwrappedMesh(0);
    const struct {
        int mode, after;
        bool previewEmptied;
    } rows[] = {{26, 26, true}, {2, -1, false}, {12, -1, false}, {55, -1, false}, {47, 47, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mode);
        v.toolMode = r.mode;
        v.drawStep = 2;
        v.ctrlPointsMoving = true;
        v.pastePreview.push_back(piece);
        v.cutPieces.push_back(piece);
        v.selLines.push_back(1);
        w.Press(Qt::Key_Escape);
        Staged();
        EXPECT_EQ(v.GetToolMode(), r.after);
        EXPECT_EQ(v.drawStep, 0);
        EXPECT_FALSE(v.ctrlPointsMoving);
        EXPECT_EQ(v.pastePreview.empty(), r.previewEmptied);
        EXPECT_EQ(v.cutPieces.empty(), r.previewEmptied);
        // Paste mode keeps the picked lines; an ended tool drops them.
        EXPECT_EQ(v.selLines.empty(), r.after == -1);
        v.pastePreview.clear();
        v.cutPieces.clear();
        v.selLines.clear();
    }
}

TEST_F(PatViewInput, AltClicksAndRightClicks) {
    CPatView& v = *w.view;
    qorb::ZModel* model = w.Model();
    // Alt + left click: the rotation of the pieces takes the click; outside mode 27 the rotation state ends.
    // (With nothing selected the click ends the tool, which the rotation's own tests show.)
    model->AddSelUnwrappedMeshIdx(0);
    model->SetSelUnwrappedMeshIdx(0);
    for (int mode : {27, 2, 33}) {
        v.toolMode = mode;
        v.rotateActive = true;
        w.Key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        ASSERT_TRUE(GetAsyncKeyState(VK_MENU) < 0);
        Click(Qt::LeftButton, QPoint(250, 250), Qt::AltModifier);
        w.Key(QEvent::KeyRelease, Qt::Key_Alt);
        EXPECT_EQ(v.rotateActive, mode == 27) << mode;
        EXPECT_EQ(v.GetToolMode(), mode);
        EXPECT_FALSE(v.leftDown);
        EXPECT_FALSE(v.dragged);
        EXPECT_TRUE(v.rotInitFlag);
    }
    // Right clicks: after a copy any mode goes to the paste step, which without a preview ends the
    // clipboard and the tool with it; modes 0 and 28
    // drop the piece selection; the tools that end on a right click end (the spline tool on its
    // release when no curve was begun).
    const struct {
        int mode;
        bool clipboard;
        int after;
    } rows[] = {{2, true, -1}, {3, true, -1}, {3, false, -1}, {6, false, -1}, {29, false, -1},
                {0, false, -1}, {28, true, -1}, {46, false, -1}, {1, false, -1}, {42, false, 42}};
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.mode << (r.clipboard ? " after a copy" : ""));
        v.toolMode = r.mode;
        v.clipboardFilled = r.clipboard && r.mode != 28;
        model->SetSelUnwrappedMeshIdx(1);
        model->AddSelUnwrappedMeshIdx(1);
        v.currentMeshId = 1;
        v.rectStarted = true;
        Click(Qt::RightButton, QPoint(200, 200));
        EXPECT_EQ(v.GetToolMode(), r.after);
        EXPECT_FALSE(v.clipboardFilled);
        EXPECT_FALSE(v.rightDown);
        if (r.mode == 0 || r.mode == 28) {
            EXPECT_EQ(model->GetSelUnwrappedMeshIdx(), -1);
            EXPECT_TRUE(model->GetSelUnwrappedMeshIdxArr().empty());
            EXPECT_EQ(v.currentMeshId, -1);
        }
        if (r.mode == 46) {
            EXPECT_FALSE(v.rectStarted);
        }
        v.clipboardFilled = false;
        model->ClearSelUnwrappedMeshIdxArr();
    }
}

TEST_F(PatViewInput, ShiftSnapsDeleteRefreshesAndAKeyShowsTheModesCursor) {
    CPatView& v = *w.view;
    // Shift clears the snap and the line-length results, except during a left drag.
    v.snapFlag = v.snapCtlPntFlag = true;
    v.lengthRecords.push_back(_LineLengthInfo());
    w.Key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_TRUE(v.shiftDown);
    EXPECT_FALSE(v.snapFlag || v.snapCtlPntFlag);
    EXPECT_TRUE(v.lengthRecords.empty());
    w.Key(QEvent::KeyRelease, Qt::Key_Shift);
    EXPECT_FALSE(v.shiftDown);
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(100, 100), Qt::LeftButton);
    w.Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(110, 104), Qt::LeftButton);
    ASSERT_TRUE(v.dragged);
    v.snapFlag = true;
    w.Key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_TRUE(v.snapFlag);
    w.Key(QEvent::KeyRelease, Qt::Key_Shift);
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(110, 104));
    Staged();
    EXPECT_FALSE(v.leftDown || v.dragged);

    // Delete refreshes the laid-out patterns, except while a line or pencil line is drawn.
    const int id = w.Model()->GetUnwrappedMesh(0)->m_MeshId;
    for (int mode : {1, 2, 7, -1, 12}) {
        v.toolMode = mode;
        v.UpdateLaidOutPatterns();
        v.GetPatternRefresh().MarkChanged(id);
        w.Press(Qt::Key_Delete);
        Staged();
        EXPECT_EQ(v.GetPatternRefresh().IsChanged(id), mode == 1 || mode == 2 || mode == 7) << mode;
    }

    // A key shows the mode's cursor; X's key 229, the å key, is no key of the view's.
    for (int mode : {8, 10, 2}) {
        v.toolMode = mode;
        ::SetCursor(Cursor(112));
        w.Key(QEvent::KeyPress, Qt::Key_Aring, Qt::NoModifier, 34, 229);
        EXPECT_EQ(::GetCursor(), Cursor(112)) << mode;
        w.Press(Qt::Key_Q);
        EXPECT_EQ(::GetCursor(), Cursor(mode == 2 ? 0 : 107)) << mode;
    }
}

TEST_F(PatViewInput, AutoRepeatedArrowsAndOneReleaseAreOneUndoStep) {
    CPatView& v = *w.view;
    qorb::ZModel* model = w.Model();
    model->SetSelUnwrappedMeshIdx(0);
    qorb::CToyMesh& piece = *model->GetUnwrappedMesh(0);
    const qorb::Pnt3 before = piece.m_SplineVarray[0].p(0);
    const int depth = w.History().GetUndoDepth(), modified = w.doc.modifyCount;
    // A keyboard move of a control point: the step opens with the piece's lines and notches before
    // the first key moves the point (the moving steps themselves come with the control-point tool).
    v.selCtrlPoints.push_back(before);
    qorb::cvector<int> ids;
    ids.push_back(piece.m_MeshId);
    ASSERT_TRUE(v.keyMoveStep.Begin(&w.doc, &w.modelView->GetEditEngine(), ids, &v.GetPatternRefresh()));
    v.keyMoveStep.Stage(CPatEditStep::kLines, 46);
    v.keyMoveStep.StageNotches();
    for (int i = 0; i < 10; ++i) {
        piece.m_SplineVarray[0].p(0).x += 1.0;
        w.Key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, 0, 0, i > 0);
        Staged();
        // Qt's auto-repeat release pairs come without a release of ours.
        if (i > 0) w.Key(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, 0, 0, true);
        EXPECT_EQ(w.History().GetUndoDepth(), depth);
    }
    w.doc.State().m_bNotchesChanged = true;
    w.Key(QEvent::KeyRelease, Qt::Key_Right);
    Staged();
    EXPECT_FALSE(v.keyMoveStep.IsOpen());
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(w.doc.modifyCount, modified + 1);
    const qorb::cvector<int> codes = w.History().GetStepCodes(w.History().GetCurrentStep());
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0], 46);
    EXPECT_EQ(codes[1], 53);
    // A second release records nothing more.
    w.Key(QEvent::KeyRelease, Qt::Key_Right);
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    // One undo takes the ten steps back.
    w.modelView->GetEditEngine().UnDo();
    EXPECT_EQ(piece.m_SplineVarray[0].p(0).x, before.x);
    Staged();
}

TEST_F(PatViewInput, MovedPiecesBecomeOneStepWhenTheRightButtonIsReleased) {
    CPatView& v = *w.view;
    qorb::ZModel* model = w.Model();
    model->AddSelUnwrappedMeshIdx(0);
    model->AddSelUnwrappedMeshIdx(2);
    const int depth = w.History().GetUndoDepth();
    v.UpdateLaidOutPatterns();
    ASSERT_FALSE(v.GetPatternRefresh().IsChanged(model->GetUnwrappedMesh(2)->m_MeshId));
    v.piecesMoved = v.piecesMovedByRight = true;
    Click(Qt::RightButton, QPoint(300, 300));
    EXPECT_FALSE(v.piecesMoved || v.piecesMovedByRight);
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    const qorb::cvector<int> codes = w.History().GetStepCodes(w.History().GetCurrentStep());
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0], 34);
    // The moved pieces' records are rebuilt with the step.
    EXPECT_FALSE(v.GetPatternRefresh().IsChanged(model->GetUnwrappedMesh(2)->m_MeshId));
    // A right click that moved nothing records nothing.
    Click(Qt::RightButton, QPoint(300, 300));
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
}

TEST_F(PatViewInput, WithoutADesignTheHandlersOnlyKeepTheirState) {
    CPatView& v = *w.view;
    w.doc.State().FreeModels();
    Click(Qt::LeftButton, QPoint(50, 50));
    EXPECT_FALSE(v.leftDown);
    EXPECT_EQ(v.prevPoint.x, 50);
    w.Mouse(QEvent::MouseButtonPress, Qt::RightButton, QPoint(60, 60), Qt::RightButton);
    EXPECT_TRUE(v.rightDown);
    w.Mouse(QEvent::MouseButtonRelease, Qt::RightButton, QPoint(60, 60));
    EXPECT_FALSE(v.rightDown);
    w.Press(Qt::Key_Escape);
    EXPECT_EQ(v.GetToolMode(), -1);
}

} // namespace
