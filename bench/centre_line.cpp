// The centre-line command of the 3D view (the section of the model with the plane x = 0 as cut lines
// of layer 0, replacing the old ones) on CGAL's demo bear after one Loop subdivision (110 592 faces)
// and on a sphere of 1 000 000 faces, beside one pass over the mesh's edges testing each against the
// plane. Then the paste of 100 copied lines into another layer of networks of 200 and 2 000 lines on
// the bear. Medians of one run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "bench/BearSectionNetwork.h"
#include "bench/BenchTiming.h"
#include "bench/ModelViewBenchWindow.h"
#include "bench/OffscreenQtBench.h"
#include "model/ZModel.h"
#include "testsupport/SphereMesh.h"
#include "testsupport/TestHome.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

using qorb::Pnt3;

namespace {

constexpr int kRuns = 7;

using benchtime::Median;
using benchtime::MsSince;

// Crossed edges of the plane through P with normal N: every edge once.
int EdgePass(const qorb::ZBaseMesh& mesh, const Pnt3& P, const Pnt3& N) {
    int crossed = 0;
    const int nE = mesh.GetESize();
    for (int e = 0; e < nE; ++e) {
        const qorb::ZEdge& E = mesh.GetE(e);
        const double dA = (mesh.GetV(E.p(0)).Co3d() - P).dotmultiple(N), dB = (mesh.GetV(E.p(1)).Co3d() - P).dotmultiple(N);
        crossed += dA * dB <= 0 && std::fabs(dA) + std::fabs(dB) > 1e-6;
    }
    return crossed;
}

void CentreLine(benchmark::State& state, const qorb::CToyMesh& mesh, const Pnt3& P) {
    corvane::testing::ScopedHome home;
    ModelViewBenchWindow w(mesh);
    if (!w.view) return state.SkipWithError("no 3D view");
    qorb::ZModel& design = *w.doc.GetModel();
    const qorb::CToyMesh& model = design.Get3DMesh();
    const Pnt3 N(1, 0, 0);
    std::vector<double> command, pass;
    int crossed = 0, failed = 0;
    for (auto _ : state) {
        for (int r = 0; r < kRuns; ++r) {
            w.doc.State().m_Pending = _PendingUndo();
            auto t0 = std::chrono::steady_clock::now();
            failed += !w.view->DrawCentralLine(P, N, 0);
            command.push_back(MsSince(t0));
            t0 = std::chrono::steady_clock::now();
            crossed = EdgePass(model, P, N);
            pass.push_back(MsSince(t0));
        }
        state.SetIterationTime(Median(command) / 1000);
    }
    if (failed) state.SkipWithError("the centre line failed");
    int lines = 0, points = 0;
    for (const qorb::C3DLine& l : design.GetCutLine().clines)
        if (l.symLine && l.layer == 0) ++lines, points += int(l.ipts.size());
    state.counters["faces"] = model.GetFSize();
    state.counters["edges"] = model.GetESize();
    state.counters["crossed_edges"] = crossed;
    state.counters["lines"] = lines;
    state.counters["line_points"] = points;
    state.counters["command_ms"] = Median(command);
    state.counters["edge_pass_ms"] = Median(pass);
    state.counters["ratio"] = Median(command) / Median(pass);
}

const qorb::CToyMesh& Bear() {
    static qorb::CToyMesh bear;
    static const bool ok = benchbear::LoadBear(bear, "corvane-bench-centre-line");
    (void)ok;
    return bear;
}

void BM_CentreLineBear(benchmark::State& state) {
    if (!Bear().GetFSize()) return state.SkipWithError("no CGAL demo mesh");
    CentreLine(state, Bear(), Pnt3(0, 0, 0));
}
BENCHMARK(BM_CentreLineBear)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A sphere of 500 rings x 1 000 segments (1 000 000 faces); the plane keeps off the poles.
void BM_CentreLineSphere(benchmark::State& state) {
    qorb::CToyMesh sphere;
    corvane::testing::AddSphere(sphere, Pnt3(-40.37, 0, 0), 150, 500, 1000);
    sphere.CreateEdgeInfoOfMesh();
    CentreLine(state, sphere, Pnt3(0, 0, 0));
}
BENCHMARK(BM_CentreLineSphere)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The paste of 100 lines of layer 0 into layer 1 of a network of `lines` lines of the given length,
// each with its crossings; the network is put back between runs.
double Paste(int lines, double length, int& pasted, int& records) {
    corvane::testing::ScopedHome home;
    ModelViewBenchWindow w(Bear());
    if (!w.view) return -1;
    qorb::ZModel& design = *w.doc.GetModel();
    design.AddLayer();
    std::mt19937 rng(64);
    benchbear::AddSections(design, lines, length, rng);
    qorb::CSeamLine& net = design.GetCutLine();
    CModelEditEngine& e = w.view->GetEditEngine();
    for (int i = 0; i < 100; ++i) e.m_selCLines.push_back(i * lines / 100);
    w.view->CopyCutlines();
    records = 0;
    for (const qorb::C3DLine& l : w.view->m_ClipLines) records += int(l.interSectInfos.size());
    const qorb::CSeamLine before = net;
    w.doc.SetCurLayerId(1);
    std::vector<double> times;
    for (int r = 0; r < kRuns; ++r) {
        net = before;
        w.doc.State().m_Pending = _PendingUndo();
        auto t0 = std::chrono::steady_clock::now();
        w.view->PasteCutlines();
        times.push_back(MsSince(t0));
        pasted = int(net.GetCLineSize()) - lines;
    }
    return Median(times);
}

void BM_PasteHundredLines(benchmark::State& state) {
    if (!Bear().GetFSize()) return state.SkipWithError("no CGAL demo mesh");
    double small = 0, large = 0;
    int pastedSmall = 0, pastedLarge = 0, recordsSmall = 0, recordsLarge = 0;
    for (auto _ : state) {
        small = Paste(200, 30, pastedSmall, recordsSmall);
        large = Paste(2000, 10, pastedLarge, recordsLarge);
        state.SetIterationTime(large / 1000);
    }
    if (small < 0 || large < 0) return state.SkipWithError("no 3D view");
    if (pastedSmall != 100 || pastedLarge != 100) state.SkipWithError("not every line was pasted");
    state.counters["paste_200_ms"] = small;
    state.counters["paste_2000_ms"] = large;
    state.counters["records_200"] = recordsSmall;
    state.counters["records_2000"] = recordsLarge;
    state.counters["ratio"] = large / small;
}
BENCHMARK(BM_PasteHundredLines)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchtime::RunOffscreenQtBenchmarks(argc, argv); }
