#pragma once
// Seam-line relations between the pieces of a design: the cut lines two pieces share (a seam) or
// one piece holds inside itself (its darts), grouped into whole lines and matched with the
// pieces' 2D lines.
#include "core/lines/C3DSpline.h"
#include "core/piece/CToyMesh.h"
#include "qorb/cvector.h"

// One relation between the lines of one piece or of two.
struct _LineRelation {
    qorb::cvector<int> ids;         // father ids of the related cut lines
    qorb::cvector<int> types;       // per line: dart kind (one piece) or line type (two pieces)
    qorb::cvector<int> indices[2];  // per line: its index in the first and in the second network
    qorb::cvector<int> chains[2];   // per piece: the chain of linked network lines (merged relations)
    int firstPiece = -1;
    int secondPiece = -1;           // -1 for lines inside one piece
    int first2DLine = -1;
    int second2DLine = -1;          // of the second piece, or a second 2D line of a one-piece relation
    int spare = -1;
};

// A correspondence record; nothing here fills it.
struct _CorrPoints {
    qorb::cvector<int> points;
    int first;
    int second;
    _CorrPoints() {}
};

// The relations of the pieces' original cut-line networks, merged into whole lines and matched with
// the 2D lines. Boundary lines never take part. Lines of different pieces meet through a table
// keyed by their father id.
void GetMeshLineRelation(const qorb::cvector<qorb::CToyMesh*>& pieces, const qorb::cvector<qorb::C3DSpline>& splines,
                         qorb::cvector<_LineRelation>& out);
// Groups each relation's lines into chains of linked lines: first those made from one spline, then
// the plain cut lines by father id.
void Merge3DLines(const qorb::cvector<qorb::CToyMesh*>& pieces, const qorb::cvector<qorb::C3DSpline>& splines,
                  const qorb::cvector<_LineRelation>& relations, qorb::cvector<_LineRelation>& out);
// Sets the 2D lines of each relation from the pieces' cut-line traces.
void FindCorr2DLine(const qorb::cvector<qorb::CToyMesh*>& pieces, qorb::cvector<_LineRelation>& relations);
