// Seam allowances in the 2D view: made around the selected pieces with one width, removed, and edited
// line by line through the modeless seam dialog (the seam tool, mode 42); the two sewn-line tools'
// starters. Each change of pieces is one undo step (code 44) through CPatEditStep, so a piece whose
// allowance cannot be made gets its lines back exactly as they were.
#include <algorithm>
#include <utility>

#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "ui/doc/CWyDoc.h"
#include "ui/doc/PieceSeamEdits.h"
#include "ui/frame/ChangeSeamBoundaryDlg.h"
#include "ui/frame/SeamBoundaryDlg.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

using qorb::cvector;

constexpr const char* kCannotMake = platform::TrNoop("不能生成纸样的缝合边。请检查该纸样的边界是否正确。");

// The selected pieces in selection order (each once) with their ids.
void SelectedPieces(qorb::ZModel& model, cvector<qorb::CToyMesh*>& pieces, cvector<int>& ids) {
    for (int i : model.GetSelUnwrappedMeshIdxArr()) {
        qorb::CToyMesh* p = i >= 0 && i + 1 < model.GetUnwrappedMeshSize() ? model.GetUnwrappedMesh(i) : nullptr;
        if (!p || std::find(pieces.begin(), pieces.end(), p) != pieces.end()) continue;
        pieces.push_back(p);
        ids.push_back(p->m_MeshId);
    }
}

void HideDialog(CChangeSeamBoundaryDlg* dlg) {
    if (dlg && dlg->GetSafeWidget()) dlg->ShowWindow(SW_HIDE);
}

} // namespace

void CPatView::HideSeamToolWindow() { HideDialog(seamBoundaryDlg); }

void CPatView::OnCreateSeamBoundary() {
    toolMode = -1;
    HideDialog(seamBoundaryDlg);
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return;
    DocState& st = doc->State();
    const double k = doc->GetUnitScale() * st.m_MeshScale;
    const double remembered = st.m_SeamWidth;
    CSeamBoundaryDlg dlg;
    dlg.m_dWidth = st.m_SeamWidth / st.m_MeshScale / doc->GetUnitScale();
    dlg.m_strUnit = doc->unitName;
    dlg.m_nPrecision = doc->precision;
    const INT_PTR answer = dlg.DoModal();
    cvector<qorb::CToyMesh*> pieces;
    cvector<int> ids;
    SelectedPieces(*model, pieces, ids);
    if (answer == IDOK && !pieces.empty() && modelView) {
        st.m_SeamWidth = dlg.m_dWidth * k;
        CPatEditStep step;
        bool staged = false;
        {
            CWaitCursor wait;
            staged = step.Begin(doc, &modelView->GetEditEngine(), ids, &patternRefresh) &&
                     step.Stage(CPatEditStep::kLines, 44);
        }
        int done = 0;
        for (qorb::CToyMesh* piece : pieces) {
            if (!staged) break;
            // The loop search drops short lines and moves ends before it can fail: a piece that
            // fails gets its lists back.
            const cvector<qorb::CSpline> splines = piece->m_SplineVarray;
            const cvector<qorb::CLineArray2D> lines = piece->m_LineArr.Read();
            cvector<cvector<int>> loops;
            bool made = piece->GetBoundLines(loops);
            if (made) {
                for (const cvector<int>& loop : loops)
                    for (int i : loop) {
                        if (i < 0 || i >= piece->GetSplineSize()) continue;
                        qorb::CSpline& s = piece->GetSpline(i);
                        s.m_dStartSeamWidth = s.m_dEndSeamWidth = st.m_SeamWidth;
                        s.m_nStartCornerType = s.m_nEndCornerType = 1;
                    }
                made = piece->GenerateSeamMarginForPickedBoundary(loops);
            }
            if (made) {
                ++done;
            } else {
                piece->m_SplineVarray = splines;
                piece->m_LineArr = lines;
            }
        }
        if (done == 0) {
            // Nothing made: every piece stays exactly as it was, its dart fold-line marks too, and
            // no step is recorded.
            if (staged) step.Rollback();
            st.m_SeamWidth = remembered;
            AfxMessageBox(platform::Tr(kCannotMake), MB_OK);
        } else {
            // Inside the step, so that undo brings the marks back.
            for (qorb::CToyMesh* piece : pieces) piece->RemoveMarkOfDartFoldLines();
            step.Commit();
            UpdateLaidOutPatterns();
            if (done < int(pieces.size())) AfxMessageBox(platform::Tr(kCannotMake), MB_OK);
        }
        Render();
        RedrawLayoutView();
        return;
    }
    // A width given for no piece made no allowance: the user hears so, the width stays.
    if (answer == IDOK && pieces.empty()) {
        st.m_SeamWidth = remembered;
        AfxMessageBox(platform::Tr(kCannotMake), MB_OK);
        Render();
    }
    for (qorb::CToyMesh* piece : pieces) piece->RemoveMarkOfDartFoldLines();
}

void CPatView::OnDeleteSeam() {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    if (!doc || !model || !modelView) return;
    if (AfxMessageBox(platform::Tr("确认要删除缝合边吗？"), MB_YESNO) != IDYES) return;
    cvector<qorb::CToyMesh*> pieces;
    cvector<int> ids;
    SelectedPieces(*model, pieces, ids);
    CPatEditStep step;
    // The notches on the allowance go with it, so the step keeps the 2D notch lists too: one undo
    // brings back lines and notches.
    if (!step.Begin(doc, &modelView->GetEditEngine(), ids, &patternRefresh) ||
        !step.Stage(CPatEditStep::kLines, 44) || !step.Stage(CPatEditStep::kNotches2D, 52)) {
        step.Rollback();
        return;
    }
    for (qorb::CToyMesh* piece : pieces) {
        cvector<int> seam;
        for (int i = 0; i < piece->GetSplineSize(); ++i)
            if (piece->IsSeamBoundarySpl(i)) seam.push_back(i);
        // Highest index first, so each erasure leaves the indices still to go in place.
        std::reverse(seam.begin(), seam.end());
        if (!seam.empty() && piece->DelOneSpl(0, &seam)) piece->DeleteLines(&seam);
        for (int n = int(piece->m_Notch2D.size()) - 1; n >= 0; --n)
            if (piece->m_Notch2D[n].shape == 0) {
                piece->m_Notch2D.erase(piece->m_Notch2D.begin() + n);
                doc->State().m_bNotchesChanged = true;
            }
        for (qorb::CSpline& s : piece->m_SplineVarray)
            if (s.m_dStartSeamWidth > 0) s.m_dStartSeamWidth = -1.0;
    }
    step.Commit();
    UpdateLaidOutPatterns();
    HideDialog(seamBoundaryDlg);
    Render();
    RedrawLayoutView();
}

LRESULT CPatView::OnChangeSeam(WPARAM, LPARAM) {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    if (!doc || !model || !seamBoundaryDlg || !modelView) return 0;
    const int index = model->GetSelUnwrappedMeshIdx();
    qorb::CToyMesh* piece =
        index >= 0 && index + 1 < model->GetUnwrappedMeshSize() ? model->GetUnwrappedMesh(index) : nullptr;
    if (!piece || selLines.empty()) return 0;
    double startWidth = 0, endWidth = 0;
    if (!seamBoundaryDlg->ReadWidths(*doc, startWidth, endWidth)) return 0;
    CPatEditStep step;
    cvector<int> ids;
    ids.push_back(piece->m_MeshId);
    if (!step.Begin(doc, &modelView->GetEditEngine(), ids, &patternRefresh) || !step.Stage(CPatEditStep::kLines, 44)) {
        step.Rollback();
        return 0;
    }
    // The loop search of the allowance drops short lines and moves ends before it can fail: a
    // refusal puts the whole piece back, corners of the neighbours included.
    qorb::CToyMesh before = *piece;
    if (!SetSeamMarginForOneBoundary(index, selLines[0], startWidth, endWidth, seamBoundaryDlg->m_nStartCorner,
                                     seamBoundaryDlg->m_nEndCorner) ||
        !patedit::RegenerateSeamAllowance(*piece)) {
        *piece = std::move(before);
        step.Rollback();
        AfxMessageBox(platform::Tr(kCannotMake), MB_OK);
        return 0;
    }
    doc->State().m_SeamWidth = startWidth;
    step.Commit();
    UpdateLaidOutPatterns();
    Render();
    RedrawLayoutView();
    return 0;
}

bool CPatView::SetSeamMarginForOneBoundary(int piece, int line, double startWidth, double endWidth,
                                           int startCorner, int endCorner) {
    qorb::ZModel* model = GetModel();
    qorb::CToyMesh* p = model && piece >= 0 && piece + 1 < model->GetUnwrappedMeshSize() ? model->GetUnwrappedMesh(piece)
                                                                                          : nullptr;
    return p && patedit::SetSeamMarginForOneBoundary(*p, line, startWidth, endWidth, startCorner, endCorner);
}

void CPatView::OnSetSeam() {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    if (!doc || !model || model->GetSelUnwrappedMeshIdx() == -1) return;
    if (!seamBoundaryDlg) {
        seamBoundaryDlg = new CChangeSeamBoundaryDlg(this);
        seamBoundaryDlg->m_HasOneLine = [this] { return currentMeshId >= 0 && selLines.size() == 1; };
        seamBoundaryDlg->m_EndTool = [this] { toolMode = -1; };
    }
    seamBoundaryDlg->ShowForTool(*doc);
    toolMode = 42;
    selLines.clear();
    Render();
}

void CPatView::SelectLineOnSetSeam(CPoint point) {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    if (!doc || !model || !showSplines) return;
    auto loadNone = [&] {
        if (seamBoundaryDlg && seamBoundaryDlg->GetSafeWidget()) seamBoundaryDlg->LoadLine(*doc, nullptr);
    };
    // By its drawn lines too: the click is on a line, where the outline test of the point is a coin toss.
    currentMeshId = editEngine.PickPiece(point, true);
    qorb::CToyMesh* piece = currentMeshId >= 0 && currentMeshId + 1 < model->GetUnwrappedMeshSize()
                                ? model->GetUnwrappedMesh(currentMeshId)
                                : nullptr;
    if (!piece) {
        loadNone();
        selLines.clear();
        return;
    }
    model->ClearSelUnwrappedMeshIdxArr();
    model->AddSelUnwrappedMeshIdx(currentMeshId);
    model->SetSelUnwrappedMeshIdx(currentMeshId);
    cvector<int> junction, ctrl;
    if (showCtrlPoints && piece->GetSplineSize() > 0 &&
        editEngine.PickSplinesByCtrlPoint(point, piece, true, junction, ctrl, false, false) && !junction.empty()) {
        seamJunctionPicked = true;
        drawSpline.ClearCtrlPt();
        selLines = junction;
        selCtrlIndices = ctrl;
        // The junction's control points become the picked ones: the arrow keys move them from the
        // last of them, as they move control points picked in the selection, two pixels a press.
        selCtrlPoints.clear();
        for (size_t i = 0; i < junction.size() && i < ctrl.size(); ++i) {
            const qorb::CSpline& s = piece->GetSpline(junction[i]);
            if (ctrl[i] >= 0 && ctrl[i] < s.size()) selCtrlPoints.push_back(s.p(ctrl[i]));
        }
        if (!selCtrlPoints.empty()) seamJunctionAnchor = selCtrlPoints.back();
        keyMoveOffset = qorb::Pnt3();
        keyMoveRestart = true;
    } else {
        // Without shown control points the line under the cursor is still picked: the tool would
        // otherwise never pick anything.
        seamJunctionPicked = false;
        // Control points picked before belong to other lines: an arrow key must not move a point of
        // this line to where they were.
        selCtrlIndices.clear();
        selCtrlPoints.clear();
        const int s = editEngine.PickSpline(point, false, piece);
        if (s >= 0 && !piece->IsSeamBoundarySpl(s) && std::find(selLines.begin(), selLines.end(), s) == selLines.end()) {
            selLines.clear();
            selLines.push_back(s);
            editEngine.m_nCurIndex = s;
        }
    }
    // A line of another piece picked before is no line of this one.
    selLines.erase(std::remove_if(selLines.begin(), selLines.end(),
                                  [&](int i) { return i < 0 || i >= piece->GetSplineSize(); }),
                   selLines.end());
    if (selLines.empty()) {
        loadNone();
        return;
    }
    for (int i : selLines)
        if (piece->GetSpline(i).m_dStartSeamWidth < 0) {
            selLines.clear();
            loadNone();
            return;
        }
    if (seamBoundaryDlg && seamBoundaryDlg->GetSafeWidget()) seamBoundaryDlg->LoadLine(*doc, &piece->GetSpline(selLines[0]));
}

void CPatView::OnAlignSeamLine() {
    qorb::ZModel* model = GetModel();
    if (!modelView || !model || selLines.size() != 1 || model->GetSelUnwrappedMeshIdxArr().size() != 1) return;
    seamFirstLine = selLines[0];
    seamFirstPiece = model->GetSelUnwrappedMeshIdxArr()[0];
    toolMode = 52;
}

void CPatView::OnSetSewingLine() {
    toolMode = 57;
    seamFirstLine = seamFirstPiece = -1;
}

bool CPatView::AlignSeamLineOnLBDown(CPoint) { return false; }
