// The 2D view's tools on the sample design as a user meets them: pieces picked and tools chosen
// by the mouse in the design window (offscreen), keys pressed on the 2D pane, and the result looked
// for where the user looks: the pane, the status bar, the files written.
#include "DialogControls.h"
#include "SamplePanes.h"
#include "UserHands.h"

#include "platform/Prompt.h"
#include "testsupport/DxfProbe.h"
#include "testsupport/PythonRun.h"
#include "testsupport/UserHands.h"
#include "render/tests/WindowPoint.h"
#include "ui/doc/CSaveDXF.h"
#include "ui/view2d/SeamChartRows.h"
#include "ui/view2d/tests/PatViewFrame.h"

#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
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
    Click(s.W2(), c);
    std::vector<QPoint> arc;
    for (int a = 0; a <= 90; a += 10) arc.push_back(c + QPoint(int(std::lround(60 * std::cos(a * M_PI / 180))), int(std::lround(-60 * std::sin(a * M_PI / 180)))));
    hands::Drag(s.W2(), arc);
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
            auto it = std::find_if(probe.blocks.begin(), probe.blocks.end(), [&](const auto& b) { return b.first.rfind(block + "_", 0) == 0; });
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
    ASSERT_EQ(corvane::testing::UseCommand(s.mw.main.GetMainWindow(), 32844), "toolbar 主工具栏");
    ASSERT_EQ(s.P().GetToolMode(), 27);
    const qorb::Pnt4 before = Box2D(s.Piece(k));
    const QPoint c = On2D(Within(k));
    Click(s.W2(), c);
    std::vector<QPoint> arc;
    for (int a = 0; a <= 90; a += 10) arc.push_back(c + QPoint(int(std::lround(60 * std::cos(a * M_PI / 180))), int(std::lround(-60 * std::sin(a * M_PI / 180)))));
    hands::Drag(s.W2(), arc);
    const qorb::Pnt4 turned = Box2D(s.Piece(k));
    ASSERT_GT(std::fabs(turned.x - before.x) + std::fabs(turned.w - before.w), 1.0) << "turned";
    ASSERT_EQ(undo.GetUndoDepth(), depth + 1);
    const qorb::cvector<int> codes = undo.GetStepCodes(undo.GetCurrentStep());
    EXPECT_EQ(std::vector<int>(codes.begin(), codes.end()), std::vector<int>{33});
    auto same = [](const qorb::Pnt4& a, const qorb::Pnt4& b) {
        return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) + std::fabs(a.w - b.w) < 1e-6;
    };
    // Ctrl+Z once takes it back and leaves nothing of it to undo; Ctrl+Y once brings it again.
    PressOn(s.W2(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(same(Box2D(s.Piece(k)), before));
    EXPECT_EQ(undo.GetUndoDepth(), depth);
    PressOn(s.W2(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(same(Box2D(s.Piece(k)), turned));
    EXPECT_FALSE(undo.CanRedo());
}
