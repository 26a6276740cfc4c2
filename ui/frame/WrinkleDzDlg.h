#pragma once
// The knife-pleat dialog, modal: the pleat's type, its number of fold lines, spacings, fold amounts
// and the distances of the fold group from the reference line's ends. Each change goes into the pleat
// record at once and the 2D view redraws; OK checks the values and rebuilds the current piece's
// outline with the pleat. Lengths are millimetres, shown in the display unit.
#include <functional>

#include "core/piece/CWrinkle.h"
#include "platform/CString.h"
#include "platform/ui/Dialog.h"

class CWyDoc;

class CWrinkleDzDlg : public CDialog {
public:
    enum { IDD = 555 };

    explicit CWrinkleDzDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}

    // The pleat record's reference line runs from A to B; the three anchors move with the distances.
    static qorb::Pnt3& RefStart(qorb::CWrinkle& w) { return w.point3; }
    static qorb::Pnt3& RefEnd(qorb::CWrinkle& w) { return w.point4; }

    // The OK checks in their order; the first failure's message, empty when the values pass.
    static CString Validate(int type, int n, double spacing1, double spacing2, double amount1, double amount2,
                            double distance1, double distance2);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnType1() { OnType(1); }
    void OnType2() { OnType(2); }
    void OnType3() { OnType(3); }
    void OnSide0() { m_nSide = 0; }
    void OnSide1() { m_nSide = 1; }
    void OnSide2() { m_nSide = 2; }
    void OnSeparateSpacing();
    void OnRebuildOption() { m_bRebuild = !m_bRebuild; }
    void OnChangeSpacing1();
    void OnChangeSpacing2();
    void OnChangeCount();
    void OnChangeDistance1();
    void OnChangeDistance2();

    CWyDoc* m_pDoc = nullptr;
    qorb::CWrinkle* m_pWrinkle = nullptr;
    // The 2D view's redraw; nothing without a view.
    std::function<void()> m_Render;
    int m_nCount = 5;
    float m_fSpacing1 = 10, m_fSpacing2 = 10, m_fAmount1 = 20, m_fAmount2 = 20, m_fDistance1 = 0, m_fDistance2 = 0;
    int m_nSide = 0;
    int m_nType = 1;
    bool m_bRebuild = false;

private:
    void OnType(int type);
    double UnitScale() const;
    double Length(int id) const;
    void SetLength(int id, double mm);
    void SetReadOnly(int id, bool readOnly);
    void Redraw();
    void SpacingsChanged();
    // Line A B against the first and last fold lines: L, the group's span.
    bool Span(double& L, double& span);
    void MoveAnchors(const qorb::Pnt3& dir, double by);

    qorb::CWrinkle m_Original;  // the record as the dialog found it, put back by Cancel

    DECLARE_MESSAGE_MAP()
};
