// What the 2D view tells the user of its running tool: the prompt in the status bar, the cursor, the
// undo and redo availability and the menu items it enables. The prompts and cursors come from the
// one table of the tool modes; the step state of the tool picks among a mode's prompts.
#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "platform/Resources.h"
#include "platform/ui/Frame.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/ChangeSeamBoundaryDlg.h"
#include "ui/frame/CloseDlg.h"
#include "ui/frame/LayoutDlg.h"
#include "ui/frame/PtnPropertyDlg.h"
#include "ui/view2d/PatToolModes.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

const char* MeasurePrompt(const CPatView& v) {
    const bool* set = v.measurePointSet;
    switch (v.toolMode) {
    case 8:
        if (!set[0] && !set[1]) return platform::TrNoop("左击确定第一个测量点，或者右击结束操作。");
        if (set[0] && !set[1]) return platform::TrNoop("左击确定第二个测量点，或者右击取消操作。");
        if (set[0] && set[1]) return platform::TrNoop("左击确定第一个测量点，或者右击取消前一个操作。");
        return nullptr;
    case 9:
        if (set[0] && !set[1]) return platform::TrNoop("左击选择于第一根相连的线并测量两根线的夹角，或者右击取消操作。");
        return platform::TrNoop("左击选择第一根线，或者结束操作。");
    case 10:
        if (set[0] == set[1] && set[1] == set[2]) return platform::TrNoop("左击确定第一个点，或者右击结束操作。");
        if (set[0] && !set[1]) return platform::TrNoop("左击确定第二个点，或者右击取消操作。");
        if (set[0] && set[1]) return platform::TrNoop("左击确定第三个点，或者右击取消操作。");
        return nullptr;
    case 11: {
        const bool* ends = v.measure.linePointSet;
        if (!ends[0] && !ends[1]) return platform::TrNoop("在一根线上左击确定第一个测量点，或者右击结束操作。");
        if (ends[0] && !ends[1]) return platform::TrNoop("在同一根线上左击确定第二个测量点，或者右击取消操作。");
        if (ends[0] && ends[1]) return platform::TrNoop("在一根线上左击确定第一个测量点，或者右击取消前一个糙。");
        return nullptr;
    }
    case 30:
        if (v.rulerState == 0) return platform::TrNoop("左击确定量尺的第一个的测量点，或者右击结束操作。");
        if (v.rulerState == 1) return platform::TrNoop("左击确定量尺的第二个测量点，或者右击取消测量。");
        return nullptr;
    default: return nullptr;
    }
}

// The prompt of a mode whose steps choose it; null keeps the default.
const char* StepPrompt(const CPatView& v) {
    switch (v.toolMode) {
    case 1:
        return v.drawSpline.GetCtrlPtCount() == 0
                   ? platform::TrNoop("左击绘制曲线的起始点，或者右击结束操作。")
                   : platform::TrNoop("左击绘制曲线的控制点，或者右击结束操作；按住键Ctrl，再左击弹出对话框设置线的长度。");
    case 2:
        return v.drawSpline.GetCtrlPtCount() == 0
                   ? platform::TrNoop("左击绘制起始点，或者右击结束操作。")
                   : platform::TrNoop("左击绘制直线的端点，或者右击结束这根线，再次右击结束操作。");
    case 8: case 9: case 10: case 11: case 30: return MeasurePrompt(v);
    case 26:
        if (v.pastePending) return platform::TrNoop("左击确定粘帖的位置，或者右击取消操作。");
        if (v.pasteContinue) return platform::TrNoop("继续粘帖纸样，或者右击结束操作。");
        return nullptr;
    case 27:
        return v.rotInitFlag ? platform::TrNoop("按住左键并移动鼠标移动纸样，或者右击结束操作。") : platform::TrNoop("左击确定旋转中心，或者右击结束操作。");
    case 34: case 35: {
        const bool first = v.alignStepSet[0], second = v.alignStepSet[1];
        if (first == second) return platform::TrNoop("左击确定第一个基准点，或者右击结束操作。");
        if (first) return platform::TrNoop("左击确定第二个基准点，或者右击取消操作。");
        return nullptr;
    }
    case 38:
        return v.grainFirstPending ? platform::TrNoop("左击确定布纹线的第一个端点，或者右击结束操作。")
                                   : platform::TrNoop("左击确定布纹线的第二个端点，或者右击取消第一个端点");
    case 46:
        return v.rectStarted ? platform::TrNoop("左击确定矩形的的大小，或者右击取消操作；按住键Ctrl，再左击弹出对话框设置矩形的大小。")
                             : platform::TrNoop("左击确定矩形的一个定位点，或者右击结束操作。");
    case 47:
        return v.circleStep ? platform::TrNoop("左击确定圆的大小，或者右击取消操作；按住键Ctrl，再左击弹出对话框设置圆的半径。")
                            : platform::TrNoop("左击确定圆心的位置，或者右击结束操作。");
    case 48:
        return v.arcFirstSet && v.arcSecondSet
                   ? platform::TrNoop("左击确定圆弧的大小，或者右击取消操作；按住键Ctrl，再左击弹出对话框设置圆弧的半径。")
                   : platform::TrNoop("左击两次确定两个定位点，或者右击结束操作。");
    case 55:
        return v.pleatFirstPointSet ? platform::TrNoop("左击确定褶裥线的第二个端点，或者右击取消第一个端点")
                                    : platform::TrNoop("在纸样内左击确定褶裥线的第一个定位点，或者右击结束操作。");
    default: return nullptr;
    }
}

void EnableOnly(CMenu* menu, int pos) {
    if (menu && pos >= 0) menu->EnableMenuItem(UINT(pos), MF_BYPOSITION | MF_ENABLED);
}

} // namespace

// ---- prompt ----

CString CPatView::GetStatusPrompt() const {
    const PatToolMode* entry = FindPatToolMode(toolMode);
    // A mode no command sets shows nothing of its own.
    if (!entry || !entry->entered) return platform::Tr(kPatReadyPrompt);
    const char* prompt = entry->stepPrompt ? StepPrompt(*this) : entry->prompt;
    return platform::Tr(prompt ? prompt : kPatReadyPrompt);
}

CStatusBar* CPatView::PromptBar() const {
    CFrameWnd* frame = GetParentFrame();
    if (!frame) return nullptr;
    if (m_pStatusBar) return m_pStatusBar;
    if (auto* own = dynamic_cast<CStatusBar*>(frame->GetDescendantWindow(AFX_IDW_STATUS_BAR))) return own;
    CWnd* main = AfxGetMainWnd();
    return main ? dynamic_cast<CStatusBar*>(main->GetDescendantWindow(AFX_IDW_STATUS_BAR)) : nullptr;
}

void CPatView::ShowStatusMsg() {
    CStatusBar* bar = PromptBar();
    if (!bar || bar->GetCount() == 0) return;
    UINT id = 0, style = 0;
    int width = 0;
    bar->GetPaneInfo(0, id, style, width);
    bar->SetPaneInfo(0, id, SBPS_STRETCH, 60);
    bar->SetPaneText(0, GetStatusPrompt().GetString(), TRUE);
}

// ---- cursor ----

unsigned CPatView::GetCurCursorId() const {
    const bool textureDrag = modelView && modelView->m_bTexturePickMode;
    qorb::ZModel* model = GetModel();
    if (!IsActive() || !model) return textureDrag ? 115 : kArrowCursor;
    if (KeyHeld(VK_MENU)) {
        if ((leftDown && rightDown) || m_bMButtonDown || spaceDown) return 112;
        if (leftDown) return model->IsHasSelUnwrappedMesh() || !model->GetSelUnwrappedMeshIdxArr().empty() ? 108
                                                                                                      : kKeepCursor;
        if (rightDown) return 320;
        return kArrowCursor;
    }
    // A texture taken from the 3D view shows where it goes, whatever the tool.
    if (textureDrag) return 115;
    const PatToolMode* entry = FindPatToolMode(toolMode);
    unsigned id = entry && entry->entered ? entry->cursor : 0;
    if (toolMode == 27 && !rotInitFlag) id = kCrossCursor;
    if (toolMode == 0 && !translating) id = 0;
    if (id != 0) return id;
    return spaceDown ? 112 : kArrowCursor;
}

void CPatView::SetCurCursor() {
    const unsigned id = GetCurCursorId();
    if (id == kKeepCursor) return;
    HCURSOR cursor = nullptr;
    if (id == kArrowCursor || id == kCrossCursor) cursor = ::LoadCursor(nullptr, MAKEINTRESOURCE(id));
    else cursor = ::LoadCursor(platform::FindResourceModule("lumvane"), MAKEINTRESOURCE(id));
    ::SetCursor(cursor ? cursor : ::LoadCursor(nullptr, IDC_ARROW));
}

BOOL CPatView::OnSetCursor(CWnd*, UINT, UINT) {
    SetCurCursor();
    return TRUE;
}

// ---- queries ----

bool CPatView::IsDlgOpened() const {
    auto shown = [](const CWnd* dlg) { return dlg && dlg->GetSafeWidget() && (dlg->GetStyle() & WS_VISIBLE); };
    return shown(seamBoundaryDlg) || shown(seamChartDlg) || shown(layoutDlg) || shown(ptnPropertyDlg);
}

bool CPatView::IsCanUnDo() {
    if (!GetModel()) return false;
    if (modelView && modelView->GetEditEngine().m_undo.CanUndo()) return true;
    return toolMode == 1 && drawSpline.GetCtrlPtCount() >= 1;
}

bool CPatView::IsCanReDo() {
    if (!GetModel()) return false;
    if (modelView && modelView->GetEditEngine().m_undo.CanRedo()) return true;
    return toolMode == 1 && drawSpline.GetCtrlPtCount() < int(drawPoints.size());
}

// ---- menu ----

void CPatView::ShowHideMenu() {
    auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    CMenu* bar = main ? main->GetMenu() : nullptr;
    if (!bar) return;
    CMenuCaptionPositions& p = menuPositions;
    if (!p.IsFor(bar)) p.Find(bar);
    CMenu* view = p.view >= 0 ? bar->GetSubMenu(p.view) : nullptr;
    if (!view) return;
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDocument();
    if (CMenu* texture = p.texture >= 0 ? view->GetSubMenu(p.texture) : nullptr; texture && model) {
        const int cur = model->GetSelUnwrappedMeshIdx();
        const qorb::CToyMesh* piece = cur != -1 ? model->GetUnwrappedMesh(cur) : nullptr;
        if (piece && piece->IsHasTexFile()) EnableOnly(texture, p.textureCopy);
        if (doc && doc->State().m_ClipTexture != -1 && !model->GetSelUnwrappedMeshIdxArr().empty())
            EnableOnly(texture, p.texturePaste);
    }
    if (IsActive() && p.show3D >= 0) view->EnableMenuItem(UINT(p.show3D), MF_BYPOSITION | MF_GRAYED | MF_DISABLED);
}
