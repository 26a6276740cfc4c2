// Placing pattern pieces on the layout sheet; the overlap test against GEOS.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "core/geometry/tests/Shapely.h"
#include "model/tests/ModelFixtures.h"

using namespace qorb;
using model_fixtures::AddPieces;

namespace {

// A pattern whose boundary spline and outline line run through the points in order (closed).
CPattern Polygon(int id, const std::vector<Pnt3>& pts) {
    CPattern p;
    p.m_MeshId = id;
    CSpline s;
    CLineArray2D l;
    l.direction = 1;
    for (size_t k = 0; k < pts.size(); ++k) {
        s.AddCtrlPt(pts[k]);
        const Pnt3& q = pts[(k + 1) % pts.size()];
        l.segments.push_back(Pnt4(pts[k].x, pts[k].y, q.x, q.y));
    }
    p.m_SplineVarray.push_back(s);
    p.m_LineArr.push_back(l);
    return p;
}

// Counter-clockwise rectangle.
CPattern Rect(int id, double x0, double y0, double x1, double y1) {
    return Polygon(id, {Pnt3(x0, y0, 0), Pnt3(x1, y0, 0), Pnt3(x1, y1, 0), Pnt3(x0, y1, 0)});
}

// A sheet from x = 0 to the right, y from 0 (bottom) to width (top).
void Sheet(ZModel& m, double width, double length = 1000) {
    m.m_SheetFrame[0] = Pnt3(length, width, 0);
    m.m_SheetFrame[1] = Pnt3(0, width, 0);
    m.m_SheetFrame[2] = Pnt3(0, 0, 0);
    m.m_SheetFrame[3] = Pnt3(length, 0, 0);
    m.m_SheetWidth = width;
}

double MinX(const CPattern& p) {
    double v = 1e300;
    for (const Pnt3& c : p.m_SplineVarray[0].GetCtrlPointArr()) v = std::min(v, c.x);
    return v;
}
double MaxY(const CPattern& p) {
    double v = -1e300;
    for (const Pnt3& c : p.m_SplineVarray[0].GetCtrlPointArr()) v = std::max(v, c.y);
    return v;
}

}  // namespace

TEST(LayoutPlacement, LonePatternEndsInTheTopLeftCornerAndSetsTheFigures) {
    ZModel m;
    Sheet(m, 100);
    AddPieces(m, {7});  // a 1 x 1 piece: 2D area 1
    m.m_LayoutPatterns.push_back(Rect(7, -5, 20, 15, 30));  // partly left of the sheet
    ASSERT_TRUE(m.CreatePL(0));
    const CPattern& p = m.m_LayoutPatterns[0];
    EXPECT_TRUE(p.m_bLaidOut);
    EXPECT_NEAR(MinX(p), 0, 1e-12);
    EXPECT_NEAR(MaxY(p), 100, 1e-12);
    EXPECT_NEAR(p.m_LineArr[0].segments[0].x, 0, 1e-12);  // the outline moved with it
    EXPECT_NEAR(m.m_UsedLength, 20, 1e-12);
    EXPECT_NEAR(m.m_SheetFrame[4].x, 20, 1e-12);
    EXPECT_NEAR(m.m_PiecesArea, 1, 1e-12);
    EXPECT_NEAR(m.m_UsedArea, 2000, 1e-9);
    EXPECT_NEAR(m.m_UseRatio, 1.0 / 2000 * 100, 1e-12);

    // no used area: no utilisation rather than a division by zero
    ZModel z;
    Sheet(z, 0);
    z.m_LayoutPatterns.push_back(Rect(7, 0, 0, 10, 0));
    EXPECT_TRUE(z.CreatePL(0));
    EXPECT_EQ(z.m_UseRatio, 0);

    EXPECT_FALSE(m.CreatePL(1));
    EXPECT_FALSE(m.CreatePL(-1));
}

TEST(LayoutPlacement, CrossingDropIsRefusedTouchingUpwardEdgeStopsTheSlide) {
    ZModel m;
    Sheet(m, 100);
    m.m_LayoutPatterns.push_back(Rect(1, 0, 90, 10, 100));
    m.m_LayoutPatterns[0].m_bLaidOut = true;
    m.m_LayoutPatterns.push_back(Rect(2, 5, 50, 30, 95));  // crosses the first
    EXPECT_FALSE(m.CreatePL(1));
    EXPECT_TRUE(m.m_LayoutPatterns[1].m_bLaidOut);
    EXPECT_EQ(MinX(m.m_LayoutPatterns[1]), 5);  // not slid
    // the figures still follow the drop
    EXPECT_NEAR(m.m_UsedLength, 30, 1e-12);

    // 0.00005 right of the first pattern's upward right side: the contact holds it there
    m.m_LayoutPatterns[1] = Rect(2, 10.00005, 92, 20, 98);
    EXPECT_TRUE(m.CreatePL(1));
    const CPattern& b = m.m_LayoutPatterns[1];
    EXPECT_NEAR(MinX(b), 10, 1e-9);
    EXPECT_NEAR(MaxY(b), 100, 1e-12);

    // the same gap against a downward edge is no contact: the slide goes on to the nearest real
    // obstacle, the first pattern's far side
    m.m_LayoutPatterns[0] = Polygon(1, {Pnt3(0, 90, 0), Pnt3(0, 100, 0), Pnt3(10, 100, 0), Pnt3(10, 90, 0)});
    m.m_LayoutPatterns[1] = Rect(2, 10.00005, 92, 20, 98);
    m.m_LayoutPatterns[1].m_bLaidOut = false;
    EXPECT_TRUE(m.CreatePL(1));
    EXPECT_NEAR(MinX(m.m_LayoutPatterns[1]), 0, 1e-9);
}

TEST(LayoutPlacement, OverlapAgreesWithGeos) {
    std::mt19937 rng(35);
    std::uniform_real_distribution<double> u(0, 1);
    auto star = [&](double cx, double cy, double r, int n) {
        std::vector<Pnt3> pts;
        for (int k = 0; k < n; ++k) {
            const double a = 2 * M_PI * (k + 0.8 * u(rng)) / n, rr = r * (0.3 + 0.7 * u(rng));
            pts.push_back(Pnt3(cx + rr * std::cos(a), cy + rr * std::sin(a), 0));
        }
        return pts;
    };
    std::vector<std::pair<std::vector<Pnt3>, std::vector<Pnt3>>> pairs;
    for (int i = 0; i < 300; ++i)
        pairs.push_back({star(500, 500, 100, 5 + int(u(rng) * 20)),
                         star(500 + 250 * u(rng), 500 + 250 * u(rng), 120 * u(rng) + 5, 5 + int(u(rng) * 20))});
    // crafted: a shared corner, a shared stretch of edge, one inside the other, boxes that meet
    // with outlines apart
    auto sq = [](double x0, double y0, double x1, double y1) {
        return std::vector<Pnt3>{Pnt3(x0, y0, 0), Pnt3(x1, y0, 0), Pnt3(x1, y1, 0), Pnt3(x0, y1, 0)};
    };
    pairs.push_back({sq(400, 400, 500, 500), sq(500, 500, 600, 600)});
    pairs.push_back({sq(400, 400, 500, 500), sq(500, 420, 600, 450)});
    pairs.push_back({sq(400, 400, 500, 500), sq(420, 420, 450, 450)});
    pairs.push_back({{Pnt3(400, 400, 0), Pnt3(500, 400, 0), Pnt3(400, 500, 0)}, sq(470, 470, 520, 520)});

    std::ostringstream in;
    for (const auto& pr : pairs) {
        for (const auto* poly : {&pr.first, &pr.second}) {
            for (const Pnt3& p : *poly) in << p.x << ' ' << p.y << ' ';
            in << '\n';
        }
    }
    const char* script =
        "import sys\n"
        "from shapely.geometry import LinearRing\n"
        "lines = open(sys.argv[1]).read().split('\\n')\n"
        "out = open(sys.argv[2], 'w')\n"
        "for i in range(0, len(lines) - 1, 2):\n"
        "    a, b = ([float(t) for t in lines[j].split()] for j in (i, i + 1))\n"
        "    ra, rb = (LinearRing(list(zip(v[0::2], v[1::2]))) for v in (a, b))\n"
        "    out.write('1\\n' if ra.intersects(rb) else '0\\n')\n";
    std::string result;
    ASSERT_TRUE(geomtest::RunShapely(script, in.str(), result));
    std::istringstream answers(result);
    int crossing = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        int geos = -1;
        answers >> geos;
        ASSERT_NE(geos, -1) << i;
        ZModel m;
        Sheet(m, 1000);
        m.m_LayoutPatterns.push_back(Polygon(1, pairs[i].first));
        m.m_LayoutPatterns[0].m_bLaidOut = true;
        m.m_LayoutPatterns.push_back(Polygon(2, pairs[i].second));
        EXPECT_EQ(!m.CreatePL(1), geos == 1) << "pair " << i;
        crossing += geos;
    }
    EXPECT_GT(crossing, 50);
    EXPECT_LT(crossing, int(pairs.size()) - 50);
}
