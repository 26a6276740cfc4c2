#pragma once
// A CGAL demo mesh as an OBJ file of ours: read from its OFF file with CGAL, optionally subdivided by
// Loop's scheme, scaled about its box centre to a box diagonal of `diagonal` units, and written with
// every coordinate exact (%.17g), so that the mesh an importer reads back and the CGAL mesh kept
// beside it are the same triangles in the same order.
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/subdivision_method_3.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/CgalDemoData.h"

namespace corvane::testing {

using DemoKernel = CGAL::Simple_cartesian<double>;
using DemoMesh = CGAL::Surface_mesh<DemoKernel::Point_3>;

// Fills sm and writes objPath; false when the archive, the mesh or the file is not there.
inline bool MakeCgalDemoObj(const std::filesystem::path& dir, const std::string& name, int loopSteps,
                            double diagonal, DemoMesh& sm, std::filesystem::path& objPath) {
    if (!HaveCgalDemoData() || !ExtractCgalDemoMeshes(dir, {name})) return false;
    // The OFF text read here (CGAL's own reader warns under the optimiser): counts, points, then
    // polygons split into fans.
    std::ifstream in(CgalDemoMesh(dir, name));
    std::string word;
    long nv = 0, nf = 0, ne = 0;
    if (!(in >> word) || word != "OFF" || !(in >> nv >> nf >> ne) || nv <= 0 || nf <= 0) return false;
    sm.clear();
    std::vector<DemoMesh::Vertex_index> vs;
    for (long i = 0; i < nv; ++i) {
        double x, y, z;
        if (!(in >> x >> y >> z)) return false;
        vs.push_back(sm.add_vertex(DemoKernel::Point_3(x, y, z)));
    }
    for (long i = 0; i < nf; ++i) {
        long n = 0;
        if (!(in >> n) || n < 3) return false;
        std::vector<long> c(static_cast<size_t>(n));
        for (long& k : c)
            if (!(in >> k) || k < 0 || k >= nv) return false;
        for (long k = 1; k + 1 < n; ++k)
            if (sm.add_face(vs[size_t(c[0])], vs[size_t(c[size_t(k)])], vs[size_t(c[size_t(k + 1)])]) ==
                DemoMesh::null_face())
                return false;
    }
    if (loopSteps > 0) CGAL::Subdivision_method_3::Loop_subdivision(sm, CGAL::parameters::number_of_iterations(loopSteps));
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (auto v : sm.vertices())
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], sm.point(v)[a]);
            hi[a] = std::max(hi[a], sm.point(v)[a]);
        }
    const double d = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                               (hi[2] - lo[2]) * (hi[2] - lo[2]));
    const double s = d > 0 ? diagonal / d : 1;
    for (auto v : sm.vertices()) {
        const auto& p = sm.point(v);
        sm.point(v) = DemoKernel::Point_3((p.x() - (lo[0] + hi[0]) / 2) * s, (p.y() - (lo[1] + hi[1]) / 2) * s,
                                          (p.z() - (lo[2] + hi[2]) / 2) * s);
    }
    objPath = dir / (std::filesystem::path(name).stem().string() + ".obj");
    FILE* f = std::fopen(objPath.c_str(), "w");
    if (!f) return false;
    // Vertices and faces in index order; Surface_mesh keeps its indices dense without removals.
    std::vector<int> at(sm.number_of_vertices() + sm.number_of_removed_vertices(), 0);
    int n = 0;
    for (auto v : sm.vertices()) {
        const auto& p = sm.point(v);
        std::fprintf(f, "v %.17g %.17g %.17g\n", p.x(), p.y(), p.z());
        at[v.idx()] = ++n;
    }
    for (auto fc : sm.faces()) {
        std::fprintf(f, "f");
        for (auto v : sm.vertices_around_face(sm.halfedge(fc))) std::fprintf(f, " %d", at[v.idx()]);
        std::fprintf(f, "\n");
    }
    return std::fclose(f) == 0;
}

}  // namespace corvane::testing
