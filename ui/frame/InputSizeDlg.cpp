#include "ui/frame/InputSizeDlg.h"

#include <cstdio>
#include <cstdlib>

#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/DialogNumbers.h"

namespace {

constexpr int kLabel1 = 431, kLabel2 = 432, kEdit1 = 499, kEdit2 = 213;

}  // namespace

void CInputSizeDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, kEdit1, m_Edit1);
    DDX_Control(pDX, kEdit2, m_Edit2);
}

double CInputSizeDlg::UnitScale() const { return m_pDoc ? m_pDoc->GetUnitScale() : 1.0; }

BOOL CInputSizeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const double s = UnitScale();
    m_Edit1.SetWindowText(Fixed2(m_fValue1 / s).GetString());
    m_Edit2.SetWindowText(Fixed2(m_fValue2 / s).GetString());
    if (m_nMode == kDartWidth) {
        SetDlgItemText(kLabel1, platform::Tr("设置省宽为:"));
        if (CWnd* w = GetDlgItem(kLabel2)) w->ShowWindow(SW_HIDE);
        m_Edit2.ShowWindow(SW_HIDE);
    } else {
        SetDlgItemText(kLabel1, platform::Tr("设置纸样的宽度为:"));
        SetDlgItemText(kLabel2, platform::Tr("设置纸样的高度为:"));
    }
    if (m_Render) m_Render();
    return TRUE;
}

void CInputSizeDlg::OnOK() {
    const double s = UnitScale();
    m_fValue1 = float(std::atof(m_Edit1.GetWindowText().GetString()) * s);
    m_fValue2 = float(std::atof(m_Edit2.GetWindowText().GetString()) * s);
    const bool ok = m_nMode == kDartWidth
                        ? m_fValue1 >= 0 && m_fValue1 <= m_fValue2
                        : m_fValue1 >= 0 && m_fValue1 <= kMaxPieceSize && m_fValue2 >= 0 && m_fValue2 <= kMaxPieceSize;
    if (!ok) {
        AfxMessageBox(platform::Tr("尺寸值超出范围，请重新设置。"));
        return;
    }
    if (m_Render) m_Render();
    EndDialog(IDOK);
}
