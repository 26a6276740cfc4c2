// The seam chart's rows: the sizes that decide where a row ends and which control points count.
#include "ui/view2d/SeamChartRows.h"

#include "qorb/Spline.h"
#include "testsupport/PythonRun.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace {

std::vector<SeamChartBox> Boxes(std::initializer_list<std::pair<double, double>> sizes) {
    std::vector<SeamChartBox> out;
    double x = 1000;  // boxes start far from their slots, each at its own place
    for (auto [w, h] : sizes) {
        out.push_back({x, -20, x + w, -20 + h});
        x += 3 * w;
    }
    return out;
}

// Where the moved box's top left corner lands.
qorb::Pnt3 Slot(const SeamChartBox& b, const qorb::Pnt3& move) { return {b.left + move.x, b.top + move.y, 0}; }

}  // namespace

TEST(SeamChartRows, RowsEndAtTheFirstBoxPastTheLimit) {
    // 400 wide in all, mean height 50: three rows, limit 133.3; the second box passes it.
    const auto boxes = Boxes({{100, 50}, {100, 50}, {100, 50}, {100, 50}});
    const auto moves = SeamChartMoves(boxes);
    ASSERT_EQ(moves.size(), 4u);
    const qorb::Pnt3 expected[4] = {{0, 0, 0}, {108, 0, 0}, {0, -58, 0}, {108, -58, 0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(Slot(boxes[i], moves[i]).x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(Slot(boxes[i], moves[i]).y, expected[i].y) << i;
        EXPECT_EQ(moves[i].z, 0.0);
    }
}

TEST(SeamChartRows, ARightEdgeOnTheLimitStaysOnTheRowAndATallBoxLowersTheNext) {
    // 3 boxes: widths 50, 50, 50 and heights 10, 10, 130: mean 50, rows = int(sqrt(2.25)) + 1 = 2,
    // limit 75. Box 2 ends at 108 (past), so box 3 opens a row below the lowest bottom of row 1.
    auto boxes = Boxes({{50, 10}, {50, 130}, {50, 10}});
    auto moves = SeamChartMoves(boxes);
    EXPECT_DOUBLE_EQ(Slot(boxes[2], moves[2]).y, -130 - 8.0);
    EXPECT_DOUBLE_EQ(Slot(boxes[2], moves[2]).x, 0.0);
    // Widths 60, 30, 30, height 40: 120 wide, 2 rows, limit 60. The first box ends exactly on the
    // limit, so the second follows it on the same row.
    boxes = Boxes({{60, 40}, {30, 40}, {30, 40}});
    moves = SeamChartMoves(boxes);
    EXPECT_DOUBLE_EQ(Slot(boxes[1], moves[1]).x, 68.0);
    EXPECT_DOUBLE_EQ(Slot(boxes[1], moves[1]).y, 0.0);
}

TEST(SeamChartRows, FlatBoxesShareOneRowAndFarPointsDoNotCount) {
    const auto boxes = Boxes({{100, 0}, {100, 0}, {100, 0}});
    const auto moves = SeamChartMoves(boxes);
    for (size_t i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(Slot(boxes[i], moves[i]).y, 0.0);
    EXPECT_DOUBLE_EQ(Slot(boxes[2], moves[2]).x, 216.0);
    EXPECT_TRUE(SeamChartMoves({}).empty());

    qorb::cvector<qorb::CSpline> splines(2);
    splines[0].AddCtrlPt(qorb::Pnt3(-5, 2, 0));
    splines[0].AddCtrlPt(qorb::Pnt3(2000000, 9, 0));  // beyond the range: ignored
    splines[1].AddCtrlPt(qorb::Pnt3(7, -3, 0));
    const SeamChartBox b = SeamChartBoxOf(splines);
    EXPECT_EQ(b.left, -5);
    EXPECT_EQ(b.right, 7);
    EXPECT_EQ(b.bottom, -3);
    EXPECT_EQ(b.top, 2);
    const SeamChartBox none = SeamChartBoxOf({});
    EXPECT_EQ(none.left, 0);
    EXPECT_EQ(none.top, 0);
}

TEST(SeamChartRows, ArrangedBoxesAreDisjointAndEightApartByGeos) {
    if (!corvane::testing::HavePythonModule("shapely.geometry")) GTEST_SKIP() << "no shapely";
    // Thirty boxes of mixed sizes, scattered as the pieces of a design are.
    std::vector<SeamChartBox> boxes;
    unsigned seed = 7;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16 & 0x7fff; };
    for (int i = 0; i < 30; ++i) {
        const double x = double(next() % 900) - 450, y = double(next() % 900) - 450;
        boxes.push_back({x, y, x + 10 + double(next() % 140), y + 5 + double(next() % 90)});
    }
    const auto moves = SeamChartMoves(boxes);
    ASSERT_EQ(moves.size(), boxes.size());
    std::ostringstream script;
    script.precision(17);
    script << "from shapely.geometry import box\nb = [";
    for (size_t i = 0; i < boxes.size(); ++i)
        script << "box(" << boxes[i].left + moves[i].x << "," << boxes[i].bottom + moves[i].y << ","
               << boxes[i].right + moves[i].x << "," << boxes[i].top + moves[i].y << "),";
    script << "]\nprint(sum(1 for i in range(len(b)) for j in range(i) if b[i].intersects(b[j])))\n"
              "print(min(b[i].distance(b[j]) for i in range(len(b)) for j in range(i)))\n"
              "print(max(min(b[i].distance(b[j]) for j in range(len(b)) if j != i) for i in range(len(b))))\n";
    corvane::testing::ScopedHome home;
    const auto out = corvane::testing::RunPython(script.str(), (home.path() / "chart.py").string());
    ASSERT_TRUE(out) << "shapely failed";
    std::istringstream in(*out);
    int touching = -1;
    double closest = 0, farthestNeighbour = 0;
    in >> touching >> closest >> farthestNeighbour;
    EXPECT_EQ(touching, 0) << *out;
    // Single precision sums: 8 within a few ulps of the coordinates.
    EXPECT_NEAR(closest, 8.0, 1e-3) << *out;
    EXPECT_NEAR(farthestNeighbour, 8.0, 1e-3) << *out;
}
