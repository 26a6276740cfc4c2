// Pencil lines with real drags on the right half of a flat model: repeated positions add nothing, a
// drag across the boundary ends the line on it and one coming back starts a new one there, each a
// step; a click without a drag leaves nothing. The move of a cut line or a closed fit spline onto the
// selected piece, one step that undo takes back whole, and the selections it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ui/view3d/tests/FlatPieceWindow.h"
#include "ui/view3d/tests/FrameCapture.h"

using qorb::CFreehandLine;
using qorb::Pnt3;

namespace {

qorb::cvector<int> Ints(const std::vector<int>& v) {
    qorb::cvector<int> out;
    for (int i : v) out.push_back(i);
    return out;
}

class Freehand : public ::testing::Test, public flattest::FlatPieceWindow {
protected:
    void SetUp() override { V().OnFreehandTool(); }
    void Press(const Pnt3& p) {
        std::this_thread::sleep_for(std::chrono::milliseconds(QApplication::doubleClickInterval() + 20));
        Move(At(p));
        w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, At(p), Qt::LeftButton);
    }
    void Drag(const Pnt3& p) { Move(At(p), Qt::LeftButton); }
    void Release(const Pnt3& p) { w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, At(p), Qt::NoButton); }
    qorb::cvector<CFreehandLine>& Lines() { return Piece(0).m_PencilLines; }
    // A straight cut line on the model from a to b.
    void AddCutLine(const Pnt3& a, const Pnt3& b) {
        const qorb::ZBaseMesh& mesh = M().Get3DMesh();
        int fa = -1, fb = -1;
        for (int f = 0; f < mesh.GetFSize(); ++f) {
            double w0, w1, w2;
            mesh.Get3DBaryInfo(a, f, w0, w1, w2);
            if (w0 >= 0 && w1 >= 0 && w2 >= 0 && fa < 0) fa = f;
            mesh.Get3DBaryInfo(b, f, w0, w1, w2);
            if (w0 >= 0 && w1 >= 0 && w2 >= 0 && fb < 0) fb = f;
        }
        qorb::C3DLine line;
        ASSERT_TRUE(line.Create(&mesh, unsigned(fa), a, unsigned(fb), b, (b - a).Cross(Pnt3(0, 0, 1)).Normalize(),
                                qorb::C3DLine::kCuttingLine, 0));
        line.id = M().GetCutLine().GetNewId();
        line.layer = 0;
        M().GetCutLine().AddCLine(line);
    }
};

}  // namespace

TEST_F(Freehand, DragAddsPointsOnceAndAClickAloneLeavesNothing) {
    const int before = w.doc.modifyCount;
    Press(Pnt3(10, 0, 0));
    Release(Pnt3(10, 0, 0));
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(w.doc.modifyCount, before);
    EXPECT_TRUE(w.doc.State().m_Pending.m_PencilBackups.empty());

    Press(Pnt3(10, 0, 0));
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].pts3D.size(), 1u);
    Drag(Pnt3(10.5, 0.5, 0));
    const unsigned once = Lines()[0].pts3D.size();
    EXPECT_GE(once, 2u);
    Drag(Pnt3(10.5, 0.5, 0));
    EXPECT_EQ(Lines()[0].pts3D.size(), once);
    Drag(Pnt3(25, 10, 0));
    Release(Pnt3(25, 10, 0));
    EXPECT_EQ(w.doc.modifyCount, before + 1);
    const CFreehandLine& l = Lines()[0];
    ASSERT_EQ(l.pts2D.size(), l.pts3D.size());
    // On the flat piece the pattern point is the surface point.
    for (unsigned k = 0; k < l.pts3D.size(); ++k) EXPECT_LT((l.pts2D[k] - l.pts3D[k]).GetLength(), 1e-9);
    viewtest::RenderAndRead(V(), "pencil-line");
    E().UnDo();
    EXPECT_TRUE(Lines().empty());
}

TEST_F(Freehand, CrossingTheBoundaryEndsTheLineThereAndComingBackStartsANewOne) {
    const int before = w.doc.modifyCount;
    Press(Pnt3(20, 5, 0));
    Drag(Pnt3(10, 5, 0));
    Drag(Pnt3(-10, 5, 0));  // over the left piece
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_NEAR(Lines()[0].pts3D.back().x, 0, 1e-6);
    EXPECT_EQ(w.doc.modifyCount, before + 1);
    Drag(Pnt3(15, 5, 0));  // back on the right piece
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_NEAR(Lines()[1].pts3D[0].x, 0, 1e-6);
    EXPECT_NEAR(Lines()[1].pts3D.back().x, 15, 0.5);
    Release(Pnt3(15, 5, 0));
    EXPECT_EQ(w.doc.modifyCount, before + 2);
    // The left piece got nothing.
    EXPECT_TRUE(Piece(1).m_PencilLines.empty());
}

TEST_F(Freehand, ConvertingACutLineMovesItOntoThePieceInOneStep) {
    V().ResetToolState(true);
    AddCutLine(Pnt3(8, -20, 0), Pnt3(30, 18, 0));
    M().SetSelUnwrappedMeshIdx(0);
    E().m_selCLines.push_back(0);
    const int before = w.doc.modifyCount;
    ASSERT_TRUE(V().ConvertToFreehandLine());
    EXPECT_EQ(M().GetCutLine().GetCLineSize(), 0u);
    ASSERT_EQ(Lines().size(), 1u);
    const CFreehandLine& l = Lines()[0];
    EXPECT_LT((l.pts3D[0] - Pnt3(8, -20, 0)).GetLength(), 0.5);
    EXPECT_LT((l.pts3D.back() - Pnt3(30, 18, 0)).GetLength(), 0.5);
    EXPECT_EQ(l.edgeIds[0], -1);
    EXPECT_EQ(w.doc.modifyCount, before + 1);
    E().UnDo();
    EXPECT_EQ(M().GetCutLine().GetCLineSize(), 1u);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(Freehand, AClosedSplineGivesAClosedLineAndOtherSelectionsAreRefused) {
    V().ResetToolState(true);
    AddCutLine(Pnt3(8, -20, 0), Pnt3(30, 18, 0));
    AddCutLine(Pnt3(8, 20, 0), Pnt3(30, -18, 0));
    qorb::cvector<Pnt3> pts;
    qorb::cvector<int> faces;
    for (const Pnt3& p : {Pnt3(12, -12, 0), Pnt3(30, -12, 0), Pnt3(30, 12, 0), Pnt3(12, 12, 0), Pnt3(12, -12, 0)}) {
        pts.push_back(p);
        faces.push_back(0);
    }
    qorb::C3DSpline loop(pts, faces, 0, true);
    ASSERT_TRUE(loop.IsClosed());
    M().AddA3DSpline(loop);
    M().AddA3DSpline(loop);

    struct Case {
        const char* name;
        int piece;
        std::vector<int> lines, splines;
    } refused[] = {
        {"no piece", -1, {0}, {0}},
        {"two lines, no spline", 0, {0, 1}, {}},
        {"two splines", 0, {0}, {0, 1}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        M().SetSelUnwrappedMeshIdx(c.piece);
        E().m_selCLines = Ints(c.lines);
        E().m_selSplines = Ints(c.splines);
        EXPECT_FALSE(V().ConvertToFreehandLine());
        EXPECT_TRUE(Lines().empty());
        EXPECT_EQ(M().GetCutLine().GetCLineSize(), 2u);
    }
    M().SetSelUnwrappedMeshIdx(0);
    E().m_selCLines = Ints({0});
    E().m_selSplines = Ints({0});
    ASSERT_TRUE(V().ConvertToFreehandLine());
    ASSERT_EQ(Lines().size(), 1u);
    const CFreehandLine& l = Lines()[0];
    ASSERT_GE(l.pts3D.size(), 5u);
    EXPECT_LT((l.pts3D[0] - l.pts3D.back()).GetLength(), 1e-9);
    EXPECT_EQ(M().GetFitsplineVarraySize(), 1);
}
