// Undo and redo of code 2: cut lines and fitted splines added, removed and changed, with the links of
// the other lines of the network.
#include <gtest/gtest.h>

#include <vector>

#include "ui/doc/tests/UndoFixture.h"

using namespace undotest;
using qorb::C3DSpline;
using qorb::Pnt3;

namespace {

qorb::C3DLine Line(int id, int type = qorb::C3DLine::kCuttingLine, double x = 0) {
    qorb::C3DLine l;
    l.id = id;
    l.type = type;
    l.cpt[0] = Pnt3(x, 0, 0);
    l.cpt[1] = Pnt3(x, 10, 0);
    return l;
}

void Link(qorb::C3DLine& l, int to, const Pnt3& p, int value) {
    l.interClineIds.push_back(to);
    l.interpInFIds.push_back(value);
    l.interp.push_back(p);
}

int LinksTo(const qorb::C3DLine& l, int id) {
    int n = 0;
    for (int x : l.interClineIds) n += x == id;
    return n;
}

class UndoCutlines : public UndoFixture {
protected:
    qorb::CSeamLine& Net() { return model->GetCutLine(); }
    qorb::C3DLine& ById(int id) { return *Net().GetCLineById(id); }
    std::vector<int> Order() {
        std::vector<int> ids;
        for (const qorb::C3DLine& l : Net().clines) ids.push_back(l.id);
        return ids;
    }
    void Entry(const qorb::C3DLine& l, int kind) {
        Pending().cutlines.lines.push_back(l);
        Pending().cutlines.lineKinds.push_back(kind);
    }
};

TEST_F(UndoCutlines, AddedLineWithoutSeparator) {
    const Pnt3 p1(0, 1, 0), p2(0, 2, 0), q(0, 3, 0);
    qorb::C3DLine one = Line(1), two = Line(2, qorb::C3DLine::kBoundary), four = Line(4, qorb::C3DLine::kBoundary);
    qorb::C3DLine added = Line(5);
    Link(added, 1, p1, 11);
    Link(added, 2, p2, 12);
    qorb::CInterSectInfoOfCline crossing;
    crossing.pt = q;
    crossing.clineIds.push_back(4);
    crossing.faceId = 14;
    added.interSectInfos.push_back(crossing);
    // The edit added line 5 and linked lines 1, 2 and 4 to it.
    Link(one, 5, p1, 11);
    Link(two, 5, p2, 12);
    Link(four, 5, q, 14);
    for (const qorb::C3DLine& l : {one, two, four, added}) Net().AddCLine(l);
    Entry(added, 3);
    history.Record(2, nullptr, nullptr);

    // A line the network gained elsewhere moves every index; the restore still finds its lines.
    Net().clines.insert(Net().clines.begin(), Line(9));
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Order(), std::vector<int>({9, 1, 2, 4}));
    EXPECT_EQ(LinksTo(ById(1), 5), 0);
    EXPECT_EQ(LinksTo(ById(2), 5), 1);  // a border line keeps its link
    EXPECT_EQ(LinksTo(ById(4), 5), 0);  // named by the crossing record
    EXPECT_EQ(ById(1).interp.size(), ById(1).interpInFIds.size());

    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(Order(), std::vector<int>({9, 1, 2, 4, 5}));
    EXPECT_EQ(LinksTo(ById(1), 5), 1);
    EXPECT_EQ(LinksTo(ById(2), 5), 2);  // made again although it still had one
    ASSERT_EQ(LinksTo(ById(4), 5), 1);
    EXPECT_EQ(ById(4).interpInFIds[0], 14);
    EXPECT_EQ(ById(1).interp[0].y, 1);
    EXPECT_EQ(ById(1).interpInFIds[0], 11);
}

TEST_F(UndoCutlines, ChangedLinesWithAndWithoutSeparator) {
    const qorb::C3DLine before = Line(5, qorb::C3DLine::kCuttingLine, 1), after = Line(5, qorb::C3DLine::kCuttingLine, 2);
    Net().AddCLine(Line(3));
    Net().AddCLine(after);
    Entry(before, 5);
    Entry(Line(-1), -1);
    Entry(after, 5);
    history.Record(2, nullptr, nullptr);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(ById(5).cpt[0].x, 1);
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(ById(5).cpt[0].x, 2);

    // Without a separator undo leaves the lines; redo gives each its own copy.
    Entry(Line(3, qorb::C3DLine::kCuttingLine, 7), 5);
    history.Record(2, nullptr, nullptr);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(ById(3).cpt[0].x, 0);
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(ById(3).cpt[0].x, 7);
}

TEST_F(UndoCutlines, RemovedLineComesBackWithItsLinks) {
    const Pnt3 p1(0, 1, 0), p2(0, 2, 0), q(0, 3, 0);
    qorb::C3DLine removed = Line(6);
    Link(removed, 1, p1, 11);
    Link(removed, 2, p2, 12);
    qorb::CInterSectInfoOfCline crossing;
    crossing.pt = q;
    crossing.clineIds.push_back(1);
    crossing.faceId = 13;
    removed.interSectInfos.push_back(crossing);
    qorb::C3DLine two = Line(2);
    Link(two, 6, p2, 12);  // a link the edit left behind
    Net().AddCLine(Line(1));
    Net().AddCLine(two);
    Entry(removed, 4);
    history.Record(2, nullptr, nullptr);

    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Order(), std::vector<int>({1, 2, 6}));
    ASSERT_EQ(LinksTo(ById(1), 6), 2);  // its own link, then the crossing's
    EXPECT_EQ(ById(1).interpInFIds[0], 11);
    EXPECT_EQ(ById(1).interpInFIds[1], 13);
    EXPECT_EQ(ById(1).interp[1].y, 3);
    EXPECT_EQ(LinksTo(ById(2), 6), 1);  // it had one

    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(Order(), std::vector<int>({1, 2}));
    EXPECT_EQ(LinksTo(ById(1), 6), 0);
    EXPECT_EQ(LinksTo(ById(2), 6), 0);
    EXPECT_TRUE(ById(2).interp.empty());
}

TEST_F(UndoCutlines, RemovedSplinePutsItsLinesInOrder) {
    for (int id = 0; id < 9; ++id) Net().AddCLine(Line(id));
    // The spline's first segment is the line at index 7, its last the one at index 4.
    C3DSpline spline;
    spline.SetID(3);
    qorb::cvector<int> segments = Ids({7, 6, 5, 4});
    spline.SetClineIdOf3DSpline(segments);
    model->AddA3DSpline(C3DSpline());
    model->m_FitSplines[0].SetID(1);
    Pending().cutlines.splines.push_back(spline);
    Pending().cutlines.splineKinds.push_back(4);
    history.Record(2, nullptr, nullptr);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Order(), std::vector<int>({0, 1, 2, 3, 7, 6, 5, 4, 8}));
    ASSERT_EQ(model->m_FitSplines.size(), 2u);
    EXPECT_EQ(model->m_FitSplines[1].GetID(), 3);
    ASSERT_TRUE(history.Redo());
    ASSERT_EQ(model->m_FitSplines.size(), 1u);
    EXPECT_EQ(model->m_FitSplines[0].GetID(), 1);
    // Now in order (first segment's line before the last's): undo leaves the lines.
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Order(), std::vector<int>({0, 1, 2, 3, 7, 6, 5, 4, 8}));
}

TEST_F(UndoCutlines, ChangedAndAddedSplines) {
    C3DSpline before, after, added;
    before.SetID(1);
    before.SetLayerIndex(0);
    after.SetID(1);
    after.SetLayerIndex(2);
    added.SetID(2);
    model->AddA3DSpline(after);
    model->m_FitSplines[0].SetID(1);
    model->AddA3DSpline(added);
    model->m_FitSplines[1].SetID(2);
    _CutlineSet& set = Pending().cutlines;
    set.splines.push_back(before);
    set.splineKinds.push_back(5);
    set.splines.push_back(C3DSpline());
    set.splineKinds.push_back(-1);
    set.splines.push_back(after);
    set.splineKinds.push_back(5);
    set.splines.push_back(added);
    set.splineKinds.push_back(3);
    history.Record(2, nullptr, nullptr);
    ASSERT_TRUE(history.Undo());
    ASSERT_EQ(model->m_FitSplines.size(), 1u);
    EXPECT_EQ(model->m_FitSplines[0].GetLayerIndex(), 0);
    ASSERT_TRUE(history.Redo());
    ASSERT_EQ(model->m_FitSplines.size(), 2u);
    EXPECT_EQ(model->m_FitSplines[0].GetLayerIndex(), 2);
    EXPECT_EQ(model->m_FitSplines[1].GetID(), 2);
}

}  // namespace
