// The outline of a flattened piece as 2D splines: seam and dart splines, ends and near-end points,
// crossings of seam splines, the chain search and its end index, closed and self-crossing
// selections, open ends, sharp corners and the turn of an offset loop.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "PieceFixtures.h"
#include "core/geometry/Distance.h"
#include "core/piece/SplineEndIndex.h"

using namespace qorb;
using namespace piece_fixtures;

namespace {

// Puts hand-made splines into a mesh and, by default, converts each one into a line pushed in the
// same order, so that spline i and line i belong together in m_SplineVarray and m_LineArr. The
// tests then query meshes by spline index or by lists of indexes and compare the answers with
// tables of cases. Seam splines are kept apart in m_SeamBoundSpls, which the tests fill directly.
// The mesh starts from Grid(1, 1) because a piece without faces gets no open-end report. Chains
// and selections depend on which ends meet, so the order of a segment's two points matters
// throughout.
CToyMesh WithSplines(std::initializer_list<CSpline> splines, bool lines = true) {
    CToyMesh t(Grid(1, 1));
    for (const CSpline& s : splines) {
        t.m_SplineVarray.push_back(s);
        if (lines) {
            CLineArray2D line;
            t.ConvertSpl2Lines(s, line);
            t.m_LineArr.push_back(line);
        }
    }
    return t;
}

// The first point is the spline's start and the second its end. Swapping them gives the same shape
// run the other way, which the chain and direction tests rely on.
CSpline Seg(double x0, double y0, double x1, double y1) { return Spline({Pnt3(x0, y0, 0), Pnt3(x1, y1, 0)}); }

cvector<int> Ints(std::initializer_list<int> v) {
    cvector<int> c;
    for (int i : v) c.push_back(i);
    return c;
}

cvector<Pnt3> Pts(std::initializer_list<Pnt3> v) {
    cvector<Pnt3> c;
    for (const Pnt3& p : v) c.push_back(p);
    return c;
}

}  // namespace

// Mode 2 reads as seam and mode 4 as dart, while an untouched spline is neither. With four
// splines, index 4 is the first one past the end and must give false like -1 and 99, without
// reading the array.
TEST(SeamSplines, GenerateModesAndTheirIndexRange) {
    CToyMesh t = WithSplines({Seg(0, 0, 1, 0), Seg(1, 0, 2, 0), Seg(2, 0, 3, 0), Seg(3, 0, 4, 0)});
    t.m_SplineVarray[1].SetSplineGenerateMd(2);
    t.m_SplineVarray[2].SetSplineGenerateMd(4);
    t.m_SplineVarray[3].SetSplineGenerateMd(4);
    const struct {
        int i;
        bool seam, dart;
    } cases[] = {{-1, false, false}, {0, false, false}, {1, true, false}, {2, false, true}, {4, false, false}, {99, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(t.IsSeamBoundarySpl(c.i), c.seam) << c.i;
        EXPECT_EQ(t.IsDartBoundarySpl(c.i), c.dart) << c.i;
    }
    // Clearing the dart marks sets mode 4 back to 0 on both dart splines and must leave the seam
    // mode 2 of spline 1 alone.
    t.RemoveMarkOfDartFoldLines();
    EXPECT_EQ(t.GetSpline(1).GetSplineGenerateMd(), 2);
    EXPECT_EQ(t.GetSpline(2).GetSplineGenerateMd(), 0);
    EXPECT_EQ(t.GetSpline(3).GetSplineGenerateMd(), 0);
}

TEST(SeamSplines, HasSeamBoundaryLooksOnlyAtSplinesWithALine) {
    CToyMesh t = WithSplines({Seg(0, 0, 1, 0), Seg(1, 0, 2, 0), Seg(2, 0, 3, 0)});
    t.m_SplineVarray[2].SetSplineGenerateMd(2);
    EXPECT_TRUE(t.HasSeamBoundary());
    // Three splines now face two lines. Spline 2 still has mode 2, but its index has no line any
    // more, so it stops counting.
    t.m_LineArr.pop_back();
    EXPECT_FALSE(t.HasSeamBoundary());
    // Spline 1 still has its line, so marking it brings the answer back to true although the lists
    // differ in length.
    t.m_SplineVarray[1].SetSplineGenerateMd(2);
    EXPECT_TRUE(t.HasSeamBoundary());
}

TEST(SeamSplines, EndsAndPointsJustInsideThem) {
    const CSpline curve = Spline({Pnt3(0, 0, 0), Pnt3(1, 1, 0), Pnt3(2, 0, 0), Pnt3(3, 2, 0)});
    // The third spline exists but has no control points. Index 2 therefore checks the empty
    // spline, while -1 and 7 below check indexes outside the list; each gives the origin.
    CToyMesh t = WithSplines({Seg(0, 0, 4, 2), curve, CSpline()});
    // Seam spline 0 is the curve and seam spline 1 has two points, so the seam getters meet both
    // the sampled and the two-point case. Index 2 is past the end of this list, unlike in the
    // spline list.
    t.m_SeamBoundSpls.push_back(ExSpline(curve));
    t.m_SeamBoundSpls.push_back(ExSpline(Seg(5, 5, 6, 7)));

    EXPECT_PNT_NEAR(t.GetSplineStCtrlPt(0), Pnt3(0, 0, 0), 0);
    EXPECT_PNT_NEAR(t.GetSplineEndCtrlPt(1), Pnt3(3, 2, 0), 0);
    // Two control points: the other one.
    EXPECT_PNT_NEAR(t.GetSplineStCtrlPtNeiborPt(0), Pnt3(4, 2, 0), 0);
    EXPECT_PNT_NEAR(t.GetSplineEndCtrlPtNeiborPt(0), Pnt3(0, 0, 0), 0);
    EXPECT_PNT_NEAR(t.GetSeamBoundaryStCtrlPtNeiborPt(1), Pnt3(6, 7, 0), 0);
    // More: the curve at the single-precision parameters, bit for bit.
    const struct {
        // The numbers are 0.1f and 0.05f widened to double, and 1 minus each of them. Plain
        // splines step in by a tenth of a segment and seam splines by a twentieth. Four control
        // points make three segments, so the end is sampled on segment 2.
        Pnt3 got, want;
    } near[] = {
        {t.GetSplineStCtrlPtNeiborPt(1), curve.GetPoint(0, 0.10000000149011612, 0)},
        {t.GetSplineEndCtrlPtNeiborPt(1), curve.GetPoint(2, 0.8999999985098839, 0)},
        {t.GetSeamBoundaryStCtrlPtNeiborPt(0), curve.GetPoint(0, 0.05000000074505806, 0)},
        {t.GetSeamBoundaryEndCtrlPtNeiborPt(0), curve.GetPoint(2, 0.9499999992549419, 0)},
    };
    for (const auto& n : near) EXPECT_PNT_NEAR(n.got, n.want, 0);
    // Guards the exact comparison above: the double 0.1 gives a different x, so computing the
    // parameter in double precision would be noticed.
    EXPECT_NE(t.GetSplineStCtrlPtNeiborPt(1).x, curve.GetPoint(0, 0.1, 0).x);

    // No spline, no control points: the origin.
    for (const Pnt3& p : {t.GetSplineStCtrlPt(2), t.GetSplineEndCtrlPt(-1), t.GetSplineStCtrlPtNeiborPt(7),
                          t.GetSeamBoundaryStCtrlPt(2), t.GetSeamBoundaryEndCtrlPtNeiborPt(-3)})
        EXPECT_PNT_NEAR(p, Pnt3(0, 0, 0), 0);
}

TEST(SeamSplines, ReplacingAnEndKeepsTheOtherPoints) {
    CToyMesh t;
    // The mode is set to kMultiMid at construction so that the last check can tell whether
    // replacing an end keeps it.
    t.m_SeamBoundSpls.push_back(ExSpline(Spline({Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(2, 0, 0)}), ExSpline::kMultiMid));
    t.ReplaceOneSeamBoundaryFrontCtrlPt(Pnt3(-1, 5, 0), 0);
    t.ReplaceOneSeamBoundaryEndCtrlPt(Pnt3(9, 9, 0), 0);
    t.ReplaceOneSeamBoundaryEndCtrlPt(Pnt3(7, 7, 0), 1);  // no such spline
    const ExSpline& s = t.GetSeamBoundSpline(0);
    ASSERT_EQ(s.GetCtrlPtCount(), 3);
    EXPECT_PNT_NEAR(s.p(0), Pnt3(-1, 5, 0), 0);
    EXPECT_PNT_NEAR(s.p(1), Pnt3(1, 0, 0), 0);
    // Still (9, 9) and not (7, 7): the call for index 1 changed nothing, and did not fall back to
    // the last spline.
    EXPECT_PNT_NEAR(t.GetSeamBoundaryEndCtrlPt(0), Pnt3(9, 9, 0), 0);
    EXPECT_EQ(s.GetExSpMode(), ExSpline::kMultiMid);
}

// Segments must cross inside both of them; an end that merely touches the other spline is no
// crossing. Off centre, j runs from y = -1 to y = 3 and meets y = 0 after 1 of 4 units, which
// gives (1, 0).
TEST(SeamSplines, CrossingOfTwoSeamSplines) {
    const struct {
        const char* what;
        CSpline i, j;
        bool crosses;
        Pnt3 at;
    } cases[] = {
        {"an X of segments", Seg(0, 0, 2, 2), Seg(0, 2, 2, 0), true, Pnt3(1, 1, 0)},
        // The point is on j: a quarter along it.
        {"an X off centre", Seg(0, 0, 4, 0), Seg(1, -1, 1, 3), true, Pnt3(1, 0, 0)},
        {"touching at the ends", Seg(0, 0, 1, 0), Seg(1, 0, 1, 1), false, Pnt3()},
        {"j starting on i", Seg(0, 0, 2, 0), Seg(1, 0, 1, 1), false, Pnt3()},
        {"parallel", Seg(0, 0, 2, 0), Seg(0, 1, 2, 1), false, Pnt3()},
        {"apart", Seg(0, 0, 1, 0), Seg(3, -1, 3, 1), false, Pnt3()},
        // Curves: the first sample of j within 0.02 of a sample of i.
        {"curves crossing",
         Spline({Pnt3(0, -1, 0), Pnt3(0, 0, 0), Pnt3(0, 1, 0)}),
         Spline({Pnt3(-1, 0, 0), Pnt3(0, 0, 0), Pnt3(1, 0, 0)}), true, Pnt3(0, 0, 0)},
        {"curves 0.05 apart",
         Spline({Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(2, 0, 0)}),
         Spline({Pnt3(0, 0.05, 0), Pnt3(1, 0.05, 0), Pnt3(2, 0.05, 0)}), false, Pnt3()},
        {"j of one point", Spline({Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(2, 0, 0)}), Spline({Pnt3(1, 0, 0)}), false, Pnt3()},
    };
    // Each case gets a fresh mesh, so i is seam spline 0 and j is seam spline 1. The point is
    // compared just for crossings, and it starts at (7, 7, 7), which no case expects, so a result
    // that was not written shows up.
    for (const auto& c : cases) {
        CToyMesh t;
        t.m_SeamBoundSpls.push_back(ExSpline(c.i));
        t.m_SeamBoundSpls.push_back(ExSpline(c.j));
        Pnt3 out(7, 7, 7);
        EXPECT_EQ(t.IsTwoSeamBoundaryIntered(0, 1, out), c.crosses) << c.what;
        if (c.crosses) EXPECT_PNT_NEAR(out, c.at, 1e-12);
        Pnt3 none;
        // Index 2 is one past the two seam splines and must give false whatever the first spline
        // looks like.
        EXPECT_FALSE(t.IsTwoSeamBoundaryIntered(0, 2, none)) << c.what;
    }
}

TEST(SeamSplines, CrossingPointMatchesShapely) {
    // shapely 1.8: LineString([(0.3, -1.2), (2.9, 4.1)]).intersection(LineString([(-0.5, 2.2), (3.7, 0.4)]))
    CToyMesh t;
    // The segments meet about 0.477 along the first and 0.486 along the second, well inside both,
    // so the end-touching rule plays no part here.
    t.m_SeamBoundSpls.push_back(ExSpline(Seg(0.3, -1.2, 2.9, 4.1)));
    t.m_SeamBoundSpls.push_back(ExSpline(Seg(-0.5, 2.2, 3.7, 0.4)));
    Pnt3 out;
    ASSERT_TRUE(t.IsTwoSeamBoundaryIntered(0, 1, out));
    EXPECT_NEAR(out.x, 1.5391982182628063, 1e-12);
    EXPECT_NEAR(out.y, 1.3260579064587976, 1e-12);
}

// The tie cases in numbers: a partner at y = -1 is below the remembered 5 and below its own point
// at 2, so spline 1 wins. A partner at 4 is below 5 but above its own point at 2, so spline 0
// stays. A partner at 2 is below its own point at 9 but above the remembered 1, so spline 0 stays
// again.
TEST(OutlineSearch, StartSplineAndItsTieRules) {
    const struct {
        const char* what;
        std::vector<CSpline> splines;
        std::vector<int> visited;
        int start;
    } cases[] = {
        {"no splines", {}, {}, -1},
        {"the leftmost point wins", {Seg(1, 0, 2, 0), Seg(0.5, 3, 4, 3), Seg(3, 1, 0.7, 1)}, {0, 0, 0}, 1},
        {"visited splines are passed over", {Seg(1, 0, 2, 0), Seg(0.5, 3, 4, 3)}, {0, 1}, 0},
        {"all visited", {Seg(1, 0, 2, 0)}, {2}, -1},
        {"a spline without a flag counts as visited", {Seg(1, 0, 2, 0), Seg(0, 0, 3, 0)}, {0}, 0},
        {"a spline without points is passed over", {Seg(1, 0, 2, 0), CSpline()}, {0, 0}, 0},
        // Equal x: the later spline wins when its partner end is lower than the remembered one and
        // lower than the point itself.
        {"tie, partner lower", {Seg(0, 5, 3, 5), Seg(0, 2, 3, -1)}, {0, 0}, 1},
        {"tie, partner above the point", {Seg(0, 5, 3, 5), Seg(0, 2, 3, 4)}, {0, 0}, 0},
        {"tie, partner above the remembered one", {Seg(0, 5, 3, 1), Seg(0, 9, 3, 2)}, {0, 0}, 0},
        {"tie at an interior point has no partner",
         {Seg(0, 5, 3, 5), Spline({Pnt3(3, 0, 0), Pnt3(0, 1, 0), Pnt3(3, -4, 0)})}, {0, 0}, 0},
        {"three points: the partner of the first is the last",
         {Seg(0, 5, 3, 5), Spline({Pnt3(0, 2, 0), Pnt3(3, 9, 0), Pnt3(3, -4, 0)})}, {0, 0}, 1},
    };
    for (const auto& c : cases) {
        CToyMesh t;
        for (const CSpline& s : c.splines) t.m_SplineVarray.push_back(s);
        // The flags are copied as listed, even where there are fewer flags than splines. The
        // spline left without a flag reaches x = 0 and would otherwise win, so the case proves
        // that it is skipped.
        cvector<int> visited;
        for (int v : c.visited) visited.push_back(v);
        EXPECT_EQ(t.GetStartSearchSplineIdx(visited), c.start) << c.what;
    }
}

// The last two members of a chain decide where the search goes on: the last spline's free end is
// the one that does not touch the member before it. For chain 0, 1 the shared point is (1, 0), so
// the search starts from (2, 0), where splines 2 and 3 both begin and the lower index wins. A
// result of -1 means that no spline was found.
TEST(OutlineSearch, NextSplineOfAChain) {
    // 0: (0,0)-(1,0); 1: (2,0)-(1,0) runs back to 0's end; 2 and 3 both start at (2,0); 4 at the
    // origin; 5 ends at (1,0) too.
    CToyMesh t = WithSplines({Seg(0, 0, 1, 0), Seg(2, 0, 1, 0), Seg(2, 0, 3, 0), Seg(2, 0, 2, 1), Seg(0, 0, -1, -1),
                              Seg(1, 1, 1, 0)});
    const struct {
        const char* what;
        cvector<int> chain;
        cvector<int> visited;
        int next;
    } cases[] = {
        {"one spline: from its last point", Ints({0}), Ints({0, 0, 0, 0, 0, 0}), 1},
        {"the chain's own last spline is skipped", Ints({1}), Ints({0, 0, 0, 0, 0, 0}), 0},
        {"reversed member: from its first point, lowest index first", Ints({0, 1}), Ints({1, 0, 0, 0, 0, 0}), 2},
        {"visited flags 1 and up are passed over", Ints({0, 1}), Ints({1, 0, 1, 0, 0, 0}), 3},
        {"negative flags count as unvisited", Ints({0, 1}), Ints({1, 0, -1, 0, 0, 0}), 2},
        {"a chain that does not join searches at the origin", Ints({2, 5}), Ints({0, 0, 0, 0, 0, 0}), 0},
        {"nothing left", Ints({0, 1}), Ints({1, 0, 1, 1, 0, 0}), -1},
        {"empty chain", Ints({}), Ints({0, 0, 0, 0, 0, 0}), -1},
        {"chain index out of range", Ints({0, 9}), Ints({0, 0, 0, 0, 0, 0}), -1},
        {"only the last two members are read", Ints({77, 0, 1}), Ints({1, 0, 0, 0, 0, 0}), 2},
        {"no flags: every spline counts as visited", Ints({0}), Ints({}), -1},
    };
    for (const auto& c : cases) EXPECT_EQ(t.SearchBoundSplIdx(c.chain, c.visited), c.next) << c.what;
}

// The search with the end index against the plain scan in index order, on random outlines with
// many shared and nearly shared ends.
TEST(OutlineSearch, EndIndexGivesTheScansFirstMatch) {
    // The seed is fixed, yet the order in which a call's arguments draw from the generator is up
    // to the compiler. This does no harm, as the expected answer is worked out from the same mesh.
    std::mt19937 rng(27);
    std::uniform_int_distribution<int> cell(0, 5), pick(0, 3);
    // Ends on the same grid cell end up at distances around 1e-4. The second offset, applied on
    // both axes, lies 0.9e-4 from the bare cell point, while 1.1e-4 on a single axis already lies
    // farther away. An index that sorts ends into buckets has to get such close calls right.
    const double jitter[] = {0, 0.9e-4 / std::sqrt(2.0), 1.1e-4, -0.7e-4};
    for (int round = 0; round < 40; ++round) {
        CToyMesh t;
        const int n = 30;
        for (int i = 0; i < n; ++i) {
            auto point = [&] {
                return Pnt3(cell(rng) + jitter[pick(rng)], cell(rng) + jitter[pick(rng)], 0);
            };
            // Splines 3, 10, 17 and 24 have no points. They keep their place in the list, so the
            // end index must return spline numbers and not a count of the splines that have ends.
            t.m_SplineVarray.push_back(i % 7 == 3 ? CSpline() : Spline({point(), point()}));
        }
        cvector<int> visited;
        for (int i = 0; i < n; ++i) visited.push_back(pick(rng) == 0 ? 1 : 0);
        // Built once all splines are in place and then shared by every chain of the round. It
        // knows nothing of the visited flags, which go to each search separately.
        const SplineEndIndex ends = t.MakeSplineEndIndex();
        for (int a = 0; a < n; ++a)
            for (int b : {-1, (a + 5) % n}) {
                // With b = -1 the chain is the single spline a; otherwise b comes before a. The
                // two are picked by number and often do not touch, which exercises the fallback to
                // the origin.
                cvector<int> chain;
                if (b >= 0) chain.push_back(b);
                chain.push_back(a);
                // The scan below reads the first and last points of both splines, so chains with
                // an empty member are left out.
                if (t.GetSpline(a).GetCtrlPtCount() == 0 || (b >= 0 && t.GetSpline(b).GetCtrlPtCount() == 0)) continue;
                // The scan as the outline search describes it.
                const CSpline& s = t.GetSpline(a);
                Pnt3 at = s.pBack();
                if (b >= 0) {
                    const CSpline& p = t.GetSpline(b);
                    // If the start of s touches the member before it, the free end is its last
                    // point. This is asked first, so when both ends touch, the search goes on from
                    // the last point.
                    if (Is2PtsVeryNear(s.p(0), p.p(0)) || Is2PtsVeryNear(s.p(0), p.pBack()))
                        at = s.pBack();
                    else if (Is2PtsVeryNear(s.pBack(), p.p(0)) || Is2PtsVeryNear(s.pBack(), p.pBack()))
                        at = s.p(0);
                    else
                        at = Pnt3(0, 0, 0);
                }
                // The loop stops as soon as want is set, which makes the expected answer the
                // lowest matching index.
                int want = -1;
                for (int i = 0; i < n && want < 0; ++i) {
                    const CSpline& c = t.GetSpline(i);
                    // Just the chain's last member a is excluded by number. The member before it
                    // can be found again unless its visited flag is set, so a caller has to flag
                    // the splines it has used.
                    if (visited[i] < 1 && i != a && c.GetCtrlPtCount() > 0 &&
                        (Is2PtsVeryNear(c.p(0), at) || Is2PtsVeryNear(c.pBack(), at)))
                        want = i;
                }
                ASSERT_EQ(t.SearchBoundSplIdx(chain, visited, ends), want) << round << " " << a << " " << b;
                ASSERT_EQ(t.SearchBoundSplIdx(chain, visited), want);
            }
    }
}

// The flag is 0 when the spline's first point touches either end of the other one, as (1, 0) does
// for row 1. It is 1 when the last point touches, and also when nothing touches or an index is out
// of range, so 1 alone does not prove a link.
TEST(OutlineSearch, DirectionOfALinkedSpline) {
    CToyMesh t = WithSplines({Seg(0, 0, 1, 0), Seg(1, 0, 2, 0), Seg(0, 0, 0, 1), Seg(2, 2, 1, 0), Seg(5, 5, 6, 6)});
    const struct {
        int row, other, flag;
    } cases[] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 1}, {4, 0, 1}, {0, 4, 1}, {9, 0, 1}, {0, -1, 1}};
    for (const auto& c : cases) EXPECT_EQ(t.GetSplineLinkedAnotherDirFlag(c.row, c.other), c.flag) << c.row << " " << c.other;
    EXPECT_EQ(t.GetStartSearchSplineDirFlag(0), 0);
    EXPECT_EQ(t.GetStartSearchSplineDirFlag(3), 1);
}

// The order of the selection matters from three splines on. For 0, 2, 1 the walk leaves A at its
// start (0, 0), follows C to (0, 1) and B to (1, 0), which is A's end, so it closes. For 0, 1, 2
// the second spline does not touch A's start, and the answer is false although the same three
// splines form a triangle.
TEST(Selections, ClosedChains) {
    // Triangle A (0,0)-(1,0), B (1,0)-(0,1), C (0,1)-(0,0); D a lens partner of A; E reversed B; F
    // an open end.
    CToyMesh t = WithSplines({Seg(0, 0, 1, 0), Seg(1, 0, 0, 1), Seg(0, 1, 0, 0),
                              Spline({Pnt3(0, 0, 0), Pnt3(0.5, -1, 0), Pnt3(1, 0, 0)}), Seg(0, 1, 1, 0),
                              Seg(0, 1, 3, 3), Seg(1, 0, 0, 0)});
    const struct {
        const char* what;
        cvector<int> sel;
        bool closed;
    } cases[] = {
        {"one spline", Ints({2}), true},
        {"a lens: start to start, end to end", Ints({0, 3}), true},
        {"two splines end to start both ways", Ints({0, 6}), true},
        {"two splines meeting at one end", Ints({0, 1}), false},
        // The first spline's direction (its second point not lower: run from its start) sets the way.
        {"triangle in the first spline's direction", Ints({0, 2, 1}), true},
        {"triangle against it", Ints({0, 1, 2}), false},
        {"triangle with a reversed member", Ints({0, 2, 4}), true},
        {"an open chain", Ints({0, 2, 5}), false},
        {"an index without a spline", Ints({0, 2, 11}), false},
        {"nothing selected", Ints({}), false},
    };
    for (const auto& c : cases) EXPECT_EQ(t.IsSeledSplsLinked(c.sel), c.closed) << c.what;
}

// True means that the selection cannot be used as a simple chain, so it is also the answer for an
// empty selection and for an index without a spline. Sharing both ends is accepted for a lens
// selected on its own; a third spline turns the same pair into a crossing.
TEST(Selections, OverlapsAndCrossings) {
    CToyMesh t = WithSplines({
        Spline({Pnt3(0, 0, 0), Pnt3(1, 1, 0), Pnt3(2, 0, 0)}),   // 0: arc over
        Spline({Pnt3(0, 0, 0), Pnt3(1, -1, 0), Pnt3(2, 0, 0)}),  // 1: arc under, a lens with 0
        Spline({Pnt3(2, 0, 0), Pnt3(3, 1, 0), Pnt3(4, 0, 0)}),   // 2: goes on from 0's end
        Spline({Pnt3(-2, 0, 0), Pnt3(-1, 1, 0), Pnt3(0, 0, 0)}), // 3: ends at 0's start
        Spline({Pnt3(1, 2, 0), Pnt3(1.1, 0, 0), Pnt3(1, -2, 0)}),  // 4: crosses 0 and 1 in their middles
        Spline({Pnt3(1, 0.7, 0), Pnt3(1.2, 3, 0), Pnt3(1.5, 4, 0)}),  // 5: starts on 0's middle
        Spline({Pnt3(2, 0, 0), Pnt3(3, 1, 0), Pnt3(3, -1, 0), Pnt3(2, 0, 0)}),  // 6: a loop at 0's end
    });
    const struct {
        const char* what;
        cvector<int> sel;
        bool crossed;
    } cases[] = {
        {"nothing selected", Ints({}), true},
        {"one spline", Ints({0}), false},
        {"a lens of two", Ints({0, 1}), false},
        {"a lens within more splines", Ints({0, 1, 2}), true},
        {"a chain end to start", Ints({0, 2}), false},
        {"a chain start to end", Ints({0, 3}), false},
        {"a chain of three", Ints({3, 0, 2}), false},
        {"a crossing in the middle", Ints({0, 4}), true},
        {"an end on the middle of another", Ints({0, 5}), true},
        {"an end on both ends of a loop", Ints({0, 6}), true},
        {"an index without a spline", Ints({0, 12}), true},
    };
    for (const auto& c : cases) EXPECT_EQ(t.IsSeledSplinesIntered(c.sel), c.crossed) << c.what;
}

TEST(OpenEnds, UnlinkedEndsAndSplinesShrunkToAPoint) {
    CToyMesh t = WithSplines({
        Seg(0, 0, 1, 0),                                              // 0: start open
        Seg(1, 0, 2, 0),                                              // 1: end open
        Spline({Pnt3(1, 0, 0), Pnt3(1, 0.00005, 0), Pnt3(1, 0, 0)}),  // 2: a point on the joint
        Spline({Pnt3(5, 5, 0), Pnt3(6, 5, 0), Pnt3(6, 6, 0)}, 4),     // 3: closed, never reported
        Seg(3, 0, 4, 0),                                              // 4: end linked 0.00009 away
        Seg(4.00009, 0, 3.0, 0.00011),                                // 5: end 0.00011 from 4's start
        CSpline(),                                                    // 6: no points
    });
    // True means that at least one open end was listed. Splines 4 and 5 bracket the joining
    // distance: a gap of 0.00009 counts as linked and one of 0.00011 as open, so each of the two
    // has one open end.
    ASSERT_TRUE(t.GetInfoUnlinkedBoundSplines());
    const struct {
        int spline;
        bool start, end;
    } want[] = {{0, true, false}, {1, false, true}, {2, false, false}, {4, true, false}, {5, false, true}};
    // The sizes must agree before the loop reads by position. The entries come in spline order,
    // and splines with both ends linked have none.
    ASSERT_EQ(t.m_UnlinkedSplEnds.size(), std::size(want));
    for (unsigned k = 0; k < std::size(want); ++k) {
        EXPECT_EQ(t.m_UnlinkedSplEnds[int(k)].spline, want[k].spline) << k;
        EXPECT_EQ(t.m_UnlinkedSplEnds[int(k)].startUnlinked, want[k].start) << k;
        EXPECT_EQ(t.m_UnlinkedSplEnds[int(k)].endUnlinked, want[k].end) << k;
    }

    // A closed loop of three has nothing to report; a piece without faces reports nothing either,
    // and either way the old list goes.
    CToyMesh loop = WithSplines({Seg(0, 0, 1, 0), Seg(1, 0, 0, 1), Seg(0, 1, 0, 0)});
    // The made-up entry for spline 7 stands for an earlier result. It must be gone afterwards even
    // though the call returns false.
    loop.m_UnlinkedSplEnds.push_back(_UnlinkedSplEnd{7, true, true});
    EXPECT_FALSE(loop.GetInfoUnlinkedBoundSplines());
    EXPECT_EQ(loop.m_UnlinkedSplEnds.size(), 0u);
    // These are the splines that gave five entries above, so the empty report comes from the mesh
    // and not from the outline.
    CToyMesh bare;
    bare.m_SplineVarray = t.m_SplineVarray;
    bare.m_UnlinkedSplEnds.push_back(_UnlinkedSplEnd{7, true, true});
    EXPECT_FALSE(bare.GetInfoUnlinkedBoundSplines());
    EXPECT_EQ(bare.m_UnlinkedSplEnds.size(), 0u);
}

TEST(AutoBreak, SharpCornersOfAVertexChain) {
    // Vertices on a circle around vertex 0, at the listed degrees: the angle at 0 between a and b
    // is their difference.
    CToyMesh t;
    // The position in this list becomes the vertex id, so the chains below name vertices and not
    // angles: id 5 sits at 90 degrees and id 4 at 180.
    const double degrees[] = {0, 0, 159, 161, 180, 90, 160};
    for (double d : degrees) {
        ZVert v;
        const double a = d * M_PI / 180;
        v.Co2d() = Pnt3(std::cos(a), std::sin(a), 0);
        t.SetV(v);
    }
    // The loop put vertex 0 on the circle like the others. Moving it to the centre is what makes
    // the angle at 0 equal to the difference of the listed degrees.
    t.GetV(0).Co2d() = Pnt3(0, 0, 0);
    const struct {
        const char* what;
        cvector<int> chain;
        int count;
        std::vector<bool> marked;
    } cases[] = {
        {"straight", Ints({1, 0, 4}), 0, {false, false, false}},
        {"right angle", Ints({1, 0, 5}), 1, {false, true, false}},
        {"159 degrees", Ints({1, 0, 2}), 1, {false, true, false}},
        {"161 degrees", Ints({1, 0, 3}), 0, {false, false, false}},
        // At 1 the chain turns straight back: angle 0.
        {"two corners", Ints({5, 0, 1, 0, 4}), 2, {false, true, true, false, false}},
        {"two entries", Ints({1, 0}), 0, {false, false}},
        {"a vertex id out of range", Ints({1, 0, 99, 0, 5}), 0, {false, false, false, false, false}},
    };
    // A corner counts as sharp at 159 degrees and not at 161. The first and last entries have one
    // neighbour and are not marked, so a chain of two gives 0. In the chain with id 99, each inner
    // entry is 99 or stands next to it, so none of them can be judged.
    for (const auto& c : cases) {
        cvector<bool> out;
        EXPECT_EQ(t.SetAutoBreakSplineFlag(c.chain, out), c.count) << c.what;
        // The result may come back shorter than the chain; the entries added here are false, so a
        // missing mark reads as not sharp.
        out.resize(unsigned(c.marked.size()), false);
        for (unsigned k = 0; k < c.marked.size(); ++k) EXPECT_EQ(bool(out[int(k)]), c.marked[k]) << c.what << " " << k;
    }
    // Entries that are not sharp keep what they held.
    cvector<bool> preset(3, true);
    // A return of 0 does not mean that the list holds no marks: a caller that reuses one has to
    // clear it first.
    EXPECT_EQ(t.SetAutoBreakSplineFlag(Ints({1, 0, 4}), preset), 0);
    EXPECT_TRUE(preset[0] && preset[1] && preset[2]);
}

// The leftmost point is an outer corner of a simple loop, so the turn there tells which way the
// whole loop runs. Counter-clockwise, the path goes from N through W to S. The steps (-1, -1) and
// (1, -1) have the cross product 1 + 1 = 2, a positive left turn, and side true is the answer.
TEST(OffsetLoop, TurnAtTheLeftmostPoint) {
    using Loops = cvector<cvector<Pnt3>>;
    // Each inner list is one stretch of the loop, and neighbouring stretches repeat the point they
    // share. When the leftmost point is such a joint, its two neighbours come from different
    // lists; in a single closed list that begins with it, the one before it is the second to last
    // entry.
    auto loops = [](std::initializer_list<cvector<Pnt3>> lists) {
        Loops l;
        for (const auto& p : lists) l.push_back(p);
        return l;
    };
    const Pnt3 S(0, -1, 0), E(1, 0, 0), N(0, 1, 0), W(-1, 0, 0);
    // A counter-clockwise loop turns outward to side true; a clockwise one to side false.
    const struct {
        const char* what;
        Loops l;
        bool sideTrue;
    } cases[] = {
        {"one list, counter-clockwise", loops({Pts({S, E, N, W, S})}), true},
        {"one list, clockwise", loops({Pts({S, W, N, E, S})}), false},
        {"one list, leftmost point first", loops({Pts({W, S, E, N, W})}), true},
        {"square: the first of two equal x wins", loops({Pts({Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(1, 1, 0), Pnt3(0, 1, 0), Pnt3(0, 0, 0)})}), true},
        {"two lists, leftmost at the end of one", loops({Pts({S, E, N, W}), Pts({W, S})}), true},
        {"two lists, leftmost at the start of one", loops({Pts({W, S, E}), Pts({E, N, W})}), true},
        {"two lists clockwise", loops({Pts({W, N, E}), Pts({E, S, W})}), false},
        {"three lists, leftmost inside one", loops({Pts({S, E}), Pts({E, N}), Pts({N, W, S})}), true},
        // A spike (both neighbours the same way): the sign of the turn alone decides.
        {"spike", loops({Pts({Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(2, 0, 0), Pnt3(0, 0, 0)})}), false},
        {"spike upward", loops({Pts({Pnt3(0, 0, 0), Pnt3(0, 1, 0), Pnt3(0, 2, 0), Pnt3(0, 0, 0)})}), true},
    };
    CToyMesh t;
    for (const auto& c : cases) {
        EXPECT_EQ(t.CheckSeamBoundaryValid(c.l, true), c.sideTrue) << c.what;
        // For a loop that can be judged, the two sides give opposite answers.
        EXPECT_EQ(t.CheckSeamBoundaryValid(c.l, false), !c.sideTrue) << c.what;
    }
    // Too little to judge: false to either side.
    const Loops none[] = {loops({}), loops({Pts({S})}), loops({Pts({S, E}), Pts({E, S})}), loops({Pts({S, E, N}), Pts({})})};
    // Here both sides give false, so a caller may not take false for one side as proof that the
    // other side is right. The cases are no list, a single point, two lists running there and
    // back, and an empty second list.
    for (const Loops& l : none) {
        EXPECT_FALSE(t.CheckSeamBoundaryValid(l, true));
        EXPECT_FALSE(t.CheckSeamBoundaryValid(l, false));
    }
}
