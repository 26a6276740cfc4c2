#include "ui/frame/XListCtrl.h"

#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {

QColor Q(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF Rgb(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// Paints a cell as if it were not selected.
class CellColoursDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem o(option);
        o.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        QStyledItemDelegate::paint(painter, o, index);
    }
};

} // namespace

void CXListCtrl::KeepCellColoursWhenSelected() {
    if (QTableWidget* t = Table()) t->setItemDelegate(new CellColoursDelegate(t));
}

QTableWidget* CXListCtrl::Table() const { return qobject_cast<QTableWidget*>(GetSafeWidget()); }

QTableWidgetItem* CXListCtrl::Cell(int row, int col) const {
    QTableWidget* t = Table();
    if (!t || row < 0 || col < 0 || row >= t->rowCount() || col >= t->columnCount()) return nullptr;
    QTableWidgetItem* item = t->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        t->setItem(row, col, item);
    }
    return item;
}

void CXListCtrl::SetItemColors(int row, int col, COLORREF text, COLORREF background) {
    if (QTableWidgetItem* item = Cell(row, col)) {
        item->setForeground(Q(text));
        item->setBackground(Q(background));
    }
}

COLORREF CXListCtrl::GetItemTextColor(int row, int col) const {
    QTableWidgetItem* item = Cell(row, col);
    return item && item->foreground().style() != Qt::NoBrush ? Rgb(item->foreground().color()) : RGB(0, 0, 0);
}

COLORREF CXListCtrl::GetItemBkColor(int row, int col) const {
    QTableWidgetItem* item = Cell(row, col);
    return item && item->background().style() != Qt::NoBrush ? Rgb(item->background().color()) : RGB(255, 255, 255);
}

void CXListCtrl::SetItemBold(int row, int col, bool bold) {
    if (QTableWidgetItem* item = Cell(row, col)) {
        QFont f = item->font();
        f.setBold(bold);
        item->setFont(f);
    }
}

bool CXListCtrl::IsItemBold(int row, int col) const {
    QTableWidgetItem* item = Cell(row, col);
    return item && item->font().bold();
}

void CXListCtrl::SetItemToolTip(int row, int col, LPCSTR text) {
    if (QTableWidgetItem* item = Cell(row, col)) item->setToolTip(QString::fromUtf8(text ? text : ""));
}

void CXListCtrl::CentreRow(int row) {
    QTableWidget* t = Table();
    if (!t) return;
    for (int c = 0; c < t->columnCount(); ++c)
        if (QTableWidgetItem* item = Cell(row, c)) item->setTextAlignment(Qt::AlignCenter);
}
