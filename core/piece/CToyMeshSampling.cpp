// The one sampling rule of the pattern: a 2D spline of a piece into the straight segments of its line;
// and what reads those lines: length, point by length, inside test, notches kept in step on deletion.
#include <algorithm>
#include <cmath>

#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

namespace {

// Pattern units: a sample closer than this to the start of the current segment is skipped, which
// keeps tiny segments out of the line.
constexpr double kMergeDistance = 0.005;
constexpr double kCornerLimit = 3.07177948351002;  // 176 degrees

double Chord(const Pnt3& a, const Pnt3& b) {
    double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Angle at the corner between the directions to its two neighbours, so a straight run gives pi and
// a sharp corner a small value.
double AngleAt(const Pnt3& at, const Pnt3& a, const Pnt3& b) {
    return ComputeAngleOf2Vectors(Pnt3(a.x - at.x, a.y - at.y, a.z - at.z), Pnt3(b.x - at.x, b.y - at.y, b.z - at.z));
}

double Dist2D(const Pnt3& a, const Pnt3& b) { return std::hypot(b.x - a.x, b.y - a.y); }

}  // namespace

// An empty spline returns before line is touched, so its old segments stay; a single point leaves
// line with no segments. Two points give one straight segment whatever the mode.
void CToyMesh::ConvertSpl2Lines(CSpline spl, CLineArray2D& line) {
    const int c = spl.size();
    if (c == 0) return;
    cvector<Pnt3> samples;
    if (c == 2) {
        samples.push_back(spl.p(0));
        samples.push_back(spl.p(1));
    } else if (c > 2) {
        const bool closed = spl.GetMode() == 4;
        const int n = closed ? c : c - 1;
        auto q = [&](int i) -> const Pnt3& { return spl.p(((i % c) + c) % c); };
        cvector<double> chords(unsigned(n), 0.0);
        double total = 0;
        for (int i = 0; i < n; ++i) total += chords[i] = Chord(q(i), q(i + 1));
        // Samples per span, counted first so that the lists are allocated once.
        cvector<int> counts(unsigned(n), 0);
        unsigned count = 1;
        for (int i = 0; i < n; ++i) {
            // Each span gets 3 samples plus a share by chord length. With n = 4, a span holding a
            // quarter of the total gets 0.25 * 4 * 10 + 3 = 13, one holding half gets 23; if the
            // points coincide, each gets 3.
            counts[i] = int((total > 0 ? chords[i] / total : 0.0) * n * 10 + 3);
            count += unsigned(counts[i]);
        }
        samples.reserve(count);
        // A span adds its samples from j = 1 on, so its start comes from the span before; the very
        // first point has to be added here.
        samples.push_back(q(0));
        for (int i = 0; i < n; ++i) {
            const double L = chords[i];
            const int K = counts[i];
            // Tighter where the neighbouring chords are much longer.
            double w = 1;
            const double next = chords[(i + 1) % n];
            if (next > 0 && L / next < 0.9) w = L / next;
            const double prev = i > 0 ? chords[i - 1] : Chord(q(c - 1), q(0));
            double h = w;
            if (prev > 0 && L / prev < 0.9) h = std::min(w, L / prev);
            // With h = 1 this is 0; a chord half as long as its neighbour gives 1 - sqrt(sin(45
            // degrees)), about 0.16.
            double v = 1 - std::sqrt(std::sin(h * M_PI / 2));
            // Straighter next to sharp corners.
            double a = kCornerLimit;
            if (closed || i < n - 1) a = std::min(a, AngleAt(q(i + 1), q(i), q(i + 2)));
            if (i > 0) a = std::min(a, AngleAt(q(i), q(i - 1), q(i + 1)));
            else if (closed) a = std::min(a, AngleAt(q(0), q(1), q(c - 1)));
            // The stronger of the two demands wins. A right-angled corner also asks for about
            // 0.16, and the cap on a keeps v slightly above 0 on straight runs.
            v = std::max(v, 1 - std::sqrt(std::sin(a / 2)));
            for (int j = 1; j <= K; ++j) samples.push_back(spl.GetPoint(i, double(j) / K, v));
        }
    }
    const int last = int(samples.size()) - 1;
    cvector<Pnt4> segments;
    if (last > 0) segments.reserve(unsigned(last));
    for (int cur = 0; cur < last;) {
        // The last sample is never skipped, so the line ends where the spline does. Samples at x =
        // 0, 0.002, 0.006 and 0.007 give segments 0 to 0.006 and 0.006 to 0.007, the latter short.
        int end = cur + 1;
        while (end < last && Dist2D(samples[cur], samples[end]) < kMergeDistance) ++end;
        segments.push_back(Pnt4(samples[cur].x, samples[cur].y, samples[end].x, samples[end].y));
        cur = end;
    }
    line.segments = std::move(segments);
    if (line.divisions > 1) line.ComputeEvenDividedPoints();
}

namespace {

double SegLength(const Pnt4& s) { return std::hypot(s.z - s.x, s.w - s.y); }

}  // namespace

double CToyMesh::ObtainLengthOfSelLine(int index) const {
    if (index < 0 || index >= GetLineSize()) return 0;
    double total = 0;
    for (const Pnt4& s : m_LineArr[index].segments) total += SegLength(s);
    return total;
}

// Lengths 3 and 4 with s = 5 take the second segment at t = (5 - 3) / 4 = 0.5. A negative s
// extends the first usable segment backwards.
Pnt3 CToyMesh::ObtainPosOfSelLineByLength(double s, int index) const {
    if (index < 0 || index >= GetLineSize() || m_LineArr[index].segments.empty()) return Pnt3(0, 0, 0);
    const cvector<Pnt4>& segs = m_LineArr[index].segments;
    float a = 0;  // running length, single precision as the placement of notches has always used
    int taken = -1;
    float before = 0;
    for (int k = 0; k < int(segs.size()); ++k) {
        const double len = SegLength(segs[k]);
        if (len == 0) continue;  // no direction to walk along
        taken = k;
        // Kept apart from a, which already includes the last segment once the loop runs past the
        // end.
        before = a;
        if (double(a) + len >= s) break;
        a = float(a + len);
    }
    if (taken < 0) return Pnt3(segs[0].x, segs[0].y, 0);
    // Past the end the last segment is extended, which the loop leaves taken.
    const Pnt4& g = segs[taken];
    const double len = SegLength(g), t = (s - before) / len;
    return Pnt3(g.x + t * (g.z - g.x), g.y + t * (g.w - g.y), 0);
}

bool CToyMesh::IsPointInside2D(Pnt3 p) const {
    if (m_LineArr.empty()) return false;
    const Pnt4 box = ComputeBoundingBox2D(false, true);
    if (p.x < box.x || p.y < box.y || p.x > box.z || p.y > box.w) return false;
    int winding = 0;
    for (const CLineArray2D& line : m_LineArr)
        for (const Pnt4& g : line.segments) {
            // Positive when p lies to the left of the segment's direction.
            const double h = (g.z - g.x) * (p.y - g.y) - (g.w - g.y) * (p.x - g.x);
            // The start height counts and the end height does not, so a vertex shared by two
            // segments is counted once and level segments are ignored.
            if (g.y <= p.y) {
                if (p.y < g.w && h > 0) ++winding;
            } else if (p.y >= g.w && h < 0) {
                --winding;
            }
        }
    // Lines add up: a hole running against its outline cancels it to 0, one running the same way
    // gives 2 and still counts as inside.
    return winding != 0;
}

bool CToyMesh::Update2DNotchOnDelLine(int deleted) {
    if (deleted < 0 || m_Notch2D.empty()) return false;
    cvector<CNotch2D> kept;
    for (const CNotch2D& n : m_Notch2D) {
        if (n.lineIndex == deleted) continue;
        kept.push_back(n);
        if (n.lineIndex > deleted) --kept.back().lineIndex;
    }
    m_Notch2D = std::move(kept);
    return true;
}

}  // namespace qorb
