// The design model's own history of piece operations (one CMeshInfo per operation, code 1 for a piece
// transformed, 2 for a piece removed), which the 2D view writes besides the shared undo history.
#include "model/CMeshInfo.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"

namespace {

// Code 1 with copies of piece i and of its refined mesh (an empty one when it has none).
void AddTransformed(qorb::ZModel& model, int i, qorb::CMeshInfo& info) {
    const qorb::CToyMesh* piece = model.GetUnwrappedMesh(i);
    if (!piece) return;
    const qorb::CToyMesh* refined = i < model.GetRefinedMeshSize() ? model.GetRefined3DMesh(i) : nullptr;
    info.m_OpCodes.push_back(1);
    info.m_MeshCopies.push_back(*piece);
    info.m_RefinedCopies.push_back(refined ? *refined : qorb::CToyMesh());
}

} // namespace

void CPatView::UndoRedoTransMesh() {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (!model) return;
    const qorb::cvector<int>& selected = model->GetSelUnwrappedMeshIdxArr();
    const int cur = model->GetSelUnwrappedMeshIdx();
    if (toolMode == 0 && selected.empty() && cur == -1) return;
    const int n = model->GetUnwrappedMeshSize() - 1;
    qorb::CMeshInfo info;
    if (selected.size() > 1) {
        for (int i : selected)
            if (i >= 0 && i < n) AddTransformed(*model, i, info);
    } else if (cur != -1) {
        if (cur >= 0 && cur < n) AddTransformed(*model, cur, info);
    } else {
        for (int i = 0; i < n; ++i) AddTransformed(*model, i, info);
    }
    model->RecordMeshOps(info);
    doc->modifyCount += 1;
}

void CPatView::UndoRedoTexts() {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (!model) return;
    const int cur = model->GetSelUnwrappedMeshIdx();
    if (cur < 0 || cur >= model->GetUnwrappedMeshSize()) return;
    qorb::CMeshInfo info;
    AddTransformed(*model, cur, info);
    model->RecordMeshOps(info);
    doc->modifyCount += 1;
}
