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
    CMeshPickTrees m_pickTrees;

public:
    // ==== editing seams (ModelEditRemoveLines.cpp, ModelEditNotchBackup.cpp, ModelEditBreakSpline.cpp,
    // ModelEditMerge.cpp, ModelEditMirrorPoints.cpp): removing, breaking, merging and mirroring cut
    // lines and fit splines over the design's seam network. Every edit fills the document's pending
    // cut-line set; a failed edit leaves network, splines and notches as they were. ====
    // Takes the selected lines (m_selCLines) out of the network, with their crossing records on the
    // other lines; copies go to the pending set unless noRecord. The notches on them leave their
    // pieces (backed up first). Empties m_selCLines and the pick-id selection.
    void RemoveSelCutlines(bool noRecord);
    // Takes the selected fit splines (m_selSplines) out of the model; their lines are left.
    void RemoveSelSplines(bool noRecord);
    // Stores the network's largest id in the pending set and records code 2, or {2, 7} with the
    // backed-up pieces when notches were taken off (their arrays after the edit join the backup).
    int RecordCutlineStep();
    // Splits fit spline `spline` at control point ctrlPt and records the step; false changes nothing.
    bool BreakSpline(int spline, int ctrlPt);
    // The merge tool's chain of clicked lines (m_selCLines, with m_selLinkDirs and m_selSplines): a
    // line joins at the chain's end, a fit spline with all its lines, the chain turning round where
    // the new part attaches at its other end.
    void AppendSelLine(int line);
    void MergeSelCLines(int line, int spline);
    // Which ends (0 first, 1 last control point) of two fit splines lie within 0.004 of each other.
    bool FindTouchingSplineEnds(int s1, int s2, int& end1, int& end2) const;
    // The chain of the selected lines as control points with their faces: the far end of the first
    // line, every joint, the far end of the last; false when the lines do not follow each other.
    bool GetSelLineChainPoints(qorb::cvector<qorb::Pnt3>& points, qorb::cvector<int>& faces) const;
    // Replaces the selected lines (and splines) by one fit spline through their chain; false changes
    // nothing. The caller records the step.
    bool MergeTwoCLines();
    // The mirror image 2F - P of P across the plane (F its foot), put on the nearest face of mesh
    // near it that faces dir; false when no face is found (out still holds the image).
    bool MirrorPointOnMesh(const qorb::CToyMesh& mesh, const qorb::Pnt3& P, const qorb::Pnt3& planePt,
                           const qorb::Pnt3& planeNormal, const qorb::Pnt3& dir, qorb::Pnt3& out, int& face) const;
    // Attaches P (on face) to an end or a segment of a network line of the layer (or layer -1), else to
    // the model's boundary near it; false when neither is within reach.
    bool SnapPointToLinesOrBoundary(const qorb::Pnt3& P, int face, int layer, bool skipDarts, qorb::Pnt3& out,
                                    int& outFace);

    // Mirroring (ModelEditMirror.cpp): copies of the selected fit splines and plain lines reflected
    // across the symmetry plane onto the other half, added on layer; lines that end on another
    // selected line go after it. Every added item joins the pending set. True when one was made.
    bool MirrorCutlines(qorb::cvector<qorb::C3DSpline>& splines, qorb::cvector<qorb::C3DLine>& lines, int layer);
    bool MirrorFitSplines(qorb::cvector<qorb::C3DSpline>& splines, int layer);
    bool MirrorCLines(qorb::cvector<qorb::C3DLine>& lines, int layer);
    // Cut lines between consecutive points (type 5: one fit spline through them); with a plane
    // normal the lines lie in that plane. True when one stayed.
    bool AddCLineFromPoints(qorb::cvector<qorb::Pnt3> points, qorb::cvector<int> faces, int type, int layer,
                            const qorb::Pnt3* planeNormal, int splineMode);
    // The dart test of a mirrored image's points (only with check): false when a point lies in a
    // dart's middle, on a tuck, on two darts, ends a chain of darts that loops or meets another
    // point's chain, when two points touch other lines, or when an earlier point falls on the last.
    bool CheckMirroredLineEnds(qorb::cvector<qorb::Pnt3> points, qorb::cvector<int> faces, int layer, bool check);
    // The symmetry plane of the view (x = 0 without one).
    void GetSymmetryPlane(qorb::Pnt3& point, qorb::Pnt3& normal) const;

    // Notches on cut lines (ModelEditNotchBackup.cpp). Each piece's whole notch array is backed up in
    // the document once per operation before its first change.
    bool RemoveNotchesOnCLine(int clineId);
    // The notches of a key (a group id, or else a mark id) off the pieces, with copies and their piece
    // indices for Take; Restore appends such records back to their pieces. Negative keys do nothing.
    bool RemoveNotchesByKey(int key, bool isGroupId);
    bool TakeNotchesByKey(int key, bool isGroupId, qorb::cvector<qorb::CNotch3D>& removed, qorb::cvector<int>& pieces);
    bool RestoreNotches(const qorb::cvector<qorb::CNotch3D>& notches, const qorb::cvector<int>& pieces);
    // The direction of a notch at P where two lines meet (their bisector; past a right angle both
    // turn a quarter about axis first, towards normal) and the angle between them; false when P is
    // no end of either line.
    bool ComputeNotchFrame(const qorb::Pnt3& P, const qorb::C3DLine& a, const qorb::C3DLine& b, qorb::Pnt3& dir,
                           double& angle, const qorb::Pnt3& normal, const qorb::Pnt3& axis) const;
    // The pieces whose cut-line traces carry the line and that the running notch operation has not
    // handled yet (of two copies of one piece the later); they join m_notchedPieces.
    bool CollectNotchPoints(const qorb::C3DLine& line, qorb::cvector<int>& pieces);
    // The notch the 2D view hands over: point, tangent, piece and face for the next notch update.
    void GetNotchFrame(const qorb::Pnt3* point, const qorb::Pnt3* tangent, int piece, int face);
    // A failed edit puts back the notch arrays backed up from entry `from` on and drops those entries.
    void RestoreNotchBackup(unsigned from);

private:
    void BackUpPieceNotches(const qorb::CToyMesh& piece);
    bool EraseNotchesByKey(int key, bool isGroupId, qorb::cvector<qorb::CNotch3D>* removed, qorb::cvector<int>* pieces);
    // The view's tool mode, -1 without a view.
    int EditToolMode() const;
    // Stand-in for the fit-spline creation of the line tools until both meet: the spline through
    // points on the current layer, its lines added to the network; false changes nothing.
    bool AddFitSplineOnModel(const qorb::cvector<qorb::Pnt3>& points, const qorb::cvector<int>& faces, bool dart);
    // For each line M of the network that lists `line` among its crossings while `line` does not list
    // M, a crossing group {M's point, [M's id], M's parallel id} on `line`.
    void AddOneSidedCrossingGroups(qorb::C3DLine& line) const;
    // The image of a line end or control point on the surface across the plane, snapped onto the
    // network's lines of the layer or the boundary there (not with kNoSnap); face -1 when it has no
    // place.
    static constexpr int kNoSnap = -1000;
    void MirrorSurfacePoint(const qorb::Pnt3& p, int face, int layer, bool dart, qorb::Pnt3& out, int& outFace);
    // The near-plane rule: the image's middle point when the line starts and ends within 3.0 of the
    // plane along x, from the stretch of the line farthest from it.
    bool NearPlaneMiddle(const qorb::C3DLine& line, int layer, bool dart, qorb::Pnt3& out, int& outFace);
    // Stand-ins for the screen tests of the line tools until both meet: the network lines passing
    // within reach of a point, and whether a new line repeats another.
    void LinesAtPoint(const qorb::Pnt3& p, qorb::cvector<int>& out) const;
    bool RepeatsALine(unsigned index) const;
    // Puts network, splines, pending set and the notches backed up from notchFrom back as they were.
    void UndoFailedEdit(const qorb::CSeamLine& network, const qorb::cvector<qorb::C3DSpline>& splines,
                        unsigned notchFrom);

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
