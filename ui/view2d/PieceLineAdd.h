#pragma once
// Lines the 2D tools add to a piece: the spline and the line record drawn from it, appended together.
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

namespace qorb {
class CSpline;
class CToyMesh;
}  // namespace qorb

// The spline appended to the piece with its line record.
void AddSplineWithLine(qorb::CToyMesh& piece, qorb::CSpline& spline);
// An open spline (mode 1) through the points, so appended.
void AddOpenLine(qorb::CToyMesh& piece, const qorb::cvector<qorb::Pnt3>& points);
// The straight open line from a to b.
void AddTwoPointLine(qorb::CToyMesh& piece, const qorb::Pnt3& a, const qorb::Pnt3& b);
