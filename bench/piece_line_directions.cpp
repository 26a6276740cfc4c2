// Line directions by the nearest-edge vote: every undecided line of a flattened piece with a long
// outline asks for the nearest directed outline edge of each of its five samples.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/piece/CToyMesh.h"

namespace {

// An n x n grid piece whose outline edges are directed, with lines lines along its outline.
qorb::CToyMesh Piece(int n, int lines) {
    qorb::ZBaseMesh g;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            qorb::ZVert v;
            v.Co3d() = qorb::Pnt3(i, j, 0);
            v.Co2d() = qorb::Pnt3(i, j, 0);
            g.SetV(v);
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
            qorb::ZFace f1, f2;
            f1.SetVertex(a, b, c);
            f2.SetVertex(a, c, d);
            g.SetF(f1);
            g.SetF(f2);
        }
    g.CreateEdgeInfoOfMesh();
    qorb::CToyMesh t(g);
    for (int e = 0; e < t.GetESize(); ++e)
        if (t.GetE(e).GetAdjFCount() == 1) t.m_LineLoopDirs.push_back(qorb::IntVec2(e, e % 2));
    for (int k = 0; k < lines; ++k) {
        const double s = 1 + (n - 2) * double(k) / lines;
        qorb::CSpline sp;
        sp.ChangeMode(0);
        for (int i = 0; i < 4; ++i) sp.AddCtrlPt(qorb::Pnt3(s + 0.2 * i, 0.3 + 0.05 * i, 0));
        t.m_SplineVarray.push_back(sp);
        t.m_LineArr.push_back(qorb::CLineArray2D());
    }
    return t;
}

void NearestEdgeVote(benchmark::State& state) {
    qorb::CToyMesh t = Piece(int(state.range(0)), 200);
    for (auto _ : state) {
        for (qorb::CLineArray2D& l : t.m_LineArr) l.direction = -1;
        benchmark::DoNotOptimize(t.MakeLineDirUsingNearestEdge());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(NearestEdgeVote)->RangeMultiplier(4)->Range(64, 1024)->Complexity();

}  // namespace

BENCHMARK_MAIN();
