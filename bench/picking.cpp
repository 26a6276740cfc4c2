// Picking one face of a 100 000-face model in a 1000 x 800 offscreen view through the selection
// buffer: every face drawn under its name, against only the faces a box tree finds near the pick
// line. Both give the same pick.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/OffscreenQtBench.h"
#include "platform/ui/Wnd.h"
#include "render/GLView.h"
#include "render/PickCull.h"

using qorb::Pnt3;

namespace {

struct Model {
    std::vector<Pnt3> v;
    std::vector<int> f;  // three a face
    TBBoxTree tree;
};

// A bumpy sphere of rings x segments x 2 faces.
void MakeModel(Model& m, int rings, int segs) {
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s < segs; ++s) {
            const double th = M_PI * r / rings, ph = 2 * M_PI * s / segs;
            const double rad = 150 + 10 * std::sin(5 * th) * std::cos(7 * ph);
            m.v.push_back(Pnt3(rad * std::sin(th) * std::cos(ph), rad * std::cos(th), rad * std::sin(th) * std::sin(ph)));
        }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segs; ++s) {
            const int a = r * segs + s, b = r * segs + (s + 1) % segs, c = a + segs, d = b + segs;
            m.f.insert(m.f.end(), {a, c, b, b, c, d});
        }
    const int n = int(m.f.size() / 3);
    auto* leaves = new TBBoxLeaf[size_t(n)];
    for (int i = 0; i < n; ++i) {
        TBBox box;
        box.SetEmpty();
        for (int k = 0; k < 3; ++k) box.Include(m.v[size_t(m.f[size_t(3 * i + k)])]);
        leaves[i] = TBBoxLeaf(i, box);
    }
    m.tree.BuildTree(leaves, n);
}

class BenchView : public CGLView {};

struct Scene {
    CWnd top;
    BenchView view;
    Model model;
    bool ok = false;
    Scene() {
        if (!top.Create(nullptr, "bench", 0, CRect(0, 0, 1000, 800), nullptr, 0)) return;
        if (!view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 800), &top, 1)) return;
        view.SendMessage(WM_INITIALUPDATE);
        MakeModel(model, 250, 200);  // 100 000 faces
        ok = view.GetGL().Initialized() != 0;
    }
};

Scene& TheScene() {
    static Scene s;
    return s;
}

const CPoint kAt(512, 397);
constexpr double kPickSize = 3;

void DrawFace(const Model& m, int i) {
    glLoadName(GLuint(i));
    glBegin(GL_TRIANGLES);
    for (int k = 0; k < 3; ++k) {
        const Pnt3& p = m.v[size_t(m.f[size_t(3 * i + k)])];
        glVertex3d(p.x, p.y, p.z);
    }
    glEnd();
}

int PickAll(Scene& s) {
    s.view.BeginPicking(kAt, kPickSize);
    const int n = int(s.model.f.size() / 3);
    for (int i = 0; i < n; ++i) DrawFace(s.model, i);
    return s.view.EndPicking_Plane();
}

int PickCulled(Scene& s, size_t* drawn = nullptr) {
    // The pick line in model coordinates and the pick square's half diagonal in world units.
    Cgl& gl = s.view.GetGL();
    gl.BeginScene();
    s.view.SetProjection();
    s.view.SetModelView();
    s.view.RotAxis();
    double M[16], P[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, M);
    glGetDoublev(GL_PROJECTION_MATRIX, P);
    glGetIntegerv(GL_VIEWPORT, vp);
    gl.EndScene();
    Pnt3 a, b;
    gluUnProject(kAt.x, vp[3] - kAt.y, 0, M, P, vp, &a.x, &a.y, &a.z);
    gluUnProject(kAt.x, vp[3] - kAt.y, 1, M, P, vp, &b.x, &b.y, &b.z);
    const double perPixel = 2 * s.view.GetViewSize() / gl.Width();
    std::vector<int> faces;
    CollectLeavesNearLine(s.model.tree, a, b - a, kPickSize * perPixel * 0.75, faces);
    // Drawn in face order, so the records come in the order the full pass gives them.
    std::sort(faces.begin(), faces.end());
    if (drawn) *drawn = faces.size();
    s.view.BeginPicking(kAt, kPickSize);
    for (int i : faces) DrawFace(s.model, i);
    return s.view.EndPicking_Plane();
}

void BM_PickAllFaces(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.ok) return state.SkipWithError("no offscreen OpenGL");
    const int name = PickAll(s);
    for (auto _ : state) benchmark::DoNotOptimize(PickAll(s));
    state.counters["face"] = name;
}
BENCHMARK(BM_PickAllFaces)->Unit(benchmark::kMillisecond);

void BM_PickBoxTreeCulled(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.ok) return state.SkipWithError("no offscreen OpenGL");
    const int all = PickAll(s);
    size_t drawn = 0;
    if (PickCulled(s, &drawn) != all) return state.SkipWithError("the culled pick differs");
    for (auto _ : state) benchmark::DoNotOptimize(PickCulled(s));
    state.counters["face"] = all;
    state.counters["drawn"] = double(drawn);
}
BENCHMARK(BM_PickBoxTreeCulled)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchtime::RunOffscreenQtBenchmarks(argc, argv); }
