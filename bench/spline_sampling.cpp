// Spline sampling as the pattern tools do it: lengths up to each control point, and points at equal
// arc-length steps. The baseline is plain parameter sampling of the same curve.
#include <benchmark/benchmark.h>

#include <cmath>

#include "qorb/Spline.h"

namespace {

qorb::CSpline Curve(int n) {
    qorb::CSpline s;
    s.ChangeMode(4);
    for (int i = 0; i < n; ++i) {
        double a = 2 * M_PI * i / n;
        s.AddCtrlPt(qorb::Pnt3(100 * std::cos(a) + 10 * std::sin(7 * a), 80 * std::sin(a), 0));
    }
    return s;
}

void ParameterSampling(benchmark::State& state) {
    qorb::CSpline s = Curve(int(state.range(0)));
    for (auto _ : state) {
        for (int i = 0; i < s.GetSegmentCount(); ++i)
            for (int k = 0; k < 20; ++k) benchmark::DoNotOptimize(s.GetPoint(i, k / 20.0));
    }
}

// Every length from scratch: the cache is invalidated by moving a point each round.
void LengthsRecomputed(benchmark::State& state) {
    qorb::CSpline s = Curve(int(state.range(0)));
    double wobble = 0;
    for (auto _ : state) {
        s.p(0).x += (wobble = -wobble + 1e-9);
        for (int k = 0; k <= s.GetSegmentCount(); ++k) benchmark::DoNotOptimize(s.GetLength(k));
    }
}

void LengthsCached(benchmark::State& state) {
    qorb::CSpline s = Curve(int(state.range(0)));
    for (auto _ : state)
        for (int k = 0; k <= s.GetSegmentCount(); ++k) benchmark::DoNotOptimize(s.GetLength(k));
}

void PointsByLength(benchmark::State& state) {
    qorb::CSpline s = Curve(int(state.range(0)));
    double total = s.GetTotalLength();
    int samples = 20 * s.GetSegmentCount();
    for (auto _ : state)
        for (int k = 0; k < samples; ++k) benchmark::DoNotOptimize(s.GetPointByLength(total * k / samples));
}

} // namespace

BENCHMARK(ParameterSampling)->Arg(16)->Arg(128);
BENCHMARK(LengthsRecomputed)->Arg(16)->Arg(128);
BENCHMARK(LengthsCached)->Arg(16)->Arg(128);
BENCHMARK(PointsByLength)->Arg(16)->Arg(128);
BENCHMARK_MAIN();
