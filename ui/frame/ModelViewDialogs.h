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

    // The design window goes to the background: the view's layer dialog remembers whether it was
    // visible and is hidden. Back in front it shows again if it was.
    static void HideForDeactivation(CModelView& view);
    static void ShowAfterActivation(CModelView& view);
};
