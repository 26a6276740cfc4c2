// The sample bear put together: surface, cut lines, the pieces the lines enclose with their records,
// flattening and patterns.
#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "samples/BearToy.h"

namespace bear {

using qorb::Pnt3;

namespace {

// The plain mean of the three corners; BuildToy averages these over a part without weighting by
// area, and uses the result only to tell which side of a plane the part lies on.
Pnt3 Centroid(const TriMesh& m, int f) { return (m.v[m.f[f][0]] + m.v[m.f[f][1]] + m.v[m.f[f][2]]) / 3; }

// Each piece flattens about its own origin; in rows of three, with room for the seam allowance between
// them, the design opens with every piece apart on the sheet.
void LayOutInRows(std::vector<qorb::CToyMesh>& pieces) {
    // The boxes cover mesh vertices only, so the gap must also hold the allowances: 20 less 6 on
    // each side leaves about 8 between neighbours, less where corners reach out.
    const double gap = 20;
    const std::size_t perRow = 3;
    // Starts inverted so that the first vertex sets both ends. A piece without vertices stays
    // inverted, which is why the loops below skip it.
    struct Box {
        double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    };
    std::vector<Box> boxes(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i)
        for (const qorb::ZVert& v : pieces[i].m_vertices) {
            const Pnt3& p = v.Co2d();
            Box& b = boxes[i];
            b.lo[0] = std::min(b.lo[0], p.x), b.lo[1] = std::min(b.lo[1], p.y);
            b.hi[0] = std::max(b.hi[0], p.x), b.hi[1] = std::max(b.hi[1], p.y);
        }
    double top = 0;
    for (std::size_t row = 0; row < pieces.size(); row += perRow) {
        const std::size_t end = std::min(pieces.size(), row + perRow);
        double height = 0;
        for (std::size_t i = row; i < end; ++i)
            if (!pieces[i].m_vertices.empty()) height = std::max(height, boxes[i].hi[1] - boxes[i].lo[1]);
        double x = 0;
        for (std::size_t i = row; i < end; ++i) {
            if (pieces[i].m_vertices.empty()) continue;
            const Box& b = boxes[i];
            // Puts the box's left edge at x and centres it in the height of the row. With top 0,
            // height 100 and a box from y = -10 to 50, the shift is -50 - 20 = -70, so the box
            // runs from -80 to -20.
            pieces[i].Translate(Pnt3(x - b.lo[0], top - 0.5 * height - 0.5 * (b.lo[1] + b.hi[1]), 0));
            x += b.hi[0] - b.lo[0] + gap;
        }
        top -= height + gap;
    }
}

}  // namespace

Toy BuildToy() {
    Toy toy;
    const Shape& s = toy.shape;
    const TriMesh surface = BuildSurface(s);
    toy.model = ModelMesh(surface);
    // The model must exist first, and surface.part fits it because ModelMesh keeps the face
    // numbering.
    if (std::string e = MakeCutLines(toy.model, surface.part, s, toy.cutLines, toy.splines); !e.empty())
        throw std::runtime_error(e);

    // The pieces are the parts of the surface the cut lines enclose.
    SeamMesh split;
    if (std::string e = SplitAlongLines(surface, toy.cutLines, split); !e.empty()) throw std::runtime_error(e);
    const std::vector<std::vector<int>> parts = split.Pieces();
    // With the default measures this is -18000 / -170, about 105.9; torso parts centred above it
    // are head pieces.
    const double neck = s.Neck();
    struct Def {
        const char* name;
        int part;
        bool (*holds)(const Pnt3& c, double neck);
    };
    // The order here fixes the order of toy.pieces and toy.names and each piece's m_MeshId.
    static const Def defs[] = {
        {"头部左片", kTorso, [](const Pnt3& c, double n) { return c.z > n && c.x > 0; }},
        {"头部右片", kTorso, [](const Pnt3& c, double n) { return c.z > n && c.x < 0; }},
        {"身体左片", kTorso, [](const Pnt3& c, double n) { return c.z < n && c.x > 0; }},
        {"身体右片", kTorso, [](const Pnt3& c, double n) { return c.z < n && c.x < 0; }},
        {"左耳前片", kLeftEar, [](const Pnt3& c, double) { return c.y > 0; }},
        {"左耳后片", kLeftEar, [](const Pnt3& c, double) { return c.y < 0; }},
        {"右耳前片", kRightEar, [](const Pnt3& c, double) { return c.y > 0; }},
        {"右耳后片", kRightEar, [](const Pnt3& c, double) { return c.y < 0; }},
    };
    // Equal counts, together with taken and the check on found, pair each part with exactly one
    // entry.
    if (parts.size() != std::size(defs)) throw std::runtime_error("the cut lines do not enclose the eight pieces");
    std::vector<bool> taken(parts.size(), false);
    for (const Def& d : defs) {
        // The part whose faces lie where the piece does.
        int found = -1;
        for (size_t p = 0; p < parts.size() && found < 0; ++p) {
            Pnt3 c;
            for (int f : parts[p]) c = c + Centroid(split.mesh, f);
            c = c / double(parts[p].size());
            if (!taken[p] && split.mesh.part[size_t(parts[p][0])] == d.part && d.holds(c, neck)) found = int(p);
        }
        if (found < 0) throw std::runtime_error(std::string(d.name) + ": no part of the surface");
        taken[size_t(found)] = true;
        std::vector<int> vertexOf;
        // vertexOf leads from piece vertices back to the split mesh, which MakePieceRecords needs
        // to look up the seams.
        qorb::ZBaseMesh mesh = ExtractFaces(split.mesh, parts[size_t(found)], true, &vertexOf);
        // Flattening comes before the CToyMesh is made from the mesh, as the pattern and the
        // layout work on the 2D positions.
        if (std::string e = FlattenPiece(mesh); !e.empty()) throw std::runtime_error(std::string(d.name) + ": " + e);
        qorb::CToyMesh piece(mesh);
        // The index the piece is about to get, so it is read before the push_back.
        piece.m_MeshId = int(toy.pieces.size());
        if (std::string e = MakePieceRecords(piece, split, vertexOf, toy.model, toy.cutLines); !e.empty())
            throw std::runtime_error(std::string(d.name) + ": " + e);
        if (std::string e = MakePattern(piece, d.name, 6.0); !e.empty()) throw std::runtime_error(e);
        toy.pieces.push_back(std::move(piece));
        toy.names.push_back(d.name);
    }
    // Runs once all pieces exist, since a row's height depends on its tallest piece.
    LayOutInRows(toy.pieces);
    return toy;
}

}  // namespace bear
