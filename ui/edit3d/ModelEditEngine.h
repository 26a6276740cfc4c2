#pragma once
// The editing engine of the 3D model view: it holds the document's one undo history (both views
// record through it), the selection and the per-tool working state of the cut-line, notch and arrow
// edits, and hands out notch ids. A plain member of its view, bound to the view's document by Init.
#include "core/lines/C3DLine.h"
#include "core/piece/CToyMesh.h"
#include "platform/CString.h"
#include "qorb/Pnt.h"
#include "qorb/cvector.h"
#include "ui/doc/UndoHistory.h"
#include "platform/WinTypes.h"
#include "ui/edit3d/MeshPickTrees.h"
#include "core/slice/BBoxTree.h"

#include <optional>
#include <vector>

class CWyDoc;
class CModelView;
struct CTexRecord;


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

    // ==== textures of the pieces (ModelEditTextures.cpp). Images are found and loaded through the
    // document (one scene texture per file); a piece whose texture coordinates cannot be computed
    // (texture length below 1) stays untextured. ====
    // "清除" takes the texture off; any other name attaches it (when new to the piece) and moves the
    // coordinates relatively by the placement, unless the view waits for a pick or it is the identity.
    void ApplyTextureToMesh(const CString& name, qorb::CToyMesh* piece, const qorb::Pnt3& scale,
                            const qorb::Pnt3& offset, double rotation);
    // The texture and the placement stored on the piece; the coordinates are the base ones moved by
    // it. A copy that changes nothing leaves the piece and the modify counter; false for it.
    bool CopyTextureBetweenMeshes(const qorb::String& name, qorb::CToyMesh* piece, const qorb::Pnt3& scale,
                                  const qorb::Pnt3& offset, double rotation);
    // The images of all textured pieces again, after a design was opened; one message at most for the
    // missing files and one for unreadable ones.
    bool ReloadTextures();
    // The coordinates of every vertex about their mean: scaled, moved, turned (each part that is not
    // the identity).
    static void TransformTextureCoords(qorb::CToyMesh& piece, const qorb::Pnt3& scale, const qorb::Pnt3& offset,
                                       double rotation);
    // The piece's texture and placement as an undo record takes it.
    static CTexRecord TexturePlacementOf(const qorb::CToyMesh& piece);
    // name onto the pieces of indices with the identity placement, their placements before and after
    // one code-27 step; pieces that are not pieces are left out.
    void ApplyTextureAsStep(const CString& name, const qorb::cvector<int>& indices);
    // Whether any piece of the design has a texture file.
    bool AnyPieceTextured() const;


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
    // The piece under the cursor (never the work slot), -1 for none; with hiddenLayers the pieces of
    // hidden layers count too.
    int PickUnwrappedPiece(CPoint point, bool hiddenLayers = false);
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

    // ==== making cut lines and fit splines (ModelEditStraightLines.cpp: straight lines, plane cuts,
    // points on lines and the creation checks; ModelEditLineChecks.cpp: duplicate-line checks;
    // ModelEditFitSplines.cpp: control-point pick and fit splines from points; ModelEditDartRules.cpp:
    // where new and moved points may touch darts). Lines come from the seam network's own builders. ====
    // A straight line from A to B in the plane holding the view direction (or the given normal); B and
    // its face may move to where the line leaves the mesh. False for A off the mesh and for A and B at
    // one point of one face.
    bool CreateStraightCLine(int faceA, const qorb::Pnt3& A, int& faceB, qorb::Pnt3& B, const qorb::Pnt3& ref,
                             int type, int layer, bool useNormal, const qorb::Pnt3& normal);
    // Walks the view plane through A towards B over shown faces; true with B moved to the boundary
    // crossing where the walk leaves the mesh, false when it reaches B's face or a hidden face first.
    bool ClipLineToPatch(qorb::Pnt3 A, int faceA, qorb::Pnt3& B, int& faceB);
    // Where the view plane through A towards B reaches the boundary on B's side.
    bool TraceLineAcrossMesh(int faceA, const qorb::Pnt3& A, const qorb::Pnt3& B, int& outFace, qorb::Pnt3& outPt);
    // Cuts the model with the view plane through A and B: the model keeps the crossed edges and the
    // crossing points on shown faces.
    bool IntersectModelWithPlane(const qorb::Pnt3& A, int faceA, const qorb::Pnt3& B, bool convex);
    // Moves p onto a line end of the network within the view tolerance, else onto the nearest segment
    // of the line it lies on; face becomes the face there.
    void ProjectPtOnCLine(qorb::Pnt3& p, int& face);
    // Refuses a line a plain cut line of the layer already runs along on the screen; else the network
    // creates it on the plane through both points (exists: an equal line is there).
    bool CreateCLineOnPlane(int face1, const qorb::Pnt3& p1, int face2, const qorb::Pnt3& p2, int type, int layer,
                            bool& exists, bool useNormal, const double normal[3]);
    // A cutting line of the layer, not ignored, joins the two points (either way round, within 0.0001).
    bool FindCLineBetweenPoints(const qorb::Pnt3 points[2], const qorb::cvector<int>& ignore, int layer);
    bool IsCLineDuplicated(const qorb::C3DLine& line);
    // The crossings other lines record with line that line itself does not, as its pending records.
    void UpdateCLineLinksAfterEdit(qorb::C3DLine& line);

    // Some plain cut line of the layer under P is also under Q; out: its place among the hits at P.
    bool PickCLineForSnap(const qorb::Pnt3& P, const qorb::Pnt3& Q, double size, int layer, int& out);
    // A visible segment of line lies under Q within size pixels (never a boundary or fit-spline line).
    bool IsCLineUnderPoint(const qorb::Pnt3& Q, const qorb::C3DLine& line, double size);
    // A line of the network lies along line on the screen.
    bool PickSplineLineForSnap(const qorb::C3DLine& line);
    // As IsCLineUnderPoint with segments facing dir; boundary and fit-spline lines when asked.
    bool PickSplineLineSegment(const qorb::Pnt3& Q, const qorb::C3DLine& line, double size, const qorb::Pnt3& dir,
                               bool withBoundaryAndSpline);
    // Selects the line, or every line of its fit spline and the spline, for the length tool.
    void SelectCLineWithSpline(int line, int spline);
    // The boxes of the line's segments in order; false for a line without segments.
    bool GetCLineSegmentBoxes(const qorb::C3DLine& line, qorb::cvector<TBBox>& out);

    // The line end or fit-spline control point under the cursor as its pick id, -1 for none.
    int PickFitSplineCtrlPt(CPoint point, qorb::Pnt3& out, int& face, bool& isSplinePoint, bool& isEnd);
    // A new fit spline through the points on the current layer, its lines in the network (or those
    // waiting in m_splineSrcLines); false when it repeats one or cannot be built.
    bool AddFitSpline(const qorb::cvector<qorb::Pnt3>& points, const qorb::cvector<int>& faces, int layer, bool dart);
    bool AddSplineFromPoints(const qorb::cvector<qorb::Pnt3>& points, const qorb::cvector<int>& faces, int layer,
                             bool dart, bool open);
    // The points of a plane cut: at least 1e-6 apart, with a plane through them and the view direction.
    bool CheckPlaneCutPoints(const qorb::Pnt3* p0, const qorb::Pnt3* p1, const qorb::Pnt3* viewDir, int layer);
    // The cutting-plane tool's click: the plane section between lines becomes one fit spline.
    void CreateCLineByPlane(const qorb::Pnt3& p0, int face0, const qorb::Pnt3& p1, int face1);
    // The lines from firstNew on become one fit spline (dart lines when dart is set).
    void ConvertNewLinesToSpline(int firstNew, bool dart);
    // A curve that runs onto another part of the mesh: its first part becomes a fit spline and the
    // lists continue on the new part.
    bool ValidateNewSpline(qorb::cvector<int>& faces, qorb::cvector<qorb::Pnt3>& points, int face,
                           const qorb::Pnt3& point);
    // The dart rule of the line and curve tools: may a point go at the cursor.
    bool ConnectCLineEnd(int x, int y, const qorb::Pnt3& point);
    // The dart rules while selected ends and control points are dragged or pasted lines placed.
    bool CheckPointsMove(const qorb::cvector<int>& ids, int x, int y, const qorb::Pnt3& point);
    bool CheckDartPointsMove(const qorb::cvector<int>& ids, int x, int y);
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

    // ==== the curve tool's links (ModelEditCurveLinks.cpp) ====
    // Records the lines of the layer that the last of the points lies on (one record per point, kept
    // while the points before it stay); false when it meets a chain of darts that an earlier point of
    // the curve met already: a curve touches one dart chain once.
    bool LinkNewCLineEnds(const qorb::cvector<qorb::Pnt3>& points, const qorb::cvector<int>& faces, int layer);
    qorb::cvector<qorb::cvector<int>> m_curvePointLinks;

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
    // Per piece entry, the faces near the pick of the pieces that are shown on a shown layer (on any
    // layer with hiddenLayers).
    void ShownPieceFacesNearPick(CPoint point, std::vector<std::vector<int>>& faces, bool hiddenLayers = false);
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
    // ---- helpers of the line making (stand-in for the cut-line pick until it lands: the lines of the
    // current layer, or any boundary line when asked, with a visible segment under the cursor) ----
    bool PickLinesAtCursor(CPoint point, qorb::cvector<int>& out, bool withBoundary, double size = -1);
    // The lines under a window point without the base feature lines; the network's end links made
    // current first (rebuilding them may drop too short lines).
    void LinkedLinesAtCursor(CPoint point, qorb::cvector<int>& out);

public:
    // ==== editing seams (ModelEditRemoveLines.cpp, ModelEditNotchBackup.cpp, ModelEditBreakSpline.cpp,
    // ModelEditMerge.cpp, ModelEditMirrorPoints.cpp): removing, breaking, merging and mirroring cut
    // lines and fit splines over the design's seam network. Every edit fills the document's pending
    // cut-line set; a failed edit leaves network, splines and notches as they were. ====
    // Takes the selected lines (m_selCLines) out of the network, with their crossing records on the
    // other lines; copies go to the pending set unless noRecord. The notches on them leave their
    // pieces (backed up first). Empties m_selCLines and the pick-id selection.
    void RemoveSelCutlines(bool noRecord);
    // The same for the lines at the given indices, whatever their layer.
    void RemoveCLines(const qorb::cvector<int>& indices, bool noRecord);
    // Takes the selected fit splines (m_selSplines) out of the model; their lines are left.
    void RemoveSelSplines(bool noRecord);
    // Stores the network's largest id in the pending set and records code 2, or {2, 7} with the
    // backed-up pieces when notches were taken off (their arrays after the edit join the backup).
    int RecordCutlineStep();
    // Records code, or {code, 7} with the backed-up pieces when notches were taken off since the
    // last step (their arrays after the edit join the backup).
    int RecordStepWithNotches(int code);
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
    // Placing notches (ModelEditNotchPlacement.cpp, ModelEditNotchMark.cpp). Move puts the notch of
    // a seam at the cursor on the pieces the line bounds (or only the piece under the cursor); Add
    // re-places the picked notch of a key there, its records given back unchanged when that fails.
    bool MoveNotchAlongCLine(int x, int y, const qorb::C3DLine& line, int kind, int groupId, bool allPieces);
    bool AddNotchOnCLine(int key, bool isGroupId, int x, int y, bool ctrlPtUnderCursor);
    // The record of one piece at P: a boundary edge of the faces around P and the mark into the piece
    // across dir; true when a record was appended.
    bool CreateNotchOnPiece(qorb::Pnt3 P, qorb::Pnt3 dir, int clineId, int groupId, bool allPieces,
                            qorb::CToyMesh* piece, bool onCrossing, const qorb::Pnt3* viewDir);
    bool BuildNotchMark(qorb::CToyMesh* piece, qorb::Pnt3 P, int clineId, int face, int edge, qorb::Pnt3 dir,
                        int groupId);
    // The notch at index of m_notchPiece, moved in 2D, gets its new hold on the surface (the frame
    // handed over by GetNotchFrame); its 2D place, ids and kind stay.
    bool MapNotchTo3D(int clineId, int index);
    // Records the notch step (code 6) of the pieces backed up in this operation, their arrays after
    // it joining the backup; 1 for a recorded step.
    int RecordNotchStep(int code);

    // Marks and arrows on pieces (ModelEditMarks.cpp). A mark of 9 points (centre and 8 around at 45
    // degrees) lifted off the face under the cursor; moving keeps its number and place in the list;
    // deleting records code 16. The arrow's start handle dragged: a boundary trunk between boundary
    // faces with its head built here, else a straight inner arrow.
    bool PickPatchBoundaryPoint(int x, int y, bool& hit, int& face, qorb::Pnt3& point, bool& onDart);
    bool AdjustDirectionArrow(int x, int y, qorb::CToyMesh* piece, qorb::CGline& arrow);
    // The head of a boundary trunk: two branches 15 degrees either side of its last direction.
    bool BuildArrowHead(qorb::CToyMesh* piece, qorb::CGline& arrow);
    bool AddMarkPoint(int x, int y, int kind, double size, qorb::CToyMesh* piece, double lift);
    bool MoveMarkPoint(qorb::CToyMesh* piece, int x, int y, int index);
    bool DeleteSelMarkPoints(int pieceIndex, int markIndex);
    // Arrows into the waiting patch (ModelEditInsideArrow.cpp). The boundary point of mesh under the
    // cursor (the boundary pick above) with its face and the direction into the mesh there; the
    // patch form only while the view's arrow state allows it, hit telling that a patch waits.
    bool PickEdgePoint(int x, int y, qorb::CToyMesh* mesh, int* index, qorb::Pnt3* point, qorb::Pnt3* direction);
    bool PickPatchEdgePoint(int x, int y, unsigned char* flag, int* index, qorb::Pnt3* point, qorb::Pnt3 seed);
    // An arrow of twice the mean edge length from the boundary point under the cursor into the
    // patch, kept beside the piece's first arrow; mode 10 follows. False when no boundary point is
    // under the cursor or no arrow could be made (the arrows and the mode then stay).
    bool CreateInsideArrow(int x, int y, qorb::CToyMesh* piece);

private:
    // The direction across the seam where other piece lines meet the notch: with a dart-like line
    // and another one, a candidate for each side.
    struct NotchCrossing {
        qorb::Pnt3 dir;
        bool onCrossing = false;
        bool twoCandidates = false;
        qorb::Pnt3 candidates[2];
        int preferredFather = -1;
    };
    NotchCrossing ChooseNotchCrossing(const qorb::CToyMesh& piece, const qorb::cvector<int>& lines,
                                      const qorb::Pnt3& P, const qorb::Pnt3& N, const qorb::Pnt3& axis, int clineId,
                                      int face) const;
    // The piece's 2D lines made from the cut line; id2D the first that lists it among its ids.
    void NotchLines2D(const qorb::CToyMesh& piece, int clineId, qorb::cvector<int>& out, int& id2D) const;
    void EnsureNotchLength();
    int FitSplineOfLine(int lineId) const;
    // The placing loops of one piece; the number of records added.
    int PlaceNotchRecords(qorb::CToyMesh& piece, const qorb::Pnt3& P, const qorb::Pnt3& N,
                          const NotchCrossing& crossing, int clineId, int groupId, bool allPieces,
                          const qorb::Pnt3& side, int id2D, qorb::cvector<int>* lines2D, int segCount);
    void BackUpPieceNotches(const qorb::CToyMesh& piece);
    // The backed-up pieces' notch arrays as they are now, after their backups in the pending step.
    void AppendNotchesAfterEdit();
    bool EraseNotchesByKey(int key, bool isGroupId, qorb::cvector<qorb::CNotch3D>* removed, qorb::cvector<int>* pieces);
    // The view's tool mode, -1 without a view.
    int EditToolMode() const;
    // The image of a line end or control point on the surface across the plane, snapped onto the
    // network's lines of the layer or the boundary there (not with kNoSnap); face -1 when it has no
    // place.
    static constexpr int kNoSnap = -1000;
    void MirrorSurfacePoint(const qorb::Pnt3& p, int face, int layer, bool dart, qorb::Pnt3& out, int& outFace);
    // The near-plane rule: the image's middle point when the line starts and ends within 3.0 of the
    // plane along x, from the stretch of the line farthest from it.
    bool NearPlaneMiddle(const qorb::C3DLine& line, int layer, bool dart, qorb::Pnt3& out, int& outFace);
    // The network lines passing within half a mean edge length of a point.
    void LinesAtPoint(const qorb::Pnt3& p, qorb::cvector<int>& out) const;
    // Puts network, splines, pending set and the notches backed up from notchFrom back as they were.
    void UndoFailedEdit(const qorb::CSeamLine& network, const qorb::cvector<qorb::C3DSpline>& splines,
                        unsigned notchFrom);

public:
    // ==== control points of cut lines and fit splines (ModelEditCtrlPtInsert.cpp, ModelEditCtrlPtDelete.cpp,
    // ModelEditCtrlPtMove.cpp, ModelEditSplineRegion.cpp). Every edit puts into the pending cut-line set
    // each line it takes out (4) and puts in (3), and each spline's state before and after it (5, on
    // either side of the marker -1); a false result leaves network and splines as they were. ====
    // The insert tool's click on network line `line`: refused on its ends; a plain line of kind 0 or
    // 1 splits at the snapped point, a fit spline's line gets a new control point there.
    bool InsertCtrlPoint(CPoint point, int line);
    bool InsertPointInCLine(const qorb::Pnt3& point, int face, int line);
    bool InsertCtrlPtInFitSpline(const qorb::Pnt3& point, int face, int spline, int lineId);
    // The delete tool's click with the pick ids under the cursor: a fit spline's control point goes,
    // or the joint of two lines, two splines or a line and a spline (they become one first).
    bool DeleteCtrlPt(CPoint point, qorb::cvector<int>& ids);
    bool DeleteFitSplineCtrlPt(qorb::cvector<int> ids, qorb::cvector<int>& lineIds);
    bool JoinFitSplinesAtEnds(int first, int second);
    bool JoinCLineAndFitSpline(int line, int spline, bool check, const qorb::Pnt3& point);
    bool JoinCLinesAtEnds(const qorb::cvector<int>& ids);
    // Moving the selected line ends (m_selCtrlPtIds) and the control points of splineIds to a target
    // (face -1: off the model, where of a spline only an end can go); lineIds gets the lines re-made.
    // A line end with no plane line to the target (off the model, another part) follows the section
    // through the view; a spline end dragged onto another part leaves a two-point spline there.
    bool MoveCtrlPt(CPoint point, bool useGiven, const qorb::Pnt3& given, int givenFace, qorb::cvector<int>& lineIds,
                    bool& flag);
    bool MoveCtrlPtsToTarget(const qorb::Pnt3& target, int face, qorb::cvector<int> splineIds,
                             qorb::cvector<int>& lineIds, bool& flag);
    bool MoveFitSplineCtrlPts(const qorb::Pnt3& target, int face, const qorb::cvector<int>& splineIds,
                              const qorb::CSeamLine& network, bool& flag);
    bool MoveCtrlPtInFitSpline(int spline, const qorb::cvector<int>& ctrlPts, int face, const qorb::Pnt3& target,
                               bool dart);
    // (ModelEditSectionLine.cpp) A line of the kind from the fixed end along the section with the
    // plane through both points and the view direction, over seen faces, to the target's place on the
    // screen or where the seen surface ends; the path's points with their faces and the end's face
    // come out. fixedLast: the fixed end is the line's end; layer: the current one when not given.
    bool CreateCLineAlongSection(int fixedFace, const qorb::Pnt3& fixed, const qorb::Pnt3& target, int& outFace,
                                 qorb::cvector<qorb::Pnt3>& pathPts, qorb::cvector<int>& pathFaces, int kind,
                                 bool fixedLast = false, std::optional<int> layer = std::nullopt);

private:
    // Control points start .. end of a spline of n points whose segments are sampled afresh: clamped
    // on an open spline, over the seam (start >= end) on a closed one.
    struct SplineRegion {
        int start = 0, end = 0;
    };
    static SplineRegion RegionAround(int n, unsigned mode, int start, int end);
    static void SetSplinePoints(qorb::C3DSpline& s, const qorb::cvector<qorb::Pnt3>& points,
                                const qorb::cvector<int>& faces);
    // Spline `spline` becomes s with new lines: the region's segments sampled, every other segment i
    // a copy of old line keep[i] (from the model's backup network). False at a failure, with the
    // network half changed: the caller puts it back.
    bool RebuildSplineLines(int spline, qorb::C3DSpline& s, const SplineRegion& region,
                            const qorb::cvector<int>& keep, bool dart);
    // Takes a network line out, recorded as removed with the crossings others held with it.
    void TakeLineOut(unsigned index);
    void RecordSplineState(const qorb::C3DSpline& s, bool after);
    // Each spline recorded before the marker gets its state after it, or is recorded as removed.
    void SettleSplineRecords();
    // The lines of a spline a join made, and the spline, recorded as added.
    void RecordNewSplineLines(const qorb::C3DSpline& s);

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

// The segment of line nearest to p (the start face, a crossed face or the end face); out is p.
void GetNearestSegmentEnd(const qorb::Pnt3& p, const qorb::C3DLine& line, int& face, qorb::Pnt3& out);
// (line ends and fit-spline queries) All three coordinates exactly equal.
inline bool IsSamePnt3(const qorb::Pnt3& a, const qorb::Pnt3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
