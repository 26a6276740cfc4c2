#pragma once
// The small frames inside the design window's panes: each makes one view in its client area and
// makes it its own active view. Their toolbars have no windows, so they read as hidden.
#include "platform/ui/Frame.h"
#include "render/MyToolBar.h"

class CModelView;
class CLayoutView;
class CPatView;

class CSplitPaneFrame : public CFrameWnd {
    DECLARE_DYNAMIC(CSplitPaneFrame)
public:
    ~CSplitPaneFrame() override;
    // The view of the frame's view class, its first update sent; false when it cannot be made.
    BOOL OnCreateClient(void* lpcs, CCreateContext* pContext) override;
    CView* GetPaneView() const { return m_pPaneView; }
    CMyToolBar m_wndPaneToolBar;

protected:
    explicit CSplitPaneFrame(CRuntimeClass* pViewClass) : m_pViewClass(pViewClass) {}
    // A plain child of the splitter (a frame widget of its own would be a top-level window).
    QWidget* CreateFrameWidget(CWnd* pParentWnd) override;

    CRuntimeClass* m_pViewClass;
    CView* m_pPaneView = nullptr;
};

// The 3D pane's frame also answers the texture commands of its own toolbars.
class CSplitFrame_3D : public CSplitPaneFrame {
    DECLARE_DYNCREATE(CSplitFrame_3D)
public:
    CSplitFrame_3D();
    ~CSplitFrame_3D() override;
    CModelView* GetModelView() const;

    void OnEditTexture();                      // 33067
    void OnUpdateEditTexture(CCmdUI* pCmdUI);
    void OnTexZoom();                          // 32826: tool 27
    void OnUpdateTexZoom(CCmdUI* pCmdUI);
    void OnTexMove();                          // 32827: tool 28
    void OnUpdateTexMove(CCmdUI* pCmdUI);
    void OnTexRotate();                        // 32828: tool 29
    void OnUpdateTexRotate(CCmdUI* pCmdUI);

    CMyToolBar m_wndTextureEditBar;

protected:
    void ToggleTextureTool(int mode);
    void UpdateTextureTool(CCmdUI* pCmdUI, int mode);

    DECLARE_MESSAGE_MAP()
};

class CSplitFrame_2D : public CSplitPaneFrame {
    DECLARE_DYNCREATE(CSplitFrame_2D)
public:
    CSplitFrame_2D();
    CPatView* GetPatView() const;
};

class CSplitFrame_Layout : public CSplitPaneFrame {
    DECLARE_DYNCREATE(CSplitFrame_Layout)
public:
    CSplitFrame_Layout();
    CLayoutView* GetLayoutView() const;
};
