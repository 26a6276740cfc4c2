#pragma once
// Re-meshing of one piece along the cut lines of its network: the points where the lines cross its
// faces, the copies of the points on lines the mesh is split along, the side of each vertex next to
// the lines, and making a piece from chosen faces of a larger mesh with its cut lines kept in step.
//
// The object works on the piece it is bound to, which must outlive it; copies share the piece.
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

namespace qorb {

class CToyMesh;
class CSeamLine;
class C3DLine;
class ZBaseMesh;
class ZVert;
class ZEdge;
class ZFace;

// One point of a cut line in a face.
struct _IntersectionPoint {
    bool flag = false;
    int id = -1;
    Pnt3 position;
    int edge = -1;       // the edge it lies on; -1 inside the face
    cvector<int> lines;  // the lines through it (two or more where lines cross)
    int sideMark = -1;   // -1 not split; 1 or 2 the copy of that side; 255 + k: its copy has id k
    int line = -1;
};

// The re-meshing state of one face.
struct _FacePolygons {
    bool remesh = false;
    int face = -1;
    cvector<_IntersectionPoint> points;
    cvector<bool> used;
    bool cornerUsed[3] = {false, false, false};
};

struct _Polygon {
    cvector<int> ids;  // vertex and point ids in walking order
    int face = -1;
};

struct _NewFace {
    int v[3] = {-1, -1, -1};
    int spare = -1;
};

struct _DuplicatedPoint : _IntersectionPoint {
    int firstFace = -1;
    int secondFace = -1;
    int sideCode = 0;  // 1, 2, or 3 once it was seen on both sides
    int count = 0;
    bool paired = false;
};

class CNewMesh {
public:
    explicit CNewMesh(CToyMesh& piece);
    CNewMesh(const CNewMesh&) = default;
    CNewMesh& operator=(const CNewMesh&) = default;
    // Marks the bound piece's geometry changed: the operations write its vertices and faces in place.
    ~CNewMesh();

    // ==== entry operations (NewMeshRecords.cpp): no Part gives the order of a whole re-mesh ====
    void CreateNewMeshOfPatch3D() {}
    void Retriangluate3DPatch() {}
    void DoTriangulation(int) {}
    // Replaces newFaces by the triangles of every polygon, made in its face's plane by the project's
    // constrained triangulation with the polygon's sides kept and no point added; each triangle runs
    // as its face's corners and keeps the face id in its fourth field. Where a polygon passes a place
    // twice, each triangle takes the id of the side it lies on; a point standing under two ids without
    // being split gets one id (meshIds). False when a polygon was refused
    // (crossing sides); the others are still made (NewMeshTriangulate.cpp).
    bool DoTriangulation();
    bool PreprocessBeforeRemesh(CSeamLine&, cvector<bool>&) { return true; }
    // Fills facePoints, pointPositions, the copy tables and meshIds from the lines of net
    // (NewMeshFill.cpp): each line's start, its points on the edges it crosses, its crossings with
    // other lines inside faces and its end get consecutive ids above the vertex ids, an edge point
    // standing in both faces of its edge and lines linked end to end sharing their meeting point
    // (which then names both lines); every point gets one copy, in a block above every original,
    // a crossing two records and their copies. On darts, tucks and super lines the original is
    // marked side 1 and the copy side 2; the copies of other lines' points are one vertex with
    // their originals. Border lines and lines inside one face are left out. Faces with points get
    // the re-mesh flag.
    void FillFacePoints(const CSeamLine& net);

    bool IsPtExistedInPolygon(int id, const _Polygon& polygon) const;

    // ==== the polygons of the crossed faces (NewMeshFacePolygons.cpp, NewMeshFaceSteps.cpp) ====
    // Traces the polygons of every face record with the re-mesh flag into `polygons`.
    void GetPolygons(const CSeamLine& net);
    // The next point along a line from the point curId of the face reached from prevId; the line it
    // was found through, or -1. noSideChoice: the copy of the point needs no choosing.
    int SelectCline(int face, int prevId, int curId, int firstId, _IntersectionPoint& next, bool& noSideChoice);
    // At a point on an edge crossed by two or more lines: 1 to follow a line, 0 to follow the edge.
    int DecideLineOrEdge(const _IntersectionPoint& point, int edge, int face, int prevId, int firstId);
    // The next unused point of the face on the edge to the left of prev -> cur (otherSide: to the
    // right), or a corner (isPoint false); -1 (isPoint true) when both ends are border vertices.
    int GetNextInterSectionInEdge(int face, int edge, int prevId, Pnt3 prevPos, int curId, Pnt3 curPos, bool& isPoint,
                                  bool otherSide);

    // ==== clean-up of the re-meshed piece (NewMeshCleanup.cpp) ====
    // Up to 10 rounds of flips of the edges at border vertices that raise the smallest angle.
    void EdgeExchange();
    // Whether flipping the shared edge of the two faces raises their smallest angle; first and
    // second then replace faceA and faceB, oriented as faceA.
    bool CanBeExchanged(int faceA, int faceB, _NewFace& first, _NewFace& second);
    // Rounds of merging two faces at a straight border vertex and removing thin triangles, until the
    // face count stays twice. Vertices move with their whole records and their NTOO entries.
    void ConvergeFaces();
    bool CanFacesBeConverged(int faceA, int faceB, int vertex);
    // Removes a thin tip triangle or collapses the shortest edge of a thin triangle; `made` receives
    // the faces that replace the ones marked deleted.
    bool DeleteOneTriangleForRemesh(int face, bool* deleted, cvector<_NewFace>& made, int& removedVertex, bool& done);
    // Marks the border faces that no line of net touches for removal by the re-meshing.
    void RemoveUselessFacesfForRemesh(CSeamLine& net);

    // ==== making a piece from chosen faces (NewMeshTrim.cpp) ====
    // The piece becomes the listed faces of source with the vertices they use (source ids in NTOO,
    // in source order), its cut lines renumbered to it; the result gives the source face of each
    // piece face. marks: per source vertex, 1 or 2 for a border vertex.
    cvector<int> TrimMesh(const ZBaseMesh* source, cvector<int>& faces, int* marks);
    void SetCutLine3DFaceID(const ZBaseMesh* source, cvector<int>* pieceToSource, cvector<int>* sourceToPiece);
    void CreateCline3DIntersectEdge();
    // Removes the lines (other than border lines) whose ends coincide, mending the lines they joined.
    void AdjustCuttingLine(CSeamLine& net);
    void BuildRelationBetweenUnwrappedAndOriginalMeshes(ZBaseMesh* original);
    // Rebuilds the piece's 2D line traces (LMES): the chains of border edges its lines run along.
    // faceMap maps net's face ids to those of the mesh the piece came from.
    void GetInfoClineInRemesh(CSeamLine net, cvector<int>& faceMap);

    // ==== tables, in order ====
    CToyMesh* mesh = nullptr;
    cvector<ZVert>* vertices = nullptr;
    cvector<ZFace>* faces = nullptr;
    cvector<ZEdge>* edges = nullptr;
    cvector<cvector<IntVec2>> vertexSides;  // per vertex: (line, side 1 or 2)
    cvector<cvector<int>> faceGroups;
    cvector<int> duplicatedOriginals;
    cvector<int> duplicateFirstCopies;
    cvector<_DuplicatedPoint> duplicatedPoints;
    cvector<_Polygon> polygons;
    cvector<Pnt3> pointPositions;
    cvector<_FacePolygons> facePoints;
    cvector<_NewFace> newFaces;
    const ZBaseMesh* sourceMesh = nullptr;
    // Per id, the vertex of the re-meshed piece it becomes: the copies of points of lines the piece is
    // not split along, and the second records of a crossing, are one with their originals. Filled
    // with the face points; empty means every id stands for itself.
    cvector<int> meshIds;

private:
    friend class NewMeshProbe;  // lets the tests reach the private steps

    // ---- the piece's lists (NewMeshRecords.cpp) ----
    int GetVSize() const;
    int GetESize() const;
    int GetFSize() const;
    ZVert& GetV(int i);
    const ZVert& GetV(int i) const;
    ZEdge& GetE(int i);
    const ZEdge& GetE(int i) const;
    ZFace& GetF(int i);
    const ZFace& GetF(int i) const;
    void SetVSize(int n);
    void SetESize(int n);
    void SetFSize(int n);

    // ---- sides and copies (NewMeshRecords.cpp) ----
    // The side first recorded for the line at the vertex, -1 when none.
    int GetSide(int line, int vertex) const;
    void SetSide(int line, int side, int vertex);
    // Every id standing for the same physical point as point (the point's own id first, or its
    // original when it is a copy). The face is not used.
    void GetCopiedIntersectPtIdx(int face, const _IntersectionPoint& point, cvector<int>& ids) const;
    void PushDuplicatedPt(int face, const _IntersectionPoint& point, int side, bool paired);
    // The entry of duplicatedOriginals holding id, or of duplicateFirstCopies (ascending); -1 if none.
    int OriginalEntry(int id) const;
    int FirstCopyEntry(int id) const;
    // Per id, its entry among the originals while GetPolygons runs (empty otherwise).
    cvector<int> originalEntries;
    // Set while GetPolygons runs: border vertices are then corners like the others.
    bool traceBorderCorners = false;
    // A border vertex that the single steps do not walk to (none while GetPolygons runs).
    bool IsHeldCorner(int vertex) const;

    // ---- the polygons of the crossed faces (NewMeshFacePolygons.cpp, NewMeshFaceSteps.cpp) ----
    // Polygons that hold a free corner of the face; always true.
    bool GetPolygonsIncludePt(int faceRecord, const CSeamLine& net);
    // Polygons of line points only, or started from points on the edges; always true.
    bool GetPolygonsExcludePt(int faceRecord, const CSeamLine& net);
    // Picks the copy of a split point for the polygon's side: 1 swapped (index then gives the
    // record of the copy taken), 0 kept, -1 side undecided.
    int ExchangeIntersectionInfo(int vertex, const CSeamLine& net, const _Polygon& polygon, _IntersectionPoint& point,
                                 int& index, int face);
    // The counterpart of the polygon's last point when pointId is at the end of a dart or tuck.
    bool HandleEndPtOnDart(const _Polygon& polygon, const CSeamLine& net, int face, int pointId, int& counterpart);
    // Takes the face's point at index into the open polygon ids, choosing its copy with ref when
    // choose is set; true when the id was already there (the polygon closes). index follows a swap.
    bool TakeTracePoint(int face, cvector<int>& ids, int ref, int& index, bool choose, const CSeamLine& net);
    // The corner k of the face at which its edge from corner k to corner k + 1 begins, -1 if none.
    int FaceEdgeStart(int face, int edge) const;
    // The id of the edge from corner k to corner k + 1 of the face.
    int FaceEdge(int face, int k) const;
    // Records for each line the side (1 or 2) of the vertices next to the split lines it crosses.
    void LabelLeftAndRightPts(const CSeamLine& net);
    // The index of the face's point with that id, -1 when none.
    int FindPoint(int face, int id) const;
    // The vertex id that the id becomes in the re-meshed piece (meshIds; the id itself without one).
    int MeshId(int id) const;
    // The position of an id: the piece's vertex, else the entry of pointPositions.
    Pnt3 PositionOf(int id) const;
    // The latest traced point before the last that lies apart from it, else the first.
    Pnt3 EarlierTracePosition(const cvector<int>& ids, const Pnt3& lastPos) const;
    // The normal its corners run counter-clockwise about: every turn of the tracing is taken about
    // it, so each polygon lies to the left of its walk whichever way the stored normal points.
    Pnt3 TurnNormal(int face) const;
    // The turn at cur from prev towards cand about the face normal n, in [0, 2 pi).
    static double TurningAngle(const Pnt3& n, const Pnt3& prev, const Pnt3& cur, const Pnt3& cand);

    // ---- line traces (NewMeshLineTraces.cpp) ----
    // The traces of a dart, tuck or super line: one per border it was split into.
    void GetSpecialClineInfo(const C3DLine& line, cvector<bool>& edgeUsed, cvector<int>& faceMap);
    // Walks from `from` along `first` and on along unused border edges until `reached` holds for a
    // vertex or `limit` steps are made; false when it meets a used edge and abandonUsed is set.
    template <class Reached>
    bool WalkBorder(int from, int first, const cvector<bool>& edgeUsed, bool abandonUsed, Reached reached,
                    cvector<int>& edgesOut, cvector<int>& verticesOut) const;

    // ---- border flags (NewMeshTrim.cpp) ----
    // Clears the border flags where border lines run; false on a face or edge id out of range.
    bool ResetBoundaryFlag();
    void SetBoundaryPt(const ZBaseMesh* source, int* marks, cvector<int>& sourceIds);
};

}  // namespace qorb
