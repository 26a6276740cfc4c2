// What the seam edits share: the tool they run under, the undo step they end with and the way back
// after a failure.
#include <algorithm>
#include <unordered_map>

#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/view3d/ModelView.h"

int CModelEditEngine::EditToolMode() const { return m_pView ? m_pView->GetToolMode() : -1; }

int CModelEditEngine::RecordCutlineStep() {
    if (!m_pDoc || !m_pDoc->GetModel()) return 0;
    _PendingUndo& p = m_pDoc->State().m_Pending;
    p.cutlines.maxLineId = m_pDoc->GetModel()->GetCutLine().GetMaxId();
    return RecordStepWithNotches(2);
}

int CModelEditEngine::RecordStepWithNotches(int code) {
    if (!m_pDoc || !m_pDoc->GetModel()) return 0;
    _PendingUndo& p = m_pDoc->State().m_Pending;
    if (!p.notchChanged || p.notchPieces.empty()) return RecordUndo(code, nullptr);
    const qorb::cvector<int> ids = p.notchPieces;
    AppendNotchesAfterEdit();
    qorb::cvector<int> codes;
    codes.push_back(code);
    codes.push_back(7);
    return RecordUndo(-1, &ids, &codes);
}

void CModelEditEngine::AppendNotchesAfterEdit() {
    _PendingUndo& p = m_pDoc->State().m_Pending;
    // The backup holds each piece's notches before the edit; their arrays after it follow, in the
    // same order, so that redo has them too.
    std::unordered_map<int, const qorb::CToyMesh*> byId;
    for (int i = 0; i < m_pDoc->GetUnwrappedMeshSize(); ++i)
        if (const qorb::CToyMesh* piece = m_pDoc->GetUnwrappedMesh(i)) byId.emplace(piece->m_MeshId, piece);
    const qorb::cvector<int> ids = p.notchPieces;
    for (unsigned k = 0; k < ids.size(); ++k) {
        auto it = byId.find(ids[k]);
        p.notches3D.push_back(it != byId.end() ? it->second->m_Notch3D : p.notches3D[k]);
    }
}

int CModelEditEngine::RecordNotchStep(int code) {
    if (!m_pDoc || !m_pDoc->GetModel()) return 0;
    _PendingUndo& p = m_pDoc->State().m_Pending;
    if (p.notchPieces.empty()) return 0;
    const qorb::cvector<int> ids = p.notchPieces;
    AppendNotchesAfterEdit();
    return RecordUndo(code, &ids);
}

void CModelEditEngine::UndoFailedEdit(const qorb::CSeamLine& network, const qorb::cvector<qorb::C3DSpline>& splines,
                                      unsigned notchFrom) {
    qorb::ZModel& model = *m_pDoc->GetModel();
    // The model's backup may have been taken again on the way (the spline's line generation does).
    model.GetCutLine() = network;
    model.BackupCutlines();
    model.Get3DSplineArray() = splines;
    m_pDoc->State().m_Pending.cutlines.Clear();
    RestoreNotchBackup(notchFrom);
}
