#include "ui/frame/SplitFrames.h"

#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/LayoutView.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

#include <QMainWindow>
#include <QWidget>

IMPLEMENT_DYNAMIC(CSplitPaneFrame, CFrameWnd)
IMPLEMENT_DYNCREATE(CSplitFrame_Layout, CSplitPaneFrame)
IMPLEMENT_DYNCREATE(CSplitFrame_3D, CSplitPaneFrame)
IMPLEMENT_DYNCREATE(CSplitFrame_2D, CSplitPaneFrame)

BEGIN_MESSAGE_MAP(CSplitFrame_3D, CSplitPaneFrame)
    ON_COMMAND(33067, OnEditTexture)
    ON_UPDATE_COMMAND_UI(33067, OnUpdateEditTexture)
    ON_COMMAND(32826, OnTexZoom)
    ON_UPDATE_COMMAND_UI(32826, OnUpdateTexZoom)
    ON_COMMAND(32827, OnTexMove)
    ON_UPDATE_COMMAND_UI(32827, OnUpdateTexMove)
    ON_COMMAND(32828, OnTexRotate)
    ON_UPDATE_COMMAND_UI(32828, OnUpdateTexRotate)
END_MESSAGE_MAP()

CSplitPaneFrame::~CSplitPaneFrame() {
    if (m_wndPaneToolBar.GetSafeWidget()) m_wndPaneToolBar.DestroyWindow();
}

namespace {

constexpr UINT k3DToolBar = 103, kTextureToolBar = 119, k2DToolBar = 168, kLayoutToolBar = 481;
constexpr COLORREF kTransparent = RGB(255, 255, 255);
// The disabled images of a toolbar's bitmap id are the bitmap of that id plus 1000.
constexpr UINT kDisabledBitmapOffset = 1000;

} // namespace

QWidget* CSplitPaneFrame::CreateFrameWidget(CWnd* pParentWnd) {
    auto* w = new QMainWindow(pParentWnd ? pParentWnd->GetSafeWidget() : nullptr);
    w->setWindowFlags(Qt::Widget);
    w->show();
    return w;
}

bool CSplitPaneFrame::CreatePaneBar(CMyToolBar& bar, UINT id, UINT toggleId, bool visible) {
    const DWORD style = WS_CHILD | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
    if (!bar.CreateEx(this, TBSTYLE_FLAT, style | (visible ? WS_VISIBLE : 0), CRect(), id) || !bar.LoadToolBar(id))
        return false;
    bar.SetFullColorImage(id, id + kDisabledBitmapOffset, kTransparent);
    bar.EnableDocking(CBRS_ALIGN_ANY);
    bar.SetWindowText(platform::LoadCommandTexts(toggleId).tip.GetString());
    return true;
}

BOOL CSplitPaneFrame::OnCreateClient(void*, CCreateContext*) {
    // The views take their document from the design frame once the panes exist.
    CCreateContext ctx;
    ctx.m_pNewViewClass = m_pViewClass;
    m_pPaneView = dynamic_cast<CView*>(CreateView(&ctx, AFX_IDW_PANE_FIRST));
    if (!m_pPaneView) return FALSE;
    if (!CreateBars()) return FALSE;
    RecalcLayout();
    m_pPaneView->SendMessage(WM_INITIALUPDATE);
    SetActiveView(m_pPaneView, FALSE);
    return TRUE;
}

BOOL CSplitPaneFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (m_pPaneView && m_pPaneView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    CFrameWnd* design = GetParentFrame();
    return design && design->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

CSplitFrame_Layout::CSplitFrame_Layout() : CSplitPaneFrame(RUNTIME_CLASS(CLayoutView), kLayoutToolBar, 33083) {}

CLayoutView* CSplitFrame_Layout::GetLayoutView() const { return dynamic_cast<CLayoutView*>(m_pPaneView); }

bool CSplitFrame_Layout::CreateBars() {
    // The low layout pane keeps its height for the pieces until the bar is asked for (its commands
    // are on the layout menu too).
    return CreatePaneBar(m_wndPaneToolBar, m_nToolBarId, m_nToggleId, false);
}

CSplitFrame_2D::CSplitFrame_2D() : CSplitPaneFrame(RUNTIME_CLASS(CPatView), k2DToolBar, 32899) {}

CPatView* CSplitFrame_2D::GetPatView() const { return dynamic_cast<CPatView*>(m_pPaneView); }

CSplitFrame_3D::CSplitFrame_3D() : CSplitPaneFrame(RUNTIME_CLASS(CModelView), k3DToolBar, 32850) {}

bool CSplitFrame_3D::CreateBars() {
    // The texture bar waits for its command (33067) below the pane's own bar.
    return CSplitPaneFrame::CreateBars() && CreatePaneBar(m_wndTextureEditBar, kTextureToolBar, 33067, false);
}

CSplitFrame_3D::~CSplitFrame_3D() {
    if (m_wndTextureEditBar.GetSafeWidget()) m_wndTextureEditBar.DestroyWindow();
}

CModelView* CSplitFrame_3D::GetModelView() const { return dynamic_cast<CModelView*>(m_pPaneView); }

void CSplitFrame_3D::OnEditTexture() {
    if (m_wndTextureEditBar.GetSafeWidget())
        ShowControlBar(&m_wndTextureEditBar, (m_wndTextureEditBar.GetStyle() & WS_VISIBLE) == 0, FALSE);
    const bool visible = m_wndTextureEditBar.GetSafeWidget() && (m_wndTextureEditBar.GetStyle() & WS_VISIBLE);
    // Only the mode goes back: the running tool is not otherwise ended.
    if (!visible)
        if (CModelView* view = GetModelView()) view->m_nToolMode = TOOL_NONE;
}

void CSplitFrame_3D::OnUpdateEditTexture(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_wndTextureEditBar.GetSafeWidget() && (m_wndTextureEditBar.GetStyle() & WS_VISIBLE) ? 1 : 0);
}

void CSplitFrame_3D::ToggleTextureTool(int mode) {
    CModelView* view = GetModelView();
    if (!view || !view->IsActive()) return;
    if (view->m_nToolMode == mode) {
        view->m_nToolMode = TOOL_NONE;
        return;
    }
    view->ResetToolState(true);
    view->m_nToolMode = mode;
}

void CSplitFrame_3D::UpdateTextureTool(CCmdUI* pCmdUI, int mode) {
    CModelView* view = GetModelView();
    CWyDoc* doc = view ? view->GetDoc() : nullptr;
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (!model || doc->GetUnwrappedMeshSize() <= 1 || view->GetRenderMode() != 2) {
        pCmdUI->Enable(FALSE);
        pCmdUI->SetCheck(0);
        return;
    }
    if (!view->IsActive()) {
        pCmdUI->Enable(FALSE);
        return;
    }
    const int sel = model->GetSelUnwrappedMeshIdx();
    const qorb::CToyMesh* piece = sel == -1 ? nullptr : model->GetUnwrappedMesh(sel);
    pCmdUI->Enable(piece && piece->IsHasTexFile());
    pCmdUI->SetCheck(view->m_nToolMode == mode ? 1 : 0);
}

void CSplitFrame_3D::OnTexZoom() { ToggleTextureTool(TOOL_TEXTURE_SCALE); }
void CSplitFrame_3D::OnUpdateTexZoom(CCmdUI* pCmdUI) { UpdateTextureTool(pCmdUI, TOOL_TEXTURE_SCALE); }
void CSplitFrame_3D::OnTexMove() { ToggleTextureTool(TOOL_TEXTURE_MOVE); }
void CSplitFrame_3D::OnUpdateTexMove(CCmdUI* pCmdUI) { UpdateTextureTool(pCmdUI, TOOL_TEXTURE_MOVE); }
void CSplitFrame_3D::OnTexRotate() { ToggleTextureTool(TOOL_TEXTURE_ROTATE); }
void CSplitFrame_3D::OnUpdateTexRotate(CCmdUI* pCmdUI) { UpdateTextureTool(pCmdUI, TOOL_TEXTURE_ROTATE); }
