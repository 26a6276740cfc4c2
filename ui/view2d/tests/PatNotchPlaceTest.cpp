// Where a 2D notch lands on a line: aimed along the bisector of the neighbouring control points,
// across a nearly straight run, with the neighbour from the spline that meets at an end, V and slit
// sizes, the side given by the line normal and the direction flag, and the ratio along the line.
#include <gtest/gtest.h>

#include <cmath>

#include "core/piece/CToyMesh.h"
#include "ui/view2d/PatNotchPlace.h"

namespace {

using qorb::Pnt3;

// A spline through the points and its line as the straight segments between them.
void AddLine(qorb::CToyMesh& piece, std::initializer_list<Pnt3> pts, int direction = 0) {
    qorb::CSpline s;
    s.ChangeMode(1);
    for (const Pnt3& p : pts) s.AddCtrlPt(p);
    qorb::CLineArray2D line;
    line.direction = direction;
    const qorb::cvector<Pnt3>& c = s.GetCtrlPointArr();
    for (size_t k = 1; k < c.size(); ++k) line.segments.push_back(qorb::Pnt4(c[k - 1].x, c[k - 1].y, c[k].x, c[k].y));
    piece.m_SplineVarray.push_back(s);
    piece.m_LineArr.push_back(line);
}

Pnt3 Mid(const qorb::CNotch2D& n) { return (n.pts[1] + n.pts[2]) * 0.5; }
double Len(const Pnt3& v) { return std::hypot(v.x, v.y); }

TEST(PatNotchPlace, SlitAndVSizesAndSides) {
    qorb::CToyMesh piece;
    AddLine(piece, {Pnt3(0, 0, 0), Pnt3(100, 0, 0)});  // direction 0: normal to the right, (0, -1)
    qorb::CNotch2D slit;  // a new record: slit of 10, direction flag -1
    ASSERT_TRUE(Place2DNotch(piece, 0, 0, Pnt3(40, 0, 0), slit));
    EXPECT_NEAR(Len(slit.pts[1] - slit.pts[0]), 10.0, 1e-12);
    EXPECT_NEAR(Len(slit.pts[2] - slit.pts[0]), 10.0, 1e-12);
    const Pnt3 aim = (Mid(slit) - slit.pts[0]).Normalize();
    EXPECT_NEAR(aim.x, 0, 1e-12);
    EXPECT_NEAR(aim.y, -1, 1e-12) << "a slit points along the normal";
    EXPECT_NEAR(std::acos((slit.pts[1] - slit.pts[0]).Normalize().dotmultiple(aim)), M_PI / 12, 1e-12);
    EXPECT_DOUBLE_EQ(slit.lineParam, 0.4);
    EXPECT_EQ(slit.lineIndex, 0);

    qorb::CNotch2D v;
    v.shape = 0;
    v.length = 3.0;
    v.secondId = 1;
    ASSERT_TRUE(Place2DNotch(piece, 0, 0, Pnt3(40, 0, 0), v));
    EXPECT_NEAR(v.pts[0].x, 40, 1e-12);
    EXPECT_NEAR(v.pts[0].y, 3.0, 1e-12) << "3.0 deep, against the normal with flag 1";
    EXPECT_NEAR(Len(v.pts[1] - v.pts[2]), 3.6, 1e-12);
    EXPECT_NEAR(v.pts[1].y, 0, 1e-12);
    v.secondId = -1;
    ASSERT_TRUE(Place2DNotch(piece, 0, 0, Pnt3(40, 0, 0), v));
    EXPECT_NEAR(v.pts[0].y, -3.0, 1e-12);
}

TEST(PatNotchPlace, InnerControlPointAimsAlongTheBisectorAndAStraightRunAcrossIt) {
    qorb::CToyMesh piece;
    AddLine(piece, {Pnt3(0, 0, 0), Pnt3(50, 0, 0), Pnt3(50, 50, 0)}, 1);
    qorb::CNotch2D n;
    ASSERT_TRUE(Place2DNotch(piece, 0, 0, Pnt3(50, 0.0005, 0), n));
    const Pnt3 aim = (Mid(n) - n.pts[0]).Normalize();
    EXPECT_NEAR(aim.x, -std::sqrt(0.5), 1e-4);
    EXPECT_NEAR(aim.y, std::sqrt(0.5), 1e-4);

    // 176 degrees between the neighbours: across the first one.
    qorb::CToyMesh flat;
    const double a = 4 * M_PI / 180;
    AddLine(flat, {Pnt3(0, 0, 0), Pnt3(50, 0, 0), Pnt3(50 + 50 * std::cos(a), 50 * std::sin(a), 0)}, 1);
    ASSERT_TRUE(Place2DNotch(flat, 0, 0, Pnt3(50, 0, 0), n));
    const Pnt3 across = (Mid(n) - n.pts[0]).Normalize();
    EXPECT_NEAR(across.x, 0, 1e-12);
    EXPECT_NEAR(std::fabs(across.y), 1, 1e-12);
}

TEST(PatNotchPlace, AtASplineEndTheNeighbourComesFromTheSplineThatMeetsIt) {
    qorb::CToyMesh piece;
    AddLine(piece, {Pnt3(0, 0, 0), Pnt3(50, 0, 0)}, 1);
    AddLine(piece, {Pnt3(0, 40, 0), Pnt3(10, 30, 0)}, 1);     // meets nothing
    AddLine(piece, {Pnt3(0, 50, 0), Pnt3(0, 0.0000005, 0)}, 1);  // ends within 1e-6 of line 0's start
    qorb::CNotch2D n;
    ASSERT_TRUE(Place2DNotch(piece, 0, 0, Pnt3(0, 0, 0), n));
    const Pnt3 aim = (Mid(n) - n.pts[0]).Normalize();
    EXPECT_NEAR(aim.x, std::sqrt(0.5), 1e-6) << "bisector of (50, 0) and (0, 50)";
    EXPECT_NEAR(std::fabs(aim.y), std::sqrt(0.5), 1e-6);
}

TEST(PatNotchPlace, EdgeCasesOfTheLine) {
    qorb::CToyMesh piece;
    AddLine(piece, {Pnt3(5, 5, 0), Pnt3(5, 5, 0)});  // no length
    qorb::CNotch2D n;
    ASSERT_TRUE(Place2DNotch(piece, 0, 0, Pnt3(5, 5, 0), n));
    EXPECT_EQ(n.lineParam, 0.0) << "not NaN";
    for (const Pnt3& c : n.pts) EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y));

    // A spline of one control point: every corner at p.
    qorb::CToyMesh one;
    AddLine(one, {Pnt3(0, 0, 0), Pnt3(10, 0, 0)});
    one.m_SplineVarray[0].DelCtrlPt(1);
    ASSERT_TRUE(Place2DNotch(one, 0, 0, Pnt3(3, 0, 0), n));
    for (const Pnt3& c : n.pts) EXPECT_EQ(Len(c - Pnt3(3, 0, 0)), 0.0);

    // Out of range: refused, the notch as it was.
    const qorb::CNotch2D before = n;
    EXPECT_FALSE(Place2DNotch(one, 1, 0, Pnt3(3, 0, 0), n));
    EXPECT_FALSE(Place2DNotch(one, -1, 0, Pnt3(3, 0, 0), n));
    EXPECT_FALSE(Place2DNotch(one, 0, 1, Pnt3(3, 0, 0), n));
    EXPECT_EQ(n.lineParam, before.lineParam);
}

} // namespace
