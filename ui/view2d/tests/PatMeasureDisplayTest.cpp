// What the measuring tools draw, read back by pixels from the 2D view's EGL surface: the ruler's bands,
// ticks and label steps, the value placed right of its point, the boundary lengths (always two
// decimals, none for seam-allowance outlines), the start and end marks of a picked seam line and a
// measured seam with its partner. Screenshots go to $CORVANE_SNAPSHOT_DIR.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "PatMeasureFixture.h"
#include "PatViewFrame.h"
#include "PatViewWindow.h"
#include "PilText.h"
#include "core/geometry/tests/Shapely.h"
#include "model/ZModel.h"
#include "render/TextAgent.h"
#include "ui/view2d/PatMeasureUnits.h"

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
    // N = 200 and 500 by a small mesh scale (the window's width in display units), the view itself
    // kept well inside the depth range of the camera.
    const struct {
        double viewSize, meshScale;
    } rows[] = {{300, 1}, {1100, 1}, {2400, 1}, {9000, 1}, {3500, 0.5}, {4000, 0.25}};
    for (const auto& r : rows) {
        v.SetViewSize(r.viewSize);
        w.doc.State().SetMeshScale(r.meshScale);
        const Frame g = RenderAndRead(v);
        const double per = PerPixel();
        const double visible = g.w * per / r.meshScale;
        const int N = visible <= 1000 ? 10 : visible <= 2000 ? 20 : visible < 5000 ? 50 : visible <= 10000 ? 100
                      : visible < 20000 ? 200 : 500;
        if (r.meshScale < 1) { EXPECT_EQ(N, r.meshScale == 0.5 ? 200 : 500) << "the row reaches its step"; }
        // Below the labels, a row that the medium and long ticks cross (the labelled ones, every N / 2
        // units) and the short ones do not reach.
        const int probeY = bandBottom - int(std::lround(7 * u));
        std::vector<int> longTicks;
        for (int x = 0; x < bandInner + 2; ++x)
            if (Grey(g.At(x, probeY)) < 150 && (longTicks.empty() || x - longTicks.back() > 1)) longTicks.push_back(x);
        ASSERT_GE(longTicks.size(), 2u) << r.viewSize;
        const double step = (longTicks[longTicks.size() - 1] - longTicks[longTicks.size() - 2]) * per / r.meshScale;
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
    w.doc.State().SetMeshScale(1);
    // Hidden ruler: no bands.
    v.showRuler = false;
    const Frame none = RenderAndRead(v);
    EXPECT_FALSE(IsGrey(none.At(f.w / 3 + 3, 2), 230));
}

// The lines the ruler draws in one frame, counted by OpenGL's feedback mode (ticks closer than a
// pixel cannot be told apart by pixels); -1 when they overflow the buffer.
int RulerLines(CPatView& v) {
    std::vector<GLfloat> buf(1 << 21);
    Cgl& gl = v.GetGL();
    gl.BeginScene();
    v.SetProjection();
    glFeedbackBuffer(GLsizei(buf.size()), GL_2D, buf.data());
    glRenderMode(GL_FEEDBACK);
    v.ShowRuler();
    const GLint n = glRenderMode(GL_RENDER);
    gl.EndScene();
    if (n < 0) return -1;
    int lines = 0;
    for (GLint i = 0; i < n;) {
        const GLint token = GLint(buf[size_t(i)]);
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            ++lines;
            i += 5;
        } else if (token == GL_POLYGON_TOKEN) {
            i += 2 + 2 * GLint(buf[size_t(i) + 1]);
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                   token == GL_COPY_PIXEL_TOKEN) {
            i += 3;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 2;
        } else {
            ADD_FAILURE() << "feedback token " << token;
            return -1;
        }
    }
    return lines;
}

TEST_F(PatMeasureDisplay, RulerCapsItsTicksAtAnyZoom) {
    v.showRuler = true;
    // At the sample's zoom every tick is drawn, far below the cap: ticks and the two borders.
    const int shown = RulerLines(v);
    EXPECT_GT(shown, 2 + 10);
    EXPECT_LT(shown, 2 * CPatView::kMaxRulerTicks);
    // A view so wide that one display unit is far below a pixel draws at most the cap.
    w.doc.State().SetMeshScale(1e-6);
    const auto t0 = std::chrono::steady_clock::now();
    RenderAndRead(v);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 20.0);
    EXPECT_EQ(RulerLines(v), 2 * CPatView::kMaxRulerTicks + 2) << "both bands at the cap, and the borders";
    // A mesh scale of no size or no number: no ruler at all.
    for (double bad : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
        w.doc.State().SetMeshScale(bad);
        EXPECT_EQ(RulerLines(v), 0) << bad;
        v.showRuler = false;
        const Frame none = RenderAndRead(v);
        v.showRuler = true;
        EXPECT_FALSE(Differs(RenderAndRead(v), none, 0, 0, none.w - 1, none.h - 1)) << bad;
    }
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

TEST_F(PatMeasureDisplay, ABoundaryLengthReadsWithTwoDecimalsByPil) {
    if (!corvane::testing::HavePythonModule("PIL")) GTEST_SKIP() << "no PIL";
    v.showRuler = false;
    qorb::ZModel& m = *w.Model();
    // One labelled line: the longest of the first piece; every other line an allowance outline.
    qorb::CToyMesh& p = *m.GetUnwrappedMesh(0);
    int line = 0;
    double longest = 0;
    for (int l = 0; l < p.GetLineSize() && l < p.GetSplineSize(); ++l) {
        double len = 0;
        for (const qorb::Pnt4& s : p.GetLine(l).segments) len += std::hypot(s.z - s.x, s.w - s.y);
        if (p.GetSpline(l).GetSplineGenerateMd() != 2 && p.GetSpline(l).GetSplineGenerateMd() != 3 && len > longest)
            longest = len, line = l;
    }
    for (int i = 0; i < m.GetUnwrappedMeshSize() - 1; ++i) {
        qorb::CToyMesh& q = *m.GetUnwrappedMesh(i);
        for (int l = 0; l < q.GetSplineSize(); ++l)
            if (i != 0 || l != line) q.GetSpline(l).SetSplineGenerateMd(2);
    }
    // The piece large in the window, so that the digits are some twenty pixels high.
    const qorb::Pnt4 box = p.ComputeBoundingBox2D(true, true);
    v.ZoomInRegion(qorb::Pnt3(box.x, box.y, 0), qorb::Pnt3(box.z, box.w, 0));
    const qorb::cvector<qorb::Pnt4>& seg = p.GetLine(line).segments;
    const qorb::Pnt4& mid = seg.size() < 3 ? qorb::Pnt4(seg[0].x, seg[0].y, seg.back().z, seg.back().w) : seg[seg.size() / 2];
    const qorb::Pnt3 at = WindowOf(v, qorb::Pnt3((mid.x + mid.z) / 2, (mid.y + mid.w) / 2, 0));
    const struct {
        int unit;
        double scale;
        int precision;
    } rows[] = {{0, 1.0, 1}, {1, 2.0, 4}, {2, 1.0, 3}};
    std::ostringstream in;
    in.precision(17);
    std::vector<view2dtest::InkCrop> crops;
    for (const auto& r : rows) {
        w.doc.unit = r.unit;
        w.doc.State().m_UnitFactor = UnitFactorOf(r.unit);
        w.doc.State().SetMeshScale(r.scale);
        w.doc.precision = r.precision;
        v.showAllBoundaryLengths = false;
        const Frame off = RenderAndRead(v);
        v.showAllBoundaryLengths = true;
        const Frame on = RenderAndRead(v, r.unit == 1 ? "measure_boundary_length_digits" : nullptr);
        // The label's red ink right of and above its place (its end points are black).
        const view2dtest::InkCrop c = view2dtest::CropInk(on, int(at.x) - 4, int(at.y) - 60, int(at.x) + 200, int(at.y) + 10,
                                                          [&](int x, int y) {
                                                              const std::uint32_t q = on.At(x, y);
                                                              return q != off.At(x, y) && ((q >> 16) & 0xFF) > 150 &&
                                                                     ((q >> 8) & 0xFF) < 120 && (q & 0xFF) < 120;
                                                          });
        ASSERT_GT(c.h, 8) << "no label, or too small to read, unit " << r.unit;
        crops.push_back(c);
        const double factor = w.doc.State().m_LengthFactor * w.doc.State().m_UnitFactor / r.scale;
        view2dtest::PutLine(in, p, line, factor);
    }
    std::string printed;
    ASSERT_TRUE(geomtest::RunShapely(R"(
import sys
from shapely.geometry import LineString
out = []
for row in open(sys.argv[1]):
    f = [float(x) for x in row.split()]
    k, t = f[0], f[1:]
    out.append(repr(LineString([(t[i], t[i+1]) for i in range(0, len(t), 2)]).length * k))
open(sys.argv[2], 'w').write('\n'.join(out) + '\n')
)",
                                     in.str(), printed));
    std::istringstream lengths(printed);
    for (size_t k = 0; k < crops.size(); ++k) {
        double length = 0;
        ASSERT_TRUE(lengths >> length);
        // The length written with one to four decimals, and ten times off.
        std::vector<std::string> candidates;
        for (double v10 : {length, length * 10, length / 10})
            for (const char* f : {"%.1f", "%.2f", "%.3f", "%.4f"}) {
                char b[64];
                std::snprintf(b, sizeof b, f, v10);
                candidates.push_back(b);
            }
        const std::vector<view2dtest::PilReading> read =
            view2dtest::ReadWithPil({crops[k]}, candidates, CTextAgent::m_strFontName.GetString(), w.home.path());
        ASSERT_EQ(read.size(), 1u) << "PIL failed";
        EXPECT_EQ(read[0].best, candidates[1]) << "row " << k << " score " << read[0].score;
        EXPECT_GT(read[0].score, 0.8) << "row " << k;
    }
}

TEST_F(PatMeasureDisplay, ALineLengthWithoutRecordsStandsAtItsMiddleSegment) {
    v.showRuler = false;
    qorb::ZModel& m = *w.Model();
    // A line that follows no cut line (the piece's longest): a click measures the line alone, with
    // no records.
    qorb::CToyMesh& p = *m.GetUnwrappedMesh(2);
    int longest = 0;
    for (int i = 1; i < p.GetLineSize(); ++i)
        if (!p.IsSeamBoundarySpl(i) && p.GetLine(i).segments.size() > p.GetLine(longest).segments.size()) longest = i;
    p.GetLine(longest).clineId = -1;
    const qorb::cvector<qorb::Pnt4>& seg = p.GetLine(longest).segments;
    ASSERT_GT(seg.size(), 10u);
    v.toolMode = 12;
    const qorb::Pnt4& s = seg[seg.size() / 6];
    const qorb::Pnt3 click = WindowOf(v, qorb::Pnt3((s.x + s.z) / 2, (s.y + s.w) / 2, 0));
    const QPoint q(int(std::lround(click.x)), int(std::lround(click.y)));
    w.Mouse(QEvent::MouseMove, Qt::NoButton, q);
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, q, Qt::LeftButton);
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, q, Qt::NoButton);
    ASSERT_TRUE(v.measureShown);
    ASSERT_TRUE(v.lengthRecords.empty());
    ASSERT_EQ(v.measure.segments.size(), seg.size());
    const Frame with = RenderAndRead(v, "measure_line_length");
    const CString text = v.measureText;
    v.measureText = CString();
    const Frame without = RenderAndRead(v);
    v.measureText = text;
    // The text's ink starts at the middle of the middle segment, not at the click.
    const qorb::Pnt4& c = v.measure.segments[v.measure.segments.size() / 2];
    const qorb::Pnt3 at = WindowOf(v, qorb::Pnt3((c.x + c.z) / 2, (c.y + c.w) / 2, 0));
    int x0 = with.w, y1 = -1;
    for (int y = 0; y < with.h; ++y)
        for (int x = 0; x < with.w; ++x)
            if (with.At(x, y) != without.At(x, y)) x0 = std::min(x0, x), y1 = std::max(y1, y);
    ASSERT_LT(x0, with.w) << "no length drawn";
    EXPECT_NEAR(x0, at.x, 4);
    EXPECT_NEAR(y1, at.y, 6) << "its baseline at the segment";
    EXPECT_GT(std::hypot(at.x - click.x, at.y - click.y), 40) << "the click lies far from the middle";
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
    // Both ears' sewn lines are drawn over in the measure colour (red), but where the length labels
    // stand on them.
    for (int piece : {4, 5}) {
        const qorb::cvector<qorb::Pnt4>& segs = m.GetUnwrappedMesh(piece)->GetLine(0).segments;
        int red = 0;
        for (const qorb::Pnt4& s : segs) {
            const qorb::Pnt3 at = WindowOf(v, qorb::Pnt3(s.x, s.y, 0));
            bool near = false;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const std::uint32_t c = after.At(int(at.x) + dx, int(at.y) + dy);
                    if (((c >> 16) & 0xFF) > 180 && ((c >> 8) & 0xFF) < 90 && (c & 0xFF) < 90) near = true;
                }
            red += near;
        }
        EXPECT_GT(red, int(segs.size()) / 3) << "piece " << piece;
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
