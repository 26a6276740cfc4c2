#pragma once
// Where a 2D notch lies on a boundary line: its corners aimed across the line at the foot point, the
// line it sits on and its place along it. One rule for a new notch, a dragged one and a mirrored one.
#include "core/piece/Annotations.h"
#include "qorb/Pnt.h"

namespace qorb {
class CToyMesh;
}

// A notch point this close to a control point of its line sits on it.
constexpr double kOnCtrlPoint = 0.001;

// Sets the notch's corners, line index and ratio for the foot point p on segment seg of the piece's
// line (its spline, at the same index, aims the notch), keeping its shape, length and direction
// flag. A line of no length gives ratio 0; a line whose spline has fewer than two control points
// gives all three corners at p. False, with the notch unchanged, for a line or segment out of range.
bool Place2DNotch(const qorb::CToyMesh& piece, int line, int seg, const qorb::Pnt3& p, qorb::CNotch2D& notch);
