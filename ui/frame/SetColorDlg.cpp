// The deformation colour scale and its value-to-colour map.
#include "ui/frame/SetColorDlg.h"
#include "platform/Resources.h"
#include "ui/frame/WyFrame.h"
#include "ui/view2d/PatView.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <functional>

#include "platform/Prompt.h"
#include "platform/ui/DC.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

namespace {

constexpr char16_t kBackspace = 8;
constexpr int kMaxLength = 6, kDecimals = 4;

std::size_t Mix(std::size_t h, double v) { return h * 1000003u ^ std::hash<double>()(v); }

} // namespace

// ---- the range edits ----

bool MySuperEdit::Accepts(const std::u16string& t, int s, int e, int maxLength, int decimals, char16_t c) {
    if (s == e && int(t.size()) >= maxLength && c != kBackspace) return false;
    return CSuperEdit::Accepts(t, s, e, decimals, c);
}

void MySuperEdit::OnChar(UINT nChar, UINT, UINT) {
    auto* e = qobject_cast<QLineEdit*>(GetSafeWidget());
    if (!e || nChar > 0xFFFF) return;
    int s = e->cursorPosition(), t = s;
    if (e->hasSelectedText()) {
        s = e->selectionStart();
        t = e->selectionEnd();
    }
    if (!Accepts(e->text().toStdU16String(), s, t, m_nMaxLength, precision, char16_t(nChar))) return;
    DefaultChar();
    if (m_pOwner && m_pOwner->m_nPreset >= 2 && m_pOwner->m_nPreset <= 4) m_pOwner->ResetPreset();
}

// ---- the dialog ----

BEGIN_MESSAGE_MAP(CSetColorDlg, CDialog)
    ON_BN_CLICKED(190, OnMaxColor)
    ON_BN_CLICKED(191, OnMinColor)
    ON_BN_CLICKED(194, OnReset)
    ON_CBN_SELCHANGE(221, OnSelchangePreset)
END_MESSAGE_MAP()

CSetColorDlg::CSetColorDlg(CModelView* pView)
    : CDialog(IDD, pView), m_dMax(double(0.1f)), m_dMin(double(-0.1f)), m_dLastMax(m_dMax), m_dLastMin(m_dMin),
      m_pView(pView) {
    for (MySuperEdit* e : {&m_MaxEdit, &m_MinEdit}) {
        e->SetPrecision(kDecimals);
        e->m_nMaxLength = kMaxLength;
        e->m_pOwner = this;
    }
    const char* presets[5] = {"Default", "Max-Min linear map", "-5 ~ +5", "-10 ~ +10", "-15 ~ +15"};
    for (int i = 0; i < 5; ++i) m_PresetNames[i] = presets[i];
}

void CSetColorDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, 187, m_MaxEdit);
    DDX_Control(pDX, 188, m_MinEdit);
    DDX_Control(pDX, 189, m_BarFrame);
    for (int i = 0; i < 9; ++i) DDX_Control(pDX, kLabelIds[i], m_Labels[i]);
    DDX_Control(pDX, 190, m_MaxButton);
    DDX_Control(pDX, 191, m_MinButton);
    DDX_Text(pDX, 187, m_dMax);
    DDX_Text(pDX, 188, m_dMin);
    // Both edits show the scale's number format, whichever way the data went.
    m_MaxEdit.SetWindowText(FormatValue(m_dMax).GetString());
    m_MinEdit.SetWindowText(FormatValue(m_dMin).GetString());
}

BOOL CSetColorDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (auto* presets = dynamic_cast<CComboBox*>(GetDlgItem(221))) {
        for (const CString& n : m_PresetNames) presets->AddString(n.GetString());
        presets->SetCurSel(0);
        presets->EnableWindow(FALSE);
    }
    for (int state : {CXPStyleButtonST::BTNST_COLOR_BK_IN, CXPStyleButtonST::BTNST_COLOR_BK_OUT,
                      CXPStyleButtonST::BTNST_COLOR_BK_FOCUS}) {
        m_MaxButton.SetColor(state, m_crMax);
        m_MinButton.SetColor(state, m_crMin);
    }
    return TRUE;
}

void CSetColorDlg::InitLegend() {
    m_dMiddle = (m_dMax + m_dMin) / 2;
    m_dUpperQuarter = (m_dMax + m_dMiddle) / 2;
    m_dLowerQuarter = (m_dMiddle + m_dMin) / 2;
    m_dQuarter = 0.25 * (m_dMax - m_dMin);
    m_dHalf = 0.5 * (m_dMax - m_dMin);
    UpdateColorParts();
}

void CSetColorDlg::UpdateColorParts() {
    const COLORREF c[2] = {m_crMax, m_crMin};
    for (int k = 0; k < 2; ++k) {
        m_Rgb[3 * k] = GetRValue(c[k]);
        m_Rgb[3 * k + 1] = GetGValue(c[k]);
        m_Rgb[3 * k + 2] = GetBValue(c[k]);
    }
    for (int i = 0; i < 6; ++i) m_RgbF[i] = float(m_Rgb[i]) / 255.0f;
    const bool maxGrey = m_Rgb[0] == m_Rgb[1] && m_Rgb[1] == m_Rgb[2];
    const bool minGrey = m_Rgb[3] == m_Rgb[4] && m_Rgb[4] == m_Rgb[5];
    m_bMode[0] = !maxGrey && !minGrey;
    m_bMode[1] = !maxGrey && minGrey;
    m_bMode[2] = maxGrey && !minGrey;
    m_bMode[3] = maxGrey && minGrey;
}

void CSetColorDlg::RgbToHsv(float r, float g, float b, float& h, float& s, float& v) {
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    v = mx;
    // A grey has no hue (and would divide by zero).
    if (mx == 0 || mx == mn) {
        s = mx == 0 ? 0 : (mx - mn) / mx;
        h = -1;
        return;
    }
    s = (mx - mn) / mx;
    if (mx == r)
        h = (g - b) / (mx - mn);
    else if (mx == g)
        h = 2 + (b - r) / (mx - mn);
    else
        h = 4 + (r - g) / (mx - mn);
    h *= 60;
    if (h < 0) h += 360;
}

void CSetColorDlg::HsvToRgb(float h, float s, float v, float& r, float& g, float& b) {
    if (s == 0) {
        r = g = b = v;
        return;
    }
    const int i = int(std::floor(h / 60));
    const float f = h / 60 - float(i);
    const float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
    switch (i) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
    }
}

void CSetColorDlg::MapColor(double x, const Split& sp, bool roundStep, double& r, double& g, double& b) const {
    float hHi, sHi, vHi, hLo, sLo, vLo;
    RgbToHsv(m_RgbF[0], m_RgbF[1], m_RgbF[2], hHi, sHi, vHi);
    RgbToHsv(m_RgbF[3], m_RgbF[4], m_RgbF[5], hLo, sLo, vLo);
    const int mode = m_bMode[0] ? 0 : m_bMode[1] ? 1 : m_bMode[2] ? 2 : m_bMode[3] ? 3 : -1;
    if (mode < 0) {
        r = g = b = 0;
        return;
    }
    // The hue of each side: a grey side has none.
    const double hueHi = (mode == 2 || mode == 3) ? -1 : hHi, hueLo = (mode == 1 || mode == 3) ? -1 : hLo;
    double h = -1, s = 0, v = 1;
    if (ZeroCentred()) {
        const double z = sp.zero, a = z + (sp.max - z) / 2, lowHalf = sp.min + (z - sp.min) / 2;
        const double Q = (double(hLo) - hHi) * 0.25;
        if (mode == 0) {
            if (x >= a) {
                h = hHi + (1 - (x - a) / (sp.max - a)) * Q, s = sHi, v = vHi;
            } else if (x >= z) {
                const double t = (x - z) / (a - z);
                h = hHi + Q, s = sHi * t, v = 1 - t * (1 - vHi);
            } else if (x <= lowHalf) {
                h = hLo - ((x - sp.min) / (lowHalf - sp.min)) * Q, s = sLo, v = vLo;
            } else {
                const double t = (x - z) / (lowHalf - z);
                h = hLo - Q, s = sLo * t, v = 1 - t * (1 - vLo);
            }
        } else if (x >= z) {
            const double t = (x - z) / (sp.max - z);
            h = hueHi, s = sHi * t, v = 1 - t * (1 - vHi);
        } else {
            const double t = (x - z) / (sp.min - z);
            h = hueLo, s = sLo * t, v = 1 - t * (1 - vLo);
        }
    } else if (std::fabs(x - sp.middle) < 1e-6) {
        r = g = b = 1;
        return;
    } else if (mode == 0) {
        double D = (double(hLo) - hHi) * 0.25;
        if (roundStep) D = std::trunc(D);
        if (x < sp.middle && x <= sp.q1) {
            h = hLo - ((x - sp.min) / sp.quarter) * D, s = sLo, v = vLo;
        } else if (x < sp.middle) {
            const double t = (x - sp.q1) / sp.quarter;
            h = hLo - D, s = sLo * (1 - t), v = vLo + (1 - vLo) * t;
        } else if (x < sp.q3) {
            const double t = (x - sp.middle) / sp.quarter;
            h = hHi + D, s = t * sHi, v = 1 + (vHi - 1) * t;
        } else {
            h = hHi + (1 - (x - sp.q3) / sp.quarter) * D, s = sHi, v = vHi;
        }
    } else if (x < sp.middle) {
        const double t = (x - sp.min) / sp.half;
        h = hueLo, s = sLo * (1 - t), v = vLo + (1 - vLo) * t;
    } else {
        const double t = (x - sp.middle) / sp.half;
        h = hueHi, s = t * sHi, v = 1 + (vHi - 1) * t;
    }
    float fr, fg, fb;
    HsvToRgb(float(h), float(s), float(v), fr, fg, fb);
    r = fr, g = fg, b = fb;
}

void CSetColorDlg::BuildColorMap(double x, double& r, double& g, double& b) const {
    if (x >= m_dMax) x = m_dMax;
    if (x <= m_dMin) x = m_dMin;
    const Split s{m_dMax, m_dMin, m_dMiddle, m_dLowerQuarter, m_dUpperQuarter, m_dQuarter, m_dHalf, 0.0};
    MapColor(x, s, true, r, g, b);
}

void CSetColorDlg::LegendColor(double x, double hi, double lo, double& r, double& g, double& b) const {
    const double range = std::fabs(m_dMax - m_dMin);
    const double zero = lo + (hi - lo) * (range > 0 ? std::fabs(m_dMin) / range : 0.5);
    const double middle = (hi + lo) / 2;
    const Split s{hi, lo, middle, (middle + lo) / 2, (hi + middle) / 2, (hi - lo) / 4, (hi - lo) / 2, zero};
    MapColor(x, s, false, r, g, b);
}

void CSetColorDlg::ResetPreset() {
    if (auto* presets = dynamic_cast<CComboBox*>(GetDlgItem(221))) presets->SetCurSel(0);
    m_nPreset = 0;
}

int CSetColorDlg::IntegerDigits(double value) {
    double whole = std::floor(std::fabs(value));
    int d = 1;
    while (whole >= 10 && d < 6) {
        whole /= 10;
        ++d;
    }
    return std::min(d, value > 0 ? 4 : 3);
}

CString CSetColorDlg::FormatValue(double value) {
    const int n = (value > 0 ? 5 : 4) - IntegerDigits(value);
    char format[16], buf[64];
    std::snprintf(format, sizeof format, "%%6.%df", n);
    std::snprintf(buf, sizeof buf, format, value);
    return CString(buf);
}

void CSetColorDlg::RedrawViews() {
    if (m_pView) m_pView->Render();
    if (CPatView* pat = m_pView ? m_pView->m_pPatView : nullptr) pat->Render();
}

void CSetColorDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    const char* refusal = nullptr;
    if (m_dMax > 1000)
        refusal = platform::TrNoop("最大值不能大于1000！");
    else if (m_dMin < -1000)
        refusal = platform::TrNoop("最小值不能小于-1000！");
    else if (!(m_dMin < m_dMax))
        refusal = platform::TrNoop("最大值应该大于最小值！");
    if (refusal) {
        AfxMessageBox(platform::Tr(refusal));
        m_dMax = m_dLastMax;
        m_dMin = m_dLastMin;
        UpdateData(FALSE);
        InvalidateRect(nullptr, FALSE);
        return;
    }
    m_dLastMax = m_dMax;
    m_dLastMin = m_dMin;
    m_bColorsApplied = false;
    RedrawViews();
    InvalidateRect(nullptr, FALSE);
}

void CSetColorDlg::OnCancel() {
    m_bHidden = true;
    // Without its scale the deformation display ends.
    if (m_pView) m_pView->SettleDeformationDisplay();
    if (m_pView) m_pView->ClearDeformValues();
    RedrawViews();
    ShowWindow(SW_HIDE);
}

void CSetColorDlg::OnMove(int x, int y) {
    CDialog::OnMove(x, y);
    if (m_pView && m_pView->GetSafeWidget()) RedrawViews();
}

void CSetColorDlg::SaveColors() {
    if (CWyDoc* doc = m_pView ? m_pView->GetDoc() : nullptr) doc->StoreDeformColors(m_crMax, m_crMin);
}

void CSetColorDlg::ChooseColor(bool maximum) {
    platform::ColorRequest request;
    request.initial = maximum ? m_crMax : m_crMin;
    request.fullOpen = false;
    const std::optional<COLORREF> chosen = platform::ChooseColor(request);
    if (!chosen) return;
    (maximum ? m_crMax : m_crMin) = *chosen;
    Invalidate();
    SaveColors();
    m_bColorsApplied = false;
    CXPStyleButtonST& button = maximum ? m_MaxButton : m_MinButton;
    for (int state : {CXPStyleButtonST::BTNST_COLOR_BK_IN, CXPStyleButtonST::BTNST_COLOR_BK_OUT,
                      CXPStyleButtonST::BTNST_COLOR_BK_FOCUS})
        button.SetColor(state, *chosen, true);
    RedrawViews();
}

void CSetColorDlg::OnMaxColor() { ChooseColor(true); }

void CSetColorDlg::OnMinColor() { ChooseColor(false); }

void CSetColorDlg::OnReset() {
    m_dMax = m_dLastMax = m_dDataMax;
    m_dMin = m_dLastMin = m_dDataMin;
    m_crMax = m_crDefaultMax;
    m_crMin = m_crDefaultMin;
    ResetPreset();
    InvalidateRect(nullptr, FALSE);
    m_bColorsApplied = false;
    RedrawViews();
    SaveColors();
}

void CSetColorDlg::OnSelchangePreset() {
    auto* presets = dynamic_cast<CComboBox*>(GetDlgItem(221));
    const int sel = presets ? presets->GetCurSel() : -1;
    if (sel == 0 || sel == 1) {
        m_dMax = m_dDataMax;
        m_dMin = m_dDataMin;
    } else if (sel >= 2 && sel <= 4) {
        const double r = 5.0 * (sel - 1);
        m_dMax = r;
        m_dMin = -r;
    }
    if (sel >= 0) {
        m_nPreset = sel;
        m_dLastMax = m_dMax;
        m_dLastMin = m_dMin;
        UpdateData(FALSE);
    }
    Invalidate();
    m_bColorsApplied = false;
    RedrawViews();
}

void CSetColorDlg::DrawLegend(CDC* pDC) {
    UpdateData(FALSE);
    CRect bar;
    m_BarFrame.GetWindowRect(&bar);
    ScreenToClient(&bar);
    const int h = bar.Height();
    for (int i = 0; i < 9; ++i) {
        m_LabelValues[i] = m_dMax - (m_dMax - m_dMin) * (i + 1) / 10;
        m_LabelTexts[i] = FormatValue(m_LabelValues[i]);
        m_Labels[i].SetWindowText(m_LabelTexts[i].GetString());
    }
    UpdateColorParts();
    // The bar is one image, made again only when the range, the colours, the preset or its size changed.
    std::size_t key = Mix(Mix(Mix(Mix(std::size_t(m_nPreset), m_dMax), m_dMin), double(m_crMax)), double(m_crMin));
    key = Mix(Mix(key, double(h)), double(bar.Width()));
    if (key != m_LegendKey || m_Legend.isNull()) {
        m_RowColors.clear();
        m_RowRects.clear();
        m_Legend = QImage(std::max(bar.Width(), 1), std::max(h, 1), QImage::Format_RGB32);
        for (int j = 0; j < h; ++j) {
            double r, g, b;
            LegendColor(double(bar.bottom - j), double(bar.bottom), double(bar.top), r, g, b);
            const COLORREF c = RGB(int(r * 255), int(g * 255), int(b * 255));
            m_RowColors.push_back(c);
            m_RowRects.push_back(CRect(bar.left, bar.top + j, bar.right, bar.top + j + 1));
            auto* line = reinterpret_cast<QRgb*>(m_Legend.scanLine(j));
            for (int x = 0; x < m_Legend.width(); ++x) line[x] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        }
        m_LegendKey = key;
    }
    if (QPainter* painter = pDC ? pDC->GetPainter() : nullptr) {
        painter->drawImage(QPoint(bar.left, bar.top), m_Legend);
        painter->setPen(QPen(Qt::black, 1));
        for (CStatic& label : m_Labels) {
            CRect r;
            label.GetWindowRect(&r);
            ScreenToClient(&r);
            const int y = (r.top + r.bottom) / 2;
            painter->drawLine(bar.left - 3, y, bar.left, y);
        }
    }
}

bool CSetColorDlg::HandleEvent(QEvent* event) {
    if (event->type() == QEvent::Paint) {
        CPaintDC dc(this);
        DrawLegend(&dc);
        return true;
    }
    return CDialog::HandleEvent(event);
}
