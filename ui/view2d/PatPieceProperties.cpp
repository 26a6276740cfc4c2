// The property and shrinkage commands of the 2D view: the modeless property dialog on the selected
// piece, and the fabric's shrinkage, which scales the pieces' outlines so that they come out at
// their drawn size once the fabric has shrunk.
#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/frame/PtnPropertyDlg.h"
#include "ui/frame/ShrinkageDlg.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

void CPatView::OnPtnProperty() {
    if (!ptnPropertyDlg) {
        ptnPropertyDlg = new CPtnPropertyDlg();
        ptnPropertyDlg->m_pDoc = GetDocument();
        ptnPropertyDlg->m_RedrawView = [this] { Render(); };
        ptnPropertyDlg->Create(CPtnPropertyDlg::IDD, this);
    }
    ptnPropertyDlg->UpdateFromSelection();
    ptnPropertyDlg->ShowWindow(SW_SHOW);
}

void CPatView::OnPtnShrinkage() {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return;
    CShrinkageDlg dlg(this);
    qorb::cvector<int>& selected = model->GetSelUnwrappedMeshIdxArr();
    if (selected.size() == 1)
        if (const qorb::CToyMesh* piece = model->GetUnwrappedMesh(selected[0])) {
            dlg.m_strMaterial = piece->m_MaterialName;
            dlg.m_fShrinkY = piece->m_Shrinkage1 * 100;
            dlg.m_fShrinkX = piece->m_Shrinkage2 * 100;
        }
    dialogStepRunning = true;
    const INT_PTR answer = dlg.DoModal();
    dialogStepRunning = false;
    if (answer != IDOK) return;
    DocState& s = doc->State();
    s.m_bMarksChanged = s.m_bNotchesChanged = false;

    qorb::cvector<qorb::CToyMesh*> pieces;
    if (dlg.m_nScope == 1) {
        for (int i = 0; i < model->GetUnwrappedMeshSize(); ++i)
            if (qorb::CToyMesh* piece = model->GetUnwrappedMesh(i)) pieces.push_back(piece);
    } else if (model->GetSelUnwrappedMeshIdx() != -1) {
        for (int i : selected)
            if (qorb::CToyMesh* piece = model->GetUnwrappedMesh(i)) pieces.push_back(piece);
    }
    if (pieces.empty()) {
        AfxMessageBox(platform::Tr("不存在被选中的纸样。"));
        return;
    }
    const double notchScale = doc->GetUnitScale() * doc->GetMeshScale();
    for (qorb::CToyMesh* piece : pieces) {
        const float X = dlg.m_fShrinkX, Y = dlg.m_fShrinkY;
        // The old shrinkage is taken out and the new one applied.
        const float fx = (1 + X / 100) / (1 + piece->m_Shrinkage2), fy = (1 + Y / 100) / (1 + piece->m_Shrinkage1);
        piece->m_Shrinkage2 = X / 100;
        piece->m_Shrinkage1 = Y / 100;
        piece->m_MaterialName = dlg.m_strMaterial;
        const qorb::Pnt3 c = piece->GetCenterPt();
        auto scale = [&](qorb::Pnt3& p) {
            p.x = c.x + fx * (p.x - c.x);
            p.y = c.y + fy * (p.y - c.y);
        };
        for (int i = 0; i < piece->GetSplineSize(); ++i) {
            qorb::CSpline& spline = piece->GetSpline(i);
            for (qorb::Pnt3& p : spline.GetCtrlPointArr()) scale(p);
            spline.SetCtrlPointArr(spline.GetCtrlPointArr());  // the curve's cached lengths go
            if (i >= piece->GetLineSize()) continue;
            // The line stays the same record (its cut line, kinds and direction): only its run is new.
            qorb::CLineArray2D& line = piece->GetLine(i);
            piece->ConvertSpl2Lines(spline, line);
            for (qorb::Pnt3& p : line.divPoints) scale(p);
            piece->UpdateMarkOnMoveLine(i);
            piece->Update2DNotchOnMoveLine(i, notchScale);
        }
        for (qorb::CMarkPoint& m : piece->m_MarkPts) scale(m.basePt2D);
        for (int k = 0; k < model->GetPatternCount(); ++k)
            if (model->GetPattern(k).m_MeshId == piece->m_MeshId) {
                model->UpdateXPattern(k, piece, true);
                break;
            }
    }
    if (modelView) modelView->GetEditEngine().m_undo.Reset(doc);
    s.m_bMarksChanged = s.m_bNotchesChanged = false;
    Render();
}
