// The design window's commands that belong to the 2D pattern view: pattern templates, the 2D display
// switches, the sheet items, the 2D shapes, the three-point angle, the axis alignments, the dart tools
// and the texture tools of both views. While the 2D view shows the layout result or the seam chart its
// editing items are off, whichever pane is active.
#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "qorb/Stream.h"
#include "sys/SysManager.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/CmdUIStates.h"
#include "ui/frame/WyFrame.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kTemplateFilter = "Pattern template files(*.ptn)|*.ptn||";
constexpr const char* kWriteFailed = platform::TrNoop("保存数据失败!");


std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int SelectedCount(qorb::ZModel* model) { return model ? int(model->GetSelUnwrappedMeshIdxArr().size()) : 0; }

// Writes the document's selected piece as a template to path through a file beside it, so that a
// failed write leaves an earlier file of that name as it was.
bool WriteTemplate(CWyDoc& doc, const std::string& path) {
    const std::string part = path + ".part";
    bool written = false;
    {
        qorb::CStreamFile out;
        if (out.open(part.c_str(), qorb::CStreamFile::modeWrite)) {
            written = doc.SavePatternTemplate(out);
            written = out.close() && written;
        }
    }
    std::error_code error;
    if (written) std::filesystem::rename(part, path, error);
    if (!written || error) std::filesystem::remove(part, error);
    return written && !error;
}

} // namespace

bool CWyFrame::IsPatBlocked() const { return m_pPatView && m_pPatView->IsBlocked(); }

// ---- pattern templates ----

std::string CWyFrame::PatternTemplatePath(const std::string& chosen) {
    const std::string name = std::filesystem::path(chosen).filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && Lower(name.substr(dot)) == ".ptn") return chosen;
    return chosen + ".ptn";
}

void CWyFrame::OnSavePatternTemplate() {
    if (!m_pDoc || !IsPatPaneActive()) return;
    // The design's name without its extension; a name without a dot gives no default.
    const std::string file = CSysManager::GetInstance()->GetFileName().GetString();
    const std::size_t dot = file.rfind('.');
    platform::FileDialogRequest request;
    request.open = false;
    request.defExt = "ptn";
    request.fileName = dot == std::string::npos ? std::string() : file.substr(0, dot);
    request.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    request.filter = kTemplateFilter;
    const std::optional<std::string> chosen = platform::FileDialog(request);
    if (!chosen || chosen->empty()) return;
    if (!WriteTemplate(*m_pDoc, PatternTemplatePath(*chosen))) AfxMessageBox(platform::Tr(kWriteFailed));
}

void CWyFrame::OnImportPatternTemplate() {
    if (IsPatPaneActive()) m_pPatView->ImportPatternTemplate();
}

void CWyFrame::OnUpdateSavePatternTemplate(CCmdUI* pCmdUI) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!m_pPatView || !model || !IsPatPaneActive()) return Off(pCmdUI);
    if (m_pDoc->State().m_EditPieces.empty()) return pCmdUI->Enable(FALSE);
    pCmdUI->Enable(SelectedCount(model) == 1);
}

// ---- 2D display switches ----

void CWyFrame::OnShowBodyContour() {
    if (m_pPatView) m_pPatView->OnShowBodyContour();
}

void CWyFrame::OnUpdateBodyContour(CCmdUI* pCmdUI) {
    if (m_pPatView) m_pPatView->OnUpdateBodyContour(pCmdUI);
    else Off(pCmdUI);
}

void CWyFrame::OnShowLengthOfAllBoundary() {
    if (!m_pPatView) return;
    m_pPatView->showAllBoundaryLengths = !m_pPatView->showAllBoundaryLengths;
    m_pPatView->Render();
}

void CWyFrame::OnUpdateShowLengthOfAllBoundary(CCmdUI* pCmdUI) {
    if (!m_pPatView || !m_pDoc || !m_pDoc->GetModel() || !m_pDoc->IsLayerShow(m_pDoc->GetCurLayerId()))
        return Off(pCmdUI);
    EnableChecked(pCmdUI, true, m_pPatView->showAllBoundaryLengths);
}

void CWyFrame::OnShowPatMesh() {
    if (!m_pPatView) return;
    // Texture mode falls back to the wire mesh too; the document's 2D render mode stays.
    m_pPatView->SetRenderFlag(m_pPatView->GetRenderFlag() == 0 ? 1 : 0);
    m_pPatView->Render();
}

void CWyFrame::OnUpdateShowPatMesh(CCmdUI* pCmdUI) {
    if (!m_pPatView || !m_pDoc || !m_pDoc->GetModel()) return pCmdUI->Enable(FALSE);
    EnableChecked(pCmdUI, true, m_pPatView->GetRenderFlag() == 0);
}

// ---- sheet items and the text item ----

void CWyFrame::OnChangeSheetSize() {}

void CWyFrame::OnUpdateChangeSheetSize(CCmdUI* pCmdUI) {
    if (IsPatBlocked()) return Off(pCmdUI);
    if (IsPatPaneActive()) return m_pPatView->OnUpdateChangeSheetSize(pCmdUI);
    pCmdUI->Enable(FALSE);
}

void CWyFrame::OnUpdateInputText(CCmdUI* pCmdUI) {
    if (IsModelPaneActive()) return Off(pCmdUI);
    if (IsPatPaneActive()) m_pPatView->OnUpdateTool2DText(pCmdUI);
}

// ---- 2D shapes: the view's starters toggle their modes; no pane test ----

void CWyFrame::OnTool2dDrawcircle() {
    if (m_pPatView) m_pPatView->OnTool2dDrawCircle();
}
void CWyFrame::OnTool2dDrawrectangle() {
    if (m_pPatView) m_pPatView->OnTool2dDrawRectangle();
}
void CWyFrame::OnTool2dDrawArc() {
    if (m_pPatView) m_pPatView->OnTool2dDrawArc();
}
void CWyFrame::OnTool2dDrawFlounce() {
    if (m_pPatView) m_pPatView->OnTool2dDrawFlounce();
}

namespace {

// Blocked: off; the 2D pane: the view's own rule; any other pane: disabled, the check left.
void UpdateShape(CWyFrame& f, CCmdUI* pCmdUI, void (CPatView::*rule)(CCmdUI*)) {
    if (f.IsPatBlocked()) return Off(pCmdUI);
    if (f.IsPatPaneActive()) return (f.m_pPatView->*rule)(pCmdUI);
    pCmdUI->Enable(FALSE);
}

} // namespace

void CWyFrame::OnUpdateTool2dDrawcircle(CCmdUI* pCmdUI) { UpdateShape(*this, pCmdUI, &CPatView::OnUpdateTool2dDrawCircle); }
void CWyFrame::OnUpdateTool2dDrawrectangle(CCmdUI* pCmdUI) {
    UpdateShape(*this, pCmdUI, &CPatView::OnUpdateTool2dDrawRectangle);
}
void CWyFrame::OnUpdateTool2dDrawArc(CCmdUI* pCmdUI) { UpdateShape(*this, pCmdUI, &CPatView::OnUpdateTool2dDrawArc); }
void CWyFrame::OnUpdateTool2dDrawFlounce(CCmdUI* pCmdUI) {
    UpdateShape(*this, pCmdUI, &CPatView::OnUpdateTool2dDrawFlounce);
}

void CWyFrame::OnUpdateTool2dDrawgrainline(CCmdUI* pCmdUI) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!IsPatPaneActive() || IsPatBlocked() || !model || model->GetUnwrappedMeshSize() <= 1) return Off(pCmdUI);
    const int cur = model->GetSelUnwrappedMeshIdx();
    const qorb::CToyMesh* piece = cur < 0 ? nullptr : model->GetUnwrappedMesh(cur);
    if (!piece || SelectedCount(model) != 1 || !piece->m_Arrows.empty()) return Off(pCmdUI);
    EnableChecked(pCmdUI, true, m_pPatView->GetToolMode() == 38);
}

// ---- three-point angle: the 2D pane only ----

void CWyFrame::OnMeasureAngle3Pt() {
    if (IsModelPaneActive() || !IsPatPaneActive()) return;
    CPatView& v = *m_pPatView;
    const bool running = v.GetToolMode() == 10;
    v.FreezePatEditing(true, true);
    if (!running) v.InitMeasureAngleOf3Pnts();
    v.ShowStatusMsg();
}

void CWyFrame::OnUpdateMeasureAngle3Pt(CCmdUI* pCmdUI) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (IsPatBlocked() || !model || IsModelPaneActive() || !IsPatPaneActive()) return Off(pCmdUI);
    if (m_pDoc->State().m_EditPieces.empty()) return Off(pCmdUI);
    const bool enabled = m_pPatView->IsEnableMeasure() && m_pDoc->IsLayerShow(m_pDoc->GetCurLayerId()) &&
                         SelectedCount(model) <= 1;
    EnableChecked(pCmdUI, enabled, enabled && m_pPatView->GetToolMode() == 10);
}

// ---- alignment of pieces along the axes: no pane test for the command ----

void CWyFrame::OnRotateX() {
    if (m_pPatView) m_pPatView->OnTool2DRotateX();
}
void CWyFrame::OnRotateY() {
    if (m_pPatView) m_pPatView->OnTool2DRotateY();
}
void CWyFrame::OnUpdateRotateX(CCmdUI* pCmdUI) {
    if (IsPatPaneActive()) return m_pPatView->OnUpdateTool2DRotateX(pCmdUI);
    Off(pCmdUI);
}
void CWyFrame::OnUpdateRotateY(CCmdUI* pCmdUI) {
    if (IsPatPaneActive()) return m_pPatView->OnUpdateTool2DRotateY(pCmdUI);
    Off(pCmdUI);
}

void CWyFrame::OnUpdateAlignSeamLine(CCmdUI* pCmdUI) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    pCmdUI->Enable(m_pModelView && model && m_pPatView && m_pPatView->selLines.size() == 1 && SelectedCount(model) == 1);
}

// ---- darts and pleats ----

void CWyFrame::ToggleDartTool(int mode) {
    if (!IsPatPaneActive()) return;
    CPatView& v = *m_pPatView;
    if (v.GetToolMode() == mode) {
        v.toolMode = -1;
    } else {
        v.FreezePatEditing(false, true);
        v.toolMode = mode;
    }
    v.ShowStatusMsg();
    v.Render();
}

void CWyFrame::OnCreateDartFoldLine() { ToggleDartTool(62); }
void CWyFrame::OnCreateDartOnLine() { ToggleDartTool(59); }
void CWyFrame::OnInsertDartAndWrinkle() { ToggleDartTool(60); }
void CWyFrame::OnAdjustDart() { ToggleDartTool(61); }

// Never checked, also while a dart tool runs.
void CWyFrame::OnUpdateAdjustDart(CCmdUI* pCmdUI) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (IsPatBlocked() || IsModelPaneActive()) return Off(pCmdUI);
    EnableChecked(pCmdUI, m_pPatView && m_pPatView->showSplines && SelectedCount(model) == 1, false);
}

// ---- texture tools of both views ----

void CWyFrame::ToggleTextureTool(int mode3D, int mode2D) {
    if (IsModelPaneActive()) {
        CModelView& v = *m_pModelView;
        if (v.m_nToolMode == mode3D) {
            v.m_nToolMode = TOOL_NONE;
            return;
        }
        v.ResetToolState(true);
        v.m_nToolMode = mode3D;
    } else if (IsPatPaneActive()) {
        CPatView& v = *m_pPatView;
        if (v.toolMode == mode2D) {
            v.toolMode = -1;
            return;
        }
        v.FreezePatEditing(true, true);
        v.toolMode = mode2D;
    }
}

void CWyFrame::UpdateTextureTool(CCmdUI* pCmdUI, int mode3D, int mode2D) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (IsPatBlocked() || !model || m_pDoc->GetUnwrappedMeshSize() <= 1) return Off(pCmdUI);
    if (!m_pModelView || m_pModelView->GetRenderMode() != 2) return Off(pCmdUI);
    const int sel = model->GetSelUnwrappedMeshIdx();
    const qorb::CToyMesh* piece = sel == -1 ? nullptr : model->GetUnwrappedMesh(sel);
    const bool enabled = piece && piece->IsHasTexFile();
    if (IsPatPaneActive()) return EnableChecked(pCmdUI, enabled, m_pPatView->GetToolMode() == mode2D);
    if (IsModelPaneActive()) EnableChecked(pCmdUI, enabled, m_pModelView->GetToolMode() == mode3D);
}

void CWyFrame::OnTexZoom() { ToggleTextureTool(TOOL_TEXTURE_SCALE, 21); }
void CWyFrame::OnTexMove() { ToggleTextureTool(TOOL_TEXTURE_MOVE, 22); }
void CWyFrame::OnTexRotate() { ToggleTextureTool(TOOL_TEXTURE_ROTATE, 23); }
void CWyFrame::OnUpdateTexZoom(CCmdUI* pCmdUI) { UpdateTextureTool(pCmdUI, TOOL_TEXTURE_SCALE, 21); }
void CWyFrame::OnUpdateTexMove(CCmdUI* pCmdUI) { UpdateTextureTool(pCmdUI, TOOL_TEXTURE_MOVE, 22); }
void CWyFrame::OnUpdateTexRotate(CCmdUI* pCmdUI) { UpdateTextureTool(pCmdUI, TOOL_TEXTURE_ROTATE, 23); }

// ---- the 2D clipboard: the 2D pane only ----

void CWyFrame::OnEditCopy() {
    if (IsPatPaneActive()) m_pPatView->Copy2D();
}

void CWyFrame::OnUpdateEditCopy(CCmdUI* pCmdUI) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (IsPatBlocked()) return Off(pCmdUI);
    pCmdUI->Enable(IsPatPaneActive() && model && m_pDoc->GetUnwrappedMeshSize() > 1 && SelectedCount(model) > 0);
}

void CWyFrame::OnEditPaste() {
    if (IsPatPaneActive()) m_pPatView->Paste2D();
}

void CWyFrame::OnUpdateEditPaste(CCmdUI* pCmdUI) {
    if (IsPatBlocked()) return Off(pCmdUI);
    pCmdUI->Enable(IsPatPaneActive() && m_pDoc && m_pDoc->GetModel() && m_pPatView->IsCanPaste());
}

// ---- the gather line: the 2D pane only, never checked ----

void CWyFrame::OnConvertToGatherLine() {
    if (IsPatPaneActive()) m_pPatView->ConvertSelClinesToGatherLine();
}

void CWyFrame::OnUpdateConvertToGatherLine(CCmdUI* pCmdUI) {
    if (IsPatBlocked() || IsModelPaneActive() || !m_pPatView) return Off(pCmdUI);
    EnableChecked(pCmdUI, m_pPatView->showSplines && m_pPatView->selLines.size() == 1, false);
}

// ---- seam allowances, merging and aligning pieces, the knife pleat: forwarded without a pane
// test; the items are the 2D pane's ----

namespace {

// Blocked: off (create only disables); the 2D pane: the view's rule; any other pane: disabled.
void UpdateForwarded(CWyFrame& f, CCmdUI* pCmdUI, void (CPatView::*rule)(CCmdUI*), bool keepCheckWhenBlocked = false) {
    if (f.IsPatBlocked()) return keepCheckWhenBlocked ? pCmdUI->Enable(FALSE) : Off(pCmdUI);
    if (f.IsPatPaneActive()) return (f.m_pPatView->*rule)(pCmdUI);
    pCmdUI->Enable(FALSE);
}

} // namespace

void CWyFrame::OnCreateSeamMargin() {
    if (m_pPatView) m_pPatView->OnCreateSeamBoundary();
}
void CWyFrame::OnUpdateCreateSeamMargin(CCmdUI* pCmdUI) {
    UpdateForwarded(*this, pCmdUI, &CPatView::OnUpdateCreateSeamBoundary, true);
}
void CWyFrame::OnSetSeam() {
    if (m_pPatView) m_pPatView->OnSetSeam();
}
void CWyFrame::OnDeleteSeam() {
    if (m_pPatView) m_pPatView->OnDeleteSeam();
}
void CWyFrame::OnUpdateDeleteSeam(CCmdUI* pCmdUI) { UpdateForwarded(*this, pCmdUI, &CPatView::OnUpdateSetSeam); }
void CWyFrame::OnAlignSeamLine() {
    if (m_pPatView) m_pPatView->OnAlignSeamLine();
}
void CWyFrame::OnPatternMerge() {
    if (m_pPatView) m_pPatView->OnPatternMerge();
}
void CWyFrame::OnUpdatePatternMerge(CCmdUI* pCmdUI) { UpdateForwarded(*this, pCmdUI, &CPatView::OnUpdatePatternMerge); }
void CWyFrame::OnPatternAlign2Point() {
    if (m_pPatView) m_pPatView->OnPatternAlign2Point();
}
void CWyFrame::OnUpdatePatternAlign2Point(CCmdUI* pCmdUI) {
    UpdateForwarded(*this, pCmdUI, &CPatView::OnUpdatePatternAlign2Point);
}
void CWyFrame::OnWrinkleDZ() {
    if (m_pPatView) m_pPatView->OnWrinkleDZ();
}
void CWyFrame::OnUpdateWrinkleDZ(CCmdUI* pCmdUI) { UpdateForwarded(*this, pCmdUI, &CPatView::OnUpdateWrinkleDZ); }

// ---- whole pieces: arranging, properties, shrinkage, deformation and lock; whichever pane ----

void CWyFrame::OnMatrixLayout() {
    if (m_pPatView) m_pPatView->CreateMatrixLayout();
}
void CWyFrame::OnPtnProperty() {
    if (m_pPatView) m_pPatView->OnPtnProperty();
}
void CWyFrame::OnPtnShrinkage() {
    if (m_pPatView) m_pPatView->OnPtnShrinkage();
}
void CWyFrame::OnUpdatePtnProperty(CCmdUI* pCmdUI) {
    if (IsPatPaneActive()) return m_pPatView->OnUpdatePtnProperty(pCmdUI);
    pCmdUI->Enable(FALSE);
}
void CWyFrame::OnUpdatePtnShrinkage(CCmdUI* pCmdUI) { OnUpdatePtnProperty(pCmdUI); }
void CWyFrame::OnSheetFFD() {
    if (m_pPatView) m_pPatView->OnSheetFFD();
}
void CWyFrame::OnUpdateSheetFFD(CCmdUI* pCmdUI) {
    if (IsPatBlocked()) return Off(pCmdUI);
    if (IsPatPaneActive()) return m_pPatView->OnUpdateSheetFFD(pCmdUI);
    pCmdUI->Enable(FALSE);
}
void CWyFrame::OnSheetfrozen() {
    if (m_pPatView) m_pPatView->OnSheetFrozen();
}
void CWyFrame::OnUpdateSheetfrozen(CCmdUI* pCmdUI) {
    if (IsPatBlocked()) return Off(pCmdUI);
    if (IsPatPaneActive()) return m_pPatView->OnUpdateSheetFrozen(pCmdUI);
    pCmdUI->Enable(FALSE);
}
