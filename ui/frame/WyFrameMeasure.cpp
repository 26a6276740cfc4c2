// The measurement menu and toolbar of the design window: each command starts its tool in the active
// pane's view, or leaves it when it already runs; the update handlers enable the items for the active
// pane and check the running tool. The 2D branches come with the 2D view.
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/WyFrame.h"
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

void Off(CCmdUI* pCmdUI) {
    pCmdUI->Enable(FALSE);
    pCmdUI->SetCheck(0);
}

void EnableChecked(CCmdUI* pCmdUI, bool enabled, bool running) {
    pCmdUI->Enable(enabled);
    pCmdUI->SetCheck(enabled && running ? 1 : 0);
}

bool LayerShown(const CWyDoc& doc) { return doc.IsLayerShow(doc.GetCurLayerId()); }

// The rule the line-length and partial-length items share: only with the cut lines shown.
void UpdateLengthCommand(CCmdUI* pCmdUI, CModelView* view, bool active, CWyDoc* doc, int mode, bool (CModelView::*test)() const) {
    if (!doc || !doc->GetModel() || !view || !active || !view->m_bShowCutLines) return Off(pCmdUI);
    EnableChecked(pCmdUI, (view->*test)() && LayerShown(*doc), view->GetToolMode() == mode);
}

} // namespace

void CWyFrame::OnMeasureLineLength() {
    GiveMeasureCommand(m_pModelView, IsModelPaneActive(), TOOL_LINE_LENGTH, &CModelView::ToggleLineLengthTool);
}

void CWyFrame::OnMeasurePatialLength() {
    // The toggle starts a new measurement: both measuring points go.
    GiveMeasureCommand(m_pModelView, IsModelPaneActive(), TOOL_PART_LENGTH, &CModelView::TogglePartialLengthTool);
}

void CWyFrame::OnMeasureArea() {
    GiveMeasureCommand(m_pModelView, IsModelPaneActive(), TOOL_AREA, &CModelView::ToggleAreaTool);
}

void CWyFrame::OnMeasureRuler() {
    GiveMeasureCommand(m_pModelView, IsModelPaneActive(), TOOL_RULER, &CModelView::ToggleRulerTool);
}

void CWyFrame::OnUpdateMeasureLineLength(CCmdUI* pCmdUI) {
    UpdateLengthCommand(pCmdUI, m_pModelView, IsModelPaneActive(), m_pDoc, TOOL_LINE_LENGTH,
                        &CModelView::CanMeasureLineLength);
}

void CWyFrame::OnUpdateMeasurePartialLength(CCmdUI* pCmdUI) {
    UpdateLengthCommand(pCmdUI, m_pModelView, IsModelPaneActive(), m_pDoc, TOOL_PART_LENGTH,
                        &CModelView::CanMeasurePartialLength);
}

void CWyFrame::OnUpdateMeasureArea(CCmdUI* pCmdUI) {
    if (!m_pDoc || !m_pDoc->GetModel() || !IsModelPaneActive()) return Off(pCmdUI);
    EnableChecked(pCmdUI, m_pModelView->CanMeasureArea() && LayerShown(*m_pDoc), m_pModelView->GetToolMode() == TOOL_AREA);
}

void CWyFrame::OnUpdateMeasureRuler(CCmdUI* pCmdUI) {
    if (!m_pDoc || !m_pDoc->GetModel() || !IsModelPaneActive()) return Off(pCmdUI);
    EnableChecked(pCmdUI, LayerShown(*m_pDoc), m_pModelView->GetToolMode() == TOOL_RULER);
}
