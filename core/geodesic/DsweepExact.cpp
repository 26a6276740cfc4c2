// The uncapped exact sweep: windows, vertex filters, pseudo-sources and the back-trace.
#include "core/geodesic/DsweepExact.h"

#include "core/geodesic/GeoVec.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace geodesic_detail;
using qorb::Pnt2;
using qorb::Pnt3;

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
// Relative margin of the filters: a window goes only for a way shorter by more than rounding.
constexpr double kMargin = 1e-12;

double Cross3Len(const Pnt3& a, const Pnt3& b) {
    const double x = a.y * b.z - a.z * b.y, y = a.z * b.x - a.x * b.z, z = a.x * b.y - a.y * b.x;
    return std::sqrt(x * x + y * y + z * z);
}

// c placed in the plane of A, B (the 2D images of a, b) on the side `left` of A->B (or right).
Pnt2 Unfold(const Pnt3& a, const Pnt3& b, const Pnt3& c, const Pnt2& A, const Pnt2& B, bool left) {
    const Pnt3 e = b - a, r = c - a;
    const double l = e.GetLength();
    if (!(l > 0)) return A;
    const double x = dot(r, e) / l, y = Cross3Len(r, e) / l;
    const Pnt2 d = unit(sub(B, A));
    const Pnt2 n = left ? Pnt2(-d.y, d.x) : Pnt2(d.y, -d.x);
    return add(A, add(mul(d, x), mul(n, y)));
}

// The part [lo, hi] of the segment X->Y inside the cone from S through P0 and P1 (an angle below
// pi); false when none.
bool LitPart(const Pnt2& S, const Pnt2& P0, const Pnt2& P1, double sg, const Pnt2& X, const Pnt2& Y, double& lo,
             double& hi) {
    lo = 0;
    hi = 1;
    auto clip = [&](double a, double b) {
        if (a >= 0 && b >= 0) return true;
        if (a < 0 && b < 0) return false;
        const double r = a / (a - b);
        if (a < 0) lo = std::max(lo, r);
        else hi = std::min(hi, r);
        return true;
    };
    const Pnt2 r0 = sub(P0, S), r1 = sub(P1, S), x = sub(X, S), y = sub(Y, S);
    if (!clip(sg * cross(r0, x), sg * cross(r0, y))) return false;
    if (!clip(-sg * cross(r1, x), -sg * cross(r1, y))) return false;
    return hi > lo;
}

// Parameter along A->B where the line S->Q meets it.
double Crossing(const Pnt2& S, const Pnt2& Q, const Pnt2& A, const Pnt2& B) {
    const Pnt2 d = sub(B, A), r = sub(Q, S);
    const double den = cross(d, r);
    const double l2 = dot(d, d);
    if (std::fabs(den) <= 1e-14 * std::sqrt(l2 * dot(r, r))) return l2 > 0 ? dot(sub(Q, A), d) / l2 : 0;
    return cross(sub(S, A), r) / den;
}
} // namespace

bool CDsweepExact::IsPseudoSource(int v) const {
    signed char& known = const_cast<signed char&>(m_pseudo[size_t(v)]);
    if (known >= 0) return known == 1;
    const qorb::ZVert& vert = m_mesh->GetV(v);
    bool yes = false;
    for (int i = 0; i < vert.GetAdjESize() && !yes; ++i) {
        const qorb::ZEdge& e = m_mesh->GetE(vert.AdjE(i));
        yes = e.GetFIdx(0) < 0 || e.GetFIdx(1) < 0;
    }
    if (!yes) {
        // Saddle vertices, and flat ones: a geodesic may pass through or bend around them. (Through
        // a vertex whose angles sum to less than 2 pi no shortest path passes.)
        double sum = 0;
        for (int i = 0; i < vert.GetAdjFSize(); ++i) {
            const qorb::ZFace& f = m_mesh->GetF(vert.AdjF(i));
            const int c = f.CornerOf(v);
            if (c < 0) continue;
            const Pnt3 a = P(f.GetIndex((c + 1) % 3)) - P(v), b = P(f.GetIndex((c + 2) % 3)) - P(v);
            sum += std::atan2(Cross3Len(a, b), dot(a, b));
        }
        yes = sum >= 2 * kPi * (1 - 1e-9);
    }
    known = yes ? 1 : 0;
    return yes;
}

double CDsweepExact::LowerBound(const Window& w) const {
    // Turning the target about the edge line into the window's plane, on the far side from the
    // source, keeps its distance to every point of the edge; the shortest way from S over the edge
    // line to that image is a straight line, and the sum is convex along the edge, so its minimum
    // over the interval is at the clamped crossing.
    const Pnt3& a = P(w.vA);
    const Pnt3 e = P(w.vB) - a, r = P(m_to) - a;
    const double l3 = e.GetLength();
    const Pnt2 d2 = sub(w.B, w.A);
    const double l2 = len(d2);
    auto at = [&](double t) { return w.sigma + dist(w.S, lerp(w.A, w.B, t)) + dist(a + e * t, P(m_to)); };
    if (!(l3 > 0) || !(l2 > 0)) return w.sigma + std::min(dist(w.S, w.A), dist(w.S, w.B)) * (1 - kMargin);
    const double u = dot(r, e) / l3, h = Cross3Len(r, e) / l3;
    const Pnt2 dd = mul(d2, 1 / l2);
    const Pnt2 n = w.side > 0 ? Pnt2(dd.y, -dd.x) : Pnt2(-dd.y, dd.x);
    const Pnt2 T = add(w.A, add(mul(dd, u), mul(n, h)));
    const Pnt2 st = sub(T, w.S);
    const double den = cross(d2, st);
    const double sideS = cross(d2, sub(w.S, w.A));
    if (std::fabs(den) <= 1e-12 * l2 * len(st) || std::fabs(sideS) <= 1e-12 * l2 * l2) {
        // The source on the edge line: the two parts bounded apart.
        double nearS = kInf, nearT = kInf;
        for (double t : {w.t0, w.t1}) nearS = std::min(nearS, dist(w.S, lerp(w.A, w.B, t)));
        const double tu = std::clamp(u / l3, w.t0, w.t1);
        nearT = dist(a + e * tu, P(m_to));
        return (w.sigma + nearS + nearT) * (1 - kMargin);
    }
    const double t = std::clamp(cross(sub(w.S, w.A), st) / den, w.t0, w.t1);
    return at(t) * (1 - kMargin);
}

bool CDsweepExact::Useless(const Window& w, const Pnt2* X, int x) const {
    // A vertex whose known way, on straight through a face beside the edge, reaches every point of
    // the window more cheaply makes the window useless: whatever its light reaches, that way
    // reaches by a shorter path.
    const Pnt2 P0 = lerp(w.A, w.B, w.t0), P1 = lerp(w.A, w.B, w.t1);
    const double D0 = (w.sigma + dist(w.S, P0)) * (1 - kMargin), D1 = (w.sigma + dist(w.S, P1)) * (1 - kMargin);
    const double L = dist(w.A, w.B);
    // Along the edge from vA, the far end is the hardest point to beat (triangle inequality).
    if (m_reach[size_t(w.vA)].d + L * w.t1 < D1) return true;
    if (m_reach[size_t(w.vB)].d + L * (1 - w.t0) < D0) return true;
    if (X) {
        // The points where x is nearer by more than its head start (x at least as far as the
        // window's source) form a convex region: both ends inside mean all of it.
        const double dx = m_reach[size_t(x)].d;
        if (dx >= w.sigma && dx + dist(*X, P0) < D0 && dx + dist(*X, P1) < D1) return true;
    }
    return false;
}

void CDsweepExact::Offer(int v, double d, int window, const Pnt2& at, bool onEdge) {
    Reach& r = m_reach[size_t(v)];
    if (!(d < r.d)) return;
    r = {d, window, at, onEdge};
    if (v == m_to) {
        m_best = std::min(m_best, d);
        return;
    }
    if (v != m_from && IsPseudoSource(v)) {
        const double key = d + dist(P(v), P(m_to)) * (1 - kMargin);
        if (key < m_best) {
            m_heap.push_back({key, ~v});
            std::push_heap(m_heap.begin(), m_heap.end());
        }
    }
}

bool CDsweepExact::KeptPart(const EdgeLight& a, const EdgeLight& b, bool sameSource, double& keepLo,
                            double& keepHi) {
    keepLo = a.lo;
    keepHi = a.hi;
    const double lo = std::max(a.lo, b.lo), hi = std::min(a.hi, b.hi);
    if (!(hi > lo)) return true;
    auto Da = [&](double u) { return a.sigma + std::sqrt((u - a.x) * (u - a.x) + a.y * a.y); };
    auto Db = [&](double u) { return b.sigma + std::sqrt((u - b.x) * (u - b.x) + b.y * b.y); };
    {
        // Most pairs are decided by the ranges of their distances over the overlap (each convex,
        // its least at the source's foot): one farther throughout, or nearer throughout.
        const double a0 = Da(lo), a1 = Da(hi), b0 = Db(lo), b1 = Db(hi);
        const double aMin = a.x > lo && a.x < hi ? a.sigma + a.y : std::min(a0, a1), aMax = std::max(a0, a1);
        const double bMin = b.x > lo && b.x < hi ? b.sigma + b.y : std::min(b0, b1), bMax = std::max(b0, b1);
        if (bMin > aMax * (1 + 2 * kMargin)) return true;
        if (bMax < aMin * (1 - 2 * kMargin)) {
            keepLo = kInf;
            keepHi = -kInf;
            if (lo > a.lo) keepLo = a.lo, keepHi = lo;
            if (a.hi > hi) keepLo = std::min(keepLo, hi), keepHi = a.hi;
            return keepHi > keepLo;
        }
    }
    // Where the two distances meet: roots of the squared equation (which may add roots, never
    // loses one); between them one light is nearer throughout. Measured from b's foot, v = u - b.x,
    // the equation is (2 dx v + n)^2 = 4 k^2 (v^2 + yb^2), whose discriminant factors as
    // 4 k^2 (n^2 + 4 yb^2 (dx^2 - k^2)): equal source distances (k = 0) make it exactly zero, a
    // double root on the bisector, instead of a rounding-sized negative value that loses the cut.
    double cuts[4] = {lo, lo, lo, hi};
    int n = 1;
    {
        const double k = b.sigma - a.sigma, dx = b.x - a.x;
        const double nn = dx * dx + (a.y - b.y) * (a.y + b.y) - k * k;
        const double qa = (dx - k) * (dx + k), qb = dx * nn;
        const double qc = (nn - 2 * std::fabs(k) * b.y) * (nn + 2 * std::fabs(k) * b.y);
        // qa v^2 + qb v + qc / 4 = 0, with qb^2 - qa qc = k^2 e.
        const double t1 = nn * nn, t2 = 4 * b.y * b.y * qa;
        double e = t1 + t2;
        // Negative only within rounding of its terms: a tangent touch, taken as one.
        if (e < 0 && e >= -1e-12 * (t1 + std::fabs(t2))) e = 0;
        double roots[2];
        int nr = 0;
        if (e >= 0) {
            const double s = std::fabs(k) * std::sqrt(e);
            const double q = -(qb + (qb >= 0 ? s : -s));
            if (q != 0) {
                if (qa != 0) roots[nr++] = q / (2 * qa);
                roots[nr++] = qc / (2 * q);
            } else if (qa != 0 && -qc / qa >= 0) {
                const double r = std::sqrt(-qc / qa) / 2;
                roots[nr++] = -r;
                roots[nr++] = r;
            }
        }
        std::sort(roots, roots + nr);
        for (int i = 0; i < nr; ++i) {
            const double u = roots[i] + b.x;
            if (u > lo && u < hi) cuts[n++] = u;
        }
        cuts[n++] = hi;
    }
    // The parts of a's interval left to it: outside the overlap, and inside it where b is not
    // nearer.
    keepLo = kInf;
    keepHi = -kInf;
    auto keep = [&](double u0, double u1) {
        if (!(u1 > u0)) return;
        keepLo = std::min(keepLo, u0);
        keepHi = std::max(keepHi, u1);
    };
    keep(a.lo, lo);
    keep(hi, a.hi);
    for (int i = 0; i + 1 < n; ++i) {
        const double m = (cuts[i] + cuts[i + 1]) / 2;
        const double da = Da(m), db = Db(m);
        // b nearer by more than rounding; the same light from the same source counts as nearer.
        const bool cut = db < da * (1 - kMargin) ||
                         (sameSource && std::fabs(db - da) <= kMargin * da &&
                          std::fabs(Db(cuts[i]) - Da(cuts[i])) <= kMargin * da &&
                          std::fabs(Db(cuts[i + 1]) - Da(cuts[i + 1])) <= kMargin * da);
        if (!cut) keep(cuts[i], cuts[i + 1]);
    }
    return keepHi > keepLo;
}

bool CDsweepExact::CutBy(Window& a, const Window& b) const {
    // Both in the edge's own frame: distance u from its first vertex, each source at (x, |y|).
    const qorb::ZEdge& e = m_mesh->GetE(a.edge);
    const double L = dist(P(e.GetIndex(0)), P(e.GetIndex(1)));
    if (!(L > 0)) return true;
    auto frame = [&](const Window& w, EdgeLight& l) {
        const Pnt2 d = unit(sub(w.B, w.A)), r = sub(w.S, w.A);
        l.x = dot(r, d);
        l.y = std::fabs(cross(d, r));
        l.sigma = w.sigma;
        const bool flip = w.vA != e.GetIndex(0);
        if (flip) l.x = L - l.x;
        l.lo = (flip ? 1 - w.t1 : w.t0) * L;
        l.hi = (flip ? 1 - w.t0 : w.t1) * L;
        return flip;
    };
    EdgeLight la, lb;
    const bool flipA = frame(a, la);
    frame(b, lb);
    double keepLo, keepHi;
    if (!KeptPart(la, lb, a.source == b.source, keepLo, keepHi)) return false;
    if (keepLo <= la.lo && keepHi >= la.hi) return true;
    const double t0 = keepLo / L, t1 = keepHi / L;
    if (flipA) {
        a.t0 = std::max(a.t0, 1 - t1);
        a.t1 = std::min(a.t1, 1 - t0);
    } else {
        a.t0 = std::max(a.t0, t0);
        a.t1 = std::min(a.t1, t1);
    }
    return a.t1 > a.t0;
}

void CDsweepExact::Push(Window&& w, const Pnt2* third, int thirdId) {
    // Where another window of the edge is nearer, neither this one's light nor any vertex it
    // reaches can come out shorter: that part goes, from both.
    for (int o = m_edgeHead[size_t(w.edge)]; o >= 0; o = m_windows[size_t(o)].next) {
        Window& other = m_windows[size_t(o)];
        if (other.t1 <= other.t0) continue;
        if (!CutBy(w, other)) return;
        if (!other.done && !CutBy(other, w)) other.t1 = other.t0;  // nothing left: never propagated
    }
    const double dA = w.t0 <= 0 ? w.sigma + dist(w.S, w.A) : kInf;
    const double dB = w.t1 >= 1 ? w.sigma + dist(w.S, w.B) : kInf;
    const bool reachesA = dA < m_reach[size_t(w.vA)].d, reachesB = dB < m_reach[size_t(w.vB)].d;
    const double key = LowerBound(w);
    const bool useful = key < m_best && !Useless(w, third, thirdId);
    if (!useful && !reachesA && !reachesB) return;
    const int id = int(m_windows.size());
    w.next = m_edgeHead[size_t(w.edge)];
    w.done = !useful;
    m_edgeHead[size_t(w.edge)] = id;
    m_windows.push_back(w);
    const Window& s = m_windows.back();
    if (reachesA) Offer(s.vA, dA, id, s.A, true);
    if (reachesB) Offer(s.vB, dB, id, s.B, true);
    if (useful && key < m_best) {
        m_heap.push_back({key, id});
        std::push_heap(m_heap.begin(), m_heap.end());
    }
}

void CDsweepExact::MakeWindow(const Window& parent, int parentId, int edge, int vA, int vB, const Pnt2& A,
                              const Pnt2& B, const Pnt2& third, int thirdId, double t0, double t1) {
    if (edge < 0) return;
    Window w;
    w.edge = edge;
    w.vA = vA;
    w.vB = vB;
    w.face = -1;
    w.parent = parentId;
    w.source = parent.source;
    w.side = cross(sub(B, A), sub(third, A)) >= 0 ? 1 : -1;
    w.A = A;
    w.B = B;
    w.S = parent.S;
    w.sigma = parent.sigma;
    w.t0 = t0;
    w.t1 = t1;
    const qorb::ZEdge& pe = m_mesh->GetE(parent.edge);
    w.face = pe.GetFIdx(0) == parent.face ? pe.GetFIdx(1) : pe.GetFIdx(0);
    Push(std::move(w), &third, thirdId);
}

namespace {
double CornerAngle(const Pnt3& v, const Pnt3& a, const Pnt3& b) {
    const Pnt3 x = a - v, y = b - v;
    return std::atan2(Cross3Len(x, y), dot(x, y));
}
} // namespace

void CDsweepExact::ShadowFaces(int v, std::vector<int>& faces) const {
    // A shortest path that bends at v leaves it at an angle of at least pi on both sides of the way
    // it came in: only the faces around v within that range need v's light. The way in is the last
    // leg of v's best path, in the face it arrives through.
    faces.clear();
    const qorb::ZVert& vert = m_mesh->GetV(v);
    const Reach& r = m_reach[size_t(v)];
    auto all = [&] {
        faces.clear();
        for (int i = 0; i < vert.GetAdjFSize(); ++i) faces.push_back(vert.AdjF(i));
    };
    if (r.window < 0 || IsBoundary(v)) return all();
    const Window& w = m_windows[size_t(r.window)];
    int f0, ref;
    if (r.onEdge) {
        f0 = w.face;
        ref = w.vA == v ? w.vB : w.vA;
    } else {
        const qorb::ZEdge& e = m_mesh->GetE(w.edge);
        f0 = e.GetFIdx(0) == w.face ? e.GetFIdx(1) : e.GetFIdx(0);
        ref = w.vA;
    }
    const Pnt2 refAt = ref == w.vA ? w.A : w.B;
    const Pnt2 x = sub(refAt, r.at), y = sub(w.S, r.at);
    const double beta = std::atan2(std::fabs(cross(x, y)), dot(x, y));  // from the way back to the edge v-ref
    // Round v from the edge v-ref, away from the face the path arrives through, back to that face.
    std::vector<std::pair<int, double>>& fan = m_fanAngles;
    fan.clear();
    double total = 0;
    {
        const qorb::ZFace& face0 = m_mesh->GetF(f0);
        const int c = face0.CornerOf(v);
        if (c < 0) return all();
        total = CornerAngle(P(v), P(face0.GetIndex((c + 1) % 3)), P(face0.GetIndex((c + 2) % 3)));
    }
    int f = f0, a = ref;
    for (;;) {
        if (int(fan.size()) > vert.GetAdjFSize()) return all();
        int e = -1;
        const qorb::ZFace& face = m_mesh->GetF(f);
        for (int k = 0; k < 3; ++k) {
            const int p = face.GetIndex(k), q = face.GetIndex((k + 1) % 3);
            if ((p == v && q == a) || (p == a && q == v)) e = face.GetEdgeRef(k);
        }
        if (e < 0) return all();
        const qorb::ZEdge& edge = m_mesh->GetE(e);
        const int g = edge.GetFIdx(0) == f ? edge.GetFIdx(1) : edge.GetFIdx(0);
        if (g < 0) return all();
        if (g == f0) break;
        const qorb::ZFace& next = m_mesh->GetF(g);
        int b = -1;
        for (int k = 0; k < 3; ++k)
            if (next.GetIndex(k) != v && next.GetIndex(k) != a) b = next.GetIndex(k);
        if (b < 0) return all();
        const double angle = CornerAngle(P(v), P(a), P(b));
        fan.push_back({g, angle});
        total += angle;
        f = g;
        a = b;
    }
    const double lo = kPi - 1e-9, hi = total - kPi + 1e-9;
    double phi = beta;
    for (const auto& [g, angle] : fan) {
        if (phi + angle >= lo && phi <= hi) faces.push_back(g);
        phi += angle;
    }
    // Faces around v that this fan does not hold (v joins two sheets of the surface): all of them.
    if (int(fan.size()) + 1 < vert.GetAdjFSize())
        for (int i = 0; i < vert.GetAdjFSize(); ++i) {
            const int g = vert.AdjF(i);
            bool held = g == f0;
            for (const auto& entry : fan) held = held || entry.first == g;
            if (!held) faces.push_back(g);
        }
}

bool CDsweepExact::IsBoundary(int v) const {
    const qorb::ZVert& vert = m_mesh->GetV(v);
    for (int i = 0; i < vert.GetAdjESize(); ++i) {
        const qorb::ZEdge& e = m_mesh->GetE(vert.AdjE(i));
        if (e.GetFIdx(0) < 0 || e.GetFIdx(1) < 0) return true;
    }
    return false;
}

void CDsweepExact::Emit(int v) {
    const double sigma = m_reach[size_t(v)].d;
    m_emitted[size_t(v)] = sigma;
    std::vector<int>& around = m_fan;
    ShadowFaces(v, around);
    for (size_t i = 0; i < around.size(); ++i) {
        const int f = around[i];
        const qorb::ZFace& face = m_mesh->GetF(f);
        const int c = face.CornerOf(v);
        if (c < 0) continue;
        const int a = face.GetIndex((c + 1) % 3), b = face.GetIndex((c + 2) % 3);
        Window w;
        w.edge = face.GetEdgeRef((c + 1) % 3);
        if (w.edge < 0) continue;
        w.vA = a;
        w.vB = b;
        w.face = f;
        w.parent = -1;
        w.source = v;
        w.side = 1;
        w.A = Pnt2(0, 0);
        w.B = Pnt2(dist(P(a), P(b)), 0);
        w.S = Unfold(P(a), P(b), P(v), w.A, w.B, true);
        w.sigma = sigma;
        w.t0 = 0;
        w.t1 = 1;
        Push(std::move(w));
    }
}

void CDsweepExact::Propagate(int id) {
    m_windows[size_t(id)].done = true;
    const Window w = m_windows[size_t(id)];  // a copy: new windows may move the array
    if (!(w.t1 > w.t0)) return;  // cut away meanwhile
    const qorb::ZEdge& e = m_mesh->GetE(w.edge);
    const int g = e.GetFIdx(0) == w.face ? e.GetFIdx(1) : e.GetFIdx(0);
    if (g < 0 || g == w.face) return;
    const qorb::ZFace& face = m_mesh->GetF(g);
    int c = -1, eAc = -1, eCb = -1;
    for (int k = 0; k < 3; ++k) {
        const int p = face.GetIndex(k), q = face.GetIndex((k + 1) % 3);
        if (p != w.vA && p != w.vB) c = p;
        const bool hasA = p == w.vA || q == w.vA, hasB = p == w.vB || q == w.vB;
        if (hasA && !hasB) eAc = face.GetEdgeRef(k);
        else if (hasB && !hasA) eCb = face.GetEdgeRef(k);
    }
    if (c < 0) return;
    const Pnt2 C = Unfold(P(w.vA), P(w.vB), P(c), w.A, w.B, w.side < 0);
    if (Useless(w, &C, c)) return;
    const Pnt2 P0 = lerp(w.A, w.B, w.t0), P1 = lerp(w.A, w.B, w.t1);
    const double o = cross(sub(P0, w.S), sub(P1, w.S));
    if (!(std::fabs(o) > 0)) return;
    const double sg = o > 0 ? 1 : -1;
    {
        // The opposite vertex inside the pencil (a rounding-sized miss counts): reached straight.
        const Pnt2 rc = sub(C, w.S);
        const double tol = 1e-12 * len(rc);
        if (sg * cross(sub(P0, w.S), rc) >= -tol * dist(P0, w.S) && -sg * cross(sub(P1, w.S), rc) >= -tol * dist(P1, w.S))
            Offer(c, w.sigma + len(rc), id, C, false);
    }
    double lo, hi;
    if (LitPart(w.S, P0, P1, sg, w.A, C, lo, hi)) MakeWindow(w, id, eAc, w.vA, c, w.A, C, w.B, w.vB, lo, hi);
    if (LitPart(w.S, P0, P1, sg, C, w.B, lo, hi)) MakeWindow(w, id, eCb, c, w.vB, C, w.B, w.A, w.vA, lo, hi);
}

CDsweepExact::Scratch& CDsweepExact::TheScratch() {
    static thread_local Scratch scratch;
    return scratch;
}

void CDsweepExact::Swap(Scratch& k) {
    m_windows.swap(k.windows);
    m_reach.swap(k.reach);
    m_pseudo.swap(k.pseudo);
    m_heap.swap(k.heap);
    m_emitted.swap(k.emitted);
    m_edgeHead.swap(k.edgeHead);
}

bool CDsweepExact::Run(const qorb::ZBaseMesh& mesh, int from, int to, double upperBound) {
    m_mesh = &mesh;
    m_from = from;
    m_to = to;
    m_points.clear();
    m_v1.clear();
    m_v2.clear();
    m_faces.clear();
    m_length = 0;
    m_windowCount = 0;
    const int n = mesh.GetVSize();
    if (unsigned(from) >= unsigned(n) || unsigned(to) >= unsigned(n)) return false;
    if (from == to) return true;
    // The working arrays stay with the thread between runs: a sweep of a large mesh makes hundreds
    // of thousands of windows, and fresh memory for each would cost more than the sweep itself.
    Scratch& scratch = TheScratch();
    struct Lend {
        CDsweepExact& s;
        Scratch& k;
        Lend(CDsweepExact& s_, Scratch& k_) : s(s_), k(k_) { s.Swap(k); }
        ~Lend() {
            s.m_windowCount = int(s.m_windows.size());
            s.Swap(k);
        }
    } lend(*this, scratch);
    m_windows.clear();
    m_heap.clear();
    m_reach.assign(size_t(n), Reach{kInf, -1, Pnt2(), false});
    m_pseudo.assign(size_t(n), -1);
    m_emitted.assign(size_t(n), kInf);
    m_edgeHead.assign(size_t(mesh.GetESize()), -1);
    m_best = upperBound > 0 ? upperBound : kInf;
    m_reach[size_t(from)].d = 0;
    Emit(from);
    while (!m_heap.empty()) {
        std::pop_heap(m_heap.begin(), m_heap.end());
        const Entry top = m_heap.back();
        m_heap.pop_back();
        if (!(top.key < m_best)) break;  // nothing left open can be shorter
        if (top.id >= 0) {
            Propagate(top.id);
        } else {
            const int v = ~top.id;
            if (m_emitted[size_t(v)] <= m_reach[size_t(v)].d) continue;  // sent on with this distance already
            Emit(v);
        }
    }
    if (!(m_reach[size_t(to)].d < kInf) || m_reach[size_t(to)].window < 0) return false;
    if (!(m_reach[size_t(to)].d < upperBound) && upperBound > 0) return false;
    BackTrace();
    return true;
}

void CDsweepExact::BackTrace() {
    std::vector<Pnt3> pts;
    std::vector<int> v1, v2, faces;
    int v = m_to;
    for (int guard = 0; v != m_from && guard < m_mesh->GetVSize(); ++guard) {
        const Reach r = m_reach[size_t(v)];
        if (r.window < 0) break;
        if (v != m_to) {
            // The path passes through this vertex: named by an edge of the face it arrives through.
            const Window& w = m_windows[size_t(r.window)];
            int other, face;
            if (r.onEdge) {
                other = w.vA == v ? w.vB : w.vA;
                face = w.face;
            } else {
                const qorb::ZEdge& e = m_mesh->GetE(w.edge);
                face = e.GetFIdx(0) == w.face ? e.GetFIdx(1) : e.GetFIdx(0);
                other = w.vA;
            }
            pts.push_back(P(v));
            v1.push_back(v);
            v2.push_back(other);
            faces.push_back(face);
        }
        int id = r.window;
        bool skip = r.onEdge;  // the vertex lies on that window's edge: no crossing of it
        int source = m_from;
        for (;;) {
            const Window& w = m_windows[size_t(id)];
            if (!skip) {
                const double t = std::clamp(Crossing(w.S, r.at, w.A, w.B), w.t0, w.t1);
                pts.push_back(lerp(P(w.vA), P(w.vB), t));
                v1.push_back(w.vA);
                v2.push_back(w.vB);
                faces.push_back(w.face);
            }
            skip = false;
            if (w.parent < 0) {
                source = w.source;
                break;
            }
            id = w.parent;
        }
        v = source;
    }
    m_length = 0;
    Pnt3 prev = P(m_from);
    for (size_t i = pts.size(); i-- > 0;) {
        m_points.push_back(pts[i]);
        m_v1.push_back(v1[i]);
        m_v2.push_back(v2[i]);
        m_faces.push_back(faces[i]);
        m_length += dist(prev, pts[i]);
        prev = pts[i];
    }
    m_length += dist(prev, P(m_to));
}
