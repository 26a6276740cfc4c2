#define GL_GLEXT_PROTOTYPES 1
#include "ui/view3d/SurfaceBuffers.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

#include "core/mesh/ZBaseMesh.h"

namespace {

// Whether the mesh's edge list describes its faces: every edge's ends and faces in range, each face
// it names holding both ends, and each face reached by exactly its three edges in all.
bool EdgesMatchFaces(const qorb::ZBaseMesh& mesh) {
    const int nv = mesh.GetVSize(), nf = mesh.GetFSize(), ne = mesh.GetESize();
    if (ne == 0 && nf > 0) return false;
    std::int64_t sides = 0;
    for (int e = 0; e < ne; ++e) {
        const qorb::ZEdge& edge = mesh.GetE(e);
        if (edge.deleted) continue;
        const int a = edge.GetIndex(0), b = edge.GetIndex(1);
        if (a < 0 || a >= nv || b < 0 || b >= nv || a == b) return false;
        for (int k = 0; k < 2; ++k) {
            const int f = edge.GetFIdx(k);
            if (f == -1) continue;
            if (f < 0 || f >= nf) return false;
            const qorb::ZFace& face = mesh.GetF(f);
            bool hasA = false, hasB = false;
            for (int c = 0; c < 3; ++c) {
                hasA = hasA || face.GetIndex(c) == a;
                hasB = hasB || face.GetIndex(c) == b;
            }
            if (!hasA || !hasB) return false;
            ++sides;
        }
    }
    return sides == std::int64_t(nf) * 3;
}

bool FaceDrawn(const qorb::ZBaseMesh& mesh, int f) {
    if (f < 0 || f >= mesh.GetFSize()) return false;
    const qorb::ZFace& face = mesh.GetF(f);
    if (!face.GetVisible()) return false;
    for (int k = 0; k < 3; ++k)
        if (face.GetIndex(k) < 0 || face.GetIndex(k) >= mesh.GetVSize()) return false;
    return true;
}

// Each edge of a drawn face once, as pairs of vertex indices: from the mesh's edge list when it
// matches the faces, otherwise from the faces' sides with the shared ones merged. With the edge list,
// faces gets the two faces of each line (-1 for none).
std::vector<std::uint32_t> EdgeLines(const qorb::ZBaseMesh& mesh, std::vector<std::int32_t>& faces) {
    std::vector<std::uint32_t> lines;
    faces.clear();
    if (EdgesMatchFaces(mesh)) {
        lines.reserve(size_t(mesh.GetESize()) * 2);
        faces.reserve(size_t(mesh.GetESize()) * 2);
        for (int e = 0; e < mesh.GetESize(); ++e) {
            const qorb::ZEdge& edge = mesh.GetE(e);
            if (edge.deleted || !(FaceDrawn(mesh, edge.GetFIdx(0)) || FaceDrawn(mesh, edge.GetFIdx(1)))) continue;
            lines.insert(lines.end(), {std::uint32_t(edge.GetIndex(0)), std::uint32_t(edge.GetIndex(1))});
            faces.insert(faces.end(), {edge.GetFIdx(0), edge.GetFIdx(1)});
        }
        return lines;
    }
    std::vector<std::uint64_t> sides;
    sides.reserve(size_t(mesh.GetFSize()) * 3);
    for (int f = 0; f < mesh.GetFSize(); ++f) {
        if (!FaceDrawn(mesh, f)) continue;
        const qorb::ZFace& face = mesh.GetF(f);
        for (int k = 0; k < 3; ++k) {
            const std::uint64_t a = std::uint32_t(face.GetIndex(k)), b = std::uint32_t(face.GetIndex((k + 1) % 3));
            sides.push_back(a < b ? a << 32 | b : b << 32 | a);
        }
    }
    std::sort(sides.begin(), sides.end());
    sides.erase(std::unique(sides.begin(), sides.end()), sides.end());
    lines.reserve(sides.size() * 2);
    for (const std::uint64_t s : sides) lines.insert(lines.end(), {std::uint32_t(s >> 32), std::uint32_t(s)});
    return lines;
}

} // namespace

void CSurfaceBuffers::Update(const qorb::ZBaseMesh& mesh) {
    const int nv = mesh.GetVSize(), nf = mesh.GetFSize();
    if (m_bValid && nv == m_nVertices && nf == m_nFaces) return;
    if (!m_Vbo) {
        glGenBuffers(1, &m_Vbo);
        glGenBuffers(1, &m_TriIbo);
        glGenBuffers(1, &m_LineIbo);
    }
    std::vector<float> vertices(size_t(nv) * 6);
    for (int i = 0; i < nv; ++i) {
        const qorb::ZVert& v = mesh.GetV(i);
        float* d = &vertices[size_t(i) * 6];
        d[0] = float(v.Co3d().x), d[1] = float(v.Co3d().y), d[2] = float(v.Co3d().z);
        d[3] = float(v.Normal().x), d[4] = float(v.Normal().y), d[5] = float(v.Normal().z);
    }
    std::vector<std::uint32_t> triangles;
    triangles.reserve(size_t(nf) * 3);
    for (int f = 0; f < nf; ++f) {
        // A face naming no vertex is not drawn (the immediate path would read past the list).
        if (!FaceDrawn(mesh, f)) continue;
        const qorb::ZFace& face = mesh.GetF(f);
        for (int k = 0; k < 3; ++k) triangles.push_back(std::uint32_t(face.GetIndex(k)));
    }
    std::vector<std::int32_t> lineFaces;
    const std::vector<std::uint32_t> lines = EdgeLines(mesh, lineFaces);
    // The hidden side is known when every face is drawn (a face's triangle is then the face itself)
    // and every line has two faces.
    m_Hidden.Clear();
    if (m_bCullHidden && !lineFaces.empty() && triangles.size() == size_t(nf) * 3 &&
        std::none_of(lineFaces.begin(), lineFaces.end(), [](std::int32_t f) { return f < 0; }))
        m_Hidden.Build(vertices, 6, triangles, lines, std::vector<std::uint32_t>(lineFaces.begin(), lineFaces.end()));
    glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_TriIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(triangles.size() * 4), triangles.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_LineIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(lines.size() * 4), lines.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    m_nTriangles = int(triangles.size() / 3);
    m_nLines = int(lines.size() / 2);
    m_nVertices = nv;
    m_nFaces = nf;
    m_bValid = true;
    ++m_nBuilds;
}

void CSurfaceBuffers::BindVertices() {
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), nullptr);
    glNormalPointer(GL_FLOAT, 6 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
}

void CSurfaceBuffers::UnbindVertices() {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopClientAttrib();
}

void CSurfaceBuffers::DrawTriangles(const qorb::ZBaseMesh& mesh) {
    Update(mesh);
    if (!m_nTriangles) return;
    // The side of a closed surface turned away from the viewer lies behind the side turned towards
    // it: culled, the renderer sets up none of its triangles.
    const GLenum side = m_Hidden.CullFace();
    if (side) {
        glPushAttrib(GL_POLYGON_BIT);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(side);
    }
    BindVertices();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_TriIbo);
    glDrawElements(GL_TRIANGLES, m_nTriangles * 3, GL_UNSIGNED_INT, nullptr);
    UnbindVertices();
    if (side) glPopAttrib();
}

void CSurfaceBuffers::DrawOutlines(const qorb::ZBaseMesh& mesh) {
    Update(mesh);
    m_nDrawnLines = 0;
    if (!m_nLines) return;
    const std::vector<std::uint32_t>* seen = nullptr;
    const bool culled = m_Hidden.SeenLines(seen);
    if (culled && m_nSeenUploaded != m_Hidden.SeenGeneration()) {
        if (!m_SeenIbo) glGenBuffers(1, &m_SeenIbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_SeenIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(seen->size() * 4), seen->data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        m_nSeenUploaded = m_Hidden.SeenGeneration();
        m_nSeenLines = int(seen->size() / 2);
    }
    m_nDrawnLines = culled ? m_nSeenLines : m_nLines;
    if (!m_nDrawnLines) return;
    BindVertices();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, culled ? m_SeenIbo : m_LineIbo);
    glDrawElements(GL_LINES, m_nDrawnLines * 2, GL_UNSIGNED_INT, nullptr);
    UnbindVertices();
}

void CSurfaceBuffers::Release() {
    if (m_Vbo) {
        const GLuint ids[3] = {m_Vbo, m_TriIbo, m_LineIbo};
        glDeleteBuffers(3, ids);
    }
    if (m_SeenIbo) glDeleteBuffers(1, &m_SeenIbo);
    m_Vbo = m_TriIbo = m_LineIbo = m_SeenIbo = 0;
    m_nTriangles = m_nLines = m_nDrawnLines = m_nSeenLines = 0;
    m_nSeenUploaded = 0;
    m_Hidden.Clear();
    m_bValid = false;
}
