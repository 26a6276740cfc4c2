#include "ui/frame/CloseDlg.h"

#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

BEGIN_MESSAGE_MAP(CCloseDlg, CDialog)
    ON_BN_CLICKED(526, OnRearrange)
END_MESSAGE_MAP()

void CCloseDlg::OnFinish() {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    CPatView* view = m_pPatView;
    if (!model || !view || model->GetUnwrappedMeshSize() - 1 < 2) return;
    view->SetLayoutMode(false);
    view->SetSeamChartMode(false);
    view->toolMode = -1;
    const int n = model->GetUnwrappedMeshSize();
    for (int i = 0; i < n - 1; ++i)
        if (qorb::CToyMesh* piece = model->GetUnwrappedMesh(i)) piece->m_bShow = false;
    // The pieces taken into the 2D view for editing come back.
    for (int id : m_pDoc->State().m_EditPieces)
        for (int i = 0; i < n - 1; ++i)
            if (qorb::CToyMesh* piece = model->GetUnwrappedMesh(i); piece && piece->m_MeshId == id) piece->m_bShow = true;
    model->ClearSelUnwrappedMeshIdxArr();
    view->showPaperGrid = false;
    view->ZoomAll();
    if (view->modelView) view->modelView->GetEditEngine().m_undo.Reset(m_pDoc);
    for (CGLView* v : {static_cast<CGLView*>(view), static_cast<CGLView*>(view->modelView)})
        if (v && v->IsActive()) v->OnActivateView(FALSE, nullptr, v);
    view->SetFocus();
    view->PressAtCorner();
    view->FreezePatEditing(true, true);
    DocState& s = m_pDoc->State();
    if (s.m_bSeamChartBackupValid) {
        model->m_SmctPatterns = s.m_SeamChartBackup;
        model->m_bHasSmctPatterns = !model->m_SmctPatterns.empty();
    }
    s.m_bSeamChartBackupValid = false;
    ShowWindow(SW_HIDE);
    Invalidate();
    view->Render();
}

void CCloseDlg::OnRearrange() {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pPatView) return;
    model->m_bHasSmctPatterns = false;
    m_pPatView->CreateSeamChart();
}
