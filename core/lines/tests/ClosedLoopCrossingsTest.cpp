// A closed loop's crossings, all at its start point, moved onto the lines it crosses.
#include <gtest/gtest.h>

#include <functional>

#include "core/lines/tests/LineFixtures.h"

using namespace linefix;

namespace qorb {
class SeamCrossingProbe {
public:
    static bool AddToClosedLoop(CSeamLine& net, C3DLine& line) { return net.AddInterInfoToClosedLoop(line); }
};
}  // namespace qorb

namespace {

using qorb::SeamCrossingProbe;

void AddCrossing(C3DLine& l, const Pnt3& p, int otherId, int face) {
    l.interp.push_back(p);
    l.interClineIds.push_back(otherId);
    l.interpInFIds.push_back(face);
}

// A loop in face 5 that starts at (1, 1, 0) and ends 0.0005 further on, crossed at its start by the
// lines 1, 2, 3 and a line id that the network lacks; the last crossing may lie anywhere.
C3DLine Loop() {
    C3DLine l = Line(Pnt3(1, 1, 0), 5, Pnt3(1, 1.0005, 0), 5, 0, 0, 10);
    AddCrossing(l, Pnt3(1, 1, 0), 1, 5);
    AddCrossing(l, Pnt3(1.0004, 1, 0), 2, 5);
    AddCrossing(l, Pnt3(1, 1.0009, 0), 99, 5);
    AddCrossing(l, Pnt3(3, 3, 0), 3, 5);
    return l;
}

CSeamLine Net() {
    CSeamLine net;
    net.AddCLine(Line(Pnt3(0, 0, 0), 1, Pnt3(4, 0, 0), 2, 0, 0, 1));          // an ordinary line
    net.AddCLine(Line(Pnt3(1.0003, 1, 0), 5, Pnt3(4, 4, 0), 7, 0, 0, 2));     // starts at the loop's start
    net.AddCLine(Line(Pnt3(6, 6, 0), 8, Pnt3(1, 1.0001, 0), 5, 0, 0, 3));     // ends at the loop's end
    net.AddCLine(Line(Pnt3(0, 9, 0), 3, Pnt3(9, 9, 0), 4, 0, 0, 1));          // a second line with id 1
    return net;
}

}  // namespace

TEST(ClosedLoopCrossings, MovedOntoTheCrossedLines) {
    CSeamLine net = Net();
    C3DLine loop = Loop();
    ASSERT_TRUE(SeamCrossingProbe::AddToClosedLoop(net, loop));
    EXPECT_TRUE(loop.interp.empty() && loop.interClineIds.empty() && loop.interpInFIds.empty());
    // Only the first line of id 1 gets the crossing: the loop's id, start face and start point.
    const C3DLine& first = net.GetCLine(0);
    ASSERT_EQ(first.interp.size(), 1u);
    EXPECT_PNT(first.interp[0], Pnt3(1, 1, 0));
    EXPECT_EQ(first.interClineIds[0], 10);
    EXPECT_EQ(first.interpInFIds[0], 5);
    EXPECT_TRUE(net.GetCLine(3).interp.empty());
    // The lines that start or end where the loop does already meet it there.
    EXPECT_TRUE(net.GetCLine(1).interp.empty());
    EXPECT_TRUE(net.GetCLine(2).interp.empty());
}

TEST(ClosedLoopCrossings, AnythingButAClosedLoopChangesNothing) {
    const std::pair<const char*, std::function<void(C3DLine&)>> cases[] = {
        {"no crossings", [](C3DLine& l) { l.ClearInterInfo(); }},
        {"lists out of step", [](C3DLine& l) { l.interpInFIds.pop_back(); }},
        {"two end faces", [](C3DLine& l) { l.cf[1] = 6; }},
        {"ends 0.0011 apart", [](C3DLine& l) { l.cpt[1] = Pnt3(1, 1.0011, 0); }},
        {"a crossing in another face", [](C3DLine& l) { l.interpInFIds[1] = 6; }},
        {"an inner crossing away from the start", [](C3DLine& l) { l.interp[2] = Pnt3(1, 1.0011, 0); }},
    };
    for (const auto& [name, spoil] : cases) {
        SCOPED_TRACE(name);
        CSeamLine net = Net();
        C3DLine loop = Loop();
        spoil(loop);
        const C3DLine before = loop;
        EXPECT_FALSE(SeamCrossingProbe::AddToClosedLoop(net, loop));
        EXPECT_EQ(loop.interp.size(), before.interp.size());
        EXPECT_EQ(loop.interClineIds.size(), before.interClineIds.size());
        EXPECT_EQ(loop.interpInFIds.size(), before.interpInFIds.size());
        for (unsigned i = 0; i < net.GetCLineSize(); ++i) EXPECT_TRUE(net.GetCLine(i).interp.empty()) << i;
    }
}
