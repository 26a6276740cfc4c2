#pragma once
// One mesh of a design: the whole model mesh of the toy, or one piece cut out of it together with
// everything drawn on it and its flattened 2D pattern. A value class: copies are deep, and nothing in
// it points to another record (operations that need the model mesh take it as an argument).
//
// The record's operations live in one file per area (see the section comments below); each area adds
// its declarations to its own section so that the areas stay apart.
#include <cstdint>

#include "core/lines/C3DLine.h"
#include "core/lines/C3DSpline.h"
#include "core/lines/CFreehandLine.h"
#include "core/lines/CGline.h"
#include "core/lines/CSeamLine.h"
#include "core/mesh/ZBaseMesh.h"
#include "core/piece/Annotations.h"
#include "core/piece/CWrinkle.h"
#include "core/piece/LineRecords.h"
#include "core/piece/PatternMembers.h"
#include "core/piece/ToyMeshRecords.h"
#include "platform/CString.h"
#include "qorb/GenMesh.h"
#include "qorb/Pnt.h"
#include "qorb/Spline.h"
#include "qorb/String.h"
#include "qorb/cvector.h"

namespace qorb {

class CPLines;
class SplineEndIndex;
class CStreamBaseI;
class CStreamBaseO;

class CToyMesh : public ZBaseMesh, public CMaterial {
public:
    static constexpr unsigned long kClassID = 0xC37678E9ul;

    // ==== the record (CToyMesh.cpp) ====
    CToyMesh();
    // The mesh part from mesh; every own member as a new piece has it.
    explicit CToyMesh(const ZBaseMesh& mesh);
    CToyMesh(const CToyMesh&) = default;
    CToyMesh(CToyMesh&&) noexcept = default;
    // Builds the copy aside first: when it fails (out of memory) this piece is left as it was.
    CToyMesh& operator=(const CToyMesh& o);
    CToyMesh& operator=(CToyMesh&&) noexcept = default;
    ~CToyMesh() = default;

    unsigned long ClassID() const { return kClassID; }

    // Back to an empty mesh; keeps the 2D notches, darts and pleats, seam-allowance splines, seam
    // lines, both cut-line networks, outline points, button holes, texture paint, arrow length and
    // display switches.
    void Clear();
    // The mesh part's arrays and mesh-wide values from src (the caches of rectangle, box and centre,
    // the sub-mesh base number and the angle and flattened-length flags stay). Out of memory: "内存不足！",
    // false, and this piece as it was.
    bool GetDataFromZBaseMesh(const ZBaseMesh& src);
    // Appends src's vertices, faces and edges with their ids shifted past this mesh's; faces take
    // subMeshId when setSubMesh, else their own id raised by 100 times src's part number. src is left
    // as it is. Out of memory: "内存不足！", false, and this piece as it was.
    bool AddDataFromZBaseMesh(const ZBaseMesh& src, bool setSubMesh, int subMeshId);
    // dest becomes a copy of the whole piece; out of memory: "内存不足！" and dest as it was.
    void CopyZMesh(CToyMesh& dest) const;

    int GetType() const { return m_Type; }
    cvector<CSpline>& GetSplineVarray() { return m_SplineVarray; }
    const cvector<CSpline>& GetSplineVarray() const { return m_SplineVarray; }
    CSpline& GetSpline(int i) { return m_SplineVarray[i]; }
    const CSpline& GetSpline(int i) const { return m_SplineVarray[i]; }
    int GetSplineSize() const { return int(m_SplineVarray.size()); }
    cvector<CLineArray2D>& GetLineArr() { return m_LineArr; }
    const cvector<CLineArray2D>& GetLineArr() const { return m_LineArr; }
    CLineArray2D& GetLine(int i) { return m_LineArr[i]; }
    const CLineArray2D& GetLine(int i) const { return m_LineArr[i]; }
    int GetLineSize() const { return int(m_LineArr.size()); }
    int GetMsLayerId() const { return m_MsLayerId; }
    void SetMsLayerId(int id) { m_MsLayerId = id; }
    int GetUnwrappedMeshLayerId() const { return m_MsLayerId; }
    void SetUnwrappedMeshLayerId(int id) { m_MsLayerId = id; }
    CSeamLine& GetOri3DCline() { return m_Ori3DCline; }
    const CSeamLine& GetOri3DCline() const { return m_Ori3DCline; }
    CSeamLine& Get3DCline() { return m_3DCline; }
    const CSeamLine& Get3DCline() const { return m_3DCline; }
    int GetFlagOfMap() const { return m_FlagOfMap; }
    void SetFlagOfMap(int f) { m_FlagOfMap = f; }
    bool WhetherProjInfoExisted() const { return m_bProjInfoExisted; }
    void SetExistProjInfo(bool b) { m_bProjInfoExisted = b; }
    // Whether the piece has an arrow; remembered in m_bAdjDirExist, which the reference reaches.
    bool& IsAdjDirExist() {
        m_bAdjDirExist = m_Arrows.size() > 0;
        return m_bAdjDirExist;
    }
    double GetArrowLen() const { return m_ArrowLen; }
    double& GetArrowLen() { return m_ArrowLen; }
    ExSpline& GetSeamBoundSpline(int i) { return m_SeamBoundSpls[i]; }
    const ExSpline& GetSeamBoundSpline(int i) const { return m_SeamBoundSpls[i]; }
    int GetSeamBoundSplineCount() const { return int(m_SeamBoundSpls.size()); }
    void ClearSeamBoundary() { m_SeamBoundSpls.clear(); }
    CFreehandLine& GetPencilLine(int i) { return m_PencilLines[i]; }
    const CFreehandLine& GetPencilLine(int i) const { return m_PencilLines[i]; }
    int GetCurrPencilLine() const { return m_CurrPencilLine; }
    int GetTexIdx() const { return m_TexIdx; }
    void SetTexIdx(int i) { m_TexIdx = i; }
    const String& GetTexFileName() const { return m_TexFileName; }
    void SetTexFileName(const String& name) { m_TexFileName = name; }
    // True for a name of two characters or more.
    bool IsHasTexFile() const;
    double GetMaxWidth2d() const { return m_MaxWidth2d; }
    bool IsDlgPosInitilized() const { return m_bDlgPosInitilized; }
    void SetDlgPosInitilized(bool b) { m_bDlgPosInitilized = b; }
    int GetCentralFaceID() const { return m_CentralFaceID; }
    cvector<int>& GetSharpVertices() { return m_SharpVertices; }
    const cvector<int>& GetSharpVertices() const { return m_SharpVertices; }
    bool GetFlagOfDeformation() const { return m_bFlagOfDeformation; }
    bool WhetherDeformValCalculated() const { return m_bDeformValCalculated; }
    bool IsUnwrapped() const { return m_bUnwrapped; }
    void SetUnwrappedFlag(bool b) { m_bUnwrapped = b; }

    // ==== splines and lines (CToyMeshSplines.cpp) ====
    // Index operations answer -1 or false for an index out of range and change nothing then.
    // A copy of spl at index (0 .. count); -1 for an index out of range, else 1.
    int InsertOneSpline(int index, CSpline& spl, bool unused);
    // A copy of line into lines at pos (0 .. count); -1 for a position out of range or no list, else 1.
    int InsertLines(cvector<CLineArray2D>* lines, int pos, CLineArray2D& line);
    void AddLines(CLineArray2D line);
    // A closed spline loses its last control point first (on the caller's spline), then a copy goes
    // to the end of the list.
    void AddOneSpl(CSpline& spl, bool unused);
    // Removes the listed splines (each once); false and nothing removed when an index is out of
    // range. The lines stay.
    bool DelOneSpl(int unused, cvector<int>* indices);
    // Removes the splines and the lines at the listed indices (each once; the list is sorted
    // descending in place). False and nothing removed when an index names no spline or no line.
    bool DeleteOldBoundary(cvector<int>& indices);
    // Line i becomes the sampling of spline i; the line list takes the spline list's length.
    void ConvertSplines2Lines(cvector<CSpline>& splines, cvector<CLineArray2D>& lines);
    // Empties the lines and the 2D seam lines, then samples every spline into a line.
    void ConvertAllSpls2Lines();
    // Joins the selected splines into one, appended with a new line; the selected splines and their
    // lines go. False and nothing changed when an index is out of range, the lists are not in step
    // at an index, or the splines cannot be joined.
    bool ConvertSpls2One(cvector<int>& indices, int mode);
    // The spline list becomes one open spline per polyline segment, its control points the listed
    // points; the lines stay. Nothing changes when a point index is out of range.
    void ConvertZShape2Spline(const CPLines* plines, const cvector<Pnt3>* pts);
    // Breaks spline index at its control point nearest to pt (within tolerance): 1, or -1 when the
    // index is out of range, no control point is that near or it is an end of an open spline.
    int BreakSplineCtrlPt(const Pnt3& pt, int index, double tolerance);
    // Empties the cut-line list of the 3D cut-line network.
    void Create3DCline();
    // Replaces line's segments by the sampling of spl (CToyMeshSampling.cpp): spans of the spline
    // sampled more finely where they are long, tighter where chords change or corners are sharp;
    // samples closer than 0.005 in the plane merged. Ids, kinds, direction and flag stay.
    void ConvertSpl2Lines(CSpline spl, CLineArray2D& line);

    // ==== arrows, notches and marks from near edges, simplified mesh (CToyMeshMarks.cpp) ====
    void AddAnArrow(CGline arrow);
    // The arrow block of the older piece form: true at "AEND"; false at "END!", and false with the
    // piece marked damaged at a tag it does not know, at the end of the stream, for a damaged count
    // and for an arrow that fails to read (the arrows read before it stay).
    bool LoadArrow(CStreamBaseI& is);
    // Places the notch at the nearest outline line (or the nearest listed line); false and the notch
    // unchanged when no line qualifies, or when a notch face or a listed line is out of range.
    bool Create2DNotchUsingNearEdge(CNotch3D& notch, cvector<int>& lines);
    // The mesh part becomes the general mesh (edges and normals rebuilt). Nothing changes when a face
    // names no vertex of it.
    void CreateSimplifiedMesh(const CGenMesh* mesh);

    // ==== strain and curvature analysis ====
    // -- strain and colours (CToyMeshStrain.cpp) --
    // Per-vertex strain is positive where the pattern is longer than the model; the edge strain of
    // GetDeformValOfEdge has the opposite sign and is relative to the pattern length. Degenerate input
    // (zero lengths, a vertex without edges, a zero span) gives finite values: 0 where a ratio has
    // no meaning, the clamp bound where it is infinite.
    void ComputeEdgeLenAfterUnwrapping();
    double GetDeformValOfEdge(const ZEdge& edge) const;
    void DeformationAfterUnwrapping();
    void AdjustDeformation();
    double GetMaxDeformVal() const;
    double GetMinDeformVal() const;
    void VertColorCalBeforUnwrapping();
    void VertColorCalAfterUnwrapping(bool useLimits, double lower, double upper);
    void VertColorCalAfterUnwrapping(double minimum, double maximum, bool useLimits, double lower, double upper);
    void CalCuvatureForVert();
    void AdjustOddCurvature();
    bool AdjustAdjacentPts(const cvector<Pnt3>& vectors, const ZVert& unused) const;
    // p0 along x, p2 at 45 degrees, p1 along y, p3 at 135 degrees; a zero direction gives p0.
    double SetSpringParamForMaterialReflect(const Pnt3& dir, double p0, double p1, double p2, double p3) const;
    bool& WhetherDeformValCalculated() { return m_bDeformValCalculated; }

    // -- curvature and tension (CToyMeshCurvature.cpp) --
    void ComputeVertexCurvature();
    void InitiateCurvature(bool afterFlattening);
    void VertCurvatureColor(bool afterFlattening);
    void ComputeWarpTension();
    void ComputeWeftTension();
    void ComputePrincipalTension();
    void ComputePrincipalTensionDir();
    // The dominant principal value of the tension tensor of warp, weft and shear, and its direction
    // (radians from the pattern x axis).
    static void GetPrincipalTension(double warp, double weft, double shear, double& value, double& direction);
    // The face deepest inside the outline; -1 for a mesh without outline or without faces.
    int GetCentralTriFaceId();

    // -- mesh services (CToyMeshServices.cpp) --
    int FindFirstBoundaryEdge();
    int HasNoVisitedEdge(const cvector<bool>& visited);
    bool HasNoVisitedSpline(const cvector<int>& visited) const;
    // 1: the outline walk leaves from the edge's second vertex, 0: from its first (also for an edge
    // that is not on the outline).
    int GetFstBoundVertForSearch(int edge) const;
    int GetNextSearchVert(int e1, int e2) const;
    bool IsOnePtAtRightSideOfLine(const Pnt3& p, const Pnt3& a, const Pnt3& b) const;
    // 0 for an interior vertex and for one with fewer than two outline edges.
    double GetAngleOfBoundVert(int v);
    // The origin for a face id that is not one of source's.
    Pnt3 GetProjPtInOriMesh(const CToyMesh* source, int face, Pnt3 weights) const;
    // Vertices whose projection face is not one of source's keep their model position.
    void GetProjPtInOriMesh(const CToyMesh* source);
    static int GetProjFaceIdOfEndPt(int from, int to, int startFace, const CToyMesh* A, const CToyMesh* B);
    void SetEdgeInvisible(const CToyMesh* source);
    void DetectAndAdjustNormal(bool repair, const ZBaseMesh* source);
    bool ConvertBoundVert2BoundCline(const cvector<int>& chain, C3DLine& line);

    // -- mesh walks (CToyMeshWalks.cpp) --
    // One outline loop from edge, the first vertex repeated when it closes; empty on failure.
    cvector<int> GerBoundPtsOfMs(cvector<bool>& usedEdges, int edge);
    bool ObtainClosedFaceIds(const Pnt3& P, const Pnt3& D, cvector<int>& faces) const;
    void ObtainAdjEdgesOfOneEdge(int edge, cvector<int>& edges, int depth) const;
    // Nothing changes when unrefined is null or a projection face names none of its faces.
    void ConvertRefinedMs2UnrefineMs(CToyMesh* unrefined) const;


    // ==== 2D splines and boundary ====
    // Seam-boundary splines and the outline chain of the 2D splines (CToyMeshSeamSplines.cpp). A
    // spline or seam-spline index out of range reads as "no" (false, -1 or the origin) and changes
    // nothing.
    bool IsSeamBoundarySpl(int i) const;
    bool IsDartBoundarySpl(int i) const;
    // Looks only at the splines that have a line at the same index.
    bool HasSeamBoundary() const;
    void RemoveMarkOfDartFoldLines();
    Pnt3 GetSplineStCtrlPt(int i) const;
    Pnt3 GetSplineEndCtrlPt(int i) const;
    const Pnt3& GetSeamBoundaryStCtrlPt(int i) const;
    const Pnt3& GetSeamBoundaryEndCtrlPt(int i) const;
    // A point just inside the start or end: the other control point of a two-point spline, else the
    // curve a tenth (seam splines: a twentieth) into the end span.
    Pnt3 GetSplineStCtrlPtNeiborPt(int i) const;
    Pnt3 GetSplineEndCtrlPtNeiborPt(int i) const;
    Pnt3 GetSeamBoundaryStCtrlPtNeiborPt(int i) const;
    Pnt3 GetSeamBoundaryEndCtrlPtNeiborPt(int i) const;
    void ReplaceOneSeamBoundaryFrontCtrlPt(const Pnt3& p, int i);
    void ReplaceOneSeamBoundaryEndCtrlPt(const Pnt3& p, int i);
    // Whether seam splines i and j cross away from their ends; out gets the crossing.
    bool IsTwoSeamBoundaryIntered(int i, int j, Pnt3& out) const;
    // Whether the offset of the loop (one closed point list, or lists joined end to start) to the
    // given side turns outward at its leftmost point.
    bool CheckSeamBoundaryValid(const cvector<cvector<Pnt3>>& loops, bool side) const;
    // 1 when spline i's second control point is lower than its first.
    int GetStartSearchSplineDirFlag(int i) const;
    // The unvisited spline (flag 0) that holds the leftmost control point, -1 if none. A spline with
    // no flag counts as visited.
    int GetStartSearchSplineIdx(const cvector<int>& visited) const;
    // The first spline in index order (flag below 1, not the chain's last, with control points) that
    // has an end on the free end of the chain, -1 if none. The form with an index of the splines'
    // ends gives the same answers without scanning every spline: a search that asks again and
    // again (following a whole outline) builds the index once and passes it.
    int SearchBoundSplIdx(const cvector<int>& chain, const cvector<int>& visited) const;
    int SearchBoundSplIdx(const cvector<int>& chain, const cvector<int>& visited,
                          const SplineEndIndex& ends) const;
    // The index of the spline ends that SearchBoundSplIdx matches.
    SplineEndIndex MakeSplineEndIndex() const;
    // 0 when spline row starts at an end of spline other, else 1.
    int GetSplineLinkedAnotherDirFlag(int row, int other) const;
    bool IsSeledSplsLinked(const cvector<int>& selection) const;
    // Whether the selection overlaps or crosses itself; an index without a spline counts as a
    // crossing (the selection cannot be used).
    bool IsSeledSplinesIntered(const cvector<int>& selection) const;
    // Refills m_UnlinkedSplEnds with the open spline ends that meet no other spline's end and the
    // splines shrunk to a point; true when there are any.
    bool GetInfoUnlinkedBoundSplines();
    // out[k] becomes true at each inner vertex of the chain whose pattern angle is below 160
    // degrees (out grows to the chain's length when shorter); the number of such vertices.
    int SetAutoBreakSplineFlag(const cvector<int>& vertices, cvector<bool>& out) const;

    // ==== persistence ====

    // ==== 2D operations ====
    // -- rotation and translation of the pattern (CToyMeshMotion.cpp) --
    // Only pattern data moves: Co3d and everything on the model stay. Positive angles (radians) turn
    // counter-clockwise. Texts turn with RotateMs only; Translate moves them.
    void Rotate(double angle, Pnt3 centre);
    void Rotate(double angle);  // about GetCenterPt
    // By the signed angle from (from - centre) to (to - centre).
    void RotateMs(Pnt3 from, Pnt3 to, Pnt3 centre);
    void RotateMs(Pnt3 from, Pnt3 to);
    // 2D line segments and their division points move in x and y only.
    void Translate(Pnt3 offset);
    // Every pattern-plane position of the piece reflected in the vertical line x = X (splines and
    // their lines only when withSplines): spline tangents, button-hole steps and angles follow, so a
    // reflected curve is the reflection of the curve and a row keeps its spacing; labels keep their
    // reading direction (their anchor moves by their drawn width).
    void MirrorX(double X, bool withSplines);
    // Every pattern-plane position and length of the piece times f (about the origin).
    void Scale2D(double f);
    void RotateLines(double angle, Pnt3 centre);
    void RotateMark(double angle, Pnt3 centre);  // the 2D points of the 3D notches
    void Rotate2DNotch(double angle, Pnt3 centre);
    void TransLines(Pnt3 offset);
    void TransMark(Pnt3 offset);
    // The turn right after flattening: vertices, splines with their lines, the pattern point list,
    // pencil lines and 3D notches; the faces' 2D normals are recomputed.
    void AdjustDirection(Pnt3 centre, double angle);
    // Signed angle from p1 to p2 about the mean vertex: of Co3d in the plane of normal (mode 1), of
    // Co2d otherwise.
    double ComputerRotateAngle(Pnt3 p1, Pnt3 p2, int mode, Pnt3 normal);
    // Mean pattern position of the outline vertices (of all vertices when none is on the outline);
    // without vertices the mean control point of the splines; else the origin.
    Pnt3 GetCenterPt();
    Pnt3 GetCenterUsingBoundPts();
    Pnt3 GetDlgPosCenterPt() const { return Pnt3(0, 0, 0); }
    // (min x, min y, max x, max y); an empty box is (+FLT_MAX, +FLT_MAX, -FLT_MAX, -FLT_MAX).
    Pnt4 ComputeBoundingBox2D(bool useVertices, bool useLines) const;
    void Cal2DMaxWidth();
    // Face corner angles from the pattern; corners below 0.0001 are raised to 0.001 at the cost of
    // the larger other corner.
    void ResetAngle();
    void ResetAngle(const cvector<int>& faces);

    // -- 2D lines: length, position, inside test (CToyMeshSampling.cpp) --
    // 0 for an index out of range or a line without segments.
    double ObtainLengthOfSelLine(int index) const;
    // The point at length s along the line (z = 0), on the extension of the last segment beyond its
    // end; zero-length segments are passed over. The origin for an index out of range or a line
    // without segments, the line's start when every segment has zero length.
    Pnt3 ObtainPosOfSelLineByLength(double s, int index) const;
    // Winding number of the point over every segment of every 2D line is not zero.
    bool IsPointInside2D(Pnt3 p) const;
    // Notches on the deleted line go, those on later lines move down one.
    bool Update2DNotchOnDelLine(int deleted);

    // -- 2D line services (CToyMeshLines2D.cpp, drawing in CToyMeshLinesDraw.cpp) --
    // Erases the line at the list's first index, then the next (indices refer to the list left by
    // the earlier erasures; one out of range is passed over). The list is emptied; always true.
    bool DeleteLines(cvector<int>* indices);
    // out: start, then the candidates that continue it end to end through the trace vertices.
    void ObtainAdjacentLines(int start, const cvector<int>& candidates, cvector<int>& out) const;
    // Model length and mean model position over the trace vertices of the lines; false (0 and the
    // origin) when a line index, its trace or a vertex id is not valid.
    bool Cal3DLengthAndAvgPosOfLines(const cvector<int>& lines, double& length, Pnt3& mean) const;
    void DrawDiscreteLines(bool drawAll, bool selColours, const cvector<int>& sel1, const cvector<int>& sel2) const;
    // colour: red in the low byte (0x00BBGGRR); with a seam boundary, other lines are dashed.
    void DrawDiscreteLines(bool drawAll, bool selColours, const cvector<int>& sel1, const cvector<int>& sel2,
                           unsigned long colour) const;
    // The other splines whose first or last control point is very near spline i's first (atEnd
    // false) or last one.
    cvector<int> GetLinkedSplines(int i, bool atEnd) const;
    bool IsSplinesIntered(const cvector<CSpline>& splines, const cvector<CLineArray2D>& lines) const;
    bool IsSplineSelfIntered(const cvector<CLineArray2D>& lines) const;

    // -- notches by ratio (CToyMeshNotchRatio.cpp) --
    // Carries a 3D notch onto the candidate 2D line made from its cut line at the same ratio along
    // the cut line's run. False, and the notch unchanged, when no line or face qualifies.
    bool Create2DNotchUsingRatio(CNotch3D& notch, const cvector<int>& candidates, int segCount);
    // By ratio first, else at the nearest line (CToyMeshMarks.cpp).
    bool CreateMark2D(CNotch3D& notch, cvector<int>& lines, int segCount);

    // ==== seam allowance ====
    // -- boundary loops, outline loops, validity check and the seam allowance --
    // Spline indices out of range are passed over (loops naming them give nothing) and change nothing.
    // Boundary loops of the flattened mesh (CToyMeshBoundaryLoops.cpp): m_LineLoopDirs rebuilt, the
    // outer loop counter-clockwise and holes clockwise; the number of loops ("无法正确生成纸样的缝合线！"
    // and 0 when there is none).
    int ObtainLpsAndDirs();
    // The outline splines of one loop of boundary vertex ids, cut at its sharp corners, appended.
    void CreateSplineFromBoundPts(const cvector<int>& vertices);
    // Where two outline lines cross, each runs straight between the control points around the
    // crossing; onlyBoundTypes: only lines of line type 2 or 3 take part.
    void Adjust2DBoundLines(bool onlyBoundTypes);
    // The part of the loop (point lists in loop order) on one side of the axis (axisFlag nonzero: the
    // horizontal axis through axisPt, else the vertical one; side -1 keeps the left of the directed
    // axis) with its mirror image, into result (CToyMeshSymLoop.cpp). Result unchanged when nothing
    // qualifies; always true.
    bool CreateOneSymBoundLp(cvector<cvector<Pnt3>>& lists, cvector<CSpline>& result, Pnt2 axisPt, int axisFlag,
                             int side);
    // Outline spline loops (CToyMeshSplineLoops.cpp). GetBoundLines first removes splines shorter
    // than 0.5 (their neighbours meet at the midpoint); the outer loop comes first and runs the other
    // way from the holes. False for a free end, a single open spline, a chain over 2000 splines or a
    // loop that crosses itself.
    bool GetBoundLines(cvector<cvector<int>>& loops);
    bool ObtainBoundLpSplIdx(cvector<cvector<int>>& loops);
    cvector<int> GetBoundarySearchIdx(int spline, int end) const;
    bool GetSplinesLoopRecursion(cvector<int>& states, int spline, int end, int key, int keyEnd) const;
    // Two further loop searches. GetOuterBoundarySplineIdx leaves out the seam-allowance splines and
    // walks the links from the leftmost spline with an explicit stack; true when it found a loop.
    // GetOuterBoundarySplineIdx_Old orders the given selection into one chain of linked splines; false
    // (selection unchanged) when the selection crosses itself or the chain breaks.
    bool GetOuterBoundarySplineIdx(cvector<cvector<int>>& loops) const;
    bool GetOuterBoundarySplineIdx_Old(cvector<int>& selection) const;
    // Outline loop and validity check (CToyMeshOutline.cpp). Ends meet closer than 0.02. GetOutLoop
    // appends the outer chain counter-clockwise, closed, z = 0; an outer chain that does not close
    // fails with "纸样的边界连接不正确！请修改后再更新。". CheckBoundaryValidity writes m_LoopId (outer
    // loop 0) only on success; each failure shows its message.
    bool GetOutLoop(cvector<Pnt3>& outline);
    bool CheckBoundaryValidity();
    // Seam allowance (CToyMeshSeamAllowance.cpp, CToyMeshOffsetTrim.cpp, CToyMeshCornerJoin.cpp).
    // Replaces the splines of generate mode 2 by the allowance of the picked loops; always true.
    bool GenerateSeamMarginForPickedBoundary(cvector<cvector<int>>& loops);
    void AddSeamBoundSpline(CSpline& spl, unsigned long colour);
    void AddSeamBoundSpline(cvector<Pnt3>& pts, unsigned long colour);
    void PostCreateSeamBoudnary(double unused);
    // One chain per spline along the loop (the four lists swapped per spline where it runs
    // backwards); -1 when the chains were reversed to orient the loop (outer counter-clockwise).
    int GetBoundPtsForSeamBoundary(const cvector<int>& loop, cvector<cvector<Pnt3>>& chains,
                                   cvector<int>& styles, cvector<int>& seconds, cvector<double>& startWidths,
                                   cvector<double>& endWidths, bool outer) const;
    // Each chain moved to its right by its widths.
    void MakeSeamBoundaryOffset(const cvector<cvector<Pnt3>>& chains, cvector<cvector<Pnt3>>& offsets,
                                const cvector<double>& startWidths, const cvector<double>& endWidths) const;
    // Trims the offsets at inward corners; flags per joint: 0 nothing, 1 miter move, 2 cut back.
    void DeleteIntersectedLines(cvector<cvector<Pnt3>>& chains, cvector<cvector<Pnt3>>& offsets,
                                cvector<double>& widths, cvector<int>& flags, bool outer) const;
    // a (ending at the corner) and b (starting there) cut back to their one crossing; same: a loop of
    // one chain, which keeps the part between its two crossing segments.
    bool Delete2LinesWithOverlap(cvector<Pnt3>& a, cvector<Pnt3>& b, bool same) const;
    // Closes the joints left open by the corner style of the chain that starts there (1 mitre, 2 and
    // 3 squared, 4 bevel); connector chains are appended to offsets.
    void ConnectSeamBoundLines(const cvector<cvector<Pnt3>>& chains, cvector<cvector<Pnt3>>& offsets,
                               const cvector<double>& widths, const cvector<int>& styles, cvector<int>& flags,
                               bool unused) const;

    // ==== line edits ====
    // -- line directions (CToyMeshLineDirections.cpp) --
    // Direction of line k: 1 along its outline loop, 0 against it, -1 undecided.
    // Decides every undecided line: by following lines end to end into loops, else line by line
    // from the nearest directed outline edges.
    bool MakeDirOfLines();
    // Loops of lines meeting end to end (ends within 0.001), in the order they close; the outer loop
    // (reaching the largest y) runs counter-clockwise, the others clockwise. False when a chain
    // stays open; its lines keep direction 1.
    bool MakeLinesDirUsingLinkage(cvector<cvector<int>>* loops, int* outer);
    bool MakeLineDirUsingNearestEdge();
    // Votes five samples of the line's control polygon against their nearest directed outline
    // edge. False for an index out of range, fewer than two control points or no directed edge.
    bool MakeSingleLineDirUsingNearestEdge(int r);
    // The cut lines as first cut out; false (and out emptied) when there are none.
    bool GetOri3DClineForTp(CSeamLine& out, const ZBaseMesh* unused);
    // -- outline shape features (CToyMeshShapeFeatures.cpp) --
    // Area, perimeter and a 16-ray radial signature of the outline, scaled so that its smallest
    // enclosing circle has radius 10. All zero for an outline without extent.
    void GetFeaturesForPatMatch(float& area, float& perimeter, cvector<float>& signature);
    // The same for a closed outline given as points, the first repeated last.
    static void ShapeFeaturesOfOutline(const cvector<Pnt3>& outline, float& area, float& perimeter,
                                       cvector<float>& signature);
    // -- marks and 2D notches following line edits (CToyMeshFollowEdits.cpp) --
    // Appends a mark with its figure's faces, weights and 2D points, and for each of its lines the
    // faces and weights of the line's points. The mark sits on no 2D line yet (line index -1).
    void AddMarkInfo(const int faceIds[3], const Pnt3 weights[3], const Pnt3 points2D[3], int clineId, int markId,
                     int groupId, cvector<C3DLine>& lines, int type);
    // Rebuild the figures on line lineIdx at their ratios; false for an index out of range or no
    // records.
    bool UpdateMarkOnMoveLine(int lineIdx);
    bool Update2DNotchOnMoveLine(int lineIdx, double length);
    // After line lineIdx was removed: its marks go, later ones move down one. False for a negative
    // index or no marks.
    bool UpdateMarkOnDelLine(int lineIdx);
    // -- spline length (CToyMeshSplineLength.cpp) --
    // Gives spline i the length a (in units of b); joined splines turn about their far ends so the
    // outline stays closed. When that cannot be done: a message, false and nothing changed.
    bool AdjustLengthOfSplineByMoveOnePt(int i, int p, double a, double b, bool& marksMoved, bool& notchesMoved);
    bool AdjustLengthOfBoundSpline(int i, double a, double b, bool& marksMoved, bool& notchesMoved);
    // -- control-point deletion (CToyMeshCtrlPtDelete.cpp) --
    // Removes the control point picked at pt; at a joint of two splines they merge into one at the
    // end of the list. True when a point was removed.
    bool DeleteSplineCtrlPt(const Pnt3& pt, double unit);

    // ==== darts and pleats ====
    // -- knife pleats and darts (CToyMeshPleatCut.cpp, CToyMeshPleatSpread.cpp) --
    // Inserts the pleat the record describes into the outline; the outline check must have given
    // the splines their loop numbers just before. False, with a message and the piece as it was,
    // when the fold lines are not usable or do not lie across the outer outline. On success the
    // splines keep the part marks (-2 leading, -3 trailing) in m_LoopId until the next outline
    // check. length is handed to the notch update only.
    bool CreatePtnWithWrinkleDz(CWrinkle& wrinkle, float length, bool addNotches);

    // ==== arrows of a piece (CToyMeshArrows.cpp) ====
    // The 2D arrow from a to b as segments (two points each) into out: shaft, barbs at 15 degrees
    // of m_ArrowLen and the closing side of each head; head 0 at b, 1 at a, 2 at both; any other
    // value leaves out empty.
    void CreateOneArrow2D(const Pnt3& a, const Pnt3& b, int head, cvector<Pnt3>& out) const;
    // The 2D segments of every arrow from its end faces in the pattern; stops at the first arrow
    // whose end face is not a face of the piece (the later arrows keep theirs).
    void CreateDirOfArrow2D();
    // All arrows' 2D segment points; head gets the last arrow's head placement (untouched without
    // arrows).
    void GetPtsOfArrow2D(cvector<Pnt3>& out, int& head) const;
    // Clear on every arrow; the list keeps its length.
    void ClearArrow();
    void DeleteOneGrainLine(int i);
    // The arrow block of the older piece form (read by LoadArrow); false, after "END!", when there
    // are no arrows.
    bool SaveArrow(CStreamBaseO& os) const;
    // The unit normal of segment j of line i: to the right of its direction for a line of direction
    // 0, to the left otherwise; false for an index out of range or a line without direction.
    bool GetDirOfLine(Pnt3& dir, int i, int j) const;
    // Whether a boundary path (vertex ids in order) is straight and smooth enough for an arrow.
    bool IsBoundaryGLineCorrect(const cvector<int>& vertices);
    // A boundary arrow's boundary vertices extended at both ends along a straight boundary run.
    void GetBoundaryFitPointsByGLine(CGline arrow, cvector<int>& out);

    // ==== texture coordinates, feature lines, trace order (CToyMeshAccess.cpp) ====
    // Every vertex's texture coordinates become its pattern position over floor(size), y turned
    // over; marks them stored. A size below 1 (or not a number) changes nothing.
    void CalculateVertST(double size);
    // Maps the feature lines' face points into the pattern (two points per line), once: nothing
    // happens when the points are already there, or when a face id names no face of the piece.
    void Compute2DPtsOfFeaLine();
    // Removes feature line k (its three face points and two pattern points); nothing for an index
    // out of range.
    void DeleteOneFeatureLine(int k);
    // Orders traces by their sort key; equal keys keep their order.
    static void SortClineInfo2D(cvector<_clineInformIn2D>& traces);

    // ==== outline rebuild after flattening (CToyMeshOutlineRebuild.cpp) and cut-line traces
    // (CToyMeshTraces.cpp) ====
    // The outline splines from the traces, each simplified by a tolerance that follows the boundary
    // edge lengths; SetSpinle2D when there is no trace. The lines are rebuilt, one per spline.
    void Set2DPatBoundary();
    // One spline per boundary run of the flattened mesh; the lines always follow (none without runs).
    void SetSpinle2D();
    // The tolerance factor f of ordinary traces for a piece with that many boundary edges.
    static double TraceToleranceFactor(int boundaryEdges);
    // Each outline loop replaced by its symmetric loop about the axis (axisFlag 0: x = axis.x, else
    // y = axis.y), side 1 or -1 kept; dart splines wholly on the kept side stay and are mirrored.
    // False (piece and loops unchanged) for no loop, an index out of range, a loop that crosses itself
    // or a loop the symmetric build refuses.
    bool CreateSymBoundLoop(cvector<cvector<int>>& loops, Pnt2 axis, int axisFlag, int side);
    // Chains the traces end to end into as few as possible (in is not changed).
    void ConverSelClines2One(cvector<_clineInformIn2D>& in, cvector<_clineInformIn2D>& out);
    // Joins the traces of each surface spline and of each cut line, adds traces along the boundary
    // that no cut line covers, and marks the traces tidied.
    void GetCLineInfoAfterUnwrapping(cvector<C3DSpline>& splines);

    // ==== control points of the 2D splines (CToyMeshCtrlPts.cpp; an OpenGL context must be current) ====
    // Spheres at the control points lifted by 15 in z; seam-boundary splines only withSeam; every
    // control point when all, else the first and the last. Colour (0.5, 0.3, 0.1), sphere radius
    // and point size `size`.
    void DrawCtrlPtsOfMs(bool withSeam, double size, bool all) const;
    // Only the splines listed in a or b; after each one's points the colour turns blue and its
    // line's division points are drawn as squares of half-width 0.75 * size.
    void DrawCtrlPtsOfMs(bool withSeam, double size, const cvector<int>& a, const cvector<int>& b, bool all) const;
    // In colour (red in the low byte) with spheres of radius 5; the current colour is kept.
    void DrawCtrlPtsOfMs(bool withSeam, double size, unsigned long colour, bool all) const;

    // ==== texture paint (CToyMeshTexPaint.cpp) ====
    // The paint geometry of one face from the model positions and normals.
    struct PaintFaceGeometry {
        Pnt3 corners[3];
        Pnt3 midpoints[3];      // of the edges 0-1, 1-2, 2-0
        Pnt3 centroid;
        Pnt3 cornerNormals[3];
        Pnt3 edgeNormals[3];    // the face normal on an edge without a neighbour
        Pnt3 centreNormal;
    };
    // Face f must name a face whose corners name vertices.
    PaintFaceGeometry ComputePaintFaceGeometry(int f) const;
    // Texture width 512, block width 16, block size 32, one face record per face at the cell of
    // piece number k ((k mod 10) * 48, (k div 10) * 16); then the faces' paint geometry.
    void InitTMeshTexPaint(int k);
    // Each face record (one per face) gets its face's paint geometry; nothing without records.
    void UpdatePaintFaceInfo();

    // ==== persistence: the design-file record (CToyMeshRecord.cpp) and the older, template and
    // exchange forms (CToyMeshRecordOld.cpp) ====
    // "MSID " ... "XXOK". Reports its percent through platform::ReportProgress (each change once,
    // then 0). False only when the texture-paint writer fails.
    bool SaveWY(CStreamBaseO& os, C3DScene& scene) const;
    // Sets the stream to binary when withSeparators, else to text. False (the piece partly read) for
    // a count above the vertex count, a "VER2" count that changes the vertex count, a failed 2D line
    // or texture paint, a face naming a missing vertex, or damaged data; a record cut short before
    // "XXOK" still finishes. Either way IsRecordDamaged tells whether the record was whole.
    bool LoadWY(CStreamBaseI& is, C3DScene& scene, float version, CString name, bool withSeparators);
    // The arrow block: false (after "END!") for a piece without arrows.
    bool SaveArrowV100(CStreamBaseO& os) const;
    // True when the block ends with "AEND"; "END!" leaves the arrows as they were.
    bool LoadArrowWY(CStreamBaseI& is, float version, CString name, bool withSeparators);
    // The older form "PROP" ... "XXOK": no blanks, no separators.
    bool Save(CStreamBaseO& os, C3DScene& scene) const;
    bool Load(CStreamBaseI& is, C3DScene& scene);
    // The 2D splines, their flags and the 2D lines only: "MIDX " ... "ZEND".
    bool SavePtnTemplate(CStreamBaseO& os, C3DScene& scene) const;
    bool LoadPtnTemplate(CStreamBaseI& is, C3DScene& scene, float version, CString name, bool withSeparators);
    // One piece of an exchange scene ("TYMSID" ... "MSEND "); versions above kMaxExchangeVersion
    // are refused (false, nothing read).
    static constexpr int kMaxExchangeVersion = 11999;
    bool LoadKQ(CStreamBaseI& is, C3DScene& scene, int version, CString name, bool withSeparators);
    // Whether the last read met a record cut short, a nested record that did not end well, ids that
    // name nothing, or a texture name it had to drop or shorten to a file name.
    bool IsRecordDamaged() const { return m_bRecordDamaged; }
    bool m_bRecordDamaged = false;

    // ==== members, in the record's order ====
    int m_Type = 1;                        // "TYPE"; kind 2 also keeps m_LoopPts
    int m_MeshId = -1;                     // "MSID"
    unsigned long m_Color = 0x7FFFFF;      // "COLR"; red, green, blue in the low bytes
    bool m_bColorFlag = false;             // "CRFG": draw the piece in m_Color
    _ToyMeshAttrib m_DeformLabel;
    double m_ValueMin = 0;                 // range of m_VertValues
    double m_ValueMax = 0;
    bool m_bShow = true;
    bool m_bVisible = true;
    bool m_bFrozen = false;                // frozen on the sheet
    cvector<CSpline> m_SplineVarray;       // "SPLN": the 2D splines of the pattern
    cvector<CLineArray2D> m_LineArr;       // "BDLN": line k samples spline k where made from it
    cvector<_UnlinkedSplEnd> m_UnlinkedSplEnds;  // outline spline ends that meet no other end
    cvector<PieceTextLabel> m_Texts;       // "TEXT"
    cvector<CMarkPoint> m_MarkPts;         // "PONT"
    cvector<CNotch3D> m_Notch3D;           // "NOCH"
    cvector<CNotch2D> m_Notch2D;           // "NH2D"
    cvector<CWrinkle> m_Wrinkles;          // darts and knife pleats
    cvector<CGline> m_Arrows;              // "GL3D": direction arrows
    cvector<C3DLine> m_GLines2D;           // "GL2D": the arrows in the flattened piece
    cvector<Pnt3> m_GLine2DPts;            // "G2DB"
    _FacePointInfo m_FeaLinePts;           // "FU2D": feature lines as face points
    cvector<bool> m_Flags1;
    cvector<double> m_TensionValues;       // per-vertex principal tension direction (radians)
    bool m_bFlag1 = false;
    double m_Values6[6] = {0, 0, 0, 0, 0, 0};
    cvector<Pnt3> m_LoopPts;               // "LPPT": outline points of a kind-2 piece
    cvector<_ButtonHole> m_ButtonHoles;    // "BTNH"
    CString m_PatternName;
    int m_CutCount = 1;
    int m_GrainMode = 0;                   // 0 "任意", 1 "单向", 2 "双向"
    CString m_PropertyNote1;
    CString m_PropertyNote2;
    CString m_MaterialName;
    float m_Shrinkage1 = 0;                // fractions along the two pattern axes
    float m_Shrinkage2 = 0;
    int m_MsLayerId = 0;                   // "LYID"
    cvector<double> m_VertValues;          // per-vertex values of the colour display
    CSeamLine m_Ori3DCline;                // "ORCT": the cut lines as first cut out
    int m_Scld = 0;                        // "SCLD"
    int m_FlagOfMap = 1;
    cvector<int> m_IdList;
    cvector<int> m_Ntoo;                   // "NTOO": model-mesh vertex of each piece vertex
    CSeamLine m_3DCline;                   // "CTLE"
    bool m_bFlag2 = false;
    cvector<IntVec2> m_LineLoopDirs;       // (boundary edge, 1: runs from its first vertex), loop by loop
    cvector<_clineInformIn2D> m_ClineInfo2D;   // "LMES"
    cvector<_clineInformIn2D> m_LineInfo2D;    // "LINF"
    cvector<_clineInformIn2D> m_ClineInfo2D3;
    bool m_bClineInfoObtained = false;
    cvector<cvector<int>> m_IdLists;
    bool m_bProjInfoExisted = false;       // "PINF"
    bool m_bAdjDirExist = false;
    double m_ArrowLen = 10.0;
    cvector<CLineArray2D> m_SeamLines2D;   // "SMLN"
    cvector<ExSpline> m_SeamBoundSpls;     // seam-allowance outline, a colour word each
    cvector<bool> m_SplBoundFlags;         // "SBFG": one per spline
    cvector<int> m_DiscreteFlags;          // per-line markers of the drawing
    _ToyMeshAuxData m_AuxData;
    cvector<bool> m_CvFlags;               // "CVFG"
    int m_PencilColor = 255;               // red, green, blue bytes
    cvector<CFreehandLine> m_PencilLines;  // "PENL"
    int m_CurrPencilLine = -1;
    PieceTexPaint m_TexPaint;              // "MTEX"
    bool m_bHasTexCoord = false;           // "TCST"
    Pnt3 m_TexScale{1, 1, 1};
    Pnt3 m_TexOffset;
    double m_TexAngle = 0;
    double m_TexSize = 100.0;
    int m_TexIdx = -1;
    String m_TexFileName;                  // "TXNM"
    double m_MaxWidth2d = 0;               // "MMWD"
    bool m_bDlgPosInitilized = false;      // "DPID"
    bool m_bAngleReset = false;
    int m_CentralFaceID = -1;              // start face of the flattening
    cvector<int> m_SharpVertices;
    bool m_bFlagOfDeformation = false;
    bool m_bDeformValCalculated = false;
    bool m_bUnwrapped = false;             // "MSEP": a flattened piece
    bool m_bFlag3 = false;

private:
    // The kernel flags a new piece starts without.
    void ResetKernelFlags();
};

}  // namespace qorb
