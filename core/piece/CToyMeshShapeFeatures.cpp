// Size- and position-free features of a piece's outline for matching pattern shapes: area,
// perimeter and a 16-ray radial signature about the smallest enclosing circle, scaled to radius 10.
#include <algorithm>
#include <cmath>

#include "core/geometry/Intersect.h"
#include "core/geometry/Loops.h"
#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

namespace {

constexpr int kRays = 16;
constexpr double kTwoPi = 6.283185307179586;

}  // namespace

void CToyMesh::ShapeFeaturesOfOutline(const cvector<Pnt3>& outline, float& area, float& perimeter,
                                      cvector<float>& signature) {
    signature.clear();
    signature.resize(kRays, 0.0f);
    area = 0;
    perimeter = 0;
    const int n = int(outline.size());
    cvector<Pnt2> pts;
    for (const Pnt3& p : outline) pts.push_back(Pnt2(p.x, p.y));
    Pnt2 c2;
    float R = 0;
    // A point-like outline has no scale to normalise by.
    if (n < 2 || !GetPtsCenter(pts, c2, R) || !(R > 0)) return;
    const Pnt3 C(c2.x, c2.y, 0);

    float far = 0;
    Pnt3 F = C;
    for (const Pnt3& p : outline) {
        const float d = float((p - C).GetLength());
        if (d > far) {
            far = d;
            F = p;
        }
    }
    signature[0] = far;
    const float theta0 = ::CalculateAngleOfAVector(float(C.x), float(C.y), float(F.x), float(F.y));
    for (int i = 1; i < kRays; ++i) {
        float theta = float(i * 0.39269909262657166 + theta0);
        if (theta > kTwoPi) theta = float(theta - kTwoPi);
        const Pnt3 T = C + Pnt3(float(std::cos(theta)), float(std::sin(theta)), 0) * (2.0 * signature[0]);
        double best = -1;
        for (int k = 0; k + 1 < n; ++k) {
            double t, u;
            if (!GetTwoLineIntersectRatio(C, T, outline[k], outline[k + 1], t, u)) continue;
            if (t >= -1 && t <= 1 && u >= 0 && u <= 1 && t > best) best = t;
        }
        const float len = float(((T - C) * best).GetLength());
        signature[i] = best < 0 ? -len : len;
    }
    for (int k = 0; k + 1 < n; ++k) {
        area += float(outline[k].x * outline[k + 1].y - outline[k].y * outline[k + 1].x);
        perimeter += float((outline[k + 1] - outline[k]).GetLength());
    }
    area *= 0.5f;
    const float s = float(10.0 / R);
    for (float& v : signature) v *= s;
    area *= s * s;
    perimeter *= s;
}

void CToyMesh::GetFeaturesForPatMatch(float& area, float& perimeter, cvector<float>& signature) {
    cvector<Pnt3> outline;
    if (!GetOutLoop(outline)) outline.clear();
    ShapeFeaturesOfOutline(outline, area, perimeter, signature);
}

}  // namespace qorb
