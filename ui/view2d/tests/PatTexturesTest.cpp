// Textures on the pieces of the sample design in a real offscreen 2D view: the plane step in the
// texture's directions against numpy's barycentric solve on the same face; refusals; a texture drawn
// from a real PNG (made by PIL), an index beyond the scene's list drawn untextured, and a stale index
// looked up again by the piece's file name.
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "PatItemsFixture.h"
#include "platform/ui/IdleFrame.h"
#include "qorb/Scene.h"
#include "testsupport/PythonRun.h"
#include "ui/doc/CWyDoc.h"

using corvane::testing::CommandOutput;
using view2dtest::PatItems;

namespace {

class PatTextures : public PatItems {
protected:
    // u and v along directions turned by angle, scaled differently.
    void MapTexture(qorb::CToyMesh& p, double angle) {
        for (int i = 0; i < p.GetVSize(); ++i) {
            const qorb::Pnt3& q = p.GetV(i).Co2d();
            p.GetV(i).UV() = qorb::Pnt2(0.01 * (q.x * std::cos(angle) + q.y * std::sin(angle)),
                                        0.03 * (-q.x * std::sin(angle) + q.y * std::cos(angle)));
        }
        p.m_bHasTexCoord = true;
    }
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "pat_textures";
};

TEST_F(PatTextures, ConvertXYToUVAgreesWithNumpyOnTheFirstUpwardFace) {
    qorb::CToyMesh& p = Piece(0);
    MapTexture(p, 0.4);
    const qorb::Pnt3 d(3.0, -2.0, 0);
    qorb::Pnt3 out;
    ASSERT_TRUE(E().ConvertXYToUV(&p, d, &out));
    // Every face's corners and coordinates to numpy, which picks the face and solves the weights.
    std::filesystem::create_directories(dir);
    const std::filesystem::path data = dir / "faces.txt";
    {
        std::ofstream o(data);
        o.precision(17);
        for (int f = 0; f < p.GetFSize(); ++f) {
            for (int k = 0; k < 3; ++k) {
                const qorb::ZVert& v = p.GetV(p.GetF(f).p(k));
                o << v.Co2d().x << " " << v.Co2d().y << " " << v.UV().x << " " << v.UV().y << " ";
            }
            o << "\n";
        }
    }
    const std::string py = R"PY(
import numpy as np, sys
F = np.loadtxt(sys.argv[1]).reshape(-1, 3, 4)
def cross(a, b, c): return (b[0]-a[0])*(c[1]-a[1]) - (b[1]-a[1])*(c[0]-a[0])
pick = len(F) - 1
for i, t in enumerate(F):
    if cross(*t[:, :2]) > 0 and abs(cross(*t[:, :2])) / 2 > 0.001:
        pick = i; break
t = F[pick]; P = t[:, :2]; T = t[:, 2:]
uc = T.mean(0); pc = P.mean(0); step = (T[:, 0].max() - T[:, 0].min()) / 3
def plane(q):
    A = np.vstack([T.T, np.ones(3)]); w = np.linalg.solve(A, np.append(q, 1.0)); return w @ P
def unit(q):
    v = plane(q) - pc; n = np.linalg.norm(v); return v / n if n > 0 else v
d = np.array([3.0, -2.0])
print("%.12f %.12f" % (d @ unit(uc + [step, 0]), d @ unit(uc + [0, step])))
)PY";
    std::istringstream r(CommandOutput("/usr/bin/python3 -c '" + py + "' " + data.string()));
    double eu = NAN, ev = NAN;
    r >> eu >> ev;
    ASSERT_TRUE(std::isfinite(eu)) << "numpy gave no answer";
    EXPECT_NEAR(out.x, eu, 1e-6);
    EXPECT_NEAR(out.y, ev, 1e-6);
    EXPECT_EQ(out.z, 0.0);
    // The mapping is a turn by 0.4: the directions are (cos, sin) and (-sin, cos).
    EXPECT_NEAR(out.x, 3.0 * std::cos(0.4) - 2.0 * std::sin(0.4), 1e-6);
    EXPECT_NEAR(out.y, -3.0 * std::sin(0.4) - 2.0 * std::cos(0.4), 1e-6);
    // Refusals: no piece, no coordinates.
    EXPECT_FALSE(E().ConvertXYToUV(nullptr, d, &out));
    p.m_bHasTexCoord = false;
    EXPECT_FALSE(E().ConvertXYToUV(&p, d, &out));
}

TEST_F(PatTextures, ATextureIsDrawnOnlyFromAnIndexThatNamesItsFile) {
    CPatView& v = *w.view;
    std::filesystem::create_directories(dir);
    const std::string green = (dir / "green.png").string(), red = (dir / "red.png").string();
    CommandOutput("/usr/bin/python3 -c \"from PIL import Image; Image.new('RGB', (512, 512), (0, 200, 0)).save('" + green +
        "'); Image.new('RGB', (512, 512), (200, 0, 0)).save('" + red + "')\"");
    ASSERT_TRUE(std::filesystem::exists(green));
    const int tg = w.doc.TextureOfFile(green), tr = w.doc.TextureOfFile(red);
    ASSERT_GE(tg, 0);
    ASSERT_GE(tr, 0);
    qorb::CToyMesh& p = Piece(0);
    MapTexture(p, 0.0);
    p.SetTexFileName(qorb::String(green.c_str()));
    auto draw = [&] {
        platform::ui::DrawPendingFrames();  // the view's asked-for frame first: this picture is drawn alone
        Cgl& gl = v.GetGL();
        gl.BeginScene();
        v.SetProjection();
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        v.ShowTextureIn2D(&p);
        glFinish();
        view2dtest::Frame f{gl.Width(), gl.Height(), gl.GetSurface()->ReadPixels()};
        gl.EndScene();
        const CPoint s = At(Middle(0));
        return f.At(s.x, s.y);
    };
    p.SetTexIdx(tg);
    EXPECT_EQ(draw(), 0x00C800u);
    // An index past the scene's list: untextured (nothing drawn here), the index left as it is.
    p.SetTexIdx(int(w.doc.GetScene().GetTextureCount()) + 3);
    EXPECT_EQ(draw(), 0xFFFFFFu);
    p.SetTexIdx(-7);
    EXPECT_EQ(draw(), 0xFFFFFFu);
    // An index left at another file's texture: the piece's own file is drawn and its index mended.
    p.SetTexIdx(tr);
    EXPECT_EQ(draw(), 0x00C800u);
    EXPECT_EQ(p.GetTexIdx(), tg);
    // A file that cannot be read: untextured.
    const std::string broken = (dir / "broken.png").string();
    std::ofstream(broken) << "not an image";
    p.SetTexFileName(qorb::String(broken.c_str()));
    p.SetTexIdx(tg);
    EXPECT_EQ(draw(), 0xFFFFFFu);
}

} // namespace

namespace {

TEST_F(PatTextures, TheMaterialNameShowsForTheOneSelectedPieceWithAMaterial) {
    CPatView& v = *w.view;
    qorb::CToyMesh& p = Piece(0);
    p.SetMaterialParameters(1, 1, 0.1, 0.1, 0.1, 1, 1, CString("Felt"), 1, 1);
    p.SetMatProperty(true);
    auto inked = [&] {
        platform::ui::DrawPendingFrames();  // the view's asked-for frame first: this picture is drawn alone
        Cgl& gl = v.GetGL();
        gl.BeginScene();
        v.SetProjection();
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        v.ShowMaterialName();
        glFinish();
        view2dtest::Frame f{gl.Width(), gl.Height(), gl.GetSurface()->ReadPixels()};
        gl.EndScene();
        // The lower left corner of the window.
        int n = 0;
        for (int y = f.h - 60; y < f.h; ++y)
            for (int x = 0; x < 200 && x < f.w; ++x) n += f.At(x, y) != 0xFFFFFFu;
        return n;
    };
    M().ClearSelUnwrappedMeshIdxArr();
    M().SetSelUnwrappedMeshIdx(0);
    EXPECT_EQ(inked(), 0) << "no piece selected";
    M().AddSelUnwrappedMeshIdx(0);
    EXPECT_GT(inked(), 10);
    M().AddSelUnwrappedMeshIdx(1);
    EXPECT_EQ(inked(), 0) << "two selected";
    M().DelSelUnwrappedMeshIdx(1);
    p.SetMatProperty(false);
    EXPECT_EQ(inked(), 0) << "no material";
}

} // namespace
