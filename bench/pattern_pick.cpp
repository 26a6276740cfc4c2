// The 2D pattern view in a 1000 x 800 offscreen window with 100 pieces of about 2 000 triangles each:
// a piece pick at 200 cursor positions drawing every face in selection mode against one drawing only
// what each piece's box and face grid find under the pick square (medians of one run, and how many
// of the 200 answers agree), and a frame sending every vertex against one from the display lists
// kept per piece. Ratios compare each case with its baseline timed in the same run.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <cmath>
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

constexpr int kPieces = 100, kSide = 32;  // 31 x 31 x 2 = 1 922 triangles a piece
constexpr int kCursors = 200;

// A wobbly disc of kSide x kSide vertices at (cx, cy), with its outline as one line.
qorb::CToyMesh* Piece(int id, double cx, double cy) {
    auto* p = new qorb::CToyMesh;
    p->m_MeshId = id;
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i) {
            const double u = 2.0 * i / (kSide - 1) - 1, v = 2.0 * j / (kSide - 1) - 1;
            // The square mapped onto a disc of radius 40.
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
    std::vector<CPoint> cursors;
    Scene() {
        if (!top.Create(nullptr, "bench", 0, CRect(0, 0, 1000, 800), nullptr, 0)) return;
        if (!view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 800), &top, 1)) return;
        view.SetDocument(&doc);
        view.SendMessage(WM_INITIALUPDATE);
        view.editEngine.Init(&doc, &view);
        view.modelView = &modelView;
        qorb::ZModel* model = doc.State().AdoptModel(std::make_unique<qorb::ZModel>());
        for (int i = 0; i < kPieces; ++i) {
            model->InsertOneUnwrappedMesh(model->GetUnwrappedMeshSize() - 1, Piece(i + 1, (i % 10) * 100.0, (i / 10) * 100.0));
            doc.State().m_EditPieces.push_back(i);
        }
        view.ZoomAll();
        // Cursors spread over the window, on pieces and between them.
        unsigned s = 12345;
        for (int k = 0; k < kCursors; ++k) {
            s = s * 1103515245u + 12345u;
            const int x = int((s >> 8) % 1000);
            s = s * 1103515245u + 12345u;
            cursors.push_back(CPoint(x, int((s >> 8) % 800)));
        }
        ok = view.GetGL().Initialized() != 0;
    }
    ~Scene() { view.DestroyWindow(); }
    void Finish() {
        view.GetGL().BeginScene();
        glFinish();
        view.GetGL().EndScene();
    }
};

Scene& TheScene() {
    static Scene s;
    return s;
}

// Medians in milliseconds of picking at every cursor, with and without the cull, and the agreement.
void BM_PickPieceCull(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.ok) return state.SkipWithError("no offscreen OpenGL");
    CPatEditEngine& e = s.view.editEngine;
    std::vector<double> full, culled;
    int same = 0, hits = 0;
    for (auto _ : state) {
        same = hits = 0;
        for (const CPoint& p : s.cursors) {
            e.m_bPickCull = false;
            auto t0 = std::chrono::steady_clock::now();
            const int a = e.PickPiece(p, false);
            full.push_back(benchtime::MsSince(t0));
            e.m_bPickCull = true;
            t0 = std::chrono::steady_clock::now();
            const int b = e.PickPiece(p, false);
            culled.push_back(benchtime::MsSince(t0));
            same += a == b;
            hits += a != -1;
        }
    }
    const double f = benchtime::Median(full), c = benchtime::Median(culled);
    state.counters["full_ms"] = f;
    state.counters["culled_ms"] = c;
    state.counters["ratio"] = c > 0 ? f / c : 0;
    state.counters["same_of_200"] = same;
    state.counters["hits_of_200"] = hits;
}
BENCHMARK(BM_PickPieceCull)->Unit(benchmark::kMillisecond)->Iterations(3);

// Medians of a whole frame sending every vertex and of one calling the kept lists.
void BM_FrameFromLists(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.ok) return state.SkipWithError("no offscreen OpenGL");
    std::vector<double> direct, lists;
    for (auto _ : state) {
        for (int k = 0; k < 10; ++k) {
            s.view.drawLists.SetEnabled(false);
            auto t0 = std::chrono::steady_clock::now();
            s.view.Render();
            s.Finish();
            direct.push_back(benchtime::MsSince(t0));
            s.view.drawLists.SetEnabled(true);
            s.view.Render();  // the lists are made once
            s.Finish();
            t0 = std::chrono::steady_clock::now();
            s.view.Render();
            s.Finish();
            lists.push_back(benchtime::MsSince(t0));
        }
    }
    const double d = benchtime::Median(direct), l = benchtime::Median(lists);
    state.counters["direct_ms"] = d;
    state.counters["lists_ms"] = l;
    state.counters["ratio"] = l > 0 ? d / l : 0;
    state.counters["lists_made"] = s.view.drawLists.CompileCount();
}
BENCHMARK(BM_FrameFromLists)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return benchtime::RunOffscreenQtBenchmarks(argc, argv); }
