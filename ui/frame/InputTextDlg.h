#pragma once
// The text dialog of the 2D view's text tool ("输入文字", template 122), modal: the text of a label with
// its face (the faces fontconfig knows), size in points, bold, italic, underline and colour, previewed
// in the text box. Only "确认" ends it with IDOK; Enter does nothing.
#include "platform/ui/DC.h"
#include "platform/ui/Dialog.h"
#include "ui/frame/ColorComboBox.h"
#include "ui/frame/XPStyleButtonST.h"

// The text box: a multi-line edit in which Enter, as in a dialog's edit without its own line breaks,
// goes to the dialog (whose OK does nothing).
class CInputTextEdit : public CEdit {
protected:
    bool HandleEvent(QEvent* event) override;
};

class CInputTextDlg : public CDialog {
public:
    enum { IDD = 122 };
    static constexpr int kSizes[20] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72, 96, 120, 152, 160};
    static constexpr int kMaxText = 1023;

    // pParent: the 2D view. pViewFont: the view's stored text font, read at opening when it has a face
    // name and written at opening and on "确认" (none: nothing is read or written).
    explicit CInputTextDlg(CWnd* pParent = nullptr, LOGFONTA* pViewFont = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override {}
    void OnConfirm();
    void OnCancelButton() { EndDialog(IDCANCEL); }
    void OnSelchangeFace();
    void OnSelchangeSize();
    void OnSelchangeColor();
    void OnSelendokColor();
    void OnBold();
    void OnItalic();
    void OnUnderline();

    // Whether a face named "MS UI Gothic" was listed in this process.
    static bool s_bGothicSeen;

    CInputTextEdit m_TextEdit;
    CString m_strText;
    CWnd* m_pOpener;
    CXPStyleButtonST m_btnBold, m_btnItalic, m_btnUnderline;
    LOGFONTA m_LogFont{};
    CFont m_EditFont;
    COLORREF m_Color = RGB(255, 0, 0);
    bool m_bBold = false, m_bItalic = false, m_bUnderline = false;
    int m_nSize = 12;
    CComboBox m_FaceList, m_SizeList;
    CColorComboBox m_ColorList;
    LOGFONTA* m_pViewFont;

private:
    // The font from the lists and the flags (start step and "确认"); false when none can be made.
    bool RebuildFont();
    void ApplyEditFont();
    void ApplyEditColor();
    int PixelsPerInchY() const;
    int SelectedSize() const;

    DECLARE_MESSAGE_MAP()
};
