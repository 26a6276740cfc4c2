/*
 * Edits, evaluates, measures and stores a curve of straight or cubic Hermite segments. Control
 * points sit in one array and tangents in three parallel ones, which may be shorter; a point past
 * their end gets its cardinal tangent computed on demand. Arc length is the integral of the
 * derivative's length, kept in a cache that is compared with the current curve before GetLength
 * and GetPointByLength use it. Each reader fills a copy of the spline and assigns it after a
 * finiteness check, so a failed read leaves the object as it was.
 */
#include "qorb/Spline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "qorb/DiskText.h"
#include "qorb/Stream.h"

namespace qorb {

CGeoEntity& CSpline::operator=(const CGeoEntity& o) {
    if (this == &o) return *this;
    // The cast pointer selects the CSpline overload, so this is the memberwise copy and not a
    // recursive call.
    if (auto* s = dynamic_cast<const CSpline*>(&o)) return *this = *s;
    CGeoEntity::operator=(o);
    return *this;
}

// ---- control points and tangents ----

void CSpline::InsertCtrlPt(int i, const Pnt3& pt) {
    if (!IsFinite(pt)) return;
    // An i of -1 puts the point in front; i may run up to size() - 1, which appends.
    int at = i + 1;
    // Copied first because pt may refer to an element of m_CtrlPts, which the insert moves.
    Pnt3 v(pt);
    m_CtrlPts.insert(m_CtrlPts.begin() + at, v);
    // When the new index is at or past the end of the tangent arrays nothing is inserted there,
    // and the point falls back to its cardinal tangent.
    if (at < int(m_Tangents.size())) {
        // Later points keep their tangents; the new one starts with its cardinal tangent.
        Pnt3 c = Cardinal(at);
        // Computed after the point went in, so the neighbours are the final ones. Between (0,0,0)
        // and (4,0,0) the tangent is (2,0,0): direction (1,0,0), both magnitudes 2. A zero length
        // stores a zero direction instead of dividing by it.
        double m = c.GetLength();
        m_Tangents.insert(m_Tangents.begin() + at, m > 0 ? c / m : Pnt3());
        m_MagIn.insert(m_MagIn.begin() + at, m);
        m_MagOut.insert(m_MagOut.begin() + at, m);
    }
}

void CSpline::DelCtrlPt(int i) {
    if (i < 0 || i >= int(m_CtrlPts.size())) return;
    m_CtrlPts.erase(m_CtrlPts.begin() + i);
    // Tangents are matched to points by index, so the entry must go too, or each later point would
    // take its predecessor's tangent.
    if (i < int(m_Tangents.size())) {
        m_Tangents.erase(m_Tangents.begin() + i);
        m_MagIn.erase(m_MagIn.begin() + i);
        m_MagOut.erase(m_MagOut.begin() + i);
    }
}

void CSpline::ClearCtrlPt() {
    m_CtrlPts.clear();
    ClearTangent();
}

void CSpline::ClearTangent() {
    m_Tangents.clear();
    m_MagIn.clear();
    m_MagOut.clear();
}

Pnt3 CSpline::Cardinal(int i) const {
    int n = size();
    if (n < 2) return Pnt3();
    // Adding n before the remainder keeps the index non-negative: for i = 0 and n = 4 the previous
    // point is 3. With two points both neighbours are the same point, so the tangent is zero.
    if (IsClosed()) return (m_CtrlPts[(i + 1) % n] - m_CtrlPts[(i - 1 + n) % n]) / 2.0;
    // The end differences are not halved, because they span one segment and not two.
    if (i == 0) return m_CtrlPts[1] - m_CtrlPts[0];
    if (i == n - 1) return m_CtrlPts[n - 1] - m_CtrlPts[n - 2];
    return (m_CtrlPts[i + 1] - m_CtrlPts[i - 1]) / 2.0;
}

Pnt3 CSpline::GetTangentOfCtrlPnt(int i) const {
    if (i >= 0 && i < GetTangentCount()) return m_Tangents[i];
    return Cardinal(i).Normalize();
}

void CSpline::SetTangentOfCtrlPnt(int i, const Pnt3& dir) {
    if (i < 0 || !IsFinite(dir)) return;
    // The arrays have no gaps, so unset entries are filled first. With one tangent set, a call for
    // i = 3 appends entries 1, 2 and 3, then replaces the direction of entry 3, which keeps its
    // cardinal magnitude.
    while (GetTangentCount() <= i) {
        Pnt3 c = Cardinal(GetTangentCount());
        double m = c.GetLength();
        AddTangent(c, m, m);
    }
    m_Tangents[i] = dir.Normalize();
}

double CSpline::GetMagnitudeOfTangent(int i, int side) const {
    if (i >= 0 && i < GetTangentCount()) return side == 0 ? m_MagIn[i] : m_MagOut[i];
    return Cardinal(i).GetLength();
}

void CSpline::AddTangent(const Pnt3& dir, double magIn, double magOut) {
    // A refused tangent adds nothing to any of the three arrays, so they stay equally long.
    if (!IsFinite(dir) || !std::isfinite(magIn) || !std::isfinite(magOut)) return;
    m_Tangents.push_back(dir.Normalize());
    m_MagIn.push_back(magIn);
    m_MagOut.push_back(magOut);
}

bool CSpline::AllFinite() const {
    for (const Pnt3& p : m_CtrlPts)
        if (!IsFinite(p)) return false;
    for (int i = 0; i < GetTangentCount(); ++i)
        if (!IsFinite(m_Tangents[i]) || !std::isfinite(m_MagIn[i]) || !std::isfinite(m_MagOut[i])) return false;
    return true;
}

Pnt3 CSpline::TangentOut(int i) const {
    // Direction times magnitude is the Hermite end derivative. The fallback returns the cardinal
    // vector unnormalised, since its length already is the magnitude.
    if (i < GetTangentCount()) return m_Tangents[i] * m_MagOut[i];
    return Cardinal(i);
}

Pnt3 CSpline::TangentIn(int i) const {
    if (i < GetTangentCount()) return m_Tangents[i] * m_MagIn[i];
    return Cardinal(i);
}

void CSpline::RotateZ(const Pnt3& centre, double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    for (Pnt3& p : m_CtrlPts) {
        // Both offsets are taken before p.x is overwritten. A quarter turn of (2,1) about (1,1)
        // has offsets 1 and 0 and gives (1,2).
        double x = p.x - centre.x, y = p.y - centre.y;
        p.x = centre.x + x * c - y * s;
        p.y = centre.y + x * s + y * c;
    }
    // Directions have no position, so the centre plays no part; a rotation keeps lengths, so the
    // magnitudes stay valid.
    for (Pnt3& d : m_Tangents) d = Pnt3(d.x * c - d.y * s, d.x * s + d.y * c, d.z);
}

// ---- curve ----

int CSpline::GetSegmentCount() const {
    int n = size();
    if (n < 2) return 0;
    return IsClosed() ? n : n - 1;
}

Pnt3 CSpline::GetPoint(int i, double t, double tension) const {
    int n = size();
    if (n == 0) return Pnt3();
    if (n == 1) return m_CtrlPts[0];
    int segs = GetSegmentCount();
    // The segment index is clamped but t is not, so t outside [0, 1] extrapolates.
    i = std::clamp(i, 0, segs - 1);
    const Pnt3& a = m_CtrlPts[i];
    // The remainder closes the curve: the last segment of a closed one ends at point 0.
    const Pnt3& b = m_CtrlPts[(i + 1) % n];
    if (m_nMode == 0) return a + (b - a) * t;
    // A segment between two equal points is that point (a closing point that repeats the first).
    if (a.x == b.x && a.y == b.y && a.z == b.z) return a;
    double k = 1 - tension;
    Pnt3 ta = TangentOut(i) * k, tb = TangentIn((i + 1) % n) * k;
    double t2 = t * t, t3 = t2 * t;
    // Hermite weights for point, tangent, point, tangent: 1, 0, 0, 0 at t = 0 and 0, 0, 1, 0 at t
    // = 1, so the curve meets both control points. At t = 0.5 they are 0.5, 0.125, 0.5 and -0.125.
    return a * (2 * t3 - 3 * t2 + 1) + ta * (t3 - 2 * t2 + t) + b * (-2 * t3 + 3 * t2) + tb * (t3 - t2);
}

// Differentiates GetPoint at tension 0, so lengths hold for that tension. Its special cases must
// stay the same as GetPoint's, or the measured length would not belong to the drawn curve. The
// index is not clamped here.
Pnt3 CSpline::Derivative(int i, double t) const {
    int n = size();
    const Pnt3& a = m_CtrlPts[i];
    const Pnt3& b = m_CtrlPts[(i + 1) % n];
    if (m_nMode == 0) return b - a;
    if (a.x == b.x && a.y == b.y && a.z == b.z) return Pnt3();
    Pnt3 ta = TangentOut(i), tb = TangentIn((i + 1) % n);
    double t2 = t * t;
    return a * (6 * t2 - 6 * t) + ta * (3 * t2 - 4 * t + 1) + b * (-6 * t2 + 6 * t) + tb * (3 * t2 - 2 * t);
}

namespace {

// Seven-point Gauss-Legendre rule on [-1, 1].
constexpr double kNodes[7] = {-0.9491079123427585, -0.7415311855993945, -0.4058451513773972, 0.0,
                              0.4058451513773972, 0.7415311855993945, 0.9491079123427585};
constexpr double kWeights[7] = {0.1294849661688697, 0.2797053914892766, 0.3818300505051189, 0.4179591836734694,
                                0.3818300505051189, 0.2797053914892766, 0.1294849661688697};

template <class F>
double Gauss(F f, double a, double b) {
    // Maps [-1, 1] onto [a, b]: for 0 to 0.5 both h and m are 0.25. The weights sum to 2, so a
    // constant f yields f times (b - a). The end points themselves are not sampled.
    double h = (b - a) / 2, m = (a + b) / 2, sum = 0;
    for (int i = 0; i < 7; ++i) sum += kWeights[i] * f(m + h * kNodes[i]);
    return sum * h;
}

// Halves the interval until the two halves agree with the whole, or the budget of rule applications
// is spent (a curve whose speed is noise, or not finite, would otherwise split to the full depth).
template <class F>
double Adaptive(F f, double a, double b, double whole, double tol, int depth, int& budget) {
    double mid = (a + b) / 2;
    double left = Gauss(f, a, mid), right = Gauss(f, mid, b);
    budget -= 2;
    // The negated comparison also stops on NaN, which compares false with everything. The budget
    // is passed by reference, so all branches of the recursion draw on the same count.
    if (depth <= 0 || budget <= 0 || !(std::fabs(left + right - whole) > tol)) return left + right;
    // Each half is handed its own estimate as the new whole, which saves a rule application, and
    // half of the tolerance, so the errors still add up to at most the requested one.
    double l = Adaptive(f, a, mid, left, tol / 2, depth - 1, budget);
    return l + Adaptive(f, mid, b, right, tol / 2, depth - 1, budget);
}

constexpr int kRuleBudget = 256;  // a smooth piece needs a few, one with a cusp a few dozen

double MaxAbs(const Pnt3& p) { return std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}); }

} // namespace

double CSpline::SegmentLength(int i, double t0, double t1) const {
    // A reversed interval gives 0, not a negative length; callers going backwards swap the limits
    // and negate.
    if (t1 <= t0) return 0;
    if (m_nMode == 0) return Derivative(i, 0).GetLength() * (t1 - t0);
    auto speed = [this, i](double t) { return Derivative(i, t).GetLength(); };
    double whole = Gauss(speed, t0, t1);
    // The speed is a sum of terms as large as the coordinates and tangents, so its round-off is
    // relative to them, not to the segment's length: two close points far from the origin would never
    // meet a purely relative tolerance.
    int n = size();
    double scale = std::max({MaxAbs(m_CtrlPts[i]), MaxAbs(m_CtrlPts[(i + 1) % n]), MaxAbs(TangentOut(i)),
                             MaxAbs(TangentIn((i + 1) % n))});
    // For a length of 0.001 at coordinates near 10000 over 1/16 of the parameter, the relative
    // bound is 1e-16 and the round-off bound 6.25e-11, so the second decides.
    double tol = std::max(1e-13 * whole, 1e-13 * scale * (t1 - t0));
    int budget = kRuleBudget;
    return Adaptive(speed, t0, t1, whole, std::max(tol, 1e-300), 30, budget);
}

const std::vector<double>& CSpline::Lengths() const {
    LengthCache& c = m_Cache;
    unsigned n = m_CtrlPts.size(), m = m_Tangents.size();
    // The accessors hand out references to the points, so no setter could flag a change; the
    // stored bytes are compared instead. Seam, name and loop fields do not shape the curve and are
    // left out. Anything new that affects the shape must be added both here and to the copies
    // below.
    bool same = c.valid && c.mode == m_nMode && c.pts.size() == n && c.tangents.size() == m &&
                (n == 0 || std::memcmp(c.pts.data(), m_CtrlPts.begin(), n * sizeof(Pnt3)) == 0) &&
                (m == 0 || (std::memcmp(c.tangents.data(), m_Tangents.begin(), m * sizeof(Pnt3)) == 0 &&
                            std::memcmp(c.magIn.data(), m_MagIn.begin(), m * sizeof(double)) == 0 &&
                            std::memcmp(c.magOut.data(), m_MagOut.begin(), m * sizeof(double)) == 0));
    if (same) return c.cumulative;
    c.pts.assign(m_CtrlPts.begin(), m_CtrlPts.end());
    c.tangents.assign(m_Tangents.begin(), m_Tangents.end());
    c.magIn.assign(m_MagIn.begin(), m_MagIn.end());
    c.magOut.assign(m_MagOut.begin(), m_MagOut.end());
    c.mode = m_nMode;
    int segs = GetSegmentCount();
    // One entry more than there are segments, starting with 0, so the array is never empty and
    // callers may use back() and the last index even on an empty spline.
    c.cumulative.assign(std::size_t(segs) + 1, 0.0);
    c.within.assign(std::size_t(segs) * (kSteps + 1), 0.0);
    for (int i = 0; i < segs; ++i) {
        double* w = &c.within[std::size_t(i) * (kSteps + 1)];
        // A running sum over 16 equal parameter steps; w[0] is 0 from the assign. Three segments
        // take 51 entries, 17 for each.
        for (int k = 0; k < kSteps; ++k) w[k + 1] = w[k] + SegmentLength(i, double(k) / kSteps, double(k + 1) / kSteps);
        c.cumulative[std::size_t(i) + 1] = c.cumulative[std::size_t(i)] + w[kSteps];
    }
    c.valid = true;
    return c.cumulative;
}

double CSpline::GetLength(int k) const {
    const std::vector<double>& cum = Lengths();
    // With segment lengths 3 and 4 the array is 0, 3, 7: k = 1 gives 3, and k = 9 is clamped to 2
    // and gives 7.
    k = std::clamp(k, 0, int(cum.size()) - 1);
    return cum[std::size_t(k)];
}

Pnt3 CSpline::GetPointByLength(double s) const {
    const std::vector<double>& cum = Lengths();
    int segs = int(cum.size()) - 1;
    if (segs <= 0) return GetPoint(0, 0);
    double total = cum.back();
    // Written as a negation so that NaN also lands on the start point.
    if (!(s > 0)) return GetPoint(0, 0);
    if (s >= total) return GetPoint(segs - 1, 1);
    // Finds the last entry not above s. For 0, 3, 7 and s = 5 this is segment 1 with 2 left to go.
    // For 0, 3, 3, 7 and s = 3 it is segment 2, which passes over the segment of zero length.
    int i = int(std::upper_bound(cum.begin(), cum.end(), s) - cum.begin()) - 1;
    i = std::clamp(i, 0, segs - 1);
    double target = s - cum[std::size_t(i)], len = cum[std::size_t(i) + 1] - cum[std::size_t(i)];
    if (len <= 0) return GetPoint(i, 0);
    // Newton on the arc length inside the segment, kept inside a shrinking bracket. Each step adds
    // the length between the old and the new parameter, a short interval that integrates cheaply.
    const double* w = &m_Cache.within[std::size_t(i) * (kSteps + 1)];
    // The same search in the segment's own table narrows the parameter to one sixteenth before any
    // iteration.
    int k = int(std::upper_bound(w, w + kSteps + 1, target) - w) - 1;
    k = std::clamp(k, 0, kSteps - 1);
    double lo = double(k) / kSteps, hi = double(k + 1) / kSteps;
    double piece = w[k + 1] - w[k];
    // First guess by linear interpolation: for k = 4, table values 1 and 1.5 and target 1.25, t is
    // 0.25 + 0.5 / 16 = 0.28125.
    double t = piece > 0 ? lo + (target - w[k]) / piece / kSteps : lo;
    double at = w[k] + SegmentLength(i, lo, t);
    for (int it = 0; it < 60; ++it) {
        double f = at - target;
        if (std::fabs(f) <= 1e-13 * std::max(total, 1e-300)) break;
        // Length grows with t, so the sign of the error tells which end of the bracket to move.
        if (f > 0) hi = t;
        else lo = t;
        if (hi - lo < 1e-15) break;
        double d = Derivative(i, t).GetLength();
        // The derivative of arc length is the speed, hence the Newton step f / d. Where the speed
        // is zero, as at a cusp, the bracket is halved instead.
        double next = d > 0 ? t - f / d : (lo + hi) / 2;
        // A step that leaves the bracket, or is NaN, is replaced by bisection.
        if (!(next > lo && next < hi)) next = (lo + hi) / 2;
        // Keeps at equal to the length up to t without integrating again from the start of the
        // segment.
        at += next > t ? SegmentLength(i, t, next) : -SegmentLength(i, next, t);
        t = next;
    }
    return GetPoint(i, t);
}

// ---- records ----

namespace {

// A value, and in the separated form the one separator character after it.
template <class T>
void Get(CStreamBaseI& in, T& v, bool sep) {
    in >> v;
    if (sep) {
        char c;
        if (in.read(&c, 1) != 1) in.throw_exception("spline: stream ends before a separator");
    }
}

void SkipByte(CStreamBaseI& in) {
    char c;
    if (in.read(&c, 1) != 1) in.throw_exception("spline: stream ends inside the record");
}

} // namespace

// Every number is followed by a blank or newline, which is the single character the separated
// reader consumes. A new group needs a branch in LoadWY, which rejects unknown tags.
bool CSpline::SaveV100(CStreamBaseO& out) const {
    out << "SMOD " << m_nMode << "\n";
    out << "SGEN " << m_nGenerateMd << "\n";
    out << "SLID " << m_LoopId << "\n";
    out << "SSEA " << m_dStartSeamWidth << " " << m_dEndSeamWidth << " " << m_nStartCornerType << " "
        << m_nEndCornerType << "\n";
    out << "SCPT " << m_CtrlPts.size() << "\n";
    for (const Pnt3& p : m_CtrlPts) out << p.x << " " << p.y << " " << p.z << "\n";
    out << "STAN " << m_Tangents.size() << "\n";
    for (int i = 0; i < GetTangentCount(); ++i) {
        const Pnt3& d = m_Tangents[i];
        out << d.x << " " << d.y << " " << d.z << " " << m_MagIn[i] << " " << m_MagOut[i] << "\n";
    }
    // The length written is that of the converted bytes, not of m_Name, because the reader takes
    // exactly that many raw bytes; a name may thus contain blanks.
    std::string name = ToDisk(m_Name.view());
    out << "SNAM " << m_nType << " " << unsigned(name.size()) << " ";
    if (!name.empty()) out.write(name.data(), unsigned(name.size()));
    out << "\n";
    out << "SEND" << "\n";
    return true;
}

bool CSpline::LoadWY(CStreamBaseI& in, float, CString, bool sep) {
    // Starting from a copy means that a group absent from the stream keeps its present value.
    // Groups may come in any order, and a repeated one replaces the earlier.
    CSpline s(*this);
    // A value of the text form takes at least two bytes (the digit and its delimiter), one of the
    // binary form at least four: counts are checked against that before anything grows.
    const std::uint64_t minValue = in.ascii() ? 2 : 4;
    for (;;) {
        char tag[4];
        if (in.read(tag, 4) != 4) return false;
        std::string t(tag, 4);
        // Tested before the separator is skipped, since this tag is followed by a newline and not
        // by a blank.
        if (t == "SEND") {
            SkipByte(in);  // its "\n", in either form
            break;
        }
        if (sep) SkipByte(in);  // the blank after the tag
        if (t == "SMOD") {
            Get(in, s.m_nMode, sep);
        } else if (t == "SGEN") {
            Get(in, s.m_nGenerateMd, sep);
        } else if (t == "SLID") {
            Get(in, s.m_LoopId, sep);
        } else if (t == "SSEA") {
            Get(in, s.m_dStartSeamWidth, sep);
            Get(in, s.m_dEndSeamWidth, sep);
            Get(in, s.m_nStartCornerType, sep);
            Get(in, s.m_nEndCornerType, sep);
        } else if (t == "SCPT") {
            unsigned n = 0;
            Get(in, n, sep);
            // Multiplied in 64 bits, as 32 would wrap: 1431655766 * 3 would become 2 and pass the
            // check. Two points need at least 12 bytes as text and 24 as binary.
            in.require(std::uint64_t(n) * 3 * minValue, "spline control points");
            s.m_CtrlPts.clear();
            s.m_CtrlPts.resize(n);
            for (Pnt3& p : s.m_CtrlPts) {
                Get(in, p.x, sep);
                Get(in, p.y, sep);
                Get(in, p.z, sep);
            }
        } else if (t == "STAN") {
            unsigned n = 0;
            Get(in, n, sep);
            in.require(std::uint64_t(n) * 5 * minValue, "spline tangents");
            s.ClearTangent();
            s.m_Tangents.resize(n);
            s.m_MagIn.resize(n);
            s.m_MagOut.resize(n);
            // Directions are taken as stored, without normalising, and the count is independent of
            // the number of control points.
            for (unsigned i = 0; i < n; ++i) {
                Pnt3& d = s.m_Tangents[int(i)];
                Get(in, d.x, sep);
                Get(in, d.y, sep);
                Get(in, d.z, sep);
                Get(in, s.m_MagIn[int(i)], sep);
                Get(in, s.m_MagOut[int(i)], sep);
            }
        } else if (t == "SNAM") {
            unsigned len = 0;
            Get(in, s.m_nType, sep);
            Get(in, len, sep);
            String name = ReadDiskBytes(in, len);
            s.m_Name = CString(name.str());
            SkipByte(in);  // the "\n" after the raw bytes, in either form
        } else {
            return false;
        }
    }
    if (!s.AllFinite()) return false;
    *this = s;
    return true;
}

bool CSpline::Save(CStreamBaseO& out) const {
    bool text = out.ascii();
    // Puts a blank before the next value in text mode and nothing in binary mode, so one sequence
    // of writes serves both.
    auto gap = [&out, text]() -> CStreamBaseO& {
        if (text) out << " ";
        return out;
    };
    std::string name = ToDisk(m_Name.view());
    out << m_nType;
    gap() << unsigned(name.size());
    // Separates the length from the raw name even when the name is empty; a name "ab" is written
    // as "2 ab" before the mode.
    gap();
    if (!name.empty()) out.write(name.data(), unsigned(name.size()));
    gap() << m_nMode;
    gap() << m_nGenerateMd;
    gap() << m_LoopId;
    gap() << m_dStartSeamWidth;
    gap() << m_dEndSeamWidth;
    gap() << m_nStartCornerType;
    gap() << m_nEndCornerType;
    gap() << m_CtrlPts.size();
    for (const Pnt3& p : m_CtrlPts) {
        gap() << p.x;
        gap() << p.y;
        gap() << p.z;
    }
    gap() << m_Tangents.size();
    for (int i = 0; i < GetTangentCount(); ++i) {
        const Pnt3& d = m_Tangents[i];
        gap() << d.x;
        gap() << d.y;
        gap() << d.z;
        gap() << m_MagIn[i];
        gap() << m_MagOut[i];
    }
    return true;
}

// This form has no tags, so the fields must be read in exactly the order in which Save writes
// them, and a field added to one must be added at the same place in the other.
bool CSpline::Load(CStreamBaseI& in) {
    CSpline s(*this);
    const std::uint64_t minValue = in.ascii() ? 2 : 4;
    unsigned len = 0;
    in >> s.m_nType >> len;
    String name = ReadDiskBytes(in, len);
    s.m_Name = CString(name.str());
    unsigned n = 0;
    in >> s.m_nMode >> s.m_nGenerateMd >> s.m_LoopId >> s.m_dStartSeamWidth >> s.m_dEndSeamWidth >>
        s.m_nStartCornerType >> s.m_nEndCornerType >> n;
    // The count comes from the stream, so it is checked against the remaining bytes before the
    // array is sized by it.
    in.require(std::uint64_t(n) * 3 * minValue, "spline control points");
    s.m_CtrlPts.clear();
    s.m_CtrlPts.resize(n);
    for (Pnt3& p : s.m_CtrlPts) in >> p.x >> p.y >> p.z;
    in >> n;
    in.require(std::uint64_t(n) * 5 * minValue, "spline tangents");
    s.ClearTangent();
    s.m_Tangents.resize(n);
    s.m_MagIn.resize(n);
    s.m_MagOut.resize(n);
    for (unsigned i = 0; i < n; ++i) {
        Pnt3& d = s.m_Tangents[int(i)];
        in >> d.x >> d.y >> d.z >> s.m_MagIn[int(i)] >> s.m_MagOut[int(i)];
    }
    if (!s.AllFinite()) return false;
    *this = s;
    return true;
}

// ---- polyline builder ----

void TLine::ChangeToSpline(CSpline& out) const {
    // Clearing first drops the old tangents as well; SetCtrlPointArr replaces just the points, and
    // the new vertices would otherwise inherit tangents by index.
    out.ClearCtrlPt();
    out.SetCtrlPointArr(m_Pts);
}

} // namespace qorb
