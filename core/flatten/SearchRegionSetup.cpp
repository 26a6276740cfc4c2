// Region search: binding and sizing the tables, resetting them for a search, repairing the lines
// before one, the side tests and the walk along a line.
#include <cmath>

#include "core/flatten/CSearchRegion.h"
#include "core/lines/C3DLine.h"
#include "core/lines/CSeamLine.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

namespace {

constexpr double kSameSq = 1e-8;  // squared distance under which two points of a line coincide

double Dist2(const Pnt3& a, const Pnt3& b) { return (a - b).SquareMagnitude(); }

// The smaller size is used because the callers read both arrays with the same index, so a line
// whose lists differ in length is cut to the shared part.
int CrossingCount(const C3DLine& l) { return int(l.ipts.size() < l.edges.size() ? l.ipts.size() : l.edges.size()); }

// Point i of a line: 0 the start, 1..n the crossings, n + 1 the end.
const Pnt3& LinePoint(const C3DLine& l, int i, int n) {
    // An index out of range is clamped to the nearer end, and the result refers into the line, so
    // it changes when the line is edited.
    if (i <= 0) return l.cpt[0];
    if (i > n) return l.cpt[1];
    return l.ipts[i - 1];
}

// The face of the stretch from point i to point i + 1.
int StretchFace(const C3DLine& l, int i, int n) {
    // A line with n crossings has n + 1 stretches. With n = 3, stretch 0 lies in cf[0], 1 in
    // ifs[0], 2 in ifs[1] and 3 in cf[1]. A list of inner faces that is too short gives -1.
    if (i <= 0 || n == 0) return l.cf[0];
    if (i >= n) return l.cf[1];
    return unsigned(i - 1) < l.ifs.size() ? l.ifs[i - 1] : -1;
}

// Where the plane through p that holds the direction d and is perpendicular to the plane spanned by d
// and the edge meets the edge a-b: the crossing of the two ends' sides, or the nearer end.
Pnt3 PlaneCrossing(const Pnt3& p, const Pnt3& d, const Pnt3& a, const Pnt3& b, bool onlyOpposite, bool& moved) {
    const Pnt3 e = b - a;
    // The double cross product is the part of the edge that is perpendicular to d, so s0 and s1
    // are signed distances of the two ends from the plane.
    const Pnt3 w = d.Cross(e.Cross(d)).Normalize();
    const double s0 = w.dotmultiple(a - p), s1 = w.dotmultiple(b - p);
    moved = true;
    // Linear interpolation between the distances: s0 = -1 and s1 = 3 give -1 / -4 = 0.25, a
    // quarter of the way from a to b. Unless onlyOpposite is set, a product of 1e-6 or less goes
    // to the nearer end instead.
    if (s0 * s1 < 0 && (onlyOpposite || std::fabs(s0 * s1) > 1e-6)) return a + e * (s0 / (s0 - s1));
    // With onlyOpposite the edge must really cross the plane. Otherwise p comes back with moved
    // false, and the caller has to keep its old crossing.
    if (onlyOpposite) {
        moved = false;
        return p;
    }
    return std::fabs(s0) <= std::fabs(s1) ? a : b;
}

}  // namespace

CSearchRegion::CSearchRegion(CToyMesh* mesh_, CSeamLine* network_, int layer_)
    : mesh(mesh_), network(network_), layer(layer_) {
    if (mesh) {
        edgeInfo.resize(unsigned(mesh->GetESize()));
        faceLines.resize(unsigned(mesh->GetFSize()));
    }
    if (network) lineInfo.resize(network->GetCLineSize());
}

// ---- shared helpers ----

bool CSearchRegion::IsLine(int line) const { return network && line >= 0 && unsigned(line) < network->GetCLineSize(); }

bool CSearchRegion::IsFace(int face) const { return mesh && face >= 0 && face < mesh->GetFSize(); }

bool CSearchRegion::IsBorderEdge(int edge) const { return mesh->GetE(edge).GetAdjFCount() < 2; }

Pnt3 CSearchRegion::FaceNormal(int face) const { return IsFace(face) ? mesh->GetF(face).Normal() : Pnt3(); }

const Pnt3& CSearchRegion::VertexPos(int v) const { return mesh->GetV(v).Co3d(); }

// Boundary lines count whatever their layer. Other lines must be on the layer of this search, and
// darts and tucks are left out in either case.
bool CSearchRegion::Counts(int line) const {
    if (!IsLine(line)) return false;
    const C3DLine& l = network->GetCLine(unsigned(line));
    return (l.layer == layer || l.type == C3DLine::kBoundary) && l.type != C3DLine::kDart &&
           l.type != C3DLine::kTuck;
}

// Bad arguments give an empty list, so callers can loop over the result without a test. It is
// static because a reference is returned.
const cvector<int>& CSearchRegion::Links(int line, int end) const {
    static const cvector<int> none;
    if (!network || end < 0 || end > 1 || line < 0 || unsigned(line) >= network->cptLinks[end].size()) return none;
    return network->cptLinks[end][line];
}

void CSearchRegion::Select(int line) {
    _LineSearchInfo& info = lineInfo[line];
    // The order number is given only on the first selection, so selecting a line again keeps its
    // place. After Unselect it gets a new, higher number, as the counter does not step back.
    if (!info.selected) info.order = orderCounter++;
    info.selected = true;
}

void CSearchRegion::Unselect(int line) {
    // This has to run first, while the line is still marked as selected and still has its order
    // number.
    AdjustInfoOfSelCline(line);
    lineInfo[line].selected = false;
    lineInfo[line].order = -1;
}

// Gives the distances from p to the two ends as fractions of the edge length. On an edge of length
// 4, a point 1 away from the first end gives 0.25 and 0.75. An edge without length gives 0 for
// both.
void CSearchRegion::RelativePosition(int edge, const Pnt3& p, double& r0, double& r1) const {
    const ZEdge& e = mesh->GetE(edge);
    const Pnt3& a = VertexPos(e.GetIndex(0));
    const Pnt3& b = VertexPos(e.GetIndex(1));
    const double len = (b - a).GetLength();
    r0 = len > 0 ? (a - p).GetLength() / len : 0;
    r1 = len > 0 ? (b - p).GetLength() / len : 0;
}

// ---- mesh and network queries ----

int CSearchRegion::GetFaceNumLinkingToVertex(int v) const { return mesh->GetV(v).GetAdjFSize(); }
int CSearchRegion::GetFaceIdLinkingToVertex(int v, int k) const { return mesh->GetV(v).AdjF(k); }
int CSearchRegion::GetEdgeNumLinkingToVertex(int v) const { return mesh->GetV(v).GetAdjESize(); }
int CSearchRegion::GetEdgeIdLinkingToVertex(int v, int k) const { return mesh->GetV(v).AdjE(k); }

int CSearchRegion::GetClineNumLinkingToSelCline(int line, int end) {
    int count = 0;
    for (int other : Links(line, end))
        if (other >= 0 && unsigned(other) < lineInfo.size() && lineInfo[other].selected) ++count;
    return count;
}

// The id is returned only when exactly one selected line is linked at that end. None and several
// both give -1, so GetClineNumLinkingToSelCline is needed to tell them apart.
int CSearchRegion::GetClineIdLinkingToSelCline(int line, int end) {
    int found = -1, count = 0;
    for (int other : Links(line, end))
        if (other >= 0 && unsigned(other) < lineInfo.size() && lineInfo[other].selected) {
            found = other;
            ++count;
        }
    return count == 1 ? found : -1;
}

// ---- side tests ----

int CSearchRegion::CheckPointInWhichSideOfLine(int face, Pnt3 p0, Pnt3 p1, Pnt3 q) {
    Pnt3 d = p1 - p0;
    // Scaling a very short direction does not change the sign of the result, it only keeps the
    // products away from tiny values. Coincident points still give zero and so -1.
    if (d.SquareMagnitude() < 1e-12) d *= 5000;
    const Pnt3 n = FaceNormal(face);
    return (q - p0).dotmultiple(n.Cross(d)) > 0 ? 1 : -1;
}

int CSearchRegion::CheckPointInWhichSideOfLineForSpecialCase(int face, Pnt3 p0, Pnt3 p1, Pnt3 q) {
    const Pnt3 d = p1 - p0;
    // Points closer than 0.0001 have no usable direction, so the answer is fixed at -1.
    if (d.SquareMagnitude() < 1e-8) return -1;
    const Pnt3 n = FaceNormal(face);
    // Normalizing turns the product into a real distance: q must lie more than 0.0001 to the left
    // to give 1, so points almost on the line count as -1.
    return n.Cross(d).Normalize().dotmultiple(q - p0) > 0.0001 ? 1 : -1;
}

// ---- walking along a line ----

Pnt3 CSearchRegion::GetNextAdjPtOfBoundline(int line, int position, int direction, int& face) {
    // position is the index of a crossing, and a negative one starts from an end of the line. For
    // an invalid line, face is left unchanged.
    if (!IsLine(line)) return Pnt3();
    const C3DLine& l = network->GetCLine(unsigned(line));
    const int n = CrossingCount(l);
    const bool forward = direction == 1;
    // Without crossings the answer is simply the far end in the walking direction. A position at
    // or past the last crossing gives the end point in either direction.
    if (position < 0) {
        if (n == 0) {
            face = l.cf[0];
            return forward ? l.cpt[1] : l.cpt[0];
        }
    } else if (position >= n) {
        face = l.cf[1];
        return l.cpt[1];
    }
    // Converts to the numbering of LinePoint. With n = 3, position 1 becomes point 2, while -1
    // becomes point 0 going forward and point 4 going backward.
    const int r = position < 0 ? (forward ? 0 : n + 1) : position + 1;
    const Pnt3& ref = LinePoint(l, r, n);
    // The next point in a direction that does not coincide with the reference, and its stretch.
    auto step = [&](bool fwd, int& at) {
        at = r;
        do {
            // The loop stops at an end point even if that coincides with the reference, which is
            // why the mirror case below exists. The clamps matter when the step starts at an end
            // and leaves the line.
            at += fwd ? 1 : -1;
        } while (at > 0 && at <= n && Dist2(LinePoint(l, at, n), ref) <= kSameSq);
        if (at < 0) at = 0;
        if (at > n + 1) at = n + 1;
    };
    int at = r;
    step(forward, at);
    // Stretch i runs from point i to i + 1, so the one just before the found point is at - 1 going
    // forward and at going backward.
    face = forward ? StretchFace(l, at - 1, n) : StretchFace(l, at, n);
    const Pnt3& result = LinePoint(l, at, n);
    const bool atEnd = forward ? at == n + 1 : at == 0;
    // An end point on top of the reference gives no direction: mirror the point on the other side.
    if (atEnd && Dist2(result, ref) <= kSameSq && (forward ? r != 1 : r != n)) {
        int back = r;
        step(!forward, back);
        // The result is then not a point of the line but one that continues its direction:
        // reference (2,0,0) and back point (0,0,0) give (4,0,0). The test above skips this when
        // the only point on the other side is the opposite end.
        return ref * 2.0 - LinePoint(l, back, n);
    }
    return result;
}

// Takes the first usable stretch and tells on which side of it a vertex of the crossed edge lies:
// 1 for the right, -1 for the left, seen against the face normal. This sign is opposite to that of
// CheckPointInWhichSideOfLine. 0 means that no stretch could decide.
int CSearchRegion::GetDirectionOfBoundaryline(const C3DLine& l) const {
    const int n = CrossingCount(l);
    if (n == 0) return 0;
    for (int i = 0; i <= n; ++i) {
        const Pnt3& A = LinePoint(l, i, n);
        const Pnt3& B = LinePoint(l, i + 1, n);
        if (Dist2(A, B) < kSameSq) continue;
        const int F = StretchFace(l, i, n);
        // A stretch uses the edge crossed at its far point. The last one ends at no crossing, so
        // it uses the edge it starts from.
        const int g = l.edges[i < n ? i : n - 1];
        if (!IsFace(F) || g < 0 || g >= mesh->GetESize()) continue;
        const ZEdge& e = mesh->GetE(g);
        Pnt3 V = VertexPos(e.GetIndex(0));
        if (Dist2(V, B) < kSameSq) V = VertexPos(e.GetIndex(1));
        const Pnt3 ab = B - A;
        // Cross product length over base length is the distance of V from the stretch. Near zero
        // the sign would be rounding noise, so the next stretch is tried.
        if ((V - A).Cross(ab).GetLength() / ab.GetLength() < 1e-6) continue;
        return FaceNormal(F).dotmultiple((V - A).Cross(ab)) >= 0 ? 1 : -1;
    }
    return 0;
}

// ---- resetting the tables ----

void CSearchRegion::InitializeMultipleSearchInfo() {
    if (!network) return;
    const unsigned n = network->GetCLineSize();
    // These two tables only grow and keep their old values, so they carry over from one search to
    // the next. InitializeMultipleSearch does not touch them.
    if (lineUsage.size() < n) lineUsage.resize(n, 0);
    if (lineDirection.size() < n) lineDirection.resize(n, 0);
}

void CSearchRegion::InitializeMultipleSearch() {
    if (!mesh || !network) return;
    // Cleared before resizing so that old entries get the fresh value too, not just added ones.
    vertexLabels.clear();
    vertexLabels.resize(unsigned(mesh->GetVSize()), kUndecided);
    faceInside.clear();
    faceInside.resize(unsigned(mesh->GetFSize()), false);
    orderCounter = 0;
    // The mesh or the network may have grown since construction.
    edgeInfo.resize(unsigned(mesh->GetESize()));
    faceLines.resize(unsigned(mesh->GetFSize()));
    lineInfo.resize(network->GetCLineSize());
    for (_EdgeCrossInfo& e : edgeInfo) {
        e.lines.resetsize();
        e.processed = false;
        e.t0 = e.t1 = 1.0;
    }
    for (_IdListPair& f : faceLines) {
        f.lines.resetsize();
        f.codes.resetsize();
    }
    candidateEdges.clear();
    candidateEdges.reserve(65536);
    const int lines = int(network->GetCLineSize());
    for (int i = 0; i < lines; ++i) {
        C3DLine& l = network->GetCLine(unsigned(i));
        // This changes the line in the network itself, and comes before the Counts test so that
        // lines of other layers are turned back as well.
        if (l.type == C3DLine::kSuper) l.type = C3DLine::kCuttingLine;
        if (!Counts(i)) continue;
        for (int e : l.edges)
            if (e >= 0 && unsigned(e) < edgeInfo.size()) edgeInfo[e].lines.push_back(i);
        // lines and codes run in parallel: 0 for the face a line starts in, 1 for the one it ends
        // in, 2 for one it passes through. With cf = {4, 9} and ifs = {6}, face 4 gets 0, face 9
        // gets 1 and face 6 gets 2.
        auto touch = [&](int f, int code) {
            if (!IsFace(f)) return;
            faceLines[f].lines.push_back(i);
            faceLines[f].codes.push_back(code);
        };
        touch(l.cf[0], 0);
        // A line that starts and ends in one face is entered there once, with code 0.
        if (l.cf[1] != l.cf[0]) touch(l.cf[1], 1);
        for (int f : l.ifs)
            if (!l.IsStartOrEndFace(f)) touch(f, 2);
    }
    for (_LineSearchInfo& info : lineInfo) {
        info.selected = info.visited = false;
        info.useCount = 0;
        info.spare = -1;
        info.direction = 0;
        info.loopId = -1;
        info.order = -1;
    }
    superChain.resetsize();
    innerDarts.resetsize();
}

// ---- repairing the lines ----

void CSearchRegion::PreProcess() {
    // Edits the network's lines in place. The first step also appends to edgeInfo by edge index,
    // so that table must already cover the mesh. Crossings on vertices come last because the
    // second step moves crossings too.
    if (!mesh || !network) return;
    const int lines = int(network->GetCLineSize());
    auto validEdge = [&](int e) { return e >= 0 && e < mesh->GetESize(); };
    auto edgeEnds = [&](int g, Pnt3& a, Pnt3& b) {
        a = VertexPos(mesh->GetE(g).GetIndex(0));
        b = VertexPos(mesh->GetE(g).GetIndex(1));
    };

    // 1. Consecutive crossed edges without a common face: the edge between them was jumped.
    for (int i = 0; i < lines; ++i) {
        C3DLine& l = network->GetCLine(unsigned(i));
        if (l.type == C3DLine::kBoundary) continue;
        // The count is read again in each round because an insertion lengthens the line. The next
        // round then checks the new edge against the one after it.
        for (int k = 0; k + 1 < CrossingCount(l); ++k) {
            const int ek = l.edges[k], en = l.edges[k + 1];
            if (!validEdge(ek) || !validEdge(en) || mesh->GetEdgeIdByEdge(ek, en) != -1) continue;
            int g = -1, nextFace = -1;
            for (int a = 0; a < 2 && g == -1; ++a)
                for (int b = 0; b < 2 && g == -1; ++b) {
                    // Tries the faces on both sides of the two edges and takes the first pair that
                    // shares an edge. That edge is the one jumped, and fb is the face entered
                    // after it.
                    const int fa = mesh->GetE(ek).GetFIdx(a), fb = mesh->GetE(en).GetFIdx(b);
                    if (!IsFace(fa) || !IsFace(fb) || fa == fb) continue;
                    const int shared = mesh->GetSharedEdgeOf2Faces(fa, fb);
                    if (shared != -1) {
                        g = shared;
                        nextFace = fb;
                    }
                }
            if (g == -1) continue;
            Pnt3 a, b;
            edgeEnds(g, a, b);
            bool moved;
            // Without onlyOpposite the result always lies on the edge a-b, so moved need not be
            // looked at.
            const Pnt3 p = PlaneCrossing(l.ipts[k], l.ipts[k + 1] - l.ipts[k], a, b, false, moved);
            // Edge, point and face go in together to keep the arrays in step. For k = 0, edges {A,
            // B} become {A, g, B}; ifs[0] stays the face between A and g, and ifs[1] becomes the
            // face between g and B.
            l.edges.insert(l.edges.begin() + (k + 1), g);
            l.ipts.insert(l.ipts.begin() + (k + 1), p);
            const unsigned at = unsigned(k + 1) < l.ifs.size() ? unsigned(k + 1) : l.ifs.size();
            l.ifs.insert(l.ifs.begin() + at, nextFace);
            edgeInfo[g].lines.push_back(i);
        }
    }

    // 2. Line ends sitting on an inner edge: moved a little into their face, with the lines meeting
    // them there.
    auto recrossing = [&](C3DLine& l, bool atStart) {
        const int n = CrossingCount(l);
        if (n == 0) return;
        // Only the crossing next to the moved end is cut again, so that it lies on the straight
        // way from that end to the following point. If the edge does not cross that way, the
        // crossing stays.
        const int k = atStart ? 0 : n - 1;
        const int g = l.edges[k];
        if (!validEdge(g)) return;
        const Pnt3& end = atStart ? l.cpt[0] : l.cpt[1];
        const Pnt3& next = atStart ? (n > 1 ? l.ipts[1] : l.cpt[1]) : (n > 1 ? l.ipts[n - 2] : l.cpt[0]);
        Pnt3 a, b;
        edgeEnds(g, a, b);
        bool moved;
        const Pnt3 p = PlaneCrossing(end, next - end, a, b, true, moved);
        if (moved) l.ipts[k] = p;
    };
    for (int i = 0; i < lines; ++i) {
        C3DLine& l = network->GetCLine(unsigned(i));
        if (l.type == C3DLine::kBoundary) continue;
        for (int end = 0; end < 2; ++end) {
            const int n = CrossingCount(l);
            if (n == 0) break;
            bool borderLinked = false;
            for (int o : Links(i, end))
                if (IsLine(o) && network->GetCLine(unsigned(o)).type == C3DLine::kBoundary) borderLinked = true;
            // An end shared with a boundary line has to stay on the border, so it is not moved.
            if (borderLinked) continue;
            const int k = end == 0 ? 0 : n - 1;
            const int g = l.edges[k];
            const int F = l.cf[end];
            if (!validEdge(g) || !IsFace(F) || IsBorderEdge(g)) continue;
            // A copy, since the end is overwritten below while the linked lines are still compared
            // with the old position.
            const Pnt3 old = l.cpt[end];
            if ((old - l.ipts[k]).GetLength() > 0.001) continue;
            const int third = mesh->GetVertIdOf2AdjFaces(F, g);
            if (third < 0) continue;
            Pnt3 e0, e1;
            edgeEnds(g, e0, e1);
            const Pnt3 c = VertexPos(third);
            const Pnt3& x = l.ipts[k];
            Pnt3 moved;
            if ((x - e0).GetLength() > 0.1 && (x - e1).GetLength() > 0.1) {
                Pnt3 dir = FaceNormal(F).Cross(e1 - e0).Normalize();
                // The cross product may point out of the face, depending on the vertex order of
                // the edge, so it is turned towards the third vertex.
                if (dir.dotmultiple(c - x) < 0) dir = dir * -1.0;
                moved = x + dir * 0.05;
            } else if ((x - e0).GetLength() <= 0.1) {
                // Close to a vertex a perpendicular shift could leave the face. The sum of the two
                // unit directions halves the corner angle instead; at a right angle the end moves
                // about 0.035.
                moved = e0 + ((e1 - e0).Normalize() + (c - e0).Normalize()) * 0.025;
            } else {
                moved = e1 + ((e0 - e1).Normalize() + (c - e1).Normalize()) * 0.025;
            }
            l.cpt[end] = moved;
            recrossing(l, end == 0);
            for (int o : Links(i, end)) {
                if (!IsLine(o) || o == i) continue;
                C3DLine& m = network->GetCLine(unsigned(o));
                // Picks which end of the linked line met the old point. If its start is not within
                // 0.005, the other end is taken without a further test.
                const bool start = (m.cpt[0] - old).GetLength() < 0.005;
                m.cpt[start ? 0 : 1] = moved;
                recrossing(m, start);
            }
        }
    }

    // 3. Crossings on top of a vertex: moved along the edge, off the vertex.
    for (int i = 0; i < lines; ++i) {
        C3DLine& l = network->GetCLine(unsigned(i));
        if (l.type == C3DLine::kBoundary) continue;
        for (int k = 0; k < CrossingCount(l); ++k) {
            if (!validEdge(l.edges[k])) continue;
            Pnt3 a, b;
            edgeEnds(l.edges[k], a, b);
            // The crossing ends up 0.001 from the vertex, still on the edge: on an edge from x = 0
            // to x = 10, a crossing at 0.0004 goes to 0.001.
            if ((l.ipts[k] - a).GetLength() < 0.001)
                l.ipts[k] = a + (b - a).Normalize() * 0.001;
            else if ((l.ipts[k] - b).GetLength() < 0.001)
                l.ipts[k] = b + (a - b).Normalize() * 0.001;
        }
    }
}

}  // namespace qorb
