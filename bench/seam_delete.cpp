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

Pnt3 Centre(const qorb::ZBaseMesh& m, int f) {
    const qorb::ZFace& F = m.GetF(f);
    return (m.GetV(F.GetIndex(0)).Co3d() + m.GetV(F.GetIndex(1)).Co3d() + m.GetV(F.GetIndex(2)).Co3d()) * (1.0 / 3);
}

bool LoadBear(qorb::CToyMesh& mesh) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "corvane-bench-seam-delete";
    std::filesystem::create_directories(dir);
    corvane::testing::DemoMesh sm;
    std::filesystem::path obj;
    const bool ok = corvane::testing::MakeCgalDemoObj(dir, "bear.off", 1, 300, sm, obj) &&
                    CDataIO::GetInstance()->ReadObj(CString(obj.c_str()), mesh);
    std::filesystem::remove_all(dir);
    return ok;
}

// Plane sections between a random face and another some length to twice that away, each with its
// crossings on the network, as the line tool adds them.
void AddSections(qorb::ZModel& model, int count, double length, std::mt19937& rng) {
    const qorb::CToyMesh& mesh = model.Get3DMesh();
    qorb::CSeamLine& net = model.GetCutLine();
    std::uniform_int_distribution<int> face(0, mesh.GetFSize() - 1);
    int made = 0;
    while (made < count) {
        const int fa = face(rng);
        const Pnt3 a = Centre(mesh, fa);
        int fb = -1;
        for (int tries = 0; tries < 200 && fb < 0; ++tries) {
            const int f = face(rng);
            const double d = (Centre(mesh, f) - a).GetLength();
            if (d > length && d < 2 * length) fb = f;
        }
        if (fb < 0) continue;
        const Pnt3 b = Centre(mesh, fb);
        C3DLine line;
        if (!line.Create(&mesh, unsigned(fa), a, unsigned(fb), b, mesh.GetIntersectingPlaneNormal(a, fa, b, fb), 0, 0))
            continue;
        line.id = net.GetNewId();
        net.ComputeInterPointsWith(line, &mesh, true);
        net.AddCLine(line);
        ++made;
    }
}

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
    AddSections(*model, lines, length, rng);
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
    if (!LoadBear(bear)) return state.SkipWithError("no CGAL demo mesh");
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
