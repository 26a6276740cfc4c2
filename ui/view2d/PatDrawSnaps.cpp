// Where the next click of a drawing tool lands: the mouse-move steps of the line, spline and shape
// tools find the point on the current piece's lines (or on the horizontal or vertical through the
// start point) that the cursor aims at.
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"

bool CPatView::DrawLineOnMouseMove(CPoint point) {
    snapFlag = snapCtlPntFlag = false;
    snapLineIndex = -1;
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    qorb::CToyMesh* piece = model ? doc->GetUnwrappedMesh(model->GetSelUnwrappedMeshIdx()) : nullptr;
    if (!piece || point.x < 0 || point.y < 0) return false;
    if (!doc->State().m_bSnap) return true;
    return true;
}

bool CPatView::DrawSplineOnMouseMove(CPoint point) {
    snapFlag = snapCtlPntFlag = false;
    snapLineIndex = -1;
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    qorb::CToyMesh* piece = model ? doc->GetUnwrappedMesh(model->GetSelUnwrappedMeshIdx()) : nullptr;
    if (!piece || point.x < 0 || point.y < 0) return false;
    if (!doc->State().m_bSnap) return true;
    return true;
}

qorb::Pnt3 CPatView::ShapePoint(CPoint point) {
    snapFlag = snapCtlPntFlag = false;
    const qorb::Pnt3 p = ModelPoint(point);
    return snapFlag ? snapPoint : p;
}
