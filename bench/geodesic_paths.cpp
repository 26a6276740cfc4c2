// Point-to-point geodesics on a 10 000-face and a 100 000-face mesh: median time per path of the
// driver's exact sweep (what a cut line costs), of the edge-graph path, and of CGAL's exact
// algorithm, all in one run. CGAL builds its whole sequence tree per source (minutes and gigabytes
// at 100 000 faces), so it runs on the first 10 pairs of the small mesh and the first pair of the
// large one. Times are wall-clock; the CPU time of the thread is printed beside them, since a busy
// machine inflates the former.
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
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Problem {
    qorb::ZBaseMesh mesh;
    std::vector<std::pair<int, int>> pairs;
};

// A rippled sphere (saddle vertices in the hollows) of about `faces` faces with 100 random pairs.
Problem& Get(int faces) {
    static std::map<int, Problem> cache;
    auto it = cache.find(faces);
    if (it != cache.end()) return it->second;
    int n = 1;
    while (12 * (n + 1) * (n + 1) <= faces) ++n;
    Problem& p = cache[faces];
    p.mesh = geofix::Build(geofix::Sphere(n, 100.0, 0.08));
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> pick(0, p.mesh.GetVSize() - 1);
    while (p.pairs.size() < 100) {
        int a = pick(rng), b = pick(rng);
        if (a != b) p.pairs.push_back({a, b});
    }
    return p;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec * 1e-6;
}

struct Timing {
    double wall = 0, cpu = 0;
};

template <class F>
Timing MedianMs(const Problem& p, size_t count, F run) {
    std::vector<double> wall, cpu;
    for (size_t i = 0; i < count && i < p.pairs.size(); ++i) {
        auto t0 = Clock::now();
        double c0 = ThreadCpuMs();
        run(p.pairs[i].first, p.pairs[i].second);
        cpu.push_back(ThreadCpuMs() - c0);
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return {Median(wall), Median(cpu)};
}

std::map<std::string, Timing> g_results;
std::map<int, std::string> g_driverSummary;
std::map<int, int> g_cgalPairs;

void Report(benchmark::State& state, const std::string& key, Timing t) {
    state.counters["median_ms_per_path"] = t.wall;
    state.counters["median_cpu_ms_per_path"] = t.cpu;
    g_results[key] = t;
}

// CGAL's pairs per mesh size: all 10 on the small mesh, one on the large one.
size_t CgalPairs(int faces) { return faces >= 50000 ? 1 : 10; }

void BM_ExactDriver(benchmark::State& state) {
    Problem& p = Get(int(state.range(0)));
    int found = 0, exact = 0;
    std::map<int, int> roads;
    std::vector<double> reverseWindows, forwardWindows;
    for (auto _ : state) {
        found = exact = 0;
        roads.clear();
        reverseWindows.clear();
        forwardWindows.clear();
        Timing t = MedianMs(p, p.pairs.size(), [&](int a, int b) {
            CDsweepMmpPtPath d;
            d.SetData(&p.mesh, a, b);
            d.DoDSweep();
            found += d.IsSweepSuccess();
            exact += d.GetPathResult() == CDsweepMmp::kExact;
            ++roads[d.GetRoad()];
            if (d.GetRoad() >= CDsweepMmpPtPath::kRoadGuided) reverseWindows.push_back(d.GetReverseSweep().GetPropagateWnd());
            forwardWindows.push_back(d.GetPropagateWnd());
        });
        Report(state, "exact/" + std::to_string(state.range(0)), t);
    }
    state.counters["found"] = found;
    state.counters["exact"] = exact;
    // Where the windows go: propagations per pass, and which road each pair took.
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "found %d/%zu (exact %d); roads direct %d, guided %d, reverse only %d, forward after failed "
                  "reverse %d, gave up %d; median windows: forward %.0f, reverse %.0f",
                  found, p.pairs.size(), exact, roads[CDsweepMmpPtPath::kRoadDirect], roads[CDsweepMmpPtPath::kRoadGuided],
                  roads[CDsweepMmpPtPath::kRoadReverseOnly], roads[CDsweepMmpPtPath::kRoadReverseFailedForward],
                  roads[CDsweepMmpPtPath::kRoadGaveUp], Median(forwardWindows), Median(reverseWindows));
    g_driverSummary[int(state.range(0))] = buf;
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
            SP sp(sm);
            sp.add_source_point(vs[size_t(a)]);
            sp.build_sequence_tree();
            benchmark::DoNotOptimize(sp.shortest_distance_to_source_points(vs[size_t(b)]).first);
        });
        Report(state, "cgal/" + std::to_string(state.range(0)), t);
    }
}

BENCHMARK(BM_ExactDriver)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdgePath)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalExact)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nmedian ms per path, wall (thread CPU)   exact sweep          edge path            CGAL exact\n");
    for (int faces : {10000, 100000}) {
        auto get = [&](const char* k) {
            auto it = g_results.find(std::string(k) + "/" + std::to_string(faces));
            return it == g_results.end() ? Timing{-1, -1} : it->second;
        };
        Timing e = get("exact"), g = get("edge"), c = get("cgal");
        std::printf("%7d faces (%6d)              %8.2f (%8.2f)  %8.2f (%8.2f)  %9.2f (%9.2f) on %d pair(s)\n", faces,
                    Get(faces).mesh.GetFSize(), e.wall, e.cpu, g.wall, g.cpu, c.wall, c.cpu, g_cgalPairs[faces]);
        if (g_driverSummary.count(faces)) std::printf("    %s\n", g_driverSummary[faces].c_str());
    }
    std::printf("CGAL runs on the first %zu pairs of the 10000-face mesh and the first %zu of the 100000-face mesh.\n",
                CgalPairs(10000), CgalPairs(100000));
    return 0;
}
