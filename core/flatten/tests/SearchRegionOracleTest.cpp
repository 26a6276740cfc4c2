// The region search on a public mesh: CGAL's bear cut by our plane cut along a plane that CGAL's
// slicer cuts in one closed polyline; each way round the loop gives one side of the plane exactly.
#include <gtest/gtest.h>

#include "core/flatten/tests/BearSection.h"
#include "core/flatten/tests/RegionFixtures.h"
#include "testsupport/TestHome.h"

using namespace regionfix;

TEST(SearchRegionOracle, BearPlaneSectionSplitsTheVerticesByTheirSide) {
    if (!corvane::testing::HaveCgalDemoData()) GTEST_SKIP() << "libcgal-demo is not installed";
    corvane::testing::ScopedHome home;
    bearfix::BearSection bear;
    ASSERT_TRUE(bearfix::MakeBearSection(home.path(), 0, bear));
    const CToyMesh& m = bear.mesh;
    ASSERT_GE(bear.network.GetCLineSize(), 2u);
    int sides[2] = {0, 0};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        CSeamLine net = bear.network;
        CToyMesh piece = m;
        CSearchRegion s(&piece, &net, 0);
        SearchLoop(s, 0, round == 0 ? 1 : -1);
        for (unsigned i = 0; i < net.GetCLineSize(); ++i) EXPECT_EQ(s.lineInfo[i].loopId, 0) << "the whole ring";
        // The picked side: the side of the first inside vertex.
        int side = 0;
        for (int v = 0; v < m.GetVSize() && side == 0; ++v)
            if (s.vertexLabels[v] == CSearchRegion::kInside) side = bearfix::Offset(bear, m.GetV(v).Co3d()) > 0 ? 1 : -1;
        ASSERT_NE(side, 0);
        sides[round] = side;
        int wrong = 0, inside = 0;
        for (int v = 0; v < m.GetVSize(); ++v) {
            const bool onSide = (bearfix::Offset(bear, m.GetV(v).Co3d()) > 0 ? 1 : -1) == side;
            wrong += (s.vertexLabels[v] == CSearchRegion::kInside) != onSide;
            inside += onSide;
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(inside, m.GetVSize() / 20);
        EXPECT_LT(inside, m.GetVSize() - m.GetVSize() / 20);
        int wrongFaces = 0;
        for (int f = 0; f < m.GetFSize(); ++f) {
            bool touches = false;
            for (int k = 0; k < 3; ++k)
                touches |= (bearfix::Offset(bear, m.GetV(m.GetF(f).GetIndex(k)).Co3d()) > 0 ? 1 : -1) == side;
            wrongFaces += s.faceInside[f] != touches;
        }
        EXPECT_EQ(wrongFaces, 0);
    }
    EXPECT_EQ(sides[0], -sides[1]) << "the two ways round take the two sides";
}
