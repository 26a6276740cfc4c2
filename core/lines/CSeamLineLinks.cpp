// End-point links of a network and the chains walked over them.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/lines/CSeamLine.h"

namespace qorb {

namespace {

// The squared distance is held against the square of the tolerance, so 1e-8 stands for ends less
// than 1e-4 apart.
bool Meet(const Pnt3& a, const Pnt3& b) { return (a - b).SquareMagnitude() < 1e-8; }
bool Near(const Pnt3& a, const Pnt3& b, double d) { return (a - b).GetLength() < d; }

bool IsFeatureType(int t) { return t == C3DLine::kCentral || t == C3DLine::kBaseFeature; }

// A boundary line closed on itself: its end is not linked back to lines that meet it there.
bool IsClosedBoundary(const C3DLine& l) {
    return l.type == C3DLine::kBoundary && l.cf[0] == l.cf[1] && Meet(l.cpt[0], l.cpt[1]);
}

// Whether the pair i < j may be linked at all.
bool PairLinks(const C3DLine& li, const C3DLine& lj) {
    if (IsFeatureType(li.type) || IsFeatureType(lj.type)) return false;
    bool bi = li.type == C3DLine::kBoundary, bj = lj.type == C3DLine::kBoundary;
    // Only the lower-indexed line is tested here, so the argument order counts: a boundary
    // followed by a layer -1 line may link, while a layer -1 line that is no boundary is refused
    // before any partner.
    if (li.layer == -1 && !bi) return false;
    return li.layer == lj.layer || bi || bj;
}

// The two lines match end for end within 1e-5 (in either order) and their edge points pair up
// within 0.3.
bool IsDuplicate(const C3DLine& a, const C3DLine& b) {
    unsigned n = a.edges.size();
    if (b.edges.size() != n) return false;
    bool same = Near(a.cpt[0], b.cpt[0], 1e-5) && Near(a.cpt[1], b.cpt[1], 1e-5);
    bool reversed = Near(a.cpt[0], b.cpt[1], 1e-5) && Near(a.cpt[1], b.cpt[0], 1e-5);
    if (!same && !reversed) return false;
    if (n == 0) return true;
    // The points are indexed by edge number below, so a line with fewer points than edges is never
    // taken as a duplicate.
    if (a.ipts.size() < n || b.ipts.size() < n) return false;
    const double tol = double(0.3f);
    for (unsigned k = 0; k < n; ++k) {
        // A reversed match pairs the points from opposite ends: with n = 3, point 0 is held
        // against point 2. A closed line can match in both orders, and then the same order is
        // used.
        const Pnt3& q = same ? b.ipts[k] : b.ipts[n - 1 - k];
        if ((a.ipts[k] - q).GetLength() > tol) return false;
    }
    return true;
}

void SortLists(cvector<cvector<int>>& lists) {
    for (cvector<int>& l : lists) std::sort(l.begin(), l.end());
}

}  // namespace

void CSeamLine::PrepareLinkLists() {
    unsigned n = clines.size();
    // The capacity of the end-0 list decides for both ends: with 10 lines, a capacity of 21 clears
    // them and 20 does not.
    if (2 * n < cptLinks[0].capacity()) {
        cptLinks[0].clear();
        cptLinks[1].clear();
    }
    // Afterwards each line has an empty list at both ends, so the builders can append without a
    // check. The outer index is the end, the inner one the line.
    for (auto& links : cptLinks) {
        links.resize(n);
        for (cvector<int>& l : links) l.clear();
    }
}

// Ends meet when they share their control face and lie less than 1e-4 apart. Instead of testing all
// pairs, the ends are sorted by face and x and only neighbours within 1e-4 in x are compared. Each
// list then holds its partners in increasing index order, as a pass over the pairs i < j gives them.
void CSeamLine::BuildLinks() {
    PrepareLinkLists();
    unsigned n = clines.size();
    struct End {
        int face;
        double x;
        int line;
        int end;
    };
    std::vector<End> ends;
    ends.reserve(2 * std::size_t(n));
    std::vector<char> closed(n, 0);
    for (unsigned i = 0; i < n; ++i) {
        const C3DLine& l = clines[i];
        // Feature lines add no ends but keep their empty lists, so line indexes still match list
        // indexes.
        if (IsFeatureType(l.type)) continue;
        closed[i] = IsClosedBoundary(l);
        for (int e = 0; e < 2; ++e) {
            // A point with a NaN coordinate meets nothing (and would break the sort).
            const Pnt3& c = l.cpt[e];
            if (std::isnan(c.x) || std::isnan(c.y) || std::isnan(c.z)) continue;
            ends.push_back({l.cf[e], c.x, int(i), e});
        }
    }
    std::sort(ends.begin(), ends.end(), [](const End& a, const End& b) {
        return a.face != b.face ? a.face < b.face : a.x < b.x;
    });
    for (std::size_t a = 0; a < ends.size(); ++a) {
        for (std::size_t b = a + 1; b < ends.size(); ++b) {
            // The sort makes this a break and not a continue: each later end has another face or
            // lies at least as far away in x. Closeness in x alone proves nothing about y and z,
            // hence the Meet test below.
            if (ends[b].face != ends[a].face || ends[b].x - ends[a].x > 1e-4) break;
            const End* p = &ends[a];
            const End* q = &ends[b];
            if (p->line == q->line) continue;
            // PairLinks treats its two arguments differently, so the lower-indexed line must come
            // first.
            if (p->line > q->line) std::swap(p, q);
            const C3DLine& li = clines[p->line];
            const C3DLine& lj = clines[q->line];
            if (!Meet(li.cpt[p->end], lj.cpt[q->end]) || !PairLinks(li, lj)) continue;
            if (!(q->end == 1 && closed[q->line])) cptLinks[p->end][p->line].push_back(q->line);
            if (!(p->end == 1 && closed[p->line])) cptLinks[q->end][q->line].push_back(p->line);
        }
    }
    // The pairs were found in x order. The chain walks take the first partner that qualifies, so
    // the order within a list affects their result.
    SortLists(cptLinks[0]);
    SortLists(cptLinks[1]);
}

bool CSeamLine::MakeLineLinks(bool force, bool deep) {
    if (!linesChanged && !force) return true;
    BuildLinks();
    DelTooShortCline(deep);
    // This overrides the flag DelTooShortCline may have set. An unforced build clears it, while a
    // forced one leaves it set, so the next call builds again even without force.
    linesChanged = force;
    return true;
}

bool CSeamLine::MakeLineLinks(const cvector<_clineInformIn2D>& traces) {
    PrepareLinkLists();
    // Lines beyond the shorter of the two lists keep empty link lists.
    unsigned n = std::min(clines.size(), traces.size());
    // Ends with the same piece vertex meet; grouped by vertex id instead of testing all pairs.
    struct End {
        int vertex;
        int line;
        int end;
    };
    std::vector<End> ends;
    for (unsigned i = 0; i < n; ++i) {
        const cvector<int>& v = traces[i].vertexIds;
        if (v.empty()) continue;
        ends.push_back({v.front(), int(i), 0});
        ends.push_back({v.back(), int(i), 1});
    }
    std::sort(ends.begin(), ends.end(), [](const End& a, const End& b) { return a.vertex < b.vertex; });
    for (std::size_t a = 0; a < ends.size(); ++a) {
        for (std::size_t b = a + 1; b < ends.size() && ends[b].vertex == ends[a].vertex; ++b) {
            const End* p = &ends[a];
            const End* q = &ends[b];
            if (p->line == q->line) continue;
            cptLinks[p->end][p->line].push_back(q->line);
            cptLinks[q->end][q->line].push_back(p->line);
        }
    }
    SortLists(cptLinks[0]);
    SortLists(cptLinks[1]);
    linesChanged = false;
    return true;
}

bool CSeamLine::MarkTooShort(bool deep, cvector<char>& marked) const {
    unsigned n = clines.size();
    marked.resize(n);
    for (unsigned i = 0; i < n; ++i) marked[i] = 0;
    bool any = false;
    for (unsigned i = 0; i < n; ++i) {
        const cvector<int>& l0 = Links(0, int(i));
        const cvector<int>& l1 = Links(1, int(i));
        // A line without edges is marked when both its ends list the same partners, for example 3
        // and 8 at each end. One with no partners at end 0 is kept.
        if (!clines[i].edges.empty() || l0.empty() || l0.size() != l1.size()) continue;
        bool all = true;
        for (int k : l0) all = all && std::find(l1.begin(), l1.end(), k) != l1.end();
        if (all) marked[i] = any = true;
    }
    if (!deep) return any;
    for (unsigned i = 0; i < n; ++i) {
        if (marked[i]) continue;
        for (int k : Links(0, int(i))) {
            if (!IsLine(k) || unsigned(k) == i) continue;
            if (IsDuplicate(clines[i], clines[k])) marked[k] = any = true;
        }
    }
    return any;
}

// Removing lines and relinking repeats until nothing more is marked (a loop, not a recursion).
void CSeamLine::DelTooShortCline(bool deep) {
    cvector<char> marked;
    // MarkTooShort reads the link lists, so they must match the current lines on entry and after
    // each round. Every round removes at least one line, which bounds the loop.
    while (MarkTooShort(deep, marked)) {
        unsigned kept = 0;
        for (unsigned i = 0; i < clines.size(); ++i) {
            if (marked[i]) continue;
            if (kept != i) clines[kept] = std::move(clines[i]);
            ++kept;
        }
        // Shrinking a cvector keeps its slots alive; drop what the removed lines held.
        for (unsigned i = kept; i < clines.size(); ++i) clines[i] = C3DLine();
        clines.resize(kept);
        // The removal shifted the lines behind it, so remembered id positions no longer hold. The
        // link lists store line indexes and are rebuilt for the same reason.
        m_idPositions.Touch();
        BuildLinks();
        linesChanged = true;
    }
}

void CSeamLine::RefineLinks() {
    for (unsigned i = 0; i < clines.size(); ++i) {
        for (int e = 0; e < 2; ++e) {
            for (int k : Links(e, int(i))) {
                if (!IsLine(k)) continue;
                const Pnt3 at = clines[i].cpt[e];
                C3DLine& other = clines[k];
                // The partner's end takes the exact coordinates of this end. Its end 0 is tried
                // first, and at most one end moves for each link.
                if (Meet(other.cpt[0], at))
                    other.cpt[0] = at;
                else if (Meet(other.cpt[1], at))
                    other.cpt[1] = at;
            }
        }
    }
}

int CSeamLine::OneCLineLinkedAnotherCLineDirection(int a, int b, int& direction) const {
    // Both values stay -1 when the lines are not linked. Otherwise the result is the end of a that
    // touches b, and direction is the end of b nearer to it, 0 on a tie. If b is linked at both
    // ends of a, end 1 wins because the loop goes on.
    int result = -1;
    direction = -1;
    if (!IsLine(a) || !IsLine(b)) return result;
    const C3DLine& la = clines[a];
    const C3DLine& lb = clines[b];
    for (int e = 0; e < 2; ++e) {
        for (int k : Links(e, a)) {
            if (k != b) continue;
            result = e;
            direction = (lb.cpt[1] - la.cpt[e]).GetLength() < (lb.cpt[0] - la.cpt[e]).GetLength() ? 1 : 0;
        }
    }
    return result;
}

// Walks stop at a line already in the chain, so a closed ring of qualifying lines ends.
bool CSeamLine::FindLinkedLine(cvector<int>& chain, cvector<int>& directions, int start, int typeA,
                               int typeB) const {
    // An empty network leaves both output lists as they were, while a bad start index clears them.
    if (clines.empty()) return false;
    chain.clear();
    directions.clear();
    if (!IsLine(start)) return false;
    std::vector<char> inChain(clines.size(), 0);
    chain.push_back(start);
    directions.push_back(0);
    inChain[start] = 1;
    for (int firstEnd = 0; firstEnd < 2; ++firstEnd) {
        int cur = start, e = firstEnd;
        for (;;) {
            int k = -1;
            for (int x : Links(e, cur)) {
                if (IsLine(x) && (clines[x].type == typeA || clines[x].type == typeB)) {
                    k = x;
                    break;
                }
            }
            if (k < 0 || inChain[k]) break;
            // When the second walk sets out, the last direction belongs to the far end of the
            // first walk, so the start's own direction is used instead.
            int p = cur == start ? directions[0] : directions.back();
            chain.push_back(k);
            inChain[k] = 1;
            // The walk leaves cur through end e. If k touches there with its own end e, it runs
            // the opposite way and is left through its other end; otherwise it runs the same way
            // and e stays.
            if (Near(clines[k].cpt[e], clines[cur].cpt[e], 0.0001)) {
                directions.push_back(1 - p);
                e = 1 - e;
            } else {
                directions.push_back(p);
            }
            cur = k;
        }
    }
    return chain.size() > 1;
}

bool CSeamLine::FindLinkedLine(const cvector<int>& fatherIds, int start, cvector<int>& chain, int m) const {
    if (clines.empty()) return false;
    if (!IsLine(start)) {
        chain.clear();
        return false;
    }
    std::vector<int> ids(fatherIds.begin(), fatherIds.end());
    std::sort(ids.begin(), ids.end());
    auto listed = [&](int f) { return std::binary_search(ids.begin(), ids.end(), f); };
    const int T = clines[start].type;
    const bool special = T == C3DLine::kDart || T == C3DLine::kInnerDart || T == C3DLine::kTuck;
    std::vector<char> inChain(clines.size(), 0);

restart:
    chain.clear();
    chain.push_back(start);
    std::fill(inChain.begin(), inChain.end(), 0);
    inChain[start] = 1;
    for (int firstEnd = 0; firstEnd < 2; ++firstEnd) {
        // The end-0 walk is turned round so that the start comes last and the end-1 walk continues
        // from it: 5 3 1 becomes 1 3 5, then 8 follows. Unlike the other overload, this gives the
        // chain in running order.
        if (firstEnd == 1) std::reverse(chain.begin(), chain.end());
        bool closed = false;
        int cur = start, e = firstEnd;
        // The walk goes on only where exactly one line is linked, so it stops at a branch or a
        // free end.
        while (Links(e, cur).size() == 1) {
            int k = Links(e, cur)[0];
            if (!IsLine(k)) break;
            if (closed && chain.front() == chain.back()) {
                // Closing the ring through the m - 1 step is not kept: walk again without it.
                m = 0;
                goto restart;
            }
            const C3DLine& lk = clines[k];
            const C3DLine& lc = clines[cur];
            long long d = std::llabs((long long)lk.fatherId - (long long)lc.fatherId);
            // Father ids 12 and 13 join for all types, but two lines that both have 12 join only
            // when the type is not one of the special ones.
            if (lk.type == T && listed(lk.fatherId) && (special ? d == 1 : d < 2)) {
                if (inChain[k]) break;
                chain.push_back(k);
                inChain[k] = 1;
                if (Near(lk.cpt[e], lc.cpt[e], 0.0001)) e = 1 - e;
                cur = k;
            } else if (T == C3DLine::kFitSpline && !special && d == (long long)m - 1) {
                if (inChain[k] && k != chain.front()) break;
                if (Meet(lk.cpt[e], lc.cpt[e])) {
                    e = 1 - e;
                } else if (!Meet(lk.cpt[1 - e], lc.cpt[e])) {
                    break;
                }
                closed = true;
                chain.push_back(k);
                inChain[k] = 1;
                cur = k;
            } else {
                break;
            }
        }
    }
    return chain.size() > 1;
}

void CSeamLine::GetAllSpecialLineLinkedIdxes(int i, cvector<int>& out, int passLimit) const {
    out.clear();
    if (!IsLine(i)) return;
    std::vector<char> in(clines.size(), 0);
    const int T = clines[i].type;
    out.push_back(i);
    in[i] = 1;
    // Each pass visits the entries the previous pass added, and once more its last entry.
    unsigned begin = 0, end = 1;
    for (int passes = 1;; ++passes) {
        unsigned before = out.size();
        for (unsigned k = begin; k < end; ++k) {
            int line = out[k];
            for (int e = 0; e < 2; ++e) {
                for (int x : Links(e, line)) {
                    if (!IsLine(x) || in[x] || clines[x].type != T) continue;
                    out.push_back(x);
                    in[x] = 1;
                }
            }
        }
        if (out.size() == before) return;
        if (passLimit > 0 && passes >= passLimit) return;
        begin = end - 1;
        end = out.size();
    }
}

bool CSeamLine::WalkSpecial(int i, int firstEnd, cvector<int>& out, int passLimit) const {
    out.clear();
    if (!IsLine(i)) return false;
    std::vector<char> in(clines.size(), 0);
    const int T = clines[i].type;
    out.push_back(i);
    in[i] = 1;
    // On failure the start line is taken off the front, but the partners gathered so far stay in
    // out.
    auto fail = [&] {
        out.erase(out.begin());
        return false;
    };
    // Only the links at firstEnd are followed from the start line. The passes below begin at entry
    // 1, so its other end is never used to go on.
    for (int x : Links(firstEnd, i)) {
        if (!IsLine(x)) continue;
        if (clines[x].type != T) return fail();
        if (in[x]) continue;
        out.push_back(x);
        in[x] = 1;
    }
    unsigned begin = 1, end = out.size();
    for (int passes = 1;; ++passes) {
        unsigned before = out.size();
        for (unsigned k = begin; k < end; ++k) {
            int line = out[k];
            for (int e = 0; e < 2; ++e) {
                for (int x : Links(e, line)) {
                    if (!IsLine(x)) continue;
                    // One linked line of another type fails the whole walk, where
                    // GetAllSpecialLineLinkedIdxes just passes over it.
                    if (clines[x].type != T) return fail();
                    if (in[x]) continue;
                    out.push_back(x);
                    in[x] = 1;
                }
            }
        }
        if (out.size() == before) {
            out.erase(out.begin());
            return true;
        }
        if (passLimit > 0 && passes >= passLimit) return true;
        begin = end - 1;
        end = out.size();
    }
}

// A line with no partner at its end 0 gives true and an empty list.
bool CSeamLine::GetSpecialLineLinkedIdxesAndIDsOfcpt0(int i, cvector<int>& out, int passLimit) const {
    return WalkSpecial(i, 0, out, passLimit);
}

bool CSeamLine::GetSpecialLineLinkedIdxesAndIDsOfcpt1(int i, cvector<int>& out, int passLimit) const {
    return WalkSpecial(i, 1, out, passLimit);
}

}  // namespace qorb
