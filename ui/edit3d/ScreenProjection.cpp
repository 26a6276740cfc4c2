#include "ui/edit3d/ScreenProjection.h"

#include <GL/gl.h>

#include <cmath>

#include "ui/view3d/ModelView.h"

bool CScreenProjection::Capture(CModelView* view) {
    m_valid = false;
    if (!view || !view->GetGL().Initialized()) return false;
    Cgl& gl = view->GetGL();
    gl.BeginScene();
    view->SetProjection();
    view->SetModelView();
    view->RotAxis();
    glGetDoublev(GL_MODELVIEW_MATRIX, m_M);
    glGetDoublev(GL_PROJECTION_MATRIX, m_P);
    glGetIntegerv(GL_VIEWPORT, m_vp);
    gl.EndScene();
    m_height = gl.Height();
    m_valid = true;
    return true;
}

bool CScreenProjection::Project(const qorb::Pnt3& p, double& x, double& y, double& depth) const {
    if (!m_valid) return false;
    // Column-major, as OpenGL keeps them.
    double e[4], c[4];
    for (int r = 0; r < 4; ++r) e[r] = m_M[r] * p.x + m_M[4 + r] * p.y + m_M[8 + r] * p.z + m_M[12 + r];
    for (int r = 0; r < 4; ++r) c[r] = m_P[r] * e[0] + m_P[4 + r] * e[1] + m_P[8 + r] * e[2] + m_P[12 + r] * e[3];
    if (c[3] == 0) return false;
    depth = (c[2] / c[3] + 1) * 0.5;
    if (!(depth >= 0.0 && depth <= 1.0)) return false;
    x = (c[0] / c[3] + 1) * m_vp[2] * 0.5 + m_vp[0];
    y = m_height - m_vp[3] * (c[1] / c[3] + 1) * 0.5 - m_vp[1];
    return true;
}

bool CScreenProjection::ProjectGL(const qorb::Pnt3& p, double& x, double& y) const {
    double depth = 0;
    if (!Project(p, x, y, depth)) return false;
    y = m_height - y;
    return std::isfinite(x) && std::isfinite(y);
}
