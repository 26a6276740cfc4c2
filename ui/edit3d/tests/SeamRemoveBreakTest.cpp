// Removing selected cut lines and fit splines, and breaking fit splines, on a sphere: the filters of
// the selection, the crossing records left behind, the pending change set, the notches that go with
// their lines, failures that change nothing (the saved records compared byte for byte) and undo
// through the real history.
#include "ui/edit3d/tests/SeamEditFixture.h"

using namespace seamfix;

namespace {

class Removal : public SeamEdit {
protected:
    // 0 and 1 cross on layer 0, 2 on layer 1, 3 a boundary line, 4 on the hidden layer 2.
    void SetUp() override {
        SeamEdit::SetUp();
        AddLine(Surface(-1, 0, 1), Surface(1, 0, 1));
        AddLine(Surface(0, -1, 1), Surface(0, 1, 1));
        AddLine(Surface(-1, 0, -1), Surface(1, 0, -1), 1);
        AddLine(Surface(-1, 1, 0), Surface(-1, -1, 0));
        Net().GetCLine(3).type = C3DLine::kBoundary;
        AddLine(Surface(1, 1, 0), Surface(1, -1, 0), 2);
        Net().MakeLineLinks(true, true);
        for (const C3DLine& l : Net().clines) ids.push_back(l.id);
    }
    std::vector<int> ids;
};

}  // namespace

TEST_F(Removal, SelectionFiltersByKindLayerAndTool) {
    ASSERT_EQ(Net().GetCLineSize(), 5u);
    ASSERT_TRUE(std::count(Net().GetCLine(0).interClineIds.begin(), Net().GetCLine(0).interClineIds.end(), ids[1]));
    const struct {
        std::vector<int> sel;
        int mode;
        std::vector<int> removed;  // by position in ids
    } rows[] = {
        {{0, 0}, -1, {0}},      // twice selected, removed once
        {{3}, 18, {}},          // a boundary line never goes
        {{2}, -1, {}},          // another layer: only the merge and break tools take it
        {{2}, 18, {2}},
        {{2}, 3, {2}},
        {{4}, 18, {}},          // a hidden layer never goes
        {{-1, 1, 9}, -1, {1}},  // indices that name no line are passed over
    };
    const std::string before = Saved();
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::PrintToString(r.sel) + " mode " + std::to_string(r.mode));
        qorb::CSeamLine kept = Net();
        w.view->m_nToolMode = r.mode;
        E().m_selCLines.clear();
        for (int i : r.sel) E().m_selCLines.push_back(i);
        E().m_selCtrlPtIds.push_back(7);
        E().RemoveSelCutlines(false);
        const _CutlineSet& set = Pending().cutlines;
        ASSERT_EQ(set.lines.size(), r.removed.size());
        for (unsigned k = 0; k < r.removed.size(); ++k) {
            const int id = ids[unsigned(r.removed[k])];
            EXPECT_EQ(set.lines[k].id, id);
            EXPECT_EQ(set.lineKinds[k], 4);
            EXPECT_EQ(IndexOf(id), -1);
            EXPECT_FALSE(Named(id));
        }
        EXPECT_EQ(Net().GetCLineSize(), 5u - r.removed.size());
        if (r.removed.empty()) {
            EXPECT_EQ(Saved(), before);
        } else {
            // No pick id survives: they number line ends by index.
            EXPECT_TRUE(E().m_selCtrlPtIds.empty());
            EXPECT_TRUE(E().m_selCLines.empty());
        }
        Net() = kept;
        Pending().cutlines.Clear();
        E().m_selCtrlPtIds.clear();
    }
}

TEST_F(Removal, CrossingRecordsMoveIntoTheRecordedCopy) {
    const C3DLine crossed = Net().GetCLine(1);
    E().m_selCLines.push_back(0);
    E().RemoveSelCutlines(false);
    const C3DLine& recorded = Pending().cutlines.lines[0];
    // Line 1's crossing with the removed line comes along as a group naming line 1.
    bool group = false;
    for (const qorb::CInterSectInfoOfCline& g : recorded.interSectInfos)
        if (g.clineIds.size() == 1 && g.clineIds[0] == ids[1]) group = true;
    EXPECT_TRUE(group);
    const C3DLine& now = Net().GetCLine(unsigned(IndexOf(ids[1])));
    EXPECT_EQ(now.interClineIds.size() + 1, crossed.interClineIds.size());
    EXPECT_EQ(now.interp.size(), now.interClineIds.size());
    EXPECT_EQ(now.interpInFIds.size(), now.interClineIds.size());

    // Without a record the set stays as it was, but the crossings are cleaned all the same.
    Pending().cutlines.Clear();
    E().m_selCLines.push_back(IndexOf(ids[1]));
    E().RemoveSelCutlines(true);
    EXPECT_TRUE(Pending().cutlines.lines.empty());
    EXPECT_FALSE(Named(ids[1]));
}

TEST_F(Removal, NotchesGoWithTheirLinesAndComeBackWithUndo) {
    NotchOn(0, 5);
    NotchOn(1, 6);
    const std::vector<int> idsBefore = Ids();
    E().m_selCLines.push_back(0);
    E().m_selSplines.push_back(0);  // no spline: ignored
    E().RemoveSelCutlines(false);
    E().RemoveSelSplines(false);
    ASSERT_EQ(Piece().m_Notch3D.size(), 1u);
    EXPECT_EQ(Piece().m_Notch3D[0].markId, 6);
    EXPECT_TRUE(Pending().notchChanged);
    ASSERT_EQ(Pending().notchPieces.size(), 1u);
    EXPECT_EQ(Pending().notches3D[0].size(), 2u);

    EXPECT_EQ(E().RecordCutlineStep(), 1);
    EXPECT_EQ(w.doc.modifyCount, 1);
    EXPECT_EQ(LastCodes(), (std::vector<int>{2, 7}));
    EXPECT_TRUE(Pending().cutlines.lines.empty() && Pending().notchPieces.empty() && !Pending().notchChanged);
    E().UnDo();
    EXPECT_EQ(w.doc.modifyCount, 0);
    EXPECT_EQ(Ids(), idsBefore);
    EXPECT_EQ(Piece().m_Notch3D.size(), 2u);
    // The line is back with its crossing on line 1, and line 1 names it again.
    EXPECT_TRUE(Named(ids[0]));
    E().ReDo();
    EXPECT_EQ(IndexOf(ids[0]), -1);
    EXPECT_FALSE(Named(ids[0]));
    EXPECT_EQ(Piece().m_Notch3D.size(), 1u);
    E().UnDo();
    EXPECT_EQ(Piece().m_Notch3D.size(), 2u);
}

TEST_F(Removal, SplinesByLayerAndTool) {
    AddSpline({Surface(1, 2, 3), Surface(2, 2, 3), Surface(3, 1, 3)});
    M().SetCurLayerId(1);
    AddSpline({Surface(1, -2, -3), Surface(2, -2, -3), Surface(3, -1, -3)});
    M().SetCurLayerId(0);
    const int first = M().GetOneFitSpline(0).GetID(), second = M().GetOneFitSpline(1).GetID();
    // Out of range and other-layer entries are passed over outside the merge and break tools.
    for (int s : {1, 5, -1}) E().m_selSplines.push_back(s);
    E().RemoveSelSplines(false);
    EXPECT_EQ(M().GetFitsplineVarraySize(), 2);
    EXPECT_TRUE(E().m_selSplines.empty());
    w.view->m_nToolMode = 18;
    for (int s : {1, 0}) E().m_selSplines.push_back(s);
    const unsigned lines = Net().GetCLineSize();
    E().RemoveSelSplines(false);
    EXPECT_EQ(M().GetFitsplineVarraySize(), 0);
    ASSERT_EQ(Pending().cutlines.splines.size(), 2u);
    // Lowest index first; the splines' lines are left to the line removal.
    EXPECT_EQ(Pending().cutlines.splines[0].GetID(), first);
    EXPECT_EQ(Pending().cutlines.splines[1].GetID(), second);
    EXPECT_EQ(Pending().cutlines.splineKinds[1], 4);
    EXPECT_EQ(Net().GetCLineSize(), lines);
}

namespace {

// Every line whose crossing records name one of the ids is named back by a crossing group of it.
void ExpectGroupsNameTheCrossers(qorb::CSeamLine& net, const std::vector<int>& ids) {
    for (int id : ids) {
        const int i = net.GetClineIdBySplId(id);
        ASSERT_GE(i, 0);
        const C3DLine& L = net.GetCLine(unsigned(i));
        for (const C3DLine& m : net.clines) {
            if (m.id == id || !std::count(m.interClineIds.begin(), m.interClineIds.end(), id)) continue;
            if (std::count(L.interClineIds.begin(), L.interClineIds.end(), m.id)) continue;
            bool named = false;
            for (const qorb::CInterSectInfoOfCline& g : L.interSectInfos)
                if (std::count(g.clineIds.begin(), g.clineIds.end(), m.id)) named = true;
            EXPECT_TRUE(named) << "line " << id << " crossed by " << m.id;
        }
    }
}

}  // namespace

TEST_F(SeamEdit, BreakingAnOpenSplineOfThreeGivesTwoStraightLines) {
    const int s = AddSpline({Surface(-1, 0.2, 1), Surface(0, 0.3, 1), Surface(1, 0.2, 1)});
    const int crosser = AddLine(Surface(-0.5, -1, 1), Surface(-0.5, 1, 1));
    const int crosserId = Net().GetCLine(unsigned(crosser)).id;
    Net().MakeLineLinks(true, true);
    const cvector<int> oldIds = M().GetOneFitSpline(s).m_ClineIds;
    const std::vector<int> idsBefore = Ids();
    const std::string before = Saved();
    // The ends are refused, and so is a spline index out of range; nothing changes.
    for (int c : {0, 2}) EXPECT_FALSE(E().BreakSpline(s, c));
    EXPECT_FALSE(E().BreakSpline(-1, 1));
    EXPECT_FALSE(E().BreakSpline(3, 1));
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(E().m_undo.GetUndoDepth(), 0);

    w.view->m_nToolMode = 18;
    ASSERT_TRUE(E().BreakSpline(s, 1));
    EXPECT_EQ(M().GetFitsplineVarraySize(), 0);
    ASSERT_EQ(Net().GetCLineSize(), 3u);
    std::vector<int> fresh;
    for (const C3DLine& l : Net().clines)
        if (l.id != crosserId) {
            EXPECT_EQ(l.type, C3DLine::kCuttingLine);
            fresh.push_back(l.id);
        }
    ASSERT_EQ(fresh.size(), 2u);
    const qorb::CSeamLine& net = Net();
    for (int id : oldIds) EXPECT_EQ(net.GetClineIdBySplId(id), -1);
    // The two lines meet at the old middle control point.
    const C3DLine& a = Net().GetCLine(unsigned(IndexOf(fresh[0])));
    const C3DLine& b = Net().GetCLine(unsigned(IndexOf(fresh[1])));
    EXPECT_LT((a.cpt[1] - b.cpt[0]).GetLength(), 1e-9);
    const C3DLine& cross = Net().GetCLine(unsigned(IndexOf(crosserId)));
    EXPECT_EQ(std::count(cross.interClineIds.begin(), cross.interClineIds.end(), fresh[0]), 1);
    ExpectGroupsNameTheCrossers(Net(), fresh);

    // One step of code 2: the old lines and spline removed, the new lines added, the counter raised once.
    EXPECT_EQ(LastCodes(), (std::vector<int>{2}));
    EXPECT_EQ(w.doc.modifyCount, 1);
    EXPECT_TRUE(Pending().cutlines.lines.empty());
    E().UnDo();
    EXPECT_EQ(w.doc.modifyCount, 0);
    EXPECT_EQ(Ids(), idsBefore);
    ASSERT_EQ(M().GetFitsplineVarraySize(), 1);
    EXPECT_EQ(V(M().GetOneFitSpline(0).m_ClineIds), V(oldIds));
}

TEST_F(SeamEdit, BreakingKeepsTheFarSegmentsAndRegeneratesTheNearOnes) {
    // Open, four points, broken at 1: a straight line and a spline of three whose second line is
    // the old third line again (new id, same path).
    const int s = AddSpline({Surface(-1, 0.2, 1), Surface(-0.3, 0.4, 1), Surface(0.3, 0.4, 1), Surface(1, 0.2, 1)});
    const C3DLine oldLast = Net().GetCLine(unsigned(IndexOf(M().GetOneFitSpline(s).m_ClineIds[2])));
    ASSERT_TRUE(E().BreakSpline(s, 1));
    ASSERT_EQ(M().GetFitsplineVarraySize(), 1);
    const C3DSpline& piece = M().GetOneFitSpline(0);
    ASSERT_EQ(piece.GetCtrlPtCount(), 3);
    ASSERT_EQ(piece.m_ClineIds.size(), 2u);
    const C3DLine& kept = Net().GetCLine(unsigned(IndexOf(piece.m_ClineIds[1])));
    EXPECT_NE(kept.id, oldLast.id);
    EXPECT_EQ(kept.ipts.size(), oldLast.ipts.size());
    for (unsigned k = 0; k < kept.ipts.size() && k < oldLast.ipts.size(); ++k)
        EXPECT_LT((kept.ipts[k] - oldLast.ipts[k]).GetLength(), 1e-12);
    EXPECT_EQ(Net().GetCLineSize(), 3u);

    // A closed spline of four: one open spline of five points starting and ending at the break.
    const int c = AddSpline({Surface(-1, -1, -1), Surface(1, -1, -1), Surface(1, 1, -1), Surface(-1, 1, -1),
                             Surface(-1, -1, -1)},
                            true);
    ASSERT_TRUE(M().GetOneFitSpline(c).IsClosed());
    const Pnt3 at = M().GetOneFitSpline(c).GetCtrlPt(2);
    const int count = M().GetFitsplineVarraySize();
    ASSERT_TRUE(E().BreakSpline(c, 2));
    ASSERT_EQ(M().GetFitsplineVarraySize(), count);
    const C3DSpline& open = M().Get3DSplineArray().back();
    EXPECT_FALSE(open.IsClosed());
    ASSERT_EQ(open.GetCtrlPtCount(), 5);
    EXPECT_LT((open.GetCtrlPt(0) - at).GetLength(), 1e-12);
    EXPECT_LT((open.GetCtrlPt(4) - at).GetLength(), 1e-12);
    EXPECT_EQ(open.m_ClineIds.size(), 4u);
    for (int id : open.m_ClineIds) EXPECT_GE(IndexOf(id), 0);
}

TEST_F(SeamEdit, AFailedBreakLeavesSeamsAndNotchesAsTheyWere) {
    const int s = AddSpline({Surface(-1, 0.2, 1), Surface(0, 0.3, 1), Surface(1, 0.2, 1)});
    NotchOn(IndexOf(M().GetOneFitSpline(s).m_ClineIds[1]), 4);
    // A control face the mesh does not have: the second straight line cannot be made.
    M().GetOneFitSpline(s).m_CtrlFaces[2] = Mesh().GetFSize();
    const std::string before = Saved();
    EXPECT_FALSE(E().BreakSpline(s, 1));
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(Piece().m_Notch3D.size(), 1u);
    EXPECT_TRUE(Pending().cutlines.lines.empty() && Pending().cutlines.splines.empty());
    EXPECT_TRUE(Pending().notchPieces.empty() && Pending().notches3D.empty());
    EXPECT_FALSE(Pending().notchChanged);
    EXPECT_EQ(E().m_undo.GetUndoDepth(), 0);
    EXPECT_EQ(w.doc.modifyCount, 0);
}

TEST_F(SeamEdit, ABreakThatTakesNotchesRecordsThemWithTheLines) {
    const int s = AddSpline({Surface(-1, 0.2, 1), Surface(0, 0.3, 1), Surface(1, 0.2, 1)});
    NotchOn(IndexOf(M().GetOneFitSpline(s).m_ClineIds[0]), 4);
    ASSERT_TRUE(E().BreakSpline(s, 1));
    EXPECT_TRUE(Piece().m_Notch3D.empty());
    EXPECT_EQ(LastCodes(), (std::vector<int>{2, 7}));
    EXPECT_EQ(w.doc.modifyCount, 1);
    E().UnDo();
    EXPECT_EQ(Piece().m_Notch3D.size(), 1u);
    EXPECT_EQ(M().GetFitsplineVarraySize(), 1);
    EXPECT_EQ(w.doc.modifyCount, 0);
    E().ReDo();
    EXPECT_TRUE(Piece().m_Notch3D.empty());
    EXPECT_EQ(M().GetFitsplineVarraySize(), 0);
}
