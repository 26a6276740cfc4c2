// Import of an OBJ of 1 002 528 triangles (a curved grid with texture coordinates and normals, "f
// v/vt/vn" groups, as exporters write it) against assimp reading the same file in the same run. The
// counter "ratio" is our time over assimp's (thread CPU time, best of three); it should stay at or
// below 1.
//   parse:   the text into vertices and faces (file read included);
//   import:  CDataIO::ReadObj, which also builds the edges and the normals the design needs;
//   assimp:  Assimp::Importer::ReadFile with vertices joined (the shared vertices we produce) and
//            without post-processing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <string>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "core/piece/CToyMesh.h"
#include "sys/ReplaceFile.h"
#include "ui/doc/CDataIO.h"
#include "ui/doc/ObjReader.h"

namespace {

constexpr int kFaces = 1000000;
// The grid's side: 2 n^2 >= kFaces triangles.
int Side() {
    int n = 1;
    while (2 * n * n < kFaces) ++n;
    return n;
}
const int kGridFaces = 2 * Side() * Side();

const std::string& BigObj() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "corvane_bench_1m.obj").string();
        const int n = Side();
        std::string s;
        s.reserve(std::size_t(n + 1) * (n + 1) * 70 + std::size_t(2 * n * n) * 40);
        char buf[256];
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                std::snprintf(buf, sizeof buf, "v %.6f %.6f %.6f\n", 0.1 * i, 0.1 * j, 0.0001 * (i * i + j * j));
                s += buf;
            }
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                std::snprintf(buf, sizeof buf, "vt %.6f %.6f\n", double(i) / n, double(j) / n);
                s += buf;
            }
        s += "vn 0 0 1\n";
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const int a = j * (n + 1) + i + 1, b = a + 1, c = a + n + 2, d = a + n + 1;
                std::snprintf(buf, sizeof buf, "f %d/%d/1 %d/%d/1 %d/%d/1\nf %d/%d/1 %d/%d/1 %d/%d/1\n", a, a, b, b, c,
                              c, a, a, c, c, d, d);
                s += buf;
            }
        hemrin::ReplaceFileContents(p, s);
        return p;
    }();
    return path;
}

// Thread CPU time: the machine is shared, and both readers run on this one thread.
struct CpuClock {
    using duration = std::chrono::nanoseconds;
    static duration now() {
        timespec t;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return duration(std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec);
    }
};
double Seconds(CpuClock::duration d) { return std::chrono::duration<double>(d).count(); }

double AssimpOnce(unsigned flags) {
    const auto t0 = CpuClock::now();
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(BigObj(), flags);
    benchmark::DoNotOptimize(scene);
    if (!scene || scene->mNumMeshes == 0 || scene->mMeshes[0]->mNumFaces != unsigned(kGridFaces)) std::abort();
    return Seconds(CpuClock::now() - t0);
}

double ParseOnce() {
    const auto t0 = CpuClock::now();
    std::string error;
    qorb::CToyMesh mesh;
    if (!lumvane::ReadObjFile(BigObj(), mesh, error) || mesh.GetFSize() != kGridFaces) std::abort();
    return Seconds(CpuClock::now() - t0);
}

double ImportOnce() {
    const auto t0 = CpuClock::now();
    qorb::CToyMesh mesh;
    if (!CDataIO::GetInstance()->ReadObj(BigObj().c_str(), mesh) || mesh.GetFSize() != kGridFaces) std::abort();
    return Seconds(CpuClock::now() - t0);
}

// Ours and assimp's alternately, so both see the same machine load; the best of each.
void Compare(benchmark::State& state, double (*ours)(), unsigned assimpFlags) {
    double best = 1e30, bestAssimp = 1e30;
    for (auto _ : state) {
        const double t = ours();
        state.SetIterationTime(t);
        best = std::min(best, t);
        bestAssimp = std::min(bestAssimp, AssimpOnce(assimpFlags));
    }
    state.counters["ours_s"] = best;
    state.counters["assimp_s"] = bestAssimp;
    state.counters["ratio"] = best / bestAssimp;
}

void BM_ParseVsAssimpJoined(benchmark::State& state) { Compare(state, ParseOnce, aiProcess_JoinIdenticalVertices); }
void BM_ImportVsAssimpJoined(benchmark::State& state) { Compare(state, ImportOnce, aiProcess_JoinIdenticalVertices); }
void BM_ParseVsAssimpRaw(benchmark::State& state) { Compare(state, ParseOnce, 0); }

BENCHMARK(BM_ParseVsAssimpJoined)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportVsAssimpJoined)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseVsAssimpRaw)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
