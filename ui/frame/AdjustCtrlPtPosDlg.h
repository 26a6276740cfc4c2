#pragma once
// The control-point distance dialog ("控制点位置调整"), modal: the docked point's distance from its base
// point along its line, and either an offset or the wanted distance typed in. Apply moves the point
// and keeps the dialog open with the new figures; lengths are in the display unit.
#include <functional>

#include "platform/ui/Dialog.h"
#include "sys/ui/SuperEdit.h"

class CModelView;

class CAdjustCtrlPtPosDlg : public CDialog {
public:
    enum { IDD = 238 };

    // What Apply hands the view's move of the point (on a cut line or on a surface spline).
    struct Move {
        bool onLine = true;
        int point = -1;
        float offset = 0, maxOffset = 0, minOffset = 0;
        bool direction = false;
        int id = -1, id2 = -1;
        double param = 0;
        float current = 0;
    };

    CAdjustCtrlPtPosDlg() : CDialog(IDD, nullptr) {}

    // A precision outside 1 to 4 becomes 2; unit 1 millimetre, 2 inch, any other centimetre.
    void SetPrecisionAndUnit(int precision, int unit);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnApply();
    void OnOffsetChosen();
    void OnDistanceChosen();
    void OnChangeOffset();
    void OnChangeDistance();

    CModelView* m_pView = nullptr;
    // The opener's move: the view's move of a point on a cut line or on a spline. False: not moved.
    std::function<bool(const Move&)> m_MoveCtrlPt;
    bool m_bOnLine = true;
    int m_nPoint = -1, m_nId = -1, m_nId2 = -1;
    bool m_bDirection = false;
    double m_dParam = 0;
    int m_nPrecision = 2, m_nUnit = 1;
    float m_fCurrent = 0, m_fMaxOffset = 0, m_fMinOffset = 0, m_fMaxDistance = 0, m_fMinDistance = 0;
    float m_fOffset = 0, m_fDistance = 0;
    CString m_strFormat;
    CString m_strCurrentText, m_strOffsetRange, m_strDistanceRange;

private:
    double Eps() const;
    // A magnitude below one unit of the last decimal is 0.
    float Snap(float v) const;
    CString Fmt(double v) const;
    void RebuildTexts();
    // Refuses with the range of one quantity; its edit is made the active one.
    void RefuseRange(float lo, float hi, bool offset);
    void ChooseEdit(bool offset);

    CSuperEdit m_OffsetEdit, m_DistanceEdit;
    bool m_bFilling = false;

    DECLARE_MESSAGE_MAP()
};
