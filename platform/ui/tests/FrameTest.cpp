#include "platform/ui/Frame.h"

#include "platform/KeyState.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;

// A design-window menu, toolbar and accelerators of a library of the test's own.
const char* kDesignResources = R"(
STRINGTABLE
BEGIN
    146   "\nNew Pattern\n"
    32844 "旋转\n旋转（Alt+左键）"
    32981 "全选\n全选"
END
MENU 146
BEGIN
    POPUP "视图（&V）"
    BEGIN
        MENUITEM "旋转", 32844
        MENUITEM "全选\tCtrl+A", 32981
        MENUITEM "关闭", 57602
    END
END
TOOLBAR 146, 32, 32
BEGIN
    BUTTON 32844
    SEPARATOR
    BUTTON 32981
END
ACCELERATORS 146
BEGIN
    "R", 32844, VIRTKEY, SHIFT
    "A", 32981, VIRTKEY, CONTROL
END
)";

void RegisterDesignResources() {
    static bool done = false;
    if (done) return;
    platform::RegisterResourceModule("testdesign", platform::ResourceSet::Parse(kDesignResources, "testdesign.rc", {}));
    done = true;
}

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp("Corvane") {}
    void OnFileNew() { g_log.push_back("app.new"); }
    void OnFileClose() {
        g_log.push_back("app.close");
        if (closeWindow) closeWindow();
    }
    std::function<void()> closeWindow;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestApp, CWinApp)
    ON_COMMAND(57600, OnFileNew)
    ON_COMMAND(57602, OnFileClose)
END_MESSAGE_MAP()

class TestDoc : public CDocument {
public:
    void OnSelectAll() { g_log.push_back("doc.selectall"); }
    void DoFileSave() override { g_log.push_back("doc.save"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestDoc, CDocument)
    ON_COMMAND(32981, OnSelectAll)
END_MESSAGE_MAP()

class TestView : public CView {
public:
    bool canRotate = true;
    bool rotating = false;
    int timerTicks = 0;
    void OnRotate() { g_log.push_back("view.rotate"); }
    void OnUpdateRotate(CCmdUI* ui) {
        ui->Enable(canRotate);
        ui->SetCheck(rotating ? 1 : 0);
        ui->SetText(rotating ? "旋转中" : "旋转");
    }
    void OnUpdateSelectAll(CCmdUI* ui) { ui->Enable(!rotating); }
    LRESULT OnChangeSeam(WPARAM w, LPARAM) {
        g_log.push_back("view.seam " + std::to_string(w));
        return 1;
    }
    LRESULT OnPostSeam(WPARAM, LPARAM) {
        PostMessage(WM_USER + 134, 1, 0);  // runs after this handler returns
        g_log.push_back("view.after-post");
        return 0;
    }
    void OnTimer(UINT_PTR id) override {
        ++timerTicks;
        g_log.push_back("view.timer " + std::to_string(id));
        KillTimer(id);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestView, CView)
    ON_COMMAND(32844, OnRotate)
    ON_UPDATE_COMMAND_UI(32844, OnUpdateRotate)
    ON_UPDATE_COMMAND_UI(32981, OnUpdateSelectAll)
    ON_MESSAGE(WM_USER + 134, OnChangeSeam)
    ON_MESSAGE(WM_USER + 200, OnPostSeam)
    ON_WM_TIMER()
END_MESSAGE_MAP()

class TestChild : public CMDIChildWnd {
public:
    TestView view;
    std::vector<std::string>* activations = &g_log;
    BOOL OnCreateClient(void*, CCreateContext* ctx) override {
        if (!view.Create(this, AFX_IDW_PANE_FIRST, ctx)) return FALSE;
        SetActiveView(&view, FALSE);
        return TRUE;
    }
    void OnMDIActivate(BOOL bActivate, CWnd* a, CWnd* d) override {
        (void)a;
        (void)d;
        g_log.push_back(std::string(bActivate ? "activate " : "deactivate ") + name);
    }
    BOOL PreTranslateMessage(MSG* pMsg) override {
        // As the design frame does: Ctrl+C in this window arrives at the tables as Ctrl+A.
        if (pMsg->message == WM_KEYDOWN && pMsg->wParam == 'C' && (GetAsyncKeyState(VK_CONTROL) & 0x8000)) {
            g_log.push_back("child.copy");
            pMsg->wParam = 'A';
        }
        return CMDIChildWnd::PreTranslateMessage(pMsg);
    }
    std::string name = "child";
};

class TestMain : public CMDIFrameWnd {
public:
    CToolBar mainBar;    // resource 128: the main window's own
    CToolBar designBar;  // resource 146: the design window's, docked here
    CStatusBar status;
    int OnCreate(void*) override {
        if (!mainBar.CreateEx(this) || !mainBar.LoadToolBar(128)) return -1;
        if (!designBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(), 146) ||
            !designBar.LoadToolBar(146))
            return -1;
        if (!status.Create(this)) return -1;
        const UINT ids[] = {ID_SEPARATOR, 59136, 59137, 59138, 59139};
        return status.SetIndicators(ids, 5) ? 0 : -1;
    }
};

struct Frames : ::testing::Test {
    TestApp app;
    TestDoc doc;
    TestMain main;
    std::unique_ptr<TestChild> child = std::make_unique<TestChild>();

    void SetUp() override {
        g_log.clear();
        platform::KeyState::Reset();
        RegisterDesignResources();
        ASSERT_TRUE(main.LoadFrame(128));
        app.m_pMainWnd = &main;
        main.GetSafeWidget()->resize(800, 600);
        main.ShowWindow(SW_SHOW);
        CCreateContext ctx;
        ctx.m_pCurrentDoc = &doc;
        ASSERT_TRUE(child->LoadFrame(146, 0, &main, &ctx));
        doc.SetTitle("bear.wy");
    }
    void TearDown() override { app.m_pMainWnd = nullptr; }

    QAction* MenuAction(UINT id) const {
        for (QAction* top : main.GetMainWindow()->menuBar()->actions())
            if (top->menu())
                for (QAction* a : top->menu()->actions())
                    if (a->property("corvane.cmd").toUInt() == id) return a;
        return nullptr;
    }
    void OpenMenuOf(QAction* a) {
        for (QAction* top : main.GetMainWindow()->menuBar()->actions())
            if (top->menu() && top->menu()->actions().contains(a)) Q_EMIT top->menu()->aboutToShow();
    }
};

} // namespace

TEST_F(Frames, CommandRoutedToTheViewWithUpdateHandlerOnMenuAndToolbar) {
    EXPECT_EQ(main.MDIGetActive(), child.get());
    EXPECT_EQ(main.GetSafeWidget()->windowTitle().toStdString(), "Corvane");
    QAction* item = MenuAction(32844);  // the active child's menu is shown
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(MenuAction(57600), nullptr);

    child->view.rotating = true;
    OpenMenuOf(item);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(item->text().toStdString(), "旋转中");
    EXPECT_FALSE(MenuAction(32981)->isEnabled());  // handled by the document, disabled by the view

    main.SendMessage(WM_IDLEUPDATECMDUI);
    QAction* button = main.designBar.GetAction(main.designBar.CommandToIndex(32844));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(button->text().toStdString(), "旋转中");
    EXPECT_EQ(button->toolTip().toStdString(), "旋转（Alt+左键）");
    EXPECT_EQ(button->statusTip().toStdString(), "旋转");
    // Buttons of the main toolbar: 57600 is the application's, 57603 the active document's save.
    EXPECT_TRUE(main.mainBar.GetAction(main.mainBar.CommandToIndex(57600))->isEnabled());
    QAction* save = main.mainBar.GetAction(main.mainBar.CommandToIndex(ID_FILE_SAVE));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(main.GetSafeWidget()->windowTitle().toStdString(), "Corvane - bear.wy");

    // A chosen item's or button's command runs once the choice has returned.
    item->trigger();
    button->trigger();
    save->trigger();
    platform::ui::DeliverPostedMessages();
    child->view.canRotate = false;
    child->view.rotating = false;
    item->trigger();  // disabled now: the update handler runs first and refuses it
    platform::ui::DeliverPostedMessages();
    OpenMenuOf(item);
    EXPECT_FALSE(item->isEnabled());
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(item->text().toStdString(), "旋转");
    MenuAction(32981)->trigger();  // the document answers through the view
    platform::ui::DeliverPostedMessages();
    EXPECT_EQ(g_log, (std::vector<std::string>{"activate child", "view.rotate", "view.rotate", "doc.save", "doc.selectall"}));

    // Status bar panes by index, found by id among the main window's descendants.
    auto* bar = dynamic_cast<CStatusBar*>(main.GetDescendantWindow(AFX_IDW_STATUS_BAR));
    ASSERT_EQ(bar, &main.status);
    EXPECT_EQ(bar->GetPaneText(1), "EXT");
    bar->SetPaneText(0, "准备");
    EXPECT_EQ(bar->GetPaneText(0), "准备");
    EXPECT_EQ(bar->CommandToIndex(59139), 4);

    // Closing the last design window brings back the main window's own menu.
    child->DestroyWindow();
    EXPECT_EQ(main.MDIGetActive(), nullptr);
    EXPECT_NE(MenuAction(57600), nullptr);
    EXPECT_EQ(g_log.back(), "deactivate child");
    // With no document there is nothing to save.
    main.SendMessage(WM_IDLEUPDATECMDUI);
    EXPECT_FALSE(save->isEnabled());
}

// The Windows menu loop ended before its command came: here a chosen item's command, and a clicked
// button's, run after the key or mouse event that chose it has returned, so a command that closes the
// window takes its menu and bars away from under no event of theirs.
TEST_F(Frames, AChosenItemOrButtonRunsItsCommandAfterItsEventReturned) {
    QMenuBar* bar = main.GetMainWindow()->menuBar();
    QMenu* menu = bar->actions().front()->menu();
    ASSERT_NE(menu, nullptr);
    main.GetSafeWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.GetSafeWidget()));
    auto choose = [&](UINT id) {
        QTest::keyClick(main.GetSafeWidget(), Qt::Key_V, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
        for (int i = 0; i < 4 && menu->activeAction() != MenuAction(id); ++i) QTest::keyClick(menu, Qt::Key_Down);
        EXPECT_EQ(menu->activeAction(), MenuAction(id));
        QTest::keyClick(menu, Qt::Key_Return);
    };
    g_log.clear();
    choose(32844);
    EXPECT_TRUE(g_log.empty()) << g_log.front();
    platform::ui::DeliverPostedMessages();
    EXPECT_EQ(g_log, std::vector<std::string>{"view.rotate"});

    g_log.clear();
    QToolBar* tb = qobject_cast<QToolBar*>(main.designBar.GetSafeWidget());
    QWidget* button = tb->widgetForAction(main.designBar.GetAction(main.designBar.CommandToIndex(32844)));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(g_log.empty()) << g_log.front();
    platform::ui::DeliverPostedMessages();
    EXPECT_EQ(g_log, std::vector<std::string>{"view.rotate"});

    // Closing the window from its own menu: the menu outlives the key that chose the item.
    app.closeWindow = [this] {
        child->DestroyWindow();
        child.reset();
    };
    QPointer<QMenu> gone = menu;
    g_log.clear();
    choose(57602);
    EXPECT_TRUE(g_log.empty()) << g_log.front();
    EXPECT_FALSE(gone.isNull());
    platform::ui::DeliverPostedMessages();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(g_log, (std::vector<std::string>{"app.close", "deactivate child"}));
    EXPECT_EQ(main.MDIGetActive(), nullptr);
    EXPECT_TRUE(gone.isNull());
    EXPECT_NE(MenuAction(57600), nullptr);  // the main window's own menu
}

TEST_F(Frames, AcceleratorsChildTableFirstThenMainOnlyWhenEnabled) {
    QWidget* w = main.GetSafeWidget();
    QTest::keyClick(w, Qt::Key_N, Qt::ControlModifier);  // main table 128 -> application
    QTest::keyClick(w, Qt::Key_R, Qt::ShiftModifier);    // child table 146 -> view
    QTest::keyClick(w, Qt::Key_R);                       // no entry without Shift
    child->view.canRotate = false;
    QTest::keyClick(w, Qt::Key_R, Qt::ShiftModifier);  // disabled: not run
    // Ctrl+C is rewritten by the child to Ctrl+A, which the child's table sends to the document.
    QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
    child->view.rotating = true;  // now 32981 is disabled: the rewritten key runs nothing
    QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(g_log, (std::vector<std::string>{"activate child", "app.new", "view.rotate", "child.copy",
                                               "doc.selectall", "child.copy"}));
}

TEST_F(Frames, ActivationOrderTimersAndNumberedMessages) {
    auto second = std::make_unique<TestChild>();
    second->name = "second";
    CCreateContext ctx;
    ctx.m_pCurrentDoc = &doc;
    ASSERT_TRUE(second->LoadFrame(146, 0, &main, &ctx));
    child->MDIActivate();
    // The window losing activation hears it first.
    EXPECT_EQ(g_log, (std::vector<std::string>{"activate child", "deactivate child", "activate second",
                                               "deactivate second", "activate child"}));
    g_log.clear();

    TestView& v = child->view;
    EXPECT_EQ(v.SendMessage(WM_USER + 134, 7, 0), 1);  // synchronous
    EXPECT_EQ(g_log, std::vector<std::string>{"view.seam 7"});
    g_log.clear();
    v.SendMessage(WM_USER + 200);
    EXPECT_EQ(g_log, std::vector<std::string>{"view.after-post"});  // not yet delivered
    QCoreApplication::processEvents();
    EXPECT_EQ(g_log, (std::vector<std::string>{"view.after-post", "view.seam 1"}));
    g_log.clear();

    EXPECT_EQ(v.SetTimer(10, 50), 10u);
    EXPECT_EQ(v.SetTimer(10, 5), 10u);  // the same id replaces the running timer
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.timerTicks > 0; }, 2000));
    QTest::qWait(80);
    EXPECT_EQ(v.timerTicks, 1);  // one timer, killed by its handler
    EXPECT_EQ(g_log, std::vector<std::string>{"view.timer 10"});
    EXPECT_FALSE(v.KillTimer(10));

    second->DestroyWindow();
    second.reset();
    EXPECT_EQ(main.MDIGetActive(), child.get());
}

TEST_F(Frames, DelayedBarVisibilityFollowsTheIdlePass) {
    main.ShowControlBar(&main.mainBar, FALSE, TRUE);
    EXPECT_TRUE(main.mainBar.IsWindowVisible());  // not before the next layout
    main.SendMessage(WM_IDLEUPDATECMDUI);
    EXPECT_FALSE(main.mainBar.IsWindowVisible());
    main.ShowControlBar(&main.mainBar, TRUE, FALSE);
    EXPECT_TRUE(main.mainBar.IsWindowVisible());
    // The bar's own visible style holds while the main window is hidden.
    main.ShowWindow(SW_HIDE);
    EXPECT_TRUE(main.mainBar.IsWindowVisible());
    CToolBar noWindow;
    main.ShowControlBar(&noWindow, TRUE, FALSE);  // changes nothing
    EXPECT_FALSE(noWindow.IsWindowVisible());
}

// The bar keeps its height as its texts change: a pane emptied for the progress bar, or given a
// text without the taller Chinese glyphs, must not shrink it and so resize the views above.
TEST_F(Frames, TheStatusBarKeepsItsHeightWhateverItsTexts) {
    QWidget* bar = main.status.GetSafeWidget();
    auto height = [&] {
        QTest::qWait(20);
        return bar->height();
    };
    main.status.SetPaneText(0, "准备");
    main.status.SetPaneText(1, "x:12.50");
    const int tall = height();
    ASSERT_GT(tall, 0);
    for (const char* text : {"", "Ready", "已保存到 /tmp/bear.wy", ""}) {
        main.status.SetPaneText(0, text);
        EXPECT_EQ(height(), tall) << "'" << text << "' after " << tall;
    }
    main.status.SetPaneText(1, "");
    EXPECT_EQ(height(), tall);
}
