// Where the design window's file dialogs open when a user reaches them by the menu and the keys: beside
// the open design, and in the user's documents folder while the design has no file; never in the
// folder the program happened to be started from.
#include "DesignWindow.h"
#include "SampleDesign.h"
#include "UserHands.h"

#include "platform/Prompt.h"
#include "sys/SysManager.h"
#include "testsupport/TestHome.h"
#include "ui/view3d/ModelView.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace frametest;

namespace {

// Save As from the file menu: the design information dialog it shows first is closed by its Escape.
bool SaveAsFromTheMenu(MainWindow& mw) {
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) QTest::keyClick(dlg, Qt::Key_Escape);
    });
    closer.start(20);
    return hands::ChooseMenuItem(mw.main, 32772);
}

// The folder the last file dialog opened in.
std::string LastDialogFolder(const platform::PromptRecorder& prompts) {
    const auto asked = prompts.EventsOf(platform::PromptRecorder::Event::FileDialog);
    return asked.empty() ? std::string("(no dialog)") : asked.back().file.folder;
}

} // namespace

TEST(DialogFolders, BesideTheOpenDesignElseInTheDocumentsFolder) {
    if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "no sample design";
    corvane::testing::ScopedHome home;
    const std::filesystem::path designs = home.path() / "toys", documents = home.path() / "Documents";
    std::filesystem::create_directories(designs);
    std::filesystem::create_directories(documents);
    std::filesystem::copy_file(kSample, designs / "bear.wy");
    const char* before = std::getenv("XDG_DOCUMENTS_DIR");
    const std::string kept = before ? before : "";
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    platform::PromptRecorder prompts;
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    d.frame->InitialUpdateFrame(d.doc.get(), TRUE);
    ASSERT_TRUE(CSysManager::GetInstance()->LoadScene(CString((designs / "bear.wy").string())));
    QWidget* pane = d.frame->m_pModelView->GetSafeWidget();
    hands::Click(pane, QPoint(20, 20));
    mw.app.OnIdle(0);

    // Save As and the snapshot's save dialog from the file menu, the open dialog from Ctrl+O; each
    // dialog is cancelled.
    ASSERT_TRUE(SaveAsFromTheMenu(mw));
    EXPECT_EQ(LastDialogFolder(prompts), designs.string());
    ASSERT_TRUE(hands::ChooseMenuItem(mw.main, 33081));
    EXPECT_EQ(LastDialogFolder(prompts), designs.string());
    hands::Type(pane, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(LastDialogFolder(prompts), designs.string());

    // A design without a file: the documents folder.
    CSysManager::GetInstance()->CloseScene(false);
    CSysManager::GetInstance()->NewProject();
    prompts.Clear();
    hands::Type(pane, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(LastDialogFolder(prompts), documents.string());
    if (before) setenv("XDG_DOCUMENTS_DIR", kept.c_str(), 1);
    else unsetenv("XDG_DOCUMENTS_DIR");
}
