#pragma once
// A direction arrow (grain line) of a mesh piece: a trunk on the surface between two picked points or
// along the piece boundary, up to two head branches, and the arrow as segments in the flattened
// pattern. Parts: 0 trunk, 1 first branch, 2 second branch, 3 spare.
#include "platform/CString.h"
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

namespace qorb {

class ZBaseMesh;
class CStreamBaseO;
class CStreamBaseI;

class CGline {
public:
    // Kind codes.
    enum { kNone = -1, kInner = 0, kBoundary = 1, kBoundVertical = 2, kInnerVertical = 3 };

    CGline() { Clear(); }
    CGline(const CGline&) = default;
    CGline& operator=(const CGline&) = default;
    virtual ~CGline() = default;

    // Back to "no arrow"; end points, end barycentrics, plane normal, part barycentrics, part edges
    // and the trunk method stay.
    void Clear();

    void SetInnerArrow() { kind = kInner; }
    void SetBoundaryArrow() { kind = kBoundary; }
    void SetBoundVerticalArrow() { kind = kBoundVertical; }
    void SetInnerVerticalArrow() { kind = kInnerVertical; }
    void SetType(int k) { kind = k; }
    int GetType() const { return kind; }
    bool IsInnerArrow() const { return kind == kInner; }
    bool IsBoundaryArrow() const { return kind == kBoundary; }
    bool IsVerticalArrow() const { return kind == kBoundVertical || kind == kInnerVertical; }

    // ---- records ----
    // Design-file form "ENDV " ... "AEND" "\n". The readers empty the part points and faces, the 2D
    // segments and the boundary vertices first; they fail on a negative version, on a tag that is
    // none of the record's and on the end of the stream before "AEND" (which also marks the stream
    // damaged). A damaged count or an id below -1 raises IOException. A record without "DTPE" leaves
    // an unset trunk method as 1.
    bool SaveV100(CStreamBaseO& os) const;
    bool LoadWY(CStreamBaseI& is, float version, CString name, bool withSeparators);
    bool LoadV100(CStreamBaseI& is, float version, CString name);
    // Reads nothing: empties what the readers empty (version not negative) and returns false.
    bool LoadV100_single(CStreamBaseI& is, float version, CString name);
    // Older form: the same groups without blanks or separators.
    bool Save(CStreamBaseO& os) const;
    bool Load(CStreamBaseI& is);

    // False when a face or vertex id names no element of mesh (-1, none, is allowed).
    bool CheckMeshIds(const ZBaseMesh& mesh) const;

    // ---- construction on the surface of a piece's mesh; each returns true on success. A failure
    // may leave end points, end faces, trunk method and plane normal set: callers discard the record.
    // Trunk between pts[0] and pts[1] (faces[0], faces[1]): method 0 geodesic path, 1 plane section;
    // then both branches. Kind 0.
    bool CreateInnerArrowBy2Pts(ZBaseMesh* piece, const Pnt3& viewDir, const Pnt3* pts, const int* faces,
                                int method);
    // Trunk along the boundary from near pts[0] to near pts[1]; pts[1] and faces[1] may move onto the
    // boundary. Kind 1.
    bool CreateBoundaryArrowTrunck(ZBaseMesh* piece, Pnt3* pts, int* faces);
    // Branches from the pairs (0, 1) and (2, 3) of four points; true when at least one was made.
    bool CreateArrowBranch(ZBaseMesh* piece, const Pnt3& viewDir, const Pnt3* pts, const int* faces);
    // A trunk of the given length from start, shortened in steps of a fifth until a section fits;
    // usedLength gets the length that worked. Kind 0.
    bool CreateInsideArrow(ZBaseMesh* piece, const Pnt3& normal, const Pnt3& dir, double length,
                           const Pnt3& start, int startFace, double& usedLength);
    // Branches at the tip of a boundary trunk.
    bool CreateBoundaryArrowBranch(ZBaseMesh* piece);
    // Four parts from the segments (0,1), (1,2), (2,3), (3,1) of four points. Kind 0.
    bool CreateInsideArrow(ZBaseMesh* piece, const Pnt3& viewDir, const Pnt3* pts, const int* faces);

    // ---- fields, in the record's order ----
    Pnt3 endPts[4];             // "ENDV": trunk start, trunk end, ends of branch 1 and 2
    int endFaces[4];            // "ENDF"
    double branchLength;        // "LENG"
    Pnt3 endBary[2];            // "BARY": trunk start and end in end faces 0 and 1
    Pnt3 planeNormal;           // "NORM"
    cvector<Pnt3> partPts[4];   // "VAR0".."VAR3"
    cvector<int> partFaces[4];  // "FAR0".."FAR3"
    cvector<Pnt3> partBary[4];  // "BAR0".."BAR3"
    cvector<int> partEdges[4];  // not written
    cvector<Pnt3> seg2D;        // "VT2D": two points per segment in the flattened pattern
    cvector<int> boundVerts;    // "BVID": vertices walked by a boundary trunk
    int kind;                   // "TYPE"
    int trunkMethod = -1;       // "DTPE": 0 geodesic, 1 plane section, -1 unset
    int headPlacement;          // "RDTP": 0 at the trunk end, 1 at its start, 2 at both
    bool spareFlag;             // "FOMF"
    int spareLineIds[2];        // "CLID"
    int spareFaceIds[2];        // "AFID"
    Pnt3 spareBary[2];          // "AUVW"

private:
    void EmptyReadLists();
    bool Read(CStreamBaseI& is, bool withSeparators, bool designForm);
    void ComputePartBary(const ZBaseMesh& mesh, int first, int last);
};

}  // namespace qorb
