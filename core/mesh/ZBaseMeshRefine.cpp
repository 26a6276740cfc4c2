// Normal-direction smoothing, long-edge refinement, intrinsic edge flips, pattern rotation and
// extraction of flagged faces.
#include "core/mesh/ZBaseMesh.h"

#include <cmath>
#include <unordered_set>
#include <vector>

namespace qorb {

namespace {
// Reshapes and rebuilds meshes. Smoothing moves vertices along their stored normals through the
// shared SmoothPass, while the faces stay the same. DensifyMesh splits faces at long edges and
// then rebuilds edge table and normals. SwapEdges flips edges by their current lengths alone and
// patches faces, edges and vertex lists by hand, so those must agree before it starts. The last
// two methods turn the 2D layout and copy flagged faces into another mesh.
inline double Dot(const Pnt3& a, const Pnt3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr double kHalfPi = 1.5707963267948966;
} // namespace

// Moves v along its stored normal by the normal part of its umbrella vector.
void ZBaseMesh::SmoothPass(int v, double sign, double c) {
    ZVert& vert = m_vertices[v];
    const int n = vert.GetAdjESize();
    // Also avoids dividing by zero in the step below.
    if (n == 0) return;  // nothing to average over
    Pnt3 L;
    const Pnt3 p = vert.Co3d();
    // Neighbours are read in place, so those already moved in the same pass count with their new
    // position; the result depends on the vertex order.
    for (int i = 0; i < n; ++i) L += P(m_edges[vert.AdjE(i)].Other(v)) - p;
    const Pnt3& nrm = vert.Normal();
    double d = Dot(L, nrm);
    // Only the average offset along the normal counts, and c damps it. Four neighbours one unit
    // below the vertex give d = -4, and with c = 10 a step of -4/40, that is 0.1 towards them.
    vert.Co3d() += nrm * (sign * d / (c * n));
}

// Even passes pull each vertex towards its neighbours and odd passes push it away, so the number
// of passes matters, not just its size. Boundary vertices stay put, which needs current boundary
// flags. The normals are not refreshed between passes.
void ZBaseMesh::SmoothMesh(int passes) {
    MarkGeometryChanged();
    for (int k = 0; k < passes; ++k) {
        double sign = k % 2 == 0 ? 1 : -1;
        for (int v = 0; v < GetVSize(); ++v)
            if (!m_vertices[v].IsOnBoundary()) SmoothPass(v, sign, 10);
    }
}

// Differs from SmoothMesh in what it leaves out: it skips deleted vertices but moves those on the
// boundary.
void ZBaseMesh::SurfaceSmoothing(int passes) {
    MarkGeometryChanged();
    for (int k = 0; k < passes; ++k) {
        double sign = k % 2 == 0 ? 1 : -1;
        for (int v = 0; v < GetVSize(); ++v)
            if (m_vertices[v].deleted == 0) SmoothPass(v, sign, 10);
    }
}

// Moves every vertex not in the fixed list, whatever its boundary or deleted state. The divisor 8
// makes each step a quarter larger than the 10 used above.
void ZBaseMesh::SurfaceSmoothingWithConstraint(int passes, const cvector<int>& fixedVertices) {
    MarkGeometryChanged();
    std::unordered_set<int> fixed(fixedVertices.begin(), fixedVertices.end());
    for (int k = 0; k < passes; ++k) {
        double sign = k % 2 == 0 ? 1 : -1;
        for (int v = 0; v < GetVSize(); ++v)
            if (!fixed.count(v)) SmoothPass(v, sign, 8);
    }
}

// Moves only the listed vertices and passes over ids out of range. An id listed twice moves twice
// in each pass.
void ZBaseMesh::SurfaceSmoothing(int passes, const cvector<int>& vertices) {
    MarkGeometryChanged();
    for (int k = 0; k < passes; ++k) {
        double sign = k % 2 == 0 ? 1 : -1;
        for (int v : vertices)
            if (v >= 0 && v < GetVSize()) SmoothPass(v, sign, 8);
    }
}

// Splits faces at the longer edges. Both ends of an edge above the mean length are marked, and
// each edge with two marked ends gets a new vertex in its middle, even if that edge itself is
// short.
bool ZBaseMesh::DensifyMesh() {
    MarkGeometryChanged();
    InitializeEdgeLength();
    const double mean = m_averageEdgeLength;
    const int V = GetVSize(), E = GetESize(), F = GetFSize();
    std::vector<char> marked(size_t(V), 0);
    for (int e = 0; e < E; ++e)
        if (m_edges[e].OriLen() > mean) marked[size_t(m_edges[e].p(0))] = marked[size_t(m_edges[e].p(1))] = 1;
    int M = 0;
    for (int f = 0; f < F; ++f) {
        const ZFace& face = m_faces[f];
        // Counts the faces that may split: with fewer than two marked corners no side has both
        // ends marked.
        if (marked[size_t(face.p(0))] + marked[size_t(face.p(1))] + marked[size_t(face.p(2))] >= 2) ++M;
    }
    std::vector<int> mid(size_t(E), -1);
    int nv = V;
    // One new vertex per edge, numbered on from the old ones. Both faces at the edge share it, so
    // no crack opens between them.
    for (int e = 0; e < E; ++e)
        if (marked[size_t(m_edges[e].p(0))] && marked[size_t(m_edges[e].p(1))]) mid[size_t(e)] = nv++;
    SetVSize(nv);
    for (int e = 0; e < E; ++e) {
        if (mid[size_t(e)] < 0) continue;
        const ZVert& a = m_vertices[m_edges[e].p(0)];
        const ZVert& b = m_vertices[m_edges[e].p(1)];
        ZVert& m = m_vertices[mid[size_t(e)]];
        m.Co3d() = (a.Co3d() + b.Co3d()) / 2.0;
        m.Color() = CfColor((a.Color()[0] + b.Color()[0]) / 2, (a.Color()[1] + b.Color()[1]) / 2,
                            (a.Color()[2] + b.Color()[2]) / 2, 1.0f);
    }
    // Three new faces per counted face is the upper bound; the size is cut back to what was
    // written afterwards. Sizing first also means that no face reference moves while add writes.
    SetFSize(F + 3 * M);
    int written = F;
    auto add = [&](int a, int b, int c) {
        ZFace nf;
        nf.SetVertex(a, b, c);
        m_faces[written++] = nf;
    };
    for (int f = 0; f < F; ++f) {
        ZFace& face = m_faces[f];
        // Copied because the face is overwritten with its first part before the others are built.
        const int c0 = face.p(0), c1 = face.p(1), c2 = face.p(2);
        // m[r]: the new vertex on the side from corner r to corner r + 1, found by its ends.
        int m[3] = {-1, -1, -1};
        for (int r = 0; r < 3; ++r) {
            int a = face.p(r), b = face.p((r + 1) % 3);
            for (int k = 0; k < 3; ++k) {
                int e = face.GetEdgeRef(k);
                if (e < 0 || e >= E) continue;
                const ZEdge& edge = m_edges[e];
                if ((edge.p(0) == a && edge.p(1) == b) || (edge.p(0) == b && edge.p(1) == a)) {
                    m[r] = mid[size_t(e)];
                    break;
                }
            }
        }
        // If the edge refs are filled, a face with two marked corners has one split side and a
        // face with three has all of them split. Each case keeps the winding of the old face, and
        // the parts fill it without overlap.
        const bool s0 = m[0] >= 0, s1 = m[1] >= 0, s2 = m[2] >= 0;
        if (s0 && s1 && s2) {
            // Three corner pieces and the middle one: one face becomes four.
            face.SetVertex(c0, m[0], m[2]);
            add(c1, m[1], m[0]);
            add(m[0], m[1], m[2]);
            add(c2, m[2], m[1]);
        } else if (s0 && s1) {
            face.SetVertex(c0, m[0], m[1]);
            add(c1, m[1], m[0]);
            add(c0, m[1], c2);
        } else if (s0 && s2) {
            face.SetVertex(c0, m[0], m[2]);
            add(c1, m[2], m[0]);
            add(c2, m[2], c1);
        } else if (s1 && s2) {
            face.SetVertex(c0, c1, m[2]);
            add(c1, m[1], m[2]);
            add(c2, m[2], m[1]);
        } else if (s0) {
            face.SetVertex(c0, m[0], c2);
            add(c1, c2, m[0]);
        } else if (s1) {
            face.SetVertex(c0, c1, m[1]);
            add(c2, c0, m[1]);
        } else if (s2) {
            face.SetVertex(c0, c1, m[2]);
            add(c1, c2, m[2]);
        }
    }
    SetFSize(written);
    // The edge table still describes the unsplit faces, so it is rebuilt before the mesh is used
    // further.
    CreateEdgeInfoOfMesh();
    ComputeNormals(false, true);
    return true;
}

// Flips edges to shorten them, judging by CurLen only and never by positions, so
// InitializeEdgeLength or similar must have filled the lengths. Vertices do not move.
void ZBaseMesh::SwapEdges() {
    MarkGeometryChanged();
    const int V = GetVSize(), E = GetESize();
    std::vector<char> locked(size_t(E), 0);
    std::vector<int> stamp(size_t(V), -1);
    for (int k = 0; k < E; ++k) {
        const ZEdge& edge = m_edges[k];
        if (edge.GetAdjFCount() < 2 || edge.GetFIdx(0) < 0 || edge.GetFIdx(1) < 0) {
            locked[size_t(k)] = 1;
            continue;
        }
        const int A = edge.p(0), B = edge.p(1);
        const ZVert& va = m_vertices[A];
        // Stamping with the edge number marks A's neighbours without clearing the array for each
        // edge.
        for (int i = 0; i < va.GetAdjESize(); ++i) stamp[size_t(m_edges[va.AdjE(i)].Other(A))] = k;
        int common = 0;
        const ZVert& vb = m_vertices[B];
        for (int i = 0; i < vb.GetAdjESize(); ++i)
            if (stamp[size_t(m_edges[vb.AdjE(i)].Other(B))] == k) ++common;
        // An ordinary inner edge has two common neighbours, the far corners of its faces. With
        // more, a flip could create an edge that already exists, so the edge stays fixed.
        if (common > 2) locked[size_t(k)] = 1;
    }
    auto len = [&](int e) { return m_edges[e].CurLen(); };
    // Compares squared lengths: sides 3, 4, 5 fail since 25 is not below 9 + 16, so a right-angled
    // face does not count as acute.
    auto acute = [&](const ZFace& f) {
        double l[3];
        for (int i = 0; i < 3; ++i) l[i] = len(f.GetEdgeRef(i)) * len(f.GetEdgeRef(i));
        return l[0] < l[1] + l[2] && l[1] < l[0] + l[2] && l[2] < l[0] + l[1];
    };
    auto touches = [&](int e, int v) { return m_edges[e].p(0) == v || m_edges[e].p(1) == v; };
    // In face f: the side at P other than k, and the side opposite P.
    auto sidesAt = [&](const ZFace& f, int k, int P, int& a, int& h) {
        a = h = -1;
        for (int i = 0; i < 3; ++i) {
            int r = f.GetEdgeRef(i);
            if (r == k) continue;
            if (touches(r, P)) a = r;
            else h = r;
        }
    };
    auto edgeJoining = [&](const ZFace& f, int u, int w) {
        for (int i = 0; i < 3; ++i) {
            int r = f.GetEdgeRef(i);
            if (touches(r, u) && touches(r, w)) return r;
        }
        return -1;
    };
    auto replaceFace = [&](int e, int from, int to) {
        for (int i = 0; i < 2; ++i)
            if (m_edges[e].GetFIdx(i) == from) {
                m_edges[e].GetFIdx(i) = to;
                return;
            }
    };
    // A flip changes the lengths its neighbours see, so the second sweep gives edges passed over
    // earlier another chance.
    for (int sweep = 0; sweep < 2; ++sweep) {
        for (int k = 0; k < E; ++k) {
            if (locked[size_t(k)]) continue;
            const int d = m_edges[k].GetFIdx(0), e = m_edges[k].GetFIdx(1);
            ZFace& fd = m_faces[d];
            ZFace& fe = m_faces[e];
            bool anyLocked = false;
            for (int i = 0; i < 3; ++i) {
                int r1 = fd.GetEdgeRef(i), r2 = fe.GetEdgeRef(i);
                // One locked side is enough to skip the pair, so faces at the boundary keep their
                // edges.
                if (r1 < 0 || r2 < 0 || locked[size_t(r1)] || locked[size_t(r2)]) anyLocked = true;
            }
            if (anyLocked) continue;
            if (acute(fd) && acute(fe)) continue;
            const double lk = len(k);
            double L = 0;
            bool keep = false;
            const int ends[2] = {m_edges[k].p(1), m_edges[k].p(0)};
            // Checks the flip from both ends. Angles below 90 degrees in each face keep the sum at
            // that end below 180, so the unfolded quadrilateral is convex there and the new
            // diagonal stays inside.
            for (int P : ends) {
                int a, hd, b, he;
                sidesAt(fd, k, P, a, hd);
                sidesAt(fe, k, P, b, he);
                if (a < 0 || hd < 0 || b < 0 || he < 0) { keep = true; break; }
                const double la = len(a), lb = len(b);
                double ca = (lk * lk + la * la - len(hd) * len(hd)) / (2 * lk * la);
                double alpha = std::acos(ca > 1 ? 1 : (ca < -1 ? -1 : ca));
                // Written as a negation so that a NaN, as from 0/0 with a zero side, also keeps
                // the edge.
                if (!(alpha < kHalfPi)) { keep = true; break; }
                double cb = (lk * lk + lb * lb - len(he) * len(he)) / (2 * lk * lb);
                double beta = std::acos(cb > 1 ? 1 : (cb < -1 ? -1 : cb));
                if (!(beta < kHalfPi)) { keep = true; break; }
                // Law of cosines across the unfolded faces. With lk = 2 and four sides of 1.2,
                // each cosine is 0.8333, q is 1.76 and L about 1.33, so this edge would be
                // flipped.
                double q = la * la + lb * lb - 2 * la * lb * std::cos(alpha + beta);
                L = std::sqrt(q > 0 ? q : 0);
                if (L > lk) { keep = true; break; }
            }
            if (keep) continue;
            const int A = m_edges[k].p(0), B = m_edges[k].p(1);
            int C = -1, D = -1;
            for (int i = 0; i < 3; ++i) {
                if (fd.p(i) != A && fd.p(i) != B) C = fd.p(i);
                if (fe.p(i) != A && fe.p(i) != B) D = fe.p(i);
            }
            // Equal far corners mean that both faces span the same three vertices; the flipped
            // edge would start and end in one point.
            if (C < 0 || D < 0 || C == D) continue;
            // These four sides must be found before anything is changed, as they are looked up
            // through the corners and refs that the flip rewrites.
            const int AC = edgeJoining(fd, A, C), BC = edgeJoining(fd, B, C);
            const int AD = edgeJoining(fe, A, D), BD = edgeJoining(fe, B, D);
            if (AC < 0 || BC < 0 || AD < 0 || BD < 0) continue;
            m_edges[k].SetIndex(C, D);
            m_edges[k].CurLen() = L;
            // Face d goes from A, B, C to A, D, C and face e from A, B, D to C, B, D. Replacing a
            // corner in its own slot keeps the winding of both.
            fd.Corner(fd.CornerOf(B)) = D;
            // The refs are set in a fixed order that does not follow the corners, so code must
            // find a side by its end vertices.
            fd.SetEdgeRef(AC, AD, k);
            fe.Corner(fe.CornerOf(A)) = C;
            fe.SetEdgeRef(BC, k, BD);
            // Only AD and BC change sides; AC still borders d and BD still borders e.
            replaceFace(AD, e, d);
            replaceFace(BC, d, e);
            // A and B each lose the edge and one face, C and D each gain the edge and one face.
            // Leaving out one of these would break the next flips, which read the same lists.
            m_vertices[A].DelAdjE(k);
            m_vertices[A].DelAdjF(e);
            m_vertices[B].DelAdjE(k);
            m_vertices[B].DelAdjF(d);
            m_vertices[C].AddAdjE(k);
            m_vertices[C].AddAdjF(e);
            m_vertices[D].AddAdjE(k);
            m_vertices[D].AddAdjF(d);
        }
    }
}

// Turns the 2D layout about the origin by an angle in radians; the 3D positions do not change.
// With pi/2 the point (1, 0) goes to (0, 1).
void ZBaseMesh::ResetVertByRotate(double angle) {
    MarkGeometryChanged();
    const double c = std::cos(angle), s = std::sin(angle);
    for (int v = 0; v < GetVSize(); ++v) {
        Pnt3& p = m_vertices[v].Co2d();
        // Both old values are needed for p.y after p.x has been overwritten.
        const double x = p.x, y = p.y;
        p.x = x * c - y * s;
        p.y = x * s + y * c;
    }
}

// Copies the faces with a positive flag into out and replaces its former content. Faces beyond the
// end of flags are not copied.
bool ZBaseMesh::CreateMeshByFaceFlag(ZBaseMesh& out, const cvector<int>& flags) const {
    out.MarkGeometryChanged();
    if (&out == this) {
        // When a mesh is extracted into itself, clearing the result would destroy the source, so
        // the work runs on a copy.
        const ZBaseMesh source(*this);
        return source.CreateMeshByFaceFlag(out, flags);
    }
    ZBaseMesh& result = out;
    result.clear();
    std::vector<int> map(size_t(GetVSize()), -1);
    const int n = GetFSize() < int(flags.size()) ? GetFSize() : int(flags.size());
    for (int i = 0; i < n; ++i) {
        if (flags[i] <= 0) continue;
        const ZFace& face = m_faces[i];
        int c[3];
        for (int k = 0; k < 3; ++k) {
            int v = face.p(k);
            // A vertex is created when a face first uses it, so unused vertices drop out and
            // shared ones stay shared. Faces (5,2,9) and (2,9,7) become (0,1,2) and (1,2,3). Only
            // the 3D position is carried over here.
            if (map[size_t(v)] == -1) {
                ZVert nv;
                nv.Co3d() = P(v);
                map[size_t(v)] = result.GetVSize();
                result.m_vertices.push_back(nv);
            }
            c[k] = map[size_t(v)];
        }
        ZFace nf;
        nf.SetVertex(c[0], c[1], c[2]);
        // Lets the caller trace each extracted face back to its face in the source mesh.
        nf.sourceFaceId = i;
        result.m_faces.push_back(nf);
    }
    result.CreateEdgeInfoOfMesh();
    result.ComputeNormals(false, true);
    result.SetBoundaryFlag(0, 0, 0);
    return true;
}

} // namespace qorb
