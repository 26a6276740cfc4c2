// The seam allowance: chains of a picked loop, offsets, inward-corner trims, corner joins and the
// driver, checked against hand values and against Clipper's polygon offset.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/piece/CToyMesh.h"
#include "core/piece/tests/PieceFixtures.h"

#include <clipper.hpp>

using namespace qorb;
using piece_fixtures::Spline;

namespace {

template <class T>
cvector<T> V(std::initializer_list<T> l) {
    cvector<T> v;
    for (const T& x : l) v.push_back(x);
    return v;
}

// A piece whose outline is the polygon, one two-point spline per side, every spline with the seam
// width and corner style set as the pattern view sets them.
CToyMesh PolygonPiece(const std::vector<std::vector<Pnt3>>& rings, double width, int style,
                      cvector<cvector<int>>& loops) {
    CToyMesh t;
    for (const auto& ring : rings) {
        cvector<int> loop;
        for (size_t i = 0; i < ring.size(); ++i) {
            CSpline s = Spline({ring[i], ring[(i + 1) % ring.size()]});
            s.m_dStartSeamWidth = s.m_dEndSeamWidth = width;
            s.m_nStartCornerType = s.m_nEndCornerType = style;
            loop.push_back(t.GetSplineSize());
            t.m_SplineVarray.push_back(s);
        }
        loops.push_back(loop);
    }
    t.ConvertAllSpls2Lines();
    return t;
}

std::vector<Pnt3> Square(double x0, double y0, double side, bool ccw = true) {
    std::vector<Pnt3> p{Pnt3(x0, y0, 0), Pnt3(x0 + side, y0, 0), Pnt3(x0 + side, y0 + side, 0),
                        Pnt3(x0, y0 + side, 0)};
    if (!ccw) std::reverse(p.begin(), p.end());
    return p;
}

std::vector<const CSpline*> SeamSplines(const CToyMesh& t) {
    std::vector<const CSpline*> out;
    for (const CSpline& s : t.m_SplineVarray)
        if (s.GetSplineGenerateMd() == 2) out.push_back(&s);
    return out;
}

// Segments of the seam splines (their control points as polylines).
std::vector<std::pair<Pnt3, Pnt3>> SeamSegments(const CToyMesh& t) {
    std::vector<std::pair<Pnt3, Pnt3>> segs;
    for (const CSpline* s : SeamSplines(t)) {
        const auto& p = s->GetCtrlPointArr();
        for (size_t k = 0; k + 1 < p.size(); ++k) segs.push_back({p[k], p[k + 1]});
        if (s->GetMode() == 4 && p.size() > 1) segs.push_back({p.back(), p[0]});
    }
    return segs;
}

double SegDist(const Pnt3& p, const Pnt3& a, const Pnt3& b) {
    const Pnt3 d = b - a;
    const double l2 = d.SquareMagnitude();
    double t = l2 > 0 ? (p - a).dotmultiple(d) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return (p - (a + d * t)).GetLength();
}

double DistToSegs(const Pnt3& p, const std::vector<std::pair<Pnt3, Pnt3>>& segs) {
    double best = 1e300;
    for (const auto& s : segs) best = std::min(best, SegDist(p, s.first, s.second));
    return best;
}

// Hausdorff distance of two segment sets, sampled at the ends, the midpoints and the quarters.
double Hausdorff(const std::vector<std::pair<Pnt3, Pnt3>>& a, const std::vector<std::pair<Pnt3, Pnt3>>& b) {
    double h = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const auto& from = pass ? b : a;
        const auto& to = pass ? a : b;
        for (const auto& s : from)
            for (double t : {0.0, 0.25, 0.5, 0.75, 1.0})
                h = std::max(h, DistToSegs(s.first + (s.second - s.first) * t, to));
    }
    return h;
}

bool HasPoint(const std::vector<std::pair<Pnt3, Pnt3>>& segs, const Pnt3& p, double tol) {
    for (const auto& s : segs)
        if ((s.first - p).GetLength() < tol || (s.second - p).GetLength() < tol) return true;
    return false;
}

}  // namespace

TEST(SeamChains, OrientationAndSideOffsets) {
    for (bool ccw : {true, false}) {
        cvector<cvector<int>> loops;
        CToyMesh t = PolygonPiece({Square(0, 0, 100, ccw)}, 10, 1, loops);
        cvector<cvector<Pnt3>> chains, offsets;
        cvector<int> styles(4, 1), seconds(4, 1);
        cvector<double> ws(4, 10.0), we(4, 10.0);
        for (bool outer : {true, false}) {
            chains.clear();
            const int r = t.GetBoundPtsForSeamBoundary(loops[0], chains, styles, seconds, ws, we, outer);
            EXPECT_EQ(r, (ccw == outer) ? 1 : -1) << ccw << outer;
            ASSERT_EQ(chains.size(), 4u);
            cvector<Pnt3> ring;
            for (auto& c : chains) ring.push_back(c[0]);
            ring.push_back(chains[0][0]);
            double a = 0;
            for (size_t i = 0; i + 1 < ring.size(); ++i) a += ring[i].x * ring[i + 1].y - ring[i].y * ring[i + 1].x;
            EXPECT_EQ(a > 0, outer);
        }
    }
    // Counter-clockwise outer: the bottom side moves 10 down, the others 10 out.
    cvector<cvector<int>> loops;
    CToyMesh t = PolygonPiece({Square(0, 0, 100)}, 10, 1, loops);
    cvector<cvector<Pnt3>> chains, offsets;
    cvector<int> styles(4, 1), seconds(4, 1);
    cvector<double> ws(4, 10.0), we(4, 10.0);
    ASSERT_EQ(t.GetBoundPtsForSeamBoundary(loops[0], chains, styles, seconds, ws, we, true), 1);
    t.MakeSeamBoundaryOffset(chains, offsets, ws, we);
    ASSERT_EQ(offsets.size(), 4u);
    EXPECT_PNT_NEAR(offsets[0][0], Pnt3(0, -10, 0), 1e-12);
    EXPECT_PNT_NEAR(offsets[0][1], Pnt3(100, -10, 0), 1e-12);
    EXPECT_PNT_NEAR(offsets[1][0], Pnt3(110, 0, 0), 1e-12);
}

TEST(SeamChains, SecondSplineStoredBackwardsSwapsItsWidths) {
    CToyMesh t;
    t.m_SplineVarray.push_back(Spline({Pnt3(0, 0, 0), Pnt3(10, 0, 0), Pnt3(10, 10, 0)}));
    t.m_SplineVarray.push_back(Spline({Pnt3(0, 0, 0), Pnt3(0, 10, 0), Pnt3(10, 10, 0)}));
    cvector<cvector<Pnt3>> chains;
    cvector<int> styles = V<int>({1, 2}), seconds = V<int>({3, 4});
    cvector<double> ws = V<double>({5, 6}), we = V<double>({7, 8});
    t.GetBoundPtsForSeamBoundary(V<int>({0, 1}), chains, styles, seconds, ws, we, true);
    EXPECT_EQ(styles[1], 4);
    EXPECT_EQ(seconds[1], 2);
    EXPECT_EQ(ws[1], 8);
    EXPECT_EQ(we[1], 6);
    EXPECT_EQ(ws[0], 5);
}

TEST(SeamChains, OffsetMiterWidthsAndDegeneratePoints) {
    CToyMesh t;
    // One closed chain of a square: corners 10*sqrt(2) out on the diagonal, ends coincide.
    cvector<cvector<Pnt3>> chains(1), offsets;
    for (const Pnt3& p : Square(0, 0, 100)) chains[0].push_back(p);
    chains[0].push_back(Pnt3(0, 0, 0));
    t.MakeSeamBoundaryOffset(chains, offsets, V<double>({10}), V<double>({10}));
    EXPECT_PNT_NEAR(offsets[0][0], Pnt3(-10, -10, 0), 1e-9);
    EXPECT_PNT_NEAR(offsets[0][2], Pnt3(110, 110, 0), 1e-9);
    EXPECT_PNT_NEAR(offsets[0].back(), offsets[0][0], 1e-12);

    // Width 5 to 15 along a straight chain: the middle point at 10.
    offsets.clear();
    cvector<cvector<Pnt3>> line(2);
    line[0] = V<Pnt3>({Pnt3(0, 0, 0), Pnt3(50, 0, 0), Pnt3(100, 0, 0)});
    line[1] = V<Pnt3>({Pnt3(0, 0, 0), Pnt3(0, 20, 0), Pnt3(0, 20, 0), Pnt3(0, 40, 0)});
    t.MakeSeamBoundaryOffset(line, offsets, V<double>({5, 4}), V<double>({15, 4}));
    EXPECT_PNT_NEAR(offsets[0][1], Pnt3(50, -10, 0), 1e-9);
    // A repeated point takes the direction of its other neighbour at the width itself.
    EXPECT_PNT_NEAR(offsets[1][1], Pnt3(4, 20, 0), 1e-9);
    EXPECT_PNT_NEAR(offsets[1][2], Pnt3(4, 20, 0), 1e-9);

    // A spike folding back on itself gives a long but finite miter.
    offsets.clear();
    cvector<cvector<Pnt3>> spike(1);
    spike[0] = V<Pnt3>({Pnt3(0, 0, 0), Pnt3(100, 0, 0), Pnt3(0, 1e-9, 0)});
    t.MakeSeamBoundaryOffset(spike, offsets, V<double>({10}), V<double>({10}));
    for (const Pnt3& p : offsets[0]) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(SeamAllowance, SquareInEveryStyle) {
    struct Case {
        int style;
        size_t splines;
        std::vector<Pnt3> points;
    };
    const double c = 10 * std::tan(M_PI / 8);  // 4.14
    const std::vector<Case> cases{
        {1, 4, {Pnt3(110, -10, 0), Pnt3(110, 110, 0), Pnt3(-10, 110, 0), Pnt3(-10, -10, 0)}},
        {2, 4, {Pnt3(110, -10, 0), Pnt3(-10, -10, 0)}},
        {3, 4, {Pnt3(110, -10, 0), Pnt3(-10, 110, 0)}},
        {4, 8, {Pnt3(100 + c, -10, 0), Pnt3(110, -c, 0), Pnt3(-10, 100 + c, 0)}},
    };
    for (const Case& k : cases) {
        cvector<cvector<int>> loops;
        CToyMesh t = PolygonPiece({Square(0, 0, 100)}, 10, k.style, loops);
        ASSERT_TRUE(t.GenerateSeamMarginForPickedBoundary(loops));
        const auto seams = SeamSplines(t);
        EXPECT_EQ(seams.size(), k.splines) << "style " << k.style;
        const auto segs = SeamSegments(t);
        for (const Pnt3& p : k.points) EXPECT_TRUE(HasPoint(segs, p, 1e-6)) << "style " << k.style << " " << p.x << "," << p.y;
        if (k.style == 4) {
            // the connector across the corner (100, 0)
            bool found = false;
            for (const CSpline* s : seams)
                if (s->size() == 2 && std::fabs((s->p(0) - s->p(1)).GetLength() - 2 * c) < 1e-6) found = true;
            EXPECT_TRUE(found);
        }
        // Closed: every end meets another end.
        for (const CSpline* s : seams)
            for (const Pnt3& e : {s->p(0), s->pBack()}) {
                int meet = 0;
                for (const CSpline* o : seams)
                    if (o != s && ((o->p(0) - e).GetLength() < 1e-6 || (o->pBack() - e).GetLength() < 1e-6)) ++meet;
                EXPECT_EQ(meet, 1) << "style " << k.style;
            }
    }
}

TEST(SeamAllowance, RunTwiceKeepsOneAndLinesCarryDefaults) {
    cvector<cvector<int>> loops;
    CToyMesh t = PolygonPiece({Square(0, 0, 100)}, 10, 4, loops);
    t.GenerateSeamMarginForPickedBoundary(loops);
    const int splines = t.GetSplineSize();
    t.GenerateSeamMarginForPickedBoundary(loops);
    EXPECT_EQ(t.GetSplineSize(), splines);
    EXPECT_EQ(SeamSplines(t).size(), 8u);
    ASSERT_EQ(t.GetLineSize(), t.GetSplineSize());
    for (int i = 4; i < t.GetLineSize(); ++i) {
        EXPECT_EQ(t.GetLine(i).clineId, -1);
        EXPECT_EQ(t.GetLine(i).flag, i == 4) << i;
        EXPECT_GT(t.GetLine(i).segments.size(), 0u);
    }
    // An empty pick removes the allowance.
    cvector<cvector<int>> none;
    t.GenerateSeamMarginForPickedBoundary(none);
    EXPECT_EQ(t.GetSplineSize(), 4);
    EXPECT_EQ(t.GetLineSize(), 4);
    // A loop naming a spline that does not exist adds nothing and breaks nothing.
    cvector<cvector<int>> bad;
    bad.push_back(V<int>({0, 1, 7, 3}));
    t.GenerateSeamMarginForPickedBoundary(bad);
    EXPECT_EQ(t.GetSplineSize(), 4);
}

TEST(SeamAllowance, OneClosedSplineGivesOneClosedSeamSpline) {
    CToyMesh t;
    CSpline s = Spline({Pnt3(0, 0, 0), Pnt3(100, 0, 0), Pnt3(100, 100, 0), Pnt3(0, 100, 0)}, 4);
    s.m_dStartSeamWidth = s.m_dEndSeamWidth = 10;
    s.m_nStartCornerType = 1;
    t.m_SplineVarray.push_back(s);
    t.ConvertAllSpls2Lines();
    cvector<cvector<int>> loops;
    loops.push_back(V<int>({0}));
    t.GenerateSeamMarginForPickedBoundary(loops);
    const auto seams = SeamSplines(t);
    ASSERT_EQ(seams.size(), 1u);
    EXPECT_EQ(seams[0]->GetMode(), 4u);
    EXPECT_EQ(seams[0]->size(), 4);
    EXPECT_PNT_NEAR(seams[0]->p(0), Pnt3(-10, -10, 0), 1e-9);
}

TEST(SeamAllowance, HoleCornersJoinAndOuterIsLeftmost) {
    // A hole listed first: the outer loop is still the one reaching furthest to negative x.
    cvector<cvector<int>> loops;
    CToyMesh t = PolygonPiece({Square(40, 40, 20), Square(0, 0, 100)}, 5, 1, loops);
    t.GenerateSeamMarginForPickedBoundary(loops);
    const auto segs = SeamSegments(t);
    // Around the hole the allowance lies inside it, closed at right-angle corners.
    for (const Pnt3& p : {Pnt3(45, 45, 0), Pnt3(55, 45, 0), Pnt3(55, 55, 0), Pnt3(45, 55, 0), Pnt3(-5, -5, 0),
                          Pnt3(105, 105, 0)})
        EXPECT_TRUE(HasPoint(segs, p, 1e-6)) << p.x << "," << p.y;
    EXPECT_EQ(SeamSplines(t).size(), 8u);
}

TEST(SeamTrim, InwardCornersOfAnL) {
    // L-shape: one inward corner at (50, 50).
    const std::vector<Pnt3> L{Pnt3(0, 0, 0),    Pnt3(100, 0, 0), Pnt3(100, 50, 0),
                              Pnt3(50, 50, 0),  Pnt3(50, 100, 0), Pnt3(0, 100, 0)};
    cvector<cvector<int>> loops;
    CToyMesh t = PolygonPiece({L}, 5, 1, loops);
    cvector<cvector<Pnt3>> chains, offsets;
    cvector<int> styles(6, 1), seconds(6, 1), flags;
    cvector<double> ws(6, 5.0), we(6, 5.0);
    ASSERT_EQ(t.GetBoundPtsForSeamBoundary(loops[0], chains, styles, seconds, ws, we, true), 1);
    t.MakeSeamBoundaryOffset(chains, offsets, ws, we);
    t.DeleteIntersectedLines(chains, offsets, ws, flags, true);
    ASSERT_EQ(flags.size(), 6u);
    EXPECT_EQ(std::vector<int>(flags.begin(), flags.end()), (std::vector<int>{0, 0, 0, 2, 0, 0}));
    EXPECT_PNT_NEAR(offsets[2].back(), Pnt3(55, 55, 0), 1e-9);
    EXPECT_PNT_NEAR(offsets[3][0], Pnt3(55, 55, 0), 1e-9);

    // Offsets that end exactly at the miter point move the joint of the chains there (flag 1).
    chains.clear();
    offsets.clear();
    flags.clear();
    t.GetBoundPtsForSeamBoundary(loops[0], chains, styles, seconds, ws, we, true);
    t.MakeSeamBoundaryOffset(chains, offsets, ws, we);
    offsets[2].back() = Pnt3(55, 55, 0);
    offsets[3][0] = Pnt3(55, 55, 0);
    t.DeleteIntersectedLines(chains, offsets, ws, flags, true);
    EXPECT_EQ(flags[3], 1);
    EXPECT_PNT_NEAR(chains[3][0], Pnt3(55, 55, 0), 1e-9);

    // A notch narrower than the width: its chains merge into one chord, one chain fewer.
    const std::vector<Pnt3> notch{Pnt3(0, 0, 0), Pnt3(100, 0, 0), Pnt3(100, 100, 0), Pnt3(52, 100, 0),
                                  Pnt3(50, 98, 0), Pnt3(48, 100, 0), Pnt3(0, 100, 0)};
    cvector<cvector<int>> nl;
    CToyMesh n = PolygonPiece({notch}, 10, 1, nl);
    chains.clear();
    offsets.clear();
    flags.clear();
    cvector<int> st(7, 1), sc(7, 1);
    cvector<double> w7(7, 10.0), e7(7, 10.0);
    ASSERT_EQ(n.GetBoundPtsForSeamBoundary(nl[0], chains, st, sc, w7, e7, true), 1);
    // The notch's second side is wider: the merged chord takes the larger width.
    w7[4] = e7[4] = 12.0;
    n.MakeSeamBoundaryOffset(chains, offsets, w7, e7);
    n.DeleteIntersectedLines(chains, offsets, w7, flags, true);
    EXPECT_LT(chains.size(), 7u);
    EXPECT_EQ(flags.size(), chains.size());
    EXPECT_EQ(offsets.size(), chains.size());
    EXPECT_EQ(w7.size(), chains.size());
    // The inward corner is joint 4 (the notch's tip): chain 4 goes, chain 3 becomes the chord from
    // the start of chain 3 to the end of chain 4, offset by the larger width; nothing else changes.
    ASSERT_EQ(chains.size(), 6u);
    ASSERT_EQ(chains[3].size(), 2u);
    EXPECT_PNT_NEAR(chains[3][0], Pnt3(52, 100, 0), 1e-12);
    EXPECT_PNT_NEAR(chains[3][1], Pnt3(48, 100, 0), 1e-12);
    EXPECT_PNT_NEAR(chains[4][0], Pnt3(48, 100, 0), 1e-12);
    EXPECT_PNT_NEAR(chains[4][1], Pnt3(0, 100, 0), 1e-12);
    EXPECT_DOUBLE_EQ(w7[3], 12.0);
    EXPECT_DOUBLE_EQ(w7[4], 10.0);
    ASSERT_EQ(offsets[3].size(), 2u);
    EXPECT_PNT_NEAR(offsets[3][0], Pnt3(52, 112, 0), 1e-9);
    EXPECT_PNT_NEAR(offsets[3][1], Pnt3(48, 112, 0), 1e-9);
    EXPECT_EQ(std::vector<int>(flags.begin(), flags.end()), std::vector<int>(6, 0));
}

// Two inward corners of one run turning by the same angle: the earlier joint is taken first. Both
// corners' offsets end at their miter points, so each pass moves one joint of the loop chains there,
// and the second corner is then measured with the first one moved.
TEST(SeamTrim, TiesGoToTheEarlierJoint) {
    const std::vector<Pnt3> bay{Pnt3(0, 0, 0),   Pnt3(100, 0, 0), Pnt3(100, 100, 0), Pnt3(60, 100, 0),
                                Pnt3(60, 80, 0), Pnt3(40, 80, 0), Pnt3(40, 100, 0),  Pnt3(0, 100, 0)};
    cvector<cvector<int>> loops;
    CToyMesh t = PolygonPiece({bay}, 5, 1, loops);
    cvector<cvector<Pnt3>> chains, offsets;
    cvector<int> styles(8, 1), seconds(8, 1), flags;
    cvector<double> ws(8, 5.0), we(8, 5.0);
    ASSERT_EQ(t.GetBoundPtsForSeamBoundary(loops[0], chains, styles, seconds, ws, we, true), 1);
    t.MakeSeamBoundaryOffset(chains, offsets, ws, we);
    offsets[3].back() = offsets[4][0] = Pnt3(55, 85, 0);
    offsets[4].back() = offsets[5][0] = Pnt3(45, 85, 0);
    t.DeleteIntersectedLines(chains, offsets, ws, flags, true);
    EXPECT_EQ(std::vector<int>(flags.begin(), flags.end()), (std::vector<int>{0, 0, 0, 0, 1, 1, 0, 0}));
    // Joint 4 first: its miter point of the square corner.
    EXPECT_PNT_NEAR(chains[3].back(), Pnt3(55, 85, 0), 1e-9);
    EXPECT_PNT_NEAR(chains[4][0], Pnt3(55, 85, 0), 1e-9);
    // Then joint 5, no longer square: its chain now comes from (55, 85).
    const Pnt3 m5(45, 80 + 5 * (std::sqrt(10.0) + 1) / 3, 0);
    EXPECT_PNT_NEAR(chains[4].back(), m5, 1e-9);
    EXPECT_PNT_NEAR(chains[5][0], m5, 1e-9);
}

TEST(SeamTrim, TouchingChainsAreNotCut) {
    CToyMesh t;
    cvector<Pnt3> a = V<Pnt3>({Pnt3(0, 0, 0), Pnt3(10, 0, 0)}), b = V<Pnt3>({Pnt3(10, 0, 0), Pnt3(10, 10, 0)});
    EXPECT_FALSE(t.Delete2LinesWithOverlap(a, b, false));
    EXPECT_EQ(a.size(), 2u);
    cvector<Pnt3> empty;
    EXPECT_FALSE(t.Delete2LinesWithOverlap(empty, b, false));
}

// Chain a ends at a corner, chain b (sampled as a curve through its points) starts near it and
// crosses a more than once. Crossings are
// recorded by a's segment, then b's from last to first; each pruning pass drops the first in the a
// window (a's last two points' segments, moving toward its start), then the first in the b window
// (b's first two, moving toward its end).
TEST(SeamTrim, PruningCrossingsFromTheCorner) {
    CToyMesh t;
    const cvector<Pnt3> a0 = V<Pnt3>({Pnt3(0, 0, 0), Pnt3(10, 0, 0), Pnt3(20, 0, 0)});
    {
        SCOPED_TRACE("three crossings, one pass leaves one near the corner");
        // b's curve crosses a three times; the pass drops one through each window and keeps the one
        // on a's last segment.
        cvector<Pnt3> a = a0, b = V<Pnt3>({Pnt3(18, -2, 0), Pnt3(15, 2, 0), Pnt3(12, -2, 0), Pnt3(3, 5, 0)});
        ASSERT_TRUE(t.Delete2LinesWithOverlap(a, b, false));
        ASSERT_EQ(a.size(), 3u);
        EXPECT_PNT_NEAR(a[1], Pnt3(10, 0, 0), 1e-12);
        const Pnt3 X = a[2];
        EXPECT_NEAR(X.y, 0, 1e-9);
        EXPECT_GT(X.x, 10);  // on a's last segment
        EXPECT_LT(X.x, 20);
        EXPECT_PNT_NEAR(b.front(), X, 1e-12);
        EXPECT_PNT_NEAR(b.back(), Pnt3(3, 5, 0), 1e-12);
    }
    {
        SCOPED_TRACE("two crossings, the pass drops both");
        // (8, j 0, k 1) goes with the a window, then (16.5, 1, 0) with the b window: none left, no cut.
        cvector<Pnt3> a = a0, b = V<Pnt3>({Pnt3(18, -2, 0), Pnt3(15, 2, 0), Pnt3(1, -2, 0)});
        const cvector<Pnt3> before = b;
        EXPECT_FALSE(t.Delete2LinesWithOverlap(a, b, false));
        EXPECT_EQ(a.size(), 3u);
        EXPECT_EQ(b.size(), before.size());
        EXPECT_PNT_NEAR(a[2], Pnt3(20, 0, 0), 0);
    }
    {
        SCOPED_TRACE("a window that starts beyond a");
        // a of one segment has no pair of points to start its window with: no cut.
        cvector<Pnt3> a = V<Pnt3>({Pnt3(0, 0, 0), Pnt3(20, 0, 0)});
        cvector<Pnt3> b = V<Pnt3>({Pnt3(18, -2, 0), Pnt3(15, 2, 0), Pnt3(1, -2, 0)});
        EXPECT_FALSE(t.Delete2LinesWithOverlap(a, b, false));
        EXPECT_EQ(a.size(), 2u);
        EXPECT_EQ(b.size(), 3u);
    }
}

TEST(SeamTrim, OneChainLoopKeepsItsPointsAtTheCrossing) {
    // A single chain whose start and end overlap past each other: the kept part runs between the
    // crossing segments and is closed at the crossing.
    CToyMesh t;
    cvector<Pnt3> c = V<Pnt3>({Pnt3(-5, 0, 0), Pnt3(100, 0, 0), Pnt3(100, 100, 0), Pnt3(0, 100, 0), Pnt3(0, -5, 0)});
    ASSERT_TRUE(t.Delete2LinesWithOverlap(c, c, true));
    ASSERT_GE(c.size(), 5u);
    EXPECT_PNT_NEAR(c.front(), c.back(), 1e-9);
    EXPECT_NEAR(c.front().x, 0, 0.5);
    EXPECT_NEAR(c.front().y, 0, 0.5);
}

TEST(SeamJoins, SpikeAndNearlyStraightJoint) {
    CToyMesh t;
    // 20-degree spike with style 1, width 10: bevelled at 20 with a connector.
    const double a = 20 * M_PI / 180;
    cvector<cvector<Pnt3>> chains(2), offsets;
    chains[0] = V<Pnt3>({Pnt3(0, 0, 0), Pnt3(100, 0, 0)});
    const Pnt3 tip(100, 0, 0), back(100 - 100 * std::cos(a), 100 * std::sin(a), 0);
    chains[1] = V<Pnt3>({tip, back});
    t.MakeSeamBoundaryOffset(chains, offsets, V<double>({10, 10}), V<double>({10, 10}));
    cvector<int> flags(2, 0);
    flags[0] = -1;  // only the spike joint
    t.ConnectSeamBoundLines(chains, offsets, V<double>({10, 10}), V<int>({1, 1}), flags, false);
    ASSERT_EQ(offsets.size(), 3u);
    const Pnt3 bis = ((chains[1][1] - tip).Normalize() + (chains[0][0] - tip).Normalize()).Normalize() * -1.0;
    const Pnt3 cut = tip + bis * 20;
    const Pnt3 mid = (offsets[2][0] + offsets[2][1]) * 0.5;
    EXPECT_NEAR((mid - cut).GetLength(), 0, 1e-6);
    EXPECT_EQ(flags[1], -1);

    // 178 degrees: only a connector, the offsets keep their ends.
    const double b = 2 * M_PI / 180;
    chains[1] = V<Pnt3>({tip, Pnt3(100 + 100 * std::cos(b), 100 * std::sin(b), 0)});
    offsets.clear();
    t.MakeSeamBoundaryOffset(chains, offsets, V<double>({10, 10}), V<double>({10, 10}));
    const Pnt3 e2 = offsets[0].back(), s1 = offsets[1][0];
    flags = V<int>({-1, 0});
    t.ConnectSeamBoundLines(chains, offsets, V<double>({10, 10}), V<int>({1, 1}), flags, false);
    ASSERT_EQ(offsets.size(), 3u);
    EXPECT_PNT_NEAR(offsets[0].back(), e2, 0);
    EXPECT_PNT_NEAR(offsets[1][0], s1, 0);
    EXPECT_PNT_NEAR(offsets[2][0], e2, 0);

    // Style 0 keeps a right-angle joint open and its flag.
    chains[1] = V<Pnt3>({tip, Pnt3(100, 100, 0)});
    offsets.clear();
    t.MakeSeamBoundaryOffset(chains, offsets, V<double>({10, 10}), V<double>({10, 10}));
    flags = V<int>({-1, 0});
    t.ConnectSeamBoundLines(chains, offsets, V<double>({10, 10}), V<int>({0, 0}), flags, false);
    EXPECT_EQ(flags[1], 0);
}

namespace {

constexpr double kScale = 1e7;

std::vector<std::pair<Pnt3, Pnt3>> ClipperOffset(const std::vector<std::vector<Pnt3>>& rings, double w,
                                                 ClipperLib::JoinType join) {
    ClipperLib::Paths in;
    for (const auto& r : rings) {
        ClipperLib::Path p;
        for (const Pnt3& q : r) p.push_back(ClipperLib::IntPoint(std::llround(q.x * kScale), std::llround(q.y * kScale)));
        in.push_back(p);
    }
    ClipperLib::ClipperOffset co(1000.0, 0.25 * kScale);
    co.AddPaths(in, join, ClipperLib::etClosedPolygon);
    ClipperLib::Paths out;
    co.Execute(out, w * kScale);
    std::vector<std::pair<Pnt3, Pnt3>> segs;
    for (const auto& p : out)
        for (size_t i = 0; i < p.size(); ++i) {
            const auto& a = p[i];
            const auto& b = p[(i + 1) % p.size()];
            segs.push_back({Pnt3(a.X / kScale, a.Y / kScale, 0), Pnt3(b.X / kScale, b.Y / kScale, 0)});
        }
    return segs;
}

}  // namespace

TEST(SeamAllowanceOracle, AgreesWithClipperMitreAndSquare) {
    // Holes run clockwise, as Clipper expects; the piece orients its loops itself.
    const std::vector<std::pair<const char*, std::vector<std::vector<Pnt3>>>> shapes{
        {"convex", {{Pnt3(0, 0, 0), Pnt3(120, 0, 0), Pnt3(150, 60, 0), Pnt3(90, 130, 0), Pnt3(10, 100, 0)}}},
        {"concave", {{Pnt3(0, 0, 0), Pnt3(100, 0, 0), Pnt3(100, 50, 0), Pnt3(50, 50, 0), Pnt3(50, 100, 0),
                      Pnt3(0, 100, 0)}}},
        {"holed", {Square(0, 0, 100), Square(30, 30, 40, false)}},
        {"clockwise", {Square(0, 0, 80, false)}},
    };
    for (const auto& [name, rings] : shapes) {
        for (auto [style, join] : {std::pair{1, ClipperLib::jtMiter}, std::pair{4, ClipperLib::jtSquare}}) {
            cvector<cvector<int>> loops;
            CToyMesh t = PolygonPiece(rings, 8, style, loops);
            t.GenerateSeamMarginForPickedBoundary(loops);
            const auto ours = SeamSegments(t), theirs = ClipperOffset(rings, 8, join);
            ASSERT_FALSE(ours.empty());
            ASSERT_FALSE(theirs.empty());
            const double h = Hausdorff(ours, theirs);
            EXPECT_LT(h, 1e-6) << name << " style " << style;
        }
    }
}

TEST(SeamAllowance, TidyingClosesTheChainAndCutsOffACrossedLoop) {
    auto seg = [](double x0, double y0, double x1, double y1) {
        return ExSpline(Spline({Pnt3(x0, y0, 0), Pnt3(x1, y1, 0)}));
    };
    // The sides of a square of side 10, each pulled back 1 from the corners: the joints close at them.
    CToyMesh gaps;
    gaps.m_SeamBoundSpls.push_back(seg(1, 0, 9, 0));
    gaps.m_SeamBoundSpls.push_back(seg(10, 1, 10, 9));
    gaps.m_SeamBoundSpls.push_back(seg(9, 10, 1, 10));
    gaps.m_SeamBoundSpls.push_back(seg(0, 9, 0, 1));
    gaps.PostCreateSeamBoudnary(0.5);
    ASSERT_EQ(gaps.m_SeamBoundSpls.size(), 4u);
    const Pnt3 corners[] = {Pnt3(0, 0, 0), Pnt3(10, 0, 0), Pnt3(10, 10, 0), Pnt3(0, 10, 0)};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_PNT_NEAR(gaps.m_SeamBoundSpls[i].p(0), corners[i], 1e-9);
        EXPECT_PNT_NEAR(gaps.m_SeamBoundSpls[i].pBack(), corners[(i + 1) % 4], 1e-9);
    }

    // Splines 1 and 3 cross at (10, 6): spline 2 and the little loop it closes are dropped.
    CToyMesh loop;
    loop.m_SeamBoundSpls.push_back(seg(0, 0, 10, 0));
    loop.m_SeamBoundSpls.push_back(seg(10, 0, 10, 10));
    loop.m_SeamBoundSpls.push_back(seg(10, 10, 12, 8));
    loop.m_SeamBoundSpls.push_back(seg(12, 8, 8, 4));
    loop.m_SeamBoundSpls.push_back(seg(8, 4, 0, 4));
    loop.m_SeamBoundSpls.push_back(seg(0, 4, 0, 0));
    loop.PostCreateSeamBoudnary(0);
    ASSERT_EQ(loop.m_SeamBoundSpls.size(), 5u);
    EXPECT_PNT_NEAR(loop.m_SeamBoundSpls[1].pBack(), Pnt3(10, 6, 0), 1e-9);
    EXPECT_PNT_NEAR(loop.m_SeamBoundSpls[2].p(0), Pnt3(10, 6, 0), 1e-9);
    EXPECT_PNT_NEAR(loop.m_SeamBoundSpls[2].pBack(), Pnt3(8, 4, 0), 1e-9);

    CToyMesh none;  // nothing to tidy
    none.PostCreateSeamBoudnary(0);
    EXPECT_EQ(none.m_SeamBoundSpls.size(), 0u);
}
