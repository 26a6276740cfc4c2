// Services of a piece's 2D lines: erasing, chaining end to end, measuring on the model, the splines
// that meet at an end, and the crossing tests of splines and lines.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/geometry/Distance.h"
#include "core/geometry/Intersect.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

namespace {

// A segment packs both ends into one Pnt4: (x, y) is the start and (z, w) the end, so (1, 2, 4, 6)
// runs from (1, 2) to (4, 6) and has length 5.
Pnt3 Start(const Pnt4& s) { return Pnt3(s.x, s.y, 0); }
Pnt3 End(const Pnt4& s) { return Pnt3(s.z, s.w, 0); }
double Length(const Pnt4& s) { return std::hypot(s.z - s.x, s.w - s.y); }

// The trace of a 2D line: the entry named by its inner id that belongs to the same cut line.
const _clineInformIn2D* TraceOf(const cvector<_clineInformIn2D>& traces, const CLineArray2D& line) {
    // The inner id is only a position in the array, so the clineId test is needed too: an entry at
    // that place which belongs to another cut line counts as no trace.
    if (line.innerId < 0 || line.innerId >= int(traces.size())) return nullptr;
    const _clineInformIn2D& t = traces[line.innerId];
    return t.clineId == line.clineId ? &t : nullptr;
}

// Both ends of a trace, or false when it has none or one is -1.
bool TraceEnds(const _clineInformIn2D* t, int& a, int& b) {
    // On this exit a and b stay unassigned, so callers test the result before using them. A trace
    // of one vertex gives a == b.
    if (!t || t->vertexIds.empty()) return false;
    a = t->vertexIds.front();
    b = t->vertexIds.back();
    return a != -1 && b != -1;
}

struct Box {
    // The limits start inverted, so the first segment added sets all four, and a box that never
    // got a segment meets nothing.
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    void Add(const Pnt4& s) {
        minX = std::min({minX, s.x, s.z});
        maxX = std::max({maxX, s.x, s.z});
        minY = std::min({minY, s.y, s.w});
        maxY = std::max({maxY, s.y, s.w});
    }
    // Closed boxes: touching counts.
    bool Meets(const Box& o) const { return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY; }
};

Box BoxOf(const Pnt4& s) {
    Box b;
    b.Add(s);
    return b;
}

}  // namespace

bool CToyMesh::DeleteLines(cvector<int>* indices) {
    if (!indices) return true;
    for (int i : *indices)
        if (i >= 0 && i < GetLineSize()) m_LineArr.erase(m_LineArr.begin() + i);
    // After the erasures the numbers no longer name the same lines, so the caller's list is
    // emptied. Numbers out of range were passed over, and a null list counts as success.
    indices->clear();
    return true;
}

// Grows a chain from start by matching trace end vertices: e holds the two open ends, and a
// candidate that touches one of them is appended and moves that end on. The result is in the order
// of finding, not in the order along the chain.
void CToyMesh::ObtainAdjacentLines(int start, const cvector<int>& candidates, cvector<int>& out) const {
    out.clear();
    out.push_back(start);
    if (candidates.size() < 2 || start < 0 || start >= GetLineSize()) return;
    auto valid = [&](int i) { return i >= 0 && i < GetLineSize(); };
    // Two candidates of one cut line, the first of type 1 or 2, are returned as they were given.
    // Their traces are not looked at, and start itself is replaced in the result.
    if (candidates.size() == 2 && valid(candidates[0]) && valid(candidates[1])) {
        const CLineArray2D& a = m_LineArr[candidates[0]];
        if (a.clineId == m_LineArr[candidates[1]].clineId && (a.lineType == 1 || a.lineType == 2)) {
            out = candidates;
            return;
        }
    }
    int e[2];
    // Without two usable end vertices nothing can be matched, and the result is start alone.
    if (!TraceEnds(TraceOf(m_ClineInfo2D, m_LineArr[start]), e[0], e[1])) return;
    std::vector<char> visited(candidates.size(), 0);
    for (unsigned c = 0; c < candidates.size(); ++c)
        if (candidates[c] == start) {
            visited[c] = 1;
            break;
        }
    // Passes repeat because a candidate may fit only after a later one has moved an end. With open
    // ends 3 and 7 and candidates (9, 12) and (7, 9), the first pass takes only (7, 9), making the
    // ends 3 and 9, and the second takes (9, 12).
    for (unsigned pass = 0; pass < candidates.size(); ++pass) {
        bool appended = false;
        for (unsigned c = 0; c < candidates.size(); ++c) {
            if (visited[c]) continue;
            int a, b;
            // A candidate without usable ends can never fit, so it is marked as done and later
            // passes skip it.
            if (!valid(candidates[c]) || !TraceEnds(TraceOf(m_ClineInfo2D, m_LineArr[candidates[c]]), a, b)) {
                visited[c] = 1;
                continue;
            }
            for (int& end : e) {
                if (end != a && end != b) continue;
                end = end == a ? b : a;
                out.push_back(candidates[c]);
                visited[c] = 1;
                appended = true;
            }
        }
        if (!appended) break;
    }
}

// Sums the straight distances between successive trace vertices on the model. The mean is taken
// over vertices, not weighted by length, and a vertex shared by two lines counts twice. Vertices
// at x = 0, 1 and 4 give length 4 and mean x 5/3. On failure the outputs stay at 0 and the origin.
bool CToyMesh::Cal3DLengthAndAvgPosOfLines(const cvector<int>& lines, double& length, Pnt3& mean) const {
    length = 0;
    mean = Pnt3(0, 0, 0);
    double len = 0;
    Pnt3 sum;
    int count = 0;
    for (int i : lines) {
        const _clineInformIn2D* t = i >= 0 && i < GetLineSize() ? TraceOf(m_ClineInfo2D, m_LineArr[i]) : nullptr;
        if (!t) return false;
        // The whole trace is checked before any position is read, since the loop below uses the
        // ids unchecked.
        for (int v : t->vertexIds)
            if (v < 0 || v >= GetVSize()) return false;
        const cvector<int>& w = t->vertexIds;
        for (unsigned j = 0; j < w.size(); ++j) {
            sum += GetV(w[j]).Co3d();
            if (j + 1 < w.size()) len += (GetV(w[j + 1]).Co3d() - GetV(w[j]).Co3d()).GetLength();
        }
        count += int(w.size());
    }
    length = len;
    // No vertex at all: the origin.
    if (count > 0) mean = sum / count;
    return true;
}

// A spline is listed once even if both its ends lie at the point, and the result does not tell
// which end met it.
cvector<int> CToyMesh::GetLinkedSplines(int i, bool atEnd) const {
    cvector<int> out;
    if (i < 0 || i >= GetSplineSize() || m_SplineVarray[i].size() == 0) return out;
    const Pnt3 P = atEnd ? m_SplineVarray[i].pBack() : m_SplineVarray[i].p(0);
    for (int k = 0; k < GetSplineSize(); ++k) {
        const CSpline& s = m_SplineVarray[k];
        if (k == i || s.size() == 0) continue;
        if (Is2PtsVeryNear(s.p(0), P) || Is2PtsVeryNear(s.pBack(), P)) out.push_back(k);
    }
    return out;
}

bool CToyMesh::IsSplinesIntered(const cvector<CSpline>& splines, const cvector<CLineArray2D>& lines) const {
    const int n = int(splines.size());
    // An empty set answers true, as a crossing does; a single spline answers false without being
    // tested against itself.
    if (n == 0) return true;
    if (n == 1) return false;
    // Boxes and lines share the index of the splines: lines[i] is taken as the segments of
    // splines[i].
    std::vector<Box> boxes(lines.size());
    for (unsigned i = 0; i < lines.size(); ++i)
        for (const Pnt4& s : lines[i].segments) boxes[i].Add(s);
    auto near = [](const Pnt3& a, const Pnt3& b) { return Is2PtsVeryNear(a, b); };
    for (int i = 0; i < n; ++i) {
        if (splines[i].size() == 0) continue;
        const Pnt3 Ai = splines[i].p(0), Bi = splines[i].pBack();
        for (int j = i + 1; j < n; ++j) {
            if (splines[j].size() == 0) continue;
            const Pnt3 Aj = splines[j].p(0), Bj = splines[j].pBack();
            // Two splines that share both ends may form a closed outline, which is accepted only
            // when they are the whole set.
            if (((near(Ai, Aj) && near(Bi, Bj)) || (near(Ai, Bj) && near(Bi, Aj))) && n > 2) return true;
            // Both ends of one spline at the same end of the other: a loop hanging on its
            // neighbour counts as a crossing.
            if ((near(Ai, Aj) && near(Ai, Bj)) || (near(Bi, Aj) && near(Bi, Bj)) || (near(Aj, Ai) && near(Aj, Bi)) ||
                (near(Bj, Ai) && near(Bj, Bi)))
                return true;
            if (i >= int(lines.size()) || j >= int(lines.size()) || !boxes[i].Meets(boxes[j])) continue;
            const cvector<Pnt4>& si = lines[i].segments;
            const cvector<Pnt4>& sj = lines[j].segments;
            const int lastK = int(si.size()) - 1, lastL = int(sj.size()) - 1;
            for (int k = 0; k <= lastK; ++k) {
                const Box bk = BoxOf(si[k]);
                if (!bk.Meets(boxes[j])) continue;
                for (int l = 0; l <= lastL; ++l) {
                    if (!bk.Meets(BoxOf(sj[l]))) continue;
                    if (!Is2LinesIntersectIn2D(Start(si[k]), End(si[k]), Start(sj[l]), End(sj[l]))) continue;
                    // Only a first or last segment of each line may take part in a permitted
                    // touch; a hit on an inner segment is a crossing at once.
                    const bool atEnds = (k == 0 || k == lastK) && (l == 0 || l == lastL);
                    if (!atEnds) return true;
                    // Where the lines meet at their ends only a touch there is allowed.
                    const Pnt3 X = GetTwoLineInterPt(Start(si[k]), End(si[k]), Start(sj[l]), End(sj[l]));
                    if (near(X, End(sj[l]))) continue;
                    if (near(X, Start(sj[l])) && (near(X, Start(si[k])) || near(X, End(si[k])))) continue;
                    return true;
                }
            }
        }
    }
    return false;
}

bool CToyMesh::IsSplineSelfIntered(const cvector<CLineArray2D>& lines) const {
    constexpr double kShort = 0.001;
    for (const CLineArray2D& line : lines) {
        const cvector<Pnt4>& s = line.segments;
        const int last = int(s.size()) - 1;
        // Sweep in x: only segments whose x ranges meet are tested against each other.
        std::vector<int> order;
        // Short segments are left out, but the kept numbers are still positions in s, which the
        // neighbour and joint tests below depend on.
        for (int k = 0; k <= last; ++k)
            if (Length(s[k]) >= kShort) order.push_back(k);
        auto minX = [&](int k) { return std::min(s[k].x, s[k].z); };
        auto maxX = [&](int k) { return std::max(s[k].x, s[k].z); };
        std::sort(order.begin(), order.end(), [&](int a, int b) { return minX(a) < minX(b); });
        std::vector<int> active;
        for (int m : order) {
            const double x0 = minX(m);
            // Since the order is by smallest x, a segment that ends left of x0 cannot meet this
            // one or any later one. With x ranges [0, 2], [1, 3] and [4, 5], the second is tested
            // against the first, and both are dropped at the third.
            active.erase(std::remove_if(active.begin(), active.end(), [&](int k) { return maxX(k) < x0; }),
                         active.end());
            const Box bm = BoxOf(s[m]);
            for (int other : active) {
                const int k = std::min(other, m), q = std::max(other, m);
                // Neighbouring segments share a joint and would be reported as meeting, so they
                // are not tested.
                if (q < k + 2 || !BoxOf(s[k]).Meets(bm)) continue;
                if (!Is2LinesIntersectIn2D(Start(s[k]), End(s[k]), Start(s[q]), End(s[q]))) continue;
                if (k == 0 && q == last) {
                    // A closed line meets itself at its joint.
                    const Pnt3 X = GetTwoLineInterPt(Start(s[k]), End(s[k]), Start(s[q]), End(s[q]));
                    if (Is2PtsVeryNear(X, Start(s[k])) && Is2PtsVeryNear(X, End(s[q]))) continue;
                }
                return true;
            }
            active.push_back(m);
        }
    }
    return false;
}

}  // namespace qorb
