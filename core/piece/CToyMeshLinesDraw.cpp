// Drawing of a piece's 2D lines in the pattern view (a current OpenGL context is expected).
#include <GL/gl.h>

#include "core/draw/GLDraw.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

namespace {

bool Listed(const cvector<int>& list, int i) {
    for (int k : list)
        if (k == i) return true;
    return false;
}

struct Colour {
    float r, g, b;
};

// Both overloads: which lines, in which colour, dashed or not.
template <class PickColour>
void DrawLines(const CToyMesh& t, bool drawAll, bool dashOthers, const PickColour& pick) {
    glLineWidth(1);
    // The current colour is read once and put back after each line, so the caller's colour
    // survives; the line width stays at 1.
    GLfloat saved[4];
    glGetFloatv(GL_CURRENT_COLOR, saved);
    for (int i = 0; i < t.GetLineSize(); ++i) {
        if (!drawAll && t.IsSeamBoundarySpl(i)) continue;
        Colour c = pick(i);
        // A flag of -1 overrides the picked colour, selection included. The flags may be fewer
        // than the lines, hence the bound.
        if (i < int(t.m_DiscreteFlags.size()) && t.m_DiscreteFlags[i] == -1) c = {1, 0.5f, 0};
        glColor3f(c.r, c.g, c.b);
        const bool dashed = dashOthers && !t.IsSeamBoundarySpl(i);
        if (dashed) {
            glEnable(GL_LINE_STIPPLE);
            // The pattern gives two pixels on and two off. Stippling is switched off again after
            // the line so that it does not spread to later drawing.
            glLineStipple(1, 0x3333);
        }
        for (const Pnt4& s : t.GetLine(i).segments) DrawLine(Pnt3(s.x, s.y, 10), Pnt3(s.z, s.w, 10));
        if (dashed) glDisable(GL_LINE_STIPPLE);
        glColor4fv(saved);
    }
}

}  // namespace

void CToyMesh::DrawDiscreteLines(bool drawAll, bool selColours, const cvector<int>& sel1,
                                 const cvector<int>& sel2) const {
    DrawLines(*this, drawAll, false, [&](int i) -> Colour {
        if (!selColours) return {0.1f, 0.1f, 1.3f};
        if (Listed(sel1, i) || Listed(sel2, i)) return {1.5f, 0, 0.1f};
        return {0, 0.6f, 0.1f};
    });
}

void CToyMesh::DrawDiscreteLines(bool drawAll, bool selColours, const cvector<int>& sel1, const cvector<int>& sel2,
                                 unsigned long colour) const {
    // Red is in the lowest byte: 0xFF8000 gives R = 0, G = 128, B = 255. A selected line takes
    // only the inverted blue, here 1 - 255/255 = 0, which is black.
    const float R = float(colour & 0xFF), G = float((colour >> 8) & 0xFF), B = float((colour >> 16) & 0xFF);
    // Dashes appear only on a piece with a seam boundary, on the lines outside it.
    DrawLines(*this, drawAll, HasSeamBoundary(), [&](int i) -> Colour {
        if (!selColours) return {0, 0, 0};
        if (Listed(sel1, i) || Listed(sel2, i)) return {0, 0, 1 - B / 255};
        return {R / 255, G / 255, B / 255};
    });
}

}  // namespace qorb
