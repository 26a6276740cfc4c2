// The reverse-pass sweep: looser pruning and merging of touching windows.
#include "core/geodesic/ShortestPathMmp.h"

#include "core/geodesic/GeoVec.h"

#include <algorithm>
#include <cmath>

using namespace geodesic_detail;
using qorb::Pnt2;
using qorb::Pnt3;

namespace {
// Largest change of distance, relative to the windows' keys, that a merge may make anywhere on
// the two intervals.
constexpr double kMergeSpread = 1e-4;
} // namespace

CShortestPathMmp::~CShortestPathMmp() { Release(); }

void CShortestPathMmp::Release() {
    m_table.Release();
    ReturnAll(m_open, m_closed);
    m_targetWindow = nullptr;
}

void CShortestPathMmp::DoOneDirExactDSweep() {
    Release();
    m_table.Reset(size_t(m_mesh->GetESize()));
    _memoryPool.SetBaseBlockSize(1000);
    m_propagatedWindows = 0;
    m_nextVirtualSource = -2;
    bool ok = PropagateWindow(m_table, m_open, m_closed, m_propagatedWindows);
    if (!ok) {
        int cap = RetryDepthCap(m_depthCap, m_propagatedWindows);
        if (cap != m_depthCap) {
            m_depthCap = cap;
            ReturnAll(m_open, m_closed);
            m_table.Clear();
            m_targetWindow = nullptr;
            ok = PropagateWindow(m_table, m_open, m_closed, m_propagatedWindows);
        }
    }
    if (!ok) {
        Release();
        return;
    }
    BackTrace();
    PathFlattenTriangle();
}

MMPNode* CShortestPathMmp::InsertNode(WindowTable& table, OpenList& open, MMPNode* parent, int propagate,
                                      const MMPDistanceTuple3& tuple, const MMPEntityTuple& window) {
    return InsertNodeBounded(table, open, parent, propagate, tuple, window, kBoundFactor);
}

void CShortestPathMmp::PropagateWindowEdge(WindowTable& table, OpenList& open, MMPNode*& closed, MMPNode* node,
                                           int face, int vB, int vA, int opposite) {
    PropagateWindowCases(table, open, closed, node, face, vB, vA, opposite, 1e-6);
}

int CShortestPathMmp::InheritedTag(const MMPNode* parent, double lo, double hi) const {
    if (!parent->hasChildren) return parent->entity->index;
    if (lo < 1e-6) return parent->childTags[0];
    if (hi > 1 - 1e-6) return parent->childTags[1];
    return std::max(parent->childTags[0], parent->childTags[1]);
}

bool CShortestPathMmp::IntersectOverlapWindow(WindowTable& table, OpenList& open, MMPNode*& closed, MMPNode* node) {
    if (!CDsweepMmp::IntersectOverlapWindow(table, open, closed, node)) return false;
    if (node->propagate == 1) MergeWithEdgeWindows(table, open, closed, node);
    return true;
}

bool CShortestPathMmp::MergeWithEdgeWindows(WindowTable& table, OpenList& open, MMPNode*& closed, MMPNode* node) {
    MMPEntityTuple& W = node->entity->value;
    if (!table.HasWindows(W.edge)) return false;
    // Only a window of the same orientation and side that meets W end to end can merge with it
    // (MergeWindow's own tests); the others are passed over unread. The walk ends at a merge, the
    // first change to the list.
    for (const EdgeWindowSlot& slot : table.At(W.edge)) {
        MMPEntityTuple* o = slot.window;
        if (o == &W || slot.vA != W.vA || slot.side != W.side) continue;
        if (!(std::fabs(slot.b0 - W.b1) <= 0.001 || std::fabs(W.b0 - slot.b1) <= 0.001)) continue;
        MMPNode* on = o->Node();
        if (!on->closed && on->propagate == 1 && MergeWindow(table, open, closed, node, on)) return true;
    }
    return false;
}

bool CShortestPathMmp::MergeWindow(WindowTable& table, OpenList& open, MMPNode*& /*closed*/, MMPNode* A,
                                   MMPNode* B) {
    if (A == B || A->hasChildren || B->hasChildren || A->closed || B->closed) return false;
    const MMPEntityTuple& a = A->entity->value;
    const MMPEntityTuple& b = B->entity->value;
    if (a.edge != b.edge || a.vA != b.vA || a.side != b.side) return false;
    MMPNode *first, *second;
    if (std::fabs(b.b0 - a.b1) <= 0.001) first = A, second = B;
    else if (std::fabs(a.b0 - b.b1) <= 0.001) first = B, second = A;
    else return false;
    const MMPEntityTuple& f = first->entity->value;
    const MMPEntityTuple& s = second->entity->value;
    const double pa = f.b0, pb = s.b1;
    const double L = dist(a.E0, a.E1);
    if (!(pb > pa) || !(L > 0)) return false;
    const double Da = WindowDistance(first, pa), Db = WindowDistance(second, pb);

    // Candidates on the curve of points whose distances to the two outer ends, plus one common
    // offset sigma, give Da and Db: for each sigma the meeting point of two circles about the ends.
    const Pnt2 u = unit(sub(a.E1, a.E0));
    const Pnt2 n = a.side > 0 ? Pnt2(-u.y, u.x) : Pnt2(u.y, -u.x);
    const double xa = pa * L, xb = pb * L, span = xb - xa;
    const double sigmaMax = (Da + Db - span) / 2;
    if (!(sigmaMax > 0)) return false;
    static const int order[15] = {0, 5, 10, 1, 6, 11, 2, 7, 12, 3, 8, 13, 4, 9, 14};
    // A merge that moves the distances by more than a small fraction of the windows' own keys makes
    // the pass drop the corridor it should follow (its windows then exceed the bound): not made.
    const double spreadLimit = kMergeSpread * std::min(first->Key(), second->Key());
    // The windows' own distances where the candidates are compared with them.
    const double atF = WindowDistance(first, f.b1), atS = WindowDistance(second, s.b0);
    double tF[3], tS[3], dF[3], dS[3];
    for (int i = 0; i < 3; ++i) {
        const double q = 0.25 * (i + 1);
        tF[i] = f.b0 + q * (f.b1 - f.b0);
        tS[i] = s.b0 + q * (s.b1 - s.b0);
        dF[i] = WindowDistance(first, tF[i]);
        dS[i] = WindowDistance(second, tS[i]);
    }
    bool have = false;
    Pnt2 bestS;
    double bestSigma = 0, bestErrF = 0, bestErrS = 0, bestSpread = 0;
    for (int k : order) {
        const double sigma = sigmaMax * k / 14.0;
        const double ra = Da - sigma, rb = Db - sigma;
        if (!(ra > 0 && rb > 0)) continue;
        const double x = (ra * ra - rb * rb + xb * xb - xa * xa) / (2 * span);
        const double y2 = ra * ra - (x - xa) * (x - xa);
        if (!(y2 > 0)) continue;
        const Pnt2 X = add(a.E0, add(mul(u, x), mul(n, std::sqrt(y2))));
        if (Direction(X, a.E0, a.E1) != a.side) continue;
        auto D = [&](double t) { return sigma + dist(X, lerp(a.E0, a.E1, t)); };
        if (!(std::fabs(D(pa) - Da) < 0.01 * m_unit && std::fabs(D(pb) - Db) < 0.01 * m_unit)) continue;
        const double ef = first->mergeError + std::fabs(D(f.b1) - atF);
        const double es = second->mergeError + std::fabs(D(s.b0) - atS);
        if (!(ef <= 0.1 * first->Key() && es <= 0.1 * second->Key())) continue;
        // Any candidate that passes serves; the one that stays closest to both windows across their
        // intervals gives the best estimates. One already farther than the best so far, or than
        // the limit, is given up without the rest of its comparisons.
        double spread = std::max(ef - first->mergeError, es - second->mergeError);
        for (int i = 0; i < 3 && spread <= spreadLimit && !(have && spread >= bestSpread); ++i) {
            spread = std::max(spread, std::fabs(D(tF[i]) - dF[i]));
            spread = std::max(spread, std::fabs(D(tS[i]) - dS[i]));
        }
        if (spread > spreadLimit || (have && !(spread < bestSpread))) continue;
        bestSpread = spread;
        have = true;
        bestS = X;
        bestSigma = sigma;
        bestErrF = ef;
        bestErrS = es;
    }
    if (!have) return false;

    MMPEntityTuple m = a;
    m.b0 = pa;
    m.b1 = pb;
    m.S = bestS;
    m.pseudoSource = m_nextVirtualSource--;
    m.fanAngle = 0;
    const int tagF = first->entity->index, tagS = second->entity->index;
    MMPDistanceTuple3 tuple(dist(bestS, lerp(a.E0, a.E1, pa)), dist(bestS, lerp(a.E0, a.E1, pb)), bestSigma);
    table.Unlink(&first->entity->value);
    open.Remove(first);
    table.Unlink(&second->entity->value);
    open.Remove(second);
    MMPNode* merged = CDsweepMmp::InsertNode(table, open, nullptr, std::max(tagF, tagS), 1, tuple, m);
    merged->hasChildren = true;
    m_mergedNodes.push_back(merged);
    merged->children = nullptr;
    MMPNode::PushBack(merged->children, first);
    MMPNode::PushBack(merged->children, second);
    merged->mergeError = std::max(bestErrF, bestErrS);
    merged->childTags[0] = tagF;
    merged->childTags[1] = tagS;
    return true;
}

void CShortestPathMmp::BackTrace() {
    if (m_targetWindow) BackTraceFrom(static_cast<MMPNode*>(m_targetWindow->node), true, false);
}

void CShortestPathMmp::PathFlattenTriangle() {
    if (m_targetWindow) BackTraceFrom(static_cast<MMPNode*>(m_targetWindow->node), true, true);
}
