#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

TEST(TextEncoding, AsciiPassesThrough) {
    EXPECT_EQ(platform::ToGB18030("SEPT 2\n"), "SEPT 2\n");
    EXPECT_EQ(platform::FromGB18030("abc"), "abc");
    EXPECT_EQ(platform::ToGB18030(""), "");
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
    EXPECT_NE(disk, text);
    std::string back;
    ASSERT_TRUE(platform::GB18030ToUtf8(disk, back));
    EXPECT_EQ(back, text);
}

TEST(TextEncoding, MalformedInput) {
    std::string out;
    EXPECT_FALSE(platform::Utf8ToGB18030("a\xFF" "b", out));
    EXPECT_EQ(platform::ToGB18030("a\xFF" "b"), "a?b");
    EXPECT_FALSE(platform::GB18030ToUtf8("a\xD6", out));  // cut inside a character
    EXPECT_EQ(platform::FromGB18030("a\xD6"), "a\xEF\xBF\xBD");
    EXPECT_EQ(platform::FromGB18030("\xFF" "x"), "\xEF\xBF\xBD" "x");
    EXPECT_FALSE(platform::IsValidUtf8("\xED\xA0\x80"));  // a surrogate
    EXPECT_FALSE(platform::IsValidUtf8("\xC0\x80"));      // overlong
    EXPECT_TRUE(platform::IsValidUtf8("中文😀"));
}
