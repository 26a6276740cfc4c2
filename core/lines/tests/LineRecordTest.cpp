#include <gtest/gtest.h>

#include "core/lines/tests/LineFixtures.h"
#include "qorb/Stream.h"

using namespace linefix;
using qorb::CmemStream;

namespace {

C3DLine Sample() {
    C3DLine l = Line(Pnt3(0, 0, 0), 0, Pnt3(1, 0.25, 0), 1, 3, 0, 7);
    l.Setedges(4);
    l.SetOneIPt(Pnt3(0.5, 0.5, 0));
    l.SetOneIF(1);
    l.SetNorm(Pnt3(0, 0, 1));
    l.cptBary[1] = Pnt3(0.5, 0.5, 0);
    l.iptBary.push_back(Pnt3(0, 0.5, 0.5));
    l.baryCenterCoors.push_back(Pnt3(1, 0, 0));
    l.AddInterPt(Pnt3(0.25, 0.25, 0));
    l.SetInterClineId(9);
    l.Setinterpinfid(0);
    l.lpid = 2;
    l.fatherId = 5;
    l.sourceType = 0;
    l.symLine = true;
    return l;
}

void ExpectSameRecord(const C3DLine& a, const C3DLine& b, bool newer = true) {
    for (int i = 0; i < 2; ++i) {
        EXPECT_PNT(a.cpt[i], b.cpt[i]);
        EXPECT_EQ(a.cf[i], b.cf[i]);
        EXPECT_PNT(a.cptBary[i], b.cptBary[i]);
    }
    auto ints = [](const qorb::cvector<int>& x, const qorb::cvector<int>& y) {
        ASSERT_EQ(x.size(), y.size());
        for (unsigned k = 0; k < x.size(); ++k) EXPECT_EQ(x[k], y[k]);
    };
    auto pts = [](const qorb::cvector<Pnt3>& x, const qorb::cvector<Pnt3>& y) {
        ASSERT_EQ(x.size(), y.size());
        for (unsigned k = 0; k < x.size(); ++k) EXPECT_PNT(x[k], y[k]);
    };
    ints(a.edges, b.edges);
    ints(a.ifs, b.ifs);
    ints(a.interClineIds, b.interClineIds);
    ints(a.interpInFIds, b.interpInFIds);
    pts(a.ipts, b.ipts);
    pts(a.interp, b.interp);
    pts(a.iptBary, b.iptBary);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.lpid, b.lpid);
    EXPECT_EQ(a.fatherId, b.fatherId);
    if (newer) {
        EXPECT_EQ(a.layer, b.layer);
        EXPECT_PNT(a.norm, b.norm);
        EXPECT_EQ(a.sourceType, b.sourceType);
        EXPECT_EQ(a.symLine, b.symLine);
        pts(a.baryCenterCoors, b.baryCenterCoors);
    }
}

CmemStream Text(const std::string& s) {
    CmemStream m;
    m.SetAsciiMode(true);
    m.write(s.data(), unsigned(s.size()));
    return m;
}

}  // namespace

TEST(CutLineRecord, TextBytes) {
    CmemStream m;
    m.SetAsciiMode(true);
    ASSERT_TRUE(Sample().SaveV100(m));
    EXPECT_EQ(Bytes(m),
              "SEPT 2\n0 0 0\n1 0.25 0\n"
              "STFS 2\n0 1 "
              "BYTR 2\n"
              "EDGE 1\n4 "
              "INPT 1\n0.5 0.5 0\n"
              "RATO 0\n"
              "FSID 1\n1 "
              "CLTY 0\nCLID 7\nCLLY 3\n"
              "INTP 1\n0.25 0.25 0\n"
              "ICID 1\n9 "
              "IPID 1\n0 "
              "LPID 2\nFATH 5\n"
              "NORM 0 0 1\n"
              "OTTY 0\n"
              "CNTF1\n"
              "CTUW2\n0 0 0\n0.5 0.5 0\n"
              "IPUV1\n0 0.5 0.5\n"
              "ALUV1\n1 0 0\n"
              "CEND\n");
}

TEST(CutLineRecord, BinaryBytes) {
    C3DLine l = Line(Pnt3(1, 2, 3), 4, Pnt3(5, 6, 7), 8, -1, 2, 11);
    CmemStream m;
    ASSERT_TRUE(l.SaveV100(m));
    Bin b;
    auto item = [&](double x, double y, double z) { b.f64(x).tag(" ").f64(y).tag(" ").f64(z).tag("\n"); };
    b.tag("SEPT ").i32(2).tag("\n");
    item(1, 2, 3);
    item(5, 6, 7);
    b.tag("STFS ").i32(2).tag("\n").i32(4).tag(" ").i32(8).tag(" ");
    b.tag("BYTR ").i32(2).tag("\n");
    b.tag("EDGE ").i32(0).tag("\n").tag("INPT ").i32(0).tag("\n").tag("RATO ").i32(0).tag("\n");
    b.tag("FSID ").i32(0).tag("\n");
    b.tag("CLTY ").i32(2).tag("\n").tag("CLID ").i32(11).tag("\n").tag("CLLY ").i32(-1).tag("\n");
    b.tag("INTP ").i32(0).tag("\n").tag("ICID ").i32(0).tag("\n").tag("IPID ").i32(0).tag("\n");
    b.tag("LPID ").i32(-1).tag("\n").tag("FATH ").i32(-1).tag("\n");
    b.tag("NORM ").f64(0).f64(0).f64(0).tag("\n");
    b.tag("OTTY ").i32(-1).tag("\n");
    b.tag("CNTF");
    b.b += '\0';  // bool false
    b.tag("\n");
    b.tag("CTUW").i32(2).tag("\n");
    item(0, 0, 0);
    item(0, 0, 0);
    b.tag("IPUV").i32(0).tag("\n").tag("ALUV").i32(0).tag("\n").tag("CEND\n");
    EXPECT_EQ(Bytes(m), b.b);
}

// Every form reads back what it wrote and consumes exactly its own bytes: a byte written after the
// record is still there.
TEST(CutLineRecord, RoundTripsConsumeExactlyTheRecord) {
    const C3DLine src = Sample();
    struct Form {
        const char* name;
        bool text;
    } forms[] = {{"binary, separators", false}, {"text", true}};
    for (const Form& f : forms) {
        CmemStream m;
        m.SetAsciiMode(f.text);
        src.SaveV100(m);
        m << "Z";
        C3DLine back;
        back.measureLine = true;
        back.mode = 2;
        ASSERT_TRUE(back.LoadWY(m, 1.0f, "", !f.text)) << f.name;
        ExpectSameRecord(src, back);
        EXPECT_TRUE(back.measureLine) << "not part of the record";
        EXPECT_EQ(back.mode, 2);
        char c = 0;
        ASSERT_EQ(m.read(&c, 1), 1u) << f.name;
        EXPECT_EQ(c, 'Z') << f.name;
    }
    {
        CmemStream m;
        m.SetAsciiMode(true);
        src.SaveV100(m);
        m << "Z";
        C3DLine back;
        ASSERT_TRUE(back.LoadV100(m, 1.0f, ""));
        ExpectSameRecord(src, back);
        char c = 0;
        m.read(&c, 1);
        EXPECT_EQ(c, 'Z');
    }
    {
        // The older form (binary): no separators, no newer groups; a layer of -1 comes back as 0.
        C3DLine old = src;
        old.layer = -1;
        CmemStream m;
        old.Save(m);
        m << "Z";
        C3DLine back;
        back.symLine = false;
        ASSERT_TRUE(back.Load(m));
        ExpectSameRecord(old, back, false);
        EXPECT_EQ(back.layer, 0);
        EXPECT_FALSE(back.symLine);
        char c = 0;
        m.read(&c, 1);
        EXPECT_EQ(c, 'Z');
    }
    {
        // The newer form keeps a layer of -1.
        C3DLine feature = src;
        feature.layer = -1;
        CmemStream m;
        feature.SaveV100(m);
        C3DLine back;
        ASSERT_TRUE(back.LoadWY(m, 1.0f, "", true));
        EXPECT_EQ(back.layer, -1);
    }
}

TEST(CutLineRecord, TagsInAnyOrderOlderRecordsAndUnknownTags) {
    // No NORM, OTTY, CNTF or ALUV (written before they existed), groups out of order, one unknown tag.
    CmemStream m = Text("CLID 4\nXXXXEDGE 2\n6 7 SEPT 2\n1 1 1\n2 2 2\nCLTY 1\nCEND\n");
    C3DLine l;
    l.norm = Pnt3(0, 1, 0);
    l.sourceType = 5;
    l.symLine = true;
    l.baryCenterCoors.push_back(Pnt3(1, 1, 1));
    l.ipts.push_back(Pnt3(3, 3, 3));  // emptied by the reader
    ASSERT_TRUE(l.LoadWY(m, 1.0f, "", false));
    EXPECT_EQ(l.id, 4);
    EXPECT_EQ(l.type, 1);
    ASSERT_EQ(l.edges.size(), 2u);
    EXPECT_EQ(l.edges[1], 7);
    EXPECT_PNT(l.cpt[1], Pnt3(2, 2, 2));
    EXPECT_TRUE(l.ipts.empty());
    EXPECT_PNT(l.norm, Pnt3(0, 1, 0));
    EXPECT_EQ(l.sourceType, 5);
    EXPECT_TRUE(l.symLine);
    EXPECT_EQ(l.baryCenterCoors.size(), 1u);

    // More than two control points: the extra ones are read and dropped.
    CmemStream three = Text("SEPT 3\n1 0 0\n2 0 0\n3 0 0\nCLID 8\nCEND\n");
    C3DLine t;
    ASSERT_TRUE(t.LoadWY(three, 1.0f, "", false));
    EXPECT_PNT(t.cpt[1], Pnt3(2, 0, 0));
    EXPECT_EQ(t.id, 8);
}

TEST(CutLineRecord, ReaderFailures) {
    // A negative version fails before anything changes; the single reader consumes nothing.
    C3DLine l = Sample();
    CmemStream m = Text("CLID 4\nCEND\n");
    EXPECT_FALSE(l.LoadWY(m, -1.0f, "", false));
    EXPECT_FALSE(l.LoadV100_single(m, -1.0f, ""));
    EXPECT_EQ(l.edges.size(), 1u);
    EXPECT_TRUE(l.LoadV100_single(m, 1.0f, ""));
    EXPECT_TRUE(l.edges.empty() && l.ipts.empty() && l.ifs.empty());
    EXPECT_EQ(l.id, 7);
    EXPECT_EQ(l.cf[1], 1);
    EXPECT_EQ(m.tell(), 0u);

    // A record cut short before "CEND" reads with true, keeps what was read and marks the stream damaged.
    for (const char* cut : {"CLID 4\nCLTY 2\n", "CLID 4\nCEN"}) {
        CmemStream s = Text(cut);
        C3DLine c;
        EXPECT_TRUE(c.LoadWY(s, 1.0f, "", false)) << cut;
        EXPECT_EQ(c.id, 4);
        EXPECT_TRUE(s.damaged()) << cut;
    }
    // Every prefix of a record, in both forms and modes: a cut between groups reads with true and marks
    // the stream damaged, a cut inside a value raises the stream exception; never a quiet success.
    for (bool text : {false, true}) {
        for (bool older : {false, true}) {
            if (older && text) continue;  // the older form has no separators: it is read in binary only
            CmemStream full;
            full.SetAsciiMode(text);
            older ? Sample().Save(full) : Sample().SaveV100(full);
            std::string bytes = Bytes(full);
            // Only the end tag's own newline may be missing from a whole record.
            std::size_t whole = older ? bytes.size() : bytes.size() - 1;
            int cutBetweenGroups = 0;
            for (std::size_t len = 0; len < whole; ++len) {
                CmemStream s;
                s.SetAsciiMode(text);
                s.write(bytes.data(), unsigned(len));
                C3DLine c;
                try {
                    EXPECT_TRUE(older ? c.Load(s) : c.LoadWY(s, 1.0f, "", !text)) << len;
                    EXPECT_TRUE(s.damaged()) << "text " << text << " older " << older << " length " << len;
                    ++cutBetweenGroups;
                } catch (const qorb::IOException&) {
                }
            }
            EXPECT_GT(cutBetweenGroups, 10);
            CmemStream s;
            s.SetAsciiMode(text);
            s.write(bytes.data(), unsigned(whole));
            C3DLine c;
            EXPECT_TRUE(older ? c.Load(s) : c.LoadWY(s, 1.0f, "", !text));
            EXPECT_FALSE(s.damaged());
        }
    }
    // Negative or huge counts, and face ids below -1, are damage: the stream exception, nothing allocated.
    for (const char* bad : {"EDGE -1\n", "INPT 2000000000\n", "INTP 4294967295\n", "STFS 2\n-7 0 CEND\n",
                            "FSID 1\n-2 CEND\n", "SEPT 100000000\n"}) {
        CmemStream s = Text(bad);
        C3DLine c;
        EXPECT_THROW(c.LoadWY(s, 1.0f, "", false), qorb::IOException) << bad;
    }
    {
        Bin b;
        b.tag("ICID ").i32(-1).tag("\n");  // an unsigned count of 4294967295
        CmemStream s;
        s.write(b.b.data(), unsigned(b.b.size()));
        C3DLine c;
        EXPECT_THROW(c.LoadWY(s, 1.0f, "", true), qorb::IOException);
    }
}
