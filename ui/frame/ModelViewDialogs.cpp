#include "ui/frame/ModelViewDialogs.h"

#include <new>

#include "platform/Prompt.h"
#include "ui/frame/LayerDlg.h"
#include "ui/frame/SetColorDlg.h"
#include "ui/view3d/ModelView.h"

CWyModelViewDialogs& CWyModelViewDialogs::Instance() {
    static CWyModelViewDialogs dialogs;
    return dialogs;
}

CLayerDlg* CWyModelViewDialogs::CreateLayerDlg(CModelView& view) {
    auto* dlg = new (std::nothrow) CLayerDlg(&view);
    if (!dlg) {
        AfxMessageBox("生成对话框失败！");
        return nullptr;
    }
    dlg->TakeModelRecords();
    if (!dlg->Create(CLayerDlg::IDD, &view)) {
        AfxMessageBox("生成对话框失败!");
        delete dlg;
        return nullptr;
    }
    return dlg;
}

void CWyModelViewDialogs::RefreshLayerDlg(CLayerDlg& dlg, CModelView&) { dlg.TakeModelColors(); }

void CWyModelViewDialogs::ShowLayerDlg(CLayerDlg& dlg, bool show) { dlg.ShowWindow(show ? SW_SHOW : SW_HIDE); }

void CWyModelViewDialogs::DestroyLayerDlg(CLayerDlg& dlg) { dlg.DestroyWindow(); }

void CWyModelViewDialogs::DestroyColorScaleDlg(CSetColorDlg& dlg) {
    dlg.DestroyWindow();
    delete &dlg;
}

void CWyModelViewDialogs::HideForDeactivation(CModelView& view) {
    if (!view.m_pLayerDlg) return;
    view.m_bLayerDlgWasVisible = view.m_pLayerDlg->IsWindowVisible() != FALSE;
    view.m_pLayerDlg->ShowWindow(SW_HIDE);
}

void CWyModelViewDialogs::ShowAfterActivation(CModelView& view) {
    if (view.m_pLayerDlg && view.m_bLayerDlgWasVisible) view.m_pLayerDlg->ShowWindow(SW_SHOW);
}
