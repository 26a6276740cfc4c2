/*
 * Holds the distance, projection, barycentric and rotation helpers to figures that can be worked
 * out by hand. The checks cover both the returned number and what comes back through reference
 * arguments, such as the foot point Q, a segment index or a face. Tests share no state, but within
 * one test those outputs carry over from call to call, so reordering calls can break a check that
 * a value was left alone. Shapes shrunk to a point or a line are included to hold the functions to
 * finite answers.
 */
#include "core/geometry/Distance.h"

#include <gtest/gtest.h>

#include "core/geometry/tests/GeomTestUtil.h"

#include <cfloat>
#include <cmath>
#include <vector>

using qorb::cvector;
using qorb::Pnt2;
using qorb::Pnt3;
using geomtest::ExpectNear;

namespace {


cvector<Pnt3> List(std::initializer_list<Pnt3> pts) {
    cvector<Pnt3> v;
    for (const Pnt3& p : pts) v.push_back(p);
    return v;
}

// The accessors of a cut line that the distance reads.
struct Line {
    // inner and innerFaces run in parallel and must have the same length, since GetiptCount counts
    // only inner. faces[0] belongs to the piece that starts at ends[0] and faces[1] to the one
    // that finishes at ends[1].
    Pnt3 ends[2];
    int faces[2];
    std::vector<Pnt3> inner;
    std::vector<int> innerFaces;
    Pnt3 Getcpt(int i) const { return ends[i]; }
    int Getcf(int i) const { return faces[i]; }
    int GetiptCount() const { return int(inner.size()); }
    Pnt3 GetOneIPt(int i) const { return inner[i]; }
    int GetOneIF(int i) const { return innerFaces[i]; }
};

}  // namespace

TEST(Distance, SegmentCases) {
    struct Case {
        Pnt3 P, A, B;
        double dist;
        Pnt3 Q;
    } cases[] = {
        {{3, 4, 0}, {0, 0, 0}, {0, 0, 0}, 5, {0, 0, 0}},      // A equal to B
        {{5, 1, 0}, {0, 0, 0}, {2, 0, 0}, std::sqrt(10.0), {2, 0, 0}},  // beyond B
        {{-1, 1, 0}, {0, 0, 0}, {2, 0, 0}, std::sqrt(2.0), {0, 0, 0}},  // before A
        {{2, 3, 0}, {0, 0, 0}, {2, 0, 0}, 3, {2, 0, 0}},      // foot exactly at B: interior formula
        {{1, 2, 0}, {0, 0, 0}, {2, 0, 0}, 2, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        // No expected foot is (9, 9, 9), so a call that forgot to write Q would fail.
        Pnt3 Q(9, 9, 9);
        EXPECT_NEAR(ComputeDistFromPt2Lineseg(c.P, c.A, c.B, Q), c.dist, 1e-12);
        ExpectNear(Q, c.Q);
    }
}

// The sign follows the cross product of A->B with A->P: (1, 0) x (5, -2) = -2. Passing false as
// the last argument drops the sign.
TEST(Distance, LinesAndSignedDistance) {
    Pnt2 Q;
    // To the right of A->B: negative, and the foot is not clamped to the segment.
    EXPECT_DOUBLE_EQ(ComputeDistFromPt2Line2D(Pnt2(5, -2), Pnt2(0, 0), Pnt2(1, 0), Q, true), -2);
    EXPECT_DOUBLE_EQ(Q.x, 5);
    EXPECT_DOUBLE_EQ(ComputeDistFromPt2Line2D(Pnt2(5, -2), Pnt2(0, 0), Pnt2(1, 0), Q, false), 2);
    // A equal to B gives no direction, so the result is the plain distance to that point: (2, 3)
    // has length sqrt(13), positive even with the sign asked for.
    EXPECT_DOUBLE_EQ(ComputeDistFromPt2Line2D(Pnt2(3, 4), Pnt2(1, 1), Pnt2(1, 1), Q, true), std::sqrt(13.0));
    EXPECT_DOUBLE_EQ(GetDistFromPt2Line(Pnt3(5, 3, 0), Pnt3(0, 0, 0), Pnt3(1, 0, 0)), 3);
    EXPECT_DOUBLE_EQ(GetDistFromPt2Line(Pnt3(3, 4, 0), Pnt3(0, 0, 0), Pnt3(0, 0, 0)), 5);
    EXPECT_NEAR(ComputeDistFromPt2Line(Pnt3(5, 3, 0), Pnt3(0, 0, 0), Pnt3(1, 0, 0)), 3, 1e-12);
    // The two gaps bracket a nearness limit of about 1e-4.
    EXPECT_TRUE(Is2PtsVeryNear(Pnt3(0, 0, 0), Pnt3(0, 0, 9e-5)));
    EXPECT_FALSE(Is2PtsVeryNear(Pnt3(0, 0, 0), Pnt3(0, 0, 1.1e-4)));
}

TEST(Distance, PolylineLimitAndIndex) {
    cvector<Pnt3> pts = List({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    int idx = 42;
    // The nearest side is 40 away, over the limit of 5, so the limit itself comes back and idx
    // keeps its 42.
    EXPECT_DOUBLE_EQ(ComputeDistFromPt2PolyLine(Pnt3(5, 50, 0), pts, idx, 5), 5);  // nothing within 5
    EXPECT_EQ(idx, 42);
    // A limit of -1 means no limit. The point is 1 from the side x = 10, which is segment 1.
    EXPECT_DOUBLE_EQ(ComputeDistFromPt2PolyLine(Pnt3(9, 6, 0), pts, idx, -1), 1);
    EXPECT_EQ(idx, 1);
    EXPECT_DOUBLE_EQ(ComputeDistFromPt2PolyLine(Pnt3(5, 50, 0), pts, idx, -1), 40);
    EXPECT_EQ(idx, 2);
    // Too few points for a segment: finite answers, never a read past the list.
    cvector<Pnt3> none;
    EXPECT_EQ(ComputeDistFromPt2PolyLine(Pnt3(1, 1, 1), none, idx, -1), DBL_MAX);
    EXPECT_EQ(idx, -1);
    // A single point acts as the nearest thing there is: 3-4-5 gives 5.
    EXPECT_DOUBLE_EQ(ComputeDistFromPt2PolyLine(Pnt3(3, 4, 0), List({{0, 0, 0}}), idx, -1), 5);
}

TEST(Distance, CutLinePieces) {
    Line noInner{{{0, 0, 0}, {10, 0, 0}}, {7, 8}, {}, {}};
    Pnt3 Q;
    int face = 0;
    // Without inner points there is one piece, and it reports faces[0], not faces[1].
    EXPECT_DOUBLE_EQ(ComputeDistFromPt2Cline(Pnt3(5, 2, 0), noInner, Q, face), 2);
    EXPECT_EQ(face, 7);
    Line bent{{{0, 0, 0}, {10, 10, 0}}, {1, 2}, {{10, 0, 0}, {10, 5, 0}}, {3, 4}};
    // The bend runs (0,0), (10,0), (10,5), (10,10). The point is 2 to the right of the piece
    // between the two inner points, which carries the face of the inner point it starts from.
    EXPECT_DOUBLE_EQ(ComputeDistFromPt2Cline(Pnt3(12, 2, 0), bent, Q, face), 2);
    EXPECT_EQ(face, 3);  // inner piece 0
    ExpectNear(Q, Pnt3(10, 2, 0));
    EXPECT_DOUBLE_EQ(ComputeDistFromPt2Cline(Pnt3(11, 8, 0), bent, Q, face), 1);
    EXPECT_EQ(face, 2);  // last piece
    EXPECT_DOUBLE_EQ(ComputeDistFromPt2Cline(Pnt3(10, 0, 0), bent, Q, face), 0);
    EXPECT_EQ(face, 1);  // tie with the inner piece keeps the first piece
}

TEST(Distance, TriangleRegions) {
    Pnt3 A(0, 0, 0), B(4, 0, 0), C(0, 4, 0), Q;
    EXPECT_FLOAT_EQ(ComputeDistFromPt2Triangle(Pnt3(1, 1, 3), A, B, C, Q), 3);  // over the interior
    ExpectNear(Q, Pnt3(1, 1, 0), 1e-6);
    // Both side projections fall outside the triangle here, so the corner decides: 3-4-5 again.
    EXPECT_FLOAT_EQ(ComputeDistFromPt2Triangle(Pnt3(-3, -4, 0), A, B, C, Q), 5);  // beyond corner A
    ExpectNear(Q, A, 1e-6);
    // The foot on the slanted side x + y = 4 is (2, 2), so the distance is sqrt(4 + 4).
    EXPECT_FLOAT_EQ(ComputeDistFromPt2Triangle(Pnt3(4, 4, 0), A, B, C, Q), float(std::sqrt(8.0)));
    // A triangle without area still gives a finite distance to its sides.
    float d = ComputeDistFromPt2Triangle(Pnt3(1, 1, 0), A, B, Pnt3(8, 0, 0), Q);
    EXPECT_FLOAT_EQ(d, 1);
    d = ComputeDistFromPt2Triangle(Pnt3(1, 1, 0), A, A, A, Q);
    EXPECT_FLOAT_EQ(d, float(std::sqrt(2.0)));
}

TEST(Distance, ProjectionsAndBarycentres) {
    Pnt3 A(0, 0, 0), B(3, 0, 0), C(0, 3, 0);
    // A point within the nearness limit of A comes back as A itself; the zero tolerance would
    // reject the true projection at x = 5e-5.
    ExpectNear(GetMappedPtOnLine(Pnt3(5e-5, 0, 0), A, B), A, 0);
    ExpectNear(GetMappedPtOnLine(Pnt3(7, 2, 0), A, B), Pnt3(7, 0, 0));  // not clamped
    ExpectNear(GetPlumbPtOnLine(A, B, Pnt3(1, 5, 0)), Pnt3(1, 0, 0));
    ExpectNear(GetPlumbPtOnLine(A, A, Pnt3(1, 5, 0)), A);
    // The second argument is a point of the plane and the third its normal, which need not have
    // unit length: the plane is z = 1.
    ExpectNear(GetMappedPtOnPlane(Pnt3(1, 2, 3), Pnt3(0, 0, 1), Pnt3(0, 0, 5)), Pnt3(1, 2, 1));
    // A zero normal defines no plane, so the point is returned as it came.
    ExpectNear(GetMappedPtOnPlane(Pnt3(1, 2, 3), Pnt3(0, 0, 1), Pnt3(0, 0, 0)), Pnt3(1, 2, 3));
    ExpectNear(GetMappedPtOnPlane(Pnt3(1, 2, 3), A, B, C), Pnt3(1, 2, 0));
    ExpectNear(GetMappedPtOnPlane(Pnt3(1, 2, 3), A, B, Pnt3(6, 0, 0)), Pnt3(1, 2, 3));  // collinear
    Pnt3 T[3] = {A, B, C};
    // Only the projection on the plane is made; the result may lie outside the triangle, as (9, 9,
    // 0) does.
    ExpectNear(ComputeProjPtOnTriangle(Pnt3(9, 9, -2), T), Pnt3(9, 9, 0));

    struct Case {
        Pnt3 P, w;
    } cases[] = {{A, {1, 0, 0}}, {B, {0, 1, 0}}, {C, {0, 0, 1}}, {{1, 1, 7}, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
                 {{-3, 0, 0}, {2, -1, 0}}};
    // The weights belong to A, B and C in that order, and height above the plane drops out.
    // Outside the triangle a weight turns negative: 2A - B = (-3, 0, 0).
    for (const Case& c : cases) ExpectNear(GetBaryCoordInTriangle(c.P, A, B, C), c.w, 1e-12);
    // Collinear corners: finite weights that still add up to one.
    Pnt3 w = GetBaryCoordInTriangle(Pnt3(1, 1, 0), A, B, Pnt3(6, 0, 0));
    EXPECT_TRUE(std::isfinite(w.x) && std::isfinite(w.y) && std::isfinite(w.z));
    EXPECT_NEAR(w.x + w.y + w.z, 1, 1e-12);

    qorb::Pnt2 uv = GetIntersectPtOfTriangle(Pnt3(1, 1, 4), A, B, C);  // B + v(A - B) + u(C - B)
    // uv.x goes with C - B and uv.y with A - B. Here both are 1/3: (3, 0) + (-1, 0) + (-1, 1) =
    // (1, 1).
    Pnt3 X = B + (A - B) * uv.y + (C - B) * uv.x;
    ExpectNear(X, Pnt3(1, 1, 0), 1e-12);
    uv = GetIntersectPtOfTriangle(Pnt3(1, 1, 4), A, A, A);
    EXPECT_TRUE(std::isfinite(uv.x) && std::isfinite(uv.y));
}

TEST(Distance, RotationAngle) {
    Pnt3 O(0, 0, 0), n(0, 0, 1);
    Pnt3 P1(1, 0, 5), P2(0, 1, -3);
    // The heights 5 and -3 vanish when both points are dropped on the plane through O. Turning
    // from x+ to y+ about n is positive.
    EXPECT_NEAR(ComputeRotateAng(O, n, P1, P2), M_PI / 2, 1e-12);
    EXPECT_DOUBLE_EQ(P1.z, 0);  // the caller sees the projected points
    // The call before overwrote P1 and P2 with their projections, so both are set afresh.
    P1 = Pnt3(1, 0, 0);
    P2 = Pnt3(0, -1, 0);
    EXPECT_NEAR(ComputeRotateAng(O, n, P1, P2), -M_PI / 2, 1e-12);
    P1 = Pnt3(0, 0, 4);  // on the axis: measured from (1, 0, 0)
    P2 = Pnt3(0, 1, 0);
    EXPECT_NEAR(ComputeRotateAng(O, n, P1, P2), M_PI / 2, 1e-12);
}
