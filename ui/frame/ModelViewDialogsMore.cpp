// The frame's side of the 3D view's light settings and texture library dialogs.
#include <new>

#include "platform/Prompt.h"
#include "ui/frame/LightSettingDlg.h"
#include "ui/frame/ModelViewDialogs.h"
#include "ui/view3d/ModelView.h"

CLightSettingDlg* CWyModelViewDialogs::OpenLightSettingDlg(CModelView& view) {
    auto* dlg = new (std::nothrow) CLightSettingDlg(&view);
    if (!dlg) {
        AfxMessageBox("生成对话框失败！");
        return nullptr;
    }
    dlg->m_Lights = view.GetLights();
    dlg->m_pView = &view;
    dlg->m_nMaxLights = view.GetMaxLights();
    if (!dlg->Create(CLightSettingDlg::IDD, &view)) {
        AfxMessageBox("生成对话框失败！");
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
