// Seam-line relations between the pieces of a design.
#include "core/flatten/LineRelations.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

using qorb::C3DLine;
using qorb::CToyMesh;
using qorb::cvector;
using qorb::Pnt3;

namespace {

// Finds the cut lines that two pieces share, or that one piece holds as darts, and ties them to 2D
// lines. GetMeshLineRelation collects raw relations, one per pair of pieces and one per piece for
// its darts. Merge3DLines splits these into chains of linked lines, and FindCorr2DLine then fills
// in the 2D lines of the merged result. The steps depend on this order, and the line indices refer
// throughout to the network of GetOri3DCline().
bool Holds(const cvector<int>& list, int id) { return std::find(list.begin(), list.end(), id) != list.end(); }

// 0 cut line, 1 dart, 2 boundary, 3 super line, 4 inner dart, 5 fit spline, 6 central line, 7 base
// feature line, 8 tuck; -1 for any other.
int LineType(const C3DLine& l) {
    if (l.IsCuttingLine()) return 0;
    if (l.IsDartSpl()) return 1;
    if (l.IsBoundary()) return 2;
    if (l.IsSuper()) return 3;
    if (l.IsInnerDart()) return 4;
    if (l.IsFitSpline()) return 5;
    if (l.IsCentralLine()) return 6;
    if (l.IsBaseFeatureLine()) return 7;
    if (l.IsClineTuckType()) return 8;
    return -1;
}

int DartKind(const C3DLine& l) { return l.IsClineDart() ? 0 : l.IsSplineDart() ? 5 : -1; }

bool Near(const Pnt3& a, const Pnt3& b, double tol) { return (a - b).GetLength() <= tol; }

// The ends may match in either direction, as two pieces can run along the same line opposite ways.
bool SameEnds(const C3DLine& a, const C3DLine& b) {
    return (Near(a.Getcpt(0), b.Getcpt(0), 0.01) && Near(a.Getcpt(1), b.Getcpt(1), 0.01)) ||
           (Near(a.Getcpt(0), b.Getcpt(1), 0.01) && Near(a.Getcpt(1), b.Getcpt(0), 0.01));
}

// The ids a 2D line's trace stands for: its line list, else the trace's own id.
bool TraceIds(const CToyMesh& piece, int line, cvector<int>& ids) {
    // innerId indexes the piece's traces; a 2D line with an id out of range has no trace and
    // matches nothing.
    const int t = piece.GetLine(line).innerId;
    if (t < 0 || t >= int(piece.m_ClineInfo2D.size())) return false;
    const qorb::_clineInformIn2D& trace = piece.m_ClineInfo2D[t];
    ids = trace.lineArray;
    if (ids.empty()) ids.push_back(trace.clineId);
    return true;
}

// True for an empty ids list, which is why FindCorr2DLine skips relations without ids first.
bool HoldsAll(const cvector<int>& list, const cvector<int>& ids) {
    for (int id : ids)
        if (!Holds(list, id)) return false;
    return true;
}

void Append(_LineRelation& r, int fatherId, int type, int index0, int index1) {
    r.ids.push_back(fatherId);
    r.types.push_back(type);
    r.indices[0].push_back(index0);
    r.indices[1].push_back(index1);
}

}  // namespace

void GetMeshLineRelation(const cvector<CToyMesh*>& pieces, const cvector<qorb::C3DSpline>& splines,
                         cvector<_LineRelation>& out) {
    // With no pieces, out is left as it was; otherwise Merge3DLines clears it.
    if (pieces.empty()) return;
    const int P = int(pieces.size());
    for (CToyMesh* piece : pieces)
        if (piece && piece->GetVSize() > 0) piece->GetOri3DCline().MakeLineLinks(false, true);
    // Lines by father id, in piece and index order: a line meets only the lines of its own id.
    std::unordered_map<int, std::vector<std::pair<int, int>>> byFather;
    for (int j = 0; j < P; ++j) {
        if (!pieces[j] || pieces[j]->GetVSize() == 0) continue;
        const qorb::CSeamLine& net = pieces[j]->GetOri3DCline();
        for (unsigned k = 0; k < net.GetCLineSize(); ++k) byFather[net.GetCLine(k).GetFatherId()].push_back({j, int(k)});
    }
    cvector<_LineRelation> relations;
    std::map<std::pair<int, int>, int> relationOf;
    // Finds or creates the relation of a pair, with j = -1 for lines inside piece i. Use the
    // returned reference at once: a later call may append to relations and move its storage.
    const auto relation = [&](int i, int j) -> _LineRelation& {
        const auto found = relationOf.find({i, j});
        if (found != relationOf.end()) return relations[found->second];
        _LineRelation r;
        r.firstPiece = i;
        r.secondPiece = j;
        relations.push_back(r);
        relationOf[{i, j}] = int(relations.size()) - 1;
        return relations[int(relations.size()) - 1];
    };
    for (int i = 0; i < P; ++i) {
        if (!pieces[i] || pieces[i]->GetVSize() == 0) continue;
        const qorb::CSeamLine& net = pieces[i]->GetOri3DCline();
        for (unsigned u = 0; u < net.GetCLineSize(); ++u) {
            const C3DLine& line = net.GetCLine(u);
            const int type = LineType(line);
            if (type == 2) continue;
            if (type == 1 || type == 3 || type == 4) {
                const int kind = DartKind(line);
                // The dart kind is stored here, not the LineType. In Merge3DLines a 0 sends the
                // line to the grouping by father id, a 5 to the grouping by spline. Lines with
                // neither kind are dropped.
                if (kind == 0 || kind == 5) Append(relation(i, -1), line.GetFatherId(), kind, int(u), -1);
                continue;
            }
            // Only later pieces are searched, so a shared line is recorded once, from the piece
            // with the lower index. The entries are sorted by piece, which lets lastPiece alone
            // stop a second match in the same piece.
            const auto& same = byFather[line.GetFatherId()];
            int lastPiece = -1;
            for (const auto& [j, k] : same) {
                // The first line of each later piece with the same ends.
                if (j <= i || j == lastPiece) continue;
                if (!SameEnds(line, pieces[j]->GetOri3DCline().GetCLine(unsigned(k)))) continue;
                lastPiece = j;
                Append(relation(i, j), line.GetFatherId(), type, int(u), k);
            }
        }
    }
    Merge3DLines(pieces, splines, relations, out);
    FindCorr2DLine(pieces, out);
}

void Merge3DLines(const cvector<CToyMesh*>& pieces, const cvector<qorb::C3DSpline>& splines,
                  const cvector<_LineRelation>& relations, cvector<_LineRelation>& out) {
    out.clear();
    for (const _LineRelation& R : relations) {
        const int n = int(R.ids.size());
        const bool two = R.secondPiece >= 0;
        const CToyMesh* first = pieces[R.firstPiece];
        const CToyMesh* second = two ? pieces[R.secondPiece] : nullptr;
        // Shared by the spline pass and the cut-line pass below, so a line placed in one merged
        // relation is not placed in another.
        std::vector<char> taken(size_t(n), 0);
        // One merged relation from line k: its chain in each piece, the shorter (not empty) used.
        const auto merge = [&](int k, const cvector<int>& fathers, int m, const std::vector<int>& members, bool needSecond) {
            cvector<int> chain1, chain2;
            first->GetOri3DCline().FindLinkedLine(fathers, R.indices[0][k], chain1, m);
            if (two) second->GetOri3DCline().FindLinkedLine(fathers, R.indices[1][k], chain2, m);
            // The shorter chain limits what is merged, since the longer one may run on past the
            // shared part. For plain cut lines (needSecond) an empty second chain is passed over
            // and the first is used.
            const bool useSecond = two && chain2.size() < chain1.size() && (!needSecond || !chain2.empty());
            const cvector<int>& used = useSecond ? chain2 : chain1;
            _LineRelation merged;
            merged.firstPiece = R.firstPiece;
            merged.secondPiece = R.secondPiece;
            for (int g : members) {
                if (taken[size_t(g)] || !Holds(used, R.indices[useSecond ? 1 : 0][g])) continue;
                taken[size_t(g)] = 1;
                merged.ids.push_back(R.ids[g]);
                merged.indices[0].push_back(R.indices[0][g]);
                merged.indices[1].push_back(R.indices[1][g]);
            }
            // Both chains are kept when the used one holds lines that were not merged here. If all
            // its lines were merged but the lengths differ, only the other chain is kept: chains
            // of 3 and 2 lines with both of the 2 merged store just the chain of 3.
            if (merged.ids.size() < used.size()) {
                merged.chains[0] = chain1;
                merged.chains[1] = chain2;
            } else if (two && chain1.size() != chain2.size() && (!needSecond || !chain2.empty())) {
                merged.chains[useSecond ? 0 : 1] = useSecond ? chain1 : chain2;
            }
            out.push_back(merged);
        };
        for (const qorb::C3DSpline& s : splines) {
            cvector<int> fathers;
            for (int c = 0; c < s.GetCLineSize(); ++c) fathers.push_back(s.GetCLineId(c));
            std::vector<int> group;
            for (int k = 0; k < n; ++k)
                if (R.types[k] != 0 && Holds(fathers, R.ids[k])) group.push_back(k);
            // One spline can yield several merged relations: each line not yet taken starts a new
            // chain within the group.
            for (int k : group)
                if (!taken[size_t(k)]) merge(k, fathers, int(fathers.size()), group, false);
        }
        // What remains of type 0 is chained by its own father id alone. Lines of other types that
        // no spline names do not reach out.
        for (int k = 0; k < n; ++k) {
            if (taken[size_t(k)] || R.types[k] != 0) continue;
            std::vector<int> rest;
            // Starting at k is enough, because each earlier line of type 0 has already been taken
            // or has had its own turn.
            for (int g = k; g < n; ++g)
                if (R.types[g] == 0) rest.push_back(g);
            cvector<int> fathers;
            fathers.push_back(R.ids[k]);
            merge(k, fathers, 0, rest, true);
        }
    }
}

void FindCorr2DLine(const cvector<CToyMesh*>& pieces, cvector<_LineRelation>& relations) {
    for (_LineRelation& R : relations) {
        if (R.firstPiece < 0 || R.ids.empty()) continue;
        cvector<int> ids;
        if (R.secondPiece < 0) {
            const CToyMesh& piece = *pieces[R.firstPiece];
            // A one-piece relation can have two 2D lines, such as the two sides of a dart: the
            // first match goes to first2DLine, the next to second2DLine, and the search ends
            // there.
            for (int l = 0; l < piece.GetLineSize() && R.second2DLine < 0; ++l) {
                if (!TraceIds(piece, l, ids) || !HoldsAll(ids, R.ids)) continue;
                (R.first2DLine < 0 ? R.first2DLine : R.second2DLine) = l;
            }
            continue;
        }
        for (int side = 0; side < 2; ++side) {
            const CToyMesh& piece = *pieces[side == 0 ? R.firstPiece : R.secondPiece];
            int& found = side == 0 ? R.first2DLine : R.second2DLine;
            if (R.ids.size() > 1) {
                // Several ids together are taken as enough to tell the 2D line, so the first trace
                // holding them all wins and no ends are compared.
                for (int l = 0; l < piece.GetLineSize() && found < 0; ++l)
                    if (TraceIds(piece, l, ids) && HoldsAll(ids, R.ids)) found = l;
                continue;
            }
            // One line: the 2D line whose trace runs through both ends of the piece's current line.
            const int index = R.indices[side][0];
            if (index < 0 || index >= int(piece.GetOri3DCline().GetCLineSize())) continue;
            // The index belongs to the original network, so the line is looked up in the current
            // one by its id. If it is gone, this side keeps no 2D line.
            const C3DLine* now = piece.Get3DCline().GetCLineById(piece.GetOri3DCline().GetCLine(unsigned(index)).GetId());
            if (!now) continue;
            for (int l = 0; l < piece.GetLineSize() && found < 0; ++l) {
                if (!TraceIds(piece, l, ids) || !Holds(ids, R.ids[0])) continue;
                // TraceIds has just checked this innerId, so it needs no second range check.
                const qorb::_clineInformIn2D& trace = piece.m_ClineInfo2D[piece.GetLine(l).innerId];
                int matches = 0;
                for (int v : trace.vertexIds) {
                    if (v < 0 || v >= piece.GetVSize()) continue;
                    matches += Near(piece.GetV(v).Co3d(), now->Getcpt(0), 0.001);
                    matches += Near(piece.GetV(v).Co3d(), now->Getcpt(1), 0.001);
                }
                // Two hits stand for both ends of the line. A trace that only touches one end
                // counts 1 and is passed over, even though it holds the right id.
                if (matches == 2) found = l;
            }
        }
    }
}
