// Picking on Mesa's real selection buffer, against a CPU ray/triangle test over the same scene; the
// depth order of the names against the exchange sort it replaces; the view helpers.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/ui/Wnd.h"
#include "render/GLView.h"
#include "sys/BaseOperation.h"

using qorb::Pnt3;

namespace {

struct Tri {
    Pnt3 a, b, c;
    int name;
};

class PickView : public CGLView {};

class PickingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(top.Create(nullptr, "pick", 0, CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &top, 1));
        view.SendMessage(WM_INITIALUPDATE);
        ASSERT_EQ(view.GetGL().Initialized(), 1);
    }
    // One pass over the triangles, each under its name (a negative name: drawn without one).
    void Pass(CPoint at, const std::vector<Tri>& tris, double size = 3) {
        view.BeginPicking(at, size);
        int last = -1;
        for (const Tri& t : tris) {
            // A name loaded again still starts a new record: load it once per object.
            if (t.name >= 0 && t.name != last) glLoadName(GLuint(t.name));
            last = t.name;
            glBegin(GL_TRIANGLES);
            glVertex3d(t.a.x, t.a.y, t.a.z);
            glVertex3d(t.b.x, t.b.y, t.b.z);
            glVertex3d(t.c.x, t.c.y, t.c.z);
            glEnd();
        }
    }
    CWnd top;
    PickView view;
};

// A square around (x, y) at height z in model coordinates, as two triangles of one name.
void Square(std::vector<Tri>& out, double x, double y, double z, double h, int name) {
    out.push_back({Pnt3(x - h, y - h, z), Pnt3(x + h, y - h, z), Pnt3(x + h, y + h, z), name});
    out.push_back({Pnt3(x - h, y - h, z), Pnt3(x + h, y + h, z), Pnt3(x - h, y + h, z), name});
}

// Möller-Trumbore; the ray parameter of the hit or a negative value.
double RayHit(const Pnt3& o, const Pnt3& d, const Tri& t) {
    const Pnt3 e1 = t.b - t.a, e2 = t.c - t.a;
    const Pnt3 p = d.Cross(e2);
    const double det = e1.dotmultiple(p);
    if (std::fabs(det) < 1e-12) return -1;
    const Pnt3 s = o - t.a;
    const double u = s.dotmultiple(p) / det;
    if (u < 0 || u > 1) return -1;
    const Pnt3 q = s.Cross(e1);
    const double v = d.dotmultiple(q) / det;
    if (v < 0 || u + v > 1) return -1;
    return e2.dotmultiple(q) / det;
}

// The literal exchange sort the view's depth order stands for.
void ExchangeSort(std::vector<int>& names, std::vector<std::uint32_t>& depths) {
    const size_t n = names.size();
    for (size_t j = 1; j < n; ++j)
        for (size_t k = j; k < n; ++k)
            if (depths[k] < depths[j - 1]) {
                std::swap(depths[k], depths[j - 1]);
                std::swap(names[k], names[j - 1]);
            }
}

} // namespace

TEST_F(PickingTest, NoHitSameDepthAndSingleHit) {
    view.SetIdentityView();
    std::vector<Tri> none;
    Pass(CPoint(200, 150), none);
    EXPECT_EQ(view.EndPicking(), -1);
    Pass(CPoint(200, 150), none);
    EXPECT_EQ(view.EndPicking_Plane(), -1);
    qorb::cvector<int> names;
    Pass(CPoint(200, 150), none);
    EXPECT_FALSE(view.EndPicking(names));
    bool same = false;
    Pass(CPoint(200, 150), none);
    EXPECT_FALSE(view.EndPickingOnView(names, same));
    int nearest = 5, farthest = 5;
    Pass(CPoint(200, 150), none);
    view.EndPicking(nearest, farthest);
    EXPECT_EQ(nearest, -1);
    EXPECT_EQ(farthest, -1);
    EXPECT_FALSE(view.GetGL().IsInScene()) << "every end closes the bracket";

    // Two squares in one plane under the cursor.
    std::vector<Tri> twin;
    Square(twin, 0, 0, 0, 40, 5);
    Square(twin, 0, 0, 0, 30, 7);
    Pass(CPoint(200, 150), twin);
    EXPECT_EQ(view.EndPicking(), -2);
    Pass(CPoint(200, 150), twin);
    EXPECT_EQ(view.EndPicking_Plane(), 5) << "the earlier record";
    Pass(CPoint(200, 150), twin);
    ASSERT_TRUE(view.EndPickingOnView(names, same));
    EXPECT_TRUE(same);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], 5);
    EXPECT_EQ(names[1], 7);

    std::vector<Tri> one;
    Square(one, 0, 0, 0, 40, 9);
    Pass(CPoint(200, 150), one);
    EXPECT_EQ(view.EndPicking(), 9) << "a single record is never ambiguous";
    // Drawn without a name of its own: the pass's initial name.
    for (Tri& t : one) t.name = -1;
    Pass(CPoint(200, 150), one);
    EXPECT_EQ(view.EndPicking_Plane(), CGLView::kDefaultPickName);
}

TEST_F(PickingTest, DepthOrderNearestFarthestAndAllNames) {
    view.SetIdentityView();  // looking down -z: larger z is nearer
    std::vector<Tri> stack;
    const int order[5] = {3, 1, 4, 0, 2};
    for (int i : order) Square(stack, 0, 0, 10.0 * i, 40, 100 + i);
    Pass(CPoint(200, 150), stack);
    EXPECT_EQ(view.EndPicking(), 104);
    int nearest = 0, farthest = 0;
    Pass(CPoint(200, 150), stack);
    view.EndPicking(nearest, farthest);
    EXPECT_EQ(nearest, 104);
    EXPECT_EQ(farthest, 100);
    qorb::cvector<int> names;
    Pass(CPoint(200, 150), stack);
    ASSERT_TRUE(view.EndPicking(names));
    ASSERT_EQ(names.size(), 5u);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(names[k], 100 + order[k]) << "buffer order";
    bool same = true;
    Pass(CPoint(200, 150), stack);
    ASSERT_TRUE(view.EndPickingOnView(names, same));
    EXPECT_FALSE(same);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(names[k], 104 - k) << "near to far";
    // Beside the squares nothing is hit.
    Pass(CPoint(5, 5), stack);
    EXPECT_EQ(view.EndPicking_Plane(), -1);
}

TEST_F(PickingTest, OverflowReportsNoHit) {
    view.SetIdentityView();
    std::vector<Tri> many;
    for (int i = 0; i < 6000; ++i) Square(many, 0, 0, i * 0.01, 40, i);  // 4 words a record: too many
    Pass(CPoint(200, 150), many);
    EXPECT_EQ(view.EndPicking(), -1);
    qorb::cvector<int> names;
    Pass(CPoint(200, 150), many);
    EXPECT_FALSE(view.EndPicking(names));
    EXPECT_TRUE(names.empty());
    // The context is usable again afterwards.
    std::vector<Tri> one;
    Square(one, 0, 0, 0, 40, 3);
    Pass(CPoint(200, 150), one);
    EXPECT_EQ(view.EndPicking(), 3);
}

// Random triangles in layers under the turned camera: the nearest name of the selection buffer is
// the nearest triangle a ray through the pixel meets.
TEST_F(PickingTest, NearestNameAgreesWithARayCast) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-250, 250), s(20, 90);
    std::vector<Tri> tris;
    for (int i = 0; i < 300; ++i) {
        const double cx = u(rng), cy = u(rng), cz = 25.0 * (i % 12) - 150;
        tris.push_back({Pnt3(cx, cy, cz), Pnt3(cx + s(rng), cy + u(rng) * 0.1, cz + 3),
                        Pnt3(cx + u(rng) * 0.1, cy + s(rng), cz - 3), i});
    }
    Cgl& gl = view.GetGL();
    int checked = 0, hits = 0;
    for (int sample = 0; sample < 300; ++sample) {
        const CPoint p(int(std::uniform_int_distribution<int>(5, 394)(rng)), int(std::uniform_int_distribution<int>(5, 294)(rng)));
        // The ray through the pick point, in model coordinates.
        gl.BeginScene();
        view.SetProjection();
        view.SetModelView();
        view.RotAxis();
        double M[16], P[16];
        GLint vp[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, M);
        glGetDoublev(GL_PROJECTION_MATRIX, P);
        glGetIntegerv(GL_VIEWPORT, vp);
        Pnt3 n, f;
        gluUnProject(p.x, vp[3] - p.y, 0, M, P, vp, &n.x, &n.y, &n.z);
        gluUnProject(p.x, vp[3] - p.y, 1, M, P, vp, &f.x, &f.y, &f.z);
        // Skip pixels where an edge passes within two pixels: the pick square may touch it.
        bool clear = true;
        for (const Tri& t : tris) {
            Pnt3 w[3];
            for (int k = 0; k < 3; ++k) {
                const Pnt3& q = k == 0 ? t.a : k == 1 ? t.b : t.c;
                gluProject(q.x, q.y, q.z, M, P, vp, &w[k].x, &w[k].y, &w[k].z);
            }
            for (int k = 0; k < 3 && clear; ++k) {
                const Pnt3 a = w[k], b = w[(k + 1) % 3];
                const double ex = b.x - a.x, ey = b.y - a.y, len2 = ex * ex + ey * ey;
                double t0 = len2 > 0 ? ((p.x - a.x) * ex + (vp[3] - p.y - a.y) * ey) / len2 : 0;
                t0 = std::clamp(t0, 0.0, 1.0);
                if (std::hypot(a.x + t0 * ex - p.x, a.y + t0 * ey - (vp[3] - p.y)) < 2.5) clear = false;
            }
            if (!clear) break;
        }
        gl.EndScene();
        if (!clear) continue;
        int expect = -1;
        double best = 1e300;
        for (const Tri& t : tris) {
            const double h = RayHit(n, f - n, t);
            if (h >= 0 && h < best) {
                best = h;
                expect = t.name;
            }
        }
        Pass(p, tris, 1);
        EXPECT_EQ(view.EndPicking_Plane(), expect) << "at " << p.x << "," << p.y;
        ++checked;
        hits += expect >= 0;
    }
    EXPECT_GT(checked, 50);
    EXPECT_GT(hits, 10);
}

// The depth order is the exchange sort's, ties included, for inputs full of ties.
TEST(SortPickNames, SameOrderAsTheExchangeSort) {
    std::mt19937 rng(5);
    for (int round = 0; round < 400; ++round) {
        const int n = std::uniform_int_distribution<int>(0, round < 300 ? 12 : 300)(rng);
        const int spread = std::uniform_int_distribution<int>(1, 6)(rng);
        std::vector<int> names;
        std::vector<std::uint32_t> depths;
        qorb::cvector<int> vn;
        qorb::cvector<std::uint32_t> vd;
        for (int i = 0; i < n; ++i) {
            names.push_back(i);
            depths.push_back(std::uint32_t(std::uniform_int_distribution<int>(0, spread)(rng)) * 1000u + 7u);
            vn.push_back(i);
            vd.push_back(depths.back());
        }
        ExchangeSort(names, depths);
        SortPickNamesByDepth(vn, vd);
        ASSERT_EQ(int(vn.size()), n);
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(vn[i], names[size_t(i)]) << "round " << round << " at " << i;
            ASSERT_EQ(vd[i], depths[size_t(i)]);
        }
    }
}

TEST(SnapDrag, HorizontalOrVertical) {
    struct Case {
        CPoint start, end;
        double tol;
        bool snaps;
        CPoint result;
    };
    const Case cases[] = {
        {{10, 10}, {10, 25}, 10, true, {10, 25}},    // 15 pixels straight down
        {{10, 10}, {10, 24}, 10, false, {0, 0}},     // 14 pixels: too short
        {{10, 10}, {10, 10}, 10, false, {0, 0}},     // no drag
        {{10, 10}, {14, 30}, 10, true, {10, 30}},    // deviation 4 below 5
        {{10, 10}, {15, 30}, 10, false, {10, 30}},   // deviation 5 is not below 5
        {{10, 10}, {17, 25}, 20, false, {10, 25}},   // within the tolerance, but 0.44 rad off
        {{10, 10}, {40, 7}, 10, true, {40, 10}},     // horizontal
        {{10, 10}, {-20, 12}, 10, true, {-20, 10}},  // leftwards
    };
    CWnd top;
    ASSERT_TRUE(top.Create(nullptr, "snap", 0, CRect(0, 0, 50, 50), nullptr, 0));
    PickView view;
    for (const Case& c : cases) {
        CPoint r(0, 0);
        EXPECT_EQ(view.GetHorizontalPtOrVerticalPt(c.start, c.end, c.tol, r), c.snaps)
            << c.end.x << "," << c.end.y;
        if (c.result != CPoint(0, 0)) {
            EXPECT_EQ(r, c.result) << c.end.x << "," << c.end.y;
        }
    }
}

// Drawn in OpenGL's feedback mode, so the lines are the ones the context really received.
TEST_F(PickingTest, ArcsArrowsAndWindowPoints) {
    Cgl& gl = view.GetGL();
    auto lines = [&](auto draw) {
        std::vector<GLfloat> fb(4096);
        gl.BeginScene();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-200, 200, -150, 150, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glFeedbackBuffer(GLsizei(fb.size()), GL_3D, fb.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        const int n = glRenderMode(GL_RENDER);
        gl.EndScene();
        std::vector<std::pair<Pnt3, Pnt3>> out;
        auto win = [](const GLfloat* v) { return Pnt3((v[0] - 200) , (v[1] - 150), 0); };
        for (int i = 0; i < n;) {
            const GLfloat tok = fb[size_t(i)];
            if (tok == GL_LINE_TOKEN || tok == GL_LINE_RESET_TOKEN) {
                out.push_back({win(&fb[size_t(i) + 1]), win(&fb[size_t(i) + 4])});
                i += 7;
            } else {
                ++i;
            }
        }
        return out;
    };
    EXPECT_TRUE(lines([&] { view.DrawArc(100, 1.9); }).empty()) << "below 2 degrees nothing";
    const auto arc = lines([&] { view.DrawArc(100, 10); });
    ASSERT_EQ(arc.size(), 10u) << "one-degree pieces on both sides of +x";
    double maxAngle = 0;
    for (const auto& [a, b] : arc) {
        EXPECT_NEAR(a.GetLength(), 100, 0.01);
        maxAngle = std::max(maxAngle, std::fabs(std::atan2(a.y, a.x)));
    }
    EXPECT_NEAR(maxAngle, 5 * M_PI / 180, 1e-4);

    const auto arrow = lines([&] { view.DrawArrow(10, 20, 0, 2, 10); });
    ASSERT_EQ(arrow.size(), 2u);
    for (const auto& [a, b] : arrow) {
        EXPECT_NEAR(a.x, 10, 1e-3);
        EXPECT_NEAR(a.y, 20, 1e-3);
        EXPECT_NEAR(b.y, 20 - 17.32, 0.01) << "direction 2 turns the wings to -y";
        EXPECT_NEAR(std::fabs(b.x - 10), 10, 1e-3);
    }

    // Window points of a point list agree with gluProject.
    qorb::cvector<Pnt3> pts;
    pts.push_back(Pnt3(0, 0, 0));
    pts.push_back(Pnt3(100, -50, 30));
    qorb::cvector<CPoint> win;
    view.ConvertVecToPoint(pts, win);
    ASSERT_EQ(win.size(), 2u);
    gl.BeginScene();
    view.SetProjection();
    double M[16], P[16], x, y, z;
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, M);
    glGetDoublev(GL_PROJECTION_MATRIX, P);
    glGetIntegerv(GL_VIEWPORT, vp);
    gl.EndScene();
    for (int i = 0; i < 2; ++i) {
        gluProject(pts[i].x, pts[i].y, pts[i].z, M, P, vp, &x, &y, &z);
        EXPECT_NEAR(win[i].x, x, 1.0);
        EXPECT_NEAR(win[i].y, vp[3] - y, 1.0);
    }
    qorb::cvector<Pnt3> empty;
    view.ConvertVecToPoint(empty, win);
    EXPECT_TRUE(win.empty());

    // A billboard drops the rotation and scale and keeps the place.
    gl.BeginScene();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(5, 6, 7);
    glRotated(30, 1, 1, 0);
    glScaled(2, 2, 2);
    view.billboardCheatSphericalBegin();
    double bm[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, bm);
    view.billboardEnd();
    double after[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, after);
    gl.EndScene();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(bm[i * 4 + j], i == j ? 1.0 : 0.0);
    EXPECT_EQ(bm[12], 5);
    EXPECT_EQ(bm[13], 6);
    EXPECT_EQ(bm[14], 7);
    EXPECT_NE(after[0], 1.0) << "End restores the matrix";
}

namespace {
class GridDoc : public CBaseOperation {
public:
    bool IsSaveNecessary() override { return false; }
    bool IsSaveAsNecessary() override { return false; }
};
} // namespace

// The grid covers the visible rectangle at the document's spacing, centred on the origin.
TEST_F(PickingTest, GridSpansTheWindowAtTheDocumentsSpacing) {
    GridDoc doc;
    doc.unit = 1;  // millimetres
    doc.gridSize = 60;
    view.SetDocInterface(&doc);
    view.SetIdentityView();
    Cgl& gl = view.GetGL();
    auto grid = [&] {
        std::vector<GLfloat> fb(8192);
        gl.BeginScene();
        view.SetProjection();
        view.SetModelView();
        glFeedbackBuffer(GLsizei(fb.size()), GL_3D, fb.data());
        glRenderMode(GL_FEEDBACK);
        view.ShowGrid();
        const int n = glRenderMode(GL_RENDER);
        gl.EndScene();
        std::vector<std::pair<Pnt3, Pnt3>> out;
        for (int i = 0; i < n;) {
            const GLfloat tok = fb[size_t(i)];
            if (tok == GL_LINE_TOKEN || tok == GL_LINE_RESET_TOKEN) {
                out.push_back({Pnt3(fb[size_t(i) + 1], fb[size_t(i) + 2], 0), Pnt3(fb[size_t(i) + 4], fb[size_t(i) + 5], 0)});
                i += 7;
            } else {
                ++i;
            }
        }
        return out;
    };
    const auto lines = grid();
    // The view is 800 units wide (size 400) and 600 high: 60-unit lines from -360 to 360 and -300
    // to 300 after clipping to the window, 13 and 11 of them.
    int vertical = 0, horizontal = 0;
    std::vector<double> xs;
    for (const auto& [a, b] : lines) {
        if (std::fabs(a.x - b.x) < 1e-3) {
            ++vertical;
            xs.push_back(a.x);
            EXPECT_NEAR(std::fabs(a.y - b.y), 300, 1.0) << "from edge to edge";
        } else {
            ++horizontal;
            EXPECT_NEAR(std::fabs(a.x - b.x), 400, 1.0);
        }
    }
    EXPECT_EQ(vertical, 13);
    EXPECT_EQ(horizontal, 11);
    std::sort(xs.begin(), xs.end());
    for (size_t i = 1; i < xs.size(); ++i) EXPECT_NEAR(xs[i] - xs[i - 1], 60 * 400.0 / 800.0, 1e-3);
    EXPECT_NEAR(xs[6], 200, 1e-3) << "a line through the origin";

    doc.gridSize = 0;
    EXPECT_TRUE(grid().empty()) << "no spacing: nothing to draw";
    view.SetDocInterface(nullptr);
}
