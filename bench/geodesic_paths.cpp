// Point-to-point geodesics on four public scanned meshes (CGAL's demo bull, about 12 000 faces,
// lion head, about 17 000, bear, about 28 000, and refined elephant, about 89 000, all as InitMesh
// scales them) and on a rippled sphere of 10 000 faces: median and 90th-percentile time per path of
// the driver (what a cut line costs), of the uncapped exact sweep alone, of the edge-graph path, and
// of CGAL's exact algorithm, in one run. CGAL builds its whole sequence tree per source (tens of
// seconds at 89 000 faces), so it runs on the first pairs of each mesh only, and the ratios compare
// the driver and the sweep with it on those same pairs. Times are wall-clock; the CPU time of the
// thread is printed beside them, since a busy machine inflates the former.
#include "core/geodesic/DsweepExact.h"
#include "core/geodesic/DsweepMmp.h"
#include "core/geodesic/DsweepMmpPtPath.h"
#include "core/geodesic/ShortestPath.h"
#include "core/geodesic/tests/GeoFixtures.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Surface_mesh_shortest_path.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The pairs are vertex indices into mesh. They stay empty when the mesh has no vertices, and then
// each timing below comes out as zero.
struct Problem {
    qorb::ZBaseMesh mesh;
    std::vector<std::pair<int, int>> pairs;
};

// Mesh ids: 0 the rippled sphere, then CGAL's demo meshes by their file names.
const char* const kMeshFiles[] = {"", "bear", "refined_elephant", "bull", "lion-head"};
const char* const kMeshNames[] = {"rippled sphere", "bear", "refined elephant", "bull", "lion head"};
const char* MeshName(int id) { return kMeshNames[id]; }

// The mesh with 100 random pairs.
Problem& Get(int id) {
    // Built on first use and shared by all benchmarks and by main. Nodes of a std::map don't move,
    // so the references handed out stay valid while further meshes are added.
    static std::map<int, Problem> cache;
    auto it = cache.find(id);
    if (it != cache.end()) return it->second;
    Problem& p = cache[id];
    if (id == 0) {
        // Saddle vertices in the hollows of the ripples.
        int n = 1;
        while (12 * (n + 1) * (n + 1) <= 10000) ++n;
        // The loop stops at n = 28: 12 * 28 * 28 = 9408 is within 10000, 12 * 29 * 29 = 10092 is
        // not.
        p.mesh = geofix::Build(geofix::Sphere(n, 100.0, 0.08));
    } else {
        p.mesh = geofix::BuildLoaded(geofix::ReadCgalDemoOff(kMeshFiles[id]));
    }
    // With no vertices the upper bound below would be -1, which uniform_int_distribution does not
    // allow. The empty entry stays in the cache, so a failed load is not repeated.
    if (p.mesh.GetVSize() == 0) return p;
    // The fixed seed makes the pairs repeatable, and the cache gives every method the same pairs
    // in the same order.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> pick(0, p.mesh.GetVSize() - 1);
    while (p.pairs.size() < 100) {
        int a = pick(rng), b = pick(rng);
        if (a != b) p.pairs.push_back({a, b});
    }
    return p;
}

// Takes its own copy because it sorts, so callers keep their pair order. Picks a sample without
// interpolation: for 100 values q = 0.9 gives index 90, for 20 values index 18. The cap keeps q =
// 1 inside the array, and an empty input gives 0.
double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}
// For an even count this is the upper of the two middle values, not their mean: 1, 2, 3, 4 gives
// 3.
double Median(const std::vector<double>& v) { return Quantile(v, 0.5); }

// Counts the calling thread only: time spent waiting for a processor is left out, and so is work
// done on other threads.
double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec * 1e-6;
}

// All times are in milliseconds. The per-pair vectors stay in the order the pairs ran, unsorted,
// which FirstPairs depends on.
struct Timing {
    double wall = 0, cpu = 0, wall90 = 0, cpu90 = 0;
    std::vector<double> wallPerPair, cpuPerPair;
};

Timing Summarize(std::vector<double> wall, std::vector<double> cpu) {
    // Braced initializers are evaluated left to right, so the four quantiles are taken before the
    // moves empty the vectors. Putting the vectors first would break that.
    return {Median(wall), Median(cpu), Quantile(wall, 0.9), Quantile(cpu, 0.9), std::move(wall), std::move(cpu)};
}

// The same figures over the first `count` pairs only.
Timing FirstPairs(const Timing& t, size_t count) {
    // A prefix of the times belongs to the same prefix of Problem::pairs, since MedianMs walks
    // them in order. The cap keeps the iterators in range when fewer pairs were timed.
    const size_t n = std::min(count, t.wallPerPair.size());
    return Summarize(std::vector<double>(t.wallPerPair.begin(), t.wallPerPair.begin() + long(n)),
                     std::vector<double>(t.cpuPerPair.begin(), t.cpuPerPair.begin() + long(n)));
}

// Calls run once per pair, for at most count pairs, and keeps one wall and one CPU sample of each.
// Everything inside run is timed, including the construction of the solver.
template <class F>
Timing MedianMs(const Problem& p, size_t count, F run) {
    std::vector<double> wall, cpu;
    for (size_t i = 0; i < count && i < p.pairs.size(); ++i) {
        auto t0 = Clock::now();
        // The CPU interval is nested in the wall interval, so the wall figure also carries the
        // small cost of reading the CPU clock.
        double c0 = ThreadCpuMs();
        run(p.pairs[i].first, p.pairs[i].second);
        cpu.push_back(ThreadCpuMs() - c0);
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return Summarize(std::move(wall), std::move(cpu));
}

// Keys are method and mesh id, such as "exact/3". Report fills the map and main reads it after the
// runs; a benchmark that was filtered out leaves no entry.
std::map<std::string, Timing> g_results;
std::map<int, std::string> g_driverSummary;
std::map<int, int> g_cgalPairs;

void Report(benchmark::State& state, const std::string& key, Timing t) {
    state.counters["median_ms_per_path"] = t.wall;
    state.counters["median_cpu_ms_per_path"] = t.cpu;
    state.counters["p90_ms_per_path"] = t.wall90;
    g_results[key] = t;
}

// CGAL's pairs: 20 on the refined elephant, 40 elsewhere.
size_t CgalPairs(int id) { return id == 2 ? 20 : 40; }

void BM_ExactDriver(benchmark::State& state) {
    Problem& p = Get(int(state.range(0)));
    int found = 0, exact = 0;
    std::map<int, int> roads;
    std::vector<double> exactWindows;
    for (auto _ : state) {
        // Reset on each pass, so the counts describe the last pass and can be set against
        // pairs.size().
        found = exact = 0;
        roads.clear();
        exactWindows.clear();
        Timing t = MedianMs(p, p.pairs.size(), [&](int a, int b) {
            CDsweepMmpPtPath d;
            d.SetData(&p.mesh, a, b);
            d.DoDSweep();
            found += d.IsSweepSuccess();
            exact += d.GetPathResult() == CDsweepMmp::kExact;
            ++roads[d.GetRoad()];
            exactWindows.push_back(d.GetExactSweepWindows());
        });
        Report(state, "exact/" + std::to_string(state.range(0)), t);
    }
    state.counters["found"] = found;
    state.counters["exact"] = exact;
    char buf[300];
    // The roads figure is what remains after the exact, adjacent and none cases: of 100 pairs with
    // 70, 5 and 2 of those, it prints 23. A road that never occurred reads as 0, because
    // operator[] creates it.
    std::snprintf(buf, sizeof buf,
                  "found %d/%zu (exact %d); answered by the exact sweep alone %d, by the roads %d; median windows of "
                  "the exact sweep %.0f",
                  found, p.pairs.size(), exact, roads[CDsweepMmpPtPath::kRoadExact],
                  int(p.pairs.size()) - roads[CDsweepMmpPtPath::kRoadExact] - roads[CDsweepMmpPtPath::kRoadAdjacent] -
                      roads[CDsweepMmpPtPath::kRoadNone],
                  Median(exactWindows));
    g_driverSummary[int(state.range(0))] = buf;
}

// The uncapped exact sweep on its own, bounded by nothing.
void BM_ExactSweepAlone(benchmark::State& state) {
    Problem& p = Get(int(state.range(0)));
    for (auto _ : state) {
        Timing t = MedianMs(p, p.pairs.size(), [&](int a, int b) {
            CDsweepExact sweep;
            benchmark::DoNotOptimize(sweep.Run(p.mesh, a, b, std::numeric_limits<double>::infinity()));
        });
        Report(state, "alone/" + std::to_string(state.range(0)), t);
    }
}

void BM_EdgePath(benchmark::State& state) {
    Problem& p = Get(int(state.range(0)));
    for (auto _ : state) {
        Timing t = MedianMs(p, p.pairs.size(), [&](int a, int b) {
            CShortestPath sp(&p.mesh, a, b);
            sp.DoDSweep();
            benchmark::DoNotOptimize(sp.GetShortestPathLength());
        });
        Report(state, "edge/" + std::to_string(state.range(0)), t);
    }
}

void BM_CgalExact(benchmark::State& state) {
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    using SM = CGAL::Surface_mesh<K::Point_3>;
    using SP = CGAL::Surface_mesh_shortest_path<CGAL::Surface_mesh_shortest_path_traits<K, SM>>;
    Problem& p = Get(int(state.range(0)));
    SM sm;
    std::vector<SM::Vertex_index> vs;
    // Vertices go in by ascending index, so vs[i] is the copy of vertex i, and both the faces and
    // the pairs can use the original indices. This copying is outside the timed part.
    for (int v = 0; v < p.mesh.GetVSize(); ++v) {
        const qorb::Pnt3& q = p.mesh.GetV(v).Co3d();
        vs.push_back(sm.add_vertex(K::Point_3(q.x, q.y, q.z)));
    }
    for (int f = 0; f < p.mesh.GetFSize(); ++f) {
        const qorb::ZFace& face = p.mesh.GetF(f);
        sm.add_face(vs[size_t(face.GetIndex(0))], vs[size_t(face.GetIndex(1))], vs[size_t(face.GetIndex(2))]);
    }
    for (auto _ : state) {
        const size_t count = CgalPairs(int(state.range(0)));
        g_cgalPairs[int(state.range(0))] = int(count);
        Timing t = MedianMs(p, count, [&](int a, int b) {
            // A new object per pair, so no sequence tree is carried over from an earlier source.
            // The tree is built from a over the surface, whatever b is; only the distance is then
            // queried, not the path.
            SP sp(sm);
            sp.add_source_point(vs[size_t(a)]);
            sp.build_sequence_tree();
            benchmark::DoNotOptimize(sp.shortest_distance_to_source_points(vs[size_t(b)]).first);
        });
        Report(state, "cgal/" + std::to_string(state.range(0)), t);
    }
}

// The argument is the mesh id. One iteration is a whole pass over the pairs, so the library's own
// time column is the total of that pass and the per-path figures are in the counters.
BENCHMARK(BM_ExactDriver)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExactSweepAlone)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdgePath)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalExact)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nms per path, wall (thread CPU): median / 90th percentile\n");
    for (int id : {3, 4, 1, 2, 0}) {
        auto get = [&](const char* k) {
            auto it = g_results.find(std::string(k) + "/" + std::to_string(id));
            // A negative wall time marks a method that did not run on this mesh; the rows below
            // skip it.
            return it == g_results.end() ? Timing{-1, -1, -1, -1, {}, {}} : it->second;
        };
        std::printf("%s (%d faces)\n", MeshName(id), Get(id).mesh.GetFSize());
        const char* rows[][2] = {{"exact", "driver"}, {"alone", "exact sweep alone"}, {"edge", "edge path"}, {"cgal", "CGAL exact"}};
        for (auto& r : rows) {
            Timing t = get(r[0]);
            if (t.wall < 0) continue;
            std::printf("    %-18s %9.2f (%9.2f) / %9.2f (%9.2f)%s\n", r[1], t.wall, t.cpu, t.wall90, t.cpu90,
                        std::string(r[0]) == "cgal" ? (" on the first " + std::to_string(g_cgalPairs[id]) + " pairs").c_str()
                                                    : "");
        }
        // Against CGAL on the pairs CGAL ran.
        const Timing c = get("cgal");
        for (auto& r : {std::pair<const char*, const char*>{"exact", "driver"}, {"alone", "exact sweep"}}) {
            const Timing full = get(r.first);
            // Rejects both the -1 of a missing CGAL run and the 0 of an empty mesh, so no ratio is
            // formed from them.
            if (full.wall < 0 || c.wall <= 0) continue;
            const Timing d = FirstPairs(full, size_t(g_cgalPairs[id]));
            // Prints how many times longer CGAL took: 500 ms against 2 ms gives 1/250. Medians and
            // percentiles are divided as such, not pair by pair.
            std::printf("    %-11s / CGAL on its %d pairs: median 1/%.0f (CPU 1/%.0f), 90th percentile 1/%.0f (CPU 1/%.0f)\n",
                        r.second, g_cgalPairs[id], c.wall / d.wall, c.cpu / d.cpu, c.wall90 / d.wall90, c.cpu90 / d.cpu90);
        }
        if (g_driverSummary.count(id)) std::printf("    %s\n", g_driverSummary[id].c_str());
    }
    return 0;
}
