// The line-length and partial-length tools: hover, click and the texts they leave for the overlay.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"
#include "ui/view3d/PartLengthAlongLines.h"

using qorb::_LineSegment;
using qorb::C3DLine;
using qorb::cvector;
using qorb::Pnt3;

namespace {

constexpr double kMinMeasureDistance = 0.001;  // model units between the two points of a measurement
// How near the first point must lie to a line of the second point's fit spline for that line to
// become the start of the measurement.
constexpr double kOnLineTol = 0.001;
// How near a stored crossing must lie to the clicked point for the crossing line to count; ten
// times tighter than kOnLineTol.
constexpr double kCrossingTol = 0.0001;

bool Listed(const cvector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

bool IsBaseFeature(const C3DLine& l) { return l.type == C3DLine::kBaseFeature || l.type == C3DLine::kCentral; }

// The first fit spline, in document order, whose line list holds the line id; -1 for none.
int FitSplineOf(const qorb::ZModel& model, int lineId) {
    for (int s = 0; s < model.GetFitsplineVarraySize(); ++s)
        if (model.GetOneFitSpline(s).IsClineInSplArray(lineId)) return s;
    return -1;
}

} // namespace

// Turns a length in model units into the displayed one. With a unit factor of 0.1, a length factor
// of 1 and a mesh scale of 2 the result is 0.05, so 300 model units show as 15. Without a
// document, or with a scale that is not positive, it is 1, which also avoids dividing by zero.
double CModelView::MeasureDisplayFactor() const {
    const CWyDoc* doc = GetDoc();
    if (!doc) return 1.0;
    const double m = doc->GetMeshScale();
    return m > 0 ? doc->State().m_UnitFactor * doc->State().m_LengthFactor / m : 1.0;
}

void CModelView::StoreMeasureLabelPoint(int x, int y) {
    m_ptMeasureClick = CPoint(x, y);
    if (!m_gl.Initialized()) return;
    m_gl.BeginScene();
    SetProjection();
    // The view's camera without the model rotation: the plane the texts are drawn in.
    glPushMatrix();
    // DrawLabelText sets this same camera before it draws, so the x and y found here bring the
    // text to the click; the depth is replaced there by its own.
    SetModelView();
    m_ptMeasureLabel = m_gl.Conv2Dto3D(x, y, Pnt3(0, 0, 0));
    glPopMatrix();
    m_gl.EndScene();
}

// ---- line length ----

bool CModelView::OnMouseMoveLineLength(int x, int y) {
    m_nHoverLine = m_EditEngine.PickCLineEndPoint(x, y);
    return true;
}

// Picks the line again, selects it together with its fit spline, then lets UpdateLineLengthText
// measure the selection. The refusals before the selection is touched leave the previous result
// standing.
bool CModelView::OnLButtonDownLineLength(int x, int y) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model || !m_bShowCutLines) return false;
    qorb::CSeamLine& net = model->GetCutLine();
    m_nHoverLine = m_EditEngine.PickCLineEndPoint(x, y);
    if (m_nHoverLine < 0 || unsigned(m_nHoverLine) >= net.GetCLineSize()) return false;
    const C3DLine& line = net.GetCLine(unsigned(m_nHoverLine));
    if (IsBaseFeature(line) || doc->GetCurLayerId() == -1) return false;
    // Hover and selection work with indices into the net, while splines list line ids, hence
    // line.id here.
    m_nHoverSpline = FitSplineOf(*model, line.id);
    cvector<int>& sel = m_EditEngine.m_selCLines;
    // With Shift the earlier selection stays, and since UpdateLineLengthText sums whatever is
    // selected, lines of 120 and 80 together give 200 before the display factor.
    if (!m_bShiftDown) {
        sel = cvector<int>();
        m_EditEngine.m_selLinkDirs = cvector<int>();
        m_EditEngine.m_selSplines = cvector<int>();
    }
    m_EditEngine.SelectCLineWithSpline(m_nHoverLine, m_nHoverSpline);
    if (Listed(sel, m_nHoverLine)) {
        StoreMeasureLabelPoint(x, y);
        UpdateLineLengthText();
    } else if (line.type == C3DLine::kDart || line.type == C3DLine::kTuck) {
        // A dart or a tuck is always measured alone.
        sel.clear();
        sel.push_back(net.GetClineIdBySplId(line.id));
        StoreMeasureLabelPoint(x, y);
        UpdateLineLengthText();
    } else if (line.layer != -1) {
        // A line on a layer that the selection did not take ends the click with nothing selected
        // and the text unchanged.
        sel.clear();
        return false;
    }
    ShowStatusMsg();
    Render();
    return true;
}

// Sums the lengths of the selected lines and gathers their segments, which DrawMeasureSegments
// later draws as the measured path.
void CModelView::UpdateLineLengthText() {
    qorb::ZModel* model = GetModel();
    const cvector<int>& sel = m_EditEngine.m_selCLines;
    // Leaving before the segments are cleared keeps the last path and text when the selection is
    // empty or another tool is active.
    if (!model || sel.empty() || m_nToolMode != TOOL_LINE_LENGTH) return;
    const qorb::CSeamLine& net = model->GetCutLine();
    double total = 0;
    m_MeasureSegments.clear();
    cvector<_LineSegment> segs;
    for (int i : sel) {
        // Selected indices that no longer fit the net are passed over, so they add neither length
        // nor path.
        if (i < 0 || unsigned(i) >= net.GetCLineSize()) continue;
        const C3DLine& l = net.GetCLine(unsigned(i));
        total += l.GetLength();
        if (l.GetSegmentsOfCline(segs))
            for (const _LineSegment& s : segs) m_MeasureSegments.push_back(s);
    }
    const CString text = FormatDisplayLength(total * MeasureDisplayFactor());
    if (!text.IsEmpty()) m_strLengthText = text;
    m_bMeasureTextValid = true;
}

// ---- partial length ----

int CModelView::FitSplineOfLine(int lineId) const {
    const qorb::ZModel* model = GetModel();
    return model ? FitSplineOf(*model, lineId) : -1;
}

// Needs a model, which the caller has checked, and snap flags already cleared: when nothing is
// found it returns without touching them, and that is how a miss is told.
void CModelView::SnapToHoveredLine(int x, int y, const C3DLine& line) {
    const qorb::CToyMesh& mesh = GetModel()->Get3DMesh();
    Pnt3 p;
    int face = -1, kind = -1;
    // The division points of the spline hovered at the previous move first, then the line itself.
    if (m_nHoverSpline >= 0 &&
        m_EditEngine.PickCLinePoint(mesh, x, y, m_nHoverSpline, m_EditEngine.m_pickDist, p, face, kind)) {
        // The vertex flag stays false here, so a click can take a division point over as a
        // measuring point.
        m_bSnapOnLine = m_bSnapFound = true;
    } else if (m_EditEngine.SnapToCLineOrVertex(mesh, x, y, line, m_EditEngine.m_pickDist, p, face, kind) &&
               kind >= 0) {
        // Kind 2 marks a point on the line and kind 0 a vertex; another kind from 0 up only counts
        // as found. OnLButtonDownPartLength does not take its point from a vertex snap.
        m_bSnapFound = true;
        m_bSnapOnLine = kind == 2;
        m_bSnapIsVertex = kind == 0;
    } else {
        return;
    }
    m_ptSnap = m_ptSnapMarker = p;
    m_nSnapFace = face;
    WindowOf(p, m_ptHoverMark);
}

bool CModelView::OnMouseMovePartLength(int x, int y) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    // Cleared before the early returns, so that a move without a hit cannot leave an old snap for
    // the next click to use.
    m_bSnapIsVertex = m_bSnapFound = m_bSnapOnLine = false;
    if (!doc || !model || !doc->State().m_bSnap) return true;
    m_bAlignGuideAllowed = false;
    m_nHoverLine = m_EditEngine.PickCLineEndPoint(x, y);
    m_EditEngine.m_bSnapOnCrossing = false;
    if (m_nHoverLine < 0) return true;
    const C3DLine& line = model->GetCutLine().GetCLine(unsigned(m_nHoverLine));
    if (doc->IsLayerShow(line.layer) && !IsBaseFeature(line)) SnapToHoveredLine(x, y, line);
    m_nHoverSegLine = -1;
    // Renewed only after snapping, because SnapToHoveredLine works with the spline of the previous
    // move. Division points of a newly entered spline are therefore offered from the second move
    // on.
    m_nHoverSpline = FitSplineOf(*model, line.id);
    return true;
}

// Two clicks make a measurement, and m_bMeasureP1 and m_bMeasureP2 hold the progress. The first
// click stores a point and the ids of the lines on which the second may lie; the second picks its
// line from that list and measures along it. A further click starts over.
bool CModelView::OnLButtonDownPartLength(int x, int y) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    // GetAsyncKeyState returns a negative value while the key is held down, so a click with Alt is
    // left to others.
    if (!doc || !model || GetAsyncKeyState(VK_MENU) < 0) return false;
    qorb::CSeamLine& net = model->GetCutLine();
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    const CPoint at(x, y);
    int face = m_EditEngine.PickModelFace(at, true, 0.001);
    cvector<int>& ends = m_EditEngine.m_selCtrlPtIds;
    cvector<int> picked;
    if (m_bShowCtrlPoints && m_bShowCutLines && m_EditEngine.PickSplineCtrlPoint(x, y, picked, true) &&
        !picked.empty()) {
        // A non-empty list makes both clicks look at all shown lines under the cursor instead of
        // the hovered line alone.
        if (std::none_of(picked.begin(), picked.end(), [&](int id) { return Listed(ends, id); })) ends = picked;
    } else {
        ends.clear();
    }
    // While the marker is shown the face found by hovering decides, whatever the pick under the
    // cursor gave.
    if (m_bSnapMarkerShown) face = m_nSnapFace;
    const C3DLine* hovered =
        m_nHoverLine >= 0 && unsigned(m_nHoverLine) < net.GetCLineSize() ? &net.GetCLine(unsigned(m_nHoverLine)) : nullptr;
    // The lines under the click whose layer is shown (boundary lines left out).
    auto linesUnderClick = [&]() {
        cvector<int> under, shown;
        m_EditEngine.PickCLines(x, y, under, false);
        for (int i : under)
            if (doc->IsLayerShow(net.GetCLine(unsigned(i)).layer)) shown.push_back(i);
        return shown;
    };
    // The hovered point replaces the click's own snap only when it is neither a vertex nor a
    // crossing.
    const bool hoverTarget = m_bSnapFound && !m_bSnapIsVertex && !m_EditEngine.m_bSnapOnCrossing;
    if (face >= 0 && hovered && !IsBaseFeature(*hovered) && doc->IsLayerShow(hovered->layer)) {
        if (m_bMeasureP1 && m_bMeasureP2) m_bMeasureP1 = m_bMeasureP2 = false;
        if (!m_bMeasureP1) {
            // The first point.
            m_PartLengthLines.clear();
            m_nMeasureLine2 = -1;
            m_MeasureSegments.clear();
            m_nMeasureLine1 = hovered->id;
            int f = -1;
            // If the snap fails, m_bMeasureP1 stays false and the next click is again a first one.
            if (m_EditEngine.SnapToCLine(mesh, x, y, *hovered, m_EditEngine.m_pickDist, m_ptMeasureP1, f)) {
                if (hoverTarget) m_ptMeasureP1 = m_ptSnap;
                m_nSegStartFace = f;
                m_bMeasureP1 = true;
                auto add = [&](int id) {
                    if (!Listed(m_PartLengthLines, id)) m_PartLengthLines.push_back(id);
                };
                // A line of a fit spline brings in all lines of that spline, so that the second
                // point may lie on another of them.
                auto addSplineOf = [&](const C3DLine& l) {
                    const int s = FitSplineOf(*model, l.id);
                    if (s < 0) return add(l.id);
                    for (int id : model->GetOneFitSpline(s).m_ClineIds) m_PartLengthLines.push_back(id);
                };
                if (!ends.empty()) {
                    for (int i : linesUnderClick()) addSplineOf(net.GetCLine(unsigned(i)));
                    cvector<int> under;
                    m_EditEngine.PickCLines(x, y, under, false);
                    for (int i : under)
                        if (net.GetCLine(unsigned(i)).layer == doc->GetCurLayerId()) add(net.GetCLine(unsigned(i)).id);
                } else {
                    addSplineOf(*hovered);
                    add(hovered->id);
                    // At a crossing the measurement may go on along the other line, so lines
                    // meeting this one at the first point are listed too. The two arrays run in
                    // parallel, and the loop stops at the shorter.
                    if (m_EditEngine.m_bSnapOnCrossing)
                        for (unsigned k = 0; k < hovered->interp.size() && k < hovered->interClineIds.size(); ++k)
                            if ((hovered->interp[k] - m_ptMeasureP1).GetLength() <= kCrossingTol)
                                add(hovered->interClineIds[k]);
                }
            }
        } else if (!m_bMeasureP2) {
            // The second point.
            int f = -1;
            const bool snapped =
                m_EditEngine.SnapToCLine(mesh, x, y, *hovered, m_EditEngine.m_pickDist, m_ptMeasureP2, f);
            const C3DLine* second = nullptr;
            if (!ends.empty()) {
                for (int i : linesUnderClick())
                    if (Listed(m_PartLengthLines, net.GetCLine(unsigned(i)).id)) {
                        second = &net.GetCLine(unsigned(i));
                        break;
                    }
            } else {
                // The second point must lie on a line listed by the first click; otherwise second
                // stays null and the measurement is abandoned.
                if (Listed(m_PartLengthLines, hovered->id)) second = hovered;
                if (m_EditEngine.m_bSnapOnCrossing)
                    for (unsigned k = 0; k < hovered->interp.size() && k < hovered->interClineIds.size(); ++k)
                        if ((hovered->interp[k] - m_ptMeasureP2).GetLength() <= kCrossingTol &&
                            Listed(m_PartLengthLines, hovered->interClineIds[k]))
                            if (const C3DLine* c = net.GetCLineById(hovered->interClineIds[k])) second = c;
            }
            auto abandon = [&]() {
                m_bMeasureP1 = m_bMeasureP2 = false;
                m_nMeasureLine1 = m_nMeasureLine2 = -1;
                m_PartLengthLines.clear();
                ShowStatusMsg();
                return false;
            };
            if (!second) return abandon();
            // Points this close give no length. The first point is kept, so the next click is
            // tried as the second one again.
            if ((m_ptMeasureP1 - m_ptMeasureP2).GetLength() < kMinMeasureDistance) {
                ShowStatusMsg();
                return false;
            }
            if (!snapped) {
                m_bMeasureP1 = false;
            } else {
                if (hoverTarget) m_ptMeasureP2 = m_ptSnap;
                m_nLastFace = f;
                m_bMeasureP2 = true;
                m_bMeasureTextValid = true;
                m_nMeasureLine2 = second->id;
                const int s = FitSplineOf(*model, second->id);
                if (s >= 0) {
                    const qorb::C3DSpline& spl = model->GetOneFitSpline(s);
                    for (int id : spl.m_ClineIds)
                        if (const C3DLine* l = net.GetCLineById(id); l && l->IsPtIn(m_ptMeasureP1, kOnLineTol)) {
                            m_nMeasureLine1 = id;
                            break;
                        }
                    m_PartLengthLines.erase(std::remove_if(m_PartLengthLines.begin(), m_PartLengthLines.end(),
                                                           [&](int id) { return !spl.IsClineInSplArray(id); }),
                                            m_PartLengthLines.end());
                } else {
                    // Without a fit spline both points are measured on the one line of the second
                    // click.
                    m_nMeasureLine1 = m_nMeasureLine2;
                }
                const double factor = MeasureDisplayFactor();
                double length = 0;
                // The length comes back with the display factor already applied, so it is
                // formatted as it is; the segments are filled for the overlay.
                if (!GetPartLengthAlongLines(net, m_ptMeasureP1, m_ptMeasureP2, m_nMeasureLine1, m_nMeasureLine2,
                                             m_PartLengthLines, factor, m_MeasureSegments, length)) {
                    m_EditEngine.m_selCLines.clear();
                    return abandon();
                }
                StoreMeasureLabelPoint(x, y);
                // With a closed fit spline the rest of the loop follows in parentheses.
                int loop = -1;
                if (!m_PartLengthLines.empty())
                    for (int k = 0; k < model->GetFitsplineVarraySize() && loop < 0; ++k)
                        if (model->GetOneFitSpline(k).GetMode() == 4 &&
                            model->GetOneFitSpline(k).IsClineInSplArray(m_PartLengthLines[0]))
                            loop = k;
                const CString a = FormatDisplayLength(length);
                if (!a.IsEmpty()) {
                    if (loop >= 0) {
                        // The line lengths are in model units and need the factor before the
                        // measured part is taken off. A loop of 500 units at a factor of 0.1 is
                        // 50, so a part of 18 leaves 32 in the parentheses.
                        double full = 0;
                        for (int id : model->GetOneFitSpline(loop).m_ClineIds)
                            if (const C3DLine* l = net.GetCLineById(id)) full += l->GetLength();
                        m_strLengthText = a + " (" + FormatDisplayLength(full * factor - length) + ")";
                    } else {
                        m_strLengthText = a + " ";
                    }
                }
                m_EditEngine.m_selCLines.clear();
                Render();
            }
        }
    }
    // Control points picked for this click must not steer how the next one gathers its lines.
    ends.clear();
    if (m_bMeasureP1 && m_bMeasureP2) Render();
    ShowStatusMsg();
    return true;
}
