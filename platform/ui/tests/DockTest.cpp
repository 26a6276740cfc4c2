// Docking toolbars at a place given by a rectangle, floating them, and the saved docking layout.
#include "platform/Settings.h"
#include "platform/ui/DockState.h"
#include "platform/ui/Frame.h"
#include "testsupport/TestHome.h"

#include <QMainWindow>
#include <QToolBar>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Gives null when the window has no widget or the widget is no QToolBar. Callers below use the
// result unchecked, so they may pass only bars that were created.
QToolBar* Bar(CWnd& w) { return qobject_cast<QToolBar*>(w.GetSafeWidget()); }

// The top side as rows of bar names, from the bars' places.
std::vector<std::string> Rows(QMainWindow* mw, const std::map<std::string, CToolBar*>& bars) {
    // Keyed by y, then by x, the nested maps do the sorting: reading them in key order gives rows
    // from top to bottom and bars from left to right. Bars count as one row only if their y is
    // exactly equal.
    std::map<int, std::map<int, std::string>> rows;
    for (const auto& [name, bar] : bars) {
        QToolBar* tb = Bar(*bar);
        // A floating bar has no place in a row, so X is missing from the result until it is
        // docked.
        if (tb->isHidden() || tb->isFloating() || mw->toolBarArea(tb) != Qt::TopToolBarArea) continue;
        const QPoint p = tb->mapTo(mw, QPoint(0, 0));
        rows[p.y()][p.x()] = name;
    }
    std::vector<std::string> out;
    for (const auto& [y, row] : rows) {
        std::string r;
        for (const auto& [x, name] : row) r += name;
        out.push_back(r);
    }
    return out;
}

} // namespace

TEST(Docking, ARectangleChoosesTheRowAndThePlaceInIt) {
    CFrameWnd frame;
    ASSERT_TRUE(frame.LoadFrame(0));
    frame.GetSafeWidget()->resize(1200, 500);
    frame.ShowWindow(SW_SHOW);
    QMainWindow* mw = frame.GetMainWindow();
    CToolBar a, b, c, x;
    std::map<std::string, CToolBar*> bars{{"A", &a}, {"B", &b}, {"C", &c}, {"X", &x}};
    UINT id = 1;
    // The map runs in name order, so A, B, C and X get the ids 1 to 4. They share one toolbar
    // resource, so only the name tells them apart.
    for (auto& [name, bar] : bars) {
        ASSERT_TRUE(bar->CreateEx(&frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(), id++));
        ASSERT_TRUE(bar->LoadToolBar(128));
    }
    struct Case {
        const char* where;  // a point relative to bar B (or A): above, inside, after, below
        std::vector<std::string> rows;
    };
    // Shifts the reference bar's present window rectangle and keeps its size. Call it after reset,
    // because docking X moves the other bars.
    auto rectAt = [&](CToolBar& ref, int dx, int dy) {
        CRect r;
        ref.GetWindowRect(&r);
        r.OffsetRect(dx, dy);
        return r;
    };
    auto reset = [&] {  // rows: [A B] [C], X off the side
        // Taking the bars out first drops whatever rows the last case left. Qt hides a removed
        // toolbar, hence the ShowWindow, without which Rows would skip it.
        for (CToolBar* bar : {&a, &b, &c}) mw->removeToolBar(Bar(*bar)), bar->ShowWindow(SW_SHOW);
        mw->addToolBar(Qt::TopToolBarArea, Bar(a));
        mw->addToolBar(Qt::TopToolBarArea, Bar(b));
        mw->addToolBarBreak(Qt::TopToolBarArea);
        mw->addToolBar(Qt::TopToolBarArea, Bar(c));
        frame.FloatControlBar(&x, CPoint(50, 50));
        frame.RecalcLayout();
        ASSERT_EQ(Rows(mw, bars), (std::vector<std::string>{"AB", "C"}));
    };
    struct Dock {
        const char* name;
        CToolBar* ref;
        int dx, dy;
        std::vector<std::string> rows;
    };
    const int h = 40;  // beyond a row's height
    // The offsets choose the place: a left edge equal to the reference's goes before it, one pixel
    // further right goes after it. Moving 40 up from A, or 80 down from C, leaves the existing
    // rows and makes a new one.
    for (const Dock& d : {Dock{"before B", &b, 0, 0, {"AXB", "C"}}, Dock{"after B", &b, 1, 0, {"ABX", "C"}},
                          Dock{"before A", &a, 0, 0, {"XAB", "C"}}, Dock{"after C", &c, 1, 0, {"AB", "CX"}},
                          Dock{"above all", &a, 0, -h, {"X", "AB", "C"}}, Dock{"below all", &c, 0, 2 * h, {"AB", "C", "X"}}}) {
        reset();
        const CRect r = rectAt(*d.ref, d.dx, d.dy);
        frame.DockControlBar(&x, AFX_IDW_DOCKBAR_TOP, &r);
        frame.RecalcLayout();
        EXPECT_FALSE(x.IsFloating()) << d.name;
        EXPECT_TRUE(x.IsWindowVisible()) << d.name;
        EXPECT_EQ(Rows(mw, bars), d.rows) << d.name;
    }
    // Without a rectangle: the end of the last row, as before.
    reset();
    frame.DockControlBar(&x, AFX_IDW_DOCKBAR_TOP);
    frame.RecalcLayout();
    EXPECT_EQ(Rows(mw, bars), (std::vector<std::string>{"AB", "CX"}));
}

TEST(Docking, BarInfoRoundTripsThroughTheProfile) {
    corvane::testing::ScopedHome home;
    CDockState state;
    // The two bars differ in every field, so a value lost, defaulted or taken from the other bar
    // shows up. Bar 146 is visible, docked and horizontal at the bottom; bar 121 is hidden,
    // floating and vertical at the right.
    for (UINT id : {146u, 121u}) {
        auto info = std::make_unique<CControlBarInfo>();
        info->m_nBarID = id;
        info->m_bVisible = id == 146;
        info->m_bFloating = id == 121;
        info->m_bHorz = id == 146;
        // The cast stands before the minus so that the negation is signed: bar 146 gets (146,
        // -146), which also tests that a negative number survives the profile.
        info->m_pointPos = CPoint(int(id), -int(id));
        info->m_nMRUWidth = int(id) * 2;
        info->m_uMRUDockID = id == 146 ? AFX_IDW_DOCKBAR_BOTTOM : AFX_IDW_DOCKBAR_RIGHT;
        state.m_arrBarInfo.push_back(std::move(info));
    }
    state.SaveState("Bars");
    CDockState back;
    back.LoadState("Bars");
    // Must stop the test on a wrong size, since the loop indexes both arrays. Comparing by index
    // also checks that the order is kept.
    ASSERT_EQ(back.m_arrBarInfo.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const CControlBarInfo &a = *state.m_arrBarInfo[i], &b = *back.m_arrBarInfo[i];
        EXPECT_EQ(b.m_nBarID, a.m_nBarID);
        EXPECT_EQ(b.m_bVisible, a.m_bVisible);
        EXPECT_EQ(b.m_bFloating, a.m_bFloating);
        EXPECT_EQ(b.m_bHorz, a.m_bHorz);
        EXPECT_EQ(b.m_pointPos, a.m_pointPos);
        EXPECT_EQ(b.m_nMRUWidth, a.m_nMRUWidth);
        EXPECT_EQ(b.m_uMRUDockID, a.m_uMRUDockID);
    }
    // A dock bar id that is no side reads as the top.
    platform::WriteProfileString("Bars-Bar1", "MRUDockID", "12");
    // Bar1 is the second bar, as the numbering starts at zero. It was saved with the right side,
    // so reading the top can only come from the replaced value 12.
    back.LoadState("Bars");
    EXPECT_EQ(back.m_arrBarInfo[1]->m_uMRUDockID, AFX_IDW_DOCKBAR_TOP);
    // Loading a name that was not saved empties the array instead of keeping the two bars loaded
    // before.
    back.LoadState("Nothing");
    EXPECT_TRUE(back.m_arrBarInfo.empty());
}
