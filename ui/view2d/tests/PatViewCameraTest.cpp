// The 2D view's camera on the sample design in a real offscreen window: framing every piece (their
// boxes inside the window, by the projection and by the pixels drawn), the selected ones, nothing;
// the floors of the view height; zoom to a region; zoom by height; a collapsed pane keeps its camera;
// real wheel events; the activation from the 3D view's scene tools; the status read-out.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWheelEvent>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "PatViewFrame.h"
#include "PatViewWindow.h"
#include "model/ZModel.h"

using view2dtest::Frame;
using view2dtest::PatViewWindow;
using view2dtest::RenderAndRead;
using view2dtest::WindowOf;

namespace {

class PatCamera : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
        ASSERT_TRUE(w.Open());
        for (int i = 0; i < Count(); ++i) w.doc.State().m_EditPieces.push_back(i);
        w.view->showRuler = false;  // its bands cover the window's top and right edges
    }
    int Count() { return w.Model()->GetUnwrappedMeshSize() - 1; }
    qorb::CToyMesh& Piece(int i) { return *w.Model()->GetUnwrappedMesh(i); }
    // The piece's box over its vertices and control points, in window pixels.
    void WindowBox(int i, double& x0, double& y0, double& x1, double& y1) {
        x0 = y0 = 1e300, x1 = y1 = -1e300;
        auto add = [&](const qorb::Pnt3& p) {
            const qorb::Pnt3 s = WindowOf(*w.view, qorb::Pnt3(p.x, p.y, 0));
            x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
        };
        for (int v = 0; v < Piece(i).GetVSize(); ++v) add(Piece(i).GetV(v).Co2d());
        for (const qorb::CSpline& s : Piece(i).GetSplineVarray())
            for (const qorb::Pnt3& p : s.GetCtrlPointArr()) add(p);
    }
    void Resize(int width, int height) {
        w.Widget()->resize(width, height);
        QCoreApplication::processEvents();
    }
    void Wheel(int delta) {
        QWidget* wid = w.Widget();
        const QPointF at(250, 250);
        QWheelEvent e(at, wid->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(wid, &e);
    }
    PatViewWindow w;
};

TEST_F(PatCamera, ZoomAllFramesEveryPiece) {
    CPatView& v = *w.view;
    v.ZoomAll();
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    for (int i = 0; i < Count(); ++i) {
        double x0, y0, x1, y1;
        WindowBox(i, x0, y0, x1, y1);
        EXPECT_GE(x0, 0) << i;
        EXPECT_GE(y0, 0) << i;
        EXPECT_LE(x1, 500) << i;
        EXPECT_LE(y1, 500) << i;
        left = std::min(left, x0), top = std::min(top, y0), right = std::max(right, x1), bottom = std::max(bottom, y1);
    }
    // Centred, and the larger side takes 1.2 / sqrt(2) of the half window... at least half the window.
    EXPECT_NEAR((left + right) / 2, 250, 1.5);
    EXPECT_NEAR((top + bottom) / 2, 250, 1.5);
    EXPECT_GT(std::max(right - left, bottom - top), 250);
    // What is drawn lies inside a one-pixel border of white.
    Frame f = RenderAndRead(v, "pat-zoomall");
    int drawn = 0;
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x) {
            if (f.At(x, y) == 0xFFFFFF) continue;
            ++drawn;
            ASSERT_TRUE(x > 0 && y > 0 && x < f.w - 1 && y < f.h - 1) << x << " " << y;
        }
    EXPECT_GT(drawn, 20000);
}

TEST_F(PatCamera, ZoomAllFramesTheSelectedPiecesOrTheOriginWithNothing) {
    CPatView& v = *w.view;
    qorb::ZModel& m = *w.Model();
    m.AddSelUnwrappedMeshIdx(3);
    v.ZoomAll();
    double x0, y0, x1, y1;
    WindowBox(3, x0, y0, x1, y1);
    EXPECT_NEAR((x0 + x1) / 2, 250, 1.5);
    EXPECT_NEAR((y0 + y1) / 2, 250, 1.5);
    EXPECT_GT(std::max(x1 - x0, y1 - y0), 300);
    EXPECT_LE(x1, 500);
    // An edit list of one piece frames every piece again.
    w.doc.State().m_EditPieces.resize(1);
    v.ZoomAll();
    WindowBox(2, x0, y0, x1, y1);
    EXPECT_LE(x1, 500);
    EXPECT_GE(x0, 0);
    // Nothing visible: the origin in the middle, r = 1000.
    for (int i = 0; i < Count(); ++i) Piece(i).m_bVisible = false;
    v.ZoomAll();
    EXPECT_DOUBLE_EQ(v.GetViewSize(), 1000 / 1.2);
    const qorb::Pnt3 o = WindowOf(v, qorb::Pnt3(0, 0, 0));
    EXPECT_NEAR(o.x, 250, 1e-6);
    EXPECT_NEAR(o.y, 250, 1e-6);
    // A wide window takes r x width / height.
    Resize(800, 400);
    v.ZoomAll();
    EXPECT_DOUBLE_EQ(v.GetViewSize(), 1000.0 * 800 / 400 / 1.2);
    // Coordinates beyond a million are left out of the box.
    Piece(0).m_bVisible = true;
    Piece(0).GetV(0).Co2d().x = 5e6;
    Resize(500, 500);
    v.ZoomAll();
    WindowBox(1, x0, y0, x1, y1);  // piece 1 is hidden; piece 0 apart from the far vertex fits
    EXPECT_LT(v.GetViewSize(), 200);
}

TEST_F(PatCamera, TheFloorsOfZoomAllAndZoomInRegion) {
    CPatView& v = *w.view;
    // One tiny piece: the floor 5 before the division by 1.2.
    for (int i = 1; i < Count(); ++i) Piece(i).m_bVisible = false;
    qorb::CToyMesh& p = Piece(0);
    for (int k = 0; k < p.GetVSize(); ++k) p.GetV(k).Co2d() = p.GetV(k).Co2d() * 0.001;
    for (qorb::CSpline& s : p.GetSplineVarray())
        for (qorb::Pnt3& c : s.GetCtrlPointArr()) c = c * 0.001;
    v.ZoomAll();
    EXPECT_DOUBLE_EQ(v.GetViewSize(), 5.0 / 1.2);
    const struct {
        qorb::Pnt3 a, b;
        double size;
    } rows[] = {
        {{0, 0, 0}, {100, 50, 0}, std::sqrt(1.5 * 100 * 100) / 2 / double(1.1f)},
        {{100, 50, 0}, {0, 0, 0}, std::sqrt(1.5 * 100 * 100) / 2 / double(1.1f)},
        {{0, 0, 0}, {50, 100, 0}, std::sqrt(2.0 * 100 * 100) / 2 / double(1.1f)},
        {{-10, -10, 0}, {10, 10, 0}, std::sqrt(2.0 * 400) / 2 / double(1.1f)},  // a square counts as tall
        {{0, 0, 0}, {1, 1, 0}, 5.0 / double(1.1f)},
        {{3, 3, 0}, {3, 3, 0}, 1000 / double(1.1f)},
    };
    for (const auto& r : rows) {
        v.ZoomInRegion(r.a, r.b);
        EXPECT_NEAR(v.GetViewSize(), r.size, 1e-9) << r.a.x << " " << r.b.x;
        const qorb::Pnt3 c = WindowOf(v, (r.a + r.b) * 0.5);
        EXPECT_NEAR(c.x, 250, 1e-6);
        EXPECT_NEAR(c.y, 250, 1e-6);
    }
}

TEST_F(PatCamera, SetViewHeightShowsThatHeight) {
    CPatView& v = *w.view;
    v.ZoomAll();
    auto shown = [&] {
        v.GetGL().BeginScene();
        v.SetProjection();
        const double h = v.GetGL().Conv2Dto3D(0, 0, qorb::Pnt3()).y - v.GetGL().Conv2Dto3D(0, 500, qorb::Pnt3()).y;
        v.GetGL().EndScene();
        return h;
    };
    const struct {
        double scale, height, shown;
    } rows[] = {{1, 100, 100}, {1, 350, 350}, {2, 100, 200}};
    // With the rulers shown the height fills the window below the top ruler, which covers the rest.
    const double belowRuler = 1 - CPatView::kRulerBandUnits / CPatView::kRulerUnitsShown;
    for (bool ruler : {false, true})
        for (const auto& r : rows) {
            v.showRuler = ruler;
            w.doc.State().m_MeshScale = r.scale;
            // From a picture moved elsewhere: the model's origin comes to the window's bottom left.
            v.TransViewPoint(qorb::Pnt3(37, -80, 0));
            v.SetViewHeight(r.height);
            const double want = ruler ? r.shown / belowRuler : r.shown;
            EXPECT_NEAR(shown(), want, want * 0.01) << r.height << (ruler ? " under the ruler" : "");
            const qorb::Pnt3 o = WindowOf(v, qorb::Pnt3(0, 0, 0));
            EXPECT_NEAR(o.x, 1, 1.0) << r.height;
            EXPECT_NEAR(o.y, v.GetGL().Height(), 1.0) << r.height;
        }
    w.doc.State().m_MeshScale = 1;
    v.SetViewHeight(0.001);
    EXPECT_DOUBLE_EQ(v.GetViewSize(), 5.0);
    const double before = v.GetViewSize();
    for (double bad : {0.0, -10.0, std::nan("")}) {
        v.SetViewHeight(bad);
        EXPECT_EQ(v.GetViewSize(), before);
    }
}

TEST_F(PatCamera, APaneWithoutASizeKeepsItsCamera) {
    // A view whose pane was never laid out has no size yet: the camera stays as it was.
    CPatView unshown;
    unshown.SetDocument(&w.doc);
    unshown.SetViewSize(123);
    unshown.ZoomAll();
    unshown.ZoomInRegion(qorb::Pnt3(0, 0, 0), qorb::Pnt3(10, 10, 0));
    unshown.SetViewHeight(50);
    EXPECT_EQ(unshown.GetViewSize(), 123);
    const qorb::MatX4& m = unshown.GetNavigationNode().GetGlobalMatrix();
    EXPECT_EQ(m.m[12], 0);
    EXPECT_EQ(m.m[13], 0);
    unshown.SetDocument(nullptr);
    // The smallest pane the context keeps (5 pixels high) still frames the pieces.
    CPatView& v = *w.view;
    Resize(500, 0);
    ASSERT_GT(v.GetGL().Height(), 0);
    v.ZoomAll();
    EXPECT_TRUE(std::isfinite(v.GetViewSize()));
    EXPECT_GE(v.GetViewSize(), 5.0 / 1.2);
    v.SetViewHeight(50);
    EXPECT_TRUE(std::isfinite(v.GetViewSize()));
}

TEST_F(PatCamera, TheWheelZoomsByTwelveANotchAndLessWhenNear) {
    CPatView& v = *w.view;
    ASSERT_TRUE(v.IsActive());
    const struct {
        double from;
        int delta;
        double to;
    } rows[] = {{100, 120, 88}, {100, -120, 112}, {62, 120, 50}, {50, 120, 44}, {20, 120, 14}, {15, 120, 12},
                {6, 120, 5}, {5, 120, 5}};
    for (const auto& r : rows) {
        v.SetViewSize(r.from);
        v.snapFlag = true;
        Wheel(r.delta);
        EXPECT_NEAR(v.GetViewSize(), r.to, 1e-5) << r.from << " " << r.delta;
        EXPECT_FALSE(v.snapFlag);
    }
    // Not the active pane: nothing.
    w.frame.SetActiveView(w.modelView);
    ASSERT_FALSE(v.IsActive());
    v.SetViewSize(100);
    Wheel(120);
    EXPECT_EQ(v.GetViewSize(), 100);
}

TEST_F(PatCamera, ActivationTakesOverTheSceneToolsOfThe3DView) {
    CPatView& v = *w.view;
    qorb::ZModel& m = *w.Model();
    const struct {
        int tool3d, current, mode;
    } rows[] = {{TOOL_VIEW_MOVE, -1, 28}, {TOOL_VIEW_ZOOM, -1, 29}, {TOOL_VIEW_ROTATE, 2, 27},
                {TOOL_VIEW_ROTATE, -1, -1}, {TOOL_NONE, -1, 5}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.tool3d);
        w.frame.SetActiveView(w.modelView);
        ASSERT_FALSE(v.IsActive());
        v.toolMode = 5;
        v.rotInitFlag = true;
        m.SetSelUnwrappedMeshIdx(r.current);
        w.modelView->m_nToolMode = r.tool3d;
        w.modelView->m_nSelPiece = 4;
        w.doc.State().m_nSelItem3D = 7;
        w.frame.SetActiveView(&v);
        ASSERT_TRUE(v.IsActive());
        EXPECT_EQ(v.GetToolMode(), r.mode);
        EXPECT_EQ(w.modelView->GetToolMode(), TOOL_NONE);
        EXPECT_EQ(w.modelView->m_nSelPiece, 4);
        EXPECT_EQ(w.doc.State().m_nSelItem3D, 7);
        if (r.tool3d == TOOL_VIEW_ROTATE) { EXPECT_FALSE(v.rotInitFlag); }
    }
}

// The scene tools of the 3D view are taken over only while the model counts more than one piece (its
// trailing work entry counted, as everywhere the 2D view counts them): with the work entry alone
// the 2D tool stays as it was; the 3D tool ends either way.
TEST_F(PatCamera, ActivationWithoutASecondPieceTakesNoSceneTool) {
    CPatView& v = *w.view;
    qorb::ZModel& m = *w.Model();
    qorb::cvector<qorb::CToyMesh*>& pieces = *m.GetUnwrappedMeshVarray();
    std::vector<qorb::CToyMesh*> aside(pieces.begin(), pieces.end() - 1);
    pieces.erase(pieces.begin(), pieces.end() - 1);
    m.ClearSelUnwrappedMeshIdxArr();
    m.SetSelUnwrappedMeshIdx(-1);
    auto activate = [&](int tool3d) {
        w.frame.SetActiveView(w.modelView);
        EXPECT_FALSE(v.IsActive());
        v.toolMode = 5;
        w.modelView->m_nToolMode = tool3d;
        w.frame.SetActiveView(&v);
        EXPECT_TRUE(v.IsActive());
        EXPECT_EQ(w.modelView->GetToolMode(), TOOL_NONE);
        return v.GetToolMode();
    };
    for (int tool : {TOOL_VIEW_MOVE, TOOL_VIEW_ROTATE, TOOL_VIEW_ZOOM}) EXPECT_EQ(activate(tool), 5) << tool;
    // One piece before the work entry: two in the model's count.
    pieces.insert(pieces.begin(), aside.front());
    EXPECT_EQ(activate(TOOL_VIEW_MOVE), 28);
    EXPECT_EQ(activate(TOOL_VIEW_ZOOM), 29);
    for (size_t k = 1; k < aside.size(); ++k) pieces.insert(pieces.begin() + k, aside[k]);
}

// In the seam chart zoom to all frames the control points of the chart's splines, widened to the
// paper's width (times the mesh scale) when narrower, from its left edge.
TEST_F(PatCamera, ZoomAllInTheSeamChartTakesAtLeastThePapersWidth) {
    CPatView& v = *w.view;
    v.seamChartMode = true;
    const struct {
        double right, scale, centreX;
    } rows[] = {{50, 1, 105}, {300, 1, 150}, {50, 2, 210}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.right);
        w.doc.State().m_MeshScale = r.scale;
        qorb::CPattern chart;
        qorb::CSpline spline;
        spline.AddCtrlPt(qorb::Pnt3(0, 0, 0));
        spline.AddCtrlPt(qorb::Pnt3(r.right, -30, 0));
        chart.m_SplineVarray.push_back(spline);
        w.Model()->m_SmctPatterns.clear();
        w.Model()->m_SmctPatterns.push_back(chart);
        v.ZoomAll();
        const qorb::MatX4& m = v.GetNavigationNode().GetGlobalMatrix();
        EXPECT_NEAR(m.m[12], -r.centreX, 1e-9);
        EXPECT_NEAR(m.m[13], 15, 1e-9);
        // A square window: the view height is half the box's diagonal over 1.2.
        const double width = 2 * r.centreX;
        EXPECT_NEAR(v.GetViewSize(), width * std::sqrt(2.0) / 2 / 1.2, 1e-6);
    }
    v.seamChartMode = false;
    w.doc.State().m_MeshScale = 1;
}

// A resize of the pane keeps its new client rectangle and ends a running measurement.
TEST_F(PatCamera, AResizeEndsTheMeasurement) {
    CPatView& v = *w.view;
    v.toolMode = 8;
    v.measureShown = true;
    v.measurePointSet[0] = v.measurePointSet[1] = true;
    v.measure.pointValid[0] = true;
    Resize(420, 380);
    EXPECT_EQ(v.clientRect.Width(), 420);
    EXPECT_EQ(v.clientRect.Height(), 380);
    EXPECT_FALSE(v.measureShown || v.measurePointSet[0] || v.measurePointSet[1] || v.measure.pointValid[0]);
}

TEST_F(PatCamera, TheStatusReadOutByPrecisionUnitAndScale) {
    CPatView& v = *w.view;
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(&w.frame));
    const UINT ids[5] = {0, 0, 0, 0, 0};
    ASSERT_TRUE(bar.SetIndicators(ids, 5));
    v.SetStatusBar(&bar);
    bar.SetPaneText(2, "stale", TRUE);
    const struct {
        int unit, precision;
        double scale;
        qorb::Pnt3 p;
        const char *x, *y;
    } rows[] = {
        {1, 2, 1, {12.345, -6.5, 0}, "x:12.35", "y:-6.50"},
        {0, 3, 1, {12.34, -6.5, 0}, "x:1.234", "y:-0.650"},  // centimetres: 10 mm each
        {1, 1, 2, {12.345, -0.04, 0}, "x:6.2", "y:0.0"},       // below the last digit: 0, never -0.0
        {1, 4, 1, {1.23456, 0, 0}, "x:1.2346", "y:0.0000"},
        {1, 5, 1, {1, 2, 0}, "x:", "y:"},
        {1, 0, 1, {1, 2, 0}, "x:", "y:"},
    };
    for (const auto& r : rows) {
        w.doc.unit = r.unit;
        w.doc.precision = r.precision;
        w.doc.State().m_MeshScale = r.scale;
        v.ShowStatusCoordinateInfo(r.p);
        for (int pane : {3, 4}) {
            UINT id = 0, style = 0;
            int width = 0;
            bar.GetPaneInfo(pane, id, style, width);
            EXPECT_EQ(width, 60) << pane;
        }
        EXPECT_EQ(bar.GetPaneText(2), "");
        EXPECT_EQ(bar.GetPaneText(3), r.x);
        EXPECT_EQ(bar.GetPaneText(4), r.y);
    }
    // The two-point tool with its first point: the differences, at the design's scale too.
    v.toolMode = 8;
    v.measurePointSet[0] = true;
    v.measure.points[0] = qorb::Pnt3(10, 20, 0);
    v.measure.points[1] = qorb::Pnt3(40, -10, 0);
    w.doc.unit = 1;
    w.doc.precision = 2;
    w.doc.State().m_MeshScale = 2;
    v.ShowStatusCoordinateInfo(qorb::Pnt3(1, 1, 0));
    EXPECT_EQ(bar.GetPaneText(3), "DX:15.00");
    EXPECT_EQ(bar.GetPaneText(4), "DY:-15.00");
    v.SetStatusBar(nullptr);
}

}  // namespace
