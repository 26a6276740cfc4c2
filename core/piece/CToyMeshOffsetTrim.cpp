// Trimming of the seam offsets at inward corners of a boundary loop, where the offsets of the two
// chains that meet run into each other.
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/geometry/Distance.h"
#include "core/geometry/Intersect.h"
#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"
#include "core/piece/SeamOffset.h"

namespace qorb {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// z of (C - P) x (N - Q0) at joint i; false when a chain is too short to have a direction.
bool TurnAt(const cvector<cvector<Pnt3>>& chains, int i, double& turn) {
    const int n = int(chains.size());
    const cvector<Pnt3>& prev = chains[(i - 1 + n) % n];
    const cvector<Pnt3>& cur = chains[i];
    if (prev.size() < 2 || cur.size() < 2) return false;
    const Pnt3 &P = prev[prev.size() - 2], &C = prev.back(), &Q0 = cur[0], &N = cur[1];
    turn = (N.y - Q0.y) * (C.x - P.x) - (N.x - Q0.x) * (C.y - P.y);
    return true;
}

// Start points of the segments of a sampled line matched to the chain's points in order.
cvector<int> MatchPoints(const CLineArray2D& line, const cvector<Pnt3>& pts) {
    cvector<int> map;
    unsigned k = 0;
    for (int j = 0; j < int(line.segments.size()) && k < pts.size(); ++j) {
        const Pnt4& s = line.segments[j];
        if (Is2PtsVeryNear(Pnt3(s.x, s.y, 0), pts[k])) {
            map.push_back(j);
            ++k;
        }
    }
    return map;
}

struct Crossing {
    Pnt3 X;
    int j, k;
};

}  // namespace

bool CToyMesh::Delete2LinesWithOverlap(cvector<Pnt3>& aRef, cvector<Pnt3>& bRef, bool same) const {
    if (aRef.empty() || bRef.empty()) return false;
    // a and b may be one list.
    const cvector<Pnt3> A = aRef, B = bRef;
    CSpline sa, sb;
    sa.SetCtrlPointArr(A);
    sb.SetCtrlPointArr(B);
    sa.ChangeMode(1);
    sb.ChangeMode(1);
    CLineArray2D LA, LB;
    const_cast<CToyMesh*>(this)->ConvertSpl2Lines(sa, LA);
    const_cast<CToyMesh*>(this)->ConvertSpl2Lines(sb, LB);
    const int na = int(LA.segments.size()), nb = int(LB.segments.size());
    if (na == 0 || nb == 0) return false;
    const cvector<int> sA = MatchPoints(LA, A);
    cvector<int> rB = MatchPoints(LB, B);
    rB.push_back(nb - 1);

    auto start = [](const Pnt4& s) { return Pnt3(s.x, s.y, 0); };
    auto end = [](const Pnt4& s) { return Pnt3(s.z, s.w, 0); };
    std::vector<Crossing> found;
    for (int j = 0; j < na; ++j) {
        const Pnt3 a0 = start(LA.segments[j]), a1 = end(LA.segments[j]);
        for (int k = nb - 1; k >= 0; --k) {
            if (same && (j == k || std::abs(j - k) == 1)) continue;
            const Pnt3 b0 = start(LB.segments[k]), b1 = end(LB.segments[k]);
            if (!Is2LinesIntersectIn2D(a0, a1, b0, b1)) continue;
            const Pnt3 X = GetTwoLineInterPt(a0, a1, b0, b1);
            if (j == 0 && k == nb - 1 && Is2PtsVeryNear(X, a0) && Is2PtsVeryNear(X, b1)) continue;
            if (j == na - 1 && k == 0 && Is2PtsVeryNear(X, a1) && Is2PtsVeryNear(X, b0)) continue;
            found.push_back({X, j, k});
        }
    }

    // Pruning passes while two or more crossings are left: in each pass the first crossing whose
    // segment of a lies in the a window is dropped, then the first whose segment of b lies in the b
    // window; then the a window moves one point toward the start of a, the b window one toward the
    // end of b. A window that runs off its list ends the search without a cut.
    int aLo = int(sA.size()) - 2, bHi = 1;
    auto dropFirst = [&](int lo, int hi, bool onA) {
        for (size_t c = 0; c < found.size(); ++c) {
            const int seg = onA ? found[c].j : found[c].k;
            if (seg >= lo && seg <= hi) {
                found.erase(found.begin() + long(c));
                return;
            }
        }
    };
    while (found.size() > 1) {
        if (aLo < 0 || bHi >= int(rB.size())) return false;
        dropFirst(sA[aLo], sA[aLo + 1], true);
        dropFirst(rB[bHi - 1], rB[bHi], false);
        --aLo;
        ++bHi;
    }
    if (found.size() != 1) return false;
    const Crossing& x = found[0];

    if (same) {
        // One chain closing on itself: the loop between the two crossing segments, X at both ends.
        const int lo = std::min(x.j, x.k), hi = std::max(x.j, x.k);
        cvector<Pnt3> kept;
        kept.push_back(x.X);
        for (int p = 0; p < int(sA.size()); ++p)
            if (sA[p] > lo && sA[p] <= hi) kept.push_back(A[p]);
        kept.push_back(x.X);
        aRef = kept;
        return true;
    }
    cvector<Pnt3> newA, newB;
    newA.push_back(A[0]);
    for (int k = 1; k < int(sA.size()) && sA[k] <= x.j; ++k) newA.push_back(A[k]);
    newA.push_back(x.X);
    newB.push_back(x.X);
    for (int k = 0; k < int(B.size()) && k < int(rB.size()); ++k)
        if (rB[k] > x.k) newB.push_back(B[k]);
    if (nb == 1) newB.push_back(end(LB.segments[0]));
    aRef = std::move(newA);
    bRef = std::move(newB);
    return true;
}

void CToyMesh::DeleteIntersectedLines(cvector<cvector<Pnt3>>& chains, cvector<cvector<Pnt3>>& offsets,
                                      cvector<double>& widths, cvector<int>& flags, bool outer) const {
    flags.resize(chains.size(), 0);
    if (offsets.size() != chains.size()) return;
    widths.resize(chains.size(), 0.0);
    std::vector<char> marks(chains.size(), 0);
    // Marked joints are never candidates, so a scan can begin at the first unmarked one.
    int from = 0;
    for (;;) {
        const int n = int(chains.size());
        if (n == 0) return;
        int best = -1;
        double smallest = kTwoPi;
        bool found = false;
        while (from < n && marks[from]) ++from;
        for (int i = from; i < n; ++i) {
            if (marks[i]) continue;
            double turn;
            if (!TurnAt(chains, i, turn)) continue;
            const cvector<Pnt3>& pc = chains[(i - 1 + n) % n];
            const Pnt3 &P = pc[pc.size() - 2], &C = pc.back(), &Q0 = chains[i][0], &N = chains[i][1];
            if (turn > 0) {
                if (found) break;
                marks[i] = 1;
            } else if (turn < 0) {
                found = true;
                double a = ComputeAngleOf2Vectors(P - C, N - Q0);
                if (!IsOnePtAtRightSideOfLine(C, P, N)) a = kTwoPi - a;
                if (a < smallest) {
                    smallest = a;
                    best = i;
                }
            }
        }
        if (best == -1 || !found) return;
        const int m = int(offsets.size());
        int prev = (best - 1 + m) % m;
        if (Delete2LinesWithOverlap(offsets[prev], offsets[best], m == 1)) {
            marks[best] = 1;
            flags[best] = 2;
            continue;
        }

        double turn = 0;
        TurnAt(chains, best, turn);
        const cvector<Pnt3>& pc = chains[prev];
        const Pnt3 P = pc[pc.size() - 2], C = pc.back(), Q0 = chains[best][0], N = chains[best][1];
        const Pnt3 u = (N - Q0).Normalize(), v = (P - C).Normalize();
        Pnt3 d = (u + v).Normalize();
        if (turn > 0) d = d * -1.0;
        const Pnt3 M = Q0 + d * seam::MiterLength(widths[best], ComputeAngleOf2Vectors(P - C, N - Q0));
        const cvector<Pnt3>& ob = offsets[best];
        const cvector<Pnt3>& op = offsets[prev];
        const bool rungB = ob.size() >= 2 && Is2LinesIntersectIn2D(Q0, M, chains[best][1], ob[1]);
        const bool rungP = op.size() >= 2 && Is2LinesIntersectIn2D(Q0, M, pc[pc.size() - 2], op[op.size() - 2]);
        if (!rungB && !rungP) {
            chains[prev].back() = M;
            chains[best][0] = M;
            marks[best] = 1;
            flags[best] = 1;
            continue;
        }

        // The corner swallows a whole segment.
        if (outer && std::fabs(widths[best] - widths[prev]) > 1e-6) {
            const int narrow = widths[prev] < widths[best] ? prev : best;
            const int wide = narrow == prev ? best : prev;
            const double w = std::max(widths[prev], widths[best]);
            cvector<Pnt3> a = seam::OffsetChain(chains[narrow], w, w, false);
            cvector<Pnt3> b = offsets[wide];
            if (Delete2LinesWithOverlap(a, b, m == 1)) {
                marks[best] = 1;
                return;
            }
        }
        // Merge prev and best into one straight chord from the start of prev to the end of best. A
        // loop of one chain has nothing to merge with.
        if (n < 2) return;
        const Pnt3 chordStart = chains[(prev - 1 + n) % n].back();
        const Pnt3 chordEnd = chains[(best + 1) % n][0];
        chains[prev].clear();
        chains[prev].push_back(chordStart);
        chains[prev].push_back(chordEnd);
        offsets[prev].clear();
        marks[prev] = 0;
        flags[prev] = 0;
        chains.erase(chains.begin() + best);
        offsets.erase(offsets.begin() + best);
        marks.erase(marks.begin() + best);
        flags.erase(flags.begin() + best);
        if (best < int(chains.size())) {
            marks[best] = 0;
            flags[best] = 0;
        }
        widths[prev] = std::max(widths[prev], widths[best]);
        widths.erase(widths.begin() + best);
        const int n2 = int(chains.size());
        if (best == 0) prev = (n2 + prev - 1) % n2;
        offsets[prev] = seam::OffsetChain(chains[prev], widths[prev], widths[prev], false);
        from = std::min({from, prev, best});
    }
}

}  // namespace qorb
