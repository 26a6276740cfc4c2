#pragma once
// The docking layout of a frame's bars, kept in the application profile: per bar its id, whether it
// is shown, floating or horizontal, and where it sits (in its frame's window when docked, on the
// screen when floating).
//
// Profile form, under the profile name P:
//   section "P-Summary": "Bars" = number of bars
//   section "P-Bar<i>":  "BarID", "Visible", "Horz", "Floating", "XPos", "YPos", "MRUWidth", "MRUDockID"
#include "platform/WinTypes.h"

#include <memory>
#include <vector>

class CControlBar;

class CControlBarInfo {
public:
    UINT m_nBarID = 0;
    BOOL m_bVisible = FALSE;
    BOOL m_bFloating = FALSE;
    BOOL m_bHorz = TRUE;
    CPoint m_pointPos{-1, -1};
    int m_nMRUWidth = 32767;
    UINT m_uMRUDockID = 0;  // the dock bar a docked bar sits in (AFX_IDW_DOCKBAR_TOP ...)
    CControlBar* m_pBar = nullptr;  // the bar while a state is applied; never saved
};

class CDockState {
public:
    CDockState() = default;
    CDockState(const CDockState&) = delete;
    CDockState& operator=(const CDockState&) = delete;

    void Clear() { m_arrBarInfo.clear(); }
    // Writes the bars under the profile name; sections of bars beyond the count are removed.
    void SaveState(const char* lpszProfileName) const;
    // Reads what SaveState wrote. Missing or damaged values take their defaults; a count beyond
    // kMaxBars reads as kMaxBars, and a bar section without a bar id is skipped.
    void LoadState(const char* lpszProfileName);

    static constexpr int kMaxBars = 256;
    std::vector<std::unique_ptr<CControlBarInfo>> m_arrBarInfo;
};
