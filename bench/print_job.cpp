// Printing a layout of 900 mm x 20 m on A4 to PDF (hundreds of pages, each piece drawn only on the
// pages its box meets) against a job of one A4 page with the same density of pieces.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Prompt.h"
#include "ui/doc/CPrint.h"

namespace {

// Round pieces of 64 points, 80 mm across, every 100 mm over the area, each with a label.
void Fill(CPrint& job, float w, float h) {
    job.SetRatio(1.0f);
    job.SetCaption("Bear");
    job.SetPrintArea(0, 0, w, h);
    for (float y = 10; y + 90 <= h; y += 100)
        for (float x = 10; x + 90 <= w; x += 100) {
            float* xs = new float[64];
            float* ys = new float[64];
            for (int i = 0; i < 64; ++i) {
                xs[i] = x + 40 + 40 * std::cos(i * 6.283185f / 64);
                ys[i] = y + 40 + 40 * std::sin(i * 6.283185f / 64);
            }
            job.AddPolygon(xs, ys, 64);
            job.AddText("前片 1", x + 25, y + 35, 0, 10);
        }
}

void PrintToPdf(benchmark::State& state, float w, float h) {
    const std::string pdf = (std::filesystem::temp_directory_path() / "corvane_bench_print.pdf").string();
    platform::PromptRecorder prompts;
    CPrint job;
    Fill(job, w, h);
    for (auto _ : state) {
        platform::PrintAnswer answer;
        answer.outputFile = pdf;
        prompts.AnswerPrints({answer});
        job.Print();
        prompts.Clear();
    }
    state.counters["pages"] = double(job.m_nPagesAcross * job.m_nPagesDown);
    state.counters["objects"] = double(job.GetObjectCount());
    std::filesystem::remove(pdf);
}

void BM_PrintLayout900x20000(benchmark::State& state) { PrintToPdf(state, 900, 20000); }
void BM_PrintOnePage(benchmark::State& state) { PrintToPdf(state, 189, 276); }

BENCHMARK(BM_PrintLayout900x20000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PrintOnePage)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
