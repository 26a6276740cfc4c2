// Roads of the driver, the discard rule, the saddle threshold, window merging, and the vertex
// distance functions.
#include "core/geodesic/DsweepExact.h"
#include "core/geodesic/DsweepMmp.h"
#include "core/geodesic/DsweepMmpPtPath.h"
#include "core/geodesic/ShortestPath.h"
#include "core/geodesic/ShortestPathMmp.h"
#include "core/geodesic/VertexShortPath.h"
#include "core/geodesic/tests/GeoFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using qorb::Pnt2;
using qorb::Pnt3;
using qorb::ZBaseMesh;

namespace {
// A sweep with its insertion exposed, for the discard rule.
class OpenSweep : public CDsweepMmp {
public:
    using CDsweepMmp::CDsweepMmp;
    MMPNode* Insert(MMPNode* parent, const MMPEntityTuple& w, double sigma, double bound) {
        m_bound = bound;
        if (m_table.Empty()) m_table.Reset(size_t(m_mesh->GetESize()));
        MMPDistanceTuple3 t(std::hypot(w.S.x - w.E0.x, w.S.y - w.E0.y),
                            std::hypot(w.S.x - w.E1.x, w.S.y - w.E1.y), sigma);
        return InsertNode(m_table, m_open, parent, 1, t, w);
    }
    using CDsweepMmp::PathLowerBound;
    // Inserts a window and compares it with the others of its edge, as propagation does.
    MMPNode* InsertAndCompare(const MMPEntityTuple& w, double sigma) {
        MMPNode* n = Insert(nullptr, w, sigma, 1e9);
        if (n && !IntersectOverlapWindow(m_table, m_open, m_closed, n)) return nullptr;
        return n;
    }
    void CutOverlaps(bool on) { m_cutOverlaps = on; }
    ~OpenSweep() override { ReturnAll(m_open, m_closed); }
    WindowTable m_table;
    OpenList m_open;
    MMPNode* m_closed = nullptr;
};

// The driver with its roads first and the exact sweep after them, as a check of what they found.
class RoadsFirstDriver : public CDsweepMmpPtPath {
public:
    RoadsFirstDriver() { m_exactFirst = false; }
};

geofix::Soup TwoParts() {
    geofix::Soup s = geofix::Grid(2, 2), o = geofix::Grid(2, 2);
    int off = int(s.pts.size());
    for (Pnt3 p : o.pts) s.pts.push_back(p + Pnt3(10, 0, 0));
    for (auto t : o.tris) s.tris.push_back({t[0] + off, t[1] + off, t[2] + off});
    return s;
}
} // namespace

TEST(SweepBehaviour, SameVertexAndAdjacentVertices) {
    ZBaseMesh m = geofix::Build(geofix::Grid(4, 4));
    CDsweepMmpPtPath driver;
    CDsweepMmp plain;
    for (CDsweepMmp* s : {static_cast<CDsweepMmp*>(&driver), &plain}) {
        s->SetData(&m, 7, 7);
        s->DoDSweep();
        EXPECT_TRUE(s->IsSweepSuccess());
        ASSERT_EQ(s->GetShortestPathPoint().size(), 1u);
        EXPECT_EQ(s->GetShortestPathEdgeV1ID().size(), 1u);
        EXPECT_EQ(s->GetShortestPathLength(), 0);
        // Joined by one edge: the edge itself, no crossing, not an absent path.
        s->SetData(&m, 0, 1);
        s->DoDSweep();
        EXPECT_TRUE(s->IsSweepSuccess());
        EXPECT_TRUE(s->GetShortestPathPoint().empty());
        EXPECT_DOUBLE_EQ(s->GetShortestPathLength(), 1.0);
        EXPECT_EQ(s->GetPathResult(), CDsweepMmp::kExact);
        // Invalid ids and other parts: no path, length 0.
        s->SetData(&m, 0, m.GetVSize());
        s->DoDSweep();
        EXPECT_FALSE(s->IsSweepSuccess());
        EXPECT_EQ(s->GetShortestPathLength(), 0);
    }
    EXPECT_EQ(driver.GetRoad(), CDsweepMmpPtPath::kRoadNone);
    ZBaseMesh two = geofix::Build(TwoParts());
    driver.SetData(&two, 0, 12);
    driver.DoDSweep();
    EXPECT_FALSE(driver.IsSweepSuccess());
    qorb::cvector<Pnt3> pts;
    EXPECT_TRUE(DoExactMMP(&m, 0, 1, pts));
    EXPECT_TRUE(pts.empty());
    EXPECT_FALSE(DoExactMMP(&two, 0, 12, pts));
}

TEST(SweepBehaviour, RoadThresholds) {
    EXPECT_TRUE(CDsweepMmpPtPath::UsesDirectRoad(10));
    EXPECT_FALSE(CDsweepMmpPtPath::UsesDirectRoad(11));
    EXPECT_FALSE(CDsweepMmpPtPath::UsesDirectRoad(40));
    using D = CDsweepMmpPtPath;
    EXPECT_EQ(D::DecideAfterReverse(true, 30000), D::kGuide);
    EXPECT_EQ(D::DecideAfterReverse(true, 30001), D::kUseReverse);
    EXPECT_EQ(D::DecideAfterReverse(false, 5000), D::kForwardFallback);
    EXPECT_EQ(D::DecideAfterReverse(false, 5001), D::kGiveUp);
    // The one retry after a failed pass.
    EXPECT_EQ(CDsweepMmp::RetryDepthCap(1, 100), 20);
    EXPECT_EQ(CDsweepMmp::RetryDepthCap(1, 2000), 1);
    EXPECT_EQ(CDsweepMmp::RetryDepthCap(1, 0), 1);
    EXPECT_EQ(CDsweepMmp::RetryDepthCap(-1, 100), -1);
}

TEST(SweepBehaviour, EdgePathOfTenVerticesTakesTheDirectRoadElevenTheReverse) {
    // A strip one square high: along its bottom row the edge path from 0 to k has k + 1 vertices.
    for (int k : {9, 10}) {
        ZBaseMesh m = geofix::Build(geofix::Grid(k + 2, 1));
        CShortestPath sp(&m, 0, k);
        sp.DoDSweep();
        ASSERT_EQ(int(sp.GetShortestPath().size()), k + 1);
        RoadsFirstDriver driver;
        driver.SetData(&m, 0, k);
        driver.DoDSweep();
        EXPECT_EQ(driver.GetRoad(), k == 9 ? CDsweepMmpPtPath::kRoadDirect : CDsweepMmpPtPath::kRoadGuided);
        EXPECT_NEAR(driver.GetShortestPathLength(), k, 1e-9);
        EXPECT_EQ(driver.GetPathResult(), CDsweepMmp::kExact);
    }
}

TEST(SweepBehaviour, LimitBelowTheEdgePathBoundsBothPasses) {
    ZBaseMesh m = geofix::Build(geofix::Sphere(10));
    const int from = 3;
    int to = 0;
    CShortestPath sp;
    for (to = m.GetVSize() - 1; to > 0; --to) {
        sp.SetData(&m, from, to);
        sp.DoDSweep();
        if (sp.GetShortestPath().size() > 12) break;
    }
    CDsweepMmp exact(&m, from, to);
    exact.DoDSweep();
    ASSERT_GT(int(sp.GetShortestPath().size()), 10);
    const double limit = (exact.GetShortestPathLength() + sp.GetShortestPathLength()) / 2;
    ASSERT_LT(limit, sp.GetShortestPathLength());
    RoadsFirstDriver driver;
    driver.SetData(&m, from, to);
    driver.DoDSweep(limit);
    EXPECT_EQ(driver.GetRoad(), CDsweepMmpPtPath::kRoadGuided);
    EXPECT_DOUBLE_EQ(driver.GetReverseSweep().GetBound(), limit);
    EXPECT_LE(driver.GetBound(), limit);
    EXPECT_NEAR(driver.GetShortestPathLength(), exact.GetShortestPathLength(), 1e-9);
    EXPECT_EQ(driver.GetPathResult(), CDsweepMmp::kExact);
    // A limit below the geodesic: nothing within it, so whatever a road falls back on is not
    // claimed exact.
    driver.SetData(&m, from, to);
    driver.DoDSweep(exact.GetShortestPathLength() * 0.99);
    EXPECT_NE(driver.GetPathResult(), CDsweepMmp::kExact);
    if (driver.IsSweepSuccess()) {
        EXPECT_GE(driver.GetShortestPathLength(), exact.GetShortestPathLength() * (1 - 1e-9));
    }
}

TEST(SweepBehaviour, ExactSweepFirstRoadsOnlyBelowTheGeodesic) {
    ZBaseMesh m = geofix::Build(geofix::Torus(48, 20));
    const int from = 3, to = 500;
    CDsweepExact alone;
    ASSERT_TRUE(alone.Run(m, from, to, std::numeric_limits<double>::infinity()));
    const double geodesic = alone.Length();
    struct Case {
        bool useLimit;
        double limit;
        bool exact;  // answered by the exact sweep alone, and claimed exact
    } cases[] = {
        {false, 0, true},
        {true, geodesic * 1.01, true},   // the limit between the geodesic and the edge path
        {true, geodesic * 100, true},    // above the edge path
        {true, geodesic * 0.99, false},  // below the geodesic: the roads, not claimed exact
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        CDsweepMmpPtPath driver;
        driver.SetData(&m, from, to);
        if (c.useLimit) driver.DoDSweep(c.limit);
        else driver.DoDSweep();
        EXPECT_EQ(driver.GetRoad() == CDsweepMmpPtPath::kRoadExact, c.exact);
        EXPECT_EQ(driver.GetPathResult() == CDsweepMmp::kExact, c.exact);
        EXPECT_GT(driver.GetExactSweepWindows(), 0);
        if (c.exact) {
            EXPECT_NEAR(driver.GetShortestPathLength(), geodesic, 1e-12 * geodesic);
            EXPECT_EQ(driver.GetShortestPathPoint().size(), alone.Points().size());
        } else if (driver.IsSweepSuccess()) {
            EXPECT_GE(driver.GetShortestPathLength(), geodesic * (1 - 1e-9));
        }
    }
}

TEST(SweepBehaviour, RoadsAnswerAlikeAtEveryScaleAndPlace) {
    // Every tolerance of the roads is relative to the mesh: the copies scaled and moved take the
    // same roads to the same paths (up to scale).
    ZBaseMesh m = geofix::Build(geofix::Sphere(10, 1.0, 0.08));
    const struct {
        double scale;
        Pnt3 shift;
    } copies[] = {{1e-3, Pnt3(0, 0, 0)}, {1e3, Pnt3(0, 0, 0)}, {1, Pnt3(1e3, -2e3, 5e2)}};
    int found = 0;
    for (int to = 7; to < m.GetVSize(); to += 53) {
        RoadsFirstDriver base;
        base.SetData(&m, 0, to);
        base.DoDSweep();
        found += base.IsRoadPathFound();
        for (const auto& c : copies) {
            SCOPED_TRACE(testing::Message() << "0 -> " << to << " scale " << c.scale);
            ZBaseMesh copy = m;
            for (int v = 0; v < copy.GetVSize(); ++v) copy.GetV(v).Co3d() = copy.GetV(v).Co3d() * c.scale + c.shift;
            RoadsFirstDriver driver;
            driver.SetData(&copy, 0, to);
            driver.DoDSweep();
            EXPECT_EQ(driver.GetRoad(), base.GetRoad());
            EXPECT_EQ(driver.IsRoadPathFound(), base.IsRoadPathFound());
            EXPECT_NEAR(driver.GetShortestPathLength() / c.scale, base.GetShortestPathLength(),
                        1e-9 * base.GetShortestPathLength());
        }
    }
    EXPECT_GT(found, 5);
}

TEST(SweepBehaviour, NestedSweepsMatchStandaloneSweeps) {
    // The driver hands its edge path to the sweeps it runs: they must end exactly as if each had
    // searched the edge graph itself.
    ZBaseMesh m = geofix::Build(geofix::Sphere(12, 1.0, 0.08));
    auto ids = [](const qorb::cvector<int>& v) { return std::vector<int>(v.begin(), v.end()); };
    int guided = 0, direct = 0;
    for (int to = 5; to < m.GetVSize(); to += 37) {
        const int from = 1;
        RoadsFirstDriver driver;
        driver.SetData(&m, from, to);
        driver.DoDSweep();
        if (driver.GetRoad() == CDsweepMmpPtPath::kRoadGuided) {
            ++guided;
            CShortestPathMmp alone;
            alone.SetData(&m, to, from);
            alone.DoDSweep();
            const CShortestPathMmp& r = driver.GetReverseSweep();
            EXPECT_EQ(r.GetDepthCap(), alone.GetDepthCap());
            EXPECT_EQ(r.GetBound(), alone.GetBound());
            EXPECT_EQ(r.GetPropagateWnd(), alone.GetPropagateWnd());
            EXPECT_EQ(r.GetShortestPathLength(), alone.GetShortestPathLength());
            EXPECT_EQ(ids(r.GetShortestPathEdgeV1ID()), ids(alone.GetShortestPathEdgeV1ID()));
        } else if (driver.GetRoad() == CDsweepMmpPtPath::kRoadDirect) {
            ++direct;
            CDsweepMmp alone(&m, from, to);
            alone.DoDSweep();
            EXPECT_EQ(driver.GetPropagateWnd(), alone.GetPropagateWnd());
            EXPECT_EQ(driver.GetShortestPathLength(), alone.GetShortestPathLength());
            EXPECT_EQ(ids(driver.GetShortestPathEdgeV1ID()), ids(alone.GetShortestPathEdgeV1ID()));
        }
    }
    EXPECT_GT(guided, 0);
    EXPECT_GT(direct, 0);
}

TEST(SweepBehaviour, DiscardKeepsWhatTheMidpointBoundAllows) {
    // Edge 0-1 of a flat strip; the target sits above the edge's midpoint in 3D.
    geofix::Soup s{{Pnt3(-1, 0, 0), Pnt3(1, 0, 0), Pnt3(0, -1, 0), Pnt3(0, 1, 0)}, {{0, 1, 3}, {1, 0, 2}}};
    ZBaseMesh m = geofix::Build(s);
    OpenSweep sweep(&m, 2, 3);
    MMPEntityTuple w;
    w.edge = m.GetEdgeIdBy2Pts(0, 1);
    w.face = 1;
    w.b0 = 0;
    w.b1 = 1;
    w.vA = 0;
    w.vB = 1;
    w.E0 = Pnt2(-1, 0);
    w.E1 = Pnt2(1, 0);
    w.S = Pnt2(0, -1);
    w.side = -1;
    // Ends: sqrt2 + sqrt2 = 2.83; midpoint: 1 + 1 = 2.
    MMPNode* seed = sweep.Insert(nullptr, w, 0, 0.1);
    ASSERT_NE(seed, nullptr);  // seeds are never discarded
    EXPECT_NE(sweep.Insert(seed, w, 0, 2.5), nullptr);
    EXPECT_EQ(sweep.Insert(seed, w, 0, 1.9), nullptr);
    MMPEntityTuple onTarget = w;
    onTarget.vB = 3;  // a window whose edge ends at the target is kept whatever the bound
    EXPECT_NE(sweep.Insert(seed, onTarget, 0, 0.1), nullptr);
}

TEST(SweepBehaviour, SaddleThreshold) {
    // A fan of 8 triangles whose rim zig-zags up and down by h: the angle sum grows with h.
    auto fan = [](double h) {
        geofix::Soup s;
        s.pts.push_back(Pnt3(0, 0, 0));
        for (int i = 0; i < 8; ++i)
            s.pts.push_back(Pnt3(std::cos(i * M_PI / 4), std::sin(i * M_PI / 4), i % 2 ? h : -h));
        for (int i = 0; i < 8; ++i) s.tris.push_back({0, 1 + i, 1 + (i + 1) % 8});
        // Close the rim so that vertex 0 is interior.
        return s;
    };
    auto sumAt = [&](double h) {
        ZBaseMesh m = geofix::Build(fan(h));
        CDsweepMmp sweep(&m, 0, 1);
        return std::pair{sweep.VertexAngleSum(0), sweep.IsSaddleVertex(0)};
    };
    auto solve = [&](double target) {
        double lo = 0, hi = 0.2;
        for (int i = 0; i < 80; ++i) ((sumAt((lo + hi) / 2).first < target) ? lo : hi) = (lo + hi) / 2;
        return hi;
    };
    EXPECT_FALSE(sumAt(0).second);  // flat: 2 pi is no saddle
    auto below = sumAt(solve(6.2831980));
    EXPECT_NEAR(below.first, 6.2831980, 3e-7);
    EXPECT_FALSE(below.second);
    auto at = sumAt(solve(6.283199));
    EXPECT_GE(at.first, 6.283199);
    EXPECT_NEAR(at.first, 6.283199, 3e-7);
    EXPECT_TRUE(at.second);
}

TEST(SweepBehaviour, MergeNeedsTouchingWindowsAndHappensOnce) {
    ZBaseMesh m = geofix::Build(geofix::Grid(4, 4));
    const int e = m.GetEdgeIdBy2Pts(6, 7);
    const int face = m.GetE(e).GetFIdx(0);
    const Pnt2 E0(0, 0), E1(1, 0), S(0.5, -10);  // one far source: its windows merge exactly
    struct Case { double gap; bool merged; } cases[] = {{0.002, false}, {0.0005, true}};
    for (const Case& c : cases) {
        CShortestPathMmp rev;
        rev.PrepareTable(&m, 0, 24, 100);
        MMPNode* a = rev.TestMakeWindow(face, e, 6, 7, E0, E1, 0, 0.5, S, 0);
        MMPNode* b = rev.TestMakeWindow(face, e, 6, 7, E0, E1, 0.5 + c.gap, 1, S, 0);
        ASSERT_TRUE(a && b);
        bool merged = rev.MergeWindow(rev.Table(), rev.Open(), rev.Closed(), a, b);
        EXPECT_EQ(merged, c.merged) << c.gap;
        if (!merged) continue;
        MMPNode* m1 = static_cast<MMPNode*>(rev.Table().First(e)->owner->node);
        EXPECT_TRUE(m1->hasChildren);
        EXPECT_EQ(CDsweepMmp::NodeNumInList(m1->children), 2);
        EXPECT_DOUBLE_EQ(m1->entity->value.b0, 0);
        EXPECT_DOUBLE_EQ(m1->entity->value.b1, 1);
        EXPECT_NEAR(CDsweepMmp::WindowDistance(m1, 0.25), std::hypot(0.25, 10), 1e-4);
        // A merged window is never merged again.
        MMPNode* d = rev.TestMakeWindow(face, e, 6, 7, E0, E1, 1, 1, S, 0);
        EXPECT_FALSE(rev.MergeWindow(rev.Table(), rev.Open(), rev.Closed(), d, m1));
    }
}

TEST(SweepBehaviour, FailedReverseSweepLeavesNoTable) {
    ZBaseMesh two = geofix::Build(TwoParts());
    CShortestPathMmp rev;
    rev.SetData(&two, 0, 8);
    rev.DoDSweep();
    EXPECT_TRUE(rev.IsSweepSuccess());
    EXPECT_TRUE(rev.HasWindowTable());  // kept for the forward sweep
    // Unreachable target: no edge path, so no table either.
    rev.SetData(&two, 0, 12);
    rev.DoDSweep();
    EXPECT_FALSE(rev.IsSweepSuccess());
    EXPECT_FALSE(rev.HasWindowTable());
}

TEST(SweepBehaviour, VertexDistanceFields) {
    geofix::Soup s = TwoParts();
    ZBaseMesh m = geofix::Build(s);
    qorb::cvector<double> d;
    CVertexShortPathMethod::ComputeShortPathVertexToMeshV(&m, 0, d);
    ASSERT_EQ(int(d.size()), m.GetVSize());
    EXPECT_EQ(d[0], 0);
    EXPECT_DOUBLE_EQ(d[8], 2 * std::sqrt(2.0));
    for (int v = 9; v < 18; ++v) EXPECT_EQ(d[v], -1) << v;
    qorb::cvector<double> fd;
    CVertexShortPathMethod::ComputeShortPathVertexToMeshFace(&m, 0, fd);
    ASSERT_EQ(int(fd.size()), m.GetFSize());
    EXPECT_EQ(fd[m.GetFSize() - 1], -1);
    const qorb::ZFace& f0 = m.GetF(0);
    EXPECT_DOUBLE_EQ(fd[0], (d[f0.GetIndex(0)] + d[f0.GetIndex(1)] + d[f0.GetIndex(2)]) / 3);

    qorb::cvector<bool> vmask(unsigned(m.GetVSize()), false);
    vmask[0] = true;
    EXPECT_EQ(CVertexShortPathMethod::PickVertexByDis(&m, 0, vmask), -1);  // never the source
    vmask[8] = true;
    vmask[4] = true;
    EXPECT_EQ(CVertexShortPathMethod::PickVertexByDis(&m, 0, vmask), 4);   // the nearer one
    qorb::cvector<bool> fmask(unsigned(m.GetFSize()), false);
    fmask[7] = true;
    int picked = CVertexShortPathMethod::PickFaceByDis(&m, 0, fmask);
    EXPECT_EQ(picked, 7);
    fmask[7] = false;
    fmask[m.GetFSize() - 1] = true;  // in the other part
    EXPECT_EQ(CVertexShortPathMethod::PickFaceByDis(&m, 0, fmask), -1);

    qorb::cvector<int> path;
    DoActualDijkstra(&m, 0, 8, path);
    EXPECT_EQ(path.size(), 3u);
    DoActualDijkstra(&m, 0, 12, path);
    EXPECT_TRUE(path.empty());
    EXPECT_TRUE(IsVecInRect(Pnt3(1, 2, 5), qorb::Pnt4(1, 0, 3, 2)));
    EXPECT_FALSE(IsVecInRect(Pnt3(3.0001, 1, 0), qorb::Pnt4(1, 0, 3, 2)));
    EXPECT_TRUE(GetFirstFlattenTriangle().empty());
}

namespace {
// Edge 0-1 of a flat strip, seen from face 1 (below the edge); the target, vertex 3, lies above it.
geofix::Soup Strip() { return {{Pnt3(-1, 0, 0), Pnt3(1, 0, 0), Pnt3(0, -1, 0), Pnt3(0, 1, 0)}, {{0, 1, 3}, {1, 0, 2}}}; }

MMPEntityTuple StripWindow(const ZBaseMesh& m, double b0, double b1, Pnt2 S) {
    MMPEntityTuple w;
    w.edge = m.GetEdgeIdBy2Pts(0, 1);
    w.face = 1;
    w.b0 = b0;
    w.b1 = b1;
    w.vA = 0;
    w.vB = 1;
    w.E0 = Pnt2(-1, 0);
    w.E1 = Pnt2(1, 0);
    w.S = S;
    w.side = -1;
    return w;
}
} // namespace

TEST(SweepBehaviour, PathLowerBoundIsTheShortestWayOverTheInterval) {
    ZBaseMesh m = geofix::Build(Strip());
    OpenSweep sweep(&m, 2, 3);
    struct Case {
        double b0, b1, sigma;
        Pnt2 S;
        double expected;
    } cases[] = {
        {0, 1, 0, Pnt2(0, -1), 2.0},                      // straight through the middle
        {0, 1, 0.5, Pnt2(0, -1), 2.5},                    // plus the pseudo-source's own distance
        {0.75, 1, 0, Pnt2(0, -1), 2 * std::sqrt(1.25)},   // clamped to the interval's near end
        {0, 0.25, 0, Pnt2(0, -1), 2 * std::sqrt(1.25)},
        {0, 1, 0, Pnt2(-1, -1), std::sqrt(5.0)},          // the crossing moves with the source
        {0, 1, 0, Pnt2(0, -3), 4.0},
    };
    for (const Case& c : cases) {
        MMPEntityTuple w = StripWindow(m, c.b0, c.b1, c.S);
        EXPECT_NEAR(sweep.PathLowerBound(w, c.sigma), c.expected, 1e-12) << c.b0 << " " << c.b1 << " " << c.S.x;
    }
}

TEST(SweepBehaviour, CuttingPassesGiveTheOverlapToTheNearerWindow) {
    ZBaseMesh m = geofix::Build(geofix::Grid(4, 4));
    int e = -1;
    for (int i = 0; i < m.GetESize() && e < 0; ++i) {
        const qorb::ZEdge& edge = m.GetE(i);
        CDsweepMmp probe(&m, 0, 1);
        if (!probe.IsBoundaryVertex(edge.GetIndex(0)) && !probe.IsBoundaryVertex(edge.GetIndex(1))) e = i;
    }
    ASSERT_GE(e, 0);
    const qorb::ZEdge& edge = m.GetE(e);
    auto window = [&](double b0, double b1, Pnt2 S) {
        MMPEntityTuple w;
        w.edge = e;
        w.face = edge.GetFIdx(0);
        w.vA = edge.GetIndex(0);
        w.vB = edge.GetIndex(1);
        w.b0 = b0;
        w.b1 = b1;
        w.E0 = Pnt2(0, 0);
        w.E1 = Pnt2(1, 0);
        w.S = S;
        w.pseudoSource = w.vA;
        w.side = 1;
        return w;
    };
    // O on [0.2, 1] from a far source; W on [0, 0.6] is nearer over all of the overlap [0.2, 0.6].
    for (bool cut : {false, true}) {
        OpenSweep sweep(&m, 0, 1);
        sweep.CutOverlaps(cut);
        MMPNode* o = sweep.InsertAndCompare(window(0.2, 1, Pnt2(0.6, 1)), 0.5);
        MMPNode* w = sweep.InsertAndCompare(window(0, 0.6, Pnt2(0.3, 1)), 0);
        ASSERT_TRUE(o && w);
        const MMPEntityTuple& O = o->entity->value;
        EXPECT_DOUBLE_EQ(O.b0, cut ? 0.6 : 0.2) << "cut " << cut;
        EXPECT_DOUBLE_EQ(O.b1, 1);
        EXPECT_DOUBLE_EQ(w->entity->value.b1, 0.6);
        if (cut) {
            EXPECT_NEAR(o->key.d0, std::hypot(O.b0 - 0.6, 1.0), 1e-12);  // the key follows the cut
        }
        // The edge's list carries the intervals as they now are.
        const auto& list = sweep.m_table.At(e);
        ASSERT_EQ(list.size(), 2u);
        for (const EdgeWindowSlot& slot : list) {
            EXPECT_EQ(slot.b0, slot.window->b0);
            EXPECT_EQ(slot.b1, slot.window->b1);
        }
        // A third window nearer everywhere on O's remaining interval hides it in a cutting pass.
        MMPNode* x = sweep.InsertAndCompare(window(0.5, 1, Pnt2(0.8, 0.2)), 0);
        ASSERT_TRUE(x);
        EXPECT_EQ(O.linked, !cut);
        EXPECT_EQ(sweep.m_table.At(e).size(), cut ? 2u : 3u);
    }
}

namespace {
// The reverse pass without its covering run past the arrival.
class UncoveredReverse : public CShortestPathMmp {
public:
    UncoveredReverse() { m_coverFactor = 1; }
};
} // namespace

TEST(SweepBehaviour, ReversePassCoversWhatTheGuidedPassMayReach) {
    ZBaseMesh m = geofix::Build(geofix::Sphere(8, 1.0, 0.08));
    RoadsFirstDriver driver;
    driver.SetData(&m, 0, m.GetVSize() / 2);
    driver.DoDSweep();
    ASSERT_EQ(driver.GetRoad(), CDsweepMmpPtPath::kRoadGuided);
    const CShortestPathMmp& rev = driver.GetReverseSweep();
    // It went on past its arrival until every open path was longer than the guided pass's margin.
    EXPECT_GE(rev.GetCoverage(), CShortestPathMmp::kCoverFactor * rev.GetShortestPathLength() - 1e-9);
    EXPECT_LE(driver.GetShortestPathLength(), rev.GetShortestPathLength() + 1e-9);
    // The windows propagated while covering count for nothing: the count that decides the roads,
    // and the path, are those of the pass that stops at its arrival.
    UncoveredReverse plain;
    plain.SetData(&m, m.GetVSize() / 2, 0);
    plain.DoDSweep();
    EXPECT_TRUE(std::isnan(plain.GetCoverage()));
    EXPECT_EQ(rev.GetPropagateWnd(), plain.GetPropagateWnd());
    EXPECT_NEAR(rev.GetShortestPathLength(), plain.GetShortestPathLength(), 1e-12);
}

namespace {
// The driver whose forward pass runs by the straight lower bound alone.
class UnguidedDriver : public RoadsFirstDriver {
public:
    UnguidedDriver() { m_guided = false; }
};
} // namespace

TEST(SweepBehaviour, GuidedPassTakesTheEstimatedWayFirst) {
    // A smooth sphere: no saddle vertices, so every pass is exact and all must agree.
    ZBaseMesh m = geofix::Build(geofix::Sphere(14));
    for (int to : {m.GetVSize() / 2, m.GetVSize() / 3}) {
        RoadsFirstDriver guided;
        guided.SetData(&m, 0, to);
        guided.DoDSweep();
        ASSERT_EQ(guided.GetRoad(), CDsweepMmpPtPath::kRoadGuided);
        UnguidedDriver unguided;
        unguided.SetData(&m, 0, to);
        unguided.DoDSweep();
        CDsweepMmp plain(&m, 0, to);
        plain.DoDSweep();
        ASSERT_TRUE(guided.IsSweepSuccess() && unguided.IsSweepSuccess() && plain.IsSweepSuccess());
        EXPECT_EQ(guided.GetPathResult(), CDsweepMmp::kExact);
        EXPECT_NEAR(guided.GetShortestPathLength(), plain.GetShortestPathLength(), 1e-12);
        EXPECT_NEAR(unguided.GetShortestPathLength(), plain.GetShortestPathLength(), 1e-12);
        // Taking the windows along the estimated way first, the pass ends long before the one that
        // sweeps everything the straight bound leaves open.
        EXPECT_LT(2 * guided.GetPropagateWnd(), unguided.GetPropagateWnd())
            << guided.GetPropagateWnd() << " vs " << unguided.GetPropagateWnd();
    }
}

TEST(SweepBehaviour, GuidedPassThatDoesNotConfirmItsEstimatesGoesOnByTheStraightBounds) {
    // On a smooth sphere the reverse pass's merged windows leave its path a little long, and the
    // guided pass, ending by its estimates, beats it.
    ZBaseMesh sphere = geofix::Build(geofix::Sphere(14));
    RoadsFirstDriver guided;
    guided.SetData(&sphere, 0, sphere.GetVSize() / 2);
    guided.DoDSweep();
    ASSERT_EQ(guided.GetRoad(), CDsweepMmpPtPath::kRoadGuided);
    EXPECT_LT(guided.GetShortestPathLength(), guided.GetReverseSweep().GetShortestPathLength() * (1 - 1e-9));
    EXPECT_TRUE(std::isnan(guided.GetCoverage()));
    // On a flat sheet the reverse path is the straight segment itself: the guided pass cannot
    // beat it, so its estimates are not shown to hold and it goes on until the straight bounds
    // leave nothing open that could be shorter.
    ZBaseMesh flat = geofix::Build(geofix::Grid(24, 4));
    RoadsFirstDriver check;
    check.SetData(&flat, 0, 24);
    check.DoDSweep();
    ASSERT_EQ(check.GetRoad(), CDsweepMmpPtPath::kRoadGuided);
    EXPECT_NEAR(check.GetShortestPathLength(), 24.0, 1e-9);
    EXPECT_GE(check.GetCoverage(), check.GetShortestPathLength() - 1e-9);
    // On a torus the reverse pass misses a way around the saddles of the inner side by more than a
    // thousandth: the guided pass finds it, and since the estimates were shown wrong it goes on
    // by the straight bounds before it ends.
    ZBaseMesh torus = geofix::Build(geofix::Torus(48, 20));
    RoadsFirstDriver around;
    around.SetData(&torus, 694, 253);
    around.DoDSweep();
    ASSERT_EQ(around.GetRoad(), CDsweepMmpPtPath::kRoadGuided);
    EXPECT_LT(around.GetShortestPathLength(), around.GetReverseSweep().GetShortestPathLength() * (1 - 1e-3));
    EXPECT_GE(around.GetCoverage(), around.GetShortestPathLength() - 1e-9);
}
