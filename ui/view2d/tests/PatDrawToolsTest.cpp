// The drawing tools of the 2D view driven by real Qt clicks and moves on a piece of the sample design:
// lines, splines, free strokes, rectangles, circles and arcs become the piece's splines and line
// records, each finished shape one undo step (code 44) that undo takes back; the size labels in three
// units; the starters of the measuring, text and align tools. Arcs are held to a numpy circumcircle
// and rectangles to shapely's box of their corners; the shapes are found in the frame by pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "PatViewFrame.h"
#include "PatViewWindow.h"
#include "model/ZModel.h"
#include "qorb/Stream.h"

using view2dtest::Frame;
using view2dtest::PatViewWindow;
using view2dtest::RenderAndRead;
using view2dtest::WindowOf;

namespace {

// The numbers, one row per line, that /usr/bin/python3 prints for a script.
std::vector<std::vector<double>> Python(const std::string& script) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("corvane_draw_oracle_" + std::to_string(getpid()) + ".py");
    std::ofstream(file) << script;
    std::vector<std::vector<double>> rows;
    if (FILE* f = popen(("/usr/bin/python3 " + file.string()).c_str(), "r")) {
        char buf[1024];
        while (fgets(buf, sizeof buf, f)) {
            std::istringstream in(buf);
            std::vector<double> row;
            for (double v; in >> v;) row.push_back(v);
            rows.push_back(row);
        }
        pclose(f);
    }
    std::filesystem::remove(file);
    return rows;
}

std::string Num(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

class PatDrawTools : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
        ASSERT_TRUE(w.Open());
        for (int i = 0; i < w.Model()->GetUnwrappedMeshSize() - 1; ++i) w.doc.State().m_EditPieces.push_back(i);
        w.view->ZoomAll();
        Select(drawPiece);
        // Clicks land under the cursor: the snaps have tests of their own.
        w.doc.State().m_bSnap = false;
    }
    void Select(int i) {
        w.Model()->SetSelUnwrappedMeshIdx(i);
        w.Model()->ClearSelUnwrappedMeshIdxArr();
        w.Model()->AddSelUnwrappedMeshIdx(i);
    }
    qorb::CToyMesh& Piece(int i) { return *w.Model()->GetUnwrappedMesh(i); }
    qorb::CToyMesh& Piece() { return Piece(drawPiece); }
    // The window pixel at the middle of piece i's box.
    QPoint Centre() { return Centre(drawPiece); }
    QPoint Centre(int i) {
        const qorb::CToyMesh& p = Piece(i);
        double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
        for (int k = 0; k < p.GetVSize(); ++k) {
            const qorb::Pnt3 c = p.GetV(k).Co2d();
            x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
        }
        const qorb::Pnt3 s = WindowOf(*w.view, qorb::Pnt3((x0 + x1) / 2, (y0 + y1) / 2, 0));
        return QPoint(int(s.x), int(s.y));
    }
    // The model point the view takes for a window pixel.
    qorb::Pnt3 ModelAt(QPoint q) {
        CPatView& v = *w.view;
        v.GetGL().BeginScene();
        v.SetProjection();
        qorb::Pnt3 p = v.GetGL().Conv2Dto3D(q.x(), q.y(), qorb::Pnt3(0, 0, 0));
        v.GetGL().EndScene();
        p.z = 0;
        return p;
    }
    void Move(QPoint at, Qt::MouseButtons held = Qt::NoButton) { w.Mouse(QEvent::MouseMove, Qt::NoButton, at, held); }
    void Click(Qt::MouseButton b, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Move(at);
        w.Mouse(QEvent::MouseButtonPress, b, at, b, mods);
        EXPECT_TRUE(w.StagingEmpty());
        w.Mouse(QEvent::MouseButtonRelease, b, at, Qt::NoButton, mods);
        EXPECT_TRUE(w.StagingEmpty());
    }
    void Left(QPoint at) { Click(Qt::LeftButton, at); }
    void Right(QPoint at) { Click(Qt::RightButton, at); }
    // The piece's splines and line records as our design-file writers make them.
    std::vector<std::string> Records(const qorb::CToyMesh& p) {
        std::vector<std::string> out;
        for (const qorb::CSpline& s : p.m_SplineVarray) {
            qorb::CmemStream m;
            EXPECT_TRUE(s.SaveV100(m));
            out.emplace_back(reinterpret_cast<const char*>(m.data()), m.size());
        }
        for (const qorb::CLineArray2D& l : p.GetLineArr()) {
            qorb::CmemStream m;
            EXPECT_TRUE(l.SaveV100(m));
            out.emplace_back(reinterpret_cast<const char*>(m.data()), m.size());
        }
        return out;
    }
    std::vector<int> LastCodes() {
        const qorb::cvector<int> c = w.History().GetStepCodes(w.History().GetCurrentStep());
        return std::vector<int>(c.begin(), c.end());
    }
    static bool Same(const qorb::Pnt3& a, const qorb::Pnt3& b, double tol = 1e-9) {
        return (a - b).GetLength() <= tol;
    }
    PatViewWindow w;
    int drawPiece = 0;
};

TEST_F(PatDrawTools, LineToolMakesOneStraightSplinePerPairOfClicksAndUndoTakesThemBack) {
    CPatView& v = *w.view;
    qorb::CToyMesh& piece = Piece();
    const std::vector<std::string> before = Records(piece);
    const int n = piece.GetSplineSize(), depth = w.History().GetUndoDepth();
    ASSERT_EQ(piece.GetLineSize(), n);
    v.toolMode = 2;
    const QPoint c = Centre(), A = c, B = c + QPoint(40, 0), C = c + QPoint(40, 30);
    Left(A);
    // The same point again is not taken, though it counts as a click.
    Left(A);
    EXPECT_EQ(v.drawStep, 2);
    EXPECT_EQ(v.drawSpline.size(), 1);
    Left(B);
    Left(C);
    ASSERT_EQ(piece.GetSplineSize(), n + 2);
    ASSERT_EQ(piece.GetLineSize(), n + 2);
    const qorb::Pnt3 ends[3] = {ModelAt(A), ModelAt(B), ModelAt(C)};
    for (int k = 0; k < 2; ++k) {
        const qorb::CSpline& s = piece.GetSpline(n + k);
        EXPECT_EQ(s.GetMode(), 0u);
        EXPECT_EQ(s.GetSplineGenerateMd(), 2);  // the sample's pieces carry seam allowances
        ASSERT_EQ(s.size(), 2);
        EXPECT_TRUE(Same(s.p(0), ends[k]) && Same(s.p(1), ends[k + 1]));
        EXPECT_FALSE(piece.GetLineArr()[size_t(n + k)].segments.empty());
    }
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 2);
    EXPECT_EQ(LastCodes(), std::vector<int>{44});
    // The chain goes on from C, the last segment picked.
    ASSERT_EQ(v.drawSpline.size(), 1);
    EXPECT_TRUE(Same(v.drawSpline.p(0), ends[2]));
    EXPECT_EQ(std::vector<int>(v.selLines.begin(), v.selLines.end()), std::vector<int>{n + 1});
    EXPECT_EQ(v.GetToolMode(), 2);
    // A right click drops the pending start and keeps the tool; a second one ends it.
    Right(C);
    EXPECT_EQ(v.drawSpline.size(), 0);
    EXPECT_EQ(v.GetToolMode(), 2);
    Right(C);
    EXPECT_EQ(v.GetToolMode(), -1);
    v.UnDo();
    v.UnDo();
    EXPECT_EQ(Records(piece), before);
}

TEST_F(PatDrawTools, ALineOnAPieceWithSeamAllowancesIsOneOfThem) {
    CPatView& v = *w.view;
    qorb::CToyMesh& piece = Piece();
    ASSERT_TRUE(piece.HasSeamBoundary());
    for (bool seam : {true, false}) {
        SCOPED_TRACE(seam);
        if (!seam)
            for (qorb::CSpline& s : piece.m_SplineVarray)
                if (s.GetSplineGenerateMd() == 2) s.SetSplineGenerateMd(0);
        ASSERT_EQ(piece.HasSeamBoundary(), seam);
        v.toolMode = 2;
        Left(Centre());
        Left(Centre() + QPoint(30, 10));
        EXPECT_EQ(piece.m_SplineVarray.back().GetSplineGenerateMd(), seam ? 2 : 0);
        Right(Centre());
        Right(Centre());
    }
}

TEST_F(PatDrawTools, SplineToolClosesOnItsFirstPointAndRightReleaseFinishes) {
    CPatView& v = *w.view;
    qorb::CToyMesh& piece = Piece();
    const int n = piece.GetSplineSize(), depth = w.History().GetUndoDepth();
    v.toolMode = 1;
    const QPoint c = Centre(), A = c, B = c + QPoint(50, 0), C = c + QPoint(25, 40);
    Left(A);
    Left(B);
    Left(C);
    // Hovering the first point shows the curve closed; the click on it closes and commits at once.
    Move(A);
    RenderAndRead(v);
    Left(A);
    ASSERT_EQ(piece.GetSplineSize(), n + 1);
    const qorb::CSpline& closed = piece.GetSpline(n);
    EXPECT_EQ(closed.GetMode(), 4u);
    ASSERT_EQ(closed.size(), 3);
    EXPECT_TRUE(Same(closed.p(0), ModelAt(A)) && Same(closed.p(1), ModelAt(B)) && Same(closed.p(2), ModelAt(C)));
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCodes(), std::vector<int>{44});
    EXPECT_EQ(v.GetToolMode(), 1);
    EXPECT_EQ(v.drawSpline.size(), 0);

    // One click and a right release commit nothing and keep the tool.
    Left(A);
    Right(A);
    EXPECT_EQ(piece.GetSplineSize(), n + 1);
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(v.GetToolMode(), 1);
    EXPECT_EQ(v.drawSpline.size(), 0);

    // Alt held at the release keeps the spline being drawn.
    Left(A);
    Left(B);
    w.Key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    Click(Qt::RightButton, B, Qt::AltModifier);
    w.Key(QEvent::KeyRelease, Qt::Key_Alt);
    EXPECT_EQ(v.drawSpline.size(), 2);
    EXPECT_EQ(piece.GetSplineSize(), n + 1);
    // Without Alt the release commits the open curve, even with the pointer resting on its start.
    Move(A);
    RenderAndRead(v);
    v.DrawSplineOnRBUp();
    ASSERT_EQ(piece.GetSplineSize(), n + 2);
    EXPECT_EQ(piece.GetSpline(n + 1).GetMode(), 1u);
    EXPECT_EQ(piece.GetSpline(n + 1).size(), 2);
    // With nothing drawn the release ends the tool.
    Right(A);
    EXPECT_EQ(v.GetToolMode(), -1);
}

TEST_F(PatDrawTools, StartingAnotherToolFinishesTheSplineButKeepsAShape) {
    CPatView& v = *w.view;
    qorb::CToyMesh& piece = Piece();
    const int n = piece.GetSplineSize();
    v.toolMode = 1;
    Left(Centre());
    Left(Centre() + QPoint(30, 20));
    v.OnTool2dDrawRectangle();
    ASSERT_EQ(piece.GetSplineSize(), n + 1);
    EXPECT_EQ(piece.GetSpline(n).size(), 2);
    EXPECT_EQ(v.GetToolMode(), 46);
    // The shape tools keep their state when another tool is asked to end them.
    for (int mode : {46, 47, 48, 49, 58}) {
        SCOPED_TRACE(mode);
        v.toolMode = mode;
        v.rectStarted = v.circleStep = v.arcFirstSet = true;
        v.drawSpline.AddCtrlPt(qorb::Pnt3(1, 2, 0));
        v.selLines.push_back(1);
        v.FreezePatEditing(true, true);
        EXPECT_EQ(v.GetToolMode(), mode);
        EXPECT_TRUE(v.rectStarted && v.circleStep && v.arcFirstSet);
        EXPECT_EQ(v.drawSpline.size(), 1);
        EXPECT_EQ(v.selLines.size(), 1u);
        v.drawSpline.ClearCtrlPt();
        v.selLines.clear();
    }
    EXPECT_EQ(piece.GetSplineSize(), n + 1);
}

TEST_F(PatDrawTools, FreeStrokesBecomeThinnedCurvesClosedWhenTheyEndOnTheirStart) {
    CPatView& v = *w.view;
    qorb::CToyMesh& piece = Piece();
    v.OnTool2dDrawFreehandSpline();
    ASSERT_EQ(v.GetToolMode(), 45);
    for (bool closed : {true, false}) {
        SCOPED_TRACE(closed);
        const int n = piece.GetSplineSize(), depth = w.History().GetUndoDepth();
        const QPoint c = Centre();
        // The stroke starts at the first move after the press; the closed one ends where it started.
        const int steps = closed ? 37 : 18;
        auto at = [&](int k) {
            const double a = 2 * 3.141592653589793 * k / 36;
            return c + QPoint(int(std::lround(60 * std::cos(a))), int(std::lround(60 * std::sin(a))));
        };
        Move(at(0));
        w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, at(0), Qt::LeftButton);
        for (int k = 1; k <= steps; ++k) Move(at(k), Qt::LeftButton);
        const qorb::cvector<qorb::Pnt3> stroke = v.freeSplineTrail;
        ASSERT_EQ(int(stroke.size()), steps);
        w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, at(steps), Qt::NoButton);
        EXPECT_TRUE(w.StagingEmpty());
        ASSERT_EQ(piece.GetSplineSize(), n + 1);
        EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
        EXPECT_EQ(LastCodes(), std::vector<int>{44});
        qorb::CSpline fit;
        ASSERT_TRUE(CPatEditEngine::FitFreeSpline(stroke, fit));
        const qorb::CSpline& s = piece.GetSpline(n);
        EXPECT_EQ(s.GetMode(), closed ? 4u : 1u);
        // Every fitted point is kept, the closed curve's too.
        ASSERT_EQ(s.size(), fit.size());
        for (int k = 0; k < s.size(); ++k) EXPECT_TRUE(Same(s.p(k), fit.p(k), 0)) << k;
        EXPECT_GE(s.size(), 3);
        for (int k = 1; k < s.size(); ++k) EXPECT_GE((s.p(k) - s.p(k - 1)).GetLength(), 1.0);
    }
    Right(Centre());
    EXPECT_EQ(v.GetToolMode(), -1);
    EXPECT_TRUE(v.freeSplineTrail.empty());
}

TEST_F(PatDrawTools, FitFreeSplineThinsJitterAndStraightRuns) {
    qorb::CSpline out;
    EXPECT_FALSE(CPatEditEngine::FitFreeSpline(qorb::cvector<qorb::Pnt3>(), out));
    // Points 0.5 apart on a line, then a corner and a run up: the corner stays, the rest of each run
    // lies in line and goes.
    qorb::cvector<qorb::Pnt3> pts;
    for (int k = 0; k <= 40; ++k) pts.push_back(qorb::Pnt3(0.5 * k, 0, 0));
    for (int k = 1; k <= 40; ++k) pts.push_back(qorb::Pnt3(20, 0.5 * k, 0));
    ASSERT_TRUE(CPatEditEngine::FitFreeSpline(pts, out));
    ASSERT_EQ(out.size(), 3);
    EXPECT_TRUE(Same(out.p(0), qorb::Pnt3(0, 0, 0)));
    EXPECT_TRUE(Same(out.p(1), qorb::Pnt3(20, 0, 0)));
    EXPECT_TRUE(Same(out.p(2), qorb::Pnt3(20, 20, 0)));
    // Points closer than 1.0 go even where the stroke bends.
    qorb::cvector<qorb::Pnt3> zig;
    for (int k = 0; k < 20; ++k) zig.push_back(qorb::Pnt3(0.6 * k, (k % 2) * 0.6, 0));
    ASSERT_TRUE(CPatEditEngine::FitFreeSpline(zig, out));
    for (int k = 1; k + 1 < out.size(); ++k) EXPECT_GE((out.p(k) - out.p(k - 1)).GetLength(), 1.0);
    // Two points are left as fitted.
    qorb::cvector<qorb::Pnt3> two;
    two.push_back(qorb::Pnt3(0, 0, 0));
    two.push_back(qorb::Pnt3(0.2, 0, 0));
    ASSERT_TRUE(CPatEditEngine::FitFreeSpline(two, out));
    EXPECT_EQ(out.size(), 2);
}

TEST_F(PatDrawTools, RectangleAddsItsFourSidesInOrderAsOneStep) {
    CPatView& v = *w.view;
    qorb::CToyMesh& piece = Piece();
    const std::vector<std::string> before = Records(piece);
    const int n = piece.GetSplineSize(), depth = w.History().GetUndoDepth();
    v.rectStarted = true;
    v.OnTool2dDrawRectangle();
    EXPECT_FALSE(v.rectStarted);
    ASSERT_EQ(v.GetToolMode(), 46);
    const QPoint A = Centre() + QPoint(-30, 20), B = A + QPoint(70, -45);
    Left(A);
    ASSERT_TRUE(v.rectStarted);
    // A second corner on the first is refused and the first corner kept.
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, A, Qt::LeftButton);
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, A, Qt::NoButton);
    EXPECT_TRUE(v.rectStarted);
    EXPECT_EQ(piece.GetSplineSize(), n);
    Left(B);
    EXPECT_EQ(v.GetToolMode(), -1);
    ASSERT_EQ(piece.GetSplineSize(), n + 4);
    ASSERT_EQ(piece.GetLineSize(), n + 4);
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCodes(), std::vector<int>{44});
    EXPECT_TRUE(v.selLines.empty());
    const qorb::Pnt3 a = ModelAt(A), c = ModelAt(B);
    const qorb::Pnt3 corners[5] = {a, qorb::Pnt3(c.x, a.y, 0), c, qorb::Pnt3(a.x, c.y, 0), a};
    for (int k = 0; k < 4; ++k) {
        const qorb::CSpline& s = piece.GetSpline(n + k);
        EXPECT_EQ(s.GetMode(), 0u);
        ASSERT_EQ(s.size(), 2);
        EXPECT_TRUE(Same(s.p(0), corners[k]) && Same(s.p(1), corners[k + 1])) << k;
    }
    // The same four sides as shapely's box of the two corners.
    const auto ring = Python("from shapely.geometry import box\nfor x, y in box(" + Num(std::min(a.x, c.x)) + "," +
                             Num(std::min(a.y, c.y)) + "," + Num(std::max(a.x, c.x)) + "," + Num(std::max(a.y, c.y)) +
                             ").exterior.coords: print(repr(x), repr(y))\n");
    ASSERT_EQ(ring.size(), 5u);
    int matched = 0;
    for (size_t e = 0; e + 1 < ring.size(); ++e) {
        const qorb::Pnt3 p(ring[e][0], ring[e][1], 0), q(ring[e + 1][0], ring[e + 1][1], 0);
        for (int k = 0; k < 4; ++k) {
            const qorb::CSpline& s = piece.GetSpline(n + k);
            matched += (Same(s.p(0), p) && Same(s.p(1), q)) || (Same(s.p(0), q) && Same(s.p(1), p));
        }
    }
    EXPECT_EQ(matched, 4);
    v.UnDo();
    EXPECT_EQ(Records(piece), before);
}

TEST_F(PatDrawTools, SizeLabelsReadInTheUsersUnit) {
    CPatView& v = *w.view;
    // Half a millimetre per pixel: 60 by 40 pixels is a rectangle of 30 by 20, a circle of radius 30.
    const QPoint A(150, 300), B = A + QPoint(60, -40), R = A + QPoint(60, 0);
    v.SetViewHeight(v.GetGL().Height() * 0.5);
    v.SetViewHeight(v.GetGL().Height() * 0.5 * 30.0 / (ModelAt(B) - ModelAt(A)).x);
    ASSERT_NEAR((ModelAt(B) - ModelAt(A)).x, 30.0, 1e-4);
    ASSERT_NEAR((ModelAt(B) - ModelAt(A)).y, 20.0, 1e-4);
    const struct {
        int unit;
        const char *rect, *radius;
    } rows[] = {{0, "3.0 x 2.0", "R=3.0"}, {1, "30.0 x 20.0", "R=30.0"}, {2, "1.2 x 0.8", "R=1.2"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.unit);
        w.doc.unit = r.unit;
        v.OnTool2dDrawRectangle();
        Left(A);
        Move(B);
        EXPECT_STREQ(v.sizeLabel.GetString(), r.rect);
        EXPECT_TRUE(Same(v.sizeLabelPos, (ModelAt(A) + ModelAt(B)) * 0.5, 1e-9));
        Right(B);
        EXPECT_EQ(v.GetToolMode(), -1);
        EXPECT_FALSE(v.rectStarted);
        v.OnTool2dDrawCircle();
        Left(A);
        EXPECT_STREQ(v.sizeLabel.GetString(), "R=0.0");
        Move(R);
        EXPECT_STREQ(v.sizeLabel.GetString(), r.radius);
        Right(R);
        EXPECT_EQ(v.GetToolMode(), -1);
        EXPECT_FALSE(v.circleStep);
    }
    // The design's scale divides too.
    w.doc.unit = 0;
    w.doc.State().m_MeshScale = 2.0;
    v.OnTool2dDrawRectangle();
    Left(A);
    Move(B);
    EXPECT_STREQ(v.sizeLabel.GetString(), "1.5 x 1.0");
}

TEST_F(PatDrawTools, CircleIsOneClosedSplineOfTwelvePoints) {
    CPatView& v = *w.view;
    qorb::CToyMesh& piece = Piece();
    const int n = piece.GetSplineSize(), depth = w.History().GetUndoDepth();
    v.OnTool2dDrawRectangle();
    Left(Centre());
    ASSERT_TRUE(v.rectStarted);
    // Starting the circle from a rectangle in progress drops its corner.
    v.OnTool2dDrawCircle();
    EXPECT_FALSE(v.rectStarted);
    ASSERT_EQ(v.GetToolMode(), 47);
    const QPoint C = Centre(), P = C + QPoint(45, 20);
    Left(C);
    ASSERT_TRUE(v.circleStep);
    Move(P);
    // The preview: 13 points, the last on the first.
    ASSERT_EQ(v.drawSpline.size(), 13);
    EXPECT_TRUE(Same(v.drawSpline.p(0), v.drawSpline.p(12)));
    const qorb::Pnt3 centre = ModelAt(C);
    const double radius = (ModelAt(P) - centre).GetLength();
    EXPECT_NEAR(v.circleRadius, radius, 1e-4);
    Left(P);
    EXPECT_EQ(v.GetToolMode(), -1);
    EXPECT_FALSE(v.circleStep);
    ASSERT_EQ(piece.GetSplineSize(), n + 1);
    const qorb::CSpline& s = piece.GetSpline(n);
    EXPECT_EQ(s.GetMode(), 4u);
    ASSERT_EQ(s.size(), 12);
    for (int k = 0; k < 12; ++k) {
        EXPECT_NEAR((s.p(k) - centre).GetLength(), radius, 1e-4);
        EXPECT_NEAR(std::atan2(s.p(k).y - centre.y, s.p(k).x - centre.x), std::remainder(k * 3.141592653589793 / 6, 2 * 3.141592653589793), 1e-9);
    }
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCodes(), std::vector<int>{44});
}

TEST_F(PatDrawTools, ArcPointsLieOnTheCircleThroughItsThreeClicks) {
    CPatView& v = *w.view;
    qorb::CToyMesh& piece = Piece();
    const int n = piece.GetSplineSize(), depth = w.History().GetUndoDepth();
    v.OnTool2dDrawArc();
    ASSERT_EQ(v.GetToolMode(), 48);
    const QPoint c = Centre(), P1 = c + QPoint(-50, 10), P2 = c + QPoint(45, 25), P3 = c + QPoint(5, -40);
    Left(P1);
    ASSERT_TRUE(v.arcFirstSet);
    // A second click on the first point is not taken.
    Left(P1);
    EXPECT_FALSE(v.arcSecondSet);
    Left(P2);
    ASSERT_TRUE(v.arcSecondSet);
    Move(P3);
    EXPECT_GE(v.drawSpline.size(), 5);
    Left(P3);
    EXPECT_EQ(v.GetToolMode(), -1);
    EXPECT_FALSE(v.arcFirstSet || v.arcSecondSet);
    ASSERT_EQ(piece.GetSplineSize(), n + 1);
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCodes(), std::vector<int>{44});
    const qorb::CSpline& s = piece.GetSpline(n);
    EXPECT_EQ(s.GetMode(), 1u);
    const qorb::Pnt3 a = ModelAt(P1), b = ModelAt(P2), d = ModelAt(P3);
    const auto circle = Python(
        "import numpy as np\n"
        "p = np.array([[" + Num(a.x) + "," + Num(a.y) + "],[" + Num(b.x) + "," + Num(b.y) + "],[" + Num(d.x) + "," +
        Num(d.y) + "]])\n"
        "A = 2 * (p[1:] - p[0])\n"
        "r = (p[1:] ** 2).sum(1) - (p[0] ** 2).sum()\n"
        "c = np.linalg.solve(A, r)\n"
        "print(repr(c[0]), repr(c[1]), repr(np.linalg.norm(p[0] - c)))\n");
    ASSERT_EQ(circle.size(), 1u);
    ASSERT_EQ(circle[0].size(), 3u);
    const qorb::Pnt3 centre(circle[0][0], circle[0][1], 0);
    const double radius = circle[0][2];
    ASSERT_GE(s.size(), 5);
    for (int k = 0; k < s.size(); ++k) EXPECT_NEAR((s.p(k) - centre).GetLength(), radius, 1e-9) << k;
    // The arc runs from the first click to the second.
    EXPECT_NEAR((s.p(0) - a).GetLength() * (s.pBack() - b).GetLength() * (s.p(0) - b).GetLength() *
                    (s.pBack() - a).GetLength(), 0, 1e-3);
}

TEST_F(PatDrawTools, ArcWithThreePointsInALineCommitsNothingAndRightClicksStepBack) {
    CPatView& v = *w.view;
    qorb::CToyMesh& piece = Piece();
    const int n = piece.GetSplineSize(), depth = w.History().GetUndoDepth();
    v.OnTool2dDrawArc();
    const QPoint c = Centre(), P1 = c + QPoint(-40, 0), P2 = c + QPoint(40, 0), P3 = c;
    Left(P1);
    Left(P2);
    Move(P3);
    EXPECT_STREQ(v.sizeLabel.GetString(), "R=0.0");
    EXPECT_EQ(v.drawSpline.size(), 0);
    Left(P3);
    EXPECT_EQ(piece.GetSplineSize(), n);
    EXPECT_EQ(w.History().GetUndoDepth(), depth);
    // The tool waits for a third point that makes an arc.
    EXPECT_EQ(v.GetToolMode(), 48);
    EXPECT_TRUE(v.arcFirstSet && v.arcSecondSet);
    Right(P3);
    EXPECT_TRUE(v.arcFirstSet);
    EXPECT_FALSE(v.arcSecondSet);
    EXPECT_EQ(v.GetToolMode(), 48);
    Right(P3);
    EXPECT_FALSE(v.arcFirstSet);
    EXPECT_EQ(v.GetToolMode(), 48);
    Right(P3);
    EXPECT_EQ(v.GetToolMode(), -1);
}

TEST_F(PatDrawTools, StartersToggleAndClearTheMeasurement) {
    CPatView& v = *w.view;
    const struct {
        void (CPatView::*start)();
        int mode;
    } rows[] = {{&CPatView::InitMeasureLengthOfLine, 12}, {&CPatView::InitMeasure2PntDistance, 8},
                {&CPatView::InitMeasureLenPartialSpl, 11}, {&CPatView::InitMeasureArea, 13},
                {&CPatView::InitMeasureAngleOf2Lns, 9},    {&CPatView::InitMeasureAngleOf3Pnts, 10},
                {&CPatView::InitMeasureRuler, 30},         {&CPatView::OnTool2DText, 14},
                {&CPatView::OnTool2DRotateX, 34},          {&CPatView::OnTool2DRotateY, 35},
                {&CPatView::OnTool2dDrawFlounce, 49}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mode);
        (v.*r.start)();
        EXPECT_EQ(v.GetToolMode(), r.mode);
        if (r.mode == 30) {
            EXPECT_TRUE(v.rulerVisible);
        }
        v.measurePointSet[0] = v.measure.pointValid[2] = v.measureShown = true;
        v.measure.linePointSet[1] = true;
        v.measureText = "12.0 ";
        v.rulerState = 2;
        v.alignXShown = true;
        (v.*r.start)();
        EXPECT_EQ(v.GetToolMode(), -1);
        if (r.mode >= 8 && r.mode <= 30 && r.mode != 14) {
            EXPECT_FALSE(v.measurePointSet[0] || v.measure.pointValid[2] || v.measureShown || v.measure.linePointSet[1]);
            EXPECT_TRUE(v.measureText.IsEmpty());
            EXPECT_EQ(v.rulerState, 0);
        }
        if (r.mode == 34 || r.mode == 35) {
            EXPECT_FALSE(v.alignXShown);
        }
    }
    // Picks that a shape tool kept through the end of its tool go when the line-length tool starts.
    v.toolMode = 46;
    v.selLines.push_back(2);
    v.InitMeasureLengthOfLine();
    EXPECT_EQ(v.GetToolMode(), 12);
    EXPECT_TRUE(v.selLines.empty());
    // The flounce tool: a left click does nothing, a right click ends it.
    const int n = Piece().GetSplineSize();
    v.toolMode = -1;
    v.OnTool2dDrawFlounce();
    Left(Centre());
    EXPECT_EQ(v.GetToolMode(), 49);
    EXPECT_EQ(Piece().GetSplineSize(), n);
    Right(Centre());
    EXPECT_EQ(v.GetToolMode(), -1);
}

TEST_F(PatDrawTools, DrawnShapesAreSeenOnThePiece) {
    CPatView& v = *w.view;
    v.showCtrlPoints = false;
    const Frame before = RenderAndRead(v);
    const QPoint c = Centre(), A = c + QPoint(-40, -30), B = c + QPoint(40, 30);
    v.OnTool2dDrawRectangle();
    Left(A);
    Left(B);
    v.OnTool2dDrawCircle();
    Left(c);
    Left(c + QPoint(20, 0));
    const Frame after = RenderAndRead(v, "pat-draw-shapes");
    // At the middle of each side and at the circle's points, a pixel within one of it changed.
    auto changedNear = [&](QPoint q) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (after.At(q.x() + dx, q.y() + dy) != before.At(q.x() + dx, q.y() + dy)) return true;
        return false;
    };
    const QPoint marks[] = {QPoint(c.x(), A.y()), QPoint(c.x(), B.y()), QPoint(A.x(), c.y()), QPoint(B.x(), c.y()),
                            c + QPoint(20, 0), c + QPoint(-20, 0), c + QPoint(0, 20), c + QPoint(0, -20)};
    for (const QPoint& q : marks) EXPECT_TRUE(changedNear(q)) << q.x() << "," << q.y();
    // Away from the shapes nothing changed.
    EXPECT_EQ(after.At(c.x() + 10, c.y() - 1 + 15), before.At(c.x() + 10, c.y() - 1 + 15));
}

TEST_F(PatDrawTools, WithoutACurrentPieceNothingIsDrawn) {
    CPatView& v = *w.view;
    const std::vector<std::string> before = Records(Piece());
    const int depth = w.History().GetUndoDepth();
    w.Model()->SetSelUnwrappedMeshIdx(-1);
    w.Model()->ClearSelUnwrappedMeshIdxArr();
    const QPoint A = Centre(), B = A + QPoint(40, 30);
    // The circle and the arc refuse the click; the rectangle takes a first corner and drops it.
    v.OnTool2dDrawCircle();
    Left(A);
    EXPECT_FALSE(v.circleStep);
    EXPECT_EQ(v.drawStep, 0);
    v.toolMode = -1;
    v.OnTool2dDrawArc();
    Left(A);
    EXPECT_FALSE(v.arcFirstSet);
    v.toolMode = -1;
    v.OnTool2dDrawRectangle();
    Left(A);
    EXPECT_TRUE(v.rectStarted);
    Left(B);
    EXPECT_FALSE(v.rectStarted);
    EXPECT_EQ(v.GetToolMode(), 46);
    // The line tool takes no point; the spline tool takes points and keeps them.
    v.toolMode = 2;
    Left(A);
    EXPECT_EQ(v.drawSpline.size(), 0);
    v.toolMode = 1;
    Left(A);
    Left(B);
    Right(B);
    EXPECT_EQ(v.drawSpline.size(), 2);
    EXPECT_EQ(Records(Piece()), before);
    EXPECT_EQ(w.History().GetUndoDepth(), depth);
}

TEST_F(PatDrawTools, CurveLibraryLaysTheChosenCurveBetweenTwoBoundaryEnds) {
    CPatView& v = *w.view;
    qorb::CToyMesh& piece = Piece();
    // Two ends of the piece's lines far apart, and an inner control point of a line of three or more.
    int far = -1, inner = -1;
    const qorb::Pnt3 first = piece.GetSpline(0).p(0);
    double best = 0;
    for (int k = 0; k < piece.GetSplineSize(); ++k) {
        const qorb::CSpline& s = piece.GetSpline(k);
        if (piece.IsSeamBoundarySpl(k)) continue;
        if ((s.pBack() - first).GetLength() > best) best = (s.pBack() - first).GetLength(), far = k;
        if (s.size() >= 3 && inner < 0) inner = k;
    }
    ASSERT_GE(far, 0);
    ASSERT_GE(inner, 0);
    auto pixelOf = [&](const qorb::Pnt3& p) {
        const qorb::Pnt3 q = WindowOf(v, p);
        return QPoint(int(std::lround(q.x)), int(std::lround(q.y)));
    };
    const QPoint A = pixelOf(first), B = pixelOf(piece.GetSpline(far).pBack());
    const QPoint I = pixelOf(piece.GetSpline(inner).p(1));
    const int n = piece.GetSplineSize(), depth = w.History().GetUndoDepth();
    auto reset = [&] {
        v.toolMode = 58;
        v.curvePickSpline = v.curvePickPiece = v.curvePickVertex = -1;
        Select(drawPiece);
    };
    // Without a chosen curve two ends lay nothing.
    reset();
    Left(A);
    EXPECT_EQ(v.curvePickPiece, drawPiece);
    Left(B);
    EXPECT_EQ(piece.GetSplineSize(), n);
    // An inner control point is no end.
    reset();
    Left(I);
    EXPECT_EQ(v.curvePickPiece, -1);
    // The library curve: an S of five points, 40 long from end to end.
    auto chosen = std::make_unique<qorb::CSpline>();
    chosen->ChangeMode(1);
    for (int k = 0; k <= 4; ++k) chosen->AddCtrlPt(qorb::Pnt3(10.0 * k, k % 2 ? 5.0 : 0.0, 0));
    v.alignCurveSource = std::move(chosen);
    // The same end twice is too short a span.
    reset();
    Left(A);
    Left(A);
    EXPECT_EQ(piece.GetSplineSize(), n);
    EXPECT_EQ(v.GetToolMode(), 58);
    // An end on another piece replaces the first end.
    reset();
    Left(A);
    Select(drawPiece + 1);
    const qorb::CSpline& other = Piece(drawPiece + 1).GetSpline(0);
    Left(pixelOf(other.p(0)));
    EXPECT_EQ(v.curvePickPiece, drawPiece + 1);
    EXPECT_TRUE(Same(v.arcPoint1, other.p(0), 1e-9));
    EXPECT_EQ(piece.GetSplineSize(), n);
    // A curve whose ends meet has no chord to fit: nothing is laid.
    v.alignCurveSource->AddCtrlPt(v.alignCurveSource->p(0));
    reset();
    Left(A);
    Left(B);
    EXPECT_EQ(piece.GetSplineSize(), n);
    v.alignCurveSource->DelCtrlPt(v.alignCurveSource->size() - 1);
    // Two ends of the one piece: the curve is fitted between them as one step.
    reset();
    Left(A);
    Left(B);
    ASSERT_EQ(piece.GetSplineSize(), n + 1);
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCodes(), std::vector<int>{44});
    EXPECT_EQ(v.GetToolMode(), -1);
    EXPECT_EQ(v.curvePickPiece, -1);
    const qorb::CSpline& laid = piece.GetSpline(n);
    ASSERT_EQ(laid.size(), 5);
    const qorb::Pnt3 a = first, b = piece.GetSpline(far).pBack();
    EXPECT_TRUE((Same(laid.p(0), a, 1e-4) && Same(laid.pBack(), b, 1e-4)) ||
                (Same(laid.p(0), b, 1e-4) && Same(laid.pBack(), a, 1e-4)));
}

} // namespace
