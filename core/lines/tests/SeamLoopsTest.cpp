// Loops, darts, point-like lines, end points on other lines, and breaking a line in two.
#include <gtest/gtest.h>

#include "core/lines/tests/CutLineFixtures.h"

using namespace cutfix;

namespace {

const Pnt3 A(2.3, 2.2, 0), B(7.6, 2.4, 0), C(5.1, 7.7, 0);

// The sides run head to tail from A through B and C back to A and share exact corner points, so
// each end finds a partner once links are built.
CSeamLine Triangle(const ZBaseMesh& m) {
    return Network({Section(m, A, B, 1), Section(m, B, C, 2), Section(m, C, A, 3)});
}

}  // namespace

TEST(SeamLoops, OpenLinesBecomeDartsAndClosedLoopsStay) {
    ZBaseMesh m = Grid();
    CSeamLine loop = Triangle(m);
    loop.MakeLineLinks(true, false);
    loop.DleLinesNotInClosedLoop();
    ASSERT_EQ(loop.GetCLineSize(), 3u);
    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(loop.GetCLine(i).type, C3DLine::kCuttingLine);

    // A spur with a free end, and a line whose far end meets only a dart.
    CSeamLine net = Triangle(m);
    net.AddCLine(Section(m, A, Pnt3(1.1, 8.3, 0), 4));
    net.AddCLine(Section(m, C, Pnt3(8.8, 8.8, 0), 5));
    net.AddCLine(Section(m, Pnt3(8.8, 8.8, 0), Pnt3(9.4, 6.1, 0), 6, 0, C3DLine::kDart));
    net.MakeLineLinks(true, false);
    net.DleLinesNotInClosedLoop();
    ASSERT_EQ(net.GetCLineSize(), 6u);
    // Types by position: 0 is a cutting line, 1 a dart. Open lines are retyped rather than
    // deleted, so all six remain.
    const int expected[6] = {0, 0, 0, 1, 1, 1};
    for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(net.GetCLine(i).type, expected[i]) << "line " << i;
}

TEST(SeamLoops, RemovedPointLinesLeaveNoCrossingBehind) {
    ZBaseMesh m = Grid();
    CSeamLine net = Triangle(m);
    C3DLine dot;
    dot.id = 7;
    dot.type = 0;
    dot.layer = 0;
    // Both ends share one point and one face and no edge is crossed, which makes the line
    // point-like.
    dot.cpt[0] = dot.cpt[1] = Pnt3(4.1, 4.1, 0);
    dot.cf[0] = dot.cf[1] = FaceOf(m, dot.cpt[0]);
    net.AddCLine(dot);
    net.GetCLine(0).interp.push_back(Pnt3(4.1, 4.1, 0));
    net.GetCLine(0).interClineIds.push_back(7);
    net.GetCLine(0).interpInFIds.push_back(dot.cf[0]);
    for (int form = 0; form < 2; ++form) {
        // Each way of removal gets a fresh copy, so the second also starts with the point line
        // present.
        CSeamLine copy = net;
        copy.MakeLineLinks(true, false);
        if (form == 0)
            copy.DeletePointCLines();
        else
            copy.DleLinesNotInClosedLoop();
        EXPECT_EQ(copy.GetCLineSize(), 3u);
        EXPECT_FALSE(copy.IsCLineExist(7));
        EXPECT_EQ(copy.GetCLine(0).GetInterPtCount(), 0) << "form " << form;
        EXPECT_EQ(copy.GetCLine(0).interpInFIds.size(), 0u);
    }
}

TEST(SeamLoops, EndPointOnTheMiddleOfAnotherLine) {
    ZBaseMesh m = Grid();
    CSeamLine net = Network({Section(m, Pnt3(0.5, 5.3, 0), Pnt3(9.5, 5.3, 0), 1),
                             Section(m, Pnt3(6.2, 1.5, 0), Pnt3(6.2, 5.3, 0), 3)});
    for (unsigned i = 0; i < 2; ++i) net.ComputeInterPointsWith(net.GetCLine(i), &m, true);
    net.ClearEndPointInformation();
    net.JudgeEndPointOnOtherCline(&m);
    const C3DLine& t = net.GetCLine(1);
    EXPECT_FALSE(t.cptOnCline[0]);
    // Index 0 is the start and 1 the end; only the end at (6.2, 5.3) touches the other line.
    ASSERT_TRUE(t.cptOnCline[1]);
    ASSERT_EQ(t.cptOnClineIds[1].size(), 1u);
    // The list holds the other line's id, 1, not its position, 0.
    EXPECT_EQ(t.cptOnClineIds[1][0], 1);
    // The ratio is measured from the other line's start: 5.7 of its length 9, about 0.633.
    EXPECT_NEAR(t.cptOnClineRatios[1][0], (6.2 - 0.5) / 9.0, 1e-9);
    EXPECT_FALSE(net.GetCLine(0).cptOnCline[0] || net.GetCLine(0).cptOnCline[1]);
}

TEST(SeamLoops, BreakingInAMiddleFace) {
    ZBaseMesh m = Grid();
    // The crossings lie at x = 4.7 and x = 7.3, so a break at x = 5.55 leaves exactly one on each
    // piece.
    CSeamLine net = Network({Section(m, Pnt3(0.5, 5.3, 0), Pnt3(9.5, 5.3, 0), 1),
                             Section(m, Pnt3(4.7, 0.5, 0), Pnt3(4.7, 9.5, 0), 2),
                             Section(m, Pnt3(7.3, 9.5, 0), Pnt3(7.3, 0.5, 0), 3)});
    for (unsigned i = 0; i < 3; ++i) net.ComputeInterPointsWith(net.GetCLine(i), &m, true);
    // Copied after the crossings are computed, since the pieces inherit them from the line passed
    // in.
    const C3DLine H = net.GetCLine(0);
    // Lies 0.01 off the line on purpose: the break must land on the line itself, at y = 5.3, not
    // at the given point.
    const Pnt3 P(5.55, 5.31, 0);
    const int face = FaceOf(m, Pnt3(5.55, 5.3, 0));
    C3DLine first, second;
    const int maxId = net.GetMaxId();
    ASSERT_TRUE(net.BreakOneClineIntoTwo(H, P, face, first, second));
    EXPECT_EQ(first.id, maxId + 1);
    EXPECT_EQ(second.id, maxId + 2);
    EXPECT_EQ(net.GetCLineSize(), 3u);  // the caller replaces the line
    EXPECT_LT((first.cpt[1] - Pnt3(5.55, 5.3, 0)).GetLength(), 1e-9);
    EXPECT_TRUE(linefix::Same(first.cpt[1], second.cpt[0]));
    EXPECT_EQ(first.cf[1], face);
    EXPECT_EQ(second.cf[0], face);
    // The break point is stored as an end of both pieces, not as an edge point, so the total does
    // not grow.
    EXPECT_EQ(first.ipts.size() + second.ipts.size(), H.ipts.size());
    for (const Pnt3& p : first.ipts) EXPECT_LT(p.x, 5.55);
    for (const Pnt3& p : second.ipts) EXPECT_GT(p.x, 5.55);
    // End faces are kept in cf, so ifs holds just the faces between successive edges, one fewer
    // than the edges.
    EXPECT_EQ(first.ifs.size() + 1, first.edges.size());
    EXPECT_EQ(second.ifs.size() + 1, second.edges.size());
    // Each piece takes the crossing on it, and the crossing lines now name that piece.
    ASSERT_EQ(first.GetInterPtCount(), 1);
    EXPECT_EQ(first.interClineIds[0], 2);
    ASSERT_EQ(second.GetInterPtCount(), 1);
    EXPECT_EQ(second.interClineIds[0], 3);
    // The call edits the crossing lines inside the network, although the pieces themselves are not
    // yet in it.
    EXPECT_EQ(net.GetCLine(1).interClineIds[0], first.id);
    EXPECT_EQ(net.GetCLine(2).interClineIds[0], second.id);

    // Refused: other types and faces the line does not pass; the outputs stay untouched.
    C3DLine boundary = H;
    boundary.type = C3DLine::kBoundary;
    C3DLine keep = first;
    EXPECT_FALSE(net.BreakOneClineIntoTwo(boundary, P, face, first, second));
    EXPECT_FALSE(net.BreakOneClineIntoTwo(H, P, FaceOf(m, Pnt3(1.5, 1.5, 0)), first, second));
    EXPECT_EQ(first.id, keep.id);
    // A refused break uses up no ids.
    EXPECT_EQ(net.GetMaxId(), maxId + 2);
}

// A point past a hairpin: beyond the stretch in one face and before the stretch in the next.
TEST(SeamLoops, BreakingAtASharpBendEnds) {
    CSeamLine net;
    net.SetMaxId(5);
    C3DLine l;
    l.type = 0;
    l.id = 1;
    l.cpt[0] = Pnt3(1.5, 1.2, 0);
    l.cpt[1] = Pnt3(1.5, 1.8, 0);
    l.cf[0] = 0;
    l.cf[1] = 12;
    // The path goes out to x = 3 through face 10 and turns back through face 11. The point (3.5,
    // 1.6) projects at about 1.5 along the first stretch, past its end, and at about -0.5 along
    // the second, before its start. Each face therefore points to the other, and the call must
    // still settle on a break.
    l.ipts.push_back(Pnt3(2, 1.5, 0));
    l.ipts.push_back(Pnt3(3, 1.6, 0));
    l.ipts.push_back(Pnt3(2, 1.7, 0));
    l.edges.push_back(1);
    l.edges.push_back(2);
    l.edges.push_back(3);
    l.ifs.push_back(10);
    l.ifs.push_back(11);
    C3DLine first, second;
    ASSERT_TRUE(net.BreakOneClineIntoTwo(l, Pnt3(3.5, 1.6, 0), 10, first, second));
    EXPECT_EQ(first.id, 6);
    EXPECT_EQ(second.id, 7);
    // The bend belongs to both stretches, so either face is accepted.
    EXPECT_TRUE(first.cf[1] == 10 || first.cf[1] == 11);
    EXPECT_TRUE(linefix::Same(first.cpt[1], second.cpt[0]));
}
