// Aligning pieces: turning the current piece about a first key point until a second lies on the
// horizontal (mode 34) or vertical (35) line through it, recorded by the rotation release as one
// turn; and moving, on request also turning, a piece so that an end point of one of its lines meets
// the end point picked on another piece (mode 54), recorded as one step.
#include <GL/gl.h>

#include <cmath>

#include "model/ZModel.h"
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
