#pragma once
// Command targets with message-map-like handler tables, and the command-UI object that update
// handlers set. No windows here: frames, views and documents route through OnCmdMsg, so the update
// rules of a frame can be run and checked on their own.
//
//   class CMyFrame : public CCmdTarget { ... DECLARE_MESSAGE_MAP() };
//   BEGIN_MESSAGE_MAP(CMyFrame, CCmdTarget)
//       ON_COMMAND(32852, OnViewMaintoolbar)
//       ON_UPDATE_COMMAND_UI(32852, OnUpdateViewMaintoolbar)
//       ON_MESSAGE(WM_USER + 133, OnSetSysName)
//   END_MESSAGE_MAP()
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <initializer_list>
#include <optional>
#include <vector>

class CCmdTarget;
class CCmdUI;

// Notification codes carried with a command (WM_COMMAND's high word) or in NMHDR::code.
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;
constexpr UINT BN_CLICKED = 0;
constexpr UINT BN_DOUBLECLICKED = 5;
constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_DBLCLK = 2;
constexpr UINT CBN_EDITCHANGE = 5;
constexpr UINT CBN_DROPDOWN = 7;
constexpr UINT CBN_CLOSEUP = 8;
constexpr UINT CBN_SELENDOK = 9;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT NM_CLICK = UINT(-2);
constexpr UINT NM_DBLCLK = UINT(-3);
constexpr UINT LVN_BEGINDRAG = UINT(-109);
constexpr UINT TBN_DROPDOWN = UINT(-710);

struct NMHDR {
    void* hwndFrom = nullptr;
    std::uintptr_t idFrom = 0;
    UINT code = 0;
};

// The toolbar notification (TBN_DROPDOWN): the button's command and its rectangle in the bar.
struct NMTOOLBAR {
    NMHDR hdr;
    int iItem = 0;
    RECT rcButton{0, 0, 0, 0};
};

namespace platform {

enum class MsgKind : unsigned char { End, Command, UpdateUI, Message, Notify };

// One handler; the thunk casts the target to the class that declared the entry.
using MsgThunk = LRESULT (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

struct MessageMapEntry {
    MsgKind kind;
    UINT message;  // window message for Message entries
    UINT code;     // notification code for Command and Notify entries
    UINT id;       // command or control id
    MsgThunk fn;
};

struct MessageMap {
    const MessageMap* (*base)();
    const MessageMapEntry* entries;
};

} // namespace platform

// Filled instead of running a handler when a caller only asks whether one exists.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget = nullptr;
    const platform::MessageMapEntry* pEntry = nullptr;
};

// What OnCmdMsg carries for a WM_NOTIFY (nCode = MAKELONG(code, WM_NOTIFY)).
struct AFX_NOTIFY {
    LRESULT* pResult = nullptr;
    NMHDR* pNMHDR = nullptr;
};

// A class record for creating objects by class (a splitter its panes, a template its document,
// frame and view) and for asking what class an object is.
struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    CCmdTarget* (*m_pfnCreateObject)();  // null for classes that cannot be created this way
    CRuntimeClass* m_pBaseClass;
    CCmdTarget* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};

class CCmdTarget {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    // Looks nID/nCode up in this object's tables (and its base classes'). nCode: CN_COMMAND (also a
    // control's BN_CLICKED), CN_UPDATE_COMMAND_UI (pExtra is the CCmdUI*), another control code, or
    // MAKELONG(code, WM_NOTIFY) with pExtra an AFX_NOTIFY*. With pHandlerInfo nothing runs: the
    // answer only says whether a handler exists. Frames and views override it to route further.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    static CRuntimeClass classCCmdTarget;
    virtual CRuntimeClass* GetRuntimeClass() const { return &classCCmdTarget; }
    BOOL IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

    // Runs this object's ON_MESSAGE entry for a numbered message; false when it has none.
    bool OnMessageMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // The command ids this object's tables (and its base classes') hold a command handler for, in
    // table order, each once.
    std::vector<UINT> GetCommandIds() const;

protected:
    static const platform::MessageMap* GetThisMessageMap();
    virtual const platform::MessageMap* GetMessageMap() const;
};

// Passed to update handlers. The base object records what the handler set (nullopt: not touched);
// menu items and toolbar buttons derive from it to apply the state.
class CCmdUI {
public:
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);  // 0 unchecked, 1 checked, 2 indeterminate
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCSTR lpszText);
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Runs the update handler of m_nID through pTarget's routing. When the handler did not call
    // Enable and bDisableIfNoHndler is set, the item is enabled exactly when a command handler exists.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    UINT m_nIndexMax = 0;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    std::optional<bool> m_enabled;
    std::optional<int> m_check;
    std::optional<bool> m_radio;
    std::optional<CString> m_text;
};

namespace platform {

// Tries each target in order (null ones skipped) until one handles the command.
BOOL RouteCmdMsg(std::initializer_list<CCmdTarget*> chain, UINT nID, int nCode, void* pExtra,
                 AFX_CMDHANDLERINFO* pHandlerInfo);

// Runs a command the way a menu item or accelerator does: the update handler first, and the command
// only when that leaves it enabled (a command without any handler reads disabled). True when it ran.
bool ExecuteCommand(CCmdTarget* target, UINT nID);

// Whether the command would run now, without running it.
bool IsCommandEnabled(CCmdTarget* target, UINT nID);

} // namespace platform

#define RUNTIME_CLASS(theClass) (&theClass::class##theClass)
#define DECLARE_DYNAMIC(theClass)                 \
public:                                           \
    static CRuntimeClass class##theClass;         \
    CRuntimeClass* GetRuntimeClass() const override;
#define DECLARE_DYNCREATE(theClass) \
    DECLARE_DYNAMIC(theClass)       \
    static CCmdTarget* CreateObject();
#define IMPLEMENT_DYNAMIC(theClass, baseClass)                                                       \
    CRuntimeClass theClass::class##theClass = {#theClass, nullptr, RUNTIME_CLASS(baseClass)};         \
    CRuntimeClass* theClass::GetRuntimeClass() const { return &theClass::class##theClass; }
#define IMPLEMENT_DYNCREATE(theClass, baseClass)                                                     \
    CCmdTarget* theClass::CreateObject() { return new theClass; }                                    \
    CRuntimeClass theClass::class##theClass = {#theClass, &theClass::CreateObject, RUNTIME_CLASS(baseClass)}; \
    CRuntimeClass* theClass::GetRuntimeClass() const { return &theClass::class##theClass; }

#define DECLARE_MESSAGE_MAP()                                 \
protected:                                                    \
    static const ::platform::MessageMap* GetThisMessageMap(); \
    const ::platform::MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                  \
    const ::platform::MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const ::platform::MessageMap* theClass::GetThisMessageMap() {                               \
        using ThisClass = theClass;                                                             \
        using TheBaseClass = baseClass;                                                         \
        static const ::platform::MessageMapEntry _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                   \
    {::platform::MsgKind::End, 0, 0, 0, nullptr}};                                          \
    static const ::platform::MessageMap messageMap = {&TheBaseClass::GetThisMessageMap, _messageEntries}; \
    return &messageMap;                                                                     \
    }

#define ON_CONTROL(code, id, memberFxn)                                                     \
    {::platform::MsgKind::Command, WM_COMMAND, UINT(code), UINT(id),                         \
     [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT { static_cast<ThisClass*>(t)->memberFxn(); return 0; }},
#define ON_COMMAND(id, memberFxn) ON_CONTROL(CN_COMMAND, id, memberFxn)
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                 \
    {::platform::MsgKind::UpdateUI, WM_COMMAND, UINT(CN_UPDATE_COMMAND_UI), UINT(id),        \
     [](CCmdTarget* t, WPARAM w, LPARAM) -> LRESULT {                                       \
         static_cast<ThisClass*>(t)->memberFxn(reinterpret_cast<CCmdUI*>(w)); return 0; }},
#define ON_MESSAGE(message, memberFxn)                                                      \
    {::platform::MsgKind::Message, UINT(message), 0, 0,                                      \
     [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT { return static_cast<ThisClass*>(t)->memberFxn(w, l); }},
#define ON_NOTIFY(code, id, memberFxn)                                                      \
    {::platform::MsgKind::Notify, WM_NOTIFY, UINT(code), UINT(id),                           \
     [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                                     \
         static_cast<ThisClass*>(t)->memberFxn(reinterpret_cast<NMHDR*>(w), reinterpret_cast<LRESULT*>(l)); \
         return 0; }},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)

// Window messages reach their handlers as virtual functions of the window classes; these entries
// only name them in a table, as the original did.
#define ON_WM_CREATE()
#define ON_WM_DESTROY()
#define ON_WM_CLOSE()
#define ON_WM_SIZE()
#define ON_WM_MOVE()
#define ON_WM_PAINT()
#define ON_WM_ERASEBKGND()
#define ON_WM_TIMER()
#define ON_WM_SETCURSOR()
#define ON_WM_SETFOCUS()
#define ON_WM_KILLFOCUS()
#define ON_WM_LBUTTONDOWN()
#define ON_WM_LBUTTONUP()
#define ON_WM_LBUTTONDBLCLK()
#define ON_WM_RBUTTONDOWN()
#define ON_WM_RBUTTONUP()
#define ON_WM_RBUTTONDBLCLK()
#define ON_WM_MBUTTONDOWN()
#define ON_WM_MBUTTONUP()
#define ON_WM_MBUTTONDBLCLK()
#define ON_WM_MOUSEMOVE()
#define ON_WM_MOUSEWHEEL()
#define ON_WM_MOUSELEAVE()
#define ON_WM_KEYDOWN()
#define ON_WM_KEYUP()
#define ON_WM_CHAR()
#define ON_WM_CONTEXTMENU()
#define ON_WM_CAPTURECHANGED()
#define ON_WM_DROPFILES()
#define ON_WM_MDIACTIVATE()
#define ON_WM_CHILDACTIVATE()
#define ON_WM_MOVING()
#define ON_WM_HSCROLL()
#define ON_WM_VSCROLL()
#define ON_WM_CTLCOLOR()
#define ON_WM_NCPAINT()
