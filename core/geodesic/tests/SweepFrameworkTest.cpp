// Open-list order, node pool blocks and the release of merged nodes.
#include "core/geodesic/DsweepMmp.h"
#include "core/geodesic/SweepFramework.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using DNode = CPathNode<double, int>;

namespace {
// The nodes sit contiguously in a vector sized once, so their addresses stay fixed while a list or
// heap holds raw pointers to them, and subtracting data() turns a pointer back into its insertion
// index.
std::vector<DNode> MakeNodes(const std::vector<double>& keys) {
    std::vector<DNode> nodes(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) nodes[i].key = keys[i];
    return nodes;
}
// Extraction order (indices) of the sorted list: minimum at the tail.
std::vector<int> DrainList(DNode*& head, const std::vector<DNode>& nodes) {
    std::vector<int> out;
    while (head) {
        // The list is circular, so the tail is reached through the head's prev without walking it.
        DNode* n = head->prev;
        // Unlink takes the head by reference and has to null it with the last node, which is what
        // ends this loop; the caller's list is left empty.
        DNode::Unlink(head, n);
        out.push_back(int(n - nodes.data()));
    }
    return out;
}
} // namespace

TEST(SweepFramework, SortedListAndHeapExtractEqualKeysFirstInFirstOut) {
    std::vector<DNode> nodes = MakeNodes({5, 3, 3});
    DNode* head = nullptr;
    for (DNode& n : nodes) DNode::InsertSorted(head, &n);
    // Node 2 ties with node 1 and is placed on its head side, so node 1 stays at the tail and
    // leaves first; key 5 at the head goes last.
    EXPECT_EQ(DrainList(head, nodes), (std::vector<int>{1, 2, 0}));

    std::vector<DNode> hn = MakeNodes({5, 3, 3});
    COpenList<DNode> open;
    for (DNode& n : hn) open.Insert(&n);
    std::vector<int> order;
    while (!open.Empty()) order.push_back(int(open.PopMin() - hn.data()));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0}));
}

TEST(SweepFramework, SortedListHeadAndTailRules) {
    std::vector<DNode> nodes = MakeNodes({4, 2, 4, 1});
    DNode* head = nullptr;
    DNode::InsertSorted(head, &nodes[0]);
    DNode::InsertSorted(head, &nodes[1]);
    DNode::InsertSorted(head, &nodes[2]);  // equal to the head's key: new head
    EXPECT_EQ(head, &nodes[2]);
    DNode::InsertSorted(head, &nodes[3]);  // below every key: the tail, extracted next
    EXPECT_EQ(head->prev, &nodes[3]);
}

TEST(SweepFramework, HeapMatchesSortedListOnTieRichSequences) {
    std::mt19937 rng(11);
    // Only seven distinct keys for 200 nodes, so every round is bound to contain ties.
    std::uniform_int_distribution<int> key(0, 6);
    for (int round = 0; round < 20; ++round) {
        std::vector<double> keys;
        for (int i = 0; i < 200; ++i) keys.push_back(key(rng));
        // Both node sets are built from the same keys, so an index means the same insertion in
        // either one and the two orders can be compared directly.
        std::vector<DNode> a = MakeNodes(keys), b = MakeNodes(keys);
        DNode* head = nullptr;
        COpenList<DNode> open;
        std::vector<int> la, lb;
        // Interleave insertions and extractions, as a sweep does.
        for (size_t i = 0; i < keys.size(); ++i) {
            DNode::InsertSorted(head, &a[i]);
            open.Insert(&b[i]);
            // One extraction follows every third insertion, so neither container is empty here; 66
            // nodes leave in this loop and 134 are left for the final drain.
            if (i % 3 == 2) {
                DNode* n = head->prev;
                DNode::Unlink(head, n);
                la.push_back(int(n - a.data()));
                lb.push_back(int(open.PopMin() - b.data()));
            }
        }
        std::vector<int> rest = DrainList(head, a);
        la.insert(la.end(), rest.begin(), rest.end());
        while (!open.Empty()) lb.push_back(int(open.PopMin() - b.data()));
        // Comparing indices rather than keys makes a different order among equal keys fail too.
        EXPECT_EQ(la, lb);
    }
}

TEST(SweepFramework, OpenListRemoveAndUpdateKeepOrder) {
    std::vector<DNode> n = MakeNodes({5, 1, 4, 2, 3});
    COpenList<DNode> open;
    for (DNode& x : n) open.Insert(&x);
    open.Remove(&n[1]);
    // Changing the key in place leaves the heap position stale, so Update has to follow before any
    // other operation on the open list.
    n[0].key = 0.5;
    open.Update(&n[0]);
    std::vector<int> order;
    while (!open.Empty()) order.push_back(int(open.PopMin() - n.data()));
    // With node 1 removed and node 0 lowered to 0.5, the remaining keys leave as 0.5, 2, 3, 4.
    EXPECT_EQ(order, (std::vector<int>{0, 3, 4, 2}));
    EXPECT_EQ(open.Head(), nullptr);
}

TEST(SweepFramework, PoolBlocksGrowGeometrically) {
    CNodeEntityMemoryPool<double, int> pool;
    pool.SetBaseBlockSize(500);
    std::vector<DNode*> taken;
    taken.push_back(pool.TakeNode());
    EXPECT_EQ(pool.BlockSizes(), (std::vector<int>{500}));
    EXPECT_EQ(taken[0]->entity->node, taken[0]);
    while (taken.size() < 501) taken.push_back(pool.TakeNode());
    // The 501st node no longer fits the first block, so one of twice the size is added, with the
    // newest listed first; together they hold 1500, and node 1501 forces the next.
    EXPECT_EQ(pool.BlockSizes(), (std::vector<int>{1000, 500}));
    while (taken.size() < 1501) taken.push_back(pool.TakeNode());
    EXPECT_EQ(pool.BlockSizes(), (std::vector<int>{2000, 1000, 500}));
    // Returning a list splices it back: nothing is freed, everything is reused.
    DNode* list = nullptr;
    for (DNode* n : taken) DNode::PushBack(list, n);
    int before = pool.FreeCount();
    pool.ReturnList(list);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(pool.FreeCount(), before + 1501);
}

TEST(SweepFramework, TupleKeyIsNearerEndPlusOffset) {
    MMPDistanceTuple3 t(2, 1, 0.5);
    // The nearer end is min(2, 1) = 1, and adding the offset 0.5 gives 1.5.
    EXPECT_DOUBLE_EQ(t.key, 1.5);
    EXPECT_DOUBLE_EQ(MMPDistanceTuple3(1, 1, 2).key, 3);
}

TEST(SweepFramework, ReleaseNodeListReturnsMergedChildren) {
    CNodeEntityMemoryPool<MMPDistanceTuple3, MMPEntityTuple> pool;
    pool.SetBaseBlockSize(16);
    MMPNode* list = nullptr;
    MMPNode* plain = pool.TakeNode();
    MMPNode* merged = pool.TakeNode();
    MMPNode* c1 = pool.TakeNode();
    MMPNode* c2 = pool.TakeNode();
    c1->closed = c2->closed = true;
    merged->hasChildren = true;
    merged->mergeError = 0.3;
    // The children hang only from the merged node and are not on the outer list, so the release
    // has to descend to reach them.
    MMPNode::PushBack(merged->children, c1);
    MMPNode::PushBack(merged->children, c2);
    MMPNode::PushBack(list, plain);
    MMPNode::PushBack(list, merged);
    const int before = pool.FreeCount();
    pool.ReleaseNodeList(list);
    EXPECT_EQ(list, nullptr);
    // Two listed nodes plus two children come back.
    EXPECT_EQ(pool.FreeCount(), before + 4);
    // The nodes are still readable after release because the pool keeps their memory. No node is
    // taken in between, so these checks show that the release itself resets the merge state and
    // closed flag.
    EXPECT_FALSE(merged->hasChildren);
    EXPECT_EQ(merged->children, nullptr);
    EXPECT_EQ(merged->mergeError, 0);
    EXPECT_FALSE(c1->closed);
}
