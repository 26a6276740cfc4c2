// Plane sections of public meshes (CGAL's demo data) against CGAL's Polygon_mesh_slicer.
#include "core/slice/tests/SoupCgal.h"
#include "testsupport/CgalDemoData.h"
#include "testsupport/TestHome.h"

#include <CGAL/Polygon_mesh_slicer.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace slicefix;
namespace fs = std::filesystem;

namespace {
using K = CGAL::Simple_cartesian<double>;
using SM = CGAL::Surface_mesh<K::Point_3>;
using Polyline = std::vector<K::Point_3>;

// Distinct points of a polyline (a closed one repeats its first point).
std::vector<Pnt3> Distinct(const Polyline& pl) {
    std::vector<Pnt3> out;
    for (const auto& p : pl) out.push_back(Pnt3(p.x(), p.y(), p.z()));
    // The repeat is an exact copy, so a distance of zero identifies it: A B C A becomes A B C. An
    // open polyline keeps both ends, and a single point is not compared with itself.
    if (out.size() > 1 && (out.front() - out.back()).GetLength() == 0) out.pop_back();
    return out;
}

// For an empty set the result stays 1e300, so a point with nothing to match fails any tolerance
// used here.
double Nearest(const Pnt3& p, const std::vector<Pnt3>& set) {
    double best = 1e300;
    for (const Pnt3& q : set) best = std::min(best, (p - q).GetLength());
    return best;
}

// Every point of a lies within tol of b and the other way round.
void ExpectSameSet(const std::vector<Pnt3>& a, const std::vector<Pnt3>& b, double tol, const std::string& what) {
    // One direction alone would accept a section that is missing points. Neither direction notices
    // duplicates, so callers compare the counts separately.
    for (const Pnt3& p : a) EXPECT_LT(Nearest(p, b), tol) << what;
    for (const Pnt3& p : b) EXPECT_LT(Nearest(p, a), tol) << what;
}

// One plane section prepared for both sides: mesh and sm come from the same triangles, and
// polylines is CGAL's answer for the plane through P with unit normal N. The tests scale their
// tolerances by size, the diagonal of the bounding box.
struct Sliced {
    ZBaseMesh mesh;
    SM sm;
    Pnt3 P, N;
    double size;
    std::vector<Polyline> polylines;
};

Sliced Slice(const fs::path& file, const Pnt3& tilt) {
    Soup s = meshfix::ReadOff(file.string());
    Sliced r;
    r.mesh = meshfix::Build(s);
    r.sm = ToCgal(s);
    // The box starts inside out, so the first point sets both corners.
    Pnt3 lo(1e300, 1e300, 1e300), hi(-1e300, -1e300, -1e300);
    for (const Pnt3& p : s.pts) lo = qorb::Min(lo, p), hi = qorb::Max(hi, p);
    r.size = (hi - lo).GetLength();
    // The small uneven offset, in proportion to the mesh, takes the plane off the exact box
    // centre, where a symmetric mesh may well have vertices or edges lying in the plane.
    r.P = (lo + hi) * 0.5 + Pnt3(1e-4, 2e-4, 3e-4) * r.size;
    // With a unit normal, Value gives a true distance, which the tolerances rely on.
    r.N = tilt.Normalize();
    CGAL::Polygon_mesh_slicer<SM, K> slicer(r.sm);
    // CGAL takes the plane as ax + by + cz + d = 0. With d = -N.P this is zero exactly where Value
    // is zero, so both sides cut the same plane.
    slicer(K::Plane_3(r.N.x, r.N.y, r.N.z, -r.N.dotmultiple(r.P)), std::back_inserter(r.polylines));
    return r;
}
} // namespace

TEST(SliceOracle, ClosedMeshSectionsAgreeWithCgal) {
    if (!corvane::testing::HaveCgalDemoData()) GTEST_SKIP() << "libcgal-demo is not installed";
    corvane::testing::ScopedHome home;
    const std::vector<std::string> files = {"elephant.off", "double-torus-example.off", "3torus.off"};
    ASSERT_TRUE(corvane::testing::ExtractCgalDemoMeshes(home.path(), files));
    for (const std::string& f : files) {
        for (const Pnt3& tilt : {Pnt3(0.1, 0.2, 1), Pnt3(1, 0.15, -0.1)}) {
            Sliced r = Slice(corvane::testing::CgalDemoMesh(home.path(), f), tilt);
            ASSERT_FALSE(r.polylines.empty()) << f;
            // Relative to the mesh, and tight, because the points of the all-loops section are
            // expected to match CGAL's without any shift.
            const double tol = 1e-9 * r.size;

            // All loops: the same loops, point for point.
            cvector<Pnt3> all;
            ASSERT_TRUE(r.mesh.IntersectMeshWithPlane(r.P, r.N, all)) << f;
            // The separator stands between loops and not after the last, so the list starts with
            // one loop and each separator opens another: two separators make three loops. This
            // overload marks with -10000, unlike SortIntersectingPts.
            std::vector<std::vector<Pnt3>> loops(1);
            for (const Pnt3& p : all) {
                if (p.x == -10000 && p.y == -10000 && p.z == -10000)
                    loops.emplace_back();
                else
                    loops.back().push_back(p);
            }
            ASSERT_EQ(loops.size(), r.polylines.size()) << f;
            std::vector<Pnt3> ours, theirs;
            size_t crossings = 0;
            for (auto& l : loops) {
                // Each loop ends by repeating its first point, so the last one is dropped: a loop
                // of 51 points has 50 crossings. The loop must not be empty here.
                ours.insert(ours.end(), l.begin(), l.end() - 1);
                crossings += l.size() - 1;
            }
            for (const Polyline& pl : r.polylines) {
                std::vector<Pnt3> d = Distinct(pl);
                theirs.insert(theirs.end(), d.begin(), d.end());
            }
            // The set comparison below would accept a point listed twice, so the totals have to
            // agree as well.
            EXPECT_EQ(crossings, theirs.size()) << f;
            ExpectSameSet(ours, theirs, tol, f);

            // Face-started, from a face on each CGAL loop: that loop, within the start shift and nudges.
            for (const Polyline& pl : r.polylines) {
                std::vector<Pnt3> ref = Distinct(pl);
                // Looks for a face that the plane really cuts and that has an edge through the
                // loop's first point. Starting there makes the walk follow this loop and not
                // another one in the same plane.
                int start = -1;
                for (int fi = 0; fi < r.mesh.GetFSize() && start == -1; ++fi) {
                    const qorb::ZFace& face = r.mesh.GetF(fi);
                    double lo = 1e300, hi = -1e300;
                    for (int k = 0; k < 3; ++k) {
                        double d = Value(r.P, r.N, r.mesh.GetV(face.GetIndex(k)).Co3d());
                        lo = std::min(lo, d), hi = std::max(hi, d);
                    }
                    // Faces on one side, or only touching the plane with a corner or an edge, are
                    // passed over.
                    if (lo >= 0 || hi <= 0) continue;
                    for (int k = 0; k < 3 && start == -1; ++k) {
                        Pnt3 a = r.mesh.GetV(face.GetIndex(k)).Co3d(), b = r.mesh.GetV(face.GetIndex((k + 1) % 3)).Co3d();
                        if (DistToSegment(ref[0], a, b) < tol) start = fi;
                    }
                }
                // The index is passed to the mesh next, so a failed search has to stop the test
                // here.
                ASSERT_GE(start, 0) << f;
                cvector<Pnt3> pts;
                cvector<int> edges;
                ASSERT_TRUE(r.mesh.IntersectMeshWithPlane(r.P, start, r.N, pts, edges, false)) << f;
                // A closed walk comes back to the edge it started from, and lists it again.
                EXPECT_EQ(edges.front(), edges.back()) << f;
                // One more than the distinct points, for the repeated start.
                EXPECT_EQ(pts.size(), ref.size() + 1) << f;
                // Nudges move points along their edges, far on an edge nearly in the plane.
                ExpectSameSet(std::vector<Pnt3>(pts.begin(), pts.end()), ref, 2e-4 * r.size, f + " face-started");
            }
        }
    }
}

TEST(SliceOracle, OpenMeshSectionsAgreeWithCgal) {
    if (!corvane::testing::HaveCgalDemoData()) GTEST_SKIP() << "libcgal-demo is not installed";
    corvane::testing::ScopedHome home;
    const std::vector<std::string> files = {"elephant-with-holes.off", "cube-ouvert.off"};
    ASSERT_TRUE(corvane::testing::ExtractCgalDemoMeshes(home.path(), files));
    // Summed over all files and planes, since a single section may be skipped below.
    int openPieces = 0;
    for (const std::string& f : files) {
        for (const Pnt3& tilt : {Pnt3(0.1, 0.2, 1), Pnt3(1, 0.15, -0.1), Pnt3(0.2, 1, 0.1)}) {
            Sliced r = Slice(corvane::testing::CgalDemoMesh(home.path(), f), tilt);
            std::vector<Polyline> open;
            // A closed polyline ends on its first point, so differing ends mean that it runs from
            // border to border.
            for (const Polyline& pl : r.polylines)
                if (pl.front() != pl.back()) open.push_back(pl);
            // Only the sections whose every piece meets the border can be ordered into pieces.
            if (open.empty() || open.size() != r.polylines.size()) continue;
            cvector<Pnt3> pts;
            cvector<int> edges;
            bool closed = true;
            ASSERT_TRUE(r.mesh.SortIntersectingPts(r.P, r.N, pts, edges, closed)) << f;
            EXPECT_FALSE(closed);
            std::vector<Pnt3> ours, theirs;
            int pieces = 0;
            for (unsigned i = 0; i < pts.size(); ++i) {
                // Markers end a piece and are no points of the section, so they are counted and
                // left out of the comparison.
                if (edges[int(i)] == -1) {
                    ++pieces;
                    continue;
                }
                ours.push_back(pts[int(i)]);
            }
            EXPECT_EQ(pieces, int(open.size())) << f;
            // An open polyline has no repeated end, so its points are taken as they are.
            for (const Polyline& pl : open)
                for (const auto& p : pl) theirs.push_back(Pnt3(p.x(), p.y(), p.z()));
            EXPECT_EQ(ours.size(), theirs.size()) << f;
            // The shifts near vertices are fixed lengths that do not shrink with the mesh, so the
            // tolerance has a floor of 2e-4. A mesh of size 0.5 still gets 2e-4, one of size 10
            // gets 2e-3.
            ExpectSameSet(ours, theirs, 2e-4 * std::max(1.0, r.size), f);
            openPieces += pieces;
        }
    }
    // Guards against a run in which every section was skipped and nothing was compared.
    EXPECT_GE(openPieces, 2);
}
