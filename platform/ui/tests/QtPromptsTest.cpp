// The window prompts as the program shows them: the file dialog opens in the folder the request
// names, with the proposed name selected there, never in the program's working folder, and with each
// filter's patterns named once; a message box is wide enough for its whole title.
#include "platform/Prompt.h"
#include "platform/ui/QtPrompts.h"
#include "testsupport/TestHome.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The window prompts for one test; the other tests of the program answer without windows.
struct WindowPrompts {
    WindowPrompts() { platform::ui::InstallQtPrompts(); }
    ~WindowPrompts() { platform::ResetPromptHandlers(); }
};

} // namespace

TEST(QtPrompts, TheFileDialogOpensInTheRequestsFolderWithTheNameInIt) {
    corvane::testing::ScopedHome home;
    const std::filesystem::path designs = home.path() / "designs";
    std::filesystem::create_directories(designs);
    WindowPrompts prompts;
    QString folder, selected;
    QTimer::singleShot(0, [&] {
        (void)QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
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

// A description that names its patterns already, as Windows filters do, shows them once.
TEST(QtPrompts, TheFileDialogShowsEachFiltersPatternsOnce) {
    corvane::testing::ScopedHome home;
    WindowPrompts prompts;
    QStringList filters;
    QTimer::singleShot(0, [&] {
        (void)QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
        if (auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            filters = dlg->nameFilters();
            dlg->reject();
        }
    });
    platform::FileDialogRequest request;
    request.folder = home.path().string();
    request.filter = "WY Files (*.wy)|*.wy|WY File(*.wy)|*.wy; *.wy|Pictures (scans)|*.png;*.bmp||";
    EXPECT_FALSE(platform::FileDialog(request));
    EXPECT_EQ(filters, QStringList({"WY Files (*.wy)", "WY File (*.wy)", "Pictures (scans) (*.png *.bmp)"}));
}

TEST(QtPrompts, AMessageBoxIsWideEnoughForItsWholeTitle) {
    WindowPrompts prompts;
    for (const char* caption : {"纸样设计系统：保存失败的文件需要重新保存", ""}) {
        SCOPED_TRACE(caption);
        QString title;
        int width = 0, needed = 0;
        QTimer::singleShot(0, [&] {
            (void)QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                title = box->windowTitle();
                width = box->width();
                needed = QFontMetrics(box->font()).horizontalAdvance(title) + 100;
                box->reject();
            }
        });
        platform::MessageBox("是", caption, MB_OK);
        EXPECT_FALSE(title.isEmpty());
        if (*caption) {
            EXPECT_EQ(title.toStdString(), caption);
        }
        EXPECT_GE(width, needed);
    }
}
