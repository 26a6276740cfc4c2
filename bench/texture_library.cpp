// The texture library dialog on a folder of 200 BMPs of 2048 x 2048: the time until it is shown (made,
// filled, shown) against decoding the thumbnails that fit its list directly, and a second opening
// against the first, in one run. CPU time of the thread.
#include <benchmark/benchmark.h>

#include <QWidget>

#include <filesystem>
#include <string>

#include "bench/BenchTiming.h"
#include "bench/OffscreenQtBench.h"
#include "qorb/ImageIO.h"
#include "qorb/Stream.h"
#include "testsupport/TestHome.h"
#include "ui/frame/EasyBitmap.h"
#include "ui/frame/TextureSettingDlg.h"

namespace fs = std::filesystem;

namespace {

using benchtime::CpuSeconds;

bool MakeFolder(const fs::path& dir, int count) {
    fs::create_directories(dir);
    qorb::CImagePixel img;
    img.SetSize(2048, 2048);
    for (unsigned y = 0; y < 2048; ++y)
        for (unsigned x = 0; x < 2048; ++x) img(x, y) = qorb::CiColor(x & 255, y & 255, (x ^ y) & 255, 255);
    const fs::path first = dir / "t000.bmp";
    {
        qorb::CStreamFile out(first.c_str(), qorb::CStreamFile::modeWrite);
        out.SetAsciiMode(false);
        if (!out.is_open() || !qorb::BMPImage(img).Write(out)) return false;
    }
    // The same bytes under 200 names: each is its own texture to the dialog.
    for (int i = 1; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "t%03d.bmp", i);
        fs::create_hard_link(first, dir / name);
    }
    return true;
}

double OpenDialog(const fs::path& dir, int& visible) {
    const double t0 = CpuSeconds();
    CTextureSettingDlg dlg(nullptr);
    dlg.m_strTextureFolder = CString(dir.string());
    dlg.Create(CTextureSettingDlg::IDD, nullptr);
    dlg.LoadTextureList();
    dlg.ShowWindow(SW_SHOW);
    const double t = CpuSeconds() - t0;
    visible = dlg.m_nImageCount - 1;
    dlg.DestroyWindow();
    return t;
}

void BM_TextureLibrary(benchmark::State& state) {
    corvane::testing::ScopedHome home;
    const fs::path dir = home.path() / "Texture";
    if (!MakeFolder(dir, 200)) return state.SkipWithError("cannot write the textures");
    CEasyBitmap::ClearCache();
    double first = 0, second = 0, direct = 0;
    int visible = 0, again = 0, size = 0;
    for (auto _ : state) {
        first = OpenDialog(dir, visible);
        second = OpenDialog(dir, again);
        // The baseline: the same thumbnails decoded straight, cache empty.
        {
            CTextureSettingDlg probe(nullptr);
            probe.Create(CTextureSettingDlg::IDD, nullptr);
            size = probe.m_nThumbSize;
            probe.DestroyWindow();
        }
        CEasyBitmap::ClearCache();
        const double t0 = CpuSeconds();
        for (int i = 0; i < visible; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "t%03d.bmp", i);
            CEasyBitmap b;
            benchmark::DoNotOptimize(b.LoadThumbnail(CString((dir / name).string()), size));
        }
        direct = CpuSeconds() - t0;
        state.SetIterationTime(first);
    }
    state.counters["files"] = 200;
    state.counters["visible"] = visible;
    state.counters["first_ms"] = first * 1000;
    state.counters["second_ms"] = second * 1000;
    state.counters["decode_visible_ms"] = direct * 1000;
    state.counters["first_over_decode_visible"] = first / direct;
    state.counters["second_over_first"] = second / first;
}
BENCHMARK(BM_TextureLibrary)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchtime::RunOffscreenQtBenchmarks(argc, argv); }
