// The piece record: construction, copies, Clear and the transfers of mesh data between records.
#include "core/piece/CToyMesh.h"

#include <new>
#include <type_traits>
#include <utility>

#include "platform/Prompt.h"
#include "platform/Resources.h"

namespace qorb {

// Copies are built aside and moved in, so every member must move without throwing.
static_assert(std::is_nothrow_move_constructible_v<CToyMesh> && std::is_nothrow_move_assignable_v<CToyMesh>,
              "a member of the piece record does not move without throwing");

namespace {

void ReportOutOfMemory() { platform::MessageBox(platform::Tr("内存不足！"), nullptr, MB_OK); }

// -1 (none) stays -1.
int Shift(int id, int by) { return id < 0 ? id : id + by; }

}  // namespace

CToyMesh::CToyMesh() { ResetKernelFlags(); }

CToyMesh::CToyMesh(const ZBaseMesh& mesh) : ZBaseMesh(mesh) { ResetKernelFlags(); }

void CToyMesh::ResetKernelFlags() {
    m_boundaryFlagSet = false;
    m_angleInitialized = false;
    m_edgeLengthComputed = false;
    m_edgeLengthsInitialised = false;
    m_meanValid = false;
}

CToyMesh& CToyMesh::operator=(const CToyMesh& o) {
    if (this != &o) {
        CToyMesh copy(o);
        *this = std::move(copy);
    }
    return *this;
}

void CToyMesh::Clear() {
    clear();
    m_MeshId = -1;
    m_MsLayerId = -1;
    m_SplineVarray.clear();
    m_LineArr.clear();
    m_Texts.clear();
    m_MarkPts.clear();
    m_Notch3D.clear();
    m_Arrows.clear();
    m_GLines2D.clear();
    m_GLine2DPts.clear();
    m_FeaLinePts.faceIds.clear();
    m_FeaLinePts.bary.clear();
    m_FeaLinePts.pts2D.clear();
    m_FeaLinePts.has2D = false;
    m_Flags1.clear();
    m_LineLoopDirs.clear();
    m_ClineInfo2D.clear();
    m_LineInfo2D.clear();
    m_ClineInfo2D3.clear();
    m_bAdjDirExist = false;
    m_SplBoundFlags.clear();
    m_PencilLines.clear();
    m_bHasTexCoord = false;
    m_TexScale = Pnt3(0, 0, 0);
    m_TexOffset = Pnt3(0, 0, 0);
    m_TexAngle = 0;
    m_TexFileName = String();
    m_bDlgPosInitilized = false;
    m_bAngleReset = false;
    m_SharpVertices.clear();
    m_bFlagOfDeformation = false;
    m_bDeformValCalculated = false;
    m_bUnwrapped = false;
    m_edgeLengthComputed = false;
}

bool CToyMesh::GetDataFromZBaseMesh(const ZBaseMesh& src) {
    if (&src == static_cast<const ZBaseMesh*>(this)) return true;
    try {
        cvector<ZVert> vertices(src.m_vertices);
        cvector<ZFace> faces(src.m_faces);
        cvector<ZEdge> edges(src.m_edges);
        m_vertices = std::move(vertices);
        m_faces = std::move(faces);
        m_edges = std::move(edges);
        MarkGeometryChanged();
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
        return false;
    }
    m_scale = src.m_scale;
    m_smoothAngle = src.m_smoothAngle;
    m_averageEdgeLength = src.m_averageEdgeLength;
    m_meanValid = src.m_meanValid;
    m_boundaryFlagSet = src.m_boundaryFlagSet;
    m_edgeLengthsInitialised = src.m_edgeLengthsInitialised;
    m_meanCrossingLength = src.m_meanCrossingLength;
    m_crossingLengthValid = src.m_crossingLengthValid;
    m_curvatureComputed = src.m_curvatureComputed;
    m_modelBoxMin = src.m_modelBoxMin;
    m_modelBoxMax = src.m_modelBoxMax;
    m_modelCentre = src.m_modelCentre;
    return true;
}

bool CToyMesh::AddDataFromZBaseMesh(const ZBaseMesh& src, bool setSubMesh, int subMeshId) {
    const int V = GetVSize(), F = GetFSize(), E = GetESize();
    const unsigned nv = src.m_vertices.size(), nf = src.m_faces.size(), ne = src.m_edges.size();
    try {
        // The shifted copies and the grown storage are made before anything of this mesh changes.
        cvector<ZVert> vertices(src.m_vertices);
        cvector<ZFace> faces(src.m_faces);
        cvector<ZEdge> edges(src.m_edges);
        for (ZVert& v : vertices) {
            for (int& e : v.AdjE()) e = Shift(e, E);
            for (int& f : v.AdjF()) f = Shift(f, F);
        }
        const int raise = 100 * src.m_partNumber;
        for (ZFace& f : faces) {
            f.SetVertex(Shift(f.p(0), V), Shift(f.p(1), V), Shift(f.p(2), V));
            f.SetEdgeRef(Shift(f.GetEdgeRef(0), E), Shift(f.GetEdgeRef(1), E), Shift(f.GetEdgeRef(2), E));
            f.SetAdjacent(Shift(f.GetAdjacent(0), F), Shift(f.GetAdjacent(1), F), Shift(f.GetAdjacent(2), F));
            f.GetSubMeshID() = setSubMesh ? subMeshId : f.GetSubMeshID() + raise;
        }
        for (ZEdge& e : edges) {
            e.SetIndex(Shift(e.GetIndex(0), V), Shift(e.GetIndex(1), V));
            e.GetFIdx(0) = Shift(e.GetFIdx(0), F);
            e.GetFIdx(1) = Shift(e.GetFIdx(1), F);
        }
        m_vertices.reserve(unsigned(V) + nv);
        m_faces.reserve(unsigned(F) + nf);
        m_edges.reserve(unsigned(E) + ne);
        // Within the reserved storage: moves only, nothing can fail from here.
        m_vertices.resize(unsigned(V) + nv);
        m_faces.resize(unsigned(F) + nf);
        m_edges.resize(unsigned(E) + ne);
        for (unsigned i = 0; i < nv; ++i) m_vertices[int(V + i)] = std::move(vertices[int(i)]);
        for (unsigned i = 0; i < nf; ++i) m_faces[int(F + i)] = std::move(faces[int(i)]);
        for (unsigned i = 0; i < ne; ++i) m_edges[int(E + i)] = std::move(edges[int(i)]);
        MarkGeometryChanged();
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
        return false;
    }
    m_modelBoxMin = src.m_modelBoxMin;
    m_modelBoxMax = src.m_modelBoxMax;
    m_smoothAngle = src.m_smoothAngle;
    m_edgeLengthsInitialised = false;
    m_averageEdgeLength = 0;
    m_meanValid = false;
    m_boundaryFlagSet = false;
    return true;
}

void CToyMesh::CopyZMesh(CToyMesh& dest) const {
    try {
        dest = *this;
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
    }
}

}  // namespace qorb
