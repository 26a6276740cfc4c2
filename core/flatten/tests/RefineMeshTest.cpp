// Refinement of a flattened piece in 2D and the engine's 2D spring smoothing.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "core/flatten/RefineMesh.h"
#include "core/flatten/tests/FlattenFixtures.h"
#include "core/flatten/tests/MeshChecks.h"

using namespace qorb;

namespace {

// The refinement moves and measures 2D positions, so every grid here gets its flat pattern before
// a test touches it.
CToyMesh FlatGrid(int n, int m) {
    CToyMesh piece = flatfix::Piece(flatfix::GridSoup(n, m));
    flatfix::FlatPattern(piece);
    return piece;
}

}  // namespace

TEST(RefineMesh, CornerAnglesInTwoD) {
    CToyMesh piece = FlatGrid(1, 1);
    // Face 0 is (0, 1, 3): right angle at 1, 45 degrees at 0 and 3.
    EXPECT_FLOAT_EQ(CalcVert2DAngle(&piece, 0, 1), float(M_PI / 2));
    EXPECT_FLOAT_EQ(CalcVert2DAngle(&piece, 0, 0), float(M_PI / 4));
    // Vertex 2 is the one corner of the square that face 0 lacks; -1 cannot be mistaken for an
    // angle.
    EXPECT_EQ(CalcVert2DAngle(&piece, 0, 2), -1);
}

TEST(RefineMesh, RegularGridIsLeftAsItIs) {
    CToyMesh piece = FlatGrid(6, 5);
    const CToyMesh before = piece;
    // A successful exchange changes the mesh, so this runs on the piece itself: a wrong flip would
    // also show against the copy taken above.
    for (int e = 0; e < piece.GetESize(); ++e) EXPECT_FALSE(EdgeExchange(&piece, e)) << e;
    RefineMesh(&piece);
    for (int f = 0; f < piece.GetFSize(); ++f)
        for (int i = 0; i < 3; ++i) EXPECT_EQ(piece.GetF(f).p(i), before.GetF(f).p(i));
    // Inner vertices sit at the mean of their six neighbours and feel no net spring force.
    for (int v = 0; v < piece.GetVSize(); ++v) {
        EXPECT_NEAR(piece.GetV(v).Co2d().x, before.GetV(v).Co2d().x, 1e-6) << v;
        EXPECT_NEAR(piece.GetV(v).Co2d().y, before.GetV(v).Co2d().y, 1e-6) << v;
        // Compared exactly, unlike the 2D positions above, whose averaging may round: refinement
        // must not write the 3D positions at all.
        EXPECT_EQ(piece.GetV(v).Co3d().x, before.GetV(v).Co3d().x);
    }
}

TEST(RefineMesh, BadEdgesAndConcaveQuadrilateralsAreRefused) {
    CToyMesh piece = FlatGrid(2, 2);
    EXPECT_FALSE(EdgeExchange(nullptr, 0));
    EXPECT_FALSE(EdgeExchange(&piece, -1));
    EXPECT_FALSE(EdgeExchange(&piece, piece.GetESize()));
    for (int e = 0; e < piece.GetESize(); ++e) {
        // A negative second face marks a border edge. With one triangle there is no quadrilateral
        // whose diagonal could be exchanged.
        if (piece.GetE(e).GetFIdx(1) < 0) {
            EXPECT_FALSE(EdgeExchange(&piece, e));
        }
    }

}

namespace {

// The 4 x 4 grid with the square (1, 1)-(2, 2) split along its other diagonal, from (2, 1) to
// (1, 2): those two vertices have seven edges, (1, 1) and (2, 2) five.
CToyMesh GridWithOneReversedSquare() {
    meshfix::Soup s = flatfix::GridSoup(4, 4);
    // Five vertices per row: a = 1 * 5 + 1 = 6, and one row up and one to the right gives c = 12.
    const int a = 1 * 5 + 1, c = a + 6;  // (1, 1) and (2, 2)
    for (size_t t = 0; t + 1 < s.tris.size(); t += 2)
        if (s.tris[t][0] == a && s.tris[t][2] == c) {
            // With a = 6 and c = 12 the faces become (6, 7, 11) and (7, 12, 11). Both still run
            // counter-clockwise, so only the diagonal differs from the regular grid.
            s.tris[t] = {a, a + 1, c - 1};
            s.tris[t + 1] = {a + 1, c, c - 1};
        }
    CToyMesh piece = flatfix::Piece(s);
    flatfix::FlatPattern(piece);
    return piece;
}

}  // namespace

TEST(RefineMesh, FlipTowardsTheIdealValencesUnlessTheQuadrilateralIsConcave) {
    CToyMesh piece = GridWithOneReversedSquare();
    const int p = 7, q = 11;  // (2, 1) and (1, 2)
    const int diagonal = piece.GetEdgeIdBy2Pts(p, q);
    ASSERT_GE(diagonal, 0);
    // Copied before the flip, so it keeps the reversed diagonal under the same edge id for the
    // refusal below.
    CToyMesh concave = piece;
    // The flip takes an edge from 7 and 11 and gives one to 6 and 12: valences 7, 7, 5, 5 all
    // become 6.
    ASSERT_TRUE(EdgeExchange(&piece, diagonal));
    EXPECT_EQ(piece.GetEdgeIdBy2Pts(6, 12), diagonal);  // (1, 1)-(2, 2), the same edge id
    EXPECT_LT(piece.GetEdgeIdBy2Pts(p, q), 0);
    flatfix::ExpectConsistent(piece, "flipped");
    // Back on the regular grid: nothing more to flip.
    for (int e = 0; e < piece.GetESize(); ++e) EXPECT_FALSE(EdgeExchange(&piece, e)) << e;

    // (2, 1) pulled over to the left of the diagonal (1, 1)-(2, 2): the two faces meet there at
    // more than pi, and the flip that would pay is refused.
    concave.GetV(p).Co2d() = Pnt3(1.4, 1.5, 0);
    // At y = 1.5 the line from (1, 1) to (2, 2) passes x = 1.5, so x = 1.4 lies on the same side
    // as (1, 2). The flipped faces would overlap.
    EXPECT_FALSE(EdgeExchange(&concave, diagonal));
    EXPECT_GE(concave.GetEdgeIdBy2Pts(p, q), 0);
}

TEST(RefineMesh, PublicMeshesStaySurfacesAndTheFlipsEnd) {
    const std::vector<std::string> names = {"nefertiti.off", "mesh_with_border.off", "mushroom.off"};
    const std::vector<meshfix::Soup> soups = analysis_fixtures::CgalMeshes(names);
    if (soups[0].tris.empty()) GTEST_SKIP() << "libcgal-demo is not installed";
    for (size_t i = 0; i < names.size(); ++i) {
        CToyMesh piece = flatfix::Piece(soups[i]);
        flatfix::ProjectOntoMeanPlane(piece);
        const int edges = piece.GetESize(), faces = piece.GetFSize();
        const CToyMesh before = piece;
        // Returning at all is part of the test: flips that kept undoing each other would never
        // end.
        RefineMesh(&piece);
        // A flip replaces one edge and two faces by as many new ones, so neither count may change.
        EXPECT_EQ(piece.GetESize(), edges);
        EXPECT_EQ(piece.GetFSize(), faces);
        flatfix::ExpectConsistent(piece, names[i]);
        for (int v = 0; v < piece.GetVSize(); ++v) {
            EXPECT_EQ(piece.GetV(v).Co3d().x, before.GetV(v).Co3d().x);
            // Around an inner vertex edges and faces alternate in a ring and their counts match; a
            // boundary fan of 3 faces has 4 edges.
            if (piece.GetV(v).GetAdjESize() != piece.GetV(v).GetAdjFSize()) {
                EXPECT_EQ(piece.GetV(v).Co2d().x, before.GetV(v).Co2d().x) << names[i] << " boundary vertex " << v;
            }
        }
    }
}

TEST(RefineMesh, RefiningAPieceWithoutEdgesOnlyAveragesAndSmooths) {
    CToyMesh piece = analysis_fixtures::LooseEdges({});
    ZVert v;
    v.Co2d() = Pnt3(1, 2, 0);
    piece.SetV(v);
    RefineMesh(&piece);
    // A vertex without neighbours has no mean to move to. Dividing an empty sum by zero would give
    // NaN and fail here.
    EXPECT_EQ(piece.GetV(0).Co2d().x, 1);
    RefineMesh(nullptr);
}

TEST(RefineMesh, SpringSmoothingKeepsTheBoundaryAndEvensTheEdges) {
    CToyMesh piece = FlatGrid(6, 6);
    std::mt19937 rng(5);
    // With offsets up to 0.2 per axis on unit squares, twice a triangle's area stays at least 0.6
    // * 0.6 - 0.4 * 0.4 = 0.2, so no face turns over.
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    for (int v = 0; v < piece.GetVSize(); ++v) {
        if (piece.GetV(v).GetAdjESize() == piece.GetV(v).GetAdjFSize())
            piece.GetV(v).Co2d() = piece.GetV(v).Co2d() + Pnt3(jitter(rng), jitter(rng), 0);
    }
    // Taken after the jitter, so the smoothed lengths are compared with the disturbed grid and not
    // the regular one.
    const CToyMesh before = piece;
    const auto spread = [](CToyMesh& m) {
        double sum = 0, sq = 0;
        for (int e = 0; e < m.GetESize(); ++e) {
            const double l = flatfix::Len2D(m.GetV(m.GetE(e).p(0)).Co2d(), m.GetV(m.GetE(e).p(1)).Co2d());
            sum += l;
            sq += l * l;
        }
        const double n = m.GetESize(), mean = sum / n;
        // The variance as mean square minus squared mean: lengths 1 and 3 give 5 - 4 = 1, equal
        // lengths give 0.
        return sq / n - mean * mean;
    };
    CUnwrapMesh u(piece);
    u.SurfaceSmoothBy2DPos();
    EXPECT_LT(spread(piece), spread(const_cast<CToyMesh&>(before)));
    for (int v = 0; v < piece.GetVSize(); ++v) {
        if (piece.GetV(v).GetAdjESize() != piece.GetV(v).GetAdjFSize()) {
            EXPECT_EQ(piece.GetV(v).Co2d().x, before.GetV(v).Co2d().x);
            EXPECT_EQ(piece.GetV(v).Co2d().y, before.GetV(v).Co2d().y);
        }
    }
}
