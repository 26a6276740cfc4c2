// 3D positions from 2D points of a flattened piece (checked against matplotlib's triangle finder)
// and repeated pieces.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "core/flatten/PieceRelations.h"
#include "core/flatten/Vert3DPos.h"
#include "core/flatten/tests/FlattenFixtures.h"

using namespace qorb;

namespace {

// A grid whose 3D shape is the 2D one bent up as z = x^2 / 4: faces differ in their 3D maps.
CToyMesh BentGrid(int n, int m) {
    CToyMesh piece = flatfix::Piece(flatfix::GridSoup(n, m));
    for (int v = 0; v < piece.GetVSize(); ++v) {
        const Pnt3 p = piece.GetV(v).Co3d();
        piece.GetV(v).Co2d() = p;
        // The slope between x = k and k + 1 is (2k + 1) / 4, so 0.25 in the first column and 0.75
        // in the second. A point carried through a face of the wrong column therefore gets a
        // visibly wrong z.
        piece.GetV(v).Co3d() = Pnt3(p.x, p.y, p.x * p.x / 4);
    }
    return piece;
}

// Takes P's barycentric weights in the 2D face and applies them to the 3D corners. In the triangle
// (0, 0), (1, 0), (0, 1) the point (0.25, 0.5) gives d = 1, wb = 0.25, wc = 0.5 and 0.25 for the
// first corner. The sign of d cancels, so either winding works, but a face of zero 2D area would
// divide by zero. Nothing is clamped: a P outside the face is extrapolated in its plane.
Pnt3 ThroughFace(const CToyMesh& m, int f, const Pnt3& P) {
    const ZFace& face = m.GetF(f);
    const Pnt3 &a = m.GetV(face.p(0)).Co2d(), &b = m.GetV(face.p(1)).Co2d(), &c = m.GetV(face.p(2)).Co2d();
    const double d = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    const double wb = ((P.x - a.x) * (c.y - a.y) - (P.y - a.y) * (c.x - a.x)) / d;
    const double wc = ((b.x - a.x) * (P.y - a.y) - (b.y - a.y) * (P.x - a.x)) / d;
    return m.GetV(face.p(0)).Co3d() * (1 - wb - wc) + m.GetV(face.p(1)).Co3d() * wb + m.GetV(face.p(2)).Co3d() * wc;
}

void ExpectNear(const Pnt3& a, const Pnt3& b, double tol, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

}  // namespace

TEST(Vert3DPos, FaceRectangle) {
    CToyMesh piece = BentGrid(2, 2);
    // The rectangle is held as (x, y) for the lower corner and (z, w) for the upper one. Grid
    // steps are 1, so the exact comparisons below also rule out any padding.
    const Pnt4 r = GetTriRect(piece, 3);
    const ZFace& f = piece.GetF(3);
    for (int i = 0; i < 3; ++i) {
        const Pnt3& p = piece.GetV(f.p(i)).Co2d();
        EXPECT_TRUE(p.x >= r.x && p.x <= r.z && p.y >= r.y && p.y <= r.w);
    }
    EXPECT_EQ(r.z - r.x, 1);
    EXPECT_EQ(r.w - r.y, 1);
}

TEST(Vert3DPos, VerticesMapBackToTheirOwnPositions) {
    std::vector<CToyMesh> pieces;
    pieces.push_back(BentGrid(7, 5));
    const std::vector<meshfix::Soup> soups = analysis_fixtures::CgalMeshes({"nefertiti.off", "mesh_with_border.off"});
    for (const meshfix::Soup& s : soups) {
        // A mesh that could not be loaded is passed over; the bent grid is still tested.
        if (s.tris.empty()) continue;
        pieces.push_back(flatfix::Piece(s));
        flatfix::ProjectOntoMeanPlane(pieces.back());
    }
    for (CToyMesh& reference : pieces) {
        CToyMesh copy = reference;
        // Wiping the 3D positions, while the 2D ones stay, means a correct result can only have
        // come from the reference.
        for (int v = 0; v < copy.GetVSize(); ++v) copy.GetV(v).Co3d() = Pnt3(0, 0, 0);
        GetVert3DPos(&copy, reference);
        for (int v = 0; v < copy.GetVSize(); ++v) {
            // At a vertex each face around it gives that vertex's own position, so the tight
            // tolerance holds whichever of them is picked.
            ExpectNear(copy.GetV(v).Co3d(), reference.GetV(v).Co3d(), 1e-9, "vertex " + std::to_string(v));
            Pnt3 one;
            GetVert3DPos(reference.GetV(v).Co2d(), one, reference);
            ExpectNear(one, reference.GetV(v).Co3d(), 1e-9, "single vertex " + std::to_string(v));
        }
    }
}

TEST(Vert3DPos, PointsGoThroughTheFaceMatplotlibFinds) {
    if (std::system("/usr/bin/python3 -c 'import matplotlib.tri' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-matplotlib is not installed";
    const std::vector<meshfix::Soup> soups = analysis_fixtures::CgalMeshes({"nefertiti.off"});
    std::vector<CToyMesh> pieces;
    pieces.push_back(BentGrid(9, 6));
    if (!soups[0].tris.empty()) {
        pieces.push_back(flatfix::Piece(soups[0]));
        flatfix::ProjectOntoMeanPlane(pieces.back());
    }
    // The fixed seed keeps the points the same from run to run, so a failure can be repeated.
    std::mt19937 rng(92);
    for (CToyMesh& reference : pieces) {
        const Pnt4 box = reference.ComputeBoundingBox2D(true, false);
        std::uniform_real_distribution<double> x(box.x, box.z), y(box.y, box.w);
        std::vector<Pnt3> points;
        for (int i = 0; i < 3000; ++i) points.push_back(Pnt3(x(rng), y(rng), 0));
        std::ostringstream in;
        // 17 significant digits bring a double back unchanged, so matplotlib searches exactly the
        // coordinates used here.
        in.precision(17);
        in << reference.GetVSize() << " " << reference.GetFSize() << "\n";
        for (int v = 0; v < reference.GetVSize(); ++v) in << reference.GetV(v).Co2d().x << " " << reference.GetV(v).Co2d().y << "\n";
        for (int f = 0; f < reference.GetFSize(); ++f)
            in << reference.GetF(f).p(0) << " " << reference.GetF(f).p(1) << " " << reference.GetF(f).p(2) << "\n";
        in << points.size() << "\n";
        for (const Pnt3& p : points) in << p.x << " " << p.y << "\n";
        // The script reads the counts, the 2D vertices, the triangles and the points in the order
        // written above, and prints one face index per point, -1 where no triangle holds it.
        const std::string out = flatfix::RunPython(
            "import sys\n"
            "import numpy as np\n"
            "import matplotlib.tri as mtri\n"
            "tok = open(sys.argv[1]).read().split()\n"
            "nv, nf = int(tok[0]), int(tok[1])\n"
            "xy = np.array(tok[2:2 + 2 * nv], dtype=float).reshape(nv, 2)\n"
            "pos = 2 + 2 * nv\n"
            "tris = np.array(tok[pos:pos + 3 * nf], dtype=int).reshape(nf, 3)\n"
            "pos += 3 * nf\n"
            "n = int(tok[pos])\n"
            "pts = np.array(tok[pos + 1:pos + 1 + 2 * n], dtype=float).reshape(n, 2)\n"
            "finder = mtri.TrapezoidMapTriFinder(mtri.Triangulation(xy[:, 0], xy[:, 1], tris))\n"
            "print(' '.join(str(int(f)) for f in finder(pts[:, 0], pts[:, 1])))\n",
            in.str());
        std::istringstream faces(out);
        CToyMesh laid = reference;  // a piece whose vertices are the points, for the piece form
        laid.SetVSize(int(points.size()));
        for (size_t i = 0; i < points.size(); ++i) {
            laid.GetV(int(i)) = ZVert();
            laid.GetV(int(i)).Co2d() = points[i];
        }
        // The copied faces and edges refer to the reference's vertices, which the points have
        // replaced, so they are dropped before the call.
        laid.SetFSize(0);
        laid.SetESize(0);
        GetVert3DPos(&laid, reference);
        int compared = 0, exact = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            int f = -2;
            ASSERT_TRUE(faces >> f) << "python3-matplotlib failed";
            Pnt3 ours;
            GetVert3DPos(points[i], ours, reference);
            // The linear scan and the grid agree everywhere, inside or out.
            ExpectNear(laid.GetV(int(i)).Co3d(), ours, 1e-12, "grid");
            // Outside the piece matplotlib names no face; there only the agreement of the two
            // forms is checked.
            if (f < 0) continue;
            // The point-in-triangle test takes points within 1e-6 of a side as inside, so near a side
            // the neighbour face may carry the point: nearly the same 3D point.
            const Pnt3 expect = ThroughFace(reference, f, points[i]);
            ExpectNear(ours, expect, 1e-3, "point " + std::to_string(i));
            exact += (ours - expect).GetLength() < 1e-9;
            ++compared;
        }
        // Keeps the test from passing on a handful of points: over 1000 of the 3000 must land in a
        // face, and over 99% of those must match to 1e-9, so the loose 1e-3 above only covers
        // points near a side.
        EXPECT_GT(compared, 1000);
        EXPECT_GT(exact, 0.99 * compared);
    }
}

TEST(Vert3DPos, PointOutsideEveryRectangleGoesThroughTheNearestVertexFaces) {
    CToyMesh piece = BentGrid(4, 4);
    // P is 1.63 from (4, 2) and 1.75 from (4, 3), so the nearest vertex is not in doubt.
    const Pnt3 P(5.6, 2.3, 0);  // right of the grid; nearest vertex (4, 2)
    Pnt3 out;
    GetVert3DPos(P, out, piece);
    // Of the faces at (4, 2) the one whose centre is nearest to P: the upper one of the square
    // (3, 2)-(4, 3), corners (3, 2), (4, 2), (4, 3).
    int expected = -1;
    double best = 1e300;
    // Vertices run row by row, five to a row: (4, 2) is number 14.
    const int v = 2 * 5 + 4;
    for (int f : piece.GetV(v).AdjF()) {
        const ZFace& face = piece.GetF(f);
        const Pnt3 c = (piece.GetV(face.p(0)).Co2d() + piece.GetV(face.p(1)).Co2d() + piece.GetV(face.p(2)).Co2d()) / 3.0;
        const double d = flatfix::Len2D(c, P);
        if (d < best) {
            best = d;
            expected = f;
        }
    }
    // The face's plane is extended out to P: it rises 1.75 per unit of x from z = 2.25 at x = 3,
    // so z = 2.25 + 1.75 * 2.6 = 6.8 at x = 5.6.
    ExpectNear(out, ThroughFace(piece, expected, P), 1e-12, "outside");
    CToyMesh empty;
    // With an empty reference the output is expected to keep what the caller had in it.
    Pnt3 kept(1, 2, 3);
    GetVert3DPos(P, kept, empty);
    EXPECT_EQ(kept.x, 1);
}

TEST(Vert3DPos, RepeatedPiecesAndMirroredCopies) {
    CToyMesh a = BentGrid(3, 2);
    a.Initialize2DNormal();
    CToyMesh same = a;
    CToyMesh mirrored = a;
    for (int v = 0; v < mirrored.GetVSize(); ++v) mirrored.GetV(v).Co2d().x = -mirrored.GetV(v).Co2d().x;
    // Negating x turns the 2D faces over, so the normal taken over from a has to be computed
    // again.
    mirrored.Initialize2DNormal();
    CToyMesh otherLayer = a;
    otherLayer.SetUnwrappedMeshLayerId(3);
    CToyMesh moved = a;
    // One vertex shifted in 3D alone, with the 2D layout untouched, must be enough to make the
    // piece a different one.
    moved.GetV(moved.GetVSize() / 2).Co3d().z += 0.01;
    cvector<CToyMesh*> pieces;
    // The order fixes the indices below: 0 is a, 1 same, 2 mirrored, 3 otherLayer, 4 moved.
    for (CToyMesh* p : {&a, &same, &mirrored, &otherLayer, &moved}) pieces.push_back(p);
    // A start value that is no valid answer shows that the call itself resets index to -1.
    int index = 7;
    // Piece 1 equals piece 0 but comes later: only earlier pieces count, so the first of a group
    // is not a repeat.
    EXPECT_FALSE(IsExistSameMesh(pieces, 0, index));
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(IsExistSameMesh(pieces, 1, index));
    // The return value tells that the piece repeats an earlier one; index is set only when that
    // one is its mirror image.
    EXPECT_EQ(index, -1);  // not mirrored
    EXPECT_TRUE(IsExistSameMesh(pieces, 2, index));
    EXPECT_EQ(index, 0);  // the first match, mirrored
    EXPECT_FALSE(IsExistSameMesh(pieces, 3, index));
    EXPECT_FALSE(IsExistSameMesh(pieces, 4, index));
    // 9 is past the end of the five pieces and must be answered with false.
    EXPECT_FALSE(IsExistSameMesh(pieces, 9, index));
}
