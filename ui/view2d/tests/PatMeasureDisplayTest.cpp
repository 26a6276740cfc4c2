// What the measuring tools draw, read back by pixels from the 2D view's EGL surface: the ruler's bands,
// ticks and label steps, the value placed right of its point, the boundary lengths (always two
// decimals, none for seam-allowance outlines), the start and end marks of a picked seam line and a
// measured seam with its partner. Screenshots go to $CORVANE_SNAPSHOT_DIR.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <vector>

#include "PatMeasureFixture.h"
#include "PatViewFrame.h"
#include "PatViewWindow.h"
#include "model/ZModel.h"

using view2dtest::Frame;
using view2dtest::PatViewWindow;
using view2dtest::RenderAndRead;
using view2dtest::WindowOf;

namespace {

int Grey(std::uint32_t c) { return int((c >> 16) & 0xFF); }
bool IsGrey(std::uint32_t c, int level, int tol = 3) {
    for (int s : {0, 8, 16})
        if (std::abs(int((c >> s) & 0xFF) - level) > tol) return false;
    return true;
}

struct PatMeasureDisplay : ::testing::Test {
    PatViewWindow w;
    CPatView& v = *w.view;
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
        ASSERT_TRUE(w.Open());
        for (int i = 0; i < w.Model()->GetUnwrappedMeshSize() - 1; ++i) w.doc.State().m_EditPieces.push_back(i);
        v.ZoomAll();
        w.doc.precision = 2;
    }
    // Model units per pixel.
    double PerPixel() {
        const qorb::Pnt3 a = WindowOf(v, qorb::Pnt3(0, 0, 0)), b = WindowOf(v, qorb::Pnt3(100, 0, 0));
        return 100.0 / (b.x - a.x);
    }
    // The box of pixels differing from the frame without the item.
    static bool Differs(const Frame& a, const Frame& b, int x0, int y0, int x1, int y1) {
        for (int y = std::max(0, y0); y <= std::min(a.h - 1, y1); ++y)
            for (int x = std::max(0, x0); x <= std::min(a.w - 1, x1); ++x)
                if (a.At(x, y) != b.At(x, y)) return true;
        return false;
    }
    static int LeftmostDiff(const Frame& a, const Frame& b) {
        for (int x = 0; x < a.w; ++x)
            for (int y = 0; y < a.h; ++y)
                if (a.At(x, y) != b.At(x, y)) return x;
        return -1;
    }
};

TEST_F(PatMeasureDisplay, RulerBandsTicksAndLabelStepsByPixels) {
    v.showRuler = true;
    const Frame f = RenderAndRead(v, "measure_ruler");
    const double u = f.h / 400.0;  // pixels of the ruler's base unit
    const int bandBottom = int(std::lround(18 * u)), bandInner = f.w - int(std::lround(24 * u));
    // The light grey bands along the top and the right, in front of everything.
    EXPECT_TRUE(IsGrey(f.At(f.w / 3 + 3, 2), 230)) << std::hex << f.At(f.w / 3 + 3, 2);
    EXPECT_TRUE(IsGrey(f.At(f.w - 3, f.h / 2 + 3), 230));
    EXPECT_FALSE(IsGrey(f.At(f.w / 2, bandBottom + 40), 230));
    // Dark borders at the bands' inner edges.
    EXPECT_LT(Grey(f.At(f.w / 4, bandBottom)) + Grey(f.At(f.w / 4, bandBottom - 1)), 2 * 200);
    EXPECT_LT(std::min(Grey(f.At(bandInner, f.h - 20)), Grey(f.At(bandInner - 1, f.h - 20))), 120);

    // Tick k lies k display units (10 model units at scale 1, centimetres) left of the inner edge;
    // long ticks (15u) every N units, N by the visible width.
    const struct {
        double viewSize;
    } rows[] = {{300}, {1100}, {2400}, {9000}};
    for (const auto& r : rows) {
        v.SetViewSize(r.viewSize);
        const Frame g = RenderAndRead(v);
        const double per = PerPixel();
        const double visible = g.w * per;
        const int N = visible <= 1000 ? 10 : visible <= 2000 ? 20 : visible < 5000 ? 50 : visible <= 10000 ? 100 : 200;
        // Below the labels, a row that the medium and long ticks cross (the labelled ones, every N / 2
        // units) and the short ones do not reach.
        const int probeY = bandBottom - int(std::lround(7 * u));
        std::vector<int> longTicks;
        for (int x = 0; x < bandInner + 2; ++x)
            if (Grey(g.At(x, probeY)) < 150 && (longTicks.empty() || x - longTicks.back() > 1)) longTicks.push_back(x);
        ASSERT_GE(longTicks.size(), 2u) << r.viewSize;
        const double step = (longTicks[longTicks.size() - 1] - longTicks[longTicks.size() - 2]) * per;
        EXPECT_NEAR(2 * step / 10.0, N, N * 0.05) << "view " << r.viewSize << " visible " << visible;
        EXPECT_NEAR(longTicks.back(), bandInner, 2) << "tick 0 at the inner edge";
        // The label of a long tick sits above it, in the label colour 0x323232.
        bool label = false;
        const int x = longTicks[longTicks.size() - 2];
        for (int y = 0; y < probeY && !label; ++y)
            for (int dx = 1; dx < 12; ++dx)
                if (x + dx < g.w && Grey(g.At(x + dx, y)) < 180) label = true;
        EXPECT_TRUE(label) << "no label by the long tick at " << x << " (view " << r.viewSize << ")";
    }
    // Hidden ruler: no bands.
    v.showRuler = false;
    const Frame none = RenderAndRead(v);
    EXPECT_FALSE(IsGrey(none.At(f.w / 3 + 3, 2), 230));
}

TEST_F(PatMeasureDisplay, RulerCapsItsTicksAtAnyZoom) {
    // A view so wide that one display unit is far below a pixel draws at most the cap.
    w.doc.State().SetMeshScale(1e-6);
    v.showRuler = true;
    const auto t0 = std::chrono::steady_clock::now();
    RenderAndRead(v);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 20.0);
}

TEST_F(PatMeasureDisplay, TheValueOfTwoPointsStandsTenUnitsRightOfItsPoint) {
    v.showRuler = false;
    for (int mode : {8, 10, 13}) {
        v.Freeze2DMeasurement();
        v.toolMode = mode;
        const Frame without = RenderAndRead(v);
        const qorb::Pnt3 p(0, 0, 0);
        v.measure.points[0] = qorb::Pnt3(-50, 0, 0);
        v.measure.points[1] = qorb::Pnt3(-20, -30, 0);
        v.measure.points[2] = p;
        for (int i = 0; i < 3; ++i) v.measurePointSet[i] = v.measure.pointValid[i] = true;
        v.measure.linePoints[0] = p;
        v.measureShown = true;
        v.measureText = "88.88 ";
        // The point in modes 8 and 10 is the last; the value's left edge lies 10 units to its right.
        if (mode == 8) v.measure.points[1] = p;
        const Frame with = RenderAndRead(v, mode == 8 ? "measure_two_points" : nullptr);
        // Only the text lies right of the point.
        Frame right = with, rightWithout = without;
        const int px = int(std::floor(WindowOf(v, p).x));
        for (int y = 0; y < with.h; ++y)
            for (int x = 0; x <= px + 5; ++x) {
                const size_t i = (size_t(y) * size_t(with.w) + size_t(x)) * 4;
                for (int c = 0; c < 4; ++c) right.px[i + c] = rightWithout.px[i + c] = 0;
            }
        const int left = mode == 13 ? LeftmostDiff(with, without) : LeftmostDiff(right, rightWithout);
        ASSERT_GE(left, 0) << "no value drawn in mode " << mode;
        const double shift = (left - WindowOf(v, p).x) * PerPixel();
        if (mode == 13) EXPECT_LT(shift, 4.0) << "the area's value at the click";
        else EXPECT_NEAR(shift, 10.0, 3 * PerPixel() + 1.0) << mode;
    }
}

TEST_F(PatMeasureDisplay, BoundaryLengthsAlwaysTwoDecimalsAndNoneForSeamAllowances) {
    v.showRuler = false;
    v.showAllBoundaryLengths = false;
    const Frame off = RenderAndRead(v);
    v.showAllBoundaryLengths = true;
    w.doc.precision = 1;
    const Frame p1 = RenderAndRead(v, "measure_boundary_lengths");
    w.doc.precision = 4;
    const Frame p4 = RenderAndRead(v);
    EXPECT_TRUE(Differs(p1, off, 0, 0, p1.w - 1, p1.h - 1)) << "lengths drawn";
    EXPECT_FALSE(Differs(p1, p4, 0, 0, p1.w - 1, p1.h - 1)) << "the same texts at every precision";
    // Every line an allowance outline (generate mode 2 or 3): nothing is labelled.
    qorb::ZModel& m = *w.Model();
    for (int i = 0; i < m.GetUnwrappedMeshSize() - 1; ++i) {
        qorb::CToyMesh& p = *m.GetUnwrappedMesh(i);
        for (int l = 0; l < p.GetSplineSize(); ++l)
            if (p.GetSpline(l).GetSplineGenerateMd() != 2) p.GetSpline(l).SetSplineGenerateMd(l % 2 ? 2 : 3);
    }
    v.showAllBoundaryLengths = false;
    const Frame offAll = RenderAndRead(v);
    v.showAllBoundaryLengths = true;
    EXPECT_FALSE(Differs(RenderAndRead(v), offAll, 0, 0, offAll.w - 1, offAll.h - 1));
}

TEST_F(PatMeasureDisplay, StartAndEndOfThePickedSeamLine) {
    v.showRuler = false;
    qorb::ZModel& m = *w.Model();
    m.SetSelUnwrappedMeshIdx(0);
    v.toolMode = 42;
    const Frame none = RenderAndRead(v);
    v.selLines.push_back(1);
    const Frame marked = RenderAndRead(v, "measure_seam_ends");
    const qorb::CSpline& s = m.GetUnwrappedMesh(0)->GetSpline(1);
    for (const qorb::Pnt3& q : {s.p(0), s.pBack()}) {
        const qorb::Pnt3 at = WindowOf(v, q);
        EXPECT_TRUE(Differs(marked, none, int(at.x) - 2, int(at.y) - 20, int(at.x) + 20, int(at.y) + 2))
            << "no mark near " << at.x << "," << at.y;
    }
    // Two picked lines: no marks.
    v.selLines.push_back(2);
    EXPECT_FALSE(Differs(RenderAndRead(v), none, 0, 0, none.w - 1, none.h - 1));
}

TEST_F(PatMeasureDisplay, AMeasuredSeamWithItsPartner) {
    qorb::ZModel& m = *w.Model();
    view2dtest::SeamFixture sewn(m);
    v.showRuler = true;
    v.toolMode = 12;
    const Frame before = RenderAndRead(v);
    const qorb::Pnt3 click = m.GetUnwrappedMesh(4)->GetSpline(0).p(0);
    ASSERT_TRUE(v.GetEditEngine().CollectSeamLengthInfos(4, 0, click, v.lengthRecords));
    ASSERT_EQ(v.lengthRecords.size(), 2u);
    v.measureShown = true;
    const Frame after = RenderAndRead(v, "measure_seam_partner");
    // Both ears' outlines are drawn over in the measure colour (red).
    for (int piece : {4, 5}) {
        const qorb::Pnt4& s = m.GetUnwrappedMesh(piece)->GetLine(0).segments[10];
        const qorb::Pnt3 at = WindowOf(v, qorb::Pnt3(s.x, s.y, 0));
        bool red = false;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const std::uint32_t c = after.At(int(at.x) + dx, int(at.y) + dy);
                if (((c >> 16) & 0xFF) > 180 && ((c >> 8) & 0xFF) < 90 && (c & 0xFF) < 90) red = true;
            }
        EXPECT_TRUE(red) << "piece " << piece;
    }
    EXPECT_TRUE(Differs(after, before, 0, 0, after.w - 1, after.h - 1));
}

TEST_F(PatMeasureDisplay, RulerCrossesComeOneByOneAndItsValueAfterTheSecondClick) {
    v.showRuler = false;
    auto move = [&](QPoint p) { w.Mouse(QEvent::MouseMove, Qt::NoButton, p); };
    auto click = [&](QPoint p) {
        move(p);
        w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, p, Qt::LeftButton);
        w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, p, Qt::NoButton);
    };
    // Blue (the cross colour) near a pixel; black (the value) in a box right of it.
    auto blueNear = [](const Frame& f, QPoint p) {
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const std::uint32_t c = f.At(p.x() + dx, p.y() + dy);
                if ((c & 0xFF) > 180 && ((c >> 16) & 0xFF) < 90) return true;
            }
        return false;
    };
    auto textRightOf = [](const Frame& f, const Frame& base, QPoint p) {
        return Differs(f, base, p.x() + 6, p.y() - 25, p.x() + 80, p.y() + 25);
    };
    const QPoint a(60, 470), b(460, 470);
    const Frame base = RenderAndRead(v);
    v.InitMeasureRuler();
    click(a);
    const Frame one = RenderAndRead(v);
    EXPECT_TRUE(blueNear(one, a));
    move(b);
    const Frame moving = RenderAndRead(v);
    EXPECT_FALSE(blueNear(moving, b)) << "no second cross before the second click";
    EXPECT_FALSE(textRightOf(moving, base, b)) << "no value before the second click";
    click(b);
    const Frame two = RenderAndRead(v, "measure_ruler_value");
    EXPECT_TRUE(blueNear(two, a) && blueNear(two, b));
    EXPECT_TRUE(textRightOf(two, base, b));
}

} // namespace
