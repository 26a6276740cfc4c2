// The direction arrows of a piece: 2D arrows and their barbs, rebuilding them from the end faces,
// the list edits and its older written form, segment normals, and the boundary path checks.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "PieceFixtures.h"
#include "qorb/Stream.h"

using namespace qorb;
using namespace piece_fixtures;

namespace {

cvector<int> Ints(std::initializer_list<int> v) {
    cvector<int> c;
    for (int i : v) c.push_back(i);
    return c;
}

// A tube of `around` vertices per ring and `rings` rings of height 1 apart; open at both ends.
ZBaseMesh Tube(int around, int rings) {
    ZBaseMesh m;
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < around; ++i) {
            ZVert v;
            const double a = 2 * M_PI * i / around;
            v.Co3d() = Pnt3(std::cos(a), std::sin(a), j);
            m.SetV(v);
        }
    for (int j = 0; j + 1 < rings; ++j)
        for (int i = 0; i < around; ++i) {
            const int a = j * around + i, b = j * around + (i + 1) % around, c = b + around, d = a + around;
            ZFace f1, f2;
            f1.SetVertex(a, b, c);
            f2.SetVertex(a, c, d);
            m.SetF(f1);
            m.SetF(f2);
        }
    m.CreateEdgeInfoOfMesh();
    return m;
}

ZBaseMesh FromFaces(std::initializer_list<Pnt3> pts, std::initializer_list<std::array<int, 3>> faces) {
    ZBaseMesh m;
    for (const Pnt3& p : pts) {
        ZVert v;
        v.Co3d() = p;
        v.Co2d() = p;
        m.SetV(v);
    }
    for (const auto& f : faces) {
        ZFace face;
        face.SetVertex(f[0], f[1], f[2]);
        m.SetF(face);
    }
    m.CreateEdgeInfoOfMesh();
    return m;
}

}  // namespace

TEST(Arrow2D, PointCountsAndBarbPositions) {
    CToyMesh t;  // arrow-head length 10
    const Pnt3 a(0, 0, 0), b(100, 0, 0);
    // Barbs from python: b + 10 (cos 165°, ±sin 15°) and a + 10 (cos 15°, ±sin 15°).
    const Pnt3 h1(100 - 9.659258262890683, -2.5881904510252074, 0), h2(100 - 9.659258262890683, 2.5881904510252074, 0);
    const Pnt3 g1(9.659258262890683, 2.5881904510252074, 0), g2(9.659258262890683, -2.5881904510252074, 0);
    const struct {
        int head;
        std::vector<Pnt3> want;
    } cases[] = {
        {0, {a, b, b, h1, b, h2, h1, h2}},
        {1, {a, b, a, g1, a, g2, g1, g2}},
        {2, {a, b, b, h1, b, h2, h1, h2, a, g1, a, g2, g1, g2}},
        {3, {}},
        {-1, {}},
    };
    for (const auto& c : cases) {
        cvector<Pnt3> out;
        out.push_back(Pnt3(5, 5, 5));  // emptied first
        t.CreateOneArrow2D(a, b, c.head, out);
        ASSERT_EQ(out.size(), c.want.size()) << c.head;
        for (unsigned k = 0; k < c.want.size(); ++k) EXPECT_PNT_NEAR(out[int(k)], c.want[k], 1e-12);
    }
}

TEST(Arrow2D, ObliqueArrowHasBarbsOfTheHeadLengthAt15Degrees) {
    CToyMesh t;
    t.GetArrowLen() = 5;
    const Pnt3 a(1, 2, 3), b(4, 6, 3);
    cvector<Pnt3> out;
    t.CreateOneArrow2D(a, b, 0, out);
    ASSERT_EQ(out.size(), 8u);
    const Pnt3 back = a - b;
    for (int k : {3, 5}) {
        const Pnt3 barb = out[k] - b;
        EXPECT_NEAR(barb.GetLength(), 5, 1e-12);
        EXPECT_NEAR(std::acos((barb.x * back.x + barb.y * back.y + barb.z * back.z) / barb.GetLength() / back.GetLength()), M_PI / 12, 1e-9);
        EXPECT_EQ(out[k].z, 3);  // turned in the drawing plane only
    }
    // The two barbs lie on either side of the shaft.
    const Pnt3 c1 = back.multiple(out[3] - b), c2 = back.multiple(out[5] - b);
    EXPECT_LT(c1.z * c2.z, 0);

    // An arrow of no length has its barbs at its tip, not at NaN.
    t.CreateOneArrow2D(a, a, 2, out);
    ASSERT_EQ(out.size(), 14u);
    for (const Pnt3& p : out) EXPECT_PNT_NEAR(p, a, 0);
}

TEST(Arrow2D, RebuiltFromEndFacesUntilAFaceIsNotThePieces) {
    CToyMesh t(Grid(2, 1));
    for (ZVert& v : t.m_vertices) v.Co2d() = Pnt3(v.Co3d().x * 20, v.Co3d().y * 20, 0);
    const int F = t.GetFSize();
    auto arrow = [](int f0, int f1, int head) {
        CGline g;
        g.endFaces[0] = f0;
        g.endFaces[1] = f1;
        g.endBary[0] = Pnt3(1, 0, 0);
        g.endBary[1] = Pnt3(0, 0.5, 0.5);
        g.headPlacement = head;
        g.seg2D.push_back(Pnt3(-7, -7, -7));
        return g;
    };
    for (int bad : {-1, -5, F, F + 3}) {
        t.m_Arrows.clear();
        t.m_Arrows.push_back(arrow(0, 3, 1));
        t.m_Arrows.push_back(arrow(1, bad, 0));
        t.m_Arrows.push_back(arrow(0, 2, 0));
        t.m_Arrows.push_back(arrow(bad, 1, 0));
        t.CreateDirOfArrow2D();
        // Face 0 is (0, 1, 4): its corner 0 is vertex 0 at (0, 0); face 3 is (1, 5, 4): halfway
        // between (40, 20) and (20, 20).
        cvector<Pnt3> want;
        t.CreateOneArrow2D(Pnt3(0, 0, 0), Pnt3(30, 20, 0), 1, want);
        ASSERT_EQ(t.m_Arrows[0].seg2D.size(), want.size()) << bad;
        for (unsigned k = 0; k < want.size(); ++k) EXPECT_PNT_NEAR(t.m_Arrows[0].seg2D[int(k)], want[int(k)], 1e-12);
        for (int k : {1, 2, 3}) {
            ASSERT_EQ(t.m_Arrows[k].seg2D.size(), 1u) << bad << " " << k;
            EXPECT_EQ(t.m_Arrows[k].seg2D[0].x, -7);
        }
    }

    int head = 42;
    cvector<Pnt3> all;
    t.GetPtsOfArrow2D(all, head);
    EXPECT_EQ(head, 0);  // the last arrow's
    EXPECT_EQ(all.size(), 8u + 3u);
    CToyMesh none;
    none.GetPtsOfArrow2D(all, head);
    EXPECT_EQ(all.size(), 0u);
    EXPECT_EQ(head, 0);
}

TEST(ArrowList, ClearDeleteAndTheFlag) {
    CToyMesh t;
    EXPECT_FALSE(t.IsAdjDirExist());
    for (int k = 0; k < 3; ++k) {
        CGline g;
        g.SetBoundaryArrow();
        g.headPlacement = k;
        t.AddAnArrow(g);
    }
    bool& flag = t.IsAdjDirExist();
    EXPECT_TRUE(flag);
    flag = false;  // the reference reaches the piece's flag
    EXPECT_FALSE(t.m_bAdjDirExist);

    for (int bad : {-1, 3, 99}) {
        t.DeleteOneGrainLine(bad);
        EXPECT_EQ(t.m_Arrows.size(), 3u) << bad;
    }
    t.DeleteOneGrainLine(1);
    ASSERT_EQ(t.m_Arrows.size(), 2u);
    EXPECT_EQ(t.m_Arrows[0].headPlacement, 0);
    EXPECT_EQ(t.m_Arrows[1].headPlacement, 2);
    t.ClearArrow();
    ASSERT_EQ(t.m_Arrows.size(), 2u);
    EXPECT_EQ(t.m_Arrows[0].GetType(), CGline::kNone);
    EXPECT_EQ(t.m_Arrows[1].GetType(), CGline::kNone);
}

TEST(ArrowList, OlderFormBytes) {
    CToyMesh empty;
    CmemStream e;
    EXPECT_FALSE(empty.SaveArrow(e));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.data()), e.size()), "END!");

    CToyMesh t;
    CGline g;
    g.SetInnerArrow();
    g.branchLength = 3.5;
    g.seg2D.push_back(Pnt3(1, 2, 0));
    t.AddAnArrow(g);
    t.AddAnArrow(g);
    t.m_bAdjDirExist = true;
    CmemStream s;
    ASSERT_TRUE(t.SaveArrow(s));
    CmemStream one;
    g.Save(one);
    std::string want("FLAG\x01SIZE\x02\x00\x00\x00", 13);
    const std::string arrow(reinterpret_cast<const char*>(one.data()), one.size());
    want += arrow + arrow + "AEND";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.data()), s.size()), want);

    // The older piece reader takes the block back whole.
    CToyMesh back;
    s.initialize();
    EXPECT_TRUE(back.LoadArrow(s));
    EXPECT_EQ(s.tell(), s.size());
    ASSERT_EQ(back.m_Arrows.size(), 2u);
    EXPECT_TRUE(back.m_bAdjDirExist);
    EXPECT_EQ(back.m_Arrows[1].branchLength, 3.5);
}

TEST(LineNormal, RightOfTheSegmentForDirectionZero) {
    CToyMesh t;
    CLineArray2D line;
    line.segments.push_back(Pnt4(0, 0, 2, 0));
    line.segments.push_back(Pnt4(1, 1, 1, 1));
    for (int dir : {0, 1, -1, 5}) {
        line.direction = dir;
        t.m_LineArr.push_back(line);
    }
    const struct {
        int line, entry;
        bool ok;
        Pnt3 dir;
    } cases[] = {
        {0, 0, true, Pnt3(0, -1, 0)},  // clockwise turn
        {1, 0, true, Pnt3(0, 1, 0)},   // counter-clockwise
        {3, 0, true, Pnt3(0, 1, 0)},   // any flag but 0
        {0, 1, true, Pnt3(0, 0, 0)},   // a segment of no length
        {2, 0, false, Pnt3()},         // no direction
        {-1, 0, false, Pnt3()},
        {4, 0, false, Pnt3()},
        {0, -1, false, Pnt3()},
        {0, 2, false, Pnt3()},
    };
    for (const auto& c : cases) {
        Pnt3 d(9, 9, 9);
        EXPECT_EQ(t.GetDirOfLine(d, c.line, c.entry), c.ok) << c.line << " " << c.entry;
        EXPECT_PNT_NEAR(d, c.ok ? c.dir : Pnt3(9, 9, 9), 0);
    }
}

TEST(BoundaryPath, StraightSmoothAndLongEnough) {
    // A flat grid: straight runs along its rows; interior vertices are flat (2 pi).
    CToyMesh grid(Grid(6, 6));
    auto at = [](int i, int j) { return j * 7 + i; };
    // A fan folded up out of the plane: its vertex 0 has 154 degrees of faces, but its boundary
    // neighbours 1 and 3 are 120 (or 180) degrees apart seen from it. A loose triangle adds boundary;
    // the path runs between two loose vertices in line through 0.
    auto fan = [](double cx, double cy) {
        return FromFaces({Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(0.25, 0.433, 1), Pnt3(cx, cy, 0), Pnt3(9, 9, 0),
                          Pnt3(10, 9, 0), Pnt3(9, 10, 0), Pnt3(5, 0, 0), Pnt3(-5, 0, 0)},
                         {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}});
    };
    CToyMesh folded120(fan(-0.5, 0.8660254037844386)), folded180(fan(-1, 0));
    CToyMesh longTube(Tube(3, 5)), wideTube(Tube(16, 5));
    const struct {
        const char* what;
        CToyMesh* piece;
        cvector<int> path;
        bool ok;
    } cases[] = {
        {"two vertices, whatever they are", &grid, Ints({0, 48}), true},
        {"along the bottom row", &grid, Ints({at(0, 0), at(1, 0), at(2, 0), at(3, 0), at(4, 0)}), true},
        {"across the middle", &grid, Ints({at(0, 3), at(1, 3), at(2, 3), at(3, 3), at(6, 3)}), true},
        {"round a corner", &grid, Ints({at(4, 0), at(5, 0), at(6, 0), at(6, 1), at(6, 2)}), false},
        // Ends seen from the middle vertex at 146 (bent 34) and 124 degrees (bent 56).
        {"bent by 34 degrees at the middle", &grid, Ints({at(0, 3), at(3, 3), at(6, 5)}), true},
        {"bent by 56 degrees at the middle", &grid, Ints({at(0, 3), at(3, 3), at(5, 6)}), false},
        {"bent by 90 degrees at the middle", &grid, Ints({at(0, 3), at(3, 3), at(3, 0)}), false},
        {"boundary edges 120 degrees apart", &folded120, Ints({7, 0, 8}), false},
        {"boundary edges in line", &folded180, Ints({7, 0, 8}), true},
        {"a path longer than half the boundary", &longTube, Ints({0, 3, 6, 9, 12}), false},
        {"the same path on a wider tube", &wideTube, Ints({0, 16, 32, 48, 64}), true},
        {"a vertex id out of range", &grid, Ints({0, 1, 4900}), false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.piece->IsBoundaryGLineCorrect(c.path), c.ok) << c.what;
}

TEST(BoundaryPath, BoundaryArrowExtendedAlongStraightRuns) {
    // The bottom row of a flat strip 6 x 2: vertices 0 .. 6 run straight between two corners.
    auto strip = [](double dip) {
        CToyMesh t(Grid(6, 2));
        t.GetV(1).Co3d().y = -dip;  // bends the bottom row at vertex 1 by 2 atan(dip)
        return t;
    };
    auto boundaryArrow = [](cvector<int> verts, int firstFace, int lastFace) {
        CGline g;
        g.SetBoundaryArrow();
        g.boundVerts = verts;
        g.partFaces[0].push_back(firstFace);
        g.partFaces[0].push_back(lastFace);
        return g;
    };
    const double bend10 = std::tan(5 * M_PI / 180), bend6 = std::tan(3 * M_PI / 180);
    const struct {
        const char* what;
        double dip;
        CGline arrow;
        std::vector<int> want;
    } cases[] = {
        {"straight: out to both corners", 0, boundaryArrow(Ints({2, 3, 4}), 2, 6), {0, 1, 2, 3, 4, 5, 6}},
        {"a walk stops after the vertex that bends", bend10, boundaryArrow(Ints({3, 4}), 4, 6), {1, 2, 3, 4, 5, 6}},
        {"a walk goes on past a slight bend", bend6, boundaryArrow(Ints({3, 4}), 4, 6), {0, 1, 2, 3, 4, 5, 6}},
        // The first vertex bends 10 degrees: one step, along the edge of the first trunk face.
        {"one step beside the trunk face", bend10, boundaryArrow(Ints({1, 2, 3}), 0, 4), {0, 1, 2, 3, 4, 5, 6}},
        {"no step away from the trunk face", bend10, boundaryArrow(Ints({1, 2, 3}), 4, 4), {1, 2, 3, 4, 5, 6}},
        {"ends at corners stay", 0, boundaryArrow(Ints({0, 1, 2, 3, 4, 5, 6}), 0, 10), {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        CToyMesh t = strip(c.dip);
        cvector<int> out;
        out.push_back(99);
        t.GetBoundaryFitPointsByGLine(c.arrow, out);
        EXPECT_EQ(std::vector<int>(out.begin(), out.end()), c.want) << c.what;
    }

    // Only boundary arrows are extended; bad vertex ids give nothing.
    CToyMesh t = strip(0);
    CGline inner = boundaryArrow(Ints({2, 3}), 2, 4);
    inner.SetInnerArrow();
    cvector<int> out;
    t.GetBoundaryFitPointsByGLine(inner, out);
    EXPECT_EQ(out.size(), 0u);
    t.GetBoundaryFitPointsByGLine(boundaryArrow(Ints({2, -3}), 2, 4), out);
    EXPECT_EQ(out.size(), 0u);
}
