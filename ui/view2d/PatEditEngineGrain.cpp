// The 2D engine's hold on the arrows from the 3D model: which arrow of the current piece is under the
// cursor, and sliding one so that its grabbed point follows the cursor.
#include <cmath>

#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatEditEngine.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

bool CPatEditEngine::PickGrainLineOfCurrentPiece(CPoint point, int& piece, int& arrow, int& part, qorb::Pnt3& out) {
    piece = arrow = part = -1;
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || model->GetUnwrappedMeshSize() < 2) return false;
    const int cur = model->GetSelUnwrappedMeshIdx();
    if (cur < 0 || cur >= model->GetUnwrappedMeshSize() - 1) return false;
    qorb::CToyMesh* p = model->GetUnwrappedMesh(cur);
    if (!p || !model->IsLayerShow(p->GetUnwrappedMeshLayerId())) return false;
    if (!Pick3DGrainLineEnd(point, p, arrow, part, out)) {
        arrow = part = -1;
        return false;
    }
    piece = cur;
    return true;
}

bool CPatEditEngine::MoveGrainLine(CPoint point, qorb::CToyMesh* piece, qorb::CGline& arrow, double ratio) {
    if (!piece || piece->m_Arrows.empty() || arrow.seg2D.size() < 2) return false;
    const qorb::Pnt3 a = arrow.seg2D[0], b = arrow.seg2D[1];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    if (!(len > 0) || !std::isfinite(len)) return false;
    qorb::Pnt3 c;
    if (!CursorModelPoint(point, c)) return false;
    // The arrows before the first move belong to the step the drag or key run records.
    if (m_pView && m_pView->GetModelView() && m_pDoc) {
        CPatEditStep& step = m_pView->leftDown ? m_pView->dragStep : m_pView->keyMoveStep;
        qorb::cvector<int> ids;
        ids.push_back(piece->m_MeshId);
        if (!step.IsOpen()) step.Begin(m_pDoc, &m_pView->GetModelView()->GetEditEngine(), ids, &m_pView->GetPatternRefresh());
        step.Stage(CPatEditStep::kArrows, 11);
    }
    const qorb::Pnt3 d((b.x - a.x) / len, (b.y - a.y) / len, 0);
    const qorb::Pnt3 start(c.x - d.x * len * ratio, c.y - d.y * len * ratio, 0);
    const qorb::Pnt3 end(c.x + d.x * len * (1 - ratio), c.y + d.y * len * (1 - ratio), 0);
    qorb::cvector<qorb::Pnt3> seg;
    piece->CreateOneArrow2D(start, end, arrow.headPlacement, seg);
    arrow.seg2D = seg;
    return true;
}
