#include "ui/view3d/BackgroundGrid.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

#include "render/OpenGLText.h"
#include "render/TextAgent.h"

namespace {

constexpr double kGridDepth = -1000, kBandDepth = 800, kMarkDepth = 1000, kTextDepth = 2000;

bool Finite(const qorb::Pnt3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// 2 for a long tick (every N), 1 for a middle one (every N / 2), 0 for a short one.
int TickKind(int i, int N) { return i % N == 0 ? 2 : i % (N / 2) == 0 ? 1 : 0; }

} // namespace

int GridSpacing(double c) {
    if (c <= 1000) return 10;
    if (c <= 2000) return 20;
    if (c <= 5000) return 50;  // exactly 5000 keeps the finer spacing
    if (c <= 10000) return 100;
    if (c < 20000) return 200;
    return 500;
}

double BackgroundFrame::ExtentX() const { return std::fabs(R.x - x0); }
double BackgroundFrame::ExtentY() const { return std::fabs(R.y - y0); }

bool MakeBackgroundFrame(const qorb::Pnt3& T, const qorb::Pnt3& R, double halfWidth, double meshScale,
                         double stepLength, BackgroundFrame& f) {
    if (!(meshScale > 0) || !std::isfinite(meshScale) || !Finite(T) || !Finite(R) || !std::isfinite(halfWidth))
        return false;
    f.T = T;
    f.R = R;
    f.u = halfWidth / 400;
    f.B = 15 * f.u;
    f.x0 = T.x + 1.6 * f.B;
    f.y0 = T.y - 1.2 * f.B;
    f.step = stepLength * meshScale;
    f.N = GridSpacing(std::fabs(R.x - f.x0) / meshScale);
    return f.step > 0 && std::isfinite(f.step);
}

void DrawGridLines(const BackgroundFrame& f) {
    glBegin(GL_LINES);
    for (int major = 0; major < 2; ++major) {
        const float grey = major ? 0.78f : 0.88f;
        glColor3f(grey, grey, grey);
        ForEachGridStep(f.ExtentX(), f.step, f.N, [&](int i) {
            if ((i % f.N == 0) != bool(major)) return;
            const double x = f.x0 + i * f.step;
            glVertex3d(x, f.y0, kGridDepth);
            glVertex3d(x, f.R.y, kGridDepth);
        });
    }
    for (int major = 0; major < 2; ++major) {
        const float grey = major ? 0.78f : 0.88f;
        glColor3f(grey, grey, grey);
        ForEachGridStep(f.ExtentY(), f.step, f.N, [&](int i) {
            if ((i % f.N == 0) != bool(major)) return;
            const double y = f.y0 - i * f.step;
            glVertex3d(f.x0, y, kGridDepth);
            glVertex3d(f.R.x, y, kGridDepth);
        });
    }
    glEnd();
}

void DrawRulerMarks(const BackgroundFrame& f) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColor3f(0.9f, 0.9f, 0.9f);
    glNormal3d(0, 0, 1);
    glBegin(GL_QUADS);
    glVertex3d(f.T.x, f.T.y, kBandDepth);
    glVertex3d(f.T.x, f.y0, kBandDepth);
    glVertex3d(f.R.x, f.y0, kBandDepth);
    glVertex3d(f.R.x, f.T.y, kBandDepth);
    glVertex3d(f.T.x, f.y0, kBandDepth);
    glVertex3d(f.T.x, f.R.y - 1.2 * f.B, kBandDepth);
    glVertex3d(f.x0, f.R.y, kBandDepth);
    glVertex3d(f.x0, f.y0, kBandDepth);
    glEnd();

    const double length[3] = {5 * f.u, 10 * f.u, f.B};
    glColor3f(0.1f, 0.1f, 0.1f);
    glBegin(GL_LINES);
    glVertex3d(f.x0, f.y0, kMarkDepth);
    glVertex3d(f.R.x, f.y0, kMarkDepth);
    glVertex3d(f.x0, f.y0, kMarkDepth);
    glVertex3d(f.x0, f.R.y, kMarkDepth);
    ForEachGridStep(f.ExtentX(), f.step, f.N, [&](int i) {
        const double x = f.x0 + i * f.step;
        glVertex3d(x, f.y0, kMarkDepth);
        glVertex3d(x, f.y0 + length[TickKind(i, f.N)], kMarkDepth);
    });
    ForEachGridStep(f.ExtentY(), f.step, f.N, [&](int i) {
        const double y = f.y0 - i * f.step;
        glVertex3d(f.x0, y, kMarkDepth);
        glVertex3d(f.x0 - length[TickKind(i, f.N)], y, kMarkDepth);
    });
    glEnd();
}

void DrawRulerNumbers(const BackgroundFrame& f, double factor, COpenGLText& text, CTextAgent& agent) {
    text.SetColor(0x323232);
    text.SetScale(0.3 * f.u);
    auto number = [&](int i, const qorb::Pnt3& at) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%d", int(i * factor));
        text.SetPosition(at);
        text.Display(CString(buf), agent);
    };
    ForEachGridStep(f.ExtentX(), f.step, f.N, [&](int i) {
        if (TickKind(i, f.N)) number(i, qorb::Pnt3(f.x0 + i * f.step, f.T.y - 10 * f.u, kTextDepth));
    });
    ForEachGridStep(f.ExtentY(), f.step, f.N, [&](int i) {
        if (TickKind(i, f.N)) number(i, qorb::Pnt3(f.T.x + 2 * f.u, f.y0 - i * f.step, kTextDepth));
    });
}
