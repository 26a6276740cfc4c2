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

void CDsweepExact::Push(Window&& w) {
    const double dA = w.t0 <= 0 ? w.sigma + dist(w.S, w.A) : kInf;
    const double dB = w.t1 >= 1 ? w.sigma + dist(w.S, w.B) : kInf;
    const bool reachesA = dA < m_reach[size_t(w.vA)].d, reachesB = dB < m_reach[size_t(w.vB)].d;
    const double key = LowerBound(w);
    const bool useful = key < m_best && !Useless(w, nullptr, -1);
    if (!useful && !reachesA && !reachesB) return;
    const int id = int(m_windows.size());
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
                              const Pnt2& B, const Pnt2& third, double t0, double t1) {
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
    Push(std::move(w));
}

void CDsweepExact::Emit(int v) {
    const double sigma = m_reach[size_t(v)].d;
    m_emitted[size_t(v)] = sigma;
    const qorb::ZVert& vert = m_mesh->GetV(v);
    for (int i = 0; i < vert.GetAdjFSize(); ++i) {
        const int f = vert.AdjF(i);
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
    const Window w = m_windows[size_t(id)];  // a copy: new windows may move the array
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
    if (LitPart(w.S, P0, P1, sg, w.A, C, lo, hi)) MakeWindow(w, id, eAc, w.vA, c, w.A, C, w.B, lo, hi);
    if (LitPart(w.S, P0, P1, sg, C, w.B, lo, hi)) MakeWindow(w, id, eCb, c, w.vB, C, w.B, w.A, lo, hi);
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
    m_windows.clear();
    m_heap.clear();
    const int n = mesh.GetVSize();
    if (unsigned(from) >= unsigned(n) || unsigned(to) >= unsigned(n)) return false;
    if (from == to) return true;
    m_reach.assign(size_t(n), Reach{kInf, -1, Pnt2(), false});
    m_pseudo.assign(size_t(n), -1);
    m_emitted.assign(size_t(n), kInf);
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
