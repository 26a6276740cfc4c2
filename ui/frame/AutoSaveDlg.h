#pragma once
// The auto-save dialog ("自动保存"), modal: the interval in minutes and the switch. The caller sets
// both fields before DoModal and reads them after OK.
#include "platform/ui/Dialog.h"
#include "sys/ui/SuperEdit.h"

class CAutoSaveDlg : public CDialog {
public:
    enum { IDD = 259 };
    static constexpr int kMaxInterval = 1000;
    explicit CAutoSaveDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnAutoSave();
    void OnChangeInterval();
    void UpdateEnable();

    int m_nInterval = 0;
    int m_bAutoSave = 0;

private:
    CSuperEdit m_editInterval;
    bool m_bWriting = false;

    DECLARE_MESSAGE_MAP()
};
