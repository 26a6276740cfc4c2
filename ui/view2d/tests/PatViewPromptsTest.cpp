// The 2D view's prompts, cursors and undo availability over the one table of its tool modes, in a
// real window on the sample design with a real status bar.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "PatViewWindow.h"
#include "model/ZModel.h"
#include <QImage>
#include <QPixmap>

#include <cstdlib>

#include "platform/KeyState.h"
#include "platform/Resources.h"
#include "ui/view2d/PatToolModes.h"

using view2dtest::PatViewWindow;

namespace {

#define SKIP_WITHOUT_SAMPLE()                                                                    \
    if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design"

const std::string kReady = "准备";

struct PatViewPrompts : ::testing::Test {
    PatViewWindow w;
    CStatusBar bar;
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
        ASSERT_TRUE(w.Open());
        static const UINT panes[] = {ID_SEPARATOR, 59136};
        ASSERT_TRUE(bar.Create(&w.frame));
        ASSERT_TRUE(bar.SetIndicators(panes, 2));
    }
    std::string Shown() {
        w.view->ShowStatusMsg();
        return bar.GetPaneText(0).GetString();
    }
};

TEST(PatToolModes, EveryModeHasItsPredicateAndNoOther) {
    PatViewWindow w;
    CPatView& v = *w.view;
    std::set<int> modes;
    for (std::size_t i = 0; i < kPatToolModeCount; ++i) {
        const PatToolMode& e = kPatToolModes[i];
        if (i > 0) {
            EXPECT_LT(kPatToolModes[i - 1].mode, e.mode);
        }
        modes.insert(e.mode);
        EXPECT_EQ(FindPatToolMode(e.mode), &e);
        v.toolMode = e.mode;
        for (std::size_t k = 0; k < kPatToolModeCount; ++k) {
            if (!kPatToolModes[k].predicate) continue;
            EXPECT_EQ((v.*kPatToolModes[k].predicate)(), k == i) << e.mode << " by the predicate of "
                                                                 << kPatToolModes[k].mode;
        }
    }
    // Not modes: no entry, no prompt of their own.
    for (int m : {16, 32, 36, 37, 39, 63, -2}) {
        EXPECT_EQ(FindPatToolMode(m), nullptr) << m;
        v.toolMode = m;
        EXPECT_EQ(std::string(v.GetStatusPrompt().GetString()), kReady) << m;
    }
    for (int m = -1; m <= 62; ++m) {
        if (modes.count(m)) continue;
        EXPECT_TRUE(m == 16 || m == 32 || m == 36 || m == 37 || m == 39) << m;
    }
    // The two predicates over several modes.
    for (int m = -1; m <= 62; ++m) {
        v.toolMode = m;
        EXPECT_EQ(v.IsOnMeasurement(), (m >= 8 && m <= 13) || m == 30) << m;
        EXPECT_EQ(v.IsBmpOperator(), m >= 21 && m <= 23) << m;
    }
}

TEST_F(PatViewPrompts, EachModeAndStepShowsItsPrompt) {
    CPatView& v = *w.view;
    using Setup = std::function<void(CPatView&)>;
    auto none = [](CPatView&) {};
    auto points = [](bool a, bool b, bool c) {
        return [=](CPatView& v) {
            v.measurePointSet[0] = a;
            v.measurePointSet[1] = b;
            v.measurePointSet[2] = c;
        };
    };
    const struct {
        int mode;
        Setup setup;
        const char* prompt;
    } rows[] = {
        {-1, none, "准备"},
        {0, none, "选择纸样并移动，或者右击结束操作。"},
        {1, none, "左击绘制曲线的起始点，或者右击结束操作。"},
        {1, [](CPatView& v) { v.drawSpline.AddCtrlPt(qorb::Pnt3(1, 2, 0)); },
         "左击绘制曲线的控制点，或者右击结束操作；按住键Ctrl，再左击弹出对话框设置线的长度。"},
        {2, none, "左击绘制起始点，或者右击结束操作。"},
        {2, [](CPatView& v) { v.drawSpline.AddCtrlPt(qorb::Pnt3(1, 2, 0)); },
         "左击绘制直线的端点，或者右击结束这根线，再次右击结束操作。"},
        {3, none, "在一根线上左击插入一个控制顶点，或者右击结束操作。"},
        {4, none, "在一根线的控制顶点上左击删除该点，或者右击结束操作。"},
        {5, none, "左击选中线上的一个顶点，将该线打断为两根线，或者右击结束操作。"},
        {6, none, "选中两根相连的线将它们合并为一根曲线，或者右击结束操作。"},
        {7, none, "左击并拖动鼠标在纸样上绘制自由线，或者右击结束操作。"},
        {8, points(false, false, false), "左击确定第一个测量点，或者右击结束操作。"},
        {8, points(true, false, false), "左击确定第二个测量点，或者右击取消操作。"},
        {8, points(true, true, false), "左击确定第一个测量点，或者右击取消前一个操作。"},
        {8, points(false, true, false), "准备"},
        {9, points(true, false, false), "左击选择于第一根相连的线并测量两根线的夹角，或者右击取消操作。"},
        {9, points(false, false, false), "左击选择第一根线，或者结束操作。"},
        {9, points(true, true, false), "左击选择第一根线，或者结束操作。"},
        {10, points(false, false, false), "左击确定第一个点，或者右击结束操作。"},
        {10, points(true, true, true), "左击确定第一个点，或者右击结束操作。"},
        {10, points(true, false, false), "左击确定第二个点，或者右击取消操作。"},
        {10, points(true, true, false), "左击确定第三个点，或者右击取消操作。"},
        {10, points(false, true, false), "准备"},
        {11, none, "在一根线上左击确定第一个测量点，或者右击结束操作。"},
        {11, [](CPatView& v) { v.measure.linePointSet[0] = true; },
         "在同一根线上左击确定第二个测量点，或者右击取消操作。"},
        {11, [](CPatView& v) { v.measure.linePointSet[0] = v.measure.linePointSet[1] = true; },
         "在一根线上左击确定第一个测量点，或者右击取消前一个糙。"},
        {11, [](CPatView& v) { v.measure.linePointSet[1] = true; }, "准备"},
        {12, none, "选择一根边界线并测量线的长度，或者右击结束操作。"},
        {13, none, "左击一个纸样测量该纸样的面积，或者右击结束操作。"},
        {14, none, "左击确定文字的输入位置，或者右击结束操作。"},
        {15, none, "左击在纸样上绘制点，或者右击结束操作。"},
        {17, none, "准备"}, {18, none, "准备"}, {19, none, "准备"}, {20, none, "准备"},
        {21, none, "准备"}, {22, none, "准备"}, {23, none, "准备"}, {24, none, "准备"}, {25, none, "准备"},
        {26, [](CPatView& v) { v.pastePending = true; }, "左击确定粘帖的位置，或者右击取消操作。"},
        {26, [](CPatView& v) { v.pasteContinue = true; }, "继续粘帖纸样，或者右击结束操作。"},
        {26, none, "准备"},
        {27, none, "左击确定旋转中心，或者右击结束操作。"},
        {27, [](CPatView& v) { v.SetRotInitFlag(true); }, "按住左键并移动鼠标移动纸样，或者右击结束操作。"},
        {28, none, "准备"}, {29, none, "准备"},
        {30, none, "左击确定量尺的第一个的测量点，或者右击结束操作。"},
        {30, [](CPatView& v) { v.rulerState = 1; }, "左击确定量尺的第二个测量点，或者右击取消测量。"},
        {30, [](CPatView& v) { v.rulerState = 2; }, "准备"},
        {31, none, "准备"}, {33, none, "准备"},
        {34, none, "左击确定第一个基准点，或者右击结束操作。"},
        {34, [](CPatView& v) { v.alignStepSet[0] = true; }, "左击确定第二个基准点，或者右击取消操作。"},
        {35, [](CPatView& v) { v.alignStepSet[0] = v.alignStepSet[1] = true; }, "左击确定第一个基准点，或者右击结束操作。"},
        {35, [](CPatView& v) { v.alignStepSet[1] = true; }, "准备"},
        {38, none, "左击确定布纹线的第一个端点，或者右击结束操作。"},
        {38, [](CPatView& v) { v.grainFirstPending = false; }, "左击确定布纹线的第二个端点，或者右击取消第一个端点"},
        {40, none, "准备"}, {41, none, "准备"}, {42, none, "准备"}, {43, none, "准备"}, {44, none, "准备"},
        {45, none, "准备"},
        {46, none, "左击确定矩形的一个定位点，或者右击结束操作。"},
        {46, [](CPatView& v) { v.rectStarted = true; },
         "左击确定矩形的的大小，或者右击取消操作；按住键Ctrl，再左击弹出对话框设置矩形的大小。"},
        {47, none, "左击确定圆心的位置，或者右击结束操作。"},
        {47, [](CPatView& v) { v.circleStep = true; },
         "左击确定圆的大小，或者右击取消操作；按住键Ctrl，再左击弹出对话框设置圆的半径。"},
        {48, [](CPatView& v) { v.arcFirstSet = true; }, "左击两次确定两个定位点，或者右击结束操作。"},
        {48, [](CPatView& v) { v.arcFirstSet = v.arcSecondSet = true; },
         "左击确定圆弧的大小，或者右击取消操作；按住键Ctrl，再左击弹出对话框设置圆弧的半径。"},
        {49, none, "左击确定荷叶边的定位点，或者右击结束操作。"},
        {50, none, "在纸样的边界上点击绘制点位，或者右击结束操作。"},
        {51, none, "左击在纸样上绘制扣眼，或者右击结束操作。"},
        {52, none, "左击选中相邻纸样上具有缝合关系的边界线，使两根边界线的长度一致。"},
        {53, none, "准备"},
        {54, none, "点击选择纸样边界上的一个控制顶点进行合并调整。"},
        {55, none, "在纸样内左击确定褶裥线的第一个定位点，或者右击结束操作。"},
        {55, [](CPatView& v) { v.pleatFirstPointSet = true; }, "左击确定褶裥线的第二个端点，或者右击取消第一个端点"},
        {56, none, "准备"},
        {57, none, "左击选中纸样上的边界线，将它们设置为缝合边界。"},
        {58, none, "准备"},
        {59, none, "选中一根省线，然后生成省道，或者右击结束操作。"},
        {60, none, "选择一根边界线，然后在该线上插入省褶，或者右击结束操作。"},
        {61, none, "选择一根省线，然后调整该省的角度，或者右击结束操作。"},
        {62, none, "选择一根省线，然后在该省上生成省山，或者右击结束操作。"},
    };
    std::set<int> covered;
    for (const auto& r : rows) {
        v.FreezePatEditing(true, true);
        v.drawPoints.clear();
        v.pasteContinue = v.rectStarted = v.circleStep = v.arcFirstSet = v.arcSecondSet = false;
        v.pleatFirstPointSet = false;
        v.grainFirstPending = true;
        v.alignStepSet[0] = v.alignStepSet[1] = false;
        v.SetRotInitFlag(false);
        v.toolMode = r.mode;
        r.setup(v);
        EXPECT_EQ(Shown(), r.prompt) << "mode " << r.mode;
        covered.insert(r.mode);
    }
    for (std::size_t i = 0; i < kPatToolModeCount; ++i) {
        EXPECT_TRUE(covered.count(kPatToolModes[i].mode)) << kPatToolModes[i].mode;
    }
    // The prompt pane stretches.
    UINT id = 0, style = 0;
    int width = 0;
    bar.GetPaneInfo(0, id, style, width);
    EXPECT_EQ(style, UINT(SBPS_STRETCH));
    EXPECT_EQ(width, 60);
}

TEST(PatViewPromptsNoFrame, AViewWithoutAFrameOrBarShowsNothing) {
    PatViewWindow w;
    w.view->toolMode = 3;
    w.view->ShowStatusMsg();  // the test frame has no status bar: nothing to write, no crash
    SUCCEED();
}

HCURSOR Cursor(unsigned id) {
    if (id == CPatView::kArrowCursor || id == CPatView::kCrossCursor) return ::LoadCursor(nullptr, MAKEINTRESOURCE(id));
    return ::LoadCursor(platform::FindResourceModule("lumvane"), MAKEINTRESOURCE(id));
}

TEST_F(PatViewPrompts, CursorTableOverModesAltButtonsAndTextureDrag) {
    CPatView& v = *w.view;
    qorb::ZModel* model = w.Model();
    constexpr unsigned A = CPatView::kArrowCursor, X = CPatView::kCrossCursor, K = CPatView::kKeepCursor;
    struct Row {
        int mode;
        bool alt, left, right, space, selected, rotStarted, dragging, textureDrag;
        unsigned cursor;
    };
    const Row rows[] = {
        {4, 0, 0, 0, 0, 0, 0, 0, 0, 105}, {3, 0, 0, 0, 0, 0, 0, 0, 0, 102}, {5, 0, 0, 0, 0, 0, 0, 0, 0, 106},
        {6, 0, 0, 0, 0, 0, 0, 0, 0, 225}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 107}, {2, 0, 0, 0, 0, 0, 0, 0, 0, 107},
        {47, 0, 0, 0, 0, 0, 0, 0, 0, 107}, {46, 0, 0, 0, 0, 0, 0, 0, 0, 107}, {48, 0, 0, 0, 0, 0, 0, 0, 0, 107},
        {7, 0, 0, 0, 0, 0, 0, 0, 0, 107}, {28, 0, 0, 0, 0, 0, 0, 0, 0, 320}, {27, 0, 0, 0, 0, 0, 1, 0, 0, 108},
        {27, 0, 0, 0, 0, 0, 0, 0, 0, X}, {29, 0, 0, 0, 0, 0, 0, 0, 0, 112}, {0, 0, 0, 0, 0, 0, 0, 1, 0, 320},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, A}, {0, 0, 0, 0, 1, 0, 0, 0, 0, 112}, {21, 0, 0, 0, 0, 0, 0, 0, 0, 112},
        {22, 0, 0, 0, 0, 0, 0, 0, 0, 320}, {23, 0, 0, 0, 0, 0, 0, 0, 0, 108}, {56, 0, 0, 0, 0, 0, 0, 0, 0, 298},
        // The two measuring tools with the arrow keep it with Space held.
        {11, 0, 0, 0, 1, 0, 0, 0, 0, A}, {9, 0, 0, 0, 1, 0, 0, 0, 0, A}, {8, 0, 0, 0, 0, 0, 0, 0, 0, 107},
        {10, 0, 0, 0, 0, 0, 0, 0, 0, 107}, {57, 0, 0, 0, 0, 0, 0, 0, 0, 299}, {54, 0, 0, 0, 0, 0, 0, 0, 0, 575},
        {59, 0, 0, 0, 0, 0, 0, 0, 0, 314}, {60, 0, 0, 0, 0, 0, 0, 0, 0, 314}, {61, 0, 0, 0, 0, 0, 0, 0, 0, 314},
        {62, 0, 0, 0, 0, 0, 0, 0, 0, 314}, {51, 0, 0, 0, 0, 0, 0, 0, 0, 576}, {-1, 0, 0, 0, 0, 0, 0, 0, 0, A},
        {-1, 0, 0, 0, 1, 0, 0, 0, 0, 112}, {12, 0, 0, 0, 0, 0, 0, 0, 0, A}, {17, 0, 0, 0, 0, 0, 0, 0, 0, A},
        // A texture on its way from the 3D view shows where it goes, whatever the tool.
        {4, 0, 0, 0, 0, 0, 0, 0, 1, 115}, {57, 0, 0, 0, 0, 0, 0, 0, 1, 115}, {-1, 0, 0, 0, 0, 0, 0, 0, 1, 115},
        // Alt: navigation cursors by the buttons.
        {4, 1, 1, 1, 0, 0, 0, 0, 0, 112}, {4, 1, 0, 0, 1, 0, 0, 0, 0, 112}, {4, 1, 1, 0, 0, 1, 0, 0, 0, 108},
        {4, 1, 1, 0, 0, 0, 0, 0, 0, K}, {4, 1, 0, 1, 0, 0, 0, 0, 0, 320}, {4, 1, 0, 0, 0, 0, 0, 0, 0, A},
    };
    for (const Row& r : rows) {
        platform::KeyState::SetKey(VK_MENU, r.alt);
        v.toolMode = r.mode;
        v.leftDown = r.left;
        v.rightDown = r.right;
        v.spaceDown = r.space;
        v.rotInitFlag = r.rotStarted;
        v.translating = r.dragging;
        w.modelView->m_bTexturePickMode = r.textureDrag;
        model->ClearSelUnwrappedMeshIdxArr();
        model->SetSelUnwrappedMeshIdx(r.selected ? 0 : -1);
        const unsigned id = v.GetCurCursorId();
        EXPECT_EQ(id, r.cursor) << "mode " << r.mode << " alt " << r.alt << " left " << r.left;
        // Set through WM_SETCURSOR; a kept cursor stays the one shown before.
        ::SetCursor(Cursor(A == r.cursor ? 112 : A));
        const HCURSOR before = ::GetCursor();
        EXPECT_TRUE(v.OnSetCursor(&v, HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(::GetCursor(), r.cursor == K ? before : Cursor(r.cursor)) << "mode " << r.mode;
        EXPECT_NE(::GetCursor(), HCURSOR(nullptr));
    }
    platform::KeyState::SetKey(VK_MENU, false);
    w.modelView->m_bTexturePickMode = false;
    // Another pane active: the arrow, or the texture cursor while a texture is dragged.
    w.frame.SetActiveView(w.modelView);
    v.toolMode = 4;
    EXPECT_EQ(v.GetCurCursorId(), A);
    w.modelView->m_bTexturePickMode = true;
    EXPECT_EQ(v.GetCurCursorId(), 115u);
    w.modelView->m_bTexturePickMode = false;
}

TEST_F(PatViewPrompts, AltAndALeftPressThroughRealEvents) {
    CPatView& v = *w.view;
    qorb::ZModel* model = w.Model();
    model->ClearSelUnwrappedMeshIdxArr();
    model->SetSelUnwrappedMeshIdx(-1);
    v.toolMode = 29;  // the zoom tool's own cursor stays while Alt and the left button navigate
    w.Key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5), Qt::LeftButton, Qt::AltModifier);
    EXPECT_TRUE(v.leftDown);
    EXPECT_EQ(v.GetCurCursorId(), CPatView::kKeepCursor);
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(5, 5), Qt::NoButton, Qt::AltModifier);
    w.Key(QEvent::KeyRelease, Qt::Key_Alt);
    EXPECT_FALSE(v.leftDown);
}

TEST_F(PatViewPrompts, CurveToolUndoAndRedoWithAnEmptyHistory) {
    CPatView& v = *w.view;
    ASSERT_FALSE(w.History().CanUndo());
    ASSERT_FALSE(w.History().CanRedo());
    const struct {
        int mode, placed, history;
        bool undo, redo;
    } rows[] = {
        {1, 0, 0, false, false}, {1, 1, 1, true, false}, {1, 2, 3, true, true},
        {1, 0, 2, false, true},  {2, 2, 3, false, false}, {-1, 2, 3, false, false},
    };
    for (const auto& r : rows) {
        v.toolMode = r.mode;
        v.drawSpline.ClearCtrlPt();
        v.drawPoints.clear();
        for (int i = 0; i < r.placed; ++i) v.drawSpline.AddCtrlPt(qorb::Pnt3(i, i, 0));
        for (int i = 0; i < r.history; ++i) v.drawPoints.push_back(qorb::Pnt3(i, i, 0));
        EXPECT_EQ(v.IsCanUnDo(), r.undo) << r.mode << " " << r.placed << "/" << r.history;
        EXPECT_EQ(v.IsCanReDo(), r.redo) << r.mode << " " << r.placed << "/" << r.history;
    }
}

TEST(PatViewPromptsNoModel, NoUndoOrRedoWithoutADesign) {
    PatViewWindow w;
    CPatView& v = *w.view;
    v.toolMode = 1;
    v.drawSpline.AddCtrlPt(qorb::Pnt3(1, 1, 0));
    v.drawPoints.push_back(qorb::Pnt3(1, 1, 0));
    v.drawPoints.push_back(qorb::Pnt3(2, 1, 0));
    EXPECT_FALSE(v.IsCanUnDo());
    EXPECT_FALSE(v.IsCanReDo());
    EXPECT_EQ(v.GetCurCursorId(), CPatView::kArrowCursor);
}

} // namespace

namespace {

TEST_F(PatViewPrompts, TheHandlersShowThePromptAfterEachStep) {
    CPatView& v = *w.view;
    bar.SetPaneText(0, "");
    v.toolMode = 3;
    w.Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(200, 200));
    EXPECT_EQ(std::string(bar.GetPaneText(0).GetString()), "在一根线上左击插入一个控制顶点，或者右击结束操作。");
    // The right click ends the tool: back to the default prompt.
    w.Mouse(QEvent::MouseButtonPress, Qt::RightButton, QPoint(200, 200), Qt::RightButton);
    w.Mouse(QEvent::MouseButtonRelease, Qt::RightButton, QPoint(200, 200));
    EXPECT_EQ(v.GetToolMode(), -1);
    EXPECT_EQ(std::string(bar.GetPaneText(0).GetString()), kReady);
    // Escape ends any tool the same way.
    v.toolMode = 57;
    v.ShowStatusMsg();
    EXPECT_EQ(std::string(bar.GetPaneText(0).GetString()), "左击选中纸样上的边界线，将它们设置为缝合边界。");
    w.Press(Qt::Key_Escape);
    EXPECT_EQ(v.GetToolMode(), -1);
    EXPECT_EQ(std::string(bar.GetPaneText(0).GetString()), kReady);
}

} // namespace

namespace {

TEST_F(PatViewPrompts, UndoAndRedoFollowTheSharedHistoryInEveryTool) {
    CPatView& v = *w.view;
    qorb::CToyMesh* piece = w.Model()->GetUnwrappedMesh(0);
    qorb::cvector<int> ids;
    ids.push_back(piece->m_MeshId);
    // One real step of the 2D view: a line of the first piece edited.
    CPatEditStep step;
    ASSERT_TRUE(step.Begin(&w.doc, &w.modelView->GetEditEngine(), ids));
    ASSERT_TRUE(step.Stage(CPatEditStep::kLines, 46));
    piece->m_SplineVarray[0].p(0).x += 3.0;
    ASSERT_TRUE(step.Commit());
    for (int mode : {-1, 1, 3}) {
        v.toolMode = mode;
        EXPECT_TRUE(v.IsCanUnDo()) << mode;
        EXPECT_FALSE(v.IsCanReDo()) << mode;
    }
    ASSERT_TRUE(w.History().Undo());
    for (int mode : {-1, 1, 3}) {
        v.toolMode = mode;
        EXPECT_FALSE(v.IsCanUnDo()) << mode;
        EXPECT_TRUE(v.IsCanReDo()) << mode;
    }
}

TEST_F(PatViewPrompts, StatusBarShowsThePrompt) {
    CPatView& v = *w.view;
    v.toolMode = 51;
    EXPECT_EQ(Shown(), "左击在纸样上绘制扣眼，或者右击结束操作。");
    bar.GetSafeWidget()->resize(700, 24);
    const QImage shot = bar.GetSafeWidget()->grab().toImage();
    if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) shot.save(QString(dir) + "/status_prompt.png");
    // Dark text pixels in the prompt pane.
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width() / 2; ++x) dark += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(dark, 50);
}

} // namespace
