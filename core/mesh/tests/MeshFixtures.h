#pragma once
// Meshes made in code for the mesh tests and benchmarks, and a small reader of OFF files (the public
// test meshes), fan-triangulating polygons.
#include "core/mesh/ZBaseMesh.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace meshfix {

using qorb::Pnt3;
using qorb::ZBaseMesh;

struct Soup {
    std::vector<Pnt3> pts;
    std::vector<std::array<int, 3>> tris;
};

inline ZBaseMesh Build(const Soup& s, bool topology = true) {
    ZBaseMesh m;
    m.SetVSize(int(s.pts.size()));
    for (size_t i = 0; i < s.pts.size(); ++i) m.GetV(int(i)).Co3d() = s.pts[i];
    m.SetFSize(int(s.tris.size()));
    for (size_t i = 0; i < s.tris.size(); ++i) m.GetF(int(i)).SetVertex(s.tris[i][0], s.tris[i][1], s.tris[i][2]);
    if (topology) {
        m.CreateEdgeInfoOfMesh();
        m.ComputeNormals(false, true);
        m.SetBoundaryFlag(0, 0, 0);
    }
    return m;
}

// (0,1,2) and (2,1,3): the unit square split along 1-2.
inline Soup TwoTriangles() {
    return {{Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(0, 1, 0), Pnt3(1, 1, 0)}, {{{0, 1, 2}}, {{2, 1, 3}}}};
}

// Unit cube [0,1]^3, 12 triangles, counter-clockwise seen from outside. Vertex 0 is (0,0,0).
inline Soup Cube() {
    Soup s;
    for (int i = 0; i < 8; ++i) s.pts.push_back(Pnt3(i & 1, (i >> 1) & 1, (i >> 2) & 1));
    const int q[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (auto& f : q) {
        s.tris.push_back({f[0], f[1], f[2]});
        s.tris.push_back({f[0], f[2], f[3]});
    }
    return s;
}

// A regular flat fan of n triangles around vertex 0 at the origin.
inline Soup FlatFan(int n) {
    Soup s;
    s.pts.push_back(Pnt3(0, 0, 0));
    for (int i = 0; i < n; ++i) {
        double a = 2 * M_PI * i / n;
        s.pts.push_back(Pnt3(std::cos(a), std::sin(a), 0));
    }
    for (int i = 0; i < n; ++i) s.tris.push_back({0, 1 + i, 1 + (i + 1) % n});
    return s;
}

// A sphere of radius r made from a cube whose faces are split into n x n squares of two triangles
// each (12 n^2 faces, 6 n^2 + 2 vertices), projected onto the sphere. Outward orientation.
inline Soup CubeSphere(int n, double r = 1.0) {
    Soup s;
    std::unordered_map<int64_t, int> ids;
    auto key = [n](int i, int j, int k) { return (int64_t(i) * (n + 1) + j) * (n + 1) + k; };
    auto vid = [&](int i, int j, int k) {
        auto [it, added] = ids.emplace(key(i, j, k), int(s.pts.size()));
        if (added) {
            Pnt3 p(2.0 * i / n - 1, 2.0 * j / n - 1, 2.0 * k / n - 1);
            s.pts.push_back(p * (r / p.GetLength()));
        }
        return it->second;
    };
    // Each cube face: a fixed axis at 0 or n, two running axes (u, v) with u x v pointing outward.
    struct FaceDef { int fixed, val, u, v; };
    const FaceDef defs[6] = {{0, n, 1, 2}, {0, 0, 2, 1}, {1, n, 2, 0}, {1, 0, 0, 2}, {2, n, 0, 1}, {2, 0, 1, 0}};
    for (const FaceDef& d : defs)
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b) {
                auto at = [&](int da, int db) {
                    int c[3];
                    c[d.fixed] = d.val;
                    c[d.u] = a + da;
                    c[d.v] = b + db;
                    return vid(c[0], c[1], c[2]);
                };
                int p00 = at(0, 0), p10 = at(1, 0), p11 = at(1, 1), p01 = at(0, 1);
                s.tris.push_back({p00, p10, p11});
                s.tris.push_back({p00, p11, p01});
            }
    return s;
}

// OFF reader: vertices and polygons (fan-triangulated). Empty soup when the file cannot be read.
inline Soup ReadOff(const std::string& path) {
    Soup s;
    std::ifstream in(path);
    std::string word;
    auto next = [&]() {
        while (in >> word) {
            if (word[0] == '#') {
                std::getline(in, word);
                continue;
            }
            return true;
        }
        return false;
    };
    if (!next() || word != "OFF") return {};
    next();
    int nv = std::stoi(word);
    next();
    int nf = std::stoi(word);
    next();
    for (int i = 0; i < nv; ++i) {
        double c[3];
        for (double& x : c) {
            next();
            x = std::stod(word);
        }
        s.pts.push_back(Pnt3(c[0], c[1], c[2]));
    }
    for (int i = 0; i < nf; ++i) {
        next();
        int k = std::stoi(word);
        std::vector<int> poly(static_cast<size_t>(k));
        for (int& v : poly) {
            next();
            v = std::stoi(word);
        }
        std::string rest;
        std::getline(in, rest);  // optional colour
        for (int j = 1; j + 1 < k; ++j) s.tris.push_back({poly[0], poly[size_t(j)], poly[size_t(j) + 1]});
    }
    return s;
}

} // namespace meshfix
