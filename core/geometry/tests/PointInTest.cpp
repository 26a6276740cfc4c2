/*
 * Checks side, box, triangle, plane and polygon membership, chiefly on the borders, where the
 * functions disagree on purpose or by tolerance. One table runs the same points through the
 * triangle tests to show which are looser. Polygon cases depend on whether the list repeats its
 * first point, because edges are taken only between neighbours in the list.
 */
#include "core/geometry/PointIn.h"

#include <gtest/gtest.h>

#include "core/geometry/tests/GeomTestUtil.h"

using qorb::cvector;
using qorb::Pnt2;
using qorb::Pnt3;
using geomtest::List;


TEST(PointIn, SideAndBoxTests) {
    // A point on the line itself, even beyond B, counts as left.
    EXPECT_TRUE(IsPtOnLeft(Pnt2(0, 0), Pnt2(1, 0), Pnt2(5, 0)));
    EXPECT_TRUE(IsPtOnLeft(Pnt2(0, 0), Pnt2(1, 0), Pnt2(0, 1)));
    EXPECT_FALSE(IsPtOnLeft(Pnt2(0, 0), Pnt2(1, 0), Pnt2(0, -1)));
    EXPECT_TRUE(InVertBetween2Verts(Pnt3(1, 1, 1), Pnt3(2, 0, 1), Pnt3(0, 2, 1)));
    // Both corners have z = 1, so the box has no thickness there and 1.1 is outside. The corners
    // may come in any order, as the x and y values show.
    EXPECT_FALSE(InVertBetween2Verts(Pnt3(1, 1, 1.1), Pnt3(2, 0, 1), Pnt3(0, 2, 1)));
    // The box is taken in x-y only; the height of 99 plays no part.
    EXPECT_TRUE(IsPtInBoxOfTriangle(Pnt3(1, 1, 99), Pnt3(0, 0, 0), Pnt3(2, 0, 0), Pnt3(0, 2, 0)));
    EXPECT_TRUE(In2PtsOnDifferentSides(Pnt3(1, -1, 0), Pnt3(0, 0, 0), Pnt3(2, 0, 0), Pnt3(0, 2, 0)));
    // A point on the line A-B counts as being on the other side from C.
    EXPECT_TRUE(In2PtsOnDifferentSides(Pnt3(1, 0, 0), Pnt3(0, 0, 0), Pnt3(2, 0, 0), Pnt3(0, 2, 0)));
    EXPECT_FALSE(In2PtsOnDifferentSides(Pnt3(1, 1, 0), Pnt3(0, 0, 0), Pnt3(2, 0, 0), Pnt3(0, 2, 0)));
}

TEST(PointIn, TrianglesAndFaces) {
    Pnt3 A(0, 0, 0), B(1, 0, 0), C(0, 1, 0);
    struct Case {
        Pnt3 P;
        bool tri, face, faceNoBox;
    } cases[] = {
        {{0.2, 0.2, 0}, true, true, true},
        {{0, 0, 0}, true, true, true},            // a corner
        {{0.5, -1e-7, 0}, true, false, false},    // within the sum-of-distances tolerance only
        {{0.2, 0.2, 1e-3}, true, false, false},   // above the face
        {{2, 2, 0}, false, false, false},         // outside, in the plane
        {{-5, 0.5, 0}, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPtInTriangle(c.P, A, B, C), c.tri);
        // The last argument switches a box check on or off, and the answer must not depend on it.
        EXPECT_EQ(IsPtIn3DTriFace(c.P, A, B, C, true), c.face);
        EXPECT_EQ(IsPtIn3DTriFace(c.P, A, B, C, false), c.faceNoBox);
    }
    EXPECT_TRUE(IsPtIn3DTriangleDT(Pnt3(0.2, 0.2, 1e-5), A, B, C, 1e-3f));
    EXPECT_FALSE(IsPtIn3DTriangleDT(Pnt3(0.2, 0.2, 1e-2), A, B, C, 1e-3f));
    // The comparison with the tolerance is strict, so at 0 even the plane's own point fails.
    EXPECT_FALSE(IsPtOnPlane(Pnt3(0, 0, 0), A, Pnt3(0, 0, 1), 0));
    // The normal is brought to unit length first. With its length of 7 left in, 0.05 would become
    // 0.35 and miss the tolerance of 0.1.
    EXPECT_TRUE(IsPtOnPlane(Pnt3(5, 5, 0.05), A, Pnt3(0, 0, 7), 0.1));
    EXPECT_FALSE(IsPtOnPlane(Pnt3(5, 5, 0.05), A, Pnt3(0, 0, 0), 0.1));
}

TEST(PointIn, Polygons) {
    cvector<Pnt2> closed = List<Pnt2>({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}});
    cvector<Pnt2> open = List<Pnt2>({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    EXPECT_TRUE(IsPtInPolygon(Pnt2(1, 1), closed));
    EXPECT_TRUE(IsPtInPolygon(Pnt2(0, 1), closed));   // left edge counts as inside
    EXPECT_FALSE(IsPtInPolygon(Pnt2(2, 1), closed));  // right edge does not
    EXPECT_FALSE(IsPtInPolygon(Pnt2(3, 1), closed));
    EXPECT_FALSE(IsPtInPolygon(Pnt2(-1, 1), closed));
    // A ray towards x+ from (-1, 1) meets only the edge x = 2, and one crossing means inside. The
    // closed list adds the edge x = 0, making two.
    EXPECT_TRUE(IsPtInPolygon(Pnt2(-1, 1), open));    // the closing edge is absent
    cvector<Pnt3> poly3 = List<Pnt3>({{0, 0, 5}, {2, 0, 5}, {2, 2, 5}, {0, 2, 5}});
    // Heights are ignored: the polygon is at z = 5 and the point at 0.
    EXPECT_TRUE(IsPtInPolygon(Pnt3(1, 1, 0), poly3));
    EXPECT_FALSE(IsPtInPolygon(Pnt3(3, 1, 0), poly3));
    cvector<Pnt2> square = List<Pnt2>({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(IsVertInPolygonConvex(square, i));
    // An index outside the list answers false instead of reading past it.
    EXPECT_FALSE(IsVertInPolygonConvex(square, -1));
    EXPECT_FALSE(IsVertInPolygonConvex(square, 4));
    cvector<Pnt2> notch = List<Pnt2>({{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}});
    // At (2, 1) the path turns right, (-2, -3) x (-2, 3) = -12, while the loop as a whole turns
    // left.
    EXPECT_FALSE(IsVertInPolygonConvex(notch, 3));
    EXPECT_TRUE(IsVertInPolygonConvex(notch, 1));
}
