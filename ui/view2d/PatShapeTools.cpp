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

} // namespace

// ---- starters ----

void CPatView::OnTool2dDrawRectangle() {
    if (toolMode == 46) {
        toolMode = -1;
    } else {
        FreezePatEditing(true, true);
        toolMode = 46;
    }
    rectStarted = false;
    if (modelView) modelView->m_nSelNotch = -1;
    ShowStatusMsg();
    Render();
}

void CPatView::OnTool2dDrawCircle() {
    if (toolMode == 47) {
        toolMode = -1;
    } else {
        FreezePatEditing(true, true);
        toolMode = 47;
        circleStep = false;
    }
    rectStarted = false;
    if (modelView) modelView->m_nSelNotch = -1;
    ShowStatusMsg();
    Render();
}

void CPatView::OnTool2dDrawArc() {
    if (toolMode == 48) {
        toolMode = -1;
    } else {
        FreezePatEditing(true, true);
        toolMode = 48;
        arcFirstSet = arcSecondSet = false;
    }
    ShowStatusMsg();
    Render();
}

void CPatView::OnTool2dDrawFlounce() {
    if (toolMode == 49) {
        toolMode = -1;
    } else {
        FreezePatEditing(true, true);
        toolMode = 49;
    }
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
        const double unit = doc->GetUnitScale() * doc->GetMeshScale();
        sizeLabel = Format("%.1f x %.1f", std::fabs(rectCorner2.x - rectCorner1.x) / unit,
                           std::fabs(rectCorner2.y - rectCorner1.y) / unit);
        sizeLabelPos = qorb::Pnt3((rectCorner1.x + rectCorner2.x) / 2, (rectCorner1.y + rectCorner2.y) / 2, 0);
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
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    const int index = model ? model->GetSelUnwrappedMeshIdx() : -1;
    qorb::CToyMesh* piece = index != -1 ? doc->GetUnwrappedMesh(index) : nullptr;
    // The command is offered only with a current piece; without one the click is refused.
    if (!piece) return false;
    ++drawStep;
    model->ClearSelUnwrappedMeshIdxArr();
    selLines.clear();
    model->AddSelUnwrappedMeshIdx(index);
    leftDown = true;
    const qorb::Pnt3 p = snapFlag ? snapPoint : ModelPoint(point);
    if (!circleStep) {
        circleStep = true;
        circleCentre = p;
        sizeLabel = Format("R=%.1f", 0.0);
        sizeLabelPos = qorb::Pnt3(circleCentre.x + 5.0, circleCentre.y, 10.0);
        drawSpline.ClearCtrlPt();
        drawSpline.SetSplineGenerateMd(piece->HasSeamBoundary() ? 2 : 0);
        drawSpline.ChangeMode(4);
        drawPoints.clear();
        SetCurCursor();
        Render();
        ShowStatusMsg();
        return true;
    }
    if (drawSpline.size() > 1) {
        drawSpline.ChangeMode(4);
        CommitDrawnSpline(piece, drawSpline, false, false);
        UpdateLaidOutPatterns();
    }
    drawStep = 0;
    drawSpline.ClearCtrlPt();
    drawPoints.clear();
    circleStep = false;
    toolMode = -1;
    return true;
}

bool CPatView::DrawCircleOnRBDown(CPoint) {
    drawPoints.clear();
    drawSpline.ClearCtrlPt();
    circleStep = false;
    toolMode = -1;
    return true;
}

// ---- arc (48) ----

bool CPatView::DrawArcOnLBDown(CPoint point) {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    const int index = model ? model->GetSelUnwrappedMeshIdx() : -1;
    qorb::CToyMesh* piece = index != -1 ? doc->GetUnwrappedMesh(index) : nullptr;
    if (!piece) return false;
    ++drawStep;
    model->ClearSelUnwrappedMeshIdxArr();
    selLines.clear();
    model->AddSelUnwrappedMeshIdx(index);
    leftDown = true;
    const qorb::Pnt3 p = snapFlag ? snapPoint : ModelPoint(point);
    auto resetDrawing = [&] {
        drawSpline.ClearCtrlPt();
        drawSpline.SetSplineGenerateMd(piece->HasSeamBoundary() ? 2 : 0);
        drawSpline.ChangeMode(1);
        drawPoints.clear();
        SetCurCursor();
        Render();
        ShowStatusMsg();
    };
    if (!arcFirstSet) {
        arcFirstSet = true;
        arcPoint1 = p;
        resetDrawing();
        return true;
    }
    if (!arcSecondSet) {
        if ((p - arcPoint1).GetLength() > 0.1) {
            arcSecondSet = true;
            arcPoint2 = p;
        }
        resetDrawing();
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
        const double unit = doc->GetUnitScale() * doc->GetMeshScale();
        sizeLabel = Format("%.1f x %.1f", std::fabs(rectCorner2.x - rectCorner1.x) / unit,
                           std::fabs(rectCorner2.y - rectCorner1.y) / unit);
        sizeLabelPos = qorb::Pnt3((rectCorner1.x + rectCorner2.x) / 2, (rectCorner1.y + rectCorner2.y) / 2, 0);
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
