#include "ui/frame/AdjustCtrlPtPosDlg.h"

#include <QLineEdit>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/Prompt.h"
#include "platform/Resources.h"

namespace {

constexpr int kOffsetEdit = 321, kDistanceEdit = 434, kOffsetRadio = 326, kDistanceRadio = 327;
constexpr float kInside = 0.00001f;

} // namespace

BEGIN_MESSAGE_MAP(CAdjustCtrlPtPosDlg, CDialog)
    ON_BN_CLICKED(301, OnApply)
    ON_BN_CLICKED(326, OnOffsetChosen)
    ON_BN_CLICKED(327, OnDistanceChosen)
    ON_EN_CHANGE(321, OnChangeOffset)
    ON_EN_CHANGE(434, OnChangeDistance)
END_MESSAGE_MAP()

void CAdjustCtrlPtPosDlg::SetPrecisionAndUnit(int precision, int unit) {
    m_nPrecision = precision >= 1 && precision <= 4 ? precision : 2;
    m_nUnit = unit;
}

double CAdjustCtrlPtPosDlg::Eps() const { return std::pow(10.0, -m_nPrecision); }

float CAdjustCtrlPtPosDlg::Snap(float v) const { return std::fabs(v) < Eps() ? 0.0f : v; }

CString CAdjustCtrlPtPosDlg::Fmt(double v) const {
    char buf[64];
    std::snprintf(buf, sizeof buf, m_strFormat.GetString(), v);
    return CString(buf);
}

void CAdjustCtrlPtPosDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, kOffsetEdit, m_OffsetEdit);
    DDX_Control(pDX, kDistanceEdit, m_DistanceEdit);
    DDX_Text(pDX, 325, m_strCurrentText);
    DDX_Text(pDX, 323, m_strOffsetRange);
    DDX_Text(pDX, 324, m_strDistanceRange);
    DDX_Text(pDX, kOffsetEdit, m_fOffset);
    DDX_Text(pDX, kDistanceEdit, m_fDistance);
}

void CAdjustCtrlPtPosDlg::RebuildTexts() {
    m_fCurrent = Snap(m_fCurrent);
    m_strCurrentText = platform::TrArgs("控制点到基准点的距离为：   %1", Fmt(m_fCurrent));
    m_strOffsetRange = platform::TrArgs("范围： %1～%2", Fmt(m_fMinOffset), Fmt(m_fMaxOffset));
    m_strDistanceRange = platform::TrArgs("范围： %1～%2", Fmt(m_fMinDistance), Fmt(m_fMaxDistance));
    m_fOffset = 0;
    m_fDistance = float(std::atof(Fmt(m_fCurrent).GetString()));
}

BOOL CAdjustCtrlPtPosDlg::OnInitDialog() {
    char format[8];
    std::snprintf(format, sizeof format, "%%.%df", m_nPrecision);
    m_strFormat = format;
    CDialog::OnInitDialog();
    SetDlgItemText(186, m_nUnit == 1 ? platform::Tr("单位: 毫米") : m_nUnit == 2 ? platform::Tr("单位: 英寸") : platform::Tr("单位: 厘米"));
    for (CSuperEdit* e : {&m_OffsetEdit, &m_DistanceEdit}) {
        e->SetPrecision(m_nPrecision);
        e->LimitText(15);
    }
    CheckRadioButton(kOffsetRadio, kDistanceRadio, kDistanceRadio);
    ChooseEdit(false);
    RebuildTexts();
    m_bFilling = true;
    UpdateData(FALSE);
    m_bFilling = false;
    return FALSE;
}

void CAdjustCtrlPtPosDlg::ChooseEdit(bool offset) {
    CSuperEdit& on = offset ? m_OffsetEdit : m_DistanceEdit;
    CSuperEdit& off = offset ? m_DistanceEdit : m_OffsetEdit;
    off.SetReadOnly(TRUE);
    off.EnableWindow(FALSE);
    on.SetReadOnly(FALSE);
    on.EnableWindow(TRUE);
    on.SetFocus();
}

void CAdjustCtrlPtPosDlg::OnOffsetChosen() { ChooseEdit(true); }

void CAdjustCtrlPtPosDlg::OnDistanceChosen() { ChooseEdit(false); }

void CAdjustCtrlPtPosDlg::OnChangeOffset() {
    if (m_bFilling || !m_OffsetEdit.IsWindowEnabled()) return;
    const float a = float(std::atof(m_OffsetEdit.GetWindowText().GetString()));
    const float d = a < m_fMinOffset ? m_fMinDistance : a > m_fMaxOffset ? m_fMaxDistance : m_fCurrent + a;
    m_bFilling = true;
    m_DistanceEdit.SetWindowText(Fmt(Snap(d)).GetString());
    m_bFilling = false;
}

void CAdjustCtrlPtPosDlg::OnChangeDistance() {
    if (m_bFilling || !m_DistanceEdit.IsWindowEnabled()) return;
    const float d = float(std::atof(m_DistanceEdit.GetWindowText().GetString()));
    const float a = d < m_fMinDistance ? m_fMinOffset : d > m_fMaxDistance ? m_fMaxOffset : d - m_fCurrent;
    m_bFilling = true;
    m_OffsetEdit.SetWindowText(Fmt(Snap(a)).GetString());
    m_bFilling = false;
}

void CAdjustCtrlPtPosDlg::RefuseRange(float lo, float hi, bool offset) {
    if (std::fabs(lo) < Eps()) lo = 0;
    if (std::fabs(hi) < Eps()) hi = 0;
    if (offset) {
        m_fMinOffset = lo;
        m_fMaxOffset = hi;
    } else {
        m_fMinDistance = lo;
        m_fMaxDistance = hi;
    }
    const CString text = platform::TrArgs("请输入介于%1和%2之间的值。", Fmt(lo), Fmt(hi));
    AfxMessageBox(text.GetString());
    CheckRadioButton(kOffsetRadio, kDistanceRadio, offset ? kOffsetRadio : kDistanceRadio);
    ChooseEdit(offset);
    (offset ? m_OffsetEdit : m_DistanceEdit).SetSel(0, -1);
}

void CAdjustCtrlPtPosDlg::OnApply() {
    m_bFilling = true;
    const BOOL read = UpdateData(TRUE);
    m_bFilling = false;
    if (!read) return;
    const float eps = float(Eps());
    // A value typed as the rounded limit counts as inside the range.
    if (std::fabs(m_fOffset - m_fMaxOffset) < eps) m_fOffset = m_fMaxOffset - kInside;
    if (std::fabs(m_fOffset - m_fMinOffset) < eps) m_fOffset = m_fMinOffset + kInside;
    if (std::fabs(m_fDistance - m_fMaxDistance) < eps) m_fDistance = m_fMaxDistance - kInside;
    if (std::fabs(m_fDistance - m_fMinDistance) < eps) m_fDistance = m_fMinDistance + kInside;
    if (m_fOffset > m_fMaxOffset || m_fOffset < m_fMinOffset) {
        RefuseRange(m_fMinOffset, m_fMaxOffset, true);
        return;
    }
    if (m_fDistance > m_fMaxDistance || m_fDistance < m_fMinDistance) {
        RefuseRange(m_fMinDistance, m_fMaxDistance, false);
        return;
    }
    Move move;
    move.onLine = m_bOnLine;
    move.point = m_nPoint;
    move.offset = m_fOffset;
    move.maxOffset = m_fMaxOffset;
    move.minOffset = m_fMinOffset;
    move.direction = m_bDirection;
    move.id = m_nId;
    move.id2 = m_bOnLine ? -1 : m_nId2;
    move.param = m_dParam;
    move.current = m_fCurrent;
    if (!m_MoveCtrlPt || !m_MoveCtrlPt(move)) return;
    m_fCurrent += m_fOffset;
    m_fMaxOffset -= m_fOffset;
    m_fMinOffset -= m_fOffset;
    m_fMaxDistance = m_fMaxOffset + m_fCurrent;
    m_fMinDistance = m_fMinOffset + m_fCurrent;
    RebuildTexts();
    m_bFilling = true;
    UpdateData(FALSE);
    m_bFilling = false;
}
