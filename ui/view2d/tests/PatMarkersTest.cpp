// The 2D view's markers drawn into a real offscreen frame and read back by pixels: the sizes given
// in pixels keep their size on the screen at every zoom, and each marker leaves the colour and line
// width as it found them. With $CORVANE_SNAPSHOT_DIR set the frames are kept as PNG files.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <QImage>
#include <QString>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "PatViewWindow.h"
#include "platform/ui/GLSurface.h"
#include "platform/ui/IdleFrame.h"

using view2dtest::PatViewWindow;

namespace {

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    int Width() const { return x1 - x0 + 1; }
    int Height() const { return y1 - y0 + 1; }
    bool Empty() const { return x1 < 0; }
};

struct PatMarkers : ::testing::Test {
    PatViewWindow w;
    CPatView& v = *w.view;

    void SetUp() override { ASSERT_TRUE(v.GetGL().Initialized()); }

    // One frame with only what draw puts in it, on white, looking down the z axis.
    std::vector<std::uint8_t> Frame(const std::function<void()>& draw, const char* name) {
        platform::ui::DrawPendingFrames();  // the view's asked-for frame first: this picture is drawn alone
        Cgl& gl = v.GetGL();
        gl.BeginScene();
        v.SetProjection();
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        draw();
        glFinish();
        gl.EndScene();
        std::vector<std::uint8_t> px = gl.GetSurface()->ReadPixels();
        if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) {
            std::vector<std::uint8_t> shot = px;
            for (size_t i = 3; i < shot.size(); i += 4) shot[i] = 255;
            QImage(shot.data(), gl.Width(), gl.Height(), QImage::Format_RGBA8888)
                .save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
        }
        return px;
    }

    // The box of the pixels that are clearly of the colour (r, g, b in 0..255).
    Box BoxOf(const std::vector<std::uint8_t>& px, int r, int g, int b) {
        Box box;
        const int width = v.GetGL().Width(), height = v.GetGL().Height();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = &px[(size_t(y) * width + x) * 4];
                if (std::abs(p[0] - r) > 60 || std::abs(p[1] - g) > 60 || std::abs(p[2] - b) > 60) continue;
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x);
                box.y1 = std::max(box.y1, y);
            }
        return box;
    }
};

TEST_F(PatMarkers, PixelSizedMarkersKeepTheirScreenSizeAtEveryZoom) {
    const qorb::Pnt3 p(0, 0, 0);
    const struct {
        const char* name;
        std::function<void()> draw;
        int r, g, b;
        double expected;  // the box side in pixels
    } rows[] = {
        // A cross of size 8: arms of 8 pixels from the point.
        {"cross", [&] { v.ShowCross(p, 8.0, 0x0000FF); }, 255, 0, 0, 17},
        // The square's half side is 5 pixels.
        {"square", [&] { v.ShowRectAroundPoint(p, 5.0, 0xFF0000); }, 0, 0, 255, 11},
        // A circle of 10 pixels is drawn with the length of the window vector (10, 10).
        {"circle",
         [&] {
             glColor3d(0, 0.6, 0);
             v.ShowCircle(p, 10.0, true);
         },
         0, 153, 0, 2 * 10 * std::sqrt(2.0) + 1},
    };
    for (const auto& r : rows) {
        std::vector<Box> boxes;
        for (double viewSize : {400.0, 100.0, 1600.0}) {
            v.SetViewSize(viewSize);
            const std::string name = std::string("marker_") + r.name + "_" + std::to_string(int(viewSize));
            const Box box = BoxOf(Frame(r.draw, name.c_str()), r.r, r.g, r.b);
            ASSERT_FALSE(box.Empty()) << r.name << " at " << viewSize;
            EXPECT_NEAR(box.Width(), r.expected, 1.5) << r.name << " at " << viewSize;
            EXPECT_NEAR(box.Height(), r.expected, 1.5) << r.name << " at " << viewSize;
            boxes.push_back(box);
        }
        for (const Box& b : boxes) EXPECT_NEAR(b.Width(), boxes[0].Width(), 1) << r.name;
    }
}

TEST_F(PatMarkers, AModelCircleAndRectangleFollowTheZoom) {
    v.SetViewSize(400);
    const Box big = BoxOf(Frame([&] { v.ShowRect(qorb::Pnt2(-50, -50), qorb::Pnt2(50, 50)); }, "rect_400"), 255, 0, 0);
    v.SetViewSize(200);
    const Box twice = BoxOf(Frame([&] { v.ShowRect(qorb::Pnt2(-50, -50), qorb::Pnt2(50, 50)); }, "rect_200"), 255, 0, 0);
    ASSERT_FALSE(big.Empty());
    ASSERT_FALSE(twice.Empty());
    EXPECT_NEAR(double(twice.Width() - 1) / (big.Width() - 1), 2.0, 0.05);
    // 100 model units across 800 model units of a 500-pixel wide view.
    EXPECT_NEAR(big.Width(), 100.0 / 800.0 * v.GetGL().Width() + 1, 1.5);
}

TEST_F(PatMarkers, MarkersLeaveColourAndLineWidthAsTheyWere) {
    GLfloat colour[4] = {}, width = 0;
    Frame(
        [&] {
            glColor4f(0.2f, 0.4f, 0.6f, 1.0f);
            glLineWidth(3.0f);
            v.ShowCross(qorb::Pnt3(0, 0, 0), 8, 0x0000FF);
            v.ShowRectAroundPoint(qorb::Pnt3(0, 0, 0), 5, 0x00FF00);
            v.ShowRect(qorb::Pnt2(0, 0), qorb::Pnt2(10, 10));
            v.ShowCircle(qorb::Pnt3(0, 0, 0), 10, false);
            glGetFloatv(GL_CURRENT_COLOR, colour);
            glGetFloatv(GL_LINE_WIDTH, &width);
        },
        "restore");
    EXPECT_NEAR(colour[0], 0.2f, 1e-3);
    EXPECT_NEAR(colour[1], 0.4f, 1e-3);
    EXPECT_NEAR(colour[2], 0.6f, 1e-3);
    EXPECT_EQ(width, 3.0f);
}

TEST_F(PatMarkers, ValueTextsDoubleAgainstTheViewHeightAtHalfTheFirstWidth) {
    v.SetViewSize(400);
    const double first = v.TextScale(750);
    EXPECT_NEAR(first, 400.0 / 750, 1e-12);
    EXPECT_EQ(v.refClientWidth, 500.0);
    v.MoveWindow(0, 0, 250, 500);
    EXPECT_NEAR(v.TextScale(750) / first, 2.0, 1e-12);
    // The first size stays the reference.
    EXPECT_EQ(v.refClientWidth, 500.0);
    v.SetViewSize(200);
    EXPECT_NEAR(v.TextScale(600), 2.0 * 200.0 / 600, 1e-12);
}

} // namespace

namespace {

TEST_F(PatMarkers, AValueTextKeepsItsScreenSizeWhenTheWindowNarrows) {
    v.SetViewSize(400);
    const qorb::Pnt3 p(0, 0, 0);
    const Box wide = BoxOf(Frame([&] { v.ShowValueText(p, 12.34f); }, "value_text_500"), 0, 0, 0);
    ASSERT_FALSE(wide.Empty()) << "the text drew nothing";
    v.MoveWindow(0, 0, 250, 500);
    ASSERT_EQ(v.GetGL().Width(), 250);
    const Box narrow = BoxOf(Frame([&] { v.ShowValueText(p, 12.34f); }, "value_text_250"), 0, 0, 0);
    ASSERT_FALSE(narrow.Empty());
    // Its scale doubled against the view height, which now spans twice the model length per pixel.
    EXPECT_NEAR(narrow.Height(), wide.Height(), 2);
    EXPECT_NEAR(narrow.Width(), wide.Width(), 2);
    EXPECT_GT(wide.Width(), wide.Height());  // "12.34" reads across
}

} // namespace
