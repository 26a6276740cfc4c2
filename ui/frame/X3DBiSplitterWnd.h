#pragma once
// A two-pane splitter of the design window: panes side by side or stacked, a bar the user drags,
// optional captions with a close button, and arrow buttons on the bar that collapse a pane to the
// bar and bring it back. A pane holds any window, also another splitter. The tri-splitter is the same
// with a pointer to the splitter nested in it.
#include "platform/CString.h"
#include "platform/ui/Frame.h"

#include <memory>
#include <vector>

class CWyFrame;
class QObject;

// A button rectangle with its look: hot (pointer over it), pressed or normal.
struct CBtn {
    static constexpr int kHot = 0, kPressed = 1, kNormal = 2;
    CRect rect;
    int kind = 1;
    int state = kNormal;
};

struct CPane {
    DWORD style = 0;
    bool collapsed = false;
    bool visible = true;
    CWnd* window = nullptr;
    CString caption;
    CRect paneRect;
    CRect captionRect;
    CBtn captionBtn;
    bool highlighted = false;
    CRect clientRect;
};

class CX3DBiSplitterWnd : public CWnd {
    DECLARE_DYNCREATE(CX3DBiSplitterWnd)
public:
    // Splitter style bits.
    static constexpr DWORD kSideBySide = 0x1, kStacked = 0x2, kLayoutMask = 0x1C, kLook3D = 0x20;
    // Pane style bits.
    static constexpr DWORD kBorderMask = 0x3, kCaptionLookMask = 0xC, kCaptionMask = 0x30, kSmallCaption = 0x10,
                           kBigCaption = 0x20, kButtonLookMask = 0x1C0, kCloseButton = 0x200, kBigArrow = 0x400,
                           kSmallArrow = 0x800;
    // What a point hits (and what a press holds).
    static constexpr int kHitNone = 0, kHitBar = 1, kHitClose0 = 2, kHitClose1 = 3, kHitArrow0 = 4, kHitArrow1 = 5;
    static constexpr COLORREF kHighlightBorder = RGB(64, 128, 200);
    static constexpr COLORREF kGlyphBack = RGB(182, 189, 210);
    static constexpr COLORREF kHotFrame = RGB(10, 36, 106);

    CX3DBiSplitterWnd();
    ~CX3DBiSplitterWnd() override;

    virtual BOOL Create(CWnd* pParent, DWORD dwSplitterStyle, UINT nID);
    virtual BOOL SetPane(int nIndex, DWORD dwPaneStyle, LPCSTR lpszCaption, CWnd* pWnd);
    // A frame of the class as a visible child with the id and the context; null when its window fails.
    virtual CWnd* CreateFrame(CRuntimeClass* pClass, UINT nID, CCreateContext* pContext);
    virtual CWnd* CreateWnd(CRuntimeClass* pClass, UINT nID);
    // A splitter of the class inside this one; it frees itself when its window goes.
    virtual CX3DBiSplitterWnd* CreateSplitter(CRuntimeClass* pClass, UINT nID, DWORD dwStyle);
    virtual DWORD GetSplitterStyle() const { return m_dwStyle; }
    virtual void ModifySplitterStyle(DWORD dwRemove, DWORD dwAdd);
    virtual DWORD GetPaneStyle(int nIndex) const { return m_Panes[nIndex & 1].style; }
    virtual void ModifyPaneStyle(int nIndex, DWORD dwRemove, DWORD dwAdd);
    virtual BOOL SetPaneWindowById(UINT nID, int nIndex);
    virtual void RecalcLayout();
    virtual void HidePaneByWindow(CWnd* pWnd);
    virtual void HidePane(int nIndex);
    virtual void ShowPane(int nIndex);
    virtual void ShowPaneByWindow(CWnd* pWnd);
    virtual void ToggleCollapse(int nIndex);
    // Makes the pane's window the active one and the pane current; the window active before.
    virtual CWnd* SetActivePane(int nIndex);
    virtual int GetActivePane() const { return m_nCurPane; }
    virtual BOOL IsPaneVisible(int nIndex) const;
    virtual BOOL IsVisible() const;

    CWnd* GetPaneWnd(int nIndex) const { return m_Panes[nIndex & 1].window; }
    // 1 highlights the current pane, 0 clears it, -1 clears the other's; a single bar-button flag
    // moves from the current pane to the other.
    void SetPaneState(int nState);
    void SetSplitPos(int nPos);
    void SetBarSize(int nSize);
    // Whether the bar stays at the edge when a pane is collapsed (side by side, stacked).
    void SetKeepBar(bool sideBySide, bool stacked) {
        m_bKeepBarSideBySide = sideBySide;
        m_bKeepBarStacked = stacked;
    }
    void SetOwnerFrame(CWyFrame* pFrame) { m_pOwner = pFrame; }
    CWyFrame* GetOwnerFrame() const { return m_pOwner; }

    // ---- the layout as it stands ----
    int GetSplitPos() const { return m_nPos; }
    int GetBarSize() const { return m_nBarSize; }
    const CRect& GetBarRect() const { return m_rcBar; }
    bool IsBarShown() const { return m_bBarShown; }
    const CPane& GetPane(int nIndex) const { return m_Panes[nIndex & 1]; }
    const CBtn& GetArrowButton(int nIndex) const { return m_ArrowBtn[nIndex & 1]; }
    int GetPressed() const { return m_nPressed; }
    const CRect& GetDragRect() const { return m_rcDrag; }
    bool IsDragging() const { return m_nPressed == kHitBar; }
    int HitTest(CPoint pt) const;
    bool IsSideBySide() const { return (m_dwStyle & kSideBySide) != 0; }
    // Fonts, metrics, colours and glyphs again (a settings change), then the layout.
    void OnSettingChange();
    int CaptionHeight(DWORD paneStyle) const;

    void OnPaint() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnMouseLeave() override;
    void OnCaptureChanged(CWnd* pWnd) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    // The windows made here go first, while this window still holds them.
    void OnDestroy() override;

protected:
    bool HandleEvent(QEvent* event) override;

private:
    void LayoutPane(int i, const CRect& r);
    void LayoutBar(const CRect& r);
    void TwoPaneLayout(const CRect& c);
    void PlaceWindows();
    void ReadMetrics();
    // The button of a hit code (caption buttons 2, 3, arrows 4, 5); null for others.
    CBtn* ButtonOf(int hit);
    void SetButtonState(int hit, int state);
    bool IsParentSplitter() const;
    void ShowSplitter();

    DWORD m_dwStyle = 0;
    int m_nCurPane = -1;
    CPane m_Panes[2];
    CRect m_rcBar;
    CBtn m_ArrowBtn[2];
    bool m_bBarShown = false;
    int m_nBarSize = 5;
    int m_nPos = 0;
    int m_nSavedPos = 0;
    int m_nExtent = 0;
    bool m_bKeepBarSideBySide = false;
    bool m_bKeepBarStacked = false;
    bool m_bAutoDelete = false;  // made by a parent splitter, which owns it
    std::vector<std::unique_ptr<CCmdTarget>> m_created;
    // Entering a pane's window leaves the splitter (as it does for a window system's child windows).
    std::unique_ptr<QObject> m_paneEnter;  // windows made by CreateFrame, CreateWnd, CreateSplitter
    CWyFrame* m_pOwner = nullptr;
    int m_nPressed = kHitNone;
    bool m_bTracking = false;
    CRect m_rcDrag;
    COLORREF m_crShadow = 0, m_crHighlight = 0, m_crFrame = 0, m_crFace = 0, m_crText = 0;
    COLORREF m_crBorder = 0;
    int m_nSmallCaption = 17, m_nCaption = 19;
    int m_nCaptionBtnW = 18, m_nCaptionBtnH = 18;

    friend class CX3DTriSplitter;
};

class CX3DTriSplitter : public CX3DBiSplitterWnd {
    DECLARE_DYNCREATE(CX3DTriSplitter)
public:
    ~CX3DTriSplitter() override;
    CX3DBiSplitterWnd* m_pNested = nullptr;
};
