#include "ui/frame/LayoutDlg.h"

#include <cstdlib>

#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/frame/WyFrame.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

BEGIN_MESSAGE_MAP(CLayoutDlg, CDialog)
    ON_CBN_SELCHANGE(2382, OnSelchangeWidth)
    ON_BN_CLICKED(2383, OnRelayout)
END_MESSAGE_MAP()

namespace {

struct UnitPresets {
    const char* label;
    const char* area;
    const char* presets[7];
};

const UnitPresets& PresetsOf(int unit) {
    static const UnitPresets cm{platform::TrNoop("厘米"), platform::TrNoop("平方厘米"),
                                {"30", "50", "70", "90", "110", "130", "150"}};
    static const UnitPresets inch{platform::TrNoop("英寸"), platform::TrNoop("平方英寸"),
                                  {"11.81", "19.68", "27.56", "35.43", "43.31", "51.18", "59.05"}};
    static const UnitPresets mm{platform::TrNoop("毫米"), platform::TrNoop("平方毫米"),
                                {"300", "500", "700", "900", "1100", "1300", "1500"}};
    return unit == 0 ? cm : unit == 2 ? inch : mm;
}

CString FormatFigure(const CWyDoc& doc, double value) {
    CString format = doc.GetPrecision();
    if (format.IsEmpty()) format = "%.2f";
    CString text;
    text.Format(format.GetString(), value);
    return text;
}

}  // namespace

BOOL CLayoutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    LoadUnit();
    SetDlgItemText(kLength, "0");
    SetDlgItemText(kArea, "0");
    SetDlgItemText(kRatio, "100");
    SetDlgItemText(kNetArea, "0");
    return TRUE;
}

void CLayoutDlg::LoadUnit() {
    const UnitPresets& u = PresetsOf(m_pDoc ? m_pDoc->unit : 0);
    m_Presets.clear();
    for (const char* p : u.presets) m_Presets.push_back(CString(p));
    SetDlgItemText(kWidthUnit, platform::Tr(u.label));
    SetDlgItemText(kLengthUnit, platform::Tr(u.label));
    SetDlgItemText(kAreaUnit, platform::Tr(u.area));
    SetDlgItemText(kNetAreaUnit, platform::Tr(u.area));
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kWidthCombo));
    if (!combo) return;
    for (int i = combo->GetCount() - 1; i >= 0; --i) combo->DeleteString(UINT(i));
    // Inserted at the end, not added: the sorted list would put "110" before "30".
    combo->AddString(m_Presets[0].GetString());
    for (size_t i = 1; i < m_Presets.size(); ++i) combo->InsertString(-1, m_Presets[i].GetString());
    if (m_nSel < 0 || m_nSel >= int(m_Presets.size())) m_nSel = 3;
    combo->SetCurSel(m_nSel);
}

void CLayoutDlg::SetLayoutInfo(float length, float area, float netArea, float ratio) {
    if (!m_pDoc) return;
    const double u = m_pDoc->GetUnitScale(), m = m_pDoc->GetMeshScale();
    SetDlgItemText(kLength, FormatFigure(*m_pDoc, length / (u * m)).GetString());
    SetDlgItemText(kArea, FormatFigure(*m_pDoc, area / (u * u * m)).GetString());
    SetDlgItemText(kNetArea, FormatFigure(*m_pDoc, netArea / ((u * m) * (u * m))).GetString());
    SetDlgItemText(kRatio, FormatFigure(*m_pDoc, ratio / m).GetString());
}

void CLayoutDlg::RestartLayout() {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return;
    for (int i = 0; i < model->GetPatternCount(); ++i) model->GetPattern(i).m_LayoutNum = 1;
    model->m_bLayoutInitialized = false;
    model->InitLayout(m_pDoc->GetMeshScale());
    if (m_pPatView) {
        m_pPatView->SetViewHeight(model->m_SheetWidth);
        m_pPatView->InitLayout();
    }
    SetLayoutInfo(0, 0, 0, 0);
    if (m_pPatView) m_pPatView->Render();
    if (m_pLayoutView) m_pLayoutView->Render();
}

void CLayoutDlg::OnSelchangeWidth() {
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kWidthCombo));
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!combo || !model) return;
    const int sel = combo->GetCurSel();
    combo->SetCurSel(sel);
    bool placed = false;
    for (const qorb::CPattern& p : model->m_LayoutPatterns) placed = placed || p.m_bLaidOut;
    if (placed && AfxMessageBox(platform::Tr(kRelayoutQuestion), MB_YESNO) != IDYES) {
        combo->SetCurSel(m_nSel);
        return;
    }
    if (sel < 0 || sel >= int(m_Presets.size())) return;
    m_nSel = sel;
    m_dWidth = std::strtod(m_Presets[size_t(sel)].GetString(), nullptr);
    model->m_SheetWidth = m_pDoc->GetUnitScale() * m_dWidth;
    RestartLayout();
}

void CLayoutDlg::OnRelayout() {
    if (AfxMessageBox(platform::Tr(kRelayoutQuestion), MB_YESNO) != IDYES) return;
    RestartLayout();
}

void CLayoutDlg::OnCloseLayout() {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    CPatView* view = m_pPatView;
    if (view) {
        view->SetLayoutMode(false);
        view->toolMode = -1;
    }
    if (model) {
        for (int i = 0; i < model->GetUnwrappedMeshSize() - 1; ++i)
            if (qorb::CToyMesh* piece = model->GetUnwrappedMesh(i)) piece->m_bShow = false;
        model->ClearSelUnwrappedMeshIdxArr();
    }
    if (view && view->modelView && m_pDoc) view->modelView->GetEditEngine().m_undo.Reset(m_pDoc);
    if (view) view->ZoomAll();
    if (m_pLayoutView) {
        m_pLayoutView->Render();
        // The layout view becomes the active pane and takes the keyboard.
        if (m_pDoc && m_pDoc->m_pFrame) m_pDoc->m_pFrame->ActivatePane(m_pLayoutView);
        m_pLayoutView->SetFocus();
    }
    if (view) {
        view->PressAtCorner();
        view->FreezePatEditing(true, true);
    }
    CDialog::OnOK();
}
