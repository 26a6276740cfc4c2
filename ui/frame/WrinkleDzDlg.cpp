#include "ui/frame/WrinkleDzDlg.h"

#include <cstdio>
#include <cstdlib>

#include "core/geometry/Intersect.h"
#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/DialogNumbers.h"

namespace {

constexpr int kCount = 561, kSpacing1 = 559, kSpacing2 = 560, kAmount1 = 566, kAmount2 = 567, kDistance1 = 563,
              kDistance2 = 565, kSeparate = 289, kRebuild = 290;
constexpr int kUnitLabels[6] = {293, 304, 308, 310, 572, 571};
constexpr int kTypeRadios[3] = {556, 557, 558};
constexpr int kSideRadios[3] = {568, 569, 570};
constexpr double kMaxSpacing = 200.0;

}  // namespace

BEGIN_MESSAGE_MAP(CWrinkleDzDlg, CDialog)
    ON_BN_CLICKED(556, OnType1)
    ON_BN_CLICKED(557, OnType2)
    ON_BN_CLICKED(558, OnType3)
    ON_BN_CLICKED(568, OnSide0)
    ON_BN_CLICKED(569, OnSide1)
    ON_BN_CLICKED(570, OnSide2)
    ON_BN_CLICKED(kSeparate, OnSeparateSpacing)
    ON_BN_CLICKED(kRebuild, OnRebuildOption)
    ON_EN_CHANGE(559, OnChangeSpacing1)
    ON_EN_CHANGE(560, OnChangeSpacing2)
    ON_EN_CHANGE(561, OnChangeCount)
    ON_EN_CHANGE(563, OnChangeDistance1)
    ON_EN_CHANGE(565, OnChangeDistance2)
END_MESSAGE_MAP()

CString CWrinkleDzDlg::Validate(int type, int n, double spacing1, double spacing2, double amount1, double amount2,
                                double distance1, double distance2) {
    if (type == 2 && n != 3 && n != 5) return platform::Tr("褶线数必须为3或5，请修改。");
    if (type != 2 && (n < 1 || n > 49)) return platform::Tr("褶线数不正确，请重新输入。");
    auto in = [](double v) { return v >= 0 && v <= kMaxSpacing; };
    if (!in(spacing1) || !in(spacing2)) return platform::Tr("褶线间距不正确，请重新输入。");
    if (!in(amount1) || !in(amount2)) return platform::Tr("褶量不正确，请重新输入。");
    if (distance1 < 0 || distance2 < 0) return platform::Tr("褶线距离不正确，请重新输入。");
    return CString();
}

double CWrinkleDzDlg::UnitScale() const { return m_pDoc ? m_pDoc->GetUnitScale() : 1.0; }

double CWrinkleDzDlg::Length(int id) const { return std::atof(GetDlgItemText(id).GetString()) * UnitScale(); }

void CWrinkleDzDlg::SetLength(int id, double mm) { SetDlgItemText(id, Fixed2(mm / UnitScale()).GetString()); }

void CWrinkleDzDlg::SetReadOnly(int id, bool readOnly) {
    if (auto* e = dynamic_cast<CEdit*>(GetDlgItem(id))) e->SetReadOnly(readOnly);
}

void CWrinkleDzDlg::Redraw() {
    if (m_Render) m_Render();
}

BOOL CWrinkleDzDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (m_pWrinkle) m_Original = *m_pWrinkle;
    char n[16];
    std::snprintf(n, sizeof n, "%d", m_nCount);
    // The texts run the change handlers with the same values (a distance only rounds).
    const float d1 = m_fDistance1, d2 = m_fDistance2;
    SetDlgItemText(kCount, n);
    SetLength(kSpacing1, m_fSpacing1);
    SetLength(kSpacing2, m_fSpacing2);
    SetLength(kAmount1, m_fAmount1);
    SetLength(kAmount2, m_fAmount2);
    SetLength(kDistance1, d1);
    SetLength(kDistance2, d2);
    SetReadOnly(kSpacing2, true);
    const int unit = m_pDoc ? m_pDoc->unit : 1;
    const char* name = unit == 0 ? "cm" : unit == 1 ? "mm" : unit == 2 ? "inch" : "";
    for (int id : kUnitLabels) SetDlgItemText(id, name);
    CheckDlgButton(kSeparate, 0);
    for (int id : kSideRadios) CheckDlgButton(id, 0);
    if (!m_pWrinkle || !m_pWrinkle->inserted) {
        CheckRadioButton(556, 558, 556);
        CheckRadioButton(568, 570, 568);
    } else {
        for (int id : kTypeRadios)
            if (CWnd* w = GetDlgItem(id)) w->EnableWindow(FALSE);
        const int kind = m_pWrinkle->kind;
        const int radio = kind == 1 ? 556 : kind == 2 ? 557 : 558;
        if (CWnd* w = GetDlgItem(radio)) w->EnableWindow(TRUE);
        CheckRadioButton(556, 558, radio);
        m_nType = kind;
        const int side = m_pWrinkle->insertionValue;
        if (side >= 0 && side <= 2) CheckRadioButton(568, 570, kSideRadios[side]);
        m_nSide = side;
    }
    return TRUE;
}

void CWrinkleDzDlg::OnType(int type) {
    m_nType = type;
    if (m_pWrinkle && !m_pWrinkle->inserted) m_pWrinkle->kind = type;
    if (CWnd* box = GetDlgItem(kSeparate)) box->EnableWindow(type == 1);
    SetReadOnly(kSpacing1, type != 1);
    SetReadOnly(kSpacing2, true);
    SetReadOnly(kDistance1, type == 3);
    SetReadOnly(kDistance2, true);
    if (type == 3) {
        CheckRadioButton(568, 570, 570);
        m_nSide = 2;
    }
    Redraw();
}

void CWrinkleDzDlg::OnSeparateSpacing() {
    if (IsDlgButtonChecked(kSeparate)) {
        SetReadOnly(kSpacing2, false);
        return;
    }
    SetDlgItemText(kSpacing2, GetDlgItemText(kSpacing1).GetString());
    SetReadOnly(kSpacing2, true);
}

void CWrinkleDzDlg::SpacingsChanged() {
    const double a = Length(kSpacing1), b = Length(kSpacing2);
    if (!m_pWrinkle || a < 0 || a > kMaxSpacing || b < 0 || b > kMaxSpacing) return;
    m_pWrinkle->firstSpacing = a;
    m_pWrinkle->secondSpacing = b;
    m_pWrinkle->UpdateParaLine();
    Redraw();
}

void CWrinkleDzDlg::OnChangeSpacing1() {
    if (!IsDlgButtonChecked(kSeparate)) SetDlgItemText(kSpacing2, GetDlgItemText(kSpacing1).GetString());
    SpacingsChanged();
}

void CWrinkleDzDlg::OnChangeSpacing2() { SpacingsChanged(); }

void CWrinkleDzDlg::OnChangeCount() {
    const int n = std::atoi(GetDlgItemText(kCount).GetString());
    if (!m_pWrinkle || n < 0 || n > qorb::CWrinkle::kMaxFoldCount) return;
    m_pWrinkle->foldCount = n;
    m_pWrinkle->UpdateParaLine();
    Redraw();
}

bool CWrinkleDzDlg::Span(double& L, double& span) {
    if (!m_pWrinkle || m_pWrinkle->firstEnds.empty() || m_pWrinkle->secondEnds.size() != m_pWrinkle->firstEnds.size())
        return false;
    qorb::CWrinkle& w = *m_pWrinkle;
    const qorb::Pnt3 A = RefStart(w), B = RefEnd(w);
    L = (B - A).GetLength();
    const size_t last = w.firstEnds.size() - 1;
    const qorb::Pnt3 rLast = GetTwoLineInterPt(A, B, w.firstEnds[last], w.secondEnds[last]);
    const qorb::Pnt3 rFirst = GetTwoLineInterPt(A, B, w.firstEnds[0], w.secondEnds[0]);
    span = (rLast - rFirst).GetLength();
    return true;
}

void CWrinkleDzDlg::MoveAnchors(const qorb::Pnt3& dir, double by) {
    const qorb::Pnt3 move = dir.Normalize() * by;
    m_pWrinkle->point0 = m_pWrinkle->point0 + move;
    m_pWrinkle->firstAnchor = m_pWrinkle->firstAnchor + move;
    m_pWrinkle->secondAnchor = m_pWrinkle->secondAnchor + move;
    m_pWrinkle->UpdateParaLine();
    Redraw();
}

void CWrinkleDzDlg::OnChangeDistance1() {
    double L = 0, span = 0;
    if (!Span(L, span)) return;
    const double d = Length(kDistance1);
    const double rest = L - span - d;
    if (rest < 0 || d < 0) return;
    SetLength(kDistance2, rest);
    qorb::CWrinkle& w = *m_pWrinkle;
    const size_t last = w.firstEnds.size() - 1;
    const qorb::Pnt3 rLast = GetTwoLineInterPt(RefStart(w), RefEnd(w), w.firstEnds[last], w.secondEnds[last]);
    MoveAnchors(rLast - RefStart(w), d - m_fDistance1);
    m_fDistance1 = float(d);
    m_fDistance2 = float(rest);
}

void CWrinkleDzDlg::OnChangeDistance2() {
    double L = 0, span = 0;
    if (!Span(L, span)) return;
    const double e = Length(kDistance2);
    const double rest = L - span - e;
    if (e < 0 || rest < 0) return;
    qorb::CWrinkle& w = *m_pWrinkle;
    const qorb::Pnt3 rFirst = GetTwoLineInterPt(RefStart(w), RefEnd(w), w.firstEnds[0], w.secondEnds[0]);
    MoveAnchors(rFirst - RefEnd(w), e - m_fDistance2);
    m_fDistance1 = float(rest);
    m_fDistance2 = float(e);
}

void CWrinkleDzDlg::OnOK() {
    const int n = std::atoi(GetDlgItemText(kCount).GetString());
    const double s1 = Length(kSpacing1), s2 = Length(kSpacing2), a1 = Length(kAmount1), a2 = Length(kAmount2),
                 d1 = Length(kDistance1), d2 = Length(kDistance2);
    const CString refusal = Validate(m_nType, n, s1, s2, a1, a2, d1, d2);
    if (!refusal.IsEmpty()) {
        AfxMessageBox(refusal.GetString());
        return;
    }
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    qorb::CToyMesh* piece = model ? model->GetUnwrappedMesh(model->GetSelUnwrappedMeshIdx()) : nullptr;
    if (!piece || !m_pWrinkle) return;
    m_nCount = n;
    m_fSpacing1 = float(s1);
    m_fSpacing2 = float(s2);
    m_fAmount1 = float(a1);
    m_fAmount2 = float(a2);
    m_fDistance1 = float(d1);
    m_fDistance2 = float(d2);
    qorb::CWrinkle& w = *m_pWrinkle;
    w.foldCount = n;
    w.firstSpacing = s1;
    w.secondSpacing = s2;
    w.width1 = a1;
    w.width2 = a2;
    w.value3 = d1;
    w.value4 = d2;
    w.kind = m_nType;
    w.insertionValue = m_nSide;

    // The whole piece and the flags are kept aside: a refused outline or rebuild leaves the piece as
    // it was, notches included (they are taken off before the rebuild, which places its own).
    DocState& st = m_pDoc->State();
    const qorb::CToyMesh before = *piece;
    bool flags[3] = {st.m_bKnifePleat[0], st.m_bKnifePleat[1], st.m_bKnifePleat[2]};
    bool rebuilt = false;
    if (piece->CheckBoundaryValidity()) {
        st.m_bKnifePleat[0] = st.m_bKnifePleat[1] = st.m_bKnifePleat[2] = false;
        if (!piece->m_Notch3D.empty()) {
            piece->m_Notch3D.clear();
            st.m_bKnifePleat[0] = true;
        }
        if (!piece->m_Notch2D.empty()) {
            piece->m_Notch2D.clear();
            st.m_bKnifePleat[1] = true;
        }
        const float factor = float(UnitScale() * m_pDoc->GetMeshScale());
        rebuilt = piece->CreatePtnWithWrinkleDz(w, factor, m_bRebuild);
        if (m_bRebuild) st.m_bKnifePleat[1] = true;
    }
    if (!rebuilt) {
        *piece = before;
        for (int i = 0; i < 3; ++i) st.m_bKnifePleat[i] = flags[i];
        return;
    }
    piece->RemoveMarkOfDartFoldLines();
    Redraw();
    EndDialog(IDOK);
}

void CWrinkleDzDlg::OnCancel() {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (qorb::CToyMesh* piece = model ? model->GetUnwrappedMesh(model->GetSelUnwrappedMeshIdx()) : nullptr)
        piece->RemoveMarkOfDartFoldLines();
    // The live edits went into the record; Cancel takes them back.
    if (m_pWrinkle) *m_pWrinkle = m_Original;
    Redraw();
    EndDialog(IDCANCEL);
}
