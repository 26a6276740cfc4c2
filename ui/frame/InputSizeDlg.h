#pragma once
// One or two lengths for the 2D view, modal: the width and height of a new rectangular piece (mode
// 9), or the width of a dart on a line with the line's length as its bound (mode 10). Values are
// millimetres, shown in the display unit with two decimals.
#include <functional>

#include "platform/ui/Dialog.h"
#include "sys/ui/SuperEdit.h"

class CWyDoc;

class CInputSizeDlg : public CDialog {
public:
    enum { IDD = 311 };
    enum { kPieceSize = 9, kDartWidth = 10 };
    static constexpr float kMaxPieceSize = 10000.0f;

    explicit CInputSizeDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    CWyDoc* m_pDoc = nullptr;
    int m_nMode = kPieceSize;
    float m_fValue1 = 0, m_fValue2 = 0;
    CSuperEdit m_Edit1, m_Edit2;
    // The 2D view's redraw; nothing without a view.
    std::function<void()> m_Render;

private:
    double UnitScale() const;

};
