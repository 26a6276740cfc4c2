// Smoothing of the flattening engine in 3D and through local parameterisations: moves refused where
// they would turn faces, the ring maps, and public meshes kept on their reference surface (CGAL's
// AABB tree).
#include <gtest/gtest.h>

#include "core/flatten/tests/CgalSurface.h"
#include "core/flatten/tests/FlattenFixtures.h"
#include "core/flatten/tests/MeshChecks.h"

using namespace qorb;
using A = CUnwrapMeshTestAccess;

namespace {

void ProjectOntoItself(CToyMesh& working) {
    for (int v = 0; v < working.GetVSize(); ++v) {
        ZVert& z = working.GetV(v);
        const int f = z.AdjF(0), k = working.GetF(f).CornerOf(v);
        z.parentFaceId = f;
        z.parentBary = Pnt3(k == 0, k == 1, k == 2);
    }
}

}  // namespace

TEST(UnwrapSmooth, MovesThatTurnOrThinAFaceAreRefused) {
    // The centre of a flat fan of six faces, moved to each place.
    CToyMesh fan = flatfix::Piece(meshfix::FlatFan(6));
    CUnwrapMesh u(fan);
    const Pnt3 at = fan.GetV(0).Co3d();
    struct Case {
        Pnt3 to;
        bool refused;
    };
    const Case cases[] = {
        {Pnt3(0.1, 0.05, 0), false},  // a small slide in the plane
        {Pnt3(0, 0, 0.2), false},     // lifted: the faces turn by about 11 degrees
        {Pnt3(0, 0, 5), true},        // lifted far: they turn by more than 75 degrees
        {Pnt3(0.8, 0.1, 0), true},    // beside the rim: a face goes thin
        {Pnt3(3, 0, 0), true},        // beyond the rim: faces turn over
    };
    for (const Case& c : cases) EXPECT_EQ(u.FlipOccurInMovingVert(0, at, c.to), c.refused) << c.to.x << " " << c.to.z;
}

TEST(UnwrapSmooth, LocalParameterisationOfTheRing) {
    // Inner: the ring's angles are scaled to a full turn, spokes keep their 3D lengths.
    meshfix::Soup cone = meshfix::FlatFan(5);
    cone.pts[0] = Pnt3(0, 0, 0.8);
    CToyMesh piece = flatfix::Piece(cone);
    CUnwrapMesh u(piece);
    ASSERT_TRUE(u.LocalParameterization(0));
    EXPECT_EQ(piece.GetV(0).Co2d().GetLength(), 0);
    cvector<int> ring;
    ASSERT_TRUE(piece.GetAdjVertByClockwise(0, ring));
    double turn = 0;
    for (unsigned k = 0; k < ring.size(); ++k) {
        const Pnt3 a = piece.GetV(ring[int(k)]).Co2d(), b = piece.GetV(ring[int((k + 1) % ring.size())]).Co2d();
        EXPECT_NEAR(a.GetLength(), (piece.GetV(ring[int(k)]).Co3d() - piece.GetV(0).Co3d()).GetLength(), 1e-12);
        turn += std::acos(std::clamp((a.x * b.x + a.y * b.y) / (a.GetLength() * b.GetLength()), -1.0, 1.0));
    }
    EXPECT_NEAR(turn, 2 * M_PI, 1e-9);
    EXPECT_FALSE(u.IsAdjVSFormConcave(0, ring));

    // Boundary: a corner of a grid, angles below a full turn, stays unscaled (90 degrees).
    CToyMesh grid = flatfix::Piece(flatfix::GridSoup(2, 2));
    CUnwrapMesh g(grid);
    const int edgeMid = 1;  // (1, 0): three faces, 180 degrees
    ASSERT_TRUE(g.LocalParameterization(edgeMid));
    ASSERT_TRUE(grid.GetAdjVertByClockwise(edgeMid, ring));
    const Pnt3 first = grid.GetV(ring[0]).Co2d(), last = grid.GetV(ring[int(ring.size()) - 1]).Co2d();
    EXPECT_NEAR(std::acos((first.x * last.x + first.y * last.y) / (first.GetLength() * last.GetLength())), M_PI, 1e-9);
}

TEST(UnwrapSmooth, SmoothedPublicMeshesStayOnTheReference) {
    const std::vector<meshfix::Soup> soups = analysis_fixtures::CgalMeshes({"nefertiti.off", "mushroom.off"});
    if (soups[0].tris.empty()) GTEST_SKIP() << "libcgal-demo is not installed";
    for (const meshfix::Soup& raw : soups) {
        const meshfix::Soup s = flatfix::Scaled(raw, 300);
        const flatfix::SurfaceDistance distance(s);
        for (int laplacian = 0; laplacian < 2; ++laplacian) {
            CToyMesh piece = flatfix::Piece(s);
            CToyMesh reference = piece;
            ProjectOntoItself(piece);
            CUnwrapMesh u(piece);
            if (laplacian) u.LaplacianSmooth(reference);
            else u.SurfaceSmoothByMass_Sping(reference);
            int moved = 0;
            for (int v = 0; v < piece.GetVSize(); ++v) {
                const Pnt3& p = piece.GetV(v).Co3d();
                const double shift = (p - s.pts[size_t(v)]).GetLength();
                moved += shift > 1e-9;
                if (piece.GetV(v).GetAdjESize() != piece.GetV(v).GetAdjFSize()) {
                    EXPECT_EQ(shift, 0) << "boundary " << v;
                }
                ASSERT_LT(distance(p), 1e-6) << v;
            }
            EXPECT_GT(moved, 0) << laplacian;
            flatfix::ExpectConsistent(piece, "smoothed");
        }
    }
}
