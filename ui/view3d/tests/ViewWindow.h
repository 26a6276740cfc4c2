#pragma once
// A 3D model view in a real window under Qt's offscreen platform, on its own document with a small
// design, with a status bar for its prompts. The frame answers the view commands that the letter keys
// give (front, back, ... and zoom all) by noting them, since the design window is not part of this
// test.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <memory>
#include <vector>

#include "platform/KeyState.h"
#include "platform/ui/Frame.h"
#include "sys/SysManager.h"
#include "testsupport/TestHome.h"
#include "ui/doc/CWyDoc.h"
#include "ui/doc/tests/DocFixture.h"
#include "ui/view3d/ModelView.h"

namespace viewtest {

class CommandFrame : public CFrameWnd {
public:
    std::vector<UINT> commands;
    void OnFront() { commands.push_back(32788); }
    void OnBack() { commands.push_back(32819); }
    void OnBottom() { commands.push_back(32821); }
    void OnLeft() { commands.push_back(32824); }
    void OnRight() { commands.push_back(32825); }
    void OnAxonometric() { commands.push_back(32872); }
    void OnZoomAll() { commands.push_back(32831); }
    DECLARE_MESSAGE_MAP()
};

// One design window: frame, status bar, document and its 3D view (pane 0).
struct ViewWindow {
    CWyDoc doc;
    CommandFrame frame;
    CStatusBar bar;
    CModelView* view = nullptr;

    // With withDesign, a small design (a tetrahedron with one piece and a cut line) is open.
    explicit ViewWindow(bool withDesign = true);
    ~ViewWindow();
    QWidget* Widget() const { return view->GetSafeWidget(); }
    CString Prompt() const { return bar.GetPaneText(0); }
    // Opens model as the design, seen from the front and zoomed to it.
    void OpenFromFront(std::unique_ptr<qorb::ZModel> model);

    // Real Qt input to the view's widget; the key-state tracker follows it.
    void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::MouseButtons held = Qt::NoButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier);
    void Click(Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void Key(QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, quint32 scanCode = 0,
             quint32 nativeKey = 0, bool autoRepeat = false);
    void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Key(QEvent::KeyPress, key, mods);
        Key(QEvent::KeyRelease, key, mods);
    }
};

} // namespace viewtest
