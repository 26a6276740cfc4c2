/*
 * Gives plane and space points the same names for the same operations, so callers pick the version
 * by argument type. The functions are inline because several sources include their definitions,
 * and they hold no state.
 */
#pragma once
// Small vector helpers shared by the geometry sources; not part of the exported interface.
#include <cmath>

#include "core/mesh/GeoAngles.h"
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
// Positive when b lies counterclockwise from a, zero when they are parallel; side tests rely on
// this sign.
inline double cross(const Pnt2& a, const Pnt2& b) { return a.x * b.y - a.y * b.x; }
inline double len(const Pnt2& a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline double dist(const Pnt2& a, const Pnt2& b) { return len(sub(a, b)); }

inline double dot(const Pnt3& a, const Pnt3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double len(const Pnt3& a) { return a.GetLength(); }
inline double dist(const Pnt3& a, const Pnt3& b) { return (a - b).GetLength(); }
// Squared, so a limit compared with it must be squared too: 1e-8 stands for a distance of 1e-4.
inline double dist2(const Pnt3& a, const Pnt3& b) { return (a - b).SquareMagnitude(); }

// Puts the point at z = 0 for use with the space routines.
inline Pnt3 lift(const Pnt2& p) { return Pnt3(p.x, p.y, 0); }

// Rotation about the z axis.
inline Pnt3 TurnZ(const Pnt3& v, double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    return Pnt3(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

} // namespace geom_detail
