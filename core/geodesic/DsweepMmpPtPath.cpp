// The point-to-point driver: which sweeps run, in which order, and what is kept.
#include "core/geodesic/DsweepMmpPtPath.h"

#include "core/geodesic/DsweepExact.h"
#include "core/geodesic/GeoVec.h"

#include <algorithm>
#include <limits>

using namespace geodesic_detail;
using qorb::Pnt3;

CDsweepMmpPtPath::AfterReverse CDsweepMmpPtPath::DecideAfterReverse(bool reverseFound, int reverseWindows) {
    if (reverseFound) return reverseWindows <= kReverseWindowLimit ? kGuide : kUseReverse;
    return reverseWindows <= kFallbackWindowLimit ? kForwardFallback : kGiveUp;
}

void CDsweepMmpPtPath::Run(double limit, bool useLimit) {
    m_exactWindows = 0;
    m_exactImproved = false;
    m_roadFound = false;
    m_road = kRoadNone;
    if (!BeginSweep(limit, useLimit)) {
        if (m_found) m_road = m_from == m_to ? kRoadSameVertex : kRoadAdjacent;
        return;
    }
    if (m_exactFirst) {
        // The uncapped exact sweep answers every pair on its own, in a fraction of the roads' time
        // (their pruning rests on estimates, so whatever they find needs that sweep anyway). The
        // roads run only where it finds nothing: under a limit below the geodesic, where what
        // they fall back on is not claimed exact.
        if (TakeExactBelow(m_bound > 0 ? m_bound : m_edgePathLength)) {
            m_result = kExact;
            m_road = kRoadExact;
            return;
        }
        RunRoads(useLimit);
        KeepNoLongerThanEdgePath();
        m_roadFound = m_found;
        if (m_found && useLimit && m_bound < m_edgePathLength) m_result = kApproximate;
        return;
    }
    RunRoads(useLimit);
    KeepNoLongerThanEdgePath();
    m_roadFound = m_found;
    ProveExact(useLimit);
}

bool CDsweepMmpPtPath::TakeExactBelow(double bound) {
    CDsweepExact exact;
    const bool found = exact.Run(*m_mesh, m_from, m_to, bound * (1 + 1e-9));
    m_exactWindows = exact.Windows();
    if (!found || (m_found && !(exact.Length() < m_pathLength))) return false;
    m_pathPoints = exact.Points();
    m_edgeV1 = exact.EdgeV1();
    m_edgeV2 = exact.EdgeV2();
    m_faceIds = exact.Faces();
    m_found = true;
    ComputePathLength();
    return true;
}

void CDsweepMmpPtPath::ProveExact(bool useLimit) {
    // Only a sweep with two distinct vertices on one part of the mesh has anything to prove: the
    // same vertex and the two ends of an edge are exact already, and no edge path means no path.
    if (m_road == kRoadNone || m_road == kRoadSameVertex || m_road == kRoadAdjacent) return;
    // The roads' pruning rests on estimates, and they give up on large problems: whatever they
    // found is only an upper bound. The uncapped sweep either finds a shorter path or shows that
    // none is shorter by more than rounding.
    double bound = m_found ? m_pathLength : m_edgePathLength;
    // Under a limit below that, finding nothing shows only that no path is shorter than the limit.
    const bool limited = useLimit && m_bound > 0 && m_bound < bound;
    if (limited) bound = m_bound;
    m_exactImproved = TakeExactBelow(bound);
    if (m_found && (m_exactImproved || !limited)) m_result = kExact;
}

void CDsweepMmpPtPath::RunRoads(bool useLimit) {
    MeasureUnit();
    if (UsesDirectRoad(m_edgePathVertices)) {
        m_depthCap = -1;
        m_road = kRoadDirect;
        ForwardFallback(useLimit);
        return;
    }
    m_depthCap = 1;
    m_reverse.SetData(m_mesh, m_to, m_from);
    {
        // Summed in the reverse sweep's own order, so its bound is the length it would have found.
        qorb::cvector<int> back;
        double length = 0;
        for (int i = int(m_edgePath.size()) - 1; i >= 0; --i) {
            if (!back.empty()) length += dist(P3(back[int(back.size()) - 1]), P3(m_edgePath[i]));
            back.push_back(m_edgePath[i]);
        }
        m_reverse.SetEdgePath(back, length);
    }
    if (useLimit) m_reverse.DoDSweep(m_bound);
    else m_reverse.DoDSweep();
    const bool reverseFound = m_reverse.IsSweepSuccess();
    const double reverseLength = m_reverse.GetShortestPathLength();
    switch (DecideAfterReverse(reverseFound, m_reverse.GetPropagateWnd())) {
    case kGuide:
        m_road = kRoadGuided;
        if (reverseLength < m_bound) m_bound = reverseLength;
        FillSaddleTable();
        TakeVertexFacts(m_reverse);
        m_trustBelow = reverseLength * (1 - 1e-9);
        m_trustAbove = reverseLength * (1 - 1e-3);
        DoOneDirExactDSweep();
        m_trustBelow = std::numeric_limits<double>::infinity();
        m_trustAbove = 0;
        ComputePathLength();
        // The guided pass is pruned by estimates: should it come back longer than the reverse
        // sweep's own path (or with none), that path is the better answer.
        if (m_found && m_pathLength <= reverseLength) {
            m_result = kExact;
        } else {
            TakeReversePath();
            ComputePathLength();
        }
        m_saddleTable.clear();
        return;
    case kUseReverse:
        m_road = kRoadReverseOnly;
        if (m_bound > reverseLength) TakeReversePath();
        ComputePathLength();
        return;
    case kForwardFallback:
        m_road = kRoadReverseFailedForward;
        ForwardFallback(useLimit);
        return;
    case kGiveUp:
        m_road = kRoadGaveUp;
        ComputePathLength();
        return;
    }
}

void CDsweepMmpPtPath::TakeReversePath() {
    const auto& p = m_reverse.GetShortestPathPoint();
    const auto& a = m_reverse.GetShortestPathEdgeV1ID();
    const auto& b = m_reverse.GetShortestPathEdgeV2ID();
    const auto& f = m_reverse.GetShortestPathFaceID();
    m_pathPoints.clear();
    m_edgeV1.clear();
    m_edgeV2.clear();
    m_faceIds.clear();
    for (int i = int(p.size()) - 1; i >= 0; --i) {
        m_pathPoints.push_back(p[i]);
        m_edgeV1.push_back(a[i]);
        m_edgeV2.push_back(b[i]);
        m_faceIds.push_back(f[i]);
    }
    m_found = true;
    m_result = kApproximate;
}

void CDsweepMmpPtPath::ForwardFallback(bool useLimit) {
    CDsweepMmp forward;
    forward.SetData(m_mesh, m_from, m_to);
    forward.SetEdgePath(m_edgePath, m_edgePathLength);
    if (!useLimit && m_hasFirstFlattenTriangle) {
        forward.SetHasFirstFlattenTrianglePos(true);
        forward.SetFlattenTrianglePos(m_firstFace, m_firstIds, m_firstPts);
    }
    if (useLimit) forward.DoDSweep(m_bound);
    else forward.DoDSweep();
    m_propagatedWindows = forward.GetPropagateWnd();
    m_capHit = forward.IsPropagationCapHit();
    if (forward.IsSweepSuccess()) {
        m_pathPoints = forward.GetShortestPathPoint();
        m_edgeV1 = forward.GetShortestPathEdgeV1ID();
        m_edgeV2 = forward.GetShortestPathEdgeV2ID();
        m_faceIds = forward.GetShortestPathFaceID();
        m_found = true;
        m_result = forward.GetPathResult();
    }
    ComputePathLength();
}

bool CDsweepMmpPtPath::GetReverseDistance(int e, double t, int vA, double& d) const {
    const WindowTable& table = m_reverse.GetWindowTable();
    if (!table.HasWindows(e)) return false;
    double best = std::numeric_limits<double>::infinity();
    for (const EdgeWindowSlot& slot : table.At(e)) {
        const bool same = slot.vA == vA;
        const double b0 = same ? slot.b0 : 1 - slot.b1, b1 = same ? slot.b1 : 1 - slot.b0;
        if (t >= b0 - 0.01 && t <= b1 + 0.01) {
            const MMPEntityTuple* o = slot.window;
            qorb::Pnt2 P = same ? lerp(o->E0, o->E1, t) : lerp(o->E1, o->E0, t);
            best = std::min(best, o->Node()->key.offset + dist(o->S, P));
        }
    }
    if (best == std::numeric_limits<double>::infinity()) return false;
    d = best;
    return true;
}

bool CDsweepMmpPtPath::RemainingEstimate(const MMPEntityTuple& w, double t, double& d) const {
    return GetReverseDistance(w.edge, t, w.vA, d);
}

MMPNode* CDsweepMmpPtPath::InsertNode(WindowTable& table, OpenList& open, MMPNode* parent, int propagate,
                                      const MMPDistanceTuple3& tuple, const MMPEntityTuple& window) {
    return InsertNodeBounded(table, open, parent, propagate, tuple, window, 1.01);
}
