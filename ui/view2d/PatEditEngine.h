#pragma once
// The 2D pattern view's companion object: the document and view it works for and the two pick sizes
// of the 2D tools' queries. A plain member of its view, bound by Init when the frame makes its panes.
#include <utility>
#include <vector>

#include "platform/WinTypes.h"
#include "qorb/Pnt.h"
#include "qorb/Spline.h"
#include "qorb/cvector.h"
#include "ui/view2d/PatViewRecords.h"
#include "ui/view2d/PiecePickIndex.h"

class CWyDoc;
class CPatView;
namespace qorb {
class CToyMesh;
class CSpline;
class CPattern;
class C2DText;
class CGline;

class CNotch3D;

class CLineArray2D;
}

// A vertex pattern position or a 2D line end of piece lies in the rectangle spanned by a and b,
// bounds included.
bool IsMeshInRect(const qorb::CToyMesh& piece, qorb::Pnt3 a, qorb::Pnt3 b);

class CPatEditEngine {
public:
    // Unbound and disabled until Init.
    CPatEditEngine() = default;
    CPatEditEngine(const CPatEditEngine&) = delete;
    CPatEditEngine& operator=(const CPatEditEngine&) = delete;

    // Binds the engine to the document and the view and enables it.
    void Init(CWyDoc* doc, CPatView* view) {
        m_pDoc = doc;
        m_pView = view;
        m_bEnabled = true;
    }
    CWyDoc* GetDocument() const { return m_pDoc; }
    CPatView* GetView() const { return m_pView; }
    bool IsEnabled() const { return m_bEnabled; }

    // Empties the text list of every piece on the layer (a deleted layer takes its labels along).
    void DeleteTextsOfLayer(int layer);

    // ---- piece picking (PatEditEnginePick.cpp); selection passes through the view ----
    // The piece under the window point: first by its texts and items when byItems, then the current
    // piece, then any piece whose triangles are under the point, then the first whose outline holds
    // the point. Hidden, frozen and hidden-layer pieces and the trailing work slot are never picked;
    // -1 for none or without a design.
    int PickPiece(CPoint point, bool byItems);
    // The piece whose texts (first) or drawn lines lie under the pick square; -1 for none.
    int PickPieceByItems(CPoint point);
    // The face of piece under the window point, -1 for none or when the piece's layer is hidden.
    int PickPieceFace(CPoint point, qorb::CToyMesh* piece);
    // The length label of a run of segments (x0, y0, x1, y1): text in the document's unit and
    // precision, position on the run at its mean height; the segments are appended. Always true.
    bool GetLineLengthInfo(const qorb::cvector<qorb::Pnt4>& segments, _LineLengthInfo& info);
    // Boxes and face grids of the pieces, so that a pick draws only what lies under its square.
    CPiecePickIndex& GetPickIndex() { return m_PickIndex; }
    // Off: every pick draws every face (the measure of what the cull saves).
    bool m_bPickCull = true;

    // ---- moving pieces (PatEditEngineMove.cpp) ----
    // Moves the design's current piece by step; nothing without one.
    void TransCurMesh(qorb::Pnt3 step);
    // Moves every piece but the trailing work slot by step, their 2D arrows along.
    void TransAllMeshes(qorb::Pnt3 step);
    // The indices, in order, of the pieces with a vertex or a line end in the rectangle spanned by
    // a and b (bounds included).
    void GetMeshesInRect(qorb::Pnt3 a, qorb::Pnt3 b, qorb::cvector<int>& out);
    // The key point of the current piece under the window point (PatEditEngineAlign.cpp): an end of
    // a 3D grain line, a feature-line point, a spline control point, or the outer ends of the 2D grain
    // lines, the first kind with a hit winning; false for none.
    bool PickAlignPoint(CPoint point, qorb::Pnt3* out);

    // ---- measuring (PatEditEngineMeasure.cpp); values in the document's unit and precision ----
    // The distance of the first two points; false unless both are valid. The view's label goes to
    // the second point.
    bool ComputeDisOf2Points(const qorb::Pnt3 points[3], const bool valid[3], CString& text);
    // The angle at the second point in degrees; false unless all three are valid. Label at the third.
    bool ComputeAngleOf3Points(const qorb::Pnt3 points[3], const bool valid[3], CString& text);
    // The angle of the two picked lines of the current piece at the ends they share (within 0.001),
    // arms 150 pixels long: points become arm, vertex, arm. Lines that do not touch leave the second
    // as the only pick, to start from. False with fewer than two picks, no current piece or a bad index.
    bool ComputeAngleOf2Lines(CString& text, qorb::Pnt3 points[3], bool& shown, bool linePointSet[2],
                              const qorb::Pnt3 clicks[3], qorb::cvector<int>& picks);
    // The angle of two segments turned to start at their nearest ends; out: first arm's end, vertex
    // (where the lines cross; the meeting end when they are parallel), second arm's end.
    bool ComputeAngleOf2Segments(const qorb::Pnt3 a[2], const qorb::Pnt3 b[2], CString& text, qorb::Pnt3 out[3]);
    // The length along the line between two window points put on it (with the rest of the loop for a
    // closed line). Ends not snapped move onto the line; the label goes beside the second.
    bool MeasurePartialLength(qorb::CToyMesh* piece, int line, CPoint a, CPoint b, bool snapped[2],
                              qorb::Pnt3 ends[2], CString& text, qorb::cvector<qorb::Pnt4>& segments);
    // The part of the line between the two window points: the points on the line and the segments.
    bool ComputePartialLength(qorb::CToyMesh* piece, int line, CPoint a, CPoint b, qorb::Pnt3 onLine[2],
                              qorb::cvector<qorb::Pnt4>& segments, double& length, double& rest);
    // The length records of a clicked line and of the lines sewn to it on other pieces (or on its own
    // piece): partners whose 3D run lies elsewhere or differs in length are left out.
    bool CollectSeamLengthInfos(int pieceIndex, int line, qorb::Pnt3 click, qorb::cvector<_LineLengthInfo>& records);
    // The groups of lines that run along the clicked line's cut line, the clicked piece's first.
    bool FindSewnPartnerLines(int pieceIndex, int line, qorb::cvector<int>& pieces,
                              qorb::cvector<qorb::cvector<int>>& groups);
    bool MakeLineLengthInfo(qorb::CToyMesh* piece, const qorb::cvector<int>& lines,
                            qorb::cvector<qorb::Pnt4>& segments, CString& text, qorb::Pnt3& position);
    // As MakeLineLengthInfo with the text "first/last" of the group's first and last line.
    bool MakeGroupLengthInfo(qorb::CToyMesh* piece, const qorb::cvector<int>& lines,
                             qorb::cvector<qorb::Pnt4>& segments, CString& text, qorb::Pnt3& position);
    // Appends the segments of the lines; false on a bad index or when none results.
    bool CollectLineSegments(qorb::CToyMesh* piece, const qorb::cvector<int>& lines, qorb::cvector<qorb::Pnt4>& segments);
    // The model mesh's average edge length (computed when not yet known); 0 without a design.
    double ModelAverageEdge();
    // ---- the default tool's picks (PatEditEngineSelect.cpp) ----
    // Clears the selected flag of every text of every piece of the document's design.
    void ClearSelTexts();
    // Whether the point (in the pattern's plane) lies on the pattern: inside its box, and, when its
    // reference face is one of its piece's, on its piece there (so a piece on a hidden layer is missed).
    bool IsPatternPicked(qorb::Pnt3 point, qorb::CPattern pattern);
    // The knife pleat of piece under the window point, -1 for none or when its layer is hidden.
    int PickWrinkle(CPoint point, qorb::CToyMesh* piece);
    // The drawn button-hole row of piece under the window point, -1 for none.
    int PickBtnHole(CPoint point, qorb::CToyMesh* piece);

    // ---- points, pencil lines and feature lines (PatEditEnginePoints.cpp) ----
    // The model point of a window point on the pattern plane (z 0); false without a view context.
    bool CursorModelPoint(CPoint point, qorb::Pnt3& p) const;
    // The point of piece whose disc (radius its size) lies under the exact cursor: of several the
    // one nearest the cursor; -1 without a piece, on a hidden layer or without points.
    int PickPoint(CPoint point, qorb::CToyMesh* piece);
    // Appends a point of this type and size at the cursor (or at position when given) shown in 2D
    // only; false without a piece or a view context.
    bool AddPointAtCursor(qorb::CToyMesh* piece, CPoint point, int type, double size,
                         const qorb::Pnt3* position = nullptr);
    // Removes the document's selected point of piece as one undo step (code 16) and clears the
    // selection; false when there is none.
    bool DeleteSelectedPoint(qorb::CToyMesh* piece);
    // Puts point index of piece at the cursor; false without points or for an index out of range.
    bool MovePointToCursor(qorb::CToyMesh* piece, CPoint point, int index);
    // Moves both ends of feature-line segment by the model step from previous to point (end kind 2
    // only); false for another kind or a segment out of range.
    bool MoveFeatureLineSegment(CPoint point, qorb::CToyMesh* piece, int endKind, int segment, CPoint previous);
    // The pencil line of piece under the pick square (the first of the nearest); -1 for none, with
    // pencil lines hidden or on a hidden layer.
    int PickFreehandLine(CPoint point, qorb::CToyMesh* piece);
    static bool IsSameScreenPoint(CPoint p, int x, int y) { return p.x == x && p.y == y; }

    // ---- texts on pieces (PatEditEngineTexts.cpp) ----
    // Tests the cursor against every label of every piece on a shown layer (each label's selected
    // flag follows); the first hit becomes the view's text drag point. False for no hit.
    bool PickTextAtCursor(CPoint point);

    // The number of labels over all pieces.
    int GetTextCount() const;
    // Appends a copy of label to list (its storage at least doubles, to 2 at least).
    static void AddText(qorb::cvector<qorb::C2DText>& list, const qorb::C2DText& label);

    // ---- notches (PatEditEngineNotch.cpp) ----
    // The notch on a cut line, or the 2D notch, of piece under the window point: its index, -1 for
    // none, without a piece, on a hidden layer, or for a record that names faces or a line outside the
    // piece (such a record is neither drawn nor picked).
    int PickNotch3D(CPoint point, qorb::CToyMesh* piece);
    int PickNotch2D(CPoint point, qorb::CToyMesh* piece);
    // Deletes the notch selected in the 3D view from every piece (undo code 6); false when none is
    // selected or none was found.
    bool DeleteSelectedNotch3D();
    // The boundary line, segment and point for a notch on a cut line dragged to the window point:
    // a control point within a third of tolerance at a segment end first, else the nearest
    // perpendicular foot inside a segment within tolerance (model units). False without a piece or
    // for a negative index; line and segment -1 when nothing is found.
    bool PickNotchPosOnLines(CPoint point, qorb::CToyMesh* piece, int& line, int& segment, qorb::Pnt3& out, int index,
                             double tolerance, int unused);
    // Carries the piece's notch on a cut line, moved along its boundary line, back to the model
    // (through the 3D engine's notch mapping); false when it cannot be placed.
    bool MapMovedNotchTo3D(int pieceIndex, int line, qorb::CNotch3D& notch, int unused);

    // ---- free-hand strokes (PatEditEngineFit.cpp) ----
    // The curve through a stroke's points (closed when its ends lie closer than 0.1), thinned: an inner
    // control point closer than 1.0 to the one before it, or nearly in line with its neighbours (an
    // angle above 0.7 pi between the directions to them), goes. False for an empty stroke.
    static bool FitFreeSpline(const qorb::cvector<qorb::Pnt3>& points, qorb::CSpline& out);

    // ---- hit tests and snaps of the drawing tools (PatEditEngineSnap.cpp) ----
    // Selection passes on one piece; each fails (-1, false) without a piece or with its layer
    // hidden, and draws only what the pick index finds under the pick square.
    // The spline under the cursor (drawn as wide as the pick size); several hits go to the nearest
    // by GetDistToSpline, the earlier one on a tie. Seam-allowance splines only when withSeam.
    int PickSpline(CPoint point, bool withSeam, qorb::CToyMesh* piece);
    // The cursor's distance to the infinite line through the spline's two control points, or through
    // the polyline segment under the cursor; kNoDistance when there is none.
    double GetDistToSpline(CPoint point, qorb::CToyMesh* piece, int spline);
    static constexpr double kNoDistance = 100000000.0;
    // The control point of the piece's spline (or of a spline not in the piece, of two control points
    // or more) under the cursor; the polyline division point of the line under it.
    int PickSplineCtrlPoint(CPoint point, qorb::CToyMesh* piece, int spline);
    int PickCtrlPointOfSpline(CPoint point, qorb::CToyMesh* piece, qorb::CSpline spline);
    int PickLinePoint(CPoint point, qorb::CToyMesh* piece, int spline);
    // The cursor projected onto the nearest polyline segment under it (clamped to the segment);
    // preferCtrlPoints: a control point under the cursor wins, and a vertex within 0.001 is taken.
    bool SnapToSplineLine(CPoint point, qorb::CToyMesh* piece, int spline, qorb::Pnt3& out, int& segment,
                          bool preferCtrlPoints);
    // The splines whose control points are under the cursor (the current spline first unless
    // skipCurrent) and, when wantCtrlPoints, the control point of each, the two lists paired by
    // position; true when a control point was found. With none found and shift held in the view the
    // spline list is given back as it came.
    bool PickSplinesByCtrlPoint(CPoint point, qorb::CToyMesh* piece, bool wantCtrlPoints, qorb::cvector<int>& splines,
                                qorb::cvector<int>& ctrlPoints, bool withSeam, bool skipCurrent);
    // The feature-line segment under the cursor, and which end (0, 1; 2 the body) with its point.
    bool PickFeatureLineEnd(CPoint point, qorb::CToyMesh* piece, int& segment, int& endKind, qorb::Pnt3& out);
    // The arrow under the cursor; end kind 1 with its second point when one of its first two points
    // is under the cursor, else 2.
    bool Pick3DGrainLineEnd(CPoint point, qorb::CToyMesh* piece, int& arrow, int& endKind, qorb::Pnt3& out);
    // The 2D grain line's start (0), end (1) or body (2) under the cursor, picked with the document's
    // pick range; an end wins over the body; part -1 when both ends answer.
    bool Pick2DGrainLineEnd(CPoint point, qorb::CToyMesh* piece, int& part, qorb::Pnt3& out);
    // The cursor aligned horizontally or vertically with the reference point (its window position):
    // the aligned model point with the reference's exact x or y, and the model vector of one pixel
    // along the axis. False within 15 pixels, off the axis by half the tolerance or more, or turned
    // by more than 0.35 radians.
    bool SnapToAxisOfPoint(qorb::Pnt3 ref, CPoint point, double tolerance, qorb::Pnt3& aligned, qorb::Pnt3& step);
    // The polyline's length before and after the point (at its nearest polyline segment), in floats.
    void GetSplitLengths(qorb::CToyMesh* piece, int spline, qorb::Pnt3 point, float& before, float& after);
    // Whether the point equals a neighbour of a listed control point (lists paired by position).
    bool IsOnNeighbourCtrlPoint(qorb::Pnt3 point, qorb::CToyMesh* piece, const qorb::cvector<int>& splines,
                                const qorb::cvector<int>& ctrlPoints);

    // ---- control-point edits (PatEditEngineCtrlPoints.cpp) ----
    // Inserts a control point on the span of the spline under the cursor, near the insertion point;
    // a straight line is split into two. False on a control point, off every span, or for an index
    // that names no spline and polyline. One undo step (46, or a list with 8 and 53).
    bool InsertCtrlPoint(qorb::CToyMesh* piece, CPoint point, qorb::Pnt3 insertion, int spline);
    // Breaks the spline at its control point nearest the point (the piece refuses an open end); one
    // undo step; nothing staged or recorded when refused.
    bool BreakSplineAtCtrlPoint(qorb::CToyMesh* piece, qorb::Pnt3 ctrlPoint, int spline);
    // Moves the picked control point of each selected spline (lists paired by position) to pos: an
    // open end onto the other end closes the curve, a corner of a closed four-point curve onto the
    // opposite one opens it into three points; refused when a two-point line would get shorter than
    // 1.0. The picked indices follow. True when a spline changed.
    bool MoveCtrlPointsTo(qorb::CToyMesh* piece, qorb::Pnt3 pos, const qorb::cvector<int>& splines,
                          qorb::cvector<int>& ctrlPoints);
    // Whether another straight line of the piece lies along the spline's polyline (both ends of its
    // first segment on it).
    bool IsSplineCoveredByLine(int spline, qorb::CToyMesh* piece);
    // Whether the polyline passes within the tolerance (pixels) of the model point.
    bool IsPointOnLine(double x, double y, const qorb::CLineArray2D& line, double tolerance);

private:
    bool LayerShown(const qorb::CToyMesh* piece) const;
    // The square a pass of size pixels drawing lines or points of reach pixels can hit; false when
    // culling without a view context (nothing can be hit then).
    bool SnapSquare(CPoint point, double size, double reach, CPiecePickIndex::Box& square) const;
    // Draws the segments of line (named by index when named) that the square can reach, at z.
    void DrawSegmentsForPick(const qorb::CToyMesh& piece, int line, const CPiecePickIndex::Box& square, double z);
    // Draws points, each named by its index, that the square holds.
    void DrawPointsForPick(const qorb::cvector<qorb::Pnt3>& points, const CPiecePickIndex::Box& square, int name);
    // The window pixel of a model point and the model point (z 0) of a window pixel.
    bool WindowOf(const qorb::Pnt3& p, CPoint& out) const;
    qorb::Pnt3 ModelOf(CPoint point) const;
    std::vector<int> m_SnapItems;
    std::vector<std::pair<int, int>> m_CurveItems;

public:
    // ---- grain lines (PatEditEngineGrain.cpp) ----
    // The arrow of the model's current piece under the cursor (on a shown layer): its piece, arrow,
    // part (2 the shaft) and point; the outputs are -1 on a miss.
    bool PickGrainLineOfCurrentPiece(CPoint point, int& piece, int& arrow, int& part, qorb::Pnt3& out);
    // Slides arrow (of piece) so that the point grabbed at ratio of its length lands on the cursor,
    // keeping its direction and length; the piece's arrows are staged (code 11) in the view's open
    // drag or key step. False without a piece, arrows, or an arrow of no length.
    bool MoveGrainLine(CPoint point, qorb::CToyMesh* piece, qorb::CGline& arrow, double ratio);

    // ---- textures (PatEditEngineTexture.cpp) ----
    // The plane step d expressed along the directions in which the texture's u and v grow on the
    // piece (measured on its first well-shaped face); false without a piece, faces or coordinates.
    bool ConvertXYToUV(qorb::CToyMesh* piece, qorb::Pnt3 d, qorb::Pnt3* out);

    // ---- arranging whole pieces (PatEditEngineArrange.cpp) ----
    // Turns piece i (and its refined mesh) about its centre so that its first grain arrow points along
    // +x, or -x when the design's grain direction is set; its texture goes and its 2D arrows are
    // rebuilt. False, with nothing changed, for no such piece, no arrow or an arrow end on no face.
    bool AdjustMeshDir(int i);
    // Piece i loses its texture; the scene's texture goes too unless another piece still uses it
    // (the later textures' indices then move down one). Nothing for a piece without a texture.
    void RemoveMeshTexture(int i);
    // The copy of piece reflected in the line x = X; withSplines: a flattened piece, whose splines
    // and lines are reflected too and whose texture is dropped (its refined mesh passes false).
    qorb::CToyMesh MirrorMeshX(qorb::CToyMesh piece, double X, bool withSplines);

    // ---- members in their order ----
    CWyDoc* m_pDoc = nullptr;
    CPatView* m_pView = nullptr;
    bool m_bEnabled = false;
    // Side in pixels of the pick square of the item picks and of the snap square; half of it sizes
    // the marks at marked spline ends.
    double m_dPickSize = 10.0;
    // The tolerance of the snapping and control-point picks.
    double m_dTolerance = 10.0;
    // The picked line of the current piece, tried first by some picks; -1 for none.
    int m_nCurIndex = -1;
    bool m_bFlag = false;

private:
    // The model square around a window point that a pick of size pixels (and a pixel more, and
    // extra pixels of line width) can reach; false without a view context.
    bool PickSquare(CPoint point, double size, double extra, CPiecePickIndex::Box& square) const;
    // Appends the faces of piece a pick of square can hit (all without the cull); false for none.
    bool CollectFacesForPick(const qorb::CToyMesh& piece, const CPiecePickIndex::Box& square);
    // Draws the collected faces [begin, end) of piece, each as one triangle.
    void DrawFacesForPick(const qorb::CToyMesh& piece, size_t begin, size_t end, bool nameFaces);
    // Draws m_PickVertices (x, y, z each) as mode, each run of perName vertices under its name when
    // names are given. A vertex array, never glBegin/glEnd: Mesa's selection mode keeps every vertex
    // given between those until the context goes (7 MB for a pass over 190 000 triangles); an array it
    // reads in place.
    void DrawPickVertices(unsigned mode, const unsigned* names, int perName);
    bool Pickable(const qorb::CToyMesh& piece) const;
    // One item of a piece besides its lines that a pick by items draws: its kind, its index and, for
    // a fold line of a pleat, the fold's.
    struct PickItem {
        int kind, index, part;
    };
    // Appends the items of piece a pick of square can hit (all without the cull).
    void CollectItemsForPick(qorb::CToyMesh& piece, const CPiecePickIndex::Box& square);
    // Draws the collected items [begin, end) of piece as the view draws them.
    void DrawItemsForPick(qorb::CToyMesh& piece, size_t begin, size_t end);
    // The widest line the pick by items draws, in pixels.
    double ItemLineWidth() const;
    CPiecePickIndex m_PickIndex;
    std::vector<int> m_Candidates;
    std::vector<std::pair<int, size_t>> m_Spans;  // piece, first of its candidates
    std::vector<qorb::Pnt4> m_ItemSegments;        // the line segments a pick by items draws
    std::vector<double> m_PickVertices;             // what DrawPickVertices draws
    std::vector<unsigned> m_PickNames;              // the face of each triangle there
    std::vector<PickItem> m_Items;                 // the other items it draws
    std::vector<size_t> m_ItemStarts;              // per span, the first of its items
};
