/*
 * Holds a polygon as a vertex list with an implicit closing edge and decides whether its outline
 * touches or crosses itself. Repeated vertices and edges folding back are ruled out first, because
 * the sweep relies on their absence. The sweep then moves through the edge ends in x, then y,
 * order, keeps the active edges sorted from bottom to top, and tests edges for contact when they
 * become neighbours.
 */
#include "core/geometry/Polygon.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace qorb {

namespace {

// Breaking ties on y gives vertical edges a definite first end, so the sweep needs no special case
// for them.
bool LexLess(const Pnt2& a, const Pnt2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }
bool Same(const Pnt2& a, const Pnt2& b) { return a.x == b.x && a.y == b.y; }

// The sign is exact, without tolerance: 1 when r is left of the line from p to q, 0 when
// collinear.
int Orient(const Pnt2& p, const Pnt2& q, const Pnt2& r) {
    double c = (q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y);
    return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

bool InBox(const Pnt2& p, const Pnt2& q, const Pnt2& r) {
    return r.x >= std::min(p.x, q.x) && r.x <= std::max(p.x, q.x) && r.y >= std::min(p.y, q.y) &&
           r.y <= std::max(p.y, q.y);
}

// The closed segments share a point.
bool Meet(const Pnt2& a0, const Pnt2& a1, const Pnt2& b0, const Pnt2& b1) {
    int o1 = Orient(a0, a1, b0), o2 = Orient(a0, a1, b1), o3 = Orient(b0, b1, a0), o4 = Orient(b0, b1, a1);
    // Both products negative means a proper crossing. Any other contact has an end collinear with
    // the other segment, and only then does the box test prove it lies on it.
    if (o1 * o2 < 0 && o3 * o4 < 0) return true;
    return (o1 == 0 && InBox(a0, a1, b0)) || (o2 == 0 && InBox(a0, a1, b1)) || (o3 == 0 && InBox(b0, b1, a0)) ||
           (o4 == 0 && InBox(b0, b1, a1));
}

struct Seg {
    Pnt2 l, r;  // lexicographically smaller end first
};

struct Sweep {
    std::vector<Seg> segs;
    int n = 0;
    bool touched = false;  // an inserted left end lay on an active segment

    // Consecutive edges share a vertex by design, so they are exempt from the contact test.
    bool Adjacent(int a, int b) const { return (a + 1) % n == b || (b + 1) % n == a; }

    // Whether segment a lies below segment b where the later of the two starts.
    bool Below(int a, int b) {
        if (a == b) return false;
        // The edge starting later is judged against the one already running, where both exist. The
        // order holds only while active edges do not cross, which the neighbour tests ensure.
        bool aFirst = LexLess(segs[a].l, segs[b].l) || (Same(segs[a].l, segs[b].l) && a < b);
        int first = aFirst ? a : b, second = aFirst ? b : a;
        const Seg& f = segs[first];
        const Seg& s = segs[second];
        int o = Orient(f.l, f.r, s.l);
        if (o == 0 && Same(f.l, s.l)) o = Orient(f.l, f.r, s.r);  // two edges leaving one vertex
        else if (o == 0) touched = true;
        if (o == 0) return a < b;
        // o > 0: the second lies above the first.
        return aFirst ? o > 0 : o < 0;
    }
};

struct Less {
    Sweep* sw;
    bool operator()(int a, int b) const { return sw->Below(a, b); }
};

}  // namespace

CPolygon::CPolygon(cvector<Pnt2> points) {
    if (!points.empty()) {
        const Pnt2& f = points.front();
        const Pnt2& l = points.back();
        // Drops a repeated closing point, which would otherwise count as a duplicate vertex or add
        // a tiny edge.
        if (std::hypot(l.x - f.x, l.y - f.y) < 1e-4) points.pop_back();
    }
    m_points = points;
}

bool CPolygon::IsSimplePolygon() const {
    int n = int(m_points.size());
    if (n < 2) return true;
    const cvector<Pnt2>& P = m_points;

    // Two vertices at one place touch.
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return LexLess(P[a], P[b]); });
    for (int i = 1; i < n; ++i)
        if (Same(P[order[i]], P[order[i - 1]])) return false;

    // Neighbouring edges fold back over each other at their shared vertex.
    for (int i = 0; i < n; ++i) {
        const Pnt2& U = P[(i - 1 + n) % n];
        const Pnt2& S = P[i];
        const Pnt2& W = P[(i + 1) % n];
        if ((S.x - U.x) * (W.y - U.y) - (W.x - U.x) * (S.y - U.y) != 0) continue;
        // The three points are collinear here, so opposite step signs mean a fold: x 0, 4, 1 gives
        // 4 times -3 and fails, while 0, 4, 6 runs straight on. Vertical steps use y instead.
        bool fold = (S.x - U.x == 0) ? ((S.y - U.y) == 0 || (S.y - U.y) * (W.y - S.y) < 0)
                                     : (S.x - U.x) * (W.x - S.x) < 0;
        if (fold) return false;
    }
    if (n == 2) return true;  // not reached: two edges always fold back

    Sweep sw;
    sw.n = n;
    sw.segs.resize(n);
    struct Event {
        Pnt2 p;
        int edge;
        int kind;  // 0 right end (removed first), 1 left end
    };
    std::vector<Event> events;
    events.reserve(2 * n);
    for (int i = 0; i < n; ++i) {
        const Pnt2& a = P[i];
        const Pnt2& b = P[(i + 1) % n];
        bool aLeft = LexLess(a, b);
        sw.segs[i] = aLeft ? Seg{a, b} : Seg{b, a};
        events.push_back({sw.segs[i].l, i, 1});
        events.push_back({sw.segs[i].r, i, 0});
    }
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        if (LexLess(a.p, b.p)) return true;
        if (LexLess(b.p, a.p)) return false;
        // Right ends go first so that an edge leaves before its successor starts at the same
        // point. Otherwise Below would find that start on the old edge and set touched.
        return a.kind < b.kind;
    });

    std::set<int, Less> active(Less{&sw});
    // Set iterators survive other insertions and erasures, so an edge can later be removed without
    // a search through the comparator.
    std::vector<std::set<int, Less>::iterator> where(n, active.end());
    auto cross = [&](int a, int b) {
        return !sw.Adjacent(a, b) && Meet(sw.segs[a].l, sw.segs[a].r, sw.segs[b].l, sw.segs[b].r);
    };
    for (const Event& e : events) {
        if (e.kind == 1) {
            auto it = active.insert(e.edge).first;
            // The insertion itself runs Below, which may have set touched through the shared
            // pointer.
            if (sw.touched) return false;
            where[e.edge] = it;
            if (it != active.begin() && cross(*std::prev(it), e.edge)) return false;
            auto up = std::next(it);
            if (up != active.end() && cross(*up, e.edge)) return false;
        } else {
            auto it = where[e.edge];
            auto up = std::next(it);
            bool hasBelow = it != active.begin();
            // Both neighbours are read before the erase invalidates the iterator. Removing the
            // edge makes them adjacent, so they need their own test.
            int below = hasBelow ? *std::prev(it) : -1;
            active.erase(it);
            if (hasBelow && up != active.end() && cross(below, *up)) return false;
        }
    }
    return true;
}

} // namespace qorb
