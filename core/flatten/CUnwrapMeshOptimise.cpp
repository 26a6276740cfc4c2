// Mesh optimisation of the flattening engine: feature edges and vertices, and edge switches.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/flatten/CUnwrapMesh.h"
#include "core/flatten/EdgeFlip.h"
#include "core/flatten/TriangleMeasures.h"
#include "core/mesh/GeoAngles.h"

namespace qorb {

using namespace tri;

namespace {

constexpr double kPi = 3.14159265358979323846;
const double kCos2 = std::cos(2 * kPi / 180), kCos10 = std::cos(10 * kPi / 180);

}  // namespace

int CUnwrapMesh::GetFeaESizeOnVert(int vertex) const {
    int n = 0;
    for (int e : GetV(vertex).AdjE())
        if (e >= 0 && e < int(m_EdgeEx.size()) && m_EdgeEx[e].IsFeature) ++n;
    return n;
}

void CUnwrapMesh::InitFeatureEdge() {
    FitWorkingRecords();
    if (m_bFeatureEdgeReady) return;
    // Each face's normal once, in one sweep over the faces (from a compact copy of the positions),
    // for the edges to look up.
    std::vector<Pnt3> at(static_cast<size_t>(GetVSize()));
    for (int v = 0; v < GetVSize(); ++v) at[size_t(v)] = GetV(v).Co3d();
    std::vector<Pnt3> normals(static_cast<size_t>(GetFSize()));
    for (int f = 0; f < GetFSize(); ++f)
        normals[size_t(f)] = UnitNormal(at[size_t(GetF(f).p(0))], at[size_t(GetF(f).p(1))], at[size_t(GetF(f).p(2))]);
    for (int e = 0; e < GetESize(); ++e) {
        const int f1 = GetE(e).GetFIdx(0), f2 = GetE(e).GetFIdx(1);
        const bool inner = f1 >= 0 && f2 >= 0 && f1 < GetFSize() && f2 < GetFSize();
        m_EdgeEx[e].IsFeature = FeatureEdgeRule(e, inner ? normals[size_t(f1)] : Pnt3(), inner ? normals[size_t(f2)] : Pnt3());
    }
    m_bFeatureEdgeReady = 1;
}

bool CUnwrapMesh::FeatureEdgeRule(int e, const Pnt3& n1, const Pnt3& n2) const {
    const ZEdge& E = GetE(e);
    const int f1 = E.GetFIdx(0), f2 = E.GetFIdx(1);
    if (f1 < 0 || f2 < 0) return true;
    if (f1 >= GetFSize() || f2 >= GetFSize()) return false;
    const auto fair = [&](int f) {
        return std::fabs(m_pMesh->ComputeDotValueOnVert(f, E.p(0))) <= kCos2 ||
               std::fabs(m_pMesh->ComputeDotValueOnVert(f, E.p(1))) <= kCos2;
    };
    return DotOf(n1, n2) < 0.5 && fair(f1) && fair(f2);
}

void CUnwrapMesh::RebuildInfo(bool foundHere) {
    if (!foundHere) {
        m_TouchedVerts.clear();
        ResetInfo();
        return;
    }
    // The features were found at the start of this driver, on the same mesh but for the places its
    // collapses changed: found afresh there, they equal what a whole new search gives.
    m_pMesh->SetBoundaryFlag(0, 0, 0);
    FitWorkingRecords();
    std::vector<int> edges, verts;
    for (int v : m_TouchedVerts)
        if (v >= 0 && v < GetVSize())
            for (int e : GetV(v).AdjE()) edges.push_back(e);
    m_TouchedVerts.clear();
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    const auto normal = [&](int f) {
        return f < 0 || f >= GetFSize() ? Pnt3()
                                        : UnitNormal(GetV(GetF(f).p(0)).Co3d(), GetV(GetF(f).p(1)).Co3d(), GetV(GetF(f).p(2)).Co3d());
    };
    for (int e : edges) {
        m_EdgeEx[e].IsFeature = FeatureEdgeRule(e, normal(GetE(e).GetFIdx(0)), normal(GetE(e).GetFIdx(1)));
        verts.push_back(GetE(e).p(0));
        verts.push_back(GetE(e).p(1));
    }
    std::sort(verts.begin(), verts.end());
    verts.erase(std::unique(verts.begin(), verts.end()), verts.end());
    for (int v : verts) FeatureRules(v, m_pMesh->Get3DTotalAnglesOfOneVert(v));
    m_bFeatureEdgeReady = 1;
}

bool CUnwrapMesh::InitFeatureVert(int vertex) {
    FitWorkingRecords();
    return FeatureRules(vertex, m_pMesh->Get3DTotalAnglesOfOneVert(vertex));
}

bool CUnwrapMesh::FeatureRules(int vertex, double alpha) {
    ZVertX& x = m_VertX[vertex];
    const int f = GetFeaESizeOnVert(vertex);
    x.IsFeature = f > 0;
    if (f < 3) {
        if (!IsBoundaryVertex(vertex)) return false;
        if (GetV(vertex).GetAdjESize() == 2 || std::fabs(kPi - alpha) > 20 * kPi / 180) x.IsCorner = true;
        x.IsFeature = true;
        return true;
    }
    if (std::fabs(2 * kPi - alpha) > 30 * kPi / 180) x.IsCorner = true;
    x.IsFeature = true;
    return true;
}

void CUnwrapMesh::InitFeatureVert() {
    FitWorkingRecords();
    if (!m_pMesh->IsAngleInitialized()) m_pMesh->InitializeAllFaceAngles();
    // The faces' corners and angles copied in one sweep, so that each vertex's total angle (summed
    // in the order of its face list, as for one vertex) reads them from a compact table.
    const int F = GetFSize();
    std::vector<int> corners(3 * static_cast<size_t>(F));
    std::vector<double> angles(3 * static_cast<size_t>(F));
    for (int f = 0; f < F; ++f)
        for (int i = 0; i < 3; ++i) {
            corners[size_t(3 * f + i)] = GetF(f).p(i);
            angles[size_t(3 * f + i)] = GetF(f).GetOriAngle(i);
        }
    for (int v = 0; v < GetVSize(); ++v) {
        double alpha = 0;
        for (int f : GetV(v).AdjF()) {
            const int* c = &corners[size_t(3 * f)];
            const int k = c[0] == v ? 0 : c[1] == v ? 1 : c[2] == v ? 2 : -1;
            alpha += k < 0 ? 0 : angles[size_t(3 * f + k)];
        }
        FeatureRules(v, alpha);
    }
}

void CUnwrapMesh::InitFeatureInfo() {
    InitFeatureEdge();
    InitFeatureVert();
}

void CUnwrapMesh::ResetInfo() {
    m_pMesh->SetBoundaryFlag(0, 0, 0);
    m_bFeatureEdgeReady = 0;
    InitFeatureInfo();
}

bool CUnwrapMesh::WillEdgeSwitchEnlargeMinAng(int edge) {
    const ZEdge& E = GetE(edge);
    const int f1 = E.GetFIdx(0), f2 = E.GetFIdx(1);
    if (f1 < 0 || f2 < 0) return false;
    const int b = E.p(0), x = E.p(1);
    const int a = CornerNotOn(GetF(f1), b, x), y = CornerNotOn(GetF(f2), b, x);
    if (a < 0 || y < 0) return false;
    const Pnt3 &A = GetV(a).Co3d(), &B = GetV(b).Co3d(), &X = GetV(x).Co3d(), &Y = GetV(y).Co3d();
    const double now = std::min(SmallestAngle(A, B, X), SmallestAngle(X, B, Y));
    const double switched = std::min(SmallestAngle(A, B, Y), SmallestAngle(Y, X, A));
    return switched > now;
}

bool CUnwrapMesh::CanSwitchEdge(int edge) {
    FitWorkingRecords();
    const ZEdge& E = GetE(edge);
    const int f1 = E.GetFIdx(0), f2 = E.GetFIdx(1);
    if (f1 < 0 || f2 < 0 || m_EdgeEx[edge].IsFeature) return false;
    const int p = E.p(0), q = E.p(1);
    const int a = CornerNotOn(GetF(f1), p, q), b = CornerNotOn(GetF(f2), p, q);
    if (a < 0 || b < 0 || a == b || m_pMesh->GetEdgeIdBy2Pts(a, b) >= 0) return false;
    // The corner angles from the positions: stored angles of switched faces would be stale.
    const auto angleAt = [&](int f, int v) {
        const ZFace& face = GetF(f);
        const int c = face.CornerOf(v);
        return CornerAngle(GetV(v).Co3d(), GetV(face.p((c + 1) % 3)).Co3d(), GetV(face.p((c + 2) % 3)).Co3d());
    };
    for (int end : {p, q})
        if (angleAt(f1, end) + angleAt(f2, end) > 2.9670597283903604) return false;
    return WillEdgeSwitchEnlargeMinAng(edge);
}

bool CUnwrapMesh::SwapEdges(int edge) {
    FitWorkingRecords();
    if (edge < 0 || edge >= GetESize()) return false;
    const ZEdge& E = GetE(edge);
    const int f1 = E.GetFIdx(0), f2 = E.GetFIdx(1);
    if (f1 < 0 || f2 < 0 || f1 >= GetFSize() || f2 >= GetFSize()) return false;
    if (!IsBoundaryVertex(E.p(0)) && !IsBoundaryVertex(E.p(1))) return false;
    // b runs to x in f1's corner order: f1 = (a, b, x), f2 = (x, b, y).
    const ZFace& F1 = GetF(f1);
    const int k = F1.CornerOf(E.p(0));
    const int b = F1.p((k + 1) % 3) == E.p(1) ? E.p(0) : E.p(1), x = E.Other(b);
    const int a = CornerNotOn(F1, b, x), y = CornerNotOn(GetF(f2), b, x);
    if (a < 0 || y < 0 || a == y || m_pMesh->GetEdgeIdBy2Pts(a, y) >= 0) return false;
    const Pnt3 &A = GetV(a).Co3d(), &B = GetV(b).Co3d(), &X = GetV(x).Co3d(), &Y = GetV(y).Co3d();
    const auto sliverAt = [&](int f) {
        return m_pMesh->ComputeDotValueOnVert(f, b) > kCos2 && m_pMesh->ComputeDotValueOnVert(f, x) > kCos2;
    };
    const Pnt3 n1 = UnitNormal(A, B, Y), n2 = UnitNormal(Y, X, A);
    if (!sliverAt(f1) && !sliverAt(f2)) {
        const Pnt3 &o1 = GetF(f1).Normal(), &o2 = GetF(f2).Normal();
        if (DotOf(o1, o2) < kCos10) return false;
        const double limit = double(0.9f);
        for (double d : {DotOf(n1, o1), DotOf(n2, o1), DotOf(n1, o2), DotOf(n2, o2), DotOf(n1, n2)})
            if (d < limit) return false;
    }
    cvector<int> faces;
    faces.push_back(f1);
    faces.push_back(f2);
    std::vector<PlacedArrowPoint> arrowPoints;
    TakeArrowPoints(faces, arrowPoints);
    FlipEdge(*m_pMesh, edge, x);
    GetF(f1).Normal() = n1;
    GetF(f2).Normal() = n2;
    PutArrowPoints(arrowPoints, faces);
    return true;
}

}  // namespace qorb
