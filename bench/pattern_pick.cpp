// The 2D pattern view in a 1000 x 800 offscreen window with 100 pieces of about 2 000 triangles each:
// a piece pick at 200 cursor positions drawing every face in selection mode against one drawing only
// what each piece's box and face grid find under the pick square (medians of one run, and how many
// of the 200 answers agree), and a frame sending every vertex against one from the display lists
// kept per piece. Ratios compare each case with its baseline timed in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "BenchTiming.h"
#include "OffscreenQtBench.h"
#include "PatBenchScene.h"

namespace {

constexpr int kPieces = 100, kSide = 32;  // 31 x 31 x 2 = 1 922 triangles a piece
constexpr int kCursors = 200;

struct Scene : patbench::PatBenchScene {
    Scene() {
        if (!model) return;
        for (int i = 0; i < kPieces; ++i) AddPiece(patbench::DiscPiece(i + 1, (i % 10) * 100.0, (i / 10) * 100.0, kSide));
        view.ZoomAll();
        // Cursors spread over the window, on pieces and between them.
        SpreadCursors(kCursors, 0, 0, 1000, 800);
    }
};

Scene& TheScene() {
    static Scene s;
    return s;
}

// Medians in milliseconds of picking at every cursor, with and without the cull, and the agreement.
void BM_PickPieceCull(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.ok) return state.SkipWithError("no offscreen OpenGL");
    CPatEditEngine& e = s.view.editEngine;
    patbench::TimeCullAgainstFull(
        state, s, [&](const CPoint& p) { return e.PickPiece(p, false); }, [](int a, int b) { return a == b; },
        [](int a) { return a != -1; });
}
BENCHMARK(BM_PickPieceCull)->Unit(benchmark::kMillisecond)->Iterations(3);

// Medians of a whole frame sending every vertex and of one calling the kept lists.
void BM_FrameFromLists(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.ok) return state.SkipWithError("no offscreen OpenGL");
    std::vector<double> direct, lists;
    for (auto _ : state) {
        for (int k = 0; k < 10; ++k) {
            s.view.drawLists.SetEnabled(false);
            direct.push_back(s.TimedFrame());
            s.view.drawLists.SetEnabled(true);
            s.view.DrawFrameNow();  // the lists are made once
            s.FinishFrame();
            lists.push_back(s.TimedFrame());
        }
    }
    const double d = benchtime::Median(direct), l = benchtime::Median(lists);
    state.counters["direct_ms"] = d;
    state.counters["lists_ms"] = l;
    state.counters["ratio"] = l > 0 ? d / l : 0;
    state.counters["lists_made"] = s.view.drawLists.CompileCount();
}
BENCHMARK(BM_FrameFromLists)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return benchtime::RunOffscreenQtBenchmarks(argc, argv); }
