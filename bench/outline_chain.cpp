// Following a piece's outline spline by spline: each step asks for the spline whose end meets the
// chain's free end. The baseline scans every spline at each step; the end index finds the meeting
// ends directly. The outline is a ring of n splines stored in shuffled order, some reversed. The
// open-end report matches every end against the others through the same index.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/piece/CToyMesh.h"
#include "core/piece/SplineEndIndex.h"

namespace {

qorb::CToyMesh Ring(int n) {
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[unsigned(i)] = i;
    std::mt19937 rng(5);
    std::shuffle(order.begin(), order.end(), rng);
    qorb::CToyMesh t;
    auto at = [n](int k) {
        const double a = 2 * M_PI * (k % n) / n;
        return qorb::Pnt3(200 * std::cos(a), 150 * std::sin(a), 0);
    };
    for (int k : order) {
        qorb::CSpline s;
        const bool reversed = k % 3 == 0;
        s.AddCtrlPt(reversed ? at(k + 1) : at(k));
        s.AddCtrlPt(reversed ? at(k) : at(k + 1));
        t.m_SplineVarray.push_back(s);
    }
    return t;
}

template <bool kIndexed>
void FollowOutline(benchmark::State& state) {
    const int n = int(state.range(0));
    const qorb::CToyMesh t = Ring(n);
    for (auto _ : state) {
        const qorb::SplineEndIndex ends = t.MakeSplineEndIndex();
        qorb::cvector<int> visited(unsigned(n), 0), chain;
        chain.push_back(0);
        visited[0] = 1;
        for (;;) {
            const int next = kIndexed ? t.SearchBoundSplIdx(chain, visited, ends) : t.SearchBoundSplIdx(chain, visited);
            if (next < 0) break;
            visited[next] = 1;
            chain.push_back(next);
        }
        if (int(chain.size()) != n) state.SkipWithError("outline not followed round");
        benchmark::DoNotOptimize(chain.back());
    }
    state.SetComplexityN(n);
}

void ScanEveryStep(benchmark::State& state) { FollowOutline<false>(state); }
void WithEndIndex(benchmark::State& state) { FollowOutline<true>(state); }

// The open-end report over the same ring with one spline taken out (two open ends).
void OpenEndsReport(benchmark::State& state) {
    const int n = int(state.range(0));
    qorb::CToyMesh t = Ring(n);
    t.m_SplineVarray.erase(t.m_SplineVarray.begin());
    qorb::ZFace f;
    f.SetVertex(0, 0, 0);
    t.SetF(f);  // the report needs a piece with faces
    for (auto _ : state) {
        if (!t.GetInfoUnlinkedBoundSplines() || t.m_UnlinkedSplEnds.size() != 2) state.SkipWithError("ends not found");
    }
    state.SetComplexityN(n);
}

}  // namespace

BENCHMARK(ScanEveryStep)->RangeMultiplier(8)->Range(64, 4096)->Complexity();
BENCHMARK(WithEndIndex)->RangeMultiplier(8)->Range(64, 4096)->Complexity();
BENCHMARK(OpenEndsReport)->RangeMultiplier(8)->Range(64, 4096)->Complexity();
BENCHMARK_MAIN();
