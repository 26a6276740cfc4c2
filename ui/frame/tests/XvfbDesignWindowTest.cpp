// On a real X server (Xvfb): the design window with the sample design, its layout pane clicked, and a
// screenshot checked where the layout puts the pane's highlighted border, the bar's arrow button,
// the 2D pane above the layout pane, the ruler, the grid and the pieces' outlines.
#include "DesignWindow.h"
#include "XvfbScreen.h"

#include "platform/ui/GLSurface.h"
#include "testsupport/ScreenShot.h"
#include "testsupport/TestHome.h"
#include "testsupport/XvfbChild.h"
#include "ui/view2d/PatView.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace frametest;

namespace {

QRect Global(CWnd& w) {
    CRect r;
    w.GetWindowRect(&r);
    return QRect(r.left, r.top, r.Width(), r.Height());
}

} // namespace

TEST(XvfbDesignWindowChild, DISABLED_SampleInTheLayoutPane) {
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    const std::string sample = std::string(CORVANE_SOURCE_DIR) + "/samples/bear.wy";
    ASSERT_TRUE(std::filesystem::exists(sample));
    corvane::testing::ScopedHome home;
    MainWindow mw(1000, 760);
    QWidget* top = mw.PinToScreenCorner();
    Design d(mw);
    ASSERT_TRUE(d.ok);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    QTest::qWait(300);
    ASSERT_TRUE(CSysManager::GetInstance()->LoadScene(CString(sample)));
    CSysManager::GetInstance()->ClearCurFile();
    CLayoutView& v = *d.layout();
    v.m_bShowBackgroundGrid = true;
    ASSERT_EQ(v.GetGL().Initialized(), 1);
    ASSERT_FALSE(v.GetGL().GetSurface()->IsOffscreen());
    // A real click beside the pieces (top left of the pane) makes it the active pane.
    QTest::mouseClick(v.GetSafeWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    v.ZoomAll();
    QTest::qWait(400);
    v.Render();
    const QImage shot = corvane::testing::ScreenShot(300);
    if (const char* out = std::getenv("CORVANE_SCREENSHOT")) shot.save(QString::fromUtf8(out));

    // The layout pane's border in RGB(64, 128, 200), two pixels round its window.
    CX3DTriSplitter* nested = d.frame->GetNestedSplitterWnd();
    const QRect pane = Global(*nested->GetPaneWnd(1)).adjusted(-2, -2, 2, 2);
    const QColor blue(64, 128, 200);
    const int onBorder = CountIn(shot, QRect(pane.left(), pane.top() + 20, 2, pane.height() - 40),
                               [&](QColor c) { return c == blue; });
    EXPECT_GE(onBorder, 2 * (pane.height() - 40) - 4);
    EXPECT_GE(CountIn(shot, QRect(pane.left() + 20, pane.bottom() - 1, pane.width() - 40, 2),
                    [&](QColor c) { return c == blue; }),
              2 * (pane.width() - 40) - 4);
    // The 3D pane's border is not highlighted now.
    const QRect pane3D = Global(*d.frame->GetTriSplitterWnd()->GetPaneWnd(0)).adjusted(-2, -2, 2, 2);
    EXPECT_EQ(CountIn(shot, QRect(pane3D.left(), pane3D.top() + 20, 2, pane3D.height() - 40),
                    [&](QColor c) { return c == blue; }),
              0);

    // The outer bar's arrow button: a black triangle on the glyph background.
    CX3DTriSplitter* outer = d.frame->GetTriSplitterWnd();
    const int arrowPane = outer->GetArrowButton(0).rect.IsRectEmpty() ? 1 : 0;
    CRect a = outer->GetArrowButton(arrowPane).rect;
    outer->ClientToScreen(&a);
    const QRect arrow(a.left, a.top, a.Width(), a.Height());
    EXPECT_GT(CountIn(shot, arrow, [](QColor c) { return c == QColor(182, 189, 210); }), 4);
    EXPECT_GT(CountIn(shot, arrow, [](QColor c) { return c.red() < 30 && c.green() < 30 && c.blue() < 30; }), 3);

    const QRect view = Global(v);
    // The 2D pane above it, drawn: cleared to the 2D view's background colour, which the layout
    // view clears to as well; its border is not highlighted.
    CPatView* pat = d.frame->m_pPatView;
    ASSERT_NE(pat, nullptr);
    const QRect patRect = Global(*pat);
    EXPECT_GT(patRect.height(), 2 * Global(*nested->GetPaneWnd(1)).height());
    const QColor patBg(QRgb(0xFF000000u | ((pat->patColors[kPatBackground] & 0xFF) << 16) |
                            (pat->patColors[kPatBackground] & 0xFF00) | ((pat->patColors[kPatBackground] >> 16) & 0xFF)));
    const QRect inner = patRect.adjusted(20, 20, -20, -20);
    EXPECT_GT(CountIn(shot, inner, [&](QColor c) { return c == patBg; }), inner.width() * inner.height() / 2);
    const QRect pane2D = Global(*nested->GetPaneWnd(0)).adjusted(-2, -2, 2, 2);
    EXPECT_EQ(CountIn(shot, QRect(pane2D.left(), pane2D.top() + 20, 2, pane2D.height() - 40),
                    [&](QColor c) { return c == blue; }),
              0);
    EXPECT_GT(CountIn(shot, QRect(view.left() + 2, view.top() + 2, 30, 30), [&](QColor c) { return c == patBg; }), 0);

    const QRect ruler(view.right() - 5, view.top() + 2, 4, view.height() - 4);
    EXPECT_GT(CountIn(shot, ruler, [](QColor c) { return c == QColor(230, 230, 230); }), ruler.height() * 2);
    // Its left border and ticks in grey 0.1, in front of the grid.
    const QRect edge(view.right() - 22, view.top() + 2, 12, view.height() - 4);
    EXPECT_GT(CountIn(shot, edge, [](QColor c) { return c.red() < 60 && c.red() == c.blue(); }), edge.height());
    const QRect field(view.left(), view.top(), view.width() - 40, view.height());
    EXPECT_GT(CountIn(shot, field, [](QColor c) { return c.red() == c.blue() && c.red() >= 195 && c.red() <= 228; }), 500);
    // The outlines, small now that the pane holds a quarter of the height.
    EXPECT_GT(CountIn(shot, field, [](QColor c) { return std::max({c.red(), c.green(), c.blue()}) < 150; }), 200);
    // The red texts of the pieces' labels and grain lines.
    EXPECT_GT(CountIn(shot, field, [](QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; }), 50);
}

TEST(XvfbDesignWindow, SampleInTheLayoutPaneOnScreen) {
    if (!corvane::testing::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    if (!std::filesystem::exists(std::string(CORVANE_SOURCE_DIR) + "/samples/bear.wy"))
        GTEST_SKIP() << "no sample design in this tree";
    std::vector<std::pair<QString, QString>> extra;
    if (const char* out = std::getenv("CORVANE_SCREENSHOT")) extra.emplace_back("CORVANE_SCREENSHOT", out);
    corvane::testing::ExpectXvfbChildPasses("XvfbDesignWindowChild.*", "1024x768x24", extra);
}
