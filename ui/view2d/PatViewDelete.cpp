// The delete command of the 2D view: the first kind of selected item, in a fixed order of precedence,
// goes as one undo step (only whole pieces go several at a time). Removed pieces, their refined meshes
// and pattern records go to the history (code 42); the rest are laid out once.
#include <algorithm>
#include <functional>
#include <unordered_set>
#include <vector>

#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "ui/doc/CWyDoc.h"
#include "ui/doc/DocWindows.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/frame/ChangeSeamBoundaryDlg.h"
#include "ui/frame/LayoutDlg.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

constexpr const char* kDeletePiecesQuestion = platform::TrNoop("要删除选中的纸样吗？");
constexpr const char* kDeleteWrinkleQuestion = platform::TrNoop("要删除该褶裥吗？");

bool Ask(const char* text) { return AfxMessageBox(platform::Tr(text), MB_YESNO) == IDYES; }

qorb::cvector<int> One(int v) {
    qorb::cvector<int> out;
    out.push_back(v);
    return out;
}

qorb::cvector<int> ListOf(const std::vector<int>& v) {
    qorb::cvector<int> out;
    for (int x : v) out.push_back(x);
    return out;
}

} // namespace

bool CPatView::TakePiecesOut(const qorb::cvector<int>& indices) {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (!model) return false;
    qorb::cvector<qorb::CToyMesh*>& pieces = *model->GetUnwrappedMeshVarray();
    qorb::cvector<qorb::CToyMesh*>& refined = *model->GetRefinedMeshVarray();
    const int n = int(pieces.size()) - 1;  // the work slot stays
    // The refined list's own work slot is never taken either.
    const int refinedPieces = int(refined.size()) - 1;
    std::vector<char> marked(size_t(n > 0 ? n : 0), 0);
    _PendingUndo& pending = doc->State().m_Pending;
    std::unordered_set<int> ids;
    for (int i : indices) {
        if (i < 0 || i >= n || marked[size_t(i)] || !pieces[i] || pieces[i]->m_MeshId < 0) continue;
        marked[size_t(i)] = 1;
        ids.insert(pieces[i]->m_MeshId);
        pending.pieces.push_back(pieces[i]);
        pending.refinedMeshes.push_back(i < refinedPieces ? refined[i] : nullptr);
        if (qorb::CPattern* record = model->GetPatternFromMeshID(pieces[i]->m_MeshId))
            pending.patterns.push_back(*record);
    }
    if (ids.empty()) return false;
    // One pass over each list; the staged objects now belong to the staging lists.
    auto compact = [&](qorb::cvector<qorb::CToyMesh*>& list, int limit) {
        unsigned kept = 0;
        for (int i = 0; i < int(list.size()); ++i) {
            if (i < limit && marked[size_t(i)]) continue;
            list[kept++] = list[i];
        }
        list.resize(kept);
    };
    compact(pieces, n);
    compact(refined, std::min(n, refinedPieces));
    qorb::cvector<qorb::CPattern> records;
    for (qorb::CPattern& p : model->m_XPatterns)
        if (!ids.count(p.m_MeshId)) records.push_back(std::move(p));
    model->m_XPatterns = std::move(records);
    model->AdjustXPatPosition();
    return true;
}

void CPatView::AfterPiecesRemoved() {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (!model) return;
    if (toolMode == 42 && seamBoundaryDlg) seamBoundaryDlg->ShowWindow(SW_HIDE);
    CDocWindows* w = doc->m_pWindows;
    if (!w || !w->IsDeformColorShown()) return;
    if (model->GetUnwrappedMeshSize() < 2) {
        w->SwitchAnalysisOff();
    } else {
        w->ShowColorScaleDlg();
        w->UpdateDeformColors();
    }
}

void CPatView::ApplyRenderModeRule() {
    qorb::ZModel* model = GetModel();
    if (!model || !modelView || modelView->GetRenderMode() != 2) return;
    for (int i = 0; i + 1 < model->GetUnwrappedMeshSize(); ++i)
        if (const qorb::CToyMesh* p = model->GetUnwrappedMesh(i); p && p->IsHasTexFile()) return;
    modelView->SetRenderMode(3);
}

bool CPatView::DeleteLaidOutCopy() {
    qorb::ZModel* model = GetModel();
    if (!model) return false;
    for (qorb::CPattern& copy : model->m_LayoutPatterns) {
        if (!copy.m_bSelected) continue;
        if (!Ask(kDeletePiecesQuestion)) return true;
        qorb::CPattern* record = model->GetPatternFromMeshID(copy.m_MeshId);
        if (!record) continue;
        record->m_LayoutNum += 1;
        copy.m_bLaidOut = false;
        int first = -1;
        for (int k = 0; k < int(model->m_LayoutPatterns.size()) && first < 0; ++k)
            if (model->m_LayoutPatterns[size_t(k)].m_bLaidOut) first = k;
        if (first >= 0) model->CreatePL(first);
        if (layoutDlg && first >= 0) ShowLayoutFigures();
        else if (layoutDlg) layoutDlg->SetLayoutInfo(0, 0, 0, 0);
        Render();
        RedrawLayoutView();
        return true;
    }
    return false;
}

void CPatView::DeleteSelectMeshItems() {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (!model) return;
    DocState& state = doc->State();
    CModelEditEngine* engine = modelView ? &modelView->GetEditEngine() : nullptr;
    const int cur = model->GetSelUnwrappedMeshIdx();
    if (cur < 0 && !layoutMode && !seamChartMode) return;

    // 1. Laid-out copies go back to the patterns still to be laid out; no undo step.
    if (layoutMode && DeleteLaidOutCopy()) return;
    // 2.
    sel2DInfo.Clear();
    const int n = model->GetUnwrappedMeshSize() - 1;  // real pieces
    const bool inRange = cur >= 0 && cur < n;
    qorb::CToyMesh* piece = inRange ? model->GetUnwrappedMesh(cur) : nullptr;
    auto beginOnPiece = [&](CPatEditStep& step) {
        return piece && engine && step.Begin(doc, engine, One(piece->m_MeshId), &patternRefresh);
    };

    // 3. The notch picked in the 3D view: every piece's notches of its mark id.
    if (modelView && modelView->m_nSelNotch >= 0 && modelView->m_bShowNotches && engine) {
        _PendingUndo& pending = state.m_Pending;
        if (engine->RemoveNotchesByKey(modelView->m_nSelNotch, false)) {
            const qorb::cvector<int> ids = pending.notchPieces;
            for (int id : ids)
                for (int i = 0; i < n; ++i)
                    if (qorb::CToyMesh* p = model->GetUnwrappedMesh(i); p && p->m_MeshId == id) {
                        pending.notches3D.push_back(p->m_Notch3D);
                        break;
                    }
            engine->RecordUndo(6, &ids);
            patternRefresh.MarkChanged(ids);
        }
        notchMoving = notch2DMoved = false;
        modelView->m_nSelNotch = -1;
        sel2DNotch = -1;
        RedrawModelView();
        return;
    }
    // 4. A 2D notch of the current piece.
    if (sel2DNotch >= 0 && modelView && modelView->m_bShowNotches && piece) {
        CPatEditStep step;
        if (sel2DNotch < int(piece->m_Notch2D.size()) && beginOnPiece(step)) {
            step.Stage(CPatEditStep::kNotches2D, 52);
            piece->m_Notch2D.erase(piece->m_Notch2D.begin() + sel2DNotch);
            state.m_bNotchesChanged = true;  // the step's notch list counts only with the flag
            step.Commit();
        }
        sel2DNotch = -1;
        return;
    }
    // 5.
    const qorb::cvector<int> selected = model->GetSelUnwrappedMeshIdxArr();
    // 6. Selected texts of the current piece.
    if (piece && std::any_of(piece->m_Texts.begin(), piece->m_Texts.end(), [](const auto& t) { return t.GetSelected(); })) {
        CPatEditStep step;
        if (beginOnPiece(step)) {
            step.Stage(CPatEditStep::kTexts, 54);
            auto& texts = piece->m_Texts;
            texts.erase(std::remove_if(texts.begin(), texts.end(), [](const auto& t) { return t.GetSelected(); }),
                        texts.end());
            textsMoved = false;
            step.Commit();
        }
        Render();
        return;
    }
    // 7. Several selected pieces.
    if (selected.size() > 1) {
        if (!engine || !Ask(kDeletePiecesQuestion)) return;
        const bool removed = TakePiecesOut(selected);
        if (removed) RedrawLayoutView();
        model->SetSelUnwrappedMeshIdx(-1);
        model->ClearSelUnwrappedMeshIdxArr();
        model->m_bHasSmctPatterns = false;
        snapFlag = alignXShown = alignYShown = false;
        if (removed) {
            engine->RecordUndo(42, nullptr);
            AfterPiecesRemoved();
            doc->modifyCount += 1;
        }
        ApplyRenderModeRule();
        Render();
        RedrawModelView();
        return;
    }
    // 8.
    if (!piece) return;
    // 9. The selected pencil line: its points go, its entry stays so later indices keep.
    const int pencil = piece->m_CurrPencilLine;
    if (pencil >= 0 && state.m_bShowPencil) {
        CPatEditStep step;
        if (pencil < int(piece->m_PencilLines.size()) && beginOnPiece(step)) {
            step.Stage(CPatEditStep::kPencilLines, 13);
            piece->m_PencilLines[size_t(pencil)].pts2D.clear();
            piece->m_PencilLines[size_t(pencil)].pts3D.clear();
            piece->m_CurrPencilLine = -1;
            step.Commit();
        }
        piece->m_CurrPencilLine = -1;
        Render();
        RedrawModelView();
        return;
    }
    // 10. The held feature line.
    if (!piece->m_FeaLinePts.faceIds.empty() && showFeatureLines && selFeatureLine[0] >= 0 && selFeatureLine[1] >= 0) {
        CPatEditStep step;
        if (selFeatureLine[1] < int(piece->m_FeaLinePts.pts2D.size()) / 2 && beginOnPiece(step)) {
            step.Stage(CPatEditStep::kFeatureLines, 25);
            piece->DeleteOneFeatureLine(selFeatureLine[1]);
            step.Commit();
        }
        selFeatureLine[0] = selFeatureLine[1] = -1;
        Render();
        return;
    }
    // 11. The grabbed grain arrow.
    if (!piece->m_Arrows.empty() && sel3DGrainLine[1] >= 0 && sel3DGrainLine[2] >= 0) {
        CPatEditStep step;
        if (sel3DGrainLine[2] < int(piece->m_Arrows.size()) && beginOnPiece(step)) {
            step.Stage(CPatEditStep::kArrows, 10);
            piece->DeleteOneGrainLine(sel3DGrainLine[2]);
            step.Commit();
        }
        sel3DGrainLine[1] = sel3DGrainLine[2] = -1;
        Render();
        RedrawModelView();
        return;
    }
    // 12. The piece's own 2D grain line.
    if (!piece->m_GLines2D.empty() && sel2DGrainLine >= 0) {
        CPatEditStep step;
        if (beginOnPiece(step)) {
            step.Stage(CPatEditStep::kGrainLines2D, 22);
            piece->m_GLine2DPts.clear();
            piece->m_GLines2D.clear();
            step.Commit();
        }
        sel2DGrainLine = grainPiece = -1;
        grainLineMoved = false;
        grainFirstPending = true;
        Render();
        RedrawModelView();
        return;
    }
    // 13. The selected point mark (the engine records it).
    if (state.m_nSelMark >= 0) {
        editEngine.DeleteSelectedPoint(piece);
        patternRefresh.MarkChanged(piece->m_MeshId);
        Render();
        RedrawModelView();
        return;
    }
    // 14. The picked button hole.
    if (!piece->m_ButtonHoles.empty() && selButtonHole >= 0) {
        CPatEditStep step;
        if (selButtonHole < int(piece->m_ButtonHoles.size()) && beginOnPiece(step)) {
            step.Stage(CPatEditStep::kButtonHoles, 58);
            piece->m_ButtonHoles.erase(piece->m_ButtonHoles.begin() + selButtonHole);
            step.Commit();
        }
        selButtonHole = -1;
        return;
    }
    // 15. The picked dart or pleat.
    if (!piece->m_Wrinkles.empty() && selWrinkle >= 0 && selWrinkle < int(piece->m_Wrinkles.size()) &&
        piece->m_Wrinkles[size_t(selWrinkle)].selected) {
        if (!Ask(kDeleteWrinkleQuestion)) return;
        CPatEditStep step;
        if (beginOnPiece(step)) {
            step.Stage(CPatEditStep::kWrinkles, 61);
            piece->m_Wrinkles.erase(piece->m_Wrinkles.begin() + selWrinkle);
            if (step.Commit()) doc->modifyCount += 1;
        }
        Render();
        return;
    }
    // 16. Some, not all, boundary curves: marks and notches on them follow.
    const int splines = piece->GetSplineSize();
    const bool curves = showSplines && !selLines.empty() && int(selLines.size()) < splines;
    if (curves) {
        CPatEditStep step;
        if (beginOnPiece(step)) {
            step.Stage(CPatEditStep::kNotches3D, 8);
            step.Stage(CPatEditStep::kNotches2D, 52);
            step.Stage(CPatEditStep::kLines, 45);
            std::vector<int> order(selLines.begin(), selLines.end());
            std::sort(order.begin(), order.end(), std::greater<int>());
            order.erase(std::unique(order.begin(), order.end()), order.end());
            selLines = ListOf(order);
            if (piece->DelOneSpl(editEngine.m_nCurIndex, &selLines)) {
                for (int id : order) {
                    if (piece->UpdateMarkOnDelLine(id)) state.m_bMarksChanged = true;
                    if (piece->Update2DNotchOnDelLine(id)) state.m_bNotchesChanged = true;
                }
                if (piece->GetLineSize() > 0) {
                    // Highest index first, so each erasure leaves the next index in place.
                    qorb::cvector<int> lines = ListOf(order);
                    piece->DeleteLines(&lines);
                }
                step.Commit();
            } else {
                step.Rollback();
            }
        }
        editEngine.m_nCurIndex = -1;
        selLines.clear();
        selCtrlPoints.clear();
        ctrlPointsMoving = false;
    } else if (IsHasSelUnwrappedMesh()) {
        // 17. The current piece.
        if (!Ask(kDeletePiecesQuestion)) return;
        if (piece->m_MeshId < 0 || !engine) return;
        if (TakePiecesOut(One(cur))) {
            engine->RecordUndo(42, nullptr);
            AfterPiecesRemoved();
        }
        drawSpline.ClearCtrlPt();
        drawPoints.clear();
        model->m_bHasSmctPatterns = false;
    }
    if (!curves) {
        // 18. Nothing (else) selected: the piece is no longer current.
        model->SetSelUnwrappedMeshIdx(-1);
        model->ClearSelUnwrappedMeshIdxArr();
        ApplyRenderModeRule();
        snapFlag = alignXShown = alignYShown = false;
        if (!IsOnMeasurement()) {
            toolMode = -1;
            SetCurCursor();
        }
    }
    // 19.
    if (IsOnMeasurement()) Freeze2DMeasurement();
    Render();
    RedrawModelView();
    RedrawLayoutView();
}

void CPatView::Delete2D() {
    DeleteSelectMeshItems();
    ShowCursor(0);
    toolMode = -1;
    qorb::ZModel* model = GetModel();
    if (model && model->GetUnwrappedMeshSize() < 2 && modelView && modelView->GetToolMode() == 25)
        modelView->m_nToolMode = -1;
    FreezePatEditing(true, true);
    Render();
    RedrawModelView();
}
