// Inserting control points on the sphere: plain lines split by kind, the click on an end, the
// regenerated region of open and closed splines, dart splines, the pending records and undo through
// the real history. Every refusal leaves the saved records byte for byte as they were.
#include "ui/edit3d/tests/CtrlPtEditFixture.h"

using namespace ctrlptfix;

namespace {

class Insert : public CtrlPtEdit {};

}  // namespace

TEST_F(Insert, PlainLinesSplitByKind) {
    const struct {
        int type;
        bool splits;
    } rows[] = {
        {C3DLine::kCuttingLine, true}, {C3DLine::kDart, true},        {C3DLine::kInnerDart, false},
        {C3DLine::kFitSpline, false},  {C3DLine::kCentral, false},    {C3DLine::kBaseFeature, false},
        {C3DLine::kTuck, false},       {C3DLine::kBoundary, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.type);
        Net().Clear();
        const int i = ForceLine(Surface(-1, 0.1, 1), Surface(1, 0.1, 1), r.type);
        Net().GetCLine(unsigned(i)).symLine = true;
        const C3DLine L = Net().GetCLine(unsigned(i));
        const At at = Middle(i);
        const std::string before = Saved();
        Pending().cutlines.Clear();
        EXPECT_EQ(E().InsertPointInCLine(at.p, at.face, i), r.splits);
        if (!r.splits) {
            EXPECT_EQ(Saved(), before);
            EXPECT_TRUE(Pending().cutlines.lines.empty());
            continue;
        }
        ASSERT_EQ(Net().GetCLineSize(), 2u);
        const C3DLine &A = Net().GetCLine(0), &B = Net().GetCLine(1);
        EXPECT_LT((A.cpt[0] - L.cpt[0]).GetLength(), 1e-9);
        EXPECT_LT((B.cpt[1] - L.cpt[1]).GetLength(), 1e-9);
        EXPECT_LT((A.cpt[1] - B.cpt[0]).GetLength(), 1e-9);
        EXPECT_LT((A.cpt[1] - at.p).GetLength(), 1e-6);
        EXPECT_TRUE(A.symLine && B.symLine);
        EXPECT_EQ(A.type, r.type);
        // The split line as removed, then both halves as added.
        const _CutlineSet& set = Pending().cutlines;
        ASSERT_EQ(V(set.lineKinds), (std::vector<int>{4, 3, 3}));
        EXPECT_EQ(set.lines[0].id, L.id);
        EXPECT_EQ(set.lines[1].id, A.id);
        EXPECT_EQ(set.lines[2].id, B.id);
    }
}

TEST_F(Insert, AClickSplitsAPlainLineAndUndoGivesTheLineBack) {
    const int i = AddLine(Surface(-1, 0.1, 1), Surface(1, 0.1, 1));
    const int crosser = AddLine(Surface(-0.5, -1, 1), Surface(-0.5, 1, 1));
    Net().MakeLineLinks(true, true);
    const C3DLine L = Net().GetCLine(unsigned(i));
    const int crosserId = Net().GetCLine(unsigned(crosser)).id;
    const std::string line = LineRecord(L);
    const std::string before = Saved();

    // On either end: refused, also where the snap would land on the line.
    for (int e = 0; e < 2; ++e) EXPECT_FALSE(E().InsertCtrlPoint(Screen(L.cpt[e]), i));
    EXPECT_FALSE(E().InsertCtrlPoint(Screen(Middle(i).p), -1));
    EXPECT_FALSE(E().InsertCtrlPoint(Screen(Middle(i).p), 7));
    // Far from the line: no snap.
    EXPECT_FALSE(E().InsertCtrlPoint(Screen(Surface(0, -0.6, 1).p), i));
    EXPECT_EQ(Saved(), before);
    EXPECT_TRUE(Pending().cutlines.lines.empty());

    ASSERT_TRUE(E().InsertCtrlPoint(Screen(Middle(i).p), i));
    EXPECT_EQ(IndexOf(L.id), -1);
    ASSERT_EQ(Net().GetCLineSize(), 3u);
    EXPECT_EQ(E().RecordCutlineStep(), 1);
    EXPECT_EQ(LastCodes(), (std::vector<int>{2}));
    E().UnDo();
    ASSERT_EQ(Net().GetCLineSize(), 2u);
    ASSERT_GE(IndexOf(L.id), 0);
    EXPECT_EQ(LineRecord(Net().GetCLine(unsigned(IndexOf(L.id)))), line);
    EXPECT_TRUE(Named(L.id));
    const C3DLine& c = Net().GetCLine(unsigned(IndexOf(crosserId)));
    EXPECT_EQ(std::count(c.interClineIds.begin(), c.interClineIds.end(), L.id), 1);
    E().ReDo();
    EXPECT_EQ(IndexOf(L.id), -1);
    EXPECT_EQ(Net().GetCLineSize(), 3u);
}

TEST_F(Insert, SplineRegionsAreClampedOnOpenAndWrapOnClosedSplines) {
    const struct {
        bool closed;
        int segment;       // the clicked line
        int newAt;         // where the new point lands
        std::vector<int> kept;  // new segments that keep an old path: (new, old)
    } rows[] = {
        {false, 0, 1, {3, 2, 4, 3, 5, 4}},  // near the start: regenerated from point 0
        {false, 2, 3, {0, 0, 5, 4}},
        {false, 4, 5, {0, 0, 1, 1, 2, 2}},  // near the end: up to the last point
        {true, 5, 6, {1, 1, 2, 2, 3, 3}},   // the closing line: the point is appended, the region wraps
        {true, 0, 1, {3, 2, 4, 3, 5, 4}},   // the region runs back over the seam
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << (r.closed ? "closed " : "open ") << r.segment);
        M().Get3DSplineArray().clear();
        Net().Clear();
        std::vector<At> at;
        if (r.closed) {
            for (int k = 0; k < 6; ++k) {
                const double a = 2 * M_PI * k / 6;
                at.push_back(Surface(0.6 * std::cos(a), 0.6 * std::sin(a), 1));
            }
            at.push_back(at.front());
        } else {
            at = Arc(6, 1);
        }
        const int s = AddSpline(at, r.closed);
        ASSERT_EQ(Spline(s).IsClosed(), r.closed);
        const C3DSpline old = Spline(s);
        std::vector<C3DLine> oldLines;
        for (unsigned k = 0; k < old.m_ClineIds.size(); ++k) oldLines.push_back(LineOf(s, int(k)));
        const At click = Middle(IndexOf(old.m_ClineIds[unsigned(r.segment)]));
        Pending().cutlines.Clear();

        ASSERT_TRUE(E().InsertCtrlPtInFitSpline(click.p, click.face, s, old.m_ClineIds[unsigned(r.segment)]));
        const C3DSpline& now = Spline(s);
        EXPECT_EQ(now.GetCtrlPtCount(), 7);
        EXPECT_EQ(now.IsClosed(), r.closed);
        EXPECT_EQ(now.GetID(), old.GetID());
        EXPECT_LT((now.GetCtrlPt(r.newAt) - click.p).GetLength(), 1e-12);
        EXPECT_EQ(now.GetCtrlFaceIdx(r.newAt), click.face);
        ExpectSplineLinesJoin(s);
        for (unsigned k = 0; k + 1 < r.kept.size(); k += 2) {
            const C3DLine& kept = LineOf(s, r.kept[k]);
            const C3DLine& was = oldLines[unsigned(r.kept[k + 1])];
            EXPECT_NE(kept.id, was.id);
            ASSERT_EQ(kept.ipts.size(), was.ipts.size()) << "segment " << r.kept[k];
            for (unsigned j = 0; j < kept.ipts.size(); ++j) EXPECT_TRUE(IsSamePnt3(kept.ipts[j], was.ipts[j]));
        }
        // Every old line recorded as removed, every new one as added; the spline before, the marker,
        // the spline after.
        const _CutlineSet& set = Pending().cutlines;
        EXPECT_EQ(std::count(set.lineKinds.begin(), set.lineKinds.end(), 4), long(old.m_ClineIds.size()));
        EXPECT_EQ(std::count(set.lineKinds.begin(), set.lineKinds.end(), 3), long(now.m_ClineIds.size()));
        EXPECT_EQ(V(set.splineKinds), (std::vector<int>{5, -1, 5}));
        EXPECT_EQ(set.splines[0].GetCtrlPtCount(), 6);
        EXPECT_EQ(set.splines[2].GetCtrlPtCount(), 7);
        for (int id : old.m_ClineIds) EXPECT_EQ(IndexOf(id), -1);
    }
}

TEST_F(Insert, TwoInsertsMakeOneStepThatUndoTakesBackWhole) {
    const int s = AddSpline(Arc(4, 1));
    const C3DSpline old = Spline(s);
    const std::vector<int> ids = Ids();
    for (int round = 0; round < 2; ++round) {
        const int id = Spline(s).m_ClineIds[0];
        const At click = Middle(IndexOf(id));
        ASSERT_TRUE(E().InsertCtrlPtInFitSpline(click.p, click.face, s, id));
    }
    EXPECT_EQ(Spline(s).GetCtrlPtCount(), 6);
    // The marker once, the second state in place of the first.
    EXPECT_EQ(V(Pending().cutlines.splineKinds), (std::vector<int>{5, -1, 5}));
    EXPECT_EQ(Pending().cutlines.splines[2].GetCtrlPtCount(), 6);
    EXPECT_EQ(E().RecordCutlineStep(), 1);
    E().UnDo();
    EXPECT_EQ(Ids(), ids);
    ASSERT_EQ(M().GetFitsplineVarraySize(), 1);
    EXPECT_EQ(Spline(0).GetCtrlPtCount(), 4);
    EXPECT_EQ(V(Spline(0).m_ClineIds), V(old.m_ClineIds));
    E().ReDo();
    EXPECT_EQ(Spline(0).GetCtrlPtCount(), 6);
    ExpectSplineLinesJoin(0);
    E().UnDo();
    EXPECT_EQ(Ids(), ids);
}

TEST_F(Insert, ADartSplineStaysADartAndIsRefusedWhereItWouldCrossALine) {
    const int s = AddSpline(Arc(4, 1), false, true);
    for (int id : Spline(s).m_ClineIds) Net().GetCLineById(id)->type = C3DLine::kDart;
    int id = Spline(s).m_ClineIds[1];
    At click = Middle(IndexOf(id));
    ASSERT_TRUE(E().InsertCtrlPtInFitSpline(click.p, click.face, s, id));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(LineOf(s, k).type, C3DLine::kDart) << k;
    Pending().cutlines.Clear();

    // A line across the dart, as a file may hold it: the regenerated lines would cross it.
    id = Spline(s).m_ClineIds[1];
    const C3DLine& seg = Net().GetCLine(unsigned(IndexOf(id)));
    const Pnt3 mid = Middle(IndexOf(id)).p;
    const Pnt3 side = (seg.cpt[1] - seg.cpt[0]).Cross(mid).Normalize() * 30.0;
    ForceLine(Surface(mid.x + side.x, mid.y + side.y, mid.z + side.z),
              Surface(mid.x - side.x, mid.y - side.y, mid.z - side.z), C3DLine::kCuttingLine);
    const std::string before = Saved();
    click = Middle(IndexOf(id));
    EXPECT_FALSE(E().InsertCtrlPtInFitSpline(click.p, click.face, s, id));
    EXPECT_EQ(Saved(), before);
    EXPECT_TRUE(Pending().cutlines.lines.empty() && Pending().cutlines.splines.empty());
}
