// Where the next click of a drawing tool lands: the mouse-move steps of the line, spline and shape
// tools find the point on the current piece's lines (or on the horizontal or vertical through the
// start point) that the cursor aims at. The click takes the snap point when the snap flag is set.
#include <algorithm>
#include <cmath>

#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"

namespace {

bool Listed(const qorb::cvector<int>& list, int i) { return std::find(list.begin(), list.end(), i) != list.end(); }

// The current piece when the view may snap on it; null without one.
qorb::CToyMesh* SnapPiece(CPatView& v) {
    CWyDoc* doc = v.GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    return model ? doc->GetUnwrappedMesh(model->GetSelUnwrappedMeshIdx()) : nullptr;
}

// The window pixel where a model point is drawn (rounded, as the picks take it).
CPoint WindowPoint(CPatView& v, const qorb::Pnt3& p) {
    Cgl& gl = v.GetGL();
    if (!gl.Initialized()) return CPoint(0, 0);
    gl.BeginScene();
    v.SetProjection();
    qorb::Pnt3 win;
    gl.Conv3Dto2D(&win, &p);
    gl.EndScene();
    return CPoint(int(std::lround(win.x)), int(std::lround(win.y)));
}

// On spline s of the piece: its control point (controlPoint tells), else a vertex of its line record,
// else the nearest point of that line.
void SnapOnSpline(CPatView& v, CPoint cursor, qorb::CToyMesh* piece, int s, bool& controlPoint) {
    CPatEditEngine& e = v.editEngine;
    controlPoint = false;
    const int c = e.PickSplineCtrlPoint(cursor, piece, s);
    if (c >= 0 && c < piece->GetSpline(s).size()) {
        v.snapPoint = piece->GetSpline(s).p(c);
        v.snapFlag = v.snapCtlPntFlag = controlPoint = true;
        return;
    }
    const int k = e.PickLinePoint(cursor, piece, s);
    if (k >= 0 && k < int(piece->GetLine(s).divPoints.size())) {
        v.snapPoint = piece->GetLine(s).divPoints[size_t(k)];
        v.snapFlag = v.snapCtlPntFlag = true;
        return;
    }
    int segment = -1;
    v.snapFlag = e.SnapToSplineLine(cursor, piece, s, v.snapPoint, segment, false);
}

// The ends of feature lines and grain lines under the cursor take the snap over.
void SnapOnLineEnds(CPatView& v, CPoint cursor, qorb::CToyMesh* piece) {
    CPatEditEngine& e = v.editEngine;
    qorb::Pnt3 p;
    int index = -1, end = -1;
    if (v.showFeatureLines && v.showCtrlPoints && e.PickFeatureLineEnd(cursor, piece, index, end, p) &&
        (end == 0 || end == 1)) {
        v.snapPoint = p;
        v.snapFlag = v.snapCtlPntFlag = true;
    }
    if (v.show3DGrainLines && v.showCtrlPoints) {
        end = -1;
        if (e.Pick3DGrainLineEnd(cursor, piece, index, end, p) && (end == 0 || end == 1)) {
            v.snapPoint = p;
            v.snapFlag = v.snapCtlPntFlag = true;
        }
        int part = -1;
        if (e.Pick2DGrainLineEnd(cursor, piece, part, p) && (part == 0 || part == 1)) {
            v.snapPoint = p;
            v.snapFlag = v.snapCtlPntFlag = true;
        }
    }
}

// The first point of the drawing becomes the reference of the axis alignment; when the cursor lies
// near its horizontal or vertical the snap is the aligned point, and the cursor moves onto that axis
// for the snaps on lines that follow.
void AlignToAxis(CPatView& v, CPoint& cursor) {
    v.axisRefPoint = v.drawSpline.p(0);
    qorb::Pnt3 aligned, step;
    v.aidLinesValid = v.editEngine.SnapToAxisOfPoint(v.axisRefPoint, cursor, v.editEngine.m_dPickSize, aligned, step);
    if (!v.aidLinesValid) return;
    v.axisStep = step;
    v.snapPoint = aligned;
    v.snapFlag = true;
    v.snapCtlPntFlag = false;
    const CPoint a = WindowPoint(v, aligned), r = WindowPoint(v, v.axisRefPoint);
    if (std::abs(cursor.y - r.y) < std::abs(cursor.x - r.x))
        cursor.y = a.y;
    else
        cursor.x = a.x;
}

// The lengths of spline s before and after the snap point, printed at their middles.
void SplitLengths(CPatView& v, qorb::CToyMesh* piece, int s) {
    v.editEngine.GetSplitLengths(piece, s, v.snapPoint, v.segmentLength1, v.segmentLength2);
    v.segmentLengthPos[0] = piece->ObtainPosOfSelLineByLength(v.segmentLength1 / 2.0, s);
    v.segmentLengthPos[1] = piece->ObtainPosOfSelLineByLength(v.segmentLength1 + v.segmentLength2 / 2.0, s);
}

enum class Tool { kLine, kSpline };

// The line and spline previews, which differ in where the alignment runs and in what clears the
// start-on-this-line flag.
bool DrawingSnap(CPatView& v, CPoint point, Tool tool) {
    v.snapFlag = v.snapCtlPntFlag = false;
    v.aidLinesValid = false;
    v.snapLineIndex = -1;
    qorb::CToyMesh* piece = SnapPiece(v);
    if (!piece || point.x < 0 || point.y < 0) return false;
    if (!v.GetDocument()->State().m_bSnap) return true;
    CPatEditEngine& e = v.editEngine;
    CPoint cursor = point;
    if (tool == Tool::kSpline) {
        // A point of the curve itself closes it (its last point would only repeat).
        if (v.drawSpline.size() > 1 && v.showCtrlPoints) {
            const int k = e.PickCtrlPointOfSpline(point, piece, v.drawSpline);
            if (k >= 0 && k < v.drawSpline.size() - 1) {
                v.snapPoint = v.drawSpline.p(k);
                v.snapFlag = v.snapCtlPntFlag = true;
                return true;
            }
        }
        if (v.drawSpline.size() == 1 && !v.shiftDown && v.axisSnapOn) AlignToAxis(v, cursor);
    }
    const int s = e.PickSpline(cursor, v.showGeneratedLines, piece);
    v.snappedToLine = false;
    if (tool == Tool::kLine && !v.shiftDown && v.axisSnapOn && v.drawSpline.size() > 0) AlignToAxis(v, cursor);
    if (s >= 0) {
        v.snapLineIndex = s;
        // With Shift the snap keeps to the selected lines.
        if (v.shiftDown && !v.selLines.empty() && !Listed(v.selLines, s)) {
            v.snapFlag = false;
            return false;
        }
        if (v.drawSpline.size() == 1 && piece->GetSpline(s).GetMode() == 0) {
            qorb::cvector<int> splines, ctrl;
            e.PickSplinesByCtrlPoint(WindowPoint(v, v.drawSpline.p(0)), piece, true, splines, ctrl,
                                     v.showGeneratedLines, false);
            v.snappedToLine = Listed(splines, s);
        }
        bool onControlPoint = false;
        SnapOnSpline(v, cursor, piece, s, onControlPoint);
        if (onControlPoint) {
            if (v.drawSpline.size() == 1 && (v.snapPoint - v.drawSpline.p(0)).GetLength() < 0.0005)
                v.snappedToLine = false;
            if (tool == Tool::kSpline && e.IsOnNeighbourCtrlPoint(v.snapPoint, piece, v.selLines, v.selCtrlIndices))
                v.snappedToLine = false;
        }
        if (!v.snapFlag)
            v.snappedToLine = false;
        else
            SplitLengths(v, piece, s);
    }
    SnapOnLineEnds(v, cursor, piece);
    return true;
}

} // namespace

bool CPatView::DrawLineOnMouseMove(CPoint point) { return DrawingSnap(*this, point, Tool::kLine); }

bool CPatView::DrawSplineOnMouseMove(CPoint point) { return DrawingSnap(*this, point, Tool::kSpline); }

qorb::Pnt3 CPatView::ShapePoint(CPoint point) {
    snapFlag = snapCtlPntFlag = false;
    snapLineIndex = -1;
    const qorb::Pnt3 p = ModelPoint(point);
    qorb::CToyMesh* piece = SnapPiece(*this);
    if (!piece || !GetDocument()->State().m_bSnap) return p;
    const int s = editEngine.PickSpline(point, showGeneratedLines, piece);
    if (s >= 0) {
        bool onControlPoint = false;
        SnapOnSpline(*this, point, piece, s, onControlPoint);
    }
    SnapOnLineEnds(*this, point, piece);
    return snapFlag ? snapPoint : p;
}

