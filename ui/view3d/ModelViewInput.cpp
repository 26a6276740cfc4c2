// Input dispatch of the 3D model view: every mouse and key message does the work all tools share
// (pane activation, capture, button state, navigation with Alt, prompt, cursor, refresh) and then the
// step of the running tool.
#include <cmath>

#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "platform/Resources.h"
#include "platform/ui/Wnd.h"
#include "ui/doc/CWyDoc.h"
#include "ui/doc/DocWindows.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

// Passed to IsPtIn when CollectOpenEnds looks for open line ends. An unlinked end that lies on
// another line within this tolerance is not listed as open.
constexpr double kOpenEndTolerance = 0.01;

} // namespace

// ---- mode families ----

bool CModelView::IsMeasureMode() const {
    // The switches in OnRButtonDown and OnRButtonDownMeasure list the same four modes by hand, so
    // a further measuring mode has to be added there as well as here.
    return m_nToolMode == TOOL_LINE_LENGTH || m_nToolMode == TOOL_AREA || m_nToolMode == TOOL_PART_LENGTH ||
           m_nToolMode == TOOL_RULER;
}

// TOOL_TEXTURE_COPY is left out because it acts on the press alone. The modes listed here also get
// a step on each move and on release.
bool CModelView::IsTexturePlaceMode() const {
    return m_nToolMode == TOOL_TEXTURE_SCALE || m_nToolMode == TOOL_TEXTURE_MOVE || m_nToolMode == TOOL_TEXTURE_ROTATE;
}

// A left click in these modes still selects, just as it does with no tool running; see
// OnLButtonDown.
bool CModelView::IsViewNavMode() const {
    return m_nToolMode == TOOL_VIEW_ROTATE || m_nToolMode == TOOL_VIEW_MOVE || m_nToolMode == TOOL_VIEW_ZOOM;
}

// For these two the prompt depends on m_bFirstPoint, so OnLButtonDown refreshes it after each of
// their clicks.
bool CModelView::IsLineDrawingMode() const { return m_nToolMode == TOOL_LINE || m_nToolMode == TOOL_CURVE; }

// ---- the other panes ----

void CModelView::RenderPatView() {
    if (m_pPatView) m_pPatView->Render();
}

void CModelView::RenderLayoutView() {
    if (m_pLayoutView) m_pLayoutView->Render();
}

void CModelView::FreezePatView() {
    if (m_pPatView) m_pPatView->FreezePatEditing(true, true);
}

// Returns true only when something was cleared, so a caller can skip the redraw otherwise. With
// outside false, a snap marker on its own does not count: if only m_bSnapFound is set, the call
// returns false and leaves it set. Once a line or notch highlight is found, the snap flags go too,
// whatever outside says.
bool CModelView::ClearPickHighlights(bool outside) {
    const bool line = m_nHoverLine >= 0 || m_nHoverSegLine >= 0 || m_nHoverSpline >= 0;
    const bool notch = m_bNotchHover || m_bNotchHoverOnLine;
    const bool snap = outside && (m_bSnapFound || m_EditEngine.m_bSnapOnCrossing);
    if (!line && !notch && !snap) return false;
    m_nHoverLine = m_nHoverSegLine = m_nHoverSpline = -1;
    m_bNotchHover = m_bNotchHoverOnLine = false;
    m_bSnapFound = m_bSnapOnLine = m_bSnapIsVertex = false;
    m_EditEngine.m_bSnapOnCrossing = false;
    return true;
}

// ---- tool state ----

void CModelView::ClearSelection() {
    // Covers picked lines, splines, control points and hover state. The selected notch, mark,
    // arrow and piece are separate and are dropped by ResetToolState or, one at a time, by
    // OnRButtonDownIdle. Nothing is redrawn here.
    m_EditEngine.m_selCLines.clear();
    m_EditEngine.m_selSplines.clear();
    m_EditEngine.m_selCtrlPtIds.clear();
    m_EditEngine.m_bSnapOnCrossing = false;
    m_bSnapOnLine = false;
    m_nHoverLine = m_nHoverSegLine = m_nHoverSpline = m_nHoverLine2 = -1;
}

// Drops the unfinished line and the measurement but leaves m_bFirstPoint and m_CurvePoints alone.
// Callers that restart a drawing set m_bFirstPoint themselves.
void CModelView::ClearDrawing() {
    m_bMeasureTextValid = false;
    m_strLengthText.Empty();
    m_MeasureSegments.clear();
    m_TempLine.ClearCline();
    m_dDrawnLength = 0.0;
    m_bMeasureP1 = m_bMeasureP2 = false;
    m_nClickCount = 0;
    // Reads the current mode, so it works only while m_nToolMode still names the length tool. Code
    // that switches to TOOL_NONE first has to clear the picked lines itself, as
    // OnRButtonDownMeasure does.
    if (m_nToolMode == TOOL_LINE_LENGTH) m_EditEngine.m_selCLines.clear();
    m_TempLineRecords.clear();
    m_LengthLabels.clear();
}

void CModelView::ResetToolState(bool full) {
    // Has to come first: it needs the mode still set to TOOL_CURVE, and the curve's points and
    // faces are emptied further down. Switching tools therefore hands over the curve in progress
    // before its points are dropped.
    if (m_nToolMode == TOOL_CURVE) AddDrawnSpline();
    m_nClickCount = 0;
    ClearSelection();
    m_nSelNotch = -1;
    if (CWyDoc* doc = GetDoc()) doc->State().m_nSelMark = -1;
    m_nArrowIndex = -1;
    // The patch outlives the reset when the grain line tool is running or the reset is not a full
    // one.
    if (full && m_nToolMode != TOOL_GRAIN_LINE) m_EditEngine.m_patchMesh.clear();
    m_bLButtonDown = false;
    m_bFirstPoint = true;
    m_bGrainFirstPt = false;
    ClearDrawing();
    m_bKeyMoveRestart = true;
    m_bDeformReadout = false;
    ResetDockState();
    // One slot for each of the two ends that docking works with. Line index -1 means no line is
    // chosen.
    for (int e = 0; e < 2; ++e) {
        m_DockBase[e] = qorb::Pnt3(0, 0, 0);
        m_bDockFlags[e] = false;
        m_nDockLines[e] = -1;
        m_DockPoints[e].clear();
        m_DockFaces[e].clear();
    }
    // Only the unwrap tool survives, and only a partial reset: TOOL_UNWRAP with full false stays,
    // TOOL_UNWRAP with full true becomes TOOL_NONE, and other modes end either way.
    if (!(m_nToolMode == TOOL_UNWRAP && !full)) m_nToolMode = TOOL_NONE;
    m_nLastCtrlPt = -1;
    m_CurvePoints.clear();
    m_CurveFaces.clear();
    // Drawn with the mode already reset. A caller that sets a new mode afterwards has to render
    // again, as ToggleToolMode does.
    Render();
    RenderPatView();
}

void CModelView::ToggleToolMode(int mode) {
    // Saved before the reset, because ResetToolState(true) leaves TOOL_NONE behind. Asking for the
    // running tool thus switches it off: TOOL_LINE while TOOL_LINE runs ends in TOOL_NONE, while
    // TOOL_CURVE replaces it.
    const int old = m_nToolMode;
    ResetToolState(true);
    if (old != mode) m_nToolMode = mode;
    if (mode == TOOL_LINE || mode == TOOL_CURVE) BeginNewLine();
    // Prompt and cursor are both worked out from m_nToolMode, so they are refreshed only after the
    // new mode is in place.
    ShowStatusMsg();
    SetCurCursor();
    Render();
}

// ---- prompt ----

CString CModelView::GetStatusMsg() const {
    // msg holds the untranslated literal until the single Tr call at the end, so a new case needs
    // only TrNoop. Modes without a case, and states a case does not match, keep this default text.
    const char* msg = platform::TrNoop("准备");
    switch (m_nToolMode) {
    case TOOL_LINE:
        msg = m_bFirstPoint ? platform::TrNoop("点击物体表面绘制线的第一个端点，或者右击结束绘制线的操作。")
                            : platform::TrNoop("点击另外一点绘制线的第二个端点，或者右击结束绘制线的操作。");
        break;
    case TOOL_INSERT_CTRLPT: msg = platform::TrNoop("在一根线上左击插入一个控制顶点，或者右击结束操作。"); break;
    case TOOL_DELETE_CTRLPT: msg = platform::TrNoop("左击选中线上的一个顶点并将它删除，或者右击结束操作。"); break;
    case TOOL_CURVE:
        msg = m_bFirstPoint ? platform::TrNoop("点击物体表面绘制曲线的第一个端点，或者右击结束绘制曲线的操作。")
                            : platform::TrNoop("点击继续绘制曲线的控制点，或者右击结束绘制曲线的操作。");
        break;
    case TOOL_CUT_PLANE:
        msg = m_bFirstPoint ? platform::TrNoop("左击物体的表面设置切割面的第一个点，或者右击结束操作。")
                            : platform::TrNoop("左击物体的表面设置切割面的第二个点，或者右击取消操作。");
        break;
    case TOOL_FREEHAND: msg = platform::TrNoop("左击并按住左键在三维面片上绘制自由线，或者右击结束操作。"); break;
    case TOOL_MERGE: msg = platform::TrNoop("选中两根相连的线将它们合并为一根曲线，或者右击结束操作。"); break;
    case TOOL_BREAK: msg = platform::TrNoop("左击选中线上的一个顶点，将该线打断为两根线，或者右击结束操作。"); break;
    case TOOL_UNWRAP: msg = platform::TrNoop("点击按钮[展开纸样]，将选中的面片展开为二维纸样，或者右击取消操作。"); break;
    case TOOL_GRAIN_LINE:
        msg = m_bGrainFirstPt ? platform::TrNoop("左击在面片上设置布纹线的第二个顶点，或者右击结束操作。")
                              : platform::TrNoop("左击在面片上设置布纹线的第一个顶点，或者右击结束操作。");
        break;
    case TOOL_POINT: msg = platform::TrNoop("左击在面片上绘制点，或者右击结束操作。"); break;
    case TOOL_NOTCH: msg = platform::TrNoop("在纸样的边界上点击绘制点位，或者右击结束操作。"); break;
    case TOOL_LINE_LENGTH: msg = platform::TrNoop("选择缝合线并测量线的长度，或者右击结束操作。"); break;
    case TOOL_PART_LENGTH:
        // The prompt follows the two point flags. With both points set it asks for a first point
        // again, since the next click starts another measurement, and mentions that a right click
        // takes back the last step.
        if (!m_bMeasureP1 && !m_bMeasureP2)
            msg = platform::TrNoop("在一根线上左击确定第一个测量点，或者右击结束操作。");
        else if (m_bMeasureP1 && !m_bMeasureP2)
            msg = platform::TrNoop("在同一根线上左击确定第二个测量点，或者右击取消操作。");
        else if (m_bMeasureP1 && m_bMeasureP2)
            msg = platform::TrNoop("在一根线上左击确定第一个测量点，或者右击取消前一个糙。");
        break;
    case TOOL_RULER:
        // Counts other than 0 and 1 keep the default prompt, for example when both ruler points
        // are set and the count is 2.
        if (m_nClickCount == 0)
            msg = platform::TrNoop("左击确定量尺的第一个的测量点，或者右击结束操作。");
        else if (m_nClickCount == 1)
            msg = platform::TrNoop("左击确定量尺的第二个测量点，或者右击取消测量。");
        break;
    case TOOL_AREA: msg = platform::TrNoop("左击一个面片测量该面片的面积，或者右击结束操作。"); break;
    case TOOL_DOCK: msg = platform::TrNoop("请点击选中线的端点位于其上的线，设置基准点。"); break;
    default: break;
    }
    return platform::Tr(msg);
}

void CModelView::ShowStatusMsg() {
    // The bar may be absent or have no panes; then there is nowhere to write the prompt.
    if (!m_pStatusBar || m_pStatusBar->GetCount() == 0) return;
    UINT id = 0, style = 0;
    int width = 0;
    // Fetches the pane's id so that SetPaneInfo can hand it back unchanged while replacing only
    // style and width. SBPS_STRETCH lets the prompt take the room the other panes leave.
    m_pStatusBar->GetPaneInfo(0, id, style, width);
    m_pStatusBar->SetPaneInfo(0, id, SBPS_STRETCH, 60);
    m_pStatusBar->SetPaneText(0, GetStatusMsg().GetString(), TRUE);
}

// ---- cursor ----

unsigned CModelView::GetCurCursorId() const {
    // Alt means navigation, so the tool's own cursor gives way. The ids match the view tools: left
    // alone shows the rotate cursor 109, right alone the move cursor 320, both the zoom cursor
    // 112. Alt without a button gives 0, the arrow.
    if (KeyHeld(VK_MENU)) {
        // The sign bit of GetAsyncKeyState tells whether the button is down at this moment,
        // independent of the flags the message handlers keep.
        const bool left = GetAsyncKeyState(VK_LBUTTON) < 0, right = GetAsyncKeyState(VK_RBUTTON) < 0;
        if (left && right) return 112;
        if (left) return 109;
        if (right) return 320;
        return 0;
    }
    // These cursors win over texture picking and do not depend on the button. The order of the
    // blocks is the order of precedence, so moving a case to the second switch would let the tests
    // in between override it.
    switch (m_nToolMode) {
    case TOOL_VIEW_ROTATE: return 109;
    case TOOL_VIEW_MOVE: return 320;
    case TOOL_VIEW_ZOOM: return 112;
    case TOOL_DELETE_CTRLPT: return 105;
    case TOOL_INSERT_CTRLPT: return 102;
    case TOOL_LINE:
    case TOOL_CURVE:
    case TOOL_GRAIN_LINE:
    case TOOL_FREEHAND: return 107;
    default: break;
    }
    if (m_bTexturePickMode) return 115;
    // The texture placing tools show their cursor only during a drag. With the button up they fall
    // through to 0 and get the arrow.
    if (m_bLButtonDown) {
        if (m_nToolMode == TOOL_TEXTURE_SCALE) return 112;
        if (m_nToolMode == TOOL_TEXTURE_MOVE) return 320;
        if (m_nToolMode == TOOL_TEXTURE_ROTATE) return 108;
    }
    switch (m_nToolMode) {
    case TOOL_CUT_PLANE: return 255;
    case TOOL_CUT_SIDE: return 110;
    case TOOL_TEXTURE_COPY: return 298;
    case TOOL_BREAK: return 106;
    case TOOL_MERGE: return 225;
    default: return 0;
    }
}

void CModelView::SetCurCursor() {
    const unsigned id = GetCurCursorId();
    HCURSOR cursor = nullptr;
    // LoadCursor returns null when the resource is not found, so a failed load and id 0 both end
    // with the system arrow.
    if (id != 0) cursor = ::LoadCursor(platform::FindResourceModule("lumvane"), MAKEINTRESOURCE(id));
    ::SetCursor(cursor ? cursor : ::LoadCursor(nullptr, IDC_ARROW));
}

// ---- mouse ----

void CModelView::ActivateAsPane() {
    // Goes through the frame so that MFC deactivates the former view and notifies both. The check
    // avoids doing this when the view is already the active one.
    CFrameWnd* frame = GetParentFrame();
    if (frame && frame->GetActiveView() != this) frame->SetActiveView(this);
}

void CModelView::OnLButtonDown(UINT nFlags, CPoint point) {
    if (!IsActive()) ActivateAsPane();
    // OnRButtonDown reads this to tell whether a right click is bringing the view forward. It is
    // set even when no model is loaded.
    m_bTookLastClick = true;
    if (!GetModel()) return;
    // With capture, moves and the release still arrive here when the drag leaves the window.
    // OnLButtonUp gives it back.
    if (GetCapture() != this) SetCapture();
    m_bLButtonDown = true;
    m_ptLButtonDown = point;
    // With Alt held the press belongs to navigation: no tool sees it and no pane is refreshed, and
    // control goes straight to DetectNavigation below.
    if (!KeyHeld(VK_MENU)) {
        // Kept because a tool's step may change m_nToolMode. The refresh switch below then still
        // follows the tool that took the click.
        const int mode = m_nToolMode;
        // Dispatch comes in two parts: this chain runs the tools whose handlers return nothing
        // used here, and the switch below runs the remaining ones along with the refresh. With no
        // tool running, or in a view tool, a click goes through both, first to selection and then
        // to OnLButtonDownLineEdit.
        if (m_nToolMode == TOOL_LINE) OnLButtonDownLine(point.x, point.y);
        else if (m_nToolMode == TOOL_CURVE) OnLButtonDownCurve(point.x, point.y);
        else if (m_nToolMode == TOOL_LINE_LENGTH) OnLButtonDownLineLength(point.x, point.y);
        else if (m_nToolMode == TOOL_PART_LENGTH) OnLButtonDownPartLength(point.x, point.y);
        else if (m_nToolMode == TOOL_AREA) OnLButtonDownArea(point.x, point.y);
        else if (m_nToolMode == TOOL_RULER) OnLButtonDownRuler(nFlags, point.x, point.y);
        else if (m_nToolMode == TOOL_MODEL_MOVE) OnLButtonDownModelMove(point);
        else if (m_nToolMode == TOOL_MODEL_SCALE) OnLButtonDownModelScale(point);
        else if (m_nToolMode == TOOL_MODEL_ROTATE) OnLButtonDownModelRotate(point);
        else if (m_nToolMode == TOOL_CUT_PLANE) OnLButtonDownCutPlane(point.x, point.y);
        else if (m_nToolMode == TOOL_CUT_SIDE) HideModelSide(point.x, point.y);
        else if (m_nToolMode == TOOL_CONTOUR_DEFORM) OnLButtonDownDeform(point);
        else if (m_nToolMode == TOOL_NONE || IsViewNavMode()) OnLButtonDownSelect(point);
        if (IsLineDrawingMode()) ShowStatusMsg();
        // What each mode's click refreshes: the 3D view, the 2D view, the laid-out patterns and the
        // layout view.
        bool pat = false, layout = false;
        switch (mode) {
        case TOOL_LINE:
        case TOOL_CURVE:
        case TOOL_CUT_PLANE:
        case TOOL_CUT_SIDE:
        case TOOL_MODEL_MOVE:
        case TOOL_MODEL_SCALE:
        case TOOL_MODEL_ROTATE:
            // These modes refresh after their click whatever it did.
            Render();
            break;
        case TOOL_NOTCH:
            // The comma makes the redraw and both flags one statement under the if, so a click
            // that changed nothing refreshes nothing.
            if (OnLButtonDownNotch(point.x, point.y)) Render(), pat = layout = true;
            break;
        case TOOL_POINT:
            if (OnLButtonDownPoint(point.x, point.y)) Render(), pat = layout = true;
            break;
        case TOOL_TEXTURE_SCALE:
        case TOOL_TEXTURE_MOVE:
        case TOOL_TEXTURE_ROTATE:
            OnLButtonDownTexture(point);
            break;
        case TOOL_TEXTURE_COPY:
            OnLButtonDownTextureCopy(point);
            break;
        case TOOL_GRAIN_LINE:
            if (OnLButtonDownGrainLine(point.x, point.y)) {
                Render();
                // The laid-out patterns are brought up to date before RenderLayoutView below draws
                // them.
                UpdateLayoutPatterns();
                pat = layout = true;
            }
            break;
        case TOOL_FREEHAND:
            OnLButtonDownFreehand(point.x, point.y);
            break;
        case TOOL_DOCK:
            if (OnLButtonDownDock(point.x, point.y)) Render(), pat = layout = true;
            break;
        case TOOL_UNWRAP:
            // A click on the boundary of the patch waiting to be flattened makes an arrow into it.
            OnLButtonDownInsideArrow(point.x, point.y, &m_EditEngine.m_patchMesh);
            break;
        // These modes already had their click in the chain above. Without the empty case they
        // would reach default, and OnLButtonDownLineEdit would be offered the same click.
        case TOOL_LINE_LENGTH:
        case TOOL_PART_LENGTH:
        case TOOL_AREA:
        case TOOL_RULER:
        case TOOL_CONTOUR_DEFORM:
            break;
        default:
            // Reached by merge, break, control point insertion and deletion, the view tools and
            // the idle mode. When no line was edited, only idle and the view tools redraw, because
            // their click may have changed the selection in OnLButtonDownSelect.
            if (OnLButtonDownLineEdit(point)) {
                Render();
                UpdateLayoutPatterns();
                pat = layout = true;
            } else if (mode == TOOL_NONE || mode == TOOL_VIEW_ROTATE || mode == TOOL_VIEW_MOVE ||
                       mode == TOOL_VIEW_ZOOM) {
                Render();
                pat = true;
            }
            break;
        }
        if (pat) RenderPatView();
        if (layout) RenderLayoutView();
    }
    // Navigation is set up before the base handler sees the press. OnLButtonUp mirrors this,
    // taking it down after the base has seen the release.
    DetectNavigation(nFlags | MK_LBUTTON);
    CGLView::OnLButtonDown(nFlags, point);
    // Set once more because the button is still down, while a step that goes through
    // ResetToolState clears the flag.
    m_bLButtonDown = true;
}

// Windows sends down, up, double click, up, so OnLButtonUp still runs for the second release
// without a matching OnLButtonDown before it.
void CModelView::OnLButtonDblClk(UINT, CPoint) {
    // The second press of a double click reaches no tool.
}

void CModelView::OnLButtonUp(UINT nFlags, CPoint point) {
    // Without a model only texture picking needs ending here; no tool can have a drag in progress
    // to finish.
    if (!GetModel()) {
        if (m_bTexturePickMode) {
            m_bTexturePickMode = false;
            ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        }
        return;
    }
    if (GetCapture() == this) ReleaseCapture();
    // Picking takes the release ahead of the placing tools. Both run before the button and drag
    // flags are cleared, so their handlers still see the state of the drag, whereas the handlers
    // further down see the button as up.
    if (m_bTexturePickMode) {
        ApplyChosenTexture(point);
        Render();
        RenderPatView();
    } else if (IsTexturePlaceMode()) {
        OnLButtonUpTexture(point);
    }
    m_bLButtonDown = false;
    m_bDragging = false;
    m_bStrokeActive = false;
    if (m_nToolMode == TOOL_FREEHAND) OnLButtonUpFreehand(point.x, point.y);
    if (m_nToolMode == TOOL_CONTOUR_DEFORM && !KeyHeld(VK_MENU)) OnLButtonUpDeform(point);
    // While measurements are shown during moves, the text is made valid again only for the line,
    // part and ruler tools. In other modes a release hides it.
    if (m_bShowMeasureWhileMoving) {
        m_bMeasureTextValid = false;
        if (m_nToolMode == TOOL_LINE_LENGTH || m_nToolMode == TOOL_PART_LENGTH || m_nToolMode == TOOL_RULER)
            m_bMeasureTextValid = true;
    }
    if (m_nToolMode == TOOL_NONE) OnLButtonUpSelect(point);
    // A dragged arrow takes the release first, then the model transforms, then plain selection.
    // Only the drag state is reset here, and m_nArrowIndex is not, so ending the drag does not by
    // itself deselect the arrow.
    if (m_nArrowIndex >= 0 && m_bArrowDragged) {
        OnLButtonUpPatchDrag(point);
        m_bArrowDragged = false;
        m_nArrowGrabPart = -1;
        Render();
    } else if (m_nToolMode == TOOL_MODEL_MOVE || m_nToolMode == TOOL_MODEL_SCALE || m_nToolMode == TOOL_MODEL_ROTATE) {
        OnLButtonUpModelTransform(point);
        Render();
    } else if (m_nToolMode == TOOL_NONE) {
        Render();
        RenderPatView();
    }
    // Comes after m_bLButtonDown is cleared, since GetCurCursorId gives the texture tools their
    // drag cursor for as long as that flag is set.
    SetCurCursor();
    CGLView::OnLButtonUp(nFlags, point);
    DetectNavigation(nFlags & ~UINT(MK_LBUTTON));
}

// A right click with nothing drawn ends the tool. Otherwise the curve so far goes to
// AddDrawnSpline and the tool stays on, ready for the first point of another curve.
void CModelView::OnRButtonDownCurve() {
    if (m_bFirstPoint && m_CurvePoints.empty()) m_nToolMode = TOOL_NONE;
    AddDrawnSpline();
    m_bFirstPoint = true;
    ClearDrawing();
}

void CModelView::OnRButtonDownMeasure() {
    const bool alt = KeyHeld(VK_MENU);
    switch (m_nToolMode) {
    case TOOL_LINE_LENGTH:
    case TOOL_AREA:
        if (alt) return;
        m_nToolMode = TOOL_NONE;
        // Cleared by hand because the mode is already TOOL_NONE, so ClearDrawing no longer empties
        // the picked lines for the length tool.
        m_EditEngine.m_selCLines.clear();
        m_EditEngine.m_selSplines.clear();
        ClearDrawing();
        break;
    case TOOL_PART_LENGTH:
        if (alt) return;
        // Each right click takes back one stage. With both points set, the first click drops the
        // second point, the next drops the first point, and the third ends the tool.
        if (!m_bMeasureP1 && !m_bMeasureP2) {
            m_nToolMode = TOOL_NONE;
            ClearDrawing();
        } else if (m_bMeasureP1 && !m_bMeasureP2) {
            m_bMeasureP1 = m_bMeasureP2 = false;
            m_MeasureSegments.clear();
            m_TempLine.ClearCline();
            m_strLengthText.Empty();
            m_nSegStartFace = -1;
            m_nMeasureLine1 = -1;
        } else if (m_bMeasureP2) {
            m_strLengthText.Empty();
            m_MeasureSegments.clear();
            m_TempLine.ClearCline();
            m_bMeasureP1 = true;
            m_bMeasureP2 = false;
            m_ptMeasureP2 = qorb::Pnt3(0, 0, 0);
            m_nLastFace = -1;
            m_nMeasureLine2 = -1;
        }
        break;
    case TOOL_RULER:
        // The count is lowered first, and the branches name what is left: 2 becomes 1 and the
        // second point goes, 1 becomes 0 and both are unset, 0 becomes -1 and the tool ends. The
        // -1 stays until ClearDrawing or ResetToolState sets 0, which ToggleToolMode does before
        // it starts a tool.
        --m_nClickCount;
        if (m_nClickCount == 1) {
            m_bMeasureP2 = false;
        } else if (m_nClickCount == 0) {
            m_bMeasureP1 = m_bMeasureP2 = false;
        } else if (m_nClickCount == -1) {
            m_nToolMode = TOOL_NONE;
            m_bMeasureP1 = m_bMeasureP2 = false;
        }
        break;
    default:
        break;
    }
}

void CModelView::OnRButtonDownIdle() {
    m_EditEngine.m_bSnapOnCrossing = false;
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    // One click gives up one thing, in this order: mark, arrow, notch, pencil line, piece. With a
    // mark and a notch selected, the first click drops the mark and the second the notch. Picked
    // lines and control points are cleared every time by ClearSelection at the end.
    if (doc && doc->State().m_nSelMark >= 0) {
        doc->State().m_nSelMark = -1;
    } else if (m_nArrowIndex >= 0) {
        // Index and mesh pointer are reset together, because the move step of the unwrap tool
        // needs both to be set and CancelGrainPreview acts on the pointer.
        m_nArrowIndex = m_nArrowGrabPart = m_nArrowPiece = -1;
        m_pArrowMesh = nullptr;
        if (m_pPatView) m_pPatView->sel3DGrainLine[2] = -1;
    } else if (m_nSelNotch >= 0) {
        m_nSelNotch = -1;
    } else if (doc && doc->State().m_nSelPencilLine >= 0) {
        doc->State().m_nSelPencilLine = -1;
    } else {
        m_nSelPiece = -1;
        if (model) {
            model->SetSelUnwrappedMeshIdx(-1);
            model->ClearSelUnwrappedMeshIdxArr();
        }
    }
    ClearSelection();
}

// Returns true when a mesh's arrows were changed, which tells the caller to redraw. A piece with a
// backup gets its old arrows back; a mesh without one, such as the patch still to be flattened,
// just loses the previewed arrows. Call it once for each preview: both callers test
// m_bGrainFirstPt and then reset it, since a second call would find the backup empty and clear the
// restored arrows.
bool CModelView::CancelGrainPreview() {
    CWyDoc* doc = GetDoc();
    auto* backup = doc ? &doc->State().m_Pending.arrows : nullptr;
    // The emptiness test also guards the access to element 0 below.
    if (m_pArrowMesh && m_pArrowMesh != &m_EditEngine.m_patchMesh && backup && !backup->empty()) {
        // The piece gets back the arrows it had before the tool's preview.
        m_pArrowMesh->m_Arrows = (*backup)[0];
        backup->clear();
        return true;
    }
    if (m_pArrowMesh && !m_pArrowMesh->m_Arrows.empty()) {
        m_pArrowMesh->m_Arrows.clear();
        return true;
    }
    if (doc) {
        doc->State().m_Pending.arrows.clear();
        doc->State().m_Pending.grainLines.clear();
        doc->State().m_Pending.grainPoints.clear();
    }
    return false;
}

void CModelView::OnRButtonDown(UINT nFlags, CPoint point) {
    // Set before the early returns, to match OnRButtonUp, which clears it unconditionally.
    m_bRButtonDown = true;
    // Being the active view is not enough: the last click must have landed here too, or the 2D
    // view's editing is ended first.
    if (!IsActive() || !m_bTookLastClick) {
        // A right click that brings this view forward ends the 2D view's editing, whatever its tool.
        ActivateAsPane();
        m_bTookLastClick = true;
        if (qorb::ZModel* model = GetModel()) {
            model->ClearSelUnwrappedMeshIdxArr();
            FreezePatView();
        }
    }
    if (!GetModel()) return;
    if (!KeyHeld(VK_MENU)) {
        switch (m_nToolMode) {
        case TOOL_LINE:
            // Tested before the flag is set again: a right click during a line drops that line and
            // keeps the tool, and the next one ends the tool.
            if (m_bFirstPoint) m_nToolMode = TOOL_NONE;
            m_bFirstPoint = true;
            ClearDrawing();
            Render();
            break;
        case TOOL_CURVE:
            OnRButtonDownCurve();
            Render();
            break;
        case TOOL_CUT_PLANE:
            if (CancelPlanePoints()) Render();
            break;
        case TOOL_CUT_SIDE:
            m_nToolMode = TOOL_NONE;
            Render();
            break;
        case TOOL_MERGE:
            // Picked lines are given up first; only a right click with nothing picked ends the
            // tool.
            if (!m_EditEngine.m_selCLines.empty() || !m_EditEngine.m_selSplines.empty()) {
                m_EditEngine.m_selCLines.clear();
                m_EditEngine.m_selSplines.clear();
                m_EditEngine.m_selCtrlPtIds.clear();
                m_nMergeLineCount = 0;
            } else {
                m_nToolMode = TOOL_NONE;
            }
            break;
        case TOOL_BREAK:
            m_nToolMode = TOOL_NONE;
            ClearSelection();
            break;
        case TOOL_DELETE_CTRLPT:
        case TOOL_INSERT_CTRLPT:
        case TOOL_POINT:
            m_nToolMode = TOOL_NONE;
            break;
        case TOOL_FREEHAND:
            m_nToolMode = TOOL_NONE;
            Render();
            break;
        case TOOL_GRAIN_LINE:
            if (m_bGrainFirstPt) {
                if (CancelGrainPreview()) {
                    Render();
                    RenderPatView();
                }
                // Goes back to the unwrap tool instead of idle. The patch mesh is not cleared
                // here, so the patch can still be flattened or given another grain line.
                m_nToolMode = TOOL_UNWRAP;
                m_bGrainFirstPt = false;
            }
            break;
        case TOOL_LINE_LENGTH:
        case TOOL_AREA:
        case TOOL_PART_LENGTH:
        case TOOL_RULER:
            OnRButtonDownMeasure();
            Render();
            break;
        case TOOL_NOTCH:
            m_bNotchHover = m_bNotchHoverOnLine = false;
            m_nToolMode = TOOL_NONE;
            break;
        case TOOL_UNWRAP:
            m_EditEngine.m_patchMesh.clear();
            // The patch search's marked lines go back to their kinds.
            m_EditEngine.ResetSplineLineFlags();
            m_nToolMode = TOOL_NONE;
            Render();
            break;
        case TOOL_TEXTURE_SCALE:
        case TOOL_TEXTURE_MOVE:
        case TOOL_TEXTURE_ROTATE:
        case TOOL_VIEW_ROTATE:
        case TOOL_VIEW_MOVE:
        case TOOL_VIEW_ZOOM:
        case TOOL_TEXTURE_COPY:
            m_nToolMode = TOOL_NONE;
            break;
        case TOOL_DOCK:
            // The full reset also empties the data of both docking ends, sets TOOL_NONE and
            // renders the 3D and 2D views, so no Render is needed here.
            ResetToolState(true);
            break;
        case TOOL_NONE:
            OnRButtonDownIdle();
            Render();
            RenderPatView();
            break;
        default:
            // Contour deformation and the model transforms take their right button on release.
            break;
        }
        // Runs after the switch because prompt and cursor depend on the mode and point flags it
        // may have changed.
        ShowStatusMsg();
        SetCurCursor();
    }
    // The Enter key posts this message with flags 0, so the button's bit has to be added here for
    // navigation to see it.
    DetectNavigation(nFlags | MK_RBUTTON);
    CGLView::OnRButtonDown(nFlags, point);
}

void CModelView::OnRButtonUp(UINT nFlags, CPoint point) {
    m_bRButtonDown = false;
    if (m_nToolMode == TOOL_CONTOUR_DEFORM && GetModel() && !KeyHeld(VK_MENU)) OnRButtonUpDeform(point);
    // One handler serves all three model transforms on a right release.
    if (m_nToolMode == TOOL_MODEL_MOVE || m_nToolMode == TOOL_MODEL_ROTATE || m_nToolMode == TOOL_MODEL_SCALE)
        OnRButtonUpModelScale(point);
    CGLView::OnRButtonUp(nFlags, point);
    DetectNavigation(nFlags & ~UINT(MK_RBUTTON));
}

// The middle button has no tool step. It only drives navigation, in the same order as the other
// buttons: set up before the base on press, taken down after it on release.
void CModelView::OnMButtonDown(UINT nFlags, CPoint point) {
    DetectNavigation(nFlags | MK_MBUTTON);
    CGLView::OnMButtonDown(nFlags, point);
}

void CModelView::OnMButtonUp(UINT nFlags, CPoint point) {
    CGLView::OnMButtonUp(nFlags, point);
    DetectNavigation(nFlags & ~UINT(MK_MBUTTON));
}

void CModelView::OnMouseMove(UINT nFlags, CPoint point) {
    // Kept up to date even when the view is inactive or empty, so the two points are always one
    // move apart when a step compares them.
    m_ptPrevMove = m_ptCurMove;
    m_ptCurMove = point;
    if (IsActive() && GetModel()) {
        // Alt can go down or up in the middle of a right drag, which changes the cursor without
        // any button message.
        if (nFlags & MK_RBUTTON) SetCurCursor();
        // Faces picked for the former cursor position no longer apply, so the list and its valid
        // flag are dropped before a tool step can use them.
        m_EditEngine.m_pickedFaces.clear();
        m_EditEngine.m_pickedFacesValid = false;
        m_ptMouse = point;
        m_bDragging = m_bLButtonDown;
        // Alt suspends the tools, with one exception: when the length is shown while moving, the
        // line tool and a curve that has its first point keep following the cursor. With Alt held,
        // TOOL_CURVE steps if m_bFirstPoint is false and rests if it is true.
        const bool toolStep =
            !KeyHeld(VK_MENU) || (m_bShowLengthWhileMoving &&
                           (m_nToolMode == TOOL_LINE || (m_nToolMode == TOOL_CURVE && !m_bFirstPoint)));
        if (!toolStep) {
            m_bKeyMoveRestart = true;
            if (m_nToolMode == TOOL_CUT_PLANE) m_bPlaneHoverMarker = false;
        } else if (m_nToolMode == TOOL_NOTCH && !m_bLButtonDown) {
            // The former hover state is compared as well, so leaving a notch redraws and removes
            // its highlight even when the handler reports nothing.
            const bool before = m_bNotchHover;
            if (OnMouseMoveNotch(point.x, point.y) || before != m_bNotchHover) Render();
        } else if (m_nToolMode == TOOL_MERGE || m_nToolMode == TOOL_BREAK || m_nToolMode == TOOL_INSERT_CTRLPT ||
                   m_nToolMode == TOOL_DELETE_CTRLPT) {
            OnMouseMoveLineEdit(point);
        } else if (m_nToolMode == TOOL_LINE || m_nToolMode == TOOL_CURVE) {
            if (m_nToolMode == TOOL_LINE) OnMouseMoveLine(point.x, point.y);
            else OnMouseMoveCurve(point.x, point.y);
            Render();
        } else if (m_nToolMode == TOOL_GRAIN_LINE) {
            if (OnMouseMoveGrainLine(point.x, point.y)) {
                Render();
                RenderPatView();
            }
        } else if (m_nToolMode == TOOL_FREEHAND) {
            if (OnMouseMoveFreehand(point.x, point.y)) {
                m_bStrokeChanged = true;
                Render();
                RenderPatView();
            }
        } else if (m_nToolMode == TOOL_UNWRAP) {
            if (m_bShowGrainLines && m_nArrowIndex >= 0 && m_pArrowMesh) OnMouseMoveUnwrap(point.x, point.y);
        } else if (m_nToolMode == TOOL_LINE_LENGTH || m_nToolMode == TOOL_PART_LENGTH || m_nToolMode == TOOL_RULER) {
            // The hovered line, the snap marker and the ruler's band follow the cursor.
            if (m_nToolMode == TOOL_LINE_LENGTH) OnMouseMoveLineLength(point.x, point.y);
            else if (m_nToolMode == TOOL_PART_LENGTH) OnMouseMovePartLength(point.x, point.y);
            else OnMouseMoveRuler(point.x, point.y);
            Render();
        } else if (m_nToolMode == TOOL_NONE) {
            if (OnMouseMoveIdle(point)) {
                Render();
                RenderPatView();
                UpdateLayoutPatterns();
                RenderLayoutView();
            }
        } else if (m_nToolMode == TOOL_DOCK) {
            // The 3D view is redrawn on each move, the 2D view only when the step reports a
            // change.
            const bool moved = OnMouseMoveDock(point.x, point.y);
            Render();
            if (moved) RenderPatView();
        } else if (m_nToolMode == TOOL_MODEL_MOVE) {
            OnMouseMoveModelMove(point);
        } else if (m_nToolMode == TOOL_MODEL_SCALE) {
            OnMouseMoveModelScale(point);
        } else if (m_nToolMode == TOOL_MODEL_ROTATE) {
            OnMouseMoveModelRotate(point);
        } else if (m_nToolMode == TOOL_CUT_PLANE) {
            if (OnMouseMoveCutPlane(point.x, point.y)) Render();
        } else if (m_nToolMode == TOOL_CONTOUR_DEFORM) {
            OnMouseMoveDeform(point);
        }
        // Texture placing has no branch in the chain above and runs here. The deformation readout
        // follows whichever branch was taken.
        if (IsTexturePlaceMode()) OnMouseMoveTexture(point);
        if (m_bShowDeform) ShowDeformAtCursor(point);
    }
    // Ctrl with the right button moves the background image. This sits outside the block above, so
    // it needs neither a model nor the active state, but the image has to be switched on both in
    // this view and in the document.
    if ((nFlags & MK_RBUTTON) && (nFlags & MK_CONTROL) && !KeyHeld(VK_MENU) && m_bShowBgImage) {
        CWyDoc* doc = GetDoc();
        if (doc && doc->State().m_bBGImage) {
            MoveBackImage(point);
            Render();
        }
    }
    // The base navigates while a button held with Alt (or the middle button, or a view tool) drives
    // it, and shows the cursor's coordinates.
    CGLView::OnMouseMove(nFlags, point);
    ShowStatusMsg();
}

// ---- keys ----

void CModelView::CollectOpenEnds() {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    qorb::CSeamLine& net = model->GetCutLine();
    const unsigned n = net.GetCLineSize();
    // Refreshes the link table only if there is one. Without it the size check below fails, and
    // each end is treated as unlinked and goes on to the geometric test.
    if (!net.cptLinks[0].empty()) net.MakeLineLinks(false, true);
    // F2 repeats while it is held down, so this method runs again and again; starting from an
    // empty list keeps entries from piling up.
    net.unlinkedCpts.clear();
    const qorb::cvector<qorb::C3DLine> lines = net.clines;
    for (unsigned i = 0; i < n; ++i) {
        const qorb::C3DLine& line = lines[i];
        for (int e = 0; e < 2; ++e) {
            const bool linked = net.cptLinks[e].size() > i && !net.cptLinks[e][i].empty();
            if (linked) continue;
            const qorb::Pnt3 end = line.Getcpt(e);
            bool onOther = false;
            // An end with no link may still touch the middle of another line, as in a T junction,
            // and is then not open. Only lines of type 0, 2 or 5 count, and the search stops at
            // the first hit.
            for (unsigned j = 0; j < n && !onOther; ++j) {
                const int t = lines[j].type;
                if (j != i && (t == 0 || t == 2 || t == 5) && lines[j].IsPtIn(end, kOpenEndTolerance)) onOther = true;
            }
            // Each entry holds the line's index, which end it is (0 or 1) and the line's mode.
            if (!onOther) net.unlinkedCpts.push_back({{int32_t(i), int32_t(e), int32_t(line.mode)}});
        }
    }
    // Stays set while F2 is held; its release clears it, together with the list, through
    // FreeOpenEnds.
    m_bShowOpenEnds = true;
}

void CModelView::FreeOpenEnds() {
    if (qorb::ZModel* model = GetModel()) {
        model->GetCutLine().unlinkedCpts.clear();
    }
    m_bShowOpenEnds = false;
}

void CModelView::OnLinkOpenEnds() {
    // Only raises a request flag on the cut line; no line is joined here. The list is filled when
    // F2 goes down and emptied when it is released, so outside that time the call just redraws.
    if (qorb::ZModel* model = GetModel(); model && !model->GetCutLine().unlinkedCpts.empty())
        model->GetCutLine().linkOpenEnds = true;
    RenderPatView();
    Render();
}

void CModelView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    switch (nChar) {
    case VK_F2:
        if (GetModel()) {
            CollectOpenEnds();
            RenderPatView();
            Render();
        }
        break;
    case VK_SHIFT:
        m_bShiftDown = true;
        break;
    case VK_ESCAPE:
        // Escape does not discard a curve in progress. This has to run while the mode still says
        // TOOL_CURVE.
        if (m_nToolMode == TOOL_CURVE) AddDrawnSpline();
        // As the right click does: the piece's old grain line comes back, not lost without a step.
        if (m_nToolMode == TOOL_GRAIN_LINE && m_bGrainFirstPt) CancelGrainPreview();
        FreezePatView();
        // Called before the mode becomes TOOL_NONE, so that with the length tool it also empties
        // the picked lines.
        ClearDrawing();
        m_bFirstPoint = true;
        m_nClickCount = 0;
        m_nSelNotch = -1;
        m_bGrainFirstPt = false;
        m_EditEngine.m_patchMesh.clear();
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        m_nToolMode = TOOL_NONE;
        ShowStatusMsg();
        Render();
        break;
    case VK_DELETE:
        DeleteSelected();
        break;
    case 'W':
        // The 3D pane takes the whole window, or gives the other panes their room back.
        if (CWyDoc* doc = GetDoc(); doc && doc->m_pWindows) doc->m_pWindows->ToggleSplitterPane(1);
        break;
    case VK_RETURN:
        // Enter steps back or ends the tool as a right click does.
        PostMessage(WM_RBUTTONDOWN, 0, 0);
        PostMessage(WM_RBUTTONUP, 0, 0);
        break;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        // Arrow keys nudge the picked control points and the selected mark, whatever tool runs.
        if (GetModel()) {
            // Keys leave the control points alone while the mouse is dragging them. The mark is
            // tested separately, so one key press can move both.
            if (!m_EditEngine.m_selCtrlPtIds.empty() && !m_bCtrlPtDragged) MoveCtrlPtByKey(nChar, nRepCnt, nFlags);
            if (GetDoc()->State().m_nSelMark >= 0) MoveMarkByKey(nChar);
        }
        break;
    default:
        break;
    }
    CGLView::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CModelView::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
    qorb::ZModel* model = GetModel();
    if (nChar == VK_F2 && model) {
        FreeOpenEnds();
        RenderPatView();
        Render();
    } else if (nChar == VK_SHIFT) {
        m_bShiftDown = false;
    }
    // The arrow key codes are consecutive, from VK_LEFT 37 through up and right to VK_DOWN 40, so
    // the range covers exactly these four. The nudge happens on release, which gives one step per
    // key press however long the key is held.
    if (model && m_nToolMode == TOOL_TEXTURE_MOVE && nChar >= VK_LEFT && nChar <= VK_DOWN && NudgeTextureByKey(nChar)) {
        Render();
        if (m_pPatView) m_pPatView->Render();
    }
    CWyDoc* doc = GetDoc();
    // The second test catches a key move whose points were deselected before the key came up, so
    // it still gets its end step.
    if (model && (!m_EditEngine.m_selCtrlPtIds.empty() || m_bKeyMoveActive)) EndCtrlPtKeyMove(nChar, nRepCnt, nFlags);
    const bool arrow = nChar == VK_LEFT || nChar == VK_UP || nChar == VK_RIGHT || nChar == VK_DOWN;
    if (arrow && model && doc->State().m_nSelMark >= 0) {
        // The release of an arrow key ends one move of the selected mark: one undo step.
        if (qorb::CToyMesh* piece = m_EditEngine.GetPiece(model->GetSelUnwrappedMeshIdx())) {
            doc->State().m_Pending.m_MarkBackups.push_back(piece->m_MarkPts);
            qorb::cvector<int> ids;
            ids.push_back(piece->m_MeshId);
            m_EditEngine.RecordUndo(17, &ids);
        }
        m_bKeyMoveRestart = true;
    }
    // Done on the release of any key, after the steps above, so the layout view drawn next shows
    // their result.
    if (model) UpdateLayoutPatterns();
    RenderLayoutView();
    CGLView::OnKeyUp(nChar, nRepCnt, nFlags);
}
