// Boundary loops of a flattened piece, outline splines from boundary vertices and the straightening
// of crossing outline lines; the loops checked against CGAL on a public mesh cut open by a plane.
#include <gtest/gtest.h>

#include <CGAL/Polygon_mesh_processing/border.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>

#include <map>
#include <set>
#include <vector>

#include "core/mesh/tests/MeshFixtures.h"
#include "core/piece/CToyMesh.h"
#include "core/piece/tests/AnalysisFixtures.h"
#include "core/piece/tests/PieceFixtures.h"
#include "platform/Prompt.h"

using namespace qorb;
using piece_fixtures::Spline;

namespace {

// n x n grid of unit squares without the squares listed in holes (by i + j * n).
CToyMesh GridWithHoles(int n, std::set<int> holes) {
    meshfix::Soup s;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) s.pts.push_back(Pnt3(i, j, 0));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            if (holes.count(i + j * n)) continue;
            const int a = j * (n + 1) + i, c = a + n + 2;
            s.tris.push_back({a, a + 1, c});
            s.tris.push_back({a, c, c - 1});
        }
    CToyMesh t(meshfix::Build(s));
    for (int v = 0; v < t.GetVSize(); ++v) t.GetV(v).Co2d() = t.GetV(v).Co3d();
    return t;
}

// The loops of m_LineLoopDirs as directed edges (from, to); a loop ends where the next edge shares
// no vertex with the one before.
using Directed = std::vector<std::pair<int, int>>;
std::vector<Directed> DirectedLoops(const CToyMesh& t) {
    std::vector<Directed> loops;
    int a = -1, b = -1;
    for (const IntVec2& p : t.m_LineLoopDirs) {
        const ZEdge& e = t.GetE(p.x);
        const int from = p.y == 1 ? e.GetIndex(0) : e.GetIndex(1), to = e.Other(from);
        if (loops.empty() || (from != a && from != b && to != a && to != b)) loops.emplace_back();
        loops.back().push_back({from, to});
        a = from;
        b = to;
    }
    return loops;
}

// Doubled signed area swept by the directed edges; every edge must be used in one sense.
double Area(const CToyMesh& t, const Directed& loop) {
    double a = 0;
    std::map<int, int> out;
    for (const auto& [from, to] : loop) {
        const Pnt3 &p = t.GetV(from).Co2d(), &q = t.GetV(to).Co2d();
        a += p.x * q.y - p.y * q.x;
        ++out[from];
    }
    for (const auto& [v, n] : out) EXPECT_EQ(n, 1) << "vertex " << v << " left twice";
    return a;
}

}  // namespace

TEST(BoundaryLoops, SquareRingAndNoBoundary) {
    CToyMesh square = GridWithHoles(1, {});
    ASSERT_EQ(square.ObtainLpsAndDirs(), 1);
    EXPECT_EQ(square.m_LineLoopDirs.size(), 4u);
    auto loops = DirectedLoops(square);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_GT(Area(square, loops[0]), 0);

    CToyMesh ring = GridWithHoles(3, {4});
    ASSERT_EQ(ring.ObtainLpsAndDirs(), 2);
    loops = DirectedLoops(ring);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(loops[0].size() + loops[1].size(), 16u);
    const double a0 = Area(ring, loops[0]), a1 = Area(ring, loops[1]);
    EXPECT_LT(a0 * a1, 0) << "the hole runs the other way";
    EXPECT_GT(std::fabs(a0) > std::fabs(a1) ? a0 : a1, 0) << "the outer loop counter-clockwise";

    CToyMesh empty;
    empty.m_LineLoopDirs.push_back(IntVec2(3, 1));
    platform::PromptRecorder prompts;
    EXPECT_EQ(empty.ObtainLpsAndDirs(), 0);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0], "无法正确生成纸样的缝合线！");
}

TEST(BoundaryLoops, AgreeWithCgalOnAMeshCutOpen) {
    const meshfix::Soup part = analysis_fixtures::CgalElephantCutOpen();
    if (part.tris.empty()) GTEST_SKIP() << "CGAL's demo data is not installed";

    using K = CGAL::Simple_cartesian<double>;
    using Mesh = CGAL::Surface_mesh<K::Point_3>;
    Mesh sm;
    std::vector<Mesh::Vertex_index> vi;
    for (const Pnt3& p : part.pts) vi.push_back(sm.add_vertex(K::Point_3(p.x, p.y, p.z)));
    for (const auto& f : part.tris) ASSERT_NE(sm.add_face(vi[f[0]], vi[f[1]], vi[f[2]]), Mesh::null_face());
    std::vector<Mesh::Halfedge_index> cycles;
    CGAL::Polygon_mesh_processing::extract_boundary_cycles(sm, std::back_inserter(cycles));
    std::set<std::pair<int, int>> cgalEdges;
    for (auto h : cycles)
        for (auto e : CGAL::halfedges_around_face(h, sm)) {
            const int a = int(sm.source(e)), b = int(sm.target(e));
            cgalEdges.insert({std::min(a, b), std::max(a, b)});
        }
    ASSERT_GE(cycles.size(), 2u);

    CToyMesh t(meshfix::Build(part));
    for (int v = 0; v < t.GetVSize(); ++v) t.GetV(v).Co2d() = Pnt3(t.GetV(v).Co3d().x, t.GetV(v).Co3d().z, 0);
    EXPECT_EQ(t.ObtainLpsAndDirs(), int(cycles.size()));
    std::set<std::pair<int, int>> ours;
    for (const IntVec2& p : t.m_LineLoopDirs) {
        const ZEdge& e = t.GetE(p.x);
        ours.insert({std::min(e.GetIndex(0), e.GetIndex(1)), std::max(e.GetIndex(0), e.GetIndex(1))});
    }
    EXPECT_EQ(ours, cgalEdges);
    EXPECT_EQ(DirectedLoops(t).size(), cycles.size());
}

TEST(BoundaryLoops, SplinesFromBoundaryVerticesBreakAtCorners) {
    CToyMesh t = GridWithHoles(3, {});
    cvector<int> verts;
    // the bottom and right sides of the grid: one corner at (3, 0)
    for (int i = 0; i <= 3; ++i) verts.push_back(i);
    for (int j = 1; j <= 3; ++j) verts.push_back(j * 4 + 3);
    t.CreateSplineFromBoundPts(verts);
    ASSERT_EQ(t.GetSplineSize(), 2);
    EXPECT_PNT_NEAR(t.m_SplineVarray[0].p(0), Pnt3(0, 0, 0), 1e-12);
    EXPECT_PNT_NEAR(t.m_SplineVarray[0].pBack(), Pnt3(3, 0, 0), 1e-12);
    EXPECT_PNT_NEAR(t.m_SplineVarray[1].pBack(), Pnt3(3, 3, 0), 1e-12);
    // a vertex id out of range adds nothing
    verts.push_back(99);
    t.CreateSplineFromBoundPts(verts);
    EXPECT_EQ(t.GetSplineSize(), 2);
}

TEST(BoundaryLoops, CrossingLinesRunStraightBetweenTheirControlPoints) {
    CToyMesh t;
    // two lines that cross inside their sampled segments, each three control points
    t.m_SplineVarray.push_back(Spline({Pnt3(0, 0, 0), Pnt3(10, 5, 0), Pnt3(20, 0, 0)}));
    t.m_SplineVarray.push_back(Spline({Pnt3(0, 4, 0), Pnt3(10, 1, 0), Pnt3(20, 4, 0)}));
    t.ConvertAllSpls2Lines();
    for (int k = 0; k < 2; ++k) {
        t.GetLine(k).innerId = k;
        t.GetLine(k).lineType = 2;
    }
    const size_t before0 = t.GetLine(0).segments.size();
    ASSERT_GT(before0, 4u);
    t.Adjust2DBoundLines(true);
    // Every crossing span became one segment: the lines now hold only straight spans there.
    for (int k = 0; k < 2; ++k) {
        const auto& segs = t.GetLine(k).segments;
        EXPECT_LT(segs.size(), before0);
        EXPECT_NEAR(segs.front().x, t.m_SplineVarray[k].p(0).x, 1e-9);
        EXPECT_NEAR(segs.back().z, t.m_SplineVarray[k].pBack().x, 1e-9);
        for (size_t j = 0; j + 1 < segs.size(); ++j) {
            EXPECT_NEAR(segs[j].z, segs[j + 1].x, 1e-9);
            EXPECT_NEAR(segs[j].w, segs[j + 1].y, 1e-9);
        }
    }
    // Lines of other types take no part with true.
    CToyMesh u;
    u.m_SplineVarray = t.m_SplineVarray;
    u.ConvertAllSpls2Lines();
    const size_t n = u.GetLine(0).segments.size();
    u.Adjust2DBoundLines(true);
    EXPECT_EQ(u.GetLine(0).segments.size(), n);
}

TEST(SymmetricLoop, HalfSquareAndItsMirrorCloseOnTheAxis) {
    CToyMesh t;
    cvector<cvector<Pnt3>> lists(4);
    const Pnt3 c[4] = {Pnt3(0, 0, 0), Pnt3(10, 0, 0), Pnt3(10, 10, 0), Pnt3(0, 10, 0)};
    for (int k = 0; k < 4; ++k) {
        lists[k].push_back(c[k]);
        lists[k].push_back(c[(k + 1) % 4]);
    }
    cvector<CSpline> result;
    ASSERT_TRUE(t.CreateOneSymBoundLp(lists, result, Pnt2(5, 0), 0, -1));
    ASSERT_GE(result.size(), 2u);
    // a closed chain: every spline starts where the one before ends, and the last ends at the first
    for (size_t i = 0; i < result.size(); ++i) {
        const CSpline& a = result[i];
        const CSpline& b = result[(i + 1) % result.size()];
        SCOPED_TRACE(i);
        EXPECT_PNT_NEAR(a.pBack(), b.p(0), 1e-9);
    }
    EXPECT_NEAR(result.front().p(0).x, 5, 1e-9);
    double maxX = 0;
    for (const CSpline& s : result)
        for (const Pnt3& p : s.GetCtrlPointArr()) maxX = std::max(maxX, p.x);
    EXPECT_NEAR(maxX, 10, 1e-9);

    // A loop wholly on the kept side: the loop and its mirror as separate splines.
    cvector<CSpline> whole;
    ASSERT_TRUE(t.CreateOneSymBoundLp(lists, whole, Pnt2(20, 0), 0, -1));
    ASSERT_EQ(whole.size(), 8u);
    EXPECT_PNT_NEAR(whole[4].p(0), Pnt3(40, 0, 0), 1e-12);  // the last side, reversed and mirrored

    // Nothing on the kept side: the result stays as it was.
    cvector<CSpline> none;
    none.push_back(Spline({Pnt3(1, 1, 0), Pnt3(2, 2, 0)}));
    ASSERT_TRUE(t.CreateOneSymBoundLp(lists, none, Pnt2(-5, 0), 0, -1));
    EXPECT_EQ(none.size(), 1u);
}
