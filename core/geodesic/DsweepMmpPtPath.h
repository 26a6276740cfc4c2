#pragma once
// The exact geodesic between two mesh vertices as the cut-line tools ask for it: a direct forward
// sweep for short edge paths; otherwise an approximate reverse sweep from the target whose windows
// guide a pruned forward sweep, with fallbacks when a sweep fails or grows too large.
//
// The uncapped exact sweep runs first and answers every pair of vertices on one part of the mesh
// with its exact geodesic; the roads run only where it finds nothing (under a limit below the
// geodesic). After a sweep, GetPathResult says whether the path is exact or absent (different parts
// of the mesh, or nothing within the limit of DoDSweep(limit)).
#include "core/geodesic/DsweepMmp.h"
#include "core/geodesic/ShortestPathMmp.h"

class CDsweepMmpPtPath : public CDsweepMmp {
public:
    // Which road the last sweep took.
    enum Road {
        kRoadNone = 0,            // invalid input, or no edge path
        kRoadSameVertex,          // from = to
        kRoadAdjacent,            // joined by one edge
        kRoadDirect,              // short edge path: forward sweep
        kRoadGuided,              // reverse sweep, then the guided forward sweep
        kRoadReverseOnly,         // reverse sweep too large to guide: its own path, if shorter
        kRoadReverseFailedForward,  // reverse sweep failed but stayed small: forward sweep
        kRoadGaveUp,              // reverse sweep failed and grew too large
        kRoadExact,               // the uncapped exact sweep alone
    };
    // What follows a reverse sweep.
    enum AfterReverse { kGuide, kUseReverse, kForwardFallback, kGiveUp };

    static constexpr int kReverseWindowLimit = 30000;   // at most this many: trusted to guide
    static constexpr int kFallbackWindowLimit = 5000;   // a failed reverse sweep this small: try forward

    // The guided pass cuts overlapping windows, keeping near ties (see m_cutOverlaps), and runs by
    // its estimated paths (see m_guided).
    CDsweepMmpPtPath() {
        m_cutOverlaps = true;
        m_hideMargin = 1e-3;
        m_guided = true;
    }
    CDsweepMmpPtPath(const CDsweepMmpPtPath&) = delete;
    CDsweepMmpPtPath& operator=(const CDsweepMmpPtPath&) = delete;
    ~CDsweepMmpPtPath() override = default;

    void DoDSweep() override { Run(0, false); }
    void DoDSweep(double limit) override { Run(limit, true); }

    // The short-path rule: n vertices on the edge path take the direct forward road.
    static bool UsesDirectRoad(int n) { return n < 31 && (1 << n) <= 2000; }
    static AfterReverse DecideAfterReverse(bool reverseFound, int reverseWindows);

    Road GetRoad() const { return m_road; }
    // The uncapped exact sweep (first, or after the roads): its windows, and whether, run after
    // them, it found a shorter path than theirs (or the only one).
    int GetExactSweepWindows() const { return m_exactWindows; }
    bool IsExactSweepImproved() const { return m_exactImproved; }
    // Whether the roads themselves ended with a path.
    bool IsRoadPathFound() const { return m_roadFound; }
    const CShortestPathMmp& GetReverseSweep() const { return m_reverse; }
    // Smallest distance to the target that the reverse sweep's windows of edge e give at parameter t
    // (in the orientation whose first vertex is vA); false when no window covers t.
    bool GetReverseDistance(int e, double t, int vA, double& d) const;

protected:
    // False: the roads first and the exact sweep after them, as a check of what they found (their
    // own tests run them so).
    bool m_exactFirst = true;

    MMPNode* InsertNode(WindowTable& table, OpenList& open, MMPNode* parent, int propagate,
                        const MMPDistanceTuple3& tuple, const MMPEntityTuple& window) override;
    using CDsweepMmp::InsertNode;
    bool RemainingEstimate(const MMPEntityTuple& w, double t, double& d) const override;

private:
    void Run(double limit, bool useLimit);
    void RunRoads(bool useLimit);
    // The exact sweep's path, when it finds one shorter than `bound` and than the path held.
    bool TakeExactBelow(double bound);
    void TakeReversePath();
    void ForwardFallback(bool useLimit);
    void ProveExact(bool useLimit);

    CShortestPathMmp m_reverse;
    Road m_road = kRoadNone;
    int m_exactWindows = 0;
    bool m_exactImproved = false;
    bool m_roadFound = false;
};
