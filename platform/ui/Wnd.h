#pragma once
// The window base on Qt 6 Widgets, shaped like the old framework's CWnd: handlers are plain virtual
// functions with the old arguments (so they can also be called directly), numbered messages are sent
// (a direct call) or posted (queued), timers are kept per (window, id).
#include "platform/CmdTarget.h"
#include "platform/CString.h"
#include "platform/Resources.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

class QWidget;
class QTimer;
class QEvent;
class CWnd;
class CWinApp;

namespace platform::ui {
class WndEventFilter;
struct Cursor;
struct DropFiles;
} // namespace platform::ui

using HWND = CWnd*;
// A cursor: shared and kept for the program's lifetime, as loaded cursors were; never destroyed.
using HCURSOR = platform::ui::Cursor*;
// The files of one drop, valid until the drop handler returns.
using HDROP = platform::ui::DropFiles*;
using LPSTR = char*;

// A numeric resource id in a name argument.
#define MAKEINTRESOURCE(i) (reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<std::uintptr_t>(p) >> 16) == 0)
// The standard cursors, with their old numbers.
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDC_HELP MAKEINTRESOURCE(32651)

struct MSG {
    CWnd* hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    POINT pt{0, 0};  // screen position of the pointer
};

constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_DROPFILES = 0x0233;
// Hit-test codes of OnSetCursor.
constexpr UINT HTERROR = UINT(-2);
constexpr UINT HTNOWHERE = 0;
constexpr UINT HTCLIENT = 1;
constexpr UINT WM_INITIALUPDATE = 0x0364;
constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;
constexpr UINT SIZE_RESTORED = 0;
constexpr UINT SIZE_MINIMIZED = 1;
constexpr UINT SIZE_MAXIMIZED = 2;
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWNA = 8;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CHILD = 0x40000000;
// Key flags (the high word of the key message's lParam): the key was down before this message.
constexpr UINT KF_REPEAT = 0x4000;
constexpr UINT KF_UP = 0x8000;
constexpr UINT KF_ALTDOWN = 0x2000;

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd();
    ~CWnd() override;

    // Takes over a widget made elsewhere (a control of a dialog, a frame's own window); the window
    // then receives that widget's events. With owns, the widget is deleted with this object.
    void Attach(QWidget* widget, bool owns);
    QWidget* Detach();
    QWidget* GetSafeWidget() const { return m_pWidget; }
    // A plain child window (WS_CHILD) or top-level window of the given client rectangle.
    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID);
    virtual BOOL DestroyWindow();
    virtual void PostNcDestroy() {}

    UINT GetDlgCtrlID() const { return m_nID; }
    void SetDlgCtrlID(UINT id) { m_nID = id; }
    CWnd* GetParent() const;
    class CFrameWnd* GetParentFrame() const;
    CWnd* GetTopLevelParent() const;
    // The window of the given id among the descendants (depth first), or null.
    CWnd* GetDescendantWindow(UINT nID, BOOL bOnlyPerm = FALSE) const;
    CWnd* GetDlgItem(int nID) const;
    // The CWnd that hosts a widget, or null.
    static CWnd* FromWidget(const QWidget* widget);

    BOOL ShowWindow(int nCmdShow);
    // The window's own visible style, also while a parent is hidden.
    BOOL IsWindowVisible() const;
    BOOL IsWindowEnabled() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    DWORD GetStyle() const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(const RECT& rect, BOOL bRepaint = TRUE) {
        MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, bRepaint);
    }
    void GetClientRect(RECT* rect) const;
    void GetWindowRect(RECT* rect) const;  // screen coordinates
    void ClientToScreen(POINT* p) const;
    void ScreenToClient(POINT* p) const;
    void ClientToScreen(RECT* r) const;
    void ScreenToClient(RECT* r) const;
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL bErase = TRUE);
    void UpdateWindow();  // paints now when something is pending
    void RedrawWindow() { UpdateWindow(); }
    void SetRedraw(BOOL bRedraw = TRUE);
    // A window's caption; a control's text.
    virtual void SetWindowText(LPCSTR text);
    void GetWindowText(CString& text) const;
    virtual CString GetWindowText() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    // The window's text font (a copy of the description is taken); null gives the default font back.
    void SetFont(class CFont* pFont, BOOL bRedraw = TRUE);

    // While accepted, local files dropped here arrive as OnDropFiles.
    void DragAcceptFiles(BOOL bAccept = TRUE);

    // Capture: while set, every mouse event goes to this window.
    CWnd* SetCapture();
    static CWnd* GetCapture();
    static BOOL ReleaseCapture();

    // A timer with a running id replaces it. Ticks arrive as OnTimer(id).
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // Synchronous: runs WindowProc now and returns its result.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Queued: runs WindowProc after the current handler returns, if the window still exists.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // The message entry point: ON_MESSAGE entries, WM_COMMAND / WM_NOTIFY routing, then DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // A command (wParam: id in the low word, notification code in the high word).
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL PreTranslateMessage(MSG* pMsg);

    // Handlers.
    virtual int OnCreate(void* lpCreateStruct) { (void)lpCreateStruct; return 0; }
    virtual void OnDestroy() {}
    virtual void OnClose() { DestroyWindow(); }
    virtual void OnSize(UINT nType, int cx, int cy) { (void)nType; (void)cx; (void)cy; }
    virtual void OnMove(int x, int y) { (void)x; (void)y; }
    virtual void OnPaint() {}
    virtual BOOL OnEraseBkgnd(class CDC* pDC) { (void)pDC; return FALSE; }
    virtual void OnTimer(UINT_PTR nIDEvent) { (void)nIDEvent; }
    virtual void OnSetFocus(CWnd* pOldWnd) { (void)pOldWnd; }
    virtual void OnKillFocus(CWnd* pNewWnd) { (void)pNewWnd; }
    virtual void OnLButtonDown(UINT nFlags, CPoint point) { (void)nFlags; (void)point; }
    virtual void OnLButtonUp(UINT nFlags, CPoint point) { (void)nFlags; (void)point; }
    virtual void OnLButtonDblClk(UINT nFlags, CPoint point) { (void)nFlags; (void)point; }
    virtual void OnRButtonDown(UINT nFlags, CPoint point) { (void)nFlags; (void)point; }
    virtual void OnRButtonUp(UINT nFlags, CPoint point) { (void)nFlags; (void)point; }
    virtual void OnRButtonDblClk(UINT nFlags, CPoint point) { (void)nFlags; (void)point; }
    virtual void OnMButtonDown(UINT nFlags, CPoint point) { (void)nFlags; (void)point; }
    virtual void OnMButtonUp(UINT nFlags, CPoint point) { (void)nFlags; (void)point; }
    virtual void OnMButtonDblClk(UINT nFlags, CPoint point) { (void)nFlags; (void)point; }
    virtual void OnMouseMove(UINT nFlags, CPoint point) { (void)nFlags; (void)point; }
    virtual BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) { (void)nFlags; (void)zDelta; (void)pt; return FALSE; }
    virtual void OnMouseLeave() {}
    virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) { (void)nChar; (void)nRepCnt; (void)nFlags; }
    virtual void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) { (void)nChar; (void)nRepCnt; (void)nFlags; }
    virtual void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) { (void)nChar; (void)nRepCnt; (void)nFlags; }
    virtual void OnContextMenu(CWnd* pWnd, CPoint pos) { (void)pWnd; (void)pos; }
    virtual void OnCaptureChanged(CWnd* pWnd) { (void)pWnd; }
    // Before each mouse message over a window while nothing has the capture. The default asks the
    // parent first (a parent returning TRUE has set the cursor), then gives the window under the
    // mouse its own default cursor.
    virtual BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    // The files of a drop: read them with DragQueryFile; the drop is released after the handler.
    virtual void OnDropFiles(HDROP hDropInfo) { (void)hDropInfo; }

protected:
    // Called for every event of the hosted widget before the widget sees it; true swallows it.
    virtual bool HandleEvent(QEvent* event);
    // Lets a derived class react when the widget appears (dialogs build their controls there).
    void SetWidget(QWidget* widget, bool owns) { Attach(widget, owns); }

    QWidget* m_pWidget = nullptr;
    UINT m_nID = 0;

private:
    friend class platform::ui::WndEventFilter;
    bool m_ownsWidget = false;
    std::unique_ptr<platform::ui::WndEventFilter> m_filter;
    std::map<UINT_PTR, QTimer*> m_timers;
    CWnd* m_pParentWnd = nullptr;
};

// The application object: one per program. The program's InitInstance builds the main window;
// Run drives the message loop with the idle pass of the command user interface.
using POSITION = struct POSITION_*;
class CDocTemplate;

// The start-up command line as the old framework read it: one path opens a file.
class CCommandLineInfo {
public:
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };
    virtual ~CCommandLineInfo() = default;
    // One argument; bFlag when it started with '-' (the flag's name without it).
    virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);

    int m_nShellCommand = FileNew;
    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    CString m_strFileName;
};

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    // Document templates, owned by the application from here on.
    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    // The arguments the program was started with (without the program itself).
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }
    virtual int Run();
    // The idle pass: update handlers of the main window's toolbars and title. lCount counts the
    // passes since the last message; returns whether more idle work is wanted.
    virtual BOOL OnIdle(long lCount);

    // A cursor resource through the resource chain; null when there is none or it cannot be read.
    HCURSOR LoadCursor(UINT nIDResource) const;
    HCURSOR LoadCursor(LPCSTR lpszResourceName) const;
    // One of the IDC_ cursors; null for an unknown one.
    HCURSOR LoadStandardCursor(LPCSTR lpszCursorName) const;

    CWnd* m_pMainWnd = nullptr;
    CString m_pszAppName;

private:
    bool m_inIdle = false;
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
};

// Feeds the arguments to ParseParam; only a leading '-' makes a flag, since '/' starts a path here.
void ParseCommandLineArgs(CCommandLineInfo& rCmdInfo, const std::vector<std::string>& args);

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();

// Null module: a standard IDC_ cursor; otherwise a cursor resource of that module (numeric ids).
HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName);
// Shows the cursor at once on the window that has the capture, else on the window under the mouse;
// returns the previous one. The arrow also ends the wait cursor, the wait cursor starts it.
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();

// iFile 0xFFFFFFFF: the number of files. Otherwise the path of file iFile in UTF-8: without a buffer its
// length; with one, as much as fits (never a split character) with a terminating zero, and the bytes
// copied; 0 for an index out of range.
UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch);
// Ends the use of the drop; it is released when the handler returns, so a second call is harmless.
void DragFinish(HDROP hDrop);

namespace platform::ui {
// Qt's key code and modifiers as a virtual-key code (0 when there is none).
UINT VirtualKeyFromQt(int qtKey);
// The MK_ flags of the current buttons and modifiers.
UINT MouseFlags(int qtButtons, int qtModifiers);
// Runs the messages posted to the windows so far, before any other queued work: the command of a menu
// item just chosen or of a button just clicked is done when this returns.
void DeliverPostedMessages();
} // namespace platform::ui
