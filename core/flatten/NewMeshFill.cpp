// Re-meshing: the points the cut lines make on and inside the faces of the piece, with the copies
// of the points of the lines the piece is split along.
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "core/flatten/CNewMesh.h"
#include "core/lines/C3DLine.h"
#include "core/lines/CSeamLine.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

namespace {

bool IsSplitLine(int type) {
    return type == C3DLine::kDart || type == C3DLine::kSuper || type == C3DLine::kInnerDart || type == C3DLine::kTuck;
}

// A point of a line: its start or end inside a face (edge -1), or its point on a crossed edge.
struct Station {
    Pnt3 p;
    int edge = -1;
    int faces[2] = {-1, -1};
    int id = -1;
    int joined = -1;    // the other line of a joint where two lines meet end to end
    int sameAs[2] = {-1, -1};  // line and station of that joint when an earlier line holds it
};

// The piece of a line between two of its stations, inside one face.
struct Segment {
    int line, index, face;
};

// Two lines crossing inside a face; side 0 is the line of lower index.
struct Crossing {
    Pnt3 p;
    int face;
    int line[2], segment[2];
    double t[2];
    int id[2] = {-1, -1};  // its id, numbered along the first line
};

// Where segments a0-a1 and b0-b1 of one face's plane cross inside both: the parameters along each.
bool SegmentsCross(const Pnt3& n, const Pnt3& a0, const Pnt3& a1, const Pnt3& b0, const Pnt3& b1, double& ta,
                   double& tb) {
    const Pnt3 da = a1 - a0, db = b1 - b0, w = b0 - a0;
    const double den = n.dotmultiple(da.Cross(db));
    const double scale = da.GetLength() * db.GetLength();
    if (scale == 0 || std::fabs(den) <= 1e-12 * scale) return false;  // parallel
    ta = n.dotmultiple(w.Cross(db)) / den;
    tb = n.dotmultiple(w.Cross(da)) / den;
    const double eps = 1e-9;
    return ta > eps && ta < 1 - eps && tb > eps && tb < 1 - eps;
}

}  // namespace

void CNewMesh::FillFacePoints(const CSeamLine& net) {
    const int V = GetVSize(), F = GetFSize(), E = GetESize();
    facePoints.clear();
    facePoints.resize(unsigned(F));
    for (int f = 0; f < F; ++f) facePoints[unsigned(f)].face = f;
    pointPositions.clear();
    for (int v = 0; v < V; ++v) pointPositions.push_back(GetV(v).Co3d());
    duplicatedOriginals.clear();
    duplicateFirstCopies.clear();

    // The stations and in-face segments of every line that crosses an edge; a line inside one face
    // divides nothing.
    const int L = int(net.GetCLineSize());
    std::vector<std::vector<Station>> stations(static_cast<std::size_t>(L));
    std::vector<char> split(static_cast<std::size_t>(L), 0);
    std::vector<Segment> segments;
    for (int i = 0; i < L; ++i) {
        const C3DLine& l = net.GetCLine(unsigned(i));
        if (l.type == C3DLine::kBoundary) continue;
        split[unsigned(i)] = IsSplitLine(l.type);
        std::vector<Station>& st = stations[unsigned(i)];
        const int n = std::min(l.GetedgesCount(), l.GetiptCount());
        const int start = l.Getcf(0), end = l.Getcf(1);
        if (start >= 0 && start < F) st.push_back({l.Getcpt(0), -1, {start, -1}});
        for (int k = 0; k < n; ++k) {
            const int e = l.Getedges(k);
            if (e < 0 || e >= E) continue;
            st.push_back({l.GetOneIPt(k), e, {GetE(e).GetFIdx(0), GetE(e).GetFIdx(1)}});
        }
        if (end >= 0 && end < F) st.push_back({l.Getcpt(1), -1, {end, -1}});
        bool onEdge = false;
        for (const Station& s : st) onEdge = onEdge || s.edge >= 0;
        if (!onEdge) {
            st.clear();
            continue;
        }
        for (unsigned k = 0; k + 1 < st.size(); ++k) {
            const Station &a = st[k], &b = st[k + 1];
            int face = -1;
            if (a.edge < 0) face = a.faces[0];
            else if (b.edge < 0) face = b.faces[0];
            else
                for (int fa : a.faces)
                    if (fa >= 0 && (fa == b.faces[0] || fa == b.faces[1])) face = fa;
            if (face >= 0 && face < F) segments.push_back({i, int(k), face});
        }
    }

    // Lines linked end to end meet at one point: the later line's end stands for the earlier's.
    {
        struct End {
            int face, line, station;
        };
        std::vector<End> ends;
        for (int i = 0; i < L; ++i) {
            const std::vector<Station>& st = stations[unsigned(i)];
            for (unsigned k : {0u, unsigned(st.size()) - 1})
                if (!st.empty() && st[k].edge < 0 && (k == 0 || k + 1 == st.size())) ends.push_back({st[k].faces[0], i, int(k)});
            if (st.size() == 1) ends.pop_back();
        }
        std::sort(ends.begin(), ends.end(), [](const End& a, const End& b) {
            return a.face != b.face ? a.face < b.face : a.line != b.line ? a.line < b.line : a.station < b.station;
        });
        for (unsigned a = 0; a < ends.size(); ++a)
            for (unsigned b = a + 1; b < ends.size() && ends[b].face == ends[a].face; ++b) {
                Station& first = stations[unsigned(ends[a].line)][unsigned(ends[a].station)];
                Station& later = stations[unsigned(ends[b].line)][unsigned(ends[b].station)];
                if (ends[a].line == ends[b].line || first.sameAs[0] >= 0 || later.sameAs[0] >= 0 || first.joined >= 0 ||
                    (first.p - later.p).GetLength() > 0.0001)
                    continue;
                first.joined = ends[b].line;
                later.sameAs[0] = ends[a].line;
                later.sameAs[1] = ends[a].station;
            }
    }

    // The crossings of two lines inside a face, found among the few segments each face holds.
    std::sort(segments.begin(), segments.end(), [](const Segment& a, const Segment& b) { return a.face < b.face; });
    std::vector<Crossing> crossings;
    std::vector<std::vector<std::pair<double, int>>> onSegment(segments.size());  // (t, crossing * 2 + side)
    for (unsigned a = 0; a < segments.size();) {
        unsigned b = a;
        while (b < segments.size() && segments[b].face == segments[a].face) ++b;
        const Pnt3 n = TurnNormal(segments[a].face);
        for (unsigned x = a; x < b; ++x)
            for (unsigned y = x + 1; y < b; ++y) {
                const Segment &s = segments[x], &r = segments[y];
                if (s.line == r.line) continue;
                const Segment& lo = s.line < r.line ? s : r;
                const Segment& hi = s.line < r.line ? r : s;
                const std::vector<Station>& sl = stations[unsigned(lo.line)];
                const std::vector<Station>& sh = stations[unsigned(hi.line)];
                double t0 = 0, t1 = 0;
                if (!SegmentsCross(n, sl[unsigned(lo.index)].p, sl[unsigned(lo.index) + 1].p, sh[unsigned(hi.index)].p,
                                   sh[unsigned(hi.index) + 1].p, t0, t1))
                    continue;
                Crossing c;
                c.p = sl[unsigned(lo.index)].p + (sl[unsigned(lo.index) + 1].p - sl[unsigned(lo.index)].p) * t0;
                c.face = lo.face;
                c.line[0] = lo.line;
                c.line[1] = hi.line;
                c.segment[0] = lo.index;
                c.segment[1] = hi.index;
                c.t[0] = t0;
                c.t[1] = t1;
                const int ci = int(crossings.size());
                crossings.push_back(c);
                onSegment[&lo == &s ? x : y].push_back({t0, 2 * ci});
                onSegment[&lo == &s ? y : x].push_back({t1, 2 * ci + 1});
            }
        a = b;
    }
    // Each line's segments in order of their index, to number its points along it.
    std::vector<std::vector<unsigned>> lineSegments(static_cast<std::size_t>(L));
    for (unsigned s = 0; s < segments.size(); ++s) lineSegments[unsigned(segments[s].line)].push_back(s);
    for (std::vector<unsigned>& ls : lineSegments)
        std::sort(ls.begin(), ls.end(), [&](unsigned a, unsigned b) { return segments[a].index < segments[b].index; });

    // A crossing is numbered along the first of its lines.
    int next = V;
    for (int i = 0; i < L; ++i) {
        std::vector<Station>& st = stations[unsigned(i)];
        unsigned s = 0;
        for (unsigned k = 0; k < st.size(); ++k) {
            st[k].id = st[k].sameAs[0] >= 0 ? stations[unsigned(st[k].sameAs[0])][unsigned(st[k].sameAs[1])].id : next++;
            while (s < lineSegments[unsigned(i)].size() && segments[lineSegments[unsigned(i)][s]].index < int(k)) ++s;
            if (s == lineSegments[unsigned(i)].size() || segments[lineSegments[unsigned(i)][s]].index != int(k)) continue;
            std::vector<std::pair<double, int>>& on = onSegment[lineSegments[unsigned(i)][s]];
            std::sort(on.begin(), on.end());
            for (const auto& [t, code] : on)
                if (code % 2 == 0) crossings[unsigned(code / 2)].id[0] = next++;
        }
    }

    // Every point of a line stands once for each side of it, so that the polygons on the two sides
    // each have their own record; the copies lie in a block above every original. Only split lines
    // keep the two apart in the mesh: the copies of the others become one vertex again.
    auto addOriginal = [&](int id) {
        duplicatedOriginals.push_back(id);
        duplicateFirstCopies.push_back(next++);
    };
    // Four polygons meet at a crossing: it has three copies, two on each side. Their entries come
    // first, since the last entry has one copy.
    for (const Crossing& x : crossings) {
        duplicatedOriginals.push_back(x.id[0]);
        duplicateFirstCopies.push_back(next);
        next += 3;
    }
    for (int i = 0; i < L; ++i)
        for (const Station& s : stations[unsigned(i)])
            if (s.sameAs[0] < 0) addOriginal(s.id);
    pointPositions.resize(unsigned(next));
    meshIds.resize(unsigned(next));
    for (int id = 0; id < next; ++id) meshIds[unsigned(id)] = id;

    auto push = [&](int face, int id, const Pnt3& p, int edge, int line, int otherLine, int sideMark) {
        if (face < 0 || face >= F) return;
        pointPositions[unsigned(id)] = p;
        _FacePolygons& fp = facePoints[unsigned(face)];
        _IntersectionPoint q;
        q.id = id;
        q.position = p;
        q.edge = edge;
        q.lines.push_back(line);
        if (otherLine >= 0) q.lines.push_back(otherLine);
        q.line = line;
        q.sideMark = sideMark;
        fp.points.push_back(q);
        fp.used.push_back(false);
        fp.remesh = true;
    };
    // The points of the lines first; crossings last, so that of the points straight ahead on a line
    // the crossing is taken before the points beyond it.
    unsigned copy = unsigned(crossings.size());
    for (int i = 0; i < L; ++i) {
        const bool sp = split[unsigned(i)];
        for (const Station& s : stations[unsigned(i)]) {
            if (s.sameAs[0] >= 0) continue;
            const int copyId = duplicateFirstCopies[copy++];
            if (!sp) meshIds[unsigned(copyId)] = s.id;
            for (int f : s.faces) {
                push(f, s.id, s.p, s.edge, i, s.joined, sp ? 1 : -1);
                push(f, copyId, s.p, s.edge, i, s.joined, sp ? 2 : -1);
            }
        }
    }
    for (unsigned c = 0; c < crossings.size(); ++c) {
        const Crossing& x = crossings[c];
        const int a = x.line[0], b = x.line[1];
        // The sides are those of the split line (the first when both are; a dart crossing a dart
        // keeps the second closed at the crossing).
        const int sideLine = split[unsigned(a)] || !split[unsigned(b)] ? a : b;
        const int other = sideLine == a ? b : a;
        const bool sp = split[unsigned(sideLine)];
        const int id = x.id[0], copy = duplicateFirstCopies[c];
        meshIds[unsigned(copy + 1)] = id;
        meshIds[unsigned(copy + 2)] = sp ? copy : id;
        if (!sp) meshIds[unsigned(copy)] = id;
        for (int k = 0; k < 4; ++k)
            push(x.face, k == 0 ? id : copy + k - 1, x.p, -1, sideLine, other, sp ? 1 + k % 2 : -1);
    }
}

}  // namespace qorb
