#pragma once
// Small records drawn on a mesh piece besides its lines: marks, notches on the pattern and on the 3D
// piece, rows of button holes. Plain values; the piece keeps them in lists and writes them.
#include "core/lines/C3DLine.h"
#include "platform/CString.h"
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

namespace qorb {

class ZBaseMesh;
class CStreamBaseO;
class CStreamBaseI;

// A mark on a piece.
class CMarkPoint {
public:
    // Design form "TYPE " ... "EEND" "\n". LoadWY: true at "EEND"; false at the end of the stream or
    // at a tag it does not know (fields read so far stay).
    bool SaveV100(CStreamBaseO& os) const;
    bool LoadWY(CStreamBaseI& is, float version, CString name, bool withSeparators);
    // Older form: no blanks, no separators, no 2D base point; "EEND" ends it without a line end.
    bool Save(CStreamBaseO& os) const;
    bool Load(CStreamBaseI& is);
    // Marks of kind 1 from older files: control point 7 (and 5) taken from 4 (and 2) when the
    // barycentric of control point 7 does not sum to 1 within 0.1.
    void RepairOlderMark();
    bool CheckMeshIds(const ZBaseMesh& mesh) const;

    int kind = 2;                                  // "TYPE"
    double size = 1.0;                             // "SIZE"
    Pnt3 ctrlPts[9];                               // "CTLP"
    Pnt3 ctrlBary[9];                              // "CBAR"
    int face = -1;                                 // "FCID"
    Pnt3 bary;                                     // "BARY"
    Pnt3 basePt2D{-10000, -10000, -10000};         // "BSPT"; this value: not computed yet
    bool show2D = false;                           // "FG2D"
    bool show3D = false;                           // "FG3D"
    int number = 0;                                // 1-based place in the piece's list; not written
};

// A notch drawn on the flattened pattern. The notch and line-edit tools name its fields m_Kind =
// shape, m_Size = length, m_LineIdx = lineIndex, m_Ratio = lineParam (a fraction of the line's
// length), m_Id = firstId, m_Side = secondId (1: a triangle on the other side), m_Pts = pts.
class CNotch2D {
public:
    // "2DNH " ... "ENDN" "\n". The reader never fails: unknown tags are passed over.
    bool SaveV100(CStreamBaseO& os) const;
    bool LoadWY(CStreamBaseI& is, float version, CString name, bool withSeparators);

    int shape = 1;         // 0 filled triangle, 1 one slit, 2 two slits
    double length = 10.0;  // slit length
    int lineIndex = 0;     // the piece's 2D line that holds the notch
    double lineParam = 0;  // its parameter on that line
    int firstId = -1;
    int secondId = -1;
    Pnt3 pts[3];
};

// A row of equal button holes on the pattern.
struct _ButtonHole {
    // "HOLE " ... "END!" "\n". The reader never fails: unknown tags are passed over.
    bool SaveV100(CStreamBaseO& os) const;
    bool LoadWY(CStreamBaseI& is, float version, CString name, bool withSeparators);
    // The first hole's three segments as six points (the hole, the bar across its start, the bar
    // across its end), turned about the position by the angle; each further hole lies one step on.
    void FirstHolePoints(Pnt3 pts[6]) const;
    // How many holes a drawing shows: the count, none below 1 and at most kMaxDrawnHoles (a count
    // read from a file is not bounded by the dialog's range).
    int DrawnCount() const { return count < 1 ? 0 : count > kMaxDrawnHoles ? kMaxDrawnHoles : count; }
    static constexpr int kMaxDrawnHoles = 10000;

    int kind = 0;
    int count = 0;
    Pnt3 step;        // from one hole to the next
    Pnt3 position;    // of the first hole
    float angle = 0;  // degrees
    float holeLength = 0;
    float holeOffset = 0;
    float value3 = 0;
    float value4 = 0;
    float holeWidth = 0;
    float value6 = 0;
    float value7 = 0;
};

// A notch on the 3D piece along a cut line. The notch and line-edit tools name its fields m_FaceIds =
// faces, m_Uvw = uvw, m_Bary = bary, m_Pts2D = pts2D, m_ClineId = clineId, m_LineIdx = id2D,
// m_Ratio = ratio, m_MarkId = markId, m_GroupId = groupId, m_Type = shape, m_Lines = lines,
// m_LineBarys = lineBarys, m_LineFaceIds = lineFaceIds.
class CNotch3D {
public:
    // Design form "FIDS " ... "END!" "\n"; the lines in their own design form. Readers never fail:
    // unknown tags are passed over and the end of the stream ends the record.
    bool SaveV100(CStreamBaseO& os) const;
    bool LoadWY(CStreamBaseI& is, float version, CString name, bool withSeparators);
    bool LoadV100(CStreamBaseI& is, float version, CString name);
    // Older form: no blanks, separators or group id; "END!" without a line end.
    bool Save(CStreamBaseO& os) const;
    bool Load(CStreamBaseI& is);
    bool CheckMeshIds(const ZBaseMesh& mesh) const;

    int faces[3] = {-1, -1, -1};  // "FIDS"; the notch is not drawn while one is negative
    Pnt3 uvw[3];                  // "UVWS"
    Pnt3 bary[3];                 // "BARY"
    Pnt3 pts2D[3];                // "VT2D"
    cvector<C3DLine> lines;       // "LINE"
    cvector<cvector<Pnt3>> lineBarys;  // per line: the weights of its points in their faces; not written
    cvector<cvector<int>> lineFaceIds; // per line: the faces of its points; not written
    int clineId = 0;              // "CLID"
    int spareInt = 0;             // not written
    int id2D = 0;                 // "ID2D"
    double ratio = 0;             // "RATO"
    int markId = -1;              // "MKID"
    int groupId = -1;             // "GPID"
    int shape = 0;                // "TYPE"
    double length = 10.0;         // not written
    cvector<cvector<int>> traces1;  // working data of the notch tools; not written
    cvector<cvector<int>> traces2;
    bool flag = false;

private:
    bool Read(CStreamBaseI& is, float version, CString name, bool withSeparators, int form);
};

}  // namespace qorb
