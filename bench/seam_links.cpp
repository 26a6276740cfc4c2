// Building the end-point links of a seam network of 1 000 and 10 000 lines: a mesh-like web where
// every end meets a few others in the same face.
#include <benchmark/benchmark.h>

#include "core/lines/CSeamLine.h"

namespace {

// A grid of k x k nodes; each line joins a node to its right or upper neighbour and crosses one edge.
// Ends at a node share the node's face, so every interior node links four lines.
qorb::CSeamLine Web(int lines) {
    qorb::CSeamLine net;
    int k = 2;
    while (2 * k * (k - 1) < lines) ++k;
    int made = 0;
    for (int y = 0; y < k && made < lines; ++y) {
        for (int x = 0; x < k && made < lines; ++x) {
            for (int dir = 0; dir < 2 && made < lines; ++dir) {
                int nx = x + (dir == 0), ny = y + (dir == 1);
                if (nx >= k || ny >= k) continue;
                qorb::C3DLine l;
                l.cpt[0] = qorb::Pnt3(x * 0.01, y * 0.01, 0);
                l.cpt[1] = qorb::Pnt3(nx * 0.01, ny * 0.01, 0);
                l.cf[0] = y * k + x;
                l.cf[1] = ny * k + nx;
                l.layer = 0;
                l.type = 0;
                l.id = ++made;
                l.edges.push_back(made);
                l.ipts.push_back((l.cpt[0] + l.cpt[1]) * 0.5);
                net.AddCLine(l);
            }
        }
    }
    return net;
}

void BM_MakeLineLinks(benchmark::State& state) {
    qorb::CSeamLine net = Web(int(state.range(0)));
    for (auto _ : state) {
        net.MakeLineLinks(true, true);
        benchmark::DoNotOptimize(net.cptLinks[0].size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_MakeLineLinks)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
