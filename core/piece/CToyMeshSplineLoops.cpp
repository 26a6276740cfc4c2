// The outline splines of a flattened piece as loops of spline indices: the outer loop first, the
// holes after it.
#include <algorithm>
#include <cmath>

#include "core/geometry/Distance.h"
#include "core/geometry/Intersect.h"
#include "core/geometry/Polygon.h"
#include "core/piece/CToyMesh.h"
#include "core/piece/SplineEndIndex.h"

namespace qorb {

namespace {

// Caps the depth of three searches below. At 2000 splines GetSplinesLoopRecursion and
// GetOuterBoundarySplineIdx go no deeper but still try other links; ObtainBoundLpSplIdx returns
// false once its chain is longer.
constexpr int kMaxChain = 2000;

// Mode 4 has its own test because AddOneSpl drops the last control point of such a spline, so its
// two ends need not coincide. Other modes need at least four control points, the first and last
// very near each other.
bool ClosedByItself(const CSpline& s) {
    return s.GetMode() == 4 || (s.size() > 3 && Is2PtsVeryNear(s.p(0), s.pBack()));
}

bool Within(const Pnt3& a, const Pnt3& b, double d) { return (a - b).GetLength() < d; }

double Dist2D(const Pnt2& a, const Pnt2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

cvector<int> CToyMesh::GetBoundarySearchIdx(int spline, int end) const { return GetLinkedSplines(spline, end == 1); }

// Tells whether a walk leaving spline by end can reach key at the end opposite keyEnd. With keyEnd
// 1, key counts as reached when it is touched at its first point (touch 0 == 1 - 1), not at its
// last.
bool CToyMesh::GetSplinesLoopRecursion(cvector<int>& states, int spline, int end, int key, int keyEnd) const {
    // Depth-first with an explicit stack: an outline of many splines must not exhaust the call stack.
    struct Frame {
        int spline;
        cvector<int> linked;
        int next;
        int entered;  // the linked spline being searched from this frame, -1 when none
    };
    if (int(states.size()) < GetSplineSize()) states.resize(GetSplineSize(), 0);
    std::vector<Frame> stack;
    stack.push_back({spline, GetBoundarySearchIdx(spline, end), 0, -1});
    bool found = false;
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (found) {
            stack.pop_back();
            continue;
        }
        if (f.entered != -1) {
            states[f.entered] = 1;  // that branch did not lead back
            f.entered = -1;
        }
        if (f.next >= int(f.linked.size())) {
            stack.pop_back();
            continue;
        }
        const int s = f.linked[f.next++];
        states[s] = 2;
        const int c = GetSplineLinkedAnotherDirFlag(s, f.spline) == 0 ? 0 : 1;
        // which end of s touches f.spline: 0 its first, 1 its last, -1 none
        const CSpline& sp = m_SplineVarray[s];
        const CSpline& from = m_SplineVarray[f.spline];
        int touch = -1;
        if (sp.size() > 0 && from.size() > 0) {
            // Flag 0 is accepted as the first point without a distance test. Otherwise the last
            // point must lie very near one of the ends of from, or the link is not followed.
            if (c == 0)
                touch = 0;
            else if (Is2PtsVeryNear(sp.pBack(), from.p(0)) || Is2PtsVeryNear(sp.pBack(), from.pBack()))
                touch = 1;
        }
        if (s == key && touch == 1 - keyEnd) {
            found = true;
            continue;
        }
        if (states[s] != 1 && touch != -1 && int(stack.size()) < kMaxChain) {
            // Set before the push: push_back may move the frames, and f would then refer to freed
            // memory.
            f.entered = s;
            stack.push_back({s, GetBoundarySearchIdx(s, 1 - touch), 0, -1});
        }
    }
    return found;
}

// States are 0 for free, 1 for excluded or dead end, 2 for part of a loop. True needs at least one
// closed loop and no outline spline left as a dead end. On false, loops may already hold those
// closed so far, so pass a list that can be discarded, as GetBoundLines does.
bool CToyMesh::ObtainBoundLpSplIdx(cvector<cvector<int>>& loops) {
    const int n = GetSplineSize();
    cvector<int> states(n, 0);
    int excluded = 0, single = -1;
    for (int i = 0; i < n; ++i) {
        const int g = m_SplineVarray[i].GetSplineGenerateMd();
        if (g == 2 || g == 4) {
            states[i] = 1;
            ++excluded;
        } else {
            single = i;
        }
    }
    if (n - excluded == 1) {
        // The one outline spline, wherever it stands in the list.
        if (!ClosedByItself(m_SplineVarray[single])) return false;
        cvector<int> loop;
        loop.push_back(single);
        loops.push_back(loop);
        return true;
    }

    const SplineEndIndex ends = MakeSplineEndIndex();
    int found = 0;
    // A completed round leaves start at state 1 or 2, so it is not picked again and the search
    // ends. A spline without control points is not picked and stays 0, which the final check does
    // not count as a failure.
    for (;;) {
        int start = -1;
        for (int i = 0; i < n && start == -1; ++i)
            if (states[i] == 0 && m_SplineVarray[i].size() > 0) start = i;
        if (start == -1) break;
        if (ClosedByItself(m_SplineVarray[start])) {
            states[start] = 2;
            cvector<int> loop;
            loop.push_back(start);
            loops.push_back(loop);
            ++found;
            continue;
        }
        cvector<int> chain;
        chain.push_back(start);
        // Walks with backtracking. If chain {0, 3} has no continuation, 3 gets state 1 and is
        // popped, and the search resumes from 0; if that fails too, the chain is empty and the
        // round ends. Progress depends on SearchBoundSplIdx passing over state 1.
        while (!chain.empty()) {
            const int next = SearchBoundSplIdx(chain, states, ends);
            if (next == -1) {
                states[chain.back()] = 1;
                chain.pop_back();
            } else if (next == start) {
                for (int s : chain) states[s] = 2;
                loops.push_back(chain);
                ++found;
                break;
            } else {
                chain.push_back(next);
                if (int(chain.size()) > kMaxChain) return false;
            }
        }
    }
    if (found == 0) return false;
    for (int i = 0; i < n; ++i) {
        const int g = m_SplineVarray[i].GetSplineGenerateMd();
        if (g != 2 && g != 4 && states[i] == 1) return false;
    }
    return true;
}

bool CToyMesh::GetBoundLines(cvector<cvector<int>>& loops) {
    // Splines shorter than 0.5 go; the ends that touched them meet at their midpoint.
    for (int k = 0; k < GetSplineSize() && k < GetLineSize();) {
        // Negated so that a length that is not a number keeps its spline. After a removal k stays
        // put, because the next spline and line have moved into its place.
        if (!(float(ObtainLengthOfSelLine(k)) < 0.5f)) {
            ++k;
            continue;
        }
        const CSpline& s = m_SplineVarray[k];
        if (s.size() > 0) {
            const Pnt3 a = s.p(0), b = s.pBack(), M = (a + b) * 0.5;
            for (int j = 0; j < GetSplineSize(); ++j) {
                CSpline& o = m_SplineVarray[j];
                if (j == k || o.size() == 0) continue;
                if (Within(o.p(0), a, 0.01))
                    o.p(0) = M;
                else if (Within(o.pBack(), a, 0.01))
                    o.pBack() = M;
                else if (Within(o.p(0), b, 0.01))
                    o.p(0) = M;
                else if (Within(o.pBack(), b, 0.01))
                    o.pBack() = M;
            }
        }
        m_SplineVarray.erase(m_SplineVarray.begin() + k);
        m_LineArr.erase(m_LineArr.begin() + k);
        // Notches on the removed line go with it; those on later lines follow their line.
        Update2DNotchOnDelLine(k);
    }

    // Collected apart from loops, so a failure leaves the caller's list untouched, although the
    // short splines are already gone.
    cvector<cvector<int>> found;
    if (!ObtainBoundLpSplIdx(found)) return false;

    int largest = -1;
    double most = -1000000;
    for (int l = 0; l < int(found.size()); ++l) {
        cvector<Pnt3> gathered;
        for (int idx = 0; idx < int(found[l].size()); ++idx) {
            const cvector<Pnt3>& p = m_SplineVarray[found[l][idx]].GetCtrlPointArr();
            if (p.empty()) continue;
            // Strings the control points together in walking order. A spline whose first point is
            // not within 0.0001 of the last gathered one is taken backwards: after (5,0), a spline
            // from (5,5) to (5,0) adds its (5,0) first.
            const bool fwd = idx == 0 || gathered.empty() || Within(p[0], gathered.back(), 0.0001);
            if (fwd)
                for (const Pnt3& q : p) gathered.push_back(q);
            else
                for (int q = int(p.size()) - 1; q >= 0; --q) gathered.push_back(p[q]);
        }
        cvector<Pnt2> poly;
        for (const Pnt3& q : gathered) {
            const Pnt2 p2(q.x, q.y);
            if (!poly.empty() && Dist2D(poly.back(), p2) < 0.0001) continue;
            poly.push_back(p2);
        }
        if (!poly.empty() && Dist2D(poly.back(), poly[0]) > 0.0001) poly.push_back(poly[0]);
        if (!CPolygon(poly).IsSimplePolygon()) return false;
        // Twice the signed area. The square (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2,
        // positive for counter-clockwise with y upward. Such a loop gets its index order reversed;
        // the points inside its splines keep theirs.
        double t = 0;
        for (int i = 0; i + 1 < int(poly.size()); ++i) t += poly[i].x * poly[i + 1].y - poly[i].y * poly[i + 1].x;
        if (t > 0) std::reverse(found[l].begin(), found[l].end());
        if (std::fabs(t) > most) {
            most = std::fabs(t);
            largest = l;
        }
    }
    // The largest absolute area marks the outer loop. Reversing it once more makes its index order
    // run against that of the holes: counter-clockwise with y upward, the holes clockwise.
    if (largest > 0) std::swap(found[0], found[largest]);
    if (!found.empty()) std::reverse(found[0].begin(), found[0].end());
    for (cvector<int>& l : found) loops.push_back(l);
    return true;
}

namespace {

// The end of s (0 first, 1 last) that meets P, -1 when neither does.
int EndAt(const CSpline& s, const Pnt3& P) {
    if (s.size() == 0) return -1;
    if (Is2PtsVeryNear(s.p(0), P)) return 0;
    if (Is2PtsVeryNear(s.pBack(), P)) return 1;
    return -1;
}

const Pnt3& EndPoint(const CSpline& s, int end) { return end == 0 ? s.p(0) : s.pBack(); }

}  // namespace

// Unlike ObtainBoundLpSplIdx, this excludes generate mode 2 but not 4, and dead ends do not fail
// the call: one closed loop is enough for true. Loops are appended in the order found, not sorted
// by area.
bool CToyMesh::GetOuterBoundarySplineIdx(cvector<cvector<int>>& loops) const {
    const int n = GetSplineSize();
    cvector<int> states(n, 0);
    int others = 0;
    for (int i = 0; i < n; ++i) {
        if (m_SplineVarray[i].GetSplineGenerateMd() == 2)
            states[i] = 1;
        else
            ++others;
    }
    if (others == 1) {
        // One outline spline: it must be the first, closed by itself, and its line must not cross itself.
        if (states[0] != 0 || !ClosedByItself(m_SplineVarray[0])) return false;
        if (GetLineSize() > 0) {
            const cvector<Pnt4>& seg = m_LineArr[0].segments;
            const int m = int(seg.size());
            // Neighbouring segments share a point and would count as crossing, so b starts two
            // past a. With 4 segments the pairs tested are 0-2 and 1-3.
            for (int a = 0; a < m; ++a)
                for (int b = a + 2; b < m; ++b) {
                    if (a == 0 && b == m - 1) continue;  // the closing joint
                    const Pnt3 a0(seg[a].x, seg[a].y, 0), a1(seg[a].z, seg[a].w, 0);
                    const Pnt3 b0(seg[b].x, seg[b].y, 0), b1(seg[b].z, seg[b].w, 0);
                    if (Is2LinesIntersectIn2D(a0, a1, b0, b1)) return false;
                }
        }
        cvector<int> loop;
        loop.push_back(0);
        loops.push_back(loop);
        return true;
    }
    struct Frame {
        int spline;
        int entered;  // the end by which the walk came in
        cvector<int> linked;
        int next;
    };
    // Marks the splines of the current walk, apart from states, so that none is entered twice. The
    // marks are cleared on popping or closing, ready for the next start.
    cvector<char> onStack(n, 0);
    bool any = false;
    for (int start = GetStartSearchSplineIdx(states); start != -1; start = GetStartSearchSplineIdx(states)) {
        if (ClosedByItself(m_SplineVarray[start])) {
            states[start] = 2;
            cvector<int> loop;
            loop.push_back(start);
            loops.push_back(loop);
            any = true;
            continue;
        }
        std::vector<Frame> stack;
        stack.push_back({start, 0, GetBoundarySearchIdx(start, 1), 0});
        onStack[start] = 1;
        bool closed = false;
        while (!stack.empty() && !closed) {
            Frame& f = stack.back();
            if (f.next >= int(f.linked.size())) {
                // A dead end: no linked spline leads on from here.
                states[f.spline] = 1;
                onStack[f.spline] = 0;
                stack.pop_back();
                continue;
            }
            const int s = f.linked[f.next++];
            const int e = EndAt(m_SplineVarray[s], EndPoint(m_SplineVarray[f.spline], 1 - f.entered));
            if (e == -1) continue;
            // Must come before the onStack test, which would reject start. The walk left start by
            // its last point, so it closes on meeting the first one, with at least one other
            // spline on the stack.
            if (s == start && e == 0 && stack.size() > 1) {
                closed = true;
                break;
            }
            if (states[s] != 0 || onStack[s] || int(stack.size()) >= kMaxChain) continue;
            onStack[s] = 1;
            stack.push_back({s, e, GetBoundarySearchIdx(s, 1 - e), 0});
        }
        if (!closed) {
            states[start] = 1;
            continue;
        }
        cvector<int> loop;
        for (const Frame& f : stack) {
            states[f.spline] = 2;
            onStack[f.spline] = 0;
            loop.push_back(f.spline);
        }
        loops.push_back(loop);
        any = true;
    }
    return any;
}

// Orders the selection into one connected chain. The list is overwritten as the last step, so a
// broken chain does not replace it. Its indices must be valid, as they are used unchecked.
bool CToyMesh::GetOuterBoundarySplineIdx_Old(cvector<int>& selection) const {
    if (IsSeledSplinesIntered(selection)) return false;
    // Only the selected splines take part in the start search.
    cvector<int> visited(GetSplineSize(), 1);
    for (int i : selection) visited[i] = 0;
    int last = GetStartSearchSplineIdx(visited);
    if (last == -1) return false;
    cvector<int> left;
    for (int i : selection)
        if (i != last && std::find(left.begin(), left.end(), i) == left.end()) left.push_back(i);
    cvector<int> chain;
    chain.push_back(last);
    int freeEnd = 1;
    // Takes the first linked spline still in left that meets the free end, and does not go back to
    // try another. A round either removes one entry or returns false, so the loop ends.
    while (!left.empty()) {
        const cvector<int> linked = GetLinkedSplines(last, freeEnd == 1);
        int next = -1, nextEnd = -1;
        for (int s : linked) {
            auto it = std::find(left.begin(), left.end(), s);
            if (it == left.end()) continue;
            nextEnd = EndAt(m_SplineVarray[s], EndPoint(m_SplineVarray[last], freeEnd));
            if (nextEnd == -1) continue;
            next = s;
            left.erase(it);
            break;
        }
        if (next == -1) return false;
        chain.push_back(next);
        last = next;
        freeEnd = 1 - nextEnd;
    }
    selection = chain;
    return true;
}

}  // namespace qorb
