// What the contour-deformation tool shows in front of the model: the stroke, the two contour curves,
// the links between their ends and their control points.
#include <GL/gl.h>

#include "core/draw/GLDraw.h"
#include "platform/KeyState.h"
#include "ui/view3d/ModelView.h"

using qorb::Pnt3;

void CModelView::DrawContourDeformOverlay() {
    if (m_nToolMode != TOOL_CONTOUR_DEFORM || m_nContourPhase == -1) return;
    const Pnt3 o = GetViewDirection() * 1000.0;
    GLfloat color[4], width = 1;
    glGetFloatv(GL_CURRENT_COLOR, color);
    glGetFloatv(GL_LINE_WIDTH, &width);
    const GLboolean lighting = glIsEnabled(GL_LIGHTING);
    glDisable(GL_LIGHTING);
    glPointSize(GLfloat(m_dMarkerRadius));

    glColor3d(221 / 255.0, 34 / 255.0, 207 / 255.0);
    DrawPoint(m_ContourStrokeStart + o, m_dMarkerRadius);
    if (m_nContourPhase > 0) DrawPoint(m_ContourStrokeEnd + o, m_dMarkerRadius);
    glColor3d(1, 0, 0);
    glLineWidth(1);
    glLineStipple(1, 0x00FF);
    glEnable(GL_LINE_STIPPLE);
    DrawLine(m_ContourStrokeStart + o, m_ContourStrokeEnd + o);
    glDisable(GL_LINE_STIPPLE);

    if (m_nContourPhase > 0) {
        const bool ctrlDrag = m_bLButtonDown && GetAsyncKeyState(VK_CONTROL) < 0;
        for (int k = 0; k < 2; ++k) {
            if (k == m_nContourActiveCurve && ctrlDrag) glColor3d(0, 0.5, 0);
            else glColor3d(0, 0, 1);
            for (const qorb::cvector<Pnt3>& pl : m_ContourCurves[k].PolyLines)
                for (size_t j = 0; j + 1 < pl.size(); ++j) DrawLine(pl[j] + o, pl[j + 1] + o);
        }
        const qorb::CSpline &c0 = m_ContourCurves[0].Spline, &c1 = m_ContourCurves[1].Spline;
        glColor3d(0, 0, 1);
        if (c0.GetCtrlPtCount() > 0 && c1.GetCtrlPtCount() > 0) {
            DrawLine(c1.GetCtrlPt(0) + o, c0.GetCtrlPt(0) + o);
            DrawLine(c1.pBack() + o, c0.pBack() + o);
        }
        glColor3d(0.5, 0.3, 0.1);
        for (const qorb::CSpline* c : {&c0, &c1})
            for (int i = 0; i < c->GetCtrlPtCount(); ++i) DrawPoint(c->GetCtrlPt(i) + o, m_dMarkerRadius);
        if (m_nContourActiveCurve == 0 || m_nContourActiveCurve == 1) {
            const _ContourCurve& a = m_ContourCurves[m_nContourActiveCurve];
            if (a.nSelCtrlPt >= 0 && a.nSelCtrlPt < a.Spline.GetCtrlPtCount()) {
                glPointSize(7);
                glColor3d(1, 0, 0);
                DrawPoint(a.Spline.GetCtrlPt(a.nSelCtrlPt) + o, m_dMarkerRadius);
            }
        }
    }
    glColor4fv(color);
    glLineWidth(width);
    if (lighting) glEnable(GL_LIGHTING);
}
