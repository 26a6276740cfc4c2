// Smoothing of the flattening engine: springs on the 2D positions, springs in 3D and Laplacian
// moves through a local parameterisation, both kept on the reference surface.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/flatten/CUnwrapMesh.h"
#include "core/flatten/TriangleMeasures.h"
#include "core/geometry/Polyline.h"

namespace qorb {

// Evens out the mesh's edges and triangles by moving vertices. Two spring methods pull edges
// towards a mean length, one on the 2D positions and one in 3D. The Laplacian method lays a
// vertex's ring out in the plane, averages there and carries the result back to 3D through
// barycentric coordinates. Both 3D methods finish each move with a projection onto the reference
// mesh. FitWorkingRecords must run before m_VertX and m_EdgeEx are indexed. The Laplacian path
// overwrites the 2D positions of the vertex and its ring, so a layout still needed must be kept
// elsewhere.
void CUnwrapMesh::SurfaceSmoothBy2DPos() {
    FitWorkingRecords();
    const int V = GetVSize(), E = GetESize();
    const auto length2D = [&](int e) {
        const Pnt3 d = GetV(GetE(e).p(1)).Co2d() - GetV(GetE(e).p(0)).Co2d();
        return float(std::hypot(d.x, d.y));
    };
    float sum = 0;
    for (int e = 0; e < E; ++e) sum += length2D(e);
    // The target length is taken once, before the first round, so it does not drift as the edges
    // change.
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
            // Below 1e-6 an edge has no usable direction, so the x axis stands in and the division
            // is avoided.
            const Pnt3 u = l <= 1e-6 ? Pnt3(1, 0, 0) : d / l;
            const bool boundary = GetE(e).GetFIdx(0) < 0 || GetE(e).GetFIdx(1) < 0;
            // Border edges aim at 0.7 of the mean. With a mean of 10, an inner edge of length 12
            // pulls its ends with 0.8 * 2 = 1.6, a border edge of 12 with 0.8 * 5 = 4.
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
            // A move is at most a fifth of the shortest edge at the vertex: a force of 50 asks for
            // a step of 5, which a shortest edge of 10 cuts to 2. That edge is measured live,
            // after the moves already made in this round.
            const double cap = 0.2 * double(shortest), len = step.GetLength();
            if (len > cap) step = len > 0 ? step * (cap / len) : Pnt3(0, 0, 0);
            GetV(v).Co2d() = GetV(v).Co2d() + step;
        }
    }
}

}  // namespace qorb

namespace qorb {

using namespace tri;

namespace {

constexpr double kPi = 3.14159265358979323846;

Pnt3 Flat(const Pnt3& p) { return Pnt3(p.x, p.y, 0); }

// The nearest of p's projections onto v's feature edges that fall on the edge; false when none
// does. In 2D (the 2D positions) or 3D.
bool NearestOnFeatureEdges(const CUnwrapMesh& u, const cvector<ZEdgeEx>& ex, int v, const Pnt3& p,
                                  const Pnt3& from, bool in2D, Pnt3& out) {
    bool found = false;
    double best = 1e300;
    for (int e : u.GetV(v).AdjE()) {
        if (e < 0 || e >= int(ex.size()) || !ex[e].IsFeature) continue;
        const ZEdge& E = u.GetE(e);
        const Pnt3 a = in2D ? Flat(u.GetV(E.p(0)).Co2d()) : u.GetV(E.p(0)).Co3d();
        const Pnt3 b = in2D ? Flat(u.GetV(E.p(1)).Co2d()) : u.GetV(E.p(1)).Co3d();
        Pnt3 q;
        if (!MapPtToSegment(p, a, b, q)) continue;
        const double d = (q - from).GetLength();
        if (d < best) {
            best = d;
            out = q;
            found = true;
        }
    }
    return found;
}

}  // namespace

// Must run before GetCurvature() is read as a weight; the mesh's flag spares the work when the
// curvatures are there already.
void CUnwrapMesh::EnsureCurvatures() {
    if (!m_pMesh->m_curvatureComputed) m_pMesh->ComputerCurvatureOfVert();
}

// Tests each face around v with its other two corners as they are now. v's own stored position is
// not read, so the caller may have written newPos already.
bool CUnwrapMesh::FlipOccurInMovingVert(int v, const Pnt3& oldPos, const Pnt3& newPos) {
    const double cos75 = std::cos(75 * kPi / 180), cos15 = std::cos(15 * kPi / 180);
    for (int f : GetV(v).AdjF()) {
        const ZFace& face = GetF(f);
        const int c = face.CornerOf(v);
        if (c < 0) continue;
        const Pnt3& a = GetV(face.p((c + 1) % 3)).Co3d();
        const Pnt3& b = GetV(face.p((c + 2) % 3)).Co3d();
        const Pnt3 nOld = (a - oldPos).Normalize().Cross((b - oldPos).Normalize());
        const Pnt3 nNew = (a - newPos).Normalize().Cross((b - newPos).Normalize());
        // The crosses keep the sine of the corner angle at v as their length, so the limit depends
        // on that angle too. With 60 degrees before and after, 0.75 times the cosine of the turn
        // must reach 0.259, which allows about 70 degrees.
        if (DotOf(nOld, nNew) < cos75) return true;
        // The largest absolute cosine of the three corners catches both extremes: above cos 15,
        // some corner is under 15 or over 165 degrees.
        const double worst = std::max({std::fabs(ComputeCosValOfAngleAOB(a, newPos, b)), std::fabs(ComputeCosValOfAngleAOB(newPos, a, b)),
                                       std::fabs(ComputeCosValOfAngleAOB(newPos, b, a))});
        if (worst > cos15) return true;
    }
    return false;
}

// Each round first sums the spring forces from one state of the positions, then moves the vertices
// one by one. Border vertices, corners and ends of locked edges stay where they are.
void CUnwrapMesh::SurfaceSmoothByMass_Sping(CToyMesh& reference) {
    FitWorkingRecords();
    if (!m_bFeatureEdgeReady) InitFeatureInfo();
    m_pMesh->InitializeEdgeLength();
    const double mean = m_pMesh->GetAverageLengthOfEdges();
    EnsureCurvatures();
    const int V = GetVSize(), E = GetESize();
    for (ZVertX& x : m_VertX) x.Dis = x.Force = Pnt3(0, 0, 0);
    const double stiffness = double(0.8f), damping = double(0.1f);
    for (int round = 0; round < 3; ++round) {
        for (ZVertX& x : m_VertX) x.Force = Pnt3(0, 0, 0);
        for (int e = 0; e < E; ++e) {
            const int A = GetE(e).p(0), B = GetE(e).p(1);
            const Pnt3 d = GetV(B).Co3d() - GetV(A).Co3d();
            const double l = d.GetLength();
            const Pnt3 u = l <= 1e-6 ? Pnt3(1, 0, 0) : d / l;
            const bool boundary = GetE(e).GetFIdx(0) < 0 || GetE(e).GetFIdx(1) < 0;
            const Pnt3 F = u * (stiffness * (l - (boundary ? 0.7 * mean : mean)));
            // A feature vertex is pulled along its feature edges only.
            const bool feature = m_EdgeEx[e].IsFeature;
            // Curvature damps the pull: at 0 the force counts in full, at 0.5 it is divided by e,
            // about 2.72.
            if (!m_VertX[A].IsFeature || feature) m_VertX[A].Force = m_VertX[A].Force + F / std::exp(2 * GetV(A).GetCurvature());
            if (!m_VertX[B].IsFeature || feature) m_VertX[B].Force = m_VertX[B].Force - F / std::exp(2 * GetV(B).GetCurvature());
        }
        for (int v = 0; v < V; ++v) {
            if (IsBoundaryVertex(v) || m_VertX[v].IsCorner || GetV(v).GetAdjESize() == 0) continue;
            bool locked = false;
            double shortest = 1e300;
            for (int e : GetV(v).AdjE()) {
                locked |= IsLocked(e);
                shortest = std::min(shortest, EdgeLength(e));
            }
            if (locked) continue;
            Pnt3 step = m_VertX[v].Force * damping;
            const double cap = 0.2 * shortest, len = step.GetLength();
            if (len > cap) step = len > 0 ? step * (cap / len) : Pnt3(0, 0, 0);
            ZVert& z = GetV(v);
            const Pnt3 home = z.Co3d(), bary = z.parentBary;
            const int face = z.parentFaceId;
            const bool onFeatures = GetFeaESizeOnVert(v) > 0;
            bool accepted = false;
            // Tries the full step, then 0.8, 0.6, 0.4 and 0.2 of it, and keeps the first that
            // passes. If none does, the vertex stays at home.
            for (int k = 5; k >= 1 && !accepted; --k) {
                Pnt3 candidate = home + step * (0.2 * k);
                // A vertex on feature edges may only slide along them, so the trial point is
                // replaced by its projection; a trial that projects onto none of them gives way to
                // the next shorter one.
                if (onFeatures && !NearestOnFeatureEdges(*this, m_EdgeEx, v, candidate, home, false, candidate)) continue;
                z.Co3d() = candidate;
                Proj_VertOnSmMs_RefMs(v, reference, *m_pMesh);
                // The flip test comes after the projection, because the projection can shift the
                // trial point again.
                accepted = !FlipOccurInMovingVert(v, home, z.Co3d());
                if (!accepted) {
                    z.Co3d() = home;
                    // The parent face and its coordinates go back together with the position, so
                    // that the three keep describing the same point.
                    z.parentFaceId = face;
                    z.parentBary = bary;
                }
            }
        }
    }
}

// Unrolls the ring around the vertex, which goes to the origin: each neighbour keeps its 3D
// distance, and the corner angles between neighbours are summed into polar angles. It fails before
// writing anything when there is no ring.
bool CUnwrapMesh::LocalParameterization(int vertex) {
    EnsureBoundaryFlags();
    cvector<int> ring;
    if (!m_pMesh->GetAdjVertByClockwise(vertex, ring) || ring.empty()) return false;
    const Pnt3& c = GetV(vertex).Co3d();
    const int n = int(ring.size());
    std::vector<double> a(size_t(n), 0);
    double total = 0;
    for (int k = 1; k < n; ++k) total += a[size_t(k)] = CornerAngle(c, GetV(ring[k - 1]).Co3d(), GetV(ring[k]).Co3d());
    const bool inner = !IsBoundaryVertex(vertex);
    if (inner) total += CornerAngle(c, GetV(ring[n - 1]).Co3d(), GetV(ring[0]).Co3d());
    // An inner ring is stretched or squeezed to a full turn; a border fan is only squeezed, when
    // it exceeds one. Four corners of 80 degrees make 320, so s is 1.125 and the neighbours land
    // at 0, 90, 180 and 270 degrees.
    const double s = (inner || total > 2 * kPi) && total > 0 ? 2 * kPi / total : 1;
    GetV(vertex).Co2d() = Pnt3(0, 0, 0);
    double phi = 0;
    for (int k = 0; k < n; ++k) {
        phi += s * a[size_t(k)];
        const double r = (GetV(ring[k]).Co3d() - c).GetLength();
        GetV(ring[k]).Co2d() = Pnt3(r * std::cos(phi), r * std::sin(phi), 0);
    }
    return true;
}

// Weighted mean of the vertex's own 2D position, weight b, and its neighbours', weight a each.
// With the vertex at the origin, six neighbours, a = 1 and b = 6, the result lies halfway to their
// centroid.
void CUnwrapMesh::Smooth_posOpti(int vertex, double a, double b, Pnt3& out) {
    Pnt3 sum(0, 0, 0);
    const int k = GetV(vertex).GetAdjESize();
    for (int e : GetV(vertex).AdjE()) sum = sum + Flat(GetV(GetE(e).Other(vertex)).Co2d());
    const double w = b + k * a;
    out = w != 0 ? (Flat(GetV(vertex).Co2d()) * b + sum * a) / w : Flat(GetV(vertex).Co2d());
    if (GetFeaESizeOnVert(vertex) > 0) NearestOnFeatureEdges(*this, m_EdgeEx, vertex, out, out, true, out);
}

// Accepts P only if it lies in a face around the vertex and turns none of those faces over. The 2D
// positions are only read, so bary refers to the triangle before the move.
bool CUnwrapMesh::EmbodyModifiedVertex(int vertex, const Pnt3& P, int& face, Pnt3& bary) {
    face = -1;
    for (int f : GetV(vertex).AdjF())
        if (m_pMesh->IsPtInTriangle2D(P, f)) {
            face = f;
            break;
        }
    if (face < 0) return false;
    m_pMesh->Get2DBaryInfo(P, face, bary.x, bary.y, bary.z);
    for (int f : GetV(vertex).AdjF()) {
        const ZFace& F = GetF(f);
        Pnt3 now[3], moved[3];
        for (int i = 0; i < 3; ++i) {
            now[i] = Flat(GetV(F.p(i)).Co2d());
            moved[i] = F.p(i) == vertex ? Flat(P) : now[i];
        }
        const Pnt3 n0 = (now[1] - now[0]).Cross(now[2] - now[0]), n1 = (moved[1] - moved[0]).Cross(moved[2] - moved[0]);
        // Only a negative product, a reversed face, rejects P; a face squeezed to zero area
        // passes.
        if (DotOf(n0, n1) < 0) return false;
    }
    return true;
}

bool CUnwrapMesh::LaplacianSmooth(int vertex, CToyMesh& reference) {
    FitWorkingRecords();
    EnsureBoundaryFlags();
    EnsureCurvatures();
    const double w = std::exp(2 * GetV(vertex).GetCurvature());
    if (!LocalParameterization(vertex)) return false;
    const int faces = GetV(vertex).GetAdjFSize();
    for (int j = 1; j <= 5; ++j) {
        Pnt3 P;
        // The vertex's own weight grows with j, so each retry moves less: with six faces, six
        // neighbours and no curvature, 1/2, 1/3, down to 1/6 of the way to the centroid.
        Smooth_posOpti(vertex, 1, faces * j * w, P);
        int face = -1;
        Pnt3 bary;
        if (EmbodyModifiedVertex(vertex, P, face, bary)) {
            // The coordinates found in the plane are applied to the same face in 3D, whose corners
            // have not moved yet.
            GetV(vertex).Co3d() = m_pMesh->GetVertexBy3DBaryInfo(face, bary);
            Proj_VertOnSmMs_RefMs(vertex, reference, *m_pMesh);
            return true;
        }
    }
    return false;
}

// Vertices are moved in place in index order, so later ones see the new positions of earlier ones.
// One that finds no acceptable move keeps its 3D position.
void CUnwrapMesh::LaplacianSmooth(CToyMesh& reference) {
    FitWorkingRecords();
    if (!m_bFeatureEdgeReady) InitFeatureInfo();
    for (int v = 0; v < GetVSize(); ++v)
        if (GetFeaESizeOnVert(v) <= 2 && !m_VertX[v].IsFeature && !m_VertX[v].IsCorner && !IsBoundaryVertex(v))
            LaplacianSmooth(v, reference);
}

// Also returns true when no ring can be had, so callers treat that case as concave. A ring of
// three or fewer points cannot be concave.
bool CUnwrapMesh::IsAdjVSFormConcave(int vertex, cvector<int>& ring) {
    ring.clear();
    if (!m_pMesh->GetAdjVertByClockwise(vertex, ring)) return true;
    const int n = int(ring.size());
    if (n <= 3) return false;
    double first = 0;
    bool haveFirst = false;
    for (int i = 0; i < n; ++i) {
        const Pnt3 at = Flat(GetV(ring[i]).Co2d());
        const Pnt3 toNext = Flat(GetV(ring[(i + 1) % n]).Co2d()) - at, toPrev = Flat(GetV(ring[(i + n - 1) % n]).Co2d()) - at;
        if (toNext.GetLength() < 1e-6 || toPrev.GetLength() < 1e-6) continue;
        // The sign of z tells which way the ring turns, and a change of sign means a dent. The
        // ring (0,0), (2,0), (0.5,0.5), (0,2) gives 4, 1, then -2.
        const double z = toNext.Cross(toPrev).z;
        if (!haveFirst) {
            first = z;
            haveFirst = true;
        } else if (z * first < 0) {
            return true;
        }
    }
    return false;
}

// Measures the edge along the reference surface, as the summed segments of a plane cut between its
// ends. It needs parent faces that belong to this reference, and falls back to the straight
// distance when they are out of range or the cut fails.
double CUnwrapMesh::ComputEdgeLenOfOptMeshOnOriSurf(int edge, CToyMesh& reference) {
    const ZEdge& E = GetE(edge);
    const ZVert &a = GetV(E.p(0)), &b = GetV(E.p(1));
    const double straight = (b.Co3d() - a.Co3d()).GetLength();
    const int fa = a.parentFaceId, fb = b.parentFaceId;
    if (fa < 0 || fb < 0 || fa >= reference.GetFSize() || fb >= reference.GetFSize()) return straight;
    cvector<Pnt3> points;
    cvector<int> edges, faces;
    if (!reference.PlaneIntersectionBy2Pts(a.Co3d(), fa, b.Co3d(), fb, points, edges, faces, false, Pnt3(0, 0, 0)))
        return straight;
    if (points.size() < 2) return straight;
    double length = 0;
    for (unsigned i = 1; i < points.size(); ++i) length += (points[int(i)] - points[int(i) - 1]).GetLength();
    return length;
}

}  // namespace qorb
