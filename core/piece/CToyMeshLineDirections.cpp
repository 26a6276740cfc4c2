// Which way each 2D line runs along its outline loop: by chaining the lines end to end into loops,
// or line by line from the nearest directed outline edges of the flattened mesh.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/geometry/Polyline.h"
#include "core/piece/CToyMesh.h"
#include "core/slice/BBoxTree.h"

namespace qorb {

namespace {

constexpr double kMeet = 0.001;
constexpr int kSeamBoundaryMode = 2;
// An odd number of samples, so the vote over them cannot end in a tie.
constexpr int kSamples = 5;

bool Meet(const Pnt3& a, const Pnt3& b) { return (a - b).GetLength() < kMeet; }

struct Segment {
    Pnt3 a, b;
};

// Five sample segments of the control polygon: fifths of a two-point polygon, the five longest
// spans of a long one, else the polygon refined at the midpoints of its longest spans.
std::vector<Segment> SampleSegments(const cvector<Pnt3>& P) {
    // Fewer than two points leave the list empty, which the caller takes as a failure because it
    // asks for exactly kSamples segments.
    std::vector<Segment> out;
    const int m = int(P.size());
    if (m == 2) {
        for (int i = 0; i < kSamples; ++i)
            out.push_back({P[0] + (P[1] - P[0]) * (i / 5.0), P[0] + (P[1] - P[0]) * ((i + 1) / 5.0)});
    } else if (m > 5) {
        // More than five points give at least five spans, enough without refining. The stable sort
        // keeps spans of equal length in polygon order, so the choice is repeatable.
        std::vector<int> order(m - 1);
        for (int i = 0; i < m - 1; ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](int i, int j) {
            return (P[i + 1] - P[i]).GetLength() > (P[j + 1] - P[j]).GetLength();
        });
        for (int k = 0; k < kSamples; ++k) out.push_back({P[order[k]], P[order[k] + 1]});
    } else if (m >= 3) {
        std::vector<Pnt3> pts(P.begin(), P.end());
        // Six points make five spans. Spans of 4 and 2 become 2, 2, 2, then 1, 1, 2, 2, then 1, 1,
        // 1, 1, 2; among equally long spans the first is halved.
        while (pts.size() < 6) {
            int longest = 0;
            for (int i = 1; i + 1 < int(pts.size()); ++i)
                if ((pts[i + 1] - pts[i]).GetLength() > (pts[longest + 1] - pts[longest]).GetLength()) longest = i;
            pts.insert(pts.begin() + longest + 1, (pts[longest] + pts[longest + 1]) * 0.5);
        }
        for (int i = 0; i < kSamples; ++i) out.push_back({pts[i], pts[i + 1]});
    }
    return out;
}

// The directed outline edges in a box tree, so that the nearest one to a point is found without
// a scan of all of them.
class EdgeIndex {
public:
    explicit EdgeIndex(const CToyMesh& t) : m_T(t) {
        const int n = int(t.m_LineLoopDirs.size());
        // Segments keep the positions of m_LineLoopDirs. An entry with an invalid edge or vertex
        // keeps its slot but gets no leaf, so the search cannot return it and the other indices
        // still fit.
        m_Segs.resize(n);
        TBBoxLeaf* leaves = new TBBoxLeaf[n > 0 ? n : 1];
        int count = 0;
        for (int i = 0; i < n; ++i) {
            const int e = t.m_LineLoopDirs[i].x;
            if (e < 0 || e >= t.GetESize()) continue;
            const int v0 = t.GetE(e).GetIndex(0), v1 = t.GetE(e).GetIndex(1);
            if (v0 < 0 || v0 >= t.GetVSize() || v1 < 0 || v1 >= t.GetVSize()) continue;
            const Pnt3 a = t.GetV(v0).Co2d(), b = t.GetV(v1).Co2d();
            m_Segs[i] = {a, b};
            leaves[count++] = TBBoxLeaf(i, TBBox(Min(a, b), Max(a, b)));
        }
        m_Tree.BuildTree(leaves, count);
    }

    // The entry nearest to p, the earlier one among equally near ones; -1 when none lies nearer
    // than 1000000.
    int Nearest(const Pnt3& p) const {
        // The best distance so far is kept in members that the recursive visit narrows, so one
        // index object must not serve two searches at the same time.
        m_Best = 1000000;
        m_BestIdx = -1;
        if (const TBBoxInternal* root = m_Tree.RootNode()) Visit(root, p);
        return m_BestIdx;
    }

    // The loop's direction along entry i.
    Pnt3 Direction(int i) const {
        const Segment& s = m_Segs[i];
        // A nonzero y means that the loop runs from the edge's first vertex to its second. The
        // flag is read from the mesh at this moment, while the segments are copies, so the list
        // must not change while the index is in use.
        return m_T.m_LineLoopDirs[i].y != 0 ? s.b - s.a : s.a - s.b;
    }

private:
    static double BoxDistance(const TBBox& box, const Pnt3& p) {
        double sum = 0;
        for (int k = 0; k < 3; ++k) {
            // An axis on which the point lies within the box adds nothing, so a point inside has
            // distance 0. With centre 5 and half width 2, a coordinate of 10 is 3 outside.
            const double d = std::fabs(p[k] - box.center[k]) - box.half[k];
            if (d > 0) sum += d * d;
        }
        return std::sqrt(sum);
    }

    void Visit(const TBBoxNode* node, const Pnt3& p) const {
        // A box exactly as far as the best hit is still opened, since it may hold an equally near
        // entry with a lower index.
        if (!node || BoxDistance(node->box, p) > m_Best) return;
        if (node->IsLeaf()) {
            const int i = static_cast<const TBBoxLeaf*>(node)->index;
            const double d = (p - MapPtToSegment(p, m_Segs[i].a, m_Segs[i].b)).GetLength();
            // The test on m_BestIdx keeps the starting limit from counting as a hit that could be
            // tied with.
            if (d < m_Best || (d == m_Best && m_BestIdx >= 0 && i < m_BestIdx)) {
                m_Best = d;
                m_BestIdx = i;
            }
            return;
        }
        const TBBoxInternal* in = static_cast<const TBBoxInternal*>(node);
        const TBBoxNode* first = in->lower;
        const TBBoxNode* second = in->upper;
        // Visiting the nearer child first shrinks the best distance early, so more of the other
        // child can be skipped. The order affects the speed, not the result.
        if (first && second && BoxDistance(second->box, p) < BoxDistance(first->box, p)) std::swap(first, second);
        Visit(first, p);
        Visit(second, p);
    }

    // A reference, so the mesh has to outlive the index.
    const CToyMesh& m_T;
    std::vector<Segment> m_Segs;
    TBBoxTree m_Tree;
    mutable double m_Best = 0;
    mutable int m_BestIdx = -1;
};

bool DirFromNearestEdges(CToyMesh& t, int r, const EdgeIndex& edges) {
    if (r < 0 || r >= t.GetLineSize() || r >= t.GetSplineSize()) return false;
    const std::vector<Segment> samples = SampleSegments(t.GetSpline(r).GetCtrlPointArr());
    if (int(samples.size()) != kSamples) return false;
    int agree = 0, disagree = 0;
    for (const Segment& s : samples) {
        // Each sample votes with its midpoint: it agrees when the nearest outline edge runs the
        // same way. A right angle counts as disagreement. Three votes against two are enough for
        // direction 1.
        const int e = edges.Nearest((s.a + s.b) * 0.5);
        if (e < 0) return false;
        if (edges.Direction(e).dotmultiple(s.b - s.a) > 0)
            ++agree;
        else
            ++disagree;
    }
    t.GetLine(r).direction = agree > disagree ? 1 : 0;
    return true;
}

}  // namespace

bool CToyMesh::MakeDirOfLines() {
    if (GetVSize() == 0) return true;
    // The nearest-edge vote goes by the directed outline edges of the flattened mesh.
    if (m_LineLoopDirs.empty()) ObtainLpsAndDirs();
    bool undecided = false;
    // Directions that are all decided are left alone; a single undecided line sends the whole set
    // through the chaining below.
    for (const CLineArray2D& l : m_LineArr) undecided = undecided || l.direction == -1;
    if (!undecided) return true;
    // The chaining sets every line to 1. Lines it leaves outside a closed loop get back what they
    // had, so that the undecided ones are still undecided for the nearest-edge vote.
    cvector<int> before;
    for (const CLineArray2D& l : m_LineArr) before.push_back(l.direction);
    cvector<cvector<int>> loops;
    if (MakeLinesDirUsingLinkage(&loops, nullptr)) return true;
    // The chaining failed as a whole, but the loops it did close are good and keep their
    // directions. The vote then deals with the lines that are -1 again after the restore.
    std::vector<char> inLoop(m_LineArr.size(), 0);
    for (const cvector<int>& loop : loops)
        for (int k : loop) inLoop[k] = 1;
    for (int k = 0; k < GetLineSize(); ++k)
        if (!inLoop[k]) m_LineArr[k].direction = before[k];
    return MakeLineDirUsingNearestEdge();
}

bool CToyMesh::MakeLinesDirUsingLinkage(cvector<cvector<int>>* loopsOut, int* outer) {
    // Chaining needs the spline's end points and the line's flag, so it covers the indices that
    // have both.
    const int n = std::min(GetLineSize(), GetSplineSize());
    for (CLineArray2D& l : m_LineArr) l.direction = 1;
    std::vector<char> visited(n, 0);
    // Whether a spline is walked from start to end, 1, or backwards, 0, relative to the spline
    // that began its chain.
    std::vector<int> rel(n, 1);
    auto S = [&](int k) { return m_SplineVarray[k].p(0); };
    auto E = [&](int k) { return m_SplineVarray[k].pBack(); };
    auto usable = [&](int k) { return !visited[k] && m_SplineVarray[k].size() > 0; };
    bool result = true;
    cvector<cvector<int>> loops;
    for (int j = 0; j < n; ++j) {
        // A spline of the seam boundary mode cannot begin a chain, though one begun elsewhere may
        // pass through it.
        if (!usable(j) || m_SplineVarray[j].GetSplineGenerateMd() == kSeamBoundaryMode) continue;
        visited[j] = 1;
        rel[j] = 1;
        cvector<int> chain;
        chain.push_back(j);
        const Pnt3 S0 = S(j);
        // S0 stays fixed while Eo moves along as the open end. Starting with A to B, a spline from
        // C to B is met at its end, gets 0 and moves Eo to C; one from C to A then gets 1 and
        // closes the loop.
        Pnt3 Eo = E(j);
        bool closed = Meet(S0, Eo);
        while (!closed) {
            int found = -1;
            for (int k = 0; k < n && found < 0; ++k) {
                if (!usable(k)) continue;
                if (Meet(S(k), Eo)) {
                    found = k;
                    rel[k] = 1;
                    closed = Meet(E(k), S0);
                    Eo = E(k);
                } else if (Meet(E(k), Eo)) {
                    found = k;
                    rel[k] = 0;
                    closed = Meet(S(k), S0);
                    Eo = S(k);
                }
            }
            // An open chain ends here. Its splines stay visited, so they are not tried again from
            // another start, and the result turns false.
            if (found < 0) break;
            visited[found] = 1;
            chain.push_back(found);
        }
        if (closed)
            loops.push_back(chain);
        else
            result = false;
    }
    if (loopsOut) *loopsOut = loops;
    for (const cvector<int>& loop : loops)
        for (int k : loop) m_LineArr[k].direction = rel[k];

    int total = 0;
    for (const cvector<int>& loop : loops) total += int(loop.size());
    // One closed spline on its own keeps direction 1 and skips the winding test below.
    if (total == 1 && result) {
        if (outer) *outer = 0;
        return true;
    }

    // The loop that reaches the highest y is taken as the outer one. The strict comparison keeps
    // the earlier loop when two reach equally high, and without loops the index stays -1.
    int outerIdx = -1;
    double top = -3.4028234663852886e38;
    for (int L = 0; L < int(loops.size()); ++L)
        for (int k : loops[L])
            for (const Pnt3& p : m_SplineVarray[k].GetCtrlPointArr())
                if (p.y > top) {
                    top = p.y;
                    outerIdx = L;
                }
    if (outer) *outer = outerIdx;

    for (int L = 0; L < int(loops.size()); ++L) {
        // The control points are lined up in walking direction, reversed for lines with 0, so that
        // the area below gets the sign of the loop as walked.
        std::vector<Pnt3> pts;
        for (int k : loops[L]) {
            const cvector<Pnt3>& c = m_SplineVarray[k].GetCtrlPointArr();
            if (m_LineArr[k].direction == 1)
                pts.insert(pts.end(), c.begin(), c.end());
            else
                for (int i = int(c.size()) - 1; i >= 0; --i) pts.push_back(c[i]);
        }
        // A is twice the signed area, positive for a counter-clockwise loop: the unit square (0,
        // 0), (1, 0), (1, 1), (0, 1) gives 2.
        double A = 0;
        // The wrap-around term is zero where the loop's last point repeats its first.
        for (int i = 0; i < int(pts.size()); ++i) {
            const Pnt3& p = pts[i];
            const Pnt3& q = pts[(i + 1) % pts.size()];
            A += p.x * q.y - p.y * q.x;
        }
        // The outer loop ends up counter-clockwise and the others clockwise. Swapping 1 and 0 on
        // all lines of a loop reverses it as a whole, so its lines still follow one another.
        if ((L == outerIdx && A < 0) || (L != outerIdx && A > 0))
            for (int k : loops[L]) m_LineArr[k].direction = 1 - m_LineArr[k].direction;
    }
    return result;
}

bool CToyMesh::MakeLineDirUsingNearestEdge() {
    // One index serves all lines, as building it passes over the whole outline. The first line
    // that cannot be decided ends the loop, and lines handled before it keep their new direction.
    const EdgeIndex edges(*this);
    for (int r = 0; r < GetLineSize(); ++r)
        if (m_LineArr[r].direction == -1 && !DirFromNearestEdges(*this, r, edges)) return false;
    return true;
}

bool CToyMesh::MakeSingleLineDirUsingNearestEdge(int r) {
    if (r < 0 || r >= GetLineSize()) return false;
    // Unlike the loop over all lines, this also replaces a direction that was already decided. It
    // builds an index for this one call, so it is the costlier way for many lines.
    return DirFromNearestEdges(*this, r, EdgeIndex(*this));
}

bool CToyMesh::GetOri3DClineForTp(CSeamLine& out, const ZBaseMesh* /*unused*/) {
    out.Clear();
    if (m_Ori3DCline.clines.empty()) return false;
    // A link list whose length differs from the number of lines is out of date and is rebuilt in
    // the member before the copy, so the copy and later calls get matching links. With no lines,
    // out is left cleared.
    if (m_Ori3DCline.cptLinks[0].size() != m_Ori3DCline.clines.size()) m_Ori3DCline.MakeLineLinks(true, true);
    out = m_Ori3DCline;
    return true;
}

}  // namespace qorb
