#pragma once
// The colour scale of the 3D view's strain and tension displays: a narrow window without caption
// (template 186) with the colour bar and nine labels, an edit for the maximum above it and one for
// the minimum below, and the colours at the maximum and the minimum. The class also maps a value to
// its colour; the view colours the pieces' vertices with it and the bar shows the same map. Values
// are percentages.
#include <QImage>

#include "platform/ui/Dialog.h"
#include "qorb/cvector.h"
#include "sys/ui/SuperEdit.h"
#include "ui/frame/XPStyleButtonST.h"

class CModelView;
class CSetColorDlg;

// The numeric edit of the range: at most m_nMaxLength characters; a character typed while a fixed
// preset is chosen brings the preset back to "Default".
class MySuperEdit : public CSuperEdit {
public:
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    // The typing rule: the length limit, then the numeric edit's rule.
    static bool Accepts(const std::u16string& t, int s, int e, int maxLength, int decimals, char16_t c);

    int m_nMaxLength = 100;
    CSetColorDlg* m_pOwner = nullptr;
};

class CSetColorDlg : public CDialog {
public:
    enum { IDD = 186 };
    static constexpr int kLabelIds[9] = {196, 200, 201, 202, 203, 205, 482, 483, 493};

    explicit CSetColorDlg(CModelView* pView);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    void OnMove(int x, int y) override;
    virtual void DrawLegend(CDC* pDC);

    // The split values of the range, then the colour parts.
    void InitLegend();
    // The colour components of both colours and the colour mode.
    void UpdateColorParts();
    // The colour of a value (clamped to the range) as red, green and blue in 0..1.
    void BuildColorMap(double x, double& r, double& g, double& b) const;
    // The same maps over the bar's pixel rows: hi and lo take the places of the maximum and minimum.
    void LegendColor(double x, double hi, double lo, double& r, double& g, double& b) const;
    void ResetPreset();

    static void RgbToHsv(float r, float g, float b, float& h, float& s, float& v);
    static void HsvToRgb(float h, float s, float v, float& r, float& g, float& b);
    // Digits of the integer part of |value| (1 for 0, at most 6), at most 4 above 0 and 3 otherwise.
    static int IntegerDigits(double value);
    // "%6.<N>f" with N = 5 - digits above 0, 4 - digits otherwise.
    static CString FormatValue(double value);

    // The colour buttons and the reset and preset commands.
    void OnMaxColor();
    void OnMinColor();
    void OnReset();
    void OnSelchangePreset();

    MySuperEdit m_MaxEdit, m_MinEdit;
    CStatic m_BarFrame;
    double m_LabelValues[9] = {};
    CString m_LabelTexts[9];
    CStatic m_Labels[9];
    double m_dMax, m_dMin;
    double m_dLastMax, m_dLastMin;
    double m_dDataMax = 0, m_dDataMin = 0;
    COLORREF m_crMax = RGB(255, 0, 0), m_crMin = RGB(0, 0, 255);
    COLORREF m_crDefaultMax = RGB(255, 0, 0), m_crDefaultMin = RGB(0, 0, 255);
    qorb::cvector<COLORREF> m_RowColors;
    qorb::cvector<CRect> m_RowRects;
    CModelView* m_pView;
    bool m_bColorsApplied = false;
    bool m_bHidden = false;
    double m_dMiddle = 0, m_dUpperQuarter = 0, m_dLowerQuarter = 0, m_dQuarter = 0, m_dHalf = 0;
    bool m_bMode[4] = {false, false, false, false};
    int m_Rgb[6] = {};
    float m_RgbF[6] = {};
    CString m_PresetNames[5];
    int m_nPreset = 0;
    CXPStyleButtonST m_MaxButton, m_MinButton;

protected:
    bool HandleEvent(QEvent* event) override;

private:
    // Both views redraw.
    void RedrawViews();
    void ChooseColor(bool maximum);
    void SaveColors();
    // The map between ends hi and lo with the value range's split values s (value) or the bar's.
    struct Split {
        double max, min, middle, q1, q3, quarter, half, zero;
    };
    void MapColor(double x, const Split& s, bool roundStep, double& r, double& g, double& b) const;
    bool ZeroCentred() const { return m_dMax > 0 && m_dMin < 0 && m_nPreset == 0; }

    QImage m_Legend;           // the bar as drawn last, rebuilt when the map or the bar changes
    std::size_t m_LegendKey = 0;

    DECLARE_MESSAGE_MAP()
};
