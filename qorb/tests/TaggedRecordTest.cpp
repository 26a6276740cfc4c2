// The tagged-record reader and the disk-text helpers, on records shaped like the cut line and its network.
#include "qorb/TaggedRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qorb/DiskText.h"
#include "qorb/Stream.h"
#include "qorb/String.h"

using qorb::CmemStream;
using qorb::IOException;
using qorb::String;
using qorb::TagReader;

namespace {

struct Line {
    int type = -1;
    std::vector<int> edges;
    std::vector<double> xyz;  // point list items, 3 doubles each
    bool sym = false;
    String name;

    // A SaveV100-like writer: tags with a blank, separators after values, in both modes.
    void save(qorb::CStreamBaseO& s) const {
        s << "CLTY " << type << "\n";
        s << "EDGE " << int(edges.size()) << "\n";
        for (int e : edges) s << e << " ";
        s << "INPT " << unsigned(xyz.size() / 3) << "\n";
        for (std::size_t i = 0; i < xyz.size(); i += 3) s << xyz[i] << " " << xyz[i + 1] << " " << xyz[i + 2] << "\n";
        s << "CNTF" << sym << "\n";  // a tag without a blank
        s << "TXNM " << int(qorb::DiskLength(name.view())) << " " << name << "\n";
        s << "CEND" << "\n";
    }

    // A LoadWY-like reader of a cut line, written with TagReader.
    bool load(qorb::CStreamBaseI& s, bool withSeparators) {
        edges.clear();
        xyz.clear();
        TagReader r(s, withSeparators);
        while (r.next()) {
            if (r.is("CLTY")) {
                r.blank();
                r.value(type);
            } else if (r.is("EDGE")) {
                r.blank();
                edges.resize(r.count<int>(4));
                for (int& e : edges) r.value(e);
            } else if (r.is("INPT")) {
                r.blank();
                xyz.resize(std::size_t(r.count<unsigned>(24, 3)) * 3);
                for (double& v : xyz) r.value(v);
            } else if (r.is("CNTF")) {
                r.value(sym);
            } else if (r.is("TXNM")) {
                r.blank();
                int n = r.value<int>();
                if (!s.ascii()) {
                    // binary: the String form carries its own length, which is the one used
                    r.value(name);
                } else {
                    name = r.text(std::uint32_t(n));
                    r.separator();
                    char nl;
                    s.read(&nl, 1);
                }
            } else if (r.is("CEND")) {
                r.end_line();
                return true;
            }
            // other tags: the next 4 bytes are the next tag
        }
        return true;
    }
};

Line sample() {
    Line l;
    l.type = 2;
    l.edges = {5, -1, 70000};
    l.xyz = {0.1, 2.0, -3.5, 1e-5, 4.0, 6.25};
    l.sym = true;
    l.name = "纹理 one";
    return l;
}

}  // namespace

TEST(TagReader, RecordRoundTripsInTextAndBinary) {
    for (bool text : {true, false}) {
        CmemStream m;
        m.SetAsciiMode(text);
        Line w = sample();
        w.save(m);
        m << 77;  // the owner's field follows the record directly
        Line r;
        ASSERT_TRUE(r.load(m, !text)) << text;
        EXPECT_EQ(r.type, w.type);
        EXPECT_EQ(r.edges, w.edges);
        EXPECT_EQ(r.xyz, w.xyz);
        EXPECT_EQ(r.sym, w.sym);
        if (text)
            EXPECT_EQ(r.name, w.name);  // read as exactly n raw bytes, so the blank stays
        else
            EXPECT_EQ(r.name, w.name);
        int after = 0;
        m >> after;
        EXPECT_EQ(after, 77) << text;
        EXPECT_TRUE(m.eof());
    }
}

TEST(TagReader, TagsInAnyOrderAndUnknownTagsPassed) {
    CmemStream m;
    m.SetAsciiMode(true);
    m << "XXXX" << "CLTY " << 4 << "\n" << "CNTF" << false << "\n" << "CEND" << "\n";
    Line r;
    r.sym = true;
    ASSERT_TRUE(r.load(m, false));
    EXPECT_EQ(r.type, 4);
    EXPECT_FALSE(r.sym);
    EXPECT_TRUE(m.eof());
}

TEST(TagReader, BinaryBytesWithSeparators) {
    CmemStream m;
    m << "CLTY " << 2 << "\n" << "CEND" << "\n";
    const unsigned char* d = m.data();
    std::vector<unsigned char> bytes(d, d + m.size());
    EXPECT_EQ(bytes, (std::vector<unsigned char>{'C', 'L', 'T', 'Y', ' ', 2, 0, 0, 0, '\n', 'C', 'E', 'N', 'D', '\n'}));
    TagReader r(m, true);
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.tag(), "CLTY");
    EXPECT_TRUE(r.is("CLTY"));
    EXPECT_FALSE(r.is("CLT"));
    r.blank();
    EXPECT_EQ(r.value<int>(), 2);
    ASSERT_TRUE(r.next());
    EXPECT_TRUE(r.is("CEND"));
    r.end_line();
    EXPECT_FALSE(r.next());
}

TEST(TagReader, StopsAtTheEndAndNeverTakesAShortTag) {
    CmemStream m;
    m.write("CL", 2);
    TagReader r(m, false);
    EXPECT_FALSE(r.next());
    CmemStream e;
    TagReader re(e, false);
    EXPECT_FALSE(re.next());
    // A tag that ends the stream reports the end (the record's loop stops).
    CmemStream t;
    t.write("CEND", 4);
    TagReader rt(t, false);
    EXPECT_FALSE(rt.next());
}

TEST(TagReader, SixByteTags) {
    CmemStream m;
    m << "MSTFNM" << 3 << "ENDKQ!" << "\n";
    TagReader r(m, false, 6);
    ASSERT_TRUE(r.next());
    EXPECT_TRUE(r.is("MSTFNM"));
    EXPECT_EQ(r.value<int>(), 3);
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.tag(), "ENDKQ!");
}

TEST(TagReader, HostileCountsRaiseBeforeAllocating) {
    for (bool text : {true, false}) {
        CmemStream m;
        m.SetAsciiMode(text);
        m << "EDGE " << 100000000 << "\n" << 1 << " " << 2 << " ";
        Line r;
        try {
            r.load(m, !text);
            ADD_FAILURE() << "no exception";
        } catch (const IOException& e) {
            EXPECT_NE(std::string(e.what()).find("count of EDGE"), std::string::npos) << e.what();
        }
        CmemStream n;
        n.SetAsciiMode(text);
        n << "EDGE " << -3 << "\n";
        EXPECT_THROW(r.load(n, !text), IOException);
    }
    // A count that fits exactly is accepted: 3 ints of 4 bytes, each with a separator byte.
    CmemStream ok;
    ok << "EDGE " << 3 << "\n" << 1 << " " << 2 << " " << 3 << " ";
    Line r;
    EXPECT_TRUE(r.load(ok, true));
    EXPECT_EQ(r.edges, (std::vector<int>{1, 2, 3}));
}

TEST(TagReader, TruncatedValuesRaise) {
    CmemStream full;
    sample().save(full);
    for (std::size_t keep = 6; keep + 6 < full.size(); keep += 3) {
        CmemStream cut;
        cut.write(full.data(), unsigned(keep));
        Line r;
        // Either the loop ends at the end of the stream (true) or a value was cut (IOException);
        // never a crash, never a read past the end.
        try {
            r.load(cut, true);
        } catch (const IOException&) {
        }
    }
    CmemStream cut;
    cut.write(full.data(), 8);  // "CLTY " and 3 of the int's 4 bytes
    Line r;
    EXPECT_THROW(r.load(cut, true), IOException);
}

TEST(TagReader, CheckCountForOtherReaders) {
    CmemStream m;
    m.write("12345678", 8);
    EXPECT_EQ(qorb::CheckCount(m, 2, 4, "pairs"), 2u);
    EXPECT_THROW(qorb::CheckCount(m, 3, 4, "pairs"), IOException);
    EXPECT_THROW(qorb::CheckCount(m, -1, 4, "pairs"), IOException);
}

// ---------------------------------------------------------------------------------------------------
// Disk texts.

TEST(DiskText, BytesAndLengthOnDisk) {
    EXPECT_EQ(qorb::ToDisk("中文"), "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(qorb::FromDisk("\xD6\xD0\xCE\xC4", 4), "中文");
    EXPECT_EQ(qorb::DiskLength("中文"), 4u);
    EXPECT_EQ(qorb::DiskLength("abc"), 3u);
    EXPECT_EQ(qorb::DiskLength("layer 层"), 8u);
    EXPECT_EQ(qorb::DiskLength(""), 0u);
}

TEST(DiskText, CountedTextRoundTripsInBothModes) {
    for (bool text : {true, false}) {
        CmemStream m;
        m.SetAsciiMode(text);
        qorb::WriteCountedText(m, "two words 层");
        qorb::WriteCountedText(m, "");
        m << 5;
        EXPECT_EQ(qorb::ReadCountedText(m), "two words 层") << text;
        EXPECT_EQ(qorb::ReadCountedText(m), "") << text;
        int v;
        m >> v;
        EXPECT_EQ(v, 5);
    }
    CmemStream t;
    t.SetAsciiMode(true);
    qorb::WriteCountedText(t, "层a");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.data()), t.size()), "3 \xB2\xE3" "a");
}

TEST(DiskText, ReadDiskBytesIsBounded) {
    CmemStream m;
    qorb::WriteDiskBytes(m, "图层");
    EXPECT_EQ(m.size(), 4u);
    EXPECT_THROW(qorb::ReadDiskBytes(m, 5), IOException);
    EXPECT_EQ(qorb::ReadDiskBytes(m, 4), "图层");
    EXPECT_EQ(qorb::ReadDiskBytes(m, 0), "");
    CmemStream h;
    h << 0x7FFFFFFFul;
    EXPECT_THROW(qorb::ReadCountedText(h), IOException);
}
