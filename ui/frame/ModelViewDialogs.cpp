#include "ui/frame/ModelViewDialogs.h"

#include <QWidget>

#include <new>

#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/AdjustCtrlPtPosDlg.h"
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
        AfxMessageBox(platform::Tr("生成对话框失败！"));
        return nullptr;
    }
    dlg->TakeModelRecords();
    if (!dlg->Create(CLayerDlg::IDD, &view)) {
        AfxMessageBox(platform::Tr("生成对话框失败!"));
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

CSetColorDlg* CWyModelViewDialogs::NewColorScaleDlg(CModelView& view, double lo, double hi, COLORREF maxColor,
                                                   COLORREF minColor) {
    auto* dlg = new (std::nothrow) CSetColorDlg(&view);
    if (!dlg) {
        AfxMessageBox(platform::Tr("生成对话框失败！"));
        return nullptr;
    }
    SetColorScaleRange(*dlg, lo, hi);
    dlg->m_crMax = maxColor;
    dlg->m_crMin = minColor;
    return dlg;
}

bool CWyModelViewDialogs::CreateColorScaleWindow(CSetColorDlg& dlg, CModelView& view) {
    if (!dlg.Create(CSetColorDlg::IDD, &view)) {
        AfxMessageBox(platform::Tr("生成对话框失败！"));
        return false;
    }
    // Its own size, its top-right corner at the view's.
    CRect own, pane;
    dlg.GetWindowRect(&own);
    view.GetWindowRect(&pane);
    // A child window is placed in the view's own coordinates.
    if (!dlg.GetSafeWidget()->isWindow()) pane = CRect(0, 0, pane.Width(), pane.Height());
    dlg.MoveWindow(pane.right - own.Width(), pane.top, own.Width(), own.Height());
    return true;
}

void CWyModelViewDialogs::SetColorScaleRange(CSetColorDlg& dlg, double lo, double hi) {
    dlg.m_dMax = dlg.m_dLastMax = dlg.m_dDataMax = hi;
    dlg.m_dMin = dlg.m_dLastMin = dlg.m_dDataMin = lo;
    dlg.m_bHidden = false;
}

void CWyModelViewDialogs::ShowColorScaleDlg(CSetColorDlg& dlg, bool show) {
    if (!show) {
        dlg.ShowWindow(SW_HIDE);
        return;
    }
    dlg.UpdateData(FALSE);
    dlg.ResetPreset();
    if (CWnd* presets = dlg.GetDlgItem(221)) presets->EnableWindow(TRUE);
    dlg.Invalidate();
    dlg.ShowWindow(SW_SHOWNORMAL);
}

void CWyModelViewDialogs::SetColorScaleTitle(CSetColorDlg& dlg, const char* title) { dlg.SetWindowText(title); }

bool CWyModelViewDialogs::IsColorScaleClosing(const CSetColorDlg& dlg) const { return dlg.m_bHidden; }

bool CWyModelViewDialogs::ColorScaleNeedsRefresh(const CSetColorDlg& dlg) const { return !dlg.m_bColorsApplied; }

void CWyModelViewDialogs::MarkColorScaleRefreshed(CSetColorDlg& dlg) { dlg.m_bColorsApplied = true; }

void CWyModelViewDialogs::PrepareColorScale(CSetColorDlg& dlg) { dlg.InitLegend(); }

void CWyModelViewDialogs::ColorScaleColor(const CSetColorDlg& dlg, double value, double& r, double& g,
                                          double& b) const {
    dlg.BuildColorMap(value, r, g, b);
}

void CWyModelViewDialogs::HideForDeactivation(CModelView& view) {
    HideTextureDlgForDeactivation(view);
    if (!view.m_pLayerDlg) return;
    view.m_bLayerDlgWasVisible = view.m_pLayerDlg->IsWindowVisible() != FALSE;
    view.m_pLayerDlg->ShowWindow(SW_HIDE);
}

void CWyModelViewDialogs::ShowAfterActivation(CModelView& view) {
    ShowTextureDlgAfterActivation(view);
    if (view.m_pLayerDlg && view.m_bLayerDlgWasVisible) view.m_pLayerDlg->ShowWindow(SW_SHOW);
}

bool CWyModelViewDialogs::RunCtrlPtDistanceDlg(CModelView& view, const CtrlPtDistance& args) {
    CAdjustCtrlPtPosDlg dlg;
    dlg.m_pView = &view;
    if (const CWyDoc* doc = view.GetDoc()) dlg.SetPrecisionAndUnit(doc->precision, doc->unit);
    dlg.m_nPoint = args.end;
    dlg.m_bOnLine = args.onLine;
    dlg.m_nId = args.baseLine;
    dlg.m_nId2 = args.baseSpline;
    dlg.m_bDirection = args.direction;
    dlg.m_dParam = args.d1;
    dlg.m_fCurrent = args.d;
    dlg.m_fMaxOffset = args.high;
    dlg.m_fMinOffset = args.low;
    dlg.m_fMaxDistance = args.high + args.d;
    dlg.m_fMinDistance = args.low + args.d;
    dlg.m_MoveCtrlPt = [&view](const CAdjustCtrlPtPosDlg::Move& m) {
        return m.onLine ? view.SetCtrlPtLengthOnLine(m.point, m.offset, m.maxOffset, m.minOffset, m.direction, m.id,
                                                     m.param, m.current)
                        : view.SetCtrlPtLengthOnSpline(m.point, m.offset, m.maxOffset, m.minOffset, m.direction, m.id,
                                                       m.id2, m.param, m.current);
    };
    dlg.DoModal();
    return true;
}
