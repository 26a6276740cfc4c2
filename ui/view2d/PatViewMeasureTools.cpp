// The 2D view's point measuring tools: distance of two points (mode 8), angle of three points
// (mode 10), area of a piece (mode 13) and the ruler (mode 30), with the right click of every
// measuring mode and the dispatch of their clicks and moves. They never change the design.
#include <cmath>

#include "core/mesh/GeoAngles.h"
#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatMeasureUnits.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

// Two clicks closer than this are one point.
constexpr double kSamePoint = 1e-5;

double Dist(const qorb::Pnt3& a, const qorb::Pnt3& b) { return (b - a).GetLength(); }

} // namespace

void CPatView::MeasureStepOnLBDown(unsigned nFlags, CPoint point) {
    switch (toolMode) {
    case 8: Measure2PntDisOnLBDown(point); break;
    case 9: Measure2LnsAngleOnLBDown(point); break;
    case 10: Measure3PntsAngleOnLBDown(point); break;
    case 11: MeasurePartialLenOnLBDown(point); break;
    case 12: MeasureSplLenOnLBDown(point); break;
    case 13: MeasureAreaOnLBDown(point); break;
    case 30: MeasureRulerOnLBDown(nFlags, point); break;
    default: break;
    }
}

void CPatView::MeasureStepOnMouseMove(CPoint point) {
    PickForMeasure(point);
    switch (toolMode) {
    case 8: Measure2PntDisOnMouseMove(point); break;
    case 10: Measure3PntsAngleOnMouseMove(point); break;
    case 30: MeasureRulerOnMouseMove(point); break;
    default: break;
    }
}

bool CPatView::Measure2PntDisOnLBDown(CPoint point) {
    selLines.clear();
    const qorb::Pnt3 p = snapFlag ? snapPoint : ModelPoint(point);
    qorb::Pnt3* pts = measure.points;
    bool* valid = measure.pointValid;
    if (measurePointSet[0] == measurePointSet[1]) {
        pts[0] = pts[1] = pts[2] = p;
        for (bool& s : measurePointSet) s = false;
        valid[1] = valid[2] = false;
        measureText = CString();
    }
    if (!measurePointSet[0]) {
        pts[0] = p;
        measurePointSet[0] = valid[0] = true;
    } else if (Dist(p, pts[0]) < kSamePoint) {
        valid[1] = false;  // the second point on the first is no distance
    } else {
        pts[1] = p;
        measurePointSet[1] = valid[1] = true;
    }
    SetCurCursor();
    ShowStatusMsg();
    Render();
    return true;
}

bool CPatView::Measure2PntDisOnMouseMove(CPoint point) {
    if (!measurePointSet[0]) return true;
    measureTextLabel.SetPosition(measure.points[0]);
    measureShown = true;
    if (!KeyHeld(VK_MENU) && !measurePointSet[1]) {
        const qorb::Pnt3 p = snapFlag ? snapPoint : ModelPoint(point);
        if (Dist(p, measure.points[0]) > kSamePoint) {
            measure.points[1] = p;
            measure.pointValid[1] = true;
        }
    }
    editEngine.ComputeDisOf2Points(measure.points, measure.pointValid, measureText);
    return true;
}

bool CPatView::Measure3PntsAngleOnLBDown(CPoint point) {
    selLines.clear();
    const qorb::Pnt3 p = snapFlag ? snapPoint : ModelPoint(point);
    qorb::Pnt3* pts = measure.points;
    bool* valid = measure.pointValid;
    if (measurePointSet[0] && measurePointSet[1] && measurePointSet[2]) {
        for (int i = 0; i < 3; ++i) {
            measurePointSet[i] = valid[i] = false;
            pts[i] = p;
        }
        measureText = CString();
    }
    int slot = 0;
    while (slot < 3 && measurePointSet[slot]) ++slot;
    if (slot == 0) {
        pts[0] = p;
        measurePointSet[0] = valid[0] = true;
    } else if (slot < 3 && Dist(p, pts[slot - 1]) >= kSamePoint) {
        pts[slot] = p;
        measurePointSet[slot] = valid[slot] = true;
    }
    SetCurCursor();
    ShowStatusMsg();
    Render();
    return true;
}

bool CPatView::Measure3PntsAngleOnMouseMove(CPoint point) {
    if (!measurePointSet[0]) return true;
    measureTextLabel.SetPosition(measure.points[1]);
    measureShown = true;
    if (!KeyHeld(VK_MENU)) {
        const qorb::Pnt3 p = snapFlag ? snapPoint : ModelPoint(point);
        // The cursor is the next point not yet clicked.
        const int k = !measurePointSet[1] ? 1 : !measurePointSet[2] ? 2 : 0;
        if (k > 0 && Dist(p, measure.points[k - 1]) > kSamePoint) {
            measure.points[k] = p;
            measure.pointValid[k] = true;
        }
    }
    editEngine.ComputeAngleOf3Points(measure.points, measure.pointValid, measureText);
    return true;
}

bool CPatView::MeasureAreaOnLBDown(CPoint point) {
    selLines.clear();
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDocument();
    if (!model || !doc) return false;
    const qorb::Pnt3 p = ModelPoint(point);
    // The piece on top under the cursor, the current one not preferred: the click sets the current
    // piece anew either way.
    model->SetSelUnwrappedMeshIdx(-1);
    const int hit = editEngine.PickPiece(point, false);
    Freeze2DMeasurement();
    model->ClearSelUnwrappedMeshIdxArr();
    qorb::CToyMesh* piece = hit >= 0 && hit < model->GetUnwrappedMeshSize() - 1 ? model->GetUnwrappedMesh(hit) : nullptr;
    if (!piece) {
        measureShown = false;
        model->SetSelUnwrappedMeshIdx(-1);
    } else {
        model->SetSelUnwrappedMeshIdx(hit);
        model->AddSelUnwrappedMeshIdx(hit);
        const CPatMeasureUnits units(*doc);
        measureText = units.Format(units.Area(piece->Get2DArea()));
        measure.linePoints[0] = p;
        measureShown = true;
    }
    currentMeshId = model->GetSelUnwrappedMeshIdx();
    SetCurCursor();
    ShowStatusMsg();
    Render();
    if (modelView) modelView->Render();
    return true;
}

void CPatView::SetRulerMeasureValue(qorb::cvector<double>& values) {
    CWyDoc* doc = GetDocument();
    const double scale = doc ? doc->GetMeshScale() : 1.0;
    const double dx = measure.linePoints[1].x - measure.linePoints[0].x;
    const double dy = measure.linePoints[1].y - measure.linePoints[0].y;
    constexpr double kPi = 3.141592653589793;
    double angle = ComputeAngleBetweenVectorAndXAxis(qorb::Pnt2(dx, dy));
    if (angle < 0) angle += kPi;
    else if (angle > kPi) angle -= kPi;
    values.clear();
    values.push_back(std::sqrt(dx * dx + dy * dy) / scale);
    values.push_back(std::fabs(dx) / scale);
    values.push_back(std::fabs(dy) / scale);
    values.push_back(angle);
}

namespace {

// The ruler's point: the depth read at the window point, on the pattern plane.
qorb::Pnt3 RulerPoint(CPatView& v, CPoint point) {
    Cgl& gl = v.GetGL();
    if (!gl.Initialized()) return qorb::Pnt3();
    gl.BeginScene();
    v.SetProjection();
    qorb::Pnt3 p = gl.Conv2Dto3D(point.x, point.y);
    gl.EndScene();
    p.z = 0;
    return p;
}

} // namespace

bool CPatView::MeasureRulerOnLBDown(unsigned, CPoint point) {
    selLines.clear();
    qorb::Pnt3 p = RulerPoint(*this, point);
    if (snapFlag) p = snapPoint;
    if (rulerState < 0) return true;
    if (rulerState == 0 || rulerState == 2) {
        measure.linePoints[0] = p;
        measure.linePointSet[0] = true;
        measure.linePointSet[1] = false;
        measure.rulerComplete = false;
        rulerState = 1;
    } else if (rulerState == 1) {
        // The value is that of the point clicked, also when no move brought the second end there.
        measure.linePoints[1] = p;
        qorb::cvector<double> values;
        SetRulerMeasureValue(values);
        for (size_t i = 0; i < values.size(); ++i) measureValues[i] = values[i];
        measure.linePointSet[1] = true;
        measure.rulerComplete = true;
        rulerState = 2;
        measureTextLabel.SetPosition(qorb::Pnt3(p.x, p.y, 0));
        if (CWyDoc* doc = GetDocument()) {
            const CPatMeasureUnits units(*doc);
            measureText = units.Format(values[0] / units.unitScale);
        }
        measureShown = true;
    }
    SetCurCursor();
    ShowStatusMsg();
    Render();
    return true;
}

bool CPatView::MeasureRulerOnMouseMove(CPoint point) {
    const qorb::Pnt3 p = RulerPoint(*this, point);
    if (KeyHeld(VK_MENU)) {
        measure.linePointSet[0] = measure.linePointSet[1] = false;
        rulerState = 0;
    } else if (measure.linePointSet[0] && rulerState == 1) {
        measure.linePoints[1] = snapFlag ? snapPoint : p;
        measure.linePointSet[1] = true;
    }
    return true;
}

void CPatView::MeasureOnRButtonDown(unsigned, CPoint point) {
    const qorb::Pnt3 p = ModelPoint(point);
    snapFlag = snapCtlPntFlag = false;
    const bool alt = KeyHeld(VK_MENU);
    bool* set = measurePointSet;
    bool* valid = measure.pointValid;
    switch (alt && toolMode >= 8 && toolMode <= 13 ? -1 : toolMode) {
    case 8:
    case 11:
        if (!set[0] && !set[1]) {
            toolMode = -1;
        } else if (!set[1]) {
            // Back to no point.
            measure.linePointSet[0] = measure.linePointSet[1] = false;
            selLines.clear();
            set[0] = set[1] = valid[0] = valid[1] = false;
            measureText = CString();
            measure.points[0] = measure.points[1] = toolMode == 8 ? p : qorb::Pnt3(0, 0, 0);
        } else {
            // Back to the first point.
            measure.points[1] = measure.points[0];
            set[0] = valid[0] = true;
            set[1] = valid[1] = false;
            measure.linePointSet[0] = true;
            measure.linePointSet[1] = false;
            selLines.clear();
            measureText = CString();
        }
        break;
    case 10:
        if (!set[0] || (set[1] && set[2])) {
            toolMode = -1;
            Freeze2DMeasurement();
        } else if (set[1] && valid[0]) {
            // Back to the first point, the cursor's point as the second.
            set[1] = set[2] = valid[1] = valid[2] = false;
            measure.points[1] = p;
            valid[1] = true;
            measure.linePointSet[0] = measure.linePointSet[1] = false;
            selLines.clear();
            measureText = CString();
        } else {
            Freeze2DMeasurement();
        }
        break;
    case 9:
        if (!measure.linePointSet[0] || measure.linePointSet[1]) toolMode = -1;
        Freeze2DMeasurement();
        break;
    case 12:
    case 13:
        toolMode = -1;
        Freeze2DMeasurement();
        break;
    case 30:
        --rulerState;
        if (rulerState == 1) {
            measure.linePointSet[1] = false;
            measure.rulerComplete = false;
        } else if (rulerState == 0) {
            measure.linePointSet[0] = measure.linePointSet[1] = false;
        } else {
            toolMode = -1;
            measure.linePointSet[0] = measure.linePointSet[1] = false;
            measure.rulerComplete = false;
            Freeze2DMeasurement();
        }
        break;
    default: break;
    }
    Render();
}
