// The part of a boundary line between two points, on the sample's pieces, against shapely's
// substring of the same polyline between the two points' distances along it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "PatViewWindow.h"
#include "model/ZModel.h"
#include "ui/view2d/PatLinePart.h"

using view2dtest::PatViewWindow;

namespace {

bool HaveShapely() { return std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null") == 0; }

struct Query {
    qorb::Pnt3 a, b;
    int segA, segB;
};

// shapely.ops.substring(line, project(a), project(b)).length for each query.
std::vector<double> ShapelyLengths(const qorb::cvector<qorb::Pnt4>& segs, const std::vector<Query>& qs) {
    const std::string path = testing::TempDir() + "linepart.txt";
    FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "%.17g %.17g\n", segs[0].x, segs[0].y);
    for (const qorb::Pnt4& s : segs) std::fprintf(f, "%.17g %.17g\n", s.z, s.w);
    std::fprintf(f, "Q\n");
    for (const Query& q : qs) std::fprintf(f, "%.17g %.17g %.17g %.17g\n", q.a.x, q.a.y, q.b.x, q.b.y);
    std::fclose(f);
    const std::string script =
        "import sys\n"
        "from shapely.geometry import LineString, Point\n"
        "from shapely.ops import substring\n"
        "rows = open(sys.argv[1]).read().split('\\n')\n"
        "q = rows.index('Q')\n"
        "line = LineString([tuple(map(float, r.split())) for r in rows[:q]])\n"
        "for r in rows[q + 1:]:\n"
        "    if not r: continue\n"
        "    ax, ay, bx, by = map(float, r.split())\n"
        "    d1, d2 = line.project(Point(ax, ay)), line.project(Point(bx, by))\n"
        "    print('%.12f' % substring(line, min(d1, d2), max(d1, d2)).length)\n";
    const std::string spath = testing::TempDir() + "linepart.py";
    FILE* s = std::fopen(spath.c_str(), "w");
    std::fputs(script.c_str(), s);
    std::fclose(s);
    std::vector<double> out;
    FILE* p = popen(("/usr/bin/python3 " + spath + " " + path).c_str(), "r");
    double v = 0;
    while (p && std::fscanf(p, "%lf", &v) == 1) out.push_back(v);
    if (p) pclose(p);
    return out;
}

qorb::Pnt3 On(const qorb::Pnt4& s, double t) { return qorb::Pnt3(s.x + (s.z - s.x) * t, s.y + (s.w - s.y) * t, 0); }

TEST(PatLinePart, LengthsMatchShapelySubstringOnTheSamplesLines) {
    if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
    if (!HaveShapely()) GTEST_SKIP() << "no python3-shapely";
    PatViewWindow w;
    ASSERT_TRUE(w.Open());
    qorb::ZModel& m = *w.Model();
    int checked = 0;
    for (int i = 0; i + 1 < m.GetUnwrappedMeshSize() && checked < 3; ++i) {
        const qorb::CToyMesh* piece = m.GetUnwrappedMesh(i);
        for (int l = 0; l < int(piece->GetLineArr().size()) && checked < 3; ++l) {
            const qorb::cvector<qorb::Pnt4>& segs = piece->GetLineArr()[l].segments;
            const int n = int(segs.size());
            if (n < 6) continue;
            // On one segment, on neighbours, far apart, given from the higher segment, the whole line.
            const std::vector<Query> qs = {
                {On(segs[1], 0.2), On(segs[1], 0.7), 1, 1},
                {On(segs[1], 0.5), On(segs[2], 0.5), 1, 2},
                {On(segs[0], 0.3), On(segs[n - 2], 0.6), 0, n - 2},
                {On(segs[n - 1], 0.9), On(segs[2], 0.1), n - 1, 2},
                {On(segs[0], 0.0), On(segs[n - 1], 1.0), 0, n - 1},
            };
            const std::vector<double> want = ShapelyLengths(segs, qs);
            ASSERT_EQ(want.size(), qs.size());
            for (size_t k = 0; k < qs.size(); ++k) {
                qorb::cvector<qorb::Pnt4> part;
                const double got = GetLinePartBetween(piece, l, qs[k].a, qs[k].b, qs[k].segA, qs[k].segB, part);
                EXPECT_NEAR(got, want[k], 1e-6) << "piece " << i << " line " << l << " query " << k;
                // The part runs on from segment to segment.
                for (size_t s = 1; s < part.size(); ++s) {
                    EXPECT_DOUBLE_EQ(part[s - 1].z, part[s].x);
                    EXPECT_DOUBLE_EQ(part[s - 1].w, part[s].y);
                }
                EXPECT_EQ(int(part.size()), std::abs(qs[k].segB - qs[k].segA) + 1);
            }
            ++checked;
        }
    }
    EXPECT_EQ(checked, 3);
}

TEST(PatLinePart, OutOfRangeIndexesGiveNothing) {
    if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
    PatViewWindow w;
    ASSERT_TRUE(w.Open());
    const qorb::CToyMesh* piece = w.Model()->GetUnwrappedMesh(0);
    const int lines = int(piece->GetLineArr().size());
    const int n = int(piece->GetLineArr()[0].segments.size());
    const struct {
        const qorb::CToyMesh* piece;
        int line, segA, segB;
    } cases[] = {{nullptr, 0, 0, 0}, {piece, -1, 0, 0}, {piece, lines, 0, 0}, {piece, 0, -1, 0},
                 {piece, 0, 0, n}, {piece, 0, n, 0}};
    for (const auto& c : cases) {
        qorb::cvector<qorb::Pnt4> part(3);
        EXPECT_EQ(GetLinePartBetween(c.piece, c.line, qorb::Pnt3(), qorb::Pnt3(1, 1, 0), c.segA, c.segB, part), 0.0);
        EXPECT_TRUE(part.empty());
    }
}

} // namespace
