// Resizing a design (the model size command): a 1 000 000-face sphere with 2 000 cut lines and 20
// pieces, uniformly (the whole design) and along the three axes (the model, its lines and splines),
// against one copy of the vertex arrays of the model and the pieces in the same run. Medians of 7
// runs of CPU time and their ratios.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchTiming.h"
#include "model/ZModel.h"
#include "testsupport/SphereMesh.h"

namespace {

using benchtime::CpuSeconds;
using benchtime::Median;

struct Fixture {
    qorb::ZModel model;
    Fixture() {
        qorb::CToyMesh sphere;
        corvane::testing::AddSphere(sphere, qorb::Pnt3(0, 0, 0), 300, 500, 1000);  // 1 000 000 faces
        model.SetZModelMesh(sphere);
        // 2 000 lines of 50 edge points each along the sphere's rings.
        for (int k = 0; k < 2000; ++k) {
            qorb::C3DLine l;
            l.id = k;
            l.type = 0;
            for (int i = 0; i < 52; ++i) {
                const qorb::Pnt3 p = model.Get3DMesh().GetV((k * 250 + i) % model.Get3DMesh().GetVSize()).Co3d();
                if (i == 0) l.cpt[0] = p;
                else if (i == 51) l.cpt[1] = p;
                else l.ipts.push_back(p);
            }
            model.GetCutLine().clines.push_back(l);
        }
        // 20 pieces of 25 000 vertices, each with its pattern-plane copy.
        for (int k = 0; k < 20; ++k) {
            auto* piece = new qorb::CToyMesh;
            corvane::testing::AddSphere(*piece, qorb::Pnt3(0, 0, 0), 50, 50, 500);
            for (int i = 0; i < piece->GetVSize(); ++i) piece->GetV(i).Co2d() = piece->GetV(i).Co3d();
            piece->m_MeshId = k + 1;
            model.InsertOneUnwrappedMesh(model.GetUnwrappedMeshSize() - 1, piece);
            qorb::CPattern p;
            p.GetPatternFromZMesh(piece);
            p.m_MeshId = k + 1;
            model.AddXPattern(p);
        }
    }
    // One copy of every vertex array.
    std::size_t CopyVertices() {
        std::size_t n = 0;
        qorb::cvector<qorb::ZVert> copy = model.Get3DMesh().m_vertices;
        n += copy.size();
        for (int k = 0; k + 1 < model.GetUnwrappedMeshSize(); ++k) {
            qorb::cvector<qorb::ZVert> c = model.GetUnwrappedMesh(k)->m_vertices;
            n += c.size();
        }
        return n;
    }
};

void BM_ChangeModelSize(benchmark::State& state) {
    Fixture f;
    std::vector<double> copy, uniform, axes;
    for (auto _ : state) {
        for (int run = 0; run < 7; ++run) {
            double t0 = CpuSeconds();
            benchmark::DoNotOptimize(f.CopyVertices());
            copy.push_back(CpuSeconds() - t0);
            t0 = CpuSeconds();
            benchmark::DoNotOptimize(f.model.ScaleDesign(run % 2 ? 0.5 : 2.0));
            uniform.push_back(CpuSeconds() - t0);
            t0 = CpuSeconds();
            benchmark::DoNotOptimize(f.model.ScaleModel(run % 2 ? 2.0 : 0.5, 1.0, 1.0));
            axes.push_back(CpuSeconds() - t0);
        }
        state.SetIterationTime(Median(uniform));
    }
    state.counters["faces"] = f.model.Get3DMesh().GetFSize();
    state.counters["copy_ms"] = Median(copy) * 1000;
    state.counters["uniform_ms"] = Median(uniform) * 1000;
    state.counters["axes_ms"] = Median(axes) * 1000;
    state.counters["uniform_over_copy"] = Median(uniform) / Median(copy);
    state.counters["axes_over_copy"] = Median(axes) / Median(copy);
}
BENCHMARK(BM_ChangeModelSize)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
