// What the 2D view draws to show a snap: the guide of the axis alignment.
#include <GL/gl.h>

#include "ui/view2d/PatView.h"

void CPatView::ShowAidedLine() {
    constexpr int kDashes = 108, kDash = 9, kGap = 3;
    glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT);
    glColor3d(0, 0, 0);
    glLineWidth(1.0f);
    glBegin(GL_LINES);
    for (double dir : {1.0, -1.0})
        for (int i = 0; i < kDashes; ++i) {
            const double from = dir * i * (kDash + kGap), to = from + dir * kDash;
            glVertex3d(axisRefPoint.x + axisStep.x * from, axisRefPoint.y + axisStep.y * from, 0);
            glVertex3d(axisRefPoint.x + axisStep.x * to, axisRefPoint.y + axisStep.y * to, 0);
        }
    glEnd();
    glPopAttrib();
}
