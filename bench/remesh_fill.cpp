// Filling the face points of the re-meshing from the lines of a piece, labelling the sides of the
// vertices next to them, tracing the polygons of the crossed faces and triangulating them, on CGAL's
// bear (27 648 faces) with 100 and with 1 000 plane-section lines, made darts or left ordinary cut
// lines: the time per line of the larger network as a ratio of the smaller one's, from the medians
// of one run. The 100 lines are every tenth of the 1 000, so both have lines of the same lengths.
//
//     build/release/bin/bench_remesh_fill
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/BenchTiming.h"
#include "core/flatten/CNewMesh.h"
#include "core/flatten/tests/BearSection.h"
#include "core/flatten/tests/NewMeshProbe.h"
#include "core/lines/C3DLine.h"
#include "core/lines/CSeamLine.h"
#include "core/piece/CToyMesh.h"
#include "testsupport/TestHome.h"

namespace {

using benchtime::Median;

using qorb::Pnt3;

qorb::CToyMesh bear;
qorb::CSeamLine nets[2][2];  // darts, cut lines; 100 and 1 000 lines
bool ready = false;
std::vector<double> times[2][2];

// Plane cuts across the bear at heights spread over its box, until `want` lines are made.
bool MakeLines(int want) {
    corvane::testing::ScopedHome home;
    corvane::testing::DemoMesh sm;
    meshfix::Soup soup;
    if (!bearfix::LoadBear(home.path(), 0, sm, soup, bear)) return false;
    double lo = 1e300, hi = -1e300;
    for (const Pnt3& p : soup.pts) lo = std::min(lo, p.z), hi = std::max(hi, p.z);
    std::vector<qorb::C3DLine> lines;
    const Pnt3 N(0, 0, 1);
    for (int plane = 0; plane < 4000 && int(lines.size()) < want; ++plane) {
        // Heights in a van der Corput order, so every prefix spreads over the whole bear.
        double t = 0, f = 0.5;
        for (int i = plane + 1; i > 0; i >>= 1, f *= 0.5) t += f * (i & 1);
        const double z = lo + (hi - lo) * (0.02 + 0.96 * t);
        double nearest = 1e300;
        for (const Pnt3& p : soup.pts) nearest = std::min(nearest, std::fabs(p.z - z));
        if (nearest < 0.01) continue;
        int face = -1;
        Pnt3 start;
        for (int fi = 0; fi < bear.GetFSize() && face == -1; ++fi) {
            Pnt3 hits[2];
            int h = 0;
            for (int k = 0; k < 3; ++k) {
                const Pnt3 a = bear.GetV(bear.GetF(fi).GetIndex(k)).Co3d();
                const Pnt3 b = bear.GetV(bear.GetF(fi).GetIndex((k + 1) % 3)).Co3d();
                if ((a.z < z) != (b.z < z) && h < 2) hits[h++] = a + (b - a) * ((z - a.z) / (b.z - a.z));
            }
            if (h == 2 && (hits[0] - hits[1]).GetLength() > 0.5) {
                face = fi;
                start = (hits[0] + hits[1]) * 0.5;
            }
        }
        if (face == -1) continue;
        qorb::CSeamLine cut;
        const Pnt3 ref = start + N.Cross(bear.GetF(face).Normal());
        if (!cut.PlaneCutting(&bear, start, face, ref, N, 0)) continue;
        for (unsigned i = 0; i < cut.GetCLineSize() && int(lines.size()) < want; ++i) lines.push_back(cut.GetCLine(i));
    }
    if (int(lines.size()) < want) return false;
    for (int kind = 0; kind < 2; ++kind)
        for (int which = 0; which < 2; ++which) {
            const int step = which == 0 ? 10 : 1;
            for (int i = 0; i < want; i += step) {
                qorb::C3DLine l = lines[size_t(i)];
                l.type = kind == 0 ? qorb::C3DLine::kDart : qorb::C3DLine::kCuttingLine;
                l.id = i + 1;
                nets[kind][which].AddCLine(l);
            }
            nets[kind][which].MakeLineLinks(true, true);
        }
    return true;
}

double FillAndTrace(const qorb::CSeamLine& net) {
    qorb::CToyMesh piece = bear;
    const auto t0 = std::chrono::steady_clock::now();
    qorb::CNewMesh nm(piece);
    qorb::NewMeshProbe probe(nm);
    nm.FillFacePoints(net);
    probe.LabelLeftAndRightPts(net);
    nm.GetPolygons(net);
    nm.DoTriangulation();
    benchmark::DoNotOptimize(nm.newFaces.size());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_FillAndTrace(benchmark::State& state) {
    const int kind = int(state.range(0)), which = int(state.range(1));
    if (!ready) {
        state.SkipWithError("libcgal-demo's bear is not available");
        return;
    }
    for (auto _ : state) {
        const double t = FillAndTrace(nets[kind][which]);
        times[kind][which].push_back(t);
        state.SetIterationTime(t);
    }
    state.counters["lines"] = nets[kind][which].GetCLineSize();
}

BENCHMARK(BM_FillAndTrace)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->ArgNames({"cut", "size"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ready = MakeLines(1000);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (ready)
        for (int kind = 0; kind < 2; ++kind) {
            const double per0 = Median(times[kind][0]) / nets[kind][0].GetCLineSize();
            const double per1 = Median(times[kind][1]) / nets[kind][1].GetCLineSize();
            std::printf("re-mesh filling, tracing and triangulating per line on the bear (%s): %u lines %.1f us, %u "
                        "lines %.1f us (ratio %.2f)\n",
                        kind == 0 ? "darts" : "cut lines", nets[kind][0].GetCLineSize(), per0 * 1e6,
                        nets[kind][1].GetCLineSize(), per1 * 1e6, per1 / per0);
        }
    return 0;
}
