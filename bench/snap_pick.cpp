// The 2D view's line picks in a 1000 x 800 offscreen window on one piece of 40 lines, each a curve of
// four control points with a polyline of 250 segments, pick width 10, at 200 cursor positions over
// the piece: the spline pick and the snap onto a line drawing everything in selection mode against
// drawing only what the pick index finds under the pick square (medians of one run, and how many of
// the 200 answers agree). Ratios compare each case with its baseline timed in the same run.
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
constexpr double kWidth = 400, kGap = 6;

qorb::CToyMesh* Piece() {
    auto* p = new qorb::CToyMesh;
    p->m_MeshId = 1;
    // Two triangles under the lines, so the camera frames the piece.
    const double h = kLines * kGap;
    for (const qorb::Pnt3& q : {qorb::Pnt3(-10, -10, 0), qorb::Pnt3(kWidth + 10, -10, 0), qorb::Pnt3(kWidth + 10, h + 10, 0),
                                qorb::Pnt3(-10, h + 10, 0)}) {
        qorb::ZVert v;
        v.Co2d() = q;
        v.Co3d() = q;
        p->SetV(v);
    }
    qorb::ZFace f1, f2;
    f1.SetIndex(0, 1, 2);
    f2.SetIndex(0, 2, 3);
    p->SetF(f1);
    p->SetF(f2);
    for (int k = 0; k < kLines; ++k) {
        qorb::CSpline s;
        for (int i = 0; i < 4; ++i) s.AddCtrlPt(qorb::Pnt3(kWidth * i / 3, k * kGap + (i % 2 ? 2.0 : -2.0), 0));
        s.ChangeMode(1);
        qorb::CLineArray2D line;
        qorb::Pnt3 prev = s.GetPoint(0, 0);
        for (int j = 1; j <= kSegments; ++j) {
            const double t = 3.0 * j / kSegments;
            const int seg = std::min(int(t), 2);
            const qorb::Pnt3 q = s.GetPoint(seg, t - seg);
            line.segments.push_back(qorb::Pnt4(prev.x, prev.y, q.x, q.y));
            prev = q;
        }
        p->GetSplineVarray().push_back(s);
        p->GetLineArr().push_back(line);
    }
    return p;
}

struct Scene {
    CWyDoc doc;
    CWnd top;
    CPatView view;
    CModelView modelView;  // the 3D side a frame reads, never shown
    qorb::CToyMesh* piece = nullptr;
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
        piece = Piece();
        model->InsertOneUnwrappedMesh(model->GetUnwrappedMeshSize() - 1, piece);
        doc.State().m_EditPieces.push_back(0);
        view.ZoomAll();
        // Cursors over the piece's box, on lines and between them.
        view.GetGL().BeginScene();
        view.SetProjection();
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        double d = 0;
        const qorb::Pnt3 a(0, kLines * kGap, 0), b(kWidth, 0, 0);
        view.GetGL().Conv3Dto2D(&x0, &y0, &d, &a);
        view.GetGL().Conv3Dto2D(&x1, &y1, &d, &b);
        view.GetGL().EndScene();
        unsigned s = 12345;
        for (int k = 0; k < kCursors; ++k) {
            s = s * 1103515245u + 12345u;
            const int x = x0 + int((s >> 8) % unsigned(std::max(1, x1 - x0)));
            s = s * 1103515245u + 12345u;
            cursors.push_back(CPoint(x, y0 + int((s >> 8) % unsigned(std::max(1, y1 - y0)))));
        }
        ok = view.GetGL().Initialized() != 0;
    }
    ~Scene() { view.DestroyWindow(); }
};

Scene& TheScene() {
    static Scene s;
    return s;
}

// Medians in milliseconds of a spline pick at every cursor, without and with the cull.
void BM_PickSplineCull(benchmark::State& state) {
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
            const int a = e.PickSpline(p, true, s.piece);
            full.push_back(benchtime::MsSince(t0));
            e.m_bPickCull = true;
            t0 = std::chrono::steady_clock::now();
            const int b = e.PickSpline(p, true, s.piece);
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
BENCHMARK(BM_PickSplineCull)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same for the snap onto the line nearest each cursor's row (its 250 segments).
void BM_SnapToLineCull(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.ok) return state.SkipWithError("no offscreen OpenGL");
    CPatEditEngine& e = s.view.editEngine;
    std::vector<double> full, culled;
    int same = 0, hits = 0;
    for (auto _ : state) {
        same = hits = 0;
        for (const CPoint& p : s.cursors) {
            e.m_bPickCull = true;
            const int line = std::max(0, e.PickSpline(p, true, s.piece));
            qorb::Pnt3 a, b;
            int sa = -1, sb = -1;
            e.m_bPickCull = false;
            auto t0 = std::chrono::steady_clock::now();
            const bool fa = e.SnapToSplineLine(p, s.piece, line, a, sa, false);
            full.push_back(benchtime::MsSince(t0));
            e.m_bPickCull = true;
            t0 = std::chrono::steady_clock::now();
            const bool fb = e.SnapToSplineLine(p, s.piece, line, b, sb, false);
            culled.push_back(benchtime::MsSince(t0));
            same += fa == fb && sa == sb && (!fa || (a.x == b.x && a.y == b.y));
            hits += fa;
        }
    }
    const double f = benchtime::Median(full), c = benchtime::Median(culled);
    state.counters["full_ms"] = f;
    state.counters["culled_ms"] = c;
    state.counters["ratio"] = c > 0 ? f / c : 0;
    state.counters["same_of_200"] = same;
    state.counters["hits_of_200"] = hits;
}
BENCHMARK(BM_SnapToLineCull)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return benchtime::RunOffscreenQtBenchmarks(argc, argv); }
