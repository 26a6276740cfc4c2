#include "ViewWindow.h"

#include <QCoreApplication>

#include "platform/ui/IdleFrame.h"

namespace viewtest {

BEGIN_MESSAGE_MAP(CommandFrame, CFrameWnd)
    ON_COMMAND(32788, OnFront)
    ON_COMMAND(32819, OnBack)
    ON_COMMAND(32821, OnBottom)
    ON_COMMAND(32824, OnLeft)
    ON_COMMAND(32825, OnRight)
    ON_COMMAND(32872, OnAxonometric)
    ON_COMMAND(32831, OnZoomAll)
END_MESSAGE_MAP()

ViewWindow::ViewWindow(bool withDesign) {
    platform::KeyState::Reset();
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CModelView);
    ctx.m_pCurrentDoc = &doc;
    frame.LoadFrame(0, WS_OVERLAPPEDWINDOW, nullptr, &ctx);
    view = dynamic_cast<CModelView*>(frame.GetDescendantWindow(AFX_IDW_PANE_FIRST));
    bar.Create(&frame);
    const UINT panes[5] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
    bar.SetIndicators(panes, 5);
    frame.GetSafeWidget()->resize(640, 480);
    frame.ShowWindow(SW_SHOW);
    frame.RecalcLayout();
    frame.InitialUpdateFrame(&doc, TRUE);
    doc.m_pModelView = view;
    view->SetStatusBar(&bar);
    view->SetDocInterface(&doc);
    if (withDesign) doc.State().AdoptModel(doctest::SmallDesign());
    doc.BindViewsToDesign();
}

void ViewWindow::OpenFromFront(std::unique_ptr<qorb::ZModel> model) {
    doc.State().AdoptModel(std::move(model));
    doc.BindViewsToDesign();
    view->SetStandardView(0);
    view->ZoomToModel();
}

ViewWindow::~ViewWindow() {
    if (CWnd::GetCapture()) CWnd::ReleaseCapture();
    doc.m_pModelView = nullptr;
    platform::KeyState::Reset();
}

void ViewWindow::Mouse(QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::MouseButtons held,
                       Qt::KeyboardModifiers mods) {
    QWidget* w = Widget();
    const QPointF local(at);
    QMouseEvent e(type, local, local, w->mapToGlobal(local), button, held, mods);
    QApplication::sendEvent(w, &e);
    // The loop comes round after each event, as between a user's: the frames asked for are drawn.
    platform::ui::DrawPendingFrames();
}

void ViewWindow::Click(Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers mods) {
    Mouse(QEvent::MouseButtonPress, button, at, button, mods);
    Mouse(QEvent::MouseButtonRelease, button, at, Qt::NoButton, mods);
}

void ViewWindow::Key(QEvent::Type type, int key, Qt::KeyboardModifiers mods, quint32 scanCode, quint32 nativeKey,
                     bool autoRepeat) {
    QKeyEvent e(type, key, mods, scanCode, nativeKey, 0, QString(), autoRepeat);
    QApplication::sendEvent(Widget(), &e);
    QCoreApplication::processEvents();
}

} // namespace viewtest
