#pragma once
// The list of the layer dialog: the report list with what the old list kit drew per cell (text and
// background colours, bold text, tooltips) and the mode flag the layer dialog reads in its clicks.
#include "platform/ui/Dialog.h"

class QTableWidget;
class QTableWidgetItem;

class CXListCtrl : public CListCtrl {
public:
    // 1: the list of the layer dialog, whose clicks act on the layers.
    int m_nMode = 0;

    void SetItemColors(int row, int col, COLORREF text, COLORREF background);
    COLORREF GetItemTextColor(int row, int col) const;
    COLORREF GetItemBkColor(int row, int col) const;
    void SetItemBold(int row, int col, bool bold);
    bool IsItemBold(int row, int col) const;
    void SetItemToolTip(int row, int col, LPCSTR text);
    // Every cell of the row centred, as the columns are.
    void CentreRow(int row);
    // The cells keep their own colours when their row is selected (the dialog shows the current row).
    void KeepCellColoursWhenSelected();

private:
    QTableWidget* Table() const;
    QTableWidgetItem* Cell(int row, int col) const;
};
