#pragma once
// The length measured along a chain of cut lines between a point on one line and a point on another
// (or the same) line. The path walks from line to line through the points consecutive lines share (an
// end of one on the other, or a crossing recorded on the line) and follows each line in the direction
// that leads there, so a chain of lines that cross rather than meet end to end measures the path
// between the two points and not the sum of whole lines.
#include "core/lines/C3DLine.h"
#include "core/lines/CSeamLine.h"
#include "qorb/cvector.h"

// chain lists line ids in their order along the path; lineA and lineB are the ids of the lines that
// hold a and b. out gets the stretches from a to b (or from b to a when b's line comes first in the
// chain), length their summed length times factor. False, with out empty and length 0, when the chain
// is empty, names a line the network lacks, misses either line, or two consecutive lines meet nowhere.
bool GetPartLengthAlongLines(const qorb::CSeamLine& network, const qorb::Pnt3& a, const qorb::Pnt3& b, int lineA,
                             int lineB, const qorb::cvector<int>& chain, double factor,
                             qorb::cvector<qorb::_LineSegment>& out, double& length);
