// The background grid's spacing and stepping, and its lines and ruler drawn offscreen.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/OffscreenGL.h"
#include "ui/view3d/BackgroundGrid.h"

using qorb::Pnt3;

namespace {

TEST(BackgroundGridTest, SpacingFollowsTheVisibleWidth) {
    struct Case {
        double c;
        int N;
    } cases[] = {{0, 10},      {1000, 10},     {1000.5, 20},  {2000, 20},    {2001, 50},   {5000, 50},
                 {5001, 100},  {10000, 100},   {10001, 200},  {19999, 200},  {20000, 500}, {1e9, 500}};
    for (const Case& k : cases) EXPECT_EQ(GridSpacing(k.c), k.N) << k.c;
}

TEST(BackgroundGridTest, StepsVisitOnlyDrawnLines) {
    // Every tenth of N, while i x step stays below the extent: the minor lines are N / 10 apart and
    // at most about 10 c / N lines are visited per direction.
    for (int N : {10, 20, 50, 100, 200, 500}) {
        std::vector<int> seen;
        const double step = 0.5, extent = 0.5 * 30 * N + 0.25;
        ForEachGridStep(extent, step, N, [&](int i) { seen.push_back(i); });
        ASSERT_EQ(seen.size(), 301u) << N;
        for (size_t k = 0; k < seen.size(); ++k) EXPECT_EQ(seen[k], int(k) * (N / 10));
    }
    int n = 0;
    ForEachGridStep(10.0, 10.0, 10, [&](int) { ++n; });
    EXPECT_EQ(n, 1);  // i x step must stay below the extent
}

TEST(BackgroundGridTest, RefusesABadMeshScale) {
    BackgroundFrame f;
    const Pnt3 T(-400, 300, 0), R(400, -300, 0);
    for (double scale : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_FALSE(MakeBackgroundFrame(T, R, 400, scale, 10, f)) << scale;
    ASSERT_TRUE(MakeBackgroundFrame(T, R, 400, 2, 25.4, f));
    EXPECT_DOUBLE_EQ(f.u, 1);
    EXPECT_DOUBLE_EQ(f.B, 15);
    EXPECT_DOUBLE_EQ(f.x0, -376);
    EXPECT_DOUBLE_EQ(f.y0, 282);
    EXPECT_DOUBLE_EQ(f.step, 50.8);
    EXPECT_EQ(f.N, 10);  // c = 776 / 2
}

class GridPixels : public ::testing::Test {
protected:
    static constexpr int W = 800, H = 600;
    void Begin() {
        ASSERT_TRUE(gl.IsValid()) << gl.Error();
        ASSERT_TRUE(gl.MakeCurrent());
        glViewport(0, 0, W, H);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-400, 400, -300, 300, -20000, 20000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
    }
    // Grey level of the pixel over world (x, y).
    int Grey(double x, double y) { return int(gl.PixelAt(int(x + 400), int(300 - y)) >> 24); }
    // The darkest of the pixel and its two neighbours in x (a line may fall on either side).
    int LineGrey(double x, double y) { return std::min({Grey(x - 1, y), Grey(x, y), Grey(x + 1, y)}); }
    platform::OffscreenGL gl{W, H};
};

TEST_F(GridPixels, LinesAndRuler) {
    Begin();
    BackgroundFrame f;
    ASSERT_TRUE(MakeBackgroundFrame(Pnt3(-400, 300, 0), Pnt3(400, -300, 0), 400, 1, 10, f));
    DrawGridLines(f);
    DrawRulerMarks(f);
    glFinish();
    // Major lines every 100 units from the ruler corner, minor ones every 10, white between.
    EXPECT_EQ(LineGrey(f.x0 + 100, 0), int(0.78 * 255 + 0.5));
    EXPECT_EQ(LineGrey(f.x0 + 30, 0), int(0.88 * 255 + 0.5));
    EXPECT_EQ(Grey(f.x0 + 35, f.y0 - 35), 255);
    // The band is light grey, its edge and the long ticks dark.
    EXPECT_EQ(Grey(0, 295), int(0.9 * 255 + 0.5));
    EXPECT_LE(LineGrey(f.x0 + 100, f.y0 + 10), 30);
    EXPECT_EQ(LineGrey(f.x0 + 30, f.y0 + 10), int(0.9 * 255 + 0.5));  // a short tick is 5 long
}

} // namespace
