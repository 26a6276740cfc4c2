// Every line of a network of 2 000 and 20 000 lines found once by its id, as a loop over the lines of a
// spline or a template does: through the network's id index and through a spline's, beside a walk
// over the list for each id in the same run. Then the same after each line added, where the index
// is rebuilt for every look-up.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/BenchTiming.h"
#include "core/lines/C3DSpline.h"
#include "core/lines/CSeamLine.h"

namespace {

using benchtime::MsSince;

qorb::CSeamLine Network(int n, std::vector<int>& ids) {
    qorb::CSeamLine net;
    for (int i = 0; i < n; ++i) {
        qorb::C3DLine l;
        l.cpt[1] = qorb::Pnt3(1, i, 0);
        l.id = net.GetNewId();
        net.AddCLine(l);
        ids.push_back(l.id);
    }
    // In an order unlike the list's, as a spline's lines after edits are.
    for (size_t i = 0; i + 1 < ids.size(); i += 2) std::swap(ids[i], ids[ids.size() - 1 - i]);
    return net;
}

int Walk(const qorb::CSeamLine& net, int id) {
    for (unsigned i = 0; i < net.GetCLineSize(); ++i)
        if (net.GetCLine(i).id == id) return int(i);
    return -1;
}

void BM_LookUpEveryLine(benchmark::State& state) {
    std::vector<int> ids;
    const qorb::CSeamLine net = Network(int(state.range(0)), ids);
    qorb::C3DSpline spline;
    qorb::cvector<int> list;
    for (int id : ids) list.push_back(id);
    spline.SetClineIdOf3DSpline(list);
    double indexed = 0, inSpline = 0, walked = 0;
    long sum = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int id : ids) sum += net.GetClineIdBySplId(id);
        indexed = MsSince(t0);
        t0 = std::chrono::steady_clock::now();
        for (int id : ids) sum += spline.GetClineIdBySplId(id);
        inSpline = MsSince(t0);
        t0 = std::chrono::steady_clock::now();
        for (int id : ids) sum += Walk(net, id);
        walked = MsSince(t0);
        state.SetIterationTime(indexed / 1000);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["index_ms"] = indexed;
    state.counters["spline_index_ms"] = inSpline;
    state.counters["walk_ms"] = walked;
    state.counters["ratio"] = indexed / walked;
}

// A line added, then its id looked up: each look-up pays one rebuild, as much as a walk.
void BM_AddThenLookUp(benchmark::State& state) {
    const int n = int(state.range(0));
    double indexed = 0, walked = 0;
    long sum = 0;
    for (auto _ : state) {
        std::vector<int> ids;
        qorb::CSeamLine net = Network(n, ids), copy = net;
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 200; ++i) {
            qorb::C3DLine l;
            l.id = net.GetNewId();
            net.AddCLine(l);
            sum += net.GetClineIdBySplId(ids[size_t(i)]);
        }
        indexed = MsSince(t0);
        t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 200; ++i) {
            qorb::C3DLine l;
            l.id = copy.GetNewId();
            copy.AddCLine(l);
            sum += Walk(copy, ids[size_t(i)]);
        }
        walked = MsSince(t0);
        state.SetIterationTime(indexed / 1000);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["index_ms"] = indexed;
    state.counters["walk_ms"] = walked;
    state.counters["ratio"] = indexed / walked;
}

}  // namespace

BENCHMARK(BM_LookUpEveryLine)->Arg(2000)->Arg(20000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddThenLookUp)->Arg(2000)->Arg(20000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
