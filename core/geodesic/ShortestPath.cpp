// Dijkstra on the mesh edge graph, and the unfolding of the faces along the path found.
#include "core/geodesic/ShortestPath.h"

#include "core/geodesic/DsweepMmp.h"
#include "core/geodesic/GeoVec.h"

#include <vector>

using namespace geodesic_detail;
using qorb::Pnt2;
using qorb::Pnt3;
using qorb::ZBaseMesh;
using qorb::ZVert;

// Finds the shortest edge path between two vertices and lays the faces along it out in one plane.
// DoDSweep fills m_path and its length; the FlattenTriangleAlongPath forms read m_path afterwards,
// so the sweep must come first. They start from one flat triangle, then turn about each path
// vertex, face by face, until the next path vertex appears, placing each new face against the one
// before. Search nodes come from this pool, which all objects share, and go back to it when the
// search ends.
CShortestPath::Pool CShortestPath::_memoryPool;

void CShortestPath::CleanData() {
    m_mesh = nullptr;
    m_from = m_to = -1;
    m_path.clear();
    m_hasFirstFlattenTriangle = false;
}

// Only stores the triangle; it takes effect while SetHasFirstFlattenTrianglePos(true) holds.
// SetData resets that flag, so both calls belong after it.
void CShortestPath::SetFlattenTrianglePos(int face, int* const vertexIds, Pnt2* const positions) {
    m_firstFace = face;
    for (int i = 0; i < 3; ++i) {
        m_firstIds[i] = vertexIds[i];
        m_firstPts[i] = positions[i];
    }
}

void CShortestPath::DoDSweep() {
    m_path.clear();
    // The casts turn negative ids into huge ones, so one comparison checks both ends of the range.
    if (m_mesh && unsigned(m_from) < unsigned(m_mesh->GetVSize()) && unsigned(m_to) < unsigned(m_mesh->GetVSize())) {
        if (m_from == m_to)
            m_path.push_back(m_from);  // the sweep could never take the source again
        else
            DoDsweepOneDirection();
    }
    ComputePathLength();
}

void CShortestPath::ComputePathLength() {
    m_pathLength = 0;
    // No path and a path of one vertex both give length 0; IsSweepSuccess tells them apart.
    if (!IsSweepSuccess()) return;
    for (unsigned i = 1; i < m_path.size(); ++i)
        m_pathLength += dist(m_mesh->GetV(m_path[int(i) - 1]).Co3d(), m_mesh->GetV(m_path[int(i)]).Co3d());
}

double CShortestPath::DistanceAdjacentVertex(const ZVert* a, const ZVert* b) const { return dist(a->Co3d(), b->Co3d()); }

bool CShortestPath::IsSweepDoneFound(const Node* node) const { return node && node->entity->index == m_to; }

bool CShortestPath::IsSweepDoneFirst(const Node* first) const {
    if (!first) return false;
    const Node* c = first;
    // The list is a ring: the walk ends on coming back to first, not at a null.
    do {
        if (c->entity->index == m_to) return true;
        c = c->next;
    } while (c != first);
    return false;
}

void CShortestPath::DoDsweepOneDirection() {
    // Dijkstra's search, taking first the open vertex whose distance plus the straight distance on
    // to the target is smallest (A*): the straight distance never exceeds the rest of any path, so
    // the path found is the one Dijkstra's order finds, through a much smaller part of the mesh.
    // Where two routes reach a vertex with the same length, Dijkstra keeps the one through the
    // vertex it settles first, the nearer one: so does this search.
    const ZBaseMesh& mesh = *m_mesh;
    std::vector<CNodeEntity<const ZVert*>*> table(size_t(mesh.GetVSize()), nullptr);
    // Key and state of each vertex's node beside the table: relaxing an edge to a vertex already
    // seen reads these dense arrays instead of the node. State 0 unseen, 1 open, 2 closed.
    std::vector<double> keyOf(size_t(mesh.GetVSize()));
    std::vector<double> viaKeyOf(size_t(mesh.GetVSize()));  // the key of the vertex it is reached from
    std::vector<unsigned char> stateOf(size_t(mesh.GetVSize()), 0);
    const Pnt3 target = mesh.GetV(m_to).Co3d();
    _memoryPool.SetBaseBlockSize(500);
    COpenList<Node> open;
    Node* closed = nullptr;

    // Makes the one live node of vertex v and records it in the table and the dense arrays, which
    // must stay in step with it.
    auto take = [&](int v, double key, Node* parent) {
        Node* n = _memoryPool.TakeNode();
        n->key = key;
        n->parent = parent;
        n->closed = false;
        n->entity->value = &mesh.GetV(v);
        n->entity->index = v;
        table[size_t(v)] = n->entity;
        keyOf[size_t(v)] = key;
        stateOf[size_t(v)] = 1;
        return n;
    };
    auto relax = [&](Node* U) {
        const int u = U->entity->index;
        const ZVert& vu = mesh.GetV(u);
        for (int i = vu.GetAdjESize() - 1; i >= 0; --i) {
            int v = mesh.GetE(vu.AdjE(i)).Other(u);
            const unsigned char state = stateOf[size_t(v)];
            // A closed vertex is final: by the triangle inequality the straight distance to the
            // target never drops by more than the edge walked, so no later route can be shorter.
            if (state == 2) continue;
            const Pnt3& pv = mesh.GetV(v).Co3d();
            double key = U->key + dist(vu.Co3d(), pv);
            // Equal lengths go to the nearer predecessor: v held with key 5 through a vertex of
            // key 3 is taken over by a route of length 5 through one of key 2.
            if (state == 1 && !(key < keyOf[size_t(v)] || (key == keyOf[size_t(v)] && U->key < viaKeyOf[size_t(v)])))
                continue;
            if (state == 1) {
                Node* old = static_cast<Node*>(table[size_t(v)]->node);
                // The old node leaves the open list before the pool gets it back. Being open, it
                // is no other node's parent, since parents are closed nodes.
                open.Remove(old);
                table[size_t(v)] = nullptr;
                _memoryPool.ReleaseNodeTree(old);
            }
            viaKeyOf[size_t(v)] = U->key;
            // The list is ordered by the estimate of the whole path, while the node keeps the
            // distance walked: key 3 with 4 straight on to the target sorts as 7 but stays 3.
            open.Insert(take(v, key, U), key + dist(pv, target));
        }
    };

    // The source is closed at once and never enters the open list, so no edge can lead back to it.
    Node* src = take(m_from, 0, nullptr);
    src->closed = true;
    stateOf[size_t(m_from)] = 2;
    Node::PushBack(closed, src);
    relax(src);
    while (!open.Empty()) {
        Node* n = open.PopMin();
        n->closed = true;
        stateOf[size_t(n->entity->index)] = 2;
        Node::PushBack(closed, n);
        // The search stops when the target is taken from the list, not when it is first seen,
        // because a shorter route may turn up in between. If the list runs dry first, m_path stays
        // empty.
        if (n->entity->index == m_to) {
            std::vector<int> rev;
            for (Node* p = n; p; p = p->parent) rev.push_back(p->entity->index);
            m_path.reserve(unsigned(rev.size()));
            for (size_t i = rev.size(); i-- > 0;) m_path.push_back(rev[i]);
            break;
        }
        relax(n);
    }
    // Returned only now, as the path above was read through the parent pointers of closed nodes.
    // After a break the open list still holds nodes too.
    _memoryPool.ReturnList(open.DetachAll());
    _memoryPool.ReturnList(closed);
}

int CShortestPath::FindAdjFromFace(const ZBaseMesh* mesh, int previous, int face, int pivot, int target) {
    if (!mesh || unsigned(face) >= unsigned(mesh->GetFSize())) return -1;
    int list[4];
    int n = 0;
    list[n++] = face;
    const qorb::ZFace& f = mesh->GetF(face);
    for (int i = 0; i < 3; ++i) {
        int e = f.GetEdgeRef(i);
        if (e < 0) continue;
        const qorb::ZEdge& edge = mesh->GetE(e);
        int other = edge.GetFIdx(0) == face ? edge.GetFIdx(1) : edge.GetFIdx(0);
        if (other >= 0 && other != face) list[n++] = other;
    }
    // The face itself comes first in the list, so a walk already on a face with both vertices
    // stays there.
    for (int i = 0; i < n; ++i) {
        const qorb::ZFace& g = mesh->GetF(list[i]);
        if (g.CornerOf(pivot) >= 0 && g.CornerOf(target) >= 0) return list[i];
    }
    if (n == 1) return -1;
    // Otherwise turn one face further about the pivot. Leaving out the previous face keeps the
    // turn in one direction; with no other neighbour at the pivot the answer is -1.
    for (int i = 1; i < n; ++i)
        if (list[i] != previous && mesh->GetF(list[i]).CornerOf(pivot) >= 0) return list[i];
    return -1;
}

// A triangle set by the caller wins over face and puts the whole unfolding into the caller's 2D
// frame. Otherwise the face is laid out in a frame made from its own corners.
bool CShortestPath::FirstTriangle(int face, int ids[3], Pnt2 pts[3]) const {
    if (m_hasFirstFlattenTriangle) {
        for (int i = 0; i < 3; ++i) {
            ids[i] = m_firstIds[i];
            pts[i] = m_firstPts[i];
        }
        return true;
    }
    if (face < 0) return false;
    const qorb::ZFace& f = m_mesh->GetF(face);
    Pnt3 q[3];
    for (int i = 0; i < 3; ++i) {
        ids[i] = f.GetIndex(i);
        q[i] = m_mesh->GetV(ids[i]).Co3d();
    }
    Pnt3 o, u, v;
    CDsweepMmp::CreateUVSystemForTriangle3D(q[0], q[1], q[2], o, u, v);
    CDsweepMmp::FlattenTriangle(o, u, v, q[0], q[1], q[2], pts[0], pts[1], pts[2]);
    return true;
}

namespace {
// Steps one path walk may take around a single path vertex before it gives up.
constexpr int kTurnLimit = 10000;

// The walking state of an unfolding: the current face, the one before it, and the current corners
// in the common 2D frame.
struct Strip {
    explicit Strip(const ZBaseMesh* m) : mesh(m) {}
    const ZBaseMesh* mesh;
    int face = -1, previous = -1;
    int ids[3] = {-1, -1, -1};
    Pnt2 pts[3];

    bool MoveTo(int g) {
        int ids2[3];
        Pnt3 q[3];
        for (int i = 0; i < 3; ++i) {
            ids2[i] = mesh->GetF(g).GetIndex(i);
            q[i] = mesh->GetV(ids2[i]).Co3d();
        }
        Pnt2 out[3];
        // The new face is placed from the current triangle's ids and 2D points, so g must be a
        // neighbour of the current face. On failure the state stays as it was.
        if (!CDsweepMmp::FlattenAdjacentTriangle(ids, pts, ids2, q, out)) return false;
        for (int i = 0; i < 3; ++i) {
            ids[i] = ids2[i];
            pts[i] = out[i];
        }
        previous = face;
        face = g;
        return true;
    }
    int Corner(int v) const { return ids[0] == v ? 0 : ids[1] == v ? 1 : ids[2] == v ? 2 : -1; }
    void Append(qorb::cvector<int>& faceVertexIds, qorb::cvector<Pnt2>& trianglePoints) const {
        for (int i = 0; i < 3; ++i) {
            faceVertexIds.push_back(ids[i]);
            trianglePoints.push_back(pts[i]);
        }
    }
};

// Takes the face in the edge's first slot; -1 when a and b share no edge, which makes
// FirstTriangle fail unless the caller set a triangle.
int FirstFaceOfEdge(const ZBaseMesh& mesh, int a, int b) {
    const ZVert& va = mesh.GetV(a);
    for (int i = 0; i < va.GetAdjESize(); ++i) {
        const qorb::ZEdge& e = mesh.GetE(va.AdjE(i));
        if (e.Other(a) == b) return e.GetFIdx(0);
    }
    return -1;
}
} // namespace

void CShortestPath::FlattenTriangleAlongPath(qorb::cvector<int>& faceVertexIds, qorb::cvector<Pnt2>& trianglePoints,
                                             qorb::cvector<Pnt2>& pathPoints) const {
    if (m_path.size() < 2 || !m_mesh) return;
    Strip s(m_mesh);
    int first = m_hasFirstFlattenTriangle ? m_firstFace : FirstFaceOfEdge(*m_mesh, m_path[0], m_path[1]);
    if (!FirstTriangle(first, s.ids, s.pts)) return;
    s.face = first;
    s.Append(faceVertexIds, trianglePoints);
    int c0 = s.Corner(m_path[0]);
    if (c0 >= 0) pathPoints.push_back(s.pts[c0]);
    for (unsigned k = 1; k < m_path.size(); ++k) {
        int p = m_path[int(k) - 1], t = m_path[int(k)];
        // Turns about p until a face holds t. When the current face already holds both, it is
        // appended again without a move, so one triangle can appear twice in a row. The step limit
        // ends a walk that circles p without meeting t.
        for (int step = 0;; ++step) {
            int g = step < kTurnLimit ? FindAdjFromFace(m_mesh, s.previous, s.face, p, t) : -1;
            if (g < 0 || (g != s.face && !s.MoveTo(g))) {
                faceVertexIds.clear();
                trianglePoints.clear();
                pathPoints.clear();
                return;
            }
            s.Append(faceVertexIds, trianglePoints);
            int c = s.Corner(t);
            if (c >= 0) {
                pathPoints.push_back(s.pts[c]);
                break;
            }
        }
    }
}

void CShortestPath::FlattenTriangleAlongPath(int startFace, int endFace, qorb::cvector<int>& faceVertexIds,
                                             qorb::cvector<Pnt2>& trianglePoints,
                                             qorb::cvector<Pnt2>& pathPoints) const {
    // Unlike the other form, this one accepts a path of a single vertex: the walk then only turns
    // about it from startFace to endFace.
    if (m_path.empty() || !m_mesh || unsigned(startFace) >= unsigned(m_mesh->GetFSize())) return;
    auto fail = [&]() {
        faceVertexIds.clear();
        trianglePoints.clear();
        pathPoints.clear();
    };
    Strip s(m_mesh);
    if (!FirstTriangle(startFace, s.ids, s.pts)) return;
    s.face = m_hasFirstFlattenTriangle ? m_firstFace : startFace;
    s.Append(faceVertexIds, trianglePoints);
    // The 2D point of every path vertex where it was first unfolded.
    std::vector<Pnt2> firstPoint(m_path.size());
    int c0 = s.Corner(m_path[0]);
    // The start triangle must hold the first path vertex, since the turning begins about it.
    if (c0 < 0) return fail();
    firstPoint[0] = s.pts[c0];
    for (unsigned k = 1; k < m_path.size(); ++k) {
        int p = m_path[int(k) - 1], t = m_path[int(k)];
        for (int step = 0;; ++step) {
            int g = step < kTurnLimit ? FindAdjFromFace(m_mesh, s.previous, s.face, p, t) : -1;
            if (g < 0 || (g != s.face && !s.MoveTo(g))) return fail();
            s.Append(faceVertexIds, trianglePoints);
            int c = s.Corner(t);
            if (c >= 0) {
                firstPoint[k] = s.pts[c];
                break;
            }
        }
    }
    int last = m_path[int(m_path.size()) - 1];
    // After the last path vertex the walk goes on turning about it until endFace is reached.
    // Target -1 matches no corner, so FindAdjFromFace returns a neighbour or -1, never the current
    // face, and each step moves.
    for (int step = 0; s.face != endFace; ++step) {
        int g = step < kTurnLimit ? FindAdjFromFace(m_mesh, s.previous, s.face, last, -1) : -1;
        if (g < 0 || !s.MoveTo(g)) return fail();
        s.Append(faceVertexIds, trianglePoints);
    }
    // Path points are handed over only once endFace is reached, one for each path vertex.
    for (const Pnt2& p : firstPoint) pathPoints.push_back(p);
}
