// What the 2D view draws, read back from its EGL surface: the sample's pieces in their colours (the
// current one, a selected one, a frozen one), the boundary colour "FF0000" drawn blue, outlines only
// with render flag 0, nothing without an edit list, the background grid's lines where its layout puts
// them, the seam chart's page, the background image; the frame of a changed piece rebuilds its lists
// only. Screenshots of the sample in $CORVANE_SNAPSHOT_DIR.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>

#include "PatViewFrame.h"
#include "PatViewWindow.h"
#include "TestValues.h"
#include "model/ZModel.h"
#include "qorb/Scene.h"

using view2dtest::Frame;
using view2dtest::PatViewWindow;
using view2dtest::RenderAndRead;
using view2dtest::WindowOf;
using view2dtest::kWhite;

namespace {

std::uint32_t Rgb(float r, float g, float b) {
    auto c = [](float v) { return std::uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return c(r) << 16 | c(g) << 8 | c(b);
}
bool Near(std::uint32_t a, std::uint32_t b, int tol = 2) {
    for (int s : {0, 8, 16})
        if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tol) return false;
    return true;
}

class PatViewScene : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
        ASSERT_TRUE(w.Open());
        w.view->showRuler = false;  // its bands cover the window's top and right edges
        // The edit list the pattern tree fills: every piece of the design.
        for (int i = 0; i < w.Model()->GetUnwrappedMeshSize() - 1; ++i) w.doc.State().m_EditPieces.push_back(i);
        w.view->ZoomAll();
    }
    qorb::CToyMesh& Piece(int i) { return *w.Model()->GetUnwrappedMesh(i); }
    // The window pixel of the centroid of a face of piece i, inside its fill.
    QPoint Inside(int i, int face = 0) {
        const qorb::CToyMesh& p = Piece(i);
        qorb::Pnt3 c(0, 0, 0);
        for (int k = 0; k < 3; ++k) c = c + p.GetV(p.GetF(face).GetIndex(k)).Co2d() * (1.0 / 3);
        const qorb::Pnt3 s = WindowOf(*w.view, qorb::Pnt3(c.x, c.y, 0));
        return QPoint(int(std::floor(s.x)), int(std::floor(s.y)));
    }
    // A face of piece i whose centroid pixel lies well inside (its 3 x 3 neighbourhood one colour).
    QPoint Interior(int i, const Frame& f) {
        for (int face = 0; face < Piece(i).GetFSize(); face += 7) {
            const QPoint q = Inside(i, face);
            if (q.x() < 2 || q.y() < 2 || q.x() >= f.w - 2 || q.y() >= f.h - 2) continue;
            bool same = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) same = same && f.At(q.x() + dx, q.y() + dy) == f.At(q.x(), q.y());
            if (same) return q;
        }
        return QPoint(-1, -1);
    }
    PatViewWindow w;
};

TEST_F(PatViewScene, PiecesTakeTheirColours) {
    CPatView& v = *w.view;
    qorb::ZModel& m = *w.Model();
    EXPECT_EQ(v.patColors[kPatPiece], 0xE8E8E8u);  // the configured default
    const std::uint32_t pattern = Rgb(0xE8 / 255.0f, 0xE8 / 255.0f, 0xE8 / 255.0f);
    m.SetSelUnwrappedMeshIdx(2);
    m.ClearSelUnwrappedMeshIdxArr();
    m.AddSelUnwrappedMeshIdx(3);
    Piece(4).m_bFrozen = true;
    Frame f = RenderAndRead(v, "pat-colours");
    const struct {
        int piece;
        std::uint32_t colour;
    } rows[] = {{0, pattern}, {2, 0x00FFFF}, {3, Rgb(0.5f, 1, 1)},
                {4, Rgb(0.8f * 0xE8 / 255, 0.8f * 0xE8 / 255, 0.8f * 0xE8 / 255)}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.piece);
        const QPoint q = Interior(r.piece, f);
        ASSERT_GE(q.x(), 0);
        EXPECT_TRUE(Near(f.At(q.x(), q.y()), r.colour)) << std::hex << f.At(q.x(), q.y());
    }
    // Between pieces 0 and 1 only the background.
    const qorb::Pnt3 gap = WindowOf(v, qorb::Pnt3(127, -70, 0));
    EXPECT_EQ(f.At(int(gap.x), int(gap.y)), kWhite);
    // The selected piece made current keeps the selection's colour; the one current before is plain.
    m.SetSelUnwrappedMeshIdx(3);
    Frame both = RenderAndRead(v, "pat-current-selected");
    for (const auto& r : {std::pair{3, Rgb(0.5f, 1, 1)}, std::pair{2, pattern}}) {
        SCOPED_TRACE(r.first);
        const QPoint q = Interior(r.first, both);
        ASSERT_GE(q.x(), 0);
        EXPECT_TRUE(Near(both.At(q.x(), q.y()), r.second)) << std::hex << both.At(q.x(), q.y());
    }
}

TEST_F(PatViewScene, SelectedLinesTakeTheBoundaryColourFF0000AsBlue) {
    CPatView& v = *w.view;
    qorb::ZModel& m = *w.Model();
    m.AddSelUnwrappedMeshIdx(2);
    v.showCtrlPoints = false;
    Frame f = RenderAndRead(v, "pat-boundary");
    // Along the middle of every segment of the piece's lines, a blue pixel within a pixel of it.
    int checked = 0, blue = 0;
    for (const qorb::CLineArray2D& line : Piece(2).GetLineArr())
        for (const qorb::Pnt4& s : line.segments) {
            const qorb::Pnt3 q = WindowOf(v, qorb::Pnt3((s.x + s.z) / 2, (s.y + s.w) / 2, 0));
            ++checked;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    // Smoothed lines blend with what lies under them: blue well above red and green.
                    const std::uint32_t c = f.At(int(q.x) + dx, int(q.y) + dy);
                    const int r = int(c >> 16), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
                    found = b > 200 && b - r > 60 && b - g > 60;
                }
            blue += found;
        }
    ASSERT_GT(checked, 5);
    EXPECT_GE(blue, checked * 9 / 10);
    // Unselected pieces draw their lines black, never blue.
    int blueElsewhere = 0;
    for (const qorb::CLineArray2D& line : Piece(0).GetLineArr())
        for (const qorb::Pnt4& s : line.segments) {
            const qorb::Pnt3 q = WindowOf(v, qorb::Pnt3((s.x + s.z) / 2, (s.y + s.w) / 2, 0));
            const std::uint32_t c = f.At(int(q.x), int(q.y));
            blueElsewhere += int(c & 0xFF) - int(c >> 16) > 60;
        }
    EXPECT_EQ(blueElsewhere, 0);
}

// On a selected piece the spline under the cursor is drawn again: in the boundary colour's highlight
// (black for "FF0000") with its control points (brown) while the piece's other lines keep its blue.
// Not on a piece that is not selected, and not for an index the piece has no spline for.
TEST_F(PatViewScene, TheSplineUnderTheCursorStandsOutOnASelectedPiece) {
    CPatView& v = *w.view;
    qorb::ZModel& m = *w.Model();
    v.showCtrlPoints = false;
    m.AddSelUnwrappedMeshIdx(2);
    ASSERT_GE(Piece(2).GetLineSize(), 2);
    ASSERT_GE(Piece(2).GetSplineSize(), 2);
    // Of line k's segment middles, how many show blue and how many black or brown, within a pixel.
    auto colours = [&](const Frame& f, int k, int& blue, int& dark) {
        blue = dark = 0;
        for (const qorb::Pnt4& s : Piece(2).GetLineArr()[k].segments) {
            const qorb::Pnt3 q = WindowOf(v, qorb::Pnt3((s.x + s.z) / 2, (s.y + s.w) / 2, 0));
            bool b = false, d = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const std::uint32_t c = f.At(int(q.x) + dx, int(q.y) + dy);
                    const int r = int(c >> 16), g = int((c >> 8) & 0xFF), bl = int(c & 0xFF);
                    b = b || (bl > 200 && bl - r > 60 && bl - g > 60);
                    d = d || std::max({r, g, bl}) < 140;
                }
            blue += b;
            dark += d;
        }
    };
    v.snapLineIndex = -1;
    const Frame plain = RenderAndRead(v);
    v.snapLineIndex = 0;
    const Frame hovered = RenderAndRead(v, "pat-hovered-spline");
    const int n0 = int(Piece(2).GetLineArr()[0].segments.size()), n1 = int(Piece(2).GetLineArr()[1].segments.size());
    ASSERT_GT(n0, 3);
    int blue = 0, dark = 0;
    colours(plain, 0, blue, dark);
    EXPECT_GE(blue, n0 * 9 / 10);
    colours(hovered, 0, blue, dark);
    EXPECT_GE(dark, n0 * 9 / 10);
    EXPECT_LE(blue, n0 / 10);
    colours(hovered, 1, blue, dark);
    EXPECT_GE(blue, n1 * 9 / 10);
    // No spline of that index, or no selection: the frame as without a hovered spline.
    v.snapLineIndex = Piece(2).GetSplineSize();
    EXPECT_EQ(RenderAndRead(v).px, plain.px);
    m.ClearSelUnwrappedMeshIdxArr();
    v.snapLineIndex = -1;
    const Frame unselected = RenderAndRead(v);
    v.snapLineIndex = 0;
    EXPECT_EQ(RenderAndRead(v).px, unselected.px);
}

// With the lengths shown while drawing, the curve and the straight-line tools label the length of
// what they have drawn so far, to the pointer: 60 units of the model along the x axis are 60 mm. The
// label is drawn; without the setting, or in the circle tool, there is none.
TEST_F(PatViewScene, TheCurveBeingDrawnLabelsItsLengthToThePointer) {
    CPatView& v = *w.view;
    DocState& st = w.doc.State();
    st.m_UnitFactor = 10.0;  // millimetres
    st.m_MeshScale = 1.0;
    w.doc.precision = 2;
    v.currentMeshId = 2;
    auto draw = [&](int tool, bool shown) {
        v.toolMode = tool;
        v.showCutLineLengthsWhileMoving = shown;
        v.measureShown = false;
        v.splineLengthLabels.clear();
        v.drawSpline.ClearCtrlPt();
        v.drawSpline.AddCtrlPt(qorb::Pnt3(-100, 40, 0));
        v.drawSpline.AddCtrlPt(qorb::Pnt3(-70, 40, 0));
        v.mousePoint = qorb::Pnt3(-40, 40, 0);
        return RenderAndRead(v, tool == 2 && shown ? "pat-drawing-length" : nullptr);
    };
    for (int tool : {1, 2}) {
        SCOPED_TRACE(tool);
        const Frame without = draw(tool, false);
        EXPECT_TRUE(v.splineLengthLabels.empty());
        const Frame with = draw(tool, true);
        ASSERT_EQ(v.splineLengthLabels.size(), 1u);
        const _LineLengthInfo& r = v.splineLengthLabels[0];
        EXPECT_TRUE(v.measureShown);
        EXPECT_EQ(r.pieceIndex, 2);
        EXPECT_EQ(v.drawSpline.size(), 2) << "the pointer's point goes after the frame";
        double length = 0;
        for (const qorb::Pnt4& s : r.segments) length += std::hypot(s.z - s.x, s.w - s.y);
        EXPECT_NEAR(length, 60.0, 1e-6);
        EXPECT_EQ(std::string(r.text.str()), "60.00 ");
        EXPECT_NE(with.px, without.px) << "the label is drawn";
    }
    draw(47, true);
    EXPECT_TRUE(v.splineLengthLabels.empty());
    v.drawSpline.ClearCtrlPt();
}

TEST_F(PatViewScene, OutlinesOnlyWithRenderFlagZeroAndNothingWithoutAnEditList) {
    CPatView& v = *w.view;
    Frame solid = RenderAndRead(v);
    const QPoint q = Interior(1, solid);
    ASSERT_GE(q.x(), 0);
    EXPECT_NE(solid.At(q.x(), q.y()), kWhite);
    v.renderFlag = 0;
    Frame outline = RenderAndRead(v, "pat-outlines");
    EXPECT_EQ(outline.At(q.x(), q.y()), kWhite);
    int dark = 0;
    for (size_t i = 0; i < outline.px.size(); i += 4) dark += outline.px[i] < 100;
    EXPECT_GT(dark, 200);  // the lines are there
    v.renderFlag = 1;
    w.doc.State().m_EditPieces.clear();
    Frame none = RenderAndRead(v);
    for (size_t i = 0; i < none.px.size(); i += 4)
        ASSERT_EQ(none.At(int(i / 4 % none.w), int(i / 4 / none.w)), kWhite);
}

TEST_F(PatViewScene, TheBackgroundColourClearsAndTheDisplayCommandsToggle) {
    CPatView& v = *w.view;
    w.doc.State().m_EditPieces.clear();
    v.patColors[kPatBackground] = 0x0000FF;  // red in the low byte
    EXPECT_EQ(RenderAndRead(v).At(10, 10), 0xFF0000u);
    v.patColors[kPatBackground] = 0xFFFFFF;
    // The grid command switches both views' grids; the others their own flags.
    v.OnShow2DBKGrid();
    EXPECT_TRUE(v.showGrid);
    EXPECT_TRUE(w.modelView->m_bShowGrid);
    v.OnShow2DBKGrid();
    EXPECT_FALSE(v.showGrid || w.modelView->m_bShowGrid);
    v.OnShow2DFeatureline();
    EXPECT_FALSE(v.showFeatureLines);
    v.OnShowBodyContour();
    EXPECT_FALSE(v.showBodyContour);
    // Loading a design shows lines, points, texts, feature and grain lines, allowances, pencil lines.
    v.showSplines = v.showCtrlPoints = v.showTexts = v.show3DGrainLines = v.showGeneratedLines = false;
    v.showFreehandLines = false;
    v.InitRenderFlag();
    EXPECT_TRUE(v.showSplines && v.showCtrlPoints && v.showTexts && v.showFeatureLines && v.show3DGrainLines &&
                v.showGeneratedLines && v.showFreehandLines);
    EXPECT_FALSE(v.showBodyContour || v.showGrid);  // not the load's to change
    v.SetRenderFlag(2);
    EXPECT_EQ(v.GetRenderFlag(), 2);
}

TEST_F(PatViewScene, TheSelectionRectangleIsADashedBlackOutlineWhileTheButtonHoldsIt) {
    CPatView& v = *w.view;
    w.doc.State().m_EditPieces.clear();
    v.selRect[0] = qorb::Pnt3(-100.7, 50.2, 0);  // corners truncated to whole units
    v.selRect[1] = qorb::Pnt3(100.9, -80.6, 0);
    v.selRectShown = v.selRectStarted = v.leftDown = true;
    v.ZoomInRegion(qorb::Pnt3(-150, 100, 0), qorb::Pnt3(150, -130, 0));
    Frame f = RenderAndRead(v, "pat-selrect");
    // Along the top edge (y 50): dashes of 4 dark and 4 light pixels (0xF0F0), none beyond.
    const int row = int(std::lround(WindowOf(v, qorb::Pnt3(0, 50, 0)).y - 0.5));
    const int xa = int(std::ceil(WindowOf(v, qorb::Pnt3(-100, 50, 0)).x)), xb = int(WindowOf(v, qorb::Pnt3(100, 50, 0)).x);
    ASSERT_TRUE(xa > 0 && xb < f.w && row > 0 && row < f.h - 1);
    int dark = 0, light = 0;
    for (int x = xa + 1; x < xb - 1; ++x) {
        std::uint32_t c = std::min(f.At(x, row), std::min(f.At(x, row - 1), f.At(x, row + 1)));
        (c & 0xFF) < 160 ? ++dark : ++light;  // smoothed dash ends blend
    }
    EXPECT_NEAR(double(dark) / (dark + light), 0.5, 0.15);
    EXPECT_GT(dark + light, 150);
    const int beyond = int(WindowOf(v, qorb::Pnt3(0, 60, 0)).y);
    for (int x = 0; x < f.w; ++x) ASSERT_EQ(f.At(x, beyond), kWhite);
    // Not drawn once the button is up, nor in another tool.
    v.leftDown = false;
    EXPECT_EQ(RenderAndRead(v).At((xa + xb) / 2, row), kWhite);
    v.leftDown = true;
    v.toolMode = 2;
    Frame other = RenderAndRead(v);
    for (int x = xa; x < xb; ++x) ASSERT_EQ(other.At(x, row), kWhite);
}

TEST(PatGridSpacing, MajorIntervalByVisibleWidth) {
    const struct {
        double w;
        int major;
    } rows[] = {{10, 10}, {1000, 10}, {1000.5, 20}, {2000, 20}, {4999, 50}, {5000, 100},
                {10000, 100}, {10001, 200}, {19999, 200}, {20000, 500}, {1e9, 500}};
    for (const auto& r : rows) EXPECT_EQ(PatGridSpacing(r.w), r.major) << r.w;
}

TEST_F(PatViewScene, BackgroundGridLinesLieWhereTheLayoutPutsThem) {
    CPatView& v = *w.view;
    w.doc.State().m_EditPieces.clear();  // only the grid
    v.showGrid = true;
    Frame f = RenderAndRead(v, "pat-grid");
    // The layout of the Part: from the window's right edge less 24 s, leftwards by 10 x mesh scale.
    const double s = v.GetViewSize() / 400;
    v.GetGL().BeginScene();
    v.SetProjection();
    const qorb::Pnt3 L = v.GetGL().Conv2Dto3D(0, 0, qorb::Pnt3()), R = v.GetGL().Conv2Dto3D(500, 500, qorb::Pnt3());
    v.GetGL().EndScene();
    const double x0 = R.x - 24 * s, y0 = L.y - 18 * s;
    const int M = PatGridSpacing(std::fabs(R.x - L.x));
    const int row = int(WindowOf(v, qorb::Pnt3(0, (y0 + R.y) / 2, 0)).y);
    int majors = 0, minors = 0;
    for (int k = 0; x0 - k * 10 > L.x; k += M / 10) {
        const int col = int(std::lround(WindowOf(v, qorb::Pnt3(x0 - k * 10, 0, 0)).x - 0.5));
        if (col < 0 || col >= f.w) continue;
        // A line falls on one of the pixels beside the one its position rounds to.
        std::uint32_t c = f.At(col, row);
        if (c == kWhite && col + 1 < f.w) c = f.At(col + 1, row);
        if (c == kWhite && col > 0) c = f.At(col - 1, row);
        const std::uint32_t want = k % M == 0 ? 0xC7C7C7 : 0xE0E0E0;
        EXPECT_TRUE(Near(c, want, 3)) << k << " " << std::hex << c;
        (k % M == 0 ? majors : minors) += 1;
    }
    EXPECT_GT(majors, 0);
    EXPECT_GT(minors, 3);
    // Above the grid's top edge (y0) nothing.
    const int above = int(WindowOf(v, qorb::Pnt3(0, y0 + 4 * s, 0)).y);
    for (int x = 0; x < f.w; ++x) ASSERT_EQ(f.At(x, above), kWhite) << x;
}

TEST_F(PatViewScene, ABadMeshScaleDrawsNoGridAndCannotHangAFrame) {
    CPatView& v = *w.view;
    v.showGrid = true;
    for (double scale : {0.0, -1.0, std::nan(""), 1e-12}) {
        SCOPED_TRACE(scale);
        w.doc.State().m_MeshScale = scale;
        const auto t0 = std::chrono::steady_clock::now();
        RenderAndRead(v);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    }
    w.doc.State().m_MeshScale = 1.0;
}

TEST_F(PatViewScene, TheSeamChartShowsOnePageOfThePrintableSize) {
    CPatView& v = *w.view;
    w.doc.State().m_EditPieces.clear();
    // A chart of one line from (0, 0) to (50, -30): one page of 190 x 277 from its top-left corner.
    qorb::CPattern chart;
    qorb::CLineArray2D line;
    line.segments.push_back(qorb::Pnt4(0, 0, 50, -30));
    chart.m_LineArr.push_back(line);
    w.Model()->m_SmctPatterns.push_back(chart);
    v.showPaperGrid = true;
    v.ZoomInRegion(qorb::Pnt3(-20, 20, 0), qorb::Pnt3(210, -297, 0));
    Frame f = RenderAndRead(v, "pat-paper");
    EXPECT_DOUBLE_EQ(v.paperOffsetX, 0);
    EXPECT_DOUBLE_EQ(v.paperOffsetY, 0);
    // Dark dashes along the page's four sides, none beyond its right edge.
    auto darkAlong = [&](qorb::Pnt3 a, qorb::Pnt3 b) {
        int dark = 0;
        for (int i = 1; i < 40; ++i) {
            const qorb::Pnt3 q = WindowOf(v, a + (b - a) * (i / 40.0));
            for (int d = -1; d <= 1; ++d) {
                const std::uint32_t c = f.At(int(q.x) + (a.x == b.x ? d : 0), int(q.y) + (a.y == b.y ? d : 0));
                if ((c & 0xFF) < 230) {  // smoothed dashes blend with the white
                    ++dark;
                    break;
                }
            }
        }
        return dark;
    };
    EXPECT_GT(darkAlong({0, 0, 0}, {190, 0, 0}), 10);
    EXPECT_GT(darkAlong({190, 0, 0}, {190, -277, 0}), 10);
    EXPECT_GT(darkAlong({0, -277, 0}, {190, -277, 0}), 10);
    EXPECT_GT(darkAlong({0, 0, 0}, {0, -277, 0}), 10);
    EXPECT_EQ(darkAlong({200, -10, 0}, {200, -270, 0}), 0);
    // Margins that leave no printable width lay out no page.
    v.paperMargins[0] = v.paperMargins[1] = 105;
    Frame none = RenderAndRead(v);
    for (size_t i = 0; i < none.px.size(); i += 4) ASSERT_EQ(none.px[i], 255) << i;
}

// Above the chart's top-left corner its length and width in the user's unit: "Length = 50.0;  Width =
// 30.0" in millimetres, a shorter text in centimetres; a design of mesh scale 2 shows the same text
// for a chart twice as large, seen at twice the size.
TEST_F(PatViewScene, TheSeamChartsSizeStandsFifteenUnitsAboveIt) {
    CPatView& v = *w.view;
    w.doc.State().m_EditPieces.clear();
    v.showPaperGrid = true;
    // The dark pixels above the chart's top edge: their columns and lowest row.
    struct Label {
        int left = 1 << 30, right = -1, bottom = -1, count = 0;
    };
    auto label = [&](double scale, int unit, const char* name) {
        w.doc.State().m_MeshScale = scale;
        w.doc.unit = unit;
        qorb::CPattern chart;
        qorb::CLineArray2D line;
        line.segments.push_back(qorb::Pnt4(0, 0, 50 * scale, -30 * scale));
        chart.m_LineArr.push_back(line);
        w.Model()->m_SmctPatterns.clear();
        w.Model()->m_SmctPatterns.push_back(chart);
        v.ZoomInRegion(qorb::Pnt3(-20 * scale, 100 * scale, 0), qorb::Pnt3(210 * scale, -297 * scale, 0));
        const Frame f = RenderAndRead(v, name);
        const int top = int(std::floor(WindowOf(v, qorb::Pnt3(0, 0, 0)).y)) - 2;
        Label l;
        for (int y = 0; y < top; ++y)
            for (int x = 0; x < f.w; ++x) {
                const std::uint32_t c = f.At(x, y);
                if (std::max({int(c >> 16), int((c >> 8) & 0xFF), int(c & 0xFF)}) >= 128) continue;
                l.left = std::min(l.left, x), l.right = std::max(l.right, x), l.bottom = std::max(l.bottom, y);
                ++l.count;
            }
        return l;
    };
    const Label mm = label(1, 1, "pat-paper-label");
    ASSERT_GT(mm.count, 20);
    const qorb::Pnt3 corner = WindowOf(v, qorb::Pnt3(0, 15, 0));
    EXPECT_NEAR(mm.left, corner.x, 3);
    // The text stands on the line 15 units above the chart; only ";" and "g" reach a little below it.
    EXPECT_LT(mm.bottom, corner.y + 8);
    EXPECT_GT(mm.bottom, corner.y - 3);
    const Label cm = label(1, 0, nullptr);
    ASSERT_GT(cm.count, 20);
    EXPECT_NEAR(cm.left, mm.left, 1);
    EXPECT_LT(cm.right, mm.right - 5) << "two digits fewer";
    const Label scaled = label(2, 1, nullptr);
    EXPECT_NEAR(scaled.right - scaled.left, mm.right - mm.left, 2);
    w.doc.State().m_MeshScale = 1.0;
}

TEST_F(PatViewScene, TheBackgroundImageFillsItsRectangle) {
    CPatView& v = *w.view;
    w.doc.State().m_EditPieces.clear();
    // As large as the context's texture objects: left half red, right half blue.
    QImage image(512, 512, QImage::Format_RGB32);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) image.setPixel(x, y, x < 256 ? 0xFFFF0000u : 0xFF0000FFu);
    const std::string file = (w.home.path() / "back.png").string();
    ASSERT_TRUE(image.save(QString::fromStdString(file)));
    qorb::C3DScene& scene = w.doc.GetScene();
    const unsigned t = scene.CreateTexture();
    scene.GetTexture(int(t))->SetName(file.c_str());
    ASSERT_TRUE(scene.GetTexture(int(t))->Reload(true));
    DocState& s = w.doc.State();
    s.m_bBGImage = true;
    s.m_BGWidth = 512;
    s.m_BGHeight = 256;  // the document's size of the image: half as high as wide
    s.m_BGTexture = int(t);
    v.showBGImage = true;
    v.bgImageHalfWidth = 100;
    v.bgImagePlace[0] = 50, v.bgImagePlace[1] = -100;
    Frame f = RenderAndRead(v, "pat-bgimage");
    auto at = [&](double x, double y) {
        const qorb::Pnt3 q = WindowOf(v, qorb::Pnt3(x, y, 0));
        return f.At(int(q.x), int(q.y));
    };
    EXPECT_EQ(at(0, -100), 0xFF0000u);
    EXPECT_EQ(at(100, -100), 0x0000FFu);
    EXPECT_EQ(at(0, -100 + 45), 0xFF0000u);
    EXPECT_EQ(at(0, -100 + 55), kWhite);  // half height 50
    EXPECT_EQ(at(160, -100), kWhite);
    // Pieces draw over it.
    s.m_EditPieces.push_back(0);
    Frame over = RenderAndRead(v);
    const QPoint q = Interior(0, over);
    ASSERT_GE(q.x(), 0);
    EXPECT_NE(over.At(q.x(), q.y()), 0xFF0000u);
    // A texture entry that is missing draws nothing.
    s.m_EditPieces.clear();
    s.m_BGTexture = 9;
    Frame gone = RenderAndRead(v);
    EXPECT_EQ(gone.At(250, 250), kWhite);
    s.m_bBGImage = false;
}

TEST_F(PatViewScene, CtrlAndTheRightButtonDragAndScaleTheBackgroundImage) {
    CPatView& v = *w.view;
    w.doc.State().m_bBGImage = true;
    v.showBGImage = true;
    v.bgImagePlace[0] = v.bgImagePlace[1] = 0;
    v.bgImageHalfWidth = v.bgImageInitHalfWidth = 100;
    const double perPixel = 2 * v.GetViewSize() / 500;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    w.Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(250, 250));
    w.Key(QEvent::KeyPress, Qt::Key_Control, ctrl);
    w.Mouse(QEvent::MouseButtonPress, Qt::RightButton, QPoint(250, 250), Qt::RightButton, ctrl);
    w.Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(260, 250), Qt::RightButton, ctrl);
    w.Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(260, 270), Qt::RightButton, ctrl);
    EXPECT_NEAR(v.bgImagePlace[0], 10 * perPixel, 1e-6);
    EXPECT_NEAR(v.bgImagePlace[1], -20 * perPixel, 1e-6);  // down the window is down the model
    EXPECT_FLOAT_EQ(v.bgImageHalfWidth, 100);
    // With the left button too: right enlarges by the moved length over the view size, left shrinks.
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(260, 270), Qt::RightButton | Qt::LeftButton, ctrl);
    const Qt::MouseButtons both = Qt::RightButton | Qt::LeftButton;
    w.Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(270, 270), both, ctrl);
    EXPECT_NEAR(v.bgImageHalfWidth, 100 * (1 + 10 * perPixel / v.GetViewSize()), 1e-3);
    EXPECT_NEAR(v.bgImagePlace[0], 10 * perPixel, 1e-6);  // scaling does not move it
    for (int x = 270; x > 20; x -= 10) w.Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(x - 10, 270), both, ctrl);
    EXPECT_GE(v.bgImageHalfWidth, 2.0f);  // a fiftieth of the first size
    v.bgImageInitHalfWidth = 10;
    for (int x = 20; x < 400; x += 10) w.Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(x, 270), both, ctrl);
    const float grown = v.bgImageHalfWidth;
    for (int k = 0; k < 200; ++k) w.Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(k % 2 ? 400 : 10, 270), both, ctrl);
    // Ever larger, but a size the drawing can still use.
    EXPECT_GT(v.bgImageHalfWidth, grown);
    EXPECT_TRUE(std::isfinite(v.bgImageHalfWidth));
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(10, 270), Qt::RightButton, ctrl);
    w.Mouse(QEvent::MouseButtonRelease, Qt::RightButton, QPoint(10, 270), Qt::NoButton, ctrl);
    w.Key(QEvent::KeyRelease, Qt::Key_Control);
    // Without an image nothing moves.
    w.doc.State().m_bBGImage = false;
    v.bgImagePlace[0] = 0;
    v.prevPoint = CPoint(0, 0);
    v.BGImageOnMouseMove(CPoint(100, 100));
    EXPECT_EQ(v.bgImagePlace[0], 0);
}

// However small the image was made at first, shrinking stops at a half width of one unit.
TEST_F(PatViewScene, TheBackgroundImageNeverShrinksBelowOneUnit) {
    CPatView& v = *w.view;
    w.doc.State().m_bBGImage = true;
    v.showBGImage = true;
    v.bgImageHalfWidth = 4;
    v.bgImageInitHalfWidth = 10;  // a fiftieth of it is below one unit
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::MouseButtons both = Qt::RightButton | Qt::LeftButton;
    w.Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(400, 250));
    w.Key(QEvent::KeyPress, Qt::Key_Control, ctrl);
    w.Mouse(QEvent::MouseButtonPress, Qt::RightButton, QPoint(400, 250), Qt::RightButton, ctrl);
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(400, 250), both, ctrl);
    for (int x = 400; x > 10; x -= 30) w.Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(x - 30, 250), both, ctrl);
    EXPECT_FLOAT_EQ(v.bgImageHalfWidth, 1.0f);
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(10, 250), Qt::RightButton, ctrl);
    w.Mouse(QEvent::MouseButtonRelease, Qt::RightButton, QPoint(10, 250), Qt::NoButton, ctrl);
    w.Key(QEvent::KeyRelease, Qt::Key_Control);
    w.doc.State().m_bBGImage = false;
}

TEST_F(PatViewScene, AFrameRecompilesOnlyTheListsOfAChangedPiece) {
    CPatView& v = *w.view;
    RenderAndRead(v);
    const int first = v.drawLists.CompileCount();
    RenderAndRead(v);
    EXPECT_EQ(v.drawLists.CompileCount(), first);
    // Moving one piece's vertices and lines rebuilds its fill and its lines only.
    qorb::CToyMesh& p = Piece(3);
    for (int i = 0; i < p.GetVSize(); ++i) p.GetV(i).Co2d().x += 5;
    for (qorb::CLineArray2D& line : p.GetLineArr())
        for (qorb::Pnt4& s : line.segments) s.x += 5, s.z += 5;
    RenderAndRead(v, "pat-moved");
    EXPECT_EQ(v.drawLists.CompileCount(), first + 2);
}

TEST_F(PatViewScene, Screenshot) {
    CPatView& v = *w.view;
    w.Model()->SetSelUnwrappedMeshIdx(2);
    w.Model()->AddSelUnwrappedMeshIdx(2);
    v.showGrid = true;
    Frame f = RenderAndRead(v, "pat-bear");
    // Every piece shows: a non-background pixel inside each.
    for (int i = 0; i < w.Model()->GetUnwrappedMeshSize() - 1; ++i) {
        const QPoint q = Interior(i, f);
        ASSERT_GE(q.x(), 0) << i;
        EXPECT_NE(f.At(q.x(), q.y()), kWhite) << i;
    }
}

}  // namespace
