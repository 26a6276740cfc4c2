// Checks against CGAL's exact kernel. The only test file that includes CGAL.
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/squared_distance_3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/geometry/Distance.h"

using qorb::Pnt3;

TEST(CgalOracle, PointToTriangleDistanceAgrees) {
    using K = CGAL::Exact_predicates_exact_constructions_kernel;
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-10, 10);
    for (int i = 0; i < 2000; ++i) {
        Pnt3 P(u(gen), u(gen), u(gen)), A(u(gen), u(gen), u(gen)), B(u(gen), u(gen), u(gen)),
            C(u(gen), u(gen), u(gen));
        if (i % 5 == 0) P = A + (B - A) * 0.3 + (C - A) * 0.2 + (B - A).Cross(C - A).Normalize() * u(gen);
        Pnt3 Q;
        float d = ComputeDistFromPt2Triangle(P, A, B, C, Q);
        K::Triangle_3 T(K::Point_3(A.x, A.y, A.z), K::Point_3(B.x, B.y, B.z), K::Point_3(C.x, C.y, C.z));
        double exact = std::sqrt(CGAL::to_double(CGAL::squared_distance(K::Point_3(P.x, P.y, P.z), T)));
        // The quadratic's terms are single precision: agree to float accuracy of the coordinates.
        ASSERT_NEAR(d, exact, 2e-3 * (1 + exact)) << "case " << i;
        ASSERT_NEAR((P - Q).GetLength(), d, 1e-3 * (1 + exact));
    }
}
