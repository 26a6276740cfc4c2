#pragma once
// Exact geodesic between two mesh vertices by window propagation (continuous Dijkstra in the manner
// of Mitchell, Mount and Papadimitriou), bounded by the edge-graph path. The result is the list of
// points where the path crosses mesh edges or passes through vertices, with the edge and face of each.
//
// A window is an interval of an edge over which the distance from the source is the straight distance
// in one unfolded plane from a pseudo-source (the source, or a saddle or boundary vertex the path bends
// around) plus that pseudo-source's own distance.
#include "core/geodesic/SweepFramework.h"
#include "core/geodesic/WindowTable.h"
#include "core/mesh/ZBaseMesh.h"

#include <cmath>
#include <limits>
#include <vector>

struct MMPEntityTuple;
using MMPNode = CPathNode<MMPDistanceTuple3, MMPEntityTuple>;
using MMPEntity = CNodeEntity<MMPEntityTuple>;

// The window record.
struct MMPEntityTuple {
    int edge = -1;
    int face = -1;      // the face the window was made in; it propagates into the edge's other face
    double b0 = 0, b1 = 0;  // covered interval, parameters from vA (0) to vB (1)
    int vA = -1, vB = -1;
    int orientation = 0;
    qorb::Pnt2 E0, E1;  // vA and vB in the window's unfolded plane
    int pseudoSource = -1;
    int side = 1;       // +1: the pseudo-source lies left of E0->E1 (or on its line), -1 right
    qorb::Pnt2 S;
    MMPEntity* owner = nullptr;
    bool linked = false;  // in its edge's window list (CWindowTable)
    // For a window on an edge that ends at its own pseudo-source (a saddle or boundary vertex): the
    // angle around that vertex, from the straight continuation of the path into it, at which the edge
    // lies. Such a window turns the pseudo-source's light on into the next face around the vertex.
    double fanAngle = 0;

    MMPEntityTuple() = default;
    MMPEntityTuple(const MMPEntityTuple&) = default;
    MMPEntityTuple& operator=(const MMPEntityTuple&) = default;
    ~MMPEntityTuple() {
        owner = nullptr;
        linked = false;
    }

    MMPNode* Node() const { return owner ? static_cast<MMPNode*>(owner->node) : nullptr; }
};

class CDsweepMmp : public CDijkstraSweep {
public:
    using Pool = CNodeEntityMemoryPool<MMPDistanceTuple3, MMPEntityTuple>;
    using OpenList = COpenList<MMPNode>;
    using WindowTable = CWindowTable;

    // How the last sweep ended.
    enum PathResult { kNoPath = 0, kExact = 1, kApproximate = 2 };

    // Propagation cap of one pass.
    static constexpr int kMaxPropagations = 100000;

    CDsweepMmp() = default;
    CDsweepMmp(qorb::ZBaseMesh* mesh, int from, int to) { Initialize(mesh, from, to); }
    CDsweepMmp(const CDsweepMmp&) = default;
    CDsweepMmp& operator=(const CDsweepMmp&) = default;
    ~CDsweepMmp() override = default;

    void SetData(qorb::ZBaseMesh* mesh, int from, int to) {
        CleanData();
        Initialize(mesh, from, to);
    }
    void CleanData() override;
    void DoDSweep() override;
    // As DoDSweep with the pruning bound lowered to limit when that is below the edge-path length.
    virtual void DoDSweep(double limit);
    // True when a path was found: path points, or two adjacent vertices joined by their edge.
    bool IsSweepSuccess() override { return m_found; }
    void ComputePathLength() override;
    virtual void PathFlattenTriangle();

    // Whether the last sweep found an exact path, an approximate one (a fallback road), or none.
    PathResult GetPathResult() const { return m_found ? m_result : kNoPath; }
    // True when the last pass stopped at the propagation cap.
    bool IsPropagationCapHit() const { return m_capHit; }

    void SetHasFirstFlattenTrianglePos(bool b) { m_hasFirstFlattenTriangle = b; }
    void SetFlattenTrianglePos(int face, int* const vertexIds, qorb::Pnt2* const positions);
    // The edge-graph path from the source to the target (vertex list and length), already known to
    // the caller: the sweeps until the next SetData take it instead of searching the edge graph.
    void SetEdgePath(const qorb::cvector<int>& path, double length) {
        m_givenEdgePath = path;
        m_givenEdgePathLength = length;
        m_hasGivenEdgePath = true;
    }

    const qorb::cvector<qorb::Pnt3>& GetShortestPathPoint() const { return m_pathPoints; }
    const qorb::cvector<int>& GetShortestPathEdgeV1ID() const { return m_edgeV1; }
    const qorb::cvector<int>& GetShortestPathEdgeV2ID() const { return m_edgeV2; }
    const qorb::cvector<int>& GetShortestPathFaceID() const { return m_faceIds; }
    const qorb::cvector<qorb::Pnt2>& GetPathFlattenTriangle() const { return m_pathFlattenTriangles; }
    const qorb::cvector<int>& GetPathFlattenTriangleID() const { return m_pathFlattenTriangleIds; }
    const qorb::cvector<qorb::Pnt2>& GetFlattenShortPath() const { return m_flattenShortPath; }
    int GetPropagateWnd() const { return m_propagatedWindows; }
    double GetCoverage() const { return m_coverage; }
    int GetDepthCap() const { return m_depthCap; }
    double GetBound() const { return m_bound; }
    int GetFrom() const { return m_from; }
    int GetTo() const { return m_to; }

    bool IsSaddleVertex(int v) const;
    bool IsBoundaryVertex(int v) const;
    bool IsSaddleOrBoundaryVertex(int v) const { return IsBoundaryVertex(v) || IsSaddleVertex(v); }
    // Sum of the corner angles at v with the clamping of the saddle test.
    double VertexAngleSum(int v) const;

    // ---- unfolding and window geometry ----
    static void CreateUVSystemForTriangle3D(const qorb::Pnt3& a, const qorb::Pnt3& b, const qorb::Pnt3& c,
                                            qorb::Pnt3& origin, qorb::Pnt3& u, qorb::Pnt3& v);
    static void CreateUVSystemForTriangle2D(const qorb::Pnt2& a, const qorb::Pnt2& b, const qorb::Pnt2& c,
                                            qorb::Pnt2& origin, qorb::Pnt2& u, qorb::Pnt2& v);
    static void CreateUVSystemForTriangle3DRigid(const qorb::Pnt3& a, const qorb::Pnt3& b, const qorb::Pnt3& c,
                                                 qorb::Pnt3& origin, qorb::Pnt3& u, qorb::Pnt3& v);
    static void ComputeUVForPoint3D(const qorb::Pnt3& origin, const qorb::Pnt3& u, const qorb::Pnt3& v,
                                    const qorb::Pnt3& p, double& x, double& y);
    static void ComputeUVForPoint2D(const qorb::Pnt2& origin, const qorb::Pnt2& u, const qorb::Pnt2& v,
                                    const qorb::Pnt2& p, double& x, double& y);
    static void ComputeUVForPoint3DRigid(const qorb::Pnt3& origin, const qorb::Pnt3& u, const qorb::Pnt3& v,
                                         const qorb::Pnt3& p, double& x, double& y);
    static void FlattenTriangle(const qorb::Pnt3& origin, const qorb::Pnt3& u, const qorb::Pnt3& v,
                                const qorb::Pnt3& a, const qorb::Pnt3& b, const qorb::Pnt3& c, qorb::Pnt2& A,
                                qorb::Pnt2& B, qorb::Pnt2& C);
    static qorb::Pnt3 ProjectPointToLine(const qorb::Pnt3& a, const qorb::Pnt3& b, const qorb::Pnt3& p, double& t);
    static double PointOnLineSegmentParmater(const qorb::Pnt2& a, const qorb::Pnt2& b, const qorb::Pnt2& p);

    static void FlattenTriangleVertex(const qorb::Pnt3& a3, const qorb::Pnt3& b3, const qorb::Pnt3& c3,
                                      const qorb::Pnt2& A, const qorb::Pnt2& B, qorb::Pnt2& C, int mode);
    static void FlattenTriangleVertexRigid(const qorb::Pnt3& a3, const qorb::Pnt3& b3, const qorb::Pnt3& c3,
                                           const qorb::Pnt2& A, const qorb::Pnt2& B, qorb::Pnt2& C, int mode);
    // c at its true distance from the line a-b, above its foot, on the side away from `away`.
    static void FlattenAdjacentTriangleVertex(const qorb::Pnt3& a3, const qorb::Pnt3& b3, const qorb::Pnt3& c3,
                                              const qorb::Pnt2& A, const qorb::Pnt2& B, const qorb::Pnt2& away,
                                              qorb::Pnt2& C);
    // Unfolds triangle 2 onto triangle 1 across their common edge; false when they share no edge.
    static bool FlattenAdjacentTriangle(const int ids1[3], const qorb::Pnt2 P1[3], const int ids2[3],
                                        const qorb::Pnt3 Q2[3], qorb::Pnt2 out[3]);
    static bool FlattenAdjacentTriangleRigid(const int ids1[3], const qorb::Pnt2 P1[3], const int ids2[3],
                                             const qorb::Pnt3 Q2[3], qorb::Pnt2 out[3]);
    static bool FlattenAdjacentTriangleWithSameHeight(const int ids1[3], const qorb::Pnt2 P1[3], const int ids2[3],
                                                      const qorb::Pnt3 Q2[3], qorb::Pnt2 out[3]);

    static int Direction(const qorb::Pnt2& p, const qorb::Pnt2& a, const qorb::Pnt2& b);
    static qorb::Pnt3 Cross(const qorb::Pnt2& a, const qorb::Pnt2& b);
    static bool IntersectLine2LineSeg(const qorb::Pnt2& a, const qorb::Pnt2& b, const qorb::Pnt2& c,
                                      const qorb::Pnt2& d, double& t);
    static bool IntersectLine2Line(const qorb::Pnt2& a, const qorb::Pnt2& b, const qorb::Pnt2& c,
                                   const qorb::Pnt2& d, qorb::Pnt2& out);
    // `unit`: the length the 1e-6 is counted in (the sweeps pass their mesh's, see m_unit).
    static bool IsTwoPointCoincident(const qorb::Pnt2& a, const qorb::Pnt2& b, double unit = 1);
    static bool IsPointInWindowPencil2D(const qorb::Pnt2& s, const qorb::Pnt2& a, const qorb::Pnt2& b,
                                        const qorb::Pnt2& p);
    static bool IsPointAboveWindowPencilHorizon2D(const qorb::Pnt2& p, const qorb::Pnt2& a, const qorb::Pnt2& b,
                                                  const qorb::Pnt2& q);
    static int GetSideExteriorPToWindow(const qorb::Pnt2& s, const qorb::Pnt2& a, const qorb::Pnt2& b,
                                        const qorb::Pnt2& p);
    static bool ComputeEqualPointOf2Window(const qorb::Pnt2& s1, double sigma1, const qorb::Pnt2& s2,
                                           double sigma2, double lo, double hi, double& x);

    // The depth cap of the one retry after a failed pass (2000 / propagated windows), or cap itself
    // when there is no retry.
    static int RetryDepthCap(int cap, int propagated) {
        if (cap == -1 || propagated <= 0) return cap;
        int next = 2000 / propagated;
        return next > cap ? next : cap;
    }

    // Window distance at parameter t (of the window's own orientation).
    static double WindowDistance(const MMPNode* n, double t) {
        const MMPEntityTuple& w = n->entity->value;
        const double x = w.E0.x + t * (w.E1.x - w.E0.x) - w.S.x, y = w.E0.y + t * (w.E1.y - w.E0.y) - w.S.y;
        return n->key.offset + std::sqrt(x * x + y * y);
    }

    static Pool _memoryPool;

    // Test access to the window lists of the last pass of a sweep that keeps them.
    static int NodeNumInList(const MMPNode* node) { return MMPNode::Count(node); }

protected:
    void Initialize() { Initialize(nullptr, -1, -1); }
    void Initialize(qorb::ZBaseMesh* mesh, int from, int to) {
        m_mesh = mesh;
        m_from = from;
        m_to = to;
        m_hasFirstFlattenTriangle = false;
        m_hasGivenEdgePath = false;
        m_givenEdgePath.clear();
        // What was learnt of the vertices belongs to the mesh it was learnt on.
        m_saddleTable.clear();
        m_angleSum.clear();
        m_boundaryTable.clear();
    }
    void ClearPath();
    // Common head of both DoDSweep forms: false when the sweep is already finished.
    bool BeginSweep(double limit, bool useLimit);
    // Sets m_unit from the mesh (a begun sweep's).
    void MeasureUnit();
    void FillSaddleTable();
    // After FillSaddleTable: the angle sums and boundary tests another sweep over the same mesh
    // has already made (the driver's passes meet the same vertices).
    void TakeVertexFacts(const CDsweepMmp& other);

    virtual void DoOneDirExactDSweep();
    virtual void DoDijkstraSweepOneDirectionStep3() {}
    virtual MMPNode* InsertNode(WindowTable& table, OpenList& open, MMPNode* parent, int propagate,
                                const MMPDistanceTuple3& tuple, const MMPEntityTuple& window);
    virtual void PropagateWindowEdge(WindowTable& table, OpenList& open, MMPNode*& closed, MMPNode* node,
                                     int face, int vB, int vA, int opposite);
    virtual bool IntersectOverlapWindow(WindowTable& table, OpenList& open, MMPNode*& closed, MMPNode* node);
    virtual void BackTrace();

    MMPNode* InsertNode(WindowTable& table, OpenList& open, MMPNode* parent, int tag, int propagate,
                        const MMPDistanceTuple3& tuple, const MMPEntityTuple& window);
    bool PropagateWindow(WindowTable& table, OpenList& open, MMPNode*& closed, int& count);
    void InsertAdjacentNodesFirst(WindowTable& table, OpenList& open);
    void InsertAdjacentNodes(WindowTable& table, OpenList& open, MMPNode*& closed, MMPNode* node);
    bool IntersectOverlapWindow(OpenList& open, MMPNode* w, MMPNode* o);
    bool IsWindowNodeContain(const MMPNode* a, const MMPNode* b) const;
    // Whether window `by`, being no farther, may cut or remove window `hidden`.
    bool MayHide(const MMPNode* hidden, const MMPNode* by) const;
    bool IsEndVertexOnWindowNode(const MMPNode* node);
    bool IsSweepDoneFound(const MMPNode* node) { return IsEndVertexOnWindowNode(node); }
    bool IsSweepDoneFirst(const MMPNode* node);
    bool IsSweepDone(const MMPNode* first, const MMPNode* node, bool useList) {
        return useList ? IsSweepDoneFirst(first) : IsSweepDoneFound(node);
    }
    using CDijkstraSweep::IsSweepDone;
    void TestFlatten() {}

    // Insertion with the bound-based discard (bound times `factor`).
    MMPNode* InsertNodeBounded(WindowTable& table, OpenList& open, MMPNode* parent, int propagate,
                               const MMPDistanceTuple3& tuple, const MMPEntityTuple& window, double factor);
    // A distance from parameter t of w's edge (in w's orientation) to the target that the sweep
    // knows better than the straight one; false when it has none. Only a guided sweep has them.
    virtual bool RemainingEstimate(const MMPEntityTuple& w, double t, double& d) const;
    // The estimated path lengths through the window's start, middle and end: the window's distance
    // there plus the larger of the straight distance on and the remaining estimate. Returns how
    // many of the three had an estimate.
    int EstimatedPaths(const MMPEntityTuple& w, double sigma, double paths[3]) const;
    // Order of a window in the open list, given its path lower bound.
    double OpenOrder(const MMPEntityTuple& w, double sigma, double lower) const;
    // The order a guided pass gives a window with these estimated paths (some read an estimate).
    static double EstimatedOrder(double lower, const double paths[3]);
    // The case analysis of one window crossing into the next face; `minWidth` is the narrowest window
    // between two ray meeting points that is made.
    void PropagateWindowCases(WindowTable& table, OpenList& open, MMPNode*& closed, MMPNode* node, int face,
                              int vB, int vA, int opposite, double minWidth);
    // Depth tag a new window continuing the parent's window at parameter range [lo, hi] inherits.
    virtual int InheritedTag(const MMPNode* parent, double lo, double hi) const;
    // Makes the window (edge, interval, source) in `face` and inserts it.
    MMPNode* MakeWindow(WindowTable& table, OpenList& open, MMPNode* parent, int face, int edge, int vA, int vB,
                        const qorb::Pnt2& E0, const qorb::Pnt2& E1, double b0, double b1, int pseudoSource,
                        const qorb::Pnt2& S, double sigma, int propagate, int tag, double fanAngle = 0);
    void FanAroundPseudoSource(WindowTable& table, OpenList& open, MMPNode*& closed, MMPNode* node, int face,
                               int opposite);
    // Removes a window from its edge list and the open list; a closed window stays in the closed
    // list (windows made from it still point at it) and only leaves the comparisons.
    void RemoveWindow(WindowTable& table, OpenList& open, MMPNode* n);
    void ReturnAll(OpenList& open, MMPNode*& closed);
    // The edge of face f that joins a and b, -1 when none.
    int FaceEdge(int f, int a, int b) const;
    // Fills the 2D points of face f's corners (in face order) for seeding.
    void SeedFacePoints(int f, qorb::Pnt2 pts[3]) const;
    // Back-trace of a chain of windows from the target window; merged windows are entered through
    // the child covering the crossing when `followChildren` is set.
    void BackTraceFrom(MMPNode* target, bool followChildren, bool flatten);
    const qorb::Pnt3& P3(int v) const { return m_mesh->GetV(v).Co3d(); }
    // Lower bound of every path from the source through the window to the target: the window's
    // distance plus the straight 3D distance on, minimised over the interval. It orders the open
    // list, so the first arrival at the target is already the shortest one.
    double PathLowerBound(const MMPEntityTuple& w, double sigma) const;
    // Key and order again after the window's interval changed.
    void Recompute(MMPNode* n) const;

    qorb::cvector<qorb::Pnt2> m_pathFlattenTriangles;
    qorb::cvector<int> m_pathFlattenTriangleIds;
    qorb::cvector<qorb::Pnt2> m_flattenShortPath;
    qorb::ZBaseMesh* m_mesh = nullptr;
    int m_from = -1;
    int m_to = -1;
    qorb::cvector<qorb::Pnt3> m_pathPoints;
    qorb::cvector<int> m_edgeV1;
    qorb::cvector<int> m_edgeV2;
    qorb::cvector<int> m_faceIds;
    bool m_hasFirstFlattenTriangle = false;
    int m_firstFace = -1;
    int m_firstIds[3] = {-1, -1, -1};
    qorb::Pnt2 m_firstPts[3];
    MMPEntity* m_targetWindow = nullptr;
    double m_bound = 0;
    // The length the tolerances in lengths are counted in: a thousandth of the mesh's size, so they
    // hold as written on a mesh of the size the program loads (InitMesh gives heights of 300 to
    // 3000) and scale with any other.
    double m_unit = 1;
    // Per vertex: 0 plain, 1 saddle or boundary, 2 not yet known (filled on first use).
    mutable std::vector<unsigned char> m_saddleTable;
    mutable std::vector<double> m_angleSum;
    mutable std::vector<unsigned char> m_boundaryTable;  // as m_saddleTable, for the boundary test
    int m_depthCap = -1;
    int m_propagatedWindows = 0;
    double m_bestArrival = std::numeric_limits<double>::infinity();  // shortest arrival of this pass
    // A pass goes on after its best arrival until every path through an open window is longer than
    // this factor times it. Above 1 (the reverse pass), the pass has then reached every point x
    // whose distance from the source plus the straight distance from x to the target is below
    // m_coverage (NaN when the pass stopped for another reason).
    double m_coverFactor = 1;
    double m_coverage = std::numeric_limits<double>::quiet_NaN();
    bool m_found = false;
    bool m_capHit = false;
    PathResult m_result = kNoPath;
    int m_edgePathVertices = 0;  // vertices on the edge path of the last sweep
    double m_edgePathLength = 0;
    qorb::cvector<int> m_edgePath;
    bool m_hasGivenEdgePath = false;
    double m_givenEdgePathLength = 0;
    qorb::cvector<int> m_givenEdgePath;
    std::vector<EdgeWindowSlot> m_scratch;
    // Overlapping windows are cut to the part where each is nearer, and a window no nearer anywhere
    // than one covering it goes (the driver's reverse and guided passes, whose per-edge lists
    // otherwise grow to dozens on large meshes); a plain sweep keeps the trimming at the crossing
    // point only.
    bool m_cutOverlaps = false;
    // A window that has already propagated hides or cuts a newer one only where it is nearer by this
    // fraction of the distance. Its own light went on long ago and may since have been cut further
    // on; windows of different pseudo-sources that nearly tie carry light in different directions,
    // and giving the open one up for a rounding-sized lead loses the way on around saddle vertices.
    double m_hideMargin = 0;
    // A guided sweep (the driver's forward pass) discards by its estimated paths through a window,
    // and orders its open list by them: the pass then takes the windows along the estimated
    // shortest way first and ends as soon as nothing left promises a shorter path, instead of
    // sweeping everything the straight bound leaves open. The estimates are exact distances of the
    // reverse pass wherever it is exact, so the slack only covers what lies between the three
    // points at which they are read.
    bool m_guided = false;
    static constexpr double kEstimateSlack = 1e-5;
    // The estimates come from the reverse pass. A guided pass whose arrival is not shorter than
    // m_trustBelow (the reverse path) has not shown that they hold; one shorter than m_trustAbove
    // has shown that the reverse pass missed a way by far, so they may mislead it elsewhere too.
    // Either way it goes on by the straight lower bounds alone, as far as they leave anything open
    // (the arrival stands should that reach the propagation cap).
    double m_trustBelow = std::numeric_limits<double>::infinity();
    double m_trustAbove = 0;
    bool m_orderByEstimates = false;  // while a guided pass still runs by its estimates
    void OrderByLowerBounds(OpenList& open);
    // The merged nodes made by the pass, so that their children go back to the pool without a walk
    // over the pass's lists. One that has since gone back itself has no children any more.
    std::vector<MMPNode*> m_mergedNodes;
    // A found path longer than the edge path is replaced by the edge path itself (its inner
    // vertices as path points, each with the edge it is reached by).
    void KeepNoLongerThanEdgePath();
};
