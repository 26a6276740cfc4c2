// The sample design (samples/bear.wy) opened into a 3D view: it fits the pane, brings its layer
// colours, and in each render mode and standard view its silhouette covers every projected vertex
// while the rest is the background colour. Offscreen, and on a real X server (Xvfb) in a child run.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "platform/ui/GLSurface.h"
#include "sys/SysManager.h"
#include "testsupport/GLFrameProbe.h"
#include "testsupport/ScreenShot.h"
#include "testsupport/TestHome.h"
#include "testsupport/XvfbChild.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

using qorb::Pnt3;

namespace {

constexpr int W = 500, H = 400;
constexpr COLORREF kSampleBackground = RGB(30, 60, 90);

std::string SamplePath() { return std::string(CORVANE_SOURCE_DIR) + "/samples/bear.wy"; }

// The pixel (0xRRGGBB) at a window point of the view.
using PixelReader = std::function<std::uint32_t(int, int)>;
using FrameGrabber = std::function<PixelReader()>;

void CheckSample(CModelView& view, CWyDoc& doc, const FrameGrabber& grab, const char* tag) {
    qorb::ZModel* model = doc.GetModel();
    ASSERT_NE(model, nullptr);
    // The load gave the view the design's layer colours.
    const auto& layers = model->GetLayersColorVarray();
    ASSERT_FALSE(layers.empty());
    ASSERT_EQ(view.m_Colors.crDrawLine.size(), layers.size());
    for (unsigned i = 0; i < layers.size(); ++i) EXPECT_EQ(view.m_Colors.crDrawLine[i], COLORREF(layers[i]));
    // And the fit: the box's x-y half diagonal across the wide pane.
    model->m_bModelBoxValid = false;
    model->GetBoxOfModel();
    const double* b = model->m_ModelBox;
    const double h = 0.5 * std::hypot(b[3] - b[2], b[4] - b[5]);
    EXPECT_NEAR(view.GetViewSize(), W * h / H, 1e-9);

    view.m_Colors.crBackground = kSampleBackground;
    view.m_bShowRuler = false;
    const std::uint32_t bg = (GetRValue(kSampleBackground) << 16) | (GetGValue(kSampleBackground) << 8) | GetBValue(kSampleBackground);
    const char* views[] = {"front", "back", "right", "left", "top", "bottom", "axonometric"};
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    for (int mode : {0, 1, 2, 3}) {
        view.SetRenderMode(mode);
        for (int n = 0; n < 7; ++n) {
            view.SetStandardView(n);
            const PixelReader pixel = grab();
            const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR");
            if (dir && (n == 0 || mode == 1)) {
                QImage shot(W, H, QImage::Format_RGB32);
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x) shot.setPixel(x, y, 0xFF000000u | pixel(x, y));
                shot.save(QString("%1/%2-mode%3-%4.png").arg(dir, tag).arg(mode).arg(views[n]));
            }
            Cgl& gl = view.GetGL();
            gl.BeginScene();
            view.SetProjection();
            view.SetModelView();
            view.RotAxis();
            corvane::testing::GLFrameProbe probe;
            probe.Read();
            gl.EndScene();
            // Every vertex that lands in the pane lands on the model (within a pixel of its rounding);
            // the wire shows only edges, so it is checked only through its background.
            int uncovered = 0, inside = 0;
            int lo[2] = {W, H}, hi[2] = {-1, -1};
            for (int i = 0; i < mesh.GetVSize(); ++i) {
                const Pnt3& p = mesh.GetV(i).Co3d();
                const Pnt3 win = probe.Project(p);
                const int x = int(std::floor(win.x)), y = H - 1 - int(std::floor(win.y));
                lo[0] = std::min(lo[0], x), lo[1] = std::min(lo[1], y);
                hi[0] = std::max(hi[0], x), hi[1] = std::max(hi[1], y);
                // The fit takes the x-y extent: seen from the side or from above, part of the bear
                // lies beyond the pane.
                if (x < 1 || y < 1 || x >= W - 1 || y >= H - 1) continue;
                ++inside;
                if (mode == 0 || i % 3) continue;
                bool covered = false;
                for (int dy = -1; dy <= 1 && !covered; ++dy)
                    for (int dx = -1; dx <= 1 && !covered; ++dx) covered = pixel(x + dx, y + dy) != bg;
                uncovered += !covered;
            }
            EXPECT_GT(inside, mesh.GetVSize() / 4) << views[n];
            EXPECT_EQ(uncovered, 0) << "mode " << mode << " " << views[n];
            // Outside the projected box of the vertices there is only the background, but for the
            // grain lines, which stand 1.8 off the surface.
            double lift = 0;
            for (const Pnt3& d : {Pnt3(1.8, 0, 0), Pnt3(0, 1.8, 0), Pnt3(0, 0, 1.8)}) {
                const Pnt3 a = probe.Project(Pnt3()), b = probe.Project(d);
                lift = std::max(lift, std::hypot(b.x - a.x, b.y - a.y));
            }
            const int m = 2 + int(std::ceil(lift));
            int stray = 0;
            for (int y = 0; y < H; y += 4)
                for (int x = 0; x < W; x += 4)
                    if ((x < lo[0] - m || x > hi[0] + m || y < lo[1] - m || y > hi[1] + m) && pixel(x, y) != bg) ++stray;
            EXPECT_EQ(stray, 0) << "mode " << mode << " " << views[n];
        }
    }
}

// Opens the sample through the system manager into a document that has a 3D view.
struct SampleWindow {
    // The system manager first, so that its work folder lies outside the private home.
    CSysManager* sys = CSysManager::GetInstance();
    corvane::testing::ScopedHome home;
    CWnd top;
    CWyDoc doc;
    std::unique_ptr<CModelView> view = std::make_unique<CModelView>();
    bool Open(bool onScreen) {
        platform::KeyState::Reset();
        if (!top.Create(nullptr, "bear", 0, CRect(0, 0, W, H), nullptr, 0)) return false;
        if (onScreen) {
            top.GetSafeWidget()->setWindowFlag(Qt::FramelessWindowHint);
            top.GetSafeWidget()->setGeometry(0, 0, W, H);
        }
        view->SetDocument(&doc);
        if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, W, H), &top, 1)) return false;
        view->SendMessage(WM_INITIALUPDATE);
        top.ShowWindow(SW_SHOW);
        if (onScreen) {
            if (!QTest::qWaitForWindowExposed(top.GetSafeWidget())) return false;
            QTest::qWait(200);
        }
        if (view->GetGL().Initialized() != 1) return false;
        const bool ok = sys->LoadScene(CString(SamplePath()));
        sys->ClearCurFile();
        return ok;
    }
    ~SampleWindow() {
        view->DestroyWindow();
        view.reset();
    }
};

} // namespace

TEST(ModelViewSample, OpensFittedInEveryModeAndView) {
    if (!std::filesystem::exists(SamplePath())) GTEST_SKIP() << "no sample design in this tree";
    SampleWindow w;
    ASSERT_TRUE(w.Open(false));
    auto* surface = dynamic_cast<platform::ui::OffscreenSurface*>(w.view->GetGL().GetSurface());
    ASSERT_NE(surface, nullptr);
    CheckSample(*w.view, w.doc, [&] {
        auto px = std::make_shared<std::vector<std::uint8_t>>(surface->ReadPixels());
        return PixelReader([px](int x, int y) {
            const std::uint8_t* p = &(*px)[(size_t(y) * W + size_t(x)) * 4];
            return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
        });
    }, "offscreen");
}

TEST(XvfbModelViewSampleChild, DISABLED_OnScreen) {
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    SampleWindow w;
    ASSERT_TRUE(w.Open(true));
    ASSERT_FALSE(w.view->GetGL().GetSurface()->IsOffscreen());
    CheckSample(*w.view, w.doc, [&] {
        auto shot = std::make_shared<QImage>(corvane::testing::ScreenShot(150));
        return PixelReader([shot](int x, int y) { return std::uint32_t(shot->pixel(x, y)) & 0xFFFFFFu; });
    }, "xvfb");
}

TEST(XvfbModelViewSample, OnScreenViewShowsTheSample) {
    if (!std::filesystem::exists(SamplePath())) GTEST_SKIP() << "no sample design in this tree";
    if (!corvane::testing::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    corvane::testing::ExpectXvfbChildPasses("XvfbModelViewSampleChild.*", "800x600x24");
}
