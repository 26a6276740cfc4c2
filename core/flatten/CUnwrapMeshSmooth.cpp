// Spring smoothing of the flattening engine.
#include <cmath>

#include "core/flatten/CUnwrapMesh.h"

namespace qorb {

void CUnwrapMesh::SurfaceSmoothBy2DPos() {
    FitWorkingRecords();
    const int V = GetVSize(), E = GetESize();
    const auto length2D = [&](int e) {
        const Pnt3 d = GetV(GetE(e).p(1)).Co2d() - GetV(GetE(e).p(0)).Co2d();
        return float(std::hypot(d.x, d.y));
    };
    float sum = 0;
    for (int e = 0; e < E; ++e) sum += length2D(e);
    const double mean = E > 0 ? double(sum / float(E)) : 0;
    for (ZVertX& x : m_VertX) x.Dis = Pnt3(0, 0, 0);
    const double stiffness = double(0.8f), damping = double(0.1f);
    for (int round = 0; round < 20; ++round) {
        for (ZVertX& x : m_VertX) x.Force = Pnt3(0, 0, 0);
        for (int e = 0; e < E; ++e) {
            const int A = GetE(e).p(0), B = GetE(e).p(1);
            Pnt3 d = GetV(B).Co2d() - GetV(A).Co2d();
            d.z = 0;
            const double l = double(float(d.GetLength()));
            const Pnt3 u = l <= 1e-6 ? Pnt3(1, 0, 0) : d / l;
            const bool boundary = GetE(e).GetFIdx(0) < 0 || GetE(e).GetFIdx(1) < 0;
            const double rest = boundary ? 0.7 * mean : mean;
            const Pnt3 force = u * (stiffness * (l - rest));
            m_VertX[A].Force = m_VertX[A].Force + force;
            m_VertX[B].Force = m_VertX[B].Force - force;
        }
        for (int v = 0; v < V; ++v) {
            if (IsBoundaryVertex(v) || GetV(v).GetAdjESize() == 0) continue;
            Pnt3 step = m_VertX[v].Force * damping;
            step.z = 0;
            float shortest = 0;
            bool first = true;
            for (int e : GetV(v).AdjE()) {
                if (e < 0 || e >= E) continue;
                const float l = length2D(e);
                if (first || l < shortest) shortest = l;
                first = false;
            }
            const double cap = 0.2 * double(shortest), len = step.GetLength();
            if (len > cap) step = len > 0 ? step * (cap / len) : Pnt3(0, 0, 0);
            GetV(v).Co2d() = GetV(v).Co2d() + step;
        }
    }
}

}  // namespace qorb
