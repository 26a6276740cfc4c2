// Boxes, the box tree over mesh faces, bounded lines and planes.
#include "core/slice/BBoxTree.h"
#include "core/slice/tests/SliceFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using qorb::Pnt3;

TEST(TBBox, EmptyIncludeSizeAndTouching) {
    TBBox b;
    b.SetEmpty();
    // The first point after SetEmpty becomes the whole box, with no extent around it; later points
    // only widen it.
    b.Include(Pnt3(1, 2, 3));
    EXPECT_EQ(b.center.x, 1);
    EXPECT_EQ(b.center.z, 3);
    EXPECT_EQ(b.half.x, 0);
    EXPECT_EQ(b.half.y, 0);
    b.Include(Pnt3(-1, 0, 7));
    EXPECT_EQ(b.Lower().y, 0);
    EXPECT_EQ(b.Upper().z, 7);
    TBBox s(Pnt3(0, 0, 0), Pnt3(2, 6, 4));
    // The half extents are 1, 3 and 2; the expected size matches the largest.
    EXPECT_EQ(s.Size(), 3);
    // Boxes that share just the face x = 1 count as intersecting, while a gap of 0.001 already
    // separates them.
    EXPECT_TRUE(Intersect(TBBox(Pnt3(0, 0, 0), Pnt3(1, 1, 1)), TBBox(Pnt3(1, 0, 0), Pnt3(2, 1, 1))));
    EXPECT_FALSE(Intersect(TBBox(Pnt3(0, 0, 0), Pnt3(1, 1, 1)), TBBox(Pnt3(1.001, 0, 0), Pnt3(2, 1, 1))));
}

TEST(TLine3, BoundsPlanesAndCrossings) {
    TLine3 seg(Pnt3(0, 0, 0), Pnt3(1, 0, 0));
    const struct {
        double t;
        // The accepted range is half open and shifted down by a small tolerance: -5e-7 is in, 1 -
        // 5e-7 is out. A parameter at the joint of two consecutive segments thus counts for the
        // second one only.
        bool on;
    } cases[] = {{0, true}, {-5e-7, true}, {1, false}, {1 - 5e-7, false}, {0.5, true}, {-1e-5, false}};
    for (const auto& c : cases) EXPECT_EQ(seg.IsParameterOnLine(c.t), c.on) << c.t;
    // A default line has no bounds at either end.
    TLine3 free;
    EXPECT_TRUE(free.IsParameterOnLine(-1e9));
    EXPECT_TRUE(free.IsParameterOnLine(1e9));
    EXPECT_NEAR(TLine3(Pnt3(0, 0, 2), Pnt3(1, 0, 0), false, false).UnboundDistance(Pnt3(5, 0, 0)), 2, 1e-12);

    TLine3 line;
    TPlane3 z0(Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(0, 1, 0)), x0(Pnt3(0, 0, 0), Pnt3(0, 1, 0), Pnt3(0, 0, 1));
    TPlane3 z1(Pnt3(0, 0, 1), Pnt3(1, 0, 1), Pnt3(0, 1, 1));
    EXPECT_FALSE(Intersect(z0, z1, line));
    ASSERT_TRUE(Intersect(z0, x0, line));
    EXPECT_NEAR(line.origin.GetLength(), 0, 1e-12);
    // The planes z = 0 and x = 0 meet in the y axis; fabs leaves the sign of the direction open.
    EXPECT_NEAR(std::fabs(line.direction.y), 1, 1e-12);
    EXPECT_NEAR(line.direction.x, 0, 1e-12);
    EXPECT_NEAR(line.direction.z, 0, 1e-12);

    // Skew in 3D but parallel once z is dropped.
    double t1, t2;
    EXPECT_FALSE(Intersect2dBoundsCheck(TLine3(Pnt3(0, 0, 0), Pnt3(1, 1, 0), false, false),
                                        TLine3(Pnt3(0, 1, 5), Pnt3(2, 2, 1), false, false), 2, t1, t2));
    // The argument 2 drops z, so the differing heights 0 and 3 don't matter. Parameters are in
    // units of the direction as given: 0 + 2 * 0.5 reaches x = 1, and -1 + 1 * 1 reaches y = 0.
    ASSERT_TRUE(Intersect2dBoundsCheck(TLine3(Pnt3(0, 0, 0), Pnt3(2, 0, 0)), TLine3(Pnt3(1, -1, 3), Pnt3(0, 1, 0), false, false),
                                       2, t1, t2));
    EXPECT_NEAR(t1, 0.5, 1e-12);
    EXPECT_NEAR(t2, 1, 1e-12);
}

TEST(TBBoxTree, EveryFaceOnceAndEveryBoxEnclosesItsChildren) {
    for (int n : {1, 2, 3, 8}) {
        qorb::ZBaseMesh m = meshfix::Build(meshfix::CubeSphere(n));
        if (n == 1) m = meshfix::Build(meshfix::TwoTriangles());
        TBBoxTree tree;
        BuildTree(m, tree);
        EXPECT_EQ(tree.leafCount, m.GetFSize());
        // A binary tree with two children per inner node has one inner node fewer than leaves, so
        // two triangles give one.
        EXPECT_EQ(tree.nodeCount, m.GetFSize() - 1);
        // A multiset keeps repeats, so a face stored in two leaves shows up in both the size and
        // its count.
        std::multiset<int> seen;
        // Held in a std::function so that the lambda can call itself. Each box is checked against
        // its direct parent, which carries enclosure up to the root.
        std::function<void(const TBBoxNode*, const TBBox&)> visit = [&](const TBBoxNode* node, const TBBox& outer) {
            if (!node) return;
            for (int i = 0; i < 3; ++i) {
                EXPECT_GE(node->box.Lower()[i], outer.Lower()[i] - 1e-12);
                EXPECT_LE(node->box.Upper()[i], outer.Upper()[i] + 1e-12);
            }
            if (node->IsLeaf()) {
                seen.insert(static_cast<const TBBoxLeaf*>(node)->index);
                return;
            }
            auto* in = static_cast<const TBBoxInternal*>(node);
            visit(in->upper, node->box);
            visit(in->lower, node->box);
        };
        // The root is compared with its own box, so the first real check is on its children.
        visit(tree.RootNode(), tree.RootNode()->box);
        ASSERT_EQ(int(seen.size()), m.GetFSize());
        for (int f = 0; f < m.GetFSize(); ++f) EXPECT_EQ(seen.count(f), 1u);
    }
    // One leaf: one node; no leaves: no root.
    qorb::ZBaseMesh one = meshfix::Build(meshfix::TwoTriangles());
    one.SetFSize(1);
    TBBoxTree t1, t0;
    BuildTree(one, t1);
    // The faces-minus-one rule would give 0 here; a lone leaf is the exception.
    EXPECT_EQ(t1.nodeCount, 1);
    BuildTree(qorb::ZBaseMesh(), t0);
    EXPECT_EQ(t0.RootNode(), nullptr);
}
