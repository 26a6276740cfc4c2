// Placing pattern pieces on the layout sheet one after another, as the 2D view does when they are
// dropped: 100 pieces with outlines of 500 points each, dropped at scattered places so that every
// drop is tested for overlap and then slides left and up against the pieces already placed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "model/ZModel.h"

namespace {

qorb::CPattern Piece(int id, double cx, double cy, double r, int n, std::mt19937& rng) {
    std::uniform_real_distribution<double> u(0.85, 1.0);
    qorb::CPattern p;
    p.m_MeshId = id;
    qorb::CSpline s;
    qorb::CLineArray2D l;
    l.direction = 1;
    std::vector<qorb::Pnt3> pts;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * M_PI * k / n, rr = r * u(rng);
        pts.push_back(qorb::Pnt3(cx + rr * std::cos(a), cy + 0.7 * rr * std::sin(a), 0));
    }
    for (int k = 0; k < n; ++k) {
        s.AddCtrlPt(pts[size_t(k)]);
        const qorb::Pnt3& q = pts[size_t((k + 1) % n)];
        l.segments.push_back(qorb::Pnt4(pts[size_t(k)].x, pts[size_t(k)].y, q.x, q.y));
    }
    p.m_SplineVarray.push_back(s);
    p.m_LineArr.push_back(l);
    return p;
}

void PlacePieces(benchmark::State& state) {
    const int pieces = int(state.range(0)), points = int(state.range(1));
    std::mt19937 rng(112);
    std::uniform_real_distribution<double> x(0, 6000), y(0, 1500);
    qorb::cvector<qorb::CPattern> drops;
    for (int i = 0; i < pieces; ++i) drops.push_back(Piece(i, x(rng), y(rng), 60, points, rng));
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
