// The design window's texture commands: the texture library dialog (32823) and the copy (33298) and
// paste (32895) of a piece's texture placement, for the 3D and the 2D view.
#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/frame/WyFrame.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

void CWyFrame::OnTexDlg() {
    if (!m_pModelView) return;
    // The 3D view's own command, with the texture toolbar shown besides (its showing ends a running
    // deformation display and shows the textures).
    CWaitCursor wait;
    if (!IsShowTexturetoolbar()) OnViewTexturetoolbar();
    m_pModelView->OnSetTexture();
}

void CWyFrame::EndDeformationForTextures() {
    if (!m_pModelView || !m_pModelView->m_bShowDeform) return;
    m_pModelView->ResetToolState(true);
    if (m_pPatView) {
        m_pPatView->FreezePatEditing(true, true);
        m_pPatView->Freeze2DMeasurement();
    }
    m_pModelView->ShowDeformation();
}

void CWyFrame::OnUpdateTexDlg(CCmdUI* pCmdUI) {
    if (IsPatBlocked()) {
        pCmdUI->Enable(FALSE);
        pCmdUI->SetCheck(0);
        return;
    }
    pCmdUI->Enable(m_pDoc && m_pDoc->GetModel() && m_pDoc->GetUnwrappedMeshSize() > 1);
}

void CWyFrame::OnTextureCopy() {
    CModelView* v = m_pModelView;
    // On and off as the texture tools go.
    ToggleTextureTool(TOOL_TEXTURE_COPY, 56);
    // Either view's copy tool running fills the clipboard.
    const bool copying = (v && v->m_nToolMode == TOOL_TEXTURE_COPY) || (m_pPatView && m_pPatView->toolMode == 56);
    if (!copying) return;
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    const qorb::CToyMesh* piece = model ? m_pDoc->GetUnwrappedMesh(model->GetSelUnwrappedMeshIdx()) : nullptr;
    if (!piece) return;
    DocState& s = m_pDoc->State();
    s.m_ClipTexture = piece->GetTexIdx();
    s.m_ClipTextureFile = piece->GetTexFileName();
    s.m_ClipTexturePlace[0] = piece->m_TexScale;
    s.m_ClipTexturePlace[1] = piece->m_TexOffset;
    s.m_ClipTextureAngle = piece->m_TexAngle;
}

void CWyFrame::OnUpdateTextureCopy(CCmdUI* pCmdUI) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || m_pDoc->GetUnwrappedMeshSize() <= 1 || !IsShowTexturetoolbar()) {
        pCmdUI->Enable(FALSE);
        pCmdUI->SetCheck(0);
        return;
    }
    const qorb::CToyMesh* piece = m_pDoc->GetUnwrappedMesh(model->GetSelUnwrappedMeshIdx());
    pCmdUI->Enable(piece && piece->IsHasTexFile());
    pCmdUI->SetCheck((m_pModelView && m_pModelView->m_nToolMode == TOOL_TEXTURE_COPY) ||
                     (m_pPatView && m_pPatView->GetToolMode() == 56));
}

void CWyFrame::OnTexturePaste() {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pModelView) return;
    CWaitCursor wait;
    const DocState& s = m_pDoc->State();
    for (int i : model->GetSelUnwrappedMeshIdxArr()) {
        qorb::CToyMesh* piece = m_pDoc->GetUnwrappedMesh(i);
        if (!piece) continue;
        // A texture new to the piece comes with the clipboard's texture.
        if (!(s.m_ClipTextureFile == piece->GetTexFileName())) m_pDoc->State().m_CurTexture = s.m_ClipTexture;
        m_pModelView->GetEditEngine().CopyTextureBetweenMeshes(s.m_ClipTextureFile, piece, s.m_ClipTexturePlace[0],
                                                               s.m_ClipTexturePlace[1], s.m_ClipTextureAngle);
    }
    if (m_pPatView) {
        m_pPatView->SetRenderFlag(2);
        m_pPatView->Render();
    }
    m_pModelView->Render();
}

void CWyFrame::OnUpdateTexturePaste(CCmdUI* pCmdUI) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    pCmdUI->Enable(model && m_pDoc->GetUnwrappedMeshSize() > 1 && IsShowTexturetoolbar() &&
                   m_pDoc->State().m_ClipTexture != -1 && !model->GetSelUnwrappedMeshIdxArr().empty());
}
