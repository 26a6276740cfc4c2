// Mesh services and walks of a piece: outline loops on public open meshes, outline steps and angles,
// projections onto the model mesh, the pattern face walk, hidden wireframe edges, normal repair, an
// outline chain as a cut line, faces near a point, continuing edges, and the refined-to-unrefined match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "AnalysisFixtures.h"
#include "PieceFixtures.h"
#include "core/geometry/PointIn.h"

using namespace qorb;
using namespace analysis_fixtures;

namespace {

// The face of mesh (by model x, y) holding p and p's barycentric weights there; -1 when none.
int Locate(const ZBaseMesh& mesh, const Pnt3& p, Pnt3& w) {
    for (int f = 0; f < mesh.GetFSize(); ++f) {
        const Pnt3 &a = mesh.GetV(mesh.GetF(f).GetIndex(0)).Co3d(), &b = mesh.GetV(mesh.GetF(f).GetIndex(1)).Co3d(),
                   &c = mesh.GetV(mesh.GetF(f).GetIndex(2)).Co3d();
        double d = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        double w1 = ((p.x - a.x) * (c.y - a.y) - (p.y - a.y) * (c.x - a.x)) / d;
        double w2 = ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / d;
        double w0 = 1 - w1 - w2;
        if (w0 >= -1e-12 && w1 >= -1e-12 && w2 >= -1e-12) {
            w = Pnt3(w0, w1, w2);
            return f;
        }
    }
    return -1;
}

// Every vertex of piece gets its projection onto the model mesh source.
void Project(CToyMesh& piece, const ZBaseMesh& source) {
    for (int v = 0; v < piece.GetVSize(); ++v) {
        ZVert& vert = piece.GetV(v);
        vert.parentFaceId = Locate(source, vert.Co3d(), vert.parentBary);
        ASSERT_GE(vert.parentFaceId, 0) << v;
    }
}

// Boundary loops of a soup from its directed outline edges (the ones whose twin is missing).
int OutlineLoops(const meshfix::Soup& s, std::set<std::pair<int, int>>& outline) {
    std::set<std::pair<int, int>> directed;
    for (const auto& t : s.tris)
        for (int k = 0; k < 3; ++k) directed.insert({t[k], t[(k + 1) % 3]});
    std::multimap<int, int> next;
    for (const auto& [a, b] : directed)
        if (!directed.count({b, a})) {
            next.insert({a, b});
            outline.insert({std::min(a, b), std::max(a, b)});
        }
    int loops = 0;
    std::set<std::pair<int, int>> used;
    for (const auto& [a0, b0] : next) {
        if (used.count({a0, b0})) continue;
        ++loops;
        for (int a = a0, b = b0; used.insert({a, b}).second;) {
            auto it = next.find(b);
            if (it == next.end()) break;
            a = it->first;
            b = it->second;
        }
    }
    return loops;
}

}  // namespace

TEST(PieceWalks, OutlineLoopOfOneSquare) {
    CToyMesh t = Grid(1, 1);
    int e = t.FindFirstBoundaryEdge();
    ASSERT_GE(e, 0);
    cvector<bool> used(t.GetESize(), false);
    cvector<int> loop = t.GerBoundPtsOfMs(used, e);
    ASSERT_EQ(loop.size(), 5u);
    EXPECT_EQ(loop[0], loop[4]);
    EXPECT_EQ(std::set<int>(loop.begin(), loop.end()), (std::set<int>{0, 1, 2, 3}));
    for (int i = 0; i < t.GetESize(); ++i) EXPECT_EQ(bool(used[i]), t.GetE(i).IsBoundary()) << i;
    EXPECT_EQ(t.HasNoVisitedEdge(used), -1);
    // Counter-clockwise in the pattern, which is how the outline operations want it.
    double area = 0;
    for (int i = 0; i + 1 < 5; ++i) {
        const Pnt3 &p = t.GetV(loop[i]).Co2d(), &q = t.GetV(loop[i + 1]).Co2d();
        area += p.x * q.y - q.x * p.y;
    }
    EXPECT_GT(area, 0);

    cvector<bool> none;
    EXPECT_TRUE(t.GerBoundPtsOfMs(none, -1).empty());
    EXPECT_TRUE(t.GerBoundPtsOfMs(none, t.GetESize()).empty());
    CToyMesh closed(meshfix::Build(meshfix::Cube()));
    EXPECT_EQ(closed.FindFirstBoundaryEdge(), -1);
}

TEST(PieceWalks, OutlineLoopsOfPublicOpenMeshes) {
    std::vector<std::string> names = {"mushroom.off", "mesh_with_border.off", "elephant-with-holes.off", "open_cube.off"};
    std::vector<meshfix::Soup> soups = CgalMeshes(names);
    soups.push_back(meshfix::FlatFan(7));
    names.push_back("fan");
    for (size_t i = 0; i < soups.size(); ++i) {
        if (soups[i].tris.empty()) continue;
        std::set<std::pair<int, int>> outline;
        const int wantLoops = OutlineLoops(soups[i], outline);
        CToyMesh t(meshfix::Build(soups[i]));
        cvector<bool> used(t.GetESize(), false);
        std::set<std::pair<int, int>> walked;
        int loops = 0;
        for (int e = t.HasNoVisitedEdge(used); e >= 0 && loops <= wantLoops; e = t.HasNoVisitedEdge(used)) {
            cvector<int> loop = t.GerBoundPtsOfMs(used, e);
            ASSERT_GE(loop.size(), 4u) << names[i];
            EXPECT_EQ(loop.front(), loop.back()) << names[i] << ": the first vertex repeated";
            for (size_t k = 0; k + 1 < loop.size(); ++k) {
                int a = loop[int(k)], b = loop[int(k) + 1];
                int edge = t.GetEdgeIdBy2Pts(a, b);
                ASSERT_GE(edge, 0) << names[i];
                EXPECT_TRUE(t.GetE(edge).IsBoundary()) << names[i];
                EXPECT_TRUE(walked.insert({std::min(a, b), std::max(a, b)}).second) << names[i] << ": walked twice";
            }
            ++loops;
        }
        EXPECT_EQ(loops, wantLoops) << names[i];
        EXPECT_EQ(walked, outline) << names[i];
    }
}

TEST(PieceServices, OutlineStepsAndAngles) {
    CToyMesh t = Grid(2, 2);
    const int e01 = t.GetEdgeIdBy2Pts(0, 1), e12 = t.GetEdgeIdBy2Pts(1, 2), e03 = t.GetEdgeIdBy2Pts(0, 3),
              e45 = t.GetEdgeIdBy2Pts(4, 5);
    EXPECT_EQ(t.GetNextSearchVert(e01, e12), 2);
    EXPECT_EQ(t.GetNextSearchVert(e12, e01), 0);
    EXPECT_EQ(t.GetNextSearchVert(e01, e03), 3);
    EXPECT_EQ(t.GetNextSearchVert(e01, e45), -1) << "no common vertex";
    EXPECT_EQ(t.GetNextSearchVert(e01, -1), -1);

    EXPECT_TRUE(t.IsOnePtAtRightSideOfLine(Pnt3(0.5, 1, 0), Pnt3(0, 0, 0), Pnt3(1, 0, 0)));
    EXPECT_FALSE(t.IsOnePtAtRightSideOfLine(Pnt3(0.5, -1, 0), Pnt3(0, 0, 0), Pnt3(1, 0, 0)));
    EXPECT_FALSE(t.IsOnePtAtRightSideOfLine(Pnt3(0.5, 0, 0), Pnt3(0, 0, 0), Pnt3(1, 0, 0)));

    EXPECT_NEAR(t.GetAngleOfBoundVert(1), M_PI, 1e-12) << "straight outline";
    EXPECT_NEAR(t.GetAngleOfBoundVert(0), M_PI / 2, 1e-12) << "right-angled corner";
    EXPECT_EQ(t.GetAngleOfBoundVert(4), 0.0) << "inside";
    EXPECT_EQ(t.GetAngleOfBoundVert(99), 0.0);

    // The walk leaves an outline edge from the end after which the piece lies on its left.
    EXPECT_EQ(t.GetE(e01).GetIndex(t.GetFstBoundVertForSearch(e01)), 1);
    EXPECT_EQ(t.GetE(e03).GetIndex(t.GetFstBoundVertForSearch(e03)), 0);
    EXPECT_EQ(t.GetFstBoundVertForSearch(e45), 0) << "not on the outline";

    EXPECT_FALSE(t.HasNoVisitedSpline({}));
    EXPECT_FALSE(t.HasNoVisitedSpline(cvector<int>(3, 1)));
    cvector<int> some(3, 1);
    some[1] = 0;
    EXPECT_TRUE(t.HasNoVisitedSpline(some));
    cvector<bool> visited(2, true);  // shorter than the edge list: the rest count as not visited
    int first = t.HasNoVisitedEdge(visited);
    EXPECT_GE(first, 2);
    EXPECT_TRUE(t.GetE(first).IsBoundary());
}

TEST(PieceServices, ProjectionsOntoTheModel) {
    CToyMesh model = Grid(1, 1, [](const Pnt3& p) { return p; });
    for (int v = 0; v < model.GetVSize(); ++v) model.GetV(v).Co3d().z = 0.25 * v;  // not flat
    CToyMesh piece;
    EXPECT_PNT_NEAR(piece.GetProjPtInOriMesh(&model, 1, Pnt3(1, 0, 0)), model.GetV(model.GetF(1).GetIndex(0)).Co3d(), 0);
    const ZFace& f0 = model.GetF(0);
    Pnt3 mix = model.GetV(f0.GetIndex(0)).Co3d() * 0.2 + model.GetV(f0.GetIndex(1)).Co3d() * 0.3 +
               model.GetV(f0.GetIndex(2)).Co3d() * 0.5;
    EXPECT_PNT_NEAR(piece.GetProjPtInOriMesh(&model, 0, Pnt3(0.2, 0.3, 0.5)), mix, 1e-15);
    for (int bad : {-1, -7, 2, 1000}) EXPECT_PNT_NEAR(piece.GetProjPtInOriMesh(&model, bad, Pnt3(1, 0, 0)), Pnt3(), 0);
    EXPECT_PNT_NEAR(piece.GetProjPtInOriMesh(nullptr, 0, Pnt3(1, 0, 0)), Pnt3(), 0);

    // Each vertex with a projection face of the model takes its point; others keep theirs.
    CToyMesh refined = Grid(2, 2, [](const Pnt3& p) { return p; });
    for (int v = 0; v < refined.GetVSize(); ++v) refined.GetV(v).Co3d() = refined.GetV(v).Co3d() * 0.5;
    Project(refined, model);
    cvector<Pnt3> want;
    for (int v = 0; v < refined.GetVSize(); ++v) {
        const ZVert& x = refined.GetV(v);
        want.push_back(model.GetVertexBy3DBaryInfo(x.parentFaceId, x.parentBary));
    }
    refined.GetV(3).parentFaceId = -1;
    refined.GetV(5).parentFaceId = 77;  // names no face of the model
    refined.GetV(3).Co3d() = refined.GetV(5).Co3d() = Pnt3(9, 9, 9);
    refined.GetProjPtInOriMesh(&model);
    for (int v = 0; v < refined.GetVSize(); ++v)
        { SCOPED_TRACE(v); EXPECT_PNT_NEAR(refined.GetV(v).Co3d(), (v == 3 || v == 5) ? Pnt3(9, 9, 9) : want[v], 1e-15); }
}

TEST(PieceServices, FaceWalkInThePattern) {
    CToyMesh B = Grid(3, 3);
    CToyMesh A = LooseEdges({{1, 1}});
    A.GetV(0).Co2d() = Pnt3(0.3, 0.1, 0);
    auto walk = [&](const Pnt3& to, int start) {
        A.GetV(1).Co2d() = to;
        return CToyMesh::GetProjFaceIdOfEndPt(0, 1, start, &A, &B);
    };
    for (const Pnt3& to : {Pnt3(2.6, 1.3, 0), Pnt3(0.2, 2.9, 0), Pnt3(2.9, 0.1, 0), Pnt3(1.5, 1.2, 0), Pnt3(0.6, 0.2, 0)}) {
        int want = -1;
        for (int f = 0; f < B.GetFSize() && want < 0; ++f)
            if (IsPtInTriangle(to, B.GetV(B.GetF(f).GetIndex(0)).Co2d(), B.GetV(B.GetF(f).GetIndex(1)).Co2d(),
                               B.GetV(B.GetF(f).GetIndex(2)).Co2d()))
                want = f;
        ASSERT_GE(want, 0);
        EXPECT_EQ(walk(to, 0), want) << to.x << "," << to.y;
    }
    EXPECT_EQ(walk(Pnt3(5, 1, 0), 0), -1) << "beyond the pattern";
    EXPECT_EQ(walk(Pnt3(1.5, 1.2, 0), -3), -1);
    EXPECT_EQ(walk(Pnt3(1.5, 1.2, 0), B.GetFSize()), -1);
    EXPECT_EQ(CToyMesh::GetProjFaceIdOfEndPt(0, 5, 0, &A, &B), -1) << "no such vertex";
    EXPECT_EQ(CToyMesh::GetProjFaceIdOfEndPt(0, 1, 0, &A, nullptr), -1);
}

TEST(PieceServices, WireframeHidesEdgesOffTheModelEdges) {
    // The piece is the model's square refined once: its edges along the model's diagonal and outline
    // are model edges, the others cross model faces.
    CToyMesh model = Grid(1, 1);
    CToyMesh piece = Grid(2, 2);
    for (int v = 0; v < piece.GetVSize(); ++v) piece.GetV(v).Co3d() = piece.GetV(v).Co3d() * 0.5;
    Project(piece, model);
    piece.SetEdgeInvisible(&model);
    std::set<std::pair<int, int>> hidden;
    for (int e = 0; e < piece.GetESize(); ++e) {
        const ZEdge& edge = piece.GetE(e);
        if (edge.IsBoundary()) {
            EXPECT_TRUE(edge.GetVisible());
        }
        if (!edge.GetVisible()) hidden.insert({std::min(edge.GetIndex(0), edge.GetIndex(1)), std::max(edge.GetIndex(0), edge.GetIndex(1))});
    }
    EXPECT_EQ(hidden, (std::set<std::pair<int, int>>{{1, 4}, {3, 4}, {4, 5}, {4, 7}, {1, 5}, {3, 7}}));
    piece.SetEdgeInvisible(nullptr);
    for (int e = 0; e < piece.GetESize(); ++e) EXPECT_TRUE(piece.GetE(e).GetVisible());
    // A projection face that names no model face leaves the edge visible.
    piece.GetV(1).parentFaceId = 40;
    piece.SetEdgeInvisible(&model);
    EXPECT_TRUE(piece.GetE(piece.GetEdgeIdBy2Pts(1, 4)).GetVisible());
    EXPECT_FALSE(piece.GetE(piece.GetEdgeIdBy2Pts(3, 4)).GetVisible());
}

TEST(PieceServices, NormalRepair) {
    CToyMesh source = Grid(3, 3);
    for (int f = 0; f < source.GetFSize(); ++f) source.GetF(f).Normal() = Pnt3(0, 0.6, 0.8);
    CToyMesh t = Grid(3, 3);
    for (int f = 0; f < t.GetFSize(); ++f) t.GetF(f).sourceFaceId = f;
    const int inner = 8;  // a face with three neighbours
    auto zero = [&](int f) { t.GetF(f).Normal() = Pnt3(); };
    zero(inner);
    t.GetF(2).sourceFaceId = 500;  // names no source face: the neighbours' mean instead
    zero(2);
    t.DetectAndAdjustNormal(true, &source);
    EXPECT_PNT_NEAR(t.GetF(inner).Normal(), Pnt3(0, 0.6, 0.8), 1e-15);
    EXPECT_PNT_NEAR(t.GetF(2).Normal(), Pnt3(0, 0, 1), 1e-15);
    // Corners of repaired faces take the plain mean of their faces' normals.
    const ZVert& corner = t.GetV(t.GetF(inner).GetIndex(0));
    Pnt3 mean;
    for (int f : corner.AdjF()) mean += t.GetF(f).Normal();
    EXPECT_PNT_NEAR(corner.Normal(), mean / corner.GetAdjFSize(), 1e-15);
    // Outline vertices: the unit area-weighted mean.
    for (int v = 0; v < t.GetVSize(); ++v) {
        if (!t.GetV(v).IsOnBoundary()) continue;
        EXPECT_NEAR(t.GetV(v).Normal().GetLength(), 1.0, 1e-12) << v;
    }

    // Without repair only the outline vertices change.
    CToyMesh u = Grid(3, 3);
    u.GetF(inner).Normal() = Pnt3();
    for (int v = 0; v < u.GetVSize(); ++v) u.GetV(v).Normal() = Pnt3(0, 0, 7);
    u.DetectAndAdjustNormal(false, &source);
    EXPECT_PNT_NEAR(u.GetF(inner).Normal(), Pnt3(), 0);
    for (int v = 0; v < u.GetVSize(); ++v)
        { SCOPED_TRACE(v); EXPECT_PNT_NEAR(u.GetV(v).Normal(), u.GetV(v).IsOnBoundary() ? Pnt3(0, 0, 1) : Pnt3(0, 0, 7), 1e-15); }

    // Neighbours whose normals cancel out repair nothing, and the passes still end.
    CToyMesh fan(meshfix::Build(meshfix::FlatFan(4)));
    for (int f = 0; f < 4; ++f) fan.GetF(f).sourceFaceId = -1;
    fan.GetF(0).Normal() = fan.GetF(2).Normal() = Pnt3();
    fan.GetF(1).Normal() = Pnt3(1, 0, 0);
    fan.GetF(3).Normal() = Pnt3(-1, 0, 0);
    fan.DetectAndAdjustNormal(true, &source);
    EXPECT_PNT_NEAR(fan.GetF(0).Normal(), Pnt3(), 0);
    for (int v = 0; v < fan.GetVSize(); ++v)
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(Finite(fan.GetV(v).Normal()[k]));
}

TEST(PieceServices, OutlineChainAsCutLine) {
    CToyMesh t = Grid(2, 1);  // 0 1 2 / 3 4 5
    C3DLine line;
    cvector<int> chain;
    for (int v : {0, 1, 2}) chain.push_back(v);
    ASSERT_TRUE(t.ConvertBoundVert2BoundCline(chain, line));
    EXPECT_PNT_NEAR(line.cpt[0], t.GetV(0).Co3d(), 0);
    EXPECT_PNT_NEAR(line.cpt[1], t.GetV(2).Co3d(), 0);
    EXPECT_EQ(line.cf[0], t.GetE(t.GetEdgeIdBy2Pts(0, 1)).GetFIdx(0));
    EXPECT_EQ(line.cf[1], t.GetE(t.GetEdgeIdBy2Pts(2, 1)).GetFIdx(0));
    // Vertex 1 has two inner edges, to 4 and 5: one point on each, with the face between them.
    ASSERT_EQ(line.edges.size(), 2u);
    EXPECT_EQ(std::set<int>(line.edges.begin(), line.edges.end()),
              (std::set<int>{t.GetEdgeIdBy2Pts(1, 4), t.GetEdgeIdBy2Pts(1, 5)}));
    ASSERT_EQ(line.ipts.size(), 2u);
    EXPECT_PNT_NEAR(line.ipts[0], t.GetV(1).Co3d(), 0);
    ASSERT_EQ(line.ifs.size(), 1u);
    const ZFace& between = t.GetF(line.ifs[0]);
    EXPECT_TRUE(between.CornerOf(1) >= 0 && between.CornerOf(4) >= 0 && between.CornerOf(5) >= 0);

    cvector<int> shortChain(1, 0), broken, badEnd, outside;
    for (int v : {0, 2, 1}) broken.push_back(v);
    for (int v : {0, 1, 3}) badEnd.push_back(v);
    for (int v : {0, 1, 60}) outside.push_back(v);
    for (auto* c : {&shortChain, &broken, &badEnd, &outside}) {
        EXPECT_FALSE(t.ConvertBoundVert2BoundCline(*c, line));
        EXPECT_TRUE(line.ipts.empty() && line.edges.empty() && line.ifs.empty());
    }
}

TEST(PieceWalks, FacesNearAPoint) {
    CToyMesh s(meshfix::Build(meshfix::CubeSphere(4)));
    cvector<int> faces;
    const Pnt3 P(1.2, 0.1, 0.05), D(0, 0, 1);
    // Reference: the ten candidate vertices nearest to P, lowest index first on ties.
    std::vector<double> dist(size_t(s.GetVSize()), 1e6);
    for (int f = 0; f < s.GetFSize(); ++f)
        if (s.GetF(f).Normal().dotmultiple(D) > 0)
            for (int k = 0; k < 3; ++k) dist[size_t(s.GetF(f).GetIndex(k))] = (s.GetV(s.GetF(f).GetIndex(k)).Co3d() - P).GetLength();
    std::vector<int> order(size_t(s.GetVSize()));
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return dist[size_t(a)] < dist[size_t(b)]; });
    std::set<int> want;
    for (int i = 0; i < 10; ++i)
        for (int f : s.GetV(order[size_t(i)]).AdjF()) want.insert(f);
    EXPECT_TRUE(s.ObtainClosedFaceIds(P, D, faces));
    EXPECT_EQ(std::vector<int>(faces.begin(), faces.end()), std::vector<int>(want.begin(), want.end()));
    bool turnedAway = false;
    for (int f : faces) turnedAway |= s.GetF(f).Normal().dotmultiple(D) <= 0;
    EXPECT_TRUE(turnedAway) << "faces around the chosen vertices count whichever way they face";

    // Looking along no face: nothing. Hidden faces are no candidates.
    CToyMesh flat = Grid(2, 2);
    EXPECT_TRUE(flat.ObtainClosedFaceIds(P, Pnt3(0, 0, -1), faces));
    EXPECT_TRUE(faces.empty());
    for (int f = 0; f < flat.GetFSize(); ++f) flat.GetF(f).GetVisible() = false;
    flat.ObtainClosedFaceIds(P, Pnt3(0, 0, 1), faces);
    EXPECT_TRUE(faces.empty());
    // Fewer than four vertices: the candidate faces themselves.
    meshfix::Soup tri{{Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(0, 1, 0)}, {{{0, 1, 2}}}};
    CToyMesh one(meshfix::Build(tri));
    one.ObtainClosedFaceIds(Pnt3(5, 5, 5), Pnt3(0, 0, 1), faces);
    EXPECT_EQ(std::vector<int>(faces.begin(), faces.end()), std::vector<int>{0});
}

TEST(PieceWalks, EdgesContinuingAnEdge) {
    // An octagon fanned from its centre: at the outline, spokes meet the outline at 67.5 degrees, so
    // only outline edges continue outline edges.
    CToyMesh t(meshfix::Build(meshfix::FlatFan(8)));
    const int e = t.GetEdgeIdBy2Pts(1, 2);
    cvector<int> list;
    t.ObtainAdjEdgesOfOneEdge(e, list, 0);
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), std::vector<int>{e}) << "depth 0 only seeds an empty list";
    t.ObtainAdjEdgesOfOneEdge(t.GetEdgeIdBy2Pts(2, 3), list, 0);
    EXPECT_EQ(list.size(), 1u);
    t.ObtainAdjEdgesOfOneEdge(-1, list, 5);
    t.ObtainAdjEdgesOfOneEdge(t.GetESize(), list, 5);
    EXPECT_EQ(list.size(), 1u);

    t.ObtainAdjEdgesOfOneEdge(e, list, 1);
    EXPECT_EQ(std::set<int>(list.begin(), list.end()),
              (std::set<int>{e, t.GetEdgeIdBy2Pts(8, 1), t.GetEdgeIdBy2Pts(2, 3)}));
    cvector<int> all;
    t.ObtainAdjEdgesOfOneEdge(e, all, 100);
    std::set<int> outline;
    for (int i = 0; i < t.GetESize(); ++i)
        if (t.GetE(i).IsBoundary()) outline.insert(i);
    EXPECT_EQ(std::set<int>(all.begin(), all.end()), outline);
    EXPECT_EQ(all.size(), outline.size()) << "each edge once";

}

TEST(PieceWalks, UnrefinedPatternMovedOntoTheRefinedOne) {
    // The unrefined piece's pattern is turned by 90 degrees and shifted against the refined one's.
    auto turned = [](const Pnt3& p) { return Pnt3(-p.y, p.x, 0) + Pnt3(40, -7, 0); };
    CToyMesh U = Grid(2, 2, turned);
    CToyMesh R = Grid(4, 4, [](const Pnt3& p) { return p + Pnt3(5, 3, 0); });
    for (int v = 0; v < R.GetVSize(); ++v) R.GetV(v).Co3d() = R.GetV(v).Co3d() * 0.5;
    for (int v = 0; v < R.GetVSize(); ++v) R.GetV(v).Co2d() = R.GetV(v).Co3d() + Pnt3(5, 3, 0);
    Project(R, U);
    CToyMesh before = U;
    R.ConvertRefinedMs2UnrefineMs(&U);
    for (int v = 0; v < U.GetVSize(); ++v) { SCOPED_TRACE(v); EXPECT_PNT_NEAR(U.GetV(v).Co2d(), U.GetV(v).Co3d() + Pnt3(5, 3, 0), 1e-9); }

    // A projection face that names no face of U, or no piece at all: nothing moves.
    CToyMesh V = before;
    R.GetV(R.GetF(0).GetIndex(0)).parentFaceId = 99;
    R.ConvertRefinedMs2UnrefineMs(&V);
    R.ConvertRefinedMs2UnrefineMs(nullptr);
    for (int v = 0; v < V.GetVSize(); ++v) { SCOPED_TRACE(v); EXPECT_PNT_NEAR(V.GetV(v).Co2d(), before.GetV(v).Co2d(), 0); }
}
