// The tools of the 3D view on the sample design as a user meets them: each chosen from its menu by the
// mouse and used by the mouse and keys on the 3D pane of the design window (offscreen), and its result
// looked for where the user looks: a notch on the centre seam of both pieces along it, drawn in the 3D
// and the 2D view and written into the DXF file; a grain line drawn on the model; a rim broken at a
// control point; a seam's end moved along the neck.
#include "DialogControls.h"
#include "SamplePanes.h"
#include "UserHands.h"

#include "platform/Prompt.h"
#include "testsupport/DxfProbe.h"
#include "testsupport/PythonRun.h"
#include "testsupport/UserHands.h"
#include "ui/doc/CSaveDXF.h"
#include "ui/edit3d/PickDrawing.h"
#include "ui/view2d/tests/PatViewFrame.h"

#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace frametest;
using hands::Click;

namespace {

std::vector<Pnt3> Polyline(const qorb::C3DLine& l) {
    std::vector<Pnt3> p{l.cpt[0]};
    p.insert(p.end(), l.ipts.begin(), l.ipts.end());
    p.push_back(l.cpt[1]);
    return p;
}

// Pixels of two frames of a pane that differ within r of a window point.
int ChangedNear(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width, QPoint at, int r) {
    int n = 0;
    const int height = int(a.size() / 4) / width;
    for (int y = std::max(0, at.y() - r); y <= std::min(height - 1, at.y() + r); ++y)
        for (int x = std::max(0, at.x() - r); x <= std::min(width - 1, at.x() + r); ++x) {
            const std::size_t i = (std::size_t(y) * width + x) * 4;
            n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 60;
        }
    return n;
}

class SampleModelTools : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "no sample design";
        ASSERT_NE(s.model, nullptr);
        Click(s.W3(), QPoint(6, 6));  // the 3D pane active
    }
    bool Choose(UINT id) { return hands::ChooseMenuItem(s.mw.main, id); }
    // The model's cut line down the front of the body: the longest in the plane x = 0 in front.
    int FrontSeam() {
        const qorb::CSeamLine& net = s.model->GetCutLine();
        int best = -1;
        for (unsigned i = 0; i < net.GetCLineSize(); ++i) {
            const std::vector<Pnt3> p = Polyline(net.GetCLine(i));
            bool central = true;
            double y = 0;
            for (const Pnt3& q : p) central = central && std::fabs(q.x) < 0.01, y += q.y;
            if (!central || y <= 0) continue;
            if (best < 0 || const_cast<qorb::C3DLine&>(net.GetCLine(i)).GetLength() >
                                const_cast<qorb::C3DLine&>(net.GetCLine(unsigned(best))).GetLength())
                best = int(i);
        }
        return best;
    }
    // The middle of the line's stretch nearest its middle whose face is turned to the viewer, and
    // its window point; false when none is.
    bool FacingPoint(const qorb::C3DLine& l, Pnt3& at, QPoint& window) {
        const std::vector<Pnt3> p = Polyline(l);
        const qorb::ZBaseMesh& mesh = s.model->Get3DMesh();
        bool found = false;
        for (size_t d = 0; d < p.size() && !found; ++d)
            for (size_t k : {p.size() / 2 + d, p.size() / 2 - d}) {
                if (k + 1 >= p.size() || found) continue;
                int face = l.cf[1];
                if (k == 0) face = l.cf[0];
                else if (k + 2 < p.size() && k - 1 < l.ifs.size()) face = l.ifs[unsigned(k - 1)];
                // Turned well to the viewer, not at the outline.
                if (face < 0 || face >= mesh.GetFSize() ||
                    mesh.GetF(face).Normal().dotmultiple(s.V().GetViewDirection()) < 0.7)
                    continue;
                at = (p[k] + p[k + 1]) * 0.5;
                window = s.At(at);
                found = true;
            }
        return found;
    }
    // The pieces whose traces name the model line id.
    std::vector<int> PiecesAlong(int id) {
        std::vector<int> out;
        for (int k = 0; k + 1 < s.model->GetUnwrappedMeshSize(); ++k) {
            bool along = false;
            for (const qorb::_clineInformIn2D& t : s.Piece(k).m_ClineInfo2D) along = along || t.clineId == id;
            if (along) out.push_back(k);
        }
        return out;
    }
    SamplePanes s;
};

// The number of notch lines (layer 4) in each piece's block of a DXF-AAMA file, by piece name.
std::map<std::string, int> NotchLines(const corvane::testing::DxfProbe& p) {
    std::map<std::string, std::string> nameOfBlock;
    for (const auto& [block, entities] : p.blocks)
        for (const corvane::testing::DxfEntity& e : entities)
            if (e.type == "TEXT" && e.text.rfind("Piece Name: ", 0) == 0) nameOfBlock[block] = e.text.substr(12);
    std::map<std::string, int> out;
    for (const auto& [block, name] : nameOfBlock) out[name] = int(p.Of(p.blocks.at(block), "LINE", "4").size());
    return out;
}

} // namespace

TEST_F(SampleModelTools, TheNotchToolPutsANotchOnBothPiecesOfTheSeamShownIn3DIn2DAndTheDxfFile) {
    platform::PromptRecorder prompts;
    const int seam = FrontSeam();
    ASSERT_GE(seam, 0);
    const qorb::C3DLine line = s.model->GetCutLine().GetCLine(unsigned(seam));
    const std::vector<int> pieces = PiecesAlong(line.id);
    ASSERT_EQ(pieces.size(), 2u) << "the seam joins the two halves of the body";
    // Seen from the front or the back, whichever shows the seam.
    Pnt3 at;
    QPoint window;
    for (int key : {Qt::Key_T, Qt::Key_U})
        if (!FacingPoint(line, at, window)) PressOn(s.W3(), key);
    ASSERT_TRUE(FacingPoint(line, at, window));
    const bool haveEzdxf = corvane::testing::HaveEzdxf();
    const std::string before = (s.home.path() / "before.dxf").string(), after = (s.home.path() / "after.dxf").string();
    if (haveEzdxf) {
        // A piece picked, then the design exported from the file menu.
        Click(s.W3(), s.OnPiece(pieces[0]));
        prompts.AnswerFiles({before});
        ASSERT_TRUE(Choose(32878));
    }
    // Without a notch on a piece the notch display has nothing to show.
    std::map<UINT, QAction*> items = OpenEveryMenu(s.mw);
    EXPECT_FALSE(items.at(32839)->isEnabled());

    ASSERT_TRUE(Choose(32874));
    ASSERT_EQ(s.V().GetToolMode(), TOOL_NOTCH);
    s.V().Render();
    const std::vector<std::uint8_t> plain = PaneShown(s.V(), "notch-tool-before");
    std::vector<std::size_t> counts;
    for (int k : pieces) counts.push_back(s.Piece(k).m_Notch3D.size());
    Click(s.W3(), window);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const qorb::CToyMesh& p = s.Piece(pieces[i]);
        ASSERT_EQ(p.m_Notch3D.size(), counts[i] + 1) << "piece " << pieces[i];
        const qorb::CNotch3D& n = p.m_Notch3D.back();
        EXPECT_EQ(n.clineId, line.id);
        EXPECT_EQ(n.groupId, s.Piece(pieces[0]).m_Notch3D.back().groupId) << "one notch of the seam";
        // Its mark starts on the seam where the click was, and on the piece's outline in 2D.
        EXPECT_LT((n.lines[0].cpt[0] - at).GetLength(), 3.0);
        double onOutline = 1e300;
        for (int l = 0; l < p.GetLineSize(); ++l)
            if (p.GetLine(l).clineId == line.id)
                for (const qorb::Pnt4& g : p.GetLine(l).segments) {
                    const double dx = g.z - g.x, dy = g.w - g.y, L2 = dx * dx + dy * dy;
                    const double t = L2 > 0 ? std::clamp(((n.pts2D[0].x - g.x) * dx + (n.pts2D[0].y - g.y) * dy) / L2, 0.0, 1.0) : 0;
                    onOutline = std::min(onOutline, std::hypot(g.x + t * dx - n.pts2D[0].x, g.y + t * dy - n.pts2D[0].y));
                }
        EXPECT_LT(onOutline, 0.5) << "piece " << pieces[i];
    }
    const CUndoHistory& undo = s.V().GetEditEngine().m_undo;
    const qorb::cvector<int> codes = undo.GetStepCodes(undo.GetCurrentStep());
    EXPECT_EQ(std::vector<int>(codes.begin(), codes.end()), std::vector<int>{6}) << "one undo step";
    // The 3D view draws it at the click.
    const std::vector<std::uint8_t> notched = PaneShown(s.V(), "notch-tool-after");
    EXPECT_GT(ChangedNear(plain, notched, s.V().GetGL().Width(), window, 8), 4) << "the notch drawn on the model";
    items = OpenEveryMenu(s.mw);
    EXPECT_TRUE(items.at(32839)->isEnabled()) << "the notch display now has a notch to show";

    // The 2D view draws it on each piece at its place on the pattern; with no piece picked it fits
    // them all: Escape ends the tool, a click off the model drops the pick.
    PressOn(s.W3(), Qt::Key_Escape);
    Click(s.W3(), QPoint(6, 6));
    ASSERT_TRUE(s.model->GetSelUnwrappedMeshIdxArr().empty());
    s.EditAllPieces();
    for (int k : pieces) {
        qorb::CToyMesh& p = s.Piece(k);
        const qorb::CNotch3D n = p.m_Notch3D.back();
        const qorb::Pnt3 p2 = view2dtest::WindowOf(s.P(), n.pts2D[0]);
        const QPoint q(int(std::lround(p2.x)), int(std::lround(p2.y)));
        p.m_Notch3D.pop_back();
        s.P().Render();
        const std::vector<std::uint8_t> without = PaneShown(s.P());
        p.m_Notch3D.push_back(n);
        s.P().Render();
        EXPECT_GT(ChangedNear(without, PaneShown(s.P(), "notch-tool-2d"), s.P().GetGL().Width(), q, 6), 4) << "piece " << k;
    }

    // The DXF file from the file menu carries it on both pieces.
    if (!haveEzdxf) GTEST_SKIP() << "python3-ezdxf is not installed";
    Click(s.W3(), s.OnPiece(pieces[0]));
    prompts.AnswerFiles({after});
    ASSERT_TRUE(Choose(32878));
    const corvane::testing::DxfProbe a = corvane::testing::ProbeDxf(before), b = corvane::testing::ProbeDxf(after);
    ASSERT_TRUE(a.read && b.read) << b.log;
    const std::map<std::string, int> was = NotchLines(a), now = NotchLines(b);
    for (int k = 0; k + 1 < s.model->GetUnwrappedMeshSize(); ++k) {
        const std::string name = qorb::CSaveDXF::PieceName(s.Piece(k)).str();
        const bool along = std::find(pieces.begin(), pieces.end(), k) != pieces.end();
        ASSERT_TRUE(was.count(name) && now.count(name)) << name;
        EXPECT_EQ(now.at(name), was.at(name) + (along ? 1 : 0)) << name;
    }
}

TEST_F(SampleModelTools, TheGrainLineToolDrawsThePiecesNewGrainLineOnTheModel) {
    // Body piece 2 seen from its side and picked in the 3D pane, then the tool from the 3D tools menu.
    const int k = 2;
    const qorb::CToyMesh& piece = s.Piece(k);
    Pnt3 centre;
    for (int v = 0; v < piece.GetVSize(); ++v) centre += piece.GetV(v).Co3d();
    centre = centre / double(piece.GetVSize());
    for (int key : {Qt::Key_R, Qt::Key_L}) {
        PressOn(s.W3(), key);
        if (s.V().GetViewDirection().dotmultiple(Pnt3(centre.x, centre.y, 0)) > 0) break;
    }
    const QPoint start = s.OnPiece(k);
    ASSERT_GE(start.x(), 0);
    Click(s.W3(), start);
    ASSERT_EQ(s.model->GetSelUnwrappedMeshIdx(), k);
    ASSERT_TRUE(Choose(32815));
    ASSERT_EQ(s.V().GetToolMode(), TOOL_GRAIN_LINE);
    // The second point 40 pixels from the first, on the piece.
    QPoint end(-1, -1);
    for (QPoint d : {QPoint(0, -40), QPoint(0, 40), QPoint(40, 0), QPoint(-40, 0)})
        if (end.x() < 0 && s.V().GetEditEngine().PickUnwrappedPiece(CPoint(start.x() + d.x(), start.y() + d.y())) == k)
            end = start + d;
    ASSERT_GE(end.x(), 0);
    Click(s.W3(), start);
    Click(s.W3(), end);
    EXPECT_EQ(s.V().GetToolMode(), 10) << "the arrow waits for the flatten command";
    ASSERT_EQ(s.Piece(k).m_Arrows.size(), 1u);
    const qorb::cvector<Pnt3>& trunk = s.Piece(k).m_Arrows[0].partPts[0];
    ASSERT_GE(trunk.size(), 2u);
    EXPECT_LT((s.At(trunk[0]) - start).manhattanLength(), 4);
    EXPECT_LT((s.At(trunk[trunk.size() - 1]) - end).manhattanLength(), 4);
    // Drawn on the model: along its trunk the pane differs from the pane without grain lines.
    s.V().Render();
    const std::vector<std::uint8_t> shown = PaneShown(s.V(), "grain-line-3d");
    s.V().m_bShowGrainLines = false;
    s.V().Render();
    const std::vector<std::uint8_t> without = PaneShown(s.V(), "grain-line-3d-hidden");
    s.V().m_bShowGrainLines = true;
    int drawn = 0;
    for (const Pnt3& q : trunk) drawn += ChangedNear(shown, without, s.V().GetGL().Width(), s.At(q), 2) > 0;
    EXPECT_GE(drawn, int(trunk.size()) * 8 / 10) << "the trunk drawn along its length, of " << trunk.size();
}

TEST_F(SampleModelTools, TheBreakToolOpensAnEarsRimAtTheClickedControlPoint) {
    ASSERT_TRUE(Choose(32778));
    ASSERT_EQ(s.V().GetToolMode(), TOOL_BREAK);
    // A control point of the first rim whose face is turned to the viewer.
    const int splines = s.model->GetFitsplineVarraySize();
    ASSERT_GT(splines, 0);
    const qorb::C3DSpline& rim = s.model->GetOneFitSpline(0);
    ASSERT_EQ(rim.GetMode(), 4);
    int c = -1;
    for (int i = 0; i < rim.GetCtrlPtCount() && c < 0; ++i)
        if (pickdraw::FacesDir(s.model->Get3DMesh(), rim.GetCtrlFaceIdx(i), s.V().GetViewDirection())) c = i;
    ASSERT_GE(c, 0);
    const Pnt3 at = rim.GetCtrlPt(c);
    Click(s.W3(), s.At(at));
    ASSERT_EQ(s.model->GetFitsplineVarraySize(), splines);
    // The broken rim: one open curve from the clicked point round to it again.
    const qorb::C3DSpline& open = s.model->GetOneFitSpline(splines - 1);
    EXPECT_EQ(open.GetMode(), 1);
    EXPECT_LT((open.GetCtrlPt(0) - at).GetLength(), 1e-9);
    EXPECT_LT((open.GetCtrlPt(open.GetCtrlPtCount() - 1) - at).GetLength(), 1e-9);
    EXPECT_TRUE(s.V().GetEditEngine().m_undo.CanUndo());
}

TEST_F(SampleModelTools, TheMoveControlPointToolMovesASeamsEndAlongTheNeckByTheDialogsOffset) {
    // The front seam, seen from the front (or the back), picked by a click on it.
    const int seam = FrontSeam();
    ASSERT_GE(seam, 0);
    const qorb::CSeamLine& net = s.model->GetCutLine();
    Pnt3 at;
    QPoint window;
    for (int key : {Qt::Key_T, Qt::Key_U})
        if (!FacingPoint(net.GetCLine(unsigned(seam)), at, window)) PressOn(s.W3(), key);
    ASSERT_TRUE(FacingPoint(net.GetCLine(unsigned(seam)), at, window));
    CModelEditEngine& e = s.V().GetEditEngine();
    Click(s.W3(), window);
    ASSERT_EQ(e.m_selCLines.size(), 1u);
    ASSERT_EQ(e.m_selCLines[0], seam);
    // Its end on the neck, and the neck's line there.
    const qorb::C3DLine line = net.GetCLine(unsigned(seam));
    const int end = std::fabs(line.cpt[0].y) > std::fabs(line.cpt[1].y) ? 0 : 1;  // not the pole's
    const int id = line.id;
    int neck = -1;
    for (unsigned i = 0; i < net.GetCLineSize() && neck < 0; ++i)
        if (int(i) != seam && net.GetCLine(i).IsPtIn(line.cpt[end], 1e-6)) neck = int(i);
    ASSERT_GE(neck, 0);
    std::vector<int> ids;
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) ids.push_back(net.GetCLine(i).id);
    s.V().Render();
    const std::vector<std::uint8_t> shownBefore = PaneShown(s.V(), "dock-before");
    ASSERT_TRUE(Choose(32896));
    ASSERT_EQ(s.V().GetToolMode(), TOOL_DOCK);
    // A click on the neck a little beside the end sets the base point there and opens the distance
    // dialog; an offset of 1 cm moves the end along the neck, and closing the dialog ends the tool.
    const std::vector<Pnt3> n = Polyline(net.GetCLine(unsigned(neck)));
    Pnt3 base = n[0];
    double best = 1e300;
    for (const Pnt3& q : n) {
        const double d = std::fabs((q - line.cpt[end]).GetLength() - 15);
        if (d < best && s.V().GetViewDirection().dotmultiple(Pnt3(q.x, q.y, 0)) > 0) best = d, base = q;
    }
    bool answered = false;
    corvane::testing::ModalWatcher watcher;
    watcher.Answer([&](QDialog* dlg) {
        if (answered) return false;
        answered = true;
        QWidget* radio = Control(dlg, 326);
        QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, QPoint(6, radio->height() / 2));
        Type(dlg, 321, "1");
        QTest::mouseClick(Control(dlg, 301), Qt::LeftButton);
        QTest::mouseClick(Control(dlg, 2), Qt::LeftButton);
        return true;
    });
    Click(s.W3(), s.At(base));
    EXPECT_TRUE(answered) << "the distance dialog";
    EXPECT_EQ(s.V().GetToolMode(), TOOL_NONE);
    // The moved seam, from the same far end: with its id, or with a new one.
    const qorb::C3DLine* moved = nullptr;
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) {
        const qorb::C3DLine& l = net.GetCLine(i);
        if ((l.id == id || std::find(ids.begin(), ids.end(), l.id) == ids.end()) &&
            (l.cpt[1 - end] - line.cpt[1 - end]).GetLength() < 1e-6)
            moved = &l;
    }
    ASSERT_NE(moved, nullptr);
    const Pnt3 now = moved->cpt[end];
    EXPECT_NEAR((now - line.cpt[end]).GetLength(), 10.0, 0.5) << "1 cm along the neck";
    EXPECT_NEAR(now.z, line.cpt[end].z, 0.05) << "still on the neck";
    EXPECT_TRUE(e.m_undo.CanUndo());
    // The pane draws the seam on its new way: the pixels change along its middle.
    s.V().Render();
    const std::vector<std::uint8_t> shownAfter = PaneShown(s.V(), "dock-after");
    const std::vector<Pnt3> way = Polyline(*moved);
    int changed = 0;
    for (size_t i = way.size() / 4; i < way.size() * 3 / 4; ++i) {
        const QPoint q = s.At(way[i]);
        if (q.x() >= 0 && q.y() >= 0 && q.x() < s.V().GetGL().Width() && q.y() < s.V().GetGL().Height())
            changed += ChangedNear(shownBefore, shownAfter, s.V().GetGL().Width(), q, 1) > 0;
    }
    EXPECT_GT(changed, 3) << "of " << way.size() / 2;
}

TEST_F(SampleModelTools, AnArrowKeyOnAPickedControlPointIsOneStepWhenItMovedAndNoneWhenEveryDropWasRefused) {
    const CUndoHistory& undo = s.V().GetEditEngine().m_undo;
    // Each control point of the model's curves in the window, picked by a click and pushed one
    // pixel right: the ears' rims refuse some pushes (a point would land on another).
    int moved = 0, refused = 0;
    for (int sp = 0; sp < s.model->GetFitsplineVarraySize(); ++sp) {
        const qorb::cvector<Pnt3> points = s.model->GetOneFitSpline(sp).GetCtrlPointArr();
        for (size_t c = 0; c < points.size(); ++c) {
            const QPoint w = s.At(points[c]);
            if (!s.W3()->rect().adjusted(8, 8, -8, -8).contains(w)) continue;
            Click(s.W3(), QPoint(6, 6));
            Click(s.W3(), w);
            if (s.V().GetEditEngine().m_selCtrlPtIds.empty()) continue;
            const std::string before = s.ModelRecord();
            const int depth = undo.GetUndoDepth(), step = undo.GetCurrentStep();
            PressOn(s.W3(), Qt::Key_Right);
            if (s.ModelRecord() == before) {
                ++refused;
                EXPECT_EQ(undo.GetCurrentStep(), step) << "a push that moved nothing is no step: curve " << sp << " point " << c;
                EXPECT_EQ(undo.GetUndoDepth(), depth);
                continue;
            }
            ++moved;
            const qorb::cvector<int> codes = undo.GetStepCodes(undo.GetCurrentStep());
            EXPECT_EQ(std::vector<int>(codes.begin(), codes.end()), std::vector<int>{2}) << "curve " << sp << " point " << c;
            // Its one Ctrl+Z puts the curves back.
            PressOn(s.W3(), Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(undo.GetUndoDepth(), depth);
            EXPECT_LT((s.model->GetOneFitSpline(sp).GetCtrlPointArr()[c] - points[c]).GetLength(), 1e-9);
        }
    }
    EXPECT_GT(moved, 0);
    EXPECT_GT(refused, 0);
}
