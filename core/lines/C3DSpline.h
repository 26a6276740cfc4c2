#pragma once
// A smooth curve drawn on the surface of the model mesh: the base library's spline through control
// points placed on faces, with the face under each control point, a sampled path whose points each lie
// inside one face, and the cut lines it generates (one per segment between consecutive control points).
//
// The curve itself is the CSpline base (mode 1 open, 4 closed); everything else ties it to the mesh.
// Note: GetLength, GetPointByLength and the records hide the base spline's members of the same names;
// those of this class measure the spline's cut lines and write the whole surface spline. Call
// CSpline::GetLength for the curve length up to a control point.
#include <cstdint>

#include "core/lines/C3DLine.h"
#include "core/lines/IdPositions.h"
#include "platform/CString.h"
#include "qorb/Pnt.h"
#include "qorb/Spline.h"
#include "qorb/cvector.h"

namespace qorb {

class ZBaseMesh;
class CSeamLine;
class CStreamBaseO;
class CStreamBaseI;

constexpr std::uint32_t kClassId3DSpline = 0xC13F5697u;

// A base spline with a mode word saying which part of a split spline it is; the seam-boundary splines of
// a piece are of this kind. It keeps the base spline's class id, CreateMe and virtual assignment.
class ExSpline : public CSpline {
public:
    enum : std::uint32_t { kSingle = 0, kMultiFront = 1, kMultiMid = 2, kMultiBack = 3 };

    ExSpline() = default;
    explicit ExSpline(const CSpline& s) : CSpline(s) {}
    ExSpline(const CSpline& s, std::uint32_t mode) : CSpline(s), m_nExMode(mode) {}
    ExSpline(const ExSpline&) = default;
    ExSpline& operator=(const ExSpline&) = default;
    ~ExSpline() override = default;
    using CSpline::operator=;

    std::uint32_t GetExSpMode() const { return m_nExMode; }
    bool IsSingle() const { return m_nExMode == kSingle; }
    bool IsMultiFront() const { return m_nExMode == kMultiFront; }
    bool IsMultiMid() const { return m_nExMode == kMultiMid; }
    bool IsMultiBack() const { return m_nExMode == kMultiBack; }

private:
    std::uint32_t m_nExMode = kSingle;
};

class C3DSpline : public CSpline {
public:
    C3DSpline();
    // Control points from pts (closed when close is set and the ends meet, see Generate3DSpline);
    // faces become the control faces, the last one dropped when the spline closed.
    C3DSpline(const cvector<Pnt3>& pts, const cvector<int>& faces, int layer, bool close);
    C3DSpline(const CSpline& spl, const cvector<int>& clineIds, const cvector<int>& faces, int layer);
    C3DSpline(const CSpline& spl, const cvector<int>& faces, int layer);
    // Copies the curve, the cut lines and ids, the control faces and barycentrics, layer, id, length,
    // flags, marks and the division settings; the sampled path and working lists start empty.
    C3DSpline(const C3DSpline& o);
    // Every field.
    C3DSpline& operator=(const C3DSpline& o);
    ~C3DSpline() override;

    std::uint32_t ClassID() const override { return kClassId3DSpline; }
    // A copy made through the virtual assignment: id -1 and no sampled path.
    CGeoEntity* CreateMe() const override;
    // Nothing unless o is another surface spline; then as the copy constructor, except that the id
    // stays -1 and the segment point counts are copied.
    CGeoEntity& operator=(const CGeoEntity& o) override;

    void Clear();
    // Rebuilds the curve from pts, open; closed (the last point dropped) when close is set, there are
    // at least 4 points and the first and last are less than 0.001 apart. Control faces are untouched.
    void Generate3DSpline(const cvector<Pnt3>& pts, bool close);

    // ---- accessors ----
    CSpline& GetBaseSpline() { return *this; }
    const CSpline& GetBaseSpline() const { return *this; }
    int GetLayerIndex() const { return m_nLayer; }
    void SetLayerIndex(int layer) { m_nLayer = layer; }
    int GetID() const { return m_nId; }
    void SetID(int id) { m_nId = id; }
    bool IsDartSpl() const { return m_bDart; }
    void SetDartFlag(bool f) { m_bDart = f; }
    // A surface spline on the feature-and-boundary layer.
    bool IsFeatureLine() const { return m_nLayer == -1; }
    bool IsCuttingPlaneMethod() const { return m_bCuttingPlane; }
    void SetCuttingPlaneMethod() { m_bCuttingPlane = true; }

    int GetCtrlFaceCount() const { return int(m_CtrlFaces.size()); }
    int GetCtrlFaceIdx(int k) const;
    void SetCtrlFaceIdx(int k, int face);
    int GetCLineSize() const { return int(m_ClineIds.size()); }
    int GetCLineId(int k) const;
    // Position of id among the cut-line ids, -1 when absent.
    int GetClineIdBySplId(int id) const;
    bool IsClineInSplArray(int id) const { return GetClineIdBySplId(id) != -1; }
    void SetClineIdOf3DSpline(const cvector<int>& ids) {
        m_ClineIds = ids;
        m_clineIdPositions.Touch();
    }
    // Writers of m_ClineIds other than the members say so here, or the look-ups answer from the old list.
    void MarkClineIdsChanged() { m_clineIdPositions.Touch(); }
    // Samples for drawing segment k at the given step length.
    int GetSegNumOf3DSpl(int k, double step) const;

    // ---- lengths over the spline's own cut lines ----
    double GetLength();
    double GetLength(int k) const;
    bool GetPointByLength(double s, Pnt3& p) const;
    bool GetCtrlPtsAndFaceIdUsingLength(double s, Pnt3& p, int& face) const;
    // Division points at equal lengths from the division count.
    void ComputeEvenDividedPoints();
    // The most equal parts a spline is divided into; a record asking more is damaged.
    static constexpr int kMaxDivCount = 100000;

    // ---- records ----
    // Readers replace what their form holds; counts are checked against the stream, the division count
    // against kMaxDivCount (IOException). They return false only when the base spline's own record is
    // damaged.
    bool SaveV100(CStreamBaseO& out) const;
    bool LoadWY(CStreamBaseI& in, float version, CString fileName, bool withSeparators);
    bool LoadV100(CStreamBaseI& in, float version, CString fileName);
    bool LoadV100_single(CStreamBaseI&, float, CString) { return true; }
    // Older form and templates: no separators in binary mode; a blank after each value in text mode
    // (without it the values would run together).
    bool Save(CStreamBaseO& out) const;
    bool Load(CStreamBaseI& in);
    bool SaveSplTp(CStreamBaseO& out) const;
    bool LoadSplTp(CStreamBaseI& in);
    bool LoadForTp_B(CStreamBaseI& in);

    // ---- sampling and cut-line generation ----
    // Direction mode: 0 along the mean face normal, 1 and 3 with its y or x component removed, 2 as 0
    // without the last segment of an open spline.
    bool GenerateCtrlFacesAndCtrlPtsOf3DSplClines(const ZBaseMesh& mesh, int dirMode);
    bool CreateCtrlFacesAndCtrlPtsOf3DSplClines(const ZBaseMesh& mesh, int first, int end);
    bool GenerateClinesByCtrlPtsAndCtrlFaces(const ZBaseMesh& mesh, CSeamLine& net, cvector<C3DLine>& out,
                                             bool dart);
    bool GenerateClinesByCtrlPtsAndCtrlFaces2(const ZBaseMesh& mesh, CSeamLine& net, cvector<C3DLine>& out,
                                              bool dart);
    void ComputerBarycenterInfoOfSpl(const ZBaseMesh& mesh);
    void ComputerBarycenterCoor(const ZBaseMesh& mesh);
    void RecalPtsFromBaryInfo(const ZBaseMesh& mesh);
    void RecomputeCtrlPtsByBarycenter(const ZBaseMesh& mesh);

    // ---- drawing and editing (an OpenGL context must be current for the drawing members) ----
    void Render(const ZBaseMesh& mesh, const Pnt3& eye, double lineOffset, bool extended, bool showCpts,
                bool showLines, double radius, float lineWidth, int side, double offset);
    void Render(const ZBaseMesh& mesh, const Pnt3& eye, bool showCpts, bool showLines, double radius,
                float lineWidth, double offset);
    bool Draw(const ZBaseMesh& mesh, const Pnt3& eye, bool computeLength, double& length, bool showCpts,
              int selected, float pointSize);
    bool Draw(const ZBaseMesh& mesh, const Pnt3& eye, bool computeLength, bool showCpts, int dirMode,
              float pointSize);
    bool GetSubDrawing3DSplinePts(const ZBaseMesh& mesh, const Pnt3& eye, int first, int count, double& length,
                                  C3DLine& segLine, cvector<Pnt3>& drawPts) const;
    bool GetDrawing3DSplinePts(const ZBaseMesh& mesh, const Pnt3& eye, cvector<cvector<Pnt3>>& drawPts,
                               const cvector<cvector<Pnt3>>& cachedPts, cvector<C3DLine>& segLines,
                               const cvector<C3DLine>& cachedLines, cvector<double>& segLengths,
                               const cvector<double>& cachedLengths) const;
    bool Recreate3DSplAfterAddLastCpt(const ZBaseMesh& mesh, const Pnt3& eye, cvector<Pnt3> newPts,
                                      cvector<int> newFaces, cvector<cvector<Pnt3>>& drawPts,
                                      cvector<C3DLine>& segLines, cvector<double>& segLengths);
    bool DelLastCptAndReCreate(const ZBaseMesh& mesh, const Pnt3& eye, cvector<cvector<Pnt3>>& drawPts,
                               cvector<C3DLine>& segLines, cvector<double>& segLengths);
    bool MergeTwo3DSplinePt(const C3DSpline& a, const C3DSpline& b);
    // Crossing checks of the path in the x-y plane; pairs of parallel pieces are passed over.
    bool CheckSelfIntersectionAndIntersectWithDart(const CSeamLine& net, const ZBaseMesh& mesh) const;
    bool CheckSelfIntersectionAndIntersectWithDartMoreThanOnce(const CSeamLine& net, const ZBaseMesh& mesh,
                                                               bool check) const;
    bool CheckSelfIntersectionAndIntersectWithDartWhenDraw(const CSeamLine& net, const ZBaseMesh& mesh,
                                                           const C3DSpline& other) const;
    bool CheckSelfIntersectionAndIntersectWithDartWhenModify(const CSeamLine& net, const ZBaseMesh& mesh) const;

    // ---- fields, after the base spline ----
    cvector<int> m_CtrlFaces;        // face of each control point ("FACE")
    cvector<Pnt3> m_CtrlBary;        // stored barycentrics of the control points ("CUVW")
    cvector<Pnt3> m_PathPts;         // the sampled path, each point inside one face
    cvector<int> m_PathFaces;        // face of each path point
    cvector<int> m_SegPtCounts;      // per segment: path points after the segment's first one
    cvector<int> m_ClineIds;         // network ids of the generated cut lines ("LNID")
    cvector<C3DLine> m_Clines;       // own copies of the cut lines, one per segment
    bool m_bDart = false;
    bool m_bCuttingPlane = false;
    cvector<Pnt3> m_WorkBary;        // control-point barycentrics from the current mesh
    int m_nPickedCtrlPt = -1;        // the control point a pick chose last; not saved
    cvector<int> m_CtrlMarks;        // one -1 per control point
    int m_nAux2 = -1;
    int m_nDivCount = 1;
    cvector<Pnt3> m_DivPts;
    int m_nLayer = -1;
    int m_nId = -1;
    double m_dLength = 0;
    cvector<Pnt3> m_StepPts;         // scratch of the segment being sampled
    cvector<int> m_StepFaces;
    Pnt3 m_Drift;                    // last sampled curve point minus its surface point

private:
    CIdPositions m_clineIdPositions;  // line id -> position in m_ClineIds
    friend class C3DSplineProbe;  // lets the tests place single steps
    bool GetCtrlPtAndFaceIdOnMesh(const ZBaseMesh& mesh, int n, int seg, int step, const Pnt3& dir,
                                  double tension);
    bool SampleSegment(const ZBaseMesh& mesh, int seg, const Pnt3& dir, double tension, double edgeLen);
    void ClearPath();
    bool GenerateClines(const ZBaseMesh& mesh, CSeamLine* net, cvector<C3DLine>& out, bool dart,
                        bool ownEnds) const;
};

}  // namespace qorb
