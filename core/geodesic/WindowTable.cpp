/*
 * Keeps the per-edge copies of window intervals in step with the windows: Link appends a copy,
 * Sync refreshes it and Unlink erases it, the last two searching by pointer and doing nothing for
 * an unlinked window.
 */
#include "core/geodesic/WindowTable.h"

#include "core/geodesic/DsweepMmp.h"

#include <algorithm>

namespace {
EdgeWindowSlot SlotOf(MMPEntityTuple* w) { return EdgeWindowSlot{w, w->b0, w->b1, w->vA, w->side}; }

EdgeWindowSlot* Find(CWindowTable::List& list, const MMPEntityTuple* w) {
    for (EdgeWindowSlot& s : list)
        if (s.window == w) return &s;
    return nullptr;
}
} // namespace

void CWindowTable::Link(MMPEntityTuple* w) {
    List& list = m_lists[size_t(w->edge)];
    if (list.empty()) {
        // Clearing a list keeps its capacity, so later sweeps skip this.
        if (list.capacity() == 0) list.reserve(8);
        m_touched.push_back(w->edge);
    }
    list.push_back(SlotOf(w));
    w->linked = true;
}

void CWindowTable::Unlink(MMPEntityTuple* w) {
    if (!w->linked) return;
    w->linked = false;
    List& list = m_lists[size_t(w->edge)];
    // Erasing shifts the later slots down, preserving creation order.
    if (EdgeWindowSlot* s = Find(list, w)) list.erase(list.begin() + (s - list.data()));
}

void CWindowTable::Sync(const MMPEntityTuple* w) {
    if (!w->linked) return;
    if (EdgeWindowSlot* s = Find(m_lists[size_t(w->edge)], w)) {
        s->b0 = w->b0;
        s->b1 = w->b1;
        s->vA = w->vA;
        s->side = w->side;
    }
}
