#pragma once
// The print preview's canvas: lays the current job's pages out at the printer's paper shape, one
// page or the whole grid, fills them white on dark grey and lets the job draw each one at a screen
// scale. It keeps the scroll state itself (offsets and ranges), as the preview's buttons and keys
// steer it, and shows it in a vertical and a horizontal scroll bar while the pages overflow.
#include "platform/ui/Wnd.h"

#include <vector>

class CDC;
class CPrintInfo;
class QScrollBar;

// Scroll request codes.
constexpr UINT SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_THUMBTRACK = 5;

class CDrawWnd : public CWnd {
public:
    // pPrinterDC: the run's printer; the page set-up may replace it.
    CDrawWnd(CPrintInfo* pInfo, CDC* pPrinterDC, int bSinglePage);

    // Computes the layout and, with a context, paints it.
    void LayoutAndPaint(CDC* pDC);
    void SetSinglePage(int single) { m_nSinglePage = single; }
    void SetZoom(float zoom) { m_fZoom = zoom; }
    void ResetOffsets() { m_nOffsetX = m_nOffsetY = 0; }
    // Recomputes the layout and the scroll bars' ranges, and shows the bars that are needed.
    void UpdateScrollBars();
    // The area the pages are laid out in.
    CRect CanvasRect() const;
    QScrollBar* VerticalBar() const { return m_pVBar; }
    QScrollBar* HorizontalBar() const { return m_pHBar; }
    void OnVScroll(UINT nSBCode, int nPos);
    void OnHScroll(UINT nSBCode, int nPos);

    void OnPaint() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    // The wheel scrolls by lines.
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;

    struct ScrollBar {
        bool shown = false;
        int min = 0, max = 0, pos = 0;
    };

    CPrintInfo* m_pInfo;
    CDC* m_pPrinterDC;
    int m_nSinglePage;
    int m_nOffsetX = 0, m_nOffsetY = 0;
    bool m_bPortrait = true;
    int m_nGapV = 10;
    int m_nMarginTop = 10, m_nMarginBottom = 10, m_nMarginLeft = 10, m_nMarginRight = 10;
    int m_nGapH = 10;
    float m_fZoom = 1.0f;
    int m_nRoomBelow = 0, m_nRoomRight = 0;
    std::vector<CRect> m_rcPages;
    ScrollBar m_vScroll, m_hScroll;
    // Page size in pixels of the last layout.
    int m_nPageW = 0, m_nPageH = 0;

protected:
    bool HandleEvent(QEvent* event) override;

private:
    // The bars' widgets, made with the first update once the window exists.
    void EnsureBars();
    void PlaceBars();
    void ComputeScrollRanges();
    void OnBarAction(bool vertical, int action);
    QScrollBar* m_pVBar = nullptr;
    QScrollBar* m_pHBar = nullptr;
    void Scroll(ScrollBar& bar, int& offset, int room, int line, int page, UINT code, int pos);
};
