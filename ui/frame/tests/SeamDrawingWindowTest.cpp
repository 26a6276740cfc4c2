// Drawing seams in the whole design window by real Qt mouse events on its 3D pane: straight lines and
// a curve offscreen; on a real X server (Xvfb) a closed curve round the head of CGAL's demo bear, with
// its length text, checked on a screenshot where the lines' projection puts them.
#include "DesignWindow.h"

#include "core/lines/C3DSpline.h"
#include "testsupport/CgalDemoObj.h"
#include "testsupport/ScreenShot.h"
#include "testsupport/TestHome.h"
#include "testsupport/XvfbChild.h"
#include "ui/doc/CDataIO.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/edit3d/ScreenProjection.h"
#include "ui/edit3d/tests/LineMakingFixture.h"
#include "ui/view3d/ModelView.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace frametest;
using qorb::Pnt3;

namespace {

// The design window with mesh as its design, seen from the front, its 3D pane active.
CModelView* OpenMesh(Design& d, const qorb::ZBaseMesh& mesh) {
    d.frame->InitialUpdateFrame(d.doc.get(), FALSE);  // the views take up their document
    auto model = std::make_unique<qorb::ZModel>();
    model->SetZModelMesh(mesh);
    d.doc->State().AdoptModel(std::move(model));
    d.doc->BindViewsToDesign();
    d.frame->ActivateModelPane();
    CModelView* v = d.frame->m_pModelView;
    v->SetStandardView(0);
    v->ZoomToModel();
    return v;
}

QPoint Window(CModelView& v, const Pnt3& p) {
    CScreenProjection proj;
    double x = 0, y = 0, depth = 0;
    EXPECT_TRUE(proj.Capture(&v) && proj.Project(p, x, y, depth));
    return QPoint(int(std::lround(x)), int(std::lround(y)));
}

void MoveClick(QWidget* w, QPoint p) {
    QTest::mouseMove(w, p);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p);
}

} // namespace

TEST(SeamDrawingWindow, ClicksOnTheModelPaneDrawLinesAndACurve) {
    corvane::testing::ScopedHome home;
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    CModelView& v = *OpenMesh(d, linetest::FlatGrid());
    QWidget* pane = v.GetSafeWidget();
    ASSERT_NE(pane, nullptr);
    qorb::CSeamLine& net = d.doc->GetModel()->GetCutLine();
    v.ToggleToolMode(TOOL_LINE);
    const CString idle = v.GetStatusMsg();
    MoveClick(pane, Window(v, Pnt3(-50.3, -40.7, 0)));
    EXPECT_NE(std::string(v.GetStatusMsg().GetString()), std::string(idle.GetString()));
    MoveClick(pane, Window(v, Pnt3(40.6, -40.7, 0)));
    MoveClick(pane, Window(v, Pnt3(40.6, 30.2, 0)));
    ASSERT_EQ(net.GetCLineSize(), 2u);
    EXPECT_LT((net.GetCLine(0).cpt[1] - net.GetCLine(1).cpt[0]).GetLength(), 1e-9);
    EXPECT_EQ(d.doc->modifyCount, 2);
    QTest::mouseClick(pane, Qt::RightButton, Qt::NoModifier, Window(v, Pnt3(0, 80, 0)));
    EXPECT_TRUE(v.m_bFirstPoint);

    v.ToggleToolMode(TOOL_CURVE);
    for (const Pnt3& p : {Pnt3(-60.3, 20.2, 0), Pnt3(-20.6, 50.1, 0), Pnt3(20.4, 45.3, 0)}) MoveClick(pane, Window(v, p));
    EXPECT_EQ(v.m_CurvePoints.size(), 3u);
    QTest::mouseClick(pane, Qt::RightButton, Qt::NoModifier, Window(v, Pnt3(0, 80, 0)));
    ASSERT_EQ(d.doc->GetModel()->GetFitsplineVarraySize(), 1);
    EXPECT_EQ(d.doc->GetModel()->GetOneFitSpline(0).m_ClineIds.size(), 2u);
    EXPECT_EQ(net.GetCLineSize(), 4u);
}

// Run by SeamDrawingWindow.AClosedCurveRoundTheBearsHeadOnScreen under xvfb-run.
TEST(SeamDrawingWindowChild, DISABLED_ClosedCurveRoundTheBearsHead) {
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    corvane::testing::ScopedHome home;
    corvane::testing::DemoMesh sm;
    std::filesystem::path obj;
    qorb::CToyMesh mesh;
    ASSERT_TRUE(corvane::testing::MakeCgalDemoObj(home.path(), "bear.off", 0, 300, sm, obj));
    ASSERT_TRUE(CDataIO::GetInstance()->ReadObj(CString(obj.c_str()), mesh));
    MainWindow mw(1000, 760);
    QWidget* top = mw.PinToScreenCorner();
    Design d(mw);
    ASSERT_TRUE(d.ok);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    QTest::qWait(300);
    CModelView& v = *OpenMesh(d, mesh);
    QWidget* pane = v.GetSafeWidget();
    v.m_bShowRuler = false;
    v.m_Colors.crModel = RGB(200, 200, 200);
    v.SetRenderMode(1);
    v.m_bShowLengthWhileMoving = true;
    d.doc->precision = 1;
    CModelEditEngine& e = v.GetEditEngine();
    auto onModel = [&](QPoint p) { return e.PickModelFace(CPoint(p.x(), p.y()), true, 0.001) >= 0; };
    // The head: the model's top along the pane's middle column, the ring's centre below it.
    const int W = v.GetGL().Width(), H = v.GetGL().Height();
    int topY = 0;
    while (topY < H && !onModel(QPoint(W / 2, topY))) ++topY;
    ASSERT_LT(topY, H);
    const int r = 36;
    const QPoint c(W / 2, topY + 2 * r);
    std::vector<QPoint> ring;
    for (int k = 0; k < 6; ++k) {
        const double a = k * M_PI / 3;
        ring.push_back(c + QPoint(int(r * std::cos(a)), int(r * std::sin(a))));
        ASSERT_TRUE(onModel(ring.back())) << k;
    }
    v.ToggleToolMode(TOOL_CURVE);
    for (const QPoint& p : ring) {
        MoveClick(pane, p);
        QTest::qWait(20);
    }
    if (const char* out = std::getenv("CORVANE_SCREENSHOT"))
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().save(QString::fromUtf8(out) + ".ring.png");
    ASSERT_EQ(v.m_CurvePoints.size(), ring.size());
    const QPoint origin = pane->mapToGlobal(QPoint(0, 0));
    auto grab = [&](const char* suffix) {
        v.Render();
        const QImage shot = corvane::testing::ScreenShot(200);
        if (const char* out = std::getenv("CORVANE_SCREENSHOT")) shot.save(QString::fromUtf8(out) + suffix);
        return shot;
    };
    // Back over the first point the preview runs round the head and its length text stands beside
    // the cursor: blue glyphs right of it.
    QTest::mouseMove(pane, ring[0] + QPoint(1, 1));
    QTest::qWait(50);
    const QImage withText = grab("-length.png");
    ASSERT_FALSE(v.m_strLengthText.IsEmpty());
    double shownLength = 0;
    ASSERT_EQ(std::sscanf(v.m_strLengthText.GetString(), "%lf", &shownLength), 1);
    const QPoint label = origin + QPoint(v.m_ptMeasureClick.x, v.m_ptMeasureClick.y);
    int glyph = 0;
    for (int dy = -5; dy <= 40; ++dy)
        for (int dx = 0; dx <= 120; ++dx) {
            const QColor q = withText.pixelColor(label + QPoint(dx, dy));
            glyph += q.blue() > 200 && q.red() < 60 && q.green() < 60;
        }
    EXPECT_GT(glyph, 30);

    // The click there closes the curve.
    QTest::mouseClick(pane, Qt::LeftButton, Qt::NoModifier, ring[0] + QPoint(1, 1));
    ASSERT_EQ(d.doc->GetModel()->GetFitsplineVarraySize(), 1);
    const qorb::C3DSpline& s = d.doc->GetModel()->GetOneFitSpline(0);
    ASSERT_EQ(s.GetMode(), 4u);
    const QImage shot = grab(".png");
    v.m_bShowCutLines = false;
    const QImage without = grab("-hidden.png");
    v.m_bShowCutLines = true;

    // The closed curve's lines where their projection says: the frame differs from the one without
    // cut lines within 2 pixels of every sampled crossing.
    const qorb::CSeamLine& net = d.doc->GetModel()->GetCutLine();
    double length = 0;
    int sampled = 0, found = 0;
    for (int id : s.m_ClineIds) {
        const qorb::C3DLine* l = net.GetCLineById(id);
        ASSERT_NE(l, nullptr);
        length += l->GetLength();
        for (unsigned k = 0; k < l->ipts.size(); k += 4) {
            const QPoint at = origin + Window(v, l->ipts[k]);
            bool hit = false;
            for (int dy = -2; dy <= 2 && !hit; ++dy)
                for (int dx = -2; dx <= 2 && !hit; ++dx)
                    hit = shot.pixel(at + QPoint(dx, dy)) != without.pixel(at + QPoint(dx, dy));
            ++sampled;
            found += hit;
        }
    }
    ASSERT_GT(sampled, 10);
    EXPECT_EQ(found, sampled);
    // The text gave the length of the curve as it closed (the preview ends on the first point where
    // the closed spline runs smoothly through it).
    EXPECT_NEAR(shownLength, v.ToDisplayLength(length), 0.05 * v.ToDisplayLength(length));
}

TEST(SeamDrawingWindow, AClosedCurveRoundTheBearsHeadOnScreen) {
    if (!corvane::testing::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    if (!corvane::testing::HaveCgalDemoData()) GTEST_SKIP() << "libcgal-demo is not installed";
    std::vector<std::pair<QString, QString>> extra;
    if (const char* out = std::getenv("CORVANE_SCREENSHOT")) extra.emplace_back("CORVANE_SCREENSHOT", out);
    corvane::testing::ExpectXvfbChildPasses("SeamDrawingWindowChild.*", "1024x768x24", extra);
}
