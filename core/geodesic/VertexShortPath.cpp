// Distance fields over the edge graph and the free path functions.
#include "core/geodesic/VertexShortPath.h"

#include "core/geodesic/DsweepMmp.h"
#include "core/geodesic/GeoVec.h"
#include "core/geodesic/ShortestPath.h"

#include <memory>

using namespace geodesic_detail;
using qorb::ZBaseMesh;

namespace {
using VNode = CPathNode<double, int>;

// Field lets the sweep run until the open list is empty; Face and Vertex let it return at the
// first hit.
enum class Goal { Field, Face, Vertex };

// Dijkstra from source; dist gets one value per vertex (-1 unreached). Returns the face or vertex
// found for the pick goals, -1 otherwise.
int Sweep(const ZBaseMesh& mesh, int source, Goal goal, const qorb::cvector<bool>* mask, std::vector<double>& dist) {
    const int V = mesh.GetVSize();
    dist.assign(size_t(V), -1.0);
    // The unsigned cast turns a negative source into a huge value, so one comparison rejects both
    // ends of the range. By then dist already holds -1 for every vertex, so a field caller still
    // gets a full-sized result.
    if (unsigned(source) >= unsigned(V)) return -1;
    // One node per vertex for this call only; the pools are not used here.
    std::unique_ptr<VNode[]> nodes(new VNode[size_t(V)]);
    std::unique_ptr<CNodeEntity<int>[]> entities(new CNodeEntity<int>[size_t(V)]);
    for (int v = 0; v < V; ++v) {
        // Node and entity point at each other: a popped node leads through its entity back to the
        // vertex number. Neither array is resized during the sweep, so the pointers stay valid.
        nodes[size_t(v)].entity = &entities[size_t(v)];
        entities[size_t(v)].node = &nodes[size_t(v)];
        entities[size_t(v)].index = v;
        entities[size_t(v)].value = v;
    }
    std::vector<char> settled(size_t(V), 0);
    // A null mask, or an index past the mask's end, counts as unmarked, so a mask may be shorter
    // than the mesh.
    auto marked = [mask](int i) { return mask && unsigned(i) < mask->size() && (*mask)[i]; };
    COpenList<VNode> open;
    dist[size_t(source)] = 0;
    nodes[size_t(source)].key = 0;
    open.Insert(&nodes[size_t(source)]);
    while (!open.Empty()) {
        VNode* n = open.PopMin();
        const int u = n->entity->index;
        settled[size_t(u)] = 1;
        const qorb::ZVert& vu = mesh.GetV(u);
        if (goal == Goal::Face) {
            // A face becomes complete only when its last corner settles, so looking at the faces
            // around u alone misses none.
            for (int i = 0; i < vu.GetAdjFSize(); ++i) {
                int f = vu.AdjF(i);
                const qorb::ZFace& face = mesh.GetF(f);
                if (marked(f) && settled[size_t(face.GetIndex(0))] && settled[size_t(face.GetIndex(1))] &&
                    settled[size_t(face.GetIndex(2))])
                    return f;
            }
        } else if (goal == Goal::Vertex && u != source && marked(u)) {
            // Vertices settle in order of increasing distance, so the first marked one popped is a
            // nearest one.
            return u;
        }
        for (int i = 0; i < vu.GetAdjESize(); ++i) {
            int v = mesh.GetE(vu.AdjE(i)).Other(u);
            if (settled[size_t(v)]) continue;
            double d = dist[size_t(u)] + geodesic_detail::dist(vu.Co3d(), mesh.GetV(v).Co3d());
            VNode* nv = &nodes[size_t(v)];
            // A negative distance means v has never been in the open list, so it is inserted
            // rather than moved.
            if (dist[size_t(v)] < 0) {
                dist[size_t(v)] = d;
                nv->key = d;
                open.Insert(nv);
            } else if (dist[size_t(v)] > d) {
                dist[size_t(v)] = d;
                // The node leaves the list before its key changes, because the list is ordered by
                // that key. If v was queued at 5 and u at 2 offers an edge of length 1, v is taken
                // out and put back at 3.
                open.Remove(nv);
                nv->key = d;
                open.Insert(nv);
            }
        }
    }
    return -1;
}
} // namespace

void CVertexShortPathMethod::ComputeShortPathVertexToMeshV(ZBaseMesh* mesh, int source, qorb::cvector<double>& out) {
    out.clear();
    if (!mesh) return;
    std::vector<double> d;
    Sweep(*mesh, source, Goal::Field, nullptr, d);
    out.reserve(unsigned(d.size()));
    for (double x : d) out.push_back(x);
}

void CVertexShortPathMethod::ComputeShortPathVertexToMeshFace(ZBaseMesh* mesh, int source, qorb::cvector<double>& out) {
    out.clear();
    if (!mesh) return;
    std::vector<double> d;
    Sweep(*mesh, source, Goal::Field, nullptr, d);
    out.reserve(unsigned(mesh->GetFSize()));
    for (int f = 0; f < mesh->GetFSize(); ++f) {
        const qorb::ZFace& face = mesh->GetF(f);
        // Corner values 2, 3 and 4 give 3; three unreached corners give exactly -1.
        out.push_back((d[size_t(face.GetIndex(0))] + d[size_t(face.GetIndex(1))] + d[size_t(face.GetIndex(2))]) / 3);
    }
}

int CVertexShortPathMethod::PickFaceByDis(ZBaseMesh* mesh, int source, const qorb::cvector<bool>& faceMask) {
    if (!mesh) return -1;
    std::vector<double> d;
    return Sweep(*mesh, source, Goal::Face, &faceMask, d);
}

int CVertexShortPathMethod::PickVertexByDis(ZBaseMesh* mesh, int source, const qorb::cvector<bool>& vertexMask) {
    if (!mesh) return -1;
    std::vector<double> d;
    return Sweep(*mesh, source, Goal::Vertex, &vertexMask, d);
}

void DoActualDijkstra(ZBaseMesh* mesh, int from, int to, qorb::cvector<int>& out) {
    CShortestPath sp(mesh, from, to);
    // The sweep has to run before the path is read from sp.
    sp.DoDSweep();
    out = sp.GetShortestPath();
}

bool DoExactMMP(ZBaseMesh* mesh, int from, int to, qorb::cvector<qorb::Pnt3>& out) {
    CDsweepMmp sweep(mesh, from, to);
    sweep.DoDSweep();
    // The points are copied out whether or not the sweep succeeded, so only the return value tells
    // an edge-long path from no path.
    out = sweep.GetShortestPathPoint();
    return sweep.IsSweepSuccess();
}

bool IsVecInRect(const qorb::Pnt3& p, const qorb::Pnt4& rect) {
    return rect.x <= p.x && p.x <= rect.z && rect.y <= p.y && p.y <= rect.w;
}

qorb::cvector<qorb::Pnt2>& GetFirstFlattenTriangle() {
    static qorb::cvector<qorb::Pnt2> empty;
    return empty;
}
