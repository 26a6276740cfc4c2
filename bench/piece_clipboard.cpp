// Pasting 50 pieces (one paste of a clipboard of 50) and deleting those 50 again (one delete of 50
// selected pieces), in designs of 20 and of 200 pieces with outlines of 64 points, each through the
// real history. A paste builds each new pattern record once and lays out once; a delete removes the
// pieces in one pass and lays out once, so the 200-piece times stay near the 20-piece ones. The
// baseline in the same run is the rebuild the paste would do in the Part's form: every record again
// and a layout, for every new piece. Medians of the thread's CPU time over 9 rounds. The pieces are
// hidden, so the frame each step asks for draws none of them (drawing pieces is the renderer's cost,
// measured apart as frame_ms with the pieces shown).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BenchTiming.h"
#include "OffscreenQtBench.h"
#include "PatBenchScene.h"
#include "platform/Prompt.h"
#include "ui/edit3d/ModelEditEngine.h"

namespace {

constexpr int kPasted = 50;
constexpr int kRounds = 9;
constexpr int kOutline = 64;

// The one prompt handler of the run: it answers the delete's question.
platform::PromptRecorder* g_prompts = nullptr;

// A square piece of two triangles at (cx, cy) with a closed outline of kOutline control points and
// its line.
qorb::CToyMesh* Piece(int id, double cx, double cy) {
    qorb::CToyMesh* p = patbench::BoxPiece(id, cx - 20, cy - 20, cx + 20, cy + 20);
    qorb::CSpline s;
    s.ChangeMode(4);
    qorb::CLineArray2D line;
    for (int k = 0; k < kOutline; ++k) {
        const double a0 = 2 * M_PI * k / kOutline, a1 = 2 * M_PI * (k + 1) / kOutline;
        s.AddCtrlPt(qorb::Pnt3(cx + 20 * std::cos(a0), cy + 20 * std::sin(a0), 0));
        line.segments.push_back(
            qorb::Pnt4(cx + 20 * std::cos(a0), cy + 20 * std::sin(a0), cx + 20 * std::cos(a1), cy + 20 * std::sin(a1)));
    }
    p->m_SplineVarray.push_back(s);
    p->GetLineArr().push_back(line);
    return p;
}

struct Scene : patbench::PatBenchScene {
    // The history lives in the 3D view's engine, which the 2D view reaches through its 3D side.
    CModelView side;

    explicit Scene(int pieces) : PatBenchScene(800, 600, false) {
        if (!model) return;
        for (int i = 0; i < pieces; ++i) {
            const int at = AddPiece(Piece(i + 1, (i % 20) * 50.0, (i / 20) * 50.0));
            // Hidden pieces are not drawn: the frame each step asks for costs the same in both designs.
            model->GetUnwrappedMesh(at)->m_bShow = false;
            model->AddXPatternFromZMesh(model->GetUnwrappedMesh(at));
        }
        side.GetEditEngine().Init(&doc, &side);
        view.SetViewSize(600);
        view.UpdateLaidOutPatterns();
        // The clipboard a copy of 50 pieces leaves.
        for (int k = 0; k < kPasted; ++k) view.copiedPieces.push_back(*model->GetUnwrappedMesh(k % pieces));
        model->GetUnwrappedMesh(0)->CopyZMesh(view.clipboardMesh);
        view.clipboardFilled = true;
    }
    void Paste() {
        view.modelView = &side;
        view.Paste2D();
        view.PasteMesh(CPoint(400, 300));
        view.modelView = nullptr;
    }
    void DeleteLast(int count) {
        const int n = model->GetUnwrappedMeshSize() - 1;
        model->ClearSelUnwrappedMeshIdxArr();
        for (int i = n - count; i < n; ++i) model->AddSelUnwrappedMeshIdx(i);
        model->SetSelUnwrappedMeshIdx(n - 1);
        g_prompts->AnswerMessages({IDYES});
        view.modelView = &side;
        view.DeleteSelectMeshItems();
        view.modelView = nullptr;
    }
    // Median milliseconds of a paste of 50 and of the delete of those 50.
    void Measure(double& paste, double& erase) {
        std::vector<double> p, d;
        const int before = model->GetUnwrappedMeshSize();
        for (int r = 0; r < kRounds; ++r) {
            double t0 = benchtime::CpuSeconds();
            Paste();
            p.push_back((benchtime::CpuSeconds() - t0) * 1e3);
            t0 = benchtime::CpuSeconds();
            DeleteLast(kPasted);
            d.push_back((benchtime::CpuSeconds() - t0) * 1e3);
        }
        ok = ok && model->GetUnwrappedMeshSize() == before;
        paste = benchtime::Median(p);
        erase = benchtime::Median(d);
    }
    // Median milliseconds of one frame of the view.
    double FrameMs() {
        std::vector<double> t;
        for (int i = 0; i + 1 < model->GetUnwrappedMeshSize(); ++i) model->GetUnwrappedMesh(i)->m_bShow = true;
        view.modelView = &side;
        for (int r = 0; r < kRounds; ++r) {
            const double t0 = benchtime::CpuSeconds();
            view.DrawFrameNow();
            t.push_back((benchtime::CpuSeconds() - t0) * 1e3);
        }
        view.modelView = nullptr;
        return benchtime::Median(t);
    }
    // The Part's form of the records after a paste: every record rebuilt and laid out per new piece.
    double PartLoopMs() {
        Paste();
        const double t0 = benchtime::CpuSeconds();
        for (int k = 0; k < kPasted; ++k)
            for (int j = 0; j < model->GetPatternCount(); ++j)
                if (qorb::CToyMesh* piece = model->GetZMeshFromPatternID(model->GetPattern(j).m_MeshId))
                    model->UpdateXPattern(j, piece, true);
        const double ms = (benchtime::CpuSeconds() - t0) * 1e3;
        DeleteLast(kPasted);
        return ms;
    }
};

void BM_PasteAndDelete50(benchmark::State& state) {
    static platform::PromptRecorder prompts;
    g_prompts = &prompts;
    static Scene small(20), large(200);
    if (!small.ok || !large.ok) return state.SkipWithError("no offscreen OpenGL");
    double p20 = 0, d20 = 0, p200 = 0, d200 = 0, loop = 0;
    for (auto _ : state) {
        small.Measure(p20, d20);
        large.Measure(p200, d200);
        loop = large.PartLoopMs();
    }
    state.counters["frame_ms_20"] = small.FrameMs();
    state.counters["frame_ms_200"] = large.FrameMs();
    if (!small.ok || !large.ok) return state.SkipWithError("the design did not come back to its pieces");
    state.counters["paste_ms_20"] = p20;
    state.counters["paste_ms_200"] = p200;
    state.counters["paste_200_over_20"] = p20 > 0 ? p200 / p20 : 0;
    state.counters["delete_ms_20"] = d20;
    state.counters["delete_ms_200"] = d200;
    state.counters["delete_200_over_20"] = d20 > 0 ? d200 / d20 : 0;
    state.counters["part_loop_200_over_paste_200"] = p200 > 0 ? loop / p200 : 0;
}
BENCHMARK(BM_PasteAndDelete50)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return benchtime::RunOffscreenQtBenchmarks(argc, argv); }
