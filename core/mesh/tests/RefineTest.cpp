#include "core/mesh/ZBaseMesh.h"
#include "core/mesh/tests/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace qorb;
using meshfix::Build;

namespace {
// A flat ring of n neighbours around vertex 0, lifted by h; every normal is (0, 0, 1).
ZBaseMesh LiftedFan(double h) {
    meshfix::Soup s = meshfix::FlatFan(6);
    s.pts[0].z = h;
    ZBaseMesh m = Build(s);
    for (int v = 0; v < m.GetVSize(); ++v) m.GetV(v).Normal() = Pnt3(0, 0, 1);
    return m;
}
} // namespace

TEST(MeshRefine, SmoothingMovesAlongTheNormalAndAlternates) {
    ZBaseMesh flat = LiftedFan(0);
    flat.SmoothMesh(1);
    EXPECT_EQ(flat.GetV(0).Co3d().z, 0);

    const double h = 1.0;
    ZBaseMesh m = LiftedFan(h);
    m.SmoothMesh(1);
    EXPECT_NEAR(m.GetV(0).Co3d().z, h - h / 10, 1e-12);
    EXPECT_NEAR(m.GetV(0).Co3d().x, 0, 1e-12);  // no tangential move
    m.SmoothMesh(2);  // pass 0 down, pass 1 back up by a tenth of the remaining height
    const double z1 = 0.9 - 0.09;
    EXPECT_NEAR(m.GetV(0).Co3d().z, z1 + z1 / 10, 1e-12);
    EXPECT_EQ(m.GetV(1).Co3d().z, 0);  // boundary vertices stay

    ZBaseMesh list = LiftedFan(h);
    list.SurfaceSmoothing(3, cvector<int>());
    EXPECT_EQ(list.GetV(0).Co3d().z, h);
    cvector<int> only;
    only.push_back(0);
    list.SurfaceSmoothing(1, only);
    EXPECT_NEAR(list.GetV(0).Co3d().z, h - h / 8, 1e-12);
    ZBaseMesh fixed = LiftedFan(h);
    fixed.SurfaceSmoothingWithConstraint(1, only);
    EXPECT_EQ(fixed.GetV(0).Co3d().z, h);
}

TEST(MeshRefine, DensifySplitsOnlyLongEdges) {
    ZBaseMesh equal = Build(meshfix::Soup{{Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(0.5, std::sqrt(0.75), 0)}, {{{0, 1, 2}}}});
    EXPECT_TRUE(equal.DensifyMesh());
    EXPECT_EQ(equal.GetFSize(), 1);

    // Only the shared edge 1-2 is long.
    meshfix::Soup s{{Pnt3(0, 0, 0), Pnt3(3, 1, 0), Pnt3(1, 3, 0), Pnt3(3, 3, 0)}, {{{0, 1, 2}}, {{2, 1, 3}}}};
    s.pts[0] = Pnt3(1.2, 1.2, 0);
    s.pts[3] = Pnt3(2.8, 2.8, 0);
    ZBaseMesh m = Build(s);
    ASSERT_TRUE(m.DensifyMesh());
    ASSERT_EQ(m.GetVSize(), 5);
    EXPECT_DOUBLE_EQ(m.GetV(4).Co3d().x, 2);
    ASSERT_EQ(m.GetFSize(), 4);
    const int want[4][3] = {{0, 1, 4}, {2, 4, 3}, {2, 0, 4}, {1, 3, 4}};
    for (int f = 0; f < 4; ++f)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(m.GetF(f).p(k), want[f][k]) << f;
    for (int f = 0; f < 4; ++f) EXPECT_GT(m.GetF(f).Normal().z, 0.99) << f;  // orientation kept
    EXPECT_EQ(m.GetESize(), 8);
}

TEST(MeshRefine, DensifyKeepsACubeClosed) {
    ZBaseMesh m = Build(meshfix::Cube());
    ASSERT_TRUE(m.DensifyMesh());
    for (int e = 0; e < m.GetESize(); ++e) EXPECT_NE(m.GetE(e).GetFIdx(1), -1);
    EXPECT_EQ(m.GetVSize() - m.GetESize() + m.GetFSize(), 2);
    EXPECT_NEAR(m.Get3DVolume(), 1.0, 1e-12);
}

TEST(MeshRefine, SwapEdgesFlipsAnObtuseDiagonal) {
    ZBaseMesh acute = Build(meshfix::Soup{{Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(0.5, 0.9, 0), Pnt3(1.5, 0.9, 0)},
                                          {{{0, 1, 2}}, {{2, 1, 3}}}});
    acute.InitializeEdgeLength();
    acute.SwapEdges();
    EXPECT_EQ(acute.GetE(1).p(0), 1);

    // A flat rhombus A B C D split along its long diagonal A-B, with one more face on each outer
    // side so that no side of the two faces is a boundary edge (those are never flipped around).
    meshfix::Soup s{{Pnt3(0, 0, 0), Pnt3(4, 0, 0), Pnt3(2, 1, 0), Pnt3(2, -1, 0), Pnt3(0.5, 1.5, 0),
                     Pnt3(3.5, 1.5, 0), Pnt3(3.5, -1.5, 0), Pnt3(0.5, -1.5, 0)},
                    {{{0, 1, 2}}, {{1, 0, 3}}, {{0, 2, 4}}, {{2, 1, 5}}, {{1, 3, 6}}, {{3, 0, 7}}}};
    ZBaseMesh m = Build(s);
    m.InitializeEdgeLength();
    const int adjA = m.GetV(0).GetAdjESize(), adjC = m.GetV(2).GetAdjESize();
    m.SwapEdges();
    const ZEdge& k = m.GetE(0);
    EXPECT_EQ(k.p(0), 2);
    EXPECT_EQ(k.p(1), 3);
    EXPECT_NEAR(k.CurLen(), 2.0, 1e-12);
    EXPECT_EQ(m.GetF(0).p(0), 0);
    EXPECT_EQ(m.GetF(0).p(1), 3);  // corner B replaced by D
    EXPECT_EQ(m.GetF(1).p(1), 2);  // corner A replaced by C
    EXPECT_EQ(m.GetF(0).GetEdgeRef(2), 0);
    EXPECT_EQ(m.GetV(0).GetAdjESize(), adjA - 1);
    EXPECT_EQ(m.GetV(2).GetAdjESize(), adjC + 1);
    // Both faces still face the same way.
    m.ComputeNormals(false, true);
    EXPECT_GT(m.GetF(0).Normal().z, 0.99);
    EXPECT_GT(m.GetF(1).Normal().z, 0.99);
}

TEST(MeshRefine, RotateAndExtract) {
    ZBaseMesh m = Build(meshfix::Cube());
    m.GetV(1).Co2d() = Pnt3(1, 0, 0);
    m.ResetVertByRotate(M_PI / 2);
    EXPECT_NEAR(m.GetV(1).Co2d().x, 0, 1e-15);
    EXPECT_NEAR(m.GetV(1).Co2d().y, 1, 1e-15);

    ZBaseMesh out = Build(meshfix::TwoTriangles());
    cvector<int> none(unsigned(m.GetFSize()), 0);
    EXPECT_TRUE(m.CreateMeshByFaceFlag(out, none));
    EXPECT_EQ(out.GetVSize(), 0);
    EXPECT_EQ(out.GetFSize(), 0);

    cvector<int> flags(unsigned(m.GetFSize()), 0);
    flags[2] = 1;
    flags[3] = 5;
    EXPECT_TRUE(m.CreateMeshByFaceFlag(out, flags));
    EXPECT_EQ(out.GetFSize(), 2);
    EXPECT_EQ(out.GetVSize(), 4);
    EXPECT_EQ(out.GetF(1).sourceFaceId, 3);
    EXPECT_EQ(out.GetF(0).p(0), 0);
    EXPECT_TRUE(out.GetE(0).IsBoundary());
    // A short flag list flags no face beyond it; extracting into the mesh itself works.
    cvector<int> shortFlags(1u, 1);
    EXPECT_TRUE(m.CreateMeshByFaceFlag(m, shortFlags));
    EXPECT_EQ(m.GetFSize(), 1);
}
