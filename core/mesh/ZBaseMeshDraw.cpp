/*
 * Draws the mesh with immediate-mode OpenGL in shaded, transparent and wire styles, and derives
 * face colours from normals. The styles share one frame: BeginStyle sets fill mode, polygon offset
 * and line width and saves the current colour, RenderData emits corners between the style's own
 * glBegin and glEnd, and EndStyle puts the colour back. Lighting, blending and shade model are not
 * saved, so a style leaves its own settings behind.
 */
#include "core/mesh/ZBaseMesh.h"

#include <GL/gl.h>

#include <algorithm>

namespace qorb {

namespace {

struct Rgb {
    float r, g, b;
};

// The lowest byte is red: 0x0080FF gives r = 255/255 = 1, g = 128/255, about 0.5, and b = 0.
Rgb FromColorRef(unsigned long color) {
    return {float(color & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f, float((color >> 16) & 0xFF) / 255.0f};
}

// The state every style starts with; saved receives the current colour.
void BeginStyle(float width, GLfloat saved[4]) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
    glLineWidth(width);
    glGetFloatv(GL_CURRENT_COLOR, saved);
}

void EndStyle(const GLfloat saved[4]) {
    glDepthMask(GL_TRUE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glColor4fv(saved);
}

void Corner(const ZVert& v) {
    const Pnt3& n = v.Normal();
    const Pnt3& p = v.Co3d();
    glNormal3d(n.x, n.y, n.z);
    glVertex3d(p.x, p.y, p.z);
}

} // namespace

// Emits three corners per visible face without a glBegin of its own, so it must run inside a
// GL_TRIANGLES block.
void ZBaseMesh::RenderData() const {
    for (const ZFace& f : m_faces) {
        if (!f.GetVisible()) continue;
        for (int k = 0; k < 3; ++k) Corner(m_vertices[f.GetIndex(k)]);
    }
}

void ZBaseMesh::RenderShade(unsigned long color, float width) const {
    GLfloat saved[4];
    BeginStyle(width, saved);
    const Rgb c = FromColorRef(color);
    glColor3f(c.r, c.g, c.b);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glShadeModel(GL_SMOOTH);
    glBegin(GL_TRIANGLES);
    RenderData();
    glEnd();
    EndStyle(saved);
}

void ZBaseMesh::RenderTransparent(unsigned long color, float width) const {
    GLfloat saved[4];
    BeginStyle(width, saved);
    const Rgb c = FromColorRef(color);
    glEnable(GL_LIGHTING);
    glColor4f(1, 1, 1, 1);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_BLEND);

    // Depth only, so that the colour pass blends the nearest surface alone.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glBegin(GL_TRIANGLES);
    RenderData();
    glEnd();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    glColor4fv(saved);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(c.r, c.g, c.b, 0.6f);
    glBegin(GL_TRIANGLES);
    RenderData();
    glEnd();
    glDisable(GL_BLEND);
    EndStyle(saved);
}

void ZBaseMesh::RenderWire(unsigned long color, float width) const {
    GLfloat saved[4];
    BeginStyle(width, saved);
    const Rgb c = FromColorRef(color);
    glColor3f(c.r, c.g, c.b);

    // Depth only, pushed back by the polygon offset, so that lines behind nearer faces are hidden.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glBegin(GL_TRIANGLES);
    RenderData();
    glEnd();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    // Without lighting the lines show the plain colour. GL_POLYGON_OFFSET_FILL moves filled
    // polygons only, so the lines stay in front of the faces they border.
    glDisable(GL_LIGHTING);
    for (const ZFace& f : m_faces) {
        if (!f.GetVisible()) continue;
        glBegin(GL_LINE_LOOP);
        for (int k = 0; k < 3; ++k) Corner(m_vertices[f.GetIndex(k)]);
        glEnd();
    }
    glEnable(GL_LIGHTING);
    EndStyle(saved);
}

void ZBaseMesh::SetFaceColor() {
    for (ZFace& f : m_faces) {
        const Pnt3& n = f.Normal();
        // Negative components clamp to zero: normal (0.6, -0.8, 0) gives 0.6, 0, 0.
        f.GetColor().Set(float(std::max(n.x, 0.0)), float(std::max(n.y, 0.0)), float(std::max(n.z, 0.0)), 0.0f);
    }
}

} // namespace qorb
