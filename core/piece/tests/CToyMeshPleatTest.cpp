// Knife pleats and darts inserted into a 200 x 100 rectangle: fold lines, cuts, parts, records,
// connectors and notches, the refusals that leave the piece untouched, and the new outline checked
// by GEOS (shapely) for being a simple polygon of the expected area.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/piece/tests/FailingAlloc.h"
#include "core/piece/tests/PieceFixtures.h"
#include "platform/Prompt.h"

namespace {

using namespace qorb;
using namespace piece_fixtures;

const std::string kBadLines = "褶线不正确！请重试。";
const std::string kBadPosition = "褶线的位置不正确！请重试。";

// Bottom, right, top, left, counter-clockwise; every spline of the outer loop.
CToyMesh Rectangle() {
    CToyMesh t;
    t.m_SplineVarray.push_back(Spline({Pnt3(0, 0, 0), Pnt3(200, 0, 0)}));
    t.m_SplineVarray.push_back(Spline({Pnt3(200, 0, 0), Pnt3(200, 100, 0)}));
    t.m_SplineVarray.push_back(Spline({Pnt3(200, 100, 0), Pnt3(0, 100, 0)}));
    t.m_SplineVarray.push_back(Spline({Pnt3(0, 100, 0), Pnt3(0, 0, 0)}));
    t.ConvertAllSpls2Lines();
    return t;
}

// Vertical fold lines at x = 110, 100, 90 for N = 3 (the across direction runs to -x).
CWrinkle Across(int kind, int n, double depthA, double depthB) {
    CWrinkle w;
    w.kind = kind;
    w.foldCount = n;
    w.firstAnchor = Pnt3(100, 100, 0);
    w.secondAnchor = Pnt3(100, 0, 0);
    w.point3 = Pnt3(0, 50, 0);
    w.point4 = Pnt3(200, 50, 0);
    w.width1 = depthA;
    w.width2 = depthB;
    return w;
}

// Kinds 0 and 3: fold lines dividing the top (line 2) and the bottom (line 0).
CWrinkle Picked(int kind, int n, double depth) {
    CWrinkle w = Across(kind, n, depth, depth);
    w.firstLine = 2;
    w.secondLine = 0;
    return w;
}

struct Snapshot {
    std::vector<double> values;
    explicit Snapshot(const CToyMesh& t) {
        for (const CSpline& s : t.m_SplineVarray) {
            values.insert(values.end(), {double(s.size()), double(s.GetMode()), double(s.m_LoopId),
                                         double(s.GetSplineGenerateMd())});
            for (const Pnt3& p : s.GetCtrlPointArr()) values.insert(values.end(), {p.x, p.y, p.z});
        }
        for (const CLineArray2D& l : t.m_LineArr) {
            values.push_back(double(l.segments.size()));
            for (const Pnt4& s : l.segments) values.insert(values.end(), {s.x, s.y, s.z, s.w});
        }
        for (const CNotch2D& n : t.m_Notch2D) values.insert(values.end(), {double(n.lineIndex), n.lineParam});
    }
};

int CountGenerated(const CToyMesh& t, int mode) {
    int c = 0;
    for (const CSpline& s : t.m_SplineVarray) c += s.GetSplineGenerateMd() == mode;
    return c;
}

double Shoelace(const std::vector<Pnt3>& ring) {
    double a = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const Pnt3 &p = ring[i], &q = ring[(i + 1) % ring.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

// The area the opened pleats add: the quadrilateral between the near and far edge of each pleat
// (kind 2: between the first and the last record).
double OpenedArea(const CWrinkle& w) {
    const cvector<Pnt3>&A = w.firstResults, &B = w.secondResults;
    double sum = 0;
    if (w.kind == 2) return std::fabs(Shoelace({A[0], B[0], B[A.size() - 1], A[A.size() - 1]}));
    for (unsigned i = 0; i + 2 < A.size(); i += 3) sum += std::fabs(Shoelace({A[i], B[i], B[i + 2], A[i + 2]}));
    return sum;
}

// The 2D lines chained end to end into one ring, starting with line 0; empty when they do not close
// or a line is left over.
std::vector<Pnt3> Ring(const CToyMesh& t) {
    std::vector<std::vector<Pnt3>> lines;
    for (const CLineArray2D& l : t.m_LineArr) {
        std::vector<Pnt3> pts{Pnt3(l.segments[0].x, l.segments[0].y, 0)};
        for (const Pnt4& s : l.segments) pts.push_back(Pnt3(s.z, s.w, 0));
        lines.push_back(pts);
    }
    auto near = [](const Pnt3& a, const Pnt3& b) { return std::hypot(a.x - b.x, a.y - b.y) < 1e-5; };
    std::vector<bool> used(lines.size(), false);
    std::vector<Pnt3> ring = lines[0];
    used[0] = true;
    for (size_t k = 1; k < lines.size(); ++k) {
        bool found = false;
        for (size_t i = 0; i < lines.size() && !found; ++i) {
            if (used[i]) continue;
            std::vector<Pnt3> l = lines[i];
            if (near(l.back(), ring.back())) std::reverse(l.begin(), l.end());
            if (!near(l.front(), ring.back())) continue;
            ring.insert(ring.end(), l.begin() + 1, l.end());
            used[i] = found = true;
        }
        if (!found) return {};
    }
    if (!near(ring.front(), ring.back())) return {};
    ring.pop_back();
    return ring;
}

// shapely's answer for the ring: validity and area.
std::pair<bool, double> Geos(const std::vector<Pnt3>& ring) {
    char dirTemplate[] = "/tmp/corvane-pleat-XXXXXX";
    if (!mkdtemp(dirTemplate)) return {false, 0};
    const std::filesystem::path dir = dirTemplate;
    {
        std::ofstream in(dir / "ring.txt");
        in.precision(17);
        for (const Pnt3& p : ring) in << p.x << " " << p.y << "\n";
    }
    {
        std::ofstream py(dir / "check.py");
        py << "import sys\n"
              "from shapely.geometry import Polygon\n"
              "pts = [tuple(map(float, l.split())) for l in open(sys.argv[1]) if l.strip()]\n"
              "p = Polygon(pts)\n"
              "open(sys.argv[2], 'w').write('%d %.12f\\n' % (1 if p.is_valid else 0, p.area))\n";
    }
    const std::string cmd = "/usr/bin/python3 " + (dir / "check.py").string() + " " + (dir / "ring.txt").string() +
                            " " + (dir / "out.txt").string();
    if (std::system(cmd.c_str()) != 0) return {false, -1};
    std::ifstream out(dir / "out.txt");
    int valid = 0;
    double area = 0;
    out >> valid >> area;
    std::filesystem::remove_all(dir);
    return {valid == 1, area};
}

bool HasSpline(const CToyMesh& t, Pnt3 a, Pnt3 b) {
    for (const CSpline& s : t.m_SplineVarray)
        if (s.size() == 2 && (s.p(0) - a).GetLength() < 1e-9 && (s.p(1) - b).GetLength() < 1e-9) return true;
    return false;
}

// Equal depths: the trailing part slides by the three openings, the records stay parallel to the
// fold lines with full-length middle lines, the pleat area is rebuilt by straight connectors.
TEST(ToyMeshPleat, KindOneEqualDepthsSlidesTheTrailingPart) {
    CToyMesh t = Rectangle();
    CWrinkle w = Across(1, 3, 20, 20);
    platform::PromptRecorder prompts;
    ASSERT_TRUE(t.CreatePtnWithWrinkleDz(w, 0, true));
    EXPECT_TRUE(prompts.Messages().empty());
    ASSERT_TRUE(w.inserted);
    ASSERT_EQ(w.firstResults.size(), 9u);
    const double nearX[3] = {110, 80, 50};
    for (int I = 0; I < 3; ++I) {
        SCOPED_TRACE(I);
        for (int k = 0; k < 3; ++k) {
            const double x = nearX[I] - 10 * k;
            EXPECT_PNT_NEAR(w.firstResults[3 * I + k], Pnt3(x, 100, 0), 1e-9);
            EXPECT_PNT_NEAR(w.secondResults[3 * I + k], Pnt3(x, 0, 0), 1e-9);
        }
    }
    // Leading part in place, trailing part 60 to the left.
    EXPECT_TRUE(HasSpline(t, Pnt3(200, 0, 0), Pnt3(200, 100, 0)));
    EXPECT_TRUE(HasSpline(t, Pnt3(-60, 100, 0), Pnt3(-60, 0, 0)));
    // Five connectors a side; every connector a notch at its start, the last across a pleat one more.
    EXPECT_EQ(CountGenerated(t, 3), 10);
    EXPECT_EQ(t.m_Notch2D.size(), 12u);
    for (int i = 0; i < t.GetSplineSize(); ++i) {
        if (t.GetSpline(i).GetSplineGenerateMd() != 3) continue;
        EXPECT_EQ(t.GetSpline(i).size(), 2);
        EXPECT_EQ(t.GetSpline(i).GetMode(), 1u);
        EXPECT_EQ(t.GetLine(i).direction, -1);
    }
    for (const CNotch2D& n : t.m_Notch2D) {
        EXPECT_EQ(t.GetSpline(n.lineIndex).GetSplineGenerateMd(), 3);
        EXPECT_EQ(n.shape, 1);
        EXPECT_EQ(n.length, 10.0);
        // The notch update placed the figure's apex at its end of the connector.
        const Pnt3 end = n.lineParam == 0.0 ? t.GetSpline(n.lineIndex).p(0) : t.GetSpline(n.lineIndex).pBack();
        EXPECT_LT((n.pts[0] - end).GetLength(), 1e-6);
    }
    EXPECT_EQ(t.GetSplineSize(), t.GetLineSize());

    const std::vector<Pnt3> ring = Ring(t);
    ASSERT_FALSE(ring.empty());
    const auto [valid, area] = Geos(ring);
    EXPECT_TRUE(valid);
    EXPECT_NEAR(area, 200 * 100 + OpenedArea(w), 1e-6);
    EXPECT_NEAR(area, 260 * 100, 1e-6);
}

// Different depths turn the parts; whichever part is named stays exactly where it was, and the
// outline stays simple with the opened area added.
TEST(ToyMeshPleat, FixedPartStaysInPlace) {
    struct Case {
        int kind, fixed;
        Pnt3 a, b;  // a spline that must not move
    };
    const Case cases[] = {
        {1, 0, Pnt3(200, 0, 0), Pnt3(200, 100, 0)},
        {1, 1, Pnt3(0, 100, 0), Pnt3(0, 0, 0)},
        {1, 2, Pnt3(), Pnt3()},
        {2, 0, Pnt3(200, 0, 0), Pnt3(200, 100, 0)},
        {2, 1, Pnt3(0, 100, 0), Pnt3(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " fixed " << c.fixed);
        CToyMesh t = Rectangle();
        CWrinkle w = Across(c.kind, 3, 12, 4);
        w.insertionValue = c.fixed;
        ASSERT_TRUE(t.CreatePtnWithWrinkleDz(w, 0, false));
        if (c.a.GetLength() > 0) {
            EXPECT_TRUE(HasSpline(t, c.a, c.b));
        }
        if (c.fixed == 2) {
            // The middle line of the middle pleat lies on the middle fold line.
            EXPECT_NEAR(w.firstResults[4].x, 100, 1e-9);
            EXPECT_NEAR(w.secondResults[4].x, 100, 1e-9);
        }
        EXPECT_TRUE(t.m_Notch2D.empty());
        const std::vector<Pnt3> ring = Ring(t);
        ASSERT_FALSE(ring.empty());
        const auto [valid, area] = Geos(ring);
        EXPECT_TRUE(valid);
        EXPECT_NEAR(area, 200 * 100 + OpenedArea(w), 1e-3);
    }
}

// Kind 2, N = 3, leading part fixed: record 0 on the cut, records 1 and 2 d_A/2 and d_A further
// along the across direction, turned by theta/2 and theta; closing to a point shortens them to 0.35.
TEST(ToyMeshPleat, KindTwoFansTheRecordsAndClosesToAPoint) {
    for (double spacingB : {10.0, 0.0}) {
        SCOPED_TRACE(spacingB);
        CToyMesh t = Rectangle();
        CWrinkle w = Across(2, 3, 20, 0);
        w.secondSpacing = spacingB;
        ASSERT_TRUE(t.CreatePtnWithWrinkleDz(w, 0, true));
        ASSERT_EQ(w.firstResults.size(), 3u);
        const double theta = 2 * std::atan(10.0 / 100.0);
        const double keep = spacingB == 0 ? 0.35 : 1.0;
        for (int k = 0; k < 3; ++k) {
            const Pnt3 a(100 - 10 * k, 100, 0);
            const double phi = double(float(k * theta / 2));
            EXPECT_PNT_NEAR(w.firstResults[k], a, 1e-9);
            EXPECT_PNT_NEAR(w.secondResults[k], a + Pnt3(100 * std::sin(phi), -100 * std::cos(phi), 0) * keep, 1e-4);
        }
        // One connector a side, from record 0 to record 2: notches 0, 1 and one more 1 at its end.
        EXPECT_EQ(CountGenerated(t, 3), 2);
        EXPECT_EQ(t.m_Notch2D.size(), 6u);
        // Cut only at the middle fold line: 4 sides + 2 cuts + 2 connectors, nothing erased.
        EXPECT_EQ(t.GetSplineSize(), 8);
        const auto [valid, area] = Geos(Ring(t));
        EXPECT_TRUE(valid);
        CWrinkle unshortened = w;
        if (spacingB == 0) {
            for (int k = 0; k < 3; ++k)
                unshortened.secondResults[k] = w.firstResults[k] + (w.secondResults[k] - w.firstResults[k]) / 0.35;
        }
        EXPECT_NEAR(area, 200 * 100 + OpenedArea(unshortened), 1e-3);
    }
}

// N = 5 computes and cuts only fold line 2.
TEST(ToyMeshPleat, KindTwoWithFiveFoldsCutsTheMiddleOnly) {
    CToyMesh t = Rectangle();
    CWrinkle w = Across(2, 5, 20, 0);
    ASSERT_TRUE(t.CreatePtnWithWrinkleDz(w, 0, false));
    ASSERT_EQ(w.firstEnds.size(), 5u);
    for (int p : {0, 1, 3, 4}) EXPECT_PNT_NEAR(w.firstEnds[p], Pnt3(), 0);
    EXPECT_PNT_NEAR(w.firstEnds[2], Pnt3(100, 100, 0), 1e-12);
    EXPECT_EQ(t.GetSplineSize(), 8);
    EXPECT_EQ(w.firstResults.size(), 5u);
}

// Kind 0 with one fold: three records, and a side gets near edge to far edge and middle line to far
// edge. The picked lines give the same anchors whichever way they are drawn.
TEST(ToyMeshPleat, KindZeroFoldsFromPickedLines) {
    CToyMesh t = Rectangle();
    CWrinkle w = Picked(0, 1, 20);
    ASSERT_TRUE(t.CreatePtnWithWrinkleDz(w, 0, true));
    ASSERT_EQ(w.firstResults.size(), 3u);
    EXPECT_PNT_NEAR(w.firstEnds[0], Pnt3(100, 100, 0), 1e-9);
    EXPECT_PNT_NEAR(w.secondEnds[0], Pnt3(100, 0, 0), 1e-9);
    EXPECT_EQ(CountGenerated(t, 3), 4);
    EXPECT_TRUE(HasSpline(t, Pnt3(100, 100, 0), Pnt3(80, 100, 0)));
    EXPECT_TRUE(HasSpline(t, Pnt3(90, 100, 0), Pnt3(80, 100, 0)));
    EXPECT_TRUE(HasSpline(t, Pnt3(100, 0, 0), Pnt3(80, 0, 0)));
    EXPECT_TRUE(HasSpline(t, Pnt3(90, 0, 0), Pnt3(80, 0, 0)));
    // I = c - 3 = 0 is the near-to-far connector: one more notch on each side.
    EXPECT_EQ(t.m_Notch2D.size(), 6u);

    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        CToyMesh r = Rectangle();
        if (reversed) {
            r.m_SplineVarray[0] = Spline({Pnt3(200, 0, 0), Pnt3(0, 0, 0)});
            r.ConvertAllSpls2Lines();
        }
        CWrinkle three = Picked(0, 3, 10);
        ASSERT_TRUE(r.CreatePtnWithWrinkleDz(three, 0, false));
        for (int p = 0; p < 3; ++p) {
            EXPECT_PNT_NEAR(three.firstEnds[p], Pnt3(150 - 50 * p, 100, 0), 1e-4);
            EXPECT_PNT_NEAR(three.secondEnds[p], Pnt3(150 - 50 * p, 0, 0), 1e-4);
        }
    }
}

// Depths of zero open nothing: the connectors across the pleats have no length and are not added,
// nor are their notches.
TEST(ToyMeshPleat, ZeroLengthConnectorsAreSkipped) {
    CToyMesh t = Rectangle();
    CWrinkle w = Across(1, 3, 0, 0);
    ASSERT_TRUE(t.CreatePtnWithWrinkleDz(w, 0, true));
    EXPECT_EQ(CountGenerated(t, 3), 4);  // far edge to the next near edge, two a side
    EXPECT_EQ(t.m_Notch2D.size(), 4u);
    const auto [valid, area] = Geos(Ring(t));
    EXPECT_TRUE(valid);
    EXPECT_NEAR(area, 200 * 100, 1e-6);
}

// Kind 3 keeps the outline between the fold lines and moves it between the pleats.
TEST(ToyMeshPleat, KindThreeMovesTheKeptPieces) {
    CToyMesh t = Rectangle();
    CWrinkle w = Picked(3, 3, 10);
    ASSERT_TRUE(t.CreatePtnWithWrinkleDz(w, 0, true));
    ASSERT_EQ(w.firstResults.size(), 9u);
    EXPECT_EQ(CountGenerated(t, 3), 6);  // near edge to far edge only
    EXPECT_EQ(t.m_Notch2D.size(), 6u * 2 + 2);
    // The top piece between folds 0 and 1 now runs from far edge 0 to near edge 1.
    EXPECT_TRUE(HasSpline(t, Pnt3(140, 100, 0), Pnt3(90, 100, 0)) || HasSpline(t, Pnt3(90, 100, 0), Pnt3(140, 100, 0)));
    const auto [valid, area] = Geos(Ring(t));
    EXPECT_TRUE(valid);
    EXPECT_NEAR(area, 200 * 100 + OpenedArea(w), 1e-6);
    EXPECT_NEAR(area, 230 * 100, 1e-6);
}

// A hole and an inner line of the piece survive a pleat insertion, unmoved.
TEST(ToyMeshPleat, HolesAndInnerLinesStay) {
    CToyMesh t = Rectangle();
    const std::vector<std::pair<Pnt3, Pnt3>> hole = {{Pnt3(150, 40, 0), Pnt3(170, 40, 0)},
                                                     {Pnt3(170, 40, 0), Pnt3(170, 60, 0)},
                                                     {Pnt3(170, 60, 0), Pnt3(150, 60, 0)},
                                                     {Pnt3(150, 60, 0), Pnt3(150, 40, 0)}};
    for (const auto& [a, b] : hole) {
        t.m_SplineVarray.push_back(Spline({a, b}));
        t.m_SplineVarray.back().m_LoopId = 1;
    }
    t.m_SplineVarray.push_back(Spline({Pnt3(92, 50, 0), Pnt3(98, 50, 0)}));  // inside the pleat area
    t.m_SplineVarray.back().m_LoopId = -1;
    t.ConvertAllSpls2Lines();
    CWrinkle w = Across(1, 3, 20, 20);
    ASSERT_TRUE(t.CreatePtnWithWrinkleDz(w, 0, false));
    for (const auto& [a, b] : hole) EXPECT_TRUE(HasSpline(t, a, b));
    EXPECT_TRUE(HasSpline(t, Pnt3(92, 50, 0), Pnt3(98, 50, 0)));
    EXPECT_EQ(t.GetSplineSize(), t.GetLineSize());
}

// A round piece drawn as one closed spline: both crossings of each fold line lie on the same line,
// the second on the piece the first cut appended. Two folds with the middle kept in place.
TEST(ToyMeshPleat, OneClosedOutlineIsCutTwicePerFold) {
    CToyMesh t;
    CSpline circle;
    for (int k = 0; k < 16; ++k)
        circle.AddCtrlPt(Pnt3(100 + 50 * std::cos(k * M_PI / 8), 50 + 50 * std::sin(k * M_PI / 8), 0));
    circle.ChangeMode(4);
    t.m_SplineVarray.push_back(circle);
    t.ConvertAllSpls2Lines();
    const auto [validBefore, areaBefore] = Geos(Ring(t));
    ASSERT_TRUE(validBefore);
    CWrinkle w = Across(1, 2, 8, 4);
    w.insertionValue = 2;
    ASSERT_TRUE(t.CreatePtnWithWrinkleDz(w, 0, false));
    // Two arcs of the part beside each fold pair kept, two pleat-area arcs erased, 2 x 3 connectors.
    EXPECT_EQ(t.GetSplineSize(), 3 + 6);
    // The middle of the two middle lines stays on the middle of the two fold lines.
    EXPECT_NEAR((w.firstResults[1].x + w.firstResults[4].x) / 2, 100, 1e-6);
    const auto [valid, area] = Geos(Ring(t));
    EXPECT_TRUE(valid);
    EXPECT_NEAR(area, areaBefore + OpenedArea(w), 1e-3 * areaBefore);
}

// Every refusal tells the user and leaves the piece exactly as it was.
TEST(ToyMeshPleat, RefusalsLeaveThePieceUnchanged) {
    struct Case {
        const char* name;
        std::string message;
        void (*edit)(CToyMesh&, CWrinkle&);
    };
    const Case cases[] = {
        {"same picked line", kBadLines, [](CToyMesh&, CWrinkle& w) { w.secondLine = w.firstLine; }},
        {"picked line out of range", kBadLines, [](CToyMesh&, CWrinkle& w) { w.secondLine = 9; }},
        {"coincident centres", kBadLines, [](CToyMesh&, CWrinkle& w) { w.secondAnchor = w.firstAnchor; }},
        {"no across direction", kBadLines,
         [](CToyMesh&, CWrinkle& w) {
             w.kind = 1;
             w.point3 = w.point4;
         }},
        {"kind 2 with four folds", kBadLines,
         [](CToyMesh&, CWrinkle& w) {
             w.kind = 2;
             w.foldCount = 4;
         }},
        {"nearest crossing on a hole", kBadPosition,
         [](CToyMesh& t, CWrinkle& w) {
             w.kind = 1;
             w.foldCount = 1;
             for (auto [a, b] : {std::pair{Pnt3(95, 40, 0), Pnt3(105, 40, 0)}, {Pnt3(105, 40, 0), Pnt3(105, 60, 0)},
                                 {Pnt3(105, 60, 0), Pnt3(95, 60, 0)}, {Pnt3(95, 60, 0), Pnt3(95, 40, 0)}}) {
                 t.m_SplineVarray.push_back(Spline({a, b}));
                 t.m_SplineVarray.back().m_LoopId = 1;
             }
             t.ConvertAllSpls2Lines();
         }},
        {"fold line beside the piece", kBadPosition,
         [](CToyMesh&, CWrinkle& w) {
             w.kind = 1;
             w.firstAnchor = Pnt3(300, 100, 0);
             w.secondAnchor = Pnt3(300, 0, 0);
         }},
        {"outline open at the right", kBadPosition,
         [](CToyMesh& t, CWrinkle& w) {
             w.kind = 1;
             t.m_SplineVarray[1] = Spline({Pnt3(200, 0, 0), Pnt3(200, 40, 0)});
             t.m_SplineVarray.push_back(Spline({Pnt3(200, 60, 0), Pnt3(200, 100, 0)}));
             t.ConvertAllSpls2Lines();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CToyMesh t = Rectangle();
        t.m_Notch2D.push_back(CNotch2D());
        t.m_Notch2D.back().lineIndex = 2;
        t.m_Notch2D.back().lineParam = 0.25;
        CWrinkle w = Picked(0, 3, 20);
        c.edit(t, w);
        const Snapshot before(t);
        platform::PromptRecorder prompts;
        EXPECT_FALSE(t.CreatePtnWithWrinkleDz(w, 0, true));
        EXPECT_EQ(prompts.Messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(Snapshot(t).values, before.values);
        EXPECT_FALSE(w.inserted);
        EXPECT_TRUE(w.firstResults.empty());
    }
}

// Made to run out of memory at its first, second, ... allocation until it gets through: every
// failure shows the message and leaves the piece and the record as they were.
TEST(ToyMeshPleat, RunningOutOfMemoryLeavesThePieceAsItWas) {
    for (int kind : {1, 3}) {
        SCOPED_TRACE(kind);
        int failures = 0;
        for (long k = 0; k < 100000; ++k) {
            CToyMesh t = Rectangle();
            t.m_Notch2D.push_back(CNotch2D());
            CWrinkle w = kind == 1 ? Across(1, 3, 12, 4) : Picked(3, 3, 10);
            const Snapshot before(t);
            platform::PromptRecorder prompts;
            failing_alloc::FailAfter(k);
            const bool ok = t.CreatePtnWithWrinkleDz(w, 0, true);
            const bool fired = failing_alloc::Disarm();
            if (!fired) {
                EXPECT_TRUE(ok);
                break;
            }
            ++failures;
            ASSERT_FALSE(ok);
            ASSERT_EQ(prompts.Messages(), std::vector<std::string>{"内存不足！"}) << "allocation " << k;
            ASSERT_EQ(Snapshot(t).values, before.values) << "allocation " << k;
            ASSERT_TRUE(w.firstEnds.empty() && w.firstResults.empty() && !w.inserted) << "allocation " << k;
        }
        EXPECT_GT(failures, 20);
    }
}

}  // namespace
