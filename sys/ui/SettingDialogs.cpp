// The design information, grid and unit dialogs, and the manager's and document's operations that
// run them.
#include "sys/ui/SettingDialogs.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include <QString>

#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "sys/BaseOperation.h"
#include "sys/MultiLanguage.h"
#include "sys/SysManager.h"

namespace {

constexpr int kConfirm = 5019;
constexpr int kSeason = 5018;
constexpr int kDate = 5015;
constexpr int kUnitLabel = 5024;
const char* const kSeasons[] = {"No Season", "Spring", "Summer", "Autumn", "Winter"};

// An edit's limit, never below the text it holds: a longer stored text is shown whole, not cut.
void Limit(CDialog* dlg, int id, int chars) {
    auto* e = dynamic_cast<CEdit*>(dlg->GetDlgItem(id));
    if (!e) return;
    const int held = int(QString::fromUtf8(e->GetWindowText().GetString()).size());
    e->LimitText(std::max(chars, held));
}

CString UnitNameOf(int unit, const CString& old) {
    switch (unit) {
    case 0: return "cm";
    case 1: return "mm";
    case 2: return "inch";
    default: return old;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Design information

BEGIN_MESSAGE_MAP(CDesignInfoDlg, CDialog)
    ON_EN_CHANGE(4081, OnChangeName)
    ON_EN_CHANGE(4082, OnChangeName)
    ON_BN_CLICKED(5019, OnConfirm)
END_MESSAGE_MAP()

CString CDesignInfoDlg::Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    CString s;
    s.Format("%d-%d-%d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return s;
}

void CDesignInfoDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, 4081, m_toyName);
    DDX_Control(pDX, 4082, m_toySize);
    DDX_Control(pDX, 4032, m_brandName);
    DDX_Control(pDX, 5020, m_companyName);
    DDX_Control(pDX, 4080, m_comment);
    DDX_Control(pDX, 5025, m_designer);
    DDX_Control(pDX, 5016, m_patternMaker);
    DDX_Text(pDX, 4081, toyName);
    DDX_Text(pDX, 4082, toySize);
    DDX_Text(pDX, 4032, brandName);
    DDX_Text(pDX, 5020, companyName);
    DDX_Text(pDX, 4080, comment);
    DDX_Text(pDX, 5025, designer);
    DDX_Text(pDX, 5016, patternMaker);
    DDX_Text(pDX, kDate, date);
}

BOOL CDesignInfoDlg::OnInitDialog() {
    m_opened = false;
    // The design keeps the date it has; a design without one gets today's.
    if (date.IsEmpty()) date = Today();
    CDialog::OnInitDialog();
    Limit(this, 4081, 128);
    Limit(this, 4082, 64);
    Limit(this, 4032, 128);
    Limit(this, 5020, 128);
    Limit(this, 4080, 1024);
    Limit(this, 5025, 64);
    Limit(this, 5016, 64);
    if (auto* season = dynamic_cast<CComboBox*>(GetDlgItem(kSeason))) {
        int pick = 0;
        for (int i = 0; i < 5; ++i)
            if (seasonName == kSeasons[i]) pick = i;
        season->SetCurSel(pick);
    }
    if (CWnd* ok = GetDlgItem(kConfirm)) ok->EnableWindow(TRUE);
    m_opened = true;
    return TRUE;
}

void CDesignInfoDlg::OnChangeName() {
    if (!m_opened) return;
    UpdateData(TRUE);
    if (CWnd* ok = GetDlgItem(kConfirm)) ok->EnableWindow(TRUE);
}

void CDesignInfoDlg::OnConfirm() {
    if (!UpdateData(TRUE)) return;
    if (auto* season = dynamic_cast<CComboBox*>(GetDlgItem(kSeason))) {
        const int sel = season->GetCurSel();
        if (sel >= 0 && sel < 5) seasonName = kSeasons[sel];
    }
    EndDialog(IDOK);
}

// ---------------------------------------------------------------------------------------------
// Grid

void CGridSettingDlg::Limits(const CString& unitName, float& minimum, float& maximum) {
    minimum = maximum = 0.0f;
    if (unitName == "mm") {
        minimum = 1.0f;
        maximum = 1000.0f;
    } else if (unitName == "cm") {
        minimum = 0.1f;
        maximum = 100.0f;
    } else if (unitName == "inch") {
        minimum = 0.03937f;
        maximum = 39.37f;
    }
}

CString CGridSettingDlg::Format(float value, int precision) {
    if (precision < 1 || precision > 4) return CString();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", precision, double(value));
    return CString(buf);
}

void CGridSettingDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, editId, edit);
    if (pDX->m_bSaveAndValidate) DDX_Text(pDX, editId, enteredValue);
}

BOOL CGridSettingDlg::OnInitDialog() {
    CDialog::OnInitDialog();  // the numeric edit takes over the control
    edit.SetWindowText(Format(gridValue, precision));
    enteredValue = gridValue;
    const double scale = std::pow(10.0, precision);
    shownValue = float(std::floor(double(gridValue) * scale + 0.5) / scale);
    const CString label = unitName == "mm" ? platform::Tr("毫米") : unitName == "cm" ? platform::Tr("厘米") : unitName == "inch" ? platform::Tr("英寸") : CString();
    SetDlgItemText(kUnitLabel, label);
    return TRUE;
}

void CGridSettingDlg::OnOK() {
    if (!UpdateData(TRUE)) return;  // not a number: the exchange has told the user
    float minimum = 0.0f, maximum = 0.0f;
    Limits(unitName, minimum, maximum);
    if (!(enteredValue >= minimum && enteredValue <= maximum)) {
        const CString text = platform::TrArgs("请输入介于%1和%2之间的数值。", Format(minimum, precision), Format(maximum, precision));
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        edit.SetFocus();
        edit.SetSel(0, -1);
        return;
    }
    // Unchanged text keeps the unrounded value.
    if (enteredValue != shownValue) gridValue = enteredValue;
    EndDialog(IDOK);
}

// ---------------------------------------------------------------------------------------------
// Unit

BEGIN_MESSAGE_MAP(CUnitSettingDlg, CDialog)
    ON_BN_CLICKED(5007, OnMillimetre)
    ON_BN_CLICKED(5014, OnCentimetre)
    ON_BN_CLICKED(5008, OnInch)
    ON_BN_CLICKED(5011, OnPrecision1)
    ON_BN_CLICKED(5012, OnPrecision2)
    ON_BN_CLICKED(5013, OnPrecision3)
    ON_BN_CLICKED(2005, OnPrecision4)
END_MESSAGE_MAP()

BOOL CUnitSettingDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    static const int unitButtons[] = {5014, 5007, 5008};          // units 0, 1, 2
    static const int precisionButtons[] = {5011, 5012, 5013, 2005};  // precisions 1 to 4
    if (unit >= 0 && unit <= 2) CheckDlgButton(unitButtons[unit], 1);
    if (precision >= 1 && precision <= 4) CheckDlgButton(precisionButtons[precision - 1], 1);
    openUnit = unit;
    openPrecision = precision;
    changed = false;
    return TRUE;
}

void CUnitSettingDlg::OnOK() {
    if (unit == openUnit && precision == openPrecision) {
        EndDialog(IDCANCEL);
        return;
    }
    changed = true;
    EndDialog(IDOK);
}

// ---------------------------------------------------------------------------------------------
// The operations that run them

bool CSysManager::SetInformation() {
    CResourceScope scope(HemrinResourceHandle());
    CDesignInfoDlg dlg;
    dlg.toyName = toyName;
    dlg.toySize = toySize;
    dlg.brandName = brandName;
    dlg.seasonName = seasonName;
    dlg.comment = comment;
    dlg.patternMaker = patternMaker;
    dlg.designer = designer;
    dlg.date = designDate;
    dlg.companyName = companyName;
    if (dlg.DoModal() != IDOK) return false;
    const bool differs = dlg.toyName != toyName || dlg.toySize != toySize || dlg.brandName != brandName ||
                         dlg.seasonName != seasonName || dlg.comment != comment || dlg.patternMaker != patternMaker ||
                         dlg.designer != designer || dlg.date != designDate || dlg.companyName != companyName;
    if (differs) {
        infoChanged = true;
        toyName = dlg.toyName;
        toySize = dlg.toySize;
        brandName = dlg.brandName;
        seasonName = dlg.seasonName;
        comment = dlg.comment;
        patternMaker = dlg.patternMaker;
        designer = dlg.designer;
        designDate = dlg.date;
        companyName = dlg.companyName;
    }
    return true;
}

bool CBaseOperation::ChangUnitAndPrecision(int view) {
    CResourceScope scope(HemrinResourceHandle());
    CUnitSettingDlg dlg;
    dlg.unit = unit;
    dlg.precision = precision;
    if (dlg.DoModal() != IDOK) return false;
    const double mm = gridSize * GetUnitScale();
    unit = dlg.unit;
    precision = dlg.precision;
    unitName = UnitNameOf(unit, unitName);
    gridSize = mm / GetUnitScale();  // the grid keeps its length on the sheet
    CSysManager::GetInstance()->SetUandP(unit, precision, unitName, view);
    settingsChanged = true;
    return true;
}

bool CBaseOperation::ChangeGridSize(int view) {
    CResourceScope scope(HemrinResourceHandle());
    CGridSettingDlg dlg;
    dlg.gridValue = float(gridSize);
    dlg.unitName = unitName;
    dlg.precision = precision;
    dlg.edit.SetPrecision(precision);
    if (dlg.DoModal() != IDOK) return false;
    gridSize = double(dlg.gridValue);
    unitName = dlg.unitName;
    CSysManager::GetInstance()->SetGridSize(gridSize * GetUnitScale(), view);
    return true;
}
