#pragma once
// The shown menu bar's items by command id, as a user finds them: each popup's update handlers run as
// they run before it opens; and a command used from its toolbar button or menu item as a user uses it.
#include <map>
#include <string>

#include "DesignWindow.h"
#include "testsupport/UserHands.h"

namespace frametest {

inline std::map<UINT, QAction*> OpenEveryMenu(MainWindow& mw) {
    std::map<UINT, QAction*> items;
    for (const corvane::testing::MenuItem& it : corvane::testing::MenuItems(mw.main.GetMainWindow()->menuBar(), true))
        items[corvane::testing::CommandOf(it.action)] = it.action;
    return items;
}

// The command's shown, enabled button clicked, else its menu item chosen; false when neither was usable.
inline bool UseCommand(MainWindow& mw, UINT id) {
    return !corvane::testing::UseCommand(mw.main.GetMainWindow(), id).empty();
}

} // namespace frametest
