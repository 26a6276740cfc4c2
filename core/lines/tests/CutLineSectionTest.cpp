// Cut lines by plane section and by geodesic path (checked against CGAL's exact geodesics), joining two
// lines end to end, and the parts of a line.
#include <gtest/gtest.h>

#include <random>

#include "core/lines/tests/CgalSurfaceGeodesic.h"
#include "core/lines/tests/CutLineFixtures.h"

using namespace cutfix;
using qorb::_LineSegment;
using qorb::cvector;

namespace {

// Builds cut lines between two surface points, as plane sections and as geodesic paths, and checks
// them against lengths known from the geometry or from CGAL. Each test makes its own mesh, picks
// points together with the faces that hold them, and inspects the crossings, edges and faces
// stored in the resulting C3DLine. Later tests take finished sections, join them at a shared end
// or split them into segments. InFace supplies the random points by weighting a face's corners
// with 1-u-v, u and v, so u+v must stay below 1 for a point inside.
Pnt3 InFace(const ZBaseMesh& m, int f, double u, double v) {
    const qorb::ZFace& F = m.GetF(f);
    return m.GetV(F.GetIndex(0)).Co3d() * (1 - u - v) + m.GetV(F.GetIndex(1)).Co3d() * u +
           m.GetV(F.GetIndex(2)).Co3d() * v;
}

// Consecutive polyline points share the face recorded for the stretch between them.
void ExpectFacesChain(const ZBaseMesh& m, const C3DLine& l) {
    // Guards the k + 1 access below and, since edges must outnumber faces by one, also makes
    // front() and back() valid. A failed ASSERT leaves just this helper, not the calling test.
    ASSERT_EQ(l.ifs.size() + 1, l.edges.size());
    for (unsigned k = 0; k < l.ifs.size(); ++k) EXPECT_EQ(m.GetEdgeIdByEdge(l.edges[k], l.edges[k + 1]), l.ifs[k]);
    auto onFace = [&](int e, int f) { return m.GetE(e).GetFIdx(0) == f || m.GetE(e).GetFIdx(1) == f; };
    EXPECT_TRUE(onFace(l.edges.front(), l.cf[0]));
    EXPECT_TRUE(onFace(l.edges.back(), l.cf[1]));
}

}  // namespace

TEST(CutLineSection, OpenSectionLiesOnThePlaneAndOnItsEdges) {
    ZBaseMesh m = Grid();
    const Pnt3 a(0.5, 5.3, 0), b(9.5, 6.1, 0);
    const C3DLine l = Section(m, a, b, 1);
    ASSERT_GT(l.ipts.size(), 8u);
    ExpectOnEdges(m, l);
    ExpectFacesChain(m, l);
    const Pnt3 n = FlatNormal(a, b);
    for (const Pnt3& p : l.ipts) EXPECT_LT(std::fabs((p - a).dotmultiple(n)), 1e-4);
    // On a flat patch the section is straight, so its length is the distance between the ends:
    // sqrt(9² + 0.8²), about 9.036.
    EXPECT_NEAR(l.GetLength(), (b - a).GetLength(), 1e-4);
    // One barycentric entry per crossing plus one for each end point, which ipts does not hold.
    EXPECT_EQ(l.baryCenterCoors.size(), l.ipts.size() + 2);
    // The other way round gives the same points in the opposite order.
    const C3DLine r = Section(m, b, a, 2);
    EXPECT_TRUE(l.Equals(r, 1e-3));
}

TEST(CutLineSection, ClosedSectionTakesTheShorterSide) {
    ZBaseMesh m = WithNormals(geofix::BoxSurface(8, 2, 2, 2, 1.0));
    const Pnt3 c(1, 1, 1);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> face(0, m.GetFSize() - 1);
    // Two weights of at most 0.4 leave at least 0.2 for the third corner, which keeps the point
    // off the face's border.
    std::uniform_real_distribution<double> w(0.1, 0.4);
    int checked = 0;
    // A pair that Create refuses is skipped without counting, so up to 40 draws are made to reach
    // 12 sections; fewer than 8 fails the test at the end.
    for (int t = 0; t < 40 && checked < 12; ++t) {
        const int fa = face(rng), fb = face(rng);
        if (fa == fb) continue;
        // The compiler may draw the two weights in either order. Both come from the same range, so
        // the point lies inside the face either way.
        const Pnt3 a = InFace(m, fa, w(rng), w(rng)), b = InFace(m, fb, w(rng), w(rng));
        const Pnt3 n = (a - c).Cross(b - c).Normalize();  // the plane through the centre
        C3DLine l;
        if (!l.Create(&m, fa, a, fb, b, n, 0, 0)) continue;
        ++checked;
        ExpectOnEdges(m, l);
        for (const Pnt3& p : l.ipts) EXPECT_LT(std::fabs((p - a).dotmultiple(n)), 1e-4);
        cvector<Pnt3> pts;
        cvector<int> eds;
        // Cuts the whole loop with the same plane, to have a perimeter to compare with.
        ASSERT_TRUE(m.IntersectMeshWithPlane(a, fa, n, pts, eds, false));
        double perimeter = 0;
        for (unsigned k = 0; k + 1 < pts.size(); ++k) perimeter += (pts[k + 1] - pts[k]).GetLength();
        // Two points split the loop into two sides that add up to the perimeter, so the shorter is
        // at most half. With sides 3 and 5 the limit is 4, and keeping the 5 would fail.
        EXPECT_LE(l.GetLength(), perimeter / 2 + 1e-6) << "the longer side was kept";
    }
    EXPECT_GE(checked, 8);
}

TEST(CutLineSection, PointsInOneFace) {
    ZBaseMesh m = Grid();
    const int f = FaceOf(m, Pnt3(3.2, 3.7, 0));
    // The smallest accepted distance differs by method: at 0.0005 the section is refused while the
    // geodesic still succeeds, and at 1e-7 both refuse.
    struct Case {
        double gap;
        bool section, geodesic;
    } cases[] = {{0.1, true, true}, {0.0005, false, true}, {1e-7, false, false}};
    for (const Case& c : cases) {
        const Pnt3 a(3.2, 3.7, 0), b(3.2 + c.gap, 3.7, 0);
        C3DLine s, g;
        EXPECT_EQ(s.Create(&m, f, a, f, b, Pnt3(0, 1, 0), 0, 0), c.section) << c.gap;
        EXPECT_EQ(g.GenerateShortestPathFor2Points(&m, f, a, f, b, Pnt3(0, 1, 0), 0, 0, false), c.geodesic) << c.gap;
        if (c.geodesic) {
            EXPECT_TRUE(g.IsInOneFace());
            EXPECT_EQ(g.baryCenterCoors.size(), 2u);
        }
    }
    C3DLine bad;
    // The face count is one past the last valid index, so this checks the upper bound exactly.
    EXPECT_FALSE(bad.Create(&m, unsigned(m.GetFSize()), Pnt3(), 0, Pnt3(1, 1, 0), Pnt3(0, 1, 0), 0, 0));
    EXPECT_FALSE(bad.GenerateShortestPathFor2Points(nullptr, 0, Pnt3(), 1, Pnt3(1, 1, 0), Pnt3(0, 1, 0), 0, 0, false));
}

// Never shorter than the exact geodesic, never longer than the plane section, and on the surface.
TEST(CutLineSection, GeodesicAgainstCgal) {
    ZBaseMesh m = WithNormals(geofix::BoxSurface(6, 2, 2, 2, 1.0, 0.15));
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> face(0, m.GetFSize() - 1);
    // Weights add up to at most 0.9 here, so points may lie closer to a corner than in the box
    // section test.
    std::uniform_real_distribution<double> w(0.05, 0.45);
    int geodesicWins = 0, pairs = 0;
    for (int s = 0; s < 3; ++s) {
        const int fa = face(rng);
        const Pnt3 a = InFace(m, fa, w(rng), w(rng));
        std::vector<std::pair<int, Pnt3>> targets;
        for (int k = 0; k < 6; ++k) {
            const int fb = face(rng);
            if (fb != fa) targets.push_back({fb, InFace(m, fb, w(rng), w(rng))});
        }
        const std::vector<double> exact = cgal_surface::Geodesics(m, fa, a, targets);
        ASSERT_EQ(exact.size(), targets.size());
        for (size_t k = 0; k < targets.size(); ++k) {
            const auto& [fb, b] = targets[k];
            // The same normal goes to the path and to the section, so both lengths belong to one
            // plane.
            const Pnt3 n = m.GetIntersectingPlaneNormal(a, fa, b, fb);
            C3DLine g, section;
            ASSERT_TRUE(g.GenerateShortestPathFor2Points(&m, fa, a, fb, b, n, 0, 3, true));
            ++pairs;
            EXPECT_TRUE(g.IsMeasureLine());
            EXPECT_EQ(g.layer, 3);
            ExpectOnEdges(m, g, 1e-7);
            EXPECT_EQ(g.baryCenterCoors.size(), g.ipts.size() + 2);
            const double len = g.GetLength();
            EXPECT_GE(len, exact[k] - 1e-6);
            if (section.Create(&m, fa, a, fb, b, n, 0, 3)) {
                EXPECT_LE(len, section.GetLength() + 1e-9);
                // Without a strict win somewhere, a path builder that just returned the plane
                // section could pass the upper bound above.
                if (len < section.GetLength() - 1e-9) ++geodesicWins;
            }
            // Together with the lower bound this leaves a narrow band: for an exact length of 5,
            // the path must measure between 5 - 1e-6 and 5.05.
            EXPECT_LE(len, exact[k] * 1.01) << "far from the exact geodesic";
        }
    }
    EXPECT_GT(geodesicWins, 0);
    EXPECT_GE(pairs, 12);
}

TEST(CutLineSection, MergingCoversEveryEndCombination) {
    ZBaseMesh m = Grid();
    const Pnt3 p(0.5, 5.3, 0), j(4.6, 5.3, 0), q(9.5, 5.7, 0);
    const C3DLine A = Section(m, p, j, 1), B = Section(m, j, q, 2);
    C3DLine Ar = A, Br = B;
    Ar.ReverseCline();
    Br.ReverseCline();
    // With which = -1 any matching ends may join, 0 demands this line's start and 1 its end; 2 is
    // refused. directOnly rejects joins that would need one line reversed.
    struct Case {
        const C3DLine *self, *other;
        bool directOnly;
        int which;
        bool ok;
    } cases[] = {
        {&A, &B, true, -1, true},    // end meets start
        {&A, &Br, false, -1, true},  // end meets end
        {&Ar, &B, false, -1, true},  // start meets start
        {&Ar, &Br, false, -1, true}, // start meets end
        {&A, &Br, true, -1, false},  // only the direct join allowed
        {&A, &B, false, 1, true},
        {&A, &Br, false, 1, true},
        {&Ar, &B, false, 1, false},  // this line's end is not the meeting point
        {&Ar, &B, false, 0, true},
        {&Ar, &Br, false, 0, true},
        {&Ar, &B, true, 0, false},
        {&A, &B, false, 2, false},
    };
    for (const Case& c : cases) {
        C3DLine l = *c.self;
        SCOPED_TRACE(::testing::Message() << "case " << &c - cases);
        ASSERT_EQ(l.Merge2Clines(*c.other, c.directOnly, c.which), c.ok);
        if (!c.ok) continue;
        // One line from p to q (or back), over the edges of both.
        const bool forward = (l.cpt[0] - p).GetLength() < 1e-12;
        // A result that does not start at p must run from q to p, so then its start is compared
        // with q.
        EXPECT_LT(((forward ? l.cpt[1] : l.cpt[0]) - q).GetLength(), 1e-12);
        // The meeting point j lies inside a face and is an end point, not a crossing, so the join
        // adds none.
        EXPECT_EQ(l.ipts.size(), A.ipts.size() + B.ipts.size());
        ExpectOnEdges(m, l);
        EXPECT_EQ(l.ifs.size() + 1, l.edges.size());
        for (unsigned k = 0; k + 1 < l.edges.size(); ++k)
            EXPECT_EQ(m.GetEdgeIdByEdge(l.edges[k], l.edges[k + 1]), l.ifs[k]) << k;
    }
    // A line that turns back over the edge it crossed last: the doubled crossing goes.
    const Pnt3 turn(4.3, 5.3, 0);
    C3DLine there = Section(m, p, turn, 1);
    const C3DLine back = Section(m, turn, Pnt3(2.5, 5.35, 0), 2);
    // Precondition for the case: the last edge crossed on the way out is the first one crossed on
    // the way back.
    ASSERT_EQ(there.edges.back(), back.edges.front());
    ASSERT_TRUE(there.Merge2Clines(back, true, -1));
    // The merge changed there in place, so the outward section is built again to get its original
    // count.
    EXPECT_LT(there.ipts.size(), Section(m, p, turn, 1).ipts.size() + back.ipts.size());
    for (unsigned k = 0; k + 1 < there.edges.size(); ++k) EXPECT_NE(there.edges[k], there.edges[k + 1]);
}

TEST(CutLineSection, PartsOfALine) {
    ZBaseMesh m = Grid();
    const C3DLine l = Section(m, Pnt3(0.5, 5.3, 0), Pnt3(9.5, 5.3, 0), 1);
    cvector<_LineSegment> all, out;
    ASSERT_TRUE(l.GetSegmentsOfCline(all));
    ASSERT_EQ(all.size(), l.ipts.size() + 1);
    const int elsewhere = FaceOf(m, Pnt3(1.5, 1.5, 0));
    // A face the line does not pass gives no front part, while the back part is then the whole
    // line.
    EXPECT_FALSE(l.GetFrontPartOfCLine(Pnt3(), elsewhere, out));
    EXPECT_TRUE(out.empty());
    ASSERT_TRUE(l.GetBackPartOfCLine(Pnt3(), elsewhere, out));
    EXPECT_EQ(out.size(), all.size());

    const Pnt3 x1(3.55, 5.3, 0), x2(7.45, 5.3, 0);
    const int f1 = FaceOf(m, x1), f2 = FaceOf(m, x2);
    cvector<_LineSegment> front, middle, back;
    ASSERT_TRUE(l.GetFrontPartOfCLine(x1, f1, front));
    ASSERT_TRUE(l.GetMiddlePartOfCLine(x2, x1, f2, f1, middle));  // given in reverse: swapped
    ASSERT_TRUE(l.GetBackPartOfCLine(x2, f2, back));
    auto length = [](const cvector<_LineSegment>& s) {
        double d = 0;
        for (const _LineSegment& g : s) d += (g.end - g.start).GetLength();
        return d;
    };
    // The parts cover the line without gap or overlap: 3.55 - 0.5 = 3.05, 7.45 - 3.55 = 3.9 and
    // 9.5 - 7.45 = 2.05, together 9.
    EXPECT_NEAR(length(front), 3.05, 1e-9);
    EXPECT_NEAR(length(middle), 3.9, 1e-9);
    EXPECT_NEAR(length(back), 2.05, 1e-9);
    EXPECT_PNT(middle[0].start, x1);
    EXPECT_PNT(middle[middle.size() - 1].end, x2);
}
