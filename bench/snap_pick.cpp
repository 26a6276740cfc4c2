// The 2D view's line picks in a 1000 x 800 offscreen window on one piece of 40 lines, each a curve of
// four control points with a polyline of 250 segments, pick width 10, at 200 cursor positions over
// the piece: the spline pick and the snap onto a line drawing everything in selection mode against
// drawing only what the pick index finds under the pick square (medians of one run, and how many of
// the 200 answers agree). Ratios compare each case with its baseline timed in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "OffscreenQtBench.h"
#include "PatBenchScene.h"

namespace {

constexpr int kLines = 40, kSegments = 250, kCursors = 200;
constexpr double kWidth = 400, kGap = 6;

qorb::CToyMesh* Piece() {
    // Two triangles under the lines, so the camera frames the piece.
    const double h = kLines * kGap;
    qorb::CToyMesh* p = patbench::BoxPiece(1, -10, -10, kWidth + 10, h + 10);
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

struct Scene : patbench::PatBenchScene {
    qorb::CToyMesh* piece = nullptr;
    Scene() {
        if (!model) return;
        piece = Piece();
        AddPiece(piece);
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
        SpreadCursors(kCursors, x0, y0, x1, y1);
    }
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
    patbench::TimeCullAgainstFull(
        state, s, [&](const CPoint& p) { return e.PickSpline(p, true, s.piece); },
        [](int a, int b) { return a == b; }, [](int a) { return a != -1; });
}
BENCHMARK(BM_PickSplineCull)->Unit(benchmark::kMillisecond)->Iterations(3);

// What a snap onto a line found: whether it snapped, the segment and the point.
struct Snap {
    bool found = false;
    int segment = -1;
    qorb::Pnt3 at;
};

// The same for the snap onto the line nearest each cursor's row (its 250 segments).
void BM_SnapToLineCull(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.ok) return state.SkipWithError("no offscreen OpenGL");
    CPatEditEngine& e = s.view.editEngine;
    int line = 0;
    patbench::TimeCullAgainstFull(
        state, s,
        [&](const CPoint& p) {
            e.m_bPickCull = true;
            line = std::max(0, e.PickSpline(p, true, s.piece));
        },
        [&](const CPoint& p) {
            Snap r;
            r.found = e.SnapToSplineLine(p, s.piece, line, r.at, r.segment, false);
            return r;
        },
        [](const Snap& a, const Snap& b) {
            return a.found == b.found && a.segment == b.segment && (!a.found || (a.at.x == b.at.x && a.at.y == b.at.y));
        },
        [](const Snap& a) { return a.found; });
}
BENCHMARK(BM_SnapToLineCull)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return benchtime::RunOffscreenQtBenchmarks(argc, argv); }
