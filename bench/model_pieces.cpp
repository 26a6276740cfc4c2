// The frame of the 3D view with pieces on the model: CGAL's demo bear after one Loop subdivision
// (110 592 faces) cut into 20 pieces by bands along x, sharing 3 texture images of Debian's
// assimp-testmodels, in a 1000 x 800 offscreen view in the textured render mode. Medians of one run
// of the whole frame: the surface-only frame (pieces hidden), the pieces textured (tension off), and
// the pieces in their tension colours with the real colour scale (tension on); the counters give the
// ratios against the surface-only frame, the number of scene textures (3: one per file) and of the
// images uploaded to OpenGL over all frames (3: each once).
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/ModelViewBenchWindow.h"
#include "bench/OffscreenQtBench.h"
#include "model/ZModel.h"
#include "testsupport/TestHome.h"
#include "ui/edit3d/tests/DemoToyMesh.h"
#include "ui/frame/ModelViewDialogs.h"
#include "ui/view3d/tests/PieceFrames.h"

namespace {

constexpr int kPieces = 20, kRounds = 15;
const char* kImages[3] = {"/usr/share/assimp/models/LWO/LWO2/uvtest.png", "/usr/share/assimp/models/Collada/duckCM.tga",
                          "/usr/share/assimp/models/3DS/IMAGE1.jpg"};

bool LoadBear(qorb::CToyMesh& mesh) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "corvane-bench-pieces";
    std::filesystem::create_directories(dir);
    corvane::testing::DemoMesh sm;
    const bool ok = ReadCgalDemoToyMesh(dir, "bear.off", 300, sm, mesh, 1);
    std::filesystem::remove_all(dir);
    return ok;
}

double FrameMs(CModelView& view) {
    const auto t0 = std::chrono::steady_clock::now();
    view.DrawFrameNow();
    view.GetGL().BeginScene();
    glFinish();
    view.GetGL().EndScene();
    return benchtime::MsSince(t0);
}

void PiecesFrame(benchmark::State& state) {
    corvane::testing::ScopedHome home;
    for (const char* image : kImages)
        if (!std::filesystem::exists(image)) return state.SkipWithError("assimp-testmodels is not installed");
    qorb::CToyMesh bear;
    if (!LoadBear(bear)) return state.SkipWithError("no CGAL demo mesh");
    ModelViewBenchWindow w(bear);
    if (!w.ok) return state.SkipWithError("no offscreen OpenGL");
    CModelView& view = *w.view;
    view.SetDialogHost(&CWyModelViewDialogs::Instance());
    qorb::ZModel& model = *w.doc.GetModel();
    double lo = 1e9, hi = -1e9;
    for (const qorb::ZVert& v : bear.m_vertices) lo = std::min(lo, v.Co3d().x), hi = std::max(hi, v.Co3d().x);
    const double band = (hi - lo) / kPieces;
    for (int i = 0; i < kPieces; ++i) {
        const double a = lo + i * band, b = i + 1 == kPieces ? hi + 1 : a + band;
        auto* piece = new qorb::CToyMesh(
            piecetest::PieceOfFaces(model.Get3DMesh(), [a, b](const qorb::Pnt3& c) { return c.x >= a && c.x < b; }));
        piece->m_MeshId = i;
        model.InsertOneUnwrappedMesh(model.GetUnwrappedMeshSize() - 1, piece);
        view.GetEditEngine().ApplyTextureToMesh(CString(kImages[i % 3]), piece, qorb::Pnt3(1, 1, 1), qorb::Pnt3(), 0);
    }
    view.SetRenderMode(2);
    auto show = [&](bool on) {
        for (int i = 0; i + 1 < model.GetUnwrappedMeshSize(); ++i) model.GetUnwrappedMesh(i)->m_bShow = on;
    };
    std::vector<double> surface, off, on;
    for (auto _ : state) {
        for (int r = 0; r < kRounds; ++r) {
            show(false);
            surface.push_back(FrameMs(view));
            show(true);
            off.push_back(FrameMs(view));
            view.ShowDeformation();
            on.push_back(FrameMs(view));
            view.ShowDeformation();
            view.SetRenderMode(2);
        }
    }
    view.DestroyColorScaleDlg();
    const double s = benchtime::Median(surface), t0 = benchtime::Median(off), t1 = benchtime::Median(on);
    state.counters["surface_ms"] = s;
    state.counters["tension_off_ms"] = t0;
    state.counters["tension_on_ms"] = t1;
    state.counters["off_vs_surface"] = t0 / s;
    state.counters["on_vs_surface"] = t1 / s;
    state.counters["scene_textures"] = double(w.doc.GetScene().GetTextureCount());
    state.counters["texture_uploads"] = double(view.GetGL().TextureUploads());
}

}  // namespace

BENCHMARK(PiecesFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return benchtime::RunOffscreenQtBenchmarks(argc, argv); }
