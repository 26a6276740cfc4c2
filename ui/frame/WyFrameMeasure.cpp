// The measurement menu and toolbar of the design window for the 3D view: each command starts its
// tool in the 3D view, or leaves it when it already runs; the update handlers enable and check them.
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/WyFrame.h"
#include "ui/view3d/ModelView.h"

namespace {

// The command of a measuring tool given to the active 3D view.
void GiveMeasureCommand(CModelView* view, bool active, int mode, void (CModelView::*start)()) {
    if (!view || !active) return;  // no 2D view with measuring tools of its own yet
    const bool running = view->GetToolMode() == mode;
    view->ResetToolState(true);
    if (!running) (view->*start)();
    view->ShowStatusMsg();
}

// Enabled with a design model and the 3D view active; the readiness test, the shown current layer and,
// for the length tools, the shown cut lines decide the rest. The check mark follows the running tool.
void UpdateMeasureCommand(CCmdUI* pCmdUI, CModelView* view, bool active, CWyDoc* doc, int mode, bool ready,
                          bool needsCutLines) {
    const bool enabled = doc && doc->GetModel() && view && active && ready &&
                         doc->IsLayerShow(doc->GetCurLayerId()) && (!needsCutLines || view->m_bShowCutLines);
    pCmdUI->Enable(enabled);
    pCmdUI->SetCheck(enabled && view->GetToolMode() == mode ? 1 : 0);
}

} // namespace

void CWyFrame::OnMeasureLineLength() {
    GiveMeasureCommand(m_pModelView, IsModelPaneActive(), TOOL_LINE_LENGTH, &CModelView::ToggleLineLengthTool);
}

void CWyFrame::OnMeasurePatialLength() {
    GiveMeasureCommand(m_pModelView, IsModelPaneActive(), TOOL_PART_LENGTH, &CModelView::TogglePartialLengthTool);
}

void CWyFrame::OnMeasureArea() {
    GiveMeasureCommand(m_pModelView, IsModelPaneActive(), TOOL_AREA, &CModelView::ToggleAreaTool);
}

void CWyFrame::OnMeasureRuler() {
    GiveMeasureCommand(m_pModelView, IsModelPaneActive(), TOOL_RULER, &CModelView::ToggleRulerTool);
}

void CWyFrame::OnUpdateMeasureLineLength(CCmdUI* pCmdUI) {
    CModelView* v = m_pModelView;
    UpdateMeasureCommand(pCmdUI, v, IsModelPaneActive(), m_pDoc, TOOL_LINE_LENGTH, v && v->CanMeasureLineLength(), true);
}

void CWyFrame::OnUpdateMeasurePatialLength(CCmdUI* pCmdUI) {
    CModelView* v = m_pModelView;
    UpdateMeasureCommand(pCmdUI, v, IsModelPaneActive(), m_pDoc, TOOL_PART_LENGTH, v && v->CanMeasurePartialLength(),
                         true);
}

void CWyFrame::OnUpdateMeasureArea(CCmdUI* pCmdUI) {
    CModelView* v = m_pModelView;
    UpdateMeasureCommand(pCmdUI, v, IsModelPaneActive(), m_pDoc, TOOL_AREA, v && v->CanMeasureArea(), false);
}

void CWyFrame::OnUpdateMeasureRuler(CCmdUI* pCmdUI) {
    UpdateMeasureCommand(pCmdUI, m_pModelView, IsModelPaneActive(), m_pDoc, TOOL_RULER, true, false);
}
