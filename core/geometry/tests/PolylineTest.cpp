/*
 * Checks the free functions on polylines and outlines with small inputs whose results can be
 * worked out by hand: thinning, division, trimming, crossings, point-in-outline tests and point
 * helpers. Many results come back through an output argument, and the tests reuse one such
 * variable from call to call, so whether a function clears it, appends to it or leaves it alone
 * matters to the next expectation. Where an axis is passed, 0 is x and 1 is y.
 */
#include "core/geometry/Polyline.h"

#include <gtest/gtest.h>

#include "core/geometry/tests/GeomTestUtil.h"

#include <cmath>

using qorb::cvector;
using qorb::Pnt2;
using qorb::Pnt3;
using geomtest::List;
using geomtest::ExpectNear;

namespace {
// The count is checked first because the loop indexes got by the length of want. On failure
// ASSERT_EQ leaves only this helper; the calling test goes on.
void ExpectPoints(const cvector<Pnt3>& got, std::initializer_list<Pnt3> want, double tol = 1e-9) {
    ASSERT_EQ(got.size(), want.size());
    unsigned i = 0;
    for (const Pnt3& w : want) ExpectNear(got[i++], w, tol);
}
}  // namespace

TEST(Polyline, ThinningBySpacingAndDouglasPeucker) {
    // Starts with one point so that the refused call can be seen to leave out as it was.
    cvector<Pnt3> out = List<Pnt3>({{9, 9, 9}});
    EXPECT_FALSE(SimplifyLines(List<Pnt3>({{0, 0, 0}, {1e-7, 0, 0}}), out, 0, 0.1));
    EXPECT_EQ(out.size(), 1u);
    SimplifyPolyLine(List<Pnt3>({{0, 0, 0}, {1e-7, 0, 0}}), out, 0.1);
    EXPECT_EQ(out.size(), 3u);  // appended, not cleared
    cvector<Pnt3> line;
    for (int i = 0; i < 100; ++i) line.push_back(Pnt3(i, 0, 0));
    out.clear();
    EXPECT_TRUE(SimplifyLines(line, out, 0, 0.5));
    ExpectPoints(out, {{0, 0, 0}, {99, 0, 0}});
    // The interior point within tol of the end is dropped before the end point goes in.
    out.clear();
    SimplifyPolyLine(List<Pnt3>({{0, 0, 0}, {5, 5, 0}, {10, 0, 0}, {10.2, 0.5, 0}}), out, 1);
    ExpectPoints(out, {{0, 0, 0}, {5, 5, 0}, {10.2, 0.5, 0}});
    out.clear();
    EXPECT_TRUE(SimplifyLines(List<Pnt3>({{1, 2, 3}}), out, 0, 1));
    ExpectPoints(out, {{1, 2, 3}, {1, 2, 3}});
}

TEST(Polyline, CornerPreservingThinning) {
    const double angle = 3.106686068549907;
    cvector<Pnt3> out;
    cvector<bool> flags(2, true);
    SimplifyALine(flags, List<Pnt3>({{0, 0, 0}, {1, 0, 0}}), out, angle, 2, 2);
    EXPECT_EQ(out.size(), 2u);
    // A straight run spaced 1 apart with D = 2 keeps a point only past 5·D or half the length.
    cvector<Pnt3> run;
    for (int i = 0; i <= 30; ++i) run.push_back(Pnt3(i, 0, 0));
    cvector<bool> free(run.size(), true);
    // out still holds two points from the call above, so this also shows that SimplifyALine
    // replaces its output. With 5·D = 10 and half the length 15, the first point more than 10 away
    // from 0 is 11, then 22; 30 stays as the end.
    SimplifyALine(free, run, out, angle, 2, 2);
    ExpectPoints(out, {{0, 0, 0}, {11, 0, 0}, {22, 0, 0}, {30, 0, 0}});
    // A sharp corner stays, as does a pinned point.
    cvector<Pnt3> corner = List<Pnt3>({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 5, 0}, {10, 10, 0}});
    cvector<bool> pins(5, true);
    // A false flag pins (5,0,0), which lies on a straight leg. The free (10,5,0), just as far
    // along the other leg, is dropped.
    pins[1] = false;
    SimplifyALine(pins, corner, out, angle, 2, 2);
    ExpectPoints(out, {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}});
}

TEST(Polyline, JointRepair) {
    cvector<Pnt3> src = List<Pnt3>({{0, 0, 0}, {5, 0.5, 0}, {10, 0, 0}, {11, 0, 0}, {12, 0, 0}});
    cvector<Pnt3> line = List<Pnt3>({{0, 0, 0}, {10, 0, 0}, {11, 0, 0}, {12, 0, 0}});
    RemoveSplineRuffle(src, line, 3.0);  // a long segment into a short one on a straight joint
    ExpectNear(line[1], Pnt3(5, 0.5, 0));
    cvector<Pnt3> elsewhere = List<Pnt3>({{0, 0, 1}, {10, 0, 1}, {11, 0, 1}, {12, 0, 1}});
    cvector<Pnt3> before = elsewhere;
    // Lifted by 1 in z, this line shares no point with src and must come back unchanged, with
    // tolerance 0.
    RemoveSplineRuffle(src, elsewhere, 3.0);
    for (unsigned i = 0; i < before.size(); ++i) ExpectNear(elsewhere[i], before[i], 0);
}

TEST(Polyline, EqualPieces) {
    cvector<Pnt3> out;
    MakePolyline(List<Pnt3>({{0, 0, 0}, {10, 0, 0}}), out, 4);
    ExpectPoints(out, {{0, 0, 0}, {2.5, 0, 0}, {5, 0, 0}, {7.5, 0, 0}, {10, 0, 0}});
    MakePolyline(List<Pnt3>({{0, 0, 0}, {10, 0, 0}}), out, 0);
    ExpectPoints(out, {{10, 0, 0}});
    // The repeated start adds no length: the total is 4, so the two pieces are 2 long each.
    MakePolyline(List<Pnt3>({{0, 0, 0}, {0, 0, 0}, {4, 0, 0}}), out, 2);
    ExpectPoints(out, {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}});
    // No length to share out: every point is a point of the line, none falls back to the origin.
    MakePolyline(List<Pnt3>({{5, 5, 5}, {5, 5, 5}}), out, 3);
    ExpectPoints(out, {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}, {5, 5, 5}});
    cvector<Pnt3> keep = out;
    MakePolyline(cvector<Pnt3>(), out, 3);
    EXPECT_EQ(out.size(), keep.size());
    // Only the first two points count. With (4,9,0) the length would be 13 and the middle point
    // 6.5 along.
    CreateEqualSegments(List<Pnt3>({{0, 0, 0}, {4, 0, 0}, {4, 9, 0}}), 2, out, 2);
    ExpectPoints(out, {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}}, 1e-6);
    MakePolylineByOneDirection(List<Pnt3>({{0, 0, 0}, {1, 4, 0}}), out, 4, 1);
    ExpectPoints(out, {{0, 0, 0}, {0.25, 1, 0}, {0.5, 2, 0}, {0.75, 3, 0}, {1, 4, 0}});
    // 5 names no axis; out still gets 6 + 1 points, the last equal to a default Pnt3.
    MakePolylineByOneDirection(List<Pnt3>({{0, 0, 0}, {1, 4, 0}}), out, 6, 5);
    EXPECT_EQ(out.size(), 7u);
    ExpectNear(out[6], Pnt3());
}

TEST(Polyline, InterpolationAndTrimming) {
    cvector<Pnt3> A = List<Pnt3>({{0, 0, 0}, {2, 2, 2}}), B = List<Pnt3>({{4, 4, 4}, {6, 6, 6}}), out;
    EXPECT_TRUE(InterpolateANewLoop(A, B, 0, out));
    ExpectNear(out[1], A[1]);
    EXPECT_TRUE(InterpolateANewLoop(A, B, 1, out));
    ExpectNear(out[0], B[0]);
    EXPECT_FALSE(InterpolateANewLoop(A, List<Pnt3>({{1, 1, 1}}), 0.5, out));

    // Crosses y = 5 three times; the crossing nearest to Q in x wins.
    cvector<Pnt3> zig = List<Pnt3>({{0, 0, 0}, {1, 10, 0}, {2, 0, 0}, {3, 10, 0}, {4, 0, 0}});
    bool found = false;
    // At x = 2.4 the crossing at 2.5 is 0.1 away and the one at 1.5 is 0.9 away.
    ExpectNear(GetInterpolatingPt(zig, Pnt3(2.4, 5, 0), 1, 0, found), Pnt3(2.5, 5, 0));
    EXPECT_TRUE(found);

    Pnt3 X(7, 7, 7);
    cvector<Pnt3> low = List<Pnt3>({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}});
    // A false result can still write X, so the return value, not a changed X, tells whether the
    // height was reached.
    EXPECT_FALSE(GetInterpolatingPt(Pnt3(0, 5, 0), low, Pnt3(0, 1, 0), 1, X));
    ExpectNear(X, Pnt3(0, 2, 0));  // above both ends: the higher one
    EXPECT_TRUE(GetInterpolatingPt(Pnt3(0, 1.5, 0), low, Pnt3(0, 1, 0), 1, X));
    ExpectNear(X, Pnt3(0, 1.5, 0));
    EXPECT_TRUE(GetInterpolatingPt(Pnt3(0, 1, 0), low, Pnt3(0, 1, 0), 1, X));
    EXPECT_NE(X.y, 1);  // never exactly at a vertex

    cvector<Pnt3> rise = List<Pnt3>({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}});
    TrimVtList(0.5, 2.5, 1, rise, out);
    ExpectPoints(out, {{0, 0.5, 0}, {0, 1, 0}, {0, 2, 0}, {0, 2.5, 0}});
    // Every x is 0, outside 0.5 to 2.5, and the earlier content of out is removed as well.
    TrimVtList(0.5, 2.5, 0, rise, out);
    EXPECT_TRUE(out.empty());
    TrimVtList(-1, 2.5, 1, rise, out);
    ExpectPoints(out, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 2.5, 0}});

    cvector<Pnt3> left, right, xs = List<Pnt3>({{0, 0, 0}, {2, 0, 1}, {4, 0, 0}});
    // x = 1 is halfway along the first segment, so z is 0.5. The cut point ends left and begins
    // right.
    EXPECT_TRUE(DivideOneSegment2TwoByXMid(xs, left, right, 1.0));
    ExpectPoints(left, {{0, 0, 0}, {1, 0, 0.5}});
    ExpectPoints(right, {{1, 0, 0.5}, {2, 0, 1}, {4, 0, 0}});
    EXPECT_FALSE(DivideOneSegment2TwoByXMid(xs, left, right, 4.0));  // a segment's end is excluded
    cvector<Pnt3> u = List<Pnt3>({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}, {0, 0, 5}, {4, 0, 5}});
    // x = 2 is crossed at z = 0, 4 and 5; the reference z of 3.8 picks 4.
    EXPECT_TRUE(DivideOneSegment2TwoByXMid(u, left, right, Pnt3(2, 0, 3.8)));
    ExpectNear(left.back(), Pnt3(2, 0, 4));
}

TEST(Polyline, CrossingsOfTwoPolylines) {
    cvector<Pnt3> A = List<Pnt3>({{0, 0, 5}, {10, 10, 5}}), B = List<Pnt3>({{0, 10, 0}, {10, 0, 0}});
    Pnt3 out;
    // Two single segments that cross are reported as crossing.
    EXPECT_TRUE(GetTwoPolyLineInterPtIn2D(0, A, B, out));
    // The crossing is found in (x, y); z is taken from the first polyline, 5, and not from B, 0.
    ExpectNear(out, Pnt3(5, 5, 5));
    cvector<Pnt3> A3 = List<Pnt3>({{0, 0, 5}, {10, 10, 5}, {20, 20, 5}});
    EXPECT_TRUE(GetTwoPolyLineInterPtIn2D(0, A3, B, out));
    ExpectNear(out, Pnt3(5, 5, 5));
    // Polylines that meet only at their common last point do not cross.
    cvector<Pnt3> P = List<Pnt3>({{0, 0, 0}, {5, 5, 0}}), Q = List<Pnt3>({{10, 0, 0}, {5, 5, 0}});
    EXPECT_FALSE(GetTwoPolyLineInterPtIn2D(0, P, Q, out));
    EXPECT_FALSE(Is2CurvesIntersect(P, Q, 0));
    EXPECT_TRUE(Is2CurvesIntersect(P, Q, 3));
    EXPECT_TRUE(Is2CurvesIntersect(A, B, 0));
    EXPECT_FALSE(GetTwoPolyLineInterPtIn2D(0, List<Pnt3>({{0, 0, 0}}), B, out));
    // The other views: (x, z) and (z, y).
    cvector<Pnt3> Axz = List<Pnt3>({{0, 7, 0}, {10, 7, 10}, {20, 7, 20}}), Bxz = List<Pnt3>({{0, 0, 10}, {10, 0, 0}});
    // The coordinate outside the view again comes from the first polyline, here y = 7. The number
    // 1 means (x, z) here, but (z, y) in GetIntersectingPtOfLineAndPolygon below.
    EXPECT_TRUE(GetTwoPolyLineInterPtIn2D(1, Axz, Bxz, out));
    ExpectNear(out, Pnt3(5, 7, 5));
    cvector<Pnt3> Azy = List<Pnt3>({{3, 0, 0}, {3, 10, 10}, {3, 20, 20}}), Bzy = List<Pnt3>({{0, 10, 0}, {0, 0, 10}});
    EXPECT_TRUE(GetTwoPolyLineInterPtIn2D(2, Azy, Bzy, out));
    ExpectNear(out, Pnt3(3, 5, 5));
}

TEST(Polyline, PointInOutlineAndProjection) {
    cvector<Pnt2> sq = List<Pnt2>({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_TRUE(IsPtInConvexPolygon(Pnt2(5, 3), sq));
    EXPECT_FALSE(IsPtInConvexPolygon(Pnt2(0, 5), sq));  // on the box edge
    EXPECT_FALSE(IsPtInConvexPolygon(Pnt2(11, 5), sq));
    // A concave outline with vertices at the ray's height.
    cvector<Pnt2> u = List<Pnt2>({{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 5}, {4, 5}, {4, 10}, {0, 10}});
    EXPECT_TRUE(IsPtInConvexPolygon(Pnt2(2, 5), u));
    EXPECT_TRUE(IsPtInConvexPolygon(Pnt2(8, 5), u));
    EXPECT_FALSE(IsPtInConvexPolygon(Pnt2(5, 7), u));
    EXPECT_TRUE(IsPtInConvexPolygon(Pnt2(5, 3), u));
    cvector<Pnt2> diamond = List<Pnt2>({{0, 5}, {5, 0}, {10, 5}, {5, 10}});
    EXPECT_TRUE(IsPtInConvexPolygon(Pnt2(2, 5), diamond));  // the ray runs through a vertex
    // A very large outline in millimetres: the ray still reaches it.
    cvector<Pnt2> big = List<Pnt2>({{0, 0}, {1e8, 0}, {1e8, 1e8}, {0, 1e8}});
    EXPECT_TRUE(IsPtInConvexPolygon(Pnt2(9e7, 5e7), big));

    cvector<Pnt2> closed = List<Pnt2>({{-2, -2}, {2, -2}, {2, 2}, {-2, 2}, {-2, -2}});
    Pnt3 P(1, 0, 7);
    EXPECT_TRUE(GetIntersectingPtOfLineAndPolygon(closed, P, 0, Pnt3(0, 0, 0)));
    ExpectNear(P, Pnt3(2, 0, 7));
    P = Pnt3(1, 0, 7);
    EXPECT_TRUE(GetIntersectingPtOfLineAndPolygon(closed, P, 1.0, 0, Pnt3(0, 0, 0)));
    // The offset of 1 moves the hit by 1/√2, about 0.707: that is how far a side of this square
    // shifts when its corners move out by 1 along the diagonals.
    EXPECT_NEAR(P.x, 2 + 1 / std::sqrt(2.0), 1e-9);
    P = Pnt3(1, 0, 7);
    // The expected y fits a centre at the mean of the five listed points, which counts the closing
    // corner twice: -2 / 5 = -0.4 in x and in y. From (-0.4,-0.4) through (1,0) the slope is 0.4 /
    // 1.4, and x = 2 is 2.4 away, so y is about 0.286.
    EXPECT_TRUE(GetIntersectingPtOfLineAndPolygon(closed, P, 0, Pnt3(-1e7, -1e7, -1e7)));
    EXPECT_NEAR(P.x, 2, 1e-9);
    EXPECT_NEAR(P.y, 0.4 * 2.4 / 1.4 - 0.4, 1e-9);
    P = Pnt3(0, 1, 7);  // type 1 uses (z, y): (7, 1) lies outside
    EXPECT_FALSE(GetIntersectingPtOfLineAndPolygon(closed, P, 1, Pnt3(0, 0, 0)));
    EXPECT_EQ(P.z, 7);
    P = Pnt3(99, 1, 1);
    EXPECT_TRUE(GetIntersectingPtOfLineAndPolygon(closed, P, 1, Pnt3(0, 0, 0)));
    ExpectNear(P, Pnt3(99, 2, 2));
    cvector<Pnt2> huge = List<Pnt2>({{-5000, -5000}, {5000, -5000}, {5000, 5000}, {-5000, 5000}, {-5000, -5000}});
    P = Pnt3(1, 0, 0);
    EXPECT_TRUE(GetIntersectingPtOfLineAndPolygon(huge, P, 0, Pnt3(0, 0, 0)));
    EXPECT_NEAR(P.x, 5000, 1e-6);
}

TEST(Polyline, PointHelpers) {
    Pnt3 out(9, 9, 9);
    // The foot of the point is at x = 5, beyond the segment's end at 2. The bool form refuses and
    // leaves out alone; the returning form below clamps to the nearer end.
    EXPECT_FALSE(MapPtToSegment(Pnt3(5, 3, 0), Pnt3(0, 0, 0), Pnt3(2, 0, 0), out));
    EXPECT_EQ(out.x, 9);
    ExpectNear(MapPtToSegment(Pnt3(5, 3, 0), Pnt3(0, 0, 0), Pnt3(2, 0, 0)), Pnt3(2, 0, 0));
    ExpectNear(MapPtToSegment(Pnt3(-5, 3, 0), Pnt3(0, 0, 0), Pnt3(2, 0, 0)), Pnt3(0, 0, 0));
    EXPECT_TRUE(MapPtToSegment(Pnt3(1, 3, 0), Pnt3(0, 0, 0), Pnt3(2, 0, 0), out));
    ExpectNear(out, Pnt3(1, 0, 0));

    Pnt3 X1, X2;
    // Lengths 3 from A and 5 from B with AB = 4 make a right angle at A, hence two mirrored
    // answers.
    Get3rdPt(Pnt3(0, 0, 0), Pnt3(4, 0, 0), 3, 5, X1, X2);
    ExpectNear(X1, Pnt3(0, 3, 0), 1e-12);
    ExpectNear(X2, Pnt3(0, -3, 0), 1e-12);
    // 1 + 4 is less than 10, so the two circles do not meet; the result lies 1 from A on the side
    // away from B.
    Get3rdPt(Pnt3(0, 0, 0), Pnt3(4, 0, 0), 1, 10, X1, X2);  // no such triangle: finite, flat at A
    EXPECT_TRUE(std::isfinite(X1.x) && std::isfinite(X1.y));
    ExpectNear(X1, Pnt3(-1, 0, 0), 1e-12);

    ExpectNear(RotAxis(Pnt3(1, 0, 0), Pnt3(0, 0, 1), M_PI / 2), Pnt3(0, 1, 0), 1e-12);
    ExpectNear(RotAxis(Pnt3(1, 0, 0), Pnt3(0, 0, 0), M_PI / 2), Pnt3(0, 1, 0), 1e-12);

    cvector<int> ids = List<int>({3, 7, 7});
    EXPECT_EQ(GetIdxFromVarray(7, ids), 1);
    EXPECT_EQ(GetIdxFromVarray(8, ids), -1);
    EXPECT_TRUE(IsContainedInVarray(3, ids));
    EXPECT_FALSE(IsContainedInVarray(3, cvector<int>()));
    EXPECT_FALSE(IsContainedInVarray(Pnt3(), cvector<Pnt3>()));
    // Points match within a tolerance: 1e-7 apart in z still counts as contained.
    EXPECT_TRUE(IsContainedInVarray(Pnt3(1, 1, 1e-7), List<Pnt3>({{0, 0, 0}, {1, 1, 0}})));
}
