#pragma once
// A closed sphere of 2 x segs x (rings - 1) faces (one vertex at each pole) with ripples of 2% of its
// radius, so that the shading varies: 1 000 000 or 200 256 faces, with normals and edge records.
#include <cmath>

#include "core/piece/CToyMesh.h"

namespace benchmesh {

inline const qorb::CToyMesh& RippledSphere(int faces) {
    static qorb::CToyMesh big, small;
    qorb::CToyMesh& m = faces > 500000 ? big : small;
    if (m.GetFSize()) return m;
    const int rings = faces > 500000 ? 501 : 225, segs = faces > 500000 ? 1000 : 447;
    auto vertex = [&](double th, double ph) {
        qorb::Pnt3 p(std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph));
        p = p * (150 * (1 + 0.02 * std::sin(p.x * 30) * std::sin(p.y * 30)));
        qorb::ZVert v;
        v.Co3d() = p;
        m.SetV(v);
    };
    vertex(0, 0);
    for (int i = 1; i < rings; ++i)
        for (int s = 0; s < segs; ++s) vertex(M_PI * i / rings, 2 * M_PI * s / segs);
    vertex(M_PI, 0);
    const int south = m.GetVSize() - 1;
    auto ring = [&](int i, int s) { return 1 + (i - 1) * segs + (s % segs); };
    auto face = [&](int a, int b, int c) {
        qorb::ZFace f;
        f.SetVertex(a, b, c);
        m.SetF(f);
    };
    for (int s = 0; s < segs; ++s) {
        face(0, ring(1, s + 1), ring(1, s));
        for (int i = 1; i + 1 < rings; ++i) {
            face(ring(i, s), ring(i, s + 1), ring(i + 1, s));
            face(ring(i, s + 1), ring(i + 1, s + 1), ring(i + 1, s));
        }
        face(south, ring(rings - 1, s), ring(rings - 1, s + 1));
    }
    m.ComputeNormals(true, true);
    m.CreateEdgeInfoOfMesh();
    return m;
}

}  // namespace benchmesh
