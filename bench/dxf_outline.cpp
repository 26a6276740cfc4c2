// The AAMA outline conversion of one piece: the outer loop search over an outline of n segments
// (a wavy ring split into 8 lines, plus a few inner lines). Joints come from a grid of end points,
// so 10 times the segments should cost about 10 times the time; the run ends with that ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/pattern/CZMesh2DXF.h"
#include "core/piece/CToyMesh.h"

namespace {

qorb::CToyMesh Outline(int n) {
    qorb::CToyMesh m;
    std::vector<qorb::Pnt3> pts;
    for (int i = 0; i <= n; ++i) {
        double a = 2 * M_PI * (i % n) / n, r = 500 + 20 * std::sin(31 * a);
        pts.push_back(qorb::Pnt3(r * std::cos(a), r * std::sin(a), 0));
    }
    const int lines = 8, per = n / lines;
    for (int k = 0; k < lines; ++k) {
        qorb::CLineArray2D l;
        int b = k * per, e = k + 1 == lines ? n : b + per;
        for (int i = b; i < e; ++i) l.segments.push_back(qorb::Pnt4(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y));
        m.m_LineArr.push_back(l);
        qorb::CSpline s;
        s.AddCtrlPt(pts[b]);
        s.AddCtrlPt(pts[e]);
        m.m_SplineVarray.push_back(s);
    }
    for (int k = 0; k < 4; ++k) {
        qorb::CLineArray2D l;
        l.segments.push_back(qorb::Pnt4(-100 + 50 * k, 0, -80 + 50 * k, 10));
        m.m_LineArr.push_back(l);
        m.m_SplineVarray.push_back(qorb::CSpline());
    }
    return m;
}

bool Convert(qorb::CToyMesh& m) {
    qorb::CPLines l1, l2, l3;
    qorb::cvector<qorb::Pnt3> p1, p2, p3;
    qorb::CZMesh2DXF c(m);
    c.SetPtnLinePointer(l1, p1, l2, p2, l3, p3);
    return c.ConvertBoundaryline2Plines(false, false);
}

void BM_AamaOutline(benchmark::State& state) {
    qorb::CToyMesh m = Outline(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Convert(m));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AamaOutline)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

// The best of reps runs after one warm-up run: the machine is shared, the best is the least disturbed.
double Seconds(int n, int reps) {
    qorb::CToyMesh m = Outline(n);
    if (!Convert(m)) std::printf("conversion of %d segments failed\n", n);
    double best = 1e30;
    for (int i = 0; i < reps; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        Convert(m);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double small = Seconds(2000, 50), large = Seconds(20000, 10);
    std::printf("20000 segments: %.3f ms, 2000 segments: %.3f ms, ratio %.2f (must stay under 15)\n", large * 1e3,
                small * 1e3, large / small);
    benchmark::Shutdown();
    return 0;
}
