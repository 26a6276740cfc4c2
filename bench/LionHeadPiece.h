#pragma once
// CGAL's demo lion head (libcgal-demo) after loopSteps Loop subdivisions, scaled to a 300-unit box
// diagonal, as a piece with its edges.
#include <filesystem>
#include <vector>

#include "core/piece/CToyMesh.h"
#include "testsupport/CgalDemoObj.h"
#include "testsupport/TestHome.h"

// False when the demo data is missing.
inline bool MakeLionHeadPiece(int loopSteps, qorb::CToyMesh& piece) {
    corvane::testing::ScopedHome home;
    corvane::testing::DemoMesh sm;
    std::filesystem::path obj;
    if (!corvane::testing::MakeCgalDemoObj(home.path(), "lion-head.off", loopSteps, 300, sm, obj)) return false;
    std::vector<int> at(sm.number_of_vertices() + sm.number_of_removed_vertices(), -1);
    for (auto v : sm.vertices()) {
        qorb::ZVert z;
        z.Co3d() = qorb::Pnt3(sm.point(v).x(), sm.point(v).y(), sm.point(v).z());
        at[v.idx()] = piece.GetVSize();
        piece.SetV(z);
    }
    for (auto f : sm.faces()) {
        int c[3], k = 0;
        for (auto v : sm.vertices_around_face(sm.halfedge(f))) c[k++] = at[v.idx()];
        qorb::ZFace z;
        z.SetVertex(c[0], c[1], c[2]);
        piece.SetF(z);
    }
    piece.CreateEdgeInfoOfMesh();
    return true;
}
