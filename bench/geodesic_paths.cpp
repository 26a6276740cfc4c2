// Point-to-point geodesics on a 10 000-face and a 100 000-face mesh: median time per path of the
// driver's exact sweep (what a cut line costs), of the edge-graph path, and of CGAL's exact
// algorithm on the first 10 pairs, all in one run.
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

template <class F>
double MedianMs(const Problem& p, size_t count, F run) {
    std::vector<double> ms;
    for (size_t i = 0; i < count && i < p.pairs.size(); ++i) {
        auto t0 = Clock::now();
        run(p.pairs[i].first, p.pairs[i].second);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return Median(ms);
}

std::map<std::string, double> g_results;

void Report(benchmark::State& state, const std::string& key, double ms) {
    state.counters["median_ms_per_path"] = ms;
    g_results[key] = ms;
}

void BM_ExactDriver(benchmark::State& state) {
    Problem& p = Get(int(state.range(0)));
    int found = 0, exact = 0;
    for (auto _ : state) {
        found = exact = 0;
        double ms = MedianMs(p, p.pairs.size(), [&](int a, int b) {
            CDsweepMmpPtPath d;
            d.SetData(&p.mesh, a, b);
            d.DoDSweep();
            found += d.IsSweepSuccess();
            exact += d.GetPathResult() == CDsweepMmp::kExact;
        });
        Report(state, "exact/" + std::to_string(state.range(0)), ms);
    }
    state.counters["found"] = found;
    state.counters["exact"] = exact;
}

void BM_EdgePath(benchmark::State& state) {
    Problem& p = Get(int(state.range(0)));
    for (auto _ : state) {
        double ms = MedianMs(p, p.pairs.size(), [&](int a, int b) {
            CShortestPath sp(&p.mesh, a, b);
            sp.DoDSweep();
            benchmark::DoNotOptimize(sp.GetShortestPathLength());
        });
        Report(state, "edge/" + std::to_string(state.range(0)), ms);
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
        double ms = MedianMs(p, 10, [&](int a, int b) {
            SP sp(sm);
            sp.add_source_point(vs[size_t(a)]);
            sp.build_sequence_tree();
            benchmark::DoNotOptimize(sp.shortest_distance_to_source_points(vs[size_t(b)]).first);
        });
        Report(state, "cgal/" + std::to_string(state.range(0)), ms);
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
    std::printf("\nmedian ms per path     exact sweep   edge path   CGAL exact (first 10)\n");
    for (int faces : {10000, 100000}) {
        auto get = [&](const char* k) {
            auto it = g_results.find(std::string(k) + "/" + std::to_string(faces));
            return it == g_results.end() ? -1.0 : it->second;
        };
        std::printf("%7d faces (%6d)   %10.2f  %10.2f  %10.2f\n", faces, Get(faces).mesh.GetFSize(), get("exact"),
                    get("edge"), get("cgal"));
    }
    return 0;
}
