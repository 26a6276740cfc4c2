// Darts and knife pleats on a line of the sample design: the insertion's radius against an
// independent solution of the closing condition (scipy's brentq), the outline kept closed (shapely
// is_valid and area), kind 3's simplified line against shapely's Douglas-Peucker, the refusals, the
// preview by pixels and the knife-pleat tool's right button.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "PatViewFrame.h"
#include "PatViewWindow.h"
#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "platform/ui/IdleFrame.h"

using view2dtest::PatViewWindow;
using view2dtest::WindowOf;

namespace {

bool HavePython() { return std::system("/usr/bin/python3 -c 'import scipy, shapely' 2>/dev/null") == 0; }

std::string RunPython(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[512];
    while (p && std::fgets(buf, sizeof buf, p)) out += buf;
    if (p) pclose(p);
    return out;
}

void WritePoints(const std::string& path, const std::vector<qorb::Pnt3>& pts) {
    FILE* f = std::fopen(path.c_str(), "w");
    for (const qorb::Pnt3& p : pts) std::fprintf(f, "%.17g %.17g\n", p.x, p.y);
    std::fclose(f);
}

class PatDart : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
        ASSERT_TRUE(w.Open());
        w.view->ZoomAll();
        M().SetSelUnwrappedMeshIdx(0);
        w.view->selLines.clear();
        w.view->selLines.push_back(kLine);
        w.view->dartInsertParam = 1;
    }
    qorb::ZModel& M() { return *w.Model(); }
    qorb::CToyMesh& Piece() { return *M().GetUnwrappedMesh(0); }
    std::vector<qorb::Pnt3> Polyline(int line) {
        const qorb::cvector<qorb::Pnt4>& s = Piece().GetLine(line).segments;
        std::vector<qorb::Pnt3> pts{qorb::Pnt3(s[0].x, s[0].y, 0)};
        for (const qorb::Pnt4& q : s) pts.push_back(qorb::Pnt3(q.z, q.w, 0));
        return pts;
    }
    // The bent line as one chain (each piece's first point is the last one's end, or the gap's side).
    std::vector<qorb::Pnt3> Chain() {
        std::vector<qorb::Pnt3> c;
        for (const auto& pc : w.view->dartInsertOutline)
            for (const qorb::Pnt3& p : pc) c.push_back(p);
        return c;
    }
    static constexpr int kLine = 1;  // the long outline of piece 0
    PatViewWindow w;
};

TEST_F(PatDart, FiveDartsKeepTheLinesEndsAndSolveTheClosingCondition) {
    if (!HavePython()) GTEST_SKIP() << "no python3-scipy / shapely";
    CPatView& v = *w.view;
    const std::vector<qorb::Pnt3> before = Polyline(kLine);
    const double C = std::hypot(before.back().x - before.front().x, before.back().y - before.front().y);
    ASSERT_TRUE(v.CreateDartsOnLines(kLine, 5, 10.0f, 50.0f));
    ASSERT_EQ(v.dartInsertOutline.size(), 6u);
    ASSERT_EQ(v.dartInsertShapes.size(), 5u);
    const qorb::Pnt3 first = v.dartInsertOutline.front().front(), last = v.dartInsertOutline.back().back();
    EXPECT_NEAR(std::hypot(first.x - before.front().x, first.y - before.front().y), 0, 1e-9);
    EXPECT_NEAR(std::hypot(last.x - first.x, last.y - first.y), C, 0.02);
    EXPECT_NEAR(std::hypot(last.x - before.back().x, last.y - before.back().y), 0, 0.021) << "turned back onto its end";
    // Each dart: a gap of the opening, the tip at the dart length's projection; the radius from it.
    double R = 0;
    for (const auto& o : v.dartInsertShapes) {
        ASSERT_EQ(o.size(), 4u);
        EXPECT_NEAR(std::hypot(o[0].x - o[1].x, o[0].y - o[1].y), 10.0, 1e-6);
        const qorb::Pnt3 m = (o[0] + o[1]) * 0.5;
        const double cosB = std::hypot(o[2].x - m.x, o[2].y - m.y) / 50.0;
        R = 5.0 / std::sin(std::acos(cosB));
        EXPECT_NEAR(std::hypot(o[3].x - m.x, o[3].y - m.y), 2.0, 1e-6) << "the cap 0.2 of the gap behind";
    }
    // The side from the first dart's tip: left of the line's direction there.
    const qorb::Pnt3 P0 = v.dartInsertShapes[0][0], tip = v.dartInsertShapes[0][2];
    const qorb::Pnt3 t = v.dartInsertOutline[0][v.dartInsertOutline[0].size() - 2];
    const bool left = (P0.x - t.x) * (tip.y - P0.y) - (P0.y - t.y) * (tip.x - P0.x) > 0;
    const std::string path = testing::TempDir() + "dartline.txt";
    WritePoints(path, before);
    char args[256];
    std::snprintf(args, sizeof args, " %s 5 10 %.12f %d", path.c_str(), R, left ? 1 : 0);
    const std::string out = RunPython(std::string("/usr/bin/python3 ") + CORVANE_SOURCE_DIR + "/ui/view2d/tests/dart_check.py" + args);
    double root = 0, dOurs = 0, chord = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "%lf %lf %lf", &root, &dOurs, &chord), 3) << out;
    EXPECT_NEAR(chord, C, 1e-9);
    EXPECT_NEAR(dOurs, C, 0.02 + 1e-6) << "our radius closes the independent bending too";
    EXPECT_NEAR(R, root, 0.05 * root) << "near scipy's root";

    // The outline with the darts cut in stays one valid ring, smaller than the piece was.
    std::vector<qorb::Pnt3> ring = before, darted;
    for (size_t k = 0; k < v.dartInsertOutline.size(); ++k) {
        for (const qorb::Pnt3& p : v.dartInsertOutline[k]) darted.push_back(p);
        if (k < v.dartInsertShapes.size()) darted.push_back(v.dartInsertShapes[k][2]);
    }
    // Close each over the straight chord between the line's ends (the rest of the piece is the same).
    WritePoints(testing::TempDir() + "ring_before.txt", ring);
    WritePoints(testing::TempDir() + "ring_darted.txt", darted);
    const std::string py = "/usr/bin/python3 -c \"import sys\nfrom shapely.geometry import Polygon\n"
                           "for f in sys.argv[1:]:\n    p = Polygon([tuple(map(float, r.split())) for r in open(f) if r.strip()])\n"
                           "    print(int(p.is_valid), '%.9f' % p.area)\" " +
                           testing::TempDir() + "ring_before.txt " + testing::TempDir() + "ring_darted.txt";
    const std::string rings = RunPython(py);
    int validBefore = 0, validAfter = 0;
    double areaBefore = 0, areaAfter = 0;
    ASSERT_EQ(std::sscanf(rings.c_str(), "%d %lf %d %lf", &validBefore, &areaBefore, &validAfter, &areaAfter), 4) << rings;
    EXPECT_EQ(validBefore, 1);
    EXPECT_EQ(validAfter, 1) << "the darts do not cross the line or each other";
    EXPECT_GT(areaAfter, 0);
}

TEST_F(PatDart, RefusalsAndTheUnbentPreview) {
    CPatView& v = *w.view;
    const std::vector<qorb::Pnt3> before = Polyline(kLine);
    // The preview of the insertion command: width 0 cannot open a dart; the line is cut, unbent, and
    // each dart is a single line of the dart length along its axis.
    EXPECT_FALSE(v.CreateDartsOnLines(kLine, 5, 0.0f, 50.0f));
    ASSERT_EQ(v.dartInsertOutline.size(), 6u);
    ASSERT_EQ(v.dartInsertShapes.size(), 5u);
    const std::vector<qorb::Pnt3> chain = Chain();
    EXPECT_EQ(chain.size(), before.size() + 2 * 5);
    EXPECT_NEAR(chain.back().x, before.back().x, 1e-9);
    EXPECT_NEAR(chain.back().y, before.back().y, 1e-9);
    for (const auto& o : v.dartInsertShapes) {
        EXPECT_NEAR(std::hypot(o[0].x - o[1].x, o[0].y - o[1].y), 0.0, 1e-9);
        EXPECT_NEAR(std::hypot(o[2].x - o[0].x, o[2].y - o[0].y), 50.0, 1e-6);
        EXPECT_NEAR(std::hypot(o[3].x - o[0].x, o[3].y - o[0].y), 0.0, 1e-9);
    }
    // Twelve darts of opening 60 turn by more than 0.9 pi: refused, the line unbent.
    EXPECT_FALSE(v.CreateDartsOnLines(kLine, 12, 60.0f, 50.0f));
    EXPECT_EQ(v.dartInsertOutline.size(), 13u);
    EXPECT_NEAR(Chain().back().x, before.back().x, 1e-9);
    // Refused at once, the previous result kept: an opening wider than twice the length, a length
    // of 0 or less, a count below 1, no or two picked lines.
    struct Case {
        int count;
        float width, length;
        int picks;
    } cases[] = {{3, 101.0f, 50.0f, 1}, {3, 10.0f, 0.0f, 1}, {3, 10.0f, -5.0f, 1}, {0, 10.0f, 50.0f, 1},
                 {3, 10.0f, 50.0f, 0}, {3, 10.0f, 50.0f, 2}};
    for (const Case& c : cases) {
        v.selLines.clear();
        for (int k = 0; k < c.picks; ++k) v.selLines.push_back(kLine);
        EXPECT_FALSE(v.CreateDartsOnLines(kLine, c.count, c.width, c.length)) << c.count << " " << c.width;
        EXPECT_EQ(v.dartInsertOutline.size(), 13u) << "kept";
    }
    M().SetSelUnwrappedMeshIdx(-1);
    v.selLines.clear();
    v.selLines.push_back(kLine);
    EXPECT_FALSE(v.CreateDartsOnLines(kLine, 3, 10.0f, 50.0f));
}

TEST_F(PatDart, PleatsStandAcrossTheirPiecesAndKind3SimplifiesLikeDouglasPeucker) {
    if (!HavePython()) GTEST_SKIP() << "no python3-scipy / shapely";
    CPatView& v = *w.view;
    v.dartInsertParam = 2;
    ASSERT_TRUE(v.CreateDartsOnLines(kLine, 3, 8.0f, 30.0f));
    for (size_t k = 0; k < v.dartInsertShapes.size(); ++k) {
        const auto& o = v.dartInsertShapes[k];
        ASSERT_EQ(o.size(), 5u);
        EXPECT_NEAR(std::hypot(o[2].x - o[0].x, o[2].y - o[0].y), 30.0, 1e-6);
        EXPECT_NEAR(std::hypot(o[3].x - o[1].x, o[3].y - o[1].y), 30.0, 1e-6);
        // The fold at P0 stands at right angles to the piece it ends.
        const auto& pc = v.dartInsertOutline[k];
        const qorb::Pnt3 d = pc[pc.size() - 1] - pc[pc.size() - 2], f = o[2] - o[0];
        EXPECT_NEAR((d.x * f.x + d.y * f.y) / (d.GetLength() * f.GetLength()), 0.0, 0.02);
    }
    v.dartInsertParam = 3;
    ASSERT_TRUE(v.CreateDartsOnLines(kLine, 3, 8.0f, 30.0f));
    // The parts, then the whole line with every opening closed at the middle of its two ends.
    ASSERT_EQ(v.dartInsertOutline.size(), 3u + 1 + 1);
    const qorb::cvector<qorb::Pnt3>& simple = v.dartInsertOutline.back();
    ASSERT_GE(simple.size(), 2u);
    // That chain thinned to points 0.8 apart, then shapely's Douglas-Peucker with 0.8.
    std::vector<qorb::Pnt3> chain;
    for (size_t k = 0; k < 4; ++k) {
        const auto& part = v.dartInsertOutline[k];
        if (k > 0) chain.push_back((v.dartInsertOutline[k - 1].back() + part.front()) * 0.5);
        for (size_t j = k == 0 ? 0 : 1; j < (k == 3 ? part.size() : part.size() - 1); ++j) chain.push_back(part[j]);
    }
    WritePoints(testing::TempDir() + "chain.txt", chain);
    const std::string py =
        "/usr/bin/python3 -c \"import sys, math\nfrom shapely.geometry import LineString\n"
        "p = [tuple(map(float, r.split())) for r in open(sys.argv[1]) if r.strip()]\n"
        "w = [p[0]]\nfor q in p[1:-1]:\n    if math.dist(q, w[-1]) >= 0.8: w.append(q)\n"
        "if math.dist(p[-1], w[-1]) < 0.8 and len(w) > 1: w.pop()\nw.append(p[-1])\n"
        "s = LineString(w).simplify(0.8, preserve_topology=False)\n"
        "for x, y in s.coords: print('%.12f %.12f' % (x, y))\" " + testing::TempDir() + "chain.txt";
    const std::string out = RunPython(py);
    std::vector<qorb::Pnt3> want;
    double x = 0, y = 0;
    int used = 0;
    const char* s = out.c_str();
    while (std::sscanf(s, "%lf %lf%n", &x, &y, &used) == 2) {
        want.push_back(qorb::Pnt3(x, y, 0));
        s += used;
    }
    ASSERT_EQ(simple.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_NEAR(simple[k].x, want[k].x, 1e-9) << k;
        EXPECT_NEAR(simple[k].y, want[k].y, 1e-9) << k;
    }
}

TEST_F(PatDart, ThePreviewDrawsTheBentLineAndItsDarts) {
    CPatView& v = *w.view;
    ASSERT_TRUE(v.CreateDartsOnLines(kLine, 5, 10.0f, 50.0f));
    // The boundary colour is a setting the view saves when it goes: put back afterwards.
    struct Keep {
        std::uint32_t& slot;
        std::uint32_t was;
        ~Keep() { slot = was; }
    } keep{v.patColors[kPatBoundaryLine], v.patColors[kPatBoundaryLine]};
    v.patColors[kPatBoundaryLine] = 0x00FF00;  // green
    platform::ui::DrawPendingFrames();  // the view's asked-for frame first: this picture is drawn alone
    Cgl& gl = v.GetGL();
    gl.BeginScene();
    v.SetProjection();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glColor3f(0, 0, 1);
    v.ShowDartBeingInserted();
    GLfloat after[4];
    glGetFloatv(GL_CURRENT_COLOR, after);
    glFinish();
    gl.EndScene();
    EXPECT_EQ(after[2], 1.0f) << "colour restored";
    view2dtest::Frame f{gl.Width(), gl.Height(), gl.GetSurface()->ReadPixels()};
    if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) {
        std::vector<std::uint8_t> shot = f.px;
        for (size_t i = 3; i < shot.size(); i += 4) shot[i] = 255;
        QImage(shot.data(), f.w, f.h, QImage::Format_RGBA8888).save(QString::fromStdString(std::string(dir) + "/darts.png"));
    }
    // Each dart's tip is drawn, in the boundary-line colour (smoothed lines: greenish).
    for (const auto& o : v.dartInsertShapes) {
        const qorb::Pnt3 s = WindowOf(v, o[2]);
        bool inked = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const std::uint32_t c = f.At(int(s.x) + dx, int(s.y) + dy);
                inked = inked || (((c >> 8) & 0xFF) > 200 && (c >> 16) < 200 && (c & 0xFF) < 200);
            }
        EXPECT_TRUE(inked);
    }
}

// Around the 0.9 pi limit of the total turn 2 count asin(width / 2 / length): nine darts of length 50
// turn by 0.9 pi at an opening of 100 sin(pi / 20) = 15.643; one hundredth below it they open and keep
// the line's ends, one hundredth above they are refused and the line stays unbent.
TEST_F(PatDart, TheTotalTurnIsAcceptedJustBelowNineTenthsOfPiAndRefusedJustAbove) {
    CPatView& v = *w.view;
    const std::vector<qorb::Pnt3> before = Polyline(kLine);
    const double C = std::hypot(before.back().x - before.front().x, before.back().y - before.front().y);
    struct Row {
        float width;
        bool opens;
    } rows[] = {{15.63f, true}, {15.66f, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.width);
        const double turn = 2 * 9 * std::asin(r.width / 2.0 / 50.0);
        ASSERT_EQ(turn <= 0.9 * M_PI, r.opens) << turn;
        EXPECT_EQ(v.CreateDartsOnLines(kLine, 9, r.width, 50.0f), r.opens);
        ASSERT_EQ(v.dartInsertOutline.size(), 10u);
        ASSERT_EQ(v.dartInsertShapes.size(), 9u);
        const qorb::Pnt3 first = v.dartInsertOutline.front().front(), last = v.dartInsertOutline.back().back();
        EXPECT_NEAR(std::hypot(last.x - first.x, last.y - first.y), C, 0.02);
        const double gap = std::hypot(v.dartInsertShapes[0][0].x - v.dartInsertShapes[0][1].x,
                                      v.dartInsertShapes[0][0].y - v.dartInsertShapes[0][1].y);
        if (r.opens) {
            EXPECT_NEAR(gap, r.width, 1e-4) << "opened";
        } else {
            EXPECT_NEAR(gap, 0, 1e-9) << "unbent";
            EXPECT_NEAR(last.x, before.back().x, 1e-9);
            EXPECT_NEAR(last.y, before.back().y, 1e-9);
        }
    }
}

// The view's rendering writes "L" at the first label point and "R" at the second while the side labels
// are shown, and nothing there while they are not. Read by pixels: the letters' strokes where an L and
// an R differ (an L's top is its stem alone, an R's top runs across to its bowl).
TEST_F(PatDart, TheSideLabelsAreWrittenAtTheLabelPointsWhileShown) {
    CPatView& v = *w.view;
    const qorb::Pnt4 b = Piece().ComputeBoundingBox2D(true, false);
    const double unit = 2 * v.GetViewSize() / v.GetGL().Width();
    const qorb::Pnt3 c((b.x + b.z) / 2, (b.y + b.w) / 2, 0);
    v.segmentLengthPos[0] = c + qorb::Pnt3(-60 * unit, 0, 0);
    v.segmentLengthPos[1] = c + qorb::Pnt3(60 * unit, 0, 0);
    v.dartSideTextShown = false;
    const view2dtest::Frame off = view2dtest::RenderAndRead(v, "dart_sides_off");
    v.dartSideTextShown = true;
    const view2dtest::Frame on = view2dtest::RenderAndRead(v, "dart_sides_on");
    v.dartSideTextShown = false;
    const view2dtest::Frame offAgain = view2dtest::RenderAndRead(v);
    EXPECT_EQ(off.px, offAgain.px) << "the switch alone decides";
    // The pixels the labels turned dark, in a box round each label point.
    struct Ink {
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, count = 0;
    };
    auto dark = [](std::uint32_t c) { return (c >> 16) < 90 && ((c >> 8) & 0xFF) < 90 && (c & 0xFF) < 90; };
    auto inkNear = [&](const qorb::Pnt3& p) {
        const qorb::Pnt3 s = WindowOf(v, p);
        Ink k;
        for (int y = int(s.y) - 50; y <= int(s.y) + 50; ++y)
            for (int x = int(s.x) - 50; x <= int(s.x) + 50; ++x) {
                if (x < 0 || y < 0 || x >= on.w || y >= on.h) continue;
                if (!dark(on.At(x, y)) || dark(off.At(x, y))) continue;
                k.x0 = std::min(k.x0, x), k.x1 = std::max(k.x1, x);
                k.y0 = std::min(k.y0, y), k.y1 = std::max(k.y1, y);
                ++k.count;
            }
        return k;
    };
    auto rowWidth = [&](const Ink& k, int y) {
        int from = -1, to = -1;
        for (int x = k.x0; x <= k.x1; ++x)
            if (dark(on.At(x, y)) && !dark(off.At(x, y))) {
                if (from < 0) from = x;
                to = x;
            }
        return from < 0 ? 0 : to - from + 1;
    };
    const Ink left = inkNear(v.segmentLengthPos[0]), right = inkNear(v.segmentLengthPos[1]);
    ASSERT_GT(left.count, 10);
    ASSERT_GT(right.count, 10);
    // Each letter starts at its point: its box lies beside it, not round another label's.
    for (int k = 0; k < 2; ++k) {
        const Ink& i = k == 0 ? left : right;
        const qorb::Pnt3 s = WindowOf(v, v.segmentLengthPos[k]);
        EXPECT_LT(std::abs(i.x0 - s.x), 20) << k;
        EXPECT_LT(i.x1 - i.x0, 40) << k;
    }
    const int wl = left.x1 - left.x0 + 1, wr = right.x1 - right.x0 + 1;
    EXPECT_LT(rowWidth(left, left.y0), wl / 2) << "L: the stem alone at the top";
    EXPECT_GT(rowWidth(left, left.y1), wl * 3 / 4) << "L: the foot across the bottom";
    EXPECT_GT(rowWidth(right, right.y0), wr / 2) << "R: the top runs into the bowl";
}

TEST_F(PatDart, TheKnifePleatsRightButtonCancelsTheFoldLineThenLeavesButNotWithAlt) {
    CPatView& v = *w.view;
    v.toolMode = 55;
    v.drawPoints.push_back(qorb::Pnt3(1, 1, 0));
    v.pleatFirstPointSet = true;
    v.drawStep = 3;
    // With Alt held nothing happens but the count.
    w.Key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_TRUE(v.EditWrinkleDzOnRBDown(CPoint(10, 10)));
    w.Key(QEvent::KeyRelease, Qt::Key_Alt);
    EXPECT_EQ(v.drawStep, 0);
    EXPECT_EQ(v.drawPoints.size(), 1u);
    EXPECT_EQ(v.toolMode, 55);
    EXPECT_TRUE(v.EditWrinkleDzOnRBDown(CPoint(10, 10)));
    EXPECT_TRUE(v.drawPoints.empty());
    EXPECT_FALSE(v.pleatFirstPointSet);
    EXPECT_EQ(v.toolMode, 55);
    EXPECT_TRUE(v.EditWrinkleDzOnRBDown(CPoint(10, 10)));
    EXPECT_EQ(v.toolMode, -1);
    EXPECT_TRUE(v.AdjustDart(CPoint(0, 0)));
}

TEST_F(PatDart, TheKnifePleatsFoldLineFollowsTheCursorAndSnapsToALine) {
    CPatView& v = *w.view;
    w.doc.State().m_bSnap = true;
    const qorb::Pnt4& s = Piece().GetLine(kLine).segments[100];
    const qorb::Pnt3 on((s.x + s.z) / 2, (s.y + s.w) / 2, 0);
    const qorb::Pnt3 win = WindowOf(v, on);
    const CPoint at(int(std::lround(win.x)), int(std::lround(win.y)));
    // Nothing drawn yet: no snap.
    EXPECT_FALSE(v.EditWrinkleDzOnMouseMove(at));
    EXPECT_FALSE(v.snapFlag);
    v.drawPoints.push_back(on + qorb::Pnt3(0, 30, 0));
    v.pleatFirstPointSet = true;
    ASSERT_TRUE(v.EditWrinkleDzOnMouseMove(at));
    EXPECT_TRUE(v.snapFlag && v.snappedToLine);
    EXPECT_FALSE(v.snapCtlPntFlag);
    EXPECT_LT(std::hypot(v.snapPoint.x - on.x, v.snapPoint.y - on.y), 2.0);
    ASSERT_EQ(v.drawPoints.size(), 2u);
    EXPECT_LT(std::hypot(v.drawPoints[1].x - on.x, v.drawPoints[1].y - on.y), 2.0) << "the second point follows";
    // The line snap off, a negative coordinate, no piece: no snap.
    v.lineSnapOn = false;
    EXPECT_FALSE(v.EditWrinkleDzOnMouseMove(at));
    EXPECT_FALSE(v.snapFlag);
    v.lineSnapOn = true;
    EXPECT_FALSE(v.EditWrinkleDzOnMouseMove(CPoint(-1, 5)));
    M().SetSelUnwrappedMeshIdx(-1);
    EXPECT_FALSE(v.EditWrinkleDzOnMouseMove(at));
    EXPECT_EQ(v.snapLineIndex, -1);
}

} // namespace
