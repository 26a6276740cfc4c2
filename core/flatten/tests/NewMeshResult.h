#pragma once
// The piece a re-meshing makes, as a triangle soup: the faces no line crosses with their own corners,
// and the new faces, each id taken as the vertex it becomes; ids no face uses are left out. glued
// also joins the two sides of the split lines again.
#include <map>

#include "core/flatten/CNewMesh.h"
#include "core/mesh/tests/MeshFixtures.h"
#include "core/piece/CToyMesh.h"

namespace newmeshfix {

inline meshfix::Soup Remeshed(qorb::CToyMesh& piece, const qorb::CNewMesh& nm, bool glued = false) {
    meshfix::Soup s;
    std::map<int, int> at, original;
    if (glued)
        for (unsigned e = 0; e < nm.duplicateFirstCopies.size(); ++e) {
            const int end = e + 1 < nm.duplicateFirstCopies.size() ? nm.duplicateFirstCopies[e + 1]
                                                                     : nm.duplicateFirstCopies[e] + 1;
            for (int c = nm.duplicateFirstCopies[e]; c < end; ++c) original[c] = nm.duplicatedOriginals[e];
        }
    auto vertex = [&](int id) {
        if (original.count(id)) id = original[id];
        if (id >= 0 && unsigned(id) < nm.meshIds.size()) id = nm.meshIds[unsigned(id)];
        const auto [it, added] = at.emplace(id, int(s.pts.size()));
        if (added) s.pts.push_back(id < piece.GetVSize() ? piece.GetV(id).Co3d() : nm.pointPositions[unsigned(id)]);
        return it->second;
    };
    for (int f = 0; f < piece.GetFSize(); ++f)
        if (unsigned(f) >= nm.facePoints.size() || !nm.facePoints[unsigned(f)].remesh)
            s.tris.push_back({vertex(piece.GetF(f).GetIndex(0)), vertex(piece.GetF(f).GetIndex(1)),
                              vertex(piece.GetF(f).GetIndex(2))});
    for (const qorb::_NewFace& t : nm.newFaces) s.tris.push_back({vertex(t.v[0]), vertex(t.v[1]), vertex(t.v[2])});
    return s;
}

}  // namespace newmeshfix
