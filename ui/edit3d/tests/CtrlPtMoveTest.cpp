// Moving line ends and control points on the sphere: closing a spline by dragging an end onto the
// other, the refusals (a dart, a line of the same spline, a point off the model, the ends of
// boundary and base feature lines), each leaving the saved records as they were, and a line end
// with no plane line to its target, which follows the section through the view.
#include <algorithm>
#include <cmath>

#include "ui/edit3d/tests/CtrlPtEditFixture.h"

using namespace ctrlptfix;

namespace {

// Tests here move a spline point through MovePoint, which passes its pick id as an argument, or a
// line end by putting its id in m_selCtrlPtIds. They then compare geometry, saved records and
// pending records with copies taken beforehand.
class Move : public CtrlPtEdit {
protected:
    // The pick id of control point c of spline s.
    int PickId(int s, int c) {
        // Line ends come first, two ids per line, then the control points spline by spline. With
        // one spline of 7 points and its 6 lines, point 2 has id 12 + 0 + 2 = 14. The id depends
        // on the current line count, so it must be worked out again after any edit that adds or
        // removes lines.
        int id = 2 * int(Net().GetCLineSize());
        for (int k = 0; k < s; ++k) id += Spline(k).GetCtrlPtCount();
        return id + c;
    }
    bool MovePoint(int s, int c, const Pnt3& target, int face) {
        cvector<int> ids, lines;
        ids.push_back(PickId(s, c));
        // The selection is emptied so that the point in ids is the only thing asked to move; an
        // end left selected by an earlier step could otherwise take part.
        E().m_selCtrlPtIds.clear();
        bool flag = false;
        return E().MoveCtrlPtsToTarget(target, face, ids, lines, flag);
    }
};

}  // namespace

TEST_F(Move, AnInnerPointMovesAndOnlyItsRegionIsSampledAgain) {
    const int s = AddSpline(Arc(7, 1));
    // The spline and segment 5 are copied, not referenced, because the move changes the model they
    // are later compared with.
    const C3DSpline old = Spline(s);
    const C3DLine far = LineOf(s, 5);
    const At to = Surface(0, 0.6, 1);
    ASSERT_TRUE(MovePoint(s, 2, to.p, to.face));
    EXPECT_EQ(Spline(s).GetCtrlPtCount(), 7);
    EXPECT_LT((Spline(s).GetCtrlPt(2) - to.p).GetLength(), 1e-12);
    ExpectSplineLinesJoin(s);
    // Point 2 moves segments 0 to 3; 4 and 5 keep their paths.
    const C3DLine& kept = LineOf(s, 5);
    // The loop below indexes both paths by one count, so unequal sizes must stop the test here.
    ASSERT_EQ(kept.ipts.size(), far.ipts.size());
    for (unsigned k = 0; k < kept.ipts.size(); ++k) EXPECT_TRUE(IsSamePnt3(kept.ipts[k], far.ipts[k]));
    EXPECT_EQ(V(Pending().cutlines.splineKinds), (std::vector<int>{5, -1, 5}));
    // Undo works on recorded steps, so the pending records have to become a step first.
    ASSERT_EQ(E().RecordCutlineStep(), 1);
    E().UnDo();
    EXPECT_LT((Spline(0).GetCtrlPt(2) - old.GetCtrlPt(2)).GetLength(), 1e-12);
    ExpectSplineLinesJoin(0);
}

TEST_F(Move, DraggingTheFirstPointOntoTheLastClosesTheSplineButNotADart) {
    for (bool dart : {false, true}) {
        SCOPED_TRACE(dart ? "dart" : "curve");
        // Splines name their lines by id, so both are cleared together, and the pending records
        // with them, before the next case.
        M().Get3DSplineArray().clear();
        Net().Clear();
        Pending().cutlines.Clear();
        const std::vector<At> at = {Surface(-0.6, 0, 1), Surface(0, 0.6, 1), Surface(0.6, 0, 1), Surface(0, -0.6, 1)};
        const int s = AddSpline(at, false, dart);
        const std::string before = Saved();
        const bool moved = MovePoint(s, 0, at.back().p, at.back().face);
        EXPECT_EQ(moved, !dart);
        if (dart) {
            EXPECT_EQ(Saved(), before);
            continue;
        }
        ASSERT_TRUE(Spline(s).IsClosed());
        // The dragged end and the last point become one, so four control points leave three.
        EXPECT_EQ(Spline(s).GetCtrlPtCount(), 3);
        ExpectSplineLinesJoin(s);
    }
}

TEST_F(Move, RefusedMovesChangeNothing) {
    const int s = AddSpline(Arc(5, 1));
    const int line = AddLine(Surface(-0.5, -0.5, 1), Surface(0.5, -0.5, 1));
    const int boundary = AddLine(Surface(-0.5, -0.8, 1), Surface(0.5, -0.8, 1));
    Net().GetCLine(unsigned(boundary)).type = C3DLine::kBoundary;
    const int feature = AddLine(Surface(-0.5, 0.9, 1), Surface(0.5, 0.9, 1));
    Net().GetCLine(unsigned(feature)).type = C3DLine::kCentral;
    (void)line;
    const std::string before = Saved();
    // Segment 3 joins points 3 and 4, while the point to be moved is 1, which bounds only segments
    // 0 and 1.
    const At onFar = Middle(IndexOf(Spline(s).m_ClineIds[3]));
    const At target = Surface(0.1, -0.2, 1);
    struct Row {
        const char* what;
        std::function<bool()> move;
    } rows[] = {
        {"onto a line of the same spline that does not meet the point",
         [&] { return MovePoint(s, 1, onFar.p, onFar.face); }},
        {"an inner point off the model", [&] { return MovePoint(s, 2, Pnt3(0, 0, 300), -1); }},
        {"the end of a boundary line",
         [&] {
             E().m_selCtrlPtIds.clear();
             // An even id is a line's first end, 2 * index; the base feature row below takes the
             // second end, 2 * index + 1.
             E().m_selCtrlPtIds.push_back(2 * boundary);
             cvector<int> lines;
             bool flag = false;
             return E().MoveCtrlPtsToTarget(target.p, target.face, cvector<int>(), lines, flag);
         }},
        {"the end of a base feature line",
         [&] {
             E().m_selCtrlPtIds.clear();
             E().m_selCtrlPtIds.push_back(2 * feature + 1);
             cvector<int> lines;
             bool flag = false;
             // This row goes in through the window position as well, so the refusal is checked on
             // both entry points.
             return E().MoveCtrlPt(Screen(target.p), true, target.p, target.face, lines, flag);
         }},
    };
    // The rows share one model without a rebuild; that works only because each refusal must leave
    // it equal to the same saved state.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(r.move());
        EXPECT_EQ(Saved(), before);
        EXPECT_TRUE(Pending().cutlines.lines.empty() && Pending().cutlines.splines.empty());
    }
}

TEST_F(Move, ALineEndWithNoPlaneLineToItsTargetFollowsTheSection) {
    // Distances to the targets are measured in average edge lengths, so the near and far rows keep
    // their meaning if the mesh gets finer or coarser.
    const double edge = Mesh().ComputeAverageEdgeLength();
    const Pnt3 d = w.view->GetViewDirection();
    const At A = Surface(-0.3, 0.1, 1), B = Surface(-0.3, -0.3, 1);
    // Face centres of the front at about k edge lengths to the right of A.
    auto across = [&](double lo, double hi) {
        for (double x = -0.29; x < 0.9; x += 0.005) {
            const At t = Surface(x, 0.1, 1);
            const double r = (t.p - A.p).GetLength() / edge;
            // The first hit going right is returned as a bare point; its face is dropped because
            // these rows pass -1 for it.
            if (r >= lo && r <= hi) return t.p;
        }
        ADD_FAILURE() << "no face centre at " << lo << " to " << hi << " edges";
        return A.p;
    };
    const struct {
        const char* what;
        Pnt3 target;
        // moved is whether the edit is accepted, atTarget whether the end lands on the target
        // itself. Off the model the two differ: the move succeeds but stops short.
        bool moved, atTarget;
    } rows[] = {
        {"a point of the model given without its face, near", across(0.7, 1.3), true, true},
        {"a point of the model given without its face, far", across(2.0, 4.0), false, false},
        {"a point off the model", Pnt3(160, 12, 0), true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Net().Clear();
        Pending().cutlines.Clear();
        AddLine(A, B);
        const std::string before = Saved();
        E().m_selCtrlPtIds.clear();
        E().m_selCtrlPtIds.push_back(1);
        cvector<int> lines;
        bool flag = false;
        ASSERT_EQ(E().MoveCtrlPtsToTarget(r.target, -1, cvector<int>(), lines, flag), r.moved);
        if (!r.moved) {
            EXPECT_EQ(Saved(), before);
            EXPECT_TRUE(Pending().cutlines.lines.empty());
            continue;
        }
        ASSERT_EQ(Net().GetCLineSize(), 1u);
        const C3DLine& l = Net().GetCLine(0);
        EXPECT_LT((l.cpt[0] - A.p).GetLength(), 1e-9);
        // In the plane of the fixed end, the target and the view direction.
        const Pnt3 n = (r.target - A.p).Cross(d).Normalize();
        for (const Pnt3& p : l.ipts) EXPECT_LT(std::fabs(n.dotmultiple(p - A.p)), 1e-9);
        EXPECT_LT(std::fabs(n.dotmultiple(l.cpt[1] - A.p)), 1e-9);
        // The old line is recorded as removed and its replacement as added.
        EXPECT_EQ(V(Pending().cutlines.lineKinds), (std::vector<int>{4, 3}));
        if (r.atTarget) {
            EXPECT_LT((l.cpt[1] - r.target).GetLength(), 1e-9);
            continue;
        }
        // Off the model the line ends on an edge between a face the viewer sees and one turned away.
        const qorb::ZFace& last = Mesh().GetF(l.cf[1]);
        EXPECT_GT(last.Normal().dotmultiple(d), 0);
        int onEdges = 0;
        for (int slot = 0; slot < 3; ++slot) {
            const qorb::ZEdge& e = Mesh().GetE(last.GetEdgeRef(slot));
            const Pnt3 a = Mesh().GetV(e.GetIndex(0)).Co3d(), b = Mesh().GetV(e.GetIndex(1)).Co3d();
            // Clamping keeps the nearest point within the edge; without it an end on the edge's
            // extension would count as lying on the edge.
            const double t = std::clamp((l.cpt[1] - a).dotmultiple(b - a) / (b - a).SquareMagnitude(), 0.0, 1.0);
            if ((a + (b - a) * t - l.cpt[1]).GetLength() > 1e-9) continue;
            ++onEdges;
            // An edge holds two faces in either order, so the one that is not the line's last face
            // is picked.
            const int other = e.GetFIdx(0) == l.cf[1] ? e.GetFIdx(1) : e.GetFIdx(0);
            ASSERT_GE(other, 0);
            EXPECT_LE(Mesh().GetF(other).Normal().dotmultiple(d), 0);
        }
        // Zero would mean the line stopped inside the face, and two that it stopped at a corner.
        EXPECT_EQ(onEdges, 1);
    }
}
