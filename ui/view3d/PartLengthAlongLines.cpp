#include "ui/view3d/PartLengthAlongLines.h"

#include <algorithm>
#include <cmath>

using qorb::_LineSegment;
using qorb::C3DLine;
using qorb::cvector;
using qorb::Pnt3;

namespace {

constexpr double kMeetTol = 0.0001;  // coincident line ends and crossings, in model units

// A place on a line's polyline: stretch k and the fraction t along it.
struct LinePlace {
    int k = 0;
    double t = 0;
    bool operator<(const LinePlace& o) const { return k < o.k || (k == o.k && t < o.t); }
};

// The place on segs nearest to p, and its distance.
LinePlace Locate(const cvector<_LineSegment>& segs, const Pnt3& p, double* dist = nullptr) {
    LinePlace best;
    double bestD = 1e300;
    for (unsigned k = 0; k < segs.size(); ++k) {
        const Pnt3 d = segs[k].end - segs[k].start;
        const double dd = d.dotmultiple(d);
        double t = dd > 0 ? (p - segs[k].start).dotmultiple(d) / dd : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double e = (segs[k].start + d * t - p).GetLength();
        if (e < bestD) bestD = e, best = LinePlace{int(k), t};
    }
    if (dist) *dist = bestD;
    return best;
}

Pnt3 At(const cvector<_LineSegment>& segs, const LinePlace& q) {
    const _LineSegment& s = segs[unsigned(q.k)];
    return s.start + (s.end - s.start) * q.t;
}

// The stretches of segs from p to q, in that direction.
void AppendPart(const cvector<_LineSegment>& segs, const LinePlace& p, const LinePlace& q, cvector<_LineSegment>& out) {
    const bool forward = !(q < p);
    const LinePlace& lo = forward ? p : q;
    const LinePlace& hi = forward ? q : p;
    cvector<_LineSegment> part;
    if (lo.k == hi.k) {
        part.push_back(_LineSegment{At(segs, lo), At(segs, hi), segs[unsigned(lo.k)].face});
    } else {
        part.push_back(_LineSegment{At(segs, lo), segs[unsigned(lo.k)].end, segs[unsigned(lo.k)].face});
        for (int k = lo.k + 1; k < hi.k; ++k) part.push_back(segs[unsigned(k)]);
        part.push_back(_LineSegment{segs[unsigned(hi.k)].start, At(segs, hi), segs[unsigned(hi.k)].face});
    }
    if (forward) {
        for (const _LineSegment& s : part) out.push_back(s);
    } else {
        for (unsigned i = part.size(); i-- > 0;) out.push_back(_LineSegment{part[i].end, part[i].start, part[i].face});
    }
}

bool Near(const Pnt3& p, const Pnt3& q) { return (p - q).GetLength() <= kMeetTol; }

// The midpoint of the closest points of two stretches when they come within the tolerance.
bool ClosestMeeting(const _LineSegment& a, const _LineSegment& b, Pnt3& out) {
    const Pnt3 u = a.end - a.start, v = b.end - b.start, w = a.start - b.start;
    const double uu = u.dotmultiple(u), uv = u.dotmultiple(v), vv = v.dotmultiple(v);
    const double uw = u.dotmultiple(w), vw = v.dotmultiple(w);
    const double den = uu * vv - uv * uv;
    double s = den > 1e-18 ? std::clamp((uv * vw - vv * uw) / den, 0.0, 1.0) : 0.0;
    double t = vv > 0 ? std::clamp((uv * s + vw) / vv, 0.0, 1.0) : 0.0;
    s = uu > 0 ? std::clamp((uv * t - uw) / uu, 0.0, 1.0) : 0.0;
    const Pnt3 p = a.start + u * s, q = b.start + v * t;
    if ((p - q).GetLength() > kMeetTol) return false;
    out = (p + q) * 0.5;
    return true;
}

// The points where line x meets the next line y of the chain, best first: x's end on y's start (the
// order a fit spline lists its lines in), the other coincident ends, an end of one lying on the other,
// then the crossings of y recorded on x.
cvector<Pnt3> Meetings(const C3DLine& x, const C3DLine& y) {
    cvector<Pnt3> m;
    auto add = [&m](const Pnt3& p) {
        for (const Pnt3& q : m)
            if (Near(p, q)) return;
        m.push_back(p);
    };
    if (Near(x.cpt[1], y.cpt[0])) add(x.cpt[1]);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            if (Near(x.cpt[i], y.cpt[j])) add(x.cpt[i]);
    for (int i = 0; i < 2; ++i) {
        if (y.IsPtIn(x.cpt[i], kMeetTol)) add(x.cpt[i]);
        if (x.IsPtIn(y.cpt[i], kMeetTol)) add(y.cpt[i]);
    }
    for (unsigned i = 0; i < x.interp.size() && i < x.interClineIds.size(); ++i)
        if (x.interClineIds[i] == y.id) add(x.interp[i]);
    if (m.empty()) {
        // A crossing the network has not recorded: where two stretches come within the tolerance.
        cvector<_LineSegment> sx, sy;
        x.GetSegmentsOfCline(sx);
        y.GetSegmentsOfCline(sy);
        for (const _LineSegment& a : sx)
            for (const _LineSegment& b : sy) {
                Pnt3 p;
                if (ClosestMeeting(a, b, p)) add(p);
            }
    }
    return m;
}

} // namespace

bool GetPartLengthAlongLines(const qorb::CSeamLine& network, const Pnt3& aIn, const Pnt3& bIn, int lineAIn,
                             int lineBIn, const cvector<int>& chain, double factor, cvector<_LineSegment>& out,
                             double& length) {
    length = 0;
    out.clear();
    if (chain.empty()) return false;
    int ia = -1, ib = -1;
    for (unsigned i = 0; i < chain.size(); ++i) {
        if (chain[i] == lineAIn) ia = int(i);
        if (chain[i] == lineBIn) ib = int(i);
    }
    if (ia < 0 || ib < 0) return false;
    Pnt3 a = aIn, b = bIn;
    if (ia > ib) std::swap(ia, ib), std::swap(a, b);
    cvector<_LineSegment> segs;
    Pnt3 entry = a;
    for (int i = ia; i <= ib; ++i) {
        const C3DLine* line = network.GetCLineById(chain[unsigned(i)]);
        if (!line || !line->GetSegmentsOfCline(segs) || segs.empty()) {
            out.clear();
            return false;
        }
        const LinePlace from = Locate(segs, entry);
        Pnt3 exit = b;
        if (i < ib) {
            const C3DLine* next = network.GetCLineById(chain[unsigned(i + 1)]);
            cvector<Pnt3> meet = next ? Meetings(*line, *next) : cvector<Pnt3>();
            // Not back through the point the walk came in by, unless that is the only meeting.
            if (meet.size() > 1)
                meet.erase(std::remove_if(meet.begin(), meet.end(), [&](const Pnt3& p) { return Near(p, entry); }),
                           meet.end());
            if (meet.empty()) {
                out.clear();
                return false;
            }
            exit = meet[0];
        }
        AppendPart(segs, from, Locate(segs, exit), out);
        entry = exit;
    }
    for (const _LineSegment& s : out) length += (s.end - s.start).GetLength();
    length *= factor;
    return !out.empty();
}
