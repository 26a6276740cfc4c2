// Deleting 100 selected cut lines from seam networks of 500 and 2 000 plane-section lines on CGAL's
// demo bear after one Loop subdivision (110 592 faces): the crossing records of the removed lines are
// found through one id map per deletion, so the time grows with the network's records, not with the
// network times the selection. The finer network has lines half as long, so that a line crosses about
// as many others in both. Medians of 15 deletions per size in one run, and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "bench/BearSectionNetwork.h"
#include "bench/BenchTiming.h"
#include "model/ZModel.h"
#include "testsupport/CgalDemoObj.h"
#include "testsupport/TestHome.h"
#include "ui/doc/CDataIO.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"

using qorb::C3DLine;
using qorb::Pnt3;

namespace {

constexpr int kRemoved = 100;
constexpr int kRuns = 15;

using benchtime::Median;

struct Figures {
    double ms = 0;
    long crossings = 0;
};

Figures DeleteFrom(const qorb::CToyMesh& bear, int lines, double length) {
    corvane::testing::ScopedHome home;
    CWyDoc doc;
    auto model = std::make_unique<qorb::ZModel>();
    model->SetZModelMesh(bear);
    std::mt19937 rng(62);
    benchbear::AddSections(*model, lines, length, rng);
    doc.State().AdoptModel(std::move(model));
    CModelEditEngine engine;
    engine.Init(&doc, nullptr);
    qorb::CSeamLine& net = doc.GetModel()->GetCutLine();
    const qorb::CSeamLine full = net;
    Figures out;
    for (const C3DLine& l : full.clines) out.crossings += long(l.interClineIds.size());
    std::vector<double> times;
    std::vector<int> all(static_cast<size_t>(lines));
    for (int i = 0; i < lines; ++i) all[size_t(i)] = i;
    for (int run = 0; run < kRuns; ++run) {
        net = full;
        std::shuffle(all.begin(), all.end(), rng);
        engine.m_selCLines.clear();
        for (int k = 0; k < kRemoved; ++k) engine.m_selCLines.push_back(all[size_t(k)]);
        const auto t0 = std::chrono::steady_clock::now();
        engine.RemoveSelCutlines(false);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (int(net.GetCLineSize()) != lines - kRemoved) return {};
        doc.State().m_Pending.cutlines.Clear();
    }
    out.ms = Median(times);
    return out;
}

void BM_DeleteHundredLines(benchmark::State& state) {
    qorb::CToyMesh bear;
    if (!benchbear::LoadBear(bear, "corvane-bench-seam-delete")) return state.SkipWithError("no CGAL demo mesh");
    for (auto _ : state) {
        const Figures small = DeleteFrom(bear, 500, 20), large = DeleteFrom(bear, 2000, 10);
        if (!(small.ms > 0) || !(large.ms > 0)) return state.SkipWithError("a deletion removed the wrong lines");
        state.SetIterationTime(large.ms / 1000);
        state.counters["faces"] = bear.GetFSize();
        state.counters["ms_500"] = small.ms;
        state.counters["ms_2000"] = large.ms;
        state.counters["crossings_500"] = double(small.crossings);
        state.counters["crossings_2000"] = double(large.crossings);
        state.counters["ratio_2000_to_500"] = large.ms / small.ms;
    }
}
BENCHMARK(BM_DeleteHundredLines)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
