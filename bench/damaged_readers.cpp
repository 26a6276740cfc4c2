// The readers and curve code that damaged or large inputs used to stall: the spline length of close
// points far from the origin (against the same curve at the origin), a settings file of many
// sections, and a deep scene node chain (against a flat one of as many nodes).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Settings.h"
#include "qorb/Scene.h"
#include "qorb/Spline.h"
#include "qorb/Stream.h"

namespace {

qorb::CSpline CloseSpline(double x0, double gap) {
    qorb::CSpline s;
    s.ChangeMode(1);
    for (int i = 0; i < 8; ++i) s.AddCtrlPt(qorb::Pnt3(x0 + i * gap, (i % 2) * gap, 0));
    return s;
}

void BM_SplineLength(benchmark::State& state) {
    const double x0 = state.range(0) ? 1000.0 : 0.0;
    const double gap = state.range(1) ? 1e-6 : 0.1;
    for (auto _ : state) {
        qorb::CSpline s = CloseSpline(x0, gap);  // a fresh curve: no cached lengths
        benchmark::DoNotOptimize(s.GetTotalLength());
    }
}
BENCHMARK(BM_SplineLength)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"far", "tiny"});

void BM_SettingsLoad(benchmark::State& state) {
    const int sections = int(state.range(0));
    std::string path = (std::filesystem::temp_directory_path() / "corvane_bench_settings.ini").string();
    {
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < sections; ++i) out << "[HKEY_CURRENT_USER\\Software\\S" << i << "]\nA=" << i << "\nB=x\n";
    }
    for (auto _ : state) {
        platform::SettingsFile f(path);
        f.Load();
        benchmark::DoNotOptimize(f.Get("HKEY_CURRENT_USER\\Software\\S1", "A"));
    }
    std::filesystem::remove(path);
    state.SetComplexityN(sections);
}
BENCHMARK(BM_SettingsLoad)->RangeMultiplier(4)->Range(2000, 32000)->Complexity();

// depth nodes, as one chain (deep) or as children of the root (flat).
std::string NodeRecords(int nodes, bool deep) {
    qorb::CmemStream m;
    for (int level = 0; level < nodes; ++level) {
        m << qorb::String("n");
        for (int i = 0; i < 16; ++i) m << (i % 5 == 0 ? 1.0 : (i == 12 ? 1.0 : 0.0));
        m << (unsigned long)0 << (unsigned long)0 << (unsigned long)0 << 0u << true;
        unsigned long children = deep ? (level + 1 < nodes ? 1 : 0) : (level == 0 ? nodes - 1 : 0);
        m << children;
    }
    return std::string(reinterpret_cast<const char*>(m.data()), m.size());
}

void BM_SceneLoad(benchmark::State& state) {
    const int nodes = int(state.range(0));
    const std::string bytes = NodeRecords(nodes, state.range(1) != 0);
    for (auto _ : state) {
        qorb::CmemStream in;
        in.write(bytes.data(), unsigned(bytes.size()));
        qorb::C3DScene scene;
        qorb::C3DNode root;
        benchmark::DoNotOptimize(root.LoadKQ(in, scene, false));
    }
    state.SetComplexityN(nodes);
}
BENCHMARK(BM_SceneLoad)->ArgsProduct({{1000, 4000, 16000}, {0, 1}})->ArgNames({"nodes", "deep"});

}  // namespace

BENCHMARK_MAIN();
