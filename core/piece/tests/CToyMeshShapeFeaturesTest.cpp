// Outline shape features: a circle, a square, a ray that meets the outline only behind the centre,
// an outline without extent, and random outlines checked against CGAL's smallest enclosing circle
// and shapely's (GEOS) ray crossings, area and length.
#include <gtest/gtest.h>
#include <unistd.h>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Min_circle_2.h>
#include <CGAL/Min_circle_2_traits_2.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "PieceFixtures.h"
#include "core/geometry/Loops.h"

using namespace qorb;
using namespace piece_fixtures;

namespace {

cvector<Pnt3> Closed(const std::vector<Pnt3>& pts) {
    cvector<Pnt3> out;
    for (const Pnt3& p : pts) out.push_back(p);
    out.push_back(pts[0]);
    return out;
}

std::vector<Pnt3> Circle(Pnt3 c, double r, int n) {
    std::vector<Pnt3> pts;
    for (int i = 0; i < n; ++i) pts.push_back(c + Pnt3(r * std::cos(2 * M_PI * i / n), r * std::sin(2 * M_PI * i / n), 0));
    return pts;
}

}  // namespace

TEST(ToyMeshShapeFeatures, CircleAndSquare) {
    float area = 0, perimeter = 0;
    cvector<float> sig;
    CToyMesh::ShapeFeaturesOfOutline(Closed(Circle(Pnt3(5, 7, 0), 3, 720)), area, perimeter, sig);
    ASSERT_EQ(sig.size(), 16u);
    for (float v : sig) EXPECT_NEAR(v, 10, 1e-3);
    EXPECT_NEAR(area, 100 * M_PI, 0.01);
    EXPECT_NEAR(perimeter, 20 * M_PI, 0.01);

    const double a = 4;
    CToyMesh::ShapeFeaturesOfOutline(Closed({Pnt3(1, 1, 0), Pnt3(1 + a, 1, 0), Pnt3(1 + a, 1 + a, 0), Pnt3(1, 1 + a, 0)}),
                                     area, perimeter, sig);
    EXPECT_NEAR(sig[0], 10, 1e-5);  // a corner
    EXPECT_NEAR(sig[2], 10 / std::sqrt(2.0), 1e-4);  // the middle of a side, 45 degrees on
    EXPECT_NEAR(area, 200, 1e-3);
    EXPECT_NEAR(perimeter, 40 * std::sqrt(2.0), 1e-3);
}

TEST(ToyMeshShapeFeatures, RayMeetingOnlyBehindTheCentre) {
    // A thin band along the upper half circle: the enclosing circle's centre lies below the band,
    // so rays into the lower half meet the band only behind the centre.
    std::vector<Pnt3> band;
    for (int i = 0; i <= 90; ++i) band.push_back(Pnt3(10.05 * std::cos(M_PI * i / 90), 10.05 * std::sin(M_PI * i / 90), 0));
    for (int i = 90; i >= 0; --i) band.push_back(Pnt3(9.95 * std::cos(M_PI * i / 90), 9.95 * std::sin(M_PI * i / 90), 0));
    float area = 0, perimeter = 0;
    cvector<float> sig;
    CToyMesh::ShapeFeaturesOfOutline(Closed(band), area, perimeter, sig);
    int negative = 0;
    for (float v : sig)
        if (v < 0) {
            ++negative;
            EXPECT_NEAR(v, -9.95 * 10 / 10.05, 0.01);  // the nearer crossing, the band's inner edge
        }
    EXPECT_GE(negative, 5);
}

TEST(ToyMeshShapeFeatures, OutlineWithoutExtentGivesZeros) {
    float area = 1, perimeter = 1;
    cvector<float> sig;
    for (const cvector<Pnt3>& outline : {cvector<Pnt3>(), Closed({Pnt3(2, 2, 0), Pnt3(2, 2, 0), Pnt3(2, 2, 0)})}) {
        CToyMesh::ShapeFeaturesOfOutline(outline, area, perimeter, sig);
        ASSERT_EQ(sig.size(), 16u);
        for (float v : sig) EXPECT_EQ(v, 0);
        EXPECT_EQ(area, 0);
        EXPECT_EQ(perimeter, 0);
    }
    CToyMesh empty;
    empty.GetFeaturesForPatMatch(area, perimeter, sig);
    EXPECT_EQ(area, 0);
}

TEST(ToyMeshShapeFeatures, PieceOutlineFromItsLines) {
    // A square of side 6 in four lines, two drawn against the loop.
    CToyMesh t;
    const Pnt3 c[4] = {Pnt3(0, 0, 0), Pnt3(6, 0, 0), Pnt3(6, 6, 0), Pnt3(0, 6, 0)};
    for (int i = 0; i < 4; ++i) {
        t.m_SplineVarray.push_back(i % 2 ? Spline({c[(i + 1) % 4], c[i]}, 0) : Spline({c[i], c[(i + 1) % 4]}, 0));
        CLineArray2D line;
        t.ConvertSpl2Lines(t.m_SplineVarray.back(), line);
        t.m_LineArr.push_back(line);
    }
    float area = 0, perimeter = 0;
    cvector<float> sig;
    t.GetFeaturesForPatMatch(area, perimeter, sig);
    EXPECT_NEAR(area, 200, 1e-3);
    EXPECT_NEAR(sig[0], 10, 1e-5);
    for (const CLineArray2D& l : t.m_LineArr) EXPECT_EQ(l.direction, -1);  // the piece's own lines untouched
}

// Random convex outlines (ellipses sampled at random angles) and random star-shaped ones: the
// scale agrees with CGAL's smallest enclosing circle, and for the convex ones every ray's reach
// agrees with GEOS.
TEST(ToyMeshShapeFeatures, AgreesWithCgalAndGeos) {
    using K = CGAL::Exact_predicates_exact_constructions_kernel;
    using MinCircle = CGAL::Min_circle_2<CGAL::Min_circle_2_traits_2<K>>;
    std::mt19937 rng(5212);
    std::uniform_real_distribution<double> unit(0, 1);
    char dirTemplate[] = "/tmp/corvane-features-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::filesystem::path dir = dirTemplate;
    struct Case {
        cvector<Pnt3> outline;
        bool convex;
        double cx, cy, R, theta0;
        float area, perimeter;
        cvector<float> sig;
    };
    std::vector<Case> cases;
    std::ofstream in(dir / "in.txt");
    in.precision(17);
    for (int k = 0; k < 60; ++k) {
        Case c;
        c.convex = k % 2 == 0;
        // Drawn one after the other, y first, as the cases were made: the order of a call's
        // arguments differs between compilers.
        const double oy = unit(rng) * 20 - 10;
        const double ox = unit(rng) * 20 - 10;
        const Pnt3 o(ox, oy, 0);
        const int n = 6 + int(unit(rng) * 40);
        std::vector<double> angles;
        for (int i = 0; i < n; ++i) angles.push_back(2 * M_PI * unit(rng));
        std::sort(angles.begin(), angles.end());
        const double ax = 1 + 4 * unit(rng), ay = 1 + 4 * unit(rng), rot = unit(rng) * M_PI;
        std::vector<Pnt3> pts;
        for (double a : angles) {
            const double r = c.convex ? 1 : 0.4 + 0.6 * unit(rng);
            pts.push_back(o + Pnt3(r * ax * std::cos(a), r * ay * std::sin(a), 0).RotateZ(rot));
        }
        c.outline = Closed(pts);
        std::vector<K::Point_2> kp;
        for (const Pnt3& p : pts) kp.emplace_back(p.x, p.y);
        MinCircle mc(kp.begin(), kp.end(), true);
        const double kx = CGAL::to_double(mc.circle().center().x());
        const double ky = CGAL::to_double(mc.circle().center().y());
        c.R = std::sqrt(CGAL::to_double(mc.circle().squared_radius()));
        // The rays leave from the centre the features use; it must be CGAL's.
        cvector<Pnt2> flat;
        for (const Pnt3& p : pts) flat.push_back(Pnt2(p.x, p.y));
        Pnt2 centre;
        float radius = 0;
        ASSERT_TRUE(GetPtsCenter(flat, centre, radius));
        EXPECT_NEAR(centre.x, kx, 1e-4 * c.R);
        EXPECT_NEAR(centre.y, ky, 1e-4 * c.R);
        EXPECT_NEAR(radius, c.R, 1e-4 * c.R);
        c.cx = centre.x;
        c.cy = centre.y;
        // Several points lie on the circle: the first farthest one in single precision sets ray 0.
        float far = 0;
        for (const Pnt3& p : pts) {
            const float d = float(std::hypot(p.x - c.cx, p.y - c.cy));
            if (d > far) {
                far = d;
                c.theta0 = std::atan2(p.y - c.cy, p.x - c.cx);
            }
        }
        CToyMesh::ShapeFeaturesOfOutline(c.outline, c.area, c.perimeter, c.sig);
        in << c.outline.size() << " ";
        for (const Pnt3& p : c.outline) in << p.x << " " << p.y << " ";
        in << c.cx << " " << c.cy << " " << c.R << " " << c.theta0 << "\n";
        cases.push_back(c);
    }
    in.close();
    {
        std::ofstream py(dir / "rays.py");
        py << "import sys, math\n"
              "from shapely.geometry import Polygon, LineString\n"
              "out = open(sys.argv[2], 'w')\n"
              "for row in open(sys.argv[1]):\n"
              "    v = [float(x) for x in row.split()]\n"
              "    n = int(v[0]); xy = v[1:1 + 2 * n]; cx, cy, R, t0 = v[1 + 2 * n:]\n"
              "    poly = Polygon([(xy[2 * i], xy[2 * i + 1]) for i in range(n)])\n"
              "    s = 10.0 / R\n"
              "    vals = [poly.area * s * s, poly.length * s]\n"
              "    for i in range(1, 16):\n"
              "        a = t0 + i * math.pi / 8\n"
              "        d = 2 * R\n"
              "        ray = LineString([(cx - d * math.cos(a), cy - d * math.sin(a)), (cx + d * math.cos(a), cy + d * math.sin(a))])\n"
              "        hit = ray.intersection(poly.exterior)\n"
              "        parts = list(hit.geoms) if hasattr(hit, 'geoms') else [hit]\n"
              "        pts = [q for g in parts if not g.is_empty for q in g.coords]\n"
              "        best = -1.0\n"
              "        for (px, py) in pts:\n"
              "            t = ((px - cx) * math.cos(a) + (py - cy) * math.sin(a)) / d\n"
              "            best = max(best, t)\n"
              "        vals.append(best * d * s)\n"
              "    out.write(' '.join(repr(x) for x in vals) + '\\n')\n";
    }
    const std::string cmd = "/usr/bin/python3 " + (dir / "rays.py").string() + " " + (dir / "in.txt").string() + " " +
                            (dir / "out.txt").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "needs python3-shapely: " << cmd;
    std::ifstream out(dir / "out.txt");
    int rays = 0;
    for (const Case& c : cases) {
        std::vector<double> v(17);
        for (double& x : v) ASSERT_TRUE(out >> x);
        // GEOS's figures are scaled by CGAL's radius.
        EXPECT_NEAR(c.area, v[0], 2e-3 * std::fabs(v[0]));
        EXPECT_NEAR(c.perimeter, v[1], 2e-3 * v[1]);
        EXPECT_NEAR(c.sig[0], 10, 1e-3);
        if (!c.convex) continue;
        for (int i = 1; i < 16; ++i, ++rays) EXPECT_NEAR(c.sig[i], v[i + 1], 2e-3 * 10) << "ray " << i;
    }
    EXPECT_EQ(rays, 30 * 15);
    std::filesystem::remove_all(dir);
}
