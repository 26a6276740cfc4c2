#pragma once
// The shown menu bar's items by command id, as a user finds them: each popup's update handlers run as
// they run before it opens.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <map>
#include <vector>

#include "DesignWindow.h"

namespace frametest {

inline std::map<UINT, QAction*> OpenEveryMenu(MainWindow& mw) {
    std::map<UINT, QAction*> items;
    std::vector<QMenu*> todo;
    for (QAction* a : mw.main.GetMainWindow()->menuBar()->actions())
        if (a->menu()) todo.push_back(a->menu());
    while (!todo.empty()) {
        QMenu* m = todo.back();
        todo.pop_back();
        emit m->aboutToShow();
        for (QAction* a : m->actions()) {
            if (a->menu()) todo.push_back(a->menu());
            else if (!a->isSeparator()) items[a->property("corvane.cmd").toUInt()] = a;
        }
    }
    return items;
}

} // namespace frametest
