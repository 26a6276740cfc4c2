#pragma once
// The triangles of mesh pieces as OpenGL buffers: the vertices lifted along their normals, with
// normals, texture coordinates and colours, and the index lists of the face choices a pass draws (every
// face that names its vertices, faces facing the viewer, faces over shown model faces). Each part
// is built again only when what it was built from changed: the mesh's geometry stamp and sizes, the
// lift, the vertex attributes that carry no stamp (normals, coordinates, colours, parent faces, face
// normals, compared by a fingerprint), the colours' alpha and the caller's key of a face choice. An
// OpenGL context must be current, the same one each time.
#include <bit>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "qorb/Pnt.h"

namespace qorb {
class ZBaseMesh;
}

// A 64-bit fingerprint of a sequence of values, order included: what a buffer was built from.
class CFingerprint {
public:
    void Add(std::uint64_t v) {
        m_h ^= v + 0x9E3779B97F4A7C15ull + (m_h << 6) + (m_h >> 2);
        m_h *= 0xFF51AFD7ED558CCDull;
    }
    void Add(double d) { Add(std::bit_cast<std::uint64_t>(d)); }
    void Add(float f) { Add(std::uint64_t(std::bit_cast<std::uint32_t>(f))); }
    void Add(const qorb::Pnt3& p) { Add(p.x), Add(p.y), Add(p.z); }
    std::uint64_t Value() const { return m_h; }

private:
    std::uint64_t m_h = 0xCBF29CE484222325ull;
};

class CPieceBuffers {
public:
    // What a draw takes from the buffers besides positions and normals.
    enum Attributes : unsigned { kCoords = 1, kColors = 2 };
    // Face choices keep an index list each.
    enum Choice : int { kAllFaces = -1, kShownFaces = 0, kFrontFaces = 1, kChoices = 2 };

    CPieceBuffers() = default;
    CPieceBuffers(const CPieceBuffers&) = delete;
    CPieceBuffers& operator=(const CPieceBuffers&) = delete;
    ~CPieceBuffers() = default;  // Release (with the context current) frees the buffer objects

    // Makes the buffers match the mesh for a draw: lift is the offset along the vertex normals,
    // alpha replaces the colours' own when kColors is asked for.
    void Prepare(const qorb::ZBaseMesh& mesh, double lift, unsigned attributes, float alpha = 1);
    // Draws the prepared faces of the choice, in face order; keep decides for each face when the
    // choice's key differs from the one its list was built with (or the geometry changed).
    void Draw(unsigned attributes, int choice = kAllFaces, std::uint64_t key = 0,
              const std::function<bool(int face)>& keep = {});
    void Release();

    // How often the vertex data were built: a frame where nothing changed adds nothing.
    int BuildCount() const { return m_nBuilds; }

private:
    void BuildGeometry(const qorb::ZBaseMesh& mesh, double lift);
    void BuildChoice(int slot, const std::function<bool(int face)>& keep);

    // The faces' corners, and whether each face names its vertices.
    std::vector<std::uint32_t> m_FaceCorners;
    std::vector<bool> m_FaceValid;
    std::uint64_t m_geometryKey = 0, m_coordsKey = 0, m_colorsKey = 0;
    bool m_bGeometry = false, m_bCoords = false, m_bColors = false;
    unsigned m_Vbo = 0, m_UvVbo = 0, m_ColorVbo = 0;
    // The lists of the choices, the last one of every face that names its vertices.
    unsigned m_Ibo[kChoices + 1] = {0, 0, 0};
    std::uint64_t m_choiceKey[kChoices + 1] = {0, 0, 0};
    bool m_bChoice[kChoices + 1] = {false, false, false};
    int m_nChoiceCount[kChoices + 1] = {0, 0, 0};
    int m_nBuilds = 0;
};

// The buffers of each mesh drawn, found by the mesh; they last while the mesh is one of those kept.
class CPieceBufferSet {
public:
    CPieceBuffers& Of(const qorb::ZBaseMesh& mesh) { return m_Buffers[&mesh]; }
    // Frees the buffers of every mesh not in keep; the context must be current.
    void KeepOnly(const std::vector<const qorb::ZBaseMesh*>& keep);
    // Frees them all; the context must be current.
    void Release();
    int Size() const { return int(m_Buffers.size()); }

private:
    std::unordered_map<const qorb::ZBaseMesh*, CPieceBuffers> m_Buffers;
};
