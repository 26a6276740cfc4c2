// Drawing seams with the straight-line and curve tools by real Qt moves and clicks on the 3D view: the
// lines made, the refusals, undo and redo while drawing, the lines as the frame shows them (pixels),
// and on CGAL's demo bear a straight line against CGAL's Polygon_mesh_slicer and a closed curve.
#include <CGAL/Polygon_mesh_slicer.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>

#include "core/lines/C3DSpline.h"
#include "platform/ui/GLSurface.h"
#include "sys/SysManager.h"
#include "ui/edit3d/tests/DemoToyMesh.h"
#include "ui/edit3d/tests/LineMakingFixture.h"
#include "ui/edit3d/tests/SlicePolyline.h"
#include "ui/view3d/tests/FrameCapture.h"

using corvane::testing::DemoKernel;
using corvane::testing::DemoMesh;
using qorb::C3DLine;
using qorb::Pnt3;

namespace {

class SeamDrawing : public linetest::LineMaking {
protected:
    void SetUp() override {
        linetest::LineMaking::SetUp();
        w.view->OnActivateView(TRUE, w.view, nullptr);
    }
    CModelView& V() { return *w.view; }
    QPoint Q(const CPoint& p) { return QPoint(p.x, p.y); }
    QPoint At(double x, double y) { return Q(Screen(Pnt3(x, y, 0))); }
    void Move(QPoint p) { w.Mouse(QEvent::MouseMove, Qt::NoButton, p); }
    void MoveClick(QPoint p) {
        Move(p);
        w.Click(Qt::LeftButton, p);
    }
    int Lines() { return int(Net().GetCLineSize()); }
    // The frame as RGB values, row 0 at the top.
    std::vector<std::uint8_t> Frame(const char* name = nullptr) { return viewtest::RenderAndRead(V(), name); }
    std::uint32_t Pixel(const std::vector<std::uint8_t>& px, int x, int y) {
        const int W = V().GetGL().Width();
        const std::uint8_t* p = &px[(size_t(y) * W + size_t(x)) * 4];
        return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    }
    // Pixels of colour rgb (0xRRGGBB, each channel within tol) in the square of half side r round a point.
    int CountNear(const std::vector<std::uint8_t>& px, QPoint c, int r, std::uint32_t rgb, int tol = 3) {
        int n = 0;
        const int W = V().GetGL().Width(), H = V().GetGL().Height();
        for (int y = std::max(0, c.y() - r); y <= std::min(H - 1, c.y() + r); ++y)
            for (int x = std::max(0, c.x() - r); x <= std::min(W - 1, c.x() + r); ++x) {
                const std::uint32_t p = Pixel(px, x, y);
                bool same = true;
                for (int s = 0; s < 24; s += 8) same = same && std::abs(int((p >> s) & 0xFF) - int((rgb >> s) & 0xFF)) <= tol;
                n += same;
            }
        return n;
    }
    static std::uint32_t Rgb(COLORREF c) { return GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c); }
};

// ---- straight-line tool ----

TEST_F(SeamDrawing, ClicksMakeAChainOfStraightLinesOneStepEach) {
    V().ToggleToolMode(TOOL_LINE);
    EXPECT_EQ(std::string(w.Prompt().GetString()), "点击物体表面绘制线的第一个端点，或者右击结束绘制线的操作。");
    MoveClick(At(-55, -52));
    EXPECT_EQ(Lines(), 0);
    EXPECT_EQ(std::string(w.Prompt().GetString()), "点击另外一点绘制线的第二个端点，或者右击结束绘制线的操作。");
    MoveClick(At(45, -48));
    MoveClick(At(47, 53));
    ASSERT_EQ(Lines(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Net().GetCLine(i).type, C3DLine::kCuttingLine);
        EXPECT_EQ(Net().GetCLine(i).layer, w.doc.GetCurLayerId());
    }
    // The lines join end to end where the middle click was.
    EXPECT_LT((Net().GetCLine(0).cpt[1] - Net().GetCLine(1).cpt[0]).GetLength(), 1e-9);
    EXPECT_NEAR(Net().GetCLine(0).cpt[0].x, -55, 2 * UnitsPerPixel());
    EXPECT_NEAR(Net().GetCLine(1).cpt[1].y, 53, 2 * UnitsPerPixel());
    ASSERT_EQ(E().m_selCLines.size(), 1u);
    EXPECT_EQ(E().m_selCLines[0], 1);
    EXPECT_EQ(w.doc.modifyCount, 2);

    // A second click on the same spot adds nothing and keeps the chain's end.
    const Pnt3 end = V().m_ptLastPoint;
    MoveClick(At(47, 53) + QPoint(1, 1));
    EXPECT_EQ(Lines(), 2);
    EXPECT_LT((V().m_ptLastPoint - end).GetLength(), 1e-9);

    // Undo takes the last line back and the chain continues from its start; redo from its end.
    const Pnt3 lastStart = Net().GetCLine(1).cpt[0], lastEnd = Net().GetCLine(1).cpt[1];
    EXPECT_TRUE(V().IsUndoAvailable());
    V().UnDo();
    EXPECT_EQ(Lines(), 1);
    EXPECT_EQ(V().GetToolMode(), TOOL_LINE);
    EXPECT_LT((V().m_ptLastPoint - lastStart).GetLength(), 1e-9);
    EXPECT_EQ(w.doc.modifyCount, 1);
    V().m_nToolMode = TOOL_LINE;
    V().ReDo();
    EXPECT_EQ(Lines(), 2);
    EXPECT_LT((V().m_ptLastPoint - lastEnd).GetLength(), 1e-9);

    // A right click ends the chain, a second the tool.
    V().ToggleToolMode(TOOL_LINE);
    MoveClick(At(-20, 20));
    w.Click(Qt::RightButton, At(0, 0));
    EXPECT_EQ(V().GetToolMode(), TOOL_LINE);
    EXPECT_TRUE(V().m_bFirstPoint);
    w.Click(Qt::RightButton, At(0, 0));
    EXPECT_EQ(V().GetToolMode(), TOOL_NONE);
}

TEST_F(SeamDrawing, ClickingTheEndsOfAnExistingLineMakesNoSecondOne) {
    ASSERT_EQ(Line(-60.3, 10.7, 40.4, 10.7), 0);
    V().ToggleToolMode(TOOL_LINE);
    MoveClick(At(-60.3, 10.7));
    MoveClick(At(40.4, 10.7));
    EXPECT_EQ(Lines(), 1);
    // The second point is the chain's last point: the next click continues from it.
    EXPECT_NEAR(V().m_ptLastPoint.x, 40.4, 2 * UnitsPerPixel());
    MoveClick(At(40.4, 70.3));
    ASSERT_EQ(Lines(), 2);
    EXPECT_NEAR(Net().GetCLine(1).cpt[0].x, 40.4, 2 * UnitsPerPixel());
    EXPECT_NEAR(Net().GetCLine(1).cpt[0].y, 10.7, 2 * UnitsPerPixel());
}

TEST_F(SeamDrawing, AStartOnABoundaryVertexMovesAlongItsFirstBoundaryEdge) {
    V().ToggleToolMode(TOOL_LINE);
    CModelView& v = V();
    auto place = [&](const Pnt3& p, int face) {
        v.m_ptCursor = p;
        v.m_nCursorFace = face;
        v.m_bCanDraw = true;
        v.m_bSnapFound = true;
        v.PlaceLinePoint(0, 0);
    };
    place(Pnt3(-100, -100, 0), Face(-99.5, -99.8));
    place(Pnt3(-30, -60, 0), Face(-30, -60));
    ASSERT_EQ(Lines(), 1);
    const Pnt3 s = Net().GetCLine(0).cpt[0];
    // 0.01 along one of the corner's two boundary edges.
    EXPECT_NEAR((s - Pnt3(-100, -100, 0)).GetLength(), 0.01, 1e-9);
    EXPECT_TRUE(std::fabs(s.x + 100) < 1e-9 || std::fabs(s.y + 100) < 1e-9);
}

TEST_F(SeamDrawing, LengthTextShowsTheSegmentAndTheRunningTotal) {
    w.doc.precision = 2;
    V().ToggleToolMode(TOOL_LINE);
    V().m_bShowLengthWhileMoving = true;
    MoveClick(At(-50, -50));
    Move(At(10, -50));
    EXPECT_EQ(std::string(V().m_strLengthText.GetString()).find('/'), std::string::npos);
    MoveClick(At(10, -50));
    ASSERT_EQ(Lines(), 1);
    Move(At(10, 30));
    const std::string text = V().m_strLengthText.GetString();
    double seg = 0, total = 0;
    ASSERT_EQ(std::sscanf(text.c_str(), "%lf / %lf", &seg, &total), 2) << text;
    const double first = V().ToDisplayLength(Net().GetCLine(0).GetLength());
    EXPECT_NEAR(total, first + seg, 0.011) << text;
    EXPECT_NEAR(seg, V().ToDisplayLength(80), 0.05) << text;
    // Two decimals each.
    const size_t slash = text.find(" / ");
    ASSERT_NE(slash, std::string::npos);
    EXPECT_EQ(text.substr(0, slash).size() - text.substr(0, slash).find('.'), 3u) << text;
    EXPECT_EQ(text.size() - text.rfind('.'), 3u) << text;
}

// The length text while drawing is on the screen, in blue beside the cursor, only while it is shown.
TEST_F(SeamDrawing, TheRunningLengthOfACurveShowsBesideTheCursor) {
    w.doc.precision = 1;
    V().m_bShowRuler = false;
    V().m_Colors.crBackground = RGB(0, 0, 0);
    V().SetRenderMode(1);
    V().ToggleToolMode(TOOL_CURVE);
    V().m_bShowLengthWhileMoving = true;
    MoveClick(At(-60, -50));
    MoveClick(At(-10, -40));
    MoveClick(At(30, -20));
    const QPoint cursor = At(40, 30);
    Move(cursor);
    auto px = Frame("curve-length-text");
    ASSERT_FALSE(V().m_strLengthText.IsEmpty());
    // The text starts right of the last point and runs below its line.
    auto blue = [&](const std::vector<std::uint8_t>& frame) {
        int n = 0;
        const CPoint at = V().m_ptMeasureClick;
        for (int dy = -5; dy <= 40; dy += 1)
            for (int dx = 0; dx <= 120; dx += 1) n += CountNear(frame, QPoint(at.x + dx, at.y + dy), 0, 0x0000FF, 40);
        return n;
    };
    EXPECT_GT(blue(px), 30);
    V().m_bShowLengthWhileMoving = false;
    EXPECT_EQ(blue(Frame()), 0);
}

TEST_F(SeamDrawing, UndoInTheLineToolWithoutCutLinesUndoesTheDocumentStep) {
    ASSERT_EQ(Line(-60.3, 10.7, 40.4, 10.7), 0);
    E().RecordCutlineStep();
    E().m_selCLines.push_back(0);
    E().RemoveSelCutlines(false);
    E().RecordCutlineStep();
    ASSERT_EQ(Lines(), 0);
    V().ToggleToolMode(TOOL_LINE);
    ASSERT_TRUE(V().IsUndoAvailable());
    V().UnDo();
    EXPECT_EQ(Lines(), 1);
}

// ---- curve tool ----

TEST_F(SeamDrawing, CurveOfTwoPointsBecomesOneStraightLine) {
    V().ToggleToolMode(TOOL_CURVE);
    MoveClick(At(-50, -40));
    MoveClick(At(30, 20));
    EXPECT_EQ(V().m_CurvePoints.size(), 2u);
    EXPECT_EQ(Lines(), 0);
    w.Click(Qt::RightButton, At(0, 0));
    ASSERT_EQ(Lines(), 1);
    EXPECT_EQ(Net().GetCLine(0).type, C3DLine::kCuttingLine);
    EXPECT_EQ(Model()->GetFitsplineVarraySize(), 0);
    EXPECT_EQ(V().GetToolMode(), TOOL_CURVE);
    ASSERT_EQ(E().m_selCLines.size(), 1u);
    EXPECT_EQ(E().m_selCLines[0], 0);
    EXPECT_EQ(w.doc.modifyCount, 1);
}

TEST_F(SeamDrawing, CurvePointsAreUndoneAndRedoneOneByOne) {
    V().ToggleToolMode(TOOL_CURVE);
    MoveClick(At(-60, -40));
    MoveClick(At(-10, 30));
    MoveClick(At(50, -20));
    ASSERT_EQ(V().m_CurvePoints.size(), 3u);
    EXPECT_EQ(V().m_PreviewSpline.GetCtrlPtCount(), 3);
    V().UnDo();
    V().UnDo();
    EXPECT_EQ(V().m_CurvePoints.size(), 1u);
    EXPECT_EQ(V().GetToolMode(), TOOL_CURVE);
    EXPECT_TRUE(V().IsRedoAvailable());
    V().ReDo();
    EXPECT_EQ(V().m_CurvePoints.size(), 2u);
    V().ReDo();
    ASSERT_EQ(V().m_CurvePoints.size(), 3u);
    EXPECT_FALSE(V().IsRedoAvailable());
    // The preview follows in the next frame: three control points, two provisional lines, drawn as
    // dark blue strips through the points and the cursor.
    V().m_bShowRuler = false;
    V().SetRenderMode(1);
    Move(At(60.3, 40.2));
    const auto px = Frame("curve-preview");
    int blue = 0;
    for (size_t i = 0; i + 3 < px.size(); i += 4) blue += px[i] == 0 && px[i + 1] == 0 && px[i + 2] == 128;
    EXPECT_GT(blue, 100);
    EXPECT_EQ(V().m_PreviewSpline.GetCtrlPtCount(), 3);
    EXPECT_EQ(V().m_PreviewLineIds.size(), 2u);
    EXPECT_EQ(Lines(), 0);
    EXPECT_EQ(w.doc.modifyCount, 0);
    // Ending makes one fit spline whose lines all are selected.
    w.Click(Qt::RightButton, At(0, 0));
    ASSERT_EQ(Model()->GetFitsplineVarraySize(), 1);
    EXPECT_EQ(Lines(), 2);
    EXPECT_EQ(E().m_selCLines.size(), 2u);
    EXPECT_EQ(w.doc.modifyCount, 1);
}

TEST_F(SeamDrawing, CurveSegmentsMayCrossCutLinesButNotDarts) {
    struct Case {
        int type;
        bool accepted;
    };
    for (const Case c : {Case{C3DLine::kCuttingLine, true}, Case{C3DLine::kDart, false}}) {
        SCOPED_TRACE(c.type);
        Net().Clear();
        ASSERT_EQ(Line(5.3, -90.4, 5.3, 90.6, c.type), 0);
        V().ToggleToolMode(TOOL_CURVE);
        MoveClick(At(-50, -30));
        MoveClick(At(-25, 25));
        MoveClick(At(45, -10));  // the third point's segment crosses x = 5
        EXPECT_EQ(V().m_CurvePoints.size(), c.accepted ? 3u : 2u);
        // The preview never touches the model's network.
        for (int k = 0; k < 4; ++k) Move(At(60 + k, 30));
        EXPECT_EQ(Lines(), 1);
        V().ToggleToolMode(TOOL_NONE);
    }
}

TEST_F(SeamDrawing, ClickOnTheFirstPointClosesACurveOfThreeOrMorePoints) {
    V().ToggleToolMode(TOOL_CURVE);
    const QPoint p0 = At(-50, -50);
    MoveClick(p0);
    MoveClick(At(50, -45));
    // With two points placed the first point is no closing point.
    MoveClick(p0);
    EXPECT_EQ(Model()->GetFitsplineVarraySize(), 0);
    V().UnDo();
    MoveClick(At(55, 50));
    MoveClick(At(-45, 55));
    ASSERT_EQ(V().m_CurvePoints.size(), 4u);
    MoveClick(p0 + QPoint(2, -1));  // the snap to earlier points takes it onto the first exactly
    ASSERT_EQ(Model()->GetFitsplineVarraySize(), 1);
    const qorb::C3DSpline& s = Model()->GetOneFitSpline(0);
    EXPECT_EQ(s.GetMode(), 4u);
    EXPECT_TRUE(V().m_bFirstPoint);
    EXPECT_EQ(V().GetToolMode(), TOOL_CURVE);
    EXPECT_EQ(w.doc.modifyCount, 1);
    ASSERT_EQ(s.m_ClineIds.size(), 4u);
    for (unsigned k = 0; k < 4; ++k) {
        const C3DLine* a = Net().GetCLineById(s.m_ClineIds[k]);
        const C3DLine* b = Net().GetCLineById(s.m_ClineIds[(k + 1) % 4]);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->type, C3DLine::kFitSpline);
        EXPECT_LT((a->cpt[1] - b->cpt[0]).GetLength(), 1e-6);
    }
    V().UnDo();
    EXPECT_EQ(Lines(), 0);
}

// Points clicked on mesh vertices one edge apart (each mapped just inside a face of its vertex): the
// segments between them run along that edge.
TEST_F(SeamDrawing, CurvesBetweenAdjacentVerticesRunAlongTheirEdge) {
    const double pixel = UnitsPerPixel();
    V().ToggleToolMode(TOOL_CURVE);
    // Two points: one straight line the length of the edge, on the flat grid the chord between them.
    MoveClick(At(-10, 0));
    MoveClick(At(0, 0));
    ASSERT_EQ(V().m_CurvePoints.size(), 2u);
    EXPECT_LT((V().m_CurvePoints[0] - Pnt3(-10, 0, 0)).GetLength(), 1.5 * pixel);
    EXPECT_LT((V().m_CurvePoints[1] - Pnt3(0, 0, 0)).GetLength(), 1.5 * pixel);
    const double chord = (V().m_CurvePoints[1] - V().m_CurvePoints[0]).GetLength();
    w.Click(Qt::RightButton, At(0, 50));
    ASSERT_EQ(Lines(), 1);
    EXPECT_NEAR(Net().GetCLine(0).GetLength(), chord, 1e-9);
    EXPECT_NEAR(chord, 10, 2 * pixel);
    // Three points on a row of vertices: a spline of two lines, each along its edge, end to end.
    MoveClick(At(10, 0));
    MoveClick(At(20, 0));
    MoveClick(At(30, 0));
    ASSERT_EQ(V().m_CurvePoints.size(), 3u);
    w.Click(Qt::RightButton, At(0, 50));
    ASSERT_EQ(Model()->GetFitsplineVarraySize(), 1);
    const qorb::C3DSpline& s = Model()->GetOneFitSpline(0);
    ASSERT_EQ(s.m_ClineIds.size(), 2u);
    const C3DLine* a = Net().GetCLineById(s.m_ClineIds[0]);
    const C3DLine* b = Net().GetCLineById(s.m_ClineIds[1]);
    ASSERT_TRUE(a && b);
    EXPECT_LT((a->cpt[1] - b->cpt[0]).GetLength(), 1e-6);
    for (const C3DLine* l : {a, b}) {
        EXPECT_NEAR(l->GetLength(), 10, 2 * pixel);
        for (const Pnt3& p : l->ipts) EXPECT_LT(std::fabs(p.y), 1.5 * pixel);
    }
}

// Two squares side by side with a gap: no path on the surface joins them.
qorb::ZBaseMesh TwoSquares() {
    qorb::ZBaseMesh m;
    constexpr int n = 8;
    for (const double x0 : {-90.0, 10.0}) {
        const int base = m.GetVSize();
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                qorb::ZVert v;
                v.Co3d() = Pnt3(x0 + i * 10, -40 + j * 10, 0);
                v.Co2d() = v.Co3d();
                m.SetV(v);
            }
        auto at = [&](int i, int j) { return base + j * (n + 1) + i; };
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                qorb::ZFace a, b;
                a.SetVertex(at(i, j), at(i + 1, j), at(i + 1, j + 1));
                b.SetVertex(at(i, j), at(i + 1, j + 1), at(i, j + 1));
                m.SetF(a);
                m.SetF(b);
            }
    }
    m.CreateEdgeInfoOfMesh();
    m.ComputeNormals(false, true);
    return m;
}

// A click on another part of the mesh ends the curve so far at its part's border as a fit spline
// (one step) and the curve goes on from where the path enters the new part.
TEST_F(SeamDrawing, ACurveRunningOntoAnotherSurfacePartIsSplitAtItsBorder) {
    Open(TwoSquares());
    V().OnActivateView(TRUE, w.view, nullptr);
    V().ToggleToolMode(TOOL_CURVE);
    MoveClick(At(-70, -20));
    MoveClick(At(-40, 0));
    ASSERT_EQ(V().m_CurvePoints.size(), 2u);
    const int steps = E().m_undo.GetUndoDepth();
    auto xRange = [&](int spline, double& lo, double& hi) {
        lo = 1e300, hi = -1e300;
        const qorb::C3DSpline& s = Model()->GetOneFitSpline(spline);
        for (int k = 0; k < s.GetCLineSize(); ++k) {
            const C3DLine* l = Net().GetCLineById(s.GetCLineId(k));
            if (!l) continue;
            for (const Pnt3& p : l->ipts) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
            for (const Pnt3& p : l->cpt) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
        }
    };
    MoveClick(At(50, 10));
    ASSERT_EQ(Model()->GetFitsplineVarraySize(), 1);
    EXPECT_EQ(E().m_undo.GetUndoDepth(), steps + 1);
    double lo = 0, hi = 0;
    xRange(0, lo, hi);
    EXPECT_NEAR(lo, -70, 1.0);
    EXPECT_NEAR(hi, -10, 1e-6) << "the first curve runs to its square's border";
    ASSERT_EQ(V().m_CurvePoints.size(), 2u);
    EXPECT_NEAR(V().m_CurvePoints[0].x, 10, 1e-6);
    EXPECT_NEAR(V().m_CurvePoints[1].x, 50, 1.0);
    MoveClick(At(60, -20));
    w.Click(Qt::RightButton, At(0, 50));
    ASSERT_EQ(Model()->GetFitsplineVarraySize(), 2);
    xRange(1, lo, hi);
    EXPECT_NEAR(lo, 10, 1e-6);
    EXPECT_NEAR(hi, 60, 1.0);
    EXPECT_EQ(E().m_undo.GetUndoDepth(), steps + 2);
    // Each curve is its own step.
    E().UnDo();
    EXPECT_EQ(Model()->GetFitsplineVarraySize(), 1);
    E().UnDo();
    EXPECT_EQ(Model()->GetFitsplineVarraySize(), 0);
    EXPECT_EQ(Lines(), 0);
}

// Shift keeps the hover off the curve's earlier points and off lines that are not selected.
TEST_F(SeamDrawing, ShiftHoverSkipsEarlierPointsAndUnselectedLines) {
    ASSERT_EQ(Line(-80.3, 60.7, 80.6, 60.7), 0);
    V().ToggleToolMode(TOOL_CURVE);
    const QPoint p0 = At(-50, -50);
    MoveClick(p0);
    MoveClick(At(50, -45));
    MoveClick(At(55, 30));
    const Pnt3 first = V().m_CurvePoints[0];
    const QPoint near = p0 + QPoint(2, -1), lineEnd = At(80.6, 60.7);
    w.Key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    w.Mouse(QEvent::MouseMove, Qt::NoButton, near, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_FALSE(V().m_bSnapFound && IsSamePnt3(V().m_ptSnap, first));
    w.Mouse(QEvent::MouseMove, Qt::NoButton, lineEnd, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_FALSE(V().m_bSnapFound);
    E().m_selCLines.push_back(0);
    w.Mouse(QEvent::MouseMove, Qt::NoButton, lineEnd, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_TRUE(V().m_bSnapFound && V().m_bSnapOnLine);
    w.Key(QEvent::KeyRelease, Qt::Key_Shift);
    Move(near);
    EXPECT_TRUE(V().m_bSnapFound && IsSamePnt3(V().m_ptSnap, first));
}

// The open-end squares (F2) show on ends whose face looks at the viewer, not from behind.
TEST_F(SeamDrawing, OpenEndSquaresShowOnlyOnFacesTurnedToTheViewer) {
    V().m_bShowRuler = false;
    V().m_Colors.crBackground = RGB(0, 0, 0);
    V().m_Colors.crModel = RGB(40, 90, 160);
    V().SetRenderMode(1);
    ASSERT_EQ(Line(-60.3, -40.7, 40.4, -40.7), 0);
    const std::uint32_t contrast = 0xFFFFFF - Rgb(V().m_Colors.crModel);
    const Pnt3 end = Net().GetCLine(0).cpt[1];
    w.Key(QEvent::KeyPress, Qt::Key_F2);
    ASSERT_FALSE(Net().unlinkedCpts.empty());
    auto px = Frame("open-ends-front");
    EXPECT_GT(CountNear(px, Q(Screen(end)), 8, contrast, 30), 4);
    V().SetStandardView(1);
    px = Frame("open-ends-back");
    EXPECT_EQ(CountNear(px, Q(Screen(end)), 8, contrast, 30), 0);
    w.Key(QEvent::KeyRelease, Qt::Key_F2);
}

// ---- lines in the frame ----

TEST_F(SeamDrawing, LinesShowByLayerTypeAndVisibility) {
    V().m_bShowRuler = false;
    V().m_Colors.crBackground = RGB(0, 0, 0);
    V().m_Colors.crModel = RGB(200, 200, 200);
    V().SetRenderMode(1);
    ASSERT_EQ(Line(-80.3, -40.7, 80.6, -40.7), 0);                          // layer 0
    ASSERT_EQ(Line(-80.3, 40.7, 80.6, 40.7, C3DLine::kCuttingLine, -1), 1);   // the feature layer
    ASSERT_EQ(Line(-60.3, 0.7, 60.6, 0.7, C3DLine::kCentral), 2);              // a central line
    const COLORREF layer0 = V().m_Colors.crDrawLine.empty() ? 0 : V().m_Colors.crDrawLine[0];
    auto px = Frame("lines-by-layer");
    EXPECT_GT(CountNear(px, At(0, -40.7), 3, Rgb(layer0), 40), 3);
    // Dashed light blue: of the pixel columns along the line about half show it.
    const QPoint feature = At(0, 40.7);
    int lightBlue = 0;
    for (int dx = -80; dx < 80; ++dx) {
        bool on = false;
        for (int dy = -2; dy <= 2; ++dy) on = on || CountNear(px, feature + QPoint(dx, dy), 0, 0x8080FF, 12) > 0;
        lightBlue += on;
    }
    EXPECT_GT(lightBlue, 40);
    EXPECT_LT(lightBlue, 120);
    EXPECT_EQ(CountNear(px, At(0, 0.7), 2, Rgb(layer0), 40), 0);
    V().m_bShowSymPlane = true;
    px = Frame();
    EXPECT_GT(CountNear(px, At(0, 0.7), 3, 0xFFFFFF - Rgb(V().m_Colors.crModel), 250) + CountNear(px, At(0, 0.7), 3, Rgb(layer0), 40), 0);

    // Hiding every face under the first line hides it (state 2); the rest keep theirs.
    qorb::CToyMesh& mesh = Model()->Get3DMesh();
    for (int f = 0; f < mesh.GetFSize(); ++f) {
        const Pnt3 c = (mesh.GetV(mesh.GetF(f).GetIndex(0)).Co3d() + mesh.GetV(mesh.GetF(f).GetIndex(1)).Co3d() +
                        mesh.GetV(mesh.GetF(f).GetIndex(2)).Co3d()) / 3.0;
        if (c.y < -20) mesh.GetF(f).GetVisible() = false;
    }
    V().InvalidateSurface();
    px = Frame();
    EXPECT_EQ(Net().GetCLine(0).mode, 2);
    EXPECT_EQ(Net().GetCLine(1).mode, 0);
    EXPECT_EQ(CountNear(px, At(0, -40.7), 3, Rgb(layer0), 40), 0);
    for (int f = 0; f < mesh.GetFSize(); ++f) mesh.GetF(f).GetVisible() = true;
    V().InvalidateSurface();
    Frame();
    EXPECT_EQ(Net().GetCLine(0).mode, 0);
}

TEST_F(SeamDrawing, HoveredLineEndsAndTheRubberBandShow) {
    V().m_bShowRuler = false;
    V().m_Colors.crBackground = RGB(0, 0, 0);
    V().SetRenderMode(1);
    ASSERT_EQ(Line(-60.3, -40.7, 40.4, -40.7), 0);
    V().ToggleToolMode(TOOL_LINE);
    MoveClick(At(-50, 30));
    Move(At(30, 50));
    auto px = Frame("rubber-band");
    // The rubber band from the placed point to the cursor in red (off the horizontal, so that no
    // alignment guide covers it).
    EXPECT_GT(CountNear(px, At(-10, 40), 2, 0xFF0000, 30), 0);
    // Over the end of the line: both its ends are drawn, the hovered one green.
    Move(At(40.4, -40.7));
    ASSERT_TRUE(V().m_bSnapOnLine);
    px = Frame();
    EXPECT_GT(CountNear(px, At(40.4, -40.7), 4, 0x00FF00, 40), 0);
    EXPECT_GT(CountNear(px, At(-60.3, -40.7), 4, 0xFF0000, 40), 0);
}

TEST_F(SeamDrawing, LinesComeFromBuffersBuiltOncePerChangeAndHoverRecoloursOneLine) {
    V().m_bShowRuler = false;
    V().m_Colors.crBackground = RGB(0, 0, 0);
    V().m_Colors.crModel = RGB(200, 200, 200);
    V().SetRenderMode(1);
    ASSERT_EQ(Line(-80.3, -40.7, 80.6, -40.7), 0);
    ASSERT_EQ(Line(-80.3, 40.7, 80.6, 40.7), 1);
    const std::uint32_t normal = Rgb(V().m_Colors.crDrawLine.empty() ? 0 : V().m_Colors.crDrawLine[0]);
    const auto& layers = Model()->GetLayersColorVarray();
    const COLORREF layer = layers.empty() ? 0 : COLORREF(layers[0]);
    auto channel = [](double v) { return std::uint32_t(std::lround(v * 255)); };
    const std::uint32_t hovered = channel((1 - GetRValue(layer) / 255.0) * 0.8) << 16 | channel(1 - GetGValue(layer) / 255.0) << 8 |
                                  channel((1 - GetBValue(layer) / 255.0) * 0.2);
    ASSERT_NE(hovered, normal);
    V().ToggleToolMode(TOOL_LINE);
    CCutLineBuffers& b = V().GetCutLineBuffers();
    auto px = Frame();
    const int builds = b.BuildCount();
    EXPECT_GT(CountNear(px, At(0, -40.7), 3, normal, 40), 3);
    Frame();
    EXPECT_EQ(b.BuildCount(), builds);

    // Hovering line 0 changes its colour only: one line recoloured, nothing built.
    int recolors = b.RecolorCount();
    Move(At(0, -40.7));
    ASSERT_EQ(V().m_nHoverLine, 0);
    px = Frame("hovered-line");
    EXPECT_EQ(b.BuildCount(), builds);
    EXPECT_EQ(b.RecolorCount(), recolors + 1);
    EXPECT_GT(CountNear(px, At(0, -40.7), 3, hovered, 40), 3);
    EXPECT_EQ(CountNear(px, At(0, -40.7), 3, normal, 40), 0);
    EXPECT_GT(CountNear(px, At(0, 40.7), 3, normal, 40), 3);
    // Along the same line the colour stays: nothing written.
    recolors = b.RecolorCount();
    Move(At(20, -40.7));
    Frame();
    EXPECT_EQ(b.RecolorCount(), recolors);
    // Off the line it gets its colour back.
    Move(At(0, 0));
    px = Frame();
    EXPECT_EQ(b.BuildCount(), builds);
    EXPECT_EQ(b.RecolorCount(), recolors + 1);
    EXPECT_EQ(CountNear(px, At(0, -40.7), 3, hovered, 40), 0);
    EXPECT_GT(CountNear(px, At(0, -40.7), 3, normal, 40), 3);

    // A line changed in place is seen: line 1 becomes a boundary line, drawn only by its own pass.
    Net().GetCLine(1).type = C3DLine::kBoundary;
    px = Frame();
    EXPECT_EQ(b.BuildCount(), builds + 1);
    EXPECT_EQ(CountNear(px, At(0, 40.7), 3, normal, 40), 0);
    // So is a selection: the selected line in the inverted layer colour.
    Net().GetCLine(1).type = C3DLine::kCuttingLine;
    E().m_selCLines.push_back(1);
    px = Frame();
    EXPECT_EQ(b.BuildCount(), builds + 2);
    const std::uint32_t inverted = 0xFFFFFF - Rgb(layer);
    EXPECT_GT(CountNear(px, At(0, 40.7), 3, inverted, 40), 3);
}

// ---- services for the frame and the document ----

TEST_F(SeamDrawing, AvailabilityOfTheMeasuringAndNotchCommands) {
    CModelView& v = V();
    EXPECT_FALSE(v.CanMeasureLineLength());
    ASSERT_EQ(Line(-60.3, -40.7, 40.4, -40.7, C3DLine::kBoundary), 0);
    struct Row {
        bool boundaryShown, line, part;
    };
    for (const Row r : {Row{false, false, false}, Row{true, true, false}}) {
        v.m_bShowBoundary = r.boundaryShown;
        EXPECT_EQ(v.CanMeasureLineLength(), r.line);
        EXPECT_EQ(v.CanMeasurePartialLength(), r.part);
    }
    ASSERT_EQ(Line(-60.3, 40.7, 40.4, 40.7, C3DLine::kFitSpline), 1);
    v.m_bShowBoundary = false;
    EXPECT_TRUE(v.CanMeasureLineLength());
    EXPECT_TRUE(v.CanMeasurePartialLength());
    EXPECT_TRUE(v.IsLayerHasCutLines(0));
    EXPECT_FALSE(v.IsLayerHasCutLines(3));
    // One piece entry (the work slot): no area, no notch.
    EXPECT_FALSE(v.CanMeasureArea());
    CCmdUI ui;
    v.CanDrawNotch(&ui);
    EXPECT_FALSE(ui.m_enabled.value_or(true));
    Model()->InsertOneUnwrappedMesh(Model()->GetUnwrappedMeshSize() - 1, new qorb::CToyMesh(Model()->Get3DMesh()));
    EXPECT_TRUE(v.CanMeasureArea());
    v.m_nToolMode = TOOL_NOTCH;
    v.CanDrawNotch(&ui);
    EXPECT_TRUE(ui.m_enabled.value_or(false));
    EXPECT_EQ(ui.m_check.value_or(-1), 1);
    v.m_bShowNotches = false;
    v.CanDrawNotch(&ui);
    EXPECT_FALSE(ui.m_enabled.value_or(true));
    EXPECT_EQ(v.GetToolMode(), TOOL_NONE);
}

// ---- on CGAL's demo bear ----

using namespace corvane::testing::slice;

class SeamDrawingOnBear : public SeamDrawing {
protected:
    void SetUp() override { w.view->OnActivateView(TRUE, w.view, nullptr); }
    bool Load(DemoMesh& sm) {
        qorb::CToyMesh mesh;
        if (!ReadCgalDemoToyMesh(home.path(), "bear.off", kSize, sm, mesh) || mesh.GetFSize() != int(sm.number_of_faces()))
            return false;
        Open(mesh);
        return true;
    }
    bool OnModel(QPoint p) { return E().PickModelFace(CPoint(p.x(), p.y()), true, 0.001) >= 0; }
    static constexpr double kSize = 300;
};

TEST_F(SeamDrawingOnBear, StraightLinesLieOnTheSlicersSectionWithItsLength) {
    if (!corvane::testing::HaveCgalDemoData()) GTEST_SKIP() << "libcgal-demo is not installed";
    DemoMesh sm;
    ASSERT_TRUE(Load(sm));
    const int W = V().GetGL().Width(), H = V().GetGL().Height();
    V().ToggleToolMode(TOOL_LINE);
    int compared = 0;
    for (const int dy : {-60, -20, 20, 60}) {
        const QPoint a(W / 2 - 30, H / 2 + dy), b(W / 2 + 25, H / 2 + dy + 7);
        if (!OnModel(a) || !OnModel(b)) continue;
        V().BeginNewLine();
        const int before = Lines();
        MoveClick(a);
        MoveClick(b);
        if (Lines() != before + 1) continue;
        const C3DLine& l = Net().GetCLine(unsigned(before));
        // The line's plane: through its ends and its middle crossing; every crossing lies in it.
        ASSERT_GE(l.ipts.size(), 3u);
        const Pnt3 n = (l.cpt[1] - l.cpt[0]).Cross(l.ipts[l.ipts.size() / 2] - l.cpt[0]).Normalize();
        for (const Pnt3& p : l.ipts) ASSERT_LT(std::fabs(n.dotmultiple(p - l.cpt[0])), 1e-9 * kSize);
        CGAL::Polygon_mesh_slicer<DemoMesh, DemoKernel> slicer(sm);
        std::vector<Polyline> sections;
        slicer(DemoKernel::Plane_3(n.x, n.y, n.z, -n.dotmultiple(l.cpt[0])), std::back_inserter(sections));
        const Polyline* section = nullptr;
        for (const Polyline& pl : sections)
            if (OnPolyline(pl, l.cpt[0]) < 1e-9 * kSize) section = &pl;
        ASSERT_NE(section, nullptr);
        if (OnPolyline(*section, l.cpt[1]) > 1e-9 * kSize) continue;  // two loops of one plane
        double s0 = 0, s1 = 0;
        OnPolyline(*section, l.cpt[0], &s0);
        OnPolyline(*section, l.cpt[1], &s1);
        for (const Pnt3& p : l.ipts) ASSERT_LT(OnPolyline(*section, p), 1e-9 * kSize);
        const double one = std::fabs(s1 - s0), other = Length(*section) - one, L = l.GetLength();
        EXPECT_LT(std::min(std::fabs(L - one), std::fabs(L - other)), 1e-9 * L);
        ++compared;
    }
    EXPECT_GE(compared, 2);
}

TEST_F(SeamDrawingOnBear, AClosedCurveRoundTheBodyIsAClosedFitSpline) {
    if (!corvane::testing::HaveCgalDemoData()) GTEST_SKIP() << "libcgal-demo is not installed";
    DemoMesh sm;
    ASSERT_TRUE(Load(sm));
    const int W = V().GetGL().Width(), H = V().GetGL().Height();
    V().ToggleToolMode(TOOL_CURVE);
    const QPoint c(W / 2, H / 2);
    std::vector<QPoint> ring;
    for (int k = 0; k < 6; ++k) {
        const double a = k * M_PI / 3;
        ring.push_back(c + QPoint(int(35 * std::cos(a)), int(35 * std::sin(a))));
    }
    for (const QPoint& p : ring) ASSERT_TRUE(OnModel(p));
    const unsigned before = Net().GetCLineSize();
    for (const QPoint& p : ring) MoveClick(p);
    ASSERT_EQ(V().m_CurvePoints.size(), 6u);
    EXPECT_EQ(Net().GetCLineSize(), before);
    MoveClick(ring[0] + QPoint(1, 1));
    ASSERT_EQ(Model()->GetFitsplineVarraySize(), 1);
    const qorb::C3DSpline& s = Model()->GetOneFitSpline(0);
    EXPECT_EQ(s.GetMode(), 4u);
    const unsigned n = s.m_ClineIds.size();
    ASSERT_EQ(n, 6u);
    for (unsigned k = 0; k < n; ++k) {
        const C3DLine* a = Net().GetCLineById(s.m_ClineIds[k]);
        const C3DLine* b = Net().GetCLineById(s.m_ClineIds[(k + 1) % n]);
        ASSERT_TRUE(a && b);
        EXPECT_LT((a->cpt[1] - b->cpt[0]).GetLength(), 1e-6);
    }
}

} // namespace

namespace {

TEST_F(SeamDrawingOnBear, AnImportedMeshFitsTheViewCornersAtTheDefaultZoom) {
    if (!corvane::testing::HaveCgalDemoData()) GTEST_SKIP() << "libcgal-demo is not installed";
    DemoMesh sm;
    std::filesystem::path obj;
    ASSERT_TRUE(corvane::testing::MakeCgalDemoObj(home.path(), "bear.off", 0, kSize, sm, obj));
    ASSERT_TRUE(w.doc.ImportFile(CString(obj.c_str())));
    // The corners: the window's, at a half width of 400, on the plane through the origin.
    const int W = V().GetGL().Width(), H = V().GetGL().Height();
    const Pnt3* c = w.doc.State().m_ViewCorner;
    const double cw = std::fabs(c[1].x - c[0].x), ch = std::fabs(c[1].y - c[0].y);
    EXPECT_NEAR(cw, 800, 1e-4);
    EXPECT_NEAR(ch, 800.0 * H / W, 1e-4);
    // The bear fills 0.88 of them in its tighter direction.
    Pnt3 hi, lo;
    Model()->Get3DMesh().GetRect3D(hi, lo);
    EXPECT_NEAR(std::max((hi.x - lo.x) / cw, (hi.y - lo.y) / ch), 0.88, 1e-9);
}

} // namespace

namespace {

// The sample design opened into the view: a line and a curve drawn over its seams.
TEST_F(SeamDrawing, OnTheSampleDesignALineAndACurveAreDrawn) {
    const std::string sample = std::string(CORVANE_SOURCE_DIR) + "/samples/bear.wy";
    if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no sample design in this tree";
    // The sample opens through the system manager's work folder, kept outside this test's home.
    CSysManager* sys = CSysManager::GetInstance();
    struct WorkFolder {
        CSysManager* sys;
        CString old = sys->autoFilePath;
        std::filesystem::path dir = std::filesystem::temp_directory_path() / "corvane-seam-drawing-work";
        WorkFolder(CSysManager* s) : sys(s) {
            std::filesystem::create_directories(dir);
            sys->autoFilePath = CString(dir.c_str());
        }
        ~WorkFolder() {
            sys->autoFilePath = old;
            std::filesystem::remove_all(dir);
        }
    } work(sys);
    const bool loaded = sys->LoadScene(CString(sample));
    sys->ClearCurFile();
    ASSERT_TRUE(loaded);
    ASSERT_NE(Model(), nullptr);
    V().OnActivateView(TRUE, w.view, nullptr);
    V().SetStandardView(0);
    V().ZoomToModel();
    const int W = V().GetGL().Width(), H = V().GetGL().Height();
    auto onModel = [&](QPoint p) { return E().PickModelFace(CPoint(p.x(), p.y()), true, 0.001) >= 0; };
    const QPoint a(W / 2 - 40, H / 2 + 30), b(W / 2 + 35, H / 2 + 45), c(W / 2 + 10, H / 2 - 40);
    ASSERT_TRUE(onModel(a) && onModel(b) && onModel(c));
    const int lines = Lines(), splines = Model()->GetFitsplineVarraySize();
    V().ToggleToolMode(TOOL_LINE);
    MoveClick(a);
    MoveClick(b);
    EXPECT_EQ(Lines(), lines + 1);
    V().ToggleToolMode(TOOL_CURVE);
    MoveClick(a + QPoint(0, -60));
    MoveClick(c);
    MoveClick(b + QPoint(0, -60));
    Move(b + QPoint(20, -90));
    V().SetRenderMode(1);
    Frame("sample-curve");
    w.Click(Qt::RightButton, b);
    EXPECT_EQ(Model()->GetFitsplineVarraySize(), splines + 1);
    EXPECT_GT(Lines(), lines + 1);
    Frame("sample-after");
    V().UnDo();
    EXPECT_EQ(Model()->GetFitsplineVarraySize(), splines);
}

} // namespace

// A ring of six points round the bear's head, where the curve between two points dips deep under the
// surface: every point is taken and the closed curve's lines stay on the front of the head, round it.
TEST_F(SeamDrawingOnBear, ARingRoundTheHeadTakesEveryPointAndStaysOnItsFront) {
    if (!corvane::testing::HaveCgalDemoData()) GTEST_SKIP() << "libcgal-demo is not installed";
    DemoMesh sm;
    ASSERT_TRUE(Load(sm));
    const int W = V().GetGL().Width(), H = V().GetGL().Height();
    int topY = 0;
    while (topY < H && !OnModel(QPoint(W / 2, topY))) ++topY;
    ASSERT_LT(topY, H);
    const int r = 44;
    const QPoint c(W / 2, topY + 2 * r);
    V().ToggleToolMode(TOOL_CURVE);
    std::vector<QPoint> ring;
    for (int k = 0; k < 6; ++k) {
        const double a = k * M_PI / 3;
        ring.push_back(c + QPoint(int(r * std::cos(a)), int(r * std::sin(a))));
        ASSERT_TRUE(OnModel(ring.back())) << k;
        MoveClick(ring.back());
        ASSERT_EQ(V().m_CurvePoints.size(), unsigned(k + 1)) << "point " << k;
    }
    MoveClick(ring[0] + QPoint(1, 1));
    ASSERT_EQ(Model()->GetFitsplineVarraySize(), 1);
    EXPECT_EQ(Model()->GetOneFitSpline(0).GetMode(), 4u);
    for (const C3DLine& l : Net().clines)
        for (unsigned i = 0; i < l.ipts.size(); ++i) {
            const QPoint q = Q(Screen(l.ipts[i]));
            EXPECT_LT(std::hypot(q.x() - c.x(), q.y() - c.y()), r + 4);
            if (i < l.ifs.size()) {
                EXPECT_GT(Model()->Get3DMesh().GetF(l.ifs[i]).Normal().dotmultiple(V().GetViewDirection()), 0);
            }
        }
}
