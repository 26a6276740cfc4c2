// Saving and loading a design with a 20 MB body, against the stock bzip2 tool on the same bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <unistd.h>
#include <cmath>
#include <string>

#include "platform/Process.h"
#include "qorb/Stream.h"
#include "sys/SysManager.h"

namespace fs = std::filesystem;

namespace {

// Mesh-like data: coordinates on a smooth surface with a little noise, as a design body holds.
std::string MakeBody(std::size_t bytes) {
    std::string body;
    body.reserve(bytes + 8);
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 1e-3);
    for (std::size_t i = 0; body.size() + sizeof(double) <= bytes; ++i) {
        double v = std::sin(double(i) * 1e-3) * 100.0 + noise(rng);
        body.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    return body;
}

class BenchDocument : public CBaseOperation {
public:
    std::string body;
    bool IsSaveNecessary() override { return true; }
    bool IsSaveAsNecessary() override { return true; }
    bool SaveSceneData(qorb::CStreamFile& out) override {
        out << "PAT\n";
        out.write(body.data(), unsigned(body.size()));
        out.write("FEND", 4);
        return true;
    }
    bool OnLoadProjData0010(CString&, CString&, float) override {
        // Read the whole work file as the document does.
        std::ifstream in(CSysManager::GetInstance()->WorkFile("tmp.wy").str(), std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), {});
        return all.size() > body.size();
    }
};

double Seconds(const std::function<void()>& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_DesignFile20MB(benchmark::State& state) {
    fs::path dir = fs::temp_directory_path() / ("corvane-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    setenv("CORVANE_HOME", dir.c_str(), 1);
    CSysManager* sm = CSysManager::GetInstance();
    BenchDocument doc;
    sm->SetPattern(&doc);
    doc.body = MakeBody(20u << 20);
    const fs::path target = dir / "bench.wy";
    {
        std::ofstream raw(dir / "raw.bin", std::ios::binary);
        raw << "PAT\n" << doc.body << "FEND";
    }

    double save = 0, load = 0, tool9 = 0, toolD = 0;
    for (auto _ : state) {
        save += Seconds([&] { sm->SaveDesignScene(CString(target.string()), false); });
        load += Seconds([&] { sm->LoadScene(CString(target.string())); });
        fs::remove(dir / "raw.bin.bz2");
        tool9 += Seconds([&] { platform::StartProcess("bzip2", {"-9", "-k", "-f", (dir / "raw.bin").string()}, {"", true}); });
        toolD += Seconds([&] { platform::StartProcess("bzip2", {"-d", "-k", "-f", (dir / "raw.bin.bz2").string()}, {"", true}); });
    }
    double n = double(state.iterations());
    state.counters["save_s"] = save / n;
    state.counters["load_s"] = load / n;
    state.counters["bzip2_9_s"] = tool9 / n;
    state.counters["bzip2_d_s"] = toolD / n;
    state.counters["save_vs_bzip2"] = save / tool9;
    state.counters["load_vs_bzip2_d"] = load / toolD;
    sm->CloseScene(false);
    sm->SetPattern(nullptr);
    delete sm;
    fs::remove_all(dir);
}

} // namespace

BENCHMARK(BM_DesignFile20MB)->Unit(benchmark::kSecond)->Iterations(2);
BENCHMARK_MAIN();
