#pragma once
// Exact geodesic distances between points on a mesh surface by CGAL's Surface_mesh_shortest_path, the
// outside oracle of the geodesic cut-line tests.
#include <vector>

#include "core/mesh/ZBaseMesh.h"

namespace cgal_surface {

// Distance over the surface from `source` to each target point (all given in their faces); empty
// when CGAL cannot take the mesh.
std::vector<double> Geodesics(const qorb::ZBaseMesh& mesh, int sourceFace, const qorb::Pnt3& source,
                              const std::vector<std::pair<int, qorb::Pnt3>>& targets);

}  // namespace cgal_surface
