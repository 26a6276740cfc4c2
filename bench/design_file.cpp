// Saving and loading a design with a 20 MB body, against the stock bzip2 tool on the same bytes; and
// real designs opened and saved by the document (the sample, and a closed 1 000 000-face model),
// against the stock tool's decompression and compression of their bodies. Timed in turn, so that the
// machine's load falls on both alike: medians of the runs.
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

#include <QApplication>

#include "bench/BenchTiming.h"
#include "bench/OffscreenQtBench.h"
#include "bench/RippledSphere.h"
#include "model/ZModel.h"
#include "platform/Process.h"
#include "qorb/Stream.h"
#include "sys/SysManager.h"
#include "ui/doc/CWyDoc.h"

namespace fs = std::filesystem;

namespace {

// Mesh-like data: coordinates on a smooth surface with a little noise, as a design body holds.
std::string MakeBody(std::size_t bytes) {
    // Appends whole doubles while another 8 bytes fit, so the size is rounded down to a multiple
    // of 8: 20 << 20 bytes hold 2 621 440 values. The fixed seed repeats the same noise in each
    // run with the same standard library.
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

// Stands in for the document on the manager's side, with a plain byte string as its design, so
// that saving and loading are timed without any model being built or parsed.
class BenchDocument : public CBaseOperation {
public:
    std::string body;
    // Always true, here and below, so an unchanged document gives no ground for passing over a
    // save in the timed loop.
    bool IsSaveNecessary() override { return true; }
    bool IsSaveAsNecessary() override { return true; }
    bool SaveSceneData(qorb::CStreamFile& out) override {
        // The mark, the body and the end mark must stay the same as those written to raw.bin in
        // BM_DesignFile20MB, or the stock tool would work on other bytes. The length is cast to
        // unsigned, so a body must stay below 4 GiB.
        out << "PAT\n";
        out.write(body.data(), unsigned(body.size()));
        out.write("FEND", 4);
        return true;
    }
    bool OnLoadProjData0010(CString&, CString&, float) override {
        // Read the whole work file as the document does.
        std::ifstream in(CSysManager::GetInstance()->WorkFile("tmp.wy").str(), std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), {});
        // The work file also carries the marks around the body, so a complete one is longer than
        // the body alone. Only the length is checked, not the content.
        return all.size() > body.size();
    }
};

// Wall-clock time rather than processor time, since the bzip2 runs do their work in another
// process.
double Seconds(const std::function<void()>& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_DesignFile20MB(benchmark::State& state) {
    fs::path dir = fs::temp_directory_path() / ("corvane-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Set before the manager is fetched, so that one created by the next call finds the bench
    // directory. The process number in the directory's name keeps simultaneous runs apart.
    setenv("CORVANE_HOME", dir.c_str(), 1);
    CSysManager* sm = CSysManager::GetInstance();
    BenchDocument doc;
    sm->SetPattern(&doc);
    doc.body = MakeBody(20u << 20);
    const fs::path target = dir / "bench.wy";
    {
        // The inner scope closes the stream, so the file is complete before bzip2 reads it.
        std::ofstream raw(dir / "raw.bin", std::ios::binary);
        raw << "PAT\n" << doc.body << "FEND";
    }

    double save = 0, load = 0, tool9 = 0, toolD = 0;
    for (auto _ : state) {
        // The save comes first because the load reads the file it has just written.
        save += Seconds([&] { sm->SaveDesignScene(CString(target.string()), false); });
        load += Seconds([&] { sm->LoadScene(CString(target.string())); });
        fs::remove(dir / "raw.bin.bz2");
        // The -k option keeps raw.bin for the next iteration. The decompression below needs the
        // raw.bin.bz2 made here, and its -f lets it write over the raw.bin that is still there.
        tool9 += Seconds([&] { platform::StartProcess("bzip2", {"-9", "-k", "-f", (dir / "raw.bin").string()}, {"", true}); });
        toolD += Seconds([&] { platform::StartProcess("bzip2", {"-d", "-k", "-f", (dir / "raw.bin.bz2").string()}, {"", true}); });
    }
    double n = double(state.iterations());
    state.counters["save_s"] = save / n;
    state.counters["load_s"] = load / n;
    state.counters["bzip2_9_s"] = tool9 / n;
    state.counters["bzip2_d_s"] = toolD / n;
    // A ratio of the sums equals the ratio of the averages, as n cancels out. Above 1 the program
    // is slower than the tool.
    state.counters["save_vs_bzip2"] = save / tool9;
    state.counters["load_vs_bzip2_d"] = load / toolD;
    sm->CloseScene(false);
    // The manager holds a pointer to the local doc, so it is detached before doc goes out of
    // scope.
    sm->SetPattern(nullptr);
    delete sm;
    fs::remove_all(dir);
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A design opened and saved by the document: the open against `bzip2 -d` of its compressed body,
// the save against `bzip2 -9` of its plain body (the work file after its header), the first open
// apart from the later ones.
void DesignRoads(benchmark::State& state, const std::function<bool(CWyDoc&, const fs::path&)>& make) {
    fs::path dir = fs::temp_directory_path() / ("corvane-bench-design-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    setenv("CORVANE_HOME", dir.c_str(), 1);
    CSysManager* sm = CSysManager::GetInstance();
    {
        CWyDoc doc;
        // Registered before make runs, because the million-face design is saved through the
        // manager there.
        doc.Register();
        const fs::path design = dir / "design.wy";
        if (!make(doc, design)) return state.SkipWithError("no design");
        const std::string file = ReadAll(design);
        const std::size_t led = file.find("LED \n");
        if (led == std::string::npos) return state.SkipWithError("no header");
        // The marker is 5 bytes long, so with a marker at offset 100 the body starts at 105. The
        // temporary stream closes at the end of the statement, which leaves body.bz2 complete for
        // the tool.
        std::ofstream(dir / "body.bz2", std::ios::binary) << file.substr(led + 5);
        auto tool = [&](std::vector<std::string> args) {
            return Seconds([&] { platform::StartProcess("bzip2", args, {"", true}); });
        };
        const double first = Seconds([&] { sm->LoadScene(CString(design.string())); });
        // Besides giving the first open its comparison, this run creates the plain file body,
        // which the compressions and the body_MB counter read.
        const double firstTool = tool({"-d", "-k", "-f", (dir / "body.bz2").string()});
        std::vector<double> open, decompress, save, compress;
        for (auto _ : state) {
            for (int r = 0; r < 3; ++r) {
                open.push_back(Seconds([&] { sm->LoadScene(CString(design.string())); }));
                decompress.push_back(tool({"-d", "-k", "-f", (dir / "body.bz2").string()}));
                // The design has just been opened and is unchanged, so it is marked as modified to
                // give the save something to do.
                doc.SetModifiedFlag(TRUE);
                // Saved under another name, so each open reads the same design.wy.
                save.push_back(Seconds([&] { sm->SaveDesignScene(CString((dir / "saved.wy").string()), false); }));
                compress.push_back(tool({"-9", "-k", "-f", (dir / "body").string()}));
            }
            // The median of the three opens is the benchmark's reported time; the saves and the
            // tool runs appear only in the counters.
            state.SetIterationTime(benchtime::Median(open));
        }
        state.counters["file_MB"] = double(file.size()) / 1e6;
        state.counters["body_MB"] = double(fs::file_size(dir / "body")) / 1e6;
        state.counters["first_open_s"] = first;
        state.counters["first_open_vs_bzip2_d"] = first / firstTool;
        state.counters["open_s"] = benchtime::Median(open);
        state.counters["bzip2_d_s"] = benchtime::Median(decompress);
        // A ratio of two medians, not a median of the ratios of single runs.
        state.counters["open_vs_bzip2_d"] = benchtime::Median(open) / benchtime::Median(decompress);
        state.counters["save_s"] = benchtime::Median(save);
        state.counters["bzip2_9_s"] = benchtime::Median(compress);
        state.counters["save_vs_bzip2_9"] = benchtime::Median(save) / benchtime::Median(compress);
        sm->CloseScene(false);
        sm->SetPattern(nullptr);
    }
    delete sm;
    fs::remove_all(dir);
}

void BM_SampleDesign(benchmark::State& state) {
    DesignRoads(state, [](CWyDoc&, const fs::path& design) {
        std::error_code ec;
        // Works on a copy, so the sample itself is never opened or saved. With ec a failed copy
        // throws no filesystem error but returns false, and the benchmark is skipped.
        fs::copy_file(CORVANE_SAMPLE_DESIGN, design, ec);
        return !ec;
    });
}

void BM_MillionFaceDesign(benchmark::State& state) {
    DesignRoads(state, [](CWyDoc& doc, const fs::path& design) {
        auto model = std::make_unique<qorb::ZModel>();
        model->SetZModelMesh(benchmesh::RippledSphere(1000000));
        doc.State().AdoptModel(std::move(model));
        // This save is not timed. It writes the file that DesignRoads then splits and opens, while
        // the model is still held by the document.
        return CSysManager::GetInstance()->SaveDesignScene(CString(design.string()), false);
    });
}

} // namespace

// Without manual time, the reported time covers the save, the load and both tool runs together;
// the counters hold each part.
BENCHMARK(BM_DesignFile20MB)->Unit(benchmark::kSecond)->Iterations(2);
BENCHMARK(BM_SampleDesign)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MillionFaceDesign)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) { return benchtime::RunOffscreenQtBenchmarks(argc, argv); }
