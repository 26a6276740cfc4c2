#pragma once
// The design template: what is needed to lay the cut lines of one design on another model of the
// same mesh (a signature of the model mesh, one record per cut line tied to the mesh's faces and
// edges, dart flags, the pieces with their reference pieces, the fitting surface splines and the path
// of a text file). Value classes; the stream form has four-letter tags without blanks.
#include "core/lines/C3DSpline.h"
#include "core/piece/CToyMesh.h"
#include "qorb/Pnt.h"
#include "qorb/String.h"
#include "qorb/cvector.h"

namespace qorb {

class CStreamBaseI;
class CStreamBaseO;

// One cut line of a template.
class CCutlineInfo {
public:
    CCutlineInfo() = default;

    // Empties the faces, control-point coordinates and edges; the layer id becomes -1.
    void Clear();

    void SetLayerID(int id) { m_LayerId = id; }
    int GetLayerID() const { return m_LayerId; }
    void SetLineID(int id) { m_LineId = id; }
    int GetLineID() const { return m_LineId; }
    void SetNorm(Pnt3 n) { m_Normal = n; }
    Pnt3 GetNorm() const { return m_Normal; }
    void SetSymLine(bool sym) { m_bSymmetric = sym; }
    bool IsSymLine() const { return m_bSymmetric; }

    void AddFid(int f) { m_FaceIds.push_back(f); }
    void AddEdgeId(int e) { m_EdgeIds.push_back(e); }
    void AddBaryCenterCoor(const Pnt3& p) { m_CtrlPtCoords.push_back(p); }
    void SetFidArr(const cvector<int>& ids) { m_FaceIds = ids; }
    void SetEidArr(const cvector<int>& ids) { m_EdgeIds = ids; }
    void SetCtlPBaryCentCorrArr(const cvector<Pnt3>& pts) { m_CtrlPtCoords = pts; }
    // Null for an index out of range.
    int* GetFid(int i) { return i >= 0 && i < GetFSize() ? &m_FaceIds[i] : nullptr; }
    int* GetEid(int i) { return i >= 0 && i < GetESize() ? &m_EdgeIds[i] : nullptr; }
    Pnt3* GetBaryCenterCoor(int i) { return i >= 0 && i < GetCtlPSize() ? &m_CtrlPtCoords[i] : nullptr; }
    int GetFSize() const { return int(m_FaceIds.size()); }
    int GetESize() const { return int(m_EdgeIds.size()); }
    int GetCtlPSize() const { return int(m_CtrlPtCoords.size()); }

    // "LYID" ... "OKOK"; true.
    bool Save(CStreamBaseO& os) const;
    // True at "OKOK" and at the end of the stream (marked damaged when it comes before "OKOK"); an
    // unknown tag shows "读入数据失败!" and gives false, what was read so far kept. A count that
    // cannot fit in what remains raises IOException.
    bool Load(CStreamBaseI& is);

    bool m_bLeft = false;               // CFLG, first value
    bool m_bRight = false;              // CFLG, second value
    cvector<int> m_LeftIds;             // EPCL
    cvector<int> m_RightIds;            // EPCR
    cvector<float> m_LeftRatios;        // EPRL
    cvector<float> m_RightRatios;       // EPRR
    cvector<int> m_FaceIds;             // FIDA
    cvector<Pnt3> m_CtrlPtCoords;       // MUVW: barycentric coordinates of the control points
    cvector<int> m_EdgeIds;             // EIDA
    int m_Blid = 0;                     // BLID
    int m_LayerId = -1;                 // LYID
    int m_LineId = -1;                  // LNID
    bool m_bSymmetric = false;          // SYML
    Pnt3 m_Normal;                      // NORM
};

class Template {
public:
    // The piece lists always end with one empty slot, which the stream form never writes: the
    // pieces of a template are the first size - 1 entries.
    Template();
    Template(const Template&) = default;
    Template& operator=(const Template&) = default;
    virtual ~Template() = default;

    // Empties every list (the piece lists down to their empty slot), zeroes the signature and
    // empties the path.
    void Clear();

    void AddCutlineMessage(CCutlineInfo info) { m_Cutlines.push_back(info); }
    void SetCutLineMessage(const cvector<CCutlineInfo>& list) { m_Cutlines = list; }
    cvector<CCutlineInfo>& GetCutLineMessageArr() { return m_Cutlines; }
    // An empty record for an index out of range.
    CCutlineInfo GetCutLineMessage(int i) const;

    void AddDartFlag(int flag) { m_DartFlags.push_back(flag); }
    // 0 for an index out of range.
    int DartFlag(int i) const { return i >= 0 && i < int(m_DartFlags.size()) ? m_DartFlags[i] : 0; }

    int& GetESize() { return m_EdgeCount; }
    int& GetVSize() { return m_VertCount; }
    int& GetFSize() { return m_FaceCount; }
    int& GetVertIDSum() { return m_VertIdSum; }

    void SetTxtFilePath(String path) { m_TxtFilePath = path; }
    String GetTxtFilePath() const { return m_TxtFilePath; }

    // Pieces go in front of the empty slot.
    void AddMesh(CToyMesh mesh);
    void AddRefMesh(CToyMesh mesh);
    // A copy; an empty piece for an index out of range.
    CToyMesh GetMesh(int i) const;
    CToyMesh GetRefMesh(int i) const;
    cvector<CToyMesh>& GetExpMsArr() { return m_Meshes; }
    // Removes piece i from both lists; nothing for an index that is not a piece of both.
    void DeleteMesh(int i);

    void AddFitSpline(C3DSpline spl) { m_FitSplines.push_back(spl); }
    void SetFitSpline(const cvector<C3DSpline>& list) { m_FitSplines = list; }
    cvector<C3DSpline> GetFitSplineArr() const { return m_FitSplines; }
    // Null for an index out of range.
    C3DSpline* GetFitSpline(int i) { return i >= 0 && i < int(m_FitSplines.size()) ? &m_FitSplines[i] : nullptr; }

    // "VERS" ... "OKOK"; true.
    bool Save(CStreamBaseO& os) const;
    // True at "OKOK" and at the end of the stream (marked damaged when it comes before "OKOK");
    // "读入数据失败!" and false at a tag it does not know or a cut-line record that fails, what was
    // read so far kept. formB: the fit splines are in the older form B. Stream errors and counts that
    // cannot fit in what remains raise IOException.
    bool Load(CStreamBaseI& is, int unused1, int unused2, int unused3, bool formB);

    cvector<CCutlineInfo> m_Cutlines;   // CLMS
    cvector<int> m_DartFlags;           // DART
    int m_EdgeCount = 0;                // ESIZ
    int m_VertCount = 0;                // VSIZ
    int m_FaceCount = 0;                // FSIZ
    int m_VertIdSum = 0;                // IDSM
    String m_TxtFilePath;               // FPTH
    cvector<CToyMesh> m_Meshes;         // MESH
    cvector<CToyMesh> m_RefMeshes;      // RFMS
    cvector<C3DSpline> m_FitSplines;    // FTSP
};

}  // namespace qorb
