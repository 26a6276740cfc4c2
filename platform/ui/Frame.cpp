/*
 * Carries an MFC-style model of frames, menus, bars, views, splitters and document templates on Qt
 * widgets. Key presses enter through an application event filter and PreTranslateMessage, while
 * chosen menu items and toolbar buttons post WM_COMMAND; a command is then offered to the active
 * view, its document, the frame and the application, in that order. Idle updates and opening
 * popups run update handlers that set the state of the QActions, which carry their command ID as a
 * property. A template makes the document first, then the frame, which makes its views, and
 * teardown runs the other way. Layout finds pane windows by control ID, so those IDs decide where
 * a window goes.
 */
#include "platform/ui/Frame.h"

#include "platform/KeyState.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DC.h"
#include "platform/ui/IdleFrame.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>

#include <algorithm>

namespace {

// Name of the dynamic property that ties a QAction to its command ID. Menus and toolbars both
// write it and ActionId reads it back, so an action made without it has no command.
const char* kIdProperty = "corvane.cmd";

// A missing property reads as an invalid QVariant, which converts to 0, so 0 stands for "no
// command" here, as it does for a null action.
UINT ActionId(const QAction* a) { return a ? a->property(kIdProperty).toUInt() : 0; }

// Walks the resource tree recursively, one call per popup level. A popup entry gets no command ID,
// because it opens a menu and runs nothing; its grayed state goes on the action that represents
// the submenu in its parent.
void BuildMenu(QMenu* menu, const std::vector<platform::ResMenuItem>& items) {
    for (const auto& it : items) {
        if (it.separator) {
            menu->addSeparator();
        } else if (it.popup) {
            QMenu* sub = menu->addMenu(QString::fromUtf8(it.text.GetString()));
            sub->menuAction()->setEnabled(!it.grayed);
            BuildMenu(sub, it.items);
        } else {
            QAction* a = menu->addAction(QString::fromUtf8(it.text.GetString()));
            a->setProperty(kIdProperty, it.id);
            a->setEnabled(!it.grayed);
            if (it.checked) {
                // A check mark needs a checkable action, so this comes before setChecked. Items
                // that load unchecked stay plain until an update handler or CheckMenuItem marks
                // them.
                a->setCheckable(true);
                a->setChecked(true);
            }
        }
    }
}

// Modifiers of the key event being translated (the accelerator tables compare them).
Qt::KeyboardModifiers g_keyModifiers;

// Tells whether plain keys should reach this widget as typing. A combo box counts when it is
// editable; a null widget, meaning nothing has the focus, does not count.
bool IsTextInput(QWidget* w) {
    if (!w) return false;
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
        qobject_cast<QAbstractSpinBox*>(w))
        return true;
    auto* combo = qobject_cast<QComboBox*>(w);
    return combo && combo->isEditable();
}

// Sends key presses of a frame's window through the frame's PreTranslateMessage (accelerators).
class FrameKeyFilter : public QObject {
public:
    explicit FrameKeyFilter(CFrameWnd* frame) : m_frame(frame) {}
    // Returning true swallows the key press, false lets Qt deliver it as usual. The filter is
    // installed on the application, so it sees keys for all widgets and has to narrow them down to
    // this frame's window before it builds a MSG.
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* w = qobject_cast<QWidget*>(obj);
        // An event climbing from a child to its parents is seen once (the same event object reaching
        // an ancestor of the widget it was last seen at).
        const bool climbing = e == m_lastEvent && w && m_lastWidget && w != m_lastWidget && w->isAncestorOf(m_lastWidget);
        // Recorded before the climbing test returns, so that at the next ancestor the comparison
        // is with the widget just visited. For a key going from an edit to its panel to the frame,
        // the first call may translate it and the next two return at once.
        m_lastEvent = e;
        m_lastWidget = w;
        if (climbing) return false;
        QWidget* top = m_frame->GetSafeWidget();
        // Dialogs and floating toolbars are top-level windows of their own, so w->window() differs
        // from the frame's widget and their keys are left alone.
        if (!w || !top || w->window() != top) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const UINT vk = platform::ui::VirtualKeyFromQt(k->key());
        if (!vk) return false;
        const bool ctrlOrAlt = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
        // Shift does not count as a modifier here. With the focus in a line edit, Delete, F5 or
        // Shift+A stay with the edit, while Ctrl+S still goes to the accelerators.
        if (!ctrlOrAlt && IsTextInput(QApplication::focusWidget())) return false;  // typing stays typing
        MSG msg;
        msg.hwnd = CWnd::FromWidget(w);
        // Alt selects the system key message even when Ctrl is down too. TranslateAccel accepts
        // both messages and compares the modifiers separately.
        msg.message = (k->modifiers() & Qt::AltModifier) ? WM_SYSKEYDOWN : WM_KEYDOWN;
        msg.wParam = vk;
        // Packs the high word as in a Windows key message: the low 8 bits of the scan code, plus
        // KF_REPEAT for a repeated key. Scan code 0x1E on auto-repeat gives (0x1E | 0x4000) << 16
        // = 0x401E0000; the low word, the repeat count, stays 0.
        msg.lParam = LPARAM((k->nativeScanCode() & 0xFF) | (k->isAutoRepeat() ? KF_REPEAT : 0u)) << 16;
        const POINT p = platform::KeyState::GetCursorPos();
        msg.pt = p;
        // Valid just for the call below, where TranslateAccel reads it. It is cleared afterwards
        // so that a message from another source does not inherit the modifiers of this key.
        g_keyModifiers = k->modifiers();
        const bool eaten = m_frame->PreTranslateMessage(&msg) != FALSE;
        g_keyModifiers = Qt::NoModifier;
        return eaten;
    }

private:
    // Not owned. The frame owns this filter and takes it off the application in its destructor,
    // before the pointer goes stale.
    CFrameWnd* m_frame;
    // Kept as an address for comparison and not dereferenced, since the event may be gone by the
    // next call.
    QEvent* m_lastEvent = nullptr;
    // A QPointer turns null when the widget is deleted, so a key handler that destroys its widget
    // leaves nothing stale for the ancestor test.
    QPointer<QWidget> m_lastWidget;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// CMenu

CMenu::~CMenu() { DestroyMenu(); }

// Lets go of the earlier menu first. Pass owns = false for a QMenu that belongs to another menu,
// as GetSubMenu does; DestroyMenu then drops the pointer and leaves the QMenu alive.
void CMenu::Attach(QMenu* menu, bool owns) {
    DestroyMenu();
    m_pMenu = menu;
    m_owns = owns;
}

// The resource is looked up before the old menu is destroyed, so an unknown ID returns FALSE and
// leaves the present menu in place.
BOOL CMenu::LoadMenu(UINT nIDResource) {
    const platform::ResMenu* res = platform::FindResMenu(nIDResource);
    if (!res) return FALSE;
    DestroyMenu();
    m_pMenu = new QMenu;
    m_owns = true;
    BuildMenu(m_pMenu, res->items);
    return TRUE;
}

BOOL CMenu::CreatePopupMenu() {
    DestroyMenu();
    m_pMenu = new QMenu;
    m_owns = true;
    return TRUE;
}

// Also ends the submenu wrappers, so CMenu pointers obtained from GetSubMenu are invalid after
// this call. Attach, LoadMenu and CreatePopupMenu all come through here. Returns FALSE when there
// was no menu.
BOOL CMenu::DestroyMenu() {
    m_subMenus.clear();
    if (!m_pMenu) return FALSE;
    // The menu may be inside its own key or mouse handler (an item that closes the window whose menu
    // this is): Qt goes on using it when the handler returns.
    if (m_owns) {
        // Deletion waits for the event loop, so the menu is hidden now to leave the screen at
        // once.
        m_pMenu->hide();
        m_pMenu->deleteLater();
    }
    m_pMenu = nullptr;
    return TRUE;
}

// Separators and popups are actions too, so they count as items. Without a menu the result is -1,
// which differs from the 0 of an empty one.
int CMenu::GetMenuItemCount() const { return m_pMenu ? int(m_pMenu->actions().size()) : -1; }

// Resolves an item either by position in this menu or, without MF_BYPOSITION, by command ID
// through all submenus. The position is compared as unsigned, so a caller's -1 becomes a huge
// value and fails the range test.
QAction* CMenu::ActionAt(UINT item, UINT flags) const {
    if (!m_pMenu) return nullptr;
    if (flags & MF_BYPOSITION) {
        const auto acts = m_pMenu->actions();
        return item < UINT(acts.size()) ? acts[int(item)] : nullptr;
    }
    return FindAction(item);
}

// A popup answers UINT(-1), since it has no command. A separator and a position out of range both
// answer 0.
UINT CMenu::GetMenuItemID(int nPos) const {
    QAction* a = ActionAt(UINT(nPos), MF_BYPOSITION);
    if (!a) return 0;
    if (a->menu()) return UINT(-1);
    return ActionId(a);
}

// A separator or a missing item gives an empty text and length 0. The text is set in either case,
// so nothing from an earlier call remains in it.
int CMenu::GetMenuString(UINT nIDItem, CString& text, UINT nFlags) const {
    QAction* a = ActionAt(nIDItem, nFlags);
    text = a && !a->isSeparator() ? CString(a->text().toUtf8().toStdString()) : CString();
    return text.GetLength();
}

// Wraps the submenu on first request and keeps the wrapper, so repeated calls return the same
// CMenu. The wrapper does not own the QMenu, and the returned pointer lasts until this menu is
// destroyed or reloaded; callers must not delete it.
CMenu* CMenu::GetSubMenu(int nPos) const {
    QAction* a = ActionAt(UINT(nPos), MF_BYPOSITION);
    if (!a || !a->menu()) return nullptr;
    for (auto& m : m_subMenus)
        if (m->m_pMenu == a->menu()) return m.get();
    auto sub = std::make_unique<CMenu>();
    sub->Attach(a->menu(), false);
    m_subMenus.push_back(std::move(sub));
    return m_subMenus.back().get();
}

// nEnable carries both the new state and the way to find the item, for example MF_BYPOSITION |
// MF_GRAYED. An item is enabled when neither MF_GRAYED nor MF_DISABLED is given. Returns the
// previous state, or UINT(-1) when there is no such item.
UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
    QAction* a = ActionAt(nIDEnableItem, nEnable);
    if (!a) return UINT(-1);
    const UINT old = a->isEnabled() ? MF_ENABLED : MF_GRAYED;
    a->setEnabled(!(nEnable & (MF_GRAYED | MF_DISABLED)));
    return old;
}

// Same conventions as EnableMenuItem for lookup and result. The old state is read before anything
// changes, and the item stays checkable after it has been unchecked.
UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) {
    QAction* a = ActionAt(nIDCheckItem, nCheck);
    if (!a) return UINT(-1);
    const UINT old = a->isChecked() ? MF_CHECKED : MF_UNCHECKED;
    a->setCheckable(true);
    a->setChecked(nCheck & MF_CHECKED);
    return old;
}

// A null text makes a separator, whatever the flags and the ID say. A menu must exist already,
// through CreatePopupMenu, LoadMenu or Attach.
BOOL CMenu::AppendMenu(UINT nFlags, UINT nIDNewItem, LPCSTR text) {
    if (!m_pMenu) return FALSE;
    if (!text) {
        m_pMenu->addSeparator();
        return TRUE;
    }
    QAction* a = m_pMenu->addAction(QString::fromUtf8(text));
    a->setProperty(kIdProperty, nIDNewItem);
    a->setEnabled(!(nFlags & (MF_GRAYED | MF_DISABLED)));
    if (nFlags & MF_CHECKED) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    return TRUE;
}

// Searches with an explicit stack instead of recursion. The direct commands of a menu are tested
// before its submenus are opened, so a match at this level wins over a deeper one with the same
// ID. Popups are not compared themselves, and separators are passed over because their ID reads as
// 0.
QAction* CMenu::FindAction(UINT id) const {
    if (!m_pMenu) return nullptr;
    std::vector<QMenu*> todo{m_pMenu};
    while (!todo.empty()) {
        QMenu* m = todo.back();
        todo.pop_back();
        for (QAction* a : m->actions()) {
            if (a->menu()) todo.push_back(a->menu());
            else if (ActionId(a) == id && !a->isSeparator()) return a;
        }
    }
    return nullptr;
}

// x and y are screen coordinates. With TPM_RETURNCMD the chosen ID is the result, 0 when the menu
// was dismissed, and nothing is posted; otherwise the command is posted to pWnd and the result is
// TRUE even if nothing was chosen.
BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
    if (!m_pMenu) return FALSE;
    QPoint at(x, y);
    // With y = 100 and a rectangle that ends at 120, the menu opens at 120; with y = 130 it stays
    // at 130.
    if (lpRect && (nFlags & TPM_VERTICAL)) at.setY(std::max(y, int(lpRect->bottom)));  // below the kept rectangle
    if (CWnd* cap = CWnd::GetCapture()) (void)cap, CWnd::ReleaseCapture();  // a modal loop ends any capture
    // The items must have their enabled and checked states before exec shows them.
    if (auto* frame = dynamic_cast<CFrameWnd*>(pWnd)) frame->UpdatePopup(m_pMenu);
    // Runs a nested event loop until the menu closes. A dismissed menu returns null, which
    // ActionId turns into 0.
    QAction* chosen = m_pMenu->exec(at);
    const UINT id = ActionId(chosen);
    if (nFlags & TPM_RETURNCMD) return BOOL(id);
    // Posted, not sent, so the command runs from the message queue after this method and its
    // caller have returned.
    if (id && pWnd) pWnd->PostMessage(WM_COMMAND, id, 0);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// CActionCmdUI

void CActionCmdUI::Enable(BOOL bOn) {
    // The base keeps its own record of the call even when there is no action. The other setters
    // below follow the same order: base first, then the QAction if there is one.
    CCmdUI::Enable(bOn);
    if (m_pAction) m_pAction->setEnabled(bOn != FALSE);
}

// Any nonzero value shows a plain check mark, so an indeterminate state of 2 looks the same as 1.
void CActionCmdUI::SetCheck(int nCheck) {
    CCmdUI::SetCheck(nCheck);
    if (!m_pAction) return;
    // An unchecked item shows no mark, as an item that is never checked.
    m_pAction->setCheckable(nCheck != 0);
    m_pAction->setChecked(nCheck != 0);
}

// Unlike SetCheck, this leaves the action checkable when the radio item is off.
void CActionCmdUI::SetRadio(BOOL bOn) {
    CCmdUI::SetRadio(bOn);
    if (!m_pAction) return;
    m_pAction->setCheckable(true);
    m_pAction->setChecked(bOn != FALSE);
}

// A null text becomes an empty label.
void CActionCmdUI::SetText(LPCSTR lpszText) {
    CCmdUI::SetText(lpszText);
    if (m_pAction) m_pAction->setText(QString::fromUtf8(lpszText ? lpszText : ""));
}

// ---------------------------------------------------------------------------------------------
// CDocument and CView

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
    ON_COMMAND(ID_FILE_SAVE, OnFileSave)
END_MESSAGE_MAP()

CDocument::~CDocument() {
    for (CView* v : m_views) v->SetDocument(nullptr);
}

// Null and repeated views are ignored, so a view is told of an update once. This fills just the
// document's side of the link; use CView::SetDocument, which sets the view's pointer as well.
void CDocument::AddView(CView* pView) {
    if (pView && std::find(m_views.begin(), m_views.end(), pView) == m_views.end()) m_views.push_back(pView);
}

// Takes the view off the list but does not touch the view's own document pointer. A view that is
// not on the list is no error.
void CDocument::RemoveView(CView* pView) { std::erase(m_views, pView); }

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, void* pHint) {
    // Iterates over a copy, because an OnUpdate handler may attach or detach views and change
    // m_views. A null pSender matches no view, so then all of them are updated.
    for (CView* v : std::vector<CView*>(m_views))
        if (v != pSender) v->OnUpdate(pSender, lHint, pHint);
}

// Unlinks the view from both places that hold a raw pointer to it: the document's list and the
// frame's active view. FALSE suppresses OnActivateView, which must not be called on a view being
// destroyed.
CView::~CView() {
    if (m_pDocument) m_pDocument->RemoveView(this);
    if (CFrameWnd* f = GetParentFrame(); f && f->GetActiveView() == this) f->SetActiveView(nullptr, FALSE);
}

// Keeps both sides of the link in step. The new pointer is stored before either document is
// called, and a repeated call with the same document returns at once. The view does not own the
// document.
void CView::SetDocument(CDocument* pDoc) {
    if (m_pDocument == pDoc) return;
    CDocument* old = m_pDocument;
    m_pDocument = pDoc;
    if (old) old->RemoveView(this);
    if (pDoc) pDoc->AddView(this);
}

// The widget settings come after the base call because m_pWidget exists only once that has
// succeeded.
BOOL CView::Create(LPCSTR cls, LPCSTR name, DWORD style, const RECT& rect, CWnd* parent, UINT nID) {
    if (!CWnd::Create(cls, name, style, rect, parent, nID)) return FALSE;
    m_pWidget->setFocusPolicy(Qt::ClickFocus);  // a click gives the view the keys
    // Qt no longer fills the background before a paint event, so OnDraw has to cover the whole
    // area it is asked for.
    m_pWidget->setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events then arrive with no button held as well.
    m_pWidget->setMouseTracking(true);
    return TRUE;
}

// Fills the parent's client area. The document is linked before the window is created, so that
// handlers running during creation can already reach it. Without a parent the rectangle is empty.
BOOL CView::Create(CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
    RECT r{0, 0, 0, 0};
    if (pParentWnd) pParentWnd->GetClientRect(&r);
    if (pContext && pContext->m_pCurrentDoc) SetDocument(pContext->m_pCurrentDoc);
    return Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, r, pParentWnd, nID);
}

// The CPaintDC must be built inside a Qt paint event, which is when HandleEvent calls this, and it
// ends after OnDraw returns.
void CView::OnPaint() {
    CPaintDC dc(this);
    OnDraw(&dc);
}

// Paint events end here; everything else goes on to CWnd::HandleEvent after the two preparations
// for input below.
bool CView::HandleEvent(QEvent* e) {
    if (e->type() == QEvent::Paint) {
        OnPaint();
        return true;
    }
    // A press or key acts on what the view shows: a frame asked for and not drawn yet is drawn
    // first, so that the state it sets (markers, snaps) is the one the user saw. Moves only change
    // state; their frame waits for the idle loop.
    const QEvent::Type t = e->type();
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick || t == QEvent::KeyPress)
        platform::ui::DrawPendingFrameOf(this);
    // The clicked view becomes active before its own mouse handler runs, so a command issued from
    // that handler is already routed to this view.
    if (e->type() == QEvent::MouseButtonPress) {
        if (CFrameWnd* f = GetParentFrame(); f && f->GetActiveView() != this) f->SetActiveView(this);
    }
    return CWnd::HandleEvent(e);
}

// CFrameWnd::InitialUpdateFrame sends WM_INITIALUPDATE once the views of the frame exist. It is
// answered here, ahead of the message map.
LRESULT CView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITIALUPDATE) {
        OnInitialUpdate();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// The view has the first say and its document the second. TRUE means the command was handled and
// stops the routing; a view without a document answers FALSE.
BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return m_pDocument ? m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

// ---------------------------------------------------------------------------------------------
// Bars

BOOL CControlBar::IsFloating() const {
    // A bar whose widget is not a QToolBar, such as the status bar, gives null in the cast and so
    // never counts as floating.
    auto* tb = qobject_cast<QToolBar*>(m_pWidget);
    return tb && tb->isFloating();
}

// The frame holds raw pointers to its bars, also in its list of delayed shows, so the bar takes
// itself off before it goes.
CToolBar::~CToolBar() {
    if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
}

// Needs a CFrameWnd parent with a main window for docking; with any other parent the toolbar is
// created but placed nowhere. Of the alignment styles bottom wins over left, left over right, and
// top is the fallback.
BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, CRect, UINT nID) {
    auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd);
    QMainWindow* mw = frame ? frame->GetMainWindow() : nullptr;
    auto* tb = new QToolBar(mw);
    tb->setObjectName(QString("toolbar%1").arg(nID));
    Attach(tb, true);
    m_nID = nID;
    m_dwStyle = dwStyle;
    m_pDockSite = frame;
    if (mw) {
        const Qt::ToolBarArea area = (dwStyle & CBRS_ALIGN_BOTTOM) ? Qt::BottomToolBarArea
                                     : (dwStyle & CBRS_ALIGN_LEFT) ? Qt::LeftToolBarArea
                                     : (dwStyle & CBRS_ALIGN_RIGHT) ? Qt::RightToolBarArea : Qt::TopToolBarArea;
        mw->addToolBar(area, tb);
    }
    if (frame) frame->AddControlBar(this);
    tb->setVisible(dwStyle & WS_VISIBLE);
    return TRUE;
}

// Rebuilds the buttons from the resource; CreateEx must have run. Both lookups come before
// anything is cleared, so a failed call keeps the old buttons. m_buttons and m_imageIndex stay
// parallel: buttons 101, separator, 102 give actions {a, null, b} and image numbers {0, -1, 1}.
BOOL CToolBar::LoadToolBar(UINT nIDResource) {
    const platform::ResToolbar* res = platform::FindResToolbar(nIDResource);
    auto* tb = qobject_cast<QToolBar*>(m_pWidget);
    if (!res || !tb) return FALSE;
    tb->clear();
    m_buttons.clear();
    m_imageIndex.clear();
    QImage strip;
    if (const platform::ResFile* bmp = platform::FindResFile(platform::ResFileKind::Bitmap, nIDResource))
        strip.loadFromData(bmp->bytes.data(), int(bmp->bytes.size()));
    tb->setIconSize(QSize(res->cx, res->cy));
    int image = 0;
    for (UINT id : res->buttons) {
        if (id == ID_SEPARATOR) {
            tb->addSeparator();
            m_buttons.push_back(nullptr);
            m_imageIndex.push_back(-1);
            continue;
        }
        const auto [prompt, tip] = platform::LoadCommandTexts(id);
        // Without a tip text the ID itself becomes the label, so the button is not blank.
        QAction* a = tb->addAction(QString::fromUtf8(tip.IsEmpty() ? std::to_string(id).c_str() : tip.GetString()));
        a->setProperty(kIdProperty, id);
        a->setToolTip(QString::fromUtf8(tip.GetString()));
        a->setStatusTip(QString::fromUtf8(prompt.GetString()));
        // The strip holds one image per button, with none for separators. With cx = 16 and a strip
        // 40 wide, images 0 and 1 fit; image 2 would need 48, so that button gets no icon but
        // still takes its number.
        if (!strip.isNull() && (image + 1) * res->cx <= strip.width()) {
            QImage img = strip.copy(image * res->cx, 0, res->cx, std::min(res->cy, strip.height()));
            a->setIcon(QIcon(QPixmap::fromImage(img)));
        }
        m_imageIndex.push_back(image++);
        // The command runs once the click has returned, as a chosen menu item's does: it may close
        // the window whose bar this is.
        QObject::connect(a, &QAction::triggered, tb, [this, id] {
            // The target is looked up at the time of the click, so it follows the dock site the
            // bar has then.
            CWnd* target = m_pDockSite ? static_cast<CWnd*>(m_pDockSite) : GetParent();
            if (target) target->PostMessage(WM_COMMAND, id, 0);
        });
        m_buttons.push_back(a);
    }
    // Image lists that were set earlier take precedence over the strip, so they are applied again
    // to the new actions.
    if (m_pNormalImages || m_pHotImages || m_pDisabledImages) ApplyImages();
    return TRUE;
}

// The list is not copied or owned. ApplyImages reads it now and again on later loads and on the
// other two setters, so it must outlive its use by the bar. Later changes to the list do not show
// until then.
void CToolBar::SetImageList(CImageList* pList) {
    m_pNormalImages = pList;
    ApplyImages();
}

void CToolBar::SetHotImageList(CImageList* pList) {
    m_pHotImages = pList;
    ApplyImages();
}

void CToolBar::SetDisabledImageList(CImageList* pList) {
    m_pDisabledImages = pList;
    ApplyImages();
}

// Builds each button's icon anew from the three lists, matched by image number, with separators
// left out. A button that none of the lists covers keeps the icon it has.
void CToolBar::ApplyImages() {
    auto* tb = qobject_cast<QToolBar*>(m_pWidget);
    if (!tb) return;
    // The normal list alone decides the icon size; hot and disabled images are expected to fit it.
    if (m_pNormalImages && m_pNormalImages->IsCreated()) {
        const CSize s = m_pNormalImages->GetImageSize();
        tb->setIconSize(QSize(s.cx, s.cy));
    }
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        QAction* a = m_buttons[i];
        const int k = m_imageIndex[i];
        if (!a || k < 0) continue;
        QIcon icon;
        auto add = [&](const CImageList* list, QIcon::Mode mode) {
            if (list && k < list->GetImageCount()) icon.addPixmap(QPixmap::fromImage(list->GetImage(k)), mode);
        };
        add(m_pNormalImages, QIcon::Normal);
        add(m_pHotImages, QIcon::Active);
        add(m_pDisabledImages, QIcon::Disabled);
        if (!icon.isNull()) a->setIcon(icon);
    }
}

// A separator holds a null action and so gives 0, the same as an index out of range.
UINT CToolBar::GetItemID(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetCount()) return 0;
    return ActionId(m_buttons[size_t(nIndex)]);
}

// The index returned counts separators, so it fits GetAction, GetItemID and GetItemRect. The null
// test keeps a search for 0 from matching a separator.
int CToolBar::CommandToIndex(UINT nIDFind) const {
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i] && ActionId(m_buttons[i]) == nIDFind) return int(i);
    return -1;
}

QAction* CToolBar::GetAction(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[size_t(nIndex)] : nullptr;
}

// The rectangle is in the toolbar's own coordinates and is left empty for a separator or a bad
// index.
void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const {
    if (!lpRect) return;
    *lpRect = RECT{0, 0, 0, 0};
    auto* tb = qobject_cast<QToolBar*>(m_pWidget);
    QAction* a = GetAction(nIndex);
    if (!tb || !a) return;
    // A RECT excludes its right and bottom edges, while QRect::right() is the last pixel inside.
    // Left 10 and width 24 must give 34, not 33, hence the sums below.
    const QRect r = tb->actionGeometry(a);
    *lpRect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Runs one update object per button through pTarget's command routing. Separators are skipped, but
// the index and the maximum still count them, in line with CommandToIndex.
void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (!m_buttons[i]) continue;
        CActionCmdUI ui(m_buttons[i]);
        ui.m_nID = ActionId(m_buttons[i]);
        ui.m_nIndex = UINT(i);
        ui.m_nIndexMax = UINT(m_buttons.size());
        ui.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd);
    QMainWindow* mw = frame ? frame->GetMainWindow() : nullptr;
    auto* sb = new QStatusBar(mw);
    sb->setSizeGripEnabled(false);
    Attach(sb, !mw);  // the main window owns a status bar it shows
    m_nID = nID;
    m_dwStyle = dwStyle;
    m_pDockSite = frame;
    if (mw) mw->setStatusBar(sb);
    sb->setVisible(dwStyle & WS_VISIBLE);
    return TRUE;
}

// A pane keeps the tallest height its texts have had: an empty text, or one without the taller
// Chinese glyphs, must not shrink the bar, which would resize every view above it.
void CStatusBar::KeepHeight(QLabel* label) {
    // With a minimum of 18 and a hint of 21 the minimum becomes 21; a later text with a hint of 16
    // leaves it there.
    label->setMinimumHeight(std::max(label->minimumHeight(), label->sizeHint().height()));
}

// Replaces all panes, and a count of 0 just removes them. Bad arguments return FALSE before the
// old panes are touched.
BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
    auto* sb = qobject_cast<QStatusBar*>(m_pWidget);
    if (!sb || nIDCount < 0 || (nIDCount > 0 && !lpIDArray)) return FALSE;
    for (Pane& p : m_panes) {
        // removeWidget only hides the label and leaves it a child of the bar, so it has to be
        // deleted as well.
        sb->removeWidget(p.label);
        delete p.label;
    }
    m_panes.clear();
    for (int i = 0; i < nIDCount; ++i) {
        const UINT id = lpIDArray[i];
        auto* label = new QLabel(sb);
        CString text;
        if (id != ID_SEPARATOR) text = platform::LoadResString(id);
        label->setText(QString::fromUtf8(text.GetString()));
        KeepHeight(label);
        // The first pane takes the free space and has no borders. The others get the width of
        // their indicator text, which is 0 for ID_SEPARATOR.
        const UINT style = i == 0 ? SBPS_STRETCH | SBPS_NOBORDERS : SBPS_NORMAL;
        const int width = id != ID_SEPARATOR ? GetTextExtent(text).cx : 0;
        // Ordinary widgets stand at the left of a QStatusBar and permanent ones at the right,
        // which keeps the panes in array order.
        if (i == 0) sb->addWidget(label, 1);
        else sb->addPermanentWidget(label, 0);
        // The pane must be in the list before SetPaneInfo is called, because that checks the index
        // and works on the stored entry.
        m_panes.push_back(Pane{id, style, width, label});
        SetPaneInfo(i, id, style, width);
    }
    return TRUE;
}

// p.width keeps the value as given, while the label gets it clamped and with 6 added: 40 makes a
// label 46 wide, -5 one 6 wide, and GetPaneInfo still returns 40 or -5. An index out of range is
// ignored.
void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
    if (nIndex < 0 || nIndex >= GetCount()) return;
    Pane& p = m_panes[size_t(nIndex)];
    p.id = nID;
    p.style = nStyle;
    p.width = cxWidth;
    if (nStyle & SBPS_STRETCH) {
        p.label->setMinimumWidth(cxWidth);
        // Lifts the upper limit that an earlier setFixedWidth may have left, without which the
        // pane could not stretch.
        p.label->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        p.label->setFixedWidth(std::max(0, cxWidth) + 6);
    }
    p.label->setEnabled(!(nStyle & SBPS_DISABLED));
}

// An index out of range leaves the three outputs as the caller set them.
void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
    if (nIndex < 0 || nIndex >= GetCount()) return;
    const Pane& p = m_panes[size_t(nIndex)];
    nID = p.id;
    nStyle = p.style;
    cxWidth = p.width;
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate) {
    if (nIndex < 0 || nIndex >= GetCount()) return FALSE;
    QLabel* l = m_panes[size_t(nIndex)].label;
    // The label repaints with the window's next paint: a repaint at once would paint the whole
    // window, its OpenGL views included, for each text.
    (void)bUpdate;
    l->setText(QString::fromUtf8(lpszNewText ? lpszNewText : ""));
    // Has to follow setText, because the size hint is computed from the text now shown.
    KeepHeight(l);
    return TRUE;
}

CString CStatusBar::GetPaneText(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetCount()) return CString();
    return CString(m_panes[size_t(nIndex)].label->text().toUtf8().toStdString());
}

// Returns the first pane with this ID. SetPaneInfo can change a pane's ID, so the result follows
// the latest call.
int CStatusBar::CommandToIndex(UINT nIDFind) const {
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].id == nIDFind) return int(i);
    return -1;
}

// In the status bar's coordinates, with right and bottom exclusive as in CToolBar::GetItemRect.
// The geometry is the one of the last layout.
void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const {
    if (!lpRect) return;
    *lpRect = RECT{0, 0, 0, 0};
    if (nIndex < 0 || nIndex >= GetCount()) return;
    const QRect r = m_panes[size_t(nIndex)].label->geometry();
    *lpRect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// The width is the text's advance and the height that of a full line in the font, so the height
// does not depend on the text. Before the bar has a window the application font stands in.
CSize CStatusBar::GetTextExtent(LPCSTR text) const {
    const QFontMetrics fm(m_pWidget ? m_pWidget->font() : QApplication::font());
    const QString s = QString::fromUtf8(text ? text : "");
    return CSize(fm.horizontalAdvance(s), fm.height());
}

int CStatusBar::GetAveCharWidth() const {
    const QFontMetrics fm(m_pWidget ? m_pWidget->font() : QApplication::font());
    return fm.averageCharWidth();
}

// ---------------------------------------------------------------------------------------------
// CFrameWnd

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)
IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CFrameWnd, CWnd)
IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNAMIC(CMDIChildWnd, CFrameWnd)
IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

namespace {

// A window of a class record: a view over the context's document, or a plain child window.
std::unique_ptr<CCmdTarget> CreatePaneObject(CRuntimeClass* cls, CWnd* parent, UINT nID, const RECT& rect,
                                             CCreateContext* ctx) {
    if (!cls) return nullptr;
    // From here on the unique_ptr owns the object, so each early return below deletes it,
    // including the case where the class turns out not to be a window.
    std::unique_ptr<CCmdTarget> obj(cls->CreateObject());
    auto* wnd = dynamic_cast<CWnd*>(obj.get());
    if (!wnd) return nullptr;
    BOOL ok;
    if (auto* view = dynamic_cast<CView*>(wnd)) {
        // Linked before Create, so that handlers running while the window is made can use the
        // document.
        if (ctx && ctx->m_pCurrentDoc) view->SetDocument(ctx->m_pCurrentDoc);
        ok = view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, parent, nID);
        // Reports the new view back to the caller through the context, and only if its window was
        // created.
        if (ok && ctx) ctx->m_pLastView = view;
    } else {
        ok = wnd->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, parent, nID);
    }
    return ok ? std::move(obj) : nullptr;
}

} // namespace

// Both pane commands share one update handler, which tells them apart by the command ID.
BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_COMMAND(ID_NEXT_PANE, OnNextPane)
    ON_UPDATE_COMMAND_UI(ID_NEXT_PANE, OnUpdateNextPane)
    ON_COMMAND(ID_PREV_PANE, OnPrevPane)
    ON_UPDATE_COMMAND_UI(ID_PREV_PANE, OnUpdateNextPane)
END_MESSAGE_MAP()

namespace {

// Looks at the immediate parent. A view set deeper, inside another window within the splitter, has
// no splitter by this test.
CSplitterWnd* SplitterOfView(CView* view) { return view ? dynamic_cast<CSplitterWnd*>(view->GetParent()) : nullptr; }

} // namespace

bool CFrameWnd::CanActivateNextPane(bool bPrev) {
    CSplitterWnd* splitter = SplitterOfView(GetActiveView());
    return splitter && splitter->CanActivateNext(bPrev);
}

void CFrameWnd::ActivateNextPane(bool bPrev) {
    if (CSplitterWnd* splitter = SplitterOfView(GetActiveView())) splitter->ActivateNext(bPrev);
}

// The comparison supplies the direction: true for ID_PREV_PANE, false for ID_NEXT_PANE.
void CFrameWnd::OnUpdateNextPane(CCmdUI* pCmdUI) { pCmdUI->Enable(CanActivateNextPane(pCmdUI->m_nID == ID_PREV_PANE)); }

CFrameWnd::~CFrameWnd() {
    m_createdViews.clear();  // before the frame's window goes
    m_bars.clear();
    // The filter holds a raw pointer to this frame, so the application must stop calling it now.
    // qApp is null if the application object has already gone.
    if (m_keyFilter && qApp) qApp->removeEventFilter(m_keyFilter.get());
}

// Makes the top-level widget for LoadFrame. The MDI classes have their own variants: one adds a
// client area, the other returns a plain widget.
QWidget* CFrameWnd::CreateFrameWidget(CWnd* pParentWnd) {
    auto* mw = new QMainWindow(pParentWnd ? pParentWnd->GetSafeWidget() : nullptr);
    // The CWnd that the widget is attached to owns it, so Qt must not delete it by itself when the
    // window closes.
    mw->setAttribute(Qt::WA_DeleteOnClose, false);
    return mw;
}

// Null for an MDI child, whose widget is a plain QWidget. Menu and docking code relies on that to
// skip such frames.
QMainWindow* CFrameWnd::GetMainWindow() const { return qobject_cast<QMainWindow*>(m_pWidget); }

// One resource ID serves the menu, the accelerators and the title. The widget is attached first
// because the menu bar, the title, the key filter and OnCreate work on it; the client views follow
// OnCreate, and the layout comes last, when the panes exist.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD, CWnd* pParentWnd, CCreateContext* pContext) {
    m_nIDHelp = nIDResource;
    Attach(CreateFrameWidget(pParentWnd), true);
    if (platform::FindResMenu(nIDResource)) {
        m_pMenu = std::make_unique<CMenu>();
        m_pMenu->LoadMenu(nIDResource);
        ShowMenu(m_pMenu.get());
    }
    m_hAccelTable = platform::FindResAccelerators(nIDResource);
    CString title = platform::LoadResString(nIDResource);
    // The resource string is a list of parts separated by newlines, and the first is the title:
    // "Editor\nDrawing" gives "Editor".
    if (int nl = title.Find('\n'); nl >= 0) title = title.Left(nl);
    m_strTitle = title;
    SetWindowText(title);
    InstallKeyFilter();
    // Either step can refuse the window. It is then destroyed, and the caller gets FALSE and still
    // owns the frame object.
    if (OnCreate(nullptr) == -1 || !OnCreateClient(nullptr, pContext)) {
        DestroyWindow();
        return FALSE;
    }
    RecalcLayout();
    return TRUE;
}

// Without a view class the client area stays empty, which counts as success. The view is created
// with AFX_IDW_PANE_FIRST, the ID by which RecalcLayout finds the window to stretch over the
// client area.
BOOL CFrameWnd::OnCreateClient(void*, CCreateContext* pContext) {
    if (pContext && pContext->m_pNewViewClass) return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

// The frame keeps ownership in m_createdViews and the returned pointer is borrowed. The list is
// cleared first in the destructor, while the frame's window still exists.
CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
    if (!pContext || !m_pWidget) return nullptr;
    RECT r{0, 0, 0, 0};
    GetClientRect(&r);
    std::unique_ptr<CCmdTarget> obj = CreatePaneObject(pContext->m_pNewViewClass, this, nID, r, pContext);
    if (!obj) return nullptr;
    auto* wnd = dynamic_cast<CWnd*>(obj.get());
    m_createdViews.push_back(std::move(obj));
    return wnd;
}

// Collects the views from the widget tree, at any depth, so views inside splitters are included.
// They all exist before the first one gets WM_INITIALUPDATE.
void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
    std::vector<CView*> views;
    if (m_pWidget)
        for (QWidget* w : m_pWidget->findChildren<QWidget*>())
            if (auto* v = dynamic_cast<CView*>(CWnd::FromWidget(w))) views.push_back(v);
    // If no view is active yet, the first one with the ID AFX_IDW_PANE_FIRST is taken, or else the
    // last one found. This comes before the initial updates, so their handlers can already ask for
    // the active view.
    if (!GetActiveView())
        for (CView* v : views)
            if (v->GetDlgCtrlID() == AFX_IDW_PANE_FIRST || v == views.back()) {
                SetActiveView(v, FALSE);
                break;
            }
    for (CView* v : views) v->SendMessage(WM_INITIALUPDATE);
    (void)pDoc;
    // Laid out before the window is shown, so that it first appears with its panes in place.
    RecalcLayout();
    if (bMakeVisible && m_pWidget) {
        m_pWidget->show();
        OnUpdateFrameTitle(TRUE);
    }
}

// Key events go to the focused child and not to the frame, so the filter has to sit on the
// application. An MDI child is not a window of its own and gets none; its accelerators are reached
// through CMDIFrameWnd::PreTranslateMessage. A second call does nothing.
void CFrameWnd::InstallKeyFilter() {
    if (!qApp || !m_pWidget || !m_pWidget->isWindow() || m_keyFilter) return;
    m_keyFilter = std::make_unique<FrameKeyFilter>(this);
    qApp->installEventFilter(m_keyFilter.get());
}

// Fills the menu bar with the actions of the given menu without taking them over. Removing them
// leaves them alive in their CMenu, which lets MDI activation swap menus back and forth. A null
// menu leaves the bar empty.
void CFrameWnd::ShowMenu(CMenu* menu) {
    QMainWindow* mw = GetMainWindow();
    if (!mw) return;
    QMenuBar* bar = mw->menuBar();
    for (QAction* a : bar->actions()) bar->removeAction(a);
    if (!menu || !menu->GetSafeMenu()) return;
    std::vector<QMenu*> todo;
    for (QAction* a : menu->GetSafeMenu()->actions()) {
        bar->addAction(a);
        if (a->menu()) todo.push_back(a->menu());
    }
    // Wire each popup once: update handlers before it opens, commands when an item is chosen. A chosen
    // item's command runs after the menu's own key or mouse handler has returned, as the menu loop's
    // command came after the loop ended: it may close the window, and with it this menu.
    while (!todo.empty()) {
        QMenu* m = todo.back();
        todo.pop_back();
        for (QAction* a : m->actions())
            if (a->menu()) todo.push_back(a->menu());
        // Without this mark, returning to a menu shown before would connect its items again and
        // each choice would post its command twice. Submenus were pushed above, so they are still
        // visited.
        if (m->property("corvane.wired").toBool()) continue;
        m->setProperty("corvane.wired", true);
        // m_pWidget is the context object, so Qt drops these connections when the frame's widget
        // is deleted and the captured frame pointer is not used after that.
        QObject::connect(m, &QMenu::aboutToShow, m_pWidget, [this, m] { UpdatePopup(m); });
        for (QAction* a : m->actions()) {
            if (a->menu() || a->isSeparator()) continue;
            const UINT id = ActionId(a);
            QObject::connect(a, &QAction::triggered, m_pWidget, [this, id] { PostMessage(WM_COMMAND, id, 0); });
        }
    }
}

// Sets the state of the popup's direct items through the frame's command routing; TRUE asks that
// items without a handler be disabled. Nested popups get their own call when they open, if
// ShowMenu has wired them.
void CFrameWnd::UpdatePopup(QMenu* popup) {
    if (!popup) return;
    for (QAction* a : popup->actions()) {
        if (a->menu() || a->isSeparator()) continue;
        CActionCmdUI ui(a);
        ui.m_nID = ActionId(a);
        ui.DoUpdate(this, TRUE);
    }
}

// The list does not own the bars. Duplicates are refused so that a bar is updated once per idle
// pass.
void CFrameWnd::AddControlBar(CControlBar* pBar) {
    if (pBar && std::find(m_bars.begin(), m_bars.end(), pBar) == m_bars.end()) m_bars.push_back(pBar);
}

// Pending show requests for the bar go too, since RecalcLayout would otherwise use the pointer
// later.
void CFrameWnd::RemoveControlBar(CControlBar* pBar) {
    std::erase(m_bars, pBar);
    std::erase_if(m_delayedShow, [pBar](const auto& p) { return p.first == pBar; });
}

// The pointer changes before the notifications, so a handler that asks for the active view sees
// the new one. The old view is told first, then the new one. Callers pass FALSE for bNotify when a
// view is being destroyed.
void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
    CView* old = m_pActiveView;
    if (old == pViewNew) return;
    m_pActiveView = pViewNew;
    if (bNotify) {
        if (old) old->OnActivateView(FALSE, pViewNew, old);
        if (pViewNew) pViewNew->OnActivateView(TRUE, pViewNew, old);
    }
}

CDocument* CFrameWnd::GetActiveDocument() {
    CView* v = GetActiveView();
    return v ? v->GetDocument() : nullptr;
}

// Without lpRect the bar goes to the end of the chosen side. With it, the top left corner of the
// rectangle, in screen coordinates, picks the row and the place within it. An nDockBarID other
// than the four sides falls back on the bar's own alignment style.
void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT lpRect) {
    QMainWindow* mw = GetMainWindow();
    auto* tb = pBar ? qobject_cast<QToolBar*>(pBar->GetSafeWidget()) : nullptr;
    if (!mw || !tb) return;
    Qt::ToolBarArea area = Qt::TopToolBarArea;
    switch (nDockBarID) {
    case AFX_IDW_DOCKBAR_BOTTOM: area = Qt::BottomToolBarArea; break;
    case AFX_IDW_DOCKBAR_LEFT: area = Qt::LeftToolBarArea; break;
    case AFX_IDW_DOCKBAR_RIGHT: area = Qt::RightToolBarArea; break;
    case AFX_IDW_DOCKBAR_TOP: area = Qt::TopToolBarArea; break;
    default: {
        const DWORD s = pBar->GetBarStyle();
        area = (s & CBRS_ALIGN_BOTTOM) ? Qt::BottomToolBarArea
               : (s & CBRS_ALIGN_LEFT) ? Qt::LeftToolBarArea
               : (s & CBRS_ALIGN_RIGHT) ? Qt::RightToolBarArea : Qt::TopToolBarArea;
    }
    }
    // isHidden tells whether the bar itself was hidden. isVisible would also be false while the
    // frame is not yet shown, and the bar would then be hidden for good by the setVisible calls
    // below.
    const bool visible = !tb->isHidden();
    if (!lpRect) {
        mw->addToolBar(area, tb);
        tb->setVisible(visible);
        return;
    }
    // Placing a bar before another does not end its floating; adding it to the side does.
    if (tb->isFloating()) mw->addToolBar(area, tb);
    // The rows of the side as they are laid out now, each ordered along the side.
    const bool horz = area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
    // Applies any pending layout, so that the positions read next are current.
    if (mw->layout()) mw->layout()->activate();
    struct Placed {
        QToolBar* bar;
        int across, along, thick;
    };
    std::vector<Placed> placed;
    // Hidden, floating and elsewhere docked bars are left out, as their geometry says nothing
    // about the rows of this side. "Across" is measured over the rows and "along" within one, so
    // the same code serves horizontal and vertical sides.
    for (QToolBar* other : mw->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
        if (other == tb || other->isHidden() || other->isFloating() || mw->toolBarArea(other) != area) continue;
        const QRect g(other->mapToGlobal(QPoint(0, 0)), other->size());
        placed.push_back({other, horz ? g.top() : g.left(), horz ? g.left() : g.top(), horz ? g.height() : g.width()});
    }
    std::sort(placed.begin(), placed.end(),
              [](const Placed& a, const Placed& b) { return a.across != b.across ? a.across < b.across : a.along < b.along; });
    std::vector<std::vector<Placed>> rows;
    for (const Placed& p : placed) {
        // A new row starts when the across position changes. Sorted bars at (0,0), (0,200) and
        // (30,0), given as across and along, make one row of two and one row of one.
        if (rows.empty() || rows.back().front().across != p.across) rows.emplace_back();
        rows.back().push_back(p);
    }
    const int across = horz ? lpRect->top : lpRect->left;
    const int along = horz ? lpRect->left : lpRect->top;
    // The row holding the rectangle, or the row the new one goes before (rows.size(): after all).
    size_t row = 0;
    bool inRow = false;
    // Take rows that start at 0 and 30, each 28 thick. An across of 35 lies within 30 to 58 and
    // joins the second row; 29 is past the first row and before the second, so a new row goes in
    // between; 70 runs off the end and makes a last row.
    for (; row < rows.size(); ++row) {
        const int start = rows[row].front().across;
        int thick = 0;
        for (const Placed& p : rows[row]) thick = std::max(thick, p.thick);
        if (across < start) break;
        if (across < start + thick) {
            inRow = true;
            break;
        }
    }
    if (inRow) {
        const auto& r = rows[row];
        // Finds the first bar that starts at or after the wanted place. With bars at 0 and 200 and
        // along = 120, the new bar goes before the one at 200.
        auto before = std::find_if(r.begin(), r.end(), [along](const Placed& p) { return p.along >= along; });
        if (before != r.end()) {
            mw->insertToolBar(before->bar, tb);
        } else if (row + 1 == rows.size()) {
            // The end of the last row is also the end of the side, which is where addToolBar
            // appends.
            mw->addToolBar(area, tb);
        } else {
            // At the end of a row that is not the last: join the next row's head, then move the row
            // break from before this bar to before that head.
            QToolBar* head = rows[row + 1].front().bar;
            mw->insertToolBar(head, tb);
            mw->removeToolBarBreak(tb);
            mw->insertToolBarBreak(head);
        }
    } else if (row == rows.size()) {
        // The break has to be added first, so that the bar appended next begins a row of its own.
        // An empty side needs none.
        if (!rows.empty()) mw->addToolBarBreak(area);
        mw->addToolBar(area, tb);
    } else {
        QToolBar* head = rows[row].front().bar;
        mw->insertToolBar(head, tb);
        // The new bar was put in front of the row's first bar; this break pushes that bar and its
        // followers to the next row and leaves the new one alone.
        mw->insertToolBarBreak(head);
    }
    tb->setVisible(visible);
}

// point is in screen coordinates. The bar stands upright when the style has left or right and
// neither top nor bottom; any other mix is laid out horizontally.
void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle) {
    auto* tb = pBar ? qobject_cast<QToolBar*>(pBar->GetSafeWidget()) : nullptr;
    if (!tb) return;
    const bool visible = !tb->isHidden();
    // A toolbar that is its own tool window is floating: the main window's layout passes over it.
    tb->setOrientation((dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) && !(dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM))
                           ? Qt::Vertical : Qt::Horizontal);
    // Changing the window flags hides the widget, which is why its visibility was read above and
    // is set again at the end. A bar that floats already skips this and is just moved.
    if (!tb->isWindow()) tb->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // As a window of its own the bar is no longer sized by the main window's layout.
    tb->adjustSize();
    tb->move(point.x, point.y);
    tb->setVisible(visible);
}

// A new request replaces the pending one for the same bar, so the last call wins. An immediate
// show cancels a pending one too, which could otherwise undo it at the next layout.
void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay) {
    if (!pBar || !pBar->GetSafeWidget()) return;  // a bar without a window changes nothing
    std::erase_if(m_delayedShow, [pBar](const auto& p) { return p.first == pBar; });
    if (bDelay) m_delayedShow.emplace_back(pBar, bShow != FALSE);
    else pBar->GetSafeWidget()->setVisible(bShow != FALSE);
}

// Carries out the delayed shows first, since they change the space left for the client area.
// OnSize and the idle update both call this, so a delayed request takes effect at the latest with
// the next idle pass.
void CFrameWnd::RecalcLayout(BOOL) {
    for (auto& [bar, show] : m_delayedShow)
        if (bar->GetSafeWidget()) bar->GetSafeWidget()->setVisible(show);
    m_delayedShow.clear();
    if (!m_pWidget) return;
    // The pane window fills the client area (the central area of a main window).
    CWnd* pane = nullptr;
    for (QObject* c : m_pWidget->children())
        if (CWnd* w = CWnd::FromWidget(qobject_cast<QWidget*>(c)); w && w->GetDlgCtrlID() == AFX_IDW_PANE_FIRST) pane = w;
    if (pane && pane->GetSafeWidget()) {
        if (QMainWindow* mw = GetMainWindow()) {
            // QMainWindow disposes of a central widget that gets replaced, so this is done just
            // when the pane is not the central one yet.
            if (mw->centralWidget() != pane->GetSafeWidget()) mw->setCentralWidget(pane->GetSafeWidget());
        } else if (pane->GetSafeWidget()->parentWidget() == m_pWidget) {
            // A frame without a main window, such as an MDI child, has no central area, so the
            // pane is stretched over the widget directly.
            pane->GetSafeWidget()->setGeometry(m_pWidget->rect());
        }
    }
    // The bars take their places now, so that their rectangles can be read at once.
    if (QMainWindow* mw = GetMainWindow(); mw && mw->layout()) mw->layout()->activate();
}

void CFrameWnd::OnSize(UINT, int, int) { RecalcLayout(); }

void CFrameWnd::OnClose() { DestroyWindow(); }

// With m_strTitle "Editor" and a document called "Plan" the caption reads "Editor - Plan". Without
// a document, or with an empty document title, it is "Editor" alone. A frame inside another window
// has no caption to set.
void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
    CString title = m_strTitle;
    if (bAddToTitle)
        if (CDocument* d = GetActiveDocument(); d && !d->GetTitle().IsEmpty()) title = title + " - " + d->GetTitle();
    if (m_pWidget && m_pWidget->isWindow()) SetWindowText(title);
}

// The layout comes first because it applies delayed shows, and UpdateBars skips bars that are not
// visible.
void CFrameWnd::OnIdleUpdateCmdUI() {
    RecalcLayout();
    UpdateBars();
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::UpdateBars() {
    // Works on a copy, since an update handler may add or remove bars.
    for (CControlBar* b : std::vector<CControlBar*>(m_bars))
        if (b->IsWindowVisible()) b->OnUpdateCmdUI(this, TRUE);
}

// A message map entry for the idle message replaces the default update; otherwise
// OnIdleUpdateCmdUI runs.
LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_IDLEUPDATECMDUI) {
        LRESULT r = 0;
        if (OnMessageMap(message, wParam, lParam, &r)) return r;
        OnIdleUpdateCmdUI();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // Active view (and its document), this frame, the application.
    if (CView* v = GetActiveView(); v && v->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    // An MDI child stops here. The main frame offers the command to the child first and then comes
    // to the application itself, so asking here as well would reach the application twice.
    if (CWinApp* app = AfxGetApp(); app && !dynamic_cast<CMDIChildWnd*>(this))
        return app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    return FALSE;
}

// Returns true when the key belongs to an accelerator of the table, and the key then goes no
// further. commandTarget may differ from the frame that owns the table: an MDI child passes its
// main frame.
bool CFrameWnd::TranslateAccel(const platform::ResAccelTable* table, MSG* pMsg, CWnd* commandTarget) {
    if (!table || !pMsg || !commandTarget) return false;
    if (pMsg->message != WM_KEYDOWN && pMsg->message != WM_SYSKEYDOWN) return false;
    Qt::KeyboardModifiers mods = g_keyModifiers;
    if (mods == Qt::NoModifier) {  // not from a key event: ask the key state
        if (platform::KeyState::IsDown(VK_CONTROL)) mods |= Qt::ControlModifier;
        if (platform::KeyState::IsDown(VK_SHIFT)) mods |= Qt::ShiftModifier;
        if (platform::KeyState::IsDown(VK_MENU)) mods |= Qt::AltModifier;
    }
    // The three modifiers are passed separately: Ctrl+S from the key filter looks up the code of S
    // with true, false, false. A result of 0 means that no entry matches.
    const UINT cmd = table->Find(UINT(pMsg->wParam), bool(mods & Qt::ControlModifier), bool(mods & Qt::ShiftModifier),
                                 bool(mods & Qt::AltModifier));
    if (!cmd) return false;
    // A disabled command is not run, but the key was the accelerator's all the same.
    platform::ExecuteCommand(commandTarget, cmd);
    return true;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) { return TranslateAccel(m_hAccelTable, pMsg, this) ? TRUE : FALSE; }

bool CFrameWnd::HandleEvent(QEvent* e) { return CWnd::HandleEvent(e); }

// ---------------------------------------------------------------------------------------------
// MDI

BOOL CMDIFrameWnd::LoadFrame(UINT nIDResource, DWORD style, CWnd* pParentWnd, CCreateContext* pContext) {
    return CFrameWnd::LoadFrame(nIDResource, style, pParentWnd, pContext);
}

// The client stack must be there before any child is loaded, because the child's widget is created
// inside it. The cast relies on the base method returning a QMainWindow.
QWidget* CMDIFrameWnd::CreateFrameWidget(CWnd* pParentWnd) {
    auto* mw = static_cast<QMainWindow*>(CFrameWnd::CreateFrameWidget(pParentWnd));
    // The design windows fill the client area one at a time, without captions of their own.
    m_pClient = new QStackedWidget(mw);
    mw->setCentralWidget(m_pClient);
    return mw;
}

// The stack shows a single page over the whole client area, so an active child always counts as
// maximized.
CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const {
    if (pbMaximized) *pbMaximized = m_pActiveChild != nullptr;
    return m_pActiveChild;
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
    return m_pActiveChild ? static_cast<CFrameWnd*>(m_pActiveChild) : this;
}

// Adds the child's widget as a page but does not activate it. MDIActivate ignores windows that are
// not in m_children, so this has to come first.
void CMDIFrameWnd::AddChild(CMDIChildWnd* child) {
    if (std::find(m_children.begin(), m_children.end(), child) == m_children.end()) m_children.push_back(child);
    if (m_pClient && child->GetSafeWidget()) m_pClient->addWidget(child->GetSafeWidget());
}

// Taking the page off the stack does not delete the widget; that stays with the child. If the
// child was active, the last one remaining in the list takes over: removing active C from A, B, C
// activates B.
void CMDIFrameWnd::RemoveChild(CMDIChildWnd* child) {
    std::erase(m_children, child);
    if (m_pClient && child->GetSafeWidget()) m_pClient->removeWidget(child->GetSafeWidget());
    if (m_pActiveChild == child) {
        CMDIChildWnd* next = m_children.empty() ? nullptr : m_children.back();
        // Cleared before MDIActivate, which would otherwise take the leaving child as the old one
        // and send it a second deactivation.
        m_pActiveChild = nullptr;
        child->OnMDIActivate(FALSE, next, child);
        MDIActivate(next);
        // With no child left MDIActivate(nullptr) returns early, as nothing was active any more,
        // so the main frame's own menu and title are restored here.
        if (!next) {
            ShowMenu(m_pMenu.get());
            OnUpdateFrameTitle(TRUE);
        }
    }
}

// Null, or a window that is not an MDI child, deactivates the current child. A child that is not
// on the list is ignored, and activating the active one does nothing.
void CMDIFrameWnd::MDIActivate(CWnd* pWndActivate) {
    auto* next = dynamic_cast<CMDIChildWnd*>(pWndActivate);
    CMDIChildWnd* old = m_pActiveChild;
    if (next == old) return;
    if (next && std::find(m_children.begin(), m_children.end(), next) == m_children.end()) return;
    // The window losing activation hears it first.
    if (old) old->OnMDIActivate(FALSE, next, old);
    m_pActiveChild = next;
    if (next && m_pClient) m_pClient->setCurrentWidget(next->GetSafeWidget());
    // A child without a menu of its own leaves the main frame's menu in the bar.
    ShowMenu(next && next->GetMenu() ? next->GetMenu() : m_pMenu.get());
    // The new child is told after its page and menu are in place, so its handler sees the finished
    // state.
    if (next) next->OnMDIActivate(TRUE, next, old);
    OnUpdateFrameTitle(TRUE);
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The active child frame (its view, document and itself) first, then this frame and the application.
    if (m_pActiveChild && m_pActiveChild->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// The child's table is tried first, so when both tables define the same key the child's command
// wins.
BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg) {
    if (m_pActiveChild && m_pActiveChild->PreTranslateMessage(pMsg)) return TRUE;
    return TranslateAccel(m_hAccelTable, pMsg, this) ? TRUE : FALSE;
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
    CString title = m_strTitle;
    if (bAddToTitle && m_pActiveChild)
        if (CDocument* d = m_pActiveChild->GetActiveDocument(); d && !d->GetTitle().IsEmpty())
            title = title + " - " + d->GetTitle();
    SetWindowText(title);
}

void CMDIFrameWnd::OnIdleUpdateCmdUI() {
    CFrameWnd::OnIdleUpdateCmdUI();
    if (m_pActiveChild) m_pActiveChild->UpdateInnerBars();
}

// DestroyWindow clears m_pMDIFrame, so a child whose window was destroyed before is not removed a
// second time.
CMDIChildWnd::~CMDIChildWnd() {
    if (m_pMDIFrame) m_pMDIFrame->RemoveChild(this);
}

QWidget* CMDIChildWnd::CreateFrameWidget(CWnd* pParentWnd) {
    auto* frame = dynamic_cast<CMDIFrameWnd*>(pParentWnd);
    auto* w = new QWidget(frame ? static_cast<QWidget*>(frame->GetClientWidget()) : nullptr);
    return w;
}

// A null parent means the application's main window, which is how CDocTemplate::CreateNewFrame
// calls it; FALSE if that is not an MDI frame. The menu is just loaded here and reaches the bar
// when MDIActivate runs in the main frame.
BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD style, CWnd* pParentWnd, CCreateContext* pContext) {
    m_pMDIFrame = dynamic_cast<CMDIFrameWnd*>(pParentWnd ? pParentWnd : AfxGetMainWnd());
    if (!m_pMDIFrame) return FALSE;
    m_nIDHelp = nIDResource;
    Attach(CreateFrameWidget(m_pMDIFrame), true);
    // Menu and accelerators of the child replace the main frame's while it is active.
    if (platform::FindResMenu(nIDResource)) {
        m_pMenu = std::make_unique<CMenu>();
        m_pMenu->LoadMenu(nIDResource);
    }
    m_hAccelTable = platform::FindResAccelerators(nIDResource);
    (void)style;
    if (OnCreate(nullptr) == -1 || !OnCreateClient(nullptr, pContext)) {
        // The base version is called on purpose: the child has not been added to the main frame
        // yet, so there is nothing to remove there.
        CFrameWnd::DestroyWindow();
        return FALSE;
    }
    // Added to the list before MDIActivate below, which accepts known children only.
    m_pMDIFrame->AddChild(this);
    RecalcLayout();
    m_pWidget->show();
    MDIActivate();
    return TRUE;
}

BOOL CMDIChildWnd::DestroyWindow() {
    if (m_pMDIFrame) {
        CMDIFrameWnd* f = m_pMDIFrame;
        // Cleared before the call, so that neither a nested DestroyWindow nor the destructor
        // removes the child again. The removal itself comes before the widget is destroyed,
        // because RemoveChild needs the widget to take it off the stack.
        m_pMDIFrame = nullptr;
        f->RemoveChild(this);
    }
    return CFrameWnd::DestroyWindow();
}

void CMDIChildWnd::MDIActivate() {
    if (m_pMDIFrame) m_pMDIFrame->MDIActivate(this);
}

void CMDIChildWnd::OnMDIActivate(BOOL, CWnd*, CWnd*) {}

BOOL CMDIChildWnd::PreTranslateMessage(MSG* pMsg) {
    // The child's own table; its commands go through the main frame, which routes to the active child.
    return TranslateAccel(m_hAccelTable, pMsg, m_pMDIFrame) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------------
// Splitters

CSplitterWnd::~CSplitterWnd() { m_created.clear(); }

// Accepts 1 to 16 rows and columns and refuses a second call once the window exists. The sizes
// start as default entries until SetColumnInfo, SetRowInfo or CreateView gives them.
BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID) {
    if (!pParentWnd || nRows < 1 || nCols < 1 || nRows > 16 || nCols > 16 || m_pWidget) return FALSE;
    // The maximum keeps the original count when rows are deleted later, and the info vectors
    // always hold that many entries.
    m_nRows = m_nMaxRows = nRows;
    m_nCols = m_nMaxCols = nCols;
    m_pRowInfo.assign(size_t(nRows), CRowColInfo{});
    m_pColInfo.assign(size_t(nCols), CRowColInfo{});
    RECT r{0, 0, 0, 0};
    pParentWnd->GetClientRect(&r);
    return Create(nullptr, nullptr, dwStyle | WS_CHILD, r, pParentWnd, nID);
}

// The initial size becomes the ideal size of the whole column and row, so the view created last in
// a column sets its width. Negative sizes count as 0. The splitter owns the view through
// m_created.
BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext) {
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols || !m_pWidget) return FALSE;
    if (GetPane(row, col)) return FALSE;  // one window per pane
    m_pColInfo[size_t(col)].nIdealSize = std::max(0, int(sizeInit.cx));
    m_pRowInfo[size_t(row)].nIdealSize = std::max(0, int(sizeInit.cy));
    std::unique_ptr<CCmdTarget> obj =
        CreatePaneObject(pViewClass, this, UINT(IdFromRowCol(row, col)), RECT{0, 0, sizeInit.cx, sizeInit.cy}, pContext);
    if (!obj) return FALSE;
    m_created.push_back(std::move(obj));
    return TRUE;
}

// Panes are found by control ID among the direct children, with no table to keep in step. That is
// why deleting a row or column has to renumber the panes behind it.
CWnd* CSplitterWnd::GetPane(int row, int col) const {
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols || !m_pWidget) return nullptr;
    const UINT id = UINT(IdFromRowCol(row, col));
    for (QObject* c : m_pWidget->children())
        if (CWnd* w = CWnd::FromWidget(qobject_cast<QWidget*>(c)); w && w->GetDlgCtrlID() == id) return w;
    return nullptr;
}

// Stores the sizes and moves nothing; they take effect at the next RecalcLayout. The minimum is a
// threshold below which the column is hidden, not a size it is held to.
void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin) {
    if (col < 0 || col >= m_nMaxCols) return;
    m_pColInfo[size_t(col)].nIdealSize = std::max(0, cxIdeal);
    m_pColInfo[size_t(col)].nMinSize = std::max(0, cxMin);
}

// The current size is the one computed by the last layout, 0 for a hidden column. Both outputs are
// 0 for an index out of range.
void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const {
    cxCur = cxMin = 0;
    if (col < 0 || col >= m_nMaxCols) return;
    cxCur = m_pColInfo[size_t(col)].nCurSize;
    cxMin = m_pColInfo[size_t(col)].nMinSize;
}

void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin) {
    if (row < 0 || row >= m_nMaxRows) return;
    m_pRowInfo[size_t(row)].nIdealSize = std::max(0, cyIdeal);
    m_pRowInfo[size_t(row)].nMinSize = std::max(0, cyMin);
}

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const {
    cyCur = cyMin = 0;
    if (row < 0 || row >= m_nMaxRows) return;
    cyCur = m_pRowInfo[size_t(row)].nCurSize;
    cyMin = m_pRowInfo[size_t(row)].nMinSize;
}

// Gives each entry its ideal size in turn and the rest to the last one, whose own ideal and
// minimum are ignored. With total 300, gap 5 and ideals 100 and 20, the second with minimum 30:
// the first gets 100 and leaves 195, the second is hidden, and the last gets 195.
void CSplitterWnd::Layout(std::vector<CRowColInfo>& infos, int count, int total, int gap) {
    int left = std::max(0, total);
    for (int i = 0; i < count; ++i) {
        CRowColInfo& in = infos[size_t(i)];
        if (i + 1 == count) {
            in.nCurSize = left;
            break;
        }
        in.nCurSize = std::min(in.nIdealSize, left);
        if (in.nCurSize < in.nMinSize) in.nCurSize = 0;  // too narrow to show
        // A hidden entry takes no gap either, so its neighbours close up. The clamp keeps the rest
        // from going negative when the gap no longer fits.
        if (in.nCurSize > 0) left = std::max(0, left - in.nCurSize - gap);
    }
}

// Adds up the visible entries before this one, each with its gap, by the same rule as Layout. For
// widths 100, 0 and 195 with gap 5 the third column runs from 105 to 300. The result is current
// only after RecalcLayout.
CRect CSplitterWnd::GetPaneRect(int row, int col) const {
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols) return CRect();
    int x = 0, y = 0;
    for (int c = 0; c < col; ++c)
        if (m_pColInfo[size_t(c)].nCurSize > 0) x += m_pColInfo[size_t(c)].nCurSize + m_cxSplitterGap;
    for (int r = 0; r < row; ++r)
        if (m_pRowInfo[size_t(r)].nCurSize > 0) y += m_pRowInfo[size_t(r)].nCurSize + m_cySplitterGap;
    return CRect(x, y, x + m_pColInfo[size_t(col)].nCurSize, y + m_pRowInfo[size_t(row)].nCurSize);
}

// Turns the ideal sizes into current ones and places the panes. A pane with no width or no height
// is hidden instead of being squeezed to nothing, and shows again once there is room.
void CSplitterWnd::RecalcLayout() {
    if (!m_pWidget || m_nRows == 0) return;
    Layout(m_pColInfo, m_nCols, m_pWidget->width(), m_cxSplitterGap);
    Layout(m_pRowInfo, m_nRows, m_pWidget->height(), m_cySplitterGap);
    for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < m_nCols; ++c) {
            const CRect rc = GetPaneRect(r, c);
            if (CWnd* pane = GetPane(r, c); pane && pane->GetSafeWidget()) {
                pane->GetSafeWidget()->setGeometry(rc.left, rc.top, rc.Width(), rc.Height());
                pane->GetSafeWidget()->setVisible(rc.Width() > 0 && rc.Height() > 0);
            }
        }
    // The bars are painted by the splitter itself, so it must repaint after they move.
    m_pWidget->update();
}

// The frame's active view counts only if it is a pane itself. Without one the result is null and
// the outputs stay untouched, so callers should preset them.
CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol) const {
    CFrameWnd* frame = GetParentFrame();
    CWnd* active = frame ? frame->GetActiveView() : nullptr;
    for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < m_nCols; ++c)
            if (active && GetPane(r, c) == active) {
                if (pRow) *pRow = r;
                if (pCol) *pCol = c;
                return active;
            }
    return nullptr;
}

// A given pWnd takes precedence over row and col. The frame learns of the new active view before
// the focus moves.
void CSplitterWnd::SetActivePane(int row, int col, CWnd* pWnd) {
    CWnd* pane = pWnd ? pWnd : GetPane(row, col);
    if (!pane) return;
    if (auto* view = dynamic_cast<CView*>(pane))
        if (CFrameWnd* frame = GetParentFrame()) frame->SetActiveView(view);
    pane->SetFocus();
    if (m_pWidget) m_pWidget->update();  // the active pane may be framed
}

BOOL CSplitterWnd::CanActivateNext(BOOL) const { return GetActivePane() && m_nRows * m_nCols > 1; }

void CSplitterWnd::ActivateNext(BOOL bPrev) {
    int row = 0, col = 0;
    if (!CanActivateNext(bPrev)) return;
    GetActivePane(&row, &col);
    const int count = m_nRows * m_nCols;
    // Numbers the panes row by row and wraps around. In 2 rows of 3, the pane after (0,2) is 2 + 1
    // = 3, which is (1,0); the one before (0,0) is (0 + 5) % 6 = 5, which is (1,2). Adding count -
    // 1 instead of subtracting 1 keeps the value from going negative.
    const int next = (row * m_nCols + col + (bPrev ? count - 1 : 1)) % count;
    SetActivePane(next / m_nCols, next % m_nCols);
}

// Refuses to delete the last remaining row. The frame's active view is cleared before the pane is
// destroyed, and no other pane is made active in its place.
void CSplitterWnd::DeleteRow(int rowDelete) {
    if (rowDelete < 0 || rowDelete >= m_nRows || m_nRows < 2) return;
    for (int c = 0; c < m_nCols; ++c)
        if (CWnd* pane = GetPane(rowDelete, c)) {
            CView* v = dynamic_cast<CView*>(pane);
            if (CFrameWnd* f = GetParentFrame(); v && f && f->GetActiveView() == v) f->SetActiveView(nullptr, FALSE);
            // Erasing the entry destroys the pane, so neither pane nor v may be used after this.
            std::erase_if(m_created, [pane](const auto& o) { return o.get() == pane; });
        }
    // The rows below move up by one ID. Going upwards from the deleted row, the target IDs are
    // free each time, so GetPane never finds two windows with the same ID.
    for (int r = rowDelete + 1; r < m_nRows; ++r)
        for (int c = 0; c < m_nCols; ++c)
            if (CWnd* pane = GetPane(r, c)) pane->SetDlgCtrlID(UINT(IdFromRowCol(r - 1, c)));
    m_pRowInfo.erase(m_pRowInfo.begin() + rowDelete);
    // An empty entry at the end keeps the vector as long as m_nMaxRows, which SetRowInfo and
    // GetRowInfo use as their bound.
    m_pRowInfo.push_back(CRowColInfo{});
    --m_nRows;
    RecalcLayout();
}

// The same steps as DeleteRow, for columns. Deleting column 0 of 3 gives the panes of columns 1
// and 2 the IDs of columns 0 and 1, and their stored sizes shift with them.
void CSplitterWnd::DeleteColumn(int colDelete) {
    if (colDelete < 0 || colDelete >= m_nCols || m_nCols < 2) return;
    for (int r = 0; r < m_nRows; ++r)
        if (CWnd* pane = GetPane(r, colDelete)) {
            CView* v = dynamic_cast<CView*>(pane);
            if (CFrameWnd* f = GetParentFrame(); v && f && f->GetActiveView() == v) f->SetActiveView(nullptr, FALSE);
            std::erase_if(m_created, [pane](const auto& o) { return o.get() == pane; });
        }
    for (int c = colDelete + 1; c < m_nCols; ++c)
        for (int r = 0; r < m_nRows; ++r)
            if (CWnd* pane = GetPane(r, c)) pane->SetDlgCtrlID(UINT(IdFromRowCol(r, c - 1)));
    m_pColInfo.erase(m_pColInfo.begin() + colDelete);
    m_pColInfo.push_back(CRowColInfo{});
    --m_nCols;
    RecalcLayout();
}

// The h codes stand for the bars between columns and the v codes for those between rows. A bar
// follows its pane, so 3 columns have two bars, and the code for a third fails the count test and
// gives an empty rectangle.
CRect CSplitterWnd::GetBarRect(int ht) const {
    if (!m_pWidget) return CRect();
    if (ht >= hSplitterBar1 && ht <= hSplitterBar15 && ht - hSplitterBar1 + 1 < m_nCols) {
        const CRect left = GetPaneRect(0, ht - hSplitterBar1);
        return CRect(left.right, 0, left.right + m_cxSplitterGap, m_pWidget->height());
    }
    if (ht >= vSplitterBar1 && ht <= vSplitterBar15 && ht - vSplitterBar1 + 1 < m_nRows) {
        const CRect top = GetPaneRect(ht - vSplitterBar1, 0);
        return CRect(0, top.bottom, m_pWidget->width(), top.bottom + m_cySplitterGap);
    }
    return CRect();
}

// Column bars are tested first, so they win where a column bar and a row bar cross.
int CSplitterWnd::HitTest(CPoint pt) const {
    for (int c = 0; c + 1 < m_nCols; ++c)
        if (GetBarRect(hSplitterBar1 + c).PtInRect(pt)) return hSplitterBar1 + c;
    for (int r = 0; r + 1 < m_nRows; ++r)
        if (GetBarRect(vSplitterBar1 + r).PtInRect(pt)) return vSplitterBar1 + r;
    return noHit;
}

// Ignores noHit and bars without area, so OnLButtonDown can pass on whatever HitTest returns.
void CSplitterWnd::StartTracking(int ht) {
    if (ht == noHit || GetBarRect(ht).IsRectEmpty()) return;
    m_htTrack = ht;
    // Remembers the size for a cancelled drag. The comparison takes the h codes to be numbered
    // above the v codes; StopTracking and OnMouseMove rely on the same order.
    m_trackStartIdeal = ht >= hSplitterBar1 ? m_pColInfo[size_t(ht - hSplitterBar1)].nIdealSize
                                            : m_pRowInfo[size_t(ht - vSplitterBar1)].nIdealSize;
    // With the capture the drag goes on when the pointer leaves the splitter or crosses a pane.
    SetCapture();
    if (m_pWidget) m_pWidget->setFocus();  // Escape cancels
}

// OnMouseMove has already stored the new size, so accepting needs no further work; cancelling puts
// the old ideal size back and lays out again. Does nothing when no drag is under way.
void CSplitterWnd::StopTracking(BOOL bAccept) {
    if (m_htTrack == noHit) return;
    const int ht = m_htTrack;
    // Reset before the capture is released, so a nested call returns at the first test.
    m_htTrack = noHit;
    if (!bAccept) {
        if (ht >= hSplitterBar1) m_pColInfo[size_t(ht - hSplitterBar1)].nIdealSize = m_trackStartIdeal;
        else m_pRowInfo[size_t(ht - vSplitterBar1)].nIdealSize = m_trackStartIdeal;
        RecalcLayout();
    }
    if (GetCapture() == this) ReleaseCapture();
}

// Starts a drag without a button press: the pointer is put on the middle of the first column bar,
// or of the first row bar if there is a single column. The user then moves the pointer, and Return
// accepts or Escape cancels. TRUE means that the drag has begun, not that it has ended.
BOOL CSplitterWnd::DoKeyboardSplit() {
    const int ht = m_nCols > 1 ? int(hSplitterBar1) : m_nRows > 1 ? int(vSplitterBar1) : int(noHit);
    if (ht == noHit) return FALSE;
    const CRect bar = GetBarRect(ht);
    if (bar.IsRectEmpty() || !m_pWidget) return FALSE;
    const QPoint centre = m_pWidget->mapToGlobal(QPoint((bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2));
    platform::KeyState::SetCursorPos(POINT{centre.x(), centre.y()});
    StartTracking(ht);
    return IsTracking();
}

void CSplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) {
    // A null DC is a request to repaint the area later, through the splitter's own paint event.
    if (!pDC) {
        if (m_pWidget) m_pWidget->update(QRect(rect.left, rect.top, rect.Width(), rect.Height()));
        return;
    }
    const QPalette pal = m_pWidget ? m_pWidget->palette() : QPalette();
    auto ref = [](const QColor& c) { return RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue())); };
    if (nType == splitBorder) {
        pDC->Draw3dRect(rect.left, rect.top, rect.Width(), rect.Height(), ref(pal.color(QPalette::Dark)),
                        ref(pal.color(QPalette::Light)));
    } else {
        pDC->FillSolidRect(&rect, ref(pal.color(QPalette::Button)));
    }
}

// Bars first, then the borders, which are enlarged by the border width to lie just outside the
// panes. Hidden panes have an empty rectangle and get no border.
void CSplitterWnd::OnPaint() {
    CPaintDC dc(this);
    for (int c = 0; c + 1 < m_nCols; ++c) OnDrawSplitter(&dc, splitBar, GetBarRect(hSplitterBar1 + c));
    for (int r = 0; r + 1 < m_nRows; ++r) OnDrawSplitter(&dc, splitBar, GetBarRect(vSplitterBar1 + r));
    for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < m_nCols; ++c) {
            CRect rc = GetPaneRect(r, c);
            if (rc.IsRectEmpty()) continue;
            rc.InflateRect(m_cxBorder, m_cyBorder);
            OnDrawSplitter(&dc, splitBorder, rc);
        }
}

bool CSplitterWnd::HandleEvent(QEvent* e) {
    if (e->type() == QEvent::Paint) {
        OnPaint();
        return true;
    }
    return CWnd::HandleEvent(e);
}

void CSplitterWnd::OnSize(UINT, int, int) { RecalcLayout(); }

void CSplitterWnd::OnLButtonDown(UINT, CPoint point) { StartTracking(HitTest(point)); }

void CSplitterWnd::OnMouseMove(UINT, CPoint point) {
    if (m_htTrack == noHit) return;
    // Finds where the dragged column or row begins, counting visible entries and their gaps as
    // GetPaneRect does.
    auto start = [](const std::vector<CRowColInfo>& infos, int upto, int gap) {
        int s = 0;
        for (int i = 0; i < upto; ++i) s += infos[size_t(i)].nCurSize > 0 ? infos[size_t(i)].nCurSize + gap : 0;
        return s;
    };
    if (m_htTrack >= hSplitterBar1) {
        const int c = m_htTrack - hSplitterBar1;
        // The new ideal size is the distance from the column's start to the pointer. With column 0
        // at 100, gap 5 and the second bar dragged to x = 205, column 1 gets 205 - 105 = 100. A
        // pointer before the start gives 0, and a size below the minimum hides the column in
        // RecalcLayout.
        m_pColInfo[size_t(c)].nIdealSize = std::max(0, int(point.x) - start(m_pColInfo, c, m_cxSplitterGap));
    } else {
        const int r = m_htTrack - vSplitterBar1;
        m_pRowInfo[size_t(r)].nIdealSize = std::max(0, int(point.y) - start(m_pRowInfo, r, m_cySplitterGap));
    }
    RecalcLayout();
}

// Also ends a drag begun from the keyboard; without a drag StopTracking returns at once.
void CSplitterWnd::OnLButtonUp(UINT, CPoint) { StopTracking(TRUE); }

void CSplitterWnd::OnKeyDown(UINT nChar, UINT, UINT) {
    if (nChar == VK_ESCAPE) StopTracking(FALSE);
    else if (nChar == VK_RETURN) StopTracking(TRUE);
}

// ---------------------------------------------------------------------------------------------
// Document templates

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass) {}

CDocTemplate::~CDocTemplate() {
    m_frames.clear();  // the views go with their frames, before their documents
    m_docs.clear();
}

// Returns one part of the newline-separated resource string, counted from 0. For "A\nB\n\nC",
// index 1 gives "B" and index 2 an empty part. A missing part and an empty one both return FALSE
// with rString empty.
BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const {
    const std::string all = platform::LoadResString(m_nIDResource).GetString();
    size_t start = 0;
    for (int i = 0; i < int(index); ++i) {
        start = all.find('\n', start);
        if (start == std::string::npos) {
            rString = "";
            return FALSE;
        }
        ++start;
    }
    const size_t end = all.find('\n', start);
    rString = CString(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
    return !rString.IsEmpty();
}

// The template owns the document through m_docs and the caller gets a borrowed pointer, valid
// until CloseDocument. An object of another class is deleted by obj and gives null.
CDocument* CDocTemplate::CreateNewDocument() {
    std::unique_ptr<CCmdTarget> obj(m_pDocClass ? m_pDocClass->CreateObject() : nullptr);
    auto* doc = dynamic_cast<CDocument*>(obj.get());
    if (!doc) return nullptr;
    // Released only after the cast has succeeded, so that a single owner remains at each point.
    obj.release();
    doc->m_pDocTemplate = this;
    m_docs.emplace_back(doc);
    return doc;
}

// The context carries the document and the view class through LoadFrame to the code that creates
// the views. The frame is stored with its document, so that CloseDocument can find it later.
CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
    std::unique_ptr<CCmdTarget> obj(m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr);
    auto* frame = dynamic_cast<CFrameWnd*>(obj.get());
    if (!frame) return nullptr;
    obj.release();
    std::unique_ptr<CFrameWnd> owned(frame);
    CCreateContext ctx;
    ctx.m_pNewViewClass = m_pViewClass;
    ctx.m_pCurrentDoc = pDoc;
    ctx.m_pNewDocTemplate = this;
    ctx.m_pCurrentFrame = pOther;
    // On failure the local owner deletes the frame, which has not entered m_frames yet. The null
    // parent lets an MDI child look up the main window by itself.
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &ctx)) return nullptr;
    m_frames.emplace_back(pDoc, std::move(owned));
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
    if (pFrame) pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

// A POSITION is the index plus 1, which leaves null free to mean the end of the list.
POSITION CDocTemplate::GetFirstDocPosition() const {
    return m_docs.empty() ? nullptr : reinterpret_cast<POSITION>(std::uintptr_t(1));
}

// With two documents, position 1 returns the first and moves to 2, and position 2 returns the
// second and sets pos to null. Closing a document shifts those behind it, so do not close any
// during a walk.
CDocument* CDocTemplate::GetNextDoc(POSITION& pos) const {
    const auto i = reinterpret_cast<std::uintptr_t>(pos);
    if (i == 0 || i > m_docs.size()) {
        pos = nullptr;
        return nullptr;
    }
    pos = i < m_docs.size() ? reinterpret_cast<POSITION>(i + 1) : nullptr;
    return m_docs[i - 1].get();
}

// Windows go first, then the frames with their views, and the document last, because a view's
// destructor still calls its document. pDoc is invalid afterwards.
void CDocTemplate::CloseDocument(CDocument* pDoc) {
    for (auto& [doc, frame] : m_frames)
        if (doc == pDoc && frame && frame->GetSafeWidget()) frame->DestroyWindow();
    std::erase_if(m_frames, [pDoc](const auto& p) { return p.first == pDoc; });
    std::erase_if(m_docs, [pDoc](const auto& d) { return d.get() == pDoc; });
}

// Document and frame are both created before anything is loaded, so each later failure has to
// close the document, which takes the frame with it. A null or empty path starts a new document.
CDocument* CMultiDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible) {
    CDocument* doc = CreateNewDocument();
    if (!doc) return nullptr;
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    if (!frame) {
        CloseDocument(doc);
        return nullptr;
    }
    if (lpszPathName && *lpszPathName) {
        if (!doc->OnOpenDocument(lpszPathName)) {
            CloseDocument(doc);
            return nullptr;
        }
        doc->SetPathName(lpszPathName);
        const std::string path = lpszPathName;
        // Accepts both kinds of slash, so "dir/sub\\plan.dat" gives the title "plan.dat". Without
        // a slash the whole path is the title.
        const size_t slash = path.find_last_of("/\\");
        doc->SetTitle(slash == std::string::npos ? lpszPathName : path.substr(slash + 1).c_str());
    } else {
        if (!doc->OnNewDocument()) {
            CloseDocument(doc);
            return nullptr;
        }
        CString name;
        GetDocString(name, docName);
        // Shared by all templates and counted up only after OnNewDocument has succeeded. Numbers
        // are not reused: with the name "Plan" the titles run Plan1, Plan2 and so on, even if
        // Plan1 has been closed.
        static int untitled = 0;
        doc->SetTitle((std::string(name.IsEmpty() ? "Untitled" : name.GetString()) + std::to_string(++untitled)).c_str());
    }
    // Comes last, so that the views' initial update already sees the loaded content and the
    // caption the final title.
    InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}
