#include "core/draw/SplineDraw.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/draw/GLDraw.h"
#include "core/geometry/Intersect.h"
#include "core/mesh/GeoAngles.h"

using qorb::CSpline;
using qorb::cvector;
using qorb::Pnt3;

namespace {

// Lengths of the control polygon's segments, segment i running from P[i] to P[(i + 1) mod n].
struct CtrlPolygon {
    const CSpline& spl;
    int n;
    int segs;
    bool closed;
    std::vector<double> len;
    double total = 0;

    explicit CtrlPolygon(const CSpline& s) : spl(s), n(s.size()), segs(s.GetSegmentCount()), closed(s.IsClosed()) {
        len.resize(std::size_t(std::max(segs, 0)));
        for (int i = 0; i < segs; ++i) {
            len[std::size_t(i)] = (P(i) - P(i + 1)).GetLength();
            total += len[std::size_t(i)];
        }
    }
    const Pnt3& P(int k) const { return spl.p(((k % n) + n) % n); }

    // Samples of segment i: its share of the total length times the segment count times scale, plus
    // base. A polygon of zero length gives every segment the base count instead of a NaN.
    int Samples(int i, double scale, double base) const {
        double share = total > 0 ? len[std::size_t(i)] / total : 0.0;
        return int(std::trunc(share * segs * scale + base));
    }

    // Higher for short segments beside long ones and for sharp corners, so that those segments bend
    // less. Needs n >= 3.
    double Tension(int i) const {
        const double L = len[std::size_t(i)];
        const bool hasNext = closed || i < segs - 1;
        const bool hasPrev = closed || i > 0;

        double x = 1;
        if (hasNext) {
            double d = (P(i + 1) - P(i + 2)).GetLength();
            if (d > 0 && L / d < 0.9) x = L / d;
        }
        if (hasPrev) {
            double d = (P(i - 1) - P(i)).GetLength();
            if (d > 0 && L / d < 0.9 && L / d < x) x = L / d;
        }
        double tA = 1 - std::sqrt(std::sin(x * M_PI / 2));

        double y = 3.07177948351002;  // about 176 degrees
        if (hasNext) {
            double a = ComputeAngleOf2Vectors(P(i) - P(i + 1), P(i + 2) - P(i + 1));
            if (a < y) y = a;
        }
        double z = y;
        if (hasPrev) {
            double a = ComputeAngleOf2Vectors(P(i - 1) - P(i), P(i + 1) - P(i));
            z = std::min(y, a);
        }
        double tB = 1 - std::sqrt(std::sin(z / 2));
        return std::max(tA, tB);
    }
};

} // namespace

namespace {

// The points DrawSpline joins, in order: control point 0, then every sample of every segment.
template <class F>
void ForEachDrawnPoint(const CSpline& spl, F f) {
    CtrlPolygon poly(spl);
    f(spl.p(0));
    for (int i = 0; i < poly.segs; ++i) {
        const int m = poly.Samples(i, 100, 2);
        const double tension = poly.Tension(i);
        for (int j = 1; j <= m; ++j) f(spl.GetPoint(i, double(j) / m, tension));
    }
}

} // namespace

void DrawSpline(const CSpline& spl, Pnt3 offset) {
    const int n = spl.size();
    if (n <= 1) return;
    if (n == 2) {
        DrawLine(spl.p(0) + offset, spl.p(1) + offset);
        return;
    }
    // One GL_LINES block for the whole curve: the same line pieces as one block per piece.
    glBegin(GL_LINES);
    bool first = true;
    Pnt3 prev;
    ForEachDrawnPoint(spl, [&](const Pnt3& q) {
        if (!first) {
            const Pnt3 a = prev + offset, b = q + offset;
            glVertex3d(a.x, a.y, a.z);
            glVertex3d(b.x, b.y, b.z);
        }
        first = false;
        prev = q;
    });
    glEnd();
}

void SampleDrawnSpline(const CSpline& spl, cvector<Pnt3>& pts) {
    pts.clear();
    const int n = spl.size();
    if (n <= 1) return;
    if (n == 2) {
        pts.push_back(spl.p(0));
        pts.push_back(spl.p(1));
        return;
    }
    ForEachDrawnPoint(spl, [&](const Pnt3& q) { pts.push_back(q); });
}

void ConvertSplineToPolyLines(const CSpline& spl, cvector<cvector<Pnt3>>& lines) {
    lines.clear();
    const int n = spl.size();
    if (n <= 1) return;
    if (n == 2) {
        cvector<Pnt3> line;
        line.push_back(spl.p(0));
        line.push_back(spl.p(1));
        lines.push_back(line);
        return;
    }
    CtrlPolygon poly(spl);
    lines.reserve(unsigned(poly.segs));
    for (int i = 0; i < poly.segs; ++i) {
        const int m = poly.Samples(i, 10, 3);
        const double tension = poly.Tension(i);
        cvector<Pnt3> line;
        line.reserve(unsigned(m + 1));
        for (int j = 0; j <= m; ++j) line.push_back(spl.GetPoint(i, double(j) / m, tension));
        lines.push_back(line);
    }
}

void ConvertSpline2Polyline(const CSpline& spl, cvector<Pnt3>& pts) {
    if (spl.size() <= 1) return;
    const int segs = spl.GetSegmentCount();
    cvector<Pnt3> out;
    out.reserve(unsigned(segs * 10 + 1));
    const double step = double(0.1f);  // the step is a float added to a double
    for (int i = 0; i < segs; ++i) {
        for (double t = 0; t < 1.01; t += step) {
            if (i > 0 && t == 0) continue;  // repeats the end of the previous segment
            Pnt3 q = spl.GetPoint(i, t, 0);
            if (out.empty() || (q - out.back()).GetLength() > 1e-6) out.push_back(q);
        }
    }
    pts = out;
}

void ConvertSpline2Polyline(const CSpline& spl, qorb::Pnt3Array& arr) {
    cvector<Pnt3> pts;
    ConvertSpline2Polyline(spl, pts);
    arr = pts;
}

CSpline Generate3DSpline(const cvector<Pnt3>& pts) {
    qorb::TLine line;
    for (const Pnt3& p : pts) line.Add(p);
    CSpline spl;
    line.ChangeToSpline(spl);
    spl.ChangeMode(1);
    if (spl.size() > 1 && (spl.p(0) - spl.pBack()).GetLength() < 0.1) {
        spl.DelCtrlPt(spl.size() - 1);
        spl.ChangeMode(4);
    }
    return spl;
}

void AdjustCurve2Pts(CSpline& spl, Pnt3 A, Pnt3 B) {
    const int n = spl.size();
    if (n < 2) return;
    const float chord = float((spl.p(0) - spl.p(n - 1)).GetLength());
    if (chord == 0.0f) return;  // no direction to turn and nothing to scale by
    const float s = float((A - B).GetLength()) / chord;
    const Pnt3 first = spl.p(0);
    for (int k = 1; k < n; ++k) spl.p(k) = first + (spl.p(k) - first) * double(s);

    Pnt3 d1 = B - A;
    const Pnt3 d2 = spl.p(n - 1) - spl.p(0);
    float theta = float(ComputeAngleOf2Vectors(d1, d2));
    Pnt3 anchor = A;
    // Compared in single precision: an exact right angle counts as the larger turn.
    if (double(theta) > M_PI / 2) {
        theta = float(M_PI - double(theta));
        anchor = B;
        d1 = A - B;
    }
    const double c = d1.x * d2.y - d2.x * d1.y;
    if (c >= 0) theta = -theta;
    spl.RotateZ(spl.p(0), double(theta));
    const Pnt3 move = anchor - spl.p(0);
    for (int k = 0; k < n; ++k) spl.p(k) += move;
}

int GetSplIdxByYValue(const CSpline& spl, double y, int skip) {
    const int n = spl.size();
    int best = -1;
    double bestDist = 1e6;
    for (int i = 0; i < n; ++i) {
        if (i == skip) continue;
        double d = std::fabs(spl.p(i).y - y);
        if (d < 0.01) return i;
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

bool IsSplineSelfIntersect(const CSpline& spl, int plane) {
    if (plane < 0 || plane > 2) return true;
    try {
        cvector<Pnt3> poly;
        ConvertSpline2Polyline(spl, poly);
        const int N = int(poly.size());
        if (N < 4) return false;
        std::vector<Pnt3> pts(static_cast<std::size_t>(N));
        for (int k = 0; k < N; ++k) {
            const Pnt3& p = poly[k];
            pts[std::size_t(k)] = plane == 0 ? Pnt3(p.x, p.y, 0) : plane == 1 ? Pnt3(p.x, p.z, 0) : Pnt3(p.z, p.y, 0);
        }
        const int segCount = N - 1;
        const bool closed = spl.IsClosed();
        struct Seg {
            int i;
            double xmin, xmax, ymin, ymax;
        };
        std::vector<Seg> segs;
        segs.reserve(std::size_t(segCount));
        for (int i = 0; i < segCount; ++i) {
            const Pnt3 &a = pts[std::size_t(i)], &b = pts[std::size_t(i) + 1];
            segs.push_back({i, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)});
        }
        // Sweep in x: only segments whose boxes overlap are tested against each other.
        std::sort(segs.begin(), segs.end(), [](const Seg& a, const Seg& b) { return a.xmin < b.xmin; });
        std::vector<const Seg*> active;
        for (const Seg& s : segs) {
            std::erase_if(active, [&](const Seg* a) { return a->xmax < s.xmin; });
            for (const Seg* a : active) {
                if (s.ymin > a->ymax || s.ymax < a->ymin) continue;
                const int i = std::min(a->i, s.i), j = std::max(a->i, s.i);
                if (j < i + 2) continue;  // neighbours share a point
                if (closed && i == 0 && j == segCount - 1) continue;  // so do the first and the closing one
                if (Is2LinesIntersectIn2D(pts[std::size_t(i)], pts[std::size_t(i) + 1], pts[std::size_t(j)],
                                          pts[std::size_t(j) + 1]))
                    return true;
            }
            active.push_back(&s);
        }
        return false;
    } catch (...) {
        return true;  // a test that could not finish must not pass the curve as clean
    }
}

namespace {

// End points of the splines in cells of the meeting distance, so that the points near a given one
// are found without comparing every pair.
class EndIndex {
public:
    static constexpr double kMeet = 0.01;

    explicit EndIndex(const cvector<CSpline>& spls) : m_spls(spls) {
        for (int s = 0; s < int(spls.size()); ++s) {
            m_cells[Key(spls[s].p(0))].push_back(End{s, 0});
            m_cells[Key(spls[s].pBack())].push_back(End{s, 1});
        }
    }

    static bool Meet(const Pnt3& a, const Pnt3& b) { return (a - b).GetLength() < kMeet; }

    // Calls f(spline) for every spline with an end point that meets p (a spline may come twice).
    template <class F>
    void Near(const Pnt3& p, F f) const {
        const Cell c = CellOf(p);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    auto it = m_cells.find(Pack(c.x + dx, c.y + dy, c.z + dz));
                    if (it == m_cells.end()) continue;
                    for (const End& e : it->second) {
                        const CSpline& o = m_spls[e.spline];
                        if (Meet(e.end == 0 ? o.p(0) : o.pBack(), p)) f(e.spline);
                    }
                }
    }

    // The number of splines other than self with an end point that meets p.
    int Count(const Pnt3& p, int self) const {
        std::vector<int> found;
        Near(p, [&](int s) {
            if (s != self) found.push_back(s);
        });
        std::sort(found.begin(), found.end());
        return int(std::unique(found.begin(), found.end()) - found.begin());
    }

private:
    struct End {
        int spline;
        int end;
    };
    struct Cell {
        std::int64_t x, y, z;
    };
    static Cell CellOf(const Pnt3& p) {
        return {std::int64_t(std::floor(p.x / kMeet)), std::int64_t(std::floor(p.y / kMeet)),
                std::int64_t(std::floor(p.z / kMeet))};
    }
    static std::uint64_t Pack(std::int64_t x, std::int64_t y, std::int64_t z) {
        // Mixes the three cell numbers; equal keys for different cells only cost a distance test.
        std::uint64_t h = std::uint64_t(x) * 0x9E3779B97F4A7C15ull;
        h ^= std::uint64_t(y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= std::uint64_t(z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return h;
    }
    static std::uint64_t Key(const Pnt3& p) {
        Cell c = CellOf(p);
        return Pack(c.x, c.y, c.z);
    }

    const cvector<CSpline>& m_spls;
    std::unordered_map<std::uint64_t, std::vector<End>> m_cells;
};

} // namespace

bool ConvertMulti2DSplinesToSingle(const cvector<CSpline>& spls, int /*mode*/, CSpline& out) {
    const int k = int(spls.size());
    if (k == 0) return false;
    for (int s = 0; s < k; ++s) {
        if (spls[s].GetMode() == 4) return false;
        if (spls[s].size() == 0) return false;  // a spline without points has no ends to join
    }
    const EndIndex index(spls);

    int start = -1;
    for (int s = 0; s < k && start < 0; ++s) {
        const int cFirst = index.Count(spls[s].p(0), s);
        const int cLast = index.Count(spls[s].pBack(), s);
        if (cFirst == 0 || cLast == 0)
            start = s;
        else if (cFirst == 2 || cLast == 2)
            return false;
    }
    if (start < 0) return false;

    std::vector<char> joined(std::size_t(k), 0);
    joined[std::size_t(start)] = 1;
    int joinedCount = 1;
    std::vector<Pnt3> chain;

    const CSpline& s0 = spls[start];
    if (k == 1) {
        // One spline is its own chain.
        for (int i = 0; i < s0.size(); ++i) chain.push_back(s0.p(i));
    }

    // The lowest spline after pos, not yet joined, with an end point meeting p.
    auto nextAt = [&](const Pnt3& p, int pos) {
        int best = -1;
        index.Near(p, [&](int s) {
            if (s > pos && !joined[std::size_t(s)] && (best < 0 || s < best)) best = s;
        });
        return best;
    };
    // Appends spline s after the chain end, leaving out the shared point.
    auto append = [&](int s) {
        const CSpline& o = spls[s];
        const int m = o.size();
        if (EndIndex::Meet(o.p(0), chain.back())) {
            for (int i = 1; i < m; ++i) chain.push_back(o.p(i));
        } else {
            for (int i = m - 2; i >= 0; --i) chain.push_back(o.p(i));
        }
        joined[std::size_t(s)] = 1;
        ++joinedCount;
    };

    bool firstPass = true;
    while (joinedCount < k) {
        int pos = -1;
        int joinedInPass = 0;
        if (firstPass) {
            const int a = nextAt(s0.p(0), -1), b = nextAt(s0.pBack(), -1);
            const int j = a < 0 ? b : b < 0 ? a : std::min(a, b);
            if (j < 0) return false;
            const CSpline& o = spls[j];
            const bool atFirst = EndIndex::Meet(o.p(0), s0.p(0)) || EndIndex::Meet(o.pBack(), s0.p(0));
            if (atFirst)
                for (int i = s0.size() - 1; i >= 0; --i) chain.push_back(s0.p(i));
            else
                for (int i = 0; i < s0.size(); ++i) chain.push_back(s0.p(i));
            append(j);
            pos = j;
            ++joinedInPass;
            firstPass = false;
        }
        for (int j; (j = nextAt(chain.back(), pos)) >= 0; pos = j) {
            append(j);
            ++joinedInPass;
        }
        if (joinedInPass == 0) return false;
    }

    out.ChangeMode(1);
    for (const Pnt3& p : chain) out.AddCtrlPt(p);
    return true;
}
