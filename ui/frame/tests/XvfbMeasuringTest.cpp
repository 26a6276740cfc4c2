// On a real X server (Xvfb), the measuring tools of the sample used by the X server's own pointer: on
// the 2D pane the ruler's line follows the pointer from its first point and keeps its length once the
// second is clicked, the three-point angle shows its angle at the third click, and the partial length
// takes both its ends; on the 3D pane the ruler draws its line, and Esc takes the line and its label
// away. Each is checked on the screenshot's pixels and against the geometry of the clicks.
#include "DesignWindow.h"
#include "UserHands.h"
#include "XvfbScreen.h"

#include "model/ZModel.h"
#include "platform/ui/GLSurface.h"
#include "ui/view2d/PatView.h"
#include "ui/view2d/tests/PatViewFrame.h"
#include "ui/view3d/ModelView.h"

#include <QImage>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

using namespace frametest;

namespace {

// How many of the points along a to b (screen coordinates, the ends left out) have a pixel within a
// pixel of them that passes the test in shot and did not in before.
int NewAlong(const QImage& shot, const QImage& before, QPoint a, QPoint b, const std::function<bool(QColor)>& is) {
    int n = 0;
    for (int k = 2; k <= 8; ++k) {
        const QPoint p = a + (b - a) * (k / 10.0);
        const QRect near(p.x() - 1, p.y() - 1, 3, 3);
        n += CountIn(shot, near, is) > CountIn(before, near, is);
    }
    return n;
}

// Dark pixels (text) that were not there before, in the box beside a point.
int NewTextBeside(const QImage& shot, const QImage& before, QPoint at) {
    const QRect box(at.x() - 10, at.y() - 30, 90, 50);
    return CountIn(shot, box, Dark) - CountIn(before, box, Dark);
}

double Degrees(QPoint a, QPoint vertex, QPoint b) {
    const double u = std::atan2(a.y() - vertex.y(), a.x() - vertex.x()), w = std::atan2(b.y() - vertex.y(), b.x() - vertex.x());
    double d = std::fabs(u - w) * 180 / M_PI;
    return d > 180 ? 360 - d : d;
}

} // namespace

TEST(XvfbMeasuringChild, DISABLED_MeasuringToolsFinishOnBothPanes) {
    SampleOnScreen screen;
    ASSERT_TRUE(screen.ok);
    Design& d = screen.d;
    CPatView& pat = *d.frame->m_pPatView;
    CModelView& v = *d.frame->m_pModelView;
    ASSERT_FALSE(pat.GetGL().GetSurface()->IsOffscreen());
    d.doc->unit = 0;  // centimetres
    d.doc->precision = 2;
    qorb::ZModel& model = *d.doc->GetModel();
    QWidget* sheet = pat.GetSafeWidget();
    CToolBar& bar = d.frame->m_wndMeasureToolBar;
    auto tool = [&](UINT id) { return ClickAt(MiddleOf(hands::ToolButton(bar, id))); };
    auto on = [&](QWidget* w, int x, int y) { return w->mapToGlobal(QPoint(x, y)); };

    // The pieces laid out in the 2D pane.
    ASSERT_TRUE(ClickAt(on(sheet, 40, 40)));
    ASSERT_TRUE(ClickMenuItem(screen.mw.main, "纸样（&P）", 33191));
    ASSERT_TRUE(d.frame->IsPatPaneActive());
    const int W = sheet->width(), H = sheet->height();
    const qorb::Pnt3 o = view2dtest::WindowOf(pat, qorb::Pnt3(0, 0, 0)), x100 = view2dtest::WindowOf(pat, qorb::Pnt3(100, 0, 0));
    const double pixelsPerCm = std::hypot(x100.x - o.x, x100.y - o.y) / 10;
    ASSERT_GT(pixelsPerCm, 0.5);

    {
        SCOPED_TRACE("2D ruler");
        ASSERT_TRUE(tool(32893));
        ASSERT_EQ(pat.GetToolMode(), 30);
        const QPoint a = on(sheet, W / 4, H * 3 / 4), b = on(sheet, W / 2, H * 3 / 4 - 60), c = on(sheet, W * 3 / 4, H / 4);
        PointerTo(a);
        const QImage bare = Shot();
        ASSERT_TRUE(ClickAt(a));
        ASSERT_TRUE(PointerTo(b));
        const QImage following = Shot();
        EXPECT_GE(NewAlong(following, bare, a, b, Red), 6);
        ASSERT_TRUE(ClickAt(b));
        ASSERT_TRUE(PointerTo(c));
        const QImage measured = Shot();
        if (const char* out = std::getenv("CORVANE_SCREENSHOT")) measured.save(QString::fromUtf8(out) + ".ruler2d.png");
        EXPECT_GE(NewAlong(measured, bare, a, b, Red), 6);
        EXPECT_LE(NewAlong(measured, bare, b, c, Red), 1);  // the line stays with its second point
        const double clicked = std::hypot(b.x() - a.x(), b.y() - a.y()) / pixelsPerCm;
        EXPECT_NEAR(std::atof(pat.measureText.GetString()), clicked, 0.03 * clicked) << pat.measureText.GetString();
        EXPECT_GT(NewTextBeside(measured, bare, b), 20);
        ASSERT_TRUE(PressKeys("Escape"));
    }
    {
        SCOPED_TRACE("three-point angle");
        ASSERT_TRUE(tool(32859));
        ASSERT_EQ(pat.GetToolMode(), 10);
        const QPoint a = on(sheet, W / 5, H * 4 / 5), vertex = on(sheet, W / 2, H * 3 / 5), b = on(sheet, W * 3 / 5, H * 4 / 5);
        PointerTo(a);
        const QImage bare = Shot();
        for (QPoint p : {a, vertex, b}) ASSERT_TRUE(ClickAt(p));
        const QImage measured = Shot();
        if (const char* out = std::getenv("CORVANE_SCREENSHOT")) measured.save(QString::fromUtf8(out) + ".angle2d.png");
        EXPECT_NEAR(std::atof(pat.measureText.GetString()), Degrees(a, vertex, b), 1.0) << pat.measureText.GetString();
        EXPECT_GE(NewAlong(measured, bare, a, vertex, Red), 6);
        EXPECT_GE(NewAlong(measured, bare, vertex, b, Red), 6);
        EXPECT_GT(NewTextBeside(measured, bare, b), 20);
        ASSERT_TRUE(PressKeys("Escape"));
    }
    {
        SCOPED_TRACE("partial length");
        // The piece's line of most segments, not a straight one.
        const auto& lines = model.GetUnwrappedMesh(0)->GetLineArr();
        const qorb::CLineArray2D& line = *std::max_element(lines.begin(), lines.end(),
            [](const auto& a, const auto& b) { return a.segments.size() < b.segments.size(); });
        ASSERT_GT(line.segments.size(), 12u);
        auto ofSegment = [&](size_t k) {
            const qorb::Pnt4& s = line.segments[k];
            const qorb::Pnt3 w = view2dtest::WindowOf(pat, qorb::Pnt3((s.x + s.z) / 2, (s.y + s.w) / 2, 0));
            return on(sheet, int(std::lround(w.x)), int(std::lround(w.y)));
        };
        ASSERT_TRUE(tool(32860));
        ASSERT_EQ(pat.GetToolMode(), 11);
        const QPoint first = ofSegment(line.segments.size() / 6), second = ofSegment(line.segments.size() / 3);
        // The first click on the line picks it, the clicks on it then place the ends.
        for (int k = 0; k < 3 && !pat.measure.linePointSet[0]; ++k) ASSERT_TRUE(ClickAt(first));
        ASSERT_TRUE(pat.measure.linePointSet[0]);
        ASSERT_TRUE(ClickAt(second));
        EXPECT_TRUE(pat.measure.linePointSet[1]);
        EXPECT_GT(std::atof(pat.measureText.GetString()), 0.5) << pat.measureText.GetString();
        ASSERT_TRUE(PressKeys("Escape"));
    }
    {
        SCOPED_TRACE("3D ruler");
        QWidget* pane = v.GetSafeWidget();
        ASSERT_TRUE(ClickAt(on(pane, 60, 60)));
        ASSERT_TRUE(tool(32893));
        ASSERT_EQ(v.GetToolMode(), TOOL_RULER);
        const QPoint a = on(pane, pane->width() / 2 - 70, pane->height() / 2 - 20),
                     b = on(pane, pane->width() / 2 + 10, pane->height() / 2 + 60);
        PointerTo(on(pane, 60, 60));
        const QImage bare = Shot();
        ASSERT_TRUE(ClickAt(a));
        ASSERT_TRUE(ClickAt(b));
        PointerTo(on(pane, 60, 60));
        const QImage measured = Shot();
        if (const char* out = std::getenv("CORVANE_SCREENSHOT")) measured.save(QString::fromUtf8(out) + ".ruler3d.png");
        EXPECT_GE(NewAlong(measured, bare, a, b, Blue), 5);
        EXPECT_FALSE(v.m_strLengthText.IsEmpty());
        ASSERT_TRUE(PressKeys("Escape"));
        const QImage gone = Shot();
        EXPECT_EQ(v.GetToolMode(), TOOL_NONE);
        EXPECT_LE(NewAlong(gone, bare, a, b, Blue), 1);
        EXPECT_LE(NewTextBeside(gone, bare, b), 5);
    }
}

TEST(XvfbMeasuring, MeasuringToolsFinishOnBothPanesOnScreen) {
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    ExpectSampleChildPasses("XvfbMeasuringChild.*");
}
