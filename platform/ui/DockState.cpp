/*
 * Carries a frame's bar layout between live bars, CControlBarInfo records and the application
 * profile. GetBarInfo fills a record from a bar and its widget, SaveState writes the records out,
 * LoadState rebuilds them, and SetBarInfo puts a record back on a bar through the frame's docking
 * calls. LoadState leaves m_pBar null, so whoever applies a loaded state has to find the bar by
 * its id.
 */
#include "platform/ui/DockState.h"

#include "platform/Settings.h"
#include "platform/ui/Frame.h"

#include <QMainWindow>
#include <QToolBar>

#include <algorithm>
#include <string>

namespace {

std::string BarSection(const char* profile, int i) { return std::string(profile) + "-Bar" + std::to_string(i); }
std::string SummarySection(const char* profile) { return std::string(profile) + "-Summary"; }

int ReadInt(const std::string& section, const char* entry, int def) {
    return int(platform::GetProfileInt(section.c_str(), entry, def));
}

void WriteInt(const std::string& section, const char* entry, int value) {
    platform::WriteProfileInt(section.c_str(), entry, value);
}

// An area outside the four sides gives 0, which LoadState later turns into the top dock bar.
UINT DockBarOfArea(Qt::ToolBarArea area) {
    switch (area) {
    case Qt::LeftToolBarArea: return AFX_IDW_DOCKBAR_LEFT;
    case Qt::RightToolBarArea: return AFX_IDW_DOCKBAR_RIGHT;
    case Qt::BottomToolBarArea: return AFX_IDW_DOCKBAR_BOTTOM;
    case Qt::TopToolBarArea: return AFX_IDW_DOCKBAR_TOP;
    default: return 0;
    }
}

} // namespace

void CDockState::SaveState(const char* lpszProfileName) const {
    if (!lpszProfileName) return;
    const std::string summary = SummarySection(lpszProfileName);
    // Read before "Bars" is overwritten below, as the cleanup at the end needs the old count. The
    // clamp keeps a damaged value from making that loop run far too long.
    const int old = std::clamp(ReadInt(summary, "Bars", 0), 0, kMaxBars);
    const int count = int(std::min(m_arrBarInfo.size(), size_t(kMaxBars)));
    WriteInt(summary, "Bars", count);
    for (int i = 0; i < count; ++i) {
        const CControlBarInfo& b = *m_arrBarInfo[size_t(i)];
        const std::string s = BarSection(lpszProfileName, i);
        WriteInt(s, "BarID", int(b.m_nBarID));
        WriteInt(s, "Visible", b.m_bVisible ? 1 : 0);
        WriteInt(s, "Horz", b.m_bHorz ? 1 : 0);
        WriteInt(s, "Floating", b.m_bFloating ? 1 : 0);
        WriteInt(s, "XPos", b.m_pointPos.x);
        WriteInt(s, "YPos", b.m_pointPos.y);
        WriteInt(s, "MRUWidth", b.m_nMRUWidth);
        // m_pBar is left out: a pointer means nothing in the next run.
        WriteInt(s, "MRUDockID", int(b.m_uMRUDockID));
    }
    // Bars of an older, longer layout would otherwise come back with the next load of a longer count.
    for (int i = count; i < old; ++i) platform::WriteProfileString(BarSection(lpszProfileName, i).c_str(), nullptr, nullptr);
}

void CDockState::LoadState(const char* lpszProfileName) {
    // Cleared before the name is checked, so a null name leaves an empty state, not the previous
    // one.
    Clear();
    if (!lpszProfileName) return;
    const int count = std::clamp(ReadInt(SummarySection(lpszProfileName), "Bars", 0), 0, kMaxBars);
    for (int i = 0; i < count; ++i) {
        const std::string s = BarSection(lpszProfileName, i);
        const int id = ReadInt(s, "BarID", 0);
        // Skipping makes the list shorter than "Bars", so an index in it need not match the
        // section number.
        if (id <= 0 || id > 0xFFFF) continue;  // no bar can have it
        auto b = std::make_unique<CControlBarInfo>();
        b->m_nBarID = UINT(id);
        // A missing entry counts as shown, although a fresh record starts out hidden.
        b->m_bVisible = ReadInt(s, "Visible", 1) != 0;
        b->m_bHorz = ReadInt(s, "Horz", 1) != 0;
        b->m_bFloating = ReadInt(s, "Floating", 0) != 0;
        b->m_pointPos = CPoint(ReadInt(s, "XPos", -1), ReadInt(s, "YPos", -1));
        b->m_nMRUWidth = ReadInt(s, "MRUWidth", 32767);
        const UINT dock = UINT(ReadInt(s, "MRUDockID", 0));
        // The test relies on the top id being the lowest of the four and the bottom id the
        // highest. A stored 0 fails it, and so does a negative value, which becomes huge as a
        // UINT; both give the top.
        b->m_uMRUDockID = dock >= AFX_IDW_DOCKBAR_TOP && dock <= AFX_IDW_DOCKBAR_BOTTOM ? dock : AFX_IDW_DOCKBAR_TOP;
        m_arrBarInfo.push_back(std::move(b));
    }
}

// ---------------------------------------------------------------------------------------------
// The bar's side of it

void CControlBar::GetBarInfo(CControlBarInfo* pInfo) const {
    if (!pInfo) return;
    pInfo->m_nBarID = GetDlgCtrlID();
    pInfo->m_pBar = const_cast<CControlBar*>(this);
    pInfo->m_bVisible = IsWindowVisible();
    pInfo->m_nMRUWidth = m_nMRUWidth;
    auto* tb = qobject_cast<QToolBar*>(m_pWidget);
    // For any other widget the docking fields keep what the caller's record held.
    if (!tb) return;
    pInfo->m_bFloating = tb->isFloating();
    pInfo->m_bHorz = tb->orientation() == Qt::Horizontal;
    auto* mw = qobject_cast<QMainWindow*>(tb->parentWidget());
    if (pInfo->m_bFloating || !mw) {
        const QPoint p = tb->pos();  // a floating bar is a window: its position is on the screen
        pInfo->m_pointPos = CPoint(p.x(), p.y());
        // The area still assigned to the floating bar is kept as its dock bar.
        if (mw) pInfo->m_uMRUDockID = DockBarOfArea(mw->toolBarArea(tb));
        return;
    }
    const QPoint p = tb->mapTo(mw, QPoint(0, 0));
    pInfo->m_pointPos = CPoint(p.x(), p.y());
    pInfo->m_uMRUDockID = DockBarOfArea(mw->toolBarArea(tb));
}

void CControlBar::SetBarInfo(const CControlBarInfo* pInfo, CFrameWnd* pFrameWnd) {
    if (!pInfo || !m_pWidget) return;
    m_nMRUWidth = pInfo->m_nMRUWidth;
    CFrameWnd* frame = m_pDockSite ? m_pDockSite : pFrameWnd;
    // Without a frame only the width is taken over; position and visibility stay as they are.
    if (!frame) return;
    if (pInfo->m_bFloating) {
        frame->FloatControlBar(this, pInfo->m_pointPos, pInfo->m_bHorz ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT);
    } else {
        QMainWindow* mw = frame->GetMainWindow();
        CRect r(pInfo->m_pointPos.x, pInfo->m_pointPos.y, pInfo->m_pointPos.x + 1, pInfo->m_pointPos.y + 1);
        if (mw) {
            // Undoes the mapTo of GetBarInfo: with the window's origin at (200, 100) on the
            // screen, a stored (40, 30) becomes the one-pixel rectangle at (240, 130).
            const QPoint g = mw->mapToGlobal(QPoint(r.left, r.top));
            r = CRect(g.x(), g.y(), g.x() + 1, g.y() + 1);
        }
        frame->DockControlBar(this, pInfo->m_uMRUDockID, &r);
    }
    // Comes last, so the recorded visibility holds whatever docking or floating did to it.
    m_pWidget->setVisible(pInfo->m_bVisible != FALSE);
}
