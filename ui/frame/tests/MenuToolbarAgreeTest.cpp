// The measuring menu shows each item as the measuring toolbar shows its button, in the 3D pane and in
// the 2D pane with the sample's pieces in it: the menu opened by a click on the menu bar, the toolbar
// after the idle pass that runs when the program waits.
#include "SampleWindow.h"
#include "UserHands.h"

#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

using namespace frametest;

namespace {

// The items of the menu bar's menu titled title as it shows them once opened by a click: id, enabled.
std::vector<std::pair<UINT, bool>> OpenedMenu(CFrameWnd& main, const QString& title) {
    std::vector<std::pair<UINT, bool>> items;
    QMenuBar* bar = main.GetMainWindow()->menuBar();
    for (QAction* top : bar->actions()) {
        if (top->text() != title || !top->menu()) continue;
        hands::Pause();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(top).center());
        if (!QTest::qWaitFor([&] { return top->menu()->isVisible(); }, 2000)) return items;
        for (QAction* a : top->menu()->actions())
            if (!a->isSeparator()) items.emplace_back(a->property("corvane.cmd").toUInt(), a->isEnabled());
        top->menu()->close();
    }
    return items;
}

} // namespace

TEST(MenuToolbarAgree, TheMeasuringMenuShowsItsItemsAsTheToolbarShowsItsButtons) {
    if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "no sample design";
    SampleDesignWindow w;
    ASSERT_NE(w.model, nullptr);
    Design& d = w.d;
    MainWindow& mw = w.mw;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mw.main.GetSafeWidget()));
    CToolBar& bar = d.frame->m_wndMeasureToolBar;
    for (QWidget* pane : {d.frame->m_pModelView->GetSafeWidget(), d.frame->m_pPatView->GetSafeWidget()}) {
        SCOPED_TRACE(pane == d.frame->m_pModelView->GetSafeWidget() ? "3D pane" : "2D pane");
        hands::Click(pane, QPoint(30, 30));
        if (pane == d.frame->m_pPatView->GetSafeWidget() && d.doc->State().m_EditPieces.empty()) {
            ASSERT_TRUE(hands::ChooseMenuItem(mw.main, 33191));  // the pieces into the 2D pane
        }
        mw.app.OnIdle(0);
        const auto menu = OpenedMenu(mw.main, "测量（&M）");
        ASSERT_EQ(menu.size(), 5u);
        int enabled = 0;
        mw.app.OnIdle(0);
        for (const auto& [id, on] : menu) {
            QWidget* button = hands::ToolButton(bar, id);
            ASSERT_NE(button, nullptr) << id;
            EXPECT_EQ(on, button->isEnabled()) << id;
            enabled += on;
        }
        EXPECT_GE(enabled, 1);
    }
}
