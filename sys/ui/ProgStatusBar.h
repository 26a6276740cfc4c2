#pragma once
// The main frame's status bar with a progress control laid over its first pane. Long operations
// report their progress in percent; 0 hides the control again.
#include "platform/ui/Dialog.h"
#include "platform/ui/Frame.h"

constexpr DWORD PBS_SMOOTH = 0x01;

class CProgStatusBar : public CStatusBar {
public:
    CProgStatusBar() = default;
    ~CProgStatusBar() override = default;

    // The bar's own creation, then OnCreate (the creation handler of the old framework).
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);
    CProgressCtrl& GetProgressCtrl() { return m_progress; }
    // Shows the progress over pane 0 and clears that pane's text; 0 hides it.
    void OnProgress(UINT percent);
    int OnCreate(void* lpCreateStruct) override;
    void OnSize(UINT nType, int cx, int cy) override;

    // The reporter's road: the bar of id 59393 under the main window, if there is one.
    static void ReportProgress(UINT percent);
    // Sends platform::ReportProgress to ReportProgress.
    static void InstallProgressHandler();

private:
    void PlaceOverPane0();

    CProgressCtrl m_progress;
};
