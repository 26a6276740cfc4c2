/*
 * Tests CPolygon::IsSimplePolygon against three references: a hand-written table, a pairwise edge
 * check on small integer grids, and shapely's LinearRing.is_simple on random real coordinates. The
 * pairwise check is built from Orient, InBox and Meet and uses nothing of CPolygon. Both random
 * tests have fixed seeds, compare polygon by polygon and then require a minimum number of simple
 * ones, so that agreement on "not simple" alone cannot pass.
 */
#include "core/geometry/Polygon.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/geometry/tests/Shapely.h"

using qorb::CPolygon;
using qorb::cvector;
using qorb::Pnt2;

namespace {

cvector<Pnt2> List(const std::vector<Pnt2>& pts) {
    cvector<Pnt2> v;
    for (const Pnt2& p : pts) v.push_back(p);
    return v;
}

// Sign of the cross product (q - p) x (r - p): 1 when r lies left of the way from p to q, -1 right
// of it, 0 on the line. For (0,0), (1,0), (0,1) it is 1 * 1 - 0 * 0 = 1. The comparison with 0 has
// no tolerance, which suits integer grids, where these products are exact.
int Orient(const Pnt2& p, const Pnt2& q, const Pnt2& r) {
    double c = (q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y);
    return c > 0 ? 1 : (c < 0 ? -1 : 0);
}
// Tells whether r lies on segment pq only once Orient has given 0; alone it is just a box test.
bool InBox(const Pnt2& p, const Pnt2& q, const Pnt2& r) {
    return r.x >= std::min(p.x, q.x) && r.x <= std::max(p.x, q.x) && r.y >= std::min(p.y, q.y) &&
           r.y <= std::max(p.y, q.y);
}
bool Meet(const Pnt2& a, const Pnt2& b, const Pnt2& c, const Pnt2& d) {
    int o1 = Orient(a, b, c), o2 = Orient(a, b, d), o3 = Orient(c, d, a), o4 = Orient(c, d, b);
    if (o1 * o2 < 0 && o3 * o4 < 0) return true;
    // An end of one segment lying on the other counts as meeting, which also catches collinear
    // overlap.
    return (o1 == 0 && InBox(a, b, c)) || (o2 == 0 && InBox(a, b, d)) || (o3 == 0 && InBox(c, d, a)) ||
           (o4 == 0 && InBox(c, d, b));
}

// Every pair of edges: non-neighbours must not share a point, neighbours must not overlap.
bool BruteSimple(const std::vector<Pnt2>& P) {
    int n = int(P.size());
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const Pnt2 &a = P[i], &b = P[(i + 1) % n], &c = P[j], &d = P[(j + 1) % n];
            // The second half holds for the closing pair alone, i = 0 and j = n - 1.
            bool nb = (i + 1) % n == j || (j + 1) % n == i;
            if (!nb) {
                if (Meet(a, b, c, d)) return false;
                continue;
            }
            // Neighbours share one vertex; they overlap when the far ends lie on one ray from it.
            const Pnt2& s = (i + 1) % n == j ? b : a;
            const Pnt2& u = (i + 1) % n == j ? a : b;
            const Pnt2& w = (i + 1) % n == j ? d : c;
            // A negative product is a vertex passed straight through: s = (2,0), u = (0,0), w =
            // (4,0) gives -2 * 2 = -4 and is allowed.
            if (Orient(s, u, w) == 0 && (u.x - s.x) * (w.x - s.x) + (u.y - s.y) * (w.y - s.y) > 0) return false;
            // A zero-length edge makes the product above 0, so it needs its own test.
            if ((u.x == s.x && u.y == s.y) || (w.x == s.x && w.y == s.y)) return false;
        }
    return true;
}

}  // namespace

TEST(Polygon, SimpleCases) {
    struct Case {
        std::vector<Pnt2> pts;
        bool simple;
    } cases[] = {
        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, true},             // closing point dropped
        {{{0, 0}, {1, 1}, {1, 0}, {0, 1}}, false},                    // bow tie
        {{{0, 0}, {2, 0}, {1, 0}, {1, 1}}, false},                    // runs out and back along a line
        {{{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}}, false},            // a vertex touching another edge
        {{{0, 0}, {4, 0}, {4, 4}, {2, 2}, {2, 4}, {2, 2}, {0, 4}}, false},  // two vertices at one place
        {{{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}}, true},             // concave
        {{{0, 0}, {0, 4}, {1, 4}, {1, 1}, {3, 1}, {3, 4}, {4, 4}, {4, 0}}, true},  // vertical edges
        {{{0, 0}, {2, 0}, {4, 0}, {4, 2}, {0, 2}}, true},             // straight-through vertex
        {{}, true},
        {{{0, 0}, {1, 0}}, false},                                    // two edges over each other
        {{{0, 0}, {1, 0}, {1, 0}, {0, 1}}, false},                    // an edge of length 0
    };
    for (const Case& c : cases) EXPECT_EQ(CPolygon(List(c.pts)).IsSimplePolygon(), c.simple) << c.pts.size();
    EXPECT_EQ(CPolygon(List({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}})).GetPoints().size(), 4u);
}

// Small integer grids make touching vertices, collinear edges and vertical edges common.
TEST(Polygon, AgreesWithPairwiseCheckOnGridPolygons) {
    std::mt19937 gen(3);
    std::uniform_int_distribution<int> c(0, 4), len(3, 9);
    int simple = 0;
    for (int t = 0; t < 4000; ++t) {
        std::vector<Pnt2> pts(len(gen));
        for (Pnt2& p : pts) p = Pnt2(c(gen), c(gen));
        // CPolygon drops a closing point, while BruteSimple would see an edge of length 0 there,
        // so the two could disagree.
        if (pts.back().x == pts.front().x && pts.back().y == pts.front().y) continue;
        bool expect = BruteSimple(pts);
        simple += expect;
        ASSERT_EQ(CPolygon(List(pts)).IsSimplePolygon(), expect) << "case " << t;
    }
    EXPECT_GT(simple, 50);
}

TEST(Polygon, AgreesWithGeosOnRandomPolygons) {
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> u(0, 1);
    std::uniform_int_distribution<int> len(4, 14);
    std::vector<std::vector<Pnt2>> polys(400);
    std::ostringstream in;
    // Seventeen significant digits carry a double through text unchanged, so both sides judge the
    // same polygon.
    in.precision(17);
    for (auto& poly : polys) {
        poly.resize(len(gen));
        for (Pnt2& p : poly) {
            p = Pnt2(u(gen), u(gen));
            in << p.x << ' ' << p.y << ' ';
        }
        in << '\n';
    }
    const char* script =
        "import sys\n"
        "from shapely.geometry import LinearRing\n"
        "out = open(sys.argv[2], 'w')\n"
        "for line in open(sys.argv[1]):\n"
        "    v = [float(t) for t in line.split()]\n"
        "    ring = LinearRing(list(zip(v[0::2], v[1::2])))\n"
        "    out.write('1\\n' if ring.is_simple else '0\\n')\n";
    std::string result;
    ASSERT_TRUE(geomtest::RunShapely(script, in.str(), result));
    std::istringstream answers(result);
    int simple = 0;
    for (std::size_t i = 0; i < polys.size(); ++i) {
        // Stays -1 when the script wrote fewer answers than there are polygons, because the read
        // then meets the end of the text.
        int geos = -1;
        answers >> geos;
        ASSERT_NE(geos, -1);
        simple += geos;
        EXPECT_EQ(CPolygon(List(polys[i])).IsSimplePolygon(), geos == 1) << "polygon " << i;
    }
    EXPECT_GT(simple, 20);
}
