#include "platform/Prompt.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Prompt, DefaultsAnswerWithoutAsking) {
    struct Case { UINT flags; int want; } cases[] = {
        {MB_OK, IDOK}, {MB_OKCANCEL, IDCANCEL}, {MB_YESNOCANCEL | MB_ICONQUESTION, IDCANCEL},
        {MB_YESNO | MB_ICONEXCLAMATION, IDNO}, {MB_RETRYCANCEL, IDCANCEL}, {MB_ABORTRETRYIGNORE, IDABORT},
        {MB_YESNO | MB_DEFBUTTON1, IDNO},
    };
    for (const auto& c : cases) EXPECT_EQ(AfxMessageBox("文件已修改", c.flags), c.want) << c.flags;
    EXPECT_EQ(MessageBox("text", "注意", MB_YESNO | MB_ICONEXCLAMATION), IDNO);
    FileDialogRequest open;
    open.filter = "Design (*.wy)|*.wy||";
    EXPECT_FALSE(FileDialog(open).has_value());
    EXPECT_FALSE(ChooseColor(ColorRequest{RGB(1, 2, 3), true}).has_value());
    // The other sinks simply do nothing without a window.
    ReportProgress(50);
    SetMainWindowTitle("Corvane");
}

TEST(Prompt, RecorderAnswersFromItsScriptAndRecords) {
    PromptRecorder rec;
    rec.AnswerMessages({IDYES, IDOK /* not a button of a Yes/No box */, IDCANCEL});
    EXPECT_EQ(AfxMessageBox("保存吗?", MB_YESNOCANCEL, 12), IDYES);
    EXPECT_EQ(AfxMessageBox("继续?", MB_YESNO), IDNO);  // an impossible answer falls back to the default
    EXPECT_EQ(MessageBox("重试?", "注意", MB_RETRYCANCEL), IDCANCEL);
    EXPECT_EQ(AfxMessageBox("无法打开该文件!"), IDOK);  // script used up: the default
    EXPECT_EQ(rec.Messages(), (std::vector<std::string>{"保存吗?", "继续?", "重试?", "无法打开该文件!"}));
    auto messages = rec.EventsOf(PromptRecorder::Event::Message);
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].flags, MB_YESNOCANCEL);
    EXPECT_EQ(messages[1].value, IDNO);
    EXPECT_EQ(messages[2].caption, "注意");

    rec.AnswerFiles({std::string("/tmp/out"), std::string("/tmp/keep.PLT"), std::nullopt});
    FileDialogRequest save;
    save.open = false;
    save.defExt = "plt";
    save.fileName = "tmp.plt";
    save.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    save.filter = "HPGL (*.plt)|*.plt||";
    save.title = "输出";
    EXPECT_EQ(FileDialog(save), "/tmp/out.plt");  // the default extension is added
    EXPECT_EQ(FileDialog(save), "/tmp/keep.PLT");  // ... only where the name has none
    EXPECT_FALSE(FileDialog(save).has_value());
    auto files = rec.EventsOf(PromptRecorder::Event::FileDialog);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_FALSE(files[0].file.open);
    EXPECT_EQ(files[0].file.title, "输出");
    EXPECT_EQ(files[0].flags, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY);

    rec.AnswerColors({RGB(255, 0, 0)});
    EXPECT_EQ(ChooseColor(ColorRequest{0, false}), RGB(255, 0, 0));
    EXPECT_FALSE(ChooseColor(ColorRequest{0, false}).has_value());

    ReportProgress(150);
    ReportProgress(0);
    SetMainWindowTitle("熊.wy");
    auto progress = rec.EventsOf(PromptRecorder::Event::Progress);
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_EQ(progress[0].value, 100);  // clamped
    EXPECT_EQ(progress[1].value, 0);
    EXPECT_EQ(rec.EventsOf(PromptRecorder::Event::Title).at(0).text, "熊.wy");
}

TEST(Prompt, RecorderRestoresThePreviousHandlers) {
    {
        PromptRecorder outer;
        {
            PromptRecorder inner;
            inner.AnswerMessages({IDYES});
            EXPECT_EQ(AfxMessageBox("q", MB_YESNO), IDYES);
            EXPECT_TRUE(outer.Events().empty());
        }
        outer.AnswerMessages({IDOK});
        EXPECT_EQ(AfxMessageBox("after", MB_OKCANCEL), IDOK);
        EXPECT_EQ(outer.Messages(), std::vector<std::string>{"after"});
    }
    EXPECT_EQ(AfxMessageBox("default again", MB_OKCANCEL), IDCANCEL);
}

TEST(Prompt, WaitCursorIsOneFlag) {
    PromptRecorder rec;
    EXPECT_FALSE(IsWaitCursor());
    BeginWaitCursor();
    BeginWaitCursor();
    EXPECT_TRUE(IsWaitCursor());
    EndWaitCursor();  // not a stack: one end shows the arrow again
    EXPECT_FALSE(IsWaitCursor());
    {
        CWaitCursor wait;
        EXPECT_TRUE(IsWaitCursor());
    }
    EXPECT_FALSE(IsWaitCursor());
    auto changes = rec.EventsOf(PromptRecorder::Event::WaitCursor);
    ASSERT_EQ(changes.size(), 4u);  // only the changes reach the window
    EXPECT_EQ(changes[0].value, 1);
    EXPECT_EQ(changes[1].value, 0);
}

TEST(Prompt, FilterAndDefaultExtensionRules) {
    auto f = ParseFileFilter("Design (*.wy)|*.wy|Images|*.bmp; *.jpg;*.png|All|*.*||ignored|*.x");
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].description, "Design (*.wy)");
    EXPECT_EQ(f[0].patterns, std::vector<std::string>{"*.wy"});
    EXPECT_EQ(f[1].patterns, (std::vector<std::string>{"*.bmp", "*.jpg", "*.png"}));
    EXPECT_EQ(f[2].patterns, std::vector<std::string>{"*.*"});
    EXPECT_TRUE(ParseFileFilter("").empty());
    EXPECT_EQ(ParseFileFilter("A|*.a").size(), 1u);

    struct Case { const char* path; const char* ext; const char* want; } cases[] = {
        {"/a/b", "wy", "/a/b.wy"}, {"/a/b", ".wy", "/a/b.wy"}, {"/a/b.kq", "wy", "/a/b.kq"},
        {"/a.dir/b", "wy", "/a.dir/b.wy"}, {"C:\\x.d\\b", "wy", "C:\\x.d\\b.wy"}, {"/a/b", "", "/a/b"},
        {"/a/", "wy", "/a/"},
    };
    for (const auto& c : cases) EXPECT_EQ(ApplyDefaultExtension(c.path, c.ext), c.want) << c.path;
}

TEST(Prompt, FileDialogsOpenInTheNamedFolderElseTheProvidersElseTheDocuments) {
    PromptRecorder rec;
    const std::string documents = DocumentsDir();
    auto opened = [&](const FileDialogRequest& r) {
        rec.Clear();
        FileDialog(r);
        return rec.Events().empty() ? std::string("(none)") : rec.Events().back().file.folder;
    };
    FileDialogRequest named;
    named.folder = "/srv/designs";
    named.fileName = "/elsewhere/bear.wy";
    FileDialogRequest full;
    full.fileName = "/work/toys/bear.wy";
    FileDialogRequest plain;
    plain.fileName = "bear.wy";
    // Without a provider, and with one that has no folder, the documents folder.
    EXPECT_EQ(opened(named), "/srv/designs");
    EXPECT_EQ(opened(full), "/work/toys");
    EXPECT_EQ(opened(plain), documents);
    DialogFolderProvider before = SetDialogFolderProvider([] { return std::string(); });
    EXPECT_EQ(opened(plain), documents);
    SetDialogFolderProvider([] { return std::string("/design/folder"); });
    EXPECT_EQ(opened(plain), "/design/folder");
    EXPECT_EQ(opened(FileDialogRequest{}), "/design/folder");
    EXPECT_EQ(opened(full), "/work/toys");
    EXPECT_EQ(opened(named), "/srv/designs");
    SetDialogFolderProvider(before);
    EXPECT_NE(documents, "");
}
