#pragma once
// A dialog's controls found by their ids, and the text each shows, for the dialog tests; the
// manager they share made in a home of its own.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <cstdlib>

#include <gtest/gtest.h>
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

// Text typed into the control's line edit (a combo box's own) over what it holds: ASCII by key
// presses, other text as a paste would put it.
inline void Type(QWidget* dlg, int id, const char* text) {
    QWidget* c = Control(dlg, id);
    QLineEdit* e = qobject_cast<QLineEdit*>(c);
    if (auto* combo = qobject_cast<QComboBox*>(c)) e = combo->lineEdit();
    ASSERT_NE(e, nullptr) << id;
    e->selectAll();
    const QString t = QString::fromUtf8(text);
    bool ascii = true;
    for (QChar ch : t) ascii = ascii && ch.unicode() < 0x80;
    if (ascii) QTest::keyClicks(e, t);
    else e->insert(t);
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
