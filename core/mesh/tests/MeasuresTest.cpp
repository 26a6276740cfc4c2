/*
 * Checks normals, corner angles, edge lengths and curvature, first on single triangles and then on
 * closed meshes where a global identity gives the answer. The stored values are filled in stages:
 * Build makes edges and normals, InitializeAllFaceAngles stores the corner angles, and
 * InitializeEdgeLength stores the lengths. The tests run the matching stage before they read
 * angles, lengths or the curvature based on stored angles. Calls with an index outside the mesh
 * pin the value each function returns in place of a result.
 */
#include "core/mesh/ZBaseMesh.h"
#include "core/mesh/tests/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qorb;
using meshfix::Build;

namespace {
constexpr double kPi = 3.141592653589793;
meshfix::Soup OneFace(Pnt3 a, Pnt3 b, Pnt3 c) { return {{a, b, c}, {{{0, 1, 2}}}}; }
} // namespace

TEST(MeshMeasures, RightTriangleNormalAndAngles) {
    ZBaseMesh m = Build(OneFace(Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(0, 1, 0)));
    Pnt3 n = m.ComputeFaceNormal(0);
    EXPECT_EQ(n.z, 1.0);
    m.InitializeAllFaceAngles();
    EXPECT_DOUBLE_EQ(m.GetOriAngle(0, 0), kPi / 2);
    EXPECT_DOUBLE_EQ(m.GetOriAngle(0, 1), kPi / 4);
    EXPECT_DOUBLE_EQ(m.GetOriAngle(0, 2), kPi / 4);
    EXPECT_NEAR(m.ComputeDotValueOnVert(0, 0), 0, 1e-15);
    // Vertex 7 is not part of the face, and the answer differs by function: -1 from some, 0 from
    // Get3DAngleInFace, and 1, the cosine of a zero angle, from ComputeDotValueOnVert. A caller
    // cannot use one common test for failure.
    EXPECT_EQ(m.GetOriAngle(0, 7), -1);
    EXPECT_EQ(m.Get3DAngleInFace(0, 7), 0);
    EXPECT_EQ(m.GetAngleOnVert(5, 0), -1);
    EXPECT_EQ(m.Compute3DAngleOfOneVert(0, 7), -1);
    EXPECT_EQ(m.ComputeDotValueOnVert(0, 7), 1);
    EXPECT_EQ(m.Compute2DFaceNormal(0), -1);  // all flattened positions are still 0
}

TEST(MeshMeasures, DegenerateFaceNormals) {
    ZBaseMesh m = Build(OneFace(Pnt3(1, 1, 1), Pnt3(1, 1, 1), Pnt3(1, 1, 1)));
    EXPECT_EQ(m.GetF(0).Normal().GetLength(), 0.0);  // ComputeNormals stores (0, 0, 0)
    // Unlike the stored normal, this result is never left at zero length: with all corners in one
    // place it falls back to x = 1.
    Pnt3 n = m.ComputeFaceNormal(0);
    EXPECT_EQ(n.x, 1.0);
    Pnt3 vn = m.ComputeVertNormal(0);
    EXPECT_FALSE(std::isnan(vn.x));
}

TEST(MeshMeasures, SmallAngleIsRaisedKeepingTheSum) {
    // Angles (1e-5, pi/2, pi/2 - 1e-5): corner 1 is the larger of the two others and pays for it.
    const double a = 1e-5;
    ZBaseMesh m = Build(OneFace(Pnt3(0, 0, 0), Pnt3(std::cos(a), 0, 0), Pnt3(std::cos(a), std::sin(a), 0)));
    m.InitializeAngleOfOneFace(0);
    const ZFace& f = m.GetF(0);
    // GetOriAngle keeps the angle as measured, while Angle holds the adjusted one.
    EXPECT_NEAR(f.GetOriAngle(0), a, 1e-12);
    EXPECT_NEAR(f.GetOriAngle(1), kPi / 2, 1e-9);
    // The lower limit is 0.0001 in float precision, which is this value when widened to double.
    EXPECT_EQ(f.Angle(0), 9.999999747378752e-05);
    // Corner 0 gains 0.0001 - 0.00001 = 0.00009 and corner 1 loses the same amount, so the three
    // angles still sum to pi.
    EXPECT_NEAR(f.Angle(1), kPi / 2 - (0.0001 - a), 1e-9);
    EXPECT_NEAR(f.Angle(2), kPi / 2 - a, 1e-9);
}

TEST(MeshMeasures, EdgeLengthsAndLawOfCosines) {
    ZBaseMesh empty;
    // With no edges to average, a fixed 3 is returned instead of a division by zero.
    EXPECT_EQ(empty.ComputeAverageEdgeLength(), 3.0);
    ZBaseMesh m = Build(OneFace(Pnt3(0, 0, 0), Pnt3(3, 0, 0), Pnt3(0, 4, 0)));
    m.InitializeEdgeLength();
    EXPECT_DOUBLE_EQ(m.GetAverageLengthOfEdges(), 4.0);
    // The sides are 3, 4 and 5, so the cosine at corner 0 is (9 + 16 - 25) / 24 = 0.
    EXPECT_DOUBLE_EQ(m.Compute3DAngleOfVertexByEdgeLength(0, 0), kPi / 2);
    m.GetE(0).CurLen() = 1;
    m.GetE(1).CurLen() = 3;
    m.GetE(2).CurLen() = 1;
    // Lengths 1, 3 and 1 cannot form a triangle, since 1 + 1 < 3. The cosine would leave [-1, 1],
    // and -1 is returned instead of NaN. The vertices have not moved, so the angle comes from
    // CurLen and not from the positions.
    EXPECT_EQ(m.Compute3DAngleOfVertexByEdgeLength(0, 0), -1);

    // Crossing diagonal of the unit square split along 1-2 is the other diagonal 0-3.
    ZBaseMesh sq = Build(meshfix::TwoTriangles());
    sq.InitializeEdgeLength();
    bool found = false;
    EXPECT_NEAR(sq.GetOriLengthOfCrossingEdge(1, found), std::sqrt(2.0), 1e-12);
    EXPECT_TRUE(found);
    // Edge 0 is on the boundary and has only one face, so there is no second far corner to measure
    // to.
    EXPECT_EQ(sq.GetOriLengthOfCrossingEdge(0, found), -1);
    EXPECT_FALSE(found);
    EXPECT_NEAR(sq.ComputeDihedralAngleOfOneEdge(1), 0, 1e-12);
    EXPECT_EQ(sq.ComputeDihedralAngleOfOneEdge(0), 0);
}

TEST(MeshMeasures, ChangeMeshNormalTurnsAnInsideOutBox) {
    meshfix::Soup s = meshfix::Cube();
    for (auto& t : s.tris) std::swap(t[0], t[2]);  // inward
    ZBaseMesh in = Build(s);
    const int c0 = in.GetF(3).p(0), c2 = in.GetF(3).p(2);
    in.ChangeMeshNormal();
    // Turning a face swaps its first and last corners and leaves the middle one in place.
    EXPECT_EQ(in.GetF(3).p(0), c2);
    EXPECT_EQ(in.GetF(3).p(2), c0);
    EXPECT_GT(in.GetF(2).Normal().z + in.GetF(3).Normal().z, 1.5);  // the top faces look up
    EXPECT_GT(in.GetV(7).Normal().z, 0);
    ZBaseMesh out = Build(meshfix::Cube());
    const int before = out.GetF(3).p(0);
    out.ChangeMeshNormal();
    // A box that already faces outward must keep its corner order, so calling this on a good mesh
    // changes nothing.
    EXPECT_EQ(out.GetF(3).p(0), before);
}

TEST(MeshMeasures, CurvatureFlatFanAndCubeCorner) {
    ZBaseMesh fan = Build(meshfix::FlatFan(6));
    fan.InitializeAllFaceAngles();
    fan.ComputerCurvatureOfVert();
    // Six angles of pi / 3 around the centre sum to 2 pi, which leaves no defect.
    EXPECT_NEAR(fan.GetV(0).GetCurvature(), 0, 1e-12);
    fan.ComputeVertexCurvature();
    EXPECT_NEAR(fan.GetV(0).GetCurvature(), 0, 1e-6);
    EXPECT_NEAR(fan.ComputeVertexCurvature(0), 0, 1e-6);
    EXPECT_EQ(fan.ComputeVertexCurvature(99), 0);

    ZBaseMesh cube = Build(meshfix::Cube());
    cube.InitializeAllFaceAngles();
    cube.ComputerCurvatureOfVert();
    // Every corner's angles sum to 3 pi / 2, however the square faces are split.
    for (int v = 0; v < 8; ++v) EXPECT_NEAR(cube.GetV(v).GetCurvature(), 0.25, 1e-12) << v;
    // A convex corner bends away from the normal: the signed curvature is positive.
    cube.ComputeVertexCurvature();
    EXPECT_GT(cube.GetV(0).GetCurvature(), 0.24);
}

TEST(MeshMeasures, GaussBonnetOnClosedMeshes) {
    // The angle defects of a closed mesh sum to 2 pi times its Euler characteristic; for a convex
    // sphere every defect is positive, so the unsigned curvature sums to 2.
    for (int n : {3, 10}) {
        ZBaseMesh m = Build(meshfix::CubeSphere(n));
        m.InitializeAllFaceAngles();
        m.ComputerCurvatureOfVert();
        double sum = 0;
        for (int v = 0; v < m.GetVSize(); ++v) sum += m.GetV(v).GetCurvature();
        EXPECT_NEAR(sum, 2.0, 1e-9) << n;
        double defect = 0;
        for (int v = 0; v < m.GetVSize(); ++v) defect += 2 * kPi - m.GetTotalAngleOfOneVert(v);
        // For n = 3 this is 56 - 162 + 108 = 2.
        const int chi = m.GetVSize() - m.GetESize() + m.GetFSize();
        EXPECT_EQ(chi, 2);
        EXPECT_NEAR(defect, 2 * kPi * chi, 1e-9);
    }
}

TEST(MeshMeasures, CurvatureEnergyAndDerivative) {
    ZBaseMesh m = Build(meshfix::CubeSphere(4));
    const int v = 5;
    double t = m.ComputeTCurvature(v);
    EXPECT_GT(t, 0);
    // The position is copied because the derivative must leave the vertex where it was.
    Pnt3 before = m.GetV(v).Co3d();
    double d = m.ComputeTDerivature(v);
    EXPECT_FALSE(std::isnan(d));
    EXPECT_EQ(m.GetV(v).Co3d().x, before.x);
    EXPECT_EQ(m.ComputeTCurvature(-1), 0);
    // The vertex count is one past the last valid index, so both ends of the range are covered.
    EXPECT_EQ(m.ComputeTDerivature(m.GetVSize()), 0);
}
