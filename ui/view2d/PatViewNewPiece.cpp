// Pieces made in the 2D view itself: a rectangle of the size the user enters (33013), placed to the
// right of the other pieces; its creation is one undo step (code 41, pieces added).
#include "model/ZModel.h"
#include "platform/Resources.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/frame/InputSizeDlg.h"
#include "ui/view2d/PatView.h"
#include "ui/view2d/PieceLineAdd.h"
#include "ui/view3d/ModelView.h"

void CPatView::SetUnwrappedMeshRightPosition(int i) {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    const CRect b = model->GetUnwrappedMeshBoxRect(i);
    const CRect o = i == 0 ? CRect(0, 0, 0, 0) : model->GetOtherMeshBoxRect(i);
    const double dx = double(o.right - b.left) + 10.0;
    const double dy = double((o.top + o.bottom) - (b.top + b.bottom)) * 0.5;
    editEngine.TransCurMesh(qorb::Pnt3(dx, dy, 0));
    TransViewPoint(qorb::Pnt3(-dx, -dy, -0.0));
    ZoomAll();
}

void CPatView::OnEditNewpattern() { NewPattern(); }

void CPatView::NewPattern() {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return;
    CInputSizeDlg dlg;
    dialogStepRunning = true;
    dlg.m_nMode = CInputSizeDlg::kPieceSize;
    dlg.m_pDoc = doc;
    dlg.m_fValue1 = dlg.m_fValue2 = 500.0f;
    const INT_PTR answer = dlg.DoModal();
    dialogStepRunning = false;
    // Whatever the answer, the 2D view is the active pane now.
    doc->SetPatViewActive();
    if (answer != IDOK) return;
    const double w = dlg.m_fValue1, h = dlg.m_fValue2;
    // A rectangle without width or height is no piece.
    if (!(w > 0) || !(h > 0)) return;
    const int i = doc->GetUnwrappedMeshSize() - 1;
    qorb::CToyMesh* piece = doc->GetUnwrappedMesh(i);
    if (!piece) return;
    piece->m_Type = 2;
    // Counter-clockwise from the left side going down.
    const qorb::Pnt3 corners[4] = {{-w / 2, h / 2, 0}, {-w / 2, -h / 2, 0}, {w / 2, -h / 2, 0}, {w / 2, h / 2, 0}};
    for (int k = 0; k < 4; ++k) {
        qorb::CSpline side;
        side.ChangeMode(1);
        side.AddCtrlPt(corners[k]);
        side.AddCtrlPt(corners[(k + 1) % 4]);
        AddSplineWithLine(*piece, side);
    }
    piece->SetUnwrappedFlag(true);
    model->AddOneUnwrappedMesh(new qorb::CToyMesh);
    model->AddOneRefinedMesh(new qorb::CToyMesh);
    piece->m_MeshId = model->GetNewMeshId();
    model->SetSelUnwrappedMeshIdx(i);
    model->ClearSelUnwrappedMeshIdxArr();
    model->AddSelUnwrappedMeshIdx(i);
    SetUnwrappedMeshRightPosition(i);
    model->m_bHasSmctPatterns = false;
    qorb::CToyMesh* refined = model->GetRefined3DMesh(i);
    if (refined) refined->m_MeshId = piece->m_MeshId;
    model->AddXPatternFromZMesh(piece);
    model->ClearSelUnwrappedMeshIdxArr();
    DocState& s = doc->State();
    s.m_EditPieces = qorb::cvector<int>();
    s.m_EditPieces.push_back(piece->m_MeshId);
    doc->SetMeshVisibility(true);
    s.m_Pending.pieces.push_back(piece);
    s.m_Pending.refinedMeshes.push_back(refined);
    if (qorb::CPattern* record = model->GetPatternFromMeshID(piece->m_MeshId)) s.m_Pending.patterns.push_back(*record);
    if (modelView && modelView->GetEditEngine().RecordUndo(41, nullptr)) doc->modifyCount += 1;
    ZoomAll();
    if (layoutView) layoutView->ZoomAll();
}
