#pragma once
// Pieces for the analysis tests: loose edges without faces, grids whose pattern is a linear map of
// the model, and the public OFF meshes of CGAL's demo data.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/mesh/tests/MeshFixtures.h"
#include "core/piece/CToyMesh.h"
#include "testsupport/CgalDemoData.h"
#include "testsupport/TestHome.h"

namespace analysis_fixtures {

using namespace qorb;

// Separate edges (no faces): each pair is a model length and a pattern length along x.
inline CToyMesh LooseEdges(const std::vector<std::pair<double, double>>& lengths) {
    CToyMesh t;
    for (size_t i = 0; i < lengths.size(); ++i) {
        ZVert a, b;
        double y = 10.0 * double(i);
        a.Co3d() = Pnt3(0, y, 0);
        b.Co3d() = Pnt3(lengths[i].first, y, 0);
        a.Co2d() = Pnt3(0, y, 0);
        b.Co2d() = Pnt3(lengths[i].second, y, 0);
        int e = int(i);
        a.AddAdjE(e);
        b.AddAdjE(e);
        t.SetV(a);
        t.SetV(b);
        ZEdge edge;
        edge.SetIndex(2 * e, 2 * e + 1);
        t.SetE(edge);
    }
    return t;
}

// An n x m grid of unit squares starting at origin (two triangles each, diagonals along (1, 1));
// the pattern position of each vertex is map(model position).
struct GridBlock {
    int n, m;
    Pnt3 origin;
    std::function<Pnt3(const Pnt3&)> map;
};

inline CToyMesh Grids(const std::vector<GridBlock>& blocks) {
    meshfix::Soup s;
    std::vector<Pnt3> flat;
    for (const GridBlock& b : blocks) {
        int base = int(s.pts.size());
        for (int j = 0; j <= b.m; ++j)
            for (int i = 0; i <= b.n; ++i) {
                Pnt3 p = b.origin + Pnt3(i, j, 0);
                s.pts.push_back(p);
                flat.push_back(b.map ? b.map(p) : p);
            }
        for (int j = 0; j < b.m; ++j)
            for (int i = 0; i < b.n; ++i) {
                int a = base + j * (b.n + 1) + i, c = a + b.n + 2;
                s.tris.push_back({a, a + 1, c});
                s.tris.push_back({a, c, c - 1});
            }
    }
    CToyMesh t(meshfix::Build(s));
    for (int v = 0; v < t.GetVSize(); ++v) t.GetV(v).Co2d() = flat[size_t(v)];
    return t;
}

inline CToyMesh Grid(int n, int m, std::function<Pnt3(const Pnt3&)> map = nullptr) {
    return Grids({{n, m, Pnt3(), std::move(map)}});
}

inline bool Finite(double x) { return std::isfinite(x); }

// The named meshes of CGAL's demo data, unpacked into a private folder; empty soups when the
// package is not installed.
inline std::vector<meshfix::Soup> CgalMeshes(const std::vector<std::string>& names) {
    std::vector<meshfix::Soup> out(names.size());
    if (!corvane::testing::HaveCgalDemoData()) return out;
    corvane::testing::ScopedHome home;
    if (!corvane::testing::ExtractCgalDemoMeshes(home.path(), names)) return out;
    for (size_t i = 0; i < names.size(); ++i)
        out[i] = meshfix::ReadOff(corvane::testing::CgalDemoMesh(home.path(), names[i]).string());
    return out;
}

// CGAL's elephant cut open: its faces whose centre lies below 0.4 of its height, the legs open at the
// cut, with curved and sharp stretches of boundary (all the points kept). Empty when the demo data is
// not installed.
inline meshfix::Soup CgalElephantCutOpen() {
    const std::vector<meshfix::Soup> soups = CgalMeshes({"elephant.off"});
    const meshfix::Soup& full = soups[0];
    meshfix::Soup part;
    if (full.tris.empty()) return part;
    double lo = 1e300, hi = -1e300;
    for (const Pnt3& p : full.pts) {
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
    }
    const double cut = lo + 0.4 * (hi - lo);
    part.pts = full.pts;
    for (const auto& f : full.tris)
        if ((full.pts[f[0]].y + full.pts[f[1]].y + full.pts[f[2]].y) / 3 < cut) part.tris.push_back(f);
    return part;
}

}  // namespace analysis_fixtures
