/*
 * Checks line, segment, plane and circle intersections, mostly on small integer coordinates.
 * Segment pairs go through one table that feeds several functions at once, because they differ
 * only in how they treat touching, collinear and point-like segments. Other cases show what
 * happens to the outputs when there is no intersection: some are left alone, some partly written,
 * some replaced by one of the input points. Callers depend on those fallbacks as much as on the
 * regular answers.
 */
#include "core/geometry/Intersect.h"

#include <gtest/gtest.h>

#include <cmath>

using qorb::Pnt2;
using qorb::Pnt3;

TEST(Intersect, LineRatiosAndPoints) {
    double r1 = 0, r2 = 0;
    Pnt3 A(0, 0, 0), B(2, 2, 4), C(0, 2, 0), D(2, 0, 0);
    ASSERT_TRUE(GetTwoLineIntersectRatio(A, B, C, D, r1, r2));
    EXPECT_DOUBLE_EQ(r1, 0.5);
    EXPECT_DOUBLE_EQ(r2, 0.5);
    // The x-y crossing is (1, 1), halfway along A-B, so z is half of 4. C-D lies at z = 0 there:
    // the lines need not meet in space, and the height comes from the first one.
    Pnt3 X = GetTwoLineInterPt(A, B, C, D);  // interpolated in z with the x-y ratio
    EXPECT_DOUBLE_EQ(X.z, 2);
    // Parallel lines: no ratio, and the point falls back to the second argument.
    EXPECT_FALSE(GetTwoLineIntersectRatio(A, Pnt3(1, 0, 0), Pnt3(0, 1, 0), Pnt3(1, 1, 0), r1, r2));
    X = GetTwoLineInterPt(A, Pnt3(1, 0, 0), Pnt3(0, 1, 0), Pnt3(1, 1, 0));
    EXPECT_EQ(X.x, 1);
    // A determinant of 5e-7 is below the 2D tolerance but still solved by the plain ratio.
    Pnt2 a(0, 0), b(1, 0), c(0, 1), d(1, 1 + 5e-7);
    EXPECT_FALSE(Compute2LinesIntersectRatio(a, b, c, d, r1, r2));
    EXPECT_TRUE(GetTwoLineIntersectRatio(Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(0, 1, 0), Pnt3(1, 1 + 5e-7, 0), r1, r2));
    Pnt2 Y;
    // These are infinite lines: x = 3 lies well beyond the segment from 0 to 1.
    EXPECT_TRUE(Compute2LinesIntersect(a, b, Pnt2(3, 1), Pnt2(3, -1), Y));
    EXPECT_DOUBLE_EQ(Y.x, 3);
}

TEST(Intersect, SegmentCrossingTests) {
    struct Case {
        Pnt2 a0, a1, b0, b1;
        bool strict, closed, straddle;  // Compute2SegmentsIntersect, Is2SegmentsIntersect, Is2LinesIntersectIn2D
    } cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, true, true},       // proper crossing
        {{0, 0}, {1, 1}, {1, 1}, {2, 0}, false, true, true},      // meet at an end point
        {{0, 0}, {2, 0}, {1, 0}, {1, 1}, false, true, true},      // T junction
        {{0, 0}, {1, 0}, {2, 0}, {3, 0}, false, false, false},    // collinear, apart
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, false, true, true},      // collinear overlap
        {{0, 0}, {1, 0}, {1, 0}, {2, 0}, false, true, true},      // collinear, end to end
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}, false, false, false},    // parallel
        {{0, 0}, {0, 2}, {-1, 1}, {1, 1}, true, true, true},      // vertical first segment
        {{0, 0}, {0, 0}, {-1, 0}, {1, 0}, false, false, true},    // first segment is a point
        {{0, 0}, {1, 1}, {2, 3}, {3, 2}, false, false, false},    // apart
    };
    // The three columns differ at the borders. The strict test wants a crossing inside both
    // segments, the closed one also accepts touching and collinear overlap, and the straddle test
    // even accepts a first segment shrunk to a point on the second.
    for (const Case& c : cases) {
        Pnt2 X;
        EXPECT_EQ(Compute2SegmentsIntersect(c.a0, c.a1, c.b0, c.b1, X), c.strict);
        EXPECT_EQ(Is2SegmentsIntersect(c.a0, c.a1, c.b0, c.b1), c.closed);
        Pnt3 a0(c.a0.x, c.a0.y, 0), a1(c.a1.x, c.a1.y, 0), b0(c.b0.x, c.b0.y, 0), b1(c.b1.x, c.b1.y, 0);
        EXPECT_EQ(Is2LinesIntersectIn2D(a0, a1, b0, b1), c.straddle);
        // The last argument picks the plane: 0 for x-y, 1 for y-z, 2 for x-z.
        EXPECT_EQ(Is2EdgesIntersect(a0, a1, b0, b1, 0), c.straddle);
        // The same pair laid in the y-z and x-z planes.
        auto yz = [](Pnt2 p) { return Pnt3(7, p.x, p.y); };
        // The constant 7 sits on the axis that is ignored. Here the two coordinates also swap
        // places, which mirrors the figure but leaves its crossings as they were.
        auto xz = [](Pnt2 p) { return Pnt3(p.y, 7, p.x); };
        EXPECT_EQ(Is2EdgesIntersect(yz(c.a0), yz(c.a1), yz(c.b0), yz(c.b1), 1), c.straddle);
        EXPECT_EQ(Is2EdgesIntersect(xz(c.a0), xz(c.a1), xz(c.b0), xz(c.b1), 2), c.straddle);
    }
    // With plane number 3 the answer is true although these segments are far apart.
    EXPECT_TRUE(Is2EdgesIntersect(Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(5, 5, 5), Pnt3(6, 6, 6), 3));
    // Boxes that share just the corner (1, 1) count as meeting; a gap of 0.1 in x is enough to
    // part them.
    EXPECT_TRUE(IsBoxOf2SegmentsIntersect(Pnt2(0, 0), Pnt2(1, 1), Pnt2(1, 1), Pnt2(2, 2)));
    EXPECT_FALSE(IsBoxOf2SegmentsIntersect(Pnt2(0, 0), Pnt2(1, 1), Pnt2(1.1, 0), Pnt2(2, 2)));
}

TEST(Intersect, PlanesCirclesAndFaces) {
    Pnt3 Q(0, 0, 0), n(0, 0, 2);
    // The line runs on past its second point to reach z = 0, and the normal of length 2 is used as
    // it is.
    Pnt3 X = GetLineFaceIntersectPnt(Pnt3(1, 1, 3), Pnt3(1, 1, 1), Q, n);
    EXPECT_DOUBLE_EQ(X.z, 0);
    // With no intersection the first point comes back, recognisable by x = 1 against 2 for the
    // second.
    X = GetLineFaceIntersectPnt(Pnt3(1, 1, 3), Pnt3(2, 1, 3), Q, n);  // parallel
    EXPECT_DOUBLE_EQ(X.x, 1);
    // A start point this close to Q is returned unchanged instead of being computed.
    X = GetLineFaceIntersectPnt(Pnt3(1e-7, 0, 0), Pnt3(1, 1, 1), Q, n);  // starts at Q
    EXPECT_DOUBLE_EQ(X.x, 1e-7);
    EXPECT_TRUE(IsLineIntersectWithPlane(Pnt3(0, 0, -1), Pnt3(0, 1, 1), Q, n));
    EXPECT_FALSE(IsLineIntersectWithPlane(Pnt3(0, 0, 1), Pnt3(0, 1, 1), Q, n));

    // The nines mark outputs that were not written.
    float x1 = 9, y1 = 9, x2 = 9, y2 = 9;
    EXPECT_TRUE(IntersectionBetweenCircleAndLine(Pnt3(0, 0, 0), 1, Pnt3(1, -5, 0), Pnt3(1, 5, 0), x1, y1, x2, y2));
    EXPECT_FLOAT_EQ(y1, 0);
    EXPECT_FLOAT_EQ(y2, 0);  // tangent: one point twice
    x1 = y1 = x2 = y2 = 9;
    // For a vertical line x is known before the miss is found, so x1 is already 2 while y1 still
    // holds 9. The outputs mean nothing unless the call returns true.
    EXPECT_FALSE(IntersectionBetweenCircleAndLine(Pnt3(0, 0, 0), 1, Pnt3(2, -5, 0), Pnt3(2, 5, 0), x1, y1, x2, y2));
    EXPECT_FLOAT_EQ(x1, 2);
    EXPECT_FLOAT_EQ(y1, 9);
    x1 = y1 = x2 = y2 = 9;
    // A miss by a sloped or level line writes none of the four: 4 * 9 = 36.
    EXPECT_FALSE(IntersectionBetweenCircleAndLine(Pnt3(0, 0, 0), 1, Pnt3(0, 3, 0), Pnt3(1, 3, 0), x1, y1, x2, y2));
    EXPECT_FLOAT_EQ(x1 + y1 + x2 + y2, 36);
    EXPECT_TRUE(IntersectionBetweenCircleAndLine(Pnt3(0, 0, 0), 1, Pnt3(-2, -2, 0), Pnt3(2, 2, 0), x1, y1, x2, y2));
    // The crossing with the larger x comes first.
    EXPECT_NEAR(x1, std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(y2, -std::sqrt(0.5), 1e-6);

    Pnt3 up(0, 0, 1);
    // Both points are above the line, but one within about 1e-4 of it counts as lying on it, and
    // that is enough for true.
    EXPECT_TRUE(Is2PtsAtLineDifferentSideOnFace(Pnt3(0, 5e-5, 0), Pnt3(0, 3, 0), Pnt3(-1, 0, 0), Pnt3(1, 0, 0), up));
    EXPECT_FALSE(Is2PtsAtLineDifferentSideOnFace(Pnt3(0, 1, 0), Pnt3(0, 3, 0), Pnt3(-1, 0, 0), Pnt3(1, 0, 0), up));
    // The line's own end points are only 5e-5 apart, so it has no usable direction and the answer
    // is false even for points at y = 1 and y = -3.
    EXPECT_FALSE(Is2PtsAtLineDifferentSideOnFace(Pnt3(0, 1, 0), Pnt3(0, -3, 0), Pnt3(1, 0, 0), Pnt3(1, 0, 5e-5), up));
    EXPECT_TRUE(Is2LinesIntersectOnFace(Pnt3(0, -1, 0), Pnt3(0, 1, 0), Pnt3(-1, 0, 0), Pnt3(1, 0, 0), up));
    EXPECT_FALSE(Is2LinesIntersectOnFace(Pnt3(5, -1, 0), Pnt3(5, 1, 0), Pnt3(-1, 0, 0), Pnt3(1, 0, 0), up));
}

TEST(Intersect, NudgeIntoTriangle) {
    Pnt3 A(0, 0, 0), B(30, 0, 0), C(0, 30, 0);
    Pnt3 P(3, 3, 0);
    MovePtToTriangle(P, A, B, C);  // inside: unchanged
    EXPECT_DOUBLE_EQ(P.x, 3);
    P = Pnt3(15, 0, 0);
    MovePtToTriangle(P, A, B, C);
    // The nudge is a step of length 0.01 towards the centroid. From (15, 0) that direction is (-5,
    // 10), so the step is about (-0.0045, 0.0089).
    Pnt3 G(10, 10, 0), d = (G - Pnt3(15, 0, 0)).Normalize() * 0.01;
    EXPECT_NEAR(P.x, 15 + d.x, 1e-12);
    EXPECT_NEAR(P.y, d.y, 1e-12);
    // A face standing upright in x-y: the point still moves off its edge towards the centroid.
    Pnt3 U(0, 0, 0), V(0, 0, 30), W(0, 30, 0);
    P = Pnt3(0, 15, 15);  // on the edge V-W
    // Seen in x-y this face is only a line, so a test made there could not place the point. The
    // centroid is (0, 10, 10), hence both y and z must drop.
    MovePtToTriangle(P, U, V, W);
    EXPECT_LT(P.y, 15);
    EXPECT_LT(P.z, 15);
}
