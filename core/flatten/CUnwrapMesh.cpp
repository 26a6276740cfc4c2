// The flattening engine object: binding, parameters, accessors, and the entry points of the full
// flattening, which do no work.
#include "core/flatten/CUnwrapMesh.h"

namespace qorb {

// The engine keeps pointers into the piece's own arrays, so the piece must outlive the engine: the
// destructor still calls into it.
CUnwrapMesh::CUnwrapMesh(CToyMesh& piece)
    : m_pMesh(&piece), m_pVerts(&piece.m_vertices), m_pFaces(&piece.m_faces), m_pEdges(&piece.m_edges),
      m_pArrows(&piece.m_Arrows) {
    m_Transform.SetIdentity();
    m_VertX.resize(piece.m_vertices.size());
    m_FaceEx.resize(piece.m_faces.size());
    m_EdgeEx.resize(piece.m_edges.size());
}

CUnwrapMesh::~CUnwrapMesh() {
    if (m_pMesh) m_pMesh->MarkGeometryChanged();
}

void CUnwrapMesh::SetMesh(CToyMesh* piece) {
    if (!piece) return;
    // The piece being left is marked here because the destructor will reach only the one bound
    // last.
    if (m_pMesh) m_pMesh->MarkGeometryChanged();
    // Operations index the working records by the piece's ids, so both must follow the new piece.
    m_pMesh = piece;
    m_pVerts = &piece->m_vertices;
    m_pFaces = &piece->m_faces;
    m_pEdges = &piece->m_edges;
    m_pArrows = &piece->m_Arrows;
    // Fresh arrays are assigned instead of resized, since a resize would keep the former piece's
    // records at the ids both pieces share.
    m_VertX = cvector<ZVertX>(piece->m_vertices.size());
    m_FaceEx = cvector<ZFaceEx>(piece->m_faces.size());
    m_EdgeEx = cvector<ZEdgeEx>(piece->m_edges.size());
}

void CUnwrapMesh::SetUnwrappingParameters(double springConstant, double damping, int iterations) {
    m_SpringConstant = springConstant;
    m_Damping = damping;
    m_IterationCount = iterations;
}

// The result is a fraction, not a percentage: 30 listed faces of 120 give 0.25.
double CUnwrapMesh::CallBackUnwrappedPrecent() const {
    const int faces = GetFSize();
    if (faces <= 0) return 0;
    return double(m_UnwrappedFaces.size()) / double(faces);
}

double& CUnwrapMesh::GetUnwrappingAngle(int face, int vertex) {
    // Both sizes are checked because the piece can grow or shrink after the records were sized.
    if (face >= 0 && face < int(m_FaceEx.size()) && face < GetFSize()) {
        const int k = GetF(face).CornerOf(vertex);
        if (k >= 0) return m_FaceEx[face].GetUnwrappingAngle[k];
    }
    // Reset on every miss, so a value written through an earlier scratch reference is not read
    // back as an angle.
    m_NoCornerAngle = 0;
    return m_NoCornerAngle;
}

// Existing records keep their contents and new ones start as defaults. Nothing shrinks, so a
// record array may be longer than the piece's.
void CUnwrapMesh::FitWorkingRecords() {
    if (m_VertX.size() < m_pVerts->size()) m_VertX.resize(m_pVerts->size(), ZVertX());
    if (m_FaceEx.size() < m_pFaces->size()) m_FaceEx.resize(m_pFaces->size(), ZFaceEx());
    if (m_EdgeEx.size() < m_pEdges->size()) m_EdgeEx.resize(m_pEdges->size(), ZEdgeEx());
}

double CUnwrapMesh::MeanEdgeLength() {
    // An average of exactly -1 counts as not computed, even when the lengths are flagged as
    // initialised.
    if (!m_pMesh->m_edgeLengthsInitialised || m_pMesh->GetAverageLengthOfEdges() == -1)
        m_pMesh->InitializeEdgeLength();
    return m_pMesh->GetAverageLengthOfEdges();
}

void CUnwrapMesh::EnsureBoundaryFlags() {
    if (!m_pMesh->IsBoundaryFlagSet()) m_pMesh->SetBoundaryFlag(0, 0, 0);
}

const cvector<IntVec2>& CUnwrapMesh::BoundaryLoopEdges() {
    // An empty list stands for "not built", so a piece whose list stays empty has it sought again
    // on each call.
    if (m_pMesh->m_LineLoopDirs.empty()) m_pMesh->ObtainLpsAndDirs();
    return m_pMesh->m_LineLoopDirs;
}

bool CUnwrapMesh::IsBoundaryVertex(int v) const {
    // An open fan has one edge more than faces (3 faces, 4 edges), a closed ring equally many (6
    // and 6). A vertex with neither counts as not on the boundary.
    return GetV(v).GetAdjESize() != GetV(v).GetAdjFSize();
}

void CUnwrapMesh::UnwrappingProcess(cvector<int>*, int, cvector<bool>&, bool, ProgressCallback, double, double, bool) {}
void CUnwrapMesh::CenFaceUnwrapping(Pnt3&, Pnt3&, Pnt3&) {}
void CUnwrapMesh::AvoidOverlapForDart(bool*) {}
// The result is fixed whatever the input, so after true the caller's output arguments still hold
// what it passed in.
bool CUnwrapMesh::GeneralTriBandUnwrapping(cvector<int>*, cvector<int>&) { return true; }
bool CUnwrapMesh::UnwrapFaceBandWithInnerGLine(cvector<int>&) { return true; }
bool CUnwrapMesh::CreatInnerArrowOnRefinedMesh(CToyMesh*) { return true; }
bool CUnwrapMesh::CreatInnerArrowOnRefinedMesh(CGline&, CToyMesh*, CGline&, int&) { return true; }
bool CUnwrapMesh::CreatMaterialMesh(CToyMesh*, cvector<cvector<Pnt3>>&, cvector<Pnt3>&, int) { return true; }
bool CUnwrapMesh::GetFlattenedAngleOnVert(int, int&, int&, double&) { return true; }
bool CUnwrapMesh::Get3rdVertexUsingAngle(int, int, Pnt3&) { return true; }
bool CUnwrapMesh::CompExpectPosOnInnerArrow(CGline&, Pnt3&, Pnt3&, cvector<int>&, cvector<Pnt3>&) { return true; }
bool CUnwrapMesh::GetPosOnRefineMesh(Pnt3&, int, CToyMesh*, Pnt3&, int&) { return false; }
bool CUnwrapMesh::PreventOverlapForLocalRelax(cvector<int>*, cvector<int>*, int) { return false; }
cvector<int> CUnwrapMesh::GetGeneralTriBandIdx(cvector<int>*) { return cvector<int>(); }

}  // namespace qorb
