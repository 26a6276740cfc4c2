#pragma once
// The 2D pattern view's companion object: the document and view it works for and the two pick sizes
// of the 2D tools' queries. A plain member of its view, bound by Init when the frame makes its panes.
#include <utility>
#include <vector>

#include "platform/WinTypes.h"
#include "qorb/cvector.h"
#include "ui/view2d/PatViewRecords.h"
#include "ui/view2d/PiecePickIndex.h"

class CWyDoc;
class CPatView;
namespace qorb {
class CToyMesh;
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
