#pragma once
// The 2D view's frame read back from its EGL surface (RGBA rows from the top), kept as name.png in
// $CORVANE_SNAPSHOT_DIR when both are given; and the window pixel where a model point is drawn.
#include <GL/gl.h>
#include <GL/glu.h>

#include <QImage>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/GLSurface.h"
#include "ui/view2d/PatView.h"

namespace view2dtest {

struct Frame {
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
    // 0xRRGGBB at window pixel (x, y), y from the top.
    std::uint32_t At(int x, int y) const {
        const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
        return std::uint32_t(px[i]) << 16 | std::uint32_t(px[i + 1]) << 8 | px[i + 2];
    }
};

// The frame as name.png in $CORVANE_SNAPSHOT_DIR when both are given.
inline void KeepFrame(const Frame& f, const char* name) {
    const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR");
    if (!dir || !name) return;
    std::vector<std::uint8_t> shot = f.px;
    for (size_t i = 3; i < shot.size(); i += 4) shot[i] = 255;
    QImage(shot.data(), f.w, f.h, QImage::Format_RGBA8888).save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
}

inline Frame RenderAndRead(CPatView& view, const char* name = nullptr) {
    view.Render();
    Frame f{view.GetGL().Width(), view.GetGL().Height(), view.GetGL().GetSurface()->ReadPixels()};
    KeepFrame(f, name);
    return f;
}

// gluProject of a model point through the view's camera: window (x, y from the top).
inline qorb::Pnt3 WindowOf(CPatView& view, const qorb::Pnt3& p) {
    view.GetGL().BeginScene();
    view.SetProjection();
    double M[16], P[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, M);
    glGetDoublev(GL_PROJECTION_MATRIX, P);
    glGetIntegerv(GL_VIEWPORT, vp);
    view.GetGL().EndScene();
    double x = 0, y = 0, z = 0;
    gluProject(p.x, p.y, p.z, M, P, vp, &x, &y, &z);
    return qorb::Pnt3(x, vp[3] - y, z);
}

}  // namespace view2dtest
