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

namespace {
using Light = CDsweepExact::EdgeLight;

struct Kept {
    bool left;
    double lo, hi;
};

// The hull of what is left to a where b is not nearer, found by sampling and bisection: a check
// independent of the root formulas. Without an overlap, a is left as it is.
Kept KeptBySampling(const Light& a, const Light& b) {
    // The source distances apart first: large ones would round the difference away.
    auto diff = [&](double u) { return (b.sigma - a.sigma) + (std::hypot(u - b.x, b.y) - std::hypot(u - a.x, a.y)); };
    const double lo = std::max(a.lo, b.lo), hi = std::min(a.hi, b.hi);
    double keepLo = kInf, keepHi = -kInf;
    auto keep = [&](double u0, double u1) {
        if (u1 > u0) keepLo = std::min(keepLo, u0), keepHi = std::max(keepHi, u1);
    };
    if (!(hi > lo)) return {true, a.lo, a.hi};
    keep(a.lo, lo);
    keep(hi, a.hi);
    const int n = 20000;
    auto at = [&](int i) { return lo + (hi - lo) * i / n; };
    for (int i = 0; i < n; ++i) {
        double u0 = at(i), u1 = at(i + 1);
        const bool k0 = diff(u0) >= 0, k1 = diff(u1) >= 0;
        if (k0 && k1) keep(u0, u1);
        else if (k0 != k1) {
            // The crossing, to rounding.
            for (int j = 0; j < 100; ++j) {
                const double m = (u0 + u1) / 2;
                ((diff(m) >= 0) == k0 ? u0 : u1) = m;
            }
            if (k0) keep(at(i), u0);
            else keep(u1, at(i + 1));
        }
    }
    return {keepHi > keepLo, keepLo, keepHi};
}
} // namespace

TEST(ExactSweep, OverlapCutsInDegenerateCases) {
    // On an edge of length 1, in the edge's frame: a and b as (x, y, sigma, lo, hi).
    struct Case {
        const char* name;
        Light a, b;
        bool sameSource;
    } cases[] = {
        // Equal source distances: the bisector cuts the edge, a linear equation.
        {"equal distances, mirrored", {0.2, 0.3, 1, 0, 1}, {0.8, 0.3, 1, 0, 1}, false},
        {"equal distances, apart in height", {0.2, 0.1, 1, 0, 1}, {0.7, 0.4, 1, 0, 1}, false},
        {"equal distances, one source's light around a vertex", {0.35, 0.2, 0.6, 0.1, 0.9}, {0.45, 0.25, 0.6, 0.2, 1}, true},
        {"equal distances, sources nearly level", {0.5 - 1e-7, 0.3, 0, 0, 1}, {0.5 + 1e-7, 0.3, 0, 0, 1}, false},
        // A source on the edge's line: light along the edge.
        {"source on the line", {-0.5, 0, 0, 0, 1}, {0.5, 0.4, 0.1, 0, 1}, false},
        {"both sources on the line", {-0.5, 0, 0, 0, 1}, {1.5, 0, 0, 0, 1}, false},
        {"source on the edge itself", {0.3, 0, 0.2, 0, 1}, {0.6, 0.5, 0.1, 0, 1}, false},
        // Windows of zero width, and windows that do not overlap.
        {"zero-width cutter", {0.2, 0.3, 0, 0, 1}, {0.4, 0.1, 0, 0.5, 0.5}, false},
        {"zero-width window", {0.2, 0.3, 0, 0.5, 0.5}, {0.4, 0.1, 0, 0, 1}, false},
        {"apart", {0.2, 0.3, 0, 0, 0.4}, {0.4, 0.1, 0, 0.6, 1}, false},
        // The difference of source distances equal to the distance of the sources along the edge
        // (no quadratic term), and just below it.
        {"no quadratic term", {0, 0.5, 0, 0, 1}, {1, 0.5, 1, 0, 1}, false},
        {"nearly no quadratic term", {0, 0.5, 0, 0, 1}, {1, 0.5, 0.9, 0, 1}, false},
        // A general crossing, one window nearer everywhere, and the same light twice.
        {"general", {0.2, 0.3, 0, 0, 1}, {0.9, 0.2, 0.1, 0, 1}, false},
        {"b nearer everywhere", {0.5, 0.8, 0.2, 0.2, 0.8}, {0.5, 0.1, 0, 0, 1}, false},
        {"same light, same source", {0.5, 0.3, 0.1, 0.2, 0.7}, {0.5, 0.3, 0.1, 0, 1}, true},
        {"same light, other source", {0.5, 0.3, 0.1, 0.2, 0.7}, {0.5, 0.3, 0.1, 0, 1}, false},
    };
    // Each case on an edge of length 1, 1e-4 and 1e4, and with both source distances far larger
    // than the edge (the rounding of a path long before it reaches this edge).
    for (const Case& c : cases) {
        for (double scale : {1.0, 1e-4, 1e4}) {
            for (double offset : {0.0, 1e3}) {
                SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale) + " offset " +
                             std::to_string(offset));
                auto scaled = [&](Light l) {
                    return Light{l.x * scale, l.y * scale, (l.sigma + offset) * scale, l.lo * scale, l.hi * scale};
                };
                const Light a = scaled(c.a), b = scaled(c.b);
                double lo = 0, hi = 0;
                const bool left = CDsweepExact::KeptPart(a, b, c.sameSource, lo, hi);
                if (c.sameSource && std::string(c.name).find("same light") == 0) {
                    // Just as near throughout: the light of one source goes once.
                    EXPECT_FALSE(left);
                    continue;
                }
                const Kept want = KeptBySampling(a, b);
                ASSERT_EQ(left, want.left);
                if (!left) continue;
                EXPECT_NEAR(lo, want.lo, 1e-9 * scale);
                EXPECT_NEAR(hi, want.hi, 1e-9 * scale);
            }
        }
    }
}
