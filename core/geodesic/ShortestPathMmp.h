#pragma once
// The approximate window sweep the point-to-point driver runs first, from the target: a looser
// bound (5 %) and neighbouring windows of an edge merged into one with a virtual pseudo-source. Its
// windows stay alive after a successful sweep so that the driver's forward sweep can read them as
// estimates of the distance still to go.
#include "core/geodesic/DsweepMmp.h"

class CShortestPathMmp : public CDsweepMmp {
public:
    // Discard factor of the bound (looser than the exact passes' 1.01).
    static constexpr double kBoundFactor = 1.05;
    // The pass goes on after its arrival until every open path is longer than this factor times it,
    // so that the guided forward pass, with its own factor of 1.01, finds estimates wherever it may
    // still go.
    static constexpr double kCoverFactor = 1.02;

    CShortestPathMmp() {
        m_cutOverlaps = true;
        m_coverFactor = kCoverFactor;
    }
    CShortestPathMmp(const CShortestPathMmp&) = delete;  // owns live window lists
    CShortestPathMmp& operator=(const CShortestPathMmp&) = delete;
    ~CShortestPathMmp() override;

    void PathFlattenTriangle() override;
    // Also gives back the windows kept from the previous sweep.
    void CleanData() override {
        Release();
        CDsweepMmp::CleanData();
    }

    // The per-edge windows of the last successful sweep (empty after a failed one).
    const WindowTable& GetWindowTable() const { return m_table; }
    bool HasWindowTable() const { return !m_table.Empty(); }
    MMPNode* GetOpenList() { return m_open.Head(); }
    MMPNode* GetClosedList() { return m_closed; }

    // Merges two touching windows of one edge into one with a virtual pseudo-source; true when merged.
    bool MergeWindow(WindowTable& table, OpenList& open, MMPNode*& closed, MMPNode* node, MMPNode* other);
    bool MergeWithEdgeWindows(WindowTable& table, OpenList& open, MMPNode*& closed, MMPNode* node);

    // Test access: the sweep's own lists, for the merge tests.
    WindowTable& Table() { return m_table; }
    OpenList& Open() { return m_open; }
    MMPNode*& Closed() { return m_closed; }
    void PrepareTable(qorb::ZBaseMesh* mesh, int from, int to, double bound) {
        SetData(mesh, from, to);
        Release();
        m_table.Reset(size_t(mesh->GetESize()));
        m_bound = bound;
    }
    MMPNode* TestMakeWindow(int face, int edge, int vA, int vB, const qorb::Pnt2& E0, const qorb::Pnt2& E1,
                            double b0, double b1, const qorb::Pnt2& S, double sigma) {
        return MakeWindow(m_table, m_open, nullptr, face, edge, vA, vB, E0, E1, b0, b1, vA, S, sigma, 1, 0);
    }

protected:
    void DoOneDirExactDSweep() override;
    MMPNode* InsertNode(WindowTable& table, OpenList& open, MMPNode* parent, int propagate,
                        const MMPDistanceTuple3& tuple, const MMPEntityTuple& window) override;
    void PropagateWindowEdge(WindowTable& table, OpenList& open, MMPNode*& closed, MMPNode* node, int face, int vB,
                             int vA, int opposite) override;
    bool IntersectOverlapWindow(WindowTable& table, OpenList& open, MMPNode*& closed, MMPNode* node) override;
    void BackTrace() override;
    int InheritedTag(const MMPNode* parent, double lo, double hi) const override;
    using CDsweepMmp::InsertNode;
    using CDsweepMmp::IntersectOverlapWindow;

private:
    void Release();

    OpenList m_open;
    MMPNode* m_closed = nullptr;
    WindowTable m_table;
    int m_nextVirtualSource = -2;
};
