#pragma once
// The windows of every mesh edge, in the order they were made. Each edge keeps one small contiguous
// array with each window's interval, orientation and side beside its pointer: the walks that run on
// every new window (overlap tests, merges, reverse-distance reads) go through that array and touch a
// window's own record only where its interval can matter.
#include <cstddef>
#include <vector>

struct MMPEntityTuple;

struct EdgeWindowSlot {
    MMPEntityTuple* window = nullptr;
    double b0 = 0, b1 = 0;  // the window's interval, from its vA
    int vA = -1;
    int side = 1;
};

class CWindowTable {
public:
    using List = std::vector<EdgeWindowSlot>;

    // An empty list for each of `edges` edges.
    void Reset(size_t edges) {
        Clear();
        m_lists.resize(edges);
    }
    // Every list emptied; the table keeps its size.
    void Clear() {
        for (int e : m_touched) m_lists[size_t(e)].clear();
        m_touched.clear();
    }
    // No table at all.
    void Release() {
        m_lists.clear();
        m_lists.shrink_to_fit();
        m_touched.clear();
        m_touched.shrink_to_fit();
    }
    bool Empty() const { return m_lists.empty(); }
    size_t size() const { return m_lists.size(); }
    bool HasWindows(int e) const { return unsigned(e) < m_lists.size() && !m_lists[size_t(e)].empty(); }
    const List& At(int e) const { return m_lists[size_t(e)]; }
    // The first window of edge e, null when it has none.
    MMPEntityTuple* First(int e) const { return HasWindows(e) ? m_lists[size_t(e)].front().window : nullptr; }

    // Appends w to its edge's list (copying its interval and side).
    void Link(MMPEntityTuple* w);
    // Takes w out of its edge's list; nothing when it is not in one.
    void Unlink(MMPEntityTuple* w);
    // Copies w's interval and side again after they changed.
    void Sync(const MMPEntityTuple* w);

private:
    std::vector<List> m_lists;
    std::vector<int> m_touched;  // edges whose lists have held a window since the last Clear
};
