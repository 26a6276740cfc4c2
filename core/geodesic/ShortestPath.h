#pragma once
// Shortest path along mesh edges between two vertices (Dijkstra on the edge graph, 3D edge lengths,
// searching towards the target first).
// The exact sweeps take its length as their pruning bound.
#include "core/geodesic/SweepFramework.h"
#include "core/mesh/ZBaseMesh.h"

class CShortestPath : public CDijkstraSweep {
public:
    using Node = CPathNode<double, const qorb::ZVert*>;
    using Pool = CNodeEntityMemoryPool<double, const qorb::ZVert*>;

    CShortestPath() = default;
    CShortestPath(qorb::ZBaseMesh* mesh, int from, int to) { Initialize(mesh, from, to); }
    CShortestPath(const CShortestPath&) = default;
    CShortestPath& operator=(const CShortestPath&) = default;
    ~CShortestPath() override = default;

    void SetData(qorb::ZBaseMesh* mesh, int from, int to) {
        CleanData();
        Initialize(mesh, from, to);
    }
    void CleanData() override;
    void DoDSweep() override;
    bool IsSweepSuccess() override { return !m_path.empty(); }
    void ComputePathLength() override;

    qorb::cvector<int>& GetShortestPath() { return m_path; }
    const qorb::cvector<int>& GetShortestPath() const { return m_path; }

    void SetHasFirstFlattenTrianglePos(bool b) { m_hasFirstFlattenTriangle = b; }
    void SetFlattenTrianglePos(int face, int* const vertexIds, qorb::Pnt2* const positions);

    double DistanceAdjacentVertex(const qorb::ZVert* a, const qorb::ZVert* b) const;
    bool IsSweepDoneFound(const Node* node) const;
    bool IsSweepDoneFirst(const Node* first) const;
    bool IsSweepDone(const Node* first, const Node* node, bool useList) const {
        return useList ? IsSweepDoneFirst(first) : IsSweepDoneFound(node);
    }
    using CDijkstraSweep::IsSweepDone;

    // The face listed first among `face` and its edge neighbours that holds both pivot and target;
    // failing that a neighbour other than `previous` that holds the pivot; -1 when none.
    static int FindAdjFromFace(const qorb::ZBaseMesh* mesh, int previous, int face, int pivot, int target);

    // Unfolds the faces along the found path into the plane; appends to the three outputs (all three
    // are cleared when no face leads on along the path).
    void FlattenTriangleAlongPath(qorb::cvector<int>& faceVertexIds, qorb::cvector<qorb::Pnt2>& trianglePoints,
                                  qorb::cvector<qorb::Pnt2>& pathPoints) const;
    void FlattenTriangleAlongPath(int startFace, int endFace, qorb::cvector<int>& faceVertexIds,
                                  qorb::cvector<qorb::Pnt2>& trianglePoints,
                                  qorb::cvector<qorb::Pnt2>& pathPoints) const;

    int GetFrom() const { return m_from; }
    int GetTo() const { return m_to; }

    static Pool _memoryPool;

private:
    void Initialize() { Initialize(nullptr, -1, -1); }
    void Initialize(qorb::ZBaseMesh* mesh, int from, int to) {
        m_mesh = mesh;
        m_from = from;
        m_to = to;
        m_hasFirstFlattenTriangle = false;
    }
    void DoDsweepOneDirection();
    // First triangle of the unfolding: ids and 2D points; false when the path has no first face.
    bool FirstTriangle(int face, int ids[3], qorb::Pnt2 pts[3]) const;

    bool m_hasFirstFlattenTriangle = false;
    int m_firstFace = -1;
    int m_firstIds[3] = {-1, -1, -1};
    qorb::Pnt2 m_firstPts[3];
    int m_from = -1;
    int m_to = -1;
    qorb::ZBaseMesh* m_mesh = nullptr;
    qorb::cvector<int> m_path;
};
