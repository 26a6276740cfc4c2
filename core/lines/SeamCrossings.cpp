// Crossings between the cut lines of a network, computed face by face: the pieces of the other lines
// in each face a line passes are intersected with the line's own piece in the plane of that face, and
// the crossings are recorded on both lines. The faces' pieces come from a per-face index of the
// network's lines, so a new line meets only the lines of the faces it passes.
#include <algorithm>
#include <vector>

#include "core/geometry/Distance.h"
#include "core/geometry/Intersect.h"
#include "core/geometry/Polyline.h"
#include "core/lines/CSeamLine.h"
#include "core/lines/SeamCrossingRules.h"
#include "core/mesh/ZBaseMesh.h"

namespace qorb {

using namespace seamcross;

// ---------------------------------------------------------------- the face index

namespace {

// Keeps a list of line pieces for each mesh face and uses these lists to find where lines cross.
// Before a list is read, SyncFaceIndex compares a digest of each line with the stored one and
// enters changed lines again. The lists hold only a line's position and a slot; the points are
// read from clines at the time of use. Crossings gather on the computed line in three parallel
// arrays, and AddInterInfo then copies them to the crossed lines. Each digest step depends on the
// previous one, so the order of the values counts.
uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

// A digest of what decides where the line's pieces lie: its end faces and every face and edge it
// passes, so a line edited in place is indexed again.
uint64_t Digest(const C3DLine& l) {
    // Of the points only the number counts: the index holds slots and not coordinates, so a moved
    // point needs no new entry. Mixing in the sizes tells apart equal ids that are divided
    // differently between edges and ifs.
    uint64_t h = Mix(0, uint64_t(uint32_t(l.cf[0])));
    h = Mix(h, uint64_t(uint32_t(l.cf[1])));
    h = Mix(h, l.edges.size());
    h = Mix(h, l.ifs.size());
    h = Mix(h, l.ipts.size());
    auto sample = [&](const cvector<int>& v) {
        for (unsigned k = 0; k < v.size(); ++k) h = Mix(h, uint64_t(uint32_t(v[k])));
    };
    sample(l.edges);
    sample(l.ifs);
    return h;
}

// Puts the whole-line slot -1 in front; within a line the order is then first piece, last piece,
// middle pieces.
int SlotOrder(int slot) { return slot < 0 ? 0 : slot; }

}  // namespace

// Must run before m_facePieces is read, with a mesh that is not null. Another mesh or face count
// discards the whole index; otherwise lines are compared by position. When a line is removed from
// the middle, the later ones move down and are entered again wherever their digest differs from
// the one stored at the new position.
void CSeamLine::SyncFaceIndex(const ZBaseMesh* mesh) const {
    const int F = mesh->GetFSize();
    if (mesh != m_indexMesh || F != m_indexFaceCount || m_facePieces.size() != unsigned(F)) {
        m_facePieces.clear();
        m_facePieces.resize(unsigned(F));
        m_indexedLines.clear();
        m_indexMesh = mesh;
        m_indexFaceCount = F;
    }
    auto unindex = [&](unsigned i) {
        for (int f : m_indexedLines[i].faces) {
            cvector<FacePiece>& list = m_facePieces[f];
            unsigned kept = 0;
            for (unsigned k = 0; k < list.size(); ++k)
                if (list[k].line != int(i)) list[kept++] = list[k];
            list.resize(kept);
        }
        m_indexedLines[i].faces.clear();
    };
    auto index = [&](unsigned i, uint64_t key) {
        const C3DLine& l = clines[i];
        IndexedLine& entry = m_indexedLines[i];
        entry.key = key;
        std::vector<int> faces;
        auto put = [&](int f, int slot) {
            if (f < 0 || f >= F) return;
            m_facePieces[f].push_back(FacePiece{int(i), slot});
            faces.push_back(f);
        };
        if (l.IsInOneFace()) {
            put(l.cf[0], -1);
        } else if (!l.ipts.empty()) {
            put(l.cf[0], 0);
            put(l.cf[1], 1);
            const unsigned n = l.ipts.size();
            for (unsigned k = 0; k + 1 < n; ++k) {
                const int a = k + 1 < l.edges.size() ? SharedFace(*mesh, l.edges[k], l.edges[k + 1]) : -1;
                const int b = k < l.ifs.size() ? l.ifs[k] : -1;
                // A middle piece is entered under the face its edges share and also under the one
                // the line lists, if they differ. ComputeInterPointsWith goes by the edges and
                // CollectFace by the list, and each tests the piece again before using it.
                put(a, 2 + int(k));
                if (b != a) put(b, 2 + int(k));
            }
        }
        // A face is kept once, so that unindex goes through its list a single time even when the
        // line has several pieces there.
        std::sort(faces.begin(), faces.end());
        faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
        for (int f : faces) entry.faces.push_back(f);
    };
    const unsigned L = clines.size();
    // Entries past the end of clines go first, so that no face list names a position that no
    // longer exists.
    while (m_indexedLines.size() > L) {
        unindex(m_indexedLines.size() - 1);
        m_indexedLines.pop_back();
    }
    for (unsigned i = 0; i < L; ++i) {
        const uint64_t key = Digest(clines[i]);
        if (i >= m_indexedLines.size()) {
            m_indexedLines.push_back(IndexedLine());
            // A line with two end faces and no edge points has no pieces, so its face list stays
            // empty and it is tried again on each call.
            index(i, key);
        } else if (m_indexedLines[i].key != key || m_indexedLines[i].faces.empty()) {
            unindex(i);
            index(i, key);
        }
    }
}

namespace {

// The pieces of a face's list, in network order and each line's own piece order.
template <class List>
std::vector<std::pair<int, int>> Ordered(const List& in) {
    std::vector<std::pair<int, int>> v;
    for (const auto& p : in) v.push_back({p.line, p.slot});
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : SlotOrder(a.second) < SlotOrder(b.second);
    });
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

}  // namespace

// Appends the face's pieces from lines on the given layer, and from boundary lines on any layer,
// without clearing the record. excluded holds positions in clines, not line ids.
void CSeamLine::CollectFace(const ZBaseMesh* mesh, int face, int layer, const cvector<int>* excluded,
                            _InterInfo& record) const {
    if (!mesh || face < 0 || face >= mesh->GetFSize()) return;
    SyncFaceIndex(mesh);
    for (const auto& [i, slot] : Ordered(m_facePieces[face])) {
        const C3DLine& p = clines[i];
        if (p.layer != layer && p.type != C3DLine::kBoundary) continue;
        if (excluded && IsContainedInVarray(i, *excluded)) continue;
        Pnt3 s, e;
        if (PieceInFace(p, slot, face, s, e)) {
            record.clineIdxs.push_back(i);
            record.segStarts.push_back(s);
            record.segEnds.push_back(e);
        }
    }
}

// ---------------------------------------------------------------- collection and face tests

void CSeamLine::CollectClineInformation(const ZBaseMesh*, const C3DLine& p, int i, int face, _InterInfo& record,
                                        int layer) const {
    // Reads one line directly instead of through the index, with the layer rule and piece order of
    // CollectFace.
    if (p.layer != layer && p.type != C3DLine::kBoundary) return;
    auto add = [&](const Pnt3& s, const Pnt3& e) {
        record.clineIdxs.push_back(i);
        record.segStarts.push_back(s);
        record.segEnds.push_back(e);
    };
    if (p.IsInOneFace()) {
        if (p.cf[0] == face) add(p.cpt[0], p.cpt[1]);
        return;
    }
    const unsigned n = p.ipts.size();
    if (n == 0) return;  // two faces and nothing between them: no piece to name
    if (p.cf[0] == face) add(p.cpt[0], p.ipts[0]);
    if (p.cf[1] == face) add(p.ipts[n - 1], p.cpt[1]);
    for (unsigned k = 0; k + 1 < n; ++k)
        if (k < p.ifs.size() && p.ifs[k] == face) add(p.ipts[k], p.ipts[k + 1]);
}

// Tests piece a-b against the collected pieces and records hits on line alone; AddInterInfo passes
// them on later. Layers and ids are not checked here, so the record must hold suitable pieces
// only. In an unknown face only touching ends count. The result is true even without a crossing.
bool CSeamLine::ComputeInterPointsInfo(const ZBaseMesh* mesh, C3DLine& line, int face, const Pnt3& a, const Pnt3& b,
                                       const _InterInfo& record) const {
    const bool faceOk = mesh && face >= 0 && face < mesh->GetFSize();
    const Pnt3 n = faceOk ? mesh->GetF(face).Normal() : Pnt3();
    const unsigned count = std::min({record.clineIdxs.size(), record.segStarts.size(), record.segEnds.size()});
    for (unsigned k = 0; k < count; ++k) {
        const int idx = record.clineIdxs[k];
        if (idx < 0 || unsigned(idx) >= clines.size()) continue;
        Pnt3 J;
        if (!Candidate(a, b, record.segStarts[k], record.segEnds[k], n, faceOk, false, J)) continue;
        Record(line, J, clines[idx].id, face);
    }
    return true;
}

// Finds the first record of the face by halving, so the records must be sorted by faceId.
// Searching faces 2, 5, 5, 9 for 5 narrows the range 0-4 to 0-2, 0-1 and 1-1 and returns 1, the
// one record of that face that ComputeInterPointsWith fills.
int CSeamLine::GetInSortedVarrayIdx(int face, const cvector<_InterInfo>& records) const {
    int lo = 0, hi = int(records.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (records[mid].faceId < face)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < int(records.size()) && records[lo].faceId == face ? lo : -1;
}

// Finds its record by face, checks each pair with LayersMeet and applies test A to short pieces,
// where ComputeInterPointsInfo uses test B. A face without a record adds nothing.
void CSeamLine::ComputeInterInfo(const ZBaseMesh* mesh, int face, const Pnt3& a, const Pnt3& b, C3DLine& line,
                                 const cvector<_InterInfo>& records) {
    const int r = GetInSortedVarrayIdx(face, records);
    if (r < 0) return;
    const _InterInfo& rec = records[r];
    const bool faceOk = face >= 0 && face < mesh->GetFSize();
    const Pnt3 n = faceOk ? mesh->GetF(face).Normal() : Pnt3();
    const unsigned before = line.interp.size();
    const unsigned count = std::min({rec.clineIdxs.size(), rec.segStarts.size(), rec.segEnds.size()});
    for (unsigned k = 0; k < count; ++k) {
        const int idx = rec.clineIdxs[k];
        if (idx < 0 || unsigned(idx) >= clines.size()) continue;
        const C3DLine& D = clines[idx];
        if (!LayersMeet(line, D)) continue;
        Pnt3 J;
        if (!Candidate(a, b, rec.segStarts[k], rec.segEnds[k], n, faceOk, true, J)) continue;
        Record(line, J, D.id, face);
    }
    // The new crossings by increasing distance from a.
    const unsigned end = std::min({line.interp.size(), line.interClineIds.size(), line.interpInFIds.size()});
    // Only the crossings added by this call are sorted, with the three arrays swapped together.
    // The caller goes through the faces from start to end, so the whole list follows the line.
    for (unsigned i = before; i < end; ++i)
        for (unsigned j = i + 1; j < end; ++j)
            if ((line.interp[j] - a).GetLength() < (line.interp[i] - a).GetLength()) {
                std::swap(line.interp[i], line.interp[j]);
                std::swap(line.interClineIds[i], line.interClineIds[j]);
                std::swap(line.interpInFIds[i], line.interpInFIds[j]);
            }
}

void CSeamLine::ComputeCLineInterPts(const ZBaseMesh* mesh, C3DLine& line, const cvector<_InterInfo>& records) {
    const int n = int(line.ipts.size());
    if (line.IsInOneFace() || n == 0) {
        ComputeInterInfo(mesh, line.cf[0], line.cpt[0], line.cpt[1], line, records);
        return;
    }
    // An edge point lying on the start would make a first piece of no length, so the piece runs to
    // the first point away from it, or to the last point if there is none.
    Pnt3 b0 = line.ipts[n - 1];
    for (int k = 0; k < n; ++k)
        if (!Is2PtsVeryNear(line.ipts[k], line.cpt[0])) {
            b0 = line.ipts[k];
            break;
        }
    ComputeInterInfo(mesh, line.cf[0], line.cpt[0], b0, line, records);
    for (int k = 0; k + 1 < n; ++k) {
        if (k + 1 >= int(line.edges.size())) break;
        // Middle faces come from the edges and the end faces are left out, just as PieceByEdges
        // places the pieces of the other lines.
        const int f = SharedFace(*mesh, line.edges[k], line.edges[k + 1]);
        if (f == -1 || f == line.cf[0] || f == line.cf[1]) continue;
        ComputeInterInfo(mesh, f, line.ipts[k], line.ipts[k + 1], line, records);
    }
    Pnt3 a0 = line.ipts[n - 1];
    if (n > 1 && Is2PtsVeryNear(line.ipts[n - 1], line.cpt[1])) a0 = line.ipts[n - 2];
    ComputeInterInfo(mesh, line.cf[1], a0, line.cpt[1], line, records);
}

// ---------------------------------------------------------------- whole lines

void CSeamLine::ComputeInterPointsWith(C3DLine& line, const ZBaseMesh* mesh, bool add) {
    // Computes the line's crossings afresh: lists the faces it passes, collects the other lines'
    // pieces there, then clears the old crossings and tests. With add false the crossed lines stay
    // as they are, and crossings at the line's own ends remain in its list.
    if (!mesh) return;
    cvector<_InterInfo> records;
    line.GetInterInfo(records);
    SyncFaceIndex(mesh);
    // Only the first record of a face is ever filled or read.
    for (unsigned r = 0; r < records.size(); ++r) {
        if (r > 0 && records[r].faceId == records[r - 1].faceId) continue;
        const int f = records[r].faceId;
        if (f < 0 || f >= mesh->GetFSize()) continue;
        for (const auto& [i, slot] : Ordered(m_facePieces[f])) {
            const C3DLine& p = clines[i];
            // The line may already be on the network, and its own pieces must not count as
            // something it crosses.
            if (p.id == line.id) continue;
            if (p.layer != line.layer && p.type != C3DLine::kBoundary && line.type != C3DLine::kBoundary) continue;
            Pnt3 s, e;
            if (!PieceByEdges(*mesh, p, slot, f, s, e)) continue;
            records[r].clineIdxs.push_back(i);
            records[r].segStarts.push_back(s);
            records[r].segEnds.push_back(e);
        }
    }
    line.ClearInterInfo();
    ComputeCLineInterPts(mesh, line, records);
    if (add) AddInterInfo(line);
}

// Unlike ComputeInterPointsWith, this keeps crossings already on the line and follows the line's
// own face list. It does not leave out the line's own pieces either, so the line must not be on
// the network yet.
void CSeamLine::ComputeInterPointsWithCLines(const ZBaseMesh* mesh, C3DLine& line, int layer) {
    if (!mesh) return;
    const int n = int(line.ipts.size());
    if (n == 0) {
        if (line.cf[0] == line.cf[1])
            ComputeIntersectionInOneFace(mesh, line, line.cf[0], line.cpt[0], line.cpt[1], layer);
    } else if (n == 1) {
        ComputeIntersectionInOneFace(mesh, line, line.cf[0], line.cpt[0], line.ipts[0], layer);
        ComputeIntersectionInOneFace(mesh, line, line.cf[1], line.ipts[0], line.cpt[1], layer);
    } else {
        ComputeIntersectionInOneFace(mesh, line, line.cf[0], line.cpt[0], line.ipts[0], layer);
        for (int k = 0; k + 1 < n && k < int(line.ifs.size()); ++k)
            ComputeIntersectionInOneFace(mesh, line, line.ifs[k], line.ipts[k], line.ipts[k + 1], layer);
        ComputeIntersectionInOneFace(mesh, line, line.cf[1], line.ipts[n - 1], line.cpt[1], layer);
    }
    AddInterInfo(line);
}

// True says that the face held pieces to test, not that one of them was crossed.
bool CSeamLine::ComputeIntersectionInOneFace(const ZBaseMesh* mesh, C3DLine& line, int face, const Pnt3& a,
                                             const Pnt3& b, int layer) {
    _InterInfo record;
    record.faceId = face;
    CollectFace(mesh, face, layer, nullptr, record);
    if (record.clineIdxs.empty()) return false;
    ComputeInterPointsInfo(mesh, line, face, a, b, record);
    return true;
}

// Copies the crossings to the lines they name, then drops those within 0.01 of this line's own
// ends. The order matters: a line that ends on another is recorded on that other line, though not
// on itself.
void CSeamLine::AddInterInfo(C3DLine& line) {
    const unsigned m = std::min({line.interp.size(), line.interClineIds.size(), line.interpInFIds.size()});
    for (unsigned j = 0; j < m; ++j) {
        const int o = line.interClineIds[j], f = line.interpInFIds[j];
        const Pnt3 x = line.interp[j];
        C3DLine* t = GetCLineById(o);
        if (!t) continue;
        if ((t->cf[0] == f && Is2PtsVeryNear(t->cpt[0], x)) || (t->cf[1] == f && Is2PtsVeryNear(t->cpt[1], x)))
            continue;
        // Recomputing a line must not pile up copies of the same crossing on the lines it crosses.
        if (HasCrossing(*t, line.id, x)) continue;
        t->interp.push_back(x);
        t->interClineIds.push_back(line.id);
        t->interpInFIds.push_back(f);
    }
    // No crossing is kept at the line's own ends.
    unsigned kept = 0;
    const unsigned total = std::min({line.interp.size(), line.interClineIds.size(), line.interpInFIds.size()});
    for (unsigned j = 0; j < total; ++j) {
        const Pnt3& x = line.interp[j];
        if ((x - line.cpt[0]).GetLength() < 0.01 || (x - line.cpt[1]).GetLength() < 0.01) continue;
        line.interp[kept] = line.interp[j];
        line.interClineIds[kept] = line.interClineIds[j];
        line.interpInFIds[kept] = line.interpInFIds[j];
        ++kept;
    }
    line.interp.resize(kept);
    line.interClineIds.resize(kept);
    line.interpInFIds.resize(kept);
}

// Serves a line that starts and ends at one point of one face. The tests come before the first
// write, so a refusal changes nothing. For each crossing the other line gets a record at the
// closing point, unless it has an end there itself, and the loop's own list is emptied.
bool CSeamLine::AddInterInfoToClosedLoop(C3DLine& line) {
    const unsigned m = line.interp.size();
    if (m == 0 || line.interClineIds.size() != m || line.interpInFIds.size() != m) return false;
    if (line.cf[0] != line.cf[1] || (line.cpt[0] - line.cpt[1]).GetLength() >= 0.001) return false;
    for (unsigned j = 0; j < m; ++j) {
        if (line.interpInFIds[j] != line.cf[0]) return false;
        if (j + 1 < m && (line.interp[j] - line.cpt[0]).GetLength() >= 0.001) return false;
    }
    for (unsigned j = 0; j < m; ++j) {
        C3DLine* t = GetCLineById(line.interClineIds[j]);
        if (!t) continue;
        if (t->cf[0] == line.cf[0] && (t->cpt[0] - line.cpt[0]).GetLength() < 0.001) continue;
        if (t->cf[1] == line.cf[1] && (t->cpt[1] - line.cpt[1]).GetLength() < 0.001) continue;
        t->interp.push_back(line.cpt[0]);
        t->interClineIds.push_back(line.id);
        t->interpInFIds.push_back(line.cf[0]);
    }
    line.ClearInterInfo();
    return true;
}

void CSeamLine::ClearCLinesInterInfo() {
    for (C3DLine& l : clines) l.ClearInterInfo();
}

int CSeamLine::GetInterPtsNumForOneFace(int face, const cvector<CFaceInfoSort>& list) const {
    int count = 0;
    for (const CFaceInfoSort& e : list)
        if (e.face == face) ++count;
    return count;
}

bool CSeamLine::ConverIntersectionInfoFormOriCLToNewLines(const C3DLine& O, C3DLine& N) {
    int shared;
    bool startSide;
    if (N.cf[0] == O.cf[0] || N.cf[0] == O.cf[1]) {
        shared = N.cf[0];
        startSide = true;
    } else if (N.cf[1] == O.cf[0] || N.cf[1] == O.cf[1]) {
        shared = O.cf[1];
        startSide = false;
    } else {
        return false;
    }
    // When both ends of N lie in one face, the face cannot tell which end touches O, so the
    // position of N's start decides.
    if (N.cf[0] == N.cf[1])
        startSide = Is2PtsVeryNear(N.cpt[0], O.cpt[0]) || Is2PtsVeryNear(N.cpt[0], O.cpt[1]);
    const Pnt3& end = startSide ? N.cpt[0] : N.cpt[1];
    for (C3DLine& l : clines) {
        if (&l == &O || l.id == O.id) continue;
        const unsigned m = std::min({l.interp.size(), l.interClineIds.size(), l.interpInFIds.size()});
        for (unsigned j = 0; j < m; ++j)
            if (l.interClineIds[j] == O.id && l.interpInFIds[j] == shared && (l.interp[j] - end).GetLength() < 0.001)
                l.interClineIds[j] = N.id;
    }
    const unsigned m = O.interp.size();
    if (O.interClineIds.size() != m || O.interpInFIds.size() != m) return false;
    if (m == 0) return true;
    if (O.id == -1 || N.id == -1) return false;

    bool ok = true;
    // P lies between a and q when its distances to both add up to the distance from a to q. With a
    // at 0 and q at 10, P at 4 gives 10 - 4 - 6 = 0 and passes, while P at 12 gives 10 - 12 - 2 =
    // -4 and fails.
    auto onPiece = [](const Pnt3& P, const Pnt3& a, const Pnt3& q) {
        return std::fabs((a - q).GetLength() - (P - a).GetLength() - (P - q).GetLength()) < 0.001;
    };
    // The first crossing of O in the face, handed to N when test allows it.
    auto handOver = [&](int face, auto test) {
        for (unsigned j = 0; j < m; ++j) {
            if (O.interpInFIds[j] != face) continue;
            const Pnt3 P = O.interp[j];
            if (!test(P)) return;
            C3DLine* c = GetCLineById(O.interClineIds[j]);
            if (!c) {
                // The result becomes false, but the remaining faces are still handled.
                ok = false;
                return;
            }
            N.interp.push_back(P);
            N.interClineIds.push_back(O.interClineIds[j]);
            N.interpInFIds.push_back(face);
            // Only the crossing line's entry at this point names the piece now; its other crossings
            // with O may lie on another piece.
            const unsigned cm = std::min({c->interp.size(), c->interClineIds.size(), c->interpInFIds.size()});
            for (unsigned k = 0; k < cm; ++k)
                if (c->interClineIds[k] == O.id && (c->interp[k] - P).GetLength() < 0.001) c->interClineIds[k] = N.id;
            return;
        }
    };
    // These are the far ends of N's first and last pieces; without edge points N is one segment,
    // and each is simply the opposite end.
    const Pnt3 q0 = N.ipts.empty() ? N.cpt[1] : N.ipts[0];
    const Pnt3 q1 = N.ipts.empty() ? N.cpt[0] : N.ipts.back();
    handOver(N.cf[0], [&](const Pnt3& P) { return onPiece(P, N.cpt[0], q0); });
    // N runs right through its middle faces, so no position test is made there; in an end face the
    // crossing may lie on the part of O that N does not cover.
    for (int f : N.ifs) handOver(f, [](const Pnt3&) { return true; });
    handOver(N.cf[1], [&](const Pnt3& P) { return onPiece(P, N.cpt[1], q1); });
    return ok;
}

}  // namespace qorb
