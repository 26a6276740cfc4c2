// On a real X server (Xvfb): two seam ends that meet are dragged together in the design window's 3D
// pane, and a screenshot taken while the button is held shows both lines rebuilt to the cursor in the
// preview and one blue length label beside each line's fixed end.
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "DesignWindow.h"
#include "XvfbScreen.h"
#include "platform/ui/GLSurface.h"
#include "testsupport/ScreenShot.h"
#include "testsupport/TestHome.h"
#include "testsupport/XvfbChild.h"
#include "ui/edit3d/ScreenProjection.h"
#include "ui/edit3d/tests/LineMakingFixture.h"
#include "ui/view3d/ModelView.h"

using namespace frametest;
using qorb::Pnt3;

namespace {

void Send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(XvfbIdleDragChild, DISABLED_TwoEndsDraggedShowTheirLinesAndLabels) {
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    corvane::testing::ScopedHome home;
    MainWindow mw(1000, 760);
    QWidget* top = mw.PinToScreenCorner();
    Design d(mw);
    ASSERT_TRUE(d.ok);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    QTest::qWait(300);
    CModelView* v = d.frame->m_pModelView;
    auto model = std::make_unique<qorb::ZModel>();
    model->SetZModelMesh(linetest::FlatGrid());
    d.doc->State().AdoptModel(std::move(model));
    d.doc->BindViewsToDesign();
    if (v->GetEditEngine().m_pDoc != d.doc.get()) v->BindToDesign();
    d.frame->ActivateModelPane();
    v->SetStandardView(0);
    v->ZoomToModel();
    ASSERT_EQ(v->GetGL().Initialized(), 1);
    ASSERT_FALSE(v->GetGL().GetSurface()->IsOffscreen());
    v->m_bShowMeasureWhileMoving = v->m_bShowLengthWhileMoving = true;
    qorb::ZModel& m = *d.doc->GetModel();
    CModelEditEngine& e = v->GetEditEngine();
    auto line = [&](Pnt3 a, Pnt3 b) {
        int fb = linetest::FaceAt(m.Get3DMesh(), b.x, b.y);
        return e.CreateStraightCLine(linetest::FaceAt(m.Get3DMesh(), a.x, a.y), a, fb, b, b, 0, 0, false, Pnt3());
    };
    const Pnt3 joint(20.4, 0.7, 0), fixed0(-60.3, 0.7, 0), fixed1(20.4, 60.3, 0);
    ASSERT_TRUE(line(fixed0, joint));
    ASSERT_TRUE(line(fixed1, joint));
    auto screen = [&](const Pnt3& p) {
        CScreenProjection proj;
        double x = 0, y = 0, depth = 0;
        EXPECT_TRUE(proj.Capture(v) && proj.Project(p, x, y, depth));
        return QPoint(int(x), int(y));
    };
    QWidget* w = v->GetSafeWidget();
    const QPoint from = screen(joint), to = screen(Pnt3(55.6, -40.3, 0));
    Send(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(e.m_selCtrlPtIds.size(), 2u);
    QTest::qWait(200);
    v->Render();
    // Before any move: no preview.
    const QImage still = corvane::testing::ScreenShot(200);
    for (int k = 1; k <= 6; ++k) Send(w, QEvent::MouseMove, from + (to - from) * k / 6, Qt::NoButton, Qt::LeftButton);
    QTest::qWait(200);
    v->Render();
    const QImage shot = corvane::testing::ScreenShot(200);
    ASSERT_EQ(v->m_LengthLabels.size(), 2u);
    if (const char* out = std::getenv("CORVANE_SCREENSHOT")) shot.save(QString::fromUtf8(out));
    Send(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);

    const QPoint origin = w->mapToGlobal(QPoint(0, 0));
    auto dark = [](QColor c) { return std::max({c.red(), c.green(), c.blue()}) < 110; };
    auto blue = [](QColor c) { return c.blue() > 180 && c.red() < 90 && c.green() < 90; };
    for (const Pnt3& f : {fixed0, fixed1}) {
        // The preview line from the fixed end to the cursor: pixels along it that were light before
        // the move and are dark now.
        int drawn = 0;
        const QPoint a = origin + screen(f), b = origin + to;
        for (int k = 10; k <= 90; ++k) {
            const QPoint p = a + (b - a) * k / 100;
            bool hit = false;
            for (int dy = -1; dy <= 1 && !hit; ++dy)
                for (int dx = -1; dx <= 1 && !hit; ++dx) {
                    const QPoint q = p + QPoint(dx, dy);
                    hit = dark(QColor(shot.pixel(q))) && !dark(QColor(still.pixel(q)));
                }
            drawn += hit;
        }
        EXPECT_GT(drawn, 50);
        // One label beside the fixed end, below and to the right of it.
        const QPoint at = origin + screen(f);
        EXPECT_GT(CountIn(shot, QRect(at - QPoint(4, 4), QSize(140, 70)), blue), 15);
    }
}

TEST(XvfbIdleDrag, TwoEndsDraggedOnScreen) {
    if (!corvane::testing::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    std::vector<std::pair<QString, QString>> extra;
    if (const char* out = std::getenv("CORVANE_SCREENSHOT")) extra.emplace_back("CORVANE_SCREENSHOT", out);
    corvane::testing::ExpectXvfbChildPasses("XvfbIdleDragChild.*", "1024x768x24", extra);
}
