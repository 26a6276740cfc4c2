// Re-meshing: making a piece from chosen faces of a larger mesh, renumbering its cut lines to it,
// removing degenerate lines, its vertices' places on the original mesh, and its border flags.
#include <algorithm>
#include <vector>

#include "core/flatten/CNewMesh.h"
#include "core/lines/C3DLine.h"
#include "core/lines/CSeamLine.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

namespace {

// The first edge of face a (in its order) that face b also has; -1 when none.
int SharedEdge(const ZBaseMesh& m, int a, int b) {
    if (a < 0 || b < 0 || a >= m.GetFSize() || b >= m.GetFSize()) return -1;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (m.GetF(a).GetEdgeRef(i) == m.GetF(b).GetEdgeRef(j)) return m.GetF(a).GetEdgeRef(i);
    return -1;
}

// A missing map or an id outside it gives -1, and -1 put in comes out as -1, so lookups can be
// chained.
int At(const cvector<int>* map, int i) { return map && i >= 0 && unsigned(i) < map->size() ? (*map)[i] : -1; }

}  // namespace

// Fills the piece from the chosen faces and returns them, so entry k is the source face of piece
// face k. A null source or a bad id returns an empty list before the piece is touched. The steps
// depend on their order: lines are walked over the source while their edge ids still belong to it,
// then the piece's edges are built, and only then can the lines be given piece edge ids.
cvector<int> CNewMesh::TrimMesh(const ZBaseMesh* source, cvector<int>& chosen, int* marks) {
    cvector<int> result;
    if (!source) return result;
    const int SF = source->GetFSize(), SV = source->GetVSize();
    // A face id that names no face of source leaves the piece as it was.
    for (int f : chosen)
        if (f < 0 || f >= SF) return result;
    for (int c = 0; c < int(chosen.size()); ++c)
        for (int k = 0; k < 3; ++k) {
            const int v = source->GetF(chosen[c]).GetIndex(k);
            if (v < 0 || v >= SV) return result;
        }
    sourceMesh = source;
    result = chosen;
    cvector<int> sourceToPiece(unsigned(SF), -1);
    for (int i = 0; i < int(chosen.size()); ++i) sourceToPiece[chosen[i]] = i;

    // The used vertices first, in source order (a stable numbering).
    std::vector<char> used(size_t(SV), 0);
    for (int f : chosen)
        for (int k = 0; k < 3; ++k) used[size_t(source->GetF(f).GetIndex(k))] = 1;
    std::vector<int> newIndex(size_t(SV), -1);
    cvector<int>& ntoo = mesh->m_Ntoo;
    ntoo.clear();
    for (int v = 0; v < SV; ++v)
        if (used[size_t(v)]) {
            // Used source vertices 3, 7 and 9 become 0, 1 and 2, and m_Ntoo keeps 3, 7, 9 for the
            // way back.
            newIndex[size_t(v)] = int(ntoo.size());
            ntoo.push_back(v);
        }
    SetVSize(int(ntoo.size()));
    for (int k = 0; k < int(ntoo.size()); ++k) GetV(k).Co3d() = source->GetV(ntoo[k]).Co3d();
    SetFSize(int(chosen.size()));
    for (int k = 0; k < int(chosen.size()); ++k) {
        const ZFace& s = source->GetF(chosen[k]);
        GetF(k).SetVertex(newIndex[size_t(s.GetIndex(0))], newIndex[size_t(s.GetIndex(1))],
                          newIndex[size_t(s.GetIndex(2))]);
        GetF(k).GetSubMeshID() = s.GetSubMeshID();
    }
    mesh->SetSmoothAngle(source->GetSmoothAngle());
    // Taken before the lines are renumbered and thinned out below, so it has them in the numbering
    // they came with.
    mesh->GetOri3DCline() = mesh->Get3DCline();

    SetCutLine3DFaceID(source, &result, &sourceToPiece);
    mesh->CreateEdgeInfoOfMesh();
    mesh->ComputeNormals(false, true);
    CreateCline3DIntersectEdge();
    SetBoundaryPt(source, marks, ntoo);
    for (int k = 0; k < int(result.size()); ++k) GetF(k).sourceFaceId = result[k];
    vertexSides.resize(unsigned(GetVSize()));
    return result;
}

// Turns the end faces of each line into piece ids and rebuilds its ifs list, stepping from face to
// face across the crossed edges. l.edges must still hold source edge ids, because the steps
// compare them with the source faces' edges.
void CNewMesh::SetCutLine3DFaceID(const ZBaseMesh* source, cvector<int>* pieceToSource, cvector<int>* sourceToPiece) {
    if (GetFSize() == 0 || !source) return;
    CSeamLine& net = mesh->Get3DCline();
    // i moves on only past a kept line; after a deletion the next line is expected at the same
    // index.
    for (unsigned i = 0; i < net.GetCLineSize();) {
        C3DLine& l = net.GetCLine(i);
        if (l.cf[0] < 0 || l.cf[1] < 0) {
            net.DeleteCLine(i);
            continue;
        }
        l.cf[0] = At(sourceToPiece, l.cf[0]);
        l.cf[1] = At(sourceToPiece, l.cf[1]);
        if (l.cf[0] < 0 || l.cf[1] < 0) {
            net.DeleteCLine(i);
            continue;
        }
        // The faces between the crossings, walked over source from the start face.
        l.ifs.clear();
        // Four crossings have three faces between them; a line without crossings gives -1 and the
        // loop does not run.
        const int steps = int(l.ipts.size()) - 1;
        for (int k = 0; k < steps && unsigned(k) < l.edges.size(); ++k) {
            // Once a face falls outside the piece, -1 carries through both maps and the rest of
            // the list is -1 too.
            const int last = l.ifs.empty() ? l.cf[0] : l.ifs.back();
            const int src = At(pieceToSource, last);
            int next = -1;
            if (src >= 0 && src < source->GetFSize())
                for (int c = 0; c < 3; ++c)
                    if (source->GetF(src).GetEdgeRef(c) == l.edges[k]) next = At(sourceToPiece, source->GetF(src).GetAdjacent(c));
            l.ifs.push_back(next);
        }
        ++i;
    }
}

// Replaces the edge ids of each line by the piece's, taking for a crossing the edge shared by the
// faces before and after it. With three crossings the pairs are cf[0] and ifs[0], ifs[0] and
// ifs[1], ifs[1] and cf[1]. It relies on the ifs list of SetCutLine3DFaceID and on the piece's
// edge tables.
void CNewMesh::CreateCline3DIntersectEdge() {
    CSeamLine& net = mesh->Get3DCline();
    const ZBaseMesh& m = *mesh;
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) {
        C3DLine& l = net.GetCLine(i);
        const int n = int(l.edges.size());
        if (n == 0) continue;
        auto set = [&](int k, int a, int b) {
            const int e = SharedEdge(m, a, b);
            if (e != -1) l.edges[k] = e;
        };
        auto crossed = [&](int j) { return unsigned(j) < l.ifs.size() ? l.ifs[j] : -1; };
        if (n == 1) {
            set(0, l.cf[0], l.cf[1]);
            continue;
        }
        set(0, l.cf[0], crossed(0));
        for (int j = 1; j <= n - 2; ++j) set(j, crossed(j - 1), crossed(j));
        set(n - 1, crossed(n - 2), l.cf[1]);
    }
}

// Drops lines whose ends nearly coincide, apart from border lines, and moves a neighbour's end
// across the gap where an edge would otherwise be crossed back and forth. Deletion waits until the
// end because cptLinks and the loop both use the unchanged line numbers.
void CNewMesh::AdjustCuttingLine(CSeamLine& net) {
    const unsigned lines = net.GetCLineSize();
    std::vector<char> keep(lines, 1);
    auto linked = [&](int end, unsigned i) {
        return i < net.cptLinks[end].size() ? int(net.cptLinks[end][i].size()) : 0;
    };
    auto crosses = [](const C3DLine& l, int edge) {
        return std::find(l.edges.begin(), l.edges.end(), edge) != l.edges.end();
    };
    // The ends of `other` at `at` move to `to` in face `face` and lose the crossing next to them.
    auto mend = [](C3DLine& other, const Pnt3& at, const Pnt3& to, int face) {
        for (int e = 0; e < 2; ++e) {
            // Squared distances: 1e-10 means 1e-5 apart, and the 1e-8 used for a degenerate line
            // means 1e-4.
            if ((other.cpt[e] - at).SquareMagnitude() > 1e-10) continue;
            other.cpt[e] = to;
            other.cf[e] = face;
            if (other.edges.empty()) continue;
            if (e == 1) {
                other.edges.pop_back();
                if (!other.ipts.empty()) other.ipts.pop_back();
                if (!other.ifs.empty()) other.ifs.pop_back();
            } else {
                other.edges.erase(other.edges.begin());
                if (!other.ipts.empty()) other.ipts.erase(other.ipts.begin());
                if (!other.ifs.empty()) other.ifs.erase(other.ifs.begin());
            }
        }
    };
    for (unsigned i = 0; i < lines; ++i) {
        const C3DLine& l = net.GetCLine(i);
        if (l.type == C3DLine::kBoundary || (l.cpt[0] - l.cpt[1]).SquareMagnitude() > 1e-8) continue;
        keep[i] = 0;
        if (l.edges.empty() || linked(0, i) == 0 || linked(1, i) == 0) continue;
        const int a = net.cptLinks[0][i][0], b = net.cptLinks[1][i][0];
        if (a < 0 || b < 0 || unsigned(a) >= lines || unsigned(b) >= lines) continue;
        const int t = l.edges[0];
        const bool aCrosses = crosses(net.GetCLine(unsigned(a)), t), bCrosses = crosses(net.GetCLine(unsigned(b)), t);
        const Pnt3 start = l.cpt[0], end = l.cpt[1];
        const int startFace = l.cf[0], endFace = l.cf[1];
        // When the neighbour at the start crosses t and the short line crosses it again, the two
        // crossings cancel: the neighbour can end in endFace directly, without its crossing next
        // to that end.
        if (aCrosses && !bCrosses)
            mend(net.GetCLine(unsigned(a)), start, end, endFace);
        else if (bCrosses && !aCrosses)
            mend(net.GetCLine(unsigned(b)), end, start, startFace);
    }
    bool deleted = false;
    // From the back, so that a deletion leaves the smaller indices valid.
    for (unsigned i = lines; i-- > 0;)
        if (!keep[i]) {
            net.DeleteCLine(i);
            deleted = true;
        }
    if (deleted) net.MakeLineLinks(true, true);
}

// Gives each vertex its place on the original as a face and barycentric weights. A vertex shared
// by several faces keeps those of the last one visited; a face without a usable source face writes
// only its id. sourceFaceId must be set before, as TrimMesh does.
void CNewMesh::BuildRelationBetweenUnwrappedAndOriginalMeshes(ZBaseMesh* original) {
    if (!original) return;
    for (int f = 0; f < GetFSize(); ++f) {
        const int related = GetF(f).sourceFaceId;
        for (int k = 0; k < 3; ++k) {
            const int v = GetF(f).GetIndex(k);
            if (v < 0 || v >= GetVSize()) continue;
            ZVert& vert = GetV(v);
            vert.parentFaceId = related;
            if (related < 0 || related >= original->GetFSize()) continue;
            double w0, w1, w2;
            original->Get3DBaryInfo(vert.Co3d(), related, w0, w1, w2);
            vert.parentBary = Pnt3(w0, w1, w2);
        }
    }
    mesh->SetExistProjInfo(true);
}

// ---- border flags ----

bool CNewMesh::ResetBoundaryFlag() {
    CSeamLine& net = mesh->Get3DCline();
    net.MakeLineLinks(true, true);
    const int F = GetFSize(), E = GetESize();
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) {
        const C3DLine& l = net.GetCLine(i);
        // Only border lines clear flags. An id out of range stops the method with false, leaving
        // the flags cleared so far as they are.
        if (l.type != C3DLine::kBoundary) continue;
        for (int end = 0; end < 2; ++end) {
            const int f = l.cf[end];
            if (f < 0 || f >= F) return false;
            for (int k = 0; k < 3; ++k) {
                ZVert& v = GetV(GetF(f).GetIndex(k));
                if ((v.Co3d() - l.cpt[end]).GetLength() < 1e-7) v.IsOnBoundary() = false;
            }
        }
        for (unsigned k = 0; k < l.edges.size(); ++k) {
            const int e = l.edges[int(k)];
            if (e < 0 || e >= E) return false;
            if (k >= l.ipts.size()) continue;
            for (int j = 0; j < 2; ++j) {
                ZVert& v = GetV(GetE(e).GetIndex(j));
                if ((v.Co3d() - l.ipts[int(k)]).GetLength() < 1e-6) v.IsOnBoundary() = false;
            }
        }
    }
    return true;
}

// Clears the flag of each vertex, then sets it where the source vertex is marked 1 or 2; marks
// must hold one entry per source vertex. Null marks leave the flags cleared.
void CNewMesh::SetBoundaryPt(const ZBaseMesh* source, int* marks, cvector<int>& sourceIds) {
    for (int v = 0; v < GetVSize(); ++v) GetV(v).IsOnBoundary() = false;
    if (!source || !marks) return;
    const int SV = source->GetVSize();
    std::vector<int> piece(size_t(SV), -1);
    for (int k = 0; k < int(sourceIds.size()) && k < GetVSize(); ++k)
        if (sourceIds[k] >= 0 && sourceIds[k] < SV) piece[size_t(sourceIds[k])] = k;
    for (int i = 0; i < SV; ++i)
        if ((marks[i] == 1 || marks[i] == 2) && piece[size_t(i)] >= 0) GetV(piece[size_t(i)]).IsOnBoundary() = true;
}

}  // namespace qorb
