// The tension display with the real colour-scale window (offscreen): switching, the range and the
// legend the window shows, vertex colours from the window's own map of the piece's principal tension,
// the deformation colours blended at the piece opacity, the readout in status pane 1 and the window's
// Cancel switching the display off.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <regex>
#include <string>

#include "model/ZModel.h"
#include "platform/ui/IdleFrame.h"
#include "sys/SysManager.h"
#include "testsupport/ScreenShot.h"
#include "testsupport/TestHome.h"
#include "testsupport/XvfbChild.h"
#include "ui/edit3d/tests/DemoToyMesh.h"
#include "ui/frame/ModelViewDialogs.h"
#include "ui/frame/SetColorDlg.h"
#include "ui/view3d/tests/PieceFrames.h"
#include "ui/view3d/tests/ViewWindow.h"

using piecetest::Frame;
using piecetest::Grab;

namespace {

class Tension : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("corvane-tension-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        corvane::testing::DemoMesh sm;
        if (!ReadCgalDemoToyMesh(dir, "bear.off", 300, sm, bear)) GTEST_SKIP() << "no CGAL demo data";
        w = std::make_unique<viewtest::ViewWindow>(false);
        auto model = piecetest::HalvesDesign(bear, true);
        // A pattern that is the piece stretched by 4 % across and pressed by 2 % along.
        for (int i = 0; i + 1 < model->GetUnwrappedMeshSize(); ++i)
            for (qorb::ZVert& v : model->GetUnwrappedMesh(i)->m_vertices)
                v.Co2d() = qorb::Pnt3(v.Co3d().x * 1.04, v.Co3d().y * 0.98, 0);
        w->OpenFromFront(std::move(model));
        w->view->SetDialogHost(&CWyModelViewDialogs::Instance());
        w->view->m_bShowRuler = false;
    }
    void TearDown() override {
        if (w) w->view->DestroyColorScaleDlg();
        w.reset();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    qorb::CToyMesh bear;
    std::unique_ptr<viewtest::ViewWindow> w;
};

}  // namespace

TEST_F(Tension, SwitchingShowsTheScaleAndColoursEveryVertexByItsMap) {
    CModelView& v = *w->view;
    v.ShowDeformation();
    ASSERT_TRUE(v.m_bTensionDisplay);
    ASSERT_TRUE(v.m_bShowDeform);
    ASSERT_NE(v.m_pColorScaleDlg, nullptr);
    CSetColorDlg& dlg = *v.m_pColorScaleDlg;
    EXPECT_TRUE(dlg.IsWindowVisible());
    CString title;
    dlg.GetWindowText(title);
    EXPECT_EQ(std::string(title.GetString()), "Principal Tension Magnitude");
    // The default range shown as percent: -10 to 10, in the legend too.
    EXPECT_NEAR(dlg.m_dMax, 10, 1e-9);
    EXPECT_NEAR(dlg.m_dMin, -10, 1e-9);
    EXPECT_NEAR(dlg.m_dMiddle, 0, 1e-9);
    EXPECT_NEAR(dlg.m_dUpperQuarter, 5, 1e-9);
    EXPECT_NEAR(dlg.m_dLowerQuarter, -5, 1e-9);
    // The window sits at the view's top-right corner.
    CRect own, pane;
    dlg.GetWindowRect(&own);
    v.GetWindowRect(&pane);
    EXPECT_EQ(own.right, pane.right);
    EXPECT_EQ(own.top, pane.top);

    // Each vertex carries the piece's own principal tension and the window's colour of it.
    qorb::ZModel& model = *v.GetModel();
    for (int i = 0; i + 1 < model.GetUnwrappedMeshSize(); ++i) {
        const qorb::CToyMesh& piece = *model.GetUnwrappedMesh(i);
        qorb::CToyMesh fresh(piece);
        fresh.ComputePrincipalTension();
        int spread = 0;
        for (int k = 0; k < piece.GetVSize(); ++k) {
            const qorb::ZVert& p = piece.GetV(k);
            ASSERT_EQ(p.GetDeformation(), fresh.GetV(k).GetDeformation());
            double r, g, b;
            dlg.BuildColorMap(p.GetDeformation() * 100, r, g, b);
            ASSERT_NEAR(p.Color()[0], r, 1e-6);
            ASSERT_NEAR(p.Color()[1], g, 1e-6);
            ASSERT_NEAR(p.Color()[2], b, 1e-6);
            ASSERT_EQ(p.Color()[3], 1.0f);
            spread += std::fabs(p.GetDeformation()) > 0.01;
        }
        EXPECT_GT(spread, piece.GetVSize() / 2) << "the stretched pattern pulls";
    }
    // A value of 0.05 takes the colour of 5.
    qorb::CToyMesh& first = *model.GetUnwrappedMesh(0);
    first.m_vertices[0].GetDeformation() = 0.05;
    v.UpdateDeformColors();
    double r, g, b;
    dlg.BuildColorMap(5, r, g, b);
    EXPECT_NEAR(first.GetV(0).Color()[0], r, 1e-6);
    EXPECT_NEAR(first.GetV(0).Color()[2], b, 1e-6);

    // The second command switches it off and hides the window.
    v.ShowDeformation();
    EXPECT_FALSE(v.m_bTensionDisplay);
    EXPECT_FALSE(v.m_bShowDeform);
    EXPECT_FALSE(dlg.IsWindowVisible());
    // And on again: the same window, shown again.
    v.ShowDeformation();
    EXPECT_EQ(v.m_pColorScaleDlg, &dlg);
    EXPECT_TRUE(dlg.IsWindowVisible());
}

TEST_F(Tension, DeformationColoursBlendAtThePieceOpacityAndCancelEndsTheDisplay) {
    CModelView& v = *w->view;
    v.SetRenderMode(1);
    qorb::ZModel& model = *v.GetModel();
    auto show = [&](bool on) {
        for (int i = 0; i + 1 < model.GetUnwrappedMeshSize(); ++i) model.GetUnwrappedMesh(i)->m_bShow = on;
    };
    v.ShowDeformation();
    show(false);
    const Frame without = Grab(v);
    show(true);
    v.m_dPieceOpacity = 1;
    const Frame opaque = Grab(v);
    v.m_dPieceOpacity = 0.8;
    const Frame blended = Grab(v);
    int covered = 0, wrong = 0;
    for (int y = 0; y < without.h; ++y)
        for (int x = 0; x < without.w; ++x) {
            // Inside the model's silhouette only: the corner pixel is background.
            if (without.Same(opaque, x, y) || std::equal(without.At(x, y), without.At(x, y) + 3, without.At(0, 0)))
                continue;
            ++covered;
            for (int k = 0; k < 3; ++k)
                if (std::fabs(0.8 * opaque.At(x, y)[k] + 0.2 * without.At(x, y)[k] - blended.At(x, y)[k]) > 3) {
                    ++wrong;
                    break;
                }
        }
    EXPECT_GT(covered, 2000);
    EXPECT_EQ(wrong, 0) << "alpha is the opacity itself, not its cube";

    // Cancel in the window: the next frame ends the deformation display.
    v.m_pColorScaleDlg->OnCancel();
    v.Render();
    platform::ui::DrawPendingFrames();
    EXPECT_FALSE(v.m_bShowDeform);
}

TEST_F(Tension, ReadoutShowsTheValueUnderTheCursorAsPercent) {
    CModelView& v = *w->view;
    v.ShowDeformation();
    CRect r;
    v.GetClientRect(&r);
    const CPoint centre(r.Width() / 2 - r.Width() / 8, r.Height() / 2);
    v.ShowDeformAtCursor(centre);
    const std::string text = w->bar.GetPaneText(1).GetString();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(text, m, std::regex("变形量：  (-?[0-9]+\\.[0-9]{2})%"))) << text;
    // The value lies within the values of the picked piece.
    const int k = v.GetEditEngine().PickUnwrappedPiece(centre);
    const qorb::CToyMesh* piece = v.GetEditEngine().GetPiece(k);
    ASSERT_NE(piece, nullptr);
    double lo = 1e9, hi = -1e9;
    for (const qorb::ZVert& p : piece->m_vertices) lo = std::min(lo, p.GetDeformation()), hi = std::max(hi, p.GetDeformation());
    const double shown = std::stod(m[1].str());
    EXPECT_GE(shown, lo * 100 - 0.01);
    EXPECT_LE(shown, hi * 100 + 0.01);
    // Off the pieces the pane empties.
    v.ShowDeformAtCursor(CPoint(2, 2));
    EXPECT_EQ(std::string(w->bar.GetPaneText(1).GetString()), "");
}

TEST(TensionWithoutPieces, TheCommandDoesNothing) {
    viewtest::ViewWindow w(false);
    w.view->SetDialogHost(&CWyModelViewDialogs::Instance());
    auto model = std::make_unique<qorb::ZModel>();
    w.OpenFromFront(std::move(model));
    w.view->ShowDeformation();
    EXPECT_FALSE(w.view->m_bTensionDisplay);
    EXPECT_EQ(w.view->m_pColorScaleDlg, nullptr);
}

// The sample design on a real X server with its pieces in their tension colours and the colour scale
// beside them; with CORVANE_SNAPSHOT_DIR set the screen is saved as pieces-tension.png.
TEST(XvfbSampleTensionChild, DISABLED_OnScreen) {
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    const std::string path = std::string(CORVANE_SOURCE_DIR) + "/samples/bear.wy";
    CSysManager* sys = CSysManager::GetInstance();
    corvane::testing::ScopedHome home;
    viewtest::ViewWindow w(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.frame.GetSafeWidget()));
    ASSERT_TRUE(sys->LoadScene(CString(path)));
    sys->ClearCurFile();
    CModelView& v = *w.view;
    v.SetDialogHost(&CWyModelViewDialogs::Instance());
    v.SetStandardView(0);
    v.ZoomToModel();
    v.SetRenderMode(1);
    v.ShowDeformation();
    ASSERT_TRUE(v.m_bShowDeform);
    v.Render();
    const QImage shot = corvane::testing::ScreenShot(500);
    if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) shot.save(QString(dir) + "/pieces-tension.png");
    // The pieces show the map's colours: pixels of the view that are a colour of the scale.
    CSetColorDlg& dlg = *v.m_pColorScaleDlg;
    EXPECT_TRUE(dlg.IsWindowVisible());
    const QPoint origin = w.Widget()->mapToGlobal(QPoint(0, 0));
    int coloured = 0;
    for (int y = 0; y < w.Widget()->height(); y += 2)
        for (int x = 0; x < w.Widget()->width() / 2; x += 2) {
            const QColor c = shot.pixelColor(origin.x() + x, origin.y() + y);
            coloured += std::abs(c.red() - c.blue()) > 60;
        }
    EXPECT_GT(coloured, 500);
    v.DestroyColorScaleDlg();
}

TEST(XvfbSampleTension, OnScreenPiecesShowTheirTension) {
    if (!std::filesystem::exists(std::string(CORVANE_SOURCE_DIR) + "/samples/bear.wy")) GTEST_SKIP() << "no sample";
    if (!corvane::testing::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    corvane::testing::ExpectXvfbChildPasses("XvfbSampleTensionChild.*", "800x600x24");
}
