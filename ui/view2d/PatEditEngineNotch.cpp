// The 2D engine's notch picks: each notch of the piece drawn under its index in one selection pass,
// only those whose box meets the pick square, and none that names a line or faces the piece lacks.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "core/piece/CToyMesh.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatEditEngine.h"
#include "ui/view2d/PatNotchShape.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

// The box of everything DrawNotchShape may draw for the corners, widened by margin.
CPiecePickIndex::Box NotchBox(const qorb::Pnt3 c[3], double length, double margin) {
    const qorb::Pnt3 d = c[0] - (c[1] + c[2]) * 0.5;
    const qorb::Pnt3 pts[5] = {c[0], c[1], c[2], c[1] + d, c[2] + d};
    CPiecePickIndex::Box b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (const qorb::Pnt3& p : pts) {
        b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
    }
    const double m = margin + std::fabs(length);
    return {b.x0 - m, b.y0 - m, b.x1 + m, b.y1 + m};
}

} // namespace

int CPatEditEngine::PickNotch3D(CPoint point, qorb::CToyMesh* piece) {
    if (!piece || !m_pDoc || !m_pView || !m_pDoc->IsLayerShow(piece->GetUnwrappedMeshLayerId())) return -1;
    CPiecePickIndex::Box sq;
    const bool culled = PickSquare(point, m_dPickSize, m_dPickSize, sq);
    if (!culled && m_bPickCull) return -1;
    const double mark = m_pView->GetPointSize();
    bool any = false;
    for (const qorb::CNotch3D& n : piece->m_Notch3D) {
        any = IsNotch3DOnPiece(n, *piece) && (!m_bPickCull || NotchBox(n.pts2D, n.length, mark).Meets(sq));
        if (any) break;
    }
    if (!any) return -1;
    GLfloat width = 1;
    glGetFloatv(GL_LINE_WIDTH, &width);
    m_pView->BeginPicking(point, m_dPickSize);
    glLineWidth(GLfloat(m_dPickSize));
    for (size_t i = 0; i < piece->m_Notch3D.size(); ++i) {
        qorb::CNotch3D& n = piece->m_Notch3D[i];
        if (!IsNotch3DOnPiece(n, *piece) || (m_bPickCull && !NotchBox(n.pts2D, n.length, mark).Meets(sq))) continue;
        glLoadName(GLuint(i));
        m_pView->ShowOneNotch(n, piece);
    }
    const int hit = m_pView->EndPicking_Plane();
    glLineWidth(width);
    return hit >= 0 && hit < int(piece->m_Notch3D.size()) ? hit : -1;
}

int CPatEditEngine::PickNotch2D(CPoint point, qorb::CToyMesh* piece) {
    if (!piece || !m_pDoc || !m_pView || !m_pDoc->IsLayerShow(piece->GetUnwrappedMeshLayerId())) return -1;
    CPiecePickIndex::Box sq;
    const bool culled = PickSquare(point, m_dPickSize, m_dPickSize, sq);
    if (!culled && m_bPickCull) return -1;
    auto candidate = [&](const qorb::CNotch2D& n) {
        return IsNotch2DOnPiece(n, *piece) && (!m_bPickCull || NotchBox(n.pts, n.length, 0).Meets(sq));
    };
    if (std::none_of(piece->m_Notch2D.begin(), piece->m_Notch2D.end(), candidate)) return -1;
    GLfloat width = 1;
    glGetFloatv(GL_LINE_WIDTH, &width);
    m_pView->BeginPicking(point, m_dPickSize);
    glLineWidth(GLfloat(m_dPickSize));
    for (size_t i = 0; i < piece->m_Notch2D.size(); ++i) {
        const qorb::CNotch2D& n = piece->m_Notch2D[i];
        if (!candidate(n)) continue;
        glLoadName(GLuint(i));
        DrawNotchShape(n.shape, n.length, n.pts, 15.0);
    }
    const int hit = m_pView->EndPicking_Plane();
    glLineWidth(width);
    return hit >= 0 && hit < int(piece->m_Notch2D.size()) ? hit : -1;
}

bool CPatEditEngine::DeleteSelectedNotch3D() {
    CModelView* mv = m_pView ? m_pView->GetModelView() : nullptr;
    if (!mv || mv->m_nSelNotch == -1) return false;
    CModelEditEngine& engine = mv->GetEditEngine();
    const bool removed = engine.RemoveNotchesByKey(mv->m_nSelNotch, mv->m_bNotchGroupSelected);
    // The selection named what is gone.
    mv->m_nSelNotch = -1;
    if (!removed) return false;
    const qorb::cvector<int> ids = m_pDoc->State().m_Pending.notchPieces;
    engine.RecordNotchStep(6);
    m_pView->GetPatternRefresh().MarkChanged(ids);
    m_pView->UpdateLaidOutPatterns();
    return true;
}
