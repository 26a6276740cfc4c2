// The first triangle band, the placement of one triangle, the spring model and the relaxation.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "core/flatten/tests/FlattenFixtures.h"

using namespace qorb;
using A = CUnwrapMeshTestAccess;

namespace {

double Orient(const Pnt3& a, const Pnt3& b, const Pnt3& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

}  // namespace

TEST(UnwrapBand, OneTriangleKeepsItsLengthsAndCornerOrder) {
    CToyMesh piece;
    CUnwrapMesh u(piece);
    std::mt19937 rng(91);
    std::uniform_real_distribution<double> coord(-10, 10);
    auto point = [&] {  // one coordinate after the other: argument order differs between compilers
        const double x = coord(rng), y = coord(rng), z = coord(rng);
        return Pnt3(x, y, z);
    };
    for (int k = 0; k < 2000; ++k) {
        const Pnt3 a = point(), b = point(), c = point();
        Pnt3 p0 = a, p1 = b, p2 = c;
        u.UnwrapOneTriangle(p0, p1, p2);
        const double lab = (b - a).GetLength(), lbc = (c - b).GetLength(), lca = (a - c).GetLength();
        EXPECT_EQ(p0.GetLength(), 0);
        EXPECT_EQ(p1.z, 0);
        EXPECT_EQ(p2.z, 0);
        EXPECT_NEAR(flatfix::Len2D(p0, p1), lab, 1e-9 * lab);
        EXPECT_NEAR(flatfix::Len2D(p1, p2), lbc, 1e-9 * lbc);
        EXPECT_NEAR(flatfix::Len2D(p2, p0), lca, 1e-9 * lca);
        // Counter-clockwise seen from its normal's side, but for a triangle facing -z within the
        // tolerance, which is laid flat as it is.
        const Pnt3 normal = (b - a).Cross(c - a);
        const bool facingDown = normal.z < 0 && 1 - std::fabs(normal.z) / normal.GetLength() < 0.001;
        EXPECT_GT(Orient(p0, p1, p2) * (facingDown ? -1 : 1), 0) << k;
    }
}

TEST(UnwrapBand, TrianglesInThePlaneStayAsTheyAre) {
    CToyMesh piece;
    CUnwrapMesh u(piece);
    struct Case {
        Pnt3 a, b, c;
        double orientation;
    } cases[] = {
        {Pnt3(1, 1, 2), Pnt3(4, 1, 2), Pnt3(1, 5, 2), 1},    // counter-clockwise in xy
        {Pnt3(1, 1, 2), Pnt3(1, 5, 2), Pnt3(4, 1, 2), -1},   // facing -z: laid flat without turning over
        {Pnt3(0, 0, 0), Pnt3(3, 0, 0.001), Pnt3(0, 4, 0), 1},
        {Pnt3(0, 0, 0), Pnt3(0, 4, 0.001), Pnt3(3, 0, 0), -1},
    };
    for (const Case& c : cases) {
        Pnt3 p0 = c.a, p1 = c.b, p2 = c.c;
        u.UnwrapOneTriangle(p0, p1, p2);
        EXPECT_GT(Orient(p0, p1, p2) * c.orientation, 0);
        EXPECT_NEAR(p1.x, c.b.x - c.a.x, 1e-5);
        EXPECT_NEAR(p1.y, c.b.y - c.a.y, 1e-5);
        EXPECT_NEAR(p2.x, c.c.x - c.a.x, 1e-5);
        EXPECT_NEAR(p2.y, c.c.y - c.a.y, 1e-5);
        EXPECT_NEAR(flatfix::Len2D(p0, p1), (c.b - c.a).GetLength(), 1e-12);
    }
    // Corners on one line keep their distances along x.
    Pnt3 p0(1, 1, 1), p1(2, 2, 2), p2(4, 4, 4);
    u.UnwrapOneTriangle(p0, p1, p2);
    EXPECT_NEAR(p1.x, std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(p2.x, 3 * std::sqrt(3.0), 1e-12);
    EXPECT_EQ(p2.y, 0);
}

// Every face of the band keeps its three 3D edge lengths in the plane, and none is turned over.
static void ExpectIsometricBand(CToyMesh& piece, CUnwrapMesh& u, const std::string& name) {
    const cvector<int> band = u.ReturnFirstTriBand();
    ASSERT_GE(band.size(), 1u) << name;
    EXPECT_NE(std::find(band.begin(), band.end(), piece.GetCentralFaceID()), band.end()) << name;
    EXPECT_TRUE(std::is_sorted(band.begin(), band.end())) << name;
    for (int f : band) {
        for (int i = 0; i < 3; ++i) {
            const ZEdge& e = piece.GetE(piece.GetF(f).GetEdgeRef(i));
            const double l = flatfix::Len2D(piece.GetV(e.p(0)).Co2d(), piece.GetV(e.p(1)).Co2d());
            EXPECT_NEAR(l, e.OriLen(), 1e-9 * e.OriLen()) << name << " face " << f;
        }
        EXPECT_EQ(piece.Compute2DFaceNormal(f), u.GetUnwrappedFstFaceNormalZ()) << name << " face " << f;
        EXPECT_TRUE(A::FaceEx(u)[f].Visited);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(A::VertX(u)[piece.GetF(f).p(i)].Visited);
    }
}

TEST(UnwrapBand, BandsOfPublicMeshesKeepTheirEdgeLengths) {
    const std::vector<std::string> names = {"cylinder.off", "mushroom.off", "nefertiti.off", "lion-head.off",
                                            "mesh_with_border.off"};
    const std::vector<meshfix::Soup> soups = analysis_fixtures::CgalMeshes(names);
    if (soups[0].tris.empty()) GTEST_SKIP() << "libcgal-demo is not installed";
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_FALSE(soups[i].tris.empty()) << names[i];
        CToyMesh piece = flatfix::Piece(soups[i]);
        CUnwrapMesh u(piece);
        ASSERT_TRUE(u.GetFstTriFaceBandIdx()) << names[i];
        ExpectIsometricBand(piece, u, names[i]);
        // The straightest strip runs across the piece: more than a handful of faces.
        EXPECT_GT(u.ReturnFirstTriBand().size(), 8u) << names[i];
    }
}

TEST(UnwrapBand, DevelopableCylinderIsFlatWhereTheBandLies) {
    const std::vector<meshfix::Soup> soups = analysis_fixtures::CgalMeshes({"cylinder.off"});
    if (soups[0].tris.empty()) GTEST_SKIP() << "libcgal-demo is not installed";
    CToyMesh piece = flatfix::Piece(soups[0]);
    // The data set's cylinder is developable: every interior vertex's angles add up to 2 pi.
    piece.InitializeAllFaceAngles();
    for (int v = 0; v < piece.GetVSize(); ++v) {
        if (!piece.GetV(v).IsOnBoundary()) {
            ASSERT_NEAR(piece.Get3DTotalAnglesOfOneVert(v), 2 * M_PI, 1e-12);
        }
    }
    CUnwrapMesh u(piece);
    ASSERT_TRUE(u.GetFstTriFaceBandIdx());
    ExpectIsometricBand(piece, u, "cylinder");
    // Distances between any two band vertices are at most their 3D geodesic, and the straight
    // distance in 3D is at most the 2D one (the band is unrolled, not stretched).
    std::set<int> verts;
    for (int f : u.ReturnFirstTriBand())
        for (int i = 0; i < 3; ++i) verts.insert(piece.GetF(f).p(i));
    for (int a : verts)
        for (int b : verts)
            EXPECT_LE((piece.GetV(a).Co3d() - piece.GetV(b).Co3d()).GetLength(),
                      flatfix::Len2D(piece.GetV(a).Co2d(), piece.GetV(b).Co2d()) + 1e-9);
}

TEST(UnwrapBand, PieceWithoutCentralFaceKeepsTheOldBand) {
    CToyMesh piece = flatfix::Piece(flatfix::GridSoup(6, 4));
    CUnwrapMesh u(piece);
    ASSERT_TRUE(u.GetFstTriFaceBandIdx());
    ExpectIsometricBand(piece, u, "grid");
    const cvector<int> band = u.ReturnFirstTriBand();
    for (int v = 0; v < piece.GetVSize(); ++v) piece.GetV(v).AdjFClear();  // no face can be found now
    EXPECT_FALSE(u.GetFstTriFaceBandIdx());
    EXPECT_EQ(piece.GetCentralFaceID(), -1);
    const cvector<int> after = u.ReturnFirstTriBand();
    ASSERT_EQ(after.size(), band.size());
    for (unsigned i = 0; i < band.size(); ++i) EXPECT_EQ(after[int(i)], band[int(i)]);

    CToyMesh empty;
    CUnwrapMesh none(empty);
    EXPECT_FALSE(none.GetFstTriFaceBandIdx());
}

TEST(UnwrapBand, StripAroundATubeStopsAtItsFirstFace) {
    // A short wide tube: the straightest strips run around it and come back to their own faces.
    meshfix::Soup s;
    const int n = 40;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < n; ++i)
            s.pts.push_back(Pnt3(10 * std::cos(2 * M_PI * i / n), 10 * std::sin(2 * M_PI * i / n), 0.8 * j));
    for (int i = 0; i < n; ++i) {
        const int a = i, b = (i + 1) % n, c = b + n, d = a + n;
        s.tris.push_back({a, b, c});
        s.tris.push_back({a, c, d});
    }
    CToyMesh piece = flatfix::Piece(s);
    CUnwrapMesh u(piece);
    ASSERT_TRUE(u.GetFstTriFaceBandIdx());
    const cvector<int> band = u.ReturnFirstTriBand();
    EXPECT_EQ(std::set<int>(band.begin(), band.end()).size(), band.size());
    EXPECT_LE(int(band.size()), piece.GetFSize());
}

TEST(UnwrapBand, RotateAngleAlignsTheBandWithThePlacement) {
    CToyMesh piece = flatfix::Piece(flatfix::GridSoup(8, 3));
    CUnwrapMesh u(piece);
    ASSERT_TRUE(u.GetFstTriFaceBandIdx());
    ASSERT_GE(u.ReturnFirstTriBand().size(), 6u);
    // The grid lies in z = 0: its band is laid where it is, so nothing is to be turned.
    EXPECT_NEAR(A::GetRotateAngle(u), 0, 1e-12);
    const double turn = M_PI / 6;
    for (int v = 0; v < piece.GetVSize(); ++v) {
        const Pnt3 p = piece.GetV(v).Co2d();
        piece.GetV(v).Co2d() = Pnt3(p.x * std::cos(turn) - p.y * std::sin(turn), p.x * std::sin(turn) + p.y * std::cos(turn), 0);
    }
    EXPECT_NEAR(A::GetRotateAngle(u), -turn, 1e-12);
    A::Band(u).resize(1);
    EXPECT_EQ(A::GetRotateAngle(u), 0);
}

TEST(UnwrapBand, CrossSpringsAndOppositeCornersOfEveryEdge) {
    CToyMesh piece = flatfix::Piece(flatfix::GridSoup(3, 2));
    piece.InitializeEdgeLength();
    CUnwrapMesh u(piece);
    A::SetAdjPtIdxOfEdge(u);
    A::InitializeLengthOfCrossSpring(u);
    double sum = 0;
    int count = 0;
    for (int e = 0; e < piece.GetESize(); ++e) {
        const ZEdge& E = piece.GetE(e);
        const ZEdgeEx& x = A::EdgeEx(u)[e];
        for (int s = 0; s < 2; ++s) {
            if (E.GetFIdx(s) < 0) {
                EXPECT_EQ(x.GetAdjPtIdx[s], -1);
                continue;
            }
            const int v = x.GetAdjPtIdx[s];
            EXPECT_NE(v, E.p(0));
            EXPECT_NE(v, E.p(1));
            EXPECT_GE(piece.GetF(E.GetFIdx(s)).CornerOf(v), 0);
        }
        if (E.GetFIdx(1) < 0) {
            EXPECT_EQ(x.GetCrossLen, -1);
            continue;
        }
        // A flat mesh: the cross spring spans the two opposite corners.
        const double d = (piece.GetV(x.GetAdjPtIdx[0]).Co3d() - piece.GetV(x.GetAdjPtIdx[1]).Co3d()).GetLength();
        EXPECT_NEAR(x.GetCrossLen, d, 1e-12);
        sum += d;
        ++count;
    }
    EXPECT_NEAR(piece.m_meanCrossingLength, sum / count, 1e-12);
    EXPECT_TRUE(piece.m_crossingLengthValid);
}

TEST(UnwrapBand, AdjacentFaceAcrossTheSideOppositeAVertex) {
    CToyMesh piece = flatfix::Piece(meshfix::TwoTriangles());
    CUnwrapMesh u(piece);
    EXPECT_FALSE(A::IsAdjFaceVisited(u, 0, 0));
    A::FaceEx(u)[1].Visited = true;
    EXPECT_TRUE(A::IsAdjFaceVisited(u, 0, 0));   // across 1-2
    EXPECT_FALSE(A::IsAdjFaceVisited(u, 0, 1));  // across 2-0: no face
    EXPECT_FALSE(A::IsAdjFaceVisited(u, 7, 0));
}

namespace {

// Sum over the edges of the relaxed faces of (2D length - 3D length)^2.
double LengthError(CToyMesh& piece, const cvector<int>& faces) {
    std::set<int> edges;
    for (int f : faces)
        for (int i = 0; i < 3; ++i) edges.insert(piece.GetF(f).GetEdgeRef(i));
    double err = 0;
    for (int e : edges) {
        const ZEdge& E = piece.GetE(e);
        const double d = flatfix::Len2D(piece.GetV(E.p(0)).Co2d(), piece.GetV(E.p(1)).Co2d()) - E.OriLen();
        err += d * d;
    }
    return err;
}

// The piece's faces all visited, with the orientation of face 0 as the first-face orientation.
void VisitAll(CToyMesh& piece, CUnwrapMesh& u) {
    for (int f = 0; f < piece.GetFSize(); ++f) A::FaceEx(u)[f].Visited = true;
    u.GetUnwrappedFstFaceNormalZ() = piece.Compute2DFaceNormal(0);
}

int TurnedFaces(CToyMesh& piece, CUnwrapMesh& u) {
    int turned = 0;
    for (int f = 0; f < piece.GetFSize(); ++f) turned += piece.Compute2DFaceNormal(f) != u.GetUnwrappedFstFaceNormalZ();
    return turned;
}

}  // namespace

TEST(UnwrapBand, RelaxationWithThresholdZeroMovesNothing) {
    CToyMesh piece = flatfix::Piece(flatfix::GridSoup(4, 4));
    piece.InitializeEdgeLength();
    for (int v = 0; v < piece.GetVSize(); ++v) piece.GetV(v).Co2d() = piece.GetV(v).Co3d() * 1.3;
    CUnwrapMesh u(piece);
    VisitAll(piece, u);
    cvector<int> fixed(1, 0), relaxed;
    for (int f = 1; f < piece.GetFSize(); ++f) relaxed.push_back(f);
    const CToyMesh before = piece;
    u.LocalUnwrappingRelax(&fixed, &relaxed, 100);
    for (int v = 0; v < piece.GetVSize(); ++v) {
        EXPECT_EQ(piece.GetV(v).Co2d().x, before.GetV(v).Co2d().x);
        EXPECT_EQ(piece.GetV(v).Co2d().y, before.GetV(v).Co2d().y);
    }
}

TEST(UnwrapBand, RelaxationPullsAPerturbedPatchTowardsItsLengths) {
    CToyMesh piece = flatfix::Piece(flatfix::GridSoup(6, 5));
    piece.InitializeEdgeLength();
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-0.15, 0.15);
    for (int v = 0; v < piece.GetVSize(); ++v)
        piece.GetV(v).Co2d() = piece.GetV(v).Co3d() + Pnt3(jitter(rng), jitter(rng), 0);
    CUnwrapMesh u(piece);
    VisitAll(piece, u);
    ASSERT_EQ(TurnedFaces(piece, u), 0);
    cvector<int> fixed, relaxed;
    for (int f = 0; f < piece.GetFSize(); ++f) {
        if (f < 12) fixed.push_back(f);
        else relaxed.push_back(f);
    }
    const CToyMesh before = piece;
    const double start = LengthError(piece, relaxed);
    u.GetThreshold() = 0.001;
    u.LocalUnwrappingRelax(&fixed, &relaxed, 100);
    EXPECT_LT(LengthError(piece, relaxed), 0.5 * start);
    EXPECT_EQ(TurnedFaces(piece, u), 0);
    // Vertices of the fixed faces stay.
    for (int f : fixed)
        for (int i = 0; i < 3; ++i) {
            const int v = piece.GetF(f).p(i);
            EXPECT_EQ(piece.GetV(v).Co2d().x, before.GetV(v).Co2d().x);
        }
}
