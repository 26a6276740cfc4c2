// The layout view in a 1000 x 800 offscreen window: one frame of 200 pieces of 2 000 outline points
// with ruler and grid, fitted and zoomed out to +-1e6 (where a grid line per centimetre would be
// 10^5 lines), and a click that selects every piece among 100 and among 1 000 overlapping pieces
// (the selection finds model pieces through an id map). The ratio counters compare each case with
// its baseline timed in the same run.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <QApplication>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "model/ZModel.h"
#include "platform/ui/Wnd.h"
#include "sys/SysManager.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/LayoutView.h"

namespace {

// A closed outline of n points on a wobbly circle of radius r around (cx, cy).
qorb::CPattern Piece(int id, double cx, double cy, double r, int n) {
    qorb::CPattern p;
    p.m_MeshId = id;
    qorb::CLineArray2D line;
    qorb::CSpline spline;
    auto at = [&](int k) {
        const double a = 2 * M_PI * k / n, rr = r * (1 + 0.1 * std::sin(7 * a));
        return qorb::Pnt3(cx + rr * std::cos(a), cy + rr * std::sin(a), 0);
    };
    for (int k = 0; k < n; ++k) {
        const qorb::Pnt3 s = at(k), e = at((k + 1) % n);
        line.segments.push_back(qorb::Pnt4(s.x, s.y, e.x, e.y));
        spline.AddCtrlPt(s);
    }
    p.m_LineArr.push_back(line);
    p.m_SplineVarray.push_back(spline);
    return p;
}

struct Scene {
    CWyDoc doc;
    CWnd top;
    CLayoutView view;
    bool ok = false;
    Scene() {
        if (!top.Create(nullptr, "bench", 0, CRect(0, 0, 1000, 800), nullptr, 0)) return;
        if (!view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 800), &top, 1)) return;
        view.SetDocument(&doc);
        view.SendMessage(WM_INITIALUPDATE);
        view.m_bShowBackgroundGrid = true;
        ok = view.GetGL().Initialized() != 0;
    }
    ~Scene() { view.DestroyWindow(); }
    // count pieces of points each: in a grid, or all over one another at the origin.
    void Fill(int count, int points, bool overlapping) {
        qorb::ZModel* model = doc.State().AdoptModel(std::make_unique<qorb::ZModel>());
        for (int i = 0; i < count; ++i) {
            const double x = overlapping ? 0 : (i % 20) * 300.0, y = overlapping ? 0 : (i / 20) * 300.0;
            qorb::CPattern p = Piece(i + 1, x, y, 120, points);
            auto* mesh = new qorb::CToyMesh;
            mesh->m_MeshId = i + 1;
            model->InsertOneUnwrappedMesh(model->GetUnwrappedMeshSize() - 1, mesh);
            model->AddXPattern(p);
        }
        view.OnUpdate(nullptr, 0, nullptr);  // fitted and drawn: the outline lists are made here
    }
    void Frame() {
        view.DrawFrameNow();
        view.GetGL().BeginScene();
        glFinish();
        view.GetGL().EndScene();
    }
    void Click() {
        view.OnLButtonDown(MK_LBUTTON, CPoint(500, 400));
        view.OnLButtonUp(0, CPoint(500, 400));
        view.GetGL().BeginScene();
        glFinish();
        view.GetGL().EndScene();
    }
};

Scene& TheScene() {
    static Scene s;
    return s;
}

template <class F>
double SecondsEach(F f, int reps) {
    f();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / reps;
}

void Fitted(Scene& s) {
    s.view.ZoomAll();
}

void ZoomedOut(Scene& s) {
    s.view.GetNavigationNode().SetIdentity();
    s.view.SetViewSize(1e6);  // the view shows x from -1e6 to 1e6
}

void BM_RenderFitted(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.ok) return state.SkipWithError("no offscreen OpenGL");
    s.Fill(200, 2000, false);
    Fitted(s);
    const std::uint64_t before = s.view.GetOutlineBuilds();
    for (auto _ : state) s.Frame();
    state.counters["lists_made"] = double(s.view.GetOutlineBuilds() - before);
}
BENCHMARK(BM_RenderFitted)->Unit(benchmark::kMillisecond);

void BM_RenderZoomedOut(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.ok) return state.SkipWithError("no offscreen OpenGL");
    s.Fill(200, 2000, false);
    Fitted(s);
    const double fitted = SecondsEach([&] { s.Frame(); }, 20);
    ZoomedOut(s);
    const double out = SecondsEach([&] { s.Frame(); }, 20);
    const std::uint64_t before = s.view.GetOutlineBuilds();
    for (auto _ : state) s.Frame();
    state.counters["vs_fitted"] = out / fitted;
    state.counters["lists_made"] = double(s.view.GetOutlineBuilds() - before);
}
BENCHMARK(BM_RenderZoomedOut)->Unit(benchmark::kMillisecond);

void BM_ClickAmong(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.ok) return state.SkipWithError("no offscreen OpenGL");
    const int n = int(state.range(0));
    s.Fill(100, 200, true);
    const double hundred = SecondsEach([&] { s.Click(); }, 10);
    s.Fill(n, 200, true);
    const double these = SecondsEach([&] { s.Click(); }, 10);
    for (auto _ : state) s.Click();
    state.counters["selected"] = double(s.doc.GetModel()->GetSelUnwrappedMeshIdxArr().size());
    state.counters["vs_100"] = these / hundred;
}
BENCHMARK(BM_ClickAmong)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("EGL_PLATFORM", "surfaceless", 0);
    QApplication app(argc, argv);
    CSysManager::GetInstance()->hostCheck = CSysManager::kHostCheckValue;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
