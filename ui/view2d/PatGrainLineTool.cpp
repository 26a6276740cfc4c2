// The 2D grain line of a piece: the grain-line tool (mode 38) that draws it from two clicks, its
// drag in the default selection and the arrow-key moves of it and of a grabbed arrow. A line being
// drawn is one open step from the first click: the second click records it (code 21), a right click
// or the end of the tool puts the old line back.
#include <cmath>
#include <cstdlib>

#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

// Ends closer than this make no line.
constexpr double kMinGrainLength = 0.0001;

qorb::cvector<int> OneId(int id) {
    qorb::cvector<int> ids;
    ids.push_back(id);
    return ids;
}

bool IsArrowKey(UINT key) { return key >= UINT(VK_LEFT) && key <= UINT(VK_DOWN); }

double Dist2D(const qorb::Pnt3& a, const qorb::Pnt3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

} // namespace

qorb::CToyMesh* CPatView::RealPiece(int index) const {
    qorb::ZModel* model = GetModel();
    if (!model || index < 0 || index >= model->GetUnwrappedMeshSize() - 1) return nullptr;
    return model->GetUnwrappedMesh(index);
}

void CPatView::DrawGrainline() {
    if (toolMode == 38) {
        FreezePatEditing(true, true);
        return;
    }
    FreezePatEditing(true, true);
    toolMode = 38;
    ShowStatusMsg();
}

bool CPatView::SnapGrainEnd(CPoint point, qorb::Pnt3& end) {
    end = ModelPoint(point);
    if (!showAidLines || shiftDown) return false;
    qorb::Pnt3 aligned, step;
    if (!editEngine.SnapToAxisOfPoint(grainStart, point, editEngine.m_dPickSize, aligned, step)) return false;
    axisRefPoint = grainStart;
    axisStep = step;
    end = qorb::Pnt3(aligned.x, aligned.y, 0);
    return true;
}

bool CPatView::Draw2DGLineOnLBDown(CPoint point) {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDocument();
    if (!model || !doc || !modelView) return false;
    if (grainFirstPending) {
        // The tool works on the model's current piece: starting it ends every pick of the view.
        const int cur = model->GetSelUnwrappedMeshIdx();
        qorb::CToyMesh* piece = RealPiece(cur);
        if (!piece) return false;
        model->ClearSelUnwrappedMeshIdxArr();
        model->AddSelUnwrappedMeshIdx(cur);
        if (grainStep.IsOpen()) grainStep.Rollback();
        if (!grainStep.Begin(doc, &modelView->GetEditEngine(), OneId(piece->m_MeshId), &patternRefresh)) return false;
        grainStep.Stage(CPatEditStep::kGrainLines2D, 21);
        grainPiece = cur;
        piece->m_GLines2D.clear();
        grainStart = ModelPoint(point);
        grainFirstPending = false;
        Render();
        RedrawModelView();
        ShowStatusMsg();
        return true;
    }
    qorb::CToyMesh* piece = RealPiece(grainPiece);
    if (!piece || !grainStep.IsOpen()) {
        // The design changed under the tool: start again from the first end.
        if (grainStep.IsOpen()) grainStep.Rollback();
        grainFirstPending = true;
        return false;
    }
    qorb::Pnt3 end;
    SnapGrainEnd(point, end);
    aidLinesValid = false;
    snapFlag = false;
    if (Dist2D(end, grainStart) < kMinGrainLength) return false;
    qorb::C3DLine line;
    line.cpt[0] = grainStart;
    line.cpt[1] = end;
    piece->m_GLines2D.clear();
    piece->m_GLine2DPts.clear();
    piece->m_GLines2D.push_back(line);
    grainStep.Commit();
    UpdateLaidOutPatterns();
    toolMode = -1;
    grainFirstPending = true;
    Render();
    RedrawModelView();
    ShowStatusMsg();
    return true;
}

void CPatView::Draw2DGLineOnMouseMove(CPoint point) {
    if (!grainFirstPending) {
        qorb::CToyMesh* piece = RealPiece(grainPiece);
        if (!piece) return;
        snapFlag = false;
        qorb::Pnt3 end;
        aidLinesValid = SnapGrainEnd(point, end);
        if (aidLinesValid) {
            snapPoint = end;
            snapFlag = true;
            snapCtlPntFlag = false;
        }
        if (Dist2D(end, grainStart) < kMinGrainLength) {
            snapFlag = false;
            return;
        }
        // The preview is the piece's own line, drawn with the piece.
        qorb::C3DLine line;
        line.cpt[0] = grainStart;
        line.cpt[1] = end;
        piece->m_GLines2D.clear();
        piece->m_GLines2D.push_back(line);
        piece->m_GLine2DPts.clear();
    }
    ShowStatusMsg();
    Render();
    RedrawModelView();
}

bool CPatView::Draw2DGLineOnRBDown(CPoint) {
    snapFlag = false;
    if (!grainFirstPending)
        CancelGrainLine();
    else
        FreezePatEditing(true, true);
    Render();
    RedrawModelView();
    ShowStatusMsg();
    return true;
}

void CPatView::CancelGrainLine() {
    // The staged copies put the old line and its base points back; nothing is recorded.
    if (grainStep.IsOpen()) grainStep.Rollback();
    grainFirstPending = true;
    aidLinesValid = false;
}

bool CPatView::Adjust2DGLnOnMouseMove(CPoint point) {
    if (std::abs(point.x - m_LastPt.x) + std::abs(point.y - m_LastPt.y) < 1) return false;
    return Move2DGrainLineTo(point, ModelPoint(point));
}

bool CPatView::Move2DGrainLineTo(CPoint point, const qorb::Pnt3& target) {
    if (sel2DGrainLine != 2) return true;
    qorb::CToyMesh* piece = RealPiece(grainPiece);
    CWyDoc* doc = GetDocument();
    if (!piece || !doc || !modelView || piece->m_GLines2D.empty()) return true;
    // One drag, or one run of keys, is one step: the lines before its first move are staged once.
    CPatEditStep& step = leftDown ? dragStep : keyMoveStep;
    if (!step.IsOpen() && !step.Begin(doc, &modelView->GetEditEngine(), OneId(piece->m_MeshId), &patternRefresh))
        return true;
    step.Stage(CPatEditStep::kGrainLines2D, 23);
    const qorb::Pnt3 d(target.x - grainDragPoint.x, target.y - grainDragPoint.y, 0);
    qorb::C3DLine line = piece->m_GLines2D[0];
    line.cpt[0] = piece->m_GLines2D[0].cpt[0] + d;
    line.cpt[1] = piece->m_GLines2D[piece->m_GLines2D.size() - 1].cpt[1] + d;
    piece->m_GLines2D.clear();
    piece->m_GLines2D.push_back(line);
    piece->m_GLine2DPts.clear();
    grainDragPoint = qorb::Pnt3(target.x, target.y, 0);
    grainLineMoved = true;
    Render();
    RedrawModelView();
    m_LastPt = point;
    return true;
}

bool CPatView::KeyMoveTarget(UINT nChar, const qorb::Pnt3& middle, qorb::Pnt3& target, CPoint& window) {
    m_gl.BeginScene();
    SetProjection();
    const qorb::Pnt3 d = PixelsToModel(keyStep, keyStep);
    switch (nChar) {
    case VK_LEFT: keyMoveOffset.x -= d.x; break;
    case VK_UP: keyMoveOffset.y += d.y; break;
    case VK_RIGHT: keyMoveOffset.x += d.x; break;
    default: keyMoveOffset.y -= d.y; break;
    }
    target = qorb::Pnt3(keyMoveBase.x + keyMoveOffset.x, keyMoveBase.y + keyMoveOffset.y, middle.z);
    qorb::Pnt3 w;
    const bool onScreen = m_gl.Conv3Dto2D(&w, &target) != 0;
    m_gl.EndScene();
    window = CPoint(int(std::lround(w.x)), int(std::lround(w.y)));
    return onScreen;
}

bool CPatView::Move2DGLnOnKeyDown(UINT nChar) {
    qorb::CToyMesh* piece = RealPiece(grainPiece);
    if (!piece || leftDown || piece->m_GLines2D.empty() || !m_gl.Initialized() || !IsArrowKey(nChar)) return false;
    const qorb::Pnt3 m = (piece->m_GLines2D[0].cpt[0] + piece->m_GLines2D[piece->m_GLines2D.size() - 1].cpt[1]) * 0.5;
    // A run starts from where the line is: a base left from another item would make it jump.
    if (keyMoveRestart || !keyMoveStep.IsOpen()) {
        keyMoveRestart = false;
        keyMoveOffset = qorb::Pnt3(0, 0, 0);
        keyMoveBase = grainDragPoint = m;
    }
    qorb::Pnt3 target;
    CPoint window;
    if (!KeyMoveTarget(nChar, m, target, window)) return false;
    // The line goes to the exact target: through the window pixel every press would round.
    if (std::abs(window.x - m_LastPt.x) + std::abs(window.y - m_LastPt.y) < 1)
        keyMoveRestart = true;
    else
        Move2DGrainLineTo(window, target);
    ShowStatusCoordinateInfo(target);
    Render();
    return true;
}

bool CPatView::Move3DGLnOnKeyDown(UINT nChar) {
    const int index = sel3DGrainLine[2];
    qorb::CToyMesh* piece = RealPiece(sel3DGrainLine[0]);
    if (!piece || leftDown || index < 0 || index >= int(piece->m_Arrows.size()) || !m_gl.Initialized() ||
        !IsArrowKey(nChar))
        return false;
    const qorb::cvector<qorb::Pnt3>& seg = piece->m_Arrows[unsigned(index)].seg2D;
    if (seg.size() < 2) return false;
    const qorb::Pnt3 m = (seg[0] + seg[1]) * 0.5;
    arrowGrabParam = 0.5;
    if (keyMoveRestart || !keyMoveStep.IsOpen()) {
        keyMoveRestart = false;
        keyMoveOffset = qorb::Pnt3(0, 0, 0);
        keyMoveBase = m;
    }
    qorb::Pnt3 target;
    CPoint window;
    if (!KeyMoveTarget(nChar, m, target, window)) return false;
    Adjust3DGLnOnMouseMove(window);
    ShowStatusCoordinateInfo(target);
    Render();
    return true;
}

bool CPatView::MoveGrainLinesOnKeyDown(UINT nChar) {
    CWyDoc* doc = GetDocument();
    // Control points and point marks take the keys first.
    if (!selCtrlPoints.empty() || (doc && doc->State().m_nSelMark >= 0)) return false;
    if (show3DGrainLines && sel3DGrainLine[1] >= 0 && sel3DGrainLine[2] >= 0) return Move3DGLnOnKeyDown(nChar);
    if (sel2DGrainLine >= 0) return Move2DGLnOnKeyDown(nChar);
    return false;
}
