#pragma once
// The line shapes of a piece's grain arrows and rows of button holes as the 2D view draws them (in the
// current colour and line width), which the pick by items draws again.
#include "qorb/Pnt.h"

namespace qorb {
struct _ButtonHole;
}

// The shaft from a to b with barbs of headLength 15 degrees off it at b (and at a for both heads).
void DrawGrainArrow(const qorb::Pnt3& a, const qorb::Pnt3& b, double headLength, bool bothHeads);
// The slit and the two end bars of each hole of the row drawn, one step apart.
void DrawButtonHoleRow(const qorb::_ButtonHole& h);
