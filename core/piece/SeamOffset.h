#pragma once
// The offset rules of the seam allowance shared by the offset step and the trimming of inward
// corners: one miter rule, one chain offset.
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

namespace qorb::seam {

// Below this sine of the half angle a miter is held at width / kMinHalfSine, so that a spike gives a
// long but finite point.
inline constexpr double kMinHalfSine = 1e-3;

// The seam point at C (previous point P, next point N) at width w, on the right of the direction of
// travel. Where one neighbour coincides with C, the other one alone gives the direction and the
// point lies at the width itself.
Pnt3 MiterPoint(const Pnt3& P, const Pnt3& C, const Pnt3& N, double w);

// w / sin(theta / 2), held finite for theta near 0.
double MiterLength(double w, double theta);

// Offset of one chain: its ends square to the end segments at ws and we, the inner points by the
// miter rule at the width interpolated by length. closedOnItself: the chain is a whole loop and both
// ends take the miter at its first point with ws. A chain of fewer than two points is copied.
cvector<Pnt3> OffsetChain(const cvector<Pnt3>& chain, double ws, double we, bool closedOnItself);

// Doubled signed area of the closed point list (positive counter-clockwise).
double DoubledArea(const cvector<Pnt3>& pts);

}  // namespace qorb::seam
