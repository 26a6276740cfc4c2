// The sample bear put together: surface, cut lines, pieces along the cutting planes, flattening and
// patterns.
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "samples/BearToy.h"

namespace bear {

using qorb::Pnt3;

namespace {

Pnt3 Centroid(const TriMesh& m, int f) { return (m.v[m.f[f][0]] + m.v[m.f[f][1]] + m.v[m.f[f][2]]) / 3; }

qorb::ZBaseMesh ToMesh(const TriMesh& m) {
    std::vector<int> all(m.f.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = int(i);
    return ExtractFaces(m, all, false);
}

// Each piece flattens about its own origin; in rows of three, with room for the seam allowance between
// them, the design opens with every piece apart on the sheet.
void LayOutInRows(std::vector<qorb::CToyMesh>& pieces) {
    const double gap = 20;
    const std::size_t perRow = 3;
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
    toy.model = ToMesh(surface);
    if (std::string e = MakeCutLines(toy.model, s, toy.cutLines); !e.empty()) throw std::runtime_error(e);

    // The pieces follow the cutting planes of the cut lines: the torso split at the neck and at
    // x = 0, each ear at y = 0.
    const double neck = s.Neck();
    auto torso = [&](int f) { return surface.part[f] == kTorso; };
    TriMesh split = SplitByPlane(surface, Pnt3(0, 0, 1), neck, torso);
    split = SplitByPlane(split, Pnt3(1, 0, 0), 0, [&](int f) { return split.part[f] == kTorso; });
    split = SplitByPlane(split, Pnt3(0, 1, 0), 0, [&](int f) { return split.part[f] != kTorso; });

    struct Def {
        const char* name;
        int part;
        bool (*holds)(const Pnt3& c, double neck);
    };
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
    for (const Def& d : defs) {
        std::vector<int> faces;
        for (int f = 0; f < int(split.f.size()); ++f)
            if (split.part[f] == d.part && d.holds(Centroid(split, f), neck)) faces.push_back(f);
        qorb::ZBaseMesh mesh = ExtractFaces(split, faces, true);
        if (std::string e = FlattenPiece(mesh); !e.empty()) throw std::runtime_error(std::string(d.name) + ": " + e);
        qorb::CToyMesh piece(mesh);
        piece.m_MeshId = int(toy.pieces.size());
        if (std::string e = MakePattern(piece, d.name, 6.0); !e.empty()) throw std::runtime_error(e);
        toy.pieces.push_back(std::move(piece));
        toy.names.push_back(d.name);
    }
    LayOutInRows(toy.pieces);
    return toy;
}

}  // namespace bear
