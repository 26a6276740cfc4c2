#pragma once
// The 2D line work and located points of a mesh piece: a 2D line of the flattened piece (a chain of
// segments with an optional division into equal parts), the records of a cut line's trace inside the
// piece, and points fixed on the piece by face and barycentric coordinates.
#include "core/lines/ClineInformIn2D.h"
#include "platform/CString.h"
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

namespace qorb {

class ZBaseMesh;
class CStreamBaseO;
class CStreamBaseI;

class CLineArray2D {
public:
    // Fills the divisions - 1 points that cut the chain into equal lengths; nothing for divisions < 2.
    void ComputeEvenDividedPoints();

    // Design form "PNTS " ... "END!" (nothing after it). Readers: true at "END!" or the end of the
    // stream, false at a tag they do not know. The writer always writes divisions - 1 points (zero
    // points where the list is short), the count its reader takes; a stored divisions below 1 reads
    // as 1.
    bool SaveV100(CStreamBaseO& os) const;
    bool LoadWY(CStreamBaseI& is, float version, CString name, bool withSeparators);
    bool LoadV100(CStreamBaseI& is, float version, CString name);
    // Older form: "LTYP" for the line type, "NDIV " with its blank and line end, no direction.
    bool Save(CStreamBaseO& os) const;
    bool Load(CStreamBaseI& is);

    int clineId = -1;           // "CLID"
    int innerId = -1;           // "INID"
    int lineType = -1;          // "LNTY"
    int type = -1;              // "TYPE"
    int direction = -1;         // "LDIR"
    bool flag = true;           // "FLAG"
    cvector<Pnt4> segments;     // "PNTS": (x0, y0, x1, y1) as x, y, z, w
    cvector<int> ids;           // working ids; not written
    int divisions = 1;          // "NDIV"
    cvector<Pnt3> divPoints;    // after "NDIV"; z = 0

private:
    bool Read(CStreamBaseI& is, bool withSeparators, bool designForm);
};

// The trace records (the record itself is shared with the seam network). Readers never fail:
// unknown tags are passed over, "END!" or the end of the stream ends the record.
bool SaveV100(const _clineInformIn2D& t, CStreamBaseO& os);
bool LoadWY(_clineInformIn2D& t, CStreamBaseI& is, float version, CString name, bool withSeparators);
bool LoadV100(_clineInformIn2D& t, CStreamBaseI& is, float version, CString name);
bool Save(const _clineInformIn2D& t, CStreamBaseO& os);
bool Load(_clineInformIn2D& t, CStreamBaseI& is);
bool CheckMeshIds(const _clineInformIn2D& t, const ZBaseMesh& mesh);

// Points fixed on a piece; the three lists run in parallel.
struct _FacePointInfo {
    // Design form "FFID " ... "ENDF" "\n"; older form without 2D points. Readers: true at "ENDF" or
    // the end of the stream, false at a tag they do not know.
    bool SaveV100(CStreamBaseO& os) const;
    bool LoadWY(CStreamBaseI& is, float version, CString name, bool withSeparators);
    bool Save(CStreamBaseO& os) const;
    bool Load(CStreamBaseI& is);
    bool CheckMeshIds(const ZBaseMesh& mesh) const;

    cvector<int> faceIds;   // "FFID"
    cvector<Pnt3> bary;     // "BARY"
    cvector<Pnt3> pts2D;    // "FP2D"
    bool has2D = false;     // set by reading "FP2D"
};

}  // namespace qorb
