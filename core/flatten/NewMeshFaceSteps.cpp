// Re-meshing: the single steps of tracing the polygons of a face crossed by cut lines, and the side
// of each line the vertices next to the split lines lie on.
#include <algorithm>
#include <cmath>

#include "core/flatten/CNewMesh.h"
#include "core/lines/C3DLine.h"
#include "core/lines/CSeamLine.h"
#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

namespace {

// Finds the successive points around the polygons into which cut lines divide a face, one step at
// a time, by the sharpest left turn or by nearness along an edge. The steps read facePoints and
// its used flags, which FillFacePoints must have filled first; they set no flag themselves, so
// marking points is left to the caller. DecideLineOrEdge weighs a cut line against an edge,
// SelectCline finds the next point on a line, and GetNextInterSectionInEdge the next point or
// corner on an edge. LabelLeftAndRightPts is a separate pass that follows the split lines and
// records the side of the vertices beside them.
constexpr double kTwoPi = 6.283185307179586;

bool HasLine(const _IntersectionPoint& p, int line) {
    return std::find(p.lines.begin(), p.lines.end(), line) != p.lines.end();
}

// The first line of a's list that b also has, -1 when none.
int FirstSharedLine(const cvector<int>& a, const _IntersectionPoint& b) {
    for (int l : a)
        if (HasLine(b, l)) return l;
    return -1;
}

}  // namespace

// Measures the turn at cur clockwise about n from the way back to prev: sharp left turns are
// small, straight on is pi, right turns lie above pi. With n up, prev (0,0) and cur (1,0), the
// point (1,1) gives pi/2, while (1,-1) has a negative cross product and gives 2 pi - pi/2 = 3
// pi/2.
double CNewMesh::TurningAngle(const Pnt3& n, const Pnt3& prev, const Pnt3& cur, const Pnt3& cand) {
    const double a = ComputeAngleOf2Vectors(prev - cur, cand - cur);
    return n.dotmultiple((cur - prev).Cross(cand - cur)) < 0 ? kTwoPi - a : a;
}

// Returns an index into the face's points, not an id. A bad face and an absent id both give -1,
// which callers use to tell mesh corners from line points.
int CNewMesh::FindPoint(int face, int id) const {
    if (face < 0 || unsigned(face) >= facePoints.size()) return -1;
    const cvector<_IntersectionPoint>& pts = facePoints[face].points;
    for (unsigned i = 0; i < pts.size(); ++i)
        if (pts[i].id == id) return int(i);
    return -1;
}

// Takes the normal from the order of the corners, so that "left" in the turning tests agrees with
// the way the corners run, whatever the stored normal says.
Pnt3 CNewMesh::TurnNormal(int face) const {
    const ZFace& F = GetF(face);
    const Pnt3 a = GetV(F.GetIndex(0)).Co3d();
    const Pnt3 n = (GetV(F.GetIndex(1)).Co3d() - a).Cross(GetV(F.GetIndex(2)).Co3d() - a);
    const double len = n.GetLength();
    // A face without area has no cross product to normalise; the stored normal avoids dividing by
    // zero.
    return len > 0 ? n / len : F.Normal();
}

bool CNewMesh::IsHeldCorner(int vertex) const { return !traceBorderCorners && GetV(vertex).IsOnBoundary(); }

// Ids below the vertex count are mesh vertices, and points of lines are numbered from there up. An
// id outside both ranges yields a default point, not an error.
Pnt3 CNewMesh::PositionOf(int id) const {
    if (id >= 0 && id < GetVSize()) return GetV(id).Co3d();
    if (id >= 0 && unsigned(id) < pointPositions.size()) return pointPositions[id];
    return Pnt3();
}

// ---- sides of the vertices next to split lines ----

void CNewMesh::LabelLeftAndRightPts(const CSeamLine& net) {
    // With no lines the sides of an earlier call stay as they were, since this returns before the
    // clear.
    if (net.GetCLineSize() == 0) return;
    vertexSides.clear();
    vertexSides.resize(unsigned(GetVSize()));
    const int count = int(net.GetCLineSize());
    cvector<int> groupA, groupB;
    for (int i = 0; i < count; ++i) {
        const int t = net.GetCLine(unsigned(i)).type;
        if (t == C3DLine::kSuper) groupA.push_back(i);
        if (t == C3DLine::kDart || t == C3DLine::kInnerDart || t == C3DLine::kTuck) groupB.push_back(i);
    }
    // Lines already labelled as part of a chain are marked here, so that a chain is not walked
    // again from another of its members.
    std::vector<char> done(unsigned(count), 0);
    auto labelChain = [&](const cvector<int>& chain, const cvector<int>& directions) {
        for (unsigned c = 0; c < chain.size(); ++c) {
            const int li = chain[c];
            // The direction flag swaps the two sides for a line, so that sides stay consistent
            // along a chain whose lines may run opposite ways.
            const bool flag = c < directions.size() && directions[c] != 0;
            const C3DLine& l = net.GetCLine(unsigned(li));
            const int n = std::min(l.GetedgesCount(), l.GetiptCount());
            for (int k = 0; k < n; ++k) {
                const int edge = l.Getedges(k);
                if (edge < 0 || edge >= GetESize()) continue;
                // The side is measured in the face the line crosses just before this edge: the
                // start face for the first edge, afterwards the face found from the previous edge
                // and this one.
                const int face = k == 0 ? l.Getcf(0) : mesh->GetEdgeIdByEdge(l.Getedges(k - 1), edge);
                if (face < 0 || face >= GetFSize()) continue;
                const Pnt3 nrm = GetF(face).Normal();
                const Pnt3 P = l.GetOneIPt(k);
                const Pnt3 Q = k == 0 ? l.Getcpt(0) : l.GetOneIPt(k - 1);
                cvector<Pnt3> collected;
                if (unsigned(face) < facePoints.size())
                    for (const _IntersectionPoint& p : facePoints[face].points)
                        if (p.edge == edge && p.line == li) collected.push_back(p.position);
                for (int e = 0; e < 2; ++e) {
                    const int V = GetE(edge).GetIndex(e);
                    if (V < 0 || V >= GetVSize()) continue;
                    const Pnt3 vp = GetV(V).Co3d();
                    // A line may cross one edge at several places, and a vertex takes its side
                    // from the nearest. With crossings 2 and 6 away from it, the pass at 6 finds 6
                    // - 2 > 0.001 and skips the vertex; the pass at 2 labels it.
                    if (collected.size() > 1) {
                        const double toP = (vp - P).GetLength();
                        bool between = false;
                        for (const Pnt3& c : collected)
                            if (toP - (vp - c).GetLength() > 0.001) between = true;
                        if (between) continue;
                    }
                    // H is positive for a vertex left of Q -> P about the face normal. That gives
                    // side 1, or side 2 when the flag is set; a vertex exactly on the line gets 2
                    // either way.
                    const double H = nrm.dotmultiple((P - Q).Cross(vp - P));
                    SetSide(li, (flag && H < 0) || (!flag && H > 0) ? 1 : 2, V);
                }
            }
        }
    };
    auto labelGroup = [&](const cvector<int>& group, int typeA, int typeB) {
        for (int li : group) {
            if (done[unsigned(li)]) continue;
            cvector<int> chain, directions;
            net.FindLinkedLine(chain, directions, li, typeA, typeB);
            // A line without links still needs labelling, so it becomes a chain of one in its own
            // direction.
            if (chain.empty()) {
                chain.push_back(li);
                directions.push_back(0);
            }
            for (int c : chain)
                if (c >= 0 && c < count) done[unsigned(c)] = 1;
            labelChain(chain, directions);
        }
    };
    labelGroup(groupA, C3DLine::kSuper, -1);
    labelGroup(groupB, C3DLine::kDart, C3DLine::kInnerDart);
}

// ---- single steps ----

int CNewMesh::SelectCline(int face, int prevId, int curId, int firstId, _IntersectionPoint& next, bool& noSideChoice) {
    next.id = -1;
    noSideChoice = false;
    const int ci = FindPoint(face, curId);
    if (ci < 0) return -1;
    const _FacePolygons& fp = facePoints[face];
    const _IntersectionPoint& cur = fp.points[ci];
    const int pi = FindPoint(face, prevId);
    const cvector<int> noLines;
    const cvector<int>& prevLines = pi >= 0 ? fp.points[pi].lines : noLines;
    const Pnt3 prevPos = pi >= 0 ? fp.points[pi].position : PositionOf(prevId);
    // The line arrived by. It is left out at first so that the walk turns off at a crossing, and
    // allowed again when nothing else is open.
    const int shared = FirstSharedLine(prevLines, cur);
    cvector<int> copies;
    GetCopiedIntersectPtIdx(face, cur, copies);

    struct Candidate {
        int index, line;
    };
    cvector<Candidate> cands;
    auto gather = [&](bool allLines) {
        for (int line : cur.lines) {
            if (!allLines && line == shared) continue;
            for (unsigned i = 0; i < fp.points.size(); ++i) {
                const _IntersectionPoint& p = fp.points[i];
                if (std::find(copies.begin(), copies.end(), p.id) != copies.end()) continue;
                const bool unused = i >= fp.used.size() || !fp.used[i];
                // The first point stays eligible although used, because reaching it again closes
                // the polygon.
                if (!unused && p.id != firstId) continue;
                if (!HasLine(p, line)) continue;
                // A point reached through two lines stands once, under the first.
                bool listed = false;
                for (const Candidate& c : cands) listed = listed || c.index == int(i);
                if (!listed) cands.push_back({int(i), line});
            }
        }
    };
    gather(false);
    if (cands.empty()) gather(true);
    if (cands.empty()) return -1;

    int best = -1;
    // FillFacePoints gives successive uncrossed points of a line successive ids, with the copies
    // in a higher block. From 12, with candidates 13 and 41, the step takes 13 and so stays in the
    // same block.
    if (cands.size() >= 2 && copies.size() == 1) {
        for (unsigned c = 0; c < cands.size() && best < 0; ++c)
            if (std::abs(fp.points[cands[c].index].id - cur.id) == 1) best = int(c);
        if (best < 0) return -1;
    } else if (cands.size() == 1) {
        best = 0;
    } else {
        const Pnt3 n = TurnNormal(fp.face >= 0 ? fp.face : face);
        double bestAngle = 0;
        for (unsigned c = 0; c < cands.size(); ++c) {
            const _IntersectionPoint& p = fp.points[cands[c].index];
            const double a = TurningAngle(n, prevPos, cur.position, p.position);
            // Smallest angle means sharpest left turn. Exact ties go to the later candidate; near
            // ties do so if it carries a side mark from 1 to 254.
            if (best < 0 || a <= bestAngle || (std::fabs(a - bestAngle) < 1e-6 && p.sideMark >= 1 && p.sideMark <= 254)) {
                best = int(c);
                bestAngle = a;
            }
        }
    }
    const _IntersectionPoint& chosen = fp.points[cands[best].index];
    next = chosen;
    int result = cands[best].line;
    if (chosen.sideMark == -1 || chosen.sideMark > 254 || cands.size() == 1) {
        noSideChoice = true;
        return result;
    }
    int other = -1;
    // Originals and copies share a position, so the angle cannot separate them; look for another
    // candidate at the same place.
    for (unsigned c = 0; c < cands.size() && other < 0; ++c)
        if (int(c) != best && (fp.points[cands[c].index].position - chosen.position).GetLength() <= 0.0001)
            other = int(c);
    if (other < 0) {
        noSideChoice = true;
        return result;
    }
    const _IntersectionPoint& twin = fp.points[cands[other].index];
    if (twin.line == -1) {
        noSideChoice = true;
        return result;
    }
    if (cur.sideMark == -1) return result;
    // On a shared line the walk should not change sides: going from mark 1 to a chosen point of
    // mark 2, it takes the twin instead.
    if (FirstSharedLine(cur.lines, chosen) != -1 && cur.sideMark != chosen.sideMark) {
        next = twin;
        result = cands[other].line;
        noSideChoice = true;
    }
    return result;
}

// Returns 1 to go on along a line and 0 to stay on the edge, by comparing the sharpest left turn
// each offers. A point on fewer than two lines, or a bad face or edge, gives 0.
int CNewMesh::DecideLineOrEdge(const _IntersectionPoint& point, int edge, int face, int prevId, int firstId) {
    if (point.lines.size() < 2) return 0;
    if (face < 0 || unsigned(face) >= facePoints.size() || edge < 0 || edge >= GetESize()) return 0;
    const _FacePolygons& fp = facePoints[face];
    const int pi = FindPoint(face, prevId);
    const cvector<int> noLines;
    const cvector<int>& prevLines = pi >= 0 ? fp.points[pi].lines : noLines;
    const Pnt3 prevPos = pi >= 0 ? fp.points[pi].position : PositionOf(prevId);
    const int fi = FindPoint(face, firstId);
    const bool firstOnEdge = fi >= 0 && fp.points[fi].edge == edge;
    auto coincident = [&](const Pnt3& p) { return (p - point.position).GetLength() <= 1e-6; };
    cvector<Pnt3> edgeCands;
    for (unsigned i = 0; i < fp.points.size(); ++i) {
        const _IntersectionPoint& p = fp.points[i];
        const bool unused = i >= fp.used.size() || !fp.used[i];
        if (unused && p.edge == edge && !coincident(p.position)) edgeCands.push_back(p.position);
    }
    const Pnt3 n = TurnNormal(fp.face >= 0 ? fp.face : face);
    const Pnt3 D = point.position - prevPos;
    const int e0 = GetE(edge).GetIndex(0), e1 = GetE(edge).GetIndex(1);
    // If the polygon began on this edge, its start is the closing target and counts even when
    // used; otherwise a corner that is not held stands for the end of the edge.
    if (firstOnEdge || firstId == e0 || firstId == e1) {
        edgeCands.push_back(firstOnEdge ? fp.points[fi].position : PositionOf(firstId));
    } else {
        const bool free0 = !IsHeldCorner(e0), free1 = !IsHeldCorner(e1);
        const Pnt3 p0 = GetV(e0).Co3d();
        if (free0)
            edgeCands.push_back(!free1 || n.dotmultiple(D.Cross(p0 - point.position)) > 0 ? p0 : GetV(e1).Co3d());
        else if (free1)
            edgeCands.push_back(GetV(e1).Co3d());
    }
    double edgeAngle = kTwoPi;
    for (const Pnt3& c : edgeCands) edgeAngle = std::min(edgeAngle, TurningAngle(n, prevPos, point.position, c));

    // The line arrived by offers no turn, so its points are left out of the line's angle.
    const int skip = FirstSharedLine(prevLines, point);
    auto onKeptLine = [&](const _IntersectionPoint& p) {
        for (int l : point.lines)
            if (l != skip && HasLine(p, l)) return true;
        return false;
    };
    double lineAngle = kTwoPi;
    for (unsigned i = 0; i < fp.points.size(); ++i) {
        const _IntersectionPoint& p = fp.points[i];
        const bool unused = i >= fp.used.size() || !fp.used[i];
        if (unused && !coincident(p.position) && onKeptLine(p))
            lineAngle = std::min(lineAngle, TurningAngle(n, prevPos, point.position, p.position));
    }
    if (fi >= 0 && !firstOnEdge && onKeptLine(fp.points[fi]))
        lineAngle = std::min(lineAngle, TurningAngle(n, prevPos, point.position, fp.points[fi].position));
    // Ties go to the line, including the case where neither side has a candidate and both angles
    // are still 2 pi.
    return lineAngle <= edgeAngle ? 1 : 0;
}

// Returns the id of the nearest open point with isPoint true, else a corner's vertex id with
// isPoint false. Failure is -1 with isPoint true, so test the id before the flag.
int CNewMesh::GetNextInterSectionInEdge(int face, int edge, int prevId, Pnt3 prevPos, int curId, Pnt3 curPos,
                                        bool& isPoint, bool otherSide) {
    isPoint = true;
    if (face < 0 || unsigned(face) >= facePoints.size() || edge < 0 || edge >= GetESize()) return -1;
    const _FacePolygons& fp = facePoints[face];
    // The polygon lies to the left of its walk about the normal the corners run counter-clockwise
    // about, so the walk goes on along the edge to the left of prev -> cur.
    const Pnt3 n = TurnNormal(fp.face >= 0 ? fp.face : face);
    // Positive to the left of prev -> cur. Measuring from prevPos instead of curPos leaves the
    // value unchanged, as the difference is parallel to the walk.
    auto G = [&](const Pnt3& p) { return n.dotmultiple((curPos - prevPos).Cross(p - prevPos)); };
    const int e0 = GetE(edge).GetIndex(0), e1 = GetE(edge).GetIndex(1);
    // Starting from the edge's length rejects points that far away or farther.
    double best = (GetV(e1).Co3d() - GetV(e0).Co3d()).GetLength();
    int found = -1;
    for (unsigned i = 0; i < fp.points.size(); ++i) {
        const _IntersectionPoint& p = fp.points[i];
        const bool unused = i >= fp.used.size() || !fp.used[i];
        if (!unused || p.edge != edge || p.id == prevId || p.id == curId) continue;
        const double g = G(p.position);
        if (otherSide ? !(g < 0) : !(g > 0)) continue;
        const double d = (p.position - curPos).GetLength();
        if (d < best) {
            best = d;
            found = p.id;
        }
    }
    if (found >= 0) return found;
    isPoint = false;
    // Corners are tried on the left first, whatever otherSide says; failing that, the first corner
    // not held is taken.
    for (int v : {e0, e1})
        if (!IsHeldCorner(v) && G(GetV(v).Co3d()) > 0) return v;
    for (int v : {e0, e1})
        if (!IsHeldCorner(v)) return v;
    isPoint = true;
    return -1;
}

}  // namespace qorb
