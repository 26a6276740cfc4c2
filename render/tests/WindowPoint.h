#pragma once
// The window point where a view draws a model point: through its own camera, in its own context.
#include "render/GLView.h"

#include <QPoint>

namespace rendertest {

inline QPoint WindowPoint(CGLView& view, const qorb::Pnt3& p) {
    int x = 0, y = 0;
    double depth = 0;
    view.GetGL().BeginScene();
    view.SetProjection();
    view.GetGL().Conv3Dto2D(&x, &y, &depth, &p);
    view.GetGL().EndScene();
    return QPoint(x, y);
}

} // namespace rendertest
