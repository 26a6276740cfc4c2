#pragma once
// The finish window of the seam chart: a small window at the 2D view's top right while the view shows
// the seam chart. "完成" ends the chart (called by the frame, also a layout display) and gives the view
// its pieces back; "重排" arranges the chart anew. Made by the view at its first chart and kept.
#include "platform/ui/Dialog.h"

class CWyDoc;
class CPatView;

class CCloseDlg : public CDialog {
public:
    enum { IDD = 485 };
    static constexpr int kRearrange = 526;

    explicit CCloseDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}
    // Template 485, modeless, the 2D view as parent.
    BOOL Create(CWnd* pView) { return CDialog::Create(IDD, pView); }
    void OnOK() override { OnFinish(); }
    void OnFinish();
    void OnRearrange();

    CWyDoc* m_pDoc = nullptr;
    CPatView* m_pPatView = nullptr;

private:
    DECLARE_MESSAGE_MAP()
};
