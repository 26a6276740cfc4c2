// Feature edges and vertices and edge switches of the flattening engine; the switch choice against
// scipy's Delaunay triangulation, the switched public meshes against CGAL's mesh checks.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "core/flatten/tests/CgalSurface.h"
#include "core/flatten/tests/FlattenFixtures.h"
#include "core/flatten/tests/MeshChecks.h"

using namespace qorb;
using A = CUnwrapMeshTestAccess;

namespace {

// An open box: the unit cube without its top, two triangles a side.
meshfix::Soup OpenBox() {
    meshfix::Soup cube = meshfix::Cube();
    meshfix::Soup s;
    s.pts = cube.pts;
    for (const auto& t : cube.tris)
        if (!(cube.pts[size_t(t[0])].z == 1 && cube.pts[size_t(t[1])].z == 1 && cube.pts[size_t(t[2])].z == 1)) s.tris.push_back(t);
    return s;
}

}  // namespace

TEST(UnwrapOptimise, FeatureEdgesAndVerticesOfAnOpenBox) {
    CToyMesh piece = flatfix::Piece(OpenBox());
    CUnwrapMesh u(piece);
    u.InitFeatureInfo();
    for (int e = 0; e < piece.GetESize(); ++e) {
        const ZEdge& E = piece.GetE(e);
        const Pnt3 d = piece.GetV(E.p(1)).Co3d() - piece.GetV(E.p(0)).Co3d();
        // Box edges run along one axis; the diagonals of the sides are flat.
        const bool alongAxis = (d.x != 0) + (d.y != 0) + (d.z != 0) == 1;
        EXPECT_EQ(A::EdgeEx(u)[e].IsFeature, alongAxis) << e;
    }
    for (int v = 0; v < piece.GetVSize(); ++v) {
        EXPECT_TRUE(A::VertX(u)[v].IsFeature) << v;
        EXPECT_TRUE(A::VertX(u)[v].IsCorner) << v;  // every box corner turns by more than 30 degrees
        EXPECT_GE(u.GetFeaESizeOnVert(v), 3) << v;
    }

    CToyMesh grid = flatfix::Piece(flatfix::GridSoup(3, 3));
    CUnwrapMesh g(grid);
    g.InitFeatureInfo();
    const auto at = [&](int x, int y) { return y * 4 + x; };
    EXPECT_TRUE(A::VertX(g)[at(0, 0)].IsCorner);     // 90 degrees of the outline
    EXPECT_FALSE(A::VertX(g)[at(1, 0)].IsCorner);    // straight outline
    EXPECT_TRUE(A::VertX(g)[at(1, 0)].IsFeature);
    EXPECT_FALSE(A::VertX(g)[at(1, 1)].IsFeature);   // inside, no feature edge
    EXPECT_FALSE(g.InitFeatureVert(at(1, 1)));
    EXPECT_TRUE(g.InitFeatureVert(at(1, 0)));
    // Found once: a change of the flags stays until ResetInfo.
    A::EdgeEx(g)[0].IsFeature = false;
    g.InitFeatureEdge();
    EXPECT_FALSE(A::EdgeEx(g)[0].IsFeature);
    g.ResetInfo();
    EXPECT_TRUE(A::EdgeEx(g)[0].IsFeature);
}

TEST(UnwrapOptimise, SwitchChoiceOnPlanarQuadsIsTheDelaunayDiagonal) {
    if (std::system("/usr/bin/python3 -c 'import scipy.spatial' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-scipy is not installed";
    std::mt19937 rng(105);
    std::uniform_real_distribution<double> c(-1, 1);
    std::vector<std::array<Pnt3, 4>> quads;  // p, a, q, b around a convex quadrilateral
    while (quads.size() < 300) {
        std::array<Pnt3, 4> q;
        for (Pnt3& p : q) p = Pnt3(c(rng), c(rng), 0);
        bool convex = true;
        for (int i = 0; i < 4; ++i) {
            const Pnt3 &u = q[size_t(i)], &v = q[size_t((i + 1) % 4)], &w = q[size_t((i + 2) % 4)];
            convex &= (v.x - u.x) * (w.y - u.y) - (v.y - u.y) * (w.x - u.x) > 0.05;
        }
        if (convex) quads.push_back(q);
    }
    std::ostringstream in;
    in.precision(17);
    for (const auto& q : quads) {
        for (const Pnt3& p : q) in << p.x << " " << p.y << " ";
        in << "\n";
    }
    const std::string out = flatfix::RunPython(
        "import sys\n"
        "import numpy as np\n"
        "from scipy.spatial import Delaunay\n"
        "res = []\n"
        "for line in open(sys.argv[1]):\n"
        "    v = [float(t) for t in line.split()]\n"
        "    if not v:\n"
        "        continue\n"
        "    tri = Delaunay(np.array(v).reshape(4, 2))\n"
        "    # '1' when the triangles join a (1) and b (3), '0' when they join p (0) and q (2)\n"
        "    res.append('1' if all(1 in s and 3 in s for s in tri.simplices) else '0')\n"
        "print(''.join(res))\n",
        in.str());
    ASSERT_EQ(out.size(), quads.size() + 1) << "python3-scipy failed";
    for (size_t i = 0; i < quads.size(); ++i) {
        const auto& q = quads[i];
        meshfix::Soup s;
        s.pts = {q[0], q[1], q[2], q[3]};
        s.tris = {{{0, 2, 1}}, {{2, 0, 3}}};  // p-q joined; faces (p, q, a) and (q, p, b)
        CToyMesh piece = flatfix::Piece(s);
        CUnwrapMesh u(piece);
        const int e = piece.GetEdgeIdBy2Pts(0, 2);
        EXPECT_EQ(u.WillEdgeSwitchEnlargeMinAng(e), out[i] == '1') << i;
    }
}

TEST(UnwrapOptimise, SwitchRules) {
    // Two triangles of a long thin quadrilateral: the switch to the short diagonal pays.
    meshfix::Soup s;
    s.pts = {Pnt3(0, 0, 0), Pnt3(2, -0.3, 0), Pnt3(4, 0, 0), Pnt3(2, 0.3, 0)};
    s.tris = {{{0, 1, 2}}, {{0, 2, 3}}};
    CToyMesh piece = flatfix::Piece(s);
    CUnwrapMesh u(piece);
    u.InitFeatureInfo();
    const int diagonal = piece.GetEdgeIdBy2Pts(0, 2);
    EXPECT_TRUE(u.WillEdgeSwitchEnlargeMinAng(diagonal));
    EXPECT_TRUE(u.CanSwitchEdge(diagonal));
    for (int e = 0; e < piece.GetESize(); ++e) {
        if (e == diagonal) continue;
        EXPECT_FALSE(u.CanSwitchEdge(e));  // boundary
        EXPECT_FALSE(u.SwapEdges(e));
    }
    A::EdgeEx(u)[diagonal].IsFeature = true;
    EXPECT_FALSE(u.CanSwitchEdge(diagonal));
    A::EdgeEx(u)[diagonal].IsFeature = false;
    ASSERT_TRUE(u.SwapEdges(diagonal));
    EXPECT_EQ(piece.GetEdgeIdBy2Pts(1, 3), diagonal);
    flatfix::ExpectConsistent(piece, "switched");
    for (int f = 0; f < piece.GetFSize(); ++f) {
        const ZFace& face = piece.GetF(f);
        const Pnt3 n = (piece.GetV(face.p(1)).Co3d() - piece.GetV(face.p(0)).Co3d())
                           .Cross(piece.GetV(face.p(2)).Co3d() - piece.GetV(face.p(0)).Co3d());
        EXPECT_GT(n.z, 0);  // still counter-clockwise
        EXPECT_NEAR(piece.GetF(f).Normal().z, 1, 1e-12);
    }

    // Faces meeting at a fold are left as they are; an inner edge without a boundary end too.
    meshfix::Soup folded = s;
    folded.pts[3] = Pnt3(2, 0.3, 1.5);
    CToyMesh fold = flatfix::Piece(folded);
    CUnwrapMesh f(fold);
    EXPECT_FALSE(f.SwapEdges(fold.GetEdgeIdBy2Pts(0, 2)));
    CToyMesh grid = flatfix::Piece(flatfix::GridSoup(4, 4));
    CUnwrapMesh g(grid);
    const int inner = grid.GetEdgeIdBy2Pts(6, 12);  // (1, 1)-(2, 2)
    ASSERT_GE(inner, 0);
    EXPECT_FALSE(g.SwapEdges(inner));
}

TEST(UnwrapOptimise, SwitchedPublicMeshesStayValidSurfaces) {
    const std::vector<std::string> names = {"mushroom.off", "nefertiti.off", "lion-head.off"};
    const std::vector<meshfix::Soup> soups = analysis_fixtures::CgalMeshes(names);
    if (soups[0].tris.empty()) GTEST_SKIP() << "libcgal-demo is not installed";
    for (size_t i = 0; i < names.size(); ++i) {
        CToyMesh piece = flatfix::Piece(soups[i]);
        CUnwrapMesh u(piece);
        u.InitFeatureInfo();
        std::vector<Pnt3> normals;
        for (int f = 0; f < piece.GetFSize(); ++f) normals.push_back(piece.GetF(f).Normal());
        int switched = 0;
        for (int e = 0; e < piece.GetESize(); ++e) {
            const bool feature = A::EdgeEx(u)[e].IsFeature, boundary = piece.GetE(e).GetFIdx(1) < 0;
            if (u.CanSwitchEdge(e) && u.SwapEdges(e)) {
                ++switched;
                EXPECT_FALSE(feature || boundary) << names[i] << " edge " << e;
            }
        }
        EXPECT_GT(switched, 0) << names[i];
        flatfix::ExpectConsistent(piece, names[i]);
        // No face turned over: each switched face still faces the way one of the old two did.
        for (int f = 0; f < piece.GetFSize(); ++f) {
            const ZFace& face = piece.GetF(f);
            const Pnt3 n = (piece.GetV(face.p(1)).Co3d() - piece.GetV(face.p(0)).Co3d())
                               .Cross(piece.GetV(face.p(2)).Co3d() - piece.GetV(face.p(0)).Co3d());
            EXPECT_GT(n.x * normals[size_t(f)].x + n.y * normals[size_t(f)].y + n.z * normals[size_t(f)].z, 0)
                << names[i] << " face " << f;
        }
        flatfix::SurfaceMesh sm;
        ASSERT_TRUE(flatfix::ToCgal(piece, sm)) << names[i];
        EXPECT_TRUE(CGAL::is_valid_polygon_mesh(sm)) << names[i];
        EXPECT_FALSE(CGAL::Polygon_mesh_processing::does_self_intersect(sm)) << names[i];
    }
}
