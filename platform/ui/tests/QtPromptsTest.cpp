// The window prompts as the program shows them: the file dialog opens in the folder the request
// names, with the proposed name selected there, never in the program's working folder.
#include "platform/Prompt.h"
#include "platform/ui/QtPrompts.h"
#include "testsupport/TestHome.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

TEST(QtPrompts, TheFileDialogOpensInTheRequestsFolderWithTheNameInIt) {
    corvane::testing::ScopedHome home;
    const std::filesystem::path designs = home.path() / "designs";
    std::filesystem::create_directories(designs);
    platform::ui::InstallQtPrompts();
    struct Defaults {  // the other tests of the program answer without windows
        ~Defaults() {
            platform::SetFileDialogHandler({});
            platform::SetMessageHandler({});
            platform::SetColorHandler({});
            platform::SetPrintDialogHandler({});
            platform::SetPageSetupHandler({});
            platform::SetWaitCursorHandler({});
            platform::SetTitleHandler({});
        }
    } defaults;
    QString folder, selected;
    QTimer::singleShot(0, [&] {
        QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
        if (auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            folder = dlg->directory().absolutePath();
            selected = dlg->selectedFiles().value(0);
            dlg->reject();
        }
    });
    platform::FileDialogRequest request;
    request.open = false;
    request.fileName = "bear.wy";
    request.folder = designs.string();
    EXPECT_FALSE(platform::FileDialog(request));
    EXPECT_EQ(folder.toStdString(), designs.string());
    EXPECT_EQ(selected.toStdString(), (designs / "bear.wy").string());
    EXPECT_NE(folder, QDir::currentPath());
}
