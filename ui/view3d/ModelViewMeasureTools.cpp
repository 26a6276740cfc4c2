// The ruler and the area tool, and the four commands that start the measuring tools.
#include <GL/gl.h>

#include <cmath>

#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

using qorb::cvector;
using qorb::Pnt3;

// ---- ruler ----

Pnt3 CModelView::RulerPoint(int x, int y, const Pnt3* snapped) {
    // Without an initialized m_gl nothing can be converted, so the model origin comes back; a
    // caller cannot tell it from a measured point.
    if (!m_gl.Initialized()) return Pnt3(0, 0, 0);
    const Pnt3 origin(0, 0, 0);
    // The conversions below sit between BeginScene and EndScene, after projection, model view and
    // axis rotation are set up; keep that order when adding a step.
    m_gl.BeginScene();
    SetProjection();
    SetModelView();
    RotAxis();
    Pnt3 p = snapped ? *snapped : m_gl.Conv2Dto3D(x, y, origin);
    // Into the plane through the model origin that faces the viewer, whatever the depth of p.
    int wx = 0, wy = 0;
    double depth = 0;
    // Projecting to the window and back discards the depth of p. As wx and wy are integers, a
    // snapped point also ends up on a whole pixel.
    m_gl.Conv3Dto2D(&wx, &wy, &depth, &p);
    p = m_gl.Conv2Dto3D(wx, wy, origin);
    m_gl.EndScene();
    return p;
}

void CModelView::OnLButtonDownRuler(UINT, int x, int y) {
    // A snap on a line wins over the snap marker; with neither, the raw cursor position is used.
    const Pnt3* snapped = m_bSnapOnLine ? &m_ptSnap : m_bSnapMarkerShown ? &m_ptSnapMarker : nullptr;
    const Pnt3 p = RulerPoint(x, y, snapped);
    // The click count runs 0, 1, 2, 1, 2 and so on: a click after a finished measurement starts
    // the next one instead of extending it.
    if (m_nClickCount == 0 || m_nClickCount == 2) {
        m_ptMeasureP1 = p;
        m_bMeasureP1 = true;
        // Hides the old end point until the next mouse move supplies a live one.
        m_bMeasureP2 = false;
        m_nClickCount = 1;
    } else if (m_nClickCount == 1) {
        cvector<double> values;
        ComputeRulerValues(values);
        m_ptMeasureP2 = p;
        m_bMeasureP2 = true;
        m_nClickCount = 2;
        StoreMeasureLabelPoint(x, y);
        m_ptMeasureLabel.z = 0;
        if (CWyDoc* doc = GetDoc(); doc && !values.empty()) {
            // ComputeRulerValues has already divided by the mesh scale, so only the unit scale is
            // left. A distance of 100 with mesh scale 2 and unit scale 10 shows as 5.
            const CString text = FormatDisplayLength(values[0] / doc->GetUnitScale());
            if (!text.IsEmpty()) m_strLengthText = text + " ";
        }
        m_bMeasureTextValid = true;
    }
    Render();
}

// Replaces the contents of values with exactly one entry, the distance between the two ruler
// points in unscaled mesh units. Without a document, or with a scale that is not positive, it
// divides by 1.
void CModelView::ComputeRulerValues(cvector<double>& values) {
    values.clear();
    const CWyDoc* doc = GetDoc();
    const double m = doc ? doc->GetMeshScale() : 1.0;
    values.push_back((m_ptMeasureP1 - m_ptMeasureP2).GetLength() / (m > 0 ? m : 1.0));
}

// Refreshes the snap state while snapping is on, then moves the free end of the ruler to the best
// point under the cursor.
void CModelView::OnMouseMoveRuler(int x, int y) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return;
    Pnt3 vertex;
    bool haveVertex = false;
    if (doc->State().m_bSnap) {
        m_bAlignGuideAllowed = false;
        m_nHoverLine = m_EditEngine.PickCLineEndPoint(x, y);
        m_bSnapIsVertex = m_bSnapFound = m_bSnapOnLine = false;
        m_EditEngine.m_bSnapOnCrossing = false;
        qorb::CToyMesh& mesh = model->Get3DMesh();
        // A line end point under the cursor takes precedence; a mesh vertex is looked for only
        // when there is none and the cursor is over a line segment.
        if (m_nHoverLine < 0) {
            m_nHoverSegLine = m_EditEngine.PickCLineSegment(x, y);
            int face = -1;
            if (m_nHoverSegLine >= 0 &&
                m_EditEngine.PickMeshVertex(mesh, CPoint(x, y), m_EditEngine.m_pickDist, vertex, face)) {
                m_ptSnap = vertex;
                m_nSnapFace = face;
                m_bSnapIsVertex = m_bSnapFound = haveVertex = true;
            }
        } else {
            const qorb::C3DLine& line = model->GetCutLine().GetCLine(unsigned(m_nHoverLine));
            m_nHoverSpline = FitSplineOfLine(line.id);
            // A line on a hidden layer stays the hovered line but gives no snap point.
            if (doc->IsLayerShow(line.layer)) SnapToHoveredLine(x, y, line);
            m_nHoverSegLine = -1;
        }
    }
    Pnt3 live;
    if (m_bSnapOnLine) live = RulerPoint(x, y, &m_ptSnap);
    else if (m_bSnapMarkerShown) live = RulerPoint(x, y, &m_ptSnapMarker);
    else if (haveVertex) live = RulerPoint(x, y, &vertex);
    else live = RulerPoint(x, y, nullptr);
    // Only between the first and the second click does the end follow the mouse; after the second
    // click the measured line stays put.
    if (m_bMeasureP1 && m_nClickCount == 1) {
        m_ptMeasureP2 = live;
        m_bMeasureP2 = true;
    }
}

// ---- area ----

bool CModelView::OnLButtonDownArea(int x, int y) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return false;
    // A shown piece first; where there is none, a piece of a hidden layer becomes the current piece,
    // unmeasured.
    int piece = m_EditEngine.PickUnwrappedPiece(CPoint(x, y));
    if (piece < 0) piece = m_EditEngine.PickUnwrappedPiece(CPoint(x, y), true);
    // The last entry of the unwrapped meshes is not accepted as a piece: with 4 entries the valid
    // indices are 0 to 2.
    if (piece < 0 || piece > model->GetUnwrappedMeshSize() - 2) return false;
    // The selection lives in the view, in the model's current index and in the model's index list;
    // all are set together so that they name the same single piece.
    m_nSelPiece = piece;
    model->SetSelUnwrappedMeshIdx(piece);
    model->ClearSelUnwrappedMeshIdxArr();
    model->AddSelUnwrappedMeshIdx(piece);
    const qorb::CToyMesh* mesh = model->GetUnwrappedMesh(piece);
    if (mesh && doc->IsLayerShow(mesh->GetUnwrappedMeshLayerId())) {
        // The factor applies to lengths, so an area takes it twice: with 0.1, an area of 500 is
        // shown as 5.
        const double f = MeasureDisplayFactor();
        const CString text = FormatDisplayLength(mesh->Get3DArea() * f * f);
        if (!text.IsEmpty()) m_strLengthText = text;
        StoreMeasureLabelPoint(x, y);
        m_bMeasureTextValid = true;
    }
    ShowStatusMsg();
    Render();
    return true;
}

// ---- the commands ----

void CModelView::StartMeasureTool(int mode, bool clearPoints, bool clearLines) {
    // The reset comes before the new mode is stored, so it cannot overwrite it.
    ResetToolState(true);
    if (clearPoints) m_bMeasureP1 = m_bMeasureP2 = false;
    m_strLengthText.Empty();
    m_nToolMode = mode;
    if (clearLines) {
        // Selected lines, splines and link directions are emptied together, and the line links are
        // then rebuilt to match.
        m_EditEngine.m_selCLines = cvector<int>();
        m_EditEngine.m_selSplines = cvector<int>();
        m_EditEngine.m_selLinkDirs = cvector<int>();
        if (qorb::ZModel* model = GetModel()) model->GetCutLine().MakeLineLinks(true, true);
    }
    Render();
}

// The flags say what is dropped at the start: this tool keeps the ruler points, the area tool also
// keeps the line selection, the other two clear both.
void CModelView::ToggleLineLengthTool() { StartMeasureTool(TOOL_LINE_LENGTH, false, true); }
void CModelView::TogglePartialLengthTool() { StartMeasureTool(TOOL_PART_LENGTH, true, true); }
void CModelView::ToggleAreaTool() { StartMeasureTool(TOOL_AREA, false, false); }
void CModelView::ToggleRulerTool() { StartMeasureTool(TOOL_RULER, true, true); }
