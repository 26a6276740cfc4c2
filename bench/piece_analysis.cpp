// Strain, curvature and principal tension of a flattened piece on 100 000 and 1 000 000 faces. Each is
// one pass over the edges or faces, so the time per face (the per_face counter) should stay flat
// between the two sizes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>

#include "core/piece/CToyMesh.h"

namespace {

using qorb::CToyMesh;
using qorb::Pnt3;

// A wavy height field of n x n squares, two triangles each; the pattern is the plane stretched
// unevenly so that every edge carries some strain.
std::unique_ptr<CToyMesh> Piece(int n) {
    qorb::ZBaseMesh g;
    g.SetVSize((n + 1) * (n + 1));
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            qorb::ZVert& v = g.GetV(j * (n + 1) + i);
            double x = i, y = j;
            v.Co3d() = Pnt3(x, y, 0.3 * std::sin(x * 0.2) * std::cos(y * 0.15));
            v.Co2d() = Pnt3(x * (1 + 0.02 * std::sin(y * 0.1)), y * (1 - 0.01 * std::cos(x * 0.07)), 0);
        }
    g.SetFSize(2 * n * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            int a = j * (n + 1) + i, c = a + n + 2;
            g.GetF(2 * (j * n + i)).SetVertex(a, a + 1, c);
            g.GetF(2 * (j * n + i) + 1).SetVertex(a, c, c - 1);
        }
    g.CreateEdgeInfoOfMesh();
    g.ComputeNormals(false, true);
    return std::make_unique<CToyMesh>(g);
}

// Side of the grid for about the given number of faces.
int Side(int64_t faces) { return int(std::lround(std::sqrt(double(faces) / 2))); }

CToyMesh& Cached(int64_t faces) {
    static std::map<int64_t, std::unique_ptr<CToyMesh>> cache;
    auto& p = cache[faces];
    if (!p) p = Piece(Side(faces));
    return *p;
}

void PerFace(benchmark::State& state, const CToyMesh& t) {
    state.counters["faces"] = double(t.GetFSize());
    state.counters["per_face"] = benchmark::Counter(double(t.GetFSize()),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void Strain(benchmark::State& state) {
    CToyMesh& t = Cached(state.range(0));
    for (auto _ : state) {
        t.m_edgeLengthComputed = false;  // the lengths are part of the pass
        t.DeformationAfterUnwrapping();
        benchmark::DoNotOptimize(t.GetV(0).GetDeformation());
    }
    PerFace(state, t);
}

void Curvature(benchmark::State& state) {
    CToyMesh& t = Cached(state.range(0));
    for (auto _ : state) {
        t.ComputeVertexCurvature();
        benchmark::DoNotOptimize(t.GetV(0).GetCurvature());
    }
    PerFace(state, t);
}

void PrincipalTension(benchmark::State& state) {
    CToyMesh& t = Cached(state.range(0));
    for (auto _ : state) {
        t.ComputePrincipalTension();
        benchmark::DoNotOptimize(t.m_TensionValues[0]);
    }
    PerFace(state, t);
}

void CentralFace(benchmark::State& state) {
    CToyMesh& t = Cached(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(t.GetCentralTriFaceId());
    PerFace(state, t);
}

}  // namespace

BENCHMARK(Strain)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(Curvature)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(PrincipalTension)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(CentralFace)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
