// The contour-deformation tool on CGAL's demo mesh of three separate parts, driven by real Qt events
// under the offscreen platform: the stroke chooses exactly the faces CGAL's connected_components gives
// for the part under it, drags move only that part's vertices on the dragged curve's side and only
// across the stroke plane, every press that deforms (drag, insert, delete) is one undo step that
// gives the vertices back bitwise, and the overlay is checked by its pixels.
#include <CGAL/Polygon_mesh_processing/connected_components.h>
#include <gtest/gtest.h>

#include <QApplication>

#include <chrono>
#include <cmath>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "testsupport/TestHome.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ScreenProjection.h"
#include "ui/edit3d/tests/DemoToyMesh.h"
#include "ui/view3d/tests/FrameCapture.h"
#include "ui/view3d/tests/ViewWindow.h"

using corvane::testing::DemoMesh;
using qorb::Pnt3;

namespace {

class ContourDeform : public ::testing::Test {
protected:
    void SetUp() override {
        qorb::CToyMesh mesh;
        if (!ReadCgalDemoToyMesh(home.path(), "blobby_3cc.off", 300, sm, mesh)) GTEST_SKIP() << "no CGAL demo data";
        ASSERT_EQ(mesh.GetFSize(), int(sm.number_of_faces()));
        auto model = std::make_unique<qorb::ZModel>();
        model->SetZModelMesh(mesh);
        w.OpenFromFront(std::move(model));
        w.view->m_bShowRuler = false;
        w.frame.SetActiveView(nullptr);
        w.frame.SetActiveView(w.view);
        auto label = sm.add_property_map<DemoMesh::Face_index, std::size_t>("f:cc", 0).first;
        ASSERT_EQ(CGAL::Polygon_mesh_processing::connected_components(sm, label), 3u);
        partVerts.assign(3, {});
        for (auto f : sm.faces())
            for (auto v : sm.vertices_around_face(sm.halfedge(f))) partVerts[label[f]].insert(int(v.idx()));
        V().OnContourDeform();
        ASSERT_EQ(V().GetToolMode(), TOOL_CONTOUR_DEFORM);
    }
    CModelView& V() { return *w.view; }
    qorb::CToyMesh& Mesh() { return w.doc.GetModel()->Get3DMesh(); }
    std::vector<Pnt3> Verts() {
        std::vector<Pnt3> out;
        for (int i = 0; i < Mesh().GetVSize(); ++i) out.push_back(Mesh().GetV(i).Co3d());
        return out;
    }
    static bool Same(const std::vector<Pnt3>& a, const std::vector<Pnt3>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::memcmp(&a[i], &b[i], sizeof(Pnt3)) != 0) return false;
        return true;
    }
    QPoint Screen(const Pnt3& p) {
        CScreenProjection proj;
        double x = 0, y = 0, d = 0;
        EXPECT_TRUE(proj.Capture(w.view) && proj.Project(p, x, y, d));
        return QPoint(int(std::lround(x)), int(std::lround(y)));
    }
    // The window box of part k's vertices.
    void Box(int k, QPoint& lo, QPoint& hi) {
        lo = QPoint(1 << 20, 1 << 20);
        hi = QPoint(-(1 << 20), -(1 << 20));
        for (int v : partVerts[size_t(k)]) {
            const QPoint q = Screen(Mesh().GetV(v).Co3d());
            lo = QPoint(std::min(lo.x(), q.x()), std::min(lo.y(), q.y()));
            hi = QPoint(std::max(hi.x(), q.x()), std::max(hi.y(), q.y()));
        }
    }
    // Presses far enough apart never make a double click.
    void Press(QPoint at, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        std::this_thread::sleep_for(std::chrono::milliseconds(QApplication::doubleClickInterval() + 20));
        w.Mouse(QEvent::MouseMove, Qt::NoButton, at, Qt::NoButton, mods);
        w.Mouse(QEvent::MouseButtonPress, b, at, b, mods);
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        for (int k = 1; k <= 4; ++k)
            w.Mouse(QEvent::MouseMove, Qt::NoButton, from + (to - from) * k / 4, Qt::LeftButton, mods);
    }
    void Release(QPoint at, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        w.Mouse(QEvent::MouseButtonRelease, b, at, Qt::NoButton, mods);
    }
    void Stroke(QPoint s, QPoint e) {
        Press(s);
        Drag(s, e);
        Release(e);
    }
    // A horizontal stroke across the middle of part k, 10 pixels beyond its box on each side.
    void StrokeAcross(int k, QPoint& s, QPoint& e) {
        QPoint lo, hi;
        Box(k, lo, hi);
        const int y = (lo.y() + hi.y()) / 2;
        s = QPoint(lo.x() - 10, y);
        e = QPoint(hi.x() + 10, y);
        Stroke(s, e);
    }
    // The largest part on the screen.
    int WidestPart() {
        int best = 0, bestW = -1;
        for (int k = 0; k < 3; ++k) {
            QPoint lo, hi;
            Box(k, lo, hi);
            if (hi.x() - lo.x() > bestW) bestW = hi.x() - lo.x(), best = k;
        }
        return best;
    }
    std::set<int> Flagged() {
        std::set<int> out;
        for (size_t i = 0; i < V().m_ContourVertFlags.size(); ++i)
            if (V().m_ContourVertFlags[i]) out.insert(int(i));
        return out;
    }
    QPoint CtrlPt(int curve, int i) { return Screen(V().m_ContourCurves[curve].Spline.GetCtrlPt(i)); }

    corvane::testing::ScopedHome home;
    viewtest::ViewWindow w{false};
    DemoMesh sm;
    std::vector<std::set<int>> partVerts;
};

}  // namespace

TEST_F(ContourDeform, TheStrokeChoosesCgalsComponentAndADragMovesOnlyItsSideAcrossTheStrokePlane) {
    const int part = WidestPart();
    QPoint s, e;
    StrokeAcross(part, s, e);
    ASSERT_EQ(V().m_nContourPhase, 1);
    EXPECT_EQ(Flagged(), partVerts[size_t(part)]);

    const std::vector<Pnt3> before = Verts();
    // Curve 0 lies below the stroke on the screen; its middle point is dragged 25 pixels further down.
    const QPoint c = CtrlPt(0, 2);
    EXPECT_GT(c.y(), s.y());
    Press(c);
    ASSERT_EQ(V().m_nContourActiveCurve, 0);
    ASSERT_EQ(V().m_ContourCurves[0].nSelCtrlPt, 2);
    Drag(c, c + QPoint(0, 25));
    Release(c + QPoint(0, 25));
    const std::vector<Pnt3> after = Verts();
    const Pnt3& d = V().GetViewDirection();
    const Pnt3 n = d.Cross(V().m_ContourStrokeStart - V().m_ContourStrokeEnd).Normalize();
    int moved = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        ASSERT_TRUE(std::isfinite(after[i].x) && std::isfinite(after[i].y) && std::isfinite(after[i].z));
        const bool mine = V().m_ContourVertFlags[i] && V().m_ContourVertSide[i];
        const double t = V().m_ContourVertParams[i].x;
        if (!mine || t < 0 || t > 1) {
            ASSERT_EQ(std::memcmp(&after[i], &before[i], sizeof(Pnt3)), 0) << "vertex " << i << " stays";
            continue;
        }
        const Pnt3 m = after[i] - before[i];
        if (m.GetLength() == 0) continue;
        ++moved;
        // Only across the stroke plane, to its distance as built times the curve's height at its t.
        EXPECT_LT(m.Cross(n).GetLength(), 1e-9 * 300 + 1e-6 * m.GetLength()) << i;
        const double h = V().m_ContourVertParams[i].y;
        EXPECT_NEAR((after[i] - V().m_ContourStrokeStart).dotmultiple(n),
                    (before[i] - V().m_ContourStrokeStart).dotmultiple(n) * h, 1e-9 * 300);
        if (std::fabs(t - 0.5) < 0.05) {
            EXPECT_GT(h, 1.05) << "the middle rose with the dragged point";
        }
    }
    EXPECT_GT(moved, 10);

    // One code-49 step: undo gives every vertex back bitwise, redo the deformed shape.
    V().UnDo();
    EXPECT_TRUE(Same(Verts(), before));
    V().ReDo();
    EXPECT_TRUE(Same(Verts(), after));
}

TEST_F(ContourDeform, InsertThenDragAndADeletionAreEachOneStepBackToTheShapeBeforeThePress) {
    QPoint s, e;
    StrokeAcross(WidestPart(), s, e);
    ASSERT_EQ(V().m_nContourPhase, 1);
    const std::vector<Pnt3> before = Verts();
    // Insert on curve 1's first span (above the stroke) and drag the new point up at once.
    const QPoint a = CtrlPt(1, 0), b = CtrlPt(1, 1);
    const QPoint mid = (a + b) / 2;
    Press(mid);
    ASSERT_EQ(V().m_nContourActiveCurve, 1);
    ASSERT_EQ(V().m_ContourCurves[1].Spline.GetCtrlPtCount(), 6);
    ASSERT_EQ(V().m_ContourCurves[1].nSelCtrlPt, 1);
    Drag(mid, mid - QPoint(0, 20));
    Release(mid - QPoint(0, 20));
    const std::vector<Pnt3> dragged = Verts();
    ASSERT_FALSE(Same(dragged, before));

    // A right click on the new point deletes it and deforms back: a step of its own.
    const QPoint p = CtrlPt(1, 1);
    Press(p, Qt::RightButton);
    Release(p, Qt::RightButton);
    EXPECT_EQ(V().m_ContourCurves[1].Spline.GetCtrlPtCount(), 5);
    EXPECT_EQ(V().m_nContourPhase, 1);
    const std::vector<Pnt3> deleted = Verts();
    EXPECT_FALSE(Same(deleted, dragged));
    // A right click on an end point drops the curves (the shape stays); a second one ends the tool.
    const QPoint end = CtrlPt(1, 0);
    Press(end, Qt::RightButton);
    Release(end, Qt::RightButton);
    EXPECT_EQ(V().m_nContourPhase, -1);
    EXPECT_EQ(V().GetToolMode(), TOOL_CONTOUR_DEFORM);
    Press(end, Qt::RightButton);
    Release(end, Qt::RightButton);
    EXPECT_EQ(V().GetToolMode(), TOOL_NONE);
    EXPECT_TRUE(Same(Verts(), deleted));

    V().UnDo();
    EXPECT_TRUE(Same(Verts(), dragged));
    V().UnDo();
    EXPECT_TRUE(Same(Verts(), before)) << "the insert's step starts before the press";
}

TEST_F(ContourDeform, StrokesThatChooseNothingAndAFlattenedHeightMoveNothing) {
    const int part = WidestPart();
    QPoint lo, hi;
    Box(part, lo, hi);
    const QPoint c = (lo + hi) / 2;
    const std::vector<Pnt3> before = Verts();
    struct Case {
        QPoint s, e;
        int phase;
    };
    // 29.7 pixels are refused, 30 accepted; a stroke in the empty corner hits nothing.
    for (const Case& k : {Case{c, c + QPoint(21, 21), -1}, Case{QPoint(2, 2), QPoint(60, 2), -1},
                          Case{c - QPoint(15, 0), c + QPoint(15, 0), 1}}) {
        V().m_nContourPhase = -1;
        Stroke(k.s, k.e);
        EXPECT_EQ(V().m_nContourPhase, k.phase) << k.s.x() << "," << k.s.y() << " to " << k.e.x() << "," << k.e.y();
    }
    EXPECT_EQ(Flagged(), partVerts[size_t(part)]);

    // Every height factor at 0: an application moves nothing and gives no NaN.
    for (qorb::Pnt2& th : V().m_ContourVertParams) th.y = 0;
    V().m_nContourActiveCurve = 0;
    V().m_ContourCurves[0].Spline.GetCtrlPt(2) = V().m_ContourCurves[0].Spline.GetCtrlPt(2) * 1.5;
    V().ApplyContourDeform();
    EXPECT_TRUE(Same(Verts(), before));

    // The command again leaves the tool, and a third time enters it waiting for a stroke.
    V().OnContourDeform();
    EXPECT_EQ(V().GetToolMode(), TOOL_NONE);
    V().OnContourDeform();
    EXPECT_EQ(V().m_nContourPhase, -1);
}

// The curves are picked within a fixed number of pixels whatever the zoom: the farthest pixel off a
// control point that still picks it, and off the middle of a span that still picks the span, are the
// same with the view zoomed out to twice its size.
TEST_F(ContourDeform, ThePickReachesTheSamePixelsAtEveryZoom) {
    QPoint s, e;
    StrokeAcross(WidestPart(), s, e);
    ASSERT_EQ(V().m_nContourPhase, 1);
    // How many pixels straight up from a point the pick of kind want (0 point, 1 span) still reaches.
    auto reach = [&](const Pnt3& from, int want) {
        const QPoint at = Screen(from);
        int last = -1;
        for (int d = 0; d <= 16; ++d) {
            int index = -1, curve = -1;
            Pnt3 foot;
            if (V().PickContourCurve(CPoint(at.x(), at.y() - d), index, foot, curve) == want && curve == 1) last = d;
        }
        return last;
    };
    const qorb::CSpline& upper = V().m_ContourCurves[1].Spline;
    const Pnt3 point = upper.GetCtrlPt(2);
    const Pnt3 span = (upper.GetCtrlPt(0) + upper.GetCtrlPt(1)) * 0.5;
    const double size = V().GetViewSize();
    std::vector<int> reaches;
    std::vector<double> spread;  // the curve's length on the screen between the two places
    for (double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        V().SetViewSize(size * zoom);
        V().Render();
        const int p = reach(point, 0), q = reach(span, 1);
        EXPECT_GT(p, 1);
        EXPECT_GT(q, 0);
        EXPECT_LT(p, 9);
        EXPECT_LT(q, p) << "segments are picked more narrowly than points";
        reaches.push_back(p);
        reaches.push_back(q);
        const QPoint apart = Screen(point) - Screen(span);
        spread.push_back(std::hypot(apart.x(), apart.y()));
    }
    EXPECT_NEAR(spread[1] / spread[0], 0.5, 0.05) << "the curve is half as long on the screen";
    EXPECT_EQ(reaches[0], reaches[2]);
    EXPECT_EQ(reaches[1], reaches[3]);
}

TEST_F(ContourDeform, TheOverlayDrawsTheStrokeTheCurvesAndTurnsTheCtrlDraggedCurveGreen) {
    auto count = [&](const std::vector<std::uint8_t>& px, int r, int g, int b) {
        int n = 0;
        for (size_t i = 0; i + 3 < px.size(); i += 4)
            n += std::abs(px[i] - r) <= 2 && std::abs(px[i + 1] - g) <= 2 && std::abs(px[i + 2] - b) <= 2;
        return n;
    };
    const std::vector<std::uint8_t> none = viewtest::RenderAndRead(V());
    EXPECT_EQ(count(none, 0, 0, 255), 0);
    QPoint s, e;
    StrokeAcross(WidestPart(), s, e);
    const std::vector<std::uint8_t> shown = viewtest::RenderAndRead(V(), "contour-curves");
    EXPECT_GT(count(shown, 0, 0, 255), 2 * (e.x() - s.x())) << "two blue curves and the end links";
    EXPECT_GT(count(shown, 221, 34, 207), 10) << "the magenta stroke ends";
    EXPECT_GT(count(shown, 255, 0, 0), (e.x() - s.x()) / 3) << "the red stippled stroke";
    EXPECT_EQ(count(shown, 0, 128, 0), 0);

    // Ctrl held while the left button is down on curve 0: that curve is dark green.
    const QPoint c = CtrlPt(0, 2);
    const qorb::cvector<Pnt3> built = V().m_ContourCurves[0].Spline.GetCtrlPointArr();
    w.Key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    Press(c, Qt::LeftButton, Qt::ControlModifier);
    w.Mouse(QEvent::MouseMove, Qt::NoButton, c + QPoint(0, 6), Qt::LeftButton, Qt::ControlModifier);
    const std::vector<std::uint8_t> green = viewtest::RenderAndRead(V(), "contour-ctrl-drag");
    EXPECT_GT(count(green, 0, 128, 0), (e.x() - s.x()) / 2);
    // With Ctrl the whole curve moved, every point by the same vector across the stroke plane.
    const qorb::CSpline& moved = V().m_ContourCurves[0].Spline;
    const Pnt3 n = V().GetViewDirection().Cross(V().m_ContourStrokeStart - V().m_ContourStrokeEnd).Normalize();
    const Pnt3 D = moved.GetCtrlPt(0) - built[0];
    EXPECT_GT(D.GetLength(), 1.0);
    EXPECT_LT(D.Cross(n).GetLength(), 1e-9);
    for (int i = 0; i < moved.GetCtrlPtCount(); ++i) EXPECT_LT((moved.GetCtrlPt(i) - built[size_t(i)] - D).GetLength(), 1e-9);
    Release(c + QPoint(0, 6), Qt::LeftButton, Qt::ControlModifier);
    w.Key(QEvent::KeyRelease, Qt::Key_Control);
    EXPECT_EQ(count(viewtest::RenderAndRead(V()), 0, 128, 0), 0);
}
