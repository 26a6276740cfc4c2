// The part pick of the contour-deformation tool: a 300-pixel stroke across the middle of CGAL's demo
// bear (27 648 faces) and of the bear after one Loop subdivision (110 592 faces), in a 3D view of
// 1000 x 800 offscreen pixels. Beside it, one face pick drawing every face (one full GL_SELECT pass).
// Medians of one run; the ratio is the stroke's pick over the full pass.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/DemoBearNetwork.h"
#include "bench/ModelViewBenchWindow.h"
#include "bench/OffscreenQtBench.h"
#include "testsupport/TestHome.h"

namespace {

using benchtime::Median;
using benchtime::MsSince;

void Run(benchmark::State& state, int loopSteps) {
    corvane::testing::ScopedHome home;
    qorb::CToyMesh mesh;
    if (!benchtime::LoadDemoMesh("bear.off", loopSteps, mesh)) return state.SkipWithError("no CGAL demo mesh");
    ModelViewBenchWindow w(mesh);
    if (!w.ok) return state.SkipWithError("no offscreen OpenGL");
    CModelView& v = *w.view;
    CModelEditEngine& e = v.GetEditEngine();
    const int W = v.GetGL().Width(), H = v.GetGL().Height();
    const CPoint s(W / 2 - 150, H / 2), t(W / 2 + 150, H / 2);
    std::vector<double> stroke, full;
    int chosen = 0;
    for (auto _ : state) {
        for (int i = 0; i < 9; ++i) {
            qorb::cvector<bool> flags;
            e.m_bPickCull = true;
            auto t0 = std::chrono::steady_clock::now();
            chosen += v.PickContourPart(s, t, flags);
            stroke.push_back(MsSince(t0));
            e.m_bPickCull = false;
            t0 = std::chrono::steady_clock::now();
            e.PickModelFace(CPoint(W / 2, H / 2), true, 0.001);
            full.push_back(MsSince(t0));
            e.m_bPickCull = true;
        }
        state.SetIterationTime(Median(stroke) / 1000);
    }
    if (chosen == 0) state.SkipWithError("the stroke chose no part");
    state.counters["faces"] = mesh.GetFSize();
    state.counters["stroke_ms"] = Median(stroke);
    state.counters["full_pass_ms"] = Median(full);
    state.counters["ratio"] = Median(stroke) / Median(full);
}

void BM_ContourPartBear(benchmark::State& s) { Run(s, 0); }
void BM_ContourPartBearLoop1(benchmark::State& s) { Run(s, 1); }
BENCHMARK(BM_ContourPartBear)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContourPartBearLoop1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchtime::RunOffscreenQtBenchmarks(argc, argv); }
