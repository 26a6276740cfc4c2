#include "platform/ui/Frame.h"

#include "platform/CmdTarget.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;

class PaneView : public CView {
    DECLARE_DYNCREATE(PaneView)
public:
    void OnZoomAll() { g_log.push_back("zoom " + std::to_string(GetDlgCtrlID() - AFX_IDW_PANE_FIRST)); }
    void OnInitialUpdate() override { g_log.push_back("initial update"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(PaneView, CView)
BEGIN_MESSAGE_MAP(PaneView, CView)
    ON_COMMAND(32851, OnZoomAll)
END_MESSAGE_MAP()

// A frame whose client is a splitter of three panes side by side.
class SplitFrame : public CFrameWnd {
public:
    CSplitterWnd split;
    BOOL OnCreateClient(void*, CCreateContext* ctx) override {
        if (!split.CreateStatic(this, 1, 3)) return FALSE;
        for (int c = 0; c < 3; ++c)
            if (!split.CreateView(0, c, RUNTIME_CLASS(PaneView), CSize(100, 100), ctx)) return FALSE;
        return TRUE;
    }
};

class NewDoc : public CDocument {
    DECLARE_DYNCREATE(NewDoc)
public:
    bool opened = false;
    BOOL OnNewDocument() override { g_log.push_back("new document"); return TRUE; }
    BOOL OnOpenDocument(LPCSTR path) override { return std::string(path).ends_with(".wy"); }
    void OnSave() { g_log.push_back("doc save"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(NewDoc, CDocument)
BEGIN_MESSAGE_MAP(NewDoc, CDocument)
    ON_COMMAND(57603, OnSave)
END_MESSAGE_MAP()

class DesignChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(DesignChild)
};
IMPLEMENT_DYNCREATE(DesignChild, CMDIChildWnd)

} // namespace

TEST(Splitter, StaticColumnsTakeTheirWidthsAndTheActivePaneGetsCommands) {
    g_log.clear();
    SplitFrame frame;
    ASSERT_TRUE(frame.LoadFrame(0));
    QWidget* client = frame.split.GetSafeWidget();
    ASSERT_NE(client, nullptr);
    client->resize(600, 400);
    EXPECT_EQ(frame.split.GetPane(0, 3), nullptr);
    EXPECT_EQ(frame.split.GetPane(1, 0), nullptr);
    auto* right = dynamic_cast<PaneView*>(frame.split.GetPane(0, 2));
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->GetDlgCtrlID(), AFX_IDW_PANE_FIRST + 2u);
    EXPECT_TRUE(right->IsKindOf(RUNTIME_CLASS(CView)));
    EXPECT_FALSE(right->IsKindOf(RUNTIME_CLASS(CFrameWnd)));
    EXPECT_STREQ(right->GetRuntimeClass()->m_lpszClassName, "PaneView");

    struct Case {
        int ideal0, min0, ideal1, min1;
        int cur0, cur1, cur2;
    };
    // Gaps are 6 pixels; the last column takes what is left; one under its minimum is hidden.
    for (const Case& c : {Case{200, 10, 150, 10, 200, 150, 238}, Case{100, 150, 300, 0, 0, 300, 294},
                          Case{700, 0, 100, 0, 600, 0, 0}}) {
        frame.split.SetColumnInfo(0, c.ideal0, c.min0);
        frame.split.SetColumnInfo(1, c.ideal1, c.min1);
        frame.split.RecalcLayout();
        int cur[3], mn;
        for (int i = 0; i < 3; ++i) frame.split.GetColumnInfo(i, cur[i], mn);
        EXPECT_EQ(cur[0], c.cur0) << c.ideal0;
        EXPECT_EQ(cur[1], c.cur1) << c.ideal0;
        EXPECT_EQ(cur[2], c.cur2) << c.ideal0;
        EXPECT_EQ(frame.split.GetPane(0, 0)->IsWindowVisible(), c.cur0 > 0);
    }
    frame.split.SetColumnInfo(0, 200, 10);
    frame.split.SetColumnInfo(1, 150, 10);
    frame.split.RecalcLayout();
    EXPECT_EQ(right->GetSafeWidget()->geometry(), QRect(362, 0, 238, 400));

    // Commands go to the active pane, whichever it is.
    frame.split.SetActivePane(0, 2);
    int row = -1, col = -1;
    EXPECT_EQ(frame.split.GetActivePane(&row, &col), right);
    EXPECT_EQ(col, 2);
    EXPECT_TRUE(platform::ExecuteCommand(&frame, 32851));
    QTest::mouseClick(frame.split.GetPane(0, 1)->GetSafeWidget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(frame.GetActiveView(), frame.split.GetPane(0, 1));
    EXPECT_TRUE(platform::ExecuteCommand(&frame, 32851));
    EXPECT_EQ(g_log, (std::vector<std::string>{"zoom 2", "zoom 1"}));

    // Dragging the first bar moves it (the splitter holds the mouse meanwhile).
    QTest::mousePress(client, Qt::LeftButton, {}, QPoint(202, 50));
    EXPECT_EQ(CWnd::GetCapture(), &frame.split);
    QTest::mouseMove(client, QPoint(252, 50));
    QTest::mouseRelease(client, Qt::LeftButton, {}, QPoint(252, 50));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    int cur0, mn;
    frame.split.GetColumnInfo(0, cur0, mn);
    EXPECT_EQ(cur0, 252);
}

// F6 and Shift+F6 of the program's accelerators go to the next and the previous pane, round the
// splitter; without a splitter round the active view the commands are disabled.
TEST(Splitter, F6AndShiftF6GoRoundThePanes) {
    SplitFrame frame;
    ASSERT_TRUE(frame.LoadFrame(128));
    frame.GetSafeWidget()->resize(600, 400);
    frame.ShowWindow(SW_SHOW);
    frame.split.SetActivePane(0, 0);
    auto activeColumn = [&] {
        int row = -1, col = -1;
        frame.split.GetActivePane(&row, &col);
        return col;
    };
    struct Step {
        Qt::KeyboardModifiers mods;
        int column;
    } steps[] = {{Qt::NoModifier, 1}, {Qt::NoModifier, 2}, {Qt::NoModifier, 0}, {Qt::ShiftModifier, 2}, {Qt::ShiftModifier, 1}};
    for (const Step& step : steps) {
        QTest::keyClick(frame.GetActiveView()->GetSafeWidget(), Qt::Key_F6, step.mods);
        EXPECT_EQ(activeColumn(), step.column);
    }
    frame.SetActiveView(nullptr, FALSE);
    EXPECT_FALSE(platform::IsCommandEnabled(&frame, ID_NEXT_PANE));
    EXPECT_FALSE(platform::IsCommandEnabled(&frame, ID_PREV_PANE));
}

TEST(DocTemplate, MakesADocumentWithItsFrameAndViewWiredForCommands) {
    g_log.clear();
    CMDIFrameWnd main;
    CWinApp app("Corvane");
    ASSERT_TRUE(main.LoadFrame(128));
    app.m_pMainWnd = &main;
    auto* tmpl = new CMultiDocTemplate(146, RUNTIME_CLASS(NewDoc), RUNTIME_CLASS(DesignChild), RUNTIME_CLASS(PaneView));
    app.AddDocTemplate(tmpl);
    POSITION pos = app.GetFirstDocTemplatePosition();
    EXPECT_EQ(app.GetNextDocTemplate(pos), tmpl);
    EXPECT_EQ(pos, nullptr);

    CDocument* doc = tmpl->OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetDocTemplate(), tmpl);
    auto* child = dynamic_cast<DesignChild*>(main.MDIGetActive());
    ASSERT_NE(child, nullptr);
    auto* view = dynamic_cast<PaneView*>(child->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_EQ(view->GetParentFrame(), child);
    EXPECT_EQ(g_log, (std::vector<std::string>{"new document", "initial update"}));
    // The main frame's command reaches the new view, and its document after it.
    EXPECT_TRUE(platform::ExecuteCommand(&main, 32851));
    EXPECT_TRUE(platform::ExecuteCommand(&main, 57603));
    EXPECT_EQ(g_log.back(), "doc save");

    // A document that cannot be opened leaves nothing behind.
    EXPECT_EQ(tmpl->OpenDocumentFile("/tmp/not-a-design.txt"), nullptr);
    EXPECT_EQ(main.GetChildren().size(), 1u);
    CDocument* opened = tmpl->OpenDocumentFile("/tmp/bear.wy");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetTitle(), "bear.wy");
    pos = tmpl->GetFirstDocPosition();
    EXPECT_EQ(tmpl->GetNextDoc(pos), doc);
    EXPECT_EQ(tmpl->GetNextDoc(pos), opened);
    EXPECT_EQ(pos, nullptr);
    tmpl->CloseDocument(opened);
    EXPECT_EQ(main.MDIGetActive(), child);
    app.m_pMainWnd = nullptr;
}

TEST(CommandLine, OnePathOpensAFileAndOtherSwitchesAreIgnored) {
    struct Case {
        std::vector<std::string> args;
        int command;
        const char* file;
        BOOL splash;
    };
    for (const Case& c : {Case{{}, CCommandLineInfo::FileNew, "", TRUE},
                          Case{{"/home/u/bear.wy"}, CCommandLineInfo::FileOpen, "/home/u/bear.wy", TRUE},
                          Case{{"-p", "a.wy", "b.wy"}, CCommandLineInfo::FileOpen, "a.wy", TRUE},
                          Case{{"-nologo", "-dde"}, CCommandLineInfo::FileNew, "", FALSE}}) {
        CCommandLineInfo info;
        ParseCommandLineArgs(info, c.args);
        EXPECT_EQ(info.m_nShellCommand, c.command) << c.args.size();
        EXPECT_EQ(info.m_strFileName, c.file);
        EXPECT_EQ(info.m_bShowSplash, c.splash);
    }
}
