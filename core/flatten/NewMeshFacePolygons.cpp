// Re-meshing: tracing, face by face, the closed polygons bounded by face edges and pieces of the cut
// lines, each split point taken in the copy that belongs to the polygon's side.
#include <algorithm>
#include <cmath>

#include "core/flatten/CNewMesh.h"
#include "core/lines/C3DLine.h"
#include "core/lines/CSeamLine.h"
#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

namespace {

// Radians in a full turn. ExchangeIntersectionInfo uses it to turn an unsigned angle into one
// measured all the way round.
constexpr double kTwoPi = 6.283185307179586;

bool Contains(const cvector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

// Edge k runs from corner k to corner (k + 1) % 3, so k = 2 gives the edge from corner 2 back to
// corner 0. Callers test for a negative result before they use it as an edge index.
int CNewMesh::FaceEdge(int face, int k) const {
    const ZFace& F = GetF(face);
    return mesh->GetEdgeIdBy2Pts(F.GetIndex(k), F.GetIndex((k + 1) % 3));
}

// The inverse of FaceEdge: the corner at which the edge starts in the face's own order, or -1 when
// none of the three edges matches. The tracers take that corner as the reference vertex for
// choosing a side.
int CNewMesh::FaceEdgeStart(int face, int edge) const {
    for (int k = 0; k < 3; ++k)
        if (FaceEdge(face, k) == edge) return k;
    return -1;
}

// ---- copies ----

int CNewMesh::ExchangeIntersectionInfo(int vertex, const CSeamLine& net, const _Polygon& polygon,
                                       _IntersectionPoint& point, int& index, int face) {
    // The result has three values: 0 keeps the point as it is, 1 means point.id and index now name
    // another copy, and -1 means no side could be decided. A mark of -1 or from 255 up takes no
    // part in the exchange.
    if (point.sideMark == -1 || point.sideMark >= 255) return 0;
    if (face < 0 || unsigned(face) >= facePoints.size()) return -1;
    const _FacePolygons& fp = facePoints[face];
    int line = point.line;
    if (line == -1) {
        // On along the lines from the polygon's last id until a point names its line; bounded by the
        // face's point count, the side stays undecided when none does.
        if (polygon.ids.empty()) return -1;
        // With a single traced id there is no previous point, and -1 says so to SelectCline.
        int prev = polygon.ids.size() >= 2 ? polygon.ids[polygon.ids.size() - 2] : -1;
        int cur = polygon.ids.back();
        const int first = polygon.ids.front();
        for (unsigned step = 0; step < fp.points.size() && line == -1; ++step) {
            _IntersectionPoint next;
            bool noChoice = false;
            SelectCline(face, prev, cur, first, next, noChoice);
            if (next.id == -1) return -1;
            line = next.line;
            prev = cur;
            cur = next.id;
        }
        if (line == -1) return -1;
    }
    if (line < 0 || unsigned(line) >= net.GetCLineSize()) return -1;
    const C3DLine& l = net.GetCLine(unsigned(line));
    const int V = GetVSize();
    // The side is read relative to a reference vertex. That is the caller's vertex, unless the
    // count of polygon ids already on this point's edge shows that the other end of the edge is
    // meant.
    int ref = vertex;
    if (point.edge >= 0 && point.edge < GetESize()) {
        int count = 0;
        for (int id : polygon.ids) {
            const int at = FindPoint(face, id);
            if (at >= 0 && fp.points[at].edge == point.edge) ++count;
        }
        const bool firstIsPoint = !polygon.ids.empty() && polygon.ids.front() >= V;
        const bool firstIsVertex = !polygon.ids.empty() && polygon.ids.front() < V;
        // The point itself is not yet in the polygon, so count covers earlier ids only. A polygon
        // that starts at a split point and already holds two points of this edge has count 2 and
        // takes the other end as reference. One that starts at a mesh vertex needs an odd count, a
        // kSuper line and the vertex among its ids.
        if ((firstIsPoint && count >= 2 && count % 2 == 0) ||
            (firstIsVertex && l.type == C3DLine::kSuper && count % 2 == 1 && Contains(polygon.ids, vertex)))
            ref = GetE(point.edge).Other(vertex);
    }
    int side = GetSide(line, ref);
    // A record may stand for a face other than its own index. fp.face wins when it is not
    // negative, and the record number is the face otherwise.
    const ZFace& F = GetF(fp.face >= 0 ? fp.face : face);
    if (side == -1 && l.GetedgesCount() == 0) {
        // A line crossing no edge: the side recorded for a special line linked to it that crosses
        // an edge of the reference vertex in this face.
        cvector<int> linked;
        net.GetAllSpecialLineLinkedIdxes(line, linked, -1);
        // Stops at the first linked line that yields a side; the order of the linked list
        // therefore matters when several would.
        for (unsigned i = 0; i < linked.size() && side == -1; ++i) {
            if (linked[i] < 0 || unsigned(linked[i]) >= net.GetCLineSize()) continue;
            const C3DLine& o = net.GetCLine(unsigned(linked[i]));
            bool crosses = false;
            for (int k = 0; k < 3 && !crosses; ++k) {
                const int e = FaceEdge(fp.face >= 0 ? fp.face : face, k);
                // An edge counts only if the reference vertex is one of its ends, because the side
                // is asked for that vertex.
                if (e < 0 || (GetE(e).GetIndex(0) != ref && GetE(e).GetIndex(1) != ref)) continue;
                for (int j = 0; j < o.GetedgesCount() && !crosses; ++j) crosses = o.Getedges(j) == e;
            }
            if (crosses) side = GetSide(linked[i], ref);
        }
    }
    if (side == -1 && ref >= 0 && ref < V) {
        // The side of the corner that lies next to the reference vertex across the point.
        const Pnt3 r = GetV(ref).Co3d();
        // The corner is matched by position within 0.0001 and not by id, so a reference with
        // another id at the same place still finds its corner. With no match the side stays
        // undecided.
        int at = -1;
        for (int k = 0; k < 3 && at < 0; ++k)
            if ((GetV(F.GetIndex(k)).Co3d() - r).GetLength() <= 0.0001) at = k;
        if (at >= 0) {
            // Measured the other way round from the turns of the walk: clockwise about the normal the
            // corners run counter-clockwise about, which gives the corner on the reference's side.
            const Pnt3 n = -1 * TurnNormal(fp.face >= 0 ? fp.face : face);
            int best = -1;
            // Starts above a full turn, so the first corner compared is taken whatever its angle.
            double bestAngle = kTwoPi + 1;
            for (int j = 1; j <= 2; ++j) {
                const int c = F.GetIndex((at + j) % 3);
                const Pnt3 cp = GetV(c).Co3d();
                double a = ComputeAngleOf2Vectors(r - point.position, cp - point.position);
                // The angle between two vectors does not tell which way it turns. Where the cross
                // product points against n it is replaced by the rest of the turn, so 2.0 becomes
                // about 4.28, and the two corners can be compared in one turning direction.
                if (n.dotmultiple((point.position - r).Cross(cp - point.position)) < 0) a = kTwoPi - a;
                if (a < bestAngle) {
                    bestAngle = a;
                    best = c;
                }
            }
            if (best >= 0) side = GetSide(line, best);
        }
    }
    // Undecided after all three attempts. TakeTracePoint reacts by setting the record's mark to
    // -1, which makes later calls for it return early with 0.
    if (side == -1) return -1;
    if (side == point.sideMark) return 0;
    // The record of the wanted side among the point's ids: its original for side 1, its first copy
    // for side 2, or, where a point has more copies (a crossing), the next of that side that is free.
    if (duplicatedOriginals.size() != duplicateFirstCopies.size()) return 0;
    cvector<int> ids;
    GetCopiedIntersectPtIdx(face, point, ids);
    int replacement = -1, r = -1;
    for (int id : ids) {
        if (id == point.id) continue;
        const int at = FindPoint(face, id);
        if (at < 0 || fp.points[at].sideMark != side) continue;
        const bool unused = unsigned(at) >= fp.used.size() || !fp.used[at];
        // A copy already used is accepted in one case, when it is the polygon's first id. Choosing
        // it lets TakeTracePoint see a repeated id and close the polygon; refusing it would miss
        // that closure.
        if (!unused && !(!polygon.ids.empty() && polygon.ids.front() == id)) continue;
        replacement = id;
        r = at;
        break;
    }
    // No fitting copy: index and point are left untouched and the caller goes on with the point it
    // had.
    if (replacement < 0) return 0;
    // Both must change together, since the caller marks the record at index as used but adds
    // point.id to the polygon. The other fields of point still come from the copy passed in.
    index = r;
    point.id = replacement;
    return 1;
}

// For a point that lies on exactly one line, of type kDart, kInnerDart or kTuck, and at one end of
// it, finds the opposite copy of the polygon's second-to-last id. Each false return leaves
// counterpart at -1, including when that id has no entry among the copies.
bool CNewMesh::HandleEndPtOnDart(const _Polygon& polygon, const CSeamLine& net, int face, int pointId,
                                 int& counterpart) {
    counterpart = -1;
    const int at = FindPoint(face, pointId);
    if (at < 0) return false;
    const _IntersectionPoint& p = facePoints[face].points[at];
    if (p.lines.size() >= 2 || p.lines.empty()) return false;
    if (p.lines[0] < 0 || unsigned(p.lines[0]) >= net.GetCLineSize()) return false;
    const C3DLine& l = net.GetCLine(unsigned(p.lines[0]));
    if (l.type != C3DLine::kDart && l.type != C3DLine::kInnerDart && l.type != C3DLine::kTuck) return false;
    // Both distances must exceed the tolerance for the point to be refused, so lying at either end
    // is enough.
    if ((p.position - l.Getcpt(0)).GetLength() > 0.0001 && (p.position - l.Getcpt(1)).GetLength() > 0.0001)
        return false;
    if (polygon.ids.size() < 2) return false;
    const int before = FindPoint(face, polygon.ids[polygon.ids.size() - 2]);
    if (before < 0) return false;
    const _IntersectionPoint& q = facePoints[face].points[before];
    // The two lists are parallel: entry i of one belongs to entry i of the other. With different
    // lengths an index found in one could not be used in the other.
    if (duplicatedOriginals.size() != duplicateFirstCopies.size()) return false;
    // A point marked 1 is looked up as an original and gives its first copy; any other mark is
    // looked up as a first copy and gives its original.
    if (q.sideMark == 1) {
        const int at = OriginalEntry(q.id);
        if (at >= 0) counterpart = duplicateFirstCopies[at];
    } else {
        const int at = FirstCopyEntry(q.id);
        if (at >= 0) counterpart = duplicatedOriginals[at];
    }
    return counterpart != -1;
}

// ---- tracing ----

// The latest traced point before the last that lies apart from it (else the first), which gives the
// edge step its direction of travel.
Pnt3 CNewMesh::EarlierTracePosition(const cvector<int>& ids, const Pnt3& lastPos) const {
    // Ids at the same place as the last point are passed over, since they would give a zero-length
    // direction. For ids a, b, b2 with b and b2 coincident the result is a's position. The list
    // must not be empty, because the fallback reads its front.
    for (int j = int(ids.size()) - 2; j >= 0; --j)
        if ((PositionOf(ids[j]) - lastPos).GetLength() > 0.0001) return PositionOf(ids[j]);
    return PositionOf(ids.front());
}

// Adds one point to the open polygon and returns true when that closes it. With choose set, the
// copy on the side of ref is picked first, and index is updated to the record really taken so the
// caller continues from there.
bool CNewMesh::TakeTracePoint(int face, cvector<int>& ids, int ref, int& index, bool choose, const CSeamLine& net) {
    _FacePolygons& fp = facePoints[face];
    _IntersectionPoint p = fp.points[index];
    if (choose) {
        _Polygon open;
        open.ids = ids;
        open.face = fp.face;
        int at = index;
        // The mark is cleared on the record that was passed in, before index moves on. The local p
        // is a copy, so the exchange itself does not alter the stored record.
        if (ExchangeIntersectionInfo(ref, net, open, p, at, face) == -1) fp.points[index].sideMark = -1;
        index = at;
    }
    // A repeated id closes the polygon. It is not added a second time and its used flag is left
    // alone.
    if (Contains(ids, p.id)) return true;
    ids.push_back(p.id);
    if (unsigned(index) < fp.used.size()) fp.used[index] = true;
    return false;
}

// Runs two passes over each face marked for re-meshing: first the polygons that contain a free
// corner, then those made from the points left over. The second pass relies on the used flags set
// by the first, so the order matters.
void CNewMesh::GetPolygons(const CSeamLine& net) {
    // Each id's entry among the originals, so a copy is found in constant time.
    originalEntries.clear();
    int top = -1;
    for (int id : duplicatedOriginals) top = std::max(top, id);
    // The table is indexed by id and filled with -1. For originals 12, 15, 12 it gets 16 entries,
    // with 0 at 12 and 1 at 15; the first entry of a repeated id is kept.
    if (top >= 0) originalEntries.resize(unsigned(top) + 1, -1);
    for (unsigned e = 0; e < duplicatedOriginals.size(); ++e)
        if (duplicatedOriginals[e] >= 0 && originalEntries[duplicatedOriginals[e]] == -1)
            originalEntries[duplicatedOriginals[e]] = int(e);
    // A crossed face's corners on the piece's border belong to its polygons as much as the others:
    // leaving them out would leave a gap at the border.
    traceBorderCorners = true;
    for (unsigned r = 0; r < facePoints.size(); ++r) {
        _FacePolygons& fp = facePoints[r];
        if (!fp.remesh) continue;
        const int f = fp.face >= 0 ? fp.face : int(r);
        if (f >= GetFSize()) continue;
        // Corner flags start afresh for each face, whereas the points' used flags are only
        // extended to the number of points and keep earlier values.
        for (bool& c : fp.cornerUsed) c = false;
        if (fp.used.size() < fp.points.size()) fp.used.resize(fp.points.size(), false);
        auto someFree = [&]() {
            for (int k = 0; k < 3; ++k)
                if (!IsHeldCorner(GetF(f).GetIndex(k)) && !fp.cornerUsed[k]) return true;
            return false;
        };
        // One round can leave a corner behind: a trace that jumps from corner 0 to corner 2 and
        // closes through a split point resumes at index 3, so corner 1 waits for the next round.
        // The fixed bound ends the loop if a corner stays free.
        for (int round = 0; round < 21 && someFree(); ++round) GetPolygonsIncludePt(int(r), net);
        GetPolygonsExcludePt(int(r), net);
    }
    // The table and the border flag are put back once the faces are done, so neither outlasts this
    // call.
    originalEntries.clear();
    traceBorderCorners = false;
}

// Traces from each free corner to the nearest free point on the edge leaving it, then alternates
// between cut lines and edges until an id repeats or another corner is reached. An edge without
// such a point leads straight to the next corner. A trace that cannot be finished is discarded,
// but its corners and points stay used.
bool CNewMesh::GetPolygonsIncludePt(int faceRecord, const CSeamLine& net) {
    if (faceRecord < 0 || unsigned(faceRecord) >= facePoints.size()) return true;
    _FacePolygons& fp = facePoints[faceRecord];
    if (fp.used.size() < fp.points.size()) fp.used.resize(fp.points.size(), false);
    const int f = fp.face >= 0 ? fp.face : faceRecord;
    const ZFace& F = GetF(f);
    cvector<int> ids;
    int ref = -1, lastCorner = 0;
    auto close = [&]() {
        if (!ids.empty()) {
            _Polygon p;
            p.ids = ids;
            p.face = f;
            polygons.push_back(p);
        }
        ids.clear();
    };
    // Corner visits and trace steps share this budget, so a trace that keeps circling still ends.
    // With 4 points it is 8 * 7 = 56 steps.
    const unsigned limit = 8 * (fp.points.size() + 3);
    unsigned steps = 0;
    int idx = 0;
    while (idx < 3 && steps++ < limit) {
        const int v = F.GetIndex(idx);
        // This test has to come before the one for used corners: the polygon's own corners are
        // already marked used, and skipping them would step past the closing corner without
        // storing the polygon.
        if (!ids.empty() && Contains(ids, v)) {
            close();
            ++idx;
            continue;
        }
        if (IsHeldCorner(v) || fp.cornerUsed[idx]) {
            ++idx;
            continue;
        }
        ids.push_back(v);
        fp.cornerUsed[idx] = true;
        lastCorner = idx;
        ref = v;
        const int edge = FaceEdge(f, idx);
        const Pnt3 cp = GetV(v).Co3d();
        int nearest = -1;
        // Starting from the edge's length excludes points farther from this corner than the other
        // end of the edge.
        double best = edge >= 0 ? (GetV(GetE(edge).GetIndex(1)).Co3d() - GetV(GetE(edge).GetIndex(0)).Co3d()).GetLength()
                                : 0;
        for (unsigned i = 0; i < fp.points.size(); ++i) {
            if (fp.used[i] || fp.points[i].edge != edge || edge < 0) continue;
            const double d = (fp.points[i].position - cp).GetLength();
            // On equal distances the later record wins, as with copies at one position. Which copy
            // is finally used is settled by TakeTracePoint.
            if (d <= best) {
                best = d;
                nearest = int(i);
            }
        }
        if (nearest < 0) {
            // Wraps from corner 2 to corner 0 so that the walk meets its first corner again. In a
            // face with no points and three free corners the ids become corners 0, 1, 2, and the
            // return to 0 closes the polygon.
            idx = (idx + 1) % 3;
            continue;
        }
        if (Contains(ids, fp.points[nearest].id)) {
            close();
            idx = idx + 1;
            continue;
        }
        int at = nearest;
        bool closed = TakeTracePoint(faceRecord, ids, ref, at, true, net);
        // Reached along the corner's edge: the trace goes on along its line.
        bool forceLine = true;
        int cornerReached = -1;
        // The trace from the point, step by step.
        while (!closed) {
            if (steps++ >= limit) break;
            const _IntersectionPoint cur = fp.points[at];
            const int curId = ids.back();
            const int before = ids.size() >= 2 ? ids[ids.size() - 2] : -1;
            // A point inside the face has no edge to follow and must go on along a line. On an
            // edge, a point with two or more lines can go either way and DecideLineOrEdge settles
            // it; with fewer lines the trace follows the edge unless a line step is forced.
            bool lineStep = forceLine || cur.edge == -1 ||
                            (cur.lines.size() >= 2 && DecideLineOrEdge(cur, cur.edge, faceRecord, before, ids.front()) == 1);
            forceLine = false;
            if (lineStep) {
                _IntersectionPoint next;
                bool noChoice = false;
                SelectCline(faceRecord, before, curId, ids.front(), next, noChoice);
                const int n = next.id == -1 ? -1 : FindPoint(faceRecord, next.id);
                if (n < 0) {
                    ids.clear();  // dropped
                    break;
                }
                if (Contains(ids, next.id)) {
                    closed = true;
                    break;
                }
                at = n;
                // When SelectCline reports noChoice, the point it returned is taken as it stands
                // and no side exchange is tried.
                closed = TakeTracePoint(faceRecord, ids, ref, at, !noChoice, net);
                continue;
            }
            // Along the edge.
            const Pnt3 lastPos = PositionOf(curId);
            const Pnt3 farPos = EarlierTracePosition(ids, lastPos);
            bool isPoint = false;
            const int id = GetNextInterSectionInEdge(faceRecord, cur.edge, before, farPos, curId, lastPos, isPoint, false);
            if (id == -1 || Contains(ids, id)) {
                closed = true;
                break;
            }
            // A corner is not added here. The corner walk resumes at it, adds it to the same
            // polygon and searches the edge that leaves it.
            if (!isPoint) {
                cornerReached = F.CornerOf(id);
                break;
            }
            const int k = FaceEdgeStart(f, cur.edge);
            // The next point lies on this edge, so its side is judged from the corner where the
            // edge starts and no longer from the corner the trace set out from.
            if (k >= 0) ref = F.GetIndex(k);
            at = FindPoint(faceRecord, id);
            if (at < 0) {
                ids.clear();
                break;
            }
            closed = TakeTracePoint(faceRecord, ids, ref, at, true, net);
            // After travelling along an edge to a split point, the polygon turns off onto the cut
            // line there; without this the next step could carry on along the same edge.
            forceLine = true;
        }
        if (cornerReached >= 0 && !closed && !ids.empty()) {
            idx = cornerReached;  // the polygon goes on at that corner
            continue;
        }
        // Only a closed trace is stored. One stopped by the step limit is cleared, and the walk
        // resumes after the last corner added, not after the one the polygon began with.
        if (closed) close();
        ids.clear();
        idx = lastCorner + 1;
    }
    return true;
}

// Traces polygons without face corners from the points still unused. Each pass stores at most one
// polygon and then lists the free points anew; the work ends when none are free or a pass closes
// nothing.
bool CNewMesh::GetPolygonsExcludePt(int faceRecord, const CSeamLine& net) {
    if (faceRecord < 0 || unsigned(faceRecord) >= facePoints.size()) return true;
    _FacePolygons& fp = facePoints[faceRecord];
    if (fp.used.size() < fp.points.size()) fp.used.resize(fp.points.size(), false);
    const int f = fp.face >= 0 ? fp.face : faceRecord;
    const ZFace& F = GetF(f);
    const unsigned limit = 8 * (fp.points.size() + 3);
    unsigned steps = 0;
    int failures = 0;
    bool otherSide = false;
    auto unusedList = [&]() {
        cvector<int> list;
        for (unsigned i = 0; i < fp.points.size(); ++i)
            if (!fp.used[i]) list.push_back(int(i));
        return list;
    };
    for (unsigned pass = 0; pass <= fp.points.size() + 3; ++pass) {
        cvector<int> list = unusedList();
        if (list.empty()) return true;
        const unsigned atStart = list.size();
        failures = 0;
        otherSide = false;
        bool closedOne = false;
        for (int k = 0; k < 3 && !closedOne; ++k) {
            if (steps++ >= limit) return true;
            const int edge = FaceEdge(f, k);
            cvector<int> gathered;
            for (int i : list)
                if (fp.points[i].edge == edge && edge >= 0) gathered.push_back(i);
            // The edge is passed over as a starting place if its first listed point lies on two or
            // more lines.
            if (gathered.empty() || fp.points[gathered[0]].lines.size() >= 2) continue;
            const int corner = F.GetIndex(k);
            const Pnt3 cp = GetV(corner).Co3d();
            double best = (GetV(GetE(edge).GetIndex(1)).Co3d() - GetV(GetE(edge).GetIndex(0)).Co3d()).GetLength();
            int first = -1;
            for (int i : gathered) {
                const double d = (fp.points[i].position - cp).GetLength();
                if (d <= best) {
                    best = d;
                    first = i;
                }
            }
            if (first < 0) continue;
            cvector<int> ids;
            ids.push_back(fp.points[first].id);
            fp.used[first] = true;
            // No id precedes the first point, so the corner the edge starts at stands in as the
            // previous one and tells the first step where the trace came from.
            int ref = corner, prevId = corner, at = first;
            bool closed = false;
            if (gathered.size() > 1) {
                const double d0 = (fp.points[first].position - cp).GetLength();
                int second = -1;
                double near = 0;
                for (int i : gathered) {
                    // Points nearer the corner than the first one are left out, so the second
                    // point is the closest one farther along the edge. The polygon then begins
                    // with the piece of edge between the two.
                    if (i == first || (fp.points[i].position - cp).GetLength() < d0) continue;
                    const double d = (fp.points[i].position - fp.points[first].position).GetLength();
                    if (second < 0 || d < near) {
                        second = i;
                        near = d;
                    }
                }
                if (second >= 0) {
                    at = second;
                    prevId = ids.front();
                    closed = TakeTracePoint(faceRecord, ids, ref, at, true, net);
                }
            }
            // The first step leaves the edge along a cut line, whether the trace stands at the
            // first point or at the second.
            bool lineStep = true, dropped = false, failed = false;
            while (!closed && !dropped) {
                if (steps++ >= limit) {
                    dropped = true;
                    break;
                }
                const _IntersectionPoint cur = fp.points[at];
                const int curId = ids.back();
                const int before = ids.size() >= 2 ? ids[ids.size() - 2] : prevId;
                if (!lineStep)
                    lineStep = cur.edge == -1 ||
                               (cur.lines.size() >= 2 && DecideLineOrEdge(cur, cur.edge, faceRecord, before, ids.front()) == 1);
                if (lineStep) {
                    lineStep = false;
                    _IntersectionPoint next;
                    bool noChoice = false;
                    SelectCline(faceRecord, before, curId, ids.front(), next, noChoice);
                    // A missing next point ends the polygon as closed here, whereas
                    // GetPolygonsIncludePt discards the trace in that case.
                    if (next.id == -1 || Contains(ids, next.id)) {
                        closed = true;
                        break;
                    }
                    at = FindPoint(faceRecord, next.id);
                    if (at < 0) {
                        dropped = true;
                        break;
                    }
                    closed = TakeTracePoint(faceRecord, ids, ref, at, !noChoice, net);
                    continue;
                }
                const Pnt3 lastPos = PositionOf(curId);
                const Pnt3 farPos = EarlierTracePosition(ids, lastPos);
                bool isPoint = false;
                const int id =
                    GetNextInterSectionInEdge(faceRecord, cur.edge, before, farPos, curId, lastPos, isPoint, otherSide);
                if (id == -1) {
                    failed = true;
                    break;
                }
                if (!isPoint || Contains(ids, id)) {
                    closed = true;  // a corner closes the polygon without being added
                    break;
                }
                const int s = FaceEdgeStart(f, cur.edge);
                if (s >= 0) ref = F.GetIndex(s);
                at = FindPoint(faceRecord, id);
                if (at < 0) {
                    dropped = true;
                    break;
                }
                closed = TakeTracePoint(faceRecord, ids, ref, at, true, net);
                if (closed) break;
                // On along the line when the point is alone on its edge or follows a point of that edge.
                int onEdge = 0;
                // The count includes the point itself, so 1 means it is alone on its edge. The
                // test on the previous id covers the case where the trace has just run along this
                // edge and should now leave it.
                for (const _IntersectionPoint& p : fp.points) onEdge += p.edge == fp.points[at].edge;
                const int b = FindPoint(faceRecord, ids.size() >= 2 ? ids[ids.size() - 2] : -1);
                lineStep = onEdge == 1 || (b >= 0 && fp.points[b].edge == fp.points[at].edge);
            }
            if (failed) {
                // Up to two failures in a pass lead to another attempt with otherSide set. At the
                // third the ids gathered so far are accepted as a polygon.
                if (++failures >= 3) {
                    closed = true;
                } else {
                    // Drop it; only the points of the polygons already traced here stay used.
                    // Those are the trailing run of polygons of this face: GetPolygons goes face by face.
                    cvector<int> traced;
                    for (unsigned j = polygons.size(); j > 0 && polygons[j - 1].face == f; --j)
                        for (int id : polygons[j - 1].ids) traced.push_back(id);
                    // The flags are rebuilt from stored polygons, including those of the corner
                    // pass for this face. This also frees points held by traces that were dropped
                    // earlier.
                    for (unsigned i = 0; i < fp.points.size(); ++i) fp.used[i] = Contains(traced, fp.points[i].id);
                    list = unusedList();
                    // If as many points are free as when the pass began, the rebuild has released
                    // nothing more and the face is finished. A retry therefore happens only when
                    // the count has changed.
                    if (list.size() == atStart) return true;
                    otherSide = true;
                    // The continue still runs the loop's increment, so -1 becomes 0 and the search
                    // restarts at the first corner.
                    k = -1;  // the corners again from the first
                    continue;
                }
            }
            // A dropped trace stores nothing, and its points keep their used flags while the
            // search moves to the next corner.
            if (dropped) continue;
            if (closed) {
                _Polygon p;
                p.ids = ids;
                p.face = f;
                polygons.push_back(p);
                closedOne = true;
            }
        }
        // A pass that stored no polygon ends the work on this face, even if some points are still
        // free.
        if (!closedOne) return true;
    }
    return true;
}

}  // namespace qorb
