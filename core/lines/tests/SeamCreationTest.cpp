#include <gtest/gtest.h>

#include "core/lines/StraightWalk.h"
#include "core/lines/tests/CreationFixtures.h"

using namespace creafix;

namespace {
const Pnt3 kUp(0, 0, 1);
}

TEST(StraightWalk, InOneFace) {
    ZBaseMesh m = Grid(4, 4);
    const int f = GridFace(4, 1, 1, false);
    const Pnt3 a(1.6, 1.2, 0);
    struct Case { double gap; bool ok; } cases[] = {{0.01, true}, {0.0009, false}};
    for (const Case& c : cases) {
        C3DLine l;
        int ef = f;
        Pnt3 ep = a + Pnt3(c.gap, 0, 0);
        EXPECT_EQ(l.CreateStraightLineOnModel(kUp, &m, f, a, ef, ep, ep, Pnt3(0, 1, 0), 0, 3), c.ok) << c.gap;
        if (!c.ok) {
            EXPECT_EQ(l.type, -1);  // untouched
            continue;
        }
        EXPECT_TRUE(l.edges.empty());
        EXPECT_EQ(l.cf[0], f);
        EXPECT_EQ(l.cf[1], f);
        EXPECT_EQ(l.layer, 3);
        EXPECT_EQ(l.type, 0);
    }
}

TEST(StraightWalk, ReachesEndFaceAcrossGrid) {
    ZBaseMesh m = Grid(6, 3);
    const Pnt3 a(0.7, 1.5, 0), b(5.3, 1.5, 0), n(0, 1, 0);
    int sf = GridFace(6, 0, 1, false), ef = GridFace(6, 5, 1, true);
    Pnt3 ep = b;
    C3DLine l;
    ASSERT_TRUE(l.CreateStraightLineOnModel(kUp, &m, sf, a, ef, ep, b, n, 0, 0));
    EXPECT_TRUE(Consistent(m, l, n, a));
    EXPECT_EQ(l.cf[0], sf);
    EXPECT_EQ(l.cf[1], ef);
    EXPECT_EQ(l.ifs.size() + 1, l.edges.size());
    // The right side of the first square, then a diagonal and a side in each of the four squares
    // between; the end point lies left of its square's diagonal.
    EXPECT_EQ(l.edges.size(), 9u);
    for (unsigned k = 1; k < l.ipts.size(); ++k) EXPECT_GT(l.ipts[k].x, l.ipts[k - 1].x);  // toward b
    EXPECT_EQ(l.norm.y, 1.0);

    // The direction point on the other side walks the other way, off the mesh through x = 0.
    C3DLine back;
    int ef2 = ef;
    Pnt3 ep2 = b;
    ASSERT_TRUE(back.CreateStraightLineOnModel(kUp, &m, sf, a, ef2, ep2, Pnt3(-1, 1.5, 0), n, 0, 0));
    EXPECT_DOUBLE_EQ(ep2.x, 0.0);
    EXPECT_EQ(ef2, back.cf[1]);
}

TEST(StraightWalk, StartNudge) {
    ZBaseMesh m = Grid(3, 3);
    // The plane x + y = 2 touches face (1,0) lower, corners (1,0) (2,0) (2,1), only at (1,1)?  Use the
    // lower face of square (1,1): corners (1,1) (2,1) (2,2); plane x + y = 2 through (1,1) leaves the
    // other two corners on the positive side: smallest value 0, largest positive.
    const int f = GridFace(3, 1, 1, false);
    const Pnt3 s(1, 1, 0), n(1, 1, 0);
    EXPECT_TRUE(qorb::walk::NudgeStart(m, f, s, n).Equals(s + n * 0.00001, 1e-15));
    // All three corners in the plane: no move.
    EXPECT_TRUE(qorb::walk::NudgeStart(m, f, s, kUp).Equals(s, 1e-300));
    // A plane cutting the face strictly: no move.
    EXPECT_TRUE(qorb::walk::NudgeStart(m, f, Pnt3(1.6, 1.3, 0), n).Equals(Pnt3(1.6, 1.3, 0), 1e-300));

    // The walk from a start whose plane only touches its face keeps the moved point.
    C3DLine t;
    int ef3 = -1;
    Pnt3 ep3(3, 1.00001, 0);
    const Pnt3 nn(0, 1, 0);  // plane y = 1 touches face (1,1) lower only along its bottom edge
    ASSERT_TRUE(t.CreateStraightLineOutModel(kUp, &m, f, s, ef3, ep3, nn, 0, 0));
    EXPECT_TRUE(t.cpt[0].Equals(s + nn * 0.00001, 1e-15));
    EXPECT_NEAR(ep3.x, 3.0, 1e-12);
}

TEST(StraightWalk, PlaneOnceRoundClosedMeshFails) {
    ZBaseMesh m = Tube(8, 4);
    const int sf = NearestFace(m, Pnt3(1, 0, 0.75));
    const Pnt3 s = Centroid(m, sf);
    const int ef = NearestFace(m, Pnt3(0, 0, 2));  // a cap face the horizontal plane never reaches
    int e = ef;
    Pnt3 ep = Centroid(m, ef);
    C3DLine l;
    EXPECT_FALSE(l.CreateStraightLineOnModel(Pnt3(1, 0, 0), &m, sf, s, e, ep, s + Pnt3(0, 1, 0), kUp, 0, 0));
    EXPECT_EQ(e, ef);
    // The same plane with the end face on the ring gives a line.
    int e2 = NearestFace(m, Pnt3(-1, 0, s.z));
    Pnt3 ep2 = Centroid(m, e2);
    Pnt3 planar = ep2;
    planar.z = s.z;
    EXPECT_TRUE(l.CreateStraightLineOnModel(Pnt3(1, 0, 0), &m, sf, s, e2, planar, planar, kUp, 0, 0));
}

TEST(StraightWalk, BoundaryExitFacingTheView) {
    ZBaseMesh m = Grid(5, 2);
    const int sf = GridFace(5, 1, 0, true);
    const Pnt3 s(1.3, 0.6, 0), n(0, 1, 0);
    struct Case { Pnt3 view; bool ok; } cases[] = {{kUp, true}, {Pnt3(1, 0, 0), true}, {Pnt3(0, 0, -1), false}};
    for (const Case& c : cases) {
        for (int model = 0; model < 2; ++model) {
            C3DLine l;
            int ef = -1;
            Pnt3 ep(9, 0.6, 0);
            bool ok = model ? l.CreateStraightLineOnModel(c.view, &m, sf, s, ef, ep, ep, n, 0, 0)
                            : l.CreateStraightLineOutModel(c.view, &m, sf, s, ef, ep, n, 0, 0);
            ASSERT_EQ(ok, c.ok) << c.view.z << " " << model;
            if (!ok) {
                EXPECT_EQ(ef, -1);
                continue;
            }
            EXPECT_NEAR(ep.x, 5.0, 1e-12);  // the exit point on x = 5
            EXPECT_TRUE(ep.Equals(l.cpt[1], 1e-12));
            EXPECT_EQ(ef, l.cf[1]);
            EXPECT_EQ(ef, GridFace(5, 4, 0, false));
            EXPECT_TRUE(Consistent(m, l, n, s));
            EXPECT_EQ(l.ifs.size() + 1, l.edges.size());
        }
    }
}

TEST(StraightWalk, HiddenFaceAndBadStartFail) {
    ZBaseMesh m = Grid(5, 1);
    m.GetF(GridFace(5, 3, 0, false)).GetVisible() = false;
    C3DLine l;
    int ef = GridFace(5, 4, 0, true);
    Pnt3 ep(4.5, 0.6, 0);
    EXPECT_FALSE(l.CreateStraightLineOnModel(kUp, &m, 0, Pnt3(0.6, 0.5, 0), ef, ep, ep, Pnt3(0, 1, 0), 0, 0));
    int none = -1;
    EXPECT_FALSE(l.CreateStraightLineOnModel(kUp, &m, -1, Pnt3(), ef, ep, ep, Pnt3(0, 1, 0), 0, 0));
    EXPECT_FALSE(l.CreateStraightLineOutModel(kUp, &m, 99, Pnt3(), none, ep, Pnt3(0, 1, 0), 0, 0));
}
