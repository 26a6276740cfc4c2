/*
 * Exercises functions that build or reshape loops: hulls, quarter arcs, offsets, spirals, arcs,
 * centres and enclosing circles. Most loops lie flat in x-z at a fixed y, and Circle supplies them
 * with a chosen direction. Expected point counts matter as much as positions, since several
 * functions append a closing copy of the first point or round a count down. Where a call is
 * refused, the test looks at a list filled beforehand to see that it kept its contents.
 */
#include "core/geometry/Loops.h"

#include <gtest/gtest.h>

#include "core/geometry/tests/GeomTestUtil.h"

#include <algorithm>
#include <cmath>
#include <random>

using qorb::cvector;
using qorb::Pnt2;
using qorb::Pnt3;
using geomtest::List;
using geomtest::ExpectNear;

namespace {
// Angles run from x+ towards z+ when counterClockwise is true. The shift of 0.1 keeps points off
// the axes for the counts used here, so axis crossings have to be found between two points.
cvector<Pnt3> Circle(int n, double r, double y, bool counterClockwise) {
    cvector<Pnt3> c;
    for (int i = 0; i < n; ++i) {
        double t = 2 * M_PI * i / n * (counterClockwise ? 1 : -1) + 0.1;
        c.push_back(Pnt3(r * std::cos(t), y, r * std::sin(t)));
    }
    return c;
}
}  // namespace

TEST(Loops, ConvexOutline) {
    cvector<Pnt3> pts = List<Pnt3>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 0}});
    MakeConvex(pts, Pnt3(0, 0, 1));
    // Four corners plus a repeat of the first; the middle point is dropped. The order below is
    // clockwise seen from z+.
    ASSERT_EQ(pts.size(), 5u);
    Pnt3 want[] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}};
    for (int i = 0; i < 5; ++i) ExpectNear(pts[i], want[i]);
    // Seen from below the plane x changes sign: the outline holds the same corners.
    pts = List<Pnt3>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 0}});
    MakeConvex(pts, Pnt3(0, 0, -1));
    EXPECT_EQ(pts.size(), 5u);
    for (const Pnt3& p : pts) EXPECT_FALSE(p.x == 0.5 && p.y == 0.5);
    // Two points cannot span an outline and are left as they are.
    cvector<Pnt3> two = List<Pnt3>({{0, 0, 0}, {1, 0, 0}});
    MakeConvex(two, Pnt3(0, 0, 1));
    EXPECT_EQ(two.size(), 2u);
    // Random points in a tilted plane: every input point lies inside the outline.
    std::mt19937 gen(2);
    std::uniform_real_distribution<double> u(-1, 1);
    // e1 is perpendicular to n, as 2 * 3 - 3 * 2 = 0, so each sum of e1 and e2 multiples lies in
    // the plane through the origin.
    Pnt3 n = Pnt3(1, 2, 3).Normalize(), e1 = Pnt3(0, 3, -2).Normalize(), e2 = n.Cross(e1);
    cvector<Pnt3> cloud;
    for (int i = 0; i < 200; ++i) cloud.push_back(e1 * u(gen) + e2 * u(gen));
    cvector<Pnt3> hull = cloud;
    MakeConvex(hull, n);
    ExpectNear(hull[0], hull[int(hull.size()) - 1], 0);
    // All on one side of every outline edge (the outline runs clockwise in its plane coordinates).
    double lo = 0, hi = 0;
    for (const Pnt3& p : cloud)
        for (unsigned i = 0; i + 1 < hull.size(); ++i) {
            double s = n.dotmultiple((hull[i + 1] - hull[i]).Cross(p - hull[i]));
            lo = std::min(lo, s);
            hi = std::max(hi, s);
        }
    // Which sign appears depends on the outline's direction, so either is accepted, but not both:
    // a point outside would give the opposite sign to the rest.
    EXPECT_TRUE(lo > -1e-9 || hi < 1e-9) << lo << " " << hi;
    EXPECT_GT(hull.size(), 5u);
}

TEST(Loops, QuarterArcs) {
    Pnt3 C(0, 3, 0);
    for (bool ccw : {true, false}) {
        cvector<Pnt3> out;
        DivedeLoopByDistance(Circle(64, 1, 3, ccw), out, C, 16);
        ASSERT_EQ(out.size(), 16u);
        ExpectNear(out[0], Pnt3(1, 3, 0), 1e-3);  // starts on the x+ crossing
        // New points lie on the chords of the 64-gon, which dip inside the circle by at most 1 -
        // cos(pi/64), about 0.0012. A tighter tolerance would fail.
        for (const Pnt3& p : out) EXPECT_NEAR(std::hypot(p.x, p.z), 1, 2e-3);
        ExpectNear(out[4], Pnt3(0, 3, 1), 1e-3);  // either way round, arc 1 runs from x+ to z+
    }
    // The list is larger than what gets written, so the sevens show that the tail is neither
    // touched nor cut off.
    cvector<Pnt3> out(18, Pnt3(7, 7, 7));
    DivedeLoopByDistance(Circle(64, 1, 3, true), out, C, 18);
    EXPECT_EQ(out[16].x, 7);  // 4·(18/4) = 16 points written
    EXPECT_EQ(out[17].x, 7);
    cvector<Pnt3> untouched = List<Pnt3>({{5, 5, 5}});
    DivedeLoopByDistance(Circle(64, 1, 3, true), untouched, Pnt3(5, 0, 0), 16);  // C outside the loop
    EXPECT_EQ(untouched.size(), 1u);
    DivedeLoopByDistance(Circle(64, 1, 3, true), untouched, C, 2);  // too few points for four arcs
    EXPECT_EQ(untouched.size(), 1u);

    cvector<Pnt3> split;
    DivedeLoopByDistance(Circle(64, 1, 3, true), split, C, 0.5, 16);
    ASSERT_EQ(split.size(), 16u);
    // With 16 points each arc has four, so index 2 is the third point of arc 1 and index 6 the
    // third of arc 2.
    EXPECT_NEAR(split[2].x, 0.5, 1e-9);  // arc 1 divided at C.x + dist
    EXPECT_NEAR(split[6].x, -0.5, 1e-9);  // arc 2 at C.x - dist
    cvector<int> counts = List<int>({1, 2, 3, 4});
    DivedeLoopByDistance(Circle(64, 1, 3, true), split, C, counts, false);
    // One count per arc: 1 + 2 + 3 + 4 = 10.
    EXPECT_EQ(split.size(), 10u);
    // A zero count refuses the whole call. The size stays at the 10 of the call before, not the 7
    // that the other arcs would give.
    counts[2] = 0;
    DivedeLoopByDistance(Circle(64, 1, 3, true), split, C, counts, false);
    EXPECT_EQ(split.size(), 10u);
}

TEST(Loops, OffsetLoop) {
    cvector<Pnt3> sq = List<Pnt3>({{1, 2, 1}, {-1, 2, 1}, {-1, 2, -1}, {1, 2, -1}});
    OffsetLine(sq, 0.5);
    ASSERT_EQ(sq.size(), 5u);  // returned closed
    ExpectNear(sq[4], sq[0], 0);
    // Corners move by 0.5 along the line from the centre, which on a diagonal adds 0.5 / sqrt(2),
    // about 0.354, to x and to z.
    double d = 1 + 0.5 / std::sqrt(2.0);
    ExpectNear(sq[0], Pnt3(d, 2, d));
    ExpectNear(sq[2], Pnt3(-d, 2, -d));
    // Away from the origin the loop still grows about its own centre, on every side.
    for (Pnt3 centre : {Pnt3(0, 4, 0), Pnt3(100, 4, 100), Pnt3(-50, 4, 7)}) {
        cvector<Pnt3> ring = Circle(32, 5, 4, true);
        // Only x and z are shifted; Circle has already put the ring at y = 4.
        for (Pnt3& p : ring) p += Pnt3(centre.x, 0, centre.z);
        OffsetLine(ring, 0.5);
        ASSERT_EQ(ring.size(), 33u);
        for (const Pnt3& p : ring) {
            EXPECT_NEAR(std::hypot(p.x - centre.x, p.z - centre.z), 5.5, 0.05);
            EXPECT_EQ(p.y, 4);
        }
    }
}

TEST(Loops, SpiralAndArc) {
    cvector<Pnt3> out;
    EXPECT_TRUE(GetFlouncePoints(Pnt3(0, 0, 1), 1, 2, float(2 * M_PI), out));
    // One turn in steps of 15 degrees makes 24 steps plus the start. The radius grows from 1 by 2
    // along the way, ending at 3.
    ASSERT_EQ(out.size(), 25u);
    ExpectNear(out[24], Pnt3(1 + 2, 0, 1), 1e-5);
    // Only whole steps are made: the extra 0.05 adds no point, leaving the start and one step at
    // pi/12.
    EXPECT_TRUE(GetFlouncePoints(Pnt3(), 1, 0, float(M_PI / 12 + 0.05), out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NEAR(std::atan2(out[1].y, out[1].x), M_PI / 12, 1e-6);

    Pnt3 centre;
    cvector<Pnt3> arc;
    // The third argument is the tangent at the first point. It fixes the centre and which way
    // round the arc goes: here the short way, about 127 degrees.
    EXPECT_TRUE(GetArcCenter(Pnt3(1, 0, 0), Pnt3(-0.6, 0.8, 0), Pnt3(0, 1, 0), centre, arc));
    ExpectNear(centre, Pnt3(), 1e-9);
    ASSERT_EQ(arc.size(), 10u);
    ExpectNear(arc[0], Pnt3(1, 0, 0), 1e-6);
    ExpectNear(arc[9], Pnt3(-0.6, 0.8, 0), 1e-6);
    // The reversed tangent takes the other 233 degrees. The points are still listed
    // counterclockwise, so the list now begins at the second point given.
    EXPECT_TRUE(GetArcCenter(Pnt3(1, 0, 0), Pnt3(-0.6, 0.8, 0), Pnt3(0, -1, 0), centre, arc));
    ASSERT_EQ(arc.size(), 15u);
    ExpectNear(arc[0], Pnt3(-0.6, 0.8, 0), 1e-6);
    ExpectNear(arc[14], Pnt3(1, 0, 0), 1e-6);
    // The end points are 1e-4 apart, too close to define an arc.
    EXPECT_FALSE(GetArcCenter(Pnt3(1, 0, 0), Pnt3(1, 0.0001, 0), Pnt3(0, 1, 0), centre, arc));
    EXPECT_TRUE(GetArcCenter(Pnt3(1, 0, 0), Pnt3(0, -1, 0), Pnt3(0, 1, 0), centre, arc));
    EXPECT_EQ(arc.size(), 20u);  // three quarters of a turn falls into the next count
}

TEST(Loops, CentresAndExtremes) {
    cvector<Pnt3> sq = List<Pnt3>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    ExpectNear(GetBarycenter(sq), Pnt3(0.5, 0.5, 0));
    sq.push_back(sq[0]);
    // The closing copy carries no weight; a plain mean of the five points would give 0.4.
    ExpectNear(GetBarycenter(sq), Pnt3(0.5, 0.5, 0));
    Pnt3 flat = GetBarycenter(List<Pnt3>({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
    ExpectNear(flat, Pnt3(1, 0, 0));  // no area: finite
    // One point yields the origin, not the point itself.
    ExpectNear(GetBarycenter(List<Pnt3>({{1, 1, 1}})), Pnt3());

    cvector<Pnt3> loop = List<Pnt3>({{2, 5, 0}, {0, 5, 2}, {-2, 5, 0}, {0, 5, -2}});
    cvector<Pnt3> out;
    // The order written is smallest x, largest z, largest x, smallest z, whatever point the loop
    // starts with.
    EXPECT_TRUE(GetExtremValue(loop, out));
    ASSERT_EQ(out.size(), 4u);
    ExpectNear(out[0], Pnt3(-2, 5, 0));
    ExpectNear(out[1], Pnt3(0, 5, 2));
    ExpectNear(out[2], Pnt3(2, 5, 0));
    ExpectNear(out[3], Pnt3(0, 5, -2));
    cvector<Pnt3> right = List<Pnt3>({{2, 0, 0}, {3, 0, 1}, {4, 0, 0}, {3, 0, -1}});
    out = List<Pnt3>({{9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}});
    EXPECT_TRUE(GetExtremValue(right, out));
    EXPECT_FALSE(GetExtremValue(cvector<Pnt3>(), out));
}

TEST(Loops, EnclosingCircle) {
    std::mt19937 gen(9);
    std::uniform_real_distribution<double> u(-10, 10);
    for (int t = 0; t < 200; ++t) {
        cvector<Pnt2> pts;
        int n = 3 + t % 40;
        for (int i = 0; i < n; ++i) pts.push_back(Pnt2(u(gen), u(gen)));
        if (t % 7 == 0) pts.push_back(pts[0]);  // repeated points
        Pnt2 c;
        float r = 0;
        ASSERT_TRUE(GetPtsCenter(pts, c, r));
        // The radius is single precision, so points on the rim may stick out by a tiny relative
        // amount.
        for (const Pnt2& p : pts) ASSERT_LE(std::hypot(p.x - c.x, p.y - c.y), r * (1 + 1e-6)) << t;
        // All points lie in a square whose half diagonal is about 14.1, so 30 is a loose guard
        // against a runaway circle.
        ASSERT_TRUE(std::isfinite(r) && r < 30);
    }
    // Three points in one place leave no triangle. The answer is the circle over the remaining
    // pair, (1, 1) and (3, 1).
    cvector<Pnt2> same = List<Pnt2>({{1, 1}, {1, 1}, {1, 1}, {3, 1}});
    Pnt2 c;
    float r;
    EXPECT_TRUE(GetPtsCenter(same, c, r));
    EXPECT_NEAR(c.x, 2, 1e-6);
    EXPECT_NEAR(r, 1, 1e-6);
}
