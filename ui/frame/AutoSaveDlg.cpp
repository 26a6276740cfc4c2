#include "ui/frame/AutoSaveDlg.h"

#include <cstdio>
#include <cstdlib>

#include "platform/Prompt.h"
#include "platform/Resources.h"

BEGIN_MESSAGE_MAP(CAutoSaveDlg, CDialog)
    ON_BN_CLICKED(289, OnAutoSave)
    ON_EN_CHANGE(314, OnChangeInterval)
END_MESSAGE_MAP()

void CAutoSaveDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, 314, m_editInterval);
    DDX_Check(pDX, 289, m_bAutoSave);
}

BOOL CAutoSaveDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_bWriting = true;
    m_editInterval.SetWindowText(std::to_string(m_nInterval).c_str());
    m_bWriting = false;
    UpdateEnable();
    return TRUE;
}

void CAutoSaveDlg::UpdateEnable() {
    CheckDlgButton(289, m_bAutoSave ? 1 : 0);
    m_editInterval.SetReadOnly(m_bAutoSave ? FALSE : TRUE);
}

void CAutoSaveDlg::OnAutoSave() {
    m_bAutoSave = !m_bAutoSave;
    UpdateEnable();
}

void CAutoSaveDlg::OnChangeInterval() {
    if (m_bWriting) return;
    UpdateData(TRUE);
    // Its leading whole number: "12.5" is 12, no leading digits 0.
    const long v = std::strtol(m_editInterval.GetWindowText().GetString(), nullptr, 10);
    m_nInterval = v > 1000000 ? 1000000 : v < -1000000 ? -1000000 : int(v);
}

void CAutoSaveDlg::OnOK() {
    if (m_nInterval >= 1 && m_nInterval <= kMaxInterval) {
        CDialog::OnOK();
        return;
    }
    AfxMessageBox(platform::TrArgs("请设置合理时间间隔 1 ~ %1.", kMaxInterval), MB_OK);
    m_nInterval = m_nInterval < 1 ? 1 : kMaxInterval;
    m_bWriting = true;
    m_editInterval.SetWindowText(std::to_string(m_nInterval).c_str());
    m_bWriting = false;
    UpdateData(FALSE);
}
