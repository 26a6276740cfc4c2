#pragma once
// The part of one of a piece's boundary lines between two points on it, as segments.
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

namespace qorb {
class CToyMesh;
}

// a lies on segment segA and b on segment segB of the piece's line. The part, walked from the lower
// segment index to the higher, goes into out as segments (x0, y0, x1, y1): on one segment, the piece
// from a to b; otherwise the rest of the first segment, every whole segment between and the start
// of the last. Returns the part's length; 0, with out empty, for a line or segment out of range.
double GetLinePartBetween(const qorb::CToyMesh* piece, int line, qorb::Pnt3 a, qorb::Pnt3 b, int segA, int segB,
                          qorb::cvector<qorb::Pnt4>& out);
