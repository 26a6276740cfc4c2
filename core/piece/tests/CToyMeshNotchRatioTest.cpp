// Notches carried from a cut line of the model onto the pattern by their ratio along the cut line's
// run: which part and which 2D line take the notch, the ratio and the reversed line, the V of slits,
// snapping to the spline's control points, the refusals, and the mark placement that falls back to
// the nearest line.
#include <gtest/gtest.h>

#include <cmath>

#include "PieceFixtures.h"

using namespace qorb;
using namespace piece_fixtures;

namespace {

const Pnt3 kShift(10, 20, 0);  // pattern = model + shift, so the two cannot be mixed up unseen

// Every part gets father id 7, the cut line that NotchAt's notches name, so a notch finds its
// parts by that id and not by the part's own id.
C3DLine Part(Pnt3 a, std::initializer_list<Pnt3> between, Pnt3 b, int cf0, int cf1, int id) {
    C3DLine l;
    l.cpt[0] = a;
    l.cpt[1] = b;
    for (const Pnt3& p : between) l.ipts.push_back(p);
    l.cf[0] = cf0;
    l.cf[1] = cf1;
    l.edges.push_back(0);
    l.type = 0;
    l.layer = 0;
    l.fatherId = 7;
    l.id = id;
    return l;
}

// A 4 x 1 piece whose model is its pattern shifted back; cut line 7 runs along its lower edge
// y = 0 in parts; 2D line 0 (with spline 0) is the pattern of that run, traced by trace 0 along the
// bottom edges between x0 and x1.
struct Fixture {
    CToyMesh t{Grid(4, 1)};
    Fixture(bool twoParts = true, int x0 = 0, int x1 = 4, bool reversed = false) {
        // The 3D corners stay on the plain grid and only the 2D ones move, so model point (1.5, 0)
        // belongs at pattern point (11.5, 20). A result left in model coordinates would miss by
        // the whole shift.
        for (int v = 0; v < t.GetVSize(); ++v) t.GetV(v).Co2d() = t.GetV(v).Co3d() + kShift;
        t.SetBoundaryFlag(0, 0, 0);
        if (twoParts) {
            // Faces 0, 2, 4, 6 hold the bottom edges; the parts meet at (2, 0) in face 4.
            t.m_3DCline.AddCLine(Part(Pnt3(0, 0, 0), {Pnt3(1, 0, 0)}, Pnt3(2, 0, 0), 0, 4, 1));
            // The first part ends in faces 0 and 4 and passes through face 2 on the way. The ratio
            // cases look the part up by that crossed face, so without this entry a notch in face 2
            // would match neither of its end faces.
            t.m_3DCline.clines[0].ifs.push_back(2);
            t.m_3DCline.AddCLine(Part(Pnt3(2, 0, 0), {Pnt3(3, 0, 0)}, Pnt3(4, 0, 0), 4, 6, 2));
        } else {
            // The lone part covers only half of the default 2D line, x = 0 to 2 against 0 to 4, so
            // a ratio taken on it lands at twice the distance on the pattern: 1.5 of 2 is 0.75,
            // and 0.75 of 4 puts the notch at x = 13.
            t.m_3DCline.AddCLine(Part(Pnt3(0, 0, 0), {Pnt3(1, 0, 0)}, Pnt3(2, 0, 0), 0, 4, 1));
        }
        // Links are made once all the parts are in. A test that swaps the parts has to call this
        // again, as the outline walk test does after clearing them.
        t.m_3DCline.MakeLineLinks(true, false);
        _clineInformIn2D trace;
        // A trace holds one vertex more than it has edges: the default run has edges 0-1 to 3-4
        // and vertices 0 to 4.
        for (int x = x0; x < x1; ++x) trace.edgeIds.push_back(t.GetEdgeIdBy2Pts(x, x + 1));
        for (int x = x0; x <= x1; ++x) trace.vertexIds.push_back(x);
        trace.clineId = 7;
        trace.lineArray.push_back(7);
        t.m_ClineInfo2D.push_back(trace);
        CLineArray2D line;
        // The inner id is an index into m_ClineInfo2D and ties this 2D line to trace 0 pushed
        // above; one refusal case sets it past the end.
        line.innerId = 0;
        line.clineId = 7;
        line.direction = 0;
        for (int x = x0; x < x1; ++x) {
            Pnt4 s(x + kShift.x, kShift.y, x + 1 + kShift.x, kShift.y);
            // Walks the same run from its far end. With x0 = 0 and x1 = 4 the first segment goes
            // from x = 14 to 13 and the last from 11 to 10, while the trace keeps its own
            // direction, so the two disagree.
            if (reversed) s = Pnt4(x1 + x0 - x + kShift.x, kShift.y, x1 + x0 - x - 1 + kShift.x, kShift.y);
            line.segments.push_back(s);
        }
        t.m_LineArr.push_back(line);
        // The inner control point sits slightly off the straight 2D line, at (11.58, 20.05)
        // against y = 20, so a notch snapped to it cannot be mistaken for one left on the line.
        t.m_SplineVarray.push_back(
            Spline({Pnt3(x0, 0, 0) + kShift, Pnt3(1.58, 0.05, 0) + kShift, Pnt3(x1, 0.5, 0) + kShift}));
    }
};

// Only the start point of the notch's first line carries its place on the model. All three points
// share one face and begin at its first corner, which gives the refusal test known values to
// compare with.
CNotch3D NotchAt(Pnt3 T, int face, double length = 1, bool snap = false) {
    CNotch3D n;
    C3DLine l;
    l.cpt[0] = T;
    n.lines.push_back(l);
    for (int k = 0; k < 3; ++k) {
        n.faces[k] = face;
        n.bary[k] = Pnt3(1, 0, 0);
    }
    n.clineId = 7;
    n.length = length;
    n.flag = snap;
    n.id2D = -5;
    return n;
}

cvector<int> Lines(std::initializer_list<int> v) {
    cvector<int> out;
    for (int i : v) out.push_back(i);
    return out;
}

Pnt3 Rot(const Pnt3& v, double a) {
    // A positive angle turns counter-clockwise, and z is dropped because the pattern is flat.
    return Pnt3(std::cos(a) * v.x - std::sin(a) * v.y, std::sin(a) * v.x + std::cos(a) * v.y, 0);
}

// The notch's normal, read back from its V: the slits are the normal turned by +-15 degrees.
Pnt3 NormalOf(const CNotch3D& n) {
    // The two slit vectors have equal length and lean 15 degrees to either side of the normal, so
    // their sideways parts cancel in the sum and only the normal's direction is left.
    const Pnt3 m = (n.pts2D[1] + n.pts2D[2]) - n.pts2D[0] * 2.0;
    return m.Normalize();
}

// Point 0 is the apex on the line, point 1 the slit turned counter-clockwise from the normal and
// point 2 the one turned clockwise. Swapping the two slits would fail here, although NormalOf
// could not tell them apart.
void ExpectV(const CToyMesh& t, const CNotch3D& n, const Pnt3& P, const Pnt3& normal) {
    EXPECT_PNT_NEAR(n.pts2D[0], P, 1e-9);
    EXPECT_PNT_NEAR(n.pts2D[1], P + Rot(normal, 0.2617993877991494) * n.length, 1e-9);
    EXPECT_PNT_NEAR(n.pts2D[2], P + Rot(normal, -0.2617993877991494) * n.length, 1e-9);
    EXPECT_NEAR((n.pts2D[1] - P).GetLength(), n.length, 1e-12);
    EXPECT_NEAR((n.pts2D[2] - P).GetLength(), n.length, 1e-12);
    const double cosine = (n.pts2D[1] - P).Normalize().x * (n.pts2D[2] - P).Normalize().x +
                          (n.pts2D[1] - P).Normalize().y * (n.pts2D[2] - P).Normalize().y;
    EXPECT_NEAR(std::acos(cosine), M_PI / 6, 1e-9) << "the slits are 30 degrees apart";
    // The stored face and weights must give back the same 2D point. When the slits point below y =
    // 20 their ends lie outside the piece, so the weights have to extrapolate and some are
    // negative.
    for (int k = 0; k < 3; ++k) EXPECT_PNT_NEAR(t.GetVertexBy2DBaryInfo(n.faces[k], n.bary[k]), n.pts2D[k], 1e-9);
}

}  // namespace

// The ratio is the arc length up to the notch divided by that of the run. At x = 1.5 on the
// two-part run it is 1.5 / 4 = 0.375, and 0.375 of the 2D line's length 4 gives x = 10 + 1.5. With
// direction 0 the normal points to the right of the way the 2D line runs, which is why the
// reversed line turns it from (0, -1) to (0, 1) without moving the point.
TEST(ToyMeshNotchRatio, RatioAlongTheRunAndPointOnThe2DLine) {
    struct Case {
        const char* name;
        bool twoParts, reversed;
        int direction;
        Pnt3 T;
        int face;
        double ratio;
        Pnt3 P, normal;
    } cases[] = {
        {"at the joint of two equal parts: the middle", true, false, 0, Pnt3(2, 0, 0), 2, 0.5, Pnt3(12, 20, 0),
         Pnt3(0, -1, 0)},
        {"on the first part, by a face it crosses", true, false, 0, Pnt3(1.5, 0, 0), 2, 0.375, Pnt3(11.5, 20, 0),
         Pnt3(0, -1, 0)},
        {"on the second part, by its end face", true, false, 0, Pnt3(3.5, 0, 0), 6, 0.875, Pnt3(13.5, 20, 0),
         Pnt3(0, -1, 0)},
        {"the 2D line runs the other way: 1 - r, the same place", true, true, 0, Pnt3(1.5, 0, 0), 2, 0.625,
         Pnt3(11.5, 20, 0), Pnt3(0, 1, 0)},
        {"direction flag 1 turns the normal the other way", true, false, 1, Pnt3(1.5, 0, 0), 2, 0.375,
         Pnt3(11.5, 20, 0), Pnt3(0, 1, 0)},
        {"the one part of the cut line, whatever the face", false, false, 0, Pnt3(1.5, 0, 0), 7, 0.75,
         Pnt3(13, 20, 0), Pnt3(0, -1, 0)},
    };
    // The last case names face 7, which the part does not list, and still succeeds: with a single
    // part there is nothing to choose between.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.twoParts, 0, 4, c.reversed);
        f.t.m_LineArr[0].direction = c.direction;
        // A length other than 1 shows that the slits are scaled by the notch's own length.
        CNotch3D n = NotchAt(c.T, c.face, 1.5);
        ASSERT_TRUE(f.t.Create2DNotchUsingRatio(n, Lines({0}), 0));
        EXPECT_EQ(n.id2D, 0);
        EXPECT_NEAR(n.ratio, c.ratio, 1e-12);
        ExpectV(f.t, n, c.P, c.normal);
    }
}

TEST(ToyMeshNotchRatio, OutlineWalkToThePartNextDoor) {
    // Two short parts of cut line 7, neither touching face 4 where the notch is.
    Fixture f(false, 3, 4);
    f.t.m_3DCline.clines.clear();
    f.t.m_3DCline.AddCLine(Part(Pnt3(0, 0, 0), {}, Pnt3(1, 0, 0), 0, 0, 1));
    // A gap from x = 1 to 3 separates the parts, so they form no common run. The ratio is
    // therefore taken over this part's length of 1 and not over the sum of the two.
    f.t.m_3DCline.AddCLine(Part(Pnt3(3, 0, 0), {}, Pnt3(4, 0, 0), 6, 6, 2));
    f.t.m_3DCline.MakeLineLinks(true, false);
    // Near (3, 0) the outline leads to face 6 of the second part.
    CNotch3D n = NotchAt(Pnt3(2.9, 0, 0), 4);
    ASSERT_TRUE(f.t.Create2DNotchUsingRatio(n, Lines({0}), 0));
    // The notch point lies 0.1 from the part's start, which the part's length by point counts.
    EXPECT_NEAR(n.ratio, 0.1, 1e-12);
    ExpectV(f.t, n, Pnt3(13.1, 20, 0), Pnt3(0, -1, 0));
    // Near (2, 0) it goes back and forth between faces 2 and 4 and gives up.
    CNotch3D m = NotchAt(Pnt3(2.1, 0, 0), 4);
    EXPECT_FALSE(f.t.Create2DNotchUsingRatio(m, Lines({0}), 0));
    EXPECT_EQ(m.id2D, -5);
}

// Each case starts from a notch that would be placed and spoils one thing. The face case uses 8
// because the 4 x 1 grid has faces 0 to 7, which makes it the first index past the end.
TEST(ToyMeshNotchRatio, RefusalsLeaveTheNotchAsItWas) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; they receive
        // whatever they may spoil by reference.
        void (*spoil)(Fixture&, CNotch3D&, cvector<int>&);
    } cases[] = {
        {"no candidate lines", [](Fixture&, CNotch3D&, cvector<int>& c) { c.clear(); }},
        {"candidates out of range", [](Fixture&, CNotch3D&, cvector<int>& c) { c = Lines({-1, 3}); }},
        {"the trace does not start on the part",
         [](Fixture& f, CNotch3D&, cvector<int>&) {
             f.t.m_ClineInfo2D[0].edgeIds.clear();
             f.t.m_ClineInfo2D[0].edgeIds.push_back(f.t.GetEdgeIdBy2Pts(1, 2));
         }},
        {"edge ids of the trace out of range",
         [](Fixture& f, CNotch3D&, cvector<int>&) {
             f.t.m_ClineInfo2D[0].edgeIds.clear();
             // One id above the range and one below it, so both bounds are exercised.
             f.t.m_ClineInfo2D[0].edgeIds.push_back(999);
             f.t.m_ClineInfo2D[0].edgeIds.push_back(-2);
         }},
        {"inner id beyond the traces", [](Fixture& f, CNotch3D&, cvector<int>&) { f.t.m_LineArr[0].innerId = 3; }},
        {"a 2D line without segments", [](Fixture& f, CNotch3D&, cvector<int>&) { f.t.m_LineArr[0].segments.clear(); }},
        {"a notch face out of range", [](Fixture&, CNotch3D& n, cvector<int>&) { n.faces[2] = 8; }},
        {"a notch without its line", [](Fixture&, CNotch3D& n, cvector<int>&) { n.lines.clear(); }},
        {"no part of its cut line in the piece: the walk finds none", [](Fixture&, CNotch3D& n, cvector<int>&) {
             n.clineId = 8;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        CNotch3D n = NotchAt(Pnt3(1.5, 0, 0), 2);
        cvector<int> candidates = Lines({0});
        c.spoil(f, n, candidates);
        // Copied after the spoiling, so the comparison measures only what the call changed and not
        // what the case itself did to the notch.
        const CNotch3D before = n;
        EXPECT_FALSE(f.t.Create2DNotchUsingRatio(n, candidates, 0));
        EXPECT_EQ(n.id2D, before.id2D);
        EXPECT_EQ(n.ratio, before.ratio);
        for (int k = 0; k < 3; ++k) {
            // A tolerance of 0 asks for the very same coordinates: a refusal must not even write
            // back a recomputed point.
            EXPECT_PNT_NEAR(n.pts2D[k], before.pts2D[k], 0);
            EXPECT_PNT_NEAR(n.bary[k], before.bary[k], 0);
        }
    }
}

TEST(ToyMeshNotchRatio, SnappingToControlPoints) {
    // Spline 0: (10, 20), (11.58, 20.05), (14, 20.5).
    const Pnt3 Q0(10, 20, 0), Q1(11.58, 20.05, 0), Q2(14, 20.5, 0);
    // A bisector has two opposite directions. This picks the one on the side of the unsnapped
    // normal: at Q1 the summed unit vectors give about (-0.016, 0.151), which points up, so it is
    // flipped to roughly (0.108, -0.994) after scaling.
    auto oriented = [](Pnt3 c, const Pnt3& n) {
        c = c.Normalize();
        return c.x * n.x + c.y * n.y <= 0 ? c * -1.0 : c;
    };
    const Pnt3 down(0, -1, 0);
    struct Case {
        const char* name;
        Pnt3 T;
        bool snap;
        bool otherSpline;  // a second spline that ends at Q0
        Pnt3 P, normal;
    } cases[] = {
        {"within 0.12 of an inner control point: on it, along the bisector", Pnt3(1.5, 0, 0), true, false, Q1,
         oriented((Q0 - Q1).Normalize() + (Q2 - Q1).Normalize(), down)},
        {"0.112 from it: still snapped", Pnt3(1.48, 0, 0), true, false, Q1,
         oriented((Q0 - Q1).Normalize() + (Q2 - Q1).Normalize(), down)},
        {"flag off: no snapping", Pnt3(1.5, 0, 0), false, false, Pnt3(11.5, 20, 0), down},
        {"farther than 0.12: no snapping", Pnt3(1.3, 0, 0), true, false, Pnt3(11.3, 20, 0), down},
        {"near the first control point: on it, the normal kept", Pnt3(0.05, 0, 0), true, false, Q0, down},
        {"at the corner of the only spline: bisector with its second-to-last point", Pnt3(0, 0, 0), true, false, Q0,
         oriented(Pnt3(1, 0, 0) + (Q1 - Q0).Normalize(), down)},
        {"at the corner with the spline that ends there", Pnt3(0, 0, 0), true, true, Q0,
         oriented(Pnt3(1, 0, 0) + (Pnt3(9.5, 18, 0) - Q0).Normalize(), down)},
    };
    // The distances from the unsnapped point decide each case: x = 11.5 lies 0.094 from Q1 and x =
    // 11.48 lies 0.112 from it, both within 0.12, while x = 11.3 is 0.28 away and keeps its place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // This spline ends at Q0 and comes from (9.5, 18), so its second-to-last point replaces Q1
        // in the corner's bisector. The normal becomes about (0.615, -0.788) instead of one lying
        // almost along the line.
        if (c.otherSpline) f.t.m_SplineVarray.push_back(Spline({Pnt3(9, 19, 0), Pnt3(9.5, 18, 0), Q0}));
        // Face 0 holds the bottom edge from x = 0 to 1 and face 2 the one from 1 to 2, so the face
        // has to follow the notch point.
        CNotch3D n = NotchAt(c.T, c.T.x < 1 ? 0 : 2, 0.8, c.snap);
        ASSERT_TRUE(f.t.Create2DNotchUsingRatio(n, Lines({0}), 0));
        EXPECT_PNT_NEAR(n.pts2D[0], c.P, 1e-12);
        EXPECT_PNT_NEAR(NormalOf(n), c.normal, 1e-12);
        ExpectV(f.t, n, c.P, c.normal);
    }
}

TEST(ToyMeshNotchRatio, MarkPlacementFallsBackToTheNearestLine) {
    Fixture f;
    CNotch3D byRatio = NotchAt(Pnt3(2, 0, 0), 2);
    cvector<int> lines = Lines({0});
    ASSERT_TRUE(f.t.CreateMark2D(byRatio, lines, 0));
    EXPECT_NEAR(byRatio.ratio, 0.5, 1e-12);
    EXPECT_PNT_NEAR(byRatio.pts2D[0], Pnt3(12, 20, 0), 1e-12);

    // No candidates: the nearest line that comes from no cut line, within twice the notch size.
    CNotch3D corners = NotchAt(Pnt3(2, 0, 0), 0);
    corners.bary[1] = Pnt3(0, 1, 0);
    corners.bary[2] = Pnt3(0, 0, 1);  // corners (10, 20), (11, 20), (11, 21)
    cvector<int> none;
    // A separate copy, because the successful call below overwrites the notch it is given, and the
    // last check needs one that has not been placed.
    CNotch3D far = corners;
    EXPECT_FALSE(f.t.CreateMark2D(far, none, 0)) << "the only line comes from a cut line";
    CLineArray2D free;
    free.segments.push_back(Pnt4(9, 19.5, 15, 19.5));
    f.t.m_LineArr.push_back(free);
    ASSERT_TRUE(f.t.CreateMark2D(corners, none, 0));
    EXPECT_EQ(corners.id2D, 1);
    // The foot of the perpendicular from corner (10, 20) onto y = 19.5, a distance of 0.5.
    EXPECT_PNT_NEAR(corners.pts2D[0], Pnt3(10, 19.5, 0), 1e-12);
    // Moves the line to 2.5 below that corner, with everything else as in the accepted call.
    f.t.m_LineArr[1].segments[0] = Pnt4(9, 17.5, 15, 17.5);
    EXPECT_FALSE(f.t.CreateMark2D(far, none, 0)) << "farther than twice the notch size";
}
