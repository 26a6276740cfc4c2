#include "PatViewWindow.h"

#include <QCoreApplication>

#include "platform/KeyState.h"
#include "platform/ui/IdleFrame.h"

namespace view2dtest {

std::string SamplePath() { return std::string(CORVANE_SOURCE_DIR) + "/samples/bear.wy"; }

PatViewWindow::PatViewWindow() {
    platform::KeyState::Reset();
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CModelView);
    ctx.m_pCurrentDoc = &doc;
    frame.LoadFrame(0, WS_OVERLAPPEDWINDOW, nullptr, &ctx);
    modelView = dynamic_cast<CModelView*>(frame.GetDescendantWindow(AFX_IDW_PANE_FIRST));
    frame.GetSafeWidget()->resize(1000, 500);
    frame.ShowWindow(SW_SHOW);
    frame.RecalcLayout();
    view->SetDocument(&doc);
    view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 500, 500), &frame, AFX_IDW_PANE_FIRST + 1);
    frame.InitialUpdateFrame(&doc, TRUE);
    view->SendMessage(WM_INITIALUPDATE);
    // The 2D view where the pointer of the offscreen screen rests, so its cursor is the one shown.
    view->MoveWindow(0, 0, 500, 500);
    modelView->MoveWindow(500, 0, 500, 500);
    // As the design window binds its panes.
    doc.m_pModelView = modelView;
    doc.m_pPatView = view;
    modelView->m_pPatView = view;
    view->modelView = modelView;
    view->editEngine.Init(&doc, view);
    frame.SetActiveView(view);
}

bool PatViewWindow::Open() {
    const bool ok = sys->LoadScene(CString(SamplePath()));
    sys->ClearCurFile();
    return ok && doc.GetModel();
}

PatViewWindow::~PatViewWindow() {
    if (CWnd::GetCapture()) CWnd::ReleaseCapture();
    doc.m_pModelView = nullptr;
    doc.m_pPatView = nullptr;
    modelView->m_pPatView = nullptr;
    view->DestroyWindow();
    owned.reset();
    platform::KeyState::Reset();
}

void PatViewWindow::Mouse(QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::MouseButtons held,
                          Qt::KeyboardModifiers mods) {
    QWidget* w = Widget();
    const QPointF local(at);
    QMouseEvent e(type, local, local, w->mapToGlobal(local), button, held, mods);
    QApplication::sendEvent(w, &e);
    // The loop comes round after each event, as between a user's: the frames asked for are drawn.
    platform::ui::DrawPendingFrames();
}

void PatViewWindow::Key(QEvent::Type type, int key, Qt::KeyboardModifiers mods, quint32 scanCode, quint32 nativeKey,
                        bool autoRepeat) {
    QKeyEvent e(type, key, mods, scanCode, nativeKey, 0, QString(), autoRepeat);
    QApplication::sendEvent(Widget(), &e);
    QCoreApplication::processEvents();
}

} // namespace view2dtest
