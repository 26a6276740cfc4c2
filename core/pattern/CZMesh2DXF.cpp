// The two conversions of a piece's outline into DXF polylines, and the outer loop search of the AAMA
// form. Joints are found through a grid of segment end points at the joint tolerance, and the
// depth-first search runs on an explicit stack, so outlines of many segments stay near linear.
#include "core/pattern/CZMesh2DXF.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/geometry/Intersect.h"
#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

namespace {

// The tolerances grow tenfold from one to the next. Ends 0.002 apart do not meet in the loop
// search, yet as polyline points they count as one, and a loop whose end stops 0.03 from its start
// still closes.
constexpr double kJoint = 0.0005;    // segment ends closer than this meet
constexpr double kPointGap = 0.005;  // polyline points closer than this are one
constexpr double kClose = 0.05;      // a loop closes this near its start

double Dist(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

// Puts the piece's outline lines back on every way out.
struct KeepLines {
    // The keeper holds a full copy of the lines and a reference to the list, so the list has to
    // outlive it. The loop search turns segments round and writes marks into ids; both are undone
    // when the keeper goes.
    cvector<CLineArray2D>& lines;
    cvector<CLineArray2D> copy;
    explicit KeepLines(cvector<CLineArray2D>& l) : lines(l), copy(l) {}
    ~KeepLines() { lines = copy; }
};

// Appends the point with z set to 0 and returns its index. Polylines store such indices rather
// than coordinates, so points already in the list must not be moved or removed.
int AddPoint(cvector<Pnt3>& pts, const Pnt3& p) {
    pts.push_back(Pnt3(p.x, p.y, 0));
    return int(pts.size()) - 1;
}

// The indices stored in the polyline refer to pts, so lines and pts have to be passed as a
// matching pair. A line of -1 marks a polyline that comes from no outline line.
void AddPolyline(CPLines& lines, cvector<Pnt3>& pts, std::initializer_list<Pnt3> ps, int kind = 0, int line = -1) {
    CPLineSeg seg(kind, line);
    for (const Pnt3& p : ps) seg.Add(AddPoint(pts, p));
    lines.Add(seg);
}

Pnt3 Turn(const Pnt3& v, double a) {
    return Pnt3(std::cos(a) * v.x - std::sin(a) * v.y, std::sin(a) * v.x + std::cos(a) * v.y, 0);
}

Pnt3 Unit(const Pnt3& v) {
    double l = v.GetLength();
    return l > 0 ? v / l : Pnt3();
}

// The flattened point of face f at barycentric w; false for a face the piece does not have.
bool FacePoint(const CToyMesh& m, int f, const Pnt3& w, Pnt3& out) {
    // The range test has to come before the lookup, since face indices stored with notches and
    // feature points may be negative or beyond the piece's faces.
    if (f < 0 || f >= m.GetFSize()) return false;
    out = m.GetVertexBy2DBaryInfo(f, w);
    out.z = 0;
    return true;
}

}  // namespace

// Segments by the grid cells of their two end points. Cells are much wider than the joint tolerance,
// so the tolerance square around a query point mostly lies in one cell.
struct CZMesh2DXF::EndGrid {
    struct KeyHash {
        std::size_t operator()(const std::pair<std::int64_t, std::int64_t>& k) const {
            // splitmix64 of both cell coordinates: neighbouring cells spread over the buckets.
            std::uint64_t z = std::uint64_t(k.first) * 0x9E3779B97F4A7C15ull + std::uint64_t(k.second);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            return std::size_t(z ^ (z >> 31));
        }
    };
    using Key = std::pair<std::int64_t, std::int64_t>;
    // Segment ends sorted by cell, and each cell's range in that list.
    std::vector<std::pair<int, int>> refs;
    // The pair is a half-open range of positions in refs: the first belongs to the cell, the
    // second does not.
    std::unordered_map<Key, std::pair<std::uint32_t, std::uint32_t>, KeyHash> cells;

    static constexpr double kCell = 0.01;
    // Rounding down keeps all cells equally wide across zero: -0.001 falls in cell -1 and 0.001 in
    // cell 0.
    static std::int64_t Index(double v) { return std::int64_t(std::floor(v / kCell)); }
    static Key Cell(double x, double y) { return {Index(x), Index(y)}; }
    // Each segment is entered under the cells of both its ends, or once if they share a cell. The
    // search may therefore swap a segment's ends without making the grid stale; moving, adding or
    // removing segments would need a new grid.
    explicit EndGrid(const cvector<CLineArray2D>& lines) {
        std::vector<std::pair<Key, std::pair<int, int>>> ends;
        for (int i = 0; i < int(lines.size()); ++i)
            for (int j = 0; j < int(lines[i].segments.size()); ++j) {
                const Pnt4& s = lines[i].segments[j];
                const Key a = Cell(s.x, s.y), b = Cell(s.z, s.w);
                ends.push_back({a, {i, j}});
                if (b != a) ends.push_back({b, {i, j}});
            }
        // Sorting by cell brings the entries of a cell together, so that one range can describe
        // them.
        std::sort(ends.begin(), ends.end());
        refs.reserve(ends.size());
        cells.reserve(ends.size());
        for (std::size_t k = 0; k < ends.size();) {
            std::size_t e = k;
            while (e < ends.size() && ends[e].first == ends[k].first) refs.push_back(ends[e++].second);
            cells.emplace(ends[k].first, std::make_pair(std::uint32_t(k), std::uint32_t(e)));
            k = e;
        }
    }
    // Segments with an end cell next to (x, y), in line then segment order, each once.
    void Near(double x, double y, std::vector<std::pair<int, int>>& out) const {
        out.clear();
        // A coordinate that is not finite has no cell, and its conversion to an integer would be
        // undefined.
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        // The tolerance square touches up to four cells. For x = 0.005 the bounds 0.0045 and
        // 0.0055 both give cell 0; for x = 0.0098 the bounds 0.0093 and 0.0103 give cells 0 and 1.
        // The result can hold ends up to a cell's width away, so the caller has to measure the
        // distance itself.
        const std::int64_t x0 = Index(x - kJoint), x1 = Index(x + kJoint);
        const std::int64_t y0 = Index(y - kJoint), y1 = Index(y + kJoint);
        for (std::int64_t cx = x0; cx <= x1; ++cx)
            for (std::int64_t cy = y0; cy <= y1; ++cy) {
                auto it = cells.find({cx, cy});
                if (it != cells.end())
                    out.insert(out.end(), refs.begin() + it->second.first, refs.begin() + it->second.second);
            }
        // A segment whose two ends lie in different visited cells is found twice; sorting lets
        // unique drop the second find.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
};

// The line index also serves as the spline index, so outline lines and splines must run in the
// same order. On a piece without a seam boundary every line passes, whatever bSeam says.
bool CZMesh2DXF::PassesFilter(int line, bool bSeam) const {
    const CToyMesh& m = *m_pToyMesh;
    if (!m.HasSeamBoundary()) return true;
    return m.IsSeamBoundarySpl(line) == bSeam;
}

bool CZMesh2DXF::ConvertSplineAndSeamBoundary2Plines(bool bSeam) {
    CToyMesh& m = *m_pToyMesh;
    if (m.m_LineArr.empty() || !m_pBoundLines || !m_pBoundPts) return false;
    CPLines& lines = *m_pBoundLines;
    cvector<Pnt3>& pts = *m_pBoundPts;
    {
        // Changes made to the outline lines while the notches are created last for this block
        // only. The keeper puts the old lines back before feature lines, arrows and notches are
        // converted.
        KeepLines keep(m.m_LineArr);
        CreateTriNotchOfSeamBoundary();
        for (int i = 0; i < int(m.m_LineArr.size()); ++i) {
            if (!PassesFilter(i, bSeam)) continue;
            const cvector<Pnt4>& segs = m.m_LineArr[i].segments;
            CPLineSeg pl(2, i);
            Pnt3 last;
            for (unsigned k = 0; k < segs.size(); ++k) {
                Pnt3 p(segs[k].x, segs[k].y, 0);
                // The first point is taken without a test, because last holds no real point yet.
                // Later starts are compared with the last point kept: starts at 0, 0.003 and 0.1
                // with a final end at 0.2 give the points 0, 0.1 and 0.2.
                if (k > 0 && (p - last).GetLength() < kPointGap) continue;
                pl.Add(AddPoint(pts, p));
                last = p;
            }
            if (!segs.empty()) {
                // The loop above takes segment starts only, so the end of the last segment is
                // added here.
                Pnt3 e(segs.back().z, segs.back().w, 0);
                if ((e - last).GetLength() >= kPointGap) pl.Add(AddPoint(pts, e));
            }
            lines.Add(pl);
        }
    }
    const _FacePointInfo& fp = m.m_FeaLinePts;
    const int nf = int(std::min(fp.faceIds.size(), fp.bary.size()));
    for (int i = 0; i + 1 < nf; ++i) {
        Pnt3 P, Q;
        if (fp.faceIds[i] == -1 || fp.faceIds[i + 1] == -1) continue;
        if (!FacePoint(m, fp.faceIds[i], fp.bary[i], P) || !FacePoint(m, fp.faceIds[i + 1], fp.bary[i + 1], Q)) continue;
        AddPolyline(lines, pts, {P, Q});
    }
    // 12 degrees, the angle between an arrow's shaft and its single barb.
    constexpr double k12 = 0.20943951023931953;
    for (const CGline& a : m.m_Arrows) {
        if (a.seg2D.size() < 4) continue;
        const Pnt3 p0(a.seg2D[0].x, a.seg2D[0].y, 0), p1(a.seg2D[1].x, a.seg2D[1].y, 0);
        // The end with the smaller y becomes the tip; with equal y the second point does.
        const Pnt3& tail = p1.y > p0.y ? p1 : p0;
        const Pnt3& tip = p1.y > p0.y ? p0 : p1;
        const Pnt3 d = Unit(tip - tail);
        // The barb is 1.8 times as long as the distance between the third and fourth points. With
        // a tail at (0, 100), a tip at (0, 0) and a distance of 5, k is 9 and the barb ends near
        // (1.87, 8.80). Tail, tip and barb form one stroke.
        const double k = double(1.8f) * (a.seg2D[2] - a.seg2D[3]).GetLength();
        AddPolyline(lines, pts, {tail, tip, tip + Turn(-k * d, -k12)});
    }
    for (const C3DLine& g : m.m_GLines2D) {
        const Pnt3 A(g.cpt[0].x, g.cpt[0].y, 0), C(g.cpt[1].x, g.cpt[1].y, 0);
        // Here the barb takes a fifth of the line's length and sits at the second point.
        const double k = double(0.2f) * (A - C).GetLength();
        AddPolyline(lines, pts, {A, C, C + Turn(k * Unit(A - C), -k12)});
    }
    for (const CNotch3D& n : m.m_Notch3D) {
        Pnt3 P[3];
        bool ok = true;
        // Once a corner fails, the remaining ones are not looked up, and the notch is left out as
        // a whole.
        for (int i = 0; i < 3; ++i) ok = ok && FacePoint(m, n.faces[i], n.bary[i], P[i]);
        if (!ok) continue;
        const Pnt3 M = 0.5 * (P[1] + P[2]);
        // The notch becomes a straight stroke through its apex. With the apex at (0, 0) and the
        // base middle at (0, 10), T is (0, 7) and the opposite end, its mirror image about the
        // apex, is (0, -7).
        const Pnt3 T = P[0] + 0.7 * (M - P[0]);
        AddPolyline(lines, pts, {T, P[0], 2.0 * P[0] - T});
    }
    // The point list is not emptied at the start, so points from an earlier call count here too.
    return pts.size() > 0;
}

// Collects the segments that carry on from (x2, y2) after arriving from (x1, y1). Segments marked
// 1 already belong to the current path and are passed over.
void CZMesh2DXF::GetAdjacentLines(double x1, double y1, double x2, double y2, CSearchNodeSet& out,
                                  const EndGrid& grid) {
    cvector<CLineArray2D>& lines = m_pToyMesh->m_LineArr;
    const Pnt3 P(x1, y1, 0), C(x2, y2, 0);
    std::vector<std::pair<int, int>> near;
    grid.Near(x2, y2, near);
    for (auto [i, j] : near) {
        CLineArray2D& l = lines[i];
        if (j < int(l.ids.size()) && l.ids[j] == 1) continue;
        Pnt4& s = l.segments[j];
        // Leaves out the segment just walked. Exact comparison works because the caller passes the
        // coordinates as stored.
        if (s.x == x1 && s.y == y1 && s.z == x2 && s.w == y2) continue;
        const bool atA = Dist(s.x, s.y, x2, y2) < kJoint, atB = Dist(s.z, s.w, x2, y2) < kJoint;
        if (!atA && !atB) continue;
        // Turns the segment round in m_LineArr itself, so that it starts at the joint. The search
        // relies on this when it later takes (z, w) as the far end.
        if (atB) s = Pnt4(s.z, s.w, s.x, s.y);
        const Pnt3 E(s.z, s.w, 0);
        // Without two sides of some length there is no angle to compute.
        if ((P - C).GetLength() == 0 || Dist(s.x, s.y, s.z, s.w) == 0) continue;
        // The cosine is taken at the joint between the way back and the way on: -1 means straight
        // ahead, 1 a full turn back.
        out.insert(CSearchNode{ComputeCosValOfAngleAOB(P, C, E), i, j});
    }
}

// Follows segments from joint to joint until one ends near m_StartPt. On success m_LoopNodes holds
// the path and its segments stay marked 1 in ids; a search that runs dry leaves the list empty.
// m_StartPt, the marks and an empty node list have to be set up before the call.
void CZMesh2DXF::SearchLinkedLoop(const CSearchNodeSet& start, const EndGrid& grid) {
    cvector<CLineArray2D>& lines = m_pToyMesh->m_LineArr;
    auto flag = [&](const CSearchNode& n, int v) {
        CLineArray2D& l = lines[n.line];
        if (n.segment < int(l.ids.size())) l.ids[n.segment] = v;
    };
    auto popLast = [&] {
        // The first level has no node that led to it, so the list can be empty when that level
        // runs out.
        if (m_LoopNodes.empty()) return;
        flag(m_LoopNodes.back(), 0);
        m_LoopNodes.pop_back();
    };
    // One level of the depth-first search: its candidates in ascending order and the next to try.
    struct Level {
        std::vector<CSearchNode> cands;
        std::size_t next = 0;
    };
    std::vector<Level> stack;
    std::size_t segments = 0;
    for (const CLineArray2D& l : lines) segments += l.segments.size();
    stack.reserve(segments + 1);  // one level per loop segment at most
    stack.push_back(Level{std::vector<CSearchNode>(start.begin(), start.end())});
    while (!stack.empty() && !m_bLoopClosed) {
        Level& lv = stack.back();
        if (lv.next == lv.cands.size()) {
            popLast();  // takes back the node that led to this level
            stack.pop_back();
            continue;
        }
        // Copied, because the node is still needed when the stack changes.
        const CSearchNode c = lv.cands[lv.next++];
        m_LoopNodes.push_back(c);
        // Marked before the neighbours are looked up, so that the path cannot use the same segment
        // twice.
        flag(c, 1);
        const Pnt4 s = lines[c.line].segments[c.segment];
        if (Dist(s.z, s.w, m_StartPt.x, m_StartPt.y) < kClose) {
            if (m_LoopNodes.size() != 2) {
                m_bLoopClosed = true;
                break;
            }
            popLast();
            popLast();
            continue;
        }
        CSearchNodeSet next;
        GetAdjacentLines(s.x, s.y, s.z, s.w, next, grid);
        if (next.empty()) {
            // A dead end: taking the node back also clears its mark, which frees the segment for
            // another path.
            popLast();
            continue;
        }
        stack.push_back(Level{std::vector<CSearchNode>(next.begin(), next.end())});
    }
}

bool CZMesh2DXF::GetBoundingLinkedLoop(bool bSeam) {
    cvector<CLineArray2D>& lines = m_pToyMesh->m_LineArr;
    m_bLoopClosed = false;
    m_LoopNodes.clear();
    // The set sorts the start positions and drops duplicates, so the search begins with the
    // smallest x.
    std::set<double> xs;
    for (CLineArray2D& l : lines) {
        l.ids.clear();
        // One mark per segment, all cleared; flag and GetAdjacentLines read ids by segment index.
        for (unsigned j = 0; j < l.segments.size(); ++j) l.ids.push_back(0);
        if (!l.segments.empty()) xs.insert(l.segments[0].x);
    }
    const EndGrid grid(lines);
    for (double x : xs) {
        // An x whose lines the filter refuses has no start line: it is skipped.
        int startLine = -1;
        for (int i = 0; i < int(lines.size()) && startLine < 0; ++i)
            if (PassesFilter(i, bSeam) && !lines[i].segments.empty() && lines[i].segments[0].x == x) startLine = i;
        if (startLine < 0) continue;
        const Pnt4& s0 = lines[startLine].segments[0];
        m_StartPt = Pnt3(s0.x, s0.y, 0);
        CSearchNodeSet cands;
        // The search pretends to arrive from one unit above the start point, which gives the first
        // candidates an angle to be ordered by. At least two of them are required, since a loop
        // has to leave the point and come back to it.
        GetAdjacentLines(x, s0.y + 1, x, s0.y, cands, grid);
        if (cands.size() >= 2) SearchLinkedLoop(cands, grid);
        // A failed search takes back all its nodes, so nodes left in the list mean a closed loop.
        if (!m_LoopNodes.empty()) return true;
    }
    return false;
}

bool CZMesh2DXF::ConvertBoundaryline2Plines(bool bSeam, bool bBoth) {
    CToyMesh& m = *m_pToyMesh;
    if (!m_pBoundLines || !m_pInnerLines) return false;
    // The keeper has to exist before the search, which turns segments round and writes marks.
    KeepLines keep(m.m_LineArr);
    cvector<CLineArray2D>& lines = m.m_LineArr;
    if (!GetBoundingLinkedLoop(bSeam) || m_LoopNodes.size() < 3) return false;
    std::vector<bool> done(m_LoopNodes.size(), false);
    if (m_Flags & 1) {
        for (std::size_t k = 0; k < m_LoopNodes.size(); ++k) {
            if (done[k]) continue;
            const CSearchNode& n = m_LoopNodes[k];
            const Pnt4& s = lines[n.line].segments[n.segment];
            CPLineSeg pl(2, n.line);
            pl.Add(AddPoint(*m_pBoundPts, Pnt3(s.x, s.y, 0)));
            Pnt3 E(s.z, s.w, 0);
            pl.Add(AddPoint(*m_pBoundPts, E));
            done[k] = true;
            for (std::size_t j = k + 1; j < m_LoopNodes.size(); ++j) {
                if (done[j]) continue;
                const CSearchNode& o = m_LoopNodes[j];
                if (o.line != n.line) break;
                const Pnt4& t = lines[o.line].segments[o.segment];
                const Pnt3 A(t.x, t.y, 0), B(t.z, t.w, 0);
                // The segment is accepted in either direction; whichever end does not touch the
                // polyline becomes its new end.
                if ((A - E).GetLength() < kPointGap)
                    E = B;
                else if ((B - E).GetLength() < kPointGap)
                    E = A;
                else
                    break;
                pl.Add(AddPoint(*m_pBoundPts, E));
                done[j] = true;
            }
            m_pBoundLines->Add(pl);
        }
    }
    // With bit 1 of m_Flags clear nothing was added above, so the call stops here unless the list
    // already held points.
    if (m_pBoundPts->size() == 0) return false;
    const bool hasSeam = m.HasSeamBoundary();
    for (int i = 0; i < int(lines.size()); ++i) {
        const bool seamLine = m.IsSeamBoundarySpl(i);
        // Without a seam boundary all lines take part. Otherwise bSeam false takes the lines off
        // the seam boundary and bSeam true those on it, or all lines if bBoth is set.
        const bool inner = !hasSeam || (!bSeam ? !seamLine : (bBoth || seamLine));
        if (!inner) continue;
        const cvector<Pnt4>& segs = lines[i].segments;
        for (int j = 0; j < int(segs.size()); ++j) {
            // A mark other than 0 means the segment is part of the outer loop and must not appear
            // again as an inner line.
            if (j < int(lines[i].ids.size()) && lines[i].ids[j] != 0) continue;
            Pnt3 S(segs[j].x, segs[j].y, 0), E(segs[j].z, segs[j].w, 0);
            // If the next segment ends where this one starts, the line is stored back to front.
            // For 5 to 10 followed by 0 to 5, this one is written as 10 to 5.
            if (j + 1 < int(segs.size()) && Dist(segs[j + 1].z, segs[j + 1].w, S.x, S.y) < kPointGap) std::swap(S, E);
            if ((E - S).GetLength() < kPointGap) continue;
            AddPolyline(*m_pInnerLines, *m_pInnerPts, {S, E}, 2, i);
        }
    }
    return true;
}

bool CZMesh2DXF::ConvertFeatureLine2Plines() {
    const CToyMesh& m = *m_pToyMesh;
    const _FacePointInfo& fp = m.m_FeaLinePts;
    const int n = int(std::min(fp.faceIds.size(), fp.bary.size()));
    // Having nothing to convert, or bit 4 of m_Flags clear, is no failure: the answer is true.
    if (!(m_Flags & 4) || n < 2 || !m_pFeaLines) return true;
    for (int i = 0; i + 1 < n; ++i) {
        if (fp.faceIds[i] == -1 || fp.faceIds[i + 1] == -1) continue;
        Pnt3 P, Q;
        if (!FacePoint(m, fp.faceIds[i], fp.bary[i], P) || !FacePoint(m, fp.faceIds[i + 1], fp.bary[i + 1], Q)) continue;
        const double d = (Q - P).GetLength();
        // Both ends are pulled in, by a tenth of the length below 10 and by 1.5 from there on. A
        // line of 5 shrinks to 4, a line of 20 to 17.
        const double e = d < 10 ? d / 10 : 1.5;
        const Pnt3 u = Unit(Q - P);
        AddPolyline(*m_pFeaLines, *m_pFeaPts, {P + e * u, Q - e * u});
    }
    return true;
}

// Compares each pair of loop segments, so m_LoopNodes must still match the outline lines.
// Direction does not matter, which is why it also works after the keeper has undone the turning.
bool CZMesh2DXF::CheckBoundaryLineSelfIntersection() const {
    const cvector<CLineArray2D>& lines = m_pToyMesh->m_LineArr;
    const int n = int(m_LoopNodes.size());
    for (int k = 0; k < n; ++k)
        for (int q = k + 1; q < n; ++q) {
            const Pnt4& a = lines[m_LoopNodes[k].line].segments[m_LoopNodes[k].segment];
            const Pnt4& b = lines[m_LoopNodes[q].line].segments[m_LoopNodes[q].segment];
            // Pairs whose bounding boxes lie apart cannot cross and skip the costlier computation.
            // Boxes that just touch go on.
            if (std::max(a.x, a.z) < std::min(b.x, b.z) || std::max(b.x, b.z) < std::min(a.x, a.z) ||
                std::max(a.y, a.w) < std::min(b.y, b.w) || std::max(b.y, b.w) < std::min(a.y, a.w))
                continue;
            double t = 0, s = 0;
            if (!GetTwoLineIntersectRatio(Pnt3(a.x, a.y, 0), Pnt3(a.z, a.w, 0), Pnt3(b.x, b.y, 0), Pnt3(b.z, b.w, 0), t, s))
                return true;
            // Both ratios must lie clearly inside their segments. Neighbours in the loop meet at
            // their ends, with ratios near 0 or 1, and must not count as crossing.
            if (t > 0.00001 && t < 0.99999 && s > 0.00001 && s < 0.99999) return true;
        }
    return false;
}

}  // namespace qorb
