// Whole frames of the 2D pattern view in a 1000 x 800 offscreen window, on designs of 20 and 200
// pieces of 450 triangles each with their outline and a snap marker shown: the frame after one piece
// changed (its fill and lines compiled again) against a frame with nothing changed, medians of one
// run, and how many lists each changed frame compiled (2 whatever the design's size). The ratio
// compares each case with its baseline timed in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "BenchTiming.h"
#include "OffscreenQtBench.h"
#include "PatBenchScene.h"

namespace {

constexpr int kSide = 16;  // 15 x 15 x 2 = 450 triangles a piece
constexpr int kFrames = 21;

struct Scene : patbench::PatBenchScene {
    int pieces = 0;
    explicit Scene(int n) : pieces(n) {
        if (!model) return;
        const int columns = int(std::ceil(std::sqrt(double(n))));
        for (int i = 0; i < n; ++i)
            AddPiece(patbench::DiscPiece(i + 1, (i % columns) * 100.0, (i / columns) * 100.0, kSide));
        view.showGrid = true;
        view.snapFlag = true;
        view.ZoomAll();
    }
    // Moves one piece's mesh and outline by dx, as an edit of that piece does.
    void Change(int i, double dx) {
        qorb::CToyMesh& p = *doc.GetModel()->GetUnwrappedMesh(i);
        for (int v = 0; v < p.GetVSize(); ++v) p.GetV(v).Co2d().x += dx;
        for (qorb::CLineArray2D& line : p.GetLineArr())
            for (qorb::Pnt4& s : line.segments) s.x += dx, s.z += dx;
    }
};

Scene& TheScene(int n) {
    static std::map<int, std::unique_ptr<Scene>> scenes;
    std::unique_ptr<Scene>& s = scenes[n];
    if (!s) s = std::make_unique<Scene>(n);
    return *s;
}

void BM_FrameAfterOneChange(benchmark::State& state) {
    Scene& s = TheScene(int(state.range(0)));
    if (!s.ok) return state.SkipWithError("no offscreen OpenGL");
    std::vector<double> unchanged, changed;
    int compiled = 0;
    s.TimedFrame();  // every list made once
    for (auto _ : state) {
        for (int k = 0; k < kFrames; ++k) {
            unchanged.push_back(s.TimedFrame());
            s.Change(k % s.pieces, k % 2 ? -1.0 : 1.0);
            const int before = s.view.drawLists.CompileCount();
            changed.push_back(s.TimedFrame());
            compiled = s.view.drawLists.CompileCount() - before;
        }
    }
    const double u = benchtime::Median(unchanged), c = benchtime::Median(changed);
    state.counters["unchanged_ms"] = u;
    state.counters["changed_ms"] = c;
    state.counters["ratio"] = u > 0 ? c / u : 0;
    state.counters["lists_compiled"] = compiled;
}
BENCHMARK(BM_FrameAfterOneChange)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return benchtime::RunOffscreenQtBenchmarks(argc, argv); }
