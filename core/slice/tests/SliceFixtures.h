#pragma once
// Meshes for the slicing tests beyond the shared mesh fixtures: a flat grid, an open or capped
// cylinder and a torus, and checks that a section is a walk over the mesh.
#include "core/mesh/tests/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace slicefix {

using meshfix::Soup;
using qorb::cvector;
using qorb::Pnt3;
using qorb::ZBaseMesh;

// nx x ny squares on [0,w] x [0,h] at z = 0, two triangles each.
inline Soup Grid(int nx, int ny, double w, double h) {
    Soup s;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) s.pts.push_back(Pnt3(w * i / nx, h * j / ny, 0));
    auto id = [nx](int i, int j) { return j * (nx + 1) + i; };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            s.tris.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1)});
            s.tris.push_back({id(i, j), id(i + 1, j + 1), id(i, j + 1)});
        }
    return s;
}

// Radius r around the z axis from z0 to z1, n around and m along; caps fan to their centres.
inline Soup Cylinder(double r, double z0, double z1, int n, int m, bool caps) {
    Soup s;
    for (int j = 0; j <= m; ++j)
        for (int i = 0; i < n; ++i) {
            double a = 2 * M_PI * i / n;
            s.pts.push_back(Pnt3(r * std::cos(a), r * std::sin(a), z0 + (z1 - z0) * j / m));
        }
    auto id = [n](int i, int j) { return j * n + (i % n); };
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i) {
            s.tris.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1)});
            s.tris.push_back({id(i, j), id(i + 1, j + 1), id(i, j + 1)});
        }
    if (caps) {
        int bottom = int(s.pts.size()), top = bottom + 1;
        s.pts.push_back(Pnt3(0, 0, z0));
        s.pts.push_back(Pnt3(0, 0, z1));
        for (int i = 0; i < n; ++i) {
            s.tris.push_back({bottom, id(i + 1, 0), id(i, 0)});
            s.tris.push_back({top, id(i, m), id(i + 1, m)});
        }
    }
    return s;
}

// Ring radius R, tube radius r, nu segments around the ring and nv around the tube.
inline Soup Torus(double R, double r, int nu, int nv) {
    Soup s;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            double u = 2 * M_PI * i / nu, v = 2 * M_PI * j / nv;
            s.pts.push_back(Pnt3((R + r * std::cos(v)) * std::cos(u), (R + r * std::cos(v)) * std::sin(u), r * std::sin(v)));
        }
    auto id = [nu, nv](int i, int j) { return (i % nu) * nv + (j % nv); };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            s.tris.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1)});
            s.tris.push_back({id(i, j), id(i + 1, j + 1), id(i, j + 1)});
        }
    return s;
}

inline double Value(const Pnt3& P, const Pnt3& N, const Pnt3& X) { return N.dotmultiple(X - P); }

// A face whose corners lie on both sides of the plane.
inline int CrossedFace(const ZBaseMesh& m, const Pnt3& P, const Pnt3& N) {
    for (int f = 0; f < m.GetFSize(); ++f) {
        double lo = 1e300, hi = -1e300;
        for (int k = 0; k < 3; ++k) {
            double d = Value(P, N, m.GetV(m.GetF(f).GetIndex(k)).Co3d());
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        if (lo < -1e-3 && hi > 1e-3) return f;
    }
    return -1;
}

inline double DistToSegment(const Pnt3& p, const Pnt3& a, const Pnt3& b) {
    Pnt3 ab = b - a;
    double t = ab.SquareMagnitude() > 0 ? (p - a).dotmultiple(ab) / ab.SquareMagnitude() : 0;
    t = std::fmax(0.0, std::fmin(1.0, t));
    return (p - (a + ab * t)).GetLength();
}

// Point i lies on edge i and on the plane; consecutive edges share a face.
inline void ExpectWalkOnMesh(const ZBaseMesh& m, const cvector<Pnt3>& pts, const cvector<int>& edges, const Pnt3& P,
                             const Pnt3& N, double tol) {
    ASSERT_EQ(pts.size(), edges.size());
    for (unsigned i = 0; i < pts.size(); ++i) {
        const qorb::ZEdge& e = m.GetE(edges[int(i)]);
        EXPECT_LT(DistToSegment(pts[int(i)], m.GetV(e.GetIndex(0)).Co3d(), m.GetV(e.GetIndex(1)).Co3d()), 1e-9) << i;
        EXPECT_LT(std::fabs(Value(P, N, pts[int(i)])), tol) << i;
        if (i > 0 && edges[int(i)] != edges[int(i) - 1]) {
            EXPECT_NE(m.GetEdgeIdByEdge(edges[int(i)], edges[int(i) - 1]), -1) << "jump at " << i;
        }
    }
}

} // namespace slicefix
