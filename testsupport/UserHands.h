#pragma once
// A user's hands on the program's real windows: mouse clicks and keys sent to the widgets, a menu
// item chosen by the keyboard through its menu bar and popups, a toolbar button clicked, a command
// used from the first of these places that is usable now, and the modal dialogs that come up seen
// and closed.
#include "platform/WinTypes.h"
#include "platform/ui/Wnd.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <string>
#include <vector>

namespace corvane::testing {

inline UINT CommandOf(const QAction* a) { return a ? a->property("corvane.cmd").toUInt() : 0; }

inline void Mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::MouseButtons held,
                  Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPointF local(at);
    QMouseEvent e(type, local, local, w->mapToGlobal(local), button, held, mods);
    QApplication::sendEvent(w, &e);
}

// A hover and a left click, its events stamped apart in time from the last click so that no two
// clicks make a double click.
inline void Click(QWidget* w, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseMove(w, at);
    QTest::mouseClick(w, Qt::LeftButton, mods, at, QApplication::doubleClickInterval() + 20);
}

inline void RightClick(QWidget* w, QPoint at) {
    QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, at, QApplication::doubleClickInterval() + 20);
}

// A key pressed and let go on the widget that has the keyboard.
inline void Key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    w->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w, key, mods);
}

// The Qt key of a virtual key of the accelerator tables.
inline Qt::Key QtKeyOf(UINT vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return Qt::Key(vk);
    if (vk >= VK_F1 && vk <= VK_F1 + 11) return Qt::Key(Qt::Key_F1 + int(vk - VK_F1));
    switch (vk) {
    case VK_DELETE: return Qt::Key_Delete;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_BACK: return Qt::Key_Backspace;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_RETURN: return Qt::Key_Return;
    default: return Qt::Key_unknown;
    }
}

// The menu bar's popups and their items as the main window shows them now.
struct MenuItem {
    QAction* action = nullptr;
    std::vector<QMenu*> popups;  // from the menu bar's down to the item's own
    std::string path;            // "文件（&F）/保存"
};

// With runUpdates each popup's update handlers run first, as they run before it opens.
inline std::vector<MenuItem> MenuItems(QMenuBar* bar, bool runUpdates = false) {
    std::vector<MenuItem> out;
    std::function<void(QMenu*, std::vector<QMenu*>, const std::string&)> walk = [&](QMenu* m, std::vector<QMenu*> up,
                                                                                    const std::string& path) {
        up.push_back(m);
        if (runUpdates) emit m->aboutToShow();
        for (QAction* a : m->actions()) {
            if (a->isSeparator()) continue;
            std::string text = a->text().toStdString();
            if (const auto tab = text.find('\t'); tab != std::string::npos) text.resize(tab);
            if (a->menu()) walk(a->menu(), up, path + "/" + text);
            else out.push_back({a, up, path + "/" + text});
        }
    };
    for (QAction* top : bar->actions())
        if (top->menu()) walk(top->menu(), {}, top->text().toStdString());
    return out;
}

inline MenuItem FindMenuItem(QMenuBar* bar, UINT id) {
    for (const MenuItem& it : MenuItems(bar))
        if (CommandOf(it.action) == id) return it;
    return {};
}

// The key of a menu title's mnemonic (the letter after its '&'), Qt::Key_unknown when it has none.
inline Qt::Key MnemonicKey(const QString& title) {
    for (qsizetype i = title.indexOf('&'); i >= 0 && i + 1 < title.size(); i = title.indexOf('&', i + 2)) {
        const QChar c = title[i + 1].toUpper();
        if (c == '&') continue;
        if (c >= 'A' && c <= 'Z') return Qt::Key(Qt::Key_A + (c.unicode() - 'A'));
        if (c >= '0' && c <= '9') return Qt::Key(Qt::Key_0 + (c.unicode() - '0'));
    }
    return Qt::Key_unknown;
}

// Down pressed on the open menu until the action is the highlighted one (once round at most).
inline bool KeyDownTo(QMenu* menu, QAction* target) {
    for (qsizetype i = 0; i <= menu->actions().size() && menu->activeAction() != target; ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    return menu->activeAction() == target;
}

// The item chosen by the keyboard as a user chooses it: Alt and the menu's mnemonic open its menu from
// the menu bar (its update handlers run as it opens), Down moves to the item or to the submenu on the
// way, Right opens that, Return chooses the item. Posted work of the choice (the command) is done when
// this returns. False, with the menus closed by Escape, when the item is disabled or out of reach.
inline bool ChooseMenuItem(QMenuBar* bar, const MenuItem& item) {
    if (!item.action || item.popups.empty()) return false;
    QWidget* window = bar->window();
    if (!window->isActiveWindow()) {
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window, 1000);
    }
    QWidget* keys = QApplication::focusWidget() && QApplication::focusWidget()->window() == window
                        ? QApplication::focusWidget() : window;
    const Qt::Key mnemonic = MnemonicKey(item.popups.front()->menuAction()->text());
    if (mnemonic == Qt::Key_unknown) return false;
    QTest::keyClick(keys, mnemonic, Qt::AltModifier);
    auto escape = [] {
        for (int i = 0; i < 4 && QApplication::activePopupWidget(); ++i)
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        return false;
    };
    for (size_t i = 0; i < item.popups.size(); ++i) {
        QMenu* open = item.popups[i];
        const bool last = i + 1 == item.popups.size();
        QAction* step = last ? item.action : item.popups[i + 1]->menuAction();
        if (!QTest::qWaitFor([&] { return open->isVisible(); }, 2000) || !step->isEnabled() || !KeyDownTo(open, step))
            return escape();
        QTest::keyClick(open, last ? Qt::Key_Return : Qt::Key_Right);
    }
    platform::ui::DeliverPostedMessages();
    return true;
}

// The toolbars of the program's windows that hold a button of the command (the shown ones first).
inline std::vector<std::pair<QToolBar*, QAction*>> ToolbarButtons(QMainWindow* main, UINT id) {
    std::vector<std::pair<QToolBar*, QAction*>> shown, hidden;
    for (QToolBar* bar : main->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (CommandOf(a) == id) (bar->isVisible() ? shown : hidden).emplace_back(bar, a);
    shown.insert(shown.end(), hidden.begin(), hidden.end());
    return shown;
}

// A click on the button; false when it is disabled or not shown.
inline bool ClickButton(QToolBar* bar, QAction* a) {
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
    if (!button || !button->isVisible() || !button->isEnabled()) return false;
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(button->width() / 3, button->height() / 2));
    platform::ui::DeliverPostedMessages();  // the command the click posted
    return true;
}

// The command used as a user finds it: the idle pass sets the bars' states, then a click on its
// shown, enabled toolbar button, else its menu item chosen when it is enabled. The place used ("toolbar
// 绘制工具栏", "menu 三维工具/直线"), empty when neither was usable.
inline std::string UseCommand(QMainWindow* main, UINT id) {
    if (CWinApp* app = AfxGetApp()) app->OnIdle(0);
    for (const auto& [bar, a] : ToolbarButtons(main, id))
        if (ClickButton(bar, a)) return "toolbar " + bar->windowTitle().toStdString();
    const MenuItem item = FindMenuItem(main->menuBar(), id);
    if (item.action && ChooseMenuItem(main->menuBar(), item)) return "menu " + item.path;
    return {};
}

// Sees every modal dialog that comes up and closes it (Escape, or rejected when it ignores that),
// keeping its title.
class ModalWatcher {
public:
    ModalWatcher() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible()) return;
            if (m_answer && m_answer(dlg)) {
                ++m_answered;
                return;
            }
            m_titles.push_back(dlg->windowTitle().toStdString());
            QTest::keyClick(dlg, Qt::Key_Escape);
            if (dlg->isVisible()) dlg->reject();
        });
        m_timer.start(40);
    }
    // Dialogs it closes unless a handler, set here, answers them (true: it did).
    void Answer(std::function<bool(QDialog*)> f) { m_answer = std::move(f); }
    void Clear() { m_titles.clear(); }
    // The titles of the dialogs it closed, and how many dialogs the handler answered.
    const std::vector<std::string>& Titles() const { return m_titles; }
    int Answered() const { return m_answered; }

private:
    QTimer m_timer;
    int m_answered = 0;
    std::vector<std::string> m_titles;
    std::function<bool(QDialog*)> m_answer;
};

} // namespace corvane::testing
