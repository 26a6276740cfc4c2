// On a real X server (Xvfb): the sample design in the design window, the rotate tool chosen through
// the frame's command and the bear clicked. The screenshot shows the rotate gizmo over the bear: the
// black outline ring, the cyan screen ring outside it and the axis half rings; hovering the screen
// ring turns it black.
#include "DesignWindow.h"
#include "XvfbScreen.h"

#include "platform/CmdTarget.h"
#include "platform/ui/GLSurface.h"
#include "testsupport/TestHome.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/edit3d/ScreenProjection.h"
#include "ui/view3d/ModelView.h"

#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace frametest;
using qorb::Pnt3;

namespace {

constexpr UINT kModelRotate = 33133;

bool Black(QColor c) { return c.red() < 40 && c.green() < 40 && c.blue() < 40; }
bool Cyan(QColor c) { return c.red() < 60 && c.green() > 190 && c.blue() > 190; }
bool GizmoRed(QColor c) { return c.red() > 190 && c.green() < 60 && c.blue() < 60; }
bool GizmoGreen(QColor c) { return c.green() > 190 && c.red() < 60 && c.blue() < 60; }
bool GizmoBlue(QColor c) { return c.blue() > 190 && c.red() < 60 && c.green() < 60; }

} // namespace

TEST(XvfbRotateGizmoChild, DISABLED_RotateGizmoOverTheBear) {
    SampleOnScreen screen;
    ASSERT_TRUE(screen.ok);
    Design& d = screen.d;
    CModelView& v = *d.frame->m_pModelView;
    ASSERT_FALSE(v.GetGL().GetSurface()->IsOffscreen());
    d.frame->ActivateModelPane();
    v.SetStandardView(0);
    v.ZoomToModel();
    QTest::qWait(300);
    QWidget* pane = v.GetSafeWidget();
    qorb::ZModel* model = d.doc->GetModel();
    ASSERT_NE(model, nullptr);

    // The bear as wires, before the tool.
    const QImage still = Shot();
    ASSERT_TRUE(platform::ExecuteCommand(d.frame.get(), kModelRotate));
    ASSERT_EQ(v.GetToolMode(), TOOL_MODEL_ROTATE);
    // A click on the bear where the pane shows it chooses its part.
    const QPoint on = pane->rect().center();
    ASSERT_GE(v.GetEditEngine().PickModelFace(CPoint(on.x(), on.y()), true, 0.001), 0);
    Mouse(pane, QEvent::MouseMove, Qt::NoButton, on, Qt::NoButton);
    Mouse(pane, QEvent::MouseButtonPress, Qt::LeftButton, on, Qt::LeftButton);
    Mouse(pane, QEvent::MouseButtonRelease, Qt::LeftButton, on, Qt::NoButton);
    ASSERT_TRUE(v.m_bTransformTarget);
    Mouse(pane, QEvent::MouseMove, Qt::NoButton, QPoint(3, 3), Qt::NoButton);
    ASSERT_EQ(v.m_nGizmoHandle, -1);
    v.Render();
    const QImage shot = Shot();
    if (const char* out = std::getenv("CORVANE_SCREENSHOT")) shot.save(QString::fromUtf8(out));

    // The gizmo's centre and ring radius on the screen.
    CScreenProjection proj;
    double x = 0, y = 0, depth = 0;
    ASSERT_TRUE(proj.Capture(&v) && proj.Project(v.m_TransformCenter, x, y, depth));
    const QPoint g = pane->mapToGlobal(QPoint(int(std::lround(x)), int(std::lround(y))));
    const double perPixel = 2 * v.GetViewSize() / v.GetGL().Width();
    const double R = 150 * v.GizmoUnit() / perPixel;
    ASSERT_GT(R, 30);
    // The outline ring: black all round but where the axes and the blue ring cross it, where the
    // wires left gaps before.
    EXPECT_GT(OnCircle(shot, g, R, Black), 310);
    EXPECT_LT(OnCircle(still, g, R, Black), 300);
    EXPECT_GT(OnCircle(shot, g, 1.2 * R, Cyan), 300);
    // The half rings about the axes (two seen edge-on as lines through the centre in this view).
    EXPECT_GT(OnCircle(shot, g, 0.5 * R, GizmoRed) + OnCircle(shot, g, 0.5 * R, GizmoGreen) + OnCircle(shot, g, R, GizmoBlue) +
                  OnCircle(shot, g, R, GizmoRed) + OnCircle(shot, g, R, GizmoGreen),
              2);

    // The screen ring hovered: drawn in black, no cyan left.
    const QPoint ring = pane->mapFromGlobal(g) + QPoint(int(std::lround(1.2 * R)), 0);
    Mouse(pane, QEvent::MouseMove, Qt::NoButton, ring, Qt::NoButton);
    ASSERT_EQ(v.m_nGizmoHandle, 3);
    v.Render();
    const QImage hovered = Shot();
    EXPECT_GT(OnCircle(hovered, g, 1.2 * R, Black), 340);
    EXPECT_LT(OnCircle(still, g, 1.2 * R, Black), 300);
    EXPECT_LT(OnCircle(hovered, g, 1.2 * R, Cyan), 5);
    Mouse(pane, QEvent::MouseButtonRelease, Qt::RightButton, ring, Qt::NoButton);
    EXPECT_EQ(v.GetToolMode(), TOOL_NONE);
}

TEST(XvfbRotateGizmo, RotateGizmoOnScreen) { ExpectSampleChildPasses("XvfbRotateGizmoChild.*"); }
