// Boundary loops of a flattened piece, checked against shapely's rings.
#include <gtest/gtest.h>

#include <sstream>

#include "core/flatten/tests/FlattenFixtures.h"
#include "platform/Prompt.h"

using namespace qorb;

namespace {

// Orientation of each loop (1 counter-clockwise) and whether the first loop contains each other
// one, as shapely sees them; then whether the first loop (minus the others) contains each point.
std::string ShapelyRings(const cvector<cvector<Pnt3>>& loops, const std::vector<Pnt3>& points) {
    std::ostringstream in;
    // Seventeen significant digits bring a double back unchanged from text, so shapely judges
    // exactly the coordinates in the loops.
    in.precision(17);
    in << loops.size() << "\n";
    // A ring is written as its point count and then x y pairs, with z left out. The order of the
    // whole input (ring count, rings, point count, points) must match the take() calls in the
    // script, which reads bare tokens and would misread everything after a mismatch.
    for (const cvector<Pnt3>& l : loops) {
        in << l.size();
        for (const Pnt3& p : l) in << " " << p.x << " " << p.y;
        in << "\n";
    }
    in << points.size();
    for (const Pnt3& p : points) in << " " << p.x << " " << p.y;
    in << "\n";
    // Three lines come back: an orientation digit per ring, a containment digit per ring after the
    // first, and a digit per point. With a single loop the second line is empty, so it has to be
    // read by line, not by word. A point on the boundary gives 0, since shapely's contains asks
    // for the interior.
    return flatfix::RunPython(
        "import sys\n"
        "from shapely.geometry import LinearRing, Polygon, Point\n"
        "tok = open(sys.argv[1]).read().split()\n"
        "pos = 0\n"
        "def take():\n"
        "    global pos\n"
        "    pos += 1\n"
        "    return tok[pos - 1]\n"
        "rings = []\n"
        "for r in range(int(take())):\n"
        "    n = int(take())\n"
        "    rings.append([(float(take()), float(take())) for i in range(n)])\n"
        "outer = Polygon(rings[0])\n"
        "print(''.join('1' if LinearRing(r).is_ccw else '0' for r in rings))\n"
        "print(''.join('1' if outer.contains(Polygon(r)) else '0' for r in rings[1:]))\n"
        "area = Polygon(rings[0], rings[1:])\n"
        "pts = [Point(float(take()), float(take())) for i in range(int(take()))]\n"
        "print(''.join('1' if area.contains(p) else '0' for p in pts))\n",
        in.str());
}

// The centre of every face in the pattern: inside the piece.
std::vector<Pnt3> FaceCentres(CToyMesh& t) {
    std::vector<Pnt3> pts;
    for (int f = 0; f < t.GetFSize(); ++f) {
        const ZFace& face = t.GetF(f);
        // The mean of the corners lies strictly inside a triangle that has area, never on its
        // edges, where contains could answer false.
        pts.push_back((t.GetV(face.p(0)).Co2d() + t.GetV(face.p(1)).Co2d() + t.GetV(face.p(2)).Co2d()) / 3.0);
    }
    return pts;
}

}  // namespace

TEST(UnwrapLoops, AnnulusGivesOuterLoopFirstCounterClockwiseAndTheHoleClockwise) {
    if (!flatfix::HaveShapely()) GTEST_SKIP() << "python3-shapely is not installed";
    // The expectations are the same for both soups: loop order and direction may not depend on
    // which one the piece was built from.
    for (bool flipped : {false, true}) {
        const meshfix::Soup ring = flatfix::Annulus(24, 3, 7);
        CToyMesh piece = flatfix::Piece(flipped ? flatfix::Flipped(ring) : ring);
        flatfix::FlatPattern(piece);
        CUnwrapMesh u(piece);
        int outer = -1;
        cvector<cvector<Pnt3>> loops;
        // outer starts at -1, so the 0 expected below shows that the call wrote the index.
        u.GetLoops(0.5, outer, loops);
        EXPECT_EQ(outer, 0);
        ASSERT_EQ(loops.size(), 2u);
        double r0 = 0, r1 = 0;
        // Points resampled along a chord lie nearer the origin than the chord's ends. The largest
        // distance therefore equals the radius only if original corners are kept, and it tells the
        // outer loop (7) from the hole (3).
        for (const Pnt3& p : loops[0]) r0 = std::max(r0, p.GetLength());
        for (const Pnt3& p : loops[1]) r1 = std::max(r1, p.GetLength());
        EXPECT_NEAR(r0, 7, 1e-9);
        EXPECT_NEAR(r1, 3, 1e-9);
        // Resampled: no step longer than the step asked for (the implied closing segment is not).
        for (const cvector<Pnt3>& l : loops)
            for (unsigned i = 0; i + 1 < l.size(); ++i) EXPECT_LE(flatfix::Len2D(l[int(i)], l[int(i + 1)]), 0.5 + 1e-9);
        // Reading by word works here because two loops give a containment line of one digit.
        std::istringstream out(ShapelyRings(loops, FaceCentres(piece)));
        std::string ccw, inside, points;
        ASSERT_TRUE(out >> ccw >> inside >> points) << "python3-shapely failed";
        EXPECT_EQ(ccw, "10");
        EXPECT_EQ(inside, "1");
        EXPECT_EQ(points, std::string(points.size(), '1'));
    }
}

TEST(UnwrapLoops, PublicMeshesGiveOneCounterClockwiseLoopAroundTheirVertices) {
    if (!flatfix::HaveShapely()) GTEST_SKIP() << "python3-shapely is not installed";
    const std::vector<std::string> names = {"nefertiti.off", "mesh_with_border.off"};
    const std::vector<meshfix::Soup> soups = analysis_fixtures::CgalMeshes(names);
    if (soups[0].tris.empty()) GTEST_SKIP() << "libcgal-demo is not installed";
    for (size_t i = 0; i < names.size(); ++i) {
        for (bool flipped : {false, true}) {
            CToyMesh piece = flatfix::Piece(flipped ? flatfix::Flipped(soups[i]) : soups[i]);
            flatfix::ProjectOntoMeanPlane(piece);  // these two project without a fold
            // Comes after the projection, which sets the flat positions, and before the average
            // edge length is taken as the step for GetLoops.
            piece.ComputeEdgeLenAfterUnwrapping();
            CUnwrapMesh u(piece);
            int outer = -1;
            cvector<cvector<Pnt3>> loops;
            u.GetLoops(piece.GetAverageLengthOfEdges(), outer, loops);
            ASSERT_EQ(loops.size(), 1u) << names[i];
            std::istringstream out(ShapelyRings(loops, FaceCentres(piece)));
            std::string ccw, inside, points;
            // Read by line because one loop leaves the containment line empty: >> would skip it,
            // put the point digits into inside and then fail on points.
            ASSERT_TRUE(std::getline(out, ccw) && std::getline(out, inside) && std::getline(out, points))
                << "python3-shapely failed";
            EXPECT_EQ(ccw, "1") << names[i];
            EXPECT_EQ(points, std::string(points.size(), '1')) << names[i];
        }
    }
}

namespace {

// A flat piece from an outline fan-triangulated from its first point, counter-clockwise.
CToyMesh FlatPolygon(const std::vector<Pnt3>& outline) {
    meshfix::Soup s;
    s.pts = outline;
    // Every diagonal from point 0 is shared by two triangles, so the boundary edges of the piece
    // are the outline itself. Seven points give five triangles, from (0, 1, 2) to (0, 5, 6).
    for (int i = 1; i + 1 < int(outline.size()); ++i) s.tris.push_back({0, i, i + 1});
    CToyMesh piece = flatfix::Piece(s);
    flatfix::FlatPattern(piece);
    return piece;
}

// Compares with a tolerance of 1e-12 in the plane, so a corner counts as kept only if it was not
// moved by the resampling.
bool Has(const cvector<Pnt3>& loop, const Pnt3& p) {
    for (const Pnt3& q : loop)
        if (flatfix::Len2D(p, q) < 1e-12) return true;
    return false;
}

}  // namespace

TEST(UnwrapLoops, ASpikeBelowNineDegreesIsDropped) {
    // A square with a thin spike on its top side: the tip's angle is about 2.9 degrees.
    CToyMesh piece = FlatPolygon({Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(1, 1, 0), Pnt3(0.55, 1, 0), Pnt3(0.5, 3, 0),
                                  Pnt3(0.45, 1, 0), Pnt3(0, 1, 0)});
    CUnwrapMesh u(piece);
    int outer = -1;
    cvector<cvector<Pnt3>> loops;
    u.GetLoops(0.05, outer, loops);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_FALSE(Has(loops[0], Pnt3(0.5, 3, 0)));
    // Only the tip may go. Its two feet now lie on the straight top side, y = 1, and still have to
    // be points of the loop.
    for (const Pnt3& p : {Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(1, 1, 0), Pnt3(0.55, 1, 0), Pnt3(0.45, 1, 0)})
        EXPECT_TRUE(Has(loops[0], p)) << p.x << " " << p.y;
}

TEST(UnwrapLoops, AStepLongerThanTheEdgesKeepsTheCornersOnly) {
    CToyMesh piece = FlatPolygon({Pnt3(0, 0, 0), Pnt3(2, 0, 0), Pnt3(2, 1.5, 0), Pnt3(0, 1.5, 0)});
    CUnwrapMesh u(piece);
    int outer = -1;
    cvector<cvector<Pnt3>> loops;
    // The longest side is 2, below the step of 2.5, so no point is inserted between corners.
    u.GetLoops(2.5, outer, loops);
    ASSERT_EQ(loops.size(), 1u);
    ASSERT_EQ(loops[0].size(), 4u);
    double area = 0;
    for (unsigned i = 0; i < 4; ++i) {
        const Pnt3 &a = loops[0][int(i)], &b = loops[0][int((i + 1) % 4)];
        // Shoelace sum, twice the signed area: 2 x 1.5 gives 6 here, halved to 3 below. A
        // clockwise loop would give -3, so one check covers both size and direction.
        area += a.x * b.y - b.x * a.y;
    }
    EXPECT_NEAR(area / 2, 3, 1e-12);  // counter-clockwise
    // A fresh list, so that it stays empty only if a step of zero adds no loop; reusing loops
    // would leave the earlier one in it.
    cvector<cvector<Pnt3>> none;
    u.GetLoops(0, outer, none);
    EXPECT_TRUE(none.empty());
}

TEST(UnwrapLoops, ALoopCollapsedAtItsTopShowsTheMessageAndIsKept) {
    // Has to exist before GetLoops runs, so that the message is recorded for the comparison at the
    // end.
    platform::PromptRecorder prompts;
    CToyMesh piece = flatfix::Piece(flatfix::GridSoup(2, 2));
    // All nine vertices share one flat position, which leaves every boundary edge with zero length
    // while the connectivity stays that of a normal grid.
    for (int v = 0; v < piece.GetVSize(); ++v) piece.GetV(v).Co2d() = Pnt3(1, 1, 0);
    CUnwrapMesh u(piece);
    int outer = -1;
    cvector<cvector<Pnt3>> loops;
    u.GetLoops(0.1, outer, loops);
    ASSERT_EQ(loops.size(), 1u);
    // The coinciding boundary points shrink to one, yet the loop is still returned and not
    // removed.
    EXPECT_EQ(loops[0].size(), 1u);
    // Comparing the whole list also proves that the message appears exactly once. It says that the
    // mesh or the seams may be incorrect and asks the user to check.
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"网格或缝合线可能不正确，请检查！"});
}
