// The table of the 2D view's tool modes (PatToolModes.h).
#include "ui/view2d/PatToolModes.h"

#include <algorithm>
#include <iterator>

#include "platform/Resources.h"
#include "ui/view2d/PatView.h"

namespace {

using V = CPatView;
constexpr unsigned kDraw = 107, kArrow = CPatView::kArrowCursor;

} // namespace

const PatToolMode kPatToolModes[] = {
    {-1, &V::IsDefaultSelect, nullptr, false, 0, true},
    {0, &V::IsMeshTranslate, platform::TrNoop("选择纸样并移动，或者右击结束操作。"), false, 320, true},
    {1, &V::IsDrawSpline, nullptr, true, kDraw, true},
    {2, &V::IsDrawStraightLine, nullptr, true, kDraw, true},
    {3, &V::IsInsertCtrlPoint, platform::TrNoop("在一根线上左击插入一个控制顶点，或者右击结束操作。"), false, 102, true},
    {4, &V::IsDeleteCtrlPoint, platform::TrNoop("在一根线的控制顶点上左击删除该点，或者右击结束操作。"), false, 105, true},
    {5, &V::IsBreakCtrlPoint, platform::TrNoop("左击选中线上的一个顶点，将该线打断为两根线，或者右击结束操作。"), false, 106, true},
    {6, &V::IsMergeLines, platform::TrNoop("选中两根相连的线将它们合并为一根曲线，或者右击结束操作。"), false, 225, true},
    {7, &V::IsDrawFreehandLine, platform::TrNoop("左击并拖动鼠标在纸样上绘制自由线，或者右击结束操作。"), false, kDraw, true},
    {8, &V::IsMeasureDisOf2Points, nullptr, true, kDraw, true},
    {9, &V::IsMeasureAngleOf2Lines, nullptr, true, kArrow, true},
    {10, &V::IsMeasureAngleOf3points, nullptr, true, kDraw, true},
    {11, &V::IsMeasureLenOfPartialSpline, nullptr, true, kArrow, true},
    {12, &V::IsMeasureSplLen, platform::TrNoop("选择一根边界线并测量线的长度，或者右击结束操作。"), false, 0, true},
    {13, &V::IsMeasure2DArea, platform::TrNoop("左击一个纸样测量该纸样的面积，或者右击结束操作。"), false, 0, true},
    {14, &V::IsInputText, platform::TrNoop("左击确定文字的输入位置，或者右击结束操作。"), false, 0, true},
    {15, &V::IsDrawEXPoint, platform::TrNoop("左击在纸样上绘制点，或者右击结束操作。"), false, 0, true},
    {17, &V::IsLassoSel, nullptr, false, 0, false},
    {18, &V::IsDrawClosedLine, nullptr, false, 0, false},
    {19, &V::IsMirror, nullptr, false, 0, false},
    {20, &V::IsRubber, nullptr, false, 0, false},
    {21, &V::IsBmpManify, nullptr, false, 112, true},
    {22, &V::IsBmpMove, nullptr, false, 320, true},
    {23, &V::IsBmpRotate, nullptr, false, 108, true},
    {24, &V::IsCut, nullptr, false, 0, false},
    {25, &V::IsCopy, nullptr, false, 0, true},
    {26, &V::IsPaste, nullptr, true, 0, true},
    // Rotation: the cross while the centre is still to be picked, then 108.
    {27, &V::IsRotate, nullptr, true, 108, true},
    {28, &V::IsMoveAll, nullptr, false, 320, true},
    {29, &V::IsZoom, nullptr, false, 112, true},
    {30, &V::IsMeasureRuler, nullptr, true, 0, true},
    {31, &V::IsAdjustBndLnLength, nullptr, false, 0, false},
    {33, &V::IsSheetFFD, nullptr, false, 0, true},
    {34, &V::IsRotateToX, nullptr, true, 0, true},
    {35, &V::IsRotateToY, nullptr, true, 0, true},
    {38, &V::IsDraw2DGrainLine, nullptr, true, 0, true},
    {40, &V::IsSelectTrenchSimulationInfo, nullptr, false, 0, false},
    {41, &V::IsSelectStitchSimulationInfo, nullptr, false, 0, false},
    {42, &V::IsSetSeam, nullptr, false, 0, true},
    {43, &V::IsSetSeamChart, nullptr, false, 0, false},
    {44, nullptr, nullptr, false, 0, true},
    {45, &V::IsDrawFreehandSpline, nullptr, false, 0, true},
    {46, &V::IsDrawRectangle, nullptr, true, kDraw, true},
    {47, &V::IsDrawCircle, nullptr, true, kDraw, true},
    {48, &V::IsDrawArc, nullptr, true, kDraw, true},
    {49, &V::IsDrawFlounce, platform::TrNoop("左击确定荷叶边的定位点，或者右击结束操作。"), false, 0, true},
    {50, &V::IsDraw2DNotch, platform::TrNoop("在纸样的边界上点击绘制点位，或者右击结束操作。"), false, 0, true},
    {51, &V::IsDrawBtnHole, platform::TrNoop("左击在纸样上绘制扣眼，或者右击结束操作。"), false, 576, true},
    {52, &V::IsAlignSeamLine, platform::TrNoop("左击选中相邻纸样上具有缝合关系的边界线，使两根边界线的长度一致。"), false, 0, true},
    {53, &V::IsMergePattern, nullptr, false, 0, true},
    {54, &V::IsAlign2Point, platform::TrNoop("点击选择纸样边界上的一个控制顶点进行合并调整。"), false, 575, true},
    {55, &V::IsEditWrinkleDZ, nullptr, true, 0, true},
    {56, &V::IsTextureCopy, nullptr, false, 298, true},
    {57, &V::IsSetSewingLine, platform::TrNoop("左击选中纸样上的边界线，将它们设置为缝合边界。"), false, 299, true},
    {58, &V::IsAlignCurve, nullptr, false, 0, false},
    {59, &V::IsCreateDart, platform::TrNoop("选中一根省线，然后生成省道，或者右击结束操作。"), false, 314, true},
    {60, &V::IsInsertDart, platform::TrNoop("选择一根边界线，然后在该线上插入省褶，或者右击结束操作。"), false, 314, true},
    {61, &V::IsAdjustDart, platform::TrNoop("选择一根省线，然后调整该省的角度，或者右击结束操作。"), false, 314, true},
    {62, &V::IsCreateDartFoldline, platform::TrNoop("选择一根省线，然后在该省上生成省山，或者右击结束操作。"), false, 314, true},
};

const std::size_t kPatToolModeCount = std::size(kPatToolModes);

const PatToolMode* FindPatToolMode(int mode) {
    const PatToolMode* end = kPatToolModes + kPatToolModeCount;
    const PatToolMode* it =
        std::lower_bound(kPatToolModes, end, mode, [](const PatToolMode& e, int m) { return e.mode < m; });
    return it != end && it->mode == mode ? it : nullptr;
}
