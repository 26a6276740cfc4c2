#pragma once
// One cut line on the surface of a triangle mesh: start control point, the points where it crosses
// mesh edges, end control point, with the faces of every stretch, barycentric coordinates so it can
// follow a deformed mesh, the crossings of other lines, and its type, layer and ids.
//
// A value class: copies are deep (every list is a qorb::cvector of plain values).
#include "core/mesh/ZElements.h"
#include "platform/CString.h"
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

namespace qorb {

class ZBaseMesh;
class CStreamBaseO;
class CStreamBaseI;

// One straight stretch of a line, attached for partial display.
struct _LineSegment {
    Pnt3 start;
    Pnt3 end;
    int face = -1;
};

// One crossing along a line: the point, the ids of the lines crossing there and the face holding it.
struct CInterSectInfoOfCline {
    Pnt3 pt;
    cvector<int> clineIds;
    int faceId = -1;
};

// One piece of a line between two consecutive crossing records.
struct _SubClineInfo {
    Pnt3 cpt[2];
    int cf[2] = {-1, -1};
    cvector<int> edges;
    cvector<Pnt3> ipts;
    cvector<int> ifs;  // the faces strictly between the start face and the end face
    cvector<int> spare1;
    cvector<int> spare2;
    bool spareFlag = false;
    int sourceType = -1;
    int id = -1;
    int fatherId = -1;
    int layer = -1;
    int type = -1;

    // Before each use: both faces -1, lists emptied, id, father id, layer and type -1.
    void Reset() {
        cf[0] = cf[1] = -1;
        edges.clear();
        ipts.clear();
        ifs.clear();
        spare1.clear();
        spare2.clear();
        id = fatherId = layer = type = -1;
    }
};

// The pieces of other cut lines inside one mesh face: entry k of the three lists is one piece, from
// segStarts[k] to segEnds[k], of the network line at index clineIdxs[k].
struct _InterInfo {
    int faceId = -1;
    cvector<int> clineIdxs;
    cvector<Pnt3> segStarts;
    cvector<Pnt3> segEnds;
};

class C3DLine {
public:
    // Type codes of `type`.
    enum {
        kNone = -1,
        kCuttingLine = 0,
        kDart = 1,
        kBoundary = 2,
        kSuper = 3,
        kInnerDart = 4,
        kFitSpline = 5,
        kCentral = 6,
        kBaseFeature = 7,
        kTuck = 8,
    };

    C3DLine();
    C3DLine(const C3DLine&) = default;
    C3DLine& operator=(const C3DLine&) = default;
    C3DLine(C3DLine&&) noexcept = default;
    C3DLine& operator=(C3DLine&&) noexcept = default;
    ~C3DLine() = default;

    // Back to the empty state, keeping control points and faces, their barycentrics, the crossing
    // records and sub-lines, measureLine, layer, id and norm.
    void ClearCline();
    void ClearInterInfo();

    // ---- type tests ----
    bool IsCuttingLine() const { return type == kCuttingLine; }
    bool IsDartSpl() const { return type == kDart; }
    bool IsClineDart() const { return type == kDart && sourceType == 0; }
    bool IsSplineDart() const { return type == kDart && sourceType == 5; }
    bool IsBoundary() const { return type == kBoundary; }
    bool IsSuper() const { return type == kSuper; }
    bool IsInnerDart() const { return type == kInnerDart; }
    bool IsFitSpline() const { return type == kFitSpline; }
    bool IsCentralLine() const { return type == kCentral; }
    bool IsBaseFeatureLine() const { return type == kCentral || type == kBaseFeature; }
    bool IsClineTuckType() const { return type == kTuck; }
    bool IsFeatureOrBoundaryLayer() const { return layer == -1; }

    // ---- accessors (indices must be valid) ----
    Pnt3& Getcpt(int i) { return cpt[i]; }
    const Pnt3& Getcpt(int i) const { return cpt[i]; }
    void Setcpt(const Pnt3& p, int i) { cpt[i] = p; }
    int& Getcf(int i) { return cf[i]; }
    const int& Getcf(int i) const { return cf[i]; }
    void Setcf(int face, int i) { cf[i] = face; }
    bool IsStartOrEndFace(int face) const { return face == cf[0] || face == cf[1]; }

    int& Getedges(int i) { return edges[i]; }
    const int& Getedges(int i) const { return edges[i]; }
    int GetedgesCount() const { return int(edges.size()); }
    void Setedges(int edge) { edges.push_back(edge); }
    void Clearedges() { edges.clear(); }
    void Deleteedge(int i);

    int GetiptCount() const { return int(ipts.size()); }
    Pnt3& GetOneIPt(int i) { return ipts[i]; }
    const Pnt3& GetOneIPt(int i) const { return ipts[i]; }
    void SetOneIPt(const Pnt3& p) { ipts.push_back(p); }
    void SetOneIPt(const Pnt3& p, int i) {
        if (i >= 0 && unsigned(i) < ipts.size()) ipts[i] = p;
    }
    void ClearIPts() { ipts.clear(); }
    void DelOneIPt(int i);

    int GetifsCount() const { return int(ifs.size()); }
    int& GetOneIF(int i) { return ifs[i]; }
    const int& GetOneIF(int i) const { return ifs[i]; }
    void SetOneIF(int face) { ifs.push_back(face); }
    void ClearAllIF() { ifs.clear(); }
    void Deleteifs(int i);

    int GetInterPtCount() const { return int(interp.size()); }
    Pnt3& GetInterPt(int i) { return interp[i]; }
    const Pnt3& GetInterPt(int i) const { return interp[i]; }
    void AddInterPt(const Pnt3& p) { interp.push_back(p); }
    void Clearinterp() { interp.clear(); }

    int GetOneInterClineIdCount() const { return int(interClineIds.size()); }
    int GetOneInterClineId(int i) const { return interClineIds[i]; }
    int& GetOneInterClineIdA(int i) { return interClineIds[i]; }
    void SetInterClineId(int id_) { interClineIds.push_back(id_); }
    void ClearInterClineId() { interClineIds.clear(); }

    int GetInterPinFId(int i) const { return interpInFIds[i]; }
    void Setinterpinfid(int face) { interpInFIds.push_back(face); }
    void Clearinterpinfid() { interpInFIds.clear(); }

    Pnt3& GetBaryCenterCoor(int i) { return baryCenterCoors[i]; }
    const Pnt3& GetBaryCenterCoor(int i) const { return baryCenterCoors[i]; }
    void SetBaryCenterCoor(int i, const Pnt3& c) { baryCenterCoors[i] = c; }
    void AddBaryCenterCoor(const Pnt3& c) { baryCenterCoors.push_back(c); }

    void AttachSegment(const cvector<_LineSegment>& segments) { lnSegments = segments; }
    void ClearLnSegment() { lnSegments.clear(); }
    void RemoveCtrlInterPtTmp() { ctrlInterPtTmp.clear(); }

    int GetId() const { return id; }
    void SetId(int v) { id = v; }
    int GetFatherId() const { return fatherId; }
    void SetFatherId(int v) { fatherId = v; }
    int GetType() const { return type; }
    void SetType(int v) { type = v; }
    int GetLayerIndex() const { return layer; }
    void SetLayerIndex(int v) { layer = v; }
    int GetMode() const { return mode; }
    void SetMode(int v) { mode = v; }
    Pnt3 GetNorm() const { return norm; }
    void SetNorm(const Pnt3& n) { norm = n; }
    bool IsSymLine() const { return symLine; }
    void SetSymLine(bool f) { symLine = f; }
    bool IsMeasureLine() const { return measureLine; }

    // ---- polyline queries ----
    bool IsInOneFace() const;
    Pnt3 GetCptNeighborVert(int i) const;
    bool GetEdgeInterPoint(Pnt3& p, int edge) const;
    int GetFaceInterEdge(const ZBaseMesh& mesh, int face) const;
    double GetLength() const;
    double GetLength(int k) const;
    bool GetPointByLength(double s, Pnt3& p) const;
    bool GetCtrlPtsAndFaceIdUsingLength(double s, Pnt3& p, int& face) const;

    // ---- barycentric bookkeeping ----
    void CalulateBaryCenterCoorOfPoints(const ZBaseMesh& mesh);
    void RecalPtsFromBaryInfo(const ZBaseMesh& mesh);
    void ComupteRelateInfo(const ZBaseMesh& mesh);
    void UpdateByRelatedInfo(const ZBaseMesh& mesh);

    // False when a face or edge id of the line names no element of mesh (-1 is allowed where a face
    // is unknown). Ids read from a file are checked against the mesh they belong to with this.
    bool CheckMeshIds(const ZBaseMesh& mesh) const;

    // ---- records ----
    // Readers: a negative version gives false. A record cut short before "CEND" gives true with the
    // fields read so far and marks the stream damaged; a damaged count or id raises IOException.
    bool SaveV100(CStreamBaseO& os) const;
    bool LoadWY(CStreamBaseI& is, float version, CString name, bool withSeparators);
    bool LoadV100(CStreamBaseI& is, float version, CString name);
    bool LoadV100_single(CStreamBaseI& is, float version, CString name);
    bool Save(CStreamBaseO& os) const;
    bool Load(CStreamBaseI& is);

    // ---- fields, in the record's order ----
    Pnt3 cpt[2];
    Pnt3 cptBary[2];
    int cf[2] = {-1, -1};
    cvector<int> edges;
    cvector<Pnt3> ipts;
    cvector<Pnt3> iptBary;
    cvector<int> ifs;  // ifs[k]: the face entered at edge point k
    cvector<Pnt3> interp;
    cvector<Pnt3> interpBary;  // never written to a file
    cvector<int> interClineIds;
    cvector<int> interpInFIds;
    cvector<int> spareIds1;
    cvector<int> spareIds2;
    cvector<CInterSectInfoOfCline> interSectInfos;
    cvector<_SubClineInfo> subClines;
    cvector<Pnt3> baryCenterCoors;
    int pickedEnd = -1;  // the end a pick chose last (0 start, 1 end); not saved
    bool cptOnCline[2] = {false, false};
    cvector<int> cptOnClineIds[2];
    cvector<double> cptOnClineRatios[2];
    int lpid = -1;
    int sourceType = -1;
    bool measureLine = false;
    int type = -1;
    bool symLine = false;
    cvector<int> spareList1;
    cvector<CCtrlIntersectPt> ctrlInterPtTmp;
    cvector<int> spareList2;
    cvector<int> spareList3;
    int layer = -1;
    int id = -1;
    int fatherId = -1;
    Pnt3 norm;
    cvector<_LineSegment> lnSegments;
    int mode = 0;

    // ---- straight lines by a plane walk over the faces (SeamStraightLines.cpp) ----
    // The end face and end point are overwritten with the exit face and point when the walk leaves
    // the mesh at an open boundary.
    bool CreateStraightLineOnModel(const Pnt3& viewDir, const ZBaseMesh* mesh, int startFace, Pnt3 startPt,
                                   int& endFace, Pnt3& endPt, const Pnt3& dirPt, const Pnt3& normal, int type,
                                   int layer);
    bool CreateStraightLineOutModel(const Pnt3& viewDir, const ZBaseMesh* mesh, int startFace, Pnt3 startPt,
                                    int& endFace, Pnt3& endPt, const Pnt3& normal, int type, int layer);

    // ---- plane section and geodesic path, joining and parts; crossings along the line; drawing and
    // picking (C3DLineGeodesic.cpp, C3DLineCrossings.cpp, C3DLineDraw.cpp). A null mesh gives false. ----
    // The shorter of the geodesic path and the plane section between the two points.
    bool GenerateShortestPathFor2Points(const ZBaseMesh* mesh, unsigned startFace, const Pnt3& start,
                                        unsigned endFace, const Pnt3& end, const Pnt3& normal, int type, int layer,
                                        bool measure);
    // The part between the two points of the mesh's section with the plane through start.
    bool Create(const ZBaseMesh* mesh, unsigned startFace, const Pnt3& start, unsigned endFace, const Pnt3& end,
                Pnt3 normal, int type, int layer);
    bool CreateCline2(const ZBaseMesh* mesh, unsigned startFace, const Pnt3& start, unsigned endFace,
                      const Pnt3& end, Pnt3 normal, int type, int layer);
    // whichEnd: -1 either end, 1 this line's end, 0 its start.
    bool Merge2Clines(const C3DLine& other, bool directOnly, int whichEnd);
    // Swaps the two ends and turns the edge lists round.
    void ReverseCline();
    bool GetSegmentsOfCline(cvector<_LineSegment>& out) const;
    bool GetFrontPartOfCLine(const Pnt3& p, int face, cvector<_LineSegment>& out) const;
    bool GetMiddlePartOfCLine(const Pnt3& p1, const Pnt3& p2, int f1, int f2, cvector<_LineSegment>& out) const;
    bool GetBackPartOfCLine(const Pnt3& p, int face, cvector<_LineSegment>& out) const;

    void SortInterPointsInfo();
    void DeleteIncorrectInterCLinesInfo();
    int GetCptNeighborInterIdx(int end) const;
    bool GetInterInfo(cvector<_InterInfo>& out) const;
    void ProcessIntersection(const ZBaseMesh* mesh);
    bool ObtainEdgesIndex(const ZBaseMesh* mesh, const cvector<bool>& flags, const cvector<int>& chain, int& first,
                          int& last) const;
    bool GetMappingVertAndFaceIdx(const Pnt3& p, Pnt3& out, int& face) const;
    bool GetPointRatioByPostion(const Pnt3& p, int face, double& ratio) const;

    // An OpenGL context must be current for the drawing members.
    void Draw(const ZBaseMesh* mesh, double unused) const;
    void Draw(const ZBaseMesh* mesh, const Pnt3& viewDir, double offset) const;
    void DrawOffByViewDir(const ZBaseMesh* mesh, const Pnt3& viewDir, double offset) const;
    void Draw(const ZBaseMesh* mesh, const Pnt3& viewDir, double level, int side, double offset) const;
    void DrawCpt(const ZBaseMesh* mesh, const Pnt3& viewDir, float size) const;
    void DrawCpt(const ZBaseMesh* mesh, const Pnt3& viewDir, unsigned long startColor, unsigned long endColor,
                 float size) const;
    // Receives the segments a drawing member would draw, each by its two (lifted) ends.
    struct SegmentSink {
        virtual void operator()(const Pnt3& a, const Pnt3& b) = 0;

    protected:
        ~SegmentSink() = default;
    };
    // The segments Draw(mesh, viewDir, offset) and Draw(mesh, unused) draw, for a caller that keeps them.
    void GetDrawSegments(const ZBaseMesh* mesh, const Pnt3& viewDir, double offset, SegmentSink& out) const;
    void GetDrawSegments(const ZBaseMesh* mesh, SegmentSink& out) const;
    bool IsPtIn(Pnt3 p, double tol) const;
    double GetMinDisFromPoint(const Pnt3& p) const;
    bool GetLengthByPoint(Pnt3 p, double& length) const;
    bool Equals(const C3DLine& other, double tol) const;
    bool CheckUpperOrLowerYValOfOneCLine(Pnt3& a, Pnt3& b, double level, int side) const;

private:
    void RearrangelInterInfo(const ZBaseMesh* mesh, cvector<CInterSectInfoOfCline>& records);
    void SetSubCline(const ZBaseMesh* mesh);
    // (The elaborated name declares qorb::CFaceInfoSort, which follows the class.)
    int GetInterPtsNumForOneFace(int face, const cvector<struct CFaceInfoSort>& list) const;
    void PartialSegments(const ZBaseMesh* mesh, const Pnt3& viewDir, double offset, SegmentSink& out) const;
    bool IsCptNeedDisplay(int i) const;
    void LiftedSegments(const ZBaseMesh* mesh, const Pnt3& viewDir, double offset, bool visibleTest,
                        SegmentSink& out) const;
    // ---- end of the section, crossing and drawing members ----
};

// A point with its face, for lists of points sorted by face.
struct CFaceInfoSort {
    int face = -1;
    Pnt3 pt;
};

}  // namespace qorb
