#pragma once
// The button-hole dialog of the 2D view's button-hole tool (template 582), modal: the size, angle,
// number and spacing of a row of holes at the clicked point of a piece, lengths in the display unit.
// Every change is previewed at once; the confirm button hands the row back in m_hole (millimetres);
// Cancel puts the piece's holes back as they were. Enter does nothing.
#include <functional>

#include "core/piece/Annotations.h"
#include "platform/ui/Dialog.h"
#include "qorb/Pnt.h"
#include "qorb/cvector.h"
#include "sys/ui/SuperEdit.h"

class CWyDoc;

class CBtnHoleDlg : public CDialog {
public:
    enum { IDD = 582 };

    explicit CBtnHoleDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override {}
    void OnCancel() override;
    void OnConfirm();
    void PreviewHole();

    // Millimetres per display unit (10, 1, 25.4; 1 for an unknown unit) and the unit's name.
    static double ToMillimetres(int unit);
    static CString UnitName(int unit);  // in the interface language

    CWyDoc* m_pDoc = nullptr;
    // The 2D view's preview of the row and its redraw (set by the tool that opens the dialog).
    std::function<void(const qorb::_ButtonHole&)> m_Preview;
    int m_nPiece = -1;
    float m_fLength = 0, m_fStart = 0, m_fWidth = 0, m_fHoleAngle = 0;
    int m_nHoleCount = 0;
    float m_fStepX = 0, m_fStepY = 0;
    qorb::_ButtonHole m_hole;
    int m_nUnit = 1;
    qorb::Pnt3 m_ptPos;
    qorb::cvector<qorb::_ButtonHole> m_arrSaved;

private:
    void FillHole();
    bool HasCurrentPiece() const;

    CSuperEdit m_editLength, m_editStart, m_editWidth, m_editStepX, m_editStepY, m_editAngle;
    CEdit m_editCount;
    bool m_bFilling = false;

    DECLARE_MESSAGE_MAP()
};
