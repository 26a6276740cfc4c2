// Aids of the constrained flattening: the base point of a rotation, the boundary paths from it, a
// constraint curve mapped onto a boundary path, and a grid of points inside the flattened outline.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "core/flatten/CUnwrapMesh.h"
#include "core/mesh/GeoAngles.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"

namespace qorb {

namespace {

constexpr const char* kPickBaseOnBoundary = platform::TrNoop("请在边界上选择一个基准点。");
constexpr const char* kCurveEndsOnBoundary = platform::TrNoop("曲线的端点应该绘制在被选中面片的边界上。");

double Dist2D(const Pnt3& a, const Pnt3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The point of the segment a-b at height y (the caller checks that a and b lie on either side).
Pnt3 CrossingAtY(const Pnt3& a, const Pnt3& b, double y) {
    const double t = (y - a.y) / (b.y - a.y);
    return Pnt3(a.x + t * (b.x - a.x), y, a.z + t * (b.z - a.z));
}

bool StraddlesY(const Pnt3& a, const Pnt3& b, double y) { return (a.y < y && b.y > y) || (a.y > y && b.y < y); }

}  // namespace

int CUnwrapMesh::GetBasePidInRotatingUnwrapping(const Pnt3& P) {
    const cvector<int>& sharp = m_pMesh->GetSharpVertices();
    if (sharp.empty()) return -1;
    EnsureBoundaryFlags();
    const double m = MeanEdgeLength();
    int chosen = -1;
    double smallest = 7;
    for (int v : sharp) {
        if (v < 0 || v >= GetVSize()) continue;
        if (!(Dist2D(GetV(v).Co2d(), P) < m / 5)) continue;
        const double angle = m_pMesh->GetAngleOfBoundVert(v);
        if (angle < smallest) {
            smallest = angle;
            chosen = v;
        }
    }
    m_BasePid = chosen;
    return chosen;
}

int CUnwrapMesh::GetEndPointForConstrainedCurvature(const Pnt3& P) {
    const double m = MeanEdgeLength();
    int nearest = -1;
    double best = 1e6;
    for (int v = 0; v < GetVSize(); ++v) {
        if (!IsBoundaryVertex(v)) continue;
        const double d = Dist2D(GetV(v).Co2d(), P);
        if (d < best) {
            best = d;
            nearest = v;
        }
    }
    return nearest < 0 || best > 2 * m ? -1 : nearest;
}

Pnt3 CUnwrapMesh::GetRotateConstrainedCorrespondingPoint(double angle, int base, int v) const {
    const Pnt3& o = GetV(base).Co2d();
    const Pnt3& p = GetV(v).Co2d();
    const double c = std::cos(angle), s = std::sin(angle), x = p.x - o.x, y = p.y - o.y;
    return Pnt3(o.x + c * x - s * y, o.y + s * x + c * y, p.z);
}

void CUnwrapMesh::CorrespondingPInRotate(double angle, int base) {
    FitWorkingRecords();
    if (base < 0 || base >= GetVSize()) return;
    for (int v = 0; v < GetVSize(); ++v)
        if (m_VertX[v].ConstrainedFlag) m_VertX[v].SetCorrespondingVt = GetRotateConstrainedCorrespondingPoint(angle, base, v);
}

namespace {

// The first edge of v that is a boundary edge and not yet walked, or -1.
int NextBoundaryEdge(const ZBaseMesh& mesh, const cvector<ZEdgeEx>& ex, int v) {
    for (int e : mesh.GetV(v).AdjE())
        if (e >= 0 && e < mesh.GetESize() && mesh.GetE(e).IsBoundary() && !ex[e].IsVisitedFlag) return e;
    return -1;
}

}  // namespace

bool CUnwrapMesh::ConstrianedPointGetInRotatingUnwrapping(int a, int b, int c, cvector<int>& path1,
                                                          cvector<int>& path2) {
    return BoundaryWaysFromBase(a, path1, path2, [&](int v) { return v == b || v == c; });
}

bool CUnwrapMesh::ConstrianedPointGetInRotatingUnwrapping(int a, cvector<int>& path1, cvector<int>& path2) {
    return BoundaryWaysFromBase(a, path1, path2, [&](int v) { return m_pMesh->Get3DTotalAnglesOfOneVert(v) < 2.5; });
}

bool CUnwrapMesh::BoundaryWaysFromBase(int a, cvector<int>& path1, cvector<int>& path2,
                                       const std::function<bool(int)>& stopsAt) {
    FitWorkingRecords();
    m_BasePid = a;
    EnsureBoundaryFlags();
    if (a < 0 || a >= GetVSize() || !GetV(a).IsOnBoundary()) {
        platform::MessageBox(platform::Tr(kPickBaseOnBoundary), nullptr, MB_OK);
        return false;
    }
    for (ZEdgeEx& e : m_EdgeEx) e.IsVisitedFlag = false;
    m_VertX[a].Visited = true;
    for (ZVertX& v : m_VertX) v.ConstrainedFlag = v.FixedFlag = false;
    int firstBoundary = -1, lastBoundary = -1;
    for (int e : GetV(a).AdjE()) {
        if (e < 0 || e >= GetESize()) continue;
        m_EdgeEx[e].IsVisitedFlag = true;
        if (!GetE(e).IsBoundary()) continue;
        if (firstBoundary < 0) firstBoundary = e;
        lastBoundary = e;
    }
    path1.clear();
    path2.clear();
    if (firstBoundary < 0) return false;  // flags out of step with the edges: no way to walk
    const int d = GetE(firstBoundary).Other(a), e = GetE(lastBoundary).Other(a);
    path1.push_back(a);
    path1.push_back(d);
    path2.push_back(a);
    path2.push_back(e);

    // Both ways advance in turn, one boundary edge each, until each has stopped.
    int at[2] = {d, e};
    bool stopped[2] = {false, false};
    cvector<int>* paths[2] = {&path1, &path2};
    while (!stopped[0] || !stopped[1]) {
        for (int w = 0; w < 2; ++w) {
            if (stopped[w]) continue;
            if (stopsAt(at[w])) {
                stopped[w] = true;
                continue;
            }
            const int edge = NextBoundaryEdge(*m_pMesh, m_EdgeEx, at[w]);
            if (edge < 0) {
                stopped[w] = true;
                continue;
            }
            m_EdgeEx[edge].IsVisitedFlag = true;
            const int other = GetE(edge).Other(at[w]);
            if (other < 0 || other == at[w]) {
                stopped[w] = true;
                continue;
            }
            paths[w]->push_back(other);
            at[w] = other;
        }
    }
    return true;
}

bool CUnwrapMesh::GetBoundaryPInMovingConstrainedUnwrapping(int s, int e, double& length1, cvector<int>& path1,
                                                            double& length2, cvector<int>& path2) {
    EnsureBoundaryFlags();
    const int V = GetVSize();
    if (s < 0 || e < 0 || s >= V || e >= V || !GetV(s).IsOnBoundary() || !GetV(e).IsOnBoundary()) {
        platform::MessageBox(platform::Tr(kCurveEndsOnBoundary), nullptr, MB_OK);
        return false;
    }
    m_pMesh->ComputeEdgeLenAfterUnwrapping();
    std::vector<char> walked(static_cast<size_t>(GetESize()), 0);
    int starts[2] = {-1, -1};
    for (int r : GetV(s).AdjE()) {
        if (r < 0 || r >= GetESize() || !GetE(r).IsBoundary()) continue;
        if (starts[0] < 0) starts[0] = r;
        else if (starts[1] < 0) starts[1] = r;
    }
    if (starts[1] < 0) return false;  // one boundary edge at s: there are no two ways
    walked[size_t(starts[0])] = walked[size_t(starts[1])] = 1;
    path1.clear();
    path2.clear();
    cvector<int>* paths[2] = {&path1, &path2};
    double* lengths[2] = {&length1, &length2};
    for (int w = 0; w < 2; ++w) {
        cvector<int>& path = *paths[w];
        double length = GetE(starts[w]).OriLen();
        path.push_back(s);
        int at = GetE(starts[w]).Other(s);
        for (;;) {
            if (int(path1.size()) > V || int(path2.size()) > V) return false;
            if (at == e) {
                path.push_back(at);
                *lengths[w] = length;
                break;
            }
            path.push_back(at);
            for (int r : GetV(at).AdjE()) {
                if (r < 0 || r >= GetESize() || !GetE(r).IsBoundary() || walked[size_t(r)]) continue;
                walked[size_t(r)] = 1;
                length += GetE(r).OriLen();
                at = GetE(r).Other(at);
                break;
            }
        }
    }
    return true;
}

bool CUnwrapMesh::GetInterPts(const Pnt3& p1, const Pnt3&, cvector<Pnt3>& out) {
    out.clear();
    const cvector<IntVec2>& loops = BoundaryLoopEdges();
    for (const IntVec2& entry : loops) {
        if (entry.x < 0 || entry.x >= GetESize()) continue;
        const Pnt3& a = GetV(GetE(entry.x).p(0)).Co2d();
        const Pnt3& b = GetV(GetE(entry.x).p(1)).Co2d();
        if (StraddlesY(a, b, p1.y)) out.push_back(CrossingAtY(a, b, p1.y));
    }
    std::sort(out.begin(), out.end(), [](const Pnt3& u, const Pnt3& v) { return u.x < v.x; });
    return true;
}

bool CUnwrapMesh::CrosspondingPOnConstrainedLine(CSpline curve, double a, double b) {
    FitWorkingRecords();
    for (ZVertX& v : m_VertX) v.FixedFlag = false;
    const int n = curve.size();
    if (n < 2) return false;
    std::vector<Pnt3> P(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) P[size_t(i)] = curve.p(i);
    const int s = GetEndPointForConstrainedCurvature(P[0]);
    const int e = GetEndPointForConstrainedCurvature(P[size_t(n - 1)]);
    if (s < 0 || e < 0) {
        platform::MessageBox(platform::Tr(kCurveEndsOnBoundary), nullptr, MB_OK);
        return false;
    }
    double l1 = 0, l2 = 0;
    cvector<int> path1, path2;
    if (!GetBoundaryPInMovingConstrainedUnwrapping(s, e, l1, path1, l2, path2)) return false;
    const double L = curve.GetLength(n - 1);
    // A curve without length cannot be scaled to a path.
    if (!(L > 0) || !std::isfinite(L)) return false;
    const auto targetOf = [&](double l) { return std::fabs(a - l) < std::fabs(b - l) ? a : b; };
    const double t1 = targetOf(l1) / L, t2 = targetOf(l2) / L;
    bool takeFirst;
    if (l2 > 0 && l1 / l2 > 0.95 && l1 / l2 < 1.05) {
        const Pnt3 v = P[1] - P[0];
        const Pnt3 d1 = GetV(path1[1]).Co2d() - GetV(path1[0]).Co2d();
        const Pnt3 d2 = GetV(path2[1]).Co2d() - GetV(path2[0]).Co2d();
        takeFirst = ComputeAngleOf2Vectors(v, d2) > ComputeAngleOf2Vectors(v, d1);
    } else {
        takeFirst = std::fabs(1 - t2) > std::fabs(1 - t1);
    }
    const cvector<int>& path = takeFirst ? path1 : path2;
    const double t = takeFirst ? t1 : t2;
    for (int v : path) m_VertX[v].ConstrainedFlag = true;

    for (int i = 1; i < n; ++i) P[size_t(i)] = P[size_t(i - 1)] + (curve.p(i) - curve.p(i - 1)) * t;
    curve.ClearCtrlPt();
    for (const Pnt3& p : P) curve.AddCtrlPt(p);
    curve.ChangeMode(1);

    m_VertX[path[0]].SetCorrespondingVt = P[0];
    m_VertX[path[int(path.size()) - 1]].SetCorrespondingVt = P[size_t(n - 1)];
    double arc = 0;
    int j = 1;
    for (int i = 1; i + 1 < int(path.size()); ++i) {
        arc += Dist2D(GetV(path[i]).Co2d(), GetV(path[i - 1]).Co2d());
        while (j < n && curve.GetLength(j) < arc) ++j;
        if (j >= n) return false;
        const double from = curve.GetLength(j - 1), to = curve.GetLength(j);
        const double u = to > from ? (arc - from) / (to - from) : 0;
        m_VertX[path[i]].SetCorrespondingVt = curve.GetPoint(j - 1, u, 0);
    }
    return true;
}

void CUnwrapMesh::SetInerPt(double step, cvector<Pnt3>& out) {
    if (!(step > 0) || !std::isfinite(step)) return;
    const cvector<IntVec2>& loops = BoundaryLoopEdges();
    struct Seg {
        Pnt3 a, b;
        double lo, hi;
    };
    std::vector<Seg> segs;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const IntVec2& entry : loops) {
        if (entry.x < 0 || entry.x >= GetESize()) continue;
        const Pnt3& a = GetV(GetE(entry.x).p(0)).Co2d();
        const Pnt3& b = GetV(GetE(entry.x).p(1)).Co2d();
        for (const Pnt3* p : {&a, &b}) {
            minX = std::min(minX, p->x);
            maxX = std::max(maxX, p->x);
            minY = std::min(minY, p->y);
            maxY = std::max(maxY, p->y);
        }
        segs.push_back({a, b, std::min(a.y, b.y), std::max(a.y, b.y)});
    }
    if (segs.empty()) return;
    const double W = maxX - minX, H = maxY - minY;
    const double cols = std::floor(W / step) + 1, rows = std::floor(H / step) + 1;
    if (!(cols * rows <= 1e8)) return;  // a grid no one could hold
    const int nx = int(cols), ny = int(rows);
    const double x0 = (W - step * nx) / 2 + minX, y0 = (H - step * ny) / 2 + minY;

    // Rows go up in y: the edges enter the active list in order of their lower end and leave it once
    // the rows have passed their upper end, so each row looks only at the edges it can cross.
    std::sort(segs.begin(), segs.end(), [](const Seg& u, const Seg& v) { return u.lo < v.lo; });
    std::vector<int> active;
    size_t entering = 0;
    std::vector<double> xs;
    for (int r = 0; r < ny; ++r) {
        const double y = y0 + step * r;
        while (entering < segs.size() && segs[entering].lo < y) active.push_back(int(entering++));
        active.erase(std::remove_if(active.begin(), active.end(), [&](int i) { return !(segs[size_t(i)].hi > y); }),
                     active.end());
        xs.clear();
        for (int i : active)
            if (StraddlesY(segs[size_t(i)].a, segs[size_t(i)].b, y)) xs.push_back(CrossingAtY(segs[size_t(i)].a, segs[size_t(i)].b, y).x);
        std::sort(xs.begin(), xs.end());
        for (int c = 0; c < nx; ++c) {
            const double x = x0 + step * c;
            bool inside = false;
            for (size_t k = 0; k + 1 < xs.size() && !inside; k += 2) inside = xs[k] < x && x < xs[k + 1];
            if (inside) out.push_back(Pnt3(x, y, 0));
        }
    }
}

}  // namespace qorb
