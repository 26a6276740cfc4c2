#pragma once
// The child frame base whose toolbars live in the application's main frame: they are shown while the
// frame is active and hidden while another is, each toolbar coming back as the user left it; their
// docking layout is saved and restored under a profile name.
#include "platform/ui/DockState.h"
#include "platform/ui/Frame.h"

#include <vector>

class CMyToolBar;

class CBarChildFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CBarChildFrame)
public:
    CBarChildFrame();
    ~CBarChildFrame() override;

    // show: each toolbar as its shown-with-frame flag says, every other bar shown; otherwise all
    // hidden. Through the main frame, at its next layout pass when delay is set. Returns 0.
    virtual int ShowBars(int show, int delay);
    // Records which toolbars are visible now, for the next ShowBars.
    void SaveToolbarStatus();
    // The toolbar of a window id; null for 0 or an id no toolbar has.
    CControlBar* GetControlBar(UINT nID) const;
    // Docks bar on the row of leftBar, directly after it.
    void DockControlBarLeftOf(CMyToolBar* pBar, CMyToolBar* pLeftBar);

    void GetDockState(CDockState& state) const;
    // Puts the toolbars where the state says; entries of ids this frame has no toolbar for are skipped.
    void SetDockState(const CDockState& state);
    void SaveBarState(const char* lpszProfileName) const;
    void LoadBarState(const char* lpszProfileName);

    CFrameWnd* m_pMainFrame;                   // the main window when the frame was made
    std::vector<CControlBar*> m_arrToolBars;   // CMyToolBar each; filled by the derived frame
    std::vector<CControlBar*> m_arrOtherBars;  // further bars shown and hidden with the frame
};
