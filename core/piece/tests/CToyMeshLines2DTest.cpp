// What reads a piece's 2D lines: length, point by length, the inside test (against GEOS through
// shapely), notches kept in step with deleted lines, erasing, chaining, measuring on the model, the
// splines meeting at an end, and the crossing tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "PieceFixtures.h"

using namespace qorb;
using namespace piece_fixtures;

namespace {

// Copies a braced list into a cvector by push_back, so the tests can pass literal index lists to
// the piece's methods.
cvector<int> Ints(std::initializer_list<int> v) {
    cvector<int> out;
    for (int i : v) out.push_back(i);
    return out;
}

// Copies into a std::vector so that a result can be compared with a braced literal and printed by
// gtest when it differs.
std::vector<int> Std(const cvector<int>& v) { return std::vector<int>(v.begin(), v.end()); }

// A line through the points, one segment per step.
CLineArray2D Polyline(std::initializer_list<Pnt3> pts, int clineId = -1) {
    // The z of the points is dropped: a Pnt4 holds a segment's start in x, y and its end in z, w.
    // Joints are stored twice, as the end of one segment and the start of the next.
    CLineArray2D line;
    line.clineId = clineId;
    // Null until the first point has been read, so n points give n - 1 segments and a single point
    // gives none. The pointer stays valid because the initializer list's elements outlive the
    // loop.
    const Pnt3* prev = nullptr;
    for (const Pnt3& p : pts) {
        if (prev) line.segments.push_back(Pnt4(prev->x, prev->y, p.x, p.y));
        prev = &p;
    }
    return line;
}

// Fills m_LineArr alone; splines, notches and traces are left empty, so tests built on it exercise
// what depends on the lines themselves.
CToyMesh WithLines(std::initializer_list<CLineArray2D> lines) {
    CToyMesh t;
    for (const CLineArray2D& l : lines) t.m_LineArr.push_back(l);
    return t;
}

}  // namespace

TEST(ToyMeshLines2D, LengthAndPointByLength) {
    CToyMesh t = WithLines({Polyline({Pnt3(0, 0, 0), Pnt3(3, 0, 0), Pnt3(3, 4, 0)}),
                            Polyline({Pnt3(0, 0, 0), Pnt3(3, 0, 0), Pnt3(3, 0, 0), Pnt3(3, 4, 0)}),
                            Polyline({Pnt3(1, 1, 0), Pnt3(1, 1, 0)}), CLineArray2D()});
    EXPECT_EQ(t.ObtainLengthOfSelLine(0), 7);
    EXPECT_EQ(t.ObtainLengthOfSelLine(1), 7);
    EXPECT_EQ(t.ObtainLengthOfSelLine(3), 0);
    EXPECT_EQ(t.ObtainLengthOfSelLine(4), 0);
    EXPECT_EQ(t.ObtainLengthOfSelLine(-1), 0);
    struct Case {
        const char* name;
        int line;
        double s;
        Pnt3 at;
    } cases[] = {
        {"on the second segment", 0, 5, Pnt3(3, 2, 0)},
        {"beyond the end, on the last segment's extension", 0, 8, Pnt3(3, 5, 0)},
        {"at the joint", 0, 3, Pnt3(3, 0, 0)},
        {"at the start", 0, 0, Pnt3(0, 0, 0)},
        {"before the start", 0, -1, Pnt3(-1, 0, 0)},
        {"a zero-length segment is passed over", 1, 5, Pnt3(3, 2, 0)},
        {"zero-length segment, beyond the end", 1, 9, Pnt3(3, 6, 0)},
        {"only zero-length segments: the start", 2, 0.5, Pnt3(1, 1, 0)},
        {"no segments: the origin", 3, 2, Pnt3(0, 0, 0)},
        {"no such line: the origin", 9, 2, Pnt3(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pnt3 p = t.ObtainPosOfSelLineByLength(c.s, c.line);
        EXPECT_PNT_NEAR(p, c.at, 1e-6);
    }
}

TEST(ToyMeshLines2D, InsideASquareOfFourLines) {
    // Each side is a line of its own, so no single line encloses anything: the test has to combine
    // the crossings of the whole line array.
    CToyMesh t = WithLines({Polyline({Pnt3(0, 0, 0), Pnt3(4, 0, 0)}), Polyline({Pnt3(4, 0, 0), Pnt3(4, 4, 0)}),
                            Polyline({Pnt3(4, 4, 0), Pnt3(0, 4, 0)}), Polyline({Pnt3(0, 4, 0), Pnt3(0, 0, 0)})});
    EXPECT_TRUE(t.IsPointInside2D(Pnt3(2, 2, 0)));
    EXPECT_TRUE(t.IsPointInside2D(Pnt3(0.01, 3.99, 0)));
    EXPECT_FALSE(t.IsPointInside2D(Pnt3(5, 2, 0)));
    EXPECT_FALSE(t.IsPointInside2D(Pnt3(2, -0.5, 0)));
    // Lower and left edges count as inside, upper and right ones not (the winding rule's half-open
    // crossing).
    EXPECT_TRUE(t.IsPointInside2D(Pnt3(2, 0, 0)));
    EXPECT_FALSE(t.IsPointInside2D(Pnt3(2, 4, 0)));
    // The same square drawn clockwise winds -1: still inside.
    CToyMesh cw = WithLines({Polyline({Pnt3(0, 0, 0), Pnt3(0, 4, 0), Pnt3(4, 4, 0), Pnt3(4, 0, 0), Pnt3(0, 0, 0)})});
    EXPECT_TRUE(cw.IsPointInside2D(Pnt3(2, 2, 0)));
    // Without lines nothing is enclosed, so the origin is outside.
    EXPECT_FALSE(CToyMesh().IsPointInside2D(Pnt3(0, 0, 0)));
}

// Random star-shaped outlines, some with a star-shaped hole drawn the other way round, split over
// several 2D lines; GEOS (shapely's Polygon.contains) decides for random points.
TEST(ToyMeshLines2D, InsideTestAgreesWithGeos) {
    // A fixed seed repeats the same outlines and points from run to run, so a disagreement can be
    // reproduced.
    std::mt19937 rng(29);
    std::uniform_real_distribution<double> unit(0, 1);
    // mkdtemp writes the generated name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char dirTemplate[] = "/tmp/corvane-inside-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::filesystem::path dir = dirTemplate;
    struct Polygon {
        std::vector<std::vector<Pnt3>> rings;  // outer ring first
        std::vector<Pnt3> points;
    };
    std::vector<Polygon> polygons;
    for (int k = 0; k < 40; ++k) {
        Polygon poly;
        const Pnt3 c(unit(rng) * 10 - 5, unit(rng) * 10 - 5, 0);
        // Makes a ring of n corners about c, with radii between r0 and r1. The closing corner is
        // not repeated; both the script and the line builder below join the last corner to the
        // first.
        auto star = [&](int n, double r0, double r1, bool ccw) {
            // Gaps below pi keep the ring around a disk about c, so the hole stays inside.
            std::vector<double> angles;
            // Corner i lies in the first 80% of its slot of 2 pi / n, so the angles rise strictly
            // and the ring does not cross itself. Neighbours are at most 1.8 slots apart: for n =
            // 5 that is 0.72 pi, below pi.
            for (int i = 0; i < n; ++i) angles.push_back(2 * M_PI * (i + 0.8 * unit(rng)) / n);
            if (!ccw) std::reverse(angles.begin(), angles.end());
            std::vector<Pnt3> ring;
            for (double a : angles) {
                const double r = r0 + (r1 - r0) * unit(rng);
                ring.push_back(c + Pnt3(r * std::cos(a), r * std::sin(a), 0));
            }
            return ring;
        };
        // Gives 5 to 34 corners, as unit stays below 1. The lower bound matters: the gap limit in
        // star relies on at least 5 corners for the outer ring.
        const int n = 5 + int(unit(rng) * 30);
        poly.rings.push_back(star(n, 0.8, 3, k % 3 != 2));
        // The hole runs opposite to the outer ring, so its winding cancels the outer one to 0; run
        // the same way it would add up to 2 and count as inside. Its radius of at most 0.3 fits:
        // the outer ring's edges stay at least 0.8 * cos(0.36 pi), about 0.34, from c.
        if (k % 2 == 1) poly.rings.push_back(star(5 + int(unit(rng) * 8), 0.05, 0.3, k % 3 == 2));
        // The box of side 8 about c reaches past the largest outer radius of 3, so the sample
        // holds points outside the ring as well as inside.
        for (int i = 0; i < 300; ++i) poly.points.push_back(c + Pnt3(unit(rng) * 8 - 4, unit(rng) * 8 - 4, 0));
        polygons.push_back(poly);
    }
    {
        // The stream lives in its own block so that it is flushed and closed before the script
        // reads the file; the script's stream below is scoped for the same reason.
        std::ofstream in(dir / "in.txt");
        // 17 significant digits bring a double back unchanged from text, so GEOS judges the same
        // coordinates as the piece does.
        in.precision(17);
        // Per polygon: the number of rings, then for each ring its corner count and x y pairs,
        // then the point count and the points. The script reads by tokens, so line breaks carry no
        // meaning, but the order must match its calls to take().
        for (const Polygon& p : polygons) {
            in << p.rings.size() << "\n";
            for (const auto& ring : p.rings) {
                in << ring.size();
                for (const Pnt3& q : ring) in << " " << q.x << " " << q.y;
                in << "\n";
            }
            in << p.points.size();
            for (const Pnt3& q : p.points) in << " " << q.x << " " << q.y;
            in << "\n";
        }
    }
    {
        // The script writes one line per polygon with one character per point: 1 for contained, b
        // for not contained but within 1e-9 of the boundary, 0 otherwise. contains() excludes the
        // boundary itself, which is why points on it need their own answer.
        std::ofstream py(dir / "contains.py");
        py << "import sys\n"
              "from shapely.geometry import Polygon, Point\n"
              "tok = open(sys.argv[1]).read().split()\n"
              "pos = 0\n"
              "def take():\n"
              "    global pos\n"
              "    pos += 1\n"
              "    return tok[pos - 1]\n"
              "out = open(sys.argv[2], 'w')\n"
              "while pos < len(tok):\n"
              "    rings = []\n"
              "    for r in range(int(take())):\n"
              "        n = int(take())\n"
              "        rings.append([(float(take()), float(take())) for i in range(n)])\n"
              "    poly = Polygon(rings[0], rings[1:])\n"
              "    n = int(take())\n"
              "    pts = [Point(float(take()), float(take())) for i in range(n)]\n"
              "    out.write(''.join('1' if poly.contains(p) else ('b' if poly.boundary.distance(p) < 1e-9 else '0')"
              " for p in pts) + '\\n')\n";
    }
    const std::string cmd = "/usr/bin/python3 " + (dir / "contains.py").string() + " " + (dir / "in.txt").string() +
                            " " + (dir / "out.txt").string();
    // A missing interpreter, a missing shapely or an exception in the script gives a non-zero
    // status and stops the test before any answers are read.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "needs python3-shapely: " << cmd;
    std::ifstream out(dir / "out.txt");
    int compared = 0;
    for (const Polygon& p : polygons) {
        std::string answers;
        // Answers come back in the order the polygons were written, so line and polygon stay
        // paired; the length check below guards the pairing of characters and points.
        ASSERT_TRUE(std::getline(out, answers));
        ASSERT_EQ(answers.size(), p.points.size());
        // Each ring split over three lines, in order.
        CToyMesh t;
        for (const auto& ring : p.rings) {
            const unsigned n = ring.size();
            for (unsigned part = 0; part < 3; ++part) {
                CLineArray2D line;
                // The integer bounds split the ring without gaps or overlaps: 5 corners give the
                // ranges 0 to 1, 1 to 3 and 3 to 5, upper ends excluded.
                for (unsigned i = part * n / 3; i < (part + 1) * n / 3; ++i) {
                    // The modulo makes the last edge run back to corner 0; without it the ring
                    // would stay open and the winding would be wrong.
                    const Pnt3 &a = ring[i], &b = ring[(i + 1) % n];
                    line.segments.push_back(Pnt4(a.x, a.y, b.x, b.y));
                }
                t.m_LineArr.push_back(line);
            }
        }
        for (unsigned i = 0; i < p.points.size(); ++i) {
            if (answers[i] == 'b') continue;  // on the boundary: the half-open rule decides
            EXPECT_EQ(t.IsPointInside2D(p.points[i]), answers[i] == '1') << p.points[i].x << " " << p.points[i].y;
            ++compared;
        }
    }
    // 40 polygons of 300 points make 12000 comparisons. The floor keeps the test from passing when
    // many points have been skipped as boundary points.
    EXPECT_GT(compared, 11000);
    std::filesystem::remove_all(dir);
}

TEST(ToyMeshLines2D, NotchesFollowADeletedLine) {
    CToyMesh t;
    for (int line : {1, 2, 4, 2, 0}) {
        CNotch2D n;
        n.lineIndex = line;
        t.m_Notch2D.push_back(n);
    }
    // A negative index is refused and the notches stay as they were.
    EXPECT_FALSE(t.Update2DNotchOnDelLine(-1));
    EXPECT_EQ(t.m_Notch2D.size(), 5u);
    EXPECT_TRUE(t.Update2DNotchOnDelLine(2));
    std::vector<int> lines;
    for (const CNotch2D& n : t.m_Notch2D) lines.push_back(n.lineIndex);
    EXPECT_EQ(lines, (std::vector<int>{1, 3, 0}));
    // With no notches to update the call returns false, even for an index that is not negative.
    EXPECT_FALSE(CToyMesh().Update2DNotchOnDelLine(0));
}

TEST(ToyMeshLines2D, DeletingLinesByIndex) {
    auto six = [] {
        CToyMesh t;
        // The original index is kept as clineId, so the survivors can still be told apart after
        // the array has closed up.
        for (int i = 0; i < 6; ++i) t.m_LineArr.push_back(Polyline({Pnt3(i, 0, 0), Pnt3(i, 1, 0)}, i));
        // One spline beside six lines: its count must stay 1, because deleting by this route
        // touches the lines and not the splines.
        t.m_SplineVarray.push_back(Spline({Pnt3(0, 0, 0), Pnt3(1, 0, 0)}));
        return t;
    };
    auto ids = [](const CToyMesh& t) {
        std::vector<int> v;
        for (const CLineArray2D& l : t.m_LineArr) v.push_back(l.clineId);
        return v;
    };
    struct Case {
        const char* name;
        std::initializer_list<int> list;
        std::vector<int> left;
    } cases[] = {
        {"largest first removes those lines", {3, 1}, {0, 2, 4, 5}},
        {"smallest first: later indices refer to the shortened list", {1, 3}, {0, 2, 3, 5}},
        {"an index out of range is passed over", {7, -1, 5}, {0, 1, 2, 3, 4}},
        {"empty list", {}, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CToyMesh t = six();
        // A fresh copy for each case, since the call empties the list it is given.
        cvector<int> list = Ints(c.list);
        EXPECT_TRUE(t.DeleteLines(&list));
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(ids(t), c.left);
        EXPECT_EQ(t.GetSplineSize(), 1);
    }
    CToyMesh t = six();
    // A null list counts as nothing to delete and still reports success.
    EXPECT_TRUE(t.DeleteLines(nullptr));
}

namespace {

// Lines i with traces i through the given vertex ids (cut line id 10 + i unless given).
CToyMesh Traced(std::initializer_list<std::initializer_list<int>> traces) {
    CToyMesh t;
    int i = 0;
    for (auto vs : traces) {
        CLineArray2D line;
        line.clineId = 10 + i;
        // innerId is the line's index into m_ClineInfo2D. A trace belongs to a line when that
        // index is in range and both carry the same cut line id, so the two arrays are filled in
        // step.
        line.innerId = i;
        line.lineType = 0;
        t.m_LineArr.push_back(line);
        _clineInformIn2D tr;
        tr.clineId = 10 + i;
        tr.vertexIds = Ints(vs);
        t.m_ClineInfo2D.push_back(tr);
        ++i;
    }
    return t;
}

}  // namespace

TEST(ToyMeshLines2D, AdjacentLinesEndToEnd) {
    CToyMesh t = Traced({{10, 5, 11}, {11, 12}, {13, 12}, {10, 9}, {20, 21}, {-1, 22}, {21, 20}});
    // Line 7 has a trace of another cut line: not valid.
    t.m_LineArr.push_back(t.m_LineArr[1]);
    // The copied innerId still points to trace 1, whose cut line id is 11, so the mismatch with 99
    // makes the line invalid.
    t.m_LineArr[7].clineId = 99;
    // Line 8 and 9: one cut line, outline type.
    for (int k = 0; k < 2; ++k) {
        CLineArray2D l;
        l.clineId = 50;
        l.lineType = k == 0 ? 2 : 0;
        t.m_LineArr.push_back(l);
    }
    struct Case {
        const char* name;
        int start;
        std::initializer_list<int> candidates;
        std::vector<int> out;
    } cases[] = {
        {"fewer than two candidates", 1, {0}, {1}},
        {"start out of range", 12, {0, 1}, {12}},
        {"start -1", -1, {0, 1}, {-1}},
        {"both ends grow, in candidate order per pass", 1, {0, 1, 2, 3}, {1, 0, 2, 3}},
        {"a second pass picks up what the first could not", 3, {3, 2, 1, 0}, {3, 0, 1, 2}},
        {"invalid traces and traces with an end -1 are left out", 1, {7, 5, 2, 0}, {1, 2, 0}},
        {"a candidate meeting both chain ends is added twice", 4, {4, 6}, {4, 6, 6}},
        {"two lines of one outline cut line: the candidates as they are", 0, {8, 9}, {8, 9}},
        {"the same pair with the second first: no outline type at the first", 0, {9, 8}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cvector<int> out;
        // A leftover entry shows that the call replaces the contents of out instead of appending
        // to them.
        out.push_back(77);
        t.ObtainAdjacentLines(c.start, Ints(c.candidates), out);
        EXPECT_EQ(Std(out), c.out);
    }
}

TEST(ToyMeshLines2D, ModelLengthAndMeanOfLines) {
    // Ids run along x first with 4 vertices to a row, so (3, 4) is 4 * 4 + 3 = 19. There are 20
    // vertices, which makes 20 the first id out of range.
    CToyMesh t(Grid(3, 4));
    // Vertices (0,0,0), (3,0,0), (3,4,0) are ids 0, 3 and 19.
    t.m_LineArr.push_back(CLineArray2D());
    t.m_LineArr[0].innerId = 0;
    t.m_LineArr[0].clineId = 5;
    _clineInformIn2D tr;
    tr.clineId = 5;
    tr.vertexIds = Ints({0, 3, 19});
    t.m_ClineInfo2D.push_back(tr);
    // The starting values differ from any expected result, so an output left unwritten would show.
    double len = -1;
    Pnt3 mean(9, 9, 9);
    // The length is summed over straight steps between consecutive trace vertices, 3 + 4 = 7. The
    // mean is taken over the vertices and not weighted by length: x is (0 + 3 + 3) / 3 = 2 and y
    // is (0 + 0 + 4) / 3.
    EXPECT_TRUE(t.Cal3DLengthAndAvgPosOfLines(Ints({0}), len, mean));
    EXPECT_NEAR(len, 7, 1e-15);
    EXPECT_PNT_NEAR(mean, Pnt3(2, 4.0 / 3, 0), 1e-15);
    // A vertex shared by two listed lines counts twice.
    EXPECT_TRUE(t.Cal3DLengthAndAvgPosOfLines(Ints({0, 0}), len, mean));
    EXPECT_NEAR(len, 14, 1e-15);
    EXPECT_PNT_NEAR(mean, Pnt3(2, 4.0 / 3, 0), 1e-15);
    // An empty list succeeds with zero results instead of dividing by a vertex count of 0.
    EXPECT_TRUE(t.Cal3DLengthAndAvgPosOfLines(cvector<int>(), len, mean));
    EXPECT_EQ(len, 0);
    EXPECT_PNT_NEAR(mean, Pnt3(0, 0, 0), 0);

    // Each row breaks one link of the way from line to trace to vertex and keeps the others valid.
    struct Bad {
        const char* name;
        int line, inner, traceCline, vertex;
    } bad[] = {
        {"line out of range", 3, 0, 5, 0},
        {"inner id beyond the traces", 0, 4, 5, 0},
        {"trace of another cut line", 0, 0, 6, 0},
        {"vertex id out of range", 0, 0, 5, 20},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        CToyMesh m = t;
        m.m_LineArr[0].innerId = b.inner;
        m.m_ClineInfo2D[0].clineId = b.traceCline;
        // A vertex of 0 in the table means that the middle vertex keeps its valid id 3.
        m.m_ClineInfo2D[0].vertexIds[1] = b.vertex == 0 ? 3 : b.vertex;
        len = 1;
        mean = Pnt3(1, 1, 1);
        EXPECT_FALSE(m.Cal3DLengthAndAvgPosOfLines(Ints({0, b.line}), len, mean));
        EXPECT_EQ(len, 0);
        EXPECT_PNT_NEAR(mean, Pnt3(0, 0, 0), 0);
    }
}

TEST(ToyMeshLines2D, SplinesMeetingAtAnEnd) {
    CToyMesh t;
    const Pnt3 A(0, 0, 0), B(1, 0, 0), C(1, 1, 0), D(2, 0, 0);
    t.m_SplineVarray.push_back(Spline({A, B}));
    // The offset of 0.00005 is small enough to count as meeting, while the 0.001 used for spline
    // 3, a squared distance of 1e-6, is not.
    t.m_SplineVarray.push_back(Spline({B + Pnt3(0.00005, 0, 0), C}));  // squared distance 2.5e-9: very near
    // This one runs towards B, so a neighbour has to be found by its last point as well as by its
    // first.
    t.m_SplineVarray.push_back(Spline({D, B}));
    t.m_SplineVarray.push_back(Spline({B + Pnt3(0.001, 0, 0), C}));  // not near
    t.m_SplineVarray.push_back(CSpline());
    // True asks about the spline's last point, here B, and false about its first point, A, where
    // nothing else meets. The spline itself is not listed, as the query for spline 2 shows.
    EXPECT_EQ(Std(t.GetLinkedSplines(0, true)), (std::vector<int>{1, 2}));
    EXPECT_EQ(Std(t.GetLinkedSplines(0, false)), std::vector<int>{});
    EXPECT_EQ(Std(t.GetLinkedSplines(2, true)), (std::vector<int>{0, 1}));
    EXPECT_EQ(Std(t.GetLinkedSplines(5, true)), std::vector<int>{});
    EXPECT_EQ(Std(t.GetLinkedSplines(-1, true)), std::vector<int>{});
    // The spline without points has no end to compare: it finds no neighbours and turns up in no
    // other result.
    EXPECT_EQ(Std(t.GetLinkedSplines(4, true)), std::vector<int>{});
}

TEST(ToyMeshLines2D, CrossingsBetweenSplines) {
    CToyMesh t;
    // Splines with their lines as the sampler makes them.
    auto set = [&](std::initializer_list<CSpline> spls) {
        cvector<CSpline> s;
        cvector<CLineArray2D> l;
        for (const CSpline& sp : spls) {
            s.push_back(sp);
            CLineArray2D line;
            t.ConvertSpl2Lines(sp, line);
            l.push_back(line);
        }
        return std::make_pair(s, l);
    };
    const Pnt3 A(0, 0, 0), B(4, 0, 0), C(4, 4, 0), D(0, 4, 0);
    // Splines may touch where their ends meet, but an end on another's interior counts as crossed.
    // Two splines sharing both ends are accepted when they are the whole set; with a third spline
    // present the same pair counts as crossed. An empty set also reports true.
    struct Case {
        const char* name;
        std::pair<cvector<CSpline>, cvector<CLineArray2D>> in;
        bool crossed;
    } cases[] = {
        {"no splines", set({}), true},
        {"one spline", set({Spline({A, C})}), false},
        {"two splines closing a loop", set({Spline({A, Pnt3(2, -1, 0), B}), Spline({B, Pnt3(2, 1, 0), A})}), false},
        {"the same loop reversed", set({Spline({A, Pnt3(2, -1, 0), B}), Spline({A, Pnt3(2, 1, 0), B})}), false},
        {"a loop of two among three splines",
         set({Spline({A, Pnt3(2, -1, 0), B}), Spline({B, Pnt3(2, 1, 0), A}), Spline({C, D})}), true},
        {"a chain meeting end to end", set({Spline({A, B}), Spline({B, C}), Spline({C, D})}), false},
        {"a square of four", set({Spline({A, B}), Spline({B, C}), Spline({C, D}), Spline({D, A})}), false},
        {"an X", set({Spline({A, C}), Spline({B, D})}), true},
        {"one spline's end on the other's middle", set({Spline({A, B}), Spline({Pnt3(2, 0, 0), C})}), true},
        {"a spline closed at the other's end", set({Spline({A, B}), Spline({B, C, Pnt3(3, 1, 0), B})}), true},
        {"apart", set({Spline({A, B}), Spline({C, D})}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(t.IsSplinesIntered(c.in.first, c.in.second), c.crossed);
    }
}

TEST(ToyMeshLines2D, SelfCrossingLines) {
    CToyMesh t;
    // In the figure eight the first and third segments cross at (1, 1); in the spiral the last
    // segment passes through the first at (1, 0). In the short-segment case the step across y = 0
    // is 0.0008 long, below the limit of 0.001, so it is left out of the comparison.
    struct Case {
        const char* name;
        CLineArray2D line;
        bool crossed;
    } cases[] = {
        {"closed square meets itself only at its joint",
         Polyline({Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(1, 1, 0), Pnt3(0, 1, 0), Pnt3(0, 0, 0)}), false},
        {"figure eight", Polyline({Pnt3(0, 0, 0), Pnt3(2, 2, 0), Pnt3(2, 0, 0), Pnt3(0, 2, 0), Pnt3(0, 0, 0)}), true},
        {"open zig-zag", Polyline({Pnt3(0, 0, 0), Pnt3(1, 1, 0), Pnt3(2, 0, 0), Pnt3(3, 1, 0)}), false},
        {"a spiral turning back over its start",
         Polyline({Pnt3(0, 0, 0), Pnt3(3, 0, 0), Pnt3(3, 3, 0), Pnt3(1, 3, 0), Pnt3(1, -1, 0)}), true},
        {"a line ending on its own start segment",
         Polyline({Pnt3(0, 0, 0), Pnt3(4, 0, 0), Pnt3(4, 2, 0), Pnt3(2, 2, 0), Pnt3(2, 0, 0)}), true},
        {"a crossing through segments shorter than 0.001 is not seen",
         Polyline({Pnt3(0, 0, 0), Pnt3(2, 0, 0), Pnt3(2, 1, 0), Pnt3(1, 1, 0), Pnt3(1, 0.0004, 0), Pnt3(1, -0.0004, 0),
                   Pnt3(1, -1, 0)}),
         false},
        {"neighbouring segments always touch: not a crossing", Polyline({Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(0, 0, 0)}),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cvector<CLineArray2D> lines;
        // A harmless line far away comes first, so the crossing has to be found in a later line
        // and not just in the first.
        lines.push_back(Polyline({Pnt3(10, 10, 0), Pnt3(11, 10, 0)}));
        lines.push_back(c.line);
        EXPECT_EQ(t.IsSplineSelfIntered(lines), c.crossed);
    }
    // No lines means no self-crossing, unlike the test between splines, which reports true for an
    // empty set.
    EXPECT_FALSE(t.IsSplineSelfIntered(cvector<CLineArray2D>()));
}

TEST(ToyMeshLines2D, SamplingTensionFromChordsAndCorners) {
    // Q0 (0,0), Q1 (1,0), Q2 (1,2): chords 1 and 2, a right angle at Q1; the closing chord is sqrt 5.
    const CSpline s = Spline({Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(1, 2, 0)});
    // Half the right angle goes into the sine: 1 - sqrt(0.7071) is about 0.159.
    const double corner = 1 - std::sqrt(std::sin(M_PI / 4));
    // The first chord over the closing chord, 1 / sqrt 5, is about 0.447 and stays under the cap
    // of 0.5.
    const double h0 = std::min(0.5, 1 / std::sqrt(5.0));
    // The first span takes the larger of about 0.196 from its chord ratio and 0.159 from the
    // corner; the second span takes the corner value. A mix-up of the two spans would therefore
    // show in the sampled points.
    const double v[2] = {std::max(1 - std::sqrt(std::sin(h0 * M_PI / 2)), corner), std::max(0.0, corner)};
    // Before truncation the values are 9.67 and 16.33, so rounding up or to the nearest would give
    // 10 for the first span and fail the segment count of 25.
    const int K[2] = {9, 16};  // 1/3 * 2 * 10 + 3 and 2/3 * 2 * 10 + 3, truncated
    CToyMesh t;
    CLineArray2D line;
    t.ConvertSpl2Lines(s, line);
    ASSERT_EQ(line.segments.size(), unsigned(K[0] + K[1]));
    int seg = 0;
    for (int i = 0; i < 2; ++i)
        for (int j = 1; j <= K[i]; ++j, ++seg) {
            // j starts at 1 because the point compared is the end of the segment, held in z and w.
            // At j = K[i] the parameter reaches 1 and the span ends, and seg runs on across both
            // spans.
            const Pnt3 p = s.GetPoint(i, double(j) / K[i], v[i]);
            EXPECT_NEAR(line.segments[seg].z, p.x, 1e-12) << i << " " << j;
            EXPECT_NEAR(line.segments[seg].w, p.y, 1e-12) << i << " " << j;
        }

    // Degenerate splines give finite segments (or none), never NaN.
    const CSpline degenerate[] = {
        Spline({Pnt3(1, 1, 0), Pnt3(1, 1, 0), Pnt3(1, 1, 0)}),
        Spline({Pnt3(1, 1, 0), Pnt3(1, 1, 0), Pnt3(1, 1, 0)}, 4),
        Spline({Pnt3(1, 1, 0)}, 4),
        Spline({Pnt3(0, 0, 0), Pnt3(0, 0, 0), Pnt3(2, 0, 0)}),
    };
    // Coinciding control points make chord lengths, and even their sum, zero, so a ratio or corner
    // angle computed from them without a guard would divide by zero.
    for (const CSpline& d : degenerate) {
        CLineArray2D l;
        t.ConvertSpl2Lines(d, l);
        // A spline that yields no segments passes as well, since the loop body then does not run.
        for (const Pnt4& g : l.segments)
            EXPECT_TRUE(std::isfinite(g.x) && std::isfinite(g.y) && std::isfinite(g.z) && std::isfinite(g.w));
    }
}
