/*
 * Checks free geometry functions against angles and points worked out by hand. The tests share no
 * state and build their inputs from literals, so they can run in any order. Exact comparisons pin
 * fallbacks and end values, while tolerances cover results that pass through rounding
 * trigonometry.
 */
#include "core/mesh/GeoAngles.h"

#include <gtest/gtest.h>

#include <cmath>

using qorb::Pnt2;
using qorb::Pnt3;

namespace {
constexpr double kPi = 3.141592653589793;
}

TEST(GeoAngles, VectorAnglesAndZeroVectors) {
    // A zero vector has no direction, and the fallbacks differ: pi / 2 from this function, 0 from
    // GetAngle and GetAngle2D.
    EXPECT_EQ(ComputeAngleOf2Vectors(Pnt3(), Pnt3(1, 0, 0)), kPi / 2);
    EXPECT_EQ(GetAngle(Pnt3(), Pnt3(1, 0, 0)), 0);
    EXPECT_EQ(GetAngle2D(Pnt2(), Pnt2(1, 0), true), 0);
    // Rounding past +-1 gives exactly 0 and pi.
    Pnt3 u = Pnt3(1, 1, 1) / std::sqrt(3.0);
    EXPECT_EQ(ComputeAngleOf2Vectors(u, u), 0);
    EXPECT_EQ(ComputeAngleOf2Vectors(u, u * -1.0), kPi);
    // The turn from +x to -y is clockwise, so the flag true gives a negative angle and false gives
    // only its size.
    EXPECT_DOUBLE_EQ(GetAngle2D(Pnt2(1, 0), Pnt2(0, -1), true), -kPi / 2);
    EXPECT_DOUBLE_EQ(GetAngle2D(Pnt2(1, 0), Pnt2(0, -1), false), kPi / 2);
    EXPECT_EQ(ComputeCosValOfAngleAOB(Pnt3(1, 1, 1), Pnt3(1, 1, 1), Pnt3(2, 0, 0)), 1);
    EXPECT_EQ(ComputeSinValOfAngleAOB(Pnt3(1, 1, 1), Pnt3(1, 1, 1), Pnt3(2, 0, 0)), 0);
    // The second argument is the plane's normal, so a vector along it stands at pi / 2 and one at
    // right angles to it gives 0.
    EXPECT_EQ(ComputeAngleBetweenVectorAndPlane(Pnt3(0, 0, 2), Pnt3(0, 0, 1)), kPi / 2);
    EXPECT_EQ(ComputeAngleBetweenVectorAndPlane(Pnt3(1, 0, 0), Pnt3(0, 0, 1)), 0);
    EXPECT_NEAR(ComputeAngleBetweenVectorAndPlane(Pnt3(1, 0, 1), Pnt3(0, 0, 1)), kPi / 4, 1e-12);
    EXPECT_TRUE(IsSharpAngleOf2Vectors(Pnt3(1, 0, 0), Pnt3(1, 1, 0)));
    EXPECT_FALSE(IsSharpAngleOf2Vectors(Pnt3(1, 0, 0), Pnt3(0, 1, 0)));
}

TEST(GeoAngles, DirectionsTable) {
    struct Case {
        Pnt2 v;
        double want;
    };
    // The results do not fill one range: (1, -1) stays at -pi / 4, while (-1, -1) is lifted by 2
    // pi to 5 pi / 4. Components as small as 0.0005 count as zero.
    const Case cases[] = {{Pnt2(1, -1), -kPi / 4}, {Pnt2(0, -1), 3 * kPi / 2}, {Pnt2(-1, 0), kPi},
                          {Pnt2(0.0005, 0.0005), 0}, {Pnt2(0, 1), kPi / 2}, {Pnt2(-1, -1), -kPi / 4 * 3 + 2 * kPi}};
    for (const Case& c : cases) EXPECT_NEAR(ComputeAngleBetweenVectorAndXAxis(c.v), c.want, 1e-12) << c.v.x << "," << c.v.y;
    EXPECT_EQ(ComputeAngleOf2Vectors2D(Pnt2(1, 1), Pnt2(2, 2), 1), 0);
    // For parallel vectors the sign of the last argument chooses between no turn and a full one.
    EXPECT_EQ(ComputeAngleOf2Vectors2D(Pnt2(1, 1), Pnt2(2, 2), -1), 2 * kPi);
    EXPECT_EQ(ComputeAngleOf2Vectors2D(Pnt2(1, 0), Pnt2(0, 1), 0), 0);
    EXPECT_NEAR(ComputeAngleOf2Vectors2D(Pnt2(1, 0), Pnt2(0, 1), 1), kPi / 2, 1e-12);
    // The opposite sense gives the rest of the circle: 2 pi - pi / 2 = 3 pi / 2.
    EXPECT_NEAR(ComputeAngleOf2Vectors2D(Pnt2(1, 0), Pnt2(0, 1), -1), 3 * kPi / 2, 1e-12);
    EXPECT_FLOAT_EQ(CalculateAngleOfAVector(0, 0, 0, -1), float(3 * kPi / 2));
    EXPECT_FLOAT_EQ(CalculateAngleOfAVector(0, 0, -1, 0), float(kPi));
    EXPECT_EQ(CalculateAngleOfAVector(0, 0, 1e-7f, 0), 0);
}

TEST(GeoAngles, RotationsAndTrackball) {
    Pnt3 p(1, 2, 3);
    for (double a : {0.3, -1.2}) {
        EXPECT_EQ(RotateX(p, a).y, p.RotateX(a).y);
        EXPECT_EQ(RotateY(p, a).x, p.RotateY(a).x);
        EXPECT_EQ(RotateZ(p, a).x, p.RotateZ(a).x);
    }
    Pnt3 P1, P2;
    // Both results lie 2 away from the first point, turned by +-pi / 2 from the direction to the
    // second: y = 1 + 2 = 3 and y = 1 - 2 = -1.
    Get3rdPtByAngle(Pnt3(1, 1, 0), Pnt3(3, 1, 0), 2, kPi / 2, P1, P2);
    EXPECT_NEAR(P1.x, 1, 1e-12);
    EXPECT_NEAR(P1.y, 3, 1e-12);
    EXPECT_NEAR(P2.y, -1, 1e-12);
    GetPerpendicularDir(Pnt3(), P1, P2);
    EXPECT_NEAR(P1.y, 1, 1e-15);
    EXPECT_NEAR(P2.y, -1, 1e-15);
    EXPECT_NEAR(P1.x, 0, 1e-15);
    Pnt3 s;
    GetMapPtOnSphere(0, 0, s);
    EXPECT_EQ(s.z, double(0.99f));
    GetMapPtOnSphere(1, 0, s);
    // Away from the centre the height falls off as 0.99^2 / 2 divided by the distance: 0.9801 / 2
    // = 0.49005 at distance 1.
    EXPECT_NEAR(s.z, 0.49005, 1e-5);
    EXPECT_EQ(s.z, double(float(s.z)));
}
