// Topology building, normals and curvature of ZBaseMesh on subdivided spheres of about 100 000 and
// 1 000 000 faces. The "per_face" counter is the time per face: equal figures for both sizes mean
// the work grows linearly.
#include "core/mesh/ZBaseMesh.h"
#include "core/mesh/tests/MeshFixtures.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {
// 12 n^2 faces: n = 91 gives 99 372, n = 289 gives 1 002 252.
qorb::ZBaseMesh& Sphere(int n) {
    static std::map<int, qorb::ZBaseMesh> cache;
    auto it = cache.find(n);
    if (it == cache.end()) it = cache.emplace(n, meshfix::Build(meshfix::CubeSphere(n))).first;
    return it->second;
}

void PerFace(benchmark::State& state, const qorb::ZBaseMesh& m) {
    state.counters["faces"] = m.GetFSize();
    state.counters["per_face"] = benchmark::Counter(double(m.GetFSize()) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Topology(benchmark::State& state) {
    qorb::ZBaseMesh& m = Sphere(int(state.range(0)));
    for (auto _ : state) {
        m.CreateEdgeInfoOfMesh();
        benchmark::DoNotOptimize(m.GetESize());
    }
    PerFace(state, m);
}

void BM_Normals(benchmark::State& state) {
    qorb::ZBaseMesh& m = Sphere(int(state.range(0)));
    for (auto _ : state) {
        m.ComputeNormals(false, true);
        benchmark::DoNotOptimize(m.GetV(0).Normal().x);
    }
    PerFace(state, m);
}

void BM_Curvature(benchmark::State& state) {
    qorb::ZBaseMesh& m = Sphere(int(state.range(0)));
    for (auto _ : state) {
        m.ComputeVertexCurvature();
        benchmark::DoNotOptimize(m.GetV(0).GetCurvature());
    }
    PerFace(state, m);
}
} // namespace

BENCHMARK(BM_Topology)->Arg(91)->Arg(289)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Normals)->Arg(91)->Arg(289)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Curvature)->Arg(91)->Arg(289)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
