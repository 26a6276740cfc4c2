// Small questions a piece answers about its own mesh and the model mesh it was cut from: outline walk
// steps and angles, projections onto the model, a face walk in the pattern, wireframe edges to hide,
// normal repair and an outline chain as a cut line.
#include <cmath>
#include <unordered_set>
#include <vector>

#include "core/geometry/Distance.h"
#include "core/geometry/Intersect.h"
#include "core/geometry/PointIn.h"
#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

namespace {

bool ValidFace(const ZBaseMesh& m, int f) { return f >= 0 && f < m.GetFSize(); }
bool ValidEdge(const ZBaseMesh& m, int e) { return e >= 0 && e < m.GetESize(); }

// The side of face f (in source) nearest to p by the line distance, and that distance.
int NearestSide(const ZBaseMesh& source, int f, const Pnt3& p, double& dist) {
    const ZFace& face = source.GetF(f);
    int best = 0;
    dist = 0;
    for (int i = 0; i < 3; ++i) {
        double d = GetDistFromPt2Line(p, source.GetV(face.GetIndex(i)).Co3d(),
                                      source.GetV(face.GetIndex((i + 1) % 3)).Co3d());
        if (i == 0 || d < dist) {
            dist = d;
            best = i;
        }
    }
    return best;
}

double DistToSide(const ZBaseMesh& source, int f, int side, const Pnt3& p) {
    const ZFace& face = source.GetF(f);
    return GetDistFromPt2Line(p, source.GetV(face.GetIndex(side)).Co3d(),
                              source.GetV(face.GetIndex((side + 1) % 3)).Co3d());
}

bool IsZeroNormal(const Pnt3& n) { return n.SquareMagnitude() < 1e-8; }

}  // namespace

int CToyMesh::FindFirstBoundaryEdge() {
    if (!m_boundaryFlagSet) SetBoundaryFlag(0, 0, 0);
    for (int e = 0; e < GetESize(); ++e)
        if (m_edges[e].IsBoundary()) return e;
    return -1;
}

int CToyMesh::HasNoVisitedEdge(const cvector<bool>& visited) {
    if (!m_boundaryFlagSet) SetBoundaryFlag(0, 0, 0);
    for (int e = 0; e < GetESize(); ++e)
        if (m_edges[e].IsBoundary() && !(e < int(visited.size()) && visited[e])) return e;
    return -1;
}

bool CToyMesh::HasNoVisitedSpline(const cvector<int>& visited) const {
    for (int x : visited)
        if (x == 0) return true;
    return false;
}

int CToyMesh::GetFstBoundVertForSearch(int edge) const {
    if (!ValidEdge(*this, edge) || !m_edges[edge].IsBoundary()) return 0;
    const int a = m_edges[edge].GetIndex(0), b = m_edges[edge].GetIndex(1);
    // The edge's own face is its outline face; the kernel's search over all faces is the fallback.
    int c = -1;
    int f = m_edges[edge].GetFIdx(0);
    if (ValidFace(*this, f)) {
        const ZFace& face = m_faces[f];
        int ka = face.CornerOf(a), kb = face.CornerOf(b);
        if (ka >= 0 && kb >= 0) c = face.GetIndex(3 - ka - kb);
    }
    if (c < 0) c = GetFaceAnotherVert(a, b);
    if (c < 0 || c >= GetVSize()) return 0;
    const Pnt3 &A = m_vertices[a].Co2d(), &B = m_vertices[b].Co2d(), &C = m_vertices[c].Co2d();
    double z = (A - B).Cross(C - B).z;
    return z <= 1e-6 ? 1 : 0;
}

int CToyMesh::GetNextSearchVert(int e1, int e2) const {
    if (!ValidEdge(*this, e1) || !ValidEdge(*this, e2)) return -1;
    const ZEdge &a = m_edges[e1], &b = m_edges[e2];
    if (b.GetIndex(0) == a.GetIndex(0) || b.GetIndex(0) == a.GetIndex(1)) return b.GetIndex(1);
    if (b.GetIndex(1) == a.GetIndex(0) || b.GetIndex(1) == a.GetIndex(1)) return b.GetIndex(0);
    return -1;
}

bool CToyMesh::IsOnePtAtRightSideOfLine(const Pnt3& p, const Pnt3& a, const Pnt3& b) const {
    return IsSharpAngleOf2Vectors((p - a).Cross(b - p), Pnt3(0, 0, -1));
}

double CToyMesh::GetAngleOfBoundVert(int v) {
    if (v < 0 || v >= GetVSize()) return 0;
    if (!m_boundaryFlagSet) SetBoundaryFlag(0, 0, 0);
    const ZVert& vert = m_vertices[v];
    if (!vert.IsOnBoundary()) return 0;
    int found[2] = {-1, -1}, n = 0;
    for (int e : vert.AdjE())
        if (m_edges[e].IsBoundary() && n < 2) found[n++] = e;
    if (n < 2) return 0;
    const Pnt3& p = vert.Co2d();
    return ComputeAngleOf2Vectors(m_vertices[m_edges[found[0]].Other(v)].Co2d() - p,
                                  m_vertices[m_edges[found[1]].Other(v)].Co2d() - p);
}

Pnt3 CToyMesh::GetProjPtInOriMesh(const CToyMesh* source, int face, Pnt3 w) const {
    if (!source || !ValidFace(*source, face)) return Pnt3();
    const ZFace& f = source->GetF(face);
    return source->GetV(f.GetIndex(0)).Co3d() * w.x + source->GetV(f.GetIndex(1)).Co3d() * w.y +
           source->GetV(f.GetIndex(2)).Co3d() * w.z;
}

void CToyMesh::GetProjPtInOriMesh(const CToyMesh* source) {
    if (!source) return;
    for (ZVert& v : m_vertices)
        if (ValidFace(*source, v.parentFaceId)) v.Co3d() = GetProjPtInOriMesh(source, v.parentFaceId, v.parentBary);
    MarkGeometryChanged();
}

int CToyMesh::GetProjFaceIdOfEndPt(int from, int to, int startFace, const CToyMesh* A, const CToyMesh* B) {
    if (!A || !B || from < 0 || from >= A->GetVSize() || to < 0 || to >= A->GetVSize()) return -1;
    if (!ValidFace(*B, startFace)) return -1;
    const Pnt3 s0 = A->GetV(from).Co2d(), s1 = A->GetV(to).Co2d();
    std::unordered_set<int> crossed;  // each edge is crossed at most once, so the walk ends
    int f = startFace;
    for (;;) {
        const ZFace& face = B->GetF(f);
        int hit = -1;
        for (int i = 0; i < 3; ++i) {
            int e = face.GetEdgeRef(i);
            if (!ValidEdge(*B, e) || crossed.count(e)) continue;
            const ZEdge& edge = B->GetE(e);
            if (Is2LinesIntersectIn2D(B->GetV(edge.GetIndex(0)).Co2d(), B->GetV(edge.GetIndex(1)).Co2d(), s0, s1)) {
                hit = e;
                break;
            }
        }
        if (hit < 0) {
            const Pnt3 &c0 = B->GetV(face.GetIndex(0)).Co2d(), &c1 = B->GetV(face.GetIndex(1)).Co2d(),
                       &c2 = B->GetV(face.GetIndex(2)).Co2d();
            return IsPtInTriangle(s1, c0, c1, c2) ? f : -1;
        }
        crossed.insert(hit);
        const ZEdge& edge = B->GetE(hit);
        int g = edge.GetFIdx(0);
        if (g == -1 || g == f) g = edge.GetFIdx(1);
        if (!ValidFace(*B, g) || g == f) return -1;
        f = g;
    }
}

void CToyMesh::SetEdgeInvisible(const CToyMesh* source) {
    if (!m_boundaryFlagSet) SetBoundaryFlag(0, 0, 0);
    for (ZEdge& e : m_edges) e.GetVisible() = true;
    if (!source) return;
    for (ZEdge& e : m_edges) {
        if (e.IsBoundary()) continue;
        int a = e.GetIndex(0), b = e.GetIndex(1);
        bool onA = m_vertices[a].IsOnBoundary(), onB = m_vertices[b].IsOnBoundary();
        if (!onA && !onB) continue;
        const ZVert& o = m_vertices[onA ? a : b];
        const ZVert& t = m_vertices[onA ? b : a];
        const Pnt3& w = o.parentBary;
        int small = (std::fabs(w.x) < 0.01) + (std::fabs(w.y) < 0.01) + (std::fabs(w.z) < 0.01);
        if (small >= 2) continue;  // o sits on a corner of the model mesh
        // Without a projection onto the model the edge cannot be judged and stays visible.
        if (!ValidFace(*source, o.parentFaceId)) continue;
        double d;
        int side = NearestSide(*source, o.parentFaceId, o.Co3d(), d);
        if (d > 0.01) {
            e.GetVisible() = false;
            continue;
        }
        if (DistToSide(*source, o.parentFaceId, side, t.Co3d()) <= 0.01) continue;
        if (!ValidFace(*source, t.parentFaceId)) continue;
        int tSide = NearestSide(*source, t.parentFaceId, t.Co3d(), d);
        if (d > 0.01 || DistToSide(*source, t.parentFaceId, tSide, o.Co3d()) > 0.01) e.GetVisible() = false;
    }
}

void CToyMesh::DetectAndAdjustNormal(bool repair, const ZBaseMesh* source) {
    if (!m_boundaryFlagSet) SetBoundaryFlag(0, 0, 0);
    if (repair && source) {
        std::vector<char> changed(m_faces.size(), 0);
        // A pass counts as a change only when it gives a face a usable normal, so the passes end
        // even where the neighbours' normals cancel out.
        for (bool again = true; again;) {
            again = false;
            for (int f = 0; f < GetFSize(); ++f) {
                ZFace& face = m_faces[f];
                if (!IsZeroNormal(face.Normal())) continue;
                if (ValidFace(*source, face.sourceFaceId) &&
                    !IsZeroNormal(source->GetF(face.sourceFaceId).Normal())) {
                    face.Normal() = source->GetF(face.sourceFaceId).Normal();
                } else {
                    Pnt3 sum;
                    int n = 0;
                    for (int i = 0; i < 3; ++i) {
                        int g = face.GetAdjacent(i);
                        if (!ValidFace(*this, g) || IsZeroNormal(m_faces[g].Normal())) continue;
                        sum += m_faces[g].Normal();
                        ++n;
                    }
                    if (n == 0 || IsZeroNormal(sum / n)) {
                        sum = Pnt3();
                        n = 0;
                        for (int i = 0; i < 3; ++i)
                            for (int g : m_vertices[face.GetIndex(i)].AdjF()) {
                                if (!ValidFace(*this, g) || IsZeroNormal(m_faces[g].Normal())) continue;
                                sum += m_faces[g].Normal();
                                ++n;
                            }
                        if (n == 0 || IsZeroNormal(sum / n)) continue;
                        face.Normal() = sum / n;
                        changed[size_t(f)] = 1;
                        again = true;
                        break;  // the corner fallback ends this pass
                    }
                    face.Normal() = sum / n;
                }
                changed[size_t(f)] = 1;
                again = true;
            }
        }
        for (int f = 0; f < GetFSize(); ++f) {
            if (!changed[size_t(f)]) continue;
            for (int i = 0; i < 3; ++i) {
                ZVert& v = m_vertices[m_faces[f].GetIndex(i)];
                if (v.AdjF().empty()) continue;
                Pnt3 sum;
                for (int g : v.AdjF()) sum += m_faces[g].Normal();
                v.Normal() = sum / double(v.GetAdjFSize());
            }
        }
    }
    for (ZVert& v : m_vertices) {
        if (!v.IsOnBoundary()) continue;
        Pnt3 sum;
        double weights = 0;
        for (int g : v.AdjF()) {
            if (!ValidFace(*this, g)) continue;
            const ZFace& face = m_faces[g];
            const Pnt3 &c0 = m_vertices[face.GetIndex(0)].Co3d(), &c1 = m_vertices[face.GetIndex(1)].Co3d(),
                       &c2 = m_vertices[face.GetIndex(2)].Co3d();
            double w = (c2 - c0).Cross(c1 - c0).GetLength();
            if (w == 0) continue;
            sum += face.Normal() * w;
            weights += w;
        }
        if (weights == 0 || sum.SquareMagnitude() == 0) continue;
        v.Normal() = sum.Normalize();
    }
}

bool CToyMesh::ConvertBoundVert2BoundCline(const cvector<int>& chain, C3DLine& line) {
    line.ClearCline();
    const int m = int(chain.size());
    if (m < 2) return false;
    for (int u : chain)
        if (u < 0 || u >= GetVSize()) return false;
    int first = GetEdgeIdBy2Pts(chain[0], chain[1]);
    int last = GetEdgeIdBy2Pts(chain[m - 1], chain[m - 2]);
    if (first < 0 || last < 0) return false;
    line.cpt[0] = m_vertices[chain[0]].Co3d();
    line.cpt[1] = m_vertices[chain[m - 1]].Co3d();
    line.cf[0] = m_edges[first].GetFIdx(0);
    line.cf[1] = m_edges[last].GetFIdx(0);
    int incoming = first;
    cvector<int> edges, faces;
    for (int i = 1; i + 1 < m; ++i) {
        const int u = chain[i];
        if (!GetEdgeIdOnClockwise(u, incoming, edges, faces) || edges.empty()) return false;
        for (int k = 1; k + 1 < int(edges.size()); ++k) {
            line.ipts.push_back(m_vertices[u].Co3d());
            line.edges.push_back(edges[k]);
            line.ifs.push_back(faces[k]);
        }
        incoming = edges.back();
    }
    if (!line.ifs.empty()) line.ifs.pop_back();
    return true;
}

}  // namespace qorb
