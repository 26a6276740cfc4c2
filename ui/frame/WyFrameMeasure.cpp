// The measurement menu and toolbar of the design window: each command starts its tool in the active
// pane's view, or leaves it when it already runs; the update handlers enable the items for the active
// pane and check the running tool. While the 2D view shows the layout result or the seam chart every
// measuring item but the ruler is off.
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/CmdUIStates.h"
#include "ui/frame/WyFrame.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

// The command of a measuring tool given to the active 3D view: the running tool always ends, and the
// command's own tool starts unless it was the one running.
void GiveMeasureCommand(CModelView* view, bool active, int mode, void (CModelView::*start)()) {
    if (!view || !active) return;
    const bool running = view->GetToolMode() == mode;
    view->ResetToolState(true);
    if (!running) (view->*start)();
    view->ShowStatusMsg();
}

// The same in the active 2D view: the running tool ends through FreezePatEditing.
void GiveMeasureCommand(CPatView* view, bool active, int mode, void (CPatView::*start)()) {
    if (!view || !active) return;
    const bool running = view->GetToolMode() == mode;
    view->FreezePatEditing(true, true);
    if (!running) (view->*start)();
    view->ShowStatusMsg();
}

void EnableCheckedWhileRunning(CCmdUI* pCmdUI, bool enabled, bool running) {
    EnableChecked(pCmdUI, enabled, enabled && running);
}

bool LayerShown(const CWyDoc& doc) { return doc.IsLayerShow(doc.GetCurLayerId()); }

int SelectedCount(CWyDoc& doc) { return int(doc.GetModel()->GetSelUnwrappedMeshIdxArr().size()); }

// The rule the line-length and partial-length items share: in the 3D pane only with the cut lines
// shown; in the 2D pane with the lines shown, at most one piece selected and a line to measure.
void UpdateLengthCommand(CCmdUI* pCmdUI, CWyFrame& f, int mode3D, int mode2D, bool (CModelView::*test)() const) {
    CWyDoc* doc = f.GetDocument();
    if (f.IsPatBlocked() || !doc || !doc->GetModel()) return Off(pCmdUI);
    if (f.IsModelPaneActive()) {
        CModelView* view = f.m_pModelView;
        if (!view->m_bShowCutLines) return Off(pCmdUI);
        return EnableCheckedWhileRunning(pCmdUI, (view->*test)() && LayerShown(*doc), view->GetToolMode() == mode3D);
    }
    if (!f.IsPatPaneActive()) return Off(pCmdUI);
    const CPatView& view = *f.m_pPatView;
    if (!view.showSplines || SelectedCount(*doc) > 1 || doc->State().m_EditPieces.empty()) return Off(pCmdUI);
    EnableCheckedWhileRunning(pCmdUI, view.IsEnableMeasure() && LayerShown(*doc) && doc->IsAnyLineExist(false),
                              view.GetToolMode() == mode2D);
}

} // namespace

void CWyFrame::OnMeasureLineLength() {
    GiveMeasureCommand(m_pModelView, IsModelPaneActive(), TOOL_LINE_LENGTH, &CModelView::ToggleLineLengthTool);
    GiveMeasureCommand(m_pPatView, !IsModelPaneActive() && IsPatPaneActive(), 12, &CPatView::InitMeasureLengthOfLine);
}

void CWyFrame::OnMeasurePatialLength() {
    // The toggle starts a new measurement: both measuring points go.
    GiveMeasureCommand(m_pModelView, IsModelPaneActive(), TOOL_PART_LENGTH, &CModelView::TogglePartialLengthTool);
    GiveMeasureCommand(m_pPatView, !IsModelPaneActive() && IsPatPaneActive(), 11, &CPatView::InitMeasureLenPartialSpl);
}

void CWyFrame::OnMeasureArea() {
    GiveMeasureCommand(m_pModelView, IsModelPaneActive(), TOOL_AREA, &CModelView::ToggleAreaTool);
    GiveMeasureCommand(m_pPatView, !IsModelPaneActive() && IsPatPaneActive(), 13, &CPatView::InitMeasureArea);
}

void CWyFrame::OnMeasureRuler() {
    GiveMeasureCommand(m_pModelView, IsModelPaneActive(), TOOL_RULER, &CModelView::ToggleRulerTool);
    GiveMeasureCommand(m_pPatView, !IsModelPaneActive() && IsPatPaneActive(), 30, &CPatView::InitMeasureRuler);
}

void CWyFrame::OnUpdateMeasureLineLength(CCmdUI* pCmdUI) {
    UpdateLengthCommand(pCmdUI, *this, TOOL_LINE_LENGTH, 12, &CModelView::CanMeasureLineLength);
}

void CWyFrame::OnUpdateMeasurePartialLength(CCmdUI* pCmdUI) {
    UpdateLengthCommand(pCmdUI, *this, TOOL_PART_LENGTH, 11, &CModelView::CanMeasurePartialLength);
}

void CWyFrame::OnUpdateMeasureArea(CCmdUI* pCmdUI) {
    if (IsPatBlocked() || !m_pDoc || !m_pDoc->GetModel()) return Off(pCmdUI);
    if (IsModelPaneActive())
        return EnableCheckedWhileRunning(pCmdUI, m_pModelView->CanMeasureArea() && LayerShown(*m_pDoc),
                                         m_pModelView->GetToolMode() == TOOL_AREA);
    if (!IsPatPaneActive() || m_pDoc->State().m_EditPieces.empty()) return Off(pCmdUI);
    EnableCheckedWhileRunning(pCmdUI, m_pPatView->IsEnableMeasure() && LayerShown(*m_pDoc) && SelectedCount(*m_pDoc) <= 1,
                              m_pPatView->GetToolMode() == 13);
}

// The one measuring item that stays on while the 2D view shows the layout or the seam chart.
void CWyFrame::OnUpdateMeasureRuler(CCmdUI* pCmdUI) {
    if (!m_pDoc || !m_pDoc->GetModel()) return Off(pCmdUI);
    if (IsModelPaneActive())
        return EnableCheckedWhileRunning(pCmdUI, LayerShown(*m_pDoc), m_pModelView->GetToolMode() == TOOL_RULER);
    if (!IsPatPaneActive() || m_pDoc->State().m_EditPieces.empty()) return Off(pCmdUI);
    EnableCheckedWhileRunning(pCmdUI, LayerShown(*m_pDoc) && m_pDoc->GetUnwrappedMeshSize() > 1 && SelectedCount(*m_pDoc) <= 1,
                              m_pPatView->GetToolMode() == 30);
}
