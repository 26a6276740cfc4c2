// Keeps mesh pieces in OpenGL buffers and draws them through the fixed-function client arrays.
// Prepare comes first: it fingerprints the mesh and refills only the vertex, coordinate or colour
// buffers whose fingerprint changed. Draw then picks an index list, building it if its key or the
// geometry changed, and issues one indexed draw. The CPU copy of the face corners, made with the
// geometry, lets a list be rebuilt without the mesh. The set at the end holds one such object per
// mesh address and must release each before dropping it.
#define GL_GLEXT_PROTOTYPES 1
#include "ui/view3d/PieceBuffers.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <unordered_set>


#include "core/mesh/ZBaseMesh.h"

namespace {

// Creates the buffer object on first use and afterwards refills the same name, so a rebuild leaks
// nothing. The target is left unbound, since a bound buffer would turn later client pointers into
// offsets.
void Upload(GLenum target, unsigned& name, const void* data, std::size_t bytes) {
    if (!name) glGenBuffers(1, &name);
    glBindBuffer(target, name);
    glBufferData(target, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
    glBindBuffer(target, 0);
}

}  // namespace

void CPieceBuffers::Prepare(const qorb::ZBaseMesh& mesh, double lift, unsigned attributes, float alpha) {
    const int nv = mesh.GetVSize(), nf = mesh.GetFSize();
    // Positions and face corners follow the stamp; what else the vertices and the face choices are
    // made of carries none and is compared by its fingerprint.
    CFingerprint g;
    g.Add(mesh.GetGeometryStamp());
    // Both counts share one word: 8 vertices and 12 faces give 0x000000080000000C.
    g.Add(std::uint64_t(nv) << 32 | std::uint32_t(nf));
    g.Add(lift);
    for (int i = 0; i < nv; ++i) {
        const qorb::ZVert& v = mesh.GetV(i);
        g.Add(v.Normal());
        // Going through 32 bits keeps a negative id from sign-extending: -1 is added as
        // 0xFFFFFFFF.
        g.Add(std::uint64_t(std::uint32_t(v.parentFaceId)));
    }
    for (int f = 0; f < nf; ++f) g.Add(mesh.GetF(f).Normal());
    // The flag is tested as well because the stored key means nothing before the first build or
    // after Release.
    if (!m_bGeometry || g.Value() != m_geometryKey) {
        BuildGeometry(mesh, lift);
        m_geometryKey = g.Value();
        // Coordinates and colours are per vertex and the index lists per face, so new geometry
        // makes them all stale even if their own keys still match.
        m_bCoords = m_bColors = false;
        for (bool& built : m_bChoice) built = false;
    }
    if (attributes & kCoords) {
        CFingerprint c;
        for (int i = 0; i < nv; ++i) c.Add(mesh.GetV(i).UV().x), c.Add(mesh.GetV(i).UV().y);
        if (!m_bCoords || c.Value() != m_coordsKey) {
            std::vector<float> uv;
            uv.reserve(std::size_t(nv) * 2);
            for (int i = 0; i < nv; ++i) uv.insert(uv.end(), {float(mesh.GetV(i).UV().x), float(mesh.GetV(i).UV().y)});
            Upload(GL_ARRAY_BUFFER, m_UvVbo, uv.data(), uv.size() * sizeof(float));
            m_coordsKey = c.Value();
            m_bCoords = true;
        }
    }
    if (attributes & kColors) {
        CFingerprint c;
        // Alpha is written into every colour, so a new alpha alone must refill the buffer.
        c.Add(alpha);
        for (int i = 0; i < nv; ++i)
            for (int k = 0; k < 3; ++k) c.Add(mesh.GetV(i).Color()[k]);
        if (!m_bColors || c.Value() != m_colorsKey) {
            std::vector<float> rgba;
            rgba.reserve(std::size_t(nv) * 4);
            for (int i = 0; i < nv; ++i) {
                const qorb::CfColor& col = mesh.GetV(i).Color();
                rgba.insert(rgba.end(), {col[0], col[1], col[2], alpha});
            }
            Upload(GL_ARRAY_BUFFER, m_ColorVbo, rgba.data(), rgba.size() * sizeof(float));
            m_colorsKey = c.Value();
            m_bColors = true;
        }
    }
}

void CPieceBuffers::BuildGeometry(const qorb::ZBaseMesh& mesh, double lift) {
    const int nv = mesh.GetVSize(), nf = mesh.GetFSize();
    // Skipped faces keep three zero corners, so face f is found at f * 3 whatever precedes it:
    // face 5 at 15 to 17.
    m_FaceCorners.assign(std::size_t(nf) * 3, 0);
    m_FaceValid.assign(std::size_t(nf), false);
    for (int f = 0; f < nf; ++f) {
        const qorb::ZFace& face = mesh.GetF(f);
        bool inside = true;
        for (int k = 0; k < 3; ++k) inside = inside && face.p(k) >= 0 && face.p(k) < nv;
        // A face naming no vertex is not drawn.
        if (!inside) continue;
        m_FaceValid[f] = true;
        for (int k = 0; k < 3; ++k) m_FaceCorners[std::size_t(f) * 3 + k] = std::uint32_t(face.p(k));
    }
    std::vector<float> data;
    data.reserve(std::size_t(nv) * 6);
    for (int i = 0; i < nv; ++i) {
        const qorb::ZVert& v = mesh.GetV(i);
        const qorb::Pnt3& n = v.Normal();
        // Lifted in double, as the positions always were, then stored as OpenGL takes them.
        const qorb::Pnt3 p = v.Co3d() + n * lift;
        data.insert(data.end(), {float(p.x), float(p.y), float(p.z), float(n.x), float(n.y), float(n.z)});
    }
    Upload(GL_ARRAY_BUFFER, m_Vbo, data.data(), data.size() * sizeof(float));
    m_bGeometry = true;
    ++m_nBuilds;
}

// An empty keep takes every valid face. A list that ends up empty still counts as built, so it is
// not tried again until the key or geometry changes.
void CPieceBuffers::BuildChoice(int slot, const std::function<bool(int face)>& keep) {
    std::vector<std::uint32_t> list;
    for (int f = 0; f < int(m_FaceValid.size()); ++f) {
        if (!m_FaceValid[f] || (keep && !keep(f))) continue;
        const std::uint32_t* c = &m_FaceCorners[std::size_t(f) * 3];
        list.insert(list.end(), {c[0], c[1], c[2]});
    }
    Upload(GL_ELEMENT_ARRAY_BUFFER, m_Ibo[slot], list.data(), list.size() * sizeof(std::uint32_t));
    m_nChoiceCount[slot] = int(list.size());
    m_bChoice[slot] = true;
}

// keep is consulted only when the list is rebuilt, so the caller must pass a different key
// whenever its answers would differ.
void CPieceBuffers::Draw(unsigned attributes, int choice, std::uint64_t key, const std::function<bool(int)>& keep) {
    if (!m_bGeometry) return;
    // The faces that name their vertices have a list of their own, made with the geometry.
    const int slot = choice >= 0 && choice < kChoices ? choice : kChoices;
    // The full list depends on geometry alone; a fixed key stops a caller's key from rebuilding
    // it.
    if (slot == kChoices) key = 0;
    if (!m_bChoice[slot] || m_choiceKey[slot] != key) {
        BuildChoice(slot, slot == kChoices ? std::function<bool(int)>() : keep);
        m_choiceKey[slot] = key;
    }
    if (m_nChoiceCount[slot] == 0) return;
    glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    // With a buffer bound, the pointer is a byte offset: each vertex takes 24 bytes, its normal
    // starting at 12. The call records the bound buffer, so binding another below leaves it in
    // place.
    glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), nullptr);
    glNormalPointer(GL_FLOAT, 6 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
    if ((attributes & kCoords) && m_bCoords) {
        glBindBuffer(GL_ARRAY_BUFFER, m_UvVbo);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    }
    if ((attributes & kColors) && m_bColors) {
        glBindBuffer(GL_ARRAY_BUFFER, m_ColorVbo);
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, nullptr);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Ibo[slot]);
    glDrawElements(GL_TRIANGLES, m_nChoiceCount[slot], GL_UNSIGNED_INT, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void CPieceBuffers::Release() {
    // The three index names match the kChoices + 1 slots.
    for (unsigned* name : {&m_Vbo, &m_UvVbo, &m_ColorVbo, &m_Ibo[0], &m_Ibo[1], &m_Ibo[2]}) {
        if (*name) glDeleteBuffers(1, name);
        *name = 0;
    }
    m_bGeometry = m_bCoords = m_bColors = false;
    for (bool& built : m_bChoice) built = false;
}

// Mesh pointers are only compared here, not followed.
void CPieceBufferSet::KeepOnly(const std::vector<const qorb::ZBaseMesh*>& keep) {
    const std::unordered_set<const qorb::ZBaseMesh*> kept(keep.begin(), keep.end());
    for (auto it = m_Buffers.begin(); it != m_Buffers.end();) {
        if (kept.count(it->first)) {
            ++it;
            continue;
        }
        // The destructor frees no buffer objects, so erasing without this would leak them.
        it->second.Release();
        it = m_Buffers.erase(it);
    }
}

void CPieceBufferSet::Release() {
    for (auto& [mesh, buffers] : m_Buffers) buffers.Release();
    m_Buffers.clear();
}
