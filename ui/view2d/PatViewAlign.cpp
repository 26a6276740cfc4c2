// Aligning pieces: turning the current piece about a first key point until a second lies on the
// horizontal (mode 34) or vertical (35) line through it, recorded by the rotation release as one
// turn; and moving, on request also turning, a piece so that an end point of one of its lines meets
// the end point picked on another piece (mode 54), recorded as one step.
#include <GL/gl.h>

#include <cmath>

#include "core/mesh/GeoAngles.h"
#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

bool CPatView::AlignMeshOnLBDown(CPoint point) {
    selLines.clear();
    selCtrlPoints.clear();
    selCtrlIndices.clear();
    qorb::ZModel* model = GetModel();
    if (model) {
        model->ClearSelUnwrappedMeshIdxArr();
        const int cur = model->GetSelUnwrappedMeshIdx();
        if (cur >= 0 && cur < model->GetUnwrappedMeshSize() - 1 && showCtrlPoints) {
            model->AddSelUnwrappedMeshIdx(cur);
            if (qorb::CToyMesh* piece = model->GetUnwrappedMesh(cur)) {
                AlignMeshToXorY(piece, point, toolMode == 34 ? 0 : 1);
                patternRefresh.MarkChanged(piece->m_MeshId);
                UpdateLaidOutPatterns();
            }
            Render();
        }
    }
    SetCurCursor();
    ShowStatusMsg();
    return model != nullptr;
}

void CPatView::AlignMeshToXorY(qorb::CToyMesh* piece, CPoint point, int axis) {
    if (!piece) return;
    if (alignXShown && alignYShown) alignXShown = alignYShown = false;
    qorb::Pnt3 p;
    if (snapFlag && snapCtlPntFlag) {
        p = snapPoint;
        snapFlag = false;
        Render();
    } else if (!editEngine.PickAlignPoint(point, &p)) {
        return;
    }
    p.z = 0;
    if (!alignXShown) {
        alignAnchor1 = p;
        alignXShown = true;
    } else if (!alignYShown) {
        alignAnchor2 = p;
        alignYShown = true;
    }
    if (!alignXShown || !alignYShown) return;
    const double dx = alignAnchor2.x - alignAnchor1.x, dy = alignAnchor2.y - alignAnchor1.y;
    const double d = std::hypot(dx, dy);
    const double sx = dx <= -0.005 ? -1 : 1, sy = dy <= -0.005 ? -1 : 1;
    qorb::Pnt3 target;
    if (axis == 0) {
        if (std::fabs(dy) < 0.005) {
            rotated = false;
            return;
        }
        target = qorb::Pnt3(alignAnchor1.x + sx * d, alignAnchor1.y, 0);
    } else {
        if (std::fabs(dx) < 0.005) {
            rotated = false;
            return;
        }
        target = qorb::Pnt3(alignAnchor1.x, alignAnchor1.y + sy * d, 0);
    }
    // The release records this turn about the first point (code 33).
    rotateAngle += TurnAngle(alignAnchor2, target, alignAnchor1);
    rotateCentre = alignAnchor1;
    turnRan = true;
    piece->RotateMs(alignAnchor2, target, alignAnchor1);
    piece->CreateDirOfArrow2D();
    alignAnchor2 = target;
    ZoomAll();
    rotated = true;
}

bool CPatView::AlignMeshOnMouseMove(CPoint point) {
    if (point.x < 0 || point.y < 0) return false;
    snapFlag = snapCtlPntFlag = false;
    CWyDoc* doc = GetDocument();
    qorb::Pnt3 p;
    if (doc && doc->State().m_bSnap && editEngine.PickAlignPoint(point, &p)) {
        snapPoint = p;
        snapFlag = snapCtlPntFlag = true;
    }
    return true;
}

bool CPatView::AlignMeshOnRBDown(CPoint) {
    if (alignXShown && !alignYShown) {
        // A lone first point is forgotten; the tool stays.
        alignXShown = false;
        toolMode = toolMode == 34 ? 34 : 35;
        return true;
    }
    alignXShown = alignYShown = false;
    toolMode = -1;
    return true;
}

namespace {

// The unit direction away from the end ctrl of spline s along its polyline (first segment from its
// start, last segment back from its end); false without a segment.
bool EndDirection(const qorb::CToyMesh& piece, int s, bool atStart, qorb::Pnt2& dir) {
    const qorb::cvector<qorb::CLineArray2D>& lines = piece.GetLineArr();
    if (s < 0 || s >= int(lines.size()) || lines[size_t(s)].segments.empty()) return false;
    const qorb::Pnt4& g = atStart ? lines[size_t(s)].segments.front() : lines[size_t(s)].segments.back();
    const double x = atStart ? g.z - g.x : g.x - g.z, y = atStart ? g.w - g.y : g.y - g.w;
    const double l = std::hypot(x, y);
    if (!(l > 0)) return false;
    dir = qorb::Pnt2(x / l, y / l);
    return true;
}

// The directions of the piece's own spline at the point and of the first other spline that starts
// (else ends) within 0.01 of it.
bool TwoDirections(const qorb::CToyMesh& piece, int s, int ctrl, const qorb::Pnt3& p, qorb::Pnt2& own, qorb::Pnt2& other) {
    if (!EndDirection(piece, s, ctrl == 0, own)) return false;
    const qorb::cvector<qorb::CSpline>& splines = piece.GetSplineVarray();
    for (int j = 0; j < int(splines.size()); ++j) {
        const qorb::cvector<qorb::Pnt3>& c = splines[size_t(j)].GetCtrlPointArr();
        if (j == s || c.empty()) continue;
        if ((c.front() - p).GetLength() <= 0.01) return EndDirection(piece, j, true, other);
        if ((c.back() - p).GetLength() <= 0.01) return EndDirection(piece, j, false, other);
    }
    return false;
}

} // namespace

void CPatView::Align2PointOnLButtonDown(CPoint point) {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (!model || !modelView) return;
    const int n = model->GetUnwrappedMeshSize() - 1;
    const int hit = editEngine.PickPiece(point, true);
    if (hit < 0 || hit >= n || hit == alignPiece || alignPiece < 0 || alignPiece >= n) return;
    qorb::CToyMesh* anchor = model->GetUnwrappedMesh(alignPiece);
    qorb::CToyMesh* piece = model->GetUnwrappedMesh(hit);
    if (!anchor || !piece) return;
    // The anchor was stored by the command; a stale or missing one takes nothing.
    if (alignLine < 0 || alignLine >= int(anchor->GetSplineVarray().size())) return;
    const qorb::cvector<qorb::Pnt3>& anchorCtrl = anchor->GetSplineVarray()[size_t(alignLine)].GetCtrlPointArr();
    if (alignPoint < 0 || alignPoint >= int(anchorCtrl.size())) return;
    const int s = editEngine.PickSpline(point, false, piece);
    if (s < 0 || s >= int(piece->GetSplineVarray().size())) return;
    const int c = editEngine.PickSplineCtrlPoint(point, piece, s);
    const int count = int(piece->GetSplineVarray()[size_t(s)].GetCtrlPointArr().size());
    if (c < 0 || (c != 0 && c != count - 1)) return;
    const qorb::Pnt3 p1 = anchorCtrl[size_t(alignPoint)];
    const qorb::Pnt3 p2 = piece->GetSplineVarray()[size_t(s)].GetCtrlPointArr()[size_t(c)];
    _PendingUndo& pending = doc->State().m_Pending;
    CModelEditEngine& engine = modelView->GetEditEngine();
    qorb::cvector<int> ids;
    ids.push_back(piece->m_MeshId);
    if (AfxMessageBox(platform::Tr("合并调整时自动旋转纸样到合适的角度吗？"), MB_YESNO) != IDYES) {
        piece->Translate(p1 - p2);
        pending.pieceMove = p1 - p2;
        engine.RecordUndo(34, &ids);
    } else {
        qorb::Pnt2 a1, b1, a2, b2;
        if (alignPoint != 0 && alignPoint != int(anchorCtrl.size()) - 1) return;
        if (!TwoDirections(*anchor, alignLine, alignPoint, p1, a1, b1) || !TwoDirections(*piece, s, c, p2, a2, b2)) return;
        const qorb::Pnt2 first[4] = {a1, a1, b1, b1}, second[4] = {a2, b2, a2, b2};
        float angles[4];
        for (int k = 0; k < 4; ++k) angles[k] = float(GetAngle2D(first[k], second[k], false));
        int pick = 3;
        for (int k = 0; k < 4 && pick == 3; ++k) {
            bool smallest = true;
            for (int o = 0; o < 4; ++o)
                if (o != k && !(angles[k] < angles[o])) smallest = false;
            if (smallest) pick = k;
        }
        double angle = GetAngle2D(first[pick], second[pick], false);
        if (first[pick].x * second[pick].y - first[pick].y * second[pick].x >= 0) angle = -angle;
        const qorb::Pnt3 centre = piece->GetCenterPt();
        // The labels turn along, as in a drag, so that the undo's turn takes them back.
        piece->Rotate(angle, centre);
        for (qorb::C2DText& t : piece->m_Texts)
            t.Rotate(centre + qorb::Pnt3(1, 0, 0), centre + qorb::Pnt3(std::cos(angle), std::sin(angle), 0), centre);
        const qorb::Pnt3 moved = piece->GetSplineVarray()[size_t(s)].GetCtrlPointArr()[size_t(c)];
        piece->Translate(p1 - moved);
        pending.pieceCentre = centre;
        pending.pieceAngle = angle;
        pending.pieceMove = p1 - moved;
        qorb::cvector<int> codes;
        codes.push_back(33);
        codes.push_back(34);
        engine.RecordUndo(-1, &ids, &codes);
    }
    patternRefresh.MarkChanged(ids);
    UpdateLaidOutPatterns();
    doc->modifyCount += 1;
    toolMode = -1;
    leftDown = false;
    Render();
}

void CPatView::ShowControlPointForAlign2Points() {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    glLineWidth(1.0f);
    for (int i = 0; i < model->GetUnwrappedMeshSize() - 1; ++i) {
        if (i == alignPiece) continue;
        const qorb::CToyMesh* piece = model->GetUnwrappedMesh(i);
        if (!piece || !model->IsLayerShow(piece->GetUnwrappedMeshLayerId()) || !piece->m_bShow || !piece->m_bVisible) continue;
        const qorb::cvector<qorb::CSpline>& splines = piece->GetSplineVarray();
        for (int s = 0; s < int(splines.size()); ++s) {
            const qorb::cvector<qorb::Pnt3>& pts = splines[size_t(s)].GetCtrlPointArr();
            if (pts.empty() || piece->IsSeamBoundarySpl(s)) continue;
            ShowRectAroundPoint(pts.front(), 2.0, 0x000000);
            ShowRectAroundPoint(pts.back(), 2.0, 0x000000);
        }
    }
}
