/*
 * Drops dents and collinear points from a section loop. The loop is turned into two dimensions,
 * split at its leftmost and rightmost points into an upper and a lower chain, and each chain is
 * pruned on its own. Both chains run clockwise, so the same left-of-line test in PruneChain serves
 * both. The chains hold indices into the input, whose points are only read.
 */
#include "core/slice/SectionOutline.h"

#include <cmath>

using qorb::Pnt2;
using qorb::Pnt3;

namespace {

// Removes from the chain every element that lies on or right of the line joining its kept
// neighbours; element 0 and the last element stay.
std::vector<int> PruneChain(const std::vector<int>& chain, const std::vector<Pnt2>& q) {
    const int m = int(chain.size());
    if (m <= 2) return chain;
    std::vector<char> removed(size_t(m), 0);
    auto at = [&](int i) { return q[size_t(chain[size_t(i)])]; };
    auto below = [&](int i) {
        do --i;
        while (i > 0 && removed[size_t(i)]);
        return i;
    };
    int prev = 0, mid = 1, k = 2;
    while (k < m) {
        Pnt2 P = at(prev), M = at(mid), K = at(k);
        // Positive only with M left of the line from P to K: P (1, 2), M (1.2, 0.6), K (2, 1)
        // gives -1.2, so M goes.
        double cross = (K.x - P.x) * (M.y - P.y) - (M.x - P.x) * (K.y - P.y);
        if (cross <= 0) {
            removed[size_t(mid)] = 1;
            // K stays while the walk steps back, since losing M can make an earlier kept point
            // fail too.
            mid = below(mid);
            if (mid != 0) {
                prev = below(mid);
                continue;
            }
            prev = 0;
        }
        prev = mid;
        mid = k;
        ++k;
    }
    std::vector<int> out;
    for (int i = 0; i < m; ++i)
        if (!removed[size_t(i)]) out.push_back(chain[size_t(i)]);
    return out;
}

} // namespace

std::vector<int> ConvexOutlineIndices(const qorb::cvector<Pnt3>& pts, Pnt3 N) {
    const int n = int(pts.size());
    std::vector<int> all;
    for (int i = 0; i < n; ++i) all.push_back(i);
    if (n <= 3) return all;

    // Turn the plane onto z = 0 around point 0.
    Pnt3 u = N;
    u.unit();
    const Pnt3 axis(u.y, -u.x, 0);
    // Clamped because rounding can leave u.z just past 1, where acos returns NaN.
    const double angle = std::acos(std::fmax(-1.0, std::fmin(1.0, u.z)));
    std::vector<Pnt2> q(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Pnt3 t = (pts[i] - pts[0]).RotAxis(axis, angle);
        q[size_t(i)] = Pnt2(t.x, t.y);
    }

    int lo = 0, hi = 0, top = 0;
    // Strict comparisons keep the first of equal points, so the repeated last index is not picked.
    for (int i = 0; i < n; ++i) {
        if (q[size_t(i)].x < q[size_t(lo)].x) lo = i;
        if (q[size_t(i)].x > q[size_t(hi)].x) hi = i;
        if (q[size_t(i)].y > q[size_t(top)].y) top = i;
    }

    // Index n-1 repeats index 0, so a chain that wraps past the end skips one of the two.
    std::vector<int> U, L;
    auto up = [](std::vector<int>& c, int a, int b) { for (int i = a; i <= b; ++i) c.push_back(i); };
    auto down = [](std::vector<int>& c, int a, int b) { for (int i = a; i >= b; --i) c.push_back(i); };
    // Where top falls relative to lo and hi decides whether U, from lo to hi, follows rising or
    // falling indices; L takes the rest.
    if (lo < hi && lo < top && top < hi) {
        up(U, lo, hi);
        L.push_back(hi);
        up(L, hi + 1, n - 2);
        up(L, 0, lo);
    } else if (lo < hi) {
        down(L, hi, lo);
        U.push_back(lo);
        down(U, lo - 1, 1);
        down(U, n - 1, hi);
    } else if (hi < top && top < lo) {
        down(U, lo, hi);
        L.push_back(hi);
        down(L, hi - 1, 1);
        down(L, n - 1, lo);
    } else {
        up(L, hi, lo);
        U.push_back(lo);
        up(U, lo + 1, n - 2);
        up(U, 0, hi);
    }
    std::vector<int> u2 = PruneChain(U, q), l2 = PruneChain(L, q);
    // U ends and L begins on hi, so U's copy is left out.
    std::vector<int> out(u2.begin(), u2.end() - 1);
    out.insert(out.end(), l2.begin(), l2.end());
    return out;
}
