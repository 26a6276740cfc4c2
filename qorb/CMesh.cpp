#include "qorb/CMesh.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "qorb/Stream.h"

namespace qorb {

void CBaseFace::Flip() {
    std::swap(m_V[0], m_V[2]);
    std::swap(m_N[0], m_N[2]);
    std::swap(m_T[0][0], m_T[0][2]);
    std::swap(m_T[1][0], m_T[1][2]);
    std::swap(m_bEdgeVisible[0], m_bEdgeVisible[1]);
    std::swap(m_E[0], m_E[1]);
}

namespace {

// Rows of a table from per-row lists.
void FillTable(irreg2d<unsigned>& t, const std::vector<std::vector<unsigned>>& rows) {
    t.clear();
    for (const auto& r : rows) t.add_row(r.data(), unsigned(r.size()));
}

} // namespace

bool CMesh::BuildTopology() {
    unsigned nv = m_Verts.size(), nf = m_Faces.size();
    for (unsigned f = 0; f < nf; ++f)
        for (int i = 0; i < 3; ++i)
            if (m_Faces[int(f)].m_V[i] >= nv) return false;

    cvector<CBaseEdge> edges;
    std::unordered_map<std::uint64_t, unsigned> index;  // (low vertex, high vertex) -> edge
    std::vector<std::vector<unsigned>> vf(nv), ve(nv), ef;
    for (unsigned f = 0; f < nf; ++f) {
        CBaseFace& face = m_Faces[int(f)];
        for (int i = 0; i < 3; ++i) {
            unsigned a = face.m_V[i], b = face.m_V[(i + 1) % 3];
            std::uint64_t key = (std::uint64_t(std::min(a, b)) << 32) | std::max(a, b);
            auto [it, fresh] = index.emplace(key, edges.size());
            if (fresh) {
                edges.push_back(CBaseEdge(int(a), int(b), face.m_bEdgeVisible[i]));
                ef.emplace_back();
                ve[a].push_back(it->second);
                if (b != a) ve[b].push_back(it->second);
            }
            face.m_E[i] = it->second;
            ef[it->second].push_back(f);
        }
        for (int i = 0; i < 3; ++i) {
            unsigned v = face.m_V[i];
            if (vf[v].empty() || vf[v].back() != f) vf[v].push_back(f);
        }
    }
    for (unsigned f = 0; f < nf; ++f) {
        CBaseFace& face = m_Faces[int(f)];
        for (int i = 0; i < 3; ++i) {
            face.m_F[i] = kNoIndex;
            for (unsigned g : ef[face.m_E[i]])
                if (g != f) {
                    face.m_F[i] = g;
                    break;
                }
        }
    }
    m_Edges = std::move(edges);
    FillTable(m_VF, vf);
    FillTable(m_EF, ef);
    FillTable(m_VE, ve);
    return true;
}

// ---- record ----

namespace {

constexpr char kMeshTag[5] = "QMSH";
constexpr unsigned kMeshVersion = 1;

void PutPnt(CStreamBaseO& s, const Pnt3& p) { s << p.x << p.y << p.z; }
void GetPnt(CStreamBaseI& s, Pnt3& p) { s >> p.x >> p.y >> p.z; }

template <class T, class Put>
void PutList(CStreamBaseO& s, const cvector<T>& v, Put put) {
    s << (unsigned long)v.size();
    for (const T& e : v) put(s, e);
}

// The count is checked against the bytes left (each element takes at least bytesEach) first.
template <class T, class Get>
void GetList(CStreamBaseI& s, cvector<T>& v, unsigned bytesEach, const char* what, Get get) {
    unsigned long n = 0;
    s >> n;
    s.require(std::uint64_t(n) * bytesEach, what);
    v.resize(unsigned(n));
    for (T& e : v) get(s, e);
}

void PutTable(CStreamBaseO& s, const irreg2d<unsigned>& t) {
    auto u = [](CStreamBaseO& o, unsigned x) { o << x; };
    PutList(s, t.data(), u);
    PutList(s, t.starts(), u);
    PutList(s, t.counts(), u);
    PutList(s, t.extra(), u);
}

void GetTable(CStreamBaseI& s, irreg2d<unsigned>& t) {
    auto u = [](CStreamBaseI& i, unsigned& x) { i >> x; };
    GetList(s, t.data(), 4, "mesh table", u);
    GetList(s, t.starts(), 4, "mesh table", u);
    GetList(s, t.counts(), 4, "mesh table", u);
    GetList(s, t.extra(), 4, "mesh table", u);
}

// Every row lies inside the entries and every entry names an existing element.
bool TableValid(const irreg2d<unsigned>& t, unsigned rows, unsigned targets) {
    if (t.get_rows() == 0 && t.data().size() == 0) return true;  // not built
    if (t.starts().size() != rows || t.counts().size() != rows) return false;
    for (unsigned i = 0; i < rows; ++i)
        if (std::uint64_t(t.starts()[int(i)]) + t.counts()[int(i)] > t.data().size()) return false;
    for (unsigned e : t.data())
        if (e >= targets) return false;
    return true;
}

} // namespace

bool CMesh::Save(CStreamBaseO& out, C3DScene&) {
    out.SetAsciiMode(false);
    out.write(kMeshTag, 4);
    out << kMeshVersion;
    PutList(out, m_Verts, PutPnt);
    PutList(out, m_TVerts, PutPnt);
    PutList(out, m_VCols, [](CStreamBaseO& s, const CfColor& c) { s << c[0] << c[1] << c[2] << c[3]; });
    PutList(out, m_Norms, PutPnt);
    PutList(out, m_FNorms, PutPnt);
    PutList(out, m_Faces, [](CStreamBaseO& s, const CBaseFace& f) {
        for (unsigned v : f.m_V) s << v;
        for (unsigned v : f.m_N) s << v;
        for (const auto& set : f.m_T)
            for (unsigned v : set) s << v;
        for (bool b : f.m_bEdgeVisible) s << b;
        s << f.m_bVisible << f.m_nMaterialID;
        for (int i = 0; i < 4; ++i) s << f.m_Color[i];
        s << f.m_nReserved;
        for (unsigned v : f.m_E) s << v;
        for (unsigned v : f.m_F) s << v;
    });
    PutList(out, m_Edges, [](CStreamBaseO& s, const CBaseEdge& e) { s << e.m_P[0] << e.m_P[1] << e.m_bVisible; });
    PutTable(out, m_VF);
    PutTable(out, m_EF);
    PutTable(out, m_VE);
    out << m_dReserved;
    return true;
}

bool CMesh::Load(CStreamBaseI& in, C3DScene&) {
    in.SetAsciiMode(false);
    char tag[4];
    if (in.read(tag, 4) != 4 || std::memcmp(tag, kMeshTag, 4) != 0) return false;
    unsigned version = 0;
    in >> version;
    if (version != kMeshVersion) return false;
    CMesh m;
    GetList(in, m.m_Verts, 24, "mesh vertices", GetPnt);
    GetList(in, m.m_TVerts, 24, "mesh texture vertices", GetPnt);
    GetList(in, m.m_VCols, 16, "mesh colours", [](CStreamBaseI& s, CfColor& c) { s >> c[0] >> c[1] >> c[2] >> c[3]; });
    GetList(in, m.m_Norms, 24, "mesh normals", GetPnt);
    GetList(in, m.m_FNorms, 24, "mesh face normals", GetPnt);
    GetList(in, m.m_Faces, 100, "mesh faces", [](CStreamBaseI& s, CBaseFace& f) {
        for (unsigned& v : f.m_V) s >> v;
        for (unsigned& v : f.m_N) s >> v;
        for (auto& set : f.m_T)
            for (unsigned& v : set) s >> v;
        for (bool& b : f.m_bEdgeVisible) s >> b;
        s >> f.m_bVisible >> f.m_nMaterialID;
        for (int i = 0; i < 4; ++i) s >> f.m_Color[i];
        s >> f.m_nReserved;
        for (unsigned& v : f.m_E) s >> v;
        for (unsigned& v : f.m_F) s >> v;
    });
    GetList(in, m.m_Edges, 9, "mesh edges", [](CStreamBaseI& s, CBaseEdge& e) { s >> e.m_P[0] >> e.m_P[1] >> e.m_bVisible; });
    GetTable(in, m.m_VF);
    GetTable(in, m.m_EF);
    GetTable(in, m.m_VE);
    in >> m.m_dReserved;

    // Indexes are checked here once, so the unchecked accessors stay safe on a loaded mesh.
    unsigned nv = m.m_Verts.size(), nf = m.m_Faces.size(), ne = m.m_Edges.size();
    for (const CBaseFace& f : m.m_Faces)
        for (unsigned v : f.m_V)
            if (v >= nv) return false;
    for (const CBaseEdge& e : m.m_Edges)
        for (int v : e.m_P)
            if (v < 0 || unsigned(v) >= nv) return false;
    if (!TableValid(m.m_VF, nv, nf) || !TableValid(m.m_EF, ne, nf) || !TableValid(m.m_VE, nv, ne)) return false;
    // A record written before its topology was built has none: build it, so that every loaded mesh
    // answers the table and edge accessors.
    auto notBuilt = [](const irreg2d<unsigned>& t) { return t.get_rows() == 0 && t.data().size() == 0; };
    bool missing = (nv > 0 && (notBuilt(m.m_VF) || notBuilt(m.m_VE))) || (ne > 0 && notBuilt(m.m_EF)) ||
                   (nf > 0 && ne == 0);
    if (missing) {
        if (!m.BuildTopology()) return false;
    } else {
        for (const CBaseFace& f : m.m_Faces)
            for (int i = 0; i < 3; ++i)
                if (f.m_E[i] >= ne || (f.m_F[i] >= nf && f.m_F[i] != kNoIndex)) return false;
    }
    m.m_bModified = m_bModified;
    *this = std::move(m);
    return true;
}

} // namespace qorb
