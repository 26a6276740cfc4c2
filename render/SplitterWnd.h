#pragma once
// A static splitter of two sides (left and right, or top and bottom) whose sides can be hidden and
// shown again, can each hold several views of which one is shown, and can be split again by nested
// splitters of the same kind. Sizes and the hidden side are kept in the profile:
// section "SplitterWnd", value "Panes_<id>" = "<hidden column> <size 0> <hidden row> <size 1>".
#include "platform/CString.h"
#include "platform/ui/Frame.h"

#include <memory>
#include <vector>

class ST_SplitterWnd : public CSplitterWnd {
    DECLARE_DYNAMIC(ST_SplitterWnd)
public:
    explicit ST_SplitterWnd(int nID = 0);
    ~ST_SplitterWnd() override;

    // Two panes side by side (vertical) or one above the other; a null class leaves that side empty.
    // False when the splitter or one of the views cannot be made.
    bool Create(CWnd* pParentWnd, CRuntimeClass* pView0, CRuntimeClass* pView1, CCreateContext* pContext,
                bool bVertical, int nID = AFX_IDW_PANE_FIRST);
    // A nested splitter in a side's pane (profile id one more than this one's); it belongs to this one.
    ST_SplitterWnd* AddSubDivision(int nSide, CRuntimeClass* pView0, CRuntimeClass* pView1, CCreateContext* pContext,
                                   bool bVertical);
    // A further view of a side, shown at once in place of the side's pane; its index, -1 on failure.
    int AddView(int nSide, CRuntimeClass* pViewClass, CCreateContext* pContext);
    // Shows view nViewIX of the side's views (-1: the one after the current, wrapping).
    void SwitchToView(int nSide, int nViewIX = -1);

    void ToggleSide(int nSide);
    bool IsSideHidden(int nSide) const;
    void HideColumn(int colHide);
    void HideRow(int rowHide);
    void ShowColumn();
    void ShowRow();
    bool HideView(int nRow, int nCol);
    bool ShowView(int nRow, int nCol, CWnd* pWnd);

    void SetInitialStatus();
    void SaveToRegistry();
    void RememberSize();
    void SetRegistryKey(const char* lpszSection) { m_sRegKey = lpszSection ? lpszSection : ""; }
    void SetMinSize(int nSide, int nSize);

    int DoAutomaticSplit();
    bool IsSplitted() const;
    void UndoSplit();
    void RefreshSplitBars();

    int GetCxSplitter() const { return m_cxSplitter + 2 * m_cxBorder; }
    int GetCySplitter() const { return m_cySplitter + 2 * m_cyBorder; }
    bool IsSplittverticaly() const { return m_bVertical; }
    bool& SplitWindow() { return m_bSplitDone; }
    // The pane slot of a side: column nSide of a vertical splitter, row nSide of a horizontal one.
    void SideToRowCol(int nSide, int* pRow, int* pCol) const;
    ST_SplitterWnd* GetSubSplitter(int nSide) const;
    const std::vector<CWnd*>& GetViews(int nSide) const { return m_views[nSide & 1]; }
    int GetCurrentView(int nSide) const { return m_nCurrentView[nSide & 1]; }
    int GetPaneSize(int nSide) const { return m_nPaneSize[nSide & 1]; }

    void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) override;
    BOOL DoKeyboardSplit() override;
    void StartTracking(int ht) override;
    void StopTracking(BOOL bAccept) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;  // a double click on a bar does nothing

private:
    CWnd* FindChild(UINT nID) const;
    CString ProfileEntry() const;

    std::unique_ptr<ST_SplitterWnd> m_pSubSplitterWnd[2];
    int m_nHiddenCol = -1;
    int m_nHiddenRow = -1;
    int m_nPaneSize[2] = {100, 100};
    int m_nPaneMinSize[2] = {10, 10};
    bool m_bVertical = false;
    CString m_sRegKey = "SplitterWnd";
    int m_nID;
    std::vector<CWnd*> m_views[2];
    int m_nCurrentView[2] = {0, 0};
    bool m_bAutomaticSplit = false;
    bool m_bSplitDone = false;
};
