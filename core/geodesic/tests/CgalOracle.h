#pragma once
// Exact geodesic distances by CGAL's Surface_mesh_shortest_path, the outside oracle of the tests.
#include "core/mesh/ZBaseMesh.h"

#include <vector>

namespace cgal_oracle {

// Distances from vertex `source` to each vertex of `targets`; empty when CGAL cannot take the mesh.
std::vector<double> Geodesics(const qorb::ZBaseMesh& mesh, int source, const std::vector<int>& targets);

} // namespace cgal_oracle
