#include "ui/frame/SeamBoundaryDlg.h"

#include <cstdio>

#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "ui/doc/CWyDoc.h"
#include "ui/doc/PieceSeamEdits.h"

namespace {
constexpr int kWidthEdit = 184, kUnit = 185;
}

CString CSeamBoundaryDlg::NumberFormat(int precision) {
    switch (precision) {
    case 1: return "%.1f";
    case 2: return "%.2f";
    case 3: return "%.3f";
    case 4: return "%.4f";
    default: return CString();
    }
}

CString CSeamBoundaryDlg::Format(int precision, double v) {
    const CString f = NumberFormat(precision);
    if (f.IsEmpty()) return CString();
    char buf[64];
    std::snprintf(buf, sizeof buf, f.GetString(), v);
    return CString(buf);
}

double CSeamBoundaryDlg::WidthLimit(const CString& unitName) {
    if (unitName == "mm") return 100.0;
    if (unitName == "cm") return 10.0;
    if (unitName == "inch") return 3.937;
    return 0.0;
}

CString CSeamBoundaryDlg::RangeMessage(int precision, double limit) {
    return platform::TrArgs("请输入介于%1和%2之间的数值", Format(precision, 0.0), Format(precision, limit));
}

void CSeamBoundaryDlg::UpdatePrecision() { m_WidthEdit.SetPrecision(m_nPrecision); }

void CSeamBoundaryDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, kWidthEdit, m_WidthEdit);
    DDX_Text(pDX, kWidthEdit, m_dWidth);
    DDX_Text(pDX, kUnit, m_strUnit);
}

BOOL CSeamBoundaryDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    UpdatePrecision();
    m_WidthEdit.SetWindowText(Format(m_nPrecision, m_dWidth).GetString());
    return TRUE;
}

void CSeamBoundaryDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    const double limit = WidthLimit(m_strUnit);
    if (m_dWidth < 0 || m_dWidth > limit) {
        AfxMessageBox(RangeMessage(m_nPrecision, limit).GetString());
        return;
    }
    m_WidthEdit.SetWindowText(Format(m_nPrecision, m_dWidth).GetString());
    EndDialog(IDOK);
}

INT_PTR CSeamBoundaryDlg::RunForPieces(CWyDoc& doc, const std::vector<int>& pieces) {
    DocState& st = doc.State();
    const double unitScale = doc.GetUnitScale();
    CSeamBoundaryDlg dlg;
    dlg.m_dWidth = st.m_SeamWidth / st.m_MeshScale / unitScale;
    dlg.m_strUnit = doc.unitName;
    dlg.m_nPrecision = doc.precision;
    const INT_PTR result = dlg.DoModal();
    if (result != IDOK) return result;
    st.m_SeamWidth = dlg.m_dWidth * unitScale * st.m_MeshScale;
    qorb::ZModel* model = doc.GetModel();
    for (int i : pieces) {
        qorb::CToyMesh* piece = model ? model->GetUnwrappedMesh(i) : nullptr;
        if (!piece) continue;
        if (!patedit::CreateSeamBoundary(*piece, st.m_SeamWidth))
            AfxMessageBox(platform::Tr("不能生成纸样的缝合边。请检查该纸样的边界是否正确。"), MB_OK);
    }
    return result;
}
