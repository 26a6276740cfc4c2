// The textured render mode is reached as a user reaches it: greyed while no piece has a texture; the
// 3D pane's texture button opens the library, a picture loaded into it by its button and applied to
// every piece; the view menu's 渲染模式 > 纹理 is then enabled, and choosing it draws the textures.
#include "MenuItems.h"
#include "SampleWindow.h"
#include "UserHands.h"

#include "platform/Prompt.h"
#include "platform/ui/tests/DialogControl.h"
#include "ui/frame/TextureSettingDlg.h"
#include "ui/view3d/ModelView.h"

#include <QImage>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

using namespace frametest;

TEST(TextureRenderReach, TheTexturedRenderModeIsEnabledOnceAPieceHasATexture) {
    if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "no sample design";
    platform::PromptRecorder prompts;
    SampleDesignWindow w;
    ASSERT_NE(w.model, nullptr);
    Design& d = w.d;
    MainWindow& mw = w.mw;
    const std::filesystem::path& home = w.home.path();
    CModelView& v = *d.frame->m_pModelView;
    hands::Click(v.GetSafeWidget(), QPoint(20, 20));
    mw.app.OnIdle(0);
    QAction* textured = OpenEveryMenu(mw)[32803];
    ASSERT_NE(textured, nullptr);
    EXPECT_FALSE(textured->isEnabled());

    // A picture in a folder of its own.
    const std::filesystem::path folder = home / "pictures";
    std::filesystem::create_directories(folder);
    QImage cloth(32, 32, QImage::Format_RGB32);
    cloth.fill(QColor(40, 160, 90));
    ASSERT_TRUE(cloth.save(QString::fromStdString((folder / "cloth.bmp").string()), "BMP"));

    // The library from the 3D pane's button; the picture loaded, chosen and applied to all pieces.
    auto* paneBar = dynamic_cast<CToolBar*>(d.frame->PaneToolBar(0));
    ASSERT_NE(paneBar, nullptr);
    ASSERT_TRUE(hands::ClickTool(*paneBar, 32823));
    ASSERT_NE(v.m_pTextureDlg, nullptr);
    QWidget* dlg = v.m_pTextureDlg->GetSafeWidget();
    ASSERT_TRUE(dlg->isVisible());
    prompts.AnswerFiles({(folder / "cloth.bmp").string()});
    hands::Click(DialogControl(dlg, 133));
    while (v.m_pTextureDlg->DecodePending(10)) {}
    auto* list = qobject_cast<QListWidget*>(v.m_pTextureDlg->m_listTexture.List());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    hands::Click(list->viewport(), list->visualItemRect(list->item(1)).center());
    hands::Click(DialogControl(dlg, 226));  // every piece
    hands::Click(DialogControl(dlg, 220));
    mw.app.OnIdle(0);
    textured = OpenEveryMenu(mw)[32803];
    ASSERT_NE(textured, nullptr);
    EXPECT_TRUE(textured->isEnabled());
    ASSERT_TRUE(hands::ChooseMenuItem(mw.main, 32803));
    EXPECT_EQ(v.GetRenderMode(), 2);
}
