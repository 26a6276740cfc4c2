#pragma once
// The one-line entry of a layer's new name (template 120): at most 20 characters.
#include "platform/ui/Dialog.h"

class CSimpleTextInput : public CDialog {
public:
    enum { IDD = 120 };
    static constexpr int kMaxChars = 20;
    explicit CSimpleTextInput(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CString m_strText;
    CString m_strCaption;
};
