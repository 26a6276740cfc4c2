// Undo and redo in the 3D view: first a step of the drawing in progress (a curve point, or the start of
// the last straight line), then the design's one history; and the view's answers to the frame (undo,
// notch and measuring availability), the layer dialog and the document (the window corners).
#include <GL/gl.h>

#include "model/ZModel.h"
#include "platform/CmdTarget.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

using qorb::C3DLine;
using qorb::Pnt3;

namespace {

constexpr double kDefaultHalfWidth = 400.0;

} // namespace

void CModelView::UnDo() {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return;
    if (m_nToolMode == TOOL_CURVE) {
        const unsigned n = m_CurvePoints.size();
        if (n == 0) {
            m_AcceptedPoints.clear();
            m_AcceptedFaces.clear();
            m_nLastCtrlPt = -1;
            m_nToolMode = TOOL_NONE;
            m_nClickCount = 0;
            m_bFirstPoint = true;
            Render();
        } else if (n == 1) {
            m_CurvePoints.clear();
            m_CurveFaces.clear();
            m_ptLastClicked = m_ptLastPoint = Pnt3(0, 0, 0);
            m_nLastFace = -1;
            --m_nLastCtrlPt;
            m_nClickCount = 0;
            m_bFirstPoint = true;
            Render();
            return;
        } else {
            m_CurvePoints.pop_back();
            m_CurveFaces.pop_back();
            m_ptLastClicked = m_ptLastPoint = m_CurvePoints.back();
            m_nLastFace = m_CurveFaces.back();
            --m_nClickCount;
            if (m_CurvePoints.size() == 1) {
                m_ptSegStart = m_ptLastPoint;
                m_nSegStartFace = m_nLastFace;
                if (m_bShowLengthWhileMoving) {
                    m_ptLengthAnchor = m_ptLastPoint;
                    m_nLengthAnchorFace = m_nLastFace;
                    m_strLengthText.Empty();
                    if (m_nLengthEndFace != -1 &&
                        BuildPreviewSegment(m_ptLengthAnchor, m_nLengthAnchorFace, m_ptLengthEnd, m_nLengthEndFace,
                                            m_PreviewLine))
                        m_strLengthText = FormatDisplayLength(ToDisplayLength(m_PreviewLine.GetLength()));
                }
            }
            --m_nLastCtrlPt;
            Render();
            return;
        }
    }
    m_nHoverLine = m_nHoverSpline = -1;
    qorb::CSeamLine& net = model->GetCutLine();
    if (m_nToolMode == TOOL_LINE) {
        // Without cut lines the history still has the design's other steps: they are undone as
        // from any other mode.
        if (net.GetCLineSize() > 0) {
            const double last = ToDisplayLength(net.GetCLine(net.GetCLineSize() - 1).GetLength());
            if (m_nClickCount == 1) {
                m_nClickCount = 0;
                m_ptLastClicked = m_ptLastPoint = Pnt3(0, 0, 0);
                m_bFirstPoint = true;
                if (m_bShowLengthWhileMoving) m_bLengthTextShown = false;
                Render();
                return;
            }
            if (m_nClickCount == 0) {
                m_nToolMode = TOOL_NONE;
            } else {
                const int layer = doc->GetCurLayerId();
                int found = -1;
                for (int i = int(net.GetCLineSize()) - 1; i >= 0 && found < 0; --i) {
                    const C3DLine& l = net.GetCLine(unsigned(i));
                    if (l.type == C3DLine::kCuttingLine && l.layer == layer) found = i;
                }
                if (found >= 0) {
                    const C3DLine& l = net.GetCLine(unsigned(found));
                    m_ptLastClicked = m_ptLastPoint = l.cpt[0];
                    m_nLastFace = l.cf[0];
                    --m_nClickCount;
                    if (m_bShowLengthWhileMoving) {
                        --m_nLengthSegments;
                        m_dDrawnLength -= last;
                        m_ptLengthAnchor = m_ptLastPoint;
                        m_nLengthAnchorFace = m_nLastFace;
                        if (m_nLengthSegments <= 0) m_dDrawnLength = 0;
                        if (BuildPreviewSegment(m_ptLengthAnchor, m_nLengthAnchorFace, m_ptLengthEnd, m_nLengthEndFace,
                                                m_PreviewLine)) {
                            const double seg = ToDisplayLength(m_PreviewLine.GetLength());
                            m_strLengthText = m_nLengthSegments <= 0 || m_dDrawnLength < 0.00001
                                                  ? FormatDisplayLength(seg)
                                                  : FormatDisplayLength(seg) + " / " +
                                                        FormatDisplayLength(seg + m_dDrawnLength);
                        }
                    }
                } else {
                    m_bFirstPoint = true;
                    m_nClickCount = 0;
                }
            }
        } else {
            m_nToolMode = TOOL_NONE;
        }
    } else if (!IsViewNavMode()) {
        m_nToolMode = TOOL_NONE;
    }
    if (m_EditEngine.m_undo.CanUndo()) {
        ClearSelection();
        m_bSnapFound = false;
        m_EditEngine.UnDo();
        InvalidateSurface();  // a step may have changed the shown faces
        net.SetLinesChangedFlag();
        UpdateLayoutPatterns();
        doc->UpdateAllViews(this);
    }
    m_nClickCount = 0;
    Render();
}

void CModelView::ReDo() {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return;
    if (m_nToolMode == TOOL_CURVE) {
        if (m_AcceptedPoints.empty()) {
            m_nToolMode = TOOL_NONE;
            m_CurvePoints.clear();
            m_CurveFaces.clear();
            m_nClickCount = 0;
        } else {
            ++m_nLastCtrlPt;
            if (m_nLastCtrlPt >= 0 && unsigned(m_nLastCtrlPt) < m_AcceptedPoints.size() &&
                m_AcceptedPoints.size() == m_AcceptedFaces.size()) {
                m_CurvePoints.push_back(m_AcceptedPoints[unsigned(m_nLastCtrlPt)]);
                m_CurveFaces.push_back(m_AcceptedFaces[unsigned(m_nLastCtrlPt)]);
                m_ptLastClicked = m_ptLastPoint = m_CurvePoints.back();
                m_nLastFace = m_CurveFaces.back();
                if (m_CurvePoints.size() == 1) {
                    m_ptSegStart = m_ptLastPoint;
                    m_nSegStartFace = m_nLastFace;
                    if (m_bShowLengthWhileMoving) {
                        m_ptLengthAnchor = m_ptLastPoint;
                        m_nLengthAnchorFace = m_nLastFace;
                        m_strLengthText.Empty();
                        if (m_nLengthEndFace != -1 &&
                            BuildPreviewSegment(m_ptLengthAnchor, m_nLengthAnchorFace, m_ptLengthEnd, m_nLengthEndFace,
                                                m_PreviewLine))
                            m_strLengthText = FormatDisplayLength(ToDisplayLength(m_PreviewLine.GetLength()));
                    }
                }
                m_nClickCount = int(m_CurvePoints.size());
                m_bFirstPoint = false;
                Render();
                return;
            }
            m_CurvePoints.clear();
            m_CurveFaces.clear();
            m_ptLastClicked = Pnt3(0, 0, 0);
            m_bFirstPoint = true;
            m_nClickCount = 0;
        }
    }
    if (m_EditEngine.m_undo.CanRedo()) {
        ClearSelection();
        model->ClearSelUnwrappedMeshIdxArr();
        model->SetSelUnwrappedMeshIdx(-1);
        m_EditEngine.ReDo();
        InvalidateSurface();  // a step may have changed the shown faces
        model->GetCutLine().SetLinesChangedFlag();
        UpdateLayoutPatterns();
        doc->UpdateAllViews(this);
    }
    m_nClickCount = 0;
    const qorb::CSeamLine& net = model->GetCutLine();
    if (m_nToolMode == TOOL_LINE && net.GetCLineSize() > 0) {
        const C3DLine& l = net.GetCLine(net.GetCLineSize() - 1);
        m_ptLastClicked = m_ptLastPoint = l.cpt[1];
        m_nLastFace = l.cf[1];
    }
    if (!IsViewNavMode()) m_nToolMode = TOOL_NONE;
    Render();
}

// ---- availability ----

bool CModelView::IsUndoAvailable() const {
    if (m_nToolMode == TOOL_CURVE && !m_CurvePoints.empty() && m_nLastCtrlPt >= 0) return true;
    return m_EditEngine.m_undo.CanUndo();
}

bool CModelView::IsRedoAvailable() const {
    if (m_nToolMode == TOOL_CURVE && !m_CurvePoints.empty() && m_nLastCtrlPt + 1 < int(m_AcceptedPoints.size()))
        return true;
    return m_EditEngine.m_undo.CanRedo();
}

void CModelView::CanDrawNotch(CCmdUI* pCmdUI) {
    if (!m_bShowNotches) {
        if (m_nToolMode == TOOL_NOTCH) m_nToolMode = TOOL_NONE;
        pCmdUI->Enable(FALSE);
        pCmdUI->SetCheck(0);
        return;
    }
    CWyDoc* doc = GetDoc();
    const qorb::ZModel* model = GetModel();
    if (!doc || !model || !doc->IsLayerShow(doc->GetCurLayerId()) || model->GetUnwrappedMeshSize() <= 1) {
        pCmdUI->Enable(FALSE);
        pCmdUI->SetCheck(0);
        return;
    }
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_nToolMode == TOOL_NOTCH ? 1 : 0);
}

namespace {

bool HasMeasurableLine(const CWyDoc* doc, const qorb::ZModel* model, bool boundaryCounts) {
    if (!doc || !model) return false;
    const qorb::CSeamLine& net = model->GetCutLine();
    if (net.GetCLineSize() == 0 || !doc->IsLayerShow(doc->GetCurLayerId())) return false;
    for (const C3DLine& l : net.clines) {
        switch (l.type) {
        case 0: case 1: case 4: case 5: case 8: return true;
        case 2:
            if (boundaryCounts) return true;
            break;
        default: break;
        }
    }
    return false;
}

} // namespace

bool CModelView::CanMeasureLineLength() const { return HasMeasurableLine(GetDoc(), GetModel(), m_bShowBoundary); }

bool CModelView::CanMeasurePartialLength() const { return HasMeasurableLine(GetDoc(), GetModel(), false); }

bool CModelView::CanMeasureArea() const {
    const qorb::ZModel* model = GetModel();
    return model && model->GetUnwrappedMeshSize() > 1;
}

bool CModelView::IsLayerHasCutLines(int layer) const {
    const qorb::ZModel* model = GetModel();
    return model && model->GetCutLine().IsLayerHasCLines(layer);
}

void CModelView::FitViewToScale() {
    CWyDoc* doc = GetDoc();
    if (!doc || !m_gl.Initialized()) return;
    BuildScene();
    SetViewSize(kDefaultHalfWidth);
    m_gl.BeginScene();
    SetProjection();
    SetModelView();
    RotAxis();
    const Pnt3 origin(0, 0, 0);
    doc->State().m_ViewCorner[0] = m_gl.Conv2Dto3D(0, 0, origin);
    doc->State().m_ViewCorner[1] = m_gl.Conv2Dto3D(m_gl.Width(), m_gl.Height(), origin);
    m_gl.EndScene();
}
