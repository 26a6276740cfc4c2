#pragma once
// Dialogs built from the dialog templates of the resources (control ids, kinds and dialog-unit
// rectangles), modal and modeless, with access to the controls by id, data exchange, and the
// control classes the dialogs use. Enter runs the default button (or IDOK), Escape IDCANCEL.
// Notifications as the old controls sent them: EN_CHANGE also when the program sets an edit's text;
// BN_CLICKED, CBN_SELCHANGE and CBN_SELENDOK only for the user's own clicks and choices.
#include "platform/Resources.h"
#include "platform/ui/Wnd.h"

#include <string>
#include <vector>

class QButtonGroup;
class QTableWidget;

class CStatic : public CWnd {
public:
    void SetWindowText(LPCSTR text) override;
    CString GetWindowText() const override;
};

class CEdit : public CWnd {
public:
    // Sets the text, puts the caret at the start and sends EN_CHANGE to the parent.
    void SetWindowText(LPCSTR text) override;
    CString GetWindowText() const override;
    void LimitText(int nChars);  // characters; 0 removes the limit
    void SetSel(int nStart, int nEnd, BOOL bNoScroll = FALSE);
    DWORD GetSel() const;  // start in the low word, end in the high word
    void GetSel(int& nStart, int& nEnd) const;
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    BOOL IsMultiLine() const;
};

class CButton : public CWnd {
public:
    void SetWindowText(LPCSTR text) override;
    CString GetWindowText() const override;
    void SetCheck(int nCheck);  // sends no notification
    int GetCheck() const;
};

constexpr int CB_ERR = -1;
constexpr int LB_ERR = -1;

class CComboBox : public CWnd {
public:
    int AddString(LPCSTR text);  // sorted combos insert in order
    int InsertString(int nIndex, LPCSTR text);  // -1 appends
    int DeleteString(UINT nIndex);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nSelect);  // sends no notification; -1 clears
    int GetLBText(int nIndex, CString& text) const;
    int FindStringExact(int nIndexStart, LPCSTR text) const;
    void SetWindowText(LPCSTR text) override;
    CString GetWindowText() const override;
    int SetDroppedWidth(UINT nWidth);
};

// Entries that their control draws itself (owner-drawn combo boxes): what a draw, measure or compare
// request names.
class CDC;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODA_DRAWENTIRE = 1;
constexpr UINT ODS_SELECTED = 0x0001, ODS_FOCUS = 0x0010, ODS_COMBOBOXEDIT = 0x1000;

struct DRAWITEMSTRUCT {
    UINT CtlType = ODT_COMBOBOX;
    UINT CtlID = 0;
    UINT itemID = UINT(-1);
    UINT itemAction = ODA_DRAWENTIRE;
    UINT itemState = 0;
    CWnd* hwndItem = nullptr;
    CDC* hDC = nullptr;
    RECT rcItem{0, 0, 0, 0};
    std::uintptr_t itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

struct MEASUREITEMSTRUCT {
    UINT CtlType = ODT_COMBOBOX;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    std::uintptr_t itemData = 0;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

struct COMPAREITEMSTRUCT {
    UINT CtlType = ODT_COMBOBOX;
    UINT CtlID = 0;
    CWnd* hwndItem = nullptr;
    UINT itemID1 = 0;
    std::uintptr_t itemData1 = 0;
    UINT itemID2 = 0;
    std::uintptr_t itemData2 = 0;
};
using LPCOMPAREITEMSTRUCT = COMPAREITEMSTRUCT*;

class CProgressCtrl : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void SetRange(short nLower, short nUpper);
    int SetPos(int nPos);
    int GetPos() const;
};

// The report-view list: rows of items with sub-item columns. LVN_ITEMCHANGED follows every change
// of an item's selected or focused state (the program's own too); NM_CLICK and NM_DBLCLK follow the
// user's clicks, with the row and column under the mouse (-1 off the rows).
constexpr int LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2;
constexpr int LVNI_ALL = 0, LVNI_FOCUSED = 1, LVNI_SELECTED = 2;
constexpr UINT LVIS_FOCUSED = 1, LVIS_SELECTED = 2;
constexpr UINT LVIF_STATE = 8;
constexpr DWORD LVS_EX_GRIDLINES = 0x01, LVS_EX_FULLROWSELECT = 0x20;
constexpr UINT LVN_ITEMCHANGED = UINT(-101);

struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction{0, 0};
    LPARAM lParam = 0;
};
using LPNMLISTVIEW = NMLISTVIEW*;

struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = -1;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction{0, 0};
    LPARAM lParam = 0;
    UINT uKeyFlags = 0;
};
using LPNMITEMACTIVATE = NMITEMACTIVATE*;

class CListCtrl : public CWnd {
public:
    int InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                     int nSubItem = -1);
    int GetColumnWidth(int nCol) const;
    BOOL SetColumnWidth(int nCol, int cx);
    // The width of a text in the list's font, without the room a cell keeps round it.
    int GetStringWidth(LPCSTR lpsz) const;
    // An index past the end appends; returns the row, -1 on failure.
    int InsertItem(int nItem, LPCSTR lpszItem);
    BOOL SetItemText(int nItem, int nSubItem, LPCSTR lpszText);
    CString GetItemText(int nItem, int nSubItem) const;
    int GetItemCount() const;
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    // The next row after nItem (-1: from the first) that has the flags' states.
    int GetNextItem(int nItem, int nFlags) const;
    int GetSelectionMark() const;
    int SetSelectionMark(int iIndex);
    // Sets the states of nMask to those of nState; nItem -1 means every row.
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    UINT GetItemState(int nItem, UINT nMask) const;
    DWORD SetExtendedStyle(DWORD dwNewStyle);
    DWORD GetExtendedStyle() const;
};

class CDialog;

class CDataExchange {
public:
    CDataExchange(CDialog* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    // Shows nothing itself: the failed check has told the user; aborts the exchange.
    [[noreturn]] void Fail();
    void PrepareCtrl(int nIDC) { m_idLastControl = nIDC; }
    void PrepareEditCtrl(int nIDC) { m_idLastControl = nIDC; m_bEditLastControl = TRUE; }

    BOOL m_bSaveAndValidate;
    CDialog* m_pDlgWnd;
    int m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;
};

namespace platform::ui {
// Gives a report-view widget the behaviour of the old list: its states, notifications and clicks.
void SetUpReportList(QTableWidget* table, bool singleSelection);
} // namespace platform::ui

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, float& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// value: index of the checked radio button of the group that starts at nIDC, -1 for none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
// The member object takes over the control of that id (its own handlers then run).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxFloat(CDataExchange* pDX, float value, float minVal, float maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal);
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate = 0, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Builds the dialog from its template, runs it and returns what EndDialog was given
    // (-1 when the template is missing).
    virtual INT_PTR DoModal();
    // A modeless dialog; EndDialog hides it, DestroyWindow ends it.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL DestroyWindow() override;
    void EndDialog(int nResult);
    BOOL IsModal() const { return m_bModal; }

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX) { (void)pDX; }
    // Moves data between the controls and the members; false when a check failed (the dialog stays).
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    void SetDlgItemText(int nID, LPCSTR text);
    int GetDlgItemText(int nID, CString& text) const;
    CString GetDlgItemText(int nID) const;
    void SetDlgItemInt(int nID, UINT value, BOOL bSigned = TRUE);
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    // The id Enter runs: the template's default push button, else IDOK.
    int GetDefID() const { return m_nDefID; }
    void SetDefID(UINT nID) { m_nDefID = int(nID); }

    const platform::ResDialog* GetTemplate() const;
    UINT GetTemplateId() const { return m_nIDTemplate; }
    // Dialog units to pixels with the template font's base units.
    CRect MapDialogRect(const RECT& dlu) const;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The controls in template order (the wrappers of this dialog, or the members that took them over).
    std::vector<CWnd*> GetControls() const;

protected:
    bool HandleEvent(QEvent* event) override;
    bool Build(CWnd* pParentWnd, bool modal);

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
    bool m_bModal = false;
    int m_nModalResult = -1;
    int m_nDefID = IDOK;
    int m_baseX = 6, m_baseY = 13;
    std::vector<std::unique_ptr<CWnd>> m_ownControls;
    std::vector<QButtonGroup*> m_groups;
};
