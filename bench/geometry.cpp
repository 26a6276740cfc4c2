// The simple-polygon sweep and Douglas-Peucker marks on large outlines.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "core/geometry/PointList.h"
#include "core/geometry/Polygon.h"

namespace {

// A star-shaped simple outline with n corners.
qorb::cvector<qorb::Pnt2> Star(int n) {
    std::mt19937 gen(1);
    std::uniform_real_distribution<double> r(0.5, 1.0);
    qorb::cvector<qorb::Pnt2> pts;
    for (int i = 0; i < n; ++i) {
        // The angle grows steadily and the radius stays positive, so no two sides cross and the
        // sweep gets a truly simple outline. The first corner is not repeated at the end.
        double t = 2 * M_PI * i / n, rr = r(gen);
        pts.push_back(qorb::Pnt2(rr * std::cos(t), rr * std::sin(t)));
    }
    return pts;
}

void BM_IsSimplePolygon(benchmark::State& state) {
    qorb::CPolygon poly(Star(int(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(poly.IsSimplePolygon());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IsSimplePolygon)->RangeMultiplier(4)->Range(256, 65536)->Complexity();

void BM_SimplifyPolylineByDP(benchmark::State& state) {
    std::mt19937 gen(2);
    std::normal_distribution<double> step(0, 1);
    qorb::cvector<qorb::Pnt3> pts;
    qorb::Pnt3 p;
    for (int i = 0; i < state.range(0); ++i) {
        // A random walk: each point adds a normal step to the last one, giving a jagged line with
        // detail at many scales.
        p += qorb::Pnt3(step(gen), step(gen), 0);
        pts.push_back(p);
    }
    for (auto _ : state) {
        // Fresh marks for each run, so none carry over from the previous one; their allocation is
        // part of the measured time.
        qorb::cvector<bool> keep(pts.size(), false);
        SimplifyPolylineByDP(pts, 0, int(pts.size()) - 1, keep, 2.0);
        benchmark::DoNotOptimize(keep.begin());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SimplifyPolylineByDP)->RangeMultiplier(4)->Range(256, 65536)->Complexity();

}  // namespace

BENCHMARK_MAIN();
