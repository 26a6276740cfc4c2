// The on-screen road: a real X server (Xvfb), a window with a painted view and an OpenGL view,
// and a screenshot of the screen that shows both.
#include "platform/ui/DC.h"
#include "platform/ui/Frame.h"
#include "platform/ui/GLSurface.h"

#include "UiTestSupport.h"
#include "testsupport/TestHome.h"

#include <GL/gl.h>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class PaintedView : public CView {
public:
    void OnDraw(CDC* pDC) override {
        RECT r;
        GetClientRect(&r);
        pDC->FillSolidRect(&r, RGB(255, 0, 0));
    }
};

class GLScreenView : public CView {
public:
    std::unique_ptr<platform::ui::IGLSurface> surface;
    void OnInitialUpdate() override {
        surface = platform::ui::CreateGLSurface(this, [] {
            glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        });
    }
};

bool HaveProgram(const char* name) {
    std::string out;
    return uitest::Run({"sh", "-c", std::string("command -v ") + name}, &out) == 0;
}

} // namespace

// Runs inside xvfb-run, started by the test below.
TEST(XvfbChild, DISABLED_ShowWindowAndGrabTheScreen) {
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    ASSERT_FALSE(platform::ui::UseOffscreenGL());
    CWnd top;
    ASSERT_TRUE(top.Create(nullptr, "Corvane", 0, CRect(0, 0, 200, 100), nullptr, 0));
    top.GetSafeWidget()->setWindowFlag(Qt::FramelessWindowHint);
    PaintedView painted;
    ASSERT_TRUE(painted.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &top, 1));
    GLScreenView gl;
    ASSERT_TRUE(gl.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(100, 0, 200, 100), &top, 2));
    gl.SendMessage(WM_INITIALUPDATE);
    ASSERT_NE(gl.surface, nullptr);
    EXPECT_FALSE(gl.surface->IsOffscreen());
    top.GetSafeWidget()->move(0, 0);
    top.ShowWindow(SW_SHOW);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top.GetSafeWidget()));
    QTest::qWait(300);

    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QImage shot = screen->grabWindow(0).toImage();
    const QPoint origin = top.GetSafeWidget()->mapToGlobal(QPoint(0, 0));
    const QColor left = shot.pixelColor(origin + QPoint(50, 50));
    const QColor right = shot.pixelColor(origin + QPoint(150, 50));
    if (const char* out = std::getenv("CORVANE_SCREENSHOT")) shot.save(QString::fromUtf8(out));
    EXPECT_EQ(left, QColor(255, 0, 0)) << left.name().toStdString();
    EXPECT_EQ(right, QColor(0, 0, 255)) << right.name().toStdString();
}

TEST(Xvfb, SmallWindowOnARealXServerShowsInAScreenshot) {
    if (!HaveProgram("xvfb-run") || !HaveProgram("Xvfb")) GTEST_SKIP() << "xvfb-run is not installed";
    corvane::testing::ScopedHome home;
    const std::string shot = (home.path() / "screen.png").string();
    std::string out;
    const int rc = uitest::Run({"xvfb-run", "-a", "-s", "-screen 0 320x240x24", uitest::SelfPath(),
                                "--gtest_also_run_disabled_tests",
                                "--gtest_filter=XvfbChild.DISABLED_ShowWindowAndGrabTheScreen"},
                               &out,
                               // The X and GL client libraries unload modules whose allocations leak
                               // checking can no longer name; the child's own code is checked elsewhere.
                               {"QT_QPA_PLATFORM=xcb", "CORVANE_SCREENSHOT=" + shot,
                                "ASAN_OPTIONS=detect_leaks=0:detect_odr_violation=0"},
                               {"EGL_PLATFORM", "CORVANE_OFFSCREEN_GL"});
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
    // The screenshot is a real file of the screen's size.
    QImage img(QString::fromStdString(shot));
    EXPECT_EQ(img.size(), QSize(320, 240));
}
