// Writes and reads 10 million doubles through qorb::CStreamFile in binary mode, and the same bytes with
// plain buffered stdio (one fwrite/fread of 8 bytes per value, as a record writer would call it, and
// one call for the whole block), in the same run. Reports the time of each and the ratios
// stream / stdio as counters, and prints one summary line at the end.
//
//     build/release/bin/bench_stream_io
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "qorb/Stream.h"

namespace {

constexpr std::size_t kCount = 10'000'000;

std::string tempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("corvane-bench-") + std::to_string(getpid()) + "-" + name))
        .string();
}

const std::vector<double>& values() {
    static std::vector<double> v = [] {
        std::vector<double> r(kCount);
        for (std::size_t i = 0; i < kCount; ++i) r[i] = double(i) * 0.5 + 1e-3;
        return r;
    }();
    return v;
}

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double streamWrite(const std::string& p) {
    const auto& v = values();
    auto t0 = Clock::now();
    qorb::CStreamFile f(p.c_str(), qorb::CStreamFile::modeWrite);
    if (!f.is_open()) throw std::runtime_error("cannot open " + p);
    for (double d : v) f << d;
    if (!f.close()) throw std::runtime_error("cannot write " + p);
    return seconds(t0, Clock::now());
}

double streamRead(const std::string& p, double& sum) {
    auto t0 = Clock::now();
    qorb::CStreamFile f(p.c_str(), qorb::CStreamFile::modeRead);
    if (!f.is_open()) throw std::runtime_error("cannot open " + p);
    double s = 0, d = 0;
    for (std::size_t i = 0; i < kCount; ++i) {
        f >> d;
        s += d;
    }
    f.close();
    sum = s;
    return seconds(t0, Clock::now());
}

double stdioWrite(const std::string& p) {
    const auto& v = values();
    auto t0 = Clock::now();
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot open " + p);
    for (double d : v) std::fwrite(&d, sizeof d, 1, f);
    std::fclose(f);
    return seconds(t0, Clock::now());
}

double stdioRead(const std::string& p, double& sum) {
    auto t0 = Clock::now();
    std::FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) throw std::runtime_error("cannot open " + p);
    double s = 0, d = 0;
    for (std::size_t i = 0; i < kCount; ++i) {
        if (std::fread(&d, sizeof d, 1, f) != 1) break;
        s += d;
    }
    std::fclose(f);
    sum = s;
    return seconds(t0, Clock::now());
}

double bulkWrite(const std::string& p) {
    const auto& v = values();
    auto t0 = Clock::now();
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot open " + p);
    std::fwrite(v.data(), sizeof(double), v.size(), f);
    std::fclose(f);
    return seconds(t0, Clock::now());
}

double bulkRead(const std::string& p, double& sum) {
    std::vector<double> v(kCount);
    auto t0 = Clock::now();
    std::FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) throw std::runtime_error("cannot open " + p);
    std::size_t n = std::fread(v.data(), sizeof(double), v.size(), f);
    std::fclose(f);
    double s = 0;
    for (std::size_t i = 0; i < n; ++i) s += v[i];
    sum = s;
    return seconds(t0, Clock::now());
}

struct Totals {
    double sw = 0, sr = 0, fw = 0, fr = 0, bw = 0, br = 0;
    int runs = 0;
} g_totals;

void BM_StreamVsStdio_10M_Doubles(benchmark::State& state) {
    const std::string ps = tempPath("stream.bin");
    const std::string pf = tempPath("stdio.bin");
    const std::string pb = tempPath("bulk.bin");
    values();
    double sw = 0, sr = 0, fw = 0, fr = 0, bw = 0, br = 0;
    int runs = 0;
    for (auto _ : state) {
        double s1 = 0, s2 = 0, s3 = 0;
        // Interleaved, so that the page cache and the clock treat both sides alike.
        fw += stdioWrite(pf);
        sw += streamWrite(ps);
        bw += bulkWrite(pb);
        fr += stdioRead(pf, s2);
        sr += streamRead(ps, s1);
        br += bulkRead(pb, s3);
        if (s1 != s2 || s1 != s3) state.SkipWithError("the stream read back other values than stdio");
        benchmark::DoNotOptimize(s1);
        ++runs;
    }
    std::filesystem::remove(ps);
    std::filesystem::remove(pf);
    std::filesystem::remove(pb);
    state.counters["stream_write_s"] = sw / runs;
    state.counters["stream_read_s"] = sr / runs;
    state.counters["fwrite_s"] = fw / runs;
    state.counters["fread_s"] = fr / runs;
    state.counters["write_ratio"] = sw / fw;  // stream / per-value fwrite
    state.counters["read_ratio"] = sr / fr;   // stream / per-value fread
    state.counters["write_ratio_bulk"] = sw / bw;
    state.counters["read_ratio_bulk"] = sr / br;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kCount * sizeof(double)) * 2);
    g_totals = {sw, sr, fw, fr, bw, br, runs};
}
BENCHMARK(BM_StreamVsStdio_10M_Doubles)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Totals& t = g_totals;
    if (t.runs > 0) {
        std::printf(
            "stream_io: 10M doubles, binary CStreamFile vs buffered stdio (same run, %d runs): "
            "write %.3f s vs %.3f s per-value fwrite (ratio %.2f; bulk fwrite %.3f s, ratio %.2f), "
            "read %.3f s vs %.3f s per-value fread (ratio %.2f; bulk fread %.3f s, ratio %.2f)\n",
            t.runs, t.sw / t.runs, t.fw / t.runs, t.sw / t.fw, t.bw / t.runs, t.sw / t.bw, t.sr / t.runs,
            t.fr / t.runs, t.sr / t.fr, t.br / t.runs, t.sr / t.br);
    }
    return 0;
}
