#pragma once
// A piece as CGAL sees it, for the mesh checks of the optimisation tests: the surface mesh, its
// validity and self-intersection checks, and the distance of points from it by an AABB tree.
#include <gtest/gtest.h>

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>

#include <string>
#include <vector>

#include "core/mesh/tests/MeshFixtures.h"
#include "core/piece/CToyMesh.h"

namespace flatfix {

// Exact predicates: straight boundaries put collinear edges side by side, where inexact ones see
// crossings that are not there.
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;

// The piece as CGAL sees it: false when a face cannot be added (not a manifold surface).
inline bool ToCgal(const qorb::CToyMesh& m, SurfaceMesh& sm) {
    std::vector<SurfaceMesh::Vertex_index> vs;
    for (int v = 0; v < m.GetVSize(); ++v)
        vs.push_back(sm.add_vertex(Kernel::Point_3(m.GetV(v).Co3d().x, m.GetV(v).Co3d().y, m.GetV(v).Co3d().z)));
    for (int f = 0; f < m.GetFSize(); ++f)
        if (sm.add_face(vs[size_t(m.GetF(f).p(0))], vs[size_t(m.GetF(f).p(1))], vs[size_t(m.GetF(f).p(2))]) ==
            SurfaceMesh::null_face())
            return false;
    return true;
}

inline bool SelfIntersects(const qorb::CToyMesh& m) {
    SurfaceMesh sm;
    return !ToCgal(m, sm) || CGAL::Polygon_mesh_processing::does_self_intersect(sm);
}

// CGAL agrees that the piece is a valid, consistently oriented, manifold surface, without
// self-intersections unless the piece had them before (some public meshes do).
inline void ExpectCgalSurface(const qorb::CToyMesh& m, const std::string& name, bool intersectedBefore = false) {
    std::vector<Kernel::Point_3> points;
    std::vector<std::vector<std::size_t>> polygons;
    for (int v = 0; v < m.GetVSize(); ++v) points.emplace_back(m.GetV(v).Co3d().x, m.GetV(v).Co3d().y, m.GetV(v).Co3d().z);
    for (int f = 0; f < m.GetFSize(); ++f)
        polygons.push_back({size_t(m.GetF(f).p(0)), size_t(m.GetF(f).p(1)), size_t(m.GetF(f).p(2))});
    EXPECT_TRUE(CGAL::Polygon_mesh_processing::is_polygon_soup_a_polygon_mesh(polygons)) << name;
    SurfaceMesh sm;
    ASSERT_TRUE(ToCgal(m, sm)) << name;
    EXPECT_TRUE(CGAL::is_valid_polygon_mesh(sm)) << name;
    if (!intersectedBefore) {
        EXPECT_FALSE(CGAL::Polygon_mesh_processing::does_self_intersect(sm)) << name;
    }
}

// Distances of points from a surface given as a soup.
class SurfaceDistance {
public:
    explicit SurfaceDistance(const meshfix::Soup& s) {
        std::vector<SurfaceMesh::Vertex_index> vs;
        for (const qorb::Pnt3& p : s.pts) vs.push_back(m_mesh.add_vertex(Kernel::Point_3(p.x, p.y, p.z)));
        for (const auto& t : s.tris) m_mesh.add_face(vs[size_t(t[0])], vs[size_t(t[1])], vs[size_t(t[2])]);
        m_tree.insert(faces(m_mesh).first, faces(m_mesh).second, m_mesh);
        m_tree.accelerate_distance_queries();
    }
    double operator()(const qorb::Pnt3& p) const { return std::sqrt(m_tree.squared_distance(Kernel::Point_3(p.x, p.y, p.z))); }

private:
    using Primitive = CGAL::AABB_face_graph_triangle_primitive<SurfaceMesh>;
    SurfaceMesh m_mesh;
    CGAL::AABB_tree<CGAL::AABB_traits<Kernel, Primitive>> m_tree;
};

}  // namespace flatfix
