#include "ui/frame/LightSettingDlg.h"

#include <QWidget>

#include <cstdio>

#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "ui/view3d/ModelView.h"

namespace {

constexpr int kLabels[3] = {282, 284, 286};
constexpr int kSwatches[3] = {283, 285, 287};
const char* const kLabelTexts[3] = {platform::TrNoop("环境光颜色："), platform::TrNoop("散射光颜色："), platform::TrNoop("镜面光颜色：")};

COLORREF& ColorOf(_LightSource& l, int which) { return which == 0 ? l.ambient : which == 1 ? l.diffuse : l.specular; }

}  // namespace

BEGIN_MESSAGE_MAP(CLightSettingDlg, CDialog)
    ON_CBN_SELCHANGE(445, OnSelChange)
    ON_BN_CLICKED(450, OnAmbient)
    ON_BN_CLICKED(453, OnDiffuse)
    ON_BN_CLICKED(454, OnSpecular)
    ON_BN_CLICKED(289, OnSwitch)
    ON_BN_CLICKED(463, OnAdd)
    ON_BN_CLICKED(464, OnDelete)
    ON_BN_CLICKED(281, OnApply)
END_MESSAGE_MAP()

void CLightSettingDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, 445, m_List);
    DDX_Control(pDX, 486, m_EditX);
    DDX_Control(pDX, 456, m_EditY);
    DDX_Control(pDX, 215, m_EditZ);
    DDX_Control(pDX, 292, m_EditAngle);
    DDX_Text(pDX, 486, m_fX);
    DDX_Text(pDX, 456, m_fY);
    DDX_Text(pDX, 215, m_fZ);
    DDX_Text(pDX, 292, m_fAngle);
}

BOOL CLightSettingDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    for (const _LightSource& l : m_Lights) m_List.AddString(l.name.GetString());
    m_List.SetCurSel(m_Lights.empty() ? -1 : 0);
    for (CSuperEdit* e : {&m_EditX, &m_EditY, &m_EditZ, &m_EditAngle}) e->SetPrecision(2);
    RefreshControls();
    return TRUE;
}

int CLightSettingDlg::Selected() const {
    const int i = m_List.GetCurSel();
    return i >= 0 && i < int(m_Lights.size()) ? i : -1;
}

void CLightSettingDlg::RefreshControls() {
    const int i = Selected();
    for (int k = 0; k < 3; ++k) {
        CString text = platform::Tr(kLabelTexts[k]);
        if (i >= 0) {
            const COLORREF c = ColorOf(m_Lights[i], k);
            char rgb[40];
            std::snprintf(rgb, sizeof rgb, "<%d, %d, %d>", GetRValue(c), GetGValue(c), GetBValue(c));
            text += rgb;
        }
        SetDlgItemText(kLabels[k], text.GetString());
    }
    if (i >= 0) {
        const _LightSource& l = m_Lights[i];
        m_fX = float(l.position[0]);
        m_fY = float(l.position[1]);
        m_fZ = float(l.position[2]);
        m_fAngle = l.cutoff;
        SetDlgItemText(289, l.enabled ? platform::Tr("开") : platform::Tr("关"));
        CheckDlgButton(289, l.enabled ? 1 : 0);
    } else {
        m_fX = m_fY = m_fZ = 0;
        SetDlgItemText(289, platform::Tr("开"));
        CheckDlgButton(289, 1);
    }
    const int n = int(m_Lights.size());
    // OpenGL holds GL_MAX_LIGHTS lights; a further one would never shine.
    if (CWnd* add = GetDlgItem(463)) add->EnableWindow(n < m_nMaxLights);
    if (CWnd* del = GetDlgItem(464)) del->EnableWindow(n >= 2);
    UpdateData(FALSE);
    PaintSwatches();
}

void CLightSettingDlg::PaintSwatches() {
    const int i = Selected();
    for (int k = 0; k < 3; ++k) {
        CWnd* w = GetDlgItem(kSwatches[k]);
        if (!w || !w->GetSafeWidget()) continue;
        QString style;
        if (i >= 0) {
            const COLORREF c = ColorOf(m_Lights[i], k);
            style = QString("background-color: rgb(%1, %2, %3);").arg(GetRValue(c)).arg(GetGValue(c)).arg(GetBValue(c));
        }
        w->GetSafeWidget()->setStyleSheet(style);
    }
}

void CLightSettingDlg::OnSelChange() { RefreshControls(); }

void CLightSettingDlg::ChooseColor(int which) {
    const int i = Selected();
    if (i < 0) return;
    platform::ColorRequest request;
    request.initial = ColorOf(m_Lights[i], which);
    request.fullOpen = true;
    if (auto chosen = platform::ChooseColor(request)) ColorOf(m_Lights[i], which) = *chosen;
    RefreshControls();
}

void CLightSettingDlg::OnSwitch() {
    const int i = Selected();
    if (i < 0) return;
    _LightSource& l = m_Lights[i];
    l.enabled = !l.enabled;
    SetDlgItemText(289, l.enabled ? platform::Tr("开") : platform::Tr("关"));
    CheckDlgButton(289, l.enabled ? 1 : 0);
}

void CLightSettingDlg::OnAdd() {
    if (int(m_Lights.size()) >= m_nMaxLights) return;
    _LightSource l;
    l.name.Format("light%d", int(m_Lights.size()));
    m_Lights.push_back(l);
    m_List.SetCurSel(m_List.AddString(l.name.GetString()));
    RefreshControls();
}

void CLightSettingDlg::OnDelete() {
    const int i = Selected();
    if (i < 0 || m_Lights.size() < 2) return;
    m_Lights.erase(m_Lights.begin() + i);
    m_List.ResetContent();
    for (const _LightSource& l : m_Lights) m_List.AddString(l.name.GetString());
    m_List.SetCurSel(0);
    RefreshControls();
}

void CLightSettingDlg::OnApply() {
    if (!UpdateData(TRUE)) return;
    if (const int i = Selected(); i >= 0) {
        _LightSource& l = m_Lights[i];
        l.position[0] = m_fX;
        l.position[1] = m_fY;
        l.position[2] = m_fZ;
        l.cutoff = m_fAngle;
    }
    if (!m_pView) return;
    m_pView->GetLights() = m_Lights;
    m_pView->SetLight();
    // The configuration store writes its file at each change: the lights applied are kept now, not
    // first when the view goes.
    m_pView->SaveLightSettings();
    m_pView->Render();
}
