#pragma once
// The window of one design: its client area is the 3D model view beside a nested splitter that holds
// the layout view (the 2D pattern pane above it stays hidden while there is no 2D view); its toolbars
// live in the main window; it owns the status bar's texts while it is active. The frame and its views
// work on the frame's own document; the library's current document follows the active frame.
#include "platform/ui/Frame.h"
#include "render/BarChildFrame.h"
#include "render/MyToolBar.h"
#include "sys/BaseOperation.h"
#include "ui/doc/DocWindows.h"

#include <memory>

class CWyDoc;
class CPatView;
class CModelView;
class CLayoutView;
class CGLView;
class QObject;
class CX3DBiSplitterWnd;
class CX3DTriSplitter;
class CSplitFrame_3D;
class CSplitFrame_Layout;

class CWyFrame : public CBarChildFrame, public CNotifySys {
    DECLARE_DYNCREATE(CWyFrame)
public:
    // Window ids of the panes.
    static constexpr UINT kOuterSplitterId = AFX_IDW_PANE_FIRST, kNestedSplitterId = 1, k3DPaneId = 2,
                          k2DPaneId = 11, kLayoutPaneId = 12;
    static constexpr UINT kMainToolBarId = 146, kMeasureToolBarId = 121;

    CWyFrame();
    ~CWyFrame() override;

    int GetModuleID() override { return 0; }

    int OnCreate(void* lpCreateStruct) override;
    BOOL OnCreateClient(void* lpcs, CCreateContext* pContext) override;
    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // A command goes to the pane last clicked (its map, then the document's), then to this frame.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // The outer splitter fills the client area.
    void RecalcLayout(BOOL bNotify = TRUE) override;

    // ---- the active pane ----
    void ActivateModelPane();
    void ActivatePatPane();
    // The 3D view's (2D view's) active flag.
    bool IsModelPaneActive() const;
    bool IsPatPaneActive() const { return false; }  // no 2D view yet
    // A click in a view: its flag set, the others' cleared, its pane marked in both splitters.
    void ActivatePane(CGLView* pView);
    bool IsModelViewActive() const { return m_nActiveView == 0; }
    bool IsPatViewActive() const { return m_nActiveView == 1; }
    // The position of the first item whose text is exactly lpszText; -1 when none (or no items).
    static int FindMenuItem(CMenu* pMenu, LPCSTR lpszText);
    bool IsShowTexturetoolbar() const;
    // Enables and checks the buttons of the toolbars against the main frame's command routing.
    void RefreshToolBar();
    CX3DTriSplitter* GetTriSplitterWnd() const { return m_pSplitter.get(); }
    // The nested splitter (2D pane above the layout pane).
    CX3DTriSplitter* GetNestedSplitterWnd() const { return m_pNested; }
    // What the views do when one of this frame's splitters collapsed or opened a pane.
    void FollowCollapse(CX3DBiSplitterWnd* pSplitter);
    // This frame's own document (the one its template made it for).
    CWyDoc* GetDocument() const { return m_pDoc; }
    CStatusBar* GetStatusBar() const { return m_pStatusBar; }

    // ---- toolbar visibility commands ----
    void OnViewMaintoolbar();                         // 32852
    void OnUpdateViewMaintoolbar(CCmdUI* pCmdUI);
    void OnShowMeasureTool();                         // 32849, 33042
    void OnUpdateViewMeasurementtoolbar(CCmdUI* pCmdUI);
    void OnUpdateShowMeasureTool(CCmdUI* pCmdUI);
    void OnViewMainToolbar();                         // 32851: the drawing toolbar
    void OnUpdateViewMainToolbar(CCmdUI* pCmdUI);
    void OnView3dtoolbar();                           // 32850
    void OnUpdateView3dtoolbar(CCmdUI* pCmdUI);
    void OnView2dtoolbar();                           // 32899
    void OnUpdateView2dtoolbar(CCmdUI* pCmdUI);
    void OnViewPTNtoolbar();                          // 33083
    void OnUpdateViewPTNtoolbar(CCmdUI* pCmdUI);
    void OnViewLayoutToolbar();                       // 33076
    void OnUpdateViewLayoutToolbar(CCmdUI* pCmdUI);
    void OnViewTexturetoolbar();                      // 32848
    void OnUpdateViewTexturetoolbar(CCmdUI* pCmdUI);
    // ---- measuring tools of the 3D view (WyFrameMeasure.cpp): the command starts the tool, or leaves it
    // when it runs already ----
    void OnMeasureLineLength();                       // 32869
    void OnMeasurePatialLength();                     // 32860
    void OnMeasureArea();                             // 32873
    void OnMeasureRuler();                            // 32893
    void OnUpdateMeasureLineLength(CCmdUI* pCmdUI);
    void OnUpdateMeasurePatialLength(CCmdUI* pCmdUI);
    void OnUpdateMeasureArea(CCmdUI* pCmdUI);
    void OnUpdateMeasureRuler(CCmdUI* pCmdUI);
    // ---- settings commands (WyFrameSettings.cpp) ----
    void OnSettingObjectsize();                       // 33047
    void OnUpdateSettingObjectsize(CCmdUI* pCmdUI);
    void OnSetAutoSave();                             // 33134
    void OnSetUnit();                                 // 32805
    void OnUpdateSetUnit(CCmdUI* pCmdUI);
    void OnSetGridsize();                             // 32806
    void OnUpdateSetGridsize(CCmdUI* pCmdUI);
    void OnColorBackground();                         // 32955
    void OnColorModelcolor();                         // 32956
    void OnUpdateColorModelcolor(CCmdUI* pCmdUI);
    // ---- texture commands (WyFrameTextureCommands.cpp) ----
    void OnTexDlg();                                  // 32823
    void OnUpdateTexDlg(CCmdUI* pCmdUI);
    void OnTextureCopy();                             // 33298
    void OnUpdateTextureCopy(CCmdUI* pCmdUI);
    void OnTexturePaste();                            // 32895
    void OnUpdateTexturePaste(CCmdUI* pCmdUI);
    // The render-mode button's arrow: menu 150 below the button.
    void OnToolbarDropDown(NMHDR* pNotifyStruct, LRESULT* pResult);
    // The 3D view as a GL view (null before the panes exist).
    CGLView* ModelGLView() const;

    CStatusBar* m_pStatusBar = nullptr;
    CPatView* m_pPatView = nullptr;
    CModelView* m_pModelView = nullptr;
    CLayoutView* m_pLayoutView = nullptr;
    int m_nActiveView = 0;   // 0: the 3D view is the design's active view, 1: the 2D view
    int m_nSplitMode = 2;
    CMyToolBar m_wndToolBar;         // 146 "主工具栏"
    CMyToolBar m_wndDrawToolBar;     // no window
    CMyToolBar m_wndTextureToolBar;  // no window
    CMyToolBar m_wndMeasureToolBar;  // 121 "测量工具栏"
    CPoint m_LastDropDownAt{-1, -1};  // screen point the render-mode menu opened at

protected:
    // Sets the five panes of the main window's status bar; false when the indicators fail.
    bool SetStatusPanes(bool activation);
    void ToggleBar(CControlBar* pBar);
    void CheckBar(CCmdUI* pCmdUI, CControlBar* pBar);
    CControlBar* PaneToolBar(int which) const;
    // Gives the views their neighbours and this frame, and the document its views.
    void BindViews();

    // ---- the 3D pane (WyFrameModelPane.cpp) ----
    // The 3D pane frame in the outer splitter's first pane; null when it cannot be made.
    CWnd* CreateModelPane(CCreateContext* pContext);
    void BindModelView();
    // Deactivation: the running tools end.
    void ResetViewTools();

    std::unique_ptr<CX3DTriSplitter> m_pSplitter;
    std::unique_ptr<QObject> m_modelClicks;  // a press in the 3D view makes it the active pane
    CX3DTriSplitter* m_pNested = nullptr;
    CWyDoc* m_pDoc = nullptr;

    // What the document asks of this window (WyFrameDocWindows.cpp); apart from the frame because the
    // frame's own IsModelViewActive reads its active view index, the document's the 3D view's flag.
    class DocWindows : public CDocWindows {
    public:
        explicit DocWindows(CWyFrame* frame) : m_frame(frame) {}
        bool IsModelViewActive() const override;
        bool IsPatViewActive() const override;
        void SetModelViewActive() override;
        void SetPatViewActive() override;
        void ShowTextureToolbar() override;
        bool IsDeformColorShown() const override;
        bool IsColorScaleShown() const override;
        void SwitchAnalysisOff() override;
        void ShowColorScaleDlg() override;
        void UpdateDeformColors() override;
        void DestroyColorScaleDlg() override;
        int GetPatToolMode() const override;
        void HideSeamDialog() override;
        bool RunAutoSaveDlg(int& minutes, int& autoSave) override;
        void StartAutoSaveTimer(unsigned milliseconds) override;
        void DestroyTextureDlg() override;

    private:
        CWyFrame* m_frame;
    };
    DocWindows m_docWindows{this};

    DECLARE_MESSAGE_MAP()
};
