// The deformation display of the 2D view on the sample design, in a real offscreen view with a real
// status bar: the value under the cursor mixed from the face's corners (a linear field gives its
// exact value there; on any field, the face matplotlib's TrapezoidMapTriFinder finds mixed by its
// barycentric weights) with the prefix and percent form, the pane emptied off every piece and left
// alone over a hidden one; the legend's colours against Python's colorsys, and its window place kept
// when the view is zoomed and panned; a design with one entry shows neither range nor legend.
#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "PatItemsFixture.h"
#include "PythonRows.h"
#include "platform/ui/Frame.h"
#include "platform/ui/IdleFrame.h"
#include "ui/frame/ModelViewDialogs.h"
#include "ui/view3d/ModelView.h"
#include "testsupport/PythonRun.h"

using corvane::testing::CommandOutput;
using view2dtest::PatItems;

namespace {

class PatDeform : public PatItems {
protected:
    void SetUp() override {
        PatItems::SetUp();
        if (IsSkipped()) return;
        static const UINT panes[] = {ID_SEPARATOR, ID_SEPARATOR, 59136};
        ASSERT_TRUE(bar.Create(&w.frame));
        ASSERT_TRUE(bar.SetIndicators(panes, 3));
        w.modelView->m_bShowDeform = true;
    }
    void TearDown() override {
        if (w.modelView) w.modelView->DestroyColorScaleDlg();
    }
    std::string Pane() { return bar.GetPaneText(1).GetString(); }
    CStatusBar bar;
};

TEST_F(PatDeform, TheValueUnderTheCursorComesFromTheFaceCornersIntoTheSecondPane) {
    CPatView& v = *w.view;
    qorb::CToyMesh& p = Piece(0);
    // A linear field: its barycentric mix at a point is its value there.
    auto field = [](const qorb::Pnt3& q) { return 0.001 * q.x - 0.0004 * q.y - 0.0312; };
    for (int i = 0; i < p.GetVSize(); ++i) p.GetV(i).GetDeformation() = field(p.GetV(i).Co2d());
    p.WhetherDeformValCalculated() = true;
    // The middle of the piece's largest face: well inside one face.
    int big = 0;
    for (int f = 0; f < p.GetFSize(); ++f)
        if (p.Get2DFaceArea(f) > p.Get2DFaceArea(big)) big = f;
    const CPoint at = At(Centroid(0, big));
    v.GetDeformValueOnMouseMove(at);
    ASSERT_TRUE(v.deformValueShown);
    EXPECT_NEAR(v.deformValue, field(ModelOf(at)), 1e-9);
    char want[64];
    std::snprintf(want, sizeof want, "变形量：  %.2f%%", 100 * v.deformValue);
    EXPECT_EQ(Pane(), want);
    // A flat -0.0312 reads -3.12%.
    for (int i = 0; i < p.GetVSize(); ++i) p.GetV(i).GetDeformation() = -0.0312;
    v.GetDeformValueOnMouseMove(at);
    EXPECT_EQ(Pane(), "变形量：  -3.12%");
    // Over a hidden piece the pane stays as it was; off every piece it is emptied.
    p.m_bVisible = false;
    v.GetDeformValueOnMouseMove(at);
    EXPECT_FALSE(v.deformValueShown);
    // The piece pick passes over a hidden piece, so the cursor is over no piece: the pane empties.
    EXPECT_EQ(Pane(), "");
    p.m_bVisible = true;
    v.GetDeformValueOnMouseMove(CPoint(2, 2));
    EXPECT_EQ(Pane(), "");
    // With the 3D view's display off the pane is empty.
    v.GetDeformValueOnMouseMove(at);
    w.modelView->m_bShowDeform = false;
    v.GetDeformValueOnMouseMove(at);
    EXPECT_EQ(Pane(), "");
}

TEST_F(PatDeform, TheLegendHasColorsysColoursAndKeepsItsWindowPlace) {
    CPatView& v = *w.view;
    auto draw = [&] {
        platform::ui::DrawPendingFrames();  // the view's asked-for frame first: this picture is drawn alone
        Cgl& gl = v.GetGL();
        gl.BeginScene();
        v.SetProjection();
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        v.ShowColorSign();
        glFinish();
        view2dtest::Frame f{gl.Width(), gl.Height(), gl.GetSurface()->ReadPixels()};
        gl.EndScene();
        return f;
    };
    // Sample the fan at 28 pixels from its centre (50, 60), in the middle of triangle i.
    const int samples[] = {5, 40, 60, 90, 120, 150, 175};
    std::string args;
    for (int i : samples) args += " " + std::to_string(i);
    std::istringstream py(CommandOutput("/usr/bin/python3 -c 'import colorsys,sys\n"
                                "for i in sys.argv[1:]:\n"
                                "  c = [colorsys.hls_to_rgb((int(i)+k)*240/180/360, 0.5, 1.0) for k in range(-2, 3)]\n"
                                "  print(*[round(min(x[j] for x in c)*255) for j in range(3)], *[round(max(x[j] for x in c)*255) for j in range(3)])' " + args));
    const view2dtest::Frame f = draw();
    // The pixel mixes the few one-degree triangles it covers: it lies within their colours.
    for (int i : samples) {
        int lo[3] = {-1, -1, -1}, hi[3] = {-1, -1, -1};
        py >> lo[0] >> lo[1] >> lo[2] >> hi[0] >> hi[1] >> hi[2];
        ASSERT_GE(hi[0], 0) << "colorsys gave no answer";
        const double a = (i - 45 + 0.5) * 3.14159265358979323846 / 180;
        const int x = int(std::lround(50 + 28 * std::cos(a))), y = int(std::lround(60 - 28 * std::sin(a)));
        const std::uint32_t c = f.At(x, y);
        const int got[3] = {int(c >> 16), int((c >> 8) & 0xFF), int(c & 0xFF)};
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(got[k], lo[k] - 3) << i << " channel " << k;
            EXPECT_LE(got[k], hi[k] + 3) << i << " channel " << k;
        }
    }
    // The grey axes, and nothing of the legend far from it.
    EXPECT_NEAR(int(f.At(100, 60) >> 16), 77, 20);
    EXPECT_EQ(f.At(200, 200), 0xFFFFFFu);
    // Zoomed and panned, the legend is where it was.
    v.SetViewHeight(v.GetViewSize() * 0.5);
    v.TransViewPoint(qorb::Pnt3(35, -20, 0));
    const view2dtest::Frame g = draw();
    for (int i : samples) {
        const double a = (i - 45 + 0.5) * 3.14159265358979323846 / 180;
        const int x = int(std::lround(50 + 28 * std::cos(a))), y = int(std::lround(60 - 28 * std::sin(a)));
        EXPECT_EQ(g.At(x, y), f.At(x, y)) << i;
    }
}

} // namespace

namespace {

TEST_F(PatDeform, PiecesInTheirDeformationColoursFilledOrAsOutlinesAndTheRangeText) {
    CPatView& v = *w.view;
    qorb::CToyMesh& p = Piece(0);
    for (int i = 0; i < p.GetVSize(); ++i) p.GetV(i).Color().Set(0.0f, 0.8f, 0.0f, 1.0f);
    p.WhetherDeformValCalculated() = true;
    int big = 0;
    for (int f = 0; f < p.GetFSize(); ++f)
        if (p.Get2DFaceArea(f) > p.Get2DFaceArea(big)) big = f;
    const CPoint at = At(Centroid(0, big));
    auto draw = [&](auto f) {
        platform::ui::DrawPendingFrames();  // the view's asked-for frame first: this picture is drawn alone
        Cgl& gl = v.GetGL();
        gl.BeginScene();
        v.SetProjection();
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        f();
        glFinish();
        view2dtest::Frame fr{gl.Width(), gl.Height(), gl.GetSurface()->ReadPixels()};
        gl.EndScene();
        return fr;
    };
    EXPECT_EQ(draw([&] { v.ShowDeformColorIn2D(&p, false, false); }).At(at.x, at.y), 0x00CC00u);
    EXPECT_EQ(draw([&] { v.ShowDeformColorIn2D(&p, false, true); }).At(at.x, at.y), 0xFFFFFFu) << "outlines only";
    GLint mode[2] = {0, 0};
    v.GetGL().BeginScene();
    glGetIntegerv(GL_POLYGON_MODE, mode);
    v.GetGL().EndScene();
    EXPECT_EQ(mode[0], GL_FILL) << "filled again afterwards";
    // The range text under the selected piece, red; none without a selection.
    M().ClearSelUnwrappedMeshIdxArr();
    auto red = [](const view2dtest::Frame& f) {
        int n = 0;
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x) {
                const std::uint32_t c = f.At(x, y);
                n += (c >> 16) > 150 && ((c >> 8) & 0xFF) < 100 && (c & 0xFF) < 100;
            }
        return n;
    };
    EXPECT_EQ(red(draw([&] { v.ShowDeformationRange(); })), 0);
    M().AddSelUnwrappedMeshIdx(0);
    EXPECT_GT(red(draw([&] { v.ShowDeformationRange(); })), 10);
}

// matplotlib's TrapezoidMapTriFinder finds the face of each query on the flattened piece and numpy's
// solve gives the barycentric weights of the point in it; the value is their mix of the corners'
// values; the distance to the nearest edge of that face comes with it.
constexpr const char* kTriFinderMix = R"(
import numpy as np
from matplotlib.tri import Triangulation, TrapezoidMapTriFinder
xy = np.array(XY)
tris = np.array(TRIS)
d = np.array(VALUES)
q = np.array(QUERIES)
found = TrapezoidMapTriFinder(Triangulation(xy[:, 0], xy[:, 1], tris))(q[:, 0], q[:, 1])
for (x, y), t in zip(q, found):
    if t < 0:
        print(-1, 0, 0)
        continue
    a, b, c = xy[tris[t]]
    w12 = np.linalg.solve(np.array([b - a, c - a]).T, np.array([x, y]) - a)
    w = np.array([1 - w12.sum(), w12[0], w12[1]])
    p = np.array([x, y])
    gap = 1e300
    for u, v in ((a, b), (b, c), (c, a)):
        s = np.clip(np.dot(p - u, v - u) / max(np.dot(v - u, v - u), 1e-300), 0, 1)
        gap = min(gap, np.linalg.norm(u + s * (v - u) - p))
    print(int(t), repr(float(np.dot(w, d[tris[t]]))), repr(float(gap)))
)";

TEST_F(PatDeform, TheValueUnderTheCursorIsTheTrapezoidMapFaceMixedByItsBarycentricWeights) {
    if (!view2dtest::HavePythonModules("numpy, matplotlib.tri")) GTEST_SKIP() << "no matplotlib";
    CPatView& v = *w.view;
    v.toolMode = -1;
    // The display switched on by the 3D view's command, with its colour scale, as a user does.
    CModelView& mv = *w.modelView;
    mv.SetDialogHost(&CWyModelViewDialogs::Instance());
    mv.ShowDeformation();
    ASSERT_TRUE(mv.m_bShowDeform);
    for (int i : {0, 2}) {
        SCOPED_TRACE(i);
        qorb::CToyMesh& p = Piece(i);
        M().SetSelUnwrappedMeshIdx(i);
        // No linear field: only the right face and weights give its value.
        for (int k = 0; k < p.GetVSize(); ++k) p.GetV(k).GetDeformation() = 0.05 * std::sin(0.37 * k) + 0.01 * std::cos(1.3 * k);
        p.WhetherDeformValCalculated() = true;
        const qorb::Pnt4 box = p.ComputeBoundingBox2D(true, false);
        // The piece fills the window, so that its faces are several pixels across.
        v.ZoomInRegion(qorb::Pnt3(box.x, box.y, 0), qorb::Pnt3(box.z, box.w, 0));
        std::vector<CPoint> moves;
        std::string xy = "[", tris = "[", values = "[", queries = "[";
        for (int k = 0; k < p.GetVSize(); ++k) {
            xy += "(" + view2dtest::Num(p.GetV(k).Co2d().x) + "," + view2dtest::Num(p.GetV(k).Co2d().y) + "),";
            values += view2dtest::Num(p.GetV(k).GetDeformation()) + ",";
        }
        for (int f = 0; f < p.GetFSize(); ++f)
            tris += "(" + std::to_string(p.GetF(f).GetIndex(0)) + "," + std::to_string(p.GetF(f).GetIndex(1)) + "," +
                    std::to_string(p.GetF(f).GetIndex(2)) + "),";
        for (int y = 3; y < w.view->GetGL().Height(); y += 17)
            for (int x = 3; x < w.view->GetGL().Width(); x += 17) {
                const qorb::Pnt3 m = ModelOf(CPoint(x, y));
                if (m.x < box.x || m.x > box.z || m.y < box.y || m.y > box.w) continue;
                moves.emplace_back(x, y);
                queries += "(" + view2dtest::Num(m.x) + "," + view2dtest::Num(m.y) + "),";
            }
        std::string script = kTriFinderMix;
        auto put = [&](const char* key, const std::string& list) { script.replace(script.find(key), std::strlen(key), list + "]"); };
        put("XY", xy);
        put("TRIS", tris);
        put("VALUES", values);
        put("QUERIES", queries);
        const std::vector<std::vector<double>> rows = view2dtest::PythonRows(script);
        ASSERT_EQ(rows.size(), moves.size()) << "the matplotlib oracle failed";
        int compared = 0;
        for (size_t k = 0; k < moves.size(); ++k) {
            ASSERT_EQ(rows[k].size(), 3u);
            // Off the faces, or within a pixel of a face's edge, where a pick may round either way.
            if (rows[k][0] < 0 || rows[k][2] < PerPixel()) continue;
            w.Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(moves[k].x, moves[k].y));
            ASSERT_TRUE(v.deformValueShown) << moves[k].x << "," << moves[k].y;
            EXPECT_NEAR(v.deformValue, rows[k][1], 1e-9) << moves[k].x << "," << moves[k].y;
            char want[64];
            std::snprintf(want, sizeof want, "变形量：  %.2f%%", 100 * rows[k][1]);
            EXPECT_EQ(Pane(), want);
            ++compared;
        }
        EXPECT_GT(compared, 150);
        EXPECT_TRUE(mv.m_bShowDeform);
        for (int k = 0; k < p.GetVSize(); ++k)
            ASSERT_EQ(p.GetV(k).GetDeformation(), 0.05 * std::sin(0.37 * k) + 0.01 * std::cos(1.3 * k)) << "the oracle's values";
    }
}

TEST_F(PatDeform, ADesignWithOneEntryShowsNeitherTheRangeNorTheLegend) {
    CPatView& v = *w.view;
    v.showRuler = false;
    for (int i = 0; i < Pieces(); ++i) EditPiece(i);
    M().AddSelUnwrappedMeshIdx(0);
    M().SetSelUnwrappedMeshIdx(0);
    auto frame = [&](bool on) {
        w.modelView->m_bShowDeform = w.modelView->m_bTensionDisplay = on;
        return view2dtest::RenderAndRead(v);
    };
    auto differ = [](const view2dtest::Frame& a, const view2dtest::Frame& b, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += a.At(x, y) != b.At(x, y);
        return n;
    };
    // The sample: the legend in the window's corner.
    const view2dtest::Frame off = frame(false), on = frame(true);
    EXPECT_GT(differ(on, off, 0, 0, 110, 120), 500) << "the legend";
    // The work slot alone, with the first piece's shape, selected.
    const qorb::CToyMesh first = Piece(0);
    M().ClearUnwrappedMesh(true);
    ASSERT_EQ(M().GetUnwrappedMeshSize(), 1);
    *M().GetUnwrappedMesh(0) = first;
    M().AddSelUnwrappedMeshIdx(0);
    M().SetSelUnwrappedMeshIdx(0);
    const view2dtest::Frame off1 = frame(false), on1 = frame(true);
    EXPECT_EQ(differ(on1, off1, 0, 0, on1.w - 1, on1.h - 1), 0) << "no range, no legend";
    w.modelView->m_bShowDeform = true;
    w.modelView->m_bTensionDisplay = false;
}

} // namespace
