#pragma once
// The design model: one whole design in memory. The model mesh of the toy, the pieces cut out of it
// with the refined 3D mesh of each, the cut-line networks, the surface splines, the pattern pieces and
// their copies on the layout sheet, the layers and the selection, the DXF line sets and a short history
// of mesh operations. The document creates one per opened design and hands it to every view.
//
// The piece list and the refined-mesh list always end with one empty work slot that is never written
// to a file: the design's pieces are the first size - 1 entries. Both lists own the meshes they point
// to. Copies are deep (every piece and refined mesh is copied), so two models never share a piece.
//
// The operations live in one file per area: ZModel.cpp (container, pieces, splines, networks),
// ZModelLayers.cpp (layers, selection, patterns, layout, extents, texture scale, curvature),
// ZModelHistory.cpp (mesh-operation history), ZModelChunks.cpp (the model section of the design file
// and the 3D-model form).
#include <cstdint>

#include "core/lines/C3DLine.h"
#include "core/lines/C3DSpline.h"
#include "core/lines/CSeamLine.h"
#include "core/mesh/ZBaseMesh.h"
#include "core/pattern/CGxTemplate.h"
#include "core/pattern/CPattern.h"
#include "core/piece/CToyMesh.h"
#include "model/CMeshInfo.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "qorb/ObjectBase.h"
#include "qorb/PLines.h"
#include "qorb/Pnt.h"
#include "qorb/String.h"
#include "qorb/cvector.h"

namespace qorb {

class CStreamBaseO;
class CStreamBaseI;
class C3DScene;
class CMesh;
class TagReader;

// One segment of a cut line between two of its crossings: the line's own segment record.
using CNewCline = _SubClineInfo;

class ZModel : public CGeoObj {
public:
    static constexpr std::uint32_t kClassID = 0xC38866F1u;
    // Longest layer name the readers take (bytes on disk).
    static constexpr int kMaxLayerNameLength = 2047;

    // ==== life cycle (ZModel.cpp) ====
    ZModel();
    ZModel(const ZModel& o);
    ZModel& operator=(const ZModel& o);
    ~ZModel() override;

    std::uint32_t ClassID() const override { return kClassID; }
    // The 3D-model form of the chunks (ZModelChunks.cpp).
    bool Save(CStreamBaseO& os, C3DScene& scene) override;
    bool Load(CStreamBaseI& is, C3DScene& scene) override;
    // A new default design model; null when memory runs out.
    CObjectBase* CreateMe() const override;
    // Ignores its argument: the texture coordinates of the pieces go onto the model mesh.
    void ConvertToMs(CMesh& target) override;

    // ==== pieces and refined meshes (ZModel.cpp) ====
    // Null for an index out of range.
    CToyMesh* GetUnwrappedMesh(int i);
    const CToyMesh* GetUnwrappedMesh(int i) const;
    CToyMesh* GetRefined3DMesh(int i);
    // Sizes with the work slot.
    int GetUnwrappedMeshSize() const { return int(m_UnwrappedMeshes.size()); }
    int GetRefinedMeshSize() const { return int(m_RefinedMeshes.size()); }
    cvector<CToyMesh*>* GetUnwrappedMeshVarray() { return &m_UnwrappedMeshes; }
    cvector<CToyMesh*>* GetRefinedMeshVarray() { return &m_RefinedMeshes; }
    // The model takes the pointer (behind the work slot).
    void AddOneUnwrappedMesh(CToyMesh* mesh);
    void AddOneRefinedMesh(CToyMesh* mesh);
    // The model takes the pointer; an index outside 0 .. size leaves the list as it is and the mesh
    // is deleted (it was handed over).
    void InsertOneUnwrappedMesh(int i, CToyMesh* mesh);
    void InsertOneRefinedMesh(int i, CToyMesh* mesh);
    // Deletes the mesh at the index and removes its entry; an index out of range changes nothing.
    void DelOneUnwrappedMesh(int i);
    void DelOneRefined3DMesh(int i);
    // Deletes every piece and refined mesh; with addWorkSlots one new empty entry goes into each list.
    void ClearUnwrappedMesh(bool addWorkSlots);
    // One more than the largest piece id (work slot included), at least 1; kept in m_LastMeshId.
    int GetNewMeshId();

    // ==== model mesh ====
    CToyMesh& Get3DMesh() { return m_Model; }
    const CToyMesh& Get3DMesh() const { return m_Model; }
    void SetZModelMesh(const CToyMesh& mesh);
    // Only the vertex, edge and face lists are replaced.
    void SetZModelMesh(const ZBaseMesh& mesh);

    // ==== surface splines ====
    cvector<C3DSpline>& Get3DSplineArray() { return m_FitSplines; }
    const cvector<C3DSpline>& Get3DSplineArray() const { return m_FitSplines; }
    int GetFitsplineVarraySize() const { return int(m_FitSplines.size()); }
    // The index must be in range.
    C3DSpline& GetOneFitSpline(int i) { return m_FitSplines[i]; }
    const C3DSpline& GetOneFitSpline(int i) const { return m_FitSplines[i]; }
    CSpline& GetOneSplineFromFitSpline(int i) { return m_FitSplines[i].GetBaseSpline(); }
    const CSpline& GetOneSplineFromFitSpline(int i) const { return m_FitSplines[i].GetBaseSpline(); }
    void AddA3DSpline(const C3DSpline& spline);
    // An index out of range changes nothing.
    void SetOneFitspline(int i, const C3DSpline& spline);
    void DeleteOneFitSpline(int i);
    void Set3DSplineArray(cvector<C3DSpline>& splines);
    void ClearFitSplineVarray();
    int GetNewFitSplineID();
    void SetMaxFitSplineID(int id) { m_NextFitSplineId = id; }

    // ==== cut-line networks ====
    CSeamLine& GetCutLine() { return m_CutLine; }
    const CSeamLine& GetCutLine() const { return m_CutLine; }
    const CSeamLine& GetCutLineBak() const { return m_CutLineBak; }
    void BackupCutlines() { m_CutLineBak = m_CutLine; }
    void ReplaceCutLineWithBackup() { m_CutLine = m_CutLineBak; }
    // Destroys the lines of the network; its other members stay.
    void ClearCutLine();

    // ==== flags and calls the user interface makes that have nothing to do ====
    bool IsShowFeatureLine() const { return m_bShowFeatureLine; }
    void SetShowFeatureLine(bool show) { m_bShowFeatureLine = show; }
    void MeshOpersInfoWhileOpenFile() {}
    void Get3DSubMeshFacesNum() {}

    // ==== layers (ZModelLayers.cpp); a layer is its index ====
    int GetLayersCount() const { return m_LayersCount; }
    void SetLayersCount(int n) { m_LayersCount = n; }
    int GetCurLayerId() const { return m_CurLayerId; }
    void SetCurLayerId(int id) { m_CurLayerId = id; }
    int GetDefaultLayer() const { return m_DefaultLayer; }
    void SetDefaultLayer(int id) { m_DefaultLayer = id; }
    const cvector<bool>& GetIsLayerShowArray() const { return m_LayerShow; }
    void SetIsLayerShowArray(const cvector<bool>* show);
    // Layer -1 is the feature lines; false outside the list.
    bool IsLayerShow(int layer) const;
    bool IsCurLayerShow() const { return IsLayerShow(m_CurLayerId); }
    void SetLayerShow(int layer);
    void SetLayerHide(int layer);
    void HideOtherLayers();
    // Puts back the flags HideOtherLayers saved; the visible selection is not updated.
    void ResetLayersState();
    const cvector<unsigned long>& GetLayersColorVarray() const { return m_LayerColors; }
    void SetLayersColorVarray(const cvector<unsigned long>* colors);
    // 0 for a layer outside the list.
    unsigned long GetLayerColor(int layer) const;
    void SetLayerColor(int layer, unsigned long color);
    void SetLayerLineType(int i, String name);
    void AddLayer();
    bool IsAllMeshesHidden() const;
    // Recomputes the visible selection from the selection as made.
    void ModifyPickFlagOfHiddenLayer();

    // ==== selection ====
    int GetSelUnwrappedMeshIdx() const { return m_SelMeshIdx; }
    void SetSelUnwrappedMeshIdx(int i) { m_SelMeshIdx = m_SelMeshIdxSet = i; }
    bool IsHasSelUnwrappedMesh() const { return m_SelMeshIdx != -1; }
    cvector<int>& GetSelUnwrappedMeshIdxArr() { return m_SelMeshIdxArr; }
    void AddSelUnwrappedMeshIdx(int i);
    bool DelSelUnwrappedMeshIdx(int i);
    void ClearSelUnwrappedMeshIdxArr();

    // ==== pattern pieces ====
    int GetPatternCount() const { return int(m_XPatterns.size()); }
    // The index must be in range.
    CPattern& GetPattern(int i) { return m_XPatterns[i]; }
    CPattern* GetPatternFromMeshID(int id);
    CToyMesh* GetZMeshFromPatternID(int id);
    int GetPickedPatternCount() const;
    void AddXPattern(CPattern& pattern);
    // An index outside 0 .. count changes nothing.
    void InsertOneXPattern(int i, CPattern& pattern);
    void DelXPattern(int i);
    void AddXPatternFromZMesh(CToyMesh* mesh);
    void UpdateXPattern(int i, CToyMesh* mesh, bool arrange);
    // Rebuilds one pattern per design piece; always false.
    bool DeleteXPattern(int unused);
    void AdjustXPatPosition();

    // ==== layout sheet ====
    void InitLayout(double scale);

    // ==== resizing (ZModelScale.cpp) ====
    // The model mesh, the cut lines and the surface splines times fx, fy, fz along X, Y, Z; normals,
    // paint faces and the model box follow. False, with nothing changed, unless all three are finite
    // and above 0.
    bool ScaleModel(double fx, double fy, double fz);
    // The whole design times f: the model as above, every piece in 3D and in its pattern plane, and
    // the patterns drawn again from their pieces.
    bool ScaleDesign(double f);

    // ==== extents ====
    void GetBoxOfModel();
    CRect GetUnwrappedMeshBoxRect(int i);
    CRect GetOtherMeshBoxRect(int i);

    // ==== texture scale and curvature ====
    void CalTextureLength(double mode);
    void SetTextureOnOriginalModel(double mode);
    void ComputeCurvatureOn3DModel();

    // ==== mesh-operation history (ZModelHistory.cpp) ====
    void RecordMeshOps(const CMeshInfo& info);
    void ClearCreatedMesh();

    // ==== the model section of the design file (ZModelChunks.cpp) ====
    // "MDMS" ... "TEND " in the stream's mode. False, with nothing after "MDMS", when the model mesh
    // cannot be written.
    bool SaveWY(CStreamBaseO& os, C3DScene& scene) const;
    // Reads the chunks until "TEND" (binary: the stream is binary and the separators are read).
    // False on a failed model mesh, piece or pattern, an over-long layer name (with the message) or a
    // damaged count; the work slots are always there afterwards. A section that ends before "TEND"
    // keeps what was read and marks the stream damaged.
    bool LoadWY(CStreamBaseI& is, C3DScene& scene, float version, CString name, bool binary);

private:
    void InitiateCurvature();
    void CopyFrom(const ZModel& o);  // every member but the piece lists
    void DeleteMeshes();
    void EnsureWorkSlots();
    void ResizeLayers(int count);
    void ReadLayerStates(TagReader& r);

public:
    // ==== members, in declaration order ====
    CToyMesh m_Model;
    cvector<CPattern> m_XPatterns;
    cvector<CPattern> m_SmctPatterns;
    cvector<CPattern> m_LayoutPatterns;
    bool m_bHasSmctPatterns = false;
    bool m_bLayoutInitialized = false;
    cvector<CPLines> m_DxfBoundLines;
    cvector<cvector<Pnt3>> m_DxfBoundPts;
    cvector<CPLines> m_DxfFeaLines;
    cvector<cvector<Pnt3>> m_DxfFeaPts;
    cvector<CPLines> m_DxfInnerLines;
    cvector<cvector<Pnt3>> m_DxfInnerPts;
    int m_DxfFlags = 63;
    CString m_DxfFlavour;
    int m_LayersCount = 1;
    int m_CurLayerId = 0;
    cvector<bool> m_LayerShow;
    cvector<bool> m_LayerShowSaved;
    cvector<unsigned long> m_LayerColors;
    cvector<String> m_LayerNames;
    cvector<String> m_LineTypes;
    int m_DefaultLayer = 0;
    cvector<String> m_TextureNames;
    String m_AuxText;
    bool m_bAux1 = false;
    bool m_bTexLengthCalculated = false;
    double m_TexLength = 1.0;
    cvector<CMeshInfo> m_MeshOps;
    int m_LastMeshId = 0;
    int m_MaxMeshOps = 21;
    int m_CurMeshOp = -1;
    int m_MeshOpAux = 0;
    cvector<Pnt3> m_CenterPoints;
    cvector<int> m_CenterFaces;
    Pnt3 m_CenterFrame[3];
    double m_ModelBox[6] = {0, 0, 0, 0, 0, 0};
    bool m_bModelBoxValid = false;
    bool m_bAux2 = false;
    cvector<double> m_Curvatures;
    double m_CurvatureMin = 0;
    double m_CurvatureMax = 0;
    CSeamLine m_SegmentNet;
    cvector<CNewCline> m_NewClines;
    cvector<Pnt3> m_AuxPoints;
    cvector<int> m_AuxInts;
    Pnt3 m_SheetFrame[6];
    double m_SheetWidth = 0;
    double m_UsedLength = 0;
    double m_UsedArea = 0;
    double m_PiecesArea = 0;
    double m_UseRatio = 0;
    cvector<ZEdge> m_AuxEdges;
    cvector<CToyMesh*> m_UnwrappedMeshes;
    cvector<CToyMesh*> m_RefinedMeshes;
    cvector<C3DSpline> m_FitSplines;
    int m_NextFitSplineId = 0;
    CSeamLine m_CutLine;
    CSeamLine m_CutLineBak;
    int m_SelMeshIdx = -1;
    int m_SelMeshIdxSet = -1;
    cvector<int> m_SelMeshIdxArr;
    cvector<int> m_SelMeshIdxArrAll;
    bool m_bShowFeatureLine = true;
    bool m_bCurvatureComputed = false;
    // The last cut of the whole model by a plane: the crossed edges and the crossing points on shown faces.
    cvector<int> m_PlaneCutEdges;
    cvector<Pnt3> m_PlaneCutPoints;

public:
    // Cut lines built on the model, region segments, DXF line sets: see ZModelCutLines.cpp
    // Border lines (type 2) along the boundary of the part of the model mesh that begins at these
    // element indices; 0, 0, 0 for the whole mesh.
    void MakeBorderLine(int firstVert, int firstFace, int firstEdge);
    // Generates the spline's cut lines (dart lines when dart is set) and adds them to the network.
    // False, with the network as before and the spline's id list empty, when none can be generated,
    // one repeats a line of the network or one crosses a line its type may not cross.
    bool Add3DSplineClinesToCutLine(C3DSpline& spline, bool dart);
    // One straight line cut from the model mesh by the plane through point with normal, starting at
    // the boundary in face; false (nothing added) when the cut does not start on the boundary or the
    // line crosses what its type may not cross.
    bool CreateLineFromBoundary(int face, const Pnt3& point, const Pnt3& normal, int type, int layer);
    // A line of type 0, 1, 4, 5 or 8 is in the network.
    bool IsExistNonBoundAndFeatureCuttingline() const;
    // Stores where the splines and cut lines sit on the model mesh, before its vertices move ...
    void CalSplineAndClinesBarycoord();
    // ... and puts them back on it afterwards.
    void UpdateSplineAndClineAfterDeformMesh();

    // Region segments (ZModelRegionSegments.cpp): rebuilds m_NewClines and the second network from
    // the segments of the cut lines between their crossings, keeping the lines on closed loops.
    void CreateNewCline();
    // Appends the segments of the network's lines to m_NewClines (the caller empties it first).
    void SetNewClineArray();

    // DXF line sets (ZModelDxfLines.cpp): converts the pieces of the dialect in m_DxfFlavour into the
    // six m_Dxf lists, one entry per converted piece. A failed conversion shows the message and gives
    // false; no piece to convert gives true with empty lists.
    bool ConvertSubmesh2Lines(bool bSeam, bool bBoth);

    // ==== plane cuts (ZModelPlaneCut.cpp), layout placement (ZModelLayout.cpp) and cut-line
    // templates (ZModelTemplates.cpp) ====
    // Places layout pattern index on the sheet: inside the sheet, then slid left and up against the
    // sheet edges and the other placed patterns, and the layout figures updated. False (the pattern
    // left placed where the sheet put it, the figures updated) when its outline crosses another
    // placed pattern's, and for an index out of range (nothing changed).
    bool CreatePL(int index);
    // Turns piece index so that its most nearly horizontal long feature segment lies horizontal
    // (its refined mesh with it). False for an index out of range or fewer than two feature points.
    bool AdjustpatchesOrientaionByFeaturelines(int index);
    // The points where the plane crosses the piece's boundary loops, with the boundary edge of each;
    // the separator (10000, 10000, 10000) with edge -1 after every second crossing; loopCount gets the
    // number of loops crossed. False when nothing was found (no loop, or the plane misses them).
    bool GetBoundIntersectionBetweenPlaneAndMesh(Pnt3 point, Pnt3 normal, CToyMesh& piece, cvector<Pnt3>& pts,
                                                 cvector<int>& edges, int& loopCount);
    // The crossings without separators, in order along the cut and paired (entry, exit) in the
    // piece's pattern; the pattern is turned while it works and turned back. False when the crossings
    // fail or are fewer than two.
    bool GetOnOrderIntersBetweenPlaneAndMesh(Pnt3 point, Pnt3 normal, CToyMesh& piece, cvector<Pnt3>& pts,
                                             cvector<int>& edges);
    // The pattern-line records (one per segment of the cut lines but the central and base feature
    // lines, as face paths on the model mesh) and the spline records of the template; true.
    bool EncodeGxTemplate(CGxTemplate& t);
    // net becomes one line per segment of the model's lines, linked; true.
    bool GetNewCutlinesForGxTemplate(CSeamLine& net);
    // The cut lines and surface splines become the template's, and the segments are rebuilt from
    // them. False, with both as they were, when a face path names a face the mesh lacks or two
    // consecutive faces share no edge, or a spline's line is missing.
    bool DecodeGxTemplateOfCutlines(CGxTemplate& t);
    // One segment record into line and its new segment (appended to the line); false when the path
    // has fewer than two entries, names a missing face or two consecutive faces share no edge.
    bool DecodeGxTemplateOneCutline(CPtnLineInfo& r, C3DLine& line, CNewCline& seg);
    // Lays the current layer's lines again on the current mesh: the lines of its surface splines
    // (but plane-cut ones) sampled anew, its cutting lines and cut-line darts cut anew in the plane
    // through their ends. Only lines without crossings change, and only when the new path crosses
    // no line; the others keep their path. flags: one false per cut line.
    void RecreateLinesForTemplate(cvector<bool>& flags);
    // One state per design piece: 2 for a piece without cut lines or with a line whose faces do not
    // follow each other on the model mesh, 0 for one whose lines name a line the model lacks, else 1.
    // 1 when no piece fails (also without pieces), else the state of the last piece that failed.
    int CheckUnwrappedMeshValForTpl(cvector<int>& states) const;
    // Every piece's texture coordinates side by side along u (gaps of 0.1), each centred on v = 0,
    // into out. False without a design piece.
    bool MergeUnwrappedMeshUV(CToyMesh& out, double size);
};

}  // namespace qorb
