// The mesh record: "SANG " smoothing angle, "BSVT " vertex positions and texture coordinates,
// "BSFC " faces with visibility and sub-mesh number. Edges, adjacency and normals are rebuilt on load.
#include "core/mesh/ZBaseMesh.h"
#include "qorb/Stream.h"

#include <cstring>
#include <string>
#include <vector>

namespace qorb {

namespace {
// Separators belong to the text form only; binary values follow each other directly.
struct Writer {
    CStreamBaseO& os;
    void sep(const char* s) {
        if (os.ascii()) os << s;
    }
};

// Reads four bytes and, when they are the tag, the blank after it. A tag that does not match is not
// given back: the next attempt reads the bytes after it, as files of the original expect.
bool TakeTag(CStreamBaseI& is, const char* tag) {
    char buf[4];
    if (is.read(buf, 4) != 4 || std::memcmp(buf, tag, 4) != 0) return false;
    char blank;
    is.read(&blank, 1);
    return true;
}

// The smallest number of bytes one record item can take in the current mode, for checking a count
// against what the stream still holds before anything is allocated.
void CheckCount(CStreamBaseI& is, int count, std::uint64_t bytesEach, const char* what) {
    if (count < 0) throw IOException(std::string("mesh record: negative ") + what + " count " + std::to_string(count));
    std::uint64_t left = is.bytes_left();
    if (left != UINT64_MAX && std::uint64_t(count) * bytesEach > left)
        throw IOException(std::string("mesh record: ") + what + " count " + std::to_string(count) +
                          " exceeds the " + std::to_string(left) + " bytes left");
}

struct FaceRec {
    bool visible;
    int c[3];
    int sub;
};
} // namespace

bool ZBaseMesh::SaveWY(CStreamBaseO& os) const {
    Writer w{os};
    os << "SANG ";
    os << m_smoothAngle;
    w.sep("\n");
    os << "BSVT ";
    os << GetVSize();
    w.sep("\n");
    for (int v = 0; v < GetVSize(); ++v) {
        const Pnt3& p = m_vertices[v].Co3d();
        os << p.x;
        w.sep(" ");
        os << p.y;
        w.sep(" ");
        os << p.z;
        w.sep("\n");
    }
    for (int v = 0; v < GetVSize(); ++v) {
        const Pnt2& t = m_vertices[v].UV();
        os << t.x;
        w.sep(" ");
        os << t.y;
        w.sep("\n");
    }
    os << "BSFC ";
    os << GetFSize();
    w.sep("\n");
    for (int f = 0; f < GetFSize(); ++f) {
        const ZFace& face = m_faces[f];
        os << face.GetVisible();
        w.sep("\n");
        os << face.p(0);
        w.sep(" ");
        os << face.p(1);
        w.sep(" ");
        os << face.p(2);
        w.sep("\n");
        os << face.GetSubMeshID();
        w.sep("\n");
    }
    return true;
}

bool ZBaseMesh::LoadWY(CStreamBaseI& is, float, CString, bool textMode) {
    MarkGeometryChanged();
    // In text mode each value reader takes the one separator after its value itself.
    const bool oldMode = is.ascii();
    is.SetAsciiMode(textMode);
    struct Restore {
        CStreamBaseI& s;
        bool mode;
        ~Restore() { s.SetAsciiMode(mode); }
    } restore{is, oldMode};

    bool haveAngle = false, haveVerts = false, haveFaces = false;
    double angle = 0;
    std::vector<Pnt3> pos;
    std::vector<Pnt2> uv;
    std::vector<FaceRec> faces;

    if (TakeTag(is, "SANG")) {
        is >> angle;
        haveAngle = true;
    }
    if (TakeTag(is, "BSVT")) {
        int n = 0;
        is >> n;
        CheckCount(is, n, textMode ? 10 : 40, "vertex");
        // Grown as values arrive, so a count larger than the data fails at the end of the stream
        // instead of allocating for it.
        for (int i = 0; i < n; ++i) {
            Pnt3 p;
            is >> p.x >> p.y >> p.z;
            pos.push_back(p);
        }
        for (int i = 0; i < n; ++i) {
            Pnt2 t;
            is >> t.x >> t.y;
            uv.push_back(t);
        }
        haveVerts = true;
    }
    const int vertexCount = haveVerts ? int(pos.size()) : GetVSize();
    if (TakeTag(is, "BSFC")) {
        int m = 0;
        is >> m;
        CheckCount(is, m, textMode ? 10 : 17, "face");
        for (int i = 0; i < m; ++i) {
            FaceRec r;
            is >> r.visible >> r.c[0] >> r.c[1] >> r.c[2] >> r.sub;
            for (int k = 0; k < 3; ++k)
                if (r.c[k] < 0 || r.c[k] >= vertexCount)
                    throw IOException("mesh record: face " + std::to_string(i) + " has corner " +
                                      std::to_string(r.c[k]) + ", outside the " + std::to_string(vertexCount) +
                                      " vertices");
            faces.push_back(r);
        }
        haveFaces = true;
    } else {
        // Faces kept from before must still fit the vertices just read.
        for (int f = 0; f < GetFSize(); ++f)
            for (int k = 0; k < 3; ++k)
                if (m_faces[f].p(k) < 0 || m_faces[f].p(k) >= vertexCount)
                    throw IOException("mesh record: the faces do not fit the vertex section");
    }

    // The whole record is read: only now does the mesh change.
    if (haveAngle) m_smoothAngle = angle;
    if (haveVerts) {
        SetVSize(int(pos.size()));
        for (size_t i = 0; i < pos.size(); ++i) {
            m_vertices[int(i)].Co3d() = pos[i];
            m_vertices[int(i)].UV() = uv[i];
        }
    }
    if (haveFaces) {
        SetFSize(int(faces.size()));
        for (size_t i = 0; i < faces.size(); ++i) {
            ZFace& f = m_faces[int(i)];
            f.GetVisible() = faces[i].visible;
            f.SetVertex(faces[i].c[0], faces[i].c[1], faces[i].c[2]);
            f.GetSubMeshID() = faces[i].sub;
        }
    }
    CreateEdgeInfoOfMesh();
    ComputeNormals(false, true);
    return true;
}

} // namespace qorb
