#include "ui/frame/ShrinkageDlg.h"

#include <cmath>
#include <cstdlib>

#include "platform/Prompt.h"
#include "platform/Resources.h"

namespace {

constexpr int kMaterialBox = 443, kY = 495, kX = 213, kSelected = 493, kAll = 494;
constexpr const char* kListFile = "matlist.txt";

} // namespace

BEGIN_MESSAGE_MAP(CShrinkageDlg, CDialog)
    ON_CBN_SELCHANGE(443, OnSelchangeMaterial)
    ON_BN_CLICKED(493, OnSelected)
    ON_BN_CLICKED(494, OnAll)
END_MESSAGE_MAP()

void CShrinkageDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, kY, m_editY);
    DDX_Control(pDX, kX, m_editX);
}

BOOL CShrinkageDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // A list that cannot be read is an empty one: the piece's own values are shown all the same.
    ReadMaterialList(DataListReadPath(kListFile), m_List);
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kMaterialBox))) {
        combo->AddString("");
        for (const CString& name : m_List.names) combo->AddString(name);
        combo->SetCurSel(0);
    }
    CheckRadioButton(kSelected, kAll, kSelected);
    SetDlgItemText(kMaterialBox, m_strMaterial);
    CString text;
    text.Format("%.2f", double(m_fShrinkY));
    SetDlgItemText(kY, text);
    text.Format("%.2f", double(m_fShrinkX));
    SetDlgItemText(kX, text);
    return TRUE;
}

void CShrinkageDlg::OnSelchangeMaterial() {
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kMaterialBox));
    const int k = combo ? combo->GetCurSel() : -1;
    // The empty first entry is no material: the values stay as they are.
    if (k < 1 || std::size_t(k - 1) >= m_List.Size()) return;
    SetDlgItemText(kY, m_List.yValues[std::size_t(k - 1)]);
    SetDlgItemText(kX, m_List.xValues[std::size_t(k - 1)]);
}

void CShrinkageDlg::OnOK() {
    const CString yText = GetDlgItemText(kY), xText = GetDlgItemText(kX);
    const double y = std::atof(yText), x = std::atof(xText);
    if (!(y >= 0 && y <= kMaxShrinkage && x >= 0 && x <= kMaxShrinkage)) {
        AfxMessageBox(platform::Tr("尺寸值超出范围，请重新设置。"));
        return;
    }
    m_strMaterial = MaterialNameForList(GetDlgItemText(kMaterialBox));
    // An entry without a name would read back as a different material: the list keeps named ones.
    if (!m_strMaterial.IsEmpty()) {
        const int at = m_List.Find(m_strMaterial);
        if (at >= 0) {
            m_List.yValues[std::size_t(at)] = yText;
            m_List.xValues[std::size_t(at)] = xText;
        } else {
            m_List.names.push_back(m_strMaterial);
            m_List.yValues.push_back(yText);
            m_List.xValues.push_back(xText);
        }
    }
    if (!WriteMaterialList(DataListWritePath(kListFile), m_List)) {
        AfxMessageBox(platform::Tr("保存文件失败！请重新保存。"));
        return;
    }
    m_fShrinkY = float(y);
    m_fShrinkX = float(x);
    EndDialog(IDOK);
}
