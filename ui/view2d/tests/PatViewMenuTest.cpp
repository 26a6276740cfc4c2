// The 2D view's refresh of the main window's menu: the texture items it enables and "Show &3D View",
// greyed while the 2D view is the active pane; a real menu bar from a resource script.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "PatViewWindow.h"
#include "model/ZModel.h"
#include "platform/Resources.h"
#include "platform/ui/IdleFrame.h"

using view2dtest::PatViewWindow;

namespace {

constexpr const char* kMenus = R"(
MENU 911
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&Open", 100
    END
    POPUP "&View"
    BEGIN
        MENUITEM "&View Point", 101
        POPUP "Show &3D View"
        BEGIN
            MENUITEM "&Render Mode", 105
        END
        POPUP "Text&ure"
        BEGIN
            MENUITEM "&Copy Texture Setting\tCtrl+Shift+C", 108, GRAYED
            MENUITEM "&Paste Texture Setting\tCtrl+Shift+V", 109, GRAYED
        END
    END
END
)";

class PatViewMenu : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        platform::RegisterResourceModule("patmenutest", platform::ResourceSet::Parse(kMenus, "menus", [](const std::string&) {
                                             return std::optional<std::vector<std::uint8_t>>();
                                         }));
    }
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
        CResourceScope scope(platform::FindResourceModule("patmenutest"));
        ASSERT_TRUE(main.LoadFrame(911));
        app.m_pMainWnd = &main;
        ASSERT_TRUE(w.Open());
    }
    void TearDown() override { app.m_pMainWnd = nullptr; }
    bool Enabled(UINT id) const {
        QAction* a = main.GetMenu()->FindAction(id);
        return a && a->isEnabled();
    }
    bool Show3DEnabled() const { return main.GetMenu()->GetSubMenu(1)->GetSafeMenu()->actions()[1]->isEnabled(); }

    CWinApp app{"Corvane"};
    CFrameWnd main;
    PatViewWindow w;
    CPatView& v = *w.view;
};

} // namespace

TEST_F(PatViewMenu, TextureItemsAndThe3DViewItem) {
    qorb::ZModel* model = w.Model();
    ASSERT_TRUE(v.IsActive());
    model->ClearSelUnwrappedMeshIdxArr();
    model->SetSelUnwrappedMeshIdx(-1);
    v.ShowHideMenu();
    EXPECT_FALSE(Enabled(108));
    EXPECT_FALSE(Enabled(109));
    EXPECT_FALSE(Show3DEnabled());
    // A current piece with a texture file; a copied setting and a selection.
    qorb::CToyMesh* piece = model->GetUnwrappedMesh(0);
    piece->SetTexFileName("cloth.bmp");
    model->SetSelUnwrappedMeshIdx(0);
    v.ShowHideMenu();
    EXPECT_TRUE(Enabled(108));
    EXPECT_FALSE(Enabled(109));
    w.doc.State().m_ClipTexture = 0;
    v.ShowHideMenu();
    EXPECT_FALSE(Enabled(109)) << "nothing selected to paste on";
    model->GetSelUnwrappedMeshIdxArr().push_back(0);
    v.ShowHideMenu();
    EXPECT_TRUE(Enabled(109));
    // The routine only enables: the items stay enabled once the conditions go.
    model->SetSelUnwrappedMeshIdx(-1);
    model->ClearSelUnwrappedMeshIdxArr();
    v.ShowHideMenu();
    EXPECT_TRUE(Enabled(108));
    EXPECT_TRUE(Enabled(109));
    // "Show &3D View" is left alone while another pane is active.
    main.GetMenu()->GetSubMenu(1)->GetSafeMenu()->actions()[1]->setEnabled(true);
    w.frame.SetActiveView(w.modelView);
    v.ShowHideMenu();
    EXPECT_TRUE(Show3DEnabled());
}

TEST_F(PatViewMenu, AFrameRefreshesTheMenu) {
    qorb::ZModel* model = w.Model();
    model->GetUnwrappedMesh(0)->SetTexFileName("cloth.bmp");
    model->SetSelUnwrappedMeshIdx(0);
    ASSERT_FALSE(Enabled(108));
    v.Render();
    platform::ui::DrawPendingFrames();
    EXPECT_TRUE(Enabled(108));
}
