// One mark of a piece on the model: a filled disc, or a cross floating a little towards the viewer so
// that the surface does not cover it.
#include <GL/gl.h>

#include "ui/view3d/ModelView.h"

void CModelView::DrawMarkPoint(const qorb::CMarkPoint& mark) {
    if (!mark.show3D) return;
    const qorb::Pnt3* c = mark.ctrlPts;  // the centre, then the eight rim points in order
    if (mark.kind == 0) {
        glBegin(GL_TRIANGLES);
        for (int j = 1; j <= 8; ++j) {
            const qorb::Pnt3& a = c[j == 8 ? 1 : j + 1];
            const qorb::Pnt3& b = c[j];
            glVertex3d(c[0].x, c[0].y, c[0].z);
            glVertex3d(a.x, a.y, a.z);
            glVertex3d(b.x, b.y, b.z);
        }
        glEnd();
    } else if (mark.kind == 1) {
        GLfloat width = 1;
        glGetFloatv(GL_LINE_WIDTH, &width);
        glLineWidth(2);
        const qorb::Pnt3 lift = m_ViewDir * 1.25;
        glBegin(GL_LINES);
        for (int j : {1, 5, 3, 7}) {
            const qorb::Pnt3 p = c[j] + lift;
            glVertex3d(p.x, p.y, p.z);
        }
        glEnd();
        glLineWidth(width);
    }
}
