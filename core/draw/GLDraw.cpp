/*
 * Draws lines, sphere markers and square outlines with immediate-mode OpenGL, and turns hue,
 * lightness and saturation into RGB. The drawing calls set no colour, so the one current in the
 * context applies. The conversion derives a low and a high channel level, then reads one hue curve
 * three times, 120 degrees apart.
 */
#include "core/draw/GLDraw.h"

#include <GL/gl.h>
#include <GL/glu.h>

void DrawLine(const qorb::Pnt3& a, const qorb::Pnt3& b) {
    glBegin(GL_LINES);
    glVertex3d(a.x, a.y, a.z);
    glVertex3d(b.x, b.y, b.z);
    glEnd();
}

void DrawLine(const qorb::Pnt2& a, const qorb::Pnt2& b) {
    glBegin(GL_LINES);
    glVertex3d(a.x, a.y, 0.0);
    glVertex3d(b.x, b.y, 0.0);
    glEnd();
}

namespace {

void Sphere(const qorb::Pnt3& p, double radius, int slices, int stacks) {
    GLUquadric* q = gluNewQuadric();
    if (!q) return;  // out of memory: no marker rather than a crash
    glPushMatrix();
    glTranslated(p.x, p.y, p.z);
    gluQuadricDrawStyle(q, GLU_FILL);
    gluQuadricNormals(q, GLU_SMOOTH);
    gluSphere(q, radius, slices, stacks);
    gluDeleteQuadric(q);
    glPopMatrix();
}

} // namespace

void DrawPoint(const qorb::Pnt3& p, double radius) { Sphere(p, radius, 15, 15); }

void DrawOnePt(const qorb::Pnt3& p, double radius) { Sphere(p, radius, 20, 20); }

void DrawRect(const qorb::Pnt3& c, double half) {
    GLfloat width = 1.0f;
    // Read before glBegin, since neither this query nor glLineWidth is allowed between glBegin and
    // glEnd.
    glGetFloatv(GL_LINE_WIDTH, &width);
    glLineWidth(1.0f);
    glBegin(GL_LINE_LOOP);
    glVertex3f(float(c.x - half), float(c.y - half), 50.0f);
    glVertex3f(float(c.x + half), float(c.y - half), 50.0f);
    glVertex3f(float(c.x + half), float(c.y + half), 50.0f);
    glVertex3f(float(c.x - half), float(c.y + half), 50.0f);
    glEnd();
    glLineWidth(width);
}

float Value(float lo, float hi, float hue) {
    // Exactly 360 is not wrapped, but it falls through to lo, which is also the value at 0.
    if (hue > 360.0f)
        hue -= 360.0f;
    else if (hue < 0.0f)
        hue += 360.0f;
    if (hue < 60.0f) return lo + (hi - lo) * hue / 60.0f;
    if (hue < 180.0f) return hi;
    if (hue < 240.0f) return lo + (hi - lo) * (240.0f - hue) / 60.0f;
    return lo;
}

void ConvertHLS2RGB(float h, float l, float s, float* r, float* g, float* b) {
    if (s == 0.0f) {
        // Grey has no hue; any hue value is ignored rather than reported.
        *r = *g = *b = l;
        return;
    }
    // m2 is the highest channel and m1 the lowest, with l halfway between. For (30, 0.4, 0.8) m2
    // is 0.72 and m1 0.08; the hues 150, 30 and -90 then give 0.72, 0.4 and 0.08.
    float m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
    float m1 = 2.0f * l - m2;
    *r = Value(m1, m2, h + 120.0f);
    *g = Value(m1, m2, h);
    *b = Value(m1, m2, h - 120.0f);
}
