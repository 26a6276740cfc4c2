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
class C2DText;
class CGline;
class CSpline;
}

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

    // Clears the selected flag of every text of every piece of the document's design.
    void DeselectAllTexts();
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
    bool Pickable(const qorb::CToyMesh& piece) const;
    CPiecePickIndex m_PickIndex;
    std::vector<int> m_Candidates;
    std::vector<std::pair<int, size_t>> m_Spans;  // piece, first of its candidates
};
