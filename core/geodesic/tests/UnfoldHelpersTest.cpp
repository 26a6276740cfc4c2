// The rigid frame and placement (shape kept up to scale) and the crossing of two infinite lines.
#include "core/geodesic/DsweepMmp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using qorb::Pnt2;
using qorb::Pnt3;
using M = CDsweepMmp;

namespace {
double D2(const Pnt2& a, const Pnt2& b) { return std::hypot(a.x - b.x, a.y - b.y); }
double Side(const Pnt2& a, const Pnt2& b, const Pnt2& p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}
}  // namespace

TEST(UnfoldRigid, FrameAndCoordinatesAreInUnitsOfTheFirstEdge) {
    // a-b along x with length 2, c above the middle of a-b at height 3.
    const Pnt3 a(1, 1, 1), b(3, 1, 1), c(2, 1, 4);
    Pnt3 o, u, v;
    M::CreateUVSystemForTriangle3DRigid(a, b, c, o, u, v);
    EXPECT_NEAR((o - a).GetLength(), 0, 1e-15);
    EXPECT_NEAR((u - Pnt3(2, 0, 0)).GetLength(), 0, 1e-15);  // not normalised
    EXPECT_NEAR((v - Pnt3(0, 0, 2)).GetLength(), 0, 1e-15);  // as long as u
    double x, y;
    M::ComputeUVForPoint3DRigid(o, u, v, c, x, y);
    EXPECT_NEAR(x, 0.5, 1e-15);  // half way along a-b
    EXPECT_NEAR(y, 1.5, 1e-15);  // height over the edge's length
    M::ComputeUVForPoint3DRigid(o, u, v, b, x, y);
    EXPECT_NEAR(x, 1, 1e-15);
    EXPECT_NEAR(y, 0, 1e-15);
    // A frame without length gives zeros, not NaN.
    M::ComputeUVForPoint3DRigid(o, Pnt3(0, 0, 0), Pnt3(0, 0, 0), c, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(UnfoldRigid, PlacedVertexKeepsTheShapeAtTheEdgesScale) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> u(-1, 1), scale(0.2, 5), angle(-3.1, 3.1);
    int placed = 0;
    for (int k = 0; k < 200; ++k) {
        Pnt3 a(u(rng), u(rng), u(rng)), b(u(rng), u(rng), u(rng)), c(u(rng), u(rng), u(rng));
        const double ab = (b - a).GetLength(), ac = (c - a).GetLength(), bc = (c - b).GetLength();
        if (ab < 0.05 || (c - a).Cross(b - a).GetLength() < 0.05 * ab * ab) continue;  // near-degenerate
        // The edge laid anywhere in the plane, at any scale and turn.
        const double s = scale(rng), t = angle(rng);
        const Pnt2 A(u(rng), u(rng));
        const Pnt2 B(A.x + s * ab * std::cos(t), A.y + s * ab * std::sin(t));
        Pnt2 C0, C1, Cn;
        M::FlattenTriangleVertexRigid(a, b, c, A, B, C0, 0);
        M::FlattenTriangleVertexRigid(a, b, c, A, B, C1, 1);
        for (const Pnt2& C : {C0, C1}) {
            EXPECT_NEAR(D2(A, C), s * ac, 1e-9 * s);
            EXPECT_NEAR(D2(B, C), s * bc, 1e-9 * s);
        }
        // Mode 0 to the right of A->B, mode 1 to the left: mirror images across the edge.
        EXPECT_LT(Side(A, B, C0), 0);
        EXPECT_GT(Side(A, B, C1), 0);
        // At the true scale the rigid placement is the ordinary one.
        const Pnt2 Bt(A.x + ab * std::cos(t), A.y + ab * std::sin(t));
        M::FlattenTriangleVertexRigid(a, b, c, A, Bt, C1, 1);
        M::FlattenTriangleVertex(a, b, c, A, Bt, Cn, 1);
        EXPECT_NEAR(D2(C1, Cn), 0, 1e-9);
        ++placed;
    }
    EXPECT_GT(placed, 150);
}

TEST(UnfoldHelpers, IntersectLine2LineMeetsTheInfiniteLines) {
    struct Case {
        Pnt2 a, b, c, d;
        bool hit;
        Pnt2 at;
    } cases[] = {
        {{0, 0}, {1, 1}, {0, 1}, {1, 0}, true, {0.5, 0.5}},       // an X
        {{0, 0}, {1, 0}, {5, 3}, {5, 4}, true, {5, 0}},           // beyond both segments
        {{2, -7}, {2, 9}, {-4, 1}, {-3, 1}, true, {2, 1}},        // behind c, the lines still meet
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}, false, {}},              // parallel
        {{0, 0}, {2, 2}, {1, 1}, {3, 3}, false, {}},              // one line
        {{0, 0}, {1, 0}, {0, 1}, {1, 1 + 1e-6}, false, {}},       // cross product 1e-6: parallel
        {{0, 0}, {1, 0}, {0, 1}, {1, 1 + 1e-5}, true, {-1e5, 0}}, // 1e-5: crossing, far away
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.a.x << "," << k.a.y << " " << k.c.x << "," << k.c.y << " "
                                        << k.d.x << "," << k.d.y);
        Pnt2 out(-99, -99);
        ASSERT_EQ(M::IntersectLine2Line(k.a, k.b, k.c, k.d, out), k.hit);
        if (!k.hit) continue;
        EXPECT_NEAR(out.x, k.at.x, 1e-9 * (1 + std::fabs(k.at.x)));
        EXPECT_NEAR(out.y, k.at.y, 1e-9);
        // The point lies on both lines.
        EXPECT_NEAR(Side(k.a, k.b, out), 0, 1e-6 * (1 + std::fabs(k.at.x)));
        EXPECT_NEAR(Side(k.c, k.d, out), 0, 1e-6 * (1 + std::fabs(k.at.x)));
    }
}
