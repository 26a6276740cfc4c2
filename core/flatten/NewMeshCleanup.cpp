// Re-meshing: tidying the triangles next to the new border of a re-meshed piece by edge flips, by
// merging two faces at a straight border vertex and by removing thin triangles.
#include <algorithm>
#include <memory>
#include <vector>

#include "core/flatten/CNewMesh.h"
#include "core/geometry/Distance.h"
#include "core/lines/C3DLine.h"
#include "core/lines/CSeamLine.h"
#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

namespace {

// Tidies the triangles near the border of a re-meshed piece by changing which vertices they join,
// never their coordinates. EdgeExchange flips edges, ConvergeFaces merges and removes faces, and
// RemoveUselessFacesfForRemesh marks border faces that no line of the network names. The first two
// plan a whole round as corner triples in newFaces while the old corners stay readable, then write
// the faces and rebuild edges and normals. Face and edge ids, and in ConvergeFaces vertex ids too,
// must therefore not be kept across a round.
constexpr double kFlatDot = 0.913;       // faces whose normals differ by less than about 24 degrees
constexpr double kHalfTurn = 3.1415926;  // a corner sum above it makes the quad concave
constexpr int kFlipRounds = 10;

// The small margin above 1 admits rounding in the product of two unit normals. A NaN fails both
// comparisons and counts as not flat.
bool Flat(double dot) { return dot >= kFlatDot && dot <= 1 + 1e-9; }

Pnt3 NormalOf(const cvector<ZVert>& v, const _NewFace& f) {
    const Pnt3 &a = v[f.v[0]].Co3d(), &b = v[f.v[1]].Co3d(), &c = v[f.v[2]].Co3d();
    return (b - a).Cross(c - a).Normalize();
}

// The smallest corner angle of a face made of these corners.
double SmallestAngle(const cvector<ZVert>& v, const _NewFace& f) {
    double least = 1e300;
    for (int k = 0; k < 3; ++k) {
        const Pnt3& p = v[f.v[k]].Co3d();
        least = std::min(least, ComputeAngleOf2Vectors(v[f.v[(k + 1) % 3]].Co3d() - p, v[f.v[(k + 2) % 3]].Co3d() - p));
    }
    return least;
}

_NewFace Corners(const ZFace& f) {
    _NewFace n;
    for (int k = 0; k < 3; ++k) n.v[k] = f.GetIndex(k);
    return n;
}

}  // namespace

// Decides whether the two faces should take the other diagonal of their quad and returns the faces
// that would result. The mesh's corners are not changed.
bool CNewMesh::CanBeExchanged(int faceA, int faceB, _NewFace& first, _NewFace& second) {
    const int e = mesh->GetSharedEdgeOf2Faces(faceA, faceB);
    if (e < 0) return false;
    const ZFace &A = GetF(faceA), &B = GetF(faceB);
    if (!Flat(A.Normal().dotmultiple(B.Normal()))) return false;
    const int t = GetE(e).GetIndex(0), u = GetE(e).GetIndex(1);
    mesh->InitializeAngleOfOneFace(faceA);
    mesh->InitializeAngleOfOneFace(faceB);
    // At either end of the shared edge, a corner sum above a half turn means the other diagonal
    // would run outside the quad.
    if (mesh->GetOriAngle(faceA, t) + mesh->GetOriAngle(faceB, t) > kHalfTurn) return false;
    if (mesh->GetOriAngle(faceA, u) + mesh->GetOriAngle(faceB, u) > kHalfTurn) return false;
    // Starts above pi, the largest possible corner, so the first real angle replaces it.
    double before = 3.2;
    for (int k = 0; k < 3; ++k) before = std::min({before, A.GetOriAngle(k), B.GetOriAngle(k)});
    int o = -1;
    for (int k = 0; k < 3; ++k)
        if (B.GetIndex(k) != t && B.GetIndex(k) != u) o = B.GetIndex(k);
    if (o < 0) return false;
    first = second = Corners(A);
    // Both new faces are A with one end of the shared edge replaced, which keeps A's orientation:
    // A = (t, u, w) gives (t, o, w) and (o, u, w).
    for (int k = 0; k < 3; ++k) {
        if (first.v[k] == u) first.v[k] = o;
        if (second.v[k] == t) second.v[k] = o;
    }
    if (!Flat(NormalOf(*vertices, first).dotmultiple(NormalOf(*vertices, second)))) return false;
    const double after = std::min({3.2, SmallestAngle(*vertices, first), SmallestAngle(*vertices, second)});
    // The smallest angle must strictly grow. A square has 45 degrees with either diagonal, so it
    // is left alone, and an exchange is not simply undone in the next round.
    return after > before;
}

void CNewMesh::EdgeExchange() {
    for (int round = 0; round < kFlipRounds; ++round) {
        newFaces.resetsize();
        mesh->SetBoundaryFlag(0, 0, 0);
        const int F = GetFSize(), E = GetESize();
        std::vector<char> used(size_t(F), 0), candidate(size_t(E), 0);
        for (int f = 0; f < F; ++f) mesh->InitializeAngleOfOneFace(f);
        for (int e = 0; e < E; ++e)
            candidate[size_t(e)] = GetV(GetE(e).GetIndex(0)).IsOnBoundary() || GetV(GetE(e).GetIndex(1)).IsOnBoundary();
        for (int e = 0; e < E; ++e) {
            const int a = GetE(e).GetFIdx(0), b = GetE(e).GetFIdx(1);
            // A face takes part in one exchange per round, because after the first its stored
            // corners no longer describe the planned result.
            if (!candidate[size_t(e)] || a < 0 || b < 0 || used[size_t(a)] || used[size_t(b)]) continue;
            _NewFace first, second;
            if (!CanBeExchanged(a, b, first, second)) continue;
            used[size_t(a)] = used[size_t(b)] = 1;
            newFaces.push_back(first);
            newFaces.push_back(second);
        }
        if (newFaces.empty()) return;
        // The faces kept in their order, then the new ones; only the corners are written.
        cvector<_NewFace> order;
        // Two faces leave and two come in with each exchange, so the count stays F and the
        // existing records suffice. The triples are gathered first, as the loop below overwrites
        // the corners they are read from.
        for (int f = 0; f < F; ++f)
            if (!used[size_t(f)]) order.push_back(Corners(GetF(f)));
        for (const _NewFace& n : newFaces) order.push_back(n);
        for (int f = 0; f < F; ++f) GetF(f).SetVertex(order[f].v[0], order[f].v[1], order[f].v[2]);
        // The next round reads shared edges and normals, so both are rebuilt from the new corners.
        mesh->CreateEdgeInfoOfMesh();
        mesh->ComputeNormals(false, true);
        newFaces.resetsize();
    }
}

// Checks whether the border vertex at the other end of the shared edge can go, so that the two
// faces become one triangle with a corner at vertex.
bool CNewMesh::CanFacesBeConverged(int faceA, int faceB, int vertex) {
    const int e = mesh->GetSharedEdgeOf2Faces(faceA, faceB);
    if (e < 0) return false;
    const int a = GetE(e).GetIndex(0), b = GetE(e).GetIndex(1);
    if (a != vertex && b != vertex) return false;
    const int d = a == vertex ? b : a;
    if (!Flat(GetF(faceA).Normal().dotmultiple(GetF(faceB).Normal()))) return false;
    mesh->InitializeAngleOfOneFace(faceA);
    mesh->InitializeAngleOfOneFace(faceB);
    const double atD = mesh->GetOriAngle(faceA, d) + mesh->GetOriAngle(faceB, d);
    // The border must run straight through d within about 5 degrees: the limits are about 175 and
    // 185 degrees.
    if (!(atD > 3.054 && atD < 3.228)) return false;
    // Below about 177 degrees, the merged triangle still has a real corner at vertex.
    return mesh->GetOriAngle(faceA, vertex) + mesh->GetOriAngle(faceB, vertex) < 3.094;
}

// Plans the removal of one thin triangle: it flags faces in deleted and puts their replacements in
// made. On failure nothing is flagged and made is empty.
bool CNewMesh::DeleteOneTriangleForRemesh(int face, bool* deleted, cvector<_NewFace>& made, int& removedVertex,
                                          bool& done) {
    done = false;
    // A removed tip makes no face: what an earlier call left here must not be added again.
    made.resetsize();
    mesh->InitializeAngleOfOneFace(face);
    const ZFace& F = GetF(face);
    int shortest = 0, longest = 0;
    double len[3];
    for (int k = 0; k < 3; ++k) {
        // Side k runs from corner k to k + 1, so the corner facing it is k + 2; alphaS, alphaL and
        // f below rely on this.
        len[k] = (GetV(F.GetIndex((k + 1) % 3)).Co3d() - GetV(F.GetIndex(k)).Co3d()).GetLength();
        if (len[k] < len[shortest]) shortest = k;
        if (len[k] > len[longest]) longest = k;
    }
    const double s = len[shortest], l = len[longest];
    const double alphaS = F.GetOriAngle((shortest + 2) % 3), alphaL = F.GetOriAngle((longest + 2) % 3);
    const int f = F.GetIndex((longest + 2) % 3);
    double m = mesh->GetAverageLengthOfEdges();
    if (m <= 0) m = mesh->ComputeAverageEdgeLength();
    auto boundary = [&](int v) { return GetV(v).IsOnBoundary(); };

    // A tip of the border: all corners on it, flat or low, its far corner in no other face.
    if (boundary(F.GetIndex(0)) && boundary(F.GetIndex(1)) && boundary(F.GetIndex(2))) {
        const double h = GetDistFromPt2Line(GetV(f).Co3d(), GetV(F.GetIndex(longest)).Co3d(),
                                            GetV(F.GetIndex((longest + 1) % 3)).Co3d());
        if ((alphaL > 3 || h < m / 6) && GetV(f).GetAdjFSize() == 1) {
            deleted[face] = true;
            removedVertex = f;
            done = true;
            return true;
        }
    }
    // Thin means a short side or a sharp corner facing it, together with a strong disproportion.
    // With m = 10, s = 1 and l = 9, s is under 2 and l / s is 9, so the face qualifies. A zero s
    // with a positive m makes m / s infinite and qualifies too.
    if (!((s < m / 5 || alphaS < 0.25) && (l / s > 5 || m / s > 6 || alphaL > 2.9))) return false;

    // Collapse of the shortest edge, one end onto the other.
    const int edge = F.GetEdgeRef(shortest);
    if (edge < 0) return false;
    const int ends[2] = {GetE(edge).GetIndex(0), GetE(edge).GetIndex(1)};
    const bool borderEdge = GetE(edge).GetAdjFCount() < 2;
    for (int which = 0; which < 2; ++which) {
        const int w = ends[which], c = ends[1 - which];
        bool free = true;
        // w can go only while all its faces are still undecided. This also protects the corners of
        // faces already planned, since each of those touches a deleted face.
        for (int g : GetV(w).AdjF()) free = free && !deleted[g];
        if (!free) continue;
        // A border vertex may slide only along a border edge onto another border vertex; otherwise
        // the outline would be pulled inwards.
        if (boundary(w) && !(boundary(c) && borderEdge)) continue;
        int borderAtW = 0;
        for (int k = 0; k < 3; ++k) {
            const int e = F.GetEdgeRef(k);
            if (e >= 0 && GetE(e).GetAdjFCount() < 2 && (GetE(e).GetIndex(0) == w || GetE(e).GetIndex(1) == w))
                ++borderAtW;
        }
        // With two of this face's border edges meeting at w, w is a tip of the outline, and
        // collapsing it would cut the tip off.
        if (borderAtW == 2) continue;
        const int neighbour = GetE(edge).GetFIdx(0) == face ? GetE(edge).GetFIdx(1) : GetE(edge).GetFIdx(0);
        made.resetsize();
        bool turned = false;
        // The face and its neighbour across the edge vanish; the other faces of w are re-hung on
        // c. With six faces at an inner w, six are flagged and four made.
        for (int g : GetV(w).AdjF()) {
            if (g == face || g == neighbour) continue;
            _NewFace n = Corners(GetF(g));
            for (int& v : n.v)
                if (v == w) v = c;
            const Pnt3 &c0 = GetV(n.v[0]).Co3d(), &c1 = GetV(n.v[1]).Co3d(), &c2 = GetV(n.v[2]).Co3d();
            // Only the sign counts: a face that would point against its old normal rules this end
            // out, and the other end is tried.
            if ((c1 - c0).Cross(c2 - c0).dotmultiple(GetF(g).Normal()) < 0) {
                turned = true;
                break;
            }
            made.push_back(n);
        }
        if (turned) continue;
        removedVertex = w;
        for (int g : GetV(w).AdjF()) deleted[g] = true;
        done = true;
        return true;
    }
    made.resetsize();
    return false;
}

// Repeats until two rounds, not necessarily consecutive, have left the face count as it was. Each
// merge or removal lowers the count, so the loop comes to an end.
void CNewMesh::ConvergeFaces() {
    for (int unchanged = 0; unchanged < 2;) {
        newFaces.resetsize();
        mesh->SetBoundaryFlag(0, 0, 0);
        mesh->ComputeAverageEdgeLength();
        const int F = GetFSize(), V = GetVSize();
        std::unique_ptr<bool[]> flags(new bool[size_t(F) + 1]());
        bool* deleted = flags.get();
        for (int f = 0; f < F; ++f) mesh->InitializeAngleOfOneFace(f);

        // Two faces at a straight border vertex become one.
        for (int j = 0; j < V; ++j) {
            const ZVert& vj = GetV(j);
            // Exactly two faces at a border vertex leave one inner edge there; its far end e
            // becomes a corner of the merged face.
            if (!vj.IsOnBoundary() || vj.GetAdjFSize() != 2) continue;
            const int P = vj.AdjF(0), Q = vj.AdjF(1);
            if (deleted[P] || deleted[Q]) continue;
            const int shared = mesh->GetSharedEdgeOf2Faces(P, Q);
            if (shared < 0) continue;
            const int e = GetE(shared).Other(j);
            if (!CanFacesBeConverged(P, Q, e)) continue;
            int f = -1;
            for (int k = 0; k < 3; ++k)
                if (GetF(Q).GetIndex(k) != j && GetF(Q).GetIndex(k) != e) f = GetF(Q).GetIndex(k);
            const int k = GetF(P).CornerOf(j);
            if (f < 0 || k < 0) continue;
            deleted[P] = deleted[Q] = true;
            _NewFace merged = Corners(GetF(P));
            // P = (j, e, x) becomes (f, e, x) with Q's far corner f. No face uses j any more, so
            // the rebuild drops it.
            merged.v[k] = f;
            newFaces.push_back(merged);
        }
        // Thin triangles at the border.
        cvector<_NewFace> made;
        for (int f = 0; f < F; ++f) {
            if (deleted[f]) continue;
            const ZFace& face = GetF(f);
            if (!GetV(face.GetIndex(0)).IsOnBoundary() && !GetV(face.GetIndex(1)).IsOnBoundary() &&
                !GetV(face.GetIndex(2)).IsOnBoundary())
                continue;
            int removed = -1;
            bool done = false;
            if (DeleteOneTriangleForRemesh(f, deleted, made, removed, done) && done)
                for (const _NewFace& n : made) newFaces.push_back(n);
        }

        // Rebuild: the used vertices in their order, each with its whole record and NTOO entry.
        std::vector<int> newIndex(size_t(V), -1);
        // In newIndex, -1 marks an unused vertex and 0 a used one, until the loop over the
        // vertices puts in the real index.
        for (int f = 0; f < F; ++f)
            if (!deleted[f])
                for (int k = 0; k < 3; ++k) newIndex[size_t(GetF(f).GetIndex(k))] = 0;
        for (const _NewFace& n : newFaces)
            for (int v : n.v) newIndex[size_t(v)] = 0;
        int kept = 0;
        cvector<int>& ntoo = mesh->m_Ntoo;
        const bool withNtoo = int(ntoo.size()) == V;
        // Compacting in place works because kept never passes v, so no record is overwritten
        // before it is read. With vertex 2 of 0 to 4 unused, 3 moves to 2 and 4 to 3.
        for (int v = 0; v < V; ++v) {
            if (newIndex[size_t(v)] < 0) continue;
            newIndex[size_t(v)] = kept;
            if (kept != v) {
                GetV(kept) = GetV(v);
                if (withNtoo) ntoo[kept] = ntoo[v];
                if (unsigned(v) < vertexSides.size()) vertexSides[kept] = vertexSides[v];
            }
            ++kept;
        }
        SetVSize(kept);
        if (withNtoo) ntoo.resize(unsigned(kept));
        if (vertexSides.size() > unsigned(kept)) vertexSides.resize(unsigned(kept));
        // The faces kept move with their records; the new ones get fresh records.
        int count = 0;
        for (int f = 0; f < F; ++f) {
            if (deleted[f]) continue;
            if (count != f) GetF(count) = GetF(f);
            ZFace& face = GetF(count++);
            // The moved record still holds old vertex ids, so they are translated here, after the
            // copy.
            face.SetVertex(newIndex[size_t(face.GetIndex(0))], newIndex[size_t(face.GetIndex(1))],
                           newIndex[size_t(face.GetIndex(2))]);
        }
        SetFSize(count + int(newFaces.size()));
        for (const _NewFace& n : newFaces) {
            ZFace fresh;
            fresh.SetVertex(newIndex[size_t(n.v[0])], newIndex[size_t(n.v[1])], newIndex[size_t(n.v[2])]);
            GetF(count++) = fresh;
        }
        mesh->CreateEdgeInfoOfMesh();
        mesh->ComputeNormals(false, true);
        newFaces.resetsize();
        if (GetFSize() == F) ++unchanged;
    }
}

// Deletes nothing: it marks for re-meshing each border face that no line of the network names
// through cf or ifs.
void CNewMesh::RemoveUselessFacesfForRemesh(CSeamLine& net) {
    const int F = GetFSize(), E = GetESize();
    std::vector<char> touched(size_t(F), 0);
    auto touch = [&](int f) {
        if (f >= 0 && f < F) touched[size_t(f)] = 1;
    };
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) {
        const C3DLine& l = net.GetCLine(i);
        touch(l.cf[0]);
        touch(l.cf[1]);
        for (int f : l.ifs) touch(f);
    }
    // The records only grow here, so entries set earlier stay.
    if (facePoints.size() < unsigned(F)) facePoints.resize(unsigned(F));
    for (int e = 0; e < E; ++e) {
        if (GetE(e).GetFIdx(1) != -1) continue;
        const int f = GetE(e).GetFIdx(0);
        if (f < 0 || f >= F || touched[size_t(f)]) continue;
        facePoints[f].remesh = true;
        facePoints[f].face = f;
        for (int k = 0; k < 3; ++k) {
            // All sides and corners of the marked face get the border flag, the inner ones
            // included.
            if (GetF(f).GetEdgeRef(k) >= 0) GetE(GetF(f).GetEdgeRef(k)).IsBoundary() = true;
            GetV(GetF(f).GetIndex(k)).IsOnBoundary() = true;
        }
    }
}

}  // namespace qorb
