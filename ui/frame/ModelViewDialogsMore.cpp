// The frame's side of the 3D view's light settings and texture library dialogs.
#include <new>

#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "ui/frame/LightSettingDlg.h"
#include "ui/frame/ModelViewDialogs.h"
#include "ui/frame/TextureSettingDlg.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

CLightSettingDlg* CWyModelViewDialogs::OpenLightSettingDlg(CModelView& view) {
    auto* dlg = new (std::nothrow) CLightSettingDlg(&view);
    if (!dlg) {
        AfxMessageBox(platform::Tr("生成对话框失败！"));
        return nullptr;
    }
    dlg->m_Lights = view.GetLights();
    dlg->m_pView = &view;
    dlg->m_nMaxLights = view.GetMaxLights();
    if (!dlg->Create(CLightSettingDlg::IDD, &view)) {
        AfxMessageBox(platform::Tr("生成对话框失败！"));
        delete dlg;
        return nullptr;
    }
    dlg->ShowWindow(SW_SHOW);
    return dlg;
}

void CWyModelViewDialogs::DestroyLightDlg(CLightSettingDlg& dlg) {
    dlg.DestroyWindow();
    delete &dlg;
}

CTextureSettingDlg* CWyModelViewDialogs::CreateTextureDlg(CModelView& view) {
    auto* dlg = new (std::nothrow) CTextureSettingDlg(&view);
    if (!dlg || !dlg->Create(CTextureSettingDlg::IDD, &view)) {
        AfxMessageBox(platform::Tr("生成对话框失败！"));
        delete dlg;
        return nullptr;
    }
    dlg->LoadTextureList();
    return dlg;
}

void CWyModelViewDialogs::ShowTextureDlg(CTextureSettingDlg& dlg, bool show) {
    dlg.ShowWindow(show ? SW_SHOWNORMAL : SW_HIDE);
}

void CWyModelViewDialogs::DestroyTextureDlg(CTextureSettingDlg& dlg) {
    dlg.DestroyWindow();
    delete &dlg;
}

void CWyModelViewDialogs::HideTextureDlgForDeactivation(CModelView& view) {
    if (!view.m_pTextureDlg) return;
    view.m_bTextureDlgWasVisible = view.m_pTextureDlg->IsWindowVisible() != FALSE;
    view.m_pTextureDlg->ShowWindow(SW_HIDE);
}

void CWyModelViewDialogs::ShowTextureDlgAfterActivation(CModelView& view) {
    if (!view.m_pTextureDlg) return;
    const CWyDoc* doc = view.GetDoc();
    if (!doc || doc->GetUnwrappedMeshSize() < 2) view.m_pTextureDlg->ShowWindow(SW_HIDE);
    else if (view.m_bTextureDlgWasVisible) view.m_pTextureDlg->ShowWindow(SW_SHOW);
}
