// Placing pattern pieces on the layout sheet one after another, as the 2D view does when they are
// dropped: 100 pieces with outlines of 500 points each, dropped at scattered places so that every
// drop is tested for overlap and then slides left and up against the pieces already placed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "OvalPiece.h"
#include "model/ZModel.h"

namespace {

void PlacePieces(benchmark::State& state) {
    const int pieces = int(state.range(0)), points = int(state.range(1));
    std::mt19937 rng(112);
    std::uniform_real_distribution<double> x(0, 6000), y(0, 1500);
    qorb::cvector<qorb::CPattern> drops;
    for (int i = 0; i < pieces; ++i) drops.push_back(OvalPiece(i, x(rng), y(rng), 60, points, rng));
    qorb::ZModel m;
    m.m_SheetFrame[0] = qorb::Pnt3(20000, 1500, 0);
    m.m_SheetFrame[1] = qorb::Pnt3(0, 1500, 0);
    m.m_SheetFrame[2] = qorb::Pnt3(0, 0, 0);
    m.m_SheetFrame[3] = qorb::Pnt3(20000, 0, 0);
    m.m_SheetWidth = 1500;
    int refused = 0;
    for (auto _ : state) {
        m.m_LayoutPatterns = drops;
        refused = 0;
        for (int i = 0; i < pieces; ++i) refused += m.CreatePL(i) ? 0 : 1;
        benchmark::ClobberMemory();
    }
    state.counters["refused"] = refused;
    state.counters["used_length"] = m.m_UsedLength;
}
BENCHMARK(PlacePieces)->Args({100, 500})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
