#pragma once
// A dialog's control found by its id, as the tests that fill in dialogs reach it.
#include <QWidget>

#include "platform/ui/Wnd.h"

inline QWidget* DialogControl(QWidget* dlg, int id) {
    for (QWidget* w : dlg->findChildren<QWidget*>())
        if (CWnd* c = CWnd::FromWidget(w); c && int(c->GetDlgCtrlID()) == id) return w;
    return nullptr;
}
