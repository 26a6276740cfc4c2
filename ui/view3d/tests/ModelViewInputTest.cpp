// The 3D view's tool modes driven through a real window: tool commands, prompts, cursors, right clicks,
// Enter, Esc, double clicks, Alt navigation and F2.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>

#include "model/ZModel.h"
#include "platform/Resources.h"
#include "ViewWindow.h"

using viewtest::ViewWindow;

namespace {

// The prompt expected whenever no tool is active. Several modes in the table below also show it
// while they are active, so the prompt alone does not prove that a tool was left.
constexpr const char* kReady = "准备";

// Copies the text into a std::string, so that the gtest comparisons with a const char* compare
// characters and not pointers.
std::string Str(const CString& s) { return s.GetString(); }

// Loads a tool cursor from the resource module and not from the system set. The tests compare the
// returned handle with ::GetCursor(), so they rely on a repeated load of one id giving the same
// handle.
HCURSOR ToolCursor(unsigned id) {
    return ::LoadCursor(platform::FindResourceModule("lumvane"), MAKEINTRESOURCE(id));
}

// Members are built in the order written and destroyed in reverse. The scoped home is therefore in
// place before the window exists and outlives it, and v can bind to the view that w already holds.
// Keep this order when adding members.
class ModelViewInput : public ::testing::Test {
protected:
    corvane::testing::ScopedHome home;
    ViewWindow w;
    CModelView& v = *w.view;
};

// One tool as it looks right after its command: the mode number, the status bar text and the
// cursor id.
struct ToolRow {
    int mode;
    const char* prompt;
    unsigned cursor;  // 0: the standard arrow
};

} // namespace

// Gives each command twice. The first must enter the mode with its prompt and cursor, the second
// must return to TOOL_NONE with the idle prompt and the arrow, which also makes every row start
// from the idle state.
TEST_F(ModelViewInput, ToolCommandGivenTwiceLeavesTheToolWithPromptAndCursor) {
    const ToolRow rows[] = {
        {1, "点击物体表面绘制线的第一个端点，或者右击结束绘制线的操作。", 107},
        {3, "选中两根相连的线将它们合并为一根曲线，或者右击结束操作。", 225},
        {4, "选择缝合线并测量线的长度，或者右击结束操作。", 0},
        {7, "左击一个面片测量该面片的面积，或者右击结束操作。", 0},
        {9, "在一根线上左击确定第一个测量点，或者右击结束操作。", 0},
        {12, "点击物体表面绘制曲线的第一个端点，或者右击结束绘制曲线的操作。", 107},
        {15, "左击选中线上的一个顶点并将它删除，或者右击结束操作。", 105},
        {16, "在一根线上左击插入一个控制顶点，或者右击结束操作。", 102},
        {18, "左击选中线上的一个顶点，将该线打断为两根线，或者右击结束操作。", 106},
        {20, "在纸样的边界上点击绘制点位，或者右击结束操作。", 0},
        {21, "左击在面片上设置布纹线的第一个顶点，或者右击结束操作。", 107},
        {23, "左击在面片上绘制点，或者右击结束操作。", 0},
        {25, "左击并按住左键在三维面片上绘制自由线，或者右击结束操作。", 107},
        {27, kReady, 0},
        {28, kReady, 0},
        {29, kReady, 0},
        {31, kReady, 109},
        {32, kReady, 320},
        {33, kReady, 112},
        {34, "左击确定量尺的第一个的测量点，或者右击结束操作。", 0},
        {35, "请点击选中线的端点位于其上的线，设置基准点。", 0},
        {37, "左击物体的表面设置切割面的第一个点，或者右击结束操作。", 255},
        {43, kReady, 0},
        {44, kReady, 0},
        {45, kReady, 0},
        {52, kReady, 298},
    };
    const HCURSOR arrow = ::LoadCursor(nullptr, IDC_ARROW);
    for (const ToolRow& r : rows) {
        SCOPED_TRACE(r.mode);
        v.ToggleToolMode(r.mode);
        EXPECT_EQ(v.GetToolMode(), r.mode);
        EXPECT_EQ(Str(w.Prompt()), r.prompt);
        EXPECT_EQ(v.GetCurCursorId(), r.cursor);
        // The cursor shown is the resource of that id (298 is one of ours).
        const HCURSOR expected = r.cursor ? ToolCursor(r.cursor) : arrow;
        // A cursor that fails to load is null. Stopping here keeps the next check from passing
        // because both handles are null.
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(::GetCursor(), expected);
        v.ToggleToolMode(r.mode);
        EXPECT_EQ(v.GetToolMode(), TOOL_NONE);
        EXPECT_EQ(Str(w.Prompt()), kReady);
        EXPECT_EQ(::GetCursor(), arrow);
    }
    // Another tool's command switches straight over.
    v.ToggleToolMode(1);
    // The toggle leaves a tool only when the same mode is given again. Here mode 1 is active and
    // 12 arrives, so the result is 12 and not TOOL_NONE.
    v.ToggleToolMode(12);
    EXPECT_EQ(v.GetToolMode(), 12);
}

// Writes the state fields directly instead of clicking through the tools, so that states which are
// awkward to reach by mouse can be checked too. Mode 9 shows the dependence best: p1 alone asks
// for the second point, p1 with p2 offers to drop the last one, and p2 without p1 falls back to
// the idle prompt.
TEST_F(ModelViewInput, PromptFollowsTheToolsState) {
    struct Row {
        int mode;
        bool firstPoint, grainFirst, p1, p2;
        // Read here by the ruler, mode 34: 1 asks for the second point, while 2 and the out of
        // range -1 both give the idle prompt.
        int clicks;
        const char* prompt;
    } rows[] = {
        {1, false, false, false, false, 0, "点击另外一点绘制线的第二个端点，或者右击结束绘制线的操作。"},
        {12, false, false, false, false, 0, "点击继续绘制曲线的控制点，或者右击结束绘制曲线的操作。"},
        {37, false, false, false, false, 0, "左击物体的表面设置切割面的第二个点，或者右击取消操作。"},
        {21, true, true, false, false, 0, "左击在面片上设置布纹线的第二个顶点，或者右击结束操作。"},
        {9, true, false, true, false, 0, "在同一根线上左击确定第二个测量点，或者右击取消操作。"},
        {9, true, false, true, true, 0, "在一根线上左击确定第一个测量点，或者右击取消前一个糙。"},
        {9, true, false, false, true, 0, kReady},
        {34, true, false, false, false, 1, "左击确定量尺的第二个测量点，或者右击取消测量。"},
        {34, true, false, false, false, 2, kReady},
        {34, true, false, false, false, -1, kReady},
        {10, true, false, false, false, 0, "点击按钮[展开纸样]，将选中的面片展开为二维纸样，或者右击取消操作。"},
        {-1, true, false, false, false, 0, kReady},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.prompt);
        // One view serves all rows, so every field is written for every row. A flag left over from
        // the row before could otherwise choose the prompt.
        v.m_nToolMode = r.mode;
        v.m_bFirstPoint = r.firstPoint;
        v.m_bGrainFirstPt = r.grainFirst;
        v.m_bMeasureP1 = r.p1;
        v.m_bMeasureP2 = r.p2;
        v.m_nClickCount = r.clicks;
        // A move over the pane writes the prompt.
        w.Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(320, 240));
        EXPECT_EQ(Str(w.Prompt()), r.prompt);
    }
    // After all those prompts the pane must still have its stretch style and its width of 60:
    // writing text must not change the layout of the bar.
    UINT id = 0, style = 0;
    int width = 0;
    w.bar.GetPaneInfo(0, id, style, width);
    EXPECT_EQ(style, SBPS_STRETCH);
    EXPECT_EQ(width, 60);
}

// Each row fixes the keys, the mode and two flags and reads the cursor id. Alt comes before the
// tool: mode 1 gives 107 by itself, but 0 with Alt, 109 with Alt and left, 320 with Alt and right
// and 112 with both. Without Alt, texture picking gives 115 in modes 3, 37 and -1, yet modes 15
// and 1 keep their own 105 and 107.
TEST_F(ModelViewInput, CursorRulesInTheirOrder) {
    struct Row {
        bool alt, left, right;
        int mode;
        bool texturePick, lButton;
        unsigned cursor;
    } rows[] = {
        {true, false, false, 1, false, false, 0},     {true, true, false, 1, false, false, 109},
        {true, false, true, 1, false, false, 320},    {true, true, true, 1, false, false, 112},
        {false, false, false, 15, true, false, 105},  {false, false, false, 1, true, false, 107},
        {false, false, false, 3, true, false, 115},   {false, false, false, 37, true, false, 115},
        {false, false, false, -1, true, false, 115},  {false, false, false, 27, false, true, 112},
        {false, false, false, 28, false, true, 320},  {false, false, false, 29, false, true, 108},
        {false, false, false, 27, false, false, 0},   {false, false, false, 38, false, false, 110},
        {false, false, false, 52, false, false, 298}, {false, false, false, 10, false, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.mode << " alt " << r.alt << " cursor " << r.cursor);
        // The key state is set through static calls and does not belong to the view. The last row
        // has Alt and both buttons up, so the loop ends with nothing held; keep such a row at the
        // end.
        platform::KeyState::SetKey(VK_MENU, r.alt);
        platform::KeyState::SetButton(VK_LBUTTON, r.left);
        platform::KeyState::SetButton(VK_RBUTTON, r.right);
        v.m_nToolMode = r.mode;
        v.m_bTexturePickMode = r.texturePick;
        // This is the view's own button flag, separate from the key state above. Modes 27, 28 and
        // 29 change their cursor by it: mode 27 gives 112 while it is set and 0 while it is not.
        v.SetLButtonDown(r.lButton);
        EXPECT_EQ(v.GetCurCursorId(), r.cursor);
    }
}

// Walks the tools that keep intermediate state. A right click undoes the latest stage first, and
// the tool is left once nothing remains to undo.
TEST_F(ModelViewInput, RightClicksStepBackThenLeave) {
    const QPoint at(320, 240);
    // A line with its first point placed: the first right click drops it, the second leaves the tool.
    for (int mode : {1, 12}) {
        SCOPED_TRACE(mode);
        v.ToggleToolMode(mode);
        // False means that the first point is already placed and the tool waits for the next one.
        // The right click must set it back to true without leaving the mode.
        v.m_bFirstPoint = false;
        w.Click(Qt::RightButton, at);
        EXPECT_EQ(v.GetToolMode(), mode);
        EXPECT_TRUE(v.m_bFirstPoint);
        // The text in the bar must agree with what the view reports for its new state, and it must
        // not be the idle prompt, since the tool is still active.
        EXPECT_EQ(Str(w.Prompt()), Str(v.GetStatusMsg()));
        EXPECT_NE(Str(w.Prompt()), kReady);
        w.Click(Qt::RightButton, at);
        EXPECT_EQ(v.GetToolMode(), TOOL_NONE);
        EXPECT_EQ(Str(w.Prompt()), kReady);
    }

    // Merge: a selection goes first.
    v.ToggleToolMode(3);
    // The selected lines, the selected points and the counter describe one selection and must be
    // dropped together. A counter left at 1 would disagree with the empty lists.
    v.m_EditEngine.m_selCLines.push_back(0);
    v.m_EditEngine.m_selCtrlPtIds.push_back(1);
    v.m_nMergeLineCount = 1;
    w.Click(Qt::RightButton, at);
    EXPECT_EQ(v.GetToolMode(), 3);
    EXPECT_TRUE(v.m_EditEngine.m_selCLines.empty());
    EXPECT_TRUE(v.m_EditEngine.m_selCtrlPtIds.empty());
    EXPECT_EQ(v.m_nMergeLineCount, 0);
    w.Click(Qt::RightButton, at);
    EXPECT_EQ(v.GetToolMode(), TOOL_NONE);

    // The grain line goes back to the waiting patch, which a further right click leaves.
    v.ToggleToolMode(21);
    v.m_bGrainFirstPt = true;
    w.Click(Qt::RightButton, at);
    // This tool does not step back to TOOL_NONE. It returns to the unwrap mode, whose prompt is
    // the one expected for mode 10 in the prompt table, and it takes a second click to become
    // idle.
    EXPECT_EQ(v.GetToolMode(), TOOL_UNWRAP);
    EXPECT_FALSE(v.m_bGrainFirstPt);
    EXPECT_EQ(Str(w.Prompt()), "点击按钮[展开纸样]，将选中的面片展开为二维纸样，或者右击取消操作。");
    w.Click(Qt::RightButton, at);
    EXPECT_EQ(v.GetToolMode(), TOOL_NONE);

    // Partial length: result -> first point -> nothing -> leave.
    v.ToggleToolMode(9);
    v.m_bMeasureP1 = v.m_bMeasureP2 = true;
    // The result text belongs to the second point, so it has to be emptied when that point is
    // dropped, while the first point stays.
    v.m_strLengthText = "12.00";
    w.Click(Qt::RightButton, at);
    EXPECT_TRUE(v.m_bMeasureP1);
    EXPECT_FALSE(v.m_bMeasureP2);
    EXPECT_TRUE(v.m_strLengthText.IsEmpty());
    w.Click(Qt::RightButton, at);
    EXPECT_FALSE(v.m_bMeasureP1);
    EXPECT_EQ(v.GetToolMode(), 9);
    w.Click(Qt::RightButton, at);
    EXPECT_EQ(v.GetToolMode(), TOOL_NONE);

    // Ruler: 2 -> 1 -> 0 -> leave.
    v.ToggleToolMode(34);
    // The click count and the two point flags are set by hand to a finished measurement. Each step
    // back must lower the count and clear the matching flag: 2 with both points, 1 with the first,
    // 0 with none.
    v.m_nClickCount = 2;
    v.m_bMeasureP1 = v.m_bMeasureP2 = true;
    w.Click(Qt::RightButton, at);
    EXPECT_EQ(v.m_nClickCount, 1);
    EXPECT_FALSE(v.m_bMeasureP2);
    EXPECT_TRUE(v.m_bMeasureP1);
    w.Click(Qt::RightButton, at);
    EXPECT_EQ(v.m_nClickCount, 0);
    EXPECT_FALSE(v.m_bMeasureP1);
    EXPECT_EQ(v.GetToolMode(), 34);
    w.Click(Qt::RightButton, at);
    EXPECT_EQ(v.GetToolMode(), TOOL_NONE);

    // Line length with Alt held: the click navigates and the tool stays.
    v.ToggleToolMode(4);
    v.m_EditEngine.m_selCLines.push_back(0);
    // Alt is sent as a key event of its own and also as a modifier of the click, as a real
    // keyboard and mouse would deliver it. It is released before the next click, which must count
    // as a plain one.
    w.Key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    w.Click(Qt::RightButton, at, Qt::AltModifier);
    w.Key(QEvent::KeyRelease, Qt::Key_Alt);
    EXPECT_EQ(v.GetToolMode(), 4);
    // Unlike the merge tool, this one drops its selection and leaves in the same click.
    w.Click(Qt::RightButton, at);
    EXPECT_EQ(v.GetToolMode(), TOOL_NONE);
    EXPECT_TRUE(v.m_EditEngine.m_selCLines.empty());

    // The model transforms leave on the release.
    v.ToggleToolMode(43);
    // Press and release are sent separately to show which of them ends the mode. After the press
    // the mode must still be 43.
    w.Mouse(QEvent::MouseButtonPress, Qt::RightButton, at, Qt::RightButton);
    EXPECT_EQ(v.GetToolMode(), 43);
    w.Mouse(QEvent::MouseButtonRelease, Qt::RightButton, at);
    EXPECT_EQ(v.GetToolMode(), TOOL_NONE);
}

// Sets several selections at once and removes them with one click per level: mark, arrow, notch,
// pencil line, piece. After each click the next level must be untouched, which fixes the order as
// well as the result.
TEST_F(ModelViewInput, IdleRightClickDropsTheMostSpecificSelectionFirst) {
    const QPoint at(100, 100);
    qorb::ZModel* model = w.doc.GetModel();
    DocState& s = w.doc.State();
    s.m_nSelMark = 2;
    v.m_nArrowIndex = 1;
    v.m_nSelNotch = 3;
    s.m_nSelPencilLine = 4;
    v.m_nSelPiece = 0;
    model->SetSelUnwrappedMeshIdx(0);
    // The model keeps a current piece index and also a list of selected pieces. Both are filled
    // because the last click has to clear both.
    model->AddSelUnwrappedMeshIdx(0);
    v.m_EditEngine.m_selCLines.push_back(0);
    v.m_EditEngine.m_bSnapOnCrossing = true;

    w.Click(Qt::RightButton, at);
    EXPECT_EQ(s.m_nSelMark, -1);
    EXPECT_EQ(v.m_nArrowIndex, 1);
    // The selected lines and the snap on a crossing are no level of their own. They go with the
    // first click, together with the mark.
    EXPECT_TRUE(v.m_EditEngine.m_selCLines.empty());
    EXPECT_FALSE(v.m_EditEngine.m_bSnapOnCrossing);
    w.Click(Qt::RightButton, at);
    EXPECT_EQ(v.m_nArrowIndex, -1);
    EXPECT_EQ(v.m_nSelNotch, 3);
    w.Click(Qt::RightButton, at);
    EXPECT_EQ(v.m_nSelNotch, -1);
    EXPECT_EQ(s.m_nSelPencilLine, 4);
    w.Click(Qt::RightButton, at);
    EXPECT_EQ(s.m_nSelPencilLine, -1);
    EXPECT_EQ(v.m_nSelPiece, 0);
    w.Click(Qt::RightButton, at);
    EXPECT_EQ(v.m_nSelPiece, -1);
    EXPECT_EQ(model->GetSelUnwrappedMeshIdx(), -1);
    EXPECT_TRUE(model->GetSelUnwrappedMeshIdxArr().empty());
    EXPECT_EQ(v.GetToolMode(), TOOL_NONE);
}

// Repeats the first two steps of the right click test with the Enter key: the placed point goes
// first, then the tool.
TEST_F(ModelViewInput, EnterActsAsARightClick) {
    for (int mode : {1, 12}) {
        SCOPED_TRACE(mode);
        v.ToggleToolMode(mode);
        v.m_bFirstPoint = false;
        w.Press(Qt::Key_Return);
        // Runs the events still queued, so that work the key press has posted is done before the
        // state is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(v.GetToolMode(), mode);
        EXPECT_TRUE(v.m_bFirstPoint);
        w.Press(Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(v.GetToolMode(), TOOL_NONE);
    }
}

// Esc leaves in one press whatever stage the tool has reached, where a right click goes back step
// by step.
TEST_F(ModelViewInput, EscAlwaysLeavesTheTool) {
    for (int mode : {1, 3, 4, 7, 9, 10, 12, 15, 16, 18, 20, 21, 23, 25, 27, 28, 29, 31, 32, 33, 34, 35, 37, 38, 39,
                     43, 44, 45, 52}) {
        SCOPED_TRACE(mode);
        v.ToggleToolMode(mode);
        // Fields of different tools are spoiled together for every mode, so the reset must not
        // depend on which tool is active. Since each pass ends in TOOL_NONE, the next toggle
        // enters its mode.
        v.m_bFirstPoint = false;
        v.m_nClickCount = 2;
        v.m_nSelNotch = 5;
        v.m_bGrainFirstPt = true;
        w.Press(Qt::Key_Escape);
        EXPECT_EQ(v.GetToolMode(), TOOL_NONE);
        EXPECT_TRUE(v.m_bFirstPoint);
        EXPECT_EQ(v.m_nClickCount, 0);
        EXPECT_EQ(v.m_nSelNotch, -1);
        EXPECT_FALSE(v.m_bGrainFirstPt);
        EXPECT_EQ(Str(w.Prompt()), kReady);
        EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_ARROW));
    }
}

// The double click message stands in for a second press. It must neither move the stored press
// point nor take the capture, so the point stays at (100, 120) although the second press is at
// (300, 200).
TEST_F(ModelViewInput, TheSecondPressOfADoubleClickReachesNoTool) {
    v.ToggleToolMode(1);
    w.Click(Qt::LeftButton, QPoint(100, 120));
    EXPECT_EQ(v.m_ptLButtonDown, CPoint(100, 120));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    w.Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(300, 200), Qt::LeftButton);
    EXPECT_EQ(v.m_ptLButtonDown, CPoint(100, 120));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // This release has no accepted press before it and must change nothing either.
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(300, 200));
    EXPECT_EQ(v.m_ptLButtonDown, CPoint(100, 120));
    EXPECT_TRUE(v.m_bFirstPoint);
    EXPECT_EQ(v.GetToolMode(), 1);
}

// With Alt held, the left button turns the view while the active tool keeps its mode and its
// state.
TEST_F(ModelViewInput, AltClickNavigatesInsteadOfReachingTheTool) {
    v.ToggleToolMode(1);
    const qorb::MatX4 before = v.GetNavigationNode().GetGlobalMatrix();
    w.Key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(200, 200), Qt::LeftButton, Qt::AltModifier);
    // Operation 0 is the one that mode 31 starts with the plain left button, and the cursor 109 is
    // the same as well.
    EXPECT_EQ(v.GetMouseOp(), 0);
    EXPECT_EQ(v.GetCurCursorId(), 109u);
    // The capture keeps the drag coming to this view if the pointer leaves it. It must be given
    // back on release, which is checked below.
    EXPECT_EQ(CWnd::GetCapture(), static_cast<CWnd*>(&v));
    w.Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(260, 230), Qt::LeftButton, Qt::AltModifier);
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(260, 230), Qt::NoButton, Qt::AltModifier);
    w.Key(QEvent::KeyRelease, Qt::Key_Alt);
    const qorb::MatX4 after = v.GetNavigationNode().GetGlobalMatrix();
    bool turned = false;
    // One differing element among the 16 is enough. The tolerance of 1e-9 keeps rounding noise
    // from counting as a turn.
    for (int i = 0; i < 16; ++i) turned = turned || std::abs(after.m[i] - before.m[i]) > 1e-9;
    EXPECT_TRUE(turned);
    EXPECT_EQ(v.GetToolMode(), 1);
    EXPECT_TRUE(v.m_bFirstPoint);
    EXPECT_EQ(v.GetMouseOp(), -1);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);

    // The middle button with Alt zooms through the same handlers.
    const double size = v.GetViewSize();
    w.Key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    w.Mouse(QEvent::MouseButtonPress, Qt::MiddleButton, QPoint(200, 200), Qt::MiddleButton, Qt::AltModifier);
    w.Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(240, 200), Qt::MiddleButton, Qt::AltModifier);
    w.Mouse(QEvent::MouseButtonRelease, Qt::MiddleButton, QPoint(240, 200), Qt::NoButton, Qt::AltModifier);
    w.Key(QEvent::KeyRelease, Qt::Key_Alt);
    // The drag of 40 pixels to the right, from x 200 to 240, takes exactly 40 off the view size.
    EXPECT_EQ(v.GetViewSize(), size - 40);
    EXPECT_EQ(v.GetToolMode(), 1);
}

// The same wheel event is sent to an inactive and then to an active pane. The click between them
// is what makes the second one count.
TEST_F(ModelViewInput, AClickMakesThePaneActiveAndTheWheelZoomsOnlyTheActivePane) {
    w.frame.SetActiveView(nullptr);
    ASSERT_FALSE(v.IsActive());
    const double size = v.GetViewSize();
    // The angle delta of 120 is one wheel notch. sendEvent delivers at once and does not take
    // ownership, so the event can live on the stack and be sent twice.
    QWheelEvent wheel(QPointF(320, 240), w.Widget()->mapToGlobal(QPointF(320, 240)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.Widget(), &wheel);
    EXPECT_EQ(v.GetViewSize(), size);
    w.Click(Qt::LeftButton, QPoint(320, 240));
    EXPECT_TRUE(v.IsActive());
    EXPECT_EQ(w.frame.GetActiveView(), static_cast<CView*>(&v));
    QApplication::sendEvent(w.Widget(), &wheel);
    // A smaller view size means that the view has come closer.
    EXPECT_LT(v.GetViewSize(), size);
}

// While F2 is held the view's link command asks the network to link the open ends it shows; without
// open ends it asks nothing. (The design window keeps the command disabled.)
TEST_F(ModelViewInput, HoldingF2ShowsTheOpenEndsAndTheLinkCommandTakesThem) {
    qorb::CSeamLine& net = w.doc.GetModel()->GetCutLine();
    qorb::C3DLine line;
    line.type = 0;
    // The line is joined to nothing, so both of its ends, 0 and 1, are open.
    line.Setcpt(qorb::Pnt3(0, 0, 0), 0);
    line.Setcpt(qorb::Pnt3(40, 0, 0), 1);
    net.AddCLine(line);
    // The command is handled even before F2 is pressed, but with no open ends listed it must not
    // set the request.
    ASSERT_TRUE(w.view->OnCmdMsg(33078, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(net.linkOpenEnds);
    w.Key(QEvent::KeyPress, Qt::Key_F2);
    ASSERT_EQ(net.unlinkedCpts.size(), 2u);
    EXPECT_EQ(net.unlinkedCpts[0].w[0], 0);
    EXPECT_EQ(net.unlinkedCpts[0].w[1], 0);
    EXPECT_EQ(net.unlinkedCpts[1].w[1], 1);
    ASSERT_TRUE(w.view->OnCmdMsg(33078, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(net.linkOpenEnds);
    w.Key(QEvent::KeyRelease, Qt::Key_F2);
    // The list lives only as long as the key is held; the release empties it.
    EXPECT_TRUE(net.unlinkedCpts.empty());
}

TEST_F(ModelViewInput, ShiftIsTrackedAndWithoutADesignClicksDoNothing) {
    w.Key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_TRUE(v.m_bShiftDown);
    w.Key(QEvent::KeyRelease, Qt::Key_Shift);
    EXPECT_FALSE(v.m_bShiftDown);

    CString a, b;
    // From here on the document has no model. Tool commands still switch the mode, but a press
    // takes no capture and sets no button flag, and a right click does not even leave the tool.
    w.doc.ClearScene(a, b);
    ASSERT_EQ(w.doc.GetModel(), nullptr);
    v.ToggleToolMode(1);
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(50, 60), Qt::LeftButton);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_FALSE(v.IsLButtonDown());
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(50, 60));
    w.Click(Qt::RightButton, QPoint(50, 60));
    EXPECT_EQ(v.GetToolMode(), 1);
}

// The step is recorded on release, so holding the key down yields one undo step however many
// presses arrive.
TEST_F(ModelViewInput, ReleasingAnArrowKeyWithASelectedMarkRecordsOneMarkStep) {
    qorb::ZModel* model = w.doc.GetModel();
    CModelEditEngine& e = v.GetEditEngine();
    // Without a selected mark the keys record nothing.
    w.Press(Qt::Key_Left);
    EXPECT_EQ(e.m_undo.GetUndoDepth(), 0);

    model->SetSelUnwrappedMeshIdx(0);
    // A mark is found through the current piece and the index of the mark in it, so both are set
    // before the keys are sent.
    w.doc.State().m_nSelMark = 0;
    w.Key(QEvent::KeyPress, Qt::Key_Up);
    // A second press without a release between, as a held key produces. The undo depth must still
    // be 0 afterwards.
    w.Key(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, 0, 0, true);
    EXPECT_EQ(e.m_undo.GetUndoDepth(), 0);
    w.Key(QEvent::KeyRelease, Qt::Key_Up);
    ASSERT_EQ(e.m_undo.GetUndoDepth(), 1);
    const qorb::cvector<int> codes = e.m_undo.GetStepCodes(e.m_undo.GetCurrentStep());
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0], 17);
    EXPECT_EQ(w.doc.modifyCount, 1);
    // The backups taken for the move belong to the recorded step; any left here would leak into
    // the next one.
    EXPECT_TRUE(w.doc.State().m_Pending.m_MarkBackups.empty());

    // A current piece that names the work slot is no piece: nothing is recorded.
    model->SetSelUnwrappedMeshIdx(model->GetUnwrappedMeshSize() - 1);
    w.Press(Qt::Key_Down);
    EXPECT_EQ(e.m_undo.GetUndoDepth(), 1);
}

// Modes 31, 32 and 33 start operations 0, 1 and 2 without Alt. The first two must change the
// navigation matrix, the third the view size.
TEST_F(ModelViewInput, TheViewToolsNavigateWithTheLeftButtonAlone) {
    struct Row {
        int mode, op;
    };
    for (const Row& row : {Row{31, 0}, Row{32, 1}, Row{33, 2}}) {
        SCOPED_TRACE(row.mode);
        v.ToggleToolMode(row.mode);
        ASSERT_EQ(v.GetToolMode(), row.mode);
        const qorb::MatX4 before = v.GetNavigationNode().GetGlobalMatrix();
        const double size = v.GetViewSize();
        w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(200, 200), Qt::LeftButton);
        EXPECT_EQ(v.GetMouseOp(), row.op);
        w.Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(240, 200), Qt::LeftButton);
        w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(240, 200), Qt::NoButton);
        EXPECT_EQ(v.GetMouseOp(), -1);
        const qorb::MatX4 after = v.GetNavigationNode().GetGlobalMatrix();
        bool changed = false;
        for (int i = 0; i < 16; ++i) changed = changed || std::abs(after.m[i] - before.m[i]) > 1e-9;
        if (row.op == 2) {
            EXPECT_EQ(v.GetViewSize(), size - 40);  // dragged right: closer
        } else {
            EXPECT_TRUE(changed);
        }
        EXPECT_EQ(v.GetToolMode(), row.mode);
        // Toggles the mode off again, so the next row starts from the idle state.
        v.ToggleToolMode(row.mode);
    }
}

// Drags with Ctrl and the right button. Alone they move the image; with the left button added they
// scale it.
TEST_F(ModelViewInput, CtrlAndTheRightButtonMoveAndScaleTheBackgroundImage) {
    w.doc.State().m_bBGImage = true;
    v.m_fBgImageHalfWidth = v.m_fBgImageInitHalfWidth = 100.0f;
    w.Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(200, 200));  // the pointer arrives
    const double x = v.m_dBgImageX, y = v.m_dBgImageY;
    w.Mouse(QEvent::MouseButtonPress, Qt::RightButton, QPoint(200, 200), Qt::RightButton, Qt::ControlModifier);
    w.Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(240, 200), Qt::RightButton, Qt::ControlModifier);
    EXPECT_GT(v.m_dBgImageX, x);
    // The drag is purely horizontal, so y must stay where it was, and moving must not touch the
    // size.
    EXPECT_NEAR(v.m_dBgImageY, y, 1e-9);
    EXPECT_EQ(v.m_fBgImageHalfWidth, 100.0f);
    // With the left button held as well, dragging right makes the image larger, dragging left smaller.
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(240, 200), Qt::RightButton | Qt::LeftButton,
            Qt::ControlModifier);
    w.Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(280, 200), Qt::RightButton | Qt::LeftButton, Qt::ControlModifier);
    const float larger = v.m_fBgImageHalfWidth;
    EXPECT_GT(larger, 100.0f);
    w.Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(200, 200), Qt::RightButton | Qt::LeftButton, Qt::ControlModifier);
    EXPECT_LT(v.m_fBgImageHalfWidth, larger);
    // Shrinking has a floor at one fiftieth of the initial half width, here 100 / 50 = 2.
    EXPECT_GE(v.m_fBgImageHalfWidth, 100.0f / 50);
    // The buttons go up one at a time, and each event names the buttons still held, as Qt reports
    // them.
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(200, 200), Qt::RightButton, Qt::ControlModifier);
    w.Mouse(QEvent::MouseButtonRelease, Qt::RightButton, QPoint(200, 200), Qt::NoButton, Qt::ControlModifier);
}
