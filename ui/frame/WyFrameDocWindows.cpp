// The design window's side of what its document asks of it.
#include "ui/frame/WyFrame.h"
#include "platform/Resources.h"
#include "ui/frame/ChangeSeamBoundaryDlg.h"
#include "ui/frame/X3DBiSplitterWnd.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

// Passes the document's questions and requests on to the frame, its outer splitter, its status bar
// and its 3D and 2D views. The object keeps only the frame pointer and reads the view pointers
// through it on each call, so it has no state to keep in step. Where a method calls into a view it
// tests the pointer first: without the view a request does nothing and a query answers false or
// -1.
bool CWyFrame::DocWindows::IsModelViewActive() const { return m_frame->IsModelPaneActive(); }

bool CWyFrame::DocWindows::IsPatViewActive() const { return m_frame->IsPatPaneActive(); }

void CWyFrame::DocWindows::SetModelViewActive() { m_frame->ActivateModelPane(); }

void CWyFrame::DocWindows::SetPatViewActive() { m_frame->ActivatePatPane(); }

void CWyFrame::DocWindows::ShowTextureToolbar() {
    // The command toggles the bar, so it runs only while the bar is hidden; a second call would
    // otherwise hide it again.
    if (!m_frame->IsShowTexturetoolbar()) m_frame->OnViewTexturetoolbar();
}

void CWyFrame::DocWindows::HideTextureToolbar() {
    if (m_frame->IsShowTexturetoolbar()) m_frame->OnViewTexturetoolbar();
}

void CWyFrame::DocWindows::ToggleSplitterPane(int pane) {
    // The index counts panes of the outer splitter; the nested one is not reached from here.
    if (CX3DTriSplitter* splitter = m_frame->GetTriSplitterWnd()) splitter->ToggleCollapse(pane);
}

bool CWyFrame::DocWindows::IsDeformColorShown() const {
    return m_frame->m_pModelView && m_frame->m_pModelView->m_bShowDeform;
}

bool CWyFrame::DocWindows::IsColorScaleShown() const {
    return m_frame->m_pModelView && m_frame->m_pModelView->m_bAnalysisSwitches[0];
}

void CWyFrame::DocWindows::SwitchAnalysisOff() {
    if (m_frame->m_pModelView) m_frame->m_pModelView->SwitchAnalysisOff();
}

void CWyFrame::DocWindows::ShowColorScaleDlg() {
    if (m_frame->m_pModelView) m_frame->m_pModelView->ShowColorScaleDlg();
}

void CWyFrame::DocWindows::UpdateDeformColors() {
    if (m_frame->m_pModelView) m_frame->m_pModelView->UpdateDeformColors();
}

void CWyFrame::DocWindows::PlaceBackgroundImage(int width, int height) {
    // Both views show the image they were given, whichever pane is active.
    if (m_frame->m_pModelView) m_frame->m_pModelView->PlaceBackgroundImage(width, height);
    if (m_frame->m_pPatView) m_frame->m_pPatView->PlaceBackgroundImage(width, height);
}

CGLView* CWyFrame::DocWindows::SnapshotView() const {
    // The picture of the pane the user works in.
    if (!m_frame->IsModelPaneActive() && m_frame->IsPatPaneActive()) return m_frame->m_pPatView;
    return m_frame->ModelGLView();
}

void CWyFrame::DocWindows::DestroyColorScaleDlg() {
    if (CModelView* v = m_frame->m_pModelView) {
        v->DestroyColorScaleDlg();
        v->SettleDeformationDisplay();
    }
}

int CWyFrame::DocWindows::GetPatToolMode() const {
    // -1 stands for no 2D view.
    return m_frame->m_pPatView ? m_frame->m_pPatView->GetToolMode() : -1;
}

void CWyFrame::DocWindows::HideSeamDialog() {
    CPatView* pat = m_frame->m_pPatView;
    // The dialog object can exist without a window, so both are tested; hiding keeps the dialog
    // for later use.
    if (pat && pat->seamBoundaryDlg && pat->seamBoundaryDlg->GetSafeWidget()) pat->seamBoundaryDlg->ShowWindow(SW_HIDE);
}

void CWyFrame::DocWindows::ClearPatClipboard() {
    if (m_frame->m_pPatView) m_frame->m_pPatView->Freeze2DCopyAndPaste();
}

void CWyFrame::DocWindows::InitPatRenderFlag() {
    if (m_frame->m_pPatView) m_frame->m_pPatView->InitRenderFlag();
}

bool CWyFrame::DocWindows::IsAnyLineShown(bool featureLinesToo) const {
    return m_frame->m_pPatView && m_frame->m_pPatView->IsAnyLineShown(featureLinesToo);
}

void CWyFrame::DocWindows::ShowSaved(const std::string& path) {
    // The path replaces %1 in the translated text, shown in the first pane.
    if (CStatusBar* bar = m_frame->GetStatusBar()) bar->SetPaneText(0, platform::TrArgs("已保存到 %1", path).GetString());
}
