#pragma once
// Darts or pleats spread along one line of a piece: the line is cut at count evenly spaced points, a
// gap of the given width opens at each, and the line bends so that the distance between its two
// ends stays as it was. Only that line is computed; the piece is not changed. Lengths in the piece's
// units. Headless, so the insertion dialog's preview and the 2D view's insertion share it.
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

namespace qorb {
class CToyMesh;
}

struct DartInsertion {
    // count + 1 parts of the new line between the openings, in order along it; kind 3 appends the
    // whole new line with every opening closed at the middle of its two ends.
    qorb::cvector<qorb::cvector<qorb::Pnt3>> outline;
    // One list per dart or pleat. Darts (kinds 1, 3): the opening's end on the part before, its end
    // on the part after, the tip, the cap point. Pleats (kind 2): the two opening ends, the fold ends
    // from each of them, the point where the pleat lines meet.
    qorb::cvector<qorb::cvector<qorb::Pnt3>> shapes;
};

// False when the line has no segments or the count is below 1, with out as it was; false with the
// line cut but unbent when the darts cannot open (width below 0.001, a total turn above 0.9 pi) or
// the ends' distance cannot be kept; true when bent.
bool CreateDartsOnLines(const qorb::CToyMesh& piece, int line, int count, float width, float length, int kind,
                        DartInsertion& out);
