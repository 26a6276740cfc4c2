// The refresh of the laid-out pattern records after a 2D edit of one piece, on designs of 20 and
// 200 pieces with outlines of 500 points. Measured in one run: the refresh that rebuilds only the
// changed piece's record and lays out once, the loop that rebuilds and lays out for every pattern,
// and the unit of one record and one layout. Medians of 15 edits per size; the figure that matters
// is the 200-piece refresh over the 20-piece one (aim: within 3x).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "BenchTiming.h"
#include "model/ZModel.h"
#include "ui/view2d/PatternRefresh.h"

namespace {

constexpr int kPoints = 500;
constexpr int kEdits = 15;

std::unique_ptr<qorb::ZModel> Design(int pieces) {
    auto model = std::make_unique<qorb::ZModel>();
    for (int i = 0; i < pieces; ++i) {
        auto* piece = new qorb::CToyMesh;
        piece->m_MeshId = i + 1;
        qorb::CSpline s;
        s.ChangeMode(4);
        qorb::CLineArray2D l;
        std::vector<qorb::Pnt3> pts;
        for (int k = 0; k < kPoints; ++k) {
            const double a = 2 * M_PI * k / kPoints;
            pts.push_back(qorb::Pnt3(100 * std::cos(a) + 5 * std::sin(7 * a), 60 * std::sin(a), 0));
        }
        for (int k = 0; k < kPoints; ++k) {
            s.AddCtrlPt(pts[size_t(k)]);
            const qorb::Pnt3& q = pts[size_t((k + 1) % kPoints)];
            l.segments.push_back(qorb::Pnt4(pts[size_t(k)].x, pts[size_t(k)].y, q.x, q.y));
        }
        piece->m_SplineVarray.push_back(s);
        piece->m_LineArr.push_back(l);
        model->InsertOneUnwrappedMesh(model->GetUnwrappedMeshSize() - 1, piece);
        model->AddXPatternFromZMesh(piece);
    }
    model->AdjustXPatPosition();
    return model;
}

// One 2D edit: a control point of piece i moves a little.
void Edit(qorb::ZModel& m, int i, int n) {
    qorb::CToyMesh* p = m.GetUnwrappedMesh(i);
    p->m_SplineVarray[0].p(n % kPoints).x += 0.25;
}

struct Figures {
    double refresh = 0, loop = 0, unit = 0;
};

Figures Measure(int pieces) {
    auto model = Design(pieces);
    qorb::ZModel& m = *model;
    CPatternRefresh refresh;
    refresh.Refresh(m);
    std::vector<double> fresh, loop, unit;
    for (int e = 0; e < kEdits; ++e) {
        const int i = (e * 7) % pieces;
        Edit(m, i, e);
        refresh.MarkChanged(m.GetUnwrappedMesh(i)->m_MeshId);
        auto t0 = std::chrono::steady_clock::now();
        refresh.Refresh(m);
        fresh.push_back(benchtime::MsSince(t0));

        Edit(m, i, e + 1);
        t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < m.GetPatternCount(); ++k)
            if (qorb::CToyMesh* piece = m.GetZMeshFromPatternID(m.GetPattern(k).m_MeshId))
                m.UpdateXPattern(k, piece, true);
        loop.push_back(benchtime::MsSince(t0));

        t0 = std::chrono::steady_clock::now();
        m.UpdateXPattern(i, m.GetUnwrappedMesh(i), false);
        m.AdjustXPatPosition();
        unit.push_back(benchtime::MsSince(t0));
    }
    return {benchtime::Median(fresh), benchtime::Median(loop), benchtime::Median(unit)};
}

void BM_RefreshAfterOnePieceChanged(benchmark::State& state) {
    for (auto _ : state) {
        const Figures small = Measure(20), large = Measure(200);
        state.SetIterationTime(large.refresh / 1000);
        state.counters["refresh_20_ms"] = small.refresh;
        state.counters["refresh_200_ms"] = large.refresh;
        state.counters["refresh_200_over_20"] = large.refresh / small.refresh;
        state.counters["loop_200_over_unit"] = large.loop / large.unit;
        state.counters["refresh_200_over_unit"] = large.refresh / large.unit;
        state.counters["loop_200_over_refresh"] = large.loop / large.refresh;
    }
}
BENCHMARK(BM_RefreshAfterOnePieceChanged)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
