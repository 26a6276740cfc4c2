#pragma once
// The widths at the start and end of one boundary line and its two corner types, modeless, kept by
// the 2D view for its whole life. The view loads the picked line into it; OK posts message 0x486 to
// the view, whose handler reads the widths back (ReadWidths) and gives them to that line. Widths in
// the display unit.
#include <functional>

#include "platform/CString.h"
#include "platform/ui/Dialog.h"
#include "sys/ui/SuperEdit.h"

class CWyDoc;
namespace qorb {
class CSpline;
}

class CChangeSeamBoundaryDlg : public CDialog {
public:
    enum { IDD = 290 };
    // Posted to the view by OK (wParam 1, lParam 0).
    static constexpr UINT kApplyMessage = 0x486;
    static constexpr int kStartCorners[4] = {454, 305, 421, 422};
    static constexpr int kEndCorners[4] = {420, 456, 455, 457};

    // pView: the window of the owning 2D view, which gets the apply message.
    explicit CChangeSeamBoundaryDlg(CWnd* pView) : CDialog(IDD, nullptr), m_pView(pView) {}

    BOOL Create();
    void UpdatePrecision();
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    void OnDifferentEnd();
    void OnChangeStartWidth();
    // Radios 454, 305, 421, 422 and 420, 456, 455, 457: corner type 1 to 4 at the start and end.
    void OnStartCorner(int type);
    void OnEndCorner(int type);
    void OnStart1() { OnStartCorner(1); }
    void OnStart2() { OnStartCorner(2); }
    void OnStart3() { OnStartCorner(3); }
    void OnStart4() { OnStartCorner(4); }
    void OnEnd1() { OnEndCorner(1); }
    void OnEnd2() { OnEndCorner(2); }
    void OnEnd3() { OnEndCorner(3); }
    void OnEnd4() { OnEndCorner(4); }

    // The seam tool starts: centred over the view, both widths the document's, the box cleared, the
    // end width read-only, OK disabled, shown.
    void ShowForTool(const CWyDoc& doc);
    // The view picked a line (null: none): its widths (model units) and corner types, or empty edits
    // and OK disabled.
    void LoadLine(const CWyDoc& doc, const qorb::CSpline* line);
    // For the view's handler of the apply message: the widths read again from the edits and checked,
    // in model units. False ("请输入介于...") when one is out of range.
    bool ReadWidths(const CWyDoc& doc, double& startWidth, double& endWidth);

    CWnd* m_pView;
    // The view has a current piece and exactly one selected boundary line.
    std::function<bool()> m_HasOneLine;
    // Cancel ends the view's seam-allowance tool (tool mode -1).
    std::function<void()> m_EndTool;
    double m_dStartWidth = 0, m_dEndWidth = 0;
    CString m_strUnit1, m_strUnit2;
    int m_nPrecision = 2;
    int m_nStartCorner = 1, m_nEndCorner = 1;
    CSuperEdit m_StartEdit;

private:
    bool WidthsInRange() const;
    void SetEndEditable(bool editable);
    void CheckCorner(const int (&ids)[4], int type);

    bool m_bRewriting = false;

    DECLARE_MESSAGE_MAP()
};
