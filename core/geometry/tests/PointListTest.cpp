/*
 * Covers the helpers that work on lists of points: thinning, orientation, sorting, centres, boxes,
 * sampling by height or length, offsets, and the input record for the triangulator. Most
 * expectations are worked by hand; the thinning is also compared with GEOS through a Python
 * script, on random walks from a fixed seed. Empty lists, counts beyond the list and unknown axis
 * numbers are tried throughout, since each function has its own fallback for them. Some outputs
 * are preset before a call, to tell a written value from an untouched one.
 */
#include "core/geometry/PointList.h"

#include <gtest/gtest.h>

#include "core/geometry/tests/GeomTestUtil.h"

#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>

#include "core/geometry/tests/Shapely.h"

using qorb::cvector;
using qorb::Pnt2;
using qorb::Pnt3;
using geomtest::List;
using geomtest::ExpectNear;

namespace {
// keep must already have one entry per point, as the function only sets flags by index. It leaves
// the first and last flag false, so callers who want the ends must set them.
cvector<bool> Marks(const cvector<Pnt3>& pts, double tol) {
    cvector<bool> keep(pts.size(), false);
    SimplifyPolylineByDP(pts, 0, int(pts.size()) - 1, keep, tol);
    return keep;
}
}  // namespace

TEST(PointList, DouglasPeuckerCases) {
    // The middle point is at distance 0, which does not exceed a tolerance of 0.
    cvector<bool> keep = Marks(List<Pnt3>({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), 0);
    EXPECT_FALSE(keep[1]);  // collinear: nothing marked
    keep = Marks(List<Pnt3>({{0, 0, 0}, {1, 1e-3, 0}, {2, 0, 0}, {3, 5, 0}, {4, 0, 0}}), 0);
    EXPECT_TRUE(keep[1] && keep[2] && keep[3]);
    EXPECT_FALSE(keep[0] || keep[4]);  // the caller marks the ends
    // Two points at the same largest distance: the later one is kept.
    keep = Marks(List<Pnt3>({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}}), 0.5);
    EXPECT_TRUE(keep[3]);
}

TEST(PointList, DouglasPeuckerMatchesGeos) {
    std::mt19937 gen(5);
    std::normal_distribution<double> step(0, 1);
    for (double tol : {0.3, 1.0, 3.0}) {
        cvector<Pnt3> pts;
        Pnt3 p;
        std::ostringstream in;
        // Seventeen digits carry a double through text without loss. The exact comparison of
        // coordinates further down relies on it.
        in.precision(17);
        for (int i = 0; i < 400; ++i) {
            p += Pnt3(step(gen), step(gen), 0);
            pts.push_back(p);
            in << p.x << ' ' << p.y << '\n';
        }
        // The script reads points from its first argument and writes the surviving ones to the
        // second. With preserve_topology=False shapely uses plain Douglas-Peucker, the same method
        // as the function under test.
        const std::string script =
            "import sys\n"
            "from shapely.geometry import LineString\n"
            "pts = [tuple(float(t) for t in l.split()) for l in open(sys.argv[1])]\n"
            "s = LineString(pts).simplify(" + std::to_string(tol) + ", preserve_topology=False)\n"
            "open(sys.argv[2], 'w').write('\\n'.join('%r %r' % c for c in s.coords))\n";
        std::string result;
        ASSERT_TRUE(geomtest::RunShapely(script, in.str(), result));
        cvector<bool> keep = Marks(pts, tol);
        // GEOS returns the end points too, so they are marked here before comparing.
        keep[0] = keep[int(pts.size()) - 1] = true;
        std::istringstream geos(result);
        double x, y;
        unsigned i = 0, count = 0;
        // GEOS keeps the input order, so one pass over both lists is enough. Points skipped on the
        // way to the next survivor must be unmarked, and the survivor itself marked.
        while (geos >> x >> y) {
            ++count;
            while (i < pts.size() && !(pts[i].x == x && pts[i].y == y)) {
                EXPECT_FALSE(keep[i]) << "point " << i << " kept, GEOS drops it (tol " << tol << ")";
                ++i;
            }
            // Running off the list means GEOS returned a point that was not found in the input;
            // stop before indexing with it.
            ASSERT_LT(i, pts.size());
            EXPECT_TRUE(keep[i]) << "point " << i << " dropped, GEOS keeps it (tol " << tol << ")";
            // Step past the match, so that the next survivor is looked for after it.
            ++i;
        }
        // The walk must be really thinned, neither kept whole nor reduced to almost nothing, or
        // the comparison would show little.
        EXPECT_GT(count, 5u);
        EXPECT_LT(count, pts.size());
    }
}

TEST(PointList, OrientationAndSort) {
    cvector<Pnt2> ccw = List<Pnt2>({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    cvector<Pnt2> cw = List<Pnt2>({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    EXPECT_FALSE(IsPointStoreInClockWise(ccw));
    EXPECT_TRUE(IsPointStoreInClockWise(cw));
    // A repeated corner point is skipped when looking for the neighbours.
    EXPECT_FALSE(IsPointStoreInClockWise(List<Pnt2>({{0, 0}, {1, 0}, {1, 0.0005}, {1, 1}, {0, 1}})));
    cvector<Pnt2> v = ccw;
    StorePointOnPolygonInClockwise(v);
    EXPECT_TRUE(IsPointStoreInClockWise(v));
    // The last point (0, 1) has moved to the front.
    EXPECT_EQ(v[0].y, 1);  // reversed in place
    bool reversed = false;
    v = cw;
    // The input list stays as it is, the clockwise copy goes to v, and the flag tells whether the
    // order was turned round.
    StorePtsInClockwise(ccw, v, reversed);
    EXPECT_TRUE(reversed);
    cvector<Pnt2> empty;
    // reversed is still true from the call before, so this shows that it is cleared for an empty
    // list as well.
    StorePtsInClockwise(empty, v, reversed);
    EXPECT_FALSE(reversed);

    cvector<Pnt3> pts = List<Pnt3>({{3, 0, 0}, {1, 5, 0}, {2, 1, 0}, {1, 2, 0}});
    // The second argument is the axis and the third the direction: 0 sorts upwards, 1 downwards.
    SortVts(pts, 0, 0);
    EXPECT_EQ(pts[0].x, 1);
    EXPECT_EQ(pts[3].x, 3);
    SortVts(pts, 1, 1);
    EXPECT_EQ(pts[0].y, 5);
    cvector<Pnt3> before = pts;
    // Axis 3 does not exist, and the order stays unchanged.
    SortVts(pts, 3, 0);
    for (unsigned i = 0; i < pts.size(); ++i) EXPECT_EQ(pts[i].y, before[i].y);
}

TEST(PointList, CentresAndBoxes) {
    cvector<Pnt3> loop = List<Pnt3>({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}});
    // The closing copy is left out: (0 + 2 + 2 + 0) / 4 = 1, where counting it would give 0.8.
    ExpectNear(GetCenter(loop), Pnt3(1, 1, 0));
    ExpectNear(GetCenter(loop, 5), Pnt3(1, 1, 0));
    ExpectNear(GetCenter(loop.begin(), 5), Pnt3(1, 1, 0));
    ExpectNear(GetCenter(loop, 0), Pnt3());
    ExpectNear(GetCenter(loop, 1), Pnt3());  // one point is its own centre
    ExpectNear(GetCenter(List<Pnt3>({{3, 4, 5}})), Pnt3(3, 4, 5));
    ExpectNear(GetCenter(List<Pnt3>({{3, 4, 5}}), 1), Pnt3(3, 4, 5));
    ExpectNear(GetCenter(loop, 50), Pnt3(1, 1, 0));  // a count beyond the list is cut to it
    ExpectNear(GetCenter(cvector<Pnt3>()), Pnt3());

    qorb::Pnt4 b = Compute2DBoundingBox(cvector<Pnt2>());
    // x and y hold the minimum, z and w the maximum. For an empty list the starting values remain,
    // giving a box whose minimum is above its maximum, which callers can test for.
    EXPECT_EQ(b.x, 1000000);
    EXPECT_EQ(b.w, -1000000);
    b = Compute2DBoundingBox(List<Pnt2>({{1, 5}, {-2, 3}}));
    EXPECT_EQ(b.x, -2);
    EXPECT_EQ(b.y, 3);
    EXPECT_EQ(b.z, 1);
    EXPECT_EQ(b.w, 5);
    Pnt3 lo, hi;
    Compute3DBoundingBox(loop, lo, hi);
    ExpectNear(lo, Pnt3(0, 0, 0));
    ExpectNear(hi, Pnt3(2, 2, 0));
    Compute3DBoundingBox(cvector<Pnt3>(), lo, hi);
    EXPECT_EQ(lo.x, 1000000);
}

TEST(PointList, Sampling) {
    cvector<Pnt3> rise = List<Pnt3>({{0, 0, 0}, {0, 10, 0}});
    bool found = false;
    // Axis 1 looks for the place where the line reaches the y of the given point.
    ExpectNear(GetInterpolatingPt(rise, Pnt3(0, 5, 0), 1, found), Pnt3(0, 5, 0));
    EXPECT_TRUE(found);
    found = false;
    // A height of 20 is beyond the line, yet the nearer end is returned and counts as found.
    ExpectNear(GetInterpolatingPt(rise, Pnt3(0, 20, 0), 1, found), Pnt3(0, 10, 0));
    EXPECT_TRUE(found);
    // An unknown axis gives the origin and sets found to false.
    ExpectNear(GetInterpolatingPt(rise, Pnt3(0, 5, 0), 3, found), Pnt3());
    EXPECT_FALSE(found);
    // For an empty list found is not written at all, so callers must set it before the call.
    found = true;
    GetInterpolatingPt(cvector<Pnt3>(), Pnt3(), 1, found);
    EXPECT_TRUE(found);  // untouched

    cvector<Pnt3> path = List<Pnt3>({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}});
    ExpectNear(GetPtFromPtsListByLength(4, 7, path), Pnt3(4, 0, 0));  // exactly at a vertex
    // The first side uses up 4 of the 5.5, leaving 1.5 along the second.
    ExpectNear(GetPtFromPtsListByLength(5.5, 7, path), Pnt3(4, 1.5, 0));
    // Lengths below 0 or above the total of 7 are held at the first or last point.
    ExpectNear(GetPtFromPtsListByLength(-1, 7, path), Pnt3(0, 0, 0));
    ExpectNear(GetPtFromPtsListByLength(9, 7, path), Pnt3(4, 3, 0));
    ExpectNear(GetPtFromPtsListByLength(1, 7, cvector<Pnt3>()), Pnt3());

    cvector<Pnt3> v = List<Pnt3>({{-1, 1, 0}, {0, 0, 0}, {1, 1, 0}});
    // The level y = 1 is met at both tips of the V, and y = 0.5 on both its legs; meeting a level
    // twice means not monotonic.
    EXPECT_FALSE(CheckLineMonotonicInYDirection(v, 1.0));
    EXPECT_TRUE(CheckLineMonotonicInYDirection(v, 0.0));  // the lowest vertex counts once
    EXPECT_FALSE(CheckLineMonotonicInYDirection(v, 0.5));
    EXPECT_TRUE(CheckLineMonotonicInYDirection(List<Pnt3>({{1, 1, 1}}), 0.5));
    EXPECT_FALSE(CheckLineMonotonicInYDirection(cvector<Pnt3>(), 0.5));
    EXPECT_TRUE(CheckLineMonotonicInYDirection(path, true));
    EXPECT_FALSE(CheckLineMonotonicInYDirection(v, true));
    EXPECT_FALSE(CheckLineMonotonicInYDirection(cvector<Pnt3>(), true));
}

TEST(PointList, OffsetAndBands) {
    cvector<Pnt3> pts = List<Pnt3>({{1, 0, 0}, {-1, 0, 0}});
    // A centre with all three coordinates at -1e7 stands for none given. The mean is the origin,
    // so each point moves 1 away from it.
    OffsetPolygon(pts, 1, Pnt3(-1e7, -1e7, -1e7));  // no centre: the mean
    ExpectNear(pts[0], Pnt3(2, 0, 0));
    ExpectNear(pts[1], Pnt3(-2, 0, 0));
    pts = List<Pnt3>({{1, 0, 0}, {-1, 0, 0}});
    OffsetPolygon(pts, 1, Pnt3(-1e7, 0, -1e7));  // one coordinate given: that point is the centre
    // The direction away from that far centre is split almost evenly between x and z, so the
    // offset of 1 adds about 0.707 to x.
    EXPECT_NEAR(pts[0].x, 1 + 1e7 / std::hypot(1e7 + 1, 1e7) * (1e7 + 1) / 1e7, 1e-6);

    cvector<Pnt3> A = List<Pnt3>({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}});
    cvector<Pnt3> B = List<Pnt3>({{0, 0, 0}, {1.005, 1, 0}, {5, 2, 0}});
    // Up to y = 1 the x values differ by at most 0.005, which passes. Extending the range to 2
    // brings in 2 against 5.
    EXPECT_TRUE(Is2PtlistSameAtYRange(A, B, 0, 1, 0));
    EXPECT_FALSE(Is2PtlistSameAtYRange(A, B, 0, 2, 0));
    EXPECT_TRUE(Is2PtlistSameAtYRange(A, B, 0, 2, 1));  // z agrees everywhere
    // With selector 7 no coordinate is found to differ, but lists of unequal length still fail.
    EXPECT_TRUE(Is2PtlistSameAtYRange(A, B, 0, 2, 7));
    EXPECT_FALSE(Is2PtlistSameAtYRange(A, List<Pnt3>({{0, 0, 0}}), 0, 2, 7));
}

TEST(PointList, CircleAroundThreePoints) {
    struct Case {
        // centre and radius describe the smallest circle that holds all three points, which is the
        // circumcircle only when no angle reaches 90 degrees. In the acute row the apex is 1.5 -
        // 5/12 = 13/12 from the centre, the same as hypot(1, 5/12).
        Pnt2 A, B, C, centre;
        double radius;
    } cases[] = {
        {{0, 0}, {4, 0}, {0, 3}, {2, 1.5}, 2.5},    // right angle: midpoint of the hypotenuse
        {{0, 0}, {1, 0}, {3, 0}, {1.5, 0}, 1.5},    // collinear: the outer pair
        {{0, 0}, {2, 0}, {1, 1.5}, {1, 5.0 / 12}, std::hypot(1.0, 5.0 / 12)},  // acute: circumcircle
        {{0, 0}, {0, 0}, {2, 0}, {1, 0}, 1},        // two points at one place
        {{1, 1}, {1, 1}, {1, 1}, {1, 1}, 0},
    };
    for (const Case& c : cases) {
        Pnt2 centre;
        // A radius cannot be -1, so a call that did not set it would show.
        float r = -1;
        ASSERT_TRUE(Get3PtCenter(c.A, c.B, c.C, centre, r));
        EXPECT_NEAR(centre.x, c.centre.x, 1e-6);
        EXPECT_NEAR(centre.y, c.centre.y, 1e-6);
        EXPECT_NEAR(r, c.radius, 1e-6);
    }
}

TEST(PointList, RecordsAndNames) {
    qorb::triangulateio io;
    BuildTriangulateioInfoFromLoop(List<Pnt2>({{0.1, 0}, {1, 0}, {1, 1}}), io);
    ASSERT_EQ(io.numberofpoints, 3);
    EXPECT_EQ(io.numberofsegments, 3);
    EXPECT_EQ(io.numberofholes, 0);
    // 0.1 has no exact binary form, so passing through float changes it; comparing with plain 0.1
    // would fail.
    EXPECT_EQ(io.pointlist[0], double(0.1f));  // single precision
    // Segment i joins point i to the next one, and the last pair, 2 and 0, closes the loop.
    EXPECT_EQ(io.segmentlist[4], 2);
    EXPECT_EQ(io.segmentlist[5], 0);

    // The comparison reads the double at the start of each record, so key has to stay the first
    // member. The other fields only give the record some size.
    struct Rec {
        double key;
        int other[8];
    } recs[3] = {{3, {}}, {1, {}}, {2, {}}};
    std::qsort(recs, 3, sizeof(Rec), CompareInterPointLength);
    EXPECT_EQ(recs[0].key, 1);
    EXPECT_EQ(recs[2].key, 3);

    // The name starts after the last separator and ends at the first dot following it, so both
    // extensions go.
    EXPECT_STREQ(GetFilenameWithoutExt("C:\\folder\\name.ext.bak"), "name");
    EXPECT_STREQ(GetFilenameWithoutExt("/home/u/tex/grass.png"), "grass");
    // Both a separator and a dot are needed; when either is absent the result is empty.
    EXPECT_STREQ(GetFilenameWithoutExt("name.ext"), "");
    EXPECT_STREQ(GetFilenameWithoutExt("C:\\folder\\name"), "");
}
