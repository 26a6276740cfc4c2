// Cursors (loaded ones shared for the program's lifetime, set at once on the window under the mouse)
// and files dropped on a window.
#include "platform/Prompt.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <cstring>
#include <map>

namespace platform::ui {

struct Cursor {
    QCursor cursor;
    UINT standardId = 0;  // the IDC_ number, 0 for a resource cursor
};

struct DropFiles {
    std::vector<std::string> files;
};

namespace {

const char* kAcceptFiles = "corvane.acceptfiles";

QPointer<QWidget> g_hovered;  // the widget of the window the mouse is over
HCURSOR g_current = nullptr;

UINT IdOf(LPCSTR name) { return UINT(reinterpret_cast<std::uintptr_t>(name)); }

Qt::CursorShape StandardShape(UINT id, bool* known) {
    *known = true;
    switch (id) {
    case 32512: return Qt::ArrowCursor;
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    case 32515: return Qt::CrossCursor;
    case 32516: return Qt::UpArrowCursor;
    case 32642: return Qt::SizeFDiagCursor;
    case 32643: return Qt::SizeBDiagCursor;
    case 32644: return Qt::SizeHorCursor;
    case 32645: return Qt::SizeVerCursor;
    case 32646: return Qt::SizeAllCursor;
    case 32648: return Qt::ForbiddenCursor;
    case 32649: return Qt::PointingHandCursor;
    case 32650: return Qt::BusyCursor;
    case 32651: return Qt::WhatsThisCursor;
    default: *known = false; return Qt::ArrowCursor;
    }
}

// Heap-held and never freed: handles stay valid to the end, like the old shared cursors.
std::map<UINT, Cursor*>& StandardCursors() {
    static auto* m = new std::map<UINT, Cursor*>;
    return *m;
}

struct FileCursor {
    std::vector<std::uint8_t> bytes;
    int hotX = 0, hotY = 0;
    Cursor* cursor = nullptr;
};

// Keyed by the resource's record; the bytes are compared too, since a language file can put another
// resource where an old one was.
std::multimap<const platform::ResFile*, FileCursor>& FileCursors() {
    static auto* m = new std::multimap<const platform::ResFile*, FileCursor>;
    return *m;
}

HCURSOR FromFile(const platform::ResFile* f) {
    if (!f) return nullptr;
    auto& cache = FileCursors();
    const auto range = cache.equal_range(f);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.bytes == f->bytes && it->second.hotX == f->hotX && it->second.hotY == f->hotY)
            return it->second.cursor;
    QPixmap pm;
    if (!pm.loadFromData(f->bytes.data(), uint(f->bytes.size()))) return nullptr;
    auto* c = new Cursor{QCursor(pm, f->hotX, f->hotY), 0};
    cache.emplace(f, FileCursor{f->bytes, f->hotX, f->hotY, c});
    return c;
}

HCURSOR Standard(UINT id) {
    auto& m = StandardCursors();
    if (auto it = m.find(id); it != m.end()) return it->second;
    bool known = false;
    const Qt::CursorShape shape = StandardShape(id, &known);
    if (!known) return nullptr;
    return m[id] = new Cursor{QCursor(shape), id};
}

UINT MouseMessage(const QEvent* e) {
    const auto* m = static_cast<const QMouseEvent*>(e);
    const bool dbl = e->type() == QEvent::MouseButtonDblClick;
    const bool down = e->type() == QEvent::MouseButtonPress;
    const UINT base = m->button() == Qt::RightButton ? WM_RBUTTONDOWN : m->button() == Qt::MiddleButton ? WM_MBUTTONDOWN
                                                                                                        : WM_LBUTTONDOWN;
    return base + (dbl ? 2 : down ? 0 : 1);
}

std::vector<std::string> LocalFiles(const QMimeData* data) {
    std::vector<std::string> out;
    if (!data || !data->hasUrls()) return out;
    for (const QUrl& u : data->urls())
        if (u.isLocalFile()) out.push_back(u.toLocalFile().toUtf8().toStdString());
    return out;
}

} // namespace

// The set-cursor step before a mouse message reaches the window (none while something has the capture).
void DispatchSetCursor(CWnd* wnd, QEvent* e) {
    if (CWnd::GetCapture()) return;
    g_hovered = wnd->GetSafeWidget();
    const UINT message = e->type() == QEvent::MouseMove || e->type() == QEvent::Enter ? WM_MOUSEMOVE : MouseMessage(e);
    wnd->OnSetCursor(wnd, HTCLIENT, message);
}

void LeaveHovered(CWnd* wnd) {
    if (g_hovered && g_hovered == wnd->GetSafeWidget()) g_hovered = nullptr;
}

// Drag-enter, drag-move and drop on a window that accepts files; true when the event was used.
bool HandleFileDrop(CWnd* wnd, QEvent* e) {
    QWidget* w = wnd->GetSafeWidget();
    if (!w || !w->property(kAcceptFiles).toBool()) return false;
    if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
        auto* d = static_cast<QDragMoveEvent*>(e);
        if (LocalFiles(d->mimeData()).empty()) {
            d->ignore();
        } else {
            d->setDropAction(Qt::CopyAction);
            d->accept();
        }
        return true;
    }
    if (e->type() == QEvent::Drop) {
        auto* d = static_cast<QDropEvent*>(e);
        DropFiles drop{LocalFiles(d->mimeData())};
        if (drop.files.empty()) {
            d->ignore();
            return true;
        }
        d->setDropAction(Qt::CopyAction);
        d->accept();
        wnd->OnDropFiles(&drop);  // the drop lives until here, whether or not the handler finished it
        return true;
    }
    return false;
}

} // namespace platform::ui

using platform::ui::Cursor;

BOOL CWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    if ((GetStyle() & WS_CHILD))
        if (CWnd* p = GetParent(); p && p->OnSetCursor(pWnd, nHitTest, message)) return TRUE;
    // The window's own default (an edit's text cursor, the arrow elsewhere), as its class cursor was.
    if (pWnd == this && m_pWidget && nHitTest == HTCLIENT) m_pWidget->unsetCursor();
    return FALSE;
}

void CWnd::DragAcceptFiles(BOOL bAccept) {
    if (!m_pWidget) return;
    m_pWidget->setProperty("corvane.acceptfiles", bAccept != FALSE);
    m_pWidget->setAcceptDrops(bAccept != FALSE);
}

HCURSOR CWinApp::LoadCursor(UINT nIDResource) const {
    return platform::ui::FromFile(platform::FindResFile(platform::ResFileKind::Cursor, nIDResource));
}

HCURSOR CWinApp::LoadCursor(LPCSTR lpszResourceName) const {
    if (!lpszResourceName || !IS_INTRESOURCE(lpszResourceName)) return nullptr;  // our resources are numbered
    return LoadCursor(platform::ui::IdOf(lpszResourceName));
}

HCURSOR CWinApp::LoadStandardCursor(LPCSTR lpszCursorName) const {
    if (!lpszCursorName || !IS_INTRESOURCE(lpszCursorName)) return nullptr;
    return platform::ui::Standard(platform::ui::IdOf(lpszCursorName));
}

HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName) {
    if (!lpCursorName || !IS_INTRESOURCE(lpCursorName)) return nullptr;
    const UINT id = platform::ui::IdOf(lpCursorName);
    if (!hInstance) return platform::ui::Standard(id);
    return platform::ui::FromFile(hInstance->FindFile(platform::ResFileKind::Cursor, id));
}

HCURSOR SetCursor(HCURSOR hCursor) {
    HCURSOR old = platform::ui::g_current;
    platform::ui::g_current = hCursor;
    if (!hCursor) return old;
    // The wait cursor is one flag: the arrow ends it, however it was started.
    if (hCursor->standardId == 32514) {
        platform::SetWaitCursor(true);
        return old;
    }
    if (hCursor->standardId == 32512 && platform::IsWaitCursor()) platform::SetWaitCursor(false);
    QWidget* target = CWnd::GetCapture() ? CWnd::GetCapture()->GetSafeWidget() : platform::ui::g_hovered.data();
    if (target) target->setCursor(hCursor->cursor);
    return old;
}

HCURSOR GetCursor() { return platform::ui::g_current; }

UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch) {
    if (!hDrop) return 0;
    if (iFile == 0xFFFFFFFFu) return UINT(hDrop->files.size());
    if (iFile >= hDrop->files.size()) return 0;
    const std::string& path = hDrop->files[iFile];
    if (!lpszFile) return UINT(path.size());
    if (cch == 0) return 0;
    size_t n = std::min<size_t>(path.size(), cch - 1);
    // A short buffer takes whole characters only.
    while (n > 0 && n < path.size() && (static_cast<unsigned char>(path[n]) & 0xC0) == 0x80) --n;
    std::memcpy(lpszFile, path.data(), n);
    lpszFile[n] = '\0';
    return UINT(n);
}

void DragFinish(HDROP) {}
