// The line, spline and free-hand spline tools of the 2D view: their clicks, the right-button steps and
// the commit that every drawing tool shares, which adds what was drawn to the piece as one undo step.
#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"
#include "ui/view2d/PieceLineAdd.h"
#include "ui/view3d/ModelView.h"

namespace {

// Two clicks closer than this are the same point.
constexpr double kSamePoint = 0.0001;

// A click of the line or spline tool: the current piece (its index) stays the only selected one, no
// line stays selected, and the click counts as a drawing step.
int TakeDrawClick(CPatView& v, qorb::ZModel& model) {
    const int index = model.GetSelUnwrappedMeshIdx();
    v.selLines.clear();
    ++v.drawStep;
    model.ClearSelUnwrappedMeshIdxArr();
    if (index >= 0) model.AddSelUnwrappedMeshIdx(index);
    return index;
}

// Adds a clicked point to the curve being drawn; false when it repeats the curve's last point.
bool TakeDrawnPoint(CPatView& v, const qorb::Pnt3& p) {
    if (v.drawSpline.size() > 0 && (p - v.drawSpline.pBack()).GetLength() < kSamePoint) return false;
    v.selCtrlPoints.push_back(p);
    return true;
}

} // namespace

bool CPatView::CommitDrawnSplines(qorb::CToyMesh* piece, qorb::cvector<qorb::CSpline>& splines, bool setGenerateMode,
                                  bool selectNew) {
    CWyDoc* doc = GetDocument();
    if (!doc || !piece || !modelView || splines.empty()) return false;
    CPatEditStep step;
    qorb::cvector<int> ids;
    ids.push_back(piece->m_MeshId);
    if (!step.Begin(doc, &modelView->GetEditEngine(), ids, &patternRefresh)) return false;
    step.Stage(CPatEditStep::kLines, 44);
    // Lines drawn on a piece with seam allowances count among them (the allowance rebuild reads mode 2).
    const int generate = piece->HasSeamBoundary() ? 2 : 0;
    for (qorb::CSpline& spl : splines) {
        if (setGenerateMode) spl.SetSplineGenerateMd(generate);
        AddSplineWithLine(*piece, spl);
        if (selectNew && piece->GetSplineSize() > 0) {
            selLines.clear();
            selLines.push_back(piece->GetSplineSize() - 1);
        }
    }
    if (!step.Commit()) return false;
    doc->modifyCount += 1;
    return true;
}

bool CPatView::CommitDrawnSpline(qorb::CToyMesh* piece, const qorb::CSpline& spline, bool setGenerateMode,
                                 bool selectNew) {
    qorb::cvector<qorb::CSpline> one;
    one.push_back(spline);
    return CommitDrawnSplines(piece, one, setGenerateMode, selectNew);
}

// ---- line tool (2) ----

bool CPatView::DrawLineOnLBDown(CPoint point) {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (!model) return false;
    qorb::CToyMesh* piece = doc->GetUnwrappedMesh(TakeDrawClick(*this, *model));
    if (!piece) return false;
    leftDown = true;
    qorb::Pnt3 p = snapPoint;
    if (!snapFlag) p = mousePoint = ModelPoint(point);
    if (!TakeDrawnPoint(*this, p)) return false;
    if (snappedToLine && drawSpline.size() == 1) {
        // The line would run along the spline its start lies on: it starts here instead.
        drawSpline.ClearCtrlPt();
        drawSpline.AddCtrlPt(p);
        drawPoints.clear();
        snappedToLine = false;
    } else {
        drawSpline.ChangeMode(0);
        drawSpline.AddCtrlPt(p);
        drawPoints.push_back(p);
        if (drawSpline.size() >= 2) {
            CommitDrawnSpline(piece, drawSpline, true, true);
            selCtrlPoints.clear();
            drawSpline.ClearCtrlPt();
            drawSpline.AddCtrlPt(p);
            drawPoints.clear();
        }
    }
    SetCurCursor();
    Render();
    RedrawModelView();
    ShowStatusMsg();
    return true;
}

bool CPatView::DrawLineOnRBDown(CPoint) {
    drawStep = 0;
    if (KeyHeld(VK_MENU)) return false;
    if (drawSpline.size() > 0) {
        drawSpline.ClearCtrlPt();
        drawPoints.clear();
        lengthRecords.clear();
    } else {
        toolMode = -1;
        lengthRecords.clear();
    }
    return true;
}

// ---- spline tool (1) ----

bool CPatView::DrawSplineOnLBDown(CPoint point) {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (!model) return false;
    TakeDrawClick(*this, *model);
    leftDown = true;
    qorb::Pnt3 p = snapPoint;
    if (!snapFlag) p = mousePoint = ModelPoint(point);
    if (!TakeDrawnPoint(*this, p)) return false;
    if (toolMode == 1) {
        // The preview may show the curve closed while the cursor rests on its first point; it is
        // still the open curve being drawn.
        const bool open = drawSpline.GetMode() == 1 || drawSpline.GetMode() == 4;
        if (open && drawSpline.size() > 0 && (p - drawSpline.p(0)).GetLength() < kSamePoint) {
            drawSpline.ChangeMode(4);
            drawSpline.AddCtrlPt(p);
            drawPoints.clear();
            DrawSplineOnRBUp();
        } else {
            drawSpline.ChangeMode(1);
            drawSpline.AddCtrlPt(p);
            drawPoints = drawSpline.GetCtrlPointArr();
        }
    }
    SetCurCursor();
    Render();
    RedrawModelView();
    ShowStatusMsg();
    return true;
}

bool CPatView::DrawSplineOnRBUp() {
    if (KeyHeld(VK_MENU) || toolMode == 47 || toolMode == 48 || toolMode == 49) return false;
    if (!IsHasSelUnwrappedMesh()) return true;
    if (drawSpline.size() > 1) {
        CWyDoc* doc = GetDocument();
        qorb::CToyMesh* piece = doc ? doc->GetUnwrappedMesh(GetSelUnwrappedMeshIdx()) : nullptr;
        if ((drawSpline.p(0) - drawSpline.pBack()).GetLength() < kSamePoint)
            drawSpline.ChangeMode(4);
        else if (drawSpline.GetMode() == 4)
            drawSpline.ChangeMode(1);  // closed only in the preview: its last point is a real one
        CommitDrawnSpline(piece, drawSpline, true, true);
    } else if (drawSpline.size() == 0) {
        toolMode = -1;
    }
    drawStep = 0;
    drawSpline.ClearCtrlPt();
    drawPoints.clear();
    lengthRecords.clear();
    return true;
}

// ---- free-hand spline (45) ----

bool CPatView::DrawFreeSplineOnLBDown(CPoint) {
    freeSplineTrail.clear();
    return true;
}

bool CPatView::DrawFreeSplineOnMouseMove(CPoint point) {
    if (!leftDown) return false;
    freeSplineTrail.push_back(ModelPoint(point));
    return true;
}

bool CPatView::DrawFreeSplineOnRBDown(CPoint) {
    toolMode = -1;
    freeSplineTrail.clear();
    return true;
}

bool CPatView::DrawFreeSplineOnLBUp(CPoint) {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    const int index = model ? model->GetSelUnwrappedMeshIdx() : -1;
    qorb::CToyMesh* piece = index >= 0 ? doc->GetUnwrappedMesh(index) : nullptr;
    if (!piece || freeSplineTrail.empty()) return true;
    qorb::CSpline curve;
    const bool fitted = CPatEditEngine::FitFreeSpline(freeSplineTrail, curve);
    freeSplineTrail.clear();
    if (!fitted) return true;
    if (curve.size() > 1 && (curve.p(0) - curve.pBack()).GetLength() < kSamePoint) curve.ChangeMode(4);
    // A closed fit has no repeated end point; the piece takes one off a closed curve it is given.
    if (curve.GetMode() == 4 && curve.size() > 0 && (curve.p(0) - curve.pBack()).GetLength() >= kSamePoint)
        curve.AddCtrlPt(curve.p(0));
    CommitDrawnSpline(piece, curve, false, false);
    return true;
}

void CPatView::OnTool2dDrawFreehandSpline() {
    if (toolMode == 45) {
        toolMode = -1;
    } else {
        FreezePatEditing(true, true);
        toolMode = 45;
    }
    if (modelView) modelView->m_nSelNotch = -1;
    ShowStatusMsg();
    Render();
}
