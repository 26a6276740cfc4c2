#pragma once
// A closed sphere as a triangle mesh (poles as rings of zero radius): rings x segments x 2 faces with
// normals, for drawing tests and benchmarks.
#include <cmath>

#include "core/mesh/ZBaseMesh.h"

namespace corvane::testing {

inline void AddSphere(qorb::ZBaseMesh& m, const qorb::Pnt3& c, double r, int rings, int segs) {
    const int base = m.GetVSize();
    for (int i = 0; i <= rings; ++i)
        for (int s = 0; s < segs; ++s) {
            const double th = M_PI * i / rings, ph = 2 * M_PI * s / segs;
            qorb::ZVert v;
            v.Co3d() = c + qorb::Pnt3(r * std::sin(th) * std::cos(ph), r * std::cos(th), r * std::sin(th) * std::sin(ph));
            m.SetV(v);
        }
    for (int i = 0; i < rings; ++i)
        for (int s = 0; s < segs; ++s) {
            const int a = base + i * segs + s, b = base + i * segs + (s + 1) % segs, d = a + segs, e = b + segs;
            qorb::ZFace f, g;
            f.SetVertex(a, d, b);
            g.SetVertex(b, d, e);
            m.SetF(f);
            m.SetF(g);
        }
    m.ComputeNormals(true, true);
}

}  // namespace corvane::testing
