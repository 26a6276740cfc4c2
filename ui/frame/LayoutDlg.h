#pragma once
// The small window beside a layout calculation: the sheet width, from seven presets in the
// document's unit, and the figures of the placement (length, area, net area, utilisation). The 2D
// view makes it at its first layout, shows it at every start and keeps it; its close button (and
// Enter) ends the layout calculation, Escape does nothing.
#include "platform/CString.h"
#include "platform/Resources.h"
#include "platform/ui/Dialog.h"
#include "qorb/cvector.h"

class CWyDoc;
class CPatView;
class CGLView;

class CLayoutDlg : public CDialog {
public:
    enum { IDD = 577 };
    static constexpr int kWidthCombo = 2382, kRelayout = 2383, kWidthUnit = 2384, kLengthUnit = 447,
                         kAreaUnit = 2385, kNetAreaUnit = 2386, kLength = 2387, kArea = 2388, kRatio = 2389,
                         kNetArea = 2390;
    static constexpr const char* kRelayoutQuestion = platform::TrNoop("确定要重排吗？");

    explicit CLayoutDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}

    // Template 577, modeless, the 2D view as parent.
    BOOL Create(CWnd* pView) { return CDialog::Create(IDD, pView); }
    BOOL OnInitDialog() override;
    // Enter presses the default button, which ends the layout calculation.
    void OnOK() override { OnCloseLayout(); }
    void OnCancel() override {}

    // The presets and the unit labels for the document's unit, the stored preset selected again. Every
    // start of a layout runs it: after a unit change no preset of the old unit is read in the new one.
    void LoadUnit();
    // The figures as the design model keeps them (model units, area over the sheet width in
    // millimetres, utilisation in per cent times the mesh scale), shown in the display unit.
    void SetLayoutInfo(float length, float area, float netArea, float ratio);
    // Ends the layout calculation and hides the window.
    void OnCloseLayout();
    void OnSelchangeWidth();
    void OnRelayout();

    CWyDoc* m_pDoc = nullptr;
    CPatView* m_pPatView = nullptr;
    CGLView* m_pLayoutView = nullptr;
    int m_nSel = 3;
    double m_dWidth = 90.0;
    qorb::cvector<CString> m_Presets;

private:
    // The placement starts again on the model's sheet width, every piece wanted once.
    void RestartLayout();
    DECLARE_MESSAGE_MAP()
};
