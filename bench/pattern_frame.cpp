// Whole frames of the 2D pattern view in a 1000 x 800 offscreen window, on designs of 20 and 200
// pieces of 450 triangles each with their outline and a snap marker shown: the frame after one piece
// changed (its fill and lines compiled again) against a frame with nothing changed, medians of one
// run, and how many lists each changed frame compiled (2 whatever the design's size). The ratio
// compares each case with its baseline timed in the same run.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "BenchTiming.h"
#include "OffscreenQtBench.h"
#include "model/ZModel.h"
#include "platform/ui/Wnd.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

constexpr int kSide = 16;  // 15 x 15 x 2 = 450 triangles a piece
constexpr int kFrames = 21;

// A disc of kSide x kSide vertices at (cx, cy), with its outline as one line.
qorb::CToyMesh* Piece(int id, double cx, double cy) {
    auto* p = new qorb::CToyMesh;
    p->m_MeshId = id;
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i) {
            const double u = 2.0 * i / (kSide - 1) - 1, v = 2.0 * j / (kSide - 1) - 1;
            const double x = u * std::sqrt(1 - v * v / 2), y = v * std::sqrt(1 - u * u / 2);
            qorb::ZVert vert;
            vert.Co2d() = qorb::Pnt3(cx + 40 * x, cy + 40 * y, 0);
            vert.Co3d() = vert.Co2d();
            p->SetV(vert);
        }
    for (int j = 0; j + 1 < kSide; ++j)
        for (int i = 0; i + 1 < kSide; ++i) {
            const int a = j * kSide + i, b = a + 1, c = a + kSide, d = c + 1;
            qorb::ZFace f1, f2;
            f1.SetIndex(a, b, d);
            f2.SetIndex(a, d, c);
            p->SetF(f1);
            p->SetF(f2);
        }
    qorb::CLineArray2D line;
    for (int k = 0; k < 64; ++k) {
        const double a0 = 2 * M_PI * k / 64, a1 = 2 * M_PI * (k + 1) / 64;
        line.segments.push_back(qorb::Pnt4(cx + 42 * std::cos(a0), cy + 42 * std::sin(a0), cx + 42 * std::cos(a1),
                                           cy + 42 * std::sin(a1)));
    }
    p->GetLineArr().push_back(line);
    return p;
}

struct Scene {
    CWyDoc doc;
    CWnd top;
    CPatView view;
    CModelView modelView;  // the 3D side a frame reads (its display flags), never shown
    bool ok = false;
    int pieces = 0;
    explicit Scene(int n) : pieces(n) {
        if (!top.Create(nullptr, "bench", 0, CRect(0, 0, 1000, 800), nullptr, 0)) return;
        if (!view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 800), &top, 1)) return;
        view.SetDocument(&doc);
        view.SendMessage(WM_INITIALUPDATE);
        view.editEngine.Init(&doc, &view);
        view.modelView = &modelView;
        qorb::ZModel* model = doc.State().AdoptModel(std::make_unique<qorb::ZModel>());
        const int columns = int(std::ceil(std::sqrt(double(n))));
        for (int i = 0; i < n; ++i) {
            model->InsertOneUnwrappedMesh(model->GetUnwrappedMeshSize() - 1,
                                          Piece(i + 1, (i % columns) * 100.0, (i / columns) * 100.0));
            doc.State().m_EditPieces.push_back(i);
        }
        view.showGrid = true;
        view.snapFlag = true;
        view.ZoomAll();
        ok = view.GetGL().Initialized() != 0;
    }
    ~Scene() { view.DestroyWindow(); }
    double Frame() {
        const auto t0 = std::chrono::steady_clock::now();
        view.Render();
        view.GetGL().BeginScene();
        glFinish();
        view.GetGL().EndScene();
        return benchtime::MsSince(t0);
    }
    // Moves one piece's mesh and outline by dx, as an edit of that piece does.
    void Change(int i, double dx) {
        qorb::CToyMesh& p = *doc.GetModel()->GetUnwrappedMesh(i);
        for (int v = 0; v < p.GetVSize(); ++v) p.GetV(v).Co2d().x += dx;
        for (qorb::CLineArray2D& line : p.GetLineArr())
            for (qorb::Pnt4& s : line.segments) s.x += dx, s.z += dx;
    }
};

Scene& TheScene(int n) {
    static std::map<int, std::unique_ptr<Scene>> scenes;
    std::unique_ptr<Scene>& s = scenes[n];
    if (!s) s = std::make_unique<Scene>(n);
    return *s;
}

void BM_FrameAfterOneChange(benchmark::State& state) {
    Scene& s = TheScene(int(state.range(0)));
    if (!s.ok) return state.SkipWithError("no offscreen OpenGL");
    std::vector<double> unchanged, changed;
    int compiled = 0;
    s.Frame();  // every list made once
    for (auto _ : state) {
        for (int k = 0; k < kFrames; ++k) {
            unchanged.push_back(s.Frame());
            s.Change(k % s.pieces, k % 2 ? -1.0 : 1.0);
            const int before = s.view.drawLists.CompileCount();
            changed.push_back(s.Frame());
            compiled = s.view.drawLists.CompileCount() - before;
        }
    }
    const double u = benchtime::Median(unchanged), c = benchtime::Median(changed);
    state.counters["unchanged_ms"] = u;
    state.counters["changed_ms"] = c;
    state.counters["ratio"] = u > 0 ? c / u : 0;
    state.counters["lists_compiled"] = compiled;
}
BENCHMARK(BM_FrameAfterOneChange)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return benchtime::RunOffscreenQtBenchmarks(argc, argv); }
