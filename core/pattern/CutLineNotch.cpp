#include "core/pattern/CutLineNotch.h"

#include <cmath>
#include <limits>

namespace qorb {

bool SlitFromCutLine(const Pnt3& sewPoint, const Pnt3& inward, double length, const cvector<Pnt4>& cut,
                     CutSlit& out) {
    const double dl = std::hypot(inward.x, inward.y);
    if (!(dl > 0) || !(length > 0)) return false;
    const double ux = inward.x / dl, uy = inward.y / dl;
    // The line sewPoint + t u against each segment a + s (b - a), 0 <= s <= 1: the nearest crossing on
    // either side is the point across (a notch drawn pointing outward still finds its own edge).
    double best = std::numeric_limits<double>::infinity();
    for (const Pnt4& g : cut) {
        const double ex = g.z - g.x, ey = g.w - g.y;
        const double den = ex * uy - ey * ux;  // cross(e, u): zero when parallel
        if (std::fabs(den) < 1e-12 * (std::fabs(ex) + std::fabs(ey))) continue;
        const double wx = g.x - sewPoint.x, wy = g.y - sewPoint.y;
        const double s = (ux * wy - uy * wx) / den;
        const double t = (ex * wy - ey * wx) / den;
        if (s < -1e-9 || s > 1 + 1e-9 || std::fabs(t) <= 1e-9) continue;
        if (std::fabs(t) < std::fabs(best)) best = t;
    }
    if (!std::isfinite(best)) return false;
    // From the cut line towards the sew line, never past it.
    const double len = std::min(length, std::fabs(best));
    const double sx = best > 0 ? -ux : ux, sy = best > 0 ? -uy : uy;
    out.from = Pnt3(sewPoint.x + best * ux, sewPoint.y + best * uy, 0);
    out.to = Pnt3(out.from.x + len * sx, out.from.y + len * sy, 0);
    return true;
}

void CutSlitsOf(const CNotch2D& n, const cvector<Pnt4>& cut, std::vector<CutSlit>& out) {
    const Pnt3 apex(n.pts[0].x, n.pts[0].y, 0);
    const Pnt3 mid(0.5 * (n.pts[1].x + n.pts[2].x), 0.5 * (n.pts[1].y + n.pts[2].y), 0);
    CutSlit s;
    if (n.shape == 1) {
        // The slit starts on the line at its first point and runs towards the middle of the other two.
        if (SlitFromCutLine(apex, mid - apex, n.length, cut, s)) out.push_back(s);
        return;
    }
    // Triangle and double slit: the base lies on the line, the apex inside.
    const Pnt3 in = apex - mid;
    const double depth = std::hypot(in.x, in.y);
    if (n.shape == 2) {
        for (int k = 1; k <= 2; ++k)
            if (SlitFromCutLine(Pnt3(n.pts[k].x, n.pts[k].y, 0), in, depth, cut, s)) out.push_back(s);
    } else if (SlitFromCutLine(mid, in, depth, cut, s)) {
        out.push_back(s);
    }
}

}  // namespace qorb
