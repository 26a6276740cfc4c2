#include "ui/view3d/HiddenSide.h"

#include <GL/gl.h>

#include <cmath>

void CHiddenSide::Clear() {
    m_nOutward = 0;
}

void CHiddenSide::Build(const std::vector<float>& vertices, int stride, const std::vector<std::uint32_t>& triangles,
                        const std::vector<std::uint32_t>& lines, const std::vector<std::uint32_t>& lineFaces) {
    Clear();
    const size_t nt = triangles.size() / 3;
    if (nt == 0 || lineFaces.size() != lines.size() || lines.size() != nt * 3) return;  // closed: 3 sides, 2 faces each
    auto at = [&](std::uint32_t v, int k) { return double(vertices[size_t(v) * size_t(stride) + size_t(k)]); };
    // Each line between two triangles that run along it in opposite directions.
    auto runs = [&](std::uint32_t t, std::uint32_t a, std::uint32_t b) {
        const std::uint32_t* c = &triangles[size_t(t) * 3];
        for (int k = 0; k < 3; ++k)
            if (c[k] == a) return c[(k + 1) % 3] == b ? 1 : c[(k + 2) % 3] == b ? -1 : 0;
        return 0;
    };
    for (size_t i = 0; i < lines.size(); i += 2) {
        const std::uint32_t f0 = lineFaces[i], f1 = lineFaces[i + 1];
        if (f0 >= nt || f1 >= nt || f0 == f1) return;
        const int r0 = runs(f0, lines[i], lines[i + 1]), r1 = runs(f1, lines[i], lines[i + 1]);
        if (r0 == 0 || r0 != -r1) return;
    }
    double volume = 0, scale = 0;
    for (size_t t = 0; t < nt; ++t) {
        const std::uint32_t* c = &triangles[t * 3];
        double p[3][3];
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) p[j][k] = at(c[j], k);
        const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const double v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        volume += p[0][0] * n[0] + p[0][1] * n[1] + p[0][2] * n[2];
        scale += std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) *
                 std::sqrt(p[0][0] * p[0][0] + p[0][1] * p[0][1] + p[0][2] * p[0][2]);
    }
    // A surface of no volume (flat, or folded onto itself) has no side that is always behind.
    if (!(std::fabs(volume) > 1e-9 * scale)) return;
    m_nOutward = volume > 0 ? 1 : -1;
}

bool CHiddenSide::ViewOf(double depth[3], double window[3]) {
    double M[16], P[16], A[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, M);
    glGetDoublev(GL_PROJECTION_MATRIX, P);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += P[k * 4 + r] * M[c * 4 + k];
            A[c * 4 + r] = s;
        }
    // Orthographic: no w that depends on the point.
    if (A[3] != 0 || A[7] != 0 || A[11] != 0) return false;
    const double x[3] = {A[0], A[4], A[8]}, y[3] = {A[1], A[5], A[9]};
    for (int k = 0; k < 3; ++k) depth[k] = A[k * 4 + 2];
    window[0] = x[1] * y[2] - x[2] * y[1];
    window[1] = x[2] * y[0] - x[0] * y[2];
    window[2] = x[0] * y[1] - x[1] * y[0];
    // The window plane's normal along the depth direction (no shear between them).
    const double cx = window[1] * depth[2] - window[2] * depth[1], cy = window[2] * depth[0] - window[0] * depth[2],
                 cz = window[0] * depth[1] - window[1] * depth[0];
    const double wl = std::sqrt(window[0] * window[0] + window[1] * window[1] + window[2] * window[2]);
    const double dl = std::sqrt(depth[0] * depth[0] + depth[1] * depth[1] + depth[2] * depth[2]);
    return wl > 0 && dl > 0 && std::sqrt(cx * cx + cy * cy + cz * cz) <= 1e-6 * wl * dl;
}

unsigned CHiddenSide::CullFace() const {
    if (!IsClosed()) return 0;
    double depth[3], window[3];
    if (!ViewOf(depth, window)) return 0;
    // A face is turned towards the viewer when its outside looks against growing depth; OpenGL
    // calls it front when it runs counter-clockwise in the window, along the window normal.
    const double along = window[0] * depth[0] + window[1] * depth[1] + window[2] * depth[2];
    return m_nOutward * along < 0 ? GL_BACK : GL_FRONT;
}

