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

// Each edge of a drawn face once, as pairs of vertex indices, and the two faces of each (-1 for none):
// from the mesh's edge list when it matches the faces, otherwise from the faces' sides with the shared
// ones merged (an edge of more than two faces gets -1 beside each).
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
    struct Side {
        std::uint64_t key;
        std::int32_t face;
        bool operator<(const Side& o) const { return key < o.key || (key == o.key && face < o.face); }
    };
    std::vector<Side> sides;
    sides.reserve(size_t(mesh.GetFSize()) * 3);
    for (int f = 0; f < mesh.GetFSize(); ++f) {
        if (!FaceDrawn(mesh, f)) continue;
        const qorb::ZFace& face = mesh.GetF(f);
        for (int k = 0; k < 3; ++k) {
            const std::uint64_t a = std::uint32_t(face.GetIndex(k)), b = std::uint32_t(face.GetIndex((k + 1) % 3));
            sides.push_back({a < b ? a << 32 | b : b << 32 | a, f});
        }
    }
    std::sort(sides.begin(), sides.end());
    lines.reserve(sides.size());
    faces.reserve(sides.size());
    for (size_t i = 0; i < sides.size();) {
        size_t j = i + 1;
        while (j < sides.size() && sides[j].key == sides[i].key) ++j;
        lines.insert(lines.end(), {std::uint32_t(sides[i].key >> 32), std::uint32_t(sides[i].key)});
        faces.insert(faces.end(), {sides[i].face, j - i == 2 ? sides[i + 1].face : -1});
        if (j - i > 2)
            for (size_t k = i + 1; k < j; ++k) {
                lines.insert(lines.end(), {std::uint32_t(sides[k].key >> 32), std::uint32_t(sides[k].key)});
                faces.insert(faces.end(), {sides[k].face, -1});
            }
        i = j;
    }
    return lines;
}

// The corner of the face across from the edge (a, b): the edge is where that corner's weight is 0.
int CornerAcross(const qorb::ZFace& face, std::uint32_t a, std::uint32_t b) {
    for (int k = 0; k < 3; ++k) {
        const std::uint32_t v = std::uint32_t(face.GetIndex(k));
        if (v != a && v != b) return k;
    }
    return -1;
}

// The wire pass draws each visible triangle once: every pixel within half a pixel of one of its sides
// takes the wire colour, the others keep the colour beneath them (alpha 0) and take the triangle's
// depth, pushed back as a polygon offset of 1, 1 would, so that the sides behind the surface stay hidden
// and what is drawn on the surface shows over it while the wires keep their own depth. Two triangles
// along a side make one line a pixel wide between them; a side with no drawn triangle beyond it
// reaches a whole pixel on its own.
const char* const kWireVertexShader = R"(#version 120
attribute vec4 wireCorner;
varying vec3 weight;
varying vec3 reach;
void main() {
    weight = wireCorner.xyz;
    float sides = floor(wireCorner.w * 255.0 + 0.5);
    reach = vec3(mod(sides, 2.0), mod(floor(sides / 2.0), 2.0), floor(sides / 4.0)) * 0.5 + 0.5;
    gl_FrontColor = gl_Color;
    gl_BackColor = gl_Color;
    gl_Position = ftransform();
}
)";
const char* const kWireFragmentShader = R"(#version 120
varying vec3 weight;
varying vec3 reach;
void main() {
    vec3 dx = dFdx(weight), dy = dFdy(weight);
    vec3 on = step(weight, sqrt(dx * dx + dy * dy) * reach * 0.999);
    float wire = max(max(on.x, on.y), on.z);
    float z = gl_FragCoord.z;
    float slope = max(abs(dFdx(z)), abs(dFdy(z)));
    gl_FragDepth = min(1.0, z + (1.0 - wire) * (slope + 1.0 / 16777215.0));
    gl_FragColor = vec4(gl_Color.rgb, gl_Color.a * wire);
}
)";
constexpr GLuint kWireCornerAttribute = 1;

// A vertex buffer and its triangles' index buffer filled.
void Upload(GLuint vbo, const void* vertices, size_t bytes, GLuint ibo, const std::vector<std::uint32_t>& indices) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), vertices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

GLuint CompileShader(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    glDeleteShader(shader);
    return 0;
}

GLuint LinkWireProgram() {
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, kWireVertexShader);
    const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, kWireFragmentShader);
    GLuint program = 0;
    if (vs && fs) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glBindAttribLocation(program, kWireCornerAttribute, "wireCorner");
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            glDeleteProgram(program);
            program = 0;
        }
    }
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return program;
}

} // namespace

void CSurfaceBuffers::Update(const qorb::ZBaseMesh& mesh) {
    const int nv = mesh.GetVSize(), nf = mesh.GetFSize();
    if (m_bValid && nv == m_nVertices && nf == m_nFaces) return;
    if (!m_Vbo) {
        glGenBuffers(1, &m_Vbo);
        glGenBuffers(1, &m_TriIbo);
    }
    std::vector<float> vertices(size_t(nv) * 6);
    for (int i = 0; i < nv; ++i) {
        const qorb::ZVert& v = mesh.GetV(i);
        float* d = &vertices[size_t(i) * 6];
        d[0] = float(v.Co3d().x), d[1] = float(v.Co3d().y), d[2] = float(v.Co3d().z);
        d[3] = float(v.Normal().x), d[4] = float(v.Normal().y), d[5] = float(v.Normal().z);
    }
    std::vector<std::uint32_t> triangles;
    std::vector<std::int32_t> triangleOf(size_t(nf), -1);
    triangles.reserve(size_t(nf) * 3);
    for (int f = 0; f < nf; ++f) {
        // A face naming no vertex is not drawn (the immediate path would read past the list).
        if (!FaceDrawn(mesh, f)) continue;
        const qorb::ZFace& face = mesh.GetF(f);
        triangleOf[size_t(f)] = std::int32_t(triangles.size() / 3);
        for (int k = 0; k < 3; ++k) triangles.push_back(std::uint32_t(face.GetIndex(k)));
    }
    std::vector<std::int32_t> lineFaces;
    const std::vector<std::uint32_t> lines = EdgeLines(mesh, lineFaces);
    // The sides of each triangle with no drawn triangle beyond them: bit k for the side across from
    // corner k.
    m_Open.assign(triangles.size() / 3, 0);
    for (size_t i = 0; i < lines.size(); i += 2)
        for (int j = 0; j < 2; ++j) {
            const std::int32_t f = lineFaces[i + size_t(j)], other = lineFaces[i + size_t(1 - j)];
            if (!FaceDrawn(mesh, f) || FaceDrawn(mesh, other)) continue;
            const int k = CornerAcross(mesh.GetF(f), lines[i], lines[i + 1]);
            if (k >= 0) m_Open[size_t(triangleOf[size_t(f)])] |= std::uint8_t(1 << k);
        }
    // The hidden side is known when every face is drawn (a face's triangle is then the face itself)
    // and every line has two faces.
    m_Hidden.Clear();
    if (m_bCullHidden && !lineFaces.empty() && triangles.size() == size_t(nf) * 3 &&
        std::none_of(lineFaces.begin(), lineFaces.end(), [](std::int32_t f) { return f < 0; }))
        m_Hidden.Build(vertices, 6, triangles, lines, std::vector<std::uint32_t>(lineFaces.begin(), lineFaces.end()));
    Upload(m_Vbo, vertices.data(), vertices.size() * sizeof(float), m_TriIbo, triangles);
    m_Triangles = std::move(triangles);
    m_nTriangles = int(m_Triangles.size() / 3);
    m_nLines = int(lines.size() / 2);
    m_nVertices = nv;
    m_nFaces = nf;
    m_bValid = true;
    m_bWireValid = false;
    ++m_nBuilds;
}

void CSurfaceBuffers::UpdateWire(const qorb::ZBaseMesh& mesh) {
    if (m_bWireValid) return;
    if (!m_WireVbo) {
        glGenBuffers(1, &m_WireVbo);
        glGenBuffers(1, &m_WireIbo);
    }
    // A corner: the position, then its weights (1 for its own side of three, 0 for the other two)
    // and the open sides of its triangle, as bytes. Each triangle needs its three corners to take
    // the three weights; a vertex keeps the weight it first took across the triangles around it, so
    // that most corners are shared as the vertices are, and takes a copy with another weight only
    // where its triangle cannot do with the one it has. A triangle with an open side has corners of
    // its own.
    struct Corner {
        float p[3];
        std::uint8_t w[4];
    };
    std::vector<Corner> corners;
    corners.reserve(m_Triangles.size() / 2);
    std::vector<std::int32_t> cornerOf(size_t(mesh.GetVSize()) * 3, -1);  // per vertex and weight
    std::vector<std::int8_t> first(size_t(mesh.GetVSize()), -1);           // the weight a vertex took first
    auto corner = [&](std::uint32_t v, int weight, std::uint8_t open) {
        const qorb::Pnt3& p = mesh.GetV(int(v)).Co3d();
        Corner c{{float(p.x), float(p.y), float(p.z)}, {0, 0, 0, open}};
        c.w[weight] = 255;
        corners.push_back(c);
        return std::uint32_t(corners.size() - 1);
    };
    static constexpr int kOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    std::vector<std::uint32_t> indices(m_Triangles.size());
    for (size_t t = 0; t < m_Triangles.size() / 3; ++t) {
        const std::uint32_t* v = &m_Triangles[t * 3];
        std::uint32_t* out = &indices[t * 3];
        if (m_Open[t]) {
            for (int k = 0; k < 3; ++k) out[k] = corner(v[k], k, m_Open[t]);
            continue;
        }
        // The order of weights that keeps most corners at the weight their vertex has.
        int best = 0, kept = -1;
        for (int o = 0; o < 6; ++o) {
            int n = 0;
            for (int k = 0; k < 3; ++k) n += first[v[k]] < 0 || first[v[k]] == kOrders[o][k];
            if (n > kept) best = o, kept = n;
        }
        for (int k = 0; k < 3; ++k) {
            const int weight = kOrders[best][k];
            if (first[v[k]] < 0) first[v[k]] = std::int8_t(weight);
            std::int32_t& c = cornerOf[size_t(v[k]) * 3 + size_t(weight)];
            if (c < 0) c = std::int32_t(corner(v[k], weight, 0));
            out[k] = std::uint32_t(c);
        }
    }
    Upload(m_WireVbo, corners.data(), corners.size() * sizeof(Corner), m_WireIbo, indices);
    m_nWireCorners = int(corners.size());
    m_bWireValid = true;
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
    if (!m_nTriangles) return;
    if (!m_WireProgram) m_WireProgram = LinkWireProgram();
    if (!m_WireProgram) return;
    UpdateWire(mesh);
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_POLYGON_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    const GLenum side = m_Hidden.CullFace();
    if (side) {
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(side);
    } else {
        // Without a side that is always behind, the nearest surface's depth first (pushed back as the
        // wire pass pushes it), so that no side behind it is drawn before it.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1, 1);
        DrawTriangles(mesh);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m_WireProgram);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glBindBuffer(GL_ARRAY_BUFFER, m_WireVbo);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 16, nullptr);
    glEnableVertexAttribArray(kWireCornerAttribute);
    glVertexAttribPointer(kWireCornerAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, 16, reinterpret_cast<const void*>(12));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_WireIbo);
    glDrawElements(GL_TRIANGLES, m_nTriangles * 3, GL_UNSIGNED_INT, nullptr);
    glDisableVertexAttribArray(kWireCornerAttribute);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopClientAttrib();
    glUseProgram(0);
    glPopAttrib();
}

void CSurfaceBuffers::Release() {
    if (m_Vbo) {
        const GLuint ids[2] = {m_Vbo, m_TriIbo};
        glDeleteBuffers(2, ids);
    }
    if (m_WireVbo) {
        const GLuint ids[2] = {m_WireVbo, m_WireIbo};
        glDeleteBuffers(2, ids);
    }
    if (m_WireProgram) glDeleteProgram(m_WireProgram);
    m_Vbo = m_TriIbo = m_WireVbo = m_WireIbo = m_WireProgram = 0;
    m_nWireCorners = 0;
    m_nTriangles = m_nLines = 0;
    m_Triangles.clear();
    m_Open.clear();
    m_Hidden.Clear();
    m_bValid = m_bWireValid = false;
}
