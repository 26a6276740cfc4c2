// The 2D engine's hit tests and snaps on pieces of the sample design, through Mesa's real GL_SELECT in
// an offscreen view: the culled passes answer as passes over everything; a snapped point lies on its
// polyline and is GEOS's nearest point (python3-shapely); several splines go to the nearest, a
// two-point line by its infinite line; hidden layers answer nothing; the axis-snap table; control
// points preferred; the paired lists; feature-line and grain-line ends; split lengths; neighbours;
// the guide line by its pixels.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <cmath>
#include <filesystem>
#include <vector>

#include "PatViewFrame.h"
#include "PatViewWindow.h"
#include "TestValues.h"
#include "ShapelyProbe.h"
#include "core/geometry/Polyline.h"
#include "model/ZModel.h"
#include "platform/ui/GLSurface.h"
#include "platform/ui/IdleFrame.h"

#include <QImage>
#include <QString>

using qorb::Pnt3;
using view2dtest::PatViewWindow;
using view2dtest::WindowOf;
using view2dtest::A;
using view2dtest::V;
using view2dtest::CV;

namespace {

// Comparable and printable forms of points and index lists.

class PatSnap : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
        ASSERT_TRUE(w.Open());
        w.view->ZoomAll();
        perPixel = 2 * w.view->GetViewSize() / w.view->GetGL().Width();
    }
    CPatEditEngine& E() { return w.view->GetEditEngine(); }
    qorb::ZModel& M() { return *w.Model(); }
    qorb::CToyMesh* Piece(int i) { return M().GetUnwrappedMesh(i); }
    CPoint At(const Pnt3& p) {
        const Pnt3 s = WindowOf(*w.view, Pnt3(p.x, p.y, 0));
        return CPoint(int(std::lround(s.x)), int(std::lround(s.y)));
    }
    Pnt3 ModelOf(CPoint p) {
        w.view->GetGL().BeginScene();
        w.view->SetProjection();
        Pnt3 m = w.view->GetGL().Conv2Dto3D(p.x, p.y, Pnt3());
        w.view->GetGL().EndScene();
        m.z = 0;
        return m;
    }
    // The vertices of line s of a piece: its first segment's start, then every segment's end.
    static std::vector<Pnt3> Vertices(const qorb::CToyMesh& p, int s) {
        std::vector<Pnt3> v;
        const auto& segs = p.GetLine(s).segments;
        v.push_back(Pnt3(segs[0].x, segs[0].y, 0));
        for (const qorb::Pnt4& g : segs) v.push_back(Pnt3(g.z, g.w, 0));
        return v;
    }
    static double SegDist(const Pnt3& p, const qorb::Pnt4& s) {
        const double dx = s.z - s.x, dy = s.w - s.y, ll = dx * dx + dy * dy;
        const double t = std::clamp(ll > 0 ? ((p.x - s.x) * dx + (p.y - s.y) * dy) / ll : 0.0, 0.0, 1.0);
        return std::hypot(s.x + t * dx - p.x, s.y + t * dy - p.y);
    }
    // Adds a spline with its polyline to the piece; its index.
    static int AddSpline(qorb::CToyMesh& p, const std::vector<Pnt3>& pts, unsigned mode) {
        qorb::CSpline s;
        for (const Pnt3& q : pts) s.AddCtrlPt(q);
        s.ChangeMode(mode);
        qorb::CLineArray2D line;
        p.ConvertSpl2Lines(s, line);
        p.GetSplineVarray().push_back(s);
        p.GetLineArr().push_back(line);
        return p.GetSplineSize() - 1;
    }
    PatViewWindow w;
    double perPixel = 1;
};

TEST_F(PatSnap, CulledPassesAnswerAsPassesOverEverything) {
    qorb::CToyMesh* piece = Piece(2);
    const qorb::Pnt4 box = piece->ComputeBoundingBox2D(true, true);
    const CPoint a = At(Pnt3(box.x, box.w, 0)), b = At(Pnt3(box.z, box.y, 0));
    int splines = 0, snaps = 0, points = 0, byPoints = 0;
    for (int y = a.y - 10; y <= b.y + 10; y += 9)
        for (int x = a.x - 10; x <= b.x + 10; x += 9) {
            const CPoint p(x, y);
            struct Answers {
                int withSeam, without, ctrl;
                double dist;
                bool snapped;
                Pnt3 snap;
                int seg;
                qorb::cvector<int> splines, ctrls;
            } r[2];
            for (int cull = 0; cull < 2; ++cull) {
                E().m_bPickCull = cull == 1;
                Answers& q = r[cull];
                q.withSeam = E().PickSpline(p, true, piece);
                q.without = E().PickSpline(p, false, piece);
                const int s = std::max(q.withSeam, 0);
                q.dist = E().GetDistToSpline(p, piece, s);
                q.seg = -1;
                q.snapped = E().SnapToSplineLine(p, piece, s, q.snap, q.seg, false);
                q.ctrl = E().PickSplineCtrlPoint(p, piece, s);
                E().PickSplinesByCtrlPoint(p, piece, true, q.splines, q.ctrls, true, true);
            }
            ASSERT_EQ(r[0].withSeam, r[1].withSeam) << x << " " << y;
            ASSERT_EQ(r[0].without, r[1].without) << x << " " << y;
            ASSERT_EQ(r[0].dist, r[1].dist) << x << " " << y;
            ASSERT_EQ(r[0].snapped, r[1].snapped) << x << " " << y;
            ASSERT_EQ(r[0].seg, r[1].seg) << x << " " << y;
            if (r[0].snapped) {
                ASSERT_EQ(A(r[0].snap), A(r[1].snap)) << x << " " << y;
            }
            ASSERT_EQ(r[0].ctrl, r[1].ctrl) << x << " " << y;
            ASSERT_EQ(V(r[0].splines), V(r[1].splines)) << x << " " << y;
            ASSERT_EQ(V(r[0].ctrls), V(r[1].ctrls)) << x << " " << y;
            splines += r[0].withSeam >= 0;
            snaps += r[0].snapped;
            points += r[0].ctrl >= 0;
            byPoints += !r[0].ctrls.empty();
            // Without the seam-allowance splines the answer is never one of them.
            if (r[0].without >= 0) { EXPECT_FALSE(piece->IsSeamBoundarySpl(r[0].without)); }
        }
    E().m_bPickCull = true;
    EXPECT_GT(splines, 100);
    EXPECT_GT(snaps, 20);
    EXPECT_GT(points, 10);
    EXPECT_GT(byPoints, 10);
}

TEST_F(PatSnap, SnappedPointsLieOnThePolylineAndAreGeosNearestPoints) {
    if (!view2dtest::HaveShapely()) GTEST_SKIP() << "python3-shapely is not installed";
    qorb::CToyMesh* piece = Piece(2);
    const int s = 0;
    const auto& segs = piece->GetLine(s).segments;
    const std::vector<Pnt3> v = Vertices(*piece, s);
    std::vector<CPoint> cursors;
    for (int j = 0; j < int(segs.size()); j += 7) {
        const qorb::Pnt4& g = segs[j];
        const double dx = g.z - g.x, dy = g.w - g.y, l = std::hypot(dx, dy);
        if (l < 1e-9) continue;
        // Three pixels to either side of the segment's middle.
        const double side = j % 2 ? 3 : -3;
        cursors.push_back(At(Pnt3((g.x + g.z) / 2 - dy / l * side * perPixel, (g.y + g.w) / 2 + dx / l * side * perPixel, 0)));
    }
    // Past both ends, along the line: the projection is clamped onto the end vertices.
    for (int end = 0; end < 2; ++end) {
        const Pnt3 e = end ? v.back() : v.front(), n = end ? v[v.size() - 2] : v[1];
        const Pnt3 d = (e - n) * (1.0 / (e - n).GetLength());
        cursors.push_back(At(e + d * (4 * perPixel)));
    }
    std::vector<std::pair<double, double>> line, queries;
    for (const Pnt3& p : v) line.emplace_back(p.x, p.y);
    for (const CPoint& c : cursors) queries.emplace_back(ModelOf(c).x, ModelOf(c).y);
    const std::vector<view2dtest::Projection> geos = view2dtest::ShapelyProject(line, queries, ::testing::TempDir());
    ASSERT_EQ(geos.size(), cursors.size());
    for (size_t k = 0; k < cursors.size(); ++k) {
        Pnt3 out;
        int seg = -1;
        ASSERT_TRUE(E().SnapToSplineLine(cursors[k], piece, s, out, seg, false)) << k;
        ASSERT_GE(seg, 0);
        EXPECT_LE(SegDist(out, segs[seg]), 1e-9) << k;
        EXPECT_NEAR(out.x, geos[k].x, 1e-6) << k;
        EXPECT_NEAR(out.y, geos[k].y, 1e-6) << k;
        double along = 0;
        for (int j = 0; j < seg; ++j) along += std::hypot(segs[j].z - segs[j].x, segs[j].w - segs[j].y);
        along += std::hypot(out.x - segs[seg].x, out.y - segs[seg].y);
        EXPECT_NEAR(along, geos[k].along, 1e-6) << k;
        // The split lengths are the same lengths in single precision.
        float before = -1, after = -1;
        E().GetSplitLengths(piece, s, out, before, after);
        EXPECT_NEAR(before, geos[k].along, 1e-3) << k;
        EXPECT_NEAR(before + after, piece->GetLine(s).segments.size() ? float(geos.back().along) : 0, 1e-3);
    }
    // The clamped ends: exactly the end vertices.
    Pnt3 out;
    int seg = -1;
    E().SnapToSplineLine(cursors.back(), piece, s, out, seg, false);
    EXPECT_EQ(seg, int(segs.size()) - 1);
    EXPECT_EQ(A(out), A(v.back()));
    E().SnapToSplineLine(cursors[cursors.size() - 2], piece, s, out, seg, false);
    EXPECT_EQ(seg, 0);
    EXPECT_EQ(A(out), A(v.front()));
}

TEST_F(PatSnap, SeveralSplinesGoToTheNearestAndATwoPointLineByItsInfiniteLine) {
    qorb::CToyMesh* piece = Piece(2);
    // The outline (0) and its seam allowance beside it lie a few pixels apart: the nearer one answers.
    const auto& segs = piece->GetLine(0).segments;
    const qorb::Pnt4& g = segs[segs.size() / 2];
    const Pnt3 onOutline((g.x + g.z) / 2, (g.y + g.w) / 2, 0);
    Pnt3 onAllowance;
    double best = 1e300;
    int allowance = -1;
    for (int i = 0; i < piece->GetSplineSize(); ++i)
        if (piece->IsSeamBoundarySpl(i))
            for (const Pnt3& q : Vertices(*piece, i))
                if ((q - onOutline).GetLength() < best) best = (q - onOutline).GetLength(), onAllowance = q, allowance = i;
    ASSERT_LT(best / perPixel, 9.0);
    EXPECT_EQ(E().PickSpline(At(onOutline * 0.8 + onAllowance * 0.2), true, piece), 0);
    EXPECT_EQ(E().PickSpline(At(onOutline * 0.2 + onAllowance * 0.8), true, piece), allowance);
    EXPECT_EQ(E().PickSpline(At(onOutline * 0.2 + onAllowance * 0.8), false, piece), 0);

    // Inside the piece, away from its lines: a curve 3 pixels below the cursor and a two-point line
    // ending 8 pixels short of it on its extension. The line's infinite line runs through the cursor.
    const qorb::Pnt4 box = piece->ComputeBoundingBox2D(true, false);
    const Pnt3 c((box.x + box.z) / 2, (box.y + box.w) / 2, 0);
    const double u = perPixel;
    const int curve = AddSpline(*piece, {c + Pnt3(-30 * u, -3 * u, 0), c + Pnt3(0, -3 * u - 0.5 * u, 0), c + Pnt3(30 * u, -3 * u, 0)}, 1);
    const int straight = AddSpline(*piece, {c + Pnt3(-8 * u, 40 * u, 0), c + Pnt3(-8 * u, 8 * u, 0)}, 0);
    const CPoint cursor = At(c);
    const Pnt3 cm = ModelOf(cursor);
    EXPECT_NEAR(E().GetDistToSpline(cursor, piece, straight), std::fabs(cm.x - (c.x - 8 * u)), 1e-9);
    EXPECT_LT(E().GetDistToSpline(cursor, piece, curve), 5 * u);
    EXPECT_GT(E().GetDistToSpline(cursor, piece, curve), 2 * u);
    // The line stands 8 pixels left of the cursor: its infinite line is 8 pixels away, the curve 3.
    EXPECT_EQ(E().PickSpline(cursor, true, piece), curve);
    // Turned to run through the cursor's column, the line ends 4 pixels above it, farther than the
    // curve, and wins by its infinite line.
    piece->GetSpline(straight).p(0) = c + Pnt3(0, 40 * u, 0);
    piece->GetSpline(straight).p(1) = c + Pnt3(0, 4 * u, 0);
    piece->ConvertSpl2Lines(piece->GetSpline(straight), piece->GetLine(straight));
    EXPECT_LT(E().GetDistToSpline(cursor, piece, straight), 0.6 * u);
    EXPECT_EQ(E().PickSpline(cursor, true, piece), straight);
    // Nothing at all 15 pixels or more from every line.
    const qorb::Pnt4 all = piece->ComputeBoundingBox2D(true, true);
    int far = 0;
    for (double y = all.y - 20 * u; y < all.w + 20 * u && far < 20; y += 11 * u)
        for (double x = all.x - 20 * u; x < all.z + 20 * u && far < 20; x += 11 * u) {
            const CPoint at = At(Pnt3(x, y, 0));
            const Pnt3 m = ModelOf(at);
            double d = 1e300;
            for (int s = 0; s < piece->GetLineSize(); ++s)
                for (const qorb::Pnt4& g : piece->GetLine(s).segments) d = std::min(d, SegDist(m, g));
            if (d < 15 * u) continue;
            ++far;
            EXPECT_EQ(E().PickSpline(at, true, piece), -1) << x << " " << y;
        }
    EXPECT_EQ(far, 20);
    EXPECT_EQ(E().GetDistToSpline(cursor, piece, 99), CPatEditEngine::kNoDistance);
}

TEST_F(PatSnap, AHiddenLayerAnswersNothing) {
    qorb::CToyMesh* piece = Piece(0);
    const Pnt3 ctrl = piece->GetSpline(0).p(1);
    const CPoint p = At(ctrl);
    qorb::cvector<int> splines, ctrls;
    ASSERT_EQ(E().PickSplineCtrlPoint(p, piece, 0), 1);
    ASSERT_GE(E().PickSpline(p, true, piece), 0);
    ASSERT_TRUE(E().PickSplinesByCtrlPoint(p, piece, true, splines, ctrls, true, false));
    int seg, kind, arrow;
    Pnt3 out;
    const Pnt3 head = piece->m_Arrows[0].seg2D[1];
    ASSERT_TRUE(E().Pick3DGrainLineEnd(At(head), piece, arrow, kind, out));
    M().SetLayerHide(piece->GetUnwrappedMeshLayerId());
    EXPECT_EQ(E().PickSplineCtrlPoint(p, piece, 0), -1);
    EXPECT_EQ(E().PickCtrlPointOfSpline(p, piece, piece->GetSpline(0)), -1);
    EXPECT_EQ(E().PickSpline(p, true, piece), -1);
    EXPECT_EQ(E().PickLinePoint(p, piece, 0), -1);
    EXPECT_FALSE(E().PickSplinesByCtrlPoint(p, piece, true, splines, ctrls, true, false));
    EXPECT_FALSE(E().Pick3DGrainLineEnd(At(head), piece, arrow, kind, out));
    EXPECT_FALSE(E().PickFeatureLineEnd(p, piece, seg, kind, out));
    EXPECT_FALSE(E().Pick2DGrainLineEnd(p, piece, seg, out));
    // No piece: nothing either.
    EXPECT_EQ(E().PickSpline(p, true, nullptr), -1);
    EXPECT_FALSE(E().PickSplinesByCtrlPoint(p, nullptr, true, splines, ctrls, true, false));
}

TEST_F(PatSnap, TheAxisSnapTable) {
    const Pnt3 ref = ModelOf(CPoint(250, 250));
    const struct {
        int dx, dy;
        double tolerance;
        bool aligned, vertical;
    } rows[] = {
        {20, -4, 10, true, false},   // 20 right, 4 up: horizontal, deviation below 5
        {20, -6, 10, false, false},  // 6 up: not
        {-20, 4, 10, true, false},
        {3, 25, 10, true, true},     // vertical
        {-4, -30, 10, true, true},
        {10, 0, 10, false, false},   // within 15 pixels never
        {14, 0, 10, false, false},
        {0, 14, 10, false, false},
        {12, 9, 10, false, false},   // 15 pixels away, 9 off
        {15, 0, 10, true, false},    // exactly 15
        {0, 0, 10, false, false},
        {16, 9, 20, false, false},   // within the tolerance but turned by 0.51 radians
        {40, 9, 20, true, false},
    };
    for (const auto& r : rows) {
        Pnt3 aligned(7, 7, 7), step(7, 7, 7);
        const bool ok = E().SnapToAxisOfPoint(ref, CPoint(250 + r.dx, 250 + r.dy), r.tolerance, aligned, step);
        ASSERT_EQ(ok, r.aligned) << r.dx << " " << r.dy;
        if (!ok) continue;
        const Pnt3 onAxis = ModelOf(r.vertical ? CPoint(250, 250 + r.dy) : CPoint(250 + r.dx, 250));
        if (r.vertical) {
            EXPECT_EQ(aligned.x, ref.x);
            EXPECT_NEAR(aligned.y, onAxis.y, 1e-9);
            EXPECT_NEAR(step.x, 0, 1e-12);
            EXPECT_NEAR(step.y, r.dy > 0 ? -perPixel : perPixel, 1e-6);  // window y runs down
        } else {
            EXPECT_EQ(aligned.y, ref.y);
            EXPECT_NEAR(aligned.x, onAxis.x, 1e-9);
            EXPECT_NEAR(step.x, r.dx > 0 ? perPixel : -perPixel, 1e-6);
            EXPECT_NEAR(step.y, 0, 1e-12);
        }
        EXPECT_EQ(aligned.z, 0);
    }
}

TEST_F(PatSnap, PreferredControlPointsAndPolylineVerticesAreTakenExactly) {
    qorb::CToyMesh* piece = Piece(2);
    const int s = 1;
    const qorb::CSpline& spl = piece->GetSpline(s);
    const auto& segs = piece->GetLine(s).segments;
    int exact = 0;
    for (int c = 0; c < spl.size(); ++c) {
        const CPoint p = At(spl.p(c));
        Pnt3 out, plain;
        int seg = -1, plainSeg = -1;
        ASSERT_TRUE(E().SnapToSplineLine(p, piece, s, out, seg, true)) << c;
        ASSERT_TRUE(E().SnapToSplineLine(p, piece, s, plain, plainSeg, false)) << c;
        // The plain snap is the clamped projection of the cursor onto its segment.
        const Pnt3 cm = ModelOf(p);
        EXPECT_EQ(A(plain), A(MapPtToSegment(cm, Pnt3(segs[plainSeg].x, segs[plainSeg].y, 0), Pnt3(segs[plainSeg].z, segs[plainSeg].w, 0))));
        // With control points preferred: the control point under the cursor (the first of two close
        // ones), or the polyline vertex within 0.001 of it.
        const int k = E().PickSplineCtrlPoint(p, piece, s);
        ASSERT_GE(k, 0) << c;
        const Pnt3 start(segs[seg].x, segs[seg].y, 0);
        const bool onStart = A(out) == A(start);
        const bool onEnd = seg == int(segs.size()) - 1 && A(out) == A(Pnt3(segs[seg].z, segs[seg].w, 0));
        EXPECT_TRUE(onStart || onEnd || A(out) == A(spl.p(k))) << c;
        EXPECT_LT((out - spl.p(k)).GetLength(), 0.001) << c;
        exact += onStart || onEnd;
    }
    EXPECT_GT(exact, 0);
}

TEST_F(PatSnap, TheControlPointListsStayPaired) {
    qorb::CToyMesh* piece = Piece(2);
    // A joint of two outline splines: the end of one is the start of another.
    int a = -1, b = -1;
    for (int i = 0; i < 3 && a < 0; ++i)
        for (int j = 0; j < 3; ++j)
            if (i != j && (piece->GetSpline(i).pBack() - piece->GetSpline(j).p(0)).GetLength() < 0.01) a = i, b = j;
    ASSERT_GE(a, 0);
    const CPoint joint = At(piece->GetSpline(b).p(0));
    qorb::cvector<int> splines, ctrls;
    E().m_nCurIndex = -1;
    ASSERT_TRUE(E().PickSplinesByCtrlPoint(joint, piece, true, splines, ctrls, false, false));
    // Both splines of the joint (and any other with a control point under the cursor), each with
    // its own control point there.
    ASSERT_EQ(splines.size(), ctrls.size());
    EXPECT_NE(std::find(splines.begin(), splines.end(), a), splines.end());
    EXPECT_NE(std::find(splines.begin(), splines.end(), b), splines.end());
    EXPECT_TRUE(std::is_sorted(splines.begin(), splines.end()));
    for (int k = 0; k < int(splines.size()); ++k) {
        const Pnt3 q = piece->GetSpline(splines[k]).p(ctrls[k]);
        EXPECT_LT((q - piece->GetSpline(b).p(0)).GetLength(), 7 * perPixel) << k;
        if (splines[k] == a) { EXPECT_EQ(ctrls[k], E().PickSplineCtrlPoint(joint, piece, a)); }
        if (splines[k] == b) { EXPECT_EQ(ctrls[k], 0); }
    }
    const size_t atJoint = splines.size();
    // The current spline alone when it has a point there; skipped, both again.
    E().m_nCurIndex = b;
    ASSERT_TRUE(E().PickSplinesByCtrlPoint(joint, piece, true, splines, ctrls, false, false));
    EXPECT_EQ(V(splines), std::vector<int>{b});
    EXPECT_EQ(V(ctrls), std::vector<int>{0});
    ASSERT_TRUE(E().PickSplinesByCtrlPoint(joint, piece, true, splines, ctrls, false, true));
    EXPECT_EQ(splines.size(), atJoint);
    // Splines only: the hits, no control point and false.
    E().m_nCurIndex = -1;
    EXPECT_FALSE(E().PickSplinesByCtrlPoint(joint, piece, false, splines, ctrls, false, false));
    EXPECT_EQ(splines.size(), atJoint);
    EXPECT_TRUE(ctrls.empty());
    // The seam allowance's own joint answers only with its splines included.
    int sa = -1, sb = -1;
    for (int i = 3; i < 6 && sa < 0; ++i)
        for (int j = 3; j < 6; ++j)
            if (i != j && (piece->GetSpline(i).pBack() - piece->GetSpline(j).p(0)).GetLength() < 0.01) sa = i, sb = j;
    if (sa >= 0) {
        const CPoint seamJoint = At(piece->GetSpline(sb).p(0));
        EXPECT_FALSE(E().PickSplinesByCtrlPoint(seamJoint, piece, true, splines, ctrls, false, false));
        EXPECT_TRUE(E().PickSplinesByCtrlPoint(seamJoint, piece, true, splines, ctrls, true, false));
        for (int k = 0; k < int(splines.size()); ++k) EXPECT_TRUE(piece->IsSeamBoundarySpl(splines[k]));
    }
    // No control point under the cursor: the incoming list comes back only while shift is held.
    const qorb::Pnt4 box = piece->ComputeBoundingBox2D(true, false);
    const CPoint empty = At(Pnt3((box.x + box.z) / 2, (box.y + box.w) / 2, 0));
    splines = CV({4, 1});
    EXPECT_FALSE(E().PickSplinesByCtrlPoint(empty, piece, true, splines, ctrls, false, false));
    EXPECT_TRUE(splines.empty());
    w.view->shiftDown = true;
    splines = CV({4, 1});
    EXPECT_FALSE(E().PickSplinesByCtrlPoint(empty, piece, true, splines, ctrls, false, false));
    EXPECT_EQ(V(splines), (std::vector<int>{4, 1}));
    w.view->shiftDown = false;
}

TEST_F(PatSnap, FeatureLineAndGrainLineEnds) {
    qorb::CToyMesh* piece = Piece(2);
    const qorb::Pnt4 box = piece->ComputeBoundingBox2D(true, false);
    const Pnt3 c((box.x + box.z) / 2, (box.y + box.w) / 2, 0);
    const double u = perPixel;
    // Four feature segments side by side, 30 pixels apart; the cursor on the third one's parts.
    qorb::cvector<Pnt3>& f = piece->m_FeaLinePts.pts2D;
    for (int i = 0; i < 4; ++i) {
        f.push_back(c + Pnt3((i - 2) * 30 * u, -20 * u, 0));
        f.push_back(c + Pnt3((i - 2) * 30 * u + 10 * u, 20 * u, 0));
    }
    const struct {
        Pnt3 at;
        int segment, kind;
        Pnt3 point;
    } rows[] = {
        {f[5], 2, 1, f[5]},
        {f[4], 2, 0, f[4]},
        {(f[4] + f[5]) * 0.5, 2, 2, Pnt3(-1, -1, -1)},
        {f[1], 0, 1, f[1]},
    };
    for (const auto& r : rows) {
        int seg = 9, kind = 9;
        Pnt3 out(-1, -1, -1);
        ASSERT_TRUE(E().PickFeatureLineEnd(At(r.at), piece, seg, kind, out));
        EXPECT_EQ(seg, r.segment);
        EXPECT_EQ(kind, r.kind);
        EXPECT_EQ(A(out), A(r.point));
    }
    int seg = 9, kind = 9;
    Pnt3 out;
    EXPECT_FALSE(E().PickFeatureLineEnd(At(c + Pnt3(0, 60 * u, 0)), piece, seg, kind, out));
    EXPECT_EQ(seg, -1);
    EXPECT_EQ(kind, -1);

    // The 3D grain line (an arrow of the sample), zoomed in: either of its first two points gives
    // its head.
    const qorb::cvector<Pnt3>& arrow = piece->m_Arrows[0].seg2D;
    {
        Pnt3 lo = arrow[0], hi = arrow[0];
        for (const Pnt3& q : arrow) lo = Pnt3(std::min(lo.x, q.x), std::min(lo.y, q.y), 0), hi = Pnt3(std::max(hi.x, q.x), std::max(hi.y, q.y), 0);
        w.view->ZoomInRegion(lo - Pnt3(5, 5, 0), hi + Pnt3(5, 5, 0));
    }
    const double z = 2 * w.view->GetViewSize() / w.view->GetGL().Width();
    int index = -1;
    for (const Pnt3& at : {arrow[0], arrow[1]}) {
        kind = 9;
        ASSERT_TRUE(E().Pick3DGrainLineEnd(At(at), piece, index, kind, out));
        EXPECT_EQ(index, 0);
        EXPECT_EQ(kind, 1);
        EXPECT_EQ(A(out), A(arrow[1]));
    }
    // Far from both on its shaft: the body.
    int far = -1;
    double farD = 0;
    for (int k = 2; k < int(arrow.size()); ++k) {
        const double d = std::min((arrow[k] - arrow[0]).GetLength(), (arrow[k] - arrow[1]).GetLength());
        if (d > farD) farD = d, far = k;
    }
    ASSERT_GT(farD / z, 15);
    ASSERT_TRUE(E().Pick3DGrainLineEnd(At(arrow[far]), piece, index, kind, out));
    EXPECT_EQ(kind, 2);

    w.view->ZoomAll();
    // A 2D grain line of two pieces: start, end and body, and nothing when all three answer.
    qorb::C3DLine g1, g2;
    g1.cpt[0] = c + Pnt3(-40 * u, 50 * u, 0);
    g1.cpt[1] = c + Pnt3(0, 50 * u, 0);
    g2.cpt[0] = g1.cpt[1];
    g2.cpt[1] = c + Pnt3(40 * u, 50 * u, 0);
    piece->m_GLines2D.push_back(g1);
    piece->m_GLines2D.push_back(g2);
    int part = 9;
    ASSERT_TRUE(E().Pick2DGrainLineEnd(At(g1.cpt[0]), piece, part, out));
    EXPECT_EQ(part, 0);
    EXPECT_EQ(A(out), A(g1.cpt[0]));
    ASSERT_TRUE(E().Pick2DGrainLineEnd(At(g2.cpt[1]), piece, part, out));
    EXPECT_EQ(part, 1);
    EXPECT_EQ(A(out), A(g2.cpt[1]));
    out = Pnt3(-1, -1, -1);
    ASSERT_TRUE(E().Pick2DGrainLineEnd(At(c + Pnt3(10 * u, 50 * u, 0)), piece, part, out));
    EXPECT_EQ(part, 2);
    EXPECT_EQ(A(out), A(Pnt3(-1, -1, -1)));
    piece->m_GLines2D.back().cpt[1] = c + Pnt3(-38 * u, 50 * u, 0);
    EXPECT_FALSE(E().Pick2DGrainLineEnd(At(g1.cpt[0]), piece, part, out));
    EXPECT_EQ(part, -1);
}

TEST_F(PatSnap, DivisionPointsAndNeighbourControlPoints) {
    qorb::CToyMesh* piece = Piece(2);
    qorb::CLineArray2D& line = piece->GetLine(1);
    line.divisions = 4;
    line.ComputeEvenDividedPoints();
    ASSERT_EQ(line.divPoints.size(), 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(E().PickLinePoint(At(line.divPoints[k]), piece, 1), k);
    EXPECT_EQ(E().PickLinePoint(At(line.divPoints[0]), piece, 0), -1);
    EXPECT_EQ(E().PickLinePoint(At(line.divPoints[0]), piece, -1), -1);

    // An open and a closed spline of five points.
    const std::vector<Pnt3> pts{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {-5, 5, 0}};
    const int open = AddSpline(*piece, pts, 1), closed = AddSpline(*piece, pts, 4);
    const struct {
        int spline, ctrl;
        Pnt3 point;
        bool expected;
    } rows[] = {
        {open, 0, pts[1], true},   {open, 0, pts[4], false},  {open, 4, pts[3], true},  {open, 4, pts[0], false},
        {open, 2, pts[1], true},   {open, 2, pts[3], true},   {open, 2, pts[2], false}, {closed, 0, pts[4], true},
        {closed, 4, pts[0], true}, {closed, 0, pts[1], true}, {closed, 2, pts[0], false},
        {open, 0, pts[1] + Pnt3(0, 0, 1e-12), false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(E().IsOnNeighbourCtrlPoint(r.point, piece, CV({r.spline}), CV({r.ctrl})),
                  r.expected)
            << r.spline << " " << r.ctrl;
    // Paired by position: the second pair finds it.
    EXPECT_TRUE(E().IsOnNeighbourCtrlPoint(pts[3], piece, CV({open, closed}), CV({0, 4})));
    EXPECT_FALSE(E().IsOnNeighbourCtrlPoint(pts[1], piece, CV({}), CV({})));
    EXPECT_FALSE(E().IsOnNeighbourCtrlPoint(pts[1], nullptr, CV({open}), CV({0})));
}

TEST_F(PatSnap, TheGuideLineIsDashedBlackAndLeavesColourAndWidth) {
    CPatView& v = *w.view;
    v.axisRefPoint = ModelOf(CPoint(250, 200));
    v.axisStep = ModelOf(CPoint(1, 0)) - ModelOf(CPoint(0, 0));
    platform::ui::DrawPendingFrames();  // the view's asked-for frame first: this picture is drawn alone
    Cgl& gl = v.GetGL();
    gl.BeginScene();
    v.SetProjection();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glColor3d(1, 0, 0);
    glLineWidth(3.0f);
    v.ShowAidedLine();
    GLfloat colour[4], width = 0;
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_LINE_WIDTH, &width);
    glFinish();
    gl.EndScene();
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[1], 0.0f);
    EXPECT_EQ(width, 3.0f);
    const std::vector<std::uint8_t> px = gl.GetSurface()->ReadPixels();
    const int W = gl.Width(), H = gl.Height();
    auto dark = [&](int x, int y) { return px[(size_t(y) * W + x) * 4] < 200; };
    if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) {
        std::vector<std::uint8_t> shot = px;
        for (size_t i = 3; i < shot.size(); i += 4) shot[i] = 255;
        QImage(shot.data(), W, H, QImage::Format_RGBA8888).save(QString(dir) + "/aided_line.png");
    }
    // One row of dashes across the whole window (the line may straddle two pixel rows): 9 pixels
    // on, 3 off, and nothing elsewhere.
    auto column = [&](int x) { return dark(x, 199) || dark(x, 200) || dark(x, 201); };
    int on = 0, stray = 0;
    for (int x = 0; x < W; ++x) on += column(x);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) stray += (y < 198 || y > 202) && dark(x, y);
    EXPECT_NEAR(on, W * 9 / 12, W / 24);
    EXPECT_EQ(stray, 0);
    // Black where it covers a pixel row fully or half.
    int blackest = 255;
    for (int x = 0; x < W; ++x)
        for (int y = 199; y <= 201; ++y) blackest = std::min<int>(blackest, px[(size_t(y) * W + x) * 4]);
    EXPECT_LT(blackest, 140);
    int runs = 0, longest = 0, run = 0;
    for (int x = 0; x <= W; ++x) {
        if (x < W && column(x)) {
            ++run;
            continue;
        }
        if (run > 0) ++runs, longest = std::max(longest, run);
        run = 0;
    }
    EXPECT_NEAR(runs, W / 12, 2);
    // The dashes of both directions meet at the reference point.
    EXPECT_LE(longest, 20);
}

} // namespace
