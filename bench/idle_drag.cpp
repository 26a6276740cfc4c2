// One step of dragging a picked line end without a tool, in a 3D view of 1000 x 800 offscreen
// pixels on CGAL's demo bear after one Loop subdivision (110 592 faces) with 2 000 plane-section cut
// lines: the picks and snaps of the drag, the engine's dart rules, the drag preview and the whole
// frame, at 200 cursor positions near the dragged end. Beside it, the same scene's frame with no tool
// running. Medians per mouse move of one run; the aim is a ratio within 2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/DemoBearNetwork.h"
#include "bench/ModelViewBenchWindow.h"
#include "bench/OffscreenQtBench.h"
#include "model/ZModel.h"
#include "testsupport/TestHome.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

using qorb::Pnt3;

namespace {

constexpr int kPositions = 200;

void BM_DragLineEndBear(benchmark::State& state) {
    corvane::testing::ScopedHome home;
    qorb::CToyMesh mesh;
    if (!benchtime::LoadDemoMesh("bear.off", 1, mesh)) return state.SkipWithError("no CGAL demo mesh");
    ModelViewBenchWindow w(mesh, true);
    if (!w.ok) return state.SkipWithError("no offscreen OpenGL");
    CModelView& v = *w.view;
    CModelEditEngine& e = v.GetEditEngine();
    qorb::ZModel& design = *w.doc.GetModel();
    qorb::CSeamLine& net = design.GetCutLine();
    std::srand(66);
    benchtime::AddRandomSectionLines(design.Get3DMesh(), net, 2000);
    // The end of a line in the middle of the view.
    Cgl& gl = v.GetGL();
    const int W = gl.Width(), H = gl.Height();
    int chosen = -1;
    CPoint end;
    gl.BeginScene();
    v.SetProjection();
    v.SetModelView();
    v.RotAxis();
    double best = 1e300;
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) {
        int x = 0, y = 0;
        double depth = 0;
        gl.Conv3Dto2D(&x, &y, &depth, &net.GetCLine(i).cpt[1]);
        const double d = double(x - W / 2) * (x - W / 2) + double(y - H / 2) * (y - H / 2);
        if (d < best) best = d, chosen = int(i), end = CPoint(x, y);
    }
    gl.EndScene();
    std::vector<CPoint> at;
    for (int i = 0; i < kPositions; ++i) at.emplace_back(end.x + std::rand() % 61 - 30, end.y + std::rand() % 61 - 30);

    std::vector<double> drag, frame;
    int accepted = 0;
    for (auto _ : state) {
        for (const CPoint& p : at) {
            // The frame with no tool running and nothing picked.
            e.m_selCtrlPtIds.clear();
            v.SetLButtonDown(false);
            v.m_bDragPreview = false;
            v.m_ptMouse = p;
            auto t0 = std::chrono::steady_clock::now();
            v.DrawFrameNow();
            frame.push_back(benchtime::MsSince(t0));

            // One drag step: what the mouse move does with the end picked and the button held.
            e.m_selCtrlPtIds.clear();
            e.m_selCtrlPtIds.push_back(2 * chosen + 1);
            v.SetLButtonDown(true);
            v.m_ptLButtonDown = end;
            v.m_bCtrlPtDragged = true;
            t0 = std::chrono::steady_clock::now();
            e.m_pickedFaces.clear();
            e.m_pickedFacesValid = false;
            v.m_ptMouse = p;
            accepted += v.DragCtrlPoints(p);
            v.DrawFrameNow();
            drag.push_back(benchtime::MsSince(t0));
        }
        state.SetIterationTime(benchtime::Median(drag) / 1000);
    }
    v.SetLButtonDown(false);
    e.m_selCtrlPtIds.clear();
    state.counters["faces"] = design.Get3DMesh().GetFSize();
    state.counters["lines"] = net.GetCLineSize();
    state.counters["drag_step_ms"] = benchtime::Median(drag);
    state.counters["frame_ms"] = benchtime::Median(frame);
    state.counters["ratio"] = benchtime::Median(drag) / benchtime::Median(frame);
    state.counters["accepted"] = accepted;
}
BENCHMARK(BM_DragLineEndBear)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchtime::RunOffscreenQtBenchmarks(argc, argv); }
