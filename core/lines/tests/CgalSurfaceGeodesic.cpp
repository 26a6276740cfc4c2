// The only translation unit of these tests that includes CGAL (it compiles slowly).
#include "core/lines/tests/CgalSurfaceGeodesic.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Surface_mesh_shortest_path.h>

#include <array>

namespace cgal_surface {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using SM = CGAL::Surface_mesh<K::Point_3>;
using Traits = CGAL::Surface_mesh_shortest_path_traits<K, SM>;
using SP = CGAL::Surface_mesh_shortest_path<Traits>;

namespace {

// Barycentric coordinates of p in face f, in the vertex order CGAL's face location uses.
SP::Face_location Locate(const SM& sm, SM::Face_index f, const qorb::Pnt3& p) {
    // Walks the halfedges from halfedge(f) and takes each source vertex, because CGAL pairs
    // coordinate i with the source of halfedge i; another corner order would place the point
    // elsewhere in the face.
    std::array<K::Point_3, 3> c;
    auto h = sm.halfedge(f);
    for (int i = 0; i < 3; ++i) {
        c[i] = sm.point(sm.source(h));
        h = sm.next(h);
    }
    // Solves q = v e1 + w e2 through dot products, so an offset from the face plane drops out; the
    // face needs a nonzero area, or den is 0. With corners (0,0,0), (1,0,0), (0,1,0) and p =
    // (0.25, 0.5, 0), v is 0.25, w is 0.5 and the first weight is 0.25.
    const K::Vector_3 e1 = c[1] - c[0], e2 = c[2] - c[0], q = K::Point_3(p.x, p.y, p.z) - c[0];
    const double d00 = e1 * e1, d01 = e1 * e2, d11 = e2 * e2, d20 = q * e1, d21 = q * e2;
    const double den = d00 * d11 - d01 * d01;
    const double v = (d11 * d20 - d01 * d21) / den, w = (d00 * d21 - d01 * d20) / den;
    return SP::Face_location(f, {{1 - v - w, v, w}});
}

}  // namespace

std::vector<double> Geodesics(const qorb::ZBaseMesh& mesh, int sourceFace, const qorb::Pnt3& source,
                              const std::vector<std::pair<int, qorb::Pnt3>>& targets) {
    SM sm;
    std::vector<SM::Vertex_index> vs;
    for (int v = 0; v < mesh.GetVSize(); ++v) {
        const qorb::Pnt3& p = mesh.GetV(v).Co3d();
        vs.push_back(sm.add_vertex(K::Point_3(p.x, p.y, p.z)));
    }
    std::vector<SM::Face_index> fs;
    for (int f = 0; f < mesh.GetFSize(); ++f) {
        const qorb::ZFace& face = mesh.GetF(f);
        SM::Face_index fi =
            sm.add_face(vs[size_t(face.GetIndex(0))], vs[size_t(face.GetIndex(1))], vs[size_t(face.GetIndex(2))]);
        // CGAL refuses a face that would make the surface non-manifold. Giving up the whole mesh
        // here also keeps fs[i] the handle of mesh face i, which the lookups below rely on.
        if (fi == SM::null_face()) return {};
        fs.push_back(fi);
    }
    SP sp(sm);
    sp.add_source_point(Locate(sm, fs[size_t(sourceFace)], source));
    sp.build_sequence_tree();
    std::vector<double> out;
    for (const auto& [f, p] : targets)
        out.push_back(sp.shortest_distance_to_source_points(fs[size_t(f)], Locate(sm, fs[size_t(f)], p).second).first);
    return out;
}

}  // namespace cgal_surface
