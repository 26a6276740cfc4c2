// The design window's splitters on real (offscreen) Qt windows with real mouse and leave events.
#include "ui/frame/X3DBiSplitterWnd.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks a two-pane splitter by building a small window around it, moving or hiding its parts, and
// reading back positions, visibility, button states and painted pixels. Fixture makes the top
// window, the splitter and two empty Plain panes at a known size, so the expected numbers follow
// by hand from a 5-pixel bar and a least pane extent of 54. Some tests call the splitter directly;
// others send mouse events to its widget. Those that use the mouse or grab pixels first wait until
// the window is exposed.
class Plain : public CWnd {
    DECLARE_DYNCREATE(Plain)
};
// Supplies the runtime class that RUNTIME_CLASS(Plain) names; CreateWnd and CreateSplitter take a
// class in this form rather than a finished window.
IMPLEMENT_DYNCREATE(Plain, CWnd)

// A top-level window of the given client size holding one splitter with two plain panes.
struct Fixture {
    // Declared before the splitter, so it is destroyed after it: the child goes first, then its
    // parent.
    CWnd top;
    CX3DTriSplitter split;
    // Plain pointers to the windows the splitter created; the fixture does not delete them.
    CWnd* pane[2] = {nullptr, nullptr};

    // Both default pane styles give a border; 0x902 also carries 0x800, the bit that goes with the
    // arrow button on the bar, so by default the button belongs to pane 1. The panes are attached
    // before the split position is set, and the window is shown last, with its layout already in
    // place.
    Fixture(DWORD style, int w, int h, DWORD paneStyle0 = 0x102, DWORD paneStyle1 = 0x902) {
        top.Create(nullptr, "splitter", 0, CRect(0, 0, w, h), nullptr, 0);
        // A QWidget's size excludes the window frame, so this makes the client area exactly w by
        // h, which the pixel arithmetic in the tests relies on.
        top.GetSafeWidget()->resize(w, h);
        split.Create(&top, style, 59648);
        split.MoveWindow(0, 0, w, h);
        pane[0] = split.CreateWnd(RUNTIME_CLASS(Plain), 2);
        pane[1] = split.CreateWnd(RUNTIME_CLASS(Plain), 12);
        split.SetPane(0, paneStyle0, nullptr, pane[0]);
        split.SetPane(1, paneStyle1, nullptr, pane[1]);
        // Lets the bar stay on show when either pane is collapsed; the collapse test turns this
        // off to see the other behaviour.
        split.SetKeepBar(true, true);
        split.SetSplitPos(style & CX3DBiSplitterWnd::kSideBySide ? w / 2 : h / 2);
        top.ShowWindow(SW_SHOW);
    }
    QWidget* widget() { return split.GetSafeWidget(); }
    QPoint centre(const CRect& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
};

} // namespace

// The limits are symmetric: neither pane gets below 54 pixels. Along 1000 pixels the highest
// position is 1000 - 5 - 54 = 941, so 942 is pulled back by one while 54 is accepted as asked.
// Style bit 1 puts the panes side by side and bit 2 stacks them, with the same limits on the other
// axis.
TEST(X3DBiSplitter, SplitPositionIsClampedByBordersAndBar) {
    struct Case {
        DWORD style;
        int asked, expected;
    } cases[] = {
        {1 | 4, 10, 54}, {1 | 4, 990, 941}, {1 | 4, 500, 500}, {1 | 4, 54, 54}, {1 | 4, 942, 941},
        {2 | 4, 10, 54}, {2 | 4, 990, 941},
    };
    for (const Case& c : cases) {
        Fixture f(c.style, 1000, 1000);
        f.split.SetSplitPos(c.asked);
        EXPECT_EQ(f.split.GetSplitPos(), c.expected) << c.asked;
        const CRect bar = f.split.GetBarRect();
        const bool side = c.style & 1;
        EXPECT_EQ(side ? bar.left : bar.top, c.expected);
        EXPECT_EQ(side ? bar.Width() : bar.Height(), 5);
        // Pane 0 ends at the bar and pane 1 starts after it; each window sits inside its border.
        const CRect p0 = f.split.GetPane(0).paneRect, p1 = f.split.GetPane(1).paneRect;
        EXPECT_EQ(side ? p0.right : p0.bottom, c.expected);
        EXPECT_EQ(side ? p1.left : p1.top, c.expected + 5);
        CRect w;
        f.pane[1]->GetWindowRect(&w);
        // The last 4 are the border, 2 pixels at either end. With the bar at 54 the window is 1000
        // - 54 - 5 - 4 = 937 long.
        EXPECT_EQ(side ? w.Width() : w.Height(), 1000 - c.expected - 5 - 4);
    }
}

// Style bits 4, 8 and 16 choose what a resize preserves. Growing from 1000 to 1200 with the bar at
// 300: bit 4 leaves it at 300; bit 8 keeps pane 1 at 1000 - 300 - 5 = 695, so the bar goes to 1200
// - 695 - 5 = 500; bit 16 gives 300 * 1200 / 1000 = 360.
TEST(X3DBiSplitter, LayoutModesOnResize) {
    Fixture first(1 | 4, 1000, 400), second(1 | 8, 1000, 400), scaled(1 | 16, 1000, 400);
    for (Fixture* f : {&first, &second, &scaled}) {
        f->split.SetSplitPos(300);
        f->split.MoveWindow(0, 0, 1200, 400);
    }
    EXPECT_EQ(first.split.GetSplitPos(), 300);   // the first pane keeps its size
    EXPECT_EQ(second.split.GetSplitPos(), 500);  // the second does
    EXPECT_EQ(scaled.split.GetSplitPos(), 360);  // the position scales with the width
}

TEST(X3DBiSplitter, CollapseMovesTheBarToTheEdgeAndBack) {
    Fixture f(1 | 4, 1000, 600);
    f.split.SetSplitPos(400);
    f.split.ToggleCollapse(1);
    EXPECT_TRUE(f.split.GetPane(1).collapsed);
    EXPECT_TRUE(f.split.IsBarShown());
    // The kept bar takes the last 5 of the 1000 pixels, beyond the usual limit of 941, since a
    // collapsed pane is not held to the least extent.
    EXPECT_EQ(f.split.GetBarRect().left, 995);
    EXPECT_EQ(f.split.GetPane(0).paneRect.Width(), 995);
    EXPECT_FALSE(f.pane[1]->IsWindowVisible());
    f.split.ToggleCollapse(1);
    EXPECT_FALSE(f.split.GetPane(1).collapsed);
    EXPECT_EQ(f.split.GetSplitPos(), 400);
    EXPECT_TRUE(f.pane[1]->IsWindowVisible());

    // Pane 0 collapses to the near edge and comes back where it was.
    f.split.ToggleCollapse(0);
    EXPECT_EQ(f.split.GetBarRect().left, 0);
    EXPECT_EQ(f.split.GetPane(1).paneRect.left, 5);
    f.split.ToggleCollapse(0);
    EXPECT_EQ(f.split.GetSplitPos(), 400);

    // Without the keep-bar flags nothing is left to click.
    f.split.SetKeepBar(false, false);
    f.split.ToggleCollapse(1);
    EXPECT_FALSE(f.split.IsBarShown());
    EXPECT_EQ(f.split.GetPane(0).paneRect.Width(), 1000);
    // Probes the places where the bar has been, 0 and 995 when collapsed and 400 when open, plus
    // the last pixel column.
    for (int x : {0, 400, 995, 999}) EXPECT_EQ(f.split.HitTest(CPoint(x, 300)), CX3DBiSplitterWnd::kHitNone);
}

TEST(X3DBiSplitter, HidingAndShowingPanesOfNestedSplitters) {
    Fixture f(1 | 4, 1000, 600, 0x106, 0x900);
    // Stacked panes inside the side-by-side splitter. SetPane below puts this splitter in pane 1
    // in place of the fixture's plain window, with style 0x900, which leaves no border, so it has
    // the full height of 600.
    auto* nested = f.split.CreateSplitter(RUNTIME_CLASS(CX3DTriSplitter), 1, 2 | 4);
    ASSERT_NE(nested, nullptr);
    CWnd* a = nested->CreateWnd(RUNTIME_CLASS(Plain), 11);
    CWnd* b = nested->CreateWnd(RUNTIME_CLASS(Plain), 12);
    nested->SetPane(0, 0x102, nullptr, a);
    nested->SetPane(1, 0x902, nullptr, b);
    nested->SetKeepBar(false, true);
    f.split.SetPane(1, 0x900, nullptr, nested);
    nested->SetSplitPos(450);

    // The first nested pane hidden: the second fills the nested splitter.
    nested->HidePane(0);
    // The right edge is compared with itself, so the check covers only the left, top and bottom
    // edges.
    EXPECT_FALSE(a->IsWindowVisible());
    EXPECT_EQ(nested->GetPane(1).paneRect, CRect(0, 0, nested->GetPane(1).paneRect.right, 600));
    // Hiding the last one hides the outer pane that holds the nested splitter.
    nested->HidePane(1);
    EXPECT_FALSE(f.split.GetPane(1).visible);
    EXPECT_FALSE(nested->IsWindowVisible());
    EXPECT_EQ(f.split.GetPane(0).paneRect.Width(), 1000);
    // Showing it again brings the outer pane back.
    nested->ShowPane(1);
    EXPECT_TRUE(f.split.GetPane(1).visible);
    EXPECT_TRUE(nested->IsWindowVisible());
    EXPECT_TRUE(b->IsWindowVisible());
    // Bringing the outer pane back does not show the other nested pane, which was hidden on its
    // own and has to be shown on its own.
    EXPECT_FALSE(a->IsWindowVisible());
    nested->ShowPane(0);
    EXPECT_TRUE(a->IsWindowVisible());
    // The position set before the hiding survives both panes being hidden, so 450 returns once
    // there are two panes to divide.
    EXPECT_EQ(nested->GetSplitPos(), 450);
}

// The calls build on each other: SetPaneState acts on the pane made active just before it. State 1
// highlights that pane and state 0 takes the highlight away.
TEST(X3DBiSplitter, PaneStateHighlightsAndMovesTheBarButton) {
    Fixture f(1 | 4, 1000, 600, 0x106, 0x900);
    f.split.SetActivePane(0);
    f.split.SetPaneState(1);
    EXPECT_TRUE(f.split.GetPane(0).highlighted);
    EXPECT_FALSE(f.split.GetPane(1).highlighted);
    EXPECT_EQ(f.split.GetPaneStyle(1), 0x900u);  // pane 0 has no bar button to give
    f.split.SetActivePane(1);
    f.split.SetPaneState(-1);
    // With pane 1 active, -1 hands the 0x800 bit over to pane 0: 0x900 becomes 0x100 and 0x106
    // becomes 0x906. The arrow rectangles follow, pane 1's becoming empty.
    EXPECT_FALSE(f.split.GetPane(0).highlighted);
    EXPECT_EQ(f.split.GetPaneStyle(1), 0x100u);
    EXPECT_EQ(f.split.GetPaneStyle(0), 0x906u);
    EXPECT_FALSE(f.split.GetArrowButton(0).rect.IsRectEmpty());
    EXPECT_TRUE(f.split.GetArrowButton(1).rect.IsRectEmpty());
    f.split.SetPaneState(0);
    EXPECT_FALSE(f.split.GetPane(1).highlighted);
}

TEST(X3DBiSplitter, ArrowButtonIsHotPressedAndNormalUnderTheMouse) {
    Fixture f(1 | 4, 1000, 600);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.top.GetSafeWidget()));
    // Held by reference, so the later checks read the live state after each mouse event rather
    // than a copy.
    const CBtn& arrow = f.split.GetArrowButton(1);
    ASSERT_FALSE(arrow.rect.IsRectEmpty());
    const QPoint on = f.centre(arrow.rect);
    QTest::mouseMove(f.widget(), on);
    EXPECT_EQ(arrow.state, CBtn::kHot);
    QTest::mousePress(f.widget(), Qt::LeftButton, Qt::NoModifier, on);
    EXPECT_EQ(arrow.state, CBtn::kPressed);
    EXPECT_EQ(f.split.GetPressed(), CX3DBiSplitterWnd::kHitArrow1);
    // Off the button while pressed it looks normal, back on it pressed again.
    QTest::mouseMove(f.widget(), on + QPoint(0, 200));
    EXPECT_EQ(arrow.state, CBtn::kNormal);
    QTest::mouseMove(f.widget(), on);
    EXPECT_EQ(arrow.state, CBtn::kPressed);
    QTest::mouseRelease(f.widget(), Qt::LeftButton, Qt::NoModifier, on);
    EXPECT_EQ(arrow.state, CBtn::kNormal);
    EXPECT_TRUE(f.split.GetPane(1).collapsed);  // the release on the button toggled the pane

    // Hot again, then the pointer leaves the splitter for a pane window: nothing stays hot.
    const QPoint now = f.centre(f.split.GetArrowButton(1).rect);
    QTest::mouseMove(f.widget(), now);
    EXPECT_EQ(f.split.GetArrowButton(1).state, CBtn::kHot);
    QTest::mouseMove(f.pane[0]->GetSafeWidget(), QPoint(100, 100));
    EXPECT_EQ(f.split.GetArrowButton(1).state, CBtn::kNormal);
}

TEST(X3DBiSplitter, DraggingTheBarStopsAtThePaneEdgeAndTheLayoutClamps) {
    Fixture f(1 | 4, 1000, 600);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.top.GetSafeWidget()));
    // The middle column of the 5-pixel bar, at a height clear of the arrow button; the hit test
    // below confirms that a press here starts a drag and not a button press.
    const QPoint onBar(f.split.GetBarRect().left + 2, 100);
    ASSERT_EQ(f.split.HitTest(CPoint(onBar.x(), onBar.y())), CX3DBiSplitterWnd::kHitBar);
    QTest::mousePress(f.widget(), Qt::LeftButton, Qt::NoModifier, onBar);
    EXPECT_TRUE(f.split.IsDragging());
    QTest::mouseMove(f.widget(), QPoint(1200, 100));
    // While dragging, the rectangle is held only to the pane's client edge, not to the least pane
    // extent. That limit applies when the release sets the position, which gives 941.
    EXPECT_EQ(f.split.GetDragRect().right, f.split.GetPane(1).clientRect.right);
    QTest::mouseRelease(f.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(1200, 100));
    EXPECT_FALSE(f.split.IsDragging());
    EXPECT_EQ(f.split.GetSplitPos(), 941);
}

TEST(X3DBiSplitter, PaintsTheHighlightedBorderAndTheArrowGlyph) {
    Fixture f(1 | 4, 600, 300);
    f.split.SetActivePane(0);
    f.split.SetPaneState(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.top.GetSafeWidget()));
    const QImage shot = f.top.GetSafeWidget()->grab().toImage();
    const CRect p0 = f.split.GetPane(0).paneRect, p1 = f.split.GetPane(1).paneRect;
    const QRgb blue = qRgb(64, 128, 200);
    // Masking drops the alpha byte, so only the colour is compared. The two left columns show that
    // the border is 2 pixels wide, and right - 1 is the last column inside the pane because a
    // CRect excludes its right edge.
    EXPECT_EQ(shot.pixel(p0.left, 150) & 0xFFFFFF, blue & 0xFFFFFF);
    EXPECT_EQ(shot.pixel(p0.left + 1, 150) & 0xFFFFFF, blue & 0xFFFFFF);
    EXPECT_EQ(shot.pixel(p0.right - 1, 150) & 0xFFFFFF, blue & 0xFFFFFF);
    EXPECT_NE(shot.pixel(p1.left, 150) & 0xFFFFFF, blue & 0xFFFFFF);
    // Pane 1's arrow (open: pointing right) shows black on the glyph background.
    const CRect a = f.split.GetArrowButton(1).rect;
    int black = 0, back = 0;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x) {
            const QColor c(shot.pixel(x, y));
            // Near-black is enough for the arrow itself, while its background must match exactly;
            // a handful of pixels of each shows the glyph without fixing its shape.
            if (c.red() < 40 && c.green() < 40 && c.blue() < 40) ++black;
            if (c == QColor(182, 189, 210)) ++back;
        }
    EXPECT_GT(black, 3);
    EXPECT_GT(back, 3);
    if (const char* out = std::getenv("CORVANE_SCREENSHOT_DIR"))
        shot.save(QString::fromUtf8(out) + "/splitter.png");
}

TEST(X3DBiSplitter, ASettingsChangeRepaintsInTheNewColoursAndKeepsTheLayout) {
    Fixture f(1 | 4, 600, 300);
    // Differs from the 300 the fixture sets, so a repaint that put the bar back at the middle
    // would be noticed.
    f.split.SetSplitPos(250);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.top.GetSafeWidget()));
    const QPalette old = f.widget()->palette();
    QPalette pal = old;
    pal.setColor(QPalette::Button, QColor(200, 40, 40));
    QApplication::setPalette(pal);
    // Delivers the pending palette change and repaint events before the picture is taken.
    QCoreApplication::processEvents();
    const QImage shot = f.top.GetSafeWidget()->grab().toImage();
    // The palette belongs to the whole application, so it is put back before the checks, or later
    // tests would paint in red.
    QApplication::setPalette(old);
    EXPECT_EQ(f.split.GetSplitPos(), 250);
    // With the bar covering columns 250 to 254, x = 252 is its middle, and y = 20 is near the top,
    // away from the arrow.
    EXPECT_EQ(QColor(shot.pixel(252, 20)), QColor(200, 40, 40));  // the bar, in the new face colour
}
