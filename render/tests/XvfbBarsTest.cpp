// On a real X server (Xvfb): a design window with its two toolbars and a splitter, and a screenshot
// compared with where the layout says the button images, the panes and the active pane's frame are.
#include "BarTestFrames.h"

#include "testsupport/TestHome.h"
#include "testsupport/XvfbChild.h"

#include <QAction>
#include <QCursor>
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

const QPoint s_awayFromBars(600, 400);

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
    QCursor::setPos(s_awayFromBars);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    QTest::qWait(400);
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    if (const char* out = std::getenv("CORVANE_SCREENSHOT")) shot.save(QString::fromUtf8(out));

    // Both bars on the top row, the measurement bar after the main one.
    const QPoint mainAt = Bar(f->mainBar)->mapToGlobal(QPoint(0, 0));
    const QPoint measureAt = Bar(f->measureBar)->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(mainAt.y(), measureAt.y());
    EXPECT_GE(measureAt.x(), mainAt.x() + Bar(f->mainBar)->width());

    // How much of button i's image from the list shows where the bar put the button.
    auto shown = [](const QImage& shot, CMyToolBar& bar, int i, const CImageList& list) {
        int k = 0;
        for (int j = 0; j < i; ++j) k += bar.GetAction(j) ? 1 : 0;
        CRect r;
        bar.GetItemRect(i, &r);
        const QPoint centre = Bar(bar)->mapToGlobal(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        // The style centres the icon; allow it a pixel either way.
        double best = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                best = std::max(best, Matching(shot, list.GetImage(k), centre - QPoint(16, 16) + QPoint(dx, dy)));
        return best;
    };
    // At rest every button shows its lightened image.
    for (CMyToolBar* bar : {&f->mainBar, &f->measureBar})
        for (int i = 0; i < bar->GetCount(); ++i)
            if (bar->GetAction(i)) {
                EXPECT_GT(shown(shot, *bar, i, bar->GetNormalImages()), 0.98) << bar->GetDlgCtrlID() << " " << i;
            }

    // Under the mouse a button shows the full-colour image; its neighbours stay at rest.
    CRect first;
    f->mainBar.GetItemRect(0, &first);
    QCursor::setPos(Bar(f->mainBar)->mapToGlobal(QPoint((first.left + first.right) / 2, (first.top + first.bottom) / 2)));
    QTest::qWait(400);
    const QImage hover = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    EXPECT_GT(shown(hover, f->mainBar, 0, f->mainBar.GetHotImages()), 0.98);
    EXPECT_LT(shown(hover, f->mainBar, 0, f->mainBar.GetNormalImages()), 0.9);
    EXPECT_GT(shown(hover, f->mainBar, 2, f->mainBar.GetNormalImages()), 0.98);

    // Commands without a handler are disabled by the idle pass: every button shows its disabled image.
    QCursor::setPos(s_awayFromBars);
    mw.main.OnIdleUpdateCmdUI();
    QTest::qWait(400);
    const QImage idle = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    for (CMyToolBar* bar : {&f->mainBar, &f->measureBar})
        for (int i = 0; i < bar->GetCount(); ++i)
            if (bar->GetAction(i)) {
                EXPECT_FALSE(bar->GetAction(i)->isEnabled());
                EXPECT_GT(shown(idle, *bar, i, bar->GetDisabledImages()), 0.98) << bar->GetDlgCtrlID() << " " << i;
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
    if (!corvane::testing::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    corvane::testing::ScopedHome home;
    const QString shot = QString::fromStdString((home.path() / "screen.png").string());
    corvane::testing::ExpectXvfbChildPasses("XvfbBarsChild.DISABLED_DesignWindowWithTwoBarsAndASplitter",
                                            "1024x768x24", {{"CORVANE_SCREENSHOT", shot}});
    EXPECT_EQ(QImage(shot).size(), QSize(1024, 768));
}
