/*
 * Ties a document's undo history to its modify counter, and numbers notches from its pieces. Until
 * Init binds a document, lookups give null and recording, undo and redo do nothing. A recorded or
 * redone step raises the counter and an undone one lowers it.
 */
#include "ui/edit3d/ModelEditEngine.h"

#include <algorithm>

#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"

CModelEditEngine::CModelEditEngine() = default;

CModelEditEngine::~CModelEditEngine() = default;

void CModelEditEngine::Init(CWyDoc* pDoc, CModelView* pView) {
    m_pView = pView;
    m_pDoc = pDoc;
    m_undo.Reset(pDoc);
    m_selCLines.clear();
    m_selCtrlPtIds.clear();
    m_selLinkDirs.clear();
    m_patchMesh.clear();
}

qorb::CToyMesh* CModelEditEngine::GetPiece(int index) const {
    if (!m_pDoc || !IsPieceIndex(index, m_pDoc->GetUnwrappedMeshSize())) return nullptr;
    return m_pDoc->GetUnwrappedMesh(index);
}

void CModelEditEngine::InitNotchIds() {
    m_lastNotch2DId = -1;
    m_lastNotch3DId = -1;
    if (!m_pDoc || !m_pDoc->GetModel()) return;
    const int n = m_pDoc->GetUnwrappedMeshSize();
    // The work slot ends the loop: 5 entries visit 0 to 3, and 0 or 1 entries visit none.
    for (int i = 0; IsPieceIndex(i, n); ++i) {
        const qorb::CToyMesh* piece = GetPiece(i);
        if (!piece) continue;
        for (const qorb::CNotch3D& notch : piece->m_Notch3D) {
            // A largest mark id of 7 makes NewNotch2DId return 8.
            m_lastNotch2DId = std::max(m_lastNotch2DId, notch.markId);
            m_lastNotch3DId = std::max(m_lastNotch3DId, notch.groupId);
        }
    }
}

int CModelEditEngine::RecordUndo(int code, const qorb::cvector<int>* ids, const qorb::cvector<int>* codes) {
    if (!m_pDoc) return 0;
    // Must be read before Record, whose success shows only as a change in either value.
    const int step = m_undo.GetCurrentStep(), depth = m_undo.GetUndoDepth();
    m_undo.Record(code, ids, codes);
    // A history that took nothing (never reset) leaves the design unmodified.
    const bool recorded = m_undo.GetCurrentStep() != step || m_undo.GetUndoDepth() != depth;
    if (!recorded) return 0;
    m_pDoc->modifyCount += 1;
    return 1;
}

void CModelEditEngine::UnDo() {
    if (!m_pDoc || !m_undo.CanUndo()) return;
    // Selected lines are network indices, which the step may make stale.
    m_selCLines.clear();
    m_patchMesh.clear();
    if (m_undo.Undo()) m_pDoc->modifyCount -= 1;
}

void CModelEditEngine::ReDo() {
    if (!m_pDoc || !m_undo.CanRedo()) return;
    m_selCLines.clear();
    m_patchMesh.clear();
    if (m_undo.Redo()) m_pDoc->modifyCount += 1;
}
