#pragma once
// What a user's hands do to the design window: clicks on toolbar buttons and menu items, keys typed
// into the window that has the focus, drags over a pane. Every event goes through Qt to the widgets,
// so focus, the accelerator tables and the update handlers decide what happens, as they do for a user.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QToolBar>
#include <QWidget>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/ui/Frame.h"
#include "testsupport/UserHands.h"

namespace frametest::hands {

// The button of a command on a toolbar, or null.
inline QWidget* ToolButton(CToolBar& bar, UINT id) {
    auto* tb = qobject_cast<QToolBar*>(bar.GetSafeWidget());
    const int i = bar.CommandToIndex(id);
    return tb && i >= 0 ? tb->widgetForAction(bar.GetAction(i)) : nullptr;
}

// Apart in time from the click before it, so that no two clicks make a double click.
inline void Pause() { QTest::qWait(QApplication::doubleClickInterval() + 20); }

// A press and release over the middle of the widget.
inline void Click(QWidget* w, QPoint at = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton) {
    Pause();
    if (at.x() < 0) at = w->rect().center();
    QTest::mouseMove(w, at);
    QTest::mouseClick(w, button, Qt::NoModifier, at);
}

// The toolbar button of a command clicked as a user clicks it; false when the bar has no such button.
inline bool ClickTool(CToolBar& bar, UINT id) {
    QWidget* b = ToolButton(bar, id);
    if (!b) return false;
    Click(b);
    platform::ui::DeliverPostedMessages();  // the command the click posted
    return true;
}

// A key pressed and released on the widget that has the keyboard focus (the window's own when none).
inline void Type(QWidget* window, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(to, Qt::Key(key), mods);
}

// A left-button drag through the points, one move event each.
inline void Drag(QWidget* w, const std::vector<QPoint>& path) {
    if (path.empty()) return;
    Pause();
    QTest::mouseMove(w, path.front());
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, path.front());
    for (size_t i = 1; i < path.size(); ++i) {
        QMouseEvent move(QEvent::MouseMove, QPointF(path[i]), QPointF(w->mapToGlobal(path[i])), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, path.back());
}

// A menu item chosen as a user chooses it: a click on its menu in the menu bar, then on the item in
// the menu that opened (and on the items of the submenus on the way). False when no shown menu has
// the item enabled.
inline bool ChooseMenuItem(CFrameWnd& main, UINT id) {
    QMenuBar* bar = main.GetMainWindow()->menuBar();
    const corvane::testing::MenuItem item = corvane::testing::FindMenuItem(bar, id);
    if (!item.action || item.popups.empty()) return false;
    Pause();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(item.popups.front()->menuAction()).center());
    for (size_t i = 0; i < item.popups.size(); ++i) {
        QMenu* open = item.popups[i];
        QAction* step = i + 1 < item.popups.size() ? item.popups[i + 1]->menuAction() : item.action;
        if (!QTest::qWaitFor([&] { return open->isVisible(); }, 2000) || !step->isEnabled()) {
            QTest::keyClick(open, Qt::Key_Escape);
            return false;
        }
        const QPoint at = open->actionGeometry(step).center();
        QTest::mouseMove(open, at);
        QTest::mouseClick(open, Qt::LeftButton, Qt::NoModifier, at);
    }
    platform::ui::DeliverPostedMessages();  // the command the choice posted
    QTest::qWait(20);
    return true;
}

} // namespace frametest::hands
