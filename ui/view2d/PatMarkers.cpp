// The small markers of the 2D view: a cross, a square around a point, a rectangle, a circle and a
// value text. They draw into the frame being drawn (between the scene's begin and end), looking down
// the z axis; sizes given in pixels are turned into model units at the current zoom, so they keep
// their size on the screen. Each leaves the colour and line width as it found them.
#include <GL/gl.h>

#include <cmath>

#include "ui/view2d/PatView.h"
#include "render/GlColour.h"

namespace {

// Red in the low byte, then green, then blue.

// The depth of the lengths a tool writes: over the ruler's bands (100), under its ticks (1000).
constexpr double kLengthTextZ = 150;

struct SavedLineState {
    GLfloat colour[4];
    GLfloat width;
    SavedLineState() {
        glGetFloatv(GL_CURRENT_COLOR, colour);
        glGetFloatv(GL_LINE_WIDTH, &width);
    }
    ~SavedLineState() {
        glColor4fv(colour);
        glLineWidth(width);
    }
};

} // namespace

qorb::Pnt3 CPatView::PixelsToModel(double dx, double dy) {
    const qorb::Pnt3 origin(0, 0, 0);
    const qorb::Pnt3 a = m_gl.Conv2Dto3D(int(std::lround(dx)), int(std::lround(dy)), origin);
    const qorb::Pnt3 b = m_gl.Conv2Dto3D(0, 0, origin);
    return qorb::Pnt3(std::fabs(a.x - b.x), std::fabs(a.y - b.y), 0);
}

double CPatView::TextScale(double k) {
    CRect client;
    GetClientRect(&client);
    // A collapsed pane gives no reference: taken then, every later text would have scale 0.
    if (!refClientSizeSet && client.Width() > 0) {
        refClientWidth = client.Width();
        refClientHeight = client.Height();
        refClientSizeSet = true;
    }
    // Without both widths the texts keep the view's own scale rather than none or an endless one.
    const double ratio = refClientSizeSet && client.Width() > 0 ? refClientWidth / client.Width() : 1.0;
    return ratio * GetViewSize() / k;
}

void CPatView::ShowValueText(qorb::Pnt3 p, float value) {
    SavedLineState saved;
    CString text;
    text.Format("%.2f", double(value));
    lengthText.SetColor(0x000000);
    // Above the ruler's bands (z 100), which would hide a length beside the window's edge.
    lengthText.SetPosition(qorb::Pnt3(p.x, p.y, kLengthTextZ));
    lengthText.SetScale(TextScale(750.0));
    lengthText.Display(text, GetTextAgent());
}

void CPatView::ShowCross(qorb::Pnt3 p, double size, unsigned long colour) {
    SavedLineState saved;
    const double d = PixelsToModel(std::round(size), std::round(size)).x;
    GlColour(colour);
    glLineWidth(1.0f);
    glBegin(GL_LINE_STRIP);
    glVertex3d(p.x - d, p.y - d, 10);
    glVertex3d(p.x + d, p.y + d, 10);
    glEnd();
    glBegin(GL_LINE_STRIP);
    glVertex3d(p.x - d, p.y + d, 10);
    glVertex3d(p.x + d, p.y - d, 10);
    glEnd();
}

void CPatView::ShowRectAroundPoint(qorb::Pnt3 p, double size, unsigned long colour) {
    SavedLineState saved;
    const qorb::Pnt3 half = PixelsToModel(size, size);
    GlColour(colour);
    glLineWidth(1.0f);
    glBegin(GL_LINE_LOOP);
    glVertex3d(p.x - half.x, p.y - half.y, 50);
    glVertex3d(p.x + half.x, p.y - half.y, 50);
    glVertex3d(p.x + half.x, p.y + half.y, 50);
    glVertex3d(p.x - half.x, p.y + half.y, 50);
    glEnd();
}

void CPatView::ShowRect(qorb::Pnt2 a, qorb::Pnt2 b) {
    SavedLineState saved;
    GlColour(0x0000FF);
    glLineWidth(1.0f);
    glBegin(GL_LINE_LOOP);
    glVertex2d(a.x, a.y);
    glVertex2d(b.x, a.y);
    glVertex2d(b.x, b.y);
    glVertex2d(a.x, b.y);
    glEnd();
}

void CPatView::ShowCircle(qorb::Pnt3 c, double r, bool inPixels) {
    SavedLineState saved;
    if (inPixels) {
        const qorb::Pnt3 v = PixelsToModel(r, r);
        r = std::sqrt(v.x * v.x + v.y * v.y);
    }
    glLineWidth(1.0f);
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i <= 16; ++i) {
        const double a = (i % 16) * 22.5 * 3.141592653589793 / 180.0;
        glVertex3d(c.x + std::sin(a) * r, c.y + std::cos(a) * r, c.z);
    }
    glEnd();
}
