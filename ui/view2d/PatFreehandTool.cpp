// The pencil tool (mode 7): a left drag draws a pencil line on the piece it starts on, one undo step
// (code 12) per stroke; and the end of a feature-line drag of the default selection (code 26).
#include <cmath>

#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

// Stroke points closer than this to the previous one are left out.
constexpr double kMinStrokeStep = 0.1;

qorb::cvector<int> OneId(int id) {
    qorb::cvector<int> ids;
    ids.push_back(id);
    return ids;
}

} // namespace

bool CPatView::StartFreehandStroke(int index, CPoint point) {
    qorb::CToyMesh* piece = RealPiece(index);
    CWyDoc* doc = GetDocument();
    if (!piece || !doc || !modelView) return false;
    if (!freehandStep.Begin(doc, &modelView->GetEditEngine(), OneId(piece->m_MeshId), &patternRefresh)) return false;
    freehandStep.Stage(CPatEditStep::kPencilLines, 12);
    const qorb::Pnt3 p = ModelPoint(point);
    freehandPiece = index;
    freehandDrawing = freehandStarted = true;
    qorb::CFreehandLine line;
    line.pts2D.push_back(p);
    piece->m_PencilLines.push_back(line);
    freehandLastPoint = p;
    freehandLastX = point.x;
    freehandLastY = point.y;
    return true;
}

void CPatView::DrawFreehandLnOnLBDown(CPoint point) {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    // A stroke whose release this view never saw ends here as its own step.
    FinishFreehandStroke();
    int index = model->GetSelUnwrappedMeshIdx();
    const int hit = editEngine.PickPiece(point, true);
    model->ClearSelUnwrappedMeshIdxArr();
    if (hit >= 0) {
        model->AddSelUnwrappedMeshIdx(hit);
        model->SetSelUnwrappedMeshIdx(hit);
        index = hit;
    }
    ctrlPointsMoving = false;
    selLines.clear();
    selCtrlIndices.clear();
    if (index >= 0 && GetAsyncKeyState(VK_MENU) >= 0) StartFreehandStroke(index, point);
    SetCurCursor();
    Render();
    RedrawModelView();
    ShowStatusMsg();
}

void CPatView::DrawFreehandLnOnMouseMove(CPoint point) {
    if (!leftDown) freehandDrawing = false;
    qorb::ZModel* model = GetModel();
    // Any real piece takes strokes; the trailing work slot is none.
    if (!freehandDrawing || !model || model->GetUnwrappedMeshSize() - 1 < 1) return;
    const int cur = model->GetSelUnwrappedMeshIdx();
    qorb::CToyMesh* piece = RealPiece(cur);
    auto remember = [&] {
        freehandLastX = point.x;
        freehandLastY = point.y;
    };
    if (!piece) {
        remember();
        return;
    }
    if (freehandPiece == -1) {
        if (StartFreehandStroke(cur, point)) freehandExtended = true;
        return;
    }
    if (cur != freehandPiece || !freehandStarted) return;
    if (piece->m_PencilLines.empty()) {
        remember();
        return;
    }
    const qorb::Pnt3 p = ModelPoint(point);
    if (std::hypot(p.x - freehandLastPoint.x, p.y - freehandLastPoint.y) > kMinStrokeStep) {
        piece->m_PencilLines[piece->m_PencilLines.size() - 1].pts2D.push_back(p);
        freehandLastPoint = p;
        RedrawModelView();
        freehandExtended = true;
    }
    remember();
}

void CPatView::FinishFreehandStroke() {
    const int index = freehandPiece;
    freehandPiece = -1;
    freehandDrawing = freehandStarted = freehandExtended = false;
    if (!freehandStep.IsOpen()) return;
    // Wherever the button comes up, the stroke belongs to the piece it was drawn on: a line is
    // recorded there, a click that drew a single point leaves nothing behind.
    const qorb::CToyMesh* piece = RealPiece(index);
    const bool drawn = piece && !piece->m_PencilLines.empty() &&
                       piece->m_PencilLines[piece->m_PencilLines.size() - 1].pts2D.size() >= 2;
    if (!drawn) {
        freehandStep.Rollback();
        return;
    }
    if (freehandStep.Commit()) UpdateLaidOutPatterns();
}

void CPatView::AdjustFLineOnLBUp(CPoint) {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDocument();
    if (!featureLineMoved || !model || !doc || model->GetSelUnwrappedMeshIdx() == -1) return;
    featureLineMoved = false;
    if (!dragStep.IsOpen() || !dragStep.IsStaged(CPatEditStep::kFeatureLines)) return;
    if (dragStep.Commit()) doc->modifyCount += 1;
    UpdateLaidOutPatterns();
}
