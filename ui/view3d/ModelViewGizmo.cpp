// The gizmos of the transform tools: axes with arrow cones (move), axes with balls (scale), axis half
// rings and a screen ring (rotate), drawn in front of the model at the chosen part's centre. The
// handle under the cursor or dragged is drawn alone in black. Colours go to OpenGL as 0..1 values.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "core/draw/GLDraw.h"
#include "ui/view3d/ModelView.h"

using qorb::Pnt3;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    float r, g, b;
};
constexpr Rgb kWhite{1, 1, 1}, kRotateCentre{1, 1, 1}, kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlue{0, 0, 1},
    kMagenta{1, 0, 1}, kCyan{0, 1, 1}, kBlack{0, 0, 0};

void Colour(const Rgb& c) { glColor3f(c.r, c.g, c.b); }

Pnt3 Unit(const Pnt3& v) {
    const double l = v.GetLength();
    return l > 0 ? v / l : v;
}

void DrawGizmoSphere(const Pnt3& c, double radius) {
    glPushMatrix();
    glTranslated(c.x, c.y, c.z);
    GLUquadric* q = gluNewQuadric();
    gluQuadricDrawStyle(q, GLU_FILL);
    gluQuadricNormals(q, GLU_SMOOTH);
    gluSphere(q, radius, 20, 20);
    gluDeleteQuadric(q);
    glPopMatrix();
}

// One triangle fan: the apex, the base circle, then the base centre and the circle again. axis 0..2.
void DrawGizmoCone(int axis, const Pnt3& b, double r, double h) {
    auto circle = [&](int k) {
        const double t = k * kPi / 8, u = r * std::cos(t), w = r * std::sin(t);
        if (axis == 0) return Pnt3(b.x, b.y + u, b.z + w);
        if (axis == 1) return Pnt3(b.x + w, b.y, b.z + u);
        return Pnt3(b.x + u, b.y + w, b.z);
    };
    const Pnt3 apex = axis == 0 ? b + Pnt3(h, 0, 0) : axis == 1 ? b + Pnt3(0, h, 0) : b + Pnt3(0, 0, h);
    glBegin(GL_TRIANGLE_FAN);
    glVertex3f(float(apex.x), float(apex.y), float(apex.z));
    for (int k = 0; k <= 16; ++k) {
        const Pnt3 p = circle(k);
        glVertex3f(float(p.x), float(p.y), float(p.z));
    }
    glVertex3f(float(b.x), float(b.y), float(b.z));
    for (int k = 0; k <= 16; ++k) {
        const Pnt3 p = circle(k);
        glVertex3f(float(p.x), float(p.y), float(p.z));
    }
    glEnd();
}

void Line(const Pnt3& a, const Pnt3& b) {
    glBegin(GL_LINES);
    glVertex3d(a.x, a.y, a.z);
    glVertex3d(b.x, b.y, b.z);
    glEnd();
}

// Point k of the ring of radius about axis through c: the start direction rotated by k pi / 16.
void RingPoints(const Pnt3& c, const Pnt3& axis, double radius, const Pnt3& d, int last) {
    const Pnt3 a = Unit(axis);
    const double ad = a.dotmultiple(d);
    // Seen end-on, the cross product with the view direction vanishes: start from a shifted axis.
    const Pnt3 a2 = ad > 0.9999 || ad < -0.9999 ? a - Pnt3(0.01, 0.01, 0.01) : a;
    const Pnt3 e = Unit(d.Cross(a2)) * radius;
    for (int k = 0; k <= last; ++k) {
        const double t = k * kPi / 16;
        const Pnt3 p = c + e * std::cos(t) + a.Cross(e) * std::sin(t) + a * (a.dotmultiple(e) * (1 - std::cos(t)));
        glVertex3f(float(p.x), float(p.y), float(p.z));
    }
}

// The frame every gizmo draws in: blending, lighting and textures off, so that every handle shows its
// own colour whatever lights, normal or material the passes before left; colour, width and the
// switches come back afterwards.
struct GizmoFrame {
    GizmoFrame() {
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
        glDisable(GL_BLEND);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
    }
    ~GizmoFrame() { glPopAttrib(); }
    GizmoFrame(const GizmoFrame&) = delete;
    GizmoFrame& operator=(const GizmoFrame&) = delete;
};

} // namespace

void CModelView::DrawGizmoRing(const Pnt3& centre, const Pnt3& axis, double radius) {
    glBegin(GL_LINE_LOOP);
    RingPoints(centre, axis, radius, Unit(GetViewDirection()), 31);
    glEnd();
}

void CModelView::DrawGizmoHalfRing(const Pnt3& centre, const Pnt3& axis, double radius) {
    glBegin(GL_LINE_STRIP);
    RingPoints(centre, axis, radius, Unit(GetViewDirection()), 16);
    glEnd();
}

void CModelView::DrawMoveGizmo() {
    if (!m_bTransformTarget) return;
    GizmoFrame frame;
    const double u = GizmoUnit(), p = 2 * u;
    const Pnt3 G = GizmoCentre(), d = Unit(GetViewDirection());
    const Pnt3 ends[3] = {G + Pnt3(100 * p, 0, 0), G + Pnt3(0, 100 * p, 0), G + Pnt3(0, 0, 100 * p)};
    const Rgb colours[3] = {kRed, kGreen, kBlue};
    Colour(kWhite);
    DrawGizmoSphere(G, 5 * u);
    glLineWidth(2);
    const int h = m_nGizmoHandle;
    if (h < -1 || h > 3) return;
    for (int i = 0; i < 3; ++i) {
        if (h != -1 && h != 3 && h != i) continue;
        Colour(h == -1 ? colours[i] : kBlack);
        Line(G, ends[i]);
        DrawGizmoCone(i, ends[i], 5 * p, 20 * p);
    }
    // The ring stays magenta while nothing or the z axis is held.
    Colour(h == -1 || h == 2 ? kMagenta : kBlack);
    DrawGizmoRing(G, d, 20 * u);
}

void CModelView::DrawScaleGizmo() {
    if (!m_bTransformTarget) return;
    GizmoFrame frame;
    const double u = GizmoUnit(), p = 2 * u;
    const Pnt3 G = GizmoCentre(), d = Unit(GetViewDirection());
    const Pnt3 ends[3] = {G + Pnt3(100 * p, 0, 0), G + Pnt3(0, 100 * p, 0), G + Pnt3(0, 0, 100 * p)};
    const Rgb colours[3] = {kRed, kGreen, kBlue};
    Colour(kWhite);
    DrawGizmoSphere(G, 5 * p);
    glLineWidth(2);
    const int h = m_nGizmoHandle;
    if (h < -1 || h > 3) return;
    for (int i = 0; i < 3; ++i) {
        if (h != -1 && h != 3 && h != i) continue;
        Colour(h == -1 ? colours[i] : kBlack);
        Line(G, ends[i]);
        DrawGizmoSphere(ends[i], 5 * p);
    }
    Colour(h == -1 ? kMagenta : kBlack);
    DrawGizmoRing(G, d, 20 * p);
}

void CModelView::DrawRotateGizmo() {
    if (!m_bTransformTarget) return;
    GizmoFrame frame;
    const double u = GizmoUnit(), R = 150 * u;
    const Pnt3 G = GizmoCentre(), d = Unit(GetViewDirection());
    const Pnt3 axes[3] = {Pnt3(1, 0, 0), Pnt3(0, 1, 0), Pnt3(0, 0, 1)};
    const Rgb colours[3] = {kRed, kGreen, kBlue};
    Colour(kRotateCentre);
    DrawGizmoSphere(G, 5 * u);
    glLineWidth(2);
    Colour(kBlack);
    DrawGizmoRing(G, d, R);
    const int h = m_nGizmoHandle;
    for (int i = 0; i < 3; ++i) {
        if (h != -1 && h != i) continue;
        Colour(h == -1 ? colours[i] : kBlack);
        DrawGizmoHalfRing(G, axes[i], R);
    }
    if (h == -1 || h == 3) {
        Colour(h == -1 ? kCyan : kBlack);
        DrawGizmoRing(G, d, 1.2 * R);
    }
    if (h != -1) {
        Colour(kMagenta);
        DrawLine(m_RotateDragPoint + d * 1000.0, G + d * 1000.0);
    }
}
