// The first triangle band, the planar placement of one triangle, the spring model and the local
// relaxation of the flattening engine.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/flatten/CUnwrapMesh.h"
#include "core/mesh/GeoAngles.h"

namespace qorb {

namespace {

// Twelve lines at 15 degree steps run from 0 to 165 degrees. Each line is followed both ways from
// the central face, so half a turn covers the whole plane: a step at 180 degrees would repeat the
// line of step 0.
constexpr int kDirections = 12;
constexpr double kDirectionStep = 0.2617993877991494;  // 15 degrees

double Dot(const Pnt3& a, const Pnt3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Twice the signed area of a, b, p: positive when p lies left of the way from a to b. With a
// (0,0), b (2,0) and p (0,1) it gives 2 * 1 - 0 = 2.
double Orient2D(const Pnt3& a, const Pnt3& b, const Pnt3& p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// The line through c and d meets the segment e0-e1 (an end on the line counts).
bool LineCrossesSegment(const Pnt3& c, const Pnt3& d, const Pnt3& e0, const Pnt3& e1) {
    // The sign tells the side of the endless line, not of the piece between c and d. With c (0,0)
    // and d (1,0), the ends (5,1) and (5,-1) give 1 and -1, so their edge counts as crossed
    // although it lies well past d.
    const auto side = [&](const Pnt3& e) { return (c.x - e.x) * (d.y - e.y) - (c.y - e.y) * (d.x - e.x); };
    return side(e0) * side(e1) <= 0;
}

// p and q strictly on opposite sides of the line a-b. Exact signs: a tolerance on the product would
// depend on the mesh's scale and pick the folded point on small meshes.
bool OnOppositeSides(const Pnt3& p, const Pnt3& q, const Pnt3& a, const Pnt3& b) {
    const double sp = Orient2D(a, b, p), sq = Orient2D(a, b, q);
    return (sp > 0 && sq < 0) || (sp < 0 && sq > 0);
}

// Rodrigues' rotation formula. The axis k must have unit length, and c and s must be the cosine
// and sine of one angle; the caller gets them from a dot and a cross product, so no angle is
// worked out.
Pnt3 Rotate(const Pnt3& v, const Pnt3& k, double c, double s) {
    return v * c + k.Cross(v) * s + k * (Dot(k, v) * (1 - c));
}

// The result is -1 when every corner is a or b, as on a face that names a vertex twice; callers
// must test for it before using it as an index.
int CornerNotOn(const ZFace& f, int a, int b) {
    for (int i = 0; i < 3; ++i)
        if (f.p(i) != a && f.p(i) != b) return f.p(i);
    return -1;
}

Pnt3 Centroid2D(const ZBaseMesh& m, int f) {
    const ZFace& face = m.GetF(f);
    return (m.GetV(face.p(0)).Co2d() + m.GetV(face.p(1)).Co2d() + m.GetV(face.p(2)).Co2d()) / 3.0;
}

Pnt3 Centroid3D(const ZBaseMesh& m, int f) {
    const ZFace& face = m.GetF(f);
    return (m.GetV(face.p(0)).Co3d() + m.GetV(face.p(1)).Co3d() + m.GetV(face.p(2)).Co3d()) / 3.0;
}

// A zero vector comes back as zero instead of being divided by its length. UnwrapOneTriangle
// relies on this to notice corners that coincide.
Pnt3 Normalized(const Pnt3& v) {
    const double l = v.GetLength();
    return l > 0 ? v / l : Pnt3(0, 0, 0);
}

}  // namespace

// The corners are read and overwritten: afterwards p0 is the origin, p1 and p2 are relative to it,
// and z is 0 throughout. A caller that wants the triangle elsewhere must note the old p0 first and
// add its own offset.
void CUnwrapMesh::UnwrapOneTriangle(Pnt3& p0, Pnt3& p1, Pnt3& p2) {
    const Pnt3 e1 = p1 - p0, e2 = p2 - p0;
    const Pnt3 cross = e1.Cross(e2);
    const double area2 = cross.GetLength();
    p0 = Pnt3(0, 0, 0);
    if (!(area2 > 0)) {
        // No normal: the corners lie on one line, laid along x with their distances.
        Pnt3 d = Normalized(e1.GetLength() > 0 ? e1 : e2);
        // All three corners coincide, so any direction will do: both projections below come out as
        // 0.
        if (d.GetLength() == 0) d = Pnt3(1, 0, 0);
        // Signed projections keep the order along the line: corners at 0, 2 and -1 on it land at x
        // = 0, 2 and -1.
        p1 = Pnt3(Dot(e1, d), 0, 0);
        p2 = Pnt3(Dot(e2, d), 0, 0);
        return;
    }
    const Pnt3 n = cross / area2;
    // A triangle facing -z within the tolerance is laid flat as it is (clockwise); any other is turned
    // until its normal points to +z. Turning rather than dropping z keeps the lengths near the axis.
    const Pnt3 target(0, 0, (1 - std::fabs(n.z) < 0.001 && n.z < 0) ? -1 : 1);
    // Both vectors have unit length, so the cross product's length is the sine and the dot product
    // the cosine of the turn. A zero sine can only mean that n already equals the target: n.z = -1
    // selects the downward target, so the two are never opposite, and x and y can be taken as they
    // are.
    const Pnt3 axis = n.Cross(target);
    const double s = axis.GetLength(), c = Dot(n, target);
    if (s == 0) {
        p1 = Pnt3(e1.x, e1.y, 0);
        p2 = Pnt3(e2.x, e2.y, 0);
        return;
    }
    const Pnt3 k = axis / s;
    const Pnt3 r1 = Rotate(e1, k, c, s), r2 = Rotate(e2, k, c, s);
    p1 = Pnt3(r1.x, r1.y, 0);
    p2 = Pnt3(r2.x, r2.y, 0);
}

// Lays the central face flat, unfolds one strip of faces along each of the twelve lines through
// its centroid, and keeps the strip from which the rest of the mesh is reached in the fewest edge
// steps. The winner's 2D places, Visited flags and m_FstTriBand are the result. Returns false
// without a central face, or when a strip meets a face that has no third corner.
bool CUnwrapMesh::GetFstTriFaceBandIdx() {
    FitWorkingRecords();
    for (ZVertX& v : m_VertX) v.Visited = false;
    for (ZFaceEx& f : m_FaceEx) f.Visited = false;
    CToyMesh& mesh = *m_pMesh;
    const int central = mesh.GetCentralTriFaceId();
    mesh.m_CentralFaceID = central;
    if (central < 0) return false;
    const int V = GetVSize(), F = GetFSize();
    MeanEdgeLength();
    // The strips below place each new corner from its face's stored angle, so the angles must
    // exist before the first strip.
    if (!mesh.IsAngleInitialized()) mesh.InitializeAllFaceAngles();

    // The central face laid into the plane with its own lengths, its first corner kept in x and y.
    const ZFace& cf = GetF(central);
    Pnt3 corner[3] = {GetV(cf.p(0)).Co3d(), GetV(cf.p(1)).Co3d(), GetV(cf.p(2)).Co3d()};
    const Pnt3 origin(corner[0].x, corner[0].y, 0);
    // This overwrites corner[0] with zero, which is why the origin is read from it beforehand.
    UnwrapOneTriangle(corner[0], corner[1], corner[2]);
    for (int i = 0; i < 3; ++i) {
        GetV(cf.p(i)).Co2d() = corner[i] + origin;
        m_VertX[cf.p(i)].Visited = true;
    }
    m_FaceEx[central].Visited = true;
    // Kept as the reference for orientation: LocalUnwrappingRelax multiplies other faces' 2D
    // normals by it, and a negative product means a face turned over.
    m_FstFaceNormalZ = mesh.Compute2DFaceNormal(central);
    const Pnt3 c = Centroid2D(mesh, central);

    // One array of 2D positions and one of face flags serve every strip: a strip writes what it
    // places and flags (and remembers it), and both are put back before the next strip starts.
    std::vector<Pnt3> pos(static_cast<size_t>(V));
    for (int v = 0; v < V; ++v) pos[size_t(v)] = GetV(v).Co2d();
    cvector<bool> flag(unsigned(F), false);
    std::vector<std::vector<std::pair<int, Pnt3>>> placed(kDirections);
    std::vector<std::vector<int>> stripFaces(kDirections);
    std::vector<int> depth(kDirections, 0);
    // placedIn and seenIn hold the number of the last direction that touched a vertex. Comparing
    // with k makes the marks of earlier directions void, so neither array has to be cleared
    // between strips.
    std::vector<int> placedIn(static_cast<size_t>(V), -1), seenIn(static_cast<size_t>(V), -1);
    std::vector<int> dist(static_cast<size_t>(V), 0), queue;
    queue.reserve(size_t(V));
    // The vertex neighbours in one array, for the 12 searches of the depth.
    std::vector<int> nbrStart(size_t(V) + 1, 0), nbr;
    for (int e = 0; e < GetESize(); ++e) {
        const int a = GetE(e).p(0), b = GetE(e).p(1);
        if (a < 0 || a >= V || b < 0 || b >= V) continue;
        ++nbrStart[size_t(a) + 1];
        ++nbrStart[size_t(b) + 1];
    }
    // The counts were stored one place to the right, so the running sum turns them into start
    // offsets. Three vertices with 2, 1 and 1 neighbours give 0, 2, 3, 4: the neighbours of vertex
    // v lie from nbrStart[v] up to, but not including, nbrStart[v + 1].
    for (int v = 0; v < V; ++v) nbrStart[size_t(v) + 1] += nbrStart[size_t(v)];
    nbr.resize(size_t(nbrStart[size_t(V)]));
    {
        // A second copy of the starts serves as write positions and moves on with every entry, so
        // that nbrStart itself stays valid for the searches.
        std::vector<int> fill(nbrStart.begin(), nbrStart.end() - 1);
        for (int e = 0; e < GetESize(); ++e) {
            const int a = GetE(e).p(0), b = GetE(e).p(1);
            if (a < 0 || a >= V || b < 0 || b >= V) continue;
            nbr[size_t(fill[size_t(a)]++)] = b;
            nbr[size_t(fill[size_t(b)]++)] = a;
        }
    }

    for (int k = 0; k < kDirections; ++k) {
        const Pnt3 d = c + Pnt3(std::cos(k * kDirectionStep), std::sin(k * kDirectionStep), 0);
        std::vector<int>& strip = stripFaces[size_t(k)];
        flag[central] = true;
        strip.push_back(central);
        // The central corners count as laid in every strip, so no strip can move them.
        for (int i = 0; i < 3; ++i) placedIn[size_t(cf.p(i))] = k;
        // Reads pos, not Co2d, so an edge may be tested only after this strip has laid both its
        // ends.
        const auto crosses = [&](int e) {
            const ZEdge& E = GetE(e);
            return LineCrossesSegment(c, d, pos[size_t(E.p(0))], pos[size_t(E.p(1))]);
        };
        std::vector<int> kept;
        // A line through the centroid leaves the face by two edges, one for each way. When it runs
        // through a corner all three can count, since an end on the line is a crossing.
        for (int i = 0; i < 3; ++i) {
            const int e = cf.GetEdgeRef(i);
            if (e >= 0 && e < GetESize() && crosses(e)) kept.push_back(e);
        }
        for (int start : kept) {
            int cur = central, edge = start;
            int nf = mesh.GetAdjFaceID(flag, cur, edge);
            while (nf >= 0) {
                const ZFace& face = GetF(nf);
                const int e0 = GetE(edge).p(0), e1 = GetE(edge).p(1);
                const int a = CornerNotOn(face, e0, e1);
                if (a < 0) return false;
                // A strip that comes round to a corner it has laid already would move that corner
                // and break the faces laid with it: it ends before this face.
                if (placedIn[size_t(a)] == k) break;
                // The distance in space is the fallback; the edge's own stored length replaces it
                // when the face has a valid edge record from a to e0.
                double L = (GetV(a).Co3d() - GetV(e0).Co3d()).GetLength();
                for (int i = 0; i < 3; ++i) {
                    const int r = face.GetEdgeRef(i);
                    if (r >= 0 && r < GetESize() && GetE(r).Other(a) == e0 && (GetE(r).p(0) == a || GetE(r).p(1) == a))
                        L = GetE(r).OriLen();
                }
                const double theta = mesh.GetOriAngle(nf, e0);
                Pnt3 P1, P2;
                Get3rdPtByAngle(pos[size_t(e0)], pos[size_t(e1)], L, theta, P1, P2);
                const int third = CornerNotOn(GetF(cur), e0, e1);
                // Length and angle leave two candidates, one on each side of the shared edge. The
                // one across from the previous face's third corner is taken, so that the strip
                // unfolds onward instead of folding back over the face it came from.
                const bool first = third < 0 || OnOppositeSides(P1, pos[size_t(third)], pos[size_t(e0)], pos[size_t(e1)]);
                const Pnt3 A = first ? P1 : P2;
                pos[size_t(a)] = A;
                placedIn[size_t(a)] = k;
                placed[size_t(k)].emplace_back(a, A);
                flag[nf] = true;
                strip.push_back(nf);
                int crossed = -1;
                // The edge just entered by is left out, otherwise the walk would turn back through
                // it. The new corner a is already in pos, so the other two edges can be tested.
                for (int i = 0; i < 3 && crossed < 0; ++i) {
                    const int r = face.GetEdgeRef(i);
                    if (r != edge && r >= 0 && r < GetESize() && crosses(r)) crossed = r;
                }
                if (crossed < 0) break;
                cur = nf;
                edge = crossed;
                nf = mesh.GetAdjFaceID(flag, cur, edge);
            }
        }
        // Co2d is not written while strips are tried, so it still holds the places from before
        // this strip.
        for (const auto& entry : placed[size_t(k)]) pos[size_t(entry.first)] = GetV(entry.first).Co2d();
        for (int f : strip) flag[f] = false;

        // How far the mesh reaches from the strip, in edge steps.
        queue.clear();
        for (int f : strip)
            for (int i = 0; i < 3; ++i) {
                const int v = GetF(f).p(i);
                if (v < 0 || v >= V || seenIn[size_t(v)] == k) continue;
                seenIn[size_t(v)] = k;
                dist[size_t(v)] = 0;
                queue.push_back(v);
            }
        int reached = 0;
        for (size_t h = 0; h < queue.size(); ++h) {
            const int v = queue[h];
            for (int j = nbrStart[size_t(v)]; j < nbrStart[size_t(v) + 1]; ++j) {
                const int w = nbr[size_t(j)];
                if (seenIn[size_t(w)] == k) continue;
                seenIn[size_t(w)] = k;
                // The search goes outward from all strip corners at once and never returns to a
                // smaller distance, so the last value assigned is the largest. Parts of the mesh
                // with no edge path to the strip do not count.
                reached = dist[size_t(w)] = dist[size_t(v)] + 1;
                queue.push_back(w);
            }
        }
        depth[size_t(k)] = reached;
    }

    // A depth is at most V - 1, so the first direction always replaces the start value. The
    // smaller depth wins, then the larger number of faces, then the earlier direction: of (depth
    // 4, 9 faces), (3, 7) and (3, 8) the last is chosen.
    int best = 0, bestDepth = V, bestCount = 0;
    for (int k = 0; k < kDirections; ++k) {
        const int count = int(stripFaces[size_t(k)].size());
        if (depth[size_t(k)] < bestDepth || (depth[size_t(k)] == bestDepth && count > bestCount)) {
            best = k;
            bestDepth = depth[size_t(k)];
            bestCount = count;
        }
    }
    for (const auto& entry : placed[size_t(best)]) GetV(entry.first).Co2d() = entry.second;
    std::vector<int>& chosen = stripFaces[size_t(best)];
    // The band ends up in order of face number, not in order along the strip; GetRotateAngle picks
    // its two faces by their place in this list.
    std::sort(chosen.begin(), chosen.end());
    m_FstTriBand.clear();
    for (int f : chosen) {
        m_FstTriBand.push_back(f);
        m_FaceEx[f].Visited = true;
        for (int i = 0; i < 3; ++i) m_VertX[GetF(f).p(i)].Visited = true;
    }
    return true;
}

// Compares the direction between two band faces in space, taken through m_Transform and flattened,
// with the same direction in the 2D layout. The angle is negated when the layout direction lies
// counter-clockwise of the other: (1,0) against (0,1) gives a cross product of 1 and so -a. A band
// of fewer than two faces has no direction and gives 0.
double CUnwrapMesh::GetRotateAngle() {
    const int n = int(m_FstTriBand.size());
    if (n < 2) return 0;
    int fa = m_FstTriBand[0], fb = m_FstTriBand[n - 1];
    // From six faces on, two entries around the middle of the list stand in for its ends. Both
    // stay in range: n = 6 gives entries 1 and 5, n = 10 gives 3 and 7.
    if (n >= 6) {
        fa = m_FstTriBand[n / 2 - 2];
        fb = m_FstTriBand[n / 2 + 2];
    }
    const Pnt3 d3 = Normalized(Centroid3D(*m_pMesh, fb) - Centroid3D(*m_pMesh, fa));
    const Pnt3 d2 = Normalized(Centroid2D(*m_pMesh, fb) - Centroid2D(*m_pMesh, fa));
    Pnt3 v = d3 * m_Transform;
    v.z = 0;
    const double a = ComputeAngleOf2Vectors(v, d2);
    return v.x * d2.y - v.y * d2.x > 0 ? -a : a;
}

// Leaves -1 on each edge that has no second face or for which the mesh finds no crossing length,
// so readers must test for it. The mean covers only the lengths found, and is 0 when there are
// none.
void CUnwrapMesh::InitializeLengthOfCrossSpring() {
    FitWorkingRecords();
    for (ZEdgeEx& e : m_EdgeEx) e.GetCrossLen = -1;
    double sum = 0;
    int count = 0;
    for (int e = 0; e < GetESize(); ++e) {
        if (GetE(e).GetFIdx(0) < 0 || GetE(e).GetFIdx(1) < 0) continue;
        bool found = false;
        const double len = m_pMesh->GetOriLengthOfCrossingEdge(e, found);
        if (!found) continue;
        m_EdgeEx[e].GetCrossLen = len;
        sum += len;
        ++count;
    }
    m_pMesh->m_meanCrossingLength = count > 0 ? sum / count : 0;
    m_pMesh->m_crossingLengthValid = true;
}

// Slot s holds the corner opposite the edge in the face of slot s, or -1 when that slot has no
// valid face.
void CUnwrapMesh::SetAdjPtIdxOfEdge() {
    FitWorkingRecords();
    for (int e = 0; e < GetESize(); ++e) {
        const ZEdge& E = GetE(e);
        for (int s = 0; s < 2; ++s) {
            const int f = E.GetFIdx(s);
            m_EdgeEx[e].GetAdjPtIdx[s] = f >= 0 && f < GetFSize() ? CornerNotOn(GetF(f), E.p(0), E.p(1)) : -1;
        }
    }
}

// Looks across the one edge of the face that does not touch vertex, so vertex must be a corner of
// it. An open edge or an invalid face counts as not visited.
bool CUnwrapMesh::IsAdjFaceVisited(int face, int vertex) {
    FitWorkingRecords();
    if (face < 0 || face >= GetFSize()) return false;
    for (int i = 0; i < 3; ++i) {
        const int r = GetF(face).GetEdgeRef(i);
        if (r < 0 || r >= GetESize()) continue;
        const ZEdge& E = GetE(r);
        if (E.p(0) == vertex || E.p(1) == vertex) continue;
        const int other = E.GetFIdx(0) == face ? E.GetFIdx(1) : E.GetFIdx(0);
        return other >= 0 && other < GetFSize() && m_FaceEx[other].Visited;
    }
    return false;
}

// Treats the edges of the relaxed faces as springs that want their original length and moves their
// free vertices in the plane, round by round, with momentum. It changes Co2d only for vertices
// that lie on a relaxed face and on no fixed one.
void CUnwrapMesh::LocalUnwrappingRelax(cvector<int>* fixedFaces, cvector<int>* relaxedFaces, int maxIterations) {
    if (!fixedFaces || !relaxedFaces) return;
    FitWorkingRecords();
    CToyMesh& mesh = *m_pMesh;
    const int V = GetVSize(), F = GetFSize(), E = GetESize();
    const auto validFace = [&](int f) { return f >= 0 && f < F; };
    std::vector<char> onFixed(static_cast<size_t>(V), 0), onRelaxed(static_cast<size_t>(V), 0),
        isSpring(static_cast<size_t>(E), 0);
    for (int f : *fixedFaces)
        if (validFace(f))
            for (int i = 0; i < 3; ++i) onFixed[size_t(GetF(f).p(i))] = 1;
    for (int f : *relaxedFaces)
        if (validFace(f))
            for (int i = 0; i < 3; ++i) onRelaxed[size_t(GetF(f).p(i))] = 1;
    // A vertex shared by both sets stays put, which keeps the relaxed part joined to the fixed
    // one.
    const auto isFree = [&](int v) { return onRelaxed[size_t(v)] && !onFixed[size_t(v)]; };
    std::vector<int> springs, freeVerts;
    for (int f : *relaxedFaces) {
        if (!validFace(f)) continue;
        for (int i = 0; i < 3; ++i) {
            const int e = GetF(f).GetEdgeRef(i);
            if (e < 0 || e >= E || isSpring[size_t(e)]) continue;
            // A spring between two held ends could move nothing. The isSpring mark keeps an edge
            // shared by two relaxed faces from pulling twice.
            if (!isFree(GetE(e).p(0)) && !isFree(GetE(e).p(1))) continue;
            isSpring[size_t(e)] = 1;
            springs.push_back(e);
        }
    }
    for (int v = 0; v < V; ++v)
        if (isFree(v)) freeVerts.push_back(v);

    // Dis carries each vertex's last move into the next round; leftovers from an earlier call
    // would push the first round.
    for (ZVertX& x : m_VertX) x.Dis = Pnt3(0, 0, 0);
    const double mean = mesh.GetAverageLengthOfEdges();
    const double momentum = double(0.9f);
    const double cap = 50 * m_Threshold;
    // The stop test keeps the largest move of all rounds so far, so after one large move the
    // relaxation runs its full rounds.
    double largestMove = 0;
    for (int round = 0; round < maxIterations; ++round) {
        for (ZVertX& x : m_VertX) x.Force = Pnt3(0, 0, 0);
        for (int e : springs) {
            const int A = GetE(e).p(0), B = GetE(e).p(1);
            Pnt3 d = GetV(B).Co2d() - GetV(A).Co2d();
            d.z = 0;
            const double l = d.GetLength();
            // Ends that coincide have no direction between them; x is used, so that a positive
            // rest length still drives them apart.
            const Pnt3 u = l <= 1e-8 ? Pnt3(1, 0, 0) : d / l;
            const double rest = GetE(e).OriLen();
            const double delta = l - rest;
            // Shorter edges are stiffer. With mean 2, rest 1 and length 1.5, delta is 0.5 and w is
            // 2, so the force is 0.5 * 2 * 2 = 2 times the spring constant. It is positive when
            // stretched and pulls A towards B and B towards A.
            const double w = rest <= 0.001 ? 3.0 : mean / rest;
            const Pnt3 force = std::fabs(delta) > 1e-8 ? u * (delta * 2 * m_SpringConstant * w) : Pnt3(0, 0, 0);
            if (isFree(A)) m_VertX[A].Force = m_VertX[A].Force + force;
            if (isFree(B)) m_VertX[B].Force = m_VertX[B].Force - force;
        }
        // The forces all come from the places at the start of the round, but the vertices move one
        // after another, so each turn test sees the moves already made.
        for (int v : freeVerts) {
            ZVertX& x = m_VertX[v];
            Pnt3 step = x.Dis * momentum + x.Force * m_Damping;
            const double len = step.GetLength();
            if (len > cap) step = len > 0 ? step * (cap / len) : Pnt3(0, 0, 0);
            Pnt3& p = GetV(v).Co2d();
            const Pnt3 before = p;
            p = p + step;
            const auto turnsAFace = [&]() {
                for (int f : GetV(v).AdjF())
                    if (validFace(f) && m_FaceEx[f].Visited && mesh.Compute2DFaceNormal(f) * m_FstFaceNormalZ < 0)
                        return true;
                return false;
            };
            // p stands at before + step when the loop starts. Halving the step and taking it off
            // leaves half the move: a step of 8 ends at 4, then 2, then 1 from the old place,
            // until no visited face is turned.
            int halvings = 0;
            for (; halvings < 50 && turnsAFace(); ++halvings) {
                step = step * 0.5;
                p = p - step;
            }
            // Fifty halvings can leave a sliver turned by what remains of the step: the vertex then
            // stays where it was.
            if (halvings == 50 && turnsAFace()) {
                p = before;
                // The turn test computed normals with the vertex moved; they are computed again
                // for the place it has returned to.
                for (int f : GetV(v).AdjF())
                    if (validFace(f)) mesh.Compute2DFaceNormal(f);
            }
            // The move really made, not the one asked for: a vertex that was held back loses its
            // momentum as well.
            x.Dis = p - before;
            largestMove = std::max(largestMove, x.Dis.GetLength());
        }
        if (largestMove < 15 * m_Threshold) break;
    }
}

}  // namespace qorb
