// Curvature of a piece against Gauss-Bonnet and a direct angle-defect sum on public meshes; warp, weft
// and principal tension, the principal pairs against Eigen; the central face against a pass-by-pass
// reference.
#include <gtest/gtest.h>

#include <Eigen/Eigenvalues>
#include <cmath>
#include <random>

#include "AnalysisFixtures.h"
#include "platform/Prompt.h"

using namespace qorb;
using namespace analysis_fixtures;

namespace {

// Angle defect of every vertex of a closed soup, from atan2 of the corner vectors.
std::vector<double> AngleDefects(const meshfix::Soup& s) {
    std::vector<double> d(s.pts.size(), 2 * M_PI);
    for (const auto& t : s.tris)
        for (int k = 0; k < 3; ++k) {
            Pnt3 a = s.pts[size_t(t[(k + 1) % 3])] - s.pts[size_t(t[k])];
            Pnt3 b = s.pts[size_t(t[(k + 2) % 3])] - s.pts[size_t(t[k])];
            d[size_t(t[k])] -= std::atan2(a.Cross(b).GetLength(), a.dotmultiple(b));
        }
    return d;
}

}  // namespace

TEST(PieceCurvature, GaussBonnetOnClosedMeshes) {
    std::vector<std::string> names = {"sphere.off", "ellipsoid.off", "elephant.off"};
    std::vector<meshfix::Soup> soups = CgalMeshes(names);
    names.push_back("cube sphere");
    soups.push_back(meshfix::CubeSphere(12, 3.0));
    int checked = 0;
    for (size_t i = 0; i < soups.size(); ++i) {
        const meshfix::Soup& s = soups[i];
        if (s.tris.empty()) continue;  // CGAL's demo data not installed
        ++checked;
        CToyMesh t(meshfix::Build(s));
        ASSERT_EQ(t.GetESize() * 2, t.GetFSize() * 3) << names[i] << " is closed";
        const int chi = t.GetVSize() - t.GetESize() + t.GetFSize();
        t.ComputeVertexCurvature();
        std::vector<double> want = AngleDefects(s);
        double direct = 0, signedSum = 0;
        for (int v = 0; v < t.GetVSize(); ++v) {
            const double k = t.GetV(v).GetCurvature();
            ASSERT_TRUE(Finite(k)) << names[i] << " vertex " << v;
            EXPECT_NEAR(std::fabs(k) * 2 * M_PI, std::fabs(want[size_t(v)]), 1e-9) << names[i] << " vertex " << v;
            direct += want[size_t(v)];
            signedSum += k * 2 * M_PI;
        }
        EXPECT_NEAR(direct, 2 * M_PI * chi, 1e-8) << names[i];
        if (names[i] != "elephant.off") {
            // Convex: every vertex lies above its neighbours, so the signed values add up too.
            EXPECT_EQ(chi, 2);
            EXPECT_NEAR(signedSum, 4 * M_PI, 1e-8) << names[i];
        } else {
            EXPECT_EQ(chi, -4) << "the elephant's mesh has genus 3";
        }
    }
    EXPECT_GE(checked, 1);
}

TEST(PieceCurvature, SignsAndOutlineCopies) {
    // A 2 x 2 grid with its middle vertex (4) lifted: the only inner vertex, above its neighbours.
    CToyMesh t = Grid(2, 2);
    t.GetV(4).Co3d().z = 0.5;
    t.ComputeNormals(false, true);
    t.ComputeVertexCurvature();
    const double lifted = t.GetV(4).GetCurvature();
    EXPECT_GT(lifted, 0);
    for (int v : {0, 1, 2, 3, 5, 6, 7, 8}) EXPECT_EQ(t.GetV(v).GetCurvature(), 0.0) << v;  // lengths 0: no copies
    // Sunk instead: negative.
    t.GetV(4).Co3d().z = -0.5;
    t.ComputeVertexCurvature();
    EXPECT_NEAR(t.GetV(4).GetCurvature(), -lifted, 1e-12);

    // Outline vertices copy from the stored model lengths: vertex 5 (four edges) from its strictly
    // shortest edge to an inner vertex, never from its first edge; corner 2 (two edges) from its
    // second neighbour on the outline, 5, when its first edge is the longer one.
    t.GetV(4).Co3d().z = 0.5;
    for (int e = 0; e < t.GetESize(); ++e) t.GetE(e).OriLen() = 5;
    const int e54 = t.GetEdgeIdBy2Pts(5, 4);
    ASSERT_NE(t.GetV(5).AdjE(0), e54) << "the fixture's edge order";
    t.GetE(e54).OriLen() = 1;
    const ZVert& v2 = t.GetV(2);
    ASSERT_EQ(v2.GetAdjESize(), 2);
    ASSERT_EQ(t.GetE(v2.AdjE(1)).Other(2), 5) << "the fixture's edge order";
    t.GetE(v2.AdjE(0)).OriLen() = 6;
    t.ComputeVertexCurvature();
    EXPECT_DOUBLE_EQ(t.GetV(5).GetCurvature(), lifted);
    EXPECT_DOUBLE_EQ(t.GetV(2).GetCurvature(), lifted);
    EXPECT_EQ(t.GetV(1).GetCurvature(), 0.0) << "no strictly shorter edge";
    t.GetE(v2.AdjE(0)).OriLen() = 5;
    t.ComputeVertexCurvature();
    EXPECT_EQ(t.GetV(2).GetCurvature(), 0.0) << "equal lengths copy nothing";

    // Flat inside: 0.
    CToyMesh flat = Grid(3, 3);
    flat.ComputeNormals(false, true);
    flat.ComputeVertexCurvature();
    for (int v : {5, 6, 9, 10}) EXPECT_NEAR(flat.GetV(v).GetCurvature(), 0.0, 1e-15) << v;
}

TEST(PieceCurvature, ValueListAndColours) {
    CToyMesh noFaces = LooseEdges({{1, 1}});
    noFaces.m_VertValues = cvector<double>(3, 7.0);
    noFaces.InitiateCurvature(true);
    EXPECT_EQ(noFaces.m_VertValues.size(), 3u);
    EXPECT_EQ(noFaces.m_VertValues[0], 7.0);

    CToyMesh t = Grid(2, 2, [](const Pnt3& p) { return Pnt3(p.x * 1.05, p.y, 0); });
    t.VertCurvatureColor(true);
    ASSERT_EQ(int(t.m_VertValues.size()), t.GetVSize());
    double lo = 1e9, hi = -1e9;
    for (int v = 0; v < t.GetVSize(); ++v) {
        EXPECT_EQ(t.m_VertValues[v], t.GetV(v).GetDeformation());
        lo = std::min(lo, t.m_VertValues[v]);
        hi = std::max(hi, t.m_VertValues[v]);
    }
    EXPECT_EQ(t.m_ValueMin, lo);
    EXPECT_EQ(t.m_ValueMax, hi);
    EXPECT_GT(lo, 0.0) << "the range starts at the first value, not at 0";
    EXPECT_TRUE(t.WhetherDeformValCalculated());
    const double tt = std::fabs(t.GetV(4).GetDeformation() / double(0.12f));
    EXPECT_NEAR(t.GetV(4).DeformationColor()[0], 1 - tt, 1e-6);
    EXPECT_EQ(t.GetV(4).DeformationColor()[2], 1.0f);

    CToyMesh m(meshfix::Build(meshfix::CubeSphere(4)));
    m.VertCurvatureColor(false);
    for (int v = 0; v < m.GetVSize(); ++v) {
        EXPECT_GT(m.m_VertValues[v], 0) << "convex";
        EXPECT_EQ(m.GetV(v).CurvatureColor()[2], 0.0f) << "positive values have no blue";
    }
}

namespace {
// A star of loose edges from a centre vertex 0 at the origin; each arm: its pattern end and the
// ratio by which its model length exceeds its pattern length (the edge strain).
CToyMesh Star(const std::vector<std::pair<Pnt3, double>>& arms) {
    CToyMesh t;
    ZVert c;
    t.SetV(c);
    for (size_t i = 0; i < arms.size(); ++i) {
        ZVert q;
        q.Co2d() = arms[i].first;
        q.Co3d() = arms[i].first * (1 + arms[i].second);
        q.AddAdjE(int(i));
        t.GetV(0).AddAdjE(int(i));
        t.SetV(q);
        ZEdge e;
        e.SetIndex(0, int(i) + 1);
        t.SetE(e);
    }
    return t;
}
}  // namespace

TEST(PieceTension, WarpAndWeftGroups) {
    const double s1 = 0.1, s2 = 0.2;
    const double c1 = 1 / std::sqrt(2.0), c2 = 2 / std::sqrt(5.0);
    struct Case {
        const char* what;
        bool warp;
        std::vector<std::pair<Pnt3, double>> arms;
        double centre, arm1, arm2;  // values before smoothing
    } cases[] = {
        // An arm that sees the centre on its positive side gets the cosine times the strain.
        {"warp, all below", true, {{Pnt3(-1, -1, 0), s1}, {Pnt3(1, -2, 0), s2}}, 0.0, c1 * s1, c2 * s2},
        {"warp, all above", true, {{Pnt3(-1, 1, 0), s1}, {Pnt3(1, 2, 0), s2}}, (c1 * s1 + c2 * s2) / 2, 0, 0},
        {"warp, above and below", true, {{Pnt3(-1, 1, 0), s1}, {Pnt3(1, -2, 0), s2}}, (c1 * s1 + c2 * s2) / 2, 0,
         c2 * s2},
        {"warp, horizontal", true, {{Pnt3(-1, 0, 0), s1}, {Pnt3(2, 5e-7, 0), s2}}, 0, 0, 0},
        {"weft, all right", false, {{Pnt3(1, 1, 0), s1}, {Pnt3(2, -1, 0), s2}}, (c1 * s1 + c2 * s2) / 2, 0, 0},
        {"weft, all left", false, {{Pnt3(-1, 1, 0), s1}, {Pnt3(-2, -1, 0), s2}}, 0, c1 * s1, c2 * s2},
    };
    for (const Case& c : cases) {
        CToyMesh t = Star(c.arms);
        if (c.warp) t.ComputeWarpTension();
        else t.ComputeWeftTension();
        // After one smoothing step; each arm's only neighbour is the centre.
        EXPECT_NEAR(t.GetV(0).GetDeformation(), 0.8 * (c.arm1 + c.arm2) / 2 + 0.2 * c.centre, 1e-12) << c.what;
        EXPECT_NEAR(t.GetV(1).GetDeformation(), 0.8 * c.centre + 0.2 * c.arm1, 1e-12) << c.what;
        EXPECT_NEAR(t.GetV(2).GetDeformation(), 0.8 * c.centre + 0.2 * c.arm2, 1e-12) << c.what;
        EXPECT_TRUE(t.WhetherDeformValCalculated()) << c.what;
    }
}

TEST(PieceTension, PrincipalPairsAgreeWithEigen) {
    double value, dir;
    CToyMesh::GetPrincipalTension(0.02, 0.01, 0, value, dir);
    EXPECT_NEAR(value, 0.02, 1e-15);
    EXPECT_NEAR(dir, M_PI / 2, 1e-15);
    CToyMesh::GetPrincipalTension(0.01, 0.02, 0, value, dir);
    EXPECT_NEAR(value, 0.02, 1e-15);
    EXPECT_NEAR(dir, 0.0, 1e-15);
    CToyMesh::GetPrincipalTension(0.01, 0.01, 0, value, dir);  // every direction is principal
    EXPECT_EQ(value, 0.01);
    EXPECT_TRUE(Finite(dir));

    // Warp is the y component, weft the x component; a positive shear pulls along (-1, 1).
    std::mt19937 rng(20261217);
    std::uniform_real_distribution<double> u(-0.5, 0.5);
    std::vector<std::array<double, 3>> tensors = {{0.1, 0.1, 0.05}, {0.1, 0.1, -0.05}, {-0.2, -0.2, 0.01},
                                                  {0.3, 0.3, -0.2}, {0, 0, 0.1},        {0.05, -0.05, 0}};
    for (int i = 0; i < 2000; ++i) tensors.push_back({u(rng), u(rng), i % 10 == 0 ? 0.0 : u(rng)});
    for (const auto& [w, f, t] : tensors) {
        CToyMesh::GetPrincipalTension(w, f, t, value, dir);
        Eigen::Matrix2d m;
        m << w, t, t, f;
        Eigen::SelfAdjointEigenSolver<Eigen::Matrix2d> es(m);
        const double e0 = es.eigenvalues()[0], e1 = es.eigenvalues()[1];  // ascending
        const double dominant = std::fabs(e0) - std::fabs(e1) > 1e-6 ? e0 : e1;
        EXPECT_NEAR(value, dominant, 1e-12) << w << " " << f << " " << t;
        Eigen::Matrix2d xy;
        xy << f, -t, -t, w;
        Eigen::Vector2d d(std::cos(dir), std::sin(dir));
        EXPECT_LT((xy * d - value * d).norm(), 1e-12) << "direction of " << w << " " << f << " " << t;
    }
}

namespace {
// n x n unit squares, each split into four triangles about its centre, so that every vertex sees its
// neighbours mirrored in x and in y; the pattern is map(model).
CToyMesh UnionJack(int n, const std::function<Pnt3(const Pnt3&)>& map) {
    meshfix::Soup s;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) s.pts.push_back(Pnt3(i, j, 0));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            int c = int(s.pts.size());
            s.pts.push_back(Pnt3(i + 0.5, j + 0.5, 0));
            int a = j * (n + 1) + i, b = a + 1, d = a + n + 1, e = d + 1;
            s.tris.push_back({a, b, c});
            s.tris.push_back({b, e, c});
            s.tris.push_back({e, d, c});
            s.tris.push_back({d, a, c});
        }
    CToyMesh t(meshfix::Build(s));
    for (int v = 0; v < t.GetVSize(); ++v) t.GetV(v).Co2d() = map(t.GetV(v).Co3d());
    return t;
}

}  // namespace

TEST(PieceTension, PrincipalDirectionFollowsTheStretch) {
    struct Case {
        const char* what;
        bool unionJack;
        std::function<Pnt3(const Pnt3&)> map;
        double dir;  // modulo pi
    } cases[] = {
        // Diagonals in one direction weigh into the shear, so the axis cases need a mirrored mesh.
        {"along x", true, [](const Pnt3& p) { return Pnt3(1.1 * p.x, p.y, 0); }, 0},
        {"along y", true, [](const Pnt3& p) { return Pnt3(p.x, 1.1 * p.y, 0); }, M_PI / 2},
        // Symmetric in x and y, so warp and weft come out equal.
        {"along the diagonal", false, [](const Pnt3& p) { return p + Pnt3(1, 1, 0) * (0.05 * (p.x + p.y)); }, M_PI / 4},
        {"across the diagonal", false, [](const Pnt3& p) { return p + Pnt3(1, -1, 0) * (0.05 * (p.x - p.y)); },
         3 * M_PI / 4},
    };
    for (const Case& c : cases) {
        auto make = [&] { return c.unionJack ? UnionJack(6, c.map) : Grid(6, 6, c.map); };
        CToyMesh t = make();
        platform::PromptRecorder prompts;
        t.ComputePrincipalTension();
        EXPECT_FALSE(platform::IsWaitCursor()) << c.what;
        ASSERT_FALSE(prompts.EventsOf(platform::PromptRecorder::Event::WaitCursor).empty());
        ASSERT_EQ(int(t.m_TensionValues.size()), t.GetVSize());
        CToyMesh d = make();
        d.ComputePrincipalTensionDir();
        for (int j = 2; j <= 4; ++j)
            for (int i = 2; i <= 4; ++i) {
                const int v = j * 7 + i;  // a grid vertex away from the outline
                double off = std::remainder(t.m_TensionValues[v] - c.dir, M_PI);
                EXPECT_NEAR(off, 0.0, 1e-9) << c.what << " vertex " << v;
                EXPECT_LT(t.GetV(v).GetDeformation(), 0) << "stretched cloth has a negative edge strain";
                EXPECT_EQ(d.m_TensionValues[v], t.m_TensionValues[v]) << c.what;
                EXPECT_EQ(d.GetV(v).GetDeformation(), 0.0);
            }
    }
}

namespace {
// The central face as a literal pass over all vertices per depth.
int CentralFaceByPasses(CToyMesh& m) {
    m.SetBoundaryFlag(0, 0, 0);
    std::vector<int> depth(size_t(m.GetVSize()));
    for (int v = 0; v < m.GetVSize(); ++v) depth[size_t(v)] = m.GetV(v).IsOnBoundary() ? 0 : -1;
    int last = 0;
    for (int i = 0;; ++i) {
        bool gave = false;
        for (int v = 0; v < m.GetVSize(); ++v) {
            if (depth[size_t(v)] != i) continue;
            for (int e : m.GetV(v).AdjE()) {
                int w = m.GetE(e).Other(v);
                if (depth[size_t(w)] == -1) {
                    depth[size_t(w)] = i + 1;
                    last = w;
                    gave = true;
                }
            }
        }
        if (!gave) break;
    }
    int best = -1, sum = -1;
    for (int f : m.GetV(last).AdjF()) {
        const ZFace& face = m.GetF(f);
        int s = depth[size_t(face.GetIndex(0))] + depth[size_t(face.GetIndex(1))] + depth[size_t(face.GetIndex(2))];
        if (s > sum) sum = s, best = f;
    }
    return best;
}
}  // namespace

TEST(PieceCentralFace, DeepestFaceInsideTheOutline) {
    CToyMesh disc = Grid(4, 4);
    EXPECT_EQ(disc.GetCentralTriFaceId(), disc.GetV(12).AdjF(0)) << "a face at the middle vertex";
    CToyMesh strip = Grid(3, 1);  // every vertex on the outline
    EXPECT_EQ(strip.GetCentralTriFaceId(), strip.GetV(0).AdjF(0));
    CToyMesh closed(meshfix::Build(meshfix::CubeSphere(3)));
    EXPECT_EQ(closed.GetCentralTriFaceId(), -1);
    CToyMesh empty;
    EXPECT_EQ(empty.GetCentralTriFaceId(), -1);

    std::vector<std::string> names = {"mushroom.off", "mesh_with_border.off", "elephant-with-holes.off", "hole.off",
                                      "open_cube.off"};
    std::vector<meshfix::Soup> soups = CgalMeshes(names);
    soups.push_back(meshfix::FlatFan(9));
    names.push_back("fan");
    int inside = 0;
    for (size_t i = 0; i < soups.size(); ++i) {
        if (soups[i].tris.empty()) continue;
        CToyMesh m(meshfix::Build(soups[i]));
        CToyMesh ref = m;
        int got = m.GetCentralTriFaceId();
        inside += got >= 0;
        EXPECT_EQ(got, CentralFaceByPasses(ref)) << names[i];
    }
    EXPECT_GE(inside, 1);
}
