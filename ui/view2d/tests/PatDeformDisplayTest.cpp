// The deformation display of the 2D view on the sample design, in a real offscreen view with a real
// status bar: the value under the cursor mixed from the face's corners (a linear field gives its
// exact value there) with the prefix and percent form, the pane emptied off every piece and left
// alone over a hidden one; the legend's colours against Python's colorsys, and its window place kept
// when the view is zoomed and panned.
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "PatItemsFixture.h"
#include "platform/ui/Frame.h"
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

} // namespace
