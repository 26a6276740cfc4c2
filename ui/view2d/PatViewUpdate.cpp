// The update handlers of the 2D commands. Each follows one pattern: disabled while a modeless dialog
// of the view is shown, disabled and unchecked in the layout or seam-chart display or when another
// pane is active, otherwise enabled by the design and the selection, and checked while the command's
// tool runs. The frame forwards its own update of these commands here.
#include "model/ZModel.h"
#include "platform/CmdTarget.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"

BEGIN_MESSAGE_MAP(CPatView, CGLView)
    ON_UPDATE_COMMAND_UI(32843, OnUpdate2DBKShowGrid)
    ON_UPDATE_COMMAND_UI(33378, OnUpdateBodyContour)
    ON_UPDATE_COMMAND_UI(33294, OnUpdatePtnProperty)
    ON_UPDATE_COMMAND_UI(33358, OnUpdatePtnProperty)
    ON_COMMAND(33013, OnEditNewpattern)
    ON_UPDATE_COMMAND_UI(33013, OnUpdateEditNewpattern)
    ON_UPDATE_COMMAND_UI(33089, OnUpdateAdjustBoundarylnLength)
    ON_UPDATE_COMMAND_UI(33200, OnUpdateAlignSeamLine)
    ON_UPDATE_COMMAND_UI(32870, OnUpdateEdit2DSeleteAllPattern)
    ON_COMMAND(32870, OnEdit2DSeleteAllPattern)
    ON_UPDATE_COMMAND_UI(32787, OnUpdateTool2DText)
    ON_UPDATE_COMMAND_UI(32883, OnUpdateTool2DRotateX)
    ON_UPDATE_COMMAND_UI(32884, OnUpdateTool2DRotateY)
    ON_UPDATE_COMMAND_UI(33092, OnUpdateChangeSheetSize)
    ON_UPDATE_COMMAND_UI(33119, OnUpdateSheetFFD)
    ON_UPDATE_COMMAND_UI(33175, OnUpdateSheetFrozen)
    ON_UPDATE_COMMAND_UI(32911, OnUpdateCreateSeamBoundary)
    ON_UPDATE_COMMAND_UI(32958, OnUpdateSetSeam)
    ON_UPDATE_COMMAND_UI(32959, OnUpdateSetSeam)
    ON_COMMAND(32968, OnTolayoutView)
    ON_UPDATE_COMMAND_UI(32968, OnUpdateTolayoutView)
    ON_UPDATE_COMMAND_UI(33054, OnUpdateTool2dDrawFreehandSpline)
    ON_UPDATE_COMMAND_UI(33059, OnUpdateTool2dDrawRectangle)
    ON_UPDATE_COMMAND_UI(33061, OnUpdateTool2dDrawCircle)
    ON_UPDATE_COMMAND_UI(33364, OnUpdateTool2dDrawArc)
    ON_UPDATE_COMMAND_UI(33365, OnUpdateTool2dDrawFlounce)
    ON_UPDATE_COMMAND_UI(32874, OnUpdateDrawnotch)
    ON_UPDATE_COMMAND_UI(33355, OnUpdatePatternAlign2Point)
    ON_UPDATE_COMMAND_UI(33263, OnUpdatePatternMerge)
    ON_UPDATE_COMMAND_UI(552, OnUpdateWrinkleDZ)
    ON_MESSAGE(0x486, OnChangeSeam)
    ON_COMMAND(32911, OnCreateSeamBoundary)
    ON_COMMAND(32958, OnSetSeam)
    ON_COMMAND(32959, OnDeleteSeam)
    ON_COMMAND(552, OnWrinkleDZ)
    ON_COMMAND(33200, OnAlignSeamLine)
    ON_COMMAND(33326, OnSetSewingLine)
    ON_COMMAND(33294, OnPtnProperty)
    ON_COMMAND(33358, OnPtnShrinkage)
    ON_COMMAND(33119, OnSheetFFD)
    ON_COMMAND(33175, OnSheetFrozen)
    ON_COMMAND(32787, OnTool2DText)
    ON_COMMAND(33054, OnTool2dDrawFreehandSpline)
    ON_COMMAND(32843, OnShow2DBKGrid)
    ON_COMMAND(32863, OnShow2DFeatureline)
    ON_COMMAND(33378, OnShowBodyContour)
    ON_COMMAND(32883, OnTool2DRotateX)
    ON_COMMAND(32884, OnTool2DRotateY)
    ON_COMMAND(33263, OnPatternMerge)
    ON_COMMAND(33355, OnPatternAlign2Point)
    ON_COMMAND(33059, OnTool2dDrawRectangle)
    ON_COMMAND(33061, OnTool2dDrawCircle)
    ON_COMMAND(33364, OnTool2dDrawArc)
    ON_COMMAND(33365, OnTool2dDrawFlounce)
END_MESSAGE_MAP()

namespace {

// What the rows test, taken once per update.
struct UpdateState {
    CWyDoc* doc;
    qorb::ZModel* model;
    int pieces = 0, selection = 0, editPatterns = 0;
    bool current = false;

    explicit UpdateState(const CPatView& v) : doc(v.GetDocument()), model(doc ? doc->GetModel() : nullptr) {
        if (doc) editPatterns = int(doc->State().m_EditPieces.size());
        if (!model) return;
        pieces = model->GetUnwrappedMeshSize();
        selection = int(model->GetSelUnwrappedMeshIdxArr().size());
        current = model->GetSelUnwrappedMeshIdx() != -1;
    }
    // Model, a piece and a current piece: the rows of the drawing tools.
    bool HasCurrentPiece() const { return model && pieces >= 1 && current; }
};

void Disable(CCmdUI* ui) { ui->Enable(FALSE); }
void DisableUnchecked(CCmdUI* ui) {
    ui->Enable(FALSE);
    ui->SetCheck(0);
}

// The align rows: every failing test disables and unchecks.
void UpdateAlign(const CPatView& v, CCmdUI* ui, int mode) {
    const UpdateState s(v);
    if (!s.model || v.layoutMode || v.seamChartMode || s.editPatterns < 1 || s.selection > 1)
        return DisableUnchecked(ui);
    if (s.current) {
        const qorb::CToyMesh* piece = s.model->GetUnwrappedMesh(s.model->GetSelUnwrappedMeshIdx());
        if (piece && !s.doc->IsLayerShow(piece->GetMsLayerId())) return DisableUnchecked(ui);
    }
    if (!v.IsActive() || s.selection < 1 || !v.showCtrlPoints || !(v.showFeatureLines || v.showSplines) ||
        !v.IsAnyLineShown(true))
        return DisableUnchecked(ui);
    ui->Enable(TRUE);
    ui->SetCheck(v.toolMode == mode ? 1 : 0);
}

// The drawing-shape rows: the check first, then the enable.
void UpdateShape(const CPatView& v, CCmdUI* ui, int mode) {
    if (v.IsDlgOpened()) return Disable(ui);
    if (v.layoutMode || v.seamChartMode) return DisableUnchecked(ui);
    ui->SetCheck(v.toolMode == mode ? 1 : 0);
    ui->Enable(UpdateState(v).HasCurrentPiece());
}

// The piece-shape rows (scale, deformation, seam allowance): dialog, display, pane, then a current
// piece among the edited ones. True when all hold; a failing display or pane test unchecks too.
bool PieceEditAllowed(const CPatView& v, CCmdUI* ui, const UpdateState& s, bool needsCurrent) {
    if (v.IsDlgOpened()) return Disable(ui), false;
    if (v.layoutMode || v.seamChartMode || !v.IsActive()) return DisableUnchecked(ui), false;
    if (!s.model || s.editPatterns < 1 || s.pieces < 1 || (needsCurrent && !s.current)) return Disable(ui), false;
    return true;
}

} // namespace

bool CPatView::IsAnyLineShown(bool featureLinesToo) const {
    // The document keeps the layers of the pieces with lines: no walk over the pieces on every pass.
    const CWyDoc* doc = GetDocument();
    return doc && doc->AnyPieceLines(showSplines, showFeatureLines, featureLinesToo);
}

void CPatView::OnUpdate2DBKShowGrid(CCmdUI* pCmdUI) {
    if (!GetModel()) return DisableUnchecked(pCmdUI);
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(showGrid ? 1 : 0);
}

void CPatView::OnUpdateBodyContour(CCmdUI* pCmdUI) {
    if (!GetModel()) return DisableUnchecked(pCmdUI);
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(showBodyContour ? 1 : 0);
}

void CPatView::OnUpdatePtnProperty(CCmdUI* pCmdUI) { pCmdUI->Enable(GetModel() != nullptr); }

void CPatView::OnUpdateEditNewpattern(CCmdUI* pCmdUI) {
    pCmdUI->Enable(IsActive() && GetDocument() && GetModel());
}

void CPatView::OnUpdateAdjustBoundarylnLength(CCmdUI* pCmdUI) {
    const UpdateState s(*this);
    pCmdUI->Enable(s.model && s.pieces >= 2 && s.current && showCtrlPoints && selLines.size() == 1);
}

void CPatView::OnUpdateAlignSeamLine(CCmdUI* pCmdUI) {
    const UpdateState s(*this);
    pCmdUI->Enable(s.model && selLines.size() == 1 && s.selection == 1);
}

void CPatView::OnUpdateEdit2DSeleteAllPattern(CCmdUI* pCmdUI) {
    const UpdateState s(*this);
    pCmdUI->Enable(s.model && s.pieces > 1);
}

void CPatView::OnUpdateTool2DText(CCmdUI* pCmdUI) {
    if (IsDlgOpened()) return Disable(pCmdUI);
    if (layoutMode || seamChartMode || !IsActive()) return DisableUnchecked(pCmdUI);
    const UpdateState s(*this);
    if (s.editPatterns < 1 || !s.model || s.pieces < 1) return Disable(pCmdUI);
    if (!showTexts) {
        // The texts come into view by themselves when nothing else could show them.
        bool anyText = false;
        for (int i = 0; i < s.pieces && !anyText; ++i)
            if (const qorb::CToyMesh* piece = s.model->GetUnwrappedMesh(i)) anyText = !piece->m_Texts.empty();
        if (s.pieces == 1 || !anyText) showTexts = true;
    }
    if (!showTexts || !s.doc->IsLayerShow(s.doc->GetCurLayerId())) return Disable(pCmdUI);
    if (!(s.pieces > 1 && s.selection > 0)) return DisableUnchecked(pCmdUI);
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(toolMode == 14 ? 1 : 0);
}

void CPatView::OnUpdateTool2DRotateX(CCmdUI* pCmdUI) {
    if (IsDlgOpened()) return Disable(pCmdUI);
    UpdateAlign(*this, pCmdUI, 34);
}

void CPatView::OnUpdateTool2DRotateY(CCmdUI* pCmdUI) { UpdateAlign(*this, pCmdUI, 35); }

void CPatView::OnUpdateChangeSheetSize(CCmdUI* pCmdUI) {
    if (!PieceEditAllowed(*this, pCmdUI, UpdateState(*this), true)) return;
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(0);
}

void CPatView::OnUpdateSheetFFD(CCmdUI* pCmdUI) {
    if (!PieceEditAllowed(*this, pCmdUI, UpdateState(*this), true)) return;
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(toolMode == 33 ? 1 : 0);
}

void CPatView::OnUpdateSheetFrozen(CCmdUI* pCmdUI) {
    const UpdateState s(*this);
    if (!PieceEditAllowed(*this, pCmdUI, s, false)) return;
    if (!sheetFrozen && !s.current) return DisableUnchecked(pCmdUI);
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(sheetFrozen ? 1 : 0);
}

void CPatView::OnUpdateCreateSeamBoundary(CCmdUI* pCmdUI) {
    if (PieceEditAllowed(*this, pCmdUI, UpdateState(*this), true)) pCmdUI->Enable(TRUE);
}

void CPatView::OnUpdateSetSeam(CCmdUI* pCmdUI) {
    if (IsDlgOpened()) return Disable(pCmdUI);
    const UpdateState s(*this);
    bool seamed = false;
    if (s.HasCurrentPiece())
        for (int i : s.model->GetSelUnwrappedMeshIdxArr()) {
            const qorb::CToyMesh* piece = i >= 0 && i < s.pieces ? s.model->GetUnwrappedMesh(i) : nullptr;
            for (int k = 0; piece && k < piece->GetSplineSize() && !seamed; ++k) seamed = piece->IsSeamBoundarySpl(k);
            if (seamed) break;
        }
    pCmdUI->Enable(seamed);
}

void CPatView::OnUpdateTolayoutView(CCmdUI* pCmdUI) {
    if (IsDlgOpened()) return Disable(pCmdUI);
    const UpdateState s(*this);
    pCmdUI->Enable(s.model && IsActive() && s.editPatterns >= 1 && s.selection >= 1);
}

void CPatView::OnUpdateTool2dDrawFreehandSpline(CCmdUI* pCmdUI) {
    if (IsDlgOpened()) return Disable(pCmdUI);
    pCmdUI->Enable(UpdateState(*this).HasCurrentPiece());
}

void CPatView::OnUpdateTool2dDrawRectangle(CCmdUI* pCmdUI) { UpdateShape(*this, pCmdUI, 46); }
void CPatView::OnUpdateTool2dDrawCircle(CCmdUI* pCmdUI) { UpdateShape(*this, pCmdUI, 47); }
void CPatView::OnUpdateTool2dDrawArc(CCmdUI* pCmdUI) { UpdateShape(*this, pCmdUI, 48); }

void CPatView::OnUpdateTool2dDrawFlounce(CCmdUI* pCmdUI) {
    if (IsDlgOpened()) return Disable(pCmdUI);
    if (layoutMode || seamChartMode) return DisableUnchecked(pCmdUI);
    pCmdUI->Enable(UpdateState(*this).HasCurrentPiece());
}

void CPatView::OnUpdateDrawnotch(CCmdUI* pCmdUI) {
    if (IsDlgOpened()) return Disable(pCmdUI);
    const UpdateState s(*this);
    if (!s.HasCurrentPiece() || s.editPatterns < 1) return Disable(pCmdUI);
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(toolMode == 50 ? 1 : 0);
}

void CPatView::OnUpdatePatternAlign2Point(CCmdUI* pCmdUI) {
    if (IsDlgOpened()) return Disable(pCmdUI);
    if (layoutMode || seamChartMode || !IsActive()) return DisableUnchecked(pCmdUI);
    const UpdateState s(*this);
    if (!s.model || s.selection != 1 || selLines.empty() || selCtrlIndices.empty()) return Disable(pCmdUI);
    // The first picked control point is an end of the first picked spline of the current piece.
    const int cur = s.model->GetSelUnwrappedMeshIdx();
    const qorb::CToyMesh* piece = cur >= 0 && cur < s.pieces ? s.model->GetUnwrappedMesh(cur) : nullptr;
    const int spline = selLines[0], point = selCtrlIndices[0];
    if (!piece || spline < 0 || spline >= piece->GetSplineSize()) return Disable(pCmdUI);
    const int last = piece->GetSpline(spline).GetCtrlPtCount() - 1;
    if (point != 0 && point != last) return Disable(pCmdUI);
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(toolMode == 54 ? 1 : 0);
}

void CPatView::OnUpdatePatternMerge(CCmdUI* pCmdUI) {
    if (IsDlgOpened()) return Disable(pCmdUI);
    if (layoutMode || seamChartMode || !IsActive()) return DisableUnchecked(pCmdUI);
    const UpdateState s(*this);
    if (!s.model || s.selection != 1) return Disable(pCmdUI);
    const int cur = s.model->GetSelUnwrappedMeshIdx();
    const qorb::CToyMesh* piece = cur >= 0 && cur < s.pieces ? s.model->GetUnwrappedMesh(cur) : nullptr;
    // Only a piece a paste placed can take another piece's curves.
    bool pasted = false;
    for (int id : s.doc->State().m_PastedPieces) pasted = pasted || (piece && id == piece->m_MeshId);
    if (!pasted) return Disable(pCmdUI);
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(toolMode == 53 ? 1 : 0);
}

void CPatView::OnUpdateWrinkleDZ(CCmdUI* pCmdUI) {
    if (IsDlgOpened()) return Disable(pCmdUI);
    pCmdUI->Enable(UpdateState(*this).HasCurrentPiece());
}
