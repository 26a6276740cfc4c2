// The dart dialog's preview as typing runs it: a count of 20 and a typed count of 100 000 (held to
// 20) on a piece whose outline has 4 000 lines, the previewed one of 2 000 segments. The preview
// computes that line alone, so the two should cost the same. Medians of one run, and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/OffscreenQtBench.h"
#include "core/piece/CToyMesh.h"
#include "ui/doc/DartInsertion.h"
#include "ui/frame/InsertDartWrinkleDlg.h"

namespace {

using benchtime::Median;
using benchtime::MsSince;

constexpr int kRounds = 15;

qorb::CLineArray2D Line(const std::vector<qorb::Pnt3>& p) {
    qorb::CLineArray2D l;
    for (size_t i = 0; i + 1 < p.size(); ++i) l.segments.push_back(qorb::Pnt4(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y));
    return l;
}

// Bottom line from (0, 0) to (1000, 0) in 2 000 segments, the rest of a 1000 x 500 rectangle in
// 3 999 short lines.
qorb::CToyMesh Piece() {
    qorb::CToyMesh t;
    std::vector<qorb::Pnt3> bottom;
    for (int i = 0; i <= 2000; ++i) bottom.emplace_back(i * 0.5, 0, 0);
    t.m_LineArr.push_back(Line(bottom));
    std::vector<qorb::Pnt3> rest{qorb::Pnt3(1000, 0, 0), qorb::Pnt3(1000, 500, 0), qorb::Pnt3(0, 500, 0),
                                 qorb::Pnt3(0, 0, 0)};
    const int perSide = 1333;
    for (int s = 0; s < 3; ++s)
        for (int k = 0; k < perSide + (s == 2 ? 1 : 0); ++k) {
            const int n = perSide + (s == 2 ? 1 : 0);
            const qorb::Pnt3 a = rest[s] + (rest[s + 1] - rest[s]) * (double(k) / n);
            const qorb::Pnt3 b = rest[s] + (rest[s + 1] - rest[s]) * (double(k + 1) / n);
            t.m_LineArr.push_back(Line({a, b}));
        }
    return t;
}

void BM_DartPreviewTypedCount(benchmark::State& state) {
    const qorb::CToyMesh piece = Piece();
    DartInsertion result;
    CInsertDartWrinkleDlg dlg;
    if (!dlg.Create(CInsertDartWrinkleDlg::IDD)) return state.SkipWithError("no dialog");
    dlg.m_CreateDarts = [&](int n, float w, float l) { return CreateDartsOnLines(piece, 0, n, w, l, 1, result); };
    dlg.m_NumberEdit.SetWindowText("5");
    dlg.m_WidthEdit.SetWindowText("4");
    dlg.m_fWidth = 4;
    std::vector<double> twenty, typed;
    for (auto _ : state) {
        for (int r = 0; r < kRounds; ++r) {
            auto t0 = std::chrono::steady_clock::now();
            dlg.m_NumberEdit.SetWindowText("20");
            twenty.push_back(MsSince(t0));
            t0 = std::chrono::steady_clock::now();
            dlg.m_NumberEdit.SetWindowText("100000");
            typed.push_back(MsSince(t0));
        }
    }
    if (result.shapes.size() != 20) return state.SkipWithError("the preview was not held to 20");
    state.counters["ms_20"] = Median(twenty);
    state.counters["ms_100000"] = Median(typed);
    state.counters["ratio"] = Median(typed) / Median(twenty);
    dlg.DestroyWindow();
}
BENCHMARK(BM_DartPreviewTypedCount)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchtime::RunOffscreenQtBenchmarks(argc, argv); }
