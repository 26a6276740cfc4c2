// Choosing the part of the transform tools (the face pick and the flood over face neighbours) at 100
// window positions on CGAL's demo bear (27 648 faces) and on the bear after one Loop subdivision
// (110 592 faces), in one run; medians per pick and their ratio, with one full-mesh face pick
// beside each as the baseline.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/DemoBearNetwork.h"
#include "bench/ModelViewBenchWindow.h"
#include "bench/OffscreenQtBench.h"
#include "testsupport/TestHome.h"
#include "ui/view3d/ModelView.h"

namespace {

using benchtime::Median;
using benchtime::MsSince;

double g_smallMedian = 0;

void Run(benchmark::State& state, int loopSteps) {
    corvane::testing::ScopedHome home;
    qorb::CToyMesh mesh;
    if (!benchtime::LoadDemoMesh("bear.off", loopSteps, mesh)) return state.SkipWithError("no CGAL demo mesh");
    ModelViewBenchWindow w(mesh);
    if (!w.ok) return state.SkipWithError("no offscreen OpenGL");
    CModelView& v = *w.view;
    std::srand(67);
    const int W = v.GetGL().Width(), H = v.GetGL().Height();
    std::vector<CPoint> at;
    for (int tries = 0; at.size() < 100 && tries < 5000; ++tries) {
        const CPoint p(W / 4 + std::rand() % (W / 2), H / 4 + std::rand() % (H / 2));
        if (v.GetEditEngine().PickMeshFace(p, w.doc.GetModel()->Get3DMesh()) >= 0) at.push_back(p);
    }
    std::vector<double> part, pick;
    for (auto _ : state) {
        for (const CPoint& p : at) {
            auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(v.PickTransformPart(p));
            part.push_back(MsSince(t0));
            t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(v.GetEditEngine().PickMeshFace(p, w.doc.GetModel()->Get3DMesh()));
            pick.push_back(MsSince(t0));
        }
        state.SetIterationTime(Median(part) / 1000);
    }
    state.counters["faces"] = mesh.GetFSize();
    state.counters["part_ms"] = Median(part);
    state.counters["face_pick_ms"] = Median(pick);
    state.counters["part_over_face_pick"] = Median(part) / Median(pick);
    if (loopSteps == 0) g_smallMedian = Median(part);
    else if (g_smallMedian > 0) state.counters["large_over_small"] = Median(part) / g_smallMedian;
}

void BM_TransformPartBear(benchmark::State& s) { Run(s, 0); }
void BM_TransformPartBearLoop1(benchmark::State& s) { Run(s, 1); }
BENCHMARK(BM_TransformPartBear)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransformPartBearLoop1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchtime::RunOffscreenQtBenchmarks(argc, argv); }
