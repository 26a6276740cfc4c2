// Deleting a picked control point of a 2D spline; at a joint of two splines the two merge into one
// so that the outline stays connected.
#include <vector>

#include "core/piece/CToyMesh.h"

namespace qorb {

namespace {

// A pick reaches a control point from up to 0.001 away, while two coordinates count as equal below
// 0.0001, so a hit point need not be equal to the pick in the sense of Same.
constexpr double kPickTol = 0.001;
constexpr double kSameTol = 0.0001;
constexpr unsigned kClosed = 4;

bool Same(const Pnt3& a, const Pnt3& b) { return (a - b).GetLength() < kSameTol; }

// Point by point the same curve, in the same or in reverse order.
bool SameCurve(const CSpline& a, const CSpline& b) {
    // Both flags start true and a mismatch can only clear them, so the loop stops once neither
    // order fits. With three points the backward test pairs 0 with 2, 1 with 1 and 2 with 0. Two
    // empty splines count as the same curve.
    const int n = a.size();
    if (n != b.size()) return false;
    bool forward = true, backward = true;
    for (int k = 0; k < n && (forward || backward); ++k) {
        forward = forward && Same(a.p(k), b.p(k));
        backward = backward && Same(a.p(k), b.p(n - 1 - k));
    }
    return forward || backward;
}

// Some two-point spline of the piece matches s's first two control points, in either order.
bool DuplicatesTwoPointSpline(const cvector<CSpline>& splines, const CSpline& s) {
    if (s.size() < 2) return false;
    for (const CSpline& o : splines) {
        if (o.size() != 2) continue;
        if ((Same(o.p(0), s.p(0)) && Same(o.p(1), s.p(1))) || (Same(o.p(0), s.p(1)) && Same(o.p(1), s.p(0))))
            return true;
    }
    return false;
}

struct Hit {
    int spline;
    int point;
};

}  // namespace

bool CToyMesh::DeleteSplineCtrlPt(const Pnt3& pt, double unit) {
    std::vector<Hit> hits;
    // The break after a match limits a spline to one hit, at its lowest matching index, so the
    // number of hits is the number of splines touched. Hits come in rising spline order, which the
    // erasing at the end of the merge relies on.
    for (int s = 0; s < GetSplineSize(); ++s) {
        const CSpline& sp = m_SplineVarray[s];
        for (int k = 0; k < sp.size(); ++k)
            if ((sp.p(k) - pt).GetLength() < kPickTol) {
                hits.push_back({s, k});
                break;
            }
    }
    if (hits.empty() || hits.size() >= 3) return false;

    if (hits.size() == 2) {
        const Hit h0 = hits[0], h1 = hits[1];
        const CSpline& s0 = m_SplineVarray[h0.spline];
        const CSpline& s1 = m_SplineVarray[h1.spline];
        if (s0.GetMode() == kClosed || s1.GetMode() == kClosed) return false;
        // Two copies of one curve are no joint: the later hit is dropped and control goes on to
        // the single-spline path below, which edits the earlier copy.
        if (SameCurve(s0, s1)) {
            hits.pop_back();
        } else {
            // A nonzero index must be the last one, otherwise the pick lies inside a spline and no
            // merge is possible. In a five-point spline a hit at 2 sets the flag, fails against 4
            // and returns false.
            const bool end0 = h0.point != 0, end1 = h1.point != 0;
            if ((end0 && h0.point != s0.size() - 1) || (end1 && h1.point != s1.size() - 1)) return false;
            // A two-point spline that meets a longer one is not merged but kept as K with its
            // joint end moved. When both have two points neither flag is set and they merge into
            // one segment.
            const bool k0 = s0.size() == 2 && s1.size() != 2;
            const bool k1 = s1.size() == 2 && s0.size() != 2;

            // The joint is left out by its index: each spline gives it once, and the pick may lie
            // anywhere within the hit tolerance of it.
            CSpline M;
            // M runs along the first spline towards the joint and along the second away from it,
            // each reversed where needed. A B J and J C D give A B C D; J B A and J C D give the
            // same.
            M.SetSplineGenerateMd(s0.GetSplineGenerateMd());
            M.ChangeMode(s0.GetMode() == 1 || s1.GetMode() == 1 ? 1 : 0);
            if (!k0)
                for (int j = 0; j < s0.size(); ++j) {
                    const int k = end0 ? j : s0.size() - 1 - j;
                    if (k != h0.point) M.AddCtrlPt(s0.p(k));
                }
            if (!k1)
                for (int j = 0; j < s1.size(); ++j) {
                    const int k = end1 ? s1.size() - 1 - j : j;
                    if (k != h1.point) M.AddCtrlPt(s1.p(k));
                }
            // The piece has not been changed up to here, so a merge that would leave one point or
            // a segment without length is refused with everything intact.
            if (M.size() <= 1 || (M.size() == 2 && Same(M.p(0), M.p(1)))) return false;
            if (M.GetMode() == kClosed && Same(M.p(0), M.pBack())) M.DelCtrlPt(M.size() - 1);

            if (!DuplicatesTwoPointSpline(m_SplineVarray, M)) {
                // K is copied before the list grows: appending may move the splines.
                CSpline K;
                const bool hasK = k0 || k1;
                if (hasK) {
                    K = k0 ? s0 : s1;
                    const CSpline& other = k0 ? s1 : s0;
                    const bool otherAtEnd = k0 ? end1 : end0;
                    // K's joint end moves to the other spline's neighbour of the joint, which is
                    // where M now begins or ends. For X J meeting J C D, K becomes X C and M
                    // becomes C D, so the outline stays connected.
                    const Pnt3 next = otherAtEnd ? other.p(other.size() - 2) : other.p(1);
                    K.SetCtrlPt(k0 ? h0.point : h1.point, next);
                }
                CLineArray2D line;
                ConvertSpl2Lines(M, line);
                AddOneSpl(M, false);
                AddLines(line);
                if (hasK && !DuplicatesTwoPointSpline(m_SplineVarray, K)) {
                    CLineArray2D kline;
                    ConvertSpl2Lines(K, kline);
                    AddOneSpl(K, false);
                    AddLines(kline);
                }
            }
            UpdateMarkOnDelLine(h1.spline);
            UpdateMarkOnDelLine(h0.spline);
            Update2DNotchOnDelLine(h1.spline);
            Update2DNotchOnDelLine(h0.spline);
            m_SplineVarray.erase(m_SplineVarray.begin() + h1.spline);
            m_SplineVarray.erase(m_SplineVarray.begin() + h0.spline);
            if (h1.spline < GetLineSize()) m_LineArr.erase(m_LineArr.begin() + h1.spline);
            if (h0.spline < GetLineSize()) m_LineArr.erase(m_LineArr.begin() + h0.spline);
            return true;
        }
    }

    const Hit h = hits[0];
    CSpline& s = m_SplineVarray[h.spline];
    // An end of an open spline that no other spline shares cannot be deleted; on a closed spline
    // any point can go.
    if (s.GetMode() != kClosed && (h.point == 0 || h.point == s.size() - 1)) return false;
    s.DelCtrlPt(h.point);
    if (s.size() == 2) s.ChangeMode(0);
    // Reached when a two-point closed spline loses a point: a single point is no curve, so the
    // spline goes together with its line, and marks and notches are renumbered.
    if (s.size() < 2) {
        m_SplineVarray.erase(m_SplineVarray.begin() + h.spline);
        if (h.spline < GetLineSize()) m_LineArr.erase(m_LineArr.begin() + h.spline);
        UpdateMarkOnDelLine(h.spline);
        Update2DNotchOnDelLine(h.spline);
        return true;
    }
    if (h.spline < GetLineSize()) {
        // The line must be rebuilt before the two updates, since they place their figures on the
        // segments stored in m_LineArr.
        ConvertSpl2Lines(s, m_LineArr[h.spline]);
        UpdateMarkOnMoveLine(h.spline);
        Update2DNotchOnMoveLine(h.spline, unit);
    }
    return true;
}

}  // namespace qorb
