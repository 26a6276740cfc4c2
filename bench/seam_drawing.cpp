// The curve tool on CGAL's demo bear after one Loop subdivision (110 592 faces) in a 3D view of
// 1000 x 800 offscreen pixels, over networks of 200 and 2 000 plane-section cut lines: a 20-point
// curve clicked on the body, each click after a hover frame at its spot. Medians per click and per
// hover frame (hover step and frame), beside the same scene's frame with no tool running, and what
// the cut lines add to that frame.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/DemoBearNetwork.h"
#include "bench/ModelViewBenchWindow.h"
#include "bench/OffscreenQtBench.h"
#include "model/ZModel.h"
#include "testsupport/TestHome.h"
#include "ui/view3d/ModelView.h"

namespace {

using benchtime::Median;
using benchtime::MsSince;

constexpr int kCurvePoints = 20;

void BM_CurveToolBear(benchmark::State& state) {
    corvane::testing::ScopedHome home;
    qorb::CToyMesh mesh;
    if (!benchtime::LoadDemoMesh("bear.off", 1, mesh)) return state.SkipWithError("no CGAL demo mesh");
    ModelViewBenchWindow w(mesh, true);
    if (!w.ok) return state.SkipWithError("no offscreen OpenGL");
    CModelView& v = *w.view;
    CModelEditEngine& e = v.GetEditEngine();
    qorb::ZModel& design = *w.doc.GetModel();
    std::srand(59);
    benchtime::AddRandomSectionLines(design.Get3DMesh(), design.GetCutLine(), unsigned(state.range(0)));
    // The curve's spots: an arc of 300 degrees round the pane's middle, kept where the bear is.
    const int W = v.GetGL().Width(), H = v.GetGL().Height();
    std::vector<CPoint> spots;
    for (int k = 0; k < 4 * kCurvePoints && int(spots.size()) < kCurvePoints; ++k) {
        const double a = k * (5.0 / 3.0) * M_PI / (4 * kCurvePoints);
        const CPoint p(W / 2 + int(std::lround(110 * std::cos(a))), H / 2 + int(std::lround(110 * std::sin(a))));
        if (e.PickModelFace(p, true, 0.001) >= 0 && (spots.empty() || std::abs(p.x - spots.back().x) + std::abs(p.y - spots.back().y) > 15))
            spots.push_back(p);
    }
    std::vector<double> clicks, hovers, idle, bare, linesDraw, linesHover;
    int accepted = 0;
    for (auto _ : state) {
        // The same frame with and without the cut lines: what the lines pass costs.
        for (int k = 0; k < 9; ++k) {
            auto t0 = std::chrono::steady_clock::now();
            v.DrawFrameNow();
            idle.push_back(MsSince(t0));
            v.m_bShowCutLines = false;
            t0 = std::chrono::steady_clock::now();
            v.DrawFrameNow();
            bare.push_back(MsSince(t0));
            v.m_bShowCutLines = true;
        }
        // The cut-line pass alone, finished on the GPU: unchanged, and with the hovered line changing
        // between calls (what a hover frame over the network asks of it).
        const int lineCount = int(design.GetCutLine().GetCLineSize());
        for (int k = 0; k < 2 * 9; ++k) {
            const bool hover = k % 2 == 1;
            if (hover) v.m_nHoverLine = (k * 37) % lineCount;
            v.GetGL().BeginScene();
            v.SetProjection();
            v.SetModelView();
            const auto t0 = std::chrono::steady_clock::now();
            v.DrawCutLines();
            glFinish();
            (hover ? linesHover : linesDraw).push_back(MsSince(t0));
            v.GetGL().EndScene();
            v.m_nHoverLine = -1;
        }
        v.ToggleToolMode(TOOL_CURVE);
        for (const CPoint& p : spots) {
            for (int d = 3; d >= 0; --d) {
                const auto t0 = std::chrono::steady_clock::now();
                v.OnMouseMoveCurve(p.x + d, p.y);
                v.DrawFrameNow();
                hovers.push_back(MsSince(t0));
            }
            const unsigned before = v.m_CurvePoints.size();
            const auto t0 = std::chrono::steady_clock::now();
            v.OnLButtonDownCurve(p.x, p.y);
            clicks.push_back(MsSince(t0));
            accepted += v.m_CurvePoints.size() > before;
        }
        state.SetIterationTime(Median(clicks) / 1000);
        v.ToggleToolMode(TOOL_NONE);
    }
    state.counters["faces"] = design.Get3DMesh().GetFSize();
    state.counters["lines"] = state.range(0);
    state.counters["points"] = accepted;
    state.counters["click_ms"] = Median(clicks);
    state.counters["hover_frame_ms"] = Median(hovers);
    state.counters["idle_frame_ms"] = Median(idle);
    state.counters["hover_ratio"] = Median(hovers) / Median(idle);
    state.counters["no_lines_frame_ms"] = Median(bare);
    state.counters["lines_pass_ms"] = Median(idle) - Median(bare);
    state.counters["cut_lines_ms"] = Median(linesDraw);
    state.counters["cut_lines_hover_ms"] = Median(linesHover);
}
BENCHMARK(BM_CurveToolBear)->Arg(200)->Arg(2000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchtime::RunOffscreenQtBenchmarks(argc, argv); }
