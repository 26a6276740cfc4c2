// Surface spline on real meshes: sampling over faces, cut lines from the path, following a deformed
// mesh, incremental editing against a full recompute, and the crossing checks of the path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "core/geometry/Distance.h"
#include "core/lines/C3DSpline.h"
#include "core/lines/CSeamLine.h"
#include "core/lines/tests/LineFixtures.h"
#include "core/mesh/tests/MeshFixtures.h"

using qorb::C3DLine;
using qorb::C3DSpline;
using qorb::cvector;
using qorb::Pnt3;
using qorb::ZBaseMesh;

namespace {

// n x n unit squares in z = 0, two triangles each; face 2 (i * n + j) is the lower triangle of square (i, j).
ZBaseMesh Grid(int n) {
    // Vertices go in row by row, n + 1 to a row, so v(i, j) must stay j * (n + 1) + i. On a 3 x 3
    // grid, v(1, 2) is 2 * 4 + 1 = 9.
    meshfix::Soup s;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) s.pts.push_back(Pnt3(i, j, 0));
    auto v = [n](int i, int j) { return j * (n + 1) + i; };
    // Rows are the outer loop, so square (i, j) supplies triangles 2 * (j * n + i) and the one
    // after it. GridFace computes indices from this order, and swapping the loops would make it
    // name the wrong faces.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            s.tris.push_back({v(i, j), v(i + 1, j), v(i + 1, j + 1)});
            s.tris.push_back({v(i, j), v(i + 1, j + 1), v(i, j + 1)});
        }
    return meshfix::Build(s);
}

// The larger fractional part tells which side of the diagonal p is on; a point on the diagonal
// counts as lower. With n = 3, (1.6, 1.1) is in square (1, 1) with 0.6 >= 0.1, giving face 2 * (1
// * 3 + 1) = 8. There is no range check, so p.x and p.y must be at least 0 and less than n.
int GridFace(int n, const Pnt3& p) {
    int i = int(std::floor(p.x)), j = int(std::floor(p.y));
    bool lower = (p.x - i) >= (p.y - j);
    return 2 * (j * n + i) + (lower ? 0 : 1);
}

// The mean of the corners is strictly inside a triangle, so control points made this way do not
// sit on an edge or a vertex.
Pnt3 Centroid(const ZBaseMesh& m, int f) {
    const qorb::ZFace& F = m.GetF(f);
    return (m.GetV(F.GetIndex(0)).Co3d() + m.GetV(F.GetIndex(1)).Co3d() + m.GetV(F.GetIndex(2)).Co3d()) / 3.0;
}

// A spline through the centroids of faces on the +z side of a cube sphere.
struct SphereSpline {
    ZBaseMesh mesh = meshfix::Build(meshfix::CubeSphere(8));
    C3DSpline spline;
    explicit SphereSpline(int count = 4) {
        // Skips the triangles of four sides of 8 x 8 squares, two per square: 4 * 2 * 64 = 512.
        // Cell {1, 1} then gives face 512 + 2 * (1 * 8 + 1) = 530. The table has five cells, so
        // count must not exceed 5.
        const int n = 8, base = 4 * 2 * n * n;
        const int cells[5][2] = {{1, 1}, {3, 4}, {6, 2}, {5, 6}, {2, 6}};
        cvector<Pnt3> pts;
        cvector<int> faces;
        for (int k = 0; k < count; ++k) {
            int f = base + 2 * (cells[k][0] * n + cells[k][1]);
            faces.push_back(f);
            pts.push_back(Centroid(mesh, f));
        }
        spline = C3DSpline(pts, faces, 0, false);
    }
};

C3DSpline GridSpline(int n, std::initializer_list<Pnt3> pts, bool close = false) {
    cvector<Pnt3> p;
    cvector<int> f;
    for (const Pnt3& q : pts) {
        p.push_back(q);
        f.push_back(GridFace(n, q));
    }
    return C3DSpline(p, f, 0, close);
}

// Barycentric coordinates add up to 1, so their absolute values add up to 1 just when none is
// negative. Outside the triangle the sum grows: (1.2, -0.2, 0) gives 1.4. The 0.01 slack admits
// points on the border, which rounding may put slightly outside.
bool InFace(const ZBaseMesh& m, const Pnt3& p, int f) {
    const qorb::ZFace& F = m.GetF(f);
    Pnt3 b = GetBaryCoordInTriangle(p, m.GetV(F.GetIndex(0)).Co3d(), m.GetV(F.GetIndex(1)).Co3d(),
                                    m.GetV(F.GetIndex(2)).Co3d());
    // Also in its plane.
    double h = std::fabs((p - m.GetV(F.GetIndex(0)).Co3d()).dotmultiple(F.Normal()));
    return std::fabs(std::fabs(b.x) + std::fabs(b.y) + std::fabs(b.z) - 1) < 0.01 && h < 1e-9;
}

bool EdgeOfFace(const ZBaseMesh& m, int e, int f) {
    const qorb::ZFace& F = m.GetF(f);
    return F.GetEdgeRef(0) == e || F.GetEdgeRef(1) == e || F.GetEdgeRef(2) == e;
}

// Path points in their faces, neighbours in one face or across one edge, segments ending on the
// control points.
void ExpectSoundPath(const ZBaseMesh& m, const C3DSpline& s) {
    // A failed ASSERT leaves just this helper and the calling test runs on. Here it keeps the
    // lookups below from indexing an empty path or a face list of another length.
    ASSERT_FALSE(s.m_PathPts.empty());
    ASSERT_EQ(s.m_PathPts.size(), s.m_PathFaces.size());
    for (unsigned k = 0; k < s.m_PathPts.size(); ++k) EXPECT_TRUE(InFace(m, s.m_PathPts[k], s.m_PathFaces[k])) << k;
    for (unsigned k = 0; k + 1 < s.m_PathPts.size(); ++k) {
        int f = s.m_PathFaces[k], g = s.m_PathFaces[k + 1];
        // Two neighbours in the same face pass without a lookup; otherwise the faces must share an
        // edge, so a path that jumps over a face fails.
        EXPECT_TRUE(f == g || m.GetSharedEdgeOf2Faces(f, g) >= 0) << k;
    }
    // Each count is the number of points its segment adds after its start point, so a running sum
    // gives the index where the segment ends. Counts 5, 3, 4 put control points 1, 2 and 3 at
    // indices 5, 8 and 12, in a path of 13 points. The modulo sends the last segment of a closed
    // spline back to control point 0.
    int at = 0, seg = 0;
    for (int c : s.m_SegPtCounts) {
        at += c;
        ++seg;
        EXPECT_PNT(s.m_PathPts[at], s.GetCtrlPt(seg % s.GetCtrlPtCount()));
    }
    EXPECT_EQ(at + 1, int(s.m_PathPts.size()));
}

// One crossing per edge crossed: each lies on its edge, the edge joins the faces before and after it,
// and no edge comes twice.
void ExpectSoundLine(const ZBaseMesh& m, const C3DLine& l) {
    // A line with n crossings runs through n + 1 faces: cf[0], then the n - 1 entries of ifs, then
    // cf[1]. With no crossings the size check on ifs is skipped, as n - 1 would be -1.
    int n = l.GetiptCount();
    ASSERT_EQ(l.GetedgesCount(), n);
    if (n > 0) {
        ASSERT_EQ(l.GetifsCount(), n - 1);
    }
    std::set<int> seen;
    for (int k = 0; k < n; ++k) {
        int e = l.edges[k];
        EXPECT_TRUE(seen.insert(e).second) << "edge " << e << " twice";
        const qorb::ZEdge& E = m.GetE(e);
        Pnt3 q;
        EXPECT_LT(ComputeDistFromPt2Lineseg(l.ipts[k], m.GetV(E.GetIndex(0)).Co3d(), m.GetV(E.GetIndex(1)).Co3d(), q),
                  1e-7);
        // For three crossings the face pairs are (cf[0], ifs[0]), (ifs[0], ifs[1]) and (ifs[1],
        // cf[1]), so neighbouring crossings have to agree on the face between them.
        int before = k == 0 ? l.cf[0] : l.ifs[k - 1];
        int after = k == n - 1 ? l.cf[1] : l.ifs[k];
        EXPECT_TRUE(EdgeOfFace(m, e, before) && EdgeOfFace(m, e, after)) << k;
    }
}

}  // namespace

TEST(C3DSplineSample, PathOnACurvedMeshStaysInItsFacesAndGivesSoundCutLines) {
    SphereSpline t;
    ASSERT_TRUE(t.spline.GenerateCtrlFacesAndCtrlPtsOf3DSplClines(t.mesh, 0));
    ExpectSoundPath(t.mesh, t.spline);
    EXPECT_EQ(t.spline.m_SegPtCounts.size(), 3u);

    qorb::CSeamLine net;
    // Taken before the lines are made, as generating them moves the id counter: the three lines
    // must get the next three ids in order.
    int idsBefore = net.GetMaxId();
    cvector<C3DLine> lines;
    ASSERT_TRUE(t.spline.GenerateClinesByCtrlPtsAndCtrlFaces(t.mesh, net, lines, false));
    ASSERT_EQ(lines.size(), 3u);
    for (unsigned i = 0; i < lines.size(); ++i) {
        ExpectSoundLine(t.mesh, lines[i]);
        EXPECT_GT(lines[i].GetiptCount(), 0);
        EXPECT_TRUE(lines[i].IsFitSpline());
        EXPECT_EQ(lines[i].sourceType, -1);
        EXPECT_EQ(lines[i].id, idsBefore + 1 + int(i));
        EXPECT_PNT(lines[i].cpt[0], t.spline.GetCtrlPt(int(i)));
        EXPECT_EQ(lines[i].cf[1], t.spline.GetCtrlFaceIdx(int(i) + 1));
    }
    EXPECT_EQ(net.GetClineIdBySplId(lines[0].id), -1);  // ids only, nothing added

    int maxId = net.GetMaxId();
    // With the last argument true the lines come out as darts: they carry id -1 and the counter of
    // the net stays where it was.
    ASSERT_TRUE(t.spline.GenerateClinesByCtrlPtsAndCtrlFaces2(t.mesh, net, lines, true));
    EXPECT_EQ(net.GetMaxId(), maxId);
    for (const C3DLine& l : lines) {
        EXPECT_TRUE(l.IsSplineDart());
        EXPECT_EQ(l.id, -1);
        ExpectSoundLine(t.mesh, l);
    }
}

TEST(C3DSplineSample, SplineInsideOneFaceHasNoCrossings) {
    ZBaseMesh m = Grid(3);
    // All three points are in the lower triangle of square (1, 1), face 8, so the whole path
    // should stay there and each cut line runs from end to end without an edge.
    C3DSpline s = GridSpline(3, {Pnt3(1.6, 1.1, 0), Pnt3(1.7, 1.2, 0), Pnt3(1.9, 1.3, 0)});
    ASSERT_TRUE(s.GenerateCtrlFacesAndCtrlPtsOf3DSplClines(m, 0));
    ExpectSoundPath(m, s);
    for (int f : s.m_PathFaces) EXPECT_EQ(f, s.GetCtrlFaceIdx(0));
    qorb::CSeamLine net;
    cvector<C3DLine> lines;
    ASSERT_TRUE(s.GenerateClinesByCtrlPtsAndCtrlFaces(m, net, lines, false));
    for (const C3DLine& l : lines) EXPECT_EQ(l.GetiptCount(), 0);
}

TEST(C3DSplineSample, DirectionModeTwoAndRangesOfAClosedSpline) {
    ZBaseMesh m = Grid(6);
    C3DSpline open = GridSpline(6, {Pnt3(0.5, 0.6, 0), Pnt3(2.3, 1.4, 0), Pnt3(3.6, 3.2, 0), Pnt3(5.2, 4.1, 0)});
    ASSERT_TRUE(open.GenerateCtrlFacesAndCtrlPtsOf3DSplClines(m, 2));
    // Four open points have three segments, but the value 2 in the direction argument yields two
    // of them, where the sampling with 0 on the sphere gave all three.
    EXPECT_EQ(open.m_SegPtCounts.size(), 2u);

    // The last point is 0.0004 from the first, close enough to be merged with it, which leaves
    // three control points and a closed curve. Asking for the range 1 to 2 still fills all three
    // segments, the last one returning to control point 0.
    C3DSpline closed = GridSpline(6, {Pnt3(1.3, 1.2, 0), Pnt3(4.6, 1.7, 0), Pnt3(3.1, 4.4, 0), Pnt3(1.3004, 1.2, 0)}, true);
    ASSERT_EQ(closed.GetCtrlPtCount(), 3);
    ASSERT_TRUE(closed.IsClosed());
    ASSERT_TRUE(closed.CreateCtrlFacesAndCtrlPtsOf3DSplClines(m, 1, 2));
    EXPECT_EQ(closed.m_SegPtCounts.size(), 3u);
    ExpectSoundPath(m, closed);
    EXPECT_PNT(closed.m_PathPts.back(), closed.GetCtrlPt(0));

    // Control faces that name no face of the mesh are refused rather than read.
    C3DSpline bad = open;
    // Faces are numbered from 0, so GetFSize() is the first index past the end. After the refusal
    // no path points may remain.
    bad.m_CtrlFaces[1] = m.GetFSize();
    EXPECT_FALSE(bad.GenerateCtrlFacesAndCtrlPtsOf3DSplClines(m, 0));
    EXPECT_TRUE(bad.m_PathPts.empty());
}

TEST(C3DSplineSample, SplineAndItsLinesFollowADeformedMesh) {
    // Both ways of recording the barycentric coordinates have to serve the same
    // RecalPtsFromBaryInfo call. The mesh is rebuilt on each pass because the deformation below
    // changes it in place.
    for (bool ownInfo : {false, true}) {
        SphereSpline t;
        ASSERT_TRUE(t.spline.GenerateCtrlFacesAndCtrlPtsOf3DSplClines(t.mesh, 0));
        qorb::CSeamLine net;
        ASSERT_TRUE(t.spline.GenerateClinesByCtrlPtsAndCtrlFaces(t.mesh, net, t.spline.m_Clines, false));
        if (ownInfo)
            t.spline.ComputerBarycenterInfoOfSpl(t.mesh);
        else
            t.spline.ComputerBarycenterCoor(t.mesh);
        // The map is affine, and affine maps keep barycentric coordinates. A point rebuilt from
        // the moved corners of its face must therefore land exactly where the map sends its old
        // position. A bending map would not allow this simple comparison.
        auto move = [](const Pnt3& p) { return Pnt3(2 * p.x + 0.5 * p.y + 1, p.y - 0.25 * p.z, 3 * p.z - 2); };
        // The copy and the barycentric coordinates must both be taken before the vertices move,
        // since they describe the undeformed mesh.
        C3DSpline before = t.spline;
        for (int v = 0; v < t.mesh.GetVSize(); ++v) t.mesh.GetV(v).Co3d() = move(t.mesh.GetV(v).Co3d());
        t.spline.RecalPtsFromBaryInfo(t.mesh);
        for (int k = 0; k < t.spline.GetCtrlPtCount(); ++k)
            EXPECT_LT((t.spline.GetCtrlPt(k) - move(before.GetCtrlPt(k))).GetLength(), 1e-9);
        for (unsigned i = 0; i < t.spline.m_Clines.size(); ++i) {
            const C3DLine &a = t.spline.m_Clines[i], &b = before.m_Clines[i];
            for (int k = 0; k < a.GetiptCount(); ++k) EXPECT_LT((a.ipts[k] - move(b.ipts[k])).GetLength(), 1e-9);
            EXPECT_LT((a.cpt[1] - move(b.cpt[1])).GetLength(), 1e-9);
        }
        // The stored control barycentrics put the control points back the same way.
        t.spline.m_CtrlBary = t.spline.m_WorkBary;
        // Overwrites the control points so that their positions have to come from m_CtrlBary and
        // the moved mesh, not from the recalculation above.
        for (int k = 0; k < t.spline.GetCtrlPtCount(); ++k) t.spline.SetCtrlPt(k, Pnt3());
        t.spline.RecomputeCtrlPtsByBarycenter(t.mesh);
        EXPECT_LT((t.spline.GetCtrlPt(2) - move(before.GetCtrlPt(2))).GetLength(), 1e-9);
    }
}

namespace {

// The three lists run in parallel with one entry per segment. The editing calls take them as
// cached state and update them, so they have to stay with the spline they were made for.
struct Drawing {
    cvector<cvector<Pnt3>> pts;
    cvector<C3DLine> lines;
    cvector<double> lengths;
};

// Drawing data of every segment of a fully sampled spline.
Drawing Full(const ZBaseMesh& m, const Pnt3& eye, C3DSpline& s) {
    // EXPECT is used because an ASSERT returns without a value, which a function returning Drawing
    // cannot do.
    EXPECT_TRUE(s.CreateCtrlFacesAndCtrlPtsOf3DSplClines(m, 0, s.GetCtrlPtCount() - 1));
    Drawing d;
    // Index of the path point where the current segment starts. Adding c moves it to the end of
    // that segment, which is also the start of the next: counts 4 and 3 give starts 0 and 4.
    int first = 0;
    for (int c : s.m_SegPtCounts) {
        cvector<Pnt3> p;
        C3DLine l;
        double len = 0;
        EXPECT_TRUE(s.GetSubDrawing3DSplinePts(m, eye, first, c, len, l, p));
        d.pts.push_back(p);
        d.lines.push_back(l);
        d.lengths.push_back(len);
        first += c;
    }
    return d;
}

void ExpectSameDrawing(const C3DSpline& a, const Drawing& da, const C3DSpline& b, const Drawing& db) {
    ASSERT_EQ(a.m_PathPts.size(), b.m_PathPts.size());
    for (unsigned k = 0; k < a.m_PathPts.size(); ++k) {
        EXPECT_LT((a.m_PathPts[k] - b.m_PathPts[k]).GetLength(), 1e-12);
        EXPECT_EQ(a.m_PathFaces[k], b.m_PathFaces[k]);
    }
    ASSERT_EQ(a.m_SegPtCounts.size(), b.m_SegPtCounts.size());
    ASSERT_EQ(da.pts.size(), db.pts.size());
    // The loop runs over the drawing data, so with two empty Drawings the path is compared but the
    // single segment counts are not; just their number is.
    for (unsigned i = 0; i < da.pts.size(); ++i) {
        EXPECT_EQ(a.m_SegPtCounts[i], b.m_SegPtCounts[i]);
        ASSERT_EQ(da.pts[i].size(), db.pts[i].size());
        for (unsigned k = 0; k < da.pts[i].size(); ++k) EXPECT_LT((da.pts[i][k] - db.pts[i][k]).GetLength(), 1e-12);
        EXPECT_NEAR(da.lengths[i], db.lengths[i], 1e-12);
        EXPECT_EQ(da.lines[i].GetedgesCount(), db.lines[i].GetedgesCount());
    }
}

}  // namespace

TEST(C3DSplineEdit, AppendingAndRemovingPointsMatchesAFullRecompute) {
    ZBaseMesh m = Grid(8);
    const Pnt3 eye(0, 0, 1);
    const Pnt3 pts[5] = {Pnt3(0.5, 0.6, 0), Pnt3(2.3, 1.4, 0), Pnt3(3.6, 3.2, 0), Pnt3(5.2, 4.1, 0), Pnt3(6.7, 6.3, 0)};
    cvector<Pnt3> all;
    cvector<int> faces;
    C3DSpline s;
    Drawing d;
    for (int n = 1; n <= 5; ++n) {
        all.push_back(pts[n - 1]);
        faces.push_back(GridFace(8, pts[n - 1]));
        // Nothing is built until three points exist, so the first call starts from an empty spline
        // and empty drawing data. Later rounds hand back s and d from the round before.
        if (n < 3) continue;
        ASSERT_TRUE(s.Recreate3DSplAfterAddLastCpt(m, eye, all, faces, d.pts, d.lines, d.lengths)) << n;
        // Sampling the same points from scratch gives the reference: the incremental result has to
        // agree to 1e-12 after each added point, so errors cannot build up unseen.
        C3DSpline full(all, faces, 0, false);
        Drawing df = Full(m, eye, full);
        ExpectSameDrawing(s, d, full, df);
        ExpectSoundPath(m, s);
    }

    // The refresh after a change at the end recomputes the last two segments from cached data.
    Drawing cached = d, refreshed;
    cached.pts.pop_back();
    cached.lines.pop_back();
    cached.lengths.pop_back();
    ASSERT_TRUE(s.GetDrawing3DSplinePts(m, eye, refreshed.pts, cached.pts, refreshed.lines, cached.lines,
                                        refreshed.lengths, cached.lengths));
    // The same spline is passed twice, so the path checks hold trivially and the comparison is
    // really between the refreshed and the earlier drawing data.
    ExpectSameDrawing(s, refreshed, s, d);

    ASSERT_TRUE(s.DelLastCptAndReCreate(m, eye, d.pts, d.lines, d.lengths));
    all.pop_back();
    faces.pop_back();
    C3DSpline four(all, faces, 0, false);
    ExpectSameDrawing(s, d, four, Full(m, eye, four));
    // This goes from four points to three. The next removal, starting from three, empties the
    // spline and its drawing data altogether instead of keeping two points.
    ASSERT_TRUE(s.DelLastCptAndReCreate(m, eye, d.pts, d.lines, d.lengths));
    ASSERT_TRUE(s.DelLastCptAndReCreate(m, eye, d.pts, d.lines, d.lengths));
    EXPECT_EQ(s.GetCtrlPtCount(), 0);
    EXPECT_TRUE(d.pts.empty() && d.lines.empty() && d.lengths.empty());
    EXPECT_TRUE(s.m_PathPts.empty() && s.m_SegPtCounts.empty());
}

TEST(C3DSplineEdit, MergingKeepsTheUnchangedSegmentsAndTakesTheNewEnd) {
    ZBaseMesh m = Grid(8);
    const Pnt3 p[5] = {Pnt3(0.5, 0.6, 0), Pnt3(2.3, 1.4, 0), Pnt3(3.6, 3.2, 0), Pnt3(5.2, 4.1, 0), Pnt3(6.7, 6.3, 0)};
    C3DSpline a = GridSpline(8, {p[0], p[1], p[2], p[3]});
    ASSERT_TRUE(a.CreateCtrlFacesAndCtrlPtsOf3DSplClines(m, 0, 3));
    C3DSpline b = GridSpline(8, {p[0], p[1], p[2], p[3], p[4]});
    // Copied before b is sampled, so full has the same five control points but its own sampling
    // over the whole range.
    C3DSpline full = b;
    // Samples b just over control points 2 to 4, around the added end. The start of the merged
    // path has to come from a, which was sampled with four points.
    ASSERT_TRUE(b.CreateCtrlFacesAndCtrlPtsOf3DSplClines(m, 2, 4));
    ASSERT_TRUE(full.CreateCtrlFacesAndCtrlPtsOf3DSplClines(m, 0, 4));
    C3DSpline merged = full;
    ASSERT_TRUE(merged.MergeTwo3DSplinePt(a, b));
    ExpectSameDrawing(merged, Drawing(), full, Drawing());
    // Compared here one by one because the empty Drawings above leave these values unchecked.
    for (unsigned i = 0; i < full.m_SegPtCounts.size(); ++i) EXPECT_EQ(merged.m_SegPtCounts[i], full.m_SegPtCounts[i]);
    // With one count removed, the segment counts of b no longer account for its whole path, and
    // the merge has to return false.
    b.m_SegPtCounts.pop_back();
    EXPECT_FALSE(merged.MergeTwo3DSplinePt(a, b));
}

TEST(C3DSplineChecks, CrossingsInThePlaneOfView) {
    // The net and the mesh stay empty, so a reported crossing can come just from the paths
    // themselves.
    qorb::CSeamLine net;
    ZBaseMesh m;
    // Sets the path points alone, without control points, faces or segment counts; the checks that
    // work by segment need m_SegPtCounts filled in by hand.
    auto path = [](std::initializer_list<Pnt3> pts) {
        C3DSpline s;
        for (const Pnt3& p : pts) s.m_PathPts.push_back(p);
        return s;
    };
    // The first and last pieces cross at (1, 1). The second case has just neighbouring pieces that
    // share an end point, which does not count as a crossing.
    EXPECT_TRUE(path({Pnt3(0, 0, 0), Pnt3(2, 2, 0), Pnt3(2, 0, 0), Pnt3(0, 2, 0)})
                    .CheckSelfIntersectionAndIntersectWithDart(net, m));
    EXPECT_FALSE(path({Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(1, 1, 5)}).CheckSelfIntersectionAndIntersectWithDart(net, m));
    // A pair of parallel pieces is met before the crossing: the crossing is still found.
    C3DSpline s = path({Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(1, 1, 0), Pnt3(0, 1, 0), Pnt3(0.5, -1, 0)});
    EXPECT_TRUE(s.CheckSelfIntersectionAndIntersectWithDart(net, m));
    EXPECT_TRUE(s.CheckSelfIntersectionAndIntersectWithDartMoreThanOnce(net, m, true));
    EXPECT_FALSE(s.CheckSelfIntersectionAndIntersectWithDartMoreThanOnce(net, m, false));

    // Counts 2 and 2 put the crossing pieces, the first and the fourth, in different segments, so
    // it is reported. With a single count of 4 both are in one segment and the same crossing is
    // passed over.
    s.m_SegPtCounts.push_back(2);
    s.m_SegPtCounts.push_back(2);
    EXPECT_TRUE(s.CheckSelfIntersectionAndIntersectWithDartWhenModify(net, m));
    s.m_SegPtCounts.clear();
    s.m_SegPtCounts.push_back(4);
    EXPECT_FALSE(s.CheckSelfIntersectionAndIntersectWithDartWhenModify(net, m));

    // While drawing: the last segment against the rest, and the path against the other spline.
    C3DSpline none;
    s.m_SegPtCounts.clear();
    // The last segment is now just the fourth piece, which cuts the first one in the segment
    // before it.
    s.m_SegPtCounts.push_back(3);
    s.m_SegPtCounts.push_back(1);
    EXPECT_TRUE(s.CheckSelfIntersectionAndIntersectWithDartWhenDraw(net, m, none));
    C3DSpline quiet = path({Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(1, 1, 0), Pnt3(0, 1, 0)});
    quiet.m_SegPtCounts.push_back(3);
    EXPECT_FALSE(quiet.CheckSelfIntersectionAndIntersectWithDartWhenDraw(net, m, none));
    // Its first piece cuts the quiet path at (0.5, 0) and belongs to the first segment, so it is
    // found.
    C3DSpline other = path({Pnt3(0.5, -1, 0), Pnt3(0.5, 0.5, 0), Pnt3(3, 3, 0), Pnt3(4, 3, 0)});
    other.m_SegPtCounts.push_back(2);
    other.m_SegPtCounts.push_back(1);
    EXPECT_TRUE(quiet.CheckSelfIntersectionAndIntersectWithDartWhenDraw(net, m, other));
    // The same cutting piece is now the last segment of the other spline, and that segment is left
    // out of the check.
    C3DSpline lastOnly = path({Pnt3(5, 5, 0), Pnt3(6, 5, 0), Pnt3(0.5, -1, 0), Pnt3(0.5, 0.5, 0)});
    lastOnly.m_SegPtCounts.push_back(2);
    lastOnly.m_SegPtCounts.push_back(1);
    EXPECT_FALSE(quiet.CheckSelfIntersectionAndIntersectWithDartWhenDraw(net, m, lastOnly));
    EXPECT_FALSE(none.CheckSelfIntersectionAndIntersectWithDartWhenDraw(net, m, other));
}

namespace qorb {
class C3DSplineProbe {
public:
    // Takes one sampling step: n is the number of steps in a segment and step / n the curve
    // parameter reached, so step == n is the end of the segment.
    static bool Step(C3DSpline& s, const ZBaseMesh& m, int n, int seg, int step, const Pnt3& dir) {
        return s.GetCtrlPtAndFaceIdOnMesh(m, n, seg, step, dir, 0);
    }
};
}  // namespace qorb

// One step of the sampling: into the face of the last step, across faces with the midpoints of the
// crossed ones, onto the control point at a segment's end, and back onto the border when the curve
// leaves the mesh (only within one mean edge length).
TEST(C3DSplineSample, StepPlacement) {
    const int n = 10;
    ZBaseMesh mesh = Grid(n);
    const Pnt3 up(0, 0, 1);
    // Sets up the state one sampling step hands to the next: the points and faces placed so far,
    // starting at a, and a zero drift. The step continues from the last entries of these lists.
    auto spline = [&](const Pnt3& a, const Pnt3& b) {
        cvector<Pnt3> pts;
        pts.push_back(a);
        pts.push_back(b);
        cvector<int> faces;
        faces.push_back(GridFace(n, a));
        // For b.x = 10.4, GridFace would compute square (10, 1) and return face 40, which belongs
        // to square (0, 2). Capping x at 9.5 gives face 38 beside the border.
        faces.push_back(GridFace(n, Pnt3(std::min(b.x, 9.5), b.y, 0)));  // a face on the mesh
        C3DSpline s(pts, faces, 0, false);
        s.m_StepPts.clear();
        s.m_StepFaces.clear();
        s.m_StepPts.push_back(a);
        s.m_StepFaces.push_back(faces[0]);
        s.m_Drift = Pnt3(0, 0, 0);
        return s;
    };
    const Pnt3 a(1.5, 1.3, 0), b(7.5, 1.3, 0);
    {
        // A step that stays in the face: the curve point itself, no drift on a flat mesh.
        C3DSpline s = spline(a, b);
        // At y = 1.3 the face of a covers x from 1.3 to 2, and one step of eighteen over six units
        // is short enough to stay inside.
        const Pnt3 P = s.GetPoint(0, 1.0 / 18, 0);
        ASSERT_TRUE(qorb::C3DSplineProbe::Step(s, mesh, 18, 0, 1, up));
        ASSERT_EQ(s.m_StepPts.size(), 2u);
        EXPECT_NEAR((s.m_StepPts[1] - P).GetLength(), 0, 1e-9);
        EXPECT_EQ(s.m_StepFaces[1], s.m_StepFaces[0]);
        EXPECT_NEAR(s.m_Drift.GetLength(), 0, 1e-9);
    }
    for (int step : {3, 6}) {
        SCOPED_TRACE(step);
        // Across faces: a midpoint in each face crossed, on the line y = 1.3, then the step's own point
        // (or, at the segment's end, the next control point and its face exactly).
        C3DSpline s = spline(a, b);
        const Pnt3 P = s.GetPoint(0, step / 6.0, 0);
        ASSERT_TRUE(qorb::C3DSplineProbe::Step(s, mesh, 6, 0, step, up));
        const unsigned k = s.m_StepPts.size();
        ASSERT_GE(k, 4u);
        // Leaves out the start and the step's own point. On y = 1.3 the upper triangle of square
        // (2, 1) spans x from 2 to 2.3, so its midpoint is 2.15.
        for (unsigned i = 1; i + 1 < k; ++i) {
            EXPECT_NEAR(s.m_StepPts[i].y, 1.3, 1e-9) << i;
            EXPECT_GT(s.m_StepPts[i].x, s.m_StepPts[i - 1].x) << i;
            EXPECT_EQ(GridFace(n, s.m_StepPts[i]), s.m_StepFaces[i]) << i;
        }
        if (step == 6) {
            // Compared exactly, since at the end of a segment the control point is to be taken as
            // it is, without rounding from the walk over the faces.
            EXPECT_EQ(s.m_StepPts[k - 1].x, b.x);
            EXPECT_EQ(s.m_StepPts[k - 1].y, b.y);
            EXPECT_EQ(s.m_StepFaces[k - 1], s.GetCtrlFaceIdx(1));
        } else {
            EXPECT_NEAR((s.m_StepPts[k - 1] - P).GetLength(), 0, 0.02);
            EXPECT_EQ(s.m_StepFaces[k - 1], GridFace(n, P));
            // The drift is the curve point minus the point actually placed on the mesh.
            EXPECT_NEAR((s.m_Drift - (P - s.m_StepPts[k - 1])).GetLength(), 0, 1e-12);
        }
    }
    {
        // Off the mesh by 0.4: the step lands on the border; by 3 it fails.
        C3DSpline s = spline(a, Pnt3(10.4, 1.3, 0));
        // The mean edge length of this grid is about 1.13, from sides of 1 and diagonals of 1.41.
        // An overshoot of 0.4 is within it and 3 is not.
        ASSERT_TRUE(qorb::C3DSplineProbe::Step(s, mesh, 6, 0, 6, up));
        const Pnt3 last = s.m_StepPts[s.m_StepPts.size() - 1];
        EXPECT_NEAR(last.x, 10, 0.02);
        EXPECT_NEAR(last.y, 1.3, 0.02);
        C3DSpline far = spline(a, Pnt3(13, 1.3, 0));
        EXPECT_FALSE(qorb::C3DSplineProbe::Step(far, mesh, 6, 0, 6, up));
    }
    {
        // The last step has no face.
        C3DSpline s = spline(a, b);
        // A step needs a starting face, so -1 as the last entry has to make it return false.
        s.m_StepFaces[0] = -1;
        EXPECT_FALSE(qorb::C3DSplineProbe::Step(s, mesh, 6, 0, 1, up));
    }
}
