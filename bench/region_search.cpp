// The region search from InitializeMultipleSearch to LabelInsideFaces on a region bounded by a plane
// cut of CGAL's bear (27 648 faces) and of its Loop subdivision (110 592): the time per face of the
// larger mesh as a ratio of the smaller one's, from the medians of one run. The search reads every
// edge and face record once or twice, so it is bound by memory: the small mesh fits in the cache and
// the large one does not. Each search is therefore timed twice, straight after the one before (warm)
// and after a 64 MB sweep that empties the caches (cold, as after an edit); the cold ratio compares
// like with like.
//
//     build/release/bin/bench_region_search
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/BenchTiming.h"
#include "core/flatten/CSearchRegion.h"
#include "core/flatten/tests/BearSection.h"
#include "core/flatten/tests/SearchRegionProbe.h"
#include "testsupport/TestHome.h"

namespace {

using benchtime::Median;

bearfix::BearSection bears[2];
bool ready[2] = {false, false};
std::vector<double> times[2][2];  // [mesh][cold]

void EmptyCaches() {
    static std::vector<char> sweep(64u << 20, 1);
    long sum = 0;
    for (size_t i = 0; i < sweep.size(); i += 64) sum += sweep[i]++;
    benchmark::DoNotOptimize(sum);
}

// One whole search of the region; the network is a fresh copy, since the search repairs its lines.
double Search(int which) {
    bearfix::BearSection& b = bears[which];
    qorb::CSeamLine net = b.network;
    const auto t0 = std::chrono::steady_clock::now();
    qorb::CSearchRegion s(&b.mesh, &net, 0);
    s.InitializeMultipleSearchInfo();
    s.InitializeMultipleSearch();
    s.PreProcess();
    const bool closed = s.GetBoundlineLoop(0, 1, 0);
    s.CheckEdgesIntersectWithOneLoop(0);
    qorb::SearchRegionProbe probe(s);
    probe.MarkAllInsideVertices();
    probe.LabelInsideFaces();
    benchmark::DoNotOptimize(closed);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_RegionSearch(benchmark::State& state) {
    const int which = int(state.range(0));
    const bool cold = state.range(1) != 0;
    if (!ready[which]) {
        state.SkipWithError("libcgal-demo's bear is not available");
        return;
    }
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            EmptyCaches();
            state.ResumeTiming();
        }
        const double t = Search(which);
        times[which][cold].push_back(t);
        state.SetIterationTime(t);
    }
    state.counters["faces"] = bears[which].mesh.GetFSize();
}

BENCHMARK(BM_RegionSearch)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    {
        corvane::testing::ScopedHome home;
        for (int i = 0; i < 2; ++i) ready[i] = bearfix::MakeBearSection(home.path(), i, bears[i]);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (ready[0] && ready[1])
        for (int cold = 0; cold < 2; ++cold) {
            const double per0 = Median(times[0][cold]) / bears[0].mesh.GetFSize();
            const double per1 = Median(times[1][cold]) / bears[1].mesh.GetFSize();
            std::printf("region search per face (%s caches): bear %d faces %.3f us, Loop-subdivided %d faces %.3f us "
                        "(ratio %.2f)\n",
                        cold ? "cold" : "warm", bears[0].mesh.GetFSize(), per0 * 1e6, bears[1].mesh.GetFSize(),
                        per1 * 1e6, per1 / per0);
        }
    return 0;
}
