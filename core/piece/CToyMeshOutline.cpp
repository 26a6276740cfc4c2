// The outline of a flattened piece as one closed loop, and the check that its splines meet end to
// end in closed loops. Both work on copies: the piece's splines are never moved or reversed.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/piece/CToyMesh.h"
#include "core/piece/SplineEndIndex.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"

namespace qorb {

namespace {

constexpr double kMeet = 0.02;
constexpr int kMaxSteps = 2000;

const char* const kNoBoundary = platform::TrNoop("纸样的边界不存在！请修改后再更新。");
const char* const kBadEnds = platform::TrNoop("纸样的边界连接不正确！");
const char* const kTooLong = platform::TrNoop("纸样的边界连接不正确！请修改后再更新。");
const char* const kBadWalk = platform::TrNoop("纸样的边界不正确！请修改后再更新。");

void Tell(const char* text) { platform::MessageBox(platform::Tr(text), nullptr, MB_OK); }

bool Meet(const Pnt3& a, const Pnt3& b) { return (a - b).GetLength() < kMeet; }

enum class Step { Done, TooLong };

// Chains of splines joined end to end, over the splines given by position in `splines`. Each chain
// lists positions; the next member is the lowest unvisited one with an end on either end of the
// current spline.
Step BuildChains(const cvector<CSpline>& splines, std::vector<std::vector<int>>& chains) {
    const int n = int(splines.size());
    const SplineEndIndex ends(splines, kMeet);
    std::vector<char> visited(n, 0);
    for (int j = 0; j < n; ++j) {
        if (visited[j]) continue;
        std::vector<int> chain;
        int cur = j, steps = 0;
        for (;;) {
            visited[cur] = 1;
            chain.push_back(cur);
            const CSpline& c = splines[cur];
            int next = -1;
            if (c.size() > 0) {
                auto consider = [&](const SplineEndIndex::End& e) {
                    if (e.spline == cur || visited[e.spline] || (next != -1 && e.spline >= next)) return;
                    if (Meet(c.pBack(), e.pt) || Meet(c.p(0), e.pt)) next = e.spline;
                };
                ends.ForEachNear(c.pBack(), consider);
                ends.ForEachNear(c.p(0), consider);
            }
            if (next == -1) break;
            if (++steps > kMaxSteps) return Step::TooLong;
            cur = next;
        }
        chains.push_back(chain);
    }
    return Step::Done;
}

enum class Walk { Closed, Open, TooLong };

// Walks the chain from its first member: the next is the first member in chain order (other than
// the current) whose first or else last end lies on the current last end; the latter is reversed.
// order gets the walked members.
Walk WalkChain(cvector<CSpline>& work, const std::vector<int>& chain, std::vector<int>& order) {
    cvector<CSpline> members;
    for (int m : chain) members.push_back(work[m]);
    const SplineEndIndex ends(members, kMeet);
    int cur = 0, steps = 0;
    for (;;) {
        order.push_back(chain[cur]);
        const CSpline& c = work[chain[cur]];
        if (c.size() == 0) return Walk::Open;
        const Pnt3 last = c.pBack();
        int next = -1;
        bool reverse = false;
        ends.ForEachNear(last, [&](const SplineEndIndex::End& e) {
            const int k = e.spline;
            if (k == cur || (next != -1 && k >= next)) return;
            const CSpline& s = work[chain[k]];
            if (s.size() == 0) return;
            if (Meet(last, s.p(0))) {
                next = k;
                reverse = false;
            } else if (Meet(last, s.pBack())) {
                next = k;
                reverse = true;
            }
        });
        if (next == -1) return Walk::Open;
        // The first member keeps the direction it was walked in.
        if (reverse && next != 0) {
            cvector<Pnt3>& p = work[chain[next]].GetCtrlPointArr();
            std::reverse(p.begin(), p.end());
        }
        ++steps;
        if (next == 0) return Walk::Closed;
        if (steps > kMaxSteps) return Walk::TooLong;
        cur = next;
    }
}

}  // namespace

bool CToyMesh::GetOutLoop(cvector<Pnt3>& outline) {
    cvector<CSpline> work = m_SplineVarray;
    std::vector<std::vector<int>> chains;
    if (BuildChains(work, chains) == Step::TooLong) {
        Tell(kTooLong);
        return false;
    }
    int outer = -1;
    float maxX = -1000000.0f;
    for (int c = 0; c < int(chains.size()); ++c)
        for (int s : chains[c])
            for (const Pnt3& p : work[s].GetCtrlPointArr())
                if (float(p.x) > maxX) {
                    maxX = float(p.x);
                    outer = c;
                }
    if (outer == -1) return false;

    std::vector<int> order;
    const std::vector<int>& chain = chains[outer];
    if (chain.size() == 1) {
        const CSpline& s = work[chain[0]];
        // A single open spline must close on itself.
        if (!s.IsClosed() && !Meet(s.p(0), s.pBack())) {
            Tell(kTooLong);
            return false;
        }
        order.push_back(chain[0]);
    } else {
        const Walk w = WalkChain(work, chain, order);
        if (w != Walk::Closed) {
            // An outline that does not close has no inside: the walk stops where it ends.
            Tell(kTooLong);
            return false;
        }
    }

    cvector<Pnt3> pts;
    for (int s : order) {
        CLineArray2D line;
        ConvertSpl2Lines(work[s], line);
        for (const Pnt4& seg : line.segments) pts.push_back(Pnt3(seg.x, seg.y, 0));
    }
    if (pts.empty()) return false;
    pts.push_back(pts[0]);
    double S = 0;
    for (unsigned i = 0; i + 1 < pts.size(); ++i) S += pts[i].x * pts[i + 1].y - pts[i].y * pts[i + 1].x;
    if (S < 0) std::reverse(pts.begin(), pts.end());
    for (const Pnt3& p : pts) outline.push_back(p);
    return true;
}

bool CToyMesh::CheckBoundaryValidity() {
    const int n = GetSplineSize();
    if (n == 0) {
        Tell(kNoBoundary);
        return false;
    }
    std::vector<int> loopOf(n, -1);
    cvector<CSpline> work;
    std::vector<int> index;  // piece index of each working spline
    for (int i = 0; i < n; ++i)
        if (!IsDartBoundarySpl(i)) {
            work.push_back(m_SplineVarray[i]);
            index.push_back(i);
        }

    // Each open end meets exactly one other end (its own other end counts).
    const SplineEndIndex ends(work, kMeet);
    for (int i = 0; i < int(work.size()); ++i) {
        const CSpline& s = work[i];
        if (s.IsClosed()) continue;
        if (s.size() == 0) {
            Tell(kBadEnds);
            return false;
        }
        int a = Meet(s.p(0), s.pBack()) ? 1 : 0, e = a;
        ends.ForEachNear(s.p(0), [&](const SplineEndIndex::End& x) {
            if (x.spline != i && Meet(s.p(0), x.pt)) ++a;
        });
        ends.ForEachNear(s.pBack(), [&](const SplineEndIndex::End& x) {
            if (x.spline != i && Meet(s.pBack(), x.pt)) ++e;
        });
        if (a != 1 || e != 1) {
            Tell(kBadEnds);
            return false;
        }
    }

    std::vector<std::vector<int>> chains;
    if (BuildChains(work, chains) == Step::TooLong) {
        Tell(kTooLong);
        return false;
    }
    for (int c = 0; c < int(chains.size()); ++c)
        for (int s : chains[c]) loopOf[index[s]] = c;
    for (const std::vector<int>& chain : chains) {
        if (chain.size() < 2) continue;
        std::vector<int> order;
        const Walk w = WalkChain(work, chain, order);
        if (w == Walk::TooLong) {
            Tell(kTooLong);
            return false;
        }
        if (order.size() != chain.size()) {
            Tell(kBadWalk);
            return false;
        }
    }

    int outer = -1;
    double minX = 1000000;
    for (int c = 0; c < int(chains.size()); ++c)
        for (int s : chains[c])
            for (const Pnt3& p : work[s].GetCtrlPointArr())
                if (p.x < minX) {
                    minX = p.x;
                    outer = c;
                }
    if (outer > 0)
        for (int& l : loopOf) {
            if (l == 0)
                l = -1;
            else if (l == outer)
                l = 0;
        }
    for (int i = 0; i < n; ++i) m_SplineVarray[i].m_LoopId = loopOf[i];
    return true;
}

}  // namespace qorb
