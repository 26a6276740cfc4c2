#pragma once
// A dialog's controls found by their ids, and the text each shows, for the dialog tests.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <string>

#include "platform/ui/Wnd.h"

namespace frametest {

inline QWidget* Control(QWidget* dlg, int id) {
    for (QWidget* w : dlg->findChildren<QWidget*>())
        if (CWnd* c = CWnd::FromWidget(w); c && int(c->GetDlgCtrlID()) == id) return w;
    return nullptr;
}

inline std::string Text(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().toStdString();
    return {};
}

} // namespace frametest
