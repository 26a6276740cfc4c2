#pragma once
// What the 3D view asks of its modeless dialogs. The dialogs are built above the view, beside the
// frame; the frame gives the view an implementation, so the view needs none of their headers.
class CModelView;
class CLayerDlg;
class CSetColorDlg;

class CModelViewDialogHost {
public:
    // A layer dialog holding the design's layer records, its window created with the view as
    // parent; null when it could not be made (the user has been told).
    virtual CLayerDlg* CreateLayerDlg(CModelView& view) = 0;
    // The design's layer colours copied into the dialog again.
    virtual void RefreshLayerDlg(CLayerDlg& dlg, CModelView& view) = 0;
    virtual void ShowLayerDlg(CLayerDlg& dlg, bool show) = 0;
    // Destroys the window; the dialog deletes itself with it.
    virtual void DestroyLayerDlg(CLayerDlg& dlg) = 0;
    // Destroys the window and deletes the dialog.
    virtual void DestroyColorScaleDlg(CSetColorDlg& dlg) = 0;

protected:
    ~CModelViewDialogHost() = default;
};
