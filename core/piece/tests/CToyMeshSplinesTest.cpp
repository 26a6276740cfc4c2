// The spline and line lists of a piece: index edge cases of every list edit, breaking and joining
// splines, rebuilding the lines, and the sampling of a spline into its line.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PieceFixtures.h"
#include "qorb/PLines.h"

using namespace qorb;
using namespace piece_fixtures;

namespace {

// A piece with n open splines i: (i, 0) -> (i, 1) -> (i, 2) -> (i, 3) -> (i, 4), each with its line
// (clineId = 100 + i, so the lines can be told apart).
CToyMesh Columns(int n) {
    // Spline i and line i form a pair, so both lists grow together here. The x of a spline's first
    // control point and the id of its line then show, after an edit, which records stayed and in
    // what order.
    CToyMesh t;
    for (int i = 0; i < n; ++i) {
        t.m_SplineVarray.push_back(Spline({Pnt3(i, 0, 0), Pnt3(i, 1, 0), Pnt3(i, 2, 0), Pnt3(i, 3, 0), Pnt3(i, 4, 0)}));
        CLineArray2D line;
        t.ConvertSpl2Lines(t.m_SplineVarray[i], line);
        line.clineId = 100 + i;
        t.m_LineArr.push_back(line);
    }
    return t;
}

// The x of each spline's first control point and each line's id, to see what moved where.
std::vector<double> SplineXs(const CToyMesh& t) {
    std::vector<double> v;
    for (int i = 0; i < t.GetSplineSize(); ++i) v.push_back(t.GetSpline(i).p(0).x);
    return v;
}
std::vector<int> LineIds(const CToyMesh& t) {
    std::vector<int> v;
    for (int i = 0; i < t.GetLineSize(); ++i) v.push_back(t.GetLine(i).clineId);
    return v;
}

void ExpectPoints(const CSpline& s, std::initializer_list<Pnt3> pts) {
    // A fatal assertion returns from this helper, so a spline with too few points is not read past
    // its end. The tolerance of 0 below demands the exact control points, not resampled ones.
    ASSERT_EQ(s.size(), int(pts.size()));
    int i = 0;
    for (const Pnt3& p : pts) EXPECT_PNT_NEAR(s.p(i++), p, 0);
}

}  // namespace

// Runs every case on a fresh piece of three splines and compares the return value and both lists.
// A refused call must leave {0, 1, 2} and {100, 101, 102} as they were, so a check made halfway
// through an edit would show up here.
TEST(ToyMeshSplines, IndexEdgeCasesChangeNothingOnRefusal) {
    // x = 9 and id 9 occur nowhere in the three columns, so an inserted record can be told from
    // the existing ones.
    CSpline extra = Spline({Pnt3(9, 0, 0), Pnt3(9, 1, 0)});
    CLineArray2D extraLine;
    extraLine.clineId = 9;
    struct Case {
        const char* name;
        std::function<int(CToyMesh&)> run;
        // Inserting and breaking return 1 or -1, while the deletes and the join return a bool,
        // cast to 1 or 0 by the lambdas.
        int result;
        std::vector<double> xs;  // splines after
        std::vector<int> ids;    // lines after
    } cases[] = {
        {"insert spline at the count appends", [&](CToyMesh& t) { return t.InsertOneSpline(3, extra, false); }, 1,
         {0, 1, 2, 9}, {100, 101, 102}},
        {"insert spline at 0", [&](CToyMesh& t) { return t.InsertOneSpline(0, extra, true); }, 1, {9, 0, 1, 2},
         {100, 101, 102}},
        {"insert spline at count + 1", [&](CToyMesh& t) { return t.InsertOneSpline(4, extra, false); }, -1,
         {0, 1, 2}, {100, 101, 102}},
        {"insert spline at -1", [&](CToyMesh& t) { return t.InsertOneSpline(-1, extra, false); }, -1, {0, 1, 2},
         {100, 101, 102}},
        {"insert line at 1", [&](CToyMesh& t) { return t.InsertLines(&t.m_LineArr.Write(), 1, extraLine); }, 1, {0, 1, 2},
         {100, 9, 101, 102}},
        {"insert line at count + 1", [&](CToyMesh& t) { return t.InsertLines(&t.m_LineArr.Write(), 4, extraLine); }, -1,
         {0, 1, 2}, {100, 101, 102}},
        {"insert line into no list", [&](CToyMesh& t) { return t.InsertLines(nullptr, 0, extraLine); }, -1,
         {0, 1, 2}, {100, 101, 102}},
        {"delete {2, 2, 0}",
         [&](CToyMesh& t) {
             // The repeated 2 counts once: splines 2 and 0 go and spline 1 remains. The lines all
             // stay, so a caller of DelOneSpl has to bring the line list back in step itself.
             cvector<int> l;
             for (int i : {2, 2, 0}) l.push_back(i);
             return int(t.DelOneSpl(0, &l));
         },
         1, {1}, {100, 101, 102}},
        {"delete an index equal to the count",
         [&](CToyMesh& t) {
             // Index 0 is valid and 3 is one past the end. The whole list is refused, so spline 0
             // survives as well.
             cvector<int> l;
             for (int i : {0, 3}) l.push_back(i);
             return int(t.DelOneSpl(0, &l));
         },
         0, {0, 1, 2}, {100, 101, 102}},
        {"delete a negative index",
         [&](CToyMesh& t) {
             // One element with the value -1. The first argument, 0, would be a valid index, yet
             // spline 0 stays: the list decides what is deleted.
             cvector<int> l(1, -1);
             return int(t.DelOneSpl(0, &l));
         },
         0, {0, 1, 2}, {100, 101, 102}},
        {"delete old boundary {0, 2}",
         [&](CToyMesh& t) {
             cvector<int> l;
             for (int i : {0, 2}) l.push_back(i);
             bool ok = t.DeleteOldBoundary(l);
             EXPECT_EQ(l[0], 2) << "the caller's list is sorted descending";
             return int(ok);
         },
         1, {1}, {101}},
        {"delete old boundary beyond the lines",
         [&](CToyMesh& t) {
             // Now there are three splines but two lines. Index 2 fits the splines only, and the
             // call must refuse before it removes the spline.
             t.m_LineArr.pop_back();
             cvector<int> l(1, 2);
             return int(t.DeleteOldBoundary(l));
         },
         0, {0, 1, 2}, {100, 101}},
        {"break a spline out of range", [&](CToyMesh& t) { return t.BreakSplineCtrlPt(Pnt3(0, 2, 0), 3, 0.1); }, -1,
         {0, 1, 2}, {100, 101, 102}},
        {"break at the end of an open spline",
         [&](CToyMesh& t) { return t.BreakSplineCtrlPt(Pnt3(1, 4, 0), 1, 0.1); }, -1, {0, 1, 2}, {100, 101, 102}},
        {"break with no control point within the tolerance",
         [&](CToyMesh& t) { return t.BreakSplineCtrlPt(Pnt3(1, 2.1, 0), 1, 0.1); }, -1, {0, 1, 2}, {100, 101, 102}},
        {"join an index out of range",
         [&](CToyMesh& t) {
             cvector<int> l;
             for (int i : {0, 3}) l.push_back(i);
             return int(t.ConvertSpls2One(l, 0));
         },
         0, {0, 1, 2}, {100, 101, 102}},
        {"join splines that do not meet",
         [&](CToyMesh& t) {
             // Columns 0 and 1 run parallel at a distance of 1, so no end of one touches an end of
             // the other.
             cvector<int> l;
             for (int i : {0, 1}) l.push_back(i);
             return int(t.ConvertSpls2One(l, 0));
         },
         0, {0, 1, 2}, {100, 101, 102}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CToyMesh t = Columns(3);
        EXPECT_EQ(c.run(t), c.result);
        EXPECT_EQ(SplineXs(t), c.xs);
        EXPECT_EQ(LineIds(t), c.ids);
    }
}

TEST(ToyMeshSplines, AddingSplinesAndLines) {
    CToyMesh t;
    // Five points, the last repeating the first. In mode 4 the spline closes by itself, so
    // AddOneSpl drops the repeated point, and does so in the caller's object too.
    CSpline closed = Spline({Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(1, 1, 0), Pnt3(0, 1, 0), Pnt3(0, 0, 0)}, 4);
    t.AddOneSpl(closed, false);
    EXPECT_EQ(t.GetSpline(0).size(), 4);
    EXPECT_EQ(closed.size(), 4) << "the caller's spline loses the point too";
    // The same repetition in an open spline is real geometry and has to stay, so all three points
    // are kept.
    CSpline open = Spline({Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(0, 0, 0)});
    t.AddOneSpl(open, false);
    EXPECT_EQ(t.GetSpline(1).size(), 3);
    for (int i = 0; i < 3; ++i) t.AddLines(CLineArray2D());
    EXPECT_EQ(t.GetLineSize(), 3);
    // Three single appends end with room for four, as doubling from one gives: 1, 2, 4.
    EXPECT_EQ(t.m_LineArr.capacity(), 4u);
}

TEST(ToyMeshSplines, BreakingAtAControlPoint) {
    {
        SCOPED_TRACE("open spline of 5 at its middle");
        CToyMesh t = Columns(3);
        t.GetSpline(1).SetSplineGenerateMd(3);
        // The picked point lies 0.05 from control point 2 at y = 2, inside the tolerance of 0.1.
        // The cut is made at the control point, not at the picked point, so both parts hold
        // exactly (1, 2, 0) and five points become three and three.
        ASSERT_EQ(t.BreakSplineCtrlPt(Pnt3(1, 2.05, 0), 1, 0.1), 1);
        ASSERT_EQ(t.GetSplineSize(), 4);
        ASSERT_EQ(t.GetLineSize(), 4);
        ExpectPoints(t.GetSpline(1), {Pnt3(1, 0, 0), Pnt3(1, 1, 0), Pnt3(1, 2, 0)});
        ExpectPoints(t.GetSpline(2), {Pnt3(1, 2, 0), Pnt3(1, 3, 0), Pnt3(1, 4, 0)});
        EXPECT_EQ(t.GetSpline(2).GetSplineGenerateMd(), 3);
        EXPECT_EQ(LineIds(t), (std::vector<int>{100, -1, -1, 102})) << "both parts get new line records";
        const CLineArray2D& l = t.GetLine(2);
        EXPECT_NEAR(l.segments[0].y, 2, 1e-12);
        EXPECT_NEAR(l.segments[l.segments.size() - 1].w, 4, 1e-12);
        EXPECT_NEAR(t.GetLine(1).segments[t.GetLine(1).segments.size() - 1].w, 2, 1e-12);
    }
    {
        SCOPED_TRACE("closed spline of 4 at point 2");
        CToyMesh t = Columns(1);
        t.m_SplineVarray.push_back(Spline({Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(1, 1, 0), Pnt3(0, 1, 0)}, 4, 2));
        // Columns(1) made one line for one spline; the added closed spline needs its own so that
        // index 1 exists in both lists. Id 7 then shows whether the record is replaced.
        t.AddLines(CLineArray2D());
        t.GetLine(1).clineId = 7;
        ASSERT_EQ(t.BreakSplineCtrlPt(Pnt3(1, 1, 0), 1, 0.01), 1);
        // Cutting a closed spline once opens it and adds no second spline. The points are rotated
        // to start at the cut, 2, 3, 0, 1, and point 2 is repeated at the end, giving five points
        // in mode 1.
        ASSERT_EQ(t.GetSplineSize(), 2);
        ExpectPoints(t.GetSpline(1), {Pnt3(1, 1, 0), Pnt3(0, 1, 0), Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(1, 1, 0)});
        EXPECT_EQ(t.GetSpline(1).GetMode(), 1u);
        EXPECT_EQ(t.GetSpline(1).GetSplineGenerateMd(), 2);
        EXPECT_EQ(t.GetLine(1).clineId, -1);
        EXPECT_GT(t.GetLine(1).segments.size(), 4u);
    }
}

TEST(ToyMeshSplines, JoiningKeepsTheListsInStep) {
    CToyMesh t = Columns(3);
    // Spline 2 continues spline 0 from its end.
    t.GetSpline(2) = Spline({Pnt3(0, 4, 0), Pnt3(1, 5, 0), Pnt3(2, 6, 0)}, 1, 4);
    // The two splines carry different values, 3 and 4, so the joined one shows which of them it
    // took.
    t.GetSpline(0).SetSplineGenerateMd(3);
    cvector<int> sel;
    sel.push_back(0);
    sel.push_back(2);
    ASSERT_TRUE(t.ConvertSpls2One(sel, 0));
    // Both selected splines leave the lists and the joined one is appended. What was index 1 is
    // now 0, so indices held from before the join are stale.
    ASSERT_EQ(t.GetSplineSize(), 2);
    ASSERT_EQ(t.GetLineSize(), 2);
    EXPECT_EQ(LineIds(t), (std::vector<int>{101, -1}));
    const CSpline& j = t.GetSpline(1);
    EXPECT_PNT_NEAR(j.p(0), Pnt3(0, 0, 0), 0);
    EXPECT_PNT_NEAR(j.pBack(), Pnt3(2, 6, 0), 0);
    EXPECT_EQ(j.GetSplineGenerateMd(), 3) << "from the first selected spline";
    EXPECT_NEAR(t.GetLine(1).segments[t.GetLine(1).segments.size() - 1].w, 6, 1e-12);
}

TEST(ToyMeshSplines, RebuildingTheLinesAndTheSplines) {
    CToyMesh t = Columns(2);
    t.m_SeamLines2D.push_back(CLineArray2D());
    t.ConvertAllSpls2Lines();
    EXPECT_EQ(t.m_SeamLines2D.size(), 0u);
    // The records are built anew, so ids 100 and 101 are lost, and the seam lines are emptied as
    // well.
    EXPECT_EQ(LineIds(t), (std::vector<int>{-1, -1}));
    EXPECT_GT(t.GetLine(1).segments.size(), 10u);

    // Growing a line list within its storage must not bring back the lines that were there.
    cvector<CLineArray2D> lines;
    lines.reserve(4);
    lines.resize(3);
    lines[2].clineId = 55;
    lines.resize(1);
    t.ConvertSplines2Lines(t.m_SplineVarray, lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].clineId, -1);

    CPLines pl;
    CPLineSeg a, b;
    // Both index runs contain point 2, so neighbouring splines share that end. With points (i, i *
    // i) the second run, {2, 3}, becomes (2, 4) and (3, 9).
    for (int i : {0, 1, 2}) a.Add(i);
    for (int i : {2, 3}) b.Add(i);
    pl.Add(a);
    pl.Add(b);
    cvector<Pnt3> pts;
    for (int i = 0; i < 4; ++i) pts.push_back(Pnt3(i, i * i, 0));
    t.ConvertZShape2Spline(&pl, &pts);
    ASSERT_EQ(t.GetSplineSize(), 2);
    ExpectPoints(t.GetSpline(1), {Pnt3(2, 4, 0), Pnt3(3, 9, 0)});
    EXPECT_EQ(t.GetSpline(0).GetMode(), 1u);
    EXPECT_EQ(t.GetLineSize(), 2) << "the lines stay";

    // Index 4 is one past the four points. The two good runs are still in the list, yet the call
    // replaces nothing.
    CPLineSeg bad;
    bad.Add(0);
    bad.Add(4);
    pl.Add(bad);
    t.ConvertZShape2Spline(&pl, &pts);
    EXPECT_EQ(t.GetSplineSize(), 2) << "a point index out of range changes nothing";

    t.m_3DCline.AddCLine(C3DLine());
    t.Create3DCline();
    EXPECT_EQ(t.Get3DCline().clines.size(), 0u);
}

TEST(ToyMeshSplines, SamplingASplineIntoItsLine) {
    CToyMesh t;
    struct Case {
        const char* name;
        CSpline spl;
        unsigned segments;
        Pnt4 first, last;  // the first and last segment; -1: not compared
    } cases[] = {
        {"two close points give one segment", Spline({Pnt3(0, 0, 0), Pnt3(0.001, 0, 0)}), 1, Pnt4(0, 0, 0.001, 0),
         Pnt4(0, 0, 0.001, 0)},
        {"three collinear points: 2 spans of 13 samples", Spline({Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(2, 0, 0)}), 26,
         Pnt4(0, 0, -1, 0), Pnt4(-1, 0, 2, 0)},
        {"closed square ends at its first point",
         Spline({Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(1, 1, 0), Pnt3(0, 1, 0)}, 4), 4 * 13, Pnt4(0, 0, -1, 0),
         Pnt4(-1, 0, 0, 0)},
        {"samples within 0.005 merge", Spline({Pnt3(0, 0, 0), Pnt3(0.01, 0, 0), Pnt3(0.02, 0, 0)}), 4,
         Pnt4(0, 0, -1, 0), Pnt4(-1, 0, 0.02, 0)},
    };
    // Three collinear points give 2 spans of 13 steps, hence 26 segments; the closed square has 4
    // spans, hence 52. In the merging case evenly spaced steps are about 0.00077 long, so 7 are
    // needed to reach 0.005: three segments use 21 of the 26 steps and a shorter fourth takes the
    // rest.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLineArray2D line;
        // Values other than the defaults, to show that ConvertSpl2Lines replaces the segments but
        // keeps the id and direction of the record it is given.
        line.clineId = 8;
        line.direction = 1;
        t.ConvertSpl2Lines(c.spl, line);
        ASSERT_EQ(line.segments.size(), c.segments);
        EXPECT_EQ(line.clineId, 8);
        EXPECT_EQ(line.direction, 1);
        const Pnt4& f = line.segments[0];
        const Pnt4& l = line.segments[line.segments.size() - 1];
        EXPECT_NEAR(f.x, c.first.x, 1e-9);
        EXPECT_NEAR(f.y, c.first.y, 1e-9);
        if (c.first.z >= 0) {
            EXPECT_NEAR(f.z, c.first.z, 1e-4);
        }
        if (c.last.x >= 0) {
            EXPECT_NEAR(l.x, c.last.x, 1e-4);
        }
        EXPECT_NEAR(l.z, c.last.z, 1e-9);
        EXPECT_NEAR(l.w, c.last.w, 1e-9);
        // Each start must equal the previous end exactly, without tolerance. The length check
        // leaves out the last segment, which runs to the spline's end however near that is.
        for (unsigned s = 1; s < line.segments.size(); ++s) {
            EXPECT_EQ(line.segments[int(s)].x, line.segments[int(s) - 1].z) << "segments run on";
            if (s + 1 < line.segments.size()) {
                EXPECT_GE(std::hypot(line.segments[int(s)].z - line.segments[int(s)].x,
                                     line.segments[int(s)].w - line.segments[int(s)].y),
                          0.005);
            }
        }
    }
    {
        SCOPED_TRACE("an empty spline leaves the line; divisions are recomputed");
        CLineArray2D line;
        line.segments.push_back(Pnt4(0, 0, 4, 0));
        t.ConvertSpl2Lines(CSpline(), line);
        EXPECT_EQ(line.segments.size(), 1u);
        // Four divisions have three inner points. On a line of length 8 they lie at 2, 4 and 6, so
        // the middle one is at x = 4.
        line.divisions = 4;
        t.ConvertSpl2Lines(Spline({Pnt3(0, 0, 0), Pnt3(8, 0, 0)}), line);
        ASSERT_EQ(line.divPoints.size(), 3u);
        EXPECT_NEAR(line.divPoints[1].x, 4, 1e-9);
    }
}
