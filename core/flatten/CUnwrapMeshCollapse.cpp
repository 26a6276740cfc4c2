// Edge collapses, thin boundary ears and low-valence vertices of the flattening engine's piece.
// Removed elements are marked dead and compacted when the outermost pass ends (CUnwrapMeshCompact).
#include <algorithm>
#include <cmath>
#include <set>

#include "core/flatten/CUnwrapMesh.h"
#include "core/flatten/TriangleMeasures.h"

namespace qorb {

using namespace tri;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Angles are in radians throughout; this factor lets the limits be written in degrees, so 30 *
// kDeg is about 0.5236.
constexpr double kDeg = kPi / 180;


// The face's other face across its edge, -1 when there is none.
int Beyond(const ZEdge& e, int f) { return e.GetFIdx(0) == f ? e.GetFIdx(1) : e.GetFIdx(0); }

// An edge with one face keeps it in its first slot.
void ReplaceFaceOfEdge(ZEdge& e, int from, int to) {
    for (int s = 0; s < 2; ++s)
        if (e.GetFIdx(s) == from) e.GetFIdx(s) = to;
    // Keeps the rule that the tests on slot 1 depend on. Taking face 7 from an edge with faces (7,
    // 9) gives (-1, 9), which is turned into (9, -1) and flagged as boundary.
    if (e.GetFIdx(0) < 0 && e.GetFIdx(1) >= 0) std::swap(e.GetFIdx(0), e.GetFIdx(1));
    e.IsBoundary() = e.GetFIdx(1) < 0;
}

// Removes one occurrence only and leaves the list alone when the id is not in it.
void EraseFirst(cvector<int>& list, int id) {
    for (unsigned i = 0; i < list.size(); ++i)
        if (list[int(i)] == id) {
            list.erase(list.begin() + i);
            return;
        }
}

bool Holds(const cvector<int>& list, int id) { return std::find(list.begin(), list.end(), id) != list.end(); }

}  // namespace

// ---- measures ----

double CUnwrapMesh::EdgeLength(int e) const { return (GetV(GetE(e).p(1)).Co3d() - GetV(GetE(e).p(0)).Co3d()).GetLength(); }

// Sums the corner angles in space of the faces at v: a full turn at a flat inner vertex, 180
// degrees at a vertex on a straight boundary.
double CUnwrapMesh::TotalAngle(int v) const {
    double s = 0;
    for (int f : GetV(v).AdjF()) {
        const ZFace& face = GetF(f);
        const int c = face.CornerOf(v);
        if (c >= 0) s += CornerAngle(GetV(v).Co3d(), GetV(face.p((c + 1) % 3)).Co3d(), GetV(face.p((c + 2) % 3)).Co3d());
    }
    return s;
}

// A boundary vertex of 140 degrees is 40 off a straight line and counts as a corner, one of 160
// does not. Inner vertices never do.
bool CUnwrapMesh::TurnsCorner(int v) { return IsBoundaryVertex(v) && std::fabs(TotalAngle(v) - kPi) > 30 * kDeg; }

void CUnwrapMesh::RefreshFacesAround(int v) {
    for (int f : GetV(v).AdjF()) {
        const ZFace& face = GetF(f);
        const Pnt3 n = UnitNormal(GetV(face.p(0)).Co3d(), GetV(face.p(1)).Co3d(), GetV(face.p(2)).Co3d());
        // A face without area has no normal of its own and keeps its last one.
        // Pro_flip_check_exist compares against these stored normals, so they must be refreshed
        // once a vertex has moved.
        if (n.GetLength() > 0) GetF(f).Normal() = n;
        m_pMesh->InitializeAngleOfOneFace(f);
    }
}

bool CUnwrapMesh::AnyLockedEdgeOnFace(int f) const {
    for (int i = 0; i < 3; ++i)
        if (IsLocked(GetF(f).GetEdgeRef(i))) return true;
    return false;
}

// ---- collapse tests ----

bool CUnwrapMesh::Pro_flip_check_exist(int edge, const Pnt3& P) {
    const ZEdge& E = GetE(edge);
    for (int s = 0; s < 2; ++s) {
        // Puts P in the place of each end in turn and reports whether a surviving face would then
        // look away from its stored normal, which means a turn of more than 90 degrees. A face
        // squeezed to zero area gives 0 and is not reported here.
        const int end = E.p(s);
        for (int f : GetV(end).AdjF()) {
            const ZFace& face = GetF(f);
            // Faces that hold both ends vanish in the collapse and need no test.
            if (face.CornerOf(E.p(0)) >= 0 && face.CornerOf(E.p(1)) >= 0) continue;
            Pnt3 c[3];
            for (int i = 0; i < 3; ++i) c[i] = face.p(i) == end ? P : GetV(face.p(i)).Co3d();
            if (DotOf((c[1] - c[0]).Cross(c[2] - c[0]), face.Normal()) < 0) return true;
        }
    }
    return false;
}

// Counts the neighbours that a and b have in common. An ordinary inner edge has two, the corners
// opposite it; a third closes a ring of three edges that is no face, and the collapse would pinch
// the surface there. Between two boundary vertices more than one is already too many.
bool CUnwrapMesh::Pro_Check_pipe_hole_exist(int a, int b) {
    EnsureBoundaryFlags();
    std::set<int> around;
    for (int e : GetV(a).AdjE()) around.insert(GetE(e).Other(a));
    int shared = 0;
    for (int e : GetV(b).AdjE()) shared += int(around.count(GetE(e).Other(b)));
    if (shared >= 3) return true;
    return GetV(a).IsOnBoundary() && GetV(b).IsOnBoundary() && shared > 1;
}

// Returns true to refuse the collapse. Edges up to a twentieth of the mean length skip the tests
// on corners, normals and feature edges, since they hardly change the shape, but they must still
// pass the tests on the connections.
bool CUnwrapMesh::CheckLargeToplogyChangeForEdgeCollapse(int edge) {
    FitWorkingRecords();
    const ZEdge& E = GetE(edge);
    const int p = E.p(0), q = E.p(1);
    const double l = EdgeLength(edge), m = MeanEdgeLength();
    const bool longer = l > m / 20;
    if (longer && m_VertX[p].IsCorner && m_VertX[q].IsCorner) return true;
    if (longer) {
        const Pnt3 np = m_pMesh->ComputeVertNormal(p).Normalize(), nq = m_pMesh->ComputeVertNormal(q).Normalize();
        if (DotOf(np, nq) < std::cos(30 * kDeg)) return true;
    }
    if (OnSingleFace(p) && OnSingleFace(q)) return true;
    const bool inner = E.GetFIdx(0) >= 0 && E.GetFIdx(1) >= 0;
    const bool bp = IsBoundaryVertex(p), bq = IsBoundaryVertex(q);
    // An inner edge that links two boundary vertices cuts across the piece; collapsing it would
    // leave the two sides joined in a single vertex.
    if (inner && bp && bq) return true;
    const int fp = GetFeaESizeOnVert(p), fq = GetFeaESizeOnVert(q);
    if (m_EdgeEx[edge].IsFeature && longer) {
        // Both ends must exceed the limit for a refusal: on an inner feature edge the counts 2 and
        // 3 are refused, while 1 and 3 pass this test.
        const int limit = inner ? 1 : 2;
        if (fp > limit && fq > limit) return true;
    }
    // The edge is no feature itself but links two vertices that have feature edges; merging them
    // would join lines that are apart.
    if (!m_EdgeEx[edge].IsFeature && fp > 0 && fq > 0 && longer) return true;
    // One end lies on the boundary and would be the one to stay, so it is the inner end's feature
    // edges that would be dragged to it.
    if (longer && bp != bq && (bp ? fq : fp) >= 1) return true;
    return Pro_Check_pipe_hole_exist(p, q);
}

// Unlike the check it ends with, this one depends on which end goes. True refuses the merge, also
// when the two vertices share no edge.
bool CUnwrapMesh::WillMergeVertChangeMeshTopologyLargely(int kept, int removed) {
    FitWorkingRecords();
    const int e = m_pMesh->GetEdgeIdBy2Pts(kept, removed);
    if (e < 0) return true;
    const double l = EdgeLength(e), m = MeanEdgeLength();
    const bool bk = IsBoundaryVertex(kept), br = IsBoundaryVertex(removed);
    const bool inner = GetE(e).GetFIdx(0) >= 0 && GetE(e).GetFIdx(1) >= 0;
    const int fr = GetFeaESizeOnVert(removed);
    // A vertex with feature edges may only merge into another that has some, and not across an
    // inner edge between two boundary vertices, nor from one kind of vertex to the other unless an
    // inner one goes to the boundary over a very short edge.
    if (fr > 0) {
        if (GetFeaESizeOnVert(kept) == 0) return true;
        if (bk && br && inner) return true;
        if ((!br && bk && l > m / 20) || (br && !bk)) return true;
        if (l > m / 20 && fr > 2) return true;
    }
    // Taking away a boundary vertex where the outline bends by more than 10 degrees changes the
    // outline, unless the triangle on the edge is a sliver. At 150 degrees the bend is 30: an
    // opposite corner of 20 degrees refuses the merge, one of 12 lets it go on to the next tests.
    if (!inner && GetE(e).GetFIdx(0) >= 0 && std::fabs(TotalAngle(removed) - kPi) > 10 * kDeg) {
        const ZFace& face = GetF(GetE(e).GetFIdx(0));
        const int h = CornerNotOn(face, kept, removed);
        if (h >= 0 && CornerAngle(GetV(h).Co3d(), GetV(kept).Co3d(), GetV(removed).Co3d()) > 15 * kDeg) return true;
    }
    if (br && !bk) return true;
    if (OnSingleFace(removed)) return true;
    return CheckLargeToplogyChangeForEdgeCollapse(e);
}

// Returns the end to keep so that the smallest angle left at the corners opposite the edge is as
// large as possible. A boundary end takes precedence over an inner one, and of two boundary ends
// the one on a single face.
int CUnwrapMesh::GetMergedVidEnlargeInnerAngInEdgeCollapse(int edge) {
    const ZEdge& E = GetE(edge);
    const int p = E.p(0), q = E.p(1);
    const bool bp = IsBoundaryVertex(p), bq = IsBoundaryVertex(q);
    if (bp != bq) return bp ? p : q;
    if (bp && bq) {
        if (OnSingleFace(p)) return p;
        if (OnSingleFace(q)) return q;
    }
    const auto angleAt = [&](int f, int h) {
        const ZFace& face = GetF(f);
        const int c = face.CornerOf(h);
        return CornerAngle(GetV(h).Co3d(), GetV(face.p((c + 1) % 3)).Co3d(), GetV(face.p((c + 2) % 3)).Co3d());
    };
    double minYp = 1e300, minYq = 1e300;
    for (int s = 0; s < 2; ++s) {
        const int f = E.GetFIdx(s);
        if (f < 0) continue;
        const ZFace& face = GetF(f);
        const int h = CornerNotOn(face, p, q);
        const double A = angleAt(f, h);
        double Bp = 0, Bq = 0;
        for (int i = 0; i < 3; ++i) {
            const int side = face.GetEdgeRef(i);
            if (side == edge) continue;
            const int g = Beyond(GetE(side), f);
            const int end = GetE(side).p(0) == h ? GetE(side).p(1) : GetE(side).p(0);
            // A side edge with nothing beyond it decides at once: its end is the one to keep.
            if (g < 0) return end;
            (end == p ? Bp : Bq) = angleAt(g, h);
        }
        // When p is kept, the face across q's side widens by A, and the face across p's side stays
        // as it is. With A = 20, Bp = 50 and Bq = 15 degrees, keeping p leaves a smallest angle of
        // min(50, 35) = 35 and keeping q one of min(15, 70) = 15, so p stays. A tie also keeps p.
        minYp = std::min(minYp, std::min(Bp, A + Bq));
        minYq = std::min(minYq, std::min(Bq, A + Bp));
    }
    return minYq > minYp ? q : p;
}

// Chooses the end to keep and a place P for it at which no face flips, without carrying out the
// collapse. P is meaningful only when true is returned; otherwise kept is -1.
bool CUnwrapMesh::CanCollapseEdge(int edge, CToyMesh& reference, Pnt3& P, int& kept) {
    FitWorkingRecords();
    kept = -1;
    if (edge < 0 || edge >= GetESize() || GetE(edge).deleted == 1) return false;
    if (CheckLargeToplogyChangeForEdgeCollapse(edge)) return false;
    const int p = GetE(edge).p(0), q = GetE(edge).p(1);
    const bool bp = IsBoundaryVertex(p), bq = IsBoundaryVertex(q);
    int k = p;
    // A boundary end stays so that the outline is not pulled inward. Of two boundary ends a corner
    // stays, and two corners rule the collapse out; this matters for very short edges, which pass
    // the earlier corner test.
    if (bp != bq) {
        k = bp ? p : q;
    } else if (bp) {
        const bool cp = m_VertX[p].IsCorner, cq = m_VertX[q].IsCorner;
        if (cp && cq) return false;
        k = cq && !cp ? q : p;
    } else {
        k = m_VertX[q].IsFeature ? q : p;
    }
    const int o = GetE(edge).Other(k);
    bool found = false;
    // The kept end may move only if it is an inner vertex and no feature vertex, or if both ends
    // are feature vertices. In every other case its present place is the only one tried.
    if (!IsBoundaryVertex(k) && (!m_VertX[k].IsFeature || m_VertX[o].IsFeature)) {
        const Pnt3 mid = (GetV(k).Co3d() + GetV(o).Co3d()) / 2;
        // The kept end slides from the midpoint towards itself (projected points), then the other
        // end from the midpoint towards itself (the points as tried).
        for (int pass = 0; pass < 2 && !found; ++pass) {
            const int moved = pass == 0 ? k : o;
            ZVert& v = GetV(moved);
            // The projection rewrites the vertex's place and its parent face and barycentrics, so
            // all three are saved and put back after each pass, whether or not a place was found.
            const Pnt3 home = v.Co3d(), bary = v.parentBary;
            const int face = v.parentFaceId;
            for (int j = 0; j < 5 && !found; ++j) {
                // With the midpoint at 5 and home at 0 the tries are 5, 4, 3, 2 and 1; home itself
                // is not among them.
                const Pnt3 candidate = mid + (home - mid) * (j / 5.0);
                v.Co3d() = candidate;
                Proj_VertOnSmMs_RefMs(moved, reference, *m_pMesh);
                const Pnt3 at = pass == 0 ? v.Co3d() : candidate;
                if (!Pro_flip_check_exist(edge, at)) {
                    P = at;
                    found = true;
                }
            }
            v.Co3d() = home;
            v.parentFaceId = face;
            v.parentBary = bary;
        }
    } else if (!Pro_flip_check_exist(edge, GetV(k).Co3d())) {
        P = GetV(k).Co3d();
        found = true;
    }
    if (found) kept = k;
    return found;
}

// ---- the collapse itself ----

bool CUnwrapMesh::CollapseEdgeIntoAVert(int edge, int kept, const Pnt3& P, CToyMesh& reference, int& out) {
    // Every refusal comes before BeginErasePass, so a false return leaves the faces and edges as
    // they were. After that the collapse is carried through to the end.
    FitWorkingRecords();
    if (edge < 0 || edge >= GetESize() || GetE(edge).deleted == 1) return false;
    const ZEdge E = GetE(edge);
    if (kept != E.p(0) && kept != E.p(1)) return false;
    const int k = kept, r = E.Other(kept);
    cvector<int> faces;
    for (int s = 0; s < 2; ++s)
        if (E.GetFIdx(s) >= 0) faces.push_back(E.GetFIdx(s));
    // The ends may share no neighbour beside the corners opposite the edge: another one would
    // leave two edges between the same vertices. A face with both sides on the boundary would
    // leave an edge without face.
    std::set<int> opposite, aroundK;
    for (int f : faces) {
        const int h = CornerNotOn(GetF(f), k, r);
        if (h < 0) return false;
        opposite.insert(h);
        const int sk = m_pMesh->GetEdgeIdBy2Pts(k, h), sr = m_pMesh->GetEdgeIdBy2Pts(r, h);
        if (sk < 0 || sr < 0) return false;
        // Both remaining sides of this face are open, so merging them would leave an edge with no
        // face at all.
        if (Beyond(GetE(sk), f) < 0 && Beyond(GetE(sr), f) < 0) return false;
    }
    for (int e : GetV(k).AdjE()) aroundK.insert(GetE(e).Other(k));
    for (int e : GetV(r).AdjE()) {
        const int n = GetE(e).Other(r);
        if (n != k && aroundK.count(n) && !opposite.count(n)) return false;
    }

    // Must run while k and r still have their own face lists, since it looks at the faces of both.
    if (CollapseFolds(k, r, P, faces, reference)) return false;

    BeginErasePass(reference);
    // The arrow points on the faces that change keep their places on the surface.
    cvector<int> changed = GetV(k).AdjF();
    // The faces on the edge are in both lists; listing them twice would take their arrow points
    // twice.
    for (int f : GetV(r).AdjF())
        if (!Holds(changed, f)) changed.push_back(f);
    std::vector<PlacedArrowPoint> arrowPoints;
    // Positions are worked out from the faces' present corners, so this has to come before k moves
    // to P and before any face dies.
    TakeArrowPoints(changed, arrowPoints);
    GetV(k).Co3d() = P;
    cvector<int> touched;
    for (int f : faces) {
        const int h = CornerNotOn(GetF(f), k, r);
        // Of the two sides that fall together, the edge k-h survives and r-h dies. gk and gr are
        // the faces beyond them, or -1 on an open side.
        const int sk = m_pMesh->GetEdgeIdBy2Pts(k, h), sr = m_pMesh->GetEdgeIdBy2Pts(r, h);
        const int gr = Beyond(GetE(sr), f), gk = Beyond(GetE(sk), f);
        // r's side edge merges into k's: the face beyond it now lies across k's side edge.
        ReplaceFaceOfEdge(GetE(sk), f, gr);
        // With gk = 4 and gr = 7 the surviving edge now has faces 4 and 7, face 7 refers to it
        // instead of r's edge, and each names the other as its neighbour. Where one is -1, the
        // other gets -1 as neighbour and the edge becomes boundary.
        if (gr >= 0) {
            ZFace& g = GetF(gr);
            for (int i = 0; i < 3; ++i)
                if (g.GetEdgeRef(i) == sr) {
                    g.SetEdgeRef(i, sk);
                    g.SetAdjacent(i, gk);
                }
        }
        if (gk >= 0) {
            ZFace& g = GetF(gk);
            for (int i = 0; i < 3; ++i)
                if (g.GetEdgeRef(i) == sk) g.SetAdjacent(i, gr);
        }
        GetV(h).DelAdjE(sr);
        GetV(h).DelAdjF(f);
        // r's lists are stripped of everything that dies, so that what is left in them below can
        // pass to k as a whole.
        GetV(r).DelAdjE(sr);
        GetV(r).DelAdjF(f);
        GetV(k).DelAdjF(f);
        KillEdge(sr, sk);
        KillFace(f, -1);
        touched.push_back(h);
    }
    // Has to happen before r's edges are handed over, otherwise k would receive the dead edge
    // again.
    GetV(r).DelAdjE(edge);
    GetV(k).DelAdjE(edge);
    KillEdge(edge, -1);
    // Every edge and face of r passes to k.
    for (int e : GetV(r).AdjE()) {
        ZEdge& x = GetE(e);
        x.SetIndex(x.p(0) == r ? k : x.p(0), x.p(1) == r ? k : x.p(1));
        GetV(k).AddAdjE(e);
    }
    for (int f : GetV(r).AdjF()) {
        ZFace& g = GetF(f);
        for (int i = 0; i < 3; ++i)
            if (g.p(i) == r) g.Corner(i) = k;
        GetV(k).AddAdjF(f);
    }
    GetV(r).AdjEClear();
    GetV(r).AdjFClear();
    KillVert(r, k);
    // Only now is k's face list complete, so the face that stands for the removed ones can be
    // named here and not when they were killed. It is -1 if k has no face left.
    const int heir = GetV(k).GetAdjFSize() > 0 ? GetV(k).AdjF(0) : -1;
    for (int f : faces) m_FaceInto[size_t(f)] = heir;

    // The connections are final at this point, so the boundary flags of k, of the opposite corners
    // and of the edges and faces around k are derived from them afresh.
    GetV(k).IsOnBoundary() = IsBoundaryVertex(k);
    for (int h : touched) GetV(h).IsOnBoundary() = IsBoundaryVertex(h);
    for (int e : GetV(k).AdjE()) GetE(e).IsBoundary() = GetE(e).GetFIdx(1) < 0;
    for (int f : GetV(k).AdjF()) {
        bool open = false;
        // Looking at slot 1 alone is enough because ReplaceFaceOfEdge keeps an edge's single face
        // in slot 0.
        for (int i = 0; i < 3; ++i) open |= GetE(GetF(f).GetEdgeRef(i)).GetFIdx(1) < 0;
        GetF(f).IsBoundary() = open;
    }
    RefreshFacesAround(k);
    // Comes after k has its new place and r's faces have joined it: the nearest points are sought
    // on the new shape.
    PutArrowPoints(arrowPoints, GetV(k).AdjF());
    // Inside a driver's pass: the places where its closing rebuild looks again.
    if (m_EraseDepth > 1)
        for (int f : GetV(k).AdjF())
            for (int i = 0; i < 3; ++i) m_TouchedVerts.push_back(GetF(f).p(i));

    for (int i : TracesThrough(r)) {
        _clineInformIn2D& t = m_ClineTraces[i];
        // Only a trace that runs along the collapsed edge loses r together with that edge; one
        // that merely lists r is left alone here.
        if (Holds(t.vertexIds, r) && Holds(t.edgeIds, edge)) {
            EraseFirst(t.vertexIds, r);
            EraseFirst(t.edgeIds, edge);
        }
    }
    ReprojectReferenceOff(faces, GetV(k).AdjF());
    Proj_VertOnSmMs_RefMs(k, reference, *m_pMesh);

    // The caller gets k's number as it will be after compaction, which drops the dead vertices
    // before it: k = 10 with vertices 3, 7 and 12 dead becomes 8. Inside an outer pass nothing is
    // compacted yet, so the number stays as it is.
    out = k;
    if (m_EraseDepth == 1)
        for (int v = 0; v < k; ++v) out -= GetV(v).deleted == 1;
    EndErasePass();
    return true;
}

// Tests the surviving faces around both ends as they would be with k and r moved to P, while the
// mesh is still unchanged. True means that the collapse must not be made.
bool CUnwrapMesh::CollapseFolds(int k, int r, const Pnt3& P, const cvector<int>& removedFaces, CToyMesh& reference) {
    const bool boundary = IsBoundaryVertex(k) || IsBoundaryVertex(r);
    double fan = 0;
    std::set<int> around;
    for (int v : {k, r})
        for (int f : GetV(v).AdjF())
            if (!Holds(removedFaces, f)) around.insert(f);
    for (int f : around) {
        const ZFace& face = GetF(f);
        Pnt3 c[3];
        int at = -1;
        for (int i = 0; i < 3; ++i) {
            const bool moved = face.p(i) == k || face.p(i) == r;
            c[i] = moved ? P : GetV(face.p(i)).Co3d();
            // A face with both k and r lies on the collapsed edge and is among removedFaces, so a
            // face met here has a single moved corner, and its angle counts towards the fan around
            // P.
            if (moved) at = i;
        }
        fan += CornerAngle(c[at], c[(at + 1) % 3], c[(at + 2) % 3]);
        // The reference faces under the corners say which way the surface faces there.
        Pnt3 under(0, 0, 0);
        for (int i = 0; i < 3; ++i) {
            // The moved corner asks k's parent face, whichever end it came from.
            // CollapseAtSlidPoint therefore sets k's projection for the new place before it starts
            // the collapse.
            const int g = GetV(i == at ? k : face.p(i)).parentFaceId;
            if (g >= 0 && g < reference.GetFSize()) under = under + reference.ComputeFaceNormal(g);
        }
        // Zero area counts as a fold here, unlike in Pro_flip_check_exist. Without any valid
        // reference face under the corners there is no direction to compare with, and the face
        // passes.
        if (under.GetLength() > 0 && DotOf((c[1] - c[0]).Cross(c[2] - c[0]), under) <= 0) return true;
    }
    // A boundary fan of more than a full turn lies over itself.
    return boundary && fan >= 2 * kPi;
}

// Reference vertices that lay on a dead face are given a new parent among the candidate faces.
void CUnwrapMesh::ReprojectReferenceOff(const cvector<int>& deadFaces, const cvector<int>& candidates) {
    CToyMesh& reference = *m_pEraseReference;
    for (int f : deadFaces)
        for (int r : ReferenceOnFace(f)) {
            const Pnt3 at = reference.GetV(r).Co3d();
            Proj_VertOntoFace(r, *m_pMesh, candidates, reference);
            // Only the projection data should change: the reference surface itself keeps its
            // shape, so the vertex goes back to where it was.
            reference.GetV(r).Co3d() = at;
            // Lists the vertex under its new face, so that it is found again should that face die
            // later in the same pass.
            NoteReferenceOnFace(r);
        }
}

// Reports in removed the edge itself and, for each of its faces, the side that does not touch the
// kept end, which are the edges that die. The list is gathered while the faces still exist, before
// the collapse is tried, so it holds good only when true is returned.
bool CUnwrapMesh::EdgeCollapse(int edge, CToyMesh& reference, cvector<int>& removed, int& out) {
    Pnt3 P;
    int kept = -1;
    if (!CanCollapseEdge(edge, reference, P, kept)) return false;
    removed.clear();
    removed.push_back(edge);
    for (int s = 0; s < 2; ++s) {
        const int f = GetE(edge).GetFIdx(s);
        if (f < 0) continue;
        for (int i = 0; i < 3; ++i) {
            const int side = GetF(f).GetEdgeRef(i);
            if (side != edge && GetE(side).p(0) != kept && GetE(side).p(1) != kept) removed.push_back(side);
        }
    }
    return CollapseEdgeIntoAVert(edge, kept, P, reference, out);
}

// ---- drivers ----

bool CUnwrapMesh::ChooseKeptEnd(int edge, int& kept, int& removed) {
    kept = GetMergedVidEnlargeInnerAngInEdgeCollapse(edge);
    removed = GetE(edge).Other(kept);
    if (!IsBoundaryVertex(removed)) return true;
    if (!IsBoundaryVertex(kept)) {
        std::swap(kept, removed);
        return true;
    }
    // Both ends are on the boundary here. Two corners would lose one of them, so the edge is
    // refused; a single corner is the end that stays.
    const bool ck = TurnsCorner(kept), cr = TurnsCorner(removed);
    if (ck && cr) return false;
    if (cr && !ck) std::swap(kept, removed);
    return true;
}

// Looks for a place for the kept end on its way to the other one, starting where it stands. The
// vertex is put back in any case; only P carries the result, and only when true is returned.
bool CUnwrapMesh::TrySlideTowards(int edge, int kept, int removed, CToyMesh& reference, bool giveUpAtFirst, Pnt3& P) {
    ZVert& v = GetV(kept);
    const Pnt3 home = v.Co3d(), towards = GetV(removed).Co3d(), bary = v.parentBary;
    const int face = v.parentFaceId;
    bool found = false;
    for (int j = 0; j < 5 && !found; ++j) {
        // With the kept end at 0 and the other at 10 the tries are 0, 2, 4, 6 and 8, each
        // projected onto the reference before the flip test. With giveUpAtFirst only the first is
        // tried, so the kept end does not slide.
        v.Co3d() = home + (towards - home) * (j / 5.0);
        Proj_VertOnSmMs_RefMs(kept, reference, *m_pMesh);
        if (!Pro_flip_check_exist(edge, v.Co3d())) {
            P = v.Co3d();
            found = true;
        } else if (giveUpAtFirst) {
            break;
        }
    }
    v.Co3d() = home;
    v.parentFaceId = face;
    v.parentBary = bary;
    return found;
}

bool CUnwrapMesh::CollapseAtSlidPoint(int edge, int kept, const Pnt3& P, CToyMesh& reference) {
    // The accepted point lies on the reference: with its projection the collapse keeps it there
    // instead of projecting it again from the kept end's old face.
    ZVert& v = GetV(kept);
    const Pnt3 home = v.Co3d(), bary = v.parentBary;
    const int face = v.parentFaceId;
    v.Co3d() = P;
    Proj_VertOnSmMs_RefMs(kept, reference, *m_pMesh);
    // The place goes back but the new parent face and barycentrics stay: the collapse must still
    // see the old shape when it takes the arrow points, and it moves the vertex to P itself. If it
    // refuses, the projection data is restored as well.
    v.Co3d() = home;
    int out = -1;
    if (CollapseEdgeIntoAVert(edge, kept, P, reference, out)) return true;
    v.parentFaceId = face;
    v.parentBary = bary;
    return false;
}

void CUnwrapMesh::RemoveShortEdgeByEdgeCollapse(CToyMesh& reference) {
    FitWorkingRecords();
    EnsureBoundaryFlags();
    const bool foundHere = !m_bFeatureEdgeReady;
    if (foundHere) InitFeatureInfo();
    m_TouchedVerts.clear();
    if (!reference.m_edgeLengthsInitialised || reference.GetAverageLengthOfEdges() == -1) reference.InitializeEdgeLength();
    // With an average reference edge of 10 the limit is 3, and marked edges may go up to 6.
    const double t = 0.3 * reference.GetAverageLengthOfEdges();
    MeanEdgeLength();
    if (!m_pMesh->IsAngleInitialized()) m_pMesh->InitializeAllFaceAngles();
    // The shortest edge of a boundary face with a very wide or very narrow corner may be longer.
    std::vector<char> marked(size_t(GetESize()), 0);
    for (int e = 0; e < GetESize(); ++e) {
        const int f = GetE(e).GetFIdx(0);
        if (GetE(e).GetFIdx(1) >= 0 || f < 0) continue;
        const ZFace& face = GetF(f);
        bool odd = false;
        // One corner over 150 or under 20 degrees is enough to mark a face's shortest edge. The
        // boundary edge through which the face was found is not marked for itself.
        for (int i = 0; i < 3; ++i) odd |= face.GetOriAngle(i) > 150 * kDeg || face.GetOriAngle(i) < 20 * kDeg;
        if (!odd) continue;
        int shortest = face.GetEdgeRef(0);
        for (int i = 1; i < 3; ++i)
            if (GetE(face.GetEdgeRef(i)).OriLen() < GetE(shortest).OriLen()) shortest = face.GetEdgeRef(i);
        if (shortest != e) marked[size_t(shortest)] = 1;
    }
    // Within the pass dead edges keep their places, so the edge numbers used by the loop and by
    // marked stay valid until the pass ends.
    BeginErasePass(reference);
    const int edges = GetESize();
    for (int e = 0; e < edges; ++e) {
        if (GetE(e).deleted == 1) continue;
        // Only edges with an end on the boundary are handled. The tests that follow leave out
        // sharp bends of more than 25 degrees, edges over the length limit, and edges with a
        // locked edge on either face.
        if (!IsBoundaryVertex(GetE(e).p(0)) && !IsBoundaryVertex(GetE(e).p(1))) continue;
        if (m_pMesh->ComputeDihedralAngleOfOneEdge(e) > 25 * kDeg) continue;
        if (EdgeLength(e) > (marked[size_t(e)] ? 2 * t : t)) continue;
        if ((GetE(e).GetFIdx(0) >= 0 && AnyLockedEdgeOnFace(GetE(e).GetFIdx(0))) ||
            (GetE(e).GetFIdx(1) >= 0 && AnyLockedEdgeOnFace(GetE(e).GetFIdx(1))))
            continue;
        int kept = -1, other = -1;
        if (!ChooseKeptEnd(e, kept, other)) continue;
        if (WillMergeVertChangeMeshTopologyLargely(kept, other)) continue;
        // A boundary vertex that takes in an inner one, and a vertex at which the outline turns,
        // must not slide, or the outline would change.
        const bool giveUp = (IsBoundaryVertex(kept) && !IsBoundaryVertex(other)) || TurnsCorner(kept);
        Pnt3 P;
        if (TrySlideTowards(e, kept, other, reference, giveUp, P)) CollapseAtSlidPoint(e, kept, P, reference);
    }
    EndErasePass();
    // Runs after the pass has closed, as the vertices noted in m_TouchedVerts by the collapses are
    // meant for this closing step.
    RebuildInfo(foundHere);
}

bool CUnwrapMesh::EnlargeInnerAngByEdgeCollapse(int edge, CToyMesh& reference) {
    FitWorkingRecords();
    if (edge < 0 || edge >= GetESize() || GetE(edge).deleted == 1) return false;
    const ZEdge& E = GetE(edge);
    if (OnSingleFace(E.p(0)) && OnSingleFace(E.p(1))) return false;
    int kept = -1, removed = -1;
    if (!ChooseKeptEnd(edge, kept, removed)) return false;
    const auto angleAt = [&](int f, int h) {
        const ZFace& face = GetF(f);
        const int c = face.CornerOf(h);
        return CornerAngle(GetV(h).Co3d(), GetV(face.p((c + 1) % 3)).Co3d(), GetV(face.p((c + 2) % 3)).Co3d());
    };
    // merged is the widest angle that the collapse would create at an opposite corner: the angle
    // that vanishes plus that of the face beyond the removed end's side, which takes over its
    // room. A side on the boundary adds nothing.
    double merged = 0, smallest = 1e300, largest = -1;
    bool inner = true;
    for (int s = 0; s < 2; ++s) {
        const int f = E.GetFIdx(s);
        if (f < 0) {
            inner = false;
            continue;
        }
        const int h = CornerNotOn(GetF(f), kept, removed);
        const double w = angleAt(f, h);
        smallest = std::min(smallest, w);
        largest = std::max(largest, w);
        const int side = m_pMesh->GetEdgeIdBy2Pts(removed, h);
        const int g = side >= 0 ? Beyond(GetE(side), f) : -1;
        if (g < 0) continue;
        // Across a bend of more than 15 degrees the two angles do not lie in one plane, and the
        // edge is refused.
        if (m_pMesh->ComputeDihedralAngleOfOneEdge(side) > 15 * kDeg) return false;
        merged = std::max(merged, w + angleAt(g, h));
    }
    // Up to 70 degrees the collapse may go ahead. Beyond that it needs a vanishing angle under 30
    // and a merged one of at most 170: 25 + 60 = 85 passes because of the 25, while 35 + 60 = 95
    // is refused. On an inner edge the narrower of the two vanishing angles decides.
    if (merged > 70 * kDeg) {
        const double v = inner ? smallest : largest;
        if (!(v < 30 * kDeg && merged <= 170 * kDeg)) return false;
    }
    if (WillMergeVertChangeMeshTopologyLargely(kept, removed)) return false;
    const bool giveUp = (IsBoundaryVertex(kept) && !IsBoundaryVertex(removed)) || TurnsCorner(kept);
    Pnt3 P;
    if (!TrySlideTowards(edge, kept, removed, reference, giveUp, P)) return false;
    return CollapseAtSlidPoint(edge, kept, P, reference);
}

void CUnwrapMesh::EnlargeInnerAngByEdgeCollapse(CToyMesh& reference) {
    FitWorkingRecords();
    EnsureBoundaryFlags();
    const bool foundHere = !m_bFeatureEdgeReady;
    if (foundHere) InitFeatureInfo();
    m_TouchedVerts.clear();
    BeginErasePass(reference);
    const int edges = GetESize();
    for (int e = 0; e < edges; ++e) {
        if (GetE(e).deleted == 1) continue;
        // An edge qualifies when it has a first face and the corner opposite it measures at most
        // 60 degrees in each of its faces.
        bool narrow = GetE(e).GetFIdx(0) >= 0;
        for (int s = 0; s < 2 && narrow; ++s) {
            const int f = GetE(e).GetFIdx(s);
            if (f < 0) continue;
            const int h = CornerNotOn(GetF(f), GetE(e).p(0), GetE(e).p(1));
            narrow = CornerAngle(GetV(h).Co3d(), GetV(GetE(e).p(0)).Co3d(), GetV(GetE(e).p(1)).Co3d()) <= 60 * kDeg;
        }
        // A collapsed edge is dead; its place holds no other edge until the pass compacts.
        if (narrow) EnlargeInnerAngByEdgeCollapse(e, reference);
    }
    EndErasePass();
    RebuildInfo(foundHere);
}

bool CUnwrapMesh::RemoveInnerVertWithLowRankByEdgeCollapse(int vertex, CToyMesh& reference) {
    FitWorkingRecords();
    if (vertex < 0 || vertex >= GetVSize() || GetV(vertex).deleted == 1) return false;
    const ZVert& v = GetV(vertex);
    // Only vertices with one to four faces are considered. The loop below also demands that every
    // edge at the vertex has two faces, which rules out the boundary.
    if (v.GetAdjFSize() == 0 || v.GetAdjFSize() > 4) return false;
    int shortest = -1;
    for (int e : v.AdjE()) {
        const ZEdge& E = GetE(e);
        if (E.GetFIdx(0) < 0 || E.GetFIdx(1) < 0) return false;
        const auto normal = [&](int f) {
            const ZFace& face = GetF(f);
            return UnitNormal(GetV(face.p(0)).Co3d(), GetV(face.p(1)).Co3d(), GetV(face.p(2)).Co3d());
        };
        // A dot product of 0.9 is an angle of about 26 degrees: the surface must be nearly flat
        // around the vertex, or the collapse would flatten a feature of its shape.
        if (DotOf(normal(E.GetFIdx(0)), normal(E.GetFIdx(1))) < 0.9) return false;
        if (shortest < 0 || EdgeLength(e) < EdgeLength(shortest)) shortest = e;
    }
    if (shortest < 0) return false;
    cvector<int> removed;
    int out = -1;
    // EdgeCollapse chooses which end stays, so true does not mean that this vertex is gone; its
    // neighbour may have merged into it.
    return EdgeCollapse(shortest, reference, removed, out);
}

bool CUnwrapMesh::ImproveVertRank(CToyMesh& reference) {
    FitWorkingRecords();
    EnsureBoundaryFlags();
    const bool foundHere = !m_bFeatureEdgeReady;
    if (foundHere) InitFeatureInfo();
    m_TouchedVerts.clear();
    bool any = false;
    BeginErasePass(reference);
    // The count holds for the whole loop because nothing is compacted before EndErasePass.
    const int verts = GetVSize();
    for (int v = 0; v < verts; ++v) {
        // The same vertex again while it stays and loses an edge; each collapse removes a vertex.
        for (int guard = 0; guard < verts && GetV(v).deleted != 1; ++guard) {
            if (!RemoveInnerVertWithLowRankByEdgeCollapse(v, reference)) break;
            any = true;
        }
    }
    EndErasePass();
    RebuildInfo(foundHere);
    return any;
}

// ---- thin ears of the boundary ----

bool CUnwrapMesh::DeleteThinBoundTriangle(int face, CToyMesh& reference) {
    // Cuts a flat ear off the boundary: a face with exactly one corner that belongs to no other
    // face, and a very wide angle at that corner. As in the collapse, all refusals come before the
    // erase pass begins.
    FitWorkingRecords();
    if (face < 0 || face >= GetFSize() || GetF(face).deleted == 1) return false;
    if (AnyLockedEdgeOnFace(face)) return false;
    const ZFace F = GetF(face);
    int b = -1, singles = 0;
    for (int i = 0; i < 3; ++i)
        if (OnSingleFace(F.p(i))) {
            b = F.p(i);
            ++singles;
        }
    if (singles != 1) return false;
    const int c = F.CornerOf(b);
    const int c1 = F.p((c + 1) % 3), c2 = F.p((c + 2) % 3);
    const double alpha = CornerAngle(GetV(b).Co3d(), GetV(c1).Co3d(), GetV(c2).Co3d());
    const int opposite = m_pMesh->GetEdgeIdBy2Pts(c1, c2);
    if (opposite < 0) return false;
    const double delta = m_pMesh->ComputeDihedralAngleOfOneEdge(opposite);
    // The wide angle must reach 150 degrees, or 120 where the ear is bent by more than 60 degrees
    // against its neighbour. An ear of 130 degrees goes with a bend of 70 and stays with one of
    // 40.
    if (alpha < (delta > 60 * kDeg ? 120 : 150) * kDeg) return false;
    // The lone triangle: its last edge would be left without a face.
    const int beyond = Beyond(GetE(opposite), face);
    if (beyond < 0) return false;
    cvector<int> candidates;
    for (int corner : {c1, c2}) {
        // Faces are offered only by corners whose angles sum to less than 5.0265 radians, which is
        // 288 degrees. If neither corner qualifies, there is no face to take over the ear's
        // points, and the ear stays.
        if (TotalAngle(corner) >= 5.026548245743669) continue;
        for (int g : GetV(corner).AdjF())
            if (g != face && !Holds(candidates, g)) candidates.push_back(g);
    }
    if (candidates.empty()) return false;

    BeginErasePass(reference);
    cvector<int> ear;
    ear.push_back(face);
    std::vector<PlacedArrowPoint> arrowPoints;
    // The ear's points are read while the face still has its corners; they are placed on the
    // candidates once it is gone.
    TakeArrowPoints(ear, arrowPoints);
    const int e1 = m_pMesh->GetEdgeIdBy2Pts(b, c1), e2 = m_pMesh->GetEdgeIdBy2Pts(b, c2);
    // The edge opposite the tip becomes the new outline: it keeps the face beyond in its first
    // slot and turns into a boundary edge.
    ReplaceFaceOfEdge(GetE(opposite), face, -1);
    ZFace& g = GetF(beyond);
    for (int i = 0; i < 3; ++i)
        if (g.GetEdgeRef(i) == opposite) g.SetAdjacent(i, -1);
    g.IsBoundary() = true;
    // The two remaining corners each lose the ear and their side of it, and they now lie on the
    // outline because the edge between them is open.
    for (int corner : {c1, c2}) {
        GetV(corner).DelAdjE(corner == c1 ? e1 : e2);
        GetV(corner).DelAdjF(face);
        GetV(corner).IsOnBoundary() = true;
    }
    KillVert(b, -1);
    KillEdge(e1, opposite);
    KillEdge(e2, opposite);
    KillFace(face, candidates[0]);
    GetV(b).AdjEClear();
    GetV(b).AdjFClear();
    ReprojectReferenceOff(ear, candidates);
    PutArrowPoints(arrowPoints, candidates);
    for (int i : TracesThrough(b)) {
        _clineInformIn2D& t = m_ClineTraces[i];
        // A trace that ran around the tip by both sides now takes the edge opposite it. All three
        // ids must be present, so a trace that only ends at the tip is not changed.
        if (Holds(t.vertexIds, b) && Holds(t.edgeIds, e1) && Holds(t.edgeIds, e2)) {
            EraseFirst(t.vertexIds, b);
            EraseFirst(t.edgeIds, e1);
            EraseFirst(t.edgeIds, e2);
            t.edgeIds.push_back(opposite);
        }
    }
    EndErasePass();
    return true;
}

// Goes through the faces once in order of their numbers, and every single deletion nests in this
// outer pass, so the numbers hold until the end. The result is true even when no ear was found.
bool CUnwrapMesh::DeleteThinBoundTriangle(CToyMesh& reference) {
    FitWorkingRecords();
    BeginErasePass(reference);
    const int faces = GetFSize();
    for (int f = 0; f < faces; ++f) DeleteThinBoundTriangle(f, reference);
    EndErasePass();
    // The boundary flags are set anew for the whole mesh once the pass has closed.
    m_pMesh->SetBoundaryFlag(0, 0, 0);
    return true;
}

}  // namespace qorb
