// Dragging a notch on a cut line in the 2D view, on two pieces sewn along one seam of a flat model:
// the model's 3D view puts the notch on the seam, the select tool drags it along the piece's lines
// with real mouse events, and the model's notch follows. The new place is held to outside oracles:
// its ratio to shapely's LineString.project (normalized) on the line's polyline, its faces and
// weights to matplotlib's TrapezoidMapTriFinder on the flattened faces, its 3D point to the seam;
// the V, the corner bisector and the ends of the line; the drag and its undo through the history.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PatViewFrame.h"
#include "PatViewWindow.h"
#include "core/mesh/GeoAngles.h"
#include "model/ZModel.h"
#include "qorb/Stream.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/edit3d/ScreenProjection.h"
#include "ui/edit3d/tests/NotchSeamFixture.h"

using qorb::Pnt3;
using view2dtest::PatViewWindow;
using view2dtest::WindowOf;

namespace {

constexpr double kSeamX = 5;

// A flat square of 200 x 200 in z = 0, 20 x 20 cells of two triangles, facing the front view; or
// lifted to z = height(x, y).
qorb::ZBaseMesh FlatGrid(double (*height)(double, double) = nullptr) {
    qorb::ZBaseMesh m;
    const int n = 20;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            qorb::ZVert v;
            const double x = -100 + i * 10.0, y = -100 + j * 10.0;
            v.Co3d() = Pnt3(x, y, height ? height(x, y) : 0);
            v.Co2d() = v.Co3d();
            m.SetV(v);
        }
    auto at = [&](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            qorb::ZFace a, b;
            a.SetVertex(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            b.SetVertex(at(i, j), at(i + 1, j + 1), at(i, j + 1));
            m.SetF(a);
            m.SetF(b);
        }
    m.CreateEdgeInfoOfMesh();
    m.ComputeNormals(false, true);
    return m;
}

int FaceAt(const qorb::ZBaseMesh& m, double x, double y) {
    for (int f = 0; f < m.GetFSize(); ++f) {
        const qorb::ZFace& F = m.GetF(f);
        const Pnt3 &a = m.GetV(F.GetIndex(0)).Co3d(), &b = m.GetV(F.GetIndex(1)).Co3d(), &c = m.GetV(F.GetIndex(2)).Co3d();
        auto side = [&](const Pnt3& p, const Pnt3& q) { return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x); };
        if (side(a, b) >= 0 && side(b, c) >= 0 && side(c, a) >= 0) return f;
    }
    return -1;
}

bool HavePython() {
    return std::system("/usr/bin/python3 -c 'import shapely.geometry, matplotlib.tri' 2>/dev/null") == 0;
}

// Runs a script and gives its output lines; empty on failure.
std::vector<std::string> RunPython(const std::string& script, const std::string& dir, const char* name) {
    const std::string path = dir + "/" + name;
    std::ofstream(path) << script;
    std::vector<std::string> out;
    FILE* p = popen(("/usr/bin/python3 '" + path + "' 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[1024];
    while (fgets(buf, sizeof buf, p)) out.push_back(buf);
    if (pclose(p) != 0) out.clear();
    return out;
}

// The piece's notch records as the design file holds them.
std::string Saved(const qorb::CToyMesh& p) {
    qorb::CmemStream s;
    for (const qorb::CNotch3D& n : p.m_Notch3D) n.SaveV100(s);
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

class PatNotchDrag : public ::testing::Test {
protected:
    void SetUp() override {
        auto model = std::make_unique<qorb::ZModel>();
        model->SetZModelMesh(FlatGrid());
        w.doc.State().AdoptModel(std::move(model));
        w.doc.BindViewsToDesign();
        w.modelView->SetStandardView(0);
        w.modelView->ZoomToModel();
        // The model's border well inside the 3D window: its picks place the notches there.
        w.modelView->SetViewSize(w.modelView->GetViewSize() * 1.5);
        // The seam x = 5 on the model, and the two halves as pieces along it.
        Pnt3 B(kSeamX, 100, 0);
        int fB = FaceAt(M().Get3DMesh(), kSeamX, 99.9);
        ASSERT_TRUE(E3().CreateStraightCLine(FaceAt(M().Get3DMesh(), kSeamX, -99.9), Pnt3(kSeamX, -100, 0), fB, B, B, 0, 0,
                                             false, Pnt3()));
        seam = int(M().GetCutLine().GetCLineSize()) - 1;
        notchfix::SeamPlane plane{Pnt3(kSeamX, 0, 0), Pnt3(1, 0, 0), Pnt3(0, 1, 0), 0};
        notchfix::AddSeamPieces(M(), plane, Seam(), 1);
        ASSERT_EQ(M().GetUnwrappedMeshSize(), 3);
        // Each piece's lines as splines: the seam (line 0, the trace's own polyline) and the two
        // sides that meet it square at its ends.
        for (int k = 0; k < 2; ++k) {
            qorb::CToyMesh& p = *M().GetUnwrappedMesh(k);
            const auto& segs = p.GetLine(0).segments;
            ASSERT_FALSE(segs.empty());
            const Pnt3 a(segs.front().x, segs.front().y, 0), b(segs.back().z, segs.back().w, 0);
            qorb::CSpline seamSpline;
            seamSpline.AddCtrlPt(a);
            seamSpline.AddCtrlPt(b);
            seamSpline.ChangeMode(0);
            p.GetSplineVarray().push_back(seamSpline);
            for (const Pnt3& e : {b, a}) {
                qorb::CSpline side;
                side.AddCtrlPt(e);
                side.AddCtrlPt(Pnt3(e.x, k == 0 ? -100 : 90, 0));
                side.ChangeMode(0);
                qorb::CLineArray2D line;
                p.ConvertSpl2Lines(side, line);
                p.GetSplineVarray().push_back(side);
                p.GetLineArr().push_back(line);
            }
        }
        // A notch on the seam at y = 23, put there by the 3D view, its step recorded.
        CScreenProjection proj;
        double x = 0, y = 0, d = 0;
        ASSERT_TRUE(proj.Capture(w.modelView) && proj.Project(Pnt3(kSeamX, 23, 0), x, y, d));
        ASSERT_TRUE(E3().MoveNotchAlongCLine(int(x), int(y), Seam(), 2, 3, true));
        E3().RecordNotchStep(6);
        for (int i = 0; i < 2; ++i) ASSERT_EQ(M().GetUnwrappedMesh(i)->m_Notch3D.size(), 1u);
        for (int i = 0; i < 2; ++i) w.doc.State().m_EditPieces.push_back(M().GetUnwrappedMesh(i)->m_MeshId);
        Select(0);
        ASSERT_TRUE(w.view->IsActive());
    }
    // Piece k becomes the current one, framed at 2.5 pixels a unit or so.
    void Select(int k) {
        piece = k;
        M().SetSelUnwrappedMeshIdx(k);
        M().ClearSelUnwrappedMeshIdxArr();
        M().AddSelUnwrappedMeshIdx(k);
        if (k == 0) w.view->ZoomInRegion(Pnt3(-110, -110, 0), Pnt3(110, 10, 0));
        else w.view->ZoomInRegion(Pnt3(-110, -10, 0), Pnt3(110, 110, 0));
        const auto& segs = Piece().GetLine(0).segments;
        start = Pnt3(segs.front().x, segs.front().y, 0);
        end = Pnt3(segs.back().z, segs.back().w, 0);
    }
    CModelEditEngine& E3() { return w.modelView->GetEditEngine(); }
    qorb::ZModel& M() { return *w.Model(); }
    qorb::CToyMesh& Piece() { return *M().GetUnwrappedMesh(piece); }
    const qorb::C3DLine& Seam() { return M().GetCutLine().GetCLine(unsigned(seam)); }
    qorb::CNotch3D& Notch() { return Piece().m_Notch3D[0]; }
    QPoint At(const Pnt3& p) {
        const Pnt3 s = WindowOf(*w.view, Pnt3(p.x, p.y, 0));
        return QPoint(int(std::lround(s.x)), int(std::lround(s.y)));
    }
    // Presses on the notch's V, drags to the points and releases at the last.
    void DragNotch(const std::vector<QPoint>& path) {
        const Pnt3 grip = (Notch().pts2D[0] * 2.0 + Notch().pts2D[1] + Notch().pts2D[2]) * 0.25;
        const QPoint from = At(grip);
        w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, from, Qt::LeftButton);
        ASSERT_EQ(w.view->selNotch, 0);
        for (const QPoint& q : path) w.Mouse(QEvent::MouseMove, Qt::NoButton, q, Qt::LeftButton);
        w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, path.back());
    }
    double PerPixel() { return 2 * w.view->GetViewSize() / w.view->GetGL().Width(); }

    PatViewWindow w;
    int seam = -1, piece = 0;
    Pnt3 start, end;
};

TEST_F(PatNotchDrag, TheDraggedNotchSitsOnTheLineWhereTheOraclesPutItAndOnTheModel) {
    if (!HavePython()) GTEST_SKIP() << "python3 with shapely and matplotlib";
    const std::string before = Saved(Piece());
    const int depth = w.History().GetUndoDepth();
    const Pnt3 target(-43, 0, 0);
    DragNotch({At(target + Pnt3(0, 6, 0)), At(target + Pnt3(0, 2, 0))});
    const qorb::CNotch3D n = Notch();
    // Drawn where it now is: the notch's red V at the new tip, none left at the old one.
    const view2dtest::Frame f = view2dtest::RenderAndRead(*w.view, "notch_drag_seam");
    auto redNear = [&](const Pnt3& p) {
        const QPoint q = At(p);
        int red = 0;
        for (int y = q.y() - 3; y <= q.y() + 3; ++y)
            for (int x = q.x() - 3; x <= q.x() + 3; ++x) {
                const std::uint32_t c = f.At(x, y);
                red += (c >> 16) > 0xC0 && ((c >> 8) & 0xFF) < 0x40 && (c & 0xFF) < 0x40;
            }
        return red;
    };
    EXPECT_GT(redNear((n.pts2D[0] + n.pts2D[1]) * 0.5), 0);
    EXPECT_EQ(redNear(Pnt3(23.5, -3, 0)), 0);
    // The tip on the seam under the cursor, the V 30 degrees wide with arms of the record's length,
    // opening into the piece as before.
    EXPECT_EQ(n.id2D, 0);
    EXPECT_NEAR(n.pts2D[0].y, 0, 1e-9);
    EXPECT_NEAR(n.pts2D[0].x, target.x, PerPixel());
    const Pnt3 a1 = n.pts2D[1] - n.pts2D[0], a2 = n.pts2D[2] - n.pts2D[0];
    EXPECT_NEAR(ComputeAngleOf2Vectors(a1, a2), 2 * 0.2617993877991494, 1e-9);
    EXPECT_NEAR(a1.GetLength(), n.length, 1e-9);
    EXPECT_NEAR(a2.GetLength(), n.length, 1e-9);
    EXPECT_LT(n.pts2D[1].y, 0);
    EXPECT_LT(n.pts2D[2].y, 0);
    // Mid-segment: the V opens square to the seam, into the piece.
    EXPECT_NEAR(ComputeAngleOf2Vectors((n.pts2D[1] + n.pts2D[2]) * 0.5 - n.pts2D[0], Pnt3(0, -1, 0)), 0, 1e-9);
    // One step, code 8, and nothing left staged.
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(w.History().GetStepCodes(w.History().GetCurrentStep()).size(), 1u);
    EXPECT_EQ(w.History().GetStepCodes(w.History().GetCurrentStep())[0], 8);
    EXPECT_TRUE(w.StagingEmpty());

    // The oracles: shapely for the ratio, matplotlib for the faces and weights.
    const qorb::CToyMesh& p = Piece();
    std::ostringstream py;
    py.precision(17);
    py << "from shapely.geometry import LineString, Point\n"
          "import numpy as np\nfrom matplotlib.tri import Triangulation, TrapezoidMapTriFinder\n"
          "line = LineString([";
    const auto& segs = p.GetLine(0).segments;
    py << "(" << segs[0].x << "," << segs[0].y << "),";
    for (const qorb::Pnt4& g : segs) py << "(" << g.z << "," << g.w << "),";
    py << "])\nprint(repr(line.project(Point(" << n.pts2D[0].x << "," << n.pts2D[0].y << "), normalized=True)))\nx = [";
    for (int v = 0; v < p.GetVSize(); ++v) py << p.GetV(v).Co2d().x << ",";
    py << "]\ny = [";
    for (int v = 0; v < p.GetVSize(); ++v) py << p.GetV(v).Co2d().y << ",";
    py << "]\nt = [";
    for (int f = 0; f < p.GetFSize(); ++f)
        py << "(" << p.GetF(f).GetIndex(0) << "," << p.GetF(f).GetIndex(1) << "," << p.GetF(f).GetIndex(2) << "),";
    py << "]\ntri = Triangulation(x, y, t)\nfind = TrapezoidMapTriFinder(tri)\nfor q in [";
    for (const Pnt3& q : n.pts2D) py << "(" << q.x << "," << q.y << "),";
    py << "]:\n    f = int(find(q[0], q[1]))\n    if f < 0:\n        print(f, 0, 0, 0)\n        continue\n"
          "    A = np.array([[x[k] for k in t[f]], [y[k] for k in t[f]], [1, 1, 1]])\n"
          "    w = np.linalg.solve(A, np.array([q[0], q[1], 1]))\n"
          "    print(f, repr(w[0]), repr(w[1]), repr(w[2]))\n";
    const auto dir = std::filesystem::temp_directory_path() / ("notch_drag_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::vector<std::string> out = RunPython(py.str(), dir.string(), "oracle.py");
    std::filesystem::remove_all(dir);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_NEAR(n.ratio, std::stod(out[0]), 1e-9);
    for (int m = 0; m < 3; ++m) {
        std::istringstream s(out[size_t(m) + 1]);
        int face = -2;
        double w0 = 0, w1 = 0, w2 = 0;
        s >> face >> w0 >> w1 >> w2;
        SCOPED_TRACE(m);
        if (face < 0) {
            // Only the tip, on the outline, may fall between the finder's faces.
            EXPECT_EQ(m, 0);
            continue;
        }
        if (face == n.faces[m]) {
            EXPECT_NEAR(n.bary[m].x, w0, 1e-9);
            EXPECT_NEAR(n.bary[m].y, w1, 1e-9);
            EXPECT_NEAR(n.bary[m].z, w2, 1e-9);
        } else {
            // A point on an edge lies in both faces: ours must hold it too.
            EXPECT_EQ(m, 0);
            EXPECT_GE(std::min({n.bary[m].x, n.bary[m].y, n.bary[m].z}), -1e-9);
        }
    }
    // Every face holds its corner's weights, both the 2D ones and the model's.
    for (int m = 0; m < 3; ++m) {
        EXPECT_GE(std::min({n.bary[m].x, n.bary[m].y, n.bary[m].z}), -1e-9) << m;
        EXPECT_GE(std::min({n.uvw[m].x, n.uvw[m].y, n.uvw[m].z}), -1e-6) << m;
        EXPECT_NEAR(n.uvw[m].x + n.uvw[m].y + n.uvw[m].z, 1, 1e-9) << m;
    }
    // The round trip: the tip's face and weights give the 3D point of the seam it was dragged to,
    // and the model's notch lines start there.
    const Pnt3 tip3D = notchfix::PointOn(p, n.faces[0], n.bary[0]);
    EXPECT_NEAR(tip3D.x, kSeamX, 1e-9);
    EXPECT_NEAR(tip3D.y, n.pts2D[0].x, 1e-9);
    ASSERT_FALSE(n.lines.empty());
    EXPECT_NEAR((n.lines[0].cpt[0] - tip3D).GetLength(), 0, 1e-6);

    // Undo and redo give the records back exactly.
    const std::string after = Saved(Piece());
    w.view->UnDo();
    EXPECT_EQ(Saved(Piece()), before);
    w.view->ReDo();
    EXPECT_EQ(Saved(Piece()), after);
}

TEST_F(PatNotchDrag, AtTheLinesEndsTheRatioIsZeroOrOneAndTheVOpensAlongTheCornersBisector) {
    // The end of the seam at the model's y = 100, the end of the piece's line and then, with the line
    // turned round, its start. Past it the cursor's foot is the end itself, where a side meets the
    // seam square.
    qorb::CToyMesh& p = Piece();
    ASSERT_GT(end.x, start.x);
    const Pnt3 corner = end, other = start, side(end.x, -100, 0);
    for (int turned = 0; turned < 2; ++turned) {
        SCOPED_TRACE(turned);
        if (turned) {
            auto& segs = p.GetLine(0).segments;
            std::reverse(segs.begin(), segs.end());
            for (qorb::Pnt4& g : segs) g = qorb::Pnt4(g.z, g.w, g.x, g.y);
            // Its side is found again when the press picks the notch.
            p.GetLine(0).direction = -1;
            qorb::CSpline& spl = p.GetSplineVarray()[0];
            const Pnt3 a = spl.p(0), b = spl.p(1);
            spl.SetCtrlPt(0, b);
            spl.SetCtrlPt(1, a);
        }
        const Pnt3 out = (corner - other) * (1.0 / (corner - other).GetLength());
        const Pnt3 beyond = corner + out * (1.5 * PerPixel());
        DragNotch({At(beyond + (side - corner) * 0.05), At(beyond)});
        const qorb::CNotch3D& n = Notch();
        EXPECT_EQ(n.id2D, 0);
        EXPECT_DOUBLE_EQ(n.ratio, turned ? 0.0 : 1.0);
        EXPECT_EQ(n.pts2D[0].x, corner.x);
        EXPECT_EQ(n.pts2D[0].y, corner.y);
        // The bisector of the seam and the side, into the piece, the arms 30 degrees apart.
        const Pnt3 u0 = other - corner, u1 = side - corner;
        const Pnt3 bis = u0 * (1 / u0.GetLength()) + u1 * (1 / u1.GetLength());
        const Pnt3 open = (n.pts2D[1] + n.pts2D[2]) * 0.5 - n.pts2D[0];
        EXPECT_NEAR(ComputeAngleOf2Vectors(open, bis), 0, 1e-9);
        EXPECT_NEAR(ComputeAngleOf2Vectors(n.pts2D[1] - n.pts2D[0], n.pts2D[2] - n.pts2D[0]), 2 * 0.2617993877991494, 1e-9);
        // The model's notch at the seam's end either way round.
        const Pnt3 tip3D = notchfix::PointOn(p, n.faces[0], n.bary[0]);
        EXPECT_NEAR((tip3D - Pnt3(kSeamX, 100, 0)).GetLength(), 0, 1e-9)
            << tip3D.x << " " << tip3D.y << " face " << n.faces[0] << " " << n.bary[0].x << " " << n.bary[0].y << " " << n.bary[0].z;
        // Its 3D legs start where the model's notch tool puts them, a hundredth inside the border.
        ASSERT_FALSE(n.lines.empty());
        EXPECT_NEAR((n.lines[0].cpt[0] - Pnt3(kSeamX, 100, 0)).GetLength(), 0, 0.011);
    }
}

// A side that starts within 1e-6 of the seam's end meets it there, and the V at the end opens along
// the corner's bisector; a side that starts 2e-6 away does not, and the V opens square to the seam.
TEST_F(PatNotchDrag, AtAJunctionWhoseEndsLieMoreThanAMillionthApartTheVOpensSquareToTheSegment) {
    qorb::CToyMesh& p = Piece();
    ASSERT_GT(end.x, start.x);
    const Pnt3 side(end.x, -100, 0);
    ASSERT_NEAR((p.GetSplineVarray()[1].p(0) - end).GetLength(), 0, 0);
    struct Row {
        double apart;
        bool corner;
    } rows[] = {{0.5e-6, true}, {2e-6, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.apart);
        p.GetSplineVarray()[1].SetCtrlPt(0, end + Pnt3(0, -r.apart, 0));
        const Pnt3 out = (end - start) * (1.0 / (end - start).GetLength());
        const Pnt3 beyond = end + out * (1.5 * PerPixel());
        DragNotch({At(beyond + (side - end) * 0.05), At(beyond)});
        const qorb::CNotch3D& n = Notch();
        EXPECT_EQ(n.id2D, 0);
        EXPECT_EQ(n.pts2D[0].x, end.x);
        EXPECT_EQ(n.pts2D[0].y, end.y);
        EXPECT_DOUBLE_EQ(n.ratio, 1.0);
        const Pnt3 u0 = start - end, u1 = side - end;
        const Pnt3 bisector = u0 * (1 / u0.GetLength()) + u1 * (1 / u1.GetLength());
        const Pnt3 open = (n.pts2D[1] + n.pts2D[2]) * 0.5 - n.pts2D[0];
        EXPECT_NEAR(ComputeAngleOf2Vectors(open, r.corner ? bisector : Pnt3(0, -1, 0)), 0, 1e-9);
        EXPECT_NEAR(ComputeAngleOf2Vectors(n.pts2D[1] - n.pts2D[0], n.pts2D[2] - n.pts2D[0]), 2 * 0.2617993877991494, 1e-9);
        EXPECT_NEAR((notchfix::PointOn(p, n.faces[0], n.bary[0]) - Pnt3(kSeamX, 100, 0)).GetLength(), 0, 1e-9);
        EXPECT_TRUE(w.StagingEmpty());
    }
}

// A notch dropped on an interior control point of its line: its tip on the point, the V along the
// bisector of the point's neighbours, or, where they run on almost straight (above 175 degrees), square
// to the first neighbour's direction. The seam's spline gets a control point under the cursor's foot
// and an end turned so that the corner there has the row's angle.
TEST_F(PatNotchDrag, OnAnInteriorControlPointTheVTakesTheBisectorUpTo175DegreesAndGoesSquareAbove) {
    qorb::CToyMesh& p = Piece();
    const Pnt3 along = start + (end - start) * 0.7;
    const QPoint cursor = At(along) + QPoint(0, 2);
    Pnt3 foot;
    int segment = -1;
    ASSERT_TRUE(w.view->GetEditEngine().SnapToSplineLine(CPoint(cursor.x(), cursor.y()), &p, 0, foot, segment, false));
    foot.z = 0;
    struct Row {
        double degrees;
        bool bisector;
    } rows[] = {{174, true}, {176, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.degrees);
        const Pnt3 u0 = (start - foot) * (1 / (start - foot).GetLength());
        const double a = r.degrees * M_PI / 180;
        const Pnt3 u1(u0.x * std::cos(a) - u0.y * std::sin(a), u0.x * std::sin(a) + u0.y * std::cos(a), 0);
        qorb::CSpline bent;
        bent.AddCtrlPt(start);
        bent.AddCtrlPt(foot);
        bent.AddCtrlPt(foot + u1 * (end - foot).GetLength());
        bent.ChangeMode(0);
        p.GetSplineVarray()[0] = bent;
        ASSERT_NEAR(ComputeAngleOf2Vectors(u0, u1), a, 1e-9);
        const int depth = w.History().GetUndoDepth();
        DragNotch({cursor + QPoint(-6, 0), cursor});
        const qorb::CNotch3D& n = Notch();
        EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
        EXPECT_EQ(n.id2D, 0);
        EXPECT_EQ(n.pts2D[0].x, foot.x);
        EXPECT_EQ(n.pts2D[0].y, foot.y);
        const Pnt3 bisector = u0 + u1, square(u0.y, -u0.x, 0);
        const Pnt3 want = r.bisector ? bisector : square, other = r.bisector ? square : bisector;
        const Pnt3 open = (n.pts2D[1] + n.pts2D[2]) * 0.5 - n.pts2D[0];
        // Either way round (the piece's side of the line decides), but along that direction.
        EXPECT_NEAR(std::min(ComputeAngleOf2Vectors(open, want), ComputeAngleOf2Vectors(open, want * -1.0)), 0, 1e-9);
        EXPECT_GT(std::min(ComputeAngleOf2Vectors(open, other), ComputeAngleOf2Vectors(open, other * -1.0)), 0.01)
            << "the rows tell the two rules apart";
        EXPECT_LT(n.pts2D[1].y + n.pts2D[2].y, 0) << "into the piece";
        EXPECT_NEAR(ComputeAngleOf2Vectors(n.pts2D[1] - n.pts2D[0], n.pts2D[2] - n.pts2D[0]), 2 * 0.2617993877991494, 1e-9);
        // The tip is on the seam, and the model's notch is there.
        const Pnt3 tip3D = notchfix::PointOn(p, n.faces[0], n.bary[0]);
        EXPECT_NEAR(tip3D.x, kSeamX, 1e-9);
        EXPECT_NEAR(tip3D.y, foot.x, 1e-9);
        EXPECT_TRUE(w.StagingEmpty());
    }
}

TEST_F(PatNotchDrag, AMoveTheModelRefusesLeavesTheNotchAsItWas) {
    // The seam's cut line gone from the model: the new place cannot be carried over.
    const std::string before = Saved(Piece());
    const int depth = w.History().GetUndoDepth();
    M().GetCutLine().clines[unsigned(seam)].id += 1000;
    DragNotch({At(Pnt3(-40, 4, 0)), At(Pnt3(-43, 1, 0))});
    M().GetCutLine().clines[unsigned(seam)].id -= 1000;
    EXPECT_EQ(Saved(Piece()), before);
    EXPECT_EQ(w.History().GetUndoDepth(), depth);
    EXPECT_TRUE(w.StagingEmpty());
}

// A press on a notch whose line the piece does not hold (a record left by an edit of the lines) picks
// the notch but reports false and writes no lengths; on a line of the piece it writes both parts.
TEST_F(PatNotchDrag, ANotchOnALineThePieceDoesNotHoldIsPickedWithoutLengths) {
    const Pnt3 grip = (Notch().pts2D[0] * 2.0 + Notch().pts2D[1] + Notch().pts2D[2]) * 0.25;
    const QPoint q = At(grip);
    const CPoint at(q.x(), q.y());
    const int lines = Piece().GetLineSize();
    const int own = Notch().id2D;
    ASSERT_GE(own, 0);
    ASSERT_LT(own, lines);
    const Pnt3 unset(-7, -7, -7);
    for (int line : {lines, lines + 3, -1}) {
        Notch().id2D = line;
        w.view->segmentLength1 = w.view->segmentLength2 = -7.0f;
        w.view->segmentLengthPos[0] = w.view->segmentLengthPos[1] = unset;
        EXPECT_FALSE(w.view->DefaultSelOnLBDown(at)) << line;
        EXPECT_EQ(w.view->selNotch, 0) << line;
        EXPECT_EQ(w.view->segmentLength1, -7.0f) << line;
        EXPECT_EQ(w.view->segmentLength2, -7.0f) << line;
        for (const Pnt3& p : w.view->segmentLengthPos) EXPECT_EQ((p - unset).GetLength(), 0) << line;
        EXPECT_TRUE(w.view->DefaultSelOnLBUp(at));
    }
    Notch().id2D = own;
    EXPECT_TRUE(w.view->DefaultSelOnLBDown(at));
    EXPECT_EQ(w.view->selNotch, 0);
    const double L = Piece().ObtainLengthOfSelLine(own);
    EXPECT_NEAR(w.view->segmentLength1, Notch().ratio * L, 1e-3);
    EXPECT_NEAR(w.view->segmentLength1 + w.view->segmentLength2, L, 1e-3);
    EXPECT_TRUE(w.view->DefaultSelOnLBUp(at));
    EXPECT_TRUE(w.StagingEmpty());
}

// A record naming a face the piece lacks is not dragged, though the model would take the new place:
// nothing changes, nothing is staged or recorded.
TEST_F(PatNotchDrag, ANotchOnAFaceThePieceLacksIsNotDragged) {
    const QPoint to = At(Pnt3(-43, 1, 0));
    for (int bad : {-1, Piece().GetFSize()}) {
        SCOPED_TRACE(bad);
        const int kept = Notch().faces[2];
        Notch().faces[2] = bad;
        const std::string before = Saved(Piece());
        const int depth = w.History().GetUndoDepth();
        w.view->leftDown = true;
        w.view->lastLeftDown = CPoint(At(Notch().pts2D[0]).x(), At(Notch().pts2D[0]).y());
        EXPECT_FALSE(w.view->MoveNotchOnMouseMove(CPoint(to.x(), to.y()), 0));
        EXPECT_EQ(Saved(Piece()), before);
        EXPECT_FALSE(w.view->notchMoving);
        EXPECT_TRUE(w.StagingEmpty());
        w.view->DefaultSelOnLBUp(CPoint(to.x(), to.y()));
        w.view->leftDown = false;
        EXPECT_EQ(w.History().GetUndoDepth(), depth);
        EXPECT_FALSE(w.view->dragStep.IsOpen());
        Notch().faces[2] = kept;
    }
    // The same move with the record's own faces goes through.
    w.view->leftDown = true;
    w.view->lastLeftDown = CPoint(At(Notch().pts2D[0]).x(), At(Notch().pts2D[0]).y());
    EXPECT_TRUE(w.view->MoveNotchOnMouseMove(CPoint(to.x(), to.y()), 0));
    w.view->DefaultSelOnLBUp(CPoint(to.x(), to.y()));
    w.view->leftDown = false;
}

// A low tent over the square, cut by the plane z = 9 along the diamond |x| + |y| = 55 (no vertex on
// it): the part above is one piece bounded by a single closed line, the seam of a closed cut line of
// the model, which starts and ends at the diamond's bottom corner.
double Tent(double x, double y) { return 0.2 * (100 - std::abs(x) - std::abs(y)); }
constexpr double kRingLevel = 9;

class PatNotchDragRing : public PatNotchDrag {
protected:
    void SetUp() override {
        auto model = std::make_unique<qorb::ZModel>();
        model->SetZModelMesh(FlatGrid(Tent));
        w.doc.State().AdoptModel(std::move(model));
        w.doc.BindViewsToDesign();
        w.modelView->SetStandardView(0);
        w.modelView->ZoomToModel();
        w.modelView->SetViewSize(w.modelView->GetViewSize() * 1.5);
        const qorb::ZBaseMesh& mesh = M().Get3DMesh();
        const Pnt3 from = corner + Pnt3(0, 0, kRingLevel);
        notchfix::SeamPlane plane{Pnt3(0, 0, kRingLevel), Pnt3(0, 0, 1), Pnt3(1, 0, 0), 0, Pnt3(0, 1, 0), &from};
        // The piece's own seam first (its father set below), then the model's line along the same
        // points, each segment in the model face holding its middle.
        qorb::C3DLine none;
        std::unique_ptr<qorb::CToyMesh> made(notchfix::MakeSeamPiece(mesh, plane, none, 1, 1));
        const std::vector<Pnt3> ring = notchfix::Polyline(made->Get3DCline().GetCLine(0));
        ASSERT_GT(ring.size(), 8u);
        ASSERT_NEAR((ring.front() - ring.back()).GetLength(), 0, 0);
        qorb::C3DLine line;
        line.type = qorb::C3DLine::kCuttingLine;
        line.layer = w.doc.GetCurLayerId();
        line.norm = Pnt3(0, 0, 1);
        line.cpt[0] = ring.front();
        line.cpt[1] = ring.back();
        auto faceOf = [&](size_t k) {
            const Pnt3 mid = (ring[k] + ring[k + 1]) * 0.5;
            return FaceAt(mesh, mid.x, mid.y);
        };
        line.cf[0] = faceOf(0);
        line.cf[1] = faceOf(ring.size() - 2);
        for (size_t k = 1; k + 1 < ring.size(); ++k) {
            line.ipts.push_back(ring[k]);
            line.ifs.push_back(faceOf(k));
        }
        line.CalulateBaryCenterCoorOfPoints(mesh);
        qorb::CSeamLine& net = M().GetCutLine();
        line.id = net.GetNewId();
        net.AddCLine(line);
        net.SetLinesChangedFlag();
        seam = int(net.GetCLineSize()) - 1;
        made.reset(notchfix::MakeSeamPiece(mesh, plane, Seam(), 1, 1));
        M().InsertOneUnwrappedMesh(M().GetUnwrappedMeshSize() - 1, made.release());
        ASSERT_EQ(M().GetUnwrappedMeshSize(), 2);
        // Its one spline: the diamond's corners, closing where it began.
        qorb::CToyMesh& p = *M().GetUnwrappedMesh(0);
        const auto& segs = p.GetLine(0).segments;
        qorb::CSpline outline;
        outline.AddCtrlPt(Pnt3(segs.front().x, segs.front().y, 0));
        for (size_t k = 0; k + 1 < segs.size(); ++k) {
            const Pnt3 a(segs[k].z - segs[k].x, segs[k].w - segs[k].y, 0);
            const Pnt3 b(segs[k + 1].z - segs[k + 1].x, segs[k + 1].w - segs[k + 1].y, 0);
            if (std::abs(a.x * b.y - a.y * b.x) > 1e-9 * a.GetLength() * b.GetLength())
                outline.AddCtrlPt(Pnt3(segs[k].z, segs[k].w, 0));
        }
        outline.AddCtrlPt(Pnt3(segs.back().z, segs.back().w, 0));
        outline.ChangeMode(0);
        p.GetSplineVarray().push_back(outline);
        ASSERT_EQ(outline.size(), 5);
        ASSERT_EQ(p.GetSplineSize(), 1);
        // A notch on the seam halfway up the diamond's lower right side, put there by the 3D view.
        CScreenProjection proj;
        double x = 0, y = 0, d = 0;
        ASSERT_TRUE(proj.Capture(w.modelView) && proj.Project(Pnt3(27.5, -27.5, kRingLevel), x, y, d));
        ASSERT_TRUE(E3().MoveNotchAlongCLine(int(x), int(y), Seam(), 2, 3, true));
        E3().RecordNotchStep(6);
        ASSERT_EQ(Piece().m_Notch3D.size(), 1u);
        w.doc.State().m_EditPieces.push_back(p.m_MeshId);
        piece = 0;
        M().SetSelUnwrappedMeshIdx(0);
        M().ClearSelUnwrappedMeshIdxArr();
        M().AddSelUnwrappedMeshIdx(0);
        w.view->ZoomInRegion(Pnt3(-70, -70, 0), Pnt3(70, 70, 0));
        ASSERT_TRUE(w.view->IsActive());
    }
    const Pnt3 corner{0, -55, 0};

public:
    // Drags the notch onto the diamond's upper left side and checks it against shapely and the model.
    void Drag(bool turned) {
        if (!HavePython()) GTEST_SKIP() << "python3 with shapely";
        const Pnt3 target(-20, 35, 0);
        DragNotch({At(target + Pnt3(-3, -3, 0)), At(target)});
        const qorb::CToyMesh& p = Piece();
        const qorb::CNotch3D& n = Notch();
        EXPECT_NEAR(std::abs(n.pts2D[0].x) + std::abs(n.pts2D[0].y), 55, 1e-9);
        EXPECT_NEAR((n.pts2D[0] - target).GetLength(), 0, 2 * PerPixel());
        std::ostringstream py;
        py.precision(17);
        const auto& segs = p.GetLine(0).segments;
        py << "from shapely.geometry import LineString, Point\nline = LineString([(" << segs[0].x << "," << segs[0].y << "),";
        for (const qorb::Pnt4& g : segs) py << "(" << g.z << "," << g.w << "),";
        py << "])\nprint(repr(line.project(Point(" << n.pts2D[0].x << "," << n.pts2D[0].y << "), normalized=True)))\n";
        const auto dir = std::filesystem::temp_directory_path() / ("notch_ring_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const std::vector<std::string> out = RunPython(py.str(), dir.string(), "ring.py");
        std::filesystem::remove_all(dir);
        ASSERT_EQ(out.size(), 1u);
        const double projected = std::stod(out[0]);
        EXPECT_NEAR(n.ratio, projected, 1e-9);
        EXPECT_EQ(projected < 0.5, turned);  // the side lies in the line's second half as built
        const Pnt3 tip3D = notchfix::PointOn(p, n.faces[0], n.bary[0]);
        EXPECT_NEAR((tip3D - Pnt3(n.pts2D[0].x, n.pts2D[0].y, kRingLevel)).GetLength(), 0, 1e-9);
        ASSERT_FALSE(n.lines.empty());
        EXPECT_NEAR((n.lines[0].cpt[0] - tip3D).GetLength(), 0, 1e-6);
    }
};

TEST_F(PatNotchDragRing, OnAPieceOfOneClosedLineTheLinesStartIsACornerOfItsSecondAndLastButOnePoints) {
    qorb::CToyMesh& p = Piece();
    const qorb::CSpline& spl = p.GetSplineVarray()[0];
    ASSERT_NEAR((spl.p(0) - corner).GetLength(), 0, 1e-9);
    const int depth = w.History().GetUndoDepth();
    // Just below the bottom corner, outside the piece: the corner is the nearest point of both
    // segments that meet there.
    DragNotch({At(corner + Pnt3(3, 3, 0)), At(corner + Pnt3(0, -1.5 * PerPixel(), 0))});
    const qorb::CNotch3D& n = Notch();
    EXPECT_EQ(n.id2D, 0);
    EXPECT_EQ(n.pts2D[0].x, corner.x);
    EXPECT_EQ(n.pts2D[0].y, corner.y);
    // The shared start and end of a closed line is its start: the first segment is found first.
    EXPECT_EQ(n.ratio, 0.0);
    // The bisector of the second and the last-but-one control points, up into the diamond, 30
    // degrees wide.
    const Pnt3 u0 = spl.p(1) - corner, u1 = spl.p(spl.size() - 2) - corner;
    ASSERT_NEAR(ComputeAngleOf2Vectors(u0, u1), M_PI / 2, 1e-9);
    const Pnt3 open = (n.pts2D[1] + n.pts2D[2]) * 0.5 - n.pts2D[0];
    EXPECT_NEAR(ComputeAngleOf2Vectors(open, Pnt3(0, 1, 0)), 0, 1e-9);
    EXPECT_NEAR(ComputeAngleOf2Vectors(n.pts2D[1] - n.pts2D[0], n.pts2D[2] - n.pts2D[0]), 2 * 0.2617993877991494, 1e-9);
    for (int m = 1; m < 3; ++m) EXPECT_LT(std::abs(n.pts2D[m].x) + std::abs(n.pts2D[m].y), 55) << m;
    // On the model: the tip at the ring's corner, the legs a hundredth inside the border.
    const Pnt3 cornerOnModel = corner + Pnt3(0, 0, kRingLevel);
    EXPECT_NEAR((notchfix::PointOn(p, n.faces[0], n.bary[0]) - cornerOnModel).GetLength(), 0, 1e-9);
    ASSERT_FALSE(n.lines.empty());
    EXPECT_NEAR((n.lines[0].cpt[0] - cornerOnModel).GetLength(), 0, 0.011);
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_TRUE(w.StagingEmpty());
}

// An interior control point of the single line whose neighbours meet at 90 degrees: the diamond's
// right corner. Dropped just outside it, the notch's tip is the control point itself and the V opens
// along the corner's bisector into the diamond; the ratio is where shapely projects the tip.
TEST_F(PatNotchDragRing, OnAnInteriorControlPointOfARightAngleTheVOpensAlongTheBisector) {
    if (!HavePython()) GTEST_SKIP() << "python3 with shapely";
    qorb::CToyMesh& p = Piece();
    const qorb::CSpline& spl = p.GetSplineVarray()[0];
    int k = -1;
    for (int i = 1; i + 1 < spl.size(); ++i)
        if ((spl.p(i) - Pnt3(55, 0, 0)).GetLength() < 1e-9) k = i;
    ASSERT_GT(k, 0) << "the right corner is an interior control point";
    const Pnt3 V = spl.p(k), M1 = spl.p(k - 1), M2 = spl.p(k + 1);
    ASSERT_NEAR(ComputeAngleOf2Vectors(M1 - V, M2 - V), M_PI / 2, 1e-9);
    const int depth = w.History().GetUndoDepth();
    DragNotch({At(V + Pnt3(-4, 4, 0)), At(V + Pnt3(1.5 * PerPixel(), 0, 0))});
    const qorb::CNotch3D& n = Notch();
    EXPECT_EQ(n.id2D, 0);
    EXPECT_EQ(n.pts2D[0].x, V.x);
    EXPECT_EQ(n.pts2D[0].y, V.y);
    const Pnt3 u0 = (M1 - V) * (1 / (M1 - V).GetLength()), u1 = (M2 - V) * (1 / (M2 - V).GetLength());
    const Pnt3 open = (n.pts2D[1] + n.pts2D[2]) * 0.5 - n.pts2D[0];
    EXPECT_NEAR(ComputeAngleOf2Vectors(open, u0 + u1), 0, 1e-9);
    EXPECT_NEAR(ComputeAngleOf2Vectors(open, Pnt3(-1, 0, 0)), 0, 1e-9);
    EXPECT_NEAR(ComputeAngleOf2Vectors(n.pts2D[1] - n.pts2D[0], n.pts2D[2] - n.pts2D[0]), 2 * 0.2617993877991494, 1e-9);
    for (int m = 1; m < 3; ++m) EXPECT_LT(std::abs(n.pts2D[m].x) + std::abs(n.pts2D[m].y), 55) << m;
    // The ratio against shapely's projection of the tip onto the line.
    std::ostringstream py;
    py.precision(17);
    const auto& segs = p.GetLine(0).segments;
    py << "from shapely.geometry import LineString, Point\nline = LineString([(" << segs[0].x << "," << segs[0].y << "),";
    for (const qorb::Pnt4& g : segs) py << "(" << g.z << "," << g.w << "),";
    py << "])\nprint(repr(line.project(Point(" << V.x << "," << V.y << "), normalized=True)))\n";
    const auto dir = std::filesystem::temp_directory_path() / ("notch_corner_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::vector<std::string> out = RunPython(py.str(), dir.string(), "corner.py");
    std::filesystem::remove_all(dir);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(n.ratio, std::stod(out[0]), 1e-9);
    // On the model: the tip at the ring's corner; one step, nothing left staged.
    EXPECT_NEAR((notchfix::PointOn(p, n.faces[0], n.bary[0]) - (V + Pnt3(0, 0, kRingLevel))).GetLength(), 0, 1e-9);
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_TRUE(w.StagingEmpty());
}

// The line as built runs with its ring's trace; turned round it runs against it, and both of its ends
// meet the trace's first vertex. A drag along a side puts the model's notch at the tip's own point of
// the surface, not at its mirror image across the ring's start.
void DragAlongTheRing(PatNotchDragRing& t, qorb::CToyMesh& p, bool turned) {
    if (turned) {
        auto& segs = p.GetLine(0).segments;
        std::reverse(segs.begin(), segs.end());
        for (qorb::Pnt4& g : segs) g = qorb::Pnt4(g.z, g.w, g.x, g.y);
        p.GetLine(0).direction = -1;
        qorb::CSpline& spl = p.GetSplineVarray()[0];
        std::vector<Pnt3> c;
        for (int i = 0; i < spl.size(); ++i) c.push_back(spl.p(i));
        for (int i = 0; i < spl.size(); ++i) spl.SetCtrlPt(i, c[c.size() - 1 - size_t(i)]);
    }
    t.Drag(turned);
}

TEST_F(PatNotchDragRing, OnAClosedLineRunningWithItsTraceTheModelsNotchFollowsTheTip) {
    DragAlongTheRing(*this, Piece(), false);
}

TEST_F(PatNotchDragRing, OnAClosedLineRunningAgainstItsTraceTheModelsNotchFollowsTheTip) {
    DragAlongTheRing(*this, Piece(), true);
}

} // namespace
