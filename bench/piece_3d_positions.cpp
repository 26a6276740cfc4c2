// The 3D positions of every vertex of a piece from its 2D positions on a flattened reference
// (GetVert3DPos, piece form) on CGAL's demo lion head (16 674 faces) and on its Loop subdivision (4x
// the faces); the reference's pattern is its projection onto the x-y plane. Medians of the thread's CPU time; the summary prints the
// time per vertex of the subdivided head over that of the original, from this run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/LionHeadPiece.h"
#include "core/flatten/Vert3DPos.h"

namespace {

using qorb::CToyMesh;

using benchtime::CpuSeconds;
using benchtime::Median;

std::map<int, double> g_secondsPerVertex;

// The lion head whose pattern is its projection onto the x-y plane.
bool MakeLion(int loopSteps, CToyMesh& piece) {
    if (!MakeLionHeadPiece(loopSteps, piece)) return false;
    for (qorb::ZVert& v : piece.m_vertices) v.Co2d() = qorb::Pnt3(v.Co3d().x, v.Co3d().y, 0);
    return true;
}

void BM_Vert3DPosOfPiece(benchmark::State& state) {
    const int steps = int(state.range(0));
    CToyMesh reference;
    if (!MakeLion(steps, reference)) {
        state.SkipWithError("libcgal-demo is not installed");
        return;
    }
    CToyMesh piece = reference;
    std::vector<double> runs;
    for (auto _ : state) {
        const double t0 = CpuSeconds();
        GetVert3DPos(&piece, reference);
        runs.push_back(CpuSeconds() - t0);
    }
    const double perVertex = Median(runs) / reference.GetVSize();
    g_secondsPerVertex[steps] = perVertex;
    state.counters["vertices"] = reference.GetVSize();
    state.counters["ns_per_vertex"] = perVertex * 1e9;
}

BENCHMARK(BM_Vert3DPosOfPiece)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_secondsPerVertex.count(0) && g_secondsPerVertex.count(1))
        std::printf("3D positions of a piece per vertex, Loop-subdivided lion head / lion head: %.2f (asked: within 1.5)\n",
                    g_secondsPerVertex[1] / g_secondsPerVertex[0]);
    return 0;
}
