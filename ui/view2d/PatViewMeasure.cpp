// The 2D view's measurement queries and resets, and the reset of its clipboard.
#include "model/ZModel.h"
#include "ui/view2d/PatView.h"

bool CPatView::IsEnableMeasure() const {
    qorb::ZModel* model = GetModel();
    return model && model->GetUnwrappedMeshSize() > 1;
}

void CPatView::HideRulerDialog() {
    rulerState = 0;
    measure.rulerComplete = false;
    measure.linePointSet[0] = measure.linePointSet[1] = false;
}

void CPatView::Freeze2DCopyAndPaste() {
    copiedPieces.clear();
    cutPieces.clear();
    pastePending = pasteContinue = false;
    clipboardMesh.ZBaseMesh::clear();
    // The piece's own 2D lines outlive the mesh's clear; without this a paste would still find them.
    clipboardFilled = false;
    pastePreview.clear();
}
