// Aids of the constrained flattening: base point, boundary paths, a curve mapped onto a path, and
// the grid of points inside the outline (checked against shapely).
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "core/flatten/tests/FlattenFixtures.h"
#include "platform/Prompt.h"

using namespace qorb;
using A = CUnwrapMeshTestAccess;

namespace {

constexpr char kPickBase[] = "请在边界上选择一个基准点。";
constexpr char kCurveEnds[] = "曲线的端点应该绘制在被选中面片的边界上。";

// The n x m grid of unit squares, flattened as it lies.
CToyMesh FlatGrid(int n, int m) {
    CToyMesh piece = flatfix::Piece(flatfix::GridSoup(n, m));
    flatfix::FlatPattern(piece);
    return piece;
}

int VertexAt(CToyMesh& piece, double x, double y) {
    for (int v = 0; v < piece.GetVSize(); ++v)
        if (flatfix::Len2D(piece.GetV(v).Co2d(), Pnt3(x, y, 0)) < 1e-9) return v;
    return -1;
}

// Consecutive entries of the path are joined by boundary edges.
void ExpectBoundaryWalk(CToyMesh& piece, const cvector<int>& path) {
    for (unsigned i = 0; i + 1 < path.size(); ++i) {
        const int e = piece.GetEdgeIdBy2Pts(path[int(i)], path[int(i + 1)]);
        ASSERT_GE(e, 0);
        EXPECT_TRUE(piece.GetE(e).IsBoundary());
    }
}

}  // namespace

TEST(UnwrapConstraints, BasePointIsTheSharpestSharpVertexNearTheClick) {
    CToyMesh piece = FlatGrid(4, 4);
    CUnwrapMesh u(piece);
    u.GetBasePid() = 7;
    EXPECT_EQ(u.GetBasePidInRotatingUnwrapping(Pnt3(0, 0, 0)), -1);  // no sharp vertices
    EXPECT_EQ(u.GetBasePid(), 7);

    const int corner = VertexAt(piece, 0, 0), side = VertexAt(piece, 0, 1);
    piece.GetSharpVertices().push_back(side);
    piece.GetSharpVertices().push_back(corner);
    EXPECT_EQ(u.GetBasePidInRotatingUnwrapping(Pnt3(0.1, 0.1, 0)), corner);
    EXPECT_EQ(u.GetBasePid(), corner);
    // Within a fifth of the mean edge length of both, the smaller boundary angle wins.
    piece.GetV(side).Co2d() = Pnt3(0.05, 0.05, 0);
    EXPECT_EQ(u.GetBasePidInRotatingUnwrapping(Pnt3(0.02, 0.02, 0)), corner);
    // Farther than a fifth of the mean edge length from each: none, and none is stored.
    EXPECT_EQ(u.GetBasePidInRotatingUnwrapping(Pnt3(2, 2, 0)), -1);
    EXPECT_EQ(u.GetBasePid(), -1);
}

TEST(UnwrapConstraints, EndPointIsTheNearestBoundaryVertexWithinTwoMeanEdges) {
    CToyMesh piece = FlatGrid(8, 8);
    CUnwrapMesh u(piece);
    EXPECT_EQ(u.GetEndPointForConstrainedCurvature(Pnt3(2.1, -0.5, 0)), VertexAt(piece, 2, 0));
    const double m = piece.GetAverageLengthOfEdges();
    EXPECT_EQ(u.GetEndPointForConstrainedCurvature(Pnt3(4, 4, 0)), -1);  // inner vertices do not count
    EXPECT_EQ(u.GetEndPointForConstrainedCurvature(Pnt3(2, -2 * m - 0.01, 0)), -1);
    EXPECT_EQ(u.GetEndPointForConstrainedCurvature(Pnt3(2, -2 * m + 0.01, 0)), VertexAt(piece, 2, 0));
}

TEST(UnwrapConstraints, RotationOfTheConstrainedVertices) {
    CToyMesh piece = FlatGrid(2, 2);
    CUnwrapMesh u(piece);
    const int base = VertexAt(piece, 0, 0), v = VertexAt(piece, 2, 0), w = VertexAt(piece, 1, 1);
    const Pnt3 r = u.GetRotateConstrainedCorrespondingPoint(M_PI / 2, base, v);
    EXPECT_NEAR(r.x, 0, 1e-12);
    EXPECT_NEAR(r.y, 2, 1e-12);
    A::VertX(u)[v].ConstrainedFlag = true;
    u.CorrespondingPInRotate(M_PI, base);
    EXPECT_NEAR(A::VertX(u)[v].SetCorrespondingVt.x, -2, 1e-12);
    EXPECT_EQ(A::VertX(u)[w].SetCorrespondingVt.x, 0);  // not constrained
}

TEST(UnwrapConstraints, BoundaryPathsFromABaseVertex) {
    platform::PromptRecorder prompts;
    CToyMesh piece = FlatGrid(4, 3);
    CUnwrapMesh u(piece);
    cvector<int> p1, p2;
    EXPECT_FALSE(u.ConstrianedPointGetInRotatingUnwrapping(VertexAt(piece, 2, 1), 0, 0, p1, p2));
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{kPickBase});

    const int a = VertexAt(piece, 2, 0), b = VertexAt(piece, 4, 2), c = VertexAt(piece, 0, 3);
    ASSERT_TRUE(u.ConstrianedPointGetInRotatingUnwrapping(a, b, c, p1, p2));
    EXPECT_EQ(u.GetBasePid(), a);
    EXPECT_EQ(p1[0], a);
    EXPECT_EQ(p2[0], a);
    const std::set<int> ends = {p1[int(p1.size()) - 1], p2[int(p2.size()) - 1]};
    EXPECT_EQ(ends, (std::set<int>{b, c}));
    ExpectBoundaryWalk(piece, p1);
    ExpectBoundaryWalk(piece, p2);
    // The whole outline has 14 boundary vertices: the two ways share none but a.
    EXPECT_EQ(p1.size() + p2.size(), 4u + 1u + 5u + 1u);

    // Without ends, each way stops at the first corner it reaches (3D angle sum pi/2 < 2.5).
    ASSERT_TRUE(u.ConstrianedPointGetInRotatingUnwrapping(a, p1, p2));
    const std::set<int> corners = {p1[int(p1.size()) - 1], p2[int(p2.size()) - 1]};
    EXPECT_EQ(corners, (std::set<int>{VertexAt(piece, 0, 0), VertexAt(piece, 4, 0)}));
    EXPECT_EQ(prompts.Messages().size(), 1u);
}

TEST(UnwrapConstraints, BoundaryPathsBetweenTwoEndsWithTheirLengths) {
    platform::PromptRecorder prompts;
    CToyMesh piece = FlatGrid(4, 3);
    CUnwrapMesh u(piece);
    double l1 = 0, l2 = 0;
    cvector<int> p1, p2;
    const int s = VertexAt(piece, 0, 0), e = VertexAt(piece, 4, 0);
    ASSERT_TRUE(u.GetBoundaryPInMovingConstrainedUnwrapping(s, e, l1, p1, l2, p2));
    EXPECT_DOUBLE_EQ(std::min(l1, l2), 4);
    EXPECT_DOUBLE_EQ(std::max(l1, l2), 10);
    for (const cvector<int>* p : {&p1, &p2}) {
        EXPECT_EQ((*p)[0], s);
        EXPECT_EQ((*p)[int(p->size()) - 1], e);
        ExpectBoundaryWalk(piece, *p);
    }
    EXPECT_TRUE(prompts.Messages().empty());
    for (int bad : {-1, VertexAt(piece, 2, 1)}) {
        EXPECT_FALSE(u.GetBoundaryPInMovingConstrainedUnwrapping(s, bad, l1, p1, l2, p2));
        EXPECT_FALSE(u.GetBoundaryPInMovingConstrainedUnwrapping(bad, e, l1, p1, l2, p2));
    }
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>(4, kCurveEnds));

    // An end on another loop is never reached.
    CToyMesh ring = flatfix::Piece(flatfix::Annulus(12, 1, 2));
    flatfix::FlatPattern(ring);
    CUnwrapMesh r(ring);
    EXPECT_FALSE(r.GetBoundaryPInMovingConstrainedUnwrapping(0, 1, l1, p1, l2, p2));
}

TEST(UnwrapConstraints, ConstraintCurveIsMappedOntoTheBoundaryPath) {
    platform::PromptRecorder prompts;
    CToyMesh piece = FlatGrid(4, 3);
    CUnwrapMesh u(piece);
    // A curve below the bottom side from (0, 0) to (4, 0): the bottom path (3D length 4) is the one
    // whose length the target 4 matches.
    CSpline curve;
    for (const Pnt3& p : {Pnt3(0, 0, 0), Pnt3(1, -0.3, 0), Pnt3(3, -0.3, 0), Pnt3(4, 0, 0)}) curve.AddCtrlPt(p);
    curve.ChangeMode(1);
    ASSERT_TRUE(u.CrosspondingPOnConstrainedLine(curve, 4, 10));
    const double L = curve.GetLength(3), t = 4 / L;
    for (int x = 0; x <= 4; ++x) EXPECT_TRUE(A::VertX(u)[VertexAt(piece, x, 0)].ConstrainedFlag) << x;
    EXPECT_FALSE(A::VertX(u)[VertexAt(piece, 0, 1)].ConstrainedFlag);
    // The ends go to the scaled curve's ends; the inner vertices to points on the scaled curve at
    // their arc lengths along the path.
    CSpline scaled;
    Pnt3 prev = curve.p(0);
    scaled.AddCtrlPt(prev);
    for (int i = 1; i < 4; ++i) {
        prev = prev + (curve.p(i) - curve.p(i - 1)) * t;
        scaled.AddCtrlPt(prev);
    }
    scaled.ChangeMode(1);
    const Pnt3 end = A::VertX(u)[VertexAt(piece, 4, 0)].SetCorrespondingVt;
    EXPECT_NEAR(end.x, scaled.p(3).x, 1e-12);
    EXPECT_NEAR(end.y, scaled.p(3).y, 1e-12);
    // Each inner vertex lands on the scaled curve, further along it than the one before.
    std::vector<Pnt3> samples;
    const double total = scaled.GetTotalLength();
    for (int i = 0; i <= 4000; ++i) samples.push_back(scaled.GetPointByLength(total * i / 4000));
    int lastSample = 0;
    for (int x = 1; x <= 3; ++x) {
        const Pnt3 c = A::VertX(u)[VertexAt(piece, x, 0)].SetCorrespondingVt;
        int nearest = 0;
        for (int i = 1; i <= 4000; ++i)
            if (flatfix::Len2D(samples[size_t(i)], c) < flatfix::Len2D(samples[size_t(nearest)], c)) nearest = i;
        EXPECT_LT(flatfix::Len2D(samples[size_t(nearest)], c), 2e-3) << x;
        EXPECT_GT(nearest, lastSample) << x;
        lastSample = nearest;
    }
    EXPECT_TRUE(prompts.Messages().empty());

    // Ends away from every boundary vertex: refused with the message.
    CToyMesh wide = FlatGrid(8, 8);
    CUnwrapMesh w(wide);
    CSpline far;
    far.AddCtrlPt(Pnt3(4, 4, 0));
    far.AddCtrlPt(Pnt3(8, 0, 0));
    EXPECT_FALSE(w.CrosspondingPOnConstrainedLine(far, 4, 10));
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{kCurveEnds});
    // A curve without length cannot be scaled: refused.
    CSpline point;
    point.AddCtrlPt(Pnt3(0, 0, 0));
    point.AddCtrlPt(Pnt3(0, 0, 0));
    EXPECT_FALSE(u.CrosspondingPOnConstrainedLine(point, 4, 10));
}

TEST(UnwrapConstraints, PathsOfEqualLengthAreToldApartByTheirFirstDirection) {
    CToyMesh piece = FlatGrid(3, 3);
    for (const Pnt3& first : {Pnt3(1, 0.1, 0), Pnt3(0.1, 1, 0)}) {
        CUnwrapMesh u(piece);
        CSpline curve;
        for (const Pnt3& p : {Pnt3(0, 0, 0), first, Pnt3(3, 3, 0)}) curve.AddCtrlPt(p);
        curve.ChangeMode(1);
        ASSERT_TRUE(u.CrosspondingPOnConstrainedLine(curve, 6, 6));
        const bool alongX = first.x > first.y;
        EXPECT_EQ(A::VertX(u)[VertexAt(piece, 1, 0)].ConstrainedFlag, alongX);
        EXPECT_EQ(A::VertX(u)[VertexAt(piece, 0, 1)].ConstrainedFlag, !alongX);
    }
}

namespace {

// The grid of SetInerPt over the outline's box, and for each point shapely's answer: '1' inside
// the region the boundary edges enclose, 'b' on its boundary, '0' outside.
struct Grid {
    std::vector<Pnt3> points;
    std::string answers;
};

Grid ShapelyGrid(CToyMesh& piece, double step) {
    if (piece.m_LineLoopDirs.empty()) piece.ObtainLpsAndDirs();
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    std::ostringstream in;
    in.precision(17);
    in << piece.m_LineLoopDirs.size();
    for (const IntVec2& l : piece.m_LineLoopDirs)
        for (int k = 0; k < 2; ++k) {
            const Pnt3& p = piece.GetV(piece.GetE(l.x).p(k)).Co2d();
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
            in << " " << p.x << " " << p.y;
        }
    const double W = x1 - x0, H = y1 - y0;
    const int nx = int(std::floor(W / step)) + 1, ny = int(std::floor(H / step)) + 1;
    Grid g;
    for (int i = 0; i < nx * ny; ++i)
        g.points.push_back(Pnt3((W - step * nx) / 2 + x0 + step * (i % nx), (H - step * ny) / 2 + y0 + step * (i / nx), 0));
    in << "\n" << g.points.size();
    for (const Pnt3& p : g.points) in << " " << p.x << " " << p.y;
    g.answers = flatfix::RunPython(
        "import sys\n"
        "from shapely.geometry import LineString, Point\n"
        "from shapely.ops import polygonize, unary_union\n"
        "tok = open(sys.argv[1]).read().split()\n"
        "n = int(tok[0])\n"
        "segs = [LineString([(float(tok[1 + 4 * i]), float(tok[2 + 4 * i])), (float(tok[3 + 4 * i]), float(tok[4 + 4 * i]))])"
        " for i in range(n)]\n"
        "# even-odd over the loops: how many of the outlines polygonize finds hold the point\n"
        "from shapely.geometry import Polygon\n"
        "faces = [Polygon(f.exterior) for f in polygonize(unary_union(segs))]\n"
        "pos = 1 + 4 * n\n"
        "m = int(tok[pos])\n"
        "out = []\n"
        "edges = unary_union(segs)\n"
        "for i in range(m):\n"
        "    p = Point(float(tok[pos + 1 + 2 * i]), float(tok[pos + 2 + 2 * i]))\n"
        "    if edges.distance(p) < 1e-9:\n"
        "        out.append('b')\n"
        "    else:\n"
        "        out.append('1' if sum(1 for f in faces if f.contains(p)) % 2 == 1 else '0')\n"
        "print(''.join(out))\n",
        in.str());
    while (!g.answers.empty() && g.answers.back() == '\n') g.answers.pop_back();
    return g;
}

void ExpectGridAsShapely(CToyMesh& piece, double step, const std::string& name, int minInside = 10) {
    CUnwrapMesh u(piece);
    cvector<Pnt3> out(1, Pnt3(-99, -99, 0));  // appended to
    u.SetInerPt(step, out);
    const Grid g = ShapelyGrid(piece, step);
    ASSERT_EQ(g.answers.size(), g.points.size()) << "python3-shapely failed: " << name;
    std::set<std::pair<double, double>> ours;
    for (unsigned i = 1; i < out.size(); ++i) ours.insert({out[int(i)].x, out[int(i)].y});
    EXPECT_EQ(out[0].x, -99);
    int inside = 0;
    for (size_t i = 0; i < g.points.size(); ++i) {
        if (g.answers[i] == 'b') continue;
        const bool found = ours.count({g.points[i].x, g.points[i].y}) > 0;
        EXPECT_EQ(found, g.answers[i] == '1') << name << " " << g.points[i].x << " " << g.points[i].y;
        inside += g.answers[i] == '1';
    }
    EXPECT_GE(inside, minInside) << name;
}

}  // namespace

TEST(UnwrapConstraints, InnerGridMatchesShapely) {
    if (!flatfix::HaveShapely()) GTEST_SKIP() << "python3-shapely is not installed";
    CToyMesh ring = flatfix::Piece(flatfix::Annulus(30, 2, 5));
    flatfix::FlatPattern(ring);
    ExpectGridAsShapely(ring, 0.37, "annulus");

    const std::vector<meshfix::Soup> soups = analysis_fixtures::CgalMeshes({"nefertiti.off", "mesh_with_border.off"});
    if (soups[0].tris.empty()) GTEST_SKIP() << "libcgal-demo is not installed";
    for (size_t i = 0; i < soups.size(); ++i) {
        CToyMesh piece = flatfix::Piece(soups[i]);
        flatfix::ProjectOntoMeanPlane(piece);
        ExpectGridAsShapely(piece, 0.05 * std::sqrt(piece.Get2DArea()), i == 0 ? "nefertiti" : "mesh_with_border");
    }
}

TEST(UnwrapConstraints, GridRowTouchingTheOutlineAtAVertexOnlyGivesNoPoints) {
    // Two islands: a low square, and a triangle pointing down whose tip lies on the second grid row
    // (rows at -0.25, 1.25, 2.75 for step 1.5 over a box of height 4).
    meshfix::Soup s;
    s.pts = {Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(1, 1, 0), Pnt3(0, 1, 0), Pnt3(5.5, 1.25, 0), Pnt3(8.5, 4, 0),
             Pnt3(2.5, 4, 0)};
    s.tris = {{{0, 1, 2}}, {{0, 2, 3}}, {{4, 5, 6}}};
    CToyMesh piece = flatfix::Piece(s);
    flatfix::FlatPattern(piece);
    CUnwrapMesh u(piece);
    cvector<Pnt3> out;
    u.SetInerPt(1.5, out);
    ASSERT_FALSE(out.empty());
    for (const Pnt3& p : out) EXPECT_NE(p.y, 1.25);
    if (flatfix::HaveShapely()) ExpectGridAsShapely(piece, 1.5, "islands", 2);

    cvector<Pnt3> none;
    u.SetInerPt(0, none);
    u.SetInerPt(-1, none);
    EXPECT_TRUE(none.empty());
}
