// Clean-up of a piece and the seam relations of a design: RemoveShortEdgeByEdgeCollapse on CGAL's
// demo lion head (libcgal-demo) and on its Loop subdivision (4x the faces), timed in turn, and
// GetMeshLineRelation on designs of 20 and 200 pieces. Medians of the thread's CPU time; the summary
// prints the time per element of the larger input over that of the smaller, from this run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/LionHeadPiece.h"
#include "core/flatten/CUnwrapMesh.h"
#include "core/flatten/LineRelations.h"

namespace {

using qorb::CToyMesh;

using benchtime::CpuSeconds;
using benchtime::Median;

std::map<int, double> g_collapsePerEdge, g_relationPerLine;

// The head with its boundary pulled in: every third boundary vertex moves halfway to the next, so
// that there are short boundary edges to collapse. Each vertex is projected onto the face at its
// own corner of the reference (a copy).
bool MakeHead(int loopSteps, CToyMesh& piece) {
    if (!MakeLionHeadPiece(loopSteps, piece)) return false;
    piece.SetBoundaryFlag(0, 0, 0);
    int n = 0;
    for (int e = 0; e < piece.GetESize(); ++e)
        if (piece.GetE(e).GetFIdx(1) < 0 && n++ % 3 == 0) {
            qorb::ZVert& a = piece.GetV(piece.GetE(e).p(0));
            a.Co3d() = (a.Co3d() * 3 + piece.GetV(piece.GetE(e).p(1)).Co3d()) / 4;
        }
    piece.ComputeNormals(false, true);
    for (int v = 0; v < piece.GetVSize(); ++v) {
        qorb::ZVert& z = piece.GetV(v);
        if (z.GetAdjFSize() == 0) continue;
        const int f = z.AdjF(0), k = piece.GetF(f).CornerOf(v);
        z.parentFaceId = f;
        z.parentBary = qorb::Pnt3(k == 0, k == 1, k == 2);
    }
    return true;
}

// CPU seconds of one RemoveShortEdgeByEdgeCollapse on a copy of the head; removed = the vertices
// it took away.
double TimeRemoveShortEdges(const CToyMesh& head, int& removed) {
    CToyMesh piece = head, reference = head;
    qorb::CUnwrapMesh u(piece);
    const double t0 = CpuSeconds();
    u.RemoveShortEdgeByEdgeCollapse(reference);
    const double t = CpuSeconds() - t0;
    removed = head.GetVSize() - piece.GetVSize();
    return t;
}

// Both heads in turn in every iteration, so that the two medians see the same load of the machine.
void BM_RemoveShortEdges(benchmark::State& state) {
    CToyMesh heads[2];
    for (int steps = 0; steps < 2; ++steps)
        if (!MakeHead(steps, heads[steps])) {
            state.SkipWithError("libcgal-demo is not installed");
            return;
        }
    std::vector<double> runs[2];
    int removed[2] = {0, 0};
    for (auto _ : state)
        for (int steps = 0; steps < 2; ++steps) runs[steps].push_back(TimeRemoveShortEdges(heads[steps], removed[steps]));
    for (int steps = 0; steps < 2; ++steps) {
        const double perEdge = Median(runs[steps]) / heads[steps].GetESize();
        g_collapsePerEdge[steps] = perEdge;
        const std::string at = steps == 0 ? "head_" : "loop_";
        state.counters[at + "edges"] = heads[steps].GetESize();
        state.counters[at + "collapsed"] = removed[steps];
        state.counters[at + "ns_per_edge"] = perEdge * 1e9;
    }
}

BENCHMARK(BM_RemoveShortEdges)->Iterations(9)->Unit(benchmark::kMillisecond);

// A ring of pieces, each sharing a seam of 8 cut lines with the next and holding 2 darts.
void MakeDesign(int count, std::vector<CToyMesh>& pieces) {
    CToyMesh base;
    qorb::ZVert v;
    base.SetV(v);
    pieces.assign(size_t(count), base);
    int father = 0;
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < 8; ++k, ++father) {
            qorb::C3DLine l;
            l.type = qorb::C3DLine::kCuttingLine;
            l.fatherId = father;
            l.Setcpt(qorb::Pnt3(i, k, 0), 0);
            l.Setcpt(qorb::Pnt3(i, k + 0.5, 1), 1);
            pieces[size_t(i)].GetOri3DCline().AddCLine(l);
            pieces[size_t((i + 1) % count)].GetOri3DCline().AddCLine(l);
        }
        for (int k = 0; k < 2; ++k, ++father) {
            qorb::C3DLine d;
            d.type = qorb::C3DLine::kDart;
            d.sourceType = 0;
            d.fatherId = father;
            d.Setcpt(qorb::Pnt3(i, 20 + k, 0), 0);
            d.Setcpt(qorb::Pnt3(i, 20 + k, 2), 1);
            pieces[size_t(i)].GetOri3DCline().AddCLine(d);
        }
    }
}

void BM_MeshLineRelation(benchmark::State& state) {
    const int count = int(state.range(0));
    std::vector<CToyMesh> design;
    MakeDesign(count, design);
    qorb::cvector<qorb::C3DSpline> splines;
    int lines = 0;
    for (const CToyMesh& p : design) lines += int(p.GetOri3DCline().GetCLineSize());
    std::vector<double> runs;
    size_t relations = 0;
    for (auto _ : state) {
        qorb::cvector<CToyMesh*> pieces;
        for (CToyMesh& p : design) pieces.push_back(&p);
        qorb::cvector<_LineRelation> out;
        const double t0 = CpuSeconds();
        GetMeshLineRelation(pieces, splines, out);
        runs.push_back(CpuSeconds() - t0);
        relations = out.size();
    }
    const double perLine = Median(runs) / lines;
    g_relationPerLine[count] = perLine;
    state.counters["lines"] = lines;
    state.counters["relations"] = double(relations);
    state.counters["ns_per_line"] = perLine * 1e9;
}

BENCHMARK(BM_MeshLineRelation)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_collapsePerEdge.count(0) && g_collapsePerEdge.count(1))
        std::printf("short-edge collapses per edge, Loop-subdivided lion head / lion head: %.2f (asked: within 1.5)\n",
                    g_collapsePerEdge[1] / g_collapsePerEdge[0]);
    if (g_relationPerLine.count(20) && g_relationPerLine.count(200))
        std::printf("seam relations per line, 200 pieces / 20 pieces: %.2f (asked: within 1.5)\n",
                    g_relationPerLine[200] / g_relationPerLine[20]);
    return 0;
}
