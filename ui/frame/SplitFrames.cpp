#include "ui/frame/SplitFrames.h"

#include "ui/frame/LayoutView.h"

#include <QWidget>

IMPLEMENT_DYNAMIC(CSplitPaneFrame, CFrameWnd)
IMPLEMENT_DYNCREATE(CSplitFrame_Layout, CSplitPaneFrame)

CSplitPaneFrame::~CSplitPaneFrame() {
    if (m_wndPaneToolBar.GetSafeWidget()) m_wndPaneToolBar.DestroyWindow();
}

QWidget* CSplitPaneFrame::CreateFrameWidget(CWnd* pParentWnd) {
    auto* w = new QWidget(pParentWnd ? pParentWnd->GetSafeWidget() : nullptr);
    w->show();
    return w;
}

BOOL CSplitPaneFrame::OnCreateClient(void*, CCreateContext*) {
    // The views take their document from the design frame once the panes exist.
    CCreateContext ctx;
    ctx.m_pNewViewClass = m_pViewClass;
    m_pPaneView = dynamic_cast<CView*>(CreateView(&ctx, AFX_IDW_PANE_FIRST));
    if (!m_pPaneView) return FALSE;
    RecalcLayout();
    m_pPaneView->SendMessage(WM_INITIALUPDATE);
    SetActiveView(m_pPaneView, FALSE);
    return TRUE;
}

CSplitFrame_Layout::CSplitFrame_Layout() : CSplitPaneFrame(RUNTIME_CLASS(CLayoutView)) {}

CLayoutView* CSplitFrame_Layout::GetLayoutView() const { return dynamic_cast<CLayoutView*>(m_pPaneView); }
