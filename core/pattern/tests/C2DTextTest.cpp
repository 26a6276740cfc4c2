// The text label without OpenGL: copies, moving and turning, picking bounds and the stored record.
#include "core/pattern/C2DText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qorb/Stream.h"

using qorb::C2DText;
using qorb::CmemStream;
using qorb::Pnt3;

namespace {

// Nearly every field gets a nonzero value, and escapement and orientation differ in sign, so a
// record that loses or swaps them shows up when fonts are compared. The structure starts zeroed,
// which also fixes the bytes behind the face name's terminator.
LOGFONTA Font(const char* face, LONG height = -12) {
    LOGFONTA f{};
    f.lfHeight = height;
    f.lfWidth = 3;
    f.lfEscapement = -900;
    f.lfOrientation = 900;
    f.lfWeight = FW_BOLD;
    f.lfItalic = 1;
    f.lfUnderline = 0;
    f.lfStrikeOut = 1;
    f.lfCharSet = GB2312_CHARSET;
    f.lfOutPrecision = 3;
    f.lfClipPrecision = 2;
    f.lfQuality = 1;
    f.lfPitchAndFamily = 0x22;
    C2DText::SetFaceName(f, face);
    return f;
}

// The size is passed along because binary records hold zero bytes, at which a plain C string would
// end.
std::string Bytes(const CmemStream& m) { return std::string(reinterpret_cast<const char*>(m.data()), m.size()); }

// A failed save is reported but does not stop the test: the bytes written so far are still
// returned.
std::string Saved(const C2DText& t, bool text) {
    CmemStream m;
    m.SetAsciiMode(text);
    EXPECT_TRUE(t.SaveV100(m));
    return Bytes(m);
}

// Positions are compared exactly, without a tolerance, so a text record must carry enough digits
// to give back the same doubles. The font is compared as raw memory, including the unused tail of
// the face name.
void ExpectSameLabel(const C2DText& a, const C2DText& b) {
    EXPECT_EQ(a.GetPieceId(), b.GetPieceId());
    EXPECT_EQ(const_cast<C2DText&>(a).GetPos().x, const_cast<C2DText&>(b).GetPos().x);
    EXPECT_EQ(const_cast<C2DText&>(a).GetPos().y, const_cast<C2DText&>(b).GetPos().y);
    EXPECT_EQ(const_cast<C2DText&>(a).GetPos().z, const_cast<C2DText&>(b).GetPos().z);
    EXPECT_EQ(const_cast<C2DText&>(a).GetColor(), const_cast<C2DText&>(b).GetColor());
    EXPECT_EQ(a.GetString(), b.GetString());
    EXPECT_EQ(std::memcmp(&a.GetLogFont(), &b.GetLogFont(), sizeof(LOGFONTA)), 0);
}

}  // namespace

TEST(C2DText, DefaultsAndConstructorValues) {
    C2DText d;
    EXPECT_EQ(d.GetString(), "");
    EXPECT_EQ(d.GetColor(), 255u);
    EXPECT_EQ(d.GetPieceId(), -1);
    EXPECT_EQ(d.GetScale(), 1.0);
    EXPECT_EQ(d.GetListBase() + d.GetListCount(), 0);
    EXPECT_FALSE(d.IsBuilt() || d.GetSelected());
    LOGFONTA zero{};
    EXPECT_EQ(std::memcmp(&d.GetLogFont(), &zero, sizeof zero), 0);

    C2DText t("纸样A", Pnt3(1, 2, 0), Font("Arial"), 7, 0, 0, 45.0, 0x00FF00);
    EXPECT_EQ(t.GetPieceId(), 7);
    EXPECT_EQ(t.GetScale(), 45.0);
    EXPECT_EQ(t.GetColor(), 0x00FF00u);
    EXPECT_STREQ(t.GetLogFont().lfFaceName, "Arial");
    EXPECT_FALSE(t.IsBuilt());
}

TEST(C2DText, FaceNameIsCutToTheFieldAtACharacterBoundary) {
    LOGFONTA f{};
    std::string forty(40, 'x');
    C2DText::SetFaceName(f, forty.c_str());
    EXPECT_EQ(std::string(f.lfFaceName), std::string(31, 'x'));
    EXPECT_EQ(f.lfFaceName[31], '\0');
    // 10 Chinese characters are 30 bytes in UTF-8 and fit; 11 would be 33, so the 11th is dropped whole.
    std::string zh;
    for (int i = 0; i < 11; ++i) zh += "字";
    C2DText::SetFaceName(f, zh.c_str());
    EXPECT_EQ(std::strlen(f.lfFaceName), 30u);
}

TEST(C2DText, RotateTurnsThePositionBySignedAngle) {
    // The first two arguments are points, and the turn is the signed angle from the first to the
    // second, seen from the centre given third. Swapping them turns the label the other way: (2,
    // 0) goes to (0, 2) first, then to (0, -2).
    C2DText t;
    t.SetPos(Pnt3(2, 0, 0));
    t.Rotate(Pnt3(1, 0, 0), Pnt3(0, 1, 0), Pnt3(0, 0, 0));
    EXPECT_NEAR(t.GetPos().x, 0, 1e-12);
    EXPECT_NEAR(t.GetPos().y, 2, 1e-12);
    t.SetPos(Pnt3(2, 0, 0));
    t.Rotate(Pnt3(0, 1, 0), Pnt3(1, 0, 0), Pnt3(0, 0, 0));
    EXPECT_NEAR(t.GetPos().x, 0, 1e-12);
    EXPECT_NEAR(t.GetPos().y, -2, 1e-12);
    // About another centre, z kept.
    t.SetPos(Pnt3(3, 1, 5));
    // Seen from the centre (1, 1) the points lie at (1, 0) and (0, 1), a quarter turn
    // counter-clockwise. The label's offset (2, 0) becomes (0, 2), which puts it at (1, 3).
    t.Rotate(Pnt3(2, 1, 0), Pnt3(1, 2, 0), Pnt3(1, 1, 0));
    EXPECT_NEAR(t.GetPos().x, 1, 1e-12);
    EXPECT_NEAR(t.GetPos().y, 3, 1e-12);
    EXPECT_EQ(t.GetPos().z, 5);
    t.Translate(Pnt3(1, -1, 0));
    EXPECT_NEAR(t.GetPos().x, 2, 1e-12);
    EXPECT_NEAR(t.GetPos().y, 2, 1e-12);
}

TEST(C2DText, TheBaseLineTurnsWithTheLabelAndIsKeptInTheFontsEscapement) {
    // Scale 2, ten glyph units wide, one high, along +x.
    LOGFONTA along = Font("", 0);
    // The helper's font is already turned, so both angles are cleared to start the label along +x.
    along.lfEscapement = along.lfOrientation = 0;
    // The numbers after the font are piece id, height, width and scale. The base line therefore
    // ends at 1 + 10 x 2 = 21.
    C2DText t("a", Pnt3(1, 0, 0), along, 1, 1, 10, 2, 255);
    EXPECT_NEAR(t.BaseLineEnd().x, 21, 1e-12);
    // Many small turns add up exactly: a quarter turn counter-clockwise in ninety steps.
    for (int i = 0; i < 90; ++i) {
        const double a = i * M_PI / 180, b = (i + 1) * M_PI / 180;
        t.Rotate(Pnt3(std::cos(a), std::sin(a), 0), Pnt3(std::cos(b), std::sin(b), 0), Pnt3(0, 0, 0));
    }
    EXPECT_NEAR(t.GetAngle(), M_PI / 2, 1e-9);
    EXPECT_EQ(t.GetLogFont().lfEscapement, 900);
    EXPECT_EQ(t.GetLogFont().lfOrientation, 900);
    EXPECT_NEAR(t.BaseLineEnd().x, 0, 1e-9);
    EXPECT_NEAR(t.BaseLineEnd().y, 21, 1e-9);
    // A point along the turned base line is on the label, one beside where it ran before is not.
    EXPECT_EQ(t.IsSelected(Pnt3(-0.5, 10, 0)), 1);
    // The label now runs up from (0, 1) with its height towards -x. At scale 2 the point (-0.5,
    // 10) is 4.5 units along and 0.25 above the base line, while (10, 0.5) is 5 units below it.
    EXPECT_EQ(t.IsSelected(Pnt3(10, 0.5, 0)), 0);
    // A turn back past zero gives an escapement within a circle.
    t.SetAngle(-M_PI / 2);
    // Escapement counts tenths of a degree, so -90 degrees is stored as 270 degrees.
    EXPECT_EQ(t.GetLogFont().lfEscapement, 2700);
    // The record keeps the direction, to a tenth of a degree.
    t.SetAngle(0.5);
    CmemStream m;
    m.SetAsciiMode(false);
    ASSERT_TRUE(t.SaveV100(m));
    C2DText back;
    ASSERT_TRUE(back.LoadWY(m, 1.0f, "", true));
    // The tolerance is half a tenth of a degree: 0.5 radians is about 28.65 degrees and comes back
    // as 28.6.
    EXPECT_NEAR(back.GetAngle(), 0.5, M_PI / 3600);
    C2DText copy(back);
    EXPECT_EQ(copy.GetAngle(), back.GetAngle());
}

TEST(C2DText, UnscaledLabelIsNeverHit) {
    // A zero font height gives a zero scale; picking must not divide by it.
    C2DText t("a", Pnt3(0, 0, 0), Font("", 0), 1, 1, 1, 0, 255);
    // The point is the label's own origin, which lies inside a box one unit wide and high at a
    // nonzero scale.
    EXPECT_EQ(t.IsSelected(Pnt3(0, 0, 0)), 0);
    EXPECT_FALSE(t.GetSelected());
}

TEST(C2DText, TextRecordHasTheDocumentedBytes) {
    LOGFONTA f{};
    f.lfHeight = -12;
    f.lfWeight = 400;
    f.lfCharSet = GB2312_CHARSET;
    C2DText t("纸样A", Pnt3(1.5, -2, 0), f, 3, 0, 0, 45, 0x00FF00);
    // The text length 5 counts bytes on disk: two for each Chinese character and one for the
    // letter. The literal is split before the A, which would otherwise be read as another digit of
    // the hex escape.
    EXPECT_EQ(Saved(t, true),
              "3 1.5 -2 0\n65280\n5 \xD6\xBD\xD1\xF9"
              "A\n-12 0 0 0 400 0 0 0 134 0 0 0 0 0 \n");
    // Binary: the text field is its length, a blank, the string's own 4-byte length, the bytes, a newline.
    std::string b = Saved(t, false);
    const std::string field("\x05\0\0\0 \x05\0\0\0\xD6\xBD\xD1\xF9"
                            "A\n",
                            15);
    // Before the text come the 4-byte id and a blank, three 8-byte coordinates each with a
    // separator, and the 4-byte colour with its newline.
    ASSERT_GE(b.size(), 4u + 1 + 3 * 9 + 5 + 15);
    EXPECT_EQ(b.substr(4 + 1 + 3 * 9 + 5, 15), field);
    // 4-byte fields of the font description, then single bytes, then an empty face name.
    EXPECT_EQ(b.size(), 4u + 1 + 3 * 9 + 5 + 15 + 5 * 5 + 8 * 2 + 10);
    EXPECT_EQ(b.substr(b.size() - 10), std::string("\0\0\0\0 \0\0\0\0\n", 10));
}

struct RoundTripCase {
    const char* name;
    const char* text;
    // The text position is exact only if 0.1 and 12345.678, which have no finite binary form, are
    // written with full precision.
    std::string face;
    Pnt3 pos;
};

TEST(C2DText, RecordRoundTripsByteExactInBothModes) {
    const RoundTripCase cases[] = {
        {"chinese and latin", "纸样A", "", Pnt3(1.5, -2, 0)},
        {"empty text", "", "WenQuanYi Zen Hei", Pnt3(0, 0, 0)},
        {"blanks and a newline inside", " a b\nc ", "DejaVu Sans", Pnt3(-1e-3, 12345.678, 0.1)},
        {"face of 31 characters", "x", std::string(31, 'F'), Pnt3(3, 4, 5)},
        {"chinese face", "样", "文泉驿正黑", Pnt3(7, 8, 0)},
    };
    for (const RoundTripCase& c : cases) {
        for (bool text : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (text ? " text" : " binary"));
            C2DText a(c.text, c.pos, Font(c.face.c_str()), 42, 0, 0, 45, 0x123456);
            CmemStream m;
            m.SetAsciiMode(text);
            ASSERT_TRUE(a.SaveV100(m));
            m << "NEXT";  // what follows the record is left in place
            C2DText b;
            ASSERT_TRUE(b.LoadWY(m, 1.0f, "", !text));
            ExpectSameLabel(a, b);
            char tag[4];
            ASSERT_EQ(m.read(tag, 4), 4u);
            EXPECT_EQ(std::string(tag, 4), "NEXT");
            // Saving the loaded label again also catches differences that the getters do not show.
            EXPECT_EQ(Saved(b, text), Saved(a, text));
            if (text) {
                C2DText v;
                // The first load and the tag have used up the stream, so it goes back to the start
                // for the second reader.
                m.initialize();
                ASSERT_TRUE(v.LoadV100(m, 1.0f));
                ExpectSameLabel(a, v);
            }
        }
    }
}

TEST(C2DText, SinglePrecisionReaderWidensThePosition) {
    // These coordinates are sums of powers of two and fit a float exactly, so the exact comparison
    // holds. A value such as 0.1 would change on the way.
    C2DText a("ab", Pnt3(1.5, -2.25, 0.125), Font("Arial"), 2, 0, 0, 45, 9);
    CmemStream m;
    m.SetAsciiMode(true);
    ASSERT_TRUE(a.SaveV100(m));
    C2DText b;
    ASSERT_TRUE(b.LoadV100_single(m, 1.0f));
    ExpectSameLabel(a, b);
}

TEST(C2DText, LongFaceNameInARecordIsCut) {
    std::string face(40, 'Q');
    CmemStream m;
    m.SetAsciiMode(true);
    m << "1 0 0 0\n255\n1 a\n-12 0 0 0 400 0 0 0 0 0 0 0 0 40 " << face.c_str() << "\n";
    C2DText t;
    ASSERT_TRUE(t.LoadWY(m, 1.0f, "", false));
    EXPECT_EQ(std::string(t.GetLogFont().lfFaceName), std::string(31, 'Q'));
    EXPECT_EQ(t.GetString(), "a");
}

TEST(C2DText, TextStopsAtANul) {
    CmemStream m;
    m.SetAsciiMode(true);
    m << "1 0 0 0\n255\n3 ";
    // The length is given because streaming a C string would stop at the NUL. All three bytes must
    // be consumed, or the font fields after them would be read from the wrong place.
    m.write("a\0b", 3);
    m << "\n-12 0 0 0 400 0 0 0 0 0 0 0 0 0 \n";
    C2DText t;
    ASSERT_TRUE(t.LoadWY(m, 1.0f, "", false));
    EXPECT_EQ(t.GetString(), "a");
}

TEST(C2DText, DamagedRecordsFailWithoutReadingPastTheEnd) {
    C2DText a("纸样A", Pnt3(1, 2, 3), Font("Arial"), 5, 0, 0, 45, 77);
    for (bool text : {true, false}) {
        const std::string whole = Saved(a, text);
        // Every cut-short record fails.
        for (std::size_t n = 0; n < whole.size(); ++n) {
            // The loop stops one byte short of the whole record, so even a record lacking just its
            // final newline has to fail.
            CmemStream m;
            m.SetAsciiMode(text);
            m.write(whole.data(), unsigned(n));
            C2DText b;
            EXPECT_FALSE(b.LoadWY(m, 1.0f, "", !text)) << (text ? "text " : "binary ") << n;
        }
    }
    // Negative and oversized lengths.
    for (const char* record : {"1 0 0 0\n255\n-3 abc\n", "1 0 0 0\n255\n2000000000 abc\n"}) {
        CmemStream m;
        m.SetAsciiMode(true);
        m << record;
        C2DText b;
        EXPECT_FALSE(b.LoadWY(m, 1.0f, "", false)) << record;
    }
    CmemStream m;
    // The outer length 3 is plausible here, but the string's own length is huge, so the second
    // count has to be checked as well.
    m << 1 << " " << 0.0 << " " << 0.0 << " " << 0.0 << "\n" << 255ul << "\n" << 3 << " " << 0x7FFFFFFF << "abc\n";
    C2DText b;
    EXPECT_FALSE(b.LoadWY(m, 1.0f, "", true));
}

TEST(C2DText, CopiesHoldTheValuesButNoLists) {
    // Height comes before width in the constructor: 2.5 is the height, 4.5 the width.
    C2DText a("纸", Pnt3(1, 1, 0), Font("Arial"), 3, 2.5, 4.5, 45, 9);
    C2DText b(a);
    ExpectSameLabel(a, b);
    EXPECT_EQ(b.GetWidth(), 4.5);
    EXPECT_EQ(b.GetHeight(), 2.5);
    C2DText c;
    c = a;
    ExpectSameLabel(a, c);
    const C2DText& same = c;
    // Assigning a label to itself must not clear its string or font before they are copied.
    c = same;
    ExpectSameLabel(a, c);
    C2DText d(std::move(c));
    ExpectSameLabel(a, d);
}
