// Exact sweep and point-to-point driver against CGAL's exact geodesics on meshes made in code and on
// public scanned meshes: never shorter than the exact geodesic, never longer than the edge path or
// the sweep's own bound, every point on the edge it names, every segment inside one face.
#include "core/geodesic/DsweepMmp.h"
#include "core/geodesic/DsweepMmpPtPath.h"
#include "core/geodesic/ShortestPath.h"
#include "core/geodesic/tests/CgalOracle.h"
#include "core/geodesic/tests/GeoFixtures.h"
#include "testsupport/Sanitizer.h"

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

double MeshSize(const ZBaseMesh& m) {
    Pnt3 lo = m.GetV(0).Co3d(), hi = lo;
    for (int v = 0; v < m.GetVSize(); ++v) {
        lo = qorb::Min(lo, m.GetV(v).Co3d());
        hi = qorb::Max(hi, m.GetV(v).Co3d());
    }
    return (hi - lo).GetLength();
}

// The driver on one pair, its path checked; the length, or -1 without a path.
double DriverLength(ZBaseMesh& m, int from, int to, double eps) {
    CDsweepMmpPtPath driver;
    driver.CleanData();
    driver.SetData(&m, from, to);
    driver.DoDSweep();
    if (!driver.IsSweepSuccess()) {
        EXPECT_EQ(driver.GetShortestPathLength(), 0);
        EXPECT_EQ(driver.GetPathResult(), CDsweepMmp::kNoPath);
        return -1;
    }
    EXPECT_EQ(driver.GetPathResult(), CDsweepMmp::kExact);
    // The exact sweep alone answers every pair (the ends of one edge need no sweep).
    EXPECT_TRUE(driver.GetRoad() == CDsweepMmpPtPath::kRoadExact || driver.GetRoad() == CDsweepMmpPtPath::kRoadAdjacent);
    const double len = CheckPath(m, from, to, driver.GetShortestPathPoint(), driver.GetShortestPathEdgeV1ID(),
                                 driver.GetShortestPathEdgeV2ID(), driver.GetShortestPathFaceID(), eps);
    EXPECT_NEAR(len, driver.GetShortestPathLength(), 1e-9 * (1 + len));
    return driver.GetShortestPathLength();
}

struct Pair {
    int from, to;
    double exact;
};

// `sources` random sources with `targetsPerSource` random targets each, with CGAL's distances.
std::vector<Pair> CgalPairs(const ZBaseMesh& m, int sources, int targetsPerSource, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pick(0, m.GetVSize() - 1);
    std::vector<Pair> out;
    for (int s = 0; s < sources; ++s) {
        int from = pick(rng);
        while (m.GetV(from).GetAdjFSize() == 0) from = pick(rng);
        std::vector<int> targets;
        while (int(targets.size()) < targetsPerSource) {
            int to = pick(rng);
            if (to != from && m.GetV(to).GetAdjFSize() > 0) targets.push_back(to);
        }
        std::vector<double> exact = cgal_oracle::Geodesics(m, from, targets);
        EXPECT_EQ(exact.size(), targets.size()) << "CGAL refused the mesh";
        for (size_t k = 0; k < exact.size(); ++k) out.push_back({from, targets[k], exact[k]});
    }
    return out;
}

// Runs the plain exact sweep and the driver on random pairs. The driver gives every pair of one
// connected part its exact geodesic; the plain sweep (its pseudo-source generations capped on long
// paths) may come back empty or longer, and is held to that only where `tight` (no saddles).
void CompareWithCgal(const char* name, ZBaseMesh& m, int sources, int targetsPerSource, bool tight, unsigned seed = 7) {
    ASSERT_GT(m.GetFSize(), 0) << name;
    const double eps = 1e-9 * (1 + MeshSize(m));
    Stats sweepStats, driverStats;
    for (const Pair& p : CgalPairs(m, sources, targetsPerSource, seed)) {
        SCOPED_TRACE(std::string(name) + " " + std::to_string(p.from) + " -> " + std::to_string(p.to));
        CShortestPath sp(&m, p.from, p.to);
        sp.DoDSweep();
        ASSERT_TRUE(sp.IsSweepSuccess());
        const double edgePath = sp.GetShortestPathLength();

        CDsweepMmp sweep(&m, p.from, p.to);
        sweep.DoDSweep();
        if (!sweep.IsSweepSuccess()) {
            EXPECT_NE(sweep.GetDepthCap(), -1);
            EXPECT_EQ(sweep.GetShortestPathLength(), 0);
            EXPECT_EQ(sweep.GetPathResult(), CDsweepMmp::kNoPath);
            ++sweepStats.failed;
        } else {
            const double len = CheckPath(m, p.from, p.to, sweep.GetShortestPathPoint(), sweep.GetShortestPathEdgeV1ID(),
                                         sweep.GetShortestPathEdgeV2ID(), sweep.GetShortestPathFaceID(), eps);
            EXPECT_NEAR(len, sweep.GetShortestPathLength(), 1e-9 * (1 + len));
            EXPECT_GE(sweep.GetShortestPathLength(), p.exact * (1 - 1e-9));
            EXPECT_LE(sweep.GetShortestPathLength(), edgePath * (1 + 1e-9));
            if (tight) {
                EXPECT_NEAR(sweep.GetShortestPathLength(), p.exact, 1e-5 * p.exact);
            }
            sweepStats.Add(sweep.GetShortestPathLength(), p.exact);
        }

        const double len = DriverLength(m, p.from, p.to, eps);
        EXPECT_GT(len, 0) << "no path";
        if (len < 0) continue;
        EXPECT_NEAR(len, p.exact, 1e-9 * p.exact);
        EXPECT_LE(len, edgePath * (1 + 1e-9));
        driverStats.Add(len, p.exact);
    }
    std::printf("%s (%d faces): sweep %d/%d within 1e-6, worst +%.2e, %d without path; driver %d/%d, worst +%.2e\n",
                name, m.GetFSize(), sweepStats.exactWithin1e6, sweepStats.pairs, sweepStats.worst, sweepStats.failed,
                driverStats.exactWithin1e6, driverStats.pairs, driverStats.worst);
}

// The mesh copies every scanned mesh is also checked on: the geodesics scale with the mesh and
// do not move with it, so CGAL's lengths on the mesh as loaded serve for all of them.
struct MeshCopy {
    const char* name;
    double scale;
    Pnt3 shift;
};
const MeshCopy kCopies[] = {
    {"as loaded", 1, Pnt3(0, 0, 0)},
    {"x1000", 1000, Pnt3(0, 0, 0)},
    {"x0.001", 0.001, Pnt3(0, 0, 0)},
    {"shifted", 1, Pnt3(1e3, -2e3, 5e2)},
};

// Seeds of the random pairs of every scanned mesh. The sanitizer build, some ten times slower,
// runs the first of them; the optimized build all three.
#ifdef CORVANE_ADDRESS_SANITIZER
constexpr unsigned kSeeds[] = {11};
#else
constexpr unsigned kSeeds[] = {11, 12, 13};
#endif

// A public scanned mesh as the program loads it: the driver against CGAL on `sources` x
// `targetsPerSource` random pairs per seed (and `extra` pairs named by their vertices), on the mesh
// and on its scaled and moved copies; every length within 1e-9 of CGAL's.
void ScannedAgainstCgal(const char* name, const geofix::Soup& soup, int sources, int targetsPerSource,
                        size_t minConnected = 30, const std::vector<std::pair<int, int>>& extra = {}) {
    ZBaseMesh m = geofix::BuildLoaded(soup);
    ASSERT_GT(m.GetFSize(), 0) << name;
    std::vector<Pair> pairs;
    for (unsigned seed : kSeeds) {
        const std::vector<Pair> some = CgalPairs(m, sources, targetsPerSource, seed);
        pairs.insert(pairs.end(), some.begin(), some.end());
    }
    for (const auto& [from, to] : extra) {
        const std::vector<double> exact = cgal_oracle::Geodesics(m, from, {to});
        ASSERT_EQ(exact.size(), 1u) << "CGAL refused the mesh";
        pairs.push_back({from, to, exact[0]});
    }
    ASSERT_GE(pairs.size(), size_t(sources * targetsPerSource));
    // Which pairs lie on one part of the mesh.
    std::vector<bool> joined;
    for (const Pair& p : pairs) {
        CShortestPath sp(&m, p.from, p.to);
        sp.DoDSweep();
        joined.push_back(sp.IsSweepSuccess());
    }
    for (const MeshCopy& copy : kCopies) {
        ZBaseMesh c = m;
        for (int v = 0; v < c.GetVSize(); ++v) c.GetV(v).Co3d() = c.GetV(v).Co3d() * copy.scale + copy.shift;
        const double eps = 1e-9 * (MeshSize(c) + copy.shift.GetLength());
        Stats stats;
        size_t connected = 0;
        for (size_t i = 0; i < pairs.size(); ++i) {
            const Pair& p = pairs[i];
            SCOPED_TRACE(std::string(name) + " " + copy.name + " " + std::to_string(p.from) + " -> " +
                         std::to_string(p.to));
            const double len = DriverLength(c, p.from, p.to, eps);
            if (!joined[i]) {
                // Different parts of the mesh: no geodesic, and none claimed.
                ASSERT_LT(len, 0);
                continue;
            }
            ASSERT_GT(len, 0) << "no path";
            ++connected;
            if (p.exact < 0) continue;  // CGAL split the mesh at a vertex joining two sheets: no oracle
            const double exact = p.exact * copy.scale;
            ASSERT_NEAR(len, exact, 1e-9 * exact);
            stats.Add(len, exact);
        }
        EXPECT_GE(connected, minConnected) << name << ": pairs on one part of the mesh";
        std::printf("%s %s (%d faces): %d pairs within 1e-9 of CGAL, worst %+.2e\n", name, copy.name, m.GetFSize(),
                    stats.pairs, stats.worst);
    }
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

// Public scanned meshes of different sizes from three sources, each as InitMesh scales it. The
// assimp model is glued from pieces of mixed orientation, joined at single vertices in places.
TEST(GeodesicOracle, ScannedMeshes) {
    geofix::Soup bunny = geofix::ReadBunny();
    ASSERT_FALSE(bunny.tris.empty()) << "test data bunny.off missing";
    ScannedAgainstCgal("bunny", bunny, 4, 10);
    geofix::Soup wuson = geofix::ReadAssimpOff("Wuson");
    if (wuson.tris.empty()) GTEST_SKIP() << "assimp-testmodels not installed";
    // Several parts: more targets, for enough pairs on one part.
    ScannedAgainstCgal("wuson", wuson, 4, 16, 25);
    geofix::Soup head = geofix::ReadCgalDemoOff("head");
    if (head.tris.empty()) GTEST_SKIP() << "libcgal-demo data not installed";
    ScannedAgainstCgal("head", head, 4, 10);
    ScannedAgainstCgal("elephant", geofix::ReadCgalDemoOff("elephant"), 4, 10);
    // Equal source distances on one edge (a source's light passing a vertex on both sides) once
    // gave this pair a path 2.3e-6 too long.
    ScannedAgainstCgal("bull", geofix::ReadCgalDemoOff("bull"), 4, 10, 30, {{2509, 5608}, {5608, 2509}});
    // CGAL builds its whole sequence tree per source: few sources, many targets on the large mesh.
    ScannedAgainstCgal("homer", geofix::ReadCgalDemoOff("homer"), 2, 20);
}
