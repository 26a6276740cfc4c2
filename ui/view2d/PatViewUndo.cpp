// Undo and redo from the 2D view: the one history of the design runs through the 3D view's engine;
// around it the 2D view takes back what a tool had half drawn and repairs its own picks, so that no
// selection outlives the step it named.
#include <algorithm>

#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

// Modes that stay on across an undo or redo: the scene tools and the seam tool.
bool KeepsMode(int mode) { return mode == 27 || mode == 28 || mode == 29 || mode == 42; }

} // namespace

int CPatView::GetSelUnwrappedMeshIdx() const {
    const qorb::ZModel* model = GetModel();
    return model ? model->GetSelUnwrappedMeshIdx() : -1;
}

bool CPatView::IsHasSelUnwrappedMesh() const {
    const qorb::ZModel* model = GetModel();
    if (!model) return false;
    const int i = model->GetSelUnwrappedMeshIdx();
    return i >= 0 && i < model->GetUnwrappedMeshSize();
}

bool CPatView::IsSplineExistOnCurrSelPattern() const {
    qorb::ZModel* model = GetModel();
    if (!IsHasSelUnwrappedMesh()) return false;
    const qorb::CToyMesh* piece = model->GetUnwrappedMesh(model->GetSelUnwrappedMeshIdx());
    return piece && piece->GetLineSize() > 0;
}

void CPatView::ClearSelObjects() {
    selCtrlIndices.clear();
    selCtrlPoints.clear();
    selLines.clear();
    measureObjects.clear();
}

void CPatView::UnDo() {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (toolMode == 1 && drawSpline.size() > 0) {
        drawSpline.DelCtrlPt(drawSpline.size() - 1);
        Render();
        return;
    }
    if (toolMode == 27) {
        toolMode = -1;
        rotInitFlag = false;
    }
    // A key run or drag still open becomes its step first, so the undo takes back that one.
    if (keyMoveStep.IsOpen()) keyMoveStep.Commit();
    if (dragStep.IsOpen()) dragStep.Commit();
    int currentId = -1;
    if (model) {
        const int cur = model->GetSelUnwrappedMeshIdx();
        if (cur >= 0 && cur < model->GetUnwrappedMeshSize())
            if (const qorb::CToyMesh* piece = model->GetUnwrappedMesh(cur)) currentId = piece->m_MeshId;
    }
    drawSpline.ClearCtrlPt();
    drawPoints.clear();
    if (toolMode == 2 && drawStep > 0) {
        if (drawStep == 1) {
            drawStep = 0;
            Render();
            return;
        }
        const qorb::CToyMesh* piece = nullptr;
        if (model && IsHasSelUnwrappedMesh()) piece = model->GetUnwrappedMesh(model->GetSelUnwrappedMeshIdx());
        if (!piece) {
            drawStep = 0;
            toolMode = -1;
        } else {
            --drawStep;
            // The next segment starts where the piece's last line starts.
            const qorb::cvector<qorb::CLineArray2D>& lines = piece->GetLineArr();
            if (!lines.empty() && !lines.back().segments.empty()) {
                const qorb::Pnt4& s = lines.back().segments[0];
                drawSpline.AddCtrlPt(qorb::Pnt3(s.x, s.y, 0));
            }
        }
    } else if (!KeepsMode(toolMode)) {
        toolMode = -1;
    }
    if (modelView) modelView->GetEditEngine().UnDo();
    if (toolMode == 28 && (!model || model->GetUnwrappedMeshSize() <= 1)) toolMode = -1;
    if (model) {
        int found = -1;
        for (int k = 0; k < model->GetUnwrappedMeshSize() && currentId != -1; ++k)
            if (const qorb::CToyMesh* piece = model->GetUnwrappedMesh(k); piece && piece->m_MeshId == currentId) {
                found = k;
                break;
            }
        model->SetSelUnwrappedMeshIdx(found);
        model->ClearSelUnwrappedMeshIdxArr();
        if (found != -1) model->AddSelUnwrappedMeshIdx(found);
    }
    ClearSelObjects();
    editEngine.m_nCurIndex = -1;
    sel3DGrainLine[0] = sel3DGrainLine[1] = sel3DGrainLine[2] = -1;
    sel2DGrainLine = -1;
    alignXShown = alignYShown = false;
    moving = false;
    snapFlag = snapCtlPntFlag = false;
    if (doc) doc->State().m_nSelItem3D = -1;
    Freeze2DMeasurement();
    // The copied pieces were taken from a design the undo has changed: nothing of them is pasted.
    Freeze2DCopyAndPaste();
    selFeatureLine[0] = selFeatureLine[1] = selFeatureLine[2] = -1;
    RedrawModelView();
    Render();
    patternRefresh.MarkAllChanged();
    UpdateLaidOutPatterns();
    if (layoutView) {
        layoutView->Render();
        layoutView->ZoomAll();
    }
}

void CPatView::ReDo() {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (toolMode == 1 && !drawPoints.empty()) {
        const int n = drawSpline.size();
        if (n < int(drawPoints.size())) {
            drawSpline.AddCtrlPt(drawPoints[size_t(n)]);
            Render();
            return;
        }
        drawSpline.ClearCtrlPt();
        drawPoints.clear();
    }
    if (keyMoveStep.IsOpen()) keyMoveStep.Commit();
    if (dragStep.IsOpen()) dragStep.Commit();
    drawSpline.ClearCtrlPt();
    drawPoints.clear();
    selLines.clear();
    if (modelView) modelView->GetEditEngine().ReDo();
    if (!KeepsMode(toolMode)) toolMode = -1;
    if (toolMode == 28 && (!model || model->GetUnwrappedMeshSize() <= 1)) toolMode = -1;
    if (toolMode == 27) {
        toolMode = -1;
        rotInitFlag = false;
    }
    Freeze2DMeasurement();
    moving = false;
    sel3DGrainLine[0] = sel3DGrainLine[1] = sel3DGrainLine[2] = -1;
    sel2DGrainLine = -1;
    if (doc) doc->State().m_nSelItem3D = -1;
    snapFlag = snapCtlPntFlag = false;
    RedrawModelView();
    patternRefresh.MarkAllChanged();
    UpdateLaidOutPatterns();
    if (layoutView) layoutView->Render();
    Render();
}
