// The first triangle band of the flattening engine on CGAL's demo lion head (16 674 faces) and on its
// Loop subdivision (4x the faces), beside the time of 12 copies of the piece (what a band made from
// whole copies per direction would at least cost), as medians of the thread's CPU time. The summary prints the time per face of the
// subdivided head over that of the original (linear work gives about 1) and the band over the 12
// copies, both from this run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/LionHeadPiece.h"
#include "core/flatten/CUnwrapMesh.h"

namespace {

using qorb::CToyMesh;

using benchtime::CpuSeconds;
using benchtime::Median;

std::map<std::string, double> g_secondsPerRun;

// The lion head after loopSteps Loop subdivisions, as a piece with edges and boundary flags.
bool MakeLion(int loopSteps, CToyMesh& piece) {
    if (!MakeLionHeadPiece(loopSteps, piece)) return false;
    piece.ComputeNormals(false, true);
    piece.SetBoundaryFlag(0, 0, 0);
    return true;
}

const CToyMesh* Lion(int loopSteps) {
    static std::map<int, CToyMesh> made;
    auto it = made.find(loopSteps);
    if (it == made.end()) {
        CToyMesh piece;
        if (!MakeLion(loopSteps, piece)) return nullptr;
        it = made.emplace(loopSteps, std::move(piece)).first;
    }
    return &it->second;
}

void Record(benchmark::State& state, const std::string& name, const std::vector<double>& runs, int faces) {
    const double perRun = Median(runs);
    g_secondsPerRun[name] = perRun;
    state.counters["faces"] = faces;
    state.counters["ns_per_face"] = perRun * 1e9 / faces;
}

void BM_FirstBand(benchmark::State& state) {
    const int steps = int(state.range(0));
    const CToyMesh* lion = Lion(steps);
    if (!lion) {
        state.SkipWithError("libcgal-demo is not installed");
        return;
    }
    CToyMesh piece = *lion;
    qorb::CUnwrapMesh engine(piece);
    std::vector<double> runs;
    for (auto _ : state) {
        const double t0 = CpuSeconds();
        benchmark::DoNotOptimize(engine.GetFstTriFaceBandIdx());
        runs.push_back(CpuSeconds() - t0);
    }
    Record(state, "band" + std::to_string(steps), runs, piece.GetFSize());
}

void BM_TwelvePieceCopies(benchmark::State& state) {
    const CToyMesh* lion = Lion(0);
    if (!lion) {
        state.SkipWithError("libcgal-demo is not installed");
        return;
    }
    std::vector<double> runs;
    for (auto _ : state) {
        const double t0 = CpuSeconds();
        std::vector<CToyMesh> copies(12, *lion);
        benchmark::DoNotOptimize(copies.data());
        runs.push_back(CpuSeconds() - t0);
    }
    Record(state, "copies", runs, lion->GetFSize());
}

BENCHMARK(BM_FirstBand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwelvePieceCopies)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_secondsPerRun.count("band0") && g_secondsPerRun.count("band1") && g_secondsPerRun.count("copies")) {
        const CToyMesh *a = Lion(0), *b = Lion(1);
        const double perFace0 = g_secondsPerRun["band0"] / a->GetFSize();
        const double perFace1 = g_secondsPerRun["band1"] / b->GetFSize();
        std::printf("first band per face, Loop-subdivided lion head / lion head: %.2f (asked: within 1.5)\n",
                    perFace1 / perFace0);
        std::printf("first band of the lion head / 12 copies of the piece: %.2f\n",
                    g_secondsPerRun["band0"] / g_secondsPerRun["copies"]);
    }
    return 0;
}
