#pragma once
// Element records of the triangle mesh and the working records kept beside it by the flattening and
// piece code. All refer to other elements by index into the arrays of their mesh; -1 means none.
// A face lists its corners counter-clockwise seen from the side its normal points to; edge reference i
// joins corner i to corner i+1 and adjacent face i lies across it.
#include "platform/CString.h"
#include "qorb/Color.h"
#include "qorb/Math.h"
#include "qorb/cvector.h"

#include <cstdint>

namespace qorb {

class ZVert {
public:
    ZVert() = default;
    ZVert(const ZVert&) = default;             // the adjacency lists are deep copies
    ZVert& operator=(const ZVert&) = default;
    ZVert(ZVert&&) noexcept = default;
    ZVert& operator=(ZVert&&) noexcept = default;

    Pnt3& Co3d() { return m_co3d; }
    const Pnt3& Co3d() const { return m_co3d; }
    Pnt3& Co2d() { return m_co2d; }
    const Pnt3& Co2d() const { return m_co2d; }
    Pnt3& Normal() { return m_normal; }
    const Pnt3& Normal() const { return m_normal; }
    Pnt2& UV() { return m_uv; }
    const Pnt2& UV() const { return m_uv; }

    CfColor& Color() { return m_color; }
    const CfColor& Color() const { return m_color; }
    CfColor& CurvatureColor() { return m_color; }
    const CfColor& CurvatureColor() const { return m_color; }
    CfColor& DeformationColor() { return m_color; }
    const CfColor& DeformationColor() const { return m_color; }

    double& GetCurvature() { return m_curvature; }
    const double& GetCurvature() const { return m_curvature; }
    double& GetGaussCurvature() { return m_curvature; }
    const double& GetGaussCurvature() const { return m_curvature; }
    double& GetDeformation() { return m_curvature; }
    const double& GetDeformation() const { return m_curvature; }

    bool& IsOnBoundary() { return m_onBoundary; }
    const bool& IsOnBoundary() const { return m_onBoundary; }

    cvector<int>& AdjE() { return m_adjE; }
    const cvector<int>& AdjE() const { return m_adjE; }
    int& AdjE(int i) { return m_adjE[i]; }
    const int& AdjE(int i) const { return m_adjE[i]; }
    cvector<int>& AdjF() { return m_adjF; }
    const cvector<int>& AdjF() const { return m_adjF; }
    int& AdjF(int i) { return m_adjF[i]; }
    const int& AdjF(int i) const { return m_adjF[i]; }
    int GetAdjESize() const { return int(m_adjE.size()); }
    int GetAdjFSize() const { return int(m_adjF.size()); }

    void AddAdjE(int id) { m_adjE.push_back(id); }
    void AddAdjF(int id) { m_adjF.push_back(id); }
    void DelAdjE(int id) { DelFirst(m_adjE, id); }
    void DelAdjF(int id) { DelFirst(m_adjF, id); }
    void SetAdjESize(int n) { m_adjE.resize(n < 0 ? 0u : unsigned(n)); }
    void SetAdjFSize(int n) { m_adjF.resize(n < 0 ? 0u : unsigned(n)); }
    void AdjEClear() { m_adjE.clear(); }
    void AdjFClear() { m_adjF.clear(); }
    // Both lists empty, each with storage for exactly 8 entries.
    void FastInit() {
        m_adjE.clear();
        m_adjF.clear();
        m_adjE.reserve(8);
        m_adjF.reserve(8);
    }

    // Members without accessors of their own in the original; the piece code reads them directly.
    int32_t parentFaceId = -1;   // face of the model mesh this piece vertex lies on ("PFID")
    Pnt3 parentBary;             // position within that face ("PUVW")
    int32_t deleted = 0;         // 1: removed by ReorganizeMesh; smoothing skips non-zero
    double reserve[3] = {0, 0, 0};
    int32_t sourceIndex = 0;     // per-vertex form of the older "MFIN" list
    Pnt3 mapUVW;                 // "MUVW" mapping coordinate

private:
    static void DelFirst(cvector<int>& list, int id) {
        for (unsigned i = 0; i < list.size(); ++i) {
            if (list[int(i)] == id) {
                list.erase(list.begin() + i);
                return;
            }
        }
    }

    Pnt3 m_co3d;
    Pnt3 m_co2d;
    Pnt3 m_normal;
    Pnt2 m_uv;
    cvector<int> m_adjE;
    cvector<int> m_adjF;
    CfColor m_color{0, 0, 0, 1};
    double m_curvature = 0;
    bool m_onBoundary = false;
};

class ZEdge {
public:
    void SetIndex(int a, int b) { m_v[0] = a; m_v[1] = b; }
    int GetIndex(int i) const { return m_v[i]; }
    int p(int i) const { return m_v[i]; }
    int& GetFIdx(int i) { return m_f[i]; }
    const int& GetFIdx(int i) const { return m_f[i]; }
    double& OriLen() { return m_oriLen; }
    const double& OriLen() const { return m_oriLen; }
    double& CurLen() { return m_curLen; }
    const double& CurLen() const { return m_curLen; }
    bool& GetVisible() { return m_visible; }
    const bool& GetVisible() const { return m_visible; }
    bool& IsBoundary() { return m_boundary; }
    const bool& IsBoundary() const { return m_boundary; }
    int GetAdjFCount() const { return (m_f[0] != -1 ? 1 : 0) + (m_f[1] != -1 ? 1 : 0); }

    // The end that is not v (vertex 0 when v is neither).
    int Other(int v) const { return m_v[0] == v ? m_v[1] : m_v[0]; }

    int32_t deleted = 0;

private:
    int32_t m_v[2] = {-1, -1};
    int32_t m_f[2] = {-1, -1};
    double m_oriLen = 0;
    double m_curLen = 0;
    bool m_visible = true;
    bool m_boundary = false;
};

class ZFace {
public:
    void SetVertex(int a, int b, int c) { m_c[0] = a; m_c[1] = b; m_c[2] = c; }
    void SetIndex(int a, int b, int c) { SetVertex(a, b, c); }
    int GetIndex(int i) const { return m_c[i]; }
    int p(int i) const { return m_c[i]; }
    int& Corner(int i) { return m_c[i]; }

    void SetEdgeRef(int a, int b, int c) { m_e[0] = a; m_e[1] = b; m_e[2] = c; }
    void SetEdgeRef(int i, int e) { m_e[i] = e; }
    int GetEdgeRef(int i) const { return m_e[i]; }
    void SetAdjacent(int a, int b, int c) { m_adj[0] = a; m_adj[1] = b; m_adj[2] = c; }
    void SetAdjacent(int i, int f) { m_adj[i] = f; }
    int GetAdjacent(int i) const { return m_adj[i]; }
    void FastInit() { SetEdgeRef(-1, -1, -1); SetAdjacent(-1, -1, -1); }

    // Position 0..2 of vertex v among the corners, -1 when v is not a corner.
    int CornerOf(int v) const { return m_c[0] == v ? 0 : m_c[1] == v ? 1 : m_c[2] == v ? 2 : -1; }

    double& Angle(int i) { return m_angle[i]; }
    const double& Angle(int i) const { return m_angle[i]; }
    double& GetOriAngle(int i) { return m_oriAngle[i]; }
    const double& GetOriAngle(int i) const { return m_oriAngle[i]; }
    Pnt3& Normal() { return m_normal; }
    const Pnt3& Normal() const { return m_normal; }
    int& NormIn2D() { return m_normIn2D; }
    const int& NormIn2D() const { return m_normIn2D; }
    double& GetAreaIn2D() { return m_area2D; }
    const double& GetAreaIn2D() const { return m_area2D; }
    double& GetOriArea() { return m_oriArea; }
    const double& GetOriArea() const { return m_oriArea; }
    int& GetMaterialID() { return m_material; }
    const int& GetMaterialID() const { return m_material; }
    bool& IsBoundary() { return m_boundary; }
    const bool& IsBoundary() const { return m_boundary; }
    int& GetSubMeshID() { return m_subMesh; }
    const int& GetSubMeshID() const { return m_subMesh; }
    CfColor& GetColor() { return m_color; }
    const CfColor& GetColor() const { return m_color; }
    bool& GetVisible() { return m_visible; }
    const bool& GetVisible() const { return m_visible; }
    bool IsInVisibleRegion(bool) const { return m_visible; }

    int32_t deleted = 0;
    int32_t sourceFaceId = -1;   // face of the mesh it was copied from ("MFIN")

private:
    int32_t m_c[3] = {-1, -1, -1};
    Pnt3 m_normal;
    int32_t m_e[3] = {-1, -1, -1};
    int32_t m_adj[3] = {-1, -1, -1};
    int32_t m_normIn2D = 0;
    double m_area2D = 0;
    double m_oriArea = 0;
    int32_t m_material = 0;
    double m_angle[3] = {0, 0, 0};
    double m_oriAngle[3] = {0, 0, 0};
    bool m_boundary = false;
    int32_t m_subMesh = -1;
    CfColor m_color{0, 0, 0, 1};
    bool m_visible = true;
};

// Working vertex of the flattening code.
struct ZVertX {
    Pnt3 Dis;
    Pnt3 Force;
    double GetTotalAngle = 0;
    Pnt3 SetCorrespondingVt;
    Pnt3 GetTempPos2d;
    bool ConstrainedFlag = false;
    bool FixedFlag = false;
    bool Visited = false;
    bool IsNewAdded = false;
    bool IsCorner = false;
    bool IsFeature = false;
    bool& IsFixed() { return FixedFlag; }
};

// Working edge of the flattening code.
struct ZEdgeEx {
    int32_t GetTriBandNO = 0;
    double GetCrossLen = 0;
    int32_t GetAdjPtIdx[2] = {-1, -1};
    bool IsVisitedFlag = false;
    bool IsNewAdded = false;
    bool IsFeature = false;
};

// Working face of the flattening code.
struct ZFaceEx {
    cvector<int> GetVList;
    double GetUnwrappingAngle[3] = {0, 0, 0};
    double GetExpectedAngle[3] = {0, 0, 0};
    double GetMapPara[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    int32_t GetRelatedPID[3] = {-1, -1, -1};
    int32_t GetTriBandNO = 0;
    bool Visited = false;
    bool IsDeleted = false;

    // Removes every entry equal to id; true when at least one was removed.
    bool RemoveFromVList(int id);
};

// Physical fabric parameters of a piece.
class CMaterial {
public:
    CString GetName() const { return m_name; }
    double GetWeight() const { return m_weight; }
    double GetThickness() const { return m_thickness; }
    double GetWeftCons() const { return m_weft; }
    double GetWarpCons() const { return m_warp; }
    double GetD45Cons() const { return m_d45; }
    double GetD135Cons() const { return m_d135; }
    double GetMaxDeformRatioWeft() const { return m_maxWeft; }
    double GetMaxDeformRatioWarp() const { return m_maxWarp; }
    double GetMaxDeformRatioDig() const { return m_maxDig; }
    bool GetMatProperty() const { return m_property; }
    void SetMatProperty(bool b) { m_property = b; }

    void SetMaterialPara(double weft, double warp, double maxWeft, double maxWarp, double maxDig) {
        m_weft = weft; m_warp = warp; m_maxWeft = maxWeft; m_maxWarp = maxWarp; m_maxDig = maxDig;
    }
    void SetMaterialParameters(double weft, double warp, double maxWeft, double maxWarp, double maxDig,
                               double d45, double d135, CString name, double weight, double thickness) {
        SetMaterialPara(weft, warp, maxWeft, maxWarp, maxDig);
        m_d45 = d45; m_d135 = d135; m_name = std::move(name); m_weight = weight; m_thickness = thickness;
    }

private:
    CString m_name;
    double m_weight = 0, m_thickness = 0, m_weft = 0, m_warp = 0, m_d45 = 0, m_d135 = 0;
    double m_maxWeft = 0, m_maxWarp = 0, m_maxDig = 0;
    bool m_property = false;
};

struct CVoxI {
    int32_t v[3];
    CVoxI() = default;  // unset, as the original
    CVoxI(int a, int b, int c) : v{a, b, c} {}
};

struct CSMesh {
    int32_t v[2];
};

struct CCtrlIntersectPt {
    Pnt3 pt;
    int32_t w[2];
};

struct CFlattenFace {
    int64_t reserved = 0;  // no operation uses it
    Pnt2 pt[3];
};

// Input and output record of the constrained triangulator, in the member order of the Triangle
// library. Copies are deep: each record owns its arrays, so either may be cleared or destroyed.
struct triangulateio {
    double* pointlist = nullptr;
    double* pointattributelist = nullptr;
    int* pointmarkerlist = nullptr;
    int numberofpoints = 0;
    int numberofpointattributes = 0;

    int* trianglelist = nullptr;
    double* triangleattributelist = nullptr;
    double* trianglearealist = nullptr;
    int* neighborlist = nullptr;
    int numberoftriangles = 0;
    int numberofcorners = 0;
    int numberoftriangleattributes = 0;

    int* segmentlist = nullptr;
    int* segmentmarkerlist = nullptr;
    int numberofsegments = 0;

    double* holelist = nullptr;
    int numberofholes = 0;

    double* regionlist = nullptr;
    int numberofregions = 0;

    int* edgelist = nullptr;
    int* edgemarkerlist = nullptr;
    double* normlist = nullptr;
    int numberofedges = 0;

    triangulateio() = default;
    triangulateio(const triangulateio& o) { *this = o; }
    triangulateio& operator=(const triangulateio& o);
    ~triangulateio() { clear(); }

    // Releases every array and sets every count to 0.
    void clear();
};

} // namespace qorb
