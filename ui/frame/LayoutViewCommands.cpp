// The layout view's commands: sending the selected pieces to the 2D view for editing (32961, also the
// double click), the seam chart (32964) and the layout calculation (32974), with their update rules.
#include "ui/frame/LayoutView.h"

#include "model/ZModel.h"
#include "platform/CmdTarget.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/CloseDlg.h"
#include "ui/frame/LayoutDlg.h"
#include "ui/frame/WyFrame.h"
#include "ui/frame/X3DBiSplitterWnd.h"
#include "ui/view2d/PatView.h"

BEGIN_MESSAGE_MAP(CLayoutView, CGLView)
    ON_COMMAND(32961, OnToPattern)
    ON_UPDATE_COMMAND_UI(32961, OnUpdateToPattern)
    ON_COMMAND(32964, OnSeamchart)
    ON_UPDATE_COMMAND_UI(32964, OnUpdateSeamchart)
    ON_COMMAND(32974, OnLayout)
    ON_UPDATE_COMMAND_UI(32974, OnUpdateLayout)
END_MESSAGE_MAP()

bool CLayoutView::IsPatViewBlocked() const { return m_pPatView && m_pPatView->IsBlocked(); }

void CLayoutView::OnToPattern() {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (!model) return;
    // The 2D view draws the pieces whose shown flag is set once the edit list holds any. A design is
    // opened with every flag set and the list empty: the first pieces sent are the ones to show, so
    // the flags of the others go first. A piece goes on the list once.
    qorb::cvector<int>& edits = doc->State().m_EditPieces;
    if (edits.empty())
        for (int j = 0; j + 1 < model->GetUnwrappedMeshSize(); ++j)
            if (qorb::CToyMesh* piece = model->GetUnwrappedMesh(j)) piece->m_bShow = false;
    for (int i = 0; i < model->GetPatternCount(); ++i) {
        const qorb::CPattern& pattern = model->GetPattern(i);
        if (!pattern.m_bSelected) continue;
        for (int j = 0; j < model->GetUnwrappedMeshSize(); ++j) {
            qorb::CToyMesh* piece = model->GetUnwrappedMesh(j);
            if (!piece || piece->m_MeshId != pattern.m_MeshId) continue;
            if (std::find(edits.begin(), edits.end(), piece->m_MeshId) != edits.end()) continue;
            piece->m_bShow = true;
            edits.push_back(piece->m_MeshId);
        }
    }
    model->SetSelUnwrappedMeshIdx(-1);
    model->ClearSelUnwrappedMeshIdxArr();
    if (m_pPatView) m_pPatView->ZoomAll();
}

void CLayoutView::OnUpdateToPattern(CCmdUI* pCmdUI) {
    qorb::ZModel* model = GetModel();
    bool any = false;
    if (model)
        for (int i = 0; i < model->GetPatternCount() && !any; ++i) any = model->GetPattern(i).m_bSelected;
    pCmdUI->Enable(model && !IsPatViewBlocked() && any);
}

void CLayoutView::OnSeamchart() {
    if (m_pPatView) {
        if (m_pPatView->seamChartDlg) m_pPatView->seamChartDlg->OnFinish();
        if (m_pPatView->layoutDlg) m_pPatView->layoutDlg->OnCloseLayout();
        m_pPatView->PressAtCorner();
    }
    Render();
    if (qorb::ZModel* model = GetModel())
        for (int i = 0; i < model->GetUnwrappedMeshSize(); ++i)
            if (qorb::CToyMesh* piece = model->GetUnwrappedMesh(i)) piece->m_bShow = true;
    if (m_pPatView) m_pPatView->CreateSeamChart();
}

void CLayoutView::OnUpdateSeamchart(CCmdUI* pCmdUI) {
    qorb::ZModel* model = GetModel();
    pCmdUI->Enable(IsActive() && model && !IsPatViewBlocked() && model->GetPatternCount() > 1);
}

void CLayoutView::OnLayout() {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (!model) return;
    if (m_pPatView) {
        m_pPatView->SetSeamChartMode(false);
        m_pPatView->showPaperGrid = false;
        if (m_pPatView->seamChartDlg) m_pPatView->seamChartDlg->OnFinish();
    }
    // The sheet takes the room of the 3D pane.
    if (CX3DTriSplitter* splitter = m_pFrame ? m_pFrame->GetTriSplitterWnd() : nullptr;
        splitter && splitter->GetPane(0).visible && !splitter->GetPane(0).collapsed)
        splitter->ToggleCollapse(0);
    doc->State().m_EditPieces = qorb::cvector<int>();  // emptied, its storage released
    if (!model->m_bLayoutInitialized) {
        model->m_SheetWidth = 900.0;
        for (int i = 0; i < model->GetPatternCount(); ++i) model->GetPattern(i).m_LayoutNum = 1;
    }
    model->InitLayout(doc->GetMeshScale());
    if (m_pPatView) {
        m_pPatView->SetViewHeight(model->m_SheetWidth);
        m_pPatView->InitLayout();
    }
    doc->State().m_bSeamChart = 0;
    if (m_pPatView) m_pPatView->Render();
    ZoomAll();
}

void CLayoutView::OnUpdateLayout(CCmdUI* pCmdUI) {
    qorb::ZModel* model = GetModel();
    pCmdUI->Enable(IsActive() && model && !IsPatViewBlocked() && model->GetPatternCount() > 0);
}
