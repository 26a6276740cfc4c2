// Flattening of one piece with CGAL's least-squares conformal map, scaled to the piece's own area.
#include <CGAL/Polygon_mesh_processing/border.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Surface_mesh_parameterization/LSCM_parameterizer_3.h>
#include <CGAL/Surface_mesh_parameterization/parameterize.h>

#include <cmath>
#include <vector>

#include "samples/BearToy.h"

namespace bear {

namespace {
using Kernel = CGAL::Simple_cartesian<double>;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;
using VertexIndex = SurfaceMesh::Vertex_index;
namespace SMP = CGAL::Surface_mesh_parameterization;
}  // namespace

// Returns an empty string on success, else the reason. The 2D coordinates are written only in the
// last loop, so a piece that fails keeps the ones it had.
std::string FlattenPiece(qorb::ZBaseMesh& piece) {
    const int nv = piece.GetVSize(), nf = piece.GetFSize();
    if (nf == 0) return "piece without faces";
    SurfaceMesh sm;
    std::vector<VertexIndex> vs(nv);
    for (int i = 0; i < nv; ++i) {
        const qorb::Pnt3& p = piece.GetV(i).Co3d();
        vs[i] = sm.add_vertex(Kernel::Point_3(p.x, p.y, p.z));
    }
    // Vertices were added in the piece's order, so the face indices carry over through vs. The
    // mesh refuses a face that would give an edge a third face or turn against its neighbour.
    for (int f = 0; f < nf; ++f) {
        const qorb::ZFace& face = piece.GetF(f);
        if (sm.add_face(vs[face.GetIndex(0)], vs[face.GetIndex(1)], vs[face.GetIndex(2)]) == SurfaceMesh::null_face())
            return "piece is not a manifold surface";
    }
    // The longest border serves as the outline, other borders being holes. A closed surface has
    // none and cannot be laid flat.
    const auto border = CGAL::Polygon_mesh_processing::longest_border(sm).first;
    if (border == SurfaceMesh::null_halfedge()) return "piece without outline";
    auto uv = sm.add_property_map<VertexIndex, Kernel::Point_2>("v:uv").first;
    if (SMP::parameterize(sm, SMP::LSCM_parameterizer_3<SurfaceMesh>(), border, uv) != SMP::OK)
        return "conformal map failed";

    std::vector<qorb::Pnt3> flat(nv);
    for (int i = 0; i < nv; ++i) flat[i] = qorb::Pnt3(uv[vs[i]].x(), uv[vs[i]].y(), 0);
    // The flat area is summed with its sign, which shows below whether the map came out mirrored.
    double area3 = 0, area2 = 0;
    for (int f = 0; f < nf; ++f) {
        const qorb::ZFace& face = piece.GetF(f);
        const qorb::Pnt3 &a = flat[face.GetIndex(0)], &b = flat[face.GetIndex(1)], &c = flat[face.GetIndex(2)];
        area2 += 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
        area3 += piece.Get3DFaceArea(f);
    }
    // Written as a negated comparison so that a NaN area is caught as well as zero.
    if (!(std::fabs(area2) > 0) || !std::isfinite(area2)) return "conformal map without area";
    // Faces keep their turn in the pattern: a mirrored map is turned back over.
    const double mirror = area2 < 0 ? -1.0 : 1.0;
    // Area grows with the square of length, hence the root: a piece of area 400 mapped to area 4
    // is scaled by 10.
    const double scale = std::sqrt(area3 / std::fabs(area2));
    for (qorb::Pnt3& p : flat) p = qorb::Pnt3(mirror * p.x * scale, p.y * scale, 0);

    // Turn so that the model's up direction (the mean gradient of z over the faces) points up.
    double gx = 0, gy = 0;
    for (int f = 0; f < nf; ++f) {
        const qorb::ZFace& face = piece.GetF(f);
        const int i0 = face.GetIndex(0), i1 = face.GetIndex(1), i2 = face.GetIndex(2);
        const qorb::Pnt3 &a = flat[i0], &b = flat[i1], &c = flat[i2];
        const double za = piece.GetV(i0).Co3d().z, zb = piece.GetV(i1).Co3d().z, zc = piece.GetV(i2).Co3d().z;
        const double det = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        // A triangle collapsed to a line in the plane has no gradient. For the others the division
        // by det cancels against the area weight of det / 2, so thin triangles do not blow up the
        // sum.
        if (det == 0) continue;
        // Gradient of the linear function through the three corners, weighted by the face area.
        gx += 0.5 * ((zb - za) * (c.y - a.y) - (zc - za) * (b.y - a.y));
        gy += 0.5 * ((zc - za) * (b.x - a.x) - (zb - za) * (c.x - a.x));
    }
    // The angle from the gradient to the y axis: a gradient along +x has angle 0 and turns by 90
    // degrees. A piece whose gradient sums to zero, such as a level one, has no up direction and
    // stays unturned.
    const double turn = (gx == 0 && gy == 0) ? 0.0 : M_PI / 2 - std::atan2(gy, gx);
    const double cs = std::cos(turn), sn = std::sin(turn);
    double minX = 1e300, minY = 1e300;
    for (qorb::Pnt3& p : flat) {
        p = qorb::Pnt3(p.x * cs - p.y * sn, p.x * sn + p.y * cs, 0);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
    }
    // Shifted so that the smallest x and y of the turned piece are both 0.
    for (int i = 0; i < nv; ++i) piece.GetV(i).Co2d() = qorb::Pnt3(flat[i].x - minX, flat[i].y - minY, 0);
    return {};
}

}  // namespace bear
