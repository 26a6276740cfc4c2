// The relaxation against CGAL's as-rigid-as-possible parameterisation of the same public meshes:
// a sanity bound on the orientation and the extent of the relaxed patch, not an equality.
#include <gtest/gtest.h>

#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Surface_mesh_parameterization/ARAP_parameterizer_3.h>
#include <CGAL/Surface_mesh_parameterization/parameterize.h>

#include "core/flatten/tests/FlattenFixtures.h"

using namespace qorb;
using A = CUnwrapMeshTestAccess;

namespace {

using Kernel = CGAL::Simple_cartesian<double>;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;

// Both sides of the comparison are reduced to this one summary. A face counts as positive only if
// its signed area is above zero, so a face squashed to zero area is counted under negative along
// with the turned ones.
struct Layout {
    double area = 0;       // signed, counter-clockwise positive
    double perimeter = 0;  // of the boundary edges
    int positive = 0, negative = 0;
};

// ARAP of the soup, face by face in the soup's order.
bool Arap(const meshfix::Soup& s, Layout& out) {
    // Soup index i maps to vs[i], so the soup's triangles can be read against the uv map later. A
    // face the surface mesh refuses, for instance one that would make an edge non-manifold, ends
    // the comparison with false.
    SurfaceMesh sm;
    std::vector<SurfaceMesh::Vertex_index> vs;
    for (const Pnt3& p : s.pts) vs.push_back(sm.add_vertex(Kernel::Point_3(p.x, p.y, p.z)));
    for (const auto& t : s.tris)
        if (sm.add_face(vs[size_t(t[0])], vs[size_t(t[1])], vs[size_t(t[2])]) == SurfaceMesh::null_face()) return false;
    // The halfedge returned lies on the hole side of the longest boundary loop. It tells the
    // parameteriser which loop is the outline and serves again below to walk that loop.
    const auto border = CGAL::Polygon_mesh_processing::longest_border(sm).first;
    auto uv = sm.add_property_map<SurfaceMesh::Vertex_index, Kernel::Point_2>("v:uv").first;
    namespace SMP = CGAL::Surface_mesh_parameterization;
    // ARAP tries to keep each triangle's shape and size, so the result is in the mesh's own units
    // and its area and perimeter need no rescaling.
    if (SMP::parameterize(sm, SMP::ARAP_parameterizer_3<SurfaceMesh>(), border, uv) != SMP::OK) return false;
    for (const auto& t : s.tris) {
        const Kernel::Point_2 &a = uv[vs[size_t(t[0])]], &b = uv[vs[size_t(t[1])]], &c = uv[vs[size_t(t[2])]];
        // Half the cross product of two sides: (0,0), (2,0), (0,1) gives +1, and swapping the last
        // two corners gives -1.
        const double d = ((b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x())) / 2;
        out.area += d;
        (d > 0 ? out.positive : out.negative) += 1;
    }
    for (auto h : CGAL::halfedges_around_face(border, sm)) {
        const Kernel::Point_2 &a = uv[sm.source(h)], &b = uv[sm.target(h)];
        out.perimeter += std::hypot(b.x() - a.x(), b.y() - a.y());
    }
    return true;
}

// Same sums as for ARAP, read from the piece's 2D coordinates. An edge without a second face is on
// the boundary, so every boundary loop counts here, whereas ARAP's perimeter follows the longest
// one.
Layout Ours(CToyMesh& piece) {
    Layout out;
    for (int f = 0; f < piece.GetFSize(); ++f) {
        const ZFace& face = piece.GetF(f);
        const Pnt3 &a = piece.GetV(face.p(0)).Co2d(), &b = piece.GetV(face.p(1)).Co2d(), &c = piece.GetV(face.p(2)).Co2d();
        const double d = ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
        out.area += d;
        (d > 0 ? out.positive : out.negative) += 1;
    }
    for (int e = 0; e < piece.GetESize(); ++e)
        if (piece.GetE(e).GetFIdx(1) < 0)
            out.perimeter += flatfix::Len2D(piece.GetV(piece.GetE(e).p(0)).Co2d(), piece.GetV(piece.GetE(e).p(1)).Co2d());
    return out;
}

// Mean relative error, independent of scale: an edge of length 2 laid out as 2.2 adds 0.1. It
// needs at least one edge and no edge of zero length.
double LengthError(CToyMesh& piece) {
    double err = 0;
    for (int e = 0; e < piece.GetESize(); ++e) {
        const ZEdge& E = piece.GetE(e);
        err += std::fabs(flatfix::Len2D(piece.GetV(E.p(0)).Co2d(), piece.GetV(E.p(1)).Co2d()) - E.OriLen()) / E.OriLen();
    }
    return err / piece.GetESize();
}

}  // namespace

TEST(UnwrapArapOracle, RelaxedPatchIsOrientedAndSizedLikeArap) {
    const std::vector<std::string> names = {"nefertiti.off", "mesh_with_border.off"};
    const std::vector<meshfix::Soup> soups = analysis_fixtures::CgalMeshes(names);
    if (soups[0].tris.empty()) GTEST_SKIP() << "libcgal-demo is not installed";
    for (size_t i = 0; i < names.size(); ++i) {
        Layout arap;
        ASSERT_TRUE(Arap(soups[i], arap)) << names[i];

        // Start from the projection onto the mean plane (no fold for these two), hold the central
        // face and relax the rest.
        CToyMesh piece = flatfix::Piece(soups[i]);
        flatfix::ProjectOntoMeanPlane(piece);
        piece.InitializeEdgeLength();
        CUnwrapMesh u(piece);
        // No first band is built here, so its results are set by hand: all faces visited, and the
        // reference orientation taken from the central face, which must already be projected.
        for (int f = 0; f < piece.GetFSize(); ++f) A::FaceEx(u)[f].Visited = true;
        const int central = piece.GetCentralTriFaceId();
        u.GetUnwrappedFstFaceNormalZ() = piece.Compute2DFaceNormal(central);
        cvector<int> fixed(1, central), relaxed;
        for (int f = 0; f < piece.GetFSize(); ++f)
            if (f != central) relaxed.push_back(f);
        // Measured before the relaxation, which overwrites the 2D coordinates.
        const double before = LengthError(piece);
        // Tied to the mean edge length so that both meshes get a comparable threshold whatever
        // their units; a mean of 0.5 gives 5e-5.
        u.GetThreshold() = 1e-4 * piece.GetAverageLengthOfEdges();
        u.LocalUnwrappingRelax(&fixed, &relaxed, 300);
        const Layout ours = Ours(piece);

        EXPECT_LT(LengthError(piece), before) << names[i];
        // Orientation: no face of ours turned, and ARAP lays (nearly) all faces the same way.
        EXPECT_EQ(ours.negative, 0) << names[i];
        // The max keeps the bound meaningful when nothing is negative: 0 or 1 negative faces need
        // at least 51 positive ones, 3 need 151.
        EXPECT_GT(arap.positive, 50 * std::max(arap.negative, 1)) << names[i];
        // Extent: area and perimeter within a fifth of ARAP's.
        EXPECT_GT(ours.area / arap.area, 0.8) << names[i];
        // 1.25 is 1/0.8, so the bounds are the same whichever layout is the divisor. Areas of
        // opposite sign give a negative ratio and fail the lower bound.
        EXPECT_LT(ours.area / arap.area, 1.25) << names[i];
        EXPECT_GT(ours.perimeter / arap.perimeter, 0.8) << names[i];
        EXPECT_LT(ours.perimeter / arap.perimeter, 1.25) << names[i];
        std::printf("%s: length error %.4f -> %.4f, area ours/ARAP %.3f, perimeter ours/ARAP %.3f\n", names[i].c_str(),
                    before, LengthError(piece), ours.area / arap.area, ours.perimeter / arap.perimeter);
    }
}
