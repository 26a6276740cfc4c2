// One frame of the 2D view as its render pass orders it, read back from the EGL surface: without a
// design only the configured background and the grid; the point size of three pixels after a zoom;
// the sample's lines in the configured boundary colour where gluProject puts them; the magenta snap
// square and cross; the dashed sheet outline over the laid-out patterns; the seam chart's numbers
// (also after a collapsed pane); the segment lengths and the tools' marks, each in its modes.
#include <gtest/gtest.h>

#include <GL/glu.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "PatViewFrame.h"
#include "PatViewWindow.h"
#include "TestValues.h"
#include "model/ZModel.h"
#include "platform/ui/IdleFrame.h"
#include "sys/InitialFileInfo.h"

using view2dtest::Frame;
using view2dtest::PatViewWindow;
using view2dtest::RenderAndRead;
using view2dtest::WindowOf;
using view2dtest::kWhite;

namespace {

int R(std::uint32_t c) { return int(c >> 16); }
int G(std::uint32_t c) { return int((c >> 8) & 0xFF); }
int B(std::uint32_t c) { return int(c & 0xFF); }
bool Magenta(std::uint32_t c) { return R(c) > 150 && B(c) > 150 && G(c) < 120; }
bool Dark(std::uint32_t c) { return R(c) < 120 && G(c) < 120 && B(c) < 120; }
bool Bluish(std::uint32_t c) { return B(c) > 150 && B(c) - R(c) > 60 && B(c) - G(c) > 60; }

// The pixels of a square of half side r around (x, y) that pass the test.
int Count(const Frame& f, int x, int y, int r, const std::function<bool(std::uint32_t)>& test) {
    int n = 0;
    for (int j = std::max(0, y - r); j <= std::min(f.h - 1, y + r); ++j)
        for (int i = std::max(0, x - r); i <= std::min(f.w - 1, x + r); ++i) n += test(f.At(i, j));
    return n;
}

// The model point drawn at window pixel (x, y), through gluUnProject of the view's camera.
qorb::Pnt3 ModelOf(CPatView& v, double x, double y) {
    v.GetGL().BeginScene();
    v.SetProjection();
    double M[16], P[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, M);
    glGetDoublev(GL_PROJECTION_MATRIX, P);
    glGetIntegerv(GL_VIEWPORT, vp);
    v.GetGL().EndScene();
    double ox = 0, oy = 0, oz = 0;
    gluUnProject(x, vp[3] - y, 0.5, M, P, vp, &ox, &oy, &oz);
    return qorb::Pnt3(ox, oy, 0);
}

TEST(PatViewRender, WithoutADesignOnlyTheConfiguredBackgroundAndTheGridAreDrawn) {
    PatViewWindow w;
    CPatView& v = *w.view;
    _WYConfigure.SetValue("Background", "3366CC", "PatViewColor");
    v.ReadSettings();
    v.showRuler = false;  // its bands cover the window's top and right edges
    // Overlays that would show with a design stay away without one.
    v.snapFlag = true;
    v.snapPoint = ModelOf(v, 250, 250);
    v.moving = true;
    v.moveRect[0] = qorb::Pnt3(-50, -50, 0), v.moveRect[1] = qorb::Pnt3(50, 50, 0);
    v.selRectShown = v.selRectStarted = v.leftDown = true;
    v.selRect[0] = qorb::Pnt3(-50, -50, 0), v.selRect[1] = qorb::Pnt3(50, 50, 0);
    Frame f = RenderAndRead(v, "render-nodesign");
    // Red is the low byte of the stored value: "3366CC" clears to red CC, green 66, blue 33.
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x) ASSERT_EQ(f.At(x, y), 0xCC6633u) << x << "," << y;
    v.showGrid = true;
    Frame grid = RenderAndRead(v, "render-nodesign-grid");
    int lines = 0;
    for (int y = 0; y < grid.h; ++y)
        for (int x = 0; x < grid.w; ++x) {
            const std::uint32_t c = grid.At(x, y);
            if (c == 0xCC6633u) continue;
            ++lines;
            ASSERT_TRUE(R(c) == G(c) && G(c) == B(c)) << std::hex << c;  // only the grid's greys
        }
    EXPECT_GT(lines, 500);
}

TEST(PatViewRender, PointSizeIsTheModelLengthOfThreePixelsAfterAZoom) {
    PatViewWindow w;
    CPatView& v = *w.view;
    for (double size : {400.0, 100.0, 3000.0}) {
        v.SetViewSize(size);
        v.Render();
    platform::ui::DrawPendingFrames();
        platform::ui::DrawPendingFrames();
        const double expected = ModelOf(v, 3, 0).x - ModelOf(v, 0, 0).x;
        EXPECT_NEAR(v.GetPointSize(), expected, 1e-9 * size) << size;
    }
    v.SetViewSize(400);
    v.Render();
    platform::ui::DrawPendingFrames();
    const double before = v.GetPointSize();
    v.SetViewSize(100);
    v.Render();
    platform::ui::DrawPendingFrames();
    EXPECT_NEAR(v.GetPointSize() / before, 0.25, 1e-9);
}

class PatViewRenderSample : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
        ASSERT_TRUE(w.Open());
        w.view->showRuler = false;  // its bands cover the window's top and right edges
        for (int i = 0; i < Pieces(); ++i) w.doc.State().m_EditPieces.push_back(w.Model()->GetUnwrappedMesh(i)->m_MeshId);
        w.view->ZoomAll();
        platform::ui::DrawPendingFrames();  // the opened design shown, as the loop shows it
    }
    int Pieces() { return w.Model()->GetUnwrappedMeshSize() - 1; }
    PatViewWindow w;
    CPatView& v = *w.view;
};

TEST_F(PatViewRenderSample, TheSamplesLinesTakeTheConfiguredBoundaryColourWhereGluProjectPutsThem) {
    _WYConfigure.SetValue("BoundaryLine", "FF0000", "PatViewColor");
    _WYConfigure.SetValue("Background", "FFFFFF", "PatViewColor");
    v.ReadSettings();
    EXPECT_EQ(v.patColors[kPatBoundaryLine], 0xFF0000u);
    qorb::ZModel& m = *w.Model();
    for (int i = 0; i < Pieces(); ++i) m.AddSelUnwrappedMeshIdx(i);
    v.showCtrlPoints = false;
    Frame f = RenderAndRead(v, "render-bear");
    // Red in the low byte: FF0000 is blue. Every piece's segments show blue where gluProject puts them.
    for (int i = 0; i < Pieces(); ++i) {
        int checked = 0, blue = 0;
        for (const qorb::CLineArray2D& line : m.GetUnwrappedMesh(i)->GetLineArr())
            for (const qorb::Pnt4& s : line.segments) {
                const qorb::Pnt3 q = WindowOf(v, qorb::Pnt3((s.x + s.z) / 2, (s.y + s.w) / 2, 0));
                if (q.x < 1 || q.y < 1 || q.x >= f.w - 1 || q.y >= f.h - 1) continue;
                ++checked;
                blue += Count(f, int(q.x), int(q.y), 1, Bluish) > 0;
            }
        ASSERT_GT(checked, 5) << i;
        EXPECT_GE(blue, checked * 9 / 10) << i;
    }
    // Nothing blue outside the pieces: a corner of the window holds only the background.
    EXPECT_EQ(Count(f, 2, 2, 2, Bluish), 0);
}

TEST_F(PatViewRenderSample, TheSnapMarkerIsAMagentaSquareOnAControlPointElseACross) {
    w.doc.State().m_EditPieces.clear();  // the design, without pieces drawn
    v.snapFlag = true;
    v.snapPoint = ModelOf(v, 250.5, 250.5);
    // The square: half the engine's tolerance (10), so 5 pixels each side, in magenta.
    v.snapCtlPntFlag = true;
    Frame sq = RenderAndRead(v, "render-snap-square");
    int x0 = 1 << 20, x1 = -1, y0 = 1 << 20, y1 = -1;
    for (int y = 0; y < sq.h; ++y)
        for (int x = 0; x < sq.w; ++x) {
            const std::uint32_t c = sq.At(x, y);
            if (c == kWhite) continue;
            ASSERT_TRUE(Magenta(c) || Count(sq, x, y, 1, Magenta) > 0) << std::hex << c;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    EXPECT_NEAR(x1 - x0, 10, 2);
    EXPECT_NEAR(y1 - y0, 10, 2);
    EXPECT_NEAR((x0 + x1) / 2.0, 250, 1.5);
    EXPECT_EQ(Count(sq, 250, 250, 2, Magenta), 0);  // an outline
    // The cross: arms of 8 pixels along the diagonals; its middle is drawn, the square's sides are not.
    v.snapCtlPntFlag = false;
    Frame cr = RenderAndRead(v, "render-snap-cross");
    EXPECT_GT(Count(cr, 250, 250, 1, Magenta), 0);
    for (int d : {-6, 6}) {
        EXPECT_GT(Count(cr, 250 + d, 250 + d, 1, Magenta), 0) << d;
        EXPECT_GT(Count(cr, 250 + d, 250 - d, 1, Magenta), 0) << d;
        EXPECT_EQ(Count(cr, 250 + d, 250, 1, Magenta), 0) << d;
    }
    EXPECT_EQ(Count(cr, 250, 250, 30, Magenta), Count(cr, 250, 250, 10, Magenta));
    v.snapFlag = false;
    EXPECT_EQ(Count(RenderAndRead(v), 250, 250, 30, Magenta), 0);
}

TEST_F(PatViewRenderSample, TheLayoutDrawsItsLaidOutPatternsThenTheDashedSheetOutline) {
    qorb::ZModel& m = *w.Model();
    const qorb::Pnt3 sheet[6] = {{-100, 60, 0}, {100, 60, 0}, {100, -60, 0}, {-100, -60, 0}, {0, 60, 0}, {0, -60, 0}};
    for (int k = 0; k < 6; ++k) m.m_SheetFrame[k] = sheet[k];
    // A selected (blue) laid-out pattern along the sheet's top edge, and one not laid out.
    qorb::CPattern top, away;
    top.m_LineArr.resize(1);
    top.m_LineArr[0].segments.push_back(qorb::Pnt4(-100, 60, 100, 60));
    top.m_bSelected = top.m_bLaidOut = true;
    away.m_LineArr.resize(1);
    away.m_LineArr[0].segments.push_back(qorb::Pnt4(-100, -30, 100, -30));
    m.m_LayoutPatterns.clear();
    m.m_LayoutPatterns.push_back(top);
    m.m_LayoutPatterns.push_back(away);
    v.layoutMode = true;
    v.ZoomInRegion(qorb::Pnt3(-120, 80, 0), qorb::Pnt3(120, -80, 0));
    Frame f = RenderAndRead(v, "render-layout");
    // Along the top edge the black dashes (0xF0F0: 4 on, 4 off) lie over the blue pattern line.
    const qorb::Pnt3 a = WindowOf(v, qorb::Pnt3(-100, 60, 0)), b = WindowOf(v, qorb::Pnt3(100, 60, 0));
    const int row = int(std::lround(a.y - 0.5));
    int dark = 0, blue = 0, other = 0;
    for (int x = int(a.x) + 3; x < int(b.x) - 3; ++x) {
        bool d = false, bl = false;
        for (int dy = -1; dy <= 1; ++dy) d = d || Dark(f.At(x, row + dy)), bl = bl || Bluish(f.At(x, row + dy));
        d ? ++dark : bl ? ++blue : ++other;
    }
    EXPECT_GT(dark + blue, 150);
    EXPECT_NEAR(double(dark) / (dark + blue + other), 0.5, 0.15);
    EXPECT_GT(blue, (dark + blue + other) / 4);  // the gaps show the pattern under them
    // The extra segment down the middle is dashed too.
    const qorb::Pnt3 c = WindowOf(v, qorb::Pnt3(0, 0, 0));
    int on = 0, off = 0;
    for (int y = int(a.y) + 5; y < int(WindowOf(v, qorb::Pnt3(0, -60, 0)).y) - 5; ++y)
        Count(f, int(c.x), y, 0, [](std::uint32_t p) { return p != kWhite; }) +
                    Count(f, int(c.x) - 1, y, 0, [](std::uint32_t p) { return G(p) < 180; }) +
                    Count(f, int(c.x) + 1, y, 0, [](std::uint32_t p) { return G(p) < 180; }) >
                0
            ? ++on
            : ++off;
    EXPECT_NEAR(double(on) / (on + off), 0.5, 0.15) << on << " " << off;
    // A pattern not laid out is not drawn, and no piece is either.
    const int awayRow = int(WindowOf(v, qorb::Pnt3(0, -30, 0)).y);
    EXPECT_EQ(Count(f, int(WindowOf(v, qorb::Pnt3(-50, -30, 0)).x), awayRow, 2, Dark), 0);
    EXPECT_EQ(Count(f, int(WindowOf(v, qorb::Pnt3(50, -30, 0)).x), awayRow, 2, Dark), 0);
}

class PatViewSeamChart : public PatViewRenderSample {
protected:
    void SetUp() override {
        PatViewRenderSample::SetUp();
        if (IsSkipped()) return;
        qorb::ZModel& m = *w.Model();
        m.m_SmctPatterns.clear();
        for (int i = 0; i < m.GetPatternCount(); ++i) m.m_SmctPatterns.push_back(m.GetPattern(i));
        // The first keeps its texts; the others are numbered at the centre of their box.
        for (std::size_t i = 1; i < m.m_SmctPatterns.size(); ++i) m.m_SmctPatterns[i].m_Texts.clear();
        ASSERT_FALSE(m.m_SmctPatterns[0].m_Texts.empty());
        ASSERT_GT(m.m_SmctPatterns.size(), 2u);
        v.seamChartMode = true;
        v.ZoomAll();
    }
    // The window pixel of pattern i's number: its first text, else the centre of its box.
    QPoint LabelAt(int i) {
        qorb::CPattern& p = w.Model()->m_SmctPatterns[i];
        qorb::Pnt3 at;
        if (!p.m_Texts.empty()) {
            at = p.m_Texts[0].GetPos();
        } else {
            p.CalBox();
            at = qorb::Pnt3((p.m_Box[0] + p.m_Box[2]) / 2, (p.m_Box[1] + p.m_Box[3]) / 2, 0);
        }
        const qorb::Pnt3 q = WindowOf(v, at);
        return QPoint(int(q.x), int(q.y));
    }
    // Dark pixels right of and above each label's anchor, where its glyphs lie.
    std::vector<int> Glyphs(const Frame& f) {
        std::vector<int> n;
        for (int i = 0; i < int(w.Model()->m_SmctPatterns.size()); ++i) {
            const QPoint q = LabelAt(i);
            n.push_back(Count(f, q.x() + 8, q.y() - 8, 8, Dark));
        }
        return n;
    }
    // The patterns numbered at the centre of their box (their numbers are of the chart's own size).
    std::vector<int> WithoutTexts() {
        std::vector<int> list;
        for (int i = 0; i < int(w.Model()->m_SmctPatterns.size()); ++i)
            if (w.Model()->m_SmctPatterns[i].m_Texts.empty()) list.push_back(i);
        return list;
    }
};

TEST_F(PatViewSeamChart, NumbersFromZeroInTheChartsOrderOnlyWithTheNumberingFlag) {
    w.doc.State().m_bSeamChartNumber = false;
    const std::vector<int> plain = Glyphs(RenderAndRead(v, "render-chart"));
    EXPECT_TRUE(v.seamChartNumbers.empty());
    w.doc.State().m_bSeamChartNumber = true;
    const std::vector<int> numbered = Glyphs(RenderAndRead(v, "render-chart-numbered"));
    const int n = int(w.Model()->m_SmctPatterns.size());
    ASSERT_EQ(int(v.seamChartNumbers.size()), n);
    for (int i = 0; i < n; ++i) {
        qorb::C2DText& label = v.seamChartNumbers[i];
        EXPECT_EQ(std::string(label.GetString().str()), std::to_string(i));
        qorb::CPattern& p = w.Model()->m_SmctPatterns[i];
        // A pattern with texts is numbered as its first text, in that text's font and place.
        if (!p.m_Texts.empty()) {
            EXPECT_EQ(std::string(label.GetLogFont().lfFaceName), std::string(p.m_Texts[0].GetLogFont().lfFaceName));
            EXPECT_EQ(label.GetPos().x, p.m_Texts[0].GetPos().x);
        }
    }
    const std::vector<int> centred = WithoutTexts();
    ASSERT_GE(centred.size(), 2u);
    for (int i : centred) {
        EXPECT_GT(numbered[i], plain[i] + 10) << i;
    }
    // The labels' glyphs are made once: a second frame builds nothing.
    const int base = v.seamChartNumbers[0].GetListBase();
    RenderAndRead(v);
    EXPECT_EQ(v.seamChartNumbers[0].GetListBase(), base);
}

TEST_F(PatViewSeamChart, APaneFirstDrawnCollapsedStillWritesItsNumbers) {
    w.doc.State().m_bSeamChartNumber = true;
    const std::vector<int> reference = Glyphs(RenderAndRead(v));
    // A fresh view whose first seam-chart frame comes while its pane has no width.
    v.refClientSizeSet = false;
    v.refClientWidth = v.refClientHeight = 0;
    v.MoveWindow(0, 0, 0, 500);
    CRect client;
    v.GetClientRect(&client);
    ASSERT_EQ(client.Width(), 0);
    v.seamChartNumbers.clear();
    v.Render();
    EXPECT_FALSE(v.refClientSizeSet);  // no reference from a pane without width
    EXPECT_TRUE(v.seamChartNumbers.empty());  // and no numbers written over it
    EXPECT_TRUE(std::isfinite(v.TextScale(200)));
    EXPECT_GT(v.TextScale(200), 0);
    v.MoveWindow(0, 0, 500, 500);
    const std::vector<int> after = Glyphs(RenderAndRead(v, "render-chart-collapsed"));
    EXPECT_EQ(v.refClientWidth, 500.0);
    for (int i : WithoutTexts()) {
        EXPECT_GT(after[i], 10) << i;
        EXPECT_NEAR(after[i], reference[i], 3) << i;
    }
}

TEST_F(PatViewRenderSample, SegmentLengthsAboveAHundredthAreWrittenInTheirModes) {
    w.doc.State().m_EditPieces.clear();
    v.snapLineIndex = 0;
    v.snapFlag = true;
    v.snapPoint = ModelOf(v, 20, 20);  // the snap cross out of the way
    v.segmentLengthPos[0] = ModelOf(v, 120, 150);
    v.segmentLengthPos[1] = ModelOf(v, 320, 350);
    ASSERT_TRUE(v.IsActive());
    auto written = [&](const Frame& f, int k) {
        const int x = k ? 320 : 120, y = k ? 350 : 150;
        return Count(f, x + 15, y - 6, 15, Dark) > 5;
    };
    const struct {
        int mode;
        bool whileMoving;
        float first, second;
        bool shown[2];
    } rows[] = {
        {50, false, 0.01f, 25.0f, {false, true}},     // a hundredth is not written
        {50, false, 0.0105f, 0.0f, {true, false}},
        {2, true, 30.0f, 40.0f, {true, true}},        // the line tool with lengths while moving
        {2, false, 30.0f, 40.0f, {false, false}},
        {-1, true, 30.0f, 40.0f, {false, false}},     // nothing picked to move
    };
    for (const auto& r : rows) {
        v.toolMode = r.mode;
        v.showCutLineLengthsWhileMoving = r.whileMoving;
        v.segmentLength1 = r.first, v.segmentLength2 = r.second;
        Frame f = RenderAndRead(v);
        EXPECT_EQ(written(f, 0), r.shown[0]) << r.mode << " " << r.first;
        EXPECT_EQ(written(f, 1), r.shown[1]) << r.mode << " " << r.second;
    }
    // Without a snap line nothing is written.
    v.toolMode = 50;
    v.snapLineIndex = -1;
    Frame f = RenderAndRead(v);
    EXPECT_FALSE(written(f, 1));
}

TEST_F(PatViewRenderSample, TheToolsMarksDrawInTheirModesOnly) {
    w.doc.State().m_EditPieces.clear();
    auto red = [](std::uint32_t c) { return R(c) > 150 && G(c) < 120 && B(c) < 120; };
    auto drawn = [](std::uint32_t c) { return c != kWhite; };
    const qorb::Pnt3 p = ModelOf(v, 200.5, 200.5), q = ModelOf(v, 300.5, 300.5);
    auto dark = [](std::uint32_t c) { return Dark(c); };
    // The first end of a line of piece 0 that is not a seam allowance: the two-point alignment marks it.
    qorb::CToyMesh& piece = *w.Model()->GetUnwrappedMesh(0);
    QPoint lineEnd(-1, -1);
    for (int s = 0; s < int(piece.GetSplineVarray().size()) && lineEnd.x() < 0; ++s)
        if (!piece.IsSeamBoundarySpl(s) && !piece.GetSplineVarray()[s].GetCtrlPointArr().empty()) {
            const qorb::Pnt3 e = WindowOf(v, piece.GetSplineVarray()[s].GetCtrlPointArr().front());
            lineEnd = QPoint(int(e.x), int(e.y));
        }
    ASSERT_GE(lineEnd.x(), 0);
    const struct {
        const char* what;
        std::function<void()> set;
        int mode;
        int otherMode;
        QPoint at;
        std::function<bool(std::uint32_t)> test;
    } rows[] = {
        {"anchors", [&] { v.alignXShown = true, v.alignAnchor1 = p; }, 34, -1, QPoint(203, 203), red},
        {"second anchor", [&] { v.alignYShown = true, v.alignAnchor2 = q; }, 51, 2, QPoint(303, 297), red},
        {"move rectangle", [&] { v.moving = true, v.moveRect[0] = p, v.moveRect[1] = q; }, 0, 0, QPoint(250, 200), red},
        {"free trail", [&] { v.leftDown = v.dragged = true, v.freeSplineTrail.push_back(p), v.freeSplineTrail.push_back(q); }, 45, 46, QPoint(250, 250), drawn},
        {"rectangle preview", [&] { v.rectStarted = true, v.rectCorner1 = p, v.rectCorner2 = q; }, 46, 47, QPoint(300, 250), red},
        {"rotation aid", [&] { v.rotateActive = true, v.rotateCentre = p, v.rotateCentreAtRelease = q,
                               w.Model()->SetSelUnwrappedMeshIdx(0); }, 27, -1, QPoint(250, 250), dark},
        {"alignment points", [] {}, 54, -1, lineEnd, dark},
    };
    for (const auto& r : rows) {
        v.alignXShown = v.alignYShown = v.moving = v.leftDown = v.dragged = v.rectStarted = v.rotateActive = false;
        v.freeSplineTrail.clear();
        r.set();
        v.toolMode = r.mode;
        EXPECT_GT(Count(RenderAndRead(v), r.at.x(), r.at.y(), 2, r.test), 0) << r.what;
        if (r.otherMode != r.mode) {
            v.toolMode = r.otherMode;
            EXPECT_EQ(Count(RenderAndRead(v), r.at.x(), r.at.y(), 2, r.test), 0) << r.what;
        }
    }
}

}  // namespace
