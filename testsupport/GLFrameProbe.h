#pragma once
// The matrices and viewport an OpenGL frame drew with, read from the current context, and GLU's
// projection of model points through them: the outside reference for where a view put a point.
#include <GL/gl.h>
#include <GL/glu.h>

#include "qorb/Pnt.h"

namespace corvane::testing {

struct GLFrameProbe {
    double modelView[16], projection[16];
    GLint viewport[4];
    // Reads the current context's matrices.
    void Read() {
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
    }
    // Window coordinates of a model point, y up as OpenGL has it; z the depth.
    qorb::Pnt3 Project(const qorb::Pnt3& p) const {
        qorb::Pnt3 w;
        gluProject(p.x, p.y, p.z, modelView, projection, viewport, &w.x, &w.y, &w.z);
        return w;
    }
    qorb::Pnt3 UnProject(double x, double y, double depth) const {
        qorb::Pnt3 p;
        gluUnProject(x, y, depth, modelView, projection, viewport, &p.x, &p.y, &p.z);
        return p;
    }
};

}  // namespace corvane::testing
