// Moving pieces by dragging (modes 0 and 28, and Alt with the right button in any mode) or with the
// arrow keys, the rubber band of the move tool, and zooming by dragging. With the seam chart or the
// layout open the selected pattern records move instead. A drag step moves only what moves; the undo
// step of the whole drag takes its summed move from the document's pending data, and the laid-out
// records of the moved pieces are rebuilt then, not on every step.
#include <algorithm>
#include <cmath>

#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatToolModes.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

bool Listed(const qorb::cvector<int>& list, int i) { return std::find(list.begin(), list.end(), i) != list.end(); }

// The ids of the selected records of a pattern list.
qorb::cvector<int> SelectedPatternIds(qorb::cvector<qorb::CPattern>& list) {
    qorb::cvector<int> ids;
    for (qorb::CPattern& p : list)
        if (p.GetSelectionStatus()) ids.push_back(p.m_MeshId);
    return ids;
}

} // namespace

bool CPatView::TransMeshOnLBDown(CPoint point) {
    measureObjects.clear();
    editEngine.m_nCurIndex = -1;
    qorb::ZModel* model = GetModel();
    currentMeshId = model ? editEngine.PickPiece(point, true) : -1;
    if (!model) return false;
    translateVector = qorb::Pnt3();
    qorb::cvector<int>& selected = model->GetSelUnwrappedMeshIdxArr();
    const qorb::Pnt3 p = ModelPoint(point);
    if (currentMeshId != -1) {
        if (shiftDown) {
            if (!Listed(selected, currentMeshId)) model->AddSelUnwrappedMeshIdx(currentMeshId);
        } else if (!Listed(selected, currentMeshId)) {
            model->ClearSelUnwrappedMeshIdxArr();
            model->AddSelUnwrappedMeshIdx(currentMeshId);
        }
        model->SetSelUnwrappedMeshIdx(currentMeshId);
        translateRef = p;
        translating = true;
        dragStarted = true;
    } else {
        dragStarted = false;
        if (toolMode == 0) {
            moveRect[0] = moveRect[1] = p;
            moving = true;
            model->SetSelUnwrappedMeshIdx(-1);
            model->ClearSelUnwrappedMeshIdxArr();
        }
    }
    SetCurCursor();
    Render();
    RedrawModelView();
    ShowStatusMsg();
    return true;
}

bool CPatView::TransMeshOnMouseMove(CPoint point) {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (!model) return false;
    selLines.clear();
    selCtrlPoints.clear();
    selCtrlIndices.clear();
    const qorb::Pnt3 p = ModelPoint(point);
    if (!dragStarted) translateRef = p;
    dragStarted = true;
    qorb::Pnt3 step = p - translateRef;
    step.z = 0;
    const qorb::cvector<int>& selected = model->GetSelUnwrappedMeshIdxArr();
    if (seamChartMode) {
        const bool all = KeyHeld(VK_MENU) && selected.empty();
        for (qorb::CPattern& pattern : model->m_SmctPatterns)
            if (all || pattern.GetSelectionStatus()) pattern.Translate(step);
    } else if (layoutMode) {
        for (qorb::CPattern& pattern : model->m_LayoutPatterns)
            if (pattern.GetSelectionStatus()) pattern.Translate(step);
    } else if (selected.empty()) {
        // Nothing selected moves everything shown (mode 28 with the left button, or any other drag).
        if (doc->State().m_EditPieces.empty()) {
            dragStarted = false;
            return false;
        }
        editEngine.TransAllMeshes(step);
    } else if (selected.size() == 1) {
        editEngine.TransCurMesh(step);
    } else {
        for (int i : selected)
            if (i >= 0 && i < model->GetUnwrappedMeshSize() - 1)
                if (qorb::CToyMesh* piece = model->GetUnwrappedMesh(i)) {
                    piece->Translate(step);
                    piece->CreateDirOfArrow2D();
                }
    }
    translateVector += step;
    if (toolMode == 27) rotateCentre += step;
    // A line being drawn goes along with the pieces.
    if (drawSpline.size() > 0) {
        for (qorb::Pnt3& q : drawSpline.GetCtrlPointArr()) q += step;
        for (qorb::Pnt3& q : drawPoints) q += step;
    }
    // With nothing selected every piece moved.
    if (IsMeasureMode(toolMode)) MoveMeasureMarks([&](qorb::Pnt3& q) { q += step; }, selected.empty());
    if (step.x * step.x + step.y * step.y > 1e-6) {
        piecesMoved = true;
        if (rightDown && !leftDown) piecesMovedByRight = true;
    }
    translateRef = p;
    ShowStatusMsg();
    Render();
    return true;
}

void CPatView::RecordMoveStep() {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    const qorb::Pnt3 move = translateVector;
    translateVector = qorb::Pnt3();
    dragStarted = false;
    if (!model || !piecesMoved) return;
    piecesMoved = piecesMovedByRight = false;
    if (!modelView) return;
    _PendingUndo& pending = doc->State().m_Pending;
    CModelEditEngine& engine = modelView->GetEditEngine();
    qorb::cvector<int> ids;
    if (seamChartMode) {
        ids = SelectedPatternIds(model->m_SmctPatterns);
        if (ids.empty() && KeyHeld(VK_MENU)) {
            for (qorb::CPattern& p : model->m_SmctPatterns) ids.push_back(p.m_MeshId);
        }
        if (ids.empty()) return;
        pending.chartMove = move;
        engine.RecordUndo(37, &ids);
    } else if (layoutMode) {
        ids = SelectedPatternIds(model->m_LayoutPatterns);
        if (ids.empty()) return;
        // The placement after the release moved the copy on: one undo takes both back.
        pending.layoutMove = move + doc->State().m_LayoutShift;
        doc->State().m_LayoutShift = qorb::Pnt3();
        engine.RecordUndo(40, &ids);
    } else {
        ids = MovedPieceIds();
        if (ids.empty()) return;
        pending.pieceMove = move;
        engine.RecordUndo(34, &ids);
        patternRefresh.MarkChanged(ids);
        UpdateLaidOutPatterns();
    }
    doc->modifyCount += 1;
}

bool CPatView::TransMeshOnLBUp(CPoint) {
    qorb::ZModel* model = GetModel();
    RecordMoveStep();
    if (moving && model) {
        moving = false;
        qorb::cvector<int> inside;
        editEngine.GetMeshesInRect(moveRect[0], moveRect[1], inside);
        model->ClearSelUnwrappedMeshIdxArr();
        for (int i : inside) model->AddSelUnwrappedMeshIdx(i);
        model->SetSelUnwrappedMeshIdx(inside.empty() ? -1 : inside.back());
        Render();
        RedrawModelView();
    }
    return true;
}

void CPatView::TransMeshOnKeyUp(unsigned key) {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (!model) return;
    // The released key counts with the arrows still held; the first of Left, Right, Up, Down wins.
    auto counts = [key](int vk) { return key == unsigned(vk) || KeyHeld(vk); };
    int dx = 0, dy = 0;
    if (counts(VK_LEFT)) dx = -1;
    else if (counts(VK_RIGHT)) dx = 1;
    else if (counts(VK_UP)) dy = -1;
    else if (counts(VK_DOWN)) dy = 1;
    else return;
    if (IsMeasureMode(toolMode)) Freeze2DMeasurement();
    qorb::Pnt3 step = ModelPoint(CPoint(dx, dy)) - ModelPoint(CPoint(0, 0));
    step.z = 0;
    rotateCentre += step;
    rotateCentreAtRelease += step;
    if (!modelView) return;
    _PendingUndo& pending = doc->State().m_Pending;
    CModelEditEngine& engine = modelView->GetEditEngine();
    if (!seamChartMode && !layoutMode) {
        const int cur = model->GetSelUnwrappedMeshIdx();
        if (model->GetSelUnwrappedMeshIdxArr().empty() || cur < 0 || cur >= model->GetUnwrappedMeshSize() - 1) return;
        qorb::CToyMesh* piece = model->GetUnwrappedMesh(cur);
        if (!piece) return;
        editEngine.TransCurMesh(step);
        qorb::cvector<int> ids;
        ids.push_back(piece->m_MeshId);
        pending.pieceMove = step;
        engine.RecordUndo(34, &ids);
        patternRefresh.MarkChanged(ids);
        UpdateLaidOutPatterns();
    } else if (layoutMode) {
        // The layout places the pattern again from where the key put it.
        // The step takes back the shift of the first pattern, measured at its first line point.
        qorb::cvector<int> ids;
        qorb::Pnt3 shift;
        for (int i = 0; i < int(model->m_LayoutPatterns.size()); ++i) {
            qorb::CPattern& pattern = model->m_LayoutPatterns[size_t(i)];
            if (!pattern.GetSelectionStatus()) continue;
            auto anchor = [&pattern] {
                for (const qorb::CLineArray2D& l : pattern.m_LineArr)
                    if (!l.segments.empty()) return qorb::Pnt3(l.segments[0].x, l.segments[0].y, 0);
                return qorb::Pnt3();
            };
            const qorb::Pnt3 before = anchor();
            model->CreatePL(i);
            if (ids.empty()) shift = anchor() - before;
            ids.push_back(pattern.m_MeshId);
        }
        if (ids.empty()) return;
        ShowLayoutFigures();
        pending.layoutMove = shift;
        engine.RecordUndo(40, &ids);
    } else {
        qorb::cvector<int> ids;
        for (qorb::CPattern& pattern : model->m_SmctPatterns)
            if (pattern.GetSelectionStatus()) {
                pattern.Translate(step);
                ids.push_back(pattern.m_MeshId);
            }
        if (ids.empty()) return;
        pending.chartMove = step;
        engine.RecordUndo(37, &ids);
    }
}

void CPatView::ZoomMeshOnMouseMove(CPoint point) {
    alignXShown = alignYShown = false;
    sel2DGrainLine = -1;
    sel3DGrainLine[0] = sel3DGrainLine[1] = sel3DGrainLine[2] = -1;
    selFeatureLine[0] = selFeatureLine[1] = selFeatureLine[2] = -1;
    if (CWyDoc* doc = GetDocument()) doc->State().m_nSelMark = -1;
    selLines.clear();
    selCtrlPoints.clear();
    selCtrlIndices.clear();
    ShowCursor(kHandCursor);
    const int dx = point.x - m_LastPt.x, dy = point.y - m_LastPt.y;
    // Down or right zooms in.
    m_dViewSize = std::max(m_dViewSize - (std::abs(dx) < std::abs(dy) ? dy : dx), kMinViewHeight);
    m_LastPt = point;
    Render();
}
