#include "ui/doc/CDrawWnd.h"

#include "platform/ui/DC.h"
#include "platform/ui/Print.h"
#include "ui/doc/CPrint.h"

#include <QAbstractSlider>
#include <QEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include <algorithm>

CDrawWnd::CDrawWnd(CPrintInfo* pInfo, CDC* pPrinterDC, int bSinglePage)
    : m_pInfo(pInfo), m_pPrinterDC(pPrinterDC), m_nSinglePage(bSinglePage) {}

bool CDrawWnd::HandleEvent(QEvent* event) {
    if (event->type() == QEvent::Paint) {
        OnPaint();
        return true;
    }
    return CWnd::HandleEvent(event);
}

void CDrawWnd::OnPaint() {
    CPaintDC dc(this);
    dc.SetCapsPrinter(m_pPrinterDC ? m_pPrinterDC->GetPrinter() : nullptr);
    LayoutAndPaint(&dc);
}

void CDrawWnd::OnSize(UINT, int, int) {
    ResetOffsets();
    PlaceBars();
    Invalidate();
}

CRect CDrawWnd::CanvasRect() const {
    // The bars lie over the canvas's right and bottom edges: the pages keep the whole window, so the
    // ranges stay those of the window's size.
    CRect client;
    GetClientRect(&client);
    return client;
}

void CDrawWnd::EnsureBars() {
    QWidget* w = GetSafeWidget();
    if (!w || m_pVBar) return;
    m_pVBar = new QScrollBar(Qt::Vertical, w);
    m_pHBar = new QScrollBar(Qt::Horizontal, w);
    for (QScrollBar* bar : {m_pVBar, m_pHBar}) {
        bar->hide();
        bar->setSingleStep(10);
        const bool vertical = bar == m_pVBar;
        QObject::connect(bar, &QAbstractSlider::actionTriggered, w, [this, vertical](int action) { OnBarAction(vertical, action); });
    }
}

void CDrawWnd::PlaceBars() {
    QWidget* w = GetSafeWidget();
    if (!w || !m_pVBar) return;
    const bool v = m_vScroll.shown, h = m_hScroll.shown;
    const int vw = m_pVBar->sizeHint().width(), hh = m_pHBar->sizeHint().height();
    m_pVBar->setGeometry(w->width() - vw, 0, vw, std::max(0, w->height() - (h ? hh : 0)));
    m_pHBar->setGeometry(0, w->height() - hh, std::max(0, w->width() - (v ? vw : 0)), hh);
    m_pVBar->setVisible(v);
    m_pHBar->setVisible(h);
}

void CDrawWnd::OnBarAction(bool vertical, int action) {
    QScrollBar* bar = vertical ? m_pVBar : m_pHBar;
    UINT code;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
    default: return;
    }
    if (vertical) OnVScroll(code, bar->sliderPosition());
    else OnHScroll(code, bar->sliderPosition());
    // The bar shows where the canvas went, not where Qt's own step would have put it.
    const ScrollBar& state = vertical ? m_vScroll : m_hScroll;
    if (state.shown) bar->setSliderPosition(state.pos);
}

void CDrawWnd::LayoutAndPaint(CDC* pDC) {
    CPrint* job = g_pCurPrint;
    if (!job || !m_pInfo || !m_pPrinterDC) return;
    CDC& prn = *m_pPrinterDC;
    job->ComputePages(&prn, m_pInfo);
    const int HS = std::max(1, int(PrintableMm(prn, HORZRES))), VS = std::max(1, int(PrintableMm(prn, VERTRES)));
    const CRect client = CanvasRect();
    const int CW = client.Width(), CH = client.Height();
    const int across = std::max(1, job->m_nPagesAcross), down = std::max(1, job->m_nPagesDown);
    const int gapH = m_nGapH, gapV = m_nGapV;

    int pageW, pageH;
    if (m_bPortrait) {
        const int AH = CH - 2 * gapV;
        if (m_nSinglePage) {
            pageH = AH;
            pageW = MulDiv(AH, HS, VS);
        } else {
            pageH = (AH + gapV) / down - gapV;
            pageW = MulDiv(pageH, HS, VS);
            if ((pageW + gapH) * across > CW - 2 * gapH) {
                pageW = (CW - gapH) / across - gapH;
                pageH = MulDiv(pageW, VS, HS);
            }
        }
    } else {
        const int AW = CW - 2 * gapH;
        if (m_nSinglePage) {
            pageW = AW;
            pageH = MulDiv(AW, VS, HS);
        } else {
            pageW = (AW + gapH) / across - gapH;
            pageH = MulDiv(pageW, VS, HS);
            if ((pageH + gapV) * down > CH - 2 * gapV) {
                pageH = (CH - gapV) / down - gapV;
                pageW = MulDiv(pageH, HS, VS);
            }
        }
    }
    const int W = int(pageW * m_fZoom), H = int(pageH * m_fZoom);
    m_nPageW = W, m_nPageH = H;
    const float scale = m_bPortrait ? float(H) / float(VS) : float(W) / float(HS);
    const int mL = int(job->m_fMarginLeft * scale), mT = int(job->m_fMarginTop * scale);
    const int mR = int(job->m_fMarginRight * scale), mB = int(job->m_fMarginBottom * scale);
    g_fPrintScale = scale * job->m_fRatio;

    if (pDC) pDC->FillSolidRect(&client, RGB(96, 96, 96));
    auto page = [&](const CRect& r, UINT n) {
        m_pInfo->m_rectDraw = r;
        m_nRoomBelow = client.bottom - r.bottom - gapV;
        m_nRoomRight = client.right - r.right - gapH;
        if (!pDC) return;
        pDC->FillSolidRect(&r, RGB(255, 255, 255));
        pDC->SelectStockObject(NULL_BRUSH);
        pDC->SelectStockObject(BLACK_PEN);
        pDC->Rectangle(&r);
        m_pInfo->m_rectDraw = CRect(r.left + mL, r.top + mT, r.right - mR, r.bottom - mB);
        m_pInfo->m_nCurPage = n;
        job->DrawPage(pDC, m_pInfo, &prn);
    };
    if (!m_nSinglePage) {
        m_rcPages.clear();
        UINT n = m_pInfo->GetMinPage();
        for (; n < m_pInfo->GetMaxPage(); ++n) {
            const int left = int((n - 1) % UINT(across)) * (W + gapH) + m_nOffsetX + gapH;
            const int top = int((n - 1) / UINT(across)) * (H + gapV) + gapV + m_nOffsetY;
            const CRect r(left, top, left + W, top + H);
            m_rcPages.push_back(r);
            page(r, n);
        }
        m_pInfo->m_nCurPage = std::max(m_pInfo->GetMinPage(), m_pInfo->GetMaxPage() - 1);
    } else {
        const UINT n = m_pInfo->m_nCurPage;
        // A portrait page is centred while it fits; a wider one starts at the gap, so that scrolling
        // reaches its left edge too.
        const int left = m_bPortrait ? m_nOffsetX + gapH + std::max(0, (CW - 2 * gapH - W) / 2) : m_nOffsetX + gapH;
        const int top = gapV + m_nOffsetY;
        page(CRect(left, top, left + W, top + H), n);
        m_pInfo->m_nCurPage = n;
    }
}

void CDrawWnd::ComputeScrollRanges() {
    CPrint* job = g_pCurPrint;
    if (!job) return;
    const CRect client = CanvasRect();
    const int across = std::max(1, job->m_nPagesAcross), down = std::max(1, job->m_nPagesDown);
    const int contentH = m_nSinglePage ? m_nPageH + 2 * m_nGapV : down * (m_nPageH + m_nGapV);
    const int contentW = m_nSinglePage ? m_nPageW + 2 * m_nGapH : across * (m_nPageW + m_nGapH);

    if (contentH <= client.Height()) {
        m_vScroll = ScrollBar{};
        m_nOffsetY = 0;
    } else {
        m_vScroll.shown = true;
        m_vScroll.min = client.bottom - contentH;
        m_vScroll.max = 0;
        if (m_nSinglePage && m_fZoom == 1.0f) {
            const int maxPage = std::max(1, int(m_pInfo->GetMaxPage()));
            m_vScroll.pos = (int(m_pInfo->m_nCurPage) - 1) * (m_vScroll.max - m_vScroll.min) / maxPage + m_vScroll.min;
        } else {
            m_vScroll.pos = m_vScroll.min - m_nOffsetY;
        }
    }
    if (contentW <= client.Width() + 10) {
        m_hScroll = ScrollBar{};
        m_nOffsetX = 0;
    } else {
        m_hScroll.shown = true;
        m_hScroll.min = client.right - contentW;
        m_hScroll.max = 0;
        m_hScroll.pos = m_hScroll.min - m_nOffsetX;
    }
}

void CDrawWnd::UpdateScrollBars() {
    EnsureBars();
    LayoutAndPaint(nullptr);
    ComputeScrollRanges();
    PlaceBars();
    if (!m_pVBar) return;
    const CRect client = CanvasRect();
    const struct {
        QScrollBar* bar;
        const ScrollBar& state;
        int page;
    } bars[] = {{m_pVBar, m_vScroll, client.Height()}, {m_pHBar, m_hScroll, client.Width()}};
    for (const auto& b : bars) {
        const QSignalBlocker quiet(b.bar);
        b.bar->setRange(b.state.min, b.state.max);
        b.bar->setPageStep(std::max(1, b.page));
        b.bar->setValue(b.state.pos);
    }
}

void CDrawWnd::Scroll(ScrollBar& bar, int& offset, int room, int line, int page, UINT code, int pos) {
    int delta = 0;  // added to the offset
    switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
        if (offset == 0) return;
        delta = std::min(code == SB_LINEUP ? line : page, -offset);
        break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
        if (room >= 0) return;
        delta = -std::min(code == SB_LINEDOWN ? line : page, -room);
        break;
    case SB_THUMBTRACK: {
        const int wanted = bar.min - pos;
        delta = std::clamp(wanted, offset + room, 0) - offset;
        if (room >= 0) delta = std::max(delta, 0);
        break;
    }
    default:
        return;
    }
    offset += delta;
    Invalidate();
    UpdateWindow();
}

void CDrawWnd::OnVScroll(UINT nSBCode, int nPos) {
    const CRect client = CanvasRect();
    Scroll(m_vScroll, m_nOffsetY, m_nRoomBelow, 10, client.Height() + 10, nSBCode, nPos);
    UpdateScrollBars();
}

void CDrawWnd::OnHScroll(UINT nSBCode, int nPos) {
    const CRect client = CanvasRect();
    Scroll(m_hScroll, m_nOffsetX, m_nRoomRight, 10, client.Width() + 10, nSBCode, nPos);
    UpdateScrollBars();
}

void CDrawWnd::OnLButtonDblClk(UINT, CPoint point) {
    if (!m_nSinglePage) {
        const auto hit = std::find_if(m_rcPages.begin(), m_rcPages.end(), [&](const CRect& r) { return r.PtInRect(point); });
        if (hit == m_rcPages.end()) return;
        m_pInfo->m_nCurPage = m_pInfo->GetMinPage() + UINT(hit - m_rcPages.begin());
        m_nSinglePage = TRUE;
    } else {
        m_nSinglePage = FALSE;
    }
    m_fZoom = 1.0f;
    ResetOffsets();
    UpdateScrollBars();
    Invalidate();
}

BOOL CDrawWnd::OnMouseWheel(UINT, short zDelta, CPoint) {
    if (zDelta == 0) return FALSE;
    UpdateScrollBars();
    OnVScroll(zDelta > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    return TRUE;
}
