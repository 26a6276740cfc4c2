// The small drawing and screen helpers the view base offers its derived views.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "core/draw/GLDraw.h"
#include "core/geometry/Polyline.h"
#include "core/mesh/GeoAngles.h"
#include "render/GLView.h"
#include "render/GlColour.h"
#include "sys/BaseOperation.h"

using qorb::Pnt3;

void CGLView::ShowGrid() {
    if (!m_pDocInterface) return;
    const double spacing = m_pDocInterface->GetUnitScale() * m_pDocInterface->gridSize;
    // A zero or negative spacing would never reach the window's edge.
    if (!(spacing > 0)) return;
    RECT r{0, 0, 0, 0};
    GetClientRect(&r);
    const Pnt3 a = m_gl.Conv2Dto3D(Pnt3(r.left, r.top, 0));
    const Pnt3 b = m_gl.Conv2Dto3D(Pnt3(r.right, r.bottom, 0));
    const double xmin = std::min(a.x, b.x), xmax = std::max(a.x, b.x);
    const double ymin = std::min(a.y, b.y), ymax = std::max(a.y, b.y);
    glColor4f(m_GridColor[0] / 255.0f, m_GridColor[1] / 255.0f, m_GridColor[2] / 255.0f, 0.3f);
    glDisable(GL_LIGHTING);
    glLineWidth(1);
    const int down = int(std::trunc(std::fabs(ymin / spacing))) + 1, up = int(std::trunc(std::fabs(ymax / spacing))) + 1;
    for (int i = 0; i <= down; ++i) DrawLine(Pnt3(xmin, -i * spacing, -2000), Pnt3(xmax, -i * spacing, -2000));
    for (int i = 1; i <= up; ++i) DrawLine(Pnt3(xmin, i * spacing, -2000), Pnt3(xmax, i * spacing, -2000));
    glLineWidth(0.2f);
    const int right = int(std::trunc(std::fabs(xmax / spacing))) + 1, left = int(std::trunc(std::fabs(xmin / spacing))) + 1;
    for (int i = 0; i <= right; ++i) DrawLine(Pnt3(i * spacing, ymax, -2000), Pnt3(i * spacing, ymin, -2000));
    for (int i = 1; i <= left; ++i) DrawLine(Pnt3(-i * spacing, ymax, -2000), Pnt3(-i * spacing, ymin, -2000));
    glEnable(GL_LIGHTING);
}

void CGLView::DrawArrow(double x, double y, double z, int direction, double size) {
    glPushMatrix();
    glTranslated(x, y, z);
    const double angle = direction == 1 ? 180 : direction == 2 ? -90 : direction == 3 ? 90 : 0;
    glRotated(angle, 0, 0, 1);
    const double w = double(1.732f) * size;
    glBegin(GL_LINES);
    glVertex3d(0, 0, 0);
    glVertex3d(w, size, 0);
    glVertex3d(0, 0, 0);
    glVertex3d(w, -size, 0);
    glEnd();
    glPopMatrix();
}

void CGLView::DrawArc(double radius, double angle) {
    const double deg = M_PI / 180;
    glBegin(GL_LINES);
    for (int d = int(std::trunc(angle * 0.5)); d >= 1; --d) {
        glVertex3d(radius * std::cos(d * deg), radius * std::sin(d * deg), 0);
        glVertex3d(radius * std::cos((d - 1) * deg), radius * std::sin((d - 1) * deg), 0);
        glVertex3d(radius * std::cos(-d * deg), radius * std::sin(-d * deg), 0);
        glVertex3d(radius * std::cos(-(d - 1) * deg), radius * std::sin(-(d - 1) * deg), 0);
    }
    glEnd();
}

void CGLView::DrawRectAroundPoint(CPoint point, Pnt3 centre, double size, unsigned long color) {
    const Pnt3 a = m_gl.Conv2Dto3D(Pnt3(point.x, point.y, 0));
    const Pnt3 b = m_gl.Conv2Dto3D(Pnt3(point.x + int(std::trunc(size * 0.5)), point.y, 0));
    const double L = double(1.3f) * (b - a).GetLength();
    const Pnt3 d1 = ::RotAxis(m_ViewUp, m_ViewDir, M_PI / 4);
    const Pnt3 d2 = ::RotAxis(d1, m_ViewDir, M_PI / 2);
    const Pnt3 front = centre + m_ViewDir * 2000;
    GlColour(color);
    glLineWidth(1);
    glBegin(GL_LINE_LOOP);
    for (const Pnt3& d : {d1, d2, d1 * -1.0, d2 * -1.0}) {
        const Pnt3 c = front + d * L;
        glVertex3d(c.x, c.y, c.z);
    }
    glEnd();
}

void CGLView::billboardCheatSphericalBegin() {
    double m[16];
    glPushMatrix();
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i * 4 + j] = i == j ? 1.0 : 0.0;
    glLoadMatrixd(m);
}

void CGLView::billboardEnd() { glPopMatrix(); }

bool CGLView::GetHorizontalPtOrVerticalPt(CPoint start, CPoint end, double tolerance, CPoint& result) {
    const int dx = end.x - start.x, dy = end.y - start.y;
    if ((dx == 0 && dy == 0) || dx * dx + dy * dy < 225) return false;
    int deviation;
    if (std::abs(dx) < std::abs(dy)) {
        deviation = dx;
        result = CPoint(start.x, end.y);
    } else {
        deviation = dy;
        result = CPoint(end.x, start.y);
    }
    if (!(std::abs(deviation) < tolerance * 0.5)) return false;
    const Pnt3 drag(dx, dy, 0), snapped(result.x - start.x, result.y - start.y, 0);
    return ComputeAngleOf2Vectors(drag, snapped) <= 0.35;
}

void CGLView::ConvertVecToPoint(qorb::cvector<Pnt3>& points, qorb::cvector<CPoint>& result) {
    result.clear();
    if (points.empty()) return;
    result.resize(int(points.size()));
    m_gl.BeginScene();
    SetProjection();
    for (int i = 0; i < int(points.size()); ++i) {
        int x = 0, y = 0;
        double depth = 0;
        // A point off the depth range keeps the origin rather than stale values.
        result[i] = CPoint(0, 0);
        if (m_gl.Conv3Dto2D(&x, &y, &depth, &points[i])) result[i] = CPoint(x, y);
    }
    m_gl.EndScene();
}

void CGLView::MouseClick(unsigned menuId, CPoint pos) {
    CMenu menu;
    if (!menu.LoadMenu(menuId)) return;
    if (CMenu* popup = menu.GetSubMenu(0)) popup->TrackPopupMenu(TPM_RIGHTBUTTON, pos.x, pos.y, this);
    menu.DestroyMenu();
}
