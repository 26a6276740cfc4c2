#pragma once
// The indexed triangle mesh: vertex, edge and face arrays, the adjacency that ties them together and
// cached measures with their valid flags. The model mesh and every mesh piece is one. The caches are
// not kept current automatically: an operation that moves vertices or changes faces leaves the flags
// as they are, and callers rebuild what they need. The geometry stamp is the exception: it changes
// whenever vertices or faces may have changed, so that caches built on the mesh (the pickers' box
// trees) know when to rebuild. Code writing vertex positions or face corners directly calls
// MarkGeometryChanged.
#include "core/mesh/ZElements.h"
#include "platform/CString.h"
#include "qorb/Math.h"
#include "qorb/cvector.h"

#include <cstdint>

namespace qorb {

// A value no other geometry state of any mesh has had: copies share it with their source (same
// geometry), while a moved-from mesh, now empty, gets a new one.
class GeometryStamp {
public:
    GeometryStamp() : m_value(Next()) {}
    GeometryStamp(const GeometryStamp&) = default;
    GeometryStamp& operator=(const GeometryStamp&) = default;
    GeometryStamp(GeometryStamp&& o) noexcept : m_value(o.m_value) { o.Renew(); }
    GeometryStamp& operator=(GeometryStamp&& o) noexcept {
        m_value = o.m_value;
        o.Renew();
        return *this;
    }
    void Renew() { m_value = Next(); }
    uint64_t Value() const { return m_value; }

private:
    static uint64_t Next();
    uint64_t m_value;
};

class CMesh;
class CStreamBaseO;
class CStreamBaseI;

class ZBaseMesh {
public:
    static constexpr uint32_t kClassID = 0xC36269E5u;

    ZBaseMesh();
    ZBaseMesh(const ZBaseMesh&) = default;
    ZBaseMesh& operator=(const ZBaseMesh&) = default;
    ZBaseMesh(ZBaseMesh&&) noexcept = default;
    ZBaseMesh& operator=(ZBaseMesh&&) noexcept = default;
    ~ZBaseMesh() = default;

    uint32_t ClassID() const { return kClassID; }
    // Copies this mesh into target.
    void CopyMesh(ZBaseMesh& target) const { target = *this; }
    // Releases all elements and the four topology and measure flags; every other member stays.
    void clear();

    // ---- access (no id is validated) ----
    int GetVSize() const { return int(m_vertices.size()); }
    int GetESize() const { return int(m_edges.size()); }
    int GetFSize() const { return int(m_faces.size()); }
    bool HasFace(int f) const { return f >= 0 && f < GetFSize(); }
    ZVert& GetV(int i) { return m_vertices[i]; }
    const ZVert& GetV(int i) const { return m_vertices[i]; }
    ZEdge& GetE(int i) { return m_edges[i]; }
    const ZEdge& GetE(int i) const { return m_edges[i]; }
    ZFace& GetF(int i) { return m_faces[i]; }
    const ZFace& GetF(int i) const { return m_faces[i]; }
    void SetVSize(int n) {
        m_vertices.resize(n < 0 ? 0u : unsigned(n));
        MarkGeometryChanged();
    }
    void SetESize(int n) { m_edges.resize(n < 0 ? 0u : unsigned(n)); }
    void SetFSize(int n) {
        m_faces.resize(n < 0 ? 0u : unsigned(n));
        MarkGeometryChanged();
    }
    void SetV(ZVert v) {
        m_vertices.push_back(v);
        MarkGeometryChanged();
    }
    void SetE(ZEdge e) { m_edges.push_back(e); }
    void SetF(ZFace f) {
        m_faces.push_back(f);
        MarkGeometryChanged();
    }
    // Vertex positions or face corners may have changed (see the header comment).
    void MarkGeometryChanged() { m_geometryStamp.Renew(); }
    uint64_t GetGeometryStamp() const { return m_geometryStamp.Value(); }

    double& GetAverageLengthOfEdges() { return m_averageEdgeLength; }
    double& GetScale() { return m_scale; }
    bool& IsAngleInitialized() { return m_angleInitialized; }
    bool IsBoundaryFlagSet() const { return m_boundaryFlagSet; }
    bool IsEdgeLengthComputed() const { return m_edgeLengthComputed; }
    void SetSmoothAngle(double a) { m_smoothAngle = a; }
    double GetSmoothAngle() const { return m_smoothAngle; }
    void ResetRect() { m_rectValid = false; }
    void ResetCentre() { m_centreValid = false; }
    void ConvertToMs(CMesh&) {}

    // ---- topology ----
    // Rebuilds edges and adjacency from the face list. Throws std::out_of_range for a face whose
    // corner is not a vertex id.
    void CreateEdgeInfoOfMesh();
    void SetBoundaryFlag(int firstVert, int firstFace, int firstEdge);
    void AddMesh(const ZBaseMesh& other);
    void InitMesh(bool normalise, Pnt3& centreOut, bool buildEdges, bool fillHoles);
    void ReorganizeMesh();

    // ---- normals, angles and curvature ----
    void ComputeNormals(bool firstFlag, bool normaliseVertices);
    Pnt3 ComputeFaceNormal(int f);
    Pnt3 ComputeVertNormal(int v);
    int Compute2DFaceNormal(int f);
    void Initialize2DNormal();
    void ChangeMeshNormal();
    void ChangeNormal();

    void InitializeEdgeLength();
    double ComputeAverageEdgeLength();
    double GetOriLengthOfCrossingEdge(int e, bool& found);

    void InitializeAngleOfOneFace(int f);
    void InitializeAllFaceAngles();
    void InitializeAllFaceAngles(int v);
    double GetOriAngle(int f, int v) const;
    double GetOriAngleOfOneVertex(int f, int v) const { return GetOriAngle(f, v); }
    double GetInitialAngleInFace(int f, int v) const { return GetOriAngle(f, v); }
    double Get3DAngleInFace(int f, int v) const;
    double GetAngleOnVert(int f, int v) const;
    double Get2DAngleInFace(int f, int v) const;
    double Compute3DAngleOfOneVert(int f, int v) const;
    double Comp3DAngOnVert(int f, int v) const { return Compute3DAngleOfOneVert(f, v); }
    double Compute3DAngleOfOneVert(int v) const;
    double ComputeDotValueOnVert(int f, int v) const;
    double Compute3DAngleOfVertexByEdgeLength(int f, int v) const;
    double GetTotalAngleOfOneVert(int v);
    double Get3DTotalAnglesOfOneVert(int v);
    double ComputeDihedralAngleOfOneEdge(int e) const;

    void ComputerCurvatureOfVert();
    void ComputeVertexCurvature();
    double ComputeVertexCurvature(int v);
    double ComputeTCurvature(int v);
    double ComputeTDerivature(int v);

    // ---- smoothing, refinement, extraction ----
    void SmoothMesh(int passes);
    void SurfaceSmoothing(int passes);
    void SurfaceSmoothingWithConstraint(int passes, const cvector<int>& fixedVertices);
    void SurfaceSmoothing(int passes, const cvector<int>& vertices);
    bool DensifyMesh();
    void SwapEdges();
    void ResetVertByRotate(double angle);
    bool CreateMeshByFaceFlag(ZBaseMesh& out, const cvector<int>& flags) const;

    // ---- persistence ----
    bool SaveWY(CStreamBaseO& os) const;
    // Throws IOException on a damaged record; this mesh is then left as it was.
    bool LoadWY(CStreamBaseI& is, float version, CString name, bool textMode);

    // ---- adjacency queries ----
    int GetEdgeIdBy2Pts(int a, int b) const;
    int GetEdgeIdByEdge(int e1, int e2) const;
    int GetEdgeIdByEdge(int v, int a, int b) const;
    int GetSharedEdgeOf2Faces(int f1, int f2) const;
    bool Is2FacesAdjacent(int f1, int f2) const;
    bool IsEdgeOnFace(int e, int f) const;
    int GetVertIdOf2AdjFaces(int f, int e) const;
    void GetVertIdOf2AdjFaces(int f1, int f2, int v, int& corner, int& other, int& opposite) const;
    int GetOppositeEdgeID(int f, int v) const;
    int GetAnotherEdgeOnVert(int f, int v, int e) const;
    int GetAdjacentBoundaryEdge(int v, int e) const;
    int GetFaceAnotherVert(int a, int b) const;
    int GetAdjFaceID(const cvector<bool>& visited, int f, int e) const;
    bool GetBoundaryEdgeIdOnVert(int v, int& e1, int& e2);
    void GetEdgeIdByVertAndFace(int v, int f, cvector<int>& out) const;
    void GetAdjFaceIds(const cvector<int>& vertices, cvector<int>& out) const;
    void GetAdjFaceIds(int f, cvector<int>& out, int rings) const;
    bool GetEdgeIdOnClockwise(int v, int startEdge, cvector<int>& edgesOut, cvector<int>& facesOut) const;
    bool GetAdjVertByClockwise(int v, cvector<int>& out) const;
    int GetLoopNum(cvector<int>& out, int firstVert, int firstEdge, int unused = 0) const;
    bool Check2PtsOnSameMesh(int f1, const Pnt3& p1, int f2, const Pnt3& p2) const;

    // ---- point location and plane walk ----
    bool IsPtInside(const Pnt3& p, int& edgeOut, int f) const;
    bool IsPtInTriangle2D(const Pnt3& p, int f) const;
    int GetTriangleContainsOnePoint(const Pnt3& p, const ZBaseMesh& mesh) const;
    Pnt3 IntersectWithOneLine(const Pnt3& p1, const Pnt3& p2, int f) const;
    double GetShortestDistFromPt2EdgeInFace(const Pnt3& p, int f, int& edgeOut) const;
    Pnt3 GetIntersectingPlaneNormal(const Pnt3& p1, int f1, const Pnt3& p2, int f2) const;
    Pnt3 GetIntersectingPlaneNormal(const Pnt3& p1, int f1, const Pnt3& p2, int f2, int mode) const;
    // Appends the crossing points to pointsOut (cleared first); countOut gets their number.
    bool IntersectCurLoop(const Pnt3& p, const Pnt3& n, cvector<Pnt3>& pointsOut, int& countOut) const;

    // ---- areas, coordinates and bounds ----
    double Get3DFaceArea(int f) const;
    double Get2DFaceArea(int f) const;
    double Get3DArea() const;
    double Get2DArea() const;
    double Get3DVolume();
    void Get3DBaryInfo(const Pnt3& p, int f, double& w0, double& w1, double& w2) const;
    void Get2DBaryInfo(const Pnt3& p, int f, double& w0, double& w1, double& w2) const;
    Pnt3 GetVertexBy3DBaryInfo(int f, const double w[3]) const;
    Pnt3 GetVertexBy3DBaryInfo(int f, const Pnt3& w) const;
    Pnt3 GetVertexBy2DBaryInfo(int f, const double w[3]) const;
    Pnt3 GetVertexBy2DBaryInfo(int f, const Pnt3& w) const;
    Pnt4 GetRect();
    void GetRect3D(Pnt3& maxCorner, Pnt3& minCorner) const;
    Pnt3 GetMeshCenter();
    Pnt3 GetMeshCenter3D() const;
    void ComputeMeshBox3D();
    Pnt3 Get3DBoxCenter();
    double CalculateAngleOfAVector(double x1, double y1, double x2, double y2) const;

    // ---- members (the piece code reads and writes them directly) ----
    cvector<ZVert> m_vertices;
    cvector<ZEdge> m_edges;
    cvector<ZFace> m_faces;
    int32_t m_partNumber = 0;
    bool m_edgeLengthsInitialised = false;
    double m_averageEdgeLength = 0;
    bool m_meanValid = false;
    bool m_boundaryFlagSet = false;
    bool m_angleInitialized = false;
    double m_meanCrossingLength = 0;
    bool m_crossingLengthValid = false;
    bool m_curvatureComputed = false;
    Pnt3 m_modelBoxMin;
    Pnt3 m_modelBoxMax;
    Pnt3 m_modelCentre;
    double m_scale = 1.0;
    Pnt4 m_flatRect;
    double m_smoothAngle = 180.0;
    bool m_rectValid = false;
    Pnt3 m_centre;
    bool m_centreValid = false;
    bool m_box3DValid = false;
    Pnt3 m_box3DMin;
    Pnt3 m_box3DMax;
    bool m_edgeLengthComputed = false;
    GeometryStamp m_geometryStamp;

    // ---- plane slicing, section order and plane paths (defined in core/slice/) ----
    // Each clears its output lists first; point i goes with edge i (and face i where given).
    bool IntersectMeshWithPlane(Pnt3 P, int startFace, Pnt3 N, cvector<Pnt3>& points, cvector<int>& edges,
                                bool convex) const;
    bool IntersectMeshWithPlane(Pnt3 P, int startFace, Pnt3 N, cvector<Pnt3>& points, cvector<int>& edges,
                                cvector<double>& params, bool raw) const;
    bool IntersectMeshWithPlane(Pnt3 P, Pnt3 N, cvector<Pnt3>& points, cvector<int>& edges) const;
    bool IntersectMeshWithPlane(Pnt3 P, Pnt3 N, cvector<Pnt3>& points) const;
    bool SortIntersectingPts(Pnt3 P, Pnt3 N, cvector<Pnt3>& points, cvector<int>& edges, bool& closed) const;
    bool PlaneIntersectionBy2Pts(const Pnt3& A, int fa, const Pnt3& B, int fb, cvector<Pnt3>& points,
                                 cvector<int>& edges, cvector<int>& faces, bool useNormal, Pnt3 normal) const;
    bool PlaneIntersectionBy2Pts2D(const Pnt3& A, int fa, const Pnt3& B, int fb, cvector<Pnt3>& points,
                                   cvector<int>& edges, cvector<int>& faces, bool useNormal, Pnt3 normal) const;
    bool IntersectMeshWithPlaneByLength(const Pnt3& S, int fs, const Pnt3& N, Pnt3 D, double L,
                                        cvector<Pnt3>& points, cvector<int>& edges, cvector<int>& faces,
                                        bool nearBorder) const;
    bool PlaneIntersectionByLength2D(const Pnt3& S, int fs, const Pnt3& N, Pnt3 D, double L, cvector<Pnt3>& points,
                                     cvector<int>& edges, cvector<int>& faces, bool nearBorder) const;
    int GetFaceIdByVert(int e1, int e2, Pnt3 P) const;

    // ---- drawing (defined in core/mesh/ZBaseMeshDraw.cpp; an OpenGL context must be current) ----
    // The colour holds red in its lowest byte, then green, then blue. Each style leaves lighting on,
    // the polygon mode filled, the masks open and the line width at width; only the current colour is
    // restored.
    // Normal and position of the three corners of every visible face, inside the caller's glBegin.
    void RenderData() const;
    void RenderShade(unsigned long color, float width) const;
    // A depth pass, then the nearest surface blended in with alpha 0.6.
    void RenderTransparent(unsigned long color, float width) const;
    // The outline of every visible face, lines hidden by nearer faces left out.
    void RenderWire(unsigned long color, float width) const;
    // Every face's colour from its normal: (max(n.x, 0), max(n.y, 0), max(n.z, 0), 0).
    void SetFaceColor();

private:
    const Pnt3& P(int v) const { return m_vertices[v].Co3d(); }
    Pnt3 RawNormal(int f) const;
    double SignedCurvature(int v) const;
    void SmoothPass(int v, double sign, double c);
};

} // namespace qorb
