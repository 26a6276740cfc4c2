// The 2D view's tools on the sample design as a user meets them: pieces picked and tools chosen
// by the mouse in the design window (offscreen), keys pressed on the 2D pane, and the result looked
// for where the user looks: the pane, the status bar, the files written.
#include "DialogControls.h"
#include "SamplePanes.h"
#include "UserHands.h"

#include "platform/Prompt.h"
#include "platform/ui/QtPrompts.h"
#include "testsupport/DxfProbe.h"
#include "testsupport/PythonRun.h"
#include "testsupport/UserHands.h"
#include "render/tests/WindowPoint.h"
#include "ui/doc/CSaveDXF.h"
#include "ui/view2d/SeamChartRows.h"
#include "ui/view2d/tests/PatViewFrame.h"

#include <QComboBox>
#include <QDialog>
#include <QLocale>
#include <QMouseEvent>
#include <QPageLayout>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace frametest;
using hands::Click;

namespace {

// The box of a piece's 2D vertices: x0, y0, x1, y1.
qorb::Pnt4 Box2D(const qorb::CToyMesh& p) {
    qorb::Pnt4 b(1e300, 1e300, -1e300, -1e300);
    for (int v = 0; v < p.GetVSize(); ++v) {
        const Pnt3& q = const_cast<qorb::CToyMesh&>(p).GetV(v).Co2d();
        b.x = std::min(b.x, q.x), b.y = std::min(b.y, q.y), b.z = std::max(b.z, q.x), b.w = std::max(b.w, q.y);
    }
    return b;
}

bool Inside(const qorb::Pnt4& b, const Pnt3& p) { return p.x >= b.x && p.x <= b.z && p.y >= b.y && p.y <= b.w; }

bool SameBox(const qorb::Pnt4& a, const qorb::Pnt4& b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) + std::fabs(a.w - b.w) < 1e-6;
}

class SamplePatternTools : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "no sample design";
        ASSERT_NE(s.model, nullptr);
    }
    bool Choose(UINT id) { return hands::ChooseMenuItem(s.mw.main, id); }
    // The window point of a model point of the 2D view.
    QPoint On2D(const Pnt3& p) {
        const Pnt3 w = view2dtest::WindowOf(s.P(), p);
        return QPoint(int(std::lround(w.x)), int(std::lround(w.y)));
    }
    // A point inside piece k: its 2D vertex nearest the middle of its box.
    Pnt3 Within(int k) {
        const qorb::Pnt4 b = Box2D(s.Piece(k));
        const Pnt3 mid((b.x + b.z) / 2, (b.y + b.w) / 2, 0);
        Pnt3 best = mid;
        double d = 1e300;
        for (int v = 0; v < s.Piece(k).GetVSize(); ++v) {
            const Pnt3& q = s.Piece(k).GetV(v).Co2d();
            if ((q - mid).GetLength() < d) d = (q - mid).GetLength(), best = q;
        }
        return best;
    }
    // With the rotate tool: a click for the centre, then a drag a quarter round it.
    void TurnQuarterAbout(QPoint c) {
        Click(s.W2(), c);
        std::vector<QPoint> arc;
        for (int a = 0; a <= 90; a += 10)
            arc.push_back(c + QPoint(int(std::lround(60 * std::cos(a * M_PI / 180))), int(std::lround(-60 * std::sin(a * M_PI / 180)))));
        hands::Drag(s.W2(), arc);
    }
    // Piece k turned a quarter round about a point inside it with the main bar's rotate tool: its box
    // before and after.
    std::pair<qorb::Pnt4, qorb::Pnt4> TurnWithTheRotateTool(int k) {
        EXPECT_EQ(corvane::testing::UseCommand(s.mw.main.GetMainWindow(), 32844), "toolbar 主工具栏");
        EXPECT_EQ(s.P().GetToolMode(), 27);
        const qorb::Pnt4 before = Box2D(s.Piece(k));
        TurnQuarterAbout(On2D(Within(k)));
        return {before, Box2D(s.Piece(k))};
    }
    // Pattern record k picked in the layout pane by a click on its middle, then sent to the 2D view
    // by the pattern menu's edit command.
    void EditOnly(int k) {
        const qorb::CPattern& p = s.model->GetPattern(k);
        const SeamChartBox b = SeamChartBoxOf(p.m_SplineVarray);
        // The pane made active and fitted to its pieces; the point is taken from the frame it drew.
        Click(s.L().GetSafeWidget(), QPoint(2, 2));
        s.L().ZoomAll();
        hands::Pause();
        Click(s.L().GetSafeWidget(), rendertest::WindowPoint(s.L(), Pnt3((b.left + b.right) / 2, (b.top + b.bottom) / 2, 0)));
        ASSERT_TRUE(p.m_bSelected);
        ASSERT_TRUE(Choose(32961));
        ASSERT_EQ(s.d.doc->State().m_EditPieces.size(), 1u);
    }
    SamplePanes s;
};

} // namespace

TEST_F(SamplePatternTools, ALabelMirroredAndTurnedStaysOnItsPieceInTheViewTheDxfFileAndTheReopenedDesign) {
    const int k = 2, n = s.model->GetUnwrappedMeshSize() - 1, copy = n;
    ASSERT_EQ(s.Piece(k).m_Texts.size(), 1u);
    s.EditAllPieces();
    // Picked in the 2D pane and mirrored from the edit menu: the copy's label reads the same way.
    Click(s.W2(), On2D(Within(k)));
    ASSERT_EQ(s.model->GetSelUnwrappedMeshIdx(), k);
    ASSERT_TRUE(Choose(32997));
    ASSERT_EQ(s.model->GetUnwrappedMeshSize() - 1, n + 1);
    ASSERT_EQ(s.Piece(copy).m_Texts.size(), 1u);
    // The copy keeps its piece's name, as a mirror copy keeps every field it does not reflect.
    const std::string name = qorb::CSaveDXF::PieceName(s.Piece(k)).str();
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(qorb::CSaveDXF::PieceName(s.Piece(copy)).str(), name);
    EXPECT_NEAR(s.Piece(copy).m_Texts[0].GetAngle(), 0, 1e-12);
    EXPECT_TRUE(Inside(Box2D(s.Piece(copy)), s.Piece(copy).m_Texts[0].GetPos()));
    EXPECT_TRUE(Inside(Box2D(s.Piece(copy)), s.Piece(copy).m_Texts[0].BaseLineEnd()));
    // Both turned a quarter round with the rotate tool, about a point of the copy.
    ASSERT_TRUE(Choose(32844));
    ASSERT_EQ(s.P().GetToolMode(), 27);
    s.P().ZoomAll();
    hands::Pause();
    const Pnt3 a0 = s.Piece(copy).GetV(0).Co2d(), a1 = s.Piece(copy).GetV(s.Piece(copy).GetVSize() / 2).Co2d();
    const QPoint c = On2D(Within(copy));
    TurnQuarterAbout(c);
    const Pnt3 b0 = s.Piece(copy).GetV(0).Co2d(), b1 = s.Piece(copy).GetV(s.Piece(copy).GetVSize() / 2).Co2d();
    const double turn = std::atan2(b1.y - b0.y, b1.x - b0.x) - std::atan2(a1.y - a0.y, a1.x - a0.x);
    ASSERT_GT(std::fabs(std::sin(turn)), 0.5) << "turned";
    // Each label turned with its piece and lies on it, from its anchor to its base line's end, and
    // the view draws it there.
    s.P().ZoomAll();
    hands::Pause();
    const std::vector<std::uint8_t> shown = PaneShown(s.P(), "label-turned");
    const int w = s.P().GetGL().Width(), h = s.P().GetGL().Height();
    std::vector<Pnt3> anchors;
    for (int p : {k, copy}) {
        SCOPED_TRACE(p);
        const qorb::C2DText& t = s.Piece(p).m_Texts[0];
        EXPECT_NEAR(std::remainder(t.GetAngle() - turn, 2 * M_PI), 0, 1e-6);
        const qorb::Pnt4 box = Box2D(s.Piece(p));
        EXPECT_TRUE(Inside(box, t.GetPos()));
        EXPECT_TRUE(Inside(box, t.BaseLineEnd()));
        anchors.push_back(t.GetPos());
        // Ink along the middle of the base line, a third of the label's height up from it.
        const Pnt3 up(-std::sin(t.GetAngle()), std::cos(t.GetAngle()), 0);
        int ink = 0;
        for (double f : {0.2, 0.4, 0.6, 0.8}) {
            const QPoint q = On2D(t.GetPos() + (t.BaseLineEnd() - t.GetPos()) * f + up * (t.GetHeight() * t.GetScale() / 3));
            for (int y = std::max(0, q.y() - 2); y <= std::min(h - 1, q.y() + 2); ++y)
                for (int x = std::max(0, q.x() - 2); x <= std::min(w - 1, q.x() + 2); ++x) {
                    const std::uint8_t* px = &shown[(std::size_t(y) * w + x) * 4];
                    ink += px[0] + px[1] + px[2] < 300;
                }
        }
        EXPECT_GT(ink, 8) << "the glyphs along the turned base line";
    }

    // The DXF file from the file menu: each piece's label stands inside its outline, turned as it is.
    platform::PromptRecorder prompts;
    if (corvane::testing::HaveEzdxf()) {
        const std::string dxf = (s.home.path() / "mirrored.dxf").string();
        prompts.AnswerFiles({dxf});
        ASSERT_TRUE(Choose(32878));
        const corvane::testing::DxfProbe probe = corvane::testing::ProbeDxf(dxf);
        ASSERT_TRUE(probe.read) << probe.log;
        // The blocks follow the pieces: P3 is piece 2's, the last one the copy's.
        for (const auto& [block, p] : {std::pair<std::string, int>{"P3", k}, {"P" + std::to_string(copy + 1), copy}}) {
            SCOPED_TRACE(block);
            const std::string prefix = block + "_";
            auto it = std::find_if(probe.blocks.begin(), probe.blocks.end(), [&](const auto& b) { return b.first.rfind(prefix, 0) == 0; });
            ASSERT_NE(it, probe.blocks.end());
            const auto outlines = probe.Of(it->second, "POLYLINE", "1"), labels = probe.Of(it->second, "TEXT", "15");
            ASSERT_EQ(outlines.size(), 1u);
            ASSERT_EQ(labels.size(), 1u);
            const auto& ring = outlines[0];
            const double x = labels[0].v[0], y = labels[0].v[1];
            EXPECT_TRUE(x >= ring.v[0] && x <= ring.v[2] && y >= ring.v[1] && y <= ring.v[3]) << x << " " << y;
            EXPECT_NEAR(std::remainder(labels[0].angle - s.Piece(p).m_Texts[0].GetAngle() * 180 / M_PI, 360.0), 0, 0.01);
        }
    }

    // Saved and opened again from the file menu: each label on its own piece, turned as it was.
    const std::string saved = (s.home.path() / "mirrored.wy").string();
    const double angle = s.Piece(copy).m_Texts[0].GetAngle();
    {
        corvane::testing::ModalWatcher watcher;  // closes the design's information, asked before saving
        prompts.AnswerFiles({saved});
        ASSERT_TRUE(Choose(32772));
        prompts.AnswerFiles({saved});
        prompts.AnswerMessages({IDNO, IDNO});
        ASSERT_TRUE(Choose(32770));
    }
    s.model = s.d.doc->GetModel();
    ASSERT_EQ(s.model->GetUnwrappedMeshSize() - 1, n + 1);
    for (int p : {k, copy}) {
        SCOPED_TRACE(p);
        const qorb::C2DText& t = s.Piece(p).m_Texts[0];
        EXPECT_LT((t.GetPos() - anchors[p == k ? 0 : 1]).GetLength(), 1e-3);
        EXPECT_TRUE(Inside(Box2D(s.Piece(p)), t.GetPos()));
        EXPECT_EQ(qorb::CSaveDXF::PieceName(s.Piece(p)).str(), name);
    }
    EXPECT_NEAR(std::remainder(s.Piece(copy).m_Texts[0].GetAngle() - angle, 2 * M_PI), 0, M_PI / 1800) << "to the tenth of a degree";
}

TEST_F(SamplePatternTools, TheViewOfOnePieceShowsNoGrainArrowOfTheOthers) {
    const int k = 2;
    EditOnly(k);
    s.P().Render();
    const std::vector<std::uint8_t> shown = PaneShown(s.P(), "edit-one");
    const int w = s.P().GetGL().Width(), h = s.P().GetGL().Height();
    // Pixels off the white sheet within 3 of the middle of each arrow's shaft.
    auto inked = [&](const qorb::CToyMesh& p) {
        int n = 0;
        for (const qorb::CGline& a : p.m_Arrows) {
            if (a.seg2D.size() < 2) continue;
            const QPoint c = On2D((a.seg2D[0] + a.seg2D[1]) * 0.5);
            for (int y = std::max(0, c.y() - 3); y <= std::min(h - 1, c.y() + 3); ++y)
                for (int x = std::max(0, c.x() - 3); x <= std::min(w - 1, c.x() + 3); ++x) {
                    const std::uint8_t* px = &shown[(std::size_t(y) * w + x) * 4];
                    n += px[0] + px[1] + px[2] < 600;
                }
        }
        return n;
    };
    EXPECT_GT(inked(s.Piece(k)), 0) << "the piece's own arrow";
    int away = 0;
    for (int j = 0; j + 1 < s.model->GetUnwrappedMeshSize(); ++j) {
        if (j == k) continue;
        ASSERT_FALSE(s.Piece(j).m_bShow);
        away += inked(s.Piece(j));
    }
    EXPECT_EQ(away, 0) << "arrows of pieces the view does not hold";
}

TEST_F(SamplePatternTools, OneTurnWithTheRotateToolIsOneUndoStepForCtrlZAndCtrlY) {
    const int k = 2;
    s.EditAllPieces();
    hands::Pause();
    // Picked by a click on its label, the rotate tool from the main bar, a click for the centre and
    // a drag a quarter round it.
    qorb::C2DText& label = s.Piece(k).m_Texts[0];
    Click(s.W2(), On2D(label.GetPos() + (label.BaseLineEnd() - label.GetPos()) * 0.5));
    ASSERT_EQ(s.model->GetSelUnwrappedMeshIdx(), k);
    const CUndoHistory& undo = s.V().GetEditEngine().m_undo;
    const int depth = undo.GetUndoDepth();
    const auto [before, turned] = TurnWithTheRotateTool(k);
    ASSERT_FALSE(SameBox(before, turned)) << "turned";
    ASSERT_EQ(undo.GetUndoDepth(), depth + 1);
    const qorb::cvector<int> codes = undo.GetStepCodes(undo.GetCurrentStep());
    EXPECT_EQ(std::vector<int>(codes.begin(), codes.end()), std::vector<int>{33});
    // Ctrl+Z once takes it back and leaves nothing of it to undo; Ctrl+Y once brings it again.
    PressOn(s.W2(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(SameBox(Box2D(s.Piece(k)), before));
    EXPECT_EQ(undo.GetUndoDepth(), depth);
    PressOn(s.W2(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(SameBox(Box2D(s.Piece(k)), turned));
    EXPECT_FALSE(undo.CanRedo());
}

TEST_F(SamplePatternTools, ARotateDragAlongARayFromTheCentreTurnsNothingAndIsNoStep) {
    const int k = 2;
    s.EditAllPieces();
    hands::Pause();
    Click(s.W2(), On2D(Within(k)));
    ASSERT_EQ(s.model->GetSelUnwrappedMeshIdx(), k);
    const CUndoHistory& undo = s.V().GetEditEngine().m_undo;
    const int depth = undo.GetUndoDepth();
    ASSERT_EQ(corvane::testing::UseCommand(s.mw.main.GetMainWindow(), 32844), "toolbar 主工具栏");
    const qorb::Pnt4 before = Box2D(s.Piece(k));
    // The centre pressed with the pointer sliding off it, then a drag straight away from it: the
    // pointer's direction from the centre never changes, so no turn, as no step.
    const QPoint c = On2D(Within(k));
    hands::Drag(s.W2(), {c, c + QPoint(1, 1), c + QPoint(2, 2), c + QPoint(3, 3)});
    std::vector<QPoint> ray;
    for (int r = 20; r <= 120; r += 5) ray.push_back(c + QPoint(r, r));
    hands::Drag(s.W2(), ray);
    EXPECT_EQ(undo.GetUndoDepth(), depth);
    EXPECT_TRUE(SameBox(Box2D(s.Piece(k)), before));
}

TEST_F(SamplePatternTools, ADeleteThatFindsTheGrainArrowGoneIsNoStepSoTheSecondUndoAfterATurnBringsTheArrowBack) {
    const CUndoHistory& undo = s.V().GetEditEngine().m_undo;
    // A piece whose grain arrow is picked by a click on its head in the 3D pane (made active first:
    // its frame takes from its size).
    Click(s.W3(), QPoint(6, 6));
    s.V().Render();
    int k = -1;
    for (int j = 0; j + 1 < s.model->GetUnwrappedMeshSize() && k < 0; ++j) {
        if (s.Piece(j).m_Arrows.size() != 1) continue;
        const QPoint head = s.At(s.Piece(j).m_Arrows[0].endPts[1]);
        if (!s.W3()->rect().adjusted(8, 8, -8, -8).contains(head)) continue;
        Click(s.W3(), head);
        if (s.V().m_nArrowIndex == 0 && s.V().m_pArrowMesh == &s.Piece(j)) k = j;
    }
    ASSERT_GE(k, 0);
    // Delete takes the arrow away as one step; Delete again finds nothing left to take.
    const int depth = undo.GetUndoDepth();
    PressOn(s.W3(), Qt::Key_Delete);
    ASSERT_TRUE(s.Piece(k).m_Arrows.empty());
    ASSERT_EQ(undo.GetUndoDepth(), depth + 1);
    PressOn(s.W3(), Qt::Key_Delete);
    EXPECT_EQ(undo.GetUndoDepth(), depth + 1) << "the second Delete changed nothing";

    // The piece turned a quarter round in the 2D view with the main bar's rotate tool.
    s.EditAllPieces();
    hands::Pause();
    Click(s.W2(), On2D(Within(k)));
    ASSERT_EQ(s.model->GetSelUnwrappedMeshIdx(), k);
    const auto [before, turned] = TurnWithTheRotateTool(k);
    ASSERT_FALSE(SameBox(before, turned)) << "turned";
    ASSERT_EQ(undo.GetUndoDepth(), depth + 2);
    // Ctrl+Z takes the turn back, a second Ctrl+Z the Delete; Ctrl+Y twice does both again.
    PressOn(s.W2(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(SameBox(Box2D(s.Piece(k)), before));
    EXPECT_TRUE(s.Piece(k).m_Arrows.empty());
    PressOn(s.W2(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(s.Piece(k).m_Arrows.size(), 1u) << "the second Ctrl+Z brings the arrow back";
    EXPECT_EQ(undo.GetUndoDepth(), depth);
    PressOn(s.W2(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(s.Piece(k).m_Arrows.empty());
    EXPECT_TRUE(SameBox(Box2D(s.Piece(k)), before));
    PressOn(s.W2(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(SameBox(Box2D(s.Piece(k)), turned));
    EXPECT_FALSE(undo.CanRedo());
}

namespace {

std::string StatusPrompt(SamplePanes& s) { return s.mw.status.GetPaneText(0).str(); }
std::string Tr(const char* text) { return platform::Tr(text).str(); }

// The piece's line whose segments lie highest in the view on average: a body piece's neck.
int TopLine(const qorb::CToyMesh& p) {
    int best = -1;
    double high = -1e300;
    for (int i = 0; i < p.GetLineSize(); ++i) {
        const auto& segs = const_cast<qorb::CToyMesh&>(p).GetLine(i).segments;
        if (segs.size() < 4) continue;
        double y = 0;
        for (const qorb::Pnt4& g : segs) y += (g.y + g.w) / 2;
        if (y / double(segs.size()) > high) high = y / double(segs.size()), best = i;
    }
    return best;
}

} // namespace

TEST_F(SamplePatternTools, TheNotchToolPromptsAndWritesItsLengthsOverTheRuler) {
    const int k = 2;
    EditOnly(k);
    Click(s.W2(), On2D(Within(k)));
    ASSERT_EQ(s.model->GetSelUnwrappedMeshIdx(), k);
    // The pieces moved up by the move-all tool until the piece's neck runs under the top ruler band.
    const int neck = TopLine(s.Piece(k));
    ASSERT_GE(neck, 0);
    auto onNeck = [&] {
        const auto& segs = s.Piece(k).GetLine(neck).segments;
        const qorb::Pnt4 g = segs[segs.size() * 3 / 10];
        return Pnt3((g.x + g.z) / 2, (g.y + g.w) / 2, 0);
    };
    ASSERT_TRUE(Choose(32845));
    ASSERT_EQ(s.P().GetToolMode(), 28);
    const QPoint from = On2D(Within(k)), up(0, 10 - On2D(onNeck()).y());
    hands::Drag(s.W2(), {from, from + up / 2, from + up});
    PressOn(s.W2(), Qt::Key_Escape);
    const Pnt3 on = onNeck();
    ASSERT_NEAR(On2D(on).y(), 10, 3);

    ASSERT_TRUE(Choose(32874));
    ASSERT_EQ(s.P().GetToolMode(), 50);
    EXPECT_EQ(StatusPrompt(s), Tr("在纸样的边界上点击绘制点位，或者右击结束操作。"));
    // Pointing off the lines, then at the neck: its two parts' lengths are written at their middles,
    // over the ruler's band.
    hands::Pause();
    QTest::mouseMove(s.W2(), On2D(Within(k)));
    s.P().Render();
    const std::vector<std::uint8_t> off = PaneShown(s.P(), "notch-lengths-off");
    QTest::mouseMove(s.W2(), On2D(on));
    ASSERT_TRUE(s.P().snapFlag);
    s.P().Render();
    const std::vector<std::uint8_t> at = PaneShown(s.P(), "notch-lengths");
    const int w = s.P().GetGL().Width();
    for (int part = 0; part < 2; ++part) {
        SCOPED_TRACE(part);
        const QPoint q = On2D(s.P().segmentLengthPos[part]);
        ASSERT_LT(q.y(), 20) << "under the band";
        int written = 0;
        for (int y = std::max(0, q.y() - 12); y <= q.y() + 4; ++y)
            for (int x = std::max(0, q.x() - 2); x <= std::min(w - 1, q.x() + 40); ++x) {
                const std::size_t i = (std::size_t(y) * w + x) * 4;
                const bool darkNow = at[i] + at[i + 1] + at[i + 2] < 200, darkBefore = off[i] + off[i + 1] + off[i + 2] < 200;
                written += darkNow && !darkBefore;
            }
        EXPECT_GT(written, 10) << "the length's figures";
    }
}

TEST_F(SamplePatternTools, TheLineToolsFirstRightClickEndsTheLineTheSecondTheToolAndEscapeShowsThePrompt) {
    const int k = 2;
    EditOnly(k);
    Click(s.W2(), On2D(Within(k)));
    ASSERT_TRUE(Choose(32774));
    ASSERT_EQ(s.P().GetToolMode(), 2);
    EXPECT_EQ(StatusPrompt(s), Tr("左击绘制起始点，或者右击结束操作。"));
    const QPoint a = On2D(Within(k));
    Click(s.W2(), a);
    EXPECT_EQ(StatusPrompt(s), Tr("左击绘制直线的端点，或者右击结束这根线，再次右击结束操作。"));
    // The first right click drops the line's open end, the tool stays; the second ends the tool.
    Click(s.W2(), a + QPoint(20, 0), Qt::RightButton);
    EXPECT_EQ(s.P().GetToolMode(), 2);
    EXPECT_EQ(s.P().drawSpline.GetCtrlPtCount(), 0);
    EXPECT_EQ(StatusPrompt(s), Tr("左击绘制起始点，或者右击结束操作。"));
    Click(s.W2(), a + QPoint(20, 0), Qt::RightButton);
    EXPECT_EQ(s.P().GetToolMode(), -1);
    EXPECT_EQ(StatusPrompt(s), Tr("准备"));
    // Escape ends a line begun, and the prompt says what holds then.
    ASSERT_TRUE(Choose(32774));
    Click(s.W2(), a);
    ASSERT_EQ(StatusPrompt(s), Tr("左击绘制直线的端点，或者右击结束这根线，再次右击结束操作。"));
    PressOn(s.W2(), Qt::Key_Escape);
    EXPECT_EQ(s.P().GetToolMode(), -1);
    EXPECT_EQ(StatusPrompt(s), Tr("准备"));
}

TEST_F(SamplePatternTools, PageSetUpShowsTheDesignsUnitSystem) {
    ASSERT_EQ(s.d.doc->unit, 0) << "the sample is in centimetres";
    // A locale of inches, as where the fault showed.
    const QLocale kept;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The real page set-up dialog behind the prompt handler, and no other real prompt.
    platform::ui::InstallQtPrompts();
    platform::PageSetupHandler qtPageSetup = platform::SetPageSetupHandler({});
    platform::ResetPromptHandlers();
    platform::SetPageSetupHandler(qtPageSetup);
    std::string unit;
    {
        corvane::testing::ModalWatcher watcher;
        watcher.Answer([&](QDialog* dlg) {
            auto* combo = dlg->findChild<QComboBox*>("unitCombo");
            if (!combo || !unit.empty()) return false;
            unit = combo->currentData().value<QPageLayout::Unit>() == QPageLayout::Millimeter ? "mm"
                   : combo->currentData().value<QPageLayout::Unit>() == QPageLayout::Inch     ? "in"
                                                                                            : "other";
            dlg->reject();
            return true;
        });
        Click(s.W3(), QPoint(6, 6));
        ASSERT_TRUE(Choose(33084));
    }
    platform::SetPageSetupHandler({});
    QLocale::setDefault(kept);
    EXPECT_EQ(unit, "mm");
}
