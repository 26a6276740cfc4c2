// The AAMA file of one piece whose outline has n points: joining, placing and writing every vertex
// as its group lines. Baseline in the same run: the same vertices printed with snprintf into a
// string, the least a DXF writer of these points can do. 10 times the points should cost about 10
// times the time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "qorb/DxfOut.h"
#include "qorb/DxfOutPieces.h"

namespace {

qorb::DxfPieceLines Piece(int n) {
    qorb::DxfPieceLines pc;
    pc.name = qorb::String("bench");
    const int lines = 8, per = n / lines;
    std::vector<qorb::Pnt3> ring;
    for (int i = 0; i <= n; ++i) {
        double a = 2 * M_PI * (i % n) / n, r = 500 + 20 * std::sin(31 * a);
        ring.push_back(qorb::Pnt3(r * std::cos(a), r * std::sin(a), 0));
    }
    for (int k = 0; k < lines; ++k) {
        qorb::CPLineSeg seg(2, k);
        const int b = k * per, e = k + 1 == lines ? n : b + per;
        for (int i = b; i <= e; ++i) {
            pc.boundPts.push_back(ring[i]);
            seg.Add(int(pc.boundPts.size()) - 1);
        }
        pc.bound.Add(seg);
    }
    return pc;
}

void BM_AamaFile(benchmark::State& state) {
    const std::vector<qorb::DxfPieceLines> pieces = {Piece(int(state.range(0)))};
    qorb::DxfFileInfo info;
    info.factor = 0.4;
    qorb::CDxfOutPut out;
    for (auto _ : state) {
        int failed = 0;
        benchmark::DoNotOptimize(qorb::WriteAamaDxf(out, info, pieces, failed));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.GetData().size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AamaFile)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_PrintfBaseline(benchmark::State& state) {
    const qorb::DxfPieceLines pc = Piece(int(state.range(0)));
    std::string s;
    char buf[96];
    for (auto _ : state) {
        s.clear();
        for (const qorb::Pnt3& p : pc.boundPts) {
            const int k = std::snprintf(buf, sizeof buf, "  0\nVERTEX\n  8\n1\n 10\n%.4f\n 20\n%.4f\n", p.x * 0.4, p.y * 0.4);
            s.append(buf, std::size_t(k));
        }
        benchmark::DoNotOptimize(s.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PrintfBaseline)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
