#pragma once
// The seam chart's arrangement: pieces side by side in rows that go downwards, so that the whole
// pattern prints over pages. Each box is a piece's extent (left, bottom, right, top); the result is,
// per box, the move that puts its top left corner at its slot.
#include <vector>

#include "qorb/Pnt.h"
#include "qorb/cvector.h"

namespace qorb {
class CSpline;
}

struct SeamChartBox {
    double left = 0, bottom = 0, right = 0, top = 0;
};

// The box of the splines' control points, ignoring every point with x or y outside -1e6 .. 1e6;
// (0, 0, 0, 0) without a point.
SeamChartBox SeamChartBoxOf(const qorb::cvector<qorb::CSpline>& splines);

// Rows of about sqrt(0.75 x total width / mean height) + 1; a row ends with the first box whose right
// edge passes the total width over the row count; 8 between boxes and rows. The sums and positions
// are single precision. A mean height of 0 puts every box on one row.
std::vector<qorb::Pnt3> SeamChartMoves(const std::vector<SeamChartBox>& boxes);
