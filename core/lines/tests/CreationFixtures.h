#pragma once
// Meshes for the line creation tests: a flat grid, a closed tube and a cube sphere.
#include <cmath>

#include "core/lines/C3DLine.h"
#include "core/lines/CSeamLine.h"
#include "core/mesh/ZBaseMesh.h"
#include "core/mesh/tests/MeshFixtures.h"

namespace creafix {

using qorb::C3DLine;
using qorb::CSeamLine;
using qorb::cvector;
using qorb::Pnt3;
using qorb::ZBaseMesh;

// nx x ny unit squares in z = 0, normals +z. Square (i, j) holds faces 2 (j nx + i) (lower right)
// and 2 (j nx + i) + 1 (upper left).
inline meshfix::Soup GridSoup(int nx, int ny, double size = 1.0) {
    meshfix::Soup s;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) s.pts.push_back(Pnt3(i * size, j * size, 0));
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            int v00 = j * (nx + 1) + i, v10 = v00 + 1, v01 = v00 + nx + 1, v11 = v01 + 1;
            s.tris.push_back({v00, v10, v11});
            s.tris.push_back({v00, v11, v01});
        }
    return s;
}
inline ZBaseMesh Grid(int nx, int ny, double size = 1.0) { return meshfix::Build(GridSoup(nx, ny, size)); }
inline int GridFace(int nx, int i, int j, bool upper) { return 2 * (j * nx + i) + (upper ? 1 : 0); }

// A closed tube around the z axis: k sides of radius r, rings at z = 0 .. h (rows + 1 rings), capped
// by a centre vertex at each end. Outward normals.
inline meshfix::Soup TubeSoup(int k, int rows, double r = 1.0, double h = 2.0) {
    meshfix::Soup s;
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i < k; ++i) {
            double a = 2 * M_PI * (i + 0.5 * (j % 2)) / k;
            s.pts.push_back(Pnt3(r * std::cos(a), r * std::sin(a), h * j / rows));
        }
    const int bottom = int(s.pts.size()), top = bottom + 1;
    s.pts.push_back(Pnt3(0, 0, 0));
    s.pts.push_back(Pnt3(0, 0, h));
    auto v = [k](int i, int j) { return j * k + ((i % k) + k) % k; };
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < k; ++i) {
            if (j % 2 == 0) {
                s.tris.push_back({v(i, j), v(i + 1, j), v(i, j + 1)});
                s.tris.push_back({v(i + 1, j), v(i + 1, j + 1), v(i, j + 1)});
            } else {
                s.tris.push_back({v(i, j), v(i + 1, j + 1), v(i, j + 1)});
                s.tris.push_back({v(i, j), v(i + 1, j), v(i + 1, j + 1)});
            }
        }
    for (int i = 0; i < k; ++i) {
        s.tris.push_back({bottom, v(i + 1, 0), v(i, 0)});
        s.tris.push_back({top, v(i, rows), v(i + 1, rows)});
    }
    return s;
}
inline ZBaseMesh Tube(int k, int rows, double r = 1.0, double h = 2.0) {
    return meshfix::Build(TubeSoup(k, rows, r, h));
}

inline Pnt3 Centroid(const ZBaseMesh& m, int f) {
    return (m.GetV(m.GetF(f).GetIndex(0)).Co3d() + m.GetV(m.GetF(f).GetIndex(1)).Co3d() +
            m.GetV(m.GetF(f).GetIndex(2)).Co3d()) /
           3.0;
}

// The first face whose centroid is nearest p.
inline int NearestFace(const ZBaseMesh& m, const Pnt3& p) {
    int best = -1;
    double d = 1e300;
    for (int f = 0; f < m.GetFSize(); ++f) {
        double e = (Centroid(m, f) - p).SquareMagnitude();
        if (e < d) d = e, best = f;
    }
    return best;
}

// Every edge point lies on its edge and on the plane, and consecutive crossed edges share the listed
// crossed face.
inline ::testing::AssertionResult Consistent(const ZBaseMesh& m, const C3DLine& l, const Pnt3& n, const Pnt3& s) {
    if (l.ipts.size() != l.edges.size()) return ::testing::AssertionFailure() << "ipts/edges differ";
    for (unsigned k = 0; k < l.ipts.size(); ++k) {
        const qorb::ZEdge& e = m.GetE(l.edges[k]);
        Pnt3 a = m.GetV(e.GetIndex(0)).Co3d(), b = m.GetV(e.GetIndex(1)).Co3d();
        double off = ((l.ipts[k] - a).Cross(b - a)).GetLength();
        if (off > 1e-9) return ::testing::AssertionFailure() << "point " << k << " off its edge";
        if (std::fabs(n.dotmultiple(l.ipts[k] - s)) > 1e-6) return ::testing::AssertionFailure() << "off plane";
    }
    for (unsigned k = 0; k + 1 < l.edges.size() && k < l.ifs.size(); ++k)
        if (m.GetEdgeIdByEdge(l.edges[k], l.edges[k + 1]) != l.ifs[k])
            return ::testing::AssertionFailure() << "face " << k << " wrong";
    return ::testing::AssertionSuccess();
}

}  // namespace creafix
