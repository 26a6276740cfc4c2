#include "BarTestFrames.h"

#include "platform/Settings.h"
#include "testsupport/TestHome.h"

#include <QMainWindow>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace bartest;

namespace {

QToolBar* Bar(CWnd& w) { return qobject_cast<QToolBar*>(w.GetSafeWidget()); }

Qt::ToolBarArea AreaOf(MainWindow& mw, CWnd& bar) { return mw.main.GetMainWindow()->toolBarArea(Bar(bar)); }

// The bar's place in the main window.
QPoint PosOf(MainWindow& mw, CWnd& bar) { return Bar(bar)->mapTo(mw.main.GetMainWindow(), QPoint(0, 0)); }

} // namespace

TEST(BarChildFrame, BarsFollowActivationAndAHiddenBarStaysHidden) {
    MainWindow mw;
    auto a = mw.OpenDesign();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_pMainFrame, &mw.main);
    EXPECT_TRUE(a->mainBar.IsWindowVisible());
    EXPECT_TRUE(a->measureBar.IsWindowVisible());

    // A further bar shown with the frame, whatever its flag.
    CMyToolBar other;
    ASSERT_TRUE(other.CreateEx(&mw.main, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(), 500));
    other.m_bShowWithFrame = false;
    a->m_arrOtherBars.push_back(&other);

    // Hidden: every bar of both lists, whatever the flags; delayed, at the next layout pass.
    a->mainBar.m_bShowWithFrame = true;
    a->measureBar.m_bShowWithFrame = false;
    EXPECT_EQ(a->ShowBars(FALSE, TRUE), 0);
    EXPECT_TRUE(a->mainBar.IsWindowVisible());
    mw.main.RecalcLayout();
    for (CWnd* w : {static_cast<CWnd*>(&a->mainBar), static_cast<CWnd*>(&a->measureBar), static_cast<CWnd*>(&other)})
        EXPECT_FALSE(w->IsWindowVisible()) << w->GetDlgCtrlID();
    // Shown: toolbars by their flags, the other bars all.
    a->ShowBars(TRUE, FALSE);
    EXPECT_TRUE(a->mainBar.IsWindowVisible());
    EXPECT_FALSE(a->measureBar.IsWindowVisible());
    EXPECT_TRUE(other.IsWindowVisible());
    a->m_arrOtherBars.clear();
    a->measureBar.m_bShowWithFrame = true;
    a->ShowBars(TRUE, FALSE);

    // A second design window takes the bar row over; the user hides a bar of the first meanwhile
    // shown again: it stays hidden across the next switches.
    auto b = mw.OpenDesign();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(mw.main.MDIGetActive(), b.get());
    EXPECT_FALSE(a->mainBar.IsWindowVisible());
    EXPECT_FALSE(a->measureBar.IsWindowVisible());
    EXPECT_TRUE(b->mainBar.IsWindowVisible());
    EXPECT_TRUE(b->measureBar.IsWindowVisible());
    a->MDIActivate();
    EXPECT_TRUE(a->mainBar.IsWindowVisible());
    EXPECT_TRUE(a->measureBar.IsWindowVisible());
    EXPECT_FALSE(b->mainBar.IsWindowVisible());
    a->measureBar.ShowWindow(SW_HIDE);  // the user closes it
    for (int round = 0; round < 2; ++round) {
        b->MDIActivate();
        EXPECT_FALSE(a->mainBar.IsWindowVisible());
        EXPECT_FALSE(a->measureBar.IsWindowVisible());
        EXPECT_TRUE(b->measureBar.IsWindowVisible());
        a->MDIActivate();
        EXPECT_TRUE(a->mainBar.IsWindowVisible());
        EXPECT_FALSE(a->measureBar.IsWindowVisible()) << round;
        EXPECT_FALSE(a->measureBar.m_bShowWithFrame);
    }
    b.reset();
    EXPECT_EQ(mw.main.MDIGetActive(), a.get());
}

TEST(BarChildFrame, GetControlBarFindsToolbarsByIdButNeverForZero) {
    MainWindow mw;
    auto f = mw.OpenDesign();
    ASSERT_NE(f, nullptr);
    CMyToolBar zero;
    ASSERT_TRUE(zero.CreateEx(&mw.main, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(), 0));
    f->m_arrToolBars.insert(f->m_arrToolBars.begin(), &zero);
    EXPECT_EQ(f->GetControlBar(0), nullptr);
    EXPECT_EQ(f->GetControlBar(146), &f->mainBar);
    EXPECT_EQ(f->GetControlBar(121), &f->measureBar);
    EXPECT_EQ(f->GetControlBar(999), nullptr);
    EXPECT_EQ(f->GetControlBar(121 + 0x10000), nullptr);
    f->m_arrToolBars.erase(f->m_arrToolBars.begin());
}

TEST(BarChildFrame, DockLeftOfPutsTheBarDirectlyAfterTheOtherOnItsRow) {
    MainWindow mw;
    mw.main.ShowWindow(SW_SHOW);
    auto f = mw.OpenDesign();
    ASSERT_NE(f, nullptr);
    mw.main.RecalcLayout();
    // Built: main toolbar on top, the measurement toolbar right of it on the same row.
    EXPECT_EQ(AreaOf(mw, f->mainBar), Qt::TopToolBarArea);
    EXPECT_EQ(AreaOf(mw, f->measureBar), Qt::TopToolBarArea);
    EXPECT_EQ(PosOf(mw, f->measureBar).y(), PosOf(mw, f->mainBar).y());
    EXPECT_GE(PosOf(mw, f->measureBar).x(), PosOf(mw, f->mainBar).x() + Bar(f->mainBar)->width());

    // A bar docked left of the main toolbar goes between it and the measurement toolbar; one left of
    // a bar on an upper row that is not the last goes to the end of that row.
    CMyToolBar third, fourth;
    ASSERT_TRUE(third.CreateEx(&mw.main, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(), 300));
    ASSERT_TRUE(third.LoadToolBar(121));
    f->DockControlBarLeftOf(&third, &f->mainBar);
    mw.main.RecalcLayout();
    const int y = PosOf(mw, f->mainBar).y();
    EXPECT_EQ(PosOf(mw, third).y(), y);
    EXPECT_GT(PosOf(mw, third).x(), PosOf(mw, f->mainBar).x());
    EXPECT_GT(PosOf(mw, f->measureBar).x(), PosOf(mw, third).x());
    EXPECT_EQ(PosOf(mw, f->measureBar).y(), y);

    QMainWindow* qmw = mw.main.GetMainWindow();
    qmw->insertToolBarBreak(Bar(third));  // rows: [main] [third measure]
    ASSERT_TRUE(fourth.CreateEx(&mw.main, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(), 301));
    ASSERT_TRUE(fourth.LoadToolBar(121));
    f->DockControlBarLeftOf(&fourth, &f->mainBar);
    mw.main.RecalcLayout();
    EXPECT_EQ(PosOf(mw, fourth).y(), y);
    EXPECT_GT(PosOf(mw, fourth).x(), PosOf(mw, f->mainBar).x());
    EXPECT_GT(PosOf(mw, third).y(), y);
    EXPECT_EQ(PosOf(mw, f->measureBar).y(), PosOf(mw, third).y());
}

TEST(BarChildFrame, SavedLayoutComesBackAndAnUnknownIdOnlySkipsItsEntry) {
    corvane::testing::ScopedHome home;
    MainWindow mw;
    mw.main.ShowWindow(SW_SHOW);
    auto f = mw.OpenDesign();
    ASSERT_NE(f, nullptr);
    mw.main.RecalcLayout();
    QMainWindow* qmw = mw.main.GetMainWindow();

    // The user's layout: measurement bar on the left side, main bar floating, then saved.
    mw.main.DockControlBar(&f->measureBar, AFX_IDW_DOCKBAR_LEFT);
    mw.main.FloatControlBar(&f->mainBar, CPoint(320, 240));
    mw.main.RecalcLayout();
    f->SaveBarState("DesignBars");
    EXPECT_EQ(platform::GetProfileInt("DesignBars-Summary", "Bars", 0), 2u);
    EXPECT_EQ(platform::GetProfileInt("DesignBars-Bar0", "BarID", 0), 146u);
    EXPECT_EQ(platform::GetProfileInt("DesignBars-Bar0", "Floating", 0), 1u);
    EXPECT_EQ(platform::GetProfileInt("DesignBars-Bar1", "MRUDockID", 0), AFX_IDW_DOCKBAR_LEFT);

    // Back to the start, then the saved layout again.
    mw.main.DockControlBar(&f->mainBar, AFX_IDW_DOCKBAR_TOP);
    mw.main.DockControlBar(&f->measureBar, AFX_IDW_DOCKBAR_TOP);
    f->mainBar.m_nMRUWidth = 5;
    mw.main.RecalcLayout();
    ASSERT_FALSE(f->mainBar.IsFloating());
    f->LoadBarState("DesignBars");
    mw.main.RecalcLayout();
    EXPECT_TRUE(f->mainBar.IsFloating());
    EXPECT_EQ(Bar(f->mainBar)->pos(), QPoint(320, 240));
    EXPECT_EQ(f->mainBar.m_nMRUWidth, 32767);
    EXPECT_EQ(AreaOf(mw, f->measureBar), Qt::LeftToolBarArea);
    EXPECT_TRUE(f->measureBar.IsWindowVisible());

    // Docked on one row, saved and loaded over the reverse order: the saved order wins.
    mw.main.DockControlBar(&f->mainBar, AFX_IDW_DOCKBAR_TOP);
    mw.main.DockControlBar(&f->measureBar, AFX_IDW_DOCKBAR_TOP);
    mw.main.RecalcLayout();
    f->measureBar.ShowWindow(SW_HIDE);
    f->SaveBarState("DesignBars");
    EXPECT_EQ(platform::GetProfileInt("DesignBars-Summary", "Bars", 0), 2u);
    f->measureBar.ShowWindow(SW_SHOW);
    qmw->insertToolBar(Bar(f->mainBar), Bar(f->measureBar));
    mw.main.RecalcLayout();
    ASSERT_LT(PosOf(mw, f->measureBar).x(), PosOf(mw, f->mainBar).x());
    f->LoadBarState("DesignBars");
    f->measureBar.ShowWindow(SW_SHOW);
    mw.main.RecalcLayout();
    EXPECT_LT(PosOf(mw, f->mainBar).x(), PosOf(mw, f->measureBar).x());
    EXPECT_EQ(PosOf(mw, f->mainBar).y(), PosOf(mw, f->measureBar).y());

    // A state naming a bar this frame does not have, with damaged values around it: the known bar
    // is restored, the rest skipped.
    platform::WriteProfileString("Other-Summary", "Bars", "99999999");
    platform::WriteProfileString("Other-Bar0", "BarID", "777");
    platform::WriteProfileString("Other-Bar0", "Floating", "1");
    platform::WriteProfileString("Other-Bar1", "BarID", "121");
    platform::WriteProfileString("Other-Bar1", "MRUDockID", std::to_string(AFX_IDW_DOCKBAR_BOTTOM).c_str());
    platform::WriteProfileString("Other-Bar1", "XPos", "zz");
    platform::WriteProfileString("Other-Bar1", "Visible", "1");
    platform::WriteProfileString("Other-Bar2", "BarID", "-4");
    CDockState state;
    state.LoadState("Other");
    // The count is bounded; an entry without a usable bar id is dropped, a damaged value defaults.
    ASSERT_EQ(state.m_arrBarInfo.size(), 2u);
    EXPECT_EQ(state.m_arrBarInfo[0]->m_nBarID, 777u);
    EXPECT_EQ(state.m_arrBarInfo[1]->m_nBarID, 121u);
    EXPECT_EQ(state.m_arrBarInfo[1]->m_pointPos.x, -1);
    platform::WriteProfileString("Other-Summary", "Bars", "3");
    f->LoadBarState("Other");
    mw.main.RecalcLayout();
    EXPECT_EQ(AreaOf(mw, f->measureBar), Qt::BottomToolBarArea);
    EXPECT_TRUE(f->measureBar.IsWindowVisible());
    EXPECT_FALSE(f->mainBar.IsFloating());
    EXPECT_EQ(AreaOf(mw, f->mainBar), Qt::TopToolBarArea);

    // A shorter layout saved over a longer one leaves no stale bar entries behind.
    f->m_arrToolBars.pop_back();
    f->SaveBarState("Other");
    EXPECT_EQ(platform::GetProfileInt("Other-Summary", "Bars", 0), 1u);
    EXPECT_EQ(platform::GetProfileString("Other-Bar1", "BarID", "gone"), "gone");
    EXPECT_EQ(platform::GetProfileString("Other-Bar2", "BarID", "gone"), "gone");
    f->m_arrToolBars.push_back(&f->measureBar);
}
