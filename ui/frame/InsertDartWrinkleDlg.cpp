#include "ui/frame/InsertDartWrinkleDlg.h"

#include <cstdio>
#include <cstdlib>

#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/DialogNumbers.h"

namespace {

constexpr int kNumber = 595, kLength = 511, kWidth = 497, kTotal = 512;

}  // namespace

BEGIN_MESSAGE_MAP(CInsertDartWrinkleDlg, CDialog)
    ON_BN_CLICKED(513, OnType1)
    ON_BN_CLICKED(514, OnType2)
    ON_BN_CLICKED(515, OnType3)
    ON_EN_CHANGE(497, OnChangeWidth)
    ON_EN_CHANGE(512, OnChangeTotalWidth)
    ON_EN_CHANGE(595, OnChangeNumber)
    ON_EN_CHANGE(511, OnChangeLength)
END_MESSAGE_MAP()

void CInsertDartWrinkleDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, kNumber, m_NumberEdit);
    DDX_Control(pDX, kLength, m_LengthEdit);
    DDX_Control(pDX, kWidth, m_WidthEdit);
    DDX_Control(pDX, kTotal, m_TotalEdit);
}

double CInsertDartWrinkleDlg::UnitScale() const { return m_pDoc ? m_pDoc->GetUnitScale() : 1.0; }

double CInsertDartWrinkleDlg::Value(const CSuperEdit& e) const { return std::atof(e.GetWindowText().GetString()); }

bool CInsertDartWrinkleDlg::SetByProgram(const CSuperEdit& e) {
    int s = 0, t = 0;
    e.GetSel(s, t);
    return s == 0 && t == 0;
}

void CInsertDartWrinkleDlg::Redraw() {
    if (m_Render) m_Render();
}

BOOL CInsertDartWrinkleDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const double s = UnitScale();
    char n[16];
    std::snprintf(n, sizeof n, "%d", m_nNumber);
    m_NumberEdit.SetWindowText(n);
    m_LengthEdit.SetWindowText(Fixed2(m_fLength / s).GetString());
    m_WidthEdit.SetWindowText(Fixed2(m_fWidth / s).GetString());
    m_TotalEdit.SetWindowText(Fixed2(m_fTotalWidth / s).GetString());
    CheckRadioButton(513, 515, 513);
    Redraw();
    return TRUE;
}

void CInsertDartWrinkleDlg::Preview() {
    if (m_CreateDarts) m_CreateDarts(PreviewCount(m_nNumber), m_fWidth, m_fLength);
    Redraw();
}

void CInsertDartWrinkleDlg::OnType(int type) {
    m_nType = type;
    if (m_SetDartType) m_SetDartType(type);
    Preview();
}

void CInsertDartWrinkleDlg::OnChangeWidth() {
    if (SetByProgram(m_WidthEdit)) return;
    m_fWidth = float(Value(m_WidthEdit) * UnitScale());
    m_fTotalWidth = m_fWidth * float(m_nNumber);
    m_TotalEdit.SetWindowText(Fixed2(m_fTotalWidth / UnitScale()).GetString());
    Preview();
}

void CInsertDartWrinkleDlg::OnChangeTotalWidth() {
    if (SetByProgram(m_TotalEdit)) return;
    m_fTotalWidth = float(Value(m_TotalEdit) * UnitScale());
    if (m_nNumber <= 0) return;
    m_fWidth = m_fTotalWidth / float(m_nNumber);
    m_WidthEdit.SetWindowText(Fixed2(m_fWidth / UnitScale()).GetString());
    Preview();
}

void CInsertDartWrinkleDlg::OnChangeNumber() {
    m_nNumber = std::atoi(m_NumberEdit.GetWindowText().GetString());
    if (m_nNumber > 0) Preview();
}

void CInsertDartWrinkleDlg::OnChangeLength() {
    m_fLength = float(Value(m_LengthEdit) * UnitScale());
    if (m_nNumber > 0) Preview();
}

void CInsertDartWrinkleDlg::OnOK() {
    const double s = UnitScale();
    m_nNumber = std::atoi(m_NumberEdit.GetWindowText().GetString());
    m_fLength = float(Value(m_LengthEdit) * s);
    m_fWidth = float(Value(m_WidthEdit) * s);
    m_fTotalWidth = float(Value(m_TotalEdit) * s);
    if (m_nNumber < 1 || m_nNumber > kMaxCount) {
        AfxMessageBox(platform::Tr("尺寸值超出范围，请重新设置。"));
        return;
    }
    Redraw();
    EndDialog(IDOK);
}
