// Frames, unfolding and the 2D window tests.
#include "core/geodesic/DsweepMmp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using qorb::Pnt2;
using qorb::Pnt3;
using M = CDsweepMmp;

namespace {
double D2(const Pnt2& a, const Pnt2& b) { return std::hypot(a.x - b.x, a.y - b.y); }
// Twice the signed area of a, b, p: positive when p lies left of a->b, negative on the right, zero
// on the line. For a = (0,0), b = (1,0), p = (0,1) it is 1.
double Side(const Pnt2& a, const Pnt2& b, const Pnt2& p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}
} // namespace

TEST(Unfold, IntersectLineWithSegmentTolerances) {
    double t = 0;
    // The line x = s meets the segment (0,0)-(1,0) at parameter s.
    struct Case { double s; bool hit; } cases[] = {
        {0.5, true}, {-1e-6 + 1e-9, true}, {1.000001 - 1e-9, true}, {-2e-6, false}, {1.000002, false}};
    for (const Case& c : cases) {
        // The first two points span an infinite line and the last two the segment, which has unit
        // length along x, so the returned parameter equals s.
        bool hit = M::IntersectLine2LineSeg(Pnt2(c.s, -1), Pnt2(c.s, 1), Pnt2(0, 0), Pnt2(1, 0), t);
        EXPECT_EQ(hit, c.hit) << c.s;
        // The parameter is compared only on a hit, and it is not clamped: a crossing accepted just
        // before the start comes back as about -9.99e-7, not 0.
        if (hit) {
            EXPECT_NEAR(t, c.s, 1e-12);
        }
    }
    // Nearly parallel: cross product 1e-6 or smaller.
    EXPECT_FALSE(M::IntersectLine2LineSeg(Pnt2(0, 0), Pnt2(1, 1e-6), Pnt2(0, 1), Pnt2(1, 1), t));
    // The directions (1, 1e-4) and (1, 2) have cross product 1.9999, far above the parallel limit,
    // and the lines meet at about t = 0.500025, inside the segment.
    EXPECT_TRUE(M::IntersectLine2LineSeg(Pnt2(0, 0), Pnt2(1, 1e-4), Pnt2(0, -1), Pnt2(1, 1), t));
}

TEST(Unfold, WindowPencilIsStrictAndFacesForward) {
    // From this apex the window spans the rays through (-1,1) and (1,1), so a point is strictly
    // inside when |x| < y.
    const Pnt2 s(0, 0), a(-1, 1), b(1, 1);
    EXPECT_TRUE(M::IsPointInWindowPencil2D(s, a, b, Pnt2(0.2, 3)));
    EXPECT_FALSE(M::IsPointInWindowPencil2D(s, a, b, Pnt2(2, 2)));    // on the ray through b
    EXPECT_FALSE(M::IsPointInWindowPencil2D(s, a, b, Pnt2(0, -1)));   // behind the apex
    EXPECT_FALSE(M::IsPointInWindowPencil2D(s, a, b, Pnt2(3, 1)));    // outside
    // The result names the end of the window the point lies beyond: 1 for the side of b, 0 for the
    // side of a.
    EXPECT_EQ(M::GetSideExteriorPToWindow(s, a, b, Pnt2(3, 1)), 1);
    EXPECT_EQ(M::GetSideExteriorPToWindow(s, a, b, Pnt2(-3, 1)), 0);
    // The tested point comes first here, unlike in Side above, where it comes last.
    EXPECT_EQ(M::Direction(Pnt2(0, 1), Pnt2(0, 0), Pnt2(1, 0)), 1);
    EXPECT_EQ(M::Direction(Pnt2(0.5, 0), Pnt2(0, 0), Pnt2(1, 0)), 1);  // on the line counts as left
    EXPECT_EQ(M::Direction(Pnt2(0, -1), Pnt2(0, 0), Pnt2(1, 0)), -1);
}

TEST(Unfold, FrameOfRightTriangle) {
    Pnt3 o, u, v;
    // The legs have lengths 2 and 3, yet both axes are expected at length 1. The right angle at
    // the first corner makes v simply the direction of the second leg.
    M::CreateUVSystemForTriangle3D(Pnt3(1, 1, 1), Pnt3(3, 1, 1), Pnt3(1, 1, 4), o, u, v);
    EXPECT_NEAR((u - Pnt3(1, 0, 0)).GetLength(), 0, 1e-15);
    EXPECT_NEAR((v - Pnt3(0, 0, 1)).GetLength(), 0, 1e-15);
    EXPECT_NEAR((o - Pnt3(1, 1, 1)).GetLength(), 0, 1e-15);
}

TEST(Unfold, AdjacentTriangleKeepsLengthsAndCrossesTheEdge) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int k = 0; k < 200; ++k) {
        Pnt3 q[4];
        for (Pnt3& p : q) p = Pnt3(u(rng), u(rng), u(rng));
        // Triangle 1 (0, 1, 2) laid flat; triangle 2 (1, 3, 2) shares edge 1-2.
        int ids1[3] = {10, 11, 12}, ids2[3] = {11, 13, 12};
        Pnt3 o, a, b;
        M::CreateUVSystemForTriangle3D(q[0], q[1], q[2], o, a, b);
        Pnt2 P1[3];
        M::FlattenTriangle(o, a, b, q[0], q[1], q[2], P1[0], P1[1], P1[2]);
        // The corners must follow the order of ids2, so out[0] and out[2] are the shared corners
        // and out[1] is the newly placed one.
        Pnt3 Q2[3] = {q[1], q[3], q[2]};
        Pnt2 out[3];
        for (int variant = 0; variant < 3; ++variant) {
            bool ok = variant == 0   ? M::FlattenAdjacentTriangle(ids1, P1, ids2, Q2, out)
                      : variant == 1 ? M::FlattenAdjacentTriangleWithSameHeight(ids1, P1, ids2, Q2, out)
                                     : M::FlattenAdjacentTriangleRigid(ids1, P1, ids2, Q2, out);
            // A failed call must stop the test here, since the checks below read the corners it
            // writes.
            ASSERT_TRUE(ok);
            EXPECT_NEAR(D2(out[0], P1[1]), 0, 1e-12);
            EXPECT_NEAR(D2(out[2], P1[2]), 0, 1e-12);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(D2(out[i], out[(i + 1) % 3]), (Q2[i] - Q2[(i + 1) % 3]).GetLength(), 1e-9);
            // A negative product means the two apexes lie on opposite sides of the shared edge; a
            // fold back onto triangle 1 would keep all the lengths but fail here.
            EXPECT_LT(Side(P1[1], P1[2], P1[0]) * Side(P1[1], P1[2], out[1]), 0) << "same side of the edge";
        }
    }
    // None of these ids occurs in ids1, so there is no common edge to unfold across and the call
    // has to report false.
    int other[3] = {20, 21, 22};
    Pnt2 P1[3], out[3];
    Pnt3 Q2[3];
    int ids1[3] = {1, 2, 3};
    EXPECT_FALSE(M::FlattenAdjacentTriangle(ids1, P1, other, Q2, out));
}

TEST(Unfold, EqualDistancePointOfTwoSources) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(-2, 2), h(0.1, 2), sg(0, 1);
    int solved = 0;
    for (int k = 0; k < 500; ++k) {
        // Heights of at least 0.1 keep both sources above the x axis, on which the equal-distance
        // point is sought between -5 and 5.
        Pnt2 s1(u(rng), h(rng)), s2(u(rng), h(rng));
        double g1 = sg(rng), g2 = sg(rng);
        double x;
        if (!M::ComputeEqualPointOf2Window(s1, g1, s2, g2, -5, 5, x)) continue;
        ++solved;
        // The root of the squared equal-distance equation: (r2^2 - r1^2 - ds^2)^2 = 4 ds^2 r1^2, which
        // holds where sigma1 + r1 = sigma2 + r2 and at its mirror images (the trim checks which).
        double r1 = std::hypot(x - s1.x, s1.y), r2 = std::hypot(x - s2.x, s2.y), ds = g1 - g2;
        // Equal distance means r2 = r1 + ds, so this difference equals 2 ds r1. With r1 = 1, ds =
        // 0.5, r2 = 1.5 it is 2.25 - 1 - 0.25 = 1, and both squared sides are 1.
        double lhs = r2 * r2 - r1 * r1 - ds * ds;
        // Squaring drops the sign, so r2 = 0.5 in that example would pass as well. The tolerance
        // grows with the magnitude of the compared value.
        EXPECT_NEAR(lhs * lhs, 4 * ds * ds * r1 * r1, 1e-6 * (1 + lhs * lhs));
    }
    // Unsolved draws are skipped above, so this keeps the test from passing with hardly any root
    // checked.
    EXPECT_GT(solved, 100);
}
