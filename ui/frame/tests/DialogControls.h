#pragma once
// A dialog's controls found by their ids, and the text each shows, for the dialog tests; the
// manager they share made in a home of its own.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "platform/ui/Wnd.h"
#include "platform/ui/tests/DialogControl.h"
#include "sys/SysManager.h"
#include "testsupport/TestHome.h"

namespace frametest {

inline QWidget* Control(QWidget* dlg, int id) { return DialogControl(dlg, id); }

// A picture of w in $CORVANE_SNAPSHOT_DIR, for a person to look at; nothing without the variable.
inline void Shot(QWidget* w, const char* name) {
    if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) w->grab().save(QString::fromUtf8(dir) + "/" + name);
}

inline std::string Text(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().toStdString();
    return {};
}

// The manager keeps the work folder of the home it first sees: made here in a home that lasts the
// whole program, later tests still find that folder (and no run shares it with another).
inline CSysManager* ManagerInProgramHome() {
    static corvane::testing::ScopedHome programHome;
    return CSysManager::GetInstance();
}

} // namespace frametest
