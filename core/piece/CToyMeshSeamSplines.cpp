// The 2D splines of a flattened piece as its outline: seam-boundary and dart splines, ends and the
// points just inside them, the chain search over spline ends, closed and self-crossing selections,
// ends left open, sharp corners of a vertex chain and the turn of an offset loop.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "core/geometry/Distance.h"
#include "core/geometry/Intersect.h"
#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"
#include "core/piece/SplineEndIndex.h"

namespace qorb {

namespace {

// Generation marks stored on a spline: 2 for the seam allowance, 4 for darts.
constexpr int kSeamBoundaryMd = 2;
constexpr int kDartMd = 4;
constexpr unsigned kClosedMode = 4;

// Spline parameters: single-precision steps in from either end (0.9 is 1 - 0.1f, not 0.9f).
constexpr double kNearStart = double(0.1f);
constexpr double kNearEnd = 1.0 - double(0.1f);
constexpr double kSeamNearStart = double(0.05f);
constexpr double kSeamNearEnd = 1.0 - double(0.05f);
constexpr double kSampleReach = double(0.02f);
// Is2PtsVeryNear accepts squared distances below 1e-8.
constexpr double kVeryNearReach = 1e-4;
// Spline ends this close are linked for the open-end report.
constexpr double kLinkReach = 0.0001;
// A straight run measures 180 degrees, so a vertex counts as sharp once it bends by more than 20
// degrees.
constexpr double kSharpCorner = 2.792526803190927;  // 160 degrees

// Stands for "no such point" and cannot be told from a real point at the origin. It has static
// lifetime, so the getters that return a reference may hand it out.
const Pnt3 kOrigin(0, 0, 0);

template <class T>
bool InRange(int i, const cvector<T>& list) {
    return i >= 0 && i < int(list.size());
}

bool HasPoints(const CSpline& s) { return s.GetCtrlPtCount() > 0; }

// The visited flag of spline i; a spline without one is treated as visited.
int FlagOf(const cvector<int>& visited, int i) { return InRange(i, visited) ? visited[i] : INT_MAX; }

Pnt3 Unit(const Pnt3& v) { return v.Normalize(); }

bool Within(const Pnt3& a, const Pnt3& b, double d) { return (a - b).GetLength() <= d; }

// Start (k = 0) or end (k = 1) neighbour of a spline: the other point of a two-point spline, else the
// curve at the given parameter of the first or the one-before-last span.
Pnt3 NeighbourPoint(const CSpline& s, bool atStart, double t) {
    // With five points the end neighbour lies on span 3, between p(3) and p(4). A two-point spline
    // ignores t, and a single point is its own neighbour.
    const int n = s.GetCtrlPtCount();
    if (n == 0) return kOrigin;
    if (n == 1) return s.p(0);
    if (n == 2) return atStart ? s.p(1) : s.p(0);
    return atStart ? s.GetPoint(0, t, 0) : s.GetPoint(n - 2, t, 0);
}

Pnt3 SegStart(const Pnt4& s) { return Pnt3(s.x, s.y, 0); }
Pnt3 SegEnd(const Pnt4& s) { return Pnt3(s.z, s.w, 0); }

}  // namespace

bool CToyMesh::IsSeamBoundarySpl(int i) const {
    return InRange(i, m_SplineVarray) && m_SplineVarray[i].GetSplineGenerateMd() == kSeamBoundaryMd;
}

bool CToyMesh::IsDartBoundarySpl(int i) const {
    return InRange(i, m_SplineVarray) && m_SplineVarray[i].GetSplineGenerateMd() == kDartMd;
}

bool CToyMesh::HasSeamBoundary() const {
    // Splines beyond the end of the line list are left out, so a margin spline without a line does
    // not count.
    const int n = std::min(GetLineSize(), GetSplineSize());
    for (int i = 0; i < n; ++i)
        if (m_SplineVarray[i].GetSplineGenerateMd() == kSeamBoundaryMd) return true;
    return false;
}

// Resets the dart mark to 0, after which IsDartBoundarySpl no longer finds these splines; seam
// marks stay.
void CToyMesh::RemoveMarkOfDartFoldLines() {
    for (CSpline& s : m_SplineVarray)
        if (s.GetSplineGenerateMd() == kDartMd) s.SetSplineGenerateMd(0);
}

Pnt3 CToyMesh::GetSplineStCtrlPt(int i) const {
    if (!InRange(i, m_SplineVarray) || !HasPoints(m_SplineVarray[i])) return kOrigin;
    return m_SplineVarray[i].p(0);
}

Pnt3 CToyMesh::GetSplineEndCtrlPt(int i) const {
    if (!InRange(i, m_SplineVarray) || !HasPoints(m_SplineVarray[i])) return kOrigin;
    return m_SplineVarray[i].pBack();
}

// The result refers into the stored spline, so copy it before replacing points or changing the
// list.
const Pnt3& CToyMesh::GetSeamBoundaryStCtrlPt(int i) const {
    if (!InRange(i, m_SeamBoundSpls) || !HasPoints(m_SeamBoundSpls[i])) return kOrigin;
    return m_SeamBoundSpls[i].p(0);
}

const Pnt3& CToyMesh::GetSeamBoundaryEndCtrlPt(int i) const {
    if (!InRange(i, m_SeamBoundSpls) || !HasPoints(m_SeamBoundSpls[i])) return kOrigin;
    return m_SeamBoundSpls[i].pBack();
}

Pnt3 CToyMesh::GetSplineStCtrlPtNeiborPt(int i) const {
    return InRange(i, m_SplineVarray) ? NeighbourPoint(m_SplineVarray[i], true, kNearStart) : kOrigin;
}

Pnt3 CToyMesh::GetSplineEndCtrlPtNeiborPt(int i) const {
    return InRange(i, m_SplineVarray) ? NeighbourPoint(m_SplineVarray[i], false, kNearEnd) : kOrigin;
}

// Seam splines look 0.05 into the span instead of 0.1, which keeps the direction closer to that at
// the very end.
Pnt3 CToyMesh::GetSeamBoundaryStCtrlPtNeiborPt(int i) const {
    return InRange(i, m_SeamBoundSpls) ? NeighbourPoint(m_SeamBoundSpls[i], true, kSeamNearStart) : kOrigin;
}

Pnt3 CToyMesh::GetSeamBoundaryEndCtrlPtNeiborPt(int i) const {
    return InRange(i, m_SeamBoundSpls) ? NeighbourPoint(m_SeamBoundSpls[i], false, kSeamNearEnd) : kOrigin;
}

// Rebuilds the point list with p in place of the first point. p must not refer into this spline,
// as its points are cleared before p is added. A spline with no points ends up with p alone.
void CToyMesh::ReplaceOneSeamBoundaryFrontCtrlPt(const Pnt3& p, int i) {
    if (!InRange(i, m_SeamBoundSpls)) return;
    ExSpline& s = m_SeamBoundSpls[i];
    const cvector<Pnt3> old = s.GetCtrlPointArr();
    s.ClearCtrlPt();
    s.AddCtrlPt(p);
    for (unsigned k = 1; k < old.size(); ++k) s.AddCtrlPt(old[int(k)]);
}

void CToyMesh::ReplaceOneSeamBoundaryEndCtrlPt(const Pnt3& p, int i) {
    if (!InRange(i, m_SeamBoundSpls)) return;
    ExSpline& s = m_SeamBoundSpls[i];
    // Has to be a copy, because the spline is cleared before its points are put back.
    const cvector<Pnt3> old = s.GetCtrlPointArr();
    s.ClearCtrlPt();
    for (unsigned k = 0; k + 1 < old.size(); ++k) s.AddCtrlPt(old[int(k)]);
    s.AddCtrlPt(p);
}

// Two straight splines are intersected exactly; any other pair is compared by samples. out is
// written only when the result is true.
bool CToyMesh::IsTwoSeamBoundaryIntered(int i, int j, Pnt3& out) const {
    if (!InRange(i, m_SeamBoundSpls) || !InRange(j, m_SeamBoundSpls)) return false;
    const ExSpline& si = m_SeamBoundSpls[i];
    const ExSpline& sj = m_SeamBoundSpls[j];
    if (si.GetCtrlPtCount() == 2 && sj.GetCtrlPtCount() == 2) {
        double rj = 0, ri = 0;
        if (!GetTwoLineIntersectRatio(sj.p(0), sj.p(1), si.p(0), si.p(1), rj, ri)) return false;
        // The crossing has to lie strictly inside both segments, so neighbours that merely share
        // an end do not count.
        const bool inside = rj > 0.00001 && rj < 0.99999 && ri > 0.00001 && ri < 0.99999;
        if (inside) out = sj.p(0) + (sj.p(1) - sj.p(0)) * rj;
        return inside;
    }
    if (sj.GetCtrlPtCount() < 2) return false;
    // Spline i's samples, from its last span down, once for all samples of j.
    std::vector<Pnt3> samplesI;
    // Parameters run from 1.0 down to 0.05 in each span; its start is covered by the end of the
    // span before, except on the first span.
    for (int b = si.GetSegmentCount() - 1; b >= 0; --b)
        for (int kb = 0; kb < 20; ++kb) samplesI.push_back(si.GetPoint(b, 1.0 - kb * 0.05, 0));
    for (int a = 0; a < sj.GetSegmentCount(); ++a)
        for (int ka = 0; ka <= 20; ++ka) {
            const Pnt3 pj = sj.GetPoint(a, ka * 0.05, 0);
            for (const Pnt3& pi : samplesI)
                if ((pj - pi).GetLength() < kSampleReach) {
                    out = pj;
                    return true;
                }
        }
    return false;
}

// Tells whether an outline turns the way side asks for, judged by the corner at its leftmost
// point, which is convex on a simple loop. With y up, side = true accepts counter-clockwise loops
// and side = false clockwise ones. A single list must repeat its first point at the end; several
// lists must each start where the one before ends.
bool CToyMesh::CheckSeamBoundaryValid(const cvector<cvector<Pnt3>>& loops, bool side) const {
    const int K = int(loops.size());
    if (K == 0) return false;
    if (K == 1 && loops[0].size() < 2) return false;
    // Two straight pieces between the same ends enclose no area.
    if (K == 2 && loops[0].size() == 2 && loops[1].size() == 2) return false;
    // Lists joined end to start need two points each to have neighbours.
    if (K > 1)
        for (const cvector<Pnt3>& l : loops)
            if (l.size() < 2) return false;

    int bestList = -1, bestPt = -1;
    double bestX = 1e8;
    for (int l = 0; l < K; ++l) {
        // One list closes on its first point, so its last point is not a candidate.
        const int n = int(loops[l].size()) - (K == 1 ? 1 : 0);
        // On equal x the first point met is kept.
        for (int k = 0; k < n; ++k)
            if (loops[l][k].x < bestX) {
                bestX = loops[l][k].x;
                bestList = l;
                bestPt = k;
            }
    }
    if (bestList < 0) return false;

    const cvector<Pnt3>& L = loops[bestList];
    const int n = int(L.size());
    const Pnt3 pt = L[bestPt];
    Pnt3 prev, next;
    if (K == 1) {
        // The last point repeats the first, so the neighbour before point 0 is the
        // one-before-last.
        prev = bestPt == 0 ? L[n - 2] : L[bestPt - 1];
        next = L[bestPt + 1];
    } else if (bestPt == 0) {
        const cvector<Pnt3>& before = loops[(bestList + K - 1) % K];
        // The last point of the list before is this same corner, so the real neighbour is one
        // further back.
        prev = before[int(before.size()) - 2];
        next = L[1];
    } else if (bestPt == n - 1) {
        prev = L[bestPt - 1];
        next = loops[(bestList + 1) % K][1];
    } else {
        prev = L[bestPt - 1];
        next = L[bestPt + 1];
    }

    Pnt3 b = Unit(prev - pt) + Unit(next - pt);
    // At the leftmost point the bisector points right, and a left turn flips it. For the square
    // (0,0), (1,0), (1,1), (0,1), (0,0) the corner is (0,0) with prev (0,1) and next (1,0); the
    // turn is 1, b.x becomes -1, and side = true gives true.
    if ((next.y - pt.y) * (pt.x - prev.x) - (pt.y - prev.y) * (next.x - pt.x) > 0) b.x = -b.x;
    const double len = b.GetLength();
    // On a straight run the two unit vectors cancel, so a zero length is kept out of the division.
    const double d = len > 0 ? b.x / len : 0;
    // d * 10 / sin(theta / 2) with sin(theta / 2) >= 0: its sign is the sign of d, also at a spike
    // (theta = 0) where the quotient itself is not a number.
    const double s = std::sin(ComputeAngleOf2Vectors(prev - pt, next - pt) / 2);
    const double value = s > 0 ? d * 10 / s : d;
    return side ? !(value > 0) : value > 0;
}

// Gives 1 when the spline sets off downwards from its first point and 0 otherwise, also for a bad
// index or fewer than two points. IsSeledSplsLinked uses it to choose the end the walk leaves by.
int CToyMesh::GetStartSearchSplineDirFlag(int i) const {
    if (!InRange(i, m_SplineVarray) || m_SplineVarray[i].GetCtrlPtCount() < 2) return 0;
    const CSpline& s = m_SplineVarray[i];
    return s.p(1).y < s.p(0).y ? 1 : 0;
}

// Finds where to begin tracing an outline: the unvisited spline with the leftmost control point,
// or -1 if none is left. Only flag 0 qualifies here, while SearchBoundSplIdx accepts any flag
// below 1.
int CToyMesh::GetStartSearchSplineIdx(const cvector<int>& visited) const {
    int result = -1;
    double best = 1e8, partnerY = 1e6;
    for (int i = 0; i < GetSplineSize(); ++i) {
        const CSpline& s = m_SplineVarray[i];
        const int n = s.GetCtrlPtCount();
        if (FlagOf(visited, i) != 0 || n == 0) continue;
        for (int k = 0; k < n; ++k) {
            const double x = s.p(k).x;
            bool hasPartner = true;
            double h = 0;
            // h is the height of the spline's other end. Inner points have none and so cannot win
            // a tie.
            if (n == 2)
                h = s.p(1 - k).y;
            else if (k == 0)
                h = s.p(n - 1).y;
            else if (k == n - 1)
                h = s.p(0).y;
            else
                hasPartner = false;
            if (x < best) {
                result = i;
                best = x;
                if (hasPartner) partnerY = h;
            } else if (x == best && hasPartner && h < partnerY && h < s.p(k).y) {
                result = i;
                partnerY = h;
            }
        }
    }
    return result;
}

// Built with the distance at which Is2PtsVeryNear stops accepting, so the indexed search looks as
// far as the plain scan. Build it anew when the splines change.
SplineEndIndex CToyMesh::MakeSplineEndIndex() const { return SplineEndIndex(m_SplineVarray, kVeryNearReach); }

// Where the chain continues: the free end of its last spline (the origin when the last two do
// not meet); false for a chain that names no spline with points.
static bool ChainEnd(const cvector<CSpline>& splines, const cvector<int>& chain, Pnt3& at) {
    // Only the last two members matter; looking at the others would make a long search quadratic.
    const int n = int(chain.size());
    if (n == 0 || !InRange(chain[n - 1], splines) || (n > 1 && !InRange(chain[n - 2], splines))) return false;
    const CSpline& s = splines[chain.back()];
    if (!HasPoints(s)) return false;
    at = s.pBack();
    if (chain.size() > 1) {
        const CSpline& prev = splines[chain[n - 2]];
        auto onPrev = [&](const Pnt3& p) {
            return HasPoints(prev) && (Is2PtsVeryNear(p, prev.p(0)) || Is2PtsVeryNear(p, prev.pBack()));
        };
        // The end that touches the previous spline is used up, so the chain goes on from the other
        // one. If both touch, the start is taken as used and the back stays free.
        if (onPrev(s.p(0)))
            at = s.pBack();
        else if (onPrev(s.pBack()))
            at = s.p(0);
        else
            at = kOrigin;
    }
    return true;
}

// Returns the lowest-numbered spline with an end at the chain's free end, or -1. Only the last
// member is excluded by number; earlier members have to be flagged as visited or they may be found
// again.
int CToyMesh::SearchBoundSplIdx(const cvector<int>& chain, const cvector<int>& visited) const {
    Pnt3 at;
    if (!ChainEnd(m_SplineVarray, chain, at)) return -1;
    // One question needs no index: building it would cost more than the scan.
    for (int i = 0; i < GetSplineSize(); ++i) {
        const CSpline& c = m_SplineVarray[i];
        if (i != chain.back() && FlagOf(visited, i) < 1 && HasPoints(c) &&
            (Is2PtsVeryNear(c.p(0), at) || Is2PtsVeryNear(c.pBack(), at)))
            return i;
    }
    return -1;
}

// Must give the same answer as the scan above, so ends has to be built from the current splines.
int CToyMesh::SearchBoundSplIdx(const cvector<int>& chain, const cvector<int>& visited,
                                const SplineEndIndex& ends) const {
    Pnt3 at;
    if (!ChainEnd(m_SplineVarray, chain, at)) return -1;
    const int last = chain.back();
    // The lowest index: the one the scan in index order meets first.
    int found = INT_MAX;
    ends.ForEachNear(at, [&](const SplineEndIndex::End& e) {
        // The order in which the ends arrive does not matter, since the smallest index is kept.
        // The exact distance test is repeated because the index may offer ends slightly out of
        // reach.
        if (e.spline < found && e.spline != last && FlagOf(visited, e.spline) < 1 && Is2PtsVeryNear(e.pt, at))
            found = e.spline;
    });
    return found == INT_MAX ? -1 : found;
}

// 0 means that row starts at one of other's ends and can be walked forwards. 1 means backwards but
// is also the answer when they do not touch or an index is bad, so callers that need contact have
// to test it themselves.
int CToyMesh::GetSplineLinkedAnotherDirFlag(int row, int other) const {
    if (!InRange(row, m_SplineVarray) || !InRange(other, m_SplineVarray)) return 1;
    const CSpline& r = m_SplineVarray[row];
    const CSpline& o = m_SplineVarray[other];
    if (!HasPoints(r) || !HasPoints(o)) return 1;
    return Is2PtsVeryNear(r.p(0), o.p(0)) || Is2PtsVeryNear(r.p(0), o.pBack()) ? 0 : 1;
}

// Tests whether the selection, in the order given, forms one closed loop. A single spline passes
// without a look at its ends, and two have to share both ends. From three on, the walk follows the
// list and has to come back to where it began.
bool CToyMesh::IsSeledSplsLinked(const cvector<int>& sel) const {
    for (int i : sel)
        if (!InRange(i, m_SplineVarray) || !HasPoints(m_SplineVarray[i])) return false;
    if (sel.size() == 0) return false;
    if (sel.size() == 1) return true;
    auto st = [&](int i) { return m_SplineVarray[i].p(0); };
    auto en = [&](int i) { return m_SplineVarray[i].pBack(); };
    if (sel.size() == 2) {
        const int a = sel[0], b = sel[1];
        return (Is2PtsVeryNear(en(a), st(b)) && Is2PtsVeryNear(st(a), en(b))) ||
               (Is2PtsVeryNear(st(a), st(b)) && Is2PtsVeryNear(en(a), en(b)));
    }
    Pnt3 open, chainStart;
    // The first spline fixes the direction: the walk leaves by its end if it sets off downwards,
    // otherwise by its start. The second spline has to attach there, so the same loop listed the
    // other way round is refused.
    if (GetStartSearchSplineDirFlag(sel[0]) == 1) {
        open = en(sel[0]);
        chainStart = st(sel[0]);
    } else {
        open = st(sel[0]);
        chainStart = en(sel[0]);
    }
    for (unsigned k = 1; k < sel.size(); ++k) {
        const int s = sel[int(k)];
        if (GetSplineLinkedAnotherDirFlag(s, sel[int(k) - 1]) == 0) {
            // The flag only says that s touches one of the previous spline's ends; it has to be
            // the one still open.
            if (!Is2PtsVeryNear(st(s), open)) return false;
            open = en(s);
        } else {
            if (!Is2PtsVeryNear(en(s), open)) return false;
            open = st(s);
        }
    }
    return Is2PtsVeryNear(open, chainStart);
}

// True means the selection cannot serve as a simple outline: it is empty, names a missing spline,
// has ends joined wrongly, or has lines that cross. A single spline is not tested against itself.
bool CToyMesh::IsSeledSplinesIntered(const cvector<int>& sel) const {
    if (sel.size() == 0) return true;
    for (int i : sel)
        if (!InRange(i, m_SplineVarray) || !HasPoints(m_SplineVarray[i])) return true;
    if (sel.size() == 1) return false;
    const bool many = sel.size() > 2;
    // A spline without a line counts as having no segments, so only its ends are checked. It is
    // static because lineOf returns a reference.
    static const CLineArray2D kNoLine;
    auto lineOf = [&](int i) -> const CLineArray2D& { return InRange(i, m_LineArr.Read()) ? m_LineArr[i] : kNoLine; };

    for (unsigned a = 0; a < sel.size(); ++a)
        for (unsigned b = a + 1; b < sel.size(); ++b) {
            const CSpline& si = m_SplineVarray[sel[int(a)]];
            const CSpline& sj = m_SplineVarray[sel[int(b)]];
            const Pnt3 i0 = si.p(0), i1 = si.pBack(), j0 = sj.p(0), j1 = sj.pBack();
            const bool i0j0 = Is2PtsVeryNear(i0, j0), i0j1 = Is2PtsVeryNear(i0, j1);
            const bool i1j0 = Is2PtsVeryNear(i1, j0), i1j1 = Is2PtsVeryNear(i1, j1);
            // Two splines sharing both ends close a loop by themselves: right for a selection of
            // two, but with three or more the others would be left outside it.
            if (many && ((i0j0 && i1j1) || (i0j1 && i1j0))) return true;
            // Here both ends of one spline sit on the same end of the other, so that spline closes
            // on itself.
            if ((i0j0 && i0j1) || (i1j0 && i1j1) || (i0j0 && i1j0) || (i0j1 && i1j1)) return true;

            const cvector<Pnt4>& li = lineOf(sel[int(a)]).segments;
            const cvector<Pnt4>& lj = lineOf(sel[int(b)]).segments;
            const int ni = int(li.size()), nj = int(lj.size());
            for (int p = 0; p < ni; ++p) {
                const Pnt3 a0 = SegStart(li[p]), a1 = SegEnd(li[p]);
                const bool endI = p == 0 || p == ni - 1;
                for (int q = 0; q < nj; ++q) {
                    const Pnt3 b0 = SegStart(lj[q]), b1 = SegEnd(lj[q]);
                    if (!Is2LinesIntersectIn2D(a0, a1, b0, b1)) continue;
                    const bool endJ = q == 0 || q == nj - 1;
                    // Only the first and last segments can meet at a joint; an intersection
                    // involving an inner segment is taken as a crossing at once.
                    if (endI && endJ) {
                        // Lines that meet where one ends are joined, not crossed.
                        const Pnt3 x = GetTwoLineInterPt(a0, a1, b0, b1);
                        if (Is2PtsVeryNear(x, b1)) continue;
                        if ((Is2PtsVeryNear(x, a0) || Is2PtsVeryNear(x, a1)) && Is2PtsVeryNear(x, b0)) continue;
                    }
                    return true;
                }
            }
        }
    return false;
}

// Rebuilds the report of loose splines and tells whether it holds anything. The old report is
// cleared first, so a piece without faces or splines ends up with an empty one.
bool CToyMesh::GetInfoUnlinkedBoundSplines() {
    m_UnlinkedSplEnds.clear();
    if (GetFSize() == 0 || GetSplineSize() == 0) return false;
    const SplineEndIndex ends(m_SplineVarray, kLinkReach);
    auto linked = [&](int i, const Pnt3& p) {
        bool found = false;
        ends.ForEachNear(p, [&](const SplineEndIndex::End& e) {
            // The spline's own ends are skipped, since each would find itself at distance 0.
            if (e.spline != i && Within(e.pt, p, kLinkReach)) found = true;
        });
        return found;
    };
    for (int i = 0; i < GetSplineSize(); ++i) {
        const CSpline& s = m_SplineVarray[i];
        if (s.GetMode() == kClosedMode || !HasPoints(s)) continue;
        const bool startOpen = !linked(i, s.p(0));
        const bool endOpen = !linked(i, s.pBack());
        const bool endsApart = !Within(s.p(0), s.pBack(), kLinkReach);
        bool point = !endsApart;
        // The spline is a mere point if each control point lies within reach of the first. A loop
        // whose ends meet but which has some extent fails this and is not reported.
        for (int k = 0; point && k < s.GetCtrlPtCount(); ++k) point = Within(s.p(k), s.p(0), kLinkReach);
        // Two kinds are reported: a spline with its ends apart and at least one of them
        // unconnected, and one shrunk to a point, even if it touches others.
        if (((startOpen || endOpen) && endsApart) || point)
            m_UnlinkedSplEnds.push_back(_UnlinkedSplEnd{i, startOpen, endOpen});
    }
    return m_UnlinkedSplEnds.size() > 0;
}

// Marks the sharp corners along a vertex chain and returns how many it found. The first and last
// vertices are not tested, as they lack a neighbour on one side. out is lengthened if needed but
// not reset, so flags already true remain and are not part of the count.
int CToyMesh::SetAutoBreakSplineFlag(const cvector<int>& vertices, cvector<bool>& out) const {
    const int n = int(vertices.size());
    if (n <= 2) return 0;
    if (int(out.size()) < n) out.resize(unsigned(n), false);
    int count = 0;
    for (int k = 1; k + 1 < n; ++k) {
        const int a = vertices[k - 1], v = vertices[k], b = vertices[k + 1];
        // A corner with an invalid vertex index is passed over and its flag stays as it was.
        if (a < 0 || v < 0 || b < 0 || a >= GetVSize() || v >= GetVSize() || b >= GetVSize()) continue;
        const Pnt3& p = GetV(v).Co2d();
        // The angle is taken in the flattened 2D positions. A right angle, about 1.57, is below
        // the limit of about 2.79 and gets marked; a straight run, about 3.14, does not.
        if (ComputeAngleOf2Vectors(GetV(a).Co2d() - p, GetV(b).Co2d() - p) < kSharpCorner) {
            out[k] = true;
            ++count;
        }
    }
    return count;
}

}  // namespace qorb
