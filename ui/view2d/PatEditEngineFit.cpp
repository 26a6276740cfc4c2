// The curve of a free-hand stroke: the spline through the captured points, with the points that only
// repeat the mouse's jitter taken out, so that the curve keeps the corners the hand drew.
#include <algorithm>
#include <cmath>

#include "core/draw/SplineDraw.h"
#include "qorb/Spline.h"
#include "ui/view2d/PatEditEngine.h"

namespace {

// 0.7 pi as the stroke fit has always compared it, in single precision.
constexpr float kStraightAngle = 2.1991148f;

// The angle at b between the directions to a and to c; 0 when a direction has no length.
double AngleAt(const qorb::Pnt3& a, const qorb::Pnt3& b, const qorb::Pnt3& c) {
    const qorb::Pnt3 u = a - b, v = c - b;
    const double lu = u.GetLength(), lv = v.GetLength();
    if (lu == 0 || lv == 0) return 0;
    const double cosine = std::clamp((u.x * v.x + u.y * v.y + u.z * v.z) / (lu * lv), -1.0, 1.0);
    return std::acos(cosine);
}

} // namespace

bool CPatEditEngine::FitFreeSpline(const qorb::cvector<qorb::Pnt3>& points, qorb::CSpline& out) {
    if (points.empty()) return false;
    out = Generate3DSpline(points);
    if (out.size() < 3) return true;
    for (int i = 1; i < out.size() - 1;) {
        const qorb::Pnt3 &prev = out.p(i - 1), &cur = out.p(i), &next = out.p(i + 1);
        if ((cur - prev).GetLength() < 1.0 || AngleAt(prev, cur, next) > double(kStraightAngle))
            out.DelCtrlPt(i);
        else
            ++i;
    }
    return true;
}
