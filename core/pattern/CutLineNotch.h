#pragma once
// Notches as a cutter makes them. On screen a notch sits on the sew line of its piece; where the piece
// has a seam allowance, the fabric is cut along the allowance's outline, so a notch written for
// cutting (DXF, plot, printout) starts on the cut line, at the point across from its place on the sew
// line, and runs inward no further than the allowance is wide: a slit past the sew line would cut
// into the sewn piece.
#include <vector>

#include "core/piece/Annotations.h"
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

namespace qorb {

struct CutSlit {
    Pnt3 from, to;  // from lies on the cut line
};

// The segments of the cut line: the lines made from the seam-allowance splines. Works for a piece and
// for its pattern alike.
template <class Piece>
cvector<Pnt4> CutLineSegments(const Piece& piece) {
    cvector<Pnt4> cut;
    for (int i = 0; i < int(piece.m_LineArr.size()); ++i)
        if (piece.IsSeamBoundarySpl(i))
            for (const Pnt4& s : piece.m_LineArr[i].segments) cut.push_back(s);
    return cut;
}

// The slit for a notch at sewPoint on the axis `inward`, `length` long: it starts where the axis through
// sewPoint meets the cut line nearest (normally outward, against `inward`) and runs towards sewPoint,
// no further than sewPoint. False when the axis meets no cut segment or the direction is zero.
bool SlitFromCutLine(const Pnt3& sewPoint, const Pnt3& inward, double length, const cvector<Pnt4>& cut,
                     CutSlit& out);

// A 2D notch's slits from the cut line: one for a triangle (kind 0, as deep as the triangle) and for a
// slit (kind 1, its length), two for a double slit (kind 2, one across each base point). A notch
// whose ray misses the cut line gives none.
void CutSlitsOf(const CNotch2D& notch, const cvector<Pnt4>& cut, std::vector<CutSlit>& out);

}  // namespace qorb
