// One side click of the hide-part tool (pick, flood fill over the faces up to the cut, the before and
// after flags and the undo step) on CGAL's demo bear (27 648 faces) and on the bear after one Loop
// subdivision (110 592 faces), with one face pick at the same point as the baseline of each. The
// plane cuts the neck, the click hides the head. Medians of one run; the ratio large/small is that of
// the side clicks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/ModelViewBenchWindow.h"
#include "bench/OffscreenQtBench.h"
#include "model/ZModel.h"
#include "testsupport/CgalDemoObj.h"
#include "ui/doc/CDataIO.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ScreenProjection.h"
#include "ui/view3d/ModelView.h"

using qorb::Pnt3;

namespace {

constexpr int kRuns = 9;

using benchtime::Median;
using benchtime::MsSince;

bool LoadBear(qorb::CToyMesh& mesh, int loopSteps) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "corvane-bench-hide-side";
    std::filesystem::create_directories(dir);
    corvane::testing::DemoMesh sm;
    std::filesystem::path obj;
    const bool ok = corvane::testing::MakeCgalDemoObj(dir, "bear.off", loopSteps, 300, sm, obj) &&
                    CDataIO::GetInstance()->ReadObj(CString(obj.c_str()), mesh);
    std::filesystem::remove_all(dir);
    return ok;
}

struct Result {
    double hide = -1, pick = -1;
    int faces = 0, hidden = 0;
};

Result HideSide(int loopSteps) {
    Result r;
    qorb::CToyMesh mesh;
    if (!LoadBear(mesh, loopSteps)) return r;
    ModelViewBenchWindow w(mesh);
    if (!w.ok) return r;
    CModelView& v = *w.view;
    CScreenProjection proj;
    double cx = 0, cy = 0, depth = 0;
    if (!proj.Capture(&v) || !proj.Project(Pnt3(0, 0, 0), cx, cy, depth)) return r;
    // The neck and the head of the bear seen from the front at this window size.
    const int x = int(std::lround(cx)), y = int(std::lround(cy)), neck = y - 65, head = y - 150;
    v.OnHidePart();
    v.OnMouseMoveCutPlane(x - 40, neck);
    v.OnLButtonDownCutPlane(x - 40, neck);
    v.OnMouseMoveCutPlane(x + 40, neck);
    v.OnLButtonDownCutPlane(x + 40, neck);
    if (v.m_nToolMode != TOOL_CUT_SIDE) return r;
    const qorb::CToyMesh& m = w.doc.GetModel()->Get3DMesh();
    std::vector<double> hide, pick;
    for (int k = 0; k < kRuns; ++k) {
        v.m_nToolMode = TOOL_CUT_SIDE;
        auto t0 = std::chrono::steady_clock::now();
        v.HideModelSide(x, head);
        hide.push_back(MsSince(t0));
        r.hidden = 0;
        for (int f = 0; f < m.GetFSize(); ++f) r.hidden += !m.GetF(f).GetVisible();
        v.OnShowAll();
        t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(v.GetEditEngine().PickModelFace(CPoint(x, head), true, 0.001));
        pick.push_back(MsSince(t0));
    }
    r.hide = Median(hide);
    r.pick = Median(pick);
    r.faces = m.GetFSize();
    return r;
}

void BM_HideSideClick(benchmark::State& state) {
    Result small, large;
    for (auto _ : state) {
        small = HideSide(0);
        large = HideSide(1);
        state.SetIterationTime(large.hide / 1000);
    }
    if (small.hide < 0 || large.hide < 0) return state.SkipWithError("no CGAL demo mesh or 3D view");
    if (small.hidden == 0 || large.hidden == 0) return state.SkipWithError("the click hid nothing");
    state.counters["faces_small"] = small.faces;
    state.counters["faces_large"] = large.faces;
    state.counters["hidden_small"] = small.hidden;
    state.counters["hidden_large"] = large.hidden;
    state.counters["hide_small_ms"] = small.hide;
    state.counters["hide_large_ms"] = large.hide;
    state.counters["pick_small_ms"] = small.pick;
    state.counters["pick_large_ms"] = large.pick;
    state.counters["ratio_large_small"] = large.hide / small.hide;
    state.counters["ratio_hide_pick_large"] = large.hide / large.pick;
}
BENCHMARK(BM_HideSideClick)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchtime::RunOffscreenQtBenchmarks(argc, argv); }
