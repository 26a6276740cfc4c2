// Inserting, moving and deleting one control point of a 6-point fit spline in seam networks of 200
// and 2 000 plane-section lines on CGAL's demo bear after one Loop subdivision (110 592 faces). An
// edit re-makes only the spline's lines near the point; the rest of its cost is what it does with
// the whole network (its backup, crossings, links). Medians of 9 edits per size in one run, and the
// ratio of the large network to the small one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "bench/BearSectionNetwork.h"
#include "bench/BenchTiming.h"
#include "testsupport/TestHome.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"

using qorb::C3DSpline;
using qorb::cvector;
using qorb::Pnt3;

namespace {

constexpr int kRuns = 9;

struct Figures {
    double insert = 0, move = 0, remove = 0;
};

Figures Refused(const char* what) {
    std::fprintf(stderr, "the %s was refused\n", what);
    return {};
}

Figures EditIn(const qorb::CToyMesh& bear, int lines, double length) {
    corvane::testing::ScopedHome home;
    CWyDoc doc;
    auto model = std::make_unique<qorb::ZModel>();
    model->SetZModelMesh(bear);
    std::mt19937 rng(63);
    benchbear::AddSections(*model, lines, length, rng);
    // The spline: the face centres nearest to six points 8 apart in a row over one face's plane.
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    const int f0 = mesh.GetFSize() / 3;
    const Pnt3 c0 = benchbear::Centre(mesh, f0), n0 = mesh.GetF(f0).Normal();
    const Pnt3 t = n0.Cross(std::fabs(n0.x) < 0.9 ? Pnt3(1, 0, 0) : Pnt3(0, 1, 0)).Normalize();
    cvector<Pnt3> pts;
    cvector<int> faces;
    for (int k = 0; k < 6; ++k) {
        const Pnt3 want = c0 + t * (8.0 * k) + t.Cross(n0) * (k % 2 ? 2.0 : 0.0);
        int best = -1;
        double bd = 1e300;
        for (int f = 0; f < mesh.GetFSize(); ++f)
            if (const double d = (benchbear::Centre(mesh, f) - want).GetLength(); d < bd) bd = d, best = f;
        pts.push_back(benchbear::Centre(mesh, best));
        faces.push_back(best);
    }
    C3DSpline s(pts, faces, 0, false);
    if (!s.GenerateCtrlFacesAndCtrlPtsOf3DSplClines(mesh, 0) || !model->Add3DSplineClinesToCutLine(s, false)) {
        std::fprintf(stderr, "the spline was refused\n");
        return {};
    }
    s.SetID(model->GetNewFitSplineID());
    model->AddA3DSpline(s);
    doc.State().AdoptModel(std::move(model));
    CModelEditEngine engine;
    engine.Init(&doc, nullptr);
    qorb::ZModel& m = *doc.GetModel();
    const qorb::CSeamLine net0 = m.GetCutLine();
    const cvector<C3DSpline> splines0 = m.Get3DSplineArray();
    std::vector<double> ins, mov, del;
    auto timed = [](std::vector<double>& into, auto&& edit) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = edit();
        into.push_back(benchtime::MsSince(t0));
        return ok;
    };
    for (int run = 0; run < kRuns; ++run) {
        m.GetCutLine() = net0;
        m.Get3DSplineArray() = splines0;
        doc.State().m_Pending.cutlines.Clear();
        const C3DSpline& sp = m.GetOneFitSpline(0);
        const qorb::C3DLine* seg = m.GetCutLine().GetCLineById(sp.m_ClineIds[2]);
        if (!seg || seg->ipts.size() < 2) return {};
        const unsigned k = seg->ipts.size() / 2;
        const Pnt3 at = (seg->ipts[k - 1] + seg->ipts[k]) * 0.5;
        const int face = seg->ifs.size() >= k ? seg->ifs[k - 1] : seg->cf[0];
        const int id = sp.m_ClineIds[2];
        if (!timed(ins, [&] { return engine.InsertCtrlPtInFitSpline(at, face, 0, id); })) return Refused("insert");
        // The inserted point moves a little along the surface: onto its face's centre.
        cvector<int> one;
        one.push_back(3);
        const Pnt3 to = benchbear::Centre(m.Get3DMesh(), face);
        if (!timed(mov, [&] { return engine.MoveCtrlPtInFitSpline(0, one, face, to, false); })) return Refused("move");
        cvector<int> ids, touched;
        ids.push_back(2 * int(m.GetCutLine().GetCLineSize()) + 3);
        if (!timed(del, [&] { return engine.DeleteFitSplineCtrlPt(ids, touched); })) return Refused("delete");
    }
    return {benchtime::Median(ins), benchtime::Median(mov), benchtime::Median(del)};
}

void BM_OneControlPointOfASixPointSpline(benchmark::State& state) {
    qorb::CToyMesh bear;
    if (!benchbear::LoadBear(bear, "corvane-bench-control-points")) return state.SkipWithError("no CGAL demo mesh");
    for (auto _ : state) {
        const Figures small = EditIn(bear, 200, 30), large = EditIn(bear, 2000, 10);
        if (!(small.insert > 0) || !(large.insert > 0)) return state.SkipWithError("an edit was refused");
        state.SetIterationTime((large.insert + large.move + large.remove) / 1000);
        state.counters["faces"] = bear.GetFSize();
        state.counters["insert_ms_200"] = small.insert;
        state.counters["insert_ms_2000"] = large.insert;
        state.counters["move_ms_200"] = small.move;
        state.counters["move_ms_2000"] = large.move;
        state.counters["delete_ms_200"] = small.remove;
        state.counters["delete_ms_2000"] = large.remove;
        state.counters["insert_ratio"] = large.insert / small.insert;
        state.counters["move_ratio"] = large.move / small.move;
        state.counters["delete_ratio"] = large.remove / small.remove;
    }
}
BENCHMARK(BM_OneControlPointOfASixPointSpline)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
