// The edge-graph path against a plain Dijkstra, its edge cases, and the unfolding along it.
#include "core/geodesic/ShortestPath.h"
#include "core/geodesic/tests/GeoFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <queue>
#include <random>

using qorb::Pnt2;
using qorb::Pnt3;
using qorb::ZBaseMesh;

namespace {
// Reference distances by a textbook Dijkstra over the face list.
std::vector<double> Reference(const geofix::Soup& s, int from) {
    std::vector<std::vector<std::pair<int, double>>> adj(s.pts.size());
    for (auto& t : s.tris)
        for (int i = 0; i < 3; ++i) {
            int a = t[size_t(i)], b = t[size_t((i + 1) % 3)];
            double w = (s.pts[size_t(a)] - s.pts[size_t(b)]).GetLength();
            adj[size_t(a)].push_back({b, w});
            adj[size_t(b)].push_back({a, w});
        }
    std::vector<double> d(s.pts.size(), INFINITY);
    using QE = std::pair<double, int>;
    std::priority_queue<QE, std::vector<QE>, std::greater<QE>> q;
    d[size_t(from)] = 0;
    q.push({0, from});
    while (!q.empty()) {
        auto [du, u] = q.top();
        q.pop();
        if (du > d[size_t(u)]) continue;
        for (auto [v, w] : adj[size_t(u)])
            if (du + w < d[size_t(v)]) q.push({d[size_t(v)] = du + w, v});
    }
    return d;
}
} // namespace

TEST(ShortestPath, LengthsEqualPlainDijkstra) {
    geofix::Soup soups[] = {geofix::Grid(15, 11, 1.0, 0.35, 4), geofix::Sphere(6, 1.0, 0.2), geofix::Torus(20, 9)};
    std::mt19937 rng(2);
    for (const geofix::Soup& s : soups) {
        ZBaseMesh m = geofix::Build(s);
        std::uniform_int_distribution<int> pick(0, m.GetVSize() - 1);
        for (int k = 0; k < 10; ++k) {
            int from = pick(rng), to = pick(rng);
            if (from == to) continue;
            CShortestPath sp(&m, from, to);
            sp.DoDSweep();
            ASSERT_TRUE(sp.IsSweepSuccess());
            EXPECT_NEAR(sp.GetShortestPathLength(), Reference(s, from)[size_t(to)], 1e-9);
            const auto& path = sp.GetShortestPath();
            EXPECT_EQ(path[0], from);
            EXPECT_EQ(path[int(path.size()) - 1], to);
            for (unsigned i = 1; i < path.size(); ++i) EXPECT_GE(m.GetEdgeIdBy2Pts(path[int(i) - 1], path[int(i)]), 0);
        }
    }
}

TEST(ShortestPath, EdgeCases) {
    ZBaseMesh m = geofix::Build(geofix::Grid(3, 3));
    // One edge: a two-vertex path of that length.
    CShortestPath sp(&m, 0, 1);
    sp.DoDSweep();
    EXPECT_EQ(sp.GetShortestPath().size(), 2u);
    EXPECT_DOUBLE_EQ(sp.GetShortestPathLength(), 1.0);
    // from = to: the one-vertex path at once, length 0.
    sp.SetData(&m, 5, 5);
    sp.DoDSweep();
    ASSERT_EQ(sp.GetShortestPath().size(), 1u);
    EXPECT_EQ(sp.GetShortestPath()[0], 5);
    EXPECT_EQ(sp.GetShortestPathLength(), 0);
    // Out of range ids and a null mesh: no path.
    for (auto [from, to] : {std::pair{-1, 3}, std::pair{0, m.GetVSize()}}) {
        sp.SetData(&m, from, to);
        sp.DoDSweep();
        EXPECT_FALSE(sp.IsSweepSuccess());
        EXPECT_EQ(sp.GetShortestPathLength(), 0);
    }
    sp.SetData(nullptr, 0, 1);
    sp.DoDSweep();
    EXPECT_FALSE(sp.IsSweepSuccess());
    // Another connected part: no path.
    geofix::Soup two = geofix::Grid(2, 2);
    geofix::Soup other = geofix::Grid(2, 2);
    int off = int(two.pts.size());
    for (Pnt3 p : other.pts) two.pts.push_back(p + Pnt3(10, 0, 0));
    for (auto t : other.tris) two.tris.push_back({t[0] + off, t[1] + off, t[2] + off});
    ZBaseMesh mm = geofix::Build(two);
    sp.SetData(&mm, 0, off + 2);
    sp.DoDSweep();
    EXPECT_FALSE(sp.IsSweepSuccess());
}

TEST(ShortestPath, EqualRoutesKeepTheFirstFound) {
    // A unit square with both diagonals absent: 0-1-3 and 0-2-3 have the same length.
    geofix::Soup s{{Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(0, 1, 0), Pnt3(1, 1, 0), Pnt3(0.5, 0.5, 1)},
                   {{0, 1, 4}, {1, 3, 4}, {3, 2, 4}, {2, 0, 4}}};
    ZBaseMesh m = geofix::Build(s);
    CShortestPath sp(&m, 0, 3);
    sp.DoDSweep();
    ASSERT_EQ(sp.GetShortestPath().size(), 3u);
    const int via = sp.GetShortestPath()[1];
    EXPECT_TRUE(via == 1 || via == 2);
    // The same answer every time, whatever the pool has seen.
    for (int k = 0; k < 5; ++k) {
        CShortestPath again(&m, 0, 3);
        again.DoDSweep();
        EXPECT_EQ(again.GetShortestPath()[1], via);
    }
}

TEST(ShortestPath, EqualRoutesKeepTheOneThroughTheNearerVertex) {
    // 0 -> 1 -> 3 and 0 -> 2 -> 3 both reach 3 at 3, and 4 lies one on beyond 3. Vertex 2 lies
    // nearer the target, so the search towards it takes 2 first; vertex 1, nearer the source, is
    // the one settled first in distance order, and its route is the one kept.
    geofix::Soup s{{Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(0, 2, 0), Pnt3(1, 2, 0), Pnt3(1, 3, 0), Pnt3(3, 3, 0)},
                   {{0, 1, 2}, {1, 3, 2}, {3, 4, 5}}};
    ZBaseMesh m = geofix::Build(s);
    CShortestPath sp(&m, 0, 4);
    sp.DoDSweep();
    ASSERT_EQ(sp.GetShortestPath().size(), 4u);
    EXPECT_EQ(sp.GetShortestPath()[1], 1);
    EXPECT_DOUBLE_EQ(sp.GetShortestPathLength(), 4.0);
}

TEST(ShortestPath, UnfoldingAlongThePathKeepsEdgeLengths) {
    ZBaseMesh m = geofix::Build(geofix::Sphere(5));
    CShortestPath sp(&m, 0, m.GetVSize() / 2);
    sp.DoDSweep();
    ASSERT_TRUE(sp.IsSweepSuccess());
    qorb::cvector<int> ids;
    qorb::cvector<Pnt2> tri, path;
    sp.FlattenTriangleAlongPath(ids, tri, path);
    ASSERT_GT(ids.size(), 0u);
    ASSERT_EQ(ids.size(), tri.size());
    EXPECT_EQ(path.size(), sp.GetShortestPath().size());
    for (unsigned k = 0; k < ids.size(); k += 3)
        for (int i = 0; i < 3; ++i) {
            int a = ids[int(k) + i], b = ids[int(k) + (i + 1) % 3];
            double l2 = std::hypot(tri[int(k) + i].x - tri[int(k) + (i + 1) % 3].x,
                                   tri[int(k) + i].y - tri[int(k) + (i + 1) % 3].y);
            EXPECT_NEAR(l2, (m.GetV(a).Co3d() - m.GetV(b).Co3d()).GetLength(), 1e-9);
        }
    // The unfolded path keeps the lengths of its edges.
    const auto& p = sp.GetShortestPath();
    for (unsigned i = 1; i < path.size(); ++i)
        EXPECT_NEAR(std::hypot(path[int(i)].x - path[int(i) - 1].x, path[int(i)].y - path[int(i) - 1].y),
                    (m.GetV(p[int(i)]).Co3d() - m.GetV(p[int(i) - 1]).Co3d()).GetLength(), 1e-9);
}
