// On a real X server (Xvfb), the sample as a user meets it, by the X server's own pointer and keys
// (xdotool): the 3D pane's edits (a pencil line drawn, then selected and deleted, a line's end
// dragged, a cut line drawn) taken back by Ctrl+Z and brought back by Ctrl+Y; the view letters
// after the open dialog was cancelled; the first click on a tool button after the render-mode
// drop-down; keys in the layout and 2D panes after a click there.
#include "DesignWindow.h"
#include "UserHands.h"
#include "XvfbScreen.h"

#include "core/lines/C3DLine.h"
#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "platform/ui/GLSurface.h"
#include "platform/ui/QtPrompts.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/edit3d/ScreenProjection.h"
#include "ui/frame/LayoutView.h"
#include "ui/view2d/PatView.h"
#include "ui/view2d/tests/PatViewFrame.h"
#include "ui/view3d/ModelView.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace frametest;

namespace {

// The window point of a model point in the 3D view; false when it is behind the camera.
bool InModelView(CModelView& v, const qorb::Pnt3& p, QPoint& at) {
    CScreenProjection proj;
    double x = 0, y = 0, depth = 0;
    if (!proj.Capture(&v) || !proj.Project(p, x, y, depth)) return false;
    at = QPoint(int(std::lround(x)), int(std::lround(y)));
    return v.GetSafeWidget()->rect().contains(at);
}

// A short stroke in the 3D view that stays on piece p all the way, from the middle of one of its faces.
bool StrokeOnPiece(CModelView& v, int p, std::vector<QPoint>& path) {
    qorb::CToyMesh* piece = v.GetModel() ? v.GetModel()->GetUnwrappedMesh(p) : nullptr;
    if (!piece) return false;
    auto onPiece = [&](QPoint at) { return v.GetEditEngine().PickUnwrappedPiece(CPoint(at.x(), at.y())) == p; };
    for (int f = 0; f < piece->GetFSize(); f += 7) {
        const qorb::ZFace& F = piece->GetF(f);
        const qorb::Pnt3 c = (piece->GetV(F.p(0)).Co3d() + piece->GetV(F.p(1)).Co3d() + piece->GetV(F.p(2)).Co3d()) / 3;
        QPoint at;
        if (!InModelView(v, c, at)) continue;
        path.clear();
        for (int k = 0; k <= 5; ++k) path.push_back(at + QPoint(8 * k, 3 * k));
        if (std::all_of(path.begin(), path.end(), onPiece)) return true;
    }
    return false;
}

// A window point over the end of a cut line that the pick of line ends finds there, the one nearest
// the pane's middle (where the surface lies on every side of it).
bool LineEndInSight(CModelView& v, QPoint& at) {
    const qorb::CSeamLine& net = v.GetModel()->GetCutLine();
    const QPoint middle = v.GetSafeWidget()->rect().center();
    std::vector<std::pair<int, QPoint>> ends;  // distance to the middle, window point
    for (unsigned i = 0; i < net.GetCLineSize(); ++i)
        for (const qorb::Pnt3& end : net.GetCLine(i).cpt)
            if (QPoint p; InModelView(v, end, p)) ends.emplace_back((p - middle).manhattanLength(), p);
    std::sort(ends.begin(), ends.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [distance, p] : ends)
        if (v.GetEditEngine().PickCLineEndPoint(p.x(), p.y(), 1) >= 0) {
            at = p;
            return true;
        }
    return false;
}

// What the 3D pane's edits change: the ends of the cut lines by their ids (undo may give a line back
// in another place of the list) and every pencil line's points.
std::vector<double> Digest(qorb::ZModel& m) {
    std::map<int, std::vector<double>> lines;
    const qorb::CSeamLine& net = m.GetCutLine();
    for (unsigned i = 0; i < net.GetCLineSize(); ++i)
        for (const qorb::Pnt3& p : net.GetCLine(i).cpt) lines[net.GetCLine(i).id].insert(lines[net.GetCLine(i).id].end(), {p.x, p.y, p.z});
    std::vector<double> d{double(net.GetCLineSize())};
    for (const auto& [id, ends] : lines) {
        d.push_back(id);
        d.insert(d.end(), ends.begin(), ends.end());
    }
    for (int i = 0; i < m.GetUnwrappedMeshSize(); ++i)
        if (qorb::CToyMesh* piece = m.GetUnwrappedMesh(i))
            for (const qorb::CFreehandLine& l : piece->m_PencilLines) {
                d.push_back(l.pts3D.size());
                for (const qorb::Pnt3& p : l.pts3D) d.insert(d.end(), {p.x, p.y, p.z});
            }
    return d;
}

} // namespace

TEST(XvfbUserInputChild, DISABLED_UndoneEditsOfThe3DPaneComeBackWithRedo) {
    SampleOnScreen screen;
    ASSERT_TRUE(screen.ok);
    Design& d = screen.d;
    CModelView& v = *d.frame->m_pModelView;
    ASSERT_FALSE(v.GetGL().GetSurface()->IsOffscreen());
    QWidget* pane = v.GetSafeWidget();
    qorb::ZModel& model = *d.doc->GetModel();
    ASSERT_TRUE(ClickAt(pane->mapToGlobal(QPoint(60, 60))));  // the pane, off the model
    ASSERT_TRUE(d.frame->IsModelPaneActive());

    struct Edit {
        const char* name;
        std::function<bool()> make;
    };
    const Edit edits[] = {
        {"pencil line",
         [&] {
             std::vector<QPoint> path;
             if (!StrokeOnPiece(v, 0, path) || !ClickAt(MiddleOf(hands::ToolButton(d.frame->m_wndToolBar, 32779))))
                 return false;
             for (QPoint& p : path) p = pane->mapToGlobal(p);
             return v.GetToolMode() == TOOL_FREEHAND && DragThrough(path) && ClickAt(path.back(), 3);
         }},
        {"pencil line deleted",
         [&] {
             // A click on the pencil line drawn above selects it; Delete takes its points away.
             const qorb::CToyMesh* piece = model.GetUnwrappedMesh(0);
             if (!piece || piece->m_PencilLines.empty()) return false;
             const qorb::CFreehandLine& line = piece->m_PencilLines.back();
             QPoint at;
             if (line.pts3D.size() < 3 || !InModelView(v, line.pts3D[line.pts3D.size() / 2], at)) return false;
             const size_t index = piece->m_PencilLines.size() - 1;
             if (!ClickAt(pane->mapToGlobal(at)) || d.doc->State().m_nSelPencilLine != int(index)) return false;
             return PressKeys("Delete") && piece->m_PencilLines[index].pts3D.empty();
         }},
        {"line end dragged",
         [&] {
             QPoint at;
             if (!LineEndInSight(v, at)) return false;
             // A click selects the line, a drag from its end moves the end.
             const QPoint from = pane->mapToGlobal(at);
             if (!ClickAt(from)) return false;
             const QPoint towards = (MiddleOf(pane) - from) / std::max(1.0, (MiddleOf(pane) - from).manhattanLength() / 12.0);
             return DragThrough({from, from + towards / 2, from + towards});
         }},
        {"cut line drawn",
         [&] {
             // The line tool of the drawing bar: two clicks on a piece, a right click ends the line and
             // one more leaves the tool.
             std::vector<QPoint> path;
             if (!StrokeOnPiece(v, 1, path) || !ClickAt(MiddleOf(hands::ToolButton(d.frame->m_wndDrawToolBar, 32774))))
                 return false;
             const QPoint rest = MiddleOf(pane);
             return v.GetToolMode() == TOOL_LINE && ClickAt(pane->mapToGlobal(path.front())) &&
                    ClickAt(pane->mapToGlobal(path.back())) && ClickAt(rest, 3) && ClickAt(rest, 3);
         }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        const std::vector<double> before = Digest(model);
        const int depth = v.GetEditEngine().m_undo.GetUndoDepth();
        ASSERT_TRUE(e.make());
        EXPECT_EQ(v.GetToolMode(), TOOL_NONE);
        const std::vector<double> after = Digest(model);
        ASSERT_NE(after, before);
        // The click that selects a pencil line puts a point into it: a step of its own before the delete.
        const int steps = v.GetEditEngine().m_undo.GetUndoDepth() - depth;
        ASSERT_EQ(steps, std::string(e.name) == "pencil line deleted" ? 2 : 1);
        for (int k = 0; k < steps; ++k) ASSERT_TRUE(PressKeys("ctrl+z"));
        EXPECT_EQ(Digest(model), before);
        for (int k = 0; k < steps; ++k) ASSERT_TRUE(PressKeys("ctrl+y"));
        EXPECT_EQ(Digest(model), after);
        // Redo is used up: the toolbar shows it so.
        screen.mw.app.OnIdle(0);
        EXPECT_FALSE(hands::ToolButton(d.frame->m_wndToolBar, 57644)->isEnabled());
    }
}

TEST(XvfbUserInputChild, DISABLED_ViewLettersAndPaneKeysAfterAFileDialog) {
    SampleOnScreen screen;
    ASSERT_TRUE(screen.ok);
    platform::ui::InstallQtPrompts();  // the real file dialog
    Design& d = screen.d;
    CModelView& v = *d.frame->m_pModelView;
    QWidget* pane = v.GetSafeWidget();
    ASSERT_TRUE(ClickAt(pane->mapToGlobal(QPoint(60, 60))));
    const QImage front = PaneShot(pane);
    ASSERT_TRUE(PressKeys("l"));
    ASSERT_NE(PaneShot(pane), front);

    // Ctrl+O shows the open dialog, Escape cancels it.
    bool dialogShown = false;
    QTimer::singleShot(1500, [&] {
        dialogShown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr;
        Pointer("key Escape");
    });
    ASSERT_TRUE(PressKeys("ctrl+o"));
    Settle(2500);
    ASSERT_TRUE(dialogShown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(platform::KeyState::IsDown(VK_CONTROL));
    // The view letters still turn the view: F gives back the front view's picture.
    ASSERT_TRUE(PressKeys("f"));
    EXPECT_EQ(PaneShot(pane), front);

    // The render-mode drop-down left by choosing an item, or by Escape: the next click on a tool
    // button is that button's.
    QWidget* render = hands::ToolButton(d.frame->m_wndToolBar, 32833);
    ASSERT_NE(render, nullptr);
    const QPoint arrow = render->mapToGlobal(QPoint(render->width() - 4, render->height() / 2));
    struct Leave {
        const char* how;
        UINT tool;
        int mode;
    };
    for (const Leave& leave : {Leave{"item", 32844, TOOL_VIEW_ROTATE}, Leave{"Escape", 32893, TOOL_RULER}}) {
        SCOPED_TRACE(leave.how);
        QStringList items;
        QTimer::singleShot(1000, [&] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!popup) return;
            for (QAction* a : popup->actions()) items << a->text();
            if (std::string(leave.how) == "Escape") {
                Pointer("key Escape");
            } else {
                const QPoint wire = popup->mapToGlobal(popup->actionGeometry(popup->actions().front()).center());
                PointerTo(wire);
                Pointer("click 1");
            }
        });
        ASSERT_TRUE(ClickAt(arrow));
        Settle(1500);
        EXPECT_EQ(items, (QStringList{"线框", "阴影", "纹理", "透明"}));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        ASSERT_TRUE(ClickAt(MiddleOf(hands::ToolButton(leave.tool == 32844 ? d.frame->m_wndToolBar : d.frame->m_wndMeasureToolBar, leave.tool))));
        EXPECT_EQ(v.GetToolMode(), leave.mode);
        ASSERT_TRUE(PressKeys("Escape"));
    }
    EXPECT_EQ(v.GetRenderMode(), 0);  // 线框

    // W in the layout pane after a click on a piece there folds the 3D pane away and back.
    CLayoutView& layout = *d.layout();
    QWidget* low = layout.GetSafeWidget();
    layout.ZoomAll();
    layout.Render();
    ASSERT_TRUE(ClickAt(low->mapToGlobal(InLayout(layout, Centre(d.doc->GetModel()->GetPattern(0))))));
    ASSERT_TRUE(layout.IsActive());
    CX3DTriSplitter* splitter = d.frame->GetTriSplitterWnd();
    ASSERT_FALSE(splitter->GetPane(0).collapsed);
    ASSERT_TRUE(PressKeys("w"));
    EXPECT_TRUE(splitter->GetPane(0).collapsed);
    ASSERT_TRUE(PressKeys("w"));
    EXPECT_FALSE(splitter->GetPane(0).collapsed);

    // The pieces laid out in the 2D pane by the pattern menu; a click there selects one.
    CPatView& pat = *d.frame->m_pPatView;
    QWidget* sheet = pat.GetSafeWidget();
    ASSERT_TRUE(ClickAt(sheet->mapToGlobal(QPoint(40, 40))));
    ASSERT_TRUE(d.frame->IsPatPaneActive());
    ASSERT_TRUE(ClickMenuItem(screen.mw.main, "纸样（&P）", 33191));
    qorb::ZModel& model = *d.doc->GetModel();
    ASSERT_GT(model.GetUnwrappedMeshSize(), 2);
    pat.Render();
    const qorb::Pnt3 c = view2dtest::WindowOf(pat, Centre(model.GetPattern(0)));
    ASSERT_TRUE(ClickAt(sheet->mapToGlobal(QPoint(int(c.x), int(c.y)))));
    ASSERT_FALSE(model.GetSelUnwrappedMeshIdxArr().empty());
    // The arrow keys move it.
    const QImage selected = PaneShot(sheet);
    ASSERT_TRUE(PressKeys("Right Right Right"));
    EXPECT_NE(PaneShot(sheet), selected);
    // Esc and Space end a tool: the ruler started from the measuring toolbar.
    for (const char* key : {"Escape", "space"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(ClickAt(MiddleOf(hands::ToolButton(d.frame->m_wndMeasureToolBar, 32893))));
        ASSERT_EQ(pat.GetToolMode(), 30);
        PointerTo(sheet->mapToGlobal(QPoint(40, 40)));
        ASSERT_TRUE(PressKeys(key));
        EXPECT_EQ(pat.GetToolMode(), -1);
    }
    // Delete takes the selected piece out of the pane.
    ASSERT_TRUE(ClickAt(sheet->mapToGlobal(QPoint(int(c.x), int(c.y)))));
    const QImage shown = PaneShot(sheet);
    ASSERT_TRUE(PressKeys("Delete"));
    EXPECT_NE(PaneShot(sheet), shown);
    // W in the 2D pane folds the 3D pane away and back.
    ASSERT_TRUE(PressKeys("w"));
    EXPECT_TRUE(splitter->GetPane(0).collapsed);
    ASSERT_TRUE(PressKeys("w"));
    EXPECT_FALSE(splitter->GetPane(0).collapsed);
}

TEST(XvfbUserInput, UndoneEditsOfThe3DPaneComeBackWithRedoOnScreen) {
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    ExpectSampleChildPasses("XvfbUserInputChild.DISABLED_UndoneEditsOfThe3DPaneComeBackWithRedo");
}

TEST(XvfbUserInput, ViewLettersAndPaneKeysAfterAFileDialogOnScreen) {
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    ExpectSampleChildPasses("XvfbUserInputChild.DISABLED_ViewLettersAndPaneKeysAfterAFileDialog");
}
