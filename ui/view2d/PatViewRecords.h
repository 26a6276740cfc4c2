#pragma once
// The two value records of the 2D pattern view: the lines picked by its line-length tool and one
// length label. Plain records with public lists; each owns its lists' storage, so a copy never shares
// elements with its source (cvector's copy assignment: an empty source releases the target's storage,
// a longer one raises the capacity to exactly its length, which is never lowered).
#include "platform/CString.h"
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

struct _Sel2DInfo {
    // Entry i: a picked line's index in its piece's 2D line list, and that piece's index in the
    // design model's piece list. Filled in pairs; a pair occurs once.
    qorb::cvector<int> lineIndices;
    qorb::cvector<int> pieceIndices;

    // Releases both lists' storage (length and capacity 0).
    void Clear() {
        lineIndices.clear();
        pieceIndices.clear();
    }
};

struct _LineLengthInfo {
    CString text;                        // the length as shown
    qorb::Pnt3 position;                 // where the text is drawn
    qorb::cvector<qorb::Pnt4> segments;  // start x, start y, end x, end y of each measured segment
    // The piece the label belongs to; -1, which names no piece, so a fresh record stays where it is
    // when pieces move.
    int pieceIndex = -1;
};
