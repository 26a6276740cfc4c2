#pragma once
// Single-source edge-graph distances, nearest marked face and vertex, and small free path functions.
#include "core/mesh/ZBaseMesh.h"
#include "qorb/cvector.h"

class CVertexShortPathMethod {
public:
    // One value per vertex: the edge-graph distance from source, -1 where unreachable.
    static void ComputeShortPathVertexToMeshV(qorb::ZBaseMesh* mesh, int source, qorb::cvector<double>& out);
    // One value per face: the mean of its three vertex values (unreachable vertices count as -1).
    static void ComputeShortPathVertexToMeshFace(qorb::ZBaseMesh* mesh, int source, qorb::cvector<double>& out);
    // The first marked face whose three vertices the sweep from source has settled; -1 when none.
    static int PickFaceByDis(qorb::ZBaseMesh* mesh, int source, const qorb::cvector<bool>& faceMask);
    // The first marked vertex other than source that the sweep settles; -1 when none.
    static int PickVertexByDis(qorb::ZBaseMesh* mesh, int source, const qorb::cvector<bool>& vertexMask);
};

// Replaces out with the edge-graph vertex path from `from` to `to` (empty when none).
void DoActualDijkstra(qorb::ZBaseMesh* mesh, int from, int to, qorb::cvector<int>& out);
// Replaces out with the exact sweep's path points. True when a path was found: two vertices joined by
// an edge give true with no points (the edge itself is the path).
bool DoExactMMP(qorb::ZBaseMesh* mesh, int from, int to, qorb::cvector<qorb::Pnt3>& out);
// rect holds (xmin, ymin, xmax, ymax); bounds included, z ignored.
bool IsVecInRect(const qorb::Pnt3& p, const qorb::Pnt4& rect);
// Nothing fills it: always empty.
qorb::cvector<qorb::Pnt2>& GetFirstFlattenTriangle();
