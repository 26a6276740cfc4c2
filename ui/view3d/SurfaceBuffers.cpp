#define GL_GLEXT_PROTOTYPES 1
#include "ui/view3d/SurfaceBuffers.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "core/mesh/ZBaseMesh.h"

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
    std::vector<std::uint32_t> triangles, lines;
    triangles.reserve(size_t(nf) * 3);
    lines.reserve(size_t(nf) * 6);
    for (int f = 0; f < nf; ++f) {
        const qorb::ZFace& face = mesh.GetF(f);
        if (!face.GetVisible()) continue;
        std::uint32_t c[3];
        bool inside = true;
        for (int k = 0; k < 3; ++k) {
            const int v = face.GetIndex(k);
            inside = inside && v >= 0 && v < nv;
            c[k] = std::uint32_t(v);
        }
        // A face naming no vertex is not drawn (the immediate path would read past the list).
        if (!inside) continue;
        triangles.insert(triangles.end(), {c[0], c[1], c[2]});
        lines.insert(lines.end(), {c[0], c[1], c[1], c[2], c[2], c[0]});
    }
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
    BindVertices();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_TriIbo);
    glDrawElements(GL_TRIANGLES, m_nTriangles * 3, GL_UNSIGNED_INT, nullptr);
    UnbindVertices();
}

void CSurfaceBuffers::DrawOutlines(const qorb::ZBaseMesh& mesh) {
    Update(mesh);
    if (!m_nLines) return;
    BindVertices();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_LineIbo);
    glDrawElements(GL_LINES, m_nLines * 2, GL_UNSIGNED_INT, nullptr);
    UnbindVertices();
}

void CSurfaceBuffers::Release() {
    if (m_Vbo) {
        const GLuint ids[3] = {m_Vbo, m_TriIbo, m_LineIbo};
        glDeleteBuffers(3, ids);
    }
    m_Vbo = m_TriIbo = m_LineIbo = 0;
    m_nTriangles = m_nLines = 0;
    m_bValid = false;
}
