// Piece settings beside the plain accessors: the texture name test, texture coordinates from the
// pattern, feature lines mapped into the pattern and deleted, the order of traces, and the
// texture-paint geometry of a face.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "PieceFixtures.h"

using namespace qorb;
using namespace piece_fixtures;

TEST(PieceAccess, TextureFileNeedsTwoCharacters) {
    const struct {
        const char* name;
        bool has;
    } cases[] = {{"", false}, {"a", false}, {"ab", true}, {"布", false}, {"布料", true}, {"a.bmp", true}};
    CToyMesh t;
    for (const auto& c : cases) {
        t.SetTexFileName(String(c.name));
        EXPECT_EQ(t.IsHasTexFile(), c.has) << c.name;
    }
}

TEST(PieceAccess, ArrowLengthIsReachedByReference) {
    CToyMesh t;
    t.GetArrowLen() = 4.5;
    EXPECT_EQ(t.m_ArrowLen, 4.5);
    const CToyMesh& c = t;
    EXPECT_EQ(c.GetArrowLen(), 4.5);
}

TEST(TextureCoordinates, PatternOverTheWholeTextureSize) {
    CToyMesh t(Grid(1, 1));
    t.GetV(2).Co2d() = Pnt3(50, 25, 0);
    t.CalculateVertST(100.7);  // divides by 100
    EXPECT_TRUE(t.m_bHasTexCoord);
    EXPECT_DOUBLE_EQ(t.GetV(2).UV().x, 0.5);
    EXPECT_DOUBLE_EQ(t.GetV(2).UV().y, -0.25);
    EXPECT_DOUBLE_EQ(t.GetV(1).UV().x, 0.01);

    // Below 1 there is no texture size to divide by: nothing changes.
    for (double bad : {0.99, 0.0, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
        CToyMesh u(Grid(1, 1));
        u.GetV(2).UV() = Pnt2(7, 8);
        u.CalculateVertST(bad);
        EXPECT_FALSE(u.m_bHasTexCoord) << bad;
        EXPECT_EQ(u.GetV(2).UV().x, 7) << bad;
        EXPECT_EQ(u.GetV(2).UV().y, 8) << bad;
    }
}

namespace {

// Grid(2, 1) with its pattern at twice its size; two feature lines: face 0 to face 3, face 2 to
// face 1, each followed by its separator.
CToyMesh WithFeatureLines() {
    CToyMesh t(Grid(2, 1));
    for (ZVert& v : t.m_vertices) v.Co2d() = Pnt3(2 * v.Co3d().x, 2 * v.Co3d().y, 0);
    _FacePointInfo& fp = t.m_FeaLinePts;
    const int faces[] = {0, 3, -1, 2, 1, -1};
    const Pnt3 bary[] = {Pnt3(1, 0, 0), Pnt3(0, 0.5, 0.5), Pnt3(), Pnt3(0.2, 0.3, 0.5), Pnt3(0, 1, 0), Pnt3()};
    for (int k = 0; k < 6; ++k) {
        fp.faceIds.push_back(faces[k]);
        fp.bary.push_back(bary[k]);
    }
    return t;
}

}  // namespace

TEST(FeatureLines, MappedIntoThePatternOnce) {
    CToyMesh t = WithFeatureLines();
    t.Compute2DPtsOfFeaLine();
    ASSERT_EQ(t.m_FeaLinePts.pts2D.size(), 4u);
    EXPECT_TRUE(t.m_FeaLinePts.has2D);
    // Face 0 is (0, 1, 4), face 3 (1, 5, 4), face 2 (1, 2, 5), face 1 (0, 4, 3); pattern = 2 x model.
    const Pnt3 want[] = {Pnt3(0, 0, 0), Pnt3(3, 2, 0), Pnt3(2 * (0.2 + 0.6 + 1.0), 2 * 0.5, 0), Pnt3(2, 2, 0)};
    for (int k = 0; k < 4; ++k) EXPECT_PNT_NEAR(t.m_FeaLinePts.pts2D[k], want[k], 1e-12);

    // Already mapped: nothing happens.
    t.GetV(0).Co2d() = Pnt3(-9, -9, 0);
    t.Compute2DPtsOfFeaLine();
    EXPECT_PNT_NEAR(t.m_FeaLinePts.pts2D[0], Pnt3(0, 0, 0), 0);
}

TEST(FeatureLines, PatternPointsGivenFirstBecomeBarycentrics) {
    CToyMesh t = WithFeatureLines();
    // One pattern point per located entry: they replace the barycentrics, then the points are
    // evaluated again from them.
    const Pnt3 given[] = {Pnt3(0.5, 0.2, 0), Pnt3(3.5, 1.5, 0), Pnt3(3.4, 0.6, 0), Pnt3(0.3, 1.5, 0)};
    for (const Pnt3& p : given) t.m_FeaLinePts.pts2D.push_back(p);
    t.Compute2DPtsOfFeaLine();
    ASSERT_EQ(t.m_FeaLinePts.pts2D.size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_PNT_NEAR(t.m_FeaLinePts.pts2D[k], given[k], 1e-12);
    const Pnt3& w = t.m_FeaLinePts.bary[0];
    EXPECT_NEAR(w.x + w.y + w.z, 1, 1e-12);

    // A count that does not match the located entries leaves everything as it was.
    CToyMesh odd = WithFeatureLines();
    for (int k = 0; k < 3; ++k) odd.m_FeaLinePts.pts2D.push_back(given[k]);
    odd.Compute2DPtsOfFeaLine();
    EXPECT_EQ(odd.m_FeaLinePts.pts2D.size(), 3u);
    EXPECT_FALSE(odd.m_FeaLinePts.has2D);
    EXPECT_PNT_NEAR(odd.m_FeaLinePts.bary[0], Pnt3(1, 0, 0), 0);
}

TEST(FeatureLines, FaceIdsThatNameNoFaceChangeNothing) {
    for (int bad : {-5, 4, 1000}) {
        CToyMesh t = WithFeatureLines();
        t.m_FeaLinePts.faceIds[4] = bad;
        t.Compute2DPtsOfFeaLine();
        EXPECT_EQ(t.m_FeaLinePts.pts2D.size(), 0u) << bad;
        EXPECT_FALSE(t.m_FeaLinePts.has2D) << bad;
    }
    // One entry: nothing to map.
    CToyMesh one(Grid(1, 1));
    one.m_FeaLinePts.faceIds.push_back(0);
    one.m_FeaLinePts.bary.push_back(Pnt3(1, 0, 0));
    one.Compute2DPtsOfFeaLine();
    EXPECT_FALSE(one.m_FeaLinePts.has2D);
}

TEST(FeatureLines, DeletingOneMovesTheLaterOnesUp) {
    const struct {
        int k;
        std::vector<int> faces;
        unsigned points;
        double firstX;
    } cases[] = {
        {-1, {0, 3, -1, 2, 1, -1}, 4, 0},
        {2, {0, 3, -1, 2, 1, -1}, 4, 0},  // half the point count: no such line
        {0, {2, 1, -1}, 2, 3.6},
        {1, {0, 3, -1}, 2, 0},
    };
    for (const auto& c : cases) {
        CToyMesh t = WithFeatureLines();
        t.Compute2DPtsOfFeaLine();
        t.DeleteOneFeatureLine(c.k);
        EXPECT_EQ(std::vector<int>(t.m_FeaLinePts.faceIds.begin(), t.m_FeaLinePts.faceIds.end()), c.faces) << c.k;
        EXPECT_EQ(t.m_FeaLinePts.bary.size(), c.faces.size()) << c.k;
        ASSERT_EQ(t.m_FeaLinePts.pts2D.size(), c.points) << c.k;
        EXPECT_NEAR(t.m_FeaLinePts.pts2D[0].x, c.firstX, 1e-12) << c.k;
    }
}

TEST(Traces, OrderedByKeyAndStable) {
    cvector<_clineInformIn2D> traces;
    const int keys[] = {3, 1, 3, -2, 1, 2};
    for (int k = 0; k < 6; ++k) {
        _clineInformIn2D t;
        t.sortKey = keys[k];
        t.clineId = k;
        traces.push_back(t);
    }
    CToyMesh::SortClineInfo2D(traces);
    std::vector<int> ids;
    for (const auto& t : traces) ids.push_back(t.clineId);
    EXPECT_EQ(ids, (std::vector<int>{3, 1, 4, 5, 0, 2}));
}

TEST(TexturePaint, FaceGeometryFromModelPositionsAndNormals) {
    // Grid(1, 1): face 0 is (0, 1, 3), face 1 (0, 3, 2); they share the diagonal 0-3.
    CToyMesh t(Grid(1, 1));
    t.GetV(0).Normal() = Pnt3(0, 0, 1);
    t.GetV(1).Normal() = Pnt3(1, 0, 0);
    t.GetV(3).Normal() = Pnt3(0, 1, 0);
    t.GetF(0).Normal() = Pnt3(0, 0, -1);
    ASSERT_EQ(t.GetF(0).GetAdjacent(0), -1);
    ASSERT_EQ(t.GetF(0).GetAdjacent(1), -1);
    ASSERT_EQ(t.GetF(0).GetAdjacent(2), 1);

    const CToyMesh::PaintFaceGeometry g = t.ComputePaintFaceGeometry(0);
    EXPECT_PNT_NEAR(g.corners[1], Pnt3(1, 0, 0), 0);
    EXPECT_PNT_NEAR(g.midpoints[0], Pnt3(0.5, 0, 0), 0);
    EXPECT_PNT_NEAR(g.midpoints[1], Pnt3(1, 0.5, 0), 0);
    EXPECT_PNT_NEAR(g.midpoints[2], Pnt3(0.5, 0.5, 0), 0);
    EXPECT_PNT_NEAR(g.centroid, Pnt3(2.0 / 3, 1.0 / 3, 0), 1e-15);
    EXPECT_PNT_NEAR(g.cornerNormals[2], Pnt3(0, 1, 0), 0);
    // Outline edges take the face normal; the shared diagonal the mean of its corners' normals.
    EXPECT_PNT_NEAR(g.edgeNormals[0], Pnt3(0, 0, -1), 0);
    EXPECT_PNT_NEAR(g.edgeNormals[1], Pnt3(0, 0, -1), 0);
    const double r = 1 / std::sqrt(2.0);
    EXPECT_PNT_NEAR(g.edgeNormals[2], Pnt3(0, r, r), 1e-15);
    const Pnt3 sum(0, r, -2 + r);
    EXPECT_PNT_NEAR(g.centreNormal, sum.Normalize(), 1e-15);

    // Opposite corner normals sum to nothing: the edge normal stays zero.
    t.GetV(3).Normal() = Pnt3(0, 0, -1);
    EXPECT_PNT_NEAR(t.ComputePaintFaceGeometry(0).edgeNormals[2], Pnt3(0, 0, 0), 0);
}

TEST(TexturePaint, PreparedForPieceNumber23) {
    CToyMesh t(Grid(2, 1));
    const TexPaint& paint = t.m_TexPaint;
    t.InitTMeshTexPaint(23);
    EXPECT_EQ(paint.m_nTexWidth, 512);
    EXPECT_EQ(paint.m_nBlockWidth, 16);
    EXPECT_EQ(paint.m_nBlockSize, 32);
    ASSERT_EQ(int(paint.m_FaceRecords.size()), t.GetFSize());
    for (int f = 0; f < t.GetFSize(); ++f) {
        const auto& rec = paint.m_FaceRecords[f];
        EXPECT_EQ(rec.x, 144);
        EXPECT_EQ(rec.y, 32);
        EXPECT_DOUBLE_EQ(rec.uv[0][0].x, 144.5 / 512);
        const CToyMesh::PaintFaceGeometry g = t.ComputePaintFaceGeometry(f);
        for (int k = 0; k < 3; ++k) {
            EXPECT_PNT_NEAR(rec.corners[k], g.corners[k], 0);
            EXPECT_PNT_NEAR(rec.edgeMids[k], g.midpoints[k], 0);
            EXPECT_PNT_NEAR(rec.edgeNormals[k], g.edgeNormals[k], 0);
        }
        EXPECT_PNT_NEAR(rec.centreNormal, g.centreNormal, 0);
    }
    // Moving the mesh and asking again refreshes the geometry.
    t.GetV(0).Co3d() = Pnt3(0, 0, 5);
    t.UpdatePaintFaceInfo();
    EXPECT_PNT_NEAR(paint.m_FaceRecords[0].corners[0], Pnt3(0, 0, 5), 0);
}
