// Turning pieces by dragging: in mode 27 about a clicked centre, in any other mode with Alt and the
// left button about the selection's own centre. With the seam chart or the layout open the selected
// pattern records turn instead. A drag sums its turns about its one centre; the release records them
// as one undo step from the document's pending data.
#include <GL/gl.h>

#include <cfloat>
#include <cmath>

#include "core/mesh/GeoAngles.h"
#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatToolModes.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

void Turn(qorb::Pnt3& p, double angle, const qorb::Pnt3& c) {
    const double x = p.x - c.x, y = p.y - c.y, cs = std::cos(angle), sn = std::sin(angle);
    p.x = c.x + cs * x - sn * y;
    p.y = c.y + sn * x + cs * y;
}

// The centre of the box of the points within +-1e6 (farther ones are strays that would fling it).
struct CentreBox {
    double x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
    void Add(const qorb::Pnt3& p) {
        if (std::fabs(p.x) > 1e6 || std::fabs(p.y) > 1e6) return;
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    qorb::Pnt3 Centre() const { return qorb::Pnt3((x0 + x1) / 2, (y0 + y1) / 2, 0); }
};

qorb::Pnt3 PatternsCentre(qorb::cvector<qorb::CPattern>& list) {
    CentreBox box;
    for (qorb::CPattern& p : list)
        if (p.GetSelectionStatus())
            for (int i = 0; i < p.GetSplineSize(); ++i)
                for (const qorb::Pnt3& q : p.GetSpline(i).GetCtrlPointArr()) box.Add(q);
    return box.Centre();
}

} // namespace

double CPatView::TurnAngle(qorb::Pnt3 a, qorb::Pnt3 b, qorb::Pnt3 c) {
    // A direction from the centre itself means nothing (the angle routine would call it a right angle).
    const qorb::Pnt3 u = a - c, v = b - c;
    const double lengths = u.GetLength() * v.GetLength();
    if (lengths < 1e-6) return 0;
    // A move along the ray from the centre turns nothing; rounding would make it a turn of a few
    // hundred-millionths of a radian either way, and the drag an undo step that changes nothing seen.
    const double cross = u.x * v.y - u.y * v.x, dot = u.x * v.x + u.y * v.y;
    if (dot > 0 && std::fabs(cross) < 1e-9 * lengths) return 0;
    double angle = ComputeAngleOf2Vectors(u, v);
    if (cross < 0) angle = -angle;
    return angle;
}

bool CPatView::RotateMeshOnLBDown(CPoint point) {
    // The first move of the drag that follows only seeds the previous point.
    rotInitFlag = true;
    qorb::ZModel* model = GetModel();
    if (!model || model->GetSelUnwrappedMeshIdxArr().empty()) {
        toolMode = -1;
        return false;
    }
    const qorb::Pnt3 p = snapFlag ? snapPoint : ModelPoint(point);
    if (!rotateActive) {
        rotateCentre = rotateCentreAtRelease = p;
        rotateActive = true;
        Render();
    }
    SetCurCursor();
    ShowStatusMsg();
    return true;
}

bool CPatView::RotateMeshOnMouseMove(CPoint point) {
    ShowCursor(108);
    qorb::ZModel* model = GetModel();
    if (!model) return false;
    if (toolMode == 27 && !rotateActive) {
        // Before the centre is chosen the cursor only shows where a click would snap.
        snapFlag = snapCtlPntFlag = false;
        CWyDoc* doc = GetDocument();
        const int cur = model->GetSelUnwrappedMeshIdx();
        qorb::CToyMesh* piece = cur >= 0 && cur < model->GetUnwrappedMeshSize() ? model->GetUnwrappedMesh(cur) : nullptr;
        if (doc && doc->State().m_bSnap && piece && piece->m_bShow) {
            const int s = editEngine.PickSpline(point, false, piece);
            if (s >= 0) {
                const int c = showSplines && showCtrlPoints ? editEngine.PickSplineCtrlPoint(point, piece, s) : -1;
                const int d = c < 0 ? editEngine.PickLinePoint(point, piece, s) : -1;
                int segment = -1;
                if (c >= 0) {
                    snapPoint = piece->GetSplineVarray()[size_t(s)].GetCtrlPointArr()[size_t(c)];
                    snapFlag = snapCtlPntFlag = true;
                } else if (d >= 0) {
                    snapPoint = piece->GetLine(s).divPoints[size_t(d)];
                    snapFlag = snapCtlPntFlag = true;
                } else if (editEngine.SnapToSplineLine(point, piece, s, snapPoint, segment, false)) {
                    snapFlag = true;
                }
            }
        }
        Render();
        return true;
    }
    const bool alt = KeyHeld(VK_MENU);
    if (!((alt || toolMode == 27) && leftDown && !rightDown)) return false;
    if (model->GetSelUnwrappedMeshIdxArr().empty() && !seamChartMode && !layoutMode) return false;
    snapFlag = snapCtlPntFlag = false;
    alignXShown = alignYShown = false;
    // None held afterwards, so the arrow keys move pieces again (the key-up handler asks for none).
    sel2DGrainLine = -1;
    selFeatureLine[0] = -1;
    selLines.clear();
    selCtrlPoints.clear();
    selCtrlIndices.clear();
    moving = false;
    rotated = true;
    curRotatePoint = ModelPoint(point);
    if (!rotInitFlag && leftDown) {
        if (seamChartMode) RotateXPtnByStrech(prevRotatePoint, curRotatePoint);
        else if (layoutMode) RotateXPtnLTByStrech(prevRotatePoint, curRotatePoint);
        else RotateMs(prevRotatePoint, curRotatePoint);
    }
    prevRotatePoint = curRotatePoint;
    rotInitFlag = false;
    ShowStatusMsg();
    Render();
    return true;
}

void CPatView::RotateMs(qorb::Pnt3 a, qorb::Pnt3 b) {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    const qorb::cvector<int> selected = model->GetSelUnwrappedMeshIdxArr();
    rotateCentreAtRelease = b;
    const int n = model->GetUnwrappedMeshSize();
    if (!rotateActive) {
        if (selected.size() == 1) {
            qorb::CToyMesh* piece = selected[0] >= 0 && selected[0] < n ? model->GetUnwrappedMesh(selected[0]) : nullptr;
            selectionCentre = piece ? piece->GetCenterPt() : qorb::Pnt3();
        } else {
            CentreBox box;
            for (int i : selected) {
                qorb::CToyMesh* piece = i >= 0 && i < n ? model->GetUnwrappedMesh(i) : nullptr;
                if (!piece) continue;
                for (const qorb::CSpline& s : piece->GetSplineVarray())
                    for (const qorb::Pnt3& q : s.GetCtrlPointArr()) box.Add(q);
                for (int v = 0; v < piece->GetVSize(); ++v) box.Add(piece->GetV(v).Co2d());
            }
            selectionCentre = box.Centre();
        }
        selectionCentre.z = 0;
        rotateCentre = selectionCentre;
        rotateActive = true;
    }
    if (toolMode != 27) {
        rotateCentre = selectionCentre;
        rotateActive = true;
    }
    const double angle = TurnAngle(a, b, rotateCentre);
    if (angle == 0) return;
    for (int i : selected)
        if (qorb::CToyMesh* piece = i >= 0 && i < n ? model->GetUnwrappedMesh(i) : nullptr) piece->RotateMs(a, b, rotateCentre);
    rotateAngle += angle;
    turnRan = true;
    // Measurement marks and a line being drawn turn with the pieces about the selection centre.
    const double markAngle = TurnAngle(a, b, selectionCentre);
    if (IsMeasureMode(toolMode)) MoveMeasureMarks([&](qorb::Pnt3& p) { Turn(p, markAngle, selectionCentre); }, false);
    if (drawSpline.size() > 0) {
        for (qorb::Pnt3& p : drawSpline.GetCtrlPointArr()) Turn(p, markAngle, selectionCentre);
        for (qorb::Pnt3& p : drawPoints) Turn(p, markAngle, selectionCentre);
    }
}

void CPatView::RotateXPtnByStrech(qorb::Pnt3 a, qorb::Pnt3 b) {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    rotateCentreAtRelease = b;
    if (!rotateActive || toolMode != 27) {
        if (!rotateActive) selectionCentre = PatternsCentre(model->m_SmctPatterns);
        rotateCentre = selectionCentre;
        rotateActive = true;
    }
    const double angle = TurnAngle(a, b, rotateCentre);
    if (angle == 0) return;
    for (qorb::CPattern& p : model->m_SmctPatterns)
        if (p.GetSelectionStatus()) p.RotateMs(a, b, rotateCentre);
    rotateAngle += angle;
    turnRan = true;
}

void CPatView::RotateXPtnLTByStrech(qorb::Pnt3 a, qorb::Pnt3 b) {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    rotateCentreAtRelease = b;
    if (!rotateActive || toolMode != 27) {
        if (!rotateActive) selectionCentre = PatternsCentre(model->m_LayoutPatterns);
        rotateCentre = selectionCentre;
        rotateActive = true;
    }
    const double angle = TurnAngle(a, b, rotateCentre);
    if (angle == 0) return;
    for (qorb::CPattern& p : model->m_LayoutPatterns)
        if (p.GetSelectionStatus()) p.RotateMs(a, b, rotateCentre);
    rotateAngle += angle;
    turnRan = true;
}

bool CPatView::RotateMeshOnLBUp(CPoint) {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    const double angle = rotateAngle;
    const bool ran = turnRan;
    rotateAngle = 0;
    turnRan = false;
    rotated = false;
    if (!model || !modelView) return false;
    // A press and release that turned nothing is no step.
    if (ran) {
        _PendingUndo& pending = doc->State().m_Pending;
        CModelEditEngine& engine = modelView->GetEditEngine();
        auto selectedIds = [](qorb::cvector<qorb::CPattern>& list) {
            qorb::cvector<int> ids;
            for (qorb::CPattern& p : list)
                if (p.GetSelectionStatus()) ids.push_back(p.m_MeshId);
            return ids;
        };
        if (seamChartMode) {
            const qorb::cvector<int> ids = selectedIds(model->m_SmctPatterns);
            pending.chartCentre = rotateCentre;
            pending.chartAngle = angle;
            engine.RecordUndo(36, &ids);
        } else if (layoutMode) {
            const qorb::cvector<int> ids = selectedIds(model->m_LayoutPatterns);
            pending.layoutCentre = rotateCentre;
            pending.layoutAngle = angle;
            pending.layoutMove2 = doc->State().m_LayoutShift;
            doc->State().m_LayoutShift = qorb::Pnt3();
            engine.RecordUndo(39, &ids);
        } else {
            qorb::cvector<int> ids;
            const int n = model->GetUnwrappedMeshSize();
            for (int i : model->GetSelUnwrappedMeshIdxArr())
                if (qorb::CToyMesh* piece = i >= 0 && i < n ? model->GetUnwrappedMesh(i) : nullptr) ids.push_back(piece->m_MeshId);
            pending.pieceCentre = rotateCentre;
            pending.pieceAngle = angle;
            engine.RecordUndo(33, &ids);
            patternRefresh.MarkChanged(ids);
            UpdateLaidOutPatterns();
        }
        doc->modifyCount += 1;
    }
    Render();
    RedrawModelView();
    return true;
}

void CPatView::ShowRotateAidLine(qorb::CToyMesh* piece) {
    if (!piece || !m_gl.Initialized()) return;
    const bool altDrag = toolMode != 27 && KeyHeld(VK_MENU) && leftDown;
    const qorb::Pnt3 d = rotateCentreAtRelease - rotateCentre;
    if (altDrag && d.x == 0 && d.y == 0) return;
    GLfloat colour[4], width = 1;
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_LINE_WIDTH, &width);
    glColor3f(0, 0, 0);
    glLineWidth(GLfloat(lineWidth / 2));
    const int w = m_gl.Width();
    const double r = w > 0 ? 10 * m_dViewSize / w : 0;
    static const double dirs[8][2] = {{0, 1}, {0.71, 0.71}, {1, 0}, {0.71, -0.71}, {0, -1}, {-0.71, -0.71}, {-1, 0}, {-0.71, 0.71}};
    glBegin(GL_LINE_LOOP);
    for (const auto& dir : dirs) glVertex3d(rotateCentre.x + r * dir[0], rotateCentre.y + r * dir[1], 0);
    glEnd();
    glBegin(GL_LINES);
    glVertex3d(rotateCentre.x, rotateCentre.y, 0);
    glVertex3d(rotateCentreAtRelease.x, rotateCentreAtRelease.y, 0);
    glEnd();
    rotateCentreAtRelease = rotateCentre;
    glLineWidth(width);
    glColor4fv(colour);
}
