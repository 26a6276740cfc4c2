#pragma once
// The Xvfb tests' hands and eyes: real mouse events sent to a pane, the whole screen grabbed, the
// pixels of a colour counted in a rectangle or round a circle; and the parent test that runs a
// disabled child test on Xvfb with the sample design.
#include <QApplication>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMainWindow>
#include <QMouseEvent>
#include <QRect>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "DesignWindow.h"
#include "render/tests/WindowPoint.h"
#include "testsupport/ScreenShot.h"
#include "ui/view2d/SeamChartRows.h"
#include "testsupport/TestHome.h"
#include "testsupport/XHands.h"
#include "testsupport/XvfbChild.h"

namespace frametest {

inline void Mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::MouseButtons held) {
    const QPointF local(at);
    QMouseEvent e(type, local, local, w->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A hover and a click, apart in time so that no two clicks make a double click.
inline void MoveClick(QWidget* w, QPoint at) {
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    Mouse(w, QEvent::MouseMove, Qt::NoButton, at, Qt::NoButton);
    Mouse(w, QEvent::MouseButtonPress, Qt::LeftButton, at, Qt::LeftButton);
    Mouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, at, Qt::NoButton);
}

using corvane::testing::ClickAt;
using corvane::testing::ClickMenuItem;
using corvane::testing::DragThrough;
using corvane::testing::MiddleOf;
using corvane::testing::PaneShot;
using corvane::testing::Pointer;
using corvane::testing::PointerTo;
using corvane::testing::PressKeys;
using corvane::testing::Settle;
using corvane::testing::Shot;

// The colours the pane tests look for.
inline bool Red(QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }
inline bool Green(QColor c) { return c.green() > 150 && c.red() < 90 && c.blue() < 90; }
inline bool Blue(QColor c) { return c.blue() > 180 && c.red() < 90 && c.green() < 90; }
inline bool Dark(QColor c) { return c.red() < 70 && c.green() < 70 && c.blue() < 70; }
// Dark enough for an outline drawn over a light sheet.
inline bool Dim(QColor c) { return c.red() < 90 && c.green() < 90 && c.blue() < 90; }

// Pixels of the screenshot in the rectangle (screen coordinates) that pass the test.
inline int CountIn(const QImage& shot, const QRect& r, const std::function<bool(QColor)>& is) {
    int n = 0;
    const QRect a = r.intersected(shot.rect());
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x) n += is(QColor(shot.pixel(x, y)));
    return n;
}

// Degrees of the circle of radius r about c (screen coordinates) with a pixel that passes the test,
// sampled every degree with a pixel of slack either way.
inline int OnCircle(const QImage& shot, QPoint c, double r, const std::function<bool(QColor)>& is) {
    int n = 0;
    for (int k = 0; k < 360; ++k) {
        const double a = k * M_PI / 180;
        bool hit = false;
        for (double dr = -1.5; dr <= 1.5 && !hit; dr += 0.5) {
            const QPoint p(int(std::lround(c.x() + (r + dr) * std::cos(a))), int(std::lround(c.y() - (r + dr) * std::sin(a))));
            hit = shot.rect().contains(p) && is(QColor(shot.pixel(p)));
        }
        n += hit;
    }
    return n;
}

// The window point of a model point in the layout pane.
inline QPoint InLayout(CLayoutView& layout, const qorb::Pnt3& p) { return rendertest::WindowPoint(layout, p); }

// The middle of a pattern's outline box.
inline qorb::Pnt3 Centre(const qorb::CPattern& p) {
    const SeamChartBox b = SeamChartBoxOf(p.m_SplineVarray);
    return qorb::Pnt3((b.left + b.right) / 2, (b.top + b.bottom) / 2, 0);
}

// The design window pinned to the screen's corner with the sample design opened in it, as a user sees
// it after opening the sample (the child halves below); ok tells whether all of that worked.
struct SampleOnScreen {
    corvane::testing::ScopedHome home;
    MainWindow mw{1000, 760};
    QWidget* top = mw.PinToScreenCorner();
    Design d{mw};
    bool ok = false;
    SampleOnScreen() {
        if (QGuiApplication::platformName() != "xcb" || !d.ok) return;
        d.frame->InitialUpdateFrame(d.doc.get(), TRUE);  // as the document template does
        if (!QTest::qWaitForWindowExposed(top)) return;
        QTest::qWait(300);
        ok = CSysManager::GetInstance()->LoadScene(CString(std::string(CORVANE_SOURCE_DIR) + "/samples/bear.wy"));
        CSysManager::GetInstance()->ClearCurFile();
    }
};

// The parent half of an Xvfb test on the sample design: runs the disabled child tests of filter on a
// 1024 x 768 screen, passing $CORVANE_SCREENSHOT on; skipped without xvfb-run or the sample.
inline void ExpectSampleChildPasses(const QString& filter) {
    if (!corvane::testing::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    if (!std::filesystem::exists(std::string(CORVANE_SOURCE_DIR) + "/samples/bear.wy"))
        GTEST_SKIP() << "no sample design in this tree";
    std::vector<std::pair<QString, QString>> extra;
    if (const char* out = std::getenv("CORVANE_SCREENSHOT")) extra.emplace_back("CORVANE_SCREENSHOT", out);
    corvane::testing::ExpectXvfbChildPasses(filter, "1024x768x24", extra);
}

} // namespace frametest
