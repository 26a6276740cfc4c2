// One drag step of the 2D view's move tool (TransMeshOnMouseMove) on one selected piece of 2 025
// vertices, in designs of 10 and of 1 000 such pieces: a step moves only the dragged piece and
// rebuilds no pattern record, so its time must not grow with the design. The frame each step asks for
// is left out (the view has no 3D side, so Render returns at once): drawing every piece is the
// renderer's cost, not the step's. Medians of the thread's CPU time per step; the ratio compares the
// large design with the small one timed in the same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchTiming.h"
#include "OffscreenQtBench.h"
#include "PatBenchScene.h"

namespace {

constexpr int kSide = 45;  // 2 025 vertices
constexpr int kSteps = 400;

// A square of kSide x kSide vertices a unit apart at (cx, cy), no faces, with one line along its foot.
qorb::CToyMesh* Piece(int id, double cx, double cy) {
    auto* p = new qorb::CToyMesh;
    p->m_MeshId = id;
    patbench::AddVertexGrid(*p, kSide, [&](int i, int j) { return qorb::Pnt3(cx + i, cy + j, 0); });
    qorb::CLineArray2D line;
    for (int k = 0; k + 1 < kSide; ++k) line.segments.push_back(qorb::Pnt4(cx + k, cy, cx + k + 1, cy));
    p->GetLineArr().push_back(line);
    return p;
}

struct Scene : patbench::PatBenchScene {
    explicit Scene(int pieces) : PatBenchScene(800, 600, false) {
        if (!model) return;
        for (int i = 0; i < pieces; ++i) AddPiece(Piece(i + 1, (i % 40) * 60.0, (i / 40) * 60.0));
        model->AddSelUnwrappedMeshIdx(pieces / 2);
        model->SetSelUnwrappedMeshIdx(pieces / 2);
        view.SetViewSize(500);
        view.toolMode = 0;
        view.leftDown = view.translating = true;
    }
    // The median CPU time of one step, in microseconds.
    double StepMicros() {
        std::vector<double> t;
        for (int k = 0; k < kSteps; ++k) {
            const double t0 = benchtime::CpuSeconds();
            view.TransMeshOnMouseMove(CPoint(300 + (k % 2) * 7, 300 + (k % 2) * 3));
            t.push_back((benchtime::CpuSeconds() - t0) * 1e6);
        }
        return benchtime::Median(t);
    }
};

void BM_DragStep(benchmark::State& state) {
    static Scene small(10), large(1000);
    if (!small.ok || !large.ok) return state.SkipWithError("no offscreen OpenGL");
    double a = 0, b = 0;
    for (auto _ : state) {
        a = small.StepMicros();
        b = large.StepMicros();
    }
    state.counters["step_us_10"] = a;
    state.counters["step_us_1000"] = b;
    state.counters["ratio"] = a > 0 ? b / a : 0;
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return benchtime::RunOffscreenQtBenchmarks(argc, argv); }
