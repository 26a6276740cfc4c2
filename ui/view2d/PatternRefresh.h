#pragma once
// The refresh of the design's laid-out pattern records after 2D edits. Rebuilding a record and laying
// all records out again for every pattern costs pieces x (one record + one layout); an unchanged piece
// gives the same record again, so only the records of the pieces changed since the last refresh are
// rebuilt and the layout runs once. The layout places every record by its own box alone, so the result
// is the one of rebuilding every record.
//
// Whoever changes a piece in a way the 2D refresh must carry says so (the 2D edit steps do it when
// they commit or roll back); a change of many pieces, an undo or a new design marks everything.
#include <unordered_set>

#include "qorb/cvector.h"

namespace qorb {
class ZModel;
}

class CPatternRefresh {
public:
    void MarkChanged(int pieceId) {
        if (!m_bAll) m_Changed.insert(pieceId);
    }
    void MarkChanged(const qorb::cvector<int>& pieceIds) {
        for (int id : pieceIds) MarkChanged(id);
    }
    void MarkAllChanged() {
        m_bAll = true;
        m_Changed.clear();
    }
    bool IsChanged(int pieceId) const { return m_bAll || m_Changed.count(pieceId) != 0; }

    // Rebuilds the record of each pattern whose piece changed and lays the records out once (when any
    // pattern has its piece); nothing is marked afterwards. The number of records rebuilt.
    int Refresh(qorb::ZModel& model);

private:
    bool m_bAll = true;
    std::unordered_set<int> m_Changed;
};
