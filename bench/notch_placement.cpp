// One click of the notch tool on a two-piece seam: CGAL's demo bear (27 648 faces) and the bear after
// one Loop subdivision (110 592 faces), each cut in two by a plane with our plane cut, its halves the
// pieces. The click is hovered first as a user's would be; the time is the click's alone, the thread's
// CPU time, medians of one run; the figure is the larger bear's time as a ratio of the smaller's.
//
//     build/release/bin/bench_notch_placement
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchTiming.h"
#include "bench/ModelViewBenchWindow.h"
#include "bench/OffscreenQtBench.h"
#include "testsupport/TestHome.h"
#include "ui/edit3d/tests/NotchBearSeam.h"

namespace {

using benchtime::CpuSeconds;
using benchtime::Median;

constexpr int kClicks = 15;

// Median milliseconds of a notch click on the seam of the bear after loopSteps subdivisions; -1 when
// the bear or OpenGL is missing or a click places no notch.
double ClickMs(int loopSteps, int& faces) {
    corvane::testing::ScopedHome home;
    bearfix::BearSection section;
    auto model = notchfix::MakeBearSeamModel(home.path(), loopSteps, section);
    if (!model) return -1;
    faces = model->Get3DMesh().GetFSize();
    ModelViewBenchWindow w(section.mesh);
    if (!w.ok) return -1;
    w.doc.State().AdoptModel(std::move(model));
    w.doc.BindViewsToDesign();
    w.view->SetStandardView(0);
    w.view->ZoomToModel();
    CModelView& v = *w.view;
    CModelEditEngine& e = v.GetEditEngine();
    qorb::ZModel& m = *w.doc.GetModel();
    CPoint at;
    qorb::Pnt3 p;
    if (!notchfix::SeamClickPoint(v, m.GetCutLine().GetCLine(0), m.Get3DMesh(), at, p)) return -1;
    v.ToggleNotchTool();
    std::vector<double> times;
    for (int i = 0; i < kClicks; ++i) {
        v.OnMouseMoveNotch(at.x, at.y);
        const double t0 = CpuSeconds();
        v.OnLButtonDownNotch(at.x, at.y);
        times.push_back(1000 * (CpuSeconds() - t0));
        if (w.doc.GetUnwrappedMesh(0)->m_Notch3D.empty() || w.doc.GetUnwrappedMesh(1)->m_Notch3D.empty()) return -1;
        // Back to a seam without notches for the next click.
        e.RemoveNotchesByKey(e.m_lastNotch3DId, true);
        w.doc.State().m_Pending.Clear();
    }
    return Median(times);
}

void BM_NotchClickBear(benchmark::State& state) {
    double small = -1, large = -1;
    int smallFaces = 0, largeFaces = 0;
    for (auto _ : state) {
        small = ClickMs(0, smallFaces);
        large = ClickMs(1, largeFaces);
        state.SetIterationTime(large / 1000);
    }
    if (small <= 0 || large <= 0) return state.SkipWithError("no CGAL demo bear, no OpenGL, or no notch placed");
    state.counters["faces_small"] = smallFaces;
    state.counters["faces_large"] = largeFaces;
    state.counters["small_ms"] = small;
    state.counters["large_ms"] = large;
    state.counters["ratio"] = large / small;
}
BENCHMARK(BM_NotchClickBear)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchtime::RunOffscreenQtBenchmarks(argc, argv); }
