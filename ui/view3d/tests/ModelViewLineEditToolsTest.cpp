// The merge, break, insert and delete control point tools with real Qt clicks on the 3D view: the
// sample design's cut line split and joined again, the neck and armhole curves refused by every tool
// whatever the snap setting, the message of a point that cannot be deleted, a click on a crossing
// that splits both lines, and what the frame shows after an edit.
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/ui/GLSurface.h"
#include "sys/SysManager.h"
#include "ui/edit3d/tests/CtrlPtEditFixture.h"
#include "ui/view3d/tests/FrameCapture.h"

using namespace ctrlptfix;

namespace {

QPoint Q(CPoint p) { return QPoint(p.x, p.y); }

class LineEditTools : public CtrlPtEdit {
protected:
    void Tool(int mode) {
        w.view->m_nToolMode = TOOL_NONE;
        w.view->ToggleToolMode(mode);
    }
    void Shot(const char* name) {
        const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR");
        auto* surface = dynamic_cast<platform::ui::OffscreenSurface*>(w.view->GetGL().GetSurface());
        if (!dir || !surface) return;
        w.view->Render();
        const std::vector<std::uint8_t> px = surface->ReadPixels();
        const int W = w.view->GetGL().Width(), H = w.view->GetGL().Height();
        QImage img(W, H, QImage::Format_RGB32);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const std::uint8_t* p = &px[(size_t(y) * W + size_t(x)) * 4];
                img.setPixel(x, y, qRgb(p[0], p[1], p[2]));
            }
        img.save(QString("%1/%2.png").arg(dir, name));
    }
};

}  // namespace

TEST_F(LineEditTools, ProtectedCurvesAreRefusedByEveryToolWithSnappingOnOrOff) {
    const struct {
        int tool;
        const char* neck;
        const char* armhole;
    } tools[] = {
        {TOOL_MERGE, "不能合并颈线！", "不能合并袖隆线！"},
        {TOOL_BREAK, "不能打断颈线！", "不能打断袖隆线！"},
        {TOOL_INSERT_CTRLPT, "不能在颈线上插入控制点！", "不能在袖隆线上插入控制点！"},
        {TOOL_DELETE_CTRLPT, "不能在颈线上删除控制点！", "不能在袖隆线上删除控制点！"},
    };
    const int s = AddSpline(Arc(5, 1));
    // A stale hover on another curve decides nothing.
    AddSpline({Surface(-0.5, -0.6, 1), Surface(0, -0.4, 1), Surface(0.5, -0.6, 1)});
    for (const char* name : {"neck_line", "left_front_neck_line", "right_front_neck_line", "right_armhole_line",
                             "left_armhole_line"}) {
        M().GetOneFitSpline(s).SetName(name);
        const bool neck = std::string(name).find("neck") != std::string::npos;
        const std::string before = Saved();
        for (const auto& t : tools)
            for (bool snap : {true, false}) {
                SCOPED_TRACE(::testing::Message() << name << " tool " << t.tool << (snap ? " snap" : " no snap"));
                w.doc.State().m_bSnap = snap;
                Tool(t.tool);
                w.view->m_nHoverSpline = 1;
                prompts.Clear();
                // Merge and insert pick a line of the curve, break and delete a control point of it.
                const bool onPoint = t.tool == TOOL_BREAK || t.tool == TOOL_DELETE_CTRLPT;
                const Pnt3 at = onPoint ? Spline(s).GetCtrlPt(2) : Middle(IndexOf(Spline(s).m_ClineIds[1])).p;
                w.Click(Qt::LeftButton, Q(Screen(at)));
                EXPECT_EQ(prompts.Messages(), (std::vector<std::string>{neck ? t.neck : t.armhole}));
                EXPECT_EQ(Saved(), before);
                EXPECT_EQ(E().m_undo.GetUndoDepth(), 0);
            }
    }
    w.doc.State().m_bSnap = true;
}

TEST_F(LineEditTools, InsertThenDeleteWithClicksAndUndoBoth) {
    const int s = AddSpline(Arc(5, 1));
    const std::vector<int> ids = Ids();
    // A first click on the background makes the pane the active one, which the hover needs.
    w.frame.SetActiveView(nullptr);
    w.Click(Qt::LeftButton, QPoint(3, 3));
    ASSERT_TRUE(w.view->IsActive());
    Tool(TOOL_INSERT_CTRLPT);
    EXPECT_EQ(std::string(w.Prompt()), "在一根线上左击插入一个控制顶点，或者右击结束操作。");
    const At mid = Middle(IndexOf(Spline(s).m_ClineIds[1]));
    w.Mouse(QEvent::MouseMove, Qt::NoButton, Q(Screen(mid.p)));
    EXPECT_TRUE(w.view->m_bSnapFound);
    w.Click(Qt::LeftButton, Q(Screen(mid.p)));
    ASSERT_EQ(Spline(s).GetCtrlPtCount(), 6);
    EXPECT_EQ(E().m_undo.GetUndoDepth(), 1);
    Shot("insert-ctrlpt");

    Tool(TOOL_DELETE_CTRLPT);
    prompts.Clear();
    w.Click(Qt::LeftButton, Q(Screen(Spline(s).GetCtrlPt(2))));
    EXPECT_TRUE(prompts.Messages().empty());
    ASSERT_EQ(Spline(s).GetCtrlPtCount(), 5);
    EXPECT_EQ(E().m_undo.GetUndoDepth(), 2);
    // An end of the open curve cannot go.
    w.Click(Qt::LeftButton, Q(Screen(Spline(s).GetCtrlPt(0))));
    EXPECT_EQ(prompts.Messages(), (std::vector<std::string>{"该点不能被删除!"}));
    EXPECT_EQ(E().m_undo.GetUndoDepth(), 2);
    E().UnDo();
    EXPECT_EQ(Spline(0).GetCtrlPtCount(), 6);
    E().UnDo();
    EXPECT_EQ(Spline(0).GetCtrlPtCount(), 5);
    EXPECT_EQ(Ids(), ids);
}

TEST_F(LineEditTools, MergeTwoLinesAndBreakTheCurveAgain) {
    const At a = Surface(-0.7, 0.1, 1), j = Surface(0, 0.4, 1), b = Surface(0.7, 0.1, 1);
    const int l0 = AddLine(a, j), l1 = AddLine(j, b);
    Net().MakeLineLinks(true, true);
    Tool(TOOL_MERGE);
    w.Click(Qt::LeftButton, Q(Screen(Middle(l0).p)));
    w.Click(Qt::LeftButton, Q(Screen(Middle(l1).p)));
    ASSERT_EQ(M().GetFitsplineVarraySize(), 1);
    EXPECT_EQ(Spline(0).GetCtrlPtCount(), 3);
    EXPECT_EQ(E().m_undo.GetUndoDepth(), 1);
    Shot("merge");
    Tool(TOOL_BREAK);
    w.Click(Qt::LeftButton, Q(Screen(Spline(0).GetCtrlPt(1))));
    EXPECT_EQ(M().GetFitsplineVarraySize(), 0);
    EXPECT_EQ(Net().GetCLineSize(), 2u);
    EXPECT_EQ(E().m_undo.GetUndoDepth(), 2);
}

namespace {

// The sample design opened through the system manager into the design window's document.
class SampleTools : public ::testing::Test {
protected:
    static std::string SamplePath() { return std::string(CORVANE_SOURCE_DIR) + "/samples/bear.wy"; }
    // A manager made afresh before this test's home, so that its work folder lies outside it and
    // outside any earlier test's home that is gone; it stays for the tests after this one.
    static CSysManager* FreshManager() {
        delete CSysManager::GetInstance();
        return CSysManager::GetInstance();
    }
    CSysManager* sys = FreshManager();
    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    viewtest::ViewWindow w{false};
};

}  // namespace

TEST_F(SampleTools, ACutLineOfTheBearIsSplitAndJoinedAgainByClicks) {
    if (!std::filesystem::exists(SamplePath())) GTEST_SKIP() << "no sample design in this tree";
    w.doc.Register();
    ASSERT_TRUE(sys->LoadScene(CString(SamplePath()))) << ::testing::PrintToString(prompts.Messages());
    sys->ClearCurFile();
    qorb::ZModel* model = w.doc.GetModel();
    ASSERT_NE(model, nullptr);
    w.view->SetStandardView(0);
    w.view->ZoomToModel();
    qorb::CSeamLine& net = model->GetCutLine();
    const unsigned lines = net.GetCLineSize();
    ASSERT_GE(lines, 2u);
    CScreenProjection proj;
    ASSERT_TRUE(proj.Capture(w.view));
    w.view->m_nToolMode = TOOL_NONE;
    w.view->ToggleToolMode(TOOL_INSERT_CTRLPT);
    // The first plain line whose middle the front view shows takes the point.
    Pnt3 joint;
    for (unsigned i = 0; i < lines && net.GetCLineSize() == lines; ++i) {
        const C3DLine& l = net.GetCLine(i);
        if (l.type != C3DLine::kCuttingLine || l.ipts.size() < 4) continue;
        const unsigned k = l.ipts.size() / 2;
        const Pnt3 p = (l.ipts[k - 1] + l.ipts[k]) * 0.5;
        double x = 0, y = 0, d = 0;
        if (!proj.Project(p, x, y, d)) continue;
        const int face = w.view->GetEditEngine().PickModelFace(CPoint(int(x), int(y)), true, 0.001);
        if (face != l.ifs[k - 1]) continue;
        w.Click(Qt::LeftButton, QPoint(int(std::lround(x)), int(std::lround(y))));
        joint = net.GetCLine(net.GetCLineSize() - 1).cpt[0];
    }
    ASSERT_EQ(net.GetCLineSize(), lines + 1);
    CModelEditEngine& E = w.view->GetEditEngine();
    EXPECT_EQ(E.m_undo.GetUndoDepth(), 1);

    w.view->m_nToolMode = TOOL_NONE;
    w.view->ToggleToolMode(TOOL_DELETE_CTRLPT);
    double x = 0, y = 0, d = 0;
    ASSERT_TRUE(proj.Project(joint, x, y, d));
    w.Click(Qt::LeftButton, QPoint(int(std::lround(x)), int(std::lround(y))));
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_EQ(net.GetCLineSize(), lines);
    EXPECT_EQ(E.m_undo.GetUndoDepth(), 2);
    E.UnDo();
    E.UnDo();
    EXPECT_EQ(net.GetCLineSize(), lines);
}

TEST_F(LineEditTools, AClickOnACrossingPutsThePointIntoEachLineThere) {
    const At a0 = Surface(-0.6, -0.3, 1), a1 = Surface(0.6, 0.35, 1), b0 = Surface(-0.6, 0.3, 1),
             b1 = Surface(0.6, -0.35, 1);
    // With no line selected both lines split at the crossing; with the second selected only it does.
    for (bool selectSecond : {false, true}) {
        SCOPED_TRACE(selectSecond ? "second selected" : "none selected");
        Net().Clear();
        Pending().cutlines.Clear();
        const int first = AddLine(a0, a1), second = AddLine(b0, b1);
        Net().MakeLineLinks(true, true);
        ASSERT_EQ(Net().GetCLine(unsigned(first)).interp.size(), 1u);
        const Pnt3 X = Net().GetCLine(unsigned(first)).interp[0];
        const C3DLine firstLine = Net().GetCLine(unsigned(first));
        const std::vector<int> ids = Ids();
        const int depth = E().m_undo.GetUndoDepth();
        Tool(TOOL_INSERT_CTRLPT);
        if (selectSecond) E().m_selCLines.push_back(second);
        w.Mouse(QEvent::MouseMove, Qt::NoButton, Q(Screen(X)));
        w.Click(Qt::LeftButton, Q(Screen(X)));
        ASSERT_EQ(Net().GetCLineSize(), selectSecond ? 3u : 4u);
        EXPECT_EQ(E().m_undo.GetUndoDepth(), depth + 1);
        // Every new line has an end at the crossing.
        int atCrossing = 0;
        for (const C3DLine& l : Net().clines)
            atCrossing += (l.cpt[0] - X).GetLength() < 1e-6 || (l.cpt[1] - X).GetLength() < 1e-6;
        EXPECT_EQ(atCrossing, selectSecond ? 2 : 4);
        if (selectSecond) {
            // The first line keeps its id and its path.
            ASSERT_GE(IndexOf(firstLine.id), 0);
            const C3DLine& kept = Net().GetCLine(unsigned(IndexOf(firstLine.id)));
            EXPECT_TRUE(IsSamePnt3(kept.cpt[0], firstLine.cpt[0]) && IsSamePnt3(kept.cpt[1], firstLine.cpt[1]));
            EXPECT_EQ(kept.ipts.size(), firstLine.ipts.size());
        }
        Shot(selectSecond ? "insert-at-crossing-selected" : "insert-at-crossing");
        // One undo gives both lines back.
        E().UnDo();
        EXPECT_EQ(Ids(), ids);
    }
}

TEST_F(LineEditTools, TheFrameShowsWhatTheToolsLeft) {
    CModelView& v = *w.view;
    v.m_bShowRuler = false;
    v.m_Colors.crBackground = RGB(0, 0, 0);
    v.m_Colors.crModel = RGB(200, 200, 200);
    v.SetRenderMode(1);
    const COLORREF c = v.m_Colors.crDrawLine.empty() ? RGB(255, 0, 0) : v.m_Colors.crDrawLine[0];
    const std::uint32_t line = std::uint32_t(GetRValue(c)) << 16 | std::uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    auto shows = [&](const std::vector<std::uint8_t>& px, CPoint at, int r) {
        int n = 0;
        const int W = v.GetGL().Width(), H = v.GetGL().Height();
        for (int y = std::max(0, at.y - r); y <= std::min(H - 1, at.y + r); ++y)
            for (int x = std::max(0, at.x - r); x <= std::min(W - 1, at.x + r); ++x) {
                const std::uint8_t* p = &px[(size_t(y) * W + size_t(x)) * 4];
                n += std::abs(p[0] - int(line >> 16)) <= 40 && std::abs(p[1] - int((line >> 8) & 0xFF)) <= 40 &&
                     std::abs(p[2] - int(line & 0xFF)) <= 40;
            }
        return n;
    };

    // The joint of a bend deleted by a click: the line no longer passes the joint, the straight one shows.
    const At a = Surface(-0.7, 0.1, 1), j = Surface(0, 0.5, 1), b = Surface(0.7, 0.1, 1);
    AddLine(a, j);
    AddLine(j, b);
    Net().MakeLineLinks(true, true);
    auto px = viewtest::RenderAndRead(v, "delete-joint-before");
    EXPECT_GT(shows(px, Screen(j.p), 3), 0);
    Tool(TOOL_DELETE_CTRLPT);
    w.Click(Qt::LeftButton, Q(Screen(j.p)));
    ASSERT_EQ(Net().GetCLineSize(), 1u);
    px = viewtest::RenderAndRead(v, "delete-joint-after");
    EXPECT_EQ(shows(px, Screen(j.p), 3), 0);
    EXPECT_GT(shows(px, Screen(Middle(0).p), 3), 0);

    // A line end moved off the model: the line runs on to the outline along the row of the target.
    Net().Clear();
    const At A = Surface(-0.4, 0, 1), B = Surface(0.2, -0.4, 1);
    AddLine(A, B);
    const CPoint pa = Screen(A.p);
    int outline = pa.x;
    while (E().PickModelFace(CPoint(outline + 1, pa.y), true, 0.001) >= 0) ++outline;
    E().m_selCtrlPtIds.clear();
    E().m_selCtrlPtIds.push_back(1);
    cvector<int> lines;
    bool flag = false;
    ASSERT_TRUE(E().MoveCtrlPt(CPoint(outline + 20, pa.y), false, Pnt3(), -1, lines, flag));
    px = viewtest::RenderAndRead(v, "move-end-off-model");
    EXPECT_EQ(shows(px, Screen(B.p), 3), 0);
    EXPECT_GT(shows(px, CPoint((pa.x + outline) / 2, pa.y), 3), 0);
    EXPECT_GT(shows(px, CPoint(outline - 6, pa.y), 3), 0);
}

TEST_F(LineEditTools, ANeckCurveCrossingThePickedLineKeepsItsShapeWithoutAMessage) {
    // The picker takes a symmetry line first, so the click picks the plain line at the crossing.
    const int plain = AddLine(Surface(-0.6, 0.05, 1), Surface(0.6, 0.05, 1));
    Net().GetCLine(unsigned(plain)).symLine = true;
    const int s = AddSpline({Surface(0.02, -0.5, 1), Surface(0.1, 0.4, 1), Surface(0.02, 0.7, 1)});
    M().GetOneFitSpline(s).SetName("neck_line");
    Net().MakeLineLinks(true, true);
    ASSERT_EQ(Net().GetCLine(unsigned(plain)).interp.size(), 1u);
    const Pnt3 X = Net().GetCLine(unsigned(plain)).interp[0];
    const C3DSpline neck = Spline(s);
    Tool(TOOL_INSERT_CTRLPT);
    prompts.Clear();
    w.Mouse(QEvent::MouseMove, Qt::NoButton, Q(Screen(X)));
    w.Click(Qt::LeftButton, Q(Screen(X)));
    // The plain line took the point; the neck curve, only crossing it there, is left as it was.
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_EQ(Net().GetCLineSize(), neck.m_ClineIds.size() + 2);
    EXPECT_EQ(Spline(s).GetCtrlPtCount(), neck.GetCtrlPtCount());
    EXPECT_EQ(V(Spline(s).m_ClineIds), V(neck.m_ClineIds));
    EXPECT_EQ(E().m_undo.GetUndoDepth(), 1);
}
