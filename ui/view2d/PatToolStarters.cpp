// The commands that start the 2D view's measuring, text and align tools (their steps are the tools'
// own), and the click of the curve-library tool, which lays a chosen library curve between two ends of
// a piece's boundary lines.
#include "model/ZModel.h"
#include "core/draw/SplineDraw.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

// The six point flags and the finished flag of a measurement.
void ClearMeasurePoints(CPatView& v) {
    for (int i = 0; i < 3; ++i) v.measurePointSet[i] = v.measure.pointValid[i] = false;
    v.measureShown = false;
}

} // namespace

void CPatView::InitMeasureLengthOfLine() {
    if (toolMode == 12) {
        Freeze2DMeasurement();
        toolMode = -1;
        return;
    }
    FreezePatEditing(true, true);
    toolMode = 12;
    // A shape tool keeps its picks through FreezePatEditing; this tool starts without any.
    if (!selLines.empty()) {
        selLines.clear();
        Render();
    }
}

void CPatView::InitMeasure2PntDistance() {
    ClearMeasurePoints(*this);
    measureText = CString();
    if (toolMode == 8) {
        toolMode = -1;
        Freeze2DMeasurement();
    } else {
        FreezePatEditing(true, true);
        toolMode = 8;
    }
    Render();
}

void CPatView::InitMeasureLenPartialSpl() {
    ClearMeasurePoints(*this);
    if (toolMode == 11) {
        toolMode = -1;
        Freeze2DMeasurement();
        Render();
    } else {
        FreezePatEditing(true, true);
        toolMode = 11;
    }
    Render();
}

void CPatView::InitMeasureArea() {
    if (toolMode == 13) {
        Freeze2DMeasurement();
        Render();
        toolMode = -1;
    } else {
        FreezePatEditing(true, true);
        toolMode = 13;
    }
    Render();
}

void CPatView::InitMeasureAngleOf2Lns() {
    selLines.clear();
    ClearMeasurePoints(*this);
    measureText = CString();
    if (toolMode == 9) {
        toolMode = -1;
        Freeze2DMeasurement();
        Render();
    } else {
        FreezePatEditing(true, true);
        toolMode = 9;
    }
    Render();
}

void CPatView::InitMeasureAngleOf3Pnts() {
    ClearMeasurePoints(*this);
    measureText = CString();
    if (toolMode == 10) {
        toolMode = -1;
        Freeze2DMeasurement();
    } else {
        FreezePatEditing(true, true);
        toolMode = 10;
    }
    Render();
}

void CPatView::InitMeasureRuler() {
    if (toolMode == 30) {
        Freeze2DMeasurement();
        toolMode = -1;
        return;
    }
    FreezePatEditing(true, true);
    toolMode = 30;
    rulerState = 0;
    measure.linePointSet[0] = measure.linePointSet[1] = false;
    rulerVisible = true;
}

void CPatView::OnTool2DText() {
    if (toolMode == 14) {
        toolMode = -1;
        return;
    }
    FreezePatEditing(true, true);
    toolMode = 14;
    Render();
}

void CPatView::OnTool2DRotateX() {
    if (toolMode == 34) {
        toolMode = -1;
    } else {
        FreezePatEditing(true, true);
        toolMode = 34;
    }
    if (modelView) modelView->m_nSelNotch = -1;
    alignXShown = alignYShown = false;
    ShowStatusMsg();
    Render();
}

void CPatView::OnTool2DRotateY() {
    if (toolMode == 35) {
        toolMode = -1;
    } else {
        FreezePatEditing(true, true);
        toolMode = 35;
    }
    if (modelView) modelView->m_nSelNotch = -1;
    alignXShown = alignYShown = false;
    ShowStatusMsg();
    Render();
}

// ---- curve library (58) ----

void CPatView::AlignCurveOnLButtonDown(CPoint point) {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (!model) return;
    if (model->GetSelUnwrappedMeshIdxArr().size() != 1) {
        curvePickSpline = curvePickPiece = curvePickVertex = -1;
        return;
    }
    const int pieceIndex = model->GetSelUnwrappedMeshIdxArr()[0];
    qorb::CToyMesh* piece = doc->GetUnwrappedMesh(pieceIndex);
    if (!piece) return;
    const int spline = -1;  // MERGE-PICK
    (void)point;
    if (spline < 0 || spline >= piece->GetSplineSize()) return;
    const int vertex = -1;  // MERGE-PICK
    const int last = piece->GetSpline(spline).size() - 1;
    if (vertex < 0 || (vertex != 0 && vertex != last)) return;
    const qorb::Pnt3 p = piece->GetSpline(spline).p(vertex);
    auto holdFirst = [&] {
        arcPoint1 = p;
        curvePickPiece = pieceIndex;
        curvePickSpline = spline;
        curvePickVertex = vertex;
        Render();
    };
    if (curvePickPiece == -1 && curvePickVertex == -1) {
        holdFirst();
        return;
    }
    arcPoint2 = p;
    if (curvePickPiece != pieceIndex) {
        holdFirst();
        return;
    }
    if ((arcPoint1 - arcPoint2).GetLength() < 0.01) return;
    // Without a chosen curve there is nothing to lay; a curve without a chord has no direction to lay
    // it in and would only be moved, not fitted.
    if (!alignCurveSource || alignCurveSource->size() < 2 ||
        float((alignCurveSource->p(0) - alignCurveSource->pBack()).GetLength()) == 0.0f)
        return;
    qorb::CSpline curve = *alignCurveSource;
    AdjustCurve2Pts(curve, arcPoint1, arcPoint2);
    if (CommitDrawnSpline(piece, curve, false, false)) *alignCurveSource = curve;
    toolMode = -1;
    curvePickSpline = curvePickPiece = curvePickVertex = -1;
    Render();
}
