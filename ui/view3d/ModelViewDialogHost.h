#pragma once
// What the 3D view asks of its modeless dialogs. The dialogs are built above the view, beside the
// frame; the frame gives the view an implementation, so the view needs none of their headers.
#include "platform/WinTypes.h"

class CModelView;
class CLayerDlg;
class CSetColorDlg;
class CTextureSettingDlg;
class CLightSettingDlg;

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

    // ---- the colour scale of the tension display; ranges are the shown values (percent) ----
    // A new colour scale with its range and its end colours (the window not made yet); null when it
    // could not be allocated (the user has been told).
    virtual CSetColorDlg* NewColorScaleDlg(CModelView& view, double lo, double hi, COLORREF maxColor,
                                           COLORREF minColor) = 0;
    // Its window made with the view as owner, its top-right corner at the view's; false when it could
    // not be made (the user has been told).
    virtual bool CreateColorScaleWindow(CSetColorDlg& dlg, CModelView& view) = 0;
    // The range again, and the closed-by-user flag cleared.
    virtual void SetColorScaleRange(CSetColorDlg& dlg, double lo, double hi) = 0;
    // With show: the controls refreshed, the first preset, the preset list enabled, shown normal.
    virtual void ShowColorScaleDlg(CSetColorDlg& dlg, bool show) = 0;
    virtual void SetColorScaleTitle(CSetColorDlg& dlg, const char* title) = 0;
    // The user closed it (Cancel).
    virtual bool IsColorScaleClosing(const CSetColorDlg& dlg) const = 0;
    // Its range or colours changed since the view last coloured the pieces with it.
    virtual bool ColorScaleNeedsRefresh(const CSetColorDlg& dlg) const = 0;
    virtual void MarkColorScaleRefreshed(CSetColorDlg& dlg) = 0;
    // The legend's split values from its range; then the colour of a shown value, red, green, blue 0..1.
    virtual void PrepareColorScale(CSetColorDlg& dlg) = 0;
    virtual void ColorScaleColor(const CSetColorDlg& dlg, double value, double& r, double& g, double& b) const = 0;

    // ---- the dock tool's control-point distance dialog, modal: each apply moves the docked end
    // through the view; lengths in the display unit ----
    struct CtrlPtDistance {
        int end = 0;
        bool onLine = true;        // the base is a straight cut line, else a fit spline
        int baseLine = -1, baseSpline = -1;
        bool direction = false;    // the end lies between the base point and the base's end
        double d1 = 0;             // from the base's start to the base point
        float d = 0, high = 0, low = 0;
    };
    // False when it could not be shown.
    virtual bool RunCtrlPtDistanceDlg(CModelView&, const CtrlPtDistance&) { return false; }

    // ---- the texture library dialog ----
    // Made modeless with the view as parent and filled from the texture folder; null when it could
    // not be made (the user has been told).
    virtual CTextureSettingDlg* CreateTextureDlg(CModelView&) { return nullptr; }
    virtual void ShowTextureDlg(CTextureSettingDlg&, bool) {}
    // Destroys the window and deletes the dialog.
    virtual void DestroyTextureDlg(CTextureSettingDlg&) {}

    // ---- the light settings dialog: a new one each opening, on a copy of the view's lights ----
    // The new dialog, its window made with the view as parent and shown; null when it could not be.
    virtual CLightSettingDlg* OpenLightSettingDlg(CModelView&) { return nullptr; }
    virtual void DestroyLightDlg(CLightSettingDlg&) {}

protected:
    ~CModelViewDialogHost() = default;
};
