// The principal-tension display: every piece vertex coloured by the colour scale, the scale's window
// with the legend and the range, and the value under the cursor in the status bar.
#include <cmath>
#include <cstdio>

#include "core/mesh/ZBaseMesh.h"
#include "model/ZModel.h"
#include "platform/Resources.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

using qorb::CToyMesh;

namespace {

constexpr char kTensionTitle[] = "Principal Tension Magnitude";
constexpr double kDefaultDeformRange = 0.1;
constexpr double kMinRangeWidth = 1e-8;

}  // namespace

void CModelView::ShowDeformation() {
    qorb::ZModel* model = GetModel();
    if (!model || model->GetUnwrappedMeshSize() < 2) return;
    ResetToolState(true);
    if (m_pPatView) {
        m_pPatView->FreezePatEditing(true, true);
        m_pPatView->Freeze2DMeasurement();
    }
    ToggleTensionDisplay();
    RenderPatView();
    Render();
}

void CModelView::SettleDeformationDisplay() {
    if (m_pColorScaleDlg && m_pDialogHost && !m_pDialogHost->IsColorScaleClosing(*m_pColorScaleDlg)) return;
    m_bShowDeform = false;
    m_bTensionDisplay = false;
}

void CModelView::OnUpdateShowDeformation(CCmdUI* pCmdUI) {
    CWyDoc* doc = GetDoc();
    if (!GetModel() || !doc) {
        pCmdUI->Enable(FALSE);
        pCmdUI->SetCheck(0);
        return;
    }
    SettleDeformationDisplay();
    const bool enabled = doc->GetUnwrappedMeshSize() > 1 && doc->IsLayerShow(doc->GetCurLayerId());
    pCmdUI->Enable(enabled);
    pCmdUI->SetCheck(enabled && m_bShowDeform && m_bTensionDisplay ? 1 : 0);
}

void CModelView::ToggleTensionDisplay() {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    if (!m_bTensionDisplay) m_nRenderModeBeforeDeform = m_nRenderMode;
    m_bTensionDisplay = !m_bTensionDisplay;
    const int n = model->GetUnwrappedMeshSize();
    if (m_bTensionDisplay) {
        m_bShowDeform = true;
        if (m_pColorScaleDlg && m_pDialogHost) m_pDialogHost->ShowColorScaleDlg(*m_pColorScaleDlg, false);
        for (int i = 0; i < n; ++i)
            if (CToyMesh* piece = model->GetUnwrappedMesh(i)) piece->m_bFlagOfDeformation = true;
        for (int i = 0; i < n; ++i)
            if (CToyMesh* piece = model->GetUnwrappedMesh(i)) piece->ComputePrincipalTension();
        ShowColorScaleDlg();
        if (m_pColorScaleDlg && m_pDialogHost) m_pDialogHost->SetColorScaleTitle(*m_pColorScaleDlg, kTensionTitle);
    } else {
        m_bShowDeform = false;
        for (int i = 0; i < n; ++i)
            if (CToyMesh* piece = model->GetUnwrappedMesh(i)) piece->m_bFlagOfDeformation = false;
        if (m_pColorScaleDlg && m_pDialogHost) m_pDialogHost->ShowColorScaleDlg(*m_pColorScaleDlg, false);
    }
}

void CModelView::GetDefaultDeformRange(double& lo, double& hi) const {
    const qorb::ZModel* model = GetModel();
    if (!model || model->GetUnwrappedMeshSize() < 2) return;
    lo = -kDefaultDeformRange;
    hi = kDefaultDeformRange;
}

void CModelView::ShowColorScaleDlg() {
    CModelViewDialogHost* host = m_pDialogHost;
    CWyDoc* doc = GetDoc();
    if (!host || !doc) return;
    double lo = 0, hi = 0;
    GetDefaultDeformRange(lo, hi);
    if (std::fabs(hi - lo) < kMinRangeWidth) hi += kMinRangeWidth, lo -= kMinRangeWidth;
    lo *= m_dColorScaleRange, hi *= m_dColorScaleRange;
    if (m_pColorScaleDlg) {
        host->SetColorScaleRange(*m_pColorScaleDlg, lo, hi);
        UpdateDeformColors();
        host->ShowColorScaleDlg(*m_pColorScaleDlg, true);
        return;
    }
    const int* c = doc->State().m_DeformColor;
    m_pColorScaleDlg = host->NewColorScaleDlg(*this, lo, hi, RGB(c[0], c[1], c[2]), RGB(c[3], c[4], c[5]));
    if (!m_pColorScaleDlg) return;
    UpdateDeformColors();
    if (!host->CreateColorScaleWindow(*m_pColorScaleDlg, *this)) {
        host->DestroyColorScaleDlg(*m_pColorScaleDlg);
        m_pColorScaleDlg = nullptr;
        return;
    }
    host->ShowColorScaleDlg(*m_pColorScaleDlg, true);
}

void CModelView::UpdateDeformColors() {
    qorb::ZModel* model = GetModel();
    CModelViewDialogHost* host = m_pDialogHost;
    if (!model || !host || !m_pColorScaleDlg || model->GetUnwrappedMeshSize() < 2) return;
    host->PrepareColorScale(*m_pColorScaleDlg);
    const int n = model->GetUnwrappedMeshSize();
    for (int i = 0; i + 1 < n; ++i) {
        CToyMesh* piece = model->GetUnwrappedMesh(i);
        if (!piece) continue;
        for (qorb::ZVert& v : piece->m_vertices) {
            double r = 0, g = 0, b = 0;
            host->ColorScaleColor(*m_pColorScaleDlg, v.GetDeformation() * m_dColorScaleRange, r, g, b);
            v.Color().Set(float(r), float(g), float(b), 1.0f);
        }
    }
}

void CModelView::ShowDeformAtCursor(CPoint point) {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    const int k = m_EditEngine.PickUnwrappedPiece(point);
    const CToyMesh* piece = m_EditEngine.GetPiece(k);
    if (!piece) {
        if (m_bDeformReadout) {
            m_bDeformReadout = false;
            Render();
        }
    } else {
        const int f = m_EditEngine.PickMeshFace(point, *piece);
        if (f >= 0 && f < piece->GetFSize()) {
            qorb::Pnt3 p;
            m_EditEngine.GetPickedPointOnMeshFace(p, point.x, point.y, f, *piece);
            double w0 = 0, w1 = 0, w2 = 0;
            piece->Get3DBaryInfo(p, f, w0, w1, w2);
            const qorb::ZFace& face = piece->GetF(f);
            m_dDeformHover = w0 * piece->GetV(face.p(0)).GetDeformation() +
                             w1 * piece->GetV(face.p(1)).GetDeformation() +
                             w2 * piece->GetV(face.p(2)).GetDeformation();
            m_bDeformReadout = true;
        }
    }
    if (!m_pStatusBar || m_pStatusBar->GetCount() < 2) return;
    if (m_bShowDeform && m_bDeformReadout) {
        char text[64];
        std::snprintf(text, sizeof text, "%.2f%%", m_dDeformHover * 100);
        m_pStatusBar->SetPaneText(1, platform::TrArgs("变形量：  %1", text).GetString(), TRUE);
    } else {
        m_pStatusBar->SetPaneText(1, "", TRUE);
    }
}

void CModelView::SwitchAnalysisOff() {
    m_bShowDeform = false;
    m_bTensionDisplay = false;
    for (bool& on : m_bAnalysisSwitches) on = false;
    if (m_pColorScaleDlg && m_pDialogHost) m_pDialogHost->ShowColorScaleDlg(*m_pColorScaleDlg, false);
}

void CModelView::CloseTextureTools() {
    m_bShowDeform = false;
    m_bTensionDisplay = false;
    if (m_pColorScaleDlg && m_pDialogHost) m_pDialogHost->ShowColorScaleDlg(*m_pColorScaleDlg, false);
}

void CModelView::ClearDeformValues() {
    m_dDeformHover = 0.0;
    m_bDeformReadout = false;
    if (m_pStatusBar && m_pStatusBar->GetCount() >= 2) m_pStatusBar->SetPaneText(1, "", TRUE);
}
