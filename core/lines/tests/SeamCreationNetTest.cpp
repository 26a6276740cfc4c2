/*
 * Lays cut lines on flat grids, tubes and a fan and checks what the network holds afterwards: the
 * number of lines, their ends, types and ids, their edge and face lists, and the crossing records
 * on the lines they meet. Many cases first add plain lines or darts through AddStraight and then
 * run the call in question against them, so the order of calls fixes the indices and ids expected
 * later. Refusals get the same attention: they must leave neither a line nor a crossing record,
 * though they may use up an id.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/lines/StraightWalk.h"
#include "core/lines/tests/CreationFixtures.h"

using namespace creafix;

namespace qorb {
// Reaches the ring builder of the plane cuts.
class SeamCreationProbe {
public:
    // E and P run in step, one edge for each crossing, and the first crossing is not repeated at
    // the end, since the builder closes the ring itself.
    static bool Ring(CSeamLine& net, const ZBaseMesh& m, const cvector<int>& E, const cvector<Pnt3>& P, int layer) {
        return net.Create4ClinesLp(&m, E, P, layer);
    }
};
}  // namespace qorb

namespace {

const Pnt3 kUp(0, 0, 1);

// A straight line on a grid of unit squares, from a to b, with a plane normal perpendicular to the
// view (one attempt).
bool AddStraight(CSeamLine& net, const ZBaseMesh& m, int nx, Pnt3 a, Pnt3 b, int type = 0, bool* exists = nullptr) {
    // Truncation finds the unit square, and the offsets within it tell which side of the diagonal
    // the point is on: (2.3, 1.4) lies in square (2, 1), and 0.4 > 0.3 picks the upper triangle.
    // This holds only for points inside the grid with coordinates from zero up; one on the far
    // border would name a square that does not exist.
    auto face = [&](const Pnt3& p) {
        int i = int(p.x), j = int(p.y);
        return GridFace(nx, i, j, p.y - j > p.x - i);
    };
    // The end face and end point are handed over as variables because the walk may write to them;
    // the wished end b goes in separately.
    int ef = face(b);
    Pnt3 ep = b;
    bool ex = false;
    // The plane through the line and the view direction has this normal. From (2.3, 1.4) to (7.6,
    // 1.4) it is (0, -5.3, 0), which needs no unit length.
    Pnt3 n = (b - a).Cross(kUp);
    bool ok = net.CreateStraightLine(kUp, &m, face(a), a, ef, ep, b, n, type, 0, ex);
    if (exists) *exists = ex;
    return ok;
}

// The closed horizontal section of a tube through p: crossings in walking order, each edge once.
void RingSection(const ZBaseMesh& m, const Pnt3& p, cvector<Pnt3>& P, cvector<int>& E) {
    const int f = NearestFace(m, p);
    Pnt3 s = qorb::walk::NudgeStart(m, f, p, kUp);
    // The start face supplies the first two crossings, E[0] and E[1]. The walk goes on over E[1]
    // only, so E[0] stays behind as the mark by which the closed ring is recognised.
    qorb::walk::StartCrossings(m, f, kUp, s, P, E, 2);
    int last = E[1], face = qorb::walk::FaceAcross(m, last, f);
    // Meeting E[0] again is the only way out of this loop, so the section must be closed; on an
    // open mesh the walk would run into the border instead.
    while (true) {
        int e = qorb::walk::StepThrough(m, face, last, kUp, s, P, E);
        // StepThrough has already appended the crossing with the first edge a second time, so it
        // is taken off both lists to keep each edge once.
        if (e == E[0]) {
            P.pop_back();
            E.pop_back();
            break;
        }
        last = e;
        face = qorb::walk::FaceAcross(m, e, face);
    }
    // Start the ring at E[1] so consecutive entries share a face all the way round.
    std::rotate(P.begin(), P.begin() + 1, P.end());
    // Both lists must be turned by the same amount, or an edge would no longer stand beside its
    // own point.
    std::rotate(E.begin(), E.begin() + 1, E.end());
}

}  // namespace

TEST(StraightLine, SameLineTwiceAndDartInterior) {
    ZBaseMesh m = Grid(10, 10);
    CSeamLine net;
    bool exists = true;
    ASSERT_TRUE(AddStraight(net, m, 10, Pnt3(2.3, 1.4, 0), Pnt3(7.6, 1.4, 0), 0, &exists));
    EXPECT_FALSE(exists);
    EXPECT_EQ(net.GetCLine(0).id, 1);
    EXPECT_FALSE(AddStraight(net, m, 10, Pnt3(2.3, 1.4, 0), Pnt3(7.6, 1.4, 0), 0, &exists));
    EXPECT_TRUE(exists);
    // The id is drawn before the line is compared with those already there, so ids may have gaps
    // and must not be used as a count of lines.
    EXPECT_EQ(net.GetMaxId(), 2);  // the refused line used up its id
    EXPECT_EQ(net.GetCLineSize(), 1u);

    // A dart from y = 3 to y = 8 at x = 5.5; an ordinary line through its middle is refused and
    // leaves no crossing record behind.
    ASSERT_TRUE(AddStraight(net, m, 10, Pnt3(5.5, 3.2, 0), Pnt3(5.5, 7.7, 0), 1));
    // The dart is found again by id further down, which does not depend on its place in the list.
    const int dartId = net.GetCLine(1).id;
    // The line would meet the dart at (5.5, 5.3), well inside its span from 3.2 to 7.7. The exists
    // flag stays false, which lets a caller tell this refusal from that of a repeated line.
    EXPECT_FALSE(AddStraight(net, m, 10, Pnt3(3.2, 5.3, 0), Pnt3(8.4, 5.3, 0), 0, &exists));
    EXPECT_FALSE(exists);
    EXPECT_EQ(net.GetCLineSize(), 2u);
    EXPECT_TRUE(net.GetCLineById(dartId)->interClineIds.empty());
    EXPECT_TRUE(net.GetCLineById(dartId)->interp.empty());
    // Beside the dart the same kind of line is admitted.
    EXPECT_TRUE(AddStraight(net, m, 10, Pnt3(6.2, 5.3, 0), Pnt3(9.4, 5.3, 0), 0));
}

TEST(StraightLine, FiveTrialsFewestEdgePointsEarliestOnTie) {
    ZBaseMesh m = Grid(12, 12);
    const Pnt3 a(1.3, 5.6, 0), b(10.2, 6.1, 0);
    const int sf = GridFace(12, 1, 5, false), ef0 = GridFace(12, 10, 6, false);
    struct Case { Pnt3 normal; } cases[] = {{Pnt3(0.35, 1, 0.5)}, {Pnt3(0, 1, 0.7)}, {Pnt3(-0.2, 1, 0.4)}};
    for (const Case& c : cases) {
        // The choice the rule makes, from the five walks.
        const Pnt3 u = (b - a).Normalize(), w = c.normal.Cross(u);
        int bestJ = 99;
        unsigned bestCount = 0;
        C3DLine expect;
        int expectFace = -1;
        for (int j = -2; j <= 2; ++j) {
            double an = j * M_PI / 25;
            // Sine and cosine pass through float on purpose: that rounding is far coarser than the
            // 1e-12 used to compare points below, so weights kept in double could give a different
            // line.
            Pnt3 n = c.normal * double(float(std::cos(an))) + w * double(float(std::sin(an)));
            // Each walk needs a fresh end face and end point, as an earlier trial may have changed
            // them.
            int ef = ef0;
            Pnt3 ep = b;
            C3DLine t;
            if (!t.CreateStraightLineOnModel(kUp, &m, sf, a, ef, ep, b, n, 0, 0)) continue;
            // The strict comparison keeps the earlier trial on a tie, so with equal counts the
            // most negative angle wins. The value 99 means that no walk has succeeded yet.
            if (bestJ == 99 || t.ipts.size() < bestCount) {
                bestJ = j;
                bestCount = t.ipts.size();
                expect = t;
                expectFace = ef;
            }
        }
        ASSERT_NE(bestJ, 99);
        CSeamLine net;
        int ef = ef0;
        Pnt3 ep = b;
        bool exists;
        ASSERT_TRUE(net.CreateStraightLine(kUp, &m, sf, a, ef, ep, b, c.normal, 0, 0, exists));
        const C3DLine& l = net.GetCLine(0);
        ASSERT_EQ(l.ipts.size(), expect.ipts.size());
        for (unsigned k = 0; k < l.ipts.size(); ++k) EXPECT_TRUE(l.ipts[k].Equals(expect.ipts[k], 1e-12));
        EXPECT_EQ(ef, expectFace);
        // Storing the trial's tilted normal would make the line disagree with the plane its caller
        // asked for.
        EXPECT_EQ(l.norm.x, c.normal.x);  // the given normal, not the trial's
        EXPECT_EQ(l.norm.z, c.normal.z);
    }
    // A normal perpendicular to the view: one attempt with that very plane.
    CSeamLine net;
    int ef = ef0;
    Pnt3 ep = b, n = (b - a).Cross(kUp);
    bool exists;
    ASSERT_TRUE(net.CreateStraightLine(kUp, &m, sf, a, ef, ep, b, n, 0, 0, exists));
    EXPECT_TRUE(Consistent(m, net.GetCLine(0), n, a));
}

TEST(PlaneCut, BetweenTwoLinesAndOneSideOpen) {
    ZBaseMesh m = Grid(10, 10);
    // 200 faces: a cut crossing up to 6 edges stays whole, a longer one is broken in two.
    struct Case { double xa, xb; unsigned pieces; } cases[] = {{3.5, 6.5, 1}, {2.5, 7.5, 2}};
    // At y = 5.3 the section crosses upright edges at whole x and diagonals at x + 0.3. Between
    // 3.5 and 6.5 these are 4, 4.3, 5, 5.3, 6 and 6.3, six edges and one piece; between 2.5 and
    // 7.5 there are ten, hence two pieces.
    for (const Case& c : cases) {
        CSeamLine net;
        ASSERT_TRUE(AddStraight(net, m, 10, Pnt3(c.xa, 0.4, 0), Pnt3(c.xa, 9.6, 0)));
        ASSERT_TRUE(AddStraight(net, m, 10, Pnt3(c.xb, 0.4, 0), Pnt3(c.xb, 9.6, 0)));
        const int idA = net.GetCLine(0).id, idB = net.GetCLine(1).id;
        ASSERT_TRUE(net.PlaneCutting(&m, Pnt3(5.2, 5.3, 0), GridFace(10, 5, 5, true), Pnt3(6, 5.3, 0),
                                     Pnt3(0, 1, 0), 0));
        ASSERT_EQ(net.GetCLineSize(), 2 + c.pieces);
        // New pieces are appended behind the two end lines, so they stand at index 2 up to 1 +
        // pieces, in order from line B to line A.
        const C3DLine &first = net.GetCLine(2), &last = net.GetCLine(1 + c.pieces);
        EXPECT_EQ(first.type, 0);
        EXPECT_NEAR(first.cpt[0].x, c.xb, 1e-9);  // the walk toward the reference point meets B first
        EXPECT_NEAR(last.cpt[1].x, c.xa, 1e-9);
        EXPECT_NEAR(first.cpt[0].y, 5.3, 1e-4);
        // Each end line records the crossing with the line (or piece) that ends on it.
        const C3DLine &A = *net.GetCLineById(idA), &B = *net.GetCLineById(idB);
        ASSERT_EQ(A.interClineIds.size(), 1u);
        ASSERT_EQ(B.interClineIds.size(), 1u);
        // With two pieces the records on A and B must name different lines: B knows the first
        // piece, A the last. Recording one id for the whole cut would break this.
        EXPECT_EQ(B.interClineIds[0], first.id);
        EXPECT_EQ(A.interClineIds[0], last.id);
        // The fixed indices below count two end lines and two pieces, so they fit the second case
        // only.
        if (c.pieces == 1) continue;

        // The feature-line form lays one base feature line between the same two lines.
        ASSERT_TRUE(net.CreateOneCLineByInterPlane(&m, Pnt3(5.2, 2.3, 0), GridFace(10, 5, 2, true),
                                                   Pnt3(6, 2.3, 0), Pnt3(0, 1, 0), 0));
        // The new line stands alone at index 4 although its section also crosses ten edges: this
        // form does not break long lines.
        EXPECT_EQ(net.GetCLine(4).type, 7);
        EXPECT_EQ(net.GetCLine(4).layer, -1);

        // Right of the second line the section meets the open border: nothing is added.
        EXPECT_FALSE(net.PlaneCutting(&m, Pnt3(8.6, 4.3, 0), GridFace(10, 8, 4, false), Pnt3(9, 4.3, 0),
                                      Pnt3(0, 1, 0), 0));
        EXPECT_EQ(net.GetCLineSize(), 5u);
    }
}

// A cut that would end in the middle of a dart is refused as a whole. The line at its other end is
// an ordinary one that could have taken the cut, yet it must show no trace of it either.
TEST(PlaneCut, EndLineDartLeavesNoRecord) {
    ZBaseMesh m = Grid(10, 10);
    CSeamLine net;
    ASSERT_TRUE(AddStraight(net, m, 10, Pnt3(2.5, 0.4, 0), Pnt3(2.5, 9.6, 0)));
    ASSERT_TRUE(AddStraight(net, m, 10, Pnt3(7.5, 2.4, 0), Pnt3(7.5, 8.6, 0), 1));
    const int maxBefore = net.GetMaxId();
    EXPECT_FALSE(net.PlaneCutting(&m, Pnt3(5.2, 5.3, 0), GridFace(10, 5, 5, true), Pnt3(6, 5.3, 0),
                                  Pnt3(0, 1, 0), 0));
    EXPECT_EQ(net.GetCLineSize(), 2u);
    EXPECT_TRUE(net.GetCLine(0).interClineIds.empty());
    EXPECT_TRUE(net.GetCLine(1).interClineIds.empty());
    // Ids were drawn before the refusal and are not given back.
    EXPECT_GT(net.GetMaxId(), maxBefore);
}

TEST(PlaneCut, ClosedMeshWithoutLines) {
    ZBaseMesh m = Tube(12, 3);
    const Pnt3 p(1, 0, 0.9);
    const int sf = NearestFace(m, p);
    // The centroid lies strictly inside its face, so the section does not start on an edge or a
    // vertex.
    const Pnt3 s = Centroid(m, sf);
    CSeamLine ring;
    ASSERT_TRUE(ring.PlaneCutting(&m, s, sf, s + Pnt3(0, 1, 0), kUp, 0));
    // Without end lines the cut closes on itself and is laid as nine lines, the number the ring
    // builder produces whatever the count of crossings.
    ASSERT_EQ(ring.GetCLineSize(), 9u);
    for (unsigned k = 0; k < 9; ++k) {
        const C3DLine& l = ring.GetCLine(k);
        EXPECT_TRUE(l.cpt[1].Equals(ring.GetCLine((k + 1) % 9).cpt[0], 1e-12)) << k;  // a closed ring
        EXPECT_EQ(l.type, 0);
        // The inner faces lie between neighbouring crossed edges, so there is one fewer of them
        // than of edges.
        EXPECT_EQ(l.ifs.size() + 1, l.edges.size());
    }

    CSeamLine feature;
    ASSERT_TRUE(feature.CreateOneCLineByInterPlane(&m, s, sf, s + Pnt3(0, 1, 0), kUp, 0));
    ASSERT_EQ(feature.GetCLineSize(), 1u);
    const C3DLine& f = feature.GetCLine(0);
    // The feature form keeps the closed section as one line whose two ends coincide, both lying at
    // the start.
    EXPECT_TRUE(f.cpt[0].Equals(f.cpt[1], 1e-15));
    EXPECT_EQ(f.cf[0], sf);
    EXPECT_EQ(f.type, 7);
    EXPECT_EQ(f.edges.size(), 24u);  // once round: 12 sides, two edges each
}

// Planes that cannot be formed must end in false rather than in a line with an unusable normal: a
// zero normal, a NaN, two points one above the other, and the same point given twice.
TEST(PlaneCut, DegeneratePlanesGiveFalse) {
    ZBaseMesh m = Grid(4, 4);
    CSeamLine net;
    const int sf = GridFace(4, 1, 1, false);
    EXPECT_FALSE(net.PlaneCutting(&m, Pnt3(1.6, 1.3, 0), sf, Pnt3(2, 1.3, 0), Pnt3(0, 0, 0), 0));
    EXPECT_FALSE(net.PlaneCutting(&m, Pnt3(1.6, 1.3, 0), sf, Pnt3(2, 1.3, 0), Pnt3(NAN, 0, 0), 0));
    // Two points on one vertical give no vertical plane.
    EXPECT_FALSE(net.CreateCLineByInterPlane(&m, Pnt3(1.6, 1.3, 0), sf, Pnt3(1.6, 1.3, 5), 0, true, false));
    // A vertical cut that must turn the plane away from x = 0 when the second point lies on x = 0.
    ZBaseMesh wall = meshfix::Build(GridSoup(4, 40));
    for (int v = 0; v < wall.GetVSize(); ++v) wall.GetV(v).Co3d().x -= 2;  // x from -2 to 2, y 0 .. 40
    EXPECT_FALSE(net.CreateCLineByInterPlane(&wall, Pnt3(-0.5, 30.2, 0), NearestFace(wall, Pnt3(-0.5, 30.2, 0)),
                                             Pnt3(0, 15, 0), 0, true, false));
    // A division by zero on the way would show up as an infinite or NaN normal on a line left in
    // the network.
    for (const C3DLine& l : net.clines) EXPECT_TRUE(std::isfinite(l.norm.x) && std::isfinite(l.norm.y));
    // The difference of two equal points is zero, and so is its cross product with the view, which
    // leaves no plane to cut with.
    EXPECT_FALSE(net.CreateCLineByInterPlane(&m, Pnt3(1.6, 1.3, 0), sf, Pnt3(1.6, 1.3, 0), 0, 0, kUp));
    cvector<Pnt3> unused;
    EXPECT_FALSE(net.CreateCLineByInterPlane(&m, Pnt3(1.6, 1.3, 0), sf, Pnt3(2, 1.3, 0), 0, 0, kUp, -1, 0, unused));
}

TEST(RingOfLines, Bounds) {
    ZBaseMesh m = Tube(10, 2);
    cvector<Pnt3> P;
    cvector<int> E;
    RingSection(m, Pnt3(1, 0, 0.5), P, E);
    // Ten sides with two edges each, an upright and a diagonal, give 20 crossings.
    ASSERT_EQ(P.size(), 20u);
    {
        CSeamLine net;
        ASSERT_TRUE(qorb::SeamCreationProbe::Ring(net, m, E, P, 0));
        ASSERT_EQ(net.GetCLineSize(), 9u);
        // Twenty crossings shared among nine lines give 20 / 9 = 2 for each of the first eight,
        // and the last takes the remaining 20 - 16 = 4 and closes the ring.
        for (unsigned k = 0; k < 8; ++k) EXPECT_EQ(net.GetCLine(k).edges.size(), 2u);
        EXPECT_EQ(net.GetCLine(8).edges.size(), 4u);
        EXPECT_TRUE(net.GetCLine(8).cpt[1].Equals(net.GetCLine(0).cpt[0], 1e-15));
    }
    cvector<Pnt3> P8;
    cvector<int> E8;
    // Eight crossings are one too few for nine lines; the ninth edge added below without its point
    // makes the lists differ in length instead.
    for (int i = 0; i < 8; ++i) P8.push_back(P[i]), E8.push_back(E[i]);
    CSeamLine net;
    EXPECT_FALSE(qorb::SeamCreationProbe::Ring(net, m, E8, P8, 0));
    E8.push_back(E[8]);  // lists out of step
    EXPECT_FALSE(qorb::SeamCreationProbe::Ring(net, m, E8, P8, 0));
    EXPECT_EQ(net.GetCLineSize(), 0u);
}

// Checks when a line counts as long enough to break and into how many pieces, with bounds that
// change with the number of faces. At y = 2.5 a line crosses an edge at every half unit, so x from
// 0.3 to 5.4 crosses 0.5, 1, ... 5, which is 10 edges. Pieces double with each pass: 2, 4, 8.
TEST(BreakIntoSeveral, BoundsFollowMeshSize) {
    struct Case {
        int nx, ny;       // grid size: 2 nx ny faces
        double from, to;  // x range of a line at y = 2.5
        size_t pieces;    // 0: not broken
    } cases[] = {
        {150, 100, 0.3, 5.4, 0},    // 30000 faces: 10 edges is not above minEdges 10
        {150, 100, 0.6, 75.6, 2},   // 150 edges: two pieces of about 75 (maxEdges 100)
        {25, 20, 0.3, 3.4, 0},      // 1000 faces: 6 edges, minEdges 6
        {25, 20, 0.3, 4.2, 2},      // 8 edges
        {100, 5, 0.3, 99.6, 8},     // 199 edges: a fourth pass would give 16 pieces, the third stands
    };
    for (const Case& c : cases) {
        ZBaseMesh m = Grid(c.nx, c.ny);
        CSeamLine scratch;
        ASSERT_TRUE(AddStraight(scratch, m, c.nx, Pnt3(c.from, 2.5, 0), Pnt3(c.to, 2.5, 0)));
        const C3DLine line = scratch.GetCLine(0);
        cvector<C3DLine> pieces;
        const bool broken = scratch.BreakOneClineIntoSeveralOnes(&m, line, pieces);
        // The return value tells whether the line was broken at all; the list of pieces is looked
        // at only in that case.
        EXPECT_EQ(broken, c.pieces != 0) << c.to;
        if (!broken) continue;
        ASSERT_EQ(pieces.size(), c.pieces) << c.to;
        size_t total = 0;
        for (unsigned k = 0; k < pieces.size(); ++k) {
            total += pieces[k].edges.size();
            if (k) {
                EXPECT_TRUE(pieces[k].cpt[0].Equals(pieces[k - 1].cpt[1], 1e-12));
            }
        }
        // Breaks fall between crossings, so the pieces together hold each edge of the line once. A
        // cut placed on an edge would lose it or count it twice.
        EXPECT_EQ(total, line.edges.size());
        if (c.pieces == 2 && c.nx == 150) {
            EXPECT_NEAR(double(pieces[0].edges.size()), 75.0, 1.0);
        }
    }
}

TEST(DivideLine, PartsAndRefusals) {
    ZBaseMesh m = Grid(10, 3);
    CSeamLine net;
    ASSERT_TRUE(AddStraight(net, m, 10, Pnt3(0.4, 1.5, 0), Pnt3(9.4, 1.5, 0)));
    C3DLine line = net.GetCLine(0);
    // One part would be the line itself, so this is refused.
    EXPECT_FALSE(net.DivideACline(&m, line, 1));
    C3DLine shortLine = line;
    // Two crossings are too few to be shared among three parts.
    shortLine.ipts.resize(2);
    shortLine.edges.resize(2);
    EXPECT_FALSE(net.DivideACline(&m, shortLine, 3));
    ASSERT_TRUE(net.DivideACline(&m, line, 3));
    ASSERT_EQ(net.GetCLineSize(), 4u);  // the divided line stays
    // The parts are equal in length, not in number of edges: the line runs from 0.4 to 9.4, so
    // each third measures 3.
    for (unsigned k = 1; k < 4; ++k) EXPECT_NEAR(net.GetCLine(k).GetLength(), 3.0, 1e-9) << k;
    EXPECT_TRUE(net.GetCLine(3).cpt[1].Equals(line.cpt[1], 1e-15));
    size_t total = 0;
    for (unsigned k = 1; k < 4; ++k) total += net.GetCLine(k).edges.size();
    EXPECT_EQ(total, line.edges.size());
}

TEST(SymmetricLines, ClosedSectionAndLayers) {
    ZBaseMesh m = Tube(6, 2);
    const int sf = NearestFace(m, Pnt3(1, 0, 0.5));
    const Pnt3 a = Centroid(m, sf);
    // The plane of view x (second - first) is horizontal for a view along x and a step along y.
    const Pnt3 view(1, 0, 0), b = a + Pnt3(0, 0.3, 0);
    cvector<Pnt3> pts;
    cvector<int> faces;
    // Set to true beforehand, so that false afterwards shows the call has written it.
    bool crossing = true;
    CSeamLine net;
    ASSERT_TRUE(net.CreateSymmetricLines(&m, a, sf, b, view, pts, faces, crossing, 0));
    EXPECT_FALSE(crossing);
    // 12 crossings and the first repeated: n = 13, c = 4.
    ASSERT_EQ(net.GetCLineSize(), 3u);
    // The twelve crossings are shared evenly, four to each of the three lines.
    for (unsigned k = 0; k < 3; ++k) {
        EXPECT_EQ(net.GetCLine(k).ipts.size(), 4u);
        EXPECT_TRUE(net.GetCLine(k).symLine);
        EXPECT_EQ(net.GetCLine(k).ifs.size() + 1, net.GetCLine(k).edges.size());
    }
    // Two starting places are accepted: the first listed point itself, or the midpoint between its
    // two neighbours in the ring.
    EXPECT_TRUE(net.GetCLine(0).cpt[0].Equals((pts[1] + pts[pts.size() - 1]) * 0.5, 1e-9) ||
                net.GetCLine(0).cpt[0].Equals(pts[0], 1e-15));
    EXPECT_TRUE(net.GetCLine(2).cpt[1].Equals(net.GetCLine(0).cpt[0], 1e-15));

    CSeamLine central;
    pts.clear();
    faces.clear();
    // With -1 in the last place the same section becomes a single closed central line instead of
    // three symmetric ones.
    ASSERT_TRUE(central.CreateSymmetricLines(&m, a, sf, b, view, pts, faces, crossing, -1));
    ASSERT_EQ(central.GetCLineSize(), 1u);
    EXPECT_EQ(central.GetCLine(0).type, 6);
    EXPECT_TRUE(central.GetCLine(0).cpt[0].Equals(central.GetCLine(0).cpt[1], 1e-15));
}

TEST(SymmetricLines, BoundaryRunAddsNothing) {
    ZBaseMesh m = Grid(10, 1, 0.4);  // a narrow strip: every face on the border
    const int sf = GridFace(10, 2, 0, false);
    const Pnt3 a = Centroid(m, sf);
    cvector<Pnt3> pts;
    cvector<int> faces;
    bool crossing;
    CSeamLine net;
    // True does not mean that a line was laid. On this strip the section points are still handed
    // out but the network stays empty, so a caller who needs the line must look at the network
    // itself.
    EXPECT_TRUE(net.CreateSymmetricLines(&m, a, sf, a + Pnt3(1, 0, 0), kUp, pts, faces, crossing, 0));
    EXPECT_EQ(net.GetCLineSize(), 0u);
    EXPECT_FALSE(pts.empty());
}

TEST(SymmetricLines, PlaneXCrossingADart) {
    ZBaseMesh m = Grid(10, 10);
    CSeamLine net;
    ASSERT_TRUE(AddStraight(net, m, 10, Pnt3(3.3, 4.6, 0), Pnt3(7.2, 4.6, 0), 1));  // a dart along y = 4.6
    const int sf = GridFace(10, 5, 2, true);
    cvector<Pnt3> pts;
    cvector<int> faces;
    bool crossing = false;
    // Stands in for the second point and the view, which this form needs no values for: its plane
    // is x = constant through the first point.
    Pnt3 unused;
    // The plane x = 5.4 meets the dart at (5.4, 4.6). The call still returns true and reports the
    // obstacle only through the crossing flag, leaving the dart as the one line there is.
    ASSERT_TRUE(net.CreateSymmetricLines(&m, Pnt3(5.4, 2.7, 0), sf, unused, 0, unused, pts, faces, crossing, 0, 0,
                                         false));
    EXPECT_TRUE(crossing);
    EXPECT_EQ(net.GetCLineSize(), 1u);
    // Clear of the dart the line is laid, as a symmetric ordinary cut line.
    ASSERT_TRUE(net.CreateSymmetricLines(&m, Pnt3(8.4, 2.7, 0), GridFace(10, 8, 2, true), unused, 0, unused, pts,
                                         faces, crossing, 0, 0, false));
    EXPECT_FALSE(crossing);
    ASSERT_EQ(net.GetCLineSize(), 2u);
    EXPECT_TRUE(net.GetCLine(1).symLine);
    EXPECT_EQ(net.GetCLine(1).ifs.size() + 1, net.GetCLine(1).edges.size());
}

// The flag before the view direction decides what happens to central lines already present: false
// adds another one beside them, even an equal one, while true takes them out first.
TEST(CentralLines, ReplaceOrAccumulate) {
    ZBaseMesh m = Tube(6, 2);
    const int sf = NearestFace(m, Pnt3(1, 0, 0.5));
    const Pnt3 a = Centroid(m, sf), b = a + Pnt3(0, 0.3, 0), view(1, 0, 0);
    cvector<Pnt3> pts;
    cvector<int> faces;
    CSeamLine net;
    ASSERT_TRUE(net.CreatCentralLines(&m, a, sf, b, 0, false, view, pts, faces));
    ASSERT_TRUE(net.CreatCentralLines(&m, a, sf, b, 0, false, view, pts, faces));
    EXPECT_EQ(net.GetCLineSize(), 2u);
    EXPECT_EQ(pts.size(), faces.size());
    ASSERT_TRUE(net.CreatCentralLines(&m, a, sf, b, 0, true, view, pts, faces));
    ASSERT_EQ(net.GetCLineSize(), 1u);
    EXPECT_EQ(net.GetCLine(0).type, 6);
    // Removing the old lines does not set the id counter back, so the third line laid gets id 3
    // although it is alone.
    EXPECT_EQ(net.GetCLine(0).id, 3);
}

// Splitting fills a separate list of pieces and leaves the network's own lines alone. Two lines
// that cross once give two pieces each, and each of the four has one end at the crossing, which is
// what the count below relies on.
TEST(SplitLines, CrossingOnceGivesFourAndDuplicatesGo) {
    ZBaseMesh m = Grid(10, 10);
    CSeamLine net;
    ASSERT_TRUE(AddStraight(net, m, 10, Pnt3(3.2, 5.3, 0), Pnt3(7.4, 5.3, 0)));
    ASSERT_TRUE(AddStraight(net, m, 10, Pnt3(5.5, 3.2, 0), Pnt3(5.5, 7.7, 0)));
    ASSERT_EQ(net.GetCLine(0).interClineIds.size(), 1u);
    const C3DLine before = net.GetCLine(0);
    EXPECT_TRUE(net.BreakIntersectedCLinesApart(&m));
    cvector<C3DLine> split;
    net.GetSplitCLine(split);
    ASSERT_EQ(split.size(), 4u);
    const Pnt3 x(5.5, 5.3, 0);
    int atCrossing = 0;
    for (const C3DLine& s : split)
        for (int e = 0; e < 2; ++e) atCrossing += s.cpt[e].Equals(x, 1e-9);
    EXPECT_EQ(atCrossing, 4);
    EXPECT_EQ(net.GetCLine(0).interClineIds.size(), before.interClineIds.size());  // the lines stay

    CSeamLine plain;
    ASSERT_TRUE(AddStraight(plain, m, 10, Pnt3(1.2, 1.3, 0), Pnt3(4.4, 1.3, 0)));
    ASSERT_TRUE(AddStraight(plain, m, 10, Pnt3(1.2, 8.3, 0), Pnt3(4.4, 8.3, 0)));
    // Adding the line directly bypasses the comparison that makes CreateStraightLine refuse a
    // repeated line.
    plain.AddCLine(plain.GetCLine(0));  // an equal line
    plain.BreakIntersectedCLinesApart(&m);
    // The list still holds the four pieces from above, so a result of two also shows that the call
    // replaces its contents instead of appending.
    plain.GetSplitCLine(split);
    EXPECT_EQ(split.size(), 2u);
}

// Point lists carry one edge id for each point, with -1 for the two ends, which lie on no edge.
// With nothing but the ends, the line is laid without any edges.
TEST(LineFromPoints, TwoPointsAndLongLists) {
    ZBaseMesh m = Grid(10, 3);
    CSeamLine net;
    cvector<Pnt3> P;
    cvector<int> E;
    P.push_back(Pnt3(1.2, 1.5, 0));
    P.push_back(Pnt3(1.7, 1.5, 0));
    E.push_back(-1);
    E.push_back(-1);
    const int f = GridFace(10, 1, 1, true);
    ASSERT_TRUE(net.CreateCLineFromPoints(m, P, E, f, GridFace(10, 1, 1, false), Pnt3(0, 1, 0), 2));
    ASSERT_EQ(net.GetCLineSize(), 1u);
    EXPECT_TRUE(net.GetCLine(0).edges.empty());
    EXPECT_EQ(net.GetCLine(0).layer, 2);
    EXPECT_EQ(net.GetCLine(0).norm.y, 1.0);
    E.pop_back();
    EXPECT_FALSE(net.CreateCLineFromPoints(m, P, E, f, f, Pnt3(0, 1, 0), 2));  // lists out of step
    // A walk's crossings as a point list; 200 faces break a line of more than 6 edges.
    C3DLine walk;
    int ef = GridFace(10, 9, 1, false);
    Pnt3 ep(9.6, 1.5, 0);
    ASSERT_TRUE(walk.CreateStraightLineOnModel(kUp, &m, GridFace(10, 0, 1, false), Pnt3(0.6, 1.5, 0), ef, ep, ep,
                                               Pnt3(0, 1, 0), 0, 0));
    cvector<Pnt3> wp;
    cvector<int> we;
    wp.push_back(walk.cpt[0]);
    we.push_back(-1);
    // The walk crosses an edge at every half unit from 1 to 9.5, which is 18, so with the two ends
    // both lists come to 20 entries.
    for (unsigned k = 0; k < walk.ipts.size(); ++k) wp.push_back(walk.ipts[k]), we.push_back(walk.edges[k]);
    wp.push_back(walk.cpt[1]);
    we.push_back(-1);
    CSeamLine net2;
    ASSERT_TRUE(net2.CreateCLineFromPoints(m, wp, we, walk.cf[0], walk.cf[1], Pnt3(0, 1, 0), 0));
    EXPECT_GT(net2.GetCLineSize(), 1u);
    size_t total = 0;
    for (const C3DLine& l : net2.clines) total += l.edges.size();
    EXPECT_EQ(total, walk.edges.size());
}

// Two darts leave P at right angles and the third, toward (6.1, 7.4), runs at 45 degrees between
// them. Their order matters, as the start is moved only once enough darts already begin at that
// point.
TEST(StraightLine, DartFromTheStartOfTwoDarts) {
    ZBaseMesh m = Grid(10, 10);
    CSeamLine net;
    const Pnt3 P(3.3, 4.6, 0);
    ASSERT_TRUE(AddStraight(net, m, 10, P, Pnt3(7.2, 4.6, 0), 1));
    ASSERT_TRUE(AddStraight(net, m, 10, P, Pnt3(3.3, 8.2, 0), 1));
    EXPECT_TRUE(net.GetCLine(1).cpt[0].Equals(P, 1e-12));  // the only dart there is on the line itself
    // A third dart between the two, on the second one's side of the first: its start moves 0.1 along
    // the second dart.
    ASSERT_TRUE(AddStraight(net, m, 10, P, Pnt3(6.1, 7.4, 0), 1));
    EXPECT_TRUE(net.GetCLine(2).cpt[0].Equals(P + Pnt3(0, 0.1, 0), 1e-9));
}

// When the start already lies on a line, that line serves as one end and the cut runs only toward
// the reference point. It crosses 3, 3.3, 4, 4.3, 5 and 5.3, six edges, so it stays in one piece.
TEST(PlaneCut, StartOnALineStartsThere) {
    ZBaseMesh m = Grid(10, 10);
    CSeamLine net;
    ASSERT_TRUE(AddStraight(net, m, 10, Pnt3(2.5, 0.4, 0), Pnt3(2.5, 9.6, 0)));
    ASSERT_TRUE(AddStraight(net, m, 10, Pnt3(5.5, 0.4, 0), Pnt3(5.5, 9.6, 0)));
    const Pnt3 start(2.5, 5.3, 0);
    ASSERT_TRUE(net.PlaneCutting(&m, start, GridFace(10, 2, 5, false), Pnt3(4, 5.3, 0), Pnt3(0, 1, 0), 0));
    ASSERT_EQ(net.GetCLineSize(), 3u);
    const C3DLine& cut = net.GetCLine(2);
    EXPECT_TRUE(cut.cpt[0].Equals(start, 1e-12));
    EXPECT_NEAR(cut.cpt[1].x, 5.5, 1e-9);
}

TEST(AddLine, ByPlaneSectionTwiceAndShortestPath) {
    ZBaseMesh m = Grid(10, 4);
    CSeamLine net;
    bool exists = true;
    const int sf = GridFace(10, 1, 1, true), ef = GridFace(10, 4, 1, true);
    ASSERT_TRUE(net.CreateCLine(&m, sf, Pnt3(1.2, 1.5, 0), ef, Pnt3(4.3, 1.5, 0), Pnt3(0, 1, 0), 0, 0, exists));
    EXPECT_FALSE(exists);
    EXPECT_EQ(net.GetCLine(0).norm.y, 1.0);
    EXPECT_FALSE(net.CreateCLine(&m, sf, Pnt3(1.2, 1.5, 0), ef, Pnt3(4.3, 1.5, 0), Pnt3(0, 1, 0), 0, 0, exists));
    EXPECT_TRUE(exists);
    // A start face of -1 is turned away at once. The flag was true from the call before, so false
    // here shows that it is reset even on this early way out.
    EXPECT_FALSE(net.CreateCLine(&m, unsigned(-1), Pnt3(), ef, Pnt3(), Pnt3(0, 1, 0), 0, 0, exists));
    EXPECT_FALSE(exists);
    ASSERT_TRUE(net.CreateCLineShortPath(&m, GridFace(10, 1, 3, true), Pnt3(1.2, 3.5, 0), GridFace(10, 4, 3, true),
                                         Pnt3(4.3, 3.5, 0), Pnt3(0, 1, 0), 0, 0, exists));
    EXPECT_EQ(net.GetCLineSize(), 2u);
    // Id 1 went to the first line, 2 was used up by the refused repeat and 3 went to the shortest
    // path; the call without a start face drew none.
    EXPECT_EQ(net.GetMaxId(), 3);
}

TEST(AddAndBreak, BoundaryVertexGuardAndTuckEnd) {
    ZBaseMesh m = Grid(10, 10);
    // Ten squares in a row have eleven vertices, so vertex (3, 1) is number 14.
    auto v = [](int i, int j) { return j * 11 + i; };
    // From the border vertex (3, 0) up the square (3, 0) to the end point T in square (3, 1).
    const int bottom = m.GetEdgeIdBy2Pts(v(3, 0), v(4, 0)), diag = m.GetEdgeIdBy2Pts(v(3, 0), v(4, 1)),
              top = m.GetEdgeIdBy2Pts(v(3, 1), v(4, 1));
    ASSERT_TRUE(m.GetE(bottom).IsBoundary());
    // Only the type of the end line differs between the cases: an ordinary line accepts the new
    // one, a tuck refuses it.
    struct Case { int endType; bool ok; } cases[] = {{0, true}, {8, false}};
    for (const Case& c : cases) {
        CSeamLine net;
        C3DLine a, b;
        a.cpt[0] = Pnt3(0, 0, 0), a.cpt[1] = Pnt3(10, 0, 0), a.type = 0, a.layer = 0, a.id = 1;
        b.cpt[0] = Pnt3(0, 1.5, 0), b.cpt[1] = Pnt3(10, 1.5, 0), b.type = c.endType, b.layer = 0, b.id = 2;
        net.AddCLine(a);
        net.AddCLine(b);
        // The two lines brought their own ids, so the counter is set to match them and the new
        // line gets 3.
        net.SetMaxId(2);
        Pnt3 S(3, 0, 0), T(3.6, 1.5, 0);
        cvector<int> E;
        cvector<Pnt3> P;
        E.push_back(bottom), P.push_back(Pnt3(3, 0, 0));
        E.push_back(diag), P.push_back(Pnt3(3.5, 0.5, 0));
        E.push_back(top), P.push_back(Pnt3(4, 1, 0));
        const int sf = GridFace(10, 3, 0, false), tf = GridFace(10, 3, 1, true);
        EXPECT_EQ(net.AddandBreakCline(&m, S, T, sf, tf, E, P, 1, 2, 0), c.ok);
        // Checked ahead of the branch on purpose: the caller's start point and first crossing are
        // moved even when the line is then refused.
        EXPECT_TRUE(S.Equals(Pnt3(3.01, 0, 0), 1e-12));  // moved off the border vertex along the first edge
        EXPECT_TRUE(P[0].Equals(Pnt3(3.01, 0, 0), 1e-12));
        EXPECT_EQ(net.GetMaxId(), 3);
        if (!c.ok) {
            // The refusal leaves no record on the start line.
            EXPECT_TRUE(net.GetCLine(0).interClineIds.empty());
            EXPECT_EQ(net.GetCLineSize(), 2u);
            continue;
        }
        ASSERT_EQ(net.GetCLineSize(), 3u);
        const C3DLine& l = net.GetCLine(2);
        EXPECT_TRUE(l.cpt[0].Equals(S, 1e-15));
        // Of the three listed crossings only the one on the diagonal remains. The first is the
        // start point itself, and the last lies at mesh vertex (4, 1).
        ASSERT_EQ(l.ipts.size(), 1u);
        EXPECT_EQ(l.edges[0], diag);
        ASSERT_EQ(net.GetCLine(0).interClineIds.size(), 1u);
        EXPECT_EQ(net.GetCLine(0).interClineIds[0], 3);
        EXPECT_EQ(net.GetCLine(1).interClineIds[0], 3);
    }
}

TEST(SymmetricLines, BottomRoundingFromTwentyOneEdgePoints) {
    // A flat fan of 60 spokes about the origin; the plane x = cos 63 degrees crosses 21 spokes, or 20
    // when the fan is turned by half a spoke. The lowest crossing lies on a spoke, so the rounding
    // about the centre moves the crossings of the next spokes.
    auto fan = [](double offset) {
        meshfix::Soup s;
        s.pts.push_back(Pnt3(0, 0, 0));
        for (int i = 0; i < 60; ++i) {
            const double a = (6.0 * i + offset) * M_PI / 180;
            s.pts.push_back(Pnt3(std::cos(a), std::sin(a), 0));
        }
        for (int i = 0; i < 60; ++i) s.tris.push_back({0, 1 + i, 1 + (i + 1) % 60});
        return meshfix::Build(s);
    };
    // The spokes stand 6 degrees apart. Unturned, those from -60 to 60 degrees reach past the
    // plane, which makes 21; turned by 3 degrees, those from -57 to 57 do, which makes 20. The two
    // counts lie on either side of the point where rounding sets in.
    struct Case { double offset; unsigned edgePoints; bool rounded; } cases[] = {{0, 21, true}, {3, 20, false}};
    const Pnt3 on(std::cos(63 * M_PI / 180), 0.05, 0);
    for (const Case& c : cases) {
        ZBaseMesh m = fan(c.offset);
        const int sf = NearestFace(m, on);
        cvector<Pnt3> pts;
        cvector<int> faces;
        bool crossing;
        Pnt3 unused;
        CSeamLine plain, round;
        ASSERT_TRUE(plain.CreateSymmetricLines(&m, on, sf, unused, 0, unused, pts, faces, crossing, 0, 6, false));
        // The same section is laid again with only the last argument changed, so a difference
        // between the two lines can come from the rounding alone.
        ASSERT_TRUE(round.CreateSymmetricLines(&m, on, sf, unused, 0, unused, pts, faces, crossing, 0, 6, true));
        ASSERT_EQ(plain.GetCLineSize(), 1u);
        ASSERT_EQ(round.GetCLineSize(), 1u);
        const C3DLine &a = plain.GetCLine(0), &b = round.GetCLine(0);
        ASSERT_EQ(a.ipts.size(), c.edgePoints);
        bool moved = false;
        for (unsigned k = 0; k < a.ipts.size(); ++k) {
            moved |= !a.ipts[k].Equals(b.ipts[k], 1e-12);
            EXPECT_TRUE(std::isfinite(b.ipts[k].x) && std::isfinite(b.ipts[k].y) && std::isfinite(b.ipts[k].z));
        }
        EXPECT_EQ(moved, c.rounded) << c.edgePoints;
    }
}

// Checks that both forms derive the normal from the view and the two points and store it as it is:
// up x (0.8, 0, 0) gives (0, 0.8, 0), not scaled to unit length. The longer argument list lays an
// ordinary cut line, the shorter one a base feature line.
TEST(PlaneCut, WrappersSetTheirNormal) {
    ZBaseMesh m = Grid(10, 10);
    CSeamLine net;
    ASSERT_TRUE(AddStraight(net, m, 10, Pnt3(3.5, 0.4, 0), Pnt3(3.5, 9.6, 0)));
    ASSERT_TRUE(AddStraight(net, m, 10, Pnt3(6.5, 0.4, 0), Pnt3(6.5, 9.6, 0)));
    const Pnt3 a(5.2, 5.3, 0), b(6, 5.3, 0), n = kUp.Cross(b - a);
    cvector<Pnt3> unused;
    ASSERT_TRUE(net.CreateCLineByInterPlane(&m, a, GridFace(10, 5, 5, true), b, 0, 0, kUp, 0, 0, unused));
    ASSERT_EQ(net.GetCLineSize(), 3u);
    EXPECT_TRUE(net.GetCLine(2).norm.Equals(n, 1e-15));
    EXPECT_EQ(net.GetCLine(2).type, 0);
    ASSERT_TRUE(net.CreateCLineByInterPlane(&m, Pnt3(5.2, 2.3, 0), GridFace(10, 5, 2, true), Pnt3(6, 2.3, 0), 0, 0,
                                            kUp));
    ASSERT_EQ(net.GetCLineSize(), 4u);
    EXPECT_EQ(net.GetCLine(3).type, 7);
    EXPECT_TRUE(net.GetCLine(3).norm.Equals(n, 1e-15));
}
