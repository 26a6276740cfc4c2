#pragma once
// The base library's indexed polygon mesh, used for scenes and exchange files: vertices, texture
// vertices, colours, normals, faces, edges and three adjacency tables.
#include "qorb/Color.h"
#include "qorb/ObjectBase.h"

namespace qorb {

// An irregular two-dimensional table: row i is entries[start[i] .. start[i] + count[i]).
template <class T>
class irreg2d {
public:
    T& at(unsigned i, unsigned k) { return m_Data[int(m_Start[int(i)] + k)]; }
    const T& at(unsigned i, unsigned k) const { return m_Data[int(m_Start[int(i)] + k)]; }
    unsigned get_count(unsigned i) const { return m_Count[int(i)]; }
    unsigned get_rows() const { return m_Count.size(); }

    void clear() {
        m_Data.clear();
        m_Start.clear();
        m_Count.clear();
        m_Extra.clear();
    }
    // Appends a row of n entries.
    void add_row(const T* entries, unsigned n) {
        m_Start.push_back(m_Data.size());
        m_Count.push_back(n);
        for (unsigned k = 0; k < n; ++k) m_Data.push_back(entries[k]);
    }

    cvector<T>& data() { return m_Data; }
    const cvector<T>& data() const { return m_Data; }
    cvector<unsigned>& starts() { return m_Start; }
    const cvector<unsigned>& starts() const { return m_Start; }
    cvector<unsigned>& counts() { return m_Count; }
    const cvector<unsigned>& counts() const { return m_Count; }
    cvector<unsigned>& extra() { return m_Extra; }
    const cvector<unsigned>& extra() const { return m_Extra; }

private:
    cvector<T> m_Data;
    cvector<unsigned> m_Start;
    cvector<unsigned> m_Count;
    cvector<unsigned> m_Extra;  // carried with the table, no member interprets it
};

// A face without its adjacency.
class CFaceData {
public:
    CFaceData() = default;

    unsigned m_V[3] = {0, 0, 0};        // vertex indices
    unsigned m_N[3] = {0, 0, 0};        // normal indices
    unsigned m_T[2][3] = {{0, 0, 0}, {0, 0, 0}};  // two texture-vertex index sets
    bool m_bEdgeVisible[3] = {false, false, false};
    bool m_bVisible = false;
    int m_nMaterialID = 0;
    CfColor m_Color{0, 0, 0, 0};
    int m_nReserved = 0;
};

class CBaseFace : public CFaceData {
public:
    CBaseFace() { m_bVisible = true; }
    CBaseFace(unsigned a, unsigned b, unsigned c) {
        SetIndex(a, b, c);
        m_bEdgeVisible[0] = m_bEdgeVisible[1] = m_bEdgeVisible[2] = true;
        m_bVisible = true;
        m_nMaterialID = 0;
        m_nReserved = -1;
    }

    void SetIndex(unsigned a, unsigned b, unsigned c) { m_V[0] = a, m_V[1] = b, m_V[2] = c; }
    void SetNormIndex(unsigned a, unsigned b, unsigned c) { m_N[0] = a, m_N[1] = b, m_N[2] = c; }
    void SetTIndex(int set, unsigned a, unsigned b, unsigned c) { m_T[set][0] = a, m_T[set][1] = b, m_T[set][2] = c; }
    void SetEdgeVisible(bool a, bool b, bool c) { m_bEdgeVisible[0] = a, m_bEdgeVisible[1] = b, m_bEdgeVisible[2] = c; }
    void SetEdgeRef(unsigned a, unsigned b, unsigned c) { m_E[0] = a, m_E[1] = b, m_E[2] = c; }
    void SetEdgeRef(int i, unsigned e) { m_E[i] = e; }
    void SetAdjacent(unsigned a, unsigned b, unsigned c) { m_F[0] = a, m_F[1] = b, m_F[2] = c; }
    void SetAdjacent(int i, unsigned f) { m_F[i] = f; }
    void SetMaterialID(int id) { m_nMaterialID = id; }
    void SetColor(const CfColor& c) { m_Color = c; }
    void SetVisible(bool v) { m_bVisible = v; }

    unsigned& operator[](int i) { return m_V[i]; }
    unsigned operator[](int i) const { return m_V[i]; }
    unsigned v(int i) const { return m_V[i]; }
    unsigned& n(int i) { return m_N[i]; }
    unsigned n(int i) const { return m_N[i]; }
    unsigned& t(int set, int i) { return m_T[set][i]; }
    unsigned t(int set, int i) const { return m_T[set][i]; }
    bool GetEdgeVisible(int i) const { return m_bEdgeVisible[i]; }
    int GetMaterialID() const { return m_nMaterialID; }
    CfColor& GetColor() { return m_Color; }
    const CfColor& GetColor() const { return m_Color; }
    bool GetVisible() const { return m_bVisible; }
    unsigned GetEdgeRef(int i) const { return m_E[i]; }
    unsigned GetAdjacent(int i) const { return m_F[i]; }

    // Converts to CFaceData as its base: the first part of the face.

    // Reverses the winding: corners 0 and 2 swap (with their normal and texture indices), so edges 0
    // and 1 swap (with their visible flags); the adjacent faces stay as they are.
    void Flip();

    unsigned m_E[3] = {0, 0, 0};  // edge references
    unsigned m_F[3] = {0, 0, 0};  // adjacent faces
};

class CBaseEdge {
public:
    CBaseEdge() = default;
    CBaseEdge(int a, int b) : m_P{a, b} {}
    CBaseEdge(int a, int b, bool visible) : m_P{a, b}, m_bVisible(visible) {}

    int& p(int i) { return m_P[i]; }
    int p(int i) const { return m_P[i]; }
    void SetIndex(int a, int b) { m_P[0] = a, m_P[1] = b; }
    bool GetVisible() const { return m_bVisible; }
    void SetVisible(bool v) { m_bVisible = v; }

    int m_P[2] = {0, 0};
    bool m_bVisible = true;
};

class CMesh : public CGeoObj {
public:
    CMesh() = default;
    CMesh(const CMesh&) = default;
    CMesh& operator=(const CMesh&) = default;
    ~CMesh() override = default;

    std::uint32_t ClassID() const override { return kClassIdMesh; }
    // A tagged binary record: counts are checked against the bytes left before anything is taken, and
    // every index against what it names. A record without its topology gets it built (BuildTopology),
    // so the table and edge accessors hold on any loaded mesh.
    bool Save(CStreamBaseO& out, C3DScene& scene) override;
    bool Load(CStreamBaseI& in, C3DScene& scene) override;
    CObjectBase* CreateMe() const override { return new CMesh; }
    void ConvertToMs(CMesh& target) override { target = *this; }

    Pnt3& GetTVert(int i) { return m_TVerts[i]; }
    CfColor& GetVCol(int i) { return m_VCols[i]; }
    Pnt3& GetNorm(int i) { return m_Norms[i]; }
    Pnt3& GetFNorm(int i) { return m_FNorms[i]; }
    CBaseFace& GetFace(int i) { return m_Faces[i]; }
    CBaseEdge& GetEdge(int i) { return m_Edges[i]; }
    const Pnt3& GetTVert(int i) const { return m_TVerts[i]; }
    const CfColor& GetVCol(int i) const { return m_VCols[i]; }
    const Pnt3& GetNorm(int i) const { return m_Norms[i]; }
    const Pnt3& GetFNorm(int i) const { return m_FNorms[i]; }
    const CBaseFace& GetFace(int i) const { return m_Faces[i]; }
    const CBaseEdge& GetEdge(int i) const { return m_Edges[i]; }

    unsigned VFRefCount(unsigned v) const { return m_VF.get_count(v); }
    unsigned VFRef(unsigned v, unsigned k) const { return m_VF.at(v, k); }
    unsigned EFRefCount(unsigned e) const { return m_EF.get_count(e); }
    unsigned EFRef(unsigned e, unsigned k) const { return m_EF.at(e, k); }
    unsigned VERefCount(unsigned v) const { return m_VE.get_count(v); }
    unsigned VERef(unsigned v, unsigned k) const { return m_VE.at(v, k); }

    unsigned GetFaceCount() const { return m_Faces.size(); }
    unsigned GetEdgeCount() const { return m_Edges.size(); }
    cvector<Pnt3>& GetTVertArray() { return m_TVerts; }
    cvector<CfColor>& GetVColArray() { return m_VCols; }
    cvector<Pnt3>& GetNormArray() { return m_Norms; }
    cvector<Pnt3>& GetFNormArray() { return m_FNorms; }
    cvector<CBaseFace>& GetFaceArray() { return m_Faces; }
    cvector<CBaseEdge>& GetEdgeArray() { return m_Edges; }

    // Rebuilds the edges (one per pair of vertices that a face side joins, in the order first met),
    // each face's edge references (edge i joins corners i and i + 1) and adjacent faces (the other
    // face on that edge, or 0xFFFFFFFF), and the three tables. False, with nothing changed, when a
    // face names a vertex that does not exist.
    bool BuildTopology();

private:
    cvector<Pnt3> m_TVerts;
    cvector<CfColor> m_VCols;
    cvector<Pnt3> m_Norms;
    cvector<Pnt3> m_FNorms;
    cvector<CBaseFace> m_Faces;
    cvector<CBaseEdge> m_Edges;
    irreg2d<unsigned> m_VF;
    irreg2d<unsigned> m_EF;
    irreg2d<unsigned> m_VE;
    double m_dReserved = 0;  // carried with the mesh, no member interprets it
};

constexpr unsigned kNoIndex = 0xFFFFFFFFu;

} // namespace qorb
