// The measuring tools of the 3D view by real Qt moves and clicks on a flat grid: the length along a
// chain of lines (ends met in either orientation, crossings), the line-length and partial-length
// tools, the ruler against gluUnProject, the area against CGAL's Polygon Mesh Processing on the demo
// bear in every unit and precision, the preview segment of the measuring modes against CGAL's exact
// geodesics, the frame's commands and their enabling.
#include <CGAL/Polygon_mesh_processing/measure.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <tuple>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QImage>

#include "core/lines/C3DSpline.h"
#include "core/lines/tests/CgalSurfaceGeodesic.h"
#include "platform/ui/GLSurface.h"
#include "ui/doc/DocState.h"
#include "ui/edit3d/tests/DemoToyMesh.h"
#include "ui/edit3d/tests/LineMakingFixture.h"
#include "ui/view3d/tests/FrameCapture.h"
#include "ui/view3d/PartLengthAlongLines.h"

using qorb::_LineSegment;
using qorb::C3DLine;
using qorb::cvector;
using qorb::Pnt3;

namespace {

class Measuring : public linetest::LineMaking {
protected:
    void SetUp() override {
        linetest::LineMaking::SetUp();
        w.view->OnActivateView(TRUE, w.view, nullptr);
        // The window's pending size events (a resize ends any measurement) go before the first click.
        for (int k = 0; k < 3; ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            QCoreApplication::processEvents();
        }
    }
    CModelView& V() { return *w.view; }
    QPoint At(double x, double y) {
        const CPoint p = Screen(Pnt3(x, y, 0));
        return QPoint(p.x, p.y);
    }
    void MoveClick(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Apart in time, so that no two clicks make a double click.
        std::this_thread::sleep_for(std::chrono::milliseconds(QApplication::doubleClickInterval() + 20));
        w.Mouse(QEvent::MouseMove, Qt::NoButton, p, Qt::NoButton, mods);
        w.Click(Qt::LeftButton, p, mods);
    }
    std::string Text() { return V().m_strLengthText.GetString(); }
    // The frame as RGBA rows from the top; saved as name.png into $CORVANE_SNAPSHOT_DIR when both are given.
    std::vector<std::uint8_t> Frame(const char* name = nullptr) { return viewtest::RenderAndRead(V(), name); }
    // Pure blue pixels of the rectangle at (x, y) of size w x h.
    int BlueIn(const std::vector<std::uint8_t>& px, int x, int y, int w, int h) {
        const int W = V().GetGL().Width(), H = V().GetGL().Height();
        int n = 0;
        for (int j = std::max(0, y); j < std::min(H, y + h); ++j)
            for (int i = std::max(0, x); i < std::min(W, x + w); ++i) {
                const std::uint8_t* p = &px[(size_t(j) * W + size_t(i)) * 4];
                n += p[0] < 40 && p[1] < 40 && p[2] > 200;
            }
        return n;
    }
    int IdOf(int index) { return Net().GetCLine(unsigned(index)).id; }
    // The measured path: consecutive stretches meet, it runs from a to b; its length.
    double PathLength(const cvector<_LineSegment>& path, const Pnt3& a, const Pnt3& b) {
        double l = 0;
        EXPECT_FALSE(path.empty());
        if (path.empty()) return 0;
        EXPECT_LT((path[0].start - a).GetLength(), 1e-6);
        EXPECT_LT((path[path.size() - 1].end - b).GetLength(), 1e-6);
        for (unsigned i = 0; i < path.size(); ++i) {
            if (i > 0) {
                EXPECT_LT((path[i].start - path[i - 1].end).GetLength(), 1e-6) << i;
            }
            l += (path[i].end - path[i].start).GetLength();
        }
        return l;
    }
};

// ---- length along a chain of lines ----

TEST_F(Measuring, PartLengthWalksTheChainThroughSharedPointsInEitherOrientation) {
    struct Case {
        const char* name;
        double lines[3][4];  // up to three lines, x0 y0 x1 y1; a zero-length entry ends the list
        Pnt3 a, b;           // a on the first line, b on the last
        double length;       // the path between them
    };
    const Case cases[] = {
        {"one line", {{-50, 5, 50, 5}}, Pnt3(-30, 5, 0), Pnt3(20, 5, 0), 50},
        {"one line, points against its direction", {{-50, 5, 50, 5}}, Pnt3(20, 5, 0), Pnt3(-30, 5, 0), 50},
        {"end on start", {{-50, 5, 5, 5}, {5, 5, 5, 55}}, Pnt3(-30, 5, 0), Pnt3(5, 35, 0), 65},
        {"end on end", {{-50, 5, 5, 5}, {5, 55, 5, 5}}, Pnt3(-30, 5, 0), Pnt3(5, 35, 0), 65},
        {"start on start", {{5, 5, -50, 5}, {5, 5, 5, 55}}, Pnt3(-30, 5, 0), Pnt3(5, 35, 0), 65},
        {"an end inside the next line", {{-50, 5, 5, 5}, {5, -45, 5, 55}}, Pnt3(-30, 5, 0), Pnt3(5, 35, 0), 65},
        {"crossing", {{-50, 5, 50, 5}, {5, -45, 5, 55}}, Pnt3(-30, 5, 0), Pnt3(5, 25, 0), 55},
        {"three lines, middle reversed", {{-50, 5, 5, 5}, {5, 45, 5, 5}, {5, 45, 55, 45}}, Pnt3(-30, 5, 0),
         Pnt3(25, 45, 0), 35 + 40 + 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Net().Clear();
        cvector<int> chain;
        for (const auto& l : c.lines) {
            if (l[0] == l[2] && l[1] == l[3]) break;
            const int i = Line(l[0], l[1], l[2], l[3]);
            ASSERT_GE(i, 0);
            chain.push_back(IdOf(i));
        }
        cvector<_LineSegment> path;
        double length = -1;
        ASSERT_TRUE(GetPartLengthAlongLines(Net(), c.a, c.b, chain[0], chain[chain.size() - 1], chain, 0.1, path, length));
        EXPECT_NEAR(length, 0.1 * c.length, 1e-9);
        EXPECT_NEAR(PathLength(path, c.a, c.b), c.length, 1e-9);
        // Given from the other end the same path comes back.
        ASSERT_TRUE(GetPartLengthAlongLines(Net(), c.b, c.a, chain[chain.size() - 1], chain[0], chain, 1, path, length));
        EXPECT_NEAR(length, c.length, 1e-9);
    }
}

TEST_F(Measuring, PartLengthRefusesChainsThatDoNotHoldOrJoinTheLines) {
    const int a = IdOf(Line(-50, 5, -10, 5)), b = IdOf(Line(10, 5, 50, 5));
    cvector<_LineSegment> path;
    double length = -1;
    const Pnt3 p(-30, 5, 0), q(30, 5, 0);
    // cvector has no list constructor: {n, v} would be n copies of v.
    auto chain = [](std::initializer_list<int> ids) {
        cvector<int> c;
        for (int id : ids) c.push_back(id);
        return c;
    };
    EXPECT_FALSE(GetPartLengthAlongLines(Net(), p, q, a, b, chain({}), 1, path, length));
    EXPECT_FALSE(GetPartLengthAlongLines(Net(), p, q, a, b, chain({a}), 1, path, length));
    EXPECT_FALSE(GetPartLengthAlongLines(Net(), p, q, a, 999, chain({a, 999}), 1, path, length));
    // Lines that meet nowhere give no length rather than the sum of whole lines.
    EXPECT_FALSE(GetPartLengthAlongLines(Net(), p, q, a, b, chain({a, b}), 1, path, length));
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(length, 0);
}

// ---- line length ----

TEST_F(Measuring, LineLengthSumsTheClickedLinesShiftAddsAndADartStandsAlone) {
    Line(-80, -50.5, 80, -50.5);                     // 160
    Line(-80, 30.5, 40, 30.5);                       // 120
    Line(-60, 70.5, 50, 70.5, C3DLine::kDart);       // 110
    V().ToggleLineLengthTool();
    V().ShowStatusMsg();
    EXPECT_EQ(std::string(w.Prompt().GetString()), "选择缝合线并测量线的长度，或者右击结束操作。");
    auto shiftClick = [&](QPoint p) {
        // The keys go straight to the view: the offscreen window's late resize (which ends a
        // measurement, as any resize does) stays queued.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier), release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
        QApplication::sendEvent(w.Widget(), &press);
        MoveClick(p, Qt::ShiftModifier);
        QApplication::sendEvent(w.Widget(), &release);

    };
    // Lengths show in centimetres of a millimetre model at the document's two decimals.
    MoveClick(At(0, -50.5));
    EXPECT_EQ(Text(), "16.00");
    EXPECT_TRUE(V().m_bMeasureTextValid);
    EXPECT_EQ(V().m_MeasureSegments.size(), Net().GetCLine(0).ipts.size() + 1);
    shiftClick(At(0, 30.5));
    EXPECT_EQ(Text(), "28.00");
    MoveClick(At(0, 30.5));
    EXPECT_EQ(Text(), "12.00");
    shiftClick(At(0, 70.5));
    EXPECT_EQ(Text(), "11.00");
    ASSERT_EQ(E().m_selCLines.size(), 1u);
    EXPECT_EQ(E().m_selCLines[0], 2);
    // With the cut lines hidden a click measures nothing.
    V().m_bShowCutLines = false;
    MoveClick(At(0, -50.5));
    EXPECT_EQ(Text(), "11.00");
    // The right click leaves the tool with the measured set.
    w.Click(Qt::RightButton, At(0, 0));
    EXPECT_EQ(V().GetToolMode(), TOOL_NONE);
    EXPECT_TRUE(E().m_selCLines.empty());
}

// ---- partial length ----

TEST_F(Measuring, PartLengthOnOneLineIsThePolylineBetweenTheSnappedPoints) {
    Line(-80, 5.5, 80, 5.5);
    Line(-80, 60.5, 80, 60.5);
    V().TogglePartialLengthTool();
    V().ShowStatusMsg();
    const std::string first = "在一根线上左击确定第一个测量点，或者右击结束操作。";
    EXPECT_EQ(std::string(w.Prompt().GetString()), first);
    MoveClick(At(-40, 5.5));
    ASSERT_TRUE(V().m_bMeasureP1);
    EXPECT_EQ(std::string(w.Prompt().GetString()), "在同一根线上左击确定第二个测量点，或者右击取消操作。");
    // A second point on the first is refused; the first stays.
    MoveClick(At(-40, 5.5));
    EXPECT_TRUE(V().m_bMeasureP1);
    EXPECT_FALSE(V().m_bMeasureP2);
    MoveClick(At(30, 5.5));
    ASSERT_TRUE(V().m_bMeasureP2);
    const Pnt3 a = V().m_ptMeasureP1, b = V().m_ptMeasureP2;
    EXPECT_NEAR(a.y, 5.5, 1e-6);
    EXPECT_NEAR(b.y, 5.5, 1e-6);
    EXPECT_NEAR(PathLength(V().m_MeasureSegments, a, b), (b - a).GetLength(), 1e-9);
    char want[32];
    std::snprintf(want, sizeof want, "%.2f ", (b - a).GetLength() * 0.1);
    EXPECT_EQ(Text(), want);
    EXPECT_NEAR((b - a).GetLength(), 70, 2 * UnitsPerPixel());
    // The next click starts again; a second point on a line of its own abandons the measurement.
    MoveClick(At(-20, 5.5));
    EXPECT_TRUE(V().m_bMeasureP1);
    EXPECT_FALSE(V().m_bMeasureP2);
    MoveClick(At(20, 60.5));
    EXPECT_FALSE(V().m_bMeasureP1);
    EXPECT_EQ(std::string(w.Prompt().GetString()), first);
    // Outside the precisions 1 to 4 the text stays as it was.
    w.doc.precision = 5;
    MoveClick(At(-20, 5.5));
    MoveClick(At(20, 5.5));
    EXPECT_TRUE(V().m_bMeasureP2);
    EXPECT_EQ(Text(), want);
}

TEST_F(Measuring, PartLengthOnAClosedCurveShowsTheRestOfTheLoop) {
    V().ToggleToolMode(TOOL_CURVE);
    const QPoint p0 = At(-60, -50);
    MoveClick(p0);
    MoveClick(At(60, -50));
    MoveClick(At(60, 50));
    MoveClick(At(-60, 50));
    MoveClick(p0 + QPoint(2, -1));
    ASSERT_EQ(Model()->GetFitsplineVarraySize(), 1);
    const qorb::C3DSpline& loop = Model()->GetOneFitSpline(0);
    ASSERT_EQ(loop.GetMode(), 4u);
    double full = 0;
    for (int id : loop.m_ClineIds) full += Net().GetCLineById(id)->GetLength();
    V().TogglePartialLengthTool();
    // Two points on lines of the loop that do not meet: the path runs through the line between them.
    const C3DLine& l0 = *Net().GetCLineById(loop.m_ClineIds[0]);
    const C3DLine& l2 = *Net().GetCLineById(loop.m_ClineIds[2]);
    Pnt3 pa, pb;
    ASSERT_TRUE(l0.GetPointByLength(l0.GetLength() / 2, pa));
    ASSERT_TRUE(l2.GetPointByLength(l2.GetLength() / 2, pb));
    MoveClick(At(pa.x, pa.y));
    MoveClick(At(pb.x, pb.y));
    ASSERT_TRUE(V().m_bMeasureP2) << Text();
    const double along = PathLength(V().m_MeasureSegments, V().m_ptMeasureP1, V().m_ptMeasureP2);
    double a = 0, rest = 0;
    ASSERT_EQ(std::sscanf(Text().c_str(), "%lf (%lf)", &a, &rest), 2) << Text();
    EXPECT_NEAR(a, along * 0.1, 0.005);
    EXPECT_NEAR(a + rest, full * 0.1, 0.0101);
    EXPECT_GT(along, l0.GetLength() / 2 + Net().GetCLineById(loop.m_ClineIds[1])->GetLength());
    // The label "a (b)" lies right of and below the second click, in the text's blue; nothing of it
    // above the click.
    const QPoint click = At(pb.x, pb.y);
    const std::vector<std::uint8_t> shown = Frame("part_length_label");
    V().m_bMeasureTextValid = false;
    const std::vector<std::uint8_t> hidden = Frame();
    V().m_bMeasureTextValid = true;
    const int below = BlueIn(shown, click.x(), click.y(), 220, 60) - BlueIn(hidden, click.x(), click.y(), 220, 60);
    const int above = BlueIn(shown, click.x(), click.y() - 60, 220, 55) - BlueIn(hidden, click.x(), click.y() - 60, 220, 55);
    EXPECT_GT(below, 60);
    EXPECT_EQ(above, 0);
    // The measured path shows in blue over the loop's line between the two points, the line before the
    // first point does not.
    const C3DLine& l1 = *Net().GetCLineById(loop.m_ClineIds[1]);
    const C3DLine& l3 = *Net().GetCLineById(loop.m_ClineIds[3]);
    Pnt3 m1, m3;
    ASSERT_TRUE(l1.GetPointByLength(l1.GetLength() / 2, m1) && l3.GetPointByLength(l3.GetLength() / 2, m3));
    const QPoint s1 = At(m1.x, m1.y), s3 = At(m3.x, m3.y);
    EXPECT_GT(BlueIn(shown, s1.x() - 3, s1.y() - 3, 7, 7), 3);
    EXPECT_EQ(BlueIn(shown, s3.x() - 3, s3.y() - 3, 7, 7), 0);
}

// ---- ruler ----

TEST_F(Measuring, RulerMeasuresInTheViewPlaneThroughTheOriginLikeGluUnProject) {
    V().ToggleRulerTool();
    V().ShowStatusMsg();
    EXPECT_EQ(std::string(w.Prompt().GetString()), "左击确定量尺的第一个的测量点，或者右击结束操作。");
    const QPoint p(180, 200), q(520, 410);
    MoveClick(p);
    EXPECT_EQ(V().m_nClickCount, 1);
    w.Mouse(QEvent::MouseMove, Qt::NoButton, q);
    EXPECT_EQ(std::string(w.Prompt().GetString()), "左击确定量尺的第二个测量点，或者右击取消测量。");
    MoveClick(q);
    ASSERT_EQ(V().m_nClickCount, 2);
    w.Mouse(QEvent::MouseMove, Qt::NoButton, q);
    EXPECT_EQ(std::string(w.Prompt().GetString()), "准备");
    // The oracle: both window points unprojected at the depth of the origin.
    Cgl& gl = V().GetGL();
    gl.BeginScene();
    V().SetProjection();
    V().SetModelView();
    V().RotAxis();
    double M[16], P[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, M);
    glGetDoublev(GL_PROJECTION_MATRIX, P);
    glGetIntegerv(GL_VIEWPORT, vp);
    gl.EndScene();
    double ox, oy, oz;
    ASSERT_TRUE(gluProject(0, 0, 0, M, P, vp, &ox, &oy, &oz));
    auto unproject = [&](QPoint s) {
        double x, y, z;
        EXPECT_TRUE(gluUnProject(s.x(), vp[3] - s.y(), oz, M, P, vp, &x, &y, &z));
        return Pnt3(x, y, z);
    };
    const double oracle = (unproject(q) - unproject(p)).GetLength();
    cvector<double> values;
    V().ComputeRulerValues(values);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_NEAR(values[0], oracle, 1e-6 * oracle);
    char want[32];
    std::snprintf(want, sizeof want, "%.2f ", oracle / 10.0);
    EXPECT_EQ(Text(), want);
    // Inches divide by 25.4 in single precision.
    w.doc.unit = 2;
    w.doc.precision = 4;
    MoveClick(p);
    MoveClick(q);
    std::snprintf(want, sizeof want, "%.4f ", oracle / double(25.4f));
    EXPECT_EQ(Text(), want);
    // Right clicks step back: the second point, the first, then the tool.
    w.Click(Qt::RightButton, q);
    EXPECT_EQ(V().m_nClickCount, 1);
    EXPECT_TRUE(V().m_bMeasureP1);
    EXPECT_FALSE(V().m_bMeasureP2);
    w.Click(Qt::RightButton, q);
    EXPECT_EQ(V().m_nClickCount, 0);
    EXPECT_FALSE(V().m_bMeasureP1);
    w.Click(Qt::RightButton, q);
    EXPECT_EQ(V().GetToolMode(), TOOL_NONE);
}

// The texts lie in front of a model that does not sit round the origin: a grid 300 units towards the
// viewer, whose box's half diagonal (141) lies behind it.
TEST_F(Measuring, TextsStayInFrontOfAModelAwayFromTheOrigin) {
    qorb::ZBaseMesh raised = linetest::FlatGrid();
    for (int v = 0; v < raised.GetVSize(); ++v) raised.GetV(v).Co3d().z += 300;
    raised.MarkGeometryChanged();
    Open(raised);
    V().OnActivateView(TRUE, w.view, nullptr);
    V().ToggleRulerTool();
    const QPoint p(150, 150), q(300, 200);
    MoveClick(p);
    MoveClick(q);
    ASSERT_EQ(V().m_nClickCount, 2);
    ASSERT_FALSE(Text().empty());
    const std::vector<std::uint8_t> shown = Frame();
    V().m_bMeasureTextValid = false;
    const std::vector<std::uint8_t> hidden = Frame();
    EXPECT_GT(BlueIn(shown, q.x(), q.y(), 220, 60) - BlueIn(hidden, q.x(), q.y(), 220, 60), 60);
}

// ---- area, on CGAL's demo bear ----

// The faces of mesh whose centre lies at x < 0, as a piece of their own (all vertices kept).
qorb::CToyMesh HalfPiece(const qorb::CToyMesh& mesh, std::vector<int>& faces) {
    qorb::CToyMesh piece;
    for (int v = 0; v < mesh.GetVSize(); ++v) piece.SetV(mesh.GetV(v));
    for (int f = 0; f < mesh.GetFSize(); ++f) {
        const qorb::ZFace& F = mesh.GetF(f);
        const Pnt3 c = mesh.GetV(F.GetIndex(0)).Co3d() + mesh.GetV(F.GetIndex(1)).Co3d() + mesh.GetV(F.GetIndex(2)).Co3d();
        if (c.x >= 0) continue;
        piece.SetF(F);
        faces.push_back(f);
    }
    piece.CreateEdgeInfoOfMesh();
    piece.ComputeNormals(false, true);
    return piece;
}

TEST_F(Measuring, AreaOfAPieceIsCgalsAreaOfItsFacesInEveryUnitAndPrecision) {
    if (!corvane::testing::HaveCgalDemoData()) GTEST_SKIP() << "libcgal-demo is not installed";
    corvane::testing::DemoMesh sm;
    qorb::CToyMesh bear;
    ASSERT_TRUE(ReadCgalDemoToyMesh(home.path(), "bear.off", 300, sm, bear));
    ASSERT_EQ(bear.GetFSize(), int(sm.number_of_faces()));
    std::vector<int> faces;
    qorb::CToyMesh half = HalfPiece(bear, faces);
    std::vector<corvane::testing::DemoMesh::Face_index> cgalFaces;
    for (int f : faces) cgalFaces.push_back(corvane::testing::DemoMesh::Face_index(unsigned(f)));
    const double oracle = CGAL::Polygon_mesh_processing::area(cgalFaces, sm);
    EXPECT_NEAR(half.Get3DArea(), oracle, 1e-9 * oracle);
    auto model = std::make_unique<qorb::ZModel>();
    model->SetZModelMesh(bear);
    model->InsertOneUnwrappedMesh(model->GetUnwrappedMeshSize() - 1, new qorb::CToyMesh(half));
    w.OpenFromFront(std::move(model));
    w.view->OnActivateView(TRUE, w.view, nullptr);
    // A click on a face of the piece that faces the viewer, and one off the model.
    QPoint on(-1, -1);
    const qorb::CToyMesh& piece = *Model()->GetUnwrappedMesh(0);
    for (int f = 0; f < piece.GetFSize() && on.x() < 0; ++f) {
        const qorb::ZFace& F = piece.GetF(f);
        if (F.Normal().dotmultiple(V().GetViewDirection()) < 0.9) continue;
        const Pnt3 c = (piece.GetV(F.GetIndex(0)).Co3d() + piece.GetV(F.GetIndex(1)).Co3d() + piece.GetV(F.GetIndex(2)).Co3d()) / 3;
        const QPoint s = At(c.x, c.y);
        if (E().PickUnwrappedPiece(CPoint(s.x(), s.y())) == 0) on = s;
    }
    ASSERT_GE(on.x(), 0);
    V().ToggleAreaTool();
    V().ShowStatusMsg();
    EXPECT_EQ(std::string(w.Prompt().GetString()), "左击一个面片测量该面片的面积，或者右击结束操作。");
    MoveClick(QPoint(2, 2));
    EXPECT_TRUE(Text().empty());
    EXPECT_EQ(V().m_nSelPiece, -1);
    for (int unit : {0, 1, 2}) {
        w.doc.unit = unit;
        w.doc.State().m_UnitFactor = UnitFactorOf(unit);
        const double f = w.doc.State().m_UnitFactor * w.doc.State().m_LengthFactor / w.doc.GetMeshScale();
        std::string last;
        for (int precision = 1; precision <= 5; ++precision) {
            SCOPED_TRACE(unit * 10 + precision);
            w.doc.precision = precision;
            MoveClick(on);
            EXPECT_EQ(V().m_nSelPiece, 0);
            EXPECT_EQ(Model()->GetSelUnwrappedMeshIdx(), 0);
            char want[64];
            std::snprintf(want, sizeof want, "%.*f", precision, oracle * f * f);
            EXPECT_EQ(Text(), precision <= 4 ? std::string(want) : last);
            last = Text();
        }
    }
    // A piece on a hidden layer becomes the current piece and is not measured.
    V().ToggleAreaTool();
    Model()->SetSelUnwrappedMeshIdx(-1);
    Model()->ClearSelUnwrappedMeshIdxArr();
    V().m_nSelPiece = -1;
    Model()->SetLayerHide(Model()->GetUnwrappedMesh(0)->GetUnwrappedMeshLayerId());
    ASSERT_EQ(E().PickUnwrappedPiece(CPoint(on.x(), on.y())), -1);
    MoveClick(on);
    EXPECT_EQ(V().m_nSelPiece, 0);
    EXPECT_EQ(Model()->GetSelUnwrappedMeshIdx(), 0);
    ASSERT_EQ(Model()->GetSelUnwrappedMeshIdxArr().size(), 1u);
    EXPECT_EQ(Model()->GetSelUnwrappedMeshIdxArr()[0], 0);
    EXPECT_TRUE(Text().empty());
    EXPECT_FALSE(V().m_bMeasureTextValid);
    // Off the model nothing changes.
    MoveClick(QPoint(2, 2));
    EXPECT_EQ(V().m_nSelPiece, 0);
    // Where a shown piece covers the same faces as one of a hidden layer, the shown one is measured.
    w.doc.precision = 2;
    const int layer0 = Model()->GetUnwrappedMesh(0)->GetUnwrappedMeshLayerId();
    Model()->AddLayer();
    const int layer1 = Model()->GetLayersCount() - 1;
    ASSERT_NE(layer1, layer0);
    auto* twin = new qorb::CToyMesh(*Model()->GetUnwrappedMesh(0));
    twin->SetUnwrappedMeshLayerId(layer1);
    Model()->InsertOneUnwrappedMesh(Model()->GetUnwrappedMeshSize() - 1, twin);
    for (const auto& [shown, hidden, want] : {std::tuple{layer1, layer0, 1}, std::tuple{layer0, layer1, 0}}) {
        Model()->SetLayerShow(shown);
        Model()->SetLayerHide(hidden);
        V().ToggleAreaTool();
        MoveClick(on);
        EXPECT_EQ(V().m_nSelPiece, want);
        EXPECT_FALSE(Text().empty());
    }
}

// ---- the preview segment of the measuring modes, on CGAL's demo bear ----

Pnt3 InFace(const qorb::ZBaseMesh& m, int f, double u, double v) {
    const qorb::ZFace& F = m.GetF(f);
    return m.GetV(F.GetIndex(0)).Co3d() * (1 - u - v) + m.GetV(F.GetIndex(1)).Co3d() * u +
           m.GetV(F.GetIndex(2)).Co3d() * v;
}

// In the four measuring modes the segment is the exact geodesic (CGAL's Surface_mesh_shortest_path),
// in the drawing modes the plane section; between separate parts of the model there is none.
TEST_F(Measuring, PreviewSegmentOfTheMeasuringModesIsTheExactGeodesic) {
    if (!corvane::testing::HaveCgalDemoData()) GTEST_SKIP() << "libcgal-demo is not installed";
    corvane::testing::DemoMesh sm;
    qorb::CToyMesh bear;
    ASSERT_TRUE(ReadCgalDemoToyMesh(home.path(), "bear.off", 300, sm, bear));
    // A second bear beside the first, sharing no vertex with it.
    qorb::CToyMesh apart(bear);
    for (int v = 0; v < apart.GetVSize(); ++v) apart.GetV(v).Co3d().x += 400;
    const int F = bear.GetFSize();
    qorb::CToyMesh both(bear);
    both.AddMesh(apart);
    both.ComputeNormals(false, true);
    auto model = std::make_unique<qorb::ZModel>();
    model->SetZModelMesh(both);
    w.OpenFromFront(std::move(model));
    const qorb::ZBaseMesh& mesh = Model()->Get3DMesh();
    ASSERT_EQ(mesh.GetFSize(), 2 * F);

    std::mt19937 rng(11);
    std::uniform_int_distribution<int> face(0, F - 1);
    std::uniform_real_distribution<double> w(0.1, 0.4);
    void (CModelView::*modes[])() = {&CModelView::ToggleLineLengthTool, &CModelView::TogglePartialLengthTool,
                                     &CModelView::ToggleAreaTool, &CModelView::ToggleRulerTool};
    C3DLine preview;
    auto build = [&](int fa, const Pnt3& a, int fb, const Pnt3& b) {
        V().m_nSegStartFace = fa;
        V().m_nLastFace = fb;
        return V().BuildPreviewSegment(a, fa, b, fb, preview);
    };
    int pairs = 0, sectionLonger = 0;
    double worst = 0;
    for (int s = 0; s < 2; ++s) {
        const int fa = face(rng);
        const Pnt3 a = InFace(mesh, fa, w(rng), w(rng));
        std::vector<std::pair<int, Pnt3>> targets;
        while (targets.size() < 4) {
            const int fb = face(rng);
            if (fb != fa) targets.push_back({fb, InFace(mesh, fb, w(rng), w(rng))});
        }
        const std::vector<double> exact = cgal_surface::Geodesics(mesh, fa, a, targets);
        ASSERT_EQ(exact.size(), targets.size());
        for (size_t k = 0; k < targets.size(); ++k) {
            const auto& [fb, b] = targets[k];
            SCOPED_TRACE(testing::Message() << fa << " -> " << fb);
            (V().*modes[k % 4])();
            ASSERT_TRUE(V().IsMeasureMode());
            ASSERT_TRUE(build(fa, a, fb, b));
            ++pairs;
            const double len = preview.GetLength();
            EXPECT_GE(len, exact[k] * (1 - 1e-9));
            EXPECT_LE(len, exact[k] * (1 + 1e-6));
            worst = std::max(worst, len / exact[k] - 1);
            EXPECT_LT((preview.cpt[0] - a).GetLength(), 1e-12);
            EXPECT_LT((preview.cpt[1] - b).GetLength(), 1e-12);
            // Outside the measuring modes the same two points give the plane section, where it reaches.
            V().ToggleToolMode(TOOL_LINE);
            if (build(fa, a, fb, b)) {
                EXPECT_GE(preview.GetLength(), exact[k] * (1 - 1e-9));
                sectionLonger += preview.GetLength() > exact[k] * (1 + 1e-6);
            }
        }
    }
    EXPECT_EQ(pairs, 8);
    EXPECT_GT(sectionLonger, 0);
    std::printf("preview geodesic: %d pairs on %d faces, worst +%.2e against CGAL\n", pairs, F, worst);
    // Between the two bears no segment, in a measuring mode or not; without the two faces neither.
    const Pnt3 a = InFace(mesh, 0, 0.3, 0.3), b = InFace(mesh, F + 5, 0.3, 0.3);
    V().ToggleRulerTool();
    EXPECT_FALSE(build(0, a, F + 5, b));
    V().m_nLastFace = -1;
    EXPECT_FALSE(V().BuildPreviewSegment(a, 0, InFace(mesh, 5, 0.3, 0.3), 5, preview));
}

} // namespace
