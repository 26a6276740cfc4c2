// The layer dialog's "hide all" over 12 layers against hiding one layer, on a design window whose
// model has 1 000 000 vertices, and both against one plain shaded frame of the 3D view (offscreen Qt,
// 1000 x 800). Hiding all redraws once, so it should cost about what hiding one does. Medians of one
// run.
#include <benchmark/benchmark.h>

#include <QComboBox>

#include <chrono>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/OffscreenQtBench.h"
#include "platform/ui/IdleFrame.h"
#include "testsupport/SphereMesh.h"
#include "ui/frame/LayerDlg.h"
#include "ui/frame/tests/DesignWindow.h"
#include "ui/view3d/ModelView.h"

using namespace frametest;

namespace {

constexpr int kRounds = 5;

using benchtime::Median;
using benchtime::MsSince;

void BM_HideAllTwelveLayers(benchmark::State& state) {
    MainWindow mw(1000, 800);
    Design d(mw);
    if (!d.ok) return state.SkipWithError("no design window");
    qorb::ZModel* model = d.Model({Square(1, 0, 0, 10)});
    corvane::testing::AddSphere(model->Get3DMesh(), qorb::Pnt3(0, 0, 0), 150, 1000, 1000);
    model->SetLayersCount(12);
    qorb::cvector<bool> shown(12, true);
    model->SetIsLayerShowArray(&shown);
    qorb::cvector<unsigned long> colors(12, 0xFF0000ul);
    model->SetLayersColorVarray(&colors);
    model->m_LayerNames.clear();
    for (int i = 0; i < 12; ++i) model->m_LayerNames.push_back(qorb::String(std::to_string(i)));
    CModelView* view = d.frame->m_pModelView;
    if (!view->GetGL().Initialized()) return state.SkipWithError("no OpenGL context");
    view->ZoomToModel();
    view->OnLayers();
    CLayerDlg* dlg = view->m_pLayerDlg;
    if (!dlg) return state.SkipWithError("no layer dialog");
    auto* actions = dynamic_cast<CComboBox*>(dlg->GetDlgItem(131));
    auto action = [&](int item) {
        actions->SetCurSel(item);
        dlg->OnSelchangeLayerAction();
    };
    std::vector<double> frame, one, all;
    for (auto _ : state) {
        for (int r = 0; r < kRounds; ++r) {
            auto t0 = std::chrono::steady_clock::now();
            view->DrawFrameNow();
            frame.push_back(MsSince(t0));
            t0 = std::chrono::steady_clock::now();
            dlg->HideLayer(5);
            platform::ui::DrawPendingFrames();  // the frame the change asked for
            one.push_back(MsSince(t0));
            dlg->ShowLayer(5);
            platform::ui::DrawPendingFrames();
            t0 = std::chrono::steady_clock::now();
            action(2);
            platform::ui::DrawPendingFrames();
            all.push_back(MsSince(t0));
            action(1);
            platform::ui::DrawPendingFrames();
        }
        state.SetIterationTime(Median(all) / 1000);
    }
    const double f = Median(frame), o = Median(one), a = Median(all);
    state.counters["vertices"] = model->Get3DMesh().GetVSize();
    state.counters["frame_ms"] = f;
    state.counters["hide_one_ms"] = o;
    state.counters["hide_all_ms"] = a;
    state.counters["all_vs_one"] = a / o;
    state.counters["one_vs_frame"] = o / f;
    view->DestroyLayerDlg();
}
BENCHMARK(BM_HideAllTwelveLayers)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchtime::RunOffscreenQtBenchmarks(argc, argv); }
