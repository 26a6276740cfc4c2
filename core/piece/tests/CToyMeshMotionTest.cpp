// Rigid motions of a flattened piece: what each motion moves and what it leaves, the inverse motion,
// the signed angles, the centre and box, and the face corner angles from the pattern.
#include <gtest/gtest.h>

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PieceFixtures.h"

using namespace qorb;
using namespace piece_fixtures;

namespace {

// One point of every list a motion acts on, all at p; the 3D data and the fixed dart point at q.
CToyMesh EveryList(const Pnt3& p, const Pnt3& q) {
    // With all vertices at the same pattern point the faces have no area, so a test that needs a
    // 2D normal must first spread the vertices out.
    CToyMesh t(Grid(1, 1));
    for (int v = 0; v < t.GetVSize(); ++v) {
        t.GetV(v).Co2d() = p;
        t.GetV(v).Co3d() = q;
    }
    // Three control points are needed here, since a rotation leaves the tangents of a two-point
    // spline alone.
    CSpline s = Spline({p, p + Pnt3(1, 0, 0), p + Pnt3(1, 1, 0)});
    s.SetTangentOfCtrlPnt(2, Pnt3(0, 1, 0));
    t.m_SplineVarray.push_back(s);
    CLineArray2D line;
    // A segment packs its start into x, y and its end into z, w. It has no room for a height, so
    // p.z is lost here.
    line.segments.push_back(Pnt4(p.x, p.y, p.x, p.y));
    line.divPoints.push_back(p);
    t.m_LineArr.push_back(line);
    t.m_SeamBoundSpls.push_back(ExSpline(Spline({p, p}), 0));
    CFreehandLine pencil;
    pencil.pts2D.push_back(p);
    pencil.pts3D.push_back(q);
    t.m_PencilLines.push_back(pencil);
    CNotch3D n3;
    for (Pnt3& x : n3.pts2D) x = p;
    t.m_Notch3D.push_back(n3);
    CNotch2D n2;
    for (Pnt3& x : n2.pts) x = p;
    t.m_Notch2D.push_back(n2);
    CMarkPoint mark;
    mark.basePt2D = p;
    mark.ctrlPts[0] = q;
    t.m_MarkPts.push_back(mark);
    CGline arrow;
    arrow.seg2D.push_back(p);
    arrow.endPts[0] = q;
    t.m_Arrows.push_back(arrow);
    C3DLine l2;
    l2.cpt[0] = l2.cpt[1] = p;
    l2.ipts.push_back(p);
    t.m_GLines2D.push_back(l2);
    t.m_GLine2DPts.push_back(p);
    _ButtonHole hole;
    hole.position = p;
    hole.angle = 10;
    t.m_ButtonHoles.push_back(hole);
    CWrinkle w;
    w.point0 = q;
    w.firstAnchor = w.secondAnchor = w.point3 = w.point4 = p;
    w.firstEnds.push_back(p);
    w.firstEnds.push_back(p);
    // The two lists differ in length, so a motion that walked both by the length of the first
    // would run past the end of this one.
    w.secondEnds.push_back(p);  // shorter than the first ends
    w.firstResults.push_back(p);
    w.secondResults.push_back(p);
    w.splines.push_back(Spline({p, p}));
    t.m_Wrinkles.push_back(w);
    return t;
}

// The name is more than a label for failure messages. Two tests below choose the expected motion
// by it, so changing a string in PatternPoints also changes what they expect.
struct Named {
    std::string name;
    Pnt3 p;
};

// Every point of the pattern lists, by name, in a fixed order.
std::vector<Named> PatternPoints(const CToyMesh& t) {
    // The tests compare two of these lists index by index. That works because the order is fixed
    // and a motion must not change the length of any list.
    std::vector<Named> out;
    auto add = [&](const std::string& n, const Pnt3& p) { out.push_back({n, p}); };
    for (int v = 0; v < t.GetVSize(); ++v) add("vertex", t.GetV(v).Co2d());
    for (const CSpline& s : t.m_SplineVarray)
        for (int i = 0; i < s.size(); ++i) add("spline", s.p(i));
    for (const CLineArray2D& l : t.m_LineArr) {
        for (const Pnt4& g : l.segments) {
            // The height is filled in as 0 because a segment stores none. This suits the rotation,
            // which keeps z, but the translation test has to treat segments apart.
            add("segment start", Pnt3(g.x, g.y, 0));
            add("segment end", Pnt3(g.z, g.w, 0));
        }
        for (const Pnt3& d : l.divPoints) add("division point", d);
    }
    for (const ExSpline& s : t.m_SeamBoundSpls)
        for (int i = 0; i < s.size(); ++i) add("seam spline", s.p(i));
    for (const CFreehandLine& pl : t.m_PencilLines)
        for (const Pnt3& p : pl.pts2D) add("pencil", p);
    for (const CNotch3D& n : t.m_Notch3D)
        for (const Pnt3& p : n.pts2D) add("3D notch", p);
    for (const CNotch2D& n : t.m_Notch2D)
        for (const Pnt3& p : n.pts) add("2D notch", p);
    for (const CMarkPoint& m : t.m_MarkPts) add("mark", m.basePt2D);
    for (const CGline& g : t.m_Arrows)
        for (const Pnt3& p : g.seg2D) add("arrow", p);
    for (const C3DLine& l : t.m_GLines2D) {
        add("2D cut line", l.cpt[0]);
        add("2D cut line", l.cpt[1]);
        for (const Pnt3& p : l.ipts) add("2D cut line", p);
    }
    for (const Pnt3& p : t.m_GLine2DPts) add("pattern point", p);
    for (const _ButtonHole& b : t.m_ButtonHoles) add("button hole", b.position);
    for (const CWrinkle& w : t.m_Wrinkles) {
        // point0 is missing on purpose: it does not move with the pattern and is listed in
        // FixedPoints instead.
        for (const Pnt3* p : {&w.firstAnchor, &w.secondAnchor, &w.point3, &w.point4}) add("dart", *p);
        for (const Pnt3& p : w.firstEnds) add("dart", p);
        for (const Pnt3& p : w.secondEnds) add("dart", p);
        for (const Pnt3& p : w.firstResults) add("dart", p);
        for (const Pnt3& p : w.secondResults) add("dart", p);
        for (const CSpline& s : w.splines)
            for (int i = 0; i < s.size(); ++i) add("dart spline", s.p(i));
    }
    return out;
}

// Everything on the model and the points that never move.
std::vector<Named> FixedPoints(const CToyMesh& t) {
    std::vector<Named> out;
    for (int v = 0; v < t.GetVSize(); ++v) out.push_back({"Co3d", t.GetV(v).Co3d()});
    for (const CFreehandLine& pl : t.m_PencilLines)
        for (const Pnt3& p : pl.pts3D) out.push_back({"pencil 3D", p});
    for (const CMarkPoint& m : t.m_MarkPts) out.push_back({"mark 3D", m.ctrlPts[0]});
    for (const CGline& g : t.m_Arrows) out.push_back({"arrow 3D", g.endPts[0]});
    for (const CWrinkle& w : t.m_Wrinkles) out.push_back({"dart point 0", w.point0});
    return out;
}

// This is the reference rotation, written out separately from the code under test. It turns
// counterclockwise about c in the plane, keeps p.z and ignores c.z. For example, (3, 0) turned by
// 90 degrees about (1, 0) gives (1, 2).
Pnt3 Turned(const Pnt3& p, double a, const Pnt3& c) {
    return Pnt3(c.x + std::cos(a) * (p.x - c.x) - std::sin(a) * (p.y - c.y),
                c.y + std::sin(a) * (p.x - c.x) + std::cos(a) * (p.y - c.y), p.z);
}

void ExpectSame(const std::vector<Named>& a, const std::vector<Named>& b, double tol) {
    // If the lengths differ this leaves the helper only, and the calling test goes on with its
    // remaining checks.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(a[i].name);
        EXPECT_PNT_NEAR(a[i].p, b[i].p, tol);
    }
}

}  // namespace

TEST(ToyMeshMotion, RotationTurnsEveryPatternListAndNothingElse) {
    // The centre has a height of 5 although the points have 0.25, so a rotation that used the
    // centre's z would show up.
    const Pnt3 p(3, 0.5, 0.25), q(7, 8, 9), c(1, -2, 5);
    CToyMesh t = EveryList(p, q);
    const std::vector<Named> before = PatternPoints(t), fixed = FixedPoints(t);
    const double a = 0.7;
    t.Rotate(a, c);
    const std::vector<Named> after = PatternPoints(t);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(after[i].name);
        EXPECT_PNT_NEAR(after[i].p, Turned(before[i].p, a, c), 1e-12);
    }
    // The tolerance is 0: these points must not be computed anew at all, not even with a result
    // that is nearly the same.
    ExpectSame(FixedPoints(t), fixed, 0);
    // The angle is kept in degrees as a float while Rotate takes radians: 10 + 0.7 * 180 / pi is
    // about 50.107. The coarser tolerance allows for float precision.
    EXPECT_NEAR(t.m_ButtonHoles[0].angle, float(10 + a * 180 / M_PI), 1e-4);
    // The set tangent turns with the curve.
    const Pnt3 tan = t.GetSpline(0).GetTangentOfCtrlPnt(2);
    // A tangent is a direction, so it turns by the angle but does not depend on the centre. (0, 1)
    // becomes (-sin a, cos a).
    EXPECT_PNT_NEAR(tan, Pnt3(-std::sin(a), std::cos(a), 0), 1e-12);
}

TEST(ToyMeshMotion, RotationAndItsInverseRestoreEveryList) {
    CToyMesh t = EveryList(Pnt3(3, 0.5, 0.25), Pnt3(7, 8, 9));
    const std::vector<Named> before = PatternPoints(t), fixed = FixedPoints(t);
    const Pnt3 tan = t.GetSpline(0).GetTangentOfCtrlPnt(2);
    // The same piece goes through all four rounds, so rounding errors may add up and must still
    // stay below the tolerance. The angle 4.0 is more than half a turn, and the button hole must
    // come back to 10 and not to a value a full turn away.
    for (double a : {0.3, M_PI / 2, -2.5, 4.0}) {
        SCOPED_TRACE(a);
        t.Rotate(a, Pnt3(-4, 6, 0));
        t.Rotate(-a, Pnt3(-4, 6, 0));
        ExpectSame(PatternPoints(t), before, 1e-12);
        ExpectSame(FixedPoints(t), fixed, 0);
        EXPECT_PNT_NEAR(t.GetSpline(0).GetTangentOfCtrlPnt(2), tan, 1e-12);
        EXPECT_NEAR(t.m_ButtonHoles[0].angle, 10, 1e-4);
    }
}

TEST(ToyMeshMotion, QuarterTurnsAndButtonHoles) {
    CToyMesh t(Grid(1, 1));
    t.GetV(1).Co2d() = Pnt3(1, 0, 0);
    t.Rotate(M_PI / 2, Pnt3(0, 0, 0));
    EXPECT_PNT_NEAR(t.GetV(1).Co2d(), Pnt3(0, 1, 0), 1e-15);
    // The model position stays at (1, 0, 0) while the pattern position of the same vertex has
    // turned.
    EXPECT_PNT_NEAR(t.GetV(1).Co3d(), Pnt3(1, 0, 0), 0);

    // RotateMs takes its angle from two points as seen from the centre, with a sign and the
    // shorter way round. Their distances do not matter: from (2, 0) to (-1, -1) is -135 degrees,
    // which takes the button hole from 10 to -125.
    struct Case {
        Pnt3 from, to;
        double angle;
    } cases[] = {
        {Pnt3(1, 0, 0), Pnt3(0, 1, 0), M_PI / 2},
        {Pnt3(0, 1, 0), Pnt3(1, 0, 0), -M_PI / 2},
        {Pnt3(2, 0, 0), Pnt3(-1, -1, 0), -3 * M_PI / 4},
    };
    for (const Case& c : cases) {
        CToyMesh m;
        _ButtonHole hole;
        hole.angle = 10;
        hole.position = Pnt3(1, 0, 0);
        m.m_ButtonHoles.push_back(hole);
        m.RotateMs(c.from, c.to, Pnt3(0, 0, 0));
        EXPECT_NEAR(m.m_ButtonHoles[0].angle, 10 + c.angle * 180 / M_PI, 1e-4);
        EXPECT_PNT_NEAR(m.m_ButtonHoles[0].position, Pnt3(std::cos(c.angle), std::sin(c.angle), 0), 1e-12);
    }
    CToyMesh m;
    _ButtonHole hole;
    hole.angle = 10;
    m.m_ButtonHoles.push_back(hole);
    m.Rotate(M_PI / 2, Pnt3(0, 0, 0));
    EXPECT_FLOAT_EQ(m.m_ButtonHoles[0].angle, 100);
}

TEST(ToyMeshMotion, TangentsTurnOnlyOnCurvesOfMoreThanTwoPoints) {
    CToyMesh t;
    CSpline curve = Spline({Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(2, 1, 0)});
    curve.SetTangentOfCtrlPnt(0, Pnt3(1, 0, 0));
    CSpline two = Spline({Pnt3(0, 0, 0), Pnt3(1, 0, 0)});
    two.SetTangentOfCtrlPnt(0, Pnt3(1, 0, 0));
    // This spline has three points too, but its second argument is 0 and its tangent is expected
    // to stay. The number of points alone does not decide.
    CSpline chain = Spline({Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(2, 1, 0)}, 0);
    chain.SetTangentOfCtrlPnt(0, Pnt3(1, 0, 0));
    t.m_SplineVarray.push_back(curve);
    t.m_SplineVarray.push_back(two);
    t.m_SplineVarray.push_back(chain);
    t.Rotate(M_PI / 2, Pnt3(0, 0, 0));
    EXPECT_PNT_NEAR(t.GetSpline(0).GetTangentOfCtrlPnt(0), Pnt3(0, 1, 0), 1e-15);
    EXPECT_PNT_NEAR(t.GetSpline(1).GetTangentOfCtrlPnt(0), Pnt3(1, 0, 0), 0);
    EXPECT_PNT_NEAR(t.GetSpline(2).GetTangentOfCtrlPnt(0), Pnt3(1, 0, 0), 0);
    // The points of the two-point spline do turn, even though its tangent was left as it was.
    EXPECT_PNT_NEAR(t.GetSpline(1).p(1), Pnt3(0, 1, 0), 1e-15);
}

TEST(ToyMeshMotion, TranslationMovesLinesInThePlaneOnly) {
    // The offset has a height of 3, so lists that take the whole offset can be told from those
    // that move in the plane only.
    const Pnt3 p(3, 0.5, 0.25), q(7, 8, 9), off(1, 2, 3);
    CToyMesh t = EveryList(p, q);
    const std::vector<Named> before = PatternPoints(t), fixed = FixedPoints(t);
    t.Translate(off);
    const std::vector<Named> after = PatternPoints(t);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(after[i].name);
        // The search from position 0 is a prefix test and matches both "segment start" and
        // "segment end". Division points do have a z, but it must stay at its old value just the
        // same.
        const bool planar = after[i].name.rfind("segment", 0) == 0 || after[i].name == "division point";
        EXPECT_PNT_NEAR(after[i].p, before[i].p + Pnt3(off.x, off.y, planar ? 0 : off.z), 1e-15);
    }
    ExpectSame(FixedPoints(t), fixed, 0);
    EXPECT_PNT_NEAR(t.m_PencilLines[0].pts2D[0], Pnt3(4, 2.5, 3.25), 1e-15);
    // These sums, 3 + 1 and 0.5 + 2, are exact in binary, so plain equality is right here.
    EXPECT_EQ(t.m_LineArr[0].segments[0].x, 4);
    EXPECT_EQ(t.m_LineArr[0].segments[0].y, 2.5);
}

TEST(ToyMeshMotion, DirectionAfterFlatteningTurnsTheNarrowerSet) {
    const Pnt3 p(3, 0.5, 0), q(7, 8, 9);
    CToyMesh t = EveryList(p, q);
    // The stored signs are cleared first, so a value of 1 afterwards must have been set by
    // AdjustDirection.
    for (int f = 0; f < t.GetFSize(); ++f) t.GetF(f).NormIn2D() = 0;
    // A real triangle so that its 2D normal has a sign.
    t.GetV(0).Co2d() = Pnt3(0, 0, 0);
    t.GetV(1).Co2d() = Pnt3(1, 0, 0);
    t.GetV(2).Co2d() = Pnt3(0, 1, 0);
    t.GetV(3).Co2d() = Pnt3(1, 1, 0);
    const std::vector<Named> before = PatternPoints(t);
    // The centre comes before the angle here, the other way round from Rotate.
    t.AdjustDirection(Pnt3(0, 0, 0), M_PI / 2);
    const std::vector<Named> after = PatternPoints(t);
    // Names not in this list, such as division points, seam splines, 2D notches, marks, arrows,
    // cut lines, button holes and darts, must stay where they are. Rotate would turn them as well.
    const std::vector<std::string> turned = {"vertex", "spline", "segment start", "segment end", "pencil",
                                             "3D notch", "pattern point"};
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(after[i].name);
        const bool turns = std::find(turned.begin(), turned.end(), after[i].name) != turned.end();
        EXPECT_PNT_NEAR(after[i].p, turns ? Turned(before[i].p, M_PI / 2, Pnt3()) : before[i].p, 1e-12);
    }
    for (int f = 0; f < t.GetFSize(); ++f) EXPECT_EQ(t.GetF(f).NormIn2D(), 1) << f;
    EXPECT_FLOAT_EQ(t.m_ButtonHoles[0].angle, 10);
}

TEST(ToyMeshMotion, SignedRotateAngle) {
    CToyMesh t(Grid(2, 2));  // mean of Co2d and Co3d: (1, 1, 0)
    // Both points are seen from the mean vertex (1, 1, 0). In the first case (2, 1) lies along +x
    // and (1, 2) along +y, which gives a quarter turn, and swapping them changes the sign. In mode
    // 1 the heights 5 and -3 drop out in the projection, and reversing the normal changes the
    // sign.
    struct Case {
        Pnt3 p1, p2;
        int mode;
        Pnt3 normal;
        double angle;
    } cases[] = {
        {Pnt3(2, 1, 0), Pnt3(1, 2, 0), 0, Pnt3(), M_PI / 2},
        {Pnt3(1, 2, 0), Pnt3(2, 1, 0), 0, Pnt3(), -M_PI / 2},
        // At the mean point the direction is taken as +x.
        {Pnt3(1, 1, 0), Pnt3(1, 3, 0), 0, Pnt3(), M_PI / 2},
        // Mode 1: in the plane of the normal, after projecting onto it.
        {Pnt3(2, 1, 5), Pnt3(1, 2, -3), 1, Pnt3(0, 0, 1), M_PI / 2},
        {Pnt3(2, 1, 0), Pnt3(1, 2, 0), 1, Pnt3(0, 0, -1), -M_PI / 2},
    };
    for (const Case& c : cases) EXPECT_NEAR(t.ComputerRotateAngle(c.p1, c.p2, c.mode, c.normal), c.angle, 1e-12);
    CToyMesh empty;
    // Without vertices there is no mean to take, and the expected quarter turn is the angle seen
    // from the origin.
    EXPECT_NEAR(empty.ComputerRotateAngle(Pnt3(1, 0, 0), Pnt3(0, 1, 0), 0, Pnt3()), M_PI / 2, 1e-12);
}

TEST(ToyMeshMotion, CentreBoxAndWidth) {
    CToyMesh t(Grid(3, 2));
    // Moving the two inner vertices does not move the centre of the outline.
    t.GetV(5).Co2d() = Pnt3(1.2, 1.3, 0);
    // Vertices 5 and 6 are the two inner ones of the 4 x 3 vertices. A point at (9, 9) would pull
    // the centre far away if it were counted.
    t.GetV(6).Co2d() = Pnt3(9, 9, 0);
    // The order of these checks matters: GetCenterPt finds the outline when it is first needed and
    // sets the flag as a side effect.
    EXPECT_FALSE(t.IsBoundaryFlagSet());
    EXPECT_PNT_NEAR(t.GetCenterPt(), Pnt3(1.5, 1, 0), 1e-15);
    EXPECT_TRUE(t.IsBoundaryFlagSet());
    EXPECT_PNT_NEAR(t.GetCenterUsingBoundPts(), Pnt3(1.5, 1, 0), 1e-15);
    EXPECT_PNT_NEAR(t.GetDlgPosCenterPt(), Pnt3(0, 0, 0), 0);

    t.Rotate(M_PI);  // about the centre: the outline's centre stays
    EXPECT_PNT_NEAR(t.GetCenterPt(), Pnt3(1.5, 1, 0), 1e-12);

    // A piece with no outline vertex (every vertex flagged inner) turns about the mean vertex.
    CToyMesh closed(Grid(1, 1));
    closed.SetBoundaryFlag(0, 0, 0);
    // With no outline vertex left, an average over the outline would have nothing to divide by.
    // The mean of all four vertices, (0.5, 0.5), is expected instead.
    for (int v = 0; v < closed.GetVSize(); ++v) closed.GetV(v).IsOnBoundary() = false;
    EXPECT_PNT_NEAR(closed.GetCenterPt(), Pnt3(0.5, 0.5, 0), 1e-15);

    CToyMesh splinesOnly;
    splinesOnly.m_SplineVarray.push_back(Spline({Pnt3(0, 0, 0), Pnt3(2, 0, 0)}));
    splinesOnly.m_SplineVarray.push_back(Spline({Pnt3(2, 3, 0)}));
    // Each control point counts once: (0 + 2 + 2) / 3 and (0 + 0 + 3) / 3. Averaging the two
    // splines' own centres would give (1.5, 1.5).
    EXPECT_PNT_NEAR(splinesOnly.GetCenterPt(), Pnt3(4.0 / 3, 1, 0), 1e-15);
    CToyMesh nothing;
    // A spline without points adds nothing to the sum, so the result must be the origin and not a
    // division by zero.
    nothing.m_SplineVarray.push_back(CSpline());
    EXPECT_PNT_NEAR(nothing.GetCenterPt(), Pnt3(0, 0, 0), 0);

    // Boxes.
    CToyMesh b(Grid(3, 2));
    CLineArray2D line;
    // The line sticks out of the 3 x 2 grid on three sides, so each combination of the two
    // switches gives a different box.
    line.segments.push_back(Pnt4(-1, 0.5, 5, -2));
    b.m_LineArr.push_back(line);
    // With neither source chosen the box stays inverted, with its minimum at FLT_MAX and its
    // maximum at -FLT_MAX, so that any point joined to it would replace both.
    const double F = FLT_MAX;
    struct Box {
        bool v, l;
        // The box holds the smallest x and y in x, y and the largest in z, w.
        Pnt4 box;
    } boxes[] = {
        {false, false, Pnt4(F, F, -F, -F)},
        {true, false, Pnt4(0, 0, 3, 2)},
        {false, true, Pnt4(-1, -2, 5, 0.5)},
        {true, true, Pnt4(-1, -2, 5, 2)},
    };
    for (const Box& c : boxes) {
        const Pnt4 r = b.ComputeBoundingBox2D(c.v, c.l);
        EXPECT_EQ(r.x, c.box.x);
        EXPECT_EQ(r.y, c.box.y);
        EXPECT_EQ(r.z, c.box.z);
        EXPECT_EQ(r.w, c.box.w);
    }
    // Asking for the vertices of a piece that has none gives zeros, not the inverted box expected
    // above when nothing is asked for.
    const Pnt4 none = CToyMesh().ComputeBoundingBox2D(true, false);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.z, 0);

    b.Cal2DMaxWidth();
    // The result is the larger side of the vertices' box, here 3 of 3 x 2. The line does not
    // count, or the width would be 6.
    EXPECT_EQ(b.GetMaxWidth2d(), 3);
    // The vertices now reach from y = -4 to y = 2, so the height of 6 exceeds the width of 3.
    b.GetV(0).Co2d() = Pnt3(0, -4, 0);
    b.Cal2DMaxWidth();
    EXPECT_EQ(b.GetMaxWidth2d(), 6);
}

TEST(ToyMeshMotion, CornerAnglesFromThePattern) {
    auto triangle = [](const Pnt3& a, const Pnt3& b, const Pnt3& c) {
        CToyMesh t;
        for (const Pnt3& p : {a, b, c}) {
            ZVert v;
            v.Co2d() = p;
            v.Co3d() = p + Pnt3(0, 0, 1);
            t.SetV(v);
        }
        ZFace f;
        f.SetVertex(0, 1, 2);
        t.SetF(f);
        t.CreateEdgeInfoOfMesh();
        return t;
    };
    // Corners (alpha, beta, pi - alpha - beta) from A = (0, 0) and B = (1, 0).
    auto byAngles = [](double alpha, double beta) {
        // This is the law of sines with AB = 1: the side from A to C lies opposite the corner
        // beta, and AB lies opposite the third corner. For 0.5 and 1.0 the length is about 0.844
        // and C is about (0.740, 0.404).
        const double ac = std::sin(beta) / std::sin(M_PI - alpha - beta);
        return Pnt3(ac * std::cos(alpha), ac * std::sin(alpha), 0);
    };
    // A mirror-symmetric sliver: corners 1 and 2 are exactly equal.
    const double apex = 2 * std::atan(0.00002);
    struct Case {
        const char* name;
        Pnt3 a, b, c;
        // What a raised corner gains is taken from one other corner, so the sum stays pi. In the
        // first case 0.00005 rises to 0.001 and the largest corner falls from pi - 1.00005 to pi -
        // 1.001. When the other two are equal, the one following the raised corner gives way.
        double expect[3];
    } cases[] = {
        {"tiny corner raised, the larger other lowered", Pnt3(0, 0, 0), Pnt3(1, 0, 0), byAngles(0.00005, 1.0),
         {0.001, 1.0, M_PI - 1.001}},
        {"equal others: the next corner is lowered", Pnt3(0, 0, 0), Pnt3(1, -0.00002, 0), Pnt3(1, 0.00002, 0),
         {0.001, (M_PI - apex) / 2 - (0.001 - apex), (M_PI - apex) / 2}},
        {"ordinary corners stay", Pnt3(0, 0, 0), Pnt3(1, 0, 0), byAngles(0.5, 1.0), {0.5, 1.0, M_PI - 1.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CToyMesh t = triangle(c.a, c.b, c.c);
        t.ResetAngle();
        EXPECT_TRUE(t.m_bAngleReset);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(t.GetF(0).Angle(k), c.expect[k], 1e-9) << k;
        EXPECT_NEAR(t.GetF(0).Angle(0) + t.GetF(0).Angle(1) + t.GetF(0).Angle(2), M_PI, 1e-9);

        CToyMesh listed = triangle(c.a, c.b, c.c);
        cvector<int> faces;
        // Faces 7 and -1 do not exist and have to be passed over without ending the loop, as face
        // 0 comes last and must still be done.
        for (int f : {7, -1, 0}) faces.push_back(f);
        listed.ResetAngle(faces);
        // Working through a list does not set the mark that the call for the whole piece sets.
        EXPECT_FALSE(listed.m_bAngleReset);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(listed.GetF(0).Angle(k), c.expect[k], 1e-9) << k;
    }
}

// Texts move with the piece, but turn only when the piece is turned by two points.
TEST(ToyMeshMotion, TextsMoveAlwaysAndTurnOnlyByTwoPoints) {
    CToyMesh t(Grid(1, 1));
    C2DText label;
    label.SetPos(Pnt3(2, 0, 0));
    t.m_Texts.push_back(label);
    t.Translate(Pnt3(1, 2, 3));
    EXPECT_PNT_NEAR(t.m_Texts[0].GetPos(), Pnt3(3, 2, 3), 1e-15);
    t.Rotate(M_PI / 2, Pnt3(0, 0, 0));
    // Rotate turns the pattern lists but leaves the text exactly where the translation put it.
    EXPECT_PNT_NEAR(t.m_Texts[0].GetPos(), Pnt3(3, 2, 3), 0);
    t.RotateMs(Pnt3(1, 0, 0), Pnt3(0, 1, 0), Pnt3(0, 0, 0));  // a quarter turn
    // A quarter turn about the origin takes (3, 2) to (-2, 3), and the height of 3 is kept.
    EXPECT_PNT_NEAR(t.m_Texts[0].GetPos(), Pnt3(-2, 3, 3), 1e-12);
}
