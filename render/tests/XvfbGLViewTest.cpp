// On a real X server (Xvfb): the same view code draws into an on-screen OpenGL widget and picks
// through its selection buffer there; its frames are drawn when the loop is idle, a repaint of the
// window shows the frame the widget keeps.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

#include "platform/ui/GLSurface.h"
#include "platform/ui/Wnd.h"
#include "render/GLView.h"
#include "testsupport/XvfbChild.h"

namespace {

// Clears to a colour and draws a named square in the middle.
class ColourView : public CGLView {
public:
    void DrawFrame() override {
        ++frames;
        m_gl.BeginScene();
        SetProjection();
        SetModelView();
        glClearColor(red, 0.5f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Square();
        m_gl.Flip();
        m_gl.EndScene();
    }
    void Square() {
        glLoadName(77);
        glColor3f(1, 1, 0);
        glBegin(GL_QUADS);
        glVertex3d(-50, -50, 0);
        glVertex3d(50, -50, 0);
        glVertex3d(50, 50, 0);
        glVertex3d(-50, 50, 0);
        glEnd();
    }
    int frames = 0;
    float red = 0;
};

} // namespace

TEST(XvfbGLViewChild, DISABLED_ViewDrawsAndPicksOnScreen) {
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    CWnd top;
    ASSERT_TRUE(top.Create(nullptr, "gl view", 0, CRect(0, 0, 400, 300), nullptr, 0));
    top.GetSafeWidget()->setWindowFlag(Qt::FramelessWindowHint);
    top.GetSafeWidget()->setGeometry(0, 0, 400, 300);
    ColourView view;
    ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &top, 1));
    // As a frame does: the initial update before the window shows, so the context comes later.
    view.SendMessage(WM_INITIALUPDATE);
    EXPECT_TRUE(view.GetGL().IsPending());
    top.ShowWindow(SW_SHOW);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top.GetSafeWidget()));
    QTest::qWait(200);
    ASSERT_EQ(view.GetGL().Initialized(), 1);
    EXPECT_FALSE(view.GetGL().IsPending());
    ASSERT_FALSE(view.GetGL().GetSurface()->IsOffscreen());
    view.Render();
    QTest::qWait(300);
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    EXPECT_EQ(QColor(shot.pixel(20, 20)).rgb() & 0xFFFFFF, QColor(0, 128, 255).rgb() & 0xFFFFFF);
    EXPECT_EQ(QColor(shot.pixel(200, 150)).rgb() & 0xFFFFFF, QColor(255, 255, 0).rgb() & 0xFFFFFF);

    // A repaint of the window shows the frame the widget keeps and draws none.
    const int frames = view.frames;
    top.GetSafeWidget()->repaint();
    view.GetSafeWidget()->repaint();
    QTest::qWait(200);
    EXPECT_EQ(view.frames, frames);
    const QImage again = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    EXPECT_EQ(QColor(again.pixel(20, 20)).rgb() & 0xFFFFFF, QColor(0, 128, 255).rgb() & 0xFFFFFF);
    // Changes asked for together are one frame, drawn when the loop is idle and shown on screen.
    view.red = 1;
    for (int i = 0; i < 5; ++i) view.Render();
    EXPECT_EQ(view.frames, frames);
    QTest::qWait(300);
    EXPECT_EQ(view.frames, frames + 1);
    const QImage changed = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    EXPECT_EQ(QColor(changed.pixel(20, 20)).rgb() & 0xFFFFFF, QColor(255, 128, 255).rgb() & 0xFFFFFF);
    // The picture read back is the one shown.
    const std::vector<std::uint8_t> px = view.GetGL().GetSurface()->ReadPixels();
    ASSERT_EQ(px.size(), size_t(400) * 300 * 4);
    EXPECT_EQ(px[(20 * 400 + 20) * 4], 255);
    EXPECT_EQ(view.frames, frames + 1);

    view.SetIdentityView();
    view.BeginPicking(CPoint(200, 150), 3);
    view.Square();
    EXPECT_EQ(view.EndPicking(), 77);
    view.BeginPicking(CPoint(20, 20), 3);
    view.Square();
    EXPECT_EQ(view.EndPicking(), -1);
}

TEST(XvfbGLView, OnScreenViewDrawsAndPicks) {
    if (!corvane::testing::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    corvane::testing::ExpectXvfbChildPasses("XvfbGLViewChild.*", "800x600x24");
}
