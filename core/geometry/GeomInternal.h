#pragma once
// Small vector helpers shared by the geometry sources; not part of the exported interface.
#include <cmath>

#include "qorb/Pnt.h"

namespace geom_detail {

using qorb::Pnt2;
using qorb::Pnt3;

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoPi = 6.283185307179586;

inline Pnt2 add(const Pnt2& a, const Pnt2& b) { return Pnt2(a.x + b.x, a.y + b.y); }
inline Pnt2 sub(const Pnt2& a, const Pnt2& b) { return Pnt2(a.x - b.x, a.y - b.y); }
inline Pnt2 mul(const Pnt2& a, double d) { return Pnt2(a.x * d, a.y * d); }
inline double dot(const Pnt2& a, const Pnt2& b) { return a.x * b.x + a.y * b.y; }
inline double cross(const Pnt2& a, const Pnt2& b) { return a.x * b.y - a.y * b.x; }
inline double len(const Pnt2& a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline double dist(const Pnt2& a, const Pnt2& b) { return len(sub(a, b)); }

inline double dot(const Pnt3& a, const Pnt3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double len(const Pnt3& a) { return a.GetLength(); }
inline double dist(const Pnt3& a, const Pnt3& b) { return (a - b).GetLength(); }
inline double dist2(const Pnt3& a, const Pnt3& b) { return (a - b).SquareMagnitude(); }

inline Pnt3 lift(const Pnt2& p) { return Pnt3(p.x, p.y, 0); }

// Angle between two vectors in [0, pi]; a vector too short to have a direction gives pi/2.
inline double AngleOf2Vectors(const Pnt3& a, const Pnt3& b) {
    double l = a.GetLength() * b.GetLength();
    if (l < 1e-6) return kHalfPi;
    double c = dot(a, b) / l;
    if (c > 1) return 0;
    if (c < -1) return kPi;
    return std::acos(c);
}

// Angle between two 2D vectors; 0 when either is shorter than 1e-6; negative when b lies clockwise
// from a and signed is set.
inline double Angle2D(const Pnt2& a, const Pnt2& b, bool isSigned) {
    double la = len(a), lb = len(b);
    if (la < 1e-6 || lb < 1e-6) return 0;
    double c = dot(a, b) / la / lb;
    c = c > 1 ? 1 : (c < -1 ? -1 : c);
    double r = std::acos(c);
    if (isSigned && a.x * b.y - b.x * a.y < 0) r = -r;
    return r;
}

// Direction of (x1 - x0, y1 - y0) in [0, 2pi), in single precision.
inline float DirectionOfVector(float x0, float y0, float x1, float y1) {
    float dx = x1 - x0, dy = y1 - y0;
    float l = std::sqrt(dx * dx + dy * dy);
    if (l < 1e-6f) return 0;
    float s = std::asin(std::fabs(dy) / l);
    const float pi = 3.14159265f;
    if (dy >= 0 && dx > 0) return s;
    if (dy > 0 && dx <= 0) return pi - s;
    if (dy <= 0 && dx < 0) return pi + s;
    if (dy < 0 && dx >= 0) return 2 * pi - s;
    return 0;
}

// Rotation about the z axis.
inline Pnt3 TurnZ(const Pnt3& v, double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    return Pnt3(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

} // namespace geom_detail
