#pragma once
// Drawing tests on a real offscreen context: an orthographic view of a world rectangle, pixel reads
// in world coordinates, and a recorder of the primitives a drawing call issues (GL feedback mode).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/OffscreenGL.h"
#include "qorb/Pnt.h"

namespace gltest {

struct Rgba {
    int r, g, b, a;
};

class Scene {
public:
    // The world rectangle [l, r] x [b, t] fills the framebuffer; eye z from -100 to 100 is visible.
    Scene(double l, double r, double b, double t, int size = 64) : m_gl(size, size), m_l(l), m_r(r), m_b(b), m_t(t) {
        if (!m_gl.IsValid() || !m_gl.MakeCurrent()) return;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(l, r, b, t, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        Clear();
        m_ready = true;
    }

    bool Ready() const { return m_ready; }
    const std::string& Error() const { return m_gl.Error(); }
    int Size() const { return m_gl.Width(); }

    void Clear() {
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // Reads the framebuffer once; the Pixel calls that follow use that copy.
    void Read() { m_pixels = m_gl.ReadPixels(); }

    // The pixel at a world point.
    Rgba Pixel(double x, double y) const { return PixelXY(Column(x), Row(y)); }
    // Pixel column from the left and row from the bottom.
    Rgba PixelXY(int col, int rowFromBottom) const {
        const int n = Size();
        const std::size_t at = (std::size_t(n - 1 - rowFromBottom) * n + std::size_t(col)) * 4;
        return {m_pixels[at], m_pixels[at + 1], m_pixels[at + 2], m_pixels[at + 3]};
    }
    int Column(double x) const { return int(std::floor((x - m_l) / (m_r - m_l) * Size())); }
    int Row(double y) const { return int(std::floor((y - m_b) / (m_t - m_b) * Size())); }

    // Window coordinates (as feedback reports them) of a world point; depth 0 at eye z 100, 1 at -100.
    qorb::Pnt3 ToWindow(const qorb::Pnt3& p) const {
        return qorb::Pnt3((p.x - m_l) / (m_r - m_l) * Size(), (p.y - m_b) / (m_t - m_b) * Size(), (1 - p.z / 100) / 2);
    }

    // Pixels in the square of half-width `radius` pixels around a world point that satisfy pred.
    int CountAround(double x, double y, int radius, const std::function<bool(const Rgba&)>& pred) const {
        int count = 0;
        for (int c = Column(x) - radius; c <= Column(x) + radius; ++c)
            for (int r = Row(y) - radius; r <= Row(y) + radius; ++r)
                if (c >= 0 && r >= 0 && c < Size() && r < Size() && pred(PixelXY(c, r))) ++count;
        return count;
    }

private:
    platform::OffscreenGL m_gl;
    double m_l, m_r, m_b, m_t;
    bool m_ready = false;
    std::vector<std::uint8_t> m_pixels;
};

inline bool IsBlack(const Rgba& p) { return p.r == 0 && p.g == 0 && p.b == 0; }
inline bool IsRed(const Rgba& p) { return p.r > 200 && p.g < 30 && p.b < 30; }

// What one drawing call sent down the pipeline, in window coordinates.
struct Primitives {
    struct Line {
        qorb::Pnt3 a, b;
    };
    std::vector<Line> lines;
    std::vector<int> polygons;  // vertex count of each polygon
    int points = 0;
    bool overflow = false;
};

inline Primitives Record(const std::function<void()>& draw, int capacity = 1 << 20) {
    std::vector<GLfloat> buf(static_cast<std::size_t>(capacity));
    glFeedbackBuffer(capacity, GL_3D, buf.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    Primitives out;
    if (used < 0) {
        out.overflow = true;
        return out;
    }
    auto vertex = [&](GLint& i) {
        qorb::Pnt3 p(buf[std::size_t(i)], buf[std::size_t(i) + 1], buf[std::size_t(i) + 2]);
        i += 3;
        return p;
    };
    for (GLint i = 0; i < used;) {
        const GLint token = GLint(buf[std::size_t(i++)]);
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            Primitives::Line l;
            l.a = vertex(i);
            l.b = vertex(i);
            out.lines.push_back(l);
        } else if (token == GL_POLYGON_TOKEN) {
            const GLint n = GLint(buf[std::size_t(i++)]);
            for (GLint k = 0; k < n; ++k) vertex(i);
            out.polygons.push_back(n);
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                   token == GL_COPY_PIXEL_TOKEN) {
            vertex(i);
            ++out.points;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            ++i;
        } else {
            ADD_FAILURE() << "unknown feedback token " << token;
            break;
        }
    }
    return out;
}

} // namespace gltest

// The tests need the offscreen context; without it they fail rather than pass unseen.
#define REQUIRE_SCENE(scene)                                            \
    do {                                                                \
        ASSERT_TRUE((scene).Ready()) << "offscreen GL: " << (scene).Error(); \
    } while (0)
