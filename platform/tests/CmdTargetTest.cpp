#include "platform/CmdTarget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;

class TestDoc : public CCmdTarget {
public:
    bool canSave = true;
    void OnFileSave() { g_log.push_back("doc.save"); }
    void OnUpdateFileSave(CCmdUI* ui) { ui->Enable(canSave); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestDoc, CCmdTarget)
    ON_COMMAND(57603, OnFileSave)
    ON_UPDATE_COMMAND_UI(57603, OnUpdateFileSave)
END_MESSAGE_MAP()

class BaseView : public CCmdTarget {
public:
    TestDoc* doc = nullptr;
    void OnZoomAll() { g_log.push_back("baseview.zoom"); }
    void OnUpdatePassOn(CCmdUI* ui) { ui->ContinueRouting(); }
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
        // A view answers first, then its document.
        if (CCmdTarget::OnCmdMsg(id, code, extra, info)) return TRUE;
        return doc ? doc->OnCmdMsg(id, code, extra, info) : FALSE;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(BaseView, CCmdTarget)
    ON_COMMAND(32831, OnZoomAll)
    ON_UPDATE_COMMAND_UI(32852, OnUpdatePassOn)
END_MESSAGE_MAP()

class DerivedView : public BaseView {
public:
    void OnRotate() { g_log.push_back("view.rotate"); }
    LRESULT OnChangeSeam(WPARAM w, LPARAM l) {
        g_log.push_back("view.seam " + std::to_string(w) + "," + std::to_string(l));
        return 42;
    }
    void OnDropDown(NMHDR* hdr, LRESULT* result) {
        g_log.push_back("view.dropdown " + std::to_string(reinterpret_cast<NMTOOLBAR*>(hdr)->iItem));
        *result = 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(DerivedView, BaseView)
    ON_COMMAND(32844, OnRotate)
    ON_MESSAGE(WM_USER + 134, OnChangeSeam)
    ON_NOTIFY(TBN_DROPDOWN, 146, OnDropDown)
    ON_WM_SIZE()
END_MESSAGE_MAP()

class Frame : public CCmdTarget {
public:
    CCmdTarget* view = nullptr;
    CCmdTarget* app = nullptr;
    bool barVisible = false;
    int toggles = 0;
    void OnViewMaintoolbar() { ++toggles; barVisible = !barVisible; }
    void OnUpdateViewMaintoolbar(CCmdUI* ui) { ui->SetCheck(barVisible ? 1 : 0); }
    void OnUpdateRenamed(CCmdUI* ui) { ui->SetText("Shade"); ui->SetRadio(TRUE); }
    void OnUpdateOnlyUpdate(CCmdUI* ui) { ui->SetCheck(1); }
    void OnRotate() { g_log.push_back("frame.rotate"); }
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
        if (view && view->OnCmdMsg(id, code, extra, info)) return TRUE;
        if (CCmdTarget::OnCmdMsg(id, code, extra, info)) return TRUE;
        return app ? app->OnCmdMsg(id, code, extra, info) : FALSE;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Frame, CCmdTarget)
    ON_COMMAND(32852, OnViewMaintoolbar)
    ON_UPDATE_COMMAND_UI(32852, OnUpdateViewMaintoolbar)
    ON_COMMAND(32844, OnRotate)
    ON_UPDATE_COMMAND_UI(32855, OnUpdateRenamed)
    ON_UPDATE_COMMAND_UI(32854, OnUpdateOnlyUpdate)
END_MESSAGE_MAP()

class App : public CCmdTarget {
public:
    void OnFileNew() { g_log.push_back("app.new"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(App, CCmdTarget)
    ON_COMMAND(57600, OnFileNew)
END_MESSAGE_MAP()

struct Chain : ::testing::Test {
    App app;
    TestDoc doc;
    DerivedView view;
    Frame frame;
    void SetUp() override {
        g_log.clear();
        view.doc = &doc;
        frame.view = &view;
        frame.app = &app;
    }
};

} // namespace

TEST_F(Chain, CommandsReachTheFirstTargetThatHandlesThem) {
    // view (its class, then its base class), document, frame, application
    EXPECT_TRUE(frame.OnCmdMsg(32844, CN_COMMAND, nullptr, nullptr));   // derived view wins over the frame
    EXPECT_TRUE(frame.OnCmdMsg(32831, CN_COMMAND, nullptr, nullptr));   // base-class entry of the view
    EXPECT_TRUE(frame.OnCmdMsg(57603, CN_COMMAND, nullptr, nullptr));   // document
    EXPECT_TRUE(frame.OnCmdMsg(57600, CN_COMMAND, nullptr, nullptr));   // application
    EXPECT_FALSE(frame.OnCmdMsg(57665, CN_COMMAND, nullptr, nullptr));  // nobody
    EXPECT_EQ(g_log, (std::vector<std::string>{"view.rotate", "baseview.zoom", "doc.save", "app.new"}));

    frame.view = nullptr;  // without an active view the frame's own handler answers
    EXPECT_TRUE(frame.OnCmdMsg(32844, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(g_log.back(), "frame.rotate");

    AFX_CMDHANDLERINFO info;  // asking runs nothing
    EXPECT_TRUE(frame.OnCmdMsg(57600, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &app);
    EXPECT_EQ(g_log.size(), 5u);
    // A control notification is not the menu command of the same id.
    EXPECT_FALSE(frame.OnCmdMsg(57600, int(EN_CHANGE), nullptr, nullptr));
}

TEST_F(Chain, UpdateHandlersEnableCheckRadioAndRename) {
    struct Case {
        UINT id;
        std::optional<bool> enabled;
        std::optional<int> check;
        std::optional<CString> text;
    };
    doc.canSave = false;
    const Case cases[] = {
        {57603, false, std::nullopt, std::nullopt},  // update handler disables
        {32852, true, 0, std::nullopt},              // check only: enabled because a command exists
        {32855, false, 1, CString("Shade")},         // renamed, radio; no command handler -> disabled
        {32854, false, 1, std::nullopt},             // update handler only
        {32844, true, std::nullopt, std::nullopt},   // no update handler, a command handler
        {57665, false, std::nullopt, std::nullopt},  // no handler at all
    };
    for (const Case& c : cases) {
        CCmdUI ui;
        ui.m_nID = c.id;
        ui.DoUpdate(&frame, TRUE);
        EXPECT_EQ(ui.m_enabled, c.enabled) << c.id;
        EXPECT_EQ(ui.m_check, c.check) << c.id;
        EXPECT_EQ(ui.m_text, c.text) << c.id;
    }
    // ContinueRouting in the view's handler passes 32852 on to the frame's handler.
    frame.barVisible = true;
    CCmdUI ui;
    ui.m_nID = 32852;
    EXPECT_TRUE(ui.DoUpdate(&frame, TRUE));
    EXPECT_EQ(ui.m_check, 1);
    EXPECT_TRUE(g_log.empty());  // updating never runs a command
}

TEST_F(Chain, ExecuteRefusesWhatTheUpdateHandlerDisables) {
    doc.canSave = false;
    EXPECT_FALSE(platform::ExecuteCommand(&frame, 57603));
    EXPECT_FALSE(platform::ExecuteCommand(&frame, 57665));
    doc.canSave = true;
    EXPECT_TRUE(platform::ExecuteCommand(&frame, 57603));
    EXPECT_TRUE(platform::ExecuteCommand(&frame, 32852));
    EXPECT_EQ(frame.toggles, 1);
    EXPECT_EQ(g_log, std::vector<std::string>{"doc.save"});
    EXPECT_FALSE(platform::ExecuteCommand(nullptr, 1));
}

TEST_F(Chain, NumberedMessagesAndNotifications) {
    LRESULT r = 0;
    EXPECT_TRUE(view.OnMessageMap(WM_USER + 134, 1, 0, &r));
    EXPECT_EQ(r, 42);
    EXPECT_FALSE(view.OnMessageMap(WM_USER + 133, 0, 0, &r));
    EXPECT_FALSE(frame.OnMessageMap(WM_USER + 134, 0, 0, &r));  // maps are per class, not routed

    NMTOOLBAR tb;
    tb.hdr.idFrom = 146;
    tb.hdr.code = TBN_DROPDOWN;
    tb.iItem = 32833;
    LRESULT result = -1;
    AFX_NOTIFY n{&result, &tb.hdr};
    EXPECT_TRUE(frame.OnCmdMsg(146, int(MAKELONG(WORD(TBN_DROPDOWN), WM_NOTIFY)), &n, nullptr));
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(frame.OnCmdMsg(121, int(MAKELONG(WORD(TBN_DROPDOWN), WM_NOTIFY)), &n, nullptr));
    EXPECT_EQ(g_log, (std::vector<std::string>{"view.seam 1,0", "view.dropdown 32833"}));
}
