#pragma once
// The 2D pattern view in an offscreen window with a design of synthetic pieces, shared by the 2D view
// benchmarks: the pieces they are made of, the scene, its cursors and frames, and the timing of a pick
// with the pick cull off against on.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "BenchTiming.h"
#include "model/ZModel.h"
#include "platform/ui/Wnd.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace patbench {

// Adds side x side vertices, vertex (i, j) at at(i, j), in 2D and 3D alike.
template <class At>
void AddVertexGrid(qorb::CToyMesh& piece, int side, At at) {
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            qorb::ZVert vert;
            vert.Co2d() = at(i, j);
            vert.Co3d() = vert.Co2d();
            piece.SetV(vert);
        }
}

// A wobbly disc of side x side vertices ((side - 1)^2 x 2 triangles) of the radius at (cx, cy), with
// its outline (a circle of 64 segments just outside it) as one line.
qorb::CToyMesh* DiscPiece(int id, double cx, double cy, int side, double radius = 40);

// A piece of two triangles over the box from (x0, y0) to (x1, y1), without lines: a ground for the
// lines a benchmark adds, so the camera frames them.
qorb::CToyMesh* BoxPiece(int id, double x0, double y0, double x1, double y1);

// The view in a width x height offscreen window on an empty design; with3dSide gives it the 3D view a
// frame reads (its display flags), never shown; without one Render returns at once. When the windows
// cannot be made, model stays null; ok says the view has an OpenGL context.
struct PatBenchScene {
    CWyDoc doc;
    CWnd top;
    CPatView view;
    std::unique_ptr<CModelView> modelView;
    qorb::ZModel* model = nullptr;
    bool ok = false;
    std::vector<CPoint> cursors;

    explicit PatBenchScene(int width = 1000, int height = 800, bool with3dSide = true);
    ~PatBenchScene();
    PatBenchScene(const PatBenchScene&) = delete;
    PatBenchScene& operator=(const PatBenchScene&) = delete;

    // Adds the piece as the design's last one, among the pieces being edited; its index.
    int AddPiece(qorb::CToyMesh* piece);
    // n cursors spread over the window box from (x0, y0) to (x1, y1) by a fixed sequence, the same every run.
    void SpreadCursors(int n, int x0, int y0, int x1, int y1);
    // Waits for what was drawn.
    void FinishFrame();
    // Milliseconds of one whole frame.
    double TimedFrame();
};

// Times pick(p) at every cursor with the pick cull off and then on (after an untimed prepare(p)), as
// the counters full_ms, culled_ms, their ratio, same_of_200 (same(a, b) of the two answers) and
// hitsName (how many hit(a)).
template <class Prepare, class Pick, class Same, class Hit>
void TimeCullAgainstFull(benchmark::State& state, PatBenchScene& s, Prepare prepare, Pick pick, Same same, Hit hit,
                         const char* hitsName = "hits_of_200") {
    CPatEditEngine& e = s.view.editEngine;
    std::vector<double> full, culled;
    int sameCount = 0, hits = 0;
    for (auto _ : state) {
        sameCount = hits = 0;
        for (const CPoint& p : s.cursors) {
            prepare(p);
            e.m_bPickCull = false;
            auto t0 = std::chrono::steady_clock::now();
            const auto a = pick(p);
            full.push_back(benchtime::MsSince(t0));
            e.m_bPickCull = true;
            t0 = std::chrono::steady_clock::now();
            const auto b = pick(p);
            culled.push_back(benchtime::MsSince(t0));
            sameCount += same(a, b);
            hits += hit(a);
        }
    }
    const double f = benchtime::Median(full), c = benchtime::Median(culled);
    state.counters["full_ms"] = f;
    state.counters["culled_ms"] = c;
    state.counters["ratio"] = c > 0 ? f / c : 0;
    state.counters["same_of_200"] = sameCount;
    state.counters[hitsName] = hits;
}

// The same without a step before the picks.
template <class Pick, class Same, class Hit>
void TimeCullAgainstFull(benchmark::State& state, PatBenchScene& s, Pick pick, Same same, Hit hit,
                         const char* hitsName = "hits_of_200") {
    TimeCullAgainstFull(state, s, [](const CPoint&) {}, pick, same, hit, hitsName);
}

}  // namespace patbench
