#pragma once
// What the 2D view does to a piece with the seam-allowance dialogs' values: widths and corner types
// on one boundary line, one width on every boundary line, and the allowance built again from them.
// Widths are in model units. Headless, so the dialogs and the view share one implementation.
namespace qorb {
class CToyMesh;
}

namespace patedit {

// The corner type a line meeting another line's end takes from it: types 1 and 4 read the same from
// either line, 2 and 3 swap.
int MatchingCornerType(int type);

// Line `line` takes both widths and both corner types; every other boundary line whose end meets
// one of its ends (within 0.001) takes the matching corner type at that end. False (nothing changed)
// for an index that names no boundary line.
bool SetSeamMarginForOneBoundary(qorb::CToyMesh& piece, int line, double startWidth, double endWidth,
                                 int startCorner, int endCorner);

// The allowance of the piece's outline loops made again from its lines' widths and corners (any
// earlier allowance replaced). False, and the piece as it was, when the outline gives no loop.
bool RegenerateSeamAllowance(qorb::CToyMesh& piece);

// Every boundary line gets the width at both ends (corner types kept), then the allowance is made.
// False, and the piece as it was, when the outline gives no loop.
bool CreateSeamBoundary(qorb::CToyMesh& piece, double width);

}  // namespace patedit
