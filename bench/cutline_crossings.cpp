// 1 000 geodesic cut lines added one by one to a network on a 100 000-face mesh: time per line for the
// geodesic construction and for the crossing update (through the network's per-face index), against
// collecting each face's pieces by a scan of every line of the network.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "core/geodesic/tests/GeoFixtures.h"
#include "core/lines/C3DLine.h"
#include "core/lines/CSeamLine.h"
#include "core/mesh/ZBaseMesh.h"

using qorb::C3DLine;
using qorb::CSeamLine;
using qorb::Pnt3;
using qorb::ZBaseMesh;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Weights the three corners by 1 - u - v, u and v, so the point lies inside the face while u and v
// are positive and sum to less than 1. With u = v = 1/3 it is the centroid, which NearestFace
// uses.
Pnt3 InFace(const ZBaseMesh& m, int f, double u, double v) {
    const qorb::ZFace& F = m.GetF(f);
    return m.GetV(F.GetIndex(0)).Co3d() * (1 - u - v) + m.GetV(F.GetIndex(1)).Co3d() * u +
           m.GetV(F.GetIndex(2)).Co3d() * v;
}

// The nearest face to p among all faces (by centroid); only used to place the end points.
int NearestFace(const ZBaseMesh& m, const Pnt3& p) {
    int best = 0;
    double bestD = 1e300;
    for (int f = 0; f < m.GetFSize(); ++f) {
        const Pnt3 c = InFace(m, f, 1.0 / 3, 1.0 / 3);
        // Squared distances order the faces as distances would, without a square root per face. On
        // a tie the lower index stays.
        const double d = (c - p).SquareMagnitude();
        if (d < bestD) {
            bestD = d;
            best = f;
        }
    }
    return best;
}

void BM_AddGeodesicCutLines(benchmark::State& state) {
    const int lines = int(state.range(0));
    ZBaseMesh mesh = geofix::Build(geofix::BoxSurface(91, 2, 2, 2, 1.0, 0.1));  // 99 372 faces
    mesh.ComputeNormals(false, true);
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> face(0, mesh.GetFSize() - 1);
    // Both weights stay within 0.1 to 0.4, which leaves 0.2 to 0.8 for the first corner, so an end
    // point never falls on an edge or a vertex.
    std::uniform_real_distribution<double> w(0.1, 0.4), step(-0.35, 0.35);
    for (auto _ : state) {
        CSeamLine net;
        double geodesic = 0, crossing = 0, scan = 0;
        int made = 0, crossings = 0, scanned = 0;
        while (made < lines) {
            const int fa = face(rng);
            const Pnt3 a = InFace(mesh, fa, w(rng), w(rng));
            const Pnt3 target = a + Pnt3(step(rng), step(rng), step(rng));
            // The target may lie off the surface, so the nearest face brings the second end back
            // onto the mesh. This full scan runs outside the timers.
            const int fb = NearestFace(mesh, target);
            if (fb == fa) continue;
            const Pnt3 b = InFace(mesh, fb, w(rng), w(rng));
            C3DLine l;
            const Pnt3 n = mesh.GetIntersectingPlaneNormal(a, fa, b, fb);
            auto t0 = Clock::now();
            const bool ok = l.GenerateShortestPathFor2Points(&mesh, fa, a, fb, b, n, 0, 0, false);
            auto t1 = Clock::now();
            // Added before the check of ok, so the time of refused paths also counts in the figure
            // per line made.
            geodesic += Seconds(t0, t1);
            if (!ok) continue;
            l.id = net.GetNewId();
            net.AddCLine(l);
            // The crossings are computed on the network's own last line, not on the local l. The
            // reference is fetched anew after each add and used only until the next one.
            C3DLine& added = net.GetCLine(net.GetCLineSize() - 1);
            t0 = Clock::now();
            net.ComputeInterPointsWith(added, &mesh, true);
            t1 = Clock::now();
            crossing += Seconds(t0, t1);
            crossings += added.GetInterPtCount();
            ++made;
            // The baseline on every 50th line: each face's pieces collected by scanning every line.
            if (made % 50 == 0) {
                // For 1 000 lines this gives 20 scans, at sizes 50, 100 and so on to 1 000. Their
                // mean size of 525 is close to the 500.5 behind the crossing average, so the two
                // figures compare.
                t0 = Clock::now();
                qorb::cvector<int> faces;
                // The line's faces in order: its first end face, those listed in ifs, its last end
                // face.
                faces.push_back(added.cf[0]);
                for (int f : added.ifs) faces.push_back(f);
                faces.push_back(added.cf[1]);
                size_t pieces = 0;
                for (int f : faces) {
                    qorb::_InterInfo rec;
                    rec.faceId = f;
                    for (unsigned i = 0; i < net.GetCLineSize(); ++i)
                        net.CollectClineInformation(&mesh, net.GetCLine(i), int(i), f, rec, 0);
                    pieces += rec.clineIdxs.size();
                }
                benchmark::DoNotOptimize(pieces);
                scan += Seconds(t0, Clock::now());
                ++scanned;
            }
        }
        state.counters["geodesic_ms_per_line"] = 1e3 * geodesic / made;
        state.counters["crossing_us_per_line"] = 1e6 * crossing / made;
        // Fewer than 50 lines make no scan, hence the guard against dividing by zero.
        state.counters["scan_us_per_line"] = scanned ? 1e6 * scan / scanned : 0;
        state.counters["crossings"] = crossings;
        std::printf("%d lines on %d faces: geodesic %.2f ms/line, crossing update %.1f us/line, "
                    "scan of every line %.1f us/line\n",
                    made, mesh.GetFSize(), 1e3 * geodesic / made, 1e6 * crossing / made,
                    scanned ? 1e6 * scan / scanned : 0.0);
    }
}

}  // namespace

// One iteration builds the whole network. The time reported for it includes the end point searches
// and the scans, so the costs per line are in the counters.
BENCHMARK(BM_AddGeodesicCutLines)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
