#pragma once
// What every shortest-path sweep over the mesh shares: the abstract sweep, the path nodes with their
// entities, the key of a window node, the block pools the nodes come from, and the open list.
//
// Nodes live in circular doubly linked lists (open, closed, or a pool's free list), so a finished sweep
// hands its lists back to the pool by splicing. The open list additionally keeps a binary heap over its
// nodes ordered by (key, insertion order), or by an order a sweep gives: the minimum and the tie
// order are those of the sorted list (`CPathNode::InsertSorted`), at O(log n) instead of O(n) per
// insertion.
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

#include <cstdint>
#include <vector>

namespace qorb {
class ZVert;
}

class CDijkstraSweep {
public:
    CDijkstraSweep() = default;
    CDijkstraSweep(const CDijkstraSweep&) = default;
    CDijkstraSweep& operator=(const CDijkstraSweep&) = default;
    virtual ~CDijkstraSweep() = default;

    virtual void SetData() {}
    virtual void CleanData() {}
    virtual void DoDSweep() = 0;
    virtual bool IsSweepSuccess() = 0;
    virtual void DistanceAdjacentEntity() {}
    virtual void InsertAdjacentNodes() {}
    virtual bool IsSweepDone() { return false; }
    virtual void ComputePathLength() { m_pathLength = 0; }

    double GetShortestPathLength() const { return m_pathLength; }
    const qorb::cvector<qorb::Pnt3>& GetDebugSweepTriangle() const { return m_debugSweepTriangles; }

protected:
    double m_pathLength = 0;
    qorb::cvector<qorb::Pnt3> m_debugSweepTriangles;  // no sweep fills it
};

// Key of a window node: distances from the pseudo-source to the window's ends, the key and the
// pseudo-source's own geodesic distance from the true source. `order` is what the open list sorts
// by: the key itself unless a sweep sets a lower bound of the whole path through the window there.
struct MMPDistanceTuple3 {
    double d0 = 0, d1 = 0, key = 0, offset = 0, order = 0;
    MMPDistanceTuple3() = default;
    MMPDistanceTuple3(double d0_, double d1_, double offset_)
        : d0(d0_), d1(d1_), key((d0_ < d1_ ? d0_ : d1_) + offset_), offset(offset_), order(key) {}
};

inline double SweepKeyOf(double k) { return k; }
inline double SweepKeyOf(const MMPDistanceTuple3& k) { return k.key; }
inline double SweepOrderOf(double k) { return k; }
inline double SweepOrderOf(const MMPDistanceTuple3& k) { return k.order; }

class CPathNodeBase {
public:
    virtual ~CPathNodeBase() = default;
};
class CNodeEntityBase {
public:
    virtual ~CNodeEntityBase() = default;
};

template <class K, class E>
class CPathNode;

template <class E>
class CNodeEntity : public CNodeEntityBase {
public:
    E value{};
    CPathNodeBase* node = nullptr;  // the paired CPathNode
    int index = 0;                  // vertex id, or the depth tag of a window
};

template <class K, class E>
class CPathNode : public CPathNodeBase {
public:
    CPathNode* parent = nullptr;
    K key{};
    CNodeEntity<E>* entity = nullptr;
    bool closed = false;
    CPathNode* next = nullptr;
    CPathNode* prev = nullptr;
    int propagate = 0;
    bool hasChildren = false;
    double mergeError = 0;
    CPathNode* children = nullptr;
    int childTags[2] = {0, 0};
    // Open-list bookkeeping: position in the heap (-1 when not in one) and insertion order.
    int heapIndex = -1;
    uint64_t seq = 0;

    double Key() const { return SweepKeyOf(key); }
    double Order() const { return SweepOrderOf(key); }

    // Sorted insertion into a circular list kept in non-increasing key order from its head: the
    // tail (head->prev) is the minimum, and of equal keys the one inserted first is extracted first.
    static void InsertSorted(CPathNode*& head, CPathNode* n) {
        if (!head) {
            n->next = n->prev = n;
            head = n;
            return;
        }
        const double k = n->Key();
        CPathNode* c = head;
        bool stoppedAtHead = true;
        while (!(k >= c->Key())) {
            c = c->next;
            stoppedAtHead = false;
            if (c == head) break;
        }
        LinkBefore(c, n);
        if (c == head && stoppedAtHead) head = n;
    }

    // ---- circular list helpers ----
    static void LinkBefore(CPathNode* c, CPathNode* n) {
        n->next = c;
        n->prev = c->prev;
        c->prev->next = n;
        c->prev = n;
    }
    static void PushBack(CPathNode*& head, CPathNode* n) {
        if (!head) {
            n->next = n->prev = n;
            head = n;
        } else {
            LinkBefore(head, n);
        }
    }
    static void Unlink(CPathNode*& head, CPathNode* n) {
        if (n->next == n) {
            head = nullptr;
        } else {
            n->prev->next = n->next;
            n->next->prev = n->prev;
            if (head == n) head = n->next;
        }
        n->next = n->prev = nullptr;
    }
    // Appends list b at the tail of list a; b becomes empty.
    static void Splice(CPathNode*& a, CPathNode*& b) {
        if (!b) return;
        if (!a) {
            a = b;
        } else {
            CPathNode* aTail = a->prev;
            CPathNode* bTail = b->prev;
            aTail->next = b;
            b->prev = aTail;
            bTail->next = a;
            a->prev = bTail;
        }
        b = nullptr;
    }
    static int Count(const CPathNode* head) {
        if (!head) return 0;
        int n = 0;
        const CPathNode* c = head;
        do {
            ++n;
            c = c->next;
        } while (c != head);
        return n;
    }
};

// Block pool of nodes with their paired entities. Blocks grow geometrically (base x 1, x 2, x 4, ...)
// over the pool's lifetime and are freed only when the pool is destroyed.
template <class K, class E>
class CNodeEntityMemoryPool {
public:
    using Node = CPathNode<K, E>;
    using Entity = CNodeEntity<E>;

    CNodeEntityMemoryPool() = default;
    CNodeEntityMemoryPool(const CNodeEntityMemoryPool&) = delete;
    CNodeEntityMemoryPool& operator=(const CNodeEntityMemoryPool&) = delete;
    ~CNodeEntityMemoryPool() {
        Block* b = m_blocks;
        while (b) {
            Block* n = b->next;
            delete[] b->nodes;
            delete[] b->entities;
            delete b;
            b = n;
        }
        m_blocks = nullptr;
        m_freeList = nullptr;
        m_growth = 0;
    }

    void SetBaseBlockSize(int n) { m_baseBlockSize = n; }
    int GetBaseBlockSize() const { return m_baseBlockSize; }

    void AllocateBlock() {
        if (m_growth <= 0) m_growth = 1;
        long long count = (long long)m_baseBlockSize * m_growth;
        if (m_growth < (1 << 20)) m_growth *= 2;  // beyond that a block is already ~10^9 nodes
        if (count <= 0) count = 1;
        Block* b = new Block;
        b->count = int(count);
        b->nodes = new Node[size_t(count)];
        b->entities = new Entity[size_t(count)];
        for (int i = 0; i < b->count; ++i) {
            b->nodes[i].entity = &b->entities[i];
            b->entities[i].node = &b->nodes[i];
        }
        b->next = m_blocks;
        m_blocks = b;
        for (int i = 0; i < b->count; ++i) Node::PushBack(m_freeList, &b->nodes[i]);
    }

    // Pops the head of the free list, allocating a block first when it is empty.
    Node* TakeNode() {
        if (!m_freeList) AllocateBlock();
        Node* n = m_freeList;
        Node::Unlink(m_freeList, n);
        // Returned nodes come back in whatever order the sweeps left them, so the next ones are
        // rarely in the cache. Each take fetches the entity of the next node (whose own lines the
        // take before fetched) and the lines of the node after it, so that no take waits on a load.
        if (Node* next = m_freeList) {
            __builtin_prefetch(next->entity, 1);
            __builtin_prefetch(reinterpret_cast<const char*>(next->entity) + 64, 1);
            Node* after = next->next;
            __builtin_prefetch(after, 1);
            __builtin_prefetch(reinterpret_cast<const char*>(after) + 64, 1);
        }
        return n;
    }

    // Splices a whole list onto the tail of the free list and clears the caller's head.
    void ReturnList(Node*& head) {
        if (!head) return;
        // heapIndex needs no reset: only open-list nodes are read by it, and insertion sets it.
        Node::Splice(m_freeList, head);
    }

    // As ReturnList, after first returning the two children of every merged node of the list.
    void ReleaseNodeList(Node*& head) {
        if (!head) return;
        Node* c = head;
        do {
            if (c->hasChildren) ReturnChildren(c);
            c = c->next;
        } while (c != head);
        ReturnList(head);
    }

    // Returns the children of a merged node, which stays where it is (as ReleaseNodeList does for
    // each node of its list).
    void ReleaseChildren(Node* n) {
        if (n->hasChildren) ReturnChildren(n);
    }

    // Returns one node and, recursively, the children of merged nodes.
    void ReleaseNodeTree(Node* n) {
        if (n->hasChildren) {
            while (n->children) {
                Node* child = n->children;
                Node::Unlink(n->children, child);
                ReleaseNodeTree(child);
            }
            n->mergeError = 0;
            n->hasChildren = false;
            n->children = nullptr;
        }
        n->heapIndex = -1;
        Node::PushBack(m_freeList, n);
        n->closed = false;
    }

    Node* GetFreeList() const { return m_freeList; }
    int FreeCount() const { return Node::Count(m_freeList); }
    // Node counts of the blocks, newest first.
    std::vector<int> BlockSizes() const {
        std::vector<int> out;
        for (Block* b = m_blocks; b; b = b->next) out.push_back(b->count);
        return out;
    }

private:
    struct Block {
        int count = 0;
        Node* nodes = nullptr;
        Entity* entities = nullptr;
        Block* next = nullptr;
    };

    void ReturnChildren(Node* n) {
        // Merged children are never merged themselves, so one level is all there is.
        while (n->children) {
            Node* child = n->children;
            Node::Unlink(n->children, child);
            child->closed = false;
            child->heapIndex = -1;
            Node::PushBack(m_freeList, child);
        }
        n->mergeError = 0;
        n->hasChildren = false;
        n->children = nullptr;
    }

    int m_baseBlockSize = 0;
    int m_growth = 0;
    Block* m_blocks = nullptr;
    Node* m_freeList = nullptr;
};

// The open list of a sweep: a circular list of its nodes (for splicing back into the pool) and a heap
// over them by (order, insertion order); the order is the key unless the sweep says otherwise.
template <class Node>
class COpenList {
public:
    Node*& Head() { return m_head; }
    bool Empty() const { return m_heap.empty(); }
    int Size() const { return int(m_heap.size()); }

    void Insert(Node* n) { Insert(n, n->Order()); }
    // With an order of the caller's (a search guided towards its target).
    void Insert(Node* n, double order) {
        n->seq = m_seq++;
        Node::PushBack(m_head, n);
        n->heapIndex = int(m_heap.size());
        m_heap.push_back(Entry{order, n->seq, n});
        SiftUp(n->heapIndex);
    }
    Node* Min() const { return m_heap.empty() ? nullptr : m_heap[0].node; }
    Node* PopMin() {
        if (m_heap.empty()) return nullptr;
        Node* n = m_heap[0].node;
        Remove(n);
        return n;
    }
    // Takes n out of both the list and the heap.
    void Remove(Node* n) {
        int i = n->heapIndex;
        Entry last = m_heap.back();
        m_heap.pop_back();
        if (last.node != n) {
            m_heap[size_t(i)] = last;
            last.node->heapIndex = i;
            SiftDown(i);
            SiftUp(last.node->heapIndex);
        }
        n->heapIndex = -1;
        Node::Unlink(m_head, n);
    }
    // After n's key changed in place.
    void Update(Node* n) {
        m_heap[size_t(n->heapIndex)].order = n->Order();
        SiftUp(n->heapIndex);
        SiftDown(n->heapIndex);
    }
    // Hands the list's nodes over (to a pool) and forgets them.
    Node*& DetachAll() {
        m_heap.clear();
        return m_head;
    }
    void Reset() {
        m_heap.clear();
        m_head = nullptr;
        m_seq = 0;
    }

private:
    // The order and insertion number sit in the heap itself: sifting compares without reading nodes.
    struct Entry {
        double order;
        uint64_t seq;
        Node* node;
    };
    static bool Less(const Entry& a, const Entry& b) {
        return a.order < b.order || (!(b.order < a.order) && a.seq < b.seq);
    }
    void SiftUp(int i) {
        Entry e = m_heap[size_t(i)];
        while (i > 0) {
            int p = (i - 1) / 2;
            if (!Less(e, m_heap[size_t(p)])) break;
            m_heap[size_t(i)] = m_heap[size_t(p)];
            m_heap[size_t(i)].node->heapIndex = i;
            i = p;
        }
        m_heap[size_t(i)] = e;
        e.node->heapIndex = i;
    }
    void SiftDown(int i) {
        const int size = int(m_heap.size());
        Entry e = m_heap[size_t(i)];
        for (;;) {
            int c = 2 * i + 1;
            if (c >= size) break;
            if (c + 1 < size && Less(m_heap[size_t(c) + 1], m_heap[size_t(c)])) ++c;
            if (!Less(m_heap[size_t(c)], e)) break;
            m_heap[size_t(i)] = m_heap[size_t(c)];
            m_heap[size_t(i)].node->heapIndex = i;
            i = c;
        }
        m_heap[size_t(i)] = e;
        e.node->heapIndex = i;
    }

    Node* m_head = nullptr;
    std::vector<Entry> m_heap;
    uint64_t m_seq = 0;
};
