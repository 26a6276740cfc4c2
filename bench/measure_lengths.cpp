// The measuring tools' hot paths. The length along a chain of 200 lines (each of 20 stretches, every
// other one turned round) in networks of 500 and 2 000 lines, whose ids the chain looks up, beside one
// pass over the chain's own points; and the area of a piece made of the half of CGAL's demo bear after
// one Loop subdivision (110 592 faces) at x < 0, beside one pass summing those faces' triangles (from
// a compact copy of their corners, and from the piece's own records).
// Medians of one run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "bench/BenchTiming.h"
#include "core/lines/CSeamLine.h"
#include "testsupport/CgalDemoObj.h"
#include "testsupport/TestHome.h"
#include "ui/doc/CDataIO.h"
#include "ui/view3d/PartLengthAlongLines.h"

using qorb::Pnt3;

namespace {

using benchtime::Median;
using benchtime::MsSince;

constexpr int kChain = 200, kStretches = 20, kRuns = 15;

// The chain's lines first in the list's middle, the others around them; ids out of list order.
qorb::CSeamLine Network(int lines, qorb::cvector<int>& chain) {
    qorb::CSeamLine net;
    std::vector<qorb::C3DLine> all;
    for (int i = 0; i < lines; ++i) {
        qorb::C3DLine l;
        const double y = i < kChain ? 0 : 10 + i;
        const Pnt3 a(i * 10.0, y, 0), b((i + 1) * 10.0, y, 0);
        for (int k = 1; k < kStretches; ++k) l.ipts.push_back(a + (b - a) * (double(k) / kStretches) + Pnt3(0, k % 2, 0));
        l.cpt[0] = a;
        l.cpt[1] = b;
        if (i % 2 == 1) l.ReverseCline();
        l.id = 7 * ((i * 131) % lines) + 1;
        all.push_back(l);
        if (i < kChain) chain.push_back(l.id);
    }
    for (size_t i = 0; i < all.size(); ++i) net.AddCLine(all[(i + all.size() / 2) % all.size()]);
    return net;
}

void BM_ChainLength(benchmark::State& state) {
    qorb::cvector<int> chain;
    const qorb::CSeamLine net = Network(int(state.range(0)), chain);
    const Pnt3 a(5, 0, 0), b((kChain - 1) * 10.0 + 5, 0, 0);
    std::vector<double> walk, pass;
    double length = 0, sum = 0;
    qorb::cvector<qorb::_LineSegment> out;
    std::vector<const qorb::C3DLine*> lines;
    for (int id : chain) lines.push_back(net.GetCLineById(id));
    for (auto _ : state) {
        for (int r = 0; r < kRuns; ++r) {
            auto t0 = std::chrono::steady_clock::now();
            GetPartLengthAlongLines(net, a, b, chain[0], chain[chain.size() - 1], chain, 1.0, out, length);
            walk.push_back(MsSince(t0));
            t0 = std::chrono::steady_clock::now();
            for (const qorb::C3DLine* l : lines) sum += l->GetLength();
            pass.push_back(MsSince(t0));
        }
        state.SetIterationTime(Median(walk) / 1000);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["length"] = length;
    state.counters["walk_ms"] = Median(walk);
    state.counters["one_pass_ms"] = Median(pass);
    state.counters["ratio"] = Median(walk) / Median(pass);
}

void BM_HalfBearArea(benchmark::State& state) {
    corvane::testing::ScopedHome home;
    corvane::testing::DemoMesh sm;
    std::filesystem::path obj;
    qorb::CToyMesh bear;
    if (!corvane::testing::MakeCgalDemoObj(home.path(), "bear.off", 1, 300, sm, obj) ||
        !CDataIO::GetInstance()->ReadObj(CString(obj.c_str()), bear))
        return state.SkipWithError("no CGAL demo mesh");
    // The piece as the program cuts one out: the chosen faces with the vertices they use, in the
    // model's order, renumbered.
    qorb::CToyMesh piece;
    std::vector<int> pieceVertex(size_t(bear.GetVSize()), -1);
    for (int f = 0; f < bear.GetFSize(); ++f) {
        const qorb::ZFace& F = bear.GetF(f);
        if (bear.GetV(F.GetIndex(0)).Co3d().x + bear.GetV(F.GetIndex(1)).Co3d().x + bear.GetV(F.GetIndex(2)).Co3d().x < 0)
            for (int k = 0; k < 3; ++k) pieceVertex[size_t(F.GetIndex(k))] = 0;
    }
    for (int v = 0; v < bear.GetVSize(); ++v)
        if (pieceVertex[size_t(v)] == 0) {
            pieceVertex[size_t(v)] = piece.GetVSize();
            piece.SetV(bear.GetV(v));
        }
    for (int f = 0; f < bear.GetFSize(); ++f) {
        qorb::ZFace F = bear.GetF(f);
        if (bear.GetV(F.GetIndex(0)).Co3d().x + bear.GetV(F.GetIndex(1)).Co3d().x + bear.GetV(F.GetIndex(2)).Co3d().x >= 0)
            continue;
        F.SetVertex(pieceVertex[size_t(F.GetIndex(0))], pieceVertex[size_t(F.GetIndex(1))],
                    pieceVertex[size_t(F.GetIndex(2))]);
        piece.SetF(F);
    }
    // The baselines: the faces' corners copied to one array, then one pass over it with one cross
    // product a face; and one pass over the piece's own records, one cross product a face.
    std::vector<Pnt3> corners;
    for (int f = 0; f < piece.GetFSize(); ++f)
        for (int k = 0; k < 3; ++k) corners.push_back(piece.GetV(piece.GetF(f).GetIndex(k)).Co3d());
    std::vector<double> tool, pass, records;
    double area = 0, sum = 0;
    for (auto _ : state) {
        for (int r = 0; r < kRuns; ++r) {
            auto t0 = std::chrono::steady_clock::now();
            area = piece.Get3DArea();
            tool.push_back(MsSince(t0));
            t0 = std::chrono::steady_clock::now();
            double s = 0;
            for (size_t i = 0; i + 2 < corners.size(); i += 3)
                s += 0.5 * (corners[i + 1] - corners[i]).Cross(corners[i + 2] - corners[i]).GetLength();
            sum += s;
            pass.push_back(MsSince(t0));
            t0 = std::chrono::steady_clock::now();
            s = 0;
            for (int f = 0; f < piece.GetFSize(); ++f) {
                const qorb::ZFace& F = piece.GetF(f);
                const Pnt3& a = piece.GetV(F.GetIndex(0)).Co3d();
                s += 0.5 * (piece.GetV(F.GetIndex(1)).Co3d() - a).Cross(piece.GetV(F.GetIndex(2)).Co3d() - a).GetLength();
            }
            sum += s;
            records.push_back(MsSince(t0));
        }
        state.SetIterationTime(Median(tool) / 1000);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["faces"] = piece.GetFSize();
    state.counters["vertices"] = piece.GetVSize();
    state.counters["area"] = area;
    state.counters["area_ms"] = Median(tool);
    state.counters["one_pass_ms"] = Median(pass);
    state.counters["ratio"] = Median(tool) / Median(pass);
    state.counters["records_pass_ms"] = Median(records);
    state.counters["ratio_records"] = Median(tool) / Median(records);
}

}  // namespace

BENCHMARK(BM_ChainLength)->Arg(500)->Arg(2000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HalfBearArea)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
