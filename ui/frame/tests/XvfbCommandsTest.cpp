// On a real X server (Xvfb): the design window with the sample design, its view menu opened by a
// click on the menu bar (the update handlers run before it shows), a screenshot of it, and a snapshot
// of the on-screen 3D view read back at the view's size.
#include "DesignWindow.h"
#include "XvfbScreen.h"

#include "platform/CmdTarget.h"
#include "platform/Prompt.h"
#include "platform/ui/GLSurface.h"
#include "testsupport/TestHome.h"
#include "testsupport/XvfbChild.h"
#include "ui/view3d/ModelView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

using namespace frametest;

namespace {

QAction* ItemOf(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

} // namespace

TEST(XvfbCommandsChild, DISABLED_ViewMenuOfTheSampleAndItsSnapshot) {
    platform::PromptRecorder prompts;
    SampleOnScreen screen;
    ASSERT_TRUE(screen.ok);
    Design& d = screen.d;
    CModelView& v = *d.frame->m_pModelView;
    ASSERT_FALSE(v.GetGL().GetSurface()->IsOffscreen());
    QTest::mouseClick(v.GetSafeWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));  // the 3D pane
    ASSERT_TRUE(d.frame->IsModelPaneActive());
    v.Render();
    QTest::qWait(300);

    // A snapshot of the view on the screen: the view's size, more than the background in it.
    const std::string path = (screen.home.path() / "bear.png").string();
    prompts.AnswerFiles({path});
    ASSERT_TRUE(platform::ExecuteCommand(&screen.mw.main, 33081));
    QImage snap(QString::fromStdString(path));
    ASSERT_FALSE(snap.isNull());
    EXPECT_EQ(snap.width(), v.GetGL().GetSurface()->Width());
    EXPECT_EQ(snap.height(), v.GetGL().GetSurface()->Height());
    EXPECT_NE(snap.pixel(snap.width() / 2, snap.height() / 2), snap.pixel(2, 2));  // the bear in the middle

    // The view menu opened as a user opens it.
    QMenuBar* bar = screen.mw.main.GetMainWindow()->menuBar();
    QAction* view = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == "视图（&V）") view = a;
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(view).center());
    QTest::qWait(400);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup, view->menu());
    ASSERT_NE(ItemOf(popup, "正视图\tF"), nullptr);
    EXPECT_TRUE(ItemOf(popup, "正视图\tF")->isEnabled());
    EXPECT_TRUE(ItemOf(popup, "显示标尺")->isEnabled());
    EXPECT_EQ(ItemOf(popup, "显示标尺")->isChecked(), v.m_bShowRuler);
    EXPECT_TRUE(ItemOf(popup, "主工具栏")->isChecked());
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    if (const char* out = std::getenv("CORVANE_SCREENSHOT")) shot.save(QString::fromUtf8(out));
    // The open menu is on the screen: its area holds the dark pixels of its texts.
    const QRect area = popup->geometry().intersected(shot.rect());
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) dark += qGray(shot.pixel(x, y)) < 80 ? 1 : 0;
    EXPECT_GT(dark, 200);
    popup->close();
}

TEST(XvfbCommands, ViewMenuOfTheSampleAndItsSnapshotOnScreen) {
    if (!corvane::testing::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    if (!std::filesystem::exists(std::string(CORVANE_SOURCE_DIR) + "/samples/bear.wy"))
        GTEST_SKIP() << "no sample design in this tree";
    std::vector<std::pair<QString, QString>> extra;
    if (const char* out = std::getenv("CORVANE_SCREENSHOT")) extra.emplace_back("CORVANE_SCREENSHOT", out);
    corvane::testing::ExpectXvfbChildPasses("XvfbCommandsChild.*", "1024x768x24", extra);
}
