// Refinement of a flattened piece in 2D.
#include "core/flatten/RefineMesh.h"

#include <cmath>
#include <cstdlib>

#include "core/flatten/CUnwrapMesh.h"
#include "core/flatten/EdgeFlip.h"
#include "core/mesh/GeoAngles.h"

using qorb::CToyMesh;
using qorb::Pnt3;
using qorb::ZFace;

namespace {

// Improves the triangles of a flattened piece by changing edges and 2D positions. RefineMesh flips
// edges pass after pass through EdgeExchange, which weighs the valences of the four vertices
// around an edge, then averages the inner vertices once and hands the piece to the engine for
// smoothing. Flips come first because the averaging follows the edges they leave.
constexpr double kPi = 3.14159265358979323846;

bool IsBoundaryVertex(const CToyMesh& m, int v) { return m.GetV(v).GetAdjESize() != m.GetV(v).GetAdjFSize(); }

int IdealValence(const CToyMesh& m, int v) {
    if (!IsBoundaryVertex(m, v)) return 6;
    float s = 0;
    for (int f : m.GetV(v).AdjF()) s += CalcVert2DAngle(&m, f, v);
    // Angle in steps of 60 degrees, rounded, plus one: a straight border of 180 degrees gives 3
    // and so 4 edges. The result is at least 2, which Cost needs as its divisor.
    const int n = int(double(s) * 3 / kPi + 0.5);
    return n == 0 ? 2 : n + 1;
}

int Cost(int valence, int ideal) {
    // For an ideal of 6, one edge off costs 19 and two cost 39, so two vertices off by one are
    // cheaper than one off by two.
    const int c = 60 * std::abs(valence - ideal) / ideal;
    return c > 1 ? 2 * c - 1 : c;
}

int CornerNotOn(const ZFace& f, int a, int b) {
    for (int i = 0; i < 3; ++i)
        if (f.p(i) != a && f.p(i) != b) return f.p(i);
    return -1;
}

}  // namespace

float CalcVert2DAngle(const CToyMesh* piece, int face, int vertex) {
    const ZFace& f = piece->GetF(face);
    const int k = f.CornerOf(vertex);
    if (k < 0) return -1;
    const Pnt3& v = piece->GetV(vertex).Co2d();
    const Pnt3& next = piece->GetV(f.p((k + 1) % 3)).Co2d();
    const Pnt3& prev = piece->GetV(f.p((k + 2) % 3)).Co2d();
    return float(ComputeAngleOf2Vectors(next - v, prev - v));
}

bool EdgeExchange(CToyMesh* piece, int edge) {
    if (!piece || edge < 0 || edge >= piece->GetESize()) return false;
    CToyMesh& m = *piece;
    const int f1 = m.GetE(edge).GetFIdx(0), f2 = m.GetE(edge).GetFIdx(1);
    if (f1 < 0 || f2 < 0 || f1 >= m.GetFSize() || f2 >= m.GetFSize()) return false;
    const int p = m.GetE(edge).p(0), q = m.GetE(edge).p(1);
    const int a = CornerNotOn(m.GetF(f1), p, q), b = CornerNotOn(m.GetF(f2), p, q);
    if (a < 0 || b < 0 || a == b) return false;
    // A diagonal that is an edge already would be doubled: the mesh would stop being a surface.
    if (m.GetEdgeIdBy2Pts(a, b) >= 0) return false;

    const int dp = m.GetV(p).GetAdjESize(), dq = m.GetV(q).GetAdjESize();
    const int da = m.GetV(a).GetAdjESize(), db = m.GetV(b).GetAdjESize();
    const int ip = IdealValence(m, p), iq = IdealValence(m, q), ia = IdealValence(m, a), ib = IdealValence(m, b);
    const int before = Cost(dp, ip) + Cost(dq, iq) + Cost(da, ia) + Cost(db, ib);
    const int after = Cost(dp - 1, ip) + Cost(dq - 1, iq) + Cost(da + 1, ia) + Cost(db + 1, ib);
    // With ideals of 6, flipping an edge between two vertices of valence 7 that face two of
    // valence 5 takes the cost from 76 to 0. Equal cost is refused, or an edge could flip to and
    // fro.
    if (after >= before) return false;
    const float atP = CalcVert2DAngle(&m, f1, p) + CalcVert2DAngle(&m, f2, p);
    const float atQ = CalcVert2DAngle(&m, f1, q) + CalcVert2DAngle(&m, f2, q);
    // Beyond 180 degrees at either end the new diagonal would leave the quadrilateral and a
    // triangle would fold over.
    if (double(atP) > kPi || double(atQ) > kPi) return false;

    FlipEdge(m, edge, p);
    m.MarkGeometryChanged();
    return true;
}

bool IterateVert2DPos(CToyMesh* piece) {
    if (!piece) return true;
    CToyMesh& m = *piece;
    for (int v = 0; v < m.GetVSize(); ++v) {
        if (IsBoundaryVertex(m, v) || m.GetV(v).GetAdjESize() == 0) continue;
        Pnt3 sum(0, 0, 0);
        int n = 0;
        for (int e : m.GetV(v).AdjE()) {
            if (e < 0 || e >= m.GetESize()) continue;
            sum = sum + m.GetV(m.GetE(e).Other(v)).Co2d();
            ++n;
        }
        // Written in place, so vertices with higher ids average positions already moved in this
        // pass.
        if (n > 0) m.GetV(v).Co2d() = sum / double(n);
    }
    m.MarkGeometryChanged();
    return true;
}

void RefineMesh(CToyMesh* piece) {
    if (!piece) return;
    if (piece->GetESize() > 0) {
        // Every flip lowers the integer cost of the valences, so the passes end.
        for (bool flipped = true; flipped;) {
            flipped = false;
            // The call stands before the or, so the edge is tried even when an earlier one has
            // flipped.
            for (int e = 0; e < piece->GetESize(); ++e) flipped = EdgeExchange(piece, e) || flipped;
        }
    }
    IterateVert2DPos(piece);
    qorb::CUnwrapMesh engine(*piece);
    engine.SurfaceSmoothBy2DPos();
}
