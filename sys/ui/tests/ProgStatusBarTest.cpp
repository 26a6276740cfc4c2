// The progress control over the status bar's first pane: shown, hidden, kept on pane 0.
#include <QApplication>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/Prompt.h"
#include "sys/ui/ProgStatusBar.h"

namespace {

class Main : public CFrameWnd {
public:
    CProgStatusBar bar;
    int OnCreate(void*) override {
        if (!bar.Create(this)) return -1;
        const UINT ids[] = {ID_SEPARATOR, 59137, 59138};
        return bar.SetIndicators(ids, 3) ? 0 : -1;  // panes made after the control
    }
};

QRect Pane0(CProgStatusBar& bar) {
    CRect r;
    bar.GetItemRect(0, &r);
    return QRect(r.left, r.top, r.Width(), r.Height());
}

} // namespace

TEST(ProgStatusBar, ShowHideAndPlaceOverPaneZero) {
    CWinApp app;
    Main main;
    ASSERT_TRUE(main.LoadFrame(4711));
    app.m_pMainWnd = &main;
    main.GetSafeWidget()->resize(640, 400);
    main.ShowWindow(SW_SHOW);
    QApplication::processEvents();

    CProgStatusBar& bar = main.bar;
    CProgressCtrl& progress = bar.GetProgressCtrl();
    auto* widget = qobject_cast<QProgressBar*>(progress.GetSafeWidget());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(progress.GetDlgCtrlID(), 1u);
    EXPECT_EQ(widget->parentWidget(), bar.GetSafeWidget());
    EXPECT_EQ(widget->minimum(), 0);
    EXPECT_EQ(widget->maximum(), 100);
    EXPECT_FALSE(progress.IsWindowVisible());

    bar.SetPaneText(0, "就绪");
    bar.OnProgress(0);  // hidden already: nothing changes
    EXPECT_FALSE(progress.IsWindowVisible());
    EXPECT_EQ(bar.GetPaneText(0), "就绪");

    // Reporters find the bar by its id under the main window.
    platform::PromptRecorder recorder;  // restores the progress handler afterwards
    CProgStatusBar::InstallProgressHandler();
    platform::ReportProgress(50);
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(progress.GetPos(), 50);
    EXPECT_EQ(bar.GetPaneText(0), "");
    EXPECT_EQ(widget->geometry(), Pane0(bar));
    EXPECT_FALSE(Pane0(bar).isEmpty());

    bar.SetPaneText(0, "保存中");
    bar.OnProgress(100);  // visible already: only the position moves
    EXPECT_EQ(progress.GetPos(), 100);
    EXPECT_EQ(bar.GetPaneText(0), "保存中");

    // Resizing the main window keeps the control on pane 0.
    const QRect before = Pane0(bar);
    main.GetSafeWidget()->resize(900, 400);
    QApplication::processEvents();
    EXPECT_NE(Pane0(bar), before);
    EXPECT_EQ(widget->geometry(), Pane0(bar));

    bar.OnProgress(0);
    EXPECT_FALSE(progress.IsWindowVisible());
    app.m_pMainWnd = nullptr;
    CProgStatusBar::ReportProgress(30);  // no main window: nothing to report to
}
