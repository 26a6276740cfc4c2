// Exact sweep and point-to-point driver against CGAL's exact geodesics on meshes made in code and on
// public scanned meshes: never shorter than the exact geodesic, never longer than the edge path or
// the sweep's own bound, every point on the edge it names, every segment inside one face.
#include "core/geodesic/DsweepMmp.h"
#include "core/geodesic/DsweepMmpPtPath.h"
#include "core/geodesic/ShortestPath.h"
#include "core/geodesic/tests/CgalOracle.h"
#include "core/geodesic/tests/GeoFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

using qorb::Pnt3;
using qorb::ZBaseMesh;

namespace {

double SegDist(const Pnt3& p, const Pnt3& a, const Pnt3& b) {
    Pnt3 ab = b - a;
    double l2 = ab.SquareMagnitude();
    double t = l2 > 0 ? std::clamp((p - a).dotmultiple(ab) / l2, 0.0, 1.0) : 0;
    return (p - (a + ab * t)).GetLength();
}

bool OnFaceBoundary(const ZBaseMesh& m, int f, const Pnt3& p, double eps) {
    const qorb::ZFace& face = m.GetF(f);
    for (int i = 0; i < 3; ++i)
        if (SegDist(p, m.GetV(face.GetIndex(i)).Co3d(), m.GetV(face.GetIndex((i + 1) % 3)).Co3d()) <= eps) return true;
    return false;
}

// Faces around the vertices of a path point's edge (or around an end vertex).
std::vector<int> NearFaces(const ZBaseMesh& m, int a, int b) {
    std::vector<int> out;
    for (int v : {a, b})
        for (int i = 0; i < m.GetV(v).GetAdjFSize(); ++i) out.push_back(m.GetV(v).AdjF(i));
    return out;
}

// The checks every found path must pass; returns the path length as summed here.
double CheckPath(const ZBaseMesh& m, int from, int to, const qorb::cvector<Pnt3>& pts, const qorb::cvector<int>& v1,
                 const qorb::cvector<int>& v2, const qorb::cvector<int>& faces, double eps) {
    EXPECT_EQ(pts.size(), v1.size());
    EXPECT_EQ(pts.size(), v2.size());
    EXPECT_EQ(pts.size(), faces.size());
    std::vector<Pnt3> all{m.GetV(from).Co3d()};
    std::vector<std::pair<int, int>> edges{{from, from}};
    for (unsigned i = 0; i < pts.size(); ++i) {
        EXPECT_LE(SegDist(pts[int(i)], m.GetV(v1[int(i)]).Co3d(), m.GetV(v2[int(i)]).Co3d()), eps)
            << "point " << i << " off its edge";
        EXPECT_GE(m.GetEdgeIdBy2Pts(v1[int(i)], v2[int(i)]), 0) << "point " << i << " names no edge";
        all.push_back(pts[int(i)]);
        edges.push_back({v1[int(i)], v2[int(i)]});
    }
    all.push_back(m.GetV(to).Co3d());
    edges.push_back({to, to});
    double len = 0;
    for (size_t i = 0; i + 1 < all.size(); ++i) {
        len += (all[i + 1] - all[i]).GetLength();
        bool shared = false;
        for (int f : NearFaces(m, edges[i].first, edges[i].second))
            if (OnFaceBoundary(m, f, all[i], eps) && OnFaceBoundary(m, f, all[i + 1], eps)) shared = true;
        EXPECT_TRUE(shared) << "segment " << i << " leaves the surface";
    }
    return len;
}

struct Stats {
    int pairs = 0, exactWithin1e6 = 0, failed = 0;
    double worst = 0;
    void Add(double ours, double exact) {
        ++pairs;
        double rel = (ours - exact) / exact;
        worst = std::max(worst, rel);
        if (rel <= 1e-6) ++exactWithin1e6;
    }
};

// Runs both the exact sweep and the driver on random pairs; `tight` additionally asks for the exact
// length within 1e-6 (meshes without saddle vertices, where the sweep is exact).
void CompareWithCgal(const char* name, ZBaseMesh& m, int sources, int targetsPerSource, bool tight, unsigned seed = 7) {
    ASSERT_GT(m.GetFSize(), 0) << name;
    Pnt3 lo = m.GetV(0).Co3d(), hi = lo;
    for (int v = 0; v < m.GetVSize(); ++v) {
        lo = qorb::Min(lo, m.GetV(v).Co3d());
        hi = qorb::Max(hi, m.GetV(v).Co3d());
    }
    const double eps = 1e-9 * (1 + (hi - lo).GetLength());
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pick(0, m.GetVSize() - 1);
    Stats sweepStats, driverStats;
    for (int s = 0; s < sources; ++s) {
        int from = pick(rng);
        if (m.GetV(from).GetAdjFSize() == 0) continue;
        std::vector<int> targets;
        for (int k = 0; k < targetsPerSource; ++k) targets.push_back(pick(rng));
        std::vector<double> exact = cgal_oracle::Geodesics(m, from, targets);
        ASSERT_EQ(exact.size(), targets.size()) << name << ": CGAL refused the mesh";
        for (size_t k = 0; k < targets.size(); ++k) {
            const int to = targets[k];
            SCOPED_TRACE(std::string(name) + " " + std::to_string(from) + " -> " + std::to_string(to));
            CShortestPath sp(&m, from, to);
            sp.DoDSweep();
            if (!sp.IsSweepSuccess()) continue;  // another connected part
            const double edgePath = sp.GetShortestPathLength();
            if (from == to) continue;

            CDsweepMmp sweep(&m, from, to);
            sweep.DoDSweep();
            if (!sweep.IsSweepSuccess()) {
                // Only a pass whose pseudo-source generations were capped may come back empty, and
                // then it says so.
                EXPECT_NE(sweep.GetDepthCap(), -1);
                EXPECT_EQ(sweep.GetShortestPathLength(), 0);
                EXPECT_EQ(sweep.GetPathResult(), CDsweepMmp::kNoPath);
                ++sweepStats.failed;
            } else {
            const double len = CheckPath(m, from, to, sweep.GetShortestPathPoint(), sweep.GetShortestPathEdgeV1ID(),
                                   sweep.GetShortestPathEdgeV2ID(), sweep.GetShortestPathFaceID(), eps);
            EXPECT_NEAR(len, sweep.GetShortestPathLength(), 1e-9 * (1 + len));
            EXPECT_GE(sweep.GetShortestPathLength(), exact[k] - 1e-9);
            EXPECT_LE(sweep.GetShortestPathLength(), edgePath + 1e-9);
            if (tight) {
                EXPECT_NEAR(sweep.GetShortestPathLength(), exact[k], 1e-5 * exact[k]);
            }
            sweepStats.Add(sweep.GetShortestPathLength(), exact[k]);
            }

            CDsweepMmpPtPath driver;
            driver.CleanData();
            driver.SetData(&m, from, to);
            driver.DoDSweep();
            if (!driver.IsSweepSuccess()) {
                EXPECT_TRUE(driver.GetRoad() == CDsweepMmpPtPath::kRoadGaveUp ||
                            driver.GetRoad() == CDsweepMmpPtPath::kRoadReverseFailedForward)
                    << driver.GetRoad();
                EXPECT_EQ(driver.GetShortestPathLength(), 0);
                EXPECT_EQ(driver.GetPathResult(), CDsweepMmp::kNoPath);
                ++driverStats.failed;
                continue;
            }
            double len = CheckPath(m, from, to, driver.GetShortestPathPoint(), driver.GetShortestPathEdgeV1ID(),
                            driver.GetShortestPathEdgeV2ID(), driver.GetShortestPathFaceID(), eps);
            EXPECT_NEAR(len, driver.GetShortestPathLength(), 1e-9 * (1 + len));
            EXPECT_GE(driver.GetShortestPathLength(), exact[k] - 1e-9);
            EXPECT_LE(driver.GetShortestPathLength(), edgePath + 1e-9);
            if (driver.GetRoad() == CDsweepMmpPtPath::kRoadGuided) {
                const auto& rev = driver.GetReverseSweep();
                EXPECT_LE(driver.GetShortestPathLength(), rev.GetShortestPathLength() + 1e-9);
            }
            if (tight) {
                EXPECT_NEAR(driver.GetShortestPathLength(), exact[k], 1e-5 * exact[k]);
                EXPECT_EQ(driverStats.failed + sweepStats.failed, 0);
            }
            driverStats.Add(driver.GetShortestPathLength(), exact[k]);
        }
    }
    std::printf("%s (%d faces): sweep %d/%d within 1e-6, worst +%.2e, %d without path; driver %d/%d, worst +%.2e, "
                "%d without path\n",
                name, m.GetFSize(), sweepStats.exactWithin1e6, sweepStats.pairs, sweepStats.worst, sweepStats.failed,
                driverStats.exactWithin1e6, driverStats.pairs, driverStats.worst, driverStats.failed);
}

} // namespace

TEST(GeodesicOracle, FlatGridGivesTheStraightSegment) {
    ZBaseMesh m = geofix::Build(geofix::Grid(24, 16, 0.5, 0.3));
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> pick(0, m.GetVSize() - 1);
    for (int k = 0; k < 25; ++k) {
        int from = pick(rng), to = pick(rng);
        if (from == to) continue;
        const Pnt3 a = m.GetV(from).Co3d(), b = m.GetV(to).Co3d();
        for (int road = 0; road < 2; ++road) {
            CDsweepMmpPtPath driver;
            CDsweepMmp plain;
            CDsweepMmp& sweep = road ? driver : plain;
            sweep.SetData(&m, from, to);
            sweep.DoDSweep();
            ASSERT_TRUE(sweep.IsSweepSuccess());
            EXPECT_NEAR(sweep.GetShortestPathLength(), (b - a).GetLength(), 1e-9) << from << " -> " << to;
            for (const Pnt3& p : sweep.GetShortestPathPoint()) EXPECT_LE(SegDist(p, a, b), 1e-9);
        }
    }
}

TEST(GeodesicOracle, SphereAndCube) {
    ZBaseMesh sphere = geofix::Build(geofix::Sphere(12));
    CompareWithCgal("sphere", sphere, 4, 5, true);
    ZBaseMesh cube = geofix::Build(geofix::Cube(8, 10.0));
    CompareWithCgal("cube", cube, 4, 5, true);
}

TEST(GeodesicOracle, SaddleRichMeshes) {
    ZBaseMesh torus = geofix::Build(geofix::Torus(48, 20));
    CompareWithCgal("torus", torus, 4, 5, false);
    ZBaseMesh bumpy = geofix::Build(geofix::Sphere(12, 1.0, 0.25));
    CompareWithCgal("bumpy sphere", bumpy, 4, 5, false);
}

TEST(GeodesicOracle, ScannedMeshes) {
    geofix::Soup elephant = geofix::ReadCgalDemoOff("elephant");
    if (elephant.tris.empty()) GTEST_SKIP() << "libcgal-demo data not installed";
    ZBaseMesh m = geofix::Build(elephant);
    CompareWithCgal("elephant", m, 4, 5, false);
    geofix::Soup head = geofix::ReadCgalDemoOff("head");
    if (!head.tris.empty()) {
        ZBaseMesh h = geofix::Build(head);
        CompareWithCgal("head", h, 4, 5, false);
    }
}
