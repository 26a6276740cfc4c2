// Clean-up of a re-meshed piece: the flip test against scipy's Delaunay diagonal, flips at the border,
// merging two faces at a straight border vertex, removing a thin tip with its vertex, and marking the
// border faces no line touches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "core/flatten/CNewMesh.h"
#include "core/geometry/tests/Shapely.h"
#include "core/lines/tests/CutLineFixtures.h"
#include "core/mesh/tests/MeshFixtures.h"
#include "core/piece/CToyMesh.h"

using qorb::_NewFace;
using qorb::CNewMesh;
using qorb::CToyMesh;
using qorb::Pnt3;

namespace {

CToyMesh Piece(const meshfix::Soup& s) { return CToyMesh(meshfix::Build(s)); }

// Two triangles (0, 1, 2) and (1, 0, 3) over the diagonal 0-1.
meshfix::Soup Quad(Pnt3 p0, Pnt3 p1, Pnt3 p2, Pnt3 p3) { return {{p0, p1, p2, p3}, {{{0, 1, 2}}, {{1, 0, 3}}}}; }

}  // namespace

TEST(NewMeshCleanup, FlipTestOnQuads) {
    const Pnt3 L(-2, 0, 0), R(2, 0, 0), T(0, 0.35, 0);  // smallest angle about 10 degrees at L and R
    struct Case {
        Pnt3 fourth;
        bool flips;
    } cases[] = {
        {Pnt3(0, -0.35, 0), true},
        {Pnt3(3, -0.1, 0), false},      // concave: the corners at R sum above a half turn
        {Pnt3(0, -0.2, 0.5), false},    // the two faces more than 24 degrees apart
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << &c - cases);
        CToyMesh piece = Piece(Quad(L, R, T, c.fourth));
        CNewMesh nm(piece);
        _NewFace first, second;
        ASSERT_EQ(nm.CanBeExchanged(0, 1, first, second), c.flips);
        if (!c.flips) continue;
        // Both keep the first face's orientation and hold the other diagonal.
        EXPECT_EQ((std::vector<int>{first.v[0], first.v[1], first.v[2]}), (std::vector<int>{0, 3, 2}));
        EXPECT_EQ((std::vector<int>{second.v[0], second.v[1], second.v[2]}), (std::vector<int>{3, 1, 2}));
    }
}

TEST(NewMeshCleanup, FlipTestPicksScipysDelaunayDiagonal) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> jitter(-0.25, 0.25), radius(0.6, 1.6);
    std::ostringstream in;
    in.precision(17);
    std::vector<bool> flips;
    int cases = 0;
    while (cases < 40) {
        // Four points around the origin in convex position, in counter-clockwise order.
        Pnt3 p[4];
        for (int k = 0; k < 4; ++k) {
            const double a = M_PI / 2 * k + jitter(rng), r = radius(rng);
            p[k] = Pnt3(r * std::cos(a), r * std::sin(a), 0);
        }
        auto left = [](Pnt3 a, Pnt3 b, Pnt3 c) { return (b - a).Cross(c - a).z > 0; };
        bool convex = true;
        for (int k = 0; k < 4; ++k) convex = convex && left(p[k], p[(k + 1) % 4], p[(k + 2) % 4]);
        if (!convex) continue;
        ++cases;
        // Diagonal p0-p2: faces (p0, p2, p3) and (p2, p0, p1).
        CToyMesh piece = Piece(Quad(p[0], p[2], p[3], p[1]));
        CNewMesh nm(piece);
        _NewFace first, second;
        flips.push_back(nm.CanBeExchanged(0, 1, first, second));
        for (const Pnt3& q : p) in << q.x << ' ' << q.y << ' ';
        in << '\n';
    }
    const std::string script = R"(import sys
import numpy as np
from scipy.spatial import Delaunay
out = []
for l in open(sys.argv[1]):
    w = [float(x) for x in l.split()]
    if not w: continue
    pts = np.array(w).reshape(4, 2)
    tri = Delaunay(pts)
    has02 = any(0 in s and 2 in s for s in tri.simplices)
    out.append('0' if has02 else '1')
open(sys.argv[2], 'w').write('\n'.join(out))
)";
    std::string result;
    ASSERT_TRUE(geomtest::RunShapely(script, in.str(), result));
    std::istringstream res(result);
    int flipped = 0;
    for (size_t k = 0; k < flips.size(); ++k) {
        std::string w;
        ASSERT_TRUE(res >> w);
        EXPECT_EQ(flips[k], w == "1") << "quad " << k;
        flipped += flips[k];
    }
    EXPECT_GT(flipped, 5);
    EXPECT_LT(flipped, 35);
}

TEST(NewMeshCleanup, EdgeExchangeFlipsAtTheBorderOnly) {
    CToyMesh quad = Piece(Quad(Pnt3(-2, 0, 0), Pnt3(2, 0, 0), Pnt3(0, 0.35, 0), Pnt3(0, -0.35, 0)));
    CNewMesh nm(quad);
    nm.EdgeExchange();
    EXPECT_EQ(quad.GetFSize(), 2);
    EXPECT_EQ(quad.GetEdgeIdBy2Pts(0, 1), -1);
    EXPECT_NE(quad.GetEdgeIdBy2Pts(2, 3), -1);
    EXPECT_TRUE(nm.newFaces.empty());

    // No border vertex: nothing changes, however thin the faces.
    meshfix::Soup box = meshfix::Cube();
    for (Pnt3& p : box.pts) p.x *= 8;
    CToyMesh closed = Piece(box);
    const CToyMesh before = closed;
    CNewMesh cm(closed);
    cm.EdgeExchange();
    for (int f = 0; f < closed.GetFSize(); ++f)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(closed.GetF(f).GetIndex(k), before.GetF(f).GetIndex(k));
}

TEST(NewMeshCleanup, StraightBorderVertexMergesItsTwoFaces) {
    struct Case {
        double angleSum;  // of the two faces at the border vertex
        int faces, vertices;
    } cases[] = {{3.14, 1, 3}, {3.0, 2, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "sum " << c.angleSum);
        const double phi = c.angleSum - M_PI / 2;
        meshfix::Soup s{{Pnt3(0, 0, 0), Pnt3(-1, 0, 0), Pnt3(0, 1, 0), Pnt3(std::sin(phi), std::cos(phi), 0)},
                        {{{0, 2, 1}}, {{0, 3, 2}}}};
        CToyMesh piece = Piece(s);
        CNewMesh nm(piece);
        nm.ConvergeFaces();
        EXPECT_EQ(piece.GetFSize(), c.faces);
        EXPECT_EQ(piece.GetVSize(), c.vertices);
        if (c.faces == 1) {
            // The merged face keeps the orientation: counter-clockwise seen from +z.
            const Pnt3 a = piece.GetV(piece.GetF(0).GetIndex(0)).Co3d(), b = piece.GetV(piece.GetF(0).GetIndex(1)).Co3d(),
                       d = piece.GetV(piece.GetF(0).GetIndex(2)).Co3d();
            EXPECT_GT((b - a).Cross(d - a).z, 0);
        }
    }
}

TEST(NewMeshCleanup, ThinTipGoesWithItsVertexAndTheRecordsFollow) {
    // A sliver under the bottom side of a rectangle, its tip vertex 1 in no other face.
    meshfix::Soup s{{Pnt3(0, 0, 0), Pnt3(1, -0.01, 0), Pnt3(2, 0, 0), Pnt3(2, 1, 0), Pnt3(0, 1, 0)},
                    {{{0, 2, 3}}, {{0, 3, 4}}, {{0, 1, 2}}}};
    CToyMesh piece = Piece(s);
    for (int v = 0; v < piece.GetVSize(); ++v) {
        piece.m_Ntoo.push_back(100 + v);
        piece.GetV(v).parentFaceId = 10 + v;
    }
    piece.GetF(0).sourceFaceId = 70;
    piece.GetF(1).sourceFaceId = 71;
    CNewMesh nm(piece);
    nm.ConvergeFaces();
    ASSERT_EQ(piece.GetFSize(), 2);
    ASSERT_EQ(piece.GetVSize(), 4);
    const int kept[] = {0, 2, 3, 4};
    for (int v = 0; v < 4; ++v) {
        EXPECT_PNT(piece.GetV(v).Co3d(), s.pts[size_t(kept[v])]);
        EXPECT_EQ(piece.m_Ntoo[v], 100 + kept[v]);
        EXPECT_EQ(piece.GetV(v).parentFaceId, 10 + kept[v]) << "the whole record moves";
    }
    EXPECT_EQ(piece.GetF(0).sourceFaceId, 70);
    EXPECT_EQ(piece.GetF(1).sourceFaceId, 71);
    EXPECT_EQ(piece.GetF(1).GetIndex(2), 3);
}

TEST(NewMeshCleanup, BorderFacesNoLineTouchesAreMarked) {
    CToyMesh piece(cutfix::Grid(4));
    const qorb::C3DLine l = cutfix::Section(piece, Pnt3(0.3, 0.2, 0), Pnt3(3.5, 2.4, 0), 1);
    qorb::CSeamLine net = cutfix::Network({l});
    CNewMesh nm(piece);
    nm.RemoveUselessFacesfForRemesh(net);
    ASSERT_EQ(nm.facePoints.size(), unsigned(piece.GetFSize()));
    int marked = 0;
    for (int f = 0; f < piece.GetFSize(); ++f) {
        bool border = false;
        for (int e = 0; e < piece.GetESize(); ++e)
            border |= piece.GetE(e).GetFIdx(1) == -1 && piece.GetE(e).GetFIdx(0) == f;
        const bool touched = l.IsStartOrEndFace(f) || std::find(l.ifs.begin(), l.ifs.end(), f) != l.ifs.end();
        EXPECT_EQ(nm.facePoints[f].remesh, border && !touched) << f;
        if (nm.facePoints[f].remesh) {
            EXPECT_EQ(nm.facePoints[f].face, f);
        }
        marked += nm.facePoints[f].remesh;
    }
    EXPECT_GT(marked, 10);
}
