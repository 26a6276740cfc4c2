// The engine's pickers in a 3D view of 1000 x 800 offscreen pixels: the face pick, the boundary snap
// and the piece collector at 200 random cursor positions on CGAL's demo bear after one Loop
// subdivision (110 592 faces) and on its refined elephant (88 928 faces), each imported from OBJ.
// Every position is picked drawing only the faces the mesh's box tree finds near the pick line and
// drawing every face; the answers must agree. Medians per pick of one run. Last, the hover of the
// straight-line tool over 2 000 cut lines on the bear beside one full pass.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/DemoBearNetwork.h"
#include "bench/ModelViewBenchWindow.h"
#include "bench/OffscreenQtBench.h"
#include "model/ZModel.h"
#include "testsupport/CgalDemoObj.h"
#include "testsupport/TestHome.h"
#include "ui/doc/CDataIO.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

using qorb::Pnt3;

namespace {

constexpr int kPositions = 200;

using benchtime::Median;
using benchtime::MsSince;

using benchtime::LoadDemoMesh;

enum Picker { kFace, kVertex, kPiece };

// One answer as a number to compare: the face, the snapped point's face, the first piece.
long Pick(CModelEditEngine& e, qorb::CToyMesh& mesh, Picker which, CPoint at) {
    switch (which) {
    case kFace: return e.PickModelFace(at, true, 0.001);
    case kVertex: {
        Pnt3 p;
        int face = -1;
        return e.PickMeshVertex(mesh, at, e.m_pickDist, p, face) ? face : -2 - face;
    }
    case kPiece: {
        qorb::cvector<int> pieces;
        return e.PickTexturedPiece(at, pieces) ? pieces[0] : -1;
    }
    }
    return -1;
}

void Run(benchmark::State& state, const char* name, int loopSteps, Picker which) {
    corvane::testing::ScopedHome home;
    qorb::CToyMesh mesh;
    if (!LoadDemoMesh(name, loopSteps, mesh)) return state.SkipWithError("no CGAL demo mesh");
    ModelViewBenchWindow w(mesh, true);
    if (!w.ok) return state.SkipWithError("no offscreen OpenGL");
    CModelEditEngine& e = w.view->GetEditEngine();
    qorb::CToyMesh& model = w.doc.GetModel()->Get3DMesh();
    std::srand(51);
    std::vector<CPoint> at;
    const int W = w.view->GetGL().Width(), H = w.view->GetGL().Height();
    for (int i = 0; i < kPositions; ++i) at.emplace_back(std::rand() % W, std::rand() % H);
    std::vector<double> culled, full;
    int differ = 0, hits = 0;
    for (auto _ : state) {
        for (const CPoint& p : at) {
            e.m_bPickCull = true;
            auto t0 = std::chrono::steady_clock::now();
            const long a = Pick(e, model, which, p);
            culled.push_back(MsSince(t0));
            e.m_bPickCull = false;
            t0 = std::chrono::steady_clock::now();
            const long b = Pick(e, model, which, p);
            full.push_back(MsSince(t0));
            differ += a != b;
            hits += a >= 0;
        }
        state.SetIterationTime(Median(culled) / 1000);
    }
    if (differ) state.SkipWithError("the culled picks differ");
    state.counters["faces"] = mesh.GetFSize();
    state.counters["culled_ms"] = Median(culled);
    state.counters["full_ms"] = Median(full);
    state.counters["ratio"] = Median(culled) / Median(full);
    state.counters["hits"] = hits;
    state.counters["differ"] = differ;
}

void BM_PickModelFaceBear(benchmark::State& s) { Run(s, "bear.off", 1, kFace); }
void BM_PickMeshVertexBear(benchmark::State& s) { Run(s, "bear.off", 1, kVertex); }
void BM_PickTexturedPieceBear(benchmark::State& s) { Run(s, "bear.off", 1, kPiece); }
void BM_PickModelFaceElephant(benchmark::State& s) { Run(s, "refined_elephant.off", 0, kFace); }
void BM_PickMeshVertexElephant(benchmark::State& s) { Run(s, "refined_elephant.off", 0, kVertex); }
void BM_PickTexturedPieceElephant(benchmark::State& s) { Run(s, "refined_elephant.off", 0, kPiece); }
BENCHMARK(BM_PickModelFaceBear)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickMeshVertexBear)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickTexturedPieceBear)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickModelFaceElephant)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickMeshVertexElephant)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickTexturedPieceElephant)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The hover of the straight-line tool over 2 000 plane-section cut lines on the bear: the faces
// around the cursor, the lines under it, the preferred line, the snap onto it. Cursor positions
// lie within a few pixels of random points of the lines. Beside it, one pass drawing every face.
void BM_HoverStraightLineBear(benchmark::State& state) {
    corvane::testing::ScopedHome home;
    qorb::CToyMesh mesh;
    if (!LoadDemoMesh("bear.off", 1, mesh)) return state.SkipWithError("no CGAL demo mesh");
    ModelViewBenchWindow w(mesh, true);
    if (!w.ok) return state.SkipWithError("no offscreen OpenGL");
    CModelEditEngine& e = w.view->GetEditEngine();
    qorb::ZModel& design = *w.doc.GetModel();
    const qorb::ZBaseMesh& model = design.Get3DMesh();
    qorb::CSeamLine& net = design.GetCutLine();
    std::srand(57);
    const int F = model.GetFSize();
    benchtime::AddRandomSectionLines(model, net, 2000);
    std::vector<CPoint> at;
    Cgl& gl = w.view->GetGL();
    gl.BeginScene();
    w.view->SetProjection();
    w.view->SetModelView();
    w.view->RotAxis();
    for (int i = 0; i < kPositions; ++i) {
        const qorb::C3DLine& l = net.GetCLine(unsigned(std::rand() % int(net.GetCLineSize())));
        const Pnt3 p = l.GetiptCount() > 0 ? l.ipts[std::rand() % l.GetiptCount()] : l.cpt[0];
        int x = 0, y = 0;
        double depth = 0;
        gl.Conv3Dto2D(&x, &y, &depth, &p);
        at.emplace_back(x + std::rand() % 7 - 3, y + std::rand() % 7 - 3);
    }
    gl.EndScene();
    auto hover = [&](CPoint p, long& answer) {
        e.m_pickedFacesValid = false;
        qorb::cvector<int> faces, lines;
        e.PickFacesAroundCursor(p.x, p.y, model, faces);
        e.PickCLines(p.x, p.y, lines, false);
        const int line = e.PickCLineEndPoint(p.x, p.y);
        Pnt3 pt;
        int face = -1, kind = -1;
        if (line >= 0) e.SnapToCLineOrVertex(model, p.x, p.y, net.GetCLine(unsigned(line)), e.m_pickDist, pt, face, kind);
        answer = line * 4 + kind + 1;
        return line >= 0;
    };
    std::vector<double> hovers, full;
    int hovered = 0, differ = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < at.size(); ++i) {
            long a = 0, b = 0;
            auto t0 = std::chrono::steady_clock::now();
            hovered += hover(at[i], a);
            hovers.push_back(MsSince(t0));
            e.m_bPickCull = false;
            t0 = std::chrono::steady_clock::now();
            e.PickModelFace(at[i], true, 0.001);
            full.push_back(MsSince(t0));
            // The same hover drawing every face, for the first positions: the answers must agree.
            if (i < 10) {
                hover(at[i], b);
                differ += a != b;
            }
            e.m_bPickCull = true;
        }
        state.SetIterationTime(Median(hovers) / 1000);
    }
    if (differ) state.SkipWithError("the culled hovers differ");
    state.counters["faces"] = F;
    state.counters["lines"] = net.GetCLineSize();
    state.counters["hover_ms"] = Median(hovers);
    state.counters["full_pass_ms"] = Median(full);
    state.counters["ratio"] = Median(hovers) / Median(full);
    state.counters["hovered"] = hovered;
    state.counters["differ"] = differ;
}
BENCHMARK(BM_HoverStraightLineBear)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchtime::RunOffscreenQtBenchmarks(argc, argv); }
