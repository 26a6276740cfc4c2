// On a real X server (Xvfb): a design window with its two toolbars and a splitter, and a screenshot
// compared with where the layout says the button images, the panes and the active pane's frame are.
#include "BarTestFrames.h"

#include "testsupport/TestHome.h"

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace bartest;

namespace {

QToolBar* Bar(CWnd& w) { return qobject_cast<QToolBar*>(w.GetSafeWidget()); }

// Share of the image's opaque pixels that the screenshot shows unchanged at topLeft.
double Matching(const QImage& shot, const QImage& image, QPoint topLeft) {
    int opaque = 0, same = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) != 255) continue;
            ++opaque;
            if ((shot.pixel(topLeft + QPoint(x, y)) & 0xFFFFFF) == (p & 0xFFFFFF)) ++same;
        }
    return opaque ? double(same) / opaque : 0.0;
}

} // namespace

TEST(XvfbBarsChild, DISABLED_DesignWindowWithTwoBarsAndASplitter) {
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    MainWindow mw;
    QWidget* top = mw.main.GetSafeWidget();
    top->setWindowFlag(Qt::FramelessWindowHint);
    top->setGeometry(0, 0, 900, 600);
    mw.main.ShowWindow(SW_SHOW);
    auto f = mw.OpenDesign(true);
    ASSERT_NE(f, nullptr);
    f->SetActiveView(static_cast<CView*>(f->split.GetPane(0, 0)));
    mw.main.RecalcLayout();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    QTest::qWait(400);
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    if (const char* out = std::getenv("CORVANE_SCREENSHOT")) shot.save(QString::fromUtf8(out));

    // Both bars on the top row, the measurement bar after the main one.
    const QPoint mainAt = Bar(f->mainBar)->mapToGlobal(QPoint(0, 0));
    const QPoint measureAt = Bar(f->measureBar)->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(mainAt.y(), measureAt.y());
    EXPECT_GE(measureAt.x(), mainAt.x() + Bar(f->mainBar)->width());

    // Every button shows its resting (lightened) image where its bar put it.
    for (CMyToolBar* bar : {&f->mainBar, &f->measureBar}) {
        int k = 0;
        for (int i = 0; i < bar->GetCount(); ++i) {
            QAction* a = bar->GetAction(i);
            if (!a) continue;
            CRect r;
            bar->GetItemRect(i, &r);
            const QPoint centre = Bar(*bar)->mapToGlobal(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
            const QImage normal = bar->GetNormalImages().GetImage(k);
            // The style centres the icon; allow it a pixel either way.
            double best = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    best = std::max(best, Matching(shot, normal, centre - QPoint(16, 16) + QPoint(dx, dy)));
            EXPECT_GT(best, 0.98) << bar->GetDlgCtrlID() << " button " << i;
            ++k;
        }
    }

    // The panes where the splitter put them, the active one framed in yellow.
    ST_SplitterWnd& s = f->split;
    const QPoint origin = s.GetSafeWidget()->mapToGlobal(QPoint(0, 0));
    const CRect left = s.GetPaneRect(0, 0), right = s.GetPaneRect(0, 1);
    ASSERT_GT(left.Width(), 20);
    ASSERT_GT(right.Width(), 20);
    EXPECT_EQ(left.Width(), 150);
    auto at = [&](int x, int y) { return shot.pixelColor(origin + QPoint(x, y)); };
    const int midY = (left.top + left.bottom) / 2;
    EXPECT_EQ(at((left.left + left.right) / 2, midY), QColor(255, 0, 0));
    EXPECT_EQ(at((right.left + right.right) / 2, midY), QColor(0, 0, 255));
    EXPECT_EQ(at(left.right, midY), QColor(255, 255, 0));
    EXPECT_EQ(at(left.right + 1, midY), QColor(255, 255, 0));
    EXPECT_NE(at(right.left - 2, midY), QColor(255, 255, 0));
}

TEST(XvfbBars, DesignWindowOnARealXServerMatchesItsLayout) {
    const QString xvfbRun = QStandardPaths::findExecutable("xvfb-run");
    if (xvfbRun.isEmpty() || QStandardPaths::findExecutable("Xvfb").isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed";
    corvane::testing::ScopedHome home;
    const QString shot = QString::fromStdString((home.path() / "screen.png").string());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("CORVANE_SCREENSHOT", shot);
    // The X client libraries unload modules whose allocations leak checking can no longer name.
    env.insert("ASAN_OPTIONS", "detect_leaks=0:detect_odr_violation=0");
    env.remove("EGL_PLATFORM");
    env.remove("CORVANE_OFFSCREEN_GL");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(xvfbRun, {"-a", "-s", "-screen 0 1024x768x24", QCoreApplication::applicationFilePath(),
                          "--gtest_also_run_disabled_tests",
                          "--gtest_filter=XvfbBarsChild.DISABLED_DesignWindowWithTwoBarsAndASplitter"});
    ASSERT_TRUE(child.waitForStarted(30000));
    ASSERT_TRUE(child.waitForFinished(300000));
    const std::string out = child.readAll().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
    EXPECT_EQ(QImage(shot).size(), QSize(1024, 768));
}
