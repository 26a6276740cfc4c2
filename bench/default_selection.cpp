// A default-selection click (press and release of the select tool) at 200 cursor positions on pieces,
// in designs of 20 and of 200 pieces of about 450 triangles each, in a 1000 x 800 offscreen view:
// medians of one run and their ratio (the piece picks test each piece's box before its faces).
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

constexpr int kSide = 16;  // 15 x 15 x 2 = 450 triangles a piece
constexpr int kCursors = 200;

// A disc of kSide x kSide vertices of radius 40 at (cx, cy), with its outline as one line.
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
    CModelView modelView;
    bool ok = false;
    std::vector<CPoint> cursors;
    explicit Scene(int pieces) {
        if (!top.Create(nullptr, "bench", 0, CRect(0, 0, 1000, 800), nullptr, 0)) return;
        if (!view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 800), &top, 1)) return;
        view.SetDocument(&doc);
        view.SendMessage(WM_INITIALUPDATE);
        view.editEngine.Init(&doc, &view);
        view.modelView = &modelView;
        qorb::ZModel* model = doc.State().AdoptModel(std::make_unique<qorb::ZModel>());
        const int perRow = pieces <= 20 ? 5 : 20;
        std::vector<qorb::Pnt3> centres;
        for (int i = 0; i < pieces; ++i) {
            const qorb::Pnt3 c((i % perRow) * 100.0, (i / perRow) * 100.0, 0);
            centres.push_back(c);
            model->InsertOneUnwrappedMesh(model->GetUnwrappedMeshSize() - 1, Piece(i + 1, c.x, c.y));
            doc.State().m_EditPieces.push_back(i + 1);
        }
        view.ZoomAll();
        ok = view.GetGL().Initialized() != 0;
        if (!ok) return;
        // Cursors inside pieces chosen at random, each at the window point of a point near its centre.
        unsigned s = 12345;
        for (int k = 0; k < kCursors; ++k) {
            s = s * 1103515245u + 12345u;
            const qorb::Pnt3& c = centres[(s >> 8) % unsigned(pieces)];
            s = s * 1103515245u + 12345u;
            const double a = 2 * M_PI * ((s >> 8) % 360) / 360.0;
            qorb::Pnt3 p(c.x + 20 * std::cos(a), c.y + 20 * std::sin(a), 0), w;
            view.GetGL().BeginScene();
            view.SetProjection();
            view.GetGL().Conv3Dto2D(&w, &p);
            view.GetGL().EndScene();
            cursors.push_back(CPoint(int(w.x), int(w.y)));
        }
    }
    ~Scene() { view.DestroyWindow(); }
};

// Medians in milliseconds of one press and release at each cursor, and how many presses chose a piece.
double ClickMedian(Scene& s, int& hits) {
    std::vector<double> times;
    hits = 0;
    for (const CPoint& p : s.cursors) {
        const auto t0 = std::chrono::steady_clock::now();
        s.view.DefaultSelOnLBDown(p);
        s.view.DefaultSelOnLBUp(p);
        times.push_back(benchtime::MsSince(t0));
        hits += s.view.currentMeshId >= 0;
    }
    return benchtime::Median(times);
}

void BM_DefaultSelectionClick(benchmark::State& state) {
    Scene small(20), large(200);
    if (!small.ok || !large.ok) return state.SkipWithError("no offscreen OpenGL");
    std::vector<double> a, b;
    int hitsA = 0, hitsB = 0;
    for (auto _ : state) {
        a.push_back(ClickMedian(small, hitsA));
        b.push_back(ClickMedian(large, hitsB));
    }
    const double ms20 = benchtime::Median(a), ms200 = benchtime::Median(b);
    state.counters["click_20_ms"] = ms20;
    state.counters["click_200_ms"] = ms200;
    state.counters["ratio_200_to_20"] = ms20 > 0 ? ms200 / ms20 : 0;
    state.counters["hits_20"] = hitsA;
    state.counters["hits_200"] = hitsB;
}
BENCHMARK(BM_DefaultSelectionClick)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return benchtime::RunOffscreenQtBenchmarks(argc, argv); }
