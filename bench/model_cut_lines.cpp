// The design model's border lines on flat grids of 20 000 and 180 000 faces with a hole per 100
// squares, and the collection of region segments from 1 000 and 10 000 border segments against as
// many segments of an ordinary line (half of them repeating border segments the other way).
#include <benchmark/benchmark.h>

#include "core/geodesic/tests/GeoFixtures.h"
#include "model/ZModel.h"

namespace {

// An n x n grid of unit squares with every tenth square of every tenth row left out.
qorb::ZBaseMesh HoledGrid(int n) {
    geofix::Soup full = geofix::Grid(n, n), s;
    s.pts = full.pts;
    for (size_t t = 0; t < full.tris.size(); ++t) {
        const int square = int(t / 2), i = square % n, j = square / n;
        if (i % 10 == 5 && j % 10 == 5) continue;
        s.tris.push_back(full.tris[t]);
    }
    qorb::ZBaseMesh m = geofix::Build(s);
    m.ComputeNormals(false, true);
    m.SetBoundaryFlag(0, 0, 0);
    return m;
}

void BM_MakeBorderLine(benchmark::State& state) {
    const qorb::ZBaseMesh mesh = HoledGrid(int(state.range(0)));
    qorb::ZModel model;
    for (auto _ : state) {
        // Each run on a fresh copy: the mesh's angle cache is part of the work.
        state.PauseTiming();
        static_cast<qorb::ZBaseMesh&>(model.Get3DMesh()) = mesh;
        model.GetCutLine().Clear();
        state.ResumeTiming();
        model.MakeBorderLine(0, 0, 0);
        benchmark::DoNotOptimize(model.GetCutLine().GetCLineSize());
    }
    state.counters["lines"] = model.GetCutLine().GetCLineSize();
    state.counters["faces"] = mesh.GetFSize();
    state.SetItemsProcessed(state.iterations() * mesh.GetFSize());
}

qorb::CNewCline Segment(int k, bool reversed) {
    qorb::CNewCline s;
    s.Reset();
    const qorb::Pnt3 a(k, 0, 0), b(k + 1, 0.5, 0);
    s.cpt[0] = reversed ? b : a;
    s.cpt[1] = reversed ? a : b;
    s.cf[0] = reversed ? k + 1 : k;
    s.cf[1] = reversed ? k : k + 1;
    for (int q = 0; q < 4; ++q) s.ipts.push_back(qorb::Pnt3(k + 0.2 * (reversed ? 4 - q : q + 1), 0.1, 0));
    for (int q = 0; q < 4; ++q) s.edges.push_back(-1);
    return s;
}

void BM_SetNewClineArray(benchmark::State& state) {
    const int n = int(state.range(0));
    qorb::ZModel model;
    static_cast<qorb::ZBaseMesh&>(model.Get3DMesh()) = HoledGrid(10);
    qorb::C3DLine border, ordinary;
    border.type = qorb::C3DLine::kBoundary;
    ordinary.type = qorb::C3DLine::kCuttingLine;
    for (int k = 0; k < n; ++k) {
        border.subClines.push_back(Segment(2 * k, false));
        ordinary.subClines.push_back(Segment(k, true));
    }
    model.GetCutLine().AddCLine(border);
    model.GetCutLine().AddCLine(ordinary);
    for (auto _ : state) {
        model.m_NewClines.clear();
        model.SetNewClineArray();
        benchmark::DoNotOptimize(model.m_NewClines.size());
    }
    state.SetItemsProcessed(state.iterations() * 2 * n);
}

}  // namespace

BENCHMARK(BM_MakeBorderLine)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetNewClineArray)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
