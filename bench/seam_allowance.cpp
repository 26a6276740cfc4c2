// The seam allowance of an outline of 10 000 straight splines against Clipper's offset of the same
// polygon (mitre join), in the same run.
#include <benchmark/benchmark.h>

#include <clipper.hpp>
#include <cmath>

#include "core/piece/CToyMesh.h"

using namespace qorb;

namespace {

constexpr int kSegments = 10000;
constexpr double kWidth = 2.0;

// A wavy ring: convex and concave corners in turn.
std::vector<Pnt3> Ring() {
    std::vector<Pnt3> p;
    for (int k = 0; k < kSegments; ++k) {
        const double a = 2 * M_PI * k / kSegments;
        const double r = 1000 + 20 * std::sin(50 * a);
        p.push_back(Pnt3(r * std::cos(a), r * std::sin(a), 0));
    }
    return p;
}

CToyMesh Piece(cvector<cvector<int>>& loops) {
    const std::vector<Pnt3> ring = Ring();
    CToyMesh t;
    cvector<int> loop;
    for (int k = 0; k < kSegments; ++k) {
        CSpline s;
        s.AddCtrlPt(ring[k]);
        s.AddCtrlPt(ring[(k + 1) % kSegments]);
        s.m_dStartSeamWidth = s.m_dEndSeamWidth = kWidth;
        s.m_nStartCornerType = s.m_nEndCornerType = 1;
        t.m_SplineVarray.push_back(s);
        loop.push_back(k);
    }
    loops.push_back(loop);
    t.ConvertAllSpls2Lines();
    return t;
}

void BM_SeamAllowance(benchmark::State& state) {
    cvector<cvector<int>> loops;
    const CToyMesh base = Piece(loops);
    for (auto _ : state) {
        state.PauseTiming();
        CToyMesh t = base;
        state.ResumeTiming();
        t.GenerateSeamMarginForPickedBoundary(loops);
        benchmark::DoNotOptimize(t.m_SplineVarray.size());
    }
}
BENCHMARK(BM_SeamAllowance)->Unit(benchmark::kMillisecond);

void BM_ClipperOffset(benchmark::State& state) {
    ClipperLib::Path path;
    for (const Pnt3& p : Ring()) path.push_back(ClipperLib::IntPoint(std::llround(p.x * 1e6), std::llround(p.y * 1e6)));
    for (auto _ : state) {
        ClipperLib::ClipperOffset co(1000.0);
        co.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        ClipperLib::Paths out;
        co.Execute(out, kWidth * 1e6);
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_ClipperOffset)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
