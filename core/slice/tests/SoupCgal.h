#pragma once
// The test meshes as CGAL surface meshes, for the tests that check sections against CGAL.
#include "core/slice/tests/SliceFixtures.h"

#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>

#include <vector>

namespace slicefix {

using CgalSurface = CGAL::Surface_mesh<CGAL::Simple_cartesian<double>::Point_3>;

inline CgalSurface ToCgal(const Soup& s) {
    CgalSurface sm;
    std::vector<CgalSurface::Vertex_index> vs;
    for (const Pnt3& p : s.pts) vs.push_back(sm.add_vertex(CgalSurface::Point(p.x, p.y, p.z)));
    for (const auto& t : s.tris) sm.add_face(vs[size_t(t[0])], vs[size_t(t[1])], vs[size_t(t[2])]);
    return sm;
}

} // namespace slicefix
