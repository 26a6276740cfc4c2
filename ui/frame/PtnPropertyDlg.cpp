#include "ui/frame/PtnPropertyDlg.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/DataLists.h"

namespace {

constexpr int kName = 443, kQuantity = 461, kDirection = 444, kMaterial = 445, kNote1 = 213, kNote2 = 446,
              kShrinkY = 496, kShrinkX = 497;

// A C integer with its sign and leading digits; no number gives 0, and a number past int its limit.
int IntOf(const CString& text) {
    errno = 0;
    const long v = std::strtol(text, nullptr, 10);
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

// A piece name is one line: it goes into line-based files (DXF texts, text-mode streams).
CString OneLine(const CString& text) {
    std::string s;
    for (char c : text.str())
        if (c != '\r' && c != '\n') s += c;
    return CString(std::move(s));
}

} // namespace

CString CPtnPropertyDlg::DirectionWord(int direction) {
    return direction == 1 ? platform::Tr("单向") : direction == 2 ? platform::Tr("双向") : platform::Tr("任意");
}

int CPtnPropertyDlg::DirectionOf(const CString& word) {
    if (word == DirectionWord(1)) return 1;
    if (word == DirectionWord(2)) return 2;
    return 0;
}

qorb::CToyMesh* CPtnPropertyDlg::CurrentPiece() {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    m_nPiece = model ? model->GetSelUnwrappedMeshIdx() : -1;
    return model ? model->GetUnwrappedMesh(m_nPiece) : nullptr;
}

BOOL CPtnPropertyDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Lists that cannot be read are empty ones; the direction words are offered all the same.
    std::vector<CString> names;
    CMaterialList materials;
    ReadPieceNameList(DataListReadPath("namelist.txt"), names);
    ReadMaterialList(DataListReadPath("matlist.txt"), materials);
    auto fill = [this](int id, const CString& first, const std::vector<CString>& rest) {
        auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(id));
        if (!combo) return;
        combo->ResetContent();
        combo->AddString(first);
        for (const CString& s : rest) combo->AddString(s);
        combo->SetCurSel(0);
    };
    fill(kName, m_strName, names);
    fill(kDirection, DirectionWord(m_nDirection), {DirectionWord(1), DirectionWord(2), DirectionWord(0)});
    fill(kMaterial, m_strMaterial, materials.names);
    UpdateFromSelection();
    return TRUE;
}

void CPtnPropertyDlg::UpdateFromSelection() {
    if (qorb::CToyMesh* piece = CurrentPiece()) {
        m_strName = piece->m_PatternName;
        m_nQuantity = piece->m_CutCount;
        m_nDirection = piece->m_GrainMode;
        m_strNote1 = piece->m_PropertyNote1;
        m_strNote2 = piece->m_PropertyNote2;
        m_strMaterial = piece->m_MaterialName;
        m_fShrinkY = piece->m_Shrinkage1 * 100;
        m_fShrinkX = piece->m_Shrinkage2 * 100;
    } else {
        m_nQuantity = 1;
        m_nDirection = 0;
        m_strName.Empty();
        m_strMaterial.Empty();
        m_strNote1.Empty();
        m_strNote2.Empty();
        m_fShrinkY = m_fShrinkX = 0;
    }
    if (!GetSafeWidget()) return;
    CString text;
    SetDlgItemText(kName, m_strName);
    text.Format("%d", m_nQuantity);
    SetDlgItemText(kQuantity, text);
    SetDlgItemText(kDirection, DirectionWord(m_nDirection));
    SetDlgItemText(kMaterial, m_strMaterial);
    SetDlgItemText(kNote1, m_strNote1);
    SetDlgItemText(kNote2, m_strNote2);
    text.Format("%.2f", double(m_fShrinkY));
    SetDlgItemText(kShrinkY, text);
    text.Format("%.2f", double(m_fShrinkX));
    SetDlgItemText(kShrinkX, text);
}

void CPtnPropertyDlg::OnOK() {
    qorb::CToyMesh* piece = CurrentPiece();
    if (!piece) {
        AfxMessageBox(platform::Tr("没有选中的纸样！"));
        return;
    }
    m_strName = OneLine(GetDlgItemText(kName));
    m_nQuantity = IntOf(GetDlgItemText(kQuantity));
    m_nDirection = DirectionOf(GetDlgItemText(kDirection));
    m_strMaterial = GetDlgItemText(kMaterial);
    m_strNote1 = GetDlgItemText(kNote1);
    m_strNote2 = GetDlgItemText(kNote2);
    piece->m_PatternName = m_strName;
    piece->m_CutCount = m_nQuantity;
    piece->m_GrainMode = m_nDirection;
    piece->m_MaterialName = m_strMaterial;
    piece->m_PropertyNote1 = m_strNote1;
    piece->m_PropertyNote2 = m_strNote2;
    if (m_RedrawView) m_RedrawView();
}
