#include "ui/doc/DartInsertion.h"

#include <cmath>

#include "core/geometry/PointIn.h"
#include "core/geometry/Polyline.h"
#include "core/piece/CToyMesh.h"
#include "qorb/Pnt.h"

namespace {

using qorb::cvector;
using qorb::Pnt3;

constexpr double kMaxTurn = 0.9 * M_PI;
constexpr double kMinTurn = 0.001;
constexpr double kKeep = 0.02;
constexpr int kTrials = 200;

qorb::Pnt2 P2(const Pnt3& p) { return qorb::Pnt2(p.x, p.y); }

Pnt3 TurnAbout(const Pnt3& p, const Pnt3& centre, double a) { return centre + qorb::TurnInPlane(p - centre, a); }

Pnt3 Unit(const Pnt3& v) {
    const double l = v.GetLength();
    return l > 0 ? v / l : Pnt3();
}

// The line as one polyline (z = 0).
cvector<Pnt3> Polyline(const qorb::CLineArray2D& l) {
    cvector<Pnt3> pts;
    if (l.segments.empty()) return pts;
    pts.push_back(Pnt3(l.segments[0].x, l.segments[0].y, 0));
    for (const qorb::Pnt4& s : l.segments) pts.push_back(Pnt3(s.z, s.w, 0));
    return pts;
}

// The polyline cut at the given increasing arc lengths into cuts.size() + 1 parts; each cut point
// ends one part and starts the next.
cvector<cvector<Pnt3>> CutAt(const cvector<Pnt3>& pts, const cvector<double>& cuts, const cvector<Pnt3>& at) {
    cvector<cvector<Pnt3>> parts(cuts.size() + 1);
    parts[0].push_back(pts[0]);
    size_t k = 0;
    double run = 0;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const double seg = (pts[i + 1] - pts[i]).GetLength();
        while (k < cuts.size() && cuts[k] <= run + seg) {
            parts[k].push_back(at[k]);
            parts[k + 1].push_back(at[k]);
            ++k;
        }
        parts[k].push_back(pts[i + 1]);
        run += seg;
    }
    // Cuts past the end (rounding) close at the last point.
    while (k < cuts.size()) {
        parts[k].push_back(at[k]);
        parts[k + 1].push_back(at[k]);
        ++k;
    }
    return parts;
}

struct Bent {
    cvector<cvector<Pnt3>> parts;
    cvector<Pnt3> axes;    // each dart's axis, turned by the darts before it
    cvector<Pnt3> pivots;  // each dart's pivot
};

// The darts opened for radius R: each later part turned about the dart's pivot by 2b, one running
// turn carried along, so a trial costs one pass over the line's points.
void Open(const cvector<cvector<Pnt3>>& parts, const cvector<Pnt3>& axes, double R, double b, Bent& out) {
    const size_t n = axes.size();
    out.parts = parts;
    out.axes.resize(n);
    out.pivots.resize(n);
    double angle = 0;  // the running turn, then a shift
    Pnt3 shift;
    auto apply = [&](const Pnt3& p) { return qorb::TurnInPlane(p, angle) + shift; };
    for (size_t k = 0; k < n; ++k) {
        const Pnt3 P = out.parts[k].back();  // already moved with part k
        const Pnt3 axis = qorb::TurnInPlane(axes[k], angle);
        const Pnt3 pivot = P - axis * R;
        out.axes[k] = axis;
        out.pivots[k] = pivot;
        // compose: q -> TurnAbout(apply(q), pivot, 2b)
        angle += 2 * b;
        shift = TurnAbout(shift, pivot, 2 * b);
        for (Pnt3& q : out.parts[k + 1]) q = apply(q);
    }
}

double EndDistance(const Bent& b) { return (b.parts.back().back() - b.parts.front().front()).GetLength(); }

}  // namespace

bool CreateDartsOnLines(const qorb::CToyMesh& piece, int line, int count, float width, float length, int kind,
                        DartInsertion& out) {
    if (line < 0 || line >= piece.GetLineSize() || count < 1) return false;
    const cvector<Pnt3> pts = Polyline(piece.GetLine(line));
    if (pts.size() < 2) return false;

    // The side: the neighbour's point next to the junction, against this line. Only the other
    // lines' end segments are read, so a preview costs the previewed line alone.
    bool left = false;
    for (int i = 0; i < piece.GetLineSize(); ++i) {
        const cvector<qorb::Pnt4>& seg = piece.GetLine(i).segments;
        if (i == line || seg.empty()) continue;
        const Pnt3 first(seg.front().x, seg.front().y, 0), last(seg.back().z, seg.back().w, 0);
        Pnt3 next;
        bool found = false;
        for (const Pnt3& end : {pts.front(), pts.back()}) {
            if ((first - end).GetLength() < kKeep) {
                next = Pnt3(seg.front().z, seg.front().w, 0);
                found = true;
            } else if ((last - end).GetLength() < kKeep) {
                next = Pnt3(seg.back().x, seg.back().y, 0);
                found = true;
            }
            if (found) break;
        }
        if (found) {
            // Against this line's own segment at the junction: against the chord the side of a
            // curved line is a guess. The loop tried the first end first.
            const size_t n = pts.size();
            const bool front = (pts.front() - first).GetLength() < kKeep || (pts.front() - last).GetLength() < kKeep;
            const Pnt3 a = front ? pts[0] : pts[n - 2], b = front ? pts[1] : pts[n - 1];
            left = IsPtOnLeft(P2(a), P2(b), P2(next));
            break;
        }
    }
    float total = 0;
    for (size_t i = 0; i + 1 < pts.size(); ++i) total += float((pts[i + 1] - pts[i]).GetLength());
    const double chord = (pts.back() - pts.front()).GetLength();

    const double half = width / 2.0;
    const float turn = float(2 * std::asin(std::fmin(1.0, half / length)) * count);
    const bool possible = width >= 0.001f && std::isfinite(turn) && turn <= float(kMaxTurn);
    double lo = 1e6, hi = 1e6;
    if (possible) {
        lo = half / std::sin(kMaxTurn / (2 * count));
        hi = half / std::sin(kMinTurn / (2 * count));
    }

    cvector<double> cuts(count);
    cvector<Pnt3> at(count), axes(count);
    for (int k = 0; k < count; ++k) {
        const double s = double(k + 1) * total / (count + 1);
        cuts[k] = s;
        at[k] = piece.ObtainPosOfSelLineByLength(s, line);
        const Pnt3 t = Unit(piece.ObtainPosOfSelLineByLength(s + 0.1, line) -
                            piece.ObtainPosOfSelLineByLength(s - 0.1, line));
        axes[k] = left ? Pnt3(t.y, -t.x, 0) : Pnt3(-t.y, t.x, 0);
    }
    const cvector<cvector<Pnt3>> parts = CutAt(pts, cuts, at);

    auto halfAngle = [&](double R) {
        const double b = std::asin(std::fmin(1.0, half / R));
        return left ? b : -b;
    };
    Bent bent;
    double R = hi;
    bool ok = true;
    double d0 = 0, d1 = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        if (trial == 0) R = lo;
        else if (trial == 1) R = hi;
        else if (trial == 2) {
            if (!possible || !((chord >= d0 && chord <= d1) || (chord >= d1 && chord <= d0))) {
                ok = false;
                break;
            }
            R = (lo + hi) / 2;
        }
        Open(parts, axes, R, halfAngle(R), bent);
        const double d = EndDistance(bent);
        if (trial == 0) { d0 = d; continue; }
        if (trial == 1) { d1 = d; continue; }
        if (std::fabs(d - chord) < kKeep) break;
        // Keep the half of the bracket that holds the chord.
        if ((d0 - chord) * (d - chord) <= 0) {
            hi = R;
            d1 = d;
        } else {
            lo = R;
            d0 = d;
        }
        R = (lo + hi) / 2;
    }
    double b = halfAngle(R);
    if (!ok) {
        // Unbent, with the half angle of the flattest trial; u is then simply -n.
        R = 1e6;
        b = halfAngle(possible ? hi : R);
        bent.parts = parts;
        bent.axes = axes;
        bent.pivots.resize(count);
        for (int k = 0; k < count; ++k) bent.pivots[k] = at[k] - axes[k] * R;
    }

    // Align the bent line with the line as it was.
    const Pnt3 first = pts.front();
    const Pnt3 newLast = bent.parts.back().back();
    // The signed angle by atan2 (an acos of the dot product moves an unbent line's end by rounding).
    const Pnt3 was = pts.back() - first, now = newLast - first;
    const double align = -std::atan2(was.x * now.y - was.y * now.x, was.x * now.x + was.y * now.y);
    for (auto& part : bent.parts)
        for (Pnt3& q : part) q = TurnAbout(q, first, align);
    for (int k = 0; k < count; ++k) {
        bent.axes[k] = qorb::TurnInPlane(bent.axes[k], align);
        bent.pivots[k] = TurnAbout(bent.pivots[k], first, align);
    }

    out.outline = bent.parts;
    out.shapes.clear();
    for (int k = 0; k < count; ++k) {
        const Pnt3 P0 = bent.parts[k].back(), P1 = bent.parts[k + 1].front();
        const Pnt3 M = (P0 + P1) / 2;
        const Pnt3 n = bent.axes[k];
        const Pnt3 u = ok ? Unit(P0 - n * R - M) : n * -1.0;
        const double gap = (P0 - P1).GetLength();
        cvector<Pnt3> shape;
        shape.push_back(P0);
        shape.push_back(P1);
        if (kind == 2) {
            shape.push_back(P0 - n * double(length));
            shape.push_back(P1 - qorb::TurnInPlane(n, 2 * b) * double(length));
            shape.push_back(M - u * (0.1 * gap));
        } else {
            shape.push_back(M + u * (double(length) * std::cos(b)));
            shape.push_back(M - u * (0.2 * gap));
        }
        out.shapes.push_back(shape);
    }
    if (kind == 3) {
        cvector<Pnt3> closed;
        for (int k = 0; k <= count; ++k) {
            const cvector<Pnt3>& part = bent.parts[k];
            const size_t from = k == 0 ? 0 : 1, to = k == count ? part.size() : part.size() - 1;
            if (k > 0) closed.push_back((bent.parts[k - 1].back() + part.front()) / 2);
            for (size_t i = from; i < to; ++i) closed.push_back(part[i]);
        }
        cvector<Pnt3> simple;
        if (!SimplifyLines(closed, simple, 20.0, 0.8)) simple = closed;
        out.outline.push_back(simple);
    }
    return ok;
}
