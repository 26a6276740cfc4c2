// The navigation, drawing, control-point and notch commands of the design window. The frame keeps no
// state for them: a command sets, clears or tests the tool mode of the active pane's view (the 3D view
// first, then the 2D view, then the layout view) or calls the view's own tool; the update handlers
// enable the items for the active pane and check the running tool. While the 2D view shows the layout
// result or the seam chart its editing items are off.
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/CmdUIStates.h"
#include "ui/frame/LayoutView.h"
#include "ui/frame/WyFrame.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

#include <algorithm>

namespace {

constexpr int kLayoutMove = 2, kLayoutZoom = 3, kNoLayoutMode = -1;
constexpr int kInloopPlaneMode = 41;  // the lining tool's cutting plane

// Enabled, checked while its tool runs.
void EnableRunning(CCmdUI* pCmdUI, bool running) {
    EnableChecked(pCmdUI, true, running);
}

bool LayerShown(const CWyDoc& doc) { return doc.IsLayerShow(doc.GetCurLayerId()); }

// The model mesh has a vertex or the model has a piece besides its work slot.
bool MeshOrPieces(const qorb::ZModel& model) {
    return model.Get3DMesh().GetVSize() > 0 || model.GetUnwrappedMeshSize() > 1;
}

// The current piece, or null when none is chosen.
const qorb::CToyMesh* CurrentPiece(const qorb::ZModel& model) {
    const int i = model.GetSelUnwrappedMeshIdx();
    return i < 0 ? nullptr : model.GetUnwrappedMesh(i);
}

int SelectedPieceCount(qorb::ZModel& model) { return int(model.GetSelUnwrappedMeshIdxArr().size()); }

bool AnySelected(const qorb::cvector<qorb::CPattern>& patterns) {
    for (const qorb::CPattern& p : patterns)
        if (p.GetSelectionStatus()) return true;
    return false;
}

// A navigation command in the 3D view: the mode on (the running tool ends first), or off when it is on.
void ToggleNavigation(CModelView& view, int mode) {
    if (view.GetToolMode() == mode) {
        view.m_nToolMode = TOOL_NONE;
        return;
    }
    view.ResetToolState(true);
    view.m_nToolMode = mode;
}

// A drawing or control-point command in the 3D view. The tool's mode on (the running tool ends first,
// then starting runs before the mode is set); given while the tool runs, the tool goes off, through
// the full reset only for the line and the curve. Prompted and redrawn in both cases.
template <class Start>
void ToggleDrawing(CModelView& view, int mode, bool resetWhenOff, Start start) {
    if (view.GetToolMode() == mode) {
        if (resetWhenOff) view.ResetToolState(true);
        else view.m_nToolMode = TOOL_NONE;
    } else {
        view.ResetToolState(true);
        start();
        view.m_nToolMode = mode;
    }
    if (mode == TOOL_LINE || mode == TOOL_CURVE) view.BeginNewLine();
    view.ShowStatusMsg();
    view.Render();
}

void ToggleDrawing(CModelView& view, int mode) {
    ToggleDrawing(view, mode, false, [] {});
}

// A navigation command in the 2D view: as in the 3D view, the running tool ending through
// FreezePatEditing; the drag flag of the tool is cleared when it starts.
void ToggleNavigation(CPatView& view, int mode, bool* dragFlag) {
    if (view.GetToolMode() == mode) {
        view.toolMode = -1;
        return;
    }
    view.FreezePatEditing(true, true);
    view.toolMode = mode;
    if (dragFlag) *dragFlag = false;
}

// How a 2D drawing or control-point command ends the running tool and whether it prompts.
struct PatToggle {
    int mode;
    bool clearPicks;    // FreezePatEditing's first argument when the tool starts
    bool freezeWhenOff; // given while the tool runs: FreezePatEditing too (before -1, or after with freezeAfterOff)
    bool freezeAfterOff;
    bool promptWhenOff;
};

void ToggleDrawing(CPatView& view, const PatToggle& t) {
    if (view.GetToolMode() == t.mode) {
        if (t.freezeWhenOff && !t.freezeAfterOff) view.FreezePatEditing(t.clearPicks, true);
        view.toolMode = -1;
        if (t.freezeWhenOff && t.freezeAfterOff) view.FreezePatEditing(t.clearPicks, true);
        if (t.promptWhenOff) view.ShowStatusMsg();
    } else {
        view.FreezePatEditing(t.clearPicks, true);
        view.toolMode = t.mode;
        view.ShowStatusMsg();
    }
    view.Render();
}

constexpr PatToggle kPatLine{2, true, true, false, true};
constexpr PatToggle kPatCurve{1, true, true, false, false};   // off: no prompt refresh
constexpr PatToggle kPatFreehand{7, true, false, false, true};
constexpr PatToggle kPatPoint{15, true, true, true, true};    // off: -1 first, then the freeze
constexpr PatToggle kPatInsertCpt{3, false, false, false, true};
constexpr PatToggle kPatDeleteCpt{4, false, false, false, true};
constexpr PatToggle kPatBreak{5, false, false, false, true};

} // namespace

bool CWyFrame::IsLayoutPaneActive() const { return m_pLayoutView && m_pLayoutView->IsActive(); }

// ---- navigation ----

void CWyFrame::OnRotate() {
    if (IsModelPaneActive()) ToggleNavigation(*m_pModelView, TOOL_VIEW_ROTATE);
    else if (IsPatPaneActive()) ToggleNavigation(*m_pPatView, 27, &m_pPatView->rotateActive);
}

void CWyFrame::OnMoveall() {
    if (IsModelPaneActive()) {
        ToggleNavigation(*m_pModelView, TOOL_VIEW_MOVE);
    } else if (IsPatPaneActive()) {
        ToggleNavigation(*m_pPatView, 28, &m_pPatView->translating);
    } else if (IsLayoutPaneActive()) {
        CLayoutView& layout = *m_pLayoutView;
        if (layout.m_nNavigationMode == kLayoutMove) {
            layout.m_nNavigationMode = kNoLayoutMode;
        } else {
            layout.m_nNavigationMode = kLayoutMove;
            layout.m_bDragging = false;
        }
    }
}

void CWyFrame::OnZoom() {
    if (IsModelPaneActive()) {
        ToggleNavigation(*m_pModelView, TOOL_VIEW_ZOOM);
    } else if (IsPatPaneActive()) {
        ToggleNavigation(*m_pPatView, 29, nullptr);
    } else if (IsLayoutPaneActive()) {
        int& mode = m_pLayoutView->m_nNavigationMode;
        mode = mode == kLayoutZoom ? kNoLayoutMode : kLayoutZoom;
    }
}

// With no pane active the navigation items are left as they are: enabled, since the command exists.
void CWyFrame::OnUpdateRotate(CCmdUI* pCmdUI) {
    if (!m_pDoc || !m_pDoc->GetModel()) return Off(pCmdUI);
    if (IsModelPaneActive()) return EnableRunning(pCmdUI, m_pModelView->GetToolMode() == TOOL_VIEW_ROTATE);
    if (IsPatPaneActive()) {
        const bool enabled = SelectedPieceCount(*m_pDoc->GetModel()) > 0 &&
                             (m_pPatView->seamChartMode || !m_pDoc->State().m_EditPieces.empty());
        if (!enabled) return Off(pCmdUI);
        return EnableRunning(pCmdUI, m_pPatView->GetToolMode() == 27);
    }
    if (IsLayoutPaneActive()) Off(pCmdUI);
}

void CWyFrame::OnUpdateMoveall(CCmdUI* pCmdUI) {
    if (!m_pDoc || !m_pDoc->GetModel()) return Off(pCmdUI);
    if (IsModelPaneActive()) return EnableRunning(pCmdUI, m_pModelView->GetToolMode() == TOOL_VIEW_MOVE);
    if (IsPatPaneActive()) {
        qorb::ZModel& model = *m_pDoc->GetModel();
        // Checked while the tool runs, also when it could not start now.
        pCmdUI->Enable(m_pPatView->layoutMode      ? AnySelected(model.m_XPatterns)
                       : m_pPatView->seamChartMode ? AnySelected(model.m_SmctPatterns)
                                                   : !m_pDoc->State().m_EditPieces.empty());
        return pCmdUI->SetCheck(m_pPatView->GetToolMode() == 28 ? 1 : 0);
    }
    if (IsLayoutPaneActive()) EnableRunning(pCmdUI, m_pLayoutView->m_nNavigationMode == kLayoutMove);
}

void CWyFrame::OnUpdateZoom(CCmdUI* pCmdUI) {
    if (!m_pDoc || !m_pDoc->GetModel()) return Off(pCmdUI);
    if (IsModelPaneActive()) return EnableRunning(pCmdUI, m_pModelView->GetToolMode() == TOOL_VIEW_ZOOM);
    if (IsPatPaneActive()) return EnableRunning(pCmdUI, m_pPatView->GetToolMode() == 29);
    if (IsLayoutPaneActive()) EnableRunning(pCmdUI, m_pLayoutView->m_nNavigationMode == kLayoutZoom);
}

// ---- drawing ----

void CWyFrame::OnDrawLineSegment() {
    if (IsModelPaneActive()) ToggleDrawing(*m_pModelView, TOOL_LINE, true, [] {});
    else if (IsPatPaneActive()) ToggleDrawing(*m_pPatView, kPatLine);
}

void CWyFrame::OnDrawCurve() {
    if (IsModelPaneActive()) ToggleDrawing(*m_pModelView, TOOL_CURVE, true, [] {});
    else if (IsPatPaneActive()) ToggleDrawing(*m_pPatView, kPatCurve);
}

void CWyFrame::OnFreehandDraw() {
    if (IsModelPaneActive()) ToggleDrawing(*m_pModelView, TOOL_FREEHAND);
    else if (IsPatPaneActive()) ToggleDrawing(*m_pPatView, kPatFreehand);
}

void CWyFrame::EnsurePointSize() {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || m_pDoc->State().m_bPointSizeComputed) return;
    qorb::ZBaseMesh& mesh = model->Get3DMesh();
    if (!mesh.m_meanValid) mesh.ComputeAverageEdgeLength();
    const double size = std::clamp(mesh.GetAverageLengthOfEdges() / 5.0, 3.0, 10.0);
    DocState& state = m_pDoc->State();
    state.m_PointSize = size * state.m_UnitFactor * state.m_MeshScale;
    state.m_bPointSizeComputed = true;
}

void CWyFrame::OnPoint() {
    EnsurePointSize();
    if (IsModelPaneActive()) ToggleDrawing(*m_pModelView, TOOL_POINT);
    else if (IsPatPaneActive()) ToggleDrawing(*m_pPatView, kPatPoint);
}

void CWyFrame::OnDrawGLine() {
    if (IsModelPaneActive()) m_pModelView->ToggleGrainLineTool();
    else if (IsPatPaneActive()) m_pPatView->DrawGrainline();
}

void CWyFrame::OnDrawCentralline() {
    if (IsModelPaneActive()) m_pModelView->OnDrawCentralline();
}

void CWyFrame::OnInsertCpt() {
    if (!IsModelPaneActive()) {
        if (IsPatPaneActive()) ToggleDrawing(*m_pPatView, kPatInsertCpt);
        return;
    }
    CModelView& view = *m_pModelView;
    ToggleDrawing(view, TOOL_INSERT_CTRLPT, false, [&view] {
        view.GetEditEngine().m_selCLines.clear();
        view.GetEditEngine().m_selSplines.clear();
    });
}

void CWyFrame::OnDeleteCpt() {
    if (IsModelPaneActive()) ToggleDrawing(*m_pModelView, TOOL_DELETE_CTRLPT);
    else if (IsPatPaneActive()) ToggleDrawing(*m_pPatView, kPatDeleteCpt);
}

void CWyFrame::OnBreakCurve() {
    if (IsModelPaneActive()) ToggleDrawing(*m_pModelView, TOOL_BREAK);
    else if (IsPatPaneActive()) ToggleDrawing(*m_pPatView, kPatBreak);
}

void CWyFrame::OnConverToCurve() {
    if (!IsModelPaneActive()) {
        if (!IsPatPaneActive()) return;
        CPatView& view = *m_pPatView;
        if (view.GetToolMode() == 6) {
            view.toolMode = -1;
        } else if (view.selLines.size() > 1) {
            // Several lines picked: merged at once, no tool starts.
            view.MergeMultiSplines();
            view.editEngine.m_nCurIndex = -1;
        } else {
            view.FreezePatEditing(false, true);
            view.toolMode = 6;
        }
        view.ShowStatusMsg();
        view.Render();
        return;
    }
    CModelView& view = *m_pModelView;
    // The merge tool follows the line links from the clicked line.
    ToggleDrawing(view, TOOL_MERGE, false, [&view] {
        if (qorb::ZModel* model = view.GetModel()) model->GetCutLine().MakeLineLinks(true, true);
    });
}

void CWyFrame::OnConverttofreeline() {
    if (IsModelPaneActive()) m_pModelView->ConvertToFreehandLine();
    else if (IsPatPaneActive()) m_pPatView->ConvertSelClinesToFreeline();
}

void CWyFrame::OnDrawNotch() {
    if (IsModelPaneActive()) m_pModelView->ToggleNotchTool();
    else if (IsPatPaneActive()) m_pPatView->DrawNotch();
}

// ---- update rules ----

namespace {

// The line and curve items: a shown layer with a mesh or pieces; in the 3D pane the cut lines shown,
// in the 2D pane the lines shown and one piece selected.
void UpdateLineTool(CCmdUI* pCmdUI, CWyFrame& f, int mode3D, int mode2D, bool needsPiece) {
    CWyDoc* doc = f.GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (f.IsPatBlocked() || !model || !MeshOrPieces(*model) || !LayerShown(*doc) ||
        (needsPiece && model->GetUnwrappedMeshSize() < 1))
        return Off(pCmdUI);
    if (f.IsModelPaneActive()) {
        if (f.m_pModelView->m_bShowCutLines) return EnableRunning(pCmdUI, f.m_pModelView->GetToolMode() == mode3D);
        return Off(pCmdUI);
    }
    if (f.IsPatPaneActive() && f.m_pPatView->showSplines && SelectedPieceCount(*model) == 1)
        return EnableRunning(pCmdUI, f.m_pPatView->GetToolMode() == mode2D);
    Off(pCmdUI);
}

// The control-point items: as the line items, with a line to work on and the control points shown;
// in the 2D pane one line of the one selected piece picked. The merge (needsCtrlPts false) needs
// neither the control points nor a single line: any picked line of at most one selected piece.
void UpdateCtrlPtTool(CCmdUI* pCmdUI, CWyFrame& f, int mode3D, int mode2D, bool needsCtrlPts) {
    CWyDoc* doc = f.GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (f.IsPatBlocked() || !model || !MeshOrPieces(*model) || !LayerShown(*doc)) return Off(pCmdUI);
    if (f.IsModelPaneActive()) {
        CModelView* view = f.m_pModelView;
        const bool hasLine = mode3D == TOOL_BREAK ? view->GetEditEngine().CanBreakSelCLine()
                                                  : model->IsExistNonBoundAndFeatureCuttingline();
        if (!hasLine || !view->m_bShowCutLines || (needsCtrlPts && !view->m_bShowCtrlPoints)) return Off(pCmdUI);
        return EnableRunning(pCmdUI, view->GetToolMode() == mode3D);
    }
    if (mode2D < 0 || !f.IsPatPaneActive()) return Off(pCmdUI);
    const CPatView& view = *f.m_pPatView;
    if (!view.IsSplineExistOnCurrSelPattern() || !view.showSplines) return Off(pCmdUI);
    if (needsCtrlPts) {
        if (!view.showCtrlPoints || SelectedPieceCount(*model) != 1 || view.selLines.size() != 1) return Off(pCmdUI);
    } else if (SelectedPieceCount(*model) > 1 || view.selLines.empty()) {
        // The merge: several picked lines are merged at once by the command.
        return Off(pCmdUI);
    }
    EnableRunning(pCmdUI, view.GetToolMode() == mode2D);
}

} // namespace

void CWyFrame::OnUpdateDrawLineSegment(CCmdUI* pCmdUI) { UpdateLineTool(pCmdUI, *this, TOOL_LINE, 2, false); }

void CWyFrame::OnUpdateDrawCurve(CCmdUI* pCmdUI) { UpdateLineTool(pCmdUI, *this, TOOL_CURVE, 1, true); }

void CWyFrame::ShowFreehandWithoutPencilLines() {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return;
    for (int i = 0; i < model->GetUnwrappedMeshSize(); ++i)
        if (const qorb::CToyMesh* piece = model->GetUnwrappedMesh(i); piece && !piece->m_PencilLines.empty()) return;
    m_pDoc->State().m_bShowPencil = true;
}

namespace {

// The 2D pane with no current piece or more than one piece selected: nothing to draw a point on.
bool NoSinglePieceIn2D(CWyFrame& f, qorb::ZModel& model) {
    return f.IsPatPaneActive() && !f.IsModelPaneActive() && (!CurrentPiece(model) || SelectedPieceCount(model) > 1);
}

} // namespace

void CWyFrame::OnUpdateFreehandDraw(CCmdUI* pCmdUI) {
    if (IsPatBlocked() || !m_pDoc || !m_pDoc->GetModel()) return Off(pCmdUI);
    // The one state change of an update handler, kept apart from the rule that follows.
    ShowFreehandWithoutPencilLines();
    if (m_pDoc->GetUnwrappedMeshSize() <= 1 || !m_pDoc->State().m_bShowPencil) return Off(pCmdUI);
    if (NoSinglePieceIn2D(*this, *m_pDoc->GetModel()) || !LayerShown(*m_pDoc)) return Off(pCmdUI);
    // The enable state is left as it is: enabled, since the command exists.
    if (IsModelPaneActive()) return pCmdUI->SetCheck(m_pModelView->GetToolMode() == TOOL_FREEHAND ? 1 : 0);
    if (IsPatPaneActive()) {
        if (m_pDoc->State().m_EditPieces.empty()) return Off(pCmdUI);
        return pCmdUI->SetCheck(m_pPatView->GetToolMode() == 7 ? 1 : 0);
    }
    Off(pCmdUI);
}

void CWyFrame::OnUpdatePoint(CCmdUI* pCmdUI) {
    if (IsPatBlocked() || !m_pDoc || !m_pDoc->GetModel() || m_pDoc->GetUnwrappedMeshSize() <= 1 ||
        m_pDoc->State().m_EditPieces.empty())
        return Off(pCmdUI);
    if (NoSinglePieceIn2D(*this, *m_pDoc->GetModel()) || !LayerShown(*m_pDoc)) return Off(pCmdUI);
    if (IsModelPaneActive()) return EnableRunning(pCmdUI, m_pModelView->GetToolMode() == TOOL_POINT);
    if (IsPatPaneActive()) return EnableRunning(pCmdUI, m_pPatView->GetToolMode() == 15);
    Off(pCmdUI);
}

void CWyFrame::OnUpdateDrawGLine(CCmdUI* pCmdUI) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (IsPatBlocked()) return Off(pCmdUI);
    if (!IsModelPaneActive()) {
        // The 2D pane: a current piece, alone selected, without grain arrows.
        const qorb::CToyMesh* piece = model && model->GetUnwrappedMeshSize() > 1 ? CurrentPiece(*model) : nullptr;
        if (IsPatPaneActive() && piece && SelectedPieceCount(*model) == 1 && piece->m_Arrows.empty())
            return EnableRunning(pCmdUI, m_pPatView->GetToolMode() == 38);
        return Off(pCmdUI);
    }
    if (!model || !LayerShown(*m_pDoc)) return Off(pCmdUI);
    CModelView& view = *m_pModelView;
    const qorb::ZBaseMesh& patch = view.GetEditEngine().m_patchMesh;
    if (model->GetUnwrappedMeshSize() <= 1 && patch.GetVSize() == 0) return Off(pCmdUI);
    const qorb::CToyMesh* piece = CurrentPiece(*model);
    const bool onPiece = SelectedPieceCount(*model) == 1 && piece && piece->m_GLines2D.empty() && view.m_bShowGrainLines;
    if (!onPiece && patch.GetFSize() == 0) return Off(pCmdUI);
    EnableRunning(pCmdUI, view.GetToolMode() == TOOL_GRAIN_LINE);
}

void CWyFrame::OnUpdateDrawCentralLine(CCmdUI* pCmdUI) {
    if (IsPatBlocked()) return Off(pCmdUI);
    pCmdUI->Enable(IsModelPaneActive() && m_pDoc && m_pDoc->GetModel());
}

void CWyFrame::OnUpdateInsertCpt(CCmdUI* pCmdUI) { UpdateCtrlPtTool(pCmdUI, *this, TOOL_INSERT_CTRLPT, 3, true); }

void CWyFrame::OnUpdateDeleteCpt(CCmdUI* pCmdUI) { UpdateCtrlPtTool(pCmdUI, *this, TOOL_DELETE_CTRLPT, 4, true); }

void CWyFrame::OnUpdateBreakCurve(CCmdUI* pCmdUI) { UpdateCtrlPtTool(pCmdUI, *this, TOOL_BREAK, 5, true); }

void CWyFrame::OnUpdateConverToCurve(CCmdUI* pCmdUI) { UpdateCtrlPtTool(pCmdUI, *this, TOOL_MERGE, 6, false); }

void CWyFrame::OnUpdateTool3dMovecuttingline(CCmdUI* pCmdUI) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!m_pModelView || !model) return Off(pCmdUI);
    const CModelEditEngine& engine = m_pModelView->GetEditEngine();
    const qorb::CSeamLine& network = model->GetCutLine();
    bool enabled = false;
    if (engine.m_selSplines.size() == 1) {
        const int s = engine.m_selSplines[0];
        enabled = s >= 0 && s < model->GetFitsplineVarraySize() &&
                  int(engine.m_selCLines.size()) == model->GetOneFitSpline(s).GetCLineSize();
    }
    if (!enabled && engine.m_selCLines.size() == 1) {
        const int l = engine.m_selCLines[0];
        if (l >= 0 && unsigned(l) < network.GetCLineSize()) {
            const int kind = network.GetCLine(l).GetType();
            enabled = kind == 0 || kind == 1 || kind == 4 || kind == 5;
        }
    }
    pCmdUI->Enable(enabled);
    pCmdUI->SetCheck(m_pModelView->GetToolMode() == TOOL_DOCK ? 1 : 0);
}

// Never enabled: Shift+R does not reach the 3D view's handler.
void CWyFrame::OnUpdateAutoLinkCpt(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

void CWyFrame::OnUpdateConverttofreeline(CCmdUI* pCmdUI) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    bool enabled = false;
    if (!IsPatBlocked() && IsModelPaneActive() && model) {
        const CModelView& view = *m_pModelView;
        enabled = model->Get3DMesh().GetVSize() > 0 && view.m_bShowCutLines && LayerShown(*m_pDoc) &&
                  CurrentPiece(*model) && !view.m_EditEngine.m_selCLines.empty();
    } else if (!IsPatBlocked() && !IsModelPaneActive() && m_pPatView) {
        // Also with no pane active, where the command then does nothing.
        enabled = m_pPatView->showSplines && !m_pPatView->selLines.empty();
    }
    pCmdUI->Enable(enabled);
    pCmdUI->SetCheck(0);
}

void CWyFrame::OnUpdateDrawNotch(CCmdUI* pCmdUI) {
    if (IsPatBlocked()) return Off(pCmdUI);
    if (IsModelPaneActive()) return m_pModelView->CanDrawNotch(pCmdUI);
    if (IsPatPaneActive()) return m_pPatView->OnUpdateDrawnotch(pCmdUI);
    Off(pCmdUI);
}

// ---- the lining items: update rules only, no handler runs them ----

void CWyFrame::OnUpdateInloopPattern(CCmdUI* pCmdUI) {
    if (IsPatBlocked() || !m_pModelView || !m_pDoc || !m_pDoc->GetModel()) return Off(pCmdUI);
    EnableRunning(pCmdUI, m_pModelView->GetToolMode() == kInloopPlaneMode);
}

void CWyFrame::OnUpdateInloopPattern_CL(CCmdUI* pCmdUI) {
    if (IsPatBlocked() || !m_pDoc || !m_pDoc->GetModel() || !LayerShown(*m_pDoc)) return Off(pCmdUI);
    pCmdUI->Enable(IsModelPaneActive());
}
