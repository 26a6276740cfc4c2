#pragma once
// A pencil line drawn on a mesh piece: the same points in the plane of the flattened pattern and on
// the 3D surface, with the face (and edge, -1 inside a face) of each surface point.
#include "platform/CString.h"
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

namespace qorb {

class ZBaseMesh;
class CStreamBaseO;
class CStreamBaseI;

class CFreehandLine {
public:
    CFreehandLine() = default;
    CFreehandLine(const CFreehandLine&) = default;
    CFreehandLine& operator=(const CFreehandLine&) = default;
    virtual ~CFreehandLine() = default;

    // Design-file form "PS2D " ... "END!" "\n". Readers: a tag that is none of the record's fails
    // (false, lists read so far kept); the end of the stream before "END!" is not an error (true, the stream marked damaged). A damaged
    // count or an id below -1 raises IOException. The 2D point copy is never written or read.
    bool SaveV100(CStreamBaseO& os) const;
    bool LoadWY(CStreamBaseI& is, float version, CString name, bool withSeparators);
    bool LoadV100(CStreamBaseI& is, float version, CString name);
    bool LoadV100_single(CStreamBaseI& is, float version, CString name);
    // Older form: the same tags without blanks or separators, points in the point's own form.
    bool Save(CStreamBaseO& os) const;
    bool Load(CStreamBaseI& is);

    // False when a face or edge id names no element of mesh (-1, none, is allowed).
    bool CheckMeshIds(const ZBaseMesh& mesh) const;

    cvector<Pnt3> pts2D;     // "PS2D"
    cvector<Pnt3> pts3D;     // "PS3D"
    cvector<int> faceIds;    // "FCID"
    cvector<int> edgeIds;    // "EGID"
    cvector<Pnt3> pts2DCopy; // filled by the views beside pts2D; copied, never saved
};

}  // namespace qorb
