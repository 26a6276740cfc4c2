// The 2D lines of a piece: sampling a spline into its line (after every spline edit and in every
// seam allowance), the inside test of a click, and the self-crossing test of long lines.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/piece/CToyMesh.h"

namespace {

qorb::CSpline Outline(int n) {
    qorb::CSpline s;
    s.ChangeMode(4);
    for (int i = 0; i < n; ++i) {
        double a = 2 * M_PI * i / n;
        s.AddCtrlPt(qorb::Pnt3(100 * std::cos(a) + 10 * std::sin(7 * a), 80 * std::sin(a), 0));
    }
    return s;
}

// A piece whose outline is one closed line of about n segments.
qorb::CToyMesh Piece(int n) {
    qorb::CToyMesh t;
    qorb::CLineArray2D line;
    for (int i = 0; i < n; ++i) {
        double a = 2 * M_PI * i / n, b = 2 * M_PI * (i + 1) / n;
        line.segments.push_back(qorb::Pnt4(100 * std::cos(a), 80 * std::sin(a) + 10 * std::sin(9 * a),
                                           100 * std::cos(b), 80 * std::sin(b) + 10 * std::sin(9 * b)));
    }
    t.m_LineArr.push_back(line);
    return t;
}

void SampleSpline(benchmark::State& state) {
    qorb::CToyMesh t;
    const qorb::CSpline s = Outline(int(state.range(0)));
    qorb::CLineArray2D line;
    for (auto _ : state) {
        t.ConvertSpl2Lines(s, line);
        benchmark::DoNotOptimize(line.segments.size());
    }
    state.SetComplexityN(state.range(0));
}

void InsideTest(benchmark::State& state) {
    const qorb::CToyMesh t = Piece(int(state.range(0)));
    int k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.IsPointInside2D(qorb::Pnt3(std::sin(k) * 90, std::cos(k) * 70, 0)));
        ++k;
    }
    state.SetComplexityN(state.range(0));
}

void SelfCrossing(benchmark::State& state) {
    const qorb::CToyMesh t = Piece(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(t.IsSplineSelfIntered(t.GetLineArr()));
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(SampleSpline)->RangeMultiplier(4)->Range(16, 1024)->Complexity();
BENCHMARK(InsideTest)->RangeMultiplier(4)->Range(256, 65536)->Complexity();
BENCHMARK(SelfCrossing)->RangeMultiplier(4)->Range(256, 65536)->Complexity();
BENCHMARK_MAIN();
