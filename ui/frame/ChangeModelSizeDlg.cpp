#include "ui/frame/ChangeModelSizeDlg.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "sys/SysManager.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

namespace {

constexpr int kEdits[3] = {579, 580, 581};
constexpr int kStatics[3] = {583, 584, 586};
const char* const kTooLarge[3] = {platform::TrNoop("高度数值太大！ "), platform::TrNoop("宽度数值太大！ "), platform::TrNoop("厚度数值太大！ ")};
const char* const kTooSmall[3] = {platform::TrNoop("高度数值太小！ "), platform::TrNoop("宽度数值太小！ "), platform::TrNoop("厚度数值太小！ ")};
const char* const kCannot = platform::TrNoop("无法修改模型尺寸！");
const char* const kZeroSize = platform::TrNoop("模型的当前尺寸为0，无法修改模型尺寸！");
const char* const kPiecesGo = platform::TrNoop("修改模型尺寸将删除已展开的纸样，要继续吗？");

CString General(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", float(v));
    return CString(buf);
}

}  // namespace

BEGIN_MESSAGE_MAP(CChangeModelSizeDlg, CDialog)
    ON_BN_CLICKED(220, OnApply)
    ON_BN_CLICKED(250, OnKeepRatio)
    ON_EN_CHANGE(579, OnChangeHeight)
    ON_EN_CHANGE(580, OnChangeWidth)
    ON_EN_CHANGE(581, OnChangeThickness)
END_MESSAGE_MAP()

void CChangeModelSizeDlg::DoDataExchange(CDataExchange* pDX) {
    for (int k = 0; k < 3; ++k) DDX_Control(pDX, kEdits[k], m_Edits[k]);
    DDX_Check(pDX, 250, m_bKeepRatio);
}

float CChangeModelSizeDlg::Limit() const {
    const double scale = m_nUnit == 0 ? 10.0 : m_nUnit == 2 ? double(25.4f) : 1.0;
    return float(50000.0 / scale);
}

BOOL CChangeModelSizeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    for (CSuperEdit& e : m_Edits) e.SetPrecision(m_nPrecision);
    const char* length = m_nUnit == 0 ? platform::TrNoop("厘米") : m_nUnit == 2 ? platform::TrNoop("英寸") : platform::TrNoop("毫米");
    const char* area = m_nUnit == 0 ? platform::TrNoop("平方厘米") : m_nUnit == 2 ? platform::TrNoop("平方英寸") : platform::TrNoop("平方毫米");
    const char* volume = m_nUnit == 0 ? platform::TrNoop("立方厘米") : m_nUnit == 2 ? platform::TrNoop("立方英寸") : platform::TrNoop("立方毫米");
    for (int id : {293, 304, 308, 588, 589, 590}) SetDlgItemText(id, platform::Tr(length));
    SetDlgItemText(298, platform::Tr(area));
    SetDlgItemText(310, platform::Tr(volume));
    for (int k = 0; k < 3; ++k) m_dNew[k] = m_dCurrent[k];
    WriteEdits();
    ShowFigures();
    return TRUE;
}

void CChangeModelSizeDlg::ShowFigures() {
    for (int k = 0; k < 3; ++k) SetDlgItemText(kStatics[k], General(m_dCurrent[k]));
    SetDlgItemText(611, General(m_dVolume));
    SetDlgItemText(612, General(m_dArea));
    UpdateData(FALSE);
}

void CChangeModelSizeDlg::WriteEdits() {
    m_bWriting = true;
    for (int k = 0; k < 3; ++k) {
        char buf[64];
        std::snprintf(buf, sizeof buf, m_strFormat.GetString(), m_dNew[k]);
        m_Edits[k].SetWindowText(buf);
    }
    m_bWriting = false;
}

void CChangeModelSizeDlg::OnKeepRatio() { m_bKeepRatio = !m_bKeepRatio; }

void CChangeModelSizeDlg::OnChangeSize(int k) {
    if (m_bWriting) return;
    m_dNew[k] = std::atof(m_Edits[k].GetWindowText().GetString());
    // Only the user's own typing drives the other two; a flat dimension has no ratio.
    if (!m_bKeepRatio || CWnd::GetFocus() != &m_Edits[k] || !(m_dCurrent[k] > 0)) return;
    const double r = m_dNew[k] / m_dCurrent[k];
    m_bWriting = true;
    for (int j = 0; j < 3; ++j) {
        if (j == k) continue;
        m_dNew[j] = m_dCurrent[j] * r;
        char buf[64];
        std::snprintf(buf, sizeof buf, m_strFormat.GetString(), m_dNew[j]);
        m_Edits[j].SetWindowText(buf);
    }
    m_bWriting = false;
}

bool CChangeModelSizeDlg::IsAnswer(const float* answer, const float* request) {
    bool echoed = true;
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(answer[i]) || !(answer[i] > 0) || answer[i] > 1000) return false;
        if (answer[i] != request[i]) echoed = false;
    }
    return !echoed;
}

void CChangeModelSizeDlg::OnApply() {
    if (!UpdateData(TRUE)) return;
    for (int k = 0; k < 3; ++k) m_dNew[k] = std::atof(m_Edits[k].GetWindowText().GetString());
    const float limit = Limit();
    CString range;
    range.Format(platform::Tr("请输入一个在0.001和%.4f之间的数字。"), double(limit));
    for (int k = 0; k < 3; ++k) {
        const double v = m_dNew[k];
        if (v >= 0.001 && v <= limit) continue;
        AfxMessageBox((platform::Tr(v > limit ? kTooLarge[k] : kTooSmall[k]) + range).GetString());
        return;
    }
    for (double c : m_dCurrent)
        if (!(c > 0)) {
            AfxMessageBox(platform::Tr(kZeroSize));
            return;
        }
    CWyDoc* doc = m_pView ? m_pView->GetDoc() : nullptr;
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (!model || !m_pSysManager) {
        AfxMessageBox(platform::Tr(kCannot));
        return;
    }
    float values[7] = {float(m_dCurrent[1]), float(m_dCurrent[0]), float(m_dCurrent[2]), float(m_dNew[1]),
                       float(m_dNew[0]),     float(m_dNew[2]),     m_bKeepRatio ? 1.0f : 0.0f};
    float request[7];
    std::copy(values, values + 7, request);
    // The service's answer is outside input: anything but four usable factors changes nothing.
    if (!m_pSysManager->SendModelSizeData(values, 7) || !IsAnswer(values, request)) {
        AfxMessageBox(platform::Tr(kCannot));
        return;
    }
    auto one = [](float r) { return std::fabs(double(r) - 1.0) <= 1e-8; };
    if (m_bKeepRatio) {
        if (one(values[0])) return;
        if (!doc->ChangeModelSize(double(values[0]))) return;
    } else {
        if (one(values[1]) && one(values[2]) && one(values[3])) return;
        // The pieces were cut from the old shape and cannot follow an uneven resize.
        if (doc->GetUnwrappedMeshSize() > 1 || model->GetCutLine().GetCLineSize() > 1) {
            if (AfxMessageBox(platform::Tr(kPiecesGo), MB_YESNO) != IDYES) return;
            m_pView->ChangeModelSize();
        }
        if (!doc->ChangeModelSize(double(values[1]), double(values[2]), double(values[3]))) return;
    }
    Measure();
    for (int k = 0; k < 3; ++k) m_dNew[k] = m_dCurrent[k];
    WriteEdits();
    ShowFigures();
    m_pView->Render();
}

void CChangeModelSizeDlg::Measure() {
    CWyDoc* doc = m_pView ? m_pView->GetDoc() : nullptr;
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (!model) return;
    const double f = 1.0 / (doc->GetUnitScale() * doc->GetMeshScale());
    model->m_bModelBoxValid = false;
    model->GetBoxOfModel();
    const double* b = model->m_ModelBox;
    m_dCurrent[0] = (b[4] - b[5]) * f;
    m_dCurrent[1] = (b[3] - b[2]) * f;
    m_dCurrent[2] = (b[0] - b[1]) * f;
    qorb::CToyMesh& mesh = model->Get3DMesh();
    m_dArea = mesh.Get3DArea() * f * f;
    m_dVolume = mesh.Get3DVolume() * f * f * f;
}
