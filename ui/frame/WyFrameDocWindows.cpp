// The design window's side of what its document asks of it. The 3D view has no deformation-colour
// display and no colour-scale window yet, and there is no 2D view: those answer "not shown" and
// "no tool", so the document's follow-ups of them do nothing.
#include "ui/frame/WyFrame.h"
#include "ui/view3d/ModelView.h"

bool CWyFrame::DocWindows::IsModelViewActive() const { return m_frame->IsModelPaneActive(); }

bool CWyFrame::DocWindows::IsPatViewActive() const { return m_frame->IsPatPaneActive(); }

void CWyFrame::DocWindows::SetModelViewActive() { m_frame->ActivateModelPane(); }

void CWyFrame::DocWindows::SetPatViewActive() { m_frame->ActivatePatPane(); }

void CWyFrame::DocWindows::ShowTextureToolbar() {
    if (!m_frame->IsShowTexturetoolbar()) m_frame->OnViewTexturetoolbar();
}

bool CWyFrame::DocWindows::IsDeformColorShown() const { return false; }

bool CWyFrame::DocWindows::IsColorScaleShown() const { return false; }

void CWyFrame::DocWindows::SwitchAnalysisOff() {}

void CWyFrame::DocWindows::ShowColorScaleDlg() {}

void CWyFrame::DocWindows::UpdateDeformColors() {}

void CWyFrame::DocWindows::DestroyColorScaleDlg() {
    if (m_frame->m_pModelView) m_frame->m_pModelView->DestroyColorScaleDlg();
}

int CWyFrame::DocWindows::GetPatToolMode() const { return 0; }

void CWyFrame::DocWindows::HideSeamDialog() {}
