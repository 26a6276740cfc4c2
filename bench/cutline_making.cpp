// Adding one straight cut line (the creation check and the network's line) and one 6-point fit spline
// (the repeat check on the screen, the spline and its lines) to networks of 500 and 2 000 straight
// section lines on CGAL's demo bear after one Loop subdivision (110 592 faces), in a 3D view of
// 1000 x 800 offscreen pixels. Medians over the same 15 placements for each size, in one run; the
// ratios are the 2 000-line add over the 500-line add.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/ModelViewBenchWindow.h"
#include "bench/OffscreenQtBench.h"
#include "model/ZModel.h"
#include "testsupport/CgalDemoObj.h"
#include "testsupport/TestHome.h"
#include "ui/doc/CDataIO.h"

using qorb::cvector;
using qorb::Pnt3;

namespace {

using Clock = std::chrono::steady_clock;
using benchtime::Median;
using benchtime::MsSince;

struct SurfacePoint {
    Pnt3 p;
    int face = -1;
};

void BM_AddLineAndSplineToNetwork(benchmark::State& state) {
    corvane::testing::ScopedHome home;
    qorb::CToyMesh mesh;
    corvane::testing::DemoMesh sm;
    std::filesystem::path obj;
    if (!corvane::testing::MakeCgalDemoObj(home.path(), "bear.off", 1, 300, sm, obj) ||
        !CDataIO::GetInstance()->ReadObj(CString(obj.c_str()), mesh))
        return state.SkipWithError("no CGAL demo mesh");
    ModelViewBenchWindow w(mesh);
    if (!w.ok) return state.SkipWithError("no offscreen OpenGL");
    CModelEditEngine& e = w.view->GetEditEngine();
    qorb::ZModel& model = *w.doc.GetModel();
    qorb::CSeamLine& net = model.GetCutLine();
    // Surface points over the bear, from the window.
    std::vector<SurfacePoint> surface;
    const int W = w.view->GetGL().Width(), H = w.view->GetGL().Height();
    for (int y = 10; y < H; y += 9)
        for (int x = 10; x < W; x += 9) {
            SurfacePoint s;
            s.face = e.PickModelFace(CPoint(x, y), true, 0.001);
            if (s.face < 0) continue;
            e.GetPickedPointOnFace(s.p, x, y, s.face);
            surface.push_back(s);
        }
    if (surface.size() < 100) return state.SkipWithError("the bear is not in view");
    // The network grows from one sequence; every size is timed on the same placements.
    std::mt19937 grow(58), place(59);
    std::uniform_int_distribution<size_t> pick(0, surface.size() - 1);
    // A straight line between two surface points 20 to 80 units apart; false when refused.
    auto straight = [&](bool timed, double* ms) {
        std::mt19937& rng = timed ? place : grow;
        for (;;) {
            const SurfacePoint &a = surface[pick(rng)], &b = surface[pick(rng)];
            const double d = (a.p - b.p).GetLength();
            if (d < 20 || d > 80) continue;
            Pnt3 B = b.p;
            int fB = b.face;
            if (!timed) return e.CreateStraightCLine(a.face, a.p, fB, B, B, 0, 0, false, Pnt3());
            bool exists = false;
            const auto t0 = Clock::now();
            const bool made = e.CreateCLineOnPlane(a.face, a.p, b.face, b.p, 0, 0, exists, false, nullptr);
            *ms = MsSince(t0);
            return made;
        }
    };
    // Six points along a short path: consecutive surface points of one row of the window.
    auto sixPoints = [&](cvector<Pnt3>& pts, cvector<int>& faces) {
        for (;;) {
            const size_t k = pick(place);
            if (k + 30 >= surface.size()) continue;
            pts.clear();
            faces.clear();
            for (size_t j = 0; j < 6; ++j) {
                pts.push_back(surface[k + 5 * j].p);
                faces.push_back(surface[k + 5 * j].face);
            }
            if ((pts[0] - pts[5]).GetLength() < 60) return;
        }
    };
    // Takes back what one add put in.
    auto undo = [&](unsigned lines, int splines) {
        while (net.GetCLineSize() > lines) net.DeleteCLine(net.GetCLineSize() - 1);
        while (model.GetFitsplineVarraySize() > splines) model.DeleteOneFitSpline(model.GetFitsplineVarraySize() - 1);
    };
    double line500 = 0, line2000 = 0, spline500 = 0, spline2000 = 0;
    for (auto _ : state) {
        net.Clear();
        for (const int size : {500, 2000}) {
            while (int(net.GetCLineSize()) < size) straight(false, nullptr);
            place.seed(59);
            std::vector<double> lineMs, splineMs;
            while (lineMs.size() < 15 || splineMs.size() < 15) {
                const unsigned lines = net.GetCLineSize();
                const int splines = model.GetFitsplineVarraySize();
                double ms = 0;
                if (lineMs.size() < 15 && straight(true, &ms)) lineMs.push_back(ms);
                undo(lines, splines);
                cvector<Pnt3> pts;
                cvector<int> faces;
                sixPoints(pts, faces);
                const auto t0 = Clock::now();
                const bool made = e.AddFitSpline(pts, faces, -1, false);
                const double t = MsSince(t0);
                if (made && splineMs.size() < 15) splineMs.push_back(t);
                undo(lines, splines);
            }
            (size == 500 ? line500 : line2000) = Median(lineMs);
            (size == 500 ? spline500 : spline2000) = Median(splineMs);
        }
        state.SetIterationTime((line2000 + spline2000) / 1000);
    }
    state.counters["faces"] = mesh.GetFSize();
    state.counters["line500_ms"] = line500;
    state.counters["line2000_ms"] = line2000;
    state.counters["spline500_ms"] = spline500;
    state.counters["spline2000_ms"] = spline2000;
    state.counters["line_ratio"] = line2000 / line500;
    state.counters["spline_ratio"] = spline2000 / spline500;
    state.counters["ratio"] = (line2000 + spline2000) / (line500 + spline500);
}

BENCHMARK(BM_AddLineAndSplineToNetwork)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchtime::RunOffscreenQtBenchmarks(argc, argv); }
