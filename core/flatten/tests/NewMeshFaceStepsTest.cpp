// The single steps of tracing the polygons of a crossed face: turning angles, the next point along a
// line, the choice between line and edge at a crossing on an edge, the next point along an edge, and
// the sides of the vertices next to split lines.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <set>
#include <vector>

#include "core/flatten/CNewMesh.h"
#include "core/flatten/tests/NewMeshProbe.h"
#include "core/lines/tests/CutLineFixtures.h"
#include "core/piece/CToyMesh.h"

using qorb::C3DLine;
using qorb::CNewMesh;
using qorb::CSeamLine;
using qorb::CToyMesh;
using qorb::NewMeshProbe;
using qorb::Pnt3;

namespace {

constexpr double kPi = 3.141592653589793;

// A 2 x 2 grid piece whose faces all face +z, with one empty record per face.
struct Steps {
    CToyMesh piece{cutfix::Grid(2)};
    CNewMesh nm{piece};
    Steps() {
        for (int f = 0; f < piece.GetFSize(); ++f) piece.GetF(f).Normal() = Pnt3(0, 0, 1);
        nm.facePoints.resize(unsigned(piece.GetFSize()));
        for (int f = 0; f < piece.GetFSize(); ++f) nm.facePoints[unsigned(f)].face = f;
    }
    // Appends a point to face 0's record.
    void Add(int id, Pnt3 pos, std::initializer_list<int> lines, int sideMark = -1, int edge = -1, bool used = false,
             int line = 0) {
        qorb::_IntersectionPoint p;
        p.id = id;
        p.position = pos;
        p.edge = edge;
        for (int l : lines) p.lines.push_back(l);
        p.sideMark = sideMark;
        p.line = line;
        nm.facePoints[0].points.push_back(p);
        nm.facePoints[0].used.push_back(used);
    }
    int Vertex(double x, double y) const {
        for (int v = 0; v < piece.GetVSize(); ++v)
            if ((piece.GetV(v).Co3d() - Pnt3(x, y, 0)).GetLength() < 1e-9) return v;
        return -1;
    }
    int Edge(int a, int b) const { return piece.GetEdgeIdBy2Pts(a, b); }
};

}  // namespace

TEST(NewMeshFaceSteps, TurningAngleAboutTheNormal) {
    const Pnt3 n(0, 0, 1), prev(0, 0, 0), cur(1, 0, 0);
    EXPECT_NEAR(NewMeshProbe::TurningAngle(n, prev, cur, Pnt3(2, 0, 0)), kPi, 1e-12) << "straight on";
    EXPECT_NEAR(NewMeshProbe::TurningAngle(n, prev, cur, Pnt3(1, 1, 0)), kPi / 2, 1e-12) << "to the left";
    EXPECT_NEAR(NewMeshProbe::TurningAngle(n, prev, cur, Pnt3(1, -1, 0)), 3 * kPi / 2, 1e-12) << "to the right";
    EXPECT_NEAR(NewMeshProbe::TurningAngle(-1 * n, prev, cur, Pnt3(1, 1, 0)), 3 * kPi / 2, 1e-12);
}

TEST(NewMeshFaceSteps, SelectClineWithoutCopiesFollowsTheNeighbouringId) {
    Steps s;
    s.Add(19, Pnt3(0, 0, 0), {0});
    s.Add(20, Pnt3(1, 0, 0), {0, 1});
    s.Add(25, Pnt3(1, 1, 0), {1});   // turns least
    s.Add(21, Pnt3(1, -1, 0), {1});  // id one above the current one
    qorb::_IntersectionPoint next;
    bool noChoice = false;
    EXPECT_EQ(s.nm.SelectCline(0, 19, 20, 19, next, noChoice), 1);
    EXPECT_EQ(next.id, 21) << "the neighbouring id, though the other turns less";
    EXPECT_TRUE(noChoice) << "a point that is not split needs no choice";
    s.nm.facePoints[0].points[3].id = 24;
    EXPECT_EQ(s.nm.SelectCline(0, 19, 20, 19, next, noChoice), -1) << "no neighbouring id";
    EXPECT_EQ(next.id, -1);
}

TEST(NewMeshFaceSteps, SelectClineOneCandidateAndNone) {
    Steps s;
    const int v0 = s.Vertex(0, 0);
    s.Add(20, Pnt3(0.5, 0, 0), {2});
    s.Add(30, Pnt3(0.5, 0.5, 0), {2}, 1);
    qorb::_IntersectionPoint next;
    bool noChoice = false;
    // The previous id is a vertex of the piece: the line shared with it is none, so every line counts.
    EXPECT_EQ(s.nm.SelectCline(0, v0, 20, v0, next, noChoice), 2);
    EXPECT_EQ(next.id, 30);
    EXPECT_TRUE(noChoice) << "one candidate";
    s.nm.facePoints[0].used[1] = true;
    EXPECT_EQ(s.nm.SelectCline(0, v0, 20, v0, next, noChoice), -1) << "the only point is used";
    EXPECT_EQ(s.nm.SelectCline(0, v0, 20, 30, next, noChoice), 2) << "a used point that is the first id counts";
    EXPECT_EQ(s.nm.SelectCline(0, v0, 99, v0, next, noChoice), -1) << "no current point";
}

TEST(NewMeshFaceSteps, SelectClineTurningTies) {
    // The current point has a copy (side mark 255 + 40), so the turning angles decide.
    for (int later : {-1, 1, 2, 300}) {
        Steps s;
        s.Add(19, Pnt3(0, 0, 0), {0});
        s.Add(20, Pnt3(1, 0, 0), {0, 1}, 255 + 40);
        s.Add(31, Pnt3(1, 1, 0), {1}, 1);
        s.Add(37, Pnt3(1 + 2e-7, 2, 0), {1}, later);  // turns 1e-7 more
        qorb::_IntersectionPoint next;
        bool noChoice = false;
        EXPECT_EQ(s.nm.SelectCline(0, 19, 20, 19, next, noChoice), 1);
        EXPECT_EQ(next.id, later == 1 || later == 2 ? 37 : 31) << "later side mark " << later;
        EXPECT_TRUE(noChoice) << "no other candidate at the chosen point";
    }
    Steps s;
    s.Add(19, Pnt3(0, 0, 0), {0});
    s.Add(20, Pnt3(1, 0, 0), {0, 1}, 255 + 40);
    s.Add(31, Pnt3(1, 1, 0), {1});
    s.Add(37, Pnt3(1, 2, 0), {1});
    qorb::_IntersectionPoint next;
    bool noChoice = false;
    s.nm.SelectCline(0, 19, 20, 19, next, noChoice);
    EXPECT_EQ(next.id, 37) << "with equal angles the later wins";
}

TEST(NewMeshFaceSteps, SelectClineTakesTheCopyOfTheCurrentSide) {
    // Point 20 has the copy 40; the current point is that copy, on side 2 of line 1.
    for (bool sideOneFirst : {true, false}) {
        Steps s;
        s.nm.duplicatedOriginals.push_back(20);
        s.nm.duplicateFirstCopies.push_back(40);
        s.Add(19, Pnt3(0, 0, 0), {0});
        s.Add(40, Pnt3(1, 0, 0), {0, 1}, 2);
        s.Add(sideOneFirst ? 51 : 52, Pnt3(1, 1, 0), {1}, sideOneFirst ? 1 : 2, -1, false, 1);
        s.Add(sideOneFirst ? 52 : 51, Pnt3(1, 1, 0), {1}, sideOneFirst ? 2 : 1, -1, false, 1);
        s.Add(60, Pnt3(1, -1, 0), {1}, 1, -1, false, 1);
        qorb::_IntersectionPoint next;
        bool noChoice = true;
        EXPECT_EQ(s.nm.SelectCline(0, 19, 40, 19, next, noChoice), 1);
        // Equal angles: the later of the two coincident points is chosen.
        if (sideOneFirst) {
            EXPECT_EQ(next.id, 52) << "chosen on the current point's side";
            EXPECT_FALSE(noChoice);
        } else {
            EXPECT_EQ(next.id, 52) << "the coincident copy of the current side replaces the chosen one";
            EXPECT_TRUE(noChoice);
        }
        // An unsplit current point leaves the choice open.
        s.nm.facePoints[0].points[1].sideMark = -1;
        s.nm.SelectCline(0, 19, 40, 19, next, noChoice);
        EXPECT_EQ(next.id, sideOneFirst ? 52 : 51);
        EXPECT_FALSE(noChoice);
    }
}

TEST(NewMeshFaceSteps, DecideLineOrEdge) {
    Steps s;
    const int a = s.Vertex(0, 0), b = s.Vertex(1, 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const int e = s.Edge(a, b);
    ASSERT_GE(e, 0);
    s.nm.pointPositions.resize(100);
    // The walk comes down to the edge from above and stands at a crossing of lines 3 and 4 on it.
    s.Add(70, Pnt3(0.5, 0.5, 0), {3});
    s.Add(71, Pnt3(0.5, 0, 0), {3, 4}, -1, e, true);
    s.Add(72, Pnt3(0.5, -0.3, 0), {4});  // straight on: turns pi
    const qorb::_IntersectionPoint one = s.nm.facePoints[0].points[0];
    EXPECT_EQ(s.nm.DecideLineOrEdge(one, e, 0, 70, 70), 0) << "one line: the edge";
    const qorb::_IntersectionPoint at = s.nm.facePoints[0].points[1];
    // Both ends of the edge are on the grid's border: no edge candidate, so the line is taken.
    EXPECT_EQ(s.nm.DecideLineOrEdge(at, e, 0, 70, 70), 1);
    // With both ends free, the end to the left of the walk, (1, 0), turns pi/2: less than the line.
    s.piece.GetV(a).IsOnBoundary() = false;
    s.piece.GetV(b).IsOnBoundary() = false;
    EXPECT_EQ(s.nm.DecideLineOrEdge(at, e, 0, 70, 70), 0) << "the edge turns less";
    s.nm.facePoints[0].points[2].position = Pnt3(0.9, 0.01, 0);  // now turns a little less than pi/2
    EXPECT_EQ(s.nm.DecideLineOrEdge(at, e, 0, 70, 70), 1);
    s.nm.facePoints[0].points[2].position = Pnt3(0.5, -0.3, 0);
    // The first id on the edge stands for the edge instead of its ends: at (0.05, 0) it turns 3 pi/2.
    s.Add(73, Pnt3(0.05, 0, 0), {5}, -1, e, true);
    EXPECT_EQ(s.nm.DecideLineOrEdge(at, e, 0, 70, 73), 1);
    EXPECT_EQ(s.nm.DecideLineOrEdge(at, e, 0, 70, b), 0) << "the end (1, 0) as first id turns pi/2";
    EXPECT_EQ(s.nm.DecideLineOrEdge(at, e, 0, 70, a), 1) << "the end (0, 0) as first id turns 3 pi/2";
}

TEST(NewMeshFaceSteps, NextIntersectionAlongAnEdge) {
    Steps s;
    const int a = s.Vertex(0, 0), b = s.Vertex(1, 0);
    const int e = s.Edge(a, b);
    ASSERT_GE(e, 0);
    // Walking from (0.5, 0.5) down to (0.5, 0): the face's corners run counter-clockwise about +z,
    // so the polygon lies to the left of the walk, on the +x side.
    const Pnt3 prev(0.5, 0.5, 0), cur(0.5, 0, 0);
    bool isPoint = false;
    EXPECT_EQ(s.nm.GetNextInterSectionInEdge(0, e, 70, prev, 71, cur, isPoint, false), -1)
        << "both ends on the border, no point";
    EXPECT_TRUE(isPoint);
    s.Add(80, Pnt3(0.9, 0, 0), {1}, -1, e);
    s.Add(81, Pnt3(0.7, 0, 0), {1}, -1, e);
    s.Add(82, Pnt3(0.55, 0, 0), {1}, -1, e, true);  // used
    s.Add(83, Pnt3(0.2, 0, 0), {1}, -1, e);
    EXPECT_EQ(s.nm.GetNextInterSectionInEdge(0, e, 70, prev, 71, cur, isPoint, false), 81) << "the nearest on the left";
    EXPECT_TRUE(isPoint);
    EXPECT_EQ(s.nm.GetNextInterSectionInEdge(0, e, 70, prev, 71, cur, isPoint, true), 83) << "the other side";
    // The stored normal does not turn the walk: the corners' order does.
    s.piece.GetF(0).Normal() = Pnt3(0, 0, -1);
    EXPECT_EQ(s.nm.GetNextInterSectionInEdge(0, e, 70, prev, 71, cur, isPoint, false), 81);
    s.nm.facePoints[0].used[0] = true;
    s.nm.facePoints[0].used[1] = true;
    s.piece.GetV(a).IsOnBoundary() = false;
    s.piece.GetV(b).IsOnBoundary() = false;
    EXPECT_EQ(s.nm.GetNextInterSectionInEdge(0, e, 70, prev, 71, cur, isPoint, false), b) << "the end on the left";
    EXPECT_FALSE(isPoint);
    s.piece.GetV(b).IsOnBoundary() = true;
    EXPECT_EQ(s.nm.GetNextInterSectionInEdge(0, e, 70, prev, 71, cur, isPoint, false), a) << "the free end";
    EXPECT_FALSE(isPoint);
}

TEST(NewMeshFaceSteps, LabelSidesWithoutLinesLeavesTheTable) {
    Steps s;
    NewMeshProbe p(s.nm);
    p.SetSide(7, 2, 4);
    CSeamLine net;
    p.LabelLeftAndRightPts(net);
    EXPECT_EQ(p.GetSide(7, 4), 2);
}

TEST(NewMeshFaceSteps, LabelSidesOfADart) {
    for (bool reversed : {false, true}) {
        Steps s;
        NewMeshProbe p(s.nm);
        const Pnt3 from(0.1, 0.5, 0), to(1.9, 0.5, 0);
        CSeamLine net = cutfix::Network({cutfix::Section(s.piece, reversed ? to : from, reversed ? from : to, 1, 0,
                                                         C3DLine::kDart)});
        ASSERT_GT(net.GetCLine(0).GetedgesCount(), 0);
        p.SetSide(7, 2, 4);
        p.LabelLeftAndRightPts(net);
        EXPECT_EQ(p.GetSide(7, 4), -1) << "the table is rebuilt";
        // Left of the walking direction is side 1; the line alone forms its chain, direction unset.
        std::set<int> above, below;
        for (int v = 0; v < s.piece.GetVSize(); ++v) {
            const int side = p.GetSide(0, v);
            const double y = s.piece.GetV(v).Co3d().y;
            if (side == -1) continue;
            (y > 0.5 ? above : below).insert(side);
        }
        ASSERT_EQ(above.size(), 1u);
        ASSERT_EQ(below.size(), 1u);
        EXPECT_EQ(*above.begin(), reversed ? 2 : 1);
        EXPECT_EQ(*below.begin(), reversed ? 1 : 2);
        EXPECT_EQ(p.GetSide(0, s.Vertex(1, 1)), reversed ? 2 : 1);
        EXPECT_EQ(p.GetSide(0, s.Vertex(1, 0)), reversed ? 1 : 2);
        EXPECT_EQ(p.GetSide(0, s.Vertex(1, 2)), -1) << "a vertex of no crossed edge";
    }
}

TEST(NewMeshFaceSteps, LabelSidesSkipsAVertexBeyondAnotherPointOfTheLine) {
    // Two points of the line on one edge: the end beyond the other point gets no side.
    Steps s;
    NewMeshProbe p(s.nm);
    CSeamLine net = cutfix::Network({cutfix::Section(s.piece, Pnt3(0.1, 0.5, 0), Pnt3(1.9, 0.5, 0), 1, 0, C3DLine::kDart)});
    const C3DLine& l = net.GetCLine(0);
    const int e = l.Getedges(0), face = l.Getcf(0);
    const Pnt3 P = l.GetOneIPt(0);
    const int v0 = s.piece.GetE(e).GetIndex(0), v1 = s.piece.GetE(e).GetIndex(1);
    // A second point of line 0 on that edge, half-way from P to v1.
    const Pnt3 mid = 0.5 * (P + s.piece.GetV(v1).Co3d());
    for (const Pnt3& pos : {P, mid}) {
        qorb::_IntersectionPoint q;
        q.id = 100;
        q.position = pos;
        q.edge = e;
        q.line = 0;
        s.nm.facePoints[unsigned(face)].points.push_back(q);
        s.nm.facePoints[unsigned(face)].used.push_back(false);
    }
    p.LabelLeftAndRightPts(net);
    EXPECT_NE(p.GetSide(0, v0), -1);
    // v1 only gets a side from other crossed edges; count the entries it got.
    int entries = 0;
    for (const qorb::IntVec2& side : s.nm.vertexSides[unsigned(v1)]) entries += side.x == 0;
    CSeamLine again = net;
    Steps plain;
    NewMeshProbe q(plain.nm);
    q.LabelLeftAndRightPts(again);
    int plainEntries = 0;
    for (const qorb::IntVec2& side : plain.nm.vertexSides[unsigned(v1)]) plainEntries += side.x == 0;
    EXPECT_EQ(entries, plainEntries - 1) << "the entry from the first crossed edge is skipped";
}

namespace {

// Face 0 of the grid, corners (0, 0), (1, 0), (1, 1), crossed by a split dart from (0.5, 0) on the
// first edge to (0.5, 0.5) on the diagonal: points 9 and 10 on side 1 with their copies 11 and 12 on
// side 2; the corner (0, 0) lies on side 1, the other two on side 2. The stored normal is given.
struct SplitFace : Steps {
    CSeamLine net;
    explicit SplitFace(double nz = 1) {
        for (int v = 0; v < piece.GetVSize(); ++v) piece.GetV(v).IsOnBoundary() = false;
        piece.GetF(0).Normal() = Pnt3(0, 0, nz);
        const qorb::ZFace& F = piece.GetF(0);
        const int e01 = Edge(F.GetIndex(0), F.GetIndex(1)), e20 = Edge(F.GetIndex(2), F.GetIndex(0));
        nm.pointPositions.resize(13);
        for (int v = 0; v < 9; ++v) nm.pointPositions[unsigned(v)] = piece.GetV(v).Co3d();
        nm.pointPositions[9] = nm.pointPositions[11] = Pnt3(0.5, 0, 0);
        nm.pointPositions[10] = nm.pointPositions[12] = Pnt3(0.5, 0.5, 0);
        for (int id : {9, 10}) nm.duplicatedOriginals.push_back(id);
        for (int id : {11, 12}) nm.duplicateFirstCopies.push_back(id);
        Add(9, Pnt3(0.5, 0, 0), {0}, 1, e01);
        Add(11, Pnt3(0.5, 0, 0), {0}, 2, e01);
        Add(10, Pnt3(0.5, 0.5, 0), {0}, 1, e20);
        Add(12, Pnt3(0.5, 0.5, 0), {0}, 2, e20);
        NewMeshProbe p(nm);
        p.SetSide(0, 1, F.GetIndex(0));
        p.SetSide(0, 2, F.GetIndex(1));
        p.SetSide(0, 2, F.GetIndex(2));
        nm.facePoints[0].remesh = true;
        net = cutfix::Network({cutfix::Section(piece, Pnt3(0.5, 0.01, 0), Pnt3(0.5, 0.49, 0), 1, 0, C3DLine::kDart)});
    }
    std::vector<std::vector<int>> Polygons() const {
        std::vector<std::vector<int>> out;
        for (const qorb::_Polygon& p : nm.polygons) {
            EXPECT_EQ(p.face, 0);
            out.emplace_back(p.ids.begin(), p.ids.end());
        }
        return out;
    }
};

}  // namespace

TEST(NewMeshFacePolygons, SplitDartGivesOnePolygonPerSideWithItsCopies) {
    // The turns follow the order of the face's corners, whichever way its stored normal points.
    for (double nz : {1.0, -1.0}) {
        SplitFace s(nz);
        s.nm.GetPolygons(s.net);
        const std::vector<std::vector<int>> expected{{0, 9, 10}, {1, 4, 12, 11}};
        EXPECT_EQ(s.Polygons(), expected) << "normal z " << nz;
        for (bool used : s.nm.facePoints[0].used) EXPECT_TRUE(used);
        for (bool corner : s.nm.facePoints[0].cornerUsed) EXPECT_TRUE(corner);
    }
}

TEST(NewMeshFacePolygons, BorderCornersAreTracedLikeTheOthers) {
    // Leaving a crossed face's border corners out would leave a gap at the piece's border.
    SplitFace s;
    for (int k = 0; k < 3; ++k) s.piece.GetV(s.piece.GetF(0).GetIndex(k)).IsOnBoundary() = true;
    s.nm.GetPolygons(s.net);
    const std::vector<std::vector<int>> expected{{0, 9, 10}, {1, 4, 12, 11}};
    EXPECT_EQ(s.Polygons(), expected);
    for (bool used : s.nm.facePoints[0].used) EXPECT_TRUE(used);
    // The single steps still keep off border vertices.
    bool isPoint = false;
    const int e = s.Edge(s.piece.GetF(0).GetIndex(0), s.piece.GetF(0).GetIndex(1));
    EXPECT_EQ(s.nm.GetNextInterSectionInEdge(0, e, 10, Pnt3(0.5, 0.5, 0), 9, Pnt3(0.5, 0, 0), isPoint, false), -1);
}

TEST(NewMeshFacePolygons, ExchangeIntersectionInfoPicksTheCopyOfTheSide) {
    SplitFace s;
    qorb::_Polygon open;
    open.ids.push_back(0);
    open.face = 0;
    qorb::_IntersectionPoint p = s.nm.facePoints[0].points[1];  // 11, side 2
    int index = 1;
    NewMeshProbe probe(s.nm);
    EXPECT_EQ(probe.Exchange(0, s.net, open, p, index, 0), 1) << "the corner (0, 0) is on side 1";
    EXPECT_EQ(p.id, 9);
    EXPECT_EQ(index, 0);
    p = s.nm.facePoints[0].points[0];  // 9, side 1
    index = 0;
    EXPECT_EQ(probe.Exchange(0, s.net, open, p, index, 0), 0) << "already the side's copy";
    EXPECT_EQ(probe.Exchange(1, s.net, open, p, index, 0), 1) << "the corner (1, 0) takes the copy";
    EXPECT_EQ(p.id, 11);
    EXPECT_EQ(index, 1);
    s.nm.facePoints[0].used[1] = true;
    p = s.nm.facePoints[0].points[0];
    EXPECT_EQ(probe.Exchange(1, s.net, open, p, index, 0), 0) << "the copy is used";
    EXPECT_EQ(p.id, 9);
    p.sideMark = -1;
    EXPECT_EQ(probe.Exchange(1, s.net, open, p, index, 0), 0) << "not split";
    p.sideMark = 255 + 11;
    EXPECT_EQ(probe.Exchange(1, s.net, open, p, index, 0), 0);
    // No side at the reference vertex nor at the corner next to it across the point.
    s.nm.vertexSides.clear();
    s.nm.vertexSides.resize(9);
    p = s.nm.facePoints[0].points[0];
    EXPECT_EQ(probe.Exchange(1, s.net, open, p, index, 0), -1);
    // The corner fallback: the reference (1, 0) has no side; of the other corners, the one reached
    // by the smaller turn about the point 9 gives it.
    for (int k : {0, 2}) {
        s.nm.vertexSides.clear();
        s.nm.vertexSides.resize(9);
        probe.SetSide(0, 2, s.piece.GetF(0).GetIndex(k));
        p = s.nm.facePoints[0].points[0];
        s.nm.facePoints[0].used[1] = false;
        // (1, 1) turns about 63 degrees from the reference, (0, 0) turns 180.
        EXPECT_EQ(probe.Exchange(1, s.net, open, p, index, 0), k == 2 ? 1 : -1) << "side at corner " << k;
        if (k == 2) {
            EXPECT_EQ(p.id, 11) << "side 2 of (1, 1): the copy";
        }
    }
}

TEST(NewMeshFacePolygons, CounterpartAtTheEndOfADart) {
    SplitFace s;
    NewMeshProbe probe(s.nm);
    // A point at the dart's start, the polygon's second-to-last id 9 (side 1): its first copy.
    const C3DLine& l = s.net.GetCLine(0);
    s.Add(20, l.Getcpt(0), {0}, -1, -1);
    qorb::_Polygon poly;
    for (int id : {0, 9, 20}) poly.ids.push_back(id);
    int counterpart = 0;
    EXPECT_TRUE(probe.EndOnDart(poly, s.net, 0, 20, counterpart));
    EXPECT_EQ(counterpart, 11);
    poly.ids[1] = 11;  // side 2: its original
    EXPECT_TRUE(probe.EndOnDart(poly, s.net, 0, 20, counterpart));
    EXPECT_EQ(counterpart, 9);
    EXPECT_FALSE(probe.EndOnDart(poly, s.net, 0, 10, counterpart)) << "not at an end of the dart";
    EXPECT_EQ(counterpart, -1);
    EXPECT_FALSE(probe.EndOnDart(poly, s.net, 0, 77, counterpart)) << "no such point";
    s.nm.facePoints[0].points.back().lines.push_back(1);
    EXPECT_FALSE(probe.EndOnDart(poly, s.net, 0, 20, counterpart)) << "two lines";
}

namespace {

double Area2D(const Pnt3& a, const Pnt3& b, const Pnt3& c) { return 0.5 * ((b - a).Cross(c - a)).z; }

}  // namespace

TEST(NewMeshTriangles, TheTwoSidesOfASplitFaceCoverItWithTheirOwnCopies) {
    SplitFace s;
    s.nm.GetPolygons(s.net);
    ASSERT_EQ(s.nm.polygons.size(), 2u);
    EXPECT_TRUE(s.nm.DoTriangulation());
    ASSERT_EQ(s.nm.newFaces.size(), 3u) << "a triangle and a quad";
    double area = 0;
    for (const qorb::_NewFace& f : s.nm.newFaces) {
        const double a = Area2D(s.nm.pointPositions[unsigned(f.v[0])], s.nm.pointPositions[unsigned(f.v[1])],
                                s.nm.pointPositions[unsigned(f.v[2])]);
        EXPECT_GT(a, 0) << "runs as the face's corners";
        area += a;
        EXPECT_EQ(f.spare, 0);
        const std::set<int> ids{f.v[0], f.v[1], f.v[2]};
        const bool sideOne = ids.count(9) || ids.count(10), sideTwo = ids.count(11) || ids.count(12);
        EXPECT_NE(sideOne, sideTwo) << "each triangle holds one side's copies";
        EXPECT_EQ(ids.count(0), sideOne ? 1u : 0u) << "the corner (0, 0) is on side 1";
    }
    EXPECT_NEAR(area, 0.5, 1e-9) << "the face's area";
}

TEST(NewMeshTriangles, ConcavePolygonKeepsItsSides) {
    Steps s;
    // An L of area 3 in the plane of face 0, walked counter-clockwise.
    const Pnt3 L[] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    s.nm.pointPositions.resize(9 + 6);
    qorb::_Polygon poly;
    poly.face = 0;
    for (int i = 0; i < 6; ++i) {
        s.nm.pointPositions[unsigned(9 + i)] = L[i];
        poly.ids.push_back(9 + i);
    }
    s.nm.polygons.push_back(poly);
    EXPECT_TRUE(s.nm.DoTriangulation());
    EXPECT_EQ(s.nm.newFaces.size(), 4u) << "no point added";
    double area = 0;
    for (const qorb::_NewFace& f : s.nm.newFaces) {
        const Pnt3 a = s.nm.pointPositions[unsigned(f.v[0])], b = s.nm.pointPositions[unsigned(f.v[1])],
                   c = s.nm.pointPositions[unsigned(f.v[2])];
        EXPECT_GT(Area2D(a, b, c), 0);
        area += Area2D(a, b, c);
        const Pnt3 g = (a + b + c) / 3;
        EXPECT_FALSE(g.x > 1 && g.y > 1) << "no triangle in the notch";
    }
    EXPECT_NEAR(area, 3, 1e-9);
    // A polygon whose sides cross is refused.
    s.nm.polygons[0].ids.clear();
    for (int id : {9, 11, 10, 12}) s.nm.polygons[0].ids.push_back(id);
    s.nm.pointPositions[9] = Pnt3(0, 0, 0);
    s.nm.pointPositions[10] = Pnt3(1, 0, 0);
    s.nm.pointPositions[11] = Pnt3(1, 1, 0);
    s.nm.pointPositions[12] = Pnt3(0, 1, 0);
    EXPECT_FALSE(s.nm.DoTriangulation()) << "a bow tie";
    EXPECT_TRUE(s.nm.newFaces.empty());
}

namespace {

bool Same(const Pnt3& a, const Pnt3& b) { return (a - b).GetLength() == 0; }

// A dart across the 4 x 4 grid at y = 1.5, its ends inside the faces at the border.
struct FilledGrid {
    CToyMesh piece{cutfix::Grid(4)};
    CNewMesh nm{piece};
    CSeamLine net;
    explicit FilledGrid(int type = C3DLine::kDart) {
        net = cutfix::Network({cutfix::Section(piece, Pnt3(0.2, 1.5, 0), Pnt3(3.8, 1.5, 0), 1, 0, type)});
        nm.FillFacePoints(net);
    }
};

}  // namespace

TEST(NewMeshFill, PointsOfADartWithTheirCopies) {
    FilledGrid g;
    const C3DLine& l = g.net.GetCLine(0);
    const int V = g.piece.GetVSize(), n = l.GetedgesCount();
    ASSERT_GT(n, 0);
    const int originals = n + 2;  // start, edge points, end
    ASSERT_EQ(g.nm.pointPositions.size(), unsigned(V + 2 * originals));
    for (int v = 0; v < V; ++v) EXPECT_TRUE(Same(g.nm.pointPositions[unsigned(v)], g.piece.GetV(v).Co3d()));
    // Ids consecutive along the line, then one copy each in a block above them.
    EXPECT_TRUE(Same(g.nm.pointPositions[unsigned(V)], l.Getcpt(0)));
    for (int k = 0; k < n; ++k) EXPECT_TRUE(Same(g.nm.pointPositions[unsigned(V + 1 + k)], l.GetOneIPt(k)));
    EXPECT_TRUE(Same(g.nm.pointPositions[unsigned(V + originals - 1)], l.Getcpt(1)));
    ASSERT_EQ(g.nm.duplicatedOriginals.size(), unsigned(originals));
    for (int i = 0; i < originals; ++i) {
        EXPECT_EQ(g.nm.duplicatedOriginals[unsigned(i)], V + i);
        EXPECT_EQ(g.nm.duplicateFirstCopies[unsigned(i)], V + originals + i);
        EXPECT_TRUE(Same(g.nm.pointPositions[unsigned(V + originals + i)], g.nm.pointPositions[unsigned(V + i)]));
    }
    NewMeshProbe p(g.nm);
    // Each edge point stands, with its copy, in both faces of its edge; the ends in their faces.
    for (int k = 0; k < n; ++k) {
        const int e = l.Getedges(k), id = V + 1 + k;
        for (int side = 0; side < 2; ++side) {
            const int f = g.piece.GetE(e).GetFIdx(side);
            ASSERT_GE(f, 0);
            const qorb::_FacePolygons& fp = g.nm.facePoints[unsigned(f)];
            EXPECT_TRUE(fp.remesh);
            int found = 0;
            for (const qorb::_IntersectionPoint& q : fp.points) {
                if (q.id == id) {
                    EXPECT_EQ(q.sideMark, 1);
                    EXPECT_EQ(q.edge, e);
                    EXPECT_EQ(q.line, 0);
                    ++found;
                }
                if (q.id == id + originals) {
                    EXPECT_EQ(q.sideMark, 2);
                    EXPECT_EQ(p.Copies(q).size(), 2u);
                    ++found;
                }
            }
            EXPECT_EQ(found, 2) << "edge " << e << " face " << f;
        }
    }
    int flagged = 0;
    for (const qorb::_FacePolygons& fp : g.nm.facePoints) flagged += fp.remesh;
    EXPECT_EQ(flagged, n + 1) << "every face the line runs through";
    // An ordinary cut line's points have copies too, one for each side's polygon, unmarked, and
    // become one vertex with their originals.
    FilledGrid plain(C3DLine::kCuttingLine);
    ASSERT_EQ(plain.nm.duplicatedOriginals.size(), unsigned(originals));
    for (unsigned i = 0; i < plain.nm.duplicatedOriginals.size(); ++i)
        EXPECT_EQ(plain.nm.meshIds[unsigned(plain.nm.duplicateFirstCopies[i])], plain.nm.duplicatedOriginals[i]);
    for (const qorb::_FacePolygons& fp : plain.nm.facePoints)
        for (const qorb::_IntersectionPoint& q : fp.points) EXPECT_EQ(q.sideMark, -1);
    for (int id = 0; id < V + originals; ++id) EXPECT_EQ(g.nm.meshIds[unsigned(id)], id);
    for (int id = V + originals; id < V + 2 * originals; ++id) EXPECT_EQ(g.nm.meshIds[unsigned(id)], id) << "a dart's copies stay apart";
}

TEST(NewMeshFill, CrossedFacesAreCoveredByTheirTwoSides) {
    // Filling, labelling, tracing and triangulating: each face the dart crosses, those holding its
    // ends and those with border corners among them, is covered by its new faces; away from the
    // dart's ends one side holds the originals, the other the copies.
    FilledGrid g;
    NewMeshProbe p(g.nm);
    p.LabelLeftAndRightPts(g.net);
    g.nm.GetPolygons(g.net);
    EXPECT_TRUE(g.nm.DoTriangulation());
    const int V = g.piece.GetVSize();
    const int originals = int(g.nm.duplicatedOriginals.size());
    const C3DLine& l = g.net.GetCLine(0);
    auto isEnd = [&](int id) {
        return (g.nm.pointPositions[unsigned(id)] - l.Getcpt(0)).GetLength() < 1e-9 ||
               (g.nm.pointPositions[unsigned(id)] - l.Getcpt(1)).GetLength() < 1e-9;
    };
    int checked = 0, borderFaces = 0;
    for (unsigned f = 0; f < g.nm.facePoints.size(); ++f) {
        const qorb::_FacePolygons& fp = g.nm.facePoints[f];
        if (!fp.remesh) continue;
        ++checked;
        const qorb::ZFace& F = g.piece.GetF(int(f));
        bool border = false;
        for (int k = 0; k < 3; ++k) border = border || g.piece.GetV(F.GetIndex(k)).IsOnBoundary();
        borderFaces += border;
        const double faceArea = Area2D(g.piece.GetV(F.GetIndex(0)).Co3d(), g.piece.GetV(F.GetIndex(1)).Co3d(),
                                       g.piece.GetV(F.GetIndex(2)).Co3d());
        double area = 0;
        for (const qorb::_NewFace& t : g.nm.newFaces) {
            if (t.spare != int(f)) continue;
            const double a = Area2D(g.nm.pointPositions[unsigned(t.v[0])], g.nm.pointPositions[unsigned(t.v[1])],
                                    g.nm.pointPositions[unsigned(t.v[2])]);
            EXPECT_GT(a, 0);
            area += a;
            bool original = false, copy = false;
            for (int id : t.v) {
                if (isEnd(id)) continue;
                original = original || (id >= V && id < V + originals);
                copy = copy || id >= V + originals;
            }
            EXPECT_FALSE(original && copy) << "face " << f;
        }
        EXPECT_NEAR(area, faceArea, 1e-9) << "face " << f;
    }
    EXPECT_EQ(checked, 8);
    EXPECT_EQ(borderFaces, 4);
}

TEST(NewMeshFill, CrossingLinesInsideAFace) {
    // A line across the 4 x 4 grid at y = 1.5 and one from (2.3, 0.2) to (2.6, 3.7) crossing it in
    // one face, as darts or as ordinary cut lines: every crossed face is covered, and the crossing
    // becomes one vertex, or two where a dart runs through it.
    struct Case {
        int first, second;
        unsigned vertices;
    };
    const Case cases[] = {{C3DLine::kCuttingLine, C3DLine::kCuttingLine, 1},
                          {C3DLine::kDart, C3DLine::kCuttingLine, 2},
                          {C3DLine::kCuttingLine, C3DLine::kDart, 2},
                          {C3DLine::kDart, C3DLine::kDart, 2}};
    for (const Case& c : cases) {
        CToyMesh piece{cutfix::Grid(4)};
        CNewMesh nm{piece};
        CSeamLine net = cutfix::Network({cutfix::Section(piece, Pnt3(0.2, 1.5, 0), Pnt3(3.8, 1.5, 0), 1, 0, c.first),
                                         cutfix::Section(piece, Pnt3(2.3, 0.2, 0), Pnt3(2.6, 3.7, 0), 2, 0, c.second)});
        nm.FillFacePoints(net);
        NewMeshProbe p(nm);
        p.LabelLeftAndRightPts(net);
        nm.GetPolygons(net);
        EXPECT_TRUE(nm.DoTriangulation()) << c.first << " " << c.second;
        Pnt3 crossing;
        int records = 0;
        for (const qorb::_FacePolygons& fp : nm.facePoints)
            for (const qorb::_IntersectionPoint& q : fp.points)
                if (q.lines.size() == 2) {
                    crossing = q.position;
                    ++records;
                }
        EXPECT_EQ(records, 4) << "four polygons meet there";
        std::vector<double> covered(size_t(piece.GetFSize()), 0);
        std::set<int> atCrossing;
        for (const qorb::_NewFace& t : nm.newFaces) {
            const Pnt3 a = nm.pointPositions[unsigned(t.v[0])], b = nm.pointPositions[unsigned(t.v[1])],
                       d = nm.pointPositions[unsigned(t.v[2])];
            EXPECT_GT(Area2D(a, b, d), 0);
            covered[size_t(t.spare)] += Area2D(a, b, d);
            for (int id : t.v)
                if ((nm.pointPositions[unsigned(id)] - crossing).GetLength() < 1e-12) atCrossing.insert(id);
        }
        for (int f = 0; f < piece.GetFSize(); ++f)
            if (nm.facePoints[unsigned(f)].remesh) {
                EXPECT_NEAR(covered[size_t(f)], 0.5, 1e-9) << "face " << f;
            }
        EXPECT_EQ(atCrossing.size(), c.vertices) << c.first << " " << c.second;
    }
}
