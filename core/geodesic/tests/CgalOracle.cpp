// The only translation unit of the tests that includes CGAL (it compiles slowly).
#include "core/geodesic/tests/CgalOracle.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Surface_mesh_shortest_path.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>

#include <array>

namespace cgal_oracle {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using SM = CGAL::Surface_mesh<K::Point_3>;
using Traits = CGAL::Surface_mesh_shortest_path_traits<K, SM>;
using SP = CGAL::Surface_mesh_shortest_path<Traits>;

// Tries the faces as they are first and rebuilds the mesh from a soup only if one is refused. The
// source and targets must be valid vertex numbers, as they index vs unchecked.
std::vector<double> Geodesics(const qorb::ZBaseMesh& mesh, int source, const std::vector<int>& targets) {
    SM sm;
    std::vector<SM::Vertex_index> vs;
    for (int v = 0; v < mesh.GetVSize(); ++v) {
        const qorb::Pnt3& p = mesh.GetV(v).Co3d();
        vs.push_back(sm.add_vertex(K::Point_3(p.x, p.y, p.z)));
    }
    bool taken = true;
    for (int f = 0; f < mesh.GetFSize() && taken; ++f) {
        const qorb::ZFace& face = mesh.GetF(f);
        // CGAL returns the null face when a face does not fit those already added, for instance
        // when a neighbour runs along the shared edge in the same direction.
        taken = sm.add_face(vs[size_t(face.GetIndex(0))], vs[size_t(face.GetIndex(1))], vs[size_t(face.GetIndex(2))]) !=
                SM::null_face();
    }
    if (!taken) {
        // Faces of mixed orientation (a scanned part glued from pieces): CGAL orients the soup,
        // keeping the first vertices at their indices (a vertex it must split gets a new index).
        std::vector<K::Point_3> pts;
        for (int v = 0; v < mesh.GetVSize(); ++v) {
            const qorb::Pnt3& p = mesh.GetV(v).Co3d();
            pts.push_back(K::Point_3(p.x, p.y, p.z));
        }
        std::vector<std::array<std::size_t, 3>> faces;
        for (int f = 0; f < mesh.GetFSize(); ++f) {
            const qorb::ZFace& face = mesh.GetF(f);
            faces.push_back({size_t(face.GetIndex(0)), size_t(face.GetIndex(1)), size_t(face.GetIndex(2))});
        }
        CGAL::Polygon_mesh_processing::orient_polygon_soup(pts, faces);
        // The refused attempt left vertices and some faces in sm; they must go before the soup is
        // added.
        sm.clear();
        CGAL::Polygon_mesh_processing::polygon_soup_to_polygon_mesh(pts, faces, sm);
        if (sm.number_of_vertices() < size_t(mesh.GetVSize())) return {};
        vs.clear();
        // The old handles belong to the cleared mesh. With 10 vertices and one split, the copy
        // gets index 10 and 0 to 9 keep their meaning.
        for (int v = 0; v < mesh.GetVSize(); ++v) vs.push_back(SM::Vertex_index(SM::size_type(v)));
    }
    SP sp(sm);
    sp.add_source_point(vs[size_t(source)]);
    // The tree is built once, after the source is added, and serves every target.
    sp.build_sequence_tree();
    std::vector<double> out;
    // The distance is negative for a target the source cannot reach.
    for (int t : targets) out.push_back(sp.shortest_distance_to_source_points(vs[size_t(t)]).first);
    return out;
}

} // namespace cgal_oracle
