// On a real X server (Xvfb): the sample design in the design window, a closed curve drawn with the
// curve tool on the bear's front, and its partial length measured through the frame's command. The
// screenshot shows the label "a (b)" in the text's blue right of and below the second click and the
// measured path in blue along the loop.
#include "DesignWindow.h"
#include "XvfbScreen.h"

#include "core/lines/C3DSpline.h"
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

#include <cstdio>
#include <string>

using namespace frametest;
using qorb::Pnt3;

namespace {

constexpr UINT kPartLength = 32860;

QPoint WindowOf(CModelView& v, const Pnt3& p) {
    CScreenProjection proj;
    double x = 0, y = 0, d = 0;
    EXPECT_TRUE(proj.Capture(&v) && proj.Project(p, x, y, d));
    return QPoint(int(x), int(y));
}

// Pure blue pixels of the screenshot in the rectangle.
int BlueIn(const QImage& shot, const QRect& r) {
    return CountIn(shot, r, [](QColor c) { return c.red() < 40 && c.green() < 40 && c.blue() > 200; });
}

} // namespace

TEST(XvfbMeasureChild, DISABLED_PartLengthLabelBesideItsSeam) {
    SampleOnScreen screen;
    ASSERT_TRUE(screen.ok);
    Design& d = screen.d;
    CModelView& v = *d.frame->m_pModelView;
    ASSERT_FALSE(v.GetGL().GetSurface()->IsOffscreen());
    d.frame->ActivateModelPane();
    v.ZoomToModel();  // seen from above
    v.SetRenderMode(1);
    QTest::qWait(300);
    QWidget* pane = v.GetSafeWidget();
    qorb::ZModel* model = d.doc->GetModel();
    ASSERT_NE(model, nullptr);

    // The model's extent on the screen.
    auto extent = [&] {
        QRect box;
        CScreenProjection proj;
        EXPECT_TRUE(proj.Capture(&v));
        const qorb::CToyMesh& mesh = model->Get3DMesh();
        for (int i = 0; i < mesh.GetVSize(); ++i) {
            double x = 0, y = 0, dd = 0;
            if (proj.Project(mesh.GetV(i).Co3d(), x, y, dd)) box |= QRect(int(x), int(y), 1, 1);
        }
        return box;
    };
    const QRect box = extent();
    ASSERT_GT(box.height(), 100);
    ASSERT_TRUE(pane->rect().contains(box)) << box.top() << " " << box.bottom();
    // Four corners of a square on the crown of the head, then back to the first to close the curve.
    const int cx = box.center().x(), cy = box.center().y(), w4 = box.width() / 8;
    const QPoint corners[4] = {{cx - w4, cy - w4}, {cx + w4, cy - w4}, {cx + w4, cy + w4}, {cx - w4, cy + w4}};
    for (const QPoint& c : corners) ASSERT_GE(v.GetEditEngine().PickModelFace(CPoint(c.x(), c.y()), true, 0.001), 0);
    const int splines = model->GetFitsplineVarraySize();
    v.ToggleToolMode(TOOL_CURVE);
    for (const QPoint& c : corners) MoveClick(pane, c);
    MoveClick(pane, corners[0] + QPoint(2, -1));
    ASSERT_EQ(model->GetFitsplineVarraySize(), splines + 1);
    const qorb::C3DSpline& loop = model->GetOneFitSpline(splines);
    ASSERT_EQ(loop.GetMode(), 4u);
    ASSERT_GE(loop.m_ClineIds.size(), 4u);

    // The partial length from a third along the loop's first line to a third along its third (clear of
    // the centre seam over the head).
    ASSERT_TRUE(platform::ExecuteCommand(d.frame.get(), kPartLength));
    ASSERT_EQ(v.GetToolMode(), TOOL_PART_LENGTH);
    const qorb::CSeamLine& net = model->GetCutLine();
    const qorb::C3DLine& l0 = *net.GetCLineById(loop.m_ClineIds[0]);
    const qorb::C3DLine& l2 = *net.GetCLineById(loop.m_ClineIds[2]);
    Pnt3 pa, pb;
    ASSERT_TRUE(l0.GetPointByLength(l0.GetLength() / 3, pa) && l2.GetPointByLength(l2.GetLength() / 3, pb));
    const QPoint first = WindowOf(v, pa), second = WindowOf(v, pb);
    MoveClick(pane, first);
    ASSERT_TRUE(v.m_bMeasureP1);
    MoveClick(pane, second);
    ASSERT_TRUE(v.m_bMeasureP2);
    double a = 0, rest = 0;
    ASSERT_EQ(std::sscanf(v.m_strLengthText.GetString(), "%lf (%lf)", &a, &rest), 2) << v.m_strLengthText.GetString();
    EXPECT_GT(a, 0);
    EXPECT_GT(rest, 0);
    v.Render();
    const QImage shown = Shot();
    if (const char* out = std::getenv("CORVANE_SCREENSHOT")) shown.save(QString::fromUtf8(out));
    v.m_bMeasureTextValid = false;
    v.Render();
    const QImage hidden = Shot();
    v.m_bMeasureTextValid = true;
    v.Render();

    // The label right of and below the second click, nothing of it above.
    const QPoint at = pane->mapToGlobal(second);
    const QRect below(at.x(), at.y(), 220, 60), above(at.x(), at.y() - 60, 220, 55);
    EXPECT_GT(BlueIn(shown, below) - BlueIn(hidden, below), 60);
    EXPECT_EQ(BlueIn(shown, above) - BlueIn(hidden, above), 0);
    // The measured path in blue over the middle of the loop's second line.
    const qorb::C3DLine& l1 = *net.GetCLineById(loop.m_ClineIds[1]);
    Pnt3 m1;
    ASSERT_TRUE(l1.GetPointByLength(l1.GetLength() / 2, m1));
    const QPoint s1 = pane->mapToGlobal(WindowOf(v, m1));
    EXPECT_GT(BlueIn(shown, QRect(s1.x() - 3, s1.y() - 3, 7, 7)), 3);
}

TEST(XvfbMeasure, PartLengthLabelOnScreen) { ExpectSampleChildPasses("XvfbMeasureChild.*"); }
