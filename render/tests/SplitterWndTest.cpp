#include "BarTestFrames.h"

#include "platform/KeyState.h"
#include "platform/Settings.h"
#include "testsupport/TestHome.h"

#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

using namespace bartest;

namespace {

class SplitFrame : public CFrameWnd {
public:
    SplitFrame(int id, bool vertical, CRuntimeClass* v0 = RUNTIME_CLASS(RedView), CRuntimeClass* v1 = RUNTIME_CLASS(BlueView))
        : split(id), vertical_(vertical), v0_(v0), v1_(v1) {}
    BOOL OnCreateClient(void*, CCreateContext* ctx) override {
        return split.Create(this, v0_, v1_, ctx, vertical_) ? TRUE : FALSE;
    }
    ST_SplitterWnd split;

private:
    bool vertical_;
    CRuntimeClass *v0_, *v1_;
};

std::string Profile(int id) {
    return platform::GetProfileString("SplitterWnd", ("Panes_" + std::to_string(id)).c_str(), "none").GetString();
}

int Cur(const CSplitterWnd& s, int col) {
    int cur, mn;
    s.GetColumnInfo(col, cur, mn);
    return cur;
}

// A frame of 600 x 400 whose splitter has read its profile.
std::unique_ptr<SplitFrame> Open(int id, bool vertical, CRuntimeClass* v0 = RUNTIME_CLASS(RedView),
                                 CRuntimeClass* v1 = RUNTIME_CLASS(BlueView)) {
    auto f = std::make_unique<SplitFrame>(id, vertical, v0, v1);
    if (!f->LoadFrame(0)) return nullptr;
    // Shown, so that the frame's layout gives the splitter its size and paints it.
    f->GetSafeWidget()->resize(600, 400);
    f->ShowWindow(SW_SHOW);
    f->RecalcLayout();
    EXPECT_EQ(f->split.GetSafeWidget()->size(), QSize(600, 400));
    f->split.SetInitialStatus();
    return f;
}

} // namespace

TEST(SplitterWnd, DefaultsHidingAndSavingWhileHidden) {
    corvane::testing::ScopedHome home;
    auto f = Open(0, true);
    ASSERT_NE(f, nullptr);
    ST_SplitterWnd& s = f->split;
    CWnd* red = s.GetPane(0, 0);
    CWnd* blue = s.GetPane(0, 1);
    ASSERT_TRUE(dynamic_cast<RedView*>(red));
    ASSERT_TRUE(dynamic_cast<BlueView*>(blue));
    // No profile value: both sides 150 (the last takes the rest), nothing hidden.
    EXPECT_EQ(Cur(s, 0), 150);
    EXPECT_EQ(Cur(s, 1), 600 - 150 - 6);
    EXPECT_FALSE(s.IsSideHidden(0));
    EXPECT_FALSE(s.IsSideHidden(1));
    EXPECT_TRUE(s.IsSplitted());
    EXPECT_EQ(s.GetCxSplitter(), 10);
    EXPECT_TRUE(s.IsSplittverticaly());

    // The user drags the bar to 250.
    QWidget* w = s.GetSafeWidget();
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(152, 50));
    QTest::mouseMove(w, QPoint(250, 50));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(250, 50));
    EXPECT_EQ(Cur(s, 0), 250);
    EXPECT_TRUE(s.SplitWindow());

    // Right side hidden: the left pane fills the splitter; the hidden pane waits beyond the grid.
    s.SetActivePane(0, 1);
    s.ToggleSide(1);
    EXPECT_TRUE(s.IsSideHidden(1));
    EXPECT_EQ(s.GetColumnCount(), 1);
    EXPECT_EQ(s.GetPane(0, 0), red);
    EXPECT_FALSE(blue->IsWindowVisible());
    EXPECT_EQ(blue->GetDlgCtrlID(), AFX_IDW_PANE_FIRST + 2);
    EXPECT_EQ(red->GetSafeWidget()->geometry(), QRect(0, 0, 600, 400));
    EXPECT_EQ(f->GetActiveView(), red);  // the active pane moved off the hidden side
    // A second side cannot be hidden meanwhile.
    s.HideColumn(0);
    s.ToggleSide(0);
    EXPECT_EQ(s.GetColumnCount(), 1);
    EXPECT_EQ(s.GetPane(0, 0), red);
    EXPECT_TRUE(red->IsWindowVisible());
    // Saving while hidden keeps the sizes of before.
    s.SaveToRegistry();
    EXPECT_EQ(Profile(0), "1 250 -1 150");

    // Shown again: both panes in their places and sizes.
    s.ToggleSide(1);
    EXPECT_FALSE(s.IsSideHidden(1));
    EXPECT_EQ(s.GetPane(0, 0), red);
    EXPECT_EQ(s.GetPane(0, 1), blue);
    EXPECT_TRUE(blue->IsWindowVisible());
    EXPECT_EQ(Cur(s, 0), 250);
    EXPECT_EQ(blue->GetSafeWidget()->geometry(), QRect(256, 0, 344, 400));
    s.ShowColumn();  // nothing hidden: nothing to show
    EXPECT_EQ(s.GetColumnCount(), 2);

    // Left side hidden: the right pane moves into the first slot.
    s.ToggleSide(0);
    EXPECT_TRUE(s.IsSideHidden(0));
    EXPECT_EQ(s.GetPane(0, 0), blue);
    EXPECT_EQ(blue->GetSafeWidget()->geometry(), QRect(0, 0, 600, 400));
    EXPECT_FALSE(red->IsWindowVisible());
    f.reset();  // destruction saves
    EXPECT_EQ(Profile(0), "0 250 -1 150");

    // Reopened: the left side is hidden again and the sizes survive another save.
    f = Open(0, true);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->split.IsSideHidden(0));
    EXPECT_TRUE(dynamic_cast<BlueView*>(f->split.GetPane(0, 0)));
    f->split.SaveToRegistry();
    EXPECT_EQ(Profile(0), "0 250 -1 150");
    f->split.ToggleSide(0);
    EXPECT_EQ(Cur(f->split, 0), 250);
}

TEST(SplitterWnd, ProfileValuesAlongEachDirection) {
    corvane::testing::ScopedHome home;
    struct Case {
        const char* stored;  // null: no value
        bool vertical;
        bool hidden0, hidden1;
        int size0;
        const char* saved;
    };
    for (const Case& c : {
             Case{nullptr, false, false, false, 150, "-1 150 -1 150"},
             Case{"-1 120 1 200", false, false, true, 120, "-1 120 1 200"},
             Case{"1 120 -1 200", false, false, false, 120, "-1 120 -1 200"},  // a hidden column means nothing here
             Case{"-1 120 0 200", true, false, false, 120, "-1 120 -1 200"},
             Case{"0 90 -1 100", true, true, false, 90, "0 90 -1 100"},
             Case{"7 90 -1 100", true, false, false, 90, "-1 90 -1 100"},  // no side 7
             Case{"abc", true, false, false, 150, "-1 150 -1 150"},
             Case{"1 90 -1", true, false, false, 150, "-1 150 -1 150"},
             Case{"1 90 -1 100 5", true, false, false, 150, "-1 150 -1 150"},
         }) {
        const std::string tag = c.stored ? c.stored : "(none)";
        platform::WriteProfileString("SplitterWnd", "Panes_2", c.stored);
        auto f = Open(2, c.vertical);
        ASSERT_NE(f, nullptr);
        ST_SplitterWnd& s = f->split;
        EXPECT_EQ(s.IsSideHidden(0), c.hidden0) << tag;
        EXPECT_EQ(s.IsSideHidden(1), c.hidden1) << tag;
        int cur, mn;
        if (c.vertical) {
            s.GetColumnInfo(0, cur, mn);
        } else {
            s.GetRowInfo(0, cur, mn);
        }
        if (!c.hidden0 && !c.hidden1) {
            EXPECT_EQ(cur, c.size0) << tag;
        }
        EXPECT_EQ(mn, 10) << tag;
        EXPECT_EQ(c.vertical ? s.GetColumnCount() : s.GetRowCount(), c.hidden0 || c.hidden1 ? 1 : 2) << tag;
        EXPECT_EQ(c.vertical ? s.GetRowCount() : s.GetColumnCount(), 1) << tag;
        f.reset();
        EXPECT_EQ(Profile(2), c.saved) << tag;
    }
}

TEST(SplitterWnd, SidesHoldSeveralViewsAndSwitchBetweenThem) {
    corvane::testing::ScopedHome home;
    auto f = Open(0, true);
    ASSERT_NE(f, nullptr);
    ST_SplitterWnd& s = f->split;
    CWnd* blue = s.GetPane(0, 1);
    s.SwitchToView(1);  // no views added yet: nothing to switch to
    EXPECT_EQ(s.GetPane(0, 1), blue);

    EXPECT_EQ(s.AddView(1, RUNTIME_CLASS(GreenView), nullptr), 0);
    CWnd* green = s.GetPane(0, 1);
    ASSERT_TRUE(dynamic_cast<GreenView*>(green));
    EXPECT_FALSE(blue->IsWindowVisible());
    EXPECT_EQ(blue->GetDlgCtrlID(), 0u);
    EXPECT_EQ(s.AddView(1, RUNTIME_CLASS(RedView), nullptr), 1);
    CWnd* red2 = s.GetPane(0, 1);
    EXPECT_EQ(s.GetViews(1).size(), 2u);
    EXPECT_EQ(s.GetCurrentView(1), 1);
    EXPECT_EQ(s.AddView(1, nullptr, nullptr), -1);  // nothing made: the side keeps its view
    EXPECT_EQ(s.GetPane(0, 1), red2);
    EXPECT_TRUE(red2->IsWindowVisible());
    EXPECT_EQ(s.AddView(2, RUNTIME_CLASS(GreenView), nullptr), -1);

    // -1 on the last view wraps to the first.
    s.SwitchToView(1);
    EXPECT_EQ(s.GetCurrentView(1), 0);
    EXPECT_EQ(s.GetPane(0, 1), green);
    EXPECT_TRUE(green->IsWindowVisible());
    EXPECT_FALSE(red2->IsWindowVisible());
    s.SwitchToView(1);
    EXPECT_EQ(s.GetPane(0, 1), red2);
    s.SwitchToView(1, 5);  // no such view
    EXPECT_EQ(s.GetPane(0, 1), red2);

    // While side 1 is hidden a switch chooses the view it will show, without showing it.
    s.ToggleSide(1);
    s.SwitchToView(1, 0);
    EXPECT_FALSE(green->IsWindowVisible());
    EXPECT_FALSE(red2->IsWindowVisible());
    s.ToggleSide(1);
    EXPECT_EQ(s.GetPane(0, 1), green);
    EXPECT_TRUE(green->IsWindowVisible());
    // While side 0 is hidden, side 1's views switch in the one visible slot.
    s.ToggleSide(0);
    s.SwitchToView(1, 1);
    EXPECT_EQ(s.GetPane(0, 0), red2);
    EXPECT_TRUE(red2->IsWindowVisible());
    EXPECT_FALSE(green->IsWindowVisible());

    // HideView and ShowView put any window in or out of a slot.
    EXPECT_TRUE(s.HideView(0, 0));
    EXPECT_EQ(s.GetPane(0, 0), nullptr);
    EXPECT_FALSE(s.HideView(0, 0));
    EXPECT_TRUE(s.ShowView(0, 0, green));
    EXPECT_EQ(s.GetPane(0, 0), green);
    EXPECT_FALSE(s.ShowView(0, 0, nullptr));
}

TEST(SplitterWnd, NestedSplittersSaveUnderTheirOwnIdsAndTheActivePaneIsFramed) {
    corvane::testing::ScopedHome home;
    {
        auto f = Open(3, true, RUNTIME_CLASS(RedView), nullptr);
        ASSERT_NE(f, nullptr);
        ST_SplitterWnd& s = f->split;
        ST_SplitterWnd* sub = s.AddSubDivision(1, RUNTIME_CLASS(GreenView), RUNTIME_CLASS(BlueView), nullptr, false);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(s.GetSubSplitter(1), sub);
        EXPECT_EQ(s.GetPane(0, 1), sub);
        EXPECT_FALSE(sub->IsSplittverticaly());
        EXPECT_TRUE(dynamic_cast<GreenView*>(sub->GetPane(0, 0)));
        EXPECT_TRUE(dynamic_cast<BlueView*>(sub->GetPane(1, 0)));
        s.SetInitialStatus();
        EXPECT_EQ(sub->GetSafeWidget()->geometry(), QRect(156, 0, 444, 400));
        int cur, mn;
        sub->GetRowInfo(0, cur, mn);
        EXPECT_EQ(cur, 150);

        // The active pane is framed in yellow inside the gap; the other pane is not.
        f->SetActiveView(static_cast<CView*>(s.GetPane(0, 0)));
        QImage img = s.GetSafeWidget()->grab().toImage();
        EXPECT_EQ(img.pixelColor(150, 200), QColor(255, 255, 0));
        EXPECT_EQ(img.pixelColor(151, 200), QColor(255, 255, 0));
        EXPECT_NE(img.pixelColor(154, 200), QColor(255, 255, 0));
        EXPECT_EQ(img.pixelColor(100, 200), QColor(255, 0, 0));
        EXPECT_EQ(img.pixelColor(153, 200), s.GetSafeWidget()->palette().color(QPalette::Button));

        // A keyboard split that is accepted at once moves nothing.
        const POINT before{17, 23};
        platform::KeyState::SetCursorPos(before);
        s.SplitWindow() = false;
        EXPECT_TRUE(s.DoAutomaticSplit());
        EXPECT_TRUE(s.SplitWindow());
        EXPECT_FALSE(s.IsTracking());
        EXPECT_EQ(platform::KeyState::GetCursorPos().x, before.x);
        EXPECT_EQ(platform::KeyState::GetCursorPos().y, before.y);
        s.GetColumnInfo(0, cur, mn);
        EXPECT_EQ(cur, 150);
    }
    EXPECT_EQ(Profile(3), "-1 150 -1 150");
    EXPECT_EQ(Profile(4), "-1 150 -1 150");
}

TEST(SplitterWnd, UndoSplitKeepsTheActivePaneAndAnUncreatedSplitterSavesNothing) {
    corvane::testing::ScopedHome home;
    {
        ST_SplitterWnd never(9);
    }
    EXPECT_EQ(Profile(9), "none");

    auto f = Open(1, true);
    ASSERT_NE(f, nullptr);
    ST_SplitterWnd& s = f->split;
    CWnd* blue = s.GetPane(0, 1);
    // Another section of the profile.
    s.SetRegistryKey("DesignSplit");
    s.SaveToRegistry();
    EXPECT_EQ(std::string(platform::GetProfileString("DesignSplit", "Panes_1", "none").GetString()), "-1 150 -1 150");
    EXPECT_EQ(Profile(1), "none");

    s.SetActivePane(0, 1);
    s.UndoSplit();
    EXPECT_FALSE(s.IsSplitted());
    EXPECT_EQ(s.GetColumnCount(), 1);
    EXPECT_EQ(s.GetPane(0, 0), blue);
    EXPECT_EQ(blue->GetSafeWidget()->geometry(), QRect(0, 0, 600, 400));
    EXPECT_EQ(f->GetActiveView(), blue);
    s.UndoSplit();  // nothing left to undo
    EXPECT_EQ(s.GetPane(0, 0), blue);

}
