#include "ui/frame/X3DBiSplitterWnd.h"

#include "platform/KeyState.h"
#include "platform/ui/DC.h"
#include "ui/frame/WyFrame.h"

#include <QApplication>
#include <QEvent>
#include <QBrush>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <QWidget>

#include <algorithm>

IMPLEMENT_DYNCREATE(CX3DBiSplitterWnd, CWnd)
IMPLEMENT_DYNCREATE(CX3DTriSplitter, CX3DBiSplitterWnd)

namespace {

COLORREF Ref(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }
QColor Qc(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

void Frame(CDC& dc, const CRect& r, COLORREF topLeft, COLORREF bottomRight) {
    dc.Draw3dRect(r.left, r.top, r.Width(), r.Height(), topLeft, bottomRight);
}

// The five glyphs: left, right, up and down triangles and a cross, black on the glyph background,
// in a square box of side `side` centred in the button.
void DrawGlyph(CDC& dc, const CRect& button, int glyph, int side) {
    QPainter* p = dc.GetPainter();
    if (!p || button.IsRectEmpty()) return;
    side = std::max(4, std::min({side, button.Width(), button.Height()}));
    const int x = button.left + (button.Width() - side) / 2, y = button.top + (button.Height() - side) / 2;
    p->save();
    p->fillRect(QRect(x, y, side, side), Qc(CX3DBiSplitterWnd::kGlyphBack));
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(Qt::NoPen);
    p->setBrush(Qt::black);
    const int a = side / 4, m = side / 2, b = side - side / 4;
    QPolygon poly;
    switch (glyph) {
    case 0: poly << QPoint(x + a + side / 8, y + m) << QPoint(x + b, y + a) << QPoint(x + b, y + b); break;
    case 1: poly << QPoint(x + b - side / 8, y + m) << QPoint(x + a, y + a) << QPoint(x + a, y + b); break;
    case 2: poly << QPoint(x + m, y + a + side / 8) << QPoint(x + a, y + b) << QPoint(x + b, y + b); break;
    case 3: poly << QPoint(x + m, y + b - side / 8) << QPoint(x + a, y + a) << QPoint(x + b, y + a); break;
    default: {
        QPen pen(Qt::black, std::max(1, side / 8));
        p->setPen(pen);
        p->drawLine(x + a, y + a, x + b, y + b);
        p->drawLine(x + b, y + a, x + a, y + b);
    }
    }
    if (!poly.isEmpty()) p->drawPolygon(poly);
    p->restore();
}

class PaneEnterFilter : public QObject {
public:
    explicit PaneEnterFilter(CX3DBiSplitterWnd* s) : m_split(s) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Enter) m_split->OnMouseLeave();
        return false;
    }

private:
    CX3DBiSplitterWnd* m_split;
};

} // namespace

CX3DBiSplitterWnd::CX3DBiSplitterWnd() : m_paneEnter(std::make_unique<PaneEnterFilter>(this)) {}

CX3DBiSplitterWnd::~CX3DBiSplitterWnd() { m_created.clear(); }

CX3DTriSplitter::~CX3DTriSplitter() = default;  // a nested splitter made here is freed with m_created

BOOL CX3DBiSplitterWnd::Create(CWnd* pParent, DWORD dwSplitterStyle, UINT nID) {
    if (!pParent || GetSafeWidget()) return FALSE;
    RECT r{0, 0, 0, 0};
    pParent->GetClientRect(&r);
    if (!CWnd::Create(nullptr, nullptr, WS_CHILD, r, pParent, nID)) return FALSE;
    m_dwStyle = dwSplitterStyle;
    GetSafeWidget()->setMouseTracking(true);
    GetSafeWidget()->setAttribute(Qt::WA_OpaquePaintEvent, false);
    ReadMetrics();
    return TRUE;
}

void CX3DBiSplitterWnd::ReadMetrics() {
    const QPalette pal = QApplication::palette();
    m_crFace = Ref(pal.color(QPalette::Button));
    m_crShadow = Ref(pal.color(QPalette::Dark));
    m_crHighlight = Ref(pal.color(QPalette::Light));
    m_crFrame = Ref(pal.color(QPalette::Shadow));
    m_crText = Ref(pal.color(QPalette::ButtonText));
    m_crBorder = m_crFace;
    // Caption heights from the caption font, as the window system's metrics would give them.
    QFont f("Tahoma");
    const int h = QFontMetrics(f).height();
    m_nSmallCaption = h + 4;
    m_nCaption = h + 6;
    m_nCaptionBtnW = m_nCaptionBtnH = m_nCaption - 2;
}

void CX3DBiSplitterWnd::OnSettingChange() {
    ReadMetrics();
    RecalcLayout();
}

int CX3DBiSplitterWnd::CaptionHeight(DWORD paneStyle) const {
    switch (paneStyle & kCaptionMask) {
    case kSmallCaption: return m_nSmallCaption;
    case kBigCaption: return m_nCaption;
    default: return 0;
    }
}

BOOL CX3DBiSplitterWnd::SetPane(int nIndex, DWORD dwPaneStyle, LPCSTR lpszCaption, CWnd* pWnd) {
    CPane& p = m_Panes[nIndex & 1];
    p.style = dwPaneStyle;
    p.caption = lpszCaption ? lpszCaption : "";
    if (pWnd && pWnd->GetSafeWidget()) {
        pWnd->MoveWindow(p.clientRect);
        pWnd->GetSafeWidget()->raise();
        if (auto* view = dynamic_cast<CView*>(pWnd))
            if (CFrameWnd* f = view->GetParentFrame()) f->SetActiveView(view);
        p.window = pWnd;
        pWnd->GetSafeWidget()->installEventFilter(m_paneEnter.get());
    }
    if (p.visible && !(GetStyle() & WS_VISIBLE)) ShowWindow(SW_SHOW);
    SetActivePane(nIndex & 1);
    RecalcLayout();
    return TRUE;
}

CWnd* CX3DBiSplitterWnd::CreateFrame(CRuntimeClass* pClass, UINT nID, CCreateContext* pContext) {
    if (!pClass) return nullptr;
    std::unique_ptr<CCmdTarget> obj(pClass->CreateObject());
    auto* frame = dynamic_cast<CFrameWnd*>(obj.get());
    if (!frame) return nullptr;
    if (!frame->LoadFrame(0, WS_CHILD | WS_VISIBLE, this, pContext)) return nullptr;
    frame->SetDlgCtrlID(nID);
    m_created.push_back(std::move(obj));
    return frame;
}

CWnd* CX3DBiSplitterWnd::CreateWnd(CRuntimeClass* pClass, UINT nID) {
    if (!pClass) return nullptr;
    std::unique_ptr<CCmdTarget> obj(pClass->CreateObject());
    auto* wnd = dynamic_cast<CWnd*>(obj.get());
    if (!wnd || !wnd->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(), this, nID)) return nullptr;
    m_created.push_back(std::move(obj));
    return wnd;
}

CX3DBiSplitterWnd* CX3DBiSplitterWnd::CreateSplitter(CRuntimeClass* pClass, UINT nID, DWORD dwStyle) {
    if (!pClass) return nullptr;
    std::unique_ptr<CCmdTarget> obj(pClass->CreateObject());
    auto* s = dynamic_cast<CX3DBiSplitterWnd*>(obj.get());
    if (!s) return nullptr;
    s->m_bAutoDelete = true;
    if (!s->Create(this, dwStyle, nID)) return nullptr;
    m_created.push_back(std::move(obj));
    return s;
}

void CX3DBiSplitterWnd::OnDestroy() {
    // Children before the window that holds their widgets.
    m_created.clear();
    m_Panes[0].window = m_Panes[1].window = nullptr;
}

void CX3DBiSplitterWnd::ModifySplitterStyle(DWORD dwRemove, DWORD dwAdd) {
    m_dwStyle = (m_dwStyle & ~dwRemove) | dwAdd;
    RecalcLayout();
}

void CX3DBiSplitterWnd::ModifyPaneStyle(int nIndex, DWORD dwRemove, DWORD dwAdd) {
    CPane& p = m_Panes[nIndex & 1];
    p.style = (p.style & ~dwRemove) | dwAdd;
}

BOOL CX3DBiSplitterWnd::SetPaneWindowById(UINT nID, int nIndex) {
    CWnd* child = nullptr;
    if (QWidget* w = GetSafeWidget())
        for (QObject* o : w->children())
            if (CWnd* c = CWnd::FromWidget(qobject_cast<QWidget*>(o)); c && c->GetDlgCtrlID() == nID) child = c;
    if (!child) return FALSE;
    CPane& p = m_Panes[nIndex & 1];
    if (p.window && p.window != child) p.window->ShowWindow(SW_HIDE);
    p.window = child;
    child->GetSafeWidget()->installEventFilter(m_paneEnter.get());
    child->MoveWindow(p.clientRect);
    child->ShowWindow(SW_SHOW);
    return TRUE;
}

// ---- layout ----

void CX3DBiSplitterWnd::LayoutPane(int i, const CRect& r) {
    CPane& p = m_Panes[i];
    const int w = int(p.style & kBorderMask), inset = int((p.style >> 2) & 3);
    const int H = CaptionHeight(p.style);
    p.paneRect = r;
    p.captionRect.SetRectEmpty();
    p.captionBtn.rect.SetRectEmpty();
    if (H > 0) {
        p.captionRect = CRect(r.left + w, r.top + w, r.right - w, r.top + w + H + ((m_dwStyle & kLook3D) ? 2 * inset : inset));
        if (p.style & kCloseButton) {
            if (p.captionRect.Width() - 2 * inset >= H) {
                const int top = p.captionRect.top + ((m_dwStyle & kLook3D) ? inset : 0);
                const int right = p.captionRect.right - inset;
                p.captionBtn.rect = CRect(right - H, top, right, top + H);
            }
        }
    }
    p.clientRect = CRect(r.left + w, r.top + w + p.captionRect.Height(), r.right - w, r.bottom - w);
}

void CX3DBiSplitterWnd::LayoutBar(const CRect& r) {
    m_rcBar = r;
    const bool side = IsSideBySide();
    for (int i = 0; i < 2; ++i) {
        CBtn& b = m_ArrowBtn[i];
        if (!(m_Panes[i].style & (kBigArrow | kSmallArrow))) {
            b.rect.SetRectEmpty();
            continue;
        }
        if (side) {
            const int mid = r.top + r.Height() / 2;
            b.rect = CRect(r.left, mid - m_nCaptionBtnH / 2, r.right, mid - m_nCaptionBtnH / 2 + m_nCaptionBtnH);
        } else {
            const int mid = r.left + r.Width() / 2;
            b.rect = CRect(mid - m_nCaptionBtnW / 2, r.top, mid - m_nCaptionBtnW / 2 + m_nCaptionBtnW, r.bottom);
        }
    }
}

void CX3DBiSplitterWnd::TwoPaneLayout(const CRect& c) {
    if (c.IsRectEmpty()) return;
    const bool side = IsSideBySide();
    const int length = side ? c.Width() : c.Height();
    if (m_nExtent == 0) {
        m_nSavedPos = m_nPos;
        m_nExtent = length;
    }
    switch (m_dwStyle & kLayoutMask) {
    case 8:
        m_nPos = m_nSavedPos - m_nExtent + length;
        m_nExtent = length;
        m_nSavedPos = m_nPos;
        break;
    case 16: m_nPos = MulDiv(m_nSavedPos, length, m_nExtent); break;
    default: break;
    }
    const int b0 = int(m_Panes[0].style & kBorderMask), b1 = int(m_Panes[1].style & kBorderMask);
    const int lo = 2 * b0 + 50;
    const int hi = (side ? c.right : c.bottom) - (2 * b1 + 50) - m_nBarSize - (side ? c.left : c.top);
    m_nPos = std::max(m_nPos, lo);
    m_nPos = std::min(m_nPos, hi);
    if (side) {
        LayoutPane(0, CRect(c.left, c.top, m_nPos, c.bottom));
        LayoutPane(1, CRect(m_nPos + m_nBarSize, c.top, c.right, c.bottom));
        LayoutBar(CRect(m_nPos, 0, m_nPos + m_nBarSize, c.Height()));
    } else {
        LayoutPane(0, CRect(c.left, c.top, c.right, m_nPos));
        LayoutPane(1, CRect(c.left, m_nPos + m_nBarSize, c.right, c.bottom));
        LayoutBar(CRect(0, m_nPos, c.Width(), m_nPos + m_nBarSize));
    }
    m_bBarShown = true;
}

void CX3DBiSplitterWnd::RecalcLayout() {
    if (!GetSafeWidget()) return;
    CRect c;
    GetClientRect(&c);
    const bool side = IsSideBySide();
    const bool keep = side ? m_bKeepBarSideBySide : m_bKeepBarStacked;
    const bool v0 = m_Panes[0].visible, v1 = m_Panes[1].visible;
    const bool k0 = m_Panes[0].collapsed, k1 = m_Panes[1].collapsed;
    // The bar along the whole client area at its place (or at an edge).
    auto barAt = [&](int pos) {
        LayoutBar(side ? CRect(pos, 0, pos + m_nBarSize, c.Height()) : CRect(0, pos, c.Width(), pos + m_nBarSize));
    };
    if (v0 && v1 && !k0 && !k1) {
        TwoPaneLayout(c);
    } else if (v0 && v1 && k0 && k1) {
        Invalidate();
        return;
    } else if (v0 && v1) {
        // One pane collapsed: the bar goes to the collapsed pane's edge; the other fills the rest.
        const int open = k1 ? 0 : 1;
        const int edge = k1 ? (side ? c.right : c.bottom) - m_nBarSize : 0;
        CRect rest = c;
        if (keep) {
            barAt(edge);
            if (side)
                (open == 0 ? rest.right : rest.left) = open == 0 ? edge : edge + m_nBarSize;
            else
                (open == 0 ? rest.bottom : rest.top) = open == 0 ? edge : edge + m_nBarSize;
        }
        LayoutPane(open, rest);
        m_bBarShown = keep;
    } else if (v0 || v1) {
        LayoutPane(v0 ? 0 : 1, c);
        if (keep) barAt(side ? m_rcBar.left : m_rcBar.top);
        m_bBarShown = keep;
    } else {
        m_bBarShown = false;
        Invalidate(TRUE);
        return;
    }
    PlaceWindows();
    Invalidate(FALSE);
}

void CX3DBiSplitterWnd::PlaceWindows() {
    for (CPane& p : m_Panes) {
        if (!p.window || !p.window->GetSafeWidget()) continue;
        if (!p.visible || p.collapsed) {
            p.window->ShowWindow(SW_HIDE);
            continue;
        }
        p.window->MoveWindow(p.clientRect);
        p.window->ShowWindow(SW_SHOW);
    }
}

void CX3DBiSplitterWnd::SetSplitPos(int nPos) {
    m_nPos = m_nSavedPos = nPos;
    CRect c;
    GetClientRect(&c);
    m_nExtent = IsSideBySide() ? c.Width() : c.Height();
    RecalcLayout();
}

void CX3DBiSplitterWnd::SetBarSize(int nSize) {
    m_nBarSize = nSize;
    RecalcLayout();
}

void CX3DBiSplitterWnd::OnSize(UINT nType, int cx, int cy) {
    if (nType != SIZE_MINIMIZED && cx > 0 && cy > 0) RecalcLayout();
}

// ---- panes ----

CWnd* CX3DBiSplitterWnd::SetActivePane(int nIndex) {
    CWnd* before = nullptr;
    if (CFrameWnd* f = GetParentFrame()) before = f->GetActiveView();
    CPane& p = m_Panes[nIndex & 1];
    if (p.window) {
        // A view pane becomes its frame's active view; a frame pane's own view stays its frame's.
        if (auto* view = dynamic_cast<CView*>(p.window))
            if (CFrameWnd* f = view->GetParentFrame()) f->SetActiveView(view);
    }
    m_nCurPane = nIndex & 1;
    return before;
}

void CX3DBiSplitterWnd::SetPaneState(int nState) {
    if (m_nCurPane < 0) return;
    CPane& P = m_Panes[m_nCurPane];
    CPane& O = m_Panes[1 - m_nCurPane];
    if (nState == 1) {
        P.highlighted = true;
        O.highlighted = false;
    } else if (nState == 0) {
        P.highlighted = false;
    } else if (nState == -1) {
        O.highlighted = false;
    }
    const DWORD flags = P.style & (kBigArrow | kSmallArrow);
    if (flags == kBigArrow || flags == kSmallArrow) {
        P.style &= ~flags;
        O.style |= flags;
    }
    RecalcLayout();
}

BOOL CX3DBiSplitterWnd::IsPaneVisible(int nIndex) const {
    return m_Panes[nIndex & 1].visible && (GetStyle() & WS_VISIBLE);
}

BOOL CX3DBiSplitterWnd::IsVisible() const { return GetSafeWidget() && (GetStyle() & WS_VISIBLE); }

bool CX3DBiSplitterWnd::IsParentSplitter() const { return dynamic_cast<CX3DBiSplitterWnd*>(GetParent()) != nullptr; }

void CX3DBiSplitterWnd::ShowSplitter() {
    if (auto* parent = dynamic_cast<CX3DBiSplitterWnd*>(GetParent()))
        parent->ShowPaneByWindow(this);
    else
        ShowWindow(SW_SHOW);
}

void CX3DBiSplitterWnd::HidePane(int nIndex) {
    const int i = nIndex & 1;
    CPane& p = m_Panes[i];
    CPane& o = m_Panes[1 - i];
    if (o.visible) {
        if (p.window) p.window->ShowWindow(SW_HIDE);
        p.visible = false;
        m_bBarShown = false;
        RecalcLayout();
        return;
    }
    // Nothing would be left: the parent splitter hides the pane that holds this one.
    if (auto* parent = dynamic_cast<CX3DBiSplitterWnd*>(GetParent())) {
        parent->HidePaneByWindow(this);
        return;
    }
    if (p.window) p.window->ShowWindow(SW_HIDE);
    p.visible = false;
    ShowWindow(SW_HIDE);
    if (CWnd* parent = GetParent()) parent->Invalidate(TRUE);
}

void CX3DBiSplitterWnd::ShowPane(int nIndex) {
    const int i = nIndex & 1;
    CPane& p = m_Panes[i];
    CPane& o = m_Panes[1 - i];
    const bool shown = (GetStyle() & WS_VISIBLE) != 0;
    if (!p.visible) {
        if (p.window) p.window->ShowWindow(SW_SHOW);
        p.visible = true;
        if (o.visible && shown) {
            m_bBarShown = true;
        } else if (o.visible) {
            if (o.window) o.window->ShowWindow(SW_HIDE);
            o.visible = false;
            ShowSplitter();
        } else if (!shown) {
            ShowSplitter();
        }
        RecalcLayout();
    } else if (!shown) {
        ShowSplitter();
    }
}

void CX3DBiSplitterWnd::HidePaneByWindow(CWnd* pWnd) {
    for (int i = 0; i < 2; ++i)
        if (pWnd && m_Panes[i].window == pWnd) HidePane(i);
}

void CX3DBiSplitterWnd::ShowPaneByWindow(CWnd* pWnd) {
    for (int i = 0; i < 2; ++i)
        if (pWnd && m_Panes[i].window == pWnd) ShowPane(i);
}

void CX3DBiSplitterWnd::ToggleCollapse(int nIndex) {
    const int i = nIndex & 1;
    CPane& p = m_Panes[i];
    CPane& o = m_Panes[1 - i];
    const bool side = IsSideBySide();
    if (p.collapsed) {
        p.collapsed = o.collapsed = false;
        const int pos = i == 0 ? (side ? p.paneRect.right : p.paneRect.bottom)
                               : (side ? p.paneRect.left : p.paneRect.top) - m_nBarSize;
        SetSplitPos(pos);
    } else {
        p.collapsed = true;
        o.collapsed = false;
        RecalcLayout();
    }
    if (m_pOwner) m_pOwner->FollowCollapse(this);
}

// ---- painting ----

bool CX3DBiSplitterWnd::HandleEvent(QEvent* e) {
    if (e->type() == QEvent::Paint) {
        OnPaint();
        return true;
    }
    // The system's colours or fonts changed.
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::FontChange ||
        e->type() == QEvent::ApplicationFontChange || e->type() == QEvent::StyleChange)
        OnSettingChange();
    return CWnd::HandleEvent(e);
}

void CX3DBiSplitterWnd::OnPaint() {
    CPaintDC dc(this);
    const bool look3D = (m_dwStyle & kLook3D) != 0;
    const bool side = IsSideBySide();
    auto paintButton = [&](const CBtn& b, DWORD paneStyle, int glyph, bool small) {
        if (b.rect.IsRectEmpty()) return;
        const DWORD look = paneStyle & kButtonLookMask;
        CRect r = b.rect;
        dc.FillSolidRect(&r, m_crFace);
        if (b.state == CBtn::kHot) {
            if (look == 0x40) {
                Frame(dc, r, m_crHighlight, m_crShadow);
            } else if (look == 0x80) {
                Frame(dc, r, m_crHighlight, m_crFrame);
                r.DeflateRect(1, 1);
                Frame(dc, r, m_crFace, m_crShadow);
            } else if (look == 0x100) {
                dc.FillSolidRect(&r, kGlyphBack);
                Frame(dc, r, kHotFrame, kHotFrame);
            }
        } else if (b.state == CBtn::kPressed) {
            if (look == 0x40) {
                Frame(dc, r, m_crShadow, m_crHighlight);
            } else if (look == 0x80) {
                Frame(dc, r, m_crFrame, m_crHighlight);
                r.DeflateRect(1, 1);
                Frame(dc, r, m_crShadow, m_crFace);
            } else if (look == 0x100) {
                dc.FillSolidRect(&r, m_crFace);
                Frame(dc, r, m_crBorder, m_crBorder);
            }
        }
        DrawGlyph(dc, b.rect, glyph, (small ? m_nSmallCaption : m_nCaption) - 4 - 4);
    };
    if (m_bBarShown) {
        dc.FillSolidRect(&m_rcBar, m_crFace);
        for (int i = 0; i < 2; ++i) {
            const DWORD flags = m_Panes[i].style & (kBigArrow | kSmallArrow);
            if (!flags) continue;
            const bool open = !m_Panes[i].collapsed;
            int glyph;
            if (side)
                glyph = i == 0 ? (open ? 0 : 1) : (open ? 1 : 0);
            else
                glyph = i == 0 ? (open ? 2 : 3) : (open ? 3 : 2);
            paintButton(m_ArrowBtn[i], m_Panes[i].style, glyph, flags == kSmallArrow);
        }
    }
    for (const CPane& p : m_Panes) {
        if (!p.visible || p.collapsed) continue;
        const int w = int(p.style & kBorderMask);
        const COLORREF border = p.highlighted ? kHighlightBorder : (look3D ? m_crHighlight : m_crFace);
        CRect r = p.paneRect;
        for (int k = 0; k < std::min(w, 2); ++k) {
            if (look3D)
                Frame(dc, r, k == 0 ? m_crShadow : m_crFrame, k == 0 ? border : m_crFace);
            else
                Frame(dc, r, border, border);
            r.DeflateRect(1, 1);
        }
        if (w == 3) Frame(dc, r, m_crFace, m_crFace);
        if (p.captionRect.IsRectEmpty()) continue;
        CRect cap = p.captionRect;
        const int look = int(p.style & kCaptionLookMask);
        dc.FillSolidRect(&cap, m_crFace);
        if (look == 4 || look == 8) {
            for (int k = 0; k < look / 4 && cap.Width() >= 2 * w; ++k) {
                const CRect line(cap.left, cap.bottom - 1 - k * 2, cap.right, cap.bottom - k * 2);
                if (look3D)
                    Frame(dc, CRect(cap.left, cap.top + k, cap.right, cap.bottom - k), m_crHighlight, m_crShadow);
                else
                    dc.FillSolidRect(&line, m_crBorder);
            }
        }
        if (QPainter* qp = dc.GetPainter()) {
            qp->save();
            QFont f("Tahoma");
            f.setPixelSize(std::max(6, m_nSmallCaption - 2));
            qp->setFont(f);
            qp->setPen(Qc(m_crText));
            const int right = p.captionBtn.rect.IsRectEmpty() ? cap.right : p.captionBtn.rect.left;
            const QRect tr(cap.left + w, cap.top, std::max(0, right - cap.left - w), cap.Height());
            const QString text = QString::fromUtf8(p.caption.GetString());
            qp->drawText(tr, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                         qp->fontMetrics().elidedText(text, Qt::ElideRight, tr.width()));
            qp->restore();
        }
        if (p.style & kCloseButton)
            paintButton(p.captionBtn, p.style, 4, (p.style & kCaptionMask) == kSmallCaption);
    }
    if (IsDragging() && !m_rcDrag.IsRectEmpty())
        if (QPainter* qp = dc.GetPainter())
            qp->fillRect(QRect(m_rcDrag.left, m_rcDrag.top, m_rcDrag.Width(), m_rcDrag.Height()),
                         QBrush(Qt::black, Qt::Dense4Pattern));
}

// ---- mouse ----

int CX3DBiSplitterWnd::HitTest(CPoint pt) const {
    for (int i = 0; i < 2; ++i) {
        const CPane& p = m_Panes[i];
        if (p.visible && !p.collapsed && p.captionBtn.rect.PtInRect(pt)) return i == 0 ? kHitClose0 : kHitClose1;
    }
    if (!m_bBarShown) return kHitNone;
    if (m_ArrowBtn[0].rect.PtInRect(pt)) return kHitArrow0;
    if (m_ArrowBtn[1].rect.PtInRect(pt)) return kHitArrow1;
    if (m_rcBar.PtInRect(pt)) return kHitBar;
    return kHitNone;
}

CBtn* CX3DBiSplitterWnd::ButtonOf(int hit) {
    switch (hit) {
    case kHitClose0: return &m_Panes[0].captionBtn;
    case kHitClose1: return &m_Panes[1].captionBtn;
    case kHitArrow0: return &m_ArrowBtn[0];
    case kHitArrow1: return &m_ArrowBtn[1];
    default: return nullptr;
    }
}

void CX3DBiSplitterWnd::SetButtonState(int hit, int state) {
    CBtn* b = ButtonOf(hit);
    if (!b || b->state == state) return;
    b->state = state;
    InvalidateRect(&b->rect, FALSE);
}

BOOL CX3DBiSplitterWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    if (pWnd != this) return CWnd::OnSetCursor(pWnd, nHitTest, message);
    const POINT cursor = platform::KeyState::GetCursorPos();
    CPoint pt(cursor.x, cursor.y);
    ScreenToClient(&pt);
    if (IsDragging() || HitTest(pt) == kHitBar)
        ::SetCursor(::LoadCursor(nullptr, IsSideBySide() ? IDC_SIZEWE : IDC_SIZENS));
    else
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
}

void CX3DBiSplitterWnd::OnLButtonDown(UINT, CPoint point) {
    if (m_nPressed != kHitNone) return;
    SetFocus();
    const int hit = HitTest(point);
    if (hit == kHitNone) return;
    SetCapture();
    SetFocus();
    m_nPressed = hit;
    if (hit == kHitBar) {
        m_rcDrag = m_rcBar;
        Invalidate(FALSE);
    } else {
        SetButtonState(hit, CBtn::kPressed);
    }
}

void CX3DBiSplitterWnd::OnMouseMove(UINT, CPoint point) {
    if (!m_bTracking) m_bTracking = true;  // the window system tells us once the pointer leaves
    if (m_nPressed == kHitBar) {
        InvalidateRect(&m_rcDrag, FALSE);
        const int t = m_nBarSize;
        if (IsSideBySide()) {
            const int lo = m_Panes[0].clientRect.left, hi = m_Panes[1].clientRect.right;
            const int x = std::clamp(int(point.x), lo, std::max(lo, hi - t));
            m_rcDrag = CRect(x, m_rcDrag.top, x + t, m_rcDrag.bottom);
        } else {
            const int hi = m_Panes[1].clientRect.bottom - t;
            const int y = std::clamp(int(point.y), 0, std::max(0, hi));
            m_rcDrag = CRect(m_rcDrag.left, y, m_rcDrag.right, y + t);
        }
        InvalidateRect(&m_rcDrag, FALSE);
        return;
    }
    if (m_nPressed != kHitNone) {
        const CBtn* b = ButtonOf(m_nPressed);
        SetButtonState(m_nPressed, b && b->rect.PtInRect(point) ? CBtn::kPressed : CBtn::kNormal);
        return;
    }
    // Hot follows the pointer: one button changes per message, in this order.
    for (int hit : {kHitClose0, kHitClose1, kHitArrow0, kHitArrow1}) {
        CBtn* b = ButtonOf(hit);
        if (b->rect.IsRectEmpty()) continue;
        const bool over = HitTest(point) == hit;
        if (over && b->state != CBtn::kHot) {
            SetButtonState(hit, CBtn::kHot);
            return;
        }
        if (!over && b->state != CBtn::kNormal) {
            SetButtonState(hit, CBtn::kNormal);
            return;
        }
    }
}

void CX3DBiSplitterWnd::OnLButtonUp(UINT, CPoint point) {
    const int pressed = m_nPressed;
    if (pressed == kHitBar) {
        m_nPressed = kHitNone;
        ReleaseCapture();
        const CRect drag = m_rcDrag;
        m_rcDrag.SetRectEmpty();
        SetSplitPos(IsSideBySide() ? drag.left : drag.top);
    } else if (pressed != kHitNone) {
        CBtn* b = ButtonOf(pressed);
        const bool on = b && b->rect.PtInRect(point);
        SetButtonState(pressed, CBtn::kNormal);
        m_nPressed = kHitNone;
        ReleaseCapture();
        if (on) {
            if (pressed == kHitClose0 || pressed == kHitClose1)
                HidePane(pressed - kHitClose0);
            else
                ToggleCollapse(pressed - kHitArrow0);
        }
    }
    if (m_nCurPane >= 0) SetActivePane(m_nCurPane);
}

void CX3DBiSplitterWnd::OnMouseLeave() {
    for (int hit : {kHitClose0, kHitClose1, kHitArrow0, kHitArrow1})
        if (ButtonOf(hit)->state != CBtn::kNormal) SetButtonState(hit, CBtn::kNormal);
    m_bTracking = false;
}

void CX3DBiSplitterWnd::OnCaptureChanged(CWnd* pWnd) {
    if (pWnd == this) return;
    if (m_nPressed == kHitBar) {
        InvalidateRect(&m_rcDrag, FALSE);
        m_rcDrag.SetRectEmpty();
    } else if (m_nPressed != kHitNone) {
        SetButtonState(m_nPressed, CBtn::kNormal);
    }
    m_nPressed = kHitNone;
    m_bTracking = false;
}
