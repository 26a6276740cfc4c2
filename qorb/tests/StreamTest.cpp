// Stream classes: byte forms, text forms, the token rule, buffering, files,
// memory streams, and damaged input.
#include "qorb/Stream.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

#include "qorb/Pnt.h"
#include "qorb/String.h"
#include "qorb/DiskText.h"
#include "qorb/tests/StreamProbes.h"
#include "testsupport/TestHome.h"

using qorb::CmemStream;
using qorb::CStreamBaseI;
using qorb::CStreamBaseIO;
using qorb::CStreamBaseO;
using qorb::CStreamFile;
using qorb::IOException;
using qorb::String;

namespace {

std::vector<unsigned char> bytesOf(const CmemStream& m) { return {m.data(), m.data() + m.size()}; }

std::string textOf(const CmemStream& m) {
    return std::string(reinterpret_cast<const char*>(m.data()), m.size());
}

std::vector<unsigned char> fileBytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void feed(CmemStream& m, const std::string& bytes) { m.write(bytes.data(), unsigned(bytes.size())); }

template <class T>
std::vector<unsigned char> binaryOf(T v) {
    CmemStream m;
    m << v;
    return bytesOf(m);
}

template <class T>
std::string textFormOf(T v) {
    CmemStream m;
    m.SetAsciiMode(true);
    m << v;
    return textOf(m);
}

using Bytes = std::vector<unsigned char>;

// Every value of every type, written then read back; the same sequence serves text and binary, memory
// and file streams.
struct Values {
    bool b1 = true, b0 = false;
    char c = 'Q';
    unsigned char uc0 = 0, uc255 = 255;
    short s = -12345;
    unsigned short us = 65535;
    int i = INT_MIN, i2 = -1, i3 = INT_MAX;
    unsigned int u = UINT_MAX;
    long l = -2147483647L - 1, l2 = 2147483647L;
    unsigned long ul = 0xFFFFFFFFul;
    long long ll = LLONG_MIN;
    unsigned long long ull = ULLONG_MAX;
    float f = 0.1f, f2 = -FLT_MAX, f3 = FLT_MIN / 8.0f;  // f3 is subnormal
    double d = 0.1, d2 = -DBL_MAX, d3 = 4.9406564584124654e-324, d4 = -0.0, d5 = 1e-5, d6 = 123456789.125;
    double dinf = std::numeric_limits<double>::infinity();
    String str = "word";
    String zh = "中文纹理";
    qorb::Pnt3 p{0.1, -2.0, 1e300};

    void write(CStreamBaseO& o) const {
        const char* sep = " ";
        o << b1 << sep << b0 << sep << c << sep << uc0 << sep << uc255 << sep << s << sep << us << sep;
        o << i << sep << i2 << sep << i3 << sep << u << sep << l << sep << l2 << sep << ul << sep;
        o << ll << sep << ull << "\n";
        o << f << sep << f2 << sep << f3 << sep << d << sep << d2 << sep << d3 << sep << d4 << sep << d5;
        o << sep << d6 << sep << dinf << "\n";
        o << str << sep << zh << "\n";
        o << p << "\n";
    }

    static void readAndCheck(CStreamBaseI& in, const Values& w) {
        Values r;
        r.b1 = false;
        r.b0 = true;
        r.c = 0;
        r.uc0 = 9;
        r.uc255 = 0;
        r.s = 0;
        r.us = 0;
        r.i = r.i2 = r.i3 = 0;
        r.u = 0;
        r.l = r.l2 = 0;
        r.ul = 0;
        r.ll = 0;
        r.ull = 0;
        r.f = r.f2 = r.f3 = 0;
        r.d = r.d2 = r.d3 = r.d4 = r.d5 = r.d6 = r.dinf = 0;
        r.str = "";
        r.zh = "";
        r.p = qorb::Pnt3(0, 0, 0);
        bool binary = !in.ascii();
        auto skip = [&](unsigned n) {  // in binary mode the separators are raw bytes
            if (binary) {
                char sep[4];
                ASSERT_EQ(in.read(sep, n), n);
            }
        };
        in >> r.b1;
        skip(1);
        in >> r.b0;
        skip(1);
        in >> r.c;
        skip(1);
        in >> r.uc0;
        skip(1);
        in >> r.uc255;
        skip(1);
        in >> r.s;
        skip(1);
        in >> r.us;
        skip(1);
        in >> r.i;
        skip(1);
        in >> r.i2;
        skip(1);
        in >> r.i3;
        skip(1);
        in >> r.u;
        skip(1);
        in >> r.l;
        skip(1);
        in >> r.l2;
        skip(1);
        in >> r.ul;
        skip(1);
        in >> r.ll;
        skip(1);
        in >> r.ull;
        skip(1);
        in >> r.f;
        skip(1);
        in >> r.f2;
        skip(1);
        in >> r.f3;
        skip(1);
        in >> r.d;
        skip(1);
        in >> r.d2;
        skip(1);
        in >> r.d3;
        skip(1);
        in >> r.d4;
        skip(1);
        in >> r.d5;
        skip(1);
        in >> r.d6;
        skip(1);
        in >> r.dinf;
        skip(1);
        in >> r.str;
        skip(1);
        in >> r.zh;
        skip(1);
        in >> r.p;
        skip(1);
        EXPECT_EQ(r.b1, w.b1);
        EXPECT_EQ(r.b0, w.b0);
        EXPECT_EQ(r.c, w.c);
        EXPECT_EQ(r.uc0, w.uc0);
        EXPECT_EQ(r.uc255, w.uc255);
        EXPECT_EQ(r.s, w.s);
        EXPECT_EQ(r.us, w.us);
        EXPECT_EQ(r.i, w.i);
        EXPECT_EQ(r.i2, w.i2);
        EXPECT_EQ(r.i3, w.i3);
        EXPECT_EQ(r.u, w.u);
        EXPECT_EQ(r.l, w.l);
        EXPECT_EQ(r.l2, w.l2);
        EXPECT_EQ(r.ul, w.ul);
        EXPECT_EQ(r.ll, w.ll);
        EXPECT_EQ(r.ull, w.ull);
        // Exact, not approximate: the text form is the shortest that reads back to the same value.
        EXPECT_EQ(r.f, w.f);
        EXPECT_EQ(r.f2, w.f2);
        EXPECT_EQ(r.f3, w.f3);
        EXPECT_EQ(r.d, w.d);
        EXPECT_EQ(r.d2, w.d2);
        EXPECT_EQ(r.d3, w.d3);
        EXPECT_EQ(r.d4, w.d4);
        EXPECT_TRUE(std::signbit(r.d4));
        EXPECT_EQ(r.d5, w.d5);
        EXPECT_EQ(r.d6, w.d6);
        EXPECT_EQ(r.dinf, w.dinf);
        EXPECT_EQ(r.str, w.str);
        EXPECT_EQ(r.zh, w.zh);
        EXPECT_EQ(r.p.x, w.p.x);
        EXPECT_EQ(r.p.y, w.p.y);
        EXPECT_EQ(r.p.z, w.p.z);
        EXPECT_TRUE(in.eof());
    }
};

class StreamFileTest : public ::testing::Test {
protected:
    corvane::testing::ScopedHome home;
    std::string path(const char* name) const { return (home.path() / name).string(); }
};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Binary byte forms: the exact bytes, little-endian, 32-bit Windows widths.

TEST(StreamBytes, BinaryFormsOfEveryType) {
    EXPECT_EQ(binaryOf(true), (Bytes{0x01}));
    EXPECT_EQ(binaryOf(false), (Bytes{0x00}));
    EXPECT_EQ(binaryOf('A'), (Bytes{0x41}));
    EXPECT_EQ(binaryOf(static_cast<unsigned char>(200)), (Bytes{0xC8}));
    EXPECT_EQ(binaryOf(static_cast<short>(-2)), (Bytes{0xFE, 0xFF}));
    EXPECT_EQ(binaryOf(static_cast<unsigned short>(0x1234)), (Bytes{0x34, 0x12}));
    EXPECT_EQ(binaryOf(-2), (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(binaryOf(0x01020304u), (Bytes{0x04, 0x03, 0x02, 0x01}));
    // long and unsigned long are 4 bytes on disk, though 8 in memory on x86-64.
    EXPECT_EQ(binaryOf(-1L), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(binaryOf(0x0A0B0C0DUL), (Bytes{0x0D, 0x0C, 0x0B, 0x0A}));
    EXPECT_EQ(binaryOf(0x0102030405060708ULL), (Bytes{8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(binaryOf(-2LL), (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(binaryOf(1.5f), (Bytes{0x00, 0x00, 0xC0, 0x3F}));
    EXPECT_EQ(binaryOf(1.0), (Bytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    EXPECT_EQ(binaryOf(-2.5), (Bytes{0, 0, 0, 0, 0, 0, 0x04, 0xC0}));
}

TEST(StreamBytes, StringBinaryIsLengthThenBytes) {
    EXPECT_EQ(binaryOf(String("ab")), (Bytes{0x02, 0, 0, 0, 'a', 'b'}));
    // An empty string is the length 0 and no bytes.
    EXPECT_EQ(binaryOf(String("")), (Bytes{0, 0, 0, 0}));
    // The length is that of the GB18030 bytes on disk (4), not of the UTF-8 text (6).
    EXPECT_EQ(binaryOf(String("中文")), (Bytes{0x04, 0, 0, 0, 0xD6, 0xD0, 0xCE, 0xC4}));
}

TEST(StreamBytes, TextOperatorWritesCharactersWithoutTerminatorInBothModes) {
    EXPECT_EQ(binaryOf("SEPT "), (Bytes{'S', 'E', 'P', 'T', ' '}));
    EXPECT_EQ(textFormOf("SEPT "), "SEPT ");
    EXPECT_EQ(binaryOf("\n"), (Bytes{'\n'}));
    // Non-ASCII text goes to disk as GB18030.
    EXPECT_EQ(binaryOf("确定"), (Bytes{0xC8, 0xB7, 0xB6, 0xA8}));
    CmemStream m;
    m.textout("ab");
    m << static_cast<const char*>(nullptr);
    EXPECT_EQ(textOf(m), "ab");
}

TEST(StreamBytes, WriteIsRawAndNeverConverted) {
    CmemStream m;
    m.SetAsciiMode(true);
    const char raw[] = "\xE4\xB8\xAD\x00\x01";
    EXPECT_TRUE(m.write(raw, 5));
    EXPECT_EQ(bytesOf(m), (Bytes{0xE4, 0xB8, 0xAD, 0x00, 0x01}));
}

TEST(StreamBytes, LongsThatDoNotFitThirtyTwoBitsAreRefused) {
    CmemStream m;
    EXPECT_THROW(m << 0x100000000L, IOException);
    EXPECT_THROW(m << (-2147483647L - 2), IOException);
    EXPECT_THROW(m << 0x100000000UL, IOException);
    EXPECT_THROW(m << static_cast<unsigned long>(-1), IOException);
    m.SetAsciiMode(true);
    EXPECT_THROW(m << 0x100000000L, IOException);
    EXPECT_EQ(m.size(), 0u);
}

// ---------------------------------------------------------------------------------------------------
// Text forms.

TEST(StreamText, FormsOfEveryType) {
    EXPECT_EQ(textFormOf(true), "1");
    EXPECT_EQ(textFormOf(false), "0");
    EXPECT_EQ(textFormOf('x'), "x");
    EXPECT_EQ(textFormOf(static_cast<unsigned char>(7)), "7");
    EXPECT_EQ(textFormOf(-5), "-5");
    EXPECT_EQ(textFormOf(4294967295u), "4294967295");
    EXPECT_EQ(textFormOf(-7L), "-7");
    EXPECT_EQ(textFormOf(18446744073709551615ULL), "18446744073709551615");
    EXPECT_EQ(textFormOf(0.1), "0.1");
    EXPECT_EQ(textFormOf(1.0), "1");
    EXPECT_EQ(textFormOf(3.0), "3");
    EXPECT_EQ(textFormOf(1e-5), "1e-05");
    EXPECT_EQ(textFormOf(0.1f), "0.1");
    EXPECT_EQ(textFormOf(-2.5f), "-2.5");
    EXPECT_EQ(textFormOf(String("中文")), "\xD6\xD0\xCE\xC4");
}

TEST(StreamText, ReadingAcceptsOrdinaryNumberForms) {
    CmemStream m;
    m.SetAsciiMode(true);
    feed(m, "1.5e3 +2 -0.25E-2 .5 7. 1E+2 +3 -0 inf\n");
    double a, b, c, d, e, f;
    int g, h;
    double i;
    m >> a >> b >> c >> d >> e >> f >> g >> h >> i;
    EXPECT_EQ(a, 1500.0);
    EXPECT_EQ(b, 2.0);
    EXPECT_EQ(c, -0.0025);
    EXPECT_EQ(d, 0.5);
    EXPECT_EQ(e, 7.0);
    EXPECT_EQ(f, 100.0);
    EXPECT_EQ(g, 3);
    EXPECT_EQ(h, 0);
    EXPECT_TRUE(std::isinf(i));
}

TEST(StreamText, SignedAndUnsignedReadAsTheirBinaryFormsWould) {
    CmemStream m;
    m.SetAsciiMode(true);
    m << -1 << " " << 4294967295u << "\n";
    unsigned a;
    int b;
    m >> a >> b;
    EXPECT_EQ(a, 4294967295u);
    EXPECT_EQ(b, -1);
}

TEST(StreamText, BadTokensRaiseIOException) {
    auto expectThrow = [](const char* text, auto value, const char* inMessage) {
        CmemStream m;
        m.SetAsciiMode(true);
        feed(m, text);
        try {
            m >> value;
            ADD_FAILURE() << "no exception for " << text;
        } catch (const IOException& e) {
            EXPECT_NE(std::string(e.what()).find(inMessage), std::string::npos) << e.what();
        }
    };
    expectThrow("abc ", 0, "'abc'");
    expectThrow("12x ", 0, "integer");
    expectThrow("1.5 ", 0, "integer");
    expectThrow("4294967296 ", 0u, "unsigned");
    expectThrow("-2147483649 ", 0, "integer");
    expectThrow("x1 ", 0.0, "double");
    expectThrow("yes ", false, "bool");
    expectThrow("256 ", static_cast<unsigned char>(0), "unsigned char");
    expectThrow("1e999 ", 0.0f, "float");
    expectThrow("   \n ", 0, "end of stream");
}

TEST(StreamText, AnyIntegerIsABool) {
    CmemStream m;
    m.SetAsciiMode(true);
    feed(m, "1 0 true false 5 -3 ");
    bool v[6];
    for (bool& b : v) m >> b;
    EXPECT_TRUE(v[0]);
    EXPECT_FALSE(v[1]);
    EXPECT_TRUE(v[2]);
    EXPECT_FALSE(v[3]);
    EXPECT_TRUE(v[4]);
    EXPECT_TRUE(v[5]);
}

// The token rule of the record readers: blanks and newlines before a token are passed over, exactly one
// delimiter after it is consumed, so a raw tag read can follow directly.
TEST(StreamText, ValueConsumesExactlyOneDelimiterSoATagCanFollow) {
    CmemStream m;
    m.SetAsciiMode(true);
    feed(m, "  \n 12\nCLTY 3\r\nCEND\n5 \nX");
    int v = 0;
    char tag[5] = {};
    m >> v;
    EXPECT_EQ(v, 12);
    ASSERT_EQ(m.read(tag, 4), 4u);
    EXPECT_STREQ(tag, "CLTY");
    m >> v;
    EXPECT_EQ(v, 3);
    ASSERT_EQ(m.read(tag, 4), 4u);  // "\r\n" after a token counts as one delimiter
    EXPECT_STREQ(tag, "CEND");
    char nl = 0;
    ASSERT_EQ(m.read(&nl, 1), 1u);
    EXPECT_EQ(nl, '\n');
    m >> v;
    EXPECT_EQ(v, 5);
    ASSERT_EQ(m.read(&nl, 1), 1u);  // only the blank went: the newline is still there
    EXPECT_EQ(nl, '\n');
    m >> nl;
    EXPECT_EQ(nl, 'X');
    EXPECT_TRUE(m.eof());
}

TEST(StreamText, CharOperatorTakesOneCharacter) {
    CmemStream m;
    m.SetAsciiMode(true);
    feed(m, " ab c");
    char a, b, c;
    m >> a >> b >> c;
    EXPECT_EQ(a, 'a');
    EXPECT_EQ(b, 'b');
    EXPECT_EQ(c, 'c');
    EXPECT_THROW(m >> a, IOException);
    // Binary: one raw byte, blanks included (the separators of withSeparators).
    CmemStream bin;
    feed(bin, " \n");
    bin >> a >> b;
    EXPECT_EQ(a, ' ');
    EXPECT_EQ(b, '\n');
}

TEST(StreamText, GetTokenAndDelimiters) {
    CmemStream m;
    feed(m, "  alpha,beta\tgamma\n\nlongertoken");
    char buf[256];
    ASSERT_TRUE(m.get_token(buf, sizeof buf));
    EXPECT_STREQ(buf, "alpha,beta");
    ASSERT_TRUE(m.get_token(buf, sizeof buf));
    EXPECT_STREQ(buf, "gamma");
    char small[5];
    ASSERT_TRUE(m.get_token(small, sizeof small));  // cut to 4 bytes, the rest of the token dropped
    EXPECT_STREQ(small, "long");
    EXPECT_FALSE(m.get_token(buf, sizeof buf));
    EXPECT_STREQ(buf, "");

    CmemStream c;
    c.set_delimitor(",;");
    feed(c, "a b,c;;d");
    ASSERT_TRUE(c.get_token(buf, sizeof buf));
    EXPECT_STREQ(buf, "a b");
    ASSERT_TRUE(c.get_token(buf, sizeof buf));
    EXPECT_STREQ(buf, "c");
    ASSERT_TRUE(c.get_token(buf, sizeof buf));
    EXPECT_STREQ(buf, "d");
}

TEST(StreamText, SetDelimitorKeepsAtMost511Characters) {
    CmemStream m;
    std::string many(600, ',');
    many[510] = ';';  // the 511th character is kept
    many[511] = 'x';  // the 512th is not
    m.set_delimitor(many.c_str());
    EXPECT_EQ(std::string(m.get_delimitor()).size(), 511u);
    EXPECT_EQ(m.get_delimitor()[510], ';');
    feed(m, "axb;c");
    char buf[16];
    ASSERT_TRUE(m.get_token(buf, sizeof buf));
    EXPECT_STREQ(buf, "axb");
}

// ---------------------------------------------------------------------------------------------------
// qorb::String stream forms: edge cases.

TEST(StreamString, TwoWordsReadBackAsFirstWordInTextModeWholeInBinary) {
    CmemStream t;
    t.SetAsciiMode(true);
    t << String("two words") << "\n";
    String r;
    t >> r;
    EXPECT_EQ(r, "two");

    CmemStream b;
    b << String("two words");
    b >> r;
    EXPECT_EQ(r, "two words");
    EXPECT_TRUE(b.eof());
}

TEST(StreamString, ChineseRoundTripsInBothModes) {
    for (bool text : {true, false}) {
        CmemStream m;
        m.SetAsciiMode(text);
        m << String("图层一") << " " << String("abc") << "\n";
        String a, b;
        m >> a;
        if (!text) {
            char sep;
            m >> sep;
        }
        m >> b;
        EXPECT_EQ(a, "图层一") << text;
        EXPECT_EQ(b, "abc") << text;
    }
}

TEST(StreamString, HostileLengthRaisesBeforeAllocating) {
    CmemStream m;
    m << 0xFFFFFFF0u;  // a length of nearly 4 GB, then 3 bytes
    feed(m, "abc");
    String s;
    try {
        m >> s;
        FAIL() << "no exception";
    } catch (const IOException& e) {
        EXPECT_NE(std::string(e.what()).find("3 left"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(m.fail());
}

// A counted text from a source that cannot tell its size (a pipe, a socket reply) is read as its
// bytes arrive: a count of nearly 4 GB over three bytes fails at the end of the data without asking
// for the count, and a true count still reads, in both modes.
TEST(StreamString, CountFromAnUnsizedSourceCostsOnlyWhatArrives) {
    for (bool text : {false, true}) {
        SCOPED_TRACE(text);
        auto counted = [text](std::uint32_t count, const std::string& bytes) {
            CmemStream m;
            m.SetAsciiMode(text);
            m << (unsigned long)count;
            if (text) m << " ";
            feed(m, bytes);
            return std::string(reinterpret_cast<const char*>(m.data()), m.size());
        };
        {
            qorbtest::UnsizedStream in(counted(0xFFFFFFF1u, "abc"), text);
            qorbtest::LargestAllocation probe;
            EXPECT_THROW(qorb::ReadCountedText(in), IOException);
            EXPECT_LT(probe.Bytes(), std::size_t(1) << 20);
        }
        {
            qorbtest::UnsizedStream in(counted(0xFFFFFFF1u, "abc"), text);
            qorbtest::LargestAllocation probe;
            EXPECT_THROW(qorb::ReadDiskBytes(in, 0xFFFFFFF1u), IOException);
            EXPECT_LT(probe.Bytes(), std::size_t(1) << 20);
        }
        const std::string layer = qorb::ToDisk("图层 one");
        qorbtest::UnsizedStream in(counted(std::uint32_t(layer.size()), layer + "tail"), text);
        EXPECT_EQ(qorb::ReadCountedText(in), String("图层 one"));
    }
}

// A text value reads back as written in either mode, with the tag after it: in text mode one that is a
// token as it stands is written so, one that is not (empty, with blanks or line ends, starting with a
// quote) in quotes.
TEST(StreamString, TextValuesRoundTripInTextModeAsInBinary) {
    const struct {
        const char* text;
        const char* written;  // in text mode
    } cases[] = {
        {"abc", "abc"},
        {"C:\\tex\\fur.png", "C:\\tex\\fur.png"},
        {"a\"b", "a\"b"},
        {"", "\"\""},
        {"two words", "\"two words\""},
        {" lead", "\" lead\""},
        {"tab\tand\nline", "\"tab\tand\nline\""},
        {"\"quoted\"", "\"\\\"quoted\\\"\""},
        {"back\\ slash", "\"back\\\\ slash\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        for (bool text : {true, false}) {
            CmemStream m;
            m.SetAsciiMode(text);
            qorb::WriteTextValue(m, c.text);
            m << "\n" << "NAME ";
            qorb::WriteTextValue(m, "图层 一");
            m << "\n" << "FEND";
            if (text) {
                const std::string bytes(reinterpret_cast<const char*>(m.data()), m.size());
                EXPECT_EQ(bytes.substr(0, bytes.find("\nNAME ")), c.written);
            }
            char tag[6] = {};
            const String a = qorb::ReadTextValue(m);
            if (!text) m.read(tag, 1);
            ASSERT_EQ(m.read(tag, 5), 5u);
            EXPECT_STREQ(tag, "NAME ");
            const String b = qorb::ReadTextValue(m);
            if (!text) m.read(tag, 1);
            EXPECT_EQ(a, String(c.text)) << text;
            EXPECT_EQ(b, String("图层 一")) << text;
            ASSERT_EQ(m.read(tag, 4), 4u);
            EXPECT_EQ(std::string(tag, 4), "FEND");
        }
    }
    // A quote left open is a damaged text, not the rest of the file.
    CmemStream open;
    open.SetAsciiMode(true);
    feed(open, "\"no end");
    EXPECT_THROW(qorb::ReadTextValue(open), IOException);
}

TEST(StreamString, ValueSemantics) {
    String a("abc");
    String b(a);
    b.at(0) = 'x';
    EXPECT_EQ(a, "abc");
    EXPECT_EQ(b, "xbc");
    EXPECT_EQ(a.len(), 3);
    EXPECT_STREQ(a.getbuf(), "abc");
    const char* p = a;
    EXPECT_STREQ(p, "abc");
    a = "中";
    EXPECT_EQ(a.len(), 3);
    String n(static_cast<const char*>(nullptr));
    EXPECT_TRUE(n.empty());
    EXPECT_TRUE(String("a") == String("a"));
    EXPECT_TRUE(String("a") != "b");
    EXPECT_TRUE(String("a") < String("b"));
    EXPECT_EQ(String(std::string("xy")).view(), "xy");
}

// ---------------------------------------------------------------------------------------------------
// Round trips of every value type, text and binary, memory and file.

TEST(StreamRoundTrip, MemoryBinary) {
    Values w;
    CmemStream m;
    w.write(m);
    Values::readAndCheck(m, w);
}

TEST(StreamRoundTrip, MemoryText) {
    Values w;
    CmemStream m;
    m.SetAsciiMode(true);
    w.write(m);
    Values::readAndCheck(m, w);
}

TEST_F(StreamFileTest, FileBinaryAndText) {
    for (bool text : {false, true}) {
        Values w;
        std::string p = path(text ? "values.txt" : "values.bin");
        {
            CStreamFile f(p.c_str(), CStreamFile::modeWrite);
            ASSERT_TRUE(f.is_open());
            f.SetAsciiMode(text);
            w.write(f);
            EXPECT_TRUE(f.close());
        }
        CStreamFile f;
        ASSERT_TRUE(f.open(p.c_str(), CStreamFile::modeRead));
        f.SetAsciiMode(text);
        Values::readAndCheck(f, w);
    }
}

// A file with text header lines followed by binary data (as the ".wy" work file is).
TEST_F(StreamFileTest, TextHeaderLinesThenBinaryData) {
    std::string p = path("tmp.wy");
    {
        CStreamFile f;
        ASSERT_TRUE(f.open(p.c_str(), 8));
        f.set_buffered(true);
        f.SetAsciiMode(true);
        f << "VER " << 3.0 << "\n" << "NAM " << String("玩具") << "\n" << "ASCI " << 0 << "\n";
        f.SetAsciiMode(false);
        f << "LED" << "\n";
        f << 10 << 1.25 << String("尾") << static_cast<unsigned char>(0x0A) << -1L;
        f.close();
    }
    Bytes all = fileBytes(p);
    std::string header = "VER 3\nNAM \xCD\xE6\xBE\xDF\nASCI 0\nLED\n";
    ASSERT_GE(all.size(), header.size());
    EXPECT_EQ(std::string(all.begin(), all.begin() + long(header.size())), header);
    Bytes tail(all.begin() + long(header.size()), all.end());
    EXPECT_EQ(tail, (Bytes{10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF4, 0x3F, 2, 0, 0, 0, 0xCE, 0xB2, 0x0A, 0xFF, 0xFF,
                           0xFF, 0xFF}));

    CStreamFile f(p.c_str(), 4);
    ASSERT_TRUE(f.is_open());
    f.SetAsciiMode(true);
    char tag[4];
    double ver;
    int asci;
    String name;
    ASSERT_EQ(f.read(tag, 4), 4u);
    f >> ver;
    ASSERT_EQ(f.read(tag, 4), 4u);
    f >> name;
    ASSERT_EQ(f.read(tag, 4), 4u);
    ASSERT_EQ(f.read(tag, 1), 1u);
    f >> asci;
    ASSERT_EQ(f.read(tag, 4), 4u);
    EXPECT_EQ(std::string(tag, 4), "LED\n");
    EXPECT_EQ(ver, 3.0);
    EXPECT_EQ(name, "玩具");
    EXPECT_EQ(asci, 0);
    f.SetAsciiMode(false);
    int n;
    double d;
    String last;
    unsigned char uc;
    long l;
    f >> n >> d >> last >> uc >> l;
    EXPECT_EQ(n, 10);
    EXPECT_EQ(d, 1.25);
    EXPECT_EQ(last, "尾");
    EXPECT_EQ(uc, 0x0A);
    EXPECT_EQ(l, -1L);
    EXPECT_TRUE(f.eof());
}

TEST_F(StreamFileTest, ChineseTextIsGB18030OnDisk) {
    std::string p = path("zh.txt");
    {
        CStreamFile f(p.c_str(), 8);
        f.SetAsciiMode(true);
        f << String("中文") << " " << "确定" << "\n";
        f.SetAsciiMode(false);
        f << String("中文");
    }
    EXPECT_EQ(fileBytes(p), (Bytes{0xD6, 0xD0, 0xCE, 0xC4, ' ', 0xC8, 0xB7, 0xB6, 0xA8, '\n', 4, 0, 0, 0, 0xD6, 0xD0,
                                   0xCE, 0xC4}));
    CStreamFile f(p.c_str(), 4);
    f.SetAsciiMode(true);
    String a, b, c;
    f >> a >> b;
    f.SetAsciiMode(false);
    f >> c;
    EXPECT_EQ(a, "中文");
    EXPECT_EQ(b, "确定");
    EXPECT_EQ(c, "中文");
}

// ---------------------------------------------------------------------------------------------------
// Truncated and damaged input.

TEST(StreamDamage, TruncatedBinaryValuesRaiseIOException) {
    CmemStream m;
    m << 1.0;
    Bytes all = bytesOf(m);
    for (std::size_t keep = 0; keep < all.size(); ++keep) {
        CmemStream cut;
        cut.write(all.data(), unsigned(keep));
        double d;
        try {
            cut >> d;
            ADD_FAILURE() << "no exception with " << keep << " bytes";
        } catch (const IOException& e) {
            EXPECT_NE(std::string(e.what()).find("end of stream"), std::string::npos) << e.what();
        }
    }
    CmemStream s;
    s << String("hello");
    Bytes sb = bytesOf(s);
    for (std::size_t keep = 0; keep < sb.size(); ++keep) {
        CmemStream cut;
        cut.write(sb.data(), unsigned(keep));
        String r;
        EXPECT_THROW(cut >> r, IOException) << keep;
    }
}

TEST(StreamDamage, ValuesAtTheEndRaiseButReadAndTokensReport) {
    CmemStream m;
    m.SetAsciiMode(true);
    int v;
    EXPECT_THROW(m >> v, IOException);
    String s;
    EXPECT_THROW(m >> s, IOException);
    char buf[8];
    EXPECT_FALSE(m.get_token(buf, sizeof buf));
    EXPECT_EQ(m.read(buf, 8), 0u);
    EXPECT_TRUE(m.eof());
}

TEST_F(StreamFileTest, TruncatedFileRaisesIOException) {
    std::string p = path("cut.bin");
    {
        CStreamFile f(p.c_str(), 8);
        f << 1 << 2.0 << String("abcdef");
    }
    std::filesystem::resize_file(p, 4 + 8 + 4 + 2);
    CStreamFile f(p.c_str(), 4);
    int i;
    double d;
    String s;
    f >> i >> d;
    EXPECT_EQ(f.bytes_left(), 6u);
    EXPECT_THROW(f >> s, IOException);
    EXPECT_TRUE(f.fail());
}

TEST(StreamDamage, RequireNamesWhatAndCounts) {
    CmemStream m;
    feed(m, "abcd");
    EXPECT_EQ(m.bytes_left(), 4u);
    EXPECT_NO_THROW(m.require(4, "points"));
    try {
        m.require(5, "points");
        FAIL();
    } catch (const IOException& e) {
        EXPECT_STREQ(e.what(), "points: needs 5 bytes, 4 left in the stream (damaged or truncated data)");
    }
}

// ---------------------------------------------------------------------------------------------------
// Flags, modes, exceptions: edge cases.

TEST(StreamFlags, DefaultIOStreamIsBinaryAndSetAsciiModeSetsBothParts) {
    CmemStream m;
    CStreamBaseIO& io = m;
    EXPECT_FALSE(io.ascii());
    EXPECT_FALSE(static_cast<CStreamBaseI&>(io).ascii());
    EXPECT_FALSE(static_cast<CStreamBaseO&>(io).ascii());
    io.SetAsciiMode(true);
    EXPECT_TRUE(static_cast<CStreamBaseI&>(io).ascii());
    EXPECT_TRUE(static_cast<CStreamBaseO&>(io).ascii());
    static_cast<CStreamBaseO&>(io).SetAsciiMode(false);
    EXPECT_TRUE(static_cast<CStreamBaseI&>(io).ascii());
    EXPECT_FALSE(static_cast<CStreamBaseO&>(io).ascii());
}

TEST(StreamFlags, CombinedFailOnlyWhenBothPartsFailed) {
    CmemStream m;
    EXPECT_FALSE(m.fail());
    EXPECT_THROW(m.CStreamBaseI::throw_exception("input only"), IOException);
    EXPECT_TRUE(static_cast<CStreamBaseI&>(m).CStreamBaseI::fail());
    EXPECT_FALSE(m.fail());
    EXPECT_FALSE(static_cast<CStreamBaseO&>(m).CStreamBaseO::fail());
    EXPECT_THROW(m.CStreamBaseO::throw_exception("output too"), IOException);
    EXPECT_TRUE(m.fail());
    m.initialize();
    EXPECT_FALSE(m.CStreamBaseI::fail());
    EXPECT_FALSE(m.CStreamBaseO::fail());
    // The combined throw sets both flags.
    EXPECT_THROW(m.throw_exception("both"), IOException);
    EXPECT_TRUE(m.fail());
}

TEST(StreamFlags, IOExceptionIsARuntimeError) {
    CmemStream m;
    try {
        m.throw_exception("the message");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the message");
    }
    try {
        m.throw_exception("x");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "x");
    }
    EXPECT_THROW(m.throw_exception("y"), IOException);
}

TEST(StreamFlags, EofIsAPeek) {
    CmemStream m;
    EXPECT_TRUE(m.eof());
    feed(m, "ab");
    EXPECT_FALSE(m.eof());  // bytes written after an end was seen are read
    char c;
    m >> c;
    EXPECT_FALSE(m.eof());
    EXPECT_EQ(m.peek(), 'b');
    m >> c;
    EXPECT_TRUE(m.eof());
    EXPECT_EQ(m.peek(), -1);
}

// eof must not depend on the read-ahead buffer: a file whose size is a multiple of the buffer.
TEST_F(StreamFileTest, EofAtBufferBoundaries) {
    std::string p = path("big.bin");
    const unsigned count = 3 * 64 * 1024 / 8;  // exactly three buffers of doubles
    {
        CStreamFile f(p.c_str(), 8);
        for (unsigned i = 0; i < count; ++i) f << double(i);
    }
    CStreamFile f(p.c_str(), 4);
    for (unsigned i = 0; i < count; ++i) {
        ASSERT_FALSE(f.eof()) << i;
        double d;
        f >> d;
        ASSERT_EQ(d, double(i));
    }
    EXPECT_TRUE(f.eof());
    EXPECT_EQ(f.bytes_read(), count * 8u);
    double d;
    EXPECT_THROW(f >> d, IOException);
}

TEST_F(StreamFileTest, LargeRawReadsAndWrites) {
    std::string p = path("raw.bin");
    std::vector<unsigned char> data(300000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7 + 3);
    {
        CStreamFile f(p.c_str(), 8);
        f << 5;
        f.write(data.data(), unsigned(data.size()));
        f << 6;
    }
    CStreamFile f(p.c_str(), 4);
    int a, b;
    f >> a;
    std::vector<unsigned char> back(data.size());
    EXPECT_EQ(f.read(back.data(), unsigned(back.size())), back.size());
    f >> b;
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 6);
    EXPECT_EQ(back, data);
    EXPECT_EQ(f.read(back.data(), 10), 0u);  // a short read reports, it does not throw
}

TEST_F(StreamFileTest, OpenModesAndFailures) {
    CStreamFile f;
    EXPECT_FALSE(f.is_open());
    EXPECT_FALSE(f.open(path("missing.bin").c_str(), 4));
    EXPECT_FALSE(f.open(path("x.bin").c_str(), 5));
    EXPECT_FALSE(f.open(path("x.bin").c_str(), 12));
    EXPECT_FALSE(f.open("", 8));
    EXPECT_FALSE(f.open(nullptr, 8));
    EXPECT_FALSE(f.open(path("no/such/folder/x.bin").c_str(), 8));
    // Backslashes separate folders too.
    std::filesystem::create_directory(home.path() / "sub");
    std::string winPath = home.path().string() + "\\sub\\w.bin";
    ASSERT_TRUE(f.open(winPath.c_str(), 8));
    EXPECT_EQ(f.mode(), 8);
    EXPECT_NE(f.get_file(), nullptr);
    f << 42;
    EXPECT_TRUE(f.close());
    EXPECT_EQ(f.get_file(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(home.path() / "sub" / "w.bin"));
    EXPECT_TRUE(f.close());  // closing twice is harmless
    EXPECT_THROW(f << 1 << "x", IOException);
    // A read stream refuses writes.
    ASSERT_TRUE(f.open(winPath.c_str(), 4));
    EXPECT_THROW(f << 7, IOException);
    int v = 0;
    f >> v;
    EXPECT_EQ(v, 42);
}

// A pipe or a device cannot say how many bytes it holds, so every count check would pass: 13 bytes
// asking for a 2 GB text must not get that far. Such sources are refused; writing to one still works.
TEST_F(StreamFileTest, SourcesOfUnknownSizeAreRefusedForReading) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const unsigned char hostile[13] = {0x00, 0x00, 0x00, 0x80, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'};
    ASSERT_EQ(write(fds[1], hostile, sizeof hostile), ssize_t(sizeof hostile));
    close(fds[1]);
    std::string viaPipe = "/dev/fd/" + std::to_string(fds[0]);
    for (const std::string& source : {viaPipe, std::string("/dev/zero"), home.path().string()}) {
        SCOPED_TRACE(source);
        CStreamFile f;
        EXPECT_FALSE(f.open(source.c_str(), CStreamFile::modeRead));
        EXPECT_FALSE(f.is_open());
    }
    close(fds[0]);
    CStreamFile sink;
    ASSERT_TRUE(sink.open("/dev/null", CStreamFile::modeWrite));
    sink << 1;
    EXPECT_TRUE(sink.close());
}

TEST_F(StreamFileTest, SetBufferedFlushesAndWritesStraightThrough) {
    std::string p = path("buf.bin");
    CStreamFile f(p.c_str(), 8);
    EXPECT_TRUE(f.is_buffered());
    f << 1 << 2;
    EXPECT_EQ(std::filesystem::file_size(p), 0u);  // still in the stream's buffer
    f.set_buffered(false);                         // flushes first
    EXPECT_FALSE(f.is_buffered());
    std::fflush(static_cast<std::FILE*>(f.get_file()));
    EXPECT_EQ(std::filesystem::file_size(p), 8u);
    f << 3;  // straight to the file handle
    std::fflush(static_cast<std::FILE*>(f.get_file()));
    EXPECT_EQ(std::filesystem::file_size(p), 12u);
    f.set_buffered(true);
    f << 4;
    f.flush();
    EXPECT_EQ(std::filesystem::file_size(p), 16u);
    EXPECT_EQ(f.bytes_written(), 16u);
    EXPECT_TRUE(f.close());
}

TEST_F(StreamFileTest, InitializeStartsAgain) {
    std::string p = path("again.bin");
    {
        CStreamFile f(p.c_str(), 8);
        f << 11 << 22;
    }
    CStreamFile f(p.c_str(), 4);
    int a, b;
    f >> a >> b;
    EXPECT_TRUE(f.eof());
    f.initialize();
    f >> b;
    EXPECT_EQ(b, 11);
}

TEST_F(StreamFileTest, DestructorClosesAndFlushes) {
    std::string p = path("dtor.bin");
    {
        CStreamFile f(p.c_str(), 8);
        f << 1.0;
    }
    EXPECT_EQ(std::filesystem::file_size(p), 8u);
}

// ---------------------------------------------------------------------------------------------------
// Memory stream.

TEST(StreamMemory, AssignmentCopiesDataAndReadPosition) {
    CmemStream a;
    a << 1 << 2 << 3;
    int v;
    a >> v;
    EXPECT_EQ(a.tell(), 4u);
    CmemStream b(16);
    b << 99;
    b = a;
    EXPECT_EQ(b.size(), 12u);
    EXPECT_EQ(b.tell(), 4u);
    b >> v;
    EXPECT_EQ(v, 2);
    CmemStream c(a);
    c >> v;
    EXPECT_EQ(v, 2);
    a >> v;
    EXPECT_EQ(v, 2);  // the copies read on their own
    a.clear();
    EXPECT_EQ(a.size(), 0u);
    EXPECT_TRUE(a.eof());
    EXPECT_EQ(b.size(), 12u);
}

TEST(StreamMemory, SetBufferedKeepsWritesVisible) {
    CmemStream m;
    m.set_buffered(true);
    m << 5;
    EXPECT_EQ(m.size(), 4u);
    int v;
    m >> v;
    EXPECT_EQ(v, 5);
}

TEST(StreamMemory, InitializeRewinds) {
    CmemStream m;
    m << 7 << 8;
    int v;
    m >> v >> v;
    m.initialize();
    m >> v;
    EXPECT_EQ(v, 7);
    EXPECT_EQ(m.tell(), 4u);
}

// ---------------------------------------------------------------------------------------------------
// Debug stream.

TEST(StreamDebug, WritesTextToStderr) {
    ::testing::internal::CaptureStderr();
    {
        qorb::CStreamDebug d;
        EXPECT_TRUE(d.ascii());
        EXPECT_FALSE(d.is_buffered());
        d << "value " << 1.5 << " " << 3 << "\n";
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "value 1.5 3\n");
}

// A stream of our own over the two pure sinks, as records' tests may write one.
namespace {
class CountingSink : public CStreamBaseO {
public:
    CountingSink() : CStreamBaseO(false, true) {}
    ~CountingSink() override { flush(); }
    bool write_buffer(const void*, unsigned n) override {
        calls++;
        bytes += n;
        return !refuse;
    }
    int calls = 0;
    unsigned long bytes = 0;
    bool refuse = false;
};
}  // namespace

TEST(StreamSink, BufferedOutputReachesTheSinkInFewCalls) {
    CountingSink s;
    for (int i = 0; i < 100000; ++i) s << double(i);
    s.flush();
    EXPECT_EQ(s.bytes, 800000u);
    EXPECT_LE(s.calls, 14);  // 64 KiB pieces
    s.refuse = true;
    s << 1;
    EXPECT_THROW(s.flush(), IOException);
    EXPECT_TRUE(s.fail());
    s.refuse = false;
}

// Writing nothing to an unbuffered stream is a no-op, not a copy through a missing buffer.
TEST(StreamEmptyWrite, UnbufferedStreamTakesEmptyTexts) {
    qorb::CmemStream s;
    s << "";
    s.write("", 0);
    qorb::String empty;
    s.SetAsciiMode(false);
    s << empty;
    EXPECT_EQ(s.bytes_written(), 4u);  // only the zero length of the empty string
}
