// The design model's container: life cycle, the two piece lists with their work slots, the model
// mesh, the surface splines and the cut-line networks.
#include "model/ZModel.h"

#include <cstdint>
#include <memory>
#include <new>

namespace qorb {

namespace {

// Deep copies of the meshes a list points to; null entries stay null.
cvector<CToyMesh*> CopyMeshList(const cvector<CToyMesh*>& from) {
    cvector<CToyMesh*> out;
    out.reserve(from.size());
    try {
        for (CToyMesh* m : from) out.push_back(m ? new CToyMesh(*m) : nullptr);
    } catch (...) {
        for (CToyMesh* m : out) delete m;
        throw;
    }
    return out;
}

void DeleteMeshList(cvector<CToyMesh*>& list) {
    for (CToyMesh* m : list) delete m;
    list.clear();
}

}  // namespace

ZModel::ZModel() {
    m_DxfFlavour = "DXF-AAMA";
    m_LayerShow.push_back(true);
    m_LayerColors.push_back(255ul);
    m_LayerNames.push_back(String("层 0"));
    m_LineTypes.push_back(String("broken line"));
    m_LineTypes.push_back(String("real line"));
    m_CenterFrame[0] = Pnt3(0, 0, 0);
    m_CenterFrame[1] = Pnt3(0, 1, 0);
    m_CenterFrame[2] = Pnt3(0, 0, 1);
    m_Model.clear();
    EnsureWorkSlots();
}

ZModel::ZModel(const ZModel& o) : CGeoObj(o) {
    m_UnwrappedMeshes = CopyMeshList(o.m_UnwrappedMeshes);
    try {
        m_RefinedMeshes = CopyMeshList(o.m_RefinedMeshes);
        CopyFrom(o);
    } catch (...) {
        DeleteMeshes();
        throw;
    }
}

ZModel& ZModel::operator=(const ZModel& o) {
    if (this == &o) return *this;
    // The pieces are copied first, so a copy that runs out of memory leaves this model as it was.
    cvector<CToyMesh*> pieces = CopyMeshList(o.m_UnwrappedMeshes);
    cvector<CToyMesh*> refined;
    try {
        refined = CopyMeshList(o.m_RefinedMeshes);
    } catch (...) {
        DeleteMeshList(pieces);
        throw;
    }
    DeleteMeshes();
    m_UnwrappedMeshes = std::move(pieces);
    m_RefinedMeshes = std::move(refined);
    CGeoObj::operator=(o);
    CopyFrom(o);
    return *this;
}

ZModel::~ZModel() {
    DeleteMeshes();
}

// Every member but the two piece lists, which the callers copy first.
void ZModel::CopyFrom(const ZModel& o) {
    m_Model = o.m_Model;
    m_XPatterns = o.m_XPatterns;
    m_SmctPatterns = o.m_SmctPatterns;
    m_LayoutPatterns = o.m_LayoutPatterns;
    m_bHasSmctPatterns = o.m_bHasSmctPatterns;
    m_bLayoutInitialized = o.m_bLayoutInitialized;
    m_DxfBoundLines = o.m_DxfBoundLines;
    m_DxfBoundPts = o.m_DxfBoundPts;
    m_DxfFeaLines = o.m_DxfFeaLines;
    m_DxfFeaPts = o.m_DxfFeaPts;
    m_DxfInnerLines = o.m_DxfInnerLines;
    m_DxfInnerPts = o.m_DxfInnerPts;
    m_DxfFlags = o.m_DxfFlags;
    m_DxfFlavour = o.m_DxfFlavour;
    m_LayersCount = o.m_LayersCount;
    m_CurLayerId = o.m_CurLayerId;
    m_LayerShow = o.m_LayerShow;
    m_LayerShowSaved = o.m_LayerShowSaved;
    m_LayerColors = o.m_LayerColors;
    m_LayerNames = o.m_LayerNames;
    m_LineTypes = o.m_LineTypes;
    m_DefaultLayer = o.m_DefaultLayer;
    m_TextureNames = o.m_TextureNames;
    m_AuxText = o.m_AuxText;
    m_bAux1 = o.m_bAux1;
    m_bTexLengthCalculated = o.m_bTexLengthCalculated;
    m_TexLength = o.m_TexLength;
    m_MeshOps = o.m_MeshOps;
    m_LastMeshId = o.m_LastMeshId;
    m_MaxMeshOps = o.m_MaxMeshOps;
    m_CurMeshOp = o.m_CurMeshOp;
    m_MeshOpAux = o.m_MeshOpAux;
    m_CenterPoints = o.m_CenterPoints;
    m_CenterFaces = o.m_CenterFaces;
    for (int i = 0; i < 3; ++i) m_CenterFrame[i] = o.m_CenterFrame[i];
    for (int i = 0; i < 6; ++i) m_ModelBox[i] = o.m_ModelBox[i];
    m_bModelBoxValid = o.m_bModelBoxValid;
    m_bAux2 = o.m_bAux2;
    m_Curvatures = o.m_Curvatures;
    m_CurvatureMin = o.m_CurvatureMin;
    m_CurvatureMax = o.m_CurvatureMax;
    m_SegmentNet = o.m_SegmentNet;
    m_NewClines = o.m_NewClines;
    m_AuxPoints = o.m_AuxPoints;
    m_AuxInts = o.m_AuxInts;
    for (int i = 0; i < 6; ++i) m_SheetFrame[i] = o.m_SheetFrame[i];
    m_SheetWidth = o.m_SheetWidth;
    m_UsedLength = o.m_UsedLength;
    m_UsedArea = o.m_UsedArea;
    m_PiecesArea = o.m_PiecesArea;
    m_UseRatio = o.m_UseRatio;
    m_AuxEdges = o.m_AuxEdges;
    m_FitSplines = o.m_FitSplines;
    m_NextFitSplineId = o.m_NextFitSplineId;
    m_CutLine = o.m_CutLine;
    m_CutLineBak = o.m_CutLineBak;
    m_SelMeshIdx = o.m_SelMeshIdx;
    m_SelMeshIdxSet = o.m_SelMeshIdxSet;
    m_SelMeshIdxArr = o.m_SelMeshIdxArr;
    m_SelMeshIdxArrAll = o.m_SelMeshIdxArrAll;
    m_bShowFeatureLine = o.m_bShowFeatureLine;
    m_bCurvatureComputed = o.m_bCurvatureComputed;
}

CObjectBase* ZModel::CreateMe() const {
    try {
        return new ZModel();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void ZModel::ConvertToMs(CMesh&) {
    SetTextureOnOriginalModel(-1);
}

// ---- pieces and refined meshes ----

CToyMesh* ZModel::GetUnwrappedMesh(int i) {
    return i >= 0 && i < GetUnwrappedMeshSize() ? m_UnwrappedMeshes[i] : nullptr;
}

const CToyMesh* ZModel::GetUnwrappedMesh(int i) const {
    return i >= 0 && i < GetUnwrappedMeshSize() ? m_UnwrappedMeshes[i] : nullptr;
}

CToyMesh* ZModel::GetRefined3DMesh(int i) {
    return i >= 0 && i < GetRefinedMeshSize() ? m_RefinedMeshes[i] : nullptr;
}

void ZModel::AddOneUnwrappedMesh(CToyMesh* mesh) {
    std::unique_ptr<CToyMesh> held(mesh);
    m_UnwrappedMeshes.push_back(mesh);
    held.release();
}

void ZModel::AddOneRefinedMesh(CToyMesh* mesh) {
    std::unique_ptr<CToyMesh> held(mesh);
    m_RefinedMeshes.push_back(mesh);
    held.release();
}

void ZModel::InsertOneUnwrappedMesh(int i, CToyMesh* mesh) {
    std::unique_ptr<CToyMesh> held(mesh);
    if (i < 0 || i > GetUnwrappedMeshSize()) return;
    m_UnwrappedMeshes.insert(m_UnwrappedMeshes.begin() + i, mesh);
    held.release();
}

void ZModel::InsertOneRefinedMesh(int i, CToyMesh* mesh) {
    std::unique_ptr<CToyMesh> held(mesh);
    if (i < 0 || i > GetRefinedMeshSize()) return;
    m_RefinedMeshes.insert(m_RefinedMeshes.begin() + i, mesh);
    held.release();
}

void ZModel::DelOneUnwrappedMesh(int i) {
    if (i < 0 || i >= GetUnwrappedMeshSize()) return;
    delete m_UnwrappedMeshes[i];
    m_UnwrappedMeshes.erase(m_UnwrappedMeshes.begin() + i);
}

void ZModel::DelOneRefined3DMesh(int i) {
    if (i < 0 || i >= GetRefinedMeshSize()) return;
    delete m_RefinedMeshes[i];
    m_RefinedMeshes.erase(m_RefinedMeshes.begin() + i);
}

void ZModel::DeleteMeshes() {
    DeleteMeshList(m_UnwrappedMeshes);
    DeleteMeshList(m_RefinedMeshes);
}

void ZModel::ClearUnwrappedMesh(bool addWorkSlots) {
    DeleteMeshes();
    if (addWorkSlots) EnsureWorkSlots();
}

void ZModel::EnsureWorkSlots() {
    AddOneUnwrappedMesh(new CToyMesh());
    AddOneRefinedMesh(new CToyMesh());
}

int ZModel::GetNewMeshId() {
    int largest = 0;
    for (const CToyMesh* m : m_UnwrappedMeshes)
        if (m && m->m_MeshId > largest) largest = m->m_MeshId;
    m_LastMeshId = largest < INT32_MAX ? largest + 1 : largest;
    return m_LastMeshId;
}

// ---- model mesh ----

void ZModel::SetZModelMesh(const CToyMesh& mesh) {
    m_Model = mesh;
    SetModifiedFlag(true);
}

void ZModel::SetZModelMesh(const ZBaseMesh& mesh) {
    m_Model.m_vertices = mesh.m_vertices;
    m_Model.m_edges = mesh.m_edges;
    m_Model.m_faces = mesh.m_faces;
    m_Model.MarkGeometryChanged();
    SetModifiedFlag(true);
}

// ---- surface splines ----

void ZModel::AddA3DSpline(const C3DSpline& spline) {
    m_FitSplines.push_back(spline);
}

void ZModel::SetOneFitspline(int i, const C3DSpline& spline) {
    if (i < 0 || i >= GetFitsplineVarraySize()) return;
    m_FitSplines[i] = spline;
}

void ZModel::DeleteOneFitSpline(int i) {
    if (i < 0 || i >= GetFitsplineVarraySize()) return;
    m_FitSplines.erase(m_FitSplines.begin() + i);
}

void ZModel::Set3DSplineArray(cvector<C3DSpline>& splines) {
    m_FitSplines = splines;
}

void ZModel::ClearFitSplineVarray() {
    m_FitSplines.clear();
}

int ZModel::GetNewFitSplineID() {
    return m_NextFitSplineId++;
}

// ---- cut-line networks ----

void ZModel::ClearCutLine() { m_CutLine.Clear(); }

}  // namespace qorb
