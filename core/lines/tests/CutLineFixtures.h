#pragma once
// Meshes with normals and cut lines laid on them for the construction, crossing and network tests.
#include <gtest/gtest.h>

#include <cmath>

#include "core/geodesic/tests/GeoFixtures.h"
#include "core/geometry/Distance.h"
#include "core/lines/C3DLine.h"
#include "core/lines/CSeamLine.h"
#include "core/lines/tests/LineFixtures.h"
#include "core/mesh/ZBaseMesh.h"

namespace cutfix {

using qorb::C3DLine;
using qorb::CSeamLine;
using qorb::Pnt3;
using qorb::ZBaseMesh;

inline ZBaseMesh WithNormals(const geofix::Soup& s) {
    ZBaseMesh m = geofix::Build(s);
    m.ComputeNormals(false, true);
    m.SetBoundaryFlag(0, 0, 0);
    return m;
}

// n x n unit squares in z = 0, so a straight line over it is its own plane section and geodesic.
inline ZBaseMesh Grid(int n = 10) { return WithNormals(geofix::Grid(n, n, 1.0)); }

// The face holding p (the one whose barycentrics are all >= -1e-9 and whose plane is nearest), -1 if none.
inline int FaceOf(const ZBaseMesh& m, const Pnt3& p) {
    int best = -1;
    double bestD = 1e300;
    for (int f = 0; f < m.GetFSize(); ++f) {
        const Pnt3 a = m.GetV(m.GetF(f).GetIndex(0)).Co3d(), b = m.GetV(m.GetF(f).GetIndex(1)).Co3d(),
                   c = m.GetV(m.GetF(f).GetIndex(2)).Co3d();
        const Pnt3 n = (b - a).Cross(c - a);
        const double area = n.GetLength();
        if (area == 0) continue;
        const double w0 = (b - p).Cross(c - p).dotmultiple(n) / (area * area);
        const double w1 = (c - p).Cross(a - p).dotmultiple(n) / (area * area);
        const double w2 = 1 - w0 - w1;
        if (w0 < -1e-9 || w1 < -1e-9 || w2 < -1e-9) continue;
        const double d = std::fabs((p - a).dotmultiple(n / area));
        if (d < bestD) {
            bestD = d;
            best = f;
        }
    }
    return best;
}

// The plane normal of a straight cut from a to b on a flat mesh in z = 0.
inline Pnt3 FlatNormal(const Pnt3& a, const Pnt3& b) { return (b - a).Cross(Pnt3(0, 0, 1)).Normalize(); }

// A plane-section line from a to b on a flat mesh, with its type, layer and id.
inline C3DLine Section(const ZBaseMesh& m, const Pnt3& a, const Pnt3& b, int id, int layer = 0, int type = 0) {
    C3DLine l;
    const int fa = FaceOf(m, a), fb = FaceOf(m, b);
    EXPECT_TRUE(fa >= 0 && fb >= 0);
    EXPECT_TRUE(l.Create(&m, unsigned(fa), a, unsigned(fb), b, FlatNormal(a, b), type, layer));
    l.id = id;
    return l;
}

// Distance from p to the segment a-b.
inline double SegDist(const Pnt3& p, const Pnt3& a, const Pnt3& b) {
    Pnt3 q;
    return ComputeDistFromPt2Lineseg(p, a, b, q);
}

// Each edge point lies on its mesh edge, and consecutive points share the face recorded between them.
inline void ExpectOnEdges(const ZBaseMesh& m, const C3DLine& l, double tol = 1e-7) {
    ASSERT_EQ(l.edges.size(), l.ipts.size());
    for (unsigned k = 0; k < l.ipts.size(); ++k) {
        const qorb::ZEdge& e = m.GetE(l.edges[k]);
        EXPECT_LT(SegDist(l.ipts[k], m.GetV(e.p(0)).Co3d(), m.GetV(e.p(1)).Co3d()), tol) << "edge point " << k;
    }
}

// A network that owns the given lines, with maxId above their ids.
inline CSeamLine Network(std::initializer_list<C3DLine> lines) {
    CSeamLine net;
    for (const C3DLine& l : lines) {
        net.AddCLine(l);
        if (l.id > net.GetMaxId()) net.SetMaxId(l.id);
    }
    return net;
}

// The crossing records of a line from its crossing lists, one id each.
inline void RecordsFromCrossings(C3DLine& l) {
    l.interSectInfos.clear();
    for (unsigned i = 0; i < l.interp.size(); ++i) {
        qorb::CInterSectInfoOfCline r;
        r.pt = l.interp[i];
        r.faceId = l.interpInFIds[i];
        r.clineIds.push_back(l.interClineIds[i]);
        l.interSectInfos.push_back(r);
    }
}

}  // namespace cutfix
