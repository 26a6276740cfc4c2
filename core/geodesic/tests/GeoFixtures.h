#pragma once
// Meshes made in code for the geodesic tests and benchmark, and a reader of the public OFF meshes.
#include "core/mesh/ZBaseMesh.h"
#include "testsupport/CgalDemoData.h"
#include "testsupport/TestHome.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace geofix {

using qorb::Pnt3;
using qorb::ZBaseMesh;

struct Soup {
    std::vector<Pnt3> pts;
    std::vector<std::array<int, 3>> tris;
};

inline ZBaseMesh Build(const Soup& s) {
    ZBaseMesh m;
    m.SetVSize(int(s.pts.size()));
    for (size_t i = 0; i < s.pts.size(); ++i) m.GetV(int(i)).Co3d() = s.pts[i];
    m.SetFSize(int(s.tris.size()));
    for (size_t i = 0; i < s.tris.size(); ++i) m.GetF(int(i)).SetVertex(s.tris[i][0], s.tris[i][1], s.tris[i][2]);
    m.CreateEdgeInfoOfMesh();
    return m;
}

// nx x ny squares of size h in the plane z = 0, each split along alternating diagonals; vertex
// (i, j) has id j * (nx + 1) + i.
inline Soup Grid(int nx, int ny, double h = 1.0, double jitter = 0, unsigned seed = 1) {
    Soup s;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-jitter, jitter);
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            bool inner = i > 0 && j > 0 && i < nx && j < ny;
            s.pts.push_back(Pnt3(h * (i + (inner ? u(rng) : 0)), h * (j + (inner ? u(rng) : 0)), 0));
        }
    auto id = [nx](int i, int j) { return j * (nx + 1) + i; };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            int a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
            if ((i + j) % 2 == 0) {
                s.tris.push_back({a, b, c});
                s.tris.push_back({a, c, d});
            } else {
                s.tris.push_back({a, b, d});
                s.tris.push_back({b, c, d});
            }
        }
    return s;
}

// The surface of the box [0,sx] x [0,sy] x [0,sz], each face an n x n grid (12 n^2 triangles).
// With radius > 0 the points are projected onto a sphere of that radius about the box centre, and
// `bump` adds a smooth radial ripple.
inline Soup BoxSurface(int n, double sx, double sy, double sz, double radius = 0, double bump = 0) {
    Soup s;
    std::map<std::array<int, 3>, int> ids;
    Pnt3 c(sx / 2, sy / 2, sz / 2);
    auto vid = [&](int i, int j, int k) {
        std::array<int, 3> key{i, j, k};
        auto it = ids.find(key);
        if (it != ids.end()) return it->second;
        Pnt3 p(sx * i / n, sy * j / n, sz * k / n);
        if (radius > 0) {
            Pnt3 d = (p - c).Normalize();
            double r = radius * (1 + bump * std::sin(5 * d.x) * std::sin(4 * d.y + 1) * std::sin(3 * d.z + 2));
            p = c + d * r;
        }
        int id = int(s.pts.size());
        s.pts.push_back(p);
        ids.emplace(key, id);
        return id;
    };
    struct FaceDef { int fixed, val, u, v; };
    const FaceDef defs[6] = {{0, n, 1, 2}, {0, 0, 2, 1}, {1, n, 2, 0}, {1, 0, 0, 2}, {2, n, 0, 1}, {2, 0, 1, 0}};
    for (const FaceDef& d : defs)
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b) {
                auto at = [&](int da, int db) {
                    int q[3];
                    q[d.fixed] = d.val;
                    q[d.u] = a + da;
                    q[d.v] = b + db;
                    return vid(q[0], q[1], q[2]);
                };
                int p00 = at(0, 0), p10 = at(1, 0), p11 = at(1, 1), p01 = at(0, 1);
                if ((a + b) % 2 == 0) {
                    s.tris.push_back({p00, p10, p11});
                    s.tris.push_back({p00, p11, p01});
                } else {
                    s.tris.push_back({p00, p10, p01});
                    s.tris.push_back({p10, p11, p01});
                }
            }
    return s;
}

inline Soup Sphere(int n, double r = 1.0, double bump = 0) { return BoxSurface(n, 2, 2, 2, r, bump); }
inline Soup Cube(int n, double size = 1.0) { return BoxSurface(n, size, size, size); }

// Torus with tube radius r about a circle of radius R; nu x nv quads split in two.
inline Soup Torus(int nu, int nv, double R = 2.0, double r = 0.8) {
    Soup s;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            double u = 2 * M_PI * i / nu, v = 2 * M_PI * j / nv;
            s.pts.push_back(Pnt3((R + r * std::cos(v)) * std::cos(u), (R + r * std::cos(v)) * std::sin(u), r * std::sin(v)));
        }
    auto id = [nu, nv](int i, int j) { return ((i % nu + nu) % nu) * nv + (j % nv + nv) % nv; };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            int a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
            s.tris.push_back({a, b, c});
            s.tris.push_back({a, c, d});
        }
    return s;
}

// OFF reader, polygons fan-triangulated; empty when the text cannot be read.
inline Soup ReadOffText(std::istream& in) {
    Soup s;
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
    try {
        next();
        int nv = std::stoi(word);
        next();
        int nf = std::stoi(word);
        next();
        for (int i = 0; i < nv; ++i) {
            double c[3];
            for (double& x : c) {
                if (!next()) return {};
                x = std::stod(word);
            }
            s.pts.push_back(Pnt3(c[0], c[1], c[2]));
        }
        for (int i = 0; i < nf; ++i) {
            if (!next()) return {};
            int k = std::stoi(word);
            std::vector<int> poly(size_t(k > 0 ? k : 0));
            for (int& v : poly) {
                if (!next()) return {};
                v = std::stoi(word);
            }
            std::string rest;
            std::getline(in, rest);
            for (int j = 1; j + 1 < k; ++j) s.tris.push_back({poly[0], poly[size_t(j)], poly[size_t(j) + 1]});
        }
    } catch (...) {
        return {};
    }
    return s;
}

inline Soup ReadOff(const std::string& path) {
    std::ifstream in(path);
    return ReadOffText(in);
}

// A mesh of CGAL's demo data, read out of the Debian package's archive (empty when not installed).
inline Soup ReadCgalDemoOff(const std::string& name) {
    if (!corvane::testing::HaveCgalDemoData()) return {};
    corvane::testing::ScopedHome home;
    if (!corvane::testing::ExtractCgalDemoMeshes(home.path(), {name + ".off"})) return {};
    return ReadOff(corvane::testing::CgalDemoMesh(home.path(), name + ".off").string());
}

// OFF mesh of the assimp-testmodels package (empty when not installed).
inline Soup ReadAssimpOff(const std::string& name) { return ReadOff("/usr/share/assimp/models/OFF/" + name + ".off"); }

// The Stanford bunny of the npm package `bunny` (1.0.1, public domain), written out as OFF into the
// test data.
inline Soup ReadBunny() {
#ifdef CORVANE_TEST_DATA
    return ReadOff(std::string(CORVANE_TEST_DATA) + "/bunny.off");
#else
    return {};
#endif
}

// Corners at the same coordinates made one vertex (files that repeat a vertex per face or per
// normal), and faces that lose a corner by it dropped.
inline Soup Weld(const Soup& in) {
    Soup s;
    std::map<std::array<double, 3>, int> ids;
    std::vector<int> map(in.pts.size());
    for (size_t i = 0; i < in.pts.size(); ++i) {
        std::array<double, 3> key{in.pts[i].x, in.pts[i].y, in.pts[i].z};
        auto it = ids.emplace(key, int(s.pts.size()));
        if (it.second) s.pts.push_back(in.pts[i]);
        map[i] = it.first->second;
    }
    for (const auto& t : in.tris) {
        std::array<int, 3> w{map[size_t(t[0])], map[size_t(t[1])], map[size_t(t[2])]};
        if (w[0] != w[1] && w[1] != w[2] && w[0] != w[2]) s.tris.push_back(w);
    }
    return s;
}

// The mesh as the program loads a model: centred and scaled by its height (InitMesh), with edges.
inline ZBaseMesh BuildLoaded(const Soup& soup) {
    const Soup s = Weld(soup);
    ZBaseMesh m;
    m.SetVSize(int(s.pts.size()));
    for (size_t i = 0; i < s.pts.size(); ++i) m.GetV(int(i)).Co3d() = s.pts[i];
    m.SetFSize(int(s.tris.size()));
    for (size_t i = 0; i < s.tris.size(); ++i) m.GetF(int(i)).SetVertex(s.tris[i][0], s.tris[i][1], s.tris[i][2]);
    Pnt3 centre;
    m.InitMesh(true, centre, true, false);
    return m;
}

} // namespace geofix
