// The mouse move without a tool while the left button is held: the picked control points follow the
// cursor (snapping to line ends, crossings, division points and mesh vertices next to lines), or the
// selected mark or notch moves with it. The drop itself happens on button up.
#include <algorithm>
#include <cstdlib>

#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

using qorb::C3DLine;
using qorb::cvector;
using qorb::Pnt3;

bool CModelView::OnMouseMoveIdle(CPoint point) {
    CWyDoc* doc = GetDoc();
    if (!doc || !GetModel()) return false;
    if (!m_EditEngine.m_selCtrlPtIds.empty() && m_bLButtonDown) return DragCtrlPoints(point);
    if (doc->State().m_nSelPencilLine >= 0 && m_bLButtonDown) return false;
    if (doc->State().m_nSelMark >= 0) return m_bLButtonDown && DragSelMark(point);
    if (m_bShowNotches && m_nSelNotch >= 0) return DragSelNotch(point);
    if (m_bShowGrainLines && m_nArrowIndex >= 0 && m_pArrowMesh) return OnMouseMoveUnwrap(point.x, point.y);
    return false;
}

bool CModelView::DragCtrlPoints(CPoint point) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return false;
    CModelEditEngine& e = m_EditEngine;
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    const qorb::CSeamLine& net = model->GetCutLine();
    const int x = point.x, y = point.y;
    m_bDragPreview = true;
    m_bCursorMarker = false;
    m_bShiftDown = GetAsyncKeyState(VK_SHIFT) < 0;

    m_nHoverLine = e.PickCLineEndPoint(x, y, 1);
    m_nHoverSpline = m_nHoverLine >= 0 ? FitSplineOfLine(net.GetCLine(unsigned(m_nHoverLine)).id) : -1;
    m_bSnapIsVertex = m_bSnapFound = m_bSnapOnLine = false;
    e.m_bSnapOnCrossing = false;

    // The engine's dart rules at a position; a refusal ends this move's preview.
    auto accepted = [&](const Pnt3& at) {
        if (e.CheckPointsMove(e.m_selCtrlPtIds, x, y, at)) return true;
        m_bDragPreview = false;
        e.m_bSnapOnCrossing = false;
        return false;
    };
    bool snapped = false;
    Pnt3 target;
    int targetFace = -1;
    if (doc->State().m_bSnap) {
        if (m_nHoverLine < 0) {
            m_nHoverSegLine = e.PickCLineSegment(x, y);
            if (m_nHoverSegLine >= 0) {
                m_nHoverLine = -1;
                Pnt3 v;
                int vf = -1;
                if (e.PickMeshVertex(model->Get3DMesh(), point, e.m_pickDist, v, vf)) {
                    if (!accepted(v)) return false;
                    m_bSnapIsVertex = m_bSnapFound = true;
                    m_bSnapOnLine = false;
                    target = v, targetFace = vf, snapped = true;
                }
            }
        } else {
            const C3DLine& line = net.GetCLine(unsigned(m_nHoverLine));
            const bool selected = std::find(e.m_selCLines.begin(), e.m_selCLines.end(), m_nHoverLine) != e.m_selCLines.end();
            // Without Shift the points snap to the lines they do not belong to, with Shift to their own.
            if (m_bShiftDown == selected && doc->IsLayerShow(line.layer)) {
                Pnt3 p;
                int f = -1, kind = -1;
                if (m_nHoverSpline >= 0 && e.PickCLinePoint(mesh, x, y, m_nHoverSpline, e.m_pickDist, p, f, kind)) {
                    m_bSnapOnLine = m_bSnapFound = true;
                    m_bSnapIsVertex = false;
                    target = p, targetFace = f, snapped = true;
                } else if (e.SnapToCLineOrVertex(mesh, x, y, line, e.m_pickDist, p, f, kind) && kind >= 0) {
                    m_nHoverCtrlPt = kind >= 2 ? 1 : -1;
                    if (!accepted(p)) return false;
                    m_bSnapFound = true;
                    m_bSnapOnLine = kind == 2;
                    m_bSnapIsVertex = kind == 0;
                    target = p, targetFace = f, snapped = true;
                }
                m_nHoverSegLine = -1;
            }
        }
    }
    if (snapped) {
        m_nCursorFace = m_nSnapFace = targetFace;
        m_ptCursor = m_ptSnapMarker = m_ptAlignBase = m_ptSnap = target;
        CPoint w;
        if (WindowOf(target, w)) m_ptHoverMark = w;
    } else {
        m_nCursorFace = e.PickModelFace(point, true, 0.001);
        if (m_nCursorFace >= 0) {
            e.GetPickedPointOnFace(m_ptCursor, x, y, m_nCursorFace);
        } else if (m_gl.Initialized()) {
            m_gl.BeginScene();
            SetProjection();
            SetModelView();
            RotAxis();
            m_ptCursor = m_gl.Conv2Dto3D(x, y, GetViewDirection() * (GetViewSize() - 50));
            m_gl.EndScene();
        }
        m_ptAlignBase = m_ptCursor;
        if (!accepted(m_ptCursor)) return false;
    }
    if (std::abs(x - m_ptLButtonDown.x) >= 1 || std::abs(y - m_ptLButtonDown.y) >= 1) m_bCtrlPtDragged = true;
    return true;
}

bool CModelView::DragSelNotch(CPoint point) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return false;
    if (const qorb::CToyMesh* cur = m_EditEngine.GetPiece(model->GetSelUnwrappedMeshIdx()))
        if (cur->GetUnwrappedMeshLayerId() != doc->GetCurLayerId()) return false;
    if (m_nSelNotch < 0) return false;
    CPoint at = point;
    if (!m_bLButtonDown || point == m_ptLButtonDown) {
        m_bNotchDragging = false;
    } else {
        m_bNotchDragging = true;
        if (m_bNotchHover) at = m_ptHoverMark;
    }
    if (!m_bNotchDragging) return false;
    Pnt3 p;
    int face = -1;
    bool isSplinePoint = false, isEnd = false;
    m_nHoverCtrlPt = m_EditEngine.PickFitSplineCtrlPt(at, p, face, isSplinePoint, isEnd);
    const bool moved = m_EditEngine.AddNotchOnCLine(m_nSelNotch, m_bNotchGroupSelected, at.x, at.y, m_nHoverCtrlPt >= 0);
    m_EditEngine.m_bSnapOnCrossing = false;
    if (!moved) return false;
    m_bNotchMoved = true;
    doc->State().m_bChanged = 1;
    return true;
}

bool CModelView::DragSelMark(CPoint point) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return false;
    qorb::CToyMesh* piece = m_EditEngine.GetPiece(m_nSelPiece);
    if (!piece) return false;
    if (m_EditEngine.PickUnwrappedPiece(point) != m_nSelPiece) return false;
    if (piece->GetUnwrappedMeshLayerId() != doc->GetCurLayerId()) return false;
    const int mark = doc->State().m_nSelMark;
    _PendingUndo& pending = doc->State().m_Pending;
    const bool first = pending.m_MarkBackups.empty();
    const qorb::cvector<qorb::CMarkPoint> before = piece->m_MarkPts;
    if (!m_EditEngine.MoveMarkPoint(piece, point.x, point.y, mark)) return false;
    // The marks as they were before the drag: the step's undo side.
    if (first) pending.m_MarkBackups.push_back(before);
    m_bMarkMoved = true;
    return true;
}
