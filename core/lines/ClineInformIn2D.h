#pragma once
// The trace of one cut line inside a flattened piece: the piece's mesh edges and vertices it passes.
// The piece's records of it (read and write) belong with the piece; the network only reads the
// vertex ids to link the lines of a piece.
#include "qorb/cvector.h"

namespace qorb {

struct _clineInformIn2D {
    cvector<int> edgeIds;    // "EIDS"
    cvector<int> vertexIds;  // "VIDS"
    cvector<int> lineArray;  // "LARR"
    int clineId = -1;        // "CLID"
    int type = -1;           // "TYPE"
    int lineType = 0;        // "LNTP"
    int sortKey = 0;         // not written; the piece orders its traces by it
    int spareInt = 0;        // not written
};

}  // namespace qorb
