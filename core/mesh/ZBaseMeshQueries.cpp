// Adjacency queries over the edge table. Where several candidates qualify, the first or last in list
// order is kept exactly: the cut-line and piece code compare these ids with their own.
#include "core/mesh/ZBaseMesh.h"

#include <unordered_set>
#include <vector>

namespace qorb {

namespace {
// Answers questions about which faces, edges and vertices touch, using the lists the mesh already
// holds. An edge has two face slots, with -1 for an empty one, a face has three edge refs, and a
// vertex lists its edges and faces. The lookups that return a single id give -1 when nothing
// matches. Larger walks build on them: fans around a vertex, rings of faces, boundary loops and
// connectivity. The mesh is only read, except that GetBoundaryEdgeIdOnVert sets the boundary flags
// if they are missing.
bool Contains(const cvector<int>& list, int id) {
    for (int x : list)
        if (x == id) return true;
    return false;
}
inline bool EndsAt(const ZEdge& e, int v) { return e.p(0) == v || e.p(1) == v; }
} // namespace

// Looks for an edge that is in both vertices' lists and takes the first in a's order. The two ids
// must differ: the same vertex twice would return the first edge in its list.
int ZBaseMesh::GetEdgeIdBy2Pts(int a, int b) const {
    const ZVert& va = m_vertices[a];
    const ZVert& vb = m_vertices[b];
    for (int e : va.AdjE())
        if (Contains(vb.AdjE(), e)) return e;
    return -1;
}

// Despite the name, the result is a face id: the face that both edges border, first in e1's slot
// order. The fan walks below use it to tell whether two edges are neighbours.
int ZBaseMesh::GetEdgeIdByEdge(int e1, int e2) const {
    if (e1 == -1 || e2 == -1) return -1;
    const ZEdge& a = m_edges[e1];
    const ZEdge& b = m_edges[e2];
    // An empty slot holds -1 in both edges, so it must not count as a match; otherwise two
    // boundary edges would seem to share a face.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            if (a.GetFIdx(i) == b.GetFIdx(j) && a.GetFIdx(i) != -1) return a.GetFIdx(i);
    return -1;
}

// Also returns a face id: the face that has both side v-a and side v-b. If either side is no edge
// of the mesh, there is no such face.
int ZBaseMesh::GetEdgeIdByEdge(int v, int a, int b) const {
    int e1 = GetEdgeIdBy2Pts(v, a), e2 = GetEdgeIdBy2Pts(v, b);
    if (e1 == -1 || e2 == -1) return -1;
    return GetEdgeIdByEdge(e1, e2);
}

int ZBaseMesh::GetSharedEdgeOf2Faces(int f1, int f2) const {
    const ZFace& a = m_faces[f1];
    const ZFace& b = m_faces[f2];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (a.GetEdgeRef(i) == b.GetEdgeRef(j)) return a.GetEdgeRef(i);
    return -1;
}

// Reads the neighbour slots of f1 only; f2's own slots are not compared.
bool ZBaseMesh::Is2FacesAdjacent(int f1, int f2) const {
    const ZFace& a = m_faces[f1];
    return a.GetAdjacent(0) == f2 || a.GetAdjacent(1) == f2 || a.GetAdjacent(2) == f2;
}

bool ZBaseMesh::IsEdgeOnFace(int e, int f) const {
    if (e == -1 || f == -1) return false;
    const ZFace& a = m_faces[f];
    return a.GetEdgeRef(0) == e || a.GetEdgeRef(1) == e || a.GetEdgeRef(2) == e;
}

// Gives the corner of f that faces edge e. If e is no side of f, the first corner that does not
// end e comes back.
int ZBaseMesh::GetVertIdOf2AdjFaces(int f, int e) const {
    const ZEdge& edge = m_edges[e];
    for (int i = 0; i < 3; ++i) {
        int c = m_faces[f].p(i);
        if (!EndsAt(edge, c)) return c;
    }
    return -1;
}

// Describes the pair of faces around a shared edge as seen from v. corner is a position 0 to 2
// within f1, while other and opposite are vertex ids. For f1 = (5,7,9), f2 = (7,5,11) and v = 5,
// other is 7, corner is 1 and opposite is 11.
void ZBaseMesh::GetVertIdOf2AdjFaces(int f1, int f2, int v, int& corner, int& other, int& opposite) const {
    int s = GetSharedEdgeOf2Faces(f1, f2);
    // The outputs are left untouched here, so the caller must preset them to notice that no edge
    // is shared.
    if (s < 0) return;
    const ZEdge& edge = m_edges[s];
    other = v != edge.p(0) ? edge.p(0) : edge.p(1);
    for (int i = 0; i < 3; ++i)
        if (m_faces[f1].p(i) == other) corner = i;
    for (int i = 0; i < 3; ++i) {
        int c = m_faces[f2].p(i);
        if (c != other && c != v) opposite = c;
    }
}

// Matches sides by their end vertices, not by slot number, because the order of a face's edge refs
// need not follow its corners.
int ZBaseMesh::GetOppositeEdgeID(int f, int v) const {
    for (int i = 0; i < 3; ++i) {
        int r = m_faces[f].GetEdgeRef(i);
        if (r >= 0 && !EndsAt(m_edges[r], v)) return r;
    }
    return -1;
}

// Steps across face f from one of its sides at v to the other. Accepting -1 for f lets
// GetAdjVertByClockwise step off a boundary edge and simply get -1 back.
int ZBaseMesh::GetAnotherEdgeOnVert(int f, int v, int e) const {
    if (f == -1) return -1;
    for (int i = 0; i < 3; ++i) {
        int r = m_faces[f].GetEdgeRef(i);
        if (r >= 0 && r != e && EndsAt(m_edges[r], v)) return r;
    }
    return -1;
}

// Follows a boundary line from edge e through v. It relies on boundary flags that are already set
// and takes the first candidate in v's list.
int ZBaseMesh::GetAdjacentBoundaryEdge(int v, int e) const {
    for (int r : m_vertices[v].AdjE())
        if (r != e && m_edges[r].IsBoundary()) return r;
    return -1;
}

// Finds the third corner of a boundary face with side a-b, in either direction. It scans the whole
// face table, so the cost grows with the mesh.
int ZBaseMesh::GetFaceAnotherVert(int a, int b) const {
    for (int f = 0; f < GetFSize(); ++f) {
        const ZFace& face = m_faces[f];
        if (!face.IsBoundary()) continue;
        for (int i = 0; i < 3; ++i) {
            int p = face.p(i), q = face.p((i + 1) % 3);
            if ((p == a && q == b) || (p == b && q == a)) return face.p((i + 2) % 3);
        }
    }
    return -1;
}

int ZBaseMesh::GetAdjFaceID(const cvector<bool>& visited, int f, int e) const {
    const ZEdge& edge = m_edges[e];
    int n = edge.GetAdjFCount();
    for (int i = 0; i < n; ++i) {
        int g = edge.GetFIdx(i);
        if (g < 0 || g == f) continue;
        // Faces beyond the end of visited count as not visited, so a shorter list is accepted.
        if (g < int(visited.size()) && visited[g]) continue;
        return g;
    }
    return -1;
}

// Returns true only if two boundary edges were found; with a single one e1 is set, e2 stays -1 and
// the result is false. Further boundary edges at v are ignored.
bool ZBaseMesh::GetBoundaryEdgeIdOnVert(int v, int& e1, int& e2) {
    e1 = e2 = -1;
    if (!m_boundaryFlagSet) SetBoundaryFlag(0, 0, 0);
    if (!m_vertices[v].IsOnBoundary()) return false;
    for (int r : m_vertices[v].AdjE()) {
        if (m_edges[r].GetFIdx(1) != -1) continue;
        if (e1 == -1) {
            e1 = r;
        } else {
            e2 = r;
            return true;
        }
    }
    return false;
}

// For a corner v of f this gives its two sides there, in the order of f's edge refs.
void ZBaseMesh::GetEdgeIdByVertAndFace(int v, int f, cvector<int>& out) const {
    out.resetsize();
    for (int i = 0; i < 3; ++i) {
        int r = m_faces[f].GetEdgeRef(i);
        if (Contains(m_vertices[v].AdjE(), r)) out.push_back(r);
    }
}

// Collects each face once, in the order in which the vertices reach it. The ids in the list must
// be valid, as they index the vertex table directly.
void ZBaseMesh::GetAdjFaceIds(const cvector<int>& vertices, cvector<int>& out) const {
    out.clear();
    std::vector<char> seen(size_t(GetFSize()), 0);
    for (int v : vertices)
        for (int f : m_vertices[v].AdjF())
            if (!seen[size_t(f)]) {
                seen[size_t(f)] = 1;
                out.push_back(f);
            }
}

// Grows a patch of faces around f ring by ring. Faces already in out stay and are not added twice,
// so the caller can extend an earlier result.
void ZBaseMesh::GetAdjFaceIds(int f, cvector<int>& out, int rings) const {
    // Hash sets of what the rings reach: the rings are small, the mesh may be large.
    std::unordered_set<int> inOut;
    for (int g : out)
        if (g >= 0 && g < GetFSize()) inOut.insert(g);
    std::unordered_set<int> usedSeed;  // seeds of earlier passes
    std::vector<int> seeds;
    for (int i = 0; i < 3; ++i) {
        int c = m_faces[f].p(i);
        // A corner whose only face is f leads nowhere new, so it is no seed. A triangle without
        // neighbours therefore adds nothing, not even itself.
        if (m_vertices[c].GetAdjFSize() > 1) seeds.push_back(c);
    }
    const int passes = rings < 1 ? 1 : rings;
    for (int pass = 0; pass < passes; ++pass) {
        std::vector<int> next;
        std::unordered_set<int> inNext;
        for (int s : seeds) {
            for (int g : m_vertices[s].AdjF())
                if (inOut.insert(g).second) out.push_back(g);
            for (int e : m_vertices[s].AdjE()) {
                int w = m_edges[e].Other(s);
                // A vertex used as a seed before has had its faces added already; leaving it out
                // keeps each pass at the rim of the patch.
                if (inNext.count(w) || usedSeed.count(w)) continue;
                inNext.insert(w);
                next.push_back(w);
            }
        }
        // Done after the loop, so a neighbour that is a seed of this same pass can come up again;
        // its faces are then in inOut and nothing is added twice.
        for (int s : seeds) usedSeed.insert(s);
        seeds.swap(next);
    }
}

// Orders the edges at v into a chain in which each shares a face with the one before. The
// direction comes from which neighbour is met first in v's list, not from the winding.
bool ZBaseMesh::GetEdgeIdOnClockwise(int v, int startEdge, cvector<int>& edgesOut, cvector<int>& facesOut) const {
    edgesOut.clear();
    facesOut.clear();
    const cvector<int>& adj = m_vertices[v].AdjE();
    std::vector<char> taken(adj.size(), 0);
    int start = -1;
    for (unsigned i = 0; i < adj.size(); ++i)
        if (adj[int(i)] == startEdge) {
            start = int(i);
            break;
        }
    if (start < 0) return false;
    taken[size_t(start)] = 1;
    edgesOut.push_back(startEdge);
    int a = startEdge;
    // A match may stand before the current position in the list, so the scan repeats until a full
    // pass takes no edge.
    for (bool tookAny = true; tookAny;) {
        tookAny = false;
        for (unsigned i = 0; i < adj.size(); ++i) {
            if (taken[i]) continue;
            int c = adj[int(i)];
            if (GetEdgeIdByEdge(a, c) == -1) continue;
            taken[i] = 1;
            edgesOut.push_back(c);
            a = c;
            tookAny = true;
        }
    }
    if (edgesOut.size() < 2) return false;
    for (unsigned i = 0; i + 1 < edgesOut.size(); ++i)
        facesOut.push_back(GetEdgeIdByEdge(edgesOut[int(i)], edgesOut[int(i + 1)]));
    // Repeating the last face makes both lists equally long: edges 3, 8, 5 give the faces between
    // 3 and 8, between 8 and 5, and that last one again.
    facesOut.push_back(facesOut.back());
    return true;
}

// Walks from face to face around v, starting at its first edge, and returns the vertices at the
// far ends. out is written only on success.
bool ZBaseMesh::GetAdjVertByClockwise(int v, cvector<int>& out) const {
    const ZVert& vert = m_vertices[v];
    if (vert.GetAdjESize() == 0) return false;
    std::vector<int> collected;
    const int first = vert.AdjE(0);
    int a = first, prevFace = -1;
    // The limit ends the walk if the adjacency never leads back to the first edge.
    for (int steps = 0; steps <= 1000; ++steps) {
        collected.push_back(a);
        const ZEdge& edge = m_edges[a];
        // Leaves through the face not just crossed. On a boundary edge that slot is -1, which ends
        // the walk.
        int g = edge.GetFIdx(0) != prevFace ? edge.GetFIdx(0) : edge.GetFIdx(1);
        a = GetAnotherEdgeOnVert(g, v, a);
        prevFace = g;
        if (a == -1 || a == first) break;
    }
    // A walk that misses edges is refused. In an open fan this happens when the first edge lies in
    // the middle, as only one end is then reached.
    if (int(collected.size()) != vert.GetAdjESize()) return false;
    out.resize(unsigned(collected.size()), -1);
    for (size_t k = 0; k < collected.size(); ++k) out[int(k)] = m_edges[collected[k]].Other(v);
    return true;
}

// Lists the boundary loops as vertex ids, each closed by -1, and returns their number: two
// triangular holes fill out with eight entries. Edges below firstEdge and starts below firstVert
// are passed over.
int ZBaseMesh::GetLoopNum(cvector<int>& out, int firstVert, int firstEdge, int) const {
    out.clear();
    const int V = GetVSize(), E = GetESize();
    std::vector<char> vUnvisited(size_t(V), 0), eUnvisited(size_t(E), 0);
    for (int e = firstEdge < 0 ? 0 : firstEdge; e < E; ++e) {
        const ZEdge& edge = m_edges[e];
        if (edge.GetFIdx(1) != -1) continue;
        eUnvisited[size_t(e)] = 1;
        vUnvisited[size_t(edge.p(0))] = vUnvisited[size_t(edge.p(1))] = 1;
    }
    int loops = 0;
    // Vertices only ever become visited, so the lowest unvisited id never moves back.
    int cursor = firstVert < 0 ? 0 : firstVert;
    for (;;) {
        while (cursor < V && !vUnvisited[size_t(cursor)]) ++cursor;
        if (cursor >= V) return loops;
        int v = cursor;
        while (v >= 0) {
            vUnvisited[size_t(v)] = 0;
            out.push_back(v);
            int next = -1;
            // Without a break the last suitable edge in the list decides. v was unmarked above, so
            // the test can only find the other end of the edge.
            for (int e : m_vertices[v].AdjE()) {
                if (!eUnvisited[size_t(e)]) continue;
                const ZEdge& edge = m_edges[e];
                if (vUnvisited[size_t(edge.p(0))]) next = edge.p(0);
                else if (vUnvisited[size_t(edge.p(1))]) next = edge.p(1);
            }
            v = next;
        }
        out.push_back(-1);
        ++loops;
    }
}

// Tells whether two faces belong to one connected piece by a breadth-first search; the points are
// not used. Faces that meet in a single vertex already count as connected.
bool ZBaseMesh::Check2PtsOnSameMesh(int f1, const Pnt3&, int f2, const Pnt3&) const {
    const int F = GetFSize();
    if (f1 < 0 || f1 >= F || f2 < 0 || f2 >= F) return false;
    if (f1 == f2) return true;
    std::vector<char> marked(size_t(F), 0);
    std::vector<int> frontier{f1}, next;
    marked[size_t(f1)] = 1;
    while (!frontier.empty()) {
        next.clear();
        for (int f : frontier)
            for (int i = 0; i < 3; ++i)
                for (int g : m_vertices[m_faces[f].p(i)].AdjF()) {
                    if (marked[size_t(g)]) continue;
                    if (g == f2) return true;
                    marked[size_t(g)] = 1;
                    next.push_back(g);
                }
        frontier.swap(next);
    }
    return false;
}

} // namespace qorb
