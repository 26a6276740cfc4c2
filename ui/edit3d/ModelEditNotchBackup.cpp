// Notches leaving the pieces with the cut lines they sit on, and the document's per-piece backup of
// the notch arrays from which the caller's undo step (and a failed edit) puts them back.
#include <unordered_map>

#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"

// Before notches are erased from a piece, its whole notch array is copied into the pending undo
// state, and the removing methods then compact the live array. The lists notchPieces and notches3D
// run in parallel, entry k of both belonging to one piece. A piece already listed is not copied
// again, so the backup keeps its state from before the first removal; the call must therefore come
// before the change. RestoreNotchBackup puts entries back and shortens the lists, while
// TakeNotchesByKey and RestoreNotches move single notches through the caller's arrays.
void CModelEditEngine::BackUpPieceNotches(const qorb::CToyMesh& piece) {
    _PendingUndo& p = m_pDoc->State().m_Pending;
    for (int id : p.notchPieces)
        if (id == piece.m_MeshId) return;
    p.notchPieces.push_back(piece.m_MeshId);
    p.notches3D.push_back(piece.m_Notch3D);
}

bool CModelEditEngine::RemoveNotchesOnCLine(int clineId) {
    if (!m_pDoc || !m_pDoc->GetModel()) return false;
    bool removed = false;
    // Every entry, the work slot too: a notch must not outlive its line anywhere.
    const int n = m_pDoc->GetUnwrappedMeshSize();
    for (int i = 0; i < n; ++i) {
        qorb::CToyMesh* piece = m_pDoc->GetUnwrappedMesh(i);
        if (!piece) continue;
        qorb::cvector<qorb::CNotch3D>& notches = piece->m_Notch3D;
        unsigned kept = 0;
        bool any = false;
        for (unsigned k = 0; k < notches.size(); ++k)
            if (notches[k].clineId == clineId) any = true;
        // Pieces without a matching notch are left before the backup, so only changed ones are
        // recorded.
        if (!any) continue;
        BackUpPieceNotches(*piece);
        m_pDoc->State().m_Pending.notchChanged = true;
        // Compacts in place and keeps the order: for line ids 4, 7, 4, 9 and clineId 4, the
        // notches of 7 and 9 move to slots 0 and 1, and the array shrinks to 2.
        for (unsigned k = 0; k < notches.size(); ++k) {
            if (notches[k].clineId == clineId) continue;
            if (kept != k) notches[kept] = notches[k];
            ++kept;
        }
        notches.resize(kept);
        removed = true;
    }
    return removed;
}

// Undoes the backups made since the lists had `from` entries. With 5 entries and from = 2, entries
// 2 to 4 are written back and dropped, while 0 and 1 stay for the enclosing step.
void CModelEditEngine::RestoreNotchBackup(unsigned from) {
    if (!m_pDoc || !m_pDoc->GetModel()) return;
    _PendingUndo& p = m_pDoc->State().m_Pending;
    // Backups name pieces by mesh id, so the current pieces are looked up by id; an id no longer
    // present is passed over.
    std::unordered_map<int, qorb::CToyMesh*> byId;
    const int n = m_pDoc->GetUnwrappedMeshSize();
    for (int i = 0; i < n; ++i)
        if (qorb::CToyMesh* piece = m_pDoc->GetUnwrappedMesh(i)) byId.emplace(piece->m_MeshId, piece);
    const unsigned count = p.notchPieces.size() < p.notches3D.size() ? p.notchPieces.size() : p.notches3D.size();
    for (unsigned k = from; k < count; ++k) {
        auto it = byId.find(p.notchPieces[k]);
        if (it != byId.end()) it->second->m_Notch3D = p.notches3D[k];
    }
    if (from < p.notchPieces.size()) p.notchPieces.resize(from);
    if (from < p.notches3D.size()) p.notches3D.resize(from);
    // The flag belongs to what is still backed up.
    if (p.notchPieces.empty()) p.notchChanged = false;
}

// A negative key is refused. The optional outputs grow together, one entry per erased notch, so a
// piece that loses three notches has its index listed three times.
bool CModelEditEngine::EraseNotchesByKey(int key, bool isGroupId, qorb::cvector<qorb::CNotch3D>* removed,
                                         qorb::cvector<int>* pieces) {
    if (key < 0 || !m_pDoc || !m_pDoc->GetModel()) return false;
    bool erased = false;
    const int n = m_pDoc->GetUnwrappedMeshSize();
    for (int i = 0; IsPieceIndex(i, n); ++i) {
        qorb::CToyMesh* piece = m_pDoc->GetUnwrappedMesh(i);
        if (!piece) continue;
        qorb::cvector<qorb::CNotch3D>& notches = piece->m_Notch3D;
        auto hit = [&](const qorb::CNotch3D& r) { return (isGroupId ? r.groupId : r.markId) == key; };
        bool any = false;
        for (const qorb::CNotch3D& r : notches) any = any || hit(r);
        if (!any) continue;
        BackUpPieceNotches(*piece);
        unsigned kept = 0;
        for (unsigned k = 0; k < notches.size(); ++k) {
            if (hit(notches[k])) {
                if (removed) removed->push_back(notches[k]);
                if (pieces) pieces->push_back(i);
                continue;
            }
            if (kept != k) notches[kept] = notches[k];
            ++kept;
        }
        notches.resize(kept);
        erased = true;
    }
    return erased;
}

bool CModelEditEngine::RemoveNotchesByKey(int key, bool isGroupId) {
    return EraseNotchesByKey(key, isGroupId, nullptr, nullptr);
}

bool CModelEditEngine::TakeNotchesByKey(int key, bool isGroupId, qorb::cvector<qorb::CNotch3D>& removed,
                                        qorb::cvector<int>& pieces) {
    removed.clear();
    pieces.clear();
    return EraseNotchesByKey(key, isGroupId, &removed, &pieces);
}

// Takes the parallel arrays filled by TakeNotchesByKey. Notches are appended, so their order
// within a piece can differ from before.
bool CModelEditEngine::RestoreNotches(const qorb::cvector<qorb::CNotch3D>& notches, const qorb::cvector<int>& pieces) {
    if (pieces.empty() || pieces.size() != notches.size() || !m_pDoc || !m_pDoc->GetModel()) return false;
    for (unsigned k = 0; k < pieces.size(); ++k)
        if (qorb::CToyMesh* piece = GetPiece(pieces[k])) piece->m_Notch3D.push_back(notches[k]);
    return true;
}
