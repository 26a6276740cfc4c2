#include <gtest/gtest.h>

#include "core/lines/tests/LineFixtures.h"

using namespace linefix;
using qorb::CmemStream;

namespace {

// Line 0 ends where line 1 starts.
CSeamLine TwoLines() {
    CSeamLine net;
    net.AddCLine(Line(Pnt3(0, 0, 0), 0, Pnt3(1, 0, 0), 1, 0, 0, 1));
    net.AddCLine(Line(Pnt3(1, 0, 0), 1, Pnt3(2, 0, 0), 2, 0, 0, 2));
    net.MakeLineLinks(true, false);
    net.SetMaxId(2);
    return net;
}

CmemStream Text(const std::string& s) {
    CmemStream m;
    m.SetAsciiMode(true);
    m.write(s.data(), unsigned(s.size()));
    return m;
}

std::string LineText(int id) {
    CmemStream m;
    m.SetAsciiMode(true);
    Line(Pnt3(0, 0, 0), 0, Pnt3(1, 0, 0), 0, 0, 0, id).SaveV100(m);
    return Bytes(m);
}

}  // namespace

TEST(SeamNetworkRecord, EmptyNetworkBytes) {
    CSeamLine net;
    net.SetMaxId(5);
    CmemStream t;
    t.SetAsciiMode(true);
    ASSERT_TRUE(net.SaveV100(t));
    EXPECT_EQ(Bytes(t), "CUTL 0\nLKPT 2\n0\n0\nMXID 5\nCLID -1\nLIND\n");

    CmemStream b;
    net.SaveV100(b);
    Bin e;
    e.tag("CUTL ").i32(0).tag("\n").tag("LKPT ").i32(2).tag("\n").i32(0).tag("\n").i32(0).tag("\n");
    e.tag("MXID ").i32(5).tag("\n").tag("CLID ").i32(-1).tag("\n").tag("LIND\n");
    EXPECT_EQ(Bytes(b), e.b);
}

TEST(SeamNetworkRecord, TwoLineLinkBytes) {
    CSeamLine net = TwoLines();
    ASSERT_EQ(net.cptLinks[0][1].size(), 1u);
    ASSERT_EQ(net.cptLinks[1][0].size(), 1u);
    CmemStream t;
    t.SetAsciiMode(true);
    net.SaveV100(t);
    std::string s = Bytes(t);
    std::size_t at = s.find("LKPT 2\n");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(s.substr(at), "LKPT 2\n2\n0\n1\n0 2\n1\n1 0\nMXID 2\nCLID -1\nLIND\n");

    CmemStream b;
    net.SaveV100(b);
    Bin e;
    e.tag("LKPT ").i32(2).tag("\n");
    e.i32(2).tag("\n").i32(0).tag("\n").i32(1).tag("\n").i32(0).tag(" ");
    e.i32(2).tag("\n").i32(1).tag("\n").i32(1).tag(" ").i32(0).tag("\n");
    std::string bs = Bytes(b);
    EXPECT_NE(bs.find(e.b + "MXID "), std::string::npos);
}

TEST(SeamNetworkRecord, RoundTripsInEveryForm) {
    const CSeamLine src = TwoLines();
    struct Form {
        const char* name;
        bool text;
        int kind;  // 0 LoadWY, 1 LoadV100, 2 older Save/Load
    } forms[] = {{"binary", false, 0}, {"text", true, 0}, {"text v100", true, 1}, {"older", false, 2}};
    for (const Form& f : forms) {
        CmemStream m;
        m.SetAsciiMode(f.text);
        if (f.kind == 2)
            src.Save(m);
        else
            src.SaveV100(m);
        m << "Z";
        CSeamLine back;
        back.AddCLine(C3DLine());  // replaced
        bool ok = f.kind == 0 ? back.LoadWY(m, 1.0f, "", !f.text)
                  : f.kind == 1 ? back.LoadV100(m, 1.0f, "")
                                : back.Load(m);
        ASSERT_TRUE(ok) << f.name;
        ASSERT_EQ(back.GetCLineSize(), 2u) << f.name;
        EXPECT_EQ(back.GetCLine(1).id, 2);
        EXPECT_PNT(back.GetCLine(1).cpt[1], Pnt3(2, 0, 0));
        ASSERT_EQ(back.cptLinks[1].size(), 2u);
        ASSERT_EQ(back.cptLinks[1][0].size(), 1u);
        EXPECT_EQ(back.cptLinks[1][0][0], 1);
        EXPECT_EQ(back.GetMaxId(), 3) << "raised above the largest id";
        char c = 0;
        ASSERT_EQ(m.read(&c, 1), 1u) << f.name;
        EXPECT_EQ(c, 'Z') << f.name;
    }
}

TEST(SeamNetworkRecord, MaxIdIsRaisedAboveTheIdsRead) {
    struct Case {
        const char* mxid;
        int before, after;
    } cases[] = {{"MXID 5\n", 0, 8}, {"MXID 12\n", 0, 12}, {"", 4, 8}, {"", 20, 20}};
    for (const Case& c : cases) {
        CmemStream m = Text("CUTL 2\n" + LineText(3) + LineText(7) + c.mxid + "LIND\n");
        CSeamLine net;
        net.SetMaxId(c.before);
        ASSERT_TRUE(net.LoadWY(m, 1.0f, "", false));
        EXPECT_EQ(net.GetMaxId(), c.after) << c.mxid << c.before;
    }
}

TEST(SeamNetworkRecord, DamagedRecords) {
    // An unknown tag fails at once; the lines read so far stay.
    {
        CmemStream m = Text("CUTL 1\n" + LineText(3) + "QQQQMXID 9\nLIND\n");
        CSeamLine net;
        EXPECT_FALSE(net.LoadWY(m, 1.0f, "", false));
        EXPECT_EQ(net.GetCLineSize(), 1u);
        EXPECT_EQ(net.GetMaxId(), 4);  // still above the id read, so no id is handed out twice
        EXPECT_FALSE(m.damaged());
    }
    // A record that ends after its lines (no "LIND") is cut short: true, lines kept, stream damaged.
    {
        CmemStream m = Text("CUTL 1\n" + LineText(3));
        CSeamLine net;
        EXPECT_TRUE(net.LoadWY(m, 1.0f, "", false));
        EXPECT_EQ(net.GetCLineSize(), 1u);
        EXPECT_TRUE(m.damaged());
    }
    // Three link lists: the third is read and dropped, the record is reported damaged, the rest reads.
    {
        CmemStream m = Text("CUTL 1\n" + LineText(3) + "LKPT 3\n1\n1\n0 1\n0\n2\n1\n5 0\nMXID 9\nLIND\n");
        CSeamLine net;
        EXPECT_FALSE(net.LoadWY(m, 1.0f, "", false));
        EXPECT_EQ(net.GetMaxId(), 9);
        ASSERT_EQ(net.cptLinks[0].size(), 1u);
        EXPECT_EQ(net.cptLinks[0][0][0], 0);
    }
    // Link indexes that name no line are dropped and the links marked for a rebuild.
    {
        CmemStream m = Text("CUTL 2\n" + LineText(1) + LineText(2) + "LKPT 2\n2\n3\n1 5 -1 0\n1\n1\n0 LIND\n");
        CSeamLine net;
        net.MakeLineLinks(true, false);
        net.linesChanged = false;
        ASSERT_TRUE(net.LoadWY(m, 1.0f, "", false));
        ASSERT_EQ(net.cptLinks[0].size(), 2u);
        ASSERT_EQ(net.cptLinks[0][0].size(), 1u);
        EXPECT_EQ(net.cptLinks[0][0][0], 1);
        EXPECT_TRUE(net.GetLinesChangedFlag());
    }
    // Negative and huge counts raise the stream exception before allocating.
    for (const char* bad : {"CUTL -1\n", "CUTL 100000000\n", "LKPT -2\n", "LKPT 2\n2000000000\n",
                            "LKPT 2\n1\n-3\n"}) {
        CmemStream m = Text(bad);
        CSeamLine net;
        EXPECT_THROW(net.LoadWY(m, 1.0f, "", false), qorb::IOException) << bad;
    }
    // The single reader empties the lines and reads nothing.
    CSeamLine net = TwoLines();
    CmemStream m = Text("CUTL 0\n");
    EXPECT_TRUE(net.LoadV100_single(m, 1.0f, ""));
    EXPECT_EQ(net.GetCLineSize(), 0u);
    EXPECT_EQ(m.tell(), 0u);
}

// A line count that the bytes allow, but whose first line takes every byte: the readers stop at the
// end of the stream instead of appending empty lines for the rest of the count.
TEST(SeamNetworkRecord, CountBeyondTheLinesStopsAtTheEndOfTheStream) {
    const std::string junk(200000, 'Q');  // a line record of unknown tags that runs to the end
    const C3DLine whole = Line(Pnt3(0, 0, 0), 0, Pnt3(1, 0, 0), 0, 0, 0, 5);
    for (int form = 0; form < 3; ++form) {
        SCOPED_TRACE(form);
        CmemStream m;
        bool ok;
        CSeamLine net;
        if (form == 0) {
            const std::string t = "CUTL 30000\n" + LineText(5) + junk;
            m.SetAsciiMode(true);
            m.write(t.data(), unsigned(t.size()));
            ok = net.LoadWY(m, 1.0f, "", false);
        } else {
            m << "CUTL" << 30000;  // the older and feature forms: binary, no separators
            whole.Save(m);
            m.write(junk.data(), unsigned(junk.size()));
            ok = form == 1 ? net.Load(m) : net.LoadFeatureLines(m);
        }
        EXPECT_TRUE(ok);
        EXPECT_EQ(net.GetCLineSize(), 2u);  // the whole line and the one the junk began
        EXPECT_EQ(net.GetCLine(0).id, 5);
        EXPECT_TRUE(m.damaged());
    }
    // Lines that are all there but end the stream before "LIND": every line kept, damaged.
    CmemStream m = Text("CUTL 2\n" + LineText(1) + LineText(2));
    CSeamLine net;
    EXPECT_TRUE(net.LoadWY(m, 1.0f, "", false));
    EXPECT_EQ(net.GetCLineSize(), 2u);
    EXPECT_TRUE(m.damaged());
}

TEST(SeamNetworkRecord, FeatureLines) {
    CSeamLine net = TwoLines();
    CmemStream none;
    EXPECT_FALSE(net.SaveFeatureLines(none));
    EXPECT_EQ(none.size(), 0u);

    net.AddCLine(Line(Pnt3(5, 0, 0), 4, Pnt3(6, 0, 0), 4, -1, 6, 9));
    CmemStream m;
    ASSERT_TRUE(net.SaveFeatureLines(m));
    m << "Z";
    CSeamLine back;
    ASSERT_TRUE(back.LoadFeatureLines(m));
    ASSERT_EQ(back.GetCLineSize(), 1u);
    EXPECT_EQ(back.GetCLine(0).id, 9);
    EXPECT_EQ(back.GetCLine(0).type, 6);
    EXPECT_EQ(back.GetMaxId(), 10);
    char c = 0;
    m.read(&c, 1);
    EXPECT_EQ(c, 'Z');
}
