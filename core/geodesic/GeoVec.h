#pragma once
// Small 2D/3D vector helpers of the geodesic sweeps; not part of the exported interface.
#include "qorb/Pnt.h"

#include <cmath>

namespace geodesic_detail {

using qorb::Pnt2;
using qorb::Pnt3;

constexpr double kPi = 3.141592653589793;

inline Pnt2 add(const Pnt2& a, const Pnt2& b) { return Pnt2(a.x + b.x, a.y + b.y); }
inline Pnt2 sub(const Pnt2& a, const Pnt2& b) { return Pnt2(a.x - b.x, a.y - b.y); }
inline Pnt2 mul(const Pnt2& a, double d) { return Pnt2(a.x * d, a.y * d); }
inline Pnt2 lerp(const Pnt2& a, const Pnt2& b, double t) { return Pnt2(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)); }
inline double dot(const Pnt2& a, const Pnt2& b) { return a.x * b.x + a.y * b.y; }
inline double cross(const Pnt2& a, const Pnt2& b) { return a.x * b.y - a.y * b.x; }
inline double len(const Pnt2& a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline double dist(const Pnt2& a, const Pnt2& b) { return len(sub(a, b)); }
// A vector of length 0 stays the zero vector (degenerate faces must not turn into NaN).
inline Pnt2 unit(const Pnt2& a) {
    double l = len(a);
    return l > 0 ? Pnt2(a.x / l, a.y / l) : Pnt2();
}

inline double dot(const Pnt3& a, const Pnt3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double dist(const Pnt3& a, const Pnt3& b) { return (a - b).GetLength(); }
inline Pnt3 lerp(const Pnt3& a, const Pnt3& b, double t) { return a + (b - a) * t; }

} // namespace geodesic_detail
