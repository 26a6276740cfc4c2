/*
 * Lets window classes written against the CWnd and CWinApp interface run on Qt widgets. Attach
 * ties a CWnd to a widget through a property and an event filter; from then on the widget's events
 * go through HandleEvent to the On... handlers, while sent and posted messages go through
 * WindowProc. Two application-wide filters run ahead of that: one records key and button state,
 * the other redirects mouse events by the capture held in g_capture. CWinApp::Run needs or makes
 * the QApplication, then runs InitInstance, the event loop with its idle pass, and ExitInstance.
 */
#include "platform/ui/Wnd.h"

#include "platform/KeyState.h"
#include "platform/MemoryReuse.h"
#include "platform/ui/Frame.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWheelEvent>
#include <QWidget>

namespace platform::ui {

// In Cursor.cpp.
void DispatchSetCursor(CWnd* wnd, QEvent* e);
void LeaveHovered(CWnd* wnd);
bool HandleFileDrop(CWnd* wnd, QEvent* e);

namespace {

// Name of the dynamic property in which Attach stores the CWnd pointer and FromWidget finds it
// again.
const char* kWndProperty = "corvane.wnd";

// Registered at run time so that it cannot collide with another event type, and so that
// DeliverPostedMessages can flush these events alone.
const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::registerEventType());

// Carries one PostMessage call through Qt's event queue until WndEventFilter unpacks it into
// WindowProc.
class PostedMessageEvent : public QEvent {
public:
    PostedMessageEvent(UINT m, WPARAM w, LPARAM l) : QEvent(kPostedMessage), message(m), wParam(w), lParam(l) {}
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The window that gets all routed mouse events, or null. The destructor and DestroyWindow must
// clear it, or the router would send to a dead object.
CWnd* g_capture = nullptr;
CWinApp* g_app = nullptr;

// Feeds the key-state tracker from every window's input, so that code asking for the state of
// Alt, Ctrl, Shift or a button at any moment gets the real one.
class InputTracker : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* e) override {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(e);
            const bool down = e->type() == QEvent::KeyPress;
            // VirtualKeyFromQt gives 0 for a key it has no code for, and such keys are not
            // tracked.
            if (const UINT vk = VirtualKeyFromQt(k->key())) platform::KeyState::SetKey(int(vk), down);
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto* m = static_cast<QMouseEvent*>(e);
            // A double click counts as down: Qt sends it in place of the second press, and its
            // release follows as usual.
            const bool down = e->type() != QEvent::MouseButtonRelease;
            if (m->button() == Qt::LeftButton) platform::KeyState::SetButton(VK_LBUTTON, down);
            if (m->button() == Qt::RightButton) platform::KeyState::SetButton(VK_RBUTTON, down);
            if (m->button() == Qt::MiddleButton) platform::KeyState::SetButton(VK_MBUTTON, down);
            const QPoint g = m->globalPosition().toPoint();
            platform::KeyState::SetCursorPos(POINT{g.x(), g.y()});
            break;
        }
        case QEvent::MouseMove: {
            const QPoint g = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
            platform::KeyState::SetCursorPos(POINT{g.x(), g.y()});
            break;
        }
        // Releases that happen while another application is active are not delivered here, so held
        // keys would otherwise stay down in the tracker.
        case QEvent::ApplicationDeactivate:
            platform::KeyState::ReleaseAll();
            break;
        case QEvent::WindowUnblocked:
            // While a modal window ran, Qt dropped the input meant for the windows it blocked before
            // any filter saw it: the release of the Ctrl of Ctrl+O, or of the button whose press
            // opened the dialog, never came here. The truth is asked for afresh.
            Resync();
            break;
        default:
            break;
        }
        return QObject::eventFilter(obj, e);
    }

private:
    // Compares the tracker with what Qt reports now and corrects only the entries that differ.
    static void Resync() {
        const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
        const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
        struct Now { int vk, left, right; bool down; };
        const Now now[] = {{VK_SHIFT, VK_LSHIFT, VK_RSHIFT, bool(mods & Qt::ShiftModifier)},
                           {VK_CONTROL, VK_LCONTROL, VK_RCONTROL, bool(mods & Qt::ControlModifier)},
                           {VK_MENU, VK_LMENU, VK_RMENU, bool(mods & Qt::AltModifier)},
                           {VK_LBUTTON, 0, 0, bool(buttons & Qt::LeftButton)},
                           {VK_RBUTTON, 0, 0, bool(buttons & Qt::RightButton)},
                           {VK_MBUTTON, 0, 0, bool(buttons & Qt::MiddleButton)}};
        for (const Now& n : now) {
            if (platform::KeyState::IsDown(n.vk) == n.down) continue;
            platform::KeyState::SetKey(n.vk, n.down);
            // A modifier reported up means both its sides are up. Reported down, it does not tell
            // left from right, so the sides are left alone. Example: Ctrl tracked as down but
            // missing from mods clears VK_CONTROL, VK_LCONTROL and VK_RCONTROL.
            if (!n.down) {
                platform::KeyState::SetKey(n.left, false);
                platform::KeyState::SetKey(n.right, false);
            }
        }
    }
};

// The key of a key event. There is no input-method key (Windows' VK_PROCESSKEY, told by its scan
// code): our windows do not take input methods (no Qt::WA_InputMethodEnabled), so under an X input
// method their letters arrive as the letters themselves, and an X event's native key is a keysym,
// where 229 is the å key.
UINT VirtualKeyOf(const QKeyEvent* k) { return VirtualKeyFromQt(k->key()); }

// Standard controls keep Qt's grab while pressed, as the old controls captured the mouse themselves.
bool IsControlWidget(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

// The nearest window of ours at a screen position, or null.
CWnd* WndAt(const QPoint& global, QWidget* hint) {
    QWidget* w = QApplication::widgetAt(global);
    if (!w && hint) {  // platforms that cannot tell which top-level is under the pointer
        QWidget* top = hint->window();
        const QPoint local = top->mapFromGlobal(global);
        // childAt gives null where no child covers the point; the top-level itself is then the
        // hit.
        if (top->rect().contains(local)) w = top->childAt(local) ? top->childAt(local) : top;
    }
    // Widgets that carry no CWnd, such as the inner parts of a control, count as part of the
    // nearest ancestor that has one.
    for (; w; w = w->parentWidget())
        if (CWnd* c = CWnd::FromWidget(w)) return c;
    return nullptr;
}

// Gives mouse events the old capture rule in place of Qt's implicit grab: with a capture every mouse
// event goes to the capturing window; without one, moves and button-ups go to the window under the
// pointer, so a drag can end in another window.
class MouseRouter : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* e) override {
        const QEvent::Type t = e->type();
        // m_routing lets the copy sent below pass: it goes through this same application filter
        // again and has already been decided.
        if (m_routing || (t != QEvent::MouseMove && t != QEvent::MouseButtonRelease &&
                          t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick))
            return false;
        auto* widget = qobject_cast<QWidget*>(obj);
        // The application filter also sees objects that are not widgets; the cast makes those null
        // and FromWidget passes the null on, so they are left to Qt.
        CWnd* from = CWnd::FromWidget(widget);
        if (!from) return false;
        auto* m = static_cast<QMouseEvent*>(e);
        // Qt hands an ignored event on to the parents as copies: those were decided with the first.
        if (m->timestamp() == m_stamp && t == m_type && m->globalPosition() == m_global) return false;
        // Time, type and position together identify the event last decided, for the comparison
        // above.
        m_stamp = m->timestamp();
        m_type = t;
        m_global = m->globalPosition();
        const QPoint global = m->globalPosition().toPoint();
        CWnd* to = nullptr;
        if (g_capture) {
            to = g_capture;
        } else {
            // Without a capture Qt has already chosen the right window for a press. Controls also
            // keep their moves and releases, so a button or slider can finish its own drag.
            if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick || IsControlWidget(widget))
                return false;
            to = WndAt(global, widget);
            if (!to) {  // released outside all our windows: nobody hears it
                e->accept();
                return true;
            }
        }
        // The event is already at the right window, so normal delivery goes on and no copy is
        // made.
        if (to == from || !to->GetSafeWidget()) return false;
        QWidget* target = to->GetSafeWidget();
        // Handlers expect positions relative to their own window. Example: with the target's
        // origin at (100,50) on the screen, a pointer at (130,70) becomes (30,20).
        const QPointF local = target->mapFromGlobal(m->globalPosition());
        QMouseEvent copy(t, local, local, m->globalPosition(), m->button(), m->buttons(), m->modifiers(),
                         m->pointingDevice());
        m_routing = true;
        QCoreApplication::sendEvent(target, &copy);
        m_routing = false;
        // Returning true ends the original event here, so the widget Qt had picked does not handle
        // it as well.
        e->accept();
        return true;
    }

private:
    bool m_routing = false;
    quint64 m_stamp = 0;
    QEvent::Type m_type = QEvent::None;
    QPointF m_global;
};

// Called from each Attach. Without an application object it does nothing and the next call tries
// again; once the filters exist it changes nothing. Qt runs the filter installed last first, so
// the router decides before the tracker. A redirected event still reaches the tracker, because the
// copy passes through both filters.
void EnsureInputTracker() {
    static InputTracker* tracker = nullptr;
    static MouseRouter* router = nullptr;
    if (!tracker && qApp) {
        tracker = new InputTracker;
        tracker->setParent(qApp);
        qApp->installEventFilter(tracker);
        router = new MouseRouter;
        router->setParent(qApp);
        qApp->installEventFilter(router);
    }
}

} // namespace

// Turns the hosted widget's events into the window's handler calls.
class WndEventFilter : public QObject {
public:
    explicit WndEventFilter(CWnd* wnd) : m_wnd(wnd) {}
    bool eventFilter(QObject* obj, QEvent* e) override {
        // Posted messages are ours alone: they are consumed here and never offered to HandleEvent
        // or the widget.
        if (e->type() == kPostedMessage) {
            auto* pm = static_cast<PostedMessageEvent*>(e);
            m_wnd->WindowProc(pm->message, pm->wParam, pm->lParam);
            return true;
        }
        // True from HandleEvent keeps the event from the widget; false lets the widget do its own
        // work after the handlers have run.
        if (m_wnd->HandleEvent(e)) return true;
        return QObject::eventFilter(obj, e);
    }

private:
    CWnd* m_wnd;
};

// Maps a Qt key to a virtual-key code, or 0 when there is none; callers test for 0 and drop the
// key. Letters, digits and function keys are consecutive in both sets, so an offset is enough:
// Qt::Key_C is 2 past Key_A and gives 'A' + 2 = 'C'.
UINT VirtualKeyFromQt(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return UINT('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return UINT('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return UINT(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Plus: return 0xBB;
    case Qt::Key_Minus: return 0xBD;
    default: return 0;
    }
}

// A null receiver means every object. Only events of this type are delivered at once; other posted
// events, such as deferred deletes, stay in the queue.
void DeliverPostedMessages() { QCoreApplication::sendPostedEvents(nullptr, kPostedMessage); }

// Takes Qt's button and modifier masks as ints and builds the wParam flags of mouse messages. The
// left button held with Shift gives MK_LBUTTON | MK_SHIFT; Alt has no flag here and is dropped.
UINT MouseFlags(int buttons, int modifiers) {
    UINT f = 0;
    if (buttons & Qt::LeftButton) f |= MK_LBUTTON;
    if (buttons & Qt::RightButton) f |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) f |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) f |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

} // namespace platform::ui

using namespace platform::ui;

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

CWnd::CWnd() = default;

// Unlike DestroyWindow, this runs neither OnDestroy nor PostNcDestroy, and the capture is dropped
// without a call to OnCaptureChanged. The widget is detached before it is deleted, so the events
// of its own destruction do not come back into this half-destroyed object.
CWnd::~CWnd() {
    if (g_capture == this) g_capture = nullptr;
    for (auto& [id, t] : m_timers) delete t;
    m_timers.clear();
    if (m_pWidget) {
        QWidget* w = Detach();
        if (m_ownsWidget) delete w;
    }
}

// Binds this object to a widget in both directions: m_pWidget leads to the widget, the property
// leads back. With owns set, the destructor and DestroyWindow dispose of the widget; otherwise it
// is only let go. A null widget leaves the object without a window.
void CWnd::Attach(QWidget* widget, bool owns) {
    if (m_pWidget) Detach();
    EnsureInputTracker();
    m_pWidget = widget;
    m_ownsWidget = owns;
    if (!widget) return;
    widget->setProperty(kWndProperty, QVariant::fromValue(static_cast<void*>(this)));
    m_filter = std::make_unique<WndEventFilter>(this);
    widget->installEventFilter(m_filter.get());
}

// Undoes Attach and hands the widget back without deleting it. m_ownsWidget is left as it was,
// since DestroyWindow and the destructor read it after this call.
QWidget* CWnd::Detach() {
    QWidget* w = m_pWidget;
    if (w) {
        w->removeEventFilter(m_filter.get());
        w->setProperty(kWndProperty, QVariant());
    }
    m_filter.reset();
    m_pWidget = nullptr;
    return w;
}

CWnd* CWnd::FromWidget(const QWidget* widget) {
    if (!widget) return nullptr;
    // A widget without the property yields an empty QVariant, whose void* value is null, so
    // foreign widgets give null.
    return static_cast<CWnd*>(widget->property(kWndProperty).value<void*>());
}

// Makes a plain widget, owned by this object, and runs OnCreate on it. The class name is ignored,
// and of dwStyle only WS_VISIBLE has an effect.
BOOL CWnd::Create(LPCSTR, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    QWidget* parent = pParentWnd ? pParentWnd->GetSafeWidget() : nullptr;
    auto* w = new QWidget(parent);
    // A window's mouse messages are its own: Qt would hand a click the window leaves unaccepted on
    // to the windows around it, whose handlers would run for it too.
    w->setAttribute(Qt::WA_NoMousePropagation);
    // Parent and id are set before Attach, so that events caused by the calls below already find
    // them in place.
    m_pParentWnd = pParentWnd;
    m_nID = nID;
    Attach(w, true);
    // RECT's right and bottom lie just outside the window: {10, 20, 110, 70} gives a widget of 100
    // by 50 at (10,20).
    w->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    if (lpszWindowName) w->setWindowTitle(QString::fromUtf8(lpszWindowName));
    // OnCreate can refuse the window with -1. The full teardown then runs, OnDestroy and
    // PostNcDestroy included, and the caller gets FALSE.
    if (OnCreate(nullptr) == -1) {
        DestroyWindow();
        return FALSE;
    }
    if (dwStyle & WS_VISIBLE) w->show();
    return TRUE;
}

// Tears the window down in a fixed order. OnDestroy runs while the widget is still attached, so it
// can still use it; timers and capture go next, and then the filter, so that no late event
// arrives. A second call finds no widget and returns FALSE.
BOOL CWnd::DestroyWindow() {
    if (!m_pWidget) return FALSE;
    OnDestroy();
    // The timers' slots hold this object's pointer, so none may outlive the window. Deleting them
    // after OnDestroy also catches one that was started there.
    for (auto& [id, t] : m_timers) delete t;
    m_timers.clear();
    if (g_capture == this) ReleaseCapture();
    QWidget* w = Detach();
    if (m_ownsWidget) {
        w->hide();
        w->deleteLater();  // never delete a widget inside its own event handler
    }
    // Comes last, and no member is touched after it, so an override may delete the object.
    PostNcDestroy();
    return TRUE;
}

// The parent given to Create wins. Otherwise the widget tree is climbed past widgets without a
// CWnd, which serves windows that were attached to existing widgets.
CWnd* CWnd::GetParent() const {
    if (m_pParentWnd) return m_pParentWnd;
    for (QWidget* p = m_pWidget ? m_pWidget->parentWidget() : nullptr; p; p = p->parentWidget())
        if (CWnd* w = FromWidget(p)) return w;
    return nullptr;
}

// The search starts at the parent, so a frame asking for its frame gets an outer one or null, not
// itself.
CFrameWnd* CWnd::GetParentFrame() const {
    for (CWnd* p = GetParent(); p; p = p->GetParent())
        if (auto* f = dynamic_cast<CFrameWnd*>(p)) return f;
    return nullptr;
}

// A window without a parent is its own top level, so the result is never null.
CWnd* CWnd::GetTopLevelParent() const {
    const CWnd* w = this;
    while (CWnd* p = w->GetParent()) w = p;
    return const_cast<CWnd*>(w);
}

// Searches the whole subtree, not only direct children; when an id occurs twice, the first one
// found wins.
CWnd* CWnd::GetDescendantWindow(UINT nID, BOOL) const {
    if (!m_pWidget) return nullptr;
    const auto children = m_pWidget->findChildren<QWidget*>();  // depth-first, in creation order
    for (QWidget* c : children)
        if (CWnd* w = FromWidget(c); w && w->m_nID == nID) return w;
    return nullptr;
}

// Direct children are tried first, so a child of this window beats a deeper one with the same id.
// Only when none matches is the whole subtree searched.
CWnd* CWnd::GetDlgItem(int nID) const {
    if (!m_pWidget) return nullptr;
    for (QObject* c : m_pWidget->children())
        if (auto* cw = qobject_cast<QWidget*>(c))
            if (CWnd* w = FromWidget(cw); w && int(w->m_nID) == nID) return w;
    return GetDescendantWindow(UINT(nID));
}

// Returns whether the window was visible before the call, not whether the call worked.
BOOL CWnd::ShowWindow(int nCmdShow) {
    if (!m_pWidget) return FALSE;
    const BOOL was = IsWindowVisible();
    switch (nCmdShow) {
    case SW_HIDE: m_pWidget->hide(); break;
    case SW_SHOWMINIMIZED: m_pWidget->showMinimized(); break;
    case SW_SHOWMAXIMIZED: m_pWidget->showMaximized(); break;
    default: m_pWidget->show(); break;
    }
    return was;
}

// isHidden asks about the widget's own state: a shown child inside a hidden parent still counts as
// visible, where isVisible would say no.
BOOL CWnd::IsWindowVisible() const { return m_pWidget && !m_pWidget->isHidden(); }
// Qt disables children along with their parent, so a child of a disabled window reports disabled
// too.
BOOL CWnd::IsWindowEnabled() const { return m_pWidget && m_pWidget->isEnabled(); }

// Returns the earlier disabled state, not success: enabling a disabled window gives TRUE, enabling
// it once more gives FALSE.
BOOL CWnd::EnableWindow(BOOL bEnable) {
    if (!m_pWidget) return FALSE;
    const BOOL wasDisabled = !m_pWidget->isEnabled();
    m_pWidget->setEnabled(bEnable != FALSE);
    return wasDisabled;
}

// Worked out from the widget's present state; the style given to Create is not kept. Only
// WS_VISIBLE, WS_DISABLED and WS_CHILD can be reported.
DWORD CWnd::GetStyle() const {
    DWORD s = 0;
    if (!m_pWidget) return s;
    if (!m_pWidget->isHidden()) s |= WS_VISIBLE;
    if (!m_pWidget->isEnabled()) s |= WS_DISABLED;
    // A dialog may have a parent widget and still be a window of its own; it does not count as a
    // child.
    if (m_pWidget->parentWidget() && !m_pWidget->isWindow()) s |= WS_CHILD;
    return s;
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    if (!m_pWidget) return;
    m_pWidget->setGeometry(x, y, nWidth, nHeight);
    if (bRepaint) m_pWidget->update();
}

// The client area starts at (0,0), so right and bottom are the width and height. Without a widget
// the rectangle is empty.
void CWnd::GetClientRect(RECT* rect) const {
    if (!rect) return;
    *rect = RECT{0, 0, m_pWidget ? m_pWidget->width() : 0, m_pWidget ? m_pWidget->height() : 0};
}

void CWnd::GetWindowRect(RECT* rect) const {
    if (!rect) return;
    if (!m_pWidget) { *rect = RECT{0, 0, 0, 0}; return; }
    // A top-level is measured with its title bar and borders. A child's geometry is relative to
    // its parent, so only its size is used and the corner is mapped to the screen. Adding width
    // and height gives RECT's outside edges: a left of 10 and a width of 100 give 110, where
    // QRect::right would say 109.
    const QRect g = m_pWidget->isWindow() ? m_pWidget->frameGeometry() : m_pWidget->geometry();
    const QPoint tl = m_pWidget->isWindow() ? g.topLeft() : m_pWidget->mapToGlobal(QPoint(0, 0));
    *rect = RECT{tl.x(), tl.y(), tl.x() + g.width(), tl.y() + g.height()};
}

void CWnd::ClientToScreen(POINT* p) const {
    if (!p || !m_pWidget) return;
    const QPoint q = m_pWidget->mapToGlobal(QPoint(p->x, p->y));
    *p = POINT{q.x(), q.y()};
}

void CWnd::ScreenToClient(POINT* p) const {
    if (!p || !m_pWidget) return;
    const QPoint q = m_pWidget->mapFromGlobal(QPoint(p->x, p->y));
    *p = POINT{q.x(), q.y()};
}

// Converts the two corners separately. Without a widget the point version changes nothing, so the
// rectangle keeps its values.
void CWnd::ClientToScreen(RECT* r) const {
    if (!r) return;
    POINT a{r->left, r->top}, b{r->right, r->bottom};
    ClientToScreen(&a);
    ClientToScreen(&b);
    *r = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ScreenToClient(RECT* r) const {
    if (!r) return;
    POINT a{r->left, r->top}, b{r->right, r->bottom};
    ScreenToClient(&a);
    ScreenToClient(&b);
    *r = RECT{a.x, a.y, b.x, b.y};
}

// Centres over the given owner, else over the parent, else in the free area of the primary screen.
void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    if (!m_pWidget) return;
    QRect area;
    CWnd* owner = pAlternateOwner ? pAlternateOwner : GetParent();
    if (owner && owner->m_pWidget)
        area = QRect(owner->m_pWidget->mapToGlobal(QPoint(0, 0)), owner->m_pWidget->size());
    else if (QScreen* s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    // All in screen coordinates. Example: an owner at (100,100) of 800 by 600 has its centre at
    // (499,399), so a window of 200 by 100 goes to (399,349).
    QPoint tl = area.center() - QPoint(m_pWidget->width() / 2, m_pWidget->height() / 2);
    // move takes a child's position relative to its parent, so the screen position has to be
    // mapped back.
    if (!m_pWidget->isWindow() && m_pWidget->parentWidget()) tl = m_pWidget->parentWidget()->mapFromGlobal(tl);
    m_pWidget->move(tl);
}

// update only schedules a paint, and Qt merges several requests into one. The erase argument has
// no effect.
void CWnd::Invalidate(BOOL) {
    if (m_pWidget) m_pWidget->update();
}

void CWnd::InvalidateRect(const RECT* rect, BOOL) {
    if (!m_pWidget) return;
    if (rect) m_pWidget->update(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
    else m_pWidget->update();
}

// repaint draws before it returns, unlike update, so callers can rely on the new picture being
// drawn.
void CWnd::UpdateWindow() {
    if (m_pWidget && m_pWidget->isVisible()) m_pWidget->repaint();
}

void CWnd::SetRedraw(BOOL bRedraw) {
    if (!m_pWidget) return;
    // While updates are off Qt ignores update and repaint for this widget; switching them on again
    // schedules a full repaint by itself.
    m_pWidget->setUpdatesEnabled(bRedraw != FALSE);
}

void CWnd::SetWindowText(LPCSTR text) {
    if (m_pWidget) m_pWidget->setWindowTitle(QString::fromUtf8(text ? text : ""));
}

void CWnd::GetWindowText(CString& text) const { text = GetWindowText(); }

CString CWnd::GetWindowText() const {
    return m_pWidget ? CString(m_pWidget->windowTitle().toUtf8().toStdString()) : CString();
}

// The earlier focus window is read first, since setFocus may change it at once.
CWnd* CWnd::SetFocus() {
    CWnd* old = GetFocus();
    if (m_pWidget) m_pWidget->setFocus(Qt::OtherFocusReason);
    return old;
}

// Focus in a widget without a CWnd, such as the inner editor of a control, is reported as the
// nearest window of ours around it.
CWnd* CWnd::GetFocus() {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (CWnd* c = FromWidget(w)) return c;
    return nullptr;
}

// The earlier holder is told while g_capture still names it. Taking the capture again by the same
// window sends no notice.
CWnd* CWnd::SetCapture() {
    CWnd* old = g_capture;
    if (old && old != this) old->OnCaptureChanged(this);
    // The router sends every mouse event here until released. No Qt grab: it would deliver some
    // events twice, and while a button is down Qt's implicit grab brings those from outside.
    g_capture = this;
    return old;
}

CWnd* CWnd::GetCapture() { return g_capture; }

BOOL CWnd::ReleaseCapture() {
    CWnd* old = g_capture;
    if (!old) return FALSE;
    // Cleared before the notice, so in OnCaptureChanged GetCapture already gives null and a
    // further ReleaseCapture simply returns FALSE.
    g_capture = nullptr;
    old->OnCaptureChanged(nullptr);
    return TRUE;
}

// Starts a repeating timer that calls OnTimer with this id until KillTimer or the end of the
// window. Returns 0 without a widget.
UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void*) {
    if (!m_pWidget) return 0;
    // The reference points into the map: an unknown id creates a null entry, which is filled just
    // below.
    QTimer*& t = m_timers[nIDEvent];
    if (!t) {
        t = new QTimer;
        QObject::connect(t, &QTimer::timeout, [this, nIDEvent] { OnTimer(nIDEvent); });
    }
    t->start(int(nElapse));  // a running timer of the same id starts over with the new interval
    return nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    auto it = m_timers.find(nIDEvent);
    if (it == m_timers.end()) return FALSE;
    delete it->second;
    m_timers.erase(it);
    return TRUE;
}

// Runs the handlers directly and returns their result; no widget is needed, and messages already
// posted are not waited for.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) { return WindowProc(message, wParam, lParam); }

// Qt takes over the event and delivers it from the event loop, or earlier through
// DeliverPostedMessages. Whatever lParam points to must live until then. If the widget is detached
// or deleted first, the message reaches no handler.
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_pWidget) return FALSE;
    QCoreApplication::postEvent(m_pWidget, new PostedMessageEvent(message, wParam, lParam));
    return TRUE;
}

// The message map has the first say. What it leaves goes to OnCommand or OnNotify for those two
// messages, and to DefWindowProc for the rest.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (OnMessageMap(message, wParam, lParam, &result)) return result;
    if (message == WM_COMMAND) return OnCommand(wParam, lParam) ? 1 : 0;
    if (message == WM_NOTIFY) {
        if (OnNotify(wParam, lParam, &result)) return result;
        return 0;
    }
    return DefWindowProc(message, wParam, lParam);
}

// For mouse messages lParam holds x in its low word and y in its high word. The casts to short
// keep positions left of or above the window negative: a low word of 0xFFFF is x = -1, not 65535.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT) {
        SetWindowText(reinterpret_cast<LPCSTR>(lParam));
        return 1;
    }
    // Takes the same path as the window's close button, so OnClose decides here too.
    if (message == WM_CLOSE) {
        OnClose();
        return 0;
    }
    // Mouse messages sent or posted by our own code reach the handlers as the real ones do.
    const CPoint pt(short(LOWORD(lParam)), short(HIWORD(lParam)));
    const UINT flags = UINT(wParam);
    switch (message) {
    case WM_LBUTTONDOWN: OnLButtonDown(flags, pt); return 0;
    case WM_LBUTTONUP: OnLButtonUp(flags, pt); return 0;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(flags, pt); return 0;
    case WM_RBUTTONDOWN: OnRButtonDown(flags, pt); return 0;
    case WM_RBUTTONUP: OnRButtonUp(flags, pt); return 0;
    case WM_MBUTTONDOWN: OnMButtonDown(flags, pt); return 0;
    case WM_MBUTTONUP: OnMButtonUp(flags, pt); return 0;
    case WM_MOUSEMOVE: OnMouseMove(flags, pt); return 0;
    default: return 0;
    }
}

// wParam packs the command id in its low word and the notification code in its high word:
// 0x00010065 is id 101 with code 1. Codes other than CN_COMMAND are control notifications and go
// straight to the command routing.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
    const UINT id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == CN_COMMAND) return platform::ExecuteCommand(this, id);  // update handler first
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr) return FALSE;
    AFX_NOTIFY n{pResult, hdr};
    // The notification code and WM_NOTIFY are packed into one int, so the routing can tell these
    // from plain command codes. The handler writes its answer through n.pResult.
    return OnCmdMsg(UINT(hdr->idFrom), int(MAKELONG(WORD(hdr->code), WM_NOTIFY)), &n, nullptr);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Translates one Qt event into handler calls. Most cases return false, so the widget still gets
// the event after the handlers; true stops it here.
bool CWnd::HandleEvent(QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::LeftButton || m->button() == Qt::RightButton || m->button() == Qt::MiddleButton)
            DispatchSetCursor(this, e);
        const QPoint p = m->position().toPoint();
        const CPoint pt(p.x(), p.y());
        const UINT flags = MouseFlags(int(m->buttons()), int(m->modifiers()));
        const bool dbl = e->type() == QEvent::MouseButtonDblClick;
        const bool down = e->type() == QEvent::MouseButtonPress;
        // A double click arrives as its own event in place of the second press.
        switch (m->button()) {
        case Qt::LeftButton:
            dbl ? OnLButtonDblClk(flags, pt) : down ? OnLButtonDown(flags, pt) : OnLButtonUp(flags, pt);
            break;
        case Qt::RightButton:
            dbl ? OnRButtonDblClk(flags, pt) : down ? OnRButtonDown(flags, pt) : OnRButtonUp(flags, pt);
            break;
        case Qt::MiddleButton:
            dbl ? OnMButtonDblClk(flags, pt) : down ? OnMButtonDown(flags, pt) : OnMButtonUp(flags, pt);
            break;
        // Other mouse buttons have no handler and are left to the widget.
        default:
            return false;
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        DispatchSetCursor(this, e);
        const QPoint p = m->position().toPoint();
        OnMouseMove(MouseFlags(int(m->buttons()), int(m->modifiers())), CPoint(p.x(), p.y()));
        return false;
    }
    case QEvent::Wheel: {
        auto* w = static_cast<QWheelEvent*>(e);
        const QPoint g = w->globalPosition().toPoint();
        // The position is in screen coordinates here, unlike in the button and move handlers. The
        // handler's result decides whether the widget sees the wheel event at all.
        return OnMouseWheel(MouseFlags(int(w->buttons()), int(w->modifiers())), short(w->angleDelta().y()),
                            CPoint(g.x(), g.y()));
    }
    case QEvent::Enter:
        DispatchSetCursor(this, e);
        return false;
    case QEvent::Leave:
        LeaveHovered(this);
        OnMouseLeave();
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return HandleFileDrop(this, e);
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        const UINT vk = VirtualKeyOf(k);
        // Only the low byte of the scan code fits the flags word; the bits above it carry the KF_
        // flags.
        const UINT flags = (k->nativeScanCode() & 0xFF) | (k->isAutoRepeat() ? KF_REPEAT : 0u);
        if (vk) OnKeyDown(vk, 1, flags);
        const QString text = k->text();
        // OnChar follows OnKeyDown for text: the A key gives OnKeyDown('A') and then OnChar('a').
        // Control characters and text typed with Ctrl are held back. Backspace, Return and Escape
        // lie below 0x20, so the second branch sends them, their key codes being equal to their
        // character codes.
        if (!text.isEmpty() && text[0].unicode() >= 0x20 && !(k->modifiers() & Qt::ControlModifier))
            OnChar(text[0].unicode(), 1, flags);
        else if (vk == VK_BACK || vk == VK_RETURN || vk == VK_ESCAPE)
            OnChar(vk, 1, flags);
        return false;
    }
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->isAutoRepeat()) return false;  // one release per physical release
        // On a release KF_REPEAT says that the key was down before, which holds for every release.
        if (const UINT vk = VirtualKeyOf(k))
            OnKeyUp(vk, 1, (k->nativeScanCode() & 0xFF) | KF_REPEAT | KF_UP);
        return false;
    }
    case QEvent::Resize: {
        auto* r = static_cast<QResizeEvent*>(e);
        // The type comes from the widget's present state, the size from the event.
        const UINT type = m_pWidget && m_pWidget->isMaximized() ? SIZE_MAXIMIZED
                          : m_pWidget && m_pWidget->isMinimized() ? SIZE_MINIMIZED : SIZE_RESTORED;
        OnSize(type, r->size().width(), r->size().height());
        return false;
    }
    case QEvent::Move:
        // For a child the position is relative to its parent, for a top-level to the screen.
        if (m_pWidget) OnMove(m_pWidget->x(), m_pWidget->y());
        return false;
    case QEvent::FocusIn:
        // The window losing the focus is not looked up; handlers get null, and likewise in
        // OnKillFocus.
        OnSetFocus(nullptr);
        return false;
    case QEvent::FocusOut:
        OnKillFocus(nullptr);
        return false;
    case QEvent::ContextMenu: {
        auto* c = static_cast<QContextMenuEvent*>(e);
        OnContextMenu(this, CPoint(c->globalPos().x(), c->globalPos().y()));
        // Consumed, so that a standard control does not open its own menu as well.
        return true;
    }
    case QEvent::Close:
        OnClose();
        // Ignoring the event keeps Qt from hiding the widget itself, so an OnClose that does
        // nothing leaves the window open.
        e->ignore();  // OnClose decides (the default destroys the window)
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------

// The application object is made before main runs: the earliest point for the allocator setting.
CWinApp::CWinApp(LPCSTR lpszAppName) : m_pszAppName(lpszAppName ? lpszAppName : "") {
    // The object made last is the one AfxGetApp returns; the destructor clears the pointer only if
    // it still names this object.
    g_app = this;
    platform::KeepFreedMemoryForReuse();
}

CWinApp::~CWinApp() {
    if (g_app == this) g_app = nullptr;
}

// Uses a QApplication that already exists and makes one otherwise. The own one lives until this
// function returns, so ExitInstance still runs with Qt available.
int CWinApp::Run() {
    std::unique_ptr<QApplication> own;
    if (!qApp) {
        // QApplication keeps references to argc and argv for as long as it lives, hence static
        // storage.
        static int argc = 1;
        static char name[] = "corvane";
        static char* argv[] = {name, nullptr};
        own = std::make_unique<QApplication>(argc, argv);
    }
    // A refused start still runs ExitInstance, skips the event loop and returns 0.
    if (!InitInstance()) {
        ExitInstance();
        return 0;
    }
    // The idle pass runs each time the loop runs out of events.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, qApp,
                     [this] { OnIdle(0); });
    QApplication::exec();
    return ExitInstance();
}

BOOL CWinApp::OnIdle(long) {
    if (m_inIdle) return FALSE;  // never re-entered from inside a handler's own loop
    m_inIdle = true;
    // Sent, not posted: posting would put an event into the queue on each idle pass and wake the
    // loop again and again.
    if (m_pMainWnd && m_pMainWnd->GetSafeWidget()) m_pMainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    m_inIdle = false;
    return FALSE;
}

// The list takes ownership of the template; a null pointer is ignored.
void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
    if (pTemplate) m_templates.emplace_back(pTemplate);
}

// A POSITION is a one-based index stored as a pointer, so that null can mean the end of the list.
POSITION CWinApp::GetFirstDocTemplatePosition() const {
    return m_templates.empty() ? nullptr : reinterpret_cast<POSITION>(std::uintptr_t(1));
}

// Returns the template at pos and moves pos on. With two templates, position 1 gives the first and
// becomes 2; position 2 gives the second and becomes null. A null or too large position gives
// null.
CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const {
    const auto i = reinterpret_cast<std::uintptr_t>(pos);
    if (i == 0 || i > m_templates.size()) {
        pos = nullptr;
        return nullptr;
    }
    pos = i < m_templates.size() ? reinterpret_cast<POSITION>(i + 1) : nullptr;
    return m_templates[i - 1].get();
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
    std::vector<std::string> args;
    if (qApp) {
        const QStringList all = QCoreApplication::arguments();
        // Starts at 1 because the first argument is the program's name. Without an application the
        // list stays empty and rCmdInfo is unchanged.
        for (qsizetype i = 1; i < all.size(); ++i) args.push_back(all[i].toUtf8().toStdString());
    }
    ParseCommandLineArgs(rCmdInfo, args);
}

// Called once for each argument, with the dash already removed from switches. Comparison is
// case-sensitive, and unknown switches are ignored.
void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL) {
    const std::string p = pszParam ? pszParam : "";
    if (bFlag) {
        // Print and DDE switches are not for this program: only these change anything.
        if (p == "nologo" || p == "NoLogo") m_bShowSplash = FALSE;
        else if (p == "Embedding") m_bRunEmbedded = TRUE;
        else if (p == "Automation") m_bRunAutomated = TRUE;
        return;
    }
    if (m_strFileName.IsEmpty()) {  // the first path opens a file; further ones are ignored
        m_strFileName = p.c_str();
        // Only the FileNew command gives way to opening the file; another command already set
        // stays.
        if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
    }
}

void ParseCommandLineArgs(CCommandLineInfo& rCmdInfo, const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" counts as a path, and so does anything starting with "/", as absolute paths
        // do. "-nologo" is passed on as "nologo" with the flag set.
        const bool flag = a.size() > 1 && a[0] == '-';
        rCmdInfo.ParseParam(flag ? a.c_str() + 1 : a.c_str(), flag, i + 1 == args.size());
    }
}

CWinApp* AfxGetApp() { return g_app; }
// Null both before an application object exists and while it has no main window.
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }
