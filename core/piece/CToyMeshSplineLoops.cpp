// The outline splines of a flattened piece as loops of spline indices: the outer loop first, the
// holes after it.
#include <algorithm>
#include <cmath>

#include "core/geometry/Distance.h"
#include "core/geometry/Polygon.h"
#include "core/piece/CToyMesh.h"
#include "core/piece/SplineEndIndex.h"

namespace qorb {

namespace {

constexpr int kMaxChain = 2000;

bool ClosedByItself(const CSpline& s) {
    return s.GetMode() == 4 || (s.size() > 3 && Is2PtsVeryNear(s.p(0), s.pBack()));
}

bool Within(const Pnt3& a, const Pnt3& b, double d) { return (a - b).GetLength() < d; }

double Dist2D(const Pnt2& a, const Pnt2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

cvector<int> CToyMesh::GetBoundarySearchIdx(int spline, int end) const { return GetLinkedSplines(spline, end == 1); }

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
            f.entered = s;
            stack.push_back({s, GetBoundarySearchIdx(s, 1 - touch), 0, -1});
        }
    }
    return found;
}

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

    cvector<cvector<int>> found;
    if (!ObtainBoundLpSplIdx(found)) return false;

    int largest = -1;
    double most = -1000000;
    for (int l = 0; l < int(found.size()); ++l) {
        cvector<Pnt3> gathered;
        for (int idx = 0; idx < int(found[l].size()); ++idx) {
            const cvector<Pnt3>& p = m_SplineVarray[found[l][idx]].GetCtrlPointArr();
            if (p.empty()) continue;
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
        double t = 0;
        for (int i = 0; i + 1 < int(poly.size()); ++i) t += poly[i].x * poly[i + 1].y - poly[i].y * poly[i + 1].x;
        if (t > 0) std::reverse(found[l].begin(), found[l].end());
        if (std::fabs(t) > most) {
            most = std::fabs(t);
            largest = l;
        }
    }
    if (largest > 0) std::swap(found[0], found[largest]);
    if (!found.empty()) std::reverse(found[0].begin(), found[0].end());
    for (cvector<int>& l : found) loops.push_back(l);
    return true;
}

}  // namespace qorb
