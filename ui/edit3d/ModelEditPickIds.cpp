// The ids one pick gives line ends and fit-spline control points: the ends of the seam network's L
// lines first (line id / 2, end id % 2), then the control points of the fit splines in list order.
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"

namespace {

// Control point k of all fit splines counted in list order; false when no spline holds it.
bool DecodeCtrlPt(const qorb::ZModel& model, int k, int& spline, int& ctrlPt) {
    int before = 0;
    for (int s = 0; s < model.GetFitsplineVarraySize(); ++s) {
        const int count = model.GetOneFitSpline(s).GetCtrlPtCount();
        if (k < before + count) {
            spline = s;
            ctrlPt = k - before;
            return ctrlPt >= 0;
        }
        before += count;
    }
    return false;
}

} // namespace

bool CModelEditEngine::GetSplineCtrlPtByPickId(int id, int& spline, int& ctrlPt) const {
    spline = ctrlPt = -1;
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return false;
    const int lines = int(model->GetCutLine().GetCLineSize());
    if (id / 2 < lines) return false;
    int s = -1, c = -1;
    if (!DecodeCtrlPt(*model, id - 2 * lines, s, c)) return false;
    spline = s;
    ctrlPt = c;
    return true;
}

void CModelEditEngine::GetFitSplineCtrlPtByPickId(int id, int& spline, int& ctrlPt) const {
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return;
    GetFitSplineCtrlPtByLineCount(id, spline, ctrlPt, model->GetCutLine());
}

void CModelEditEngine::GetFitSplineCtrlPtByLineCount(int id, int& spline, int& ctrlPt,
                                                     const qorb::CSeamLine& network) const {
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    const int k = id - 2 * int(network.GetCLineSize());
    if (k < 0 || !model) return;
    spline = ctrlPt = -1;
    int s = -1, c = -1;
    if (DecodeCtrlPt(*model, k, s, c)) {
        spline = s;
        ctrlPt = c;
    }
}
