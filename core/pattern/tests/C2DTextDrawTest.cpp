// Text labels drawn in a real offscreen OpenGL context, glyphs from the fonts fontconfig finds.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>
#include <vector>

#include "core/draw/tests/GLTestScene.h"
#include "core/pattern/C2DText.h"
#include "core/pattern/OutlineFont.h"

using gltest::Rgba;
using gltest::Scene;
using qorb::C2DText;
using qorb::Pnt3;

namespace {

LOGFONTA Font(const char* face, LONG height) {
    LOGFONTA f{};
    f.lfHeight = height;
    f.lfWeight = FW_NORMAL;
    f.lfCharSet = GB2312_CHARSET;
    C2DText::SetFaceName(f, face);
    return f;
}

bool IsLit(const Rgba& p) { return p.r > 0 || p.g > 0 || p.b > 0; }

// Lit pixels with their centres in the world box [x0, x1] x [y0, y1].
int LitIn(const Scene& s, double x0, double x1, double y0, double y1) {
    int n = 0;
    for (int c = s.Column(x0); c <= s.Column(x1); ++c)
        for (int r = s.Row(y0); r <= s.Row(y1); ++r)
            if (c >= 0 && r >= 0 && c < s.Size() && r < s.Size() && IsLit(s.PixelXY(c, r))) ++n;
    return n;
}

int LitAll(const Scene& s) {
    int n = 0;
    for (int c = 0; c < s.Size(); ++c)
        for (int r = 0; r < s.Size(); ++r) n += IsLit(s.PixelXY(c, r)) ? 1 : 0;
    return n;
}

// Pixels of the colour in the rows around world height y, over [x0, x1].
template <class Pred>
int InBand(const Scene& s, double x0, double x1, double y, Pred pred) {
    int n = 0;
    for (int c = s.Column(x0); c <= s.Column(x1); ++c)
        for (int r = s.Row(y) - 1; r <= s.Row(y) + 1; ++r) n += pred(s.PixelXY(c, r)) ? 1 : 0;
    return n;
}

}  // namespace

TEST(OutlineFont, CharacterCodesFollowTheDiskEncoding) {
    auto chars = qorb::SplitOutlineChars("ab纸样A");
    ASSERT_EQ(chars.size(), 5u);
    EXPECT_EQ(chars[0].code, 0x61u);
    EXPECT_EQ(chars[1].code, 0x62u);
    EXPECT_EQ(chars[2].code, 0xD6BDu);  // lead x 256 + trail
    EXPECT_EQ(chars[3].code, 0xD1F9u);
    EXPECT_EQ(chars[2].unicode, U'纸');
    EXPECT_EQ(chars[4].code, 0x41u);
    EXPECT_TRUE(qorb::SplitOutlineChars("").empty());
    auto bad = qorb::SplitOutlineChars("a\xFF");
    ASSERT_EQ(bad.size(), 2u);
    EXPECT_EQ(bad[1].code, unsigned('?'));
}

TEST(OutlineFont, FacesComeFromFontconfig) {
    auto cjk = qorb::CreateOutlineFont(Font("WenQuanYi Zen Hei", -12));
    ASSERT_TRUE(cjk);
    EXPECT_NE(qorb::OutlineFontFile(*cjk).find("wqy-zenhei"), std::string::npos);
    auto stock = qorb::GetStockSystemFont();
    ASSERT_TRUE(stock);
}

TEST(C2DTextDraw, NoContextNoLists) {
    if (qorb::CurrentGLContext()) GTEST_SKIP() << "a context is current";
    C2DText t("ab", Pnt3(0, 0, 0), Font("", -12), 1, 0, 0, 45, 255);
    EXPECT_EQ(t.GenListsForFonts(), 0);
    EXPECT_FALSE(t.IsBuilt());
}

TEST(C2DTextDraw, OneListPerCharacterAndSharedGlyphs) {
    Scene s(0, 100, 0, 100);
    REQUIRE_SCENE(s);
    qorb::ReleaseSharedGlyphLists();
    {
        C2DText t("abc纸", Pnt3(0, 0, 0), Font("WenQuanYi Zen Hei", -32), 1, 0, 0, 45, 255);
        ASSERT_EQ(t.GenListsForFonts(), 1);
        EXPECT_TRUE(t.IsBuilt());
        EXPECT_EQ(t.GetListCount(), 4);
        EXPECT_NE(t.GetListBase(), 0);
        EXPECT_TRUE(glIsList(GLuint(t.GetListBase() + 3)));
        EXPECT_EQ(qorb::SharedGlyphListCount(), 4);
        // Width is the sum of the advances: three Latin letters and one full-width character.
        EXPECT_GT(t.GetWidth(), 2.0);
        EXPECT_LT(t.GetWidth(), 3.0);
        EXPECT_GT(t.GetHeight(), 0.7);
        EXPECT_LT(t.GetHeight(), 1.2);
        EXPECT_EQ(t.GenListsForFonts(), 1);  // already built
        int base = t.GetListBase();

        // Another label of the same font reuses the glyphs it shares.
        C2DText u("纸cab", Pnt3(0, 0, 0), Font("WenQuanYi Zen Hei", -20), 2, 0, 0, 45, 255);
        ASSERT_EQ(u.GenListsForFonts(), 1);
        EXPECT_EQ(qorb::SharedGlyphListCount(), 4);
        EXPECT_NEAR(u.GetWidth(), t.GetWidth(), 1e-9);

        // SetString drops the lists and the box.
        t.SetString("ab", Font("WenQuanYi Zen Hei", -32));
        EXPECT_FALSE(t.IsBuilt());
        EXPECT_EQ(t.GetListBase() + t.GetListCount(), 0);
        EXPECT_EQ(t.GetWidth() + t.GetHeight(), 0);
        EXPECT_FALSE(glIsList(GLuint(base)));
        ASSERT_EQ(t.GenListsForFonts(), 1);
        EXPECT_EQ(t.GetListCount(), 2);

        // An empty text is built with nothing to draw.
        C2DText e("", Pnt3(0, 0, 0), Font("", -12), 1, 0, 0, 45, 255);
        ASSERT_EQ(e.GenListsForFonts(), 1);
        EXPECT_EQ(e.GetListBase() + e.GetListCount(), 0);
        EXPECT_EQ(e.GetWidth() + e.GetHeight(), 0);
    }
    qorb::ReleaseSharedGlyphLists();
    EXPECT_EQ(qorb::SharedGlyphListCount(), 0);
}

TEST(C2DTextDraw, ChineseAndLatinLabelLightsItsBox) {
    Scene s(0, 100, -20, 80, 256);
    REQUIRE_SCENE(s);
    // Font height -32 at view scale 30: one em is 30 world units.
    C2DText t("纸样A", Pnt3(5, 10, 0), Font("WenQuanYi Zen Hei", -32), 1, 0, 0, 45, 0x00FF00);
    ASSERT_EQ(t.GenListsForFonts(), 1);
    glColor3f(0.2f, 0.3f, 0.4f);
    t.Display(30.0, false);
    EXPECT_DOUBLE_EQ(t.GetScale(), 30.0);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.2f);  // the caller's colour comes back
    EXPECT_FLOAT_EQ(colour[2], 0.4f);
    s.Read();

    const double x0 = 5, x1 = 5 + t.GetWidth() * 30, y0 = 10 - 0.25 * 30, y1 = 10 + t.GetHeight() * 30;
    const int inside = LitIn(s, x0, x1, y0, y1);
    EXPECT_GT(inside, 300);
    EXPECT_EQ(LitAll(s), inside) << "pixels lit outside the label's box";
    // Each of the three characters has ink of its own, in the label's green.
    EXPECT_GT(LitIn(s, 5, 35, y0, y1), 100);
    EXPECT_GT(LitIn(s, 35, 65, y0, y1), 100);
    EXPECT_GT(LitIn(s, 65, x1, y0, y1), 40);
    Rgba ink{0, 0, 0, 0};
    for (int c = 0; c < s.Size() && !IsLit(ink); ++c)
        for (int r = 0; r < s.Size(); ++r)
            if (IsLit(s.PixelXY(c, r))) {
                ink = s.PixelXY(c, r);
                break;
            }
    EXPECT_EQ(ink.r, 0);
    EXPECT_EQ(ink.g, 255);

    // Picking uses the box at the scale of that drawing.
    for (auto [u, v, hit] : {std::tuple{t.GetWidth(), t.GetHeight(), 1}, {0.0, -0.25, 1}, {0.5, -0.26, 0},
                             {t.GetWidth() + 0.01, 0.5, 0}, {-0.01, 0.5, 0}}) {
        EXPECT_EQ(t.IsSelected(Pnt3(5 + u * 30, 10 + v * 30, 7)), hit) << u << " " << v;
        EXPECT_EQ(t.GetSelected(), hit != 0);
    }
}

TEST(C2DTextDraw, SelectedLabelHasARedFrameUnlessDrawnRed) {
    Scene s(0, 100, -20, 80, 256);
    REQUIRE_SCENE(s);
    C2DText t("A", Pnt3(20, 20, 0), Font("WenQuanYi Zen Hei", -32), 1, 0, 0, 45, 0xFF0000);  // blue ink
    ASSERT_EQ(t.GenListsForFonts(), 1);
    t.Display(30.0, false);
    ASSERT_EQ(t.IsSelected(Pnt3(21, 21, 0)), 1);
    s.Clear();
    t.Display(30.0, false);
    s.Read();
    auto red = [](const Rgba& p) { return p.r == 255 && p.g == 0 && p.b == 0; };
    auto blue = [](const Rgba& p) { return p.r == 0 && p.b == 255; };
    // The frame's bottom edge lies at v = -0.25, below the glyph.
    const double yb = 20 - 0.25 * 30;
    EXPECT_GT(InBand(s, 20, 20 + t.GetWidth() * 30, yb, red), 5);
    EXPECT_GT(s.CountAround(30, 30, 20, blue), 50);
    // The frame is around the text, not beyond its end.
    EXPECT_EQ(InBand(s, 20 + t.GetWidth() * 30 + 2, 100, yb, red), 0);

    s.Clear();
    t.Display(30.0, true);  // drawn red: all ink red, no frame
    s.Read();
    EXPECT_EQ(s.CountAround(30, 30, 40, blue), 0);
    EXPECT_EQ(InBand(s, 20, 20 + t.GetWidth() * 30, yb, red), 0);
    EXPECT_GT(s.CountAround(30, 30, 20, red), 50);
}

TEST(C2DTextDraw, LabelsLongerThan256CharactersDrawTheRightGlyphs) {
    Scene s(0, 100, -20, 80, 256);
    REQUIRE_SCENE(s);
    LOGFONTA f = Font("WenQuanYi Zen Hei", -32);
    C2DText last("纸", Pnt3(0, 0, 0), f, 1, 0, 0, 45, 255);
    ASSERT_EQ(last.GenListsForFonts(), 1);
    // 299 blanks, then the character: with byte indices the 300th list would be a blank again.
    C2DText t(CString(std::string(299, ' ') + "纸"), Pnt3(0, 0, 0), f, 1, 0, 0, 45, 255);
    ASSERT_EQ(t.GenListsForFonts(), 1);
    ASSERT_EQ(t.GetListCount(), 300);
    const double lead = (t.GetWidth() - last.GetWidth()) * 30;
    t.SetPos(Pnt3(10 - lead, 10, 0));
    t.Display(30.0, false);
    s.Read();
    EXPECT_GT(LitIn(s, 10, 10 + last.GetWidth() * 30, 0, 45), 100);

    // The same pixels as the character drawn alone.
    int withLead = LitAll(s);
    s.Clear();
    last.SetPos(Pnt3(10, 10, 0));
    last.Display(30.0, false);
    s.Read();
    EXPECT_NEAR(LitAll(s), withLead, withLead / 50 + 2);
}

TEST(C2DTextDraw, CopiesBuildTheirOwnListsAndNeverReleaseTheSource) {
    Scene s(0, 100, -20, 80, 128);
    REQUIRE_SCENE(s);
    C2DText a("纸A", Pnt3(10, 20, 0), Font("", -32), 1, 0, 0, 45, 255);  // empty face: the system font
    ASSERT_EQ(a.GenListsForFonts(), 1);
    ASSERT_EQ(a.GetListCount(), 2);
    {
        C2DText b(a);
        EXPECT_FALSE(b.IsBuilt());
        EXPECT_EQ(b.GetListBase(), 0);
        ASSERT_EQ(b.GenListsForFonts(), 1);
        EXPECT_NE(b.GetListBase(), a.GetListBase());
        C2DText c;
        c = a;
        EXPECT_EQ(c.GetListBase(), 0);
        C2DText moved(std::move(b));  // a move hands the lists over
        EXPECT_EQ(b.GetListBase(), 0);
        EXPECT_TRUE(moved.IsBuilt());
    }
    EXPECT_TRUE(glIsList(GLuint(a.GetListBase())));
    a.Display(30.0, false);
    s.Read();
    EXPECT_GT(LitAll(s), 100);
}

TEST(C2DTextDraw, ListsOfADeadContextAreForgotten) {
    std::string text = "纸样";
    {
        Scene s(0, 100, 0, 100, 32);
        REQUIRE_SCENE(s);
        C2DText t(text.c_str(), Pnt3(0, 0, 0), Font("WenQuanYi Zen Hei", -32), 1, 0, 0, 45, 255);
        ASSERT_EQ(t.GenListsForFonts(), 1);
        EXPECT_GE(qorb::SharedGlyphListCount(), 2);
    }
    // A new context (it may get the old one's handle) starts with no shared glyphs and draws.
    Scene s(0, 100, -20, 80, 128);
    REQUIRE_SCENE(s);
    C2DText t(text.c_str(), Pnt3(10, 20, 0), Font("WenQuanYi Zen Hei", -32), 1, 0, 0, 45, 255);
    ASSERT_EQ(t.GenListsForFonts(), 1);
    EXPECT_EQ(qorb::SharedGlyphListCount(), 2);
    t.Display(30.0, false);
    s.Read();
    EXPECT_GT(LitAll(s), 200);
}

// The cookie's texture name taken over by a larger texture (it was deleted behind the labels' back):
// telling contexts apart must not read that whole image into the one-pixel cookie. The lists are
// built again and draw.
TEST(C2DTextDraw, ACookieNameTakenByALargerTextureIsNotReadWhole) {
    std::string text = "纸样";
    Scene s(0, 100, -20, 80, 128);
    REQUIRE_SCENE(s);
    C2DText first(text.c_str(), Pnt3(0, 0, 0), Font("WenQuanYi Zen Hei", -32), 1, 0, 0, 45, 255);
    ASSERT_EQ(first.GenListsForFonts(), 1);
    constexpr int kNames = 32;
    GLuint names[kNames];
    for (int i = 0; i < kNames; ++i) names[i] = GLuint(i + 1);
    glDeleteTextures(kNames, names);
    // Binding a name makes a texture of it (the compatibility profile allows names not generated).
    std::vector<std::uint32_t> image(256 * 256, 0x5EED0001u);
    for (GLuint name : names) {
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    C2DText t(text.c_str(), Pnt3(10, 20, 0), Font("WenQuanYi Zen Hei", -32), 1, 0, 0, 45, 255);
    ASSERT_EQ(t.GenListsForFonts(), 1);
    t.Display(30.0, false);
    s.Read();
    EXPECT_GT(LitAll(s), 200);
    glDeleteTextures(kNames, names);
}

// FreeType's own rasteriser is the oracle for the tessellated outline: the ink area and extent of a
// glyph drawn from the lists match the coverage of FreeType's anti-aliased bitmap at the same size.
TEST(C2DTextDraw, GlyphInkMatchesFreeTypeRasteriser) {
    Scene s(0, 64, 0, 64, 256);  // 4 pixels per unit
    REQUIRE_SCENE(s);
    auto font = qorb::CreateOutlineFont(Font("WenQuanYi Zen Hei", -32));
    ASSERT_TRUE(font);
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(lib, qorb::OutlineFontFile(*font).c_str(), 0, &face), 0);
    const int ppem = 160;  // 40 units per em at 4 pixels per unit
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, ppem), 0);
    for (const char* text : {"纸", "样", "A", "g"}) {
        SCOPED_TRACE(text);
        auto ch = qorb::SplitOutlineChars(text)[0];
        ASSERT_EQ(FT_Load_Char(face, FT_ULong(ch.unicode), FT_LOAD_RENDER | FT_LOAD_NO_HINTING), 0);
        const FT_Bitmap& bm = face->glyph->bitmap;
        double area = 0;
        for (unsigned r = 0; r < bm.rows; ++r)
            for (unsigned c = 0; c < bm.width; ++c) area += bm.buffer[r * unsigned(bm.pitch) + c] / 255.0;

        s.Clear();
        C2DText t(text, Pnt3(12, 16, 0), Font("WenQuanYi Zen Hei", -32), 1, 0, 0, 45, 0xFFFFFF);
        ASSERT_EQ(t.GenListsForFonts(), 1);
        t.Display(40.0, false);
        s.Read();
        const int lit = LitAll(s);
        EXPECT_NEAR(lit, area, area * 0.04 + 20) << "pixels lit " << lit << ", FreeType coverage " << area;
        // Leftmost lit column and top row against the bitmap's placement.
        int minCol = s.Size(), maxRow = -1;
        for (int c = 0; c < s.Size(); ++c)
            for (int r = 0; r < s.Size(); ++r)
                if (IsLit(s.PixelXY(c, r))) {
                    minCol = std::min(minCol, c);
                    maxRow = std::max(maxRow, r);
                }
        EXPECT_NEAR(minCol, s.Column(12) + face->glyph->bitmap_left, 2);
        EXPECT_NEAR(maxRow + 1, s.Row(16) + face->glyph->bitmap_top, 2);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}
