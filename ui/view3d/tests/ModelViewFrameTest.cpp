// The 3D view's frame, colours, display commands and camera on a real view with its document, drawn
// into an offscreen surface and read back.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "platform/ui/GLSurface.h"
#include "platform/ui/IdleFrame.h"
#include "qorb/Scene.h"
#include "qorb/Texture.h"
#include "sys/InitialFileInfo.h"
#include "sys/SysManager.h"
#include "testsupport/GLFrameProbe.h"
#include "testsupport/SphereMesh.h"
#include "testsupport/TestHome.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

using qorb::Pnt3;

namespace {

constexpr int W = 400, H = 300;
constexpr COLORREF kFrameBackground = RGB(20, 40, 60);

using corvane::testing::AddSphere;

class ModelViewFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::KeyState::Reset();
        ASSERT_TRUE(top.Create(nullptr, "view", 0, CRect(0, 0, W, H), nullptr, 0));
        view = std::make_unique<CModelView>();
        view->SetDocument(&doc);
        doc.m_pModelView = view.get();
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, W, H), &top, 1));
        top.ShowWindow(SW_SHOW);
        view->SendMessage(WM_INITIALUPDATE);
        ASSERT_EQ(view->GetGL().Initialized(), 1);
        view->m_Colors.crBackground = kFrameBackground;
        view->m_Colors.crModel = RGB(255, 255, 0);
        view->m_bShowRuler = false;
    }
    void TearDown() override {
        doc.m_pModelView = nullptr;
        if (view) view->DestroyWindow();
        view.reset();
    }
    platform::OffscreenGL& Surface() {
        return dynamic_cast<platform::ui::OffscreenSurface*>(view->GetGL().GetSurface())->Context();
    }
    std::uint32_t Pixel(int x, int y) { return Surface().PixelAt(x, y) >> 8; }  // 0xRRGGBB
    // The view shows a change: the frame it asks for, drawn as the idle loop draws it.
    void Frame() {
        view->Render();
        platform::ui::DrawPendingFrames();
    }
    static std::uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
    // Keeps a look at the frame when CORVANE_SNAPSHOT_DIR names a folder.
    void Snapshot(const std::string& name) {
        const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR");
        if (!dir) return;
        std::vector<std::uint8_t> px = Surface().ReadPixels();
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;  // the clear alpha is 0
        QImage(px.data(), W, H, QImage::Format_RGBA8888).save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
    }
    qorb::ZModel& SphereModel() {
        qorb::ZModel* m = doc.State().NewModel();
        AddSphere(m->Get3DMesh(), Pnt3(30, 20, 0), 100, 24, 32);
        return *m;
    }

    // The system manager first, so that its work folder lies outside the private home.
    CSysManager* sys = CSysManager::GetInstance();
    corvane::testing::ScopedHome home;
    CWnd top;
    CWyDoc doc;
    std::unique_ptr<CModelView> view;
};

TEST_F(ModelViewFrameTest, AnEmptyDocumentShowsTheBackgroundOnly) {
    Frame();
    for (int y = 0; y < H; y += 7)
        for (int x = 0; x < W; x += 7) ASSERT_EQ(Pixel(x, y), Rgb(kFrameBackground)) << x << "," << y;
    // The ruler is drawn without a model too.
    view->m_bShowRuler = true;
    Frame();
    EXPECT_NE(Pixel(W / 2, 3), Rgb(kFrameBackground));
}

TEST_F(ModelViewFrameTest, FitShowsTheWholeModelAndOnlyIt) {
    qorb::ZModel& model = SphereModel();
    view->ZoomToModel();
    // Wide pane: the half width is W x h / H with h half the diagonal of the box's x-y extent.
    EXPECT_NEAR(view->GetViewSize(), W * 0.5 * std::hypot(200.0, 200.0) / H, 1e-6);
    for (int mode : {0, 1, 2, 3}) {
        view->SetRenderMode(mode);
        Frame();
        Snapshot("sphere-mode" + std::to_string(mode));
        // Every projected vertex lies on the silhouette (gluProject with the frame's matrices).
        Cgl& gl = view->GetGL();
        corvane::testing::GLFrameProbe probe;
        gl.BeginScene();
        view->SetProjection();
        view->SetModelView();
        view->RotAxis();
        probe.Read();
        gl.EndScene();
        int outside = 0;
        const qorb::CToyMesh& mesh = model.Get3DMesh();
        for (int i = 0; i < mesh.GetVSize(); i += 5) {
            const Pnt3& p = mesh.GetV(i).Co3d();
            const Pnt3 w = probe.Project(p);
            const int x = std::clamp(int(w.x), 0, W - 1), y = std::clamp(H - 1 - int(w.y), 0, H - 1);
            // A vertex on the silhouette may round to the pixel beside it.
            bool covered = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    covered = covered || Pixel(std::clamp(x + dx, 0, W - 1), std::clamp(y + dy, 0, H - 1)) != Rgb(kFrameBackground);
            if (!covered) ++outside;
        }
        EXPECT_EQ(outside, 0) << "mode " << mode;
        // Away from the sphere: the background.
        EXPECT_EQ(Pixel(2, H - 3), Rgb(kFrameBackground));
    }
    // Tall pane: the half width is h; an empty model gets 500.
    view->MoveWindow(0, 0, 200, 300);
    view->ZoomToModel();
    EXPECT_NEAR(view->GetViewSize(), 0.5 * std::hypot(200.0, 200.0), 1e-6);
    model.Get3DMesh().clear();
    view->ZoomToModel();
    EXPECT_EQ(view->GetViewSize(), 500.0);
}

TEST_F(ModelViewFrameTest, HiddenFacesLeaveHolesAndBuffersFollowChanges) {
    qorb::ZModel& model = SphereModel();
    view->ZoomToModel();
    view->SetRenderMode(1);
    Frame();
    const int built = view->GetSurface().Buffers().BuildCount();
    Frame();
    Frame();
    EXPECT_EQ(view->GetSurface().Buffers().BuildCount(), built);
    // The sphere's centre in the window, then every face hidden but for the back half.
    const int cx = W / 2, cy = H / 2;
    EXPECT_NE(Pixel(cx, cy), Rgb(kFrameBackground));
    for (int f = 0; f < model.Get3DMesh().GetFSize(); ++f) model.Get3DMesh().GetF(f).GetVisible() = false;
    view->DeleteDisplayLists();
    Frame();
    EXPECT_EQ(view->GetSurface().Buffers().BuildCount(), built + 1);
    EXPECT_EQ(Pixel(cx, cy), Rgb(kFrameBackground));
}

TEST_F(ModelViewFrameTest, StretchModeDrawsNoSurface) {
    SphereModel();
    view->ZoomToModel();
    view->OnStretchMode();
    Frame();
    EXPECT_EQ(Pixel(W / 2, H / 2), Rgb(kFrameBackground));
}

TEST_F(ModelViewFrameTest, RenderModeCycleWithoutTexturedPieces) {
    SphereModel();
    view->SetRenderMode(0);
    view->OnRenderMode();
    EXPECT_EQ(view->GetRenderMode(), 1);
    view->OnRenderMode();
    EXPECT_EQ(view->GetRenderMode(), 0);
    EXPECT_EQ(doc.State().m_RenderMode3D, 0);
    view->SetRenderMode(3);
    view->OnRenderMode();
    EXPECT_EQ(view->GetRenderMode(), 3);
}

TEST_F(ModelViewFrameTest, DisplayToggles) {
    // Notches with no piece: switched off, nothing redrawn.
    SphereModel();
    view->OnShowNotches();
    EXPECT_FALSE(view->m_bShowNotches);
    view->OnShowNotches();
    EXPECT_FALSE(view->m_bShowNotches);
    // Hiding control points ends a control-point tool.
    for (int mode : {TOOL_DELETE_CTRLPT, TOOL_INSERT_CTRLPT, TOOL_BREAK}) {
        view->m_bShowCtrlPoints = true;
        view->m_nToolMode = mode;
        view->OnShowCtrlPoints();
        EXPECT_EQ(view->m_nToolMode, TOOL_NONE) << mode;
    }
    view->m_nToolMode = TOOL_LINE;
    view->m_bShowCtrlPoints = true;
    view->OnShowCtrlPoints();
    EXPECT_EQ(view->m_nToolMode, TOOL_LINE);
}

TEST_F(ModelViewFrameTest, StandardViews) {
    SphereModel();
    view->ZoomToModel();
    const double size = view->GetViewSize();
    // Turned by hand, then F: exactly the front view.
    view->GetNavigationNode().Rotate(nullptr, Pnt3(1, 1, 0).Normalize(), 0.7);
    view->OnViewFront();
    const qorb::MatX4& m = view->GetNavigationNode().GetGlobalMatrix();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(m.m[i * 4 + j], i == j ? 1 : 0, 1e-12);
    EXPECT_NEAR(view->GetViewDirection().z, 1, 1e-12);
    // P: a turn of 45 degrees about the vertical axis; L and R a quarter turn each way.
    view->OnViewAxonometric();
    EXPECT_NEAR(std::fabs(view->GetViewDirection().x), std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(view->GetViewDirection().y, 0, 1e-12);
    EXPECT_NEAR(view->GetViewDirection().z, std::sqrt(0.5), 1e-9);
    view->OnViewLeft();
    const Pnt3 left = view->GetViewDirection();
    view->OnViewRight();
    const Pnt3 right = view->GetViewDirection();
    EXPECT_NEAR(left.x, -right.x, 1e-12);
    EXPECT_NEAR(std::fabs(left.x), 1, 1e-12);
    // T looks down the model from above; the zoom stays.
    view->OnViewTop();
    EXPECT_NEAR(std::fabs(view->GetViewDirection().y), 1, 1e-12);
    EXPECT_EQ(view->GetViewSize(), size);
}

TEST_F(ModelViewFrameTest, SnapMarkerIsRememberedButHiddenWithAlt) {
    SphereModel();
    view->ZoomToModel();
    view->m_bSnapFound = true;
    view->m_bSnapIsVertex = true;
    view->m_ptSnap = Pnt3(30, 20, 100);
    view->m_ptHoverMark = CPoint(200, 150);
    view->m_nToolMode = TOOL_PART_LENGTH;
    Frame();
    EXPECT_TRUE(view->m_bSnapMarkerShown);
    EXPECT_EQ(view->m_ptSnapMarkerScreen, CPoint(200, 150));
    platform::KeyState::SetKey(VK_MENU, true);
    Frame();
    EXPECT_FALSE(view->m_bSnapMarkerShown);
    platform::KeyState::SetKey(VK_MENU, false);
}

TEST_F(ModelViewFrameTest, ColoursAreWrittenWhenTheViewGoes) {
    view->m_Colors.crModel = RGB(255, 255, 0);
    doc.m_pModelView = nullptr;
    view->DestroyWindow();
    view.reset();
    EXPECT_EQ(_WYConfigure.GetValue("Model", "ModelViewColor"), "00FFFF");
    EXPECT_EQ(_WYConfigure.GetValue("Background", "ModelViewColor"), "3C2814");
}

TEST_F(ModelViewFrameTest, BackgroundImageShowsInItsRectangle) {
    // An image of ours written by Qt, as large as the view's one texture object: left half red,
    // right half blue.
    QImage image(512, 512, QImage::Format_RGB32);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) image.setPixel(x, y, x < 256 ? 0xFFFF0000u : 0xFF0000FFu);
    const std::string file = (home.path() / "back.png").string();
    ASSERT_TRUE(image.save(QString::fromStdString(file)));
    qorb::C3DScene& scene = doc.GetScene();
    const unsigned t = scene.CreateTexture();
    scene.GetTexture(int(t))->SetName(file.c_str());
    ASSERT_TRUE(scene.GetTexture(int(t))->Reload(true));
    DocState& s = doc.State();
    s.m_bBGImage = true;
    s.m_BGWidth = 512;
    s.m_BGHeight = 512;
    s.m_BGTexture = int(t);
    view->m_fBgImageHalfWidth = 100;  // 200 x 200 model units about (0, 0): the view is 800 units wide
    view->m_dBgImageX = view->m_dBgImageY = 0;
    Frame();
    Snapshot("background-image");
    const int cx = W / 2, cy = H / 2, half = W * 100 / 800;
    EXPECT_EQ(Pixel(cx - half / 2, cy), 0xFF0000u);
    EXPECT_EQ(Pixel(cx + half / 2, cy), 0x0000FFu);
    EXPECT_EQ(Pixel(cx + half + 3, cy), Rgb(kFrameBackground));
    EXPECT_EQ(Pixel(cx - half / 2, cy - half - 3), Rgb(kFrameBackground));
    EXPECT_EQ(Pixel(cx - half / 2, cy - half + 3), 0xFF0000u);
    // A texture entry that is missing draws nothing; without a texture the rectangle is white.
    s.m_BGTexture = 7;
    Frame();
    EXPECT_EQ(Pixel(cx, cy), Rgb(kFrameBackground));
    s.m_BGTexture = -1;
    Frame();
    EXPECT_EQ(Pixel(cx, cy), 0xFFFFFFu);
    view->m_bShowBgImage = false;
    Frame();
    EXPECT_EQ(Pixel(cx, cy), Rgb(kFrameBackground));
}

TEST_F(ModelViewFrameTest, AnImportFitsTheView) {
    // A square of 300 x 100 in x and y.
    const std::string file = (home.path() / "plate.obj").string();
    {
        std::ofstream obj(file);
        obj << "v 0 0 0\nv 300 0 0\nv 300 100 0\nv 0 100 0\nf 1 2 3\nf 1 3 4\n";
    }
    view->SetViewSize(1234);
    ASSERT_TRUE(doc.ImportFile(CString(file)));
    // The import scales the mesh into the view's corners; the fit then follows its box.
    qorb::ZModel* model = doc.GetModel();
    ASSERT_NE(model, nullptr);
    const double* b = model->m_ModelBox;
    EXPECT_NEAR(view->GetViewSize(), W * 0.5 * std::hypot(b[3] - b[2], b[4] - b[5]) / H, 1e-9);
    EXPECT_NE(view->GetViewSize(), 1234);
}

TEST(StatusCoordinates, Formats) {
    struct Case {
        double v;
        int precision;
        const char* text;
    } cases[] = {{-0.04, 1, "0.0"},   {-0.04, 2, "-0.04"}, {12.3456, 3, "12.346"}, {-0.00009, 4, "0.0000"},
                 {0.5, 0, ""},        {0.5, 5, ""},        {-3.25, 1, "-3.2"}};
    for (const Case& k : cases) EXPECT_EQ(FormatStatusCoordinate(k.v, k.precision), k.text) << k.v << " " << k.precision;
}

TEST_F(ModelViewFrameTest, StatusCoordinatesAgreeWithGluUnProject) {
    SphereModel();
    view->ZoomToModel();
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(&top));
    const UINT ids[5] = {0, 0, 0, 0, 0};
    ASSERT_TRUE(bar.SetIndicators(ids, 5));
    view->SetStatusBar(&bar);
    doc.unit = 1;  // millimetres
    doc.precision = 3;
    doc.State().m_MeshScale = 2.0;
    const CPoint at(123, 77);
    view->ShowStatusCoords(at);
    // The window point unprojected on the plane through the origin, in the frame's projection.
    Cgl& gl = view->GetGL();
    corvane::testing::GLFrameProbe probe;
    gl.BeginScene();
    view->SetProjection();
    probe.Read();
    gl.EndScene();
    const Pnt3 q = probe.UnProject(at.x, H - at.y, probe.Project(Pnt3(0, 0, 0)).z);
    const double x = q.x, y = q.y, z = q.z;
    char expected[3][64];
    std::snprintf(expected[0], 64, "x:%.3f", x / 2);
    std::snprintf(expected[1], 64, "y:%.3f", y / 2);
    std::snprintf(expected[2], 64, "z:%.3f", std::fabs(z / 2) < 0.001 ? 0.0 : z / 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bar.GetPaneText(i + 2), expected[i]) << i;
    view->SetStatusBar(nullptr);
}

} // namespace
