#include "ui/frame/ChangeSeamBoundaryDlg.h"

#include <cmath>

#include "core/piece/CToyMesh.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/SeamBoundaryDlg.h"

namespace {
constexpr int kStartEdit = 458, kEndEdit = 186, kDiffer = 289, kUnit1 = 460, kUnit2 = 447;
constexpr double kDifferent = 0.001;
}  // namespace

BEGIN_MESSAGE_MAP(CChangeSeamBoundaryDlg, CDialog)
    ON_BN_CLICKED(289, OnDifferentEnd)
    ON_EN_CHANGE(458, OnChangeStartWidth)
    ON_BN_CLICKED(454, OnStart1)
    ON_BN_CLICKED(305, OnStart2)
    ON_BN_CLICKED(421, OnStart3)
    ON_BN_CLICKED(422, OnStart4)
    ON_BN_CLICKED(420, OnEnd1)
    ON_BN_CLICKED(456, OnEnd2)
    ON_BN_CLICKED(455, OnEnd3)
    ON_BN_CLICKED(457, OnEnd4)
END_MESSAGE_MAP()

BOOL CChangeSeamBoundaryDlg::Create() { return CDialog::Create(IDD, nullptr); }

void CChangeSeamBoundaryDlg::UpdatePrecision() { m_StartEdit.SetPrecision(m_nPrecision); }

void CChangeSeamBoundaryDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, kStartEdit, m_StartEdit);
    DDX_Text(pDX, kStartEdit, m_dStartWidth);
    DDX_Text(pDX, kEndEdit, m_dEndWidth);
    DDX_Text(pDX, kUnit1, m_strUnit1);
    DDX_Text(pDX, kUnit2, m_strUnit2);
}

void CChangeSeamBoundaryDlg::SetEndEditable(bool editable) {
    if (auto* e = dynamic_cast<CEdit*>(GetDlgItem(kEndEdit))) e->SetReadOnly(!editable);
}

BOOL CChangeSeamBoundaryDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    UpdatePrecision();
    const CString w = CSeamBoundaryDlg::Format(m_nPrecision, m_dStartWidth);
    m_StartEdit.SetWindowText(w.GetString());
    SetDlgItemText(kEndEdit, w.GetString());
    CheckCorner(kStartCorners, m_nStartCorner = 1);
    CheckCorner(kEndCorners, m_nEndCorner = 1);
    SetEndEditable(false);
    return TRUE;
}

void CChangeSeamBoundaryDlg::OnDifferentEnd() { SetEndEditable(IsDlgButtonChecked(kDiffer) != 0); }

void CChangeSeamBoundaryDlg::OnChangeStartWidth() {
    if (m_bRewriting || IsDlgButtonChecked(kDiffer)) return;
    SetDlgItemText(kEndEdit, m_StartEdit.GetWindowText().GetString());
}

void CChangeSeamBoundaryDlg::CheckCorner(const int (&ids)[4], int type) {
    for (int i = 0; i < 4; ++i)
        if (auto* b = dynamic_cast<CButton*>(GetDlgItem(ids[i]))) b->SetCheck(i + 1 == type);
}

void CChangeSeamBoundaryDlg::OnStartCorner(int type) {
    CheckCorner(kStartCorners, type);
    m_nStartCorner = type;
}

void CChangeSeamBoundaryDlg::OnEndCorner(int type) {
    CheckCorner(kEndCorners, type);
    m_nEndCorner = type;
}

bool CChangeSeamBoundaryDlg::WidthsInRange() const {
    const double limit = CSeamBoundaryDlg::WidthLimit(m_strUnit1);
    return m_dStartWidth >= 0 && m_dStartWidth <= limit && m_dEndWidth >= 0 && m_dEndWidth <= limit;
}

void CChangeSeamBoundaryDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    if (!WidthsInRange()) {
        const double limit = CSeamBoundaryDlg::WidthLimit(m_strUnit1);
        AfxMessageBox(CSeamBoundaryDlg::RangeMessage(m_nPrecision, limit).GetString());
        return;
    }
    // Only the user's typing copies the start width over: OK applies an end width that differs.
    m_bRewriting = true;
    m_StartEdit.SetWindowText(CSeamBoundaryDlg::Format(m_nPrecision, m_dStartWidth).GetString());
    m_bRewriting = false;
    if (m_pView && m_HasOneLine && m_HasOneLine()) m_pView->PostMessage(kApplyMessage, 1, 0);
}

void CChangeSeamBoundaryDlg::OnCancel() {
    if (m_EndTool) m_EndTool();
    ShowWindow(SW_HIDE);
}

void CChangeSeamBoundaryDlg::ShowForTool(const CWyDoc& doc) {
    m_nPrecision = doc.precision;
    if (!GetSafeWidget()) Create();
    UpdatePrecision();
    CenterWindow(m_pView);
    m_strUnit1 = m_strUnit2 = doc.unitName;
    m_dStartWidth = m_dEndWidth = doc.State().m_SeamWidth / doc.State().m_MeshScale / doc.GetUnitScale();
    CheckDlgButton(kDiffer, 0);
    SetEndEditable(false);
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(FALSE);
    ShowWindow(SW_SHOW);
    UpdateData(FALSE);
    const CString w = CSeamBoundaryDlg::Format(m_nPrecision, m_dStartWidth);
    m_StartEdit.SetWindowText(w.GetString());
    SetDlgItemText(kEndEdit, w.GetString());
}

void CChangeSeamBoundaryDlg::LoadLine(const CWyDoc& doc, const qorb::CSpline* line) {
    m_strUnit1 = m_strUnit2 = doc.unitName;
    m_nPrecision = doc.precision;
    UpdatePrecision();
    SetDlgItemText(kUnit1, m_strUnit1.GetString());
    SetDlgItemText(kUnit2, m_strUnit2.GetString());
    CWnd* ok = GetDlgItem(IDOK);
    if (!line) {
        m_StartEdit.SetWindowText("");
        SetDlgItemText(kEndEdit, "");
        if (ok) ok->EnableWindow(FALSE);
        return;
    }
    const double f = doc.State().m_MeshScale * doc.GetUnitScale();
    const double start = line->m_dStartSeamWidth / f, end = line->m_dEndSeamWidth / f;
    const bool differ = std::fabs(start - end) >= kDifferent;
    // The box first, so that the start width's text reaches the end edit only when they are equal.
    CheckDlgButton(kDiffer, differ ? 1 : 0);
    SetEndEditable(differ);
    m_StartEdit.SetWindowText(CSeamBoundaryDlg::Format(m_nPrecision, start).GetString());
    SetDlgItemText(kEndEdit, CSeamBoundaryDlg::Format(m_nPrecision, end).GetString());
    const auto radio = [](int t) { return t >= 1 && t <= 4 ? t : 1; };
    OnStartCorner(radio(line->m_nStartCornerType));
    OnEndCorner(radio(line->m_nEndCornerType));
    if (ok) ok->EnableWindow(TRUE);
}

bool CChangeSeamBoundaryDlg::ReadWidths(const CWyDoc& doc, double& startWidth, double& endWidth) {
    if (!UpdateData(TRUE)) return false;
    if (!WidthsInRange()) {
        const double limit = CSeamBoundaryDlg::WidthLimit(m_strUnit1);
        AfxMessageBox((CSeamBoundaryDlg::RangeMessage(m_nPrecision, limit) + platform::Tr("。")).GetString());
        return false;
    }
    const double f = doc.State().m_MeshScale * doc.GetUnitScale();
    startWidth = m_dStartWidth * f;
    endWidth = m_dEndWidth * f;
    return true;
}
