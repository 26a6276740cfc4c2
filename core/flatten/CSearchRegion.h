#pragma once
// The region of a mesh enclosed by selected cut lines: the loops of lines that bound it, the labels of
// the vertices and faces inside it, the darts that lie in it, and the search that starts from a point
// picked on the mesh.
//
// The search changes the network it is given: PreProcess moves line ends and crossings and inserts
// missing crossings, and lines shared by two regions become type 3 (their former type kept in
// sourceType). Callers that need the lines as they were keep a copy.
//
// Order of a search: construction, InitializeMultipleSearchInfo, InitializeMultipleSearch, PreProcess,
// then the loop operations and the dart operations.
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

namespace qorb {

class CToyMesh;
class CSeamLine;
class C3DLine;

// Per mesh edge: the counted lines crossing it (one entry per crossing) and the relative positions of
// the loop crossings nearest to each end.
struct _EdgeCrossInfo {
    cvector<int> lines;
    bool processed = false;  // the edge has become a candidate edge
    double t0 = 1.0;         // from the edge's first vertex
    double t1 = 1.0;         // from its second vertex
};

// Per mesh face: the counted lines touching it, with 0 the line starts there, 1 it ends there, 2 it
// passes through.
struct _IdListPair {
    cvector<int> lines;
    cvector<int> codes;
};

struct _LineSearchInfo {
    bool visited = false;
    bool selected = false;  // the line bounds the region being built
    int useCount = 0;
    int spare = 0;
    int direction = 0;  // 1 or -1: the way the loop runs along the line
    int loopId = 0;
    int order = 0;  // selection order number
};

// One crossing of a line on a candidate edge.
struct _EdgeCrossing {
    double key = -1.0;  // squared distance from the edge's first vertex
    int line = -1;
    int position = -1;  // index of the crossing in the line's crossed-edge list
    int side = 0;       // 1: the edge's first vertex lies left of the line's forward direction; -1 right
    int spare = 0;
};

// An edge whose crossings decide the labels of its two ends, the crossings sorted along the edge.
struct CEdgeCandidate {
    cvector<_EdgeCrossing> crossings;
    int edge = -1;
};

class CSearchRegion {
public:
    // Vertex labels.
    enum { kInside = 0, kOutside = 1, kUndecided = 2 };

    CSearchRegion(CToyMesh* mesh, CSeamLine* network, int layer);
    CSearchRegion(const CSearchRegion&) = default;
    CSearchRegion& operator=(const CSearchRegion&) = default;
    ~CSearchRegion() = default;

    // ==== tables and preparation (SearchRegionSetup.cpp) ====
    void InitializeMultipleSearch();
    // One usage count and direction per line of the network; existing entries are kept, new ones 0.
    void InitializeMultipleSearchInfo();
    void PreProcess();
    // The next point along the line after its start (position -1, forward), its end (-1, backward) or
    // crossing `position`, skipping points that coincide with it; face gets the face of the stretch
    // passed last. direction 1 is forward, anything else backward.
    Pnt3 GetNextAdjPtOfBoundline(int line, int position, int direction, int& face);

    // ==== loops and the inside (SearchRegionLoops.cpp) ====
    // The line continuing the loop at the far end of `line` run in `direction`, or -1.
    int GetNextAdjBoundline(int line, int direction, int& nextDirection);
    // Marks the loop through `line` with loopId; false when it does not close (its lines are freed
    // when it runs over 1000 steps or uses a line three times).
    bool GetBoundlineLoop(int line, int direction, int loopId);
    bool GetNextAdjBoundlineAndDirection(int& line, int& direction, Pnt3& point) const;
    // Adds the region's use counts to the usage of the lines; false, with the counts as before, when
    // a line would border more than two regions.
    bool UpdateMultipleSearchInfo();
    void CheckEdgesIntersectWithOneLoop(int loopId);

    // ==== a search from a picked point (SearchRegionDarts.cpp) ====
    // The line bounding the region of `point` in `face`, with the crossed edge it was found on and
    // the loop direction that keeps the point on its left; -1 (edge and direction -1) when none.
    int GetStartClineID(const Pnt3& point, int face, int& edge, int& direction);

    // ==== tables, in order ====
    cvector<_EdgeCrossInfo> edgeInfo;
    cvector<_IdListPair> faceLines;
    CToyMesh* mesh = nullptr;
    CSeamLine* network = nullptr;
    int layer = 0;
    int orderCounter = 0;
    cvector<int> lineUsage;
    cvector<int> lineDirection;
    cvector<CEdgeCandidate> candidateEdges;
    cvector<int> vertexStack;
    cvector<int> newCandidateIds;
    cvector<int> vertexLabels;
    cvector<bool> faceInside;
    cvector<_LineSearchInfo> lineInfo;
    cvector<int> superChain;
    cvector<int> innerDarts;

private:
    friend class SearchRegionProbe;  // lets the tests reach the private steps

    // ---- side tests and mesh queries (SearchRegionSetup.cpp) ----
    // 1 when q lies left of p0 -> p1 seen from the side the face's normal points to, else -1.
    int CheckPointInWhichSideOfLine(int face, Pnt3 p0, Pnt3 p1, Pnt3 q);
    // As above with a margin of 0.0001; -1 for a direction shorter than 1e-4.
    int CheckPointInWhichSideOfLineForSpecialCase(int face, Pnt3 p0, Pnt3 p1, Pnt3 q);
    // 1 or -1: the side the mesh lies on next to a border line; 0 when it cannot be told.
    int GetDirectionOfBoundaryline(const C3DLine& line) const;
    int GetFaceNumLinkingToVertex(int v) const;
    int GetFaceIdLinkingToVertex(int v, int k) const;
    int GetEdgeNumLinkingToVertex(int v) const;
    int GetEdgeIdLinkingToVertex(int v, int k) const;
    int GetClineNumLinkingToSelCline(int line, int end);
    int GetClineIdLinkingToSelCline(int line, int end);

    // ---- loops and the inside (SearchRegionLoops.cpp) ----
    void AdjustInfoOfSelCline(int line);
    void SearchSuperCline();
    void SearchMultipleSuperClines();
    bool MarkAllInsideVertices();
    void LabelInsideFaces();
    cvector<int> GetInnerEdgesIDs();

    // ---- darts and the search from a point (SearchRegionDarts.cpp) ----
    void SearchDartsClines();
    void SearchInnerDartsClines();
    bool CheckSpecialLineWithinRegion(int line) const;
    void AddInfoOfNewCandidateEdge(int loopId);
    void AddNewInnerPtsAndEdges(int vertex);
    void UpdateFlagOfVertex(CEdgeCandidate& candidate);
    void UpdateInfoOfCandidateEdges(int loopId, int& nextLine, int& nextDirection);

    // ---- shared helpers ----
    // Whether a line takes part: in the layer or along the border, and neither a dart nor a tuck.
    bool Counts(int line) const;
    bool IsLine(int line) const;
    bool IsFace(int face) const;
    bool IsBorderEdge(int edge) const;
    Pnt3 FaceNormal(int face) const;
    // The lines linked at end `end` of `line` (0 start, 1 end); an empty list when the links are not built.
    const cvector<int>& Links(int line, int end) const;
    // Selects a line, giving it the next order number when it was not selected; Unselect withdraws it.
    void Select(int line);
    void Unselect(int line);
    // The candidate crossing of the line's crossing `position` on the edge.
    _EdgeCrossing MakeCrossing(int line, int position, int edge, bool withSide);
    // Appends a candidate edge for each id not processed yet, its crossings sorted along it; sides
    // for the selected lines of sideLoop (of any loop with anyLoop), never for border lines.
    void AddCandidateEdges(const cvector<int>& ids, int sideLoop, bool anyLoop);
    // The side of the edge's first vertex from the crossing's line, computed once.
    int SideOf(_EdgeCrossing& crossing, int edge);
    // The parity rule: whether a point at relative position r0 from the edge's first vertex lies
    // inside, counting the selected lines crossing the edge between it and the first vertex.
    bool InsideByParity(int edge, int line, double r0) const;
    // Relative distances of p from the two ends of the edge.
    void RelativePosition(int edge, const Pnt3& p, double& r0, double& r1) const;
    const Pnt3& VertexPos(int v) const;
};

}  // namespace qorb
