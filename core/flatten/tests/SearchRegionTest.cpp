// The region search on a flat grid: side tests, the walk along a line, line repair, loops and their
// use counts, the inside of a square of cut lines (checked with shapely), darts, and the search from a
// picked point.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "core/flatten/tests/RegionFixtures.h"
#include "core/geometry/Polyline.h"
#include "core/geometry/tests/Shapely.h"
#include "platform/Prompt.h"

using namespace regionfix;
using qorb::cvector;

TEST(SearchRegionSides, SideTestsAsOneTable) {
    CToyMesh m = GridPiece();
    CSeamLine net;
    CSearchRegion s(&m, &net, 0);
    SearchRegionProbe probe(s);
    const int f = FaceOf(m, Pnt3(0.3, 0.2, 0));  // normal +z
    const Pnt3 o(0.2, 0.2, 0), x(0.8, 0.2, 0);
    struct Case {
        Pnt3 p0, p1, q;
        int plain, margin;
    } cases[] = {
        {o, x, Pnt3(0.5, 0.6, 0), 1, 1},                       // left
        {o, x, Pnt3(0.5, -0.6, 0), -1, -1},                    // right
        {x, o, Pnt3(0.5, 0.6, 0), -1, -1},                     // the other way round
        {o, o, Pnt3(0.5, 0.6, 0), -1, -1},                     // no direction: -1 for every q
        {o, o, Pnt3(0.5, -0.6, 0), -1, -1},
        {o, o + Pnt3(1e-7, 0, 0), Pnt3(0.2, 0.6, 0), 1, -1},   // tiny direction: scaled, or refused
        {o, x, Pnt3(0.5, 0.2 + 0.00005, 0), 1, -1},            // inside the margin
        {o, x, Pnt3(0.5, 0.2 + 0.001, 0), 1, 1},               // beyond it
        {o, x, Pnt3(0.5, 0.2, 0), -1, -1},                     // on the line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << &c - cases);
        EXPECT_EQ(probe.Side(f, c.p0, c.p1, c.q), c.plain);
        EXPECT_EQ(probe.SideWithMargin(f, c.p0, c.p1, c.q), c.margin);
    }
}

TEST(SearchRegionWalk, NextPointAlongALine) {
    CToyMesh m = GridPiece();
    C3DLine l = Section(m, Pnt3(0.5, 5.3, 0), Pnt3(4.5, 5.4, 0), 1);
    ASSERT_GE(l.ipts.size(), 4u);
    // The first crossing on top of the start: forward from the start gives the second crossing.
    C3DLine onStart = l;
    onStart.cpt[0] = onStart.ipts[0];
    CSeamLine net = cutfix::Network({l, onStart});
    CSearchRegion s(&m, &net, 0);
    int face = -2;
    Pnt3 p = s.GetNextAdjPtOfBoundline(1, -1, 1, face);
    EXPECT_PNT(p, l.ipts[1]);
    EXPECT_EQ(face, l.ifs[0]);
    // Forward from the start, backward from the end, from crossing k both ways, beyond the last.
    p = s.GetNextAdjPtOfBoundline(0, -1, 1, face);
    EXPECT_PNT(p, l.ipts[0]);
    EXPECT_EQ(face, l.cf[0]);
    p = s.GetNextAdjPtOfBoundline(0, -1, -1, face);
    EXPECT_PNT(p, l.ipts.back());
    EXPECT_EQ(face, l.cf[1]);
    p = s.GetNextAdjPtOfBoundline(0, 1, 1, face);
    EXPECT_PNT(p, l.ipts[2]);
    EXPECT_EQ(face, l.ifs[1]);
    p = s.GetNextAdjPtOfBoundline(0, 1, -1, face);
    EXPECT_PNT(p, l.ipts[0]);
    EXPECT_EQ(face, l.ifs[0]);
    p = s.GetNextAdjPtOfBoundline(0, int(l.ipts.size()), 1, face);
    EXPECT_PNT(p, l.cpt[1]);
    EXPECT_EQ(face, l.cf[1]);
    // A line inside one face: the other end.
    C3DLine inFace = linefix::Line(Pnt3(0.2, 0.1, 0), 0, Pnt3(0.3, 0.15, 0), 0);
    CSeamLine one = cutfix::Network({inFace});
    CSearchRegion t(&m, &one, 0);
    EXPECT_PNT(t.GetNextAdjPtOfBoundline(0, -1, 1, face), inFace.cpt[1]);
    EXPECT_PNT(t.GetNextAdjPtOfBoundline(0, -1, -1, face), inFace.cpt[0]);
    EXPECT_EQ(face, 0);
}

TEST(SearchRegionWalk, SideOfTheMeshNextToABorderLine) {
    CToyMesh m = GridPiece();
    CSeamLine net;
    CSearchRegion s(&m, &net, 0);
    SearchRegionProbe probe(s);
    C3DLine east = Section(m, Pnt3(0.5, 0.3, 0), Pnt3(4.5, 0.3, 0), 1, 0, C3DLine::kBoundary);
    EXPECT_NE(probe.BorderDirection(east), 0);
    // Without crossings it cannot be told.
    EXPECT_EQ(probe.BorderDirection(linefix::Line(Pnt3(0.2, 0.1, 0), 0, Pnt3(0.3, 0.15, 0), 0)), 0);
}

TEST(SearchRegionSetup, TablesAndUsageEntries) {
    CToyMesh m = GridPiece();
    CSeamLine net = SquareNetwork(m);
    CSearchRegion s(&m, &net, 0);
    EXPECT_EQ(s.edgeInfo.size(), unsigned(m.GetESize()));
    EXPECT_EQ(s.faceLines.size(), unsigned(m.GetFSize()));
    EXPECT_EQ(s.lineInfo.size(), 5u);
    s.InitializeMultipleSearchInfo();
    ASSERT_EQ(s.lineUsage.size(), 5u);
    s.lineUsage[2] = 2;
    s.lineDirection[2] = -1;
    net.AddCLine(Section(m, Pnt3(0.5, 9.3, 0), Pnt3(3.5, 9.4, 0), 9));
    s.InitializeMultipleSearchInfo();
    ASSERT_EQ(s.lineUsage.size(), 6u);
    EXPECT_EQ(s.lineUsage[2], 2);
    EXPECT_EQ(s.lineDirection[2], -1);
    EXPECT_EQ(s.lineUsage[5], 0);

    // A super line turns back into a cut line; the crossed edges list their lines, the faces how
    // the lines touch them.
    net.GetCLine(1).type = C3DLine::kSuper;
    net.GetCLine(5).type = C3DLine::kDart;
    s.InitializeMultipleSearch();
    EXPECT_EQ(net.GetCLine(1).type, C3DLine::kCuttingLine);
    EXPECT_EQ(s.lineInfo.size(), 6u);
    EXPECT_EQ(s.vertexLabels.size(), unsigned(m.GetVSize()));
    EXPECT_GE(s.candidateEdges.capacity(), 65536u);
    const C3DLine& l = net.GetCLine(2);
    for (int e : l.edges) EXPECT_TRUE(IsContainedInVarray(2, s.edgeInfo[e].lines)) << e;
    for (int e : net.GetCLine(5).edges) EXPECT_FALSE(IsContainedInVarray(5, s.edgeInfo[e].lines)) << "a dart";
    auto codeIn = [&](int face, int line) {
        const auto& p = s.faceLines[face];
        for (unsigned k = 0; k < p.lines.size(); ++k)
            if (p.lines[int(k)] == line) return p.codes[int(k)];
        return -1;
    };
    EXPECT_EQ(codeIn(l.cf[0], 2), 0);
    EXPECT_EQ(codeIn(l.cf[1], 2), 1);
    EXPECT_EQ(codeIn(l.ifs[1], 2), 2);
    for (const auto& info : s.lineInfo) {
        EXPECT_EQ(info.loopId, -1);
        EXPECT_EQ(info.order, -1);
        EXPECT_FALSE(info.selected);
    }
}

TEST(SearchRegionSetup, PreProcessRepairsOnlyWhatIsBroken) {
    CToyMesh m = GridPiece();
    const C3DLine good = Section(m, Pnt3(0.5, 5.3, 0), Pnt3(6.5, 5.45, 0), 1);
    // The same line with one crossing missing: two consecutive edges without a common face.
    C3DLine jumped = good;
    jumped.id = 2;
    const int k = 3;
    jumped.edges.erase(jumped.edges.begin() + k);
    jumped.ipts.erase(jumped.ipts.begin() + k);
    jumped.ifs.erase(jumped.ifs.begin() + k);
    ASSERT_EQ(m.GetEdgeIdByEdge(jumped.edges[k - 1], jumped.edges[k]), -1);
    // A crossing 0.0005 from its edge's first vertex.
    C3DLine nearVertex = Section(m, Pnt3(0.5, 7.3, 0), Pnt3(6.5, 7.45, 0), 3);
    const qorb::ZEdge& e = m.GetE(nearVertex.edges[2]);
    const Pnt3 v0 = m.GetV(e.GetIndex(0)).Co3d(), v1 = m.GetV(e.GetIndex(1)).Co3d();
    nearVertex.ipts[2] = v0 + (v1 - v0).Normalize() * 0.0005;

    CSeamLine net = LinkedNetwork({good, jumped, nearVertex});
    CSearchRegion s(&m, &net, 0);
    s.InitializeMultipleSearch();
    s.PreProcess();
    const C3DLine& g = net.GetCLine(0);
    EXPECT_EQ(g.edges.size(), good.edges.size());
    for (unsigned i = 0; i < g.ipts.size(); ++i) EXPECT_PNT(g.ipts[int(i)], good.ipts[int(i)]);
    const C3DLine& j = net.GetCLine(1);
    ASSERT_EQ(j.edges.size(), good.edges.size());
    EXPECT_EQ(j.edges[k], good.edges[k]);
    EXPECT_LT((j.ipts[k] - good.ipts[k]).GetLength(), 1e-9);  // the crossing of the straight line
    ASSERT_EQ(j.ifs.size(), good.ifs.size());
    EXPECT_EQ(j.ifs[k], good.ifs[k]);
    EXPECT_TRUE(IsContainedInVarray(1, s.edgeInfo[good.edges[k]].lines));
    const Pnt3 moved = net.GetCLine(2).ipts[2];
    EXPECT_NEAR((moved - v0).GetLength(), 0.001, 1e-12);
    EXPECT_LT(cutfix::SegDist(moved, v0, v1), 1e-12);
}

TEST(SearchRegionSetup, PreProcessMovesAnEndOffAnInnerEdge) {
    CToyMesh m = GridPiece();
    // Two lines meeting on a crossing of the first: the common end sits on an inner edge.
    C3DLine a = Section(m, Pnt3(0.5, 5.3, 0), Pnt3(4.5, 5.4, 0), 1);
    const Pnt3 onEdge = a.ipts.back();
    const int endFace = a.cf[1];
    a.cpt[1] = onEdge;
    C3DLine b = Section(m, Pnt3(6.5, 5.6, 0), Pnt3(4.7, 5.45, 0), 2);
    b.cpt[1] = onEdge;
    b.cf[1] = endFace;
    CSeamLine net = LinkedNetwork({a, b});
    ASSERT_EQ(net.GetOneCLineLinkedCLinesCount(1, 0), 1);
    CSearchRegion s(&m, &net, 0);
    s.InitializeMultipleSearch();
    s.PreProcess();
    const C3DLine &na = net.GetCLine(0), &nb = net.GetCLine(1);
    EXPECT_GT((na.cpt[1] - onEdge).GetLength(), 0.01);
    EXPECT_LT((na.cpt[1] - onEdge).GetLength(), 0.16);
    EXPECT_PNT(nb.cpt[1], na.cpt[1]);  // the line meeting it there moved with it
    // The moved end lies inside its face.
    const qorb::ZFace& F = m.GetF(endFace);
    double w[3];
    m.Get3DBaryInfo(na.cpt[1], endFace, w[0], w[1], w[2]);
    for (double x : w) EXPECT_GT(x, 0) << F.GetIndex(0);
}

TEST(SearchRegionLoops, SquareLoopInsideAgreesWithShapely) {
    CToyMesh m = GridPiece();
    CSeamLine net = SquareNetwork(m);
    CSearchRegion s(&m, &net, 0);
    SearchLoop(s, 0, 1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(s.lineInfo[i].selected) << i;
        EXPECT_EQ(s.lineInfo[i].loopId, 0);
        EXPECT_EQ(s.lineInfo[i].useCount, 1);
        EXPECT_EQ(s.lineInfo[i].direction, 1);
        EXPECT_EQ(s.lineInfo[i].order, i);
    }
    EXPECT_EQ(s.orderCounter, 5);

    std::ostringstream in;
    in.precision(17);
    for (const Pnt3& p : {kA, kB, kC, kD}) in << p.x << ' ' << p.y << ' ';
    in << '\n';
    for (int v = 0; v < m.GetVSize(); ++v) in << "v " << m.GetV(v).Co3d().x << ' ' << m.GetV(v).Co3d().y << '\n';
    for (int f = 0; f < m.GetFSize(); ++f) {
        in << "t";
        for (int k = 0; k < 3; ++k) in << ' ' << m.GetV(m.GetF(f).GetIndex(k)).Co3d().x << ' ' << m.GetV(m.GetF(f).GetIndex(k)).Co3d().y;
        in << '\n';
    }
    const std::string script = R"(import sys
from shapely.geometry import Point, Polygon
lines = open(sys.argv[1]).read().split('\n')
c = [float(x) for x in lines[0].split()]
sq = Polygon([(c[0], c[1]), (c[2], c[3]), (c[4], c[5]), (c[6], c[7])])
out = []
for l in lines[1:]:
    w = l.split()
    if not w: continue
    if w[0] == 'v':
        out.append('1' if sq.contains(Point(float(w[1]), float(w[2]))) else '0')
    else:
        t = [float(x) for x in w[1:]]
        tri = Polygon([(t[0], t[1]), (t[2], t[3]), (t[4], t[5])])
        over = tri.intersection(sq).area > 1e-12
        out.append(('1' if over else '0') + ('1' if sq.contains(tri.centroid) else '0'))
open(sys.argv[2], 'w').write('\n'.join(out))
)";
    std::string result;
    ASSERT_TRUE(geomtest::RunShapely(script, in.str(), result));
    std::istringstream res(result);
    int insideVertices = 0, insideFaces = 0;
    for (int v = 0; v < m.GetVSize(); ++v) {
        std::string w;
        ASSERT_TRUE(res >> w);
        EXPECT_EQ(s.vertexLabels[v] == CSearchRegion::kInside, w == "1") << "vertex " << v;
        insideVertices += w == "1";
    }
    for (int f = 0; f < m.GetFSize(); ++f) {
        std::string w;
        ASSERT_TRUE(res >> w);
        // Faces the loop crosses are part of the region; every other face is inside exactly when
        // its centroid is.
        EXPECT_EQ(s.faceInside[f], w[0] == '1') << "face " << f;
        if (s.faceLines[f].lines.empty()) {
            EXPECT_EQ(s.faceInside[f], w[1] == '1') << "face " << f;
        }
        insideFaces += s.faceInside[f];
    }
    EXPECT_GT(insideVertices, 20);
    EXPECT_GT(insideFaces, 40);
}

TEST(SearchRegionLoops, UsageRisesAndAThirdUseIsRefused) {
    CToyMesh m = GridPiece();
    CSeamLine net = SquareNetwork(m);
    CSearchRegion s(&m, &net, 0);
    int line = -2, direction = 0;
    Pnt3 unused;
    struct Round {
        int expectLine, expectDirection;
        bool accepted;
        int usageAfter;
    } rounds[] = {{0, -1, true, 1}, {0, 1, true, 2}, {-1, 0, false, 2}};
    for (const Round& r : rounds) {
        SCOPED_TRACE(::testing::Message() << "round " << &r - rounds);
        s.InitializeMultipleSearchInfo();
        s.InitializeMultipleSearch();
        s.PreProcess();
        const bool found = s.GetNextAdjBoundlineAndDirection(line, direction, unused);
        EXPECT_EQ(line, r.expectLine);
        EXPECT_EQ(direction, r.expectDirection);
        if (found) {
            ASSERT_TRUE(s.GetBoundlineLoop(line, direction, 0));
        } else {
            // The region is forced anyway: a third use of the same lines.
            ASSERT_TRUE(s.GetBoundlineLoop(0, 1, 0));
        }
        EXPECT_EQ(s.UpdateMultipleSearchInfo(), r.accepted);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(s.lineUsage[i], r.usageAfter) << i;
    }
    EXPECT_EQ(s.lineDirection[0], 1);
}

TEST(SearchRegionLoops, SmallestTurnAtAJunctionSkippingDartsAndTucks) {
    CToyMesh m = GridPiece();
    const Pnt3 J(5.4, 5.3, 0);
    const C3DLine in = Section(m, Pnt3(2.3, 5.4, 0), J, 1);
    const C3DLine north = Section(m, J, Pnt3(5.6, 8.6, 0), 2);      // turn of about 90 degrees left
    const C3DLine northEast = Section(m, J, Pnt3(7.6, 7.7, 0), 3);  // about 135 degrees
    C3DLine southEast = Section(m, Pnt3(7.6, 3.2, 0), J, 4);        // a right turn, arriving at J
    struct Case {
        int northType, northEastType;
        int line, direction;
    } cases[] = {
        {C3DLine::kCuttingLine, C3DLine::kCuttingLine, 1, 1},
        {C3DLine::kDart, C3DLine::kCuttingLine, 2, 1},
        {C3DLine::kDart, C3DLine::kTuck, 3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << &c - cases);
        C3DLine n = north, ne = northEast;
        n.type = c.northType;
        ne.type = c.northEastType;
        CSeamLine net = LinkedNetwork({in, n, ne, southEast});
        CSearchRegion s(&m, &net, 0);
        s.InitializeMultipleSearch();
        int next = 0;
        EXPECT_EQ(s.GetNextAdjBoundline(0, 1, next), c.line);
        EXPECT_EQ(next, c.direction);
    }
    // Nothing at the junction: no line; the start of the incoming line meets nothing either.
    CSeamLine alone = LinkedNetwork({in});
    CSearchRegion s(&m, &alone, 0);
    s.InitializeMultipleSearch();
    int next = 0;
    EXPECT_EQ(s.GetNextAdjBoundline(0, 1, next), -1);
    EXPECT_EQ(s.GetNextAdjBoundline(0, -1, next), -1);
}

TEST(SearchRegionLoops, OpenChainFailsAndATrebleUseIsAbandoned) {
    CToyMesh m = GridPiece();
    // Three sides only: the walk runs out of lines.
    CSeamLine open;
    open.AddCLine(Section(m, kA, kB, 1));
    open.AddCLine(Section(m, kB, kC, 2));
    open.AddCLine(Section(m, kC, kD, 3));
    open.MakeLineLinks(true, true);
    CSearchRegion s(&m, &open, 0);
    s.InitializeMultipleSearch();
    EXPECT_FALSE(s.GetBoundlineLoop(0, 1, 0));

    // A closed line meeting no other line is a loop of its own.
    const Pnt3 p(1.3, 1.4, 0), q(3.5, 1.45, 0), r(2.4, 3.6, 0);
    C3DLine ring = Section(m, p, q, 1);
    ASSERT_TRUE(ring.Merge2Clines(Section(m, q, r, 2), true, 1));
    ASSERT_TRUE(ring.Merge2Clines(Section(m, r, p, 3), true, 1));
    ASSERT_LT((ring.cpt[0] - ring.cpt[1]).GetLength(), 1e-6);
    CSeamLine single = LinkedNetwork({ring});
    CSearchRegion t(&m, &single, 0);
    t.InitializeMultipleSearch();
    EXPECT_TRUE(t.GetBoundlineLoop(0, 1, 4));
    EXPECT_EQ(t.lineInfo[0].loopId, 4);
    EXPECT_EQ(t.lineInfo[0].useCount, 1);
}

TEST(SearchRegionLoops, SharedLinesBecomeSuperLines) {
    CToyMesh m = GridPiece();
    CSeamLine net = SquareNetwork(m);
    CSearchRegion s(&m, &net, 0);
    s.InitializeMultipleSearch();
    ASSERT_TRUE(s.GetBoundlineLoop(0, 1, 0));
    s.lineInfo[2].useCount = 2;
    SearchRegionProbe probe(s);
    probe.SearchSuperCline();
    EXPECT_EQ(net.GetCLine(2).type, C3DLine::kSuper);
    EXPECT_EQ(net.GetCLine(2).sourceType, C3DLine::kCuttingLine);
    EXPECT_EQ(net.GetCLine(1).type, C3DLine::kCuttingLine);
    s.InitializeMultipleSearch();
    EXPECT_EQ(net.GetCLine(2).type, C3DLine::kCuttingLine);
}

TEST(SearchRegionLoops, ChainOfSharedLinesBetweenTwoJunctions) {
    CToyMesh m = GridPiece();
    // A square A B C D with a middle wall from the bottom side's middle M to the top side's middle
    // T, in two lines M -> W -> T: two regions share the wall.
    const Pnt3 T = (kC + kD) * 0.5, W1 = kM + (T - kM) * 0.3, W2 = kM + (T - kM) * 0.7;
    CSeamLine net;
    int id = 1;
    for (const auto& [a, b] :
         {std::pair{kA, kM}, {kM, kB}, {kB, kC}, {kC, T}, {T, kD}, {kD, kA}, {kM, W1}, {W1, W2}, {W2, T}})
        net.AddCLine(Section(m, a, b, id++));
    net.MakeLineLinks(true, true);
    CSearchRegion s(&m, &net, 0);
    s.InitializeMultipleSearch();
    for (int i : {0, 1, 3, 4, 6, 7, 8}) s.lineInfo[i].selected = true;
    s.lineInfo[6].useCount = s.lineInfo[7].useCount = s.lineInfo[8].useCount = 2;
    SearchRegionProbe probe(s);
    probe.SearchMultipleSuperClines();
    for (int i : {6, 7, 8}) {
        EXPECT_EQ(net.GetCLine(i).type, C3DLine::kSuper) << i;
        EXPECT_EQ(net.GetCLine(i).sourceType, C3DLine::kCuttingLine) << i;
    }
    for (int i : {0, 1, 2, 3, 4, 5}) EXPECT_EQ(net.GetCLine(i).type, C3DLine::kCuttingLine) << i;
    EXPECT_TRUE(s.superChain.empty());
}

TEST(SearchRegionLoops, FloodStopsAtALineOutsideAnyLoop) {
    CToyMesh m = GridPiece();
    // A cut line across the whole grid between rows 5 and 6 that bounds no region.
    CSeamLine net = LinkedNetwork({Section(m, Pnt3(0.05, 5.3, 0), Pnt3(9.95, 5.4, 0), 1)});
    CSearchRegion s(&m, &net, 0);
    SearchRegionProbe probe(s);
    auto vertex = [](int i, int j) { return j * 11 + i; };
    // The ends of row 5 are reached only through the vertices next to the line.
    auto rowEnd = [&](int i, int j) { return j == 5 && (i == 0 || i == 10); };
    struct Case {
        int seed;
        int loopId;
        bool nothingLabelled;
        int lastInsideRow;  // rows above stay undecided: the label never crosses a line
        bool rowEndsReached;
    } cases[] = {
        {vertex(2, 2), -1, false, 5, false},
        {vertex(3, 5), -1, true, -1, false},  // next to the line: it does not spread at all
        {vertex(2, 2), 0, false, 5, true},    // a line on a loop does not stop its neighbours
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << &c - cases);
        s.InitializeMultipleSearch();
        s.lineInfo[0].loopId = c.loopId;
        s.vertexLabels[c.seed] = CSearchRegion::kInside;
        EXPECT_EQ(probe.MarkAllInsideVertices(), c.nothingLabelled);
        for (int j = 0; j <= 10; ++j)
            for (int i = 0; i <= 10; ++i) {
                const int v = vertex(i, j);
                const bool inside = v == c.seed || (j <= c.lastInsideRow && (c.rowEndsReached || !rowEnd(i, j)));
                EXPECT_EQ(s.vertexLabels[v], inside ? CSearchRegion::kInside : CSearchRegion::kUndecided) << i << ' ' << j;
            }
    }
}

TEST(SearchRegionLoops, FacesAgainstTheirNeighboursAreReportedOnce) {
    geofix::Soup soup = geofix::Grid(10, 10, 1.0);
    const int flipped = 2 * (5 * 10 + 5);  // a face in the middle of the square
    std::swap(soup.tris[size_t(flipped)][1], soup.tris[size_t(flipped)][2]);
    CToyMesh m(cutfix::WithNormals(soup));
    CSeamLine net = SquareNetwork(m);
    platform::PromptRecorder prompts;
    CSearchRegion s(&m, &net, 0);
    SearchLoop(s, 0, 1);
    ASSERT_TRUE(s.faceInside[flipped]);
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"选中区域的网格可能不正确，其展开结果可能不正确。"});

    CToyMesh good = GridPiece();
    CSeamLine net2 = SquareNetwork(good);
    platform::PromptRecorder quiet;
    CSearchRegion t(&good, &net2, 0);
    SearchLoop(t, 0, 1);
    EXPECT_TRUE(quiet.Messages().empty());
}

TEST(SearchRegionDarts, DartInsideIsSelectedOneLeavingTheRegionIsNot) {
    CToyMesh m = GridPiece();
    const Pnt3 inside(5.3, 4.6, 0), outsideEnd(5.3, 1.2, 0), below(5.2, 1.5, 0), backIn(5.6, 3.9, 0);
    C3DLine in = Section(m, kM, inside, 0, 0, C3DLine::kDart);
    C3DLine out = Section(m, kM, outsideEnd, 0, 0, C3DLine::kDart);
    C3DLine outAndBack = Section(m, kM, below, 0, 0, C3DLine::kDart);
    ASSERT_TRUE(outAndBack.Merge2Clines(Section(m, below, backIn, 0, 0, C3DLine::kDart), true, -1));
    struct Case {
        const C3DLine* dart;
        bool selected;
    } cases[] = {{&in, true}, {&out, false}, {&outAndBack, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << &c - cases);
        CSeamLine net = SquareNetwork(m, {*c.dart});
        ASSERT_EQ(net.GetOneCLineLinkedCLinesCount(0, 5), 2);  // both halves of the bottom side
        CSearchRegion s(&m, &net, 0);
        SearchLoop(s, 0, 1);
        EXPECT_FALSE(s.lineInfo[5].selected);
        SearchRegionProbe(s).SearchDartsClines();
        EXPECT_EQ(s.lineInfo[5].selected, c.selected);
        // Order numbers stay dense whichever way the dart went.
        EXPECT_EQ(s.orderCounter, c.selected ? 6 : 5);
        if (c.selected) {
            EXPECT_EQ(s.lineInfo[5].order, 5);
        }
    }
}

TEST(SearchRegionPick, CandidateEdgesLabelTheSameInsideAsTheLoopCrossings) {
    CToyMesh m = GridPiece();
    CSeamLine net = SquareNetwork(m);
    CSearchRegion byLoop(&m, &net, 0);
    SearchLoop(byLoop, 0, 1);

    struct Case {
        int twiceUsed;  // a line two regions use, or -1
    } cases[] = {{-1}, {2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "twice used " << c.twiceUsed);
        CSeamLine copy = SquareNetwork(m);
        CSearchRegion s(&m, &copy, 0);
        s.InitializeMultipleSearchInfo();
        s.InitializeMultipleSearch();
        s.PreProcess();
        ASSERT_TRUE(s.GetBoundlineLoop(0, 1, 0));
        if (c.twiceUsed >= 0) s.lineInfo[c.twiceUsed].useCount = 2;
        SearchRegionProbe probe(s);
        probe.AddInfoOfNewCandidateEdge(0);
        ASSERT_FALSE(s.candidateEdges.empty());
        for (const auto& cand : s.candidateEdges)
            for (unsigned k = 1; k < cand.crossings.size(); ++k)
                EXPECT_LE(cand.crossings[int(k) - 1].key, cand.crossings[int(k)].key) << "from the first vertex on";
        int nextLine = -2, nextDirection = 2;
        probe.UpdateInfoOfCandidateEdges(0, nextLine, nextDirection);
        EXPECT_EQ(nextLine, -1);
        EXPECT_EQ(nextDirection, 0);
        for (const auto& cand : s.candidateEdges) EXPECT_TRUE(cand.crossings.empty());
        if (c.twiceUsed < 0) {
            for (int v = 0; v < m.GetVSize(); ++v)
                EXPECT_EQ(s.vertexLabels[v] == CSearchRegion::kInside, byLoop.vertexLabels[v] == CSearchRegion::kInside)
                    << v;
        } else {
            // Edges crossed once by a shared line: both ends inside.
            for (int e : copy.GetCLine(unsigned(c.twiceUsed)).edges)
                for (int k = 0; k < 2; ++k) EXPECT_EQ(s.vertexLabels[m.GetE(e).GetIndex(k)], CSearchRegion::kInside);
        }
    }
}

TEST(SearchRegionPick, StartLineFromAPickedPoint) {
    CToyMesh m = GridPiece();
    CSeamLine net = SquareNetwork(m);
    struct Case {
        Pnt3 point;
        int line;  // -2: any line of the square
        int direction;
    } cases[] = {
        {Pnt3(5.4, 5.3, 0), -2, 1},    // a face no line crosses: found through the flood
        {Pnt3(7.35, 4.4, 0), 2, 1},    // inside, in a face the right side crosses
        {Pnt3(7.75, 4.4, 0), 2, -1},   // outside, in the same column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << &c - cases);
        CSearchRegion s(&m, &net, 0);
        s.InitializeMultipleSearchInfo();
        s.InitializeMultipleSearch();
        const int face = FaceOf(m, c.point);
        int edge = -2, direction = 0;
        const int line = s.GetStartClineID(c.point, face, edge, direction);
        if (c.line == -2) {
            EXPECT_GE(line, 0);
            EXPECT_LT(line, 5);
            EXPECT_FALSE(s.candidateEdges.empty());
        } else {
            EXPECT_EQ(line, c.line);
        }
        ASSERT_GE(line, 0);
        EXPECT_TRUE(IsContainedInVarray(edge, net.GetCLine(unsigned(line)).edges)) << edge;
        EXPECT_EQ(direction, c.direction);
    }
    // A mesh without lines: nothing to find.
    CSeamLine none;
    CSearchRegion s(&m, &none, 0);
    s.InitializeMultipleSearch();
    int edge = 0, direction = 0;
    EXPECT_EQ(s.GetStartClineID(Pnt3(5.4, 5.3, 0), FaceOf(m, Pnt3(5.4, 5.3, 0)), edge, direction), -1);
    EXPECT_EQ(edge, -1);
    EXPECT_EQ(direction, -1);
}
