// Drawing a laid-out pattern piece into the current OpenGL context, in pattern coordinates (z = 0).
#include <GL/gl.h>

#include <cmath>

#include "core/pattern/CPattern.h"

namespace qorb {

namespace {

// Colour and line width found on entry come back on every way out.
struct KeepColour {
    // All four components are kept, alpha included. Build the guard outside glBegin/glEnd, because
    // GL refuses state queries between them.
    GLfloat c[4];
    KeepColour() { glGetFloatv(GL_CURRENT_COLOR, c); }
    ~KeepColour() { glColor4fv(c); }
};
// GL also refuses glLineWidth between glBegin and glEnd, so the guard's life has to enclose whole
// begin/end blocks.
struct KeepWidth {
    GLfloat w;
    KeepWidth() { glGetFloatv(GL_LINE_WIDTH, &w); }
    ~KeepWidth() { glLineWidth(w); }
};

void Vertex(const Pnt3& p) { glVertex3d(p.x, p.y, p.z); }

// Counter-clockwise by a radians about the z axis; z passes through unchanged.
Pnt3 Turned(const Pnt3& v, double a) {
    return Pnt3(std::cos(a) * v.x - std::sin(a) * v.y, std::sin(a) * v.x + std::cos(a) * v.y, v.z);
}

// A vector of zero length gives the zero vector instead of a division by zero, so coincident
// points collapse an arm or slit to a dot.
Pnt3 Unit(const Pnt3& v) {
    double l = v.GetLength();
    return l > 0 ? v / l : Pnt3();
}

// Shaft A-B with two arms at B, and two at A when both ends carry a head.
void Arrow(const Pnt3& A, const Pnt3& B, bool bothEnds) {
    constexpr double kArm = 0.2617993877991494;  // 15 degrees
    // The arms are 10 units long whatever the shaft length. With A = (0, 0) and B = (100, 0), d is
    // (-10, 0) and the arms at B end near (90.34, -2.59) and (90.34, 2.59). At A the same arms are
    // subtracted, so they point towards B. Only vertices are sent: the caller must have opened
    // GL_LINES.
    const Pnt3 d = 10.0 * Unit(A - B);
    const Pnt3 l = Turned(d, kArm), r = Turned(d, -kArm);
    Vertex(A);
    Vertex(B);
    Vertex(B);
    Vertex(B + l);
    Vertex(B);
    Vertex(B + r);
    if (bothEnds) {
        Vertex(A);
        Vertex(A - l);
        Vertex(A);
        Vertex(A - r);
    }
}

// Notch of shape 0 (filled triangle), 1 (one slit of length len) or 2 (two slits), raised to z 15.
void Notch(int shape, double length, const Pnt3* corners) {
    Pnt3 P[3];
    for (int i = 0; i < 3; ++i) P[i] = Pnt3(corners[i].x, corners[i].y, 15);
    // The middle of the base; P[0] is the apex. A shape other than 0, 1 and 2 draws nothing.
    const Pnt3 M = 0.5 * (P[1] + P[2]);
    if (shape == 0) {
        glBegin(GL_TRIANGLES);
        for (const Pnt3& p : P) Vertex(p);
        glEnd();
    } else if (shape == 1) {
        glBegin(GL_LINES);
        Vertex(P[0]);
        Vertex(P[0] + double(float(length)) * Unit(M - P[0]));
        glEnd();
    } else if (shape == 2) {
        // Both slits run parallel to the line from base middle to apex. Base corners (-2, 0) and
        // (2, 0) with apex (0, 5) give d = (0, 5), so the slits end at (-2, 5) and (2, 5).
        const Pnt3 d = P[0] - M;
        glBegin(GL_LINES);
        Vertex(P[1]);
        Vertex(P[1] + d);
        Vertex(P[2]);
        Vertex(P[2] + d);
        glEnd();
    }
}

}  // namespace

void CPattern::DisplayPattern(bool bShowText) {
    glLineWidth(1);
    for (const CLineArray2D& line : m_LineArr) {
        KeepColour keep;
        if (m_bSelected)
            glColor3f(0, 0, 1);
        else
            glColor3f(0, 0, 0);
        glBegin(GL_LINES);
        // Each segment packs two points into one Pnt4: (x, y) is the start and (z, w) the end.
        for (const Pnt4& s : line.segments) {
            glVertex3d(s.x, s.y, 0);
            glVertex3d(s.z, s.w, 0);
        }
        glEnd();
    }
    Show2DGrainLine();
    Show3DGrainLine();
    ShowZPoint();
    Show2DNotch();
    ShowNotch();
    if (bShowText) ShowText();
    ShowFreehandLine();
    ShowFeatureLine();
    ShowBtnHole();
}

void CPattern::Show2DGrainLine() {
    // Only the first line of m_GLines2D is drawn; the test also protects the access to element 0.
    if (m_GLines2D.empty()) return;
    KeepColour kc;
    KeepWidth kw;
    glColor3f(1, 0, 0);
    glLineWidth(1.5f);
    glBegin(GL_LINES);
    Arrow(m_GLines2D[0].cpt[0], m_GLines2D[0].cpt[1], m_ArrowStyle == 2);
    glEnd();
}

void CPattern::Show3DGrainLine() {
    KeepColour kc;
    KeepWidth kw;
    glColor3f(1, 0, 0);
    glLineWidth(1.5f);
    // One block serves all arrows, since Arrow sends nothing but vertex pairs.
    glBegin(GL_LINES);
    for (const CGline& a : m_Arrows)
        if (a.seg2D.size() >= 2) Arrow(a.seg2D[0], a.seg2D[1], m_ArrowStyle == 2);
    glEnd();
}

void CPattern::ShowZPoint() {
    KeepColour kc;
    glColor3f(1, 0, 0);
    for (const CMarkPoint& m : m_MarkPts) ShowZPoint(m);
}

void CPattern::ShowZPoint(const CMarkPoint& m) {
    if (!m.show2D) return;
    KeepWidth kw;
    const Pnt3& C = m.basePt2D;
    const double s = m.size;
    // The ring is an octagon of radius 0.45 times the size, while the cross arms take the full
    // size: for size 10 they reach 10 from the centre, past the ring at 4.5.
    const double r = double(float(0.45 * s));
    glBegin(GL_LINES);
    for (int k = 0; k < 8; ++k) {
        glVertex3d(C.x + r * std::cos(k * M_PI / 4), C.y + r * std::sin(k * M_PI / 4), 0);
        glVertex3d(C.x + r * std::cos((k + 1) * M_PI / 4), C.y + r * std::sin((k + 1) * M_PI / 4), 0);
    }
    glEnd();
    glLineWidth(1);
    glBegin(GL_LINES);
    for (int k = 0; k < 4; ++k) {
        glVertex3d(C.x, C.y, 0);
        glVertex3d(C.x + s * std::cos(k * M_PI / 2), C.y + s * std::sin(k * M_PI / 2), 0);
    }
    glEnd();
}

void CPattern::Show2DNotch() {
    KeepColour kc;
    KeepWidth kw;
    glColor3f(1, 0, 0);
    glLineWidth(2);
    for (const CNotch2D& n : m_Notch2D) Notch(n.shape, n.length, n.pts);
}

void CPattern::ShowNotch() {
    KeepColour kc;
    glColor3f(1, 0, 0);
    for (const CNotch3D& n : m_Notch3D) ShowOneNotch(n);
}

void CPattern::ShowOneNotch(const CNotch3D& n) {
    // A negative face index in any corner means the notch has no complete place on the piece, so
    // it is left out.
    if (n.faces[0] < 0 || n.faces[1] < 0 || n.faces[2] < 0) return;
    KeepWidth kw;
    glLineWidth(2);
    Notch(n.shape, n.length, n.pts2D);
}

void CPattern::ShowText() {
    for (C2DText& t : m_Texts) {
        t.GenListsForFonts();
        t.Display(45.0, true);
    }
}

void CPattern::ShowFreehandLine() {
    KeepWidth kw;
    glLineWidth(1);
    // The colour is packed with red in the lowest byte, then green, then blue; the default 255 is
    // pure red.
    glColor3f((m_PencilColor & 0xFF) / 255.0f, ((m_PencilColor >> 8) & 0xFF) / 255.0f,
              ((m_PencilColor >> 16) & 0xFF) / 255.0f);
    for (const CFreehandLine& l : m_PencilLines) {
        if (l.pts2D.size() < 2) continue;
        glBegin(GL_LINES);
        for (unsigned i = 0; i + 1 < l.pts2D.size(); ++i) {
            glVertex3f(float(l.pts2D[i].x), float(l.pts2D[i].y), 0.1f);
            glVertex3f(float(l.pts2D[i + 1].x), float(l.pts2D[i + 1].y), 0.1f);
        }
        glEnd();
    }
}

void CPattern::ShowFeatureLine() {
    const cvector<Pnt3>& p = m_FeaLinePts.pts2D;
    if (p.size() < 2) return;
    KeepColour kc;
    KeepWidth kw;
    glColor3f(1, 0, 0);
    glLineWidth(1);
    glBegin(GL_LINES);
    for (unsigned i = 0; i + 1 < p.size(); i += 2) {
        glVertex3d(p[i].x, p[i].y, p[i].z + 2);
        glVertex3d(p[i + 1].x, p[i + 1].y, p[i + 1].z + 2);
    }
    glEnd();
}

void CPattern::ShowBtnHole() {
    KeepWidth kw;
    glLineWidth(2);
    for (const _ButtonHole& h : m_ButtonHoles) {
        if (h.kind != 1) continue;
        Pnt3 P[6];
        // P holds the three strokes of the first hole. Moving all six points by the step after
        // each drawing puts the next hole in place, so hole k lies k steps from the first.
        h.FirstHolePoints(P);
        for (int k = 0; k < h.DrawnCount(); ++k) {
            glBegin(GL_LINES);
            Vertex(P[0]);
            Vertex(P[1]);
            Vertex(P[2]);
            Vertex(P[3]);
            Vertex(P[4]);
            Vertex(P[5]);
            glEnd();
            for (Pnt3& p : P) p += h.step;
        }
    }
}

}  // namespace qorb
