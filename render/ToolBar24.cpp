#include "render/ToolBar24.h"

#include "platform/ui/DC.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionToolBar>
#include <QToolBar>

namespace {

constexpr int kImageSize = 32;

QToolBar* ToolBarOf(const CWnd* w) { return qobject_cast<QToolBar*>(w->GetSafeWidget()); }

class DockFilter : public QObject {
public:
    explicit DockFilter(QToolBar* bar) : m_bar(bar) {}
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (obj != m_bar || e->type() != QEvent::Move || !m_bar->isFloating() || m_adjusting) return false;
        QScreen* screen = m_bar->screen() ? m_bar->screen() : QGuiApplication::primaryScreen();
        if (!screen) return false;
        const QRect g = m_bar->frameGeometry();
        const CRect kept = MyDockContext::KeepOnScreen(CRect(g.left(), g.top(), g.right() + 1, g.bottom() + 1),
                                                       screen->geometry().width());
        if (kept.left != g.left()) {
            m_adjusting = true;
            m_bar->move(kept.left, kept.top);
            m_adjusting = false;
        }
        return false;
    }

private:
    QToolBar* m_bar;
    bool m_adjusting = false;
};

Qt::ToolBarAreas AreasOf(DWORD style) {
    Qt::ToolBarAreas a;
    if (style & CBRS_ALIGN_TOP) a |= Qt::TopToolBarArea;
    if (style & CBRS_ALIGN_BOTTOM) a |= Qt::BottomToolBarArea;
    if (style & CBRS_ALIGN_LEFT) a |= Qt::LeftToolBarArea;
    if (style & CBRS_ALIGN_RIGHT) a |= Qt::RightToolBarArea;
    return a;
}

COLORREF ButtonFace(const QWidget* w) {
    const QColor c = (w ? w->palette() : QPalette()).color(QPalette::Button);
    return RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue()));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// MyDockContext

MyDockContext::MyDockContext(CToolBar24* pBar) {
    if (QToolBar* tb = pBar ? ToolBarOf(pBar) : nullptr) {
        m_filter = std::make_unique<DockFilter>(tb);
        tb->installEventFilter(m_filter.get());
    }
}

MyDockContext::~MyDockContext() = default;  // the filter leaves the bar's filter list as it goes

CRect MyDockContext::KeepOnScreen(const CRect& rect, int screenWidth) {
    const int limit = screenWidth - 10;
    if (rect.left <= limit) return rect;
    return CRect(limit, rect.top, limit + rect.Width(), rect.bottom);
}

// ---------------------------------------------------------------------------------------------
// CToolBar24

IMPLEMENT_DYNAMIC(CToolBar24, CToolBar)

CToolBar24::CToolBar24() : m_bmpDisabled(RGB(255, 255, 255)), m_bmpNormal(RGB(255, 255, 255)) {}

CToolBar24::~CToolBar24() {
    // The dock context watches the bar's window, which CToolBar's part still owns here.
    m_pDockContext.reset();
    m_bmpDisabled.DeleteObject();
    m_bmpNormal.DeleteObject();
    m_bitmap.DeleteObject();
    m_ilHot.DeleteImageList();
    m_ilDisabled.DeleteImageList();
    m_ilNormal.DeleteImageList();
}

void CToolBar24::MakeList(CImageList& list, const CBitmap& bitmap, COLORREF crMask) {
    list.Create(kImageSize, kImageSize, ILC_COLOR24 | ILC_MASK, 1, 1);
    list.Add(&bitmap, crMask);
}

void CToolBar24::SetFullColorImage(UINT nIDBitmap, COLORREF crMask) {
    m_bitmap.LoadBitmap(nIDBitmap);
    MakeList(m_ilHot, m_bitmap, crMask);
    SetHotImageList(&m_ilHot);

    m_bmpDisabled.LoadBitmap(nIDBitmap);
    m_bmpDisabled.MakeDisabled(crMask);
    MakeList(m_ilDisabled, m_bmpDisabled, crMask);
    SetDisabledImageList(&m_ilDisabled);

    m_bmpNormal.LoadBitmap(nIDBitmap);
    m_bmpNormal.MakeNotActive(crMask);
    MakeList(m_ilNormal, m_bmpNormal, crMask);
    SetImageList(&m_ilNormal);
}

void CToolBar24::SetFullColorImage(UINT nIDBitmap, UINT nIDDisabledBitmap, COLORREF crMask) {
    m_bitmap.LoadBitmap(nIDBitmap);
    MakeList(m_ilHot, m_bitmap, crMask);
    SetHotImageList(&m_ilHot);

    m_bmpDisabled.LoadBitmap(nIDDisabledBitmap);
    MakeList(m_ilDisabled, m_bmpDisabled, crMask);
    SetDisabledImageList(&m_ilDisabled);

    m_bmpNormal.LoadBitmap(nIDBitmap);
    m_bmpNormal.MakeNotActive(crMask);
    MakeList(m_ilNormal, m_bmpNormal, crMask);
    SetImageList(&m_ilNormal);
}

void CToolBar24::EnableDocking(DWORD dwDockStyle) {
    CControlBar::EnableDocking(dwDockStyle);
    if (QToolBar* tb = ToolBarOf(this)) {
        tb->setAllowedAreas(AreasOf(dwDockStyle));
        tb->setMovable(dwDockStyle & CBRS_ALIGN_ANY);
        tb->setFloatable(true);
    }
    if (!m_pDockContext) m_pDockContext = std::make_unique<MyDockContext>(this);
}

void CToolBar24::EraseNonClient() {
    if (m_pWidget) m_pWidget->update();
}

CRect CToolBar24::GripperRect() const {
    QToolBar* tb = ToolBarOf(this);
    if (!tb || !tb->isMovable()) return CRect();
    QStyleOptionToolBar opt;
    opt.initFrom(tb);
    opt.features = QStyleOptionToolBar::Movable;
    if (tb->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
    const QRect r = tb->style()->subElementRect(QStyle::SE_ToolBarHandle, &opt, tb);
    return CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

void CToolBar24::DoPaint(CDC* pDC) {
    if (!pDC || !m_pWidget) return;
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, ButtonFace(m_pWidget));
    const CRect grip = GripperRect();
    if (!grip.IsRectEmpty()) DrawGripper(pDC, grip);
}

void CToolBar24::DrawGripper(CDC* pDC, const CRect& rect) {
    if (!pDC) return;
    pDC->FillSolidRect(&rect, ButtonFace(m_pWidget));
    QToolBar* tb = ToolBarOf(this);
    QPainter* painter = pDC->GetPainter();
    if (!tb || !painter) return;
    QStyleOption opt;
    opt.initFrom(tb);
    opt.rect = QRect(rect.left, rect.top, rect.Width(), rect.Height());
    if (tb->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
    tb->style()->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &opt, painter, tb);
}

bool CToolBar24::HandleEvent(QEvent* e) {
    if (e->type() == QEvent::Paint) {
        CPaintDC dc(this);
        DoPaint(&dc);
        return true;
    }
    return CToolBar::HandleEvent(e);
}
