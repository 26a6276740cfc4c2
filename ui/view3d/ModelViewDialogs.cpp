// The 3D view's layer command and the end of its modeless dialogs; the dialogs themselves live above
// the view and are reached through the host the frame gives.
#include "model/ZModel.h"
#include "platform/ui/Frame.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatViewLocks.h"
#include "ui/view3d/ModelView.h"

void CModelView::OnLayers() {
    ResetToolState(true);
    FreezePatView();
    if (!m_pDialogHost) return;
    if (!m_pLayerDlg) {
        m_pLayerDlg = m_pDialogHost->CreateLayerDlg(*this);
        if (!m_pLayerDlg) return;
    } else {
        m_pDialogHost->RefreshLayerDlg(*m_pLayerDlg, *this);
    }
    m_bLayerDlgShown = !m_bLayerDlgShown;
    m_pDialogHost->ShowLayerDlg(*m_pLayerDlg, m_bLayerDlgShown);
    ShowStatusMsg();
}

void CModelView::OnUpdateLayers(CCmdUI* pCmdUI) {
    qorb::ZModel* model = GetModel();
    const bool enabled = model && model->Get3DMesh().GetVSize() > 0;
    pCmdUI->Enable(enabled);
    pCmdUI->SetCheck(enabled && m_bLayerDlgShown && m_pLayerDlg);
}

void CModelView::DestroyColorScaleDlg() {
    if (m_pColorScaleDlg && m_pDialogHost) m_pDialogHost->DestroyColorScaleDlg(*m_pColorScaleDlg);
    m_pColorScaleDlg = nullptr;
}

void CModelView::DestroyLayerDlg() {
    if (m_pLayerDlg && m_pDialogHost) m_pDialogHost->DestroyLayerDlg(*m_pLayerDlg);
    m_pLayerDlg = nullptr;
    m_bLayerDlgShown = false;
}

void CModelView::DestroyTextureDlg() {
    if (m_pTextureDlg && m_pDialogHost) m_pDialogHost->DestroyTextureDlg(*m_pTextureDlg);
    m_pTextureDlg = nullptr;
}

void CModelView::DestroyLightDlg() {
    if (m_pLightDlg && m_pDialogHost) m_pDialogHost->DestroyLightDlg(*m_pLightDlg);
    m_pLightDlg = nullptr;
}

void CModelView::OnLightSetting() {
    DestroyLightDlg();
    if (m_pDialogHost) m_pLightDlg = m_pDialogHost->OpenLightSettingDlg(*this);
}

void CModelView::ShowTextureSettingDlg() {
    if (!m_pDialogHost) return;
    if (!m_pTextureDlg) m_pTextureDlg = m_pDialogHost->CreateTextureDlg(*this);
    if (m_pTextureDlg) m_pDialogHost->ShowTextureDlg(*m_pTextureDlg, true);
}

void CModelView::OnSetTexture() {
    CWaitCursor wait;
    ShowTextureSettingDlg();
    ResetToolState(true);
    FreezePatView();
    CloseTextureTools();
    RenderPatView();
    Render();
}

void CModelView::OnUpdateSetTexture(CCmdUI* pCmdUI) {
    if (IsPatViewLocked(m_pPatView)) {
        pCmdUI->Enable(FALSE);
        pCmdUI->SetCheck(0);
        return;
    }
    CWyDoc* doc = GetDoc();
    pCmdUI->Enable(GetModel() && IsActive() && doc->GetUnwrappedMeshSize() > 1);
}
