#include "render/GlyphAtlasFont.h"

#include <GL/gl.h>

#include <cmath>

namespace {

// Texels kept empty around each glyph, so linear filtering never reads a neighbour.
constexpr int kPadding = 3;

// One glyph's rendered bitmap in an atlas page, drawn as one textured quad at the pen.
class AtlasGlyph : public FTGlyph {
public:
    AtlasGlyph(FT_GlyphSlot slot, unsigned texture, int x, int y, int width, int height)
        : FTGlyph(slot), m_nTexture(texture), m_nWidth(width), m_nHeight(height) {
        m_Corner = FTPoint(slot->bitmap_left, slot->bitmap_top);
        const float side = CGlyphAtlasFont::kPageSize;
        m_U0 = x / side;
        m_V0 = y / side;
        m_U1 = (x + width) / side;
        m_V1 = (y + height) / side;
        m_Advance = FTPoint(Advance(), 0);
    }

    const FTPoint& Render(const FTPoint& pen, int /*renderMode*/) override {
        if (m_nWidth > 0 && m_nHeight > 0) {
            const float dx = std::floor(pen.Xf() + m_Corner.Xf());
            const float dy = std::floor(pen.Yf() + m_Corner.Yf());
            glBindTexture(GL_TEXTURE_2D, m_nTexture);
            glBegin(GL_QUADS);
            glTexCoord2f(m_U0, m_V0);
            glVertex2f(dx, dy);
            glTexCoord2f(m_U0, m_V1);
            glVertex2f(dx, dy - m_nHeight);
            glTexCoord2f(m_U1, m_V1);
            glVertex2f(dx + m_nWidth, dy - m_nHeight);
            glTexCoord2f(m_U1, m_V0);
            glVertex2f(dx + m_nWidth, dy);
            glEnd();
        }
        return m_Advance;
    }

private:
    unsigned m_nTexture;
    int m_nWidth;
    int m_nHeight;
    FTPoint m_Corner;
    FTPoint m_Advance;
    float m_U0 = 0, m_V0 = 0, m_U1 = 0, m_V1 = 0;
};

unsigned NewPage() {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // The page starts transparent: the padding around each glyph is read by the filter.
    const std::vector<unsigned char> clear(static_cast<size_t>(CGlyphAtlasFont::kPageSize) * CGlyphAtlasFont::kPageSize, 0);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, CGlyphAtlasFont::kPageSize, CGlyphAtlasFont::kPageSize, 0, GL_ALPHA,
                 GL_UNSIGNED_BYTE, clear.data());
    glPopClientAttrib();
    return id;
}

} // namespace

CGlyphAtlasFont::CGlyphAtlasFont(const char* fontFilePath) : FTFont(fontFilePath) {
    // Unhinted outlines, as FTGL's texture font loads them: the same advances and bitmaps.
    GlyphLoadFlags(FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
}

CGlyphAtlasFont::~CGlyphAtlasFont() { DropPages(); }

void CGlyphAtlasFont::DropPages() {
    if (!m_Pages.empty()) glDeleteTextures(static_cast<GLsizei>(m_Pages.size()), m_Pages.data());
    m_Pages.clear();
    m_nX = m_nY = m_nRowHeight = 0;
}

bool CGlyphAtlasFont::FaceSize(const unsigned int size, const unsigned int res) {
    DropPages();
    return FTFont::FaceSize(size, res);
}

FTGlyph* CGlyphAtlasFont::MakeGlyph(FT_GlyphSlot slot) {
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0 || slot->format != FT_GLYPH_FORMAT_BITMAP)
        return new AtlasGlyph(slot, 0, 0, 0, 0, 0);
    const FT_Bitmap& bitmap = slot->bitmap;
    const int width = static_cast<int>(bitmap.width);
    const int height = static_cast<int>(bitmap.rows);
    // A glyph larger than a page is measured and advanced over but not drawn.
    if (width == 0 || height == 0 || width + 2 * kPadding > kPageSize || height + 2 * kPadding > kPageSize)
        return new AtlasGlyph(slot, 0, 0, 0, 0, 0);

    if (!m_Pages.empty() && m_nX + width + kPadding > kPageSize) {
        m_nX = kPadding;
        m_nY += m_nRowHeight + kPadding;
        m_nRowHeight = 0;
    }
    if (m_Pages.empty() || m_nY + height + kPadding > kPageSize) {
        m_Pages.push_back(NewPage());
        m_nX = m_nY = kPadding;
        m_nRowHeight = 0;
    }
    const unsigned page = m_Pages.back();
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, bitmap.pitch > 0 ? bitmap.pitch : 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, page);
    glTexSubImage2D(GL_TEXTURE_2D, 0, m_nX, m_nY, width, height, GL_ALPHA, GL_UNSIGNED_BYTE, bitmap.buffer);
    glPopClientAttrib();

    auto* glyph = new AtlasGlyph(slot, page, m_nX, m_nY, width, height);
    m_nX += width + kPadding;
    if (height > m_nRowHeight) m_nRowHeight = height;
    return glyph;
}

template <typename Char>
FTPoint CGlyphAtlasFont::RenderBlended(const Char* string, int len, FTPoint position, FTPoint spacing, int renderMode) {
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    const FTPoint end = FTFont::Render(string, len, position, spacing, renderMode);
    glPopAttrib();
    return end;
}

FTPoint CGlyphAtlasFont::Render(const char* string, const int len, FTPoint position, FTPoint spacing, int renderMode) {
    return RenderBlended(string, len, position, spacing, renderMode);
}

FTPoint CGlyphAtlasFont::Render(const wchar_t* string, const int len, FTPoint position, FTPoint spacing,
                                int renderMode) {
    return RenderBlended(string, len, position, spacing, renderMode);
}
