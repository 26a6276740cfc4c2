#pragma once
// How many darts or pleats go on the selected boundary line, of which type, how long and how wide;
// modal. Every change is previewed on the line through the 2D view; after OK the view inserts them.
// Lengths are millimetres, shown in the display unit.
#include <functional>

#include "platform/ui/Dialog.h"
#include "sys/ui/SuperEdit.h"

class CWyDoc;

class CInsertDartWrinkleDlg : public CDialog {
public:
    enum { IDD = 313 };
    static constexpr int kMaxCount = 20;

    explicit CInsertDartWrinkleDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}

    // The count a preview uses: the typed one held to 1..kMaxCount, so a large number cannot stall it.
    static int PreviewCount(int typed) { return typed < 1 ? 1 : typed > kMaxCount ? kMaxCount : typed; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnType1() { OnType(1); }
    void OnType2() { OnType(2); }
    void OnType3() { OnType(3); }
    void OnChangeWidth();
    void OnChangeTotalWidth();
    void OnChangeNumber();
    void OnChangeLength();
    // The preview of the current values (count held to 1..20), then the view redraws.
    void Preview();

    CSuperEdit m_NumberEdit, m_LengthEdit, m_WidthEdit, m_TotalEdit;
    CWyDoc* m_pDoc = nullptr;
    int m_nNumber = 5;
    float m_fLength = 50;
    float m_fWidth = 0;
    float m_fTotalWidth = 0;
    int m_nType = 1;
    // The 2D view's side: the darts of its dart type on its first selected line (count, width,
    // length), its dart type, and its redraw. Each may be empty.
    std::function<bool(int, float, float)> m_CreateDarts;
    std::function<void(int)> m_SetDartType;
    std::function<void()> m_Render;

private:
    void OnType(int type);
    double UnitScale() const;
    double Value(const CSuperEdit& e) const;
    // The text was just set by the program (selection 0, 0): its change is not the user's.
    static bool SetByProgram(const CSuperEdit& e);
    void Redraw();

    DECLARE_MESSAGE_MAP()
};
