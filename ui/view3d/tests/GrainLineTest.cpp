// The grain-line tool with real clicks on a flat piece: the first click never places, the second
// places, waits in mode 10 with the flatten prompt and is one undo step (none on the waiting patch);
// Shift snaps on the screen, Ctrl keeps a boundary arrow straight; the arrow is seen in the frame.
// And the arrow into the waiting patch from a click on its boundary.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "ui/view3d/tests/FlatPieceWindow.h"
#include "ui/view3d/tests/FrameCapture.h"

using qorb::CGline;
using qorb::Pnt3;

namespace {

class GrainLine : public ::testing::Test, public flattest::FlatPieceWindow {
protected:
    void SetUp() override { V().ToggleGrainLineTool(); }
    // The window point of the arrow's tip.
    Pnt3 TipOnScreen(const CGline& a) { return WindowOf(a.endPts[1]); }
};

}  // namespace

TEST_F(GrainLine, SecondClickPlacesWaitsForFlatteningAndIsOneStep) {
    ASSERT_EQ(V().GetToolMode(), TOOL_GRAIN_LINE);
    qorb::CToyMesh& piece = Piece(0);
    const QPoint a = At(Pnt3(10, -20, 0)), b = At(Pnt3(25, 15, 0));
    const int before = w.doc.modifyCount;
    Click(a);
    EXPECT_TRUE(V().m_bGrainFirstPt);
    EXPECT_EQ(V().GetToolMode(), TOOL_GRAIN_LINE);
    EXPECT_TRUE(piece.m_Arrows.empty());
    EXPECT_EQ(w.doc.modifyCount, before);
    // The preview follows the cursor.
    Move(At(Pnt3(20, 0, 0)));
    ASSERT_EQ(piece.m_Arrows.size(), 1u);
    Click(b);
    EXPECT_EQ(V().GetToolMode(), TOOL_UNWRAP);
    EXPECT_EQ(std::string(w.Prompt().GetString()),
              "点击按钮[展开纸样]，将选中的面片展开为二维纸样，或者右击取消操作。");
    ASSERT_EQ(piece.m_Arrows.size(), 1u);
    EXPECT_TRUE(piece.IsAdjDirExist());
    EXPECT_NEAR((piece.m_Arrows[0].endPts[0] - Pnt3(10, -20, 0)).GetLength(), 0, 1.0);
    EXPECT_NEAR((piece.m_Arrows[0].endPts[1] - Pnt3(25, 15, 0)).GetLength(), 0, 1.0);
    EXPECT_EQ(w.doc.modifyCount, before + 1);
    E().UnDo();
    EXPECT_TRUE(piece.m_Arrows.empty());
    E().ReDo();
    EXPECT_EQ(piece.m_Arrows.size(), 1u);
}

TEST_F(GrainLine, ArrowIsDrawnAndHiddenGrainLinesIgnoreClicks) {
    qorb::CToyMesh& piece = Piece(0);
    const Pnt3 A(5, -25, 0), B(30, 25, 0);
    const piecetest::Frame without = piecetest::Grab(V());
    Click(At(A));
    Click(At(B));
    ASSERT_EQ(piece.m_Arrows.size(), 1u);
    V().ResetToolState(true);
    viewtest::RenderAndRead(V(), "grain-line");
    const piecetest::Frame with = piecetest::Grab(V());
    // Along the trunk the frame changed; far from it not.
    int changed = 0, samples = 0;
    for (double t = 0.2; t <= 0.8; t += 0.05, ++samples) {
        const Pnt3 q = A + (B - A) * t;
        const QPoint p = At(q);
        bool any = false;
        for (int dy = -1; dy <= 1 && !any; ++dy)
            for (int dx = -1; dx <= 1 && !any; ++dx) any = !with.Same(without, p.x() + dx, p.y() + dy);
        changed += any;
    }
    EXPECT_EQ(changed, samples);
    const QPoint far = At(Pnt3(-30, 30, 0));
    EXPECT_TRUE(with.Same(without, far.x(), far.y()));

    // Hidden grain lines: the tool's clicks do nothing.
    V().m_bShowGrainLines = false;
    V().ToggleGrainLineTool();
    const QPoint c = At(Pnt3(15, 0, 0));
    Click(c);
    Click(At(Pnt3(30, 5, 0)));
    EXPECT_FALSE(V().m_bGrainFirstPt);
    EXPECT_EQ(V().GetToolMode(), TOOL_GRAIN_LINE);
    EXPECT_EQ(piece.m_Arrows.size(), 1u);
}

TEST_F(GrainLine, ShiftSnapsToHorizontalVerticalAndDiagonal) {
    const Pnt3 start(20, 0, 0);
    struct Case {
        Pnt3 cursor;  // model point the cursor goes to
        int kind;     // 0 horizontal, 1 vertical, 2 diagonal
    } cases[] = {{Pnt3(35, 3, 0), 0}, {Pnt3(22, 30, 0), 1}, {Pnt3(32, 14, 0), 2}, {Pnt3(8, -10, 0), 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Piece(0).m_Arrows.clear();
        if (V().GetToolMode() != TOOL_GRAIN_LINE) V().ToggleGrainLineTool();
        Click(At(start));
        w.Key(QEvent::KeyPress, Qt::Key_Shift);
        Move(At(c.cursor), Qt::NoButton, Qt::ShiftModifier);
        w.Key(QEvent::KeyRelease, Qt::Key_Shift);
        ASSERT_EQ(Piece(0).m_Arrows.size(), 1u);
        const Pnt3 t = TipOnScreen(Piece(0).m_Arrows[0]);
        // Against where the start landed on the screen.
        const Pnt3 s = WindowOf(Piece(0).m_Arrows[0].endPts[0]);
        const double dx = t.x - s.x, dy = t.y - s.y;
        if (c.kind == 0) {
            EXPECT_LT(std::fabs(dy), 1.5);
        } else if (c.kind == 1) {
            EXPECT_LT(std::fabs(dx), 1.5);
        } else if (c.kind == 2) {
            EXPECT_LT(std::fabs(std::fabs(dx) - std::fabs(dy)), 2.0);
        }
        V().ResetToolState(true);
    }
}

TEST_F(GrainLine, OnTheWaitingPatchCtrlKeepsABoundaryArrowStraightAndNothingIsRecorded) {
    // The right piece waits to be flattened as the engine's patch.
    qorb::CToyMesh& patch = E().m_patchMesh;
    patch = Piece(0);
    M().SetSelUnwrappedMeshIdx(-1);
    // Two points by the patch's border inside the model (x = 0).
    const Pnt3 A(0.3, -20, 0), B(0.3, 20, 0);
    for (const bool ctrl : {false, true}) {
        SCOPED_TRACE(ctrl);
        patch.m_Arrows.clear();
        if (V().GetToolMode() != TOOL_GRAIN_LINE) V().ToggleGrainLineTool();
        const int before = w.doc.modifyCount;
        Click(At(A));
        ASSERT_TRUE(V().m_bGrainFirstPt);
        if (ctrl) w.Key(QEvent::KeyPress, Qt::Key_Control);
        Click(At(B), ctrl ? Qt::ControlModifier : Qt::NoModifier);
        if (ctrl) w.Key(QEvent::KeyRelease, Qt::Key_Control);
        ASSERT_EQ(patch.m_Arrows.size(), 1u);
        EXPECT_EQ(patch.m_Arrows[0].GetType(), ctrl ? CGline::kInner : CGline::kBoundary);
        EXPECT_EQ(V().GetToolMode(), TOOL_UNWRAP);
        EXPECT_EQ(w.doc.modifyCount, before);
        EXPECT_TRUE(w.doc.State().m_Pending.arrows.empty());
    }
}

TEST_F(GrainLine, ArrowIntoThePatchFromItsBoundary) {
    qorb::CToyMesh& patch = E().m_patchMesh;
    patch = Piece(0);
    V().ResetToolState(false);
    V().m_nArrowPiece = -1;
    // Off the boundary: no arrow, the click is not taken.
    EXPECT_FALSE(V().OnLButtonDownInsideArrow(At(Pnt3(20, 0, 0)).x(), At(Pnt3(20, 0, 0)).y(), &patch));
    EXPECT_TRUE(patch.m_Arrows.empty());

    // By the border at x = 0: an arrow of type 3 into the patch, twice the mean edge length long.
    const QPoint edge = At(Pnt3(0.3, 2, 0));
    ASSERT_TRUE(V().OnLButtonDownInsideArrow(edge.x(), edge.y(), &patch));
    ASSERT_EQ(patch.m_Arrows.size(), 1u);
    const CGline& a = patch.m_Arrows[0];
    EXPECT_EQ(a.GetType(), CGline::kInnerVertical);
    EXPECT_NEAR(a.endPts[0].x, 0, 1e-6);
    EXPECT_GT(a.endPts[1].x, a.endPts[0].x);  // into the patch
    EXPECT_NEAR((V().m_ptArrowEdgeDir - Pnt3(1, 0, 0)).GetLength(), 0, 1e-9);
    EXPECT_EQ(V().GetToolMode(), TOOL_UNWRAP);
    const double mean = M().Get3DMesh().GetAverageLengthOfEdges();
    EXPECT_NEAR((a.endPts[1] - a.endPts[0]).GetLength(), 2 * mean, 1e-6 * mean);

    // With two arrows the first stays and the new one replaces the second.
    patch.m_Arrows.push_back(a);
    patch.m_Arrows[0].headPlacement = 7;
    const QPoint lower = At(Pnt3(0.3, -15, 0));
    ASSERT_TRUE(V().OnLButtonDownInsideArrow(lower.x(), lower.y(), &patch));
    ASSERT_EQ(patch.m_Arrows.size(), 2u);
    EXPECT_EQ(patch.m_Arrows[0].headPlacement, 7);
    EXPECT_NEAR(patch.m_Arrows[1].endPts[0].y, -15, 1.0);

    // A direction across the surface gives no section either way: no arrow, the arrows and the
    // mode stay.
    patch.m_Arrows.resize(1);
    V().m_nToolMode = TOOL_NONE;
    M().Get3DMesh().GetAverageLengthOfEdges() = 1000;
    V().m_ptArrowEdgeDir = Pnt3(0, 0, 1);
    EXPECT_FALSE(E().CreateInsideArrow(edge.x(), edge.y(), &patch));
    EXPECT_EQ(patch.m_Arrows.size(), 1u);
    EXPECT_EQ(V().GetToolMode(), TOOL_NONE);
    // When the arrow state refuses the engine's pick, the view still takes its boundary click.
    V().m_nArrowPiece = 0;
    EXPECT_TRUE(V().OnLButtonDownInsideArrow(edge.x(), edge.y(), &patch));
    EXPECT_EQ(patch.m_Arrows.size(), 1u);
    EXPECT_EQ(V().GetToolMode(), TOOL_NONE);
}
