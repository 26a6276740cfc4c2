// The 2D view's line tool hovering over one piece of 40 lines of 250 segments each in a 1000 x 800
// offscreen window: the snap of the next point (DrawLineOnMouseMove, its spline and point picks and
// the nearest point on the line) at 200 cursor positions, with every pick drawing all of the piece's
// lines against one drawing only what the piece's grid finds under the pick square. Medians of one
// run, the ratio of the two, and how many of the 200 snaps agree exactly.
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

constexpr int kLines = 40, kSegments = 250, kCursors = 200;

// A square piece of two triangles with kLines wavy straight-segment lines across it.
qorb::CToyMesh* Piece() {
    auto* p = new qorb::CToyMesh;
    p->m_MeshId = 1;
    const double corners[4][2] = {{0, 0}, {500, 0}, {500, 400}, {0, 400}};
    for (const auto& c : corners) {
        qorb::ZVert v;
        v.Co2d() = qorb::Pnt3(c[0], c[1], 0);
        v.Co3d() = v.Co2d();
        p->SetV(v);
    }
    qorb::ZFace f1, f2;
    f1.SetIndex(0, 1, 2);
    f2.SetIndex(0, 2, 3);
    p->SetF(f1);
    p->SetF(f2);
    for (int l = 0; l < kLines; ++l) {
        qorb::CSpline s;
        s.ChangeMode(0);
        for (int k = 0; k <= kSegments; ++k) {
            const double x = 500.0 * k / kSegments;
            s.AddCtrlPt(qorb::Pnt3(x, 5 + 10.0 * l + 3 * std::sin(x / 15.0 + l), 0));
        }
        qorb::CLineArray2D line;
        p->ConvertSpl2Lines(s, line);
        p->m_SplineVarray.push_back(s);
        p->AddLines(line);
    }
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
        model->InsertOneUnwrappedMesh(model->GetUnwrappedMeshSize() - 1, Piece());
        doc.State().m_EditPieces.push_back(0);
        model->SetSelUnwrappedMeshIdx(0);
        model->AddSelUnwrappedMeshIdx(0);
        view.ZoomAll();
        view.toolMode = 2;
        // Cursors over the piece, most of them within reach of a line.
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
};

Scene& TheScene() {
    static Scene s;
    return s;
}

void BM_LineHoverCull(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.ok) return state.SkipWithError("no offscreen OpenGL");
    CPatView& v = s.view;
    std::vector<double> full, culled;
    int same = 0, snapped = 0;
    for (auto _ : state) {
        same = snapped = 0;
        for (const CPoint& p : s.cursors) {
            v.editEngine.m_bPickCull = false;
            auto t0 = std::chrono::steady_clock::now();
            v.DrawLineOnMouseMove(p);
            full.push_back(benchtime::MsSince(t0));
            const bool flagA = v.snapFlag, keyA = v.snapCtlPntFlag;
            const qorb::Pnt3 a = v.snapPoint;
            const int lineA = v.snapLineIndex;
            v.editEngine.m_bPickCull = true;
            t0 = std::chrono::steady_clock::now();
            v.DrawLineOnMouseMove(p);
            culled.push_back(benchtime::MsSince(t0));
            same += flagA == v.snapFlag && keyA == v.snapCtlPntFlag && lineA == v.snapLineIndex &&
                    (!flagA || (a.x == v.snapPoint.x && a.y == v.snapPoint.y && a.z == v.snapPoint.z));
            snapped += v.snapFlag;
        }
    }
    const double f = benchtime::Median(full), c = benchtime::Median(culled);
    state.counters["full_ms"] = f;
    state.counters["culled_ms"] = c;
    state.counters["ratio"] = c > 0 ? f / c : 0;
    state.counters["same_of_200"] = same;
    state.counters["snapped_of_200"] = snapped;
}
BENCHMARK(BM_LineHoverCull)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return benchtime::RunOffscreenQtBenchmarks(argc, argv); }
