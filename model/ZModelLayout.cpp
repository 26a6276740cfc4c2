// Placing pattern pieces on the layout sheet and turning a piece by its feature points.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "core/geometry/Intersect.h"
#include "core/mesh/GeoAngles.h"
#include "model/ZModel.h"

namespace qorb {

namespace {

struct Box {
    double maxX = -100000000.0, minX = 100000000.0, maxY = -100000000.0, minY = 100000000.0;
    void Move(double dx, double dy) { maxX += dx, minX += dx, maxY += dy, minY += dy; }
};

Box BoxOf(const CPattern& p) {
    Box b;
    if (p.m_SplineVarray.size() == 0) return Box{0, 0, 0, 0};
    for (const CSpline& s : p.m_SplineVarray)
        for (const Pnt3& c : s.GetCtrlPointArr()) {
            if (std::fabs(c.x) > 1000000.0 || std::fabs(c.y) > 1000000.0) continue;
            b.maxX = std::max(b.maxX, c.x), b.minX = std::min(b.minX, c.x);
            b.maxY = std::max(b.maxY, c.y), b.minY = std::min(b.minY, c.y);
        }
    return b;
}

struct Seg {
    double x0, y0, x1, y1;
    double MinX() const { return std::min(x0, x1); }
    double MaxX() const { return std::max(x0, x1); }
    double MinY() const { return std::min(y0, y1); }
    double MaxY() const { return std::max(y0, y1); }
};

// The outline: the boundary lines in order, a line read backwards (ends exchanged) unless its
// direction flag is 1.
std::vector<Seg> OutlineOf(const CPattern& p) {
    std::vector<Seg> out;
    size_t total = 0;
    for (const CLineArray2D& l : p.m_LineArr) total += l.segments.size();
    out.reserve(total);
    for (const CLineArray2D& l : p.m_LineArr) {
        const int n = int(l.segments.size());
        if (l.direction == 1) {
            for (int k = 0; k < n; ++k) out.push_back({l.segments[k].x, l.segments[k].y, l.segments[k].z, l.segments[k].w});
        } else {
            for (int k = n - 1; k >= 0; --k)
                out.push_back({l.segments[k].z, l.segments[k].w, l.segments[k].x, l.segments[k].y});
        }
    }
    return out;
}

// Segments swapped into the frame where a slide runs towards -x: slide up maps (x, y) to (-y, x).
Seg ToSlideFrame(const Seg& s, bool up) { return up ? Seg{-s.y0, s.x0, -s.y1, s.x1} : s; }

// Segments hashed by the heights they cover, over the height range [lo, hi], in one flat array per
// bucket range. A bucket keeps its segments in their list order, so that a ray meets them in that order.
class HeightBuckets {
public:
    HeightBuckets(const std::vector<Seg>& segs, double lo, double hi) : m_segs(segs), m_lo(lo) {
        m_count = std::clamp(int(segs.size() / 2), 1, 1024);
        m_size = hi > lo ? (hi - lo) / m_count : 1.0;
        m_start.assign(size_t(m_count) + 1, 0);
        for (const Seg& s : segs)
            for (int k = Index(s.MinY()), e = Index(s.MaxY()); k <= e; ++k) ++m_start[size_t(k) + 1];
        for (int k = 0; k < m_count; ++k) m_start[size_t(k) + 1] += m_start[size_t(k)];
        m_items.resize(size_t(m_start.back()));
        std::vector<int> fill(m_start.begin(), m_start.end() - 1);
        for (int i = 0; i < int(segs.size()); ++i)
            for (int k = Index(segs[size_t(i)].MinY()), e = Index(segs[size_t(i)].MaxY()); k <= e; ++k)
                m_items[size_t(fill[size_t(k)]++)] = i;
    }
    // Calls f(segment, x at y) for each segment a horizontal ray at y meets, in list order.
    template <class F>
    void Meet(double y, F&& f) const {
        const int k = Index(y);
        for (int j = m_start[size_t(k)]; j < m_start[size_t(k) + 1]; ++j) {
            const Seg& s = m_segs[size_t(m_items[size_t(j)])];
            if (std::fabs(s.y1 - s.y0) <= 1e-5) continue;
            if ((s.y0 <= y) == (s.y1 <= y)) continue;
            f(s, s.x0 + (y - s.y0) * (s.x1 - s.x0) / (s.y1 - s.y0));
        }
    }

private:
    int Index(double y) const {
        const double k = std::floor((y - m_lo) / m_size);
        return int(std::clamp(k, 0.0, double(m_count - 1)));
    }
    const std::vector<Seg>& m_segs;
    double m_lo, m_size;
    int m_count;
    std::vector<int> m_start, m_items;
};

// One slide towards -x in the slide frame: the distance d to move, or false when nothing counted.
// own: P's outline; obstacles and obstaclePts as gathered by the caller.
bool SlideDistance(const std::vector<Seg>& own, const std::vector<Seg>& obstacles,
                   const std::vector<Pnt2>& obstaclePts, double lo, double hi, double& d) {
    d = 100000000.0;
    bool counted = false;
    const HeightBuckets obs(obstacles, lo, hi), mine(own, lo, hi);
    for (const Seg& p : own)
        obs.Meet(p.y0, [&](const Seg& s, double x) {
            const double g = p.x0 - x;
            if (std::fabs(g) < 0.0001) {
                if (s.y0 < s.y1) d = g, counted = true;
            } else if (g > 0 && g < d) {
                d = g, counted = true;
            }
        });
    for (const Pnt2& q : obstaclePts)
        mine.Meet(q.y, [&](const Seg& s, double x) {
            const double g = x - q.x;
            if (std::fabs(g) < 0.0001) {
                if (s.y0 > s.y1) d = g, counted = true;
            } else if (g > 0 && g < d) {
                d = g, counted = true;
            }
        });
    return counted;
}

// Whether P's outline crosses the outline of another placed pattern whose box meets P's.
bool Overlaps(const cvector<CPattern>& patterns, int index, const std::vector<Box>& boxes,
              const std::vector<std::vector<Seg>>& outlines, const std::vector<int>& others) {
    const Box& pb = boxes[size_t(index)];
    const std::vector<Seg> own = OutlineOf(patterns[index]);
    for (int i : others) {
        const Box& ob = boxes[size_t(i)];
        if (!(ob.minX <= pb.maxX && pb.minX <= ob.maxX && ob.minY <= pb.maxY && pb.minY <= ob.maxY)) continue;
        // Only segments inside the other's box can cross it; the other's are sorted by their left
        // end so that each of P's segments meets only those whose x range can reach it.
        std::vector<Seg> theirs;
        for (const Seg& s : outlines[size_t(i)])
            if (s.MaxX() >= pb.minX && s.MinX() <= pb.maxX && s.MaxY() >= pb.minY && s.MinY() <= pb.maxY)
                theirs.push_back(s);
        if (theirs.empty()) continue;
        std::sort(theirs.begin(), theirs.end(), [](const Seg& a, const Seg& b) { return a.MinX() < b.MinX(); });
        for (const Seg& p : own) {
            if (p.MaxX() < ob.minX || p.MinX() > ob.maxX || p.MaxY() < ob.minY || p.MinY() > ob.maxY) continue;
            const double px1 = p.MaxX();
            for (const Seg& q : theirs) {
                if (q.MinX() > px1) break;
                if (q.MaxX() < p.MinX() || q.MaxY() < p.MinY() || q.MinY() > p.MaxY()) continue;
                if (Is2LinesIntersectIn2D(Pnt3(p.x0, p.y0, 0), Pnt3(p.x1, p.y1, 0), Pnt3(q.x0, q.y0, 0),
                                          Pnt3(q.x1, q.y1, 0)))
                    return true;
            }
        }
    }
    return false;
}

// Used length, used area, pieces' area and utilisation from the placed patterns' boxes.
void UpdateFigures(ZModel& m, const std::vector<Box>& boxes) {
    double right = -1000000.0;
    std::unordered_map<int, const CToyMesh*> pieces;
    for (int i = int(m.m_UnwrappedMeshes.size()) - 1; i >= 0; --i)
        if (m.m_UnwrappedMeshes[i]) pieces[m.m_UnwrappedMeshes[i]->m_MeshId] = m.m_UnwrappedMeshes[i];  // first wins
    double area = 0;
    for (int i = 0; i < int(m.m_LayoutPatterns.size()); ++i) {
        const CPattern& p = m.m_LayoutPatterns[i];
        if (!p.m_bLaidOut) continue;
        right = std::max(right, boxes[size_t(i)].maxX);
        auto it = pieces.find(p.m_MeshId);
        if (it != pieces.end()) area += it->second->Get2DArea();
    }
    m.m_SheetFrame[4].x = m.m_SheetFrame[5].x = right;
    m.m_PiecesArea = area;
    m.m_UsedLength = right - m.m_SheetFrame[1].x;
    m.m_UsedArea = m.m_UsedLength * m.m_SheetWidth;
    // No used area (an empty sheet width) has no utilisation rather than an infinite one.
    m.m_UseRatio = m.m_UsedArea != 0 ? m.m_PiecesArea / m.m_UsedArea * 100 : 0;
}

}  // namespace

bool ZModel::CreatePL(int index) {
    const int n = int(m_LayoutPatterns.size());
    if (index < 0 || index >= n) return false;
    std::vector<Box> boxes(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) boxes[size_t(i)] = BoxOf(m_LayoutPatterns[i]);
    CPattern& P = m_LayoutPatterns[index];
    Box& pb = boxes[size_t(index)];

    const double left = m_SheetFrame[1].x, top = m_SheetFrame[1].y, bottom = m_SheetFrame[2].y;
    P.m_bLaidOut = true;
    if (pb.minX < left || pb.maxY > top || pb.minY < bottom) {
        double dx = 0, dy = 0;
        if (pb.minX < left) dx = left - pb.minX;
        if (pb.maxY > top) dy = top - pb.maxY;
        if (pb.minY < bottom) dy = bottom - pb.minY;
        P.Translate(Pnt3(dx, dy, 0));
        pb.Move(dx, dy);
    }

    std::vector<Seg> own = OutlineOf(P);
    std::vector<std::vector<Seg>> outlines(static_cast<std::size_t>(n));
    std::vector<int> others;
    std::vector<Box> reach(static_cast<std::size_t>(n));  // the box of each outline's segments
    for (int i = 0; i < n; ++i)
        if (i != index && m_LayoutPatterns[i].m_bLaidOut) {
            others.push_back(i);
            outlines[size_t(i)] = OutlineOf(m_LayoutPatterns[i]);
            Box& r = reach[size_t(i)];
            for (const Seg& g : outlines[size_t(i)]) {
                r.maxX = std::max(r.maxX, g.MaxX()), r.minX = std::min(r.minX, g.MinX());
                r.maxY = std::max(r.maxY, g.MaxY()), r.minY = std::min(r.minY, g.MinY());
            }
        }

    if (Overlaps(m_LayoutPatterns, index, boxes, outlines, others)) {
        // The drop stays where it is and keeps counting as placed; the figures follow it, since
        // the views show them right after the drop whatever the answer.
        UpdateFigures(*this, boxes);
        return false;
    }

    const Pnt3 sheetBL = m_SheetFrame[2], sheetTL = m_SheetFrame[1], sheetTR = m_SheetFrame[0];
    // Reused by every slide.
    std::vector<Seg> mine, obstacles;
    std::vector<Pnt2> points;
    for (int pass = 0; pass < 3; ++pass) {
        bool moved[2] = {false, false};
        for (int dir = 0; dir < 2; ++dir) {
            const bool up = dir == 1;
            // P's range across the slide and its leading edge, in the slide frame.
            const double lo = up ? pb.minX : pb.minY, hi = up ? pb.maxX : pb.maxY;
            const double front = up ? -pb.minY : pb.maxX;
            mine.clear();
            for (const Seg& s : own) mine.push_back(ToSlideFrame(s, up));
            obstacles.clear();
            points.clear();
            obstacles.push_back(up ? ToSlideFrame({sheetTL.x, sheetTL.y, sheetTR.x, sheetTR.y}, true)
                                   : Seg{sheetBL.x, sheetBL.y, sheetTL.x, sheetTL.y});
            for (int i : others) {
                // An outline wholly outside P's range across the slide gives nothing.
                const Box& r = reach[size_t(i)];
                if (up ? (r.maxX < lo || r.minX > hi) : (r.maxY < lo || r.minY > hi)) continue;
                for (const Seg& raw : outlines[size_t(i)]) {
                    const Seg s = ToSlideFrame(raw, up);
                    if (s.y0 > lo && s.y0 < hi && s.x0 < front) points.push_back(Pnt2(s.x0, s.y0));
                    bool take;
                    if (up) {
                        take = s.MaxY() > lo && s.MinY() < hi;
                    } else {
                        const bool endInside = (s.y0 > lo && s.y0 < hi) || (s.y1 > lo && s.y1 < hi);
                        const bool endLeft = s.x0 < front || s.x1 < front;
                        const bool spans = s.MinY() <= lo && s.MaxY() >= hi;
                        take = (endInside && endLeft) || spans;
                    }
                    if (take) obstacles.push_back(s);
                }
            }
            double d = 0;
            if (SlideDistance(mine, obstacles, points, lo, hi, d)) {
                const double dx = up ? 0 : -d, dy = up ? d : 0;
                P.Translate(Pnt3(dx, dy, 0));
                pb.Move(dx, dy);
                for (Seg& s : own) s.x0 += dx, s.x1 += dx, s.y0 += dy, s.y1 += dy;
                moved[dir] = true;
            } else {
                break;
            }
        }
        if (!moved[0] || !moved[1]) break;
    }
    UpdateFigures(*this, boxes);
    return true;
}

bool ZModel::AdjustpatchesOrientaionByFeaturelines(int index) {
    if (index < 0 || index >= int(m_UnwrappedMeshes.size()) || !m_UnwrappedMeshes[index]) return false;
    CToyMesh& M = *m_UnwrappedMeshes[index];
    const _FacePointInfo& fp = M.m_FeaLinePts;
    const int count = int(std::min(fp.faceIds.size(), fp.bary.size()));
    if (count < 2) return false;
    auto valid = [&](int k) { return fp.faceIds[k] >= 0 && fp.faceIds[k] < M.GetFSize(); };
    auto pos = [&](int k) { return M.GetVertexBy2DBaryInfo(fp.faceIds[k], fp.bary[k]); };
    float longest = 0;
    for (int k = 0; k + 1 < count; ++k)
        if (valid(k) && valid(k + 1)) longest = std::max(longest, float((pos(k + 1) - pos(k)).GetLength()));
    float best = 1000000.0f;
    for (int k = 0; k + 1 < count; ++k) {
        if (!valid(k) || !valid(k + 1)) continue;
        Pnt3 a = pos(k), b = pos(k + 1);
        if (float((b - a).GetLength()) < 0.2f * longest) continue;
        if (b.x < a.x) std::swap(a, b);
        Pnt3 dir = b - a;
        dir.z = 0;
        float angle = float(ComputeAngleOf2Vectors(dir, Pnt3(1, 0, 0)));
        if (dir.y < 0) angle = -angle;
        if (std::fabs(angle) < std::fabs(best)) best = angle;
    }
    if (best == 1000000.0f) return true;  // no segment qualified: nothing to turn by
    M.AdjustDirection(M.GetCenterUsingBoundPts(), -best);
    if (index < int(m_RefinedMeshes.size()) && m_RefinedMeshes[index]) {
        CToyMesh& R = *m_RefinedMeshes[index];
        R.AdjustDirection(R.GetCenterUsingBoundPts(), -best);
    }
    return true;
}

}  // namespace qorb
