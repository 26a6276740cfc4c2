// Edge collapses, thin boundary ears and low-valence vertices of the flattening engine: refusals on
// small fixtures, and the drivers on CGAL's public open meshes checked with CGAL's mesh checks and
// its AABB tree.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "core/flatten/tests/CgalSurface.h"
#include "core/flatten/tests/FlattenFixtures.h"
#include "core/flatten/tests/MeshChecks.h"
#include "core/geometry/Distance.h"

using namespace qorb;
using A = CUnwrapMeshTestAccess;

namespace {

cvector<int> Ids(std::initializer_list<int> ids) {
    cvector<int> out;
    for (int i : ids) out.push_back(i);
    return out;
}

// Each vertex of the working mesh projected onto the reference face at its own corner, and each
// reference vertex onto the working face at its own corner (the two start as copies).
void ProjectOntoEachOther(CToyMesh& working, CToyMesh& reference) {
    for (CToyMesh* m : {&working, &reference})
        for (int v = 0; v < m->GetVSize(); ++v) {
            ZVert& z = m->GetV(v);
            if (z.GetAdjFSize() == 0) continue;
            const int f = z.AdjF(0), k = m->GetF(f).CornerOf(v);
            z.parentFaceId = f;
            z.parentBary = Pnt3(k == 0, k == 1, k == 2);
        }
}

// Every id the engine and the piece store lies below the new counts.
void ExpectIdsInRange(CUnwrapMesh& u, CToyMesh& piece, const CToyMesh& reference, const std::string& name) {
    const int V = piece.GetVSize(), E = piece.GetESize(), F = piece.GetFSize();
    const auto in = [&](int id, int n) { return id >= 0 && id < n; };
    for (int v = 0; v < V; ++v) {
        for (int e : piece.GetV(v).AdjE()) ASSERT_TRUE(in(e, E)) << name;
        for (int f : piece.GetV(v).AdjF()) ASSERT_TRUE(in(f, F)) << name;
    }
    for (int e = 0; e < E; ++e) {
        ASSERT_TRUE(in(piece.GetE(e).p(0), V) && in(piece.GetE(e).p(1), V)) << name;
        ASSERT_TRUE(in(piece.GetE(e).GetFIdx(0), F)) << name << ": edge " << e << " without face";
        ASSERT_TRUE(piece.GetE(e).GetFIdx(1) < F) << name;
    }
    for (int f = 0; f < F; ++f)
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(in(piece.GetF(f).p(i), V) && in(piece.GetF(f).GetEdgeRef(i), E)) << name;
            ASSERT_LT(piece.GetF(f).GetAdjacent(i), F) << name;
        }
    for (const _clineInformIn2D& t : A::Traces(u)) {
        for (int e : t.edgeIds) EXPECT_TRUE(in(e, E)) << name;
        for (int v : t.vertexIds) EXPECT_TRUE(in(v, V)) << name;
    }
    for (const CGline& a : piece.m_Arrows) {
        for (int f : a.endFaces) EXPECT_LT(f, F) << name;
        for (const auto& list : a.partFaces)
            for (int f : list) EXPECT_TRUE(in(f, F)) << name;
    }
    for (int r = 0; r < reference.GetVSize(); ++r) EXPECT_TRUE(in(reference.GetV(r).parentFaceId, F)) << name << " ref " << r;
    EXPECT_EQ(int(A::VertX(u).size()), V) << name;
    EXPECT_EQ(int(A::EdgeEx(u).size()), E) << name;
    EXPECT_EQ(int(A::FaceEx(u).size()), F) << name;
}

// A boundary loop of the piece as a cut-line trace (its vertices and edges), and an arrow over every
// face.
void AddTraceAndArrow(CUnwrapMesh& u, CToyMesh& piece) {
    _clineInformIn2D t;
    for (int e = 0; e < piece.GetESize(); ++e)
        if (piece.GetE(e).GetFIdx(1) < 0) {
            t.edgeIds.push_back(e);
            t.vertexIds.push_back(piece.GetE(e).p(0));
        }
    A::Traces(u).push_back(t);
    CGline arrow;
    for (int i = 0; i < 4; ++i) arrow.endFaces[i] = (piece.GetFSize() - 1) * i / 3;
    for (int f = 0; f < piece.GetFSize(); ++f) {
        arrow.partFaces[0].push_back(f);
        arrow.partBary[0].push_back(Pnt3(1, 1, 1) / 3);
        arrow.partPts[0].push_back(piece.GetVertexBy3DBaryInfo(f, Pnt3(1, 1, 1) / 3));
    }
    piece.m_Arrows.push_back(arrow);
}

// The piece's faces as a soup.
meshfix::Soup SoupOf(const CToyMesh& piece) {
    meshfix::Soup s;
    for (int v = 0; v < piece.GetVSize(); ++v) s.pts.push_back(piece.GetV(v).Co3d());
    for (int f = 0; f < piece.GetFSize(); ++f) s.tris.push_back({piece.GetF(f).p(0), piece.GetF(f).p(1), piece.GetF(f).p(2)});
    return s;
}

// Triangles of a 4 x 4 grid with one face split at its centre and one of the new faces split again:
// the inner edge from the grid vertex (1, 1) to the first centre has three shared neighbours.
meshfix::Soup TwiceSplitGrid(int& a, int& d) {
    meshfix::Soup s = flatfix::GridSoup(4, 4);
    a = 6;
    const int b = 7, c = 12;  // face (6, 7, 12) of the cell at (1, 1)
    for (size_t i = 0; i < s.tris.size(); ++i)
        if (s.tris[i] == std::array<int, 3>{a, b, c}) s.tris.erase(s.tris.begin() + long(i));
    d = int(s.pts.size());
    s.pts.push_back((s.pts[size_t(a)] + s.pts[size_t(b)] + s.pts[size_t(c)]) / 3);
    const int e = int(s.pts.size());
    s.pts.push_back((s.pts[size_t(a)] + s.pts[size_t(b)] + s.pts[size_t(d)]) / 3);
    s.tris.push_back({b, c, d});
    s.tris.push_back({c, a, d});
    s.tris.push_back({a, b, e});
    s.tris.push_back({b, d, e});
    s.tris.push_back({d, a, e});
    return s;
}

}  // namespace

TEST(UnwrapCollapse, EndsSharingThreeNeighboursAreNeverCollapsed) {
    int a = -1, d = -1;
    CToyMesh piece = flatfix::Piece(TwiceSplitGrid(a, d));
    CToyMesh reference = piece;
    ProjectOntoEachOther(piece, reference);
    CUnwrapMesh u(piece);
    u.InitFeatureInfo();
    const int e = piece.GetEdgeIdBy2Pts(a, d);
    ASSERT_GE(e, 0);
    EXPECT_TRUE(u.Pro_Check_pipe_hole_exist(a, d));
    EXPECT_TRUE(u.CheckLargeToplogyChangeForEdgeCollapse(e));
    Pnt3 P;
    int kept = 7;
    EXPECT_FALSE(u.CanCollapseEdge(e, reference, P, kept));
    EXPECT_EQ(kept, -1);
    // Forced, the collapse is still refused: it would double the edge to (2, 1).
    const int V = piece.GetVSize(), E = piece.GetESize(), F = piece.GetFSize();
    int out = -1;
    EXPECT_FALSE(u.CollapseEdgeIntoAVert(e, a, piece.GetV(a).Co3d(), reference, out));
    EXPECT_EQ(piece.GetVSize(), V);
    EXPECT_EQ(piece.GetESize(), E);
    EXPECT_EQ(piece.GetFSize(), F);
    flatfix::ExpectConsistent(piece, "refused");

    // Shared neighbours of the ends of an edge: inner grid edges share the two opposite corners;
    // an inner edge between two boundary vertices of a single square shares two while both are on
    // the boundary; a boundary edge shares one.
    CToyMesh grid = flatfix::Piece(flatfix::GridSoup(4, 4));
    CUnwrapMesh g(grid);
    CToyMesh square = flatfix::Piece(flatfix::GridSoup(1, 1));
    CUnwrapMesh q(square);
    EXPECT_FALSE(g.Pro_Check_pipe_hole_exist(6, 12));
    EXPECT_FALSE(g.Pro_Check_pipe_hole_exist(0, 1));
    EXPECT_TRUE(q.Pro_Check_pipe_hole_exist(0, 3));
}

TEST(UnwrapCollapse, OneCollapseRenumbersEveryStoredId) {
    // A 5 x 4 grid whose vertex (2, 2) sits close to (3, 2): the short inner edge collapses.
    meshfix::Soup s = flatfix::GridSoup(5, 4);
    const int near = 2 * 6 + 2, far = 2 * 6 + 3;
    s.pts[size_t(near)] = Pnt3(2.85, 2, 0);
    CToyMesh piece = flatfix::Piece(s);
    CToyMesh reference = piece;
    ProjectOntoEachOther(piece, reference);
    CUnwrapMesh u(piece);
    u.InitFeatureInfo();
    AddTraceAndArrow(u, piece);
    // A trace through the edge and the removed end.
    const int e = piece.GetEdgeIdBy2Pts(near, far);
    ASSERT_GE(e, 0);
    _clineInformIn2D through;
    through.vertexIds = Ids({near - 1, near, far});
    through.edgeIds = Ids({piece.GetEdgeIdBy2Pts(near - 1, near), e});
    A::Traces(u).push_back(through);
    // Working records tagged with their ids, and a lock far from the collapse.
    for (int i = 0; i < piece.GetESize(); ++i) A::EdgeEx(u)[i].GetTriBandNO = i;
    for (int i = 0; i < piece.GetFSize(); ++i) A::FaceEx(u)[i].GetTriBandNO = i;
    A::EdgeLocks(u) = cvector<unsigned char>(unsigned(piece.GetESize()), 0);
    const int lockedA = 27, lockedB = 28;  // the edge (3, 4)-(4, 4) on the top row
    A::EdgeLocks(u)[piece.GetEdgeIdBy2Pts(lockedA, lockedB)] = 1;
    const int E = piece.GetESize(), F = piece.GetFSize(), V = piece.GetVSize();
    const Pnt3 lockedAt = piece.GetV(lockedA).Co3d(), lockedBt = piece.GetV(lockedB).Co3d();

    cvector<int> removed;
    int out = -1;
    ASSERT_TRUE(u.EdgeCollapse(e, reference, removed, out));
    EXPECT_EQ(piece.GetVSize(), V - 1);
    EXPECT_EQ(piece.GetESize(), E - 3);
    EXPECT_EQ(piece.GetFSize(), F - 2);
    ASSERT_EQ(removed.size(), 3u);
    EXPECT_EQ(removed[0], e);
    flatfix::ExpectConsistent(piece, "collapsed");
    ExpectIdsInRange(u, piece, reference, "collapsed");
    flatfix::ExpectCgalSurface(piece, "collapsed");
    // The inner end slid onto the reference and the kept vertex is reported by its new id.
    ASSERT_GE(out, 0);
    EXPECT_NEAR(piece.GetV(out).Co3d().z, 0, 1e-12);
    // The records went with their elements: the tags are the old ids without the removed ones.
    std::vector<int> expected;
    for (int i = 0; i < E; ++i)
        if (std::find(removed.begin(), removed.end(), i) == removed.end()) expected.push_back(i);
    std::vector<int> tags;
    for (const ZEdgeEx& x : A::EdgeEx(u)) tags.push_back(x.GetTriBandNO);
    EXPECT_EQ(tags, expected);
    for (int i = 1; i < piece.GetFSize(); ++i) EXPECT_LT(A::FaceEx(u)[i - 1].GetTriBandNO, A::FaceEx(u)[i].GetTriBandNO);
    // The lock stays with its edge and the list keeps its length.
    EXPECT_EQ(int(A::EdgeLocks(u).size()), E);
    int la = -1, lb = -1;
    for (int v = 0; v < piece.GetVSize(); ++v) {
        if ((piece.GetV(v).Co3d() - lockedAt).GetLength() == 0) la = v;
        if ((piece.GetV(v).Co3d() - lockedBt).GetLength() == 0) lb = v;
    }
    int locks = 0;
    for (unsigned char l : A::EdgeLocks(u)) locks += l;
    EXPECT_EQ(locks, 1);
    EXPECT_EQ(A::EdgeLocks(u)[piece.GetEdgeIdBy2Pts(la, lb)], 1);
    // The trace through the collapse lost the removed end and the edge.
    const _clineInformIn2D& t = A::Traces(u)[1];
    EXPECT_EQ(t.vertexIds.size(), 2u);
    EXPECT_EQ(t.edgeIds.size(), 1u);
}

TEST(UnwrapCollapse, ThinEarsOfTheBoundary) {
    // An ear under the edge (1, 0)-(2, 0) of a 3 x 3 grid, its tip at b; folded down when z < 0.
    struct Case {
        Pnt3 tip;
        bool deleted;
    };
    const Case cases[] = {
        {Pnt3(1.5, -0.05, 0), true},       // 169 degrees at the tip
        {Pnt3(1.5, -0.5, 0), false},       // 90 degrees
        {Pnt3(1.5, -0.2236, 0), false},    // 132 degrees in the plane
        {Pnt3(1.5, -0.1, -0.2), true},     // 132 degrees, folded by 63 degrees
    };
    for (const Case& c : cases) {
        meshfix::Soup s = flatfix::GridSoup(3, 3);
        const int b = int(s.pts.size());
        s.pts.push_back(c.tip);
        s.tris.push_back({1, b, 2});
        CToyMesh piece = flatfix::Piece(s);
        CToyMesh reference = piece;
        ProjectOntoEachOther(piece, reference);
        CUnwrapMesh u(piece);
        const int ear = piece.GetFSize() - 1;
        const int e1 = piece.GetEdgeIdBy2Pts(1, b), e2 = piece.GetEdgeIdBy2Pts(b, 2);
        _clineInformIn2D t;
        t.vertexIds = Ids({0, 1, b, 2, 3});
        t.edgeIds = Ids({piece.GetEdgeIdBy2Pts(0, 1), e1, e2, piece.GetEdgeIdBy2Pts(2, 3)});
        A::Traces(u).push_back(t);
        const int V = piece.GetVSize();
        EXPECT_EQ(u.DeleteThinBoundTriangle(ear, reference), c.deleted) << c.tip.y;
        EXPECT_EQ(piece.GetVSize(), c.deleted ? V - 1 : V);
        flatfix::ExpectConsistent(piece, "ear");
        ExpectIdsInRange(u, piece, reference, "ear");
        if (!c.deleted) continue;
        const int bottom = piece.GetEdgeIdBy2Pts(1, 2);
        EXPECT_LT(piece.GetE(bottom).GetFIdx(1), 0);
        EXPECT_TRUE(piece.GetV(1).IsOnBoundary());
        // The trace walks the new boundary edge instead of the ear's two.
        const _clineInformIn2D& after = A::Traces(u)[0];
        EXPECT_EQ(std::vector<int>(after.vertexIds.begin(), after.vertexIds.end()), (std::vector<int>{0, 1, 2, 3}));
        ASSERT_EQ(after.edgeIds.size(), 3u);
        EXPECT_EQ(after.edgeIds[2], bottom);
        // The tip of the reference lay on the ear: it is projected onto a face beside it.
        EXPECT_LT(reference.GetV(b).parentFaceId, piece.GetFSize());
    }
    // A locked edge keeps the ear.
    meshfix::Soup s = flatfix::GridSoup(3, 3);
    s.pts.push_back(cases[0].tip);
    s.tris.push_back({1, 16, 2});
    CToyMesh piece = flatfix::Piece(s);
    CToyMesh reference = piece;
    ProjectOntoEachOther(piece, reference);
    CUnwrapMesh u(piece);
    A::EdgeLocks(u) = cvector<unsigned char>(unsigned(piece.GetESize()), 0);
    A::EdgeLocks(u)[piece.GetEdgeIdBy2Pts(1, 2)] = 1;
    EXPECT_FALSE(u.DeleteThinBoundTriangle(piece.GetFSize() - 1, reference));
}

TEST(UnwrapCollapse, DriversKeepPublicMeshesValid) {
    const std::vector<std::string> names = {"mushroom.off", "nefertiti.off", "lion-head.off", "elephant-with-holes.off"};
    const std::vector<meshfix::Soup> soups = analysis_fixtures::CgalMeshes(names);
    if (soups[0].tris.empty()) GTEST_SKIP() << "libcgal-demo is not installed";
    using Driver = std::function<void(CUnwrapMesh&, CToyMesh&)>;
    const std::vector<std::pair<std::string, Driver>> drivers = {
        {"RemoveShortEdgeByEdgeCollapse", [](CUnwrapMesh& u, CToyMesh& r) { u.RemoveShortEdgeByEdgeCollapse(r); }},
        {"EnlargeInnerAngByEdgeCollapse", [](CUnwrapMesh& u, CToyMesh& r) { u.EnlargeInnerAngByEdgeCollapse(r); }},
        {"ImproveVertRank", [](CUnwrapMesh& u, CToyMesh& r) { u.ImproveVertRank(r); }},
        {"DeleteThinBoundTriangle", [](CUnwrapMesh& u, CToyMesh& r) { u.DeleteThinBoundTriangle(r); }},
        {"SwapEdges", [](CUnwrapMesh& u, CToyMesh& r) { u.SwapEdges(r); }},
    };
    std::map<std::string, int> removedBy;
    for (size_t i = 0; i < names.size(); ++i) {
        const meshfix::Soup s = flatfix::Scaled(soups[i], 300);
        const flatfix::SurfaceDistance distance(s);
        const bool intersected = flatfix::SelfIntersects(flatfix::Piece(s));
        // The faces as they were, by their corners' positions.
        std::set<std::array<double, 9>> original;
        const auto key = [](const Pnt3& a, const Pnt3& b, const Pnt3& c) {
            return std::array<double, 9>{a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z};
        };
        for (const auto& t : s.tris) original.insert(key(s.pts[size_t(t[0])], s.pts[size_t(t[1])], s.pts[size_t(t[2])]));
        CToyMesh probe = flatfix::Piece(s);
        probe.InitializeEdgeLength();
        const double mean = probe.GetAverageLengthOfEdges();
        for (const auto& [driver, run] : drivers) {
            const std::string name = names[i] + " " + driver;
            CToyMesh piece = flatfix::Piece(s);
            CToyMesh reference = piece;
            ProjectOntoEachOther(piece, reference);
            CUnwrapMesh u(piece);
            AddTraceAndArrow(u, piece);
            const int V = piece.GetVSize();
            const cvector<Pnt3> partsBefore = piece.m_Arrows[0].partPts[0];
            run(u, reference);
            removedBy[driver] += V - piece.GetVSize();
            flatfix::ExpectConsistent(piece, name);
            ExpectIdsInRange(u, piece, reference, name);
            flatfix::ExpectCgalSurface(piece, name, intersected);
            for (int v = 0; v < piece.GetVSize(); ++v) {
                ASSERT_LT(distance(piece.GetV(v).Co3d()), 1e-6) << name << " vertex " << v;
                // Its recorded projection names its place on the reference.
                const ZVert& z = piece.GetV(v);
                EXPECT_LT((reference.GetVertexBy3DBaryInfo(z.parentFaceId, z.parentBary) - z.Co3d()).GetLength(), 1e-6)
                    << name << " vertex " << v;
            }
            // Each arrow point lies on the face it names, at the point of the faces around it nearest
            // to where it was: no farther than the nearest point of the whole new surface, by CGAL's
            // AABB tree (up to a hundredth of the mean edge length where that lies beyond them).
            // The features a collapse driver leaves are those a whole new search finds.
            const bool rebuildsFeatures = driver != "DeleteThinBoundTriangle" && driver != "SwapEdges";
            std::vector<int> features;
            for (const ZEdgeEx& x : A::EdgeEx(u)) features.push_back(x.IsFeature);
            for (const ZVertX& x : A::VertX(u)) features.push_back(x.IsFeature + 2 * x.IsCorner);
            u.ResetInfo();
            std::vector<int> again;
            for (const ZEdgeEx& x : A::EdgeEx(u)) again.push_back(x.IsFeature);
            for (const ZVertX& x : A::VertX(u)) again.push_back(x.IsFeature + 2 * x.IsCorner);
            if (rebuildsFeatures) {
                EXPECT_EQ(features, again) << name;
            }
            const CGline& arrow = piece.m_Arrows[0];
            const flatfix::SurfaceDistance after(SoupOf(piece));
            ASSERT_EQ(arrow.partPts[0].size(), partsBefore.size()) << name;
            double worst = 0, offFace = 0;
            for (unsigned j = 0; j < partsBefore.size(); ++j) {
                const Pnt3 at = piece.GetVertexBy3DBaryInfo(arrow.partFaces[0][int(j)], arrow.partBary[0][int(j)]);
                offFace = std::max(offFace, (at - arrow.partPts[0][int(j)]).GetLength());
                worst = std::max(worst, (at - partsBefore[int(j)]).GetLength() - after(partsBefore[int(j)]));
            }
            EXPECT_LT(offFace, 1e-9) << name;
            EXPECT_LT(worst, 0.05 * mean) << name;
            // No face turned over: each new face faces the way the reference faces under its corners do.
            for (int f = 0; f < piece.GetFSize(); ++f) {
                const ZFace& face = piece.GetF(f);
                if (original.count(key(piece.GetV(face.p(0)).Co3d(), piece.GetV(face.p(1)).Co3d(), piece.GetV(face.p(2)).Co3d())))
                    continue;
                Pnt3 under(0, 0, 0);
                for (int c = 0; c < 3; ++c) under = under + reference.ComputeFaceNormal(piece.GetV(face.p(c)).parentFaceId);
                const Pnt3 n = (piece.GetV(face.p(1)).Co3d() - piece.GetV(face.p(0)).Co3d())
                                   .Cross(piece.GetV(face.p(2)).Co3d() - piece.GetV(face.p(0)).Co3d());
                EXPECT_GT(n.x * under.x + n.y * under.y + n.z * under.z, 0) << name << " face " << f;
            }
        }
    }
    EXPECT_GT(removedBy["RemoveShortEdgeByEdgeCollapse"], 0);
    EXPECT_GT(removedBy["ImproveVertRank"] + removedBy["EnlargeInnerAngByEdgeCollapse"], 0);
    EXPECT_EQ(removedBy["SwapEdges"], 0);
}

TEST(UnwrapCollapse, AClosedMeshLosesNoEdgeToShortEdgeRemoval) {
    // A sphere of cube faces: short edges at the cube's corners, but no boundary.
    CToyMesh piece = flatfix::Piece(meshfix::CubeSphere(6, 100));
    CToyMesh reference = piece;
    ProjectOntoEachOther(piece, reference);
    CUnwrapMesh u(piece);
    const int E = piece.GetESize();
    u.RemoveShortEdgeByEdgeCollapse(reference);
    EXPECT_EQ(piece.GetESize(), E);
}

namespace {

// An arrow with a part point at the barycentrics (0.2, 0.3, 0.5) of every face, its trunk ends on
// faces a and b and its branch ends at the centres of faces c and d (positions only).
CGline ArrowOverEveryFace(const CToyMesh& piece, int a, int b, int c, int d) {
    CGline arrow;
    const Pnt3 w(0.2, 0.3, 0.5);
    for (int f = 0; f < piece.GetFSize(); ++f) {
        arrow.partFaces[1].push_back(f);
        arrow.partBary[1].push_back(w);
        arrow.partPts[1].push_back(piece.GetVertexBy3DBaryInfo(f, w));
    }
    const int ends[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
        arrow.endFaces[i] = ends[i];
        arrow.endPts[i] = piece.GetVertexBy3DBaryInfo(ends[i], Pnt3(1, 1, 1) / 3);
    }
    arrow.endBary[0] = arrow.endBary[1] = Pnt3(1, 1, 1) / 3;
    return arrow;
}

struct ArrowPlace {
    int face;
    Pnt3 at;  // on the face: from the barycentrics, or the stored point for a branch end
};

// Every point of the arrow with its face: trunk ends, branch ends, part points.
std::vector<ArrowPlace> Places(const CToyMesh& piece, const CGline& a) {
    std::vector<ArrowPlace> out;
    for (int i = 0; i < 2; ++i) out.push_back({a.endFaces[i], piece.GetVertexBy3DBaryInfo(a.endFaces[i], a.endBary[i])});
    for (int i = 2; i < 4; ++i) out.push_back({a.endFaces[i], a.endPts[i]});
    // The stored positions of the trunk ends and part points agree with their barycentrics.
    for (int i = 0; i < 2; ++i) EXPECT_LT((a.endPts[i] - out[size_t(i)].at).GetLength(), 1e-9);
    for (unsigned j = 0; j < a.partPts[1].size(); ++j)
        EXPECT_LT((a.partPts[1][int(j)] - piece.GetVertexBy3DBaryInfo(a.partFaces[1][int(j)], a.partBary[1][int(j)])).GetLength(), 1e-9);
    for (unsigned j = 0; j < a.partFaces[1].size(); ++j)
        out.push_back({a.partFaces[1][int(j)], piece.GetVertexBy3DBaryInfo(a.partFaces[1][int(j)], a.partBary[1][int(j)])});
    return out;
}

// The point lies in the face's triangle (the pieces here are flat, in z = 0).
bool InFace(const CToyMesh& piece, int f, const Pnt3& p) {
    const Pnt3 w = GetBaryCoordInTriangle(p, piece.GetV(piece.GetF(f).p(0)).Co3d(), piece.GetV(piece.GetF(f).p(1)).Co3d(),
                                          piece.GetV(piece.GetF(f).p(2)).Co3d());
    return w.x > -1e-9 && w.y > -1e-9 && w.z > -1e-9 && std::fabs(p.z) < 1e-12;
}

}  // namespace

TEST(UnwrapCollapse, ArrowPointsKeepTheirPlacesOnTheSurface) {
    // An inner collapse and a switch leave a flat piece covering the same ground: every arrow point
    // stays where it was, on a face that holds it.
    for (const char* change : {"collapse", "switch"}) {
        meshfix::Soup s = flatfix::GridSoup(5, 4);
        const int near = 2 * 6 + 2, far = 2 * 6 + 3;
        s.pts[size_t(near)] = Pnt3(2.85, 2, 0);
        CToyMesh piece = flatfix::Piece(s);
        CToyMesh reference = piece;
        ProjectOntoEachOther(piece, reference);
        const int e = std::string(change) == "collapse" ? piece.GetEdgeIdBy2Pts(near, far) : piece.GetEdgeIdBy2Pts(0, 7);
        ASSERT_GE(e, 0);
        const ZEdge E = piece.GetE(e);
        const int other = piece.GetV(E.p(1)).AdjF(0) == E.GetFIdx(0) ? piece.GetV(E.p(1)).AdjF(1) : piece.GetV(E.p(1)).AdjF(0);
        piece.m_Arrows.push_back(ArrowOverEveryFace(piece, E.GetFIdx(0), E.GetFIdx(1), piece.GetV(E.p(0)).AdjF(0), other));
        piece.m_Arrows.push_back(piece.m_Arrows[0]);  // every arrow follows, not the first alone
        const std::vector<ArrowPlace> before = Places(piece, piece.m_Arrows[1]);
        CUnwrapMesh u(piece);
        u.InitFeatureInfo();
        if (std::string(change) == "collapse") {
            cvector<int> removed;
            int out = -1;
            ASSERT_TRUE(u.EdgeCollapse(e, reference, removed, out));
        } else {
            ASSERT_TRUE(u.SwapEdges(e));
        }
        for (const CGline& a : piece.m_Arrows) {
            const std::vector<ArrowPlace> after = Places(piece, a);
            ASSERT_EQ(after.size(), before.size());
            for (size_t i = 0; i < after.size(); ++i) {
                ASSERT_TRUE(after[i].face >= 0 && after[i].face < piece.GetFSize()) << change << " " << i;
                EXPECT_LT((after[i].at - before[i].at).GetLength(), 1e-9) << change << " point " << i;
                EXPECT_TRUE(InFace(piece, after[i].face, after[i].at)) << change << " point " << i;
            }
        }
    }

    // A deleted ear takes its ground away: its points go straight up onto the new boundary edge.
    meshfix::Soup s = flatfix::GridSoup(3, 3);
    const int b = int(s.pts.size());
    s.pts.push_back(Pnt3(1.5, -0.05, 0));
    s.tris.push_back({1, b, 2});
    CToyMesh piece = flatfix::Piece(s);
    CToyMesh reference = piece;
    ProjectOntoEachOther(piece, reference);
    const int ear = piece.GetFSize() - 1;
    piece.m_Arrows.push_back(ArrowOverEveryFace(piece, ear, 0, ear, 5));
    const std::vector<ArrowPlace> before = Places(piece, piece.m_Arrows[0]);
    CUnwrapMesh u(piece);
    ASSERT_TRUE(u.DeleteThinBoundTriangle(ear, reference));
    const std::vector<ArrowPlace> after = Places(piece, piece.m_Arrows[0]);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        ASSERT_TRUE(after[i].face >= 0 && after[i].face < piece.GetFSize()) << i;
        EXPECT_TRUE(InFace(piece, after[i].face, after[i].at)) << i;
        const bool onEar = before[i].face == ear;
        const Pnt3 expected = onEar ? Pnt3(before[i].at.x, 0, 0) : before[i].at;
        EXPECT_LT((after[i].at - expected).GetLength(), 1e-9) << i << (onEar ? " on the ear" : "");
    }
}
