// The text label in OpenGL: its glyph lists and its drawing.
#include <GL/gl.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "core/draw/GLDraw.h"
#include "core/pattern/C2DText.h"

namespace qorb {

namespace {

constexpr float kDeviation = 0.002f;
constexpr float kExtrusion = 0.05f;

}  // namespace

// m_bBuilt is left as it is, so a caller that wants the lists built again must clear it too. A
// second call finds the base at 0 and deletes nothing.
void C2DText::DeleteLists() {
    // Lists live in the context that built them; with another context current they are left to it.
    if (m_ListBase != 0 && m_ListCount > 0 && m_ListContext && CurrentGLContext() == m_ListContext)
        glDeleteLists(GLuint(m_ListBase), GLsizei(m_ListCount));
    m_ListBase = m_ListCount = 0;
    m_ListContext = nullptr;
}

// Without a font or a device context the label stays unbuilt and a later call tries again. An
// empty text or a failed outline still counts as built, with no lists and a zero box, so it is not
// retried until SetString or Load clears the flag.
int C2DText::GenListsForFonts() {
    if (m_bBuilt == 1) return 1;
    OutlineFontRef font;
    if (m_LogFont.lfFaceName[0] != 0)
        font = CreateOutlineFont(m_LogFont);
    else
        font = m_hFont ? m_hFont : GetStockSystemFont();
    if (!font) return 0;
    COutlineDC* dc = GetCurrentOutlineDC();
    if (!dc) return 0;

    const std::vector<OutlineChar> chars = SplitOutlineChars(m_Text.str());
    const int count = int(chars.size());
    DeleteLists();
    bool ok = count > 0;
    GLuint base = 0;
    std::vector<GLYPHMETRICSFLOAT> metrics(chars.size());
    if (ok) {
        base = glGenLists(GLsizei(count));
        ok = base != 0;
    }
    // Character i gets list base + i, which is why Display can call the lists with the plain
    // indices 0, 1, 2 and so on. The first failure ends the loop.
    for (int i = 0; ok && i < count; ++i)
        ok = UseFontOutlines(*dc, *font, chars[std::size_t(i)], base + GLuint(i), kDeviation, kExtrusion,
                             &metrics[std::size_t(i)]);
    if (ok) {
        // The width is the sum of the advances: two glyphs advancing 0.5 and 0.6 give 1.1.
        double width = 0, height = m_Height;
        for (const GLYPHMETRICSFLOAT& m : metrics) {
            width += m.gmfCellIncX;
            height = std::max(height, double(m.gmfBlackBoxY + m.gmfCellIncY));
        }
        m_Width = width;
        m_Height = height;
        m_ListBase = int(base);
        m_ListCount = count;
        m_ListContext = CurrentGLContext();
    } else {
        // The whole range is released, including lists not filled yet; m_ListBase was never set to
        // it.
        if (base != 0) glDeleteLists(base, GLsizei(count));
        m_Width = m_Height = 0;
    }
    m_bBuilt = 1;
    return 1;
}

void C2DText::Display(double viewScale, bool red) {
    // An lfHeight of -32 at viewScale 1 gives scale 1, and -16 gives 0.5. IsSelected and
    // BaseLineEnd use this value until the next Display.
    m_Scale = -double(m_LogFont.lfHeight) * viewScale / 32;
    GLfloat saved[4];
    glGetFloatv(GL_CURRENT_COLOR, saved);
    if (red)
        glColor3f(1, 0, 0);
    else
        glColor3f(GetRValue(m_Color) / 255.0f, GetGValue(m_Color) / 255.0f, GetBValue(m_Color) / 255.0f);

    glPushMatrix();
    // OpenGL applies these to a vertex in reverse: scale, turn about the anchor, then move to
    // m_Pos.
    glTranslated(m_Pos.x, m_Pos.y, m_Pos.z);
    glRotated(m_Angle * 180.0 / M_PI, 0, 0, 1);
    glScaled(m_Scale, m_Scale, m_Scale);
    if (m_ListBase != 0 && m_ListCount > 0) {
        // Indices as ints: byte indices would wrap after 256 characters.
        static std::vector<GLuint> indices;
        // The table is shared by all labels and only grows, so a shorter text uses its first
        // entries.
        if (indices.size() < std::size_t(m_ListCount)) {
            indices.resize(std::size_t(m_ListCount));
            std::iota(indices.begin(), indices.end(), 0u);
        }
        // The list base is state of the context, so it is put back for other code that calls
        // lists.
        GLint oldBase = 0;
        glGetIntegerv(GL_LIST_BASE, &oldBase);
        glListBase(GLuint(m_ListBase));
        // Each glyph moves the origin on by its advance; the frame below is drawn from the anchor.
        glPushMatrix();
        glCallLists(GLsizei(m_ListCount), GL_UNSIGNED_INT, indices.data());
        glPopMatrix();
        glListBase(GLuint(oldBase));
    }
    glColor4fv(saved);

    if (m_bSelected && !red) {
        glGetFloatv(GL_CURRENT_COLOR, saved);
        glColor3f(1, 0, 0);
        glLineStipple(5, 0xAAAA);
        glEnable(GL_LINE_STIPPLE);
        const Pnt3 a(0, -0.25, 0), b(m_Width, -0.25, 0), c(m_Width, m_Height, 0), d(0, m_Height, 0);
        DrawLine(a, b);
        DrawLine(b, c);
        DrawLine(c, d);
        DrawLine(d, a);
        glDisable(GL_LINE_STIPPLE);
        glColor4fv(saved);
    }
    glPopMatrix();
}

}  // namespace qorb
