#pragma once
// The frame's side of the 3D view's dialogs: it makes, shows and destroys the layer dialog and the
// colour-scale window for the view. One object serves every view.
#include "ui/view3d/ModelViewDialogHost.h"

class CWyModelViewDialogs : public CModelViewDialogHost {
public:
    static CWyModelViewDialogs& Instance();

    CLayerDlg* CreateLayerDlg(CModelView& view) override;
    void RefreshLayerDlg(CLayerDlg& dlg, CModelView& view) override;
    void ShowLayerDlg(CLayerDlg& dlg, bool show) override;
    void DestroyLayerDlg(CLayerDlg& dlg) override;
    void DestroyColorScaleDlg(CSetColorDlg& dlg) override;
    CSetColorDlg* NewColorScaleDlg(CModelView& view, double lo, double hi, COLORREF maxColor,
                                   COLORREF minColor) override;
    bool CreateColorScaleWindow(CSetColorDlg& dlg, CModelView& view) override;
    void SetColorScaleRange(CSetColorDlg& dlg, double lo, double hi) override;
    void ShowColorScaleDlg(CSetColorDlg& dlg, bool show) override;
    void SetColorScaleTitle(CSetColorDlg& dlg, const char* title) override;
    bool IsColorScaleClosing(const CSetColorDlg& dlg) const override;
    bool ColorScaleNeedsRefresh(const CSetColorDlg& dlg) const override;
    void MarkColorScaleRefreshed(CSetColorDlg& dlg) override;
    void PrepareColorScale(CSetColorDlg& dlg) override;
    void ColorScaleColor(const CSetColorDlg& dlg, double value, double& r, double& g, double& b) const override;
    bool RunCtrlPtDistanceDlg(CModelView& view, const CtrlPtDistance& args) override;
    CTextureSettingDlg* CreateTextureDlg(CModelView& view) override;
    void ShowTextureDlg(CTextureSettingDlg& dlg, bool show) override;
    void DestroyTextureDlg(CTextureSettingDlg& dlg) override;
    CLightSettingDlg* OpenLightSettingDlg(CModelView& view) override;
    void DestroyLightDlg(CLightSettingDlg& dlg) override;

    // The design window goes to the background: the view's layer dialog remembers whether it was
    // visible and is hidden. Back in front it shows again if it was.
    static void HideForDeactivation(CModelView& view);
    static void ShowAfterActivation(CModelView& view);
    // The same for the texture dialog, which comes back only while the design has 2 pieces or more.
    static void HideTextureDlgForDeactivation(CModelView& view);
    static void ShowTextureDlgAfterActivation(CModelView& view);
};
