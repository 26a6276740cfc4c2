#include "ui/frame/SimpleTextInput.h"

#include <QWidget>

BOOL CSimpleTextInput::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(m_strCaption.GetString());
    if (QWidget* w = GetSafeWidget()) w->activateWindow();
    if (CWnd* edit = GetDlgItem(136)) edit->SetFocus();
    return FALSE;
}

void CSimpleTextInput::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, 136, m_strText);
    DDV_MaxChars(pDX, m_strText, kMaxChars);
}
