// The only translation unit of the tests that includes CGAL (it compiles slowly).
#include "core/geodesic/tests/CgalOracle.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Surface_mesh_shortest_path.h>

namespace cgal_oracle {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using SM = CGAL::Surface_mesh<K::Point_3>;
using Traits = CGAL::Surface_mesh_shortest_path_traits<K, SM>;
using SP = CGAL::Surface_mesh_shortest_path<Traits>;

std::vector<double> Geodesics(const qorb::ZBaseMesh& mesh, int source, const std::vector<int>& targets) {
    SM sm;
    std::vector<SM::Vertex_index> vs;
    for (int v = 0; v < mesh.GetVSize(); ++v) {
        const qorb::Pnt3& p = mesh.GetV(v).Co3d();
        vs.push_back(sm.add_vertex(K::Point_3(p.x, p.y, p.z)));
    }
    for (int f = 0; f < mesh.GetFSize(); ++f) {
        const qorb::ZFace& face = mesh.GetF(f);
        if (sm.add_face(vs[size_t(face.GetIndex(0))], vs[size_t(face.GetIndex(1))], vs[size_t(face.GetIndex(2))]) ==
            SM::null_face())
            return {};
    }
    SP sp(sm);
    sp.add_source_point(vs[size_t(source)]);
    sp.build_sequence_tree();
    std::vector<double> out;
    for (int t : targets) out.push_back(sp.shortest_distance_to_source_points(vs[size_t(t)]).first);
    return out;
}

} // namespace cgal_oracle
