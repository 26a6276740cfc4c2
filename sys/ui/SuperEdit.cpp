#include "sys/ui/SuperEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>

#include "platform/Prompt.h"
#include "platform/Resources.h"

namespace {

constexpr char16_t kBackspace = 8;

std::u16string Text(const QLineEdit* e) { return e->text().toStdU16String(); }

void Selection(const QLineEdit* e, int& s, int& t) {
    if (e->hasSelectedText()) {
        s = e->selectionStart();
        t = e->selectionEnd();
    } else {
        s = t = e->cursorPosition();
    }
}

} // namespace

bool CSuperEdit::Accepts(const std::u16string& t, int s, int e, int n, char16_t c) {
    const auto point = t.find(u'.');
    const bool hasPoint = point != std::u16string::npos;
    // At most n digits after the point when the caret stands behind it.
    if (hasPoint && s == e && int(t.size() - point) > n && c != kBackspace && s > int(point)) return false;
    const char16_t special = hasPoint ? kBackspace : u'.';
    bool allowed = c == special || (c >= u'0' && c <= u'9') || c == kBackspace;
    if (t.empty() || s == 0) allowed = allowed || c == u'-' || c == u'+';
    return allowed;
}

void CSuperEdit::SetPrecision(int n) {
    if (n < 0) {
        AfxMessageBox(platform::Tr("设置精度时发生错误！"));
        return;
    }
    precision = n;
}

void CSuperEdit::OnChar(UINT nChar, UINT, UINT) {
    auto* e = qobject_cast<QLineEdit*>(m_pWidget);
    if (!e) return;
    int s = 0, t = 0;
    Selection(e, s, t);
    if (nChar <= 0xFFFF && Accepts(Text(e), s, t, precision, char16_t(nChar))) DefaultChar();
}

void CSuperEdit::OnRButtonDown(UINT, CPoint) {}

void CSuperEdit::OnLButtonDblClk(UINT, CPoint) {
    SetSel(0, -1);
    if (auto* e = qobject_cast<QLineEdit*>(m_pWidget)) e->end(true);  // the caret in view, all selected
}

void CSuperEdit::InsertFiltered(const QString& text) {
    auto* e = qobject_cast<QLineEdit*>(m_pWidget);
    if (!e || e->isReadOnly()) return;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x20) continue;  // line ends and other controls never go in
        int s = 0, t = 0;
        Selection(e, s, t);
        if (Accepts(Text(e), s, t, precision, c)) e->insert(QString(ch));
    }
}

bool CSuperEdit::HandleEvent(QEvent* ev) {
    switch (ev->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(ev);
        if (k->matches(QKeySequence::Paste)) {
            InsertFiltered(QApplication::clipboard()->text());
            return true;
        }
        const QString text = k->text();
        const bool printable = !text.isEmpty() && text[0].unicode() >= 0x20 && !(k->modifiers() & Qt::ControlModifier);
        if (!printable && k->key() != Qt::Key_Backspace) return CEdit::HandleEvent(ev);  // Enter, Escape, arrows
        m_charPassed = false;
        CEdit::HandleEvent(ev);  // OnKeyDown, then OnChar decides
        return !m_charPassed;
    }
    case QEvent::InputMethod: {
        auto* im = static_cast<QInputMethodEvent*>(ev);
        if (im->commitString().isEmpty()) return CEdit::HandleEvent(ev);
        InsertFiltered(im->commitString());
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        // The middle button pastes the selection on X11: filtered like any paste.
        if (static_cast<QMouseEvent*>(ev)->button() == Qt::MiddleButton) {
            if (ev->type() == QEvent::MouseButtonRelease && QApplication::clipboard()->supportsSelection())
                InsertFiltered(QApplication::clipboard()->text(QClipboard::Selection));
            return true;
        }
        return CEdit::HandleEvent(ev);
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(ev)->button() == Qt::LeftButton) {
            CEdit::HandleEvent(ev);
            return true;  // no word selection of its own
        }
        return CEdit::HandleEvent(ev);
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        ev->ignore();
        return true;
    default:
        return CEdit::HandleEvent(ev);
    }
}

void CNoMenuEdit::OnRButtonDown(UINT, CPoint) {}

bool CNoMenuEdit::HandleEvent(QEvent* ev) {
    if (ev->type() == QEvent::ContextMenu) return true;  // no menu, whatever the base does
    return CEdit::HandleEvent(ev);
}
