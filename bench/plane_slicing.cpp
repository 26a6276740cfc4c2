// Slices a sphere of about 1 000 000 faces through its centre: the face-started walk (which visits
// only the faces on the cut), the whole-mesh all-loops form, and, as the baseline of the same run, one
// pass over all faces that does the least a slice must do per face (three plane values). Prints the
// ratios at the end.
//
//     build/release/bin/bench_plane_slicing
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "core/mesh/ZBaseMesh.h"
#include "core/mesh/tests/MeshFixtures.h"

namespace {

using qorb::cvector;
using qorb::Pnt3;
using qorb::ZBaseMesh;

const ZBaseMesh& Sphere() {
    static ZBaseMesh m = meshfix::Build(meshfix::CubeSphere(289), true);  // 1 002 252 faces
    return m;
}

const Pnt3 kP(1e-4, 2e-4, 3e-4);
const Pnt3 kN = Pnt3(0.1, 0.2, 1).Normalize();

int StartFace() {
    static int f = [] {
        const ZBaseMesh& m = Sphere();
        for (int i = 0; i < m.GetFSize(); ++i) {
            double lo = 1e300, hi = -1e300;
            for (int k = 0; k < 3; ++k) {
                double d = kN.dotmultiple(m.GetV(m.GetF(i).GetIndex(k)).Co3d() - kP);
                lo = std::min(lo, d);
                hi = std::max(hi, d);
            }
            if (lo < 0 && hi > 0) return i;
        }
        return 0;
    }();
    return f;
}

double FaceStarted() {
    cvector<Pnt3> pts;
    cvector<int> edges;
    auto t0 = std::chrono::steady_clock::now();
    bool ok = Sphere().IntersectMeshWithPlane(kP, StartFace(), kN, pts, edges, false);
    benchmark::DoNotOptimize(ok);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double OnePass() {
    const ZBaseMesh& m = Sphere();
    auto t0 = std::chrono::steady_clock::now();
    int crossed = 0;
    for (int i = 0; i < m.GetFSize(); ++i) {
        const qorb::ZFace& f = m.GetF(i);
        double a = kN.dotmultiple(m.GetV(f.GetIndex(0)).Co3d() - kP);
        double b = kN.dotmultiple(m.GetV(f.GetIndex(1)).Co3d() - kP);
        double c = kN.dotmultiple(m.GetV(f.GetIndex(2)).Co3d() - kP);
        crossed += (a > 0) != (b > 0) || (b > 0) != (c > 0);
    }
    benchmark::DoNotOptimize(crossed);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double AllLoops() {
    cvector<Pnt3> pts;
    auto t0 = std::chrono::steady_clock::now();
    bool ok = Sphere().IntersectMeshWithPlane(kP, kN, pts);
    benchmark::DoNotOptimize(ok);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double best[3] = {1e300, 1e300, 1e300};

void BM_FaceStartedSlice(benchmark::State& state) {
    for (auto _ : state) {
        double t = FaceStarted();
        best[0] = std::min(best[0], t);
        state.SetIterationTime(t);
    }
    state.counters["faces"] = Sphere().GetFSize();
}
void BM_OnePassOverFaces(benchmark::State& state) {
    for (auto _ : state) {
        double t = OnePass();
        best[1] = std::min(best[1], t);
        state.SetIterationTime(t);
    }
}
void BM_AllLoopsSlice(benchmark::State& state) {
    for (auto _ : state) {
        double t = AllLoops();
        best[2] = std::min(best[2], t);
        state.SetIterationTime(t);
    }
}

BENCHMARK(BM_FaceStartedSlice)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnePassOverFaces)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllLoopsSlice)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Sphere();
    StartFace();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("faces %d: face-started slice %.1f us, one pass over all faces %.1f us (ratio %.4f), all-loops %.1f us "
                "(ratio %.2f)\n",
                Sphere().GetFSize(), best[0] * 1e6, best[1] * 1e6, best[0] / best[1], best[2] * 1e6, best[2] / best[1]);
    return 0;
}
