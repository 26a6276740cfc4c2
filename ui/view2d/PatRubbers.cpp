// The rubber steps of the 2D view, each fed one cursor position of a drag over the current piece:
// lines, pencil lines and arrows go on the fourth pass over them, the 2D grain line at the first.
// Pass counts belong to one piece: they start again when the current piece changes or after a
// deletion (which renumbers what they count).
#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

constexpr int kPassesToErase = 4;

qorb::cvector<int> OneId(int id) {
    qorb::cvector<int> ids;
    ids.push_back(id);
    return ids;
}

// Rebuilds counts (size zeros) when asked to or when they belong to another piece.
void PrepareCounts(qorb::cvector<int>& counts, bool& reset, int& owner, int pieceId, int size) {
    if (!reset && owner == pieceId) return;
    counts.clear();
    counts.resize(unsigned(size > 0 ? size : 0), 0);
    reset = false;
    owner = pieceId;
}

// Adds a pass over item; true when it has just become the erasing pass.
bool CountPass(qorb::cvector<int>& counts, int item) {
    if (item < 0 || item >= int(counts.size())) return false;
    return ++counts[unsigned(item)] == kPassesToErase;
}

} // namespace

bool CPatView::DeleteBoundLineByRubber(CPoint point) {
    CWyDoc* doc = GetDocument();
    qorb::CToyMesh* piece = CurrentSelectedPiece();
    if (!showSplines || !doc || !piece) return false;
    PrepareCounts(boundLineRubberCounts, boundLineRubberReset, boundLineRubberPiece, piece->m_MeshId,
                  piece->GetSplineSize());
    if (piece->GetSplineSize() == 0) return true;
    const int s = editEngine.PickSpline(point, showGeneratedLines, piece);
    if (s >= piece->GetLineSize() || !CountPass(boundLineRubberCounts, s)) return true;
    CPatEditStep step;
    if (!modelView || !step.Begin(doc, &modelView->GetEditEngine(), OneId(piece->m_MeshId), &patternRefresh))
        return true;
    // The notches follow the deletion, recorded only when they changed.
    step.Stage(CPatEditStep::kNotches3D, 8);
    step.Stage(CPatEditStep::kNotches2D, 52);
    step.Stage(CPatEditStep::kLines, 45);
    if (piece->UpdateMarkOnDelLine(s)) doc->State().m_bMarksChanged = true;
    if (piece->Update2DNotchOnDelLine(s)) doc->State().m_bNotchesChanged = true;
    qorb::cvector<int> gone;
    gone.push_back(s);
    if (!piece->DeleteOldBoundary(gone)) {
        step.Rollback();
        return true;
    }
    if (step.Commit()) doc->modifyCount += 1;
    UpdateLaidOutPatterns();
    boundLineRubberReset = true;
    return true;
}

bool CPatView::DeleteFreehandLnByRubber(CPoint point) {
    CWyDoc* doc = GetDocument();
    qorb::CToyMesh* piece = CurrentSelectedPiece();
    if (!showFreehandLines || !doc || !piece) return false;
    PrepareCounts(freehandHits, freehandHitsReset, freehandHitsPiece, piece->m_MeshId, int(piece->m_PencilLines.size()));
    if (freehandHits.empty()) return true;
    const int hit = editEngine.PickFreehandLine(point, piece);
    if (!CountPass(freehandHits, hit)) return true;
    CPatEditStep step;
    if (!modelView || !step.Begin(doc, &modelView->GetEditEngine(), OneId(piece->m_MeshId), &patternRefresh))
        return true;
    step.Stage(CPatEditStep::kPencilLines, 13);
    // The record keeps its place, so the indices of the later pencil lines stay.
    piece->m_PencilLines[unsigned(hit)].pts2D.clear();
    piece->m_PencilLines[unsigned(hit)].pts3D.clear();
    piece->m_CurrPencilLine = -1;
    step.Commit();
    UpdateLaidOutPatterns();
    freehandHitsReset = true;
    RedrawModelView();
    Render();
    return true;
}

bool CPatView::Delete2DGLineByRubber(CPoint point) {
    CWyDoc* doc = GetDocument();
    qorb::CToyMesh* piece = CurrentSelectedPiece();
    if (!doc || !doc->IsLayerShow(doc->GetCurLayerId()) || !piece || piece->m_GLines2D.empty() || !modelView)
        return false;
    int part = -1;
    qorb::Pnt3 at;
    if (!editEngine.Pick2DGrainLineEnd(point, piece, part, at)) return false;
    CPatEditStep step;
    if (!step.Begin(doc, &modelView->GetEditEngine(), OneId(piece->m_MeshId), &patternRefresh)) return false;
    step.Stage(CPatEditStep::kGrainLines2D, 22);
    piece->m_GLines2D.clear();
    piece->m_GLine2DPts.clear();
    if (grainStep.IsOpen()) grainStep.Discard();
    grainFirstPending = true;
    grainPiece = -1;
    grainStart = qorb::Pnt3(0, 0, 0);
    grainLineMoved = false;
    sel2DGrainLine = -1;
    const bool recorded = step.Commit();
    UpdateLaidOutPatterns();
    return recorded;
}

// The highlight of the line is its pick, which the deletion drops as well.
bool CPatView::Delete2DGLnByRubber(CPoint point) { return Delete2DGLineByRubber(point); }

bool CPatView::Delete3DGLnByRubber(CPoint point) {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    qorb::CToyMesh* piece = CurrentSelectedPiece();
    if (!show3DGrainLines || !doc || !model || !doc->IsLayerShow(doc->GetCurLayerId()) || !piece) return false;
    PrepareCounts(arrowHits, arrowHitsReset, arrowHitsPiece, piece->m_MeshId, int(piece->m_Arrows.size()));
    if (piece->m_Arrows.empty()) return true;
    int arrow = -1, part = -1;
    qorb::Pnt3 at;
    if (!editEngine.Pick3DGrainLineEnd(point, piece, arrow, part, at) || !CountPass(arrowHits, arrow)) return true;
    if (sel3DGrainLine[0] == model->GetSelUnwrappedMeshIdx() && sel3DGrainLine[2] == arrow)
        sel3DGrainLine[0] = sel3DGrainLine[1] = sel3DGrainLine[2] = -1;
    CPatEditStep step;
    if (!modelView || !step.Begin(doc, &modelView->GetEditEngine(), OneId(piece->m_MeshId), &patternRefresh))
        return true;
    step.Stage(CPatEditStep::kArrows, 10);
    piece->DeleteOneGrainLine(arrow);
    step.Commit();
    UpdateLaidOutPatterns();
    arrowHitsReset = true;
    return true;
}
