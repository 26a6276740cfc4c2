// The design window's file and edit commands for the 3D view, the layout view, the document and the
// system manager, with their update handlers. A handler asks the panes in a fixed order which one is
// active. While the 2D view shows the layout result or the seam chart its editing items are off.
#include "model/ZModel.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "platform/ui/DC.h"
#include "platform/ui/Print.h"
#include "sys/SysManager.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/LayoutView.h"
#include "ui/frame/WyFrame.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

constexpr const char* kLinked = platform::TrNoop("成功连接服务器！");
constexpr const char* kNotLinked = platform::TrNoop("无法连接服务器！请退出程序后再登录。");

void DisableUncheck(CCmdUI* pCmdUI) {
    pCmdUI->Enable(FALSE);
    pCmdUI->SetCheck(0);
}

void RenderAll(CModelView* model, CLayoutView* layout, CPatView* pat) {
    if (model) model->Render();
    if (pat) pat->Render();
    if (layout) layout->Render();
}

} // namespace

// ---- file ----

void CWyFrame::OnFileNew() {
    if (!m_pDoc) return;
    m_pDoc->OnFileNew();
    RenderAll(m_pModelView, m_pLayoutView, m_pPatView);
}

void CWyFrame::OnProjFileOpen() {
    if (m_pDoc) m_pDoc->OnProjFileOpen();
}

void CWyFrame::OnFileImport() {
    if (!m_pDoc) return;
    m_pDoc->OnFileImport();
    if (m_pModelView) m_pModelView->m_bStretchMode = false;
    RenderAll(m_pModelView, m_pLayoutView, m_pPatView);
}

void CWyFrame::OnUpdateFileImport(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CWyFrame::OnFileExport() {
    if (m_pDoc) m_pDoc->OnFileExport();
}

void CWyFrame::OnUpdateFileExport(CCmdUI* pCmdUI) {
    if (m_pDoc) m_pDoc->OnUpdateFileExport(pCmdUI);
    else pCmdUI->Enable(FALSE);
}

void CWyFrame::OnPatternSave() {
    if (m_pDoc) m_pDoc->OnPatternSave();
}

void CWyFrame::OnPatternSaveas() {
    if (m_pDoc) m_pDoc->OnPatternSaveas();
}

void CWyFrame::OnUpdatePatternSave(CCmdUI* pCmdUI) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    pCmdUI->Enable(model && (model->Get3DMesh().GetVSize() > 0 || m_pDoc->GetUnwrappedMeshSize() > 1));
}

void CWyFrame::OnSnapShotSave() {
    if (m_pDoc) m_pDoc->OnSnapShotSave();
}

void CWyFrame::OnFileInformation() { CSysManager::GetInstance()->SetInformation(); }

void CWyFrame::OnUpdateFileInformation(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pDoc && m_pDoc->GetModel()); }

void CWyFrame::OnSetBGImage() {
    if (!m_pDoc) return;
    m_pDoc->SetBGImage();
    if (m_pModelView) m_pModelView->Render();
}

void CWyFrame::OnUpdateFileBgimage(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pDoc && m_pDoc->GetModel()); }

void CWyFrame::OnShowhideBgimage() {
    if (IsModelPaneActive()) {
        m_pModelView->m_bShowBgImage = !m_pModelView->m_bShowBgImage;
        m_pModelView->Render();
    } else if (IsPatPaneActive()) {
        m_pPatView->showBGImage = !m_pPatView->showBGImage;
        m_pPatView->Render();
    }
}

void CWyFrame::OnUpdateShowhideBgimage(CCmdUI* pCmdUI) {
    if (!m_pDoc || !m_pDoc->GetModel()) return DisableUncheck(pCmdUI);
    if (m_pDoc->State().m_BGTexture < 0) return pCmdUI->Enable(FALSE);
    pCmdUI->Enable(TRUE);
    const bool shown = IsModelPaneActive() ? m_pModelView->m_bShowBgImage : IsPatPaneActive() && m_pPatView->showBGImage;
    pCmdUI->SetCheck(shown ? 1 : 0);
}

void CWyFrame::OnPrintSel() {
    if (m_pDoc) m_pDoc->OnPrintSel();
}

void CWyFrame::OnUpdatePrintSel(CCmdUI* pCmdUI) {
    if (m_pDoc) m_pDoc->OnUpdatePrintSel(pCmdUI);
    else pCmdUI->Enable(FALSE);
}

void CWyFrame::OnPrintAll() {
    if (m_pDoc) m_pDoc->OnPrintAll();
}

void CWyFrame::OnUpdatePrintAll(CCmdUI* pCmdUI) {
    if (m_pDoc) m_pDoc->OnUpdatePrintpatternAllpattern(pCmdUI);
    else pCmdUI->Enable(FALSE);
}

void CWyFrame::OnPlotter() {
    if (m_pDoc) m_pDoc->PltPrint();
}

void CWyFrame::OnUpdatePlotter(CCmdUI* pCmdUI) {
    if (m_pDoc) m_pDoc->OnUpdatePltPrint(pCmdUI);
    else pCmdUI->Enable(FALSE);
}

void CWyFrame::OnPaperSettingUP() {
    if (!m_pDoc) return;
    CPageSetupDialog dlg(PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS | PSD_DISABLEMARGINS | PSD_ENABLEPAGEPAINTHOOK, this);
    dlg.m_bInches = m_pDoc->unit == 2;  // lengths in the design's unit system
    // Printer, paper and orientation start as last chosen; the margins, the 2D view's in hundredths
    // of a millimetre, are shown, not edited.
    platform::PageSetupRecord record = m_pDoc->m_PrintSetup.hasDevice ? m_pDoc->m_PrintSetup : platform::PageSetupRecord{};
    record.margins = RECT{0, 0, 0, 0};
    if (m_pPatView) {
        const double* m = m_pPatView->paperMargins;  // left, right, top, bottom
        record.margins = RECT{LONG(m[0] * 100), LONG(m[2] * 100), LONG(m[1] * 100), LONG(m[3] * 100)};
    }
    dlg.SetRecord(record);
    if (dlg.DoModal() != IDOK) return;
    // The margins are not read back: the printer's page is taken whole, as before they were shown.
    platform::PageSetupRecord chosen = dlg.GetRecord();
    chosen.margins = RECT{0, 0, 0, 0};
    dlg.SetRecord(chosen);
    // The printer's own page size when it can be reached, else the paper size chosen.
    CDC printer;
    int width = dlg.GetPaperSize().cx, height = dlg.GetPaperSize().cy;
    if (dlg.CreatePrinterDC(&printer)) {
        width = printer.GetDeviceCaps(HORZSIZE) * 100;
        height = printer.GetDeviceCaps(VERTSIZE) * 100;
    }
    m_pDoc->m_nPrintPaperWidth = width;
    m_pDoc->m_nPrintPaperHeight = height;
    m_pDoc->m_PrintSetup = dlg.GetRecord();
    // The seam chart's pages follow the paper (the view keeps it in millimetres).
    if (m_pPatView) {
        m_pPatView->paperWidth = width / 100.0;
        m_pPatView->paperHeight = height / 100.0;
        if (m_pPatView->showPaperGrid) m_pPatView->ZoomAll();
    }
}

// ---- edit ----

void CWyFrame::OnEditUndo() {
    if (IsModelPaneActive()) {
        m_pModelView->UnDo();
        // A step the 2D view recorded hands the history to that view: the 3D view stays the active one.
        if (m_pDoc && !m_pDoc->IsModelViewActive()) m_pDoc->SetModelViewActive();
    } else if (IsPatPaneActive()) {
        m_pPatView->UnDo();
        if (m_pDoc && !m_pDoc->IsPatViewActive()) m_pDoc->SetPatViewActive();
    }
}

void CWyFrame::OnUpdateEditUndo(CCmdUI* pCmdUI) {
    if (IsModelPaneActive()) pCmdUI->Enable(m_pModelView->IsUndoAvailable());
    else pCmdUI->Enable(IsPatPaneActive() && m_pPatView->IsCanUnDo());
}

void CWyFrame::OnEditRedo() {
    if (IsModelPaneActive()) {
        m_pModelView->ReDo();
        if (m_pDoc && !m_pDoc->IsModelViewActive()) m_pDoc->SetModelViewActive();
    } else if (IsPatPaneActive()) {
        m_pPatView->ReDo();
        if (m_pDoc && !m_pDoc->IsPatViewActive()) m_pDoc->SetPatViewActive();
    }
}

void CWyFrame::OnUpdateEditRedo(CCmdUI* pCmdUI) {
    if (IsModelPaneActive()) pCmdUI->Enable(m_pModelView->IsRedoAvailable());
    else pCmdUI->Enable(IsPatPaneActive() && m_pPatView->IsCanReDo());
}

void CWyFrame::OnEditDeleteall() {
    if (IsModelPaneActive()) m_pModelView->DeleteAll(true);
}

void CWyFrame::OnUpdateEditDeleteall(CCmdUI* pCmdUI) {
    if (IsPatBlocked()) return DisableUncheck(pCmdUI);
    if (!IsModelPaneActive() || !m_pDoc || !m_pDoc->GetModel()) return pCmdUI->Enable(FALSE);
    pCmdUI->Enable(!m_pDoc->Facts().plainLineLayers.empty());
}

void CWyFrame::OnEditSelectall() {
    if (IsPatPaneActive()) m_pPatView->SeleteAllPattern();
    else if (m_pLayoutView && m_pLayoutView->IsActive()) m_pLayoutView->SelectAllPattern();
}

void CWyFrame::OnUpdateEditSelectall(CCmdUI* pCmdUI) {
    if (IsPatBlocked()) return DisableUncheck(pCmdUI);
    if (!m_pDoc || !m_pDoc->GetModel()) return pCmdUI->Enable(FALSE);
    if (IsPatPaneActive()) return pCmdUI->Enable(!m_pDoc->State().m_EditPieces.empty());
    if (m_pLayoutView && m_pLayoutView->IsActive()) return pCmdUI->Enable(m_pDoc->GetUnwrappedMeshSize() > 1);
    pCmdUI->Enable(FALSE);
}

void CWyFrame::OnEditDelete() {
    // Two tests one after the other, not alternatives: a delete in the 2D pane leaves the 3D view alone
    // since that view is not active then.
    if (IsPatPaneActive()) m_pPatView->Delete2D();
    if (IsModelPaneActive()) m_pModelView->DeleteSelected();
}

void CWyFrame::OnUpdateEditDelete(CCmdUI* pCmdUI) {
    if (IsPatBlocked()) return DisableUncheck(pCmdUI);
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (IsPatPaneActive() && !IsModelPaneActive())
        return pCmdUI->Enable(model && m_pDoc->GetUnwrappedMeshSize() > 1 && !model->GetSelUnwrappedMeshIdxArr().empty());
    if (!IsModelPaneActive()) return pCmdUI->Enable(FALSE);
    if (!model) return pCmdUI->Enable(FALSE);
    if (!m_pModelView->GetEditEngine().m_selCLines.empty()) return pCmdUI->Enable(TRUE);
    const int n = m_pDoc->GetUnwrappedMeshSize(), p = m_pModelView->m_nSelPiece;
    const qorb::CToyMesh* piece = p >= 0 && p < n - 1 ? model->GetUnwrappedMesh(p) : nullptr;
    pCmdUI->Enable(piece && piece->GetCurrPencilLine() >= 0 && m_pDoc->State().m_bShowPencil);
}

void CWyFrame::OnEditMirror() {
    if (IsModelPaneActive()) {
        m_pModelView->MirrorCutlines();
    } else if (IsPatPaneActive()) {
        m_pPatView->FreezePatEditing(true, true);
        m_pPatView->MirrorMesh();
        m_pPatView->ShowStatusMsg();
        if (m_pModelView) m_pModelView->Render();
        if (m_pLayoutView) m_pLayoutView->ZoomAll();
    }
}

void CWyFrame::OnUpdateEditMirror(CCmdUI* pCmdUI) {
    if (IsPatBlocked() || !m_pDoc || !m_pDoc->GetModel() || !m_pDoc->IsLayerShow(m_pDoc->GetCurLayerId()))
        return DisableUncheck(pCmdUI);
    if (IsModelPaneActive()) {
        const CModelEditEngine& e = m_pModelView->GetEditEngine();
        return pCmdUI->Enable(!e.m_selCLines.empty() || !e.m_selSplines.empty());
    }
    if (IsPatPaneActive()) {
        if (!m_pPatView->IsHasSelUnwrappedMesh()) return pCmdUI->Enable(FALSE);
        pCmdUI->Enable(!m_pDoc->GetModel()->GetSelUnwrappedMeshIdxArr().empty());
        return pCmdUI->SetCheck(m_pPatView->GetToolMode() == 19 ? 1 : 0);
    }
    pCmdUI->Enable(FALSE);
}

// ---- help and the remote service ----

std::string CWyFrame::ManualPath() {
    // The file of the interface language's manual, beside the program or in the installed data folder.
    const std::string name = platform::LoadResString(kManualFileString).str();
    return platform::FindDataPath(name.empty() ? "WY-Manual.pdf" : name);
}

void CWyFrame::OnManual() {
    const std::string path = ManualPath();
    if (path.empty()) {
        const CString name = platform::LoadResString(kManualFileString);
        AfxMessageBox(platform::TrArgs("找不到用户手册 %1。", platform::PathJoin(platform::ProgramDir(), name.str())),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // What the desktop's viewer makes of the file is its own to report; an opener that cannot be
    // started is ours.
    const platform::ProcessResult opened = platform::OpenWithDesktop(path);
    if (!opened.started)
        AfxMessageBox(platform::TrArgs("无法打开用户手册 %1：%2", path, opened.error), MB_OK | MB_ICONEXCLAMATION);
}

void CWyFrame::OnConnectServer() {
    AfxMessageBox(platform::Tr(CSysManager::GetInstance()->RelinkSv() ? kLinked : kNotLinked), MB_OK);
}

void CWyFrame::OnUpdateConnectServer(CCmdUI* pCmdUI) { pCmdUI->Enable(!CSysManager::GetInstance()->netLinked); }
