// The design window's settings commands (object size, auto-save) and the document's settings
// dialogs shown in this window.
#include "model/ZModel.h"
#include "sys/SysManager.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/AutoSaveDlg.h"
#include "ui/frame/ChangeModelSizeDlg.h"
#include "ui/frame/LayoutView.h"
#include "ui/frame/WyFrame.h"
#include "ui/view3d/ModelView.h"

void CWyFrame::OnSettingObjectsize() {
    CWyDoc* doc = m_pDoc;
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (!model || !m_pModelView) return;
    const double s = 1.0 / (doc->GetUnitScale() * doc->GetMeshScale());
    qorb::CToyMesh& mesh = model->Get3DMesh();
    model->GetBoxOfModel();
    const double* b = model->m_ModelBox;  // z max, z min, x min, x max, y max, y min
    CChangeModelSizeDlg dlg;
    dlg.m_pView = m_pModelView;
    dlg.m_pSysManager = CSysManager::GetInstance();
    dlg.m_dCurrent[0] = (b[4] - b[5]) * s;
    dlg.m_dCurrent[1] = (b[3] - b[2]) * s;
    dlg.m_dCurrent[2] = (b[0] - b[1]) * s;
    dlg.m_dVolume = mesh.Get3DVolume() * s * s * s;
    dlg.m_dArea = mesh.Get3DArea() * s * s;
    dlg.m_nUnit = doc->unit;
    dlg.m_nPrecision = doc->precision;
    dlg.m_strFormat = doc->GetPrecision();
    if (dlg.m_strFormat.IsEmpty()) dlg.m_strFormat = "%.2f";
    dlg.DoModal();
}

void CWyFrame::OnUpdateSettingObjectsize(CCmdUI* pCmdUI) {
    // The 2D view's blocking flags join this rule once there is a 2D view.
    pCmdUI->Enable(m_pDoc && m_pDoc->GetModel());
}

// Nothing reached the document's auto-save setting; the command opens it.
void CWyFrame::OnSetAutoSave() {
    if (m_pDoc) m_pDoc->SetAutoSave();
}

bool CWyFrame::DocWindows::RunAutoSaveDlg(int& minutes, int& autoSave) {
    CAutoSaveDlg dlg;
    dlg.m_nInterval = minutes;
    dlg.m_bAutoSave = autoSave;
    if (dlg.DoModal() != IDOK) return false;
    minutes = dlg.m_nInterval;
    autoSave = dlg.m_bAutoSave;
    return true;
}

void CWyFrame::DocWindows::StartAutoSaveTimer(unsigned milliseconds) {
    if (CLayoutView* layout = m_frame->m_pLayoutView) {
        layout->KillTimer(CLayoutView::kAutoSaveTimer);
        layout->SetTimer(CLayoutView::kAutoSaveTimer, milliseconds);
    }
}

void CWyFrame::DocWindows::DestroyTextureDlg() {
    if (m_frame->m_pModelView) m_frame->m_pModelView->DestroyTextureDlg();
}
