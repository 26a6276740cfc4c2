// What a drag of picked line ends and control points would make, drawn in the frame before the drop:
// the straight line from a line's fixed end to the cursor, or the spline with its point moved, each
// with one length label. The labels are drawn upright in front of the model.
#include <GL/gl.h>

#include <cmath>

#include "core/draw/GLDraw.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

using qorb::C3DLine;
using qorb::C3DSpline;
using qorb::Pnt3;

namespace {

constexpr double kMarkerDepth = 2000;

} // namespace

bool CModelView::MakeDragLine(const Pnt3& fixed, int fixedFace, const Pnt3& cursor, int cursorFace, C3DLine& out) {
    out.ClearCline();
    const qorb::ZModel* model = GetModel();
    if (!model) return false;
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    if (fixedFace < 0 || cursorFace < 0 || fixedFace >= mesh.GetFSize() || cursorFace >= mesh.GetFSize()) return false;
    const Pnt3 n = mesh.GetIntersectingPlaneNormal(fixed, fixedFace, cursor, cursorFace, 0);
    return out.Create(&mesh, unsigned(fixedFace), fixed, unsigned(cursorFace), cursor, n, 10, 0);
}

void CModelView::DrawDragPreview() {
    if (m_ptMouse == m_ptLButtonDown) return;
    qorb::ZModel* model = GetModel();
    if (!model) return;
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    const qorb::CSeamLine& net = model->GetCutLine();
    GLfloat color[4], width, size;
    glGetFloatv(GL_CURRENT_COLOR, color);
    glGetFloatv(GL_LINE_WIDTH, &width);
    glGetFloatv(GL_POINT_SIZE, &size);
    if (m_bSnapFound && m_bSnapMarkerShown) {
        m_ptCursor = m_ptSnapMarker;
        m_nCursorFace = m_nSnapFace;
    }
    // The labels of this frame only (ClearDrawing empties them).
    ClearDrawing();
    const Pnt3& d = GetViewDirection();
    const bool onModel = m_nCursorFace >= 0 && m_nCursorFace < mesh.GetFSize();
    const int lines = int(net.GetCLineSize());
    // A label at a window position, unprojected with the model rotation undone (texts are upright).
    auto addLabel = [&](double length, const Pnt3& at, double dx, double dy) {
        Pnt3 w;
        m_gl.Conv3Dto2D(&w, &at);
        glPushMatrix();
        SetModelView();
        const Pnt3 pos = m_gl.Conv2Dto3D(int(std::lround(w.x + dx)), int(std::lround(w.y + dy)), Pnt3(0, 0, 0));
        glPopMatrix();
        m_LengthLabels.push_back({FormatDisplayLength(ToDisplayLength(length)), pos});
        m_bMeasureTextValid = true;
    };
    for (int id : m_EditEngine.m_selCtrlPtIds) {
        if (id < 0) continue;
        if (id / 2 < lines) {
            const C3DLine& line = net.GetCLine(unsigned(id / 2));
            if (line.IsBoundary()) continue;
            glLineWidth(1);
            glColor3f(0.5f, 0.5f, 0.5f);
            const int fixedEnd = 1 - id % 2;
            if (onModel &&
                MakeDragLine(line.cpt[fixedEnd], line.cf[fixedEnd], m_ptCursor, m_nCursorFace, m_PreviewLine)) {
                m_PreviewLine.Draw(&mesh, d, 2.5);
                addLabel(m_PreviewLine.GetLength(), line.cpt[fixedEnd], 2, 0);
            }
            DrawPoint(m_ptAlignBase + d * kMarkerDepth, m_dMarkerRadius);
            continue;
        }
        if (!onModel) continue;
        int s = -1, c = -1;
        if (!m_EditEngine.GetSplineCtrlPtByPickId(id, s, c) || s < 0 || s >= model->GetFitsplineVarraySize()) continue;
        C3DSpline spline = model->GetOneFitSpline(s);
        const int n = spline.GetCtrlPtCount();
        if (c < 0 || c >= n || spline.GetCtrlFaceCount() != n) continue;
        spline.SetCtrlPt(c, m_ptCursor);
        spline.m_CtrlFaces[unsigned(c)] = m_nCursorFace;
        // An end dragged onto the other end closes the spline.
        if (n > 3 && !spline.IsClosed() && (spline.GetCtrlPt(0) - spline.GetCtrlPt(n - 1)).GetLength() < 0.0001) {
            spline.ChangeMode(4);
            spline.DelCtrlPt(n - 1);
            spline.m_CtrlFaces.pop_back();
            if (spline.m_CtrlMarks.size() > spline.m_CtrlFaces.size()) spline.m_CtrlMarks.pop_back();
            if (c == n - 1) c = 0;
        }
        glLineWidth(1);
        glColor3f(0.5f, 0.5f, 0.5f);
        // The whole spline is laid again; its lines' summed length is the label.
        if (!spline.Draw(mesh, d, true, m_bShowCtrlPoints, 0, float(m_dMarkerRadius))) continue;
        addLabel(spline.m_dLength, spline.GetCtrlPt(c), 10, -10);
    }
    glPointSize(size);
    glLineWidth(width);
    glColor4fv(color);
}

void CModelView::DrawLengthLabels() {
    if (!m_bShowMeasureWhileMoving || !m_bMeasureTextValid || m_LengthLabels.empty() || !GetModel()) return;
    const GLboolean lighting = glIsEnabled(GL_LIGHTING);
    glDisable(GL_LIGHTING);
    for (const _LengthLabel& label : m_LengthLabels) DrawLabelText(label.text, label.pos, 0xFF0000);
    if (lighting) glEnable(GL_LIGHTING);
}
