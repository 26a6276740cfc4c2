#pragma once
// The window of one design: its client area is the 3D model view beside a nested splitter that holds
// the 2D pattern view above the layout view; its toolbars
// live in the main window; it owns the status bar's texts while it is active. The frame and its views
// work on the frame's own document; the library's current document follows the active frame.
#include "platform/ui/Frame.h"
#include "render/BarChildFrame.h"
#include "render/MyToolBar.h"
#include "sys/BaseOperation.h"
#include "ui/doc/DocWindows.h"

#include <memory>
#include <string>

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
class CSplitFrame_2D;
class CSplitPaneFrame;

class CWyFrame : public CBarChildFrame, public CNotifySys {
    DECLARE_DYNCREATE(CWyFrame)
public:
    // Window ids of the panes.
    static constexpr UINT kOuterSplitterId = AFX_IDW_PANE_FIRST, kNestedSplitterId = 1, k3DPaneId = 2,
                          k2DPaneId = 11, kLayoutPaneId = 12;
    static constexpr UINT kMainToolBarId = 146, kMeasureToolBarId = 121, kDrawToolBarId = 147, kTextureToolBarId = 119;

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
    bool IsPatPaneActive() const;
    // A click in a view: its flag set, the others' cleared, its pane marked in both splitters (unless
    // markPanes is false: the splitters already show it).
    void ActivatePane(CGLView* pView, bool markPanes = true);
    // F6 and Shift+F6: the next or previous shown pane of 3D, 2D and layout, round, as a click on it.
    bool CanActivateNextPane(bool bPrev) override;
    void ActivateNextPane(bool bPrev) override;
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
    // The pane frames (0: the 3D pane, 1: the 2D pane, 2: the layout pane) and their own toolbars.
    CSplitPaneFrame* PaneFrame(int which) const;
    CControlBar* PaneToolBar(int which) const;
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
    void OnEditTexture();                             // 33067: the texture toolbar shown or hidden
    void OnUpdateEditTexture(CCmdUI* pCmdUI);
    // The pane frames' bars run their update handlers in the main window's idle pass.
    void UpdateInnerBars() override;
    // ---- measuring tools (WyFrameMeasure.cpp): the command starts the tool in the active pane, or
    // leaves it when it runs already ----
    void OnMeasureLineLength();                       // 32869
    void OnMeasurePatialLength();                     // 32860
    void OnMeasureArea();                             // 32873
    void OnMeasureRuler();                            // 32893
    void OnUpdateMeasureLineLength(CCmdUI* pCmdUI);
    void OnUpdateMeasurePartialLength(CCmdUI* pCmdUI);
    void OnUpdateMeasureArea(CCmdUI* pCmdUI);
    void OnUpdateMeasureRuler(CCmdUI* pCmdUI);
    // ---- navigation, drawing and control-point tools (WyFrameToolCommands.cpp): each command gives
    // its tool to the active pane's view, or takes it back when it runs already ----
    void OnRotate();                                  // 32844
    void OnMoveall();                                 // 32845
    void OnZoom();                                    // 32846
    void OnUpdateRotate(CCmdUI* pCmdUI);
    void OnUpdateMoveall(CCmdUI* pCmdUI);
    void OnUpdateZoom(CCmdUI* pCmdUI);
    void OnDrawLineSegment();                         // 32774
    void OnDrawCurve();                               // 32769
    void OnFreehandDraw();                            // 32779
    void OnPoint();                                   // 32782
    void OnDrawGLine();                               // 32815
    void OnDrawCentralline();                         // 33006
    void OnInsertCpt();                               // 32780
    void OnDeleteCpt();                               // 32777
    void OnBreakCurve();                              // 32778
    void OnConverToCurve();                           // 32781
    void OnConverttofreeline();                       // 33179
    void OnDrawNotch();                               // 32874
    void OnUpdateDrawLineSegment(CCmdUI* pCmdUI);
    void OnUpdateDrawCurve(CCmdUI* pCmdUI);
    void OnUpdateFreehandDraw(CCmdUI* pCmdUI);
    void OnUpdatePoint(CCmdUI* pCmdUI);
    void OnUpdateDrawGLine(CCmdUI* pCmdUI);
    void OnUpdateDrawCentralLine(CCmdUI* pCmdUI);
    void OnUpdateInsertCpt(CCmdUI* pCmdUI);
    void OnUpdateDeleteCpt(CCmdUI* pCmdUI);
    void OnUpdateBreakCurve(CCmdUI* pCmdUI);
    void OnUpdateConverToCurve(CCmdUI* pCmdUI);
    void OnUpdateTool3dMovecuttingline(CCmdUI* pCmdUI);  // 32896 (the 3D view runs the command)
    void OnUpdateAutoLinkCpt(CCmdUI* pCmdUI);            // 33078
    void OnUpdateConverttofreeline(CCmdUI* pCmdUI);
    void OnUpdateDrawNotch(CCmdUI* pCmdUI);
    void OnUpdateInloopPattern(CCmdUI* pCmdUI);          // 33115 (no command handler)
    void OnUpdateInloopPattern_CL(CCmdUI* pCmdUI);       // 33185 (no command handler)
    // With no pencil line on any piece the document's freehand display is switched on, so that the
    // freehand tool can be chosen; run before the freehand item's rule reads the switch.
    void ShowFreehandWithoutPencilLines();
    // The first point command of a document gives it its point-mark size from the model's edge length.
    void EnsurePointSize();
    bool IsLayoutPaneActive() const;
    // ---- file and edit commands (WyFrameFileCommands.cpp) ----
    void OnFileNew();                                  // 57600
    void OnProjFileOpen();                             // 32770
    void OnFileImport();                               // 32877
    void OnUpdateFileImport(CCmdUI* pCmdUI);
    void OnFileExport();                               // 32878
    void OnUpdateFileExport(CCmdUI* pCmdUI);
    void OnPatternSave();                              // 32771
    void OnPatternSaveas();                            // 32772
    void OnUpdatePatternSave(CCmdUI* pCmdUI);          // both
    void OnSnapShotSave();                             // 33081
    void OnFileInformation();                          // 33039
    void OnUpdateFileInformation(CCmdUI* pCmdUI);
    void OnSetBGImage();                               // 33122
    void OnUpdateFileBgimage(CCmdUI* pCmdUI);
    void OnShowhideBgimage();                          // 33124
    void OnUpdateShowhideBgimage(CCmdUI* pCmdUI);
    void OnPrintSel();                                 // 32836
    void OnUpdatePrintSel(CCmdUI* pCmdUI);
    void OnPrintAll();                                 // 33074
    void OnUpdatePrintAll(CCmdUI* pCmdUI);
    void OnPlotter();                                  // 33144
    void OnUpdatePlotter(CCmdUI* pCmdUI);
    // 33084: the page set-up the printouts start from (the document keeps it for the pattern view).
    void OnPaperSettingUP();
    void OnEditUndo();                                 // 57643
    void OnUpdateEditUndo(CCmdUI* pCmdUI);
    void OnEditRedo();                                 // 57644
    void OnUpdateEditRedo(CCmdUI* pCmdUI);
    void OnEditDeleteall();                            // 32982
    void OnUpdateEditDeleteall(CCmdUI* pCmdUI);
    void OnEditSelectall();                            // 32981
    void OnUpdateEditSelectall(CCmdUI* pCmdUI);
    void OnEditDelete();                               // 32978
    void OnUpdateEditDelete(CCmdUI* pCmdUI);
    void OnEditMirror();                               // 32997
    void OnUpdateEditMirror(CCmdUI* pCmdUI);
    void OnManual();                                   // 32829
    void OnConnectServer();                            // 33254
    void OnUpdateConnectServer(CCmdUI* pCmdUI);
    // The user's manual of the interface language: the file string kManualFileString names
    // ("WY-Manual.pdf" built in), beside the program or in the installed data folder; empty when
    // there is none.
    static std::string ManualPath();
    static constexpr UINT kManualFileString = 41001;
    // ---- view and display commands (WyFrameViewCommands.cpp) ----
    void OnZoomall();                                  // 32831
    void OnUpdateZoomall(CCmdUI* pCmdUI);
    void OnRendermodeWireframe();                      // 32800
    void OnRendermodeSolid();                          // 32802
    void OnRendermodeTexture();                        // 32803
    void OnRendermodeTransparent();                    // 33319
    void OnUpdateRendermodeWireframe(CCmdUI* pCmdUI);
    void OnUpdateRendermodeSolid(CCmdUI* pCmdUI);
    void OnUpdateRendermodeTexture(CCmdUI* pCmdUI);
    void OnUpdateRendermodeTransparent(CCmdUI* pCmdUI);
    void OnUpdateRendermodel(CCmdUI* pCmdUI);          // 32833
    void OnShowBackgroundGrid();                       // 32867
    void OnUpdateShowBackgroundGrid(CCmdUI* pCmdUI);
    void OnShowRuler();                                // 33257
    void OnUpdateShowRuler(CCmdUI* pCmdUI);
    void OnShowCutlineLengthWhileMoving();             // 33095
    void OnUpdateShowCutlineLengthWhileMoving(CCmdUI* pCmdUI);
    void OnDisplayDeform();                            // 32789
    void OnUpdateDeform(CCmdUI* pCmdUI);
    void OnUpdateViewFrontView(CCmdUI* pCmdUI);        // the six standard views
    void OnUpdateViewPerspectiveView(CCmdUI* pCmdUI);  // 32872
    void OnUpdateHideWholeObject(CCmdUI* pCmdUI);      // 33136
    void OnUpdateHidePartialObject(CCmdUI* pCmdUI);    // 33005
    void OnUpdateShowWholeObject(CCmdUI* pCmdUI);      // 33007
    void OnUpdateShowCentralPlane(CCmdUI* pCmdUI);     // 32796
    void OnUpdateShowBoundaryLine(CCmdUI* pCmdUI);     // 32797
    void OnUpdateShowCtrlPoints3d(CCmdUI* pCmdUI);     // 32793
    void OnUpdateShowAllclines(CCmdUI* pCmdUI);        // 32794
    void OnUpdateShowGrainline(CCmdUI* pCmdUI);        // 32837
    void OnUpdateShowNotch(CCmdUI* pCmdUI);            // 32839
    void OnUpdateShowfreehandline(CCmdUI* pCmdUI);     // 32862
    void OnUpdateShowModelTexture(CCmdUI* pCmdUI);     // 33085
    // The 3D view's grid and ruler flags copied to the 2D view and the layout view; all three redrawn.
    void CopyGridAndRuler();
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
    // ---- layout and seam-chart commands (WyFrameLayoutCommands.cpp), whichever pane is active ----
    void OnSeamchart();                               // 32964
    void OnSeamRelationchart();                       // 33098
    // One rule for 32964 and 33098: a model with more than one pattern piece.
    void OnUpdateSeamchart(CCmdUI* pCmdUI);
    void OnTolayoutView();                            // 32968
    void OnUpdateTolayoutView(CCmdUI* pCmdUI);
    void OnToPattern();                               // 32961
    void OnUpdateToPattern(CCmdUI* pCmdUI);
    void OnLayout();                                  // 32974
    void OnUpdateLayout(CCmdUI* pCmdUI);
    void OnEditNewpattern();                          // 33013, when the 2D view does not take it
    void OnUpdateEditNewpattern(CCmdUI* pCmdUI);
    // ---- texture commands (WyFrameTextureCommands.cpp) ----
    void OnTexDlg();                                  // 32823
    // Before the textures are placed: a running deformation display ends with the tools of both views.
    void EndDeformationForTextures();
    void OnUpdateTexDlg(CCmdUI* pCmdUI);
    void OnTextureCopy();                             // 33298
    void OnUpdateTextureCopy(CCmdUI* pCmdUI);
    void OnTexturePaste();                            // 32895
    void OnUpdateTexturePaste(CCmdUI* pCmdUI);
    // ---- the 2D view's commands (WyFramePatCommands.cpp): templates, the 2D display switches, the sheet
    // items, the shapes, the line conversion, the piece tools and the darts ----
    // The 2D view shows the layout result or the seam chart: its editing items are off.
    bool IsPatBlocked() const;
    void OnSavePatternTemplate();                     // 33113
    void OnImportPatternTemplate();                   // 33102
    void OnUpdateSavePatternTemplate(CCmdUI* pCmdUI); // 33113, 33102
    // The template path the save dialog's answer names: ".ptn" is appended to a name with another
    // extension or none; the extension is compared lower-cased.
    static std::string PatternTemplatePath(const std::string& chosen);
    void OnShowBodyContour();                         // 33378
    void OnUpdateBodyContour(CCmdUI* pCmdUI);
    void OnShowLengthOfAllBoundary();                 // 33206 (F4)
    void OnUpdateShowLengthOfAllBoundary(CCmdUI* pCmdUI);
    void OnShowPatMesh();                             // 33064
    void OnUpdateShowPatMesh(CCmdUI* pCmdUI);
    void OnChangeSheetSize();                         // 33092, 33107: nothing
    void OnUpdateChangeSheetSize(CCmdUI* pCmdUI);
    void OnUpdateInputText(CCmdUI* pCmdUI);           // 32787 (the 2D view runs the command)
    void OnTool2dDrawcircle();                        // 33061
    void OnTool2dDrawrectangle();                     // 33059
    void OnTool2dDrawArc();                           // 33364
    void OnTool2dDrawFlounce();                       // 33365
    void OnUpdateTool2dDrawcircle(CCmdUI* pCmdUI);
    void OnUpdateTool2dDrawrectangle(CCmdUI* pCmdUI);
    void OnUpdateTool2dDrawArc(CCmdUI* pCmdUI);
    void OnUpdateTool2dDrawFlounce(CCmdUI* pCmdUI);
    void OnUpdateTool2dDrawgrainline(CCmdUI* pCmdUI); // 32898 (no command handler)
    void OnMeasureAngle3Pt();                         // 32859
    void OnUpdateMeasureAngle3Pt(CCmdUI* pCmdUI);
    void OnRotateX();                                 // 32883
    void OnRotateY();                                 // 32884
    void OnUpdateRotateX(CCmdUI* pCmdUI);
    void OnUpdateRotateY(CCmdUI* pCmdUI);
    void OnUpdateAlignSeamLine(CCmdUI* pCmdUI);       // 33200
    void OnCreateDartFoldLine();                      // 33387: mode 62
    void OnCreateDartOnLine();                        // 33391: mode 59
    void OnInsertDartAndWrinkle();                    // 33393: mode 60
    void OnAdjustDart();                              // 33396: mode 61
    void OnUpdateAdjustDart(CCmdUI* pCmdUI);          // the four dart items
    // A dart tool command in the active 2D view: its mode on (the running tool ends, the picked lines
    // stay), or off when it runs already.
    void ToggleDartTool(int mode);
    void OnTexZoom();                                 // 32826
    void OnTexMove();                                 // 32827
    void OnTexRotate();                               // 32828
    void OnUpdateTexZoom(CCmdUI* pCmdUI);
    void OnUpdateTexMove(CCmdUI* pCmdUI);
    void OnUpdateTexRotate(CCmdUI* pCmdUI);
    void ToggleTextureTool(int mode3D, int mode2D);
    void UpdateTextureTool(CCmdUI* pCmdUI, int mode3D, int mode2D);
    void OnEditCopy();                                // 57634
    void OnUpdateEditCopy(CCmdUI* pCmdUI);
    void OnEditPaste();                               // 57637
    void OnUpdateEditPaste(CCmdUI* pCmdUI);
    void OnConvertToGatherLine();                     // 33384
    void OnUpdateConvertToGatherLine(CCmdUI* pCmdUI);
    void OnCreateSeamMargin();                        // 32911
    void OnUpdateCreateSeamMargin(CCmdUI* pCmdUI);
    void OnSetSeam();                                 // 32958
    void OnDeleteSeam();                              // 32959
    void OnUpdateDeleteSeam(CCmdUI* pCmdUI);          // 32958, 32959
    void OnAlignSeamLine();                           // 33200
    void OnPatternMerge();                            // 33263
    void OnUpdatePatternMerge(CCmdUI* pCmdUI);
    void OnPatternAlign2Point();                      // 33355
    void OnUpdatePatternAlign2Point(CCmdUI* pCmdUI);
    void OnWrinkleDZ();                               // 552
    void OnUpdateWrinkleDZ(CCmdUI* pCmdUI);
    void OnMatrixLayout();                            // 33191 (its rule is the seam chart's)
    void OnPtnProperty();                             // 33294
    void OnPtnShrinkage();                            // 33358
    void OnUpdatePtnProperty(CCmdUI* pCmdUI);         // 33294
    void OnUpdatePtnShrinkage(CCmdUI* pCmdUI);        // 33358, the same rule
    void OnSheetFFD();                                // 33119
    void OnUpdateSheetFFD(CCmdUI* pCmdUI);
    void OnSheetfrozen();                             // 33175 (Ctrl+2)
    void OnUpdateSheetfrozen(CCmdUI* pCmdUI);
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
    CMyToolBar m_wndDrawToolBar;     // 147 "绘制工具栏"
    CMyToolBar m_wndTextureToolBar;  // 119, hidden until asked for
    CMyToolBar m_wndMeasureToolBar;  // 121 "测量工具栏"
    CPoint m_LastDropDownAt{-1, -1};  // screen point the render-mode menu opened at

protected:
    // Sets the five panes of the main window's status bar; false when the indicators fail.
    bool SetStatusPanes(bool activation);
    void ToggleBar(CControlBar* pBar);
    // The views' colours and lights written to the configuration now.
    void StoreViewColors();
    void CheckBar(CCmdUI* pCmdUI, CControlBar* pBar);
    // Gives the views their neighbours and this frame, and the document its views.
    void BindViews();

    // ---- the 3D pane (WyFrameModelPane.cpp) ----
    // The 3D pane frame in the outer splitter's first pane; null when it cannot be made.
    CWnd* CreateModelPane(CCreateContext* pContext);
    void BindModelView();
    // ---- the 2D pane (WyFrameModelPane.cpp, beside the 3D pane's) ----
    // The 2D pane frame in the nested splitter's first pane; null when it cannot be made.
    CWnd* CreatePatPane(CCreateContext* pContext);
    void BindPatView();
    void BindLayoutMoves();
    // Deactivation: the running tools end.
    void ResetViewTools();

    std::unique_ptr<CX3DTriSplitter> m_pSplitter;
    std::unique_ptr<QObject> m_modelClicks;  // a press in the 3D view makes it the active pane
    std::unique_ptr<QObject> m_patClicks;    // and one in the 2D view the 2D view
    std::unique_ptr<QObject> m_pDropDownArrow;  // a press on the render-mode button's arrow
    std::unique_ptr<QObject> m_layoutMoves;  // the layout view's pointer moves reach PreTranslateMessage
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
        void HideTextureToolbar() override;
        void ToggleSplitterPane(int pane) override;
        bool IsDeformColorShown() const override;
        bool IsColorScaleShown() const override;
        void SwitchAnalysisOff() override;
        void ShowColorScaleDlg() override;
        void UpdateDeformColors() override;
        void DestroyColorScaleDlg() override;
        int GetPatToolMode() const override;
        void HideSeamDialog() override;
        void ClearPatClipboard() override;
        void InitPatRenderFlag() override;
        void PlaceBackgroundImage(int width, int height) override;
        CGLView* SnapshotView() const override;
        bool RunAutoSaveDlg(int& minutes, int& autoSave) override;
        void StartAutoSaveTimer(unsigned milliseconds) override;
        void DestroyTextureDlg() override;
        void DestroyLayoutDlg() override;
        bool IsAnyLineShown(bool featureLinesToo) const override;
        void ShowSaved(const std::string& path) override;

    private:
        CWyFrame* m_frame;
    };
    DocWindows m_docWindows{this};

    DECLARE_MESSAGE_MAP()
};
