// The one-ring helpers of the Laplacian smoothing: the weighted mean, the face a moved vertex lands
// in, and the convexity of the ring, on flat fans.
#include <gtest/gtest.h>

#include "core/flatten/tests/FlattenFixtures.h"

using namespace qorb;

TEST(UnwrapRing, WeightedMeanAndTheFaceItLandsIn) {
    CToyMesh fan = flatfix::Piece(meshfix::FlatFan(6));
    fan.GetV(0).Co3d() = Pnt3(0.2, 0.1, 0);
    flatfix::FlatPattern(fan);
    CUnwrapMesh u(fan);
    Pnt3 mean, half;
    u.Smooth_posOpti(0, 1, 0, mean);  // the neighbours' mean: the hexagon's centre
    EXPECT_NEAR(mean.GetLength(), 0, 1e-12);
    u.Smooth_posOpti(0, 1, 6, half);  // own weight as large as the neighbours' together
    EXPECT_NEAR(half.x, 0.1, 1e-12);
    EXPECT_NEAR(half.y, 0.05, 1e-12);
    int face = -1;
    Pnt3 bary;
    ASSERT_TRUE(u.EmbodyModifiedVertex(0, half, face, bary));
    EXPECT_NEAR(bary.x + bary.y + bary.z, 1, 1e-12);
    const Pnt3 back = fan.GetVertexBy2DBaryInfo(face, bary);
    EXPECT_NEAR(back.x, half.x, 1e-12);
    EXPECT_NEAR(back.y, half.y, 1e-12);
    // Outside the ring: no face holds the point.
    EXPECT_FALSE(u.EmbodyModifiedVertex(0, Pnt3(3, 0, 0), face, bary));
    EXPECT_EQ(face, -1);
}

TEST(UnwrapRing, ConcaveRings) {
    cvector<int> ring;
    CToyMesh convex = flatfix::Piece(meshfix::FlatFan(6));
    flatfix::FlatPattern(convex);
    CUnwrapMesh c(convex);
    EXPECT_FALSE(c.IsAdjVSFormConcave(0, ring));
    EXPECT_EQ(ring.size(), 6u);
    // One rim vertex pulled in towards the centre: the ring turns the other way there.
    meshfix::Soup s = meshfix::FlatFan(6);
    s.pts[1] = Pnt3(0.3, 0, 0);
    CToyMesh dented = flatfix::Piece(s);
    flatfix::FlatPattern(dented);
    CUnwrapMesh d(dented);
    EXPECT_TRUE(d.IsAdjVSFormConcave(0, ring));
    // A ring of three is never concave.
    CToyMesh three = flatfix::Piece(meshfix::FlatFan(3));
    flatfix::FlatPattern(three);
    CUnwrapMesh t(three);
    EXPECT_FALSE(t.IsAdjVSFormConcave(0, ring));
}
