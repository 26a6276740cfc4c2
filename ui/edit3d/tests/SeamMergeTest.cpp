// The merge tool's chain of clicked lines and splines, its points, and merging the chain into one fit
// spline on a sphere: refusals and failures leave the saved records as they were.
#include "ui/edit3d/tests/SeamEditFixture.h"

using namespace seamfix;

namespace {

class Merge : public SeamEdit {
protected:
    // a (p0 to p1), b drawn backwards (p2 to p1), c (p2 to p3), and d far from all three.
    void SetUp() override {
        SeamEdit::SetUp();
        p[0] = Surface(-1, 0.1, 1);
        p[1] = Surface(-0.3, 0.3, 1);
        p[2] = Surface(0.3, 0.3, 1);
        p[3] = Surface(1, 0.1, 1);
        a = AddLine(p[0], p[1]);
        b = AddLine(p[2], p[1]);
        c = AddLine(p[2], p[3]);
        d = AddLine(Surface(-1, 0, -1), Surface(1, 0, -1));
        Net().MakeLineLinks(true, true);
    }
    At p[4];
    int a = -1, b = -1, c = -1, d = -1;
};

}  // namespace

TEST_F(Merge, ClicksGrowTheChainAndItsPointsRunEndToEnd) {
    for (int i : {a, b, b, c}) E().MergeSelCLines(i, -1);
    EXPECT_EQ(V(E().m_selCLines), (std::vector<int>{a, b, c}));
    ASSERT_EQ(E().m_selLinkDirs.size(), 2u);
    cvector<Pnt3> pts;
    cvector<int> faces;
    ASSERT_TRUE(E().GetSelLineChainPoints(pts, faces));
    ASSERT_EQ(pts.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_LT((pts[unsigned(k)] - p[k].p).GetLength(), 1e-9) << k;
        EXPECT_EQ(faces[unsigned(k)], p[k].face) << k;
    }

    // Two lines: the link comes from the network itself.
    E().m_selCLines.clear();
    E().m_selLinkDirs.clear();
    for (int i : {c, b}) E().m_selCLines.push_back(i);
    ASSERT_TRUE(E().GetSelLineChainPoints(pts, faces));
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_LT((pts[0] - p[3].p).GetLength(), 1e-9);
    EXPECT_LT((pts[2] - p[1].p).GetLength(), 1e-9);

    // A line touching the chain nowhere joins with direction -1; its chain has no points.
    E().m_selCLines.clear();
    E().m_selLinkDirs.clear();
    for (int i : {a, d}) E().MergeSelCLines(i, -1);
    EXPECT_EQ(V(E().m_selLinkDirs), (std::vector<int>{-1}));
    EXPECT_FALSE(E().GetSelLineChainPoints(pts, faces));
    EXPECT_TRUE(pts.empty() && faces.empty());
    // A feature line is not taken while another layer is current.
    E().m_selCLines.clear();
    E().m_selLinkDirs.clear();
    Net().GetCLine(unsigned(d)).layer = -1;
    E().AppendSelLine(d);
    EXPECT_TRUE(E().m_selCLines.empty());
}

TEST_F(Merge, ThreeLinesBecomeOneSplineAndUndoBringsThemBack) {
    NotchOn(b, 3);
    const std::vector<int> idsBefore = Ids();
    const int ids[3] = {Net().GetCLine(unsigned(a)).id, Net().GetCLine(unsigned(b)).id, Net().GetCLine(unsigned(c)).id};
    w.view->m_nToolMode = 3;
    for (int i : {a, b, c}) E().MergeSelCLines(i, -1);
    ASSERT_TRUE(E().MergeTwoCLines());
    for (int id : ids) EXPECT_EQ(IndexOf(id), -1);
    ASSERT_EQ(M().GetFitsplineVarraySize(), 1);
    const C3DSpline& s = M().GetOneFitSpline(0);
    ASSERT_EQ(s.GetCtrlPtCount(), 4);
    for (int k = 0; k < 4; ++k) EXPECT_LT((s.GetCtrlPt(k) - p[k].p).GetLength(), 1e-6) << k;
    ASSERT_EQ(s.m_ClineIds.size(), 3u);
    for (int id : s.m_ClineIds) EXPECT_GE(IndexOf(id), 0);
    EXPECT_TRUE(Piece().m_Notch3D.empty());
    const _CutlineSet& set = Pending().cutlines;
    ASSERT_EQ(set.lines.size(), 6u);
    EXPECT_EQ(std::count(set.lineKinds.begin(), set.lineKinds.end(), 4), 3);
    EXPECT_EQ(std::count(set.lineKinds.begin(), set.lineKinds.end(), 3), 3);
    ASSERT_EQ(set.splines.size(), 1u);
    EXPECT_EQ(set.splineKinds[0], 3);

    // As the merge command records it: the notches went with line b, so {2, 7}.
    EXPECT_EQ(E().RecordCutlineStep(), 1);
    EXPECT_EQ(LastCodes(), (std::vector<int>{2, 7}));
    E().UnDo();
    EXPECT_EQ(Ids(), idsBefore);
    EXPECT_EQ(M().GetFitsplineVarraySize(), 0);
    EXPECT_EQ(Piece().m_Notch3D.size(), 1u);
    EXPECT_EQ(w.doc.modifyCount, 0);
}

TEST_F(Merge, RefusalsAndAFailedSplineChangeNothing) {
    NotchOn(a, 3);
    const std::string before = Saved();
    auto expectUnchanged = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(Saved(), before);
        EXPECT_TRUE(Pending().cutlines.lines.empty() && Pending().cutlines.splines.empty());
        EXPECT_TRUE(Pending().notchPieces.empty() && Pending().notches3D.empty() && !Pending().notchChanged);
        EXPECT_EQ(M().GetFitsplineVarraySize(), 0);
    };
    auto select = [&] {
        E().m_selCLines.clear();
        E().m_selLinkDirs.clear();
        E().m_selSplines.clear();
        for (int i : {a, b, c}) E().MergeSelCLines(i, -1);
    };
    select();
    E().m_selCLines.resize(1);
    EXPECT_FALSE(E().MergeTwoCLines());
    expectUnchanged("one line");

    // A dart in a chain of cutting lines: refused by the merge (and not even taken by a click).
    select();
    Net().GetCLine(unsigned(b)).type = C3DLine::kDart;
    EXPECT_FALSE(E().MergeTwoCLines());
    E().m_selCLines.clear();
    E().m_selLinkDirs.clear();
    for (int i : {a, b}) E().MergeSelCLines(i, -1);
    EXPECT_EQ(V(E().m_selCLines), (std::vector<int>{a}));
    Net().GetCLine(unsigned(b)).type = C3DLine::kCuttingLine;

    Net().GetCLine(unsigned(c)).layer = 1;
    select();
    EXPECT_FALSE(E().MergeTwoCLines());
    Net().GetCLine(unsigned(c)).layer = 0;
    expectUnchanged("dart and layers");

    // A dart across the chain: the new spline may not cross it, so the merge fails after the lines
    // were taken out (and the notch with them); all of it comes back.
    C3DLine dart;
    const At u = Surface(-0.6, -1, 1), v = Surface(-0.6, 1, 1);
    ASSERT_TRUE(dart.Create(&Mesh(), unsigned(u.face), u.p, unsigned(v.face), v.p,
                            Mesh().GetIntersectingPlaneNormal(u.p, u.face, v.p, v.face), C3DLine::kDart, 0));
    dart.id = Net().GetNewId();
    Net().ComputeInterPointsWith(dart, &Mesh(), true);
    Net().AddCLine(dart);
    Net().MakeLineLinks(true, true);
    ASSERT_GT(Net().GetCLine(Net().GetCLineSize() - 1).interClineIds.size(), 0u);
    const std::string withDart = Saved();
    select();
    EXPECT_FALSE(E().MergeTwoCLines());
    EXPECT_EQ(Saved(), withDart);
    EXPECT_EQ(Piece().m_Notch3D.size(), 1u);
    EXPECT_TRUE(Pending().cutlines.lines.empty() && Pending().notchPieces.empty() && !Pending().notchChanged);
}

TEST_F(SeamEdit, SplinesJoinTheChainWholeTurningItRoundAtItsFirstEnd) {
    const At a = Surface(0, 0.2, 1), b = Surface(0.5, 0.3, 1), c = Surface(1, 0.2, 1);
    const int s1 = AddSpline({a, b, c});
    const int s2 = AddSpline({a, Surface(-0.5, 0.3, 1), Surface(-1, 0.2, 1)});
    Net().MakeLineLinks(true, true);
    const cvector<int> l1 = M().GetOneFitSpline(s1).m_ClineIds, l2 = M().GetOneFitSpline(s2).m_ClineIds;
    E().MergeSelCLines(IndexOf(l1[0]), s1);
    E().MergeSelCLines(IndexOf(l2[1]), s2);
    // s2 meets s1 at s1's first end: the chain turns round, then s2 follows from its first end.
    EXPECT_EQ(V(E().m_selCLines), (std::vector<int>{IndexOf(l1[1]), IndexOf(l1[0]), IndexOf(l2[0]), IndexOf(l2[1])}));
    EXPECT_EQ(V(E().m_selSplines), (std::vector<int>{s1, s2}));
    cvector<Pnt3> pts;
    cvector<int> faces;
    ASSERT_TRUE(E().GetSelLineChainPoints(pts, faces));
    EXPECT_EQ(pts.size(), 5u);

    // Ends 0.003 apart touch, 0.005 apart do not.
    int e1 = 0, e2 = 0;
    C3DSpline& second = M().GetOneFitSpline(s2);
    for (const auto& [gap, touches] : {std::pair{0.003, true}, std::pair{0.005, false}}) {
        second.SetCtrlPt(0, a.p + Pnt3(gap, 0, 0));
        EXPECT_EQ(E().FindTouchingSplineEnds(s1, s2, e1, e2), touches) << gap;
        EXPECT_EQ(e1, touches ? 0 : -1);
    }
    EXPECT_FALSE(E().FindTouchingSplineEnds(s1, s1, e1, e2));
    EXPECT_FALSE(E().FindTouchingSplineEnds(s1, 7, e1, e2));
}
