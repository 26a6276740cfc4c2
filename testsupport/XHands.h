#pragma once
// A user's hands on a real X server (Xvfb): the X server's own pointer and keyboard driven from
// outside the program (xdotool), as a user's mouse and keys drive them, each action given time for the
// program to take it in; the screen as it shows, and a menu of the menu bar opened and an item clicked
// by the pointer.
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPoint>
#include <QRect>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/Frame.h"
#include "testsupport/ScreenShot.h"

namespace corvane::testing {

// xdotool with its arguments.
inline bool Pointer(const std::string& args) {
    return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}

inline bool PointerTo(QPoint global) {
    return Pointer("mousemove --sync " + std::to_string(global.x()) + " " + std::to_string(global.y()));
}

// The whole screen once what was drawn has reached it.
inline QImage Shot() { return corvane::testing::ScreenShot(300); }

// Lets the program take in what the X server sent.
inline void Settle(int ms = 100) { QTest::qWait(ms); }

// Keys typed (xdotool's key names), a click and a left-button drag by the X server's own devices, each
// followed by time for the program to take it in.
inline bool PressKeys(const std::string& keys) {
    const bool ok = Pointer("key " + keys);
    Settle();
    return ok;
}

inline bool ClickAt(QPoint global, int button = 1) {
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    if (!PointerTo(global)) return false;
    Settle(30);
    const bool ok = Pointer("click " + std::to_string(button));
    Settle();
    return ok;
}

inline bool DragThrough(const std::vector<QPoint>& path) {
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    bool ok = PointerTo(path.front());
    Settle(30);
    ok = ok && Pointer("mousedown 1");
    Settle(30);
    for (size_t i = 1; i < path.size() && ok; ++i) {
        ok = PointerTo(path[i]);
        Settle(20);
    }
    ok = ok && Pointer("mouseup 1");
    Settle();
    return ok;
}

inline QPoint MiddleOf(QWidget* w) { return w->mapToGlobal(w->rect().center()); }

// The pane as the screen shows it.
inline QImage PaneShot(QWidget* pane) {
    return Shot().copy(QRect(pane->mapToGlobal(QPoint(0, 0)), pane->size()));
}

// The item of a menu of the menu bar opened and clicked by the pointer.
inline bool ClickMenuItem(CFrameWnd& main, const QString& menuTitle, UINT id) {
    QMenuBar* bar = main.GetMainWindow()->menuBar();
    for (QAction* top : bar->actions()) {
        if (top->text() != menuTitle || !top->menu()) continue;
        if (!ClickAt(bar->mapToGlobal(bar->actionGeometry(top).center()))) return false;
        Settle(300);
        QMenu* menu = top->menu();
        for (QAction* a : menu->actions())
            if (a->property("corvane.cmd").toUInt() == id && a->isEnabled())
                return ClickAt(menu->mapToGlobal(menu->actionGeometry(a).center()));
        PressKeys("Escape");
        return false;
    }
    return false;
}

} // namespace corvane::testing
