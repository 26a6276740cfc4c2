/*
 * Checks the byte colour CiColor and the float colour CfColor against fixed expected values. The
 * first tests pin the packed word, alpha in the top byte, then red, green and blue; the later ones
 * use that layout to judge inversion, HSV, YUV and float conversion. The tests share no state and
 * can run in any order.
 */
#include "qorb/Color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "qorb/cvector.h"

using qorb::CfColor;
using qorb::CiColor;

TEST(Color, WordAndBytes) {
    CiColor red(255, 0, 0, 255);
    EXPECT_EQ(static_cast<unsigned long>(red), 0xFFFF0000ul);
    EXPECT_EQ(red[2], 255);
    EXPECT_EQ(red[0], 0);

    CiColor c(0x80102030ul);
    EXPECT_EQ(c[0], 0x30);  // blue
    EXPECT_EQ(c[1], 0x20);
    EXPECT_EQ(c[2], 0x10);  // red
    EXPECT_EQ(c[3], 0x80);  // alpha
    c[3] = 0x7F;
    EXPECT_EQ(static_cast<unsigned long>(c), 0x7F102030ul);

    // Pixels go to OpenGL as BGRA: blue is the first byte in memory.
    unsigned char bytes[4];
    // The copy starts at the object's own address, so the colour bytes must come first in CiColor;
    // a member placed ahead of them would break this.
    std::memcpy(bytes, &c, 4);
    EXPECT_EQ(bytes[0], 0x30);
    EXPECT_EQ(bytes[3], 0x7F);

    CiColor s;
    // Set takes red, green, blue, alpha, so 1, 2, 3, 4 packs to 0x04010203.
    s.Set(1, 2, 3, 4);
    EXPECT_EQ(static_cast<unsigned long>(s), 0x04010203ul);
    CiColor t = s;
    EXPECT_EQ(static_cast<unsigned long>(t), 0x04010203ul);
}

TEST(Color, Predicates) {
    struct {
        unsigned long word;
        bool black, white, trans;
    } cases[] = {
        {0xFF000000ul, true, false, false}, {0x00000000ul, true, false, true},
        {0x00FFFFFFul, false, true, true},  {0x01000000ul, true, false, false},
        {0xFFFFFFFEul, false, false, false},
    };
    // Black and white ignore alpha, so a word can be black and transparent at once. Transparent
    // means alpha exactly 0: 0x01000000 does not count. One blue step off, 0xFFFFFFFE is no longer
    // white.
    for (auto& k : cases) {
        CiColor c(k.word);
        EXPECT_EQ(c.IsBlack(), k.black) << std::hex << k.word;
        EXPECT_EQ(c.IsWhite(), k.white) << std::hex << k.word;
        EXPECT_EQ(c.IsTrans(), k.trans) << std::hex << k.word;
    }
}

TEST(Color, Invert) {
    CiColor c(0x80102030ul);
    // Each colour byte becomes 255 minus itself (0x10 to 0xEF) while alpha 0x80 stays; the next
    // check shows that the source is not modified.
    EXPECT_EQ(static_cast<unsigned long>(c.GetInvertRGB()), 0x80EFDFCFul);
    EXPECT_EQ(static_cast<unsigned long>(c), 0x80102030ul);
    c.InvertRGB();
    EXPECT_EQ(static_cast<unsigned long>(c), 0x80EFDFCFul);
}

TEST(Color, Hsv) {
    struct {
        unsigned char r, g, b;
        double h, s, v;
    } cases[] = {
        {255, 0, 0, 0, 1, 1},       {0, 0, 255, 240, 1, 1},   {0, 255, 0, 120, 1, 1},
        {128, 128, 128, 240, 0, 128 / 255.0}, {255, 0, 128, 360 - 30.117647058823529, 1, 1},
        {51, 102, 153, 210, 2 / 3.0, 0.6},
    };
    // For 51, 102, 153 the largest is blue: v = 153/255 = 0.6, s = 102/153 = 2/3 and h = 240 + 60
    // * (51 - 102) / 102 = 210. Grey has no hue of its own and is expected to give 240.
    for (auto& k : cases) {
        double h, s, v;
        CiColor(k.r, k.g, k.b, 255).HSV(h, s, v);
        SCOPED_TRACE(testing::Message() << int(k.r) << " " << int(k.g) << " " << int(k.b));
        EXPECT_NEAR(h, k.h, 1e-9);
        EXPECT_NEAR(s, k.s, 1e-9);
        EXPECT_NEAR(v, k.v, 1e-6);  // 1/255 is taken in single precision
    }
    double h, s, v;
    CiColor(0, 0, 0, 255).HSV(h, s, v);
    // Black has neither hue nor saturation, and callers get NaN for both, so they must test v or
    // NaN before using them.
    EXPECT_TRUE(std::isnan(h));
    EXPECT_TRUE(std::isnan(s));
    EXPECT_EQ(v, 0);
}

TEST(Color, Yuv) {
    double y, u, v;
    CiColor(0, 0, 0, 0).YUV(y, u, v);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(u, 128);
    EXPECT_EQ(v, 128);

    CiColor c(0x00123456ul);
    c.FromYUV(0, 128, 128);
    // The alpha was 0 before the call, so this also shows that FromYUV makes the colour opaque.
    EXPECT_EQ(static_cast<unsigned long>(c), 0xFF000000ul);

    // Colours come back within a step of truncation.
    for (unsigned long w : {0xFF808080ul, 0xFF3366CCul, 0xFFFA0A50ul, 0xFF01FE7Ful}) {
        CiColor in(w), out(0ul);
        in.YUV(y, u, v);
        out.FromYUV(y, u, v);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], in[i], 1) << std::hex << w << " byte " << i;
        EXPECT_EQ(out[3], 255);
    }

    // Out of range in either direction clamps per channel.
    c.FromYUV(300, 128, 128);
    EXPECT_EQ(static_cast<unsigned long>(c), 0xFFFFFFFFul);
    c.FromYUV(100, 255, 0);  // blue far above, red far below
    EXPECT_EQ(c[0], 255);
    EXPECT_EQ(c[2], 0);
}

TEST(Color, FloatToByteColour) {
    CiColor out(0xAB000000ul);
    CfColor(0.5f, 0.5f, 0.0f, 1.0f).ConvertToColorI(out);
    // Each component is divided by the sum of the first three, then scaled: 0.5 / 1.0 * 255 =
    // 127.5, truncated to 127.
    EXPECT_EQ(out[0], 127);
    EXPECT_EQ(out[1], 127);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 0xAB);  // alpha left alone
    CiColor same(0ul);
    CfColor(1, 1, 0, 0).ConvertToColorI(same);
    // 1, 1, 0 has the same proportions as 0.5, 0.5, 0; the mask drops the alpha, which the two
    // targets do not share.
    EXPECT_EQ(static_cast<unsigned long>(same), static_cast<unsigned long>(out) & 0xFFFFFFul);

    CfColor f(0.1f, 0.2f, 0.7f, 0.5f);
    EXPECT_EQ(f[3], 0.5f);
    f.ConvertToColorI(out);
    EXPECT_EQ(out[2], 178);  // 0.7 / 1.0 * 255 truncated

    // A zero sum has no proportions: black, not an undefined conversion.
    CfColor(0, 0, 0, 1).ConvertToColorI(out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0);

    qorb::cvector<CfColor> list;
    list.resize(3);
    list[2].Set(1, 2, 3, 4);
    // The vector copies by default-constructing its slots and assigning into them, so CfColor must
    // support both.
    qorb::cvector<CfColor> copy(list);
    EXPECT_EQ(copy[2][1], 2.0f);
}
