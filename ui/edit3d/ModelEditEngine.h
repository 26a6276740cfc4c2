#pragma once
// The editing engine of the 3D model view: it holds the document's one undo history (both views
// record through it), the selection and the per-tool working state of the cut-line, notch and arrow
// edits, and hands out notch ids. A plain member of its view, bound to the view's document by Init.
#include "core/lines/C3DLine.h"
#include "core/piece/CToyMesh.h"
#include "qorb/Pnt.h"
#include "qorb/cvector.h"
#include "ui/doc/UndoHistory.h"
#include "platform/WinTypes.h"
#include "ui/edit3d/MeshPickTrees.h"

#include <vector>

class CWyDoc;
class CModelView;


class CModelEditEngine {
public:
    CModelEditEngine();
    ~CModelEditEngine();
    CModelEditEngine(const CModelEditEngine&) = delete;
    CModelEditEngine& operator=(const CModelEditEngine&) = delete;

    // Binds the engine to a document and the view that holds it: the history starts afresh for that
    // document, the selection and scratch lists are freed and the patch mesh emptied. The notch
    // counters are kept.
    void Init(CWyDoc* pDoc, CModelView* pView);

    // Records one undo step (code, or -1 with the codes of codes) for the pieces of ids, and raises
    // the document's modify counter when the history took the step. 1 for a recorded step, else 0.
    int RecordUndo(int code, const qorb::cvector<int>* ids, const qorb::cvector<int>* codes = nullptr);
    // Take back (or repeat) the last step that fits the active pane; nothing when there is none.
    void UnDo();
    void ReDo();

    // The next notch id (the first after -1 is 0).
    int NewNotch2DId() { return ++m_lastNotch2DId; }
    int NewNotch3DId() { return ++m_lastNotch3DId; }
    // Both counters from the largest mark and group ids of the design's pieces (-1 without any).
    void InitNotchIds();

    // A piece index names a piece when it lies in 0 .. entries - 2: the last entry of the piece list is
    // the work slot. The piece of such an index, else null (also without a design).
    static bool IsPieceIndex(int index, int entries) { return index >= 0 && index <= entries - 2; }
    qorb::CToyMesh* GetPiece(int index) const;

    CWyDoc* GetDoc() const { return m_pDoc; }
    CModelView* GetView() const { return m_pView; }


    // ==== picking on the model (ModelEditPicking.cpp: mapping, faces and points; ModelEditPickIds.cpp:
    // pick ids; ModelEditPickArrows.cpp: marks and arrows). Every pick draws, in selection mode, only
    // the faces of the mesh's box tree that come near the pick line; a screen point is a window
    // point in pixels. ====
    // The point of the face under the ray through p1 and p2, pulled slightly inside the triangle when
    // the ray misses it; inside tells whether it hit. False without mesh, for face -1 or a face out of
    // range, and for a ray parallel to the face's plane.
    bool MapRayToFace(const qorb::Pnt3& p1, const qorb::Pnt3& p2, int face, const qorb::ZBaseMesh* mesh, bool& inside,
                      qorb::Pnt3& out) const;
    // The surface point under the screen point on that face (the origin when it cannot be mapped).
    qorb::Pnt3& GetPickedPointOnMeshFace(qorb::Pnt3& out, int x, int y, int face, const qorb::ZBaseMesh& mesh);
    qorb::Pnt3& GetPickedPointOnFace(qorb::Pnt3& out, int x, int y, int face);
    // The point of the piece's flattened pattern under the cursor.
    bool GetPicked2DPoint(CPoint point, const qorb::ZBaseMesh& mesh, qorb::Pnt3& out);
    // Moves a point onto the mesh as the screen shows it: of the faces facing dir under its window
    // position, the mapped point nearest to it (face -1 when none).
    void ProjectFreehandPointsToMesh(const qorb::Pnt3& point, const qorb::Pnt3& dir, const qorb::ZBaseMesh& mesh,
                                     int& face, qorb::Pnt3& out);
    // Strictly less than distance pixels apart on the screen.
    bool IsNearOnScreen(const qorb::Pnt3& a, const qorb::Pnt3& b, double distance);
    // c lies within half the pick size of a or of b on the screen, in x and in y.
    bool IsNearEitherOnScreen(const qorb::Pnt3& a, const qorb::Pnt3& b, const qorb::Pnt3& c);

    // The front face of the design's model mesh under the cursor, -1 for none.
    int PickModelFace(CPoint point, bool shownOnly, double size);
    // The nearest face of mesh under the cursor whatever its orientation, -1 for none.
    int PickMeshFace(CPoint point, const qorb::ZBaseMesh& mesh);
    // The shown front face of the patch under the cursor among the faces whose byte is set.
    int PickFaceOfPatch(CPoint point, const qorb::ZBaseMesh& patch, const qorb::cvector<unsigned char>& candidates);
    // A boundary corner or edge point of the patch, else the cursor on the patch's face under it.
    bool PickPatchPoint(CPoint point, qorb::ZBaseMesh& patch, qorb::Pnt3& out, int& face);
    // Every shown face of mesh facing dir under the cursor.
    bool PickFacingFaces(const qorb::Pnt3& dir, CPoint point, const qorb::ZBaseMesh& mesh, double size,
                         qorb::cvector<int>& out);
    // Snaps the cursor to a sharp corner of the mesh's boundary, else onto a boundary edge.
    bool PickMeshVertex(qorb::ZBaseMesh& mesh, CPoint point, double size, qorb::Pnt3& out, int& face);
    // The piece under the cursor (never the work slot), -1 for none.
    int PickUnwrappedPiece(CPoint point);
    // Appends the shown pieces under the cursor, nearest first, whose face there faces the viewer.
    bool PickTexturedPiece(CPoint point, qorb::cvector<int>& out);
    // The index of the point under the cursor, -1 for none and for lists of different length.
    int PickSurfacePoint(CPoint point, const qorb::cvector<qorb::Pnt3>& points, const qorb::cvector<int>& faces,
                         int& out);
    // The ends of the piece's cut lines under the cursor as line * 2 + end.
    bool PickPieceCLineEnds(const qorb::CToyMesh& piece, CPoint point, qorb::cvector<int>& out);
    // The end of line under the cursor with its face.
    bool PickCLineEnd(CPoint point, const qorb::C3DLine& line, qorb::Pnt3& out, int& face);

    // Pick ids: 0 .. 2L-1 the ends of the L cut lines of the seam network, then the control points of
    // the fit splines in list order.
    bool GetSplineCtrlPtByPickId(int id, int& spline, int& ctrlPt) const;
    void GetFitSplineCtrlPtByPickId(int id, int& spline, int& ctrlPt) const;
    void GetFitSplineCtrlPtByLineCount(int id, int& spline, int& ctrlPt, const qorb::CSeamLine& network) const;

    // The mark of piece under the cursor, -1 for none.
    int PickMarkPoint(CPoint point, const qorb::CToyMesh& piece);
    // The arrow end (0 start, 1 end) within the pick size of the cursor.
    bool PickArrowEnd(int x, int y, const qorb::CToyMesh* piece, int& arrow, int& end);
    // An arrow by an end (part 0 or 1) or by its head or trunk (part 2).
    bool PickArrowHandle(int x, int y, const qorb::CToyMesh* piece, int& arrow, int& part);

    // ==== line ends and fit-spline queries (ModelEditSplineQueries.cpp), points of a line under the
    // cursor (ModelEditPickLines.cpp) ====
    // Marks the picked ends on their lines, in order, up to the first control-point id, whose point
    // is marked on its spline; later ids are ignored.
    void SetCLineEndFlags(qorb::cvector<int> ids);
    bool IsCLineInFitSpline(int lineId) const;
    // Some line of the network belongs to a fit spline.
    bool CanBreakSelCLine() const;
    // Of the fit splines holding the line, the last looked at and its control point at the point.
    void FindFitSplineCtrlPt(int lineId, const qorb::Pnt3& point, int& spline, int& ctrlPt) const;
    // A line end of the network within 1/400 of the view's half width of the point, else null.
    const qorb::Pnt3* FindCtrlPtNear(const qorb::Pnt3& point) const;
    // Drops the picked ends of boundary lines.
    void RemoveType2LineEnds();
    // A dart line that a line of its layer (not a dart or base feature line) lists as crossing it.
    bool IsCrossedOnLayer(const qorb::CSeamLine& network, const qorb::C3DLine& line) const;
    // Super lines become fit-spline lines when a fit spline holds them, else cutting lines.
    void ResetSplineLineFlags();
    // The design-model line that the piece's line nearest to the point (below limit) was made from.
    int FindNearestPieceCLine(const qorb::CToyMesh& piece, const qorb::Pnt3& point, double limit) const;
    // False when the points repeat a fit spline of the layer on the screen (same closedness and count).
    bool CheckSplinePointsOnScreen(const qorb::cvector<qorb::Pnt3>& points, const qorb::cvector<int>& faces,
                                   int layer, bool keepLast);
    // The cursor lies on the neighbour of a picked end or control point.
    bool PickCtrlPointForMove(int x, int y);
    // The segments of line on mesh that have a visible end, each with its face.
    void CollectVisibleSegments(const qorb::ZBaseMesh& mesh, CPoint point, const qorb::C3DLine& line,
                                qorb::cvector<qorb::_LineSegment>& segments, qorb::cvector<int>& faces);
    // The point of line under the cursor, kept a little inside its segment's ends.
    bool PickPointOnCLine(const qorb::ZBaseMesh& mesh, CPoint point, const qorb::C3DLine& line, double size,
                          qorb::Pnt3& out);

    // ==== cut lines under the cursor (ModelEditPickCLines.cpp); x, y are window pixels ====
    // The faces under and around the cursor that face the viewer (dir, else the view's), nearest
    // first; on the model mesh they also fill m_pickedFaces.
    bool PickFacesAroundCursor(int x, int y, const qorb::ZBaseMesh& mesh, qorb::cvector<int>& out,
                               const qorb::Pnt3* viewDir = nullptr);
    // The network lines under the cursor (boundary lines only when asked), in index order.
    bool PickCLines(int x, int y, qorb::cvector<int>& out, bool includeBoundary);
    // The lowest boundary line under the cursor, -1 for none.
    int PickCLineSegment(int x, int y);
    // The line under the cursor whose end is there, else a symmetry line of the current layer, else
    // a line of it, else the first; -1 for none.
    int PickCLineEndPoint(int x, int y, int unused = 0);
    // The lines of the piece's own network under the cursor.
    bool PickPieceCLineSegment(const qorb::CToyMesh* piece, int x, int y, qorb::cvector<int>& out,
                               const qorb::Pnt3* viewDir = nullptr);
    // The line of the piece under the cursor (pieceOut) still backed by a network line, -1 for none.
    int PickPieceBoundaryCLine(int x, int y, int unused, int& pieceOut);
    // The notch tool's hover: the point of the piece line under the cursor, snapped to an end there.
    bool PickNotchOnBoundary(int x, int y, int& lineOut, bool& mayPlace, qorb::Pnt3& point, bool& found);
    // The nearest pencil line of the piece under the cursor, -1 for none or a tie.
    int PickFreehandLine(int x, int y, const qorb::CToyMesh* piece);
    // An equal-division point of the fit spline under the cursor (kind 2) and a face for it.
    bool PickCLinePoint(const qorb::ZBaseMesh& mesh, int x, int y, int spline, double size, qorb::Pnt3& out,
                        int& face, int& kind);

    // ==== snapping onto a cut line (ModelEditSnapping.cpp) ====
    // The point of line under the cursor: a crossing (kind 1, sets m_bSnapOnCrossing; not the one
    // under the first picked point), an end while control points are shown (2), a point inside a
    // segment (0); -1 and false for none.
    bool SnapToCLineOrVertex(const qorb::ZBaseMesh& mesh, int x, int y, const qorb::C3DLine& line, double size,
                             qorb::Pnt3& out, int& face, int& kind);
    // The same, taking the first crossing under the cursor whatever is picked.
    bool SnapToCLine(const qorb::ZBaseMesh& mesh, int x, int y, const qorb::C3DLine& line, double size,
                     qorb::Pnt3& out, int& face);
    // The point of line nearest to the cursor in the window, on a stretch facing the viewer.
    bool MapCursorToCLine(const qorb::ZBaseMesh& mesh, int x, int y, const qorb::C3DLine& line, qorb::Pnt3& out,
                          int& face);
    // The face of the piece on its seam from modelLine at p, on the side of q when there are two;
    // -1 none, -2 for a dart, inner dart or super line.
    int FindPieceFaceOnCLine(const qorb::CToyMesh& piece, const qorb::C3DLine& modelLine, const qorb::Pnt3& p,
                             const qorb::Pnt3& q) const;

    // ==== control points under the cursor and the line selection (ModelEditCtrlPtSelection.cpp) ====
    // The pick ids of the line ends and fit-spline control points under the cursor; with nearestOnly
    // only those on the spot nearest to it.
    bool PickSplineCtrlPoint(int x, int y, qorb::cvector<int>& out, bool nearestOnly);
    bool PickCtrlPointAt3DPoint(const qorb::Pnt3& point, qorb::cvector<int>& out, bool nearestOnly);
    // Leaves picked only the control points that lie on the selected lines, when there are any.
    void KeepCtrlPtsOnSelLines();
    // The idle click: the lines under the cursor with their fit splines become the selection (Shift
    // adds them); on nothing, the selection is dropped.
    void ToggleCLineSelection(int x, int y, int& lineOut, int& splineOut);
    // The mark id of the notch under the cursor, or its group id for a Shift click on a group that
    // lies together; -1 for none.
    int SelectPatchFaces(int x, int y);

    CMeshPickTrees& PickTrees() { return m_pickTrees; }
    // Off: every picker draws all its candidates (the benchmark's baseline).
    bool m_bPickCull = true;

private:
    // The pick line through a window point in model coordinates and the model length of one pixel.
    bool PickLine(CPoint point, qorb::Pnt3& origin, qorb::Pnt3& dir, double& perPixel);
    // The faces of mesh whose boxes come within reach of a pick square of size pixels (grown by
    // extra pixels for points and wide lines), ascending; every face when culling is off.
    void FacesNearPick(const qorb::ZBaseMesh& mesh, CPoint point, double size, double extra, std::vector<int>& out);
    // Per piece entry, the faces near the pick of the pieces that are shown on a shown layer.
    void ShownPieceFacesNearPick(CPoint point, std::vector<std::vector<int>>& faces);
    // The view ray under a window point: two points at the depths of the origin and of the unit
    // point on the axis the view looks most nearly along.
    bool CursorRay(int x, int y, qorb::Pnt3& p1, qorb::Pnt3& p2);
    // The view's scene begun with its projection and model-view matrices.
    bool BeginViewScene();
    void EndViewScene();
    // Of the candidate faces, the one whose surface point under the cursor lies furthest towards the
    // viewer; the first of equal ones. -1 when none maps.
    int ResolveByDepth(CPoint point, const qorb::cvector<int>& faces, const qorb::ZBaseMesh& mesh);
    bool FacesViewer(const qorb::ZBaseMesh& mesh, int face) const;
    bool IsModelFaceShown(int face) const;
    bool SnapOntoLine(const qorb::ZBaseMesh& mesh, int x, int y, const qorb::C3DLine& line, double size,
                      bool skipSelectedCrossing, qorb::Pnt3& out, int& face, int& kind);
    CMeshPickTrees m_pickTrees;

public:
    // ---- members in their order ----
    CUndoHistory m_undo;                           // the design's one history, shared by both views
    qorb::CToyMesh m_patchMesh;                    // the patch the patch and arrow tools work on
    double m_pickDist = 10.0;                      // side of the pick square in pixels
    qorb::cvector<int> m_pickedFaces;              // model faces under the cursor, from the last face pick
    bool m_pickedFacesValid = false;               // m_pickedFaces belongs to the current cursor position
    bool m_snapFound = false;                      // the last hover snap found a target
    qorb::cvector<int> m_selCLines;                // selected cut lines (network indices), in selection order
    qorb::cvector<int> m_selLinkDirs;              // end of the line before at which each selected line meets it
    qorb::cvector<int> m_selCtrlPtIds;             // selected line ends and control points as pick ids
    qorb::cvector<int> m_selSplines;               // selected fit splines
    qorb::cvector<int> m_notchedPieces;            // pieces the notch click under way has handled
    CWyDoc* m_pDoc = nullptr;
    CModelView* m_pView = nullptr;
    qorb::cvector<qorb::C3DLine> m_splineSrcLines; // lines of a plane cut on their way into one fit spline
    bool m_singleCtrlPtMove = false;
    double m_notchLength = 0.0;                    // half the mean edge length of the model mesh
    bool m_notchLengthSet = false;
    int m_notchSide = 1;                           // attempt 1 to 9 of the notch placing loop
    int m_lastNotch2DId = -1;
    int m_lastNotch3DId = -1;
    int m_notchFace = -1;
    qorb::Pnt3 m_notchPt0;                         // unit tangent of the cut line at the notch
    qorb::Pnt3 m_notchPt1;                         // the notch point on the surface
    qorb::Pnt3 m_notchPt2;                         // the clicked point, which decides the notch's side
    bool m_notchActive = false;
    int m_notchPiece = -1;
    bool m_bSnapOnCrossing = false;                // the last snap landed on a crossing of two cut lines
};

// (line ends and fit-spline queries) All three coordinates exactly equal.
inline bool IsSamePnt3(const qorb::Pnt3& a, const qorb::Pnt3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
