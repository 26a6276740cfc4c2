#pragma once
// Rules shared by the plane slices, the section order and the plane paths.
#include "core/mesh/ZBaseMesh.h"

#include <cmath>

namespace slice {

using qorb::Pnt3;

// Crossed unless both values are positive, both negative or both zero.
inline bool CrossedSymmetric(double d0, double d1) {
    return (d0 > 0 && d1 <= 0) || (d0 <= 0 && d1 > 0) || (d0 >= 0 && d1 < 0) || (d0 < 0 && d1 >= 0);
}

// An end on the plane counts only when the other end is on the positive side.
inline bool CrossedHalfOpen(double d0, double d1) {
    return (d0 > 0 && d1 < 0) || (d0 < 0 && d1 > 0) || (d0 > 0 && d1 == 0) || (d0 == 0 && d1 > 0);
}

inline bool CrossedTouching(double d0, double d1) {
    return d0 != d1 && ((d0 >= 0 && d1 <= 0) || (d0 <= 0 && d1 >= 0));
}

inline double EdgeRatio(double d0, double d1) { return std::fabs(d0) / (std::fabs(d0) + std::fabs(d1)); }

inline Pnt3 PointOnEdge(const Pnt3& V0, const Pnt3& V1, double t) { return V0 + (V1 - V0) * t; }

// The face across edge e from face f.
inline int OtherFace(const qorb::ZEdge& e, int f) { return e.GetFIdx(0) != f ? e.GetFIdx(0) : e.GetFIdx(1); }

inline bool IsBorderEdge(const qorb::ZEdge& e) { return e.GetFIdx(0) == -1 || e.GetFIdx(1) == -1; }

} // namespace slice
