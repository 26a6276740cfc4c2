// The OpenGL context on a real offscreen surface: conversions against Mesa's GLU, sizes, the shared
// texture and its utilities; the least-squares solver against Eigen.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <unistd.h>
#include <random>
#include <type_traits>
#include <vector>

#include "platform/ui/GLSurface.h"
#include "platform/ui/Wnd.h"
#include "platform/Paths.h"
#include "qorb/Image.h"
#include "qorb/ImageIO.h"
#include "qorb/Stream.h"
#include "qorb/Texture.h"
#include "render/Cgl.h"
#include "render/GLMath.h"

using qorb::Pnt3;

static_assert(!std::is_copy_constructible_v<Cgl> && !std::is_copy_assignable_v<Cgl>);

namespace {

class CglTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(wnd.Create(nullptr, "gl", 0, CRect(0, 0, 200, 150), nullptr, 0));
        ASSERT_EQ(gl.Create(&wnd, 1), 1);
    }
    bool Current() {
        auto* s = dynamic_cast<platform::ui::OffscreenSurface*>(gl.GetSurface());
        return s && s->Context().IsCurrent();
    }
    CWnd wnd;
    Cgl gl;
};

// The texels of a texture object, rows bottom first, with the context current.
std::vector<std::uint8_t> Texels(unsigned id) {
    std::vector<std::uint8_t> t(size_t(Cgl::kTextureSide) * Cgl::kTextureSide * 4);
    glBindTexture(GL_TEXTURE_2D, id);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.data());
    return t;
}

// Texel (x, y) as 0xRRGGBBAA.
std::uint32_t TexelAt(const std::vector<std::uint8_t>& t, int x, int y) {
    const std::uint8_t* p = &t[(size_t(y) * Cgl::kTextureSide + x) * 4];
    return (std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

void LoadCamera(bool perspective, double w, double h) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (perspective)
        gluPerspective(40, w / h, 10, 2000);
    else
        glOrtho(-400, 400, -400 * h / w, 400 * h / w, -20000, 20000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(30, -20, 700, 5, 10, 0, 0, 1, 0);
    glRotated(-50, 0, 1, 0);
    glRotated(-10, 1, 0, 0);
}

} // namespace

TEST_F(CglTest, CreateAndSizeRules) {
    EXPECT_EQ(gl.Width(), 200);
    EXPECT_EQ(gl.Height(), 150);
    EXPECT_EQ(gl.Initialized(), 1);
    EXPECT_NE(gl.GetTexID(), 0u);
    EXPECT_FALSE(Current()) << "Create leaves no context current";

    wnd.MoveWindow(0, 0, 3, 3);
    EXPECT_EQ(gl.OnSize(), 1);
    EXPECT_EQ(gl.Width(), 5);
    EXPECT_EQ(gl.Height(), 5);
    gl.BeginScene();
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], 5);
    EXPECT_EQ(vp[3], 5);
    gl.EndScene();
    EXPECT_FALSE(Current());

    Cgl none;
    EXPECT_EQ(none.Flip(), 1) << "no surface to present";
    EXPECT_EQ(none.OnSize(), 0);
    EXPECT_EQ(none.Width(), -1);
    none.BeginScene();
    EXPECT_FALSE(none.IsInScene());

    gl.Release();
    EXPECT_EQ(gl.Initialized(), 0);
    EXPECT_EQ(gl.Flip(), 1);
}

// World to window and back agree with gluProject / gluUnProject under the views' orthographic
// camera and under a perspective one.
TEST_F(CglTest, ConversionsAgreeWithGlu) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-150, 150);
    for (bool perspective : {false, true}) {
        SCOPED_TRACE(perspective ? "perspective" : "orthographic");
        gl.BeginScene();
        LoadCamera(perspective, gl.Width(), gl.Height());
        double M[16], P[16];
        GLint vp[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, M);
        glGetDoublev(GL_PROJECTION_MATRIX, P);
        glGetIntegerv(GL_VIEWPORT, vp);
        for (int i = 0; i < 50; ++i) {
            const Pnt3 p(u(rng), u(rng), u(rng));
            double wx, wy, wz;
            ASSERT_TRUE(gluProject(p.x, p.y, p.z, M, P, vp, &wx, &wy, &wz));
            Pnt3 win;
            ASSERT_EQ(gl.Conv3Dto2D(&win, &p), 1);
            EXPECT_NEAR(win.x, wx, 1e-6);
            EXPECT_NEAR(win.y, gl.Height() - wy, 1e-6);
            EXPECT_NEAR(win.z, wz, 1e-9);
            int x = -1, y = -1;
            double depth = -1;
            ASSERT_EQ(gl.Conv3Dto2D(&x, &y, &depth, &p), 1);
            EXPECT_NEAR(x, wx, 1.0);
            EXPECT_NEAR(y, gl.Height() - wy, 1.0);
            EXPECT_NEAR(depth, wz, 1e-9);

            // Back at the point's own depth: the same world point.
            const int qx = int(u(rng)) / 2 + 100, qy = int(u(rng)) / 2 + 75;
            double ox, oy, oz;
            ASSERT_TRUE(gluUnProject(qx, gl.Height() - qy, wz, M, P, vp, &ox, &oy, &oz));
            const Pnt3 back = gl.Conv2Dto3D(qx, qy, p);
            EXPECT_NEAR(back.x, ox, 1e-6 * (1 + std::fabs(ox)));
            EXPECT_NEAR(back.y, oy, 1e-6 * (1 + std::fabs(oy)));
            EXPECT_NEAR(back.z, oz, 1e-6 * (1 + std::fabs(oz)));
        }
        // The origin as reference point.
        double ox, oy, oz, wx, wy, wz;
        gluProject(0, 0, 0, M, P, vp, &wx, &wy, &wz);
        gluUnProject(37, gl.Height() - 90, wz, M, P, vp, &ox, &oy, &oz);
        const Pnt3 o = gl.Conv2Dto3D(Pnt3(37, 90, 12345));
        EXPECT_NEAR(o.x, ox, 1e-6);
        EXPECT_NEAR(o.y, oy, 1e-6);
        EXPECT_NEAR(o.z, oz, 1e-6);
        gl.EndScene();
    }
}

TEST_F(CglTest, OffScreenDepthLeavesTheWindowPointAlone) {
    gl.BeginScene();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-100, 100, -75, 75, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (double z : {-50.0, 50.0}) {
        const Pnt3 p(1, 2, z);
        int x = 77, y = 88;
        double depth = 0.5;
        EXPECT_EQ(gl.Conv3Dto2D(&x, &y, &depth, &p), 0);
        EXPECT_EQ(x, 77);
        EXPECT_EQ(y, 88);
        EXPECT_TRUE(depth < 0 || depth > 1);
        Pnt3 win(5, 6, 0);
        EXPECT_EQ(gl.Conv3Dto2D(&win, &p), 0);
        EXPECT_EQ(win.x, 5);
        EXPECT_EQ(win.y, 6);
    }
    gl.EndScene();
}

// Through the depth buffer: a square drawn at z = 3 is found under the cursor.
TEST_F(CglTest, DepthBufferConversionFindsTheDrawnSurface) {
    gl.BeginScene();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-100, 100, -75, 75, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_QUADS);
    glVertex3d(-50, -50, 3);
    glVertex3d(50, -50, 3);
    glVertex3d(50, 50, 3);
    glVertex3d(-50, 50, 3);
    glEnd();
    glFinish();
    const Pnt3 p = gl.Conv2Dto3D(CPoint(120, 60));
    EXPECT_NEAR(p.x, 20.5, 0.6);
    EXPECT_NEAR(p.y, 15 - 0.5, 0.6);
    EXPECT_NEAR(p.z, 3, 1e-3);
    gl.EndScene();
}

// Outside a scene bracket, with no context current or with another view's current in its own
// bracket, every conversion uses the matrices of this view's last frame (before, they read
// whatever context was current, or none), and the other view's bracket stays current.
TEST_F(CglTest, ConversionsOutsideTheBracketUseTheLastFrameShown) {
    gl.BeginScene();
    LoadCamera(false, gl.Width(), gl.Height());
    glEnable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_QUADS);
    glVertex3d(-300, -300, 3);
    glVertex3d(300, -300, 3);
    glVertex3d(300, 300, 3);
    glVertex3d(-300, 300, 3);
    glEnd();
    const Pnt3 X(40, -25, 60), Xm(-40, -25, 60);
    Pnt3 a, b;
    ASSERT_EQ(gl.Conv3Dto2D(&a, &X), 1);
    ASSERT_EQ(gl.Conv3Dto2D(&b, &Xm), 1);
    const Pnt3 onPlane = gl.Conv2Dto3D(70, 40, X), fromOrigin = gl.Conv2Dto3D(Pnt3(70, 40, 0));
    const Pnt3 onSurface = gl.Conv2Dto3D(100, 75), mirrored = gl.Conv2Dto3D(a, b);
    gl.Flip();
    // A picking pass after the frame leaves the matrices of the frame shown.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gl.EndScene();

    CWnd other;
    ASSERT_TRUE(other.Create(nullptr, "other", 0, CRect(0, 0, 120, 90), nullptr, 0));
    Cgl otherGl;
    ASSERT_EQ(otherGl.Create(&other, 1), 1);
    for (bool inOther : {false, true}) {
        SCOPED_TRACE(inOther ? "another view's bracket open" : "no context current");
        if (inOther) {
            otherGl.BeginScene();
            LoadCamera(true, otherGl.Width(), otherGl.Height());
        }
        Pnt3 w;
        ASSERT_EQ(gl.Conv3Dto2D(&w, &X), 1);
        EXPECT_NEAR((w - a).GetLength(), 0, 1e-9);
        int x = -1, y = -1;
        double depth = -1;
        ASSERT_EQ(gl.Conv3Dto2D(&x, &y, &depth, &X), 1);
        EXPECT_NEAR(x, a.x, 1.0);
        EXPECT_NEAR(y, a.y, 1.0);
        EXPECT_NEAR((gl.Conv2Dto3D(70, 40, X) - onPlane).GetLength(), 0, 1e-9);
        EXPECT_NEAR((gl.Conv2Dto3D(Pnt3(70, 40, 0)) - fromOrigin).GetLength(), 0, 1e-9);
        EXPECT_NEAR((gl.Conv2Dto3D(a, b) - mirrored).GetLength(), 0, 1e-6);
        if (!inOther) {
            EXPECT_NEAR((gl.Conv2Dto3D(100, 75) - onSurface).GetLength(), 0, 1e-6);
        }
        if (inOther) {
            auto* s = dynamic_cast<platform::ui::OffscreenSurface*>(otherGl.GetSurface());
            EXPECT_TRUE(s && s->Context().IsCurrent());
            otherGl.EndScene();
        }
    }
    EXPECT_FALSE(Current());
}

// The mirrored pair: a point seen at one window point and, mirrored across x = 0, at the other.
TEST_F(CglTest, MirroredPairSolvesForThePoint) {
    gl.BeginScene();
    LoadCamera(false, gl.Width(), gl.Height());
    const Pnt3 X(40, -25, 60), Xm(-40, -25, 60);
    Pnt3 a, b;
    ASSERT_EQ(gl.Conv3Dto2D(&a, &X), 1);
    ASSERT_EQ(gl.Conv3Dto2D(&b, &Xm), 1);
    const Pnt3 r = gl.Conv2Dto3D(a, b);
    gl.EndScene();
    // The window halves are whole pixels: exact for the even sizes of this window.
    EXPECT_NEAR(r.x, X.x, 1e-6);
    EXPECT_NEAR(r.y, X.y, 1e-6);
    EXPECT_NEAR(r.z, X.z, 1e-6);
}

TEST_F(CglTest, SharedTexture) {
    // Null: only texturing off, no bracket needed.
    gl.BeginScene();
    glEnable(GL_TEXTURE_2D);
    gl.SetTexture(nullptr);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glEnable(GL_TEXTURE_2D);
    gl.ReleaseTexture(nullptr);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    gl.EndScene();

    // Outside a scene UpdateTexture opens and closes its own bracket.
    qorb::Texture small;
    small.GetImage().SetSize(2, 2);
    small.GetImage()(0, 0) = qorb::CiColor(255, 0, 0, 255);  // top row red
    small.GetImage()(1, 0) = qorb::CiColor(255, 0, 0, 255);
    small.GetImage()(0, 1) = qorb::CiColor(0, 0, 255, 255);  // bottom row blue
    small.GetImage()(1, 1) = qorb::CiColor(0, 0, 255, 255);
    gl.UpdateTexture(&small);
    EXPECT_FALSE(gl.IsInScene());
    EXPECT_FALSE(Current());

    auto texels = [&] {
        gl.BeginScene();
        auto t = Texels(gl.GetTexID());
        gl.EndScene();
        return t;
    };
    auto at = TexelAt;
    auto t = texels();
    EXPECT_EQ(at(t, 0, 0), 0x0000FFFFu) << "the image's bottom row lands on texture row 0";
    EXPECT_EQ(at(t, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(at(t, 2, 0), 0xFFFFFFFFu) << "the rest stays white";

    // Wider than the object: scaled down to fit, proportions kept.
    qorb::Texture wide;
    wide.GetImage().SetSize(1024, 256);
    wide.GetImage().Fill(qorb::CiColor(0, 255, 0, 255));
    gl.UpdateTexture(&wide);
    t = texels();
    EXPECT_EQ(at(t, 0, 0), 0x00FF00FFu);
    EXPECT_EQ(at(t, 511, 127), 0x00FF00FFu);
    EXPECT_EQ(at(t, 0, 128), 0xFFFFFFFFu);
    EXPECT_EQ(at(t, 300, 200), 0xFFFFFFFFu);
}

// SetTexture gives each texture its own object laid out as the shared one: filled once, bound again
// without an upload, refilled from white when the image changes, deleted once no longer kept.
TEST_F(CglTest, EachTextureKeepsItsOwnObjectUntilItsImageChanges) {
    qorb::Texture a, b;
    a.GetImage().SetSize(2, 2);
    a.GetImage().Fill(qorb::CiColor(255, 0, 0, 255));  // red
    b.GetImage().SetSize(4, 1);
    b.GetImage().Fill(qorb::CiColor(0, 255, 0, 255));
    gl.BeginScene();
    auto bound = [] {
        GLint id = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &id);
        return unsigned(id);
    };
    gl.SetTexture(&a);
    const unsigned ida = gl.TextureObjectOf(&a);
    EXPECT_NE(ida, 0u);
    EXPECT_NE(ida, gl.GetTexID());
    EXPECT_EQ(bound(), ida);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    gl.SetTexture(&b);
    const unsigned idb = gl.TextureObjectOf(&b);
    EXPECT_NE(idb, ida);
    EXPECT_EQ(gl.TextureUploads(), 2);
    gl.ReleaseTexture(&b);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // Shown again: bound, not uploaded (a texel written behind its back stays).
    const std::uint8_t black[4] = {0, 0, 0, 255};
    glBindTexture(GL_TEXTURE_2D, ida);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 100, 100, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, black);
    gl.SetTexture(&a);
    EXPECT_EQ(bound(), ida);
    EXPECT_EQ(gl.TextureUploads(), 2);
    auto t = Texels(ida);
    EXPECT_EQ(TexelAt(t, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(TexelAt(t, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(TexelAt(t, 2, 0), 0xFFFFFFFFu) << "the rest is white";
    EXPECT_EQ(TexelAt(t, 100, 100), 0x000000FFu);
    t = Texels(idb);
    EXPECT_EQ(TexelAt(t, 3, 0), 0x00FF00FFu);
    EXPECT_EQ(TexelAt(t, 0, 1), 0xFFFFFFFFu);
    EXPECT_EQ(TexelAt(t, 0, 0) & 0xFF000000u, 0u) << "b's object holds nothing of a";

    // A new image, smaller: uploaded once more, over white.
    a.GetImage().SetSize(1, 1);
    a.GetImage()(0, 0) = qorb::CiColor(0, 0, 255, 255);  // blue
    gl.SetTexture(&a);
    EXPECT_EQ(gl.TextureUploads(), 3);
    t = Texels(gl.TextureObjectOf(&a));
    EXPECT_EQ(TexelAt(t, 0, 0), 0x0000FFFFu);
    EXPECT_EQ(TexelAt(t, 1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(TexelAt(t, 100, 100), 0xFFFFFFFFu);
    // A copy is a texture of its own; its source's object stays as it was.
    qorb::Texture c = b;
    gl.SetTexture(&c);
    EXPECT_EQ(gl.TextureUploads(), 4);
    EXPECT_EQ(gl.TextureObjectOf(&b), idb);

    // Only the textures kept keep their objects.
    const unsigned ida2 = gl.TextureObjectOf(&a);
    gl.KeepTextures({&b});
    EXPECT_EQ(gl.TextureObjectOf(&a), 0u);
    EXPECT_EQ(gl.TextureObjectOf(&c), 0u);
    EXPECT_FALSE(glIsTexture(ida2));
    EXPECT_EQ(gl.TextureObjectOf(&b), idb);
    EXPECT_TRUE(glIsTexture(idb));
    gl.EndScene();
}

TEST_F(CglTest, NormalizationCubeMapTexelsAreUnitVectorsAlongTheirFace) {
    unsigned id = 0;
    ASSERT_TRUE(gl.GenNormalizationCubeMap(4, id));
    EXPECT_FALSE(gl.IsInScene());
    gl.BeginScene();
    glBindTexture(GL_TEXTURE_CUBE_MAP, id);
    const int axis[6] = {0, 0, 1, 1, 2, 2};
    for (int f = 0; f < 6; ++f) {
        std::uint8_t px[4 * 4 * 3];
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f), 0, GL_RGB, GL_UNSIGNED_BYTE, px);
        for (int i = 0; i < 16; ++i) {
            double v[3], len = 0;
            for (int k = 0; k < 3; ++k) {
                v[k] = (px[3 * i + k] / 255.0 - 0.5) * 2;
                len += v[k] * v[k];
            }
            EXPECT_NEAR(std::sqrt(len), 1.0, 0.02) << "face " << f << " texel " << i;
            // The face's own axis dominates (its sign per face is the map's own convention).
            EXPECT_GT(std::fabs(v[axis[f]]), 0.5) << "face " << f << " texel " << i;
        }
    }
    gl.EndScene();

    unsigned bad = 0;
    EXPECT_FALSE(gl.GenNormalizationCubeMap(1u << 20, bad));
    EXPECT_EQ(bad, qorb::kNoTextureID);
    EXPECT_FALSE(Current());
}

TEST_F(CglTest, NormalMapFromHeights) {
    qorb::CImagePixel flat;
    flat.SetSize(3, 2);
    flat.Fill(qorb::CiColor(90, 0, 0, 77));
    ASSERT_TRUE(gl.MakeNormalMapFromHMap(flat, 10.0));
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 3; ++x) {
            const qorb::CiColor c = flat(x, y);
            EXPECT_EQ(c[0], 255);  // blue
            EXPECT_EQ(c[1], 127);
            EXPECT_EQ(c[2], 127);
            EXPECT_EQ(c[3], 77) << "alpha kept";
        }
    // A ramp rising to the right: the normal leans left (red below the middle) in every column.
    qorb::CImagePixel ramp;
    ramp.SetSize(4, 2);
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 4; ++x) ramp(x, y) = qorb::CiColor(std::uint8_t(20 * x), 0, 0, 255);
    ASSERT_TRUE(gl.MakeNormalMapFromHMap(ramp, 10.0));
    for (unsigned x = 0; x < 4; ++x) EXPECT_EQ(ramp(x, 0)[2], std::uint8_t(std::trunc(-20 * 127.5 / std::sqrt(500.0) + 127.5)));

    for (auto [w, h] : {std::pair{1u, 5u}, {5u, 1u}, {1u, 1u}, {0u, 0u}}) {
        qorb::CImagePixel thin;
        thin.SetSize(w, h);
        thin.Fill(qorb::CiColor(1, 2, 3, 4));
        EXPECT_FALSE(gl.MakeNormalMapFromHMap(thin, 10.0)) << w << "x" << h;
        if (w && h) {
            EXPECT_EQ(thin(0, 0)[2], 1) << "unchanged";
        }
    }
}

TEST_F(CglTest, MultiTexturesFromWorkFiles) {
    unsigned s = qorb::kNoTextureID, b = qorb::kNoTextureID;
    EXPECT_TRUE(gl.LoadMultiTextures(false, false, s, b, 0)) << "nothing to read";
    EXPECT_EQ(s, qorb::kNoTextureID);
    EXPECT_FALSE(gl.LoadMultiTextures(false, true, s, b, 9999)) << "no such work file";
    EXPECT_FALSE(gl.LoadMultiTextures(true, false, s, b, 9999));
    EXPECT_FALSE(gl.IsInScene());
    EXPECT_FALSE(Current());
}

// Against Eigen's pivoted QR on well-posed overdetermined systems of several shapes.
TEST(SolveLeastSquares, AgreesWithEigen) {
    std::mt19937 rng(3);
    std::normal_distribution<double> n(0, 1);
    for (auto [rows, cols] : {std::pair{4, 3}, {3, 3}, {10, 6}, {30, 10}, {50, 12}}) {
        Eigen::MatrixXd A(rows, cols);
        Eigen::VectorXd b(rows);
        for (int i = 0; i < rows; ++i) {
            b(i) = n(rng);
            for (int j = 0; j < cols; ++j) A(i, j) = n(rng);
        }
        const Eigen::VectorXd expect = A.colPivHouseholderQr().solve(b);
        std::vector<double> x(size_t(cols), 0);
        ASSERT_TRUE(SolveLeastSquares(rows, cols, A.data(), b.data(), x.data())) << rows << "x" << cols;
        for (int j = 0; j < cols; ++j) EXPECT_NEAR(x[size_t(j)], expect(j), 1e-9) << rows << "x" << cols;
    }
}

TEST(SolveLeastSquares, RefusesSystemsWithoutAUniqueSolution) {
    const double zeroCol[6] = {1, 2, 3, 0, 0, 0};
    const double twice[6] = {1, 2, 3, 2, 4, 6};
    const double b[3] = {1, 1, 1};
    double x[2] = {42, 42};
    EXPECT_FALSE(SolveLeastSquares(3, 2, zeroCol, b, x));
    EXPECT_FALSE(SolveLeastSquares(3, 2, twice, b, x));
    EXPECT_FALSE(SolveLeastSquares(1, 2, zeroCol, b, x)) << "fewer rows than unknowns";
    EXPECT_FALSE(SolveLeastSquares(0, 0, zeroCol, b, x));
    EXPECT_EQ(x[0], 42);
}

TEST(MultiplyGLMatrix4, IsTheProductOpenGLForms) {
    // glMultMatrixd(Q) after glLoadMatrixd(R) gives R · Q, the same as out = R · Q.
    double Q[16], R[16], out[16];
    for (int i = 0; i < 16; ++i) {
        Q[i] = i * 0.5 - 3;
        R[i] = (i % 5) - 1.5 * (i % 3);
    }
    MultiplyGLMatrix4(out, Q, R);
    const Eigen::Map<const Eigen::Matrix4d> q(Q), r(R), o(out);  // column-major, as OpenGL
    EXPECT_LT((o - r * q).norm(), 1e-12);
}

// The work files of one index: the trench heights and the stitch bump mixed half and half (a 24-bit
// stitch image is opaque everywhere), turned into a normal map and uploaded bottom row first.
TEST_F(CglTest, MultiTexturesMixTheWorkFilesIntoANormalMap) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(platform::ProgramDir()) / "~TempData";
    fs::create_directories(dir);
    const int index = 5000 + int(getpid() % 4000);
    char name[3][64];
    std::snprintf(name[0], 64, "~Stitch%04u.bmp", unsigned(index));
    std::snprintf(name[1], 64, "~Trench%04u.bmp", unsigned(index));
    std::snprintf(name[2], 64, "~StitchBump%04u.bmp", unsigned(index));
    auto write = [&](const char* file, unsigned w, unsigned h, auto height) {
        qorb::CImagePixel img;
        img.SetSize(w, h);
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x) img(x, y) = qorb::CiColor(height(x, y), 7, 9, 255);
        qorb::CStreamFile out;
        ASSERT_TRUE(out.open((dir / file).string().c_str(), qorb::CStreamFile::modeWrite));
        qorb::BMPImage bmp(img);
        ASSERT_TRUE(bmp.Write(out));
        out.close();
    };
    write(name[0], 4, 3, [](unsigned, unsigned) { return std::uint8_t(200); });
    write(name[1], 4, 3, [](unsigned x, unsigned y) { return std::uint8_t(40 * x + 10 * y); });
    write(name[2], 4, 3, [](unsigned x, unsigned) { return std::uint8_t(100 - 20 * x); });

    unsigned stitch = qorb::kNoTextureID, bump = qorb::kNoTextureID;
    ASSERT_TRUE(gl.LoadMultiTextures(true, true, stitch, bump, index));
    EXPECT_NE(stitch, qorb::kNoTextureID);
    EXPECT_NE(bump, qorb::kNoTextureID);
    EXPECT_FALSE(Current());

    qorb::CImagePixel expect;
    expect.SetSize(4, 3);
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 4; ++x) {
            const int r = (40 * int(x) + 10 * int(y)) / 2 + (100 - 20 * int(x)) / 2;
            expect(x, y) = qorb::CiColor(std::uint8_t(r), 7 / 2 + 7 / 2, 9 / 2 + 9 / 2, 255);
        }
    ASSERT_TRUE(gl.MakeNormalMapFromHMap(expect, 10.0));
    std::uint8_t texels[4 * 3 * 4];
    gl.BeginScene();
    glBindTexture(GL_TEXTURE_2D, bump);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels);
    gl.EndScene();
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 4; ++x)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(texels[((2 - y) * 4 + x) * 4 + unsigned(k)], expect(x, y)[k]) << x << "," << y << " byte " << k;

    // A bump image of another size cannot be mixed: refused, the context released.
    write(name[2], 2, 2, [](unsigned, unsigned) { return std::uint8_t(1); });
    EXPECT_FALSE(gl.LoadMultiTextures(true, true, stitch, bump, index));
    EXPECT_FALSE(Current());
    for (const char* f : name) fs::remove(dir / f);
    std::error_code ec;
    fs::remove(dir, ec);
}
