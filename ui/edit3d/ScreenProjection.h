#pragma once
// The 3D view's projection read once, so that many points go to the window without a GL call each:
// window pixels with y downwards, as the view's own conversion gives them, before rounding.
#include "qorb/Pnt.h"

class CModelView;

class CScreenProjection {
public:
    // Reads the view's matrices inside a scene bracket; false without a view or context.
    bool Capture(CModelView* view);
    // False for a point outside the depth range.
    bool Project(const qorb::Pnt3& p, double& x, double& y, double& depth) const;
    // The same in OpenGL's window pixels, y upwards, as a pick square is placed.
    bool ProjectGL(const qorb::Pnt3& p, double& x, double& y) const;
    // The viewport's height in pixels: a window row y is row height - y of OpenGL's.
    int ViewportHeight() const { return m_vp[3]; }
    bool Valid() const { return m_valid; }

private:
    double m_M[16] = {};
    double m_P[16] = {};
    int m_vp[4] = {0, 0, 0, 0};
    int m_height = 0;
    bool m_valid = false;
};
