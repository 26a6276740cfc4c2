// Text labels in an offscreen context: building the lists of many labels when the glyph outlines
// are shared (each glyph tessellated once) against the baseline of tessellating every label's
// glyphs anew, and redrawing a design full of labels.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/pattern/C2DText.h"
#include "core/pattern/OutlineFont.h"
#include "platform/OffscreenGL.h"

namespace {

platform::OffscreenGL& Context() {
    static platform::OffscreenGL gl(256, 256);
    gl.MakeCurrent();
    return gl;
}

LOGFONTA Font() {
    LOGFONTA f{};
    f.lfHeight = -12;
    f.lfWeight = FW_NORMAL;
    f.lfCharSet = GB2312_CHARSET;
    qorb::C2DText::SetFaceName(f, "WenQuanYi Zen Hei");
    return f;
}

// Piece labels as a design has them: a name and a number.
std::vector<qorb::C2DText> Labels(int n) {
    static const char* names[] = {"前片", "后片", "袖子", "纸样A", "耳朵", "左腿", "右腿", "尾巴"};
    std::vector<qorb::C2DText> labels;
    labels.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        labels.emplace_back(CString(std::string(names[i % 8]) + " " + std::to_string(i % 20)),
                            qorb::Pnt3(i % 16, i / 16, 0), Font(), i, 0, 0, 45.0, 255);
    return labels;
}

void BuildShared(benchmark::State& state) {
    if (!Context().IsValid()) return state.SkipWithError("no offscreen OpenGL");
    for (auto _ : state) {
        std::vector<qorb::C2DText> labels = Labels(int(state.range(0)));
        for (auto& t : labels) benchmark::DoNotOptimize(t.GenListsForFonts());
        glFinish();
    }
    state.counters["glyph lists"] = qorb::SharedGlyphListCount();
}

// Baseline: every label tessellates its glyphs again, as one list set per label would.
void BuildUnshared(benchmark::State& state) {
    if (!Context().IsValid()) return state.SkipWithError("no offscreen OpenGL");
    for (auto _ : state) {
        std::vector<qorb::C2DText> labels = Labels(int(state.range(0)));
        for (auto& t : labels) {
            qorb::ReleaseSharedGlyphLists();
            benchmark::DoNotOptimize(t.GenListsForFonts());
        }
        glFinish();
    }
}

void Redraw(benchmark::State& state) {
    if (!Context().IsValid()) return state.SkipWithError("no offscreen OpenGL");
    std::vector<qorb::C2DText> labels = Labels(int(state.range(0)));
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        for (auto& t : labels) {
            t.GenListsForFonts();
            t.Display(0.1, false);
        }
        glFinish();
    }
}

}  // namespace

BENCHMARK(BuildShared)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildUnshared)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(Redraw)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
