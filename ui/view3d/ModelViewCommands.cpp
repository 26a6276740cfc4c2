// The display commands of the 3D view: render mode, the display switches and their update handlers,
// and the view and fit commands (ModelViewNavigation.cpp).
#include "model/ZModel.h"
#include "platform/CmdTarget.h"
#include "ui/doc/CWyDoc.h"
#include "ui/doc/DocWindows.h"
#include "ui/view3d/ModelView.h"
#include "ui/view2d/PatView.h"
#include "ui/view2d/PatViewLocks.h"

BEGIN_MESSAGE_MAP(CModelView, CGLView)
    ON_COMMAND(32833, OnRenderMode)
    ON_COMMAND(32832, OnShowGrid)
    ON_UPDATE_COMMAND_UI(32832, OnUpdateShowGrid)
    ON_COMMAND(32797, OnShowBoundary)
    ON_COMMAND(32793, OnShowCtrlPoints)
    ON_COMMAND(32837, OnShowGrainLines)
    ON_COMMAND(32794, OnShowCutLines)
    ON_COMMAND(32839, OnShowNotches)
    ON_COMMAND(32862, OnShowFreehand)
    ON_COMMAND(33136, OnStretchMode)
    ON_UPDATE_COMMAND_UI(33136, OnUpdateStretchMode)
    ON_COMMAND(33085, OnShowModelTexture)
    ON_COMMAND(32788, OnViewFront)
    ON_COMMAND(32819, OnViewBack)
    ON_COMMAND(32820, OnViewTop)
    ON_COMMAND(32821, OnViewBottom)
    ON_COMMAND(32824, OnViewLeft)
    ON_COMMAND(32825, OnViewRight)
    ON_COMMAND(32872, OnViewAxonometric)
    ON_COMMAND(32835, OnLayers)
    ON_COMMAND(33073, OnLightSetting)
    ON_UPDATE_COMMAND_UI(32835, OnUpdateLayers)
    ON_COMMAND(32796, OnShowSymPlane)
    ON_COMMAND(32937, CopyCutlines)
    ON_COMMAND(32938, PasteCutlines)
    ON_COMMAND(32978, DeleteSelected)
    ON_COMMAND(32982, OnEditDeleteAll)
    ON_COMMAND(32997, MirrorCutlines)
    ON_COMMAND(32896, OnDockCtrlPoint)
    ON_COMMAND(33131, OnModelMove)
    ON_UPDATE_COMMAND_UI(33131, OnUpdateModelMove)
    ON_COMMAND(33132, OnModelScale)
    ON_UPDATE_COMMAND_UI(33132, OnUpdateModelScale)
    ON_COMMAND(33133, OnModelRotate)
    ON_UPDATE_COMMAND_UI(33133, OnUpdateModelRotate)
    ON_COMMAND(33005, OnHidePart)
    ON_UPDATE_COMMAND_UI(33005, OnUpdateHidePart)
    ON_COMMAND(33007, OnShowAll)
    ON_COMMAND(33100, OnContourDeform)
    ON_UPDATE_COMMAND_UI(33100, OnUpdateContourDeform)
    ON_COMMAND(32823, OnSetTexture)
    ON_UPDATE_COMMAND_UI(32823, OnUpdateSetTexture)
    ON_COMMAND(32789, ShowDeformation)
    ON_UPDATE_COMMAND_UI(32789, OnUpdateShowDeformation)
    ON_COMMAND(33078, OnLinkOpenEnds)  // its menu state is the design window's
END_MESSAGE_MAP()

void CModelView::OnRenderMode() {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDoc();
    bool textured = false;
    if (model)
        for (int i = 0; i + 1 < model->GetUnwrappedMeshSize() && !textured; ++i)
            if (const qorb::CToyMesh* piece = model->GetUnwrappedMesh(i)) textured = piece->IsHasTexFile();
    const int before = m_nRenderMode;
    if (m_nRenderMode == 0)
        m_nRenderMode = 1;
    else if (m_nRenderMode == 1)
        m_nRenderMode = textured ? 2 : 0;
    else if (m_nRenderMode == 2)
        m_nRenderMode = 0;
    if (doc) doc->State().m_RenderMode3D = m_nRenderMode;
    // Into and out of textures the 2D view follows.
    if (m_pPatView && m_nRenderMode == 2 && before == 1) m_pPatView->SetRenderFlag(2);
    if (m_pPatView && before == 2) m_pPatView->SetRenderFlag(0);
    Render();
    RenderPatView();
}

void CModelView::SetWireRenderMode() {
    m_nRenderMode = m_nSecondMode = 0;
    HideTextureToolbar();
    Render();
}

void CModelView::SetShadedRenderMode() {
    m_nRenderMode = m_nSecondMode = 1;
    HideTextureToolbar();
    Render();
}

void CModelView::HideTextureToolbar() {
    if (CWyDoc* doc = GetDoc(); doc && doc->m_pWindows) doc->m_pWindows->HideTextureToolbar();
}

void CModelView::SetTexturedRenderMode() {
    m_nRenderMode = m_nSecondMode = 2;
    Render();
}

void CModelView::OnShowGrid() {
    m_bShowGrid = !m_bShowGrid;
    if (m_pPatView) m_pPatView->showGrid = m_bShowGrid;
    Render();
    RenderPatView();
}

void CModelView::OnUpdateShowGrid(CCmdUI* pCmdUI) {
    const bool model = GetModel() != nullptr;
    pCmdUI->Enable(model);
    pCmdUI->SetCheck(model && m_bShowGrid);
}

void CModelView::OnShowBoundary() {
    m_bShowBoundary = !m_bShowBoundary;
    Render();
}

void CModelView::OnShowCtrlPoints() {
    m_bShowCtrlPoints = !m_bShowCtrlPoints;
    const bool ctrlPtTool =
        m_nToolMode == TOOL_DELETE_CTRLPT || m_nToolMode == TOOL_INSERT_CTRLPT || m_nToolMode == TOOL_BREAK;
    if (!m_bShowCtrlPoints && ctrlPtTool) m_nToolMode = TOOL_NONE;
    Render();
}

void CModelView::OnShowGrainLines() {
    m_bShowGrainLines = !m_bShowGrainLines;
    if (m_pPatView) m_pPatView->show3DGrainLines = m_bShowGrainLines;
    Render();
    RenderPatView();
}

void CModelView::OnShowCutLines() {
    m_bShowCutLines = !m_bShowCutLines;
    ResetToolState(true);
    Render();
}

void CModelView::OnShowNotches() {
    qorb::ZModel* model = GetModel();
    if (!model || model->GetUnwrappedMeshSize() < 2) {
        m_bShowNotches = false;
        return;
    }
    m_bShowNotches = !m_bShowNotches;
    RenderPatView();
    Render();
}

void CModelView::OnShowFreehand() {
    CWyDoc* doc = GetDoc();
    if (!doc || !GetModel()) return;
    doc->State().m_bShowPencil = !doc->State().m_bShowPencil;
    ResetToolState(true);
    Render();
    RenderPatView();
}

void CModelView::OnStretchMode() { m_bStretchMode = !m_bStretchMode; }

void CModelView::OnUpdateStretchMode(CCmdUI* pCmdUI) {
    const bool on = GetModel() != nullptr && !IsPatViewLocked(m_pPatView);
    pCmdUI->Enable(on);
    pCmdUI->SetCheck(on && m_bStretchMode);
}

void CModelView::OnShowModelTexture() {
    m_bShowModelTexture = !m_bShowModelTexture;
    Render();
}

void CModelView::OnUpdateContourDeform(CCmdUI* pCmdUI) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    const bool on = !IsPatViewLocked(m_pPatView) && IsActive() && model && model->Get3DMesh().GetVSize() > 0 &&
                    doc->IsLayerShow(doc->GetCurLayerId());
    pCmdUI->Enable(on);
    pCmdUI->SetCheck(on && m_nToolMode == TOOL_CONTOUR_DEFORM);
}
