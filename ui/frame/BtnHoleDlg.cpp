#include "ui/frame/BtnHoleDlg.h"

#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "platform/Resources.h"
#include "ui/doc/CWyDoc.h"

BEGIN_MESSAGE_MAP(CBtnHoleDlg, CDialog)
    ON_BN_CLICKED(601, OnConfirm)
    ON_EN_CHANGE(591, PreviewHole)
    ON_EN_CHANGE(592, PreviewHole)
    ON_EN_CHANGE(593, PreviewHole)
    ON_EN_CHANGE(594, PreviewHole)
    ON_EN_CHANGE(595, PreviewHole)
    ON_EN_CHANGE(598, PreviewHole)
    ON_EN_CHANGE(613, PreviewHole)
END_MESSAGE_MAP()

CBtnHoleDlg::CBtnHoleDlg(CWnd* pParent) : CDialog(IDD, pParent) {
    // The figures the dialog never sets are zero too.
    m_hole = qorb::_ButtonHole();
}

double CBtnHoleDlg::ToMillimetres(int unit) { return unit == 0 ? 10.0 : unit == 2 ? 25.4 : 1.0; }

CString CBtnHoleDlg::UnitName(int unit) {
    return platform::Tr(unit == 0 ? platform::TrNoop("厘米") : unit == 2 ? platform::TrNoop("英寸") : platform::TrNoop("毫米"));
}

void CBtnHoleDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, 591, m_editLength);
    DDX_Control(pDX, 592, m_editStart);
    DDX_Control(pDX, 593, m_editWidth);
    DDX_Control(pDX, 598, m_editStepX);
    DDX_Control(pDX, 613, m_editStepY);
    DDX_Control(pDX, 594, m_editAngle);
    DDX_Control(pDX, 595, m_editCount);
    DDX_Text(pDX, 591, m_fLength);
    DDV_MinMaxFloat(pDX, m_fLength, 0.001f, 10000.f);
    DDX_Text(pDX, 592, m_fStart);
    DDV_MinMaxFloat(pDX, m_fStart, 0.001f, 10000.f);
    DDX_Text(pDX, 593, m_fWidth);
    DDV_MinMaxFloat(pDX, m_fWidth, 0.001f, 10000.f);
    DDX_Text(pDX, 594, m_fHoleAngle);
    DDX_Text(pDX, 595, m_nHoleCount);
    DDV_MinMaxInt(pDX, m_nHoleCount, 1, 10000);
    DDX_Text(pDX, 598, m_fStepX);
    DDV_MinMaxFloat(pDX, m_fStepX, -10000.f, 10000.f);
    DDX_Text(pDX, 613, m_fStepY);
    DDV_MinMaxFloat(pDX, m_fStepY, -10000.f, 10000.f);
}

BOOL CBtnHoleDlg::OnInitDialog() {
    // The controls' own change notices while the fields are written are no edits of the user.
    m_bFilling = true;
    CDialog::OnInitDialog();
    for (int id : {602, 603, 604, 606, 608}) SetDlgItemText(id, UnitName(m_nUnit));
    const double f = 1.0 / ToMillimetres(m_nUnit);
    auto fromHole = [f](float mm, double fallback) {
        const double v = double(mm) * f;
        return float(v >= 0.001 ? v : fallback * f);
    };
    const qorb::CToyMesh* piece = m_pDoc ? m_pDoc->GetUnwrappedMesh(m_nPiece) : nullptr;
    if (piece && !piece->m_ButtonHoles.empty()) {
        const qorb::_ButtonHole& last = piece->m_ButtonHoles.back();
        m_fLength = fromHole(last.holeLength, 20);
        m_fStart = fromHole(last.holeOffset, 5);
        m_fWidth = fromHole(last.holeWidth, 8);
        m_arrSaved = piece->m_ButtonHoles;
    } else {
        m_fLength = float(20 * f);
        m_fStart = float(5 * f);
        m_fWidth = float(8 * f);
        m_arrSaved = qorb::cvector<qorb::_ButtonHole>();
    }
    m_fHoleAngle = 0;
    m_nHoleCount = 1;
    UpdateData(FALSE);
    m_bFilling = false;
    return TRUE;
}

bool CBtnHoleDlg::HasCurrentPiece() const {
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    return model && model->GetSelUnwrappedMeshIdx() >= 0 && model->GetUnwrappedMesh(model->GetSelUnwrappedMeshIdx());
}

void CBtnHoleDlg::FillHole() {
    const double F = ToMillimetres(m_nUnit);
    m_hole.kind = 1;
    m_hole.count = m_nHoleCount;
    m_hole.step = qorb::Pnt3(double(m_fStepX) * F, double(m_fStepY) * F, 0);
    m_hole.position = m_ptPos;
    m_hole.angle = m_fHoleAngle;
    m_hole.holeLength = float(double(m_fLength) * F);
    m_hole.holeOffset = float(double(m_fStart) * F);
    m_hole.holeWidth = float(double(m_fWidth) * F);
}

void CBtnHoleDlg::PreviewHole() {
    if (m_bFilling) return;
    m_bFilling = true;
    const BOOL read = UpdateData(TRUE);
    m_bFilling = false;
    if (!read || !HasCurrentPiece() || m_nHoleCount <= 0) return;
    FillHole();
    if (m_hole.holeLength >= 0 && m_hole.holeOffset >= 0 && m_hole.holeWidth >= 0 && m_Preview) m_Preview(m_hole);
}

void CBtnHoleDlg::OnConfirm() {
    m_bFilling = true;
    const BOOL read = UpdateData(TRUE);
    m_bFilling = false;
    if (!read || !HasCurrentPiece()) return;
    FillHole();
    if (m_hole.holeLength < 0 || m_hole.holeOffset < 0 || m_hole.holeWidth < 0) m_nHoleCount = -1;
    EndDialog(IDOK);
}

void CBtnHoleDlg::OnCancel() {
    if (qorb::CToyMesh* piece = m_pDoc ? m_pDoc->GetUnwrappedMesh(m_nPiece) : nullptr) piece->m_ButtonHoles = m_arrSaved;
    EndDialog(IDCANCEL);
}
