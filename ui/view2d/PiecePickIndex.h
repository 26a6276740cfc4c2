#pragma once
// What a 2D pick can hit, found without drawing: per piece, the box of its flattened triangles and a
// uniform grid of its faces over that box. A selection pass that draws only the faces a grid cell under
// the pick square holds gets the hits of a pass over every face, since a face that does not meet the
// square cannot be hit. Each piece's index is built again when its flattened positions or faces change
// (compared by a fingerprint), so moving a piece costs one rebuild, not one per pick.
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qorb {
class CToyMesh;
}

class CPiecePickIndex {
public:
    struct Box {
        double x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // empty when x1 < x0
        bool Empty() const { return x1 < x0; }
        bool Meets(const Box& o) const { return !Empty() && !o.Empty() && x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
    };

    // The box of the piece's faces that name their vertices (empty without one).
    const Box& BoxOf(const qorb::CToyMesh& piece);
    // Appends, in face order and each once, the faces whose boxes meet the square.
    void FacesIn(const qorb::CToyMesh& piece, const Box& square, std::vector<int>& out);
    // Forgets every piece (a new design).
    void Clear() { m_Entries.clear(); }
    int BuildCount() const { return m_nBuilds; }

    // The fingerprint of what the index is built from: vertex count and flattened positions, faces.
    static std::uint64_t Fingerprint(const qorb::CToyMesh& piece);

private:
    struct Entry {
        std::uint64_t key = 0;
        bool built = false;
        Box box;
        int nx = 0, ny = 0;
        double cellW = 1, cellH = 1;
        std::vector<int> cellStart;  // nx * ny + 1 offsets into faces
        std::vector<int> faces;
        std::vector<Box> faceBoxes;  // per face; empty box for a face that names no vertex
    };
    Entry& Update(const qorb::CToyMesh& piece);

    std::unordered_map<const qorb::CToyMesh*, Entry> m_Entries;
    std::vector<int> m_Mark;  // scratch: the last query that took each face
    int m_nQuery = 0;
    int m_nBuilds = 0;
};
