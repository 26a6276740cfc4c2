#include "sys/ui/ProgStatusBar.h"

#include <QLayout>
#include <QWidget>

#include "platform/Prompt.h"

BOOL CProgStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    if (!CStatusBar::Create(pParentWnd, dwStyle, nID)) return FALSE;
    return OnCreate(nullptr) == -1 ? FALSE : TRUE;
}

int CProgStatusBar::OnCreate(void*) {
    if (m_progress.GetSafeWidget()) return 0;  // created once
    if (!m_progress.Create(WS_CHILD | PBS_SMOOTH, CRect(0, 0, 0, 0), this, 1)) return -1;
    m_progress.SetRange(0, 100);
    return 0;
}

void CProgStatusBar::PlaceOverPane0() {
    CRect r;
    GetItemRect(0, &r);
    m_progress.MoveWindow(r, FALSE);
    if (QWidget* w = m_progress.GetSafeWidget()) w->raise();  // panes made later must not cover it
}

void CProgStatusBar::OnSize(UINT nType, int cx, int cy) {
    CStatusBar::OnSize(nType, cx, cy);
    // The panes take their new places only after this handler; lay them out now to follow them.
    if (QWidget* w = GetSafeWidget())
        if (QLayout* l = w->layout()) l->setGeometry(w->rect());
    PlaceOverPane0();
}

void CProgStatusBar::OnProgress(UINT percent) {
    if (!m_progress.GetSafeWidget()) return;
    const bool show = percent != 0;
    if (show != bool(m_progress.IsWindowVisible())) {
        PlaceOverPane0();
        if (GetCount() > 0) SetPaneText(0, "");
        m_progress.ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    }
    m_progress.SetPos(int(std::min(percent, 100u)));
}

void CProgStatusBar::ReportProgress(UINT percent) {
    CWnd* main = AfxGetMainWnd();
    if (!main) return;
    if (auto* bar = dynamic_cast<CProgStatusBar*>(main->GetDescendantWindow(AFX_IDW_STATUS_BAR))) bar->OnProgress(percent);
}

void CProgStatusBar::InstallProgressHandler() {
    platform::SetProgressHandler([](int percent) { ReportProgress(percent < 0 ? 0u : UINT(percent)); });
}
