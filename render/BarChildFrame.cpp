#include "render/BarChildFrame.h"

#include "render/MyToolBar.h"

#include <QMainWindow>
#include <QToolBar>

#include <algorithm>
#include <tuple>

IMPLEMENT_DYNCREATE(CBarChildFrame, CMDIChildWnd)

CBarChildFrame::CBarChildFrame() : m_pMainFrame(dynamic_cast<CFrameWnd*>(AfxGetMainWnd())) {}

CBarChildFrame::~CBarChildFrame() {
    // The bars themselves belong to the derived frame.
    m_arrToolBars.clear();
    m_arrOtherBars.clear();
}

int CBarChildFrame::ShowBars(int show, int delay) {
    auto showBar = [this, delay](CControlBar* bar, bool visible) {
        if (!bar) return;
        CFrameWnd* frame = m_pMainFrame ? m_pMainFrame : bar->GetDockingFrame();
        if (frame) frame->ShowControlBar(bar, visible, delay);
    };
    for (CControlBar* bar : m_arrToolBars) {
        auto* tb = dynamic_cast<CMyToolBar*>(bar);
        showBar(bar, show && tb && tb->m_bShowWithFrame);
    }
    for (CControlBar* bar : m_arrOtherBars) showBar(bar, show != 0);
    return 0;
}

void CBarChildFrame::SaveToolbarStatus() {
    for (CControlBar* bar : m_arrToolBars)
        if (auto* tb = dynamic_cast<CMyToolBar*>(bar)) tb->m_bShowWithFrame = (tb->GetStyle() & WS_VISIBLE) != 0;
}

CControlBar* CBarChildFrame::GetControlBar(UINT nID) const {
    if (nID == 0) return nullptr;
    for (CControlBar* bar : m_arrToolBars)
        if (bar && (bar->GetDlgCtrlID() & 0xFFFF) == nID) return bar;
    return nullptr;
}

void CBarChildFrame::DockControlBarLeftOf(CMyToolBar* pBar, CMyToolBar* pLeftBar) {
    if (!pBar || !pLeftBar) return;
    // The bars dock in the frame that holds them, the main frame, not in this child frame.
    CFrameWnd* frame = pLeftBar->GetDockingFrame() ? pLeftBar->GetDockingFrame() : this;
    frame->RecalcLayout(TRUE);
    CRect rect;
    pLeftBar->GetWindowRect(&rect);
    rect.OffsetRect(1, 0);
    const DWORD style = pLeftBar->GetBarStyle();
    const UINT dock = (style & CBRS_ALIGN_TOP) ? AFX_IDW_DOCKBAR_TOP
                      : (style & CBRS_ALIGN_BOTTOM) ? AFX_IDW_DOCKBAR_BOTTOM
                      : (style & CBRS_ALIGN_LEFT) ? AFX_IDW_DOCKBAR_LEFT
                      : (style & CBRS_ALIGN_RIGHT) ? AFX_IDW_DOCKBAR_RIGHT : 0;
    frame->DockControlBar(pBar, dock, &rect);
}

void CBarChildFrame::GetDockState(CDockState& state) const {
    state.Clear();
    for (CControlBar* bar : m_arrToolBars) {
        if (!bar) continue;
        auto info = std::make_unique<CControlBarInfo>();
        bar->GetBarInfo(info.get());
        state.m_arrBarInfo.push_back(std::move(info));
    }
}

void CBarChildFrame::SetDockState(const CDockState& state) {
    struct Entry {
        const CControlBarInfo* info;
        CControlBar* bar;
    };
    std::vector<Entry> docked, floating;
    for (const auto& info : state.m_arrBarInfo) {
        CControlBar* bar = info ? GetControlBar(info->m_nBarID) : nullptr;
        if (!bar) continue;  // a bar this frame does not have
        bar->m_nMRUWidth = info->m_nMRUWidth;
        (info->m_bFloating ? floating : docked).push_back({info.get(), bar});
    }
    // Docked bars go back side by side, row by row, each along its row in order, so every bar
    // finds the ones before it already in place.
    auto key = [](const CControlBarInfo* i) {
        const bool side = i->m_uMRUDockID == AFX_IDW_DOCKBAR_LEFT || i->m_uMRUDockID == AFX_IDW_DOCKBAR_RIGHT;
        return std::tuple(i->m_uMRUDockID, side ? i->m_pointPos.x : i->m_pointPos.y,
                          side ? i->m_pointPos.y : i->m_pointPos.x);
    };
    std::stable_sort(docked.begin(), docked.end(), [&](const Entry& a, const Entry& b) { return key(a.info) < key(b.info); });
    for (const Entry& e : docked) e.bar->SetBarInfo(e.info, this);
    for (const Entry& e : floating) e.bar->SetBarInfo(e.info, this);
}

void CBarChildFrame::SaveBarState(const char* lpszProfileName) const {
    CDockState state;
    GetDockState(state);
    state.SaveState(lpszProfileName);
}

void CBarChildFrame::LoadBarState(const char* lpszProfileName) {
    CDockState state;
    state.LoadState(lpszProfileName);
    SetDockState(state);
}
