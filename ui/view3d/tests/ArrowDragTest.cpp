// Dragging a direction arrow without a tool, with real mouse events on a flat piece: a work-mesh arrow
// under the cursor wins over the piece's own; the drag of a piece's arrow re-orients its pattern, leaves
// one mesh-operation record and is one undo step (code 11) that gives back the exact arrows and 2D
// pattern, and redo the dragged state. A drag of the work mesh's arrow records no step.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/lines/CGline.h"
#include "ui/view3d/tests/FlatPieceWindow.h"

using qorb::CGline;
using qorb::CToyMesh;
using qorb::Pnt3;

namespace {

// What the arrow drag and its undo touch of a piece or its refined mesh.
struct PatternState {
    qorb::cvector<CGline> arrows;
    qorb::cvector<Pnt3> co2d;
    qorb::cvector<qorb::cvector<Pnt3>> splines;
    unsigned lines = 0, grain2D = 0;

    static PatternState Of(const CToyMesh& m) {
        PatternState s;
        s.arrows = m.m_Arrows;
        for (const qorb::ZVert& v : m.m_vertices) s.co2d.push_back(v.Co2d());
        for (const qorb::CSpline& sp : m.m_SplineVarray) s.splines.push_back(sp.GetCtrlPointArr());
        s.lines = m.m_LineArr.size();
        s.grain2D = m.m_GLines2D.size();
        return s;
    }
};

void ExpectSame(const PatternState& a, const PatternState& b) {
    ASSERT_EQ(a.arrows.size(), b.arrows.size());
    for (unsigned i = 0; i < a.arrows.size(); ++i) {
        EXPECT_EQ(a.arrows[i].headPlacement, b.arrows[i].headPlacement);
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ((a.arrows[i].endPts[k] - b.arrows[i].endPts[k]).GetLength(), 0) << "arrow " << i << " end " << k;
            EXPECT_EQ(a.arrows[i].endFaces[k], b.arrows[i].endFaces[k]);
        }
    }
    ASSERT_EQ(a.co2d.size(), b.co2d.size());
    for (unsigned i = 0; i < a.co2d.size(); ++i) ASSERT_EQ((a.co2d[i] - b.co2d[i]).GetLength(), 0) << "vertex " << i;
    ASSERT_EQ(a.splines.size(), b.splines.size());
    for (unsigned i = 0; i < a.splines.size(); ++i) {
        ASSERT_EQ(a.splines[i].size(), b.splines[i].size());
        for (unsigned k = 0; k < a.splines[i].size(); ++k)
            EXPECT_EQ((a.splines[i][k] - b.splines[i][k]).GetLength(), 0);
    }
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_EQ(a.grain2D, b.grain2D);
}

class ArrowDrag : public ::testing::Test, public flattest::FlatPieceWindow {
protected:
    void SetUp() override {
        // Piece 0 gets its refined mesh (same id) and, through the grain-line tool, an arrow.
        M().InsertOneRefinedMesh(0, new CToyMesh(Piece(0)));
        V().ToggleGrainLineTool();
        Click(At(Pnt3(10, -20, 0)));
        Click(At(Pnt3(25, 15, 0)));
        ASSERT_EQ(Piece(0).m_Arrows.size(), 1u);
        V().m_nToolMode = TOOL_NONE;
        // The handles follow the mouse while the work mesh matches the piece.
        E().m_patchMesh = Piece(0);
        E().m_patchMesh.m_Arrows.clear();
    }
    void Drag(QPoint from, QPoint to) {
        std::this_thread::sleep_for(std::chrono::milliseconds(QApplication::doubleClickInterval() + 20));
        Move(from);
        w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, from, Qt::LeftButton);
        for (int k = 1; k <= 4; ++k) Move(from + (to - from) * k / 4, Qt::LeftButton);
        w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, to, Qt::NoButton);
    }
    CToyMesh& Refined() { return *M().GetRefined3DMesh(0); }
};

}  // namespace

TEST_F(ArrowDrag, DraggingAPieceArrowTipIsOneUndoStepOfArrowsAndPattern) {
    const PatternState piece0 = PatternState::Of(Piece(0)), refined0 = PatternState::Of(Refined());
    const int counter = w.doc.modifyCount;
    const unsigned ops = M().m_MeshOps.size();
    const QPoint tip = At(Piece(0).m_Arrows[0].endPts[1]);
    Click(tip);
    ASSERT_EQ(V().m_nArrowPiece, 0);
    ASSERT_EQ(V().m_nArrowGrabPart, 1);
    Drag(tip, At(Pnt3(30, -5, 0)));

    // The tip moved, the pattern was rebuilt, one mesh-operation record and one step of code 11.
    ASSERT_EQ(Piece(0).m_Arrows.size(), 1u);
    EXPECT_NEAR((Piece(0).m_Arrows[0].endPts[1] - Pnt3(30, -5, 0)).GetLength(), 0, 1.0);
    EXPECT_NEAR((Piece(0).m_Arrows[0].endPts[0] - Pnt3(10, -20, 0)).GetLength(), 0, 1.0);
    EXPECT_EQ(V().m_nArrowPiece, -2);
    EXPECT_EQ(M().m_MeshOps.size(), ops + 1);
    EXPECT_EQ(M().m_MeshOps.back().m_OpCodes.size(), 1u);
    EXPECT_EQ(w.doc.modifyCount, counter + 1);
    const qorb::cvector<int> codes = E().m_undo.GetStepCodes(E().m_undo.GetCurrentStep());
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0], 11);
    EXPECT_TRUE(w.doc.State().m_Pending.arrows.empty());
    EXPECT_TRUE(w.doc.State().m_Pending.patternTurns.empty());
    const PatternState piece1 = PatternState::Of(Piece(0)), refined1 = PatternState::Of(Refined());
    EXPECT_FALSE(piece1.splines.empty());

    E().UnDo();
    EXPECT_EQ(w.doc.modifyCount, counter);
    ExpectSame(PatternState::Of(Piece(0)), piece0);
    ExpectSame(PatternState::Of(Refined()), refined0);
    E().ReDo();
    EXPECT_EQ(w.doc.modifyCount, counter + 1);
    ExpectSame(PatternState::Of(Piece(0)), piece1);
    ExpectSame(PatternState::Of(Refined()), refined1);
    // The grain-line step before it is still there under it.
    E().UnDo();
    E().UnDo();
    EXPECT_TRUE(Piece(0).m_Arrows.empty());
}

TEST_F(ArrowDrag, TheWorkMeshArrowWinsFirstAndItsDragRecordsNoStep) {
    // The work mesh gets the piece's arrow at the same place.
    E().m_patchMesh.m_Arrows = Piece(0).m_Arrows;
    const int counter = w.doc.modifyCount;
    const int step = E().m_undo.GetCurrentStep();
    const QPoint tip = At(Piece(0).m_Arrows[0].endPts[1]);
    Click(tip);
    EXPECT_EQ(V().m_nArrowPiece, -1);
    EXPECT_EQ(V().m_pArrowMesh, &E().m_patchMesh);
    EXPECT_EQ(V().m_nArrowGrabPart, 1);
    // Nothing behind it is picked: neither the piece nor control points.
    EXPECT_EQ(M().GetSelUnwrappedMeshIdx(), -1);
    EXPECT_TRUE(E().m_selCtrlPtIds.empty());

    Drag(tip, At(Pnt3(30, -5, 0)));
    ASSERT_EQ(E().m_patchMesh.m_Arrows.size(), 1u);
    EXPECT_NEAR((E().m_patchMesh.m_Arrows[0].endPts[1] - Pnt3(30, -5, 0)).GetLength(), 0, 1.0);
    EXPECT_EQ(w.doc.modifyCount, counter);
    EXPECT_EQ(E().m_undo.GetCurrentStep(), step);
}
