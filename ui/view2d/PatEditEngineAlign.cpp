// The key points of the current piece that the axis alignment turns it by. A grain-line end or a
// feature point is hit as a GL point of a selection pass is: when it lies in the pick square (the
// tolerance in pixels) around the cursor; within a kind the first point in name order wins. Control
// points come from the engine's control-point pick.
#include <cmath>

#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatEditEngine.h"
#include "ui/view2d/PatView.h"

bool CPatEditEngine::PickAlignPoint(CPoint point, qorb::Pnt3* out) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView || !m_pView->GetGL().Initialized()) return false;
    const int cur = model->GetSelUnwrappedMeshIdx();
    if (cur < 0 || cur >= model->GetUnwrappedMeshSize()) return false;
    qorb::CToyMesh* piece = model->GetUnwrappedMesh(cur);
    if (!piece) return false;
    Cgl& gl = m_pView->GetGL();
    gl.BeginScene();
    m_pView->SetProjection();
    const qorb::Pnt3 c = gl.Conv2Dto3D(point.x, point.y, qorb::Pnt3(0, 0, 0));
    gl.EndScene();
    const int w = gl.Width();
    const double half = w > 0 ? m_dTolerance / 2 * 2 * m_pView->GetViewSize() / w : 0;
    if (!(half > 0) || !std::isfinite(c.x) || !std::isfinite(c.y)) return false;
    auto hit = [&](const qorb::Pnt3& p) {
        if (std::fabs(p.x - c.x) > half || std::fabs(p.y - c.y) > half) return false;
        if (out) *out = p;
        return true;
    };
    for (const qorb::CGline& g : piece->m_Arrows)
        if (g.seg2D.size() >= 2 && (hit(g.seg2D[0]) || hit(g.seg2D[1]))) return true;
    for (const qorb::Pnt3& p : piece->m_FeaLinePts.pts2D)
        if (hit(p)) return true;
    qorb::cvector<int> splines, ctrl;
    if (PickSplinesByCtrlPoint(point, piece, true, splines, ctrl, true, false) && !splines.empty()) {
        const qorb::cvector<qorb::Pnt3>& pts = piece->GetSplineVarray()[size_t(splines[0])].GetCtrlPointArr();
        if (ctrl[0] >= 0 && ctrl[0] < int(pts.size())) {
            if (out) *out = pts[size_t(ctrl[0])];
            return true;
        }
    }
    if (!piece->m_GLines2D.empty() && (hit(piece->m_GLines2D.front().cpt[0]) || hit(piece->m_GLines2D.back().cpt[1])))
        return true;
    return false;
}
