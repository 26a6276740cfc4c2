#pragma once
// A texture font whose glyph images share small atlas pages, added one page at a time as glyphs are
// first drawn. FTGL's own texture font sizes its first texture for every glyph the face holds: for a
// CJK face that is one 16384 x 8192 texture (128 MB) per font object, cleared and uploaded before the
// first label shows. The glyphs drawn here are the same FreeType bitmaps on the same quads.
#include <FTGL/ftgl.h>

#include <vector>

class CGlyphAtlasFont : public FTFont {
public:
    explicit CGlyphAtlasFont(const char* fontFilePath);
    ~CGlyphAtlasFont() override;
    CGlyphAtlasFont(const CGlyphAtlasFont&) = delete;
    CGlyphAtlasFont& operator=(const CGlyphAtlasFont&) = delete;

    // Setting a size drops every glyph, as FTGL does; their pages go with them.
    bool FaceSize(const unsigned int size, const unsigned int res = 72) override;
    unsigned int FaceSize() const override { return FTFont::FaceSize(); }

    // Draws with blending and 2D texturing on, restoring both afterwards.
    FTPoint Render(const char* string, const int len = -1, FTPoint position = FTPoint(),
                   FTPoint spacing = FTPoint(), int renderMode = FTGL::RENDER_ALL) override;
    FTPoint Render(const wchar_t* string, const int len = -1, FTPoint position = FTPoint(),
                   FTPoint spacing = FTPoint(), int renderMode = FTGL::RENDER_ALL) override;

    // Side of a square atlas page in texels.
    static constexpr int kPageSize = 1024;
    int PageCount() const { return static_cast<int>(m_Pages.size()); }

protected:
    FTGlyph* MakeGlyph(FT_GlyphSlot slot) override;

private:
    void DropPages();
    template <typename Char>
    FTPoint RenderBlended(const Char* string, int len, FTPoint position, FTPoint spacing, int renderMode);

    std::vector<unsigned> m_Pages;
    // Shelf packing on the newest page: the pen of the next glyph and the height of the current row.
    int m_nX = 0;
    int m_nY = 0;
    int m_nRowHeight = 0;
};
