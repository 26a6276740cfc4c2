// The three panes of the design window answer each other, driven by real Qt input on the sample design
// (offscreen, every pane drawing into its EGL surface): a tool carried from the 2D view to the 3D view,
// the 2D view's editing ended by the 3D view's commands, the 2D view and the layout pane redrawn after a
// 3D edit, the hover that goes when the pointer leaves, the texture toolbar and the colour scale, the
// arrow into a waiting patch, the alignment guide, the arrow keys in a tool, Esc in the grain-line
// tool, a library texture dropped on the model and a design whose texture file is missing.
#include "DesignWindow.h"
#include "MenuItems.h"
#include "SampleDesign.h"
#include "SamplePanes.h"
#include "SampleWindow.h"

#include "platform/CmdTarget.h"
#include "platform/Prompt.h"
#include "platform/ui/GLSurface.h"
#include "qorb/ImageIO.h"
#include "qorb/Stream.h"
#include "testsupport/TestHome.h"
#include "ui/edit3d/ScreenProjection.h"
#include "ui/frame/SetColorDlg.h"
#include "ui/frame/TextureSettingDlg.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

#include <QAction>
#include <QImage>
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

using namespace frametest;
using qorb::Pnt3;

namespace {

void Mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::MouseButtons held) {
    const QPointF local(at);
    QMouseEvent e(type, local, local, w->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
    QApplication::processEvents();
}

void Move(QWidget* w, QPoint at) { Mouse(w, QEvent::MouseMove, Qt::NoButton, at, Qt::NoButton); }

void Click(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    Move(w, at);
    Mouse(w, QEvent::MouseButtonPress, button, at, button);
    Mouse(w, QEvent::MouseButtonRelease, button, at, Qt::NoButton);
}

void Key(QWidget* w, QEvent::Type type, int key) {
    QKeyEvent e(type, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
    QApplication::processEvents();
}

void Press(QWidget* w, int key) {
    Key(w, QEvent::KeyPress, key);
    Key(w, QEvent::KeyRelease, key);
}

QAction* Button(CMyToolBar& bar, UINT id) {
    const int i = bar.CommandToIndex(id);
    return i >= 0 ? bar.GetAction(i) : nullptr;
}

// A toolbar button pressed: the bars take their states from the idle pass first, as on screen.
void Trigger(MainWindow& mw, CMyToolBar& bar, UINT id) {
    mw.main.SendMessage(WM_IDLEUPDATECMDUI);
    QAction* a = Button(bar, id);
    ASSERT_NE(a, nullptr) << id;
    ASSERT_TRUE(a->isEnabled()) << id;
    ASSERT_TRUE(corvane::testing::ClickButton(qobject_cast<QToolBar*>(bar.GetSafeWidget()), a)) << id;
    QApplication::processEvents();
}

using Sample = SamplePanes;

#define SAMPLE_OR_SKIP()                                                   \
    if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "no sample design"; \
    Sample s;                                                              \
    ASSERT_NE(s.model, nullptr)

} // namespace

TEST(ViewLinks, TheClicked3DPaneTakesThe2DNavigationToolAndEndsThe2DTool) {
    SAMPLE_OR_SKIP();
    CMyToolBar& main = s.d.frame->m_wndToolBar;
    CMyToolBar& measure = s.d.frame->m_wndMeasureToolBar;
    const QPoint corner(6, 6);
    // The 2D view's move and zoom become the 3D view's; its ruler ends there.
    struct Case {
        CMyToolBar& bar;
        UINT button;
        int mode2D, mode3D;
    } cases[] = {{main, 32845, 28, TOOL_VIEW_MOVE}, {main, 32846, 29, TOOL_VIEW_ZOOM}, {measure, 32893, 30, TOOL_NONE}};
    s.EditAllPieces();
    for (const Case& c : cases) {
        Click(s.W2(), corner);
        ASSERT_TRUE(s.P().IsActive());
        if (s.P().GetToolMode() != c.mode2D) Trigger(s.mw, c.bar, c.button);
        ASSERT_EQ(s.P().GetToolMode(), c.mode2D) << c.button;
        Click(s.W3(), corner);
        EXPECT_TRUE(s.V().IsActive());
        EXPECT_EQ(s.V().GetToolMode(), c.mode3D) << c.button;
        EXPECT_EQ(s.P().GetToolMode(), -1) << c.button;
    }
    // The seam tool keeps running when the 3D pane is clicked; a right click there ends it.
    Click(s.W2(), corner);
    s.d.doc->State().m_EditPieces.push_back(s.Piece(0).m_MeshId);
    s.model->SetSelUnwrappedMeshIdx(0);
    s.model->AddSelUnwrappedMeshIdx(0);
    ASSERT_TRUE(s.Use(32958));
    ASSERT_EQ(s.P().GetToolMode(), 42);
    Click(s.W3(), corner);
    EXPECT_EQ(s.P().GetToolMode(), 42);
    Click(s.W2(), corner, Qt::RightButton);
    s.model->AddSelUnwrappedMeshIdx(0);
    ASSERT_TRUE(s.Use(32958) || s.P().GetToolMode() == 42);
    if (s.P().GetToolMode() != 42) s.Use(32958);
    ASSERT_EQ(s.P().GetToolMode(), 42);
    Click(s.W3(), corner, Qt::RightButton);
    EXPECT_EQ(s.P().GetToolMode(), -1);
    EXPECT_TRUE(s.model->GetSelUnwrappedMeshIdxArr().empty());
}

TEST(ViewLinks, AGrainLineClickedIn3DIsSelectedIn2DUntilA3DStepEndsThe2DEditing) {
    SAMPLE_OR_SKIP();
    Click(s.W3(), QPoint(6, 6));
    QPoint arrowAt;
    const int k = s.PieceWithPickableArrow(arrowAt);
    ASSERT_GE(k, 0);
    platform::PromptRecorder prompts;
    auto selected = [&] {
        const int* g = s.P().sel3DGrainLine;
        return g[0] == k && g[1] == 2 && g[2] == 0;
    };
    auto ended = [&] { return s.P().sel3DGrainLine[2] == -1; };
    // Each 3D step that ends the 2D editing: Esc, the layers command, the tension display, a right
    // click beside the pieces, delete all.
    struct Step {
        const char* name;
        std::function<void()> run;
    } steps[] = {
        {"Esc", [&] { Press(s.W3(), Qt::Key_Escape); }},
        {"layers", [&] { ASSERT_TRUE(s.Use(32835)); }},
        {"tension display", [&] { ASSERT_TRUE(s.Use(32789)); }},
        {"right click", [&] { Click(s.W3(), QPoint(6, 6), Qt::RightButton); }},
        {"delete all", [&] {
             prompts.AnswerMessages({IDYES});
             ASSERT_TRUE(s.Use(32982));
         }},
    };
    for (const Step& step : steps) {
        Click(s.W3(), arrowAt);
        ASSERT_EQ(s.V().m_nArrowIndex, 0) << step.name;
        EXPECT_TRUE(selected()) << step.name;
        step.run();
        EXPECT_TRUE(ended()) << step.name;
    }
    EXPECT_EQ(s.P().GetCurrentMeshID(), -1);
    EXPECT_EQ(s.model->GetUnwrappedMeshSize(), 1);
}

TEST(ViewLinks, AGrainLinePlacedIn3DRedrawsThe2DViewAndTheLayoutPane) {
    SAMPLE_OR_SKIP();
    s.EditAllPieces();
    ASSERT_EQ(int(s.d.doc->State().m_EditPieces.size()), s.model->GetUnwrappedMeshSize() - 1);
    Click(s.W3(), QPoint(6, 6));
    QPoint from;
    const int k = s.PieceWithPickableArrow(from);
    ASSERT_GE(k, 0);
    const QPoint inside = s.OnPiece(k);
    ASSERT_GE(inside.x(), 0);
    Click(s.W3(), inside);  // the piece the tool works on
    ASSERT_TRUE(s.Use(32815));
    ASSERT_EQ(s.V().GetToolMode(), TOOL_GRAIN_LINE);
    const std::vector<std::uint8_t> pat = PaneShown(s.P(), "grain-line-2d-before"), layout = PaneShown(s.L(), "grain-line-layout-before");
    const qorb::cvector<Pnt3> before = s.Piece(k).m_Arrows[0].seg2D;
    // A new grain line across the piece, from its old middle towards a point beside it.
    Click(s.W3(), from);
    Click(s.W3(), inside + QPoint(inside.x() == from.x() ? 12 : 0, 0));
    ASSERT_EQ(s.V().GetToolMode(), TOOL_UNWRAP);
    ASSERT_EQ(s.Piece(k).m_Arrows.size(), 1u);
    ASSERT_NE(s.Piece(k).m_Arrows[0].seg2D.size() == before.size() &&
                  std::equal(before.begin(), before.end(), s.Piece(k).m_Arrows[0].seg2D.begin(),
                             [](const Pnt3& a, const Pnt3& b) { return a.x == b.x && a.y == b.y; }),
              true);
    EXPECT_NE(PaneShown(s.P(), "grain-line-2d"), pat) << "the 2D view shows the piece's new grain line";
    EXPECT_NE(PaneShown(s.L(), "grain-line-layout"), layout) << "the layout pane shows the piece's new grain line";
}

TEST(ViewLinks, The3DDisplayCommandsSetThe2DViewsCopies) {
    SAMPLE_OR_SKIP();
    Click(s.W3(), QPoint(6, 6));
    for (bool on : {true, false}) {
        ASSERT_TRUE(s.Use(32832));
        EXPECT_EQ(s.V().m_bShowGrid, on);
        EXPECT_EQ(s.P().showGrid, on);
    }
    for (bool on : {false, true}) {
        ASSERT_TRUE(s.Use(32837));
        EXPECT_EQ(s.V().m_bShowGrainLines, on);
        EXPECT_EQ(s.P().show3DGrainLines, on);
    }
    // The render-mode button: with a textured piece shaded goes to textured, and the 2D view shows
    // textures with it; then to wire, and the 2D view shows none.
    s.Piece(0).SetTexFileName("fur.png");
    s.V().SetShadedRenderMode();
    Trigger(s.mw, s.d.frame->m_wndToolBar, 32833);
    EXPECT_EQ(s.V().GetRenderMode(), 2);
    EXPECT_EQ(s.P().GetRenderFlag(), 2);
    Trigger(s.mw, s.d.frame->m_wndToolBar, 32833);
    EXPECT_EQ(s.V().GetRenderMode(), 0);
    EXPECT_EQ(s.P().GetRenderFlag(), 0);
    // The contour tool's item: enabled for the 3D pane, checked while the tool runs, off for the 2D pane.
    ASSERT_TRUE(s.Use(33100));
    EXPECT_EQ(s.V().GetToolMode(), TOOL_CONTOUR_DEFORM);
    EXPECT_TRUE(OpenEveryMenu(s.mw)[33100]->isChecked());
    Click(s.W2(), QPoint(6, 6));
    EXPECT_FALSE(OpenEveryMenu(s.mw)[33100]->isEnabled());
}

TEST(ViewLinks, ThePointerLeavingThe3DPaneTakesItsSnapMarkerAway) {
    SAMPLE_OR_SKIP();
    Click(s.W3(), QPoint(6, 6));
    ASSERT_TRUE(s.Use(32774));
    // The middle of a cut line that the hover snaps to.
    const qorb::CSeamLine& net = s.model->GetCutLine();
    for (unsigned i = 0; i < net.GetCLineSize() && !s.V().m_bSnapFound; ++i) {
        const qorb::C3DLine& line = net.GetCLine(i);
        if (!line.ipts.empty()) Move(s.W3(), s.At(line.ipts[line.ipts.size() / 2]));
    }
    ASSERT_TRUE(s.V().m_bSnapFound);
    const std::vector<std::uint8_t> hovered = PaneShown(s.V(), "hover-in-3d");
    Move(s.W2(), QPoint(20, 20));
    EXPECT_FALSE(s.V().m_bSnapFound);
    EXPECT_EQ(s.V().m_nHoverLine, -1);
    const std::vector<std::uint8_t> left = PaneShown(s.V(), "hover-left-3d");
    EXPECT_NE(left, hovered);
    // The frame as the 3D view draws it without a hover.
    s.V().Render();
    EXPECT_EQ(PaneShown(s.V()), left);
}

TEST(ViewLinks, TheTextureToolbarEndsTheTensionDisplayAndBringsBackTheRenderMode) {
    SAMPLE_OR_SKIP();
    Click(s.W3(), QPoint(6, 6));
    // A menu item chosen as a user chooses it: its popups' update rules run first, and it must be enabled.
    auto choose = [&](UINT id) {
        QMenuBar* menus = s.mw.main.GetMainWindow()->menuBar();
        ASSERT_TRUE(corvane::testing::ChooseMenuItem(menus, corvane::testing::FindMenuItem(menus, id))) << id;
        QApplication::processEvents();
    };
    CMyToolBar& bar = s.d.frame->m_wndTextureToolBar;
    ASSERT_NE(bar.GetSafeWidget(), nullptr);
    ASSERT_FALSE(s.d.frame->IsShowTexturetoolbar());
    choose(32800);  // wire
    ASSERT_EQ(s.V().GetRenderMode(), 0);
    // The tension display remembers the wire mode; its value under the cursor goes with the colour
    // scale's cancel.
    choose(32789);
    ASSERT_TRUE(s.V().m_bShowDeform);
    Move(s.W3(), s.OnPiece(0));
    EXPECT_NE(s.mw.status.GetPaneText(1).str().find("变形量"), std::string::npos);
    ASSERT_NE(s.V().m_pColorScaleDlg, nullptr);
    Press(s.V().m_pColorScaleDlg->GetSafeWidget(), Qt::Key_Escape);
    EXPECT_EQ(s.mw.status.GetPaneText(1).str(), "");
    choose(32802);  // shaded
    ASSERT_EQ(s.V().GetRenderMode(), 1);
    // Shown: textured. Hidden: the mode remembered before the display, not the one chosen since.
    choose(32848);
    ASSERT_TRUE(s.d.frame->IsShowTexturetoolbar());
    EXPECT_EQ(s.V().GetRenderMode(), 2);
    choose(32848);
    ASSERT_FALSE(s.d.frame->IsShowTexturetoolbar());
    EXPECT_EQ(s.V().GetRenderMode(), 0);
    // Shown while the tension display is on: the display ends, textures show; hidden, the shaded mode
    // the display remembered this time.
    choose(32802);
    choose(32789);
    ASSERT_TRUE(s.V().m_bShowDeform);
    choose(32848);
    ASSERT_TRUE(s.d.frame->IsShowTexturetoolbar());
    EXPECT_FALSE(s.V().m_bShowDeform);
    EXPECT_EQ(s.V().GetRenderMode(), 2);
    choose(32848);
    EXPECT_EQ(s.V().GetRenderMode(), 1);
    // The wire and shaded setters, which the bar's toggle calls, hide a shown bar through the same
    // toggle, so the remembered shaded mode comes back.
    choose(32848);
    ASSERT_TRUE(s.d.frame->IsShowTexturetoolbar());
    s.V().SetWireRenderMode();
    EXPECT_FALSE(s.d.frame->IsShowTexturetoolbar());
    EXPECT_EQ(s.V().GetRenderMode(), 1);
}

TEST(ViewLinks, AClickOnTheWaitingPatchsBorderMakesAnArrowIntoItAndTheRightClickEnds) {
    SAMPLE_OR_SKIP();
    Click(s.W3(), QPoint(6, 6));
    // The patch a region search leaves waiting for the unwrap, with one of its lines marked.
    CModelEditEngine& e = s.V().GetEditEngine();
    e.m_patchMesh = s.Piece(0);
    e.m_patchMesh.m_Arrows.clear();
    s.model->GetCutLine().GetCLine(0).SetType(qorb::C3DLine::kSuper);
    ASSERT_TRUE(s.Use(32815));
    const QPoint a = s.OnPiece(0);
    Click(s.W3(), a);
    Click(s.W3(), a + QPoint(0, 14));
    ASSERT_EQ(s.V().GetToolMode(), TOOL_UNWRAP);
    ASSERT_EQ(e.m_patchMesh.m_Arrows.size(), 1u);
    // A border point of the patch turned to the viewer.
    QPoint border(-1, -1);
    const qorb::CToyMesh& patch = e.m_patchMesh;
    for (int i = 0; i < patch.GetESize() && border.x() < 0; ++i) {
        const qorb::ZEdge& E = patch.GetE(i);
        if (E.GetAdjFCount() != 1) continue;
        const int f = E.GetFIdx(0) >= 0 ? E.GetFIdx(0) : E.GetFIdx(1);
        if (patch.GetF(f).Normal().dotmultiple(s.V().GetViewDirection()) < 0.5) continue;
        const QPoint q = s.At((patch.GetV(E.p(0)).Co3d() + patch.GetV(E.p(1)).Co3d()) / 2.0);
        if (q.x() > 0 && q.y() > 0 && q.x() < s.W3()->width() && q.y() < s.W3()->height()) border = q;
    }
    ASSERT_GE(border.x(), 0);
    Click(s.W3(), border);
    ASSERT_EQ(e.m_patchMesh.m_Arrows.size(), 2u);
    EXPECT_EQ(e.m_patchMesh.m_Arrows[1].GetType(), qorb::CGline::kInnerVertical);
    EXPECT_EQ(s.V().GetToolMode(), TOOL_UNWRAP);
    // The right click lets the patch go and gives the marked line its kind back.
    Click(s.W3(), QPoint(6, 6), Qt::RightButton);
    EXPECT_EQ(s.V().GetToolMode(), TOOL_NONE);
    EXPECT_EQ(e.m_patchMesh.GetVSize(), 0);
    EXPECT_NE(s.model->GetCutLine().GetCLine(0).type, qorb::C3DLine::kSuper);
}

TEST(ViewLinks, TheStraightLineToolsGuideLevelsTheSecondPoint) {
    SAMPLE_OR_SKIP();
    Click(s.W3(), QPoint(6, 6));
    ASSERT_TRUE(s.d.doc->State().m_bSnap);
    ASSERT_TRUE(s.Use(32774));
    // Two points of the bear's body apart from its cut lines, 3 pixels off level.
    const QPoint c = s.OnPiece(0);
    QPoint a(-1, -1), b(-1, -1);
    for (int dy = -40; dy <= 40 && a.x() < 0; dy += 4)
        for (int dx = -60; dx <= 0 && a.x() < 0; dx += 4) {
            const QPoint p = c + QPoint(dx, dy), q = p + QPoint(50, 3);
            Move(s.W3(), p);
            if (s.V().m_bSnapFound || s.V().m_nCursorFace < 0) continue;
            Move(s.W3(), q);
            if (s.V().m_bSnapFound || s.V().m_nCursorFace < 0) continue;
            a = p, b = q;
        }
    ASSERT_GE(a.x(), 0);
    const unsigned lines = s.model->GetCutLine().GetCLineSize();
    Click(s.W3(), a);
    Move(s.W3(), b);
    s.V().Render();
    const std::vector<std::uint8_t> guide = PaneShown(s.V(), "alignment-guide");
    EXPECT_TRUE(s.V().m_bSnapMarkerShown) << "the guide's point is the one the click takes";
    // The guide's black dashes run level through the start, beyond the cursor.
    const int W = s.V().GetGL().Width();
    int dark = 0;
    for (int x = b.x() + 10; x < std::min(W, b.x() + 60); ++x) {
        const std::uint8_t* p = &guide[std::size_t(a.y() * W + x) * 4];
        dark += p[0] < 40 && p[1] < 40 && p[2] < 40;
    }
    EXPECT_GT(dark, 20);
    EXPECT_EQ(s.V().m_ptSnapMarkerScreen.y, a.y());
    Click(s.W3(), b);
    ASSERT_EQ(s.model->GetCutLine().GetCLineSize(), lines + 1);
    const qorb::C3DLine& made = s.model->GetCutLine().GetCLine(lines);
    const QPoint start = s.At(made.cpt[0]), end = s.At(made.cpt[1]);
    EXPECT_LE(std::abs(end.y() - start.y()), 1);
    EXPECT_LE(std::abs(end.x() - b.x()), 1);
}

TEST(ViewLinks, ArrowKeysMoveAPickedLineEndInTheDockingTool) {
    SAMPLE_OR_SKIP();
    Click(s.W3(), QPoint(6, 6));
    platform::PromptRecorder prompts;
    // A line end the docking tool takes (its line meets another there: a centre seam's end on the
    // neck, seen from the front or the back) and that a key can move (no other end within the pick
    // size of its new place).
    qorb::CSeamLine& net = s.model->GetCutLine();
    CModelEditEngine& e = s.V().GetEditEngine();
    bool moved = false;
    for (Qt::Key view : {Qt::Key_T, Qt::Key_U}) {
        for (unsigned i = 0; i < net.GetCLineSize() && !moved; ++i)
            for (int end = 0; end < 2 && !moved; ++end) {
                Press(s.W3(), Qt::Key_Escape);
                Press(s.W3(), view);
                Click(s.W3(), s.At(net.GetCLine(i).cpt[end]));
                if (e.m_selCtrlPtIds.empty() || !s.Use(32896) || s.V().GetToolMode() != TOOL_DOCK) continue;
                Move(s.W3(), QPoint(6, 6));  // the pointer off the line, so that no hover snaps the key's move
                const int steps = e.m_undo.GetUndoDepth();
                const QPoint before = s.At(s.V().m_ptSelCtrlPt);
                Press(s.W3(), Qt::Key_Right);
                if (!s.V().m_bCtrlPtMoved) continue;
                moved = true;
                EXPECT_EQ(s.V().GetToolMode(), TOOL_DOCK);
                EXPECT_EQ(s.At(s.V().m_ptSelCtrlPt).x() - before.x(), 1);
                EXPECT_EQ(s.At(s.V().m_ptSelCtrlPt).y(), before.y());
                // The key's release after the move commits it as one step.
                Key(s.W3(), QEvent::KeyRelease, Qt::Key_Shift);
                EXPECT_EQ(e.m_undo.GetUndoDepth(), steps + 1);
            }
    }
    EXPECT_TRUE(moved);
}

TEST(ViewLinks, EscInTheGrainLineToolGivesThePieceItsGrainLineBack) {
    SAMPLE_OR_SKIP();
    Click(s.W3(), QPoint(6, 6));
    QPoint from;
    const int k = s.PieceWithPickableArrow(from);
    ASSERT_GE(k, 0);
    const qorb::CGline old = s.Piece(k).m_Arrows[0];
    const int steps = s.V().GetEditEngine().m_undo.GetUndoDepth();
    Click(s.W3(), s.OnPiece(k));
    ASSERT_TRUE(s.Use(32815));
    Click(s.W3(), from);
    ASSERT_TRUE(s.V().m_bGrainFirstPt);
    Move(s.W3(), from + QPoint(15, 12));
    Press(s.W3(), Qt::Key_Escape);
    EXPECT_EQ(s.V().GetToolMode(), TOOL_NONE);
    ASSERT_EQ(s.Piece(k).m_Arrows.size(), 1u);
    for (int i = 0; i < 2; ++i) EXPECT_LT((s.Piece(k).m_Arrows[0].endPts[i] - old.endPts[i]).GetLength(), 1e-9);
    EXPECT_EQ(s.V().GetEditEngine().m_undo.GetUndoDepth(), steps);
}

TEST(ViewLinks, ALibraryTextureDroppedOnTheModelGoesOnThePieceUnderThePointer) {
    SAMPLE_OR_SKIP();
    Click(s.W3(), QPoint(6, 6));
    const std::filesystem::path lib = std::filesystem::path(s.home.path()) / "library";
    std::filesystem::create_directories(lib);
    const std::string bmp = (lib / "stripes.bmp").string();
    {
        qorb::CImagePixel image;
        image.SetSize(8, 8);
        qorb::CStreamFile out;
        ASSERT_TRUE(out.open(bmp.c_str(), qorb::CStreamFile::modeWrite));
        ASSERT_TRUE(qorb::BMPImage(image).Write(out));
        ASSERT_TRUE(out.close());
    }
    CTextureSettingDlg dlg(&s.V());
    dlg.m_strTextureFolder = CString(lib.string());
    ASSERT_TRUE(dlg.Create(CTextureSettingDlg::IDD, &s.V()));
    dlg.ShowWindow(SW_SHOW);
    dlg.GetSafeWidget()->move(s.mw.width + 40, 0);  // beside the main window, not over the 3D pane
    dlg.LoadTextureList();
    while (dlg.DecodePending(10)) {}
    ASSERT_EQ(dlg.m_arrFiles.size(), 2u);
    dlg.m_nApplyRange = 1;  // the piece the drop lands on
    dlg.UpdateData(FALSE);
    QListWidget* list = dlg.m_listTexture.List();
    QWidget* port = list->viewport();
    const QPoint on = list->visualItemRect(list->item(1)).center();
    auto send = [&](QEvent::Type type, QPoint local, QPoint global, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(local), QPointF(local), QPointF(global), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(port, &e);
    };
    const int k = 2;
    const QPoint target = s.W3()->mapToGlobal(s.OnPiece(k));
    const int steps = s.V().GetEditEngine().m_undo.GetUndoDepth();
    send(QEvent::MouseButtonPress, on, port->mapToGlobal(on), Qt::LeftButton);
    send(QEvent::MouseMove, on + QPoint(30, 0), port->mapToGlobal(on + QPoint(30, 0)), Qt::LeftButton);
    ASSERT_TRUE(s.V().m_bTexturePickMode);
    EXPECT_EQ(s.V().GetCurCursorId(), 115u);
    send(QEvent::MouseButtonRelease, on, target, Qt::NoButton);
    EXPECT_FALSE(s.V().m_bTexturePickMode);
    EXPECT_EQ(std::string(s.Piece(k).GetTexFileName().c_str()), bmp);
    for (int i = 0; i + 1 < s.model->GetUnwrappedMeshSize(); ++i) {
        if (i != k) {
            EXPECT_FALSE(s.Piece(i).IsHasTexFile()) << i;
        }
    }
    EXPECT_EQ(s.V().GetEditEngine().m_undo.GetUndoDepth(), steps + 1);
    EXPECT_EQ(s.P().GetRenderFlag(), 2);
    dlg.DestroyWindow();
}

TEST(ViewLinks, OpeningADesignWhoseTextureFilesAreMissingSaysSoOnce) {
    SAMPLE_OR_SKIP();
    for (int k : {0, 1, 2}) s.Piece(k).SetTexFileName(("gone" + std::to_string(k) + ".png").c_str());
    s.d.doc->State().m_bChanged = 1;
    const std::string saved = (std::filesystem::path(s.home.path()) / "textured.wy").string();
    ASSERT_TRUE(s.d.doc->SaveDesignAs(CString(saved)));
    platform::PromptRecorder prompts;
    prompts.AnswerFiles({saved});
    prompts.AnswerMessages({IDNO, IDNO});  // keep nothing of the open design
    Trigger(s.mw, s.d.frame->m_wndToolBar, 32770);
    ASSERT_NE(s.d.doc->GetModel(), nullptr);
    const std::vector<std::string> messages = prompts.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), std::string("无法找到纹理数据!")), 1);
    for (int k : {0, 1, 2}) EXPECT_EQ(std::string(s.d.doc->GetUnwrappedMesh(k)->GetTexFileName().c_str()),
                                      "gone" + std::to_string(k) + ".png");
}

// The 3D pane answers the texture library and the tension display itself: the library opens without
// the texture toolbar, which the design window adds when another pane is active; the tension display
// is the 3D pane's even while the 2D view shows the layout, and the design window's rule keeps it off
// from the 2D pane then.
TEST(ViewLinks, The3DPaneAnswersTheTextureLibraryAndTheTensionDisplayItself) {
    SAMPLE_OR_SKIP();
    Click(s.W3(), QPoint(6, 6));
    const int mode = s.V().GetRenderMode();
    ASSERT_TRUE(UseCommand(s.mw, 32823));
    ASSERT_NE(s.V().m_pTextureDlg, nullptr);
    EXPECT_TRUE(reinterpret_cast<CWnd*>(s.V().m_pTextureDlg)->IsWindowVisible());
    EXPECT_FALSE(s.d.frame->IsShowTexturetoolbar());
    EXPECT_EQ(s.V().GetRenderMode(), mode);
    Click(s.W2(), QPoint(6, 6));
    ASSERT_TRUE(UseCommand(s.mw, 32823));
    EXPECT_TRUE(s.d.frame->IsShowTexturetoolbar());
    EXPECT_EQ(s.V().GetRenderMode(), 2);
    ASSERT_TRUE(UseCommand(s.mw, 32848));  // the bar hidden again
    ASSERT_FALSE(s.d.frame->IsShowTexturetoolbar());

    // The layout calculation shown in the 2D view locks its editing.
    Click(s.L().GetSafeWidget(), QPoint(s.L().GetSafeWidget()->width() - 30, s.L().GetSafeWidget()->height() - 4));
    ASSERT_TRUE(UseCommand(s.mw, 32974));
    Click(s.W3(), QPoint(6, 6));
    ASSERT_TRUE(s.P().IsBlocked());
    ASSERT_TRUE(UseCommand(s.mw, 32789));
    EXPECT_TRUE(s.V().m_bShowDeform);
    Click(s.W2(), QPoint(6, 6));
    EXPECT_FALSE(OpenEveryMenu(s.mw)[32789]->isEnabled());
}
