#pragma once
// The small frames inside the design window's panes: each makes one view in its client area and
// makes it its own active view, and docks its toolbars inside the pane. A command of a pane's
// toolbar goes to the pane's view (and its document), the pane frame, then the design window.
#include "platform/ui/Frame.h"
#include "render/MyToolBar.h"

class CModelView;
class CLayoutView;
class CPatView;

class CSplitPaneFrame : public CFrameWnd {
    DECLARE_DYNAMIC(CSplitPaneFrame)
public:
    ~CSplitPaneFrame() override;
    // The view of the frame's view class, its first update sent, and the pane's toolbars; false
    // when one cannot be made.
    BOOL OnCreateClient(void* lpcs, CCreateContext* pContext) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    CView* GetPaneView() const { return m_pPaneView; }
    CMyToolBar m_wndPaneToolBar;

protected:
    // pViewClass: the pane's view; the pane toolbar's resource and the command that shows and hides
    // it (whose tooltip is the bar's title).
    CSplitPaneFrame(CRuntimeClass* pViewClass, UINT nToolBarId, UINT nToggleId)
        : m_pViewClass(pViewClass), m_nToolBarId(nToolBarId), m_nToggleId(nToggleId) {}
    // A child of the splitter that docks bars: a main-window widget made a plain child (one of its
    // own would be a top-level window).
    QWidget* CreateFrameWidget(CWnd* pParentWnd) override;
    // The bar of resource id in this pane, titled by the toggle command's tooltip; false when it
    // cannot be made.
    bool CreatePaneBar(CMyToolBar& bar, UINT id, UINT toggleId, bool visible);
    virtual bool CreateBars() { return CreatePaneBar(m_wndPaneToolBar, m_nToolBarId, m_nToggleId, true); }

    CRuntimeClass* m_pViewClass;
    UINT m_nToolBarId, m_nToggleId;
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

    CMyToolBar m_wndTextureEditBar;  // 119, shown by 33067

protected:
    bool CreateBars() override;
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

protected:
    bool CreateBars() override;
};
