#pragma once
// The small setting dialogs of hemrin: design information, grid size, unit and precision. Their
// templates are hemrin's resources (or its language file's); run them inside
// CResourceScope(HemrinResourceHandle()).
#include "platform/ui/Dialog.h"
#include "sys/ui/SuperEdit.h"

class CDesignInfoDlg : public CDialog {
public:
    enum { IDD = 5110 };
    explicit CDesignInfoDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override {}  // the command IDOK itself does nothing; 5019 confirms

    // Today's local date as the dialog shows it: "%d-%d-%d", year, month, day.
    static CString Today();

    CString toyName, toySize, brandName, seasonName, comment, patternMaker, designer, date, companyName;

protected:
    void OnChangeName();
    void OnConfirm();

    CNoMenuEdit m_toyName, m_toySize, m_brandName, m_companyName, m_comment, m_designer, m_patternMaker;
    bool m_opened = false;  // change notifications of the opening exchange are not the user's

    DECLARE_MESSAGE_MAP()
};

class CGridSettingDlg : public CDialog {
public:
    enum { IDD = 5010 };
    explicit CGridSettingDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    // The limits of the grid size in a unit ("mm", "cm", "inch"); 0 to 0 for any other.
    static void Limits(const CString& unitName, float& minimum, float& maximum);
    // The value in the precision's format ("%.1f" to "%.4f"); empty for another precision.
    static CString Format(float value, int precision);

    float gridValue = 0.0f;    // given by the caller, returned on OK
    float enteredValue = 0.0f;
    CString unitName;
    int precision = 2;
    CSuperEdit edit;
    int editId = 5006;
    float shownValue = 0.0f;   // the grid value rounded as the edit shows it
};

class CUnitSettingDlg : public CDialog {
public:
    enum { IDD = 5090 };
    explicit CUnitSettingDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}

    BOOL OnInitDialog() override;
    void OnOK() override;

    int unit = 1;       // 0 centimetre, 1 millimetre, 2 inch
    int precision = 2;  // 1 to 4 decimals
    bool changed = false;
    int openUnit = 1;
    int openPrecision = 2;

protected:
    void OnMillimetre() { unit = 1; }
    void OnCentimetre() { unit = 0; }
    void OnInch() { unit = 2; }
    void OnPrecision1() { precision = 1; }
    void OnPrecision2() { precision = 2; }
    void OnPrecision3() { precision = 3; }
    void OnPrecision4() { precision = 4; }

    DECLARE_MESSAGE_MAP()
};
