// The design window's layout, seam-chart and new-piece commands. They act whichever pane is active:
// the seam charts and new pieces on the 2D view, sending pieces and the layout calculation through
// the layout view.
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/CloseDlg.h"
#include "ui/frame/LayoutDlg.h"
#include "ui/frame/LayoutView.h"
#include "ui/frame/WyFrame.h"
#include "ui/view2d/PatView.h"

namespace {

// An open seam chart or layout display ends first.
void EndChartOrLayout(CPatView& view) {
    if (view.seamChartDlg) view.seamChartDlg->OnFinish();
    if (view.layoutDlg) view.layoutDlg->OnCloseLayout();
}

}  // namespace

void CWyFrame::OnSeamchart() {
    if (!m_pPatView) return;
    EndChartOrLayout(*m_pPatView);
    m_pPatView->PressAtCorner();
    m_pPatView->CreateSeamChart();
}

void CWyFrame::OnSeamRelationchart() {
    if (!m_pPatView || !m_pDoc) return;
    EndChartOrLayout(*m_pPatView);
    // "完成" gives the chart back as it was before this one.
    if (qorb::ZModel* model = m_pDoc->GetModel()) {
        m_pDoc->State().m_SeamChartBackup = model->m_SmctPatterns;
        m_pDoc->State().m_bSeamChartBackupValid = true;
    }
    m_pPatView->showPaperGrid = false;
    m_pPatView->PressAtCorner();
    m_pPatView->CreateSeamChart();
}

void CWyFrame::OnUpdateSeamchart(CCmdUI* pCmdUI) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    pCmdUI->Enable(model && model->GetPatternCount() > 1);
}

void CWyFrame::OnTolayoutView() {
    if (m_pPatView) m_pPatView->OnTolayoutView();
}

void CWyFrame::OnUpdateTolayoutView(CCmdUI* pCmdUI) {
    if (m_pPatView && IsPatPaneActive()) m_pPatView->OnUpdateTolayoutView(pCmdUI);
    else pCmdUI->Enable(FALSE);
}

void CWyFrame::OnToPattern() {
    if (m_pLayoutView) m_pLayoutView->OnToPattern();
}

void CWyFrame::OnUpdateToPattern(CCmdUI* pCmdUI) {
    if (m_pLayoutView && m_pLayoutView->IsActive()) m_pLayoutView->OnUpdateToPattern(pCmdUI);
    else pCmdUI->Enable(FALSE);
}

void CWyFrame::OnLayout() {
    if (m_pLayoutView) m_pLayoutView->OnLayout();
}

void CWyFrame::OnUpdateLayout(CCmdUI* pCmdUI) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    const bool blocked = m_pPatView && m_pPatView->IsBlocked();
    pCmdUI->Enable(model && !blocked && model->GetPatternCount() > 0);
}

void CWyFrame::OnEditNewpattern() {
    if (m_pPatView) m_pPatView->NewPattern();
}

void CWyFrame::OnUpdateEditNewpattern(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_pDoc && m_pDoc->GetModel() && m_pPatView && !m_pPatView->IsBlocked());
}
