// The tool commands of the design window over the real 3D and layout views and the sample design:
// which items each pane and state of the design enables, what a command does to the active view's
// tool (given again it leaves the tool, another one replaces it), the point-mark size, and the
// pressed button of the running tool on the measurement toolbar.
#include "DesignWindow.h"
#include "MenuItems.h"
#include "SampleDesign.h"
#include "SampleWindow.h"

#include "platform/CmdTarget.h"
#include "testsupport/TestHome.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/edit3d/ScreenProjection.h"
#include "ui/edit3d/tests/LineMakingFixture.h"
#include "ui/view3d/ModelView.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace frametest;

namespace {

// In the order of the expectation strings below (blanks there only group them).
constexpr UINT kToolCommands[] = {
    32844, 32845, 32846,                 // rotate, move, zoom
    32893, 32869, 32860, 32873, 32859,   // ruler, line length, partial length, area, three-point angle
    32774, 32769, 32779, 32782, 32815, 33006,  // line, curve, freehand, point, grain line, centre line
    32780, 32777, 32778, 32781,          // insert, delete control point, break, merge into curve
    32896, 33078, 33179, 32874, 33115, 33185,  // move control point, auto link, to freehand, notch, linings
};

struct PassUpdateState {
    bool enabled = false;
    int check = -1;  // -1: the handlers left it
};

class CheckRecordingCmdUI : public CCmdUI {
public:
    void SetCheck(int c) override {
        CCmdUI::SetCheck(c);
        check = c;
    }
    int check = -1;
};

// The item's state as the platform's update pass leaves it (no handler setting it: enabled exactly
// when a command handler exists).
PassUpdateState PassUpdate(CCmdTarget& target, UINT id) {
    CheckRecordingCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(&target, TRUE);
    return {ui.m_enabled.value_or(false), ui.check};
}

bool GiveCommand(CWyFrame& f, UINT id) { return f.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr) != FALSE; }

enum class Pane { Model, Layout, None };

void Activate(CWyFrame& f, Pane pane) {
    if (pane == Pane::Model) f.ActivateModelPane();
    if (pane == Pane::Layout) f.ActivatePane(f.m_pLayoutView);
    if (pane != Pane::None) return;
    for (CGLView* v : {static_cast<CGLView*>(f.m_pModelView), static_cast<CGLView*>(f.m_pLayoutView)})
        if (v->IsActive()) v->OnActivateView(FALSE, nullptr, v);
}

// A design window over the sample design.
struct ToolSampleWindow : SampleDesignWindow {
    CModelView& View() { return *d.frame->m_pModelView; }
    // Cut lines 0 and 1 make one more fit spline, the last.
    void AddFitSpline() {
        qorb::C3DSpline spline;
        qorb::cvector<int> ids;
        for (unsigned k : {0u, 1u}) ids.push_back(model->GetCutLine().GetCLine(k).GetId());
        spline.SetClineIdOf3DSpline(ids);
        model->AddA3DSpline(spline);
    }
    // Piece 0 current and alone selected, sent to the 2D view for editing, and cut line 0 selected.
    void EditFirstPiece() {
        model->SetSelUnwrappedMeshIdx(0);
        model->ClearSelUnwrappedMeshIdxArr();
        model->AddSelUnwrappedMeshIdx(0);
        d.doc->State().m_EditPieces.push_back(model->GetUnwrappedMesh(0)->m_MeshId);
        View().GetEditEngine().m_selCLines.push_back(0);
    }
};

} // namespace

TEST(WyFrameToolCommands, EachPaneAndStateOfTheDesignEnablesItsItems) {
    if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "no sample design in this tree";
    // The sample: a mesh, eight pieces, cut lines and the fit splines of the ears' rims, no pencil line.
    struct Case {
        const char* name;
        void (*state)(ToolSampleWindow&);
        Pane pane;
        const char* enabled;  // one digit per command of kToolCommands
    };
    auto none = [](ToolSampleWindow&) {};
    auto cutLinesHidden = [](ToolSampleWindow& w) { w.View().m_bShowCutLines = false; };
    auto ctrlPointsHidden = [](ToolSampleWindow& w) { w.View().m_bShowCtrlPoints = false; };
    auto layerHidden = [](ToolSampleWindow& w) { w.model->SetLayerHide(w.model->GetCurLayerId()); };
    auto editing = [](ToolSampleWindow& w) { w.EditFirstPiece(); };
    auto pencilHidden = [](ToolSampleWindow& w) {
        w.model->GetUnwrappedMesh(0)->m_PencilLines.push_back(qorb::CFreehandLine());
        w.d.doc->State().m_bShowPencil = false;
    };
    const Case cases[] = {
        {"sample, 3D pane", none, Pane::Model, "111 11110 111001 1111 000111"},
        {"sample, layout pane", none, Pane::Layout, "011 00000 000000 0000 000010"},
        {"sample, no pane", none, Pane::None, "111 00000 000000 0000 000010"},
        {"cut lines hidden", cutLinesHidden, Pane::Model, "111 10010 001001 0000 000111"},
        {"control points hidden", ctrlPointsHidden, Pane::Model, "111 11110 111001 0001 000111"},
        {"current layer hidden", layerHidden, Pane::Model, "111 00000 000001 0000 000010"},
        {"a piece in editing, a line selected", editing, Pane::Model, "111 11110 111111 1111 101111"},
        {"a piece in editing, layout pane", editing, Pane::Layout, "011 00000 000000 0000 100010"},
        {"pencil lines hidden", pencilHidden, Pane::Model, "111 11110 110001 1111 000111"},
    };
    auto check = [](CWyFrame& f, const char* expected) {
        std::string digits;
        for (const char* c = expected; *c; ++c)
            if (*c != ' ') digits += *c;
        ASSERT_EQ(digits.size(), std::size(kToolCommands));
        for (size_t k = 0; k < digits.size(); ++k) {
            const PassUpdateState u = PassUpdate(f, kToolCommands[k]);
            EXPECT_EQ(u.enabled, digits[k] == '1') << kToolCommands[k];
            EXPECT_NE(u.check, 1) << kToolCommands[k];  // no tool runs
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolSampleWindow w;
        ASSERT_NE(w.model, nullptr);
        Activate(*w.d.frame, c.pane);  // leaving the 3D pane ends its selection
        c.state(w);
        check(*w.d.frame, c.enabled);
    }
    // Without a design every item is off in every pane.
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    for (Pane p : {Pane::Model, Pane::Layout, Pane::None}) {
        Activate(*d.frame, p);
        check(*d.frame, "000 00000 000000 0000 000000");
    }
}

TEST(WyFrameToolCommands, UpdateRulesOfTheEdgeCases) {
    if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "no sample design in this tree";
    ToolSampleWindow w;
    ASSERT_NE(w.model, nullptr);
    CWyFrame& f = *w.d.frame;
    // No pane: the navigation commands do nothing and their items keep their check state.
    Activate(f, Pane::None);
    for (UINT id : {32844u, 32845u, 32846u}) {
        EXPECT_EQ(PassUpdate(f, id).check, -1) << id;
        EXPECT_TRUE(GiveCommand(f, id));
        EXPECT_EQ(w.View().GetToolMode(), TOOL_NONE);
        EXPECT_EQ(w.d.layout()->m_nNavigationMode, -1);
    }
    // The centre line and the second lining item leave the check alone; the first lining item
    // follows the 3D mode in any pane.
    Activate(f, Pane::Model);
    EXPECT_EQ(PassUpdate(f, 33006).check, -1);
    EXPECT_EQ(PassUpdate(f, 33185).check, -1);
    Activate(f, Pane::Layout);
    w.View().m_nToolMode = 41;
    EXPECT_EQ(PassUpdate(f, 33115).check, 1);
    w.View().m_nToolMode = TOOL_NONE;
    // The linings have no command handler: enabled, they still run nothing.
    Activate(f, Pane::Model);
    EXPECT_TRUE(platform::IsCommandEnabled(&f, 33185));
    EXPECT_FALSE(platform::ExecuteCommand(&f, 33185));
    EXPECT_FALSE(platform::ExecuteCommand(&f, 33115));
    // Auto link stays disabled, so its key never reaches the 3D view.
    w.EditFirstPiece();
    EXPECT_FALSE(platform::IsCommandEnabled(&f, 33078));
    // Freehand: with no pencil line on any piece the document's freehand display goes on.
    w.d.doc->State().m_bShowPencil = false;
    EXPECT_TRUE(PassUpdate(f, 32779).enabled);
    EXPECT_TRUE(w.d.doc->State().m_bShowPencil);
    // Hidden notches: the notch item is off and a running notch tool stops.
    GiveCommand(f, 32874);
    ASSERT_EQ(w.View().GetToolMode(), TOOL_NOTCH);
    w.View().m_bShowNotches = false;
    EXPECT_FALSE(PassUpdate(f, 32874).enabled);
    EXPECT_EQ(w.View().GetToolMode(), TOOL_NONE);
    w.View().m_bShowNotches = true;
    // Move control point: one fit spline with all of its lines selected, or one line of a kind that
    // can be moved; checked while the tool runs, enabled or not.
    CModelEditEngine& e = w.View().GetEditEngine();
    e.m_selCLines.clear();
    w.AddFitSpline();
    e.m_selSplines.push_back(w.model->GetFitsplineVarraySize() - 1);
    for (int l : {0, 1, 2}) e.m_selCLines.push_back(l);
    EXPECT_FALSE(PassUpdate(f, 32896).enabled);
    e.m_selCLines.pop_back();
    EXPECT_TRUE(PassUpdate(f, 32896).enabled);
    e.m_selSplines.clear();
    e.m_selCLines.clear();
    w.View().m_nToolMode = TOOL_DOCK;
    const PassUpdateState dock = PassUpdate(f, 32896);
    EXPECT_FALSE(dock.enabled);
    EXPECT_EQ(dock.check, 1);
    w.View().m_nToolMode = TOOL_NONE;
    // A line of a fit spline makes the break item available.
    EXPECT_TRUE(PassUpdate(f, 32778).enabled);
}

TEST(WyFrameToolCommands, ACommandGivenAgainLeavesItsToolAndAnotherReplacesIt) {
    if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "no sample design in this tree";
    ToolSampleWindow w;
    ASSERT_NE(w.model, nullptr);
    CWyFrame& f = *w.d.frame;
    CModelView& v = w.View();
    Activate(f, Pane::Model);
    w.EditFirstPiece();
    w.AddFitSpline();
    // resets: the second command runs the full tool reset (which empties the selected lines);
    // prompts: the command writes the tool's prompt into the status bar.
    const struct {
        UINT command;
        int mode;
        bool resets, prompts;
    } tools[] = {
        {32844, TOOL_VIEW_ROTATE, false, false}, {32845, TOOL_VIEW_MOVE, false, false},
        {32846, TOOL_VIEW_ZOOM, false, false},   {32893, TOOL_RULER, true, true},
        {32869, TOOL_LINE_LENGTH, true, true},   {32860, TOOL_PART_LENGTH, true, true},
        {32873, TOOL_AREA, true, true},          {32774, TOOL_LINE, true, true},
        {32769, TOOL_CURVE, true, true},         {32779, TOOL_FREEHAND, false, true},
        {32782, TOOL_POINT, false, true},        {32815, TOOL_GRAIN_LINE, false, true},
        {32780, TOOL_INSERT_CTRLPT, false, true}, {32777, TOOL_DELETE_CTRLPT, false, true},
        {32778, TOOL_BREAK, false, true},        {32781, TOOL_MERGE, false, true},
        {32874, TOOL_NOTCH, false, true},
    };
    auto& selected = v.GetEditEngine().m_selCLines;
    for (const auto& t : tools) {
        SCOPED_TRACE(t.command);
        // Another tool runs with a line selected: this one replaces it.
        selected.clear();
        selected.push_back(0);
        w.mw.status.SetPaneText(0, "-");
        ASSERT_TRUE(GiveCommand(f, t.command));
        EXPECT_EQ(v.GetToolMode(), t.mode);
        EXPECT_TRUE(selected.empty());
        EXPECT_EQ(PassUpdate(f, t.command).check, 1);
        EXPECT_EQ(w.mw.status.GetPaneText(0).str(), t.prompts ? std::string(v.GetStatusMsg().GetString()) : "-");
        // Again: the tool goes off.
        selected.push_back(0);
        ASSERT_TRUE(GiveCommand(f, t.command));
        EXPECT_EQ(v.GetToolMode(), TOOL_NONE);
        EXPECT_EQ(selected.empty(), t.resets);
        EXPECT_EQ(PassUpdate(f, t.command).check, 0);
        ASSERT_TRUE(GiveCommand(f, t.command));  // running for the next one
    }
    // The three-point angle has no 3D tool.
    GiveCommand(f, 32859);
    EXPECT_EQ(v.GetToolMode(), TOOL_NOTCH);

    // The layout pane: move clears the drag flag and then leaves it; zoom alternates; rotate does nothing.
    Activate(f, Pane::Layout);
    CLayoutView& layout = *w.d.layout();
    layout.m_bDragging = true;
    GiveCommand(f, 32845);
    EXPECT_EQ(layout.m_nNavigationMode, 2);
    EXPECT_FALSE(layout.m_bDragging);
    EXPECT_EQ(PassUpdate(f, 32845).check, 1);
    layout.m_bDragging = true;
    GiveCommand(f, 32845);
    EXPECT_EQ(layout.m_nNavigationMode, -1);
    EXPECT_TRUE(layout.m_bDragging);
    for (int expected : {3, -1, 3}) {
        GiveCommand(f, 32846);
        EXPECT_EQ(layout.m_nNavigationMode, expected);
    }
    GiveCommand(f, 32844);
    EXPECT_EQ(layout.m_nNavigationMode, 3);
    const PassUpdateState rotate = PassUpdate(f, 32844);
    EXPECT_FALSE(rotate.enabled);
    EXPECT_EQ(rotate.check, 0);
}

TEST(WyFrameToolCommands, TheCentreLineCommandCutsTheModelAlongItsSymmetryPlane) {
    if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "no sample design in this tree";
    ToolSampleWindow w;
    ASSERT_NE(w.model, nullptr);
    Activate(*w.d.frame, Pane::Model);
    const auto centreLines = [&] {
        int n = 0;
        for (const qorb::C3DLine& l : w.model->GetCutLine().clines) n += l.symLine;
        return n;
    };
    ASSERT_EQ(centreLines(), 0);
    ASSERT_FALSE(w.View().GetEditEngine().m_undo.CanUndo());
    ASSERT_TRUE(platform::ExecuteCommand(w.d.frame.get(), 33006));
    EXPECT_GT(centreLines(), 0);
    EXPECT_TRUE(w.View().GetEditEngine().m_undo.CanUndo());
    // Every centre line lies in the plane x = 0 through the symmetry point (axis 1 at the origin), up to
    // the small shift the section takes off the vertices.
    for (const qorb::C3DLine& l : w.model->GetCutLine().clines)
        if (l.symLine) {
            for (const qorb::Pnt3& p : l.cpt) EXPECT_NEAR(p.x, 0.0, 1e-4);
            for (const qorb::Pnt3& p : l.ipts) EXPECT_NEAR(p.x, 0.0, 1e-4);
        }
}

TEST(WyFrameToolCommands, TheLineCommandGivesThePaneItsToolAndClicksDrawWithIt) {
    corvane::testing::ScopedHome home;
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    d.frame->InitialUpdateFrame(d.doc.get(), FALSE);
    auto model = std::make_unique<qorb::ZModel>();
    model->SetZModelMesh(linetest::FlatGrid());
    d.doc->State().AdoptModel(std::move(model));
    d.doc->BindViewsToDesign();
    Activate(*d.frame, Pane::Model);
    CModelView& v = *d.frame->m_pModelView;
    v.SetStandardView(0);
    v.ZoomToModel();
    auto at = [&v](const qorb::Pnt3& p) {
        CScreenProjection proj;
        double x = 0, y = 0, depth = 0;
        EXPECT_TRUE(proj.Capture(&v) && proj.Project(p, x, y, depth));
        return QPoint(int(std::lround(x)), int(std::lround(y)));
    };
    ASSERT_TRUE(UseCommand(mw, 32774));
    ASSERT_EQ(v.GetToolMode(), TOOL_LINE);
    EXPECT_EQ(mw.status.GetPaneText(0).str(), "点击物体表面绘制线的第一个端点，或者右击结束绘制线的操作。");
    QWidget* pane = v.GetSafeWidget();
    for (const qorb::Pnt3& p : {qorb::Pnt3(-30.3, -20.7, 0), qorb::Pnt3(30.6, 20.2, 0)}) {
        QTest::mouseMove(pane, at(p));
        QTest::mouseClick(pane, Qt::LeftButton, Qt::NoModifier, at(p));
    }
    const qorb::CSeamLine& net = d.doc->GetModel()->GetCutLine();
    ASSERT_EQ(net.GetCLineSize(), 1u);
    EXPECT_NEAR(net.GetCLine(0).cpt[0].x, -30.3, 0.5);
    EXPECT_NEAR(net.GetCLine(0).cpt[1].y, 20.2, 0.5);
    // Given again, the command ends the tool: a click draws nothing more.
    ASSERT_TRUE(UseCommand(mw, 32774));
    EXPECT_EQ(v.GetToolMode(), TOOL_NONE);
    QTest::mouseClick(pane, Qt::LeftButton, Qt::NoModifier, at(qorb::Pnt3(0, -30, 0)));
    EXPECT_EQ(net.GetCLineSize(), 1u);
}

TEST(WyFrameToolCommands, TheFirstPointCommandOfADocumentSizesItsPointMarks) {
    const struct {
        double edge, size;  // average edge length; mark size before the unit and scale factors
    } cases[] = {{40, 8}, {10, 3}, {100, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edge);
        MainWindow mw;
        Design d(mw);
        ASSERT_TRUE(d.ok);
        qorb::ZModel* model = d.Model({});
        // An equilateral triangle: all three edges of the given length.
        qorb::ZBaseMesh& mesh = model->Get3DMesh();
        const qorb::Pnt3 corners[3] = {{0, 0, 0}, {c.edge, 0, 0}, {c.edge / 2, c.edge * std::sqrt(3.0) / 2, 0}};
        for (const qorb::Pnt3& p : corners) {
            qorb::ZVert v;
            v.Co3d() = p;
            mesh.SetV(v);
        }
        qorb::ZFace face;
        face.SetVertex(0, 1, 2);
        mesh.SetF(face);
        mesh.CreateEdgeInfoOfMesh();
        DocState& s = d.doc->State();
        s.m_UnitFactor = 10;  // millimetres
        s.m_MeshScale = 2;
        ASSERT_FALSE(s.m_bPointSizeComputed);
        GiveCommand(*d.frame, 32782);
        EXPECT_NEAR(s.m_PointSize, c.size * 10 * 2, 1e-9);
        EXPECT_TRUE(s.m_bPointSizeComputed);
        // Once per document: a changed mesh does not change it.
        mesh.GetV(1).Co3d() = qorb::Pnt3(3 * c.edge, 0, 0);
        mesh.m_meanValid = false;
        GiveCommand(*d.frame, 32782);
        EXPECT_NEAR(s.m_PointSize, c.size * 10 * 2, 1e-9);
    }
}

TEST(WyFrameToolCommands, TheMeasurementToolbarShowsTheRunningToolPressed) {
    if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "no sample design in this tree";
    ToolSampleWindow w;
    ASSERT_NE(w.model, nullptr);
    CWyFrame& f = *w.d.frame;
    w.mw.main.RecalcLayout();
    Activate(f, Pane::Model);
    CMyToolBar& bar = f.m_wndMeasureToolBar;
    QToolBar* widget = qobject_cast<QToolBar*>(bar.GetSafeWidget());
    ASSERT_NE(widget, nullptr);
    auto idle = [&] { w.mw.app.OnIdle(0); };  // as the event loop runs it when it runs out of events
    auto shot = [&] {
        idle();
        return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    auto button = [&](const QImage& img, int k) {
        CRect r;
        bar.GetItemRect(k, &r);
        return img.copy(QRect(r.left, r.top, r.Width(), r.Height()));
    };
    const QImage before = shot();
    for (int k = 0; k < 5; ++k) EXPECT_FALSE(bar.GetAction(k)->isChecked()) << k;
    // The ruler, then the line length: only the running tool's button is pressed.
    for (UINT tool : {32893u, 32869u}) {
        SCOPED_TRACE(tool);
        ASSERT_TRUE(platform::ExecuteCommand(&f, tool));
        const QImage pressed = shot();
        if (const char* out = std::getenv("CORVANE_SCREENSHOT"))
            pressed.save(QString(out) + QString("/measure_toolbar_%1.png").arg(tool));
        const int running = bar.CommandToIndex(tool);
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(bar.GetAction(k)->isChecked(), k == running) << k;
            EXPECT_EQ(button(pressed, k) != button(before, k), k == running) << k;
        }
    }
    // The menu item shows the same state when its popup opens.
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    for (UINT id : {32893u, 32869u, 32860u, 32873u, 32859u}) popup.AppendMenu(0, id, "m");
    w.mw.main.UpdatePopup(popup.GetSafeMenu());
    EXPECT_TRUE(popup.FindAction(32869)->isChecked());
    EXPECT_FALSE(popup.FindAction(32893)->isChecked());
    EXPECT_FALSE(popup.FindAction(32859)->isEnabled());
    // Given again, the tool ends and the button is released.
    ASSERT_TRUE(platform::ExecuteCommand(&f, 32869));
    const QImage after = shot();
    for (int k = 0; k < 5; ++k) EXPECT_EQ(button(after, k), button(before, k)) << k;
}
