// The 2D view's control-point tools: the previews and clicks of inserting (mode 3) and breaking
// (mode 5) and the deletion preview (mode 4), the snap of a dragged control point in the select mode,
// and what the renderer draws for them (the moving splines, highlighted points, the align tools'
// points). The edits themselves are the engine's.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "core/draw/SplineDraw.h"
#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "render/GlColour.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

// The model's current piece (its selected one), or null.
qorb::CToyMesh* CurrentPiece(qorb::ZModel* model, int* index = nullptr) {
    if (!model) return nullptr;
    const int i = model->GetSelUnwrappedMeshIdx();
    // The last entry of the mesh array is the placeholder, not a piece, so its index is refused:
    // with 4 entries, only 0 to 2 pass. A refused index leaves the caller's `index` as it was.
    if (i < 0 || i >= model->GetUnwrappedMeshSize() - 1) return nullptr;
    if (index) *index = i;
    return model->GetUnwrappedMesh(i);
}

// The piece becomes the model's only selected one.
void SelectOnly(qorb::ZModel* model, int index) {
    // This changes the index list alone, not the model's current index. The click handlers pass
    // the index that CurrentPiece reported, so the two agree afterwards.
    model->ClearSelUnwrappedMeshIdxArr();
    model->GetSelUnwrappedMeshIdxArr().push_back(index);
}

} // namespace

// ---- previews of modes 3, 4 and 5 ----

namespace {

enum class Preview { Insert, Delete, Break };

}

// Shared hover test of the three modes: it needs snapping switched on, a current piece and exactly
// one selected line, and returns whether a snap was found. The found point goes to snapPoint for
// drawing; the piece is not edited.
static bool CtrlPointPreview(CPatView& v, CPoint point, Preview kind) {
    if (point.x < 0 || point.y < 0) return false;
    // Cleared before the remaining tests, so a move that fails one of them leaves no snap from the
    // previous move. A negative cursor position returns earlier and keeps the old state.
    v.snapFlag = v.snapCtlPntFlag = false;
    CWyDoc* doc = v.GetDocument();
    qorb::CToyMesh* piece = CurrentPiece(v.GetModel());
    if (!doc || !doc->State().m_bSnap || !piece || v.selLines.size() != 1) return false;
    const int s = v.selLines[0];
    if (s < 0 || s >= piece->GetSplineSize()) return false;
    CPatEditEngine& e = v.GetEditEngine();
    if (kind == Preview::Insert) {
        int seg = -1;
        // An insertion may fall anywhere along the curve, so snapCtlPntFlag stays false here;
        // deleting and breaking need an existing control point and set both flags.
        v.snapFlag = e.SnapToSplineLine(point, piece, s, v.snapPoint, seg, false);
        return v.snapFlag;
    }
    const qorb::CSpline& spl = piece->GetSpline(s);
    const int c = e.PickCtrlPointOfSpline(point, piece, spl);
    if (c < 0 || (kind == Preview::Delete && c >= spl.size())) return false;
    v.snapPoint = spl.p(c);
    v.snapFlag = v.snapCtlPntFlag = true;
    return true;
}

bool CPatView::InsertSplCtrlPntOnMouseMove(CPoint point) { return CtrlPointPreview(*this, point, Preview::Insert); }
bool CPatView::DelSplCtrlPntOnMouseMove(CPoint point) { return CtrlPointPreview(*this, point, Preview::Delete); }
bool CPatView::BreakSplOnMouseMove(CPoint point) { return CtrlPointPreview(*this, point, Preview::Break); }

// ---- clicks of modes 3 and 5 ----

bool CPatView::InsertSplCtrlPntOnLBDown(CPoint point) {
    // Inserting takes two clicks: one on a spline selects it, and another on that same spline adds
    // the point.
    qorb::ZModel* model = GetModel();
    int index = -1;
    qorb::CToyMesh* piece = CurrentPiece(model, &index);
    if (!piece) return false;
    SelectOnly(model, index);
    leftDown = true;
    const int s = editEngine.PickSpline(point, false, piece);
    // A miss with nothing selected ends here. A miss with a selection goes on to the end of the
    // method, where the selection is dropped.
    if (selLines.empty() && s < 0) return false;
    if (selLines.size() == 1 && selLines[0] == s && s >= 0) {
        // The old control point indices would no longer fit once a point is added, so the
        // selection is emptied before the edit; only the spline itself is selected again
        // afterwards.
        selLines.clear();
        selCtrlIndices.clear();
        editEngine.m_nCurIndex = -1;
        qorb::Pnt3 at;
        int seg = -1;
        // When the snap finds no point on the curve, the click's own model position is used, so
        // the insertion still goes ahead.
        if (!editEngine.SnapToSplineLine(point, piece, s, at, seg, false)) at = ModelPoint(point);
        editEngine.InsertCtrlPoint(piece, point, at, s);
        UpdateLaidOutPatterns();
        selLines.push_back(s);
        Render();
        RedrawModelView();
        ShowStatusMsg();
        return true;
    }
    selLines.clear();
    selCtrlIndices.clear();
    editEngine.m_nCurIndex = s;
    if (s >= 0) selLines.push_back(s);
    return false;
}

bool CPatView::BreakSplOnLBDown(CPoint point) {
    qorb::ZModel* model = GetModel();
    int index = -1;
    qorb::CToyMesh* piece = CurrentPiece(model, &index);
    if (!piece) return false;
    SelectOnly(model, index);
    leftDown = true;
    // Unlike inserting, this click never selects a spline: one must already be selected.
    if (selLines.size() != 1) return false;
    const int s = selLines[0];
    if (s >= 0 && s < piece->GetSplineSize()) {
        // A copy, not a reference: the engine changes the piece's splines while it breaks this
        // one, and spl.p(c) has to stay valid during that call.
        const qorb::CSpline spl = piece->GetSpline(s);
        const int c = editEngine.PickCtrlPointOfSpline(point, piece, spl);
        if (c >= 0 && c < spl.size()) {
            snapFlag = true;
            editEngine.BreakSplineAtCtrlPoint(piece, spl.p(c), s);
            UpdateLaidOutPatterns();
        }
    }
    // Reached whether or not a control point was hit, so a click that misses also drops the point
    // selection and counts as handled.
    selCtrlIndices.clear();
    editEngine.m_nCurIndex = -1;
    Render();
    RedrawModelView();
    ShowStatusMsg();
    return true;
}

// ---- the drag of selected control points ----

bool CPatView::AdjustSplineOnMouseMove(CPoint point) {
    qorb::ZModel* model = GetModel();
    qorb::CToyMesh* piece = CurrentPiece(model);
    CWyDoc* doc = GetDocument();
    if (!piece || !doc || point.x < 0 || point.y < 0) return false;
    snapFlag = snapCtlPntFlag = false;
    snapLineIndex = -1;
    aidLinesValid = false;
    if (!doc->State().m_bSnap) return false;
    CPatEditEngine& e = editEngine;
    // Picked with the true cursor position, before the axis alignment below can change point.x;
    // the finer picks on this spline then use the changed position.
    const int s = e.PickSpline(point, false, piece);
    // A two-point line's dragged end aligns with its other end.
    if (selLines.size() == 1 && selCtrlIndices.size() == 1 && !shiftDown && axisSnapOn && leftDown &&
        selLines[0] >= 0 && selLines[0] < piece->GetSplineSize() && piece->GetSpline(selLines[0]).size() == 2) {
        const qorb::CSpline& line = piece->GetSpline(selLines[0]);
        // The reference is the end that is not dragged: dragging point 1 aligns with point 0, and
        // dragging point 0 with point 1.
        const qorb::Pnt3 ref = line.p(selCtrlIndices[0] == 1 ? 0 : 1);
        qorb::Pnt3 aligned, step;
        if (e.SnapToAxisOfPoint(ref, point, e.m_dPickSize, aligned, step)) {
            aidLinesValid = true;
            axisRefPoint = ref;
            axisStep = step;
            // mousePoint is set as well because ShowMovingSplines draws the dragged point there,
            // so the preview shows the aligned line.
            snapPoint = mousePoint = aligned;
            snapFlag = true;
            snapCtlPntFlag = false;
            // The cursor moves onto the axis where it deviates less.
            m_gl.BeginScene();
            SetProjection();
            int rx = 0, ry = 0;
            double depth = 0;
            const bool ok = m_gl.Conv3Dto2D(&rx, &ry, &depth, &ref) != 0;
            m_gl.EndScene();
            if (ok && std::abs(step.x) <= std::abs(step.y)) point.x = rx;
        }
    }
    if (s >= 0) {
        snapLineIndex = s;
        const bool selected = std::find(selLines.begin(), selLines.end(), s) != selLines.end();
        // Without Shift, a selected spline is refused as a target, so the dragged point snaps to
        // other splines; with Shift, only selected splines are accepted.
        if (selected != shiftDown) {
            snapLineIndex = -1;
            return snapCtlPntFlag;
        }
        const qorb::CSpline& spl = piece->GetSpline(s);
        const int c = e.PickSplineCtrlPoint(point, piece, s);
        // Targets are tried from the most exact down: a control point, then a division point of
        // the line, then any place on the curve. A control point hit skips the other two.
        const int v = c >= 0 ? -1 : e.PickLinePoint(point, piece, s);
        if (c >= 0) {
            snapPoint = spl.p(c);
            snapFlag = snapCtlPntFlag = true;
        } else if (v >= 0) {
            snapPoint = piece->GetLine(s).divPoints[v];
            snapFlag = snapCtlPntFlag = true;
        } else {
            int seg = -1;
            snapFlag = e.SnapToSplineLine(point, piece, s, snapPoint, seg, false);
        }
        if (snapFlag) {
            e.GetSplitLengths(piece, s, snapPoint, segmentLength1, segmentLength2);
            // Each position is the middle of its part, measured from the start of the line: parts
            // of 30 and 50 give 15 and 30 + 25 = 55.
            segmentLengthPos[0] = piece->ObtainPosOfSelLineByLength(segmentLength1 / 2.0, s);
            segmentLengthPos[1] = piece->ObtainPosOfSelLineByLength(segmentLength1 + segmentLength2 / 2.0, s);
        }
    }
    // True for a control point or division point only; a snap to the bare curve or to an axis
    // shows in snapFlag instead.
    return snapCtlPntFlag;
}

void CPatView::SetAdjustCtrlPnt(int index) {
    qorb::CToyMesh* piece = CurrentPiece(GetModel());
    if (!showCtrlPoints || !piece || selLines.size() != 1) return;
    const int s = selLines[0];
    if (s < 0 || s >= piece->GetSplineSize()) return;
    const qorb::CSpline& spl = piece->GetSpline(s);
    // Only the two ends qualify: for a spline of 5 points, index 0 or 4. The empty test comes
    // first because p(index) needs a point to read.
    if (spl.size() == 0 || (index != 0 && index != spl.size() - 1)) return;
    snapPoint = spl.p(index);
    snapFlag = snapCtlPntFlag = true;
    adjustCtrlPointSet = false;
}

// ---- drawing aids ----

void CPatView::ShowMovingSplines() {
    qorb::ZModel* model = GetModel();
    if (!ctrlPointsMoving || !model || currentMeshId < 0 || currentMeshId >= model->GetUnwrappedMeshSize()) return;
    qorb::CToyMesh* piece = model->GetUnwrappedMesh(currentMeshId);
    if (!piece) return;
    lengthRecords.clear();
    glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT);
    // The two lists are read in pairs, entry k of one with entry k of the other. The shorter sets
    // the count, so 3 lines with 2 indices give 2 previews.
    const int count = std::min(int(selLines.size()), int(selCtrlIndices.size()));
    for (int k = 0; k < count; ++k) {
        const int s = selLines[k], c = selCtrlIndices[k];
        if (s < 0 || s >= piece->GetSplineSize() || c < 0 || c >= piece->GetSpline(s).size()) continue;
        // The point is moved in a copy, so drawing leaves the piece unchanged. A spline listed
        // twice is drawn twice, each time with one point moved.
        qorb::CSpline moved = piece->GetSpline(s);
        moved.SetCtrlPt(c, mousePoint);
        DrawSpline(moved, qorb::Pnt3(0, 0, 0));
        qorb::CLineArray2D line;
        piece->ConvertSpl2Lines(moved, line);
        _LineLengthInfo info;
        if (!line.segments.empty() && editEngine.GetLineLengthInfo(line.segments, info)) {
            lengthRecords.push_back(info);
            movingLengthsShown = true;
        }
    }
    glPopAttrib();
}

void CPatView::HighlightCtrlP(qorb::Pnt3 point, qorb::Pnt3 offset) {
    // Saves the colour and point size, so the black, enlarged marker does not affect what is drawn
    // after it.
    glPushAttrib(GL_CURRENT_BIT | GL_POINT_BIT);
    glColor3d(0, 0, 0);
    glPointSize(GLfloat(1.2 * pointSize));
    glBegin(GL_POINTS);
    glVertex3d(point.x + offset.x, point.y + offset.y, point.z + offset.z);
    glEnd();
    glPopAttrib();
}

void CPatView::ShowFGCtrlPnt() {
    qorb::ZModel* model = GetModel();
    qorb::CToyMesh* piece = CurrentPiece(model);
    // The piece is tested before the model is used: CurrentPiece returns null for a null model, so
    // a piece guarantees a model.
    if ((toolMode != 34 && toolMode != 35) || !showCtrlPoints || !piece || !model->IsLayerShow(piece->GetUnwrappedMeshLayerId()))
        return;
    glPushAttrib(GL_CURRENT_BIT | GL_POINT_BIT);
    GlColour(patColors[kPatCtrlPoint]);
    glPointSize(GLfloat(pointSize));
    glBegin(GL_POINTS);
    auto point = [](const qorb::Pnt3& p) { glVertex3d(p.x, p.y, p.z); };
    if (showFeatureLines)
        for (const qorb::Pnt3& p : piece->m_FeaLinePts.pts2D) point(p);
    if (show3DGrainLines) {
        for (const qorb::CGline& a : piece->m_Arrows)
            for (int k = 0; k < 2 && k < int(a.seg2D.size()); ++k) point(a.seg2D[k]);
        if (!piece->m_GLines2D.empty()) {
            // Only the outer ends of the whole run are marked: the first point of the first line
            // and the second point of the last. With a single line these are its own two ends.
            point(piece->m_GLines2D[0].cpt[0]);
            point(piece->m_GLines2D.back().cpt[1]);
        }
    }
    glEnd();
    glPopAttrib();
}
