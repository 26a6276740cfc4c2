#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/lines/tests/LineFixtures.h"

using namespace linefix;

namespace {

std::vector<int> List(const CSeamLine& net, int e, int i) {
    const auto& l = net.cptLinks[e][i];
    return std::vector<int>(l.begin(), l.end());
}

// The link rule spelled out over all pairs, as the reference for the indexed build.
void BruteLinks(const CSeamLine& net, std::vector<std::vector<int>> out[2]) {
    int n = int(net.GetCLineSize());
    for (int e = 0; e < 2; ++e) out[e].assign(n, {});
    auto closed = [&](const C3DLine& l) {
        return l.type == 2 && l.cf[0] == l.cf[1] && (l.cpt[0] - l.cpt[1]).SquareMagnitude() < 1e-8;
    };
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const C3DLine& a = net.GetCLine(i);
            const C3DLine& b = net.GetCLine(j);
            if (a.type == 6 || a.type == 7 || b.type == 6 || b.type == 7) continue;
            if (!(a.layer != -1 || a.type == 2) || !(a.layer == b.layer || a.type == 2 || b.type == 2)) continue;
            for (int ea = 0; ea < 2; ++ea)
                for (int eb = 0; eb < 2; ++eb) {
                    if (a.cf[ea] != b.cf[eb] || (a.cpt[ea] - b.cpt[eb]).SquareMagnitude() >= 1e-8) continue;
                    if (!(eb == 1 && closed(b))) out[ea][i].push_back(j);
                    if (!(ea == 1 && closed(a))) out[eb][j].push_back(i);
                }
        }
}

// A path of n lines along x, each crossing one edge so none counts as too short.
CSeamLine Path(int n, int type = 0) {
    CSeamLine net;
    for (int i = 0; i < n; ++i) {
        C3DLine l = Line(Pnt3(i, 0, 0), i, Pnt3(i + 1, 0, 0), i + 1, 0, type, i + 1);
        l.Setedges(i);
        l.SetOneIPt(Pnt3(i + 0.5, 0, 0));
        net.AddCLine(l);
    }
    return net;
}

// A closed ring of four lines around a square; line 2 runs backwards.
CSeamLine Ring(int type = 0) {
    Pnt3 c[4] = {Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(1, 1, 0), Pnt3(0, 1, 0)};
    CSeamLine net;
    for (int i = 0; i < 4; ++i) {
        int a = i, b = (i + 1) % 4;
        if (i == 2) std::swap(a, b);
        C3DLine l = Line(c[a], a, c[b], b, 0, type, i + 1);
        l.Setedges(i);
        l.SetOneIPt((c[a] + c[b]) * 0.5);
        net.AddCLine(l);
    }
    net.MakeLineLinks(true, false);
    return net;
}

}  // namespace

TEST(SeamLinks, TriangleClosedBoundaryAndTheLinkTable) {
    // A triangle of three lines on layer 0: each end lists the one line meeting it.
    CSeamLine tri;
    Pnt3 p[3] = {Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(0, 1, 0)};
    for (int i = 0; i < 3; ++i) {
        C3DLine l = Line(p[i], i, p[(i + 1) % 3], (i + 1) % 3);
        l.Setedges(i);
        tri.AddCLine(l);
    }
    ASSERT_TRUE(tri.MakeLineLinks(true, false));
    EXPECT_EQ(List(tri, 0, 0), std::vector<int>{2});
    EXPECT_EQ(List(tri, 1, 0), std::vector<int>{1});
    EXPECT_EQ(List(tri, 0, 1), std::vector<int>{0});
    EXPECT_EQ(List(tri, 1, 2), std::vector<int>{0});

    // A boundary closed on itself and a cut line starting at its joint, in both index orders.
    for (int boundaryFirst = 0; boundaryFirst < 2; ++boundaryFirst) {
        C3DLine boundary = Line(Pnt3(0, 0, 0), 5, Pnt3(0, 0, 0), 5, 0, 2);
        boundary.Setedges(1);
        C3DLine cut = Line(Pnt3(0, 0, 0), 5, Pnt3(1, 1, 0), 6, 0, 0);
        cut.Setedges(2);
        CSeamLine net;
        net.AddCLine(boundaryFirst ? boundary : cut);
        net.AddCLine(boundaryFirst ? cut : boundary);
        net.MakeLineLinks(true, false);
        int b = boundaryFirst ? 0 : 1, c = 1 - b;
        EXPECT_EQ(List(net, 0, b), std::vector<int>{c});
        EXPECT_EQ(List(net, 1, b), std::vector<int>{c});
        EXPECT_EQ(List(net, 0, c), std::vector<int>{b}) << "the boundary once in the cut line's start list";
        EXPECT_TRUE(List(net, 1, c).empty());
    }

    // Which pairs link at all: layer, boundary and feature-type rules.
    struct Case {
        int layerA, typeA, layerB, typeB;
        bool linked;
    } cases[] = {
        {0, 0, 0, 0, true},  {0, 0, 1, 0, false}, {0, 2, 1, 0, true},   {1, 0, 0, 2, true},
        {0, 2, 0, 2, true},  {-1, 0, -1, 0, false}, {-1, 2, -1, 0, true}, {-1, 0, -1, 2, false},
        {0, 6, 0, 0, false}, {0, 0, 0, 7, false},
    };
    for (const Case& k : cases) {
        CSeamLine net;
        C3DLine a = Line(Pnt3(0, 0, 0), 0, Pnt3(1, 0, 0), 1, k.layerA, k.typeA);
        C3DLine b = Line(Pnt3(1, 0, 0), 1, Pnt3(2, 0, 0), 2, k.layerB, k.typeB);
        a.Setedges(0);
        b.Setedges(1);
        net.AddCLine(a);
        net.AddCLine(b);
        net.MakeLineLinks(true, false);
        EXPECT_EQ(!List(net, 1, 0).empty(), k.linked) << k.layerA << "/" << k.typeA << " " << k.layerB << "/" << k.typeB;
        // Ends in different faces never meet.
        net.GetCLine(1).cf[0] = 9;
        net.MakeLineLinks(true, false);
        EXPECT_TRUE(List(net, 1, 0).empty());
    }
}

TEST(SeamLinks, IndexedBuildMatchesAllPairs) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> grid(0, 6), face(0, 2), layer(-1, 1), type(0, 7);
    CSeamLine net;
    for (int i = 0; i < 600; ++i) {
        // Few distinct points and faces, so many ends meet; some ends are a hair apart.
        Pnt3 a(grid(rng) * 0.5, grid(rng) * 0.5, 0), b(grid(rng) * 0.5, grid(rng) * 0.5, 0);
        if (i % 7 == 0) a.x += 0.5e-4;
        if (i % 11 == 0) b.y += 2e-4;
        int f = face(rng);
        C3DLine l = Line(a, f, i % 5 == 0 ? a : b, i % 5 == 0 ? f : face(rng), layer(rng), type(rng) == 2 ? 2 : type(rng));
        l.Setedges(i);
        net.AddCLine(l);
    }
    net.MakeLineLinks(true, false);
    ASSERT_EQ(net.GetCLineSize(), 600u) << "no line here is too short";
    std::vector<std::vector<int>> want[2];
    BruteLinks(net, want);
    for (int e = 0; e < 2; ++e)
        for (int i = 0; i < 600; ++i) ASSERT_EQ(List(net, e, i), want[e][i]) << "end " << e << " line " << i;
}

TEST(SeamLinks, TooShortAndDuplicateLinesAndTheChangedFlag) {
    // A line inside one face joining the same two lines at both ends goes, even without deep.
    CSeamLine net = Path(2);
    C3DLine dot = Line(Pnt3(1, 0, 0), 1, Pnt3(1, 0, 0), 1, 0, 0, 50);
    net.AddCLine(dot);
    net.MakeLineLinks(true, false);
    ASSERT_EQ(net.GetCLineSize(), 2u);
    EXPECT_EQ(List(net, 1, 0), std::vector<int>{1});

    // Two identical lines between the same two lines: deep keeps one.
    CSeamLine dup = Path(3);
    dup.AddCLine(dup.GetCLine(1));
    dup.MakeLineLinks(true, false);
    EXPECT_EQ(dup.GetCLineSize(), 4u);
    dup.MakeLineLinks(true, true);
    ASSERT_EQ(dup.GetCLineSize(), 3u);
    EXPECT_EQ(List(dup, 1, 0), std::vector<int>{1});
    // A reversed copy whose edge points lie within 0.3 is a duplicate too.
    C3DLine rev = dup.GetCLine(2);
    std::swap(rev.cpt[0], rev.cpt[1]);
    std::swap(rev.cf[0], rev.cf[1]);
    rev.ipts[0].y += 0.2;
    dup.AddCLine(rev);
    dup.MakeLineLinks(true, true);
    EXPECT_EQ(dup.GetCLineSize(), 3u);

    // The flag: a forced build leaves it set, an unforced one clears it, and with it clear nothing runs.
    CSeamLine f = Path(2);
    f.MakeLineLinks(true, false);
    EXPECT_TRUE(f.GetLinesChangedFlag());
    f.MakeLineLinks(false, false);
    EXPECT_FALSE(f.GetLinesChangedFlag());
    f.AddCLine(Line(Pnt3(2, 0, 0), 2, Pnt3(3, 0, 0), 3));
    f.GetCLine(2).Setedges(9);
    f.MakeLineLinks(false, false);
    EXPECT_EQ(f.cptLinks[0].size(), 2u) << "not rebuilt while the flag is clear";
    f.SetLinesChangedFlag();
    f.MakeLineLinks(false, false);
    EXPECT_EQ(List(f, 0, 2), std::vector<int>{1});
}

TEST(SeamLinks, TracesRefineAndDirection) {
    CSeamLine net = Path(3);
    qorb::cvector<qorb::_clineInformIn2D> traces(3);
    int v[3][2] = {{10, 11}, {12, 11}, {12, 13}};  // line 1 runs backwards
    for (int i = 0; i < 3; ++i) {
        traces[i].vertexIds.clear();
        traces[i].vertexIds.push_back(v[i][0]);
        traces[i].vertexIds.push_back(99);
        traces[i].vertexIds.push_back(v[i][1]);
    }
    ASSERT_TRUE(net.MakeLineLinks(traces));
    EXPECT_FALSE(net.GetLinesChangedFlag());
    EXPECT_EQ(List(net, 1, 0), std::vector<int>{1});
    EXPECT_EQ(List(net, 1, 1), std::vector<int>{0});
    EXPECT_EQ(List(net, 0, 1), std::vector<int>{2});
    EXPECT_EQ(List(net, 0, 2), std::vector<int>{1});

    // Linked ends a hair apart end up exactly equal.
    CSeamLine snap = Path(2);
    snap.GetCLine(1).cpt[0].x += 5e-5;
    snap.MakeLineLinks(true, false);
    snap.RefineLinks();
    EXPECT_PNT(snap.GetCLine(1).cpt[0], snap.GetCLine(0).cpt[1]);

    int dir = 7;
    EXPECT_EQ(snap.OneCLineLinkedAnotherCLineDirection(0, 1, dir), 1);
    EXPECT_EQ(dir, 0);
    CSeamLine apart = Path(3);
    apart.MakeLineLinks(true, false);
    EXPECT_EQ(apart.OneCLineLinkedAnotherCLineDirection(0, 2, dir), -1);
    EXPECT_EQ(dir, -1);
    CSeamLine ring = Ring();
    EXPECT_EQ(ring.OneCLineLinkedAnotherCLineDirection(1, 2, dir), 1);
    EXPECT_EQ(dir, 1) << "line 2 runs backwards";
}

TEST(SeamLinks, ChainsByTypeEndOnRings) {
    CSeamLine path = Path(4);
    path.GetCLine(3).type = 5;
    path.MakeLineLinks(true, false);
    qorb::cvector<int> chain, dirs;
    ASSERT_TRUE(path.FindLinkedLine(chain, dirs, 1, 0, 0));
    std::vector<int> got(chain.begin(), chain.end());
    EXPECT_EQ(got, (std::vector<int>{1, 0, 2})) << "through its start to line 0, then from its end to 2; the fit line stops it";
    EXPECT_FALSE(path.FindLinkedLine(chain, dirs, 3, 5, 5));
    EXPECT_EQ(chain.size(), 1u);

    CSeamLine ring = Ring();
    ASSERT_TRUE(ring.FindLinkedLine(chain, dirs, 0, 0, 0));
    got.assign(chain.begin(), chain.end());
    std::vector<int> sorted = got;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3})) << "each line of the ring once";
    ASSERT_EQ(dirs.size(), 4u);
    for (unsigned k = 0; k < chain.size(); ++k) EXPECT_EQ(dirs[k], chain[k] == 2 ? 1 : 0) << chain[k];

    CSeamLine empty;
    EXPECT_FALSE(empty.FindLinkedLine(chain, dirs, 0, 0, 0));
}

TEST(SeamLinks, ChainsByFatherIds) {
    // Darts step by exactly one father id.
    CSeamLine darts = Path(4, 1);
    int fathers[4] = {3, 4, 5, 5};
    for (int i = 0; i < 4; ++i) darts.GetCLine(i).fatherId = fathers[i];
    darts.MakeLineLinks(true, false);
    qorb::cvector<int> ids, chain;
    for (int f : {3, 4, 5}) ids.push_back(f);
    ASSERT_TRUE(darts.FindLinkedLine(ids, 0, chain, 0));
    EXPECT_EQ(std::vector<int>(chain.begin(), chain.end()), (std::vector<int>{0, 1, 2}));
    qorb::cvector<int> few;
    few.push_back(3);
    EXPECT_FALSE(darts.FindLinkedLine(few, 0, chain, 0));

    // Cut lines of one father on a ring: the walk ends, each line once.
    CSeamLine ring = Ring();
    for (unsigned i = 0; i < 4; ++i) ring.GetCLine(i).fatherId = 8;
    qorb::cvector<int> eight;
    eight.push_back(8);
    ASSERT_TRUE(ring.FindLinkedLine(eight, 0, chain, 0));
    std::vector<int> got(chain.begin(), chain.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3}));

    // Fit lines closing the ring through the m - 1 step: the closing is dropped and the walk ends.
    CSeamLine fit = Ring(5);
    int fitFathers[4] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i) fit.GetCLine(i).fatherId = fitFathers[i];
    qorb::cvector<int> all;
    for (int f : fitFathers) all.push_back(f);
    ASSERT_TRUE(fit.FindLinkedLine(all, 0, chain, 4));
    got.assign(chain.begin(), chain.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3}));
}

TEST(SeamLinks, LinesOfOneTypeReachableThroughLinks) {
    CSeamLine net = Path(5, 1);
    net.GetCLine(0).type = 0;  // a cut line at the start of the dart chain
    net.MakeLineLinks(true, false);
    qorb::cvector<int> out;
    net.GetAllSpecialLineLinkedIdxes(2, out, 0);
    std::vector<int> got(out.begin(), out.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 4}));
    net.GetAllSpecialLineLinkedIdxes(2, out, 1);
    EXPECT_EQ(out.size(), 3u) << "one pass reaches the neighbours only";

    EXPECT_FALSE(net.GetSpecialLineLinkedIdxesAndIDsOfcpt0(1, out, 0)) << "its start meets a cut line";
    EXPECT_EQ(out.size(), 0u);
    EXPECT_FALSE(net.GetSpecialLineLinkedIdxesAndIDsOfcpt0(2, out, 0)) << "the walk reaches the cut line";
    EXPECT_EQ(out.size(), 1u);
    ASSERT_TRUE(net.GetSpecialLineLinkedIdxesAndIDsOfcpt1(2, out, 0)) << "only darts beyond its end";
    EXPECT_EQ(std::vector<int>(out.begin(), out.end()), (std::vector<int>{3, 4}));
    ASSERT_TRUE(net.GetSpecialLineLinkedIdxesAndIDsOfcpt1(2, out, 1));
    EXPECT_EQ(std::vector<int>(out.begin(), out.end()), (std::vector<int>{2, 3, 4})) << "limit reached: the start stays";
    ASSERT_TRUE(net.GetSpecialLineLinkedIdxesAndIDsOfcpt1(4, out, 0));
    EXPECT_EQ(out.size(), 0u) << "nothing beyond its end";
}

TEST(SeamLinks, StaleLinksAreSafeToWalk) {
    // Links built, then a line deleted: indexes now point past the end; walks skip them.
    CSeamLine net = Path(4);
    net.MakeLineLinks(true, false);
    net.DeleteCLine(3);
    qorb::cvector<int> chain, dirs, out;
    EXPECT_TRUE(net.FindLinkedLine(chain, dirs, 0, 0, 0));
    EXPECT_EQ(chain.size(), 3u);
    net.GetAllSpecialLineLinkedIdxes(0, out, 0);
    EXPECT_EQ(out.size(), 3u);
    net.RefineLinks();
    int dir;
    EXPECT_EQ(net.OneCLineLinkedAnotherCLineDirection(2, 3, dir), -1);
}
