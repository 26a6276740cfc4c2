// Container, edge table and adjacency, boundary flags, merging, import preparation, compaction.
#include "core/mesh/ZBaseMesh.h"

#include <cmath>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qorb {

bool ZFaceEx::RemoveFromVList(int id) {
    unsigned kept = 0;
    for (unsigned i = 0; i < GetVList.size(); ++i)
        if (GetVList[int(i)] != id) GetVList[int(kept++)] = GetVList[int(i)];
    bool removed = kept != GetVList.size();
    GetVList.resize(kept);
    return removed;
}

namespace {
template <class T>
T* CopyArray(const T* src, long long n) {
    if (!src || n <= 0) return nullptr;
    T* out = new T[size_t(n)];
    std::memcpy(out, src, size_t(n) * sizeof(T));
    return out;
}
template <class T>
void Release(T*& p) {
    delete[] p;
    p = nullptr;
}
} // namespace

triangulateio& triangulateio::operator=(const triangulateio& o) {
    if (this == &o) return *this;
    clear();
    using ll = long long;
    pointlist = CopyArray(o.pointlist, 2LL * o.numberofpoints);
    pointattributelist = CopyArray(o.pointattributelist, ll(o.numberofpoints) * o.numberofpointattributes);
    pointmarkerlist = CopyArray(o.pointmarkerlist, ll(o.numberofpoints));
    numberofpoints = o.numberofpoints;
    numberofpointattributes = o.numberofpointattributes;
    trianglelist = CopyArray(o.trianglelist, ll(o.numberoftriangles) * o.numberofcorners);
    triangleattributelist =
        CopyArray(o.triangleattributelist, ll(o.numberoftriangles) * o.numberoftriangleattributes);
    trianglearealist = CopyArray(o.trianglearealist, ll(o.numberoftriangles));
    neighborlist = CopyArray(o.neighborlist, 3LL * o.numberoftriangles);
    numberoftriangles = o.numberoftriangles;
    numberofcorners = o.numberofcorners;
    numberoftriangleattributes = o.numberoftriangleattributes;
    segmentlist = CopyArray(o.segmentlist, 2LL * o.numberofsegments);
    segmentmarkerlist = CopyArray(o.segmentmarkerlist, ll(o.numberofsegments));
    numberofsegments = o.numberofsegments;
    holelist = CopyArray(o.holelist, 2LL * o.numberofholes);
    numberofholes = o.numberofholes;
    regionlist = CopyArray(o.regionlist, 4LL * o.numberofregions);
    numberofregions = o.numberofregions;
    edgelist = CopyArray(o.edgelist, 2LL * o.numberofedges);
    edgemarkerlist = CopyArray(o.edgemarkerlist, ll(o.numberofedges));
    normlist = CopyArray(o.normlist, 2LL * o.numberofedges);
    numberofedges = o.numberofedges;
    return *this;
}

void triangulateio::clear() {
    Release(pointlist);
    Release(pointattributelist);
    Release(pointmarkerlist);
    Release(trianglelist);
    Release(triangleattributelist);
    Release(trianglearealist);
    Release(neighborlist);
    Release(segmentlist);
    Release(segmentmarkerlist);
    Release(holelist);
    Release(regionlist);
    Release(edgelist);
    Release(edgemarkerlist);
    Release(normlist);
    numberofpoints = numberofpointattributes = numberoftriangles = numberofcorners = 0;
    numberoftriangleattributes = numberofsegments = numberofholes = numberofregions = numberofedges = 0;
}

uint64_t GeometryStamp::Next() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

ZBaseMesh::ZBaseMesh() {
    clear();
    m_smoothAngle = 180.0;
}

void ZBaseMesh::clear() {
    MarkGeometryChanged();
    m_vertices.clear();
    m_edges.clear();
    m_faces.clear();
    m_angleInitialized = false;
    m_edgeLengthsInitialised = false;
    m_meanValid = false;
    m_boundaryFlagSet = false;
}

namespace {
// For every corner slot h = 3 * face + i (the side from corner i to corner i + 1), the first slot in
// face order with the same unordered vertex pair: h itself when the side is new. The slots are
// bucketed by their lower vertex and each bucket sorted by (upper vertex, slot), so the work stays
// near linear whatever a vertex's degree, and meshes stored in order are walked in order.
// `corners` holds the three corners of every face in order.
std::vector<int> FirstSideOfPair(const std::vector<int>& corners, int V) {
    const size_t H = corners.size();
    std::vector<unsigned> start(size_t(V) + 1, 0);
    for (size_t f = 0; f < H; f += 3)
        for (size_t i = 0; i < 3; ++i) {
            const int a = corners[f + i], b = corners[f + (i == 2 ? 0 : i + 1)];
            ++start[size_t(a < b ? a : b) + 1];
        }
    for (size_t v = 0; v < size_t(V); ++v) start[v + 1] += start[v];
    // (upper vertex, slot) per bucket, filled in slot order.
    std::vector<uint64_t> bucket(H);
    {
        std::vector<unsigned> fill(start.begin(), start.end() - 1);
        for (size_t f = 0; f < H; f += 3)
            for (size_t i = 0; i < 3; ++i) {
                const int a = corners[f + i], b = corners[f + (i == 2 ? 0 : i + 1)];
                const int lo = a < b ? a : b, hi = a < b ? b : a;
                bucket[fill[size_t(lo)]++] = (uint64_t(uint32_t(hi)) << 32) | uint32_t(f + i);
            }
    }
    std::vector<int> first(H);
    for (size_t v = 0; v < size_t(V); ++v) {
        uint64_t* b = bucket.data() + start[v];
        uint64_t* e = bucket.data() + start[v + 1];
        if (e - b > 1) {
            // Small buckets are the rule: insertion sort; a high-degree vertex gets a real sort.
            if (e - b <= 32) {
                for (uint64_t* p = b + 1; p < e; ++p) {
                    const uint64_t x = *p;
                    uint64_t* q = p;
                    for (; q > b && q[-1] > x; --q) *q = q[-1];
                    *q = x;
                }
            } else {
                std::sort(b, e);
            }
        }
        for (uint64_t* p = b; p < e;) {
            const uint32_t key = uint32_t(*p >> 32);
            const int head = int(uint32_t(*p));
            for (; p < e && uint32_t(*p >> 32) == key; ++p) first[size_t(uint32_t(*p))] = head;
        }
    }
    return first;
}

// Appends f unless it is already listed. Faces are handled in order, so f can only be the last entry.
inline void AddFaceOnce(ZVert& v, int f) {
    int n = v.GetAdjFSize();
    if (n == 0 || v.AdjF(n - 1) != f) v.AddAdjF(f);
}
} // namespace

void ZBaseMesh::CreateEdgeInfoOfMesh() {
    const int V = GetVSize(), F = GetFSize();
    if (F == 0 || V == 0) return;
    // The corners once, compactly: the passes below walk them instead of the wide face records.
    std::vector<int> corners(size_t(F) * 3);
    for (int f = 0; f < F; ++f)
        for (int i = 0; i < 3; ++i) {
            int c = m_faces[f].GetIndex(i);
            if (c < 0 || c >= V)
                throw std::out_of_range("face " + std::to_string(f) + " has corner " + std::to_string(c) +
                                        ", not a vertex of a mesh of " + std::to_string(V) + " vertices");
            corners[size_t(f) * 3 + size_t(i)] = c;
        }
    m_edges.resetsize();
    m_edges.reserve(unsigned(V) + unsigned(F) + 98u);
    for (int v = 0; v < V; ++v) m_vertices[v].FastInit();

    // Edge ids go to pairs in the order they first appear; a later side of a pair finds the id its
    // first side was given, kept in that side's entry.
    std::vector<int> first = FirstSideOfPair(corners, V);
    for (int f = 0; f < F; ++f) {
        ZFace& face = m_faces[f];
        // Only earlier faces are looked up below, so each face is reset when its turn comes.
        face.FastInit();
        for (int i = 0; i < 3; ++i) {
            const size_t h = size_t(f) * 3 + size_t(i);
            const int a = corners[h], b = corners[size_t(f) * 3 + size_t(i == 2 ? 0 : i + 1)];
            const int id = GetESize();
            const size_t h0 = size_t(first[h]);
            int e = -1;
            if (h0 == h)
                first[h] = -1 - id;
            else
                e = -1 - first[h0];
            if (e < 0) {
                ZEdge edge;
                edge.SetIndex(a, b);
                edge.GetFIdx(0) = f;
                m_vertices[a].AddAdjE(id);
                m_vertices[b].AddAdjE(id);
                AddFaceOnce(m_vertices[a], f);
                AddFaceOnce(m_vertices[b], f);
                face.SetEdgeRef(i, id);
                m_edges.push_back(edge);
            } else {
                ZEdge& edge = m_edges[e];
                edge.GetFIdx(1) = f;
                AddFaceOnce(m_vertices[a], f);
                AddFaceOnce(m_vertices[b], f);
                face.SetEdgeRef(i, e);
                int g = edge.GetFIdx(0);
                face.SetAdjacent(i, g);
                ZFace& firstFace = m_faces[g];
                for (int k = 0; k < 3; ++k)
                    if (firstFace.GetEdgeRef(k) == e) {
                        firstFace.SetAdjacent(k, f);
                        break;
                    }
            }
        }
    }
}

void ZBaseMesh::SetBoundaryFlag(int firstVert, int firstFace, int firstEdge) {
    firstVert = firstVert < 0 ? 0 : firstVert;
    firstFace = firstFace < 0 ? 0 : firstFace;
    firstEdge = firstEdge < 0 ? 0 : firstEdge;
    for (int f = firstFace; f < GetFSize(); ++f) m_faces[f].IsBoundary() = false;
    for (int e = firstEdge; e < GetESize(); ++e) m_edges[e].IsBoundary() = false;
    for (int v = firstVert; v < GetVSize(); ++v) m_vertices[v].IsOnBoundary() = false;
    for (int e = firstEdge; e < GetESize(); ++e) {
        ZEdge& edge = m_edges[e];
        if (edge.GetFIdx(1) != -1) continue;
        edge.IsBoundary() = true;
        for (int k = 0; k < 2; ++k)
            if (edge.p(k) >= 0 && edge.p(k) < GetVSize()) m_vertices[edge.p(k)].IsOnBoundary() = true;
        int f = edge.GetFIdx(0);
        if (f >= 0 && f < GetFSize()) m_faces[f].IsBoundary() = true;
    }
    m_boundaryFlagSet = true;
}

void ZBaseMesh::AddMesh(const ZBaseMesh& other) {
    MarkGeometryChanged();
    if (&other == this) {
        ZBaseMesh copy(other);
        AddMesh(copy);
        return;
    }
    const int V0 = GetVSize(), F0 = GetFSize();
    SetVSize(V0 + other.GetVSize());
    SetFSize(F0 + other.GetFSize());
    for (int i = 0; i < other.GetVSize(); ++i) {
        const ZVert& s = other.GetV(i);
        ZVert& d = m_vertices[V0 + i];
        d.Co3d() = s.Co3d();
        d.UV() = s.UV();
        d.Color() = s.Color();
        d.Normal() = s.Normal();
    }
    for (int i = 0; i < other.GetFSize(); ++i) {
        ZFace f = other.GetF(i);
        f.SetVertex(f.GetIndex(0) + V0, f.GetIndex(1) + V0, f.GetIndex(2) + V0);
        m_faces[F0 + i] = f;
    }
    CreateEdgeInfoOfMesh();
}

void ZBaseMesh::InitMesh(bool normalise, Pnt3& centreOut, bool buildEdges, bool fillHoles) {
    MarkGeometryChanged();
    m_scale = 1.0;
    m_centre = Pnt3();
    const int V = GetVSize();
    if (normalise) {
        // Start from the first vertex, so coordinates of any size give their true box.
        Pnt3 lo, hi;
        if (V > 0) lo = hi = P(0);
        for (int v = 1; v < V; ++v) {
            lo = Min(lo, P(v));
            hi = Max(hi, P(v));
        }
        Pnt3 c = (lo + hi) / 2.0;
        m_modelCentre = c;
        centreOut = c;
        m_centre = c;
        for (int v = 0; v < V; ++v) m_vertices[v].Co3d() -= c;
        lo -= c;
        hi -= c;
        double h = hi.y - lo.y;
        double factor = 1.0;
        if (h < 3) factor = 1000;
        else if (h < 30) factor = 100;
        else if (h < 300) factor = 10;
        else if (h <= 3000) factor = 1.0;
        else if (h <= 30000) factor = double(0.1f);
        else factor = double(0.01f);
        if (factor != 1.0) {
            for (int v = 0; v < V; ++v) m_vertices[v].Co3d() *= factor;
            lo *= factor;
            hi *= factor;
            m_scale = factor;
        }
        m_modelBoxMin = lo;
        m_modelBoxMax = hi;
    }
    m_centre *= m_scale;
    centreOut *= m_scale;
    if (!buildEdges) return;
    CreateEdgeInfoOfMesh();
    if (!fillHoles) return;

    // Close every triangular hole: three boundary edges a-b, a-c, c-b that are not the three sides of
    // one existing face. The new face runs against the direction in which its neighbour across a-b
    // lists that edge, so it keeps the orientation of the surface around it.
    const int F0 = GetFSize();
    std::vector<ZFace> added;
    for (int e = 0; e < GetESize(); ++e) {
        if (m_edges[e].GetFIdx(1) != -1) continue;
        const int a = m_edges[e].p(0), b = m_edges[e].p(1);
        bool closed = false;
        const ZVert& va = m_vertices[a];
        for (int i = 0; i < va.GetAdjESize() && !closed; ++i) {
            const int e1 = va.AdjE(i);
            if (e1 == e || m_edges[e1].GetFIdx(1) != -1) continue;
            const int c = m_edges[e1].Other(a);
            if (c == b) continue;
            const ZVert& vc = m_vertices[c];
            for (int j = 0; j < vc.GetAdjESize(); ++j) {
                const int e2 = vc.AdjE(j);
                if (e2 == e1 || m_edges[e2].GetFIdx(1) != -1 || m_edges[e2].Other(c) != b) continue;
                const int g = m_edges[e].GetFIdx(0);
                if (m_edges[e1].GetFIdx(0) == g && m_edges[e2].GetFIdx(0) == g) continue;  // a lone face
                const int id = F0 + int(added.size());
                ZFace nf;
                nf.SetVertex(a, c, b);
                nf.SetEdgeRef(e1, e2, e);
                added.push_back(nf);
                m_edges[e].GetFIdx(1) = id;
                m_edges[e1].GetFIdx(1) = id;
                m_edges[e2].GetFIdx(1) = id;
                closed = true;
                break;
            }
        }
    }
    if (!added.empty()) {
        for (const ZFace& f : added) m_faces.push_back(f);
        // The new faces join the adjacency; the edge ids stay (the old faces come first).
        CreateEdgeInfoOfMesh();
    }
    for (int v = 0; v < V; ++v) m_vertices[v].Normal() = Pnt3();
    for (int f = 0; f < GetFSize(); ++f) {
        ZFace& face = m_faces[f];
        Pnt3 n = RawNormal(f).Normalize();
        face.Normal() = n;
        for (int k = 0; k < 3; ++k) m_vertices[face.GetIndex(k)].Normal() += n;
    }
    for (int v = 0; v < V; ++v) {
        int n = m_vertices[v].GetAdjFSize();
        if (n > 0) m_vertices[v].Normal() /= double(n);  // a vertex without faces keeps (0, 0, 0)
    }
    for (int f = 0; f < GetFSize(); ++f) {
        int& s = m_faces[f].GetSubMeshID();
        if (s < -1 || s > 100) s = -1;
    }
}

void ZBaseMesh::ReorganizeMesh() {
    MarkGeometryChanged();
    const int V = GetVSize(), E = GetESize(), F = GetFSize();
    // The new ids first, from the marks alone, so that each record is then moved and renumbered
    // in one visit.
    std::vector<int> vmap(size_t(V), -1), emap(size_t(E), -1), fmap(size_t(F), -1);
    int nv = 0, ne = 0, nf = 0;
    for (int i = 0; i < V; ++i)
        if (m_vertices[i].deleted != 1) vmap[size_t(i)] = nv++;
    for (int i = 0; i < E; ++i)
        if (m_edges[i].deleted != 1) emap[size_t(i)] = ne++;
    for (int i = 0; i < F; ++i)
        if (m_faces[i].deleted != 1) fmap[size_t(i)] = nf++;
    auto mapId = [](const std::vector<int>& m, int id) {
        return id >= 0 && size_t(id) < m.size() ? m[size_t(id)] : -1;
    };
    for (int i = 0; i < V; ++i) {
        const int to = vmap[size_t(i)];
        if (to < 0) continue;
        if (to != i) m_vertices[to] = std::move(m_vertices[i]);
        ZVert& v = m_vertices[to];
        for (int k = 0; k < v.GetAdjESize(); ++k) v.AdjE(k) = mapId(emap, v.AdjE(k));
        for (int k = 0; k < v.GetAdjFSize(); ++k) v.AdjF(k) = mapId(fmap, v.AdjF(k));
    }
    for (int i = 0; i < E; ++i) {
        const int to = emap[size_t(i)];
        if (to < 0) continue;
        if (to != i) m_edges[to] = std::move(m_edges[i]);
        ZEdge& e = m_edges[to];
        e.SetIndex(mapId(vmap, e.p(0)), mapId(vmap, e.p(1)));
        for (int k = 0; k < 2; ++k)
            if (e.GetFIdx(k) != -1) e.GetFIdx(k) = mapId(fmap, e.GetFIdx(k));
    }
    for (int i = 0; i < F; ++i) {
        const int to = fmap[size_t(i)];
        if (to < 0) continue;
        if (to != i) m_faces[to] = std::move(m_faces[i]);
        ZFace& f = m_faces[to];
        f.SetVertex(mapId(vmap, f.p(0)), mapId(vmap, f.p(1)), mapId(vmap, f.p(2)));
        f.SetEdgeRef(mapId(emap, f.GetEdgeRef(0)), mapId(emap, f.GetEdgeRef(1)), mapId(emap, f.GetEdgeRef(2)));
        // Adjacent faces move with the face numbering too; a removed neighbour becomes none.
        f.SetAdjacent(mapId(fmap, f.GetAdjacent(0)), mapId(fmap, f.GetAdjacent(1)), mapId(fmap, f.GetAdjacent(2)));
    }
    m_vertices.resize(unsigned(nv));
    m_edges.resize(unsigned(ne));
    m_faces.resize(unsigned(nf));
}

} // namespace qorb
