// The design window's view and display commands for the 3D view, the 2D view and the layout view, and the update
// handlers of the display commands the 3D view carries out itself. The rules that look at all cut
// lines or pieces read the document's kept answers (CWyDoc::Facts), so an idle pass costs the same
// on a large design as on an empty one.
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/LayoutView.h"
#include "ui/frame/SetColorDlg.h"
#include "ui/frame/WyFrame.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

void DisableUncheck(CCmdUI* pCmdUI) {
    pCmdUI->Enable(FALSE);
    pCmdUI->SetCheck(0);
}

void EnableCheck(CCmdUI* pCmdUI, bool enable, bool check) {
    pCmdUI->Enable(enable);
    pCmdUI->SetCheck(check ? 1 : 0);
}

bool IsNavigationTool(int mode) { return mode == TOOL_VIEW_ROTATE || mode == TOOL_VIEW_MOVE || mode == TOOL_VIEW_ZOOM; }

} // namespace

// ---- zoom and render modes ----

void CWyFrame::OnZoomall() {
    // The 2D view is asked first here.
    if (IsPatPaneActive()) {
        const int mode = m_pPatView->GetToolMode();
        if (mode >= 27 && mode <= 29) m_pPatView->toolMode = -1;
        m_pPatView->ZoomAll();
    } else if (IsModelPaneActive()) {
        if (IsNavigationTool(m_pModelView->GetToolMode())) m_pModelView->m_nToolMode = TOOL_NONE;
        m_pModelView->ZoomToModel();
    } else if (m_pLayoutView) {
        if (m_pLayoutView->m_nNavigationMode >= 1 && m_pLayoutView->m_nNavigationMode <= 3)
            m_pLayoutView->m_nNavigationMode = -1;
        m_pLayoutView->ZoomAll();
    }
}

void CWyFrame::OnUpdateZoomall(CCmdUI* pCmdUI) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return pCmdUI->Enable(FALSE);
    if (model->Get3DMesh().GetVSize() == 0 && m_pDoc->GetUnwrappedMeshSize() <= 1) return pCmdUI->Enable(FALSE);
    if (IsModelPaneActive() || IsPatPaneActive()) pCmdUI->Enable(TRUE);
    // The layout pane alone leaves the item as it was.
}

namespace {

void SetRenderMode3D(CModelView* view, CWyDoc* doc, int mode) {
    view->SetRenderMode(mode);
    view->Render();
    if (doc) doc->State().m_RenderMode3D = mode;
}

void SetRenderMode2D(CPatView* view, CWyDoc* doc, int mode) {
    view->SetRenderFlag(mode);
    if (doc) doc->State().m_RenderMode2D = mode;
    view->Render();
}

} // namespace

void CWyFrame::OnRendermodeWireframe() {
    if (IsModelPaneActive()) SetRenderMode3D(m_pModelView, m_pDoc, 0);
    else if (IsPatPaneActive()) SetRenderMode2D(m_pPatView, m_pDoc, 0);
}

void CWyFrame::OnRendermodeSolid() {
    if (IsModelPaneActive()) SetRenderMode3D(m_pModelView, m_pDoc, 1);
    else if (IsPatPaneActive()) SetRenderMode2D(m_pPatView, m_pDoc, 1);
}

void CWyFrame::OnRendermodeTexture() {
    if (IsModelPaneActive()) SetRenderMode3D(m_pModelView, m_pDoc, 2);
    else if (IsPatPaneActive()) SetRenderMode2D(m_pPatView, m_pDoc, 2);
}

void CWyFrame::OnRendermodeTransparent() {
    if (IsModelPaneActive()) SetRenderMode3D(m_pModelView, m_pDoc, 3);
}

namespace {

// Wireframe and shaded: the 3D view's mode, or the 2D view's flag once it has pieces.
void UpdateRenderModeOf(CWyFrame& f, CCmdUI* pCmdUI, int mode) {
    CWyDoc* doc = f.GetDocument();
    if (!doc || !doc->GetModel()) return DisableUncheck(pCmdUI);
    if (f.IsModelPaneActive()) return EnableCheck(pCmdUI, true, f.m_pModelView->GetRenderMode() == mode);
    if (f.IsPatPaneActive() && doc->GetUnwrappedMeshSize() > 1)
        return EnableCheck(pCmdUI, true, f.m_pPatView->GetRenderFlag() == mode);
    DisableUncheck(pCmdUI);
}

} // namespace

void CWyFrame::OnUpdateRendermodeWireframe(CCmdUI* pCmdUI) {
    UpdateRenderModeOf(*this, pCmdUI, 0);
}

void CWyFrame::OnUpdateRendermodeSolid(CCmdUI* pCmdUI) {
    UpdateRenderModeOf(*this, pCmdUI, 1);
}

void CWyFrame::OnUpdateRendermodeTexture(CCmdUI* pCmdUI) {
    if (!m_pDoc || !m_pDoc->GetModel() || m_pDoc->GetUnwrappedMeshSize() <= 1) return DisableUncheck(pCmdUI);
    if (!m_pDoc->Facts().texturedPiece) return DisableUncheck(pCmdUI);
    if (IsModelPaneActive()) return EnableCheck(pCmdUI, true, m_pModelView->GetRenderMode() == 2);
    if (IsPatPaneActive()) return EnableCheck(pCmdUI, true, m_pPatView->GetRenderFlag() == 2);
    DisableUncheck(pCmdUI);
}

void CWyFrame::OnUpdateRendermodeTransparent(CCmdUI* pCmdUI) {
    if (!m_pDoc || !m_pDoc->GetModel()) return DisableUncheck(pCmdUI);
    if (IsModelPaneActive()) return EnableCheck(pCmdUI, true, m_pModelView->GetRenderMode() == 3);
    if (IsPatPaneActive()) DisableUncheck(pCmdUI);  // the 2D view has no transparent mode
}

void CWyFrame::OnUpdateRendermodel(CCmdUI* pCmdUI) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (IsPatPaneActive() && !IsModelPaneActive())
        return pCmdUI->Enable(model && m_pDoc->GetUnwrappedMeshSize() > 1 && !IsShowTexturetoolbar());
    if (!IsModelPaneActive()) return;
    pCmdUI->Enable(model && (model->Get3DMesh().GetVSize() > 0 || m_pDoc->GetUnwrappedMeshSize() > 1) &&
                   !IsShowTexturetoolbar());
}

// ---- grid, ruler, lengths ----

void CWyFrame::CopyGridAndRuler() {
    const CModelView& v = *m_pModelView;
    if (m_pPatView) {
        m_pPatView->showGrid = v.m_bShowGrid;
        m_pPatView->showRuler = v.m_bShowRuler;
    }
    if (m_pLayoutView) {
        m_pLayoutView->m_bShowBackgroundGrid = v.m_bShowGrid;
        m_pLayoutView->m_bShowRuler = v.m_bShowRuler;
    }
    m_pModelView->Render();
    if (m_pPatView) m_pPatView->Render();
    if (m_pLayoutView) m_pLayoutView->Render();
}

void CWyFrame::OnShowBackgroundGrid() {
    if (!m_pModelView) return;
    CModelView& v = *m_pModelView;
    v.m_bShowGrid = !v.m_bShowGrid;
    // The grid is never shown without the rulers.
    if (v.m_bShowGrid) v.m_bShowRuler = true;
    CopyGridAndRuler();
}

void CWyFrame::OnUpdateShowBackgroundGrid(CCmdUI* pCmdUI) {
    EnableCheck(pCmdUI, true, m_pModelView && m_pModelView->m_bShowGrid);
}

void CWyFrame::OnShowRuler() {
    if (!m_pModelView) return;
    CModelView& v = *m_pModelView;
    v.m_bShowRuler = !v.m_bShowRuler;
    if (!v.m_bShowRuler) v.m_bShowGrid = false;
    CopyGridAndRuler();
}

void CWyFrame::OnUpdateShowRuler(CCmdUI* pCmdUI) { EnableCheck(pCmdUI, true, m_pModelView && m_pModelView->m_bShowRuler); }

void CWyFrame::OnShowCutlineLengthWhileMoving() {
    if (!IsModelPaneActive()) {
        if (!IsPatPaneActive()) return;
        m_pPatView->showCutLineLengthsWhileMoving = !m_pPatView->showCutLineLengthsWhileMoving;
        m_pPatView->FreezePatEditing(true, true);
        return;
    }
    CModelView& v = *m_pModelView;
    v.m_bShowLengthWhileMoving = !v.m_bShowLengthWhileMoving;
    v.m_bShowMeasureWhileMoving = !v.m_bShowMeasureWhileMoving;
    v.ResetToolState(true);
}

void CWyFrame::OnUpdateShowCutlineLengthWhileMoving(CCmdUI* pCmdUI) {
    if (!m_pDoc || !m_pDoc->GetModel()) return DisableUncheck(pCmdUI);
    if (IsModelPaneActive() && m_pModelView->m_bShowCutLines && m_pDoc->IsLayerShow(m_pDoc->GetCurLayerId()))
        return pCmdUI->SetCheck(m_pModelView->m_bShowLengthWhileMoving ? 1 : 0);
    if (!IsModelPaneActive() && IsPatPaneActive() && m_pDoc->IsLayerShow(m_pDoc->GetCurLayerId()))
        return pCmdUI->SetCheck(m_pPatView->showCutLineLengthsWhileMoving ? 1 : 0);
    DisableUncheck(pCmdUI);
}

// ---- deformation ----

void CWyFrame::OnDisplayDeform() {
    if (m_pModelView) m_pModelView->ShowDeformation();
}

void CWyFrame::OnUpdateDeform(CCmdUI* pCmdUI) {
    // The 3D view's rule, and off while the 2D view shows the layout or the seam chart.
    if (IsPatBlocked() || !m_pModelView) return DisableUncheck(pCmdUI);
    m_pModelView->OnUpdateShowDeformation(pCmdUI);
}

// ---- update handlers of the 3D view's display commands ----

void CWyFrame::OnUpdateViewFrontView(CCmdUI* pCmdUI) {
    if (!m_pModelView || !m_pDoc || !m_pDoc->GetModel()) return DisableUncheck(pCmdUI);
    pCmdUI->Enable(TRUE);
}

void CWyFrame::OnUpdateViewPerspectiveView(CCmdUI* pCmdUI) { OnUpdateViewFrontView(pCmdUI); }

void CWyFrame::OnUpdateHideWholeObject(CCmdUI* pCmdUI) {
    if (IsPatBlocked() || !m_pModelView || !m_pDoc || !m_pDoc->GetModel()) return DisableUncheck(pCmdUI);
    EnableCheck(pCmdUI, true, m_pModelView->m_bStretchMode);
}

void CWyFrame::OnUpdateHidePartialObject(CCmdUI* pCmdUI) {
    const bool blocked = m_pPatView && m_pPatView->IsBlocked();
    if (blocked || !m_pModelView || !m_pDoc || !m_pDoc->GetModel()) return DisableUncheck(pCmdUI);
    EnableCheck(pCmdUI, true, m_pModelView->GetToolMode() == TOOL_CUT_PLANE);
}

void CWyFrame::OnUpdateShowWholeObject(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_pModelView && m_pDoc && m_pDoc->GetModel());
}

void CWyFrame::OnUpdateShowCentralPlane(CCmdUI* pCmdUI) {
    if (!m_pDoc || !m_pDoc->GetModel() || !IsModelPaneActive()) return DisableUncheck(pCmdUI);
    EnableCheck(pCmdUI, true, m_pModelView->m_bShowSymPlane);
}

void CWyFrame::OnUpdateShowBoundaryLine(CCmdUI* pCmdUI) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !IsModelPaneActive() || model->Get3DMesh().GetVSize() == 0) return DisableUncheck(pCmdUI);
    if (model->GetCutLine().clines.empty()) return pCmdUI->Enable(FALSE);
    pCmdUI->Enable(m_pDoc->Facts().boundaryLine);
    pCmdUI->SetCheck(m_pModelView->m_bShowBoundary ? 1 : 0);
}

void CWyFrame::OnUpdateShowCtrlPoints3d(CCmdUI* pCmdUI) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !IsModelPaneActive() || model->Get3DMesh().GetVSize() == 0 || !m_pModelView->m_bShowCutLines ||
        !m_pDoc->IsLayerShow(m_pDoc->GetCurLayerId()))
        return DisableUncheck(pCmdUI);
    const bool enabled = m_pDoc->Facts().nonBoundFeatureLine;
    EnableCheck(pCmdUI, enabled, enabled && m_pModelView->m_bShowCtrlPoints);
}

void CWyFrame::OnUpdateShowAllclines(CCmdUI* pCmdUI) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!IsModelPaneActive() || !model || model->Get3DMesh().GetVSize() == 0) return DisableUncheck(pCmdUI);
    const bool enabled = m_pDoc->AnyLayerShown(m_pDoc->Facts().plainLineLayers);
    EnableCheck(pCmdUI, enabled, enabled && m_pModelView->m_bShowCutLines);
}

void CWyFrame::OnUpdateShowGrainline(CCmdUI* pCmdUI) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !IsModelPaneActive()) return DisableUncheck(pCmdUI);
    const int n = m_pDoc->GetUnwrappedMeshSize();
    // The work piece is the model's last entry, the one a tool works on.
    const qorb::CToyMesh* work = n > 0 ? model->GetUnwrappedMesh(n - 1) : nullptr;
    const bool enabled = (work && work->GetVSize() > 0 && !work->m_Arrows.empty()) ||
                         (n > 1 && m_pDoc->Facts().grainPiece);
    EnableCheck(pCmdUI, enabled, enabled && m_pModelView->m_bShowGrainLines);
}

void CWyFrame::OnUpdateShowNotch(CCmdUI* pCmdUI) {
    if (!m_pDoc || !m_pDoc->GetModel() || !m_pModelView) return DisableUncheck(pCmdUI);
    const bool enabled = m_pDoc->Facts().notchPiece;
    EnableCheck(pCmdUI, enabled, enabled && m_pModelView->m_bShowNotches);
}

void CWyFrame::OnUpdateShowfreehandline(CCmdUI* pCmdUI) {
    if (!m_pDoc || !m_pDoc->GetModel() || m_pDoc->GetUnwrappedMeshSize() < 2 || !IsModelPaneActive())
        return DisableUncheck(pCmdUI);
    const bool enabled = m_pDoc->Facts().freehandPiece;
    EnableCheck(pCmdUI, enabled, enabled && m_pDoc->State().m_bShowPencil);
}

void CWyFrame::OnUpdateShowModelTexture(CCmdUI* pCmdUI) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!m_pModelView || !model || model->Get3DMesh().m_TexPaint.m_FaceRecords.empty()) return DisableUncheck(pCmdUI);
    EnableCheck(pCmdUI, true, m_pModelView->m_bShowModelTexture);
}
