#pragma once
// The main window: the frame of the design windows, with the main toolbar (shown only while no
// design window is active), the status bar with its progress control, the title, dropped files and
// the close sequence with its save question.
#include "platform/ui/Frame.h"
#include "sys/ui/ProgStatusBar.h"

class CMainFrame : public CMDIFrameWnd {
public:
    CMainFrame() = default;
    ~CMainFrame() override;

    int OnCreate(void* lpCreateStruct) override;
    void OnClose() override;
    void OnDropFiles(HDROP hDropInfo) override;
    void OnIdleUpdateCmdUI() override;
    // The title text (message 1157 of the old system, now the platform's title handler): the text
    // plus the active design's title.
    LRESULT OnSetSysName(WPARAM wParam, LPARAM lParam);
    void SetSysName(const CString& text);
    // The platform's title handler sets the main window's text: that is the system's name, to which
    // the active design's title is added.
    void SetWindowText(LPCSTR text) override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;

    // Loads or imports one dropped file by its extension; others are ignored.
    void OpenDroppedFile(const CString& path);
    // Puts the recent files into every menu that has the placeholder item 57616.
    void UpdateRecentFileMenus();

    CProgStatusBar& GetStatusBar() { return m_wndStatusBar; }
    CToolBar& GetToolBar() { return m_wndToolBar; }
    CMDIChildWnd* GetLastActive() const { return m_pLastActive; }

    DECLARE_MESSAGE_MAP()

private:
    void UpdateRecentFileMenu(CMenu* menu);
    CProgStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CMDIChildWnd* m_pLastActive = nullptr;
    CString m_lastSeenPath;
    bool m_inTitleUpdate = false;
};

constexpr UINT WM_SETSYSNAME = WM_USER + 133;  // 1157
