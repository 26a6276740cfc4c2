// The refresh of the main window's menu by caption, and the view's own navigation cursors while the
// mouse turns, moves and zooms the view.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <string>

#include "model/ZModel.h"
#include "platform/Resources.h"
#include "ViewWindow.h"

using viewtest::ViewWindow;

namespace {

// A menu bar in English with the captions the view refreshes, one item of each kind, and the same
// bar translated.
constexpr const char* kMenus = R"(
MENU 901
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&Open", 100
    END
    POPUP "&View"
    BEGIN
        MENUITEM "&View Point", 101
        MENUITEM "&Transformation", 102
        MENUITEM "Show &2D View", 103
        MENUITEM "Render &3D View", 104
        POPUP "Show &3D View"
        BEGIN
            MENUITEM "&Render Mode", 105, GRAYED
            MENUITEM "Show &Curvature", 106, GRAYED
        END
        MENUITEM "Render &2D View", 107
        POPUP "Text&ure"
        BEGIN
            MENUITEM "&Copy Texture Setting\tCtrl+Shift+C", 108, GRAYED
            MENUITEM "&Paste Texture Setting\tCtrl+Shift+V", 109, GRAYED
        END
        MENUITEM "Show &Deformation", 110
        MENUITEM "Show &Tension", 111
    END
    POPUP "&Tool 3D"
    BEGIN
        MENUITEM "&Measurement", 112
        MENUITEM "&Template", 113
    END
    POPUP "T&ool 2D "
    BEGIN
        MENUITEM "&Measurement", 114
    END
END

MENU 902
BEGIN
    POPUP "视图"
    BEGIN
        MENUITEM "视点", 101, GRAYED
        MENUITEM "变换", 102
    END
END
)";

class ModelViewMenu : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        platform::RegisterResourceModule(
            "menutest", platform::ResourceSet::Parse(kMenus, "menus", [](const std::string&) { return std::optional<std::vector<std::uint8_t>>(); }));
    }
    void Load(UINT menu) {
        CResourceScope scope(platform::FindResourceModule("menutest"));
        ASSERT_TRUE(main.LoadFrame(menu));
        app.m_pMainWnd = &main;
    }
    void TearDown() override { app.m_pMainWnd = nullptr; }
    bool Enabled(UINT id) const {
        QAction* a = main.GetMenu()->FindAction(id);
        return a && a->isEnabled();
    }

    corvane::testing::ScopedHome home;
    CWinApp app{"Corvane"};
    CFrameWnd main;
    ViewWindow w;
    CModelView& v = *w.view;
};

} // namespace

TEST_F(ModelViewMenu, ItemsFollowTheModelAndTheActivePane) {
    Load(901);
    struct Row {
        UINT id;
        bool noModel, inactive, active;
    };
    // Without a model, with one while another pane is active, and with the 3D pane active.
    const Row rows[] = {
        {101, false, false, true}, {102, false, true, true},  {103, false, true, true},
        {104, false, true, true},  {105, false, false, true}, {106, false, false, true},
        {107, false, true, false}, {110, false, false, false}, {111, false, true, true},
        {112, false, true, true},  {113, false, true, true},  {114, false, true, true},
        {100, true, true, true},
    };
    qorb::ZModel* kept = w.doc.State().m_pModel;
    w.doc.State().m_pModel = nullptr;
    v.UpdateMenuByCaption();
    for (const Row& r : rows) EXPECT_EQ(Enabled(r.id), r.noModel) << r.id;

    w.doc.State().m_pModel = kept;
    w.frame.SetActiveView(nullptr);
    ASSERT_FALSE(v.IsActive());
    v.UpdateMenuByCaption();
    for (const Row& r : rows) EXPECT_EQ(Enabled(r.id), r.inactive) << r.id;

    w.Click(Qt::LeftButton, QPoint(5, 5));
    ASSERT_TRUE(v.IsActive());
    v.Render();  // the frame refreshes the menu first
    for (const Row& r : rows) EXPECT_EQ(Enabled(r.id), r.active) << r.id;
    // The sample piece has no texture file and the document no copied setting.
    EXPECT_FALSE(Enabled(108));
    EXPECT_FALSE(Enabled(109));
}

TEST_F(ModelViewMenu, PositionsAreFoundOnceAndAgainForAnotherBar) {
    Load(901);
    v.UpdateMenuByCaption();
    const CMenuCaptionPositions found = v.m_MenuPositions;
    EXPECT_EQ(found.view, 1);
    EXPECT_EQ(found.viewPoint, 0);
    EXPECT_EQ(found.tool2DMeasure, 0);
    // Renamed after the search, the item is still the one refreshed: no caption is compared again.
    main.GetMenu()->GetSubMenu(1)->GetSafeMenu()->actions()[0]->setText("Renamed");
    main.GetMenu()->FindAction(101)->setEnabled(true);
    v.UpdateMenuByCaption();
    EXPECT_FALSE(Enabled(101));
    // A bar with another item count is searched again.
    main.GetMenu()->AppendMenu(MF_ENABLED, 999, "&Window");
    v.UpdateMenuByCaption();
    EXPECT_EQ(v.m_MenuPositions.viewPoint, -1);
    EXPECT_EQ(v.m_MenuPositions.view, 1);
}

TEST_F(ModelViewMenu, ATranslatedMenuIsLeftAsItIs) {
    Load(902);
    qorb::ZModel* kept = w.doc.State().m_pModel;
    w.doc.State().m_pModel = nullptr;
    v.UpdateMenuByCaption();
    EXPECT_FALSE(Enabled(101));
    EXPECT_TRUE(Enabled(102));
    w.doc.State().m_pModel = kept;
    w.frame.SetActiveView(nullptr);
    w.Click(Qt::LeftButton, QPoint(5, 5));
    ASSERT_TRUE(v.IsActive());
    v.Render();
    EXPECT_FALSE(Enabled(101));
    EXPECT_TRUE(Enabled(102));
    EXPECT_EQ(v.m_MenuPositions.view, -1);
}

TEST_F(ModelViewMenu, NavigationShowsTheViewsOwnCursors) {
    struct Row {
        int mode;
        unsigned cursor;
    };
    const Row rows[] = {{TOOL_VIEW_ROTATE, 109}, {TOOL_VIEW_MOVE, 320}, {TOOL_VIEW_ZOOM, 112}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        v.ToggleToolMode(r.mode);
        w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(200, 200), Qt::LeftButton);
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        w.Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(230, 215), Qt::LeftButton);
        EXPECT_EQ(::GetCursor(), ::LoadCursor(platform::FindResourceModule("lumvane"), MAKEINTRESOURCE(r.cursor)));
        w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(230, 215));
        v.ToggleToolMode(r.mode);
    }
}
