// Texture-font text: the font file the agents share, boxes against FreeType's own glyph metrics,
// and a Chinese label drawn into a real offscreen context and found by its pixels.
#include <GL/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/OffscreenGL.h"
#include "render/OpenGLText.h"
#include "render/TextAgent.h"

namespace {

// Two three-byte characters, a space and four ASCII characters: 11 bytes of UTF-8 that decode to 7
// code points, so the decoder below meets both lengths.
const char kLabel[] = "缝份 1.00";

// The box FTGL's BBox describes, from FreeType directly: the union of every glyph's outline box
// placed at the pen position, the pen advancing by each glyph's advance (with kerning).
bool FreeTypeBox(const std::string& file, const char* utf8, double& width, double& height) {
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) return false;
    FT_Face face;
    if (FT_New_Face(lib, file.c_str(), 0, &face)) {
        FT_Done_FreeType(lib);
        return false;
    }
    // Character sizes are in 1/64 point, and at 72 dpi a point is a pixel. The metrics therefore
    // come back in 1/64 pixel, hence each division by 64.0.
    FT_Set_Char_Size(face, 36 * 64, 36 * 64, 72, 72);
    double pen = 0, x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    FT_UInt prev = 0;
    const std::u32string text = [&] {
        std::u32string out;
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
            char32_t c = *p;
            // The lead byte tells how many continuation bytes follow. For the label's first
            // character, E7 BC 9D, extra is 2 and the mask leaves 7; the loop then makes 0x1FC and
            // finally 0x7F1D.
            int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
            c &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
            ++p;
            // Testing *p as well stops a sequence cut short at the terminator instead of reading
            // past it.
            for (; extra > 0 && *p; --extra, ++p) c = (c << 6) | (*p & 0x3F);
            out.push_back(c);
        }
        return out;
    }();
    for (char32_t c : text) {
        const FT_UInt g = FT_Get_Char_Index(face, c);
        // Index 0 means a missing glyph and also marks the start of the text, so neither takes
        // part in a kerning pair.
        if (prev && g && FT_HAS_KERNING(face)) {
            FT_Vector k;
            FT_Get_Kerning(face, prev, g, FT_KERNING_UNFITTED, &k);
            pen += k.x / 64.0;
        }
        // Unhinted metrics match the unfitted kerning: positions are not snapped to whole pixels.
        FT_Load_Glyph(face, g, FT_LOAD_NO_HINTING);
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        // A space has no outline, and its zero metrics would pull the box to the baseline. It
        // still advances the pen below.
        if (m.width > 0 && m.height > 0) {
            x0 = std::min(x0, pen + m.horiBearingX / 64.0);
            x1 = std::max(x1, pen + (m.horiBearingX + m.width) / 64.0);
            y1 = std::max(y1, m.horiBearingY / 64.0);
            y0 = std::min(y0, (m.horiBearingY - m.height) / 64.0);
        }
        pen += face->glyph->advance.x / 64.0;
        prev = g;
    }
    width = x1 - x0;
    height = y1 - y0;
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return true;
}

// A fatal assertion in SetUp keeps the test body from running, so the tests can rely on a current
// context and a loaded font.
class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.IsValid()) << gl.Error();
        ASSERT_TRUE(gl.MakeCurrent());
        agent.Init();
        ASSERT_NE(agent.GetFont(), nullptr) << CTextAgent::m_strFontName.GetString();
    }
    void TearDown() override { gl.DoneCurrent(); }
    platform::OffscreenGL gl{320, 120};
    CTextAgent agent;
};

} // namespace

TEST_F(TextTest, TheSharedFontIsAChineseOutlineFontFoundReadOnly) {
    const std::string name = CTextAgent::m_strFontName.str();
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(name)) << name;
    // The file holds the label's characters (FreeType finds a glyph for each).
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(lib, name.c_str(), 0, &face), 0);
    for (char32_t c : {U'缝', U'份', U'长', U'度'}) EXPECT_NE(FT_Get_Char_Index(face, c), 0u) << unsigned(c);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);

    // A second agent takes the same file without looking again.
    CTextAgent second;
    second.Init();
    EXPECT_EQ(CTextAgent::m_strFontName.str(), name);
    EXPECT_NE(second.GetFont(), nullptr);
    FTFont* font = second.GetFont();
    second.Init();
    EXPECT_EQ(second.GetFont(), font) << "Init runs once per agent";
}

TEST_F(TextTest, BoxAgreesWithFreeTypeAndIsMeasuredOnce) {
    COpenGLText t;
    t.SetText(kLabel);
    ASSERT_TRUE(t.GetBoundaryBox(agent));
    double w = 0, h = 0;
    ASSERT_TRUE(FreeTypeBox(CTextAgent::m_strFontName.str(), kLabel, w, h));
    // A floor well above the tolerance, so two nearly empty boxes cannot pass as agreement.
    EXPECT_GT(t.GetWidth(), 100);
    EXPECT_NEAR(t.GetWidth(), w, 1.5);
    EXPECT_NEAR(t.GetHeight(), h, 1.5);
    t.SetScale(0.5);
    EXPECT_DOUBLE_EQ(t.GetScaledWidth(), t.GetWidth() * 0.5);
    EXPECT_DOUBLE_EQ(t.GetScaledHeight(), t.GetHeight() * 0.5);

    const double wide = t.GetWidth();
    t.Display(CString("1"), agent);  // takes the text, keeps the box
    ASSERT_TRUE(t.GetBoundaryBox(agent));
    EXPECT_EQ(t.GetWidth(), wide);
    t.SetText("1");
    ASSERT_TRUE(t.GetBoundaryBox(agent));
    EXPECT_LT(t.GetWidth(), wide / 3) << "SetText measures again";

    COpenGLText empty;
    EXPECT_FALSE(empty.GetBoundaryBox(agent));
    // The shared font name is already set by the fixture's agent, so this shows that the name
    // alone is not enough to measure.
    CTextAgent noFont;  // never initialised
    COpenGLText other;
    other.SetText(kLabel);
    EXPECT_FALSE(other.GetBoundaryBox(noFont));
}

TEST_F(TextTest, ChineseLabelIsDrawnInItsColourWhereItsBoxSays) {
    glViewport(0, 0, 320, 120);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel, so box sizes compare directly with pixel coordinates.
    glOrtho(0, 320, 0, 120, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Lighting and an uneven colour are set beforehand so that any change Display leaves behind
    // shows up in the checks after it.
    glEnable(GL_LIGHTING);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);

    COpenGLText t;
    t.SetText(kLabel);
    t.SetColor(0x00FF00);  // green
    t.SetPosition(qorb::Pnt3(20, 40, 0));
    ASSERT_TRUE(t.GetBoundaryBox(agent));
    t.Display(agent);
    glFinish();
    // The state around the text is as it was.
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_FLOAT_EQ(c[0], 0.1f);
    EXPECT_FLOAT_EQ(c[3], 0.4f);
    glDisable(GL_LIGHTING);

    int inside = 0, outside = 0, red = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 320; ++x) {
            const std::uint32_t p = gl.PixelAt(x, 119 - y);  // y up, as the projection
            const int r = int(p >> 24), g = int((p >> 16) & 0xFF);
            // Counts only clearly lit pixels; faint blended edges are ignored.
            if (g > 128) {
                // The slack is 2 pixels for soft edges, but 12 below y = 40, since strokes may
                // reach under the baseline.
                const bool in = x >= 20 - 2 && x <= 20 + t.GetWidth() + 2 && y >= 40 - 12 && y <= 40 + t.GetHeight() + 2;
                (in ? inside : outside)++;
            }
            if (r > 128) ++red;
        }
    EXPECT_GT(inside, 300) << "the glyphs cover part of their box";
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(red, 0);

    // Show draws elsewhere and keeps the stored position; Clear keeps the colour.
    t.Show(agent, qorb::Pnt3(200, 90, 0));
    EXPECT_EQ(t.GetPosition().x, 20);
    t.Clear();
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(t.GetColor(), 0x00FF00u);
    EXPECT_EQ(t.GetScale(), 1.0);
    EXPECT_EQ(t.GetPosition().y, 0);
}
