#include "render/SplitterWnd.h"

#include "platform/KeyState.h"
#include "platform/Settings.h"
#include "platform/ui/DC.h"

#include <QWidget>

#include <cstdio>

IMPLEMENT_DYNAMIC(ST_SplitterWnd, CSplitterWnd)

ST_SplitterWnd::ST_SplitterWnd(int nID) : m_nID(nID) {
    m_cxSplitter = m_cySplitter = 6;
    m_cySplitterGap = 6;
}

ST_SplitterWnd::~ST_SplitterWnd() {
    // One that never had a window has no layout of its own and must not write over the stored one.
    if (m_nMaxRows > 0) SaveToRegistry();
}

CWnd* ST_SplitterWnd::FindChild(UINT nID) const {
    if (!m_pWidget) return nullptr;
    for (QObject* c : m_pWidget->children())
        if (CWnd* w = CWnd::FromWidget(qobject_cast<QWidget*>(c)); w && w->GetDlgCtrlID() == nID) return w;
    return nullptr;
}

void ST_SplitterWnd::SideToRowCol(int nSide, int* pRow, int* pCol) const {
    if (pRow) *pRow = m_bVertical ? 0 : nSide;
    if (pCol) *pCol = m_bVertical ? nSide : 0;
}

ST_SplitterWnd* ST_SplitterWnd::GetSubSplitter(int nSide) const {
    return nSide == 0 || nSide == 1 ? m_pSubSplitterWnd[nSide].get() : nullptr;
}

bool ST_SplitterWnd::Create(CWnd* pParentWnd, CRuntimeClass* pView0, CRuntimeClass* pView1, CCreateContext* pContext,
                            bool bVertical, int nID) {
    m_bVertical = bVertical;
    if (!CreateStatic(pParentWnd, bVertical ? 1 : 2, bVertical ? 2 : 1, WS_CHILD | WS_VISIBLE, UINT(nID))) return false;
    if (pView0 && !CreateView(0, 0, pView0, CSize(100, 100), pContext)) return false;
    if (pView1 && !CreateView(bVertical ? 0 : 1, bVertical ? 1 : 0, pView1, CSize(100, 100), pContext)) return false;
    return true;
}

ST_SplitterWnd* ST_SplitterWnd::AddSubDivision(int nSide, CRuntimeClass* pView0, CRuntimeClass* pView1,
                                               CCreateContext* pContext, bool bVertical) {
    if (nSide != 0 && nSide != 1) return nullptr;
    int row, col;
    SideToRowCol(nSide, &row, &col);
    auto sub = std::make_unique<ST_SplitterWnd>(m_nID + 1);
    if (!sub->Create(this, pView0, pView1, pContext, bVertical, IdFromRowCol(row, col))) return nullptr;
    m_pSubSplitterWnd[nSide] = std::move(sub);
    RecalcLayout();
    return m_pSubSplitterWnd[nSide].get();
}

int ST_SplitterWnd::AddView(int nSide, CRuntimeClass* pViewClass, CCreateContext* pContext) {
    if (nSide != 0 && nSide != 1) return -1;
    int row, col;
    SideToRowCol(nSide, &row, &col);
    CWnd* old = GetPane(row, col);
    if (old) {
        old->SetDlgCtrlID(0);
        old->ShowWindow(SW_HIDE);
    }
    if (!CreateView(row, col, pViewClass, CSize(10, 10), pContext)) {
        // The side keeps the pane it had.
        if (old) {
            old->SetDlgCtrlID(UINT(IdFromRowCol(row, col)));
            old->ShowWindow(SW_SHOW);
        }
        return -1;
    }
    CWnd* view = GetPane(row, col);
    m_views[nSide].push_back(view);
    m_nCurrentView[nSide] = int(m_views[nSide].size()) - 1;
    view->ShowWindow(SW_SHOW);
    RecalcLayout();
    return m_nCurrentView[nSide];
}

void ST_SplitterWnd::SwitchToView(int nSide, int nViewIX) {
    if (nSide != 0 && nSide != 1) return;
    std::vector<CWnd*>& views = m_views[nSide];
    if (views.empty()) return;
    if (nViewIX == -1) nViewIX = (m_nCurrentView[nSide] + 1) % int(views.size());
    if (nViewIX < 0 || nViewIX >= int(views.size())) return;
    int row, col;
    SideToRowCol(nSide, &row, &col);
    if (IsSideHidden(0)) row = col = 0;  // side 1 is the one visible pane
    const bool hidden = IsSideHidden(nSide);
    // A hidden side's pane carries the id beyond the grid that it was given when hidden.
    const UINT slotId = UINT(hidden ? (m_bVertical ? IdFromRowCol(0, m_nCols + 1) : IdFromRowCol(m_nRows + 1, 0))
                                    : IdFromRowCol(row, col));
    CWnd* next = views[size_t(nViewIX)];
    if (CWnd* cur = FindChild(slotId); cur && cur != next) {
        cur->SetDlgCtrlID(0);
        cur->ShowWindow(SW_HIDE);
    }
    next->SetDlgCtrlID(slotId);
    if (!hidden) next->ShowWindow(SW_SHOW);
    m_nCurrentView[nSide] = nViewIX;
    RecalcLayout();
}

bool ST_SplitterWnd::IsSideHidden(int nSide) const { return m_bVertical ? m_nHiddenCol == nSide : m_nHiddenRow == nSide; }

void ST_SplitterWnd::ToggleSide(int nSide) {
    if (m_bVertical) {
        if (m_nHiddenCol == -1) HideColumn(nSide);
        else if (m_nHiddenCol == nSide) ShowColumn();
    } else {
        if (m_nHiddenRow == -1) HideRow(nSide);
        else if (m_nHiddenRow == nSide) ShowRow();
    }
}

void ST_SplitterWnd::HideColumn(int colHide) {
    if (m_nHiddenCol != -1 || colHide < 0 || colHide >= m_nCols || m_nCols < 2) return;
    RememberSize();
    m_nHiddenCol = colHide;
    int activeRow = -1, activeCol = -1;
    if (GetActivePane(&activeRow, &activeCol) && activeCol == colHide)
        SetActivePane(activeRow, activeCol + 1 < m_nCols ? activeCol + 1 : 0);
    for (int row = 0; row < m_nRows; ++row) {
        CWnd* hide = GetPane(row, colHide);
        std::vector<CWnd*> right;
        for (int col = colHide + 1; col < m_nCols; ++col) right.push_back(GetPane(row, col));
        if (hide) {
            hide->ShowWindow(SW_HIDE);
            hide->SetDlgCtrlID(UINT(IdFromRowCol(row, m_nCols)));
        }
        for (size_t k = 0; k < right.size(); ++k)
            if (right[k]) right[k]->SetDlgCtrlID(UINT(IdFromRowCol(row, colHide + int(k))));
    }
    --m_nCols;
    m_pColInfo[size_t(m_nCols)].nCurSize = m_pColInfo[size_t(colHide)].nCurSize;
    RecalcLayout();
}

void ST_SplitterWnd::HideRow(int rowHide) {
    if (m_nHiddenRow != -1 || rowHide < 0 || rowHide >= m_nRows || m_nRows < 2) return;
    RememberSize();
    m_nHiddenRow = rowHide;
    int activeRow = -1, activeCol = -1;
    if (GetActivePane(&activeRow, &activeCol) && activeRow == rowHide)
        SetActivePane(activeRow + 1 < m_nRows ? activeRow + 1 : 0, activeCol);
    for (int col = 0; col < m_nCols; ++col) {
        CWnd* hide = GetPane(rowHide, col);
        std::vector<CWnd*> below;
        for (int row = rowHide + 1; row < m_nRows; ++row) below.push_back(GetPane(row, col));
        if (hide) {
            hide->ShowWindow(SW_HIDE);
            hide->SetDlgCtrlID(UINT(IdFromRowCol(m_nRows, col)));
        }
        for (size_t k = 0; k < below.size(); ++k)
            if (below[k]) below[k]->SetDlgCtrlID(UINT(IdFromRowCol(rowHide + int(k), col)));
    }
    --m_nRows;
    m_pRowInfo[size_t(m_nRows)].nCurSize = m_pRowInfo[size_t(rowHide)].nCurSize;
    RecalcLayout();
}

void ST_SplitterWnd::ShowColumn() {
    if (m_nHiddenCol == -1) return;  // nothing to bring back
    const int colNew = m_nHiddenCol;
    m_nHiddenCol = -1;
    ++m_nCols;
    for (int row = 0; row < m_nRows; ++row) {
        CWnd* show = FindChild(UINT(IdFromRowCol(row, m_nCols)));
        std::vector<CWnd*> moving;
        for (int col = m_nCols - 2; col >= colNew; --col) moving.push_back(GetPane(row, col));
        if (show) show->ShowWindow(SW_SHOWNA);
        for (size_t k = 0; k < moving.size(); ++k)
            if (moving[k]) moving[k]->SetDlgCtrlID(UINT(IdFromRowCol(row, m_nCols - 1 - int(k))));
        if (show) show->SetDlgCtrlID(UINT(IdFromRowCol(row, colNew)));
    }
    RecalcLayout();
}

void ST_SplitterWnd::ShowRow() {
    if (m_nHiddenRow == -1) return;
    const int rowNew = m_nHiddenRow;
    m_nHiddenRow = -1;
    ++m_nRows;
    for (int col = 0; col < m_nCols; ++col) {
        CWnd* show = FindChild(UINT(IdFromRowCol(m_nRows, col)));
        std::vector<CWnd*> moving;
        for (int row = m_nRows - 2; row >= rowNew; --row) moving.push_back(GetPane(row, col));
        if (show) show->ShowWindow(SW_SHOWNA);
        for (size_t k = 0; k < moving.size(); ++k)
            if (moving[k]) moving[k]->SetDlgCtrlID(UINT(IdFromRowCol(m_nRows - 1 - int(k), col)));
        if (show) show->SetDlgCtrlID(UINT(IdFromRowCol(rowNew, col)));
    }
    RecalcLayout();
}

bool ST_SplitterWnd::HideView(int nRow, int nCol) {
    CWnd* pane = GetPane(nRow, nCol);
    if (!pane) return false;
    pane->SetDlgCtrlID(0);
    pane->ShowWindow(SW_HIDE);
    return true;
}

bool ST_SplitterWnd::ShowView(int nRow, int nCol, CWnd* pWnd) {
    if (!pWnd) return false;
    pWnd->SetDlgCtrlID(UINT(IdFromRowCol(nRow, nCol)));
    pWnd->ShowWindow(SW_SHOW);
    return true;
}

void ST_SplitterWnd::SetMinSize(int nSide, int nSize) {
    if (nSide == 0 || nSide == 1) m_nPaneMinSize[nSide] = nSize;
}

void ST_SplitterWnd::RememberSize() {
    for (auto& sub : m_pSubSplitterWnd)
        if (sub) sub->RememberSize();
    // The sizes the user set (by dragging, or from the profile), not what fits the window just now:
    // a splitter restored hidden or saved before it was first laid out keeps its sizes.
    if (m_bVertical && m_nHiddenCol == -1 && m_nCols == 2) {
        for (int s = 0; s < 2; ++s) {
            m_nPaneSize[s] = m_pColInfo[size_t(s)].nIdealSize;
            m_nPaneMinSize[s] = m_pColInfo[size_t(s)].nMinSize;
        }
    } else if (!m_bVertical && m_nHiddenRow == -1 && m_nRows == 2) {
        for (int s = 0; s < 2; ++s) {
            m_nPaneSize[s] = m_pRowInfo[size_t(s)].nIdealSize;
            m_nPaneMinSize[s] = m_pRowInfo[size_t(s)].nMinSize;
        }
    }
}

CString ST_SplitterWnd::ProfileEntry() const {
    CString entry;
    entry.Format("Panes_%d", m_nID);
    return entry;
}

void ST_SplitterWnd::SaveToRegistry() {
    RememberSize();
    for (int& size : m_nPaneSize)
        if (size == -1) size = 100;
    CString value;
    value.Format("%d %d %d %d", m_nHiddenCol, m_nPaneSize[0], m_nHiddenRow, m_nPaneSize[1]);
    platform::WriteProfileString(m_sRegKey.GetString(), ProfileEntry().GetString(), value.GetString());
    for (auto& sub : m_pSubSplitterWnd)
        if (sub) sub->SaveToRegistry();
}

void ST_SplitterWnd::SetInitialStatus() {
    const CString value = platform::GetProfileString(m_sRegKey.GetString(), ProfileEntry().GetString(), "-1 150 -1 150");
    int hiddenCol = -1, size0 = 150, hiddenRow = -1, size1 = 150;
    char rest = 0;
    // A damaged value counts as no value.
    if (std::sscanf(value.GetString(), "%d %d %d %d %c", &hiddenCol, &size0, &hiddenRow, &size1, &rest) != 4) {
        hiddenCol = hiddenRow = -1;
        size0 = size1 = 150;
    }
    if (m_bVertical) {
        SetColumnInfo(0, size0, m_nPaneMinSize[0]);
        SetColumnInfo(1, size1, m_nPaneMinSize[1]);
    } else {
        SetRowInfo(0, size0, m_nPaneMinSize[0]);
        SetRowInfo(1, size1, m_nPaneMinSize[1]);
    }
    const int hidden = m_bVertical ? hiddenCol : hiddenRow;
    if (hidden >= 0) ToggleSide(hidden);
    RecalcLayout();  // also when the stored side does not exist
    for (auto& sub : m_pSubSplitterWnd)
        if (sub) sub->SetInitialStatus();
}

void ST_SplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) {
    int row = -1, col = -1;
    const bool split = m_nRows > 1 || m_nCols > 1;
    if (split && nType == splitBorder && GetActivePane(&row, &col)) {
        CRect active = GetPaneRect(row, col);
        active.InflateRect(m_cxBorder, m_cyBorder);
        if (active == rect) {
            // The active pane is framed in yellow.
            if (!pDC) {
                if (m_pWidget) m_pWidget->update(QRect(rect.left, rect.top, rect.Width(), rect.Height()));
                return;
            }
            const COLORREF yellow = RGB(255, 255, 0);
            pDC->Draw3dRect(rect.left, rect.top, rect.Width(), rect.Height(), yellow, yellow);
            CRect inner = rect;
            inner.DeflateRect(1, 1);  // the width of a system border
            pDC->Draw3dRect(inner.left, inner.top, inner.Width(), inner.Height(), yellow, yellow);
            return;
        }
    }
    CSplitterWnd::OnDrawSplitter(pDC, nType, rect);
}

BOOL ST_SplitterWnd::DoKeyboardSplit() {
    m_bSplitDone = false;
    m_bAutomaticSplit = false;
    return CSplitterWnd::DoKeyboardSplit();
}

void ST_SplitterWnd::StartTracking(int ht) { CSplitterWnd::StartTracking(ht); }

void ST_SplitterWnd::StopTracking(BOOL bAccept) {
    CSplitterWnd::StopTracking(bAccept);
    m_bAutomaticSplit = false;
    m_bSplitDone = true;
}

int ST_SplitterWnd::DoAutomaticSplit() {
    const POINT saved = platform::KeyState::GetCursorPos();
    m_bSplitDone = false;
    m_bAutomaticSplit = true;
    const BOOL result = CSplitterWnd::DoKeyboardSplit();
    StopTracking(TRUE);
    platform::KeyState::SetCursorPos(saved);
    return result;
}

bool ST_SplitterWnd::IsSplitted() const { return m_pWidget && (m_nCols > 1 || m_nRows > 1); }

void ST_SplitterWnd::UndoSplit() {
    if (!IsSplitted()) return;
    int row = 0, col = 0;
    if (!GetActivePane(&row, &col)) row = col = 0;
    for (int r = m_nRows - 1; r >= 0; --r)
        if (r != row) DeleteRow(r);
    for (int c = m_nCols - 1; c >= 0; --c)
        if (c != col) DeleteColumn(c);
}

void ST_SplitterWnd::RefreshSplitBars() {
    if (m_pWidget) m_pWidget->update();
}

void ST_SplitterWnd::OnLButtonDblClk(UINT, CPoint) {}
