// Where the first picked control point lies: the snapping skips the crossing under it and the
// drawing marks it.
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

void CModelView::UpdatePickedCtrlPtRef() {
    const qorb::cvector<int>& ids = m_EditEngine.m_selCtrlPtIds;
    const qorb::ZModel* model = GetModel();
    if (ids.empty() || !model) return;
    const int id = ids[0];
    const qorb::CSeamLine& net = model->GetCutLine();
    if (id >= 0 && unsigned(id / 2) < net.GetCLineSize()) {
        m_ptSelCtrlPt = net.GetCLine(unsigned(id / 2)).cpt[id % 2];
        return;
    }
    int spline = -1, ctrlPt = -1;
    if (m_EditEngine.GetSplineCtrlPtByPickId(id, spline, ctrlPt))
        m_ptSelCtrlPt = model->GetOneFitSpline(spline).GetCtrlPt(ctrlPt);
}
