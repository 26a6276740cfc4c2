// The design window's settings commands (object size, auto-save) and the document's settings
// dialogs shown in this window.
#include "model/ZModel.h"
#include "sys/SysManager.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/AutoSaveDlg.h"
#include "ui/frame/ChangeModelSizeDlg.h"
#include "ui/frame/LayoutView.h"
#include "ui/frame/WyFrame.h"
#include "ui/view2d/PatView.h"
#include "platform/Prompt.h"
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
    if (IsPatBlocked()) {
        pCmdUI->Enable(FALSE);
        pCmdUI->SetCheck(0);
        return;
    }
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

void CWyFrame::DocWindows::DestroyLayoutDlg() {
    if (m_frame->m_pPatView) m_frame->m_pPatView->DestroyLayoutDlg();
}

namespace {

// A tool of either view ends before a settings dialog: its figures would be in the old unit.
void EndTools(CModelView* view, CPatView* pat) {
    if (view) {
        view->ResetToolState(true);
        view->ShowStatusMsg();
    }
    if (pat) {
        pat->FreezePatEditing(true, true);
        pat->ShowStatusMsg();
    }
}

void RenderViews(CModelView* view, CPatView* pat, CLayoutView* layout) {
    if (pat) pat->Render();
    if (view) view->Render();
    if (layout) layout->Render();
}

}  // namespace

void CWyFrame::OnSetUnit() {
    if (!m_pDoc) return;
    EndTools(m_pModelView, m_pPatView);
    DocState& s = m_pDoc->State();
    s.m_PrevUnit = m_pDoc->unit;
    m_pDoc->ChangUnitAndPrecision(GetModuleID());
    // Also after Cancel: the unit is the same and the size is multiplied by 1.
    s.m_UnitFactor = CWyDoc::RatioBetweenUnits(m_pDoc->unit, 0);
    s.m_PointSize *= CWyDoc::RatioBetweenUnits(m_pDoc->unit, s.m_PrevUnit);
    RenderViews(m_pModelView, m_pPatView, m_pLayoutView);
}

void CWyFrame::OnUpdateSetUnit(CCmdUI* pCmdUI) {
    // Not during a layout: its figures and sheet width are in the unit it started with.
    pCmdUI->Enable(!m_pPatView || !m_pPatView->layoutMode);
}

void CWyFrame::OnSetGridsize() {
    if (!m_pDoc) return;
    EndTools(m_pModelView, m_pPatView);
    m_pDoc->ChangeGridSize(0);
    RenderViews(m_pModelView, m_pPatView, m_pLayoutView);
}

void CWyFrame::OnUpdateSetGridsize(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CWyFrame::OnColorBackground() {
    // The dialog starts from the 3D view's colour in the 3D pane, from the 2D view's in the other two;
    // both views take the chosen colour.
    if (!m_pModelView) return;
    platform::ColorRequest request;
    if (IsModelPaneActive()) request.initial = m_pModelView->m_Colors.crBackground;
    else if (m_pPatView && (IsPatPaneActive() || IsLayoutPaneActive())) request.initial = m_pPatView->patColors[kPatBackground];
    else return;
    auto chosen = platform::ChooseColor(request);
    if (!chosen) return;
    m_pModelView->m_Colors.crBackground = *chosen;
    if (m_pPatView) m_pPatView->patColors[kPatBackground] = *chosen;
    StoreViewColors();
    RenderViews(m_pModelView, m_pPatView, m_pLayoutView);
}

void CWyFrame::StoreViewColors() {
    // The configuration store writes its file at each change: a colour chosen now is there at once,
    // not first when the views are destroyed (a program that ends abnormally would lose it).
    if (m_pModelView) m_pModelView->SaveLightSettings();
    if (m_pPatView) m_pPatView->SaveSettings();
}

void CWyFrame::OnColorModelcolor() {
    if (!m_pModelView) return;
    platform::ColorRequest request;
    request.initial = m_pModelView->m_Colors.crModel;
    auto chosen = platform::ChooseColor(request);
    if (!chosen) return;
    m_pModelView->m_Colors.crModel = *chosen;
    StoreViewColors();
    m_pModelView->InvalidateSurface();
    m_pModelView->Render();
}

void CWyFrame::OnUpdateColorModelcolor(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_pDoc && m_pDoc->GetModel() && m_pModelView && IsModelPaneActive() &&
                   !m_pModelView->m_bShowModelTexture);
}
