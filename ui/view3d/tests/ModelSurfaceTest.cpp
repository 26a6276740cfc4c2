// The model surface pass in each render mode, drawn in a real offscreen context and read back pixel by
// pixel; the buffers it draws from are built once per change.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/piece/CToyMesh.h"
#include "platform/OffscreenGL.h"
#include "ui/view3d/ModelSurface.h"

using qorb::Pnt3;

namespace {

constexpr int kSide = 200;
constexpr std::uint32_t kClearedBlack = 0x000000FF;  // black, alpha 1 as read back (RGBA)

void AddQuad(qorb::CToyMesh& m, double half, double z, bool slash) {
    const int base = m.GetVSize();
    for (Pnt3 p : {Pnt3(-half, -half, z), Pnt3(half, -half, z), Pnt3(half, half, z), Pnt3(-half, half, z)}) {
        qorb::ZVert v;
        v.Co3d() = p;
        v.Normal() = Pnt3(0, 0, 1);
        m.SetV(v);
    }
    qorb::ZFace a, b;
    // slash: the diagonal runs from (-h, -h) to (h, h); otherwise from (h, -h) to (-h, h).
    if (slash) {
        a.SetVertex(base, base + 1, base + 2);
        b.SetVertex(base, base + 2, base + 3);
    } else {
        a.SetVertex(base, base + 1, base + 3);
        b.SetVertex(base + 1, base + 2, base + 3);
    }
    m.SetF(a);
    m.SetF(b);
}

class ModelSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.IsValid()) << gl.Error();
        // A small square in front of a large one whose diagonal crosses it.
        AddQuad(mesh, 50, 10, false);
        AddQuad(mesh, 90, -10, true);
        style.model = RGB(255, 255, 0);
        style.wire = RGB(0, 0, 255);
    }
    void TearDown() override {
        gl.MakeCurrent();
        surface.Buffers().Release();
    }
    // One frame in mode, the world square [-100, 100]² filling the surface.
    void Frame(int mode) {
        ASSERT_TRUE(gl.MakeCurrent());
        glViewport(0, 0, kSide, kSide);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-100, 100, -100, 100, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);  // as the view's context has it
        // Lit by a white ambient light alone, a surface shows its colour exactly.
        const GLfloat white[4] = {1, 1, 1, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, white);
        glDisable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glDisable(GL_LIGHTING);
        glColor4f(0.25f, 0.5f, 0.75f, 1);
        surface.DrawModelSurface(mode, mesh, style, nullptr, nullptr);
        GLfloat c[4];
        glGetFloatv(GL_CURRENT_COLOR, c);
        EXPECT_FLOAT_EQ(c[0], 0.25f) << "mode " << mode;
        EXPECT_FLOAT_EQ(c[1], 0.5f);
        EXPECT_FLOAT_EQ(c[2], 0.75f);
        glFinish();
    }
    // The pixel over world point (x, y).
    std::uint32_t At(double x, double y) {
        return gl.PixelAt(int((x + 100) / 200 * kSide), int((100 - y) / 200 * kSide));
    }

    // Whether the pixel over (x, y) or one of its eight neighbours has colour c (lines fall either side).
    bool Near(double x, double y, std::uint32_t c) {
        const int px = int((x + 100) / 200 * kSide), py = int((100 - y) / 200 * kSide);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (gl.PixelAt(px + dx, py + dy) == c) return true;
        return false;
    }

    platform::OffscreenGL gl{kSide, kSide};
    qorb::CToyMesh mesh;
    CModelSurface surface;
    ModelSurfaceStyle style;
};

TEST_F(ModelSurfaceTest, ShadedFillsVisibleFacesOnly) {
    Frame(1);
    EXPECT_EQ(At(0, 0), 0xFFFF00FFu);
    EXPECT_EQ(At(70, -80), 0xFFFF00FFu);
    EXPECT_EQ(At(95, 95), kClearedBlack);
    // A hidden face leaves a hole in every mode.
    mesh.GetF(3).GetVisible() = false;  // the large square's upper left half
    surface.Buffers().Invalidate();
    for (int mode : {0, 1, 2, 3}) {
        Frame(mode);
        EXPECT_EQ(At(-70, 60), kClearedBlack) << "mode " << mode;
    }
    Frame(1);
    EXPECT_EQ(At(70, -60), 0xFFFF00FFu);
}

TEST_F(ModelSurfaceTest, WireShowsOnlyTheNearestEdges) {
    Frame(0);
    // Inside the front square: its own diagonal shows, the back square's diagonal is hidden, the
    // surface is not filled.
    EXPECT_TRUE(Near(25, -25, 0x0000FFFFu));
    EXPECT_FALSE(Near(25, 25, 0x0000FFFFu));
    EXPECT_EQ(At(10, -30), kClearedBlack);
    // Outside it the back square's diagonal shows.
    EXPECT_TRUE(Near(-70, -70, 0x0000FFFFu));
}

TEST_F(ModelSurfaceTest, TransparentBlendsTheNearestSurfaceOnce) {
    style.opacity = CModelSurface::kTransparentOpacity;
    Frame(2);
    // 0.6 of yellow over black, whether one or two surfaces lie under the pixel.
    const std::uint32_t front = At(0, 0), back = At(70, -80);
    EXPECT_EQ(front, back);
    EXPECT_NEAR(int(front >> 24), 153, 1);
    EXPECT_NEAR(int((front >> 16) & 0xFF), 153, 1);
    EXPECT_EQ((front >> 8) & 0xFF, 0u);
    Frame(3);
    EXPECT_EQ(At(0, 0), front);
    // Other modes draw nothing.
    Frame(7);
    EXPECT_EQ(At(0, 0), kClearedBlack);
}

TEST_F(ModelSurfaceTest, BuffersAreBuiltOncePerChange) {
    for (int i = 0; i < 3; ++i) Frame(i % 2);
    EXPECT_EQ(surface.Buffers().BuildCount(), 1);
    EXPECT_EQ(surface.Buffers().TriangleCount(), 4);
    surface.Buffers().Invalidate();
    Frame(1);
    Frame(1);
    EXPECT_EQ(surface.Buffers().BuildCount(), 2);
    // A mesh that grew is built again even without being told.
    AddQuad(mesh, 5, 20, true);
    Frame(1);
    EXPECT_EQ(surface.Buffers().BuildCount(), 3);
    EXPECT_EQ(surface.Buffers().TriangleCount(), 6);
}

// The wire pass draws each edge once: from the mesh's edge list when it matches the faces, from
// the faces' sides with the shared ones merged when there is none or it no longer matches. An edge
// between a visible and a hidden face still shows.
TEST_F(ModelSurfaceTest, WireDrawsEachEdgeOnce) {
    qorb::CToyMesh one;
    AddQuad(one, 60, 0, true);  // the diagonal from (-60, -60) to (60, 60)
    struct Case {
        const char* name;
        bool edgeList;
        bool stale;
    };
    for (const Case& c : {Case{"edge list", true, false}, Case{"no edge list", false, false},
                          Case{"stale edge list", true, true}}) {
        SCOPED_TRACE(c.name);
        mesh = one;
        if (c.edgeList) {
            mesh.CreateEdgeInfoOfMesh();
            ASSERT_EQ(mesh.GetESize(), 5);
        }
        if (c.stale) {  // the other diagonal, after the edges were made
            mesh.GetF(0).SetVertex(0, 1, 3);
            mesh.GetF(1).SetVertex(1, 2, 3);
        }
        surface.Buffers().Invalidate();
        Frame(0);
        EXPECT_EQ(surface.Buffers().LineCount(), 5);
        EXPECT_TRUE(Near(0, 0, 0x0000FFFFu));
        mesh.GetF(1).GetVisible() = false;
        surface.Buffers().Invalidate();
        Frame(0);
        EXPECT_EQ(surface.Buffers().LineCount(), 3);
        EXPECT_TRUE(Near(0, 0, 0x0000FFFFu)) << "the diagonal of the face still shown";
        // The outer side of the hidden face alone is gone.
        EXPECT_EQ(Near(60, 0, 0x0000FFFFu), !c.stale);
        EXPECT_EQ(Near(-60, 0, 0x0000FFFFu), c.stale);
    }
}

// A closed cube turned so that three of its sides face the viewer: the wire pass leaves out the
// depth and the edges of the three turned away, the shaded pass their triangles, whichever way its
// triangles run, and each shows the same picture as with everything drawn; with a face missing the
// cube is open and all is drawn.
TEST_F(ModelSurfaceTest, AClosedSurfaceLeavesItsFarSideOut) {
    auto cube = [](bool inward) {
        qorb::CToyMesh m;
        const double c = std::cos(0.6), s = std::sin(0.6), c2 = std::cos(0.5), s2 = std::sin(0.5);
        for (int i = 0; i < 8; ++i) {
            const Pnt3 p((i & 1 ? 50 : -50), (i & 2 ? 50 : -50), (i & 4 ? 50 : -50));
            const Pnt3 q(p.x * c + p.z * s, p.y, -p.x * s + p.z * c);  // about y, then x
            qorb::ZVert v;
            v.Co3d() = Pnt3(q.x, q.y * c2 - q.z * s2, q.y * s2 + q.z * c2);
            v.Normal() = Pnt3(0, 0, 1);
            m.SetV(v);
        }
        // Each side as two triangles running counter-clockwise seen from outside.
        const int sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& q : sides) {
            qorb::ZFace a, b;
            if (inward) {
                a.SetVertex(q[0], q[2], q[1]);
                b.SetVertex(q[0], q[3], q[2]);
            } else {
                a.SetVertex(q[0], q[1], q[2]);
                b.SetVertex(q[0], q[2], q[3]);
            }
            m.SetF(a);
            m.SetF(b);
        }
        m.CreateEdgeInfoOfMesh();
        return m;
    };
    auto picture = [&](bool cull, int mode = 0) {
        surface.Buffers().SetCullHiddenSide(cull);
        Frame(mode);
        return gl.ReadPixels();
    };
    for (const bool inward : {false, true}) {
        SCOPED_TRACE(inward ? "inward" : "outward");
        mesh = cube(inward);
        const std::vector<std::uint8_t> all = picture(false);
        EXPECT_FALSE(surface.Buffers().IsClosed());
        const std::vector<std::uint8_t> near = picture(true);
        EXPECT_TRUE(surface.Buffers().IsClosed());
        EXPECT_EQ(surface.Buffers().LineCount(), 18);
        int blue = 0, differ = 0;
        for (size_t i = 0; i < all.size(); i += 4) {
            blue += all[i + 2] == 255 && all[i] == 0;
            differ += !std::equal(&all[i], &all[i] + 4, &near[i]);
        }
        EXPECT_GT(blue, 500);
        EXPECT_LE(differ, blue / 50) << "the same picture but for pixels where the sides meet";
        // Shaded, the nearest side stays in the depth buffer as it is with everything drawn.
        auto depth = [&](bool cull) {
            picture(cull, 1);
            std::vector<float> d(size_t(kSide) * kSide);
            glReadPixels(0, 0, kSide, kSide, GL_DEPTH_COMPONENT, GL_FLOAT, d.data());
            return d;
        };
        const std::vector<float> shaded = depth(false), shadedNear = depth(true);
        int filled = 0, shadedDiffer = 0;
        for (size_t i = 0; i < shaded.size(); ++i) {
            filled += shaded[i] < 1;
            shadedDiffer += shaded[i] != shadedNear[i];
        }
        EXPECT_GT(filled, 5000);
        EXPECT_LE(shadedDiffer, filled / 50) << "the shaded cube without its far side, but on its outline";
    }
    // One side's triangle gone: open, every edge drawn.
    mesh = cube(false);
    mesh.GetF(0).GetVisible() = false;
    surface.Buffers().Invalidate();
    Frame(0);
    EXPECT_FALSE(surface.Buffers().IsClosed());
}

} // namespace
