// The boundary of a flattened piece: loops of boundary edges with a direction each, outline splines
// from a loop of boundary vertices, and the straightening of outline lines where two cross.
#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/geometry/Distance.h"
#include "core/geometry/Intersect.h"
#include "core/geometry/Polyline.h"
#include "core/piece/CToyMesh.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"

namespace qorb {

int CToyMesh::ObtainLpsAndDirs() {
    const int nv = GetVSize(), ne = GetESize();
    std::vector<char> edgeDone(ne, 1), vertDone(nv, 1);
    for (int e = 0; e < ne; ++e) {
        const ZEdge& E = m_edges[e];
        const int a = E.GetIndex(0), b = E.GetIndex(1);
        if (E.GetFIdx(1) != -1 || a < 0 || a >= nv || b < 0 || b >= nv) continue;
        edgeDone[e] = 0;
        vertDone[a] = vertDone[b] = 0;
    }

    struct Loop {
        cvector<IntVec2> pairs;
        std::vector<int> verts;
        int top = -1;  // position in verts of the highest vertex
    };
    std::vector<Loop> loops;
    for (int start = 0; start < nv; ++start) {
        if (vertDone[start]) continue;
        Loop L;
        double topY = -1e8;
        int v = start;
        for (;;) {
            int edge = -1;
            for (int e : m_vertices[v].AdjE())
                if (e >= 0 && e < ne && !edgeDone[e]) {
                    edge = e;
                    break;
                }
            if (edge == -1) break;
            edgeDone[edge] = 1;
            const ZEdge& E = m_edges[edge];
            L.pairs.push_back(IntVec2(edge, E.GetIndex(0) == v ? 1 : 0));
            v = E.Other(v);
            vertDone[v] = 1;
            L.verts.push_back(v);
            if (m_vertices[v].Co2d().y > topY) {
                topY = m_vertices[v].Co2d().y;
                L.top = int(L.verts.size()) - 1;
            }
        }
        vertDone[start] = 1;
        if (!L.pairs.empty()) loops.push_back(std::move(L));
    }

    if (loops.empty()) {
        platform::MessageBox(platform::Tr("无法正确生成纸样的缝合线！"), nullptr, MB_OK);
        return 0;
    }
    int outer = 0;
    double best = -1e8;
    for (int l = 0; l < int(loops.size()); ++l) {
        const double y = m_vertices[loops[l].verts[loops[l].top]].Co2d().y;
        if (y > best) {
            best = y;
            outer = l;
        }
    }

    m_LineLoopDirs.clear();
    for (int l = 0; l < int(loops.size()); ++l) {
        Loop& L = loops[l];
        const int n = int(L.verts.size());
        auto at = [&](int i) { return m_vertices[L.verts[((i % n) + n) % n]].Co2d(); };
        const Pnt3 V = at(L.top);
        // Neighbours at a distance: coincident vertices give no direction.
        int p = L.top - 1, s = L.top + 1;
        for (int k = 0; k < n && (at(s) - V).GetLength() < 0.0001; ++k) ++s;
        for (int k = 0; k < n && (at(p) - V).GetLength() < 0.0001; ++k) --p;
        const Pnt3 P = at(p), S = at(s);
        const double c = (V.x - P.x) * (S.y - V.y) - (V.y - P.y) * (S.x - V.x);
        if ((l == outer && c < 0) || (l != outer && c > 0))
            for (IntVec2& pr : L.pairs) pr.y = 1 - pr.y;
        for (const IntVec2& pr : L.pairs) m_LineLoopDirs.push_back(pr);
    }
    return int(loops.size());
}

void CToyMesh::CreateSplineFromBoundPts(const cvector<int>& vertices) {
    for (int v : vertices)
        if (v < 0 || v >= GetVSize()) return;
    const int n = int(vertices.size());
    if (n < 2) return;
    cvector<bool> breaks(n, false);
    SetAutoBreakSplineFlag(vertices, breaks);
    if (!IsEdgeLengthComputed()) ComputeEdgeLenAfterUnwrapping();
    const double D = GetAverageLengthOfEdges();
    constexpr double kAngle = 3.106686068549907;  // 178 degrees

    std::vector<int> cuts{0};
    for (int k = 1; k + 1 < n; ++k)
        if (breaks[k]) cuts.push_back(k);
    cuts.push_back(n - 1);
    for (size_t r = 0; r + 1 < cuts.size(); ++r) {
        cvector<Pnt3> run;
        for (int k = cuts[r]; k <= cuts[r + 1]; ++k) run.push_back(m_vertices[vertices[k]].Co2d());
        cvector<Pnt3> simple;
        SimplifyALine(cvector<bool>(run.size(), true), run, simple, kAngle, D, 2.0);
        const int times = int(simple.size());
        for (int t = 0; t < times; ++t) RemoveSplineRuffle(run, simple, kAngle);
        TLine line;
        for (const Pnt3& p : simple) line.Add(p);
        CSpline spl;
        line.ChangeToSpline(spl);
        spl.ChangeMode(1);
        m_SplineVarray.push_back(spl);
    }
}

namespace {

// Control point m of the spline mapped to the first segment at or after the previous match that
// starts on it; the last control point to the last segment; -1 where nothing matches.
std::vector<int> MapCtrlPts(const CSpline& s, const CLineArray2D& line) {
    const int m = s.size(), ns = int(line.segments.size());
    std::vector<int> map(m, -1);
    int from = 0;
    for (int c = 0; c < m; ++c) {
        if (c == m - 1) {
            map[c] = ns - 1;
            break;
        }
        for (int j = from; j < ns; ++j)
            if (Is2PtsVeryNear(Pnt3(line.segments[j].x, line.segments[j].y, 0), Pnt3(s.p(c).x, s.p(c).y, 0))) {
                map[c] = from = j;
                break;
            }
    }
    return map;
}

// The control point after segment seg: the first mapped to a later segment, else the last one.
int CtrlPtAfter(const std::vector<int>& map, int seg) {
    for (int c = 0; c < int(map.size()); ++c)
        if (map[c] > seg) return c;
    return int(map.size()) - 1;
}

}  // namespace

void CToyMesh::Adjust2DBoundLines(bool onlyBoundTypes) {
    const int nl = GetLineSize();
    auto splineOf = [&](int l) {
        const int s = m_LineArr[l].innerId;
        return s >= 0 && s < GetSplineSize() && s < nl ? s : -1;
    };
    std::vector<int> chosen;
    for (int l = 0; l < nl; ++l) {
        const int t = m_LineArr[l].lineType;
        if (!onlyBoundTypes || t == 2 || t == 3) chosen.push_back(l);
    }
    std::vector<std::vector<int>> maps(GetSplineSize());
    for (int k = 0; k < GetSplineSize() && k < nl; ++k) maps[k] = MapCtrlPts(m_SplineVarray[k], m_LineArr[k]);

    // Segments bucketed on a grid by their boxes, so only segments that share a cell are tested.
    struct Seg {
        int line, index;
    };
    std::vector<Seg> segs;
    double lengthSum = 0;
    for (int l : chosen)
        for (int j = 0; j < int(m_LineArr[l].segments.size()); ++j) {
            const Pnt4& s = m_LineArr[l].segments[j];
            if (!(std::fabs(s.x) < 1e12 && std::fabs(s.y) < 1e12 && std::fabs(s.z) < 1e12 && std::fabs(s.w) < 1e12)) continue;
            segs.push_back({l, j});
            lengthSum += std::hypot(s.z - s.x, s.w - s.y);
        }
    if (segs.size() < 2) return;
    const double cell = std::max(lengthSum / double(segs.size()), 1e-6);
    std::unordered_map<long long, std::vector<int>> grid;
    auto cellKey = [](long long x, long long y) { return x * 73856093LL ^ y * 19349663LL; };
    std::vector<std::pair<long long, long long>> keys;
    for (int i = 0; i < int(segs.size()); ++i) {
        const Pnt4& s = m_LineArr[segs[i].line].segments[segs[i].index];
        const long long x0 = (long long)std::floor(std::min(s.x, s.z) / cell), x1 = (long long)std::floor(std::max(s.x, s.z) / cell);
        const long long y0 = (long long)std::floor(std::min(s.y, s.w) / cell), y1 = (long long)std::floor(std::max(s.y, s.w) / cell);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > 1000000) continue;  // absurd extent: keep the grid bounded
        for (long long x = x0; x <= x1; ++x)
            for (long long y = y0; y <= y1; ++y) grid[cellKey(x, y)].push_back(i);
    }
    std::set<std::pair<int, int>> tested;
    std::vector<std::set<int>> noted(GetSplineSize());
    for (const auto& [key, members] : grid) {
        for (size_t a = 0; a < members.size(); ++a)
            for (size_t b = a + 1; b < members.size(); ++b) {
                const Seg &A = segs[members[a]], &B = segs[members[b]];
                if (A.line == B.line) continue;
                if (!tested.insert({std::min(members[a], members[b]), std::max(members[a], members[b])}).second) continue;
                const Pnt4& sa = m_LineArr[A.line].segments[A.index];
                const Pnt4& sb = m_LineArr[B.line].segments[B.index];
                double r1, r2;
                if (!GetTwoLineIntersectRatio(Pnt3(sa.x, sa.y, 0), Pnt3(sa.z, sa.w, 0), Pnt3(sb.x, sb.y, 0),
                                              Pnt3(sb.z, sb.w, 0), r1, r2))
                    continue;
                if (!(r1 > 0 && r1 < 1 && r2 > 0 && r2 < 1)) continue;
                for (const Seg& s : {A, B}) {
                    const int sp = splineOf(s.line);
                    if (sp == -1 || maps[sp].empty()) continue;
                    noted[sp].insert(CtrlPtAfter(maps[sp], s.index));
                }
            }
    }

    for (int sp = 0; sp < int(noted.size()); ++sp) {
        // From the last control point down, so the earlier segment numbers stay good.
        for (auto it = noted[sp].rbegin(); it != noted[sp].rend(); ++it) {
            const int c = *it;
            if (c < 1) continue;
            std::vector<int>& map = maps[sp];
            cvector<Pnt4>& segsOf = m_LineArr[sp].segments;
            const int first = map[c - 1];
            const int last = c == int(map.size()) - 1 ? int(segsOf.size()) - 1 : map[c] - 1;
            if (first < 0 || last < first || last >= int(segsOf.size()) || last - first < 1) continue;
            const Pnt4 joined(segsOf[first].x, segsOf[first].y, segsOf[last].z, segsOf[last].w);
            segsOf.erase(segsOf.begin() + first + 1, segsOf.begin() + last + 1);
            segsOf[first] = joined;
            map = MapCtrlPts(m_SplineVarray[sp], m_LineArr[sp]);
        }
    }
}

}  // namespace qorb
