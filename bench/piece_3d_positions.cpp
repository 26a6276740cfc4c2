// The 3D positions of every vertex of a piece from its 2D positions on a flattened reference
// (GetVert3DPos, piece form) on CGAL's demo lion head (16 674 faces) and on its Loop subdivision (4x
// the faces); the reference's pattern is its projection onto the x-y plane. Medians of the thread's CPU time; the summary prints the
// time per vertex of the subdivided head over that of the original, from this run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

#include "bench/BenchTiming.h"
#include "core/flatten/Vert3DPos.h"
#include "testsupport/CgalDemoObj.h"
#include "testsupport/TestHome.h"

namespace {

using qorb::CToyMesh;

using benchtime::CpuSeconds;
using benchtime::Median;

std::map<int, double> g_secondsPerVertex;

bool MakeLion(int loopSteps, CToyMesh& piece) {
    corvane::testing::ScopedHome home;
    corvane::testing::DemoMesh sm;
    std::filesystem::path obj;
    if (!corvane::testing::MakeCgalDemoObj(home.path(), "lion-head.off", loopSteps, 300, sm, obj)) return false;
    std::vector<int> at(sm.number_of_vertices() + sm.number_of_removed_vertices(), -1);
    for (auto v : sm.vertices()) {
        qorb::ZVert z;
        z.Co3d() = qorb::Pnt3(sm.point(v).x(), sm.point(v).y(), sm.point(v).z());
        z.Co2d() = qorb::Pnt3(z.Co3d().x, z.Co3d().y, 0);
        at[v.idx()] = piece.GetVSize();
        piece.SetV(z);
    }
    for (auto f : sm.faces()) {
        int c[3], k = 0;
        for (auto v : sm.vertices_around_face(sm.halfedge(f))) c[k++] = at[v.idx()];
        qorb::ZFace z;
        z.SetVertex(c[0], c[1], c[2]);
        piece.SetF(z);
    }
    piece.CreateEdgeInfoOfMesh();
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
