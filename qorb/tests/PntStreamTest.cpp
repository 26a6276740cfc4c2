/*
 * Checks how points pass through the streams in text and in binary, in memory and in a file. The
 * tests write with << and read back with >>, or load raw bytes through Holding, then mostly
 * compare bit patterns. The bytes carry no mark of their form, so the reader must call
 * SetAsciiMode at the same place in the data as the writer did.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "qorb/Pnt.h"
#include "qorb/Stream.h"
#include "testsupport/TestHome.h"

using qorb::CmemStream;
using qorb::CStreamFile;
using qorb::IOException;
using qorb::Pnt3;

namespace {

std::string Bytes(const CmemStream& s) {
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

// Comparing bytes tells -0.0 from 0.0 and lets a NaN match itself, neither of which == would do.
bool SameBits(const Pnt3& a, const Pnt3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

CmemStream Holding(const std::string& bytes, bool text) {
    CmemStream s;
    s.SetAsciiMode(text);
    s.write(bytes.data(), unsigned(bytes.size()));
    s.flush();
    return s;
}

} // namespace

TEST(Pnt3Stream, TextFormRoundTrips) {
    struct {
        Pnt3 p;
        const char* text;
    } cases[] = {
        {{0.1, -2.5, 1e-300}, "0.1 -2.5 1e-300"},
        {{1.0 / 3, 9007199254740993.0, -0.0}, "0.3333333333333333 9007199254740992 -0"},
        {{DBL_MAX, 5e-324, 123456.789}, "1.7976931348623157e+308 5e-324 123456.789"},
    };
    // In the second row 9007199254740993 is 2^53 + 1, which no double holds, so the point already
    // contains the ...992 that its text shows.
    for (auto& c : cases) {
        CmemStream s;
        s.SetAsciiMode(true);
        s << c.p;
        s.flush();
        EXPECT_EQ(Bytes(s), c.text);  // no separator after z
        Pnt3 back(7, 7, 7);
        s >> back;
        EXPECT_TRUE(SameBits(back, c.p)) << c.text;
    }

    // Records put their own separators between points.
    CmemStream two;
    two.SetAsciiMode(true);
    // Without the newline, the 3 and the -4 would run together as "3-4".
    two << Pnt3(1, 2, 3) << "\n" << Pnt3(-4, 5.5, 6);
    Pnt3 a, b;
    two >> a >> b;
    EXPECT_TRUE(SameBits(a, Pnt3(1, 2, 3)));
    EXPECT_TRUE(SameBits(b, Pnt3(-4, 5.5, 6)));
}

TEST(Pnt3Stream, BinaryFormIsThreeLittleEndianDoubles) {
    CmemStream s;
    s << Pnt3(1, -2, 0.5);
    s.flush();
    // The explicit length keeps the zero bytes, which would otherwise end the string at once. 1.0
    // is 0x3FF0000000000000, so its low bytes come first and F0 3F last.
    const std::string expected("\0\0\0\0\0\0\xF0\x3F"
                               "\0\0\0\0\0\0\0\xC0"
                               "\0\0\0\0\0\0\xE0\x3F",
                               24);
    EXPECT_EQ(Bytes(s), expected);

    Pnt3 odd(std::nan(""), -0.0, DBL_MIN / 3);
    s << odd;
    Pnt3 first, second;
    s >> first >> second;
    EXPECT_TRUE(SameBits(first, Pnt3(1, -2, 0.5)));
    EXPECT_TRUE(SameBits(second, odd));
}

// A file that starts with text lines and carries binary data after them.
TEST(Pnt3Stream, TextHeaderThenBinaryPointsInAFile) {
    corvane::testing::ScopedHome home;
    std::string path = (home.path() / "points.dat").string();
    Pnt3 pts[] = {{0.1, 0.2, 0.3}, {-1e10, 4, 1.0 / 7}};
    {
        CStreamFile out(path.c_str(), CStreamFile::modeWrite);
        ASSERT_TRUE(out.is_open());
        out.SetAsciiMode(true);
        out << "PNTS " << 2 << "\n" << pts[0] << "\n";
        out.SetAsciiMode(false);
        out << pts[1];
        ASSERT_TRUE(out.close());
    }
    CStreamFile in(path.c_str(), CStreamFile::modeRead);
    ASSERT_TRUE(in.is_open());
    in.SetAsciiMode(true);
    char tag[8];
    ASSERT_TRUE(in.get_token(tag, sizeof tag));
    EXPECT_STREQ(tag, "PNTS");
    int n = 0;
    in >> n;
    EXPECT_EQ(n, 2);
    Pnt3 a, b;
    in >> a;
    // The newline after the text point must be consumed by now, or b would start one byte early.
    in.SetAsciiMode(false);
    in >> b;
    EXPECT_TRUE(SameBits(a, pts[0]));
    EXPECT_TRUE(SameBits(b, pts[1]));
    EXPECT_TRUE(in.eof());
}

TEST(Pnt3Stream, DamagedInput) {
    // A text token that is not a number reads as 0; a number followed by junk reads as the number.
    CmemStream junk = Holding("abc 1.5xyz -", true);
    // Starting from 9 shows that the zeros below were really stored.
    Pnt3 p(9, 9, 9);
    junk >> p;
    EXPECT_TRUE(SameBits(p, Pnt3(0, 1.5, 0)));

    CmemStream huge = Holding("1e999 -1e999 1e-999", true);
    huge >> p;
    EXPECT_EQ(p.x, HUGE_VAL);
    EXPECT_EQ(p.y, -HUGE_VAL);
    EXPECT_EQ(p.z, 0);

    // A stream that ends inside a point is an error, in both modes.
    CmemStream shortText = Holding("1 2", true);
    EXPECT_THROW(shortText >> p, IOException);
    // One byte less than the 24 a point takes.
    CmemStream shortBinary = Holding(std::string(23, '\0'), false);
    EXPECT_THROW(shortBinary >> p, IOException);
}
