/*
 * Pins down the conversions between UTF-8 and GB18030. ToGB18030 and FromGB18030 return a string
 * and put a substitute where the input is bad, while Utf8ToGB18030 and GB18030ToUtf8 report
 * failure in their result. The cases go from ASCII and known byte pairs through a sweep over the
 * code points from U+0080 up to malformed input.
 */
#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

TEST(TextEncoding, AsciiPassesThrough) {
    EXPECT_EQ(platform::ToGB18030("SEPT 2\n"), "SEPT 2\n");
    EXPECT_EQ(platform::FromGB18030("abc"), "abc");
    EXPECT_EQ(platform::ToGB18030(""), "");
    // The s suffix keeps the literal's length, so the zero byte is part of both strings; a plain
    // literal would end at it.
    EXPECT_EQ(platform::ToGB18030("a\0b"s), "a\0b"s);
}

TEST(TextEncoding, ChineseIsGB18030OnDisk) {
    EXPECT_EQ(platform::ToGB18030("中文"), "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(platform::ToGB18030("确定"), "\xC8\xB7\xB6\xA8");
    EXPECT_EQ(platform::FromGB18030("\xD6\xD0\xCE\xC4"), "中文");
    // Characters outside GBK take the four-byte forms of GB18030.
    EXPECT_EQ(platform::ToGB18030("😀"), "\x94\x39\xFC\x36");
    EXPECT_EQ(platform::FromGB18030("\x94\x39\xFC\x36"), "😀");
    EXPECT_EQ(platform::ToGB18030("€é"), "\xA2\xE3\xA8\xA6");
}

TEST(TextEncoding, RoundTripMixedText) {
    std::string text = "层 Layer_1 纹理.bmp 😀 end";
    std::string disk;
    ASSERT_TRUE(platform::Utf8ToGB18030(text, disk));
    // Without this check, a conversion that merely copied its input in both directions would pass.
    EXPECT_NE(disk, text);
    std::string back;
    ASSERT_TRUE(platform::GB18030ToUtf8(disk, back));
    EXPECT_EQ(back, text);
}

// The private-use characters of GB18030-2005's two-byte area (glibc's iconv refuses them) and every
// other character of the standard go to disk and back unchanged; nothing becomes '?'.
TEST(TextEncoding, EveryCharacterHasItsGB18030Form) {
    EXPECT_EQ(platform::ToGB18030("\uE78D\uE796\uE816\uE818"), "\xA6\xD9\xA6\xF3\xFE\x51\xFE\x53");
    EXPECT_EQ(platform::FromGB18030("\xA6\xD9\xFE\x51"), "\uE78D\uE816");
    std::string all;
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        // Surrogates have no valid UTF-8 form, so including them would make the strict conversion
        // fail.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        if (c < 0x800) {
            all += char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            // U+4E2D gives E4 here, B8 on the next line and AD from the shared last byte below.
            all += char(0xE0 | (c >> 12));
            all += char(0x80 | ((c >> 6) & 0x3F));
        } else {
            all += char(0xF0 | (c >> 18));
            all += char(0x80 | ((c >> 12) & 0x3F));
            all += char(0x80 | ((c >> 6) & 0x3F));
        }
        all += char(0x80 | (c & 0x3F));
    }
    std::string disk, back;
    ASSERT_TRUE(platform::Utf8ToGB18030(all, disk));
    // The input holds no '?', and 0x3F is not a byte of any multi-byte GB18030 form, so finding
    // one would mean a substitution.
    EXPECT_EQ(disk.find('?'), std::string::npos);
    ASSERT_TRUE(platform::GB18030ToUtf8(disk, back));
    EXPECT_TRUE(back == all);
    EXPECT_TRUE(platform::FromGB18030(platform::ToGB18030(all)) == all);
}

TEST(TextEncoding, MalformedInput) {
    std::string out;
    // The literal is split because a hex escape would otherwise swallow the b as another digit.
    EXPECT_FALSE(platform::Utf8ToGB18030("a\xFF" "b", out));
    EXPECT_EQ(platform::ToGB18030("a\xFF" "b"), "a?b");
    EXPECT_FALSE(platform::GB18030ToUtf8("a\xD6", out));  // cut inside a character
    EXPECT_EQ(platform::FromGB18030("a\xD6"), "a\xEF\xBF\xBD");
    EXPECT_EQ(platform::FromGB18030("\xFF" "x"), "\xEF\xBF\xBD" "x");
    EXPECT_FALSE(platform::IsValidUtf8("\xED\xA0\x80"));  // a surrogate
    EXPECT_FALSE(platform::IsValidUtf8("\xC0\x80"));      // overlong
    EXPECT_TRUE(platform::IsValidUtf8("中文😀"));
}
