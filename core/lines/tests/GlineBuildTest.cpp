// Arrow construction on a flat grid patch and on an open tube.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/lines/CGline.h"
#include "core/mesh/ZBaseMesh.h"

using namespace qorb;

namespace {

constexpr int kN = 20;  // squares per side of the unit grid in z = 0

int V(int i, int j) { return j * (kN + 1) + i; }

ZBaseMesh Grid() {
    ZBaseMesh m;
    m.SetVSize((kN + 1) * (kN + 1));
    for (int j = 0; j <= kN; ++j)
        for (int i = 0; i <= kN; ++i) m.GetV(V(i, j)).Co3d() = Pnt3(i, j, 0);
    m.SetFSize(2 * kN * kN);
    for (int j = 0; j < kN; ++j)
        for (int i = 0; i < kN; ++i) {
            const int f = 2 * (j * kN + i);
            m.GetF(f).SetVertex(V(i, j), V(i + 1, j), V(i + 1, j + 1));
            m.GetF(f + 1).SetVertex(V(i, j), V(i + 1, j + 1), V(i, j + 1));
        }
    m.CreateEdgeInfoOfMesh();
    m.ComputeNormals(false, true);
    m.SetBoundaryFlag(0, 0, 0);
    return m;
}

// The grid face holding (x, y).
int GridFace(double x, double y) {
    const int i = int(x), j = int(y);
    return 2 * (j * kN + i) + ((x - i) >= (y - j) ? 0 : 1);
}

double PathLength(const cvector<Pnt3>& p) {
    double s = 0;
    for (unsigned i = 1; i < p.size(); ++i) s += (p[i] - p[i - 1]).GetLength();
    return s;
}

}  // namespace

// The head branches leave the trunk end at +-15 degrees to the way back along the trunk and run the
// branch length along the surface; branch 1 (the +15 degree matrix) turns clockwise seen from the
// face normal. Both trunk methods.
TEST(ArrowBuild, InnerArrowBranchesOnAFlatPatch) {
    for (int method : {1, 0}) {
        SCOPED_TRACE(method);
        ZBaseMesh mesh = Grid();
        const Pnt3 pts[2] = {Pnt3(5.3, 10.2, 0), Pnt3(15.3, 10.2, 0)};
        const int faces[2] = {GridFace(5.3, 10.2), GridFace(15.3, 10.2)};
        CGline a;
        a.branchLength = 3;
        ASSERT_TRUE(a.CreateInnerArrowBy2Pts(&mesh, Pnt3(0, 0, 1), pts, faces, method));
        EXPECT_EQ(a.kind, CGline::kInner);
        EXPECT_EQ(a.trunkMethod, method);
        EXPECT_NEAR(a.planeNormal.y, 1, 1e-12);
        ASSERT_GE(a.partPts[0].size(), 2u);
        EXPECT_NEAR(PathLength(a.partPts[0]), 10, 1e-9);
        const Pnt3 tip = a.partPts[0][a.partPts[0].size() - 1];
        EXPECT_NEAR((tip - pts[1]).GetLength(), 0, 1e-9);
        const double c = std::cos(std::numbers::pi / 12), s = std::sin(std::numbers::pi / 12);
        const Pnt3 want[2] = {tip + Pnt3(-c, s, 0) * 3.0, tip + Pnt3(-c, -s, 0) * 3.0};
        for (int k = 1; k <= 2; ++k) {
            SCOPED_TRACE(k);
            ASSERT_GE(a.partPts[k].size(), 2u);
            EXPECT_EQ(a.partPts[k].size(), a.partFaces[k].size());
            EXPECT_NEAR(PathLength(a.partPts[k]), 3, 1e-9);
            EXPECT_NEAR((a.endPts[k + 1] - want[k - 1]).GetLength(), 0, 1e-9);
            EXPECT_EQ(a.endFaces[k + 1], a.partFaces[k][a.partFaces[k].size() - 1]);
            // Barycentrics of every part point reproduce it in its face.
            for (unsigned j = 0; j < a.partPts[k].size(); ++j) {
                const Pnt3 back = mesh.GetVertexBy3DBaryInfo(a.partFaces[k][j], a.partBary[k][j]);
                EXPECT_NEAR((back - a.partPts[k][j]).GetLength(), 0, 1e-9);
            }
        }
    }
}

TEST(ArrowBuild, InnerArrowRefusals) {
    ZBaseMesh mesh = Grid();
    // Two points 0.00005 apart: fails after storing the ends.
    const Pnt3 near[2] = {Pnt3(5.3, 10.2, 0), Pnt3(5.30005, 10.2, 0)};
    const int f = GridFace(5.3, 10.2);
    const int faces[2] = {f, f};
    CGline a;
    EXPECT_FALSE(a.CreateInnerArrowBy2Pts(&mesh, Pnt3(0, 0, 1), near, faces, 1));
    EXPECT_EQ(a.endFaces[1], f);
    EXPECT_EQ(a.endPts[1].x, 5.30005);
    // Unset or out-of-range faces and a missing piece.
    const int bad[3][2] = {{-1, f}, {f, -5}, {f, 100000}};
    const Pnt3 pts[2] = {Pnt3(5.3, 10.2, 0), Pnt3(15.3, 10.2, 0)};
    for (const auto& b : bad) EXPECT_FALSE(a.CreateInnerArrowBy2Pts(&mesh, Pnt3(0, 0, 1), pts, b, 0));
    EXPECT_FALSE(a.CreateInnerArrowBy2Pts(nullptr, Pnt3(0, 0, 1), pts, faces, 0));
    // A geodesic trunk whose inner crossings pass within 0.01 of boundary vertices fails.
    const Pnt3 low[2] = {Pnt3(2.3, 0.004, 0), Pnt3(8.7, 0.004, 0)};
    const int lowFaces[2] = {GridFace(2.3, 0.004), GridFace(8.7, 0.004)};
    EXPECT_FALSE(a.CreateInnerArrowBy2Pts(&mesh, Pnt3(0, 0, 1), low, lowFaces, 0));
    // ... which a plane-section trunk on the same points does not check.
    EXPECT_TRUE(a.CreateInnerArrowBy2Pts(&mesh, Pnt3(0, 0, 1), low, lowFaces, 1));
    // The same points a little farther in: the geodesic trunk is accepted.
    const Pnt3 in[2] = {Pnt3(2.3, 0.02, 0), Pnt3(8.7, 0.02, 0)};
    const int inFaces[2] = {GridFace(2.3, 0.02), GridFace(8.7, 0.02)};
    EXPECT_TRUE(a.CreateInnerArrowBy2Pts(&mesh, Pnt3(0, 0, 1), in, inFaces, 0));
}

// The trunk shortens by a fifth (0.2 in single precision) per attempt until a section fits. A section
// that meets the border closer than a tenth of its length is refused, so a start 0.5 from the border
// with a length of 10 first fits at the fourth attempt.
TEST(ArrowBuild, InsideArrowFactorSequence) {
    ZBaseMesh mesh = Grid();
    const Pnt3 start(3.7, 0.5, 0);
    const int f = GridFace(3.7, 0.5);
    CGline a;
    a.branchLength = 0.3;
    double used = -1;
    ASSERT_TRUE(a.CreateInsideArrow(&mesh, Pnt3(1, 0, 0), Pnt3(0, -1, 0), 10.0, start, f, used));
    EXPECT_EQ(used, 10.0 * (1 - 3 * double(0.2f)));
    EXPECT_DOUBLE_EQ(used, 0.39999999105930328 * 10.0);
    EXPECT_EQ(a.kind, CGline::kInner);
    EXPECT_EQ(a.endFaces[0], f);
    EXPECT_EQ(a.planeNormal.x, 1);
    EXPECT_NEAR(a.endPts[1].y, 0, 1e-12);
    for (int i = 0; i < 2; ++i) {
        const Pnt3& w = a.endBary[i];
        EXPECT_NEAR(w.x + w.y + w.z, 1, 1e-12);
    }

    // Five failures: the call fails and reports 0.
    CGline b;
    const Pnt3 edge(3.7, 0.01, 0);
    EXPECT_FALSE(b.CreateInsideArrow(&mesh, Pnt3(1, 0, 0), Pnt3(0, -1, 0), 10.0, edge, GridFace(3.7, 0.01), used));
    EXPECT_EQ(used, 0);
}

TEST(ArrowBuild, InsideArrowOnAFlatPatch) {
    ZBaseMesh mesh = Grid();
    CGline a;
    a.branchLength = 2;
    double used = 0;
    const Pnt3 start(4.4, 6.2, 0);
    ASSERT_TRUE(a.CreateInsideArrow(&mesh, Pnt3(0, 1, 0), Pnt3(1, 0, 0), 7.0, start, GridFace(4.4, 6.2), used));
    EXPECT_EQ(used, 7.0);
    EXPECT_NEAR((a.endPts[1] - Pnt3(11.4, 6.2, 0)).GetLength(), 0, 1e-9);
    const double c = std::cos(std::numbers::pi / 12), s = std::sin(std::numbers::pi / 12);
    EXPECT_NEAR((a.endPts[2] - (Pnt3(11.4, 6.2, 0) + Pnt3(-c, s, 0) * 2.0)).GetLength(), 0, 1e-9);
    EXPECT_NEAR((a.endPts[3] - (Pnt3(11.4, 6.2, 0) + Pnt3(-c, -s, 0) * 2.0)).GetLength(), 0, 1e-9);
    EXPECT_NEAR(PathLength(a.partPts[2]), 2, 1e-9);
}

TEST(ArrowBuild, BoundaryTrunkFollowsTheBoundary) {
    ZBaseMesh mesh = Grid();
    Pnt3 pts[2] = {Pnt3(2.1, 0.05, 0), Pnt3(6.9, 0.05, 0)};
    int faces[2] = {GridFace(2.1, 0.05), GridFace(6.9, 0.05)};
    CGline a;
    ASSERT_TRUE(a.CreateBoundaryArrowTrunck(&mesh, pts, faces));
    EXPECT_EQ(a.kind, CGline::kBoundary);
    ASSERT_EQ(a.boundVerts.size(), 6u);
    for (unsigned i = 0; i < 6; ++i) {
        EXPECT_EQ(a.boundVerts[i], V(2 + int(i), 0));
        EXPECT_EQ(a.partPts[0][i].x, 2.0 + i);
    }
    EXPECT_EQ(pts[0].x, 2);
    EXPECT_EQ(pts[1].x, 7);
    EXPECT_EQ(faces[1], a.partFaces[0][5]);
    EXPECT_EQ(a.partFaces[0][5], a.partFaces[0][4]);

    // Round a corner: the vertex before the last turns by 90 degrees, so the trunk ends there.
    Pnt3 corner[2] = {Pnt3(17.1, 0.05, 0), Pnt3(19.95, 1.02, 0)};
    int cornerFaces[2] = {GridFace(17.1, 0.05), GridFace(19.95, 1.02)};
    CGline b;
    ASSERT_TRUE(b.CreateBoundaryArrowTrunck(&mesh, corner, cornerFaces));
    ASSERT_EQ(b.boundVerts.size(), 4u);
    EXPECT_EQ(b.boundVerts[3], V(20, 0));

    // Branches at the tip of the straight trunk point back into the patch.
    a.branchLength = 1;
    ASSERT_TRUE(a.CreateBoundaryArrowBranch(&mesh));
    EXPECT_GE(a.partPts[1].size() + a.partPts[2].size(), 2u);

    // Both points next to the same boundary vertex: no trunk.
    Pnt3 same[2] = {Pnt3(3.02, 0.01, 0), Pnt3(3.05, 0.01, 0)};
    int sameFaces[2] = {GridFace(3.02, 0.01), GridFace(3.05, 0.01)};
    CGline c;
    EXPECT_FALSE(c.CreateBoundaryArrowTrunck(&mesh, same, sameFaces));
}

// Both branches start at point 0: pair (0, 1) runs towards point 1 in the plane of the view direction
// and that pair, pair (2, 3) runs away from point 3 in its own plane. A pair with an unset face is
// skipped; the call fails only when no branch was made.
TEST(ArrowBuild, ArrowBranchFromThePickedPoints) {
    ZBaseMesh mesh = Grid();
    const Pnt3 view(0, 0, 1);
    const Pnt3 pts[4] = {Pnt3(10.3, 10.2, 0), Pnt3(12.3, 10.2, 0), Pnt3(4.3, 4.2, 0), Pnt3(4.3, 6.2, 0)};
    const int faces[4] = {GridFace(10.3, 10.2), GridFace(12.3, 10.2), GridFace(4.3, 4.2), GridFace(4.3, 6.2)};
    {
        CGline a;
        a.branchLength = 3;
        ASSERT_TRUE(a.CreateArrowBranch(&mesh, view, pts, faces));
        const Pnt3 want[2] = {Pnt3(13.3, 10.2, 0), Pnt3(10.3, 7.2, 0)};
        for (int k = 1; k <= 2; ++k) {
            SCOPED_TRACE(k);
            ASSERT_GE(a.partPts[k].size(), 2u);
            EXPECT_NEAR((a.partPts[k][0] - pts[0]).GetLength(), 0, 1e-9);
            EXPECT_NEAR(PathLength(a.partPts[k]), 3, 1e-9);
            EXPECT_NEAR((a.endPts[k + 1] - want[k - 1]).GetLength(), 0, 1e-9);
            EXPECT_EQ(a.endFaces[k + 1], a.partFaces[k][a.partFaces[k].size() - 1]);
            EXPECT_EQ(a.endFaces[k + 1], GridFace(want[k - 1].x, want[k - 1].y));
            ASSERT_EQ(a.partBary[k].size(), a.partPts[k].size());
            for (unsigned j = 0; j < a.partPts[k].size(); ++j) {
                const Pnt3 back = mesh.GetVertexBy3DBaryInfo(a.partFaces[k][j], a.partBary[k][j]);
                EXPECT_NEAR((back - a.partPts[k][j]).GetLength(), 0, 1e-9);
            }
        }
        EXPECT_TRUE(a.partPts[0].empty());  // the trunk is not touched
    }
    {
        // Pair (2, 3) without its faces: only branch 1.
        const int some[4] = {faces[0], faces[1], -1, faces[3]};
        CGline a;
        a.branchLength = 3;
        ASSERT_TRUE(a.CreateArrowBranch(&mesh, view, pts, some));
        EXPECT_GE(a.partPts[1].size(), 2u);
        EXPECT_TRUE(a.partPts[2].empty());
        EXPECT_EQ(a.endFaces[3], -1);
    }
    // No pair with both faces, no piece, or both sections refused at the border: false.
    const int none[4] = {-1, faces[1], faces[2], -1};
    CGline a;
    a.branchLength = 3;
    EXPECT_FALSE(a.CreateArrowBranch(&mesh, view, pts, none));
    EXPECT_FALSE(a.CreateArrowBranch(nullptr, view, pts, faces));
    const Pnt3 corner[4] = {Pnt3(19.95, 0.05, 0), Pnt3(19.97, 0.05, 0), Pnt3(19.95, 0.03, 0), Pnt3(19.95, 0.04, 0)};
    const int cornerFaces[4] = {GridFace(19.95, 0.05), GridFace(19.97, 0.05), GridFace(19.95, 0.03),
                                GridFace(19.95, 0.04)};
    EXPECT_FALSE(a.CreateArrowBranch(&mesh, view, corner, cornerFaces));
    EXPECT_TRUE(a.partPts[1].empty() && a.partPts[2].empty());
}
