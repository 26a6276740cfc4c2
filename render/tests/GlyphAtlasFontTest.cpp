// The atlas font against FTGL's own texture font: the same labels give the same pixels, over more
// glyphs than one page holds, while the pages stay a few megabytes.
#include <GL/gl.h>
#include <FTGL/ftgl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/OffscreenGL.h"
#include "render/GlyphAtlasFont.h"
#include "render/TextAgent.h"

namespace {

constexpr int kWidth = 800, kHeight = 64;

std::string Utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

std::vector<std::uint8_t> Draw(platform::OffscreenGL& gl, FTFont& font, const std::string& text) {
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 0);
    glTranslated(4.25, 18.5, 0);
    font.Render(text.c_str());
    glFinish();
    return gl.ReadPixels();
}

class GlyphAtlasFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.IsValid()) << gl.Error();
        ASSERT_TRUE(gl.MakeCurrent());
        if (CTextAgent::m_strFontName.IsEmpty()) CTextAgent::m_strFontName = CTextAgent::FindFontFile();
        file = CTextAgent::m_strFontName.str();
    }
    void TearDown() override { gl.DoneCurrent(); }
    platform::OffscreenGL gl{kWidth, kHeight};
    std::string file;
};

TEST_F(GlyphAtlasFontTest, LabelsDrawAsFtglsTextureFontDrawsThemOverSeveralPages) {
    FTTextureFont oracle(file.c_str());
    CGlyphAtlasFont font(file.c_str());
    ASSERT_EQ(oracle.Error(), 0);
    ASSERT_EQ(font.Error(), 0);
    oracle.FaceSize(36, 72);
    font.FaceSize(36, 72);
    EXPECT_EQ(font.PageCount(), 0) << "no page before the first glyph";

    // Latin, digits and 800 CJK characters in lines of 20: more glyphs than one page holds.
    std::vector<std::string> lines = {"Seam 1.00 cm, gj|Q", "缝份 1.00 长度 23.5"};
    for (char32_t first = 0x4E00; first < 0x4E00 + 800; first += 20) {
        std::string line;
        for (char32_t c = first; c < first + 20; ++c) line += Utf8(c);
        lines.push_back(line);
    }
    for (const std::string& line : lines) {
        const std::vector<std::uint8_t> want = Draw(gl, oracle, line);
        const std::vector<std::uint8_t> got = Draw(gl, font, line);
        ASSERT_EQ(got.size(), want.size());
        size_t lit = 0, differ = 0;
        int most = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            if (want[i] > 0) ++lit;
            if (got[i] != want[i]) ++differ;
            most = std::max(most, std::abs(int(got[i]) - int(want[i])));
        }
        EXPECT_GT(lit, 500u) << line;
        // Where a quad edge falls between pixels, the two textures' sizes round the filter's weights
        // apart by one level at most.
        EXPECT_LE(most, 1) << line;
        EXPECT_LT(differ, lit / 8) << line;
        EXPECT_EQ(oracle.BBox(line.c_str()).Upper().X(), font.BBox(line.c_str()).Upper().X()) << line;
        EXPECT_EQ(oracle.Advance(line.c_str()), font.Advance(line.c_str())) << line;
    }
    EXPECT_GE(font.PageCount(), 2);
    EXPECT_LE(font.PageCount(), 4) << "a 1024-texel page holds a few hundred glyphs of this size";

    // The blending and texturing it turns on are off again afterwards.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    // A new size starts over: the old pages go, and the glyphs drawn again match FTGL at that size.
    oracle.FaceSize(12, 72);
    font.FaceSize(12, 72);
    EXPECT_EQ(font.PageCount(), 0);
    const std::vector<std::uint8_t> small = Draw(gl, font, lines[1]), want = Draw(gl, oracle, lines[1]);
    for (size_t i = 0; i < small.size(); ++i) ASSERT_LE(std::abs(int(small[i]) - int(want[i])), 1) << i;
    EXPECT_EQ(font.PageCount(), 1);
}

TEST_F(GlyphAtlasFontTest, AFileFreeTypeCannotOpenIsAnError) {
    CGlyphAtlasFont font("/nonexistent/none.ttf");
    EXPECT_NE(font.Error(), 0);
    EXPECT_EQ(font.PageCount(), 0);
}

} // namespace
