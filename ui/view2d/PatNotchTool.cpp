// The notch tool (mode 50), the select tool's drag of a 2D notch and the rubber's deletions of
// notches. Every change of a piece's notches is one undo step through the view's edit steps.
#include <cmath>
#include <cstdlib>

#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/view2d/PatNotchPlace.h"
#include "ui/view2d/PatNotchShape.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

// A spline of this generate mode is a seam-allowance outline: V notches belong on it.
constexpr int kSeamOutline = 2;

bool IsSeamOutline(const qorb::CToyMesh& piece, int line) {
    return line >= 0 && line < piece.GetSplineSize() && piece.GetSplineVarray()[line].GetSplineGenerateMd() == kSeamOutline;
}

qorb::cvector<int> IdsOf(const qorb::CToyMesh& piece) {
    qorb::cvector<int> ids;
    ids.push_back(piece.m_MeshId);
    return ids;
}

} // namespace

namespace {

// The boundary line under the cursor and the point of it the notch tools take: a control point of
// its spline under the cursor, else the projection onto it; false when there is none.
bool FootOnLine(CPatEditEngine& engine, CPoint point, qorb::CToyMesh* piece, bool withSeam, int& line, int& seg,
                qorb::Pnt3& p) {
    line = engine.PickSpline(point, withSeam, piece);
    if (line < 0) return false;
    seg = -1;
    return engine.SnapToSplineLine(point, piece, line, p, seg, true) && seg >= 0;
}

} // namespace

bool CPatView::Draw2DNotchOnMouseMove(CPoint point) {
    if (point.x < 0 || point.y < 0) return false;
    snapFlag = snapCtlPntFlag = false;
    snapLineIndex = -1;
    CWyDoc* doc = GetDocument();
    qorb::CToyMesh* piece = EditedPiece(GetModel());
    if (!doc || !doc->State().m_bSnap || !piece) return false;
    const int line = editEngine.PickSpline(point, showGeneratedLines, piece);
    if (line < 0) return false;
    snapLineIndex = line;
    const int c = editEngine.PickSplineCtrlPoint(point, piece, line);
    if (c >= 0 && line < piece->GetSplineSize()) {
        snapPoint = piece->GetSplineVarray()[line].p(c);
        snapFlag = snapCtlPntFlag = true;
    } else if (const int d = editEngine.PickLinePoint(point, piece, line); d >= 0) {
        snapPoint = piece->GetLine(line).divPoints[d];
        snapFlag = snapCtlPntFlag = true;
    } else {
        int seg = -1;
        snapFlag = editEngine.SnapToSplineLine(point, piece, line, snapPoint, seg, false);
    }
    snapPoint.z = 0;
    if (snapFlag) {
        editEngine.GetSplitLengths(piece, line, snapPoint, segmentLength1, segmentLength2);
        segmentLengthPos[0] = piece->ObtainPosOfSelLineByLength(segmentLength1 / 2.0, line);
        segmentLengthPos[1] = piece->ObtainPosOfSelLineByLength(segmentLength1 + segmentLength2 / 2.0, line);
    }
    return false;
}

bool CPatView::Draw2DNotchOnLBDown(CPoint point) {
    CWyDoc* doc = GetDocument();
    qorb::CToyMesh* piece = EditedPiece(GetModel());
    if (!doc || !piece || !modelView) return false;
    int line = -1, seg = -1;
    qorb::Pnt3 p;
    if (!FootOnLine(editEngine, point, piece, showGeneratedLines, line, seg, p)) return false;
    p.z = 0;
    piece->MakeLinesDirUsingLinkage(nullptr, nullptr);
    CPatEditStep step;
    if (!step.Begin(doc, &modelView->GetEditEngine(), IdsOf(*piece), &patternRefresh) ||
        !step.Stage(CPatEditStep::kNotches2D, 51))
        return false;
    CModelEditEngine& engine = modelView->GetEditEngine();
    qorb::CNotch2D notch;
    engine.NewNotch3DId();
    notch.firstId = engine.NewNotch2DId();
    if (IsSeamOutline(*piece, line)) {
        notch.shape = 0;
        notch.length = seamNotchDepth;
    }
    notch.secondId = seamNotchFlag;
    if (!Place2DNotch(*piece, line, seg, p, notch)) {
        step.Discard();
        return false;
    }
    piece->m_Notch2D.push_back(notch);
    doc->State().m_bNotchesChanged = true;
    step.Commit();
    UpdateLaidOutPatterns();
    return true;
}

bool CPatView::Draw2DNotchOnRBDown(CPoint) {
    toolMode = -1;
    return true;
}

bool CPatView::Move2DNotchOnMouseMove(CPoint point, int index) {
    CWyDoc* doc = GetDocument();
    qorb::CToyMesh* piece = EditedPiece(GetModel());
    if (!doc || !piece || !modelView || !leftDown || index < 0 || index >= int(piece->m_Notch2D.size())) return false;
    if (std::abs(point.x - lastLeftDown.x) + std::abs(point.y - lastLeftDown.y) < 4) return false;
    qorb::CNotch2D& notch = piece->m_Notch2D[index];
    if (!IsNotch2DOnPiece(notch, *piece)) return false;
    int line = -1, seg = -1;
    qorb::Pnt3 p;
    if (!FootOnLine(editEngine, point, piece, true, line, seg, p)) return false;
    if ((notch.shape == 0) != IsSeamOutline(*piece, line)) return false;
    // The drag is one step from its first move to the button's release.
    if (dragStep.IsOpen()) {
        bool ours = false;
        for (int id : dragStep.GetPieceIds()) ours = ours || id == piece->m_MeshId;
        if (!ours) return false;
    } else if (!dragStep.Begin(doc, &modelView->GetEditEngine(), IdsOf(*piece), &patternRefresh)) {
        return false;
    }
    dragStep.Stage(CPatEditStep::kNotches2D, 53);
    p.z = 0;
    if (!Place2DNotch(*piece, line, seg, p, notch)) return false;
    notch2DMoved = true;
    doc->State().m_bNotchesChanged = true;
    const double length = piece->ObtainLengthOfSelLine(line);
    segmentLength1 = float(notch.lineParam * length);
    segmentLength2 = float(length - segmentLength1);
    segmentLengthPos[0] = piece->ObtainPosOfSelLineByLength(segmentLength1 / 2.0, line);
    segmentLengthPos[1] = piece->ObtainPosOfSelLineByLength(segmentLength1 + segmentLength2 / 2.0, line);
    return true;
}

bool CPatView::Delete2DNotchByRubber(CPoint point) {
    CWyDoc* doc = GetDocument();
    if (!doc || !modelView || !leftDown || toolMode != 20 || !modelView->m_bShowNotches) return false;
    qorb::CToyMesh* piece = EditedPiece(GetModel());
    const int hit = piece ? editEngine.PickNotch2D(point, piece) : -1;
    if (hit < 0) return editEngine.DeleteSelectedNotch3D();
    CPatEditStep step;
    if (!step.Begin(doc, &modelView->GetEditEngine(), IdsOf(*piece), &patternRefresh) ||
        !step.Stage(CPatEditStep::kNotches2D, 52))
        return false;
    piece->m_Notch2D.erase(piece->m_Notch2D.begin() + hit);
    if (sel2DNotch == hit) sel2DNotch = -1;
    doc->State().m_bNotchesChanged = true;
    step.Commit();
    UpdateLaidOutPatterns();
    return true;
}

bool CPatView::DeleteNotchByRubber(CPoint point) {
    if (!modelView || !leftDown || toolMode != 20 || !modelView->m_bShowNotches) return false;
    qorb::CToyMesh* piece = EditedPiece(GetModel());
    const int hit = piece ? editEngine.PickNotch3D(point, piece) : -1;
    modelView->m_nSelNotch = -1;
    if (hit >= 0) {
        // The notch of a seam goes from every piece of the seam: its group, when it has one.
        const qorb::CNotch3D& n = piece->m_Notch3D[hit];
        modelView->m_bNotchGroupSelected = n.groupId >= 0;
        modelView->m_nSelNotch = n.groupId >= 0 ? n.groupId : n.markId;
    }
    return editEngine.DeleteSelectedNotch3D();
}
