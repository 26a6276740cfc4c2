// The shape tools of the 2D view: a rectangle from two corners, a circle from its centre and a point
// on it, an arc through three points, and the flounce tool's mode. Each adds its shape to the current
// piece as one undo step and then ends; their size labels read in the user's unit.
#include <cmath>
#include <cstdio>

#include "core/geometry/Loops.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

CString Format(const char* format, double a, double b = 0) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    return CString(text);
}

// A shape tool's command: ends the tool when it is on, else freezes the pattern editing and turns it
// on (true).
bool ToggleShapeTool(CPatView& v, int mode) {
    if (v.toolMode == mode) {
        v.toolMode = -1;
        return false;
    }
    v.FreezePatEditing(true, true);
    v.toolMode = mode;
    return true;
}

// The rectangle's size label, in the user's unit, at the middle of its two corners.
void LabelRectSize(CPatView& v, const CWyDoc& doc) {
    const double unit = doc.GetUnitScale() * doc.GetMeshScale();
    v.sizeLabel = Format("%.1f x %.1f", std::fabs(v.rectCorner2.x - v.rectCorner1.x) / unit,
                         std::fabs(v.rectCorner2.y - v.rectCorner1.y) / unit);
    v.sizeLabelPos = qorb::Pnt3((v.rectCorner1.x + v.rectCorner2.x) / 2, (v.rectCorner1.y + v.rectCorner2.y) / 2, 0);
}

// A click of the circle or arc tool: the current piece becomes the only selected one and the click
// counts as a step; none without a current piece (the click is refused).
qorb::CToyMesh* TakeShapeClick(CPatView& v) {
    CWyDoc* doc = v.GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    const int index = model ? model->GetSelUnwrappedMeshIdx() : -1;
    qorb::CToyMesh* piece = index != -1 ? doc->GetUnwrappedMesh(index) : nullptr;
    if (!piece) return nullptr;
    ++v.drawStep;
    model->ClearSelUnwrappedMeshIdxArr();
    v.selLines.clear();
    model->AddSelUnwrappedMeshIdx(index);
    v.leftDown = true;
    return piece;
}

// Starts the drawn curve afresh in the given mode, with the piece's generate mode, and shows it.
void RestartDrawnCurve(CPatView& v, const qorb::CToyMesh& piece, int mode) {
    v.drawSpline.ClearCtrlPt();
    v.drawSpline.SetSplineGenerateMd(piece.HasSeamBoundary() ? 2 : 0);
    v.drawSpline.ChangeMode(mode);
    v.drawPoints.clear();
    v.SetCurCursor();
    v.Render();
    v.ShowStatusMsg();
}

// Ends the circle tool and drops the curve drawn so far.
void EndCircleTool(CPatView& v) {
    v.drawSpline.ClearCtrlPt();
    v.drawPoints.clear();
    v.circleStep = false;
    v.toolMode = -1;
}

} // namespace

// ---- starters ----

void CPatView::OnTool2dDrawRectangle() {
    ToggleShapeTool(*this, 46);
    rectStarted = false;
    if (modelView) modelView->m_nSelNotch = -1;
    ShowStatusMsg();
    Render();
}

void CPatView::OnTool2dDrawCircle() {
    if (ToggleShapeTool(*this, 47)) circleStep = false;
    rectStarted = false;
    if (modelView) modelView->m_nSelNotch = -1;
    ShowStatusMsg();
    Render();
}

void CPatView::OnTool2dDrawArc() {
    if (ToggleShapeTool(*this, 48)) arcFirstSet = arcSecondSet = false;
    ShowStatusMsg();
    Render();
}

void CPatView::OnTool2dDrawFlounce() {
    ToggleShapeTool(*this, 49);
    ShowStatusMsg();
    Render();
}

// ---- rectangle (46) ----

bool CPatView::DrawRectOnLBDown(CPoint point) {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (!model) return false;
    const qorb::Pnt3 p = snapFlag ? snapPoint : ModelPoint(point);
    rectCorner2 = p;
    if (!rectStarted) {
        rectCorner1 = p;
        rectStarted = true;
        LabelRectSize(*this, *doc);
    } else {
        if ((p - rectCorner1).GetLength() < 0.1) return false;
        rectStarted = false;
        qorb::CToyMesh* piece = doc->GetUnwrappedMesh(model->GetSelUnwrappedMeshIdx());
        if (!piece) return false;
        const qorb::Pnt3 a = rectCorner1, c = rectCorner2;
        const qorb::Pnt3 corners[5] = {a, qorb::Pnt3(c.x, a.y, 0), c, qorb::Pnt3(a.x, c.y, 0), a};
        qorb::cvector<qorb::CSpline> sides(4);
        for (int i = 0; i < 4; ++i) {
            sides[i].ChangeMode(0);
            sides[i].AddCtrlPt(corners[i]);
            sides[i].AddCtrlPt(corners[i + 1]);
        }
        CommitDrawnSplines(piece, sides, true, false);
        toolMode = -1;
        UpdateLaidOutPatterns();
    }
    Render();
    ShowStatusMsg();
    return true;
}

bool CPatView::DrawRectOnRBDown(CPoint) {
    toolMode = -1;
    rectStarted = false;
    return true;
}

// ---- circle (47) ----

bool CPatView::DrawCircleOnLBDown(CPoint point) {
    // The command is offered only with a current piece; without one the click is refused.
    qorb::CToyMesh* piece = TakeShapeClick(*this);
    if (!piece) return false;
    const qorb::Pnt3 p = snapFlag ? snapPoint : ModelPoint(point);
    if (!circleStep) {
        circleStep = true;
        circleCentre = p;
        sizeLabel = Format("R=%.1f", 0.0);
        sizeLabelPos = qorb::Pnt3(circleCentre.x + 5.0, circleCentre.y, 10.0);
        RestartDrawnCurve(*this, *piece, 4);
        return true;
    }
    if (drawSpline.size() > 1) {
        drawSpline.ChangeMode(4);
        CommitDrawnSpline(piece, drawSpline, false, false);
        UpdateLaidOutPatterns();
    }
    drawStep = 0;
    EndCircleTool(*this);
    return true;
}

bool CPatView::DrawCircleOnRBDown(CPoint) {
    EndCircleTool(*this);
    return true;
}

// ---- arc (48) ----

bool CPatView::DrawArcOnLBDown(CPoint point) {
    qorb::CToyMesh* piece = TakeShapeClick(*this);
    if (!piece) return false;
    const qorb::Pnt3 p = snapFlag ? snapPoint : ModelPoint(point);
    if (!arcFirstSet) {
        arcFirstSet = true;
        arcPoint1 = p;
        RestartDrawnCurve(*this, *piece, 1);
        return true;
    }
    if (!arcSecondSet) {
        if ((p - arcPoint1).GetLength() > 0.1) {
            arcSecondSet = true;
            arcPoint2 = p;
        }
        RestartDrawnCurve(*this, *piece, 1);
        return true;
    }
    // The arc through the three clicks; three points in a line have none and the click is not taken.
    qorb::Pnt3 centre;
    qorb::cvector<qorb::Pnt3> arc;
    if (!GetArcCenter(arcPoint1, arcPoint2, p, centre, arc) || arc.size() < 2) return true;
    drawSpline.SetCtrlPointArr(arc);
    drawSpline.ChangeMode(1);
    CommitDrawnSpline(piece, drawSpline, false, false);
    arcFirstSet = arcSecondSet = false;
    toolMode = -1;
    drawPoints.clear();
    drawSpline.ClearCtrlPt();
    UpdateLaidOutPatterns();
    SetCurCursor();
    Render();
    return true;
}

bool CPatView::DrawArcOnRBDown(CPoint) {
    if (arcSecondSet)
        arcSecondSet = false;
    else if (arcFirstSet)
        arcFirstSet = false;
    else
        toolMode = -1;
    drawPoints.clear();
    drawSpline.ClearCtrlPt();
    return true;
}

// ---- previews ----

bool CPatView::DrawRectOnMouseMove(CPoint point) {
    CWyDoc* doc = GetDocument();
    if (!doc) return false;
    const qorb::Pnt3 p = ShapePoint(point);
    if (rectStarted) {
        rectCorner2 = p;
        LabelRectSize(*this, *doc);
    }
    return true;
}

bool CPatView::DrawCircleOnMouseMove(CPoint point) {
    CWyDoc* doc = GetDocument();
    if (!doc) return false;
    const qorb::Pnt3 p = ShapePoint(point);
    if (circleStep) {
        circleRadius = float((p - circleCentre).GetLength());
        sizeLabel = Format("R=%.1f", circleRadius / (doc->GetUnitScale() * doc->GetMeshScale()));
        sizeLabelPos = qorb::Pnt3(circleCentre.x + 5.0, circleCentre.y, 10.0);
        drawSpline.ClearCtrlPt();
        for (int k = 0; k <= 12; ++k) {
            const double a = k * kPi / 6;
            drawSpline.AddCtrlPt(circleCentre + qorb::Pnt3(circleRadius * std::cos(a), circleRadius * std::sin(a), 0));
        }
    }
    return true;
}

bool CPatView::DrawArcOnMouseMove(CPoint point) {
    CWyDoc* doc = GetDocument();
    if (!doc) return false;
    const qorb::Pnt3 p = ShapePoint(point);
    if (!arcFirstSet || !arcSecondSet) return true;
    drawSpline.ClearCtrlPt();
    qorb::Pnt3 centre(10000.0, 10000.0, 0);
    qorb::cvector<qorb::Pnt3> arc;
    double radius = 0;
    if (GetArcCenter(arcPoint1, arcPoint2, p, centre, arc) && !arc.empty())
        radius = (arc[0] - centre).GetLength();
    else
        centre = qorb::Pnt3(10000.0, 10000.0, 0);  // puts the label out of sight
    sizeLabel = Format("R=%.1f", radius / (doc->GetUnitScale() * doc->GetMeshScale()));
    sizeLabelPos = qorb::Pnt3(centre.x + 5.0, centre.y, 10.0);
    circleCentre = centre;
    circleRadius = float(radius);
    drawSpline.SetCtrlPointArr(arc);
    return true;
}
