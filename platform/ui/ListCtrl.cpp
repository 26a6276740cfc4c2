// The report-view list control over QTableWidget.
#include "platform/ui/Dialog.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTableWidget>

#include <algorithm>

namespace platform::ui {

namespace {

const char* kReportState = "corvane.report";

// What the old list kept per control: item states, the selection mark and the extended style. A child
// of the table, so it stays with the widget when another window object takes the control over.
class ReportState : public QObject {
public:
    explicit ReportState(QTableWidget* t) : QObject(t), table(t) {}

    QTableWidget* table;
    std::vector<UINT> states;
    int mark = -1;
    DWORD exStyle = 0;
    int quiet = 0;      // inside our own row changes
    int ownState = 0;   // inside SetItemState: the selection mark stays
    bool inPress = false;

    UINT StateOf(int row) const {
        UINT s = 0;
        if (table->selectionModel()->isSelected(table->model()->index(row, 0))) s |= LVIS_SELECTED;
        if (table->currentIndex().isValid() && table->currentIndex().row() == row) s |= LVIS_FOCUSED;
        return s;
    }

    // Compares every row with what was known and tells the parent about each change: first the rows
    // that lost a state, then those that gained one.
    void Sync() {
        if (quiet) return;
        const int n = table->rowCount();
        std::vector<UINT> now(size_t(std::max(n, 0)));
        for (int r = 0; r < n; ++r) now[size_t(r)] = StateOf(r);
        std::vector<UINT> old = states;
        old.resize(now.size(), 0);
        states = now;  // before notifying, so that a handler changing states again sees the new ones
        for (int pass = 0; pass < 2; ++pass)
            for (int r = 0; r < n; ++r) {
                const UINT o = old[size_t(r)], w = now[size_t(r)];
                if (o == w || ((w & ~o) != 0) != (pass == 1)) continue;
                NMLISTVIEW nm;
                nm.iItem = r;
                nm.uNewState = w;
                nm.uOldState = o;
                nm.uChanged = LVIF_STATE;
                Send(LVN_ITEMCHANGED, &nm.hdr);
            }
    }

    void Send(UINT code, NMHDR* hdr) {
        CWnd* ctl = CWnd::FromWidget(table);
        CWnd* dlg = ctl ? ctl->GetParent() : nullptr;
        if (!ctl || !dlg) return;
        hdr->hwndFrom = ctl;
        hdr->idFrom = ctl->GetDlgCtrlID();
        hdr->code = code;
        dlg->SendMessage(WM_NOTIFY, WPARAM(ctl->GetDlgCtrlID()), reinterpret_cast<LPARAM>(hdr));
    }

    // Left-button events of the rows reach the list's own handlers (in the list's coordinates), then
    // clicks are told to the parent.
    bool eventFilter(QObject* obj, QEvent* e) override {
        const QEvent::Type t = e->type();
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseButtonDblClick)
            return QObject::eventFilter(obj, e);
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton) return QObject::eventFilter(obj, e);
        const QPoint vp = m->position().toPoint();
        const QPoint p = table->viewport()->mapTo(table, vp);
        const CPoint pt(p.x(), p.y());
        const UINT flags = MouseFlags(int(m->buttons()), int(m->modifiers()));
        const QModelIndex at = table->indexAt(vp);
        CWnd* ctl = CWnd::FromWidget(table);
        if (t == QEvent::MouseButtonPress) {
            if (inPress) return false;
            if (at.isValid()) mark = at.row();
            if (ctl) ctl->OnLButtonDown(flags, pt);
            // The press runs with the notifications held, so that a row losing or gaining selection
            // and focus together is told once, as the old list did.
            inPress = true;
            ++quiet;
            QCoreApplication::sendEvent(obj, e);
            --quiet;
            inPress = false;
            Sync();
            return true;
        }
        if (ctl) (t == QEvent::MouseButtonDblClick) ? ctl->OnLButtonDblClk(flags, pt) : ctl->OnLButtonUp(flags, pt);
        if (t == QEvent::MouseButtonDblClick) mark = at.isValid() ? at.row() : mark;
        NMITEMACTIVATE nm;
        nm.iItem = at.isValid() ? at.row() : -1;
        nm.iSubItem = at.isValid() ? at.column() : -1;
        nm.ptAction = POINT{p.x(), p.y()};
        nm.uKeyFlags = flags;
        Send(t == QEvent::MouseButtonDblClick ? NM_DBLCLK : NM_CLICK, &nm.hdr);
        return false;
    }
};

ReportState* StateOf(QWidget* w) {
    auto* t = qobject_cast<QTableWidget*>(w);
    return t ? static_cast<ReportState*>(t->property(kReportState).value<void*>()) : nullptr;
}

} // namespace

void SetUpReportList(QTableWidget* table, bool singleSelection) {
    table->setSelectionBehavior(QAbstractItemView::SelectItems);  // whole rows with LVS_EX_FULLROWSELECT
    table->setSelectionMode(singleSelection ? QAbstractItemView::SingleSelection
                                            : QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->setShowGrid(false);
    table->setWordWrap(false);
    auto* state = new ReportState(table);
    table->setProperty(kReportState, QVariant::fromValue(static_cast<void*>(state)));
    table->viewport()->installEventFilter(state);
    QObject::connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, state, [state] { state->Sync(); });
    QObject::connect(table->selectionModel(), &QItemSelectionModel::currentChanged, state, [state](const QModelIndex& cur) {
        if (!state->ownState && !state->quiet && cur.isValid()) state->mark = cur.row();
        state->Sync();
    });
}

} // namespace platform::ui

using platform::ui::StateOf;

namespace {
QTableWidget* Table(QWidget* w) { return StateOf(w) ? static_cast<QTableWidget*>(w) : nullptr; }
QString Q(LPCSTR s) { return QString::fromUtf8(s ? s : ""); }

// Row changes of our own send no state notifications while Qt shifts its selection.
struct Quiet {
    explicit Quiet(platform::ui::ReportState* s) : s(s) { ++s->quiet; }
    ~Quiet() { --s->quiet; }
    platform::ui::ReportState* s;
};
} // namespace

int CListCtrl::InsertColumn(int nCol, LPCSTR heading, int nFormat, int nWidth, int) {
    QTableWidget* t = Table(m_pWidget);
    if (!t || nCol < 0) return -1;
    const int at = std::min(nCol, t->columnCount());
    t->insertColumn(at);
    auto* h = new QTableWidgetItem(Q(heading));
    const Qt::Alignment align = nFormat == LVCFMT_CENTER ? Qt::AlignHCenter : nFormat == LVCFMT_RIGHT ? Qt::AlignRight
                                                                                                      : Qt::AlignLeft;
    h->setTextAlignment(align | Qt::AlignVCenter);
    h->setData(Qt::UserRole, int(align));  // the column's cells take the heading's alignment
    t->setHorizontalHeaderItem(at, h);
    if (nWidth >= 0) t->setColumnWidth(at, nWidth);
    return at;
}

int CListCtrl::GetColumnWidth(int nCol) const {
    QTableWidget* t = Table(m_pWidget);
    return t && nCol >= 0 && nCol < t->columnCount() ? t->columnWidth(nCol) : 0;
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx) {
    QTableWidget* t = Table(m_pWidget);
    if (!t || nCol < 0 || nCol >= t->columnCount() || cx < 0) return FALSE;
    t->setColumnWidth(nCol, cx);
    return TRUE;
}

int CListCtrl::GetStringWidth(LPCSTR lpsz) const {
    return m_pWidget ? QFontMetrics(m_pWidget->font()).horizontalAdvance(Q(lpsz)) : 0;
}

int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem) {
    QTableWidget* t = Table(m_pWidget);
    if (!t || nItem < 0 || t->columnCount() == 0) return -1;
    auto* s = StateOf(t);
    const int at = std::min(nItem, t->rowCount());
    {
        const Quiet q(s);
        t->insertRow(at);
        s->states.insert(s->states.begin() + std::min<size_t>(size_t(at), s->states.size()), 0);
        if (s->mark >= at) ++s->mark;
    }
    SetItemText(at, 0, lpszItem);
    s->Sync();
    return at;
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR lpszText) {
    QTableWidget* t = Table(m_pWidget);
    if (!t || nItem < 0 || nItem >= t->rowCount() || nSubItem < 0 || nSubItem >= t->columnCount()) return FALSE;
    QTableWidgetItem* it = t->item(nItem, nSubItem);
    if (!it) {
        it = new QTableWidgetItem;
        if (QTableWidgetItem* h = t->horizontalHeaderItem(nSubItem))
            it->setTextAlignment(Qt::Alignment(h->data(Qt::UserRole).toInt()) | Qt::AlignVCenter);
        t->setItem(nItem, nSubItem, it);
    }
    it->setText(Q(lpszText));
    return TRUE;
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
    QTableWidget* t = Table(m_pWidget);
    if (!t || nItem < 0 || nItem >= t->rowCount() || nSubItem < 0 || nSubItem >= t->columnCount()) return CString();
    const QTableWidgetItem* it = t->item(nItem, nSubItem);
    return it ? CString(it->text().toUtf8().toStdString()) : CString();
}

int CListCtrl::GetItemCount() const {
    QTableWidget* t = Table(m_pWidget);
    return t ? t->rowCount() : 0;
}

BOOL CListCtrl::DeleteItem(int nItem) {
    QTableWidget* t = Table(m_pWidget);
    if (!t || nItem < 0 || nItem >= t->rowCount()) return FALSE;
    auto* s = StateOf(t);
    {
        const Quiet q(s);
        t->removeRow(nItem);
        if (size_t(nItem) < s->states.size()) s->states.erase(s->states.begin() + nItem);
        if (s->mark == nItem) s->mark = -1;
        else if (s->mark > nItem) --s->mark;
    }
    s->Sync();
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    QTableWidget* t = Table(m_pWidget);
    if (!t) return FALSE;
    auto* s = StateOf(t);
    {
        const Quiet q(s);
        t->setRowCount(0);
        s->states.clear();
        s->mark = -1;
    }
    return TRUE;
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const {
    QTableWidget* t = Table(m_pWidget);
    if (!t) return -1;
    const UINT want = ((nFlags & LVNI_SELECTED) ? LVIS_SELECTED : 0u) | ((nFlags & LVNI_FOCUSED) ? LVIS_FOCUSED : 0u);
    for (int r = std::max(nItem + 1, 0); r < t->rowCount(); ++r)
        if ((StateOf(t)->StateOf(r) & want) == want) return r;
    return -1;
}

int CListCtrl::GetSelectionMark() const {
    auto* s = StateOf(m_pWidget);
    return s ? s->mark : -1;
}

int CListCtrl::SetSelectionMark(int iIndex) {
    auto* s = StateOf(m_pWidget);
    if (!s) return -1;
    const int old = s->mark;
    s->mark = iIndex >= 0 && iIndex < s->table->rowCount() ? iIndex : -1;
    return old;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
    QTableWidget* t = Table(m_pWidget);
    if (!t || nItem < -1 || nItem >= t->rowCount()) return FALSE;
    auto* s = StateOf(t);
    ++s->ownState;
    ++s->quiet;  // one notification per row for all the states changed here
    QItemSelectionModel* sel = t->selectionModel();
    const bool rows = (s->exStyle & LVS_EX_FULLROWSELECT) != 0;
    const bool single = t->selectionMode() == QAbstractItemView::SingleSelection;
    const int first = nItem < 0 ? 0 : nItem, last = nItem < 0 ? t->rowCount() - 1 : nItem;
    for (int r = first; r <= last; ++r) {
        const QModelIndex ix = t->model()->index(r, 0);
        if (nMask & LVIS_SELECTED) {
            QItemSelectionModel::SelectionFlags f = QItemSelectionModel::Deselect | QItemSelectionModel::Rows;
            if (nState & LVIS_SELECTED) {
                f = single ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select;
                if (rows) f |= QItemSelectionModel::Rows;  // otherwise the row is shown by its first cell
            }
            sel->select(ix, f);
        }
        if (nMask & LVIS_FOCUSED) {
            if (nState & LVIS_FOCUSED) sel->setCurrentIndex(ix, QItemSelectionModel::NoUpdate);
            else if (t->currentIndex().row() == r) sel->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        }
    }
    --s->quiet;
    --s->ownState;
    s->Sync();
    return TRUE;
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const {
    QTableWidget* t = Table(m_pWidget);
    if (!t || nItem < 0 || nItem >= t->rowCount()) return 0;
    return StateOf(t)->StateOf(nItem) & nMask;
}

DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle) {
    QTableWidget* t = Table(m_pWidget);
    if (!t) return 0;
    auto* s = StateOf(t);
    const DWORD old = s->exStyle;
    s->exStyle = dwNewStyle;
    t->setSelectionBehavior((dwNewStyle & LVS_EX_FULLROWSELECT) ? QAbstractItemView::SelectRows
                                                                : QAbstractItemView::SelectItems);
    t->setShowGrid((dwNewStyle & LVS_EX_GRIDLINES) != 0);
    return old;
}

DWORD CListCtrl::GetExtendedStyle() const {
    auto* s = StateOf(m_pWidget);
    return s ? s->exStyle : 0;
}
