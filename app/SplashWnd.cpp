#include "app/SplashWnd.h"

#include "platform/ui/DC.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace {
constexpr UINT kSplashBitmap = 138;
constexpr UINT_PTR kHideTimer = 1;
constexpr UINT kShownMs = 1000;
} // namespace

BOOL CSplashWnd::c_bShowSplashWnd = TRUE;
CSplashWnd* CSplashWnd::c_pSplashWnd = nullptr;
BOOL CSplashWnd::c_bAutoHide = TRUE;
UINT_PTR CSplashWnd::c_nTimer = 0;

CSplashWnd::~CSplashWnd() {
    if (c_pSplashWnd == this) c_pSplashWnd = nullptr;
}

void CSplashWnd::EnableSplash(BOOL bEnable) { c_bShowSplashWnd = bEnable; }

void CSplashWnd::ShowSplash(CWnd* pParentWnd, BOOL bAutoHide) {
    if (!c_bShowSplashWnd || c_pSplashWnd) return;
    auto* splash = new CSplashWnd;
    c_bAutoHide = bAutoHide;
    if (!splash->Create(pParentWnd)) {
        delete splash;
        return;
    }
    c_pSplashWnd = splash;
    splash->UpdateWindow();
}

BOOL CSplashWnd::Create(CWnd* pParentWnd) {
    if (!m_bitmap.LoadBitmap(kSplashBitmap)) return FALSE;
    const CSize size = m_bitmap.GetSize();
    if (!CWnd::Create(nullptr, nullptr, 0, CRect(0, 0, size.cx, size.cy), nullptr, 0)) return FALSE;
    QWidget* w = GetSafeWidget();
    // A borderless picture above its owner, without a taskbar entry of its own.
    w->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    w->setCursor(Qt::ArrowCursor);
    w->setFixedSize(size.cx, size.cy);
    // The picture never keeps the program running once the main window has gone.
    w->setAttribute(Qt::WA_QuitOnClose, false);
    // Centred on the owner once it is on screen; before that on the screen.
    CenterWindow(pParentWnd && pParentWnd->IsWindowVisible() ? pParentWnd : nullptr);
    ShowWindow(SW_SHOW);
    if (c_bAutoHide) c_nTimer = SetTimer(kHideTimer, kShownMs);
    return TRUE;
}

void CSplashWnd::HideSplash() {
    CSplashWnd* splash = c_pSplashWnd;
    if (!splash) return;
    if (c_nTimer) splash->KillTimer(c_nTimer);
    c_nTimer = 0;
    splash->DestroyWindow();
    if (CWnd* main = AfxGetMainWnd()) main->UpdateWindow();
}

void CSplashWnd::OnPaint() {
    CPaintDC dc(this);
    if (QPainter* p = dc.GetPainter()) p->drawImage(0, 0, m_bitmap.GetImage());
}

bool CSplashWnd::HandleEvent(QEvent* event) {
    if (event->type() == QEvent::Paint) {
        OnPaint();
        return true;
    }
    return CWnd::HandleEvent(event);
}

void CSplashWnd::OnTimer(UINT_PTR) { HideSplash(); }

void CSplashWnd::PostNcDestroy() {
    if (c_nTimer) KillTimer(c_nTimer);
    c_nTimer = 0;
    c_pSplashWnd = nullptr;
    delete this;
}
