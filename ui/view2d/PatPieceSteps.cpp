// The view's hold on one real piece for a step: the piece by index (the trailing work slot is none)
// and an undo step opened on it through the 3D view's engine.
#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

qorb::CToyMesh* CPatView::RealPiece(int index) const {
    qorb::ZModel* model = GetModel();
    if (!model || index < 0 || index >= model->GetUnwrappedMeshSize() - 1) return nullptr;
    return model->GetUnwrappedMesh(index);
}

bool CPatView::OpenStepOn(CPatEditStep& step, const qorb::CToyMesh& piece) {
    if (step.IsOpen()) return true;
    CWyDoc* doc = GetDocument();
    if (!doc || !modelView) return false;
    qorb::cvector<int> ids;
    ids.push_back(piece.m_MeshId);
    return step.Begin(doc, &modelView->GetEditEngine(), ids, &patternRefresh);
}
