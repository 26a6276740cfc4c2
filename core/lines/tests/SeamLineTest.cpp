/*
 * Exercises CSeamLine as a container of C3DLine records: handing out ids, lookups, deletion,
 * comparison, iteration and copying. Each test builds its own network with AddCLine and then reads
 * it back by position or by id. The two are separate keys: positions shift when a line is deleted,
 * while an id stays with its line. Links between line ends are not built here; where cptLinks
 * matters, a test fills it by hand and checks what an operation leaves in it.
 */
#include <memory>

#include <gtest/gtest.h>

#include "core/lines/tests/LineFixtures.h"

using namespace linefix;

TEST(SeamNetwork, IdRules) {
    CSeamLine net;
    EXPECT_EQ(net.GetMaxId(), 0);
    // A new network starts with the flag set, so the first unforced link build is not skipped.
    EXPECT_TRUE(net.GetLinesChangedFlag());
    EXPECT_EQ(net.GetNewId(), 1);
    EXPECT_EQ(net.GetNewId(), 2);
    EXPECT_EQ(net.GetNewId(), 3);
    net.SetMaxId(10);
    // GetNewId raises the maximum by one and returns it, so 10 gives 11.
    EXPECT_EQ(net.GetNewId(), 11);
    net.AddCLine(Line(Pnt3(0, 0, 0), 0, Pnt3(1, 0, 0), 0, 0, 0, 11));
    net.Clear();
    EXPECT_EQ(net.GetCLineSize(), 0u);
    // Clear drops the lines but keeps the id counter, so ids of removed lines are not handed out
    // again.
    EXPECT_EQ(net.GetNewId(), 12);
}

TEST(SeamNetwork, LookUps) {
    CSeamLine net;
    EXPECT_EQ(net.GetCLineById(1), nullptr);
    // A miss is -1 here because 0 is a valid position.
    EXPECT_EQ(net.GetClineIdBySplId(1), -1);
    net.AddCLine(Line(Pnt3(0, 0, 0), 0, Pnt3(1, 0, 0), 0, 2, 0, 5));
    net.AddCLine(Line(Pnt3(0, 1, 0), 0, Pnt3(1, 1, 0), 0, 4, 1, 5));
    net.AddCLine(Line(Pnt3(0, 2, 0), 0, Pnt3(1, 2, 0), 0, 4, 0, 6));
    ASSERT_NE(net.GetCLineById(5), nullptr);
    EXPECT_EQ(net.GetCLineById(5)->layer, 2);  // the first of two with that id
    EXPECT_EQ(net.GetClineIdBySplId(6), 2);
    EXPECT_TRUE(net.IsCLineExist(6));
    EXPECT_FALSE(net.IsCLineExist(7));
    EXPECT_TRUE(net.IsLayerHasCLines(4));
    EXPECT_FALSE(net.IsLayerHasCLines(3));
    const CSeamLine& ro = net;
    EXPECT_EQ(ro.GetCLineById(6), &ro.GetCLine(2));
}

TEST(SeamNetwork, DeleteLineRemovesItsCrossingsButNotTheLinks) {
    CSeamLine net;
    for (int id = 1; id <= 3; ++id) net.AddCLine(Line(Pnt3(0, id, 0), 0, Pnt3(1, id, 0), 0, 0, 0, id));
    // Line 2 is crossed by lines 1 and 3; line 3 by line 1 only.
    C3DLine& two = net.GetCLine(1);
    two.AddInterPt(Pnt3(0.1, 0, 0));
    two.SetInterClineId(1);
    two.Setinterpinfid(10);
    two.AddInterPt(Pnt3(0.2, 0, 0));
    two.SetInterClineId(3);
    two.Setinterpinfid(11);
    two.AddInterPt(Pnt3(0.3, 0, 0));
    two.SetInterClineId(1);
    two.Setinterpinfid(12);
    qorb::CInterSectInfoOfCline only, shared;
    only.clineIds.push_back(1);
    shared.clineIds.push_back(1);
    shared.clineIds.push_back(3);
    two.interSectInfos.push_back(only);
    two.interSectInfos.push_back(shared);
    net.cptLinks[0].resize(3);
    net.cptLinks[1].resize(3);
    net.cptLinks[0][2].push_back(0);

    net.DeleteCLine(3);  // not below the count: nothing
    EXPECT_EQ(net.GetCLineSize(), 3u);
    // The argument is a position, not an id: 0 removes the line with id 1 and the others move down
    // one place.
    net.DeleteCLine(0);
    ASSERT_EQ(net.GetCLineSize(), 2u);
    EXPECT_EQ(net.GetCLine(0).id, 2);
    EXPECT_EQ(net.GetCLine(1).id, 3);
    const C3DLine& l = net.GetCLine(0);
    ASSERT_EQ(l.GetInterPtCount(), 1);
    ASSERT_EQ(l.GetOneInterClineIdCount(), 1);
    EXPECT_EQ(l.GetOneInterClineId(0), 3);
    EXPECT_EQ(l.GetInterPinFId(0), 11);
    EXPECT_PNT(l.GetInterPt(0), Pnt3(0.2, 0, 0));
    ASSERT_EQ(l.interSectInfos.size(), 1u);
    ASSERT_EQ(l.interSectInfos[0].clineIds.size(), 1u);
    EXPECT_EQ(l.interSectInfos[0].clineIds[0], 3);
    EXPECT_EQ(net.cptLinks[0].size(), 3u);  // stale until rebuilt
    EXPECT_EQ(net.cptLinks[0][2][0], 0);
}

TEST(SeamNetwork, SameLineExistAndSplitLines) {
    CSeamLine net;
    C3DLine a = Line(Pnt3(0, 0, 0), 0, Pnt3(2, 0, 0), 3, 1);
    a.Setedges(5);
    a.Setedges(6);
    a.SetOneIPt(Pnt3(0.5, 0, 0));
    a.SetOneIPt(Pnt3(1.5, 0, 0));
    net.AddCLine(a);

    // The same path walked backwards: ends, faces, edges and edge points are all reversed. The
    // edge points are 0.2 away from the originals, within the 0.3 that still counts as the same
    // line.
    C3DLine rev = Line(Pnt3(2, 0, 0), 3, Pnt3(0, 0, 0), 0, 1);
    rev.Setedges(6);
    rev.Setedges(5);
    rev.SetOneIPt(Pnt3(1.5, 0.2, 0));
    rev.SetOneIPt(Pnt3(0.5, 0.2, 0));
    EXPECT_TRUE(net.SameLineExist(rev, 0));
    C3DLine apart = rev;
    // One edge point 0.31 away is enough to break the match.
    apart.ipts[1] = Pnt3(0.5, 0.31, 0);
    EXPECT_FALSE(net.SameLineExist(apart, 0));
    C3DLine otherLayer = rev;
    otherLayer.layer = 2;
    EXPECT_FALSE(net.SameLineExist(otherLayer, 0));
    C3DLine fewer = rev;
    fewer.edges.pop_back();
    EXPECT_FALSE(net.SameLineExist(fewer, 0));

    // This check looks in splitClines only, so the equal line already in the network does not
    // count.
    EXPECT_FALSE(net.IsSameWithTempCLines(a));
    net.splitClines.push_back(a);
    EXPECT_TRUE(net.IsSameWithTempCLines(a));
    EXPECT_TRUE(net.IsSameWithTempCLines(rev));  // reversed ends and faces
    C3DLine otherFace = rev;
    otherFace.cf[0] = 4;
    EXPECT_FALSE(net.IsSameWithTempCLines(otherFace));
    qorb::cvector<C3DLine> split;
    net.GetSplitCLine(split);
    EXPECT_EQ(split.size(), 1u);
}

TEST(SeamNetwork, Iterators) {
    CSeamLine net;
    for (int id = 1; id <= 3; ++id) net.AddCLine(Line(Pnt3(0, id, 0), 0, Pnt3(1, id, 0), 0, 0, 0, id));
    std::unique_ptr<qorb::WIterator<C3DLine>> it(net.CreateIterator());
    ASSERT_TRUE(it);
    int seen = 0;
    for (it->First(); !it->IsDone(); it->Next()) {
        EXPECT_EQ(it->CurrentItem().id, it->CurrentIndex() + 1);
        // CurrentItem refers to the stored line, so this write shows up in the network after the
        // loop.
        it->CurrentItem().layer = 7;
        ++seen;
    }
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(it->Next(), 3);  // stays at the end
    EXPECT_TRUE(it->IsDone());
    EXPECT_EQ(net.GetCLine(2).layer, 7);

    const CSeamLine& ro = net;
    std::unique_ptr<qorb::WIterator<C3DLine>> c(ro.CreateConstIterator());
    int n = 0;
    // No First call is needed: a fresh iterator already stands on the first line.
    for (; !c->IsDone(); c->Next()) n += c->CurrentItem().layer == 7;
    EXPECT_EQ(n, 3);
}

TEST(SeamNetwork, CopiesAreIndependent) {
    CSeamLine a;
    a.AddCLine(Line(Pnt3(0, 0, 0), 0, Pnt3(1, 0, 0), 0, 0, 0, 1));
    a.cptLinks[0].resize(1);
    a.cptLinks[0][0].push_back(0);
    a.SetMaxId(4);
    // The copy takes its own lines, link lists and id counter; each is changed in b below and must
    // stay as it was in a.
    CSeamLine b = a;
    b.GetCLine(0).cpt[1] = Pnt3(5, 5, 5);
    b.cptLinks[0][0][0] = 9;
    b.GetNewId();
    EXPECT_PNT(a.GetCLine(0).cpt[1], Pnt3(1, 0, 0));
    EXPECT_EQ(a.cptLinks[0][0][0], 0);
    EXPECT_EQ(a.GetMaxId(), 4);
    EXPECT_EQ(b.GetMaxId(), 5);
}
