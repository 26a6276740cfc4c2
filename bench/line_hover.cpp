// The 2D view's line tool hovering over one piece of 40 lines of 250 segments each in a 1000 x 800
// offscreen window: the snap of the next point (DrawLineOnMouseMove, its spline and point picks and
// the nearest point on the line) at 200 cursor positions, with every pick drawing all of the piece's
// lines against one drawing only what the piece's grid finds under the pick square. Medians of one
// run, the ratio of the two, and how many of the 200 snaps agree exactly.
#include <benchmark/benchmark.h>

#include <cmath>

#include "OffscreenQtBench.h"
#include "PatBenchScene.h"

namespace {

constexpr int kLines = 40, kSegments = 250, kCursors = 200;

// A square piece of two triangles with kLines wavy straight-segment lines across it.
qorb::CToyMesh* Piece() {
    qorb::CToyMesh* p = patbench::BoxPiece(1, 0, 0, 500, 400);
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

struct Scene : patbench::PatBenchScene {
    Scene() {
        if (!model) return;
        AddPiece(Piece());
        model->SetSelUnwrappedMeshIdx(0);
        model->AddSelUnwrappedMeshIdx(0);
        view.ZoomAll();
        view.toolMode = 2;
        // The first point placed: the hover also tries the axes through it and the lines it lies on.
        view.drawSpline.ChangeMode(0);
        view.drawSpline.AddCtrlPt(model->GetUnwrappedMesh(0)->GetSpline(20).p(125));
        // Cursors over the piece, most of them within reach of a line.
        SpreadCursors(kCursors, 0, 0, 1000, 800);
    }
};

Scene& TheScene() {
    static Scene s;
    return s;
}

// What a hover snapped to.
struct Hover {
    bool snapped = false, onKey = false;
    int line = -1;
    qorb::Pnt3 at;
};

void BM_LineHoverCull(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.ok) return state.SkipWithError("no offscreen OpenGL");
    CPatView& v = s.view;
    patbench::TimeCullAgainstFull(
        state, s,
        [&](const CPoint& p) {
            v.DrawLineOnMouseMove(p);
            return Hover{v.snapFlag, v.snapCtlPntFlag, v.snapLineIndex, v.snapPoint};
        },
        [](const Hover& a, const Hover& b) {
            return a.snapped == b.snapped && a.onKey == b.onKey && a.line == b.line &&
                   (!a.snapped || (a.at.x == b.at.x && a.at.y == b.at.y && a.at.z == b.at.z));
        },
        [](const Hover& a) { return a.snapped; }, "snapped_of_200");
}
BENCHMARK(BM_LineHoverCull)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return benchtime::RunOffscreenQtBenchmarks(argc, argv); }
