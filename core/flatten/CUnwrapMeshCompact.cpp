// Dead elements of the flattening engine's piece and their compaction: a pass that removes
// vertices, edges or faces marks them dead and the arrays are compacted once, when the outermost
// pass ends, with every stored id renumbered in the same sweep.
#include <algorithm>
#include <utility>

#include "core/flatten/CUnwrapMesh.h"

namespace qorb {

namespace {

constexpr int kAlive = -2;

// Old id to new id over the elements not marked deleted, in order; -1 for the deleted.
template <class Elements>
std::vector<int> LiveNumbers(const Elements& items, int& dead) {
    std::vector<int> map(items.size(), -1);
    int next = 0;
    dead = 0;
    for (unsigned i = 0; i < items.size(); ++i) {
        if (items[int(i)].deleted == 1) ++dead;
        else map[i] = next++;
    }
    return map;
}

// The new id of old id: a dead element hands over to the live one that took its place.
int Renumbered(int id, const std::vector<int>& map, const std::vector<int>& into) {
    for (unsigned guard = 0; id >= 0 && size_t(id) < map.size() && guard <= map.size(); ++guard) {
        if (map[size_t(id)] >= 0) return map[size_t(id)];
        id = into[size_t(id)];
    }
    return -1;
}

// Each id renumbered in place; the ones without a successor leave the list.
void RenumberList(cvector<int>& ids, const std::vector<int>& map, const std::vector<int>& into) {
    unsigned kept = 0;
    for (unsigned i = 0; i < ids.size(); ++i) {
        const int n = Renumbered(ids[int(i)], map, into);
        if (n >= 0) ids[int(kept++)] = n;
    }
    ids.resize(kept);
}

// A fixed slot keeps its place: a lost id becomes none.
void RenumberSlot(int& id, const std::vector<int>& map, const std::vector<int>& into) {
    if (id >= 0) id = Renumbered(id, map, into);
}

// The records of live elements move down in place, keeping their order; each moved record is
// renumbered as it lands.
template <class Records, class Renumber>
void CompactRecords(Records& records, const std::vector<int>& map, Renumber renumber) {
    unsigned kept = 0;
    for (unsigned i = 0; i < records.size(); ++i) {
        if (i < map.size() && map[i] < 0) continue;
        if (kept != i) records[int(kept)] = std::move(records[int(i)]);
        renumber(records[int(kept)]);
        ++kept;
    }
    records.resize(kept);
}

}  // namespace

void CUnwrapMesh::BeginErasePass(CToyMesh& reference) {
    if (m_EraseDepth++ > 0) return;
    FitWorkingRecords();
    m_pEraseReference = &reference;
    m_VertInto.assign(size_t(GetVSize()), kAlive);
    m_EdgeInto.assign(size_t(GetESize()), kAlive);
    m_FaceInto.assign(size_t(GetFSize()), kAlive);
    m_RefHead.assign(size_t(GetFSize()), -1);
    m_RefNext.assign(size_t(reference.GetVSize()), -1);
    m_RefPrev.assign(size_t(reference.GetVSize()), -1);
    m_RefListedOn.assign(size_t(reference.GetVSize()), -1);
    for (int r = 0; r < reference.GetVSize(); ++r) NoteReferenceOnFace(r);
    IndexArrowPoints();
    m_TracesOfVert.clear();
    for (int i = 0; i < int(m_ClineTraces.size()); ++i)
        for (int v : m_ClineTraces[i].vertexIds) {
            std::vector<int>& list = m_TracesOfVert[v];
            if (list.empty() || list.back() != i) list.push_back(i);
        }
    m_bAnyDead = false;
}

void CUnwrapMesh::EndErasePass() {
    if (--m_EraseDepth > 0) return;
    if (m_bAnyDead) CompactDead();
    m_pEraseReference = nullptr;
    m_RefHead.clear();
    m_RefNext.clear();
    m_RefPrev.clear();
    m_RefListedOn.clear();
    m_ArrowOnFace.clear();
    m_TracesOfVert.clear();
    m_VertInto.clear();
    m_EdgeInto.clear();
    m_FaceInto.clear();
    m_bAnyDead = false;
}

void CUnwrapMesh::KillVert(int v, int into) {
    GetV(v).deleted = 1;
    m_VertInto[size_t(v)] = into;
    m_bAnyDead = true;
}

void CUnwrapMesh::KillEdge(int e, int into) {
    GetE(e).deleted = 1;
    m_EdgeInto[size_t(e)] = into;
    m_bAnyDead = true;
}

void CUnwrapMesh::KillFace(int f, int into) {
    GetF(f).deleted = 1;
    m_FaceInto[size_t(f)] = into;
    m_bAnyDead = true;
}

cvector<int> CUnwrapMesh::ReferenceOnFace(int f) {
    cvector<int> out;
    if (!m_pEraseReference || f < 0 || size_t(f) >= m_RefHead.size()) return out;
    std::vector<int> found;
    for (int r = m_RefHead[size_t(f)]; r >= 0; r = m_RefNext[size_t(r)])
        if (m_pEraseReference->GetV(r).parentFaceId == f) found.push_back(r);
    std::sort(found.begin(), found.end());
    for (int r : found) out.push_back(r);
    return out;
}

void CUnwrapMesh::NoteReferenceOnFace(int r) {
    if (r < 0 || size_t(r) >= m_RefListedOn.size()) return;
    const int f = m_pEraseReference->GetV(r).parentFaceId;
    const int was = m_RefListedOn[size_t(r)];
    if (was == f) return;
    if (was >= 0) {
        const int prev = m_RefPrev[size_t(r)], next = m_RefNext[size_t(r)];
        (prev >= 0 ? m_RefNext[size_t(prev)] : m_RefHead[size_t(was)]) = next;
        if (next >= 0) m_RefPrev[size_t(next)] = prev;
    }
    m_RefListedOn[size_t(r)] = -1;
    m_RefPrev[size_t(r)] = m_RefNext[size_t(r)] = -1;
    if (f < 0 || size_t(f) >= m_RefHead.size()) return;
    const int head = m_RefHead[size_t(f)];
    m_RefNext[size_t(r)] = head;
    if (head >= 0) m_RefPrev[size_t(head)] = r;
    m_RefHead[size_t(f)] = r;
    m_RefListedOn[size_t(r)] = f;
}

std::vector<int> CUnwrapMesh::TracesThrough(int v) const {
    const auto found = m_TracesOfVert.find(v);
    return found == m_TracesOfVert.end() ? std::vector<int>() : found->second;
}

void CUnwrapMesh::CompactDead() {
    int deadV = 0, deadE = 0, deadF = 0;
    const std::vector<int> vmap = LiveNumbers(*m_pVerts, deadV);
    const std::vector<int> emap = LiveNumbers(*m_pEdges, deadE);
    const std::vector<int> fmap = LiveNumbers(*m_pFaces, deadF);
    const auto vert = [&](int& id) { RenumberSlot(id, vmap, m_VertInto); };
    const auto face = [&](int& id) { RenumberSlot(id, fmap, m_FaceInto); };

    // The reference's projections onto this piece.
    if (m_pEraseReference)
        for (int r = 0; r < m_pEraseReference->GetVSize(); ++r) {
            int& f = m_pEraseReference->GetV(r).parentFaceId;
            if (f >= 0 && size_t(f) < fmap.size()) face(f);
        }
    // Every arrow of the piece.
    for (CGline& a : *m_pArrows) {
        for (int& f : a.endFaces)
            if (size_t(f) < fmap.size()) face(f);
        for (int& f : a.spareFaceIds)
            if (size_t(f) < fmap.size()) face(f);
        for (cvector<int>& list : a.partFaces)
            for (int& f : list)
                if (size_t(f) < fmap.size()) face(f);
        for (cvector<int>& list : a.partEdges) RenumberList(list, emap, m_EdgeInto);
        RenumberList(a.boundVerts, vmap, m_VertInto);
    }
    for (_clineInformIn2D& t : m_ClineTraces) {
        RenumberList(t.edgeIds, emap, m_EdgeInto);
        RenumberList(t.vertexIds, vmap, m_VertInto);
    }
    // The locks of later edges move down; the list keeps its length, the freed tail unlocked.
    if (!m_EdgeLocks.empty()) {
        cvector<unsigned char> locks(m_EdgeLocks.size(), 0);
        for (unsigned e = 0; e < m_EdgeLocks.size(); ++e) {
            if (e < emap.size()) {
                if (emap[e] >= 0) locks[emap[e]] = m_EdgeLocks[int(e)];
            } else {
                locks[int(e) - deadE] = m_EdgeLocks[int(e)];
            }
        }
        m_EdgeLocks = locks;
    }
    // The working records go with their elements.
    CompactRecords(m_VertX, vmap, [](ZVertX&) {});
    CompactRecords(m_EdgeEx, emap, [&](ZEdgeEx& x) {
        for (int& v : x.GetAdjPtIdx) vert(v);
    });
    CompactRecords(m_FaceEx, fmap, [&](ZFaceEx& x) {
        if (!x.GetVList.empty()) RenumberList(x.GetVList, vmap, m_VertInto);
        for (int& v : x.GetRelatedPID) vert(v);
    });
    RenumberList(m_TouchedVerts, vmap, m_VertInto);
    RenumberList(m_FstTriBand, fmap, m_FaceInto);
    RenumberList(m_UnwrappedFaces, fmap, m_FaceInto);
    vert(m_BasePid);

    m_pMesh->ReorganizeMesh();
    // The piece's boundary-loop list names edges: it is built afresh when next asked for.
    m_pMesh->m_LineLoopDirs.clear();
}

}  // namespace qorb
