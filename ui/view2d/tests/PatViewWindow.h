#pragma once
// A design window for the 2D view's tests: a frame under Qt's offscreen platform with the real 3D
// view (its engine holds the undo history) and the real 2D view side by side, on one document, bound
// as the design window binds them. Open() loads samples/bear.wy through the system manager. Input is
// real Qt events, which the platform's key-state tracker follows.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <memory>
#include <string>

#include "platform/ui/Frame.h"
#include "sys/SysManager.h"
#include "testsupport/TestHome.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace view2dtest {

std::string SamplePath();

struct PatViewWindow {
    // The system manager first, so that its work folder lies outside the private home.
    CSysManager* sys = CSysManager::GetInstance();
    corvane::testing::ScopedHome home;
    CWyDoc doc;
    CFrameWnd frame;
    CModelView* modelView = nullptr;
    std::unique_ptr<CPatView> owned = std::make_unique<CPatView>();
    CPatView* view = owned.get();

    PatViewWindow();
    ~PatViewWindow();
    // Loads the sample design; false when it could not be read.
    bool Open();
    qorb::ZModel* Model() const { return doc.GetModel(); }
    CUndoHistory& History() { return modelView->GetEditEngine().m_undo; }
    bool StagingEmpty() const { return CPatEditStep::IsStagingEmpty(doc.State().m_Pending); }
    QWidget* Widget() const { return view->GetSafeWidget(); }

    void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::MouseButtons held = Qt::NoButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier);
    void Key(QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, quint32 scanCode = 0,
             quint32 nativeKey = 0, bool autoRepeat = false);
    void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Key(QEvent::KeyPress, key, mods);
        Key(QEvent::KeyRelease, key, mods);
    }
};

} // namespace view2dtest
