// Straight lines and plane cuts on public scanned meshes (CGAL's demo bear and refined elephant)
// against CGAL's Polygon_mesh_slicer for the same plane, and the split of a curve that runs onto
// another part of a mesh of three parts against CGAL's connected components.
#include <CGAL/Polygon_mesh_processing/connected_components.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/edit3d/tests/SliceOracleFixture.h"

using corvane::testing::DemoKernel;
using corvane::testing::DemoMesh;
using qorb::C3DLine;
using qorb::cvector;
using qorb::Pnt3;
using sliceoracle::SliceOracle;
using namespace corvane::testing::slice;

TEST_F(SliceOracle, StraightLinesAndPlaneCutsLieOnTheSlicersSection) {
    if (!corvane::testing::HaveCgalDemoData()) GTEST_SKIP() << "libcgal-demo is not installed";
    int compared = 0;
    for (const std::string name : {"bear.off", "refined_elephant.off"}) {
        DemoMesh sm;
        ASSERT_TRUE(Load(name, sm)) << name;
        const int W = w.view->GetGL().Width(), H = w.view->GetGL().Height();
        const Pnt3 d = w.view->GetViewDirection();
        const int before = compared;
        for (const int dy : {-90, -60, -30, 0, 30, 60, 90}) {
            Pnt3 A, B;
            int fA = -1, fB = -1;
            if (!Surface(CPoint(W / 2 - 30, H / 2 + dy), A, fA) || !Surface(CPoint(W / 2 + 25, H / 2 + dy + 7), B, fB)) continue;
            const Pnt3 n = d.Cross(B - A);
            const Polyline section = Section(sm, A, n);
            ASSERT_GE(section.size(), 2u) << name;
            // Points on two loops of the section (a leg and the body) have no straight line between them.
            if (OnPolyline(section, B) > 1e-9 * kSize) continue;
            // The straight line: every point on the section, and as long as the section between its ends.
            const unsigned lines = Net().GetCLineSize();
            Pnt3 end = B;
            int endFace = fB;
            ASSERT_TRUE(E().CreateStraightCLine(fA, A, endFace, end, B, 0, 0, true, n)) << name;
            ASSERT_EQ(Net().GetCLineSize(), lines + 1);
            const C3DLine& l = Net().GetCLine(lines);
            double s0 = 0, s1 = 0;
            EXPECT_LT(OnPolyline(section, l.cpt[0], &s0), 1e-9 * kSize) << name;
            EXPECT_LT(OnPolyline(section, l.cpt[1], &s1), 1e-9 * kSize) << name;
            for (const Pnt3& p : l.ipts) ASSERT_LT(OnPolyline(section, p), 1e-9 * kSize) << name;
            const double one = std::fabs(s1 - s0), other = Length(section) - one;
            const double L = l.GetLength();
            EXPECT_LT(std::min(std::fabs(L - one), std::fabs(L - other)), 1e-9 * L) << name << " " << L << " " << one;
            ++compared;

            // The plane cut of the same points goes once round: one closed spline on the section.
            Net().Clear();
            Model()->ClearFitSplineVarray();
            const Pnt3 cutNormal = d.Cross(B - A);
            const Polyline ring = Section(sm, A, cutNormal);
            E().CreateCLineByPlane(A, fA, B, fB);
            ASSERT_EQ(Model()->GetFitsplineVarraySize(), 1) << name;
            const qorb::C3DSpline& s = Model()->GetOneFitSpline(0);
            EXPECT_EQ(s.GetMode(), 4u);
            double total = 0;
            for (int id : s.m_ClineIds) {
                const C3DLine* c = Net().GetCLineById(id);
                ASSERT_NE(c, nullptr);
                EXPECT_EQ(c->type, C3DLine::kFitSpline);
                for (const Pnt3& p : c->ipts) ASSERT_LT(OnPolyline(ring, p), 1e-9 * kSize) << name;
                total += c->GetLength();
            }
            EXPECT_LT(std::fabs(total - Length(ring)), 1e-9 * total) << name;
            // A closed surface has no boundary for the plane to leave by.
            int f = -1;
            Pnt3 out;
            EXPECT_FALSE(E().TraceLineAcrossMesh(fA, A, B, f, out));
            Net().Clear();
            Model()->ClearFitSplineVarray();
        }
        EXPECT_GE(compared - before, 2) << name;
    }
    EXPECT_GE(compared, 4);
}

TEST_F(SliceOracle, ACurveIsSplitWhereTheMeshPartChanges) {
    if (!corvane::testing::HaveCgalDemoData()) GTEST_SKIP() << "libcgal-demo is not installed";
    DemoMesh sm;
    ASSERT_TRUE(Load("blobby_3cc.off", sm));
    auto label = sm.add_property_map<DemoMesh::Face_index, std::size_t>("f:cc", 0).first;
    ASSERT_EQ(CGAL::Polygon_mesh_processing::connected_components(sm, label), 3u);
    auto part = [&](int f) { return int(label[DemoMesh::Face_index(static_cast<DemoMesh::size_type>(f))]); };
    // Surface points over the window, sorted by part.
    struct Hit {
        Pnt3 p;
        int face;
    };
    std::vector<Hit> byPart[3];
    const int W = w.view->GetGL().Width(), H = w.view->GetGL().Height();
    for (int y = 20; y < H; y += 25)
        for (int x = 20; x < W; x += 25) {
            Hit h;
            if (Surface(CPoint(x, y), h.p, h.face)) byPart[part(h.face)].push_back(h);
        }
    const qorb::ZBaseMesh& mesh = Model()->Get3DMesh();
    int splits = 0, tries = 0;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3 && tries < 60; ++b) {
            if (a == b || byPart[a].size() < 2 || byPart[b].empty()) continue;
            for (size_t k = 0; k + 1 < byPart[a].size() && tries < 60; k += 2) {
                const Hit &h0 = byPart[a][k], &h1 = byPart[a][k + 1], &q = byPart[b][k % byPart[b].size()];
                // The view's trigger agrees with CGAL: the last point and the new one lie on different parts.
                EXPECT_TRUE(mesh.Check2PtsOnSameMesh(h0.face, h0.p, h1.face, h1.p));
                EXPECT_FALSE(mesh.Check2PtsOnSameMesh(h1.face, h1.p, q.face, q.p));
                ++tries;
                cvector<Pnt3> pts;
                cvector<int> faces;
                pts.push_back(h0.p), pts.push_back(h1.p);
                faces.push_back(h0.face), faces.push_back(h1.face);
                const int splines = Model()->GetFitsplineVarraySize();
                const unsigned lines = Net().GetCLineSize();
                if (!E().ValidateNewSpline(faces, pts, q.face, q.p)) {
                    EXPECT_EQ(Model()->GetFitsplineVarraySize(), splines);
                    EXPECT_EQ(Net().GetCLineSize(), lines);
                    continue;
                }
                // The first part became a fit spline on part a; the curve goes on from part b.
                ASSERT_EQ(Model()->GetFitsplineVarraySize(), splines + 1);
                const qorb::C3DSpline& s = Model()->GetOneFitSpline(splines);
                for (int j = 0; j < s.GetCtrlFaceCount(); ++j) EXPECT_EQ(part(s.GetCtrlFaceIdx(j)), a);
                // With the way back onto part b found, the lists hold where the curve enters it and q.
                if (pts.size() == 2 && faces[1] == q.face) {
                    EXPECT_EQ(part(faces[0]), b);
                    ++splits;
                }
            }
        }
    EXPECT_GE(splits, 1) << "of " << tries;
}

TEST_F(SliceOracle, AMovedLineEndIsRemadeAlongTheSlicersSection) {
    if (!corvane::testing::HaveCgalDemoData()) GTEST_SKIP() << "libcgal-demo is not installed";
    DemoMesh sm;
    ASSERT_TRUE(Load("bear.off", sm));
    const int W = w.view->GetGL().Width(), H = w.view->GetGL().Height();
    const Pnt3 d = w.view->GetViewDirection();
    const qorb::ZBaseMesh& mesh = Model()->Get3DMesh();
    int compared = 0;
    for (const int dy : {-80, -40, 0, 40, 80}) {
        Pnt3 A, B, C;
        int fA = -1, fB = -1, fC = -1;
        if (!Surface(CPoint(W / 2 - 30, H / 2 + dy), A, fA) || !Surface(CPoint(W / 2 + 20, H / 2 + dy + 5), B, fB) ||
            !Surface(CPoint(W / 2 + 28, H / 2 + dy - 12), C, fC))
            continue;
        Net().Clear();
        Pnt3 end = B;
        int endFace = fB;
        if (!E().CreateStraightCLine(fA, A, endFace, end, B, 0, 0, true, d.Cross(B - A))) continue;
        ASSERT_EQ(Net().GetCLineSize(), 1u);
        // The end at B goes to C: the line is made again from A on the plane through A and C.
        const Pnt3 n = mesh.GetIntersectingPlaneNormal(A, fA, C, fC);
        const Polyline section = Section(sm, A, n);
        if (section.size() < 2 || OnPolyline(section, C) > 1e-9 * kSize) continue;
        E().m_selCtrlPtIds.clear();
        E().m_selCtrlPtIds.push_back(1);
        cvector<int> moved;
        bool flag = false;
        ASSERT_TRUE(E().MoveCtrlPtsToTarget(C, fC, cvector<int>(), moved, flag));
        ASSERT_EQ(Net().GetCLineSize(), 1u);
        const C3DLine& l = Net().GetCLine(0);
        EXPECT_LT((l.cpt[0] - A).GetLength(), 1e-9 * kSize);
        EXPECT_LT((l.cpt[1] - C).GetLength(), 1e-9 * kSize);
        for (const Pnt3& p : l.ipts) ASSERT_LT(OnPolyline(section, p), 1e-9 * kSize);
        double s0 = 0, s1 = 0;
        OnPolyline(section, A, &s0);
        OnPolyline(section, C, &s1);
        const double one = std::fabs(s1 - s0), other = Length(section) - one, L = l.GetLength();
        EXPECT_LT(std::min(std::fabs(L - one), std::fabs(L - other)), 1e-9 * L);
        // The old line out, the new one in.
        const _CutlineSet& set = w.doc.State().m_Pending.cutlines;
        EXPECT_EQ(std::vector<int>(set.lineKinds.begin(), set.lineKinds.end()), (std::vector<int>{4, 3}));
        w.doc.State().m_Pending.cutlines.Clear();
        ++compared;
    }
    EXPECT_GE(compared, 2);
}
