// The 2D view's measuring tools that work on the lines of a piece: the snap of a measuring move, the
// angle of two lines (mode 9), the length between two points of a line (mode 11) and the length of
// piece lines with the lines sewn to them (mode 12).
#include <algorithm>

#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatMeasureUnits.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

bool Contains(const qorb::cvector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

// The clicked piece becomes the current and only selected one.
void MakeCurrentPiece(CPatView& v, qorb::ZModel& model, int index) {
    // Clearing comes first so that the list ends up with this one piece. The model's index, its
    // selection list and the view's currentMeshId have to name the same piece, as the tools read
    // them separately.
    model.ClearSelUnwrappedMeshIdxArr();
    model.SetSelUnwrappedMeshIdx(index);
    model.AddSelUnwrappedMeshIdx(index);
    v.currentMeshId = index;
}

// What a measuring click changed: the cursor, the prompt and the 2D view.
void ShowMeasureClick(CPatView& v) {
    v.SetCurCursor();
    v.ShowStatusMsg();
    v.Render();
}

} // namespace

// Returns null for a missed pick (-1), for the last entry of the mesh list and for anything past
// it, so a pick result can be passed straight in.
qorb::CToyMesh* CPatView::MeasuredPiece(int index) {
    qorb::ZModel* model = GetModel();
    return model && index >= 0 && index < model->GetUnwrappedMeshSize() - 1 ? model->GetUnwrappedMesh(index) : nullptr;
}

// Picks the line under the cursor on the current piece and, with snapping on, a point on it. True
// means only that snapPoint was set; after false a line may still have been picked and stand in
// selLines.
bool CPatView::PickForMeasure(CPoint point) {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDocument();
    qorb::CToyMesh* piece = model ? MeasuredPiece(model->GetSelUnwrappedMeshIdx()) : nullptr;
    // Mode 9 is kept out because it gathers its two lines in selLines over several clicks, and the
    // clear below would lose the first.
    if (!piece || !doc || point.x < 0 || point.y < 0 || toolMode == 9) return false;
    snapFlag = snapCtlPntFlag = false;
    selLines.clear();
    const int line = editEngine.PickSpline(point, false, piece);
    if (line < 0) return false;
    selLines.push_back(line);
    const bool snapping = toolMode == 8 || toolMode == 10 || toolMode == 11 || toolMode == 30;
    if (!doc->State().m_bSnap || !snapping) return false;
    // The order of preference is control point, then a point of the line's own division, then any
    // place on the line. Each is tried only if the one before found nothing.
    const int ctrl = editEngine.PickSplineCtrlPoint(point, piece, line);
    const int vertex = ctrl < 0 ? editEngine.PickLinePoint(point, piece, line) : -1;
    if (ctrl >= 0) {
        snapPoint = piece->GetSpline(line).p(ctrl);
        snapFlag = snapCtlPntFlag = true;
    } else if (vertex >= 0) {
        snapPoint = piece->GetLine(line).divPoints[vertex];
        snapFlag = snapCtlPntFlag = true;
    } else {
        int segment = -1;
        // Sets snapFlag but not snapCtlPntFlag. MeasurePartialLenOnLBDown tells the two cases
        // apart by this: only a hit on a definite point counts there as a snapped end.
        snapFlag = editEngine.SnapToSplineLine(point, piece, line, snapPoint, segment, toolMode == 11);
    }
    snapPoint.z = 0;
    return snapFlag;
}

// Gathers up to two lines of the current piece, one per click, and computes their angle when the
// second is there. A click on another piece only makes that piece current; its lines need clicks
// of their own.
bool CPatView::Measure2LnsAngleOnLBDown(CPoint point) {
    qorb::ZModel* model = GetModel();
    if (!model) return false;
    const qorb::Pnt3 p = ModelPoint(point);
    // The click goes into the first free slot, and the break keeps it from filling the others.
    // With all three taken it is not recorded.
    for (int i = 0; i < 3; ++i) {
        if (measurePointSet[i]) continue;
        measure.angleClicks[i] = p;
        measurePointSet[i] = measure.pointValid[i] = true;
        break;
    }
    const int hit = editEngine.PickPiece(point, false);
    if (hit != model->GetSelUnwrappedMeshIdx()) {
        // Another piece: it becomes the current one and the measurement starts there.
        Freeze2DMeasurement();
        selLines.clear();
        sel2DInfo.Clear();
        // A click beside every piece also comes here, as -1 differs from the current index. The
        // measurement is ended, but no piece is made current.
        if (MeasuredPiece(hit)) {
            MakeCurrentPiece(*this, *model, hit);
        }
        Render();
        RedrawModelView();
        return true;
    }
    qorb::CToyMesh* piece = MeasuredPiece(hit);
    if (!piece) return true;
    leftDown = true;
    const int line = editEngine.PickSpline(point, false, piece);
    if (line < 0) {
        // A plain click that hits no line drops the gathered lines, while with Shift they stay.
        if (!shiftDown && measureObjects.empty()) selLines.clear();
        editEngine.m_nCurIndex = -1;
    } else if (!Contains(selLines, line)) {
        // A line already gathered is not added again, so clicking the same line twice cannot pass
        // for two lines.
        selLines.push_back(line);
        editEngine.m_nCurIndex = line;
    }
    if (shiftDown && model->GetSelUnwrappedMeshIdxArr().size() > 1) selLines.clear();
    if (selLines.size() > 2) {
        const int last = selLines.back();
        selLines.clear();
        selLines.push_back(last);
    }
    // One line gives no angle yet. Its ends go into points 0 and 1, which ShowMeasureMessage draws
    // in mode 9, and the old value is emptied.
    if (selLines.size() == 1) {
        const qorb::CSpline& s = piece->GetSpline(selLines[0]);
        measure.linePointSet[0] = true;
        measure.linePointSet[1] = false;
        if (s.size() > 0) {
            measure.points[0] = s.p(0);
            measure.points[1] = s.pBack();
        }
        measureText = CString();
    } else if (selLines.size() == 2) {
        editEngine.ComputeAngleOf2Lines(measureText, measure.points, measureShown, measure.linePointSet,
                                        measure.angleClicks, selLines);
        // Frees the first two click slots, so the clicks for the next pair are recorded from slot
        // 0 again.
        measurePointSet[0] = measurePointSet[1] = false;
    }
    ShowMeasureClick(*this);
    RedrawModelView();
    return true;
}

// Takes the two ends of a stretch on one line, click by click, and measures between them once both
// lie on a common line. A click that changes the piece or misses the line sets no end.
bool CPatView::MeasurePartialLenOnLBDown(CPoint point) {
    qorb::ZModel* model = GetModel();
    if (!model) return true;
    leftDown = true;
    // snapPoint is used as it stands, so the snap state has to belong to the current cursor
    // position.
    const qorb::Pnt3 p = snapFlag ? snapPoint : ModelPoint(point);
    bool* set = measurePointSet;
    bool* valid = measure.pointValid;
    if (set[0] && set[1]) set[0] = set[1] = false;
    int slot = 0;
    while (slot < 3 && set[slot]) ++slot;
    if (slot < 3) {
        // A point closer than 1e-5 to the one before is not accepted. The test for slot 0 stands
        // first, as there is no earlier point to compare with.
        if (slot == 0 || (measure.points[slot - 1] - p).GetLength() >= 1e-5) {
            measure.points[slot] = p;
            set[slot] = valid[slot] = true;
        } else {
            valid[slot] = false;
        }
    }
    const int hit = editEngine.PickPiece(point, false);
    if (hit != model->GetSelUnwrappedMeshIdx()) {
        Freeze2DMeasurement();
        if (MeasuredPiece(hit)) {
            MakeCurrentPiece(*this, *model, hit);
        }
        Render();
        return true;
    }
    qorb::CToyMesh* piece = MeasuredPiece(hit);
    const int line = piece ? editEngine.PickSpline(point, false, piece) : -1;
    if (line < 0) {
        // Takes back the slot filled above, since a click off the line is not an end.
        if (slot < 3) set[slot] = valid[slot] = false;
        Render();
        return true;
    }
    if (selLines.empty()) selLines.push_back(line);
    else if (selLines.back() != line) selLines.back() = line;
    if (measure.linePointSet[0] && measure.linePointSet[1]) {
        // A click after a complete measurement starts the next one.
        Freeze2DMeasurement();
        // The reset would count this click as not made, but it is the first point of the new
        // measurement, so it is marked again.
        set[0] = true;
    }
    // The lines that have a control point under the cursor, else the picked line.
    auto linesAtCursor = [&] {
        qorb::cvector<int> lines, ctrl;
        // At a corner two lines share a control point and both are returned. That way an end set
        // on a corner can belong to either line, and the other end decides which one is measured.
        editEngine.PickSplinesByCtrlPoint(point, piece, false, lines, ctrl, false, false);
        if (lines.empty()) lines.push_back(line);
        return lines;
    };
    if (!measure.linePointSet[0]) {
        partialLengthPicks[0] = linesAtCursor();
        selLines.clear();
    }
    // Index of the end this click sets: 0 for the first, 1 when the first is already there.
    const int k = measure.linePointSet[0] ? 1 : 0;
    measure.lineWindowPoints[k] = point;
    int segment = -1;
    qorb::Pnt3 on;
    // The point is brought onto the line itself; if that fails, the cursor's model point stands
    // in.
    if (editEngine.SnapToSplineLine(point, piece, line, on, segment, true)) measure.linePoints[k] = on;
    else measure.linePoints[k] = ModelPoint(point);
    measure.lineSnapped[k] = snapFlag && snapCtlPntFlag;
    // A control point or division point found by the snap replaces the place on the line, so the
    // stretch starts or ends exactly there.
    if (measure.lineSnapped[k]) measure.linePoints[k] = snapPoint;
    measure.linePoints[k].z = 0;
    measure.linePointSet[k] = true;
    // Two ends at the same place give no length. Only the second is dropped, so the next click can
    // set it again.
    if (k == 1 && (measure.linePoints[1] - measure.linePoints[0]).GetLength() < 1e-6) measure.linePointSet[1] = false;
    if (measure.linePointSet[0] && measure.linePointSet[1]) {
        partialLengthPicks[1] = linesAtCursor();
        int common = -1;
        for (int l : partialLengthPicks[1])
            if (Contains(partialLengthPicks[0], l)) {
                common = l;
                break;
            }
        if (common >= 0) {
            // The first end's window position dates from an earlier click, and the view may have
            // been zoomed or moved since. It is projected again from the model point, which needs
            // the scene begun and the projection set. Without an initialised window the stored
            // pixel is used.
            CPoint first = measure.lineWindowPoints[0];
            if (m_gl.Initialized()) {
                m_gl.BeginScene();
                SetProjection();
                int x = first.x, y = first.y;
                double depth = 0;
                m_gl.Conv3Dto2D(&x, &y, &depth, &measure.linePoints[0]);
                m_gl.EndScene();
                first = CPoint(x, y);
            }
            if (editEngine.MeasurePartialLength(piece, common, first, point, measure.lineSnapped, measure.linePoints,
                                                measureText, measure.segments))
                measureShown = true;
        } else {
            // No line in common: measure on from the second end.
            measure.linePoints[0] = measure.linePoints[1];
            measure.lineWindowPoints[0] = measure.lineWindowPoints[1];
            measure.lineSnapped[0] = measure.lineSnapped[1];
            measure.linePointSet[1] = false;
            partialLengthPicks[0] = partialLengthPicks[1];
        }
    }
    ShowMeasureClick(*this);
    return true;
}

// A plain click measures one line together with the lines sewn to it; Shift clicks add lines, from
// other pieces too, to one sum. The sum comes from sel2DInfo, whose two lists name a line and its
// piece at the same position and have to grow together.
bool CPatView::MeasureSplLenOnLBDown(CPoint point) {
    qorb::ZModel* model = GetModel();
    if (!model) return false;
    const int hit = editEngine.PickPiece(point, false);
    qorb::CToyMesh* piece = MeasuredPiece(hit);
    if (!piece) return false;
    MakeCurrentPiece(*this, *model, hit);
    leftDown = true;
    const qorb::Pnt3 p = ModelPoint(point);
    const int line = editEngine.PickSpline(point, false, piece);
    if (!shiftDown) {
        if (line >= 0) {
            selLines.clear();
            sel2DInfo.Clear();
            selLines.push_back(line);
            sel2DInfo.lineIndices.push_back(line);
            sel2DInfo.pieceIndices.push_back(hit);
            // Filling the records makes ShowMeasureMessage draw a label for each of them instead
            // of the plain segments.
            editEngine.CollectSeamLengthInfos(hit, line, p, lengthRecords);
        }
        // After a miss this is -1, which skips the measuring below, so the earlier value stays.
        editEngine.m_nCurIndex = line;
    } else {
        if (line < 0) {
            if (measureObjects.empty()) selLines.clear();
        } else {
            if (Contains(selLines, line)) selLines.clear();
            selLines.push_back(line);
            bool known = false;
            for (size_t k = 0; k < sel2DInfo.lineIndices.size(); ++k)
                known = known || (sel2DInfo.lineIndices[k] == line && sel2DInfo.pieceIndices[k] == hit);
            if (!known) {
                sel2DInfo.lineIndices.push_back(line);
                sel2DInfo.pieceIndices.push_back(hit);
            }
            // The sum of the gathered lines is shown, not the partners of the first.
            lengthRecords.clear();
            editEngine.m_nCurIndex = line;
        }
        if (model->GetSelUnwrappedMeshIdxArr().size() > 1) selLines.clear();
    }
    const int cur = editEngine.m_nCurIndex;
    // The new line has to exist on the clicked piece; the value and the drawn segments are then
    // both made anew, so they agree.
    if (!selLines.empty() && cur >= 0 && cur < piece->GetLineSize()) {
        SetSplLenMeasureValue(piece);
        measureTextLabel.SetPosition(p);
        if (!sel2DInfo.lineIndices.empty()) {
            measure.segments.clear();
            qorb::cvector<int> pieces;
            for (int i : sel2DInfo.pieceIndices)
                if (!Contains(pieces, i)) pieces.push_back(i);
            for (int i : pieces) {
                qorb::cvector<int> lines;
                for (size_t k = 0; k < sel2DInfo.lineIndices.size(); ++k)
                    if (sel2DInfo.pieceIndices[k] == i) lines.push_back(sel2DInfo.lineIndices[k]);
                editEngine.CollectLineSegments(MeasuredPiece(i), lines, measure.segments);
            }
        }
    }
    ShowMeasureClick(*this);
    return true;
}

bool CPatView::SetSplLenMeasureValue(qorb::CToyMesh*) {
    CWyDoc* doc = GetDocument();
    if (!doc) return false;
    const CPatMeasureUnits units(*doc);
    double length = 0;
    // A listed piece that can no longer be found adds nothing to the sum.
    for (size_t k = 0; k < sel2DInfo.lineIndices.size() && k < sel2DInfo.pieceIndices.size(); ++k)
        if (const qorb::CToyMesh* piece = MeasuredPiece(sel2DInfo.pieceIndices[k]))
            length += piece->ObtainLengthOfSelLine(sel2DInfo.lineIndices[k]);
    // Converted and formatted once, after summing, so rounding does not build up from line to
    // line.
    measureText = units.Format(units.Length(length));
    measureShown = true;
    return true;
}
