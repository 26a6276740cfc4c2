/*
 * Tests how splines are drawn, flattened to polylines, built from points, fitted between two ends,
 * searched by y, checked for crossings and joined. Control points go through Make and results
 * through ExpectNear, usually from a table of cases whose name or input is printed on failure. The
 * two DrawSpline tests need a ready Scene before Record, since feedback mode acts on the current
 * GL context; the rest work on plain point lists. Output containers are often seeded with a marker
 * point, which tells replacing, keeping and appending apart. Sizes are checked with ASSERT where
 * later lines index by them, so a wrong count ends the test before an access out of range.
 */
#include "core/draw/SplineDraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/draw/tests/GLTestScene.h"

using gltest::Record;
using gltest::Scene;
using qorb::CSpline;
using qorb::cvector;
using qorb::Pnt3;

namespace {

// The mode is set after the points are in. The closed cases pass 4, the open ones rely on 1, and
// the joining tests use 0 as a value the function must replace or leave alone.
CSpline Make(std::vector<Pnt3> pts, unsigned long mode = 1) {
    CSpline s;
    for (const Pnt3& p : pts) s.AddCtrlPt(p);
    s.ChangeMode(mode);
    return s;
}

cvector<Pnt3> List(std::vector<Pnt3> pts) {
    cvector<Pnt3> v;
    for (const Pnt3& p : pts) v.push_back(p);
    return v;
}

// A tolerance of 0 demands identical coordinates. NaN fails at any tolerance, because its
// difference compares false with everything.
void ExpectNear(const Pnt3& a, const Pnt3& b, double tol, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

bool Finite(const Pnt3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Both chords are sqrt(20) long, so each segment has half of the total length.
const CSpline kThreeEqual = Make({Pnt3(-4, 0, 0), Pnt3(0, 2, 0), Pnt3(4, 0, 0)});
// The same four corners in both modes: closed, the side from the last corner to the first counts
// too, so a side is 1/4 of the length instead of 1/3.
const CSpline kSquareClosed = Make({Pnt3(-3, -3, 0), Pnt3(3, -3, 0), Pnt3(3, 3, 0), Pnt3(-3, 3, 0)}, 4);
const CSpline kSquareOpen = Make({Pnt3(-3, -3, 0), Pnt3(3, -3, 0), Pnt3(3, 3, 0), Pnt3(-3, 3, 0)}, 1);

} // namespace

TEST(DrawSpline, LinePiecesPerSegmentAndAContinuousCurve) {
    Scene scene(-10, 10, -10, 10);
    REQUIRE_SCENE(scene);
    // Not zero, so a drawing that ignored the offset would miss both expected ends.
    const Pnt3 offset(1, 0.5, 0);
    struct Case {
        const char* name;
        CSpline spl;
        std::size_t lines;
    };
    // With equal segments, share times segment count is 1, so each gets 102 pieces: 408 lines for
    // the closed square, 306 for the open one. Two points are a single straight line.
    const Case cases[] = {
        {"none", Make({}), 0},
        {"one", Make({Pnt3(1, 1, 0)}), 0},
        {"two", Make({Pnt3(-5, -5, 0), Pnt3(5, 4, 0)}), 1},
        {"three equal", kThreeEqual, 2 * 102},       // trunc(1/2 * 2 * 100 + 2) per segment
        {"closed four", kSquareClosed, 4 * 102},     // trunc(1/4 * 4 * 100 + 2), closing segment too
        {"open four", kSquareOpen, 3 * 102},         // trunc(1/3 * 3 * 100 + 2)
    };
    for (const Case& c : cases) {
        auto rec = Record([&] { DrawSpline(c.spl, offset); });
        // On overflow Record returns no lines at all, which the count below would misreport as a
        // drawing error.
        ASSERT_FALSE(rec.overflow);
        ASSERT_EQ(rec.lines.size(), c.lines) << c.name;
        // Without lines there is no front or back to look at, and the empty spline has no p(0)
        // either.
        if (c.lines == 0) continue;
        // Starts at the first control point, ends at the last one (the first one when closed).
        const int n = c.spl.size();
        // Feedback gives window coordinates, 3.2 pixels per world unit here. The three-point curve
        // starts at (-4, 0) plus the offset, (-3, 0.5), which is window (22.4, 33.6).
        ExpectNear(rec.lines.front().a, scene.ToWindow(c.spl.p(0) + offset), 1e-3, c.name);
        const Pnt3 end = c.spl.IsClosed() ? c.spl.p(0) : c.spl.p(n - 1);
        ExpectNear(rec.lines.back().b, scene.ToWindow(end + offset), 1e-3, c.name);
        // Each piece must start where the one before ended, also across the joint of two segments.
        for (std::size_t i = 1; i < rec.lines.size(); ++i) ExpectNear(rec.lines[i].a, rec.lines[i - 1].b, 1e-4, c.name);
    }
}

TEST(DrawSpline, CoincidentControlPointsGiveNoNaN) {
    // No pixel is read, but the constructor makes the context current, and the GL calls in Record
    // depend on that.
    Scene scene(-10, 10, -10, 10);
    REQUIRE_SCENE(scene);
    // Every chord and their sum are zero, so a segment's share of the length would be 0/0 if it
    // were divided out unguarded.
    const CSpline dot = Make({Pnt3(1, 1, 0), Pnt3(1, 1, 0), Pnt3(1, 1, 0)});
    auto rec = Record([&] { DrawSpline(dot, Pnt3()); });
    // The number of lines is left open; whatever is drawn must have finite coordinates.
    for (const auto& l : rec.lines) {
        EXPECT_TRUE(Finite(l.a));
        EXPECT_TRUE(Finite(l.b));
    }

    cvector<cvector<Pnt3>> lines;
    ConvertSplineToPolyLines(dot, lines);
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines) {
        EXPECT_EQ(line.size(), 4u);  // the least count, trunc(0 + 3) + 1
        for (const Pnt3& p : line) EXPECT_TRUE(Finite(p));
    }
}

TEST(ConvertSplineToPolyLines, OnePolylinePerSegmentSharingJoints) {
    struct Case {
        const char* name;
        CSpline spl;
        // Expected number of points in each polyline, one entry per segment.
        std::vector<unsigned> sizes;
    };
    // A segment has trunc(share * segments * 10 + 3) steps and one point more. For the unequal
    // spline the chords are 1 and 3: 1/4 * 2 * 10 + 3 = 8 steps give 9 points, 3/4 * 2 * 10 + 3 =
    // 18 give 19. Two control points skip this and give just their two ends.
    const Case cases[] = {
        {"none", Make({}), {}},
        {"one", Make({Pnt3(1, 1, 0)}), {}},
        {"two", Make({Pnt3(0, 0, 0), Pnt3(3, 1, 0)}), {2}},
        {"three equal", kThreeEqual, {14, 14}},        // m = trunc(1 * 10 + 3) = 13
        {"closed four", kSquareClosed, {14, 14, 14, 14}},
        {"open four", kSquareOpen, {14, 14, 14}},
        {"unequal", Make({Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(4, 0, 0)}), {9, 19}},  // 1/4 and 3/4 of the length
    };
    for (const Case& c : cases) {
        cvector<cvector<Pnt3>> lines;
        lines.push_back(List({Pnt3(9, 9, 9)}));  // cleared first
        ConvertSplineToPolyLines(c.spl, lines);
        ASSERT_EQ(lines.size(), c.sizes.size()) << c.name;
        const int n = c.spl.size();
        for (unsigned i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].size(), c.sizes[i]) << c.name << " " << i;
            ExpectNear(lines[i].front(), c.spl.p(int(i)), 1e-12, c.name);
            // The modulo sends the closing segment back to control point 0, as (3 + 1) % 4 for the
            // square. The empty spline has no polylines, so n = 0 is never divided by.
            ExpectNear(lines[i].back(), c.spl.p(int(i + 1) % n), 1e-12, c.name);
        }
    }
}

TEST(ConvertSplineToPolyLines, ShortSegmentsAndCornersGetTension) {
    // Segment 0 is a third of its neighbour: x = 1/3, tension 1 - sqrt(sin(pi/6)).
    const CSpline unequal = Make({Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(4, 0, 0)});
    // Every corner of the square is a right angle: tension 1 - sqrt(sin(pi/4)).
    struct Case {
        const CSpline& spl;
        int seg;
        double tension;
    };
    // The tensions are about 0.293 and 0.159. Segment 3 of the square is the closing one, so its
    // neighbours must be found across the end of the list.
    const Case cases[] = {{unequal, 0, 1 - std::sqrt(0.5)}, {kSquareClosed, 3, 1 - std::pow(0.5, 0.25)}};
    for (const Case& c : cases) {
        cvector<cvector<Pnt3>> lines;
        ConvertSplineToPolyLines(c.spl, lines);
        const cvector<Pnt3>& line = lines[c.seg];
        // Steps, one fewer than points; point j then lies at parameter j / m, with the ends at
        // exactly 0 and 1.
        const int m = int(line.size()) - 1;
        for (int j = 0; j <= m; ++j) ExpectNear(line[j], c.spl.GetPoint(c.seg, double(j) / m, c.tension), 1e-9);
        // And the tension shows: the points are not those of the untensioned curve.
        EXPECT_GT((line[m / 2] - c.spl.GetPoint(c.seg, double(m / 2) / m, 0)).GetLength(), 1e-3);
    }
}

TEST(ConvertSpline2Polyline, ElevenStepsPerSegmentWithoutRepeats) {
    struct Case {
        const char* name;
        CSpline spl;
        unsigned count;
    };
    // The first segment gives 11 points, and later ones 10, since their first point is already the
    // end of the segment before. A segment whose ends coincide adds none.
    const Case cases[] = {
        {"two open", Make({Pnt3(0, 0, 0), Pnt3(2, 1, 0)}), 11},
        {"three closed", Make({Pnt3(0, 0, 0), Pnt3(4, 0, 0), Pnt3(2, 3, 0)}, 4), 31},  // 11 + 10 + 10
        {"repeated end", Make({Pnt3(0, 0, 0), Pnt3(2, 1, 0), Pnt3(2, 1, 0)}), 11},     // a segment of one point
    };
    for (const Case& c : cases) {
        cvector<Pnt3> pts;
        pts.push_back(Pnt3(9, 9, 9));  // replaced
        ConvertSpline2Polyline(c.spl, pts);
        ASSERT_EQ(pts.size(), c.count) << c.name;
        ExpectNear(pts.front(), c.spl.p(0), 1e-12, c.name);
        // A closed curve comes back to its first point, so that point stands at both ends of the
        // list. The check below compares neighbours only and allows this.
        ExpectNear(pts.back(), c.spl.IsClosed() ? c.spl.p(0) : c.spl.pBack(), 1e-6, c.name);
        for (unsigned i = 1; i < pts.size(); ++i) EXPECT_GT((pts[i] - pts[i - 1]).GetLength(), 1e-6) << c.name;

        // The overload for Pnt3Array must give the very same points, hence the tolerance of 0.
        qorb::Pnt3Array arr;
        ConvertSpline2Polyline(c.spl, arr);
        ASSERT_EQ(arr.size(), pts.size());
        for (unsigned i = 0; i < arr.size(); ++i) ExpectNear(arr[i], pts[i], 0);
    }
    // Fewer than two control points leave the list as it was.
    cvector<Pnt3> kept = List({Pnt3(9, 9, 9)});
    // ConvertSplineToPolyLines differs here: for a single control point it empties its list.
    ConvertSpline2Polyline(Make({Pnt3(1, 1, 1)}), kept);
    ASSERT_EQ(kept.size(), 1u);
    ExpectNear(kept[0], Pnt3(9, 9, 9), 0);
}

TEST(Generate3DSpline, ClosesWhenTheEndsAreCloserThanATenth) {
    struct Case {
        const char* name;
        std::vector<Pnt3> pts;
        unsigned mode;
        int count;
    };
    // Closing drops the last point, so five points become 4 in mode 4, while an end 0.2 away keeps
    // all five in mode 1. A lone point is its own first and last at distance 0, yet it stays open
    // and is kept.
    const Case cases[] = {
        {"square repeating its start", {Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(1, 1, 0), Pnt3(0, 1, 0), Pnt3(0, 0, 0)}, 4, 4},
        {"end 0.2 away", {Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(1, 1, 0), Pnt3(0, 1, 0), Pnt3(0, 0.2, 0)}, 1, 5},
        {"end 0.05 away in z", {Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(1, 1, 0), Pnt3(0, 0, 0.05)}, 4, 3},
        {"one point", {Pnt3(2, 2, 2)}, 1, 1},
        {"none", {}, 1, 0},
    };
    for (const Case& c : cases) {
        CSpline s = Generate3DSpline(List(c.pts));
        EXPECT_EQ(s.GetMode(), c.mode) << c.name;
        ASSERT_EQ(s.size(), c.count) << c.name;
        // Only the last point can have been dropped, so the result is compared with the front of
        // the input, unchanged.
        for (int i = 0; i < c.count; ++i) ExpectNear(s.p(i), c.pts[std::size_t(i)], 0, c.name);
    }
}

TEST(AdjustCurve2Pts, ScalesTurnsAndPlacesTheEnds) {
    const CSpline straight = Make({Pnt3(0, 0, 0), Pnt3(2, 0, 0)});
    const CSpline bump = Make({Pnt3(0, 0, 0), Pnt3(1, 1, 0), Pnt3(2, 0, 0)});
    struct Case {
        const char* name;
        const CSpline& spl;
        Pnt3 A, B;
        std::vector<Pnt3> expected;
    };
    // The first control point does not always land on A: in the exchanged, right angle and
    // opposite cases it lands on B. In the opposite case the chord grows from 2 to 4, so the bump
    // at (1, 1) scales to (2, 2), and from B = (-4, 0) that gives (-2, 2).
    const Case cases[] = {
        {"scale and +45 degrees", straight, Pnt3(1, 1, 0), Pnt3(3, 3, 0), {Pnt3(1, 1, 0), Pnt3(3, 3, 0)}},
        // 135 degrees: placed from B without a half turn.
        {"ends exchanged", straight, Pnt3(3, 3, 0), Pnt3(1, 1, 0), {Pnt3(1, 1, 0), Pnt3(3, 3, 0)}},
        // Exactly 90 degrees counts as more once rounded to single precision: placed from B.
        {"right angle", straight, Pnt3(0, 0, 0), Pnt3(0, 2, 0), {Pnt3(0, 2, 0), Pnt3(0, 0, 0)}},
        // 180 degrees: reversed, not turned, so the bump stays on the same side.
        {"opposite", bump, Pnt3(0, 0, 0), Pnt3(-4, 0, 0), {Pnt3(-4, 0, 0), Pnt3(-2, 2, 0), Pnt3(0, 0, 0)}},
        {"shift only", bump, Pnt3(5, 1, 0), Pnt3(7, 1, 0), {Pnt3(5, 1, 0), Pnt3(6, 2, 0), Pnt3(7, 1, 0)}},
    };
    for (const Case& c : cases) {
        // The function changes the spline in place, and the cases share straight and bump, so each
        // works on a copy.
        CSpline s = c.spl;
        AdjustCurve2Pts(s, c.A, c.B);
        ASSERT_EQ(s.size(), int(c.expected.size())) << c.name;
        for (int i = 0; i < s.size(); ++i) ExpectNear(s.p(i), c.expected[std::size_t(i)], 1e-6, c.name);
    }
}

TEST(AdjustCurve2Pts, LeavesASplineWithoutAChordUnchanged) {
    // Coinciding ends give no scale and no direction; the points must not become NaN.
    for (CSpline s : {Make({Pnt3(1, 1, 0), Pnt3(2, 3, 0), Pnt3(1, 1, 0)}), Make({Pnt3(1, 1, 0)}), Make({})}) {
        const CSpline before = s;
        AdjustCurve2Pts(s, Pnt3(0, 0, 0), Pnt3(5, 5, 0));
        ASSERT_EQ(s.size(), before.size());
        for (int i = 0; i < s.size(); ++i) ExpectNear(s.p(i), before.p(i), 0);
    }
}

TEST(GetSplIdxByYValue, NearestInYNeverTheSkippedOne) {
    // Indices 2, 4 and 5 lie within 0.01 of y 3, which separates taking the first close point from
    // taking the nearest.
    const CSpline s = Make({Pnt3(0, 5, 0), Pnt3(1, 2.5, 0), Pnt3(2, 3, 0), Pnt3(3, 3.5, 0), Pnt3(4, 3.004, 0),
                            Pnt3(5, 3.001, 0)});
    struct Case {
        double y;
        int skip;
        int expected;
    };
    // For y 3 without index 2, index 4 is 0.004 away and wins over index 5 at 0.001. There is no
    // limit on the distance: y 100 still gets index 0, which is 95 away.
    const Case cases[] = {
        {3.0, -1, 2},   // exact hit
        {3.0, 2, 4},    // the first one within 0.01 wins, not the closer one after it
        {4.0, -1, 3},   // nearest
        {3.0, 7, 2},    // a skip outside the list skips nothing
        {2.75, 2, 1},   // tie between 1 and 3 without 2: the lower index
        {100, -1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetSplIdxByYValue(s, c.y, c.skip), c.expected) << c.y << " " << c.skip;
    // -1 means no candidate was left, because the list is empty or, as below, its only point is
    // skipped. Callers must test for it before indexing.
    EXPECT_EQ(GetSplIdxByYValue(Make({}), 1, -1), -1);
    EXPECT_EQ(GetSplIdxByYValue(Make({Pnt3(0, 1, 0)}), 1, 0), -1);
}

TEST(IsSplineSelfIntersect, FigureEightCrossesACircleDoesNot) {
    // The half step pi / n keeps control points off the centre of the eight, which it passes at 90
    // and 270 degrees. With n = 8 the nearest ones are at 67.5 and 112.5, so the crossing falls
    // inside segments.
    auto closed = [](int n, auto f) {
        CSpline s;
        for (int k = 0; k < n; ++k) s.AddCtrlPt(f(M_PI / n + 2 * M_PI * k / n));
        s.ChangeMode(4);
        return s;
    };
    const CSpline eight = closed(8, [](double t) { return Pnt3(10 * std::cos(t), 10 * std::sin(t) * std::cos(t), 0); });
    const CSpline circle = closed(8, [](double t) { return Pnt3(10 * std::cos(t), 10 * std::sin(t), 0); });
    const CSpline eightXZ = closed(8, [](double t) { return Pnt3(10 * std::cos(t), 0, 10 * std::sin(t) * std::cos(t)); });
    const CSpline circleZY = closed(8, [](double t) { return Pnt3(0, 10 * std::sin(t), 10 * std::cos(t)); });
    // Many control points: the fine circle must not see its own neighbours as crossings.
    const CSpline fine = closed(400, [](double t) { return Pnt3(50 * std::cos(t), 30 * std::sin(t), 0); });
    // Control point 100 lies at about 90 degrees, near (-0.4, 30). Moved to (0, -40) it is beyond
    // the bottom of the ellipse at y -30, so both flanks of the spike cross that side.
    CSpline pulled = fine;
    pulled.p(100) = Pnt3(0, -40, 0);  // a spike across the far side
    // The side from (10, 10) to (5, -5) passes y 0 at x 6.67, within the first side from 0 to 10.
    const CSpline hook = Make({Pnt3(0, 0, 0), Pnt3(10, 0, 0), Pnt3(10, 10, 0), Pnt3(5, -5, 0)});
    // It swings in y but its control points advance steadily in x, so it cannot come back on
    // itself.
    const CSpline s = Make({Pnt3(0, 0, 0), Pnt3(5, 5, 0), Pnt3(10, 0, 0), Pnt3(15, -5, 0), Pnt3(20, 0, 0)});
    struct Case {
        const char* name;
        const CSpline& spl;
        int plane;
        bool expected;
    };
    // The plane picks the two coordinates compared: 0 for x-y, 1 for x-z, 2 for z-y. The circle
    // that passes in plane 0 counts as crossing with 3, so the result only means something for the
    // plane the curve lies in.
    const Case cases[] = {
        {"eight", eight, 0, true},       {"circle", circle, 0, false},
        {"circle, plane 3", circle, 3, true}, {"eight in x-z", eightXZ, 1, true},
        {"circle in z-y", circleZY, 2, false}, {"fine circle", fine, 0, false},
        {"pulled circle", pulled, 0, true}, {"open hook", hook, 0, true},
        {"open wave", s, 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSplineSelfIntersect(c.spl, c.plane), c.expected) << c.name;
}

TEST(ConvertMulti2DSplinesToSingle, JoinsChainsInAnyDirection) {
    const Pnt3 A(0, 0, 0), B(10, 0, 0), C(10, 10, 0), D(0, 10, 0), E(-10, 10, 0);
    // Inner points, one per spline, which show in the result where each spline ended up.
    const Pnt3 ab(5, -1, 0), bc(11, 5, 0), dc(5, 11, 0), de(-5, 11, 0);
    struct Case {
        const char* name;
        std::vector<CSpline> spls;
        std::vector<Pnt3> expected;
    };
    // In the second pass case, B-C is the only one that fits after A-B at first; C-D joins in the
    // next round, and E-D then follows reversed. Four splines of three points share three joints,
    // so 12 - 3 = 9 points remain.
    const Case cases[] = {
        // The third one drawn backwards.
        {"A-B, B-C, D-C", {Make({A, ab, B}), Make({B, bc, C}), Make({D, dc, C})}, {A, ab, B, bc, C, dc, D}},
        // The start spline meets the next one with its first point: taken reversed.
        {"B-A, B-C", {Make({B, ab, A}), Make({B, bc, C})}, {A, ab, B, bc, C}},
        // Ends within 0.01 meet; the later one's shared point is left out.
        {"near ends", {Make({A, B}), Make({B + Pnt3(0.005, 0, 0), C})}, {A, B, C}},
        // A spline that fits only after a later one joined comes in the next pass.
        {"second pass", {Make({A, ab, B}), Make({C + Pnt3(0, 0, 0), dc, D}), Make({B, bc, C}), Make({E, de, D})},
         {A, ab, B, bc, C, dc, D, de, E}},
        // One spline is its own chain.
        {"single", {Make({A, ab, B})}, {A, ab, B}},
    };
    for (const Case& c : cases) {
        cvector<CSpline> list;
        for (const CSpline& s : c.spls) list.push_back(s);
        // Mode 0 differs from the mode 1 expected afterwards, so the check proves that the
        // function sets it.
        CSpline out = Make({Pnt3(-1, -1, -1)}, 0);  // points already there stay in front
        ASSERT_TRUE(ConvertMulti2DSplinesToSingle(list, 0, out)) << c.name;
        EXPECT_EQ(out.GetMode(), 1u) << c.name;
        ASSERT_EQ(out.size(), int(c.expected.size()) + 1) << c.name;
        ExpectNear(out.p(0), Pnt3(-1, -1, -1), 0, c.name);
        for (int i = 1; i < out.size(); ++i) ExpectNear(out.p(i), c.expected[std::size_t(i - 1)], 0, c.name);
    }
}

TEST(ConvertMulti2DSplinesToSingle, RefusesWhatIsNotOneChain) {
    const Pnt3 A(0, 0, 0), B(10, 0, 0), C(10, 10, 0), D(0, 10, 0), X(5, 5, 0);
    struct Case {
        const char* name;
        std::vector<CSpline> spls;
    };
    // The refused lists have ends that branch at X, lie 10 apart, belong to a closed spline, do
    // not exist, or, in the ring, all meet another end so that no free one is left to start from.
    const Case cases[] = {
        {"empty", {}},
        {"three at one point", {Make({A, X}), Make({B, X}), Make({C, X})}},
        {"apart", {Make({A, B}), Make({C, D})}},
        {"a closed one", {Make({A, B}), Make({B, C, D}, 4)}},
        {"a ring of open ones", {Make({A, B}), Make({B, C}), Make({C, A})}},
        {"a spline without points", {Make({A, B}), Make({})}},
    };
    for (const Case& c : cases) {
        cvector<CSpline> list;
        for (const CSpline& s : c.spls) list.push_back(s);
        // A refusal must leave the output alone: the marker point stays the only one and the mode
        // stays 0, even where some of the splines could have been joined.
        CSpline out = Make({Pnt3(-1, -1, -1)}, 0);
        EXPECT_FALSE(ConvertMulti2DSplinesToSingle(list, 0, out)) << c.name;
        EXPECT_EQ(out.size(), 1) << c.name;
        EXPECT_EQ(out.GetMode(), 0u) << c.name;
    }
}
