// The arrow keys move what the idle click selected: picked control points by one window pixel per
// press, dropped at once as a mouse drop would (Ctrl snaps them), the whole key move one undo step at
// the key release; the selected mark by one model unit along the model's x or y axis. Every press aims
// at the key move's origin plus the summed offset, so rounding never accumulates.
#include <algorithm>
#include <cmath>

#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

using qorb::C3DLine;
using qorb::cvector;
using qorb::Pnt3;

namespace {

bool CtrlHeld() { return GetAsyncKeyState(VK_CONTROL) < 0; }

} // namespace

void CModelView::MoveCtrlPtByKey(UINT key, UINT repeat, UINT flags) {
    if (!GetModel() || !m_gl.Initialized()) return;
    Pnt3 W;
    m_gl.BeginScene();
    SetProjection();
    SetModelView();
    RotAxis();
    m_gl.Conv3Dto2D(&W, &m_ptSelCtrlPt);
    m_gl.EndScene();
    m_bKeyMoveActive = true;
    m_EditEngine.m_pickedFacesValid = false;
    UpdatePickedCtrlPtRef();
    if (m_bKeyMoveRestart) {
        m_KeyMoveOrigin = W;
        m_nKeyMoveDx = m_nKeyMoveDy = 0;
    }
    const int s = m_nKeyStep;
    switch (key) {
    case VK_LEFT: m_nKeyMoveDx -= s; break;
    case VK_UP: m_nKeyMoveDy -= s; break;  // window y grows downwards
    case VK_RIGHT: m_nKeyMoveDx += s; break;
    case VK_DOWN: m_nKeyMoveDy += s; break;
    default: return;
    }
    const CPoint T(int(std::floor(m_KeyMoveOrigin.x + m_nKeyMoveDx + 0.5)),
                   int(std::floor(m_KeyMoveOrigin.y + m_nKeyMoveDy + 0.5)));
    m_ptKeyMoveTarget = T;
    m_bCtrlPtKeyMovePending = true;
    Pnt3 S;
    if (SnapKeyMoveTarget(T, S)) {
        CPoint w;
        if (WindowOf(S, w)) m_ptHoverMark = w;
        m_ptSnap = m_ptAlignBase = m_ptSnapMarker = S;
    } else {
        m_nCursorFace = m_EditEngine.PickModelFace(T, true, 0.001);
        if (m_nCursorFace >= 0) {
            m_EditEngine.GetPickedPointOnFace(m_ptCursor, T.x, T.y, m_nCursorFace);
        } else {
            m_gl.BeginScene();
            SetProjection();
            SetModelView();
            RotAxis();
            m_ptCursor = m_gl.Conv2Dto3D(Pnt3(T.x, T.y, W.z));
            m_gl.EndScene();
        }
        m_ptAlignBase = m_ptCursor;
    }
    m_ptMouse = T;
    m_EditEngine.m_pickedFacesValid = false;
    ShowStatusCoords(m_bSnapFound ? m_ptHoverMark : T);
    m_bLButtonDown = false;
    m_EditEngine.SetCLineEndFlags(m_EditEngine.m_selCtrlPtIds);
    if (!m_EditEngine.m_selCtrlPtIds.empty()) EndCtrlPtKeyMove(key, repeat, flags);
    m_bKeyMoveRestart = false;
    Render();
}

bool CModelView::SnapKeyMoveTarget(CPoint T, Pnt3& S) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    m_bSnapIsVertex = m_bSnapFound = m_bSnapOnLine = false;
    m_EditEngine.m_bSnapOnCrossing = false;
    if (!doc || !model || !CtrlHeld()) return false;
    CModelEditEngine& e = m_EditEngine;
    // A small step snaps with a small pick window, so that a nudge can leave a snap target again.
    struct PickSize {
        double& size;
        double saved;
        ~PickSize() { size = saved; }
    } restore{e.m_pickDist, e.m_pickDist};
    if (e.CheckPointsMove(e.m_selCtrlPtIds, T.x, T.y, S) && m_nKeyStep < int(e.m_pickDist))
        e.m_pickDist = m_nKeyStep == 1 ? 2.0 : double(m_nKeyStep);
    m_bCursorMarker = false;
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    const qorb::CSeamLine& net = model->GetCutLine();
    m_nHoverLine = e.PickCLineEndPoint(T.x, T.y, 1);
    if (m_nHoverLine < 0) {
        m_nHoverSegLine = e.PickCLineSegment(T.x, T.y);
        if (m_nHoverSegLine < 0) return false;
        m_nHoverLine = -1;
        int face = -1;
        if (!e.PickMeshVertex(model->Get3DMesh(), T, e.m_pickDist, S, face)) return false;
        m_bSnapIsVertex = m_bSnapFound = true;
        m_bSnapOnLine = false;
        m_nSnapFace = face;
        return true;
    }
    const C3DLine& line = net.GetCLine(unsigned(m_nHoverLine));
    const bool selected = std::find(e.m_selCLines.begin(), e.m_selCLines.end(), m_nHoverLine) != e.m_selCLines.end();
    if (selected || !doc->IsLayerShow(line.layer)) return false;
    int face = -1, kind = -1;
    if (m_nHoverSpline >= 0) {
        Pnt3 p;
        if (e.PickCLinePoint(mesh, T.x, T.y, m_nHoverSpline, e.m_pickDist, p, face, kind)) {
            // The drop takes this snap through m_bSnapFound and m_ptHoverMark.
            m_bSnapOnLine = m_bSnapFound = true;
            m_bSnapIsVertex = false;
            m_ptHoverPoint = m_ptSnap = m_ptSnapMarker = p;
            m_nSnapFace = face;
            CPoint w;
            if (WindowOf(p, w)) m_ptHoverMark = w;
            m_nHoverSegLine = -1;
            return false;
        }
    }
    if (!e.SnapToCLineOrVertex(mesh, T.x, T.y, line, e.m_pickDist, S, face, kind) || kind < 0) {
        m_nHoverSegLine = -1;
        return false;
    }
    m_bSnapFound = true;
    m_bSnapOnLine = kind == 2;
    m_bSnapIsVertex = kind == 0;
    m_nSnapFace = face;
    m_ptHoverPoint = S;
    return true;
}

void CModelView::EndCtrlPtKeyMove(UINT, UINT, UINT) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return;
    CModelEditEngine& e = m_EditEngine;
    if (m_bCtrlPtKeyMovePending) {
        m_bCtrlPtKeyMovePending = false;
        if (m_bSnapFound) m_ptKeyMoveTarget = m_ptHoverMark;
        const CPoint T = m_ptKeyMoveTarget;
        if (e.PickCtrlPointForMove(T.x, T.y)) return;
        // A refused drop leaves the network as it was (the engine puts it back).
        m_bCtrlPtMoved = DropCtrlPt(T.x, T.y, T.x, T.y, m_bSnapFound);
        if (m_bCtrlPtMoved) {
            m_bKeyMoveDropped = true;
            model->GetCutLine().SetLinesChangedFlag();
            ClearSelection();
            cvector<int> ids;
            e.PickSplineCtrlPoint(T.x, T.y, ids, false);
            if (!ids.empty()) {
                e.m_selCtrlPtIds = ids;
                const qorb::CSeamLine& net = model->GetCutLine();
                const unsigned n = net.GetCLineSize();
                for (unsigned k = 0; k < m_NewLineIds.size() && k < n; ++k) e.m_selCLines.push_back(int(n - 1 - k));
                e.m_selSplines.clear();
                for (int s = 0; s < model->GetFitsplineVarraySize(); ++s)
                    for (int li : e.m_selCLines)
                        if (model->GetOneFitSpline(s).IsClineInSplArray(net.GetCLine(unsigned(li)).id)) {
                            e.m_selSplines.push_back(s);
                            break;
                        }
                e.KeepCtrlPtsOnSelLines();
            }
            UpdatePickedCtrlPtRef();
        } else {
            CPoint w;
            if (WindowOf(m_ptSelCtrlPt, w)) m_ptKeyMoveTarget = w;
        }
        return;
    }
    // The release: one undo step for all presses of the key move, and only when one moved the
    // points (every refused drop put the network back: its undo would change nothing).
    if (!m_bKeyMoveActive) return;
    const bool moved = m_bKeyMoveDropped;
    m_bKeyMoveActive = m_bKeyMoveDropped = false;
    m_bKeyMoveRestart = true;
    if (moved) e.RecordCutlineStep();
}

bool CModelView::MoveMarkByKey(UINT key) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model || m_bLButtonDown || doc->State().m_nSelMark < 0) return false;
    const int index = model->GetSelUnwrappedMeshIdx();
    qorb::CToyMesh* piece = m_EditEngine.GetPiece(index);
    const int mark = doc->State().m_nSelMark;
    if (!piece || mark >= int(piece->m_MarkPts.size()) || !m_gl.Initialized()) return false;
    const qorb::CMarkPoint& m = piece->m_MarkPts[unsigned(mark)];
    if (m.face < 0 || m.face >= piece->GetFSize()) return false;
    const qorb::ZFace& F = piece->GetF(m.face);
    const Pnt3 P = piece->GetV(F.GetIndex(0)).Co3d() * m.bary.x + piece->GetV(F.GetIndex(1)).Co3d() * m.bary.y +
                   piece->GetV(F.GetIndex(2)).Co3d() * m.bary.z;
    if (m_bKeyMoveRestart) {
        m_KeyMoveOrigin = P;
        m_nKeyMoveDx = m_nKeyMoveDy = 0;
        m_bKeyMoveRestart = false;
    }
    const int s = m_nKeyStep;
    switch (key) {
    case VK_LEFT: m_nKeyMoveDx -= s; break;
    case VK_UP: m_nKeyMoveDy += s; break;  // along +y of the model
    case VK_RIGHT: m_nKeyMoveDx += s; break;
    case VK_DOWN: m_nKeyMoveDy -= s; break;
    default: return false;
    }
    const Pnt3 Q(m_KeyMoveOrigin.x + m_nKeyMoveDx, m_KeyMoveOrigin.y + m_nKeyMoveDy, P.z);
    Pnt3 w;
    m_gl.BeginScene();
    SetProjection();
    SetModelView();
    RotAxis();
    m_gl.Conv3Dto2D(&w, &Q);
    m_gl.EndScene();
    const CPoint at(int(w.x), int(w.y));
    _PendingUndo& pending = doc->State().m_Pending;
    if (pending.m_MarkBackups.empty()) pending.m_MarkBackups.push_back(piece->m_MarkPts);
    const int selPiece = m_nSelPiece;
    m_nSelPiece = index;
    DragSelMark(at);
    // The key release records this move, not the next button up.
    m_bMarkMoved = false;
    m_nSelPiece = selPiece;
    ShowStatusCoords(at);
    Render();
    return true;
}
