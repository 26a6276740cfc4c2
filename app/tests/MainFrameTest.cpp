// The shell as the user meets it: start, title, toolbars, dropped files, the close sequence.
#include "ShellFixture.h"

#include "app/SplashWnd.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "render/BarChildFrame.h"
#include "sys/SysManager.h"
#include "ui/frame/InitSys.h"
#include "ui/frame/WyFrame.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace shelltest;
namespace fs = std::filesystem;

namespace {

using Ev = platform::PromptRecorder::Event;

std::vector<Ev> FileDialogs(const platform::PromptRecorder& r) { return r.EventsOf(Ev::FileDialog); }

} // namespace

TEST(Shell, StartsWithOneEmptyDesignWindowAndClosesWithoutAsking) {
    corvane::testing::ScopedHome home;
    auto app = StartApp();
    ASSERT_NE(app, nullptr);
    CMainFrame* main = MainFrame(*app);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetChildren().size(), 1u);
    EXPECT_NE(main->MDIGetActive(), nullptr);
    EXPECT_EQ(main->GetDescendantWindow(59393), &main->GetStatusBar());
    EXPECT_EQ(main->GetStatusBar().GetCount(), 5);
    // Long work reports through the platform's progress to the control over the status bar.
    platform::ReportProgress(40);
    EXPECT_TRUE(main->GetStatusBar().GetProgressCtrl().IsWindowVisible());
    EXPECT_EQ(main->GetStatusBar().GetProgressCtrl().GetPos(), 40);
    platform::ReportProgress(0);
    EXPECT_FALSE(main->GetStatusBar().GetProgressCtrl().IsWindowVisible());
    EXPECT_FALSE(MainToolbarShown(main));  // a design window is active
    EXPECT_TRUE(CSysManager::GetInstance()->mouseEnabled);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);

    platform::PromptRecorder prompts;
    main->SendMessage(WM_CLOSE);
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_EQ(ConfigValue("GlobalParameters", "AutoSave"), "0");
    EXPECT_TRUE(CSysManager::GetInstance()->IsClosing());
    EXPECT_EQ(app->m_pMainWnd, nullptr);
}

TEST(Shell, TheCommandLineDesignLoadsIntoTheEmptyWindowOnce) {
    corvane::testing::ScopedHome home;
    // A print switch only opens the empty window.
    {
        auto app = StartApp({"-p", SampleDesign()});
        ASSERT_NE(app, nullptr);
        EXPECT_FALSE(CSysManager::GetInstance()->fileOpen);
        MainFrame(*app)->SendMessage(WM_CLOSE);
    }
    auto app = StartApp({SampleDesign()});
    ASSERT_NE(app, nullptr);
    CMainFrame* main = MainFrame(*app);
    CSysManager* sys = CSysManager::GetInstance();
    EXPECT_TRUE(sys->fileOpen);
    EXPECT_EQ(main->GetChildren().size(), 1u);
    EXPECT_EQ(std::string(sys->GetFilePath()), SampleDesign());
    Pump(*app);
    CString title;
    main->GetWindowText(title);
    EXPECT_NE(std::string(title).find("bear"), std::string::npos) << std::string(title);
    EXPECT_EQ(app->RecentFiles().GetCount(), 1);

    // Later the Open command is the design's own open, with its question: Cancel there loads nothing.
    platform::PromptRecorder prompts;
    prompts.AnswerFiles({std::nullopt});
    main->SendMessage(WM_COMMAND, 57601);
    ASSERT_EQ(FileDialogs(prompts).size(), 1u);
    EXPECT_TRUE(FileDialogs(prompts)[0].file.open);
    EXPECT_EQ(std::string(sys->GetFilePath()), SampleDesign());
    main->SendMessage(WM_CLOSE);
}

TEST(Shell, OpenWithoutADesignWindowMakesOne) {
    corvane::testing::ScopedHome home;
    auto app = StartApp();
    ASSERT_NE(app, nullptr);
    CMainFrame* main = MainFrame(*app);
    main->SendMessage(WM_COMMAND, 57602);  // closes the design window
    Pump(*app);
    ASSERT_EQ(main->GetChildren().size(), 0u);
    EXPECT_TRUE(MainToolbarShown(main));  // shown again once no design window is active

    platform::PromptRecorder prompts;
    prompts.AnswerFiles({SampleDesign()});
    main->SendMessage(WM_COMMAND, 57601);
    EXPECT_EQ(main->GetChildren().size(), 1u);
    EXPECT_TRUE(CSysManager::GetInstance()->fileOpen);
    Pump(*app);
    EXPECT_FALSE(MainToolbarShown(main));
    main->SendMessage(WM_CLOSE);
}

TEST(Shell, CloseSequenceAsksAndKeepsTheProgramOpenUnlessSaved) {
    corvane::testing::ScopedHome home;
    auto app = StartApp();
    ASSERT_NE(app, nullptr);
    CMainFrame* main = MainFrame(*app);
    CSysManager* sys = CSysManager::GetInstance();
    const std::string obj = WriteCubeObj((home.path() / "cube.obj").string());
    ASSERT_TRUE(sys->ImportData(CString(obj.c_str())));
    MarkDesignChanged();
    ASSERT_TRUE(sys->IsSaveNecessary());

    struct Case {
        int answer;
        std::optional<std::string> file;
        bool staysOpen;
        const char* autoSave;  // what "AutoSave" reads afterwards ("" for not written)
    };
    const std::string saved = (home.path() / "新的 design.wy").string();
    const Case cases[] = {
        {IDCANCEL, std::nullopt, true, ""},
        {IDYES, std::nullopt, true, ""},                                   // the save dialog cancelled
        {IDYES, (home.path() / "missing" / "x.wy").string(), true, "1"},  // the save fails
        {IDYES, saved, false, "0"},                                        // a new name is accepted
    };
    for (const Case& c : cases) {
        platform::PromptRecorder prompts;
        prompts.AnswerMessages({c.answer});
        if (c.answer == IDYES) prompts.AnswerFiles({c.file});
        main->SendMessage(WM_CLOSE);
        ASSERT_FALSE(prompts.Messages().empty());
        EXPECT_EQ(prompts.Messages()[0], "退出系统之前要保存数据吗？");
        if (c.answer == IDYES) {
            ASSERT_EQ(FileDialogs(prompts).size(), 1u);
            const platform::FileDialogRequest request = FileDialogs(prompts)[0].file;
            EXPECT_FALSE(request.open);
            EXPECT_EQ(request.flags & OFN_FILEMUSTEXIST, 0u);
            EXPECT_EQ(request.defExt, "wy");
        }
        EXPECT_EQ(app->m_pMainWnd != nullptr, c.staysOpen) << c.autoSave;
        EXPECT_EQ(ConfigValue("GlobalParameters", "AutoSave"), c.autoSave);
    }
    EXPECT_TRUE(fs::exists(saved));
}

TEST(Shell, AnImportedMeshIsUnsavedWorkThatNoDesignFileHolds) {
    corvane::testing::ScopedHome home;
    const std::string design = (home.path() / "bear.wy").string();
    fs::copy_file(SampleDesign(), design);
    auto app = StartApp({design});
    ASSERT_NE(app, nullptr);
    CMainFrame* main = MainFrame(*app);
    QWidget* window = main->GetSafeWidget();
    Pump(*app);
    const std::string cube = WriteCubeObj((home.path() / "cube.obj").string());
    {
        // Ctrl+I with the file chosen in the import dialog: the sample is unchanged, nothing to ask.
        platform::PromptRecorder prompts;
        prompts.AnswerFiles({cube});
        QTest::keyClick(window, Qt::Key_I, Qt::ControlModifier);
        EXPECT_TRUE(prompts.Messages().empty());
        ASSERT_EQ(FileDialogs(prompts).size(), 1u);
    }
    Pump(*app);
    CString title;
    main->GetWindowText(title);
    EXPECT_EQ(std::string(title).find("bear"), std::string::npos) << std::string(title);
    EXPECT_TRUE(std::string(CSysManager::GetInstance()->GetFilePath()).empty());
    {
        // Ctrl+O asks first; Cancel keeps the imported mesh.
        platform::PromptRecorder prompts;
        prompts.AnswerMessages({IDCANCEL});
        QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"要保存数据吗？"});
        EXPECT_TRUE(FileDialogs(prompts).empty());
    }
    {
        // So does closing the window; Yes asks for a new file, never writing over the design before.
        platform::PromptRecorder prompts;
        prompts.AnswerMessages({IDYES});
        prompts.AnswerFiles({std::nullopt});
        const auto before = fs::last_write_time(design);
        window->close();
        EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"退出系统之前要保存数据吗？"});
        ASSERT_EQ(FileDialogs(prompts).size(), 1u);
        EXPECT_FALSE(FileDialogs(prompts)[0].file.open);
        EXPECT_EQ(fs::last_write_time(design), before);
        EXPECT_NE(app->m_pMainWnd, nullptr);
    }
    platform::PromptRecorder prompts;
    prompts.AnswerMessages({IDNO});
    window->close();
    EXPECT_EQ(app->m_pMainWnd, nullptr);
}

TEST(Shell, DroppedFilesLoadOrImportByTheFirstFilesExtension) {
    corvane::testing::ScopedHome home;
    auto app = StartApp();
    ASSERT_NE(app, nullptr);
    CMainFrame* main = MainFrame(*app);
    CSysManager* sys = CSysManager::GetInstance();
    const std::string cube = WriteCubeObj((home.path() / "CUBE.OBJ").string());
    const std::string text = (home.path() / "notes.txt").string();
    std::ofstream(text) << "x";
    // A design under a folder path far beyond the old 512-byte buffer.
    fs::path deep = home.path();
    for (int i = 0; i < 12; ++i) deep /= std::string(50, char('a' + i));
    fs::create_directories(deep);
    const std::string design = (deep / "熊.wy").string();
    fs::copy_file(SampleDesign(), design);
    ASSERT_GT(design.size(), 600u);

    {
        platform::PromptRecorder prompts;
        DropFiles(main, {text, cube});  // only the first counts: ignored
        EXPECT_TRUE(prompts.Events().empty() || prompts.Messages().empty());
        EXPECT_FALSE(sys->fileOpen);
        EXPECT_FALSE(sys->IsSaveAsNecessary());
    }
    {
        platform::PromptRecorder prompts;
        DropFiles(main, {cube, text});  // an OBJ in capitals is imported; nothing to save: no question
        EXPECT_TRUE(prompts.Messages().empty());
        EXPECT_TRUE(sys->IsSaveAsNecessary());
    }
    MarkDesignChanged();
    {
        platform::PromptRecorder prompts;
        prompts.AnswerMessages({IDCANCEL});
        DropFiles(main, {cube});  // the import's own question; Cancel keeps the design
        EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"要保存数据吗？"});
        EXPECT_TRUE(sys->IsSaveNecessary());
    }
    {
        platform::PromptRecorder prompts;
        prompts.AnswerMessages({IDCANCEL});
        DropFiles(main, {design});  // Cancel at the save question keeps the changed design
        EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"要保存当前的文件吗？"});
        EXPECT_FALSE(sys->fileOpen);
        EXPECT_TRUE(sys->IsSaveNecessary());
    }
    {
        platform::PromptRecorder prompts;
        prompts.AnswerMessages({IDNO});
        DropFiles(main, {design});
        EXPECT_TRUE(sys->fileOpen);
        EXPECT_EQ(std::string(sys->GetFilePath()), design);
    }
    Pump(*app);  // with the window prompts back: the title follows the file
    CString title;
    main->GetWindowText(title);
    EXPECT_EQ(std::string(title).rfind("熊.wy", 0), 0u) << std::string(title);
    main->SendMessage(WM_CLOSE);
}

TEST(Shell, RecentFilesKeepFourAcrossStartsAndShowInTheMenu) {
    corvane::testing::ScopedHome home;
    std::vector<std::string> designs;
    for (int i = 0; i < 5; ++i) {
        designs.push_back((home.path() / ("d" + std::to_string(i) + ".wy")).string());
        fs::copy_file(SampleDesign(), designs.back());
    }
    for (const std::string& d : designs) {
        auto app = StartApp({d});
        ASSERT_NE(app, nullptr);
        MainFrame(*app)->SendMessage(WM_CLOSE);
    }
    auto app = StartApp();
    ASSERT_NE(app, nullptr);
    ASSERT_EQ(app->RecentFiles().GetCount(), 4);
    EXPECT_EQ(std::string(app->RecentFiles()[0]), designs[4]);
    EXPECT_EQ(std::string(app->RecentFiles()[3]), designs[1]);
    CMainFrame* main = MainFrame(*app);
    QAction* first = main->GetMenu()->FindAction(57616);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text().toStdString(), "&1 d4.wy");
    ASSERT_NE(main->GetMenu()->FindAction(57619), nullptr);
    EXPECT_EQ(main->GetMenu()->FindAction(57619)->text().toStdString(), "&4 d1.wy");
    // Choosing an entry opens it in the design window.
    main->SendMessage(WM_COMMAND, 57618);
    EXPECT_EQ(std::string(CSysManager::GetInstance()->GetFilePath()), designs[2]);
    Pump(*app);
    // An entry whose file has gone leaves the list when chosen.
    fs::remove(designs[1]);
    {
        platform::PromptRecorder prompts;
        main->SendMessage(WM_COMMAND, 57619);
        EXPECT_EQ(prompts.Messages().size(), 1u);  // the open's own failure message
    }
    EXPECT_EQ(app->RecentFiles().GetCount(), 3);
    EXPECT_EQ(main->GetMenu()->FindAction(57619), nullptr);
    main->SendMessage(WM_CLOSE);
    const auto stored = platform::RegistryGet("HKEY_CURRENT_USER\\Software\\Halvenor\\Corvane\\Recent File List", "File1");
    EXPECT_EQ(stored, designs[2]);
}

TEST(Shell, SplashShowsThePictureForAboutASecond) {
    corvane::testing::ScopedHome home;
    // Up from the main window's creation until the first second has passed in the message loop.
    auto app = std::make_unique<CMirodelApp>();
    app->m_pfnInitSys = &InitSys;
    ASSERT_TRUE(app->InitInstance());
    CSplashWnd* splash = CSplashWnd::Current();
    ASSERT_NE(splash, nullptr);
    QWidget* w = splash->GetSafeWidget();
    EXPECT_EQ(w->size(), QSize(620, 350));
    const QImage shot = w->grab().toImage();
    if (const char* dir = std::getenv("CORVANE_SCREENSHOTS")) shot.save(QString::fromUtf8(dir) + "/splash.png");
    EXPECT_NE(shot.pixelColor(10, 10), shot.pixelColor(150, 175));  // the picture, not a blank window
    QTest::qWait(1300);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    MainFrame(*app)->SendMessage(WM_CLOSE);

    auto quiet = StartApp();  // the fixture passes -nologo
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    MainFrame(*quiet)->SendMessage(WM_CLOSE);
}

TEST(Shell, AboutBoxShowsThePictureBelowTheMainWindowsMiddle) {
    corvane::testing::ScopedHome home;
    auto app = StartApp();
    ASSERT_NE(app, nullptr);
    CMainFrame* main = MainFrame(*app);
    bool checked = false;
    // The box is modal: look at it once it is up, then close it as Escape does.
    QTimer::singleShot(300, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle().toStdString(), "About Corvane");
        QLabel* picture = box->findChild<QLabel*>();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->pixmap().size(), QSize(620, 350));
        EXPECT_EQ(box->size(), picture->size());
        RECT r;
        main->GetWindowRect(&r);
        EXPECT_EQ(box->geometry().x(), int((r.right - 620) * 0.5));
        EXPECT_EQ(box->geometry().y(), int((r.bottom - 350) * 0.5) + 20);
        const QImage shot = box->grab().toImage();
        if (const char* dir = std::getenv("CORVANE_SCREENSHOTS")) shot.save(QString::fromUtf8(dir) + "/about.png");
        EXPECT_NE(shot.pixelColor(10, 10), shot.pixelColor(150, 175));
        checked = true;
        QTest::keyClick(box, Qt::Key_Escape);
    });
    main->SendMessage(WM_COMMAND, 57664);
    EXPECT_TRUE(checked);
    main->SendMessage(WM_CLOSE);
}

TEST(Shell, EachDesignWindowShowsItsToolbarsOnlyWhileActive) {
    corvane::testing::ScopedHome home;
    auto app = StartApp();
    ASSERT_NE(app, nullptr);
    CMainFrame* main = MainFrame(*app);
    app->OnFileNew();
    Pump(*app);
    ASSERT_EQ(main->GetChildren().size(), 2u);
    auto* first = dynamic_cast<CBarChildFrame*>(main->GetChildren()[0]);
    auto* second = dynamic_cast<CBarChildFrame*>(main->GetChildren()[1]);
    ASSERT_TRUE(first && second && !first->m_arrToolBars.empty());
    auto shown = [](CBarChildFrame* f) { return f->m_arrToolBars.front()->IsWindowVisible() != FALSE; };
    EXPECT_EQ(main->MDIGetActive(), second);
    EXPECT_TRUE(shown(second));
    EXPECT_FALSE(shown(first));
    first->MDIActivate();
    Pump(*app);
    EXPECT_TRUE(shown(first));
    EXPECT_FALSE(shown(second));
    EXPECT_FALSE(MainToolbarShown(main));
    // The drawing bar hidden and the texture bar shown by the user in one window come back so when
    // the window is active again; the other window keeps its own.
    auto* wy = dynamic_cast<CWyFrame*>(first);
    ASSERT_NE(wy, nullptr);
    wy->OnViewMainToolbar();
    wy->OnEditTexture();
    second->MDIActivate();
    Pump(*app);
    EXPECT_TRUE(dynamic_cast<CWyFrame*>(second)->m_wndDrawToolBar.IsWindowVisible());
    EXPECT_FALSE(dynamic_cast<CWyFrame*>(second)->IsShowTexturetoolbar());
    EXPECT_FALSE(wy->m_wndDrawToolBar.IsWindowVisible());
    first->MDIActivate();
    Pump(*app);
    EXPECT_FALSE(wy->m_wndDrawToolBar.IsWindowVisible());
    EXPECT_TRUE(wy->IsShowTexturetoolbar());
    main->SendMessage(WM_CLOSE);
}

TEST(Shell, ACutShortDesignSaysSoOnceOnEveryRoad) {
    corvane::testing::ScopedHome home;
    const std::string damaged = WriteCutShortSample((home.path() / "bear-cut.wy").string());
    ASSERT_FALSE(damaged.empty());
    const std::string said = platform::LoadResString(40100).str();
    CSysManager* sys = CSysManager::GetInstance();
    // The command line.
    {
        auto app = InitApp({damaged});
        ASSERT_NE(app, nullptr);
        platform::PromptRecorder prompts;
        Pump(*app);
        EXPECT_EQ(prompts.Messages(), std::vector<std::string>{said});
        EXPECT_TRUE(sys->fileOpen);
        EXPECT_TRUE(sys->IsSaveNecessary());  // what was read is offered for saving
        prompts.AnswerMessages({IDNO});
        MainFrame(*app)->SendMessage(WM_CLOSE);
    }
    auto app = InitApp();
    ASSERT_NE(app, nullptr);
    CMainFrame* main = MainFrame(*app);
    platform::PromptRecorder prompts;
    Pump(*app);
    // A drop.
    DropFiles(main, {damaged});
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{said});
    // The open command, after the question about the design now open.
    prompts.Clear();
    prompts.AnswerMessages({IDNO});
    prompts.AnswerFiles({damaged});
    main->SendMessage(WM_COMMAND, 57601);
    EXPECT_EQ(prompts.Messages(), (std::vector<std::string>{"要保存数据吗？", said}));
    // No at the close question ends the program without saving and without another question.
    prompts.Clear();
    prompts.AnswerMessages({IDNO});
    main->SendMessage(WM_CLOSE);
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"退出系统之前要保存数据吗？"});
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    EXPECT_EQ(ConfigValue("GlobalParameters", "AutoSave"), "0");
}
