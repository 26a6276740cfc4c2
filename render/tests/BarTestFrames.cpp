#include "BarTestFrames.h"

#include "platform/ui/DC.h"

#include <QMainWindow>
#include <QWidget>

namespace bartest {

IMPLEMENT_DYNCREATE(RedView, CView)
IMPLEMENT_DYNCREATE(BlueView, CView)
IMPLEMENT_DYNCREATE(GreenView, CView)

void ColourView::OnDraw(CDC* pDC) {
    RECT r;
    GetClientRect(&r);
    pDC->FillSolidRect(&r, colour);
}

int DesignFrame::OnCreate(void* lpcs) {
    if (CBarChildFrame::OnCreate(lpcs) == -1 || !m_pMainFrame) return -1;
    const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
    if (!mainBar.CreateEx(m_pMainFrame, TBSTYLE_FLAT, style, CRect(), 146) || !mainBar.LoadToolBar(146)) return -1;
    if (!measureBar.CreateEx(m_pMainFrame, TBSTYLE_FLAT, style, CRect(), 121) || !measureBar.LoadToolBar(121))
        return -1;
    mainBar.SetFullColorImage(320, 321, kWhite);
    measureBar.SetFullColorImage(156, 163, kWhite);
    mainBar.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    mainBar.SetWindowText("主工具栏");
    m_pMainFrame->EnableDocking(CBRS_ALIGN_ANY);
    m_pMainFrame->DockControlBar(&mainBar, AFX_IDW_DOCKBAR_TOP);
    m_arrToolBars.push_back(&mainBar);
    measureBar.EnableDocking(CBRS_ALIGN_ANY);
    measureBar.SetWindowText("测量工具栏");
    DockControlBarLeftOf(&measureBar, &mainBar);
    m_arrToolBars.push_back(&measureBar);
    ShowBars(FALSE, TRUE);
    return 0;
}

BOOL DesignFrame::OnCreateClient(void* lpcs, CCreateContext* pContext) {
    if (!withSplitter) return CBarChildFrame::OnCreateClient(lpcs, pContext);
    CCreateContext ctx;
    if (!split.Create(this, RUNTIME_CLASS(RedView), RUNTIME_CLASS(BlueView), &ctx, true)) return FALSE;
    split.SetInitialStatus();
    return TRUE;
}

void DesignFrame::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) {
    CBarChildFrame::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
    if (bActivate) {
        ShowBars(TRUE, FALSE);
    } else {
        SaveToolbarStatus();
        ShowBars(FALSE, FALSE);
    }
}

MainWindow::MainWindow() {
    main.LoadFrame(0);
    app.m_pMainWnd = &main;
    main.GetSafeWidget()->resize(900, 600);
}

MainWindow::~MainWindow() { app.m_pMainWnd = nullptr; }

std::unique_ptr<DesignFrame> MainWindow::OpenDesign(bool withSplitter) {
    auto f = std::make_unique<DesignFrame>();
    f->withSplitter = withSplitter;
    if (!f->LoadFrame(0, 0, &main)) return nullptr;
    return f;
}

} // namespace bartest
