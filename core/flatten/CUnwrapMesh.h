#pragma once
// The flattening engine: bound to one piece, it keeps a working record per vertex, edge and face
// beside the piece's own arrays and lays the piece's faces into the plane. Every change it makes to
// vertices, edges or faces is a change to the piece; the engine never owns the piece.
//
// The operations live in one file per area (see the section comments below).
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "core/lines/CGline.h"
#include "core/lines/ClineInformIn2D.h"
#include "core/mesh/ZElements.h"
#include "core/piece/CToyMesh.h"
#include "qorb/MatX.h"
#include "qorb/Pnt.h"
#include "qorb/Spline.h"
#include "qorb/T2DPattern.h"
#include "qorb/cvector.h"

struct CUnwrapMeshTestAccess;

namespace qorb {

class CUnwrapMesh {
public:
    // Progress callback of the full flattening: the fraction done; false asks to stop.
    using ProgressCallback = bool (*)(double);

    // ==== the engine object (CUnwrapMesh.cpp) ====
    // Binds the piece and sizes the working records to its vertex, face and edge counts.
    explicit CUnwrapMesh(CToyMesh& piece);
    // A copy is bound to the same piece; the lists, parameters and pattern are copied.
    CUnwrapMesh(const CUnwrapMesh&) = default;
    CUnwrapMesh& operator=(const CUnwrapMesh&) = default;
    // Marks the bound piece's geometry changed: the operations write its positions and faces in place.
    ~CUnwrapMesh();

    int& GetBasePid() { return m_BasePid; }
    // Binds another piece: every array pointer follows it and the working records are sized afresh
    // (default records). A null piece is refused and the engine stays bound as it was.
    void SetMesh(CToyMesh* piece);
    bool GetOverlapFlag() const { return m_bOverlap; }
    void SetOverlapFlag(bool b) { m_bOverlap = b; }
    int& GetUnwrappedFstFaceNormalZ() { return m_FstFaceNormalZ; }
    void SetUnwrappingParameters(double springConstant, double damping, int iterations);
    double& GetThreshold() { return m_Threshold; }
    double& GetUnwrappingPercent() { return m_UnwrappingPercent; }
    bool& GetProMeshUnwrappingFalg() { return m_bProMeshUnwrapping; }
    // Flattened faces over the piece's faces; 0 for a piece without faces.
    double CallBackUnwrappedPrecent() const;
    cvector<int> ReturnFirstTriBand() const { return m_FstTriBand; }

    int GetVSize() const { return int(m_pVerts->size()); }
    int GetESize() const { return int(m_pEdges->size()); }
    int GetFSize() const { return int(m_pFaces->size()); }
    ZVert& GetV(int i) { return (*m_pVerts)[i]; }
    const ZVert& GetV(int i) const { return (*m_pVerts)[i]; }
    ZEdge& GetE(int i) { return (*m_pEdges)[i]; }
    const ZEdge& GetE(int i) const { return (*m_pEdges)[i]; }
    ZFace& GetF(int i) { return (*m_pFaces)[i]; }
    const ZFace& GetF(int i) const { return (*m_pFaces)[i]; }
    // Growing past the capacity reallocates to exactly n; records kept in the capacity reappear.
    void SetVSize(int n) { m_pVerts->resize(n < 0 ? 0u : unsigned(n)); }
    void SetESize(int n) { m_pEdges->resize(n < 0 ? 0u : unsigned(n)); }
    void SetFSize(int n) { m_pFaces->resize(n < 0 ? 0u : unsigned(n)); }
    // The working face's unwrapping angle at the corner that holds vertex. A vertex that is not a
    // corner of the face (or a face without working record) gets a scratch value, reset to 0.
    double& GetUnwrappingAngle(int face, int vertex);

    // Entry points of the full flattening and its helpers; they do no work and write no argument.
    void UnwrappingProcess(cvector<int>* faces, int mode, cvector<bool>& flags, bool flag, ProgressCallback progress,
                           double a, double b, bool flag2);
    void CenFaceUnwrapping(Pnt3& p0, Pnt3& p1, Pnt3& p2);
    void AvoidOverlapForDart(bool* flag);
    bool GeneralTriBandUnwrapping(cvector<int>* band, cvector<int>& faces);
    bool UnwrapFaceBandWithInnerGLine(cvector<int>& faces);
    bool CreatInnerArrowOnRefinedMesh(CToyMesh* refined);
    bool CreatInnerArrowOnRefinedMesh(CGline& arrow, CToyMesh* refined, CGline& out, int& id);
    bool CreatMaterialMesh(CToyMesh* piece, cvector<cvector<Pnt3>>& lines, cvector<Pnt3>& points, int mode);
    bool GetFlattenedAngleOnVert(int vertex, int& a, int& b, double& angle);
    bool Get3rdVertexUsingAngle(int a, int b, Pnt3& out);
    bool CompExpectPosOnInnerArrow(CGline& arrow, Pnt3& a, Pnt3& b, cvector<int>& ids, cvector<Pnt3>& points);
    bool GetPosOnRefineMesh(Pnt3& p, int face, CToyMesh* refined, Pnt3& out, int& outFace);
    bool PreventOverlapForLocalRelax(cvector<int>* fixed, cvector<int>* relaxed, int n);
    cvector<int> GetGeneralTriBandIdx(cvector<int>* faces);

    // ==== triangle band and local relaxation (CUnwrapMeshBand.cpp) ====
    // Lays the straightest strip of faces through the piece's central face into the plane with the
    // faces' 3D edge lengths and angles, and makes it the first band. False, with the band as it
    // was, when the piece has no central face or a face of a strip has no third corner.
    bool GetFstTriFaceBandIdx();
    // The triangle laid into the plane: p0 at the origin, corners kept in order (counter-clockwise
    // seen from its normal's side), edge lengths kept. A triangle facing -z is laid flat as it is.
    void UnwrapOneTriangle(Pnt3& p0, Pnt3& p1, Pnt3& p2);
    // Damped springs on the 2D positions of the vertices of the relaxed faces that lie on no fixed
    // face, pulling every edge towards its 3D length; steps are capped by 50 times the threshold and
    // halved back while they turn a visited face over. Stops when the largest move so far is below
    // 15 times the threshold, at the latest after maxIterations rounds.
    void LocalUnwrappingRelax(cvector<int>* fixedFaces, cvector<int>* relaxedFaces, int maxIterations);

    // ==== constrained unwrapping aids (CUnwrapMeshConstraints.cpp) ====
    // The sharp vertex with the smallest boundary angle within a fifth of the mean edge length of P,
    // stored as the base vertex; -1 (also stored) when none. Without sharp vertices -1, base kept.
    int GetBasePidInRotatingUnwrapping(const Pnt3& P);
    // The boundary vertex nearest to P, -1 when it lies farther than twice the mean edge length.
    int GetEndPointForConstrainedCurvature(const Pnt3& P);
    // v's 2D position turned counter-clockwise by angle about the base vertex's.
    Pnt3 GetRotateConstrainedCorrespondingPoint(double angle, int base, int v) const;
    // Every constrained vertex's corresponding point becomes its turned position.
    void CorrespondingPInRotate(double angle, int base);
    // The two boundary paths from base vertex a, each stopping at b or c. False with a message when
    // a is not on the boundary.
    bool ConstrianedPointGetInRotatingUnwrapping(int a, int b, int c, cvector<int>& path1, cvector<int>& path2);
    // The same, each path stopping at a vertex whose 3D angle sum is below 2.5 radians.
    bool ConstrianedPointGetInRotatingUnwrapping(int a, cvector<int>& path1, cvector<int>& path2);
    // The two boundary paths from s to e with their 3D lengths. False (a message for a bad end) when
    // an end is not a boundary vertex or a path does not reach e.
    bool GetBoundaryPInMovingConstrainedUnwrapping(int s, int e, double& length1, cvector<int>& path1,
                                                   double& length2, cvector<int>& path2);
    // Maps one boundary path between the curve's ends onto the curve scaled to the nearer of the
    // lengths a and b: the path's vertices get the constrained flag and their corresponding points.
    bool CrosspondingPOnConstrainedLine(CSpline curve, double a, double b);
    // The crossings of the boundary loops with the horizontal line through p1, sorted by x.
    bool GetInterPts(const Pnt3& p1, const Pnt3& p2, cvector<Pnt3>& out);
    // Appends the points of a grid of the given step, centred on the outline's box, that lie inside
    // the outline. A step that is not positive (or a grid too large to hold) appends nothing.
    void SetInerPt(double step, cvector<Pnt3>& out);

    // ==== boundary loops (CUnwrapMeshLoops.cpp) ====
    // Appends the boundary loops of the flattened piece resampled about step apart, the outer loop
    // first and counter-clockwise, holes clockwise; outerIndex becomes 0. A step that is not
    // positive appends nothing.
    void GetLoops(double step, int& outerIndex, cvector<cvector<Pnt3>>& loops);

    // ==== mesh optimisation: features and edge switches (CUnwrapMeshOptimise.cpp) ====
    int GetFeaESizeOnVert(int vertex) const;
    // Boundary edges and inner edges whose faces meet at more than 60 degrees (between corners that
    // are not degenerate); found once, until ResetInfo.
    void InitFeatureEdge();
    // A vertex on feature edges is a feature vertex; a boundary vertex with fewer than three of
    // them, or any vertex with three or more, gets the rules of corners. True when a rule applied.
    bool InitFeatureVert(int vertex);
    void InitFeatureVert();
    void InitFeatureInfo();
    // Boundary flags and features found afresh.
    void ResetInfo();
    // Whether switching the inner edge makes the smallest corner angle of its two faces larger.
    bool WillEdgeSwitchEnlargeMinAng(int edge);
    // An inner edge that is no feature, whose new diagonal is no edge yet, whose faces do not meet
    // at more than 170 degrees at either end, and whose switch enlarges the smallest angle.
    bool CanSwitchEdge(int edge);
    // Switches an inner edge with an end on the boundary when its faces (and the switched ones) lie
    // nearly in one plane, or when it borders a sliver; true when switched.
    bool SwapEdges(int edge);
    // Switches every unlocked edge that passes CanSwitchEdge, in id order; the reference vertices
    // projected onto a switched face are projected again onto its two faces (their 3D positions
    // kept). Always true.
    bool SwapEdges(CToyMesh& reference);

    // ==== edge collapses and ear deletion (CUnwrapMeshCollapse.cpp) ====
    // Removed elements are marked dead and the arrays compacted once, when the outermost operation
    // ends (a driver compacts once per pass); every stored id (faces, edges, vertex lists, the
    // reference's projections, every arrow, the cut-line traces, the edge locks and the working
    // records) is renumbered then. An arrow point on a face that changes shape or goes (here and in
    // switches) moves to the nearest point of the faces that replace it, its barycentrics and
    // stored position following.
    // True when moving the edge's ends to P turns a face around them over.
    bool Pro_flip_check_exist(int edge, const Pnt3& P);
    // The two vertices share three or more neighbours, or more than one with both on the boundary.
    bool Pro_Check_pipe_hole_exist(int a, int b);
    // True when collapsing the edge would change the shape of the mesh too much (corners, features,
    // ends on single faces, an inner edge between boundary vertices, or a pipe or hole closed).
    bool CheckLargeToplogyChangeForEdgeCollapse(int edge);
    bool WillMergeVertChangeMeshTopologyLargely(int kept, int removed);
    // The end of the edge to keep so that the angles at the opposite corners grow most.
    int GetMergedVidEnlargeInnerAngInEdgeCollapse(int edge);
    // Whether the edge may collapse, into which end and at which point; a refusal leaves the mesh,
    // the positions and projections as they were.
    bool CanCollapseEdge(int edge, CToyMesh& reference, Pnt3& P, int& kept);
    // The edge collapses into kept, moved to P: the other end, the edge and its faces go, each face's
    // side edge at the removed end merging into the one at kept. out = kept's id afterwards. False
    // (nothing changed) when kept is not an end, when the ends share neighbours beside the corners
    // opposite the edge (the collapse would double an edge) or when the faces left would fold the
    // surface (CollapseFolds).
    bool CollapseEdgeIntoAVert(int edge, int kept, const Pnt3& P, CToyMesh& reference, int& out);
    // removed = the edge and the side edges merged away (ids before the collapse).
    bool EdgeCollapse(int edge, CToyMesh& reference, cvector<int>& removed, int& out);
    // Collapses short edges at the boundary, into the end that keeps the corners' angles largest.
    void RemoveShortEdgeByEdgeCollapse(CToyMesh& reference);
    bool EnlargeInnerAngByEdgeCollapse(int edge, CToyMesh& reference);
    // Collapses edges whose opposite angles are all at most 60 degrees where that widens them.
    void EnlargeInnerAngByEdgeCollapse(CToyMesh& reference);
    // Deletes the face when it is a thin ear of the boundary; true when deleted. An ear whose other
    // side is on the boundary too (a lone triangle) stays, since its edge would be left without face.
    bool DeleteThinBoundTriangle(int face, CToyMesh& reference);
    bool DeleteThinBoundTriangle(CToyMesh& reference);
    // Collapses the shortest edge of an inner vertex with at most four flat faces.
    bool RemoveInnerVertWithLowRankByEdgeCollapse(int vertex, CToyMesh& reference);
    bool ImproveVertRank(CToyMesh& reference);

    // ==== projection onto the reference surface (CUnwrapMeshProject.cpp) ====
    // Moves vertex v of working onto the reference along its normal, near the face it was projected
    // onto (within two rings of faces), else onto the nearest side of those faces; its projection
    // (face and barycentric coordinates) follows. A vertex already on its projection stays.
    static void Proj_VertOnSmMs_RefMs(int v, CToyMesh& reference, CToyMesh& working);
    // Moves vertex v of mesh onto one of the candidate faces of target (a boundary vertex onto the
    // nearest boundary side when that is near) and records that face and the barycentric
    // coordinates as its projection.
    static void Proj_VertOntoFace(int v, CToyMesh& target, const cvector<int>& candidates, CToyMesh& mesh);

    // ==== smoothing (CUnwrapMeshSmooth.cpp) ====
    // 20 rounds of springs on the 2D positions towards the mean 2D edge length (0.7 of it along the
    // boundary); boundary vertices stay, and no step is longer than a fifth of the vertex's shortest
    // edge.
    void SurfaceSmoothBy2DPos();
    // 3 rounds of springs in 3D towards the mean edge length, weakened by curvature; a feature
    // vertex slides along its feature edges, boundary and corner vertices and vertices on locked
    // edges stay. Each move is projected onto the reference and shortened while it turns a face.
    void SurfaceSmoothByMass_Sping(CToyMesh& reference);
    // Every inner vertex off features and corners moves towards its neighbours' mean in a local
    // parameterisation. The 2D positions serve as scratch: for pieces whose layout may change.
    void LaplacianSmooth(CToyMesh& reference);
    bool LaplacianSmooth(int vertex, CToyMesh& reference);
    // Polar map of the vertex's ring into the 2D positions (the vertex at the origin), angles scaled
    // to a full turn for an inner vertex or a ring of more than a turn.
    bool LocalParameterization(int vertex);
    // The weighted mean of the vertex's 2D position (weight b) and its neighbours' (a each); on
    // feature edges the nearest point of them.
    void Smooth_posOpti(int vertex, double a, double b, Pnt3& out);
    // The face of the vertex whose 2D triangle holds P, with P's barycentric coordinates; false when
    // none does or moving the vertex to P turns one of its 2D faces over.
    bool EmbodyModifiedVertex(int vertex, const Pnt3& P, int& face, Pnt3& bary);
    // True (refused) when moving the vertex turns a face by more than 75 degrees or leaves a corner
    // angle below 15 or above 165 degrees.
    bool FlipOccurInMovingVert(int vertex, const Pnt3& oldPos, const Pnt3& newPos);
    // The ring in clockwise order; true when its 2D polygon turns both ways (or no ring is found).
    bool IsAdjVSFormConcave(int vertex, cvector<int>& ring);
    // The edge's length along the reference surface between its ends' projections, else straight.
    double ComputEdgeLenOfOptMeshOnOriSurf(int edge, CToyMesh& reference);

private:
    friend struct ::CUnwrapMeshTestAccess;

    // -- band helpers (CUnwrapMeshBand.cpp) --
    double GetRotateAngle();
    void InitializeLengthOfCrossSpring();
    void SetAdjPtIdxOfEdge();
    bool IsAdjFaceVisited(int face, int vertex);

    // -- constraint helpers (CUnwrapMeshConstraints.cpp) --
    // The two boundary ways from base vertex a, each walked until stopsAt holds at its vertex.
    bool BoundaryWaysFromBase(int a, cvector<int>& path1, cvector<int>& path2, const std::function<bool(int)>& stopsAt);

    // -- feature rules (CUnwrapMeshOptimise.cpp) --
    // The rules of feature vertices and corners for a vertex of total angle alpha.
    bool FeatureRules(int vertex, double alpha);
    // Whether the edge is a feature edge, given its faces' unit normals.
    bool FeatureEdgeRule(int edge, const Pnt3& n1, const Pnt3& n2) const;
    // The closing rebuild of a collapse driver, as ResetInfo. foundHere: the driver found the
    // features itself when it began, so only the places its collapses touched are searched again.
    void RebuildInfo(bool foundHere);

    // -- dead elements and their compaction (CUnwrapMeshCompact.cpp) --
    // A pass may remove elements: they are marked dead, and the arrays are compacted when the
    // outermost pass ends. into names a live element that takes over a dead one's place in the
    // stored ids (-1: none, the id is dropped from lists).
    void BeginErasePass(CToyMesh& reference);
    void EndErasePass();
    void KillVert(int v, int into);
    void KillEdge(int e, int into);
    void KillFace(int f, int into);
    // The reference vertices projected onto the working face (as far as known in this pass).
    cvector<int> ReferenceOnFace(int f);
    void NoteReferenceOnFace(int r);
    // The cut-line traces whose vertex lists held v when the pass began, in order.
    std::vector<int> TracesThrough(int v) const;
    void CompactDead();

    // -- arrow points through changes of faces (CUnwrapMeshArrows.cpp) --
    // An arrow point that names a face of the piece: slot 0, 1 the trunk's ends (with barycentrics),
    // 2, 3 the branch ends (positions only), 4 + i point index of part i.
    struct ArrowPoint {
        int arrow, slot, index;
    };
    struct PlacedArrowPoint {
        ArrowPoint at;
        Pnt3 position;
        int from;  // the face it was taken from
    };
    int& ArrowFaceOf(const ArrowPoint& a);
    // Index of the arrow points per face, kept while an erase pass lasts.
    void IndexArrowPoints();
    // The arrow points on the faces, with their places on the surface as it is now.
    void TakeArrowPoints(const cvector<int>& faces, std::vector<PlacedArrowPoint>& out);
    // Each point moves to the nearest point of the candidate faces: that face and its barycentrics.
    void PutArrowPoints(const std::vector<PlacedArrowPoint>& points, const cvector<int>& candidates);
    // Collapse and ear helpers (CUnwrapMeshCollapse.cpp).
    bool OnSingleFace(int v) const { return GetV(v).GetAdjFSize() == 1; }
    double EdgeLength(int e) const;
    // A boundary vertex whose total angle differs from a straight line by more than 30 degrees.
    bool TurnsCorner(int v);
    double TotalAngle(int v) const;
    // Faces around v get their stored normals and angles from the positions.
    void RefreshFacesAround(int v);
    void ReprojectReferenceOff(const cvector<int>& deadFaces, const cvector<int>& candidates);
    bool AnyLockedEdgeOnFace(int f) const;
    bool IsLocked(int e) const { return e >= 0 && e < int(m_EdgeLocks.size()) && m_EdgeLocks[e]; }
    // kept and removed as RemoveShortEdgeByEdgeCollapse chooses them; false to skip the edge.
    bool ChooseKeptEnd(int edge, int& kept, int& removed);
    // The first of kept + j (removed - kept) / 5, j = 0..4, projected onto the reference, that
    // turns no face over; the kept end's position and projection are restored.
    bool TrySlideTowards(int edge, int kept, int removed, CToyMesh& reference, bool giveUpAtFirst, Pnt3& P);
    // The faces left around the merged vertex at P would fold the surface: one faces against the
    // reference under its corners, or a boundary fan turns more than once round.
    bool CollapseFolds(int k, int r, const Pnt3& P, const cvector<int>& removedFaces, CToyMesh& reference);
    void EnsureCurvatures();
    bool CollapseAtSlidPoint(int edge, int kept, const Pnt3& P, CToyMesh& reference);

    // -- shared helpers (CUnwrapMesh.cpp) --
    // Grows the working records to the piece's counts when the piece grew since they were sized.
    void FitWorkingRecords();
    // The piece's mean edge length, the edge lengths initialised first when they are not.
    double MeanEdgeLength();
    void EnsureBoundaryFlags();
    // The boundary-loop edge list of the piece, built when the piece has none.
    const cvector<IntVec2>& BoundaryLoopEdges();
    // Adjacent-edge count differs from adjacent-face count.
    bool IsBoundaryVertex(int v) const;

    CToyMesh* m_pMesh;
    cvector<ZVert>* m_pVerts;
    cvector<ZFace>* m_pFaces;
    cvector<ZEdge>* m_pEdges;
    cvector<CGline>* m_pArrows;
    cvector<ZFaceEx> m_FaceEx;
    cvector<ZVertX> m_VertX;
    cvector<ZEdgeEx> m_EdgeEx;
    double m_UnwrappingPercent = 0;
    bool m_bProMeshUnwrapping = false;
    double m_SpringConstant = double(0.8f);
    double m_Damping = double(0.1f);
    int m_IterationCount = 100;
    double m_Threshold = 0;
    MatX4 m_Transform;  // column by column (translation in m12..m14), identity until set
    int m_FstFaceNormalZ = 0;
    cvector<int> m_FstTriBand;
    cvector<int> m_UnwrappedFaces;
    bool m_bOverlap = false;
    int m_SpareInt = 0;
    int m_BasePid = -1;
    cvector<int> m_IdList1, m_IdList2, m_IdList3, m_IdList4;
    cvector<double> m_Values;
    T2DPattern m_Pattern;
    int m_bFeatureEdgeReady = 0;
    cvector<unsigned char> m_EdgeLocks;
    cvector<_clineInformIn2D> m_ClineTraces;
    cvector<cvector<int>> m_NestedList;
    cvector<unsigned char> m_ByteList1, m_ByteList2, m_ByteList3;
    double m_NoCornerAngle = 0;
    // State of the erase passes: depth, the reference of the outermost one, the reference vertices
    // and arrow points per working face, the traces per vertex, and the replacement of each dead
    // element (-2 alive).
    int m_EraseDepth = 0;
    CToyMesh* m_pEraseReference = nullptr;
    // The reference vertices listed per working face: doubly linked lists through the vertices.
    std::vector<int> m_RefHead, m_RefNext, m_RefPrev, m_RefListedOn;
    std::vector<int> m_VertInto, m_EdgeInto, m_FaceInto;
    std::unordered_map<int, std::vector<ArrowPoint>> m_ArrowOnFace;
    std::unordered_map<int, std::vector<int>> m_TracesOfVert;
    bool m_bAnyDead = false;
    // Corners of the faces around the vertices the collapses kept, renumbered with the mesh.
    cvector<int> m_TouchedVerts;
};

}  // namespace qorb
