// The grain lines in the 2D view: grabbing an arrow from the 3D model on the current piece, dragging
// it and letting it go, and drawing both kinds of arrow (shaft and barbs 15 degrees off it).
#include <GL/gl.h>

#include <cmath>

#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "render/GlColour.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatItemShapes.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

constexpr double kBarbAngle = 0.2617993877991494;  // 15 degrees
// The arrow style with heads at both ends.
constexpr int kBothHeads = 2;

// Two barbs at tip along the unit direction dir turned by plus and minus 15 degrees.
void Barbs(const qorb::Pnt3& tip, double dx, double dy, double len) {
    for (double a : {kBarbAngle, -kBarbAngle}) {
        const double c = std::cos(a), s = std::sin(a);
        glVertex3d(tip.x, tip.y, tip.z);
        glVertex3d(tip.x + len * (dx * c - dy * s), tip.y + len * (dx * s + dy * c), tip.z);
    }
}

} // namespace

// The shaft from a to b with barbs at b (and at a for both heads).
void DrawGrainArrow(const qorb::Pnt3& a, const qorb::Pnt3& b, double headLength, bool bothHeads) {
    const double len = std::hypot(a.x - b.x, a.y - b.y);
    glBegin(GL_LINES);
    glVertex3d(a.x, a.y, a.z);
    glVertex3d(b.x, b.y, b.z);
    if (len > 0) {
        const double dx = (a.x - b.x) / len, dy = (a.y - b.y) / len;
        Barbs(b, dx, dy, headLength);
        if (bothHeads) Barbs(a, -dx, -dy, headLength);
    }
    glEnd();
}

bool CPatView::Adjust3DGLnOnLBDown(CPoint point) {
    qorb::ZModel* model = GetModel();
    if (!model || !show3DGrainLines || !model->IsCurLayerShow() || GetAsyncKeyState(VK_MENU) < 0) return false;
    int piece = -1, arrow = -1, part = -1;
    qorb::Pnt3 hit;
    editEngine.PickGrainLineOfCurrentPiece(point, piece, arrow, part, hit);
    sel3DGrainLine[1] = part;
    if (piece < 0 || arrow < 0) return false;
    const qorb::CToyMesh* p = model->GetUnwrappedMesh(piece);
    if (!p || arrow >= int(p->m_Arrows.size())) return false;
    if (part == 2 && p->m_Arrows[arrow].seg2D.size() >= 2) {
        const qorb::Pnt3 a = p->m_Arrows[arrow].seg2D[0], b = p->m_Arrows[arrow].seg2D[1];
        const qorb::Pnt3 c = ModelPoint(point);
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        if (len > 0) arrowGrabParam = std::hypot(c.x - a.x, c.y - a.y) / len;
    }
    sel3DGrainLine[2] = arrow;
    sel3DGrainLine[0] = piece;
    return true;
}

void CPatView::Adjust3DGLnOnMouseMove(CPoint point) {
    qorb::ZModel* model = GetModel();
    if (!model || sel3DGrainLine[0] < 0 || sel3DGrainLine[1] < 0 || sel3DGrainLine[2] < 0) return;
    if (point == m_LastPt || GetAsyncKeyState(VK_MENU) < 0) return;
    if (sel3DGrainLine[0] >= model->GetUnwrappedMeshSize() - 1) return;
    qorb::CToyMesh* piece = model->GetUnwrappedMesh(sel3DGrainLine[0]);
    const int index = sel3DGrainLine[2];
    if (!piece || index >= int(piece->m_Arrows.size())) return;
    m_LastPt = point;
    if (sel3DGrainLine[1] != 2) return;
    // The engine stages the arrow list before its first change, so the removals below undo with it.
    if (!editEngine.MoveGrainLine(point, piece, piece->m_Arrows[unsigned(index)], arrowGrabParam)) return;
    // The first arrow of a piece, once dragged, is left as the piece's only one.
    if (index == 0)
        while (piece->m_Arrows.size() > 1) piece->DeleteOneGrainLine(int(piece->m_Arrows.size()) - 1);
    grain3DMoved = true;
}

bool CPatView::Adjust3DGLnOnRBDown(CPoint) {
    sel3DGrainLine[0] = sel3DGrainLine[1] = sel3DGrainLine[2] = -1;
    grain3DMoved = false;
    return true;
}

// The arrows of the one piece being drawn: the scene's loop has chosen the pieces this view shows,
// so the arrows of pieces left out of the view stay out with them.
void CPatView::Show3DGrainLine(qorb::CToyMesh* piece) {
    if (!piece || !piece->IsAdjDirExist()) return;
    GLfloat saved[4], width = 1.0f;
    glGetFloatv(GL_CURRENT_COLOR, saved);
    glGetFloatv(GL_LINE_WIDTH, &width);
    glLineWidth(GLfloat(grainLineWidth));
    const bool grabbed = sel3DGrainLine[0] >= 0 && sel3DGrainLine[1] >= 0 && sel3DGrainLine[2] >= 0;
    if (grabbed || !modelView)
        GlColour(patColors[10]);
    else
        GlColour(std::uint32_t(modelView->m_Colors.crGrainLine));
    for (const qorb::CGline& arrow : piece->m_Arrows)
        if (arrow.seg2D.size() >= 2)
            DrawGrainArrow(arrow.seg2D[0], arrow.seg2D[1], piece->m_ArrowLen, piece->m_GrainMode == kBothHeads);
    glLineWidth(width);
    glColor4fv(saved);
}

void CPatView::Show2DGrainLine() {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDocument();
    if (!model || !doc || doc->GetCurLayerId() == -1) return;
    GLfloat saved[4], width = 1.0f;
    glGetFloatv(GL_CURRENT_COLOR, saved);
    glGetFloatv(GL_LINE_WIDTH, &width);
    glLineWidth(GLfloat(grainLineWidth));
    for (int i = 0; i < model->GetUnwrappedMeshSize() - 1; ++i) {
        qorb::CToyMesh* piece = model->GetUnwrappedMesh(i);
        if (!piece || !model->IsLayerShow(piece->GetUnwrappedMeshLayerId()) || !piece->m_bShow || !piece->m_bVisible)
            continue;
        // Two or more 2D grain lines on one piece leave it without one.
        if (piece->m_GLines2D.size() != 1) continue;
        const bool picked = sel2DGrainLine >= 0 && !grainLineMoved && i == model->GetSelUnwrappedMeshIdx();
        if (picked || !modelView)
            GlColour(patColors[10]);
        else
            GlColour(std::uint32_t(modelView->m_Colors.crGrainLine));
        const qorb::C3DLine& line = piece->m_GLines2D[0];
        DrawGrainArrow(line.cpt[0], line.cpt[1], piece->m_ArrowLen, piece->m_GrainMode == kBothHeads);
    }
    glLineWidth(width);
    glColor4fv(saved);
}
