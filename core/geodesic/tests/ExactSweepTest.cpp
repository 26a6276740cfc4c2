// The uncapped exact sweep on its own: its answers without a path, its bound, and paths that bend
// around the corners of a hole (boundary vertices) against CGAL.
#include "core/geodesic/DsweepExact.h"
#include "core/geodesic/tests/CgalOracle.h"
#include "core/geodesic/tests/GeoFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using qorb::Pnt3;
using qorb::ZBaseMesh;

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();

// A 12 x 12 grid of unit squares with the 4 x 4 squares in its middle cut out.
geofix::Soup GridWithHole() {
    geofix::Soup s = geofix::Grid(12, 12, 1.0);
    std::vector<std::array<int, 3>> kept;
    for (const auto& t : s.tris) {
        Pnt3 c = (s.pts[size_t(t[0])] + s.pts[size_t(t[1])] + s.pts[size_t(t[2])]) / 3.0;
        if (!(c.x > 4 && c.x < 8 && c.y > 4 && c.y < 8)) kept.push_back(t);
    }
    s.tris = kept;
    return s;
}
} // namespace

TEST(ExactSweep, NoPathCases) {
    // Two tetrahedra apart: vertices 0-3 and 4-7.
    geofix::Soup s;
    for (double off : {0.0, 10.0}) {
        s.pts.push_back(Pnt3(off, 0, 0));
        s.pts.push_back(Pnt3(off + 1, 0, 0));
        s.pts.push_back(Pnt3(off, 1, 0));
        s.pts.push_back(Pnt3(off, 0, 1));
    }
    for (int b : {0, 4}) {
        s.tris.push_back({b, b + 2, b + 1});
        s.tris.push_back({b, b + 1, b + 3});
        s.tris.push_back({b, b + 3, b + 2});
        s.tris.push_back({b + 1, b + 2, b + 3});
    }
    ZBaseMesh m = geofix::Build(s);
    struct Case {
        int from, to;
        double bound;
        bool found;
    } cases[] = {
        {0, 5, kInf, false},  // different parts of the mesh
        {0, 8, kInf, false},  // no such vertex
        {-1, 2, kInf, false},
        {1, 1, kInf, true},   // the same vertex: found, nothing crossed
        {1, 2, kInf, true},   // one edge
        {1, 2, 1.0, false},   // nothing shorter than the bound (the edge is sqrt 2 long)
    };
    for (const Case& c : cases) {
        CDsweepExact sweep;
        EXPECT_EQ(sweep.Run(m, c.from, c.to, c.bound), c.found) << c.from << " -> " << c.to;
        EXPECT_TRUE(sweep.Points().empty());
        if (c.found && c.from != c.to) {
            EXPECT_NEAR(sweep.Length(), std::sqrt(2.0), 1e-12);
        }
    }
}

TEST(ExactSweep, BoundOnlyPrunes) {
    ZBaseMesh m = geofix::Build(geofix::Torus(48, 20));
    CDsweepExact free;
    ASSERT_TRUE(free.Run(m, 3, 500, kInf));
    const double len = free.Length();
    CDsweepExact tight;
    ASSERT_TRUE(tight.Run(m, 3, 500, len * (1 + 1e-9)));
    EXPECT_NEAR(tight.Length(), len, 1e-12 * len);
    EXPECT_LE(tight.Windows(), free.Windows());
    CDsweepExact below;
    EXPECT_FALSE(below.Run(m, 3, 500, len * (1 - 1e-6)));
}

TEST(ExactSweep, AroundTheCornersOfAHole) {
    ZBaseMesh m = geofix::Build(GridWithHole());
    // Across the hole: from (2, 6) to (10, 6) and from (3, 3) to (9, 9), around its corners.
    auto id = [](int i, int j) { return j * 13 + i; };
    const int pairs[][2] = {{id(2, 6), id(10, 6)}, {id(3, 3), id(9, 9)}, {id(6, 2), id(6, 10)}, {id(0, 5), id(12, 7)}};
    for (const auto& p : pairs) {
        std::vector<double> exact = cgal_oracle::Geodesics(m, p[0], {p[1]});
        ASSERT_EQ(exact.size(), 1u);
        CDsweepExact sweep;
        ASSERT_TRUE(sweep.Run(m, p[0], p[1], kInf));
        EXPECT_NEAR(sweep.Length(), exact[0], 1e-9 * exact[0]) << p[0] << " -> " << p[1];
        // The path passes through the corner vertices of the hole it bends around.
        bool corner = false;
        for (const Pnt3& q : sweep.Points())
            for (double cx : {4.0, 8.0})
                for (double cy : {4.0, 8.0}) corner |= (q - Pnt3(cx, cy, 0)).GetLength() < 1e-9;
        EXPECT_TRUE(corner) << p[0] << " -> " << p[1];
    }
}
