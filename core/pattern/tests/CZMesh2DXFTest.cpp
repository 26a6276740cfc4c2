// Piece outlines to DXF polylines: the AAMA outer loop as closed simple polygons (checked with GEOS),
// the basic open polylines, the shortened feature lines and the lines left as they were.
#include "core/pattern/CZMesh2DXF.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "core/geometry/tests/Shapely.h"
#include "core/piece/CToyMesh.h"

using qorb::CLineArray2D;
using qorb::CPLines;
using qorb::CToyMesh;
using qorb::CZMesh2DXF;
using qorb::Pnt3;
using qorb::Pnt4;

namespace {

// Builds small CToyMesh pieces, runs the converters of CZMesh2DXF on them and checks the polylines
// that come out. Sets holds the output and is attached before each conversion; a polyline stores
// indexes into the point array of its own set, hence the lookups of the form p1[l1[i][k]]. Set 1
// receives outlines and basic lines, set 2 the feature segments, set 3 the segments an outline
// loop left unused. AllSegs and Same compare the piece before and after, since a conversion must
// not change its lines.
struct Sets {
    CPLines l1, l2, l3;
    qorb::cvector<Pnt3> p1, p2, p3;
    void Attach(CZMesh2DXF& c) { c.SetPtnLinePointer(l1, p1, l2, p2, l3, p3); }
};

// Polyline lines through the points, each line one CLineArray2D; spline i from its ends.
void AddLine(CToyMesh& m, std::vector<Pnt3> pts) {
    CLineArray2D l;
    // Neighbouring segments share a point, so a closed square takes five points, the first one
    // again at the end. The z values are dropped.
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) l.segments.push_back(Pnt4(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y));
    m.m_LineArr.push_back(l);
    // Pushed along with the line so that spline i and line i keep the same index. pts must not be
    // empty, as front and back are read.
    qorb::CSpline s;
    s.AddCtrlPt(pts.front());
    s.AddCtrlPt(pts.back());
    m.m_SplineVarray.push_back(s);
}

// Returns a copy in line order, which later changes to the mesh cannot reach. Where one line ends
// and the next begins is not kept.
std::vector<Pnt4> AllSegs(const CToyMesh& m) {
    std::vector<Pnt4> out;
    for (const CLineArray2D& l : m.m_LineArr) out.insert(out.end(), l.segments.begin(), l.segments.end());
    return out;
}

// Compares without a tolerance, so even a coordinate that was only rounded counts as a change.
bool Same(const std::vector<Pnt4>& a, const std::vector<Pnt4>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z || a[i].w != b[i].w) return false;
    return true;
}

// The points of the outline polylines of set 1 joined in order into one ring.
std::vector<Pnt3> Ring(const Sets& s) {
    std::vector<Pnt3> r;
    for (int i = 0; i < s.l1.GetCount(); ++i)
        for (int k = 0; k < s.l1[i].GetCount(); ++k) {
            const Pnt3& p = s.p1[s.l1[i][k]];
            // Neighbouring polylines repeat their joint: points 0,1,2 and 2,3,0 become 0,1,2,3,0.
            // Only the last point kept is compared, so the closing point stays in.
            if (r.empty() || (r.back() - p).GetLength() > 1e-9) r.push_back(p);
        }
    return r;
}

// GEOS's area and simplicity of the ring, "area simple".
bool Geos(const std::vector<Pnt3>& ring, double& area, bool& simple) {
    std::ostringstream in;
    // 17 significant digits bring a double through text unchanged, so GEOS sees the same
    // coordinates.
    in.precision(17);
    for (const Pnt3& p : ring) in << p.x << ' ' << p.y << ' ';
    const char* script =
        "import sys\n"
        "from shapely.geometry import Polygon, LinearRing\n"
        "v = [float(t) for t in open(sys.argv[1]).read().split()]\n"
        "pts = list(zip(v[0::2], v[1::2]))\n"
        "open(sys.argv[2], 'w').write('%r %d\\n' % (Polygon(pts).area, LinearRing(pts).is_simple))\n";
    std::string out;
    if (!geomtest::RunShapely(script, in.str(), out)) return false;
    std::istringstream r(out);
    int s = 0;
    r >> area >> s;
    simple = s == 1;
    // True only if both numbers could be read; empty or cut output gives false.
    return bool(r);
}

// A star-shaped outline of n segments split into `lines` lines, radius 50 +- 10 around the origin.
void Star(CToyMesh& m, int n, int lines) {
    std::vector<Pnt3> pts;
    for (int i = 0; i <= n; ++i) {
        // i % n puts the last point at angle 0 again, so it equals the first exactly; sin(2 *
        // M_PI) would be slightly off zero. The radius stays between 40 and 60, so the star cannot
        // cross itself.
        double a = 2 * M_PI * (i % n) / n, r = 50 + 10 * std::sin(7 * a);
        pts.push_back(Pnt3(r * std::cos(a), r * std::sin(a), 0));
    }
    int per = n / lines;
    for (int k = 0; k < lines; ++k) {
        int b = k * per, e = k + 1 == lines ? n : b + per;
        // Point e ends this line and starts the next, hence the + 1 on the half-open range. Three
        // lines of 240 segments take points 0-80, 80-160 and 160-240; a remainder would go to the
        // last line.
        AddLine(m, std::vector<Pnt3>(pts.begin() + b, pts.begin() + e + 1));
    }
}

}  // namespace

TEST(CZMesh2DXF, AamaLoopsOfSquaresAndStars) {
    {
        CToyMesh m;
        AddLine(m, {Pnt3(0, 0, 0), Pnt3(10, 0, 0), Pnt3(10, 10, 0), Pnt3(0, 10, 0), Pnt3(0, 0, 0)});
        const auto before = AllSegs(m);
        CZMesh2DXF c(m);
        Sets s;
        s.Attach(c);
        ASSERT_TRUE(c.ConvertBoundaryline2Plines(false, false));
        ASSERT_EQ(s.l1.GetCount(), 1);
        EXPECT_EQ(s.l1[0].GetCount(), 5);
        EXPECT_EQ(s.l1[0].GetKind(), 2);
        EXPECT_EQ((s.p1[s.l1[0][0]] - s.p1[s.l1[0][4]]).GetLength(), 0);
        EXPECT_EQ(s.l3.GetCount(), 0);
        EXPECT_TRUE(Same(AllSegs(m), before));
        EXPECT_FALSE(c.CheckBoundaryLineSelfIntersection());
    }
    {
        CToyMesh m;
        AddLine(m, {Pnt3(0, 0, 0), Pnt3(10, 0, 0), Pnt3(10, 10, 0)});
        AddLine(m, {Pnt3(10, 10, 0), Pnt3(0, 10, 0), Pnt3(0, 0, 0)});
        CZMesh2DXF c(m);
        Sets s;
        s.Attach(c);
        ASSERT_TRUE(c.ConvertBoundaryline2Plines(false, false));
        // One loop, but each outline line keeps a polyline of its own.
        EXPECT_EQ(s.l1.GetCount(), 2);
    }
    for (int lines : {1, 3, 8}) {
        SCOPED_TRACE(lines);
        CToyMesh m;
        Star(m, 240, lines);
        // An inner line the loop does not use.
        AddLine(m, {Pnt3(-5, 0, 0), Pnt3(5, 0, 0)});
        const auto before = AllSegs(m);
        CZMesh2DXF c(m);
        Sets s;
        s.Attach(c);
        ASSERT_TRUE(c.ConvertBoundaryline2Plines(false, false));
        EXPECT_EQ(s.l1.GetCount(), lines);
        // The inner line ends 5 from the origin and the star stays at least 40 away, so its single
        // segment must turn up here and not in set 1.
        EXPECT_EQ(s.l3.GetCount(), 1);
        EXPECT_TRUE(Same(AllSegs(m), before));
        std::vector<Pnt3> ring = Ring(s);
        double area = 0, want = 0;
        bool simple = false;
        ASSERT_TRUE(Geos(ring, area, simple)) << "python3-shapely";
        EXPECT_TRUE(simple);
        // Shoelace sum: half the cross product of each pair of neighbouring points, with % 240
        // closing the last pair. The sign depends on the direction of travel while the GEOS area
        // has none, hence the fabs below.
        for (int i = 0; i < 240; ++i) {
            double a0 = 2 * M_PI * i / 240, a1 = 2 * M_PI * ((i + 1) % 240) / 240;
            double r0 = 50 + 10 * std::sin(7 * a0), r1 = 50 + 10 * std::sin(7 * a1);
            want += 0.5 * (r0 * std::cos(a0) * r1 * std::sin(a1) - r1 * std::cos(a1) * r0 * std::sin(a0));
        }
        // The tolerance is relative: for an area near 8000 it is about 0.008.
        EXPECT_NEAR(area, std::fabs(want), 1e-6 * std::fabs(want));
    }
}

TEST(CZMesh2DXF, AamaFailures) {
    // Each inner vector becomes one line of the piece. The lines of the second case miss each
    // other by 0.01 at (10, 10); in the third the first segment is itself only 0.01 long.
    struct Case {
        const char* name;
        std::vector<std::vector<Pnt3>> lines;
    } cases[] = {
        {"lens of two segments", {{Pnt3(0, 0, 0), Pnt3(10, 0, 0), Pnt3(0, 0, 0)}}},
        {"gap wider than the joint tolerance", {{Pnt3(0, 0, 0), Pnt3(10, 0, 0), Pnt3(10, 10, 0)}, {Pnt3(10, 10.01, 0), Pnt3(0, 10, 0), Pnt3(0, 0, 0)}}},
        {"first segment shorter than the closing distance",
         {{Pnt3(0, 0, 0), Pnt3(0.01, 0, 0), Pnt3(10, 0, 0), Pnt3(10, 10, 0), Pnt3(0, 10, 0), Pnt3(0, 0, 0)}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CToyMesh m;
        for (const auto& l : k.lines) AddLine(m, l);
        const auto before = AllSegs(m);
        CZMesh2DXF c(m);
        Sets s;
        s.Attach(c);
        EXPECT_FALSE(c.ConvertBoundaryline2Plines(false, false));
        EXPECT_TRUE(Same(AllSegs(m), before));
    }
    CToyMesh m;
    AddLine(m, {Pnt3(0, 0, 0), Pnt3(10, 0, 0), Pnt3(10, 10, 0), Pnt3(0, 10, 0), Pnt3(0, 0, 0)});
    CZMesh2DXF c(m);
    Sets s;
    s.Attach(c);
    // The same square converts in the first test with m_Flags left alone, so the refusal comes
    // from this value.
    c.m_Flags = 62;
    EXPECT_FALSE(c.ConvertBoundaryline2Plines(false, false));
}

TEST(CZMesh2DXF, BasicPolylinesAndNotchCuts) {
    CToyMesh m;
    Sets s;
    {
        CZMesh2DXF c(m);
        s.Attach(c);
        EXPECT_FALSE(c.ConvertSplineAndSeamBoundary2Plines(false));
    }
    // A segment shorter than 0.005 gives only its start: the next start point is dropped.
    AddLine(m, {Pnt3(0, 0, 0), Pnt3(10, 0, 0), Pnt3(10.002, 0, 0), Pnt3(20, 0, 0)});
    AddLine(m, {Pnt3(0, 5, 0), Pnt3(20, 5, 0)});
    qorb::CNotch2D n;
    n.shape = 0;
    n.lineIndex = 1;
    n.pts[0] = Pnt3(10, 4, 0);
    n.pts[1] = Pnt3(9, 6, 0);
    n.pts[2] = Pnt3(11, 6, 0);
    m.m_Notch2D.push_back(n);
    const auto before = AllSegs(m);
    for (bool seam : {false, true}) {
        // Fresh sets for each pass, so the counts cannot include polylines of the pass before.
        Sets t;
        CZMesh2DXF c(m);
        t.Attach(c);
        ASSERT_TRUE(c.ConvertSplineAndSeamBoundary2Plines(seam));
        // No seam-allowance spline: every line whatever bSeam says.
        ASSERT_EQ(t.l1.GetCount(), 2);
        // Four points become three: 10 to 10.002 is only 0.002 long, so 10.002 is dropped and 0,
        // 10, 20 remain.
        ASSERT_EQ(t.l1[0].GetCount(), 3);
        EXPECT_DOUBLE_EQ(t.p1[t.l1[0][1]].x, 10);
        EXPECT_DOUBLE_EQ(t.p1[t.l1[0][2]].x, 20);
        // The notch runs into line 1 as a V through its apex.
        ASSERT_EQ(t.l1[1].GetCount(), 5);
        EXPECT_NEAR(t.p1[t.l1[1][1]].x, 9.5, 1e-9);
        EXPECT_NEAR(t.p1[t.l1[1][2]].y, 4, 1e-9);
        EXPECT_NEAR(t.p1[t.l1[1][3]].x, 10.5, 1e-9);
        EXPECT_TRUE(Same(AllSegs(m), before));
    }
}

TEST(CZMesh2DXF, FeatureSegmentsAreShortened) {
    CToyMesh m;
    for (Pnt3 p : {Pnt3(0, 0, 0), Pnt3(100, 0, 0), Pnt3(0, 100, 0)}) {
        qorb::ZVert v;
        v.Co2d() = p;
        m.SetV(v);
    }
    qorb::ZFace f;
    f.SetVertex(0, 1, 2);
    m.SetF(f);
    // Points at x 0, 4 and 24 along the first edge: segments of length 4 and 20.
    for (double x : {0.0, 4.0, 24.0}) {
        m.m_FeaLinePts.faceIds.push_back(0);
        // Weights of vertices 0, 1 and 2. With corners (0, 0) and (100, 0), x = 24 gives (0.76,
        // 0.24, 0), which is the point (24, 0).
        m.m_FeaLinePts.bary.push_back(Pnt3(1 - x / 100, x / 100, 0));
    }
    CZMesh2DXF c(m);
    Sets s;
    s.Attach(c);
    ASSERT_TRUE(c.ConvertFeatureLine2Plines());
    ASSERT_EQ(s.l2.GetCount(), 2);
    // The segment of length 4 loses a tenth, 0.4, at each end. The one of length 20 loses 1.5 and
    // not 2, so the cut does not grow in proportion; the two lengths cover both cases.
    EXPECT_NEAR(s.p2[s.l2[0][0]].x, 0.4, 1e-9);
    EXPECT_NEAR(s.p2[s.l2[0][1]].x, 3.6, 1e-9);
    EXPECT_NEAR(s.p2[s.l2[1][0]].x, 5.5, 1e-9);
    EXPECT_NEAR(s.p2[s.l2[1][1]].x, 22.5, 1e-9);
}

TEST(CZMesh2DXF, AamaTieBetweenEqualCosinesTakesTheLowerLine) {
    // The right side twice, as line 1 and line 4: at (10, 0) both continue alike.
    CToyMesh m;
    AddLine(m, {Pnt3(0, 0, 0), Pnt3(10, 0, 0)});
    AddLine(m, {Pnt3(10, 0, 0), Pnt3(10, 10, 0)});
    AddLine(m, {Pnt3(10, 10, 0), Pnt3(0, 10, 0)});
    AddLine(m, {Pnt3(0, 10, 0), Pnt3(0, 0, 0)});
    AddLine(m, {Pnt3(10, 0, 0), Pnt3(10, 10, 0)});
    const auto before = AllSegs(m);
    CZMesh2DXF c(m);
    Sets s;
    s.Attach(c);
    ASSERT_TRUE(c.ConvertBoundaryline2Plines(false, false));
    ASSERT_EQ(s.l1.GetCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_NE(s.l1[i].GetLineIdx(), 4) << i;
    // The copy the loop passed over is an unused segment.
    ASSERT_EQ(s.l3.GetCount(), 1);
    EXPECT_EQ(s.l3[0].GetLineIdx(), 4);
    EXPECT_TRUE(Same(AllSegs(m), before));
}

TEST(CZMesh2DXF, BasicArrowsGrainLinesAndNotchMarks) {
    CToyMesh m;
    for (Pnt3 p : {Pnt3(0, 0, 0), Pnt3(100, 0, 0), Pnt3(0, 100, 0)}) {
        qorb::ZVert v;
        v.Co2d() = p;
        m.SetV(v);
    }
    qorb::ZFace f;
    f.SetVertex(0, 1, 2);
    m.SetF(f);
    AddLine(m, {Pnt3(0, 0, 0), Pnt3(100, 0, 0)});
    qorb::CGline arrow;  // from (10, 40) down to (10, 20); barb length 1.8 * 5
    // The tip comes first and the tail second, the reverse of the polyline expected below. The
    // last two points are 5 apart, the 5 in the barb length.
    for (Pnt3 p : {Pnt3(10, 20, 0), Pnt3(10, 40, 0), Pnt3(0, 0, 0), Pnt3(0, 5, 0)}) arrow.seg2D.push_back(p);
    m.m_Arrows.push_back(arrow);
    qorb::C3DLine grain;  // from (50, 10) up to (50, 60); barb length 0.2 * 50
    grain.cpt[0] = Pnt3(50, 10, 0);
    grain.cpt[1] = Pnt3(50, 60, 0);
    m.m_GLines2D.push_back(grain);
    qorb::CNotch3D notch;  // figure points (10, 10), (30, 10), (10, 30) in face 0
    for (int k = 0; k < 3; ++k) notch.faces[k] = 0;
    // With corners (0, 0), (100, 0) and (0, 100) the second and third weights are x and y in
    // hundredths: 0.1 and 0.1 give (10, 10).
    notch.bary[0] = Pnt3(0.8, 0.1, 0.1);
    notch.bary[1] = Pnt3(0.6, 0.3, 0.1);
    notch.bary[2] = Pnt3(0.6, 0.1, 0.3);
    m.m_Notch3D.push_back(notch);

    CZMesh2DXF c(m);
    Sets s;
    s.Attach(c);
    ASSERT_TRUE(c.ConvertSplineAndSeamBoundary2Plines(false));
    ASSERT_EQ(s.l1.GetCount(), 4);  // the outline line, then arrow, grain line, notch mark
    auto pt = [&](int line, int k) { return s.p1[s.l1[line][k]]; };
    const double s12 = std::sin(0.20943951023931953), c12 = std::cos(0.20943951023931953);
    // The factors are floats widened to double. 1.8f differs from 1.8 by about 5e-8, which times 5
    // is already more than the 1e-9 allowed below.
    const double ka = double(1.8f) * 5, kg = double(0.2f) * 50;
    // The barb leaves the tip backwards at 12 degrees to the shaft: for the arrow 9 long, ending
    // near (11.87, 28.80). The notch mark runs along the line from its tip (10, 10) towards (20,
    // 20), the middle of the other two figure points, 7 in x and y to either side.
    const struct {
        const char* what;
        int line;
        std::vector<Pnt3> want;
    } cases[] = {
        {"arrow: tail, tip, barb", 1, {Pnt3(10, 40, 0), Pnt3(10, 20, 0), Pnt3(10 + ka * s12, 20 + ka * c12, 0)}},
        {"grain line: start, end, barb", 2, {Pnt3(50, 10, 0), Pnt3(50, 60, 0), Pnt3(50 - kg * s12, 60 - kg * c12, 0)}},
        {"notch mark through its tip", 3, {Pnt3(17, 17, 0), Pnt3(10, 10, 0), Pnt3(3, 3, 0)}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_EQ(s.l1[k.line].GetCount(), int(k.want.size()));
        EXPECT_EQ(s.l1[k.line].GetKind(), 0);
        for (int i = 0; i < int(k.want.size()); ++i) {
            const Pnt3 got = pt(k.line, i);
            EXPECT_NEAR((got - k.want[i]).GetLength(), 0, 1e-9) << i;
        }
    }
}
