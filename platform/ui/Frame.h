#pragma once
// Frames, views, documents, menus, toolbars and the status bar on Qt 6 Widgets.
// Commands go from the active child frame to its active view, the view's document, the child frame,
// the main frame and the application; menus and toolbars are kept in step by the update handlers
// (a menu before it opens, toolbars on idle). Accelerators run through the active child frame's
// table first, then the main frame's, and fire only when the command is enabled.
#include "platform/Resources.h"
#include "platform/ui/Wnd.h"

#include <vector>

class QObject;
class QMenu;
class QAction;
class QMainWindow;
class QStackedWidget;
class QLabel;
class CDC;
class CDocument;
class CView;
class CFrameWnd;
class CMDIFrameWnd;
class CMDIChildWnd;
class CImageList;
class CControlBarInfo;

constexpr UINT AFX_IDW_PANE_FIRST = 59648;
constexpr UINT AFX_IDW_TOOLBAR = 59392;
constexpr UINT AFX_IDW_STATUS_BAR = 59393;
constexpr UINT AFX_IDW_DOCKBAR_TOP = 59419;
constexpr UINT AFX_IDW_DOCKBAR_LEFT = 59420;
constexpr UINT AFX_IDW_DOCKBAR_RIGHT = 59421;
constexpr UINT AFX_IDW_DOCKBAR_BOTTOM = 59422;
constexpr UINT AFX_IDW_DOCKBAR_FLOAT = 59423;
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM;
constexpr DWORD CBRS_GRIPPER = 0x00400000;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0080;
constexpr DWORD TBSTYLE_FLAT = 0x0800;
constexpr UINT SBPS_NORMAL = 0x0000;
constexpr UINT SBPS_NOBORDERS = 0x0100;
constexpr UINT SBPS_POPOUT = 0x0200;
constexpr UINT SBPS_DISABLED = 0x04000000;
constexpr UINT SBPS_STRETCH = 0x08000000;
constexpr UINT ID_SEPARATOR = 0;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_VERTICAL = 0x0040;
constexpr UINT TPM_RETURNCMD = 0x0100;
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
// The framework's own commands that its classes answer by default.
constexpr UINT ID_FILE_SAVE = 57603;
constexpr UINT ID_NEXT_PANE = 57680;
constexpr UINT ID_PREV_PANE = 57681;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;

// A menu (a popup, or the top level of a menu resource whose items are popups).
class CMenu {
public:
    CMenu() = default;
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    BOOL LoadMenu(UINT nIDResource);  // through the resource chain
    BOOL CreatePopupMenu();
    BOOL DestroyMenu();
    QMenu* GetSafeMenu() const { return m_pMenu; }
    void Attach(QMenu* menu, bool owns);

    int GetMenuItemCount() const;  // -1 for no menu
    UINT GetMenuItemID(int nPos) const;  // 0 for separators, -1 for popups
    int GetMenuString(UINT nIDItem, CString& text, UINT nFlags) const;
    CMenu* GetSubMenu(int nPos) const;
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    BOOL AppendMenu(UINT nFlags, UINT nIDNewItem, LPCSTR text);
    // Opens the menu at (x, y) in screen coordinates; the chosen command is posted to pWnd
    // (or returned with TPM_RETURNCMD). lpRect is kept free of the menu.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);

    // The QAction of a command id anywhere in the menu, or null.
    QAction* FindAction(UINT id) const;

private:
    QAction* ActionAt(UINT item, UINT flags) const;
    QMenu* m_pMenu = nullptr;
    bool m_owns = false;
    mutable std::vector<std::unique_ptr<CMenu>> m_subMenus;
};

// The update object of a menu item or toolbar button.
class CActionCmdUI : public CCmdUI {
public:
    explicit CActionCmdUI(QAction* action) : m_pAction(action) {}
    void Enable(BOOL bOn = TRUE) override;
    void SetCheck(int nCheck = 1) override;
    void SetRadio(BOOL bOn = TRUE) override;
    void SetText(LPCSTR lpszText) override;

private:
    QAction* m_pAction;
};

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    ~CDocument() override;
    virtual BOOL OnNewDocument() { return TRUE; }
    virtual BOOL OnOpenDocument(LPCSTR lpszPathName) { (void)lpszPathName; return TRUE; }
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    CDocTemplate* m_pDocTemplate = nullptr;
    void AddView(CView* pView);
    void RemoveView(CView* pView);
    const std::vector<CView*>& GetViews() const { return m_views; }
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0, void* pHint = nullptr);
    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCSTR title) { m_strTitle = title; }
    const CString& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(LPCSTR path) { m_strPathName = path; }
    BOOL IsModified() const { return m_bModified; }
    void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }
    // The save command (ID_FILE_SAVE) saves the document through DoFileSave; a document without a
    // file of its own keeps the base's, which saves nothing.
    void OnFileSave() { DoFileSave(); }
    virtual void DoFileSave() {}

protected:
    CString m_strTitle;
    CString m_strPathName;
    BOOL m_bModified = FALSE;
    std::vector<CView*> m_views;
    DECLARE_MESSAGE_MAP()
};

class CDocTemplate;

struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    ~CView() override;
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID) override;
    BOOL Create(CWnd* pParentWnd, UINT nID, CCreateContext* pContext);

    CDocument* GetDocument() const { return m_pDocument; }
    void SetDocument(CDocument* pDoc);

    virtual void OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
    virtual void OnUpdate(CView* pSender, LPARAM lHint, void* pHint) { (void)pSender; (void)lHint; (void)pHint; Invalidate(); }
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
        (void)bActivate; (void)pActivateView; (void)pDeactiveView;
    }
    virtual void OnDraw(CDC* pDC) { (void)pDC; }
    void OnPaint() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A view answers a command first, then its document.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    bool HandleEvent(QEvent* event) override;
    CDocument* m_pDocument = nullptr;
};

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
    void EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle; }
    DWORD GetDockStyle() const { return m_dwDockStyle; }
    BOOL IsFloating() const;
    // Runs the update handlers of the bar's items against pTarget.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) { (void)pTarget; (void)bDisableIfNoHndler; }
    CFrameWnd* GetDockingFrame() const { return m_pDockSite; }
    // The bar's place for a saved docking layout (DockState.h), and putting it back there: docked
    // through its docking frame, or floating at the saved screen position; shown as saved.
    void GetBarInfo(CControlBarInfo* pInfo) const;
    void SetBarInfo(const CControlBarInfo* pInfo, CFrameWnd* pFrameWnd);

    int m_nMRUWidth = 32767;

protected:
    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    CFrameWnd* m_pDockSite = nullptr;
};

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    ~CToolBar() override;
    // The bar lives in pParentWnd (a frame) and docks there.
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect rcBorders = CRect(),
                  UINT nID = AFX_IDW_TOOLBAR);
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR) {
        return CreateEx(pParentWnd, 0, dwStyle, CRect(), nID);
    }
    // Buttons, their images (the bitmap of the same id: one strip of cx-wide images) and their
    // texts (the command's string "prompt\ntooltip").
    BOOL LoadToolBar(UINT nIDResource);
    int GetCount() const { return int(m_buttons.size()); }
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nIDFind) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    QAction* GetAction(int nIndex) const;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    // The buttons' images: button k shows image k of the list (separators take none). The normal
    // list is the resting image, the hot one is shown under the mouse, the disabled one when the
    // command is disabled. The lists stay the caller's and must outlive their use here.
    void SetImageList(CImageList* pList);
    void SetHotImageList(CImageList* pList);
    void SetDisabledImageList(CImageList* pList);

private:
    void ApplyImages();
    std::vector<QAction*> m_buttons;  // null for separators
    std::vector<int> m_imageIndex;    // image of each button, -1 for separators
    CImageList* m_pNormalImages = nullptr;
    CImageList* m_pHotImages = nullptr;
    CImageList* m_pDisabledImages = nullptr;
};

class CStatusBar : public CControlBar {
public:
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);
    // One pane per id; an indicator's text is its string; ID_SEPARATOR panes start empty, pane 0 stretches.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    int GetCount() const { return int(m_panes.size()); }
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
    // With bUpdate the pane is repainted at once (long work runs without the event loop).
    BOOL SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate = TRUE);
    CString GetPaneText(int nIndex) const;
    int CommandToIndex(UINT nIDFind) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    // Text measures with the bar's font.
    CSize GetTextExtent(LPCSTR text) const;
    int GetAveCharWidth() const;

private:
    struct Pane {
        UINT id;
        UINT style;
        int width;
        QLabel* label;
    };
    static void KeepHeight(QLabel* label);
    std::vector<Pane> m_panes;
};

class CFrameWnd : public CWnd {
    DECLARE_DYNAMIC(CFrameWnd)
public:
    ~CFrameWnd() override;
    // The window, its menu, accelerators and title (string nIDResource) from resources.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    // Without an override: the view of the context's view class as the pane window.
    virtual BOOL OnCreateClient(void* lpcs, CCreateContext* pContext);
    // A view (or other window) of the context's class as child nID; the frame owns it.
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
    // Sends the first update to the frame's views and makes the first one active.
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);

    virtual CView* GetActiveView() const { return m_pActiveView; }
    virtual void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CDocument* GetActiveDocument();
    virtual CFrameWnd* GetActiveFrame() { return this; }

    void EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle; }
    // Docks a toolbar on a side (by dock bar id, else by its alignment style). Without lpRect it goes
    // to the end of the side's last row. With lpRect (screen coordinates) it joins the row that holds
    // the rectangle's top (or a new row above, between or below the rows), before the first bar
    // that starts at or right of the rectangle's left edge (for a side bar: top and left swapped).
    void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
    // Makes a toolbar a floating window at the screen point, horizontal unless dwStyle asks for a
    // side alignment.
    void FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle = CBRS_ALIGN_TOP);
    // With bDelay the change takes effect at the next layout pass (the next idle pass at the latest).
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    // The idle pass: toolbars' update handlers, delayed bar changes, the title.
    virtual void OnIdleUpdateCmdUI();
    // The update handlers of this frame's visible bars, routed through this frame.
    void UpdateBars();
    // The bars of the frames inside this one (a child frame's panes): the main frame's idle pass runs
    // them for its active child.
    virtual void UpdateInnerBars() {}

    CMenu* GetMenu() const { return m_pMenu.get(); }
    // Bars whose update handlers run in this frame's idle pass (toolbars created in the frame).
    void AddControlBar(CControlBar* pBar);
    void RemoveControlBar(CControlBar* pBar);
    // Runs the update handlers of a popup's items (done before the popup opens).
    void UpdatePopup(QMenu* popup);
    const platform::ResAccelTable* GetAccelTable() const { return m_hAccelTable; }
    void SetAccelTable(const platform::ResAccelTable* t) { m_hAccelTable = t; }
    UINT GetResourceId() const { return m_nIDHelp; }
    QMainWindow* GetMainWindow() const;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnClose() override;

    // Looks a key message up in one table; true when it was an accelerator (run when enabled).
    bool TranslateAccel(const platform::ResAccelTable* table, MSG* pMsg, CWnd* commandTarget);

    // The next and previous pane commands (ID_NEXT_PANE, ID_PREV_PANE): by default through the
    // splitter that holds the active view; a frame whose panes lie elsewhere gives its own.
    virtual bool CanActivateNextPane(bool bPrev);
    virtual void ActivateNextPane(bool bPrev);
    void OnNextPane() { ActivateNextPane(false); }
    void OnPrevPane() { ActivateNextPane(true); }
    void OnUpdateNextPane(CCmdUI* pCmdUI);

protected:
    // The widget that holds the frame: a QMainWindow for top-level frames.
    virtual QWidget* CreateFrameWidget(CWnd* pParentWnd);
    // Puts the menu bar in step with the given menu.
    void ShowMenu(CMenu* menu);
    void InstallKeyFilter();
    bool HandleEvent(QEvent* event) override;

    CView* m_pActiveView = nullptr;
    std::unique_ptr<CMenu> m_pMenu;
    const platform::ResAccelTable* m_hAccelTable = nullptr;
    UINT m_nIDHelp = 0;
    DWORD m_dwDockStyle = 0;
    CString m_strTitle;
    std::vector<CControlBar*> m_bars;
    std::vector<std::pair<CControlBar*, bool>> m_delayedShow;
    std::unique_ptr<QObject> m_keyFilter;
    std::vector<std::unique_ptr<CCmdTarget>> m_createdViews;
    DECLARE_MESSAGE_MAP()
};

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNAMIC(CMDIFrameWnd)
public:
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    CMDIChildWnd* MDIGetActive(BOOL* pbMaximized = nullptr) const;
    void MDIActivate(CWnd* pWndActivate);
    const std::vector<CMDIChildWnd*>& GetChildren() const { return m_children; }
    CFrameWnd* GetActiveFrame() override;
    QStackedWidget* GetClientWidget() const { return m_pClient; }

protected:
    QWidget* CreateFrameWidget(CWnd* pParentWnd) override;

public:

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    void OnIdleUpdateCmdUI() override;

private:
    friend class CMDIChildWnd;
    void AddChild(CMDIChildWnd* child);
    void RemoveChild(CMDIChildWnd* child);
    QStackedWidget* m_pClient = nullptr;
    std::vector<CMDIChildWnd*> m_children;
    CMDIChildWnd* m_pActiveChild = nullptr;
};

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNAMIC(CMDIChildWnd)
public:
    ~CMDIChildWnd() override;
    // A child of the MDI frame pParentWnd; its menu and accelerators (resource nIDResource) replace the
    // main frame's while it is active.
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = 0, CWnd* pParentWnd = nullptr,
                   CCreateContext* pContext = nullptr) override;
    BOOL DestroyWindow() override;
    CMDIFrameWnd* GetMDIFrame() const { return m_pMDIFrame; }
    void MDIActivate();
    virtual void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    QWidget* CreateFrameWidget(CWnd* pParentWnd) override;

private:
    CMDIFrameWnd* m_pMDIFrame = nullptr;
};

// A splitter of fixed rows and columns; each pane is a view created from its class. The active pane
// is the parent frame's active view, so commands reach it through the frame. As in the old framework
// a pane is the child window whose control id is IdFromRowCol(row, col): a derived splitter can take
// a pane out of the grid (or put another in) by changing ids and the row and column counts.
class CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)
public:
    enum ESplitType { splitBox, splitBar, splitIntersection, splitBorder };
    // Hit-test codes of the bars: a bar between rows r and r+1 is vSplitterBar1 + r, one between
    // columns c and c+1 hSplitterBar1 + c.
    enum HitTestValue { noHit = 0, vSplitterBar1 = 101, vSplitterBar15 = 115, hSplitterBar1 = 201, hSplitterBar15 = 215 };

    ~CSplitterWnd() override;
    BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                      UINT nID = AFX_IDW_PANE_FIRST);
    // The pane's view from its class; sizeInit gives the column's width and the row's height.
    virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);
    CWnd* GetPane(int row, int col) const;
    int IdFromRowCol(int row, int col) const { return int(AFX_IDW_PANE_FIRST) + row * 16 + col; }
    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    void SetColumnInfo(int col, int cxIdeal, int cxMin);
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;
    // Places the panes: each row and column at its ideal size, one narrower than its minimum is
    // hidden, the last takes what is left.
    virtual void RecalcLayout();
    CWnd* GetActivePane(int* pRow = nullptr, int* pCol = nullptr) const;
    void SetActivePane(int row, int col, CWnd* pWnd = nullptr);
    // The pane after (bPrev: before) the active one, row by row and round; there is one when another
    // pane exists besides an active one.
    BOOL CanActivateNext(BOOL bPrev = FALSE) const;
    void ActivateNext(BOOL bPrev = FALSE);
    // Removes a row or column with its panes (not the last one).
    virtual void DeleteRow(int rowDelete);
    virtual void DeleteColumn(int colDelete);

    // A bar drag: StartTracking takes the mouse for the bar of the hit code; while it lasts the
    // bar follows the mouse; StopTracking ends it, keeping the new place only when accepted.
    virtual void StartTracking(int ht);
    virtual void StopTracking(BOOL bAccept);
    BOOL IsTracking() const { return m_htTrack != noHit; }
    // The keyboard's road to a bar drag: the mouse is put on the first bar and tracking starts.
    virtual BOOL DoKeyboardSplit();
    int HitTest(CPoint pt) const;
    // The rectangle of the bar of a hit code, in the splitter's coordinates (empty when none).
    CRect GetBarRect(int ht) const;
    // The rectangle of a pane in the splitter's coordinates.
    CRect GetPaneRect(int row, int col) const;
    // Bars are filled with the face colour; the frame around each visible pane (splitBorder, the
    // pane's rectangle grown by the border) is drawn sunken. With a null DC the part is invalidated.
    virtual void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect);

    void OnPaint() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;

    int m_cxSplitter = 6, m_cySplitter = 6;        // bar sizes
    int m_cxSplitterGap = 6, m_cySplitterGap = 6;  // space between panes
    int m_cxBorder = 2, m_cyBorder = 2;           // frame of a pane inside the gap

protected:
    struct CRowColInfo {
        int nMinSize = 0, nIdealSize = 0, nCurSize = 0;
    };
    bool HandleEvent(QEvent* event) override;
    static void Layout(std::vector<CRowColInfo>& infos, int count, int total, int gap);
    std::vector<CRowColInfo> m_pRowInfo, m_pColInfo;  // m_nMaxRows and m_nMaxCols entries
    int m_nRows = 0, m_nCols = 0;
    int m_nMaxRows = 0, m_nMaxCols = 0;
    std::vector<std::unique_ptr<CCmdTarget>> m_created;

private:
    int m_htTrack = noHit;
    int m_trackStartIdeal = 0;
};

// Makes a document with its frame and view for "new" and "open".
class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
    CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
    ~CDocTemplate() override;
    // The field of string nIDResource ("title\ndocName\nfileNewName\n...").
    virtual BOOL GetDocString(CString& rString, DocStringIndex index) const;
    virtual CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    CDocument* CreateNewDocument();
    // The frame of resource nIDResource over pDoc, with a view of the view class.
    CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
    POSITION GetFirstDocPosition() const;
    CDocument* GetNextDoc(POSITION& pos) const;
    // Closes the document's frames and deletes it.
    void CloseDocument(CDocument* pDoc);

    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;

protected:
    std::vector<std::unique_ptr<CDocument>> m_docs;
    std::vector<std::pair<CDocument*, std::unique_ptr<CFrameWnd>>> m_frames;
};

class CMultiDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CMultiDocTemplate)
public:
    using CDocTemplate::CDocTemplate;
    // Null path: a new document (OnNewDocument); otherwise OnOpenDocument(path). Null on failure,
    // with nothing left behind.
    CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
};
